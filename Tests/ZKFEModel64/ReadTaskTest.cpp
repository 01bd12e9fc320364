// TASK and UNITS: dimension and space type, unit names and their checks.
#include <gtest/gtest.h>

#include "ProcessInputTestFixture.h"

namespace {

using ReadTaskTest = ProcessInputTest;

// One input and the outcome expected from it. text is matched as a substring, so a row can give
// just the start of a message, and an empty text matches whatever was reported. dimension and
// space_type are compared in the rows that expect an error as well.
struct TaskCase {
  const char* what;
  const char* input;
  int number;  // -1: no error
  const char* text;
  int dimension, space_type;
};

TEST_F(ReadTaskTest, DimensionAndSpace) {
  const TaskCase cases[] = {
      {"all four", "TASK TITLE \"x\" NAME \"y\" DIMENSION 3 SPACE 3D\n", -1, "", 3, 3},
      {"axisymmetric alone", "TASK SPACE AXISYMMETRIC\n", -1, "", 2, 4},
      {"axisymmetric kept by dimension 2", "TASK SPACE AXISYMMETRIC\nTASK DIMENSION 2\n", -1, "", 2, 4},
      {"axisymmetric after plane", "TASK DIMENSION 2 SPACE AXISYMMETRIC\n", 509,
       "Illegal model space type, type: AXISYMMETRIC, line: 1", 2, 0},
      {"redefined dimension", "TASK DIMENSION 3\nTASK DIMENSION 2\n", 504, "Illegal integer number: 2 , line: 2", 3,
       3},
      {"dimension 0", "TASK DIMENSION 0\n", 504, "Illegal integer number: 0 ", 0, 0},
      {"unknown space", "TASK SPACE 4D\n", 501, "Syntax error reading ZELTO input", 0, 0},
      {"name without quotes", "TASK NAME y\n", 501, "Syntax error reading ZELTO input", 0, 0},
      {"words after SPACE are commands", "TASK SPACE 2D NAME \"z\"\n", 501, "Syntax error", 2, 2},
  };
  for (const auto& c : cases) {
    // Each row needs a model of its own. TASK words leave their values in the model, and
    // "redefined dimension" shows that a dimension already set to 3 makes a later 2 fail, so a
    // shared model would let one row decide the result of the next.
    model = std::make_unique<ZKFEModel>();
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    // What was read before an error stays: after "TASK DIMENSION 3" the refused second line leaves
    // 3 and 3, and in "axisymmetric after plane" the dimension 2 is kept while the space type is
    // still 0.
    EXPECT_EQ(model->dimension, c.dimension) << c.what;
    EXPECT_EQ(model->get_space_type(), c.space_type) << c.what;
  }
}

TEST_F(ReadTaskTest, NameAndTitle) {
  ASSERT_EQ(run("TASK TITLE \"Wall A\" NAME \"wall\"\n").number, -1);
  EXPECT_STREQ(model->task_title.GetString(), "Wall A");
  EXPECT_STREQ(model->task_name.GetString(), "wall");
}

TEST_F(ReadTaskTest, UnitNames) {
  ASSERT_EQ(run("UNITS TEMPERATURE \"C\" FORCE \"kn\"\n").number, -1);
  // The literal is split because C is also a hex digit: written in one piece, the escape would
  // take it in.
  EXPECT_STREQ(model->units[ZK_UNITS_TEMPERATURE].name.GetString(), "\xb0" "C");
  EXPECT_STREQ(model->units[ZK_UNITS_STRESS].name.GetString(), "kPa");  // kN with m
}

struct UnitErrorCase {
  const char* what;
  const char* input;
  const char* text;
};

TEST_F(ReadTaskTest, UnknownUnitsNameTheirTable) {
  const UnitErrorCase cases[] = {
      {"unknown length", "UNITS LENGTH \"furlong\"\n",
       "Specified unit furlong is not recognized. Only m,mm,in are supported., line: "},
      {"kip needs inches", "UNITS FORCE \"kip\"\n", "Only Pa,kPa,MPa,psi,ksi are supported."},
      {"unknown time, later line", "TASK DIMENSION 2\nUNITS TIME \"week\"\n",
       "Specified unit week is not recognized. Only sec,day,min,hour,year are supported., line: "},
  };
  for (const auto& c : cases) {
    model = std::make_unique<ZKFEModel>();
    const Outcome r = run(c.input);
    // The number is the same for each table, so the list of names in the text is what tells them
    // apart. The kip row names a force but expects the list of stress units.
    EXPECT_EQ(r.number, 329) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
  }
  // A name without quotes is a syntax error, 501, and not an unknown unit, 329.
  EXPECT_EQ(run("UNITS FORCE kN\n").number, 501);
}

}  // namespace
