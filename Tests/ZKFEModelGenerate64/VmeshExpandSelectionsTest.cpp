// VMESH_EXPAND_SELECTIONS on a mesher model of vertices, curves and an interface: the
// expanded node lists, their data items, the naming modes and the build-once rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_expand.h"
#include "Vmesh/zelto_interface.h"

namespace {

// Builds a small mesher model in the global registry, fills node id lists under the entities'
// names, expands them by command or direct call, and compares the resulting lists id by id, order
// included. Entities are created from the bottom up, because curves look up their end vertices by
// id and interfaces take finished records. The own lists have to be filled before the first
// expansion, since an expanded list is not rebuilt later. The naming mode stays on the generator
// between runs, so a later command may leave it out.
char* text(const char* s) {
  char* out = new char[std::strlen(s) + 1];
  std::strcpy(out, s);
  return out;
}

// Vertices 1, 2, 4; curve 3 from 1 to 2 with vertex 4 fixed to it and curve 5 (from 4 to
// 2) fixed below it; interface 6 between curves 3 and 5 and interface 7 between 1 and 1.
class VmeshExpandSelectionsTest : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    // The registry and the model are global, so both are reset before the ids are used again.
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
    for (int id : {1, 2, 4}) {
      vmesh_vertex_rec* v = vmesh_create_vertex(id);
      vmesh_register_entity(VMESH_VERTEX, v);
    }
    c3 = curve(3, 1, 2);
    c5 = curve(5, 4, 2);
    vmesh_add_item_to_head(&c3->fixed_vertices, vmesh_get_vertex_by_id(4));
    vmesh_add_item_to_head(&c3->subcurves, c5);
    interface(6, VMESH_CURVE, c3, c5);
    interface(7, VMESH_VERTEX, vmesh_get_vertex_by_id(1), vmesh_get_vertex_by_id(1));
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the mesher's model first, the generator fixture last.
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
    GeneratorTest::TearDown();
  }
  static vmesh_curve_rec* curve(int id, int a, int b) {
    vmesh_curve_rec* c = vmesh_create_curve(id);
    // The vertices must already be registered, as they are found by id.
    c->vertex1 = vmesh_get_vertex_by_id(a), c->vertex2 = vmesh_get_vertex_by_id(b);
    vmesh_insert_curve(c);
    return c;
  }
  // One kind holds for both sides, and the sides are untyped pointers, so a and b must both be
  // records of that kind.
  static void interface(int id, int kind, void* a, void* b) {
    vmesh_interface_rec* i = vmesh_create_interface(id);
    vmesh_set_interface_sides(i, kind, a, b);
    vmesh_register_entity(VMESH_INTERFACE, i);
  }
  // The own node lists as the mesh transfer fills them, under the default names.
  static void own_lists() {
    // Apart from 40, the tens digit of a node id is the number of its entity, so an expected list
    // shows where each id came from. Node 40 is in the lists of both vertex 4 and curve 3, to test
    // that repeats are dropped.
    for (auto [name, ids] : std::vector<std::pair<const char*, std::vector<int>>>{
             {"$N$V1", {10}}, {"$N$V2", {20}}, {"$N$V4", {40}}, {"$N$C3", {31, 32, 40}}, {"$N$C5", {51}},
             {"$N$I6", {60}}, {"$N$I7", {70}}})
      for (int id : ids) zelto_add_selection_id(name, id, 1);
  }
  vmesh_curve_rec* c3 = nullptr;
  vmesh_curve_rec* c5 = nullptr;
};

TEST_F(VmeshExpandSelectionsTest, AutomaticCurveTakesItsEndsFixedVerticesAndSubcurvesOnce) {
  own_lists();
  const zk_test::Raised r = run("VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC CURVE 3\n");
  ASSERT_EQ(r.number, -1) << r.text;
  // Start vertex 10, own 31 32 40, end vertex 20; fixed vertex 4 would add 40 again and is
  // skipped; of curve 5's 40 51 20 only 51 is new.
  EXPECT_EQ(ids("$N$C3_&T"), (std::vector<int>{10, 31, 32, 40, 20, 51})) << "start, own, end, curve 5; 40 once";
  EXPECT_EQ(ids("$N$C5_&T"), (std::vector<int>{40, 51, 20})) << "the fixed curve is expanded on the way";
  EXPECT_GE(attr("SELECTION_IDS_$N$C3_&T"), 1);
  EXPECT_GE(attr("SELECTION_IDS_$N$C5_&T"), 1);
}

