// Vertices of the mesher's model: initial values, fixing chains, parameter searches,
// removal links and the stream record, read from fixtures built from the layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshModelFixture.h"
#include "VmeshRaised.h"
#include "VmeshStreamBytes.h"

namespace {

using zk_test::Bytes;
using zk_test::StreamReader;
using zk_test::vmesh_raised;
using zk_test::written;

// Each test fills the global registry and model prepared by the base fixture. The derived fixture
// adds a known default size and short helpers for building vertices and vertex-to-vertex fixings.
class VmeshVertexTest : public zk_test::VmeshModelTest {
 protected:
  void SetUp() override {
    VmeshModelTest::SetUp();
    // The default mesh size as the option pass leaves it.
    saved_size = vmesh_settings.eff_default_size;
    // New vertices take their control point size from this setting, so it must be fixed before a
    // test creates one. The first test reads it back as 3.0f. It is a global outside the registry,
    // hence the separate save and restore.
    vmesh_settings.eff_default_size = 3.0;
  }
  void TearDown() override {
    VmeshModelTest::TearDown();
    vmesh_settings.eff_default_size = saved_size;
  }
  // Creation alone leaves the vertex out of the registry. Without the registration at the end,
  // lookups by id, entity counts and stream references could not find it.
  static vmesh_vertex_rec* vertex(int id, double x = 0, double y = 0, double z = 0) {
    vmesh_vertex_rec* v = vmesh_create_vertex(id);
    v->ctrl_point->x = x, v->ctrl_point->y = y, v->ctrl_point->z = z;
    vmesh_register_entity(VMESH_VERTEX, v);
    return v;
  }
  using VmeshModelTest::fix;
  // A fixing is recorded in three places: the child's parent pointer, the parent's children list
  // and the dependency lists of both sides. The removal test checks that the parent's side is
  // undone again. The using-declaration above is needed because this overload would otherwise hide
  // the base fixture's fix() for curves.
  static void fix(vmesh_vertex_rec* child, vmesh_vertex_rec* parent) {
    child->parent = parent;
    vmesh_add_item_to_head(&parent->children, child);
    vmesh_add_entity_dependency(VMESH_VERTEX, child, VMESH_VERTEX, parent);
  }
  double saved_size = 0.0;
};

TEST_F(VmeshVertexTest, ANewVertexHasTheInitialValues) {
  vmesh_vertex_rec* v = vmesh_create_vertex(4);
  EXPECT_EQ(v->id, 4);
  EXPECT_EQ(v->property, 0);
  EXPECT_EQ(v->factor, 1.0f);
  EXPECT_EQ(v->output_elems, 1);
  EXPECT_EQ(v->output_nodes, 0);
  EXPECT_EQ(v->is_virtual, 0);
  EXPECT_EQ(v->ctrl_point->weight, 1.0);
  EXPECT_EQ(v->ctrl_point->size, 3.0f) << "the default mesh size of option -d";
  EXPECT_EQ(v->position, v->ctrl_point);
  EXPECT_EQ(v->parent, nullptr);
  EXPECT_EQ(v->params, nullptr);
  EXPECT_EQ(vmesh_get_vertex_by_id(4), nullptr) << "creation does not register";
  // This vertex was not registered, so tearing down the registry does not reach it and the test
  // has to release it. First go the parts it holds, then the record itself.
  vmesh_destroy_vertex(v);
  delete v;
}

// V -> W (virtual) -> X: V is its own physical parent, X its top physical vertex and root.
TEST_F(VmeshVertexTest, PhysicalParentsStopAtVirtualVertices) {
  vmesh_vertex_rec* V = vertex(1);
  vmesh_vertex_rec* W = vertex(2);
  vmesh_vertex_rec* X = vertex(3);
  vmesh_vertex_rec* Y = vertex(4);
  W->is_virtual = 1;
  fix(V, W);
  fix(W, X);
  fix(Y, V);
  // The vertex above V is virtual, so the step up is not taken and V answers for itself. Y stands
  // one step higher in the chain Y -> V -> W -> X and gets V, a physical vertex directly above it.
  EXPECT_EQ(vmesh_get_physical_parent_vertex(V), V);
  EXPECT_EQ(vmesh_get_physical_parent_vertex(Y), V) << "fixed to a physical vertex";
  // A virtual vertex has no physical parent, even though X above it is physical.
  EXPECT_EQ(vmesh_get_physical_parent_vertex(W), nullptr);
  // Unlike the physical parent, the top physical vertex is looked for along the whole chain: from
  // V the search passes over the virtual W and reaches X.
  EXPECT_EQ(vmesh_get_top_physical_vertex(V), X);
  EXPECT_EQ(vmesh_get_root_vertex(Y), X);
  EXPECT_EQ(vmesh_get_common_root_vertex(Y, W), X);
  EXPECT_EQ(vmesh_get_common_physical_vertex(Y, V), V);
  // The two share the root X, but the virtual W separates them: the physical parent of V is V and
  // that of X is X, so there is no common one.
  EXPECT_EQ(vmesh_get_common_physical_vertex(V, X), nullptr);
  EXPECT_EQ(vmesh_is_vertex_in_parent_chain(Y, X), 1);
  EXPECT_EQ(vmesh_is_vertex_in_parent_chain(X, Y), 0);
  EXPECT_EQ(vmesh_is_vertex_in_parent_chain(Y, nullptr), 0);
  // The roles are swapped so that the search starts on a virtual vertex. It must still climb to X
  // instead of giving up at the start.
  W->is_virtual = 0;
  V->is_virtual = 1;
  EXPECT_EQ(vmesh_get_top_physical_vertex(V), X);
  // With every vertex from V upwards virtual, there is nothing physical to return and the result
  // is null, not the root.
  for (vmesh_vertex_rec* v : {V, W, X}) v->is_virtual = 1;
  EXPECT_EQ(vmesh_get_top_physical_vertex(V), nullptr);
}

TEST_F(VmeshVertexTest, CurveSearchFollowsFixingChainsAndEnds) {
  vmesh_vertex_rec* a = vertex(1);
  vmesh_vertex_rec* b = vertex(2);
  vmesh_vertex_rec* c1 = vertex(3);
  vmesh_vertex_rec* c2 = vertex(4);
  vmesh_curve_rec* C = curve(1, a, b);
  vmesh_curve_rec* D = curve(2, c1, c2);
  // D covers the range 0.2 to 0.6 of C. A vertex at 0.5 on D therefore lies at 0.2 + 0.5 * (0.6 -
  // 0.2) = 0.4 on C, which is the value expected for on_d below.
  D->parent_curve = new vmesh_parent_curve_rec{C, 0.2, 0.6};
  vmesh_vertex_rec* on_d = vertex(5);
  fix(on_d, D, 0.5);
  vmesh_vertex_rec* above_b = vertex(6);
  fix(above_b, b);
  struct Case {
    vmesh_vertex_rec* v;
    int found;
    double t;
  };
  // The cases cover both ends of C, a vertex reached through the fixed curve D, and one fixed to
  // an end, which takes over that end's parameter. c1 is an end of D but has no fixing of its own
  // that leads to C, so it is not found, and its t is not compared.
  const Case cases[] = {{a, 1, 0.0}, {b, 1, 1.0}, {on_d, 1, 0.4}, {above_b, 1, 1.0}, {c1, 0, 0.0}};
  for (const Case& k : cases) {
    double t = -1.0;
    EXPECT_EQ(vmesh_search_curve_vertex_t(C, k.v, &t), k.found) << k.v->id;
    if (k.found == 1) EXPECT_NEAR(t, k.t, 1e-15) << k.v->id;
  }
  EXPECT_NEAR(vmesh_get_curve_vertex_fix_down_t(C, on_d), 0.4, 1e-15);
  // The own parameter is the one stored with the vertex on its curve D. It is not mapped to C,
  // unlike the 0.4 of the line before.
  EXPECT_EQ(vmesh_get_vertex_own_t(C, on_d), 0.5);
  vmesh_curve_rec* closed = curve(3, a, a);
  double t = 0.0;
  EXPECT_EQ(vmesh_search_curve_vertex_t(closed, a, &t), 0) << "a closed curve has no single end";
  // Where the search reports failure by returning 0, the fix-down query has no such result and
  // raises an error instead.
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_curve_vertex_fix_down_t(closed, a); }).number, 3864);
}

