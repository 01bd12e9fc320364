// The neighbourhood marks of the tetrahedral front on the two lips of a slit: the lower
// lip E (corners a, b, c, d) and the upper lip R (corners a', b, c, d') coincide and share
// only the tip curve T = b-c; their side curves a-b / a'-b and d-c / d'-c and their mouth
// curves a-d / a'-d' coincide in pairs. R carries a fixed curve and a fixed vertex (a child
// of a physical parent vertex), and a third surface X coincides with E without bounding
// the region.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

int mark(const void* e) { return vmesh_get_mesh_entity(e)->neighbourhood_mark; }

// A mesh item (face, edge or node) owned by the entity.
template <class Item>
Item owned_by(int type, void* entity) {
  Item item{};
  item.type = type;
  item.entity = entity;
  return item;
}

class VmeshTetraMark : public ::testing::Test {
 protected:
  void SetUp() override {
    vmesh_create_mesh_pools(16);
    vmesh_front_state = vmesh_front_state_rec{};
    int id = 0;
    for (vmesh_vertex_rec* v : {&a, &b, &c, &d, &a2, &d2, &fixed_parent, &fixed_child}) v->id = ++id;
    fixed_child.parent = &fixed_parent;
    id = 0;
    for (vmesh_curve_rec* k : {&T, &eL1, &eL2, &mL, &eU1, &eU2, &mU, &fixed_curve}) k->id = ++id;
    E.id = 1, R.id = 2, X.id = 3;
    join(&T, &b, &c);
    join(&eL1, &a, &b), join(&eL2, &d, &c), join(&mL, &a, &d);
    join(&eU1, &a2, &b), join(&eU2, &d2, &c), join(&mU, &a2, &d2);
    coincide(&eL1, &eU1), coincide(&eL2, &eU2), coincide(&mL, &mU), coincide(&a, &a2), coincide(&d, &d2);
    sheet(&E, {&eL1, &mL, &eL2, &T}, {&a, &d, &c, &b});
    sheet(&R, {&eU1, &mU, &eU2, &T}, {&a2, &d2, &c, &b});
    add(&R.fixed_curves, &fixed_curve);
    add(&R.fixed_vertices, &fixed_child);
    add(&E.coincide_surfaces, &R), add(&R.coincide_surfaces, &E);
    add(&E.coincide_surfaces, &X), add(&X.coincide_surfaces, &E);
    for (const void* e : everything())
      if (e != &X) vmesh_get_mesh_entity(e)->boundary_mark = 1;
  }
  void TearDown() override {
    for (vmesh_list_rec** l : lists) *l = vmesh_destroy_list(*l);
    vmesh_destroy_mesh();
    vmesh_front_state = vmesh_front_state_rec{};
  }

  void add(vmesh_list_rec** list, void* item) {
    vmesh_add_item_to_head(list, item);
    lists.push_back(list);
  }
  void join(vmesh_curve_rec* k, vmesh_vertex_rec* v1, vmesh_vertex_rec* v2) {
    k->vertex1 = v1, k->vertex2 = v2;
    add(&v1->bounded_curves, k), add(&v2->bounded_curves, k);
  }
  template <class T>
  void coincide(T* x, T* y) {
    add(&x->coinciding, y), add(&y->coinciding, x);
  }
  void sheet(vmesh_surface_rec* s, std::vector<vmesh_curve_rec*> curves, std::vector<vmesh_vertex_rec*> corners) {
    for (int i = 0; i < 4; ++i) {
      s->curve[i] = curves[i], s->vertex[i] = corners[i];
      add(&curves[i]->bounded_surfaces, s);
    }
  }
  std::vector<const void*> everything() const {
    return {&a, &b, &c, &d, &a2, &d2, &fixed_parent, &fixed_child, &T, &eL1, &eL2, &mL,
            &eU1, &eU2, &mU, &fixed_curve, &E, &R, &X};
  }
  // The entities carrying the mark, by name.
  std::string marked() const {
    const char* names[] = {"a", "b", "c", "d", "a'", "d'", "fixed parent", "fixed child", "T", "a-b", "d-c",
                           "a-d", "a'-b", "d'-c", "a'-d'", "fixed curve", "E", "R", "X"};
    std::string out;
    const auto all = everything();
    for (size_t i = 0; i < all.size(); ++i)
      if (mark(all[i]) != 0) out += std::string(out.empty() ? "" : ", ") + names[i];
    return out;
  }

