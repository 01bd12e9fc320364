// Neighbour links of a mixed triangle and quad mesh of the square and across region
// faces, edge splits through a mid node, quad diagonals and the connectivity helpers.
#include <string>

#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "VmeshMesh2dFixture.h"
#include "VmeshRaised.h"

namespace vmesh_test {
namespace {

class NeighbourLinks : public Mesh2dTest {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    s = square();
  }
  // The link in the slot, as (kind, element).
  static std::pair<int, void*> slot(vmesh_elem_link_rec* l) {
    return l == nullptr ? std::pair<int, void*>{-1, nullptr} : std::pair<int, void*>{l->type, l->elem};
  }
  vmesh_surface_rec* s = nullptr;
};

TEST_F(NeighbourLinks, MixedMeshLinksEverySharedSide) {
  // Two quads below y = 1, two triangles above: n[i][j] at (i, j).
  vmesh_node_rec* n[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) n[i][j] = node(i, j);
  vmesh_quad_rec* left = quad(n[0][0], n[1][0], n[1][1], n[0][1]);
  // Side 0 (nodes 0-1) of the right quad is the edge x = 1, side 3 (nodes 3-0) the edge y = 1.
  vmesh_quad_rec* right = quad(n[1][1], n[1][0], n[2][0], n[2][1]);
  vmesh_face_rec* upper = face(n[1][2], n[0][1], n[1][1]);  // side 0 (nodes 1-2) lies on the left quad
  vmesh_face_rec* top = face(n[1][1], n[2][1], n[1][2]);
  vmesh_link_surface_neighbours(s);
  EXPECT_EQ(slot(vmesh_face_side(upper, 0)), (std::pair<int, void*>{VMESH_ELEM_QUAD, left})) << "triangle side 0 on edge 1-2";
  EXPECT_EQ(slot(vmesh_face_side(upper, 1)), (std::pair<int, void*>{VMESH_ELEM_FACE, top}));
  EXPECT_EQ(slot(vmesh_face_side(upper, 2)), (std::pair<int, void*>{VMESH_ELEM_NONE, nullptr})) << "boundary side";
  EXPECT_EQ(slot(left->side[1]), (std::pair<int, void*>{VMESH_ELEM_QUAD, right}));
  EXPECT_EQ(slot(left->side[2]), (std::pair<int, void*>{VMESH_ELEM_FACE, upper}));
  EXPECT_EQ(slot(right->side[0]), (std::pair<int, void*>{VMESH_ELEM_QUAD, left})) << "quad side 0 on edge 0-1";
  EXPECT_EQ(slot(right->side[3]), (std::pair<int, void*>{VMESH_ELEM_FACE, top})) << "quad side 3 on edge 3-0";
  EXPECT_EQ(slot(vmesh_face_side(top, 1)), (std::pair<int, void*>{VMESH_ELEM_FACE, upper}));
  EXPECT_EQ(slot(vmesh_face_side(top, 2)), (std::pair<int, void*>{VMESH_ELEM_QUAD, right}));
  EXPECT_EQ(slot(left->side[0]), (std::pair<int, void*>{VMESH_ELEM_NONE, nullptr})) << "boundary side";
  // Every link is mutual: the neighbour's slot on the same edge points back.
  for (vmesh_quad_rec* q : {left, right})
    for (int k = 0; k < 4; ++k)
      if (q->side[k]->type == VMESH_ELEM_QUAD) {
        auto* o = static_cast<vmesh_quad_rec*>(q->side[k]->elem);
        bool back = false;
        for (auto* l : o->side) back = back || l->elem == q;
        EXPECT_TRUE(back) << "quad " << q->id << " side " << k;
      }
  // A virtual surface is skipped.
  s->is_virtual = 1;
  vmesh_face_side(top, 1)->elem = nullptr;
  vmesh_link_surface_neighbours(s);
  EXPECT_EQ(vmesh_face_side(top, 1)->elem, nullptr);
}

// A shell's two triangles across their shared edge; shells that output no elements,
// holes and removed shells are skipped.
TEST_F(NeighbourLinks, ShellTrianglesLinkAcrossTheirSharedEdge) {
  struct Case {
    const char* what;
    int id, hole, output, linked;
  };
  const Case cases[] = {
      {"meshed shell", 4, 0, 1, 1}, {"hole", 4, 1, 1, 0}, {"no element output", 4, 0, 0, 0}, {"removed", 0, 0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vmesh_shell_rec h;
    h.id = 4;
    for (auto** listing : {&h.node_listing, &h.edge_listing, &h.face_listing, &h.quad_listing})
      *listing = vmesh_create_pool(4, sizeof(void*));
    vmesh_set_current_shell(&h);
    vmesh_node_rec *a = node(0, 0), *b = node(1, 0), *d = node(0, 1), *e = node(1, 1);
    vmesh_face_rec* lower = face(a, b, d);
    vmesh_face_rec* upper = face(b, e, d);
    h.id = c.id, h.hole = c.hole, h.output_elems = c.output;
    vmesh_link_shell_neighbours(&h);
    if (c.linked == 1) {
      EXPECT_EQ(slot(vmesh_face_side(lower, 0)), (std::pair<int, void*>{VMESH_ELEM_FACE, upper})) << "side opposite node 0";
      EXPECT_EQ(slot(vmesh_face_side(upper, 1)), (std::pair<int, void*>{VMESH_ELEM_FACE, lower})) << "side opposite node 1";
      EXPECT_EQ(slot(vmesh_face_side(lower, 1)), (std::pair<int, void*>{VMESH_ELEM_NONE, nullptr})) << "boundary side";
    } else {
      EXPECT_EQ(slot(vmesh_face_side(lower, 0)).second, nullptr);
    }
    vmesh_current = vmesh_current_entity_rec{};
    vmesh_destroy_shell(&h);
  }
}

TEST_F(NeighbourLinks, RegionFaceBetweenTetraAndPyramid) {
  vmesh_region_rec* r = vmesh_create_region(1);
  vmesh_register_entity(VMESH_REGION, r);
  vmesh_node_rec *b0 = region_node(0, 0, 0), *b1 = region_node(1, 0, 0), *b2 = region_node(1, 1, 0),
                 *b3 = region_node(0, 1, 0), *apex = region_node(0.5, 0.5, 1), *far = region_node(0.5, -1, 0.5);
  vmesh_pyram_rec* p = vmesh_create_pyram(b0, b1, b2, b3, apex, r, nullptr);
  // The tetra on the pyramid's triangle of base nodes 0 and 1: the pyramid's side 1.
  vmesh_tetra_rec* t = vmesh_create_tetra(b0, b1, apex, far, r, nullptr);
  vmesh_face_rec* f = vmesh_create_face(b0, b1, apex, VMESH_REGION, r, nullptr, vmesh_mesh.region_face_pool);
  f->elem[0].set(VMESH_ELEM_PYRAM, p);
  f->elem[1].set(VMESH_ELEM_TETRA, t);
  vmesh_neighbour_face_elems(f);
  EXPECT_EQ(slot(vmesh_tetra_side(t, 3)), (std::pair<int, void*>{VMESH_ELEM_PYRAM, p})) << "opposite the fourth node";
  EXPECT_EQ(slot(p->side[1]), (std::pair<int, void*>{VMESH_ELEM_TETRA, t}));
  // A face whose side claims an element without a kind is an inconsistency.
  f->elem[1].set_type(VMESH_ELEM_NONE);
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_neighbour_face_elems(f); }).number, 3864);
}

