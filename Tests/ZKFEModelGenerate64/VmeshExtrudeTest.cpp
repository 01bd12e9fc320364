// Extrusion of hand-built base meshes in z = 0 to a top sheared by (0.3, 0, 3): the
// fitted mappings are exact there, so every column node lies at i/L of the way up its
// column and every element has the exact volume of its sheared prism.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

#include "Vmesh/vmesh_extrude.h"
#include "VmeshExtrudeHelpers.h"
#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"

namespace vmesh_test {
namespace {

constexpr double kShear = 0.3, kHeight = 3.0;

struct ExtrudeCase {
  const char* name;
  int triangles;  // base of triangles (wedges), else quadrilaterals (hexahedra)
  int base_side;
  int layers;
};

// By name: the bytes of the record hold padding the test never sets.
void PrintTo(const ExtrudeCase& c, std::ostream* os) { *os << c.name; }

class ExtrudeTest : public MeshTest, public ::testing::WithParamInterface<ExtrudeCase> {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    open_extrude_state(region());
  }
  void TearDown() override {
    close_extrude_state();
    MeshTest::TearDown();
  }

  // A surface node at (x, y, z) with parameters (u, v).
  vmesh_node_rec* surface_node(double x, double y, double z, int k, double u = 0.0, double v = 0.0) {
    const double p[3] = {x, y, z}, uv[2] = {u, v};
    return vmesh_create_node(p, uv, VMESH_SURFACE, entity(k), nullptr);
  }

  // The rectangle [0, 2] x [0, 1] as two quadrilaterals or four triangles, on the base
  // (k 0) and on the sheared top (k 1).
  void build(int triangles) {
    for (int k = 0; k < 2; ++k) vmesh_get_mesh_entity(entity(k))->first_region = region();  // elements get region links
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) grid[k][i][j] = surface_node(i + k * kShear, j, k * kHeight, k, i / 2.0, j);
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < 2; ++i) {
        vmesh_node_rec *a = grid[k][i][0], *b = grid[k][i + 1][0], *c = grid[k][i + 1][1], *d = grid[k][i][1];
        if (triangles != 0) {
          const std::array<std::array<vmesh_node_rec*, 3>, 2> split = {{{a, b, c}, {a, c, d}}};
          for (const auto& t : split)
            faces[k].push_back(vmesh_create_face(t[0], t[1], t[2], VMESH_SURFACE, entity(k), nullptr,
                                                 vmesh_mesh.face_pool));
        } else {
          quads[k].push_back(vmesh_create_quad(a, b, c, d, VMESH_SURFACE, entity(k), nullptr));
        }
      }
  }

  // Both mappings from the base and top nodes (w 0 on the starting side), linear along w.
  void fit() {
    double bu[2], bv[2], bw[16];
    for (int side = 0; side < 2; ++side) {
      vmesh_clear_extrude_system();
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
          for (int k = 0; k < 2; ++k) {
            vmesh_node_rec* n = grid[k][i][j];
            vmesh_get_extrude_basis(n->param[0], n->param[1], k == side ? 0.0 : 1.0, bu, bv, bw);
            vmesh_assemble_least_square_system_point(n, bu, bv, bw);
          }
      EXPECT_EQ(vmesh_extrude.constraints, 12);
      ASSERT_EQ(vmesh_build_region_extrude_mapping(side == 0 ? vmesh_extrude.base_set : vmesh_extrude.top_set, 9), 1);
    }
  }

  vmesh_node_rec* grid[2][3][2] = {};
  std::vector<vmesh_face_rec*> faces[2];
  std::vector<vmesh_quad_rec*> quads[2];
};