TEST_F(VmeshExpandSelectionsTest, AnExpandedListIsBuiltOnce) {
  own_lists();
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC CURVE 5\n").number, -1);
  // Added after curve 5 was expanded: a rebuild would bring 52 into both lists checked below.
  zelto_add_selection_id("$N$C5", 52, 1);
  // No PROP_GENERATION here: the automatic mode of the first run still holds, or the unnamed
  // curves would not be expanded.
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS CURVE 5 CURVE 3\n").number, -1);
  EXPECT_EQ(ids("$N$C5_&T"), (std::vector<int>{40, 51, 20})) << "the grown own list is not taken again";
  EXPECT_EQ(ids("$N$C3_&T"), (std::vector<int>{10, 31, 32, 40, 20, 51})) << "the existing expansion is taken in";
}

TEST_F(VmeshExpandSelectionsTest, InterfacesKeepRepeatedIds) {
  own_lists();
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC INTERFACE 7 INTERFACE 6\n").number, -1);
  EXPECT_EQ(ids("$N$I7_&T"), (std::vector<int>{70, 10, 10})) << "own, then both vertex sides";
  // Own 60, then the six ids of curve 3's expansion and the three of curve 5's, so 40, 51 and 20
  // appear twice. Curves drop repeats, interfaces do not.
  EXPECT_EQ(ids("$N$I6_&T"), (std::vector<int>{60, 10, 31, 32, 40, 20, 51, 40, 51, 20}));
}

TEST_F(VmeshExpandSelectionsTest, AllExpandsEveryCurveAndInterface) {
  own_lists();
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC EXPAND_SUFFIX \"_all\" ALL\n").number, -1);
  for (const char* name : {"$N$C3_all", "$N$C5_all", "$N$I6_all", "$N$I7_all"})
    EXPECT_FALSE(ids(name).empty()) << name;
  // The given suffix replaces the default one, so no list appears under the default name.
  EXPECT_TRUE(ids("$N$C3_&T").empty());
}

// Without AUTOMATIC an entity needs its own node selection name; in SEMIAUTOMATIC mode
// vertices without one still have their default names.
TEST_F(VmeshExpandSelectionsTest, NamingModesDecideWhatIsExpanded) {
  own_lists();
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS PROP_GENERATION NONE CURVE 3\n").number, -1);
  // Asks for the list itself, because an expanded list can exist and be empty, which the ids alone
  // would not show.
  EXPECT_EQ((list<AB_UM<int, int>>("$N$C3_&T")), nullptr) << "nothing is created";
  c3->node_prop = text("edge");
  // With a name of its own the curve reads this list instead of its default one, so 31 and 32 do
  // not appear below.
  zelto_add_selection_id("edge", 33, 1);
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS PROP_GENERATION SEMIAUTOMATIC CURVE 3\n").number, -1);
  // 40 now comes last: the list "edge" lacks it, so it enters only with fixed vertex 4, after both
  // ends.
  EXPECT_EQ(ids("edge_&T"), (std::vector<int>{10, 33, 20, 40})) << "curve 5 has no name: left out";
  // The list keeps the case of the name, while the data item's name is in capitals.
  EXPECT_GE(attr("SELECTION_IDS_EDGE_&T"), 1);
}

