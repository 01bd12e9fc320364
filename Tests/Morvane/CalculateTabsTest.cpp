// The two tabs of the calculate panel without their widgets: the analysis selection grid
// with Check all and the static switch, and the solver settings with their switches,
// ranges, the change guard and Default values.
#include <gtest/gtest.h>

#include <clocale>

#include <string>
#include <vector>

#include "App/LocalizedStrings.h"
#include "Calculate/MvCalculateAdvancedTab.h"
#include "Calculate/MvCalculateAnalysesTab.h"
#include "Calculate/MvCalculateServices.h"
#include "DocumentTestSupport.h"

namespace {

using mv_test::TestDorsellDoc;

// The text a switched-on cell is expected to hold; a switched-off cell holds an empty string. The
// bytes are written as escapes, so the literal does not depend on how this source file is encoded.
const std::string CHECK = "\xE2\x88\x9A";

// Takes a plain int because both users hand over ids of that type: the analyses tab receives this
// function itself, and the services stub calls it from load_string.
std::string lookup(int id) { return load_localized_string(static_cast<unsigned>(id)); }

// A fresh grid tab over a fresh set of switches for each test. The tab works on the fixture's own
// switches, so a test may write a flag directly and then ask the tab, or click in the tab and then
// read the flag. Members are constructed in the order of their declaration, so the switches have
// to stay above the tab that is built from them.
class SelectionGrid : public ::testing::Test {
 protected:
  void SetUp() override { switches.set_new_project_defaults(); }
  std::string text(int column, int row) {
    Mv_GridCell cell;
    EXPECT_EQ(tab.get_cell(column, row, cell), 0);
    return cell.text;
  }
  // A cell counts as warned only when it carries a background colour of its own and that colour is
  // the one for unused switches.
  bool warned(int column, int row) {
    Mv_GridCell cell;
    tab.get_cell(column, row, cell);
    return cell.has_back_color && cell.back_color == MV_GRID_UNUSED_SWITCH_BACK;
  }
  Mv_AnalysisTypes switches;
  Mv_Calculate_AnalysesTab tab{switches, lookup};
};

TEST_F(SelectionGrid, CellsShowTheSwitchesAndMarkTheCombinationsNotComputed) {
  // New project: +X and +Y with positive eccentricity and modal distribution.
  struct Case {
    int column, row;
    const std::string text;
    bool warning;
  };
  // Rows run +X, -X, +Y, -Y; columns run positive eccentricity, negative eccentricity, modal and
  // uniform distribution. In row 0 columns 0 and 2 are on, so the two off cells beside them warn.
  // Row 1 has nothing on at all, and there an off cell is no reason for a warning.
  const Case cases[] = {
      {0, 0, CHECK, false}, {1, 0, "", true},  {2, 0, CHECK, false}, {3, 0, "", true},
      {0, 1, "", false},    {1, 1, "", false}, {2, 1, "", false},    {3, 1, "", false},
      {0, 2, CHECK, false}, {3, 2, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    EXPECT_EQ(text(c.column, c.row), c.text);
    EXPECT_EQ(warned(c.column, c.row), c.warning);
  }
  // Index -1 addresses the headings: column -1 gives the row's name, row -1 the column's, and both
  // together the corner.
  EXPECT_EQ(text(-1, 1), "-X");
  EXPECT_EQ(text(-1, -1), "Direction");
  EXPECT_EQ(text(2, -1), "Modal distribution\n of seismic force");
  Mv_GridCell cell;
  // Columns and rows end at 3, so index 4 is the first one refused in either direction.
  EXPECT_EQ(tab.get_cell(4, 0, cell), MV_UG_NA);
  EXPECT_EQ(tab.get_cell(0, 4, cell), MV_UG_NA);
}

TEST_F(SelectionGrid, ARowWithOnlyEccentricitiesWarnsOnItsDistributions) {
  // A flag's index is 4 * row + column, so row 1 owns the flags 4 to 7, and 4 and 5 are its two
  // eccentricities.
  switches.flags[4 * 1 + 0] = 1;  // -X positive eccentricity only
  switches.flags[4 * 1 + 1] = 1;
  EXPECT_TRUE(warned(2, 1));
  EXPECT_TRUE(warned(3, 1));
  EXPECT_FALSE(warned(0, 1));
  // An analysis needs an eccentricity and a distribution of the same row. With both distributions
  // of -X off nothing is computed for it, although two of its switches are on.
  EXPECT_FALSE(switches.is_enabled(MV_ANALYSIS_XNEG_EXCPOS_TRI));
}

// A marked cell says why on its tool tip; an unmarked one has none.
TEST_F(SelectionGrid, AMarkedCellSaysWhyOnItsToolTip) {
  Mv_GridCell cell;
  tab.get_cell(1, 0, cell);
  EXPECT_EQ(cell.tool_tip,
            "+X is not computed with Negative random eccentricity: an analysis takes a checked eccentricity and a "
            "checked distribution of its row. Click to check it.");
  // Only the first 55 characters are compared, which end after "seismic"; the rest of the sentence
  // is left open here.
  tab.get_cell(3, 2, cell);
  EXPECT_EQ(cell.tool_tip.substr(0, 55), "+Y is not computed with Uniform distribution of seismic");
  // Two different reasons for having no mark: cell (0, 0) is switched on, while cell (1, 1) is off
  // in a row where everything is off.
  for (const auto& [column, row] : {std::pair{0, 0}, std::pair{1, 1}}) {
    Mv_GridCell plain;
    tab.get_cell(column, row, plain);
    EXPECT_EQ(plain.tool_tip, "") << column << "," << row;
  }
}

TEST_F(SelectionGrid, WritingOrClickingACellInvertsItsSwitch) {
  Mv_GridCell any;
  // The written text does not matter: any write inverts the switch, just as a click does. Flag 13
  // therefore goes from 0 to 1 by the write and back to 0 by the click.
  any.set_text("whatever");
  EXPECT_EQ(tab.set_cell(1, 3, any), 0);
  EXPECT_EQ(switches.flags[4 * 3 + 1], 1);
  tab.click_cell(1, 3);
  EXPECT_EQ(switches.flags[4 * 3 + 1], 0);
  // Headings can be read through get_cell but not written; both kinds return the not-available
  // code.
  EXPECT_EQ(tab.set_cell(-1, 0, any), MV_UG_NA);
  EXPECT_EQ(tab.set_cell(0, -1, any), MV_UG_NA);
}

TEST_F(SelectionGrid, HeadingClicksSwitchAPartlyOnColumnOrRowOnThenOff) {
  tab.click_column_heading(0);  // +X and +Y on, -X and -Y off: all on
  for (int row = 0; row < 4; ++row) EXPECT_EQ(switches.flags[4 * row], 1);
  tab.click_column_heading(0);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(switches.flags[4 * row], 0);
  // Row 3 starts from nothing on: the defaults leave it off and the column clicks above ended with
  // flag 12 at 0. A heading thus switches everything on unless its whole line is already on, and
  // only then switches it off.
  tab.click_row_heading(3);
  for (int column = 0; column < 4; ++column) EXPECT_EQ(switches.flags[12 + column], 1);
  tab.click_row_heading(3);
  for (int column = 0; column < 4; ++column) EXPECT_EQ(switches.flags[12 + column], 0);
}

TEST_F(SelectionGrid, CheckAllAndTheStaticSwitch) {
  EXPECT_EQ(tab.check_all_text(), "Check all");
  tab.check_all();
  // Seventeen switches: 0 to 15 are the grid cells and 16 is the static analysis, which Check all
  // includes.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(switches.flags[i], 1) << i;
  EXPECT_EQ(tab.check_all_text(), "Uncheck all");
  EXPECT_EQ(tab.all_switched_on, 1);
  // Everything on: Check all switches everything off, the static analysis too.
  tab.check_all();
  for (int i = 0; i < 17; ++i) EXPECT_EQ(switches.flags[i], 0) << i;
  EXPECT_EQ(tab.check_all_text(), "Check all");
  // All sixteen grid cells on with the static analysis off: still "Check all".
  for (int i = 0; i < 16; ++i) switches.flags[i] = 1;
  // The flags were written behind the tab's back, so the button is brought up to date by hand. The
  // static switch and the cell click below go through the tab and need no such call.
  tab.update_check_all_button();
  EXPECT_EQ(tab.check_all_text(), "Check all");
  tab.toggle_static();
  EXPECT_EQ(switches.flags[16], 1);
  EXPECT_EQ(tab.check_all_text(), "Uncheck all");
  // One switch off out of seventeen is enough for the button to offer "Check all" again.
  tab.click_cell(0, 0);
  EXPECT_EQ(tab.check_all_text(), "Check all");
}

// Stands in for the program around the calculate panel. Nothing is saved, meshed or run; the
// message boxes shown through it are recorded and answered with Yes. The question about deleting
// analyses does not arrive here but in the document's own message list, so the tests below look at
// two separate lists.
class Services : public Mv_CalculateServices {
 public:
  void flush_engine_streams() override {}
  int save_project() override { return 1; }
  int generate_mesh() override { return 0; }
  bool write_analysis_input(Mv_Analysis_Information&) override { return true; }
  void run_analysis() override {}
  void collect_analysis_results(Mv_Analysis_Information&) override {}
  void stop_calculation(int) override {}
  int get_pause_requested() const override { return 0; }
  void set_pause_requested(int) override {}
  int show_message_box(const std::string& text, unsigned) override {
    messages.push_back(text);
    return MV_CALC_IDYES;
  }
  bool batch_execute_mode() const override { return batch; }
  bool execute_mode() const override { return false; }
  bool backup_inp_out_files() const override { return false; }
  std::string load_string(int id) override { return lookup(id); }
  std::vector<std::string> messages;
  bool batch = false;
};

// The solver settings tab over a test document and the stub services. The tab is built from both,
// so it has to stay the last member.
class SolverSettings : public ::testing::Test {
 protected:
  // Gives the document something to lose: the default switches yield two listed analyses, one for
  // +X and one for +Y. Without them a change would have no results to ask about.
  void add_results() {
    doc.analysis_types.set_new_project_defaults();
    doc.build_analyses_list();
  }
  TestDorsellDoc doc;
  Services services;
  Mv_Calculate_AdvancedTab tab{doc, services};
};

TEST_F(SolverSettings, TheRelativeStepSwitchesStoreMinusOneWhenOff) {
  EXPECT_TRUE(tab.field_enabled(MV_SOLVER_MINIMUM_STEP));
  tab.click_check(MV_SOLVER_USE_MINIMUM_STEP);
  EXPECT_EQ(doc.analyses_settings.use_minimum_relative_step_length, 0);
  EXPECT_FALSE(tab.field_enabled(MV_SOLVER_MINIMUM_STEP));
  EXPECT_EQ(doc.minimum_relative_step_length, -1.0);
  tab.click_check(MV_SOLVER_USE_MINIMUM_STEP);
  // Whether the field can be edited follows the switch and not the number, so the field is open
  // although the stored length is still -1.
  EXPECT_TRUE(tab.field_enabled(MV_SOLVER_MINIMUM_STEP));
  EXPECT_EQ(doc.minimum_relative_step_length, -1.0);  // until a value is typed
  tab.click_check(MV_SOLVER_USE_MAXIMUM_STEP);
  EXPECT_EQ(doc.maximum_relative_step_length, -1.0);
  EXPECT_FALSE(tab.field_enabled(MV_SOLVER_MAXIMUM_STEP));
}

TEST_F(SolverSettings, TheStepLengthSwitchCopiesTheReferenceStepLength) {
  tab.step_lengths.reference_step_length = 1.0;
  tab.step_lengths.step_length = 0.25;
  EXPECT_FALSE(tab.field_enabled(MV_SOLVER_STEP_LENGTH));
  // The switch overwrites the step length with the reference in both directions: switching on
  // replaces 0.25 by 1.0, and switching off replaces the typed 0.5 by 1.0 again.
  tab.click_check(MV_SOLVER_USE_STEP_LENGTH);
  EXPECT_EQ(doc.analyses_settings.use_step_length, 1);
  EXPECT_TRUE(tab.field_enabled(MV_SOLVER_STEP_LENGTH));
  EXPECT_EQ(tab.step_lengths.step_length, 1.0);
  EXPECT_EQ(tab.store_value(MV_SOLVER_STEP_LENGTH, 0.5), Mv_StoreResult::stored);
  tab.click_check(MV_SOLVER_USE_STEP_LENGTH);
  EXPECT_EQ(tab.step_lengths.step_length, 1.0);
}

TEST_F(SolverSettings, ValuesOutsideTheirRangeAreRefusedWithTheRangeMessage) {
  struct Case {
    int control;
    double value;
    Mv_StoreResult result;
  };
  // The upper limit of the steps belongs to the range: 10000 is stored and 10001 refused. The last
  // two rows are controls that take no value at this moment; they give no_field and, unlike a
  // value out of range, show no message.
  const Case cases[] = {
      {MV_SOLVER_MAXIMUM_STEPS, 0.0, Mv_StoreResult::out_of_range},
      {MV_SOLVER_MAXIMUM_STEPS, 10001.0, Mv_StoreResult::out_of_range},
      {MV_SOLVER_MAXIMUM_STEPS, 10000.0, Mv_StoreResult::stored},
      {MV_SOLVER_ENERGY_TOLERANCE, 1.5, Mv_StoreResult::out_of_range},
      {MV_SOLVER_P_F, 0.75, Mv_StoreResult::stored},
      {MV_SOLVER_VERTICAL_LOAD_STEPS, 2.5, Mv_StoreResult::out_of_range},
      {MV_SOLVER_REFERENCE_STEP_LENGTH, 2.0, Mv_StoreResult::no_field},
      {MV_SOLVER_SAVED_STEP_FREQUENCY, 5.0, Mv_StoreResult::no_field},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.control) + " " + std::to_string(c.value));
    // Cleared for each row, so the count below belongs to this one call.
    services.messages.clear();
    EXPECT_EQ(tab.store_value(c.control, c.value), c.result);
    EXPECT_EQ(services.messages.size(), c.result == Mv_StoreResult::out_of_range ? 1u : 0u);
  }
  // A refused value leaves the stored one alone: the steps show the accepted 10000, while the
  // energy tolerance and the vertical load steps still have the values they started with.
  EXPECT_EQ(doc.analyses_settings.maximum_steps, 10000);
  EXPECT_EQ(doc.analyses_settings.energy_tolerance, 0.0001);
  EXPECT_EQ(doc.analyses_settings.failure_force_ratio, 0.75);
  EXPECT_EQ(doc.vertical_load_steps, 1);
  EXPECT_EQ(tab.step_lengths.reference_step_length, 1.0);
  EXPECT_EQ(services.messages.size(), 0u);
}

