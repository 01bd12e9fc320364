// Nodal smoothing: perturbed planar triangle and quad meshes get their quality back with
// the boundary in place and no element inverted; nodes on a curved surface stay on it and
// commit their parameters; a perturbed tetrahedral mesh of a box is smoothed and fixed
// with its volume kept. The mesher runs on one thread, so no thread count enters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "Platform/FloatingPoint.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_improve.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_smooth_elements.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshMesh2dFixture.h"
#include "VmeshTetraShapes.h"

namespace {

using vmesh_test::Mesh2dTest;

void expect_point(const double* p, double x, double y, double z, double tol) {
  EXPECT_NEAR(p[0], x, tol);
  EXPECT_NEAR(p[1], y, tol);
  EXPECT_NEAR(p[2], z, tol);
}

// A fixed pseudo-random sequence in [-1, 1].
struct jitter {
  unsigned state = 12345u;
  double next() {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xffff) / 32767.5 - 1.0;
  }
};

class SmoothSurface : public Mesh2dTest {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 1;
    saved_steps_ = vmesh_smooth_steps;
    vmesh_smooth_steps = vmesh_smooth_steps_rec{};
  }
  void TearDown() override {
    vmesh_smooth_steps = saved_steps_;
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 0;
    Mesh2dTest::TearDown();
  }

  // An n x n grid of cells on the square [0, 2]^2: boundary nodes on curves, interior
  // nodes perturbed by up to a third of a cell; triangles or quads.
  void grid(int n, bool quads) {
    jitter r;
    const double h = 2.0 / n;
    std::vector<std::vector<vmesh_node_rec*>> at(n + 1, std::vector<vmesh_node_rec*>(n + 1));
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        const bool edge = i == 0 || j == 0 || i == n || j == n;
        double x = i * h, y = j * h;
        if (!edge) x += r.next() * h / 3.0, y += r.next() * h / 3.0;
        if (edge) {
          const double p[3] = {x, y, 0.0};
          at[i][j] = vmesh_create_node(p, nullptr, VMESH_CURVE, nullptr, nullptr);
          boundary.push_back(at[i][j]);
        } else {
          at[i][j] = node(x, y);
          vmesh_position_rec* rec = at[i][j]->position;
          double lu = 0.0, lv = 0.0;
          vmesh_get_surface_tangents(vmesh_current.surface, rec->u, rec->v, rec->du, rec->dv, &lu, &lv);
        }
      }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        vmesh_node_rec *a = at[i][j], *b = at[i + 1][j], *c = at[i + 1][j + 1], *d = at[i][j + 1];
        if (quads) {
          quad(a, b, c, d);
        } else {
          face(a, b, c);
          face(a, c, d);
        }
      }
  }
  double min_quality() {
    double q = 1.0;
    for (int i = 1; i <= vmesh_current.faces->count; ++i) {
      auto* f = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_current.faces, i));
      q = std::min(q, vmesh_get_face_quality(f, nullptr));
    }
    for (int i = 1; i <= vmesh_current.quads->count; ++i) {
      auto* f = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(vmesh_current.quads, i));
      q = std::min(q, vmesh_get_quad_quality(f));
    }
    return q;
  }
  // The current patch of the fixture's plane with listings and a ring of six curve nodes
  // of radius 0.8 about (3, 2), alternately wave above and below the plane.
  vmesh_patch_rec* hexagon_patch(int id, double wave) {
    vmesh_patch_rec* p = plane_patch(id);
    for (vmesh_pool_rec** l : {&p->node_listing, &p->edge_listing, &p->face_listing, &p->quad_listing})
      *l = vmesh_create_pool(4, sizeof(void*));
    vmesh_set_current_patch(p);
    ring.clear();
    for (int k = 0; k < 6; ++k) {
      const double a = k * 3.14159265358979323846 / 3.0;
      const double P[3] = {3.0 + 0.8 * std::cos(a), 2.0 + 0.8 * std::sin(a), k % 2 == 0 ? wave : -wave};
      ring.push_back(vmesh_create_node(P, nullptr, VMESH_CURVE, nullptr, nullptr));
    }
    return p;
  }
  std::vector<vmesh_node_rec*> boundary;
  std::vector<vmesh_node_rec*> ring;
  vmesh_smooth_steps_rec saved_steps_;  // the steps the modules registered
};

// Plain smoothing of a planar mesh: the first five passes move nodes in the plane, the
// sixth projects them and commits their parameters; smoothing type 3 weights by size
// and connectivity.
TEST_F(SmoothSurface, PerturbedPlanarMeshRegainsQuality) {
  struct Case {
    const char* name;
    bool quads;
    int type;
  } cases[] = {{"triangles, no weighting", false, 0},
               {"quads, no weighting", true, 0},
               {"triangles, size and connectivity weighting", false, 3}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    boundary.clear();
    vmesh_surface_rec* s = square();
    s->planar = 1;
    s->quad = c.quads ? 1 : 0;
    vmesh_get_mesh_entity(s)->planar = 1;
    vmesh_get_mesh_entity(s)->normal[2] = 1.0;
    vmesh_settings.o.smoothing_type = c.type;
    grid(6, c.quads);
    std::vector<std::array<double, 3>> fixed;
    for (vmesh_node_rec* b : boundary) fixed.push_back({b->point[0], b->point[1], b->point[2]});
    const double q0 = min_quality(), area0 = mesh_area();
    vmesh_smooth_surface_mesh(s);
    EXPECT_GT(min_quality(), q0 + 0.1) << c.name;
    EXPECT_NEAR(mesh_area(), area0, 1e-12) << c.name;  // also: no element inverted
    for (std::size_t k = 0; k < boundary.size(); ++k)
      expect_point(boundary[k]->point, fixed[k][0], fixed[k][1], fixed[k][2], 0.0);
    for (int i = 1; i <= s->node_listing->count; ++i) {
      auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(s->node_listing, i));
      EXPECT_NEAR(n->point[2], 0.0, 1e-12) << c.name;
      EXPECT_NEAR(n->param[0], n->point[0] / 2.0, 1e-9) << c.name;  // u along x over [0, 2]
      EXPECT_NEAR(n->param[1], n->point[1] / 2.0, 1e-9) << c.name;
    }
  }
}