TEST_F(VmeshExpandSelectionsTest, EntitiesThatCannotBeFoundChangeNothing) {
  own_lists();
  // Direct calls bypass the command's options, so the naming mode is set by hand; under this value
  // the unnamed curve 5 is expanded by its default name.
  generator().prop_generation = 2;
  EXPECT_EQ(zelto_expand_curve_selection(99, nullptr), 0);
  EXPECT_EQ(zelto_expand_interface_selection(99, nullptr), 0);
  EXPECT_EQ(zelto_expand_surface_selection(1, nullptr), 0);
  // The record is used although no curve has the id 0.
  EXPECT_EQ(zelto_expand_curve_selection(0, c5), 1) << "a record given directly";
  EXPECT_EQ(ids("$N$C5_&T"), (std::vector<int>{40, 51, 20}));
  // Unknown ids in the command are passed over without raising an error.
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS CURVE 99 REGION 1\n").number, -1);
}

TEST_F(VmeshExpandSelectionsTest, RegionTakesItsFixedCurvesAndVertices) {
  vmesh_region_rec* r = vmesh_create_region(8);
  vmesh_add_item_to_head(&r->fixed_vertices, vmesh_get_vertex_by_id(4));
  vmesh_add_item_to_head(&r->fixed_curves, c3);
  vmesh_register_entity(VMESH_REGION, r);
  own_lists();
  zelto_add_selection_id("$N$R8", 80, 1);
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC REGION 8\n").number, -1);
  // Own 80, then the whole expansion of curve 3. Vertex 4 comes after the curves, so its 40 is
  // already present and stays in the curve's place.
  EXPECT_EQ(ids("$N$R8_&T"), (std::vector<int>{80, 10, 31, 32, 40, 20, 51}));
  EXPECT_FALSE(ids("$N$C3_&T").empty()) << "the fixed curve was expanded on the way";
}

TEST_F(VmeshExpandSelectionsTest, AnEntityWithoutListsGetsAnEmptyExpandedList) {
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC CURVE 5\n").number, -1);
  // No own lists were filled, yet the list and its data item are made; in mode NONE the list
  // itself is missing.
  ASSERT_NE((list<AB_UM<int, int>>("$N$C5_&T")), nullptr);
  EXPECT_TRUE(ids("$N$C5_&T").empty());
  EXPECT_GE(attr("SELECTION_IDS_$N$C5_&T"), 1);
}

TEST_F(VmeshExpandSelectionsTest, PatchesAndSurfacesTakeTheirOutlineAndWhatIsFixedInside) {
  // Patch 9 bounded by curve 3 with curve 5 and vertex 4 fixed inside; surface 11 on
  // curves 3 and 5 with vertex 4 fixed to it and surface 12 fixed to it; region 8 bounded
  // by both; interface 13 between the patch and the surface.
  vmesh_patch_rec* p = vmesh_create_patch(9);
  vmesh_add_item_to_head(&p->curves_pos, c3);
  // Items go in at the head, so adding 2 before 1 leaves the list reading 1, 2.
  for (int id : {2, 1}) vmesh_add_item_to_head(&p->vertices, vmesh_get_vertex_by_id(id));
  vmesh_add_item_to_head(&p->fixed_curves, c5);
  vmesh_add_item_to_head(&p->fixed_vertices, vmesh_get_vertex_by_id(4));
  vmesh_register_entity(VMESH_PATCH, p);
  vmesh_surface_rec* s = vmesh_create_surface(11);
  s->curve[0] = c3, s->curve[1] = c5;
  s->vertex[0] = vmesh_get_vertex_by_id(1), s->vertex[1] = vmesh_get_vertex_by_id(2);
  vmesh_add_item_to_head(&s->fixed_vertices, vmesh_get_vertex_by_id(4));
  vmesh_surface_rec* inner = vmesh_create_surface(12);
  vmesh_add_item_to_head(&s->fixed_surfaces, inner);
  vmesh_register_entity(VMESH_SURFACE, s);
  vmesh_register_entity(VMESH_SURFACE, inner);
  vmesh_region_rec* r = vmesh_create_region(8);
  vmesh_add_item_to_head(&r->boundary_patches, p);
  vmesh_add_item_to_head(&r->boundary_surfaces, s);
  vmesh_register_entity(VMESH_REGION, r);
  interface(13, VMESH_PATCH, p, p);
  own_lists();
  // own_lists covers only the fixture's entities, so those made here need their lists added
  // separately.
  for (auto [name, id] : std::vector<std::pair<const char*, int>>{{"$N$P9", 90}, {"$N$S11", 110}, {"$N$S12", 120},
                                                                  {"$N$R8", 80}, {"$N$I13", 130}})
    zelto_add_selection_id(name, id, 1);
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC REGION 8 INTERFACE 13\n").number, -1);
  EXPECT_EQ(ids("$N$P9_&T"), (std::vector<int>{90, 10, 31, 32, 40, 20, 51}));
  // Own 110, curve 3's expansion, then 51 as the only new id of curve 5, and last 120 from the
  // surface fixed inside.
  EXPECT_EQ(ids("$N$S11_&T"), (std::vector<int>{110, 10, 31, 32, 40, 20, 51, 120}));
  // Surfaces are taken before patches: surface 11 brings all its ids first, which leaves only the
  // patch's own 90 to add.
  EXPECT_EQ(ids("$N$R8_&T"), (std::vector<int>{80, 110, 10, 31, 32, 40, 20, 51, 120, 90}));
  // Both sides are the same patch, so its seven ids follow 130 twice.
  EXPECT_EQ(ids("$N$I13_&T"), (std::vector<int>{130, 90, 10, 31, 32, 40, 20, 51, 90, 10, 31, 32, 40, 20, 51}));
  EXPECT_GE(attr("SELECTION_IDS_$N$P9_&T"), 1);
  // Surface 12 was not named in the command; it was expanded because surface 11 holds it.
  EXPECT_GE(attr("SELECTION_IDS_$N$S12_&T"), 1);
}

}  // namespace

