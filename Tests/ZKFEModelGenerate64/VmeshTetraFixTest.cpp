// Tetra fixing on hand-built bad configurations: every transformation keeps the volume of
// its cluster, leaves only positively oriented tetrahedra with exact face links, edge face
// lists and node edge lists, and one that refuses changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"

namespace {

using vmesh_test::MeshTest;
using point = std::array<double, 3>;

class TetraFix : public MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    vmesh_run.warnings_off = 1;
    R = region();
    for (vmesh_pool_rec** p : {&R->node_listing(), &R->edge_listing(), &R->face_listing(), &R->tetra_listing()})
      *p = vmesh_create_pool(4, sizeof(void*));
    vmesh_get_mesh_entity(entity(0))->first_region = region();
    vmesh_fix_region = region();
  }
  void TearDown() override {
    vmesh_release_region_listings(R);
    vmesh_run.warnings_off = 0;
    vmesh_fix_region = nullptr;
    MeshTest::TearDown();
  }

  // Nodes: interior ones (region kind) are listed in the region, the others lie on a
  // boundary surface that has the region on one side only.
  vmesh_node_rec* add(const point& p, bool interior = false) {
    vmesh_node_rec* n = vmesh_create_node(p.data(), nullptr, interior ? VMESH_REGION : VMESH_SURFACE,
                                          interior ? static_cast<void*>(region()) : entity(0),
                                          interior ? R->node_listing() : nullptr);
    nodes.push_back(n);
    return n;
  }

  static double volume(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d) {
    vmesh_tetra_rec t{};
    t.node[0] = a, t.node[1] = b, t.node[2] = c, t.node[3] = d;
    return vmesh_get_tetra_volume(&t);
  }

  // The mesh of the tetras given by node indices (each oriented positively here): faces
  // between two tetras are region faces, the others boundary faces; edges on boundary
  // faces are boundary edges.
  std::vector<vmesh_tetra_rec*> build(std::vector<std::array<int, 4>> tets) {
    static const int fn[4][3] = {{3, 2, 1}, {3, 0, 2}, {3, 1, 0}, {0, 1, 2}};
    std::map<std::array<int, 3>, std::vector<std::pair<int, int>>> faces;  // sorted key -> (tet, face)
    for (std::size_t t = 0; t < tets.size(); ++t) {
      auto& q = tets[t];
      if (volume(nodes[q[0]], nodes[q[1]], nodes[q[2]], nodes[q[3]]) < 0.0) std::swap(q[0], q[1]);
      for (int k = 0; k < 4; ++k) {
        std::array<int, 3> key{q[fn[k][0]], q[fn[k][1]], q[fn[k][2]]};
        std::sort(key.begin(), key.end());
        faces[key].push_back({static_cast<int>(t), k});
      }
    }
    std::set<std::pair<int, int>> boundary_edges;
    for (const auto& [key, owners] : faces)
      if (owners.size() == 1)
        for (int i = 0; i < 3; ++i)
          boundary_edges.insert({std::min(key[i], key[(i + 1) % 3]), std::max(key[i], key[(i + 1) % 3])});
    auto edge_of = [&](int a, int b) {
      if (vmesh_edge_rec* e = vmesh_find_edge(nodes[a], nodes[b])) return e;
      const bool outer = boundary_edges.count({std::min(a, b), std::max(a, b)}) != 0;
      return vmesh_create_edge(nodes[a], nodes[b], outer ? VMESH_SURFACE : VMESH_REGION,
                               outer ? entity(0) : static_cast<void*>(region()), outer ? nullptr : R->edge_listing());
    };
    std::vector<vmesh_tetra_rec*> out;
    for (const auto& q : tets)
      out.push_back(
          vmesh_create_tetra(nodes[q[0]], nodes[q[1]], nodes[q[2]], nodes[q[3]], region(), R->tetra_listing()));
    for (const auto& [key, owners] : faces) {
      const auto [t, k] = owners[0];
      const auto& q = tets[t];
      const int a = q[fn[k][0]], b = q[fn[k][1]], c = q[fn[k][2]];
      const bool inner = owners.size() == 2;
      vmesh_edge_rec* e[3] = {edge_of(a, b), edge_of(b, c), edge_of(c, a)};
      vmesh_face_rec* f = vmesh_create_face(nodes[a], nodes[b], nodes[c], inner ? VMESH_REGION : VMESH_SURFACE,
                                            inner ? static_cast<void*>(region()) : entity(0),
                                            inner ? R->face_listing() : nullptr, vmesh_mesh.region_face_pool);
      f->elem[0].set(VMESH_ELEM_TETRA, out[t]);
      if (inner) {
        f->elem[1].set(VMESH_ELEM_TETRA, out[owners[1].first]);
      }
      for (vmesh_edge_rec* x : e) vmesh_link_edge_face(x, f);
    }
    return out;
  }

  std::vector<vmesh_tetra_rec*> live_tetras() {
    std::vector<vmesh_tetra_rec*> out;
    for (int i = 1; i <= R->tetra_listing()->count; ++i) {
      auto* t = static_cast<vmesh_tetra_rec*>(vmesh_get_pool_pointer_at(R->tetra_listing(), i));
      if (t->id != 0) out.push_back(t);
    }
    return out;
  }
  double total_volume() {
    double v = 0.0;
    for (vmesh_tetra_rec* t : live_tetras()) v += vmesh_get_tetra_volume(t);
    return v;
  }
  double min_quality() {
    double q = 1.0;
    for (vmesh_tetra_rec* t : live_tetras()) q = std::min(q, vmesh_get_tetra_quality(t, nullptr));
    return q;
  }

  // Every live tetra is positive and has a face on each side linked to it; every face
  // names the tetra on its normal side first; edge face lists and node edge lists are exact.
  void expect_valid() {
    static const int fn[4][3] = {{3, 2, 1}, {3, 0, 2}, {3, 1, 0}, {0, 1, 2}};
    std::set<const vmesh_face_rec*> linked;
    for (vmesh_tetra_rec* t : live_tetras()) {
      double v = 0.0;
      EXPECT_GT(vmesh_get_tetra_quality(t, &v), 0.0) << "tetra " << t->id << " flat or inverted";
      for (const auto& k : fn) {
        vmesh_node_rec* a = t->node[k[0]];
        vmesh_node_rec* b = t->node[k[1]];
        vmesh_node_rec* c = t->node[k[2]];
        const vmesh_face_rec* found = nullptr;
        for (vmesh_edge_rec* e = vmesh_find_edge(a, b); e != nullptr; e = vmesh_find_next_edge(a, b, e))
          for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
            std::set<vmesh_node_rec*> fs(f->node, f->node + 3), want{a, b, c};
            if (f->id != 0 && fs == want) found = f;
          }
        ASSERT_NE(found, nullptr) << "tetra " << t->id << " misses a face";
        bool names = false;
        for (const vmesh_elem_slot& link : found->elem) names = names || (link.made() && link.elem() == t);
        EXPECT_TRUE(names) << "face " << found->id << " does not name tetra " << t->id;
        linked.insert(found);
      }
    }
    for (const vmesh_face_rec* f : linked) {
      auto* first = static_cast<vmesh_tetra_rec*>(f->elem[0].elem());
      vmesh_node_rec* x = nullptr;
      for (vmesh_node_rec* n : first->node)
        if (n != f->node[0] && n != f->node[1] && n != f->node[2]) x = n;
      EXPECT_GT(volume(f->node[0], f->node[1], f->node[2], x), 0.0) << "face " << f->id << " faces away";
      if (f->elem[1].type() == VMESH_ELEM_TETRA)
        EXPECT_NE(static_cast<vmesh_tetra_rec*>(f->elem[1].elem())->id, 0);
      for (int i = 0; i < 3; ++i) {
        int listed = 0;
        for (vmesh_edge_rec* e = vmesh_find_edge(f->node[i], f->node[(i + 1) % 3]); e != nullptr;
             e = vmesh_find_next_edge(f->node[i], f->node[(i + 1) % 3], e))
          listed += vmesh_edge_lists_face(e, f) ? 1 : 0;
        EXPECT_EQ(listed, 1) << "face " << f->id << " side " << i;
      }
    }
    for (vmesh_node_rec* n : nodes) {
      if (n->id == 0) continue;
      EXPECT_EQ(n->num_edges, vmesh_count_list_items(n->edges)) << "node " << n->id;
      for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
        auto* e = static_cast<vmesh_edge_rec*>(l->item);
        EXPECT_NE(e->id, 0);
        for (vmesh_face_rec* f : vmesh_edge_faces(e))
          EXPECT_EQ(linked.count(f), 1u) << "edge " << e->id << " lists a dead face";
      }
    }
  }

  // A sliver T = (b, d, e, c) on the edge d-e along z with k further tetras around d-e:
  // the ring runs from c at angle 0 the long way round to b at pi - 10 degrees, so that
  // the chord b-c passes 0.087 from the edge d-e. Nodes d and e are nodes[0] and [1].
  vmesh_tetra_rec* ring(int k) {
    const double pi = 3.14159265358979323846, delta = 10.0 * pi / 180.0;
    std::vector<double> angles;
    for (int j = 0; j <= k; ++j) angles.push_back(-j * (pi + delta) / k);
    return ring_at(angles);
  }
  // The same with the ring nodes at the given angles, c first and b last.
  vmesh_tetra_rec* ring_at(const std::vector<double>& angles) {
    const int k = static_cast<int>(angles.size()) - 1;
    nodes.clear();
    add({0, 0, -1}), add({0, 0, 1});
    for (double a : angles) add({std::cos(a), std::sin(a), 0.0});
    std::vector<std::array<int, 4>> tets{{k + 2, 0, 1, 2}};
    for (int j = 0; j < k; ++j) tets.push_back({0, 1, 2 + j, 3 + j});
    return build(tets)[0];
  }

  // A box of n^3 cubes, six tetras each around the cube's diagonal (so that they conform),
  // its inner nodes moved by up to 0.15 of the cube size in each direction: the tetras keep
  // their orientation, and those that a move made poor lie all over the listing, many of
  // them beside each other.
  void jittered_box(int n) {
    uint32_t seed = 12345;
    auto jitter = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return 0.3 * (static_cast<double>(seed >> 8) / 16777216.0 - 0.5);
    };
    auto at = [n](int i, int j, int k) { return (i * (n + 1) + j) * (n + 1) + k; };
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j)
        for (int k = 0; k <= n; ++k) {
          const bool inner = i > 0 && i < n && j > 0 && j < n && k > 0 && k < n;
          point p{double(i), double(j), double(k)};
          if (inner)
            for (double& x : p) x += jitter();
          add(p, inner);
        }
    static const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::vector<std::array<int, 4>> tets;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
          for (const auto& a : axes) {
            int c[3] = {i, j, k};
            std::array<int, 4> t{};
            t[0] = at(c[0], c[1], c[2]);
            for (int s = 0; s < 3; ++s) {
              ++c[a[s]];
              t[s + 1] = at(c[0], c[1], c[2]);
            }
            tets.push_back(t);
          }
    build(tets);
  }

  vmesh_region_rec* R = nullptr;
  std::vector<vmesh_node_rec*> nodes;
};