// Connectivity weights: 0.25 n - 0.5 for a neighbour with n edges (1 for six, 0.5 for
// four); in the mixed-mesh variant the sum over the neighbour's edges of 0.375 for an edge
// without triangles, less 0.5 (1 for four such edges, 1.75 for six). A planar entity's node
// goes to the weighted mean of its neighbours (itself left out) before the final pass.
TEST_F(SmoothSurface, ConnectivityWeightsFollowTheEdgeCounts) {
  struct Case {
    const char* name;
    void (*op)(void*);
    int right_edges, left_edges;
    double x;  // from x = 1: neighbours at 2 (right) and 0 (left)
  } cases[] = {{"weighted", vmesh_smooth_surface_node_weight, 6, 4, 1.0 + (1.0 - 0.5) / 1.5},
               {"mixed-mesh weighted", vmesh_smooth_surface_quad_node_weight, 4, 6, 1.0 + (1.0 - 1.75) / 2.75}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    vmesh_surface_rec* s = square();
    vmesh_node_rec* p = node(1, 1);
    vmesh_node_rec* right = node(2, 1);
    vmesh_node_rec* left = node(0, 1);
    edge(p, right);
    edge(p, left);
    for (auto [n, count] : {std::pair{right, c.right_edges}, {left, c.left_edges}})
      while (n->num_edges < count) {
        const double P[3] = {n->point[0], n->point[1] + n->num_edges, 0.0};
        edge(n, vmesh_create_node(P, nullptr, VMESH_CURVE, nullptr, nullptr));
      }
    vmesh_smooth.surface = s;
    vmesh_smooth.planar = 1;
    vmesh_smooth.pass = 3;
    vmesh_smooth.hidden_mode = 0;
    vmesh_smooth.attract = 0;
    vmesh_smooth.size_weight = 0;
    vmesh_smooth.connect_weight = 1;
    c.op(&p);
    EXPECT_NEAR(p->point[0], c.x, 1e-15) << c.name;
    EXPECT_NEAR(p->point[1], 1.0, 1e-15) << c.name;
  }
}

// On the quarter cylinder every pass walks the node on the surface: the nodes end on it
// and their parameters give their points.
TEST_F(SmoothSurface, NodesOfACurvedSurfaceStayOnIt) {
  const double R = 2.0, H = 2.0;
  vmesh_surface_rec* s = make_current(cylinder(5, R, H));
  jitter r;
  const int n = 6;
  std::vector<std::vector<vmesh_node_rec*>> at(n + 1, std::vector<vmesh_node_rec*>(n + 1));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const bool edge = i == 0 || j == 0 || i == n || j == n;
      double u = static_cast<double>(i) / n, v = static_cast<double>(j) / n;
      if (!edge) u += r.next() * 0.05, v += r.next() * 0.05;
      double P[3];
      vmesh_get_surface_point(s, u, v, P);
      const double uv[2] = {u, v};
      at[i][j] = vmesh_create_node(P, uv, edge ? VMESH_CURVE : VMESH_SURFACE, edge ? nullptr : s,
                                   edge ? nullptr : s->node_listing);
      if (edge) continue;
      vmesh_position_rec* rec = vmesh_new_position(at[i][j]);
      rec->u = u, rec->v = v;
      double lu = 0.0, lv = 0.0;
      vmesh_get_surface_tangents(s, u, v, rec->du, rec->dv, &lu, &lv);
      vmesh_get_surface_normal(s, u, v, rec->n);
      at[i][j]->size = 1.0f;
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      face(at[i][j], at[i + 1][j], at[i + 1][j + 1]);
      face(at[i][j], at[i + 1][j + 1], at[i][j + 1]);
    }
  const double q0 = min_quality();
  vmesh_smooth_surface_mesh(s);
  EXPECT_GT(min_quality(), q0);
  for (int i = 1; i <= s->node_listing->count; ++i) {
    auto* p = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(s->node_listing, i));
    const double rho = std::hypot(p->point[0], p->point[1]);
    EXPECT_NEAR(rho, R, 1e-10) << "node " << p->id;
    double S[3];
    vmesh_get_surface_point(s, p->param[0], p->param[1], S);
    expect_point(p->point, S[0], S[1], S[2], 1e-9);
  }
}

