// Curve and control-point records of the mesher's binary model stream: written and read
// back, and read from fixtures built field by field from the record layout for the
// current and older stream versions and the legacy Bezier kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ClassLib/CArchive.h"
#include "ClassLib/CFile.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "VmeshRaised.h"
#include "VmeshStreamBytes.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;
using zk_test::vmesh_raised;
using zk_test::Bytes;
using zk_test::StreamReader;
using zk_test::written;

// Plays a region, an interface or a patch, of which these tests need the id alone. The id has to
// stay the first member, because first_item reads the start of an item.
struct FakeRecord {
  int32_t id;
};

// The records refer to other entities by id, so whatever they name has to exist before a read:
// vertices 1 and 2, surface 7, curve 11, region 4, interface 3 and patch 5. A new id in
// curve_record needs its entity here too.
class VmeshCurveStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    v1 = vmesh_create_vertex(1);
    v2 = vmesh_create_vertex(2);
    vmesh_register_entity(VMESH_VERTEX, v1);
    vmesh_register_entity(VMESH_VERTEX, v2);
    v1->own_point.x = 1, v2->own_point.y = 1;
    const double ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 1, 1};
    // Four doubles for each of 3 x 2 control points make 24. The knot counts follow from points +
    // degree + 1: 3 + 2 + 1 = 6 and 2 + 1 + 1 = 4.
    const double net[24] = {};
    surface = vmesh_create_surface(7, 2, 1, 6, ku, 4, kv, 3, 2, net);
    other = vmesh_create_curve(11);
    vmesh_insert_curve(other);
    vmesh_register_entity(VMESH_REGION, &region);
    vmesh_register_entity(VMESH_INTERFACE, &interface);
    vmesh_register_entity(VMESH_PATCH, &patch);
  }
  // Curves go first, since they point to the surfaces and vertices. The fake records are members
  // of the fixture, so they are taken out of the registry before they cease to exist. Resetting
  // the model last also undoes settings that a test changed, such as option_H_flag or default_f2c.
  void TearDown() override {
    vmesh_destroy_all_curves();
    vmesh_unregister_entity(VMESH_REGION, &region);
    vmesh_unregister_entity(VMESH_INTERFACE, &interface);
    vmesh_unregister_entity(VMESH_PATCH, &patch);
    vmesh_destroy_all_surfaces();
    vmesh_remove_vertex(v1, nullptr);
    vmesh_remove_vertex(v2, nullptr);
    vmesh_model = vmesh_model_rec{};
  }

  // The reader fills a curve that already exists and whose id must equal the one in the record,
  // hence 10 in most tests. A test that calls this again with the same id first unlinks, destroys
  // and deletes the earlier curve; one left in place goes in TearDown.
  vmesh_curve_rec* fresh(int id) {
    vmesh_curve_rec* c = vmesh_create_curve(id);
    vmesh_insert_curve(c);
    return c;
  }

  vmesh_vertex_rec* v1 = nullptr;
  vmesh_vertex_rec* v2 = nullptr;
  vmesh_surface_rec* surface = nullptr;
  vmesh_curve_rec* other = nullptr;
  FakeRecord region{4}, interface{3}, patch{5};
};

// An interior control point record of the stream version.
void put_point(Bytes& s, int version, double x, double w, float size, int32_t vertex) {
  // y and z are multiples of x, so swapped coordinates would show: x = 0.5 gives y = 1.0 and z =
  // 1.5.
  s.f64(x).f64(2 * x).f64(3 * x);
  if (version <= 2)
    s.f32(static_cast<float>(w));
  else
    s.f64(w);
  s.f32(size);
  // Before version 4 the record ends at the size, and the reader leaves the point without a
  // vertex.
  if (version >= 4) s.i32(vertex);
}

// Options of a hand-made record: a quadratic over one span with three points.
struct Fixture {
  int version = 20;
  // Nonzero selects the short Bezier form. The bytes carry no mark of it, so the StreamReader has
  // to be told as well.
  int legacy = 0;
  int16_t degree = 2;
  // Changes the stored count only; six knots are written whatever it says, so another value makes
  // the record contradict itself.
  int16_t knot_count = 6;
  // A negative value is written as the count with no ids after it.
  int32_t inner_patches = 1;  // count of the first id list
  // Counts both ends, although only the points between them are written: 3 gives one point, 2
  // gives none.
  int32_t surface_polygon_count = 3;
  int32_t id = 10;
};