// Three tetras around the edge C1-C2 that passes close to the ring edge A-B: the one
// holding A-B is a sliver, and the two tetras over the ring triangle are far better.
TEST_F(TetraFix, SliverAroundAThreeTetraEdgeBecomesTwoTetras) {
  add({0, 0, 0}), add({1, 0, 0}), add({0.5, 0.9, 0}), add({0.5, 0.05, 0.8}), add({0.5, 0.05, -0.8});
  auto t = build({{0, 1, 3, 4}, {1, 2, 3, 4}, {2, 0, 3, 4}});
  const double v0 = total_volume(), q0 = min_quality();
  ASSERT_LT(vmesh_get_tetra_quality(t[0], nullptr), 0.5);
  vmesh_fix_region_tetras_forward(region());
  EXPECT_EQ(live_tetras().size(), 2u);
  EXPECT_NEAR(total_volume(), v0, 1e-14);
  EXPECT_NEAR(total_volume(), 0.45 * 1.6 / 3.0, 1e-14);  // ring triangle 0.45, heights 0.8 + 0.8
  EXPECT_GT(min_quality(), q0);
  EXPECT_EQ(vmesh_find_edge(nodes[3], nodes[4]), nullptr);
  expect_valid();
}

// Twelve separate copies of that cluster, their tetras listed one copy after another over
// blocks of four, the sliver first in even copies and last in odd ones (so also first and
// last in the listing): a single sweep either way reaches every sliver, each copy ending
// as two tetras of the same volume.
TEST_F(TetraFix, SweepsEitherWayReachEveryTetraOfALongListing) {
  const int copies = 12;
  for (const bool forward : {true, false}) {
    TearDown();
    SetUp();
    nodes.clear();
    std::vector<std::array<int, 4>> tets;
    for (int c = 0; c < copies; ++c) {
      const double x = 2.0 * c;
      add({x, 0, 0}), add({x + 1, 0, 0}), add({x + 0.5, 0.9, 0}), add({x + 0.5, 0.05, 0.8}), add({x + 0.5, 0.05, -0.8});
      const int b = 5 * c;
      const std::array<int, 4> sliver{b, b + 1, b + 3, b + 4};
      if (c % 2 == 0) tets.push_back(sliver);
      tets.insert(tets.end(), {{b + 1, b + 2, b + 3, b + 4}, {b + 2, b, b + 3, b + 4}});
      if (c % 2 == 1) tets.push_back(sliver);
    }
    build(tets);
    const double v0 = total_volume();
    if (forward)
      vmesh_fix_region_tetras_forward(region());
    else
      vmesh_fix_region_tetras_backward(region());
    EXPECT_EQ(live_tetras().size(), 2u * copies) << (forward ? "forward" : "backward");
    for (int c = 0; c < copies; ++c)
      EXPECT_EQ(vmesh_find_edge(nodes[5 * c + 3], nodes[5 * c + 4]), nullptr) << "copy " << c;
    EXPECT_NEAR(total_volume(), v0, 1e-13);
    expect_valid();
  }
}

