// The archive form of the post-processor (schema 21) and of its drawing object (schema
// 2): a stream laid out field by field loads and stores back unchanged, older versions
// load with their defaults, and the post-processor of a solved model round-trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "PostProcessTestSupport.h"
#include "ZKArchiveBytes.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

using zk_test::Bytes;
using zk_test::cat;
using zk_test::u16;
using zk_test::u32;

// The bits are copied as they are, so the value in the stream is exactly the float's own pattern,
// in the byte order that u32 gives.
Bytes f32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return u32(u);
}

Bytes f64(double v) {
  unsigned long long u;
  std::memcpy(&u, &v, 8);
  return zk_test::u64(u);
}

// Only the elements are written. Where the stream holds an array object, the caller puts its
// 16-bit count in front, as with u16(5) for the colour tables.
Bytes doubles(std::initializer_list<double> values) {
  Bytes b;
  for (double v : values) b = cat({b, f64(v)});
  return b;
}

// A negative value goes in as its unsigned 32-bit equivalent, so -1 becomes four bytes of 0xFF.
Bytes ints(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b = cat({b, u32(static_cast<unsigned>(v))});
  return b;
}

// Where two streams first differ (-1 when equal), so that a failure names the place.
long first_difference(const Bytes& a, const Bytes& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  // When one stream is the start of the other, the shorter length is the answer: 10 bytes against
  // 12 with the same first 10 give 10.
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// The schema number is taken from the class at run time, so a tag follows the class when its
// schema is raised. The caller decides where a tag belongs, because it appears once per stream, in
// front of the first object of its class.
template <class C>
Bytes schema() {
  return u32(C::GetThisClass()->m_wSchema);
}

typedef AB_UM<double, double> Doubles;
// The nesting of the cut planes: a list of planes, each a list of two vectors (point, then
// direction), each of three numbers.
typedef AO_UM<Doubles, Doubles&> DoublesList;
typedef AO_UM<DoublesList, DoublesList&> DoublesLists;
typedef AB_UM<unsigned, unsigned> Marks;

// A stream of the given version as the layout gives it, for a post-processor of no shown
// data (so no names), with a cut plane through (1, 2, 3) along (0, 0, 1).
// Fields that the version lacks are left out; the class tags of the containers are
// written the first time their class is met.
Bytes post_process_stream(int version) {
  // Every word here counts: one value too many or too few shifts all that follow. The x limits
  // stand with the maximum first, so 4, -4 loads as clip_x_max 4 and clip_x_min -4.
  Bytes scalars = cat({version < 7 ? ints({123}) : Bytes(),  // a word before version 7
                       ints({0, 1, 1, 0}),      // undeformed, deformed, draw mode, attribute 0
                       ints({3, 0}),            // item, displacement attribute 0
                       ints({1, 0, 0, 2}),      // clip modes
                       doubles({4, -4, 1e20, -1e20, 1e20, -1e20, -1e20, 1e20}),
                       ints({14, 12, 1, 2, 0}), f64(0.5), ints({1, 1})});
  // This word is the axes mode: 2 from version 8 on, while older streams leave it at its default
  // of 1.
  if (version >= 8) scalars = cat({scalars, ints({2})});
  if (version >= 10) scalars = cat({scalars, ints({0})});
  scalars = cat({scalars, ints({0, 0, 0}), doubles({0, 0, -1}), f32(100000.0f), f32(700000.0f), f32(500000.0f),
                 doubles({-1e20, -1e20, 0}), ints({0}), doubles({1, 0, 0}), ints({77})});
  // The base of the second glyph list, next to the 77 of the first one.
  if (version >= 20) scalars = cat({scalars, ints({78})});
  scalars = cat({scalars, f32(2.0f)});
  // From version 18 the colour tables are array objects, each with a count. The tag of Doubles
  // stands before the red table only, since green and blue are of a class already met. Earlier
  // versions hold five bare values per table, without tag or count.
  if (version >= 18) {
    scalars = cat({scalars, schema<Doubles>(), u16(5), doubles({0.1, 0.2, 0.3, 0.4, 0.5}), u16(5),
                   doubles({0, 0, 0, 0, 0}), u16(5), doubles({1, 1, 1, 1, 1}), schema<AB_UM<int, int>>(), u16(5),
                   ints({1, 0, 0, 0, 0})});
  } else {
    scalars = cat({scalars, doubles({0.1, 0.2, 0.3, 0.4, 0.5}), doubles({0, 0, 0, 0, 0}), doubles({1, 1, 1, 1, 1}),
                   ints({1, 0, 0, 0, 0})});
  }
  scalars = cat({scalars, ints({2})});  // background: white
  // Before version 4 the pan was two integers. Of these only the first is kept: 30, 99 loads as
  // pan_x 30 and pan_y 1.
  scalars = version >= 4 ? cat({scalars, doubles({30, 70})}) : cat({scalars, ints({30, 99})});
  scalars = cat({scalars, ints({1, 0, 3}), f64(12.5)});
  // The scale values get a count but no tag, because the red table has already introduced their
  // class.
  scalars = version >= 18 ? cat({scalars, u16(5), doubles({-1, 0, 1, 2, 3})}) : cat({scalars, doubles({-1, 0, 1, 2, 3})});
  scalars = cat({scalars, doubles({-1, 3}), doubles({-1, 1, 1, -1, -100, 100}), doubles({10, 20, 30}),
                 doubles({0, 0, 0}), doubles({1, 2, 3}), ints({5})});
  if (version >= 16) scalars = cat({scalars, ints({0})});
  scalars = cat({scalars, ints({1, 1}), doubles({0, 0, 0}), doubles({1, 1, 1}), ints({0, 0, 1, 2}), f64(1e-10),
                 ints({0})});
  // The crack width scale, which is 0 after loading a version 1 stream.
  if (version >= 2) scalars = cat({scalars, f64(1.0)});
  scalars = cat({scalars, f64(0), ints({3}), f64(0), ints({0})});
  if (version >= 5) scalars = cat({scalars, ints({0})});
  scalars = cat({scalars, ints({1}), f64(1.5)});
  if (version >= 6) scalars = cat({scalars, ints({1})});
  if (version >= 9) scalars = cat({scalars, ints({0}), f32(0.6f)});
  if (version >= 11) scalars = cat({scalars, ints({0})});
  if (version >= 13) scalars = cat({scalars, ints({1}), f32(3.0f)});
  if (version >= 14) scalars = cat({scalars, ints({1})});
  if (version >= 15) scalars = cat({scalars, ints({0})});

  typedef ZKArraySmartIdIntervalHeap<int> ElementSelection;
  typedef ZKSmartIdIntervalHeap<int> NodeSelection;
  Bytes tail = cat({schema<ElementSelection>(), schema<AO_UM<NodeSelection, NodeSelection&>>(), u16(0), ints({0}),
                    schema<NodeSelection>(), schema<AO_UM<ZKSmartIdInterval<int>, ZKSmartIdInterval<int>&>>(),
                    u16(0)});
  // The tag of the int array is due here only before version 18. Later streams have already
  // written it for the fixed flags of the scale.
  tail = cat({tail, version >= 18 ? Bytes() : schema<AB_UM<int, int>>(), u16(0)});  // the heap's odometer
  // From version 3 an additional array of marks comes first and takes the tag of Marks with it. In
  // versions 1 and 2 that tag moves to the next array of marks, further down.
  if (version >= 3) tail = cat({tail, schema<Marks>(), u16(0)});
  // Three column vectors, each led by its rows and columns (3, 1), then a 4 by 6 matrix whose 24
  // zeros the loop appends.
  tail = cat({tail, ints({3, 1}), doubles({1, 0, 0}), ints({3, 1}), doubles({0, 1, 0}), ints({3, 1}),
              doubles({0, 0, 1}), ints({0, 0}), ints({4, 6})});
  for (int i = 0; i < 24; ++i) tail = cat({tail, f64(0)});
  if (version >= 16) {
    // Versions 16 and 17 have cut planes but still bare colour tables, so these vectors are the
    // first Doubles in the stream and carry the tag. From version 18 it has been written long
    // before.
    const Bytes doubles_tag = version >= 18 ? Bytes() : schema<Doubles>();
    tail = cat({tail, schema<DoublesLists>(), u16(1), schema<DoublesList>(), u16(2), doubles_tag, u16(3),
                doubles({1, 2, 3}), u16(3), doubles({0, 0, 1})});
  }
  tail = cat({tail, version >= 3 ? Bytes() : schema<Marks>(), u16(0),
              schema<AO_UM<Marks, Marks&>>(), u16(0)});
  // The nested drawing object has its own schema number and keeps its current form of six integers
  // and a size, whatever the version of the post-processor around it.
  tail = cat({tail, schema<ZKVMESHPostProcess>(), ints({7, 6, 4, 12, 1, 2}), f64(2.5)});
  if (version >= 17) tail = cat({tail, f64(0.9)});
  if (version >= 19) tail = cat({tail, ints({14, 10})});
  if (version >= 21) tail = cat({tail, ints({6, 1})});
  // The version leads the stream in place of the class's own schema number, which is how one
  // program can lay out all the older forms. The tag of the base class follows it.
  return cat({u32(static_cast<unsigned>(version)), schema<ZKObject>(), scalars, tail});
}

class PostProcessArchive : public ::testing::Test {
 protected:
  // The current model is state of the thread that outlives a test. Without a model the title is
  // plain "Geometry" and no attribute names take part.
  void SetUp() override { FE_Model_Ptr.set(nullptr); }
};

TEST_F(PostProcessArchive, ALaidOutStreamLoadsItsFieldsAndStoresBackUnchanged) {
  const Bytes stream = post_process_stream(21);
  ZKPostProcess pp;
  zk_test::load(stream, pp);
  EXPECT_EQ(pp.data_item, 3);
  EXPECT_EQ(pp.clip_x_mode, 1);
  EXPECT_EQ(pp.clip_value_mode, 2);
  EXPECT_EQ(pp.clip_x_max, 4.0);
  EXPECT_EQ(pp.clip_x_min, -4.0);
  EXPECT_EQ(pp.font_size, 14);
  EXPECT_EQ(pp.redraw_flags & 4, 4);  // another font size: new glyph lists
  EXPECT_EQ(pp.deformation_factor, 0.5);
  EXPECT_EQ(pp.line_width, 2.0f);
  EXPECT_EQ(pp.scale_red(3), 0.3);
  EXPECT_EQ(pp.scale_fixed(1), 1);
  EXPECT_EQ(pp.background, -2);  // the clear colour is set at the next draw
  EXPECT_EQ(pp.pan_x, 30.0);
  EXPECT_EQ(pp.pan_y, 70.0);
  EXPECT_EQ(pp.location_type, 3);
  EXPECT_EQ(pp.scale_values(5), 3.0);
  EXPECT_EQ(pp.rotation[2], 30.0);
  EXPECT_EQ(pp.scale_xyz[0], 1.0);
  EXPECT_EQ(pp.scale_xyz[2], 3.0);
  EXPECT_EQ(pp.clip_plane_mask, 5);
  EXPECT_EQ(pp.iso_subdivisions, 2);
  EXPECT_EQ(pp.zoom, 1.5);
  EXPECT_EQ(pp.use_vbo, 1);
  EXPECT_EQ(pp.thick_lines, 1);
  EXPECT_EQ(pp.thick_line_width, 3.0f);
  ASSERT_EQ(pp.cut_planes.GetSize(), 1);
  EXPECT_EQ(pp.cut_planes(1)(1)(3), 3.0);
  EXPECT_EQ(pp.cut_planes(1)(2)(3), 1.0);
  EXPECT_EQ(pp.feature_angle_cos, 0.9);
  EXPECT_EQ(pp.legend_width, 14);
  EXPECT_EQ(pp.legend_inner_width, 10);
  EXPECT_EQ(pp.legend_precision, 6);
  EXPECT_EQ(pp.legend_flags, 1);
  EXPECT_EQ(pp.vmesh_post_process->slices, 6);
  EXPECT_EQ(pp.vmesh_post_process->segments_per_span, 12);
  EXPECT_EQ(pp.vmesh_post_process->curve_option_2, 2);
  EXPECT_EQ(pp.vmesh_post_process->size, 2.5);
  EXPECT_EQ(pp.document_title(), CString("Geometry"));
  // Stored glyph lists belong to the writer's context: this object has none of its own.
  EXPECT_EQ(pp.font_list_base, 0);
  EXPECT_EQ(pp.font_list_base_2, 0);

  // Storing writes the same stream again, but for the negated background and the list
  // bases, which are this object's.
  pp.background = 2;
  pp.font_list_base = 77;
  pp.font_list_base_2 = 78;
  // The negated background and the two list bases had to be put back first, or the streams would
  // differ at those words.
  EXPECT_EQ(first_difference(zk_test::store(pp), stream), -1);
}

TEST_F(PostProcessArchive, OlderVersionsLoadWithTheDefaultsOfTheFieldsTheyLack) {
  struct Case {
    int version;
    double pan_y, crack_width_scale;
    int axes_mode, annotations_on_top, legend_inner_width, legend_precision;
    size_t cut_planes;
  };
  // Versions 1 to 16 lack the legend widths, so the inner width is 8 and the precision 5. Versions
  // 19 and 20 read the width 14, which gives the precision 14 - 7 = 7.
  const Case cases[] = {
      {1, 1.0, 0.0, 1, 1, 8, 5, 0},   {2, 1.0, 1.0, 1, 1, 8, 5, 0},   {7, 70.0, 1.0, 1, 1, 8, 5, 0},
      {16, 70.0, 1.0, 2, 0, 8, 5, 1}, {19, 70.0, 1.0, 2, 0, 10, 7, 1}, {20, 70.0, 1.0, 2, 0, 10, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // A new object for each version, so that no value from the previous stream can pass for a
    // default.
    ZKPostProcess pp;
    ASSERT_NO_THROW(zk_test::load(post_process_stream(c.version), pp));
    EXPECT_EQ(pp.pan_x, 30.0);
    EXPECT_EQ(pp.pan_y, c.pan_y);
    EXPECT_EQ(pp.crack_width_scale, c.crack_width_scale);
    EXPECT_EQ(pp.axes_mode, c.axes_mode);
    EXPECT_EQ(pp.annotations_on_top, c.annotations_on_top);
    EXPECT_EQ(pp.legend_inner_width, c.legend_inner_width);
    EXPECT_EQ(pp.legend_precision, c.legend_precision);  // legend width - 7 before 21
    EXPECT_EQ(pp.legend_flags, 0);
    EXPECT_EQ(static_cast<size_t>(pp.cut_planes.GetSize()), c.cut_planes);
    EXPECT_EQ(pp.scale_blue(5), 1.0);
    EXPECT_EQ(pp.scale_values(1), -1.0);
    EXPECT_EQ(pp.use_vbo, c.version >= 6 ? 1 : 0);
    EXPECT_EQ(pp.thick_line_width, c.version >= 13 ? 3.0f : 1.0f);
    EXPECT_EQ(pp.feature_angle_cos, c.version >= 17 ? 0.9 : 0.96592582628906831);
    EXPECT_EQ(pp.vmesh_post_process->size, 2.5);
  }
}

TEST_F(PostProcessArchive, TheDrawingObjectOfVersionOneHasNoCurveOptions) {
  ZKVMESHPostProcess drawer;
  // The option is static and may still hold what another test loaded, so it is cleared to make
  // sure that the 9 comes from this stream.
  ZKVMESHPostProcess::class_option = 0;
  // Version 1 has four integers and then the size. A reader that expected the two curve options
  // here would take them from the bytes of the double.
  zk_test::load(cat({u32(1), schema<ZKObject>(), ints({9, 3, 4, 8}), f64(6.0)}), drawer);
  EXPECT_EQ(ZKVMESHPostProcess::class_option, 9);  // one value for every instance
  EXPECT_EQ(drawer.segments_per_span, 8);
  EXPECT_EQ(drawer.curve_option, 0);
  EXPECT_EQ(drawer.curve_option_2, 0);
  EXPECT_EQ(drawer.size, 6.0);
  // Written, all seven fields are there.
  EXPECT_EQ(zk_test::store(drawer), cat({schema<ZKVMESHPostProcess>(), schema<ZKObject>(), ints({9, 3, 4, 8, 0, 0}),
                                         f64(6.0)}));
}

TEST_F(PostProcessArchive, AVersionThatIsNotPositiveIsRefused) {
  ZKPostProcess pp;
  Bytes stream = post_process_stream(21);
  // The version is stored low byte first and 21 fits in one byte, so clearing that byte makes the
  // whole number 0.
  stream[0] = 0;
  try {
    zk_test::load(stream, pp);
    ADD_FAILURE() << "version 0 loaded";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find("archive_version_id > 0"), std::string::npos);
    // The exception is thrown as a pointer, so the handler that ends it also has to release it.
    e->Delete();
  }
}

class SolvedArchive : public zk_pp_test::SolvedModelTest {};

// The post-processor of a solved model showing the stresses at the integration points
// with the displacements from their attribute: stored, loaded into a new one and stored
// again, byte for byte; the names find the attributes again.
TEST_F(SolvedArchive, ThePostProcessorOfASolvedModelRoundTripsByteForByte) {
  ASSERT_NO_FATAL_FAILURE(solve(zk_pp_test::kTensionSquare));
  ZKPostProcess& pp = *post_process;
  // The ids are looked up in the solved model, and 0 would mean that no attribute is shown. The
  // checks below stop the test then, as the names would not be exercised.
  pp.data_attr_id = attr_id("STRESS", "ELEMENT_IPS");
  pp.displacement_attr_id = attr_id("DISPLACEMENTS", "NODES");
  ASSERT_GT(pp.data_attr_id, 0);
  ASSERT_GT(pp.displacement_attr_id, 0);
  pp.data_item = 1;
  pp.location_type = 4;
  pp.deformation_scale = 250.0;
  pp.scale_values(1) = 3.5, pp.scale_values(5) = 4.5;
  pp.scale_xyz[1] = 2.0;
  pp.group_visibility.AddF(1u);
  pp.cut_planes.SetSize(2, -1);
  for (int i = 1; i <= 2; ++i) {
    pp.cut_planes(i).SetSize(2, -1);
    for (int k = 1; k <= 2; ++k) {
      pp.cut_planes(i)(k).SetSize(3, -1);
      // Multiples of 0.25 are exact in binary, so the loaded values can be compared for equality:
      // plane 2, vector 2 holds 0.25 * (2 + 2) = 1.
      pp.cut_planes(i)(k).SetFill(0.25 * (i + k));
    }
  }
  pp.draw_limits(&model());
  pp.node_flags.SetSize(model().nodes.GetSize(), -1);
  // Set to 1 so that the reset on loading can be seen. The element marks below are 0 already and
  // need no such step afterwards.
  pp.node_flags.SetFill(1u);
  pp.element_flags.SetSize(1, -1);
  pp.element_flags(1).SetSize(4, -1);
  pp.element_flags(1).SetFill(0u);
  const Bytes first = zk_test::store(pp);

  ZKPostProcess loaded;
  zk_test::load(first, loaded);
  EXPECT_EQ(loaded.data_attr_id, pp.data_attr_id);
  EXPECT_EQ(loaded.displacement_attr_id, pp.displacement_attr_id);
  // The first 35 characters end with "for". What follows them in the title is not compared.
  EXPECT_EQ(loaded.document_title().Left(35), CString("STRESS at location: ELEMENT_IPS for"));
  EXPECT_EQ(loaded.scale_xyz[1], 2.0);
  EXPECT_EQ(loaded.cut_planes(2)(2)(1), 1.0);
  EXPECT_EQ(loaded.node_flags.GetSize(), 9);
  EXPECT_EQ(loaded.node_flags(1), 0u);  // marks start anew
  ASSERT_EQ(loaded.element_flags.GetSize(), 1);
  EXPECT_EQ(loaded.element_flags(1).GetSize(), 4);
  // The first stream was stored with node marks of 1 and loading has cleared them, so they are set
  // again before the bytes are compared.
  loaded.node_flags.SetFill(1u);
  const Bytes second = zk_test::store(loaded);
  EXPECT_EQ(first_difference(second, first), -1) << second.size() << " against " << first.size() << " bytes";
}

}  // namespace