// Two tetrahedra on one region face and a third face on the boundary: both region
// drivers link the pair and leave the boundary side unlinked; regions that are
// mapped, holes, virtual or output no elements are skipped.
TEST_F(NeighbourLinks, RegionDriversLinkTetrahedraAcrossTheirRegionFaces) {
  struct Case {
    const char* what;
    int mapped, hole, is_virtual, output, linked;
  };
  const Case cases[] = {{"meshed region", 0, 0, 0, 1, 1}, {"mapped", 1, 0, 0, 1, 0}, {"hole", 0, 1, 0, 1, 0},
                        {"virtual", 0, 0, 1, 1, 0},       {"no element output", 0, 0, 0, 0, 0}};
  int id = 1;
  for (const bool tetras_only : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (tetras_only ? ", tetra driver" : ", general driver"));
      vmesh_region_rec* r = vmesh_create_region(id++);
      vmesh_register_entity(VMESH_REGION, r);
      r->tetra_listing() = vmesh_create_pool(4, sizeof(void*));
      r->face_listing() = vmesh_create_pool(4, sizeof(void*));
      vmesh_node_rec *a = region_node(0, 0, 0), *b = region_node(1, 0, 0), *d = region_node(0, 1, 0),
                     *up = region_node(0.3, 0.3, 1), *down = region_node(0.3, 0.3, -1);
      vmesh_tetra_rec* t1 = vmesh_create_tetra(a, b, d, up, r, r->tetra_listing());
      vmesh_tetra_rec* t2 = vmesh_create_tetra(a, d, b, down, r, r->tetra_listing());
      vmesh_face_rec* shared =
          vmesh_create_face(a, b, d, VMESH_REGION, r, r->face_listing(), vmesh_mesh.region_face_pool);
      shared->elem[0].set(VMESH_ELEM_TETRA, t1);
      shared->elem[1].set(VMESH_ELEM_TETRA, t2);
      vmesh_face_rec* outer =
          vmesh_create_face(a, b, up, VMESH_REGION, r, r->face_listing(), vmesh_mesh.region_face_pool);
      outer->elem[0].set(VMESH_ELEM_TETRA, t1);
      r->mapped = c.mapped, r->hole = c.hole, r->is_virtual = c.is_virtual, r->output_elems = c.output;
      if (tetras_only)
        vmesh_link_region_tetra_neighbours(r);
      else
        vmesh_link_region_neighbours(r);
      if (c.linked == 1) {
        EXPECT_EQ(slot(vmesh_tetra_side(t1, 3)), (std::pair<int, void*>{VMESH_ELEM_TETRA, t2})) << "opposite its apex";
        EXPECT_EQ(slot(vmesh_tetra_side(t2, 3)), (std::pair<int, void*>{VMESH_ELEM_TETRA, t1}));
        EXPECT_EQ(slot(vmesh_tetra_side(t1, 2)), (std::pair<int, void*>{VMESH_ELEM_NONE, nullptr})) << "boundary side";
      } else {
        EXPECT_EQ(slot(vmesh_tetra_side(t1, 3)).second, nullptr);
      }
      r->hole = r->is_virtual = 0;
      vmesh_release_region_listings(r);
    }
}

