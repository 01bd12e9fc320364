// Output tables: the cells of reals and sums, the title lines of plain and CSV tables,
// missing and not-a-number values, and requests read from the input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKOutputRegister/ZKStepDataItems.h"
#include "ZKRealMatrix/ZKRealMatrix.h"

namespace {

const std::string kDashes(95, '-');

}  // namespace

TEST(OutputTableCells, RealsOfWidthTen) {
  struct Case {
    double v;
    const char* cell;
  };
  // printf "%#10.Pg", then the zeros before the exponent (or the end) dropped:
  const Case cases[] = {
      {0.0, "        0."},           // P = 7: "0.000000"
      {1.5, "       1.5"},           // 1 <= v: P = 8, "1.5000000"
      {-3.25, "     -3.25"},         // P = 8
      {0.05, "      0.05"},          // e = ceil(-log10 0.05) = 2: P = 6, "0.0500000"
      {1.234e-5, " 1.234e-05"},      // below 1e-4: exponent form, P = 4
      {123456789.0, " 1.235e+08"},   // above 10^8 - 1: exponent form, P = 4
      {1e150, "   1.e+150"},         // above 10^100 - 1: P = 3, "1.00e+150"
      {1e-120, "   1.e-120"},        // at most 1e-99: P = 3
      {std::nan(""), "       NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(ZKOutputRequest::real_cell(c.v, 10)), c.cell) << c.v;
  // Width 15: P = 13 for 1.5.
  EXPECT_EQ(std::string(ZKOutputRequest::real_cell(1.5, 15)), "            1.5");
}

namespace {

// The cell as printf's "%#W.Pg" writes it, with the zeros between the point and the
// exponent (or the end) dropped and the spaces moved to the front.
std::string printf_cell(double v, int width) {
  const double a = std::fabs(v);
  int p = 0;
  if (a <= 2.2250738585072014e-303) p = width - 3;
  else if (a >= 1.0 && a <= std::pow(10.0, width - 2) - 1.0) p = width - 2;
  else if (a >= 1e-4 && a < 1.0) p = width - 2 - static_cast<int>(std::ceil(-std::log10(a)));
  else p = (a > 1e100 - 1.0 || a <= 1e-99) ? width - 7 : width - 6;
  char text[64];
  if (p >= 0) std::snprintf(text, sizeof(text), "%#.*g", p, v);
  else std::snprintf(text, sizeof(text), "%#g", v);
  std::string s = text;
  const size_t point = s.find('.');
  if (point != std::string::npos) {
    size_t end = s.find_first_of("eE", point);
    if (end == std::string::npos) end = s.size();
    size_t z = end;
    while (z > point + 1 && s[z - 1] == '0') --z;
    s.erase(z, end - z);
  }
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

TEST(OutputTableCells, RealsAsPrintfWritesThem) {
  // Halfway cases (exact binary fractions), the ends of each form's range, rounding that
  // carries into a new digit or form, infinities and signed zero, ties, the neighbours of
  // the powers of ten, then a sweep over the magnitudes with mantissas of all digits.
  std::vector<double> values = {0.0, -0.0, 0.001953125, 0.125, 0.5, 2.5, 1.25, 0.0009765625, 1e-4, 9.99995e-5,
                                0.99999999999, 99999999.0, 99999999.5, 1e8, 9999999999999.0, 9.9999999999995e12,
                                1e100, 1e100 - 1e85, 1e-99, 1.0000000000001e-99, 3e-303, 1e-310, 5e-324, 1.7e308,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                123456.785, 0.000123456785, 6.02214076e23, -1.602176634e-19,
                                // ties of the last digit, which go to the even one
                                12345678.5, 12345677.5, 1234567890123.5, 1234567890122.5, 0.375, 4503599627370495.5};
  // Each side of the powers of ten, where a value's decimal exponent changes.
  for (int n = -30; n <= 30; ++n) {
    const double p = std::pow(10.0, n);
    values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 2 * p), -p});
  }
  unsigned long long x = 88172645463325252ull;
  for (int k = 0; k < 20000; ++k) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const double mantissa = 1.0 + static_cast<double>(x % 1000000007ull) / 1000000007.0;
    const int exponent = static_cast<int>((x >> 32) % 640) - 320;
    values.push_back((k % 2 ? -1.0 : 1.0) * mantissa * std::pow(10.0, exponent));
  }
  for (int width : {10, 15})
    for (double v : values) ASSERT_EQ(std::string(ZKOutputRequest::real_cell(v, width)), printf_cell(v, width)) << v;
}

// The kept cells answer as a fresh formatting does: values met again, at the other
// width, and so many that they push each other out of the memo.
TEST(OutputTableCells, KeptRealCellsAreTheFormattedOnes) {
  std::vector<double> values = {0.0, -0.0, 1.5, -3.25, 0.05, 1.234e-5, 1e150, std::nan(""), 1e-310};
  for (int i = 1; i <= 5000; ++i) values.push_back(std::ldexp(static_cast<double>(i * 7919 % 10007), i % 80 - 40));
  for (int round = 0; round < 2; ++round)
    for (const double v : values)
      for (const int width : {10, 15}) {
        const std::string fresh(ZKOutputRequest::formatted_real_cell(v, width));
        EXPECT_EQ(std::string(ZKOutputRequest::real_cell(v, width)), fresh) << v << " width " << width;
        EXPECT_EQ(std::string(ZKOutputRequest::real_cell(-v, width)),
                  std::string(ZKOutputRequest::formatted_real_cell(-v, width)))
            << -v;
      }
}

TEST(OutputTableCells, SumsOfWidthTen) {
  struct Case {
    double v;
    const char* cell;
  };
  // Fixed point with 7 - max(0, int(log10|v|)) digits between 1e-5 and 999999.
  const Case cases[] = {
      {2.5, " 2.5000000"},      // log10 0.4: 7 digits
      {1234.5, " 1234.5000"},   // log10 3.09: 4 digits
      {0.0, "  0.00e+00"},      // outside the range: "%10.2e"
      {1.0e7, "  1.00e+07"},
      {std::nan(""), "       NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(ZKOutputRequest::sum_cell(c.v, 10)), c.cell) << c.v;
}

class OutputRequestTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    saved_out2 = ZKZeltoStreams::zkout2_ptr;
    ZKZeltoStreams::zkout2_ptr = &out2;
    ZKOutputRequest::last_monitor_set_id = -1;
    out.str("");
  }
  void TearDown() override {
    ZKZeltoStreams::zkout2_ptr = saved_out2;
    ProcessInputTest::TearDown();
  }
  // The output after the run's banner line.
  std::string table() const {
    const std::string text = out.str();
    const size_t banner = text.find("ZELTO x64 Version ");
    if (banner == std::string::npos) return text;
    const size_t end = text.find('\n', banner);
    return end == std::string::npos ? std::string() : text.substr(end + 1);
  }
  std::ostringstream out2;
  std::ostream* saved_out2 = nullptr;
};

TEST_F(OutputRequestTest, AGlobalItemWritesItsTitleHeadingUnitsAndOneRecord) {
  ASSERT_EQ(run("OUTPUT LOCATION GLOBAL DATA LIST \"step_convergence\" ITEM 1 TO 3 END\n").number, -1);
  const std::string expected =
      "\n\n\nOutput data for request: STEP_CONVERGENCE"
      "\nDescription: Step convergence\n  Step: 0  Iteration: 0 at Time: 0\n" +
      kDashes +
      "\n"
      "      Time     NIter. Aver.NIter \n"
      "       sec       None       None \n"
      "        0.         0.         0. \n";
  EXPECT_EQ(table(), expected);
  EXPECT_EQ(model->output_requests.FindNoteF(""), -1);  // no NAME: nothing stored
}

// The title line shows each table's own time, also where a time comes back after
// another one.
TEST_F(OutputRequestTest, EveryTitleShowsTheTimeOfItsTable) {
  struct Case {
    double t;
    const char* text;
  };
  const Case cases[] = {{0.5, "0.5"}, {1e-7, "1e-07"}, {0.5, "0.5"}, {123456789.0, "1.23457e+08"}, {-0.0, "-0"},
                        {0.0, "0"}};
  for (const Case& c : cases) {
    out.str("");
    model->current_time = c.t;
    ASSERT_EQ(run("OUTPUT LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 2 TO 3 END\n").number, -1);
    EXPECT_NE(table().find(std::string(" at Time: ") + c.text + "\n"), std::string::npos) << c.t << table();
  }
}

TEST_F(OutputRequestTest, TheCsvFormSeparatesEveryCell) {
  ASSERT_EQ(run("OUTPUT FORMAT_CSV_ON LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 2 TO 3 END\n").number, -1);
  const std::string expected =
      "\n\n\nOutput data for request ; STEP_CONVERGENCE ;"
      "\nStep convergence ;\n ;  Step ; 0 ;  Iteration ; 0 ; at Time ; 0 ;\n" +
      kDashes +
      " ; \n"
      "    NIter. ; Aver.NIter ; \n"
      "      None ;       None ; \n"
      "        0. ;         0. ; \n";
  EXPECT_EQ(table(), expected);
}