  vmesh_vertex_rec a, b, c, d, a2, d2, fixed_parent, fixed_child;
  vmesh_curve_rec T, eL1, eL2, mL, eU1, eU2, mU, fixed_curve;
  vmesh_surface_rec E, R, X;
  std::vector<vmesh_list_rec**> lists;
};

// A face of the lower lip marks the upper lip with everything of it that the lower lip
// does not share: the tip T and its ends stay free, and so does X, which bounds nothing.
// Marking is idempotent: twice with 1 and once with 0 leaves nothing marked.
TEST_F(VmeshTetraMark, FaceOfOneLipMarksTheOtherLipBarTheSharedTip) {
  vmesh_face_rec f = owned_by<vmesh_face_rec>(VMESH_SURFACE, &E);
  vmesh_mark_face_owner(&f, 1);
  EXPECT_EQ(marked(), "a', d', fixed parent, a'-b, d'-c, a'-d', fixed curve, R");
  EXPECT_EQ(vmesh_front_state.entity_mark, 1);
  // The fixed vertex is marked through its physical parent and read back through it.
  EXPECT_EQ(vmesh_get_owner_mark(VMESH_VERTEX, &fixed_child), 1);
  EXPECT_EQ(vmesh_get_owner_mark(VMESH_SURFACE, &E), 0);
  vmesh_mark_face_owner(&f, 1);
  vmesh_mark_face_owner(&f, 0);
  EXPECT_EQ(marked(), "");
}

TEST_F(VmeshTetraMark, RegionFaceMarksNothing) {
  vmesh_region_rec region;
  vmesh_face_rec f = owned_by<vmesh_face_rec>(VMESH_REGION, &region);
  vmesh_mark_face_owner(&f, 1);
  EXPECT_EQ(marked(), "");
  EXPECT_EQ(vmesh_front_state.entity_mark, 0);
}

// The stop flag of a surface keeps the marking from its curves and vertices; that of a
// curve keeps it from the curve's ends.
TEST_F(VmeshTetraMark, StopFlagsEndTheSpread) {
  R.smoothness_exempt = 1;
  vmesh_mark_surface_neighbourhood(&E, nullptr, 1);
  EXPECT_EQ(marked(), "R");
  vmesh_mark_surface_neighbourhood(&E, nullptr, 0);
  R.smoothness_exempt = 0;
  eU1.straight_exempt = 1;
  vmesh_edge_rec e = owned_by<vmesh_edge_rec>(VMESH_CURVE, &eL1);
  vmesh_mark_curve_neighbourhood(&eL1, &a, 1);  // restricted at a: the lips themselves stay out
  EXPECT_EQ(marked(), "a'-b");
  vmesh_mark_curve(&eU1, 0);
  // Restricted at b, the partner curve that ends at b is left to the curves of b.
  vmesh_mark_curve_neighbourhood(&eL1, &b, 1);
  EXPECT_EQ(marked(), "");
  eU1.straight_exempt = 0;
  // Unrestricted, an edge on a side curve reaches the partner curve's far end and, through
  // the lower lip it bounds, the upper lip.
  vmesh_mark_edge_owner(&e, 1);
  EXPECT_EQ(marked(), "a', d', fixed parent, a'-b, d'-c, a'-d', fixed curve, R");
}

// The tip bounds both lips: an edge on it marks neither lip's partner.
TEST_F(VmeshTetraMark, EdgeOnTheSharedTipMarksNothing) {
  vmesh_edge_rec e = owned_by<vmesh_edge_rec>(VMESH_CURVE, &T);
  vmesh_mark_edge_owner(&e, 1);
  EXPECT_EQ(marked(), "");
}