// A sweep walks the listing with its look-ahead in either direction: it must end as the
// fixing of the listing's slots one by one. The box's rewrites change tetras later in the
// walk and add tetras beyond its end.
TEST_F(TetraFix, SweepEndsAsTheWalkOfTheSlotsOneByOne) {
  struct Result {
    std::vector<int32_t> ids;
    double threshold;
  };
  auto listed = [this] {
    Result r{{}, vmesh_fix_threshold};
    for (int i = 1; i <= R->tetra_listing()->count; ++i) {
      auto* t = static_cast<vmesh_tetra_rec*>(vmesh_get_pool_pointer_at(R->tetra_listing(), i));
      if (t->id == 0) continue;
      for (vmesh_node_rec* x : t->node) r.ids.push_back(x->id);
    }
    return r;
  };
  for (const bool forward : {true, false}) {
    TearDown();
    SetUp();
    nodes.clear();
    jittered_box(12);
    const double v0 = total_volume();
    const int n = R->tetra_listing()->count;
    int poor = 0;
    for (vmesh_tetra_rec* t : live_tetras()) poor += vmesh_get_tetra_quality(t, nullptr) <= 0.5 ? 1 : 0;
    ASSERT_GT(poor, 100);
    for (int k = 0; k < n; ++k)
      vmesh_fix_region_tetra(vmesh_get_pool_item_at(R->tetra_listing(), forward ? k + 1 : n - k));
    const Result walked = listed();
    EXPECT_NEAR(total_volume(), v0, 1e-9);
    ASSERT_NE(R->tetra_listing()->count, n) << "no rewrite made a tetra";
    SCOPED_TRACE(forward ? "forward" : "backward");
    TearDown();
    SetUp();
    nodes.clear();
    jittered_box(12);
    if (forward)
      vmesh_fix_region_tetras_forward(region());
    else
      vmesh_fix_region_tetras_backward(region());
    const Result swept = listed();
    EXPECT_EQ(swept.ids, walked.ids);
    EXPECT_EQ(swept.threshold, walked.threshold);
    expect_valid();
  }
}