TEST_F(OutputRequestTest, UnknownNamesAndLocationsAreReported) {
  ASSERT_EQ(run("OUTPUT LOCATION GLOBAL DATA LIST \"NO_SUCH_ITEM\" END\n").number, -1);
  EXPECT_EQ(table(), "\nSorry, data for the specified request NO_SUCH_ITEM not available. The request is ignored\n");
  const zk_test::Raised r = run("OUTPUT LOCATION NOWHERE DATA ALL\n");
  EXPECT_EQ(r.number, 322) << r.text;
  EXPECT_NE(r.text.find("Output data location NOWHERE not known"), std::string::npos) << r.text;
}

TEST_F(OutputRequestTest, ANamedRequestIsStoredAndWrittenOnceWhenNew) {
  const char* input = "OUTPUT NAME \"conv\" LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 1 TO 1 END\n";
  ASSERT_EQ(run(input).number, -1);
  const int at = model->output_requests.FindNoteF("conv");
  ASSERT_GE(at, 1);
  const std::string once = out.str();
  EXPECT_NE(once.find("Output data for request: STEP_CONVERGENCE"), std::string::npos) << once;
  // A second definition of the same name replaces it without writing.
  out.str("");
  ASSERT_EQ(run("OUTPUT NAME \"conv\" LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 2 TO 3 END\n").number, -1);
  EXPECT_EQ(table(), "");
  auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(at)));
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->get_items_interval(1).from, 2);
  // REMOVE after NAME drops it; the command's own (empty) request takes the name.
  ASSERT_EQ(run("OUTPUT NAME \"conv\" REMOVE\n").number, -1);
  const int again = model->output_requests.FindNoteF("conv");
  ASSERT_GE(again, 1);
  auto* empty = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(again)));
  EXPECT_EQ(empty->requested_names.GetSize(), 0);
}

TEST_F(OutputRequestTest, FlagWordsCombineAsTheOptionsSay) {
  struct Case {
    const char* options;
    unsigned int flags;
  };
  const Case cases[] = {
      {"MINIMUM STANDARD", 0x8u},            // STANDARD keeps the minimum bit
      {"MAXIMUM STANDARD", 0x0u},            // ... and clears the maximum bit
      {"SUMMATION AVERAGE", 0x500u},         // they do not clear each other
      {"MAXIMUM SUMMATION", 0x100u},         // but clear minimum and maximum
      {"EACH ITERATION MONITOR_2", 0x5u},
      {"INTERPOLATE MONITOR", 0x2u},         // INTERPOLATE carries out a table word
      {"INTERPOLATE FULL MONITOR_1", 0x2u},  // and takes FULL as nothing
      {"FORMAT_CSV_ON REGEX_ON", 0x3000u},
  };
  for (const Case& c : cases) {
    const std::string input = std::string("OUTPUT NAME \"r\" ") + c.options +
                              " LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" END\n";
    ASSERT_EQ(run(input).number, -1) << c.options;
    const int at = model->output_requests.FindNoteF("r");
    ASSERT_GE(at, 1) << c.options;
    auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(at)));
    EXPECT_EQ(request->flags, c.flags) << c.options;
    model->output_requests.RemoveAtF(at, 1);
  }
  // Both monitors on one request: 501.
  EXPECT_EQ(run("OUTPUT NAME \"r\" MONITORS LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" END\n").number, 501);
}

TEST_F(OutputRequestTest, PrintWritesToTheSecondOutput) {
  ASSERT_EQ(run("PRINT LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 5 TO 5 END\n").number, -1);
  EXPECT_EQ(table(), "");
  EXPECT_NE(out2.str().find("\nOutput data for request: STEP_CONVERGENCE\n"), std::string::npos) << out2.str();
  EXPECT_NE(out2.str().find("NConvSteps \n"), std::string::npos) << out2.str();
}

TEST_F(OutputRequestTest, RegexPatternsKeepTheirEscapes) {
  // \d must stay a digit class: upper-casing it would make it "not a digit".
  ZKOutputRegister& reg = model->output_register;
  for (const char* name : {"FNC_12_X", "FNC_ABC_X"}) {
    int id = -1;
    reg.register_data(new ZKData_FNC_I_N(name), id, nullptr, nullptr, 1);
  }
  ASSERT_EQ(run("OUTPUT NAME \"f\" REGEX_ON LOCATION OUTPUT_DATA DATA LIST \"fnc_\\d+_x\" END\n").number, -1);
  auto* request = dynamic_cast<ZKOutputRequest*>(
      static_cast<ZKObject*>(model->output_requests(model->output_requests.FindNoteF("f"))));
  ASSERT_NE(request, nullptr);
  ASSERT_EQ(request->requested_names.GetSize(), 1);
  EXPECT_EQ(std::string(request->requested_names(1)), "FNC_12_X");
}

// A pattern request names every matching item of its location once, in register order,
// as a request naming each match would; also after more items are registered.
TEST_F(OutputRequestTest, ARegexRequestNamesTheMatchesAsNamedRequestsWould) {
  ZKOutputRegister& reg = model->output_register;
  const char* pattern = "(?!FNC_2_CONVERGENCE)FNC_2.*";
  const std::regex re(pattern, std::regex::ECMAScript);
  auto by_names = [&] {
    ZKOutputRequest named(static_cast<unsigned int>(ZKDataAttrLocation::find_location(
                              ZKDataAttr::data_attr_locations, "OUTPUT_DATA", 0)),
                          0, 1);
    for (int i = 1; i <= reg.GetSize(); ++i)
      if (reg.get_loc_type(i) == static_cast<unsigned int>(named.location_type) &&
          std::regex_search(reg(i).data_note().GetString(), re))
        named.add_request(reg(i).data_note());
    return named;
  };
  auto expect_same = [&](const char* name, int matches) {
    auto* request = dynamic_cast<ZKOutputRequest*>(
        static_cast<ZKObject*>(model->output_requests(model->output_requests.FindNoteF(name))));
    ASSERT_NE(request, nullptr) << name;
    const ZKOutputRequest named = by_names();
    ASSERT_EQ(request->requested_names.GetSize(), matches) << name;
    ASSERT_EQ(named.requested_names.GetSize(), matches) << name;
    for (int j = 1; j <= matches; ++j) {
      EXPECT_EQ(std::string(request->requested_names(j)), std::string(named.requested_names(j))) << name << j;
      EXPECT_EQ(request->requested_data_ids(j), named.requested_data_ids(j)) << name << j;
    }
  };
  for (const char* item : {"FNC_2_A", "FNC_2_CONVERGENCE", "FNC_1_A", "XFNC_2_CONVERGENCE", "FNC_2_B"}) {
    int id = -1;
    reg.register_data(new ZKData_FNC_I_N(item), id, nullptr, nullptr, 1);
  }
  const std::string text = std::string("\"") + pattern + "\" END\n";
  ASSERT_EQ(run(("OUTPUT NAME \"first\" REGEX_ON LOCATION OUTPUT_DATA DATA LIST " + text).c_str()).number, -1);
  expect_same("first", 2);  // FNC_2_A, FNC_2_B: the lookahead also holds inside XFNC_2_CONVERGENCE
  int id = -1;
  reg.register_data(new ZKData_FNC_I_N("FNC_2_C"), id, nullptr, nullptr, 1);
  ASSERT_EQ(run(("OUTPUT NAME \"second\" REGEX_ON LOCATION OUTPUT_DATA DATA LIST " + text).c_str()).number, -1);
  expect_same("second", 3);
}

// A monitor set's lists follow the last request of its name, found by the index of a
// table as by the walk over the requests; also after a later request of the name.
// A monitor table titles itself with its own name and fills its own series, whatever the
// length of the name of the table before it: long, short, long again, between.
TEST_F(OutputRequestTest, MonitorTablesOfChangingNamesKeepTheirOwnTitlesAndSeries) {
  const char* names[] = {"A_RATHER_LONG_MONITOR_NAME", "S", "ANOTHER_RATHER_LONG_NAME_STILL", "MID_NAME"};
  for (const char* name : names) {
    out.str("");
    ASSERT_EQ(run(std::string("OUTPUT NAME \"") + name +
                  "\" MONITOR_1 LOCATION GLOBAL TRACK DATA LIST \"STEP_CONVERGENCE\" ITEM 2 TO 3 END\n")
                  .number,
              -1)
        << name;
    const std::string title = std::string("\n") + name + "  Step: ";
    EXPECT_NE(table().find(title), std::string::npos) << name << table();
    EXPECT_EQ(std::string(ZKOutputRequest::last_set_name), name);
  }
  for (const char* name : names) EXPECT_GE(model->monitor_1.find_data(name, 0), 1) << name;
}

TEST_F(OutputRequestTest, MonitorSetListsFollowTheLastRequestOfTheirNameWithAndWithoutTheIndex) {
  ASSERT_EQ(run("OUTPUT NAME \"S\" MONITOR_2 LOCATION GLOBAL RECORD DATA LIST \"STEP_CONVERGENCE\" ITEM 2 TO 3 "
                "END\n").number,
            -1);
  ZKOutputRegister& reg = model->output_register;
  auto* set = dynamic_cast<ZKData_MONITOR_SET*>(reg.data_attr(reg.find_data_attr("MONITOR_SET_2_S", "OUTPUT_DATA", -1, 0)));
  ASSERT_NE(set, nullptr);
  // The lists as a new iteration builds them; with the index, the second build is the
  // one that reads it.
  auto lists = [&](bool indexed) {
    std::optional<ZKMonitorRequestIndex> index;
    if (indexed) index.emplace();
    std::vector<std::string> labels;
    for (int build = 0; build < 2; ++build) {
      ++model->current_iteration;
      AB_UM<int, int> ids;
      ids.Add(1);
      unsigned int status = 0, depth = 0;
      set->access_data(ids, status, depth);
    }
    for (int i = 1; i <= set->cached_labels.GetSize(); ++i) labels.push_back(std::string(set->cached_labels(i)));
    return labels;
  };
  const std::vector<std::string> first = lists(false);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(lists(true), first);
  {
    // The items the request names, as its per-item accessors give them.
    auto* request =
        dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(model->output_requests.FindNoteF("S"))));
    ASSERT_NE(request, nullptr);
    const int id = request->requested_data_ids(1);
    ASSERT_EQ(set->cached_units.GetSize(), 2);
    for (int h = 2; h <= 3; ++h) {
      EXPECT_EQ(first[h - 2], std::string(request->item_label(id, h))) << h;
      EXPECT_EQ(std::string(set->cached_units(h - 1)), std::string(request->item_units(id, h))) << h;
    }
  }
  // A later request of the name with another item.
  const int at = model->output_requests.FindNoteF("S");
  auto* later = new ZKOutputRequest(*dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(at))));
  later->get_items_interval(1).from = later->get_items_interval(1).to = 4;
  Op_UM<ZKObject*>& slot = model->output_requests.GetAtAdd();
  slot = later;
  slot.data_note("S");
  const std::vector<std::string> second = lists(false);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0], first[0]);
  EXPECT_EQ(lists(true), second);
}

