// Temporary octrees: built and restored in pairs, the run's octree unchanged by them,
// their listings reused within a run, and the node sizes carried over.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "VmeshOctreeFixture.h"
#include "VmeshRaised.h"

namespace {

using zk_test::vmesh_raised;

class OctreeTmpTest : public vmesh_test::OctreeTest {
 protected:
  // A run's octree refined at a few points, with its sizes at probe points.
  void run_octree() {
    init(0, 0, 0, 8, 8, 8);
    for (const auto& p : {std::array<double, 3>{1, 1, 1}, std::array<double, 3>{6.5, 2, 7}})
      vmesh_impose_point_size_on_octree(p.data(), 0.2, 0.5, 0, 1);
  }
  std::vector<double> probe() {
    std::vector<double> out;
    for (int k = 0; k < 27; ++k) out.push_back(size_at(0.3 + 3.6 * (k % 3), 0.3 + 3.6 * (k / 3 % 3), 0.3 + 3.6 * (k / 9)));
    return out;
  }
};

TEST_F(OctreeTmpTest, RunOctreeComesBackUnchanged) {
  run_octree();
  const std::vector<double> before = probe();
  vmesh_octant_rec* run_root = root();
  const int counter = vmesh_octree.counter;
  const int depth = vmesh_octree.max_depth;
  const double box[6] = {2, 2, 2, 3, 4, 2.5};
  const double min_size = vmesh_build_tmp_octree(box);
  EXPECT_EQ(vmesh_octree.tmp_in_force, 1);
  ASSERT_NE(root(), run_root);
  EXPECT_EQ(root()->id, 1);
  EXPECT_DOUBLE_EQ(vmesh_mesh.root_size, 2.0);
  // Centred on the box, whatever the run's origin.
  EXPECT_DOUBLE_EQ(root()->origin[0], 1.5);
  EXPECT_DOUBLE_EQ(root()->origin[1], 2.0);
  EXPECT_DOUBLE_EQ(root()->origin[2], 1.25);
  EXPECT_DOUBLE_EQ(min_size, vmesh_octree.min_size);
  EXPECT_DOUBLE_EQ(min_size, 2.0 * std::pow(2.0, -vmesh_octree.max_depth));
  const double p[3] = {2.5, 3, 2.2};
  vmesh_impose_point_size_on_octree(p, 0.05, 0.5, 0, 1);
  EXPECT_NEAR(size_at(2.5, 3, 2.2), 0.05, 1e-6);
  expect_balanced();
  vmesh_restore_octree();
  EXPECT_EQ(vmesh_octree.tmp_in_force, 0);
  EXPECT_EQ(root(), run_root);
  EXPECT_EQ(vmesh_octree.max_depth, depth);
  EXPECT_DOUBLE_EQ(vmesh_octree.box[3], 8.0);
  EXPECT_EQ(probe(), before);
  // Its ids go on from where they were.
  vmesh_divide_terminal_octant(terminal_at(7.9, 7.9, 0.1));
  EXPECT_EQ(vmesh_get_octant_child(terminal_at(7.9, 7.9, 0.1)->parent, 0)->id, counter + 1);
  expect_links_consistent();
  expect_corners_shared();
}

TEST_F(OctreeTmpTest, ListingsAreReusedWithinARunAndRenewedInTheNext) {
  run_octree();
  const double box[6] = {0, 0, 0, 1, 1, 1};
  vmesh_build_tmp_octree(box);
  vmesh_pool_rec* octants = vmesh_octree.octants;
  vmesh_divide_terminal_octant(root());
  EXPECT_EQ(octants->count, 9);
  vmesh_restore_octree();
  EXPECT_EQ(vmesh_octree.tmp_octants, octants);
  EXPECT_EQ(octants->count, 0);
  EXPECT_NE(vmesh_octree.octants, octants);
  // The second one of the run takes the emptied listings again.
  vmesh_build_tmp_octree(box);
  EXPECT_EQ(vmesh_octree.octants, octants);
  EXPECT_EQ(root()->id, 1);
  EXPECT_EQ(root()->status, VMESH_OCTANT_EMPTY);
  vmesh_restore_octree();
  // The next run creates its own.
  ++vmesh_run.run_counter;
  vmesh_build_tmp_octree(box);
  EXPECT_EQ(vmesh_octree.tmp_run, vmesh_run.run_counter);
  EXPECT_EQ(vmesh_octree.octants->count, 1);
  vmesh_restore_octree();
}

TEST_F(OctreeTmpTest, RootSizeOptionBoundsTheTemporaryCubeFromBelow) {
  run_octree();
  vmesh_settings.o.root_size = 4.0;
  const double box[6] = {1, 1, 1, 1.5, 1.2, 1.1};
  vmesh_build_tmp_octree(box);
  EXPECT_DOUBLE_EQ(vmesh_mesh.root_size, 4.0);
  EXPECT_DOUBLE_EQ(root()->origin[0], 1.25 - 2.0);
  EXPECT_DOUBLE_EQ(root()->origin[2], 1.05 - 2.0);
  vmesh_restore_octree();
}

TEST_F(OctreeTmpTest, BuildAndRestoreMustBePaired) {
  run_octree();
  vmesh_octant_rec* run_root = root();
  EXPECT_EQ(vmesh_raised([] { vmesh_restore_octree(); }).number, 3864);
  EXPECT_EQ(root(), run_root);
  const double box[6] = {0, 0, 0, 1, 1, 1};
  vmesh_build_tmp_octree(box);
  vmesh_octant_rec* tmp_root = root();
  // A second build would lose the saved octree: refused, the temporary one stays.
  EXPECT_EQ(vmesh_raised([&] { vmesh_build_tmp_octree(box); }).number, 3864);
  EXPECT_EQ(root(), tmp_root);
  EXPECT_EQ(vmesh_octree.tmp_in_force, 1);
  // The error clean-up of a run brings the run's octree back.
  vmesh_clean_up_memory();
  EXPECT_EQ(root(), run_root);
  EXPECT_EQ(vmesh_octree.tmp_in_force, 0);
  vmesh_clean_up_memory();  // nothing in force: nothing to do
  EXPECT_EQ(root(), run_root);
  // A box of no extent has no octree size.
  const double point[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_EQ(vmesh_raised([&] { vmesh_build_tmp_octree(point); }).number, 3864);
  EXPECT_EQ(root(), run_root);
  EXPECT_EQ(vmesh_octree.tmp_in_force, 0);
}

TEST_F(OctreeTmpTest, NodeSizesOfTheRunAreCarriedOver) {
  run_octree();
  int owner = 0;
  const double a[3] = {1, 1, 1}, b[3] = {4.5, 4.5, 4.5};
  vmesh_node_rec* fine = vmesh_create_node(a, nullptr, VMESH_SURFACE, &owner, nullptr);
  vmesh_node_rec* coarse = vmesh_create_node(b, nullptr, VMESH_SURFACE, &owner, nullptr);
  // The largest of the corner values of the node's octant and the node's own size.
  double corner_max = 0.0;
  for (int i = 0; i < 8; ++i) corner_max = std::max(corner_max, double(vmesh_get_octant_corner(fine->octant, i)->value));
  coarse->size = 3.0f;  // larger than every corner of its octant
  const double box[6] = {0, 0, 0, 8, 8, 8};
  vmesh_list_rec item{fine, nullptr}, other{coarse, nullptr};
  vmesh_build_tmp_octree(box);
  vmesh_update_node_octree_size(&item);
  EXPECT_NEAR(size_at(1, 1, 1), 0.85 * corner_max, 1e-6);
  vmesh_restore_octree();
  vmesh_build_tmp_octree(box);
  vmesh_update_node_octree_size(&other);
  EXPECT_NEAR(size_at(4.5, 4.5, 4.5), 0.85 * 3.0, 1e-6);
  coarse->id = 0;  // a deleted node carries nothing
  vmesh_restore_octree();
  vmesh_build_tmp_octree(box);
  vmesh_update_node_octree_size(&other);
  EXPECT_DOUBLE_EQ(size_at(4.5, 4.5, 4.5), 0.85 * 8);
  vmesh_restore_octree();
  vmesh_remove_node_from_octant(fine);
  vmesh_remove_node_from_octant(coarse);
}

}  // namespace
