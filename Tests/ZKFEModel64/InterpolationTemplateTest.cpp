// The interpolation template: mask rules with their integration orders and message 346,
// the scratch objects, copies and the archive, the forms a kind lacks, and masks the
// evaluations refuse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "InterpolationTestSupport.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKArchiveBytes.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;

// ---- preset_finite_element ----

struct PresetCase {
  // Becomes the last part of the test name through the generator passed at instantiation, so it
  // must be unique in its table and hold only letters, digits and underscores.
  const char* name;
  std::function<void(unsigned, int32_t*)> preset;  // kind with higher_integration as given
  unsigned mask;
  std::vector<int32_t> orders;  // expected; -7 marks an entry that is not written
};
// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// raw bytes, since std::function has no printer.
void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }

// Returns a closure over a copy of higher, so it stays valid after this call; each run builds a
// new interpolation and no state passes between cases.
template <unsigned K>
std::function<void(unsigned, int32_t*)> preset(int higher = 0) {
  return [higher](unsigned mask, int32_t* o) {
    ZKSpaceInterpolation<K> f;
    f.higher_integration = higher;
    f.preset_finite_element(mask, o);
  };
}

// Bit i of a mask stands for node i + 1. For the quad, 31 is corners 1 to 4 plus node 5 and raises
// only the first order, giving 3 and 2, while 271 (15 + 256) is the corners plus node 9 and raises
// both. Kinds that write fewer than three entries keep -7 in the rest, which differs from a
// written 0 as in the tetra rows.
const std::vector<PresetCase> kPresets = {
    {"line_mask3", preset<1>(), 3, {1, -7, -7}},
    {"line_mask7", preset<1>(), 7, {2, -7, -7}},
    {"line_higher_still_1", preset<1>(1), 3, {1, -7, -7}},
    {"inverse_line_mask7", preset<7>(), 7, {2, -7, -7}},
    {"triangle_mask7", preset<2>(), 7, {1, 0, -7}},
    {"triangle_mask15", preset<2>(), 15, {3, 0, -7}},
    {"triangle_higher", preset<2>(1), 7, {3, 0, -7}},
    {"quad_mask31", preset<3>(), 31, {3, 2, -7}},
    {"quad_mask271", preset<3>(), 271, {3, 3, -7}},
    {"quad_mask15", preset<3>(), 15, {2, 2, -7}},
    {"quad_higher", preset<3>(1), 15, {3, 3, -7}},
    {"brick8", preset<4>(), 0xff, {2, 2, 2}},
    {"brick_node10_node17", preset<4>(), 0xff | (1u << 9) | (1u << 16), {2, 3, 3}},
    {"tetra_mask527", preset<5>(), 527, {4, 0, 0}},
    {"tetra2_mask527", preset<12>(), 527, {4, 0, 0}},
    {"tetra_mask15", preset<5>(), 15, {1, 0, 0}},
    {"wedge6", preset<6>(), 0x3f, {1, 0, 2}},
    {"wedge_node13", preset<6>(), 0x3f | (1u << 12), {1, 0, 3}},
    {"wedge_node8", preset<6>(), 0x3f | (1u << 7), {3, 0, 2}},
    {"shell_brick18", preset<8>(), 262143, {3, 3, -7}},
    {"shell_brick8", preset<8>(), 255, {2, 2, -7}},
    {"beam255", preset<9>(), 255, {2, -7, -7}},
    {"beam983295", preset<9>(), 983295, {3, -7, -7}},
    {"beam1048575", preset<9>(), 1048575, {3, -7, -7}},
    {"shell_wedge63", preset<10>(), 63, {3, 0, -7}},
    {"shell_wedge639", preset<10>(), 639, {7, 0, -7}},
    {"pyramid31", preset<11>(), 31, {2, 2, 2}},
    {"pyramid8191", preset<11>(), 8191, {3, 3, 3}},
};