// The curve record of the table, item by item, for the fixture's version.
std::vector<uint8_t> curve_record(const Fixture& f) {
  // Items follow each other without tags, so one item too many or too few, or one of the wrong
  // width, shifts everything behind it. The order and the version limits below have to match the
  // reader exactly.
  const int v = f.version;
  Bytes s;
  s.i32(f.id).i32(17);            // 1 id, 2 property
  // Below version 15 the reader takes the input count from the count that follows, so 5 is
  // expected there instead of 6.
  if (v >= 15) s.i32(6);          // 3 input count
  s.i32(5);                       // 4 count
  if (f.legacy != 0) {
    // This one number replaces the degree, range, spans, knots and multiplicities. The reader
    // derives them: degree 4 - 1 = 3 and 2 * 4 = 8 knots.
    s.i16(4);  // a Bezier span of four points
  } else {
    s.i16(f.degree).f64(2.0).f64(8.0);                  // 5, 6
    // The three counts depend on each other: 3 points + degree 2 + 1 = 6 knots.
    s.i16(1).i16(f.knot_count).i16(3);                  // 7 spans, 8 knots, 9 points
    // One entry per distinct knot, and together they add up to the knot count, 3 + 3 = 6.
    s.i16(3).i16(3);                                    // 10 multiplicities
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) s.f64(k);       // 11 knots
  }
  s.i16(3);                                             // 12 span samples
  for (float x : {0.5f, 0.1f, 2.0f, 0.9f, 1.5f}) s.f32(x);  // 13 size .. factor
  s.i32(0x01020304);                                    // spare word
  s.f32(12.5f).f32(0.25f).f32(0.75f);                   // mesh length, smear, swap
  if (v >= 2) s.i32(0x0A0B0C0D);                        // 14 spare word 2
  // Has no field to land in, but its four bytes must still be consumed or the flags behind it are
  // misread.
  if (v < 12) s.i32(-77);                               // 15 obsolete
  s.i32(1).i32(0);                                      // 16 slave, master
  if (v >= 15) s.i32(0).i32(1);                         // 17 noslave, nomaster
  for (int32_t x : {1, 0, 1, 0, 0, 1}) s.i32(x);        // 18
  for (int32_t x : {1, 0, 0, 0, 0, 1, 1, 0, 1, 1}) s.i32(x);  // 19
  if (v >= 11) s.i32(1);                                // 20 straight exempt
  if (v >= 18) s.i32(1);                                // 21 negative weight
  for (double x : {0.0, 0.0, 0.0, 1.0, 1.0, 0.0}) s.f64(x);        // 22 box
  for (double x : {0.6, 0.8, 0.0}) s.f64(x);              // 23 direction
  s.i32(1).i32(2);                                      // 24 vertices
  const int degree = f.legacy != 0 ? 3 : 2;
  // The end points are not stored, because they are the vertices' own control points: 3 - 2 = 1
  // point remains, or 4 - 2 = 2 for the Bezier span.
  const int interior = f.legacy != 0 ? 2 : 1;
  // One presence word is written per level up to degree 15, so the number of words depends on the
  // degree: 14 for degree 2 and 13 for degree 3.
  for (int k = 0; k <= 15 - degree; ++k) {              // 25 polygon levels: 0 only
    s.i32(k == 0 ? 1 : 0);
    if (k == 0)
      for (int i = 0; i < interior; ++i) put_point(s, v, 0.5 + i, 2.0, 0.25f, 0);
  }
  if (f.legacy == 0) {                                  // 26 one surface polygon
    // List count, surface id, side and point count, followed by the interior points alone, as in
    // the curve's own polygon.
    s.i32(1).i32(7).i16(0).i32(f.surface_polygon_count);
    for (int i = 1; i + 1 < f.surface_polygon_count; ++i) put_point(s, v, 4.0, 1.0, 0.5f, 0);
  }
  s.i32(4);                                             // 27 region
  // Each list is a count followed by that many ids, and the empty shell list still needs its zero
  // count.
  s.i32(f.inner_patches);                               // 28 inner patches, shells
  for (int i = 0; i < f.inner_patches; ++i) s.i32(5);
  s.list({});
  s.i32(11).f64(0.25).f64(0.75);                        // 29 parent curve
  // The surface id, then the parameters of the two ends as u, v pairs: uA = 0, vA = 0, uB = 1, vB
  // = 0.
  s.i32(7).f64(0).f64(0).f64(1).f64(0);                 // 30 parent surface
  s.list({7}).list({}).list({});                        // 31
  s.list({11});                                         // 32 subcurves
  // Four vertex lists in a row. Different ids in the first and third show a mix-up between them;
  // fixed_vertices_down is the third.
  s.list({1}).list({}).list({2}).list({});              // 33
  s.list({0, 11});                                      // 34 duplicates (a zero id)
  // Older streams have no transitions, and the reader then takes the model's default.
  if (v >= 11) s.f32(1.75f).f32(2.25f);                 // 35 transitions
  if (v >= 12) s.i32(1).i32(1);                         // 36 weak, simple
  if (v >= 15) s.i32(1).i32(1);                         // 37 octree, mirror
  // Versions 15 to 19 hold a word in this place that must be read but not kept. The odd value 99
  // would show up in mirror_octree_given, which is expected to be 0 there.
  if (v >= 20)
    s.i32(1);                                           // 38 octree given
  else if (v >= 15)
    s.i32(99);                                          //    dropped
  s.i32(11);                                            // 39 mirror curve
  // The interface list, index 6, exists from version 11 on. It is missing from both groups before
  // that, so the count has to be the same in both loops.
  const int kinds = v >= 11 ? 7 : 6;
  for (int k = 0; k < kinds; ++k) s.list(k == 0 ? std::initializer_list<int32_t>{1, 2} : std::initializer_list<int32_t>{});
  for (int k = 0; k < kinds; ++k) s.list(k == 6 ? std::initializer_list<int32_t>{3} : std::initializer_list<int32_t>{});
  // The item grew from 16 to 32 bits with version 19; 70000 would not fit in 16 bits, so a short
  // read cannot pass unnoticed.
  if (v >= 19)
    s.i32(70000);                                       // 42 element group
  else
    s.i16(700);
  // The length leaves out the terminator, yet the terminator is in the stream: length 2, then
  // three bytes. A zero length has no bytes after it and reads back as a null pointer.
  s.i32(2).put('N').put('P').put('\0');                 // 43 node property
  s.i32(0);                                             //    no element property
  s.list({11});                                         // 44 coinciding
  return s.b;
}