// A cap over a face (its apex almost on the face) and the tetra beyond: the face is
// replaced by an edge between the two apexes, three tetras around it.
TEST_F(TetraFix, FlatCapOverAFaceBecomesThreeTetrasAroundTheApexEdge) {
  add({0, 0, 0}), add({1, 0, 0}), add({0.5, 0.87, 0}), add({0.5, 0.29, 0.05}), add({0.5, 0.29, -0.8});
  build({{0, 1, 2, 3}, {0, 1, 2, 4}});
  const double v0 = total_volume(), q0 = min_quality();
  vmesh_fix_region_tetras_forward(region());
  EXPECT_EQ(live_tetras().size(), 3u);
  EXPECT_NE(vmesh_find_edge(nodes[3], nodes[4]), nullptr);
  EXPECT_NEAR(total_volume(), v0, 1e-14);
  EXPECT_GT(min_quality(), q0);
  expect_valid();
}

// An interior node just above a face of the tetra it splits into four: it is removed
// and the four tetras become one of the same volume.
TEST_F(TetraFix, NodeWithFourTetrasNearAFaceIsRemoved) {
  add({0, 0, 0}), add({1, 0, 0}), add({0, 1, 0}), add({0, 0, 1}), add({0.3, 0.3, 0.02}, true);
  build({{0, 1, 2, 4}, {0, 1, 4, 3}, {1, 2, 4, 3}, {2, 0, 4, 3}});
  vmesh_fix_region_tetras_forward(region());
  ASSERT_EQ(live_tetras().size(), 1u);
  EXPECT_EQ(nodes[4]->id, 0);
  EXPECT_NEAR(total_volume(), 1.0 / 6.0, 1e-15);
  expect_valid();
}

// A node whose neighbours all lie on the boundary stays where it is before the final
// pass; then it goes to their mean M and walks towards its old place by tenths of the
// difference while the worst tetra around it improves, stopping at the last improvement.
TEST_F(TetraFix, NodeAmongBoundaryNodesMovesOnlyAtTheFinalPass) {
  add({0, 0, 0}), add({1, 0, 0}), add({0, 1, 0}), add({0, 0, 1}), add({0.3, 0.3, 0.02}, true);
  build({{0, 1, 2, 4}, {0, 1, 4, 3}, {1, 2, 4, 3}, {2, 0, 4, 3}});
  vmesh_node_rec* x = nodes[4];
  const double old[3] = {0.3, 0.3, 0.02}, M[3] = {0.25, 0.25, 0.25};
  auto worst_at = [&](int k) {  // the worst tetra with the node at M + k (old - M) / 10
    for (int c = 0; c < 3; ++c) x->point[c] = M[c] + 0.1 * k * (old[c] - M[c]);
    return min_quality();
  };
  std::vector<double> q;
  for (int k = 0; k <= 12; ++k) q.push_back(worst_at(k));
  int expected = 0;
  while (expected + 1 < static_cast<int>(q.size()) && q[expected + 1] > q[expected]) ++expected;
  for (int c = 0; c < 3; ++c) x->point[c] = old[c];
  const double q0 = min_quality();
  vmesh_smooth.hidden_mode = 0;
  vmesh_smooth.pass = 3;
  vmesh_smooth_region_node(&x);
  vmesh_test::expect_point(x->point, old[0], old[1], old[2], 0.0);
  vmesh_smooth.pass = 0;
  vmesh_smooth_region_node(&x);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(x->point[c], M[c] + 0.1 * expected * (old[c] - M[c]), 1e-15);
  EXPECT_GT(min_quality(), q0);
  EXPECT_GE(min_quality(), q[0]);
  EXPECT_NEAR(total_volume(), 1.0 / 6.0, 1e-15);
}