class PresetOrders : public ::testing::TestWithParam<PresetCase> {};
TEST_P(PresetOrders, WriteTheListedEntriesOnly) {
  const PresetCase& c = GetParam();
  // The fill must be a value no rule produces; 0 would not do, because the triangle writes 0 as
  // its second order.
  int32_t o[3] = {-7, -7, -7};
  c.preset(c.mask, o);
  EXPECT_EQ(std::vector<int32_t>(o, o + 3), c.orders);
}
INSTANTIATE_TEST_SUITE_P(Cases, PresetOrders, ::testing::ValuesIn(kPresets),
                         [](const auto& info) { return std::string(info.param.name); });

// A mask that the preset rules reject, with the element label that the raised message must
// contain.
struct InvalidCase {
  const char* name;
  std::function<void(unsigned, int32_t*)> preset;
  unsigned mask;
  // Compared character for character, including the two leading blanks and the trailing one.
  const char* label;
};
void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

// Each mask breaks a rule on which nodes may occur together or how many there are. Line mask 5 has
// nodes 1 and 3 but not 2; quad 0x1f7 has bit 3 clear, so corner 4 is missing; shell brick 4351
// (255 + 4096) has node 13 without node 9.
const std::vector<InvalidCase> kInvalid = {
    {"line_mask15", preset<1>(), 15, "  ZKIsoTruss "},
    {"line_without_node2", preset<1>(), 5, "  ZKIsoTruss "},
    {"triangle_node7", preset<2>(), 0x7f, "  ZKIsoTriangle "},
    {"quad_without_corner", preset<3>(), 0x1f7, "  ZKIsoQuad "},
    {"brick_node21", preset<4>(), 0x1fffff, "  ZKIsoBrick "},
    {"tetra_node11", preset<5>(), 0x40f, "  ZKIsoTetra "},
    {"wedge_node16", preset<6>(), 0xffff, "  ZKIsoWedge "},
    {"shell_brick_17_without_18", preset<8>(), 131071, "  ZKIsoShellBrick_3D "},
    {"shell_brick_13_without_9", preset<8>(), 4351, "  ZKIsoShellBrick_3D "},
    {"beam4095", preset<9>(), 4095, "  ZKIsoBeam_3D "},
    {"shell_wedge_7_without_10", preset<10>(), 127, "  ZKIsoShellWedge_3D "},
    {"pyramid63", preset<11>(), 63, "  ZKIsoPyramid "},
};