// Works for any item type that begins with its 32-bit id. An empty list gives 0, which differs
// from the ids expected in these tests.
int first_item(const vmesh_list_rec* list) { return list != nullptr ? *static_cast<const int32_t*>(list->item) : 0; }

TEST_F(VmeshCurveStreamTest, CurrentVersionFixtureReadsEveryItem) {
  vmesh_curve_rec* c = fresh(10);
  std::vector<uint8_t> bytes = curve_record({});
  {
    // The read call takes no stream argument, so the StreamReader has to be alive around it. The
    // braces end its life before the checks.
    StreamReader in(bytes, 20);
    vmesh_read_curve_from_file(c);
  }
  EXPECT_EQ(c->property, 17);
  EXPECT_EQ(c->input_count, 6);
  EXPECT_EQ(c->count, 5);
  EXPECT_EQ(c->degree, 2);
  // The range 2 to 8 differs from the knots' 0 to 1, so it can only have come from the record and
  // not from the knots.
  EXPECT_EQ(c->t_start, 2.0);
  EXPECT_EQ(c->t_end, 8.0);
  EXPECT_EQ(c->knot_count, 6);
  EXPECT_EQ(c->multiplicity[1], 3);
  EXPECT_EQ(c->knots[3], 1.0);
  EXPECT_EQ(c->span_samples, 3);
  EXPECT_EQ(c->size, 0.5f);
  EXPECT_EQ(c->factor, 1.5f);
  EXPECT_EQ(c->spare_word, 0x01020304u);
  EXPECT_EQ(c->swap_cos, 0.75f);
  EXPECT_EQ(c->spare_word2, 0x0A0B0C0Du);
  EXPECT_EQ(c->nomaster, 1);
  EXPECT_EQ(c->size_driven, 1);
  EXPECT_EQ(c->output_bassoc, 1);
  EXPECT_EQ(c->straight_exempt, 1);
  EXPECT_EQ(c->negative_weight, 1);
  EXPECT_EQ(c->box[3], 1.0);
  EXPECT_EQ(c->direction[1], 0.8);
  EXPECT_EQ(c->vertex1, v1);
  EXPECT_EQ(c->vertex2, v2);
  ASSERT_NE(c->polygon, nullptr);
  ASSERT_NE(c->polygon[0], nullptr);
  EXPECT_EQ(c->polygon[1], nullptr);
  // The same pointer is expected, not an equal copy: the polygon shares its end points with the
  // vertices, and only the interior points came from the stream.
  EXPECT_EQ(c->polygon[0][0], v1->ctrl_point);
  EXPECT_EQ(c->polygon[0][1]->y, 1.0);
  EXPECT_EQ(c->polygon[0][1]->weight, 2.0);
  ASSERT_NE(c->surface_polygons, nullptr);
  const auto* sp = static_cast<vmesh_surface_polygon_rec*>(c->surface_polygons->item);
  EXPECT_EQ(sp->surface, surface);
  EXPECT_EQ(sp->points[1]->x, 4.0);
  EXPECT_EQ(sp->points[2], v2->ctrl_point);
  EXPECT_EQ(static_cast<void*>(c->region), static_cast<void*>(&region));
  EXPECT_EQ(first_item(c->inner_patches), 5);
  ASSERT_NE(c->parent_curve, nullptr);
  EXPECT_EQ(c->parent_curve->curve, other);
  EXPECT_EQ(c->parent_curve->t1, 0.75);
  ASSERT_NE(c->parent_surface, nullptr);
  EXPECT_EQ(c->parent_surface->uB, 1.0);
  EXPECT_EQ(first_item(c->bounded_surfaces), 7);
  EXPECT_EQ(first_item(c->fixed_vertices_down), 2);
  EXPECT_EQ(vmesh_count_list_items(c->duplicates), 1);  // the zero id is left out
  EXPECT_EQ(c->transition_c2f, 2.25f);
  EXPECT_EQ(c->mirror_octree_given, 1);
  EXPECT_EQ(c->mirror_curve, other);
  EXPECT_EQ(vmesh_count_list_items(c->depends_on[0]), 2);
  EXPECT_EQ(first_item(c->depends_on[0]), 1);  // stream order
  EXPECT_EQ(first_item(c->dependents[6]), 3);
  EXPECT_EQ(c->elem_group, 70000);
  EXPECT_STREQ(c->node_prop, "NP");
  EXPECT_EQ(c->elem_prop, nullptr);
  EXPECT_EQ(first_item(c->coinciding), 11);
  EXPECT_EQ(c->assigned_count, 0);
}