TEST_F(VmeshVertexTest, SurfaceSearchUsesFixingAndBoundaryCurves) {
  vmesh_vertex_rec* a = vertex(1);
  vmesh_vertex_rec* b = vertex(2);
  vmesh_curve_rec* side = curve(1, a, b);
  vmesh_surface_rec s;
  s.id = 5;
  // A vertex at t = 0.25 on this side has u = 0, and because the side is reversed, v = 1 - 0.25 =
  // 0.75.
  s.curve[1] = side;
  s.reversed[1] = 1;
  vmesh_vertex_rec* on_side = vertex(3);
  fix(on_side, side, 0.25);
  double uv[2] = {};
  ASSERT_EQ(vmesh_get_surface_vertex_uv(&s, on_side, uv), 1);
  EXPECT_DOUBLE_EQ(uv[0], 0.0);
  EXPECT_DOUBLE_EQ(uv[1], 0.75) << "reversed side u = 0";
  // A vertex fixed to the surface carries its own pair (u, v) in params. The vertex fixed to it
  // has no parameters, so the search must climb to its parent to get them.
  vmesh_vertex_rec* inner = vertex(4);
  inner->surface = &s;
  inner->params = new double[2]{0.3, 0.6};
  vmesh_vertex_rec* above = vertex(7);
  fix(above, inner);
  ASSERT_EQ(vmesh_get_surface_vertex_uv(&s, above, uv), 1);
  EXPECT_EQ(uv[0], 0.3);
  EXPECT_EQ(uv[1], 0.6);
  EXPECT_EQ(vmesh_get_surface_vertex_uv(&s, vertex(8), uv), 0);
  inner->surface = nullptr;  // the surface is local to the test
  // The array is released here, and the pointer is cleared so that the teardown does not meet
  // freed memory.
  delete[] inner->params;
  inner->params = nullptr;
}