TEST_F(OutputRequestTest, MonitorRowsShowMissingAndGapValues) {
  // Series X at times 1, 2 and 3; series Y at times 1 and 3 only.
  ZKOutputMonitor& m = model->monitor_2;
  const double time[] = {1.0, 2.0, 3.0};
  for (int r = 0; r < 3; ++r) {
    m.store_data_header_info("X", 2, time[r], 0);
    m.store_data_value(10.0 * (r + 1), "x", "m");
    if (r != 1) {
      m.store_data_header_info("Y", 2, time[r], 0);
      m.store_data_value(-1.0, "y", "kN");
    }
  }
  m.store_data_header_info("Z", 2, 3.0, 0);  // a series with no values
  m.store_data_header_info("X", 2, 4.0, 0);
  m.store_data_value(40.0, "x", "m");
  ASSERT_EQ(run("OUTPUT LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_Y\" END\n").number, -1);
  const std::string text = table();
  // Row 1 is the model's own convergence row at time 0. Rows 1 and 3 lie inside Y: NaN;
  // row 5 lies after it: missing.
  EXPECT_NE(text.find("\n    1         0.         0.        NaN \n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n    2         1.         0.        -1. \n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n    3         2.         0.        NaN \n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n    5         4.         0.        --- \n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n   Id       Time       Step          y \n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nUnits        sec       None         kN \n"), std::string::npos) << text;
}

// Heading cells keep the first characters of a long label and of long units: as many as
// the cell is wide, and no more than ten of the units.
TEST_F(OutputRequestTest, LongLabelsAndUnitsAreCutToTheirCells) {
  ZKOutputMonitor& m = model->monitor_2;
  m.store_data_header_info("L", 2, 1.0, 0);
  m.store_data_value(2.0, "Displacement_total", "millimetres");
  struct Case {
    int extend;
    const char* labels;
    const char* units;
  };
  const Case cases[] = {
      {0, "\n   Id       Time       Step Displaceme \n", "\nUnits        sec       None millimetre \n"},
      {1, "\n   Id            Time            Step Displacement_to \n",
       "\nUnits             sec            None      millimetre \n"},
  };
  const int saved = ZKOutputRequest::extend_real_output_width;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extend);
    ZKOutputRequest::extend_real_output_width = c.extend;
    out.str("");
    const int number = run("OUTPUT LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_L\" END\n").number;
    ZKOutputRequest::extend_real_output_width = saved;
    ASSERT_EQ(number, -1);
    const std::string text = table();
    EXPECT_NE(text.find(c.labels), std::string::npos) << text;
    EXPECT_NE(text.find(c.units), std::string::npos) << text;
  }
}

TEST_F(OutputRequestTest, FunctionOutputsArePrintedAtTheirOnlyLocation) {
  auto* item = new ZKData_FNC_I_N("fnc_7_x");
  item->values.Add(0.0);
  item->values.Add(0.5);
  int id = -1;
  model->output_register.register_data(item, id, nullptr, nullptr, 1);
  ASSERT_EQ(run("OUTPUT LOCATION OUTPUT_DATA DATA LIST \"FNC_7_X\" END\n").number, -1);
  const std::string expected = "\n\n\nOutput data for request: FNC_7_X\nDescription: List of function values: fnc_7_x\n"
                               "  Step: 0  Iteration: 0 at Time: 0\n" +
                               kDashes +
                               "\n   Id       Id 1       Id 2 \n"
                               "Units       None       None \n"
                               "    1         0.        0.5 \n";
  EXPECT_EQ(table(), expected);
}

TEST_F(OutputRequestTest, ALongRecordSwitchesToTheWideLayout) {
  // Two real columns of 10 exceed a record length of 15: one line per item.
  const int saved = ZKOutputRequest::max_output_record_length;
  const zk_test::Raised r = run("OUTPUT LENGTH 15 LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 1 TO 2 END\n");
  ZKOutputRequest::max_output_record_length = saved;
  ASSERT_EQ(r.number, -1) << r.text;
  // Label width 6 ("NIter."), units width 4 ("None"): "Units" is cut to "Unit".
  const std::string expected = "\n\n\nOutput data for request: STEP_CONVERGENCE\nDescription: Step convergence\n"
                               "  Step: 0  Iteration: 0 at Time: 0\n" +
                               kDashes +
                               "\n Label [Unit]: Value\n"
                               "  Time [ sec]: 0.\n"
                               "NIter. [None]: 0.\n";
  EXPECT_EQ(table(), expected);
}