// Each version lacks its later items; the reader fills them as the table says.
TEST_F(VmeshCurveStreamTest, OlderVersionsLackTheirLaterItems) {
  // Differs from the 1.75 in the stream, so the check tells whether the value was read or
  // defaulted.
  vmesh_model.default_f2c = 1.25;
  struct Case {
    int version;
    int input_count, nomaster, straight_exempt, negative_weight, mirror, mirror_octree_given, elem_group;
    float f2c;
    int interface_dependents;
  };
  // Neighbouring versions enclose the format changes: 20 and 19 the octree word, 19 and 18 the
  // width of the element group, 3 and 2 the width of the weight. A new stream version needs a row
  // on each side of its change.
  const Case cases[] = {
      {20, 6, 1, 1, 1, 1, 1, 70000, 1.75f, 1}, {19, 6, 1, 1, 1, 1, 0, 70000, 1.75f, 1},
      {18, 6, 1, 1, 1, 1, 0, 700, 1.75f, 1},   {14, 5, 0, 1, 0, 0, 0, 700, 1.75f, 1},
      {10, 5, 0, 0, 0, 0, 0, 700, 1.25f, 0},   {3, 5, 0, 0, 0, 0, 0, 700, 1.25f, 0},
      {2, 5, 0, 0, 0, 0, 0, 700, 1.25f, 0},
  };
  for (const Case& k : cases) {
    vmesh_curve_rec* c = fresh(10);
    Fixture f;
    f.version = k.version;
    std::vector<uint8_t> bytes = curve_record(f);
    {
      StreamReader in(bytes, k.version);
      vmesh_read_curve_from_file(c);
    }
    EXPECT_EQ(c->input_count, k.input_count) << k.version;
    EXPECT_EQ(c->nomaster, k.nomaster) << k.version;
    EXPECT_EQ(c->straight_exempt, k.straight_exempt) << k.version;
    EXPECT_EQ(c->negative_weight, k.negative_weight) << k.version;
    EXPECT_EQ(c->mirror, k.mirror) << k.version;
    EXPECT_EQ(c->mirror_octree_given, k.mirror_octree_given) << k.version;
    EXPECT_EQ(c->elem_group, k.elem_group) << k.version;
    EXPECT_EQ(c->transition_f2c, k.f2c) << k.version;
    EXPECT_EQ(vmesh_count_list_items(c->dependents[6]), k.interface_dependents) << k.version;
    // 2.0 is exact in four bytes too, so one expected value serves every version; the loss of
    // precision is covered by the control point test.
    EXPECT_EQ(c->polygon[0][1]->weight, 2.0) << k.version;
    EXPECT_EQ(c->polygon[0][1]->vertex, nullptr) << k.version;
    EXPECT_EQ(c->spare_word2, k.version >= 2 ? 0x0A0B0C0Du : 0u) << k.version;
    EXPECT_STREQ(c->node_prop, "NP") << k.version;
    // The next round creates curve 10 again, so this one has to leave the model and be freed
    // first.
    vmesh_unlink_curve(c);
    vmesh_destroy_curve(c);
    delete c;
  }
}

