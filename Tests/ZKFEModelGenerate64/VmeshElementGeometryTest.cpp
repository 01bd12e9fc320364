// Areas, volumes, normals and side tests of the mesh records, and the topology queries
// on small hand-built meshes: two tetrahedra, a hexahedral block, boundary surfaces that
// meet along a line.
#include <cmath>
#include <vector>

#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"

namespace {

using vmesh_test::expect_point;
using zk_test::vmesh_raised;

const double kS2 = std::sqrt(2.0);
const double kS3 = std::sqrt(3.0);

class VmeshElementGeometry : public vmesh_test::MeshTest {
 protected:
  void TearDown() override {
    vmesh_destroy_all_surfaces();
    MeshTest::TearDown();
  }
  // A bilinear surface over the four corners (u fastest).
  vmesh_surface_rec* bilinear(int id, const std::vector<std::vector<double>>& corners) {
    const double knots[] = {0, 0, 1, 1};
    std::vector<double> net;
    for (const auto& c : corners) net.insert(net.end(), {c[0], c[1], c[2], 1.0});
    surfaces.push_back(vmesh_create_surface(id, 1, 1, 4, knots, 4, knots, 2, 2, net.data()));
    return surfaces.back();
  }
  void* bounding(int k, vmesh_region_rec* first, vmesh_region_rec* second = nullptr) {
    vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(entity(k));
    e->first_region = first;
    e->second_region = second;
    return entity(k);
  }
  std::vector<vmesh_surface_rec*> surfaces;
};

TEST_F(VmeshElementGeometry, FaceAndTetraMeasuresOfTheUnitCorner) {
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(0, 1, 0), *d = node(0, 0, 1);
  vmesh_face_rec* f = face(a, b, c);
  double n[3];
  EXPECT_DOUBLE_EQ(vmesh_get_face_area(f), 0.5);
  EXPECT_DOUBLE_EQ(vmesh_get_face_normal(f, n), 0.5);
  expect_point(n, 0, 0, 1);
  EXPECT_DOUBLE_EQ(vmesh_get_face_opposite_normal(f, n), 0.5);
  expect_point(n, 0, 0, -1);
  EXPECT_DOUBLE_EQ(vmesh_get_tetra_volume(vmesh_create_tetra(a, b, c, d, region(), nullptr)), 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(vmesh_get_tetra_volume(vmesh_create_tetra(b, a, c, d, region(), nullptr)), -1.0 / 6.0);
  // A face of collinear nodes has the zero normal.
  vmesh_face_rec* line = face(a, b, node(2, 0, 0));
  EXPECT_EQ(vmesh_get_face_normal(line, n), 0.0);
  expect_point(n, 0, 0, 0);
}

TEST_F(VmeshElementGeometry, PyramidVolumeAllowsANonPlanarBase) {
  struct Case {
    const char* what;
    double lift;  // of the third base corner
    double apex_z;
    double volume;
  };
  // With the third corner at height 1 the two splits of the base give the tetra pairs
  // 1/12 + 1/12 and 1/6 + 1/6; the volume is their mean, 1/4.
  const Case cases[] = {
      {"flat base, apex above", 0, 1, 1.0 / 3.0},
      {"flat base, apex below", 0, -1, -1.0 / 3.0},
      {"lifted corner", 1, 1, 0.25},
  };
  for (const Case& k : cases) {
    vmesh_pyram_rec* p = vmesh_create_pyram(node(0, 0, 0), node(1, 0, 0), node(1, 1, k.lift), node(0, 1, 0),
                                            node(0.5, 0.5, k.apex_z), region(), nullptr);
    EXPECT_NEAR(vmesh_get_pyram_volume(p), k.volume, 1e-15) << k.what;
  }
}

TEST_F(VmeshElementGeometry, QuadNormalsAndAreasOfAWarpedQuad) {
  void* flat = entity(0);
  vmesh_get_mesh_entity(flat)->planar = 1;
  void* curved = entity(1);
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0), *c = node(1, 1, 1), *d = node(0, 1, 0);
  vmesh_node_rec* e = node(1, 1, 0);
  double n[3];
  vmesh_quad_rec* square = vmesh_create_quad(a, b, e, d, VMESH_SURFACE, curved, nullptr);
  EXPECT_DOUBLE_EQ(vmesh_get_quad_normal(square, n), 1.0);
  expect_point(n, 0, 0, 1);
  EXPECT_DOUBLE_EQ(vmesh_get_quad_opposite_normal(square, n), 1.0);
  expect_point(n, 0, 0, -1);
  EXPECT_DOUBLE_EQ(vmesh_get_quad_area(square), 1.0);
  // Corner triangles of the warped quad: unit normals (0,0,1), (0,-1,1)/sqrt2,
  // (-1,-1,1)/sqrt3, (-1,0,1)/sqrt2 with areas 1/2, sqrt2/2, sqrt3/2, sqrt2/2.
  vmesh_quad_rec* warped = vmesh_create_quad(a, b, c, d, VMESH_SURFACE, curved, nullptr);
  EXPECT_NEAR(vmesh_get_quad_normal(warped, n), 0.5 * (0.5 + kS2 + 0.5 * kS3), 1e-15);
  const double sum[3] = {-1 / kS3 - 1 / kS2, -1 / kS2 - 1 / kS3, 1 + 2 / kS2 + 1 / kS3};
  const double L = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  expect_point(n, sum[0] / L, sum[1] / L, sum[2] / L, 1e-15);
  // Split along p1-p3: sqrt2; along p2-p4: (1 + sqrt3)/2; a curved entity takes the mean.
  EXPECT_NEAR(vmesh_get_quad_area(warped), 0.5 * (kS2 + 0.5 * (1 + kS3)), 1e-15);
  EXPECT_NEAR(vmesh_get_quad_area(vmesh_create_quad(a, b, c, d, VMESH_SURFACE, flat, nullptr)), kS2, 1e-15);
  EXPECT_NEAR(vmesh_get_quad_area(vmesh_create_quad(a, b, c, d, VMESH_REGION, flat, nullptr)),
              0.5 * (kS2 + 0.5 * (1 + kS3)), 1e-15);
}

TEST_F(VmeshElementGeometry, PointsOnASideCountAsInsideAFaceOrQuad) {
  void* patch = entity(0);
  vmesh_mesh_entity_rec* p = vmesh_get_mesh_entity(patch);
  p->planar = 1;
  p->normal[2] = 1;
  vmesh_node_rec* a = node(0, 0, 0, VMESH_PATCH, patch);
  vmesh_node_rec* b = node(2, 0, 0, VMESH_PATCH, patch);
  vmesh_node_rec* c = node(2, 2, 0, VMESH_PATCH, patch);
  vmesh_node_rec* d = node(0, 2, 0, VMESH_PATCH, patch);
  vmesh_face_rec* f = vmesh_create_face(a, b, c, VMESH_PATCH, patch, nullptr, nullptr);
  vmesh_quad_rec* q = vmesh_create_quad(a, b, c, d, VMESH_PATCH, patch, nullptr);
  struct Case {
    double x, y, z;
    int in_face, in_quad;
  };
  const Case cases[] = {
      {1.5, 0.5, 0, 1, 1}, {1, 0, 0, 1, 1},    {1, 1, 0, 1, 1},      // inside, on a side, on the diagonal
      {0.5, 1.5, 0, 0, 1}, {1, -0.1, 0, 0, 0}, {1.5, 0.5, 3, 1, 1},  // seen along the normal
  };
  for (const Case& k : cases) {
    const double P[3] = {k.x, k.y, k.z};
    EXPECT_EQ(vmesh_check_point_face_enclosure(f, P, 0.5, 0.5), k.in_face) << k.x << " " << k.y;
    EXPECT_EQ(vmesh_check_point_quad_enclosure(q, P, 0.5, 0.5), k.in_quad) << k.x << " " << k.y;
  }
  // On a curved surface the normal at (u, v) is used; reversed, the same face holds nothing.
  vmesh_surface_rec* s = bilinear(1, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}});
  vmesh_face_rec* g = vmesh_create_face(a, b, c, VMESH_SURFACE, s, nullptr, nullptr);
  vmesh_face_rec* h = vmesh_create_face(a, c, b, VMESH_SURFACE, s, nullptr, nullptr);
  const double P[3] = {1.5, 0.5, 0};
  EXPECT_EQ(vmesh_check_point_face_enclosure(g, P, 0.5, 0.5), 1);
  EXPECT_EQ(vmesh_check_point_face_enclosure(h, P, 0.5, 0.5), 0);
  // A surface without a normal: on the edge of its square an unexpected state, inside a
  // bad parameterization reported with the parameters in its own range.
  vmesh_surface_rec* line = bilinear(7, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  line->u_end = 4, line->v_end = 10;
  vmesh_face_rec* bad = vmesh_create_face(a, b, c, VMESH_SURFACE, line, nullptr, nullptr);
  EXPECT_EQ(vmesh_raised([&] { vmesh_check_point_face_enclosure(bad, P, 0.0, 0.5); }).number, 3864);
  const zk_test::Raised r = vmesh_raised([&] { vmesh_check_point_face_enclosure(bad, P, 0.25, 0.5); });
  EXPECT_EQ(r.number, 3643);
  EXPECT_NE(r.text.find("surface 7 at u = 1, v = 5"), std::string::npos) << r.text;
  EXPECT_EQ(vmesh_model.error_marker_flag, 1);
}