TEST_F(OutputRequestTest, AMonitorRequestNeedsAName) {
  EXPECT_EQ(run("OUTPUT MONITOR_2 LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" END\n").number, 333);
}

TEST_F(OutputRequestTest, ItemIntervalsFollowTheirNames) {
  ZKOutputRegister& reg = model->output_register;
  ASSERT_EQ(run("OUTPUT NAME \"two\" LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 2 TO 4 \"FATIGUE_DATA\" END\n")
                .number,
            -1);
  auto* request = dynamic_cast<ZKOutputRequest*>(
      static_cast<ZKObject*>(model->output_requests(model->output_requests.FindNoteF("two"))));
  ASSERT_NE(request, nullptr);
  int from = 0, to = 0, step = 0;
  request->get_items_from_to_by(1, 13, from, to, step);
  EXPECT_EQ((std::vector<int>{from, to, step}), (std::vector<int>{2, 4, 1}));
  request->get_items_from_to_by(2, 3, from, to, step);
  EXPECT_EQ((std::vector<int>{from, to, step}), (std::vector<int>{1, 3, 1}));
  EXPECT_EQ(request->get_requested_data_id(1), reg.find_data_attr("STEP_CONVERGENCE", "GLOBAL", -1, 0));
  // DATA ALL drops the names listed before it.
  ASSERT_EQ(run("OUTPUT NAME \"all\" LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" END DATA ALL\n").number, -1);
  request = dynamic_cast<ZKOutputRequest*>(
      static_cast<ZKObject*>(model->output_requests(model->output_requests.FindNoteF("all"))));
  EXPECT_EQ(request->listed, 0u);
  EXPECT_EQ(request->requested_names.GetSize(), 0);
}

TEST_F(OutputRequestTest, TheRequestListIsExportedAndImported) {
  const std::string folder = ::testing::TempDir() + "zk_requests_" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  model->work_directory = folder.c_str();
  ASSERT_EQ(run("OUTPUT NAME \"kept\" LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 3 TO 3 END\n"
                "OUTPUT EXPORT COMMANDS TO \"requests.bin\"\n")
                .number,
            -1);
  const int count = model->output_requests.GetSize();
  model->output_requests.RemoveAll();
  ASSERT_EQ(run("OUTPUT IMPORT COMMANDS FROM \"requests.bin\"\n").number, -1);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(model->output_requests.GetSize(), count);
  const int at = model->output_requests.FindNoteF("kept");
  ASSERT_GE(at, 1);
  auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(at)));
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(std::string(request->requested_names(1)), "STEP_CONVERGENCE");
  EXPECT_EQ(request->get_items_interval(1).from, 3);
}

TEST_F(OutputRequestTest, TheListingsDescribeTheRegisterAndTheRequests) {
  ZKOutputRegister& reg = model->output_register;
  ASSERT_EQ(run("OUTPUT NAME \"m\" LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 1 TO 6 BY 2 END\n").number, -1);
  auto* requests = reg.data_attr(reg.find_data_attr("CURRENT_MONITOR_REQUESTS", "OUTPUT_DATA", -1, 0));
  ASSERT_NE(requests, nullptr);
  AB_UM<int, int> at;
  at.SetSize(1, -1);
  at(1) = model->output_requests.FindNoteF("m");
  unsigned int depth = 0;
  ASSERT_EQ(requests->set_location(at, depth), static_cast<unsigned int>(ZK_DATA_FOUND));
  // Items 1, 3 and 5 of the convergence record: 3 + 4 + 3 x 3 items.
  ASSERT_EQ(requests->number_of_items(), 16);
  EXPECT_EQ(std::string(requests->item_label(1)), "Monitor name      ");
  EXPECT_EQ(std::string(requests->item_label(4)), "Requested data     1");
  EXPECT_EQ(std::string(requests->item_label(8)), "ILabel1   1");
  EXPECT_EQ(std::string(requests->item_label(12)), "T1  2");
  EXPECT_EQ(std::string(requests->item_label(17)), "Unknown");
  EXPECT_EQ(*static_cast<CString*>(requests->item_ptr(1)), "m");
  EXPECT_EQ(*static_cast<int*>(requests->item_ptr(6)), 3);                // N: three items
  EXPECT_EQ(*static_cast<CString*>(requests->item_ptr(11)), "Aver.NIter");  // ILabel1 2: the second item, 3
  // The register listing of an item whose database was never built.
  auto* listing = reg.data_attr(reg.find_data_attr("CURRENT_OUTPUT_DATA_ATTRIBUTES", "OUTPUT_DATA", -1, 0));
  at(1) = reg.find_data_attr("FEMODEL_CHARACTERISTICS", "GLOBAL", -1, 0);
  ASSERT_EQ(listing->set_location(at, depth), static_cast<unsigned int>(ZK_DATA_FOUND));
  EXPECT_STREQ(static_cast<const char*>(listing->item_ptr(1)), "FEMODEL_CHARACTERISTICS");
  EXPECT_STREQ(static_cast<const char*>(listing->item_ptr(2)), "GLOBAL");
  EXPECT_STREQ(static_cast<const char*>(listing->item_ptr(3)), "Unknown");
  EXPECT_STREQ(static_cast<const char*>(listing->item_ptr(4)), "Unknown");
  EXPECT_EQ(*static_cast<int*>(listing->item_ptr(7)), 0);
  EXPECT_STREQ(static_cast<const char*>(listing->item_ptr(8)), "Not set yet");
  EXPECT_EQ(zk_test::raised_by([&] { listing->item_label(9); }).number, 303);
}

TEST_F(OutputRequestTest, RemovingAnItemRenumbersTheRequests) {
  ZKOutputRegister& reg = model->output_register;
  for (const char* name : {"FNC_1_X", "FNC_2_X", "FNC_3_X"}) {
    int id = -1;
    reg.register_data(new ZKData_FNC_I_N(name), id, nullptr, nullptr, 1);
  }
  const int first = reg.find_data_attr("FNC_1_X", "OUTPUT_DATA", -1, 0);
  ASSERT_EQ(run("OUTPUT NAME \"r\" LOCATION OUTPUT_DATA DATA LIST \"FNC_1_X\" \"FNC_3_X\" END\n").number, -1);
  auto* request = dynamic_cast<ZKOutputRequest*>(
      static_cast<ZKObject*>(model->output_requests(model->output_requests.FindNoteF("r"))));
  ASSERT_EQ(request->requested_data_ids.GetSize(), 2);
  const int location = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "OUTPUT_DATA", 0);
  reg.remove_data("FNC_1_X", static_cast<unsigned int>(location), -1);
  ASSERT_EQ(request->requested_data_ids.GetSize(), 1);
  EXPECT_EQ(request->requested_data_ids(1), first + 1);  // FNC_3_X moved down by one
  EXPECT_EQ(std::string(request->requested_names(1)), "FNC_3_X");
}

TEST_F(OutputRequestTest, AMonitorRequestIsSplitIntoOnePerNode) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 3 0 0 5 1 0\n"
                "OUTPUT NAME \"D\" MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION LOCATION NODES NODE FROM 3 TO 5\n"
                "  DATA LIST \"NODE_VALUES\" END\n")
                .number,
            -1);
  EXPECT_LT(model->output_requests.FindNoteF("D"), 1);
  for (const char* split : {"D_AT_NODE_3", "D_AT_NODE_5"}) {
    const int at = model->output_requests.FindNoteF(split);
    ASSERT_GE(at, 1) << split;
    auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(at)));
    ASSERT_EQ(request->domains.GetSize(), 1) << split;
    EXPECT_EQ(request->flags & 0x800u, 0u);
    EXPECT_GE(model->monitor_2.find_data(split, 0), 1) << split;
  }
  // Each covers its own node only (internal ids 1 and 2).
  auto* second = dynamic_cast<ZKOutputRequest*>(
      static_cast<ZKObject*>(model->output_requests(model->output_requests.FindNoteF("D_AT_NODE_5"))));
  ZKArrayIntervalHeap<int> boxes;
  boxes = second->domains;
  EXPECT_EQ(boxes(1)(1).from, 2);
  EXPECT_EQ(boxes(1)(1).to, 2);
}


// The parts of a split request are found by name as a search of the list finds them: an
// empty holder of a part's name is passed over (the part comes after it), and splitting
// again keeps the parts made before, the list as long as it was.
TEST_F(OutputRequestTest, ASplitRequestFindsItsPartsByName) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 3 0 0 5 1 0\n").number, -1);
  model->output_requests.GetAtAdd().data_note("D_AT_NODE_3");
  const int empty = model->output_requests.GetSize();
  const char* split =
      "OUTPUT NAME \"D\" MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION LOCATION NODES NODE FROM 3 TO 5\n"
      "  DATA LIST \"NODE_VALUES\" END\n";
  ASSERT_EQ(run(split).number, -1);
  ASSERT_EQ(model->output_requests.GetSize(), empty + 2);
  EXPECT_EQ(static_cast<ZKObject*>(model->output_requests(empty)), nullptr);
  EXPECT_EQ(model->output_requests.FindNoteF("D_AT_NODE_3"), empty + 1);
  EXPECT_EQ(model->output_requests.FindNoteF("D_AT_NODE_5"), empty + 2);
  ZKObject* const parts[] = {model->output_requests(empty + 1), model->output_requests(empty + 2)};
  ASSERT_EQ(run(split).number, -1);
  ASSERT_EQ(model->output_requests.GetSize(), empty + 2);
  EXPECT_EQ(static_cast<ZKObject*>(model->output_requests(empty + 1)), parts[0]);
  EXPECT_EQ(static_cast<ZKObject*>(model->output_requests(empty + 2)), parts[1]);
}
namespace {

// Step times 0.5, 0.25 and 2 at the three locations of ELAPSED_CPU_TIME.
void add_step_times(ZKFEModel& model) {
  for (double s : {0.5, 0.25, 2.0}) model.execution_time.step_times.Add(s);
  int id = -1;
  zk_register_result_item<ZKData_ELAPSED_CPU_TIME>(model.output_register, "ELAPSED_CPU_TIME", "OUTPUT_DATA", id);
}

}  // namespace