TEST_F(VmeshCurveStreamTest, LegacyBezierRecordBecomesAClampedSingleSpan) {
  vmesh_curve_rec* c = fresh(10);
  Fixture f;
  f.version = 10;
  f.legacy = 1;
  std::vector<uint8_t> bytes = curve_record(f);
  {
    // The third argument announces the legacy kind and has to agree with f.legacy; otherwise the
    // reader would take the 4 for a degree and expect a range and knots.
    StreamReader in(bytes, 10, 1);
    vmesh_read_curve_from_file(c);
  }
  EXPECT_EQ(c->degree, 3);
  EXPECT_EQ(c->ctrl_count, 4);
  // Four points with no inner knots leave a single span, so each end knot is repeated degree + 1 =
  // 4 times.
  EXPECT_EQ(c->spans, 1);
  EXPECT_EQ(c->knot_count, 8);
  EXPECT_EQ(c->t_start, 0.0);
  EXPECT_EQ(c->t_end, 1.0);
  EXPECT_EQ(c->multiplicity[0], 4);
  EXPECT_EQ(c->multiplicity[1], 4);
  const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c->knots[i], knots[i]);
  EXPECT_EQ(c->surface_polygons, nullptr);
  EXPECT_EQ(c->polygon[0][2]->x, 1.5);
  EXPECT_EQ(static_cast<void*>(c->region), static_cast<void*>(&region));
}