// Patch nodes move in the plane and commit (u, v) from the patch frame, attracted ones
// (size zero or less) included; the surface-point record that a front gave the node takes
// the same (u, v), so that the attraction reset, which commits the parameters of an
// attracted node from that record, keeps them.
TEST_F(SmoothSurface, PatchNodesCommitTheirParameters) {
  vmesh_patch_rec* p = hexagon_patch(3, 0.0);
  p->planar = 1;
  const double C[3] = {3.3, 1.9, 0.0}, uv[2] = {(3.3 - 1.0) / 4.0, (1.9 - 1.0) / 2.0};
  vmesh_node_rec* c = vmesh_create_node(C, uv, VMESH_PATCH, p, p->node_listing);
  vmesh_position_rec* record = vmesh_new_position(c);
  for (int k = 0; k < 6; ++k) face(c, ring[k], ring[(k + 1) % 6]);
  for (float size : {1.0f, 0.0f}) {
    c->size = size;
    c->point[0] = 3.3, c->point[1] = 1.9;
    record->u = uv[0], record->v = uv[1];
    vmesh_smooth.attract = 0;
    vmesh_settings.o.smoothing_type = 2;
    vmesh_smooth_patch_mesh(p);
    expect_point(c->point, 3.0, 2.0, 0.0, 1e-14);
    EXPECT_NEAR(c->param[0], (3.0 - 1.0) / 4.0, 1e-14) << "size " << size;  // axis (4, 0, 0) from (1, 1, 0)
    EXPECT_NEAR(c->param[1], (2.0 - 1.0) / 2.0, 1e-14) << "size " << size;
    EXPECT_NEAR(record->u, 0.5, 1e-14) << "size " << size;
    EXPECT_NEAR(record->v, 0.5, 1e-14) << "size " << size;
    vmesh_reset_attracted_node(c);
    EXPECT_NEAR(c->param[0], 0.5, 1e-14) << "size " << size;
    EXPECT_NEAR(c->param[1], 0.5, 1e-14) << "size " << size;
    record->u = record->v = 0.0;
    c->param[0] = c->param[1] = 0.0;
    vmesh_smooth.pass = 0;
    vmesh_smooth.planar = 1;
    vmesh_smooth.commit = 1;
    vmesh_smooth.patch = p;
    vmesh_set_smooth_patch_frame(p);
    vmesh_node_rec* slot = c;
    vmesh_smooth_patch_node_weight(&slot);
    EXPECT_NEAR(c->param[0], 0.5, 1e-14) << "size " << size;
    EXPECT_NEAR(c->param[1], 0.5, 1e-14) << "size " << size;
  }
}

// A patch whose boundary ring is not flat (alternately 0.3 above and below its plane) and
// whose centre starts 1 above it: the normal part of each move is taken 1.5 times, so the
// centre settles by halves with changing sign, and passes are added while the normal
// movement measured against the node size is above 1e-5, with a warning, at most up to
// the cap (a tiny size keeps the measure large).
TEST_F(SmoothSurface, NonPlanarPatchAddsPassesUpToTheCap) {
  struct Case {
    float size;
    int counted_min, counted_max;
  } cases[] = {{1.0f, 8, 14}, {1e-20f, VMESH_NONPLANAR_PASSES, VMESH_NONPLANAR_PASSES}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    vmesh_patch_rec* p = hexagon_patch(4, 0.3);
    p->planar = 0;
    const double C[3] = {3.0, 2.0, 1.0}, uv[2] = {0.0, 0.0};
    vmesh_node_rec* centre = vmesh_create_node(C, uv, VMESH_PATCH, p, p->node_listing);
    centre->size = c.size;
    for (int k = 0; k < 6; ++k) face(centre, ring[k], ring[(k + 1) % 6]);
    const int warnings = vmesh_run.warning_count;
    vmesh_smooth_patch_mesh(p);
    EXPECT_GE(vmesh_smooth.counted_passes, c.counted_min) << "size " << c.size;
    EXPECT_LE(vmesh_smooth.counted_passes, c.counted_max) << "size " << c.size;
    EXPECT_EQ(vmesh_run.warning_count, warnings + 1);
    // z after k passes is (-1/2)^k.
    EXPECT_NEAR(centre->point[2], std::pow(-0.5, vmesh_smooth.counted_passes), 1e-15) << "size " << c.size;
    EXPECT_NEAR(centre->param[0], 0.5, 1e-14);
    EXPECT_NEAR(centre->param[1], 0.5, 1e-14);
  }
}

