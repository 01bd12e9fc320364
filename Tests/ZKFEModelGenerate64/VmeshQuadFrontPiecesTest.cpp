// The quad front's ideal point and its split of a quad with a long top side, against
// hand-worked values on the unit square (uniform octree size 0.25) and the quarter
// cylinder.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "VmeshRaised.h"
#include "VmeshSurfaceFrontShapes.h"
#include "Vmesh/vmesh_project.h"

namespace {

using vmesh_front_shapes::front_model;
using vmesh_front_shapes::shape;

constexpr double kSize = 0.25;  // the octree's uniform size

struct ideal_case {
  const char* name;
  double c;          // size at the base node
  bool interior;     // edge owned by the entity
  double L;          // current edge length
  double size_factor;
  double factor;     // stretch factor
  double base_y;
  double expected;   // distance of the point from the base
  int border;
};

void PrintTo(const ideal_case& c, std::ostream* os) { *os << c.name; }

class QuadIdealPoint : public ::testing::TestWithParam<ideal_case> {};

// The square's surface data at a point of the plane.
void surface_data(const vmesh_surface_rec* s, const double X[3], double uv[2], double n[3], double Pu[3],
                  double Pv[3], double P[3]) {
  vmesh_get_surface_point_square_distance(s, X, uv);
  vmesh_get_surface_point(s, uv[0], uv[1], P);
  vmesh_get_surface_u_tangent(s, uv[0], uv[1], Pu);
  vmesh_get_surface_v_tangent(s, uv[0], uv[1], Pv);
  vmesh_get_surface_normal(s, uv[0], uv[1], n);
}

TEST_P(QuadIdealPoint, StepsTheSizeCorrectedDistanceIntoTheOpenSide) {
  const ideal_case c = GetParam();
  front_model m(shape::square, kSize);
  static const double up[3] = {0, 0, 1};
  vmesh_front.L = c.L;
  vmesh_front.nA = up, vmesh_front.nB = up;
  vmesh_quad_front.size_factor = c.size_factor;
  vmesh_edge_rec edge{};
  edge.type = c.interior ? vmesh_current.type : VMESH_CURVE;
  const double base[3] = {0.5, c.base_y, 0.0}, e[3] = {1, 0, 0}, d[3] = {0, 1, 0};
  double uv[2], n[3], Pu[3], Pv[3], P[3];
  surface_data(m.surface(), base, uv, n, Pu, Pv, P);
  int failed = -1, border = -1;
  vmesh_generate_ideal_point(e, base, d, up, uv, n, Pu, Pv, P, &edge, c.c, c.factor, &failed, &border);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(border, c.border);
  EXPECT_NEAR(P[0], 0.5, 1e-9);
  EXPECT_NEAR(P[1] - base[1], c.expected, 1e-9);
  EXPECT_DOUBLE_EQ(P[2], 0.0);
  vmesh_quad_front = vmesh_quad_front_state_rec{};
}

// Sizes: c = g gives s d; c = 2g clamps at the stored 0.66666667 and shrinks by 1.125;
// c = g/2 clamps at 2 and grows by half; c = 0.8 g takes s/D = 4/3 and grows by half.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, QuadIdealPoint,
    ::testing::Values(ideal_case{"equal sizes, interior edge", kSize, true, 0.25, 1.0, 1.0, 0.3, kSize, 0},
                      ideal_case{"equal sizes, stretched", kSize, true, 0.25, 1.0, 1.4, 0.3, 1.4 * kSize, 0},
                      ideal_case{"base twice the target", 0.5, true, 0.5, 1.0, 1.0, 0.2,
                                 0.5 * (1.0 - 1.125 * (1.0 - 0.66666667)), 0},
                      ideal_case{"base half the target", 0.125, true, 0.125, 1.0, 1.0, 0.3, 0.125 * 1.5, 0},
                      ideal_case{"base 0.8 of the target", 0.2, true, 0.2, 1.0, 1.0, 0.3, 0.2 * (1.0 + 0.5 / 3.0), 0},
                      // Short boundary edge: s = 2/3 c, squeezed by the size factor: s = c/3,
                      // D = s, s/D = 1.
                      ideal_case{"short boundary edge squeezed", kSize, false, 0.1, 0.5, 1.0, 0.3, kSize / 3.0, 0},
                      ideal_case{"boundary edge of the size", kSize, false, 0.25, 0.5, 1.0, 0.3, 0.5 * kSize, 0},
                      ideal_case{"lands on the border", kSize, true, 0.25, 1.0, 1.0, 0.75, kSize, 1}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST(QuadIdealPointCurved, EndsOnTheCylinderAtAboutTheWantedDistanceOnTheOpenSide) {
  front_model m(shape::quarter_cylinder, kSize);
  const vmesh_surface_rec* s = m.surface();
  double uv[2] = {0.5, 0.5}, n[3], Pu[3], Pv[3], P[3];
  vmesh_get_surface_point(s, uv[0], uv[1], P);
  vmesh_get_surface_u_tangent(s, uv[0], uv[1], Pu);
  vmesh_get_surface_v_tangent(s, uv[0], uv[1], Pv);
  vmesh_get_surface_normal(s, uv[0], uv[1], n);
  double base[3] = {P[0], P[1], P[2]}, nb[3] = {n[0], n[1], n[2]}, e[3], d[3];
  const double lu = std::sqrt(Pu[0] * Pu[0] + Pu[1] * Pu[1] + Pu[2] * Pu[2]);
  for (int j = 0; j < 3; ++j) e[j] = Pu[j] / lu;
  d[0] = nb[1] * e[2] - nb[2] * e[1], d[1] = nb[2] * e[0] - nb[0] * e[2], d[2] = nb[0] * e[1] - nb[1] * e[0];
  vmesh_front.L = kSize;
  vmesh_front.nA = nb, vmesh_front.nB = nb;
  vmesh_edge_rec edge{};
  edge.type = vmesh_current.type;
  int failed = -1, border = -1;
  // Stretched so that the chord falls visibly short of the arc.
  const double factor = 3.0, wanted = factor * kSize;
  vmesh_generate_ideal_point(e, base, d, nb, uv, n, Pu, Pv, P, &edge, kSize, factor, &failed, &border);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(border, 0);
  EXPECT_NEAR(std::hypot(P[0], P[1]), vmesh_front_shapes::kRadius, 1e-6);
  double w[3], dist2 = 0.0, side = 0.0;
  for (int j = 0; j < 3; ++j) w[j] = P[j] - base[j], dist2 += w[j] * w[j], side += w[j] * d[j];
  EXPECT_GT(dist2, 0.8 * wanted * wanted);
  EXPECT_LE(dist2, 4.0 * wanted * wanted);
  EXPECT_GT(side, 0.0) << "the point left the open side";
  EXPECT_GT(n[0] * nb[0] + n[1] * nb[1] + n[2] * nb[2], 0.0);
}

// Edge nodes whose normals oppose every point the correction reaches: the step shrinks
// until its factor falls below 0.1 and the run ends with the left-face message.
TEST(QuadIdealPointCurved, NoPointAgreeingWithTheEdgeNormalsEndsTheRun) {
  front_model m(shape::quarter_cylinder, kSize);
  const vmesh_surface_rec* s = m.surface();
  // The base about 10 degrees round from the x axis, the step going round: a step of
  // 0.7 on the unit cylinder clips to a chord short enough for the correction to run.
  double uv[2] = {0.11, 0.5}, n[3], Pu[3], Pv[3], P[3];
  vmesh_get_surface_point(s, uv[0], uv[1], P);
  if (P[1] > P[0]) uv[0] = 0.89, vmesh_get_surface_point(s, uv[0], uv[1], P);
  vmesh_get_surface_u_tangent(s, uv[0], uv[1], Pu);
  vmesh_get_surface_v_tangent(s, uv[0], uv[1], Pv);
  vmesh_get_surface_normal(s, uv[0], uv[1], n);
  const double r = std::hypot(P[0], P[1]);
  double base[3] = {P[0], P[1], P[2]}, nb[3] = {n[0], n[1], n[2]}, d[3] = {-P[1] / r, P[0] / r, 0.0}, e[3];
  e[0] = d[1] * nb[2] - d[2] * nb[1], e[1] = d[2] * nb[0] - d[0] * nb[2], e[2] = d[0] * nb[1] - d[1] * nb[0];
  static double opposed[3];
  for (int j = 0; j < 3; ++j) opposed[j] = -nb[j];
  vmesh_front.L = kSize;
  vmesh_front.nA = opposed, vmesh_front.nB = opposed;
  vmesh_edge_rec edge{};
  edge.type = vmesh_current.type;
  int failed = -1, border = -1;
  const auto raised = zk_test::vmesh_raised([&] {
    vmesh_generate_ideal_point(e, base, d, nb, uv, n, Pu, Pv, P, &edge, kSize, 2.8, &failed, &border);
  });
  EXPECT_EQ(raised.number, 3600);
  EXPECT_NE(raised.text.find("Creation of left face of ideal quad failure on surface"), std::string::npos)
      << raised.text;
}

// ---- the split ----

struct split_case {
  const char* name;
  double cos_A, cos_B, length_A, length_B, ratio;
  int cut;  // 3: at q3, 2: at q2, 0: nothing
  int triangles;
  double G_x;  // where the first new node lies on the top side y = 0.35
};

void PrintTo(const split_case& c, std::ostream* os) { *os << c.name; }

class QuadSplit : public ::testing::TestWithParam<split_case> {};

vmesh_node_rec* node_at(const vmesh_surface_rec* s, double x, double y) {
  const double X[3] = {x, y, 0.0};
  double uv[2], n[3], Pu[3], Pv[3], P[3];
  surface_data(s, X, uv, n, Pu, Pv, P);
  vmesh_node_rec* q = vmesh_create_node(P, uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
  vmesh_position_rec* r = vmesh_new_position(q);
  r->u = uv[0], r->v = uv[1];
  for (int j = 0; j < 3; ++j) r->du[j] = Pu[j], r->dv[j] = Pv[j], r->n[j] = n[j];
  return q;
}

vmesh_edge_rec* edge_with(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_quad_rec* q, int slot, int open) {
  vmesh_edge_rec* e = vmesh_create_edge(a, b, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
  vmesh_new_side_pair(e)->elem[slot] = q;
  e->open_sides = open;
  vmesh_add_item_to_head(vmesh_edge_quad_list(e), q);
  return e;
}

double signed_area(const vmesh_node_rec* const* n, int k) {
  double a = 0.0;
  for (int i = 0; i < k; ++i) {
    const double *p = n[i]->point, *q = n[(i + 1) % k]->point;
    a += 0.5 * (p[0] * q[1] - q[0] * p[1]);
  }
  return a;
}

TEST_P(QuadSplit, CutsATriangleOffTheChosenTopCorner) {
  const split_case c = GetParam();
  front_model m(shape::square, kSize);
  vmesh_node_rec* q[4] = {node_at(m.surface(), 0.3, 0.1), node_at(m.surface(), 0.7, 0.1),
                          node_at(m.surface(), 0.8, 0.35), node_at(m.surface(), 0.2, 0.35)};
  vmesh_quad_rec* quad = vmesh_create_quad(q[0], q[1], q[2], q[3], vmesh_current.type, vmesh_current.entity,
                                           vmesh_current.quads);
  const double area = signed_area(quad->node, 4);
  edge_with(q[0], q[1], quad, 0, 0);
  vmesh_edge_rec* A = edge_with(q[0], q[3], quad, 1, 1);
  vmesh_edge_rec* B = edge_with(q[1], q[2], quad, 1, 1);
  vmesh_edge_rec* top = edge_with(q[2], q[3], quad, 1, 1);
  const int faces_before = vmesh_current.faces->count;
  static const double up[3] = {0, 0, 1}, e[3] = {1, 0, 0}, left[3] = {0, 1, 0};
  const int open = vmesh_split_quad(quad, A, B, top, c.length_A, c.length_B, 0.6, c.cos_A, c.cos_B, up, up, e, left,
                                    left, c.ratio, kSize);
  if (c.cut == 0) {
    EXPECT_EQ(open, 0);
    EXPECT_EQ(vmesh_current.faces->count, faces_before);
    EXPECT_EQ(quad->node[2], q[2]);
    EXPECT_EQ(quad->node[3], q[3]);
    return;
  }
  EXPECT_EQ(open, 1);
  ASSERT_EQ(vmesh_current.faces->count - faces_before, c.triangles);
  // The first new node on the top side, where the sizes put it.
  const int nodes_before = vmesh_current.nodes->count - c.triangles;
  auto* G = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, nodes_before + 1));
  EXPECT_EQ(top->node[0], q[3]);
  EXPECT_NEAR(G->point[0], c.G_x, 1e-9);
  EXPECT_NEAR(G->point[1], 0.35, 1e-12);
  EXPECT_EQ(G->front_count, 2);
  // The quad keeps its front edge, every piece keeps the orientation and the pieces
  // tile the old quad; each triangle carries a negative id and is closed off the quad
  // by an edge without open side.
  EXPECT_EQ(quad->node[0], q[0]);
  EXPECT_EQ(quad->node[1], q[1]);
  double sum = signed_area(quad->node, 4);
  EXPECT_GT(signed_area(quad->node, 4), 0.0);
  for (int i = faces_before + 1; i <= vmesh_current.faces->count; ++i) {
    auto* f = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_current.faces, i));
    EXPECT_LT(f->id, 0);
    const double a = signed_area(f->node, 3);
    EXPECT_GT(a, 0.0);
    sum += a;
    int closed = 0;
    for (int k = 0; k < 3; ++k) {
      vmesh_edge_rec* s = vmesh_find_edge(f->node[k], f->node[(k + 1) % 3]);
      ASSERT_NE(s, nullptr);
      if (s->open_sides == 0 && vmesh_edge_sides(s)->elem[0] == f && vmesh_edge_sides(s)->elem[1] == quad) ++closed;
    }
    EXPECT_EQ(closed, 1) << "triangle " << f->id;
  }
  EXPECT_NEAR(sum, area, 1e-14);
  // The side at the cut corner now bounds the first triangle.
  vmesh_edge_rec* cut_side = c.cut == 3 ? A : B;
  EXPECT_TRUE(vmesh_edge_sides(cut_side)->elem[1] != quad);
  EXPECT_EQ(vmesh_edge_quads(cut_side), nullptr);
}