// Written with a raised level 2 and read back: every stored field returns, levels 0 and
// 2 present and level 1 absent.
TEST_F(VmeshCurveStreamTest, WrittenRecordReadsBackWithEveryStoredField) {
  vmesh_curve_rec* c = fresh(10);
  c->property = 3, c->input_count = 9, c->count = 8;
  // Two spans of degree 2: 4 points + 2 + 1 = 7 knots, matched by the multiplicities 3 + 1 + 3.
  c->degree = 2, c->t_start = -1, c->t_end = 1, c->spans = 2, c->knot_count = 7, c->ctrl_count = 4;
  c->multiplicity = new int16_t[3]{3, 1, 3};
  c->knots = new double[7]{0, 0, 0, 0.4, 1, 1, 1};
  c->span_samples = 3, c->size = 0.7f, c->mesh_length = 3.5f, c->spare_word = 7, c->spare_word2 = 8;
  c->slave = 1, c->nomaster = 1, c->hidden = 1, c->is_virtual = 1, c->straight = 1, c->output_nodes = 1;
  c->straight_exempt = 1, c->negative_weight = 1, c->box[5] = 2.5, c->direction[0] = 1;
  c->vertex1 = v1, c->vertex2 = v2;
  // Needs the degree, the point count and both vertices, so it comes after they are set and before
  // any point is filled in.
  vmesh_create_curve_ctrl_polygon(c);
  c->polygon[0][1]->x = 0.3, c->polygon[0][1]->weight = 2, c->polygon[0][1]->size = 0.125f;
  c->polygon[0][1]->vertex = v1;
  c->polygon[0][2]->y = 0.6;
  // The argument is a degree, while the level is the rise above the curve's own: 4 - 2 = 2, so
  // polygon[2] is filled and polygon[1] stays null.
  vmesh_expand_curve_ctrl_polygon(c, 4);
  // Three points match the surface's row of three, not the curve's four: this polygon has a length
  // of its own.
  auto* sp = new vmesh_surface_polygon_rec{new vmesh_ctrl_point_rec*[3], surface, 2};
  sp->points[0] = v1->ctrl_point, sp->points[1] = vmesh_create_ctrl_point(), sp->points[2] = v2->ctrl_point;
  sp->points[1]->z = 9;
  vmesh_add_item_to_head(&c->surface_polygons, sp);
  c->region = reinterpret_cast<vmesh_region_rec*>(&region);
  vmesh_add_item_to_head(&c->inner_patches, &patch);
  c->parent_curve = new vmesh_parent_curve_rec{other, 0.1, 0.9};
  c->parent_surface = new vmesh_parent_surface_rec{surface, 0, 0.5, 1, 0.5};
  vmesh_add_item_to_head(&c->fixed_vertices_other, v2);
  // Items are added at the head, so v2 goes in before v1 to give the order 1, 2 that is checked
  // after reading.
  vmesh_add_item_to_head(&c->depends_on[0], v2);
  vmesh_add_item_to_head(&c->depends_on[0], v1);
  vmesh_add_item_to_head(&c->dependents[6], &interface);
  c->transition_f2c = 0.5f, c->mirror_weak = 1, c->mirror_octree_given = 1, c->mirror_curve = other;
  c->elem_group = 123456;
  c->elem_prop = new char[4]{'E', 'P', 'X', '\0'};
  const std::vector<uint8_t> first = written([&] { vmesh_write_curve_to_file(c); });
  // The written curve has to go before a second curve 10 is created to read into.
  vmesh_unlink_curve(c);
  vmesh_destroy_curve(c);
  delete c;

  vmesh_curve_rec* r = fresh(10);
  // The reader works on a copy, and first stays as it was for the byte comparison at the end.
  std::vector<uint8_t> bytes = first;
  {
    StreamReader in(bytes, 20);
    vmesh_read_curve_from_file(r);
  }
  EXPECT_EQ(r->input_count, 9);
  EXPECT_EQ(r->count, 8);
  EXPECT_EQ(r->t_start, -1.0);
  EXPECT_EQ(r->spans, 2);
  EXPECT_EQ(r->knots[3], 0.4);
  EXPECT_EQ(r->multiplicity[1], 1);
  EXPECT_EQ(r->mesh_length, 3.5f);
  EXPECT_EQ(r->spare_word2, 8u);
  EXPECT_EQ(r->is_virtual, 1);
  EXPECT_EQ(r->output_nodes, 1);
  EXPECT_EQ(r->negative_weight, 1);
  EXPECT_EQ(r->box[5], 2.5);
  EXPECT_NE(r->polygon[0], nullptr);
  EXPECT_EQ(r->polygon[1], nullptr);
  ASSERT_NE(r->polygon[2], nullptr);
  EXPECT_EQ(r->polygon[3], nullptr);
  EXPECT_EQ(r->polygon[0][1]->x, 0.3);
  EXPECT_EQ(r->polygon[0][1]->weight, 2.0);
  EXPECT_EQ(r->polygon[0][1]->size, 0.125f);
  EXPECT_EQ(r->polygon[0][1]->vertex, v1);
  EXPECT_EQ(r->polygon[0][3], v2->ctrl_point);
  const auto* rp = static_cast<vmesh_surface_polygon_rec*>(r->surface_polygons->item);
  EXPECT_EQ(rp->side, 2);
  EXPECT_EQ(rp->points[1]->z, 9.0);
  EXPECT_EQ(first_item(r->inner_patches), 5);
  EXPECT_EQ(r->parent_curve->t0, 0.1);
  EXPECT_EQ(r->parent_surface->vA, 0.5);
  EXPECT_EQ(first_item(r->fixed_vertices_other), 2);
  EXPECT_EQ(first_item(r->depends_on[0]), 1);
  EXPECT_EQ(first_item(r->dependents[6]), 3);
  EXPECT_EQ(r->mirror_weak, 1);
  EXPECT_EQ(r->mirror_octree_given, 1);
  EXPECT_EQ(r->mirror_curve, other);
  EXPECT_EQ(r->elem_group, 123456);
  EXPECT_STREQ(r->elem_prop, "EPX");
  EXPECT_EQ(r->node_prop, nullptr);
  // Written again, the record is the same bytes.
  EXPECT_EQ(written([&] { vmesh_write_curve_to_file(r); }), first);
}