TEST_F(OutputRequestTest, SummaryRowsOfLimitsAndMeans) {
  add_step_times(*model);
  struct Case {
    const char* option;
    const char* title;
    const char* row;
  };
  const Case cases[] = {
      // The largest step number 3, step time 2 and running sum 2.75, all at location 3.
      {"MAXIMUM", " - MAXIMUM",
       "  ...          3         2.       2.75 at ([location]-item):  ([3]-1) ([3]-2) ([3]-3)\n"},
      // The smallest: step 1, time 0.25 at step 2, sum 0.5 at step 1.
      {"MINIMUM", " - MINIMUM",
       "  ...          1       0.25        0.5 at ([location]-item):  ([1]-1) ([2]-2) ([1]-3)\n"},
      // Means: (1+2+3)/3 = 2, (0.5+0.25+2)/3 = 0.9166667, (0.5+0.75+2.75)/3 = 1.3333333.
      {"AVERAGE", " - AVERAGE", "  ...  2.0000000  0.9166667  1.3333333 \n"},
      // Sums: 6, 2.75, 4.
      {"SUMMATION", " - SUMMATION", "  ...  6.0000000  2.7500000  4.0000000 \n"},
  };
  for (const Case& c : cases) {
    out.str("");
    ASSERT_EQ(run(std::string("OUTPUT ") + c.option + " LOCATION OUTPUT_DATA DATA LIST \"ELAPSED_CPU_TIME\" END\n").number,
              -1);
    const std::string text = table();
    EXPECT_NE(text.find(std::string("\n\n\nOutput data for request: ELAPSED_CPU_TIME") + c.title + "\n"),
              std::string::npos)
        << text;
    const size_t units = text.find("\nUnits ");
    ASSERT_NE(units, std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find('\n', units + 1) + 1), c.row) << c.option;
  }
}

TEST_F(OutputRequestTest, LimitsAndAvailabilityOfItems) {
  add_step_times(*model);
  ZKOutputRegister& reg = model->output_register;
  auto* one = new ZKData_FNC_I_N("ONE");
  one->values.Add(4.0);
  int id = -1;
  reg.register_data(one, id, nullptr, nullptr, 1);
  ZKOutputRequest request(static_cast<unsigned int>(
                              ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "OUTPUT_DATA", 0)),
                          0, 1);
  RM limits;
  request.get_limits(id, limits, 1);  // one item with the norm: the norm column repeats it
  ASSERT_EQ(limits.rows(), 2);
  ASSERT_EQ(limits.columns(), 2);
  EXPECT_EQ(limits(1, 1), 4.0);
  EXPECT_EQ(limits(2, 2), 4.0);
  const int cpu = reg.find_data_attr("ELAPSED_CPU_TIME", "OUTPUT_DATA", -1, 0);
  request.get_limits(cpu, limits, 1);
  ASSERT_EQ(limits.columns(), 4);
  EXPECT_EQ(limits(1, 2), 0.25);
  EXPECT_EQ(limits(2, 3), 2.75);
  // The largest norm: sqrt(3^2 + 2^2 + 2.75^2).
  EXPECT_NEAR(limits(2, 4), std::sqrt(9.0 + 4.0 + 2.75 * 2.75), 1e-12);
  EXPECT_EQ(request.is_available(cpu, 0), 1);
  EXPECT_EQ(request.is_available(reg.GetSize() + 1, 0), 0);
  ZKOutputRequest global(static_cast<unsigned int>(
                             ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "GLOBAL", 0)),
                         0, 1);
  EXPECT_EQ(global.is_available(reg.find_data_attr("STEP_CONVERGENCE", "GLOBAL", -1, 0), 3), 1);
  EXPECT_EQ(std::string(request.description(reg.GetSize() + 5)), "Unknown");
  EXPECT_EQ(std::string(request.item_units(reg.GetSize() + 5, 1)), "None");
}

namespace {

// Real arrays under "VEC" at two of three nodes (user ids 10, 20, 30): node 10 holds
// three values, node 30 two.
void add_node_vectors(ZKFEModel& model) {
  const std::vector<std::vector<double>> values = {{1.0, 2.0, 3.0}, {}, {3.0, 5.0}};
  for (int i = 1; i <= 3; ++i) {
    if (values[i - 1].empty()) continue;
    auto* v = new AB_UM<double, double>;
    for (double x : values[i - 1]) v->Add(x);
    Op_UM<ZKObject*>& slot = model.nodes(i).data_objects.GetAtAdd();
    slot = v;
    slot.data_note("VEC");
  }
  int id = -1;
  model.output_register.register_data(new ZKNodalDataAttr("VEC", 0, 0, 0, 2, 0), id, nullptr, nullptr, 1);
}

}  // namespace

TEST_F(OutputRequestTest, ANodeTableHasOneRecordPerNodeWithData) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 10 0 0 20 1 0 30 2 0\n").number, -1);
  add_node_vectors(*model);
  out.str("");
  ASSERT_EQ(run("OUTPUT LOCATION NODES DATA LIST \"VEC\" ITEM 1 TO 2 END\n").number, -1);
  // The arrays' items have empty labels; node 20 has no data and no record.
  const std::string blank(10, ' ');
  const std::string expected = "\n\n\nOutput data for request: VEC\nDescription: Unknown\n"
                               "  Step: 0  Iteration: 0 at Time: 0\n" +
                               kDashes + "\n Node " + blank + " " + blank +
                               " \n"
                               "Units       None       None \n"
                               "   10         1.         2. \n"
                               "   30         3.         5. \n";
  EXPECT_EQ(table(), expected);
}

// The real cells of a node table are those real_cell makes, at either width: more values
// than the kept cells hold, each met again at other nodes and among other values. A wide
// record (one line per item) shows each cell without its leading blanks.
TEST_F(OutputRequestTest, NodeRecordsWriteTheRealCellsOfTheirValues) {
  constexpr int kNodes = 1200;
  std::string joints = "TASK DIMENSION 2\nJOINT COORDINATES";
  for (int n = 1; n <= kNodes; ++n) joints += " " + std::to_string(n) + " " + std::to_string(n) + " 0";
  ASSERT_EQ(run(joints + "\n").number, -1);
  auto value = [](int n, int k) {
    const int m = (n * 7 + k * 389) % 1500;  // recurs across nodes and items
    return (m % 2 ? -1.0 : 1.0) * std::ldexp(1.0 + m / 1499.0, m % 90 - 45);
  };
  for (int n = 1; n <= kNodes; ++n) {
    auto* v = new AB_UM<double, double>;
    for (int k = 1; k <= 3; ++k) v->Add(value(n, k));
    Op_UM<ZKObject*>& slot = model->nodes(n).data_objects.GetAtAdd();
    slot = v;
    slot.data_note("VEC");
  }
  int id = -1;
  model->output_register.register_data(new ZKNodalDataAttr("VEC", 0, 0, 0, 2, 0), id, nullptr, nullptr, 1);
  auto trimmed = [](std::string cell) { return cell.erase(0, cell.find_first_not_of(' ')); };
  const int32_t saved = ZKOutputRequest::extend_real_output_width;
  const int saved_length = ZKOutputRequest::max_output_record_length;
  for (const bool wide : {false, true})
    for (const int32_t extended : {0, 1, 0}) {
      ZKOutputRequest::extend_real_output_width = extended;
      const int width = extended != 0 ? 15 : 10;
      out.str("");
      // Three real cells exceed a record of 15 characters.
      const zk_test::Raised r = run(std::string("OUTPUT ") + (wide ? "LENGTH 15 " : "") +
                                    "LOCATION NODES DATA LIST \"VEC\" END\n");
      ZKOutputRequest::max_output_record_length = saved_length;
      ASSERT_EQ(r.number, -1) << r.text;
      const std::string text = table();
      for (int n = 1; n <= kNodes; n += 37) {
        char id_cell[8];
        std::snprintf(id_cell, sizeof id_cell, "%5d ", n);
        std::string row = "\n" + std::string(id_cell);
        for (int k = 1; k <= 3; ++k) {
          const std::string cell(ZKOutputRequest::real_cell(value(n, k), width));
          // The items have empty labels and the units "None".
          row += wide ? (k > 1 ? "\n      " : "") + std::string(" [None]: ") + trimmed(cell) : cell + " ";
        }
        EXPECT_NE(text.find(row + "\n"), std::string::npos) << "node " << n << " width " << width << " wide " << wide;
      }
    }
  ZKOutputRequest::extend_real_output_width = saved;
}

TEST_F(OutputRequestTest, AnAverageCountsOnlyTheLocationsThatHaveTheItem) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 10 0 0 20 1 0 30 2 0\n").number, -1);
  add_node_vectors(*model);
  out.str("");
  ASSERT_EQ(run("OUTPUT AVERAGE LOCATION NODES DATA LIST \"VEC\" END\n").number, -1);
  // (1 + 3) / 2, (2 + 5) / 2 and 3 / 1: the third value only at node 10.
  const std::string text = table();
  EXPECT_NE(text.find("\n  ...  2.0000000  3.5000000  3.0000000 \n"), std::string::npos) << text;
}