// A hexahedron of the unit cube with a pyramid on its top face, a wedge against its
// face x = 1 and a tetrahedron on the pyramid's triangle over base nodes 0 and 1. The top
// and the x = 1 faces are the region's inner quadrilaterals, the tetra's face its inner
// triangle: the general driver links all four across them, both ways, keeps the link the
// hexahedron already had across a face without a record (its bottom, as the iso grid and
// the extrusion link them) and leaves the other sides unlinked.
TEST_F(NeighbourLinks, RegionDriverLinksAcrossItsQuadrilateralFaces) {
  vmesh_region_rec* r = vmesh_create_region(1);
  vmesh_register_entity(VMESH_REGION, r);
  r->face_listing() = vmesh_create_pool(4, sizeof(void*));
  r->quad_listing() = vmesh_create_pool(4, sizeof(void*));
  r->tetra_listing() = vmesh_create_pool(4, sizeof(void*));
  r->pyram_listing() = vmesh_create_pool(4, sizeof(void*));
  r->wedge_listing() = vmesh_create_pool(4, sizeof(void*));
  r->hexa_listing() = vmesh_create_pool(4, sizeof(void*));
  vmesh_node_rec* x[8];
  for (int k = 0; k < 8; ++k)
    x[k] = region_node((k % 4 == 1 || k % 4 == 2) ? 1 : 0, (k % 4 >= 2) ? 1 : 0, k / 4);
  vmesh_hexa_rec* h = vmesh_create_hexa(x, VMESH_REGION, r, r->hexa_listing());
  vmesh_hexa_rec* below = vmesh_create_hexa(x, VMESH_REGION, r, nullptr);  // stands for the cell below
  vmesh_init_hexa_side_slots(h);
  h->side[0]->type = VMESH_ELEM_HEXA, h->side[0]->elem = below;
  // The pyramid stands on the top face (4 5 6 7), the wedge on the face (1 2 6 5).
  vmesh_node_rec* apex = region_node(0.5, 0.5, 2);
  vmesh_pyram_rec* p = vmesh_create_pyram(x[4], x[5], x[6], x[7], apex, r, r->pyram_listing());
  vmesh_node_rec *w0 = region_node(2, 0, 0), *w1 = region_node(2, 0, 1);
  vmesh_node_rec* const wn[6] = {x[1], x[2], w0, x[5], x[6], w1};
  vmesh_wedge_rec* w = vmesh_create_wedge(wn, VMESH_REGION, r, r->wedge_listing());
  vmesh_node_rec* far = region_node(0.5, -1, 1.5);
  vmesh_tetra_rec* t = vmesh_create_tetra(x[4], x[5], apex, far, r, r->tetra_listing());
  vmesh_quad_rec* top = vmesh_create_quad(x[4], x[5], x[6], x[7], VMESH_REGION, r, r->quad_listing());
  top->elem[0].set(VMESH_ELEM_HEXA, h), top->elem[1].set(VMESH_ELEM_PYRAM, p);
  vmesh_quad_rec* side = vmesh_create_quad(x[1], x[2], x[6], x[5], VMESH_REGION, r, r->quad_listing());
  side->elem[0].set(VMESH_ELEM_HEXA, h), side->elem[1].set(VMESH_ELEM_WEDGE, w);
  vmesh_face_rec* f = vmesh_create_face(x[4], x[5], apex, VMESH_REGION, r, r->face_listing(),
                                        vmesh_mesh.region_face_pool);
  f->elem[0].set(VMESH_ELEM_PYRAM, p), f->elem[1].set(VMESH_ELEM_TETRA, t);
  vmesh_link_region_neighbours(r);
  using link = std::pair<int, void*>;
  const link none{VMESH_ELEM_NONE, nullptr};
  EXPECT_EQ(slot(h->side[1]), (link{VMESH_ELEM_PYRAM, p})) << "hexa top";
  EXPECT_EQ(slot(p->side[0]), (link{VMESH_ELEM_HEXA, h})) << "pyramid base";
  EXPECT_EQ(slot(h->side[3]), (link{VMESH_ELEM_WEDGE, w})) << "hexa side over nodes 1 2";
  // The wedge's quadrilateral opposite its bottom node 2 (w0).
  EXPECT_EQ(slot(w->side[4]), (link{VMESH_ELEM_HEXA, h})) << "wedge side opposite node 2";
  EXPECT_EQ(slot(p->side[1]), (link{VMESH_ELEM_TETRA, t})) << "pyramid triangle over base nodes 0 1";
  EXPECT_EQ(slot(vmesh_tetra_side(t, 3)), (link{VMESH_ELEM_PYRAM, p})) << "tetra side opposite its fourth node";
  EXPECT_EQ(slot(h->side[0]), (link{VMESH_ELEM_HEXA, below})) << "link across a face without a record";
  for (int k : {2, 4, 5}) EXPECT_EQ(slot(h->side[k]), none) << "hexa side " << k;
  for (int k : {2, 3, 4}) EXPECT_EQ(slot(p->side[k]), none) << "pyramid side " << k;
  for (int k : {0, 1, 2, 3}) EXPECT_EQ(slot(w->side[k]), none) << "wedge side " << k;
  vmesh_release_region_listings(r);
}