class InvalidDecoratedType : public ::testing::TestWithParam<InvalidCase> {};
TEST_P(InvalidDecoratedType, RaisesMessage346) {
  const InvalidCase& c = GetParam();
  int32_t o[3] = {-7, -7, -7};
  // The array is captured by reference, so what the call wrote before raising can still be checked
  // afterwards.
  const zk_test::Raised r = raised_by([&] { c.preset(c.mask, o); });
  EXPECT_EQ(r.number, 346);
  // The mask appears in decimal, and the label's own blanks add to those around it: mask 15 on a
  // line gives "Invalid decorated type 15 specified for   ZKIsoTruss  element type."
  const std::string text = "Invalid decorated type " + std::to_string(c.mask) + " specified for " + c.label +
                           " element type.";
  EXPECT_NE(r.text.find(text), std::string::npos) << r.text;
  EXPECT_EQ(o[0], -7);  // nothing written
}
INSTANTIATE_TEST_SUITE_P(Cases, InvalidDecoratedType, ::testing::ValuesIn(kInvalid),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- scratch objects ----

TEST(InterpolationScratch, SetUpSizesTheObjectsForTheMask) {
  ZKObjectHeap heap;
  ZKSpaceInterpolation<2> f;
  // Mask 15 has four bits set, hence four functions: four values, and a derivative matrix of four
  // rows by two natural directions.
  f.preset_ZKSpaceInterpolation(15);
  f.set_ZKSpaceInterpolation(heap);
  EXPECT_EQ(f.number_of_interp_functions, 4);
  RCVO* h = nullptr;
  RMO* dh = nullptr;
  get_object_ptr(heap, f.h_value_index, h);
  get_object_ptr(heap, f.dh_dr_value_index, dh);
  EXPECT_EQ(h->rows(), 4);
  EXPECT_EQ(dh->rows(), 4);
  EXPECT_EQ(dh->columns(), 2);
  EXPECT_EQ(f.natural_coords.columns(), 2);
}

// Both set-ups use one heap and find the same objects, so the heap still holds two after the
// second. The quad's nine values are cut to the triangle's four, and the surviving entries keep
// their contents.
TEST(InterpolationScratch, TwoInterpolationsShareHValue) {
  ZKObjectHeap heap;
  ZKSpaceInterpolation<3> quad;
  quad.set_decorated_type(0x1ff);
  quad.set_ZKSpaceInterpolation(heap);
  RM rcoord(1, 2);
  rcoord(1, 1) = 0.2, rcoord(1, 2) = -0.3;
  quad.calculate_h(heap, rcoord, 1);
  RCVO* h = nullptr;
  get_object_ptr(heap, quad.h_value_index, h);
  // Copied out as plain numbers before the second set-up resizes the object that h points to.
  const double first = (*h)(1), fourth = (*h)(4);
  ZKSpaceInterpolation<2> triangle;
  triangle.set_decorated_type(0xf);
  triangle.set_ZKSpaceInterpolation(heap);
  EXPECT_EQ(triangle.h_value_index, quad.h_value_index);
  EXPECT_EQ(heap.GetSize(), 2);
  // The pointer obtained before the second set-up is read again here, so the object has to be
  // resized in place and not replaced.
  EXPECT_EQ(h->rows(), 4);
  EXPECT_EQ((*h)(1), first);
  EXPECT_EQ((*h)(4), fourth);
}

TEST(InterpolationScratch, CurrentPointDerivativesFollowTheLastCalculateH) {
  ZKObjectHeap heap;
  ZKSpaceInterpolation<4> f;
  f.set_decorated_type(0xfffff);
  f.set_ZKSpaceInterpolation(heap);
  RM rcoord(2, 3);
  rcoord(1, 1) = 0.3, rcoord(1, 2) = -0.6, rcoord(1, 3) = 0.45;
  f.calculate_h(heap, rcoord, 1);
  rcoord(1, 1) = -0.9;  // changed after the point was taken
  // This form takes no coordinates and works from the point that the preceding calculate_h
  // recorded, so that call must come first.
  f.calculate_deriv_h(heap);
  EXPECT_EQ(f.deriv_calculated, 1);
  // Evaluated at the original first coordinate 0.3; reading the altered matrix would give the
  // derivatives at -0.9 instead.
  const zk_interp_test::Eval direct = zk_interp_test::evaluate<4>(0xfffff, {0.3, -0.6, 0.45});
  const zk_interp_test::Eval e = zk_interp_test::read_scratch(heap, f.h_value_index, f.dh_dr_value_index);
  for (size_t i = 0; i < e.dh.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(e.dh[i][k], direct.dh[i][k]);
  // New values make the earlier derivatives stale, so calculate_h has to clear the flag that
  // calculate_deriv_h set.
  f.calculate_h(heap, rcoord, 1);
  EXPECT_EQ(f.deriv_calculated, 0);
}

TEST(InterpolationScratch, FreePointFormLeavesHeapAndPointAlone) {
  ZKSpaceInterpolation<3> f;
  f.set_decorated_type(0xff);
  // Mask 0xff gives eight functions, so the ninth row acts as a guard against writing past the
  // last one.
  RMO dh(9, 2);
  dh(9, 1) = 42.0;  // a row beyond the eight functions
  RRV p(2);
  p(1) = 0.4, p(2) = -0.1;
  f.calculate_deriv_h(dh, p);
  EXPECT_EQ(f.deriv_calculated, 1);
  EXPECT_EQ(dh(9, 1), 42.0);
  // No set-up ran and the free point is not recorded, so the stored point keeps its initial empty
  // size.
  EXPECT_EQ(f.natural_coords.columns(), 0);
  const zk_interp_test::Eval e = zk_interp_test::evaluate<3>(0xff, {0.4, -0.1});
  // The matrix counts rows and columns from 1 while the reference arrays count from 0, so column 2
  // is compared with index 1.
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(dh(i, 2), e.dh[i - 1][1]);
}

// A thread's element type may carry positions found in another heap: each heap still
// gets its own objects.
TEST(InterpolationScratch, PositionsFromAnotherHeapAreNotTrusted) {
  ZKObjectHeap a, b;
  RMO* other = nullptr;
  int index = -1;
  allocate_object_ptr(b, "ElementStiffness", index, other, -1);  // shifts b's positions
  ZKSpaceInterpolation<3> f;
  f.set_decorated_type(0xf);
  f.set_ZKSpaceInterpolation(a);
  f.set_ZKSpaceInterpolation(b);  // the object now holds b's positions
  RM rcoord(1, 2);
  rcoord(1, 1) = 1.0, rcoord(1, 2) = 1.0;
  // The positions held by f belong to b, so this call has to find the objects of a again; using
  // the held positions directly would address the wrong entries.
  f.calculate_h(a, rcoord, 1);
  RCVO* h = nullptr;
  // Looked up by name, because f.h_value_index cannot be relied on to match heap a here.
  get_object_ptr(a, a.FindNoteF("hValue"), h);
  // The point (1, 1) is corner 1 of the quad, where its own function is 1 and the others vanish.
  EXPECT_EQ((*h)(1), 1.0);
  EXPECT_EQ((*h)(2), 0.0);
  EXPECT_EQ(other->rows(), 0);  // b's other object untouched
}

// ---- copies and archive ----

TEST(InterpolationCopy, HigherIntegrationStartsAt0InCopiesAndStaysOnAssignment) {
  ZKObjectHeap heap;
  ZKSpaceInterpolation<3> f;
  f.set_decorated_type(0x1ff);
  f.set_ZKSpaceInterpolation(heap);
  // A non-zero value is needed to show that the copy constructor resets this field and does not
  // carry it over.
  f.higher_integration = 1;
  ZKSpaceInterpolation<3> copy(f);
  EXPECT_EQ(copy.higher_integration, 0);
  EXPECT_EQ(copy.decorated_type, 0x1ffu);
  EXPECT_EQ(copy.h_value_index, f.h_value_index);
  EXPECT_EQ(copy.natural_coords.columns(), 2);
  ZKSpaceInterpolation<3> assigned;
  // 5 differs from both the source's 1 and the initial 0, so the check tells apart keeping the
  // value, copying it and resetting it.
  assigned.higher_integration = 5;
  assigned = f;
  EXPECT_EQ(assigned.higher_integration, 5);
  EXPECT_EQ(assigned.number_of_interp_functions, 9);
  EXPECT_EQ(assigned.dh_dr_value_index, f.dh_dr_value_index);
}

TEST(InterpolationArchive, StoresSixIntegersThenTheNaturalPoint) {
  ZKSpaceInterpolation<2> f;
  f.set_decorated_type(0x3f);
  f.deriv_calculated = 1;
  // The fields are filled by hand without a heap; 3, 4 and 6 all differ, so exchanging two of them
  // would change the bytes.
  f.h_value_index = 3;
  f.dh_dr_value_index = 4;
  f.number_of_interp_functions = 6;
  f.natural_coords.resize(1, 2);
  f.natural_coords(1, 1) = 0.25;
  f.natural_coords(1, 2) = 0.5;
  f.higher_integration = 1;
  // The byte order is a fixed layout: the mask, the flag, both positions, the function count and a
  // 2, then the point's 1 row and 2 columns, then 0.25 and 0.5 as doubles. higher_integration is
  // set to 1 but has no place in it.
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { f.Serialize(ar); });
  const zk_test::Bytes expected =
      zk_test::cat({zk_test::u32(0x3f), zk_test::u32(1), zk_test::u32(3), zk_test::u32(4), zk_test::u32(6),
                    zk_test::u32(2), zk_test::u32(1), zk_test::u32(2), zk_test::u64(0x3fd0000000000000ull),
                    zk_test::u64(0x3fe0000000000000ull)});
  EXPECT_EQ(bytes, expected);
  ZKSpaceInterpolation<2> loaded;
  // Since the archive does not carry this field, loading must leave the 7 untouched.
  loaded.higher_integration = 7;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.decorated_type, 0x3fu);
  EXPECT_EQ(loaded.deriv_calculated, 1);
  EXPECT_EQ(loaded.h_value_index, 3);
  EXPECT_EQ(loaded.dh_dr_value_index, 4);
  EXPECT_EQ(loaded.number_of_interp_functions, 6);
  EXPECT_EQ(loaded.natural_coords(1, 2), 0.5);
  EXPECT_EQ(loaded.higher_integration, 7);
}

