// Monitor recording: rows, times and step values of series, the series items of the
// register, name look-ups, nearest rows, the best iteration, status texts and the
// export and import of one row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>

#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"

namespace {

bool all_bits_set(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof(bits));
  return bits == ~0ull;
}

class MonitorRecordTest : public ::testing::Test {
 protected:
  ZKFEModel model;
  ZKOutputMonitor m;

  void record(const char* name, double t, int step, double value) {
    model.current_step_id = step;
    m.store_data_header_info(name, 2, t, 0);
    m.store_data_value(value, "v", "m");
  }
};

}  // namespace

TEST_F(MonitorRecordTest, RowsWithinAStepGetFractionalStepValues) {
  // Distinct times; steps 1, 2, 3, 3, 3. The first row has step value 0; the rows of
  // step 3 after the row of step 2 are spread from 2 up to 3.
  const int steps[] = {1, 2, 3, 3, 3};
  for (int r = 0; r < 5; ++r) record("LD", r + 1.0, steps[r], r);
  ASSERT_EQ(m.steps.GetSize(), 5);
  const double expected[] = {0.0, 2.0, 2.0 + 1.0 / 3.0, 2.0 + 2.0 / 3.0, 3.0};
  for (int r = 1; r <= 5; ++r) EXPECT_NEAR(m.steps(r), expected[r - 1], 1e-12) << r;
  for (int r = 1; r <= 5; ++r) EXPECT_DOUBLE_EQ(m.times(r), r);
}

TEST_F(MonitorRecordTest, IterationsAtOneTimeAddRowsSpreadSinceThePreviousTime) {
  record("A", 1.0, 1, 10.0);
  record("A", 2.0, 1, 20.0);
  record("A", 2.0, 1, 21.0);  // the next iteration at the same time: a new row
  ASSERT_EQ(m.times.GetSize(), 3);
  // Rows 2 and 3 spread from time 1 up to 2, step values from 0 up to 1.
  EXPECT_DOUBLE_EQ(m.times(2), 1.5);
  EXPECT_DOUBLE_EQ(m.times(3), 2.0);
  EXPECT_DOUBLE_EQ(m.steps(2), 0.5);
  EXPECT_DOUBLE_EQ(m.steps(3), 1.0);
  // Another series at the same time shares the last row.
  record("B", 2.0, 1, 5.0);
  ASSERT_EQ(m.times.GetSize(), 3);
  const int b = m.find_data("B", 0);
  ASSERT_EQ(m.series(b)(1).GetSize(), 3);
  EXPECT_TRUE(all_bits_set(m.series(b)(1)(1)));
  EXPECT_DOUBLE_EQ(m.series(b)(1)(3), 5.0);
  EXPECT_DOUBLE_EQ(m.series(m.find_data("A", 0))(1)(3), 21.0);
}

// A component's label and units follow the texts of its latest value, whether given as
// characters or as the item's strings: kept while the same (the same string, an equal
// one, equal characters) and replaced when another text comes, also an empty one.
TEST_F(MonitorRecordTest, AComponentKeepsTheLabelAndUnitsOfItsLatestValue) {
  const CString ux("Ux"), m_("m"), ux_copy("Ux"), rz("Rz"), rad("rad"), none;
  struct Step {
    std::function<void()> store;
    const char* label;
    const char* units;
  } steps[] = {
      {[&] { m.store_data_value(1.0, ux, m_); }, "Ux", "m"},
      {[&] { m.store_data_value(2.0, ux, m_); }, "Ux", "m"},
      {[&] { m.store_data_value(3.0, ux_copy, m_); }, "Ux", "m"},
      {[&] { m.store_data_value(4.0, "Ux", "m"); }, "Ux", "m"},
      {[&] { m.store_data_value(5.0, rz, rad); }, "Rz", "rad"},
      {[&] { m.store_data_value(6.0, none, m_); }, "", "m"},
      {[&] { m.store_data_value(7.0, ux, rad); }, "Ux", "rad"},
      {[&] { m.store_data_value(8.0, nullptr, nullptr); }, "", ""},
  };
  for (int k = 0; k < static_cast<int>(std::size(steps)); ++k) {
    model.current_step_id = k + 1;
    m.store_data_header_info("S", 2, k + 1.0, 0);
    steps[k].store();
    const int s = m.find_name_id("S");
    ASSERT_GE(s, 1);
    EXPECT_STREQ(m.labels(s)(1).GetString(), steps[k].label) << k;
    EXPECT_STREQ(m.units(s)(1).GetString(), steps[k].units) << k;
    EXPECT_EQ(m.series(s)(1)(k + 1), k + 1.0) << k;
  }
  // The item's string itself is not changed by the one kept from it.
  EXPECT_STREQ(ux.GetString(), "Ux");
}