TEST_F(SolverSettings, WithResultsAChangeAsksToDeleteTheAnalysesAndNoKeepsTheValue) {
  add_results();
  // Queued answers are used up in order. The single No meets the first attempt; the second finds
  // the queue empty and is expected to go through as a Yes.
  doc.answers = {MV_IDNO};
  EXPECT_EQ(tab.store_value(MV_SOLVER_EQUILIBRIUM_TOLERANCE, 0.02), Mv_StoreResult::refused);
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.messages[0].first,
            "Data are changing ... It is necessary to delete all analyses. Do you really want it?\n"
      "Undo brings back the input, not the analyses: they are run again.");
  EXPECT_EQ(doc.analyses_settings.equilibrium_tolerance, 0.01);
  EXPECT_EQ(doc.analyses.GetSize(), 2);
  // Yes discards the analyses and stores the value.
  EXPECT_EQ(tab.store_value(MV_SOLVER_EQUILIBRIUM_TOLERANCE, 0.02), Mv_StoreResult::stored);
  EXPECT_EQ(doc.analyses_settings.equilibrium_tolerance, 0.02);
  EXPECT_EQ(doc.analyses.GetSize(), 0);
  // A refused Stop after keeps the stored index; a refused check box its state.
  add_results();
  // One No for the list and one for the check box. The second select_stop_after(2) has no answer
  // queued and is therefore carried out.
  doc.answers = {MV_IDNO, MV_IDNO};
  tab.select_stop_after(2);
  EXPECT_EQ(doc.analyses_settings.stop_criterion, 0);
  tab.click_check(MV_SOLVER_BEST_ITERATION);
  EXPECT_EQ(doc.analyses_settings.use_best_iteration, 1);
  tab.select_stop_after(2);
  EXPECT_EQ(doc.analyses_settings.stop_criterion, 2);
}