TEST_F(NeighbourLinks, HexaSidesFollowTheirNodeTests) {
  vmesh_region_rec* r = vmesh_create_region(1);
  vmesh_register_entity(VMESH_REGION, r);
  vmesh_node_rec* x[8];
  for (int k = 0; k < 8; ++k) {
    const double p[3] = {static_cast<double>((k % 4 == 1 || k % 4 == 2) ? 1 : 0),
                         static_cast<double>((k % 4 >= 2) ? 1 : 0), static_cast<double>(k / 4)};
    x[k] = vmesh_create_node(p, nullptr, VMESH_REGION, nullptr, nullptr);
  }
  vmesh_hexa_rec* h = vmesh_create_hexa(x, VMESH_REGION, r, nullptr);
  const int sides[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (int k = 0; k < 6; ++k) {
    vmesh_quad_rec* q = vmesh_create_quad(x[sides[k][0]], x[sides[k][1]], x[sides[k][2]], x[sides[k][3]],
                                          VMESH_REGION, r, nullptr);
    q->elem[0].set(VMESH_ELEM_HEXA, h);
    vmesh_neighbour_quad_elems(q);
    ASSERT_NE(h->side[k], nullptr) << "side " << k;
    EXPECT_EQ(h->side[k]->type, VMESH_ELEM_NONE) << "side " << k;
    int set = 0;
    for (auto* l : h->side) set += l != nullptr;
    EXPECT_EQ(set, k + 1) << "side " << k << " filled another slot";
  }
}

TEST_F(NeighbourLinks, EdgeSplitThroughItsMidNodeKeepsAreaAndOrientation) {
  vmesh_node_rec *a = node(0, 0), *b = node(2, 0), *c = node(2, 2), *d = node(0, 2);
  face(a, b, c);
  face(a, c, d);
  vmesh_edge_rec* diagonal = vmesh_find_edge(a, c);
  ASSERT_EQ(vmesh_split_edge_faces(diagonal), 1);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 4);
  vmesh_node_rec* mid = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, -1));
  expect_vec(mid->point, {1, 1, 0}, 1e-12, "mid node");
  EXPECT_NEAR(mid->position->u, 0.5, 1e-12);
  EXPECT_EQ(mid->num_edges, 4);
  EXPECT_NEAR(mesh_area(), 4.0, 1e-12);
  expect_consistent();
}