TEST_F(VmeshElementGeometry, DuplicatedEdgeSideTestFollowsTheRegionsSide) {
  void* first = bounding(0, region(0));
  void* second = bounding(1, nullptr, region(0));
  for (void* s : {first, second}) {
    vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(s);
    e->planar = 1;
    e->normal[2] = 1;
  }
  struct Case {
    const char* what;
    void* surface;
    double z1, y1, z2, y2;  // the two segment ends (x = 0.3), or a face node where y is 9
    int direction;
    int result;
  };
  const Case cases[] = {
      {"above, region on the first side", first, 1, 0.3, 2, 0.4, 0, 1},
      {"below, region on the first side", first, -1, 0.3, -2, 0.4, 0, 0},
      {"below, region on the second side", second, -1, 0.3, -2, 0.4, 0, 1},
      {"one end a node of the face, in its plane", first, 0, 9, 1, 0.4, 0, 1},
      {"one end in the plane, not a node of the face", first, 0, -0.5, 1, 0.4, 0, 0},
      {"behind the edge: no face counts, tried again without direction", first, 1, -0.3, 2, -0.4, 1, 1},
      {"in front of the edge", first, 1, 0.3, 2, 0.4, 1, 1},
  };
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    for (void* s : {first, second}) {
      vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(s);
      e->first_region = s == first ? region(0) : nullptr;
      e->second_region = s == second ? region(0) : nullptr;
      e->planar = 1;
      e->normal[2] = 1;
    }
    vmesh_node_rec* a = node(0, 0, 0, VMESH_SURFACE, k.surface);
    vmesh_node_rec* b = node(1, 0, 0, VMESH_SURFACE, k.surface);
    vmesh_node_rec* c = node(0.5, 1, 0, VMESH_SURFACE, k.surface);
    vmesh_edge_rec* ab = edge(a, b, VMESH_SURFACE, k.surface);
    edge(b, c, VMESH_SURFACE, k.surface);
    edge(c, a, VMESH_SURFACE, k.surface);
    face(a, b, c, VMESH_SURFACE, k.surface);
    vmesh_node_rec* n1 = k.y1 == 9 ? c : node(0.3, k.y1, k.z1);
    vmesh_node_rec* n2 = node(0.3, k.y2, k.z2);
    EXPECT_EQ(vmesh_check_duplicated_edge_region(ab, n1, n2, region(0), k.direction), k.result) << k.what;
    EXPECT_EQ(vmesh_check_duplicated_edge_region(ab, n1, n2, region(1), k.direction), 0) << k.what;
  }
  vmesh_node_rec *a = node(0, 0, 0), *b = node(1, 0, 0);
  EXPECT_EQ(vmesh_check_duplicated_edge_region(edge(a, b), a, b, region(1), 1), 1);  // a region edge
  // A curve edge: each face counts with the side of its own surface; faces of surfaces
  // without the region, and region faces, are passed over.
  vmesh_curve_rec curve;
  vmesh_node_rec* p = node(0, 5, 0, VMESH_CURVE, &curve);
  vmesh_node_rec* q = node(1, 5, 0, VMESH_CURVE, &curve);
  vmesh_edge_rec* pq = edge(p, q, VMESH_CURVE, &curve);
  face(p, q, node(0.5, 6, 0, VMESH_SURFACE, second), VMESH_SURFACE, second);
  face(p, q, node(0.5, 4, 0, VMESH_SURFACE, entity(4)), VMESH_SURFACE, entity(4));
  face(p, q, node(0.5, 5, 1));
  EXPECT_EQ(vmesh_check_duplicated_edge_region(pq, node(0.3, 5.3, -1), node(0.6, 5.3, -2), region(0), 0), 1);
  EXPECT_EQ(vmesh_check_duplicated_edge_region(pq, node(0.3, 5.3, 1), node(0.6, 5.3, 2), region(0), 0), 0);
}