TEST_F(SolverSettings, PauseAnalysesNeverAsks) {
  add_results();
  tab.click_check(MV_SOLVER_PAUSE_ANALYSES);
  EXPECT_EQ(doc.analyses_settings.pause_analyses, 1);
  EXPECT_TRUE(doc.messages.empty());
  EXPECT_EQ(doc.analyses.GetSize(), 2);
}

TEST_F(SolverSettings, DefaultValuesAskForTheMeshAndResetEverythingButTheStepLengths) {
  add_results();
  doc.mesh_result = 1;
  // A reference into the document, so the checks after default_values() read the reset settings.
  // Each value is first moved away from its default; otherwise the reset could not be told from
  // doing nothing.
  Mv_Analyses_Settings& s = doc.analyses_settings;
  s.pause_analyses = 1;
  s.maximum_steps = 10;
  s.stop_criterion = 2;
  s.failure_force_ratio = 0.3;
  doc.vertical_load_steps = 7;
  doc.minimum_relative_step_length = -1.0;
  // The step lengths live in the tab and not in the document, and the reset must leave both as
  // they are.
  tab.step_lengths.step_length = 0.5;
  tab.step_lengths.reference_step_length = 0.75;
  tab.default_values();
  ASSERT_FALSE(doc.messages.empty());
  EXPECT_EQ(doc.messages[0].first,
            "Data are changing ... It is necessary to delete mesh and all analyses. Do you really want it?\n"
      "Undo brings back the input, not the mesh and the analyses: they are derived and run again.");
  EXPECT_EQ(doc.mesh_result, 0);
  EXPECT_EQ(s.pause_analyses, 0);
  EXPECT_EQ(s.maximum_steps, 2000);
  EXPECT_EQ(s.stop_criterion, 0);
  EXPECT_EQ(s.failure_force_ratio, 0.6);
  EXPECT_EQ(doc.vertical_load_steps, 1);
  EXPECT_EQ(doc.minimum_relative_step_length, 0.1);
  EXPECT_EQ(doc.maximum_relative_step_length, 5.0);
  EXPECT_EQ(tab.step_lengths.step_length, 0.5);
  EXPECT_EQ(tab.step_lengths.reference_step_length, 0.75);
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0], "The default values (Calculate/Advanced settings) were adjusted");
  // The batch modes report nothing.
  services.batch = true;
  tab.default_values();
  EXPECT_EQ(services.messages.size(), 1u);
}