TEST_F(NeighbourLinks, EdgeSplitOfATriangleAndAQuad) {
  vmesh_node_rec *a = node(0, 0), *b = node(1, 0), *c = node(1, 1), *d = node(0, 1), *e = node(0.5, 2);
  quad(a, b, c, d);
  face(d, c, e);
  ASSERT_EQ(vmesh_split_edge_face_quad(vmesh_find_edge(c, d)), 1);
  EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), 0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 5);
  EXPECT_NEAR(mesh_area(), 1.5, 1e-12);
  expect_consistent();
}

// The quad named first on the edge: the mid node fans three triangles over the quad's side.
TEST_F(NeighbourLinks, EdgeSplitOfAQuadAndATriangle) {
  vmesh_node_rec *a = node(0, 0), *b = node(1, 0), *c = node(1, 1), *d = node(0, 1), *e = node(0.5, 2);
  quad(a, b, c, d);
  face(d, c, e);
  vmesh_edge_rec* cd = vmesh_find_edge(c, d);
  ASSERT_EQ(vmesh_split_edge_quad_face(cd), 1);
  EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), 0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 5);
  vmesh_node_rec* mid = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, -1));
  expect_vec(mid->point, {0.5, 1, 0}, 1e-12, "mid node");
  EXPECT_EQ(mid->num_edges, 5) << "joined to the apex and to all four quad corners";
  for (vmesh_node_rec* x : {a, b, c, d, e}) EXPECT_NE(vmesh_find_edge(mid, x), nullptr);
  EXPECT_EQ(vmesh_find_edge(c, d), nullptr) << "the split edge is gone";
  EXPECT_NEAR(mesh_area(), 1.5, 1e-12);
  expect_consistent();
}

TEST_F(NeighbourLinks, SplitWithoutAMidNodeLeavesTheMesh) {
  // Side 1 (u = 0) collapsed: no derivative at the mean parameters (0, 0.5). The fixture's
  // square goes first: the registry's reset frees it.
  for (vmesh_surface_rec* q : listed) vmesh_destroy_surface_mesh(q);
  listed.clear();
  reset();
  vmesh_destroy_mesh();
  vmesh_create_mesh_pools(4);
  vmesh_vertex_rec *a = vertex({0, 0, 0}), *b = vertex({0, 0, 0}), *c = vertex({2, 2, 0}), *d = vertex({2, 0, 0});
  make_current(surface(1, {line(a, d, 1), line(a, b, 1), line(c, b, 1), line(d, c, 1)}, {0, 0, 1, 0}));
  vmesh_node_rec *p = node(0, 0), *q = node(0, 0), *r = node(1, 0.5), *t = node(-1, 0.5);
  q->position->v = 1.0;
  p->position->u = q->position->u = 0.0;
  face(p, r, q);
  face(q, t, p);
  vmesh_edge_rec* e = vmesh_find_edge(p, q);
  EXPECT_EQ(vmesh_split_edge_faces(e), 0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 2);
  EXPECT_EQ(vmesh_current.nodes->count, 4);
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_create_midside_node(p, q, 0, 0, 1); }).number, 3638);
}