TEST_F(MonitorRecordTest, APlotRecordKeepsOneValue) {
  record("P", 1.0, 1, 1.0);
  record("P", 2.0, 1, 2.0);
  m.store_data_header_info("P", 2, -1e-10, 0);
  m.store_data_value(7.0, "v", "m");
  const int p = m.find_data("P", 0);
  ASSERT_EQ(m.series(p)(1).GetSize(), 1);
  EXPECT_DOUBLE_EQ(m.series(p)(1)(1), 7.0);
  EXPECT_EQ(m.times.GetSize(), 2);
}

TEST_F(MonitorRecordTest, EverySeriesRegistersItsItemUnderTheSetAndName) {
  ZKOutputRegister& reg = model.output_register;
  m.locate_name_id("LD_DIAGRAM_VALUE_X", 2, 0);
  m.locate_name_id("ld_y", 2, 0);
  const int x = reg.find_data_attr("MONITOR_SET_2_LD_DIAGRAM_VALUE_X", "OUTPUT_DATA", -1, 0);
  const int y = reg.find_data_attr("MONITOR_SET_2_LD_Y", "OUTPUT_DATA", -1, 0);
  ASSERT_GE(x, 1);
  ASSERT_GE(y, 1);
  auto* item = dynamic_cast<ZKData_MONITOR_SET*>(reg.data_attr(y));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(std::string(item->monitored_name), "ld_y");  // the name keeps its case
  EXPECT_EQ(std::string(item->description()), "Data for the monitored output: ld_y at Monitor set: 2");
  // A second look-up registers nothing more.
  const int count = reg.GetSize();
  EXPECT_EQ(m.locate_name_id("ld_y", 2, 0), 2);
  EXPECT_EQ(reg.GetSize(), count);
}

TEST(MonitorSetLabel, SetAndNameInCapitals) {
  struct Case {
    const char* name;
    int set;
    const char* label;
  };
  const Case cases[] = {
      {"ld_diagram_value_x", 2, "MONITOR_SET_2_LD_DIAGRAM_VALUE_X"},
      {"Displacements_at_NODE_7", 1, "MONITOR_SET_1_DISPLACEMENTS_AT_NODE_7"},
      {"", 12, "MONITOR_SET_12_"},
      {nullptr, -3, "MONITOR_SET_-3_"},
      {"x", 2147483647, "MONITOR_SET_2147483647_X"},
  };
  for (const Case& c : cases) EXPECT_STREQ(zk_monitor_set_label(c.name, c.set), c.label) << c.label;
}