// A sliver (b, d, e, c) whose edge d-e has k further tetras around it and whose opposite
// edge b-c nearly crosses d-e at its middle: a node is put between the two edges and all
// k + 1 tetras are split, up to ten further ones; an eleventh ends the run with 3204.
TEST_F(TetraFix, NodeInsertionSplitsTheRingOfTheSliverEdge) {
  for (int k = 3; k <= 11; ++k) {
    TearDown();
    SetUp();
    vmesh_tetra_rec* T = ring(k);
    vmesh_node_rec *d = nodes[0], *e = nodes[1];
    const double v0 = total_volume();
    vmesh_fix_threshold = vmesh_get_tetra_quality(T, nullptr);
    if (k > VMESH_MAX_TETRAS) {
      const zk_test::Raised r = zk_test::vmesh_raised([&] { vmesh_insert_node(T, d, e); });
      EXPECT_EQ(r.number, 3204) << r.text;
      EXPECT_NE(r.text.find("Too many connected tetras (increase VMESH_MAX_TETRAS)"), std::string::npos) << r.text;
      continue;
    }
    ASSERT_EQ(vmesh_insert_node(T, d, e), 1) << "k = " << k;
    EXPECT_EQ(live_tetras().size(), 2u * (k + 1)) << "k = " << k;
    EXPECT_EQ(vmesh_find_edge(d, e), nullptr);
    ASSERT_EQ(R->node_listing()->count, 1);
    auto* J = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(R->node_listing(), 1));
    EXPECT_NEAR(J->point[2], 0.0, 1e-15);
    EXPECT_EQ(J->num_edges, k + 3) << "joined to d, e and every ring node";
    EXPECT_NEAR(total_volume(), v0, 1e-14) << "k = " << k;
    expect_valid();
  }
}

// The sliver's edge d-e with four or five tetras around it is replaced by a diagonal of
// its ring (4->4) or by a fan of the ring (5->6); every new tetra beats the sliver. The
// same holds when the ring nodes are frozen with id 0, as the grid nodes of an iso region
// are while it is smoothed: the new edges between them are still told apart.
TEST_F(TetraFix, EdgeRingsOfFourAndFiveAreFlipped) {
  struct Case {
    int k;
    int (*flip)(vmesh_tetra_rec*, vmesh_node_rec*, vmesh_node_rec*);
    std::size_t tetras;
    bool frozen;
  } cases[] = {{3, vmesh_swap_edge_4_4, 4, false},
               {4, vmesh_swap_edge_5_6, 6, false},
               {3, vmesh_swap_edge_4_4, 4, true},
               {4, vmesh_swap_edge_5_6, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frozen ? "frozen ring" : "ring");
    TearDown();
    SetUp();
    vmesh_tetra_rec* T = ring(c.k);
    if (c.frozen)
      for (std::size_t i = 2; i < nodes.size(); ++i) nodes[i]->id = 0;
    const double v0 = total_volume();
    const double q = vmesh_get_tetra_quality(T, nullptr);
    vmesh_fix_threshold = q;
    ASSERT_EQ(c.flip(T, nodes[0], nodes[1]), 1) << "k = " << c.k;
    EXPECT_EQ(live_tetras().size(), c.tetras);
    EXPECT_EQ(vmesh_find_edge(nodes[0], nodes[1]), nullptr);
    EXPECT_GT(min_quality(), q);
    EXPECT_NEAR(total_volume(), v0, 1e-14);
    expect_valid();
  }
}

// A flip rewrites its cluster in the records it had: every old tetra record lives on,
// the inner faces keep theirs, and the record of the removed edge becomes the first
// edge made in key order (nodes by id, frozen ones by place), its nodes in that order.
TEST_F(TetraFix, FlipsRewriteTheClusterInItsOwnRecords) {
  struct Case {
    int k;
    int (*flip)(vmesh_tetra_rec*, vmesh_node_rec*, vmesh_node_rec*);
    bool frozen;
  } cases[] = {{3, vmesh_swap_edge_4_4, false},
               {3, vmesh_swap_edge_4_4, true},
               {4, vmesh_swap_edge_5_6, false},
               {4, vmesh_swap_edge_5_6, true}};
  auto key_less = [](const vmesh_node_rec* a, const vmesh_node_rec* b) {
    if (a->id != b->id) return a->id < b->id;
    return std::lexicographical_compare(a->point, a->point + 3, b->point, b->point + 3);
  };
  auto holds = [](const vmesh_face_rec* f, const vmesh_node_rec* x) {
    return f->node[0] == x || f->node[1] == x || f->node[2] == x;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.frozen ? "frozen ring of " : "ring of ") + std::to_string(c.k + 1));
    TearDown();
    SetUp();
    vmesh_tetra_rec* T = ring(c.k);
    if (c.frozen)
      for (std::size_t i = 2; i < nodes.size(); ++i) nodes[i]->id = 0;
    auto joined_pairs = [&] {
      std::set<std::pair<std::size_t, std::size_t>> out;
      for (std::size_t i = 0; i < nodes.size(); ++i)
        for (std::size_t j = i + 1; j < nodes.size(); ++j)
          if (vmesh_find_edge(nodes[i], nodes[j]) != nullptr) out.insert({i, j});
      return out;
    };
    const std::vector<vmesh_tetra_rec*> before = live_tetras();
    const auto edges_before = joined_pairs();
    vmesh_edge_rec* removed = vmesh_find_edge(nodes[0], nodes[1]);
    std::vector<vmesh_face_rec*> inner;
    for (vmesh_face_rec* f : vmesh_edge_faces(removed)) inner.push_back(f);
    vmesh_fix_threshold = vmesh_get_tetra_quality(T, nullptr);
    ASSERT_EQ(c.flip(T, nodes[0], nodes[1]), 1);
    const std::vector<vmesh_tetra_rec*> after = live_tetras();
    for (vmesh_tetra_rec* t : before) EXPECT_NE(std::find(after.begin(), after.end(), t), after.end());
    for (vmesh_face_rec* f : inner) {
      EXPECT_NE(f->id, 0);
      EXPECT_FALSE(holds(f, nodes[0]) && holds(f, nodes[1]));
    }
    const vmesh_node_rec* first[2] = {nullptr, nullptr};
    for (const auto& [i, j] : joined_pairs()) {
      if (edges_before.count({i, j}) != 0) continue;
      const bool in_order = key_less(nodes[i], nodes[j]);
      const vmesh_node_rec* a = in_order ? nodes[i] : nodes[j];
      const vmesh_node_rec* b = in_order ? nodes[j] : nodes[i];
      if (first[0] == nullptr || key_less(a, first[0]) || (a == first[0] && key_less(b, first[1])))
        first[0] = a, first[1] = b;
    }
    ASSERT_NE(first[0], nullptr);
    EXPECT_EQ(removed->node[0], first[0]);
    EXPECT_EQ(removed->node[1], first[1]);
    expect_valid();
  }
}

