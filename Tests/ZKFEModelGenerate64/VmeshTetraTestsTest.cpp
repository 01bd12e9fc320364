// The front's geometric tests on hand-built configurations: a new edge of a candidate
// tetrahedron through a front face, nodes too close to a new edge or flat new face, and
// the neighbouring front face across a base edge with its orientation check.
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "Vmesh/vmesh_tetra.h"
#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"

namespace {

using zk_test::vmesh_raised;

void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

class VmeshTetraTests : public vmesh_test::MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    vmesh_front_state = vmesh_front_state_rec{};
    vmesh_front_state.region = region();
    vmesh_base_face = vmesh_base_face_rec{};
  }
  void TearDown() override {
    vmesh_front_state = vmesh_front_state_rec{};
    vmesh_base_face = vmesh_base_face_rec{};
    MeshTest::TearDown();
  }
  // The base face (0,0,0), (1,0,0), (0,1,0) with its normal +z, owned by the region.
  void base() {
    n1 = node(0, 0, 0);
    n2 = node(1, 0, 0);
    n3 = node(0, 1, 0);
    vmesh_node_rec* n[3] = {n1, n2, n3};
    vmesh_base_face_rec& b = vmesh_base_face;
    for (int i = 0; i < 3; ++i) {
      b.node[i] = n[i];
      for (int j = 0; j < 3; ++j) b.P[i][j] = n[i]->point[j];
    }
    vmesh_edge_rec* e[3] = {edge(n2, n3), edge(n3, n1), edge(n1, n2)};
    for (int i = 0; i < 3; ++i) b.edge[i] = e[i];
    b.face = face(n1, n2, n3);
    vmesh_front_state_rec& s = vmesh_front_state;
    s.n[2] = 1.0;
    for (int i = 0; i < 3; ++i) {
      const double* from = b.P[(i + 1) % 3];
      const double* to = b.P[(i + 2) % 3];
      for (int j = 0; j < 3; ++j) s.e[i][j] = to[j] - from[j];
      s.L[i] = std::sqrt(s.e[i][0] * s.e[i][0] + s.e[i][1] * s.e[i][1] + s.e[i][2] * s.e[i][2]);
    }
  }
  // Unit normals of the new faces (S, P3, P2), (S, P1, P3), (S, P2, P1).
  void side_planes(const double S[3], double m[3][3]) {
    static const int pairs[3][2] = {{2, 1}, {0, 2}, {1, 0}};
    for (int i = 0; i < 3; ++i) {
      const double* X = vmesh_base_face.P[pairs[i][0]];
      const double* Y = vmesh_base_face.P[pairs[i][1]];
      const double u[3] = {X[0] - S[0], X[1] - S[1], X[2] - S[2]};
      const double v[3] = {Y[0] - S[0], Y[1] - S[1], Y[2] - S[2]};
      cross(u, v, m[i]);
      const double l = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
      for (int j = 0; j < 3; ++j) m[i][j] /= l;
    }
  }
  // The record's node is one end of the edge, as the search takes them.
  vmesh_neighbour_edge_rec entry(vmesh_edge_rec* e, vmesh_neighbour_node_rec* rec) {
    EXPECT_TRUE(e->node[0] == rec->node || e->node[1] == rec->node);
    vmesh_neighbour_edge_rec r{};
    r.edge = e;
    r.record = rec;
    r.other = e->node[0] == rec->node ? e->node[1] : e->node[0];
    r.record_first = e->node[0] == rec->node ? 1 : 0;
    r.flag = 1;
    for (int j = 0; j < 3; ++j) r.d[j] = e->node[1]->point[j] - e->node[0]->point[j];
    r.length2 = r.d[0] * r.d[0] + r.d[1] * r.d[1] + r.d[2] * r.d[2];
    return r;
  }
  vmesh_node_rec *n1 = nullptr, *n2 = nullptr, *n3 = nullptr;
};