// Lengths of the sides and cosines at q0, q1 as the front gives them; the quad is
// (0.3, 0.1), (0.7, 0.1), (0.8, 0.35), (0.2, 0.35) with equal node sizes.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, QuadSplit,
    ::testing::Values(
        // Equal corners: X/Y = 1 but t = 1 is not below 0.75: cut at q3, G halves the top.
        split_case{"equal corners", -0.37, -0.37, 0.27, 0.27, 2.4, 3, 1, 0.5},
        // cos A > cos B, t = 0.6, Y/X = 0.95: cut at q3.
        split_case{"near corners, shorter B", 0.0, -0.05, 0.5, 0.3, 2.4, 3, 1, 0.5},
        // Y/X = 0.5: cut at q2.
        split_case{"open corner at q1", 0.0, -0.5, 0.5, 0.3, 2.4, 2, 1, 0.5},
        // cos A <= cos B, t = lA/lB = 0.6, X/Y = 0.95: cut at q2; X/Y = 0.5: cut at q3.
        split_case{"near corners, shorter A", -0.05, 0.0, 0.3, 0.5, 2.4, 2, 1, 0.5},
        split_case{"open corner at q0", -0.5, 0.0, 0.3, 0.5, 2.4, 3, 1, 0.5},
        // Sides differing by more than a factor 2.
        split_case{"sides too different", 0.0, -0.05, 0.5, 0.2, 2.4, 0, 0, 0.0},
        split_case{"sides too different, A shorter", -0.05, 0.0, 0.2, 0.5, 2.4, 0, 0, 0.0},
        // Ratio above 2.5: the quad's part gets room for one more node, distances 2 : 1
        // from q2 (cut at q3), then the smaller quad is split once more.
        split_case{"long top, cut at q3", -0.37, -0.37, 0.27, 0.27, 2.6, 3, 2, 0.4},
        split_case{"long top, cut at q2", 0.0, -0.5, 0.5, 0.3, 2.6, 2, 2, 0.6}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

}  // namespace