// Two tetrahedra sharing the face (b, c, d), all of region nodes and edges.
class VmeshTwoTetras : public vmesh_test::MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    a = node(0, 0, 0), b = node(1, 0, 0), c = node(0, 1, 0), d = node(0, 0, 1), e = node(1, 1, 1);
    vmesh_node_rec* pairs[][2] = {{a, b}, {a, c}, {a, d}, {b, c}, {b, d}, {c, d}, {b, e}, {c, e}, {d, e}};
    for (auto& p : pairs) edge(p[0], p[1]);
    t1 = vmesh_create_tetra(a, b, c, d, region(), nullptr);
    t2 = vmesh_create_tetra(b, c, d, e, region(), nullptr);
    vmesh_face_rec* faces[][2] = {{face(a, c, b), nullptr}, {face(a, b, d), nullptr}, {face(a, d, c), nullptr},
                                  {face(b, c, d), nullptr}, {face(b, e, c), nullptr}, {face(c, e, d), nullptr},
                                  {face(b, d, e), nullptr}};
    shared = faces[3][0];
    for (auto& f : faces) {
      vmesh_face_rec* x = f[0];
      const bool in1 = x != faces[4][0] && x != faces[5][0] && x != faces[6][0];
      const bool in2 = x == shared || !in1;
      int k = 0;
      if (in1) x->elem[k++].set(VMESH_ELEM_TETRA, t1);
      if (in2) x->elem[k++].set(VMESH_ELEM_TETRA, t2);
    }
    region()->face_listing() = vmesh_mesh.region_face_pool;
  }
  vmesh_node_rec *a, *b, *c, *d, *e;
  vmesh_tetra_rec *t1, *t2;
  vmesh_face_rec* shared;
};