// A front face at height 0.5 around the segment from node 1 to the apex (0.2, 0.2, 1);
// its edge K1-K2 stays behind every new face of the candidate, so only the test of the
// new edge through the face sees the conflict. With edges from the apex to nodes 2 and
// 3 the edge from node 1 is the single new one.
TEST_F(VmeshTetraTests, NewEdgeThroughAFrontFaceIsFoundForOneOrThreeNewEdges) {
  struct Case {
    const char* what;
    bool apex_node;   // an existing apex joined to nodes 2 and 3
    double shift_x;   // of the face's far node; far off it no longer holds the segment
    bool hit;
  };
  const Case cases[] = {
      {"one new edge", true, 0.0, true},
      {"three new edges", false, 0.0, true},
      {"one new edge, face beside the segment", true, -0.9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    base();
    const double S[3] = {0.2, 0.2, 1.0};
    vmesh_node_rec* V = nullptr;
    if (c.apex_node) {
      V = node(S[0], S[1], S[2]);
      edge(V, n2);
      edge(V, n3);
    }
    vmesh_node_rec *K1 = node(-0.4, 0.05, 0.5), *K2 = node(0.05, -0.4, 0.5), *W = node(0.4 + c.shift_x, 0.4, 0.5);
    vmesh_edge_rec* k12 = edge(K1, K2);
    edge(K2, W);
    edge(W, K1);
    vmesh_face_rec* F = face(K1, K2, W);
    vmesh_neighbour_node_rec rec{K1, 0, 0, 0, 0.0};
    vmesh_neighbour_edge_rec entries[1] = {entry(k12, &rec)};
    double m[3][3];
    side_planes(S, m);
    vmesh_node_rec* Nb[3] = {};
    vmesh_face_rec* Fb[3] = {};
    // The edge itself passes beside the candidate's new faces.
    for (int i = 0; i < 3; ++i) {
      static const int pairs[3][2] = {{2, 1}, {0, 2}, {1, 0}};
      EXPECT_EQ(vmesh_find_triangle_edge_intersection(vmesh_base_face.node[pairs[i][0]],
                                                      vmesh_base_face.node[pairs[i][1]], V, S, m[i], entries, 1),
                nullptr);
    }
    vmesh_neighbour_edge_rec* hit = vmesh_check_tetra_intersection(Nb, Fb, m, V, S, entries, 1);
    EXPECT_EQ(hit != nullptr, c.hit);
    if (hit != nullptr) EXPECT_EQ(hit->edge, k12);
    // The face's id is back to positive after the visit marks.
    EXPECT_GT(F->id, 0);
    // A face already closed on its open side is no longer on the front.
    F->elem[1].set_type(VMESH_ELEM_TETRA);
    EXPECT_EQ(vmesh_check_tetra_intersection(Nb, Fb, m, V, S, entries, 1), nullptr);
  }
}

// Fans of faces around a flagged edge, open and closed in random order, with a second
// flagged edge whose first face is the fan's first, met again there, and which has one of
// its own after it; random new edges from node 1, some far nodes on the new edge's ends,
// the apex on a face's plane or the new edge through the flagged edge, a face across the
// base edge left out. The walk that stops at an edge's last front face finds what the walk
// over every face finds, for the front count the front keeps and for the larger one of an
// inner surface.
TEST_F(VmeshTetraTests, EdgeFaceWalkEndingAtTheLastFrontFaceFindsWhatTheFullWalkFinds) {
  std::mt19937 rng(20261231);
  std::uniform_real_distribution<double> coord(-1.0, 1.0);
  std::uniform_int_distribution<int> fan(1, 6), pick(0, 5);
  int hits = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    TearDown();
    SetUp();
    base();
    const bool on_face_plane = trial % 7 == 0, through_edge = trial % 11 == 0;
    vmesh_node_rec* K1 = node(0.5 * coord(rng), 0.5 * coord(rng), 0.3 + 0.2 * coord(rng));
    vmesh_node_rec* K2 = node(0.5 * coord(rng), 0.5 * coord(rng), 0.3 + 0.2 * coord(rng));
    double S[3] = {coord(rng), coord(rng), 1.0 + 0.5 * coord(rng)};
    if (through_edge)  // the new edge through the flagged edge's midpoint
      for (int j = 0; j < 3; ++j) S[j] = 2.0 * 0.5 * (K1->point[j] + K2->point[j]) - n1->point[j];
    vmesh_node_rec* V = trial % 3 == 0 ? node(S[0], S[1], S[2]) : nullptr;
    vmesh_edge_rec* k12 = edge(K1, K2);
    auto far_node = [&](int i) {
      const int kind = pick(rng);
      if (kind == 0) return n1;               // the new edge's first end
      if (kind == 1 && V != nullptr) return V;  // its other end
      if (on_face_plane && i == 0) {
        // The apex in the face's plane: the far node on the line from the apex through K1.
        const double t = 0.5 + 0.4 * coord(rng);
        return node(S[0] + t * (K1->point[0] - S[0]) + 0.1, S[1] + t * (K1->point[1] - S[1]),
                    S[2] + t * (K1->point[2] - S[2]));
      }
      return node(coord(rng), coord(rng), 0.3 + 0.4 * coord(rng));
    };
    // A face open or closed at random; returns 1 for an open one.
    auto close_some = [&](vmesh_face_rec* f) {
      if (pick(rng) < 3) return 1;
      f->elem[1].set_type(VMESH_ELEM_TETRA);
      return 0;
    };
    vmesh_node_rec* W0 = far_node(0);
    vmesh_edge_rec* second = edge(K2, W0);
    vmesh_face_rec* own = face(K2, W0, node(coord(rng), coord(rng), 0.3 + 0.4 * coord(rng)));
    int open2 = close_some(own), open12 = 0;
    const int n_faces = fan(rng);
    vmesh_face_rec* faces[6];
    for (int i = 0; i < n_faces; ++i) {
      faces[i] = face(K1, K2, i == 0 ? W0 : far_node(i));
      const int open = close_some(faces[i]);
      open12 += open;
      if (i == 0) open2 += open;
    }
    vmesh_face_rec* F0 = V != nullptr && trial % 2 == 0 ? faces[n_faces - 1] : nullptr;
    vmesh_neighbour_node_rec rec{K1, 0, 0, 0, 0.0}, rec2{K2, 0, 0, 0, 0.0};
    vmesh_neighbour_edge_rec entries[2] = {entry(second, &rec2), entry(k12, &rec)};
    vmesh_neighbour_edge_rec* found[3];
    const int counts[3][2] = {{0, 0}, {open12, open2}, {open12 + 1, open2 + 1}};
    for (int c = 0; c < 3; ++c) {
      k12->front = static_cast<int16_t>(counts[c][0]);
      second->front = static_cast<int16_t>(counts[c][1]);
      found[c] = vmesh_check_edge_face_intersection(n1, V, S, F0, entries, 2);
      for (int i = 0; i < n_faces; ++i) EXPECT_GT(faces[i]->id, 0);
      EXPECT_GT(own->id, 0);
    }
    EXPECT_EQ(found[1], found[0]);
    EXPECT_EQ(found[2], found[0]);
    hits += found[0] != nullptr ? 1 : 0;
  }
  // Both outcomes are met often.
  EXPECT_GT(hits, 40);
  EXPECT_LT(hits, 360);
}