TEST_F(VmeshVertexTest, RemovalUnlinksParentCurveAndCoincidingVertices) {
  vmesh_vertex_rec* a = vertex(1);
  vmesh_vertex_rec* b = vertex(2);
  vmesh_curve_rec* c = curve(1, a, b);
  vmesh_curve_rec* sub = curve(2, a, b);
  // The subcurve has to hang below c, because removal finds its fixed_vertices_up entry by
  // descending from the curve the vertex is fixed to.
  vmesh_add_item_to_head(&c->subcurves, sub);
  vmesh_vertex_rec* parent = vertex(3);
  vmesh_vertex_rec* twin = vertex(4);
  vmesh_vertex_rec* v = vertex(5);
  // The vertex is fixed to a vertex and to a curve at once, so that one removal has to clear both
  // kinds of link.
  fix(v, parent);
  fix(v, c, 0.5);
  vmesh_add_item_to_head(&sub->fixed_vertices_up, v);
  // Coincidence is kept on both sides. Removing v must therefore also take it out of the twin's
  // list, or that list would keep a pointer to a removed vertex.
  vmesh_add_item_to_head(&v->coinciding, twin);
  vmesh_add_item_to_head(&twin->coinciding, v);
  testing::internal::CaptureStderr();
  vmesh_remove_vertex(v, nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(parent->children, nullptr);
  EXPECT_EQ(c->fixed_vertices, nullptr);
  EXPECT_EQ(sub->fixed_vertices_up, nullptr) << "the curve tree below";
  EXPECT_EQ(twin->coinciding, nullptr);
  for (vmesh_list_rec* list : parent->dependents) EXPECT_EQ(list, nullptr);
  EXPECT_EQ(vmesh_get_vertex_by_id(5), nullptr);
  // Five vertices were registered. The two curve ends, the parent and the twin remain.
  EXPECT_EQ(vmesh_count_entities(VMESH_VERTEX), 4);
}

// The record of the current stream version, field by field.
Bytes vertex_record(int id, int version) {
  // The layout depends on the version: a word is added from 2 on, another is dropped from 12 on,
  // two flags come with 13, and version 11 brings one more word and a longer set of dependency
  // lists.
  Bytes r;
  r.i32(id).i32(17).i32(2).f32(1.5f).f32(0.5f).i32(0);
  if (version >= 2) r.i32(0);
  if (version < 12) r.i32(99);  // the dropped word
  r.i32(1).i32(0);              // slave, master
  if (version >= 13) r.i32(0).i32(1);
  r.i32(1).i32(0).i32(0).i32(1).i32(0).i32(1).i32(1);  // fixed ... output_elems
  if (version >= 11) r.i32(0);
  r.f64(1.0).f64(2.0).f64(-3.0).f64(1.0).f32(0.25f).i32(id);  // control point
  // References are stored as ids, with 0 for none: vertex 1 is the parent, curve 1 carries the
  // vertex, and there is no surface. Both entities must be registered before the record is read.
  r.i32(1).i32(1).i32(0);                                     // parent, curve, surface
  r.f64(0.75);                                                // t on the curve
  r.i32(0);                                                   // region
  r.list({}).list({}).list({1}).list({});                     // patches, shells, bounded, children
  // Each group holds one list per entity kind. Streams before version 11 have one list less in
  // both groups, so a reader that used the current count would run into the fields behind them.
  const int lists = version >= 11 ? 7 : 6;
  for (int k = 0; k < lists; ++k) k == 0 ? r.list({1}) : r.list({});
  for (int k = 0; k < lists; ++k) r.list({});
  r.i32(3);
  r.b.insert(r.b.end(), {'N', 'P', '1', 0});
  r.list({1});
  return r;
}

TEST_F(VmeshVertexTest, StreamRecordReadsTheLayoutAndWritesItBack) {
  vmesh_vertex_rec* base = vertex(1);
  vmesh_curve_rec* c = curve(1, base, base);
  vmesh_vertex_rec* v = vertex(6);
  std::vector<uint8_t> bytes = vertex_record(6, VMESH_STREAM_VERSION).b;
  {
    // The reader lives in its own block, so it is gone before the record is written back.
    StreamReader reader(bytes, VMESH_STREAM_VERSION);
    vmesh_read_vertex_from_file(v);
  }
  EXPECT_EQ(v->property, 17);
  EXPECT_EQ(v->work_index, 2);
  EXPECT_EQ(v->effective_size, 1.5f);
  EXPECT_EQ(v->factor, 0.5f);
  EXPECT_EQ(v->slave, 1);
  EXPECT_EQ(v->nomaster, 1);
  EXPECT_EQ(v->fixed, 1);
  EXPECT_EQ(v->bounds_curve, 1);
  EXPECT_EQ(v->output_nodes, 1);
  EXPECT_EQ(v->ctrl_point->z, -3.0);
  EXPECT_EQ(v->ctrl_point->size, 0.25f);
  EXPECT_EQ(v->parent, base);
  EXPECT_EQ(v->curve, c);
  ASSERT_NE(v->params, nullptr);
  EXPECT_EQ(v->params[0], 0.75);
  ASSERT_NE(v->bounded_curves, nullptr);
  EXPECT_EQ(v->bounded_curves->item, c);
  ASSERT_NE(v->depends_on[VMESH_REG_VERTEX], nullptr);
  EXPECT_EQ(v->depends_on[VMESH_REG_VERTEX]->item, base);
  EXPECT_STREQ(v->node_property, "NP1");
  ASSERT_NE(v->coinciding, nullptr);
  EXPECT_EQ(v->coinciding->item, base);
  // Comparing the whole record also covers the fields without an expectation of their own, along
  // with the order in which the writer puts them.
  EXPECT_EQ(written([&] { vmesh_write_vertex_to_file(v); }), bytes);
  vmesh_vertex_rec working;
  EXPECT_TRUE(written([&] { vmesh_write_vertex_to_file(&working); }).empty()) << "id 0 writes nothing";
}

TEST_F(VmeshVertexTest, OlderStreamsLackTheLaterFields) {
  vmesh_vertex_rec* base = vertex(1);
  curve(1, base, base);
  vmesh_vertex_rec* v = vertex(6);
  // Version 10 has the word dropped later but neither the two flags of 13 nor the additions of 11.
  // The node property lies behind all of these, so one word read too many or too few would garble
  // it.
  std::vector<uint8_t> bytes = vertex_record(6, 10).b;
  {
    StreamReader reader(bytes, 10);
    vmesh_read_vertex_from_file(v);
  }
  EXPECT_EQ(v->noslave, 0);
  EXPECT_EQ(v->nomaster, 0);
  EXPECT_EQ(v->reserved3, 0);
  EXPECT_EQ(v->params[0], 0.75);
  EXPECT_STREQ(v->node_property, "NP1") << "every field after the short lists in place";
  EXPECT_EQ(v->depends_on[VMESH_REG_INTERFACE], nullptr);
}

TEST_F(VmeshVertexTest, CutStreamIsABinaryReadingError) {
  vmesh_vertex_rec* v = vertex(6);
  std::vector<uint8_t> bytes = vertex_record(6, VMESH_STREAM_VERSION).b;
  // Forty bytes hold the first ten 4-byte fields and end between the two flags of version 13, so
  // the reader runs out of data in the middle of the record.
  bytes.resize(40);
  StreamReader reader(bytes, VMESH_STREAM_VERSION);
  EXPECT_EQ(vmesh_raised([&] { vmesh_read_vertex_from_file(v); }).number, 3017);
}

TEST_F(VmeshVertexTest, ModelStreamWithVerticesReloadsToTheSameBytes) {
  // Reading a model stream also replaces the options, which are global and would otherwise carry
  // over into later tests.
  const vmesh_options_rec saved = vmesh_settings.o;
  Bytes frame = zk_test::stream_head();
  frame.i32(2).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);  // counts
  frame.i32(3).i32(8);                                     // vertex ids in list order
  // Vertex 3 at x = 1 lists 8 as its child, and vertex 8 at x = 2 names 3 as its parent. Vertex 3
  // thus refers to an entity whose record comes later in the stream.
  frame.append(zk_test::plain_vertex(3, 1.0, 0, {8}, {})).append(zk_test::plain_vertex(8, 2.0, 3, {}, {}));
  // The fixture's model is dropped first, so that the two vertices counted below can come from the
  // stream alone.
  vmesh_destroy_registry();
  vmesh_model = vmesh_model_rec{};
  vmesh_run.fresh = 1;
  {
    StreamReader reader(frame.b, VMESH_STREAM_VERSION);
    vmesh_read_model_from_file();
  }
  vmesh_vertex_rec* v3 = vmesh_get_vertex_by_id(3);
  vmesh_vertex_rec* v8 = vmesh_get_vertex_by_id(8);
  ASSERT_NE(v3, nullptr);
  ASSERT_NE(v8, nullptr);
  EXPECT_EQ(v8->parent, v3);
  EXPECT_EQ(v8->ctrl_point->x, 2.0);
  EXPECT_EQ(vmesh_get_physical_parent_vertex(v8), v3);
  EXPECT_EQ(vmesh_get_next_vertex(v3, 0), v8) << "input order is the stream order";
  EXPECT_EQ(vmesh_count_entities(VMESH_VERTEX), 2);
  EXPECT_EQ(written([] { vmesh_write_model_to_file(); }), frame.b);
  vmesh_settings.o = saved;
  vmesh_run.fresh = 1;
}