TEST_F(VmeshTwoTetras, EdgesAndFacesOfBothTetrasAreFound) {
  EXPECT_NEAR(vmesh_get_tetra_volume(t1) + vmesh_get_tetra_volume(t2), 1.0 / 6.0 + 1.0 / 3.0, 1e-15);
  EXPECT_EQ(vmesh_get_tetra_edge(t1, b, c), vmesh_find_edge(b, c));
  EXPECT_EQ(vmesh_get_tetra_edge(t2, e, d), vmesh_find_edge(d, e));
  EXPECT_EQ(vmesh_get_tetra_face(t1, b, c, d, nullptr, nullptr, nullptr), shared);
  EXPECT_EQ(vmesh_get_tetra_face(t2, d, b, c, nullptr, nullptr, nullptr), shared);
  EXPECT_EQ(vmesh_get_tetra_face(t2, b, e, c, nullptr, nullptr, nullptr), vmesh_find_face(vmesh_find_edge(e, c), b));
  EXPECT_EQ(vmesh_get_face_tetra_with_node(shared, a), t1);
  EXPECT_EQ(vmesh_get_face_tetra_with_node(shared, e), t2);
  // The region's own faces are taken at once by the common-face search.
  EXPECT_EQ(vmesh_get_common_face_tetra(b, c, d, vmesh_find_edge(c, d), vmesh_find_edge(d, b), vmesh_find_edge(b, c),
                                        region(), e),
            shared);
  EXPECT_EQ(vmesh_get_region_elem_edge(region(), a, d), vmesh_find_edge(a, d));
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_tetra_edge(t1, a, e); }).number, 3864);
}