// Two coplanar squares [0, 2] x [0, 2] and [2, 4] x [0, 2] meshed as mirror images of each
// other across the hidden curve x = 2, its nodes shifted along it: the passes smooth the
// curve nodes with both meshes, so by the symmetry they stay on the curve, even out along
// it, and every element keeps facing +z.
TEST_F(SmoothSurface, HiddenCurveNodesStayOnTheCurveAndEvenOut) {
  vmesh_surface_rec* left = make_current(bilinear(11, {0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, 1, 1));
  vmesh_surface_rec* right = make_current(bilinear(12, {2, 0, 0}, {2, 2, 0}, {4, 2, 0}, {4, 0, 0}, 1, 1));
  vmesh_curve_rec* hidden = vmesh_create_curve(61);
  vmesh_insert_curve(hidden);
  vmesh_curve_rec* outer = vmesh_create_curve(62);
  vmesh_insert_curve(outer);
  for (vmesh_surface_rec* s : {left, right}) {
    s->planar = 1;
    vmesh_get_mesh_entity(s)->planar = 1;
    vmesh_get_mesh_entity(s)->normal[2] = 1.0;
  }
  const int n = 4;
  const double h = 0.5;
  jitter r;
  double shift[n + 1][n + 1][2] = {};
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j < n; ++j) {
      shift[i][j][0] = i < n ? r.next() * h / 3.0 : 0.0;
      shift[i][j][1] = r.next() * h / 3.0;
    }
  vmesh_pool_rec* curve_nodes = vmesh_create_curve_listing(4);
  vmesh_get_curve_mesh(hidden)->node_listings.push_back(curve_nodes);
  // Column i of side k (0 left, 1 right) at x = 0.5 i or 4 - 0.5 i; column n is the curve.
  vmesh_node_rec* at[2][n + 1][n + 1] = {};
  for (int k = 0; k < 2; ++k) {
    vmesh_surface_rec* S = k == 0 ? left : right;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        if (i == n && k == 1) {
          at[1][i][j] = at[0][i][j];
          continue;
        }
        const double dx = (k == 0 ? 1.0 : -1.0) * shift[i][j][0];
        const double P[3] = {k == 0 ? h * i + dx : 4.0 - h * i + dx, h * j + shift[i][j][1], 0.0};
        const bool on_curve = i == n && j > 0 && j < n;
        const bool boundary = i == 0 || j == 0 || j == n || i == n;
        const double uv[2] = {(P[0] - (k == 0 ? 0.0 : 2.0)) / 2.0, P[1] / 2.0};
        if (on_curve) {
          at[k][i][j] = vmesh_create_node(P, uv, VMESH_CURVE, hidden, nullptr);
          *static_cast<vmesh_node_rec**>(vmesh_get_pool_item(curve_nodes)) = at[k][i][j];
        } else if (boundary) {
          at[k][i][j] = vmesh_create_node(P, uv, VMESH_CURVE, outer, nullptr);
        } else {
          at[k][i][j] = vmesh_create_node(P, uv, VMESH_SURFACE, S, S->node_listing);
          vmesh_position_rec* rec = vmesh_new_position(at[k][i][j]);
          rec->u = uv[0], rec->v = uv[1], rec->n[2] = 1.0;
          double lu = 0.0, lv = 0.0;
          vmesh_get_surface_tangents(S, rec->u, rec->v, rec->du, rec->dv, &lu, &lv);
        }
        at[k][i][j]->size = 1.0f;
      }
  }
  auto edge_between = [&](int k, vmesh_node_rec* a, vmesh_node_rec* b) {
    if (vmesh_edge_rec* e = vmesh_find_edge(a, b)) return e;
    const bool line = std::fabs(a->point[0] - 2.0) < 1e-9 && std::fabs(b->point[0] - 2.0) < 1e-9;
    const bool rim = a->entity == outer && b->entity == outer &&
                     (std::fabs(a->point[0] - b->point[0]) < 1e-9 || std::fabs(a->point[1] - b->point[1]) < 1e-9);
    if (line) return vmesh_create_edge(a, b, VMESH_CURVE, hidden, nullptr);
    if (rim) return vmesh_create_edge(a, b, VMESH_CURVE, outer, nullptr);
    vmesh_surface_rec* S = k == 0 ? left : right;
    return vmesh_create_edge(a, b, VMESH_SURFACE, S, S->edge_listing);
  };
  auto tri = [&](int k, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c) {
    vmesh_surface_rec* S = k == 0 ? left : right;
    vmesh_face_rec* f = vmesh_create_face(a, b, c, VMESH_SURFACE, S, S->face_listing, nullptr);
    vmesh_node_rec* v[3] = {a, b, c};
    for (int e = 0; e < 3; ++e) vmesh_link_edge_face(edge_between(k, v[e], v[(e + 1) % 3]), f);
  };
  // Diagonals alternate, so that no direction along the curve is preferred; the right
  // side's triangles are the mirror images, listed the other way round.
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        vmesh_node_rec *a = at[k][i][j], *b = at[k][i + 1][j], *c = at[k][i + 1][j + 1], *d = at[k][i][j + 1];
        vmesh_node_rec* t[2][3] = {{a, b, c}, {a, c, d}};
        if ((i + j) % 2 == 1) t[0][0] = a, t[0][1] = b, t[0][2] = d, t[1][0] = b, t[1][1] = c, t[1][2] = d;
        for (auto& f : t) k == 0 ? tri(0, f[0], f[1], f[2]) : tri(1, f[0], f[2], f[1]);
      }
  auto spread = [&] {  // largest distance of a curve node from its place in the even spacing
    double worst = 0.0;
    for (int j = 1; j < n; ++j) worst = std::max(worst, std::fabs(at[0][n][j]->point[1] - h * j));
    return worst;
  };
  const double spread0 = spread();
  vmesh_smooth_hidden_curve_surface_surface(hidden, left, right);
  EXPECT_EQ(vmesh_smooth.hidden_mode, 0);
  EXPECT_EQ(hidden->id, 61);
  EXPECT_EQ(left->id, 11);
  for (int j = 1; j < n; ++j) {
    EXPECT_NEAR(at[0][n][j]->point[0], 2.0, 1e-12) << "curve node " << j;
    EXPECT_NEAR(at[0][n][j]->point[2], 0.0, 1e-12);
  }
  EXPECT_LT(spread(), 0.5 * spread0);
  for (int i = 1; i < n; ++i)
    for (int j = 1; j < n; ++j) {
      EXPECT_NEAR(at[0][i][j]->point[0] + at[1][i][j]->point[0], 4.0, 1e-12);
      EXPECT_NEAR(at[0][i][j]->point[1], at[1][i][j]->point[1], 1e-12);
    }
  for (vmesh_surface_rec* S : {left, right})
    for (int i = 1; i <= S->face_listing->count; ++i) {
      double normal[3];
      vmesh_get_face_normal(static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(S->face_listing, i)), normal);
      EXPECT_GT(normal[2], 0.5);
    }
}

// The box region meshed by the front, its listings handed to the region (the node and
// edge ones owned by it from then on) and its interior nodes perturbed by up to
// 0.06 (or the amplitude given); the coordinates after the perturbation are returned.
std::vector<double> perturbed_box(vmesh_shapes::front_model& m, double amplitude = 0.06) {
  vmesh_discretize_region_tetra();
  vmesh_region_rec* R = m.region.get();
  vmesh_front_state_rec& s = vmesh_front_state;
  R->node_listing() = s.nodes, s.nodes = vmesh_create_pool(4, sizeof(void*));
  R->edge_listing() = s.edges, s.edges = vmesh_create_pool(4, sizeof(void*));
  R->face_listing() = s.faces;
  R->tetra_listing() = s.tetras;
  R->pyram_listing() = s.pyrams;
  jitter r;
  std::vector<double> out;
  for (int i = 1; i <= R->node_listing()->count; ++i) {
    auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(R->node_listing(), i));
    for (int k = 0; k < 3; ++k) out.push_back(n->point[k] += r.next() * amplitude);
  }
  return out;
}