TEST_F(OutputRequestTest, EveryItemOfARequestWalksOnlyItsDomain) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 10 0 0 20 1 0 30 2 0\n").number, -1);
  add_node_vectors(*model);
  out.str("");
  // The first table walks a copy of the domains, the last one takes them over.
  ASSERT_EQ(run("OUTPUT LOCATION NODES NODE FROM 30 TO 30 DATA LIST \"VEC\" \"VEC\" \"VEC\" END\n").number, -1);
  const std::string text = table();
  const std::string row = "\n   30         3.         5.        --- \n";
  size_t rows = 0;
  for (size_t at = text.find(row); at != std::string::npos; at = text.find(row, at + 1)) ++rows;
  EXPECT_EQ(rows, 3u) << text;
  EXPECT_EQ(text.find("\n   10 "), std::string::npos) << text;
}

// A table walks its own domain and location type whatever the tables before it walked:
// one node, then a global item, then every node, then the one node again.
TEST_F(OutputRequestTest, EachTableStartsItsWalkAfresh) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 10 0 0 20 1 0 30 2 0\n").number, -1);
  add_node_vectors(*model);
  const std::string one = "OUTPUT LOCATION NODES NODE FROM 30 TO 30 DATA LIST \"VEC\" END\n";
  const std::string all = "OUTPUT LOCATION NODES DATA LIST \"VEC\" END\n";
  const std::string global = "OUTPUT LOCATION GLOBAL DATA LIST \"step_convergence\" ITEM 1 TO 3 END\n";
  auto table_of = [&](const std::string& request) {
    out.str("");
    EXPECT_EQ(run(request).number, -1) << request;
    return table();
  };
  const std::string first_one = table_of(one);
  const std::string first_global = table_of(global);
  const std::string every = table_of(all);
  EXPECT_NE(first_one.find("\n   30         3.         5.        --- \n"), std::string::npos) << first_one;
  EXPECT_EQ(first_one.find("\n   10 "), std::string::npos) << first_one;
  EXPECT_NE(every.find("\n   10         1.         2.         3. \n"), std::string::npos) << every;
  EXPECT_NE(every.find("\n   30         3.         5.        --- \n"), std::string::npos) << every;
  EXPECT_NE(first_global.find("\n        0.         0.         0. \n"), std::string::npos) << first_global;
  EXPECT_EQ(table_of(one), first_one);
  EXPECT_EQ(table_of(global), first_global);
}

TEST_F(OutputRequestTest, AMissingRealIsDashesAcrossTheFieldOfEitherWidth) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 10 0 0 20 1 0 30 2 0\n").number, -1);
  add_node_vectors(*model);
  const int32_t saved = ZKOutputRequest::extend_real_output_width;
  struct Case {
    int32_t extended;
    const char* row;  // node 30 lacks the third value
  };
  const Case cases[] = {{0, "\n   30         3.         5.        --- \n"},
                        {1, "\n   30              3.              5.             --- \n"}};
  for (const Case& c : cases) {
    ZKOutputRequest::extend_real_output_width = c.extended;
    out.str("");
    EXPECT_EQ(run("OUTPUT LOCATION NODES DATA LIST \"VEC\" END\n").number, -1);
    EXPECT_NE(table().find(c.row), std::string::npos) << c.extended << table();
  }
  ZKOutputRequest::extend_real_output_width = saved;
}

TEST_F(OutputRequestTest, NodesAddedInTheSameIterationRebuildTheDatabase) {
  auto attach = [&](int node, std::vector<double> values) {
    auto* v = new AB_UM<double, double>;
    for (double x : values) v->Add(x);
    Op_UM<ZKObject*>& slot = model->nodes(node).data_objects.GetAtAdd();
    slot = v;
    slot.data_note("VEC");
  };
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 10 0 0\n").number, -1);
  attach(1, {1.0, 2.0});
  int id = -1;
  model->output_register.register_data(new ZKNodalDataAttr("VEC", 0, 0, 0, 2, 0), id, nullptr, nullptr, 1);
  ASSERT_EQ(run("OUTPUT LOCATION NODES DATA LIST \"VEC\" END\n").number, -1);
  // A node with a longer list, in the same step and iteration: three columns now.
  ASSERT_EQ(run("JOINT COORDINATES 40 3 0\n").number, -1);
  attach(2, {7.0, 8.0, 9.0});
  out.str("");
  ASSERT_EQ(run("OUTPUT LOCATION NODES DATA LIST \"VEC\" END\n").number, -1);
  const std::string text = table();
  EXPECT_NE(text.find("\n   10         1.         2.        --- \n   40         7.         8.         9. \n"),
            std::string::npos)
      << text;
}

TEST_F(OutputRequestTest, EveryIndexMappingStrategyWritesTheSameTable) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 10 0 0 20 1 0 30 2 0\n").number, -1);
  add_node_vectors(*model);
  const auto saved = ZKDataAttr::merge_continuous_domains_strategy;
  std::string first;
  for (int strategy = 0; strategy <= 5; ++strategy) {
    out.str("");
    // The strategy changes within the iteration: the database is emptied to be built again.
    ZKOutputRegister& reg = model->output_register;
    reg.data_attr(reg.find_data_attr("VEC", "NODES", -1, 0))->clear_data_stamps_for_cached_data();
    const zk_test::Raised r = run("OUTPUT INDEX_MAPPING " + std::to_string(strategy) +
                                  " LOCATION NODES DATA LIST \"VEC\" END\n");
    EXPECT_EQ(r.number, -1) << strategy << r.text;
    if (strategy == 0)
      first = table();
    else
      EXPECT_EQ(table(), first) << strategy;
  }
  ZKDataAttr::merge_continuous_domains_strategy = saved;
  EXPECT_NE(first.find("\n   10         1.         2.         3. \n   30         3.         5.        --- \n"),
            std::string::npos)
      << first;
  EXPECT_EQ(run("OUTPUT INDEX_MAPPING 6\n").number, 501);
  ZKDataAttr::merge_continuous_domains_strategy = saved;
}

namespace {

// Unsigned values at nodes 1..3: 5, 3000000000 and 7 (the middle one negative as a signed
// integer).
class ZKTestUnsignedNodalItem : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKTestUnsignedNodalItem, ZKNodalDataAttr)

 public:
  ZKTestUnsignedNodalItem() : ZKNodalDataAttr("UINTS", 0, 0, 0, 1, 0) {}
  ZKTestUnsignedNodalItem(const ZKTestUnsignedNodalItem&) = default;
  uint32_t current = 0;
  int type_of_items() const override { return 4; }
  int item_type(int) const override { return 4; }
  CString item_label(int) const override { return CString("Count"); }
  CString item_units(int) const override { return CString("None"); }
  int number_of_items() const override { return 1; }
  void* item_ptr(int item) const override {
    return data_ptr != nullptr && item == 1 ? const_cast<uint32_t*>(&current) : nullptr;
  }
  int data_ptr_is_plain_storage() const override { return 1; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override {
    static const uint32_t values[] = {5u, 3000000000u, 7u};
    depth = 1;
    const int b = ids.GetSize() >= 1 ? ids(1) : 0;
    status = b >= 1 && b <= 3 ? ZK_DATA_FOUND : ZK_NO_LOCATION;
    if (status != ZK_DATA_FOUND) return nullptr;
    current = values[b - 1];
    return reinterpret_cast<ZKObject*>(&current);
  }
};

}  // namespace

ZK_IMPLEMENT_OBJECT(ZKTestUnsignedNodalItem, ZKNodalDataAttr, 1)

// The largest unsigned value is 3000000000 at node 20, the smallest 5 at node 10.
TEST_F(OutputRequestTest, LimitRowsOfUnsignedItems) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 10 0 0 20 1 0 30 2 0\n").number, -1);
  int id = -1;
  model->output_register.register_data(new ZKTestUnsignedNodalItem, id, nullptr, nullptr, 1);
  struct Case {
    const char* option;
    const char* row;
  };
  const Case cases[] = {
      {"MAXIMUM", "  ... 3000000000 at ([location]-item):  ([20]-1)\n"},
      {"MINIMUM", "  ...          5 at ([location]-item):  ([10]-1)\n"},
  };
  for (const Case& c : cases) {
    out.str("");
    ASSERT_EQ(run(std::string("OUTPUT ") + c.option + " LOCATION NODES DATA LIST \"UINTS\" END\n").number, -1);
    const std::string text = table();
    const size_t units = text.find("\nUnits ");
    ASSERT_NE(units, std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find('\n', units + 1) + 1), c.row) << c.option << text;
  }
}

