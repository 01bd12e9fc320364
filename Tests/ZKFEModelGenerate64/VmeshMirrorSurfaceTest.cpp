// The mesh of a surface copied onto its mirror image in x = 0 through the surface
// drivers, on a pair set up by the request stage from its input text: the source is
// mapped on a 3 x 2 grid, the image gets its interior node by node.
#include <gtest/gtest.h>

#include <string>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_mirror_mesh.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "VmeshBlockFixture.h"
#include "VmeshExtrudeHelpers.h"

namespace zk_test {
namespace {

using namespace vmesh_test;

const std::string kPair =
    "VERTEX 1 XYZ 1 0 0\nVERTEX 2 XYZ 3 0 0\nVERTEX 3 XYZ 3 2 0\nVERTEX 4 XYZ 1 2 0\n"
    "VERTEX 11 XYZ -1 0 0\nVERTEX 12 XYZ -3 0 0\nVERTEX 13 XYZ -3 2 0\nVERTEX 14 XYZ -1 2 0\n"
    "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
    "CURVE 11 VERTEX 11 12\nCURVE 12 VERTEX 12 13\nCURVE 13 VERTEX 14 13\n"
    "CURVE 14 VERTEX 11 14\nSURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 11 14 13 12 MIRROR 1";

class VmeshMirrorSurfaceTest : public VmeshBlockTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void TearDown() override {
    vmesh_mirror_system = vmesh_mirror_system_rec{};
    vmesh_destroy_mesh();
    VmeshBlockTest::TearDown();
  }
  // Even divisions: three edges along x, two along y (the counts a mapped source takes).
  static void discretize(vmesh_curve_rec* c) {
    c->assigned_count = c->id % 10 == 1 || c->id % 10 == 3 ? 3 : 2;
    discretize_evenly(c, c->assigned_count);
  }
  template <class T>
  static T* at(vmesh_pool_rec* listing, int i) {
    return static_cast<T*>(vmesh_get_pool_pointer_at(listing, i));
  }
};

TEST_P(VmeshMirrorSurfaceTest, ImageMeshIsTheReflectedSourceNodeByNode) {
  const Raised r = block(kPair + GetParam() + "\n");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  vmesh_surface_rec* source = vmesh_get_surface_by_id(1);
  vmesh_surface_rec* image = vmesh_get_surface_by_id(2);
  ASSERT_EQ(image->mirror_surface, source);
  drop_run_mesh({1, 2, 3, 4, 11, 12, 13, 14});
  const Raised meshing = vmesh_raised([&] {
    for (int id : {1, 2, 3, 4, 11, 12, 13, 14}) discretize(vmesh_get_curve_by_id(id));
    source->mapped = 1;
    make_listed_current(source);
    vmesh_prepare_surface_quad_mapping(source);
    vmesh_build_data_surface();
    vmesh_discretize_surface_quad_map();
    make_listed_current(image);
    vmesh_mirror_surface_mesh();
    vmesh_mirror_surface_elements();
  });
  ASSERT_EQ(meshing.number, -1) << meshing.text << shown();
  EXPECT_EQ(vmesh_mirror_system.simple, std::string(GetParam()).empty() ? 1 : 0);

  // Interior nodes: one image each, in listing order, at the reflected point.
  ASSERT_EQ(source->node_listing->count, 2);
  ASSERT_EQ(image->node_listing->count, source->node_listing->count);
  for (int i = 1; i <= source->node_listing->count; ++i) {
    const vmesh_node_rec* a = at<vmesh_node_rec>(source->node_listing, i);
    const vmesh_node_rec* b = at<vmesh_node_rec>(image->node_listing, i);
    EXPECT_EQ(a->master, b);
    EXPECT_NEAR(b->point[0], -a->point[0], 1e-12) << "node " << i;
    EXPECT_NEAR(b->point[1], a->point[1], 1e-12) << "node " << i;
    EXPECT_NEAR(b->point[2], a->point[2], 1e-12) << "node " << i;
  }
  // Boundary nodes point at their images across the plane.
  for (int id : {1, 2, 3, 4}) {
    vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(vmesh_get_curve_by_id(id));
    for (int k = 1; k <= edges->count; ++k)
      for (const vmesh_node_rec* n : at<vmesh_edge_rec>(edges, k)->node) {
        const auto* m = static_cast<const vmesh_node_rec*>(n->master);
        ASSERT_NE(m, nullptr) << "curve " << id;
        EXPECT_NEAR(m->point[0], -n->point[0], 1e-12);
        EXPECT_NEAR(m->point[1], n->point[1], 1e-12);
      }
  }
  // Quadrilaterals and edges copied one for one onto the images of their nodes.
  ASSERT_EQ(source->quad_listing->count, 6);
  ASSERT_EQ(image->quad_listing->count, source->quad_listing->count);
  EXPECT_EQ(image->edge_listing->count, source->edge_listing->count);
  for (int i = 1; i <= source->quad_listing->count; ++i) {
    const vmesh_quad_rec* a = at<vmesh_quad_rec>(source->quad_listing, i);
    const vmesh_quad_rec* b = at<vmesh_quad_rec>(image->quad_listing, i);
    EXPECT_EQ(b->entity, image);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(b->node[k], a->node[k]->master) << "quad " << i;
  }
}

// A congruent image is a simple mirror; a weak request goes through the mirror mapping.
INSTANTIATE_TEST_SUITE_P(Requests, VmeshMirrorSurfaceTest, ::testing::Values("", " WEAK"),
                         [](const auto& info) { return std::string(info.param[0] == '\0' ? "Simple" : "Mapped"); });

}  // namespace
}  // namespace zk_test