TEST_F(VmeshElementGeometry, HexaBlockEdgesAndItsPyramidBase) {
  vmesh_node_rec* n[8];
  const int xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int i = 0; i < 8; ++i) n[i] = node(xyz[i][0], xyz[i][1], xyz[i][2]);
  const int sides[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                            {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  vmesh_edge_rec* edges[12];
  for (int i = 0; i < 12; ++i) edges[i] = edge(n[sides[i][0]], n[sides[i][1]]);
  vmesh_hexa_rec* h = vmesh_create_hexa(n, VMESH_REGION, region(), nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(vmesh_get_hexa_edge(h, n[sides[i][1]], n[sides[i][0]]), edges[i]) << i;
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_hexa_edge(h, n[0], n[6]); }).number, 3864);  // a body diagonal
  // A bottom face on a surface bounding the region and a pyramid on it: the bottom's
  // surface edge, made last, is the one whose quad lies on the bounding surface.
  void* floor = bounding(0, region());
  vmesh_edge_rec* floor_edge = edge(n[0], n[1], VMESH_SURFACE, floor);
  vmesh_quad_rec* bottom = vmesh_create_quad(n[0], n[3], n[2], n[1], VMESH_SURFACE, floor, nullptr);
  vmesh_add_item_to_head(vmesh_edge_quad_list(floor_edge), bottom);
  EXPECT_EQ(vmesh_get_region_elem_edge(region(), n[0], n[1]), floor_edge);
  EXPECT_EQ(vmesh_get_region_elem_edge(region(1), n[0], n[1]), nullptr);
  vmesh_pyram_rec* p = vmesh_create_pyram(n[0], n[1], n[2], n[3], node(0.5, 0.5, -0.5), region(), nullptr);
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_pyram_quad(p); }).number, 3864);
  bottom->elem[0].set(VMESH_ELEM_PYRAM, p);
  EXPECT_EQ(vmesh_get_pyram_quad(p), bottom);
  EXPECT_EQ(vmesh_get_pyram_edge(p, n[0], n[1]), floor_edge);
}

TEST_F(VmeshElementGeometry, RegionEdgeIsTheOneOnASurfaceBoundingTheRegion) {
  // Two boundary surfaces of two regions touch along the line a-b.
  void* s1 = bounding(0, region(0));
  void* s2 = bounding(1, nullptr, region(1));
  vmesh_node_rec* a = node(0, 0, 0, VMESH_CURVE, nullptr);
  vmesh_node_rec* b = node(1, 0, 0, VMESH_CURVE, nullptr);
  vmesh_node_rec* c = node(0.5, 1, 0, VMESH_SURFACE, s1);
  vmesh_node_rec* d = node(0.5, -1, 0, VMESH_SURFACE, s2);
  // Each face joins the face list of the newest edge between its nodes.
  vmesh_edge_rec* e1 = edge(a, b, VMESH_SURFACE, s1);
  face(a, b, c, VMESH_SURFACE, s1);
  vmesh_edge_rec* e2 = edge(a, b, VMESH_SURFACE, s2);
  face(b, a, d, VMESH_SURFACE, s2);
  EXPECT_EQ(vmesh_get_region_elem_edge(region(0), a, b), e1);
  EXPECT_EQ(vmesh_get_region_elem_edge(region(1), b, a), e2);
  EXPECT_EQ(vmesh_get_region_elem_edge(region(2), a, b), nullptr);
}

TEST_F(VmeshElementGeometry, TemporaryFacesPassOverSlaveCopies) {
  vmesh_curve_rec curve, copy, other;
  copy.slave = 1;
  struct Case {
    const char* what;
    vmesh_curve_rec* made_first;
    vmesh_curve_rec* made_last;
    vmesh_curve_rec* expected;  // null: 3865
  };
  const Case cases[] = {
      {"slave made last", &curve, &copy, &curve},
      {"slave made first", &copy, &curve, &curve},
      {"two admissible edges", &curve, &other, nullptr},
  };
  for (const Case& k : cases) {
    vmesh_node_rec* a = node(0, 0, 0, VMESH_VERTEX, entity(0));
    vmesh_node_rec* b = node(1, 0, 0, VMESH_VERTEX, entity(1));
    vmesh_node_rec* c = node(0, 1, 0);
    vmesh_edge_rec* first = edge(a, b, VMESH_CURVE, k.made_first);
    vmesh_edge_rec* last = edge(a, b, VMESH_CURVE, k.made_last);
    vmesh_face_rec tmp{};
    tmp.id = -1;
    tmp.type = VMESH_REGION;
    tmp.entity = region();
    tmp.node[0] = a, tmp.node[1] = b, tmp.node[2] = c;
    vmesh_edge_rec* got = nullptr;
    const int raised = vmesh_raised([&] { got = vmesh_get_face_edge(&tmp, a, b); }).number;
    if (k.expected == nullptr) {
      EXPECT_EQ(raised, 3865) << k.what;
    } else {
      EXPECT_EQ(got, k.expected == k.made_first ? first : last) << k.what;
    }
  }
  // One edge only: it is the answer whatever its entity.
  vmesh_node_rec *p = node(5, 0, 0), *q = node(6, 0, 0);
  vmesh_edge_rec* only = edge(p, q, VMESH_CURVE, &copy);
  vmesh_face_rec tmp{};
  tmp.id = -1;
  tmp.node[0] = p, tmp.node[1] = q, tmp.node[2] = node(5, 1, 0);
  EXPECT_EQ(vmesh_get_face_edge(&tmp, p, q), only);
}