TEST_F(MonitorRecordTest, SeriesItemLabelsNumberRepeatedComponentLabels) {
  model.monitor_2.store_data_header_info("R", 2, 1.0, 0);
  for (const char* label : {"Disp", "Disp", "Disp", "Force"}) model.monitor_2.store_data_value(1.0, label, "m");
  ZKOutputRegister& reg = model.output_register;
  auto* item = dynamic_cast<ZKData_MONITOR_SET*>(reg.data_attr(reg.find_data_attr("MONITOR_SET_2_R", "OUTPUT_DATA", -1, 0)));
  ASSERT_NE(item, nullptr);
  AB_UM<int, int> at;
  at.SetSize(1, -1);
  at(1) = 2;  // row 2: row 1 is the model's own convergence row at time 0
  unsigned int depth = 0;
  ASSERT_EQ(item->set_location(at, depth), static_cast<unsigned int>(ZK_DATA_FOUND));
  EXPECT_EQ(item->number_of_items(), 6);
  EXPECT_EQ(std::string(item->item_label(1)), "Time");
  EXPECT_EQ(std::string(item->item_label(2)), "Step");
  EXPECT_EQ(std::string(item->item_label(3)), "Disp");
  EXPECT_EQ(std::string(item->item_label(4)), "Disp2     ");  // padded to the width of real cells
  EXPECT_EQ(std::string(item->item_label(5)), "Disp3     ");
  EXPECT_EQ(std::string(item->item_label(6)), "Force");
  EXPECT_EQ(std::string(item->item_label(7)), "");  // past the series' components
  at(1) = 0;
  EXPECT_EQ(item->set_location(at, depth), static_cast<unsigned int>(ZK_NO_LOCATION));
  at(1) = 3;
  EXPECT_EQ(item->set_location(at, depth), static_cast<unsigned int>(ZK_NO_LOCATION));
}

