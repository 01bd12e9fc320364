// The tetrahedral front on closed boundaries: a box, a cylinder and a box with a hole
// fill with positive tetrahedra whose volume is the enclosed one, every boundary face
// closed once and every tetrahedron face shared by exactly two elements.
#include <gtest/gtest.h>

#include <string>

#include "VmeshRaised.h"
#include "VmeshTetraShapes.h"

namespace {

using vmesh_shapes::boundary;
using vmesh_shapes::front_model;

struct ShapeCase {
  const char* name;
  boundary (*make)();
};

boundary unit_box() { return vmesh_shapes::box(1.0, 1.0, 1.0, 0.25); }
boundary flat_box() { return vmesh_shapes::box(2.0, 1.0, 0.5, 0.25); }
boundary cylinder() { return vmesh_shapes::cylinder(0.5, 1.0, 0.2); }
boundary holed_box() { return vmesh_shapes::box_with_hole(1.0, 0.4, 0.2); }

class VmeshTetraFrontShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(VmeshTetraFrontShapes, FillsTheEnclosedVolumeConformingly) {
  const boundary b = GetParam().make();
  front_model m(b, b.size);
  EXPECT_NEAR(m.boundary_volume, b.volume, 1e-12 * b.volume);
  const zk_test::Raised r = zk_test::vmesh_raised([] { vmesh_discretize_region_tetra(); });
  ASSERT_EQ(r.number, -1) << r.text;
  const vmesh_shapes::mesh_figures f = vmesh_shapes::measure(m);
  EXPECT_GT(f.tetras, 0);
  EXPECT_NEAR(f.volume, b.volume, 1e-12 * b.volume);
  EXPECT_NEAR(vmesh_front_state.meshed_volume, b.volume, 1e-12 * b.volume);
  EXPECT_GT(f.min_volume, 0.0);
  EXPECT_EQ(f.boundary_faces_unused, 0);
  EXPECT_EQ(f.boundary_faces_used_twice, 0);
  EXPECT_EQ(f.unmatched_faces, 0);
  EXPECT_GT(f.min_dihedral, 1.0);  // unsmoothed: slivers remain for the region smoothing
  EXPECT_GT(f.mean_quality, 0.5);
  // The front is empty: no node or edge is left on it.
  for (vmesh_face_rec* bf : m.faces) {
    EXPECT_EQ(bf->elem[0]->type, VMESH_ELEM_TETRA);
    EXPECT_EQ(bf->elem[1]->type, VMESH_ELEM_NONE);
    for (vmesh_node_rec* n : bf->node) EXPECT_TRUE(n->front == 0 || n->front == VMESH_FRONT_FREE) << n->front;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, VmeshTetraFrontShapes,
                         ::testing::Values(ShapeCase{"UnitBox", unit_box}, ShapeCase{"FlatBox", flat_box},
                                           ShapeCase{"Cylinder", cylinder}, ShapeCase{"HoledBox", holed_box}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