TEST_F(VmeshElementGeometry, TetraOnCurveNodesFindsItsFaceThroughTheElementLinks) {
  void* s = bounding(0, region());
  vmesh_curve_rec curve;
  vmesh_node_rec* a = node(0, 0, 0, VMESH_CURVE, &curve);
  vmesh_node_rec* b = node(1, 0, 0, VMESH_CURVE, &curve);
  vmesh_node_rec* c = node(0, 1, 0, VMESH_CURVE, &curve);
  vmesh_node_rec* d = node(0, 0, 1);
  edge(a, b, VMESH_CURVE, &curve), edge(b, c, VMESH_CURVE, &curve), edge(c, a, VMESH_CURVE, &curve);
  // Two faces through the same three curve nodes (a slit). The geometric pass decides by
  // the side of the fourth node: the first side's face when it lies against the face
  // normal, the second side's when along it.
  vmesh_face_rec* other = face(a, b, c, VMESH_SURFACE, bounding(1, nullptr, region()));
  vmesh_face_rec* linked = face(a, b, c, VMESH_SURFACE, s);
  vmesh_tetra_rec* t = vmesh_create_tetra(a, b, c, d, region(), nullptr);
  vmesh_edge_rec *ab = vmesh_find_edge(a, b), *bc = vmesh_find_edge(b, c), *ca = vmesh_find_edge(c, a);
  EXPECT_EQ(vmesh_get_tetra_face(t, a, b, c, nullptr, nullptr, nullptr), other);
  // The face linked to the tetra is taken before the geometric pass is tried.
  linked->elem[0].set(VMESH_ELEM_TETRA, t);
  EXPECT_EQ(vmesh_get_tetra_face(t, a, b, c, nullptr, nullptr, nullptr), linked);
  EXPECT_EQ(vmesh_get_tetra_face(t, c, a, b, nullptr, nullptr, nullptr), linked);
  EXPECT_EQ(vmesh_get_common_face_tetra(a, b, c, bc, ca, ab, region(), node(0.2, 0.2, -1)), linked);
  EXPECT_EQ(vmesh_get_common_face_tetra(a, b, c, bc, ca, ab, region(), d), other);
  EXPECT_EQ(vmesh_get_common_face_tetra(a, b, c, bc, ca, ab, region(), node(0.2, 0.2, 0)), nullptr);
  EXPECT_EQ(vmesh_get_common_face_tetra(a, b, c, bc, ca, ab, region(1), d), nullptr);
}

TEST_F(VmeshElementGeometry, TetraEdgeAmongParallelSurfaceEdges) {
  // A slit inside the region: two surfaces, both bounding it, meet along a-b.
  void* s1 = bounding(0, region(), region());
  void* s2 = bounding(1, region(), region());
  vmesh_node_rec *a = node(0, 0, 0, VMESH_CURVE, nullptr), *b = node(1, 0, 0, VMESH_CURVE, nullptr);
  vmesh_node_rec* c = node(0.5, 1, 0, VMESH_SURFACE, s1);
  vmesh_node_rec* x = node(0.5, -1, 0, VMESH_SURFACE, s2);
  vmesh_node_rec* d = node(0.5, 0.5, 1);
  vmesh_edge_rec* e1 = edge(a, b, VMESH_SURFACE, s1);
  edge(a, c, VMESH_SURFACE, s1), edge(b, c, VMESH_SURFACE, s1);
  vmesh_face_rec* f1 = face(a, b, c, VMESH_SURFACE, s1);
  vmesh_edge_rec* e2 = edge(a, b, VMESH_SURFACE, s2);
  edge(a, x, VMESH_SURFACE, s2), edge(b, x, VMESH_SURFACE, s2);
  vmesh_face_rec* f2 = face(a, b, x, VMESH_SURFACE, s2);
  edge(c, d), edge(a, d), edge(b, d);
  vmesh_tetra_rec* t = vmesh_create_tetra(a, b, c, d, region(), nullptr);
  // Without element links: the surface whose face's third node is joined to the tetra.
  EXPECT_EQ(vmesh_find_edge(a, b), e2);
  EXPECT_EQ(vmesh_get_tetra_edge(t, a, b), e1);
  // With them: the edge of the face linked to the tetra, before any search.
  vmesh_tetra_rec* u = vmesh_create_tetra(b, a, x, d, region(), nullptr);
  f1->elem[0].set(VMESH_ELEM_TETRA, u);
  EXPECT_EQ(vmesh_get_tetra_edge(u, b, a), e1);
  f1->elem[0].set(VMESH_ELEM_NONE, nullptr);
  f2->elem[1].set(VMESH_ELEM_TETRA, t);
  EXPECT_EQ(vmesh_get_tetra_edge(t, b, a), e2);
  // A region that already holds its faces has no business here.
  f2->elem[1].set(VMESH_ELEM_NONE, nullptr);
  region()->face_listing() = vmesh_mesh.region_face_pool;
  vmesh_get_mesh_entity(region())->faces_made = 1;
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_tetra_edge(t, a, b); }).number, 3864);
}