// The segment from node 1 to (0.2, 0.2, 1) against a front face at height 0.5 of the
// flagged edge K1-K2, the face's nodes in either order: the plane's normal, taken from the
// edge, points with the face's own normal or against it, and the point test reads both
// orders of its nodes, so the order decides nothing.
TEST_F(VmeshTetraTests, NewEdgeThroughAFrontFaceIsAHitForEitherOrderOfTheFacesNodes) {
  struct Case {
    const char* what;
    bool reversed;   // the face's nodes K2, K1, W rather than K1, K2, W
    double shift_x;  // of the far node; far off, the face leaves the segment
    bool hit;
  };
  const Case cases[] = {
      {"through, the edge's order", false, 0.0, true},
      {"through, reversed", true, 0.0, true},
      {"beside, the edge's order", false, -0.9, false},
      {"beside, reversed", true, -0.9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    base();
    const double S[3] = {0.2, 0.2, 1.0};
    vmesh_node_rec *K1 = node(-0.4, 0.05, 0.5), *K2 = node(0.05, -0.4, 0.5), *W = node(0.4 + c.shift_x, 0.4, 0.5);
    vmesh_edge_rec* k12 = edge(K1, K2);
    edge(K2, W);
    edge(W, K1);
    vmesh_face_rec* F = c.reversed ? face(K2, K1, W) : face(K1, K2, W);
    vmesh_neighbour_node_rec rec{K1, 0, 0, 0, 0.0};
    vmesh_neighbour_edge_rec entries[1] = {entry(k12, &rec)};
    vmesh_neighbour_edge_rec* hit = vmesh_check_edge_face_intersection(n1, nullptr, S, nullptr, entries, 1);
    EXPECT_EQ(hit != nullptr, c.hit);
    EXPECT_GT(F->id, 0);
  }
}

// Three edges from inside the candidate (apex (0.2, 0.2, 1), no node) out through its new
// face over the base edge 2-3, and a last one from node 2 that the face's own node keeps
// out of the test. Of the flagged edges the last one found is reported; unflagged ones
// are not looked at.
TEST_F(VmeshTetraTests, LastFlaggedEdgeThroughANewFaceIsTheHit) {
  base();
  const double S[3] = {0.2, 0.2, 1.0};
  double m[3][3];
  side_planes(S, m);
  vmesh_neighbour_edge_rec entries[4];
  vmesh_neighbour_node_rec recs[4];
  for (int k = 0; k < 3; ++k) {
    const double dy = 0.01 * k;
    vmesh_edge_rec* e = edge(node(0.2, 0.2 + dy, 0.3), node(0.7, 0.7 + dy, 0.4));
    recs[k] = vmesh_neighbour_node_rec{e->node[0], 0, 0, 0, 0.0};
    entries[k] = entry(e, &recs[k]);
  }
  vmesh_edge_rec* at_node = edge(n2, node(0.7, 0.7, 0.4));
  recs[3] = vmesh_neighbour_node_rec{n2, 0, 0, 0, 0.0};
  entries[3] = entry(at_node, &recs[3]);
  struct Case {
    int flags[4];
    int hit;  // entry reported, -1 for none
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, 2}, {{1, 1, 0, 1}, 1},  {{1, 0, 0, 0}, 0},
      {{0, 1, 0, 0}, 1}, {{0, 0, 0, 1}, -1}, {{0, 0, 0, 0}, -1},
  };
  vmesh_node_rec* Nb[3] = {};
  vmesh_face_rec* Fb[3] = {};
  for (const Case& c : cases) {
    for (int k = 0; k < 4; ++k) entries[k].flag = c.flags[k];
    SCOPED_TRACE(testing::Message() << c.flags[0] << c.flags[1] << c.flags[2] << c.flags[3]);
    vmesh_neighbour_edge_rec* hit = vmesh_check_tetra_intersection(Nb, Fb, m, nullptr, S, entries, 4);
    EXPECT_EQ(hit, c.hit < 0 ? nullptr : &entries[c.hit]);
    // The face over base edge 2-3 on its own reports the same edge.
    EXPECT_EQ(vmesh_find_triangle_edge_intersection(n3, n2, nullptr, S, m[0], entries, 4), hit);
    // A list taken with the flags, last first, stands for the flags.
    auto live = std::make_unique<vmesh_flagged_edges>();
    for (int k = 3; k >= 0; --k)
      if (c.flags[k] != 0) live->at[live->n++] = &entries[k];
    for (vmesh_neighbour_edge_rec& e : entries) e.flag = 0;
    EXPECT_EQ(vmesh_check_tetra_intersection(Nb, Fb, m, nullptr, S, *live), hit);
    EXPECT_EQ(vmesh_find_triangle_edge_intersection(n3, n2, nullptr, S, m[0], *live), hit);
  }
}