// Option -H: a size-driven curve drops its stored count, others take it as assigned.
TEST_F(VmeshCurveStreamTest, OptionHSettlesTheCounts) {
  // The fixture is size driven and stores a count of 5. With the flag at 0 the reader turns that
  // into 0, whereas the test of the current version leaves the flag alone and keeps the 5.
  vmesh_model.option_H_flag = 0;
  vmesh_curve_rec* c = fresh(10);
  std::vector<uint8_t> bytes = curve_record({});
  {
    StreamReader in(bytes, 20);
    vmesh_read_curve_from_file(c);
  }
  EXPECT_EQ(c->count, 0);  // size driven in the fixture
  EXPECT_EQ(c->assigned_count, 0);
}

// Degrees, counts and ids that no writer produces stop the reading with 3017 instead of
// overrunning the arrays of 16 levels or the polygons.
TEST_F(VmeshCurveStreamTest, CorruptRecordsAreBinaryReadingErrors) {
  struct Case {
    const char* what;
    Fixture f;
    size_t cut;  // bytes kept (0: all)
  };
  // Each fixture breaks a single rule, so a refusal can be traced to one check in the reader.
  Fixture degree;
  degree.degree = 16;
  Fixture knots;
  knots.knot_count = 7;
  Fixture list;
  list.inner_patches = -1;
  Fixture side;
  side.surface_polygon_count = 2;
  Fixture id;
  id.id = 12;
  const Case cases[] = {
      {"degree above 15", degree, 0},         {"knot count", knots, 0},   {"negative list count", list, 0},
      {"surface polygon count", side, 0},     {"record of another id", id, 0},
      {"short stream", Fixture{}, 40},
  };
  for (const Case& k : cases) {
    vmesh_curve_rec* c = fresh(10);
    std::vector<uint8_t> bytes = curve_record(k.f);
    // 40 bytes end just after the point count (16 for the ids and counts, 18 for the degree and
    // range, 6 for three shorts), so the multiplicities are the first item missing.
    if (k.cut != 0) bytes.resize(k.cut);
    const auto r = vmesh_raised([&] {
      StreamReader in(bytes, 20);
      vmesh_read_curve_from_file(c);
    });
    EXPECT_EQ(r.number, 3017) << k.what;
    EXPECT_NE(r.text.find("Binary reading error"), std::string::npos) << r.text;
    // A refused read leaves the curve partly filled and still in the model, so the cleanup has to
    // cope with fields that were not reached.
    vmesh_unlink_curve(c);
    vmesh_destroy_curve(c);
    delete c;
  }
}

TEST_F(VmeshCurveStreamTest, CurveIdListsSkipIdsThatNameNoCurve) {
  Bytes s;
  // 0 and 42 name no curve and are dropped, while the repeated 11 is kept: the list is not made
  // unique. Writing it again therefore gives two ids, not four.
  s.list({11, 0, 42, 11});
  vmesh_list_rec* list = nullptr;
  {
    StreamReader in(s.b, 20);
    vmesh_read_curve_list_from_file(&list);
  }
  EXPECT_EQ(vmesh_count_list_items(list), 2);
  EXPECT_EQ(list->item, other);
  const std::vector<uint8_t> bytes = written([&] { vmesh_write_curve_list_to_file(list); });
  Bytes expected;
  expected.list({11, 11});
  EXPECT_EQ(bytes, expected.b);
  // Frees the list only; the curve in it belongs to the model and goes in TearDown.
  vmesh_destroy_list(list);
}