// ---- forms a kind lacks and masks the evaluations refuse ----

struct RefusedCase {
  const char* name;
  // Builds its own heap and interpolation when run, so the whole sequence, set-up included,
  // happens inside raised_by.
  std::function<void()> call;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// A non-negative resize_h_to only selects the late mask change; the number is not used as a size.
// With point_form<3>(0x1ff, 1) the objects are set up for the four functions of 0xf, and then the
// mask asks for nine.
template <unsigned K>
std::function<void()> point_form(unsigned mask, int resize_h_to = -1) {
  return [=] {
    ZKObjectHeap heap;
    ZKSpaceInterpolation<K> f;
    f.set_decorated_type(resize_h_to >= 0 ? 0xfu : mask);
    f.set_ZKSpaceInterpolation(heap);
    if (resize_h_to >= 0) f.set_decorated_type(mask);  // mask changed after the set-up
    // Three columns cover kinds with one, two or three natural directions, so one helper serves
    // them all.
    RM rcoord(1, 3);
    f.calculate_h(heap, rcoord, 1);
  };
}

// Quad and brick are refused here because they lack this form; shell brick and beam have it and
// are refused for their masks.
template <unsigned K>
std::function<void()> two_stage_form(unsigned mask) {
  return [=] {
    ZKObjectHeap heap;
    ZKSpaceInterpolation<K> f;
    f.set_decorated_type(mask);
    f.set_ZKSpaceInterpolation(heap);
    RM rcoord(1, 3);
    RCVO h_lower(9);
    f.calculate_h(heap, rcoord, 1, h_lower, nullptr, nullptr);
  };
}

template <unsigned K>
std::function<void()> free_point_form(unsigned mask) {
  return [=] {
    ZKSpaceInterpolation<K> f;
    f.set_decorated_type(mask);
    // Twenty rows and three columns are more than the brick's eight functions or the line's two
    // need, so the matrix size is not what causes the refusal.
    RMO dh(20, 3);
    RRV p(3);
    f.calculate_deriv_h(dh, p);
  };
}

// Three reasons for refusal share this table: the kind lacks the form, the mask is not one it
// evaluates, or the objects are too small. Line mask 0xb is nodes 1, 2 and 4 without 3; pyramid
// 0x1ff7 lacks node 4; the unpaired shell brick has node 9 without node 13.
const std::vector<RefusedCase> kRefusedForms = {
    {"point_form_of_shell_brick", point_form<8>(0xff)},
    {"point_form_of_beam", point_form<9>(255)},
    {"current_point_derivatives_of_shell_wedge",
     [] {
       ZKObjectHeap heap;
       ZKSpaceInterpolation<10> f;
       f.set_decorated_type(0x3f);
       f.set_ZKSpaceInterpolation(heap);
       f.calculate_deriv_h(heap);
     }},
    {"two_stage_form_of_quad", two_stage_form<3>(0xf)},
    {"two_stage_form_of_brick", two_stage_form<4>(0xff)},
    {"free_point_form_of_brick", free_point_form<4>(0xff)},
    {"free_point_form_of_line", free_point_form<1>(3)},
    {"triangle_node_above_6", point_form<2>(0x7f)},
    {"quad_node_above_9", point_form<3>(0x3ff)},
    {"tetra_node_above_10", point_form<5>(0x7ff)},
    {"wedge_node_above_15", point_form<6>(0xffff)},
    {"tetra2_node_above_10", point_form<12>(0x40f)},
    {"brick_node_above_20", point_form<4>(0x1fffff)},
    {"line_cubic_without_node3", point_form<1>(0xb)},
    {"line_key_length_5", point_form<1>(0x13)},
    {"pyramid_mask63", point_form<11>(63)},
    {"pyramid_mask_without_a_corner", point_form<11>(0x1ff7)},
    {"shell_brick_unpaired_side", two_stage_form<8>(0xff | (1u << 8))},
    {"beam_other_mask", two_stage_form<9>(4095)},
    // More functions than the objects were sized for.
    {"mask_grown_after_set_up", point_form<3>(0x1ff, 1)},
};

class RefusedEvaluations : public ::testing::TestWithParam<RefusedCase> {};
TEST_P(RefusedEvaluations, RaiseTheAssertionError) {
  const zk_test::Raised r = raised_by(GetParam().call);
  // Evaluations raise 303 where the preset rules raise 346, and the text carries only the asserted
  // expression, not the mask or the element label.
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("Assertion error in expression: 0"), std::string::npos) << r.text;
}
INSTANTIATE_TEST_SUITE_P(Cases, RefusedEvaluations, ::testing::ValuesIn(kRefusedForms),
                         [](const auto& info) { return std::string(info.param.name); });