// A front edge from a base node out through the new face opposite that node is a hit of
// the candidate's own tests, while an edge at the apex node, which starts on every new
// face, is kept out of them. The edges have no faces, so only the new faces' tests can
// report them.
TEST_F(VmeshTetraTests, EdgeFromABaseNodeThroughTheOppositeNewFaceIsAHit) {
  struct Case {
    const char* what;
    int from;        // base node 0..2 the edge starts at, 3 for the apex node
    double to[3];    // the edge's other end
    bool apex_node;  // an existing node at the apex
    bool hit;
  };
  // Beyond the centroids of the new faces opposite nodes 1, 2 and 3 of the candidate with
  // the apex (0.2, 0.2, 1).
  const Case cases[] = {
      {"node 1 through the face over edge 2-3", 0, {0.6, 0.6, 0.6}, false, true},
      {"node 2 through the face over edge 3-1", 1, {-0.2, 0.6, 0.6}, false, true},
      {"node 3 through the face over edge 1-2", 2, {0.6, -0.2, 0.6}, false, true},
      {"node 1 through the face over edge 2-3, apex a node", 0, {0.6, 0.6, 0.6}, true, true},
      {"apex node away from the base", 3, {0.2, 0.2, 2.0}, true, false},
      {"apex node down through the base", 3, {0.3, 0.3, -1.0}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    base();
    const double S[3] = {0.2, 0.2, 1.0};
    double m[3][3];
    side_planes(S, m);
    vmesh_node_rec* V = c.apex_node ? node(S[0], S[1], S[2]) : nullptr;
    vmesh_node_rec* from = c.from < 3 ? vmesh_base_face.node[c.from] : V;
    vmesh_edge_rec* e = edge(from, node(c.to[0], c.to[1], c.to[2]));
    vmesh_neighbour_node_rec rec{from, 0, 0, 0, 0.0};
    vmesh_neighbour_edge_rec entries[1] = {entry(e, &rec)};
    vmesh_node_rec* Nb[3] = {};
    vmesh_face_rec* Fb[3] = {};
    vmesh_neighbour_edge_rec* hit = vmesh_check_tetra_intersection(Nb, Fb, m, V, S, entries, 1);
    EXPECT_EQ(hit, c.hit ? &entries[0] : nullptr);
  }
}

TEST_F(VmeshTetraTests, SegmentPassingAFrontEdgeWithinTheToleranceIsAHit) {
  base();
  const double S[3] = {0.0, 0.0, 1.0};
  struct Case {
    const char* what;
    double offset;  // of the edge from the segment node 1 -> S, in model tolerances
    bool hit;
  };
  const Case cases[] = {{"through", 0.0, true}, {"one tolerance off", 1.0, true}, {"three tolerances off", 3.0, false}};
  for (const Case& c : cases) {
    const double e = vmesh_model.eps * c.offset;
    vmesh_edge_rec* crossing = edge(node(-0.5, e, 0.5), node(0.5, e, 0.5));
    vmesh_neighbour_node_rec rec{crossing->node[0], 0, 0, 0, 0.0};
    vmesh_neighbour_edge_rec entries[1] = {entry(crossing, &rec)};
    EXPECT_EQ(vmesh_find_segment_face_intersection(n1, nullptr, S, entries, 1) != nullptr, c.hit) << c.what;
  }
}

// A front edge along x at (y, z) = (0.2, 0.2) against the new face (apex, node 1, node 3)
// in the plane x = 0: an end on the plane is a hit at either end, an end a hair short of
// it a miss; the cheap side tests before the intersection leave these to it.
TEST_F(VmeshTetraTests, FrontEdgeEndingOnANewFacesPlaneIsAHit) {
  base();
  const double S[3] = {0.0, 0.0, 1.0};
  double m[3][3];
  side_planes(S, m);
  struct Case {
    const char* what;
    double from, to;  // x of the edge's ends
    bool hit;
  };
  const Case cases[] = {
      {"through", -0.5, 0.5, true},
      {"first end on the plane", 0.0, 0.5, true},
      {"last end on the plane", -0.5, 0.0, true},
      {"ending just short", -0.5, -1e-9, false},
      {"ending just past", -0.5, 1e-9, true},
      {"starting just past", 1e-9, 0.5, false},
      {"reversed, starting just short", -1e-9, -0.5, false},
  };
  for (const Case& c : cases) {
    vmesh_edge_rec* e = edge(node(c.from, 0.2, 0.2), node(c.to, 0.2, 0.2));
    vmesh_neighbour_node_rec rec{e->node[0], 0, 0, 0, 0.0};
    vmesh_neighbour_edge_rec entries[1] = {entry(e, &rec)};
    vmesh_neighbour_edge_rec* hit = vmesh_find_triangle_edge_intersection(n1, n3, nullptr, S, m[1], entries, 1);
    EXPECT_EQ(hit != nullptr, c.hit) << c.what;
  }
}

// Front edges along y at z = 0.2 against the same new face in the plane x = 0: parallel
// to the plane, on either side of it or in it over the face, the edge's offset along the
// normal is 0 and none is a hit; tilted through the plane over the face it is one.
TEST_F(VmeshTetraTests, FrontEdgeParallelToANewFacesPlaneIsAMiss) {
  base();
  const double S[3] = {0.0, 0.0, 1.0};
  double m[3][3];
  side_planes(S, m);
  struct Case {
    const char* what;
    double from_x, to_x;  // of the ends at y = 0.1 and y = 0.4
    bool hit;
  };
  const Case cases[] = {
      {"parallel in front", 0.3, 0.3, false},
      {"parallel behind", -0.3, -0.3, false},
      {"parallel a hair off", 1e-9, 1e-9, false},
      {"in the plane over the face", 0.0, 0.0, false},
      {"tilted through the face", -0.5, 0.5, true},
  };
  for (const Case& c : cases) {
    vmesh_edge_rec* e = edge(node(c.from_x, 0.1, 0.2), node(c.to_x, 0.4, 0.2));
    vmesh_neighbour_node_rec rec{e->node[0], 0, 0, 0, 0.0};
    vmesh_neighbour_edge_rec entries[1] = {entry(e, &rec)};
    vmesh_neighbour_edge_rec* hit = vmesh_find_triangle_edge_intersection(n1, n3, nullptr, S, m[1], entries, 1);
    EXPECT_EQ(hit != nullptr, c.hit) << c.what;
  }
}

TEST_F(VmeshTetraTests, NodesTooCloseToANewEdgeOrInsideAFlatNewFacesSpheres) {
  base();
  const double d[3] = {1.0, 0.0, 0.0}, M[3] = {0.0, 0.0, 0.0};
  struct Case {
    const char* what;
    double x, y;
    int type;
    int near;
  };
  // Limit 0.0833333333 of the squared length for a region node, 4/9 of it for another.
  const Case cases[] = {
      {"region node near the line", 0.0, 0.28, VMESH_REGION, 1},
      {"surface node as near", 0.0, 0.28, VMESH_SURFACE, 0},
      {"surface node nearer", 0.0, 0.19, VMESH_SURFACE, 1},
      {"on the diametral sphere, on the line", 0.5, 0.0, VMESH_REGION, 1},
      {"outside the diametral sphere", 0.51, 0.0, VMESH_REGION, 0},
  };
  for (const Case& c : cases) {
    vmesh_node_rec* Y = node(c.x, c.y, 0.0, c.type, c.type == VMESH_REGION ? nullptr : entity(0));
    vmesh_node_rec* nodes[1] = {Y};
    EXPECT_EQ(vmesh_check_tetra_edge_node_spacing(d, M, 1.0, nodes, 1), c.near) << c.what;
  }
  const double M0[3] = {0, 0, 0}, M1[3] = {0.2, 0, 0}, M2[3] = {0, 0.2, 0};
  vmesh_node_rec* inside[1] = {node(0.1, 0.1, 0.0)};
  vmesh_node_rec* outside[1] = {node(0.3, 0.3, 0.0)};
  EXPECT_EQ(vmesh_check_tetra_face_node_spacing(M0, M1, M2, 0.25, 0.25, 0.25, inside, 1), 1);
  EXPECT_EQ(vmesh_check_tetra_face_node_spacing(M0, M1, M2, 0.25, 0.25, 0.25, outside, 1), 0);
}

// The face across base edge 3 (nodes 1 and 2) folds up to the far node (0.5, -0.5, 0.7).
TEST_F(VmeshTetraTests, NeighbourFaceAcrossABoundaryEdgeAndItsOrientation) {
  struct Case {
    const char* what;
    int base_type, other_type;
    bool reversed;
    int code;  // -1: the far node is returned
  };
  const Case cases[] = {
      {"consistent patches", VMESH_PATCH, VMESH_PATCH, false, -1},
      {"reversed patch", VMESH_PATCH, VMESH_PATCH, true, 3421},
      {"surface against reversed shell", VMESH_SURFACE, VMESH_SHELL, true, 3418},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    owners[8] = 7;
    owners[9] = 9;
    for (int k = 0; k < 2; ++k) vmesh_get_mesh_entity(entity(k))->first_region = region();
    vmesh_node_rec *a = node(0, 0, 0, c.base_type, entity(0)), *b = node(1, 0, 0, c.base_type, entity(0)),
                   *t = node(0, 1, 0, c.base_type, entity(0)), *q = node(0.5, -0.5, 0.7, c.other_type, entity(1));
    vmesh_edge_rec *ab = edge(a, b, c.base_type, entity(0)), *bt = edge(b, t, c.base_type, entity(0)),
                   *ta = edge(t, a, c.base_type, entity(0));
    edge(a, q, c.other_type, entity(1));
    edge(b, q, c.other_type, entity(1));
    vmesh_face_rec* base_face = face(a, b, t, c.base_type, entity(0));
    vmesh_face_rec* other = c.reversed ? face(a, b, q, c.other_type, entity(1)) : face(b, a, q, c.other_type, entity(1));
    for (vmesh_node_rec* n : {a, b, t, q}) n->front = 2;
    ab->front = 2;
    vmesh_base_face_rec& B = vmesh_base_face;
    B.face = base_face;
    B.node[0] = a, B.node[1] = b, B.node[2] = t;
    B.edge[0] = bt, B.edge[1] = ta, B.edge[2] = ab;
    vmesh_node_rec* n[3] = {a, b, t};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) B.P[i][j] = n[i]->point[j];
    vmesh_front_state_rec& s = vmesh_front_state;
    s.n[2] = 1.0;
    const double e3[3] = {1.0, 0.0, 0.0};
    for (int j = 0; j < 3; ++j) s.e[2][j] = e3[j];
    double m[3] = {}, cosine = 1.0;
    vmesh_face_rec* found = nullptr;
    vmesh_node_rec* far = nullptr;
    const zk_test::Raised r = vmesh_raised([&] { far = vmesh_get_neighbour_node(2, m, &found, &cosine); });
    if (c.code < 0) {
      ASSERT_EQ(r.number, -1) << r.text;
      EXPECT_EQ(far, q);
      EXPECT_EQ(found, other);
      EXPECT_NEAR(cosine, 0.5 / std::sqrt(0.74), 1e-14);
      EXPECT_NEAR(m[1], 0.7 / std::sqrt(0.74), 1e-14);
    } else {
      EXPECT_EQ(r.number, c.code);
      EXPECT_NE(r.text.find(" 7 "), std::string::npos) << r.text;
      EXPECT_NE(r.text.find(" 9"), std::string::npos) << r.text;
    }
  }
}