TEST_F(VmeshElementGeometry, InterfaceElementEdgesLieOnTheSideOfTheirFirstNode) {
  void* s1 = entity(0);
  void* s2 = entity(1);
  void* i = entity(2);
  vmesh_mesh_entity_rec* in = vmesh_get_mesh_entity(i);
  in->side_type[0] = in->side_type[1] = VMESH_SURFACE;
  in->side_entity[0] = s1;
  in->side_entity[1] = s2;
  vmesh_node_rec* n[8];
  for (int k = 0; k < 8; ++k) n[k] = node(k % 4, 0, 0, VMESH_SURFACE, k < 4 ? s1 : s2);
  vmesh_edge_rec* bottom = edge(n[0], n[1], VMESH_SURFACE, s1);
  edge(n[0], n[1], VMESH_SURFACE, s2);
  vmesh_curve_rec curve;
  vmesh_edge_rec* top = edge(n[4], n[5], VMESH_CURVE, &curve);
  edge(n[4], n[5], VMESH_SURFACE, s1);
  vmesh_add_item_to_head(vmesh_edge_quad_list(top),
                         vmesh_create_quad(n[4], n[5], n[6], n[7], VMESH_SURFACE, s2, nullptr));
  vmesh_hexa_rec* h = vmesh_create_hexa(n, VMESH_INTERFACE, i, nullptr);
  EXPECT_EQ(vmesh_get_hexa_edge(h, n[0], n[1]), bottom);
  EXPECT_EQ(vmesh_get_hexa_edge(h, n[5], n[4]), top);
  vmesh_node_rec* w[6] = {n[0], n[1], n[2], n[4], n[5], n[6]};
  vmesh_wedge_rec* wedge = vmesh_create_wedge(w, VMESH_INTERFACE, i, nullptr);
  EXPECT_EQ(vmesh_get_wedge_edge(wedge, n[1], n[0]), bottom);
  EXPECT_EQ(vmesh_get_wedge_edge(wedge, n[4], n[5]), top);
  // An edge of the interface itself is taken at once when it comes first; behind others
  // it fits no side.
  edge(n[2], n[3], VMESH_SURFACE, s2);
  vmesh_edge_rec* own = edge(n[2], n[3], VMESH_INTERFACE, i);
  EXPECT_EQ(vmesh_get_hexa_edge(h, n[2], n[3]), own);
  edge(n[6], n[7], VMESH_INTERFACE, i);
  edge(n[6], n[7], VMESH_SURFACE, s1);
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_hexa_edge(h, n[6], n[7]); }).number, 3864);
}