// The centre node with some sides missing writes exactly its own functions.
TEST(InterpolationCentreNode, CentreWithoutAllSidesWritesNoMoreThanItsFunctions) {
  // All four masks have the corners and node 9 with different sides: none, node 5, nodes 6 and 8,
  // and nodes 5 to 7. Functions are packed by nodes present, so the centre is at position 5, 6, 7
  // and 8 in turn, not at 9.
  for (unsigned mask : {271u, 0x11fu, 0x1afu, 0x17fu}) {
    ZKObjectHeap heap;
    ZKSpaceInterpolation<3> f;
    f.set_decorated_type(mask);
    f.set_ZKSpaceInterpolation(heap);
    const int n = f.number_of_interp_functions;
    RCVO* h = nullptr;
    get_object_ptr(heap, f.h_value_index, h);
    // Adds one guard entry after the n functions. It must follow the set-up, which sizes the
    // object, and precede calculate_h, which could overrun it.
    h->resize_copy(n + 1);
    (*h)(n + 1) = 42.0;
    RM rcoord(1, 2);
    rcoord(1, 1) = 0.0, rcoord(1, 2) = 0.0;  // the centre
    f.calculate_h(heap, rcoord, 1);
    EXPECT_EQ((*h)(n + 1), 42.0) << mask;
    EXPECT_NEAR((*h)(n), 1.0, 1e-15) << mask;  // the centre function, last in order
    // Corner functions of a plain four-node quad are 0.25 at the centre, so this holds only if the
    // centre node's share is subtracted from each of them.
    for (int i = 1; i < n; ++i) EXPECT_NEAR((*h)(i), 0.0, 1e-15) << mask << " position " << i;
  }
}