// A node on the mouth vertex a marks its coinciding vertex a' and, through the curves at
// a, the partner curves and their far ends; the lips are not reached from a vertex.
TEST_F(VmeshTetraMark, NodeOnAMouthVertexMarksThePartnerCurvesOnly) {
  vmesh_node_rec n = owned_by<vmesh_node_rec>(VMESH_VERTEX, &a);
  vmesh_mark_node_owner(&n, 1);
  EXPECT_EQ(marked(), "a', d', a'-b, a'-d'");
  vmesh_mark_node_owner(&n, 0);
  EXPECT_EQ(marked(), "");
}

// A base face marks what its face, edges and nodes mark together, items of the region
// and missing ones adding nothing; marking with 0 takes it all back.
TEST_F(VmeshTetraMark, BaseFaceMarksWhatItsItemsMark) {
  vmesh_region_rec region;
  vmesh_face_rec inner_face = owned_by<vmesh_face_rec>(VMESH_REGION, &region);
  vmesh_face_rec lip_face = owned_by<vmesh_face_rec>(VMESH_SURFACE, &E);
  vmesh_edge_rec inner = owned_by<vmesh_edge_rec>(VMESH_REGION, &region);
  vmesh_edge_rec tip = owned_by<vmesh_edge_rec>(VMESH_CURVE, &T);
  vmesh_node_rec inner_node = owned_by<vmesh_node_rec>(VMESH_REGION, &region);
  vmesh_node_rec mouth = owned_by<vmesh_node_rec>(VMESH_VERTEX, &a);
  const struct {
    vmesh_face_rec* face;
    vmesh_edge_rec* edges[3];
    vmesh_node_rec* nodes[3];
    const char* want;
  } cases[] = {
      {&inner_face, {&inner, &inner, &inner}, {&inner_node, &inner_node, &inner_node}, ""},
      {&inner_face, {&inner, &tip, nullptr}, {&inner_node, nullptr, &mouth}, "a', d', a'-b, a'-d'"},
      {&lip_face, {&inner, &inner, &tip}, {&inner_node, &inner_node, &inner_node},
       "a', d', fixed parent, a'-b, d'-c, a'-d', fixed curve, R"},
  };
  for (const auto& c : cases) {
    vmesh_front_state.entity_mark = 0;
    vmesh_mark_base_face_neighbourhood(c.face, c.edges, c.nodes, 1);
    EXPECT_EQ(marked(), c.want);
    EXPECT_EQ(vmesh_front_state.entity_mark, *c.want != 0 ? 1 : 0) << c.want;
    vmesh_mark_base_face_neighbourhood(c.face, c.edges, c.nodes, 0);
    EXPECT_EQ(marked(), "") << c.want;
  }
}

// An entity whose partner bounds the region and is unmarked lies on another part of the
// boundary than what is marked; X counts only when bounding is not asked for.
TEST_F(VmeshTetraMark, UnmarkedPartnersAreFound) {
  EXPECT_EQ(vmesh_check_owner_related_unmarked(VMESH_SURFACE, &E, 1), 1);
  EXPECT_EQ(vmesh_check_owner_related_unmarked(VMESH_CURVE, &eL1, 1), 1);
  EXPECT_EQ(vmesh_check_owner_related_unmarked(VMESH_CURVE, &T, 1), 0);
  vmesh_face_rec f = owned_by<vmesh_face_rec>(VMESH_SURFACE, &E);
  vmesh_mark_face_owner(&f, 1);
  EXPECT_EQ(vmesh_check_owner_related_unmarked(VMESH_SURFACE, &E, 1), 0);
  EXPECT_EQ(vmesh_check_owner_related_unmarked(VMESH_SURFACE, &E, 0), 1);
  EXPECT_EQ(vmesh_check_owner_related_unmarked(VMESH_CURVE, &eL1, 1), 0);
  EXPECT_EQ(vmesh_check_owner_related_unmarked(VMESH_VERTEX, &a, 1), 0);
  EXPECT_EQ(vmesh_check_owner_related_unmarked(VMESH_VERTEX, &d, 1), 0);
  vmesh_mark_face_owner(&f, 0);
}

}  // namespace