// The listings the front model frees itself are taken back from the region, which frees
// the others.
void release_box(vmesh_shapes::front_model& m) {
  vmesh_region_rec* R = m.region.get();
  R->face_listing() = nullptr;
  R->tetra_listing() = nullptr;
  R->pyram_listing() = nullptr;
  vmesh_release_region_listings(R);
}

// A box meshed by the tetrahedral front, its interior nodes perturbed: smoothing with
// tetra fixing raises the worst element and keeps the volume and a valid mesh.
TEST(SmoothRegion, PerturbedBoxMeshIsSmoothedAndFixed) {
  using namespace vmesh_shapes;
  const boundary b = box(1.0, 1.0, 1.0, 0.25);
  front_model m(b, 0.25);
  perturbed_box(m);
  auto worst = [&] {
    double q = 1.0;
    for (vmesh_tetra_rec* t : m.tetras()) q = std::min(q, vmesh_get_tetra_quality(t, nullptr));
    return q;
  };
  const double q0 = worst();
  vmesh_settings.o.smoothing = 1;
  vmesh_settings.o.smoothing_type = 0;
  vmesh_smooth_region_mesh(m.region.get());
  const mesh_figures f = measure(m);
  EXPECT_NEAR(f.volume, 1.0, 1e-12);
  EXPECT_GT(f.min_volume, 0.0);
  EXPECT_EQ(f.unmatched_faces, 0);
  EXPECT_EQ(f.boundary_faces_unused, 0);
  EXPECT_GT(worst(), q0);
  release_box(m);
}

// With nodal smoothing off the region gets one fixing sweep and no node moves; with it on,
// two runs on the same perturbed mesh end with the same coordinates.
TEST(SmoothRegion, SmoothingOffMovesNoNodeAndRunsRepeat) {
  using namespace vmesh_shapes;
  std::vector<double> coordinates[2];
  for (int run = 0; run < 3; ++run) {
    const boundary b = box(1.0, 1.0, 1.0, 0.25);
    front_model m(b, 0.25);
    const std::vector<double> before = perturbed_box(m);
    vmesh_region_rec* R = m.region.get();
    vmesh_settings.o.smoothing = run == 0 ? 0 : 1;
    vmesh_smooth_region_mesh(m.region.get());
    std::vector<double> after;
    for (int i = 1; i <= R->node_listing()->count; ++i) {
      auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(R->node_listing(), i));
      for (int k = 0; k < 3; ++k) after.push_back(n->id != 0 ? n->point[k] : 0.0);
    }
    if (run == 0) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(vmesh_smooth.pass, 0);
    } else {
      coordinates[run - 1] = after;
    }
    EXPECT_NEAR(measure(m).volume, 1.0, 1e-12);
    release_box(m);
  }
  EXPECT_EQ(coordinates[0], coordinates[1]);
}

// The node listing visited with empty slots and a removed node between the nodes, for a
// mesh with more nodes than the visit looks ahead, one with about as many (the edge lists
// of the first nodes are walked from the middle of the look ahead) and one with fewer:
// the nodes end where they end without the gaps, to the last bit.
TEST(SmoothRegion, GapsInTheNodeListingLeaveTheResultAlone) {
  using namespace vmesh_shapes;
  for (const double size : {0.25, 0.35, 0.5}) {
    std::vector<double> coordinates[2];
    int nodes = 0;
    for (int gaps = 0; gaps < 2; ++gaps) {
      const boundary b = box(1.0, 1.0, 1.0, size);
      front_model m(b, size);
      perturbed_box(m);
      vmesh_region_rec* R = m.region.get();
      std::vector<vmesh_node_rec*> listed;
      for (int i = 1; i <= R->node_listing()->count; ++i)
        listed.push_back(static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(R->node_listing(), i)));
      nodes = static_cast<int>(listed.size());
      vmesh_node_rec removed{};
      if (gaps == 1) {
        vmesh_destroy_pool(R->node_listing());
        R->node_listing() = vmesh_create_pool(4, sizeof(void*));
        auto put = [&](vmesh_node_rec* n) { *static_cast<vmesh_node_rec**>(vmesh_get_pool_item(R->node_listing())) = n; };
        put(nullptr);
        for (std::size_t i = 0; i < listed.size(); ++i) {
          put(listed[i]);
          if (i % 3 == 1) put(nullptr);
          if (i % 5 == 2) put(&removed);
        }
        put(&removed);
      }
      vmesh_settings.o.smoothing = 1;
      vmesh_settings.o.smoothing_type = 0;
      vmesh_smooth_region_mesh(R);
      for (const vmesh_node_rec* n : listed)
        for (int k = 0; k < 3; ++k) coordinates[gaps].push_back(n->id != 0 ? n->point[k] : 0.0);
      EXPECT_NEAR(measure(m).volume, 1.0, 1e-12) << size;
      release_box(m);
    }
    EXPECT_GT(nodes, 0) << size;
    EXPECT_EQ(coordinates[0], coordinates[1]) << size << ", " << nodes << " nodes";
  }
}

// The live listed nodes of the region.
std::vector<vmesh_node_rec*> listed_nodes(const vmesh_region_rec* R) {
  std::vector<vmesh_node_rec*> out;
  for (int i = 1; i <= R->node_listing()->count; ++i) {
    auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(R->node_listing(), i));
    if (n != nullptr && n->id != 0) out.push_back(n);
  }
  return out;
}

using entry = vmesh_node_elements::entry;
// An element as its address, a pyramid's with the lowest bit set.
using tagged = uintptr_t;

std::vector<tagged> tagged_elements(const vmesh_node_elements& table, const entry* first, const entry* last) {
  std::vector<tagged> out;
  for (; first != last; ++first)
    out.push_back(vmesh_node_elements::is_pyram(*first) ? reinterpret_cast<tagged>(table.pyram(*first)) | 1u
                                                        : reinterpret_cast<tagged>(table.tetra(*first)));
  return out;
}