TEST(InterpolationFactors, GAndDgFollowTheNodeCoordinate) {
  // With node coordinate 0 the factor is 1 - r * r, and with -1 or 1 it is (1 + c * r) / 2. At r =
  // 0.5 coordinates 0 and 1 both give 0.75; the derivatives -1.0 and 0.5 below tell them apart.
  // These values are exact in binary, so plain equality works.
  EXPECT_EQ(ZKSpaceInterpolation<4>::g(0.5, 0), 0.75);
  EXPECT_EQ(ZKSpaceInterpolation<4>::g(0.5, -1), 0.25);
  EXPECT_EQ(ZKSpaceInterpolation<4>::g(0.5, 1), 0.75);
  EXPECT_EQ(ZKSpaceInterpolation<4>::dg(0.5, 0), -1.0);
  EXPECT_EQ(ZKSpaceInterpolation<4>::dg(0.5, -1), -0.5);
  EXPECT_EQ(ZKSpaceInterpolation<4>::dg(0.5, 1), 0.5);
  EXPECT_EQ(ZKSpaceInterpolation<9>().get_space_interpolation_type(), 9u);
  EXPECT_EQ(ZKSpaceInterpolation<9>().space_dimension, 3);
  EXPECT_EQ(ZKSpaceInterpolation<7>().space_dimension, 1);
}

}  // namespace