TEST_F(SolverSettings, StopAfterItems) {
  EXPECT_EQ(tab.stop_after_item(0), "ULS and DLS");
  EXPECT_EQ(tab.stop_after_item(1), "ULS");
  EXPECT_EQ(tab.stop_after_item(2), "Failure");
}

TEST(GridCell, EditedCellsAreReadAsNumbersAndRoundedToTheirDecimals) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{"2.5", 2.5}, {"-", 0.0}, {"abc", 0.0}, {"", 0.0}, {"-1.25", -1.25}};
  for (const Case& c : cases) {
    Mv_GridCell cell;
    cell.set_text(c.text);
    EXPECT_EQ(mv_grid_cell_value(cell), c.value) << c.text;
  }
  Mv_GridCell number;
  number.set_number(3.25, 3);
  EXPECT_EQ(mv_grid_cell_value(number), 3.25);
  // floor(x * 100 + 0.5) / 100.
  EXPECT_DOUBLE_EQ(mv_round_to_decimals(1.2345, 2), 1.23);
  // 1.235001 * 100 + 0.5 is 124.0001, whose floor 124 gives 1.24. For -1.236 the sum is -123.1,
  // and the floor goes down to -124, so negative numbers round to the nearest value as well.
  EXPECT_DOUBLE_EQ(mv_round_to_decimals(1.235001, 2), 1.24);
  EXPECT_DOUBLE_EQ(mv_round_to_decimals(-1.236, 2), -1.24);
  EXPECT_EQ(MV_GRID_SELECTED_BACK, 0xFF9900u);
}