// Every live element of the region's listings by its corners, each list sorted.
std::map<const vmesh_node_rec*, std::vector<tagged>> elements_by_corner(const vmesh_region_rec* R) {
  std::map<const vmesh_node_rec*, std::vector<tagged>> out;
  for (int i = 1; i <= R->tetra_listing()->count; ++i) {
    auto* t = static_cast<vmesh_tetra_rec*>(vmesh_get_pool_pointer_at(R->tetra_listing(), i));
    if (t->id > 0)
      for (const vmesh_node_rec* n : t->node) out[n].push_back(reinterpret_cast<tagged>(t));
  }
  for (int i = 1; i <= R->pyram_listing()->count; ++i) {
    auto* p = static_cast<vmesh_pyram_rec*>(vmesh_get_pool_pointer_at(R->pyram_listing(), i));
    if (p->id > 0)
      for (const vmesh_node_rec* n : p->node) out[n].push_back(reinterpret_cast<tagged>(p) | 1u);
  }
  for (auto& [n, list] : out) std::sort(list.begin(), list.end());
  return out;
}

// The live elements on both sides of every face around every edge of the node, once each
// and sorted: what the walk through the edges finds.
std::vector<tagged> walked_elements(const vmesh_node_rec* p) {
  std::vector<tagged> out;
  for (const vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next)
    for (const vmesh_face_rec* f : vmesh_edge_faces(static_cast<const vmesh_edge_rec*>(l->item)))
      for (const vmesh_elem_slot& side : f->elem) {
        if (side.elem() == nullptr) continue;
        if (side.type() == VMESH_ELEM_TETRA && static_cast<const vmesh_tetra_rec*>(side.elem())->id > 0)
          out.push_back(reinterpret_cast<tagged>(side.elem()));
        if (side.type() == VMESH_ELEM_PYRAM && static_cast<const vmesh_pyram_rec*>(side.elem())->id > 0)
          out.push_back(reinterpret_cast<tagged>(side.elem()) | 1u);
      }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The corner nodes of every live tetra, by listing position.
std::vector<std::vector<int>> tetra_corners(const vmesh_region_rec* R) {
  std::vector<std::vector<int>> out;
  for (int i = 1; i <= R->tetra_listing()->count; ++i) {
    auto* t = static_cast<vmesh_tetra_rec*>(vmesh_get_pool_pointer_at(R->tetra_listing(), i));
    out.push_back(t->id > 0 ? std::vector<int>{t->node[0]->id, t->node[1]->id, t->node[2]->id, t->node[3]->id}
                            : std::vector<int>{});
  }
  return out;
}

// An entry is read in one load with the byte after it: its place and kind come back
// whatever the next entry holds, up to the largest place its three bytes hold.
TEST(SmoothRegion, NodeElementEntryKeepsItsPlaceBesideAnyNeighbour) {
  using table = vmesh_node_elements;
  for (uint32_t place : {0u, 1u, 127u, 128u, 0x7FFFu, 0x8000u, 0x12345u, table::kPlaces - 1})
    for (bool pyram : {false, true})
      for (uint32_t next : {0u, 0xFFFFFFu}) {
        const table::entry row[3] = {table::entry_of(next), table::entry_of(place << 1 | (pyram ? 1u : 0u)),
                                     table::entry_of(next)};
        EXPECT_EQ(table::value(row[1]) >> 1, place) << "next " << next;
        EXPECT_EQ(table::is_pyram(row[1]), pyram) << "place " << place;
      }
}

// The table gives every listed node the elements around it, each once, as the walk through
// its edges and faces finds them, and no other node any: on tetras alone and with the
// pyramids over a quadrilateral side, before and after a fixing sweep that makes, removes
// and rewrites tetras.
TEST(SmoothRegion, NodeElementTableHoldsTheElementsAroundEachNode) {
  using namespace vmesh_shapes;
  for (const bool quads : {false, true}) {
    const boundary b = box(1.0, 1.0, 1.0, 0.25, quads);
    front_model m(b, 0.25);
    perturbed_box(m);
    vmesh_region_rec* R = m.region.get();
    ASSERT_EQ(R->pyram_listing()->count > 0, quads);
    const std::vector<std::vector<int>> before = tetra_corners(R);
    for (const bool fixed : {false, true}) {
      if (fixed) {
        vmesh_smooth.pass = 1;
        vmesh_fix_region_tetras_forward(R);
        EXPECT_NE(tetra_corners(R), before) << quads;
      }
      vmesh_node_elements table;
      ASSERT_TRUE(table.build(R)) << quads << fixed;
      const auto corners = elements_by_corner(R);
      int pyram_nodes = 0;
      for (const vmesh_node_rec* p : listed_nodes(R)) {
        const entry *first, *last;
        ASSERT_TRUE(table.find(p, &first, &last));
        std::vector<tagged> got = tagged_elements(table, first, last);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << p->id;
        EXPECT_EQ(got, corners.at(p)) << p->id;
        EXPECT_EQ(got, walked_elements(p)) << p->id;
        pyram_nodes += std::any_of(got.begin(), got.end(), [](tagged t) { return (t & 1u) != 0; }) ? 1 : 0;
      }
      EXPECT_EQ(pyram_nodes > 0, quads);
      const entry *first, *last;
      for (const vmesh_face_rec* f : m.faces)
        for (const vmesh_node_rec* n : f->node) EXPECT_FALSE(table.find(n, &first, &last)) << n->id;
    }
    release_box(m);
  }
}

// A table kept through a fixing sweep that rewrites some clusters (the nodes perturbed a
// little) forgets the nodes of their tetras, and gives every node it still lists the
// elements that a table built after the sweep gives it: on tetras alone and with pyramids.
TEST(SmoothRegion, NodeElementTableKeptThroughAFixingSweepForgetsTheRewrittenNodes) {
  using namespace vmesh_shapes;
  for (const bool quads : {false, true}) {
    const boundary b = box(1.0, 1.0, 1.0, 0.125, quads);
    front_model m(b, 0.125);
    perturbed_box(m, 0.01);
    vmesh_region_rec* R = m.region.get();
    vmesh_node_elements kept;
    ASSERT_TRUE(kept.build(R)) << quads;
    const std::vector<std::vector<int>> before = tetra_corners(R);
    vmesh_keep_node_elements(&kept);
    vmesh_smooth.pass = 1;
    vmesh_fix_region_tetras_forward(R);
    vmesh_keep_node_elements(nullptr);
    ASSERT_NE(tetra_corners(R), before) << quads;
    vmesh_node_elements rebuilt;
    ASSERT_TRUE(rebuilt.build(R)) << quads;
    int forgotten = 0, listed = 0;
    for (const vmesh_node_rec* p : listed_nodes(R)) {
      const entry *first, *last, *kept_first, *kept_last;
      ASSERT_TRUE(rebuilt.find(p, &first, &last));
      if (!kept.find(p, &kept_first, &kept_last)) {
        ++forgotten;
        continue;
      }
      ++listed;
      std::vector<tagged> want = tagged_elements(rebuilt, first, last), got = tagged_elements(kept, kept_first, kept_last);
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want) << quads << " node " << p->id;
    }
    EXPECT_GT(forgotten, 0) << quads;
    EXPECT_GT(listed, 20) << quads;
    release_box(m);
  }
}