// A stream whose "-Z" flag is 0 stores only the first options; the counts, ids and
// records follow them as in any stream, and the other options keep their values.
TEST_F(VmeshVertexTest, AStreamWithTheShortOptionsBlockStillHoldsItsModel) {
  const vmesh_options_rec saved = vmesh_settings.o;
  Bytes frame;
  frame.i32(0x3d8b6d72).i32(20).i32(270882).i32(4327490).i32(255).i32(1).i32(15).i16(2).i16(0);
  frame.i32(100).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);           // -T, -n
  frame.f64(1e-5).f64(0.0).f64(3.0).f64(1.0).f64(1.0).f64(1.0).f64(0.0);     // -e -u -d -v -c -w -t
  // The zero ends the options block. The next word is already the first count, and a reader
  // expecting the full block would take counts and ids for options.
  frame.i32(0);                                                               // -Z
  frame.i32(1).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);                     // counts
  frame.i32(3);                                                               // vertex ids
  frame.append(zk_test::plain_vertex(3, 1.5, 0, {}, {}));
  vmesh_destroy_registry();
  vmesh_model = vmesh_model_rec{};
  vmesh_run.fresh = 1;
  // The value is set before reading, so the check at the end shows that the reader leaves it
  // alone.
  vmesh_settings.o.degree = 2;
  {
    StreamReader reader(frame.b, VMESH_STREAM_VERSION);
    vmesh_read_model_from_file();
  }
  const vmesh_vertex_rec* v = vmesh_get_vertex_by_id(3);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->ctrl_point->x, 1.5);
  EXPECT_EQ(vmesh_count_entities(VMESH_VERTEX), 1);
  EXPECT_EQ(vmesh_settings.o.degree, 2) << "an option the stream does not hold";
  vmesh_settings.o = saved;
  vmesh_run.fresh = 1;
}

}  // namespace
