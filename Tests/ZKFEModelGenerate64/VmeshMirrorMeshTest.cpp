// The image mesh of a mirrored surface: a hand-built source mesh on the square [0, 2]^2
// copied onto the square reflected in x = 0, either through the fitted mapping (image
// parameters u' = 1 - u) or as a simple mirror (same parameters, the image surface
// itself reflected).
#include <gtest/gtest.h>

#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mirror_mesh.h"
#include "VmeshMesh2dFixture.h"
#include "VmeshRaised.h"

namespace vmesh_test {
namespace {

void expect_point(const double* p, double x, double y, double z, double tol) {
  EXPECT_NEAR(p[0], x, tol);
  EXPECT_NEAR(p[1], y, tol);
  EXPECT_NEAR(p[2], z, tol);
}

// One way of making the image. The name becomes the suffix of the test's name, so it must be
// unique and made of letters, digits or underscores; simple is 0 for the fitted mapping and 1 for
// the plain reflection.
struct MirrorCase {
  const char* name;
  int simple;
};

// The steps depend on their order: build_source, then build_image, then fit_mapping for the mapped
// kind only, then the mirroring call. Helpers take the kind as an argument because the TEST_F
// tests below have no parameter and must not call GetParam.
class MirrorMeshTest : public Mesh2dTest, public ::testing::WithParamInterface<MirrorCase> {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    // The mirror system is global, so its flag and control values would otherwise carry over from
    // one test to the next.
    vmesh_mirror_system = vmesh_mirror_system_rec{};
  }

  // A node off the current listings, with its position record at (u, v).
  static vmesh_node_rec* boundary_node(double x, double y, double u, double v) {
    const double p[3] = {x, y, 0.0}, uv[2] = {u, v};
    vmesh_node_rec* n = vmesh_create_node(p, uv, VMESH_CURVE, nullptr, nullptr);
    vmesh_position_rec* r = vmesh_new_position(n);
    r->u = u, r->v = v;
    return n;
  }
  static vmesh_edge_rec* boundary_edge(vmesh_node_rec* a, vmesh_node_rec* b) {
    vmesh_edge_rec* e = vmesh_create_edge(a, b, VMESH_CURVE, nullptr, nullptr);
    // The final checks look up sides on boundary edges too, for example the one from (2, 1) to (2,
    // 2), so these edges get a side pair here.
    vmesh_new_side_pair(e);
    return e;
  }

  // Source: a 3 x 3 grid of boundary nodes with one interior node off the centre; two
  // quads below y = 1 and four triangles above; the second triangle coded iso.
  void build_source() {
    source_surface = square();
    // The first index runs along x and the second along y, and parameters are half the
    // coordinates: grid[2][1] lies at (2, 1) with u = 1 and v = 0.5.
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) grid[i][j] = (i == 1 && j == 1) ? nullptr : boundary_node(i, j, i / 2.0, j / 2.0);
    // Being off centre, this node shows a wrong mapping in both directions: its parameters are u =
    // 0.45 and v = 0.55 instead of two equal halves.
    grid[1][1] = node(0.9, 1.1);
    // The ring runs counter-clockwise from the origin, and the modulo below closes it with the
    // edge from (0, 1) back to (0, 0).
    const int ring[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    for (int k = 0; k < 8; ++k) {
      const int* a = ring[k];
      const int* b = ring[(k + 1) % 8];
      boundary.push_back(boundary_edge(grid[a[0]][a[1]], grid[b[0]][b[1]]));
    }
    // All elements list their nodes counter-clockwise seen from +z, so the source normals point to
    // +z and the sign test on the image normals has a meaning.
    quads.push_back(quad(grid[0][0], grid[1][0], grid[1][1], grid[0][1]));
    quads.push_back(quad(grid[1][0], grid[2][0], grid[2][1], grid[1][1]));
    faces.push_back(face(grid[0][1], grid[1][1], grid[0][2]));
    faces.push_back(face(grid[1][1], grid[1][2], grid[0][2]));
    faces.push_back(face(grid[1][1], grid[2][1], grid[1][2]));
    faces.push_back(face(grid[2][1], grid[2][2], grid[1][2]));
    // A single distinct mark shows whether marks travel to the image triangle at the same
    // position.
    faces[1]->mark = 7;
    // The source pools must be remembered before build_image makes another surface current, since
    // vmesh_current is then read as the image's. The order is the one in which
    // vmesh_mirror_elements takes them.
    src[0] = vmesh_current.nodes, src[1] = vmesh_current.edges;
    src[2] = vmesh_current.faces, src[3] = vmesh_current.quads;
  }

