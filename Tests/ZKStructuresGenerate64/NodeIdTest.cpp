// The order of node ids: by the projection on the principal direction, or entry by
// entry without one, with the probe point standing for an id without a node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StructuresGenerateFixture.h"
#include "ZKStructuresGenerate/ZKNodeId.h"

namespace {

class NodeIdOrderTest : public StructuresGenerateTest {
 protected:
  void SetUp() override {
    StructuresGenerateTest::SetUp();
    // Internal numbers follow the input order.
    ASSERT_EQ(run_model("TASK DIMENSION 3\n"
                        "JOINT COORDINATES\n"
                        " 1  2 5 1\n 2  2 -3 7\n 3  1 9 9\n"
                        " 4  1 2 3\n 5  1 2.5 0\n 6  1.00000000000001 2 3\n"
                        " 7  1 0 0\n 8  1.000000000000001 0 0\n ;\n")
                  .number,
              -1);
    ASSERT_EQ(model->nodes.GetSize(), 8);
    ZKNodeId::set_nodes_ptr_and_coords_dim(1);
  }
  void TearDown() override {
    ZKNodeId::princ_dir.RemoveAll();
    ZKNodeId::nodes_ptr = nullptr;
    StructuresGenerateTest::TearDown();
  }
  static ZKNodeId id_of(int internal) {
    ZKNodeId id;
    id.node_id.attach_id(internal);
    return id;
  }
  static void direction(std::vector<double> d) {
    ZKNodeId::princ_dir.SetSize(static_cast<int>(d.size()), -1);
    for (int i = 0; i < static_cast<int>(d.size()); ++i) ZKNodeId::princ_dir[i] = d[i];
  }
};

struct OrderCase {
  const char* name;
  std::vector<double> princ_dir;
  int a, b;  // internal node numbers
  bool equal, less, greater;
};

// The tolerances are 2.2250738585072014e-303 absolute and 2.220446049250313e-13
// relative; a projection or entry difference of 1e-15 on 1.0 is inside them, 1e-14 on
// 1.0 as well (relative 5e-15), 0.5 is not.
const OrderCase kCases[] = {
    {"SameProjectionOnX", {1, 0, 0}, 1, 2, true, false, false},
    {"SmallerProjectionOnX", {1, 0, 0}, 3, 1, false, true, false},
    {"LargerProjectionOnX", {1, 0, 0}, 2, 3, false, false, true},
    // == takes the tolerance, < does not: a node map tests == first.
    {"ProjectionsWithinTolerance", {1, 0, 0}, 7, 8, true, true, false},
    {"CoordinatesEntryByEntry", {}, 4, 5, false, true, false},
    {"CoordinatesWithinTolerance", {}, 4, 6, true, false, false},
    {"CoordinatesFirstEntryDecides", {}, 1, 3, false, false, true},
};

TEST_F(NodeIdOrderTest, ComparesAlongThePrincipalDirectionOrByCoordinates) {
  for (const OrderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    direction(c.princ_dir);
    const ZKNodeId a = id_of(c.a), b = id_of(c.b);
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(a != b, !c.equal);
    EXPECT_EQ(a < b, c.less);
    EXPECT_EQ(a > b, c.greater);
  }
}

// An id without a node stands for the probe point: a search with it finds the place of
// an arbitrary point in a map sorted along the direction.
TEST_F(NodeIdOrderTest, AnIdWithoutNodeComparesByTheProbePoint) {
  direction({1, 0, 0});
  ZKIdsObjectMapSG<ZKNodeId, ZKNodeId&> map;
  for (int n : {3, 1}) EXPECT_GT(map.allocate_id(id_of(n)), 0);  // x = 1, then x = 2
  ZKNodeId probe;
  ZKNodeId::coords(1) = 1.5;
  EXPECT_EQ(map.get_id(probe), -2);  // between the two
  ZKNodeId::coords(1) = 2.0;
  EXPECT_EQ(map.get_id(probe), 2);
}

TEST_F(NodeIdOrderTest, ProbePointTakesTheModelDimension) {
  EXPECT_EQ(ZKNodeId::coords.size(), 3);
  EXPECT_EQ(ZKNodeId::nodes_ptr, &model->nodes);
  ZKNodeId::set_nodes_ptr_and_coords_dim(0);
  EXPECT_EQ(ZKNodeId::nodes_ptr, &model->reference_nodes);
}

TEST(NodeIdWithoutModel, SettingTheNodesNeedsAModel) {
  FE_Model_Ptr.set(nullptr);
  const zk_test::Raised r = zk_test::raised_by([] { ZKNodeId::set_nodes_ptr_and_coords_dim(1); });
  EXPECT_EQ(r.number, 401);
}

}  // namespace