TEST_F(NeighbourLinks, MidsideNodeWeights) {
  vmesh_node_rec *a = node(0, 0), *b = node(2, 0);
  struct Case {
    double wa, wb, x;
  };
  for (const Case& c : {Case{0, 0, 1.0}, Case{2, 2, 1.0}, Case{9, 1, 0.2}}) {
    vmesh_node_rec* m = vmesh_create_midside_node(a, b, c.wa, c.wb, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->point[0], c.x, 1e-12) << c.wa << ", " << c.wb;
    EXPECT_EQ(m->type, VMESH_SURFACE);
    expect_vec(m->position->n, {0, 0, 1}, 1e-12, "normal");
  }
}

TEST_F(NeighbourLinks, QuadDiagonalByMode) {
  struct Case {
    int mode;
    double px, py;
    int corner;  // the diagonal's corner
  };
  double x = 0.0;
  for (const Case& c : {Case{1, 0, 0, 0}, Case{-1, 0, 0, 1}, Case{2, 1.5, 0.1, 1}, Case{2, 0.5, 0, 0}}) {
    vmesh_quad_rec* q = quad(node(x, 0), node(x + 1, 0), node(x + 1, 1), node(x, 1));
    const double point[3] = {x + c.px, c.py, 0};
    vmesh_apply_quad_diagonal(q, c.mode, point);
    EXPECT_EQ(q->id, 0) << "mode " << c.mode;
    EXPECT_NE(vmesh_find_edge(q->node[c.corner], q->node[c.corner + 2]), nullptr) << "mode " << c.mode;
    x += 2.0;
  }
  EXPECT_NEAR(mesh_area(), 4.0, 1e-13);
  expect_consistent();
}

TEST_F(NeighbourLinks, ReconnectingAnEdge) {
  vmesh_node_rec *a = node(0, 0), *b = node(1, 0), *c = node(1, 1);
  vmesh_edge_rec* e = edge(a, b);
  vmesh_reconnect_edge(e, b, a);
  EXPECT_EQ(e->node[0], b);
  EXPECT_EQ(e->node[1], a);
  EXPECT_EQ(a->num_edges, 1);
  EXPECT_EQ(b->num_edges, 1);
  vmesh_reconnect_edge(e, b, c);
  EXPECT_EQ(e->node[1], c);
  EXPECT_EQ(a->num_edges, 0);
  EXPECT_EQ(a->edges, nullptr);
  EXPECT_EQ(c->num_edges, 1);
  EXPECT_EQ(vmesh_find_edge(b, c), e);
}

TEST_F(NeighbourLinks, WedgeQualityIsTheMeanSideQualityTimesTheMeanTriangleQuality) {
  vmesh_node_rec* n[6];
  const double h = std::sqrt(3.0) / 2;
  const double base[3][2] = {{0, 0}, {1, 0}, {0.5, h}};
  for (int k = 0; k < 6; ++k) n[k] = node(base[k % 3][0], base[k % 3][1], k < 3 ? 0.0 : 1.0, VMESH_REGION);
  vmesh_wedge_rec w{};
  for (int k = 0; k < 6; ++k) w.node[k] = n[k];
  vmesh_quad_rec side{};
  side.id = -1;
  side.type = VMESH_REGION;
  side.node[0] = n[0], side.node[1] = n[1], side.node[2] = n[4], side.node[3] = n[3];
  const double q = vmesh_get_convex_quad_map_quality(&side);
  ASSERT_GT(q, 0.0);
  EXPECT_NEAR(vmesh_get_wedge_quality(&w), q, 1e-7);  // triangle quality 1 to the constant's digits
  // A flat top triangle ends the rating.
  n[5]->point[0] = 0.5, n[5]->point[1] = 0.0;
  EXPECT_EQ(vmesh_get_wedge_quality(&w), 0.0);
}

}  // namespace
}  // namespace vmesh_test
