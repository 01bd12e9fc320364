// FIX_ELEMS_DISTORTION and the twisted-shape repair: quadrilaterals and hexahedra whose
// corners are out of order in plan get them swapped back, proper ones stay, and those
// that no swap of two corners makes proper keep their node order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKIdsObjectMap.h"

// A 4-node quadrilateral type of both dimensions.
#define ZK_REPAIR_TEST_TYPE(name)                                        \
  class name : public ZKElementType {                                    \
    ZK_DECLARE_OBJECT(name, ZKElementType)                               \
   public:                                                               \
    name() { number_of_nodes = 4; }                                      \
    name(const name&) = default;                                         \
    name& operator=(const name&) = default;                              \
    unsigned get_elem_space_interpolation_type() override { return 3; }  \
    void preset_finite_element(unsigned) override {}                     \
    int prepare_calculation(ZKFEModel*, int) override { return 0; }      \
  };                                                                     \
  ZK_IMPLEMENT_OBJECT(name, ZKElementType, 1)

ZK_REPAIR_TEST_TYPE(ZKRepairTestQuad4_2D)
ZK_REPAIR_TEST_TYPE(ZKRepairTestQuad4_3D)

namespace {

class DistortionRepairTest : public GeneratorTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
  }
  std::vector<int> incidences(int e) {
    ZKElement& el = model->element_groups(1).elements(e);
    std::vector<int> v;
    for (int i = 1; i <= el.incidences.GetSize(); ++i) v.push_back(el.incidences(i).get_ref_id());
    return v;
  }
};

struct QuadCase {
  const char* what;
  int dimension;
  const char* corners;  // nodes 1-4 in element order
  std::vector<int> expected;
  int result;
};

// Worked out by hand from the diagonal intersection and the plan turning.
const QuadCase kQuads[] = {
    {"a square counter-clockwise in plan stays", 2, "0 0 1 0 1 1 0 1", {1, 2, 3, 4}, 1},
    {"a bow-tie gets corners 2 and 3 swapped by the third check", 2, "0 0 2 1 2 0 0 2", {1, 3, 2, 4}, 1},
    {"parallel diagonals: nothing is swapped", 2, "0 0 1 1 1 0 0 1", {1, 2, 3, 4}, 0},
    {"a clockwise square in 2D cannot be repaired by one swap", 2, "0 0 0 1 1 1 1 0", {1, 2, 3, 4}, 0},
    {"a clockwise square in 3D is proper", 3, "0 0 0 0 1 0 1 1 0 1 0 0", {1, 2, 3, 4}, 1},
    // Corner 2 just off the diagonal 1-3 (x = y), on corner 4's side: the diagonals meet at
    // t = -e / (1 - e) on 2-4, inside the tolerance 1e-8 for e = 5e-9, outside for 2e-8
    // (and then no swap of two corners makes the face proper).
    {"a diagonal crossing 5e-9 before its end still counts", 2, "0 0 0.999999995 1.000000005 2 2 0 2",
     {1, 2, 3, 4}, 1},
    {"a diagonal crossing 2e-8 before its end does not", 2, "0 0 0.99999998 1.00000002 2 2 0 2", {1, 2, 3, 4}, 0},
};

TEST_F(DistortionRepairTest, QuadrilateralsAreRepairedInPlan) {
  for (const QuadCase& c : kQuads) {
    fresh_model();
    const std::string text = "TASK DIMENSION " + std::to_string(c.dimension) +
                             "\nELEMENT TYPE ID 1 NAME \"q\" TYPE \"ZKRepairTestQuad4\"\nELEMENT GROUP ID 1 TYPE 1\n"
                             "JOINT COORDINATES ";
    std::string joints;
    {
      std::istringstream in(c.corners);
      double v = 0.0;
      int node = 1, k = 0;
      while (in >> v) {
        if (k % c.dimension == 0) joints += " " + std::to_string(node++);
        std::ostringstream value;
        value.precision(17);
        value << v;
        joints += " " + value.str();
        ++k;
      }
    }
    ASSERT_EQ(run(text + joints + "\nELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n").number, -1) << c.what;
    ZKElement& el = model->element_groups(1).elements(1);
    EXPECT_EQ(ZKDigitalConcrete::fix_distorted_element_shape(&el, model.get(), 3), c.result) << c.what;
    EXPECT_EQ(incidences(1), c.expected) << c.what;
  }
}

// Corners 1-4 at z = 1 and 5-8 under them at z = 0.
const char* const kBricks =
    "TASK DIMENSION 3\nELEMENT TYPE ID 1 NAME \"h\" TYPE \"ZKGenTestHexa8\"\nELEMENT GROUP ID 1 TYPE 1\n"
    // Element 1: both faces the bow-tie (0,0) (2,1) (2,0) (0,2).
    "JOINT COORDINATES 1 0 0 1 2 2 1 1 3 2 0 1 4 0 2 1 5 0 0 0 6 2 1 0 7 2 0 0 8 0 2 0\n"
    // Element 2: proper, the upper face counter-clockwise in plan.
    "  11 1 1 1 12 0 1 1 13 0 0 1 14 1 0 1 15 1 1 0 16 0 1 0 17 0 0 0 18 1 0 0\n"
    "ELEMENT INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8 2 11 12 13 14 15 16 17 18\n"
    // Element 3: the first face below the second, both counter-clockwise: the turning
    // is wrong for a brick standing that way up and no swap of two corners mends it.
    "  3 15 16 17 18 11 12 13 14\n";