TEST_F(VmeshElementGeometry, EntityNormalsOfFacesAndQuads) {
  vmesh_surface_rec* s = bilinear(3, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}});
  void* shell = entity(0);
  vmesh_get_mesh_entity(shell)->surface = s;
  void* patch = entity(1);
  vmesh_get_mesh_entity(patch)->normal[0] = 1;
  vmesh_node_rec* a = node(0, 0, 0, VMESH_SURFACE, s);
  vmesh_node_rec* b = node(1, 0, 0, VMESH_SURFACE, s);
  vmesh_node_rec* c = node(1, 1, 0, VMESH_SURFACE, s);
  double n[3];
  const double* got =
      vmesh_get_face_entity_normal(vmesh_create_face(a, b, c, VMESH_SURFACE, s, nullptr, nullptr), n);
  ASSERT_EQ(got, n);
  expect_point(n, 0, 0, 1);
  vmesh_node_rec* sa = node(0, 0, 0, VMESH_SHELL, shell);
  vmesh_node_rec* sb = node(1, 0, 0, VMESH_SHELL, shell);
  vmesh_node_rec* off = node(1, 1, 0, VMESH_CURVE, nullptr);
  // A shell face with a corner off the shell has no entity normal.
  EXPECT_EQ(
      vmesh_get_face_entity_normal(vmesh_create_face(sa, sb, off, VMESH_SHELL, shell, nullptr, nullptr), n),
      nullptr);
  EXPECT_EQ(vmesh_get_quad_entity_normal(vmesh_create_quad(sa, sb, off, sa, VMESH_SHELL, shell, nullptr), n), nullptr);
  // A patch gives its plane normal, a planar surface its stored one.
  vmesh_node_rec* pa = node(0, 0, 0, VMESH_PATCH, patch);
  EXPECT_EQ(
      vmesh_get_face_entity_normal(vmesh_create_face(pa, pa, pa, VMESH_PATCH, patch, nullptr, nullptr), n),
      vmesh_get_mesh_entity(patch)->normal);
  vmesh_get_mesh_entity(s)->planar = 1;
  EXPECT_EQ(vmesh_get_quad_entity_normal(vmesh_create_quad(a, b, c, a, VMESH_SURFACE, s, nullptr), n),
            vmesh_get_mesh_entity(s)->normal);
}

TEST_F(VmeshElementGeometry, EntityNormalOfASurfaceFaceWithCornersOnItsBoundary) {
  // S(u, v) = (u, v, u v): normal (-v, -u, 1) / sqrt(1 + u^2 + v^2).
  vmesh_surface_rec* s = bilinear(4, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}});
  vmesh_vertex_rec v00, v10, v01, elsewhere;
  vmesh_curve_rec along_u, along_v;  // the sides v = 0 and u = 0
  along_u.vertex1 = &v00, along_u.vertex2 = &v10;
  along_v.vertex1 = &v00, along_v.vertex2 = &v01;
  s->curve[0] = &along_u;
  s->curve[1] = &along_v;
  vmesh_node_rec* corner = node(1, 0, 0, VMESH_VERTEX, &v10);
  const double t = 0.5, uv[2] = {0.5, 0.5};
  const double p1[3] = {0, 0.5, 0}, p2[3] = {0.5, 0.5, 0.25};
  vmesh_node_rec* on_curve = vmesh_create_node(p1, &t, VMESH_CURVE, &along_v, nullptr);
  vmesh_node_rec* inside = vmesh_create_node(p2, uv, VMESH_SURFACE, s, nullptr);
  // (u, v) sums: corner (1, 0), curve node (0, 0.5), surface node (0.5, 0.5); mean (1/2, 1/3).
  double n[3];
  ASSERT_NE(vmesh_get_face_entity_normal(
                vmesh_create_face(corner, on_curve, inside, VMESH_SURFACE, s, nullptr, nullptr), n),
            nullptr);
  const double L = std::sqrt(1 + 0.25 + 1.0 / 9.0);
  expect_point(n, -1.0 / 3.0 / L, -0.5 / L, 1 / L, 1e-14);
  // A corner vertex that is not on the surface's boundary.
  vmesh_node_rec* stray = node(2, 2, 0, VMESH_VERTEX, &elsewhere);
  EXPECT_EQ(vmesh_raised([&] {
              vmesh_get_face_entity_normal(
                  vmesh_create_face(stray, on_curve, inside, VMESH_SURFACE, s, nullptr, nullptr), n);
            }).number,
            3864);
  // A surface that gives no normal there.
  vmesh_surface_rec* point = bilinear(8, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  const zk_test::Raised r = vmesh_raised([&] {
    vmesh_node_rec* a = vmesh_create_node(p2, uv, VMESH_SURFACE, point, nullptr);
    vmesh_get_face_entity_normal(vmesh_create_face(a, a, a, VMESH_SURFACE, point, nullptr, nullptr), n);
  });
  EXPECT_EQ(r.number, 3644);
  EXPECT_NE(r.text.find("Too poor parameterization of surface 8"), std::string::npos) << r.text;
}

}  // namespace