// A ring of four whose two diagonals both make a thin tetra (f next to b): the 4->4
// removal falls back to the node insertion only in smoothing cycles 2 and 3 with nodal
// smoothing on; otherwise it refuses.
TEST_F(TetraFix, FourRingWithoutAGoodDiagonalInsertsANodeInCyclesTwoAndThree) {
  const double deg = 3.14159265358979323846 / 180.0;
  struct Case {
    int cycle, smoothing, result;
    std::size_t tetras;
  } cases[] = {{3, 1, 1, 8}, {2, 1, 1, 8}, {4, 1, 0, 4}, {3, 0, 0, 4}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    vmesh_tetra_rec* T = ring_at({0.0, -95.0 * deg, -188.0 * deg, -190.0 * deg});
    const double v0 = total_volume();
    vmesh_smooth.pass = c.cycle;
    vmesh_settings.o.smoothing = c.smoothing;
    vmesh_fix_threshold = vmesh_get_tetra_quality(T, nullptr);
    ASSERT_LT(vmesh_fix_threshold, 0.1);
    EXPECT_EQ(vmesh_swap_edge_4_4(T, nodes[0], nodes[1]), c.result) << "cycle " << c.cycle;
    EXPECT_EQ(live_tetras().size(), c.tetras) << "cycle " << c.cycle;
    EXPECT_NEAR(total_volume(), v0, 1e-14);
    expect_valid();
  }
  vmesh_settings = vmesh_settings_rec{};
  vmesh_smooth.pass = 0;
}

