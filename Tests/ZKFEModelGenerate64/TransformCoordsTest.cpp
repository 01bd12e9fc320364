// TRANSFORM_COORDS read through the model's loop: expressions in the old coordinates
// move the nodes of a named list, current and reference coordinates alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "ZKFEModel/ZKNode.h"

namespace {

class TransformCoordsTest : public GeneratorTest {
 protected:
  std::vector<double> coords(int ref) {
    const int p = model->nodes_smart_ids_map.get_id(ref, -1, 1);
    std::vector<double> v;
    for (int k = 1; k <= model->nodes(p).coords.rows(); ++k) v.push_back(model->nodes(p).coords(k));
    return v;
  }
};

TEST_F(TransformCoordsTest, ExpressionsSeeTheOldCoordinates) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<double> node1, node2;
  };
  // node 1 at (1, 2, 3), node 2 at (4, 5, 6); list "A" holds 1 and a missing node 9
  const std::vector<Case> cases = {
      {"y uses the old x", "NODE_IDS \"A\" EQUATION_X \"x+y\" EQUATION_Y \"x\" EXECUTE", {3, 1, 3}, {4, 5, 6}},
      {"z and two lists in one command",
       "NODE_IDS \"A\" EQUATION_Z \"x*y*z\" EXECUTE NODE_IDS \"B\" EXECUTE", {1, 2, 6}, {4, 5, 120}},
      {"EXECUTE before NODE_IDS and an unknown list change nothing",
       "EXECUTE EQUATION_X \"0\" NODE_IDS \"none\" EXECUTE", {1, 2, 3}, {4, 5, 6}},
  };
  for (const auto& c : cases) {
    fresh_model();
    const zk_test::Raised r = run(std::string("TASK DIMENSION 3\nJOINT COORDINATES 1 1 2 3 2 4 5 6\n") +
                                  "SELECTION \"A\" LIST 1 9 SELECTION \"B\" LIST 2\nTRANSFORM_COORDS " + c.text + "\n");
    ASSERT_EQ(r.number, -1) << c.what << r.text;
    EXPECT_EQ(coords(1), c.node1) << c.what;
    EXPECT_EQ(coords(2), c.node2) << c.what;
  }
  // the reference coordinates move with the current ones
  const int p = model->nodes_smart_ids_map.get_id(2, -1, 1);
  if (p <= model->reference_nodes.GetSize()) EXPECT_EQ(model->reference_nodes(p).coords(3), 6.0);
}

TEST_F(TransformCoordsTest, TwoDimensionalModelsIgnoreZ) {
  // z is 0 in the expressions of a 2D model, and EQUATION_Z is read but not applied
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 1 2\nSELECTION \"A\" LIST 1\n"
                "TRANSFORM_COORDS NODE_IDS \"A\" EQUATION_X \"x+z+10\" EQUATION_Z \"99\" EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(coords(1), (std::vector<double>{11, 2}));
}

TEST_F(TransformCoordsTest, MissingTextsAndPythonFailuresAreErrors) {
  for (const char* bad : {"NODE_IDS A", "EQUATION_X 1", "PYTHON_EQUATION_Y \"m\""}) {
    fresh_model();
    EXPECT_EQ(run(std::string("TASK DIMENSION 2\nTRANSFORM_COORDS ") + bad + "\n").number, 501) << bad;
  }
  // no PYTHON command started the interpreter
  fresh_model();
  const zk_test::Raised r = run("TASK DIMENSION 2\nJOINT COORDINATES 1 1 2\nSELECTION \"A\" LIST 1\n"
                                "TRANSFORM_COORDS NODE_IDS \"A\" PYTHON_EQUATION_X \"\" \"f\" EXECUTE\n");
  EXPECT_EQ(r.number, 527) << r.text;
  EXPECT_EQ(coords(1), (std::vector<double>{1, 2}));
}

}  // namespace