namespace {

// Shell 9 bounded by curve 3 (positive) and curve 5 (negative) with vertex 4 fixed in it,
// inside region 8 together with its interface 6 turned into shell sides.
TEST_F(VmeshExpandSelectionsTest, ShellTakesItsBoundaryAndFixedEntitiesAndARegionItsShells) {
  vmesh_shell_rec* h = vmesh_create_shell(9);
  vmesh_add_item_to_head(&h->curves_pos, c3);
  // Id 51 belongs to curve 5 alone, so finding it in the shell's list shows that negative boundary
  // curves are taken as well as positive ones.
  vmesh_add_item_to_head(&h->curves_neg, c5);
  vmesh_add_item_to_head(&h->vertices, vmesh_get_vertex_by_id(2));
  vmesh_add_item_to_head(&h->vertices, vmesh_get_vertex_by_id(1));
  vmesh_add_item_to_head(&h->fixed_vertices, vmesh_get_vertex_by_id(4));
  vmesh_register_entity(VMESH_SHELL, h);
  vmesh_region_rec* r = vmesh_create_region(8);
  vmesh_add_item_to_head(&r->boundary_shells, h);
  vmesh_register_entity(VMESH_REGION, r);
  interface(11, VMESH_SHELL, h, h);
  own_lists();
  zelto_add_selection_id("$N$H9", 90, 1);
  zelto_add_selection_id("$N$R8", 80, 1);
  ASSERT_EQ(run("VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC REGION 8 INTERFACE 11\n").number, -1);
  EXPECT_EQ(ids("$N$H9_&T"), (std::vector<int>{90, 10, 31, 32, 40, 20, 51})) << "own, curve 3, curve 5, vertices";
  EXPECT_EQ(ids("$N$R8_&T"), (std::vector<int>{80, 90, 10, 31, 32, 40, 20, 51}));
  // Interface 11 has no own list, so the count is twice the shell's seven ids: 7 + 7 = 14.
  EXPECT_EQ(ids("$N$I11_&T").size(), 14u) << "both shell sides expanded";
  EXPECT_EQ(zelto_expand_shell_selection(77, nullptr), 0);
  // The shell is already expanded by the command above, and the call still reports 1.
  EXPECT_EQ(zelto_expand_shell_selection(9, nullptr), 1);
}

}  // namespace