TEST_P(ExtrudeTest, ColumnsOfExactPrismsUnderTheTop) {
  const ExtrudeCase& c = GetParam();
  vmesh_extrude.layers = c.layers;
  vmesh_extrude.base_side = c.base_side;
  build(c.triangles);
  fit();
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) vmesh_generate_extrude_edges_node(grid[0][i][j], grid[1][i][j], 1);
  ASSERT_EQ(vmesh_extrude.nodes->count, 6 * (c.layers - 1));

  // Column nodes: layer l of the column over (x, y) lies at (x + 0.3 l/L, y, 3 l/L); the
  // side walls x = 0, x = 2, y = 0 and y = 1 (sheared) keep their nodes.
  for (int n = 1; n <= vmesh_extrude.nodes->count; ++n) {
    auto* node = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_extrude.nodes, n));
    const int column = (n - 1) / (c.layers - 1), layer = (n - 1) % (c.layers - 1) + 1;
    const double w = static_cast<double>(layer) / c.layers;
    expect_point(node->point, column % 3 + kShear * w, column / 3, kHeight * w, 1e-12);
  }

  const int C = c.triangles != 0 ? 3 : 4;
  const int elements = c.triangles != 0 ? 4 : 2;
  for (int e = 0; e < elements; ++e) {
    if (c.triangles != 0)
      vmesh_generate_extrude_wedges(faces[0][e], faces[1][e]);
    else
      vmesh_generate_extrude_hexas(quads[0][e], quads[1][e]);
  }
  vmesh_pool_rec* listing = c.triangles != 0 ? vmesh_extrude.wedges : vmesh_extrude.hexas;
  ASSERT_EQ(listing->count, elements * c.layers);
  // Columns share their vertical and inner horizontal edges: 6 columns of L edges and one
  // copy of the base's 7 (9 with diagonals) edges per inner layer.
  EXPECT_EQ(vmesh_extrude.edges->count, 6 * c.layers + (c.triangles != 0 ? 9 : 7) * (c.layers - 1));
  EXPECT_EQ((c.triangles != 0 ? vmesh_extrude.hexas : vmesh_extrude.wedges)->count, 0);

  const double sign = c.base_side != 0 ? -1.0 : 1.0;
  const double expected = kHeight / c.layers * (c.triangles != 0 ? 0.5 : 1.0);
  double total = 0.0;
  for (int k = 1; k <= listing->count; ++k) {
    vmesh_node_rec* const* n =
        c.triangles != 0 ? static_cast<vmesh_wedge_rec*>(vmesh_get_pool_pointer_at(listing, k))->node
                         : static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(listing, k))->node;
    for (int i = 0; i < C; ++i) {
      EXPECT_NEAR(n[C + i]->point[2] - n[i]->point[2], kHeight / c.layers, 1e-12);
      EXPECT_NEAR(n[C + i]->point[0] - n[i]->point[0], kShear / c.layers, 1e-12);
    }
    const double volume = column_element_volume(n, C);
    EXPECT_NEAR(sign * volume, expected, 1e-12) << "element " << k;
    total += sign * volume;
  }
  EXPECT_NEAR(total, 2.0 * kHeight, 1e-12);

  // The bottom of each column sits on its base element, its top under the top element.
  for (int e = 0; e < elements; ++e) {
    const vmesh_elem_slot& bottom =
        c.triangles != 0 ? faces[0][e]->elem[c.base_side] : quads[0][e]->elem[c.base_side];
    const vmesh_elem_slot& top = c.triangles != 0 ? faces[1][e]->elem[0] : quads[1][e]->elem[0];
    EXPECT_EQ(bottom.elem(), vmesh_get_pool_pointer_at(listing, e * c.layers + 1));
    EXPECT_EQ(top.elem(), vmesh_get_pool_pointer_at(listing, (e + 1) * c.layers));
    EXPECT_EQ(bottom.type(), c.triangles != 0 ? VMESH_ELEM_WEDGE : VMESH_ELEM_HEXA);
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, ExtrudeTest,
                         ::testing::Values(ExtrudeCase{"QuadsToHexas", 0, 0, 3}, ExtrudeCase{"TrianglesToWedges", 1, 0, 4},
                                           ExtrudeCase{"QuadsOnSecondSide", 0, 1, 2},
                                           ExtrudeCase{"TrianglesOnSecondSide", 1, 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtrudeTest, OneLayerGivesSingleColumnEdges) {
  vmesh_extrude.layers = 1;
  build(0);
  vmesh_edge_rec* e = vmesh_generate_extrude_edges_node(grid[0][0][0], grid[1][0][0], 1);
  EXPECT_EQ(vmesh_extrude.nodes->count, 0);
  EXPECT_EQ(e->node[0], grid[0][0][0]);
  EXPECT_EQ(e->node[1], grid[1][0][0]);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i)
      if (i + j > 0) vmesh_generate_extrude_edges_node(grid[0][i][j], grid[1][i][j], 1);
  for (size_t e = 0; e < quads[0].size(); ++e) vmesh_generate_extrude_hexas(quads[0][e], quads[1][e]);
  ASSERT_EQ(vmesh_extrude.hexas->count, 2);
  auto* h = static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(vmesh_extrude.hexas, 1));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h->node[4 + i], quads[1][0]->node[i]);
}

TEST_F(ExtrudeTest, ConstraintsOnOneBaseParameterLineAreSingular) {
  double bu[2], bv[2], bw[16];
  vmesh_clear_extrude_system();
  for (int j = 0; j < 4; ++j) {
    vmesh_node_rec* n = surface_node(1.0, j, 0.0, 0);
    vmesh_get_extrude_basis(0.5, j / 3.0, j % 2, bu, bv, bw);
    vmesh_assemble_least_square_system_point(n, bu, bv, bw);
  }
  const auto raised = zk_test::vmesh_raised([] { vmesh_build_region_extrude_mapping(vmesh_extrude.base_set, 9); });
  EXPECT_EQ(raised.number, 3910);
  EXPECT_NE(raised.text.find("Region 9 extrusion mapping failure"), std::string::npos) << raised.text;
  // Above linear order a singular system asks the caller to lower the order.
  vmesh_extrude.nw = 3;
  vmesh_clear_extrude_system();
  EXPECT_EQ(vmesh_build_region_extrude_mapping(vmesh_extrude.base_set, 9), 0);
}