// A region whose pyramids are not in its listing, that has wedges, or whose listing holds a
// tetra made outside the mesh's pool (the table names elements by pool place) gets no
// table: its nodes are walked.
TEST(SmoothRegion, NodeElementTableRefusesElementsOutsideTheListings) {
  using namespace vmesh_shapes;
  enum { unlisted_pyrams, wedges, tetra_outside_pool };
  for (const int kind : {unlisted_pyrams, wedges, tetra_outside_pool}) {
    const boundary b = box(1.0, 1.0, 1.0, 0.25, kind == unlisted_pyrams);
    front_model m(b, 0.25);
    perturbed_box(m);
    vmesh_region_rec* R = m.region.get();
    vmesh_pool_rec* pyrams = R->pyram_listing();
    auto** slot = static_cast<vmesh_tetra_rec**>(vmesh_get_pool_item_at(R->tetra_listing(), 1));
    vmesh_tetra_rec* listed = *slot;
    vmesh_tetra_rec copy = *listed;
    if (kind == wedges) ++vmesh_get_mesh_entity(R)->wedges_live;
    if (kind == unlisted_pyrams) R->pyram_listing() = nullptr;
    if (kind == tetra_outside_pool) *slot = &copy;
    vmesh_node_elements table;
    EXPECT_FALSE(table.build(R)) << kind;
    const entry *first, *last;
    for (const vmesh_node_rec* p : listed_nodes(R)) EXPECT_FALSE(table.find(p, &first, &last));
    if (kind == wedges) --vmesh_get_mesh_entity(R)->wedges_live;
    R->pyram_listing() = pyrams;
    *slot = listed;
    release_box(m);
  }
}

// The convex operation ends every node at the same coordinates, to the last bit, whether
// it reads the nodes' elements from the table or walks the edges: two passes over meshes
// with and without pyramids, the final one also with every node passing for one without
// region neighbours, which moves it by the line search over its elements' qualities.
TEST(SmoothRegion, ConvexNodesEndAlikeFromTheTableAndFromTheWalk) {
  using namespace vmesh_shapes;
  for (const bool quads : {false, true})
    for (const double size : {0.25, 0.5})
      for (const bool line_search : {false, true}) {
        std::vector<double> coordinates[2], start;
        for (int use = 0; use < 2; ++use) {
          const boundary b = box(1.0, 1.0, 1.0, size, quads);
          front_model m(b, size);
          start = perturbed_box(m);
          vmesh_region_rec* R = m.region.get();
          const std::vector<vmesh_node_rec*> nodes = listed_nodes(R);
          vmesh_node_elements table;
          if (use == 1) {
            ASSERT_TRUE(table.build(R));
            vmesh_set_smooth_node_elements(&table);
          }
          vmesh_smooth.hidden_mode = 0;
          for (const int pass : {1, 0}) {
            vmesh_smooth.pass = pass;
            if (pass == 0 && line_search)
              for (vmesh_node_rec* n : nodes) n->type = VMESH_SURFACE;
            for (int i = 1; i <= R->node_listing()->count; ++i)
              vmesh_smooth_region_node_convex(vmesh_get_pool_item_at(R->node_listing(), i));
          }
          vmesh_set_smooth_node_elements(nullptr);
          for (vmesh_node_rec* n : nodes) {
            n->type = VMESH_REGION;
            for (int k = 0; k < 3; ++k) coordinates[use].push_back(n->point[k]);
          }
          release_box(m);
        }
        EXPECT_NE(coordinates[0], start) << quads << size << line_search;
        EXPECT_EQ(coordinates[0], coordinates[1]) << quads << size << line_search;
      }
}