// What a user types into a number cell: the whole text must be a number; a decimal comma
// is the decimal point in any locale; an emptied cell and a lone minus are 0.
TEST(GridCell, AnEditIsANumberOnlyWhenItsWholeTextIsOne) {
  struct Case {
    const char* text;
    bool number;
    double value;
  };
  // Blanks around a number are allowed, but a unit behind it, a second comma, an exponent without
  // digits and the word "inf" are not.
  const Case cases[] = {{"abc", false, 0.0}, {"2,5", true, 2.5},     {"-3", true, -3.0},    {"", true, 0.0},
                        {"1e3", true, 1000.0}, {"0", true, 0.0},     {" 4.25 ", true, 4.25}, {"-", true, 0.0},
                        {"2.5 m", false, 0.0}, {"2,5,1", false, 0.0}, {"1e", false, 0.0},    {"inf", false, 0.0},
                        {"+7", true, 7.0},     {".5", true, 0.5}};
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    // A comma locale where the machine has one; the reading must not depend on it.
    if (std::setlocale(LC_NUMERIC, locale) == nullptr) continue;
    for (const Case& c : cases) {
      Mv_GridCell cell;
      cell.set_text(c.text);
      // Compared only when the text is a number; what a refused text leaves in it is not laid
      // down.
      double value = -99.0;
      EXPECT_EQ(mv_grid_cell_number(cell, value), c.number) << locale << " \"" << c.text << "\"";
      if (c.number) EXPECT_EQ(value, c.value) << locale << " \"" << c.text << "\"";
      // The kit's old reading: 0 for a text that is no number.
      EXPECT_EQ(mv_grid_cell_value(cell), c.number ? c.value : 0.0) << c.text;
    }
  }
  // The locale belongs to the whole process, so it is put back before other tests run.
  std::setlocale(LC_NUMERIC, "C");
  // A number cell gives its number; text cells that show a number take numbers only.
  Mv_GridCell number;
  number.set_number(-3.0, 3);
  double value = 0.0;
  EXPECT_TRUE(mv_grid_cell_number(number, value));
  EXPECT_EQ(value, -3.0);
  EXPECT_TRUE(number.takes_number);
  Mv_GridCell name;
  name.set_text("Wall 1");
  EXPECT_FALSE(name.takes_number);
}

}  // namespace
