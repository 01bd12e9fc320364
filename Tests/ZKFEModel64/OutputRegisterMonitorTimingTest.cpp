// The model's monitors and execution-time record (archive forms and copies, the job log
// lines) and the model-state hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Process.h"
#include "ZKArchiveBytes.h"
#include "ZKExecutionTime/ZKExecutionTime.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKUtils/ZKStream.h"

namespace {

// A monitor with two series: "LD_DIAGRAM_VALUE_X" (2 components, 3 rows) and
// "ConvergenceMonitor" (1 component, 2 rows); the name map is built by the copy.
ZKOutputMonitor recorded_monitor() {
  ZKOutputMonitor m;
  m.names.SetSize(2, -1);
  m.names(1) = "LD_DIAGRAM_VALUE_X";
  m.names(2) = "ConvergenceMonitor";
  m.series.SetSize(2, -1);
  m.units.SetSize(2, -1);
  m.labels.SetSize(2, -1);
  // Nested as series, component, row. The second series has two rows against three times, so
  // copies and archives must keep each series' own length.
  const std::vector<std::vector<std::vector<double>>> values = {{{1, 2, 3}, {-1, -2, -3}}, {{0.5, 0.25}}};
  for (int s = 1; s <= 2; ++s) {
    const auto& comps = values[s - 1];
    m.series(s).SetSize(static_cast<int>(comps.size()), -1);
    m.units(s).SetSize(static_cast<int>(comps.size()), -1);
    m.labels(s).SetSize(static_cast<int>(comps.size()), -1);
    for (int c = 1; c <= static_cast<int>(comps.size()); ++c) {
      for (double v : comps[c - 1]) m.series(s)(c).Add(v);
      m.units(s)(c) = "MN";
      // The label carries both indices, for example V1_2 for series 1, component 2, so a mixed-up
      // order shows in the comparison.
      m.labels(s)(c).Format("V%i_%i", s, c);
    }
  }
  for (double t : {0.1, 0.2, 0.3}) m.times.Add(t);
  for (double st : {1.0, 2.0, 3.0}) m.steps.Add(st);
  // The two anchors and the offset all differ from each other, so swapped fields are noticed.
  m.time_anchor_row = 2;
  m.step_anchor_row = 1;
  m.secondary_offset = 500;
  // The copy is spelled out because it builds the name map; returning m itself could elide the
  // copy or move, and the look-ups by name would then lack their map.
  return ZKOutputMonitor(m);
}

// Collects the 1-based rows into a vector, so that one comparison covers both length and values.
std::vector<double> component(const ZKOutputMonitor& m, int s, int c) {
  std::vector<double> v;
  for (int r = 1; r <= m.series(s)(c).GetSize(); ++r) v.push_back(m.series(s)(c)(r));
  return v;
}

// Only the names are compared with a; the rest is checked against the constants of
// recorded_monitor(), so both arguments must stem from it. A failed ASSERT leaves this helper
// only, and the calling test goes on.
void expect_same_record(const ZKOutputMonitor& a, ZKOutputMonitor& b) {
  ASSERT_EQ(b.names.GetSize(), 2);
  EXPECT_EQ(b.names(1), a.names(1));
  EXPECT_EQ(b.names(2), a.names(2));
  EXPECT_EQ(component(b, 1, 1), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(component(b, 1, 2), (std::vector<double>{-1, -2, -3}));
  EXPECT_EQ(component(b, 2, 1), (std::vector<double>{0.5, 0.25}));
  EXPECT_EQ(b.labels(1)(2), "V1_2");
  EXPECT_EQ(b.units(2)(1), "MN");
  ASSERT_EQ(b.times.GetSize(), 3);
  EXPECT_EQ(b.times(3), 0.3);
  EXPECT_EQ(b.steps(2), 2.0);
  EXPECT_EQ(b.time_anchor_row, 2);
  EXPECT_EQ(b.step_anchor_row, 1);
  EXPECT_EQ(b.secondary_offset, 500);
  EXPECT_EQ(b.find_name_id("ConvergenceMonitor"), 2);
  EXPECT_EQ(b.find_name_id("LD_DIAGRAM_VALUE_X"), 1);
  EXPECT_EQ(b.find_name_id("convergencemonitor"), 0);  // names are case-sensitive
}

TEST(OutputMonitorTest, CopiesAndArchivesKeepTheSeriesAndFindTheirNames) {
  ZKOutputMonitor m = recorded_monitor();
  // The source is checked against itself first, so a later failure points to the copy or the
  // archive and not to the record.
  expect_same_record(m, m);
  ZKOutputMonitor copy(m);
  expect_same_record(m, copy);
  // Assignment keeps the target's own series cursor.
  ZKOutputMonitor assigned;
  assigned.current_series = 4;
  assigned = m;
  expect_same_record(m, assigned);
  EXPECT_EQ(assigned.current_series, 4);

  const zk_test::Bytes bytes = zk_test::store(m);
  ZKOutputMonitor loaded;
  // A nonzero cursor shows that loading resets it to 0, whereas assignment above leaves the
  // target's 4 alone.
  loaded.current_series = 3;
  zk_test::load(bytes, loaded);
  expect_same_record(m, loaded);
  EXPECT_EQ(loaded.current_series, 0);
  // The stored form starts with the anchors and the offset after the class block.
  ZKOutputMonitor empty;
  empty.time_anchor_row = 7;
  const zk_test::Bytes e = zk_test::store(empty);
  // The step anchor of an empty monitor is -1, stored as 0xffffffff, and its offset is 10000; only
  // the 7 was set here. The search finds the three values as one unbroken run, wherever the class
  // block ends.
  const zk_test::Bytes head = zk_test::cat({zk_test::u32(7), zk_test::u32(0xffffffffu), zk_test::u32(10000)});
  // After the class block come time anchor, step anchor and offset.
  const auto at = std::search(e.begin(), e.end(), head.begin(), head.end());
  EXPECT_NE(at, e.end());
}

TEST(OutputMonitorTest, TheModelHoldsTwoMonitorsAndCopiesThem) {
  ZKFEModel model;
  model.monitor_2 = recorded_monitor();
  ZKFEModel copy(model);
  expect_same_record(model.monitor_2, copy.monitor_2);
  // Monitor 1 holds the series of the model's own convergence request.
  ASSERT_EQ(copy.monitor_1.names.GetSize(), 1);
  EXPECT_EQ(copy.monitor_1.names(1), "ConvergenceMonitor");
}

TEST(ExecutionTimeTest, ArchiveAndCopyCarryTheStepTimes) {
  ZKExecutionTime t;
  for (double s : {1.5, 0.0, 2.25}) t.step_times.Add(s);
  t.current_step = 3;
  t.step_start_time = 12.5;
  t.job_time = 99.0;
  ZKExecutionTime copy(t);
  EXPECT_EQ(copy.job_time, 99.0);
  EXPECT_EQ(copy.step_times.GetSize(), 3);

  const zk_test::Bytes bytes = zk_test::store(t);
  ZKExecutionTime loaded;
  // Set before loading, so that the 4.0 found afterwards proves the archive left job_time alone;
  // the copy above does carry its 99.0.
  loaded.job_time = 4.0;
  zk_test::load(bytes, loaded);
  EXPECT_EQ(loaded.current_step, 3);
  EXPECT_EQ(loaded.step_start_time, 12.5);
  ASSERT_EQ(loaded.step_times.GetSize(), 3);
  EXPECT_EQ(loaded.step_times(3), 2.25);
  EXPECT_EQ(loaded.job_time, 4.0);  // not archived
}

// Points the global output streams at string buffers for one test. TearDown puts the old pointers
// back before the members are destroyed, so no global is left pointing at a dead buffer.
class JobLogTest : public ::testing::Test {
 protected:
  std::ostringstream out, err, msg;
  std::ostream *saved_out = nullptr, *saved_err = nullptr, *saved_msg = nullptr;
  int saved_use_out2 = 0;
  std::vector<std::string> saved_line;
  // Built with the fixture, before SetUp redirects the streams, so nothing its constructor writes
  // can land in the buffers. The static job log calls take no model, yet they follow this one's
  // debug_mode.
  std::unique_ptr<ZKFEModel> model = std::make_unique<ZKFEModel>();

  void SetUp() override {
    saved_out = ZKZeltoStreams::zkout1_ptr;
    saved_err = ZKZeltoStreams::zkerr_ptr;
    saved_msg = ZKZeltoStreams::zkmsg_ptr;
    saved_use_out2 = ZKZeltoStreams::use_out2;
    saved_line = zk::platform::command_line();
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::zkmsg_ptr = &msg;
    ZKZeltoStreams::use_out2 = 0;
  }
  void TearDown() override {
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
    ZKZeltoStreams::use_out2 = saved_use_out2;
    zk::platform::set_command_line(saved_line);
    // The dashes test leaves this at 1, which would otherwise carry over into later tests in the
    // same process.
    ZKExecutionTime::ignore_time = 0;
  }
};

TEST_F(JobLogTest, JobLinesAreWrittenUnlessDebugging) {
  ZKExecutionTime::send_job_start_time_msg();
  ZKExecutionTime::send_job_end_time_msg();
  EXPECT_NE(out.str().find("Job: ZELTO, Log start: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Job: ZELTO, Log end: "), std::string::npos) << out.str();
  // Drops the lines already checked, so that the empty buffer below speaks for the debug calls
  // alone.
  out.str("");
  model->debug_mode = 1;
  EXPECT_EQ(ZKExecutionTime::send_job_start_time_msg(), "");
  EXPECT_EQ(ZKExecutionTime::send_job_end_time_msg(), "");
  EXPECT_EQ(out.str(), "");
}

TEST_F(JobLogTest, IgnoreTimeInAnyCaseShowsDashes) {
  // The switch has to be on the command line before the call, since ignore_time is checked right
  // after it.
  zk::platform::set_command_line({"zelto", "/IGNORE_Time"});
  ZKExecutionTime::send_job_start_time_msg();
  EXPECT_EQ(ZKExecutionTime::ignore_time, 1);
  EXPECT_NE(out.str().find("Job: ZELTO, Log start: ---\n"), std::string::npos) << out.str();
}

TEST(ModelStateHashTest, CountsChangeItCoordinatesDoNot) {
  ZKFEModel model;
  model.nodes.SetSize(2, -1);
  model.element_groups.SetSize(2, -1);
  model.element_groups(1).elements.SetSize(1, -1);
  const uint64_t h = model.calculate_hash_model_state();
  EXPECT_EQ(model.calculate_hash_model_state(), h);
  // Giving a node coordinates leaves the number of nodes at 2, so the hash must stay h.
  model.nodes(1).coords.resize(2, 1);
  model.nodes(1).coords(1) = 5.0;
  EXPECT_EQ(model.calculate_hash_model_state(), h);
  // One more element in the first group, or the counts swapped between the groups.
  model.element_groups(1).elements.SetSize(2, -1);
  const uint64_t more = model.calculate_hash_model_state();
  EXPECT_NE(more, h);
  model.element_groups(1).elements.SetSize(1, -1);
  // Going back to one element gives h again: the hash depends on the present counts, not on how
  // they were reached.
  EXPECT_EQ(model.calculate_hash_model_state(), h);
  // The groups now hold 0 and 1 elements instead of 1 and 0. The total is the same, so a hash of
  // the sum alone would not tell them apart.
  model.element_groups(1).elements.SetSize(0, -1);
  model.element_groups(2).elements.SetSize(1, -1);
  EXPECT_NE(model.calculate_hash_model_state(), h);
  model.current_step_id = 1;
  EXPECT_NE(model.calculate_hash_model_state(), h);
}

// The hash for an empty model, computed by hand from the combining formula:
// h = 11; each 64-bit value v: h ^= v + 0x9e3779b9 + (h << 6) + (h >> 2).
TEST(ModelStateHashTest, AnEmptyModelHashesByTheFormula) {
  // FNV-1a over the four bytes of v, lowest byte first; each byte is xored in before the
  // multiplication, which wraps at 64 bits.
  auto fnv = [](uint32_t v) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 0x100000001b3ull;
    return h;
  };
  // The right side is worked out from the old h before the xor, so the order of the calls affects
  // the result. For h = 11 the shifts add 704 and 2.
  auto combine = [](uint64_t& h, uint64_t v) { h ^= v + 0x9e3779b9ull + (h << 6) + (h >> 2); };
  uint64_t h = 11;
  combine(h, fnv(0));  // step id
  combine(h, fnv(0));  // iteration count
  for (int i = 0; i < 3; ++i) combine(h, 0x9e3779b9u);  // nodes, groups, load cases: 0 + 0x9e3779b9
  ZKFEModel model;
  EXPECT_EQ(model.calculate_hash_model_state(), h);
}

}  // namespace