// A ring of four around the edge d-e (nodes 0, 1) with the sliver T = (b, d, e, c) and the
// ring c, g, f, b (nodes 2 to 5) in the plane between: with f on the segment g-b the
// diagonal b-g would leave a flat tetra (b, f, g) and c-f is made; with g on the segment
// c-f, c-f would leave a flat (c, f, g) and b-g is made.
TEST_F(TetraFix, FourRingTakesTheDiagonalWhoseTetrasAllPass) {
  const double deg = 3.14159265358979323846 / 180.0;
  auto at = [](double a) { return point{std::cos(a), std::sin(a), 0.0}; };
  auto mid = [](const point& p, const point& q) {
    return point{(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
  };
  const point c = at(0.0), b = at(-190.0 * deg);
  struct Case {
    const char* name;
    point g, f;
    int made[2], refused[2], flat[3];
  } cases[] = {{"f on g-b", at(-45.0 * deg), mid(at(-45.0 * deg), b), {2, 4}, {5, 3}, {5, 4, 3}},
               {"g on c-f", mid(c, at(-135.0 * deg)), at(-135.0 * deg), {5, 3}, {2, 4}, {2, 4, 3}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    nodes.clear();
    add({0, 0, -1}), add({0, 0, 1}), add(c), add(k.g), add(k.f), add(b);
    vmesh_tetra_rec* T = build({{5, 0, 1, 2}, {0, 1, 2, 3}, {0, 1, 3, 4}, {0, 1, 4, 5}})[0];
    const double v0 = total_volume();
    const double q = vmesh_get_tetra_quality(T, nullptr);
    vmesh_fix_threshold = q;
    vmesh_tetra_rec flat{};
    flat.id = -1;
    flat.node[0] = nodes[k.flat[0]], flat.node[1] = nodes[k.flat[1]], flat.node[2] = nodes[k.flat[2]];
    flat.node[3] = nodes[0];
    ASSERT_LE(vmesh_get_tetra_quality(&flat, nullptr), q);
    ASSERT_EQ(vmesh_swap_edge_4_4(T, nodes[0], nodes[1]), 1);
    EXPECT_EQ(live_tetras().size(), 4u);
    EXPECT_EQ(vmesh_find_edge(nodes[0], nodes[1]), nullptr);
    EXPECT_NE(vmesh_find_edge(nodes[k.made[0]], nodes[k.made[1]]), nullptr);
    EXPECT_EQ(vmesh_find_edge(nodes[k.refused[0]], nodes[k.refused[1]]), nullptr);
    EXPECT_GT(min_quality(), q);
    EXPECT_NEAR(total_volume(), v0, 1e-14);
    expect_valid();
  }
}

// The fixing pass over the same configurations leaves a valid mesh of the same volume,
// never worse than before and the same every time it is run; rings of four and five are
// flipped (with more, no flip applies and the sliver waits for node smoothing).
TEST_F(TetraFix, PassesOverSliverRingsAreValidAndRepeatable) {
  for (int k = 3; k <= 8; ++k) {
    std::vector<double> result[2];
    for (int run = 0; run < 2; ++run) {
      TearDown();
      SetUp();
      vmesh_tetra_rec* T = ring(k);
      const double v0 = total_volume(), q0 = vmesh_get_tetra_quality(T, nullptr);
      vmesh_fix_region_tetras_forward(region());
      vmesh_fix_region_tetras_backward(region());
      EXPECT_NEAR(total_volume(), v0, 1e-14) << "k = " << k;
      if (k <= 4)
        EXPECT_GT(min_quality(), q0) << "k = " << k;
      else
        EXPECT_GE(min_quality(), q0) << "k = " << k;
      expect_valid();
      for (vmesh_tetra_rec* t : live_tetras())
        for (vmesh_node_rec* n : t->node) result[run].push_back(n->id);
    }
    EXPECT_EQ(result[0], result[1]) << "k = " << k;
  }
}

// Four tetras around the edge u-v of an octahedron, the ring w, r, X, a with a and r
// opposite: the 2->3 flip of T = (u, v, w, a) through its face (u, v, w) makes the ear
// (u, v, r, a) flat against u-v, which the chained 3->2 removal takes away at once. With X
// pulled near the axis the chained tetras would not beat the threshold: the flip is refused
// before anything changes.
TEST_F(TetraFix, FlatEarIsRemovedByTheChainOrTheFlipRefused) {
  struct Case {
    double x_radius;
    double threshold;
    int result;
  } cases[] = {{1.0, 0.01, 1}, {0.02, 0.05, 0}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    nodes.clear();
    add({0, 0, -1}), add({0, 0, 1}), add({0, 1, 0}), add({1, 0, 0}), add({-1, 0, 0}), add({0, -c.x_radius, 0});
    vmesh_node_rec *u = nodes[0], *v = nodes[1], *a = nodes[3], *r = nodes[4];
    auto t = build({{0, 1, 2, 3}, {0, 1, 2, 4}, {0, 1, 4, 5}, {0, 1, 5, 3}});
    std::vector<std::array<vmesh_node_rec*, 4>> before;
    for (vmesh_tetra_rec* x : live_tetras()) before.push_back({x->node[0], x->node[1], x->node[2], x->node[3]});
    const double v0 = total_volume();
    vmesh_fix_threshold = c.threshold;
    ASSERT_EQ(vmesh_swap_face_2_3(t[0], a), c.result) << "X at " << c.x_radius;
    EXPECT_DOUBLE_EQ(vmesh_fix_threshold, c.threshold);
    EXPECT_NEAR(total_volume(), v0, 1e-14);
    if (c.result == 1) {
      EXPECT_NEAR(v0, 4.0 / 3.0, 1e-14);  // the octahedron with unit half-diagonals
      EXPECT_EQ(live_tetras().size(), 4u);
      EXPECT_EQ(vmesh_find_edge(u, v), nullptr);
      EXPECT_NE(vmesh_find_edge(a, r), nullptr);
      EXPECT_GT(min_quality(), 0.0);
    } else {
      std::vector<std::array<vmesh_node_rec*, 4>> after;
      for (vmesh_tetra_rec* x : live_tetras()) after.push_back({x->node[0], x->node[1], x->node[2], x->node[3]});
      EXPECT_EQ(before, after);
      EXPECT_EQ(vmesh_find_edge(a, r), nullptr);
    }
    expect_valid();
  }
}

// The height test marks the node nearest its face; a flip whose new tetra would not be
// better than the one fixed is refused and leaves the records as they were.
TEST_F(TetraFix, RefusedFlipChangesNothing) {
  add({0, 0, 0}), add({1, 0, 0}), add({0.5, 0.87, 0}), add({0.5, 0.29, 0.8}), add({3.0, 0.29, -0.01});
  auto t = build({{0, 1, 2, 3}, {0, 1, 2, 4}});
  std::vector<std::array<vmesh_node_rec*, 4>> before;
  for (vmesh_tetra_rec* x : live_tetras()) before.push_back({x->node[0], x->node[1], x->node[2], x->node[3]});
  vmesh_fix_threshold = vmesh_get_tetra_quality(t[0], nullptr);
  EXPECT_EQ(vmesh_swap_face_2_3(t[0], nodes[3]), 0);
  std::vector<std::array<vmesh_node_rec*, 4>> after;
  for (vmesh_tetra_rec* x : live_tetras()) after.push_back({x->node[0], x->node[1], x->node[2], x->node[3]});
  EXPECT_EQ(before, after);
  expect_valid();
}

// Tetras the pass leaves alone: one whose faces all bound the region, inverted (no
// warning either), and the same one positive, of quality above 0.5.
TEST_F(TetraFix, GoodAndIsolatedTetrasAreLeftAlone) {
  add({0, 0, 0}), add({1, 0, 0}), add({0.5, 0.87, 0}), add({0.5, 0.29, 0.8});
  auto t = build({{0, 1, 2, 3}});
  ASSERT_GT(vmesh_get_tetra_quality(t[0], nullptr), 0.5);
  std::swap(t[0]->node[0], t[0]->node[1]);  // now inverted
  const int warnings = vmesh_run.warning_count;
  vmesh_smooth.pass = 3;
  vmesh_fix_region_tetras_forward(region());
  EXPECT_EQ(vmesh_run.warning_count, warnings);
  EXPECT_EQ(t[0]->node[0], nodes[1]);
  EXPECT_LT(vmesh_get_tetra_volume(t[0]), 0.0);
  std::swap(t[0]->node[0], t[0]->node[1]);
  vmesh_fix_region_tetras_backward(region());
  EXPECT_EQ(t[0]->node[0], nodes[0]);
  EXPECT_EQ(live_tetras().size(), 1u);
  expect_valid();
}

// A node inside a double cone over a zigzag ring of 40 nodes (radii 1 and 0.6), 80 tetras
// and as many trimming planes: every outer ring node lies beyond the planes of the faces
// beside it, so that the convex smoothing pulls it back onto them all around the ring,
// planes late in the order included. The node goes to the mean of the trimmed points.
TEST_F(TetraFix, ConvexSmoothingTrimsByEveryPlaneOfALargeStar) {
  const double pi = 3.14159265358979323846;
  const int k = 40;
  add({0.02, -0.01, 0.03}, true);
  add({0, 0, 1}, true), add({0, 0, -1});
  for (int i = 0; i < k; ++i) {
    const double r = i % 2 == 0 ? 1.0 : 0.6, a = 2.0 * pi * i / k;
    add({r * std::cos(a), r * std::sin(a), 0.0});
  }
  std::vector<std::array<int, 4>> tets;
  for (int i = 0; i < k; ++i) {
    const int a = 3 + i, b = 3 + (i + 1) % k;
    tets.push_back({0, 1, a, b});
    tets.push_back({0, 2, b, a});
  }
  const auto star = build(tets);
  vmesh_node_rec* x = nodes[0];
  // The planes of the faces opposite x and, for each neighbour, the nearest one crossed
  // on the way from x.
  double M[3] = {};
  int trimmed = 0, neighbours = 0;
  for (vmesh_record_list_rec* l = x->edges; l != nullptr; l = l->next, ++neighbours) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    const vmesh_node_rec* j = e->node[0] == x ? e->node[1] : e->node[0];
    double d[3], X[3] = {j->point[0], j->point[1], j->point[2]};
    for (int c = 0; c < 3; ++c) d[c] = j->point[c] - x->point[c];
    const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& c : d) c /= L;
    double best = 1.0;
    for (const vmesh_tetra_rec* t : star) {
      const vmesh_node_rec* f[3];
      int n = 0;
      for (const vmesh_node_rec* y : t->node)
        if (y != x) f[n++] = y;
      double m[3], Y[3], s = 0.0;
      vmesh_get_triangle_normal(f[0]->point, f[1]->point, f[2]->point, m);
      const double side = (j->point[0] - f[0]->point[0]) * m[0] + (j->point[1] - f[0]->point[1]) * m[1] +
                          (j->point[2] - f[0]->point[2]) * m[2];
      const double inner = (x->point[0] - f[0]->point[0]) * m[0] + (x->point[1] - f[0]->point[1]) * m[1] +
                           (x->point[2] - f[0]->point[2]) * m[2];
      if (side * inner >= 0.0 || std::fabs(side) < 1e-12) continue;
      if (vmesh_get_line_plane_intersection(x->point, d, L, f[0]->point, m, Y, &s) == 0 || !(s < best)) continue;
      best = s;
      for (int c = 0; c < 3; ++c) X[c] = Y[c];
    }
    trimmed += best < 1.0 - 1e-9 ? 1 : 0;
    for (int c = 0; c < 3; ++c) M[c] += X[c];
  }
  ASSERT_EQ(neighbours, k + 2);
  EXPECT_GE(trimmed, k / 2);
  vmesh_smooth.hidden_mode = 0;
  vmesh_smooth.pass = 2;
  vmesh_smooth_region_node_convex(&x);
  vmesh_test::expect_point(x->point, M[0] / neighbours, M[1] / neighbours, M[2] / neighbours, 1e-12);
}

// An interior node may lose an edge only with more than four; a boundary node always.
TEST_F(TetraFix, EdgeRemovalCheck) {
  vmesh_node_rec* inner = add({0, 0, 0}, true);
  vmesh_node_rec* outer = add({1, 0, 0});
  for (int k = 0; k < 4; ++k) vmesh_create_edge(inner, add({0, 0, 1.0 + k}), VMESH_REGION, region(), nullptr);
  EXPECT_EQ(vmesh_check_node_edge_removal(inner), 0);
  EXPECT_EQ(vmesh_check_node_edge_removal(outer), 1);
  vmesh_create_edge(inner, outer, VMESH_REGION, region(), nullptr);
  EXPECT_EQ(vmesh_check_node_edge_removal(inner), 1);
}

}  // namespace