// The numbering compares the labels as texts: empty labels repeat as any other, and a
// label numbered once stays as it is.
TEST_F(MonitorRecordTest, SeriesItemLabelsNumberRepeatsOfAnyText) {
  struct Case {
    const char* series;
    std::initializer_list<const char*> labels;
    std::initializer_list<const char*> items;
  };
  const Case cases[] = {
      {"E", {"", "", "F"}, {"", "2         ", "F"}},
      {"G", {" a ", " a ", "b", "b"}, {" a ", "a2        ", "b", "b2        "}},
      {"H", {"Long_label_x", "Long_label_x"}, {"Long_label_x", "g_label_x2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.series);
    model.monitor_2.store_data_header_info(c.series, 2, 1.0, 0);
    for (const char* label : c.labels) model.monitor_2.store_data_value(1.0, label, "m");
    ZKOutputRegister& reg = model.output_register;
    auto* item = dynamic_cast<ZKData_MONITOR_SET*>(
        reg.data_attr(reg.find_data_attr(zk_monitor_set_label(c.series, 2), "OUTPUT_DATA", -1, 0)));
    ASSERT_NE(item, nullptr);
    AB_UM<int, int> at;
    at.SetSize(1, -1);
    at(1) = 2;
    unsigned int depth = 0;
    ASSERT_EQ(item->set_location(at, depth), static_cast<unsigned int>(ZK_DATA_FOUND));
    int k = 3;
    for (const char* expected : c.items) EXPECT_EQ(std::string(item->item_label(k++)), expected) << k - 1;
  }
}

// A series item reads its own series row after row, also after the monitor's series
// were put in another order or its series went away.
TEST_F(MonitorRecordTest, ASeriesItemFollowsItsSeriesWhereverTheMonitorHoldsIt) {
  auto fill = [](ZKOutputMonitor& into, std::initializer_list<const char*> names, double base) {
    double v = base;
    for (const char* name : names) {
      into.store_data_header_info(name, 2, 1.0, 0);
      into.store_data_value(v, "v", "m");
      v += 1.0;
    }
  };
  fill(model.monitor_2, {"A", "B"}, 10.0);
  ZKOutputRegister& reg = model.output_register;
  auto* item = dynamic_cast<ZKData_MONITOR_SET*>(reg.data_attr(reg.find_data_attr("MONITOR_SET_2_B", "OUTPUT_DATA", -1, 0)));
  ASSERT_NE(item, nullptr);
  // The last row, at time 1, read as a table reads it.
  auto value = [&]() {
    AB_UM<int, int> at;
    at.SetSize(1, -1);
    at(1) = model.monitor_2.number_of_rows();
    unsigned int depth = 0;
    if (item->set_location(at, depth) != static_cast<unsigned int>(ZK_DATA_FOUND)) return -1.0;
    const double* v = static_cast<const double*>(item->item_ptr(3));
    return v != nullptr ? *v : -2.0;
  };
  for (int read = 0; read < 2; ++read) EXPECT_EQ(value(), 11.0);
  EXPECT_EQ(item->series_index, model.monitor_2.find_data("B", 0));
  struct Case {
    const char* what;
    std::initializer_list<const char*> names;
    double expected;
  } cases[] = {{"in another order", {"B", "A"}, 20.0}, {"gone", {"C", "A"}, -1.0}, {"back", {"A", "B"}, 21.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZKOutputMonitor other;
    fill(other, c.names, 20.0);
    model.monitor_2 = other;
    EXPECT_EQ(value(), c.expected);
    EXPECT_EQ(item->series_index, std::max(model.monitor_2.find_data("B", 0), 0));
  }
}

// The secondary monitor comes back with the offset it was stored with.
TEST_F(MonitorRecordTest, SecondaryMonitorComesBackWithItsOffset) {
  ZKOutputMonitor other;
  ZKOutputMonitor* got = &other;
  int offset = -1;
  EXPECT_EQ(m.get_secondary_monitor(got, offset), nullptr);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(offset, 10000);
  m.set_secondary_monitor(&other, 250);
  EXPECT_EQ(m.get_secondary_monitor(got, offset), &other);
  EXPECT_EQ(got, &other);
  EXPECT_EQ(offset, 250);
}

TEST_F(MonitorRecordTest, NameLookUps) {
  record("Alpha", 1.0, 1, 1.0);
  EXPECT_EQ(m.find_data("Time", 0), 0);
  EXPECT_EQ(m.find_data("Step", 0), 0);
  EXPECT_EQ(m.find_data("time", 0), -1);  // only the exact words are the time axis
  EXPECT_EQ(m.find_data("", 0), -1);
  EXPECT_EQ(m.find_data("Alpha", 0), 1);
  EXPECT_EQ(m.find_data("ALPHA", 0), -1);
  EXPECT_EQ(m.find_name_no_case("ALPHA", 0), 1);
  EXPECT_EQ(m.find_name_no_case("TIME", 0), -1);
}

// A caller's kept place in the name map is tried first. Names inserted before it move
// its series: the look-up then finds the series as a search does and keeps its new
// place; a place held by another name, or outside the map, is only where it starts.
TEST_F(MonitorRecordTest, AKeptPlaceFollowsItsNameWhenTheMapGrows) {
  int32_t place = 0;
  EXPECT_EQ(m.locate_name_id("M", 2, 0, &place), 1);
  EXPECT_EQ(place, 1);
  EXPECT_EQ(m.locate_name_id("M", 2, 0, &place), 1);
  EXPECT_EQ(place, 1);
  for (const char* earlier : {"C", "A", "B"}) m.locate_name_id(earlier, 2, 0);
  struct Case {
    const char* name;
    int32_t place;
    int series;
    int32_t found_at;
  };
  const Case cases[] = {
      {"M", 1, 1, 4},    // the kept place now holds "A"
      {"M", 4, 1, 4},    // kept where it is
      {"B", 99, 4, 2},   // outside the map
      {"C", -3, 2, 3},
      {"D", 1, 5, 4},    // a new name: inserted, its place kept
      {"M", 4, 1, 5},    // moved on by "D"
  };
  for (const Case& c : cases) {
    int32_t at = c.place;
    EXPECT_EQ(m.locate_name_id(c.name, 2, 0, &at), c.series) << c.name << " at " << c.place;
    EXPECT_EQ(at, c.found_at) << c.name << " at " << c.place;
    EXPECT_STREQ(m.name_map(at).master_val, c.name);
    EXPECT_EQ(m.current_series, c.series);
    EXPECT_EQ(m.lookup_hint, c.found_at);
  }
  EXPECT_EQ(m.get_number_of_names(), 5);
}

// A step snapshot's restore keeps the names when they still store its bytes, and the
// look-ups then go through the map they had; names added since are read back. Either
// way every name finds its series, and a series added afterwards gets the next index.
TEST_F(MonitorRecordTest, NameLookUpsAfterASnapshotRestore) {
  const char* const stored[] = {"Pier", "Alpha", "Zeta"};
  for (const char* name : stored) record(name, 1.0, 1, 1.0);
  const zk_test::Bytes snapshot = zk_test::store_bytes([this](CArchive& ar) { m.serialize_snapshot(ar); });
  struct Case {
    const char* what;
    const char* added;  // a series recorded after the snapshot, or none
  } cases[] = {{"names kept", nullptr}, {"a series added since", "Beta"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.added != nullptr) record(c.added, 2.0, 2, 2.0);
    EXPECT_EQ(m.find_data("Zeta", 0), 3);  // a hint the restore must not leave behind
    zk_test::load_bytes(snapshot, [this](CArchive& ar) { m.serialize_snapshot(ar); });
    ASSERT_EQ(m.names.GetSize(), 3);
    ASSERT_EQ(m.get_number_of_names(), 3);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(m.find_data(stored[s - 1], 0), s) << stored[s - 1];
    EXPECT_EQ(m.find_data("Beta", 0), -1);
    EXPECT_EQ(m.find_name_id("Alpha"), 2);
    record("Omega", 3.0, 3, 3.0);
    EXPECT_EQ(m.find_data("Omega", 0), 4);
    EXPECT_EQ(m.find_data("Pier", 0), 1);
    // Back to the snapshot's names for the next case.
    zk_test::load_bytes(snapshot, [this](CArchive& ar) { m.serialize_snapshot(ar); });
    ASSERT_EQ(m.get_number_of_names(), 3);
  }
}

// A step snapshot writes the labels, units and names as they are at that moment, also
// when they changed in place since the snapshot before, which wrote the same texts.
TEST_F(MonitorRecordTest, AStepSnapshotWritesTheTextsAsTheyAreNow) {
  record("Pier", 1.0, 1, 1.0);
  record("Wall", 1.0, 1, 2.0);
  auto snapshot = [this] { return zk_test::store_bytes([this](CArchive& ar) { m.serialize_snapshot(ar); }); };
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"nothing changed", [] {}},
      {"a label recorded anew",
       [this] {
         m.store_data_header_info("Pier", 2, 2.0, 0);
         m.store_data_value(4.0, "w", "m");
       }},
      {"a unit assigned", [this] { m.units(2)(1) = "mm"; }},
      {"a label changed in place", [this] { m.labels(2)(1).SetAt(0, 'u'); }},
      {"a series added", [this] { record("Roof", 3.0, 3, 3.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Bytes before = snapshot();
    c.change();
    const zk_test::Bytes after = snapshot();
    EXPECT_EQ(after == before, std::strcmp(c.what, "nothing changed") == 0);
    ZKOutputMonitor fresh;
    zk_test::load_bytes(after, [&fresh](CArchive& ar) { fresh.serialize_snapshot(ar); });
    ASSERT_EQ(fresh.names.GetSize(), m.names.GetSize());
    ASSERT_EQ(fresh.units.GetSize(), m.units.GetSize());
    ASSERT_EQ(fresh.labels.GetSize(), m.labels.GetSize());
    for (int s = 1; s <= m.names.GetSize(); ++s) {
      EXPECT_EQ(fresh.names(s), m.names(s));
      ASSERT_EQ(fresh.units(s).GetSize(), m.units(s).GetSize());
      ASSERT_EQ(fresh.labels(s).GetSize(), m.labels(s).GetSize());
      for (int k = 1; k <= m.units(s).GetSize(); ++k) {
        EXPECT_EQ(fresh.units(s)(k), m.units(s)(k)) << s << " " << k;
        EXPECT_EQ(fresh.labels(s)(k), m.labels(s)(k)) << s << " " << k;
      }
    }
  }
}

TEST_F(MonitorRecordTest, NearestRows) {
  for (int r = 1; r <= 4; ++r) record("N", r, 1, r);
  struct Case {
    double t;
    int row;
  };
  const Case cases[] = {{3.0, 3}, {3.2, 3}, {3.5, 3}, {3.6, 4}, {9.0, 4}, {0.0, 1}};
  for (const Case& c : cases) EXPECT_EQ(m.get_nearest_time_id(c.t, 0, nullptr), c.row) << c.t;
  ZKOutputMonitor empty;
  EXPECT_EQ(empty.get_nearest_time_id(1.0, 0, nullptr), 0);
}

TEST_F(MonitorRecordTest, BestIterationDropsTheLaterRows) {
  record("I", 1.0, 1, 1.0);
  for (double v : {2.0, 3.0, 4.0}) record("I", 2.0, 1, v);  // three iterations at time 2
  ASSERT_EQ(m.times.GetSize(), 4);
  ASSERT_EQ(m.time_anchor_row, 1);
  m.revert_to_best_iteration(5);  // r + k above the rows: nothing
  EXPECT_EQ(m.times.GetSize(), 4);
  m.revert_to_best_iteration(2);  // keep rows 1..3, spread from time 1 to 2
  ASSERT_EQ(m.times.GetSize(), 3);
  EXPECT_DOUBLE_EQ(m.times(2), 1.5);
  EXPECT_DOUBLE_EQ(m.times(3), 2.0);
  const int i = m.find_data("I", 0);
  ASSERT_EQ(m.series(i)(1).GetSize(), 3);
  EXPECT_DOUBLE_EQ(m.series(i)(1)(3), 3.0);
  EXPECT_EQ(m.steps.GetSize(), 3);
}

TEST(MonitorStatusText, WordsAndTheirAbbreviations) {
  struct Case {
    const char* text;
    double value;  // NaN: the missing value
  };
  const Case cases[] = {{"ok", 1.0},   {"T", 1.0},        {"", 1.0},     {"TRUE", 1.0},     {"F", -1.0},
                        {"false", -1.0}, {"Fail", -1.0},  {"Unk", 0.0},  {"indeterminate", 0.0},
                        {"x", std::nan("")}, {"OKAY", 1.0}};  // only the first two characters count
  for (const Case& c : cases) {
    const double v = ZKOutputMonitor::string_to_real(c.text);
    if (std::isnan(c.value))
      EXPECT_TRUE(all_bits_set(v)) << c.text;
    else
      EXPECT_EQ(v, c.value) << c.text;
  }
  EXPECT_TRUE(all_bits_set(ZKOutputMonitor::string_to_real(nullptr)));
}

TEST_F(MonitorRecordTest, AnImportedRowBetweenTwoRowsInterpolatesTheOthers) {
  // Source: series S at time 2. Target: series T at times 1 and 3.
  ZKOutputMonitor source;
  model.current_step_id = 1;
  source.store_data_header_info("S", 2, 2.0, 0);
  source.store_data_value(5.0, "s", "kN");
  record("T", 1.0, 1, 10.0);
  record("T", 3.0, 1, 30.0);
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { source.export_data_at_time(ar, 2.0, 1); });
  zk_test::load_bytes(bytes, [&](CArchive& ar) { m.import_data_at_time(ar, 2, 0); });
  ASSERT_EQ(m.times.GetSize(), 3);
  EXPECT_DOUBLE_EQ(m.times(2), 2.0);
  const int t = m.find_data("T", 0), s = m.find_data("S", 0);
  ASSERT_GE(s, 1);
  EXPECT_DOUBLE_EQ(m.series(t)(1)(2), 20.0);  // halfway between 10 and 30
  ASSERT_EQ(m.series(s)(1).GetSize(), 2);
  EXPECT_DOUBLE_EQ(m.series(s)(1)(1), 0.0);  // the gap at row 1 becomes 0
  EXPECT_DOUBLE_EQ(m.series(s)(1)(2), 5.0);
  EXPECT_EQ(std::string(m.units(s)(1)), "kN");
}