TEST_F(DistortionRepairTest, TheCommandRepairsTheHexahedraOfTheModel) {
  ASSERT_EQ(run(std::string(kBricks) + "FIX_ELEMS_DISTORTION\n").number, -1);
  // The pair 2-3 / 6-7 makes both faces proper.
  EXPECT_EQ(incidences(1), std::vector<int>({1, 3, 2, 4, 5, 7, 6, 8}));
  EXPECT_EQ(incidences(2), std::vector<int>({11, 12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(incidences(3), std::vector<int>({15, 16, 17, 18, 11, 12, 13, 14}));
}

// Hexahedra checked face by face. A 20-node brick whose two faces are the trapezoid
// (0,0) (3,0) (2,2) (1,2) with corners 1-2 and 5-6 exchanged: the first face's swap 1-2
// mends it, and because it did, the second face's swap 5-6 takes the mid-nodes of the
// edges from those corners (17 and 18) along. A brick whose first face lies below its
// second turns the other way: clockwise faces are proper there and stay.
TEST_F(DistortionRepairTest, HexahedraSwapTheirEdgeMidNodesAndTurnByTheirFaceOrder) {
  std::string joints = "JOINT COORDINATES";
  const double plan[4][2] = {{3, 0}, {0, 0}, {2, 2}, {1, 2}};
  for (int k = 0; k < 4; ++k) {
    joints += " " + std::to_string(k + 1) + " " + std::to_string(plan[k][0]) + " " + std::to_string(plan[k][1]) + " 1";
    joints += " " + std::to_string(k + 5) + " " + std::to_string(plan[k][0]) + " " + std::to_string(plan[k][1]) + " 0";
    joints += " " + std::to_string(k + 17) + " " + std::to_string(plan[k][0]) + " " + std::to_string(plan[k][1]) +
              " 0.5";
  }
  for (int n = 9; n <= 16; ++n) joints += " " + std::to_string(n) + " 9 9 " + std::to_string(n);
  // Corners in plan (1,1) (1,0) (0,0) (0,1), clockwise, at z = 0 first and z = 1 second.
  joints += " 31 1 1 0 32 1 0 0 33 0 0 0 34 0 1 0 35 1 1 1 36 1 0 1 37 0 0 1 38 0 1 1";
  ASSERT_EQ(run("TASK DIMENSION 3\nELEMENT TYPE ID 1 NAME \"h\" TYPE \"ZKGenTestHexa20\"\n"
                "ELEMENT TYPE ID 2 NAME \"b\" TYPE \"ZKGenTestHexa8\"\n"
                "ELEMENT GROUP ID 1 TYPE 1\nELEMENT GROUP ID 2 TYPE 2\n" +
                joints +
                "\nELEMENT GROUP 1 ELEMENT INCIDENCES NNODES 20 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20"
                "\nELEMENT GROUP 2 ELEMENT INCIDENCES NNODES 8 1 31 32 33 34 35 36 37 38\n")
                .number,
            -1);
  ZKElement& brick = model->element_groups(1).elements(1);
  EXPECT_EQ(ZKDigitalConcrete::fix_distorted_element_shape(&brick, model.get(), 4), 1);
  EXPECT_EQ(incidences(1), std::vector<int>({2, 1, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 17, 19, 20}));
  ZKElement& upside_down = model->element_groups(2).elements(1);
  EXPECT_EQ(ZKDigitalConcrete::fix_distorted_element_shape(&upside_down, model.get(), 4), 1);
  std::vector<int> kept;
  for (int i = 1; i <= upside_down.incidences.GetSize(); ++i) kept.push_back(upside_down.incidences(i).get_ref_id());
  EXPECT_EQ(kept, std::vector<int>({31, 32, 33, 34, 35, 36, 37, 38}));
}

TEST_F(DistortionRepairTest, ANodeMapRepairsOnlyTheElementsOfItsNodesAndIsEmptied) {
  ASSERT_EQ(run(kBricks).number, -1);
  ZKIdsObjectMap<SId<int, int, ZKNode>, SId<int, int, ZKNode>&> map;
  SId<int, int, ZKNode> node;
  node.set_ref_id(12, -1);
  map.AddF(node);
  generator().fix_distorted_element_shape(&map);
  EXPECT_EQ(incidences(1), std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));  // holds no node of the map
  EXPECT_EQ(map.GetSize(), 0);
  generator().fix_distorted_element_shape(model.get());  // not a node map: nothing
  EXPECT_EQ(incidences(1), std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