namespace {

// A nodal item without values until they are switched on; it counts the locations it is
// asked for (its database walk asks each node once).
class ZKTestLateNodalItem : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKTestLateNodalItem, ZKNodalDataAttr)

 public:
  ZKTestLateNodalItem() : ZKNodalDataAttr("LATE", 0, 0, 0, 1, 0) {}
  ZKTestLateNodalItem(const ZKTestLateNodalItem&) = default;
  static bool values_present;
  static int asked;
  double current = 0.0;
  int type_of_items() const override { return 5; }
  int item_type(int) const override { return 5; }
  CString item_label(int) const override { return CString("Late"); }
  CString item_units(int) const override { return CString("m"); }
  int number_of_items() const override { return 1; }
  void* item_ptr(int item) const override {
    return data_ptr != nullptr && item == 1 ? const_cast<double*>(&current) : nullptr;
  }
  int data_ptr_is_plain_storage() const override { return 1; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override {
    ++asked;
    depth = 1;
    const int b = ids.GetSize() >= 1 ? ids(1) : 0;
    status = b < 1 || b > 3 ? ZK_NO_LOCATION : values_present ? ZK_DATA_FOUND : ZK_NO_DATA;
    if (status != ZK_DATA_FOUND) return nullptr;
    current = 0.25 * b;
    return reinterpret_cast<ZKObject*>(&current);
  }
};
bool ZKTestLateNodalItem::values_present = false;
int ZKTestLateNodalItem::asked = 0;

}  // namespace

ZK_IMPLEMENT_OBJECT(ZKTestLateNodalItem, ZKNodalDataAttr, 1)

// While a request is split, an item without data is walked once, not once per part; the
// parts written after the split, when the item has values, print them.
TEST_F(OutputRequestTest, ASplitWalksAnItemWithoutDataOnce) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 3 0 0 5 1 0 8 2 0\n").number, -1);
  int id = -1;
  model->output_register.register_data(new ZKTestLateNodalItem, id, nullptr, nullptr, 1);
  ZKDataAttr* item = model->output_register.data_attr(id);
  ASSERT_NE(item, nullptr);
  ZKTestLateNodalItem::values_present = false;
  ZKTestLateNodalItem::asked = 0;
  EXPECT_EQ(item->create_data_attr_database(), 0);
  const int one_walk = ZKTestLateNodalItem::asked;
  ASSERT_GE(one_walk, 3);

  ZKTestLateNodalItem::asked = 0;
  ASSERT_EQ(run("OUTPUT NAME \"L\" MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION LOCATION NODES NODE FROM 3 TO 8\n"
                "  DATA LIST \"LATE\" END\n")
                .number,
            -1);
  EXPECT_EQ(ZKTestLateNodalItem::asked, one_walk);
  for (const char* split : {"L_AT_NODE_3", "L_AT_NODE_5", "L_AT_NODE_8"})
    ASSERT_GE(model->output_requests.FindNoteF(split), 1) << split;

  // With values: each part written again builds the item and prints its own node's value.
  ZKTestLateNodalItem::values_present = true;
  struct Case {
    const char* split;
    const char* value;
  };
  const Case cases[] = {{"L_AT_NODE_3", "0.25"}, {"L_AT_NODE_5", "0.5"}, {"L_AT_NODE_8", "0.75"}};
  for (const Case& c : cases) {
    auto* request = dynamic_cast<ZKOutputRequest*>(
        static_cast<ZKObject*>(model->output_requests(model->output_requests.FindNoteF(c.split))));
    ASSERT_NE(request, nullptr) << c.split;
    request->flags &= ~(ZK_OUT_MONITOR_1 | ZK_OUT_MONITOR_2);
    out.str("");
    request->write_output_data(c.split, 0);
    EXPECT_NE(out.str().find(c.value), std::string::npos) << c.split << "\n" << out.str();
  }
}

// Two springs of group 7: one request per element, each over its group and element only.
TEST_F(OutputRequestTest, AMonitorRequestAtElementsIsSplitIntoOnePerElement) {
  register_element_test_host();
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
                "ELEMENT TYPE ID 1 TYPE \"ZKTestNodalSpringXY_2D\"\n"
                "ELEMENT GROUP 7 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n"
                "OUTPUT NAME \"E\" MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION LOCATION ELEMENTS\n"
                "  DATA LIST \"ELEMENT_INCIDENCES\" END\n")
                .number,
            -1);
  EXPECT_LT(model->output_requests.FindNoteF("E"), 1);
  for (int e = 1; e <= 2; ++e) {
    const std::string split = "E_AT_GROUP_7_ELEMENT_" + std::to_string(e);
    const int at = model->output_requests.FindNoteF(split.c_str());
    ASSERT_GE(at, 1) << split;
    auto* request = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(at)));
    ASSERT_EQ(request->domains.GetSize(), 1) << split;
    EXPECT_GE(model->monitor_2.find_data(split.c_str(), 0), 1) << split;
    ZKArrayIntervalHeap<int> boxes;
    boxes = request->domains;
    ASSERT_EQ(boxes(1).GetSize(), 2) << split;
    EXPECT_EQ(boxes(1)(1).from, 1);  // the group's internal number
    EXPECT_EQ(boxes(1)(1).to, 1);
    EXPECT_EQ(boxes(1)(2).from, e);
    EXPECT_EQ(boxes(1)(2).to, e);
  }
  EXPECT_LT(model->output_requests.FindNoteF("E_AT_GROUP_7_ELEMENT_3"), 1);
}

namespace {

// Items of every cell kind: "KINDS" at nodes 1..3 holds signed and unsigned integers at
// their extremes, a character array and a string longer and shorter than their labels,
// a real and an integer missing at node 2; "MANY" at nodes 1..nodes holds twelve
// integers (more than ten: narrow cells), some wider than a narrow cell, the last one
// missing at every seventh node from node 2.
class ZKTestCellKindsNodalItem : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKTestCellKindsNodalItem, ZKNodalDataAttr)

 public:
  ZKTestCellKindsNodalItem() : ZKTestCellKindsNodalItem(false) {}
  explicit ZKTestCellKindsNodalItem(bool many) : ZKNodalDataAttr(many ? "MANY" : "KINDS", 0, 0, 0, 1, 0), many(many) {}
  ZKTestCellKindsNodalItem(const ZKTestCellKindsNodalItem&) = default;
  static constexpr int kKinds[] = {3, 4, 1, 2, 5, 3};
  static constexpr const char* kLabels[] = {"Signed", "Unsigned", "Chars", "Text", "Real", "Gap"};
  static int32_t many_value(int node, int item) {
    static const int32_t values[] = {7, -1234, 123456, 0, 99999, -99999, 100000, 9, -10};
    return values[(node + item) % 9] * (item % 2 == 0 ? 1 : 10);
  }
  static bool missing(int node) { return node % 7 == 2; }
  static int nodes;
  bool many = false;
  int node = 0;
  int32_t ints[12] = {};
  uint32_t unsigned_value = 0;
  const char* chars = "";
  CString text;
  double real = 0.0;
  int type_of_items() const override { return many ? 3 : ZK_ITEMS_MIXED; }
  int item_type(int item) const override { return many ? 3 : kKinds[item - 1]; }
  CString item_label(int item) const override {
    return many ? CString(("I" + std::to_string(item)).c_str()) : CString(kLabels[item - 1]);
  }
  CString item_units(int) const override { return CString("None"); }
  int number_of_items() const override { return many ? 12 : 6; }
  void* item_ptr(int item) const override {
    auto& self = const_cast<ZKTestCellKindsNodalItem&>(*this);
    if (data_ptr == nullptr || item < 1 || item > number_of_items()) return nullptr;
    if (many) return item == 12 && missing(node) ? nullptr : &self.ints[item - 1];
    switch (item) {
      case 2: return &self.unsigned_value;
      case 3: return const_cast<char*>(chars);
      case 4: return &self.text;
      case 5: return node == 2 ? nullptr : &self.real;
      case 6: return node == 2 ? nullptr : &self.ints[5];
      default: return &self.ints[0];
    }
  }
  int data_ptr_is_plain_storage() const override { return 1; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override {
    depth = 1;
    node = ids.GetSize() >= 1 ? ids(1) : 0;
    status = node >= 1 && node <= (many ? nodes : 3) ? ZK_DATA_FOUND : ZK_NO_LOCATION;
    if (status != ZK_DATA_FOUND) return nullptr;
    if (many) {
      for (int i = 1; i <= 12; ++i) ints[i - 1] = many_value(node, i);
    } else {
      static const int32_t signed_values[] = {std::numeric_limits<int32_t>::min(), 0, 2147483647};
      static const uint32_t unsigned_values[] = {4294967295u, 0u, 42u};
      static const char* const char_values[] = {"abcdefgh", "ab", ""};
      static const char* const texts[] = {"xy", "longer", "Text"};
      static const double reals[] = {1.5, 0.0, 0.0};
      ints[0] = signed_values[node - 1];
      ints[5] = node == 1 ? 7 : -5;
      unsigned_value = unsigned_values[node - 1];
      chars = char_values[node - 1];
      text = texts[node - 1];
      real = reals[node - 1];
    }
    return reinterpret_cast<ZKObject*>(&ints[0]);
  }
};

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

int ZKTestCellKindsNodalItem::nodes = 3;