TEST_F(ExtrudeTest, OrderFollowsTheConstraintsAndTheExtrusionCurves) {
  struct Row {
    int estimate, interior, bound, nw;
  };
  const Row rows[] = {
      {100, 0, 99, 6},  // estimate / 16
      {100, 0, 2, 2},   // straight extrusion curves
      {100, 0, 4, 4},   // a cubic extrusion curve
      {15, 0, 99, 0},   {16, 0, 99, 1}, {31, 0, 99, 1},
      {1000, 0, 99, 16},                  // never above 16
      {100, 0, 0, 0},                     // no curve joins base and top
  };
  for (const Row& r : rows) {
    vmesh_select_extrude_mapping_order(r.estimate, r.interior, r.bound, 5);
    EXPECT_EQ(vmesh_extrude.nw, r.nw) << "estimate " << r.estimate << " bound " << r.bound;
    EXPECT_EQ(vmesh_extrude.nu * vmesh_extrude.nv, 4);
  }
  // A negative estimate falls back to linear order, which needs at least 8 constraints.
  const auto raised = zk_test::vmesh_raised([] { vmesh_select_extrude_mapping_order(-16, 0, 99, 5); });
  EXPECT_EQ(raised.number, 3911);
  EXPECT_NE(raised.text.find("Too few constraints for extrusion of region 5"), std::string::npos) << raised.text;
}

// A column beside a side wall: the wall's structured grid over the base edge from n0 to
// n1 gives the columns at both ends, its quadrilaterals get the hexahedra of their layers
// and no region edge is made on that face; the other two columns are built.
TEST_F(ExtrudeTest, ColumnBesideASideWallTakesItsGridAndLinksItsQuadrilaterals) {
  const int L = 3;
  vmesh_extrude.layers = L;
  void *base = entity(0), *top = entity(1), *wall = entity(2), *curve = entity(3);
  for (void* e : {base, top, wall}) vmesh_get_mesh_entity(e)->first_region = region();
  vmesh_node_rec* column[2][L + 1];
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k <= L; ++k)
      column[c][k] = node(c, 0, k, k == 0 || k == L ? VMESH_CURVE : VMESH_SURFACE, k == 0 || k == L ? curve : wall);
  vmesh_node_rec* b2 = node(1, 1, 0, VMESH_SURFACE, base);
  vmesh_node_rec* b3 = node(0, 1, 0, VMESH_SURFACE, base);
  vmesh_node_rec* t2 = node(1, 1, L, VMESH_SURFACE, top);
  vmesh_node_rec* t3 = node(0, 1, L, VMESH_SURFACE, top);
  for (int k = 0; k <= L; ++k) {
    const bool end = k == 0 || k == L;
    edge(column[0][k], column[1][k], end ? VMESH_CURVE : VMESH_SURFACE, end ? curve : wall);
    if (k < L)
      for (int c = 0; c < 2; ++c) edge(column[c][k], column[c][k + 1], VMESH_SURFACE, wall);
  }
  std::vector<vmesh_quad_rec*> grid;
  for (int k = 0; k < L; ++k)
    grid.push_back(quad(column[0][k], column[1][k], column[1][k + 1], column[0][k + 1], VMESH_SURFACE, wall));
  vmesh_quad_rec* bottom = quad(column[0][0], column[1][0], b2, b3, VMESH_SURFACE, base);
  vmesh_quad_rec* roof = quad(column[0][L], column[1][L], t2, t3, VMESH_SURFACE, top);

  vmesh_generate_extrude_hexas(bottom, roof);

  ASSERT_EQ(vmesh_extrude.hexas->count, L);
  for (int k = 1; k <= L; ++k) {
    auto* h = static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(vmesh_extrude.hexas, k));
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(h->node[c], column[c][k - 1]) << "layer " << k;
      EXPECT_EQ(h->node[4 + c], column[c][k]) << "layer " << k;
    }
    EXPECT_EQ(grid[k - 1]->elem[0].elem(), h) << "layer " << k;
    EXPECT_EQ(grid[k - 1]->elem[0].type(), VMESH_ELEM_HEXA);
  }
  EXPECT_EQ(bottom->elem[0].elem(), vmesh_get_pool_pointer_at(vmesh_extrude.hexas, 1));
  EXPECT_EQ(roof->elem[0].elem(), vmesh_get_pool_pointer_at(vmesh_extrude.hexas, L));
  // Two built columns of L edges and, between the layers, the three faces off the wall.
  EXPECT_EQ(vmesh_extrude.nodes->count, 2 * (L - 1));
  EXPECT_EQ(vmesh_extrude.edges->count, 2 * L + 3 * (L - 1));
  for (int k = 1; k < L; ++k) EXPECT_EQ(vmesh_find_edge(column[0][k], column[1][k])->type, VMESH_SURFACE);
}

}  // namespace
}  // namespace vmesh_test