  // Image: the reflected square, its boundary nodes and edges linked from the source's.
  void build_image(int simple) {
    // The corners follow the parameters given to the boundary nodes below: at x = -2 the simple
    // image has u = 1, while the mapped one has u = 0.
    vmesh_surface_rec* s = simple != 0 ? bilinear(2, {0, 0, 0}, {0, 2, 0}, {-2, 2, 0}, {-2, 0, 0}, 1, 1)
                                       : bilinear(2, {-2, 0, 0}, {-2, 2, 0}, {0, 2, 0}, {0, 0, 0}, 1, 1);
    make_current(s);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // The centre gets no image here, because producing it is the job of the mirroring under
        // test.
        if (i == 1 && j == 1) continue;
        const double u = simple != 0 ? i / 2.0 : 1.0 - i / 2.0;
        grid[i][j]->master = boundary_node(-i, j, u, j / 2.0);
      }
    // This needs the node images from the loop above, as each image edge joins the masters of its
    // source edge's end nodes.
    for (vmesh_edge_rec* e : boundary)
      vmesh_set_edge_master(e, boundary_edge(static_cast<vmesh_node_rec*>(e->node[0]->master),
                                             static_cast<vmesh_node_rec*>(e->node[1]->master)));
  }

  // Fits the mapping from the eight boundary pairs. Clearing comes first because each pair adds to
  // the system, and the corrections can only be smoothed once the solution exists.
  void fit_mapping() {
    vmesh_clear_mirror_system();
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (!(i == 1 && j == 1))
          vmesh_assemble_least_square_system_mirror_node(static_cast<vmesh_node_rec*>(grid[i][j]->master),
                                                         grid[i][j]);
    vmesh_solve_mirror_system();
    vmesh_smooth_mirror_uv_corrections(src[0], 0);
  }

  // For the interior node this holds only after vmesh_mirror_elements: in the mapped case its
  // master points to a pair of corrections until then, not to a node.
  static vmesh_node_rec* image(vmesh_node_rec* n) { return static_cast<vmesh_node_rec*>(n->master); }

  vmesh_surface_rec* source_surface = nullptr;
  vmesh_node_rec* grid[3][3] = {};
  std::vector<vmesh_edge_rec*> boundary;
  std::vector<vmesh_face_rec*> faces;
  std::vector<vmesh_quad_rec*> quads;
  vmesh_pool_rec* src[4] = {};
};