// The records of "MANY" at nodes 1..n with user ids 10, 20, ...
std::string many_records(int n, bool csv, bool extended) {
  const char* after = csv ? " ; " : " ";
  std::string rows;
  for (int node = 1; node <= n; ++node) {
    rows += printed(extended ? "%10d " : "%5d ", node * 10) + (csv ? "; " : "");
    for (int item = 1; item <= 12; ++item)
      rows += (item == 12 && ZKTestCellKindsNodalItem::missing(node)
                   ? std::string(extended ? "       ---" : "  ---")
                   : printed(extended ? "%10d" : "%5d", ZKTestCellKindsNodalItem::many_value(node, item))) +
              after;
    rows += "\n";
  }
  return rows;
}

// The records of a table: the lines after its dashes, its heading and its units.
std::string records_of(const std::string& text) {
  size_t at = text.find(kDashes);
  for (int line = 0; line < 3 && at != std::string::npos; ++line) at = text.find('\n', at + 1);
  if (at == std::string::npos) return "no records in: " + text;
  return text.substr(at + 1);
}

}  // namespace

ZK_IMPLEMENT_OBJECT(ZKTestCellKindsNodalItem, ZKNodalDataAttr, 1)

// The records of a table, plain and CSV, with the default and the extended integer
// width, against the printf formats of their cells: the node's user id "%5i " ("%10i "),
// integers "%10i" or, with more than ten items, "%5i" (ten wide when extended), unsigned
// ones "%10u", texts right-aligned and cut to their labels' widths, reals as the real
// cells, missing values as dashes right-aligned in their cells.
TEST_F(OutputRequestTest, RecordsWriteEveryCellKindAsItsFormatSays) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 10 0 0 20 1 0 30 2 0\n").number, -1);
  for (const bool many : {false, true}) {
    int id = -1;
    model->output_register.register_data(new ZKTestCellKindsNodalItem(many), id, nullptr, nullptr, 1);
  }
  auto expected_records = [](bool many, bool csv, bool extended) {
    if (many) return many_records(3, csv, extended);
    const char* after = csv ? " ; " : " ";
    static const int32_t signed_values[] = {std::numeric_limits<int32_t>::min(), 0, 2147483647};
    static const uint32_t unsigned_values[] = {4294967295u, 0u, 42u};
    static const char* const char_values[] = {"abcdefgh", "ab", ""};
    static const char* const texts[] = {"xy", "longer", "Text"};
    static const char* const reals[] = {"       1.5", "       ---", "        0."};
    std::string rows;
    for (int node = 1; node <= 3; ++node) {
      rows += printed(extended ? "%10d " : "%5d ", node * 10) + (csv ? "; " : "");
      rows += printed("%10d", signed_values[node - 1]) + after;
      rows += printed("%10u", unsigned_values[node - 1]) + after;
      rows += printed("%5.5s", char_values[node - 1]) + after;
      rows += printed("%4.4s", texts[node - 1]) + after;
      rows += std::string(reals[node - 1]) + after;
      rows += (node == 2 ? std::string("       ---") : printed("%10d", node == 1 ? 7 : -5)) + after;
      rows += "\n";
    }
    return rows;
  };
  const int32_t saved = ZKOutputRequest::extend_int_output_width;
  for (const bool many : {false, true})
    for (const bool csv : {false, true})
      for (const bool extended : {false, true}) {
        SCOPED_TRACE(testing::Message() << "many " << many << " csv " << csv << " extended " << extended);
        ZKOutputRequest::extend_int_output_width = extended ? 1 : 0;
        out.str("");
        const zk_test::Raised r = run(std::string("OUTPUT ") + (csv ? "FORMAT_CSV_ON " : "") + "LOCATION NODES DATA LIST \"" +
                                      (many ? "MANY" : "KINDS") + "\" END\n");
        ZKOutputRequest::extend_int_output_width = saved;
        ASSERT_EQ(r.number, -1) << r.text;
        EXPECT_EQ(records_of(table()), expected_records(many, csv, extended));
      }
}

// A table of more records than are formatted at a time: every record as its formats say,
// across the blocks, for a model of one thread and of several.
TEST_F(OutputRequestTest, LongTablesAreTheSameForAnyNumberOfThreads) {
  constexpr int kNodes = 9000;
  std::string joints = "TASK DIMENSION 2\nJOINT COORDINATES";
  for (int n = 1; n <= kNodes; ++n) joints += " " + std::to_string(10 * n) + " " + std::to_string(n) + " 0";
  ASSERT_EQ(run(joints + "\n").number, -1);
  ZKTestCellKindsNodalItem::nodes = kNodes;
  int id = -1;
  model->output_register.register_data(new ZKTestCellKindsNodalItem(true), id, nullptr, nullptr, 1);
  const int saved = model->num_threads;
  for (const bool csv : {false, true})
    for (const int threads : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << "csv " << csv << " threads " << threads);
      model->num_threads = threads;
      out.str("");
      const zk_test::Raised r =
          run(std::string("OUTPUT ") + (csv ? "FORMAT_CSV_ON " : "") + "LOCATION NODES DATA LIST \"MANY\" END\n");
      ASSERT_EQ(r.number, -1) << r.text;
      const std::string records = records_of(table());
      EXPECT_TRUE(records == many_records(kNodes, csv, false)) << records.substr(0, 2000);
    }
  model->num_threads = saved;
  ZKTestCellKindsNodalItem::nodes = 3;
}

// The records of a selection of items show its items in its order, every record the
// same columns (the narrow cells of an item of more than ten, whatever the selection); a
// domain of nodes without data (the item's are the first three) writes no record.
TEST_F(OutputRequestTest, RecordsShowTheSelectedItemsInTheirOrder) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 10 0 0 20 1 0 30 2 0 40 3 0 50 4 0\n").number, -1);
  int id = -1;
  model->output_register.register_data(new ZKTestCellKindsNodalItem(true), id, nullptr, nullptr, 1);
  struct Case {
    const char* name;
    const char* request;
    std::vector<int> nodes, items;
  };
  const Case cases[] = {
      {"a step", "DATA LIST \"MANY\" ITEM 2 TO 12 BY 5", {1, 2, 3}, {2, 7, 12}},
      {"downwards", "DATA LIST \"MANY\" ITEM 12 TO 1 BY -4", {1, 2, 3}, {12, 8, 4}},
      {"one node", "NODE FROM 20 TO 20 DATA LIST \"MANY\" ITEM 1", {2}, {1}},
      {"no data", "NODE FROM 40 TO 50 DATA LIST \"MANY\" ITEM 1 TO 3", {}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.str("");
    const zk_test::Raised r = run(std::string("OUTPUT LOCATION NODES ") + c.request + " END\n");
    ASSERT_EQ(r.number, -1) << r.text;
    std::string rows;
    for (const int node : c.nodes) {
      rows += printed("%5d ", node * 10);
      for (const int item : c.items)
        rows += (item == 12 && ZKTestCellKindsNodalItem::missing(node)
                     ? std::string("  ---")
                     : printed("%5d", ZKTestCellKindsNodalItem::many_value(node, item))) +
                " ";
      rows += "\n";
    }
    EXPECT_EQ(records_of(table()), rows);
  }
}

// The incidence table of elements of two node counts: the build of its database reads
// only how many items an element has, the records show the ids of the items as the
// identifier mode does (the location columns always the user's), and an element of
// fewer nodes shows dashes in the last column.
TEST_F(OutputRequestTest, AnIncidenceTableShowsTheIdsOfElementsOfEveryNodeCount) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1.5 0 3 1.5 2.25 4 0 2.25 7 -3 4\n"
                "ELEMENT TYPE ID 2 NAME \"strip\" LINEAR\n"
                "ELEMENT GROUP 5 TYPE 2 INCIDENCES NNODES 2 10 1 2 11 2 3\n"
                "  GROUP 6 TYPE 2 INCIDENCES NNODES 3 20 3 4 7\n")
                .number,
            -1);
  struct Element {
    int group, id, nodes[3];
  };
  // By internal ids the groups are 1 and 2, the nodes their places 1 to 5.
  const Element user[] = {{5, 10, {1, 2, 0}}, {5, 11, {2, 3, 0}}, {6, 20, {3, 4, 7}}};
  const Element internal[] = {{1, 1, {1, 2, 0}}, {1, 2, {2, 3, 0}}, {2, 1, {3, 4, 5}}};
  const int saved = model->identifier_mode;
  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    model->identifier_mode = mode;
    out.str("");
    ASSERT_EQ(run("OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n").number, -1);
    std::string rows;
    for (int k = 0; k < 3; ++k) {
      const Element& e = (mode == 1 ? user : internal)[k];
      rows += printed("%5d %5d ", user[k].group, user[k].id) + printed("%10d ", mode == 1 ? 2 : 1) + printed("%10d ", 0) +
              printed("%10d ", 0) + printed("%10d ", e.group);
      for (const int node : e.nodes) rows += node != 0 ? printed("%10d ", node) : std::string("       --- ");
      rows += "\n";
    }
    EXPECT_EQ(records_of(table()), rows);
  }
  model->identifier_mode = saved;
}