// A node with an edge of another kind than region, last in its edge list, is moved by
// the convex operation alone, as if called for it, and only once; in hidden-curve mode it
// goes to the plain mean of its neighbours.
TEST(SmoothRegion, PlainNodeWithANonRegionEdgeIsHandedToTheConvexOperation) {
  using namespace vmesh_shapes;
  const boundary b = box(1.0, 1.0, 1.0, 0.25);
  front_model m(b, 0.25);
  perturbed_box(m);
  vmesh_region_rec* R = m.region.get();
  vmesh_node_rec* p = nullptr;
  for (vmesh_node_rec* n : listed_nodes(R))
    if (n->num_edges > 4 && (p == nullptr || n->num_edges > p->num_edges)) p = n;
  ASSERT_NE(p, nullptr);
  vmesh_edge_rec* last = nullptr;
  double mean[3] = {};
  for (vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next) {
    last = static_cast<vmesh_edge_rec*>(l->item);
    const vmesh_node_rec* j = last->node[0] == p ? last->node[1] : last->node[0];
    for (int c = 0; c < 3; ++c) mean[c] += j->point[c];
  }
  for (double& c : mean) c /= p->num_edges;
  last->type = VMESH_CURVE;
  const std::vector<double> start(p->point, p->point + 3);
  auto moved = [&](void (*op)(void*), int hidden) {
    std::copy(start.begin(), start.end(), p->point);
    vmesh_smooth.hidden_mode = hidden;
    vmesh_smooth.pass = 3;
    op(&p);
    vmesh_smooth.hidden_mode = 0;
    return std::vector<double>(p->point, p->point + 3);
  };
  const std::vector<double> convex = moved(vmesh_smooth_region_node_convex, 0);
  EXPECT_NE(convex, start);
  EXPECT_EQ(moved(vmesh_smooth_region_node, 0), convex);
  EXPECT_EQ(moved(vmesh_smooth_region_node, 1), std::vector<double>(mean, mean + 3));
  last->type = VMESH_REGION;
  release_box(m);
}

// The trimming planes are made and tested several at a time, the unused slots after the
// last plane included: with the traps of division by zero, invalid operations and
// overflow on, two convex passes over meshes with and without pyramids raise none (a
// trap ends the run) and move the nodes.
TEST(SmoothRegion, ConvexPassesRaiseNoFloatingPointTrap) {
  using namespace vmesh_shapes;
  namespace zp = zk::platform;
  for (const bool quads : {false, true})
    for (const bool walk : {false, true}) {
      const boundary b = box(1.0, 1.0, 1.0, 0.25, quads);
      front_model m(b, 0.25);
      const std::vector<double> start = perturbed_box(m);
      vmesh_region_rec* R = m.region.get();
      vmesh_node_elements table;
      if (!walk) {
        ASSERT_TRUE(table.build(R));
        vmesh_set_smooth_node_elements(&table);
      }
      vmesh_smooth.hidden_mode = 0;
      {
        const zp::scoped_fp_traps traps(zp::fp_divide_by_zero | zp::fp_invalid | zp::fp_overflow);
        for (const int pass : {1, 0}) {
          vmesh_smooth.pass = pass;
          for (int i = 1; i <= R->node_listing()->count; ++i)
            vmesh_smooth_region_node_convex(vmesh_get_pool_item_at(R->node_listing(), i));
        }
      }
      vmesh_set_smooth_node_elements(nullptr);
      std::vector<double> end;
      for (const vmesh_node_rec* n : listed_nodes(R))
        for (int k = 0; k < 3; ++k) end.push_back(n->point[k]);
      EXPECT_NE(end, start) << quads << walk;
      release_box(m);
    }
}

// At the final pass a region node is looked up from the lowest octant around its own that
// holds its new place: it ends in the octant, with the size, that the descent from the
// root gives, listed there once and gone from the octant it left. The nodes move by none,
// within their octants, into the next ones and across the box, and one has no octant.
TEST(SmoothRegion, FinalPassPutsTheNodesInTheOctantsFoundFromTheRoot) {
  using namespace vmesh_shapes;
  const boundary b = box(1.0, 1.0, 1.0, 0.25);
  front_model m(b, 0.25);
  perturbed_box(m);
  vmesh_region_rec* R = m.region.get();
  auto listed_in = [](const vmesh_octant_rec* o, const vmesh_node_rec* n) {
    int count = 0;
    for (int i = 0; i < o->links->node_count; ++i) count += o->links->nodes[i] == n ? 1 : 0;
    return count;
  };
  const double moves[] = {0.0, 1e-4, 0.02, 0.1, 0.45};
  int k = 0, changed = 0;
  jitter r;
  for (vmesh_node_rec* p : listed_nodes(R)) {
    const double move = moves[k++ % 5];
    for (int c = 0; c < 3; ++c) p->point[c] = std::clamp(p->point[c] + move * r.next(), 0.01, 0.99);
    if (k == 7) {
      vmesh_detach_octant_node(p->octant->links, p);
      p->octant = nullptr;
    }
    vmesh_octant_rec* want = vmesh_mesh.root_octant;
    const float size = static_cast<float>(vmesh_get_octree_mesh_size(&want, p->point, 1));
    vmesh_octant_rec* old = p->octant;
    vmesh_update_node_octant_near(p);
    ASSERT_EQ(p->octant, want) << p->id << " moved by " << move;
    EXPECT_EQ(p->size, size) << p->id;
    EXPECT_EQ(listed_in(want, p), 1) << p->id;
    EXPECT_NE(want->status, VMESH_OCTANT_EMPTY) << p->id;
    if (old != nullptr && old != want) {
      EXPECT_EQ(listed_in(old, p), 0) << p->id;
      ++changed;
    }
  }
  EXPECT_GT(changed, 10);
  // While a temporary octree is in force, which holds none of the node's octants, the
  // node is looked up from its root.
  vmesh_node_rec* p = listed_nodes(R).front();
  const double around[6] = {0.0, 0.0, 0.0, 1.0, 1.0, 1.0};
  vmesh_build_tmp_octree(around);
  vmesh_octant_rec* temporary = vmesh_find_terminal_octant(vmesh_mesh.root_octant, p->point);
  vmesh_update_node_octant_near(p);
  EXPECT_EQ(p->octant, temporary);
  vmesh_detach_octant_node(p->octant->links, p);
  p->octant = nullptr;
  vmesh_restore_octree();
  release_box(m);
}

}  // namespace