// A unit square base at z = 0 seen from +z: far nodes of faces on two of its edges above
// the given distance are shared; the 101st such node ends the run.
TEST_F(VmeshTetraTests, SharedNodesOfTheEdgesAroundAQuadrilateral) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(1, 1, 0), *d = node(0, 1, 0);
  vmesh_edge_rec* edges[4] = {edge(a, b), edge(b, c), edge(c, d), edge(d, a)};
  vmesh_front_state_rec& s = vmesh_front_state;
  s.W[0] = s.W[1] = 0.5;
  s.n[2] = 1.0;
  auto far_face = [&](vmesh_edge_rec* e, vmesh_node_rec* x) {
    edge(e->node[0], x);
    edge(e->node[1], x);
    face(e->node[0], e->node[1], x);
  };
  vmesh_node_rec* shared = node(0.8, 0.2, 0.8);
  vmesh_node_rec* single = node(0.5, 1.2, 0.8);
  vmesh_node_rec* low = node(0.9, 0.1, 0.05);
  vmesh_node_rec* off_front = node(0.9, 0.1, 0.9);
  for (vmesh_node_rec* x : {shared, low, off_front}) {
    far_face(edges[0], x);
    far_face(edges[1], x);
  }
  far_face(edges[2], single);
  for (vmesh_node_rec* x : {shared, single, low}) x->front = 2;
  vmesh_node_rec* out[VMESH_SHARED_NODE];
  ASSERT_EQ(vmesh_get_shared_nodes(edges, 0.1, out), 1);
  EXPECT_EQ(out[0], shared);
  EXPECT_GT(shared->id, 0);
  EXPECT_EQ(vmesh_get_shared_nodes(edges, 0.01, out), 2);

  for (int k = 0; k < VMESH_SHARED_NODE; ++k) {
    vmesh_node_rec* x = node(0.5, 0.5, 1.0 + k);
    x->front = 2;
    far_face(edges[0], x);
    far_face(edges[1], x);
  }
  const zk_test::Raised r = vmesh_raised([&] { vmesh_get_shared_nodes(edges, 0.1, out); });
  EXPECT_EQ(r.number, 4039);
  EXPECT_GT(shared->id, 0);
  for (vmesh_node_rec* x : out) EXPECT_GT(x->id, 0);
}

}  // namespace