TEST_P(MirrorMeshTest, ImageIsTheReflectedSourceWithReversedOrientation) {
  build_source();
  const int source_edges = src[1]->count;
  build_image(GetParam().simple);
  vmesh_mirror_system.simple = GetParam().simple;
  if (GetParam().simple == 0) {
    fit_mapping();
    // A pure reflection of the square is reproduced exactly, so no correction remains.
    const double* d = static_cast<const double*>(grid[1][1]->master);
    // Read before the mirroring, while master still refers to the two parameter corrections of the
    // centre node.
    EXPECT_NEAR(d[0], 0.0, 1e-13);
    EXPECT_NEAR(d[1], 0.0, 1e-13);
  }
  vmesh_mirror_elements(src[0], src[1], src[2], src[3]);

  // The one node is the image of the interior node; the eight boundary images were created outside
  // the listings.
  ASSERT_EQ(vmesh_current.nodes->count, 1);
  ASSERT_EQ(vmesh_current.edges->count, source_edges);
  ASSERT_EQ(vmesh_current.faces->count, 4);
  ASSERT_EQ(vmesh_current.quads->count, 2);
  vmesh_node_rec* centre = image(grid[1][1]);
  EXPECT_EQ(centre, vmesh_get_pool_pointer_at(vmesh_current.nodes, 1));
  EXPECT_EQ(centre->type, VMESH_SURFACE);
  expect_point(centre->point, -0.9, 1.1, 0.0, 1e-12);
  // The source has u = 0.9 / 2 = 0.45. The simple image keeps it, and the mapped one gets 1 - 0.45
  // = 0.55.
  EXPECT_NEAR(centre->param[0], GetParam().simple != 0 ? 0.45 : 0.55, 1e-12);
  EXPECT_NEAR(centre->param[1], 0.55, 1e-12);

  // Node for node: the image elements join the images of the source nodes in the
  // source's order, which reverses their normals under the reflection.
  double normal[3];
  for (std::size_t k = 0; k < faces.size(); ++k) {
    // Pool positions count from 1, and the image triangles are expected in the same order as the
    // source's.
    auto* f = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_current.faces, static_cast<int>(k) + 1));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(f->node[i], image(faces[k]->node[i]));
      expect_point(f->node[i]->point, -faces[k]->node[i]->point[0], faces[k]->node[i]->point[1], 0.0, 1e-12);
    }
    EXPECT_EQ(f->mark, faces[k]->mark);
    vmesh_get_face_normal(f, normal);
    EXPECT_LT(normal[2], -0.5);
    for (int i = 0; i < 3; ++i) {
      vmesh_edge_rec* e = vmesh_find_edge(f->node[i], f->node[(i + 1) % 3]);
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(vmesh_edge_lists_face(e, f));
      // Side 0 belongs to the element that runs along the edge in the edge's own direction, side 1
      // to the one that runs against it.
      EXPECT_EQ(vmesh_edge_sides(e)->elem[e->node[0] == f->node[i] ? 0 : 1], f);
    }
  }
  for (std::size_t k = 0; k < quads.size(); ++k) {
    auto* q = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(vmesh_current.quads, static_cast<int>(k) + 1));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q->node[i], image(quads[k]->node[i]));
    vmesh_get_quad_normal(q, normal);
    EXPECT_LT(normal[2], -0.5);
    for (int i = 0; i < 4; ++i)
      EXPECT_NE(vmesh_find_item_list(vmesh_edge_quads(vmesh_find_edge(q->node[i], q->node[(i + 1) % 4])), q), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MirrorMeshTest, ::testing::Values(MirrorCase{"Mapped", 0}, MirrorCase{"Simple", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MirrorMeshTest, PairsSharingOneSourceUGiveASingularSystem) {
  vmesh_set_current_surface(square());
  vmesh_current.id = 12;
  vmesh_clear_mirror_system();
  // The three pairs differ in v but share u = 0.5, so they leave the mapping's dependence on u
  // undetermined.
  for (int j = 0; j < 3; ++j) {
    vmesh_node_rec* s = boundary_node(0, j, 0.5, j / 2.0);
    vmesh_node_rec* i = boundary_node(0, j, 0.5, j / 2.0);
    vmesh_assemble_least_square_system_mirror_node(i, s);
  }
  const auto raised = zk_test::vmesh_raised([] { vmesh_solve_mirror_system(); });
  EXPECT_EQ(raised.number, 3907);
  EXPECT_NE(raised.text.find("Surface 12 mirror mapping failure"), std::string::npos) << raised.text;
}

TEST_F(MirrorMeshTest, ImageParametersJustOutsideTheSquareEndTheRun) {
  square();
  vmesh_current.id = 4;
  // The identity shifted by 1e-7 along u.
  const double corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  // The control values are ordered with v running fastest. The node at x = 2 has u = 1 and is
  // carried to 1 + 1e-7, beyond the square, where an interior node would have stayed inside.
  for (int k = 0; k < 4; ++k)
    vmesh_mirror_system.control[k][0] = corners[k][0] + 1e-7, vmesh_mirror_system.control[k][1] = corners[k][1];
  vmesh_node_rec* n = node(2.0, 1.0);
  n->master = nullptr;
  const auto raised = zk_test::vmesh_raised([n] { vmesh_mirror_node(n); });
  EXPECT_EQ(raised.number, 3904);
}

}  // namespace
}  // namespace vmesh_test