// The control point record: 40 bytes when written; 4-byte weights in versions 1 and 2,
// no vertex id before version 4.
TEST_F(VmeshCurveStreamTest, ControlPointRecordsOfEachVersion) {
  vmesh_ctrl_point_rec p;
  p.x = 1, p.y = 2, p.z = 3, p.weight = 0.1, p.size = 0.5f, p.vertex = v2;
  const std::vector<uint8_t> bytes = written([&] { vmesh_write_ctrl_point_to_file(&p); });
  Bytes expected;
  expected.f64(1).f64(2).f64(3).f64(0.1).f32(0.5f).i32(2);
  EXPECT_EQ(bytes, expected.b);
  struct Case {
    int version;
    double weight;
    vmesh_vertex_rec* vertex;
  };
  // 0.1 has no exact binary form, so a weight that passed through four bytes comes back as
  // double(0.1f), not 0.1. The vertex appears from version 4 on.
  const Case cases[] = {{20, 0.1, v2}, {4, 0.1, v2}, {3, 0.1, nullptr}, {2, double(0.1f), nullptr}};
  for (const Case& k : cases) {
    Bytes s;
    put_point(s, k.version, 1.0, 0.1, 0.5f, 2);
    vmesh_ctrl_point_rec q;
    {
      StreamReader in(s.b, k.version);
      vmesh_read_ctrl_point_from_file(&q);
      // Asks for one more byte while the reader is still open; getting 0 proves that the record's
      // length was right for this version.
      EXPECT_EQ(zelto_archive_read(nullptr, &q, 1), 0) << k.version;  // all bytes consumed
    }
    EXPECT_EQ(q.z, 3.0);
    EXPECT_EQ(q.weight, k.weight) << k.version;
    EXPECT_EQ(q.size, 0.5f);
    EXPECT_EQ(q.vertex, k.vertex) << k.version;
  }
  Bytes shortened;
  // 16 bytes hold x and y, so the stream ends where z should begin.
  shortened.f64(1).f64(2);
  EXPECT_EQ(vmesh_raised([&] {
              StreamReader in(shortened.b, 20);
              vmesh_ctrl_point_rec q;
              vmesh_read_ctrl_point_from_file(&q);
            }).number,
            3017);
}

}  // namespace

namespace {

// Damaged records (bytes changed, streams cut short) are read or refused with 3017;
// either way the curve can be destroyed afterwards.
TEST_F(VmeshCurveStreamTest, DamagedRecordsReadOrFailCleanly) {
  const std::vector<uint8_t> good = curve_record({});
  // The fixed seed produces the same 400 damaged records on every run, so a failing trial number
  // can be repeated.
  std::mt19937 rng(99);
  int refused = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<uint8_t> bytes = good;
    // One to four bytes are overwritten in turn, and a new byte may happen to equal the old one,
    // so a record can also stay readable.
    const int changes = 1 + trial % 4;
    for (int i = 0; i < changes; ++i) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
    // Every fifth record, 80 of the 400, is also cut, to anything from no bytes up to one less
    // than the full length.
    if (trial % 5 == 0) bytes.resize(rng() % bytes.size());
    vmesh_curve_rec* c = fresh(10);
    const auto r = vmesh_raised([&] {
      StreamReader in(bytes, 20);
      vmesh_read_curve_from_file(c);
    });
    // -1 means that nothing was raised. Any other number than 3017 means the damage got past the
    // reader's checks and surfaced as a different error.
    EXPECT_TRUE(r.number == -1 || r.number == 3017) << trial << ": " << r.number;
    refused += r.number == 3017;
    vmesh_unlink_curve(c);
    vmesh_destroy_curve(c);
    delete c;
  }
  // Guards the test itself: with no refusal at all, the damage would have exercised none of the
  // error paths.
  EXPECT_GT(refused, 0);
}

}  // namespace
