// Element type base: defaults, component maps, copying, archiving, the set-up signature
// and the integration-point size.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ModelTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ModelByClassName.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

namespace {

// Checks the element type base through its public fields, its static functions and a few calls
// that must fail. Most cases build their own object and share nothing. The signature cases run on
// a model made in SetUp, and there the heap passed from call to call carries the state: the type
// keeps an index into it, so the order of the calls decides each expected answer. The size cases
// at the end feed corner coordinates from one helper into two static functions and compare with
// hand-computed values.
TEST(ElementType, Defaults) {
  ZKElementType t;
  EXPECT_EQ(t.get_total_number_of_nodes(), 0);
  EXPECT_EQ(t.get_total_number_of_integ_points(nullptr, nullptr), 0);
  // The default name is one blank, not an empty string.
  EXPECT_STREQ(t.get_eltype_name().GetString(), " ");
  EXPECT_EQ(t.linearity, 1);
  EXPECT_EQ(t.gamma_ref, 1.0);
  EXPECT_EQ(t.gamma_coeff, 1.0);
  EXPECT_EQ(t.element_shape, 0);
  EXPECT_EQ(t.get_number_of_points_linear_element(), 0);
  EXPECT_STREQ(ZKElementType::GetThisClass()->m_lpszClassName, "ZKElementType");
  // This is the MFC schema number of the class, so raising it for a new archive layout means
  // changing this expectation too.
  EXPECT_EQ(ZKElementType::GetThisClass()->m_wSchema, 4u);
}

// Components are numbered from 1, and 0 means there is no counterpart. For type 12, ideal
// component 4 is global 6, and global 6 leads back to ideal 4. Type 13 expects the identity from
// global to ideal although its other map is 1, 4, 6, so neither table can be derived from the
// other and both are written out.
TEST(ElementType, ComponentMaps) {
  struct Case {
    int type;
    int ideal_to_global[6];
    int global_to_ideal[6];
  };
  const Case cases[] = {
      {1, {1, 2, 4, 0, 0, 0}, {1, 2, 0, 3, 0, 0}},  {4, {1, 2, 4, 3, 0, 0}, {1, 2, 4, 3, 0, 0}},
      {5, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},  {7, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
      {9, {1, 4, 6, 0, 0, 0}, {1, 0, 0, 2, 0, 3}},  {10, {1, 2, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}},
      {11, {1, 2, 3, 0, 0, 0}, {1, 2, 3, 0, 0, 0}}, {12, {1, 2, 4, 6, 5, 0}, {1, 2, 0, 3, 5, 4}},
      {13, {1, 4, 6, 0, 0, 0}, {1, 2, 3, 4, 5, 6}}, {19, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases)
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(ZKElementType::map_elem_ideal_to_global(c.type, i), c.ideal_to_global[i - 1]) << c.type << " " << i;
      EXPECT_EQ(ZKElementType::map_elem_global_to_ideal(c.type, i), c.global_to_ideal[i - 1]) << c.type << " " << i;
    }
}

TEST(ElementType, LinearElementPoints) {
  // The position in the array is the shape number, so it needs one entry for each shape the loop
  // visits, 0 to 13. Shapes 0, 7, 12 and 13 expect 0 points.
  const int expected[] = {0, 2, 3, 4, 8, 4, 6, 0, 8, 6, 3, 4, 0, 0};
  for (int shape = 0; shape <= 13; ++shape)
    EXPECT_EQ(ZKElementType::get_number_of_points_linear_element(shape), expected[shape]) << shape;
}

TEST(ElementType, CopyKeepsAllButScratchVector) {
  ZKElementType a;
  a.number_of_nodes = 4;
  a.node_dofs.SetSize(4, -1);
  a.node_dofs(3) = 0x3;
  a.eltype_name = "ZKIsoQuad<xxxx>";
  a.processing_flags = 0x11;
  a.tmp_ref_v1_vector.SetSize(3, -1);
  ZKElementType b(a);
  EXPECT_EQ(b.number_of_nodes, 4);
  EXPECT_EQ(b.node_dofs(3), 0x3u);
  EXPECT_STREQ(b.eltype_name.GetString(), "ZKIsoQuad<xxxx>");
  EXPECT_EQ(b.processing_flags, 0x11);
  // The source holds three entries here, yet a copy-constructed object starts with none.
  EXPECT_EQ(b.tmp_ref_v1_vector.GetSize(), 0);
  ZKElementType c;
  // Size 2 differs from the source's 3 and from 0, so the last check tells a kept vector from a
  // copied or a cleared one.
  c.tmp_ref_v1_vector.SetSize(2, -1);
  c = a;
  EXPECT_EQ(c.tmp_ref_v1_vector.GetSize(), 2);  // an assigned object keeps its own
}

TEST(ElementType, ArchiveRoundTrip) {
  ZKElementType a;
  a.number_of_nodes = 8;
  a.number_of_integ_points = 4;
  a.eltype_name = "ZKIsoQuad<xxxxxxxx>";
  // This value, the two gammas and the shape differ from the constructor defaults, so a field left
  // out of the archive would show up after loading.
  a.linearity = 2;
  a.gamma_ref = 1.5;
  a.gamma_coeff = 2.5;
  a.element_shape = 3;
  a.element_flags = 0x20;
  a.processing_flags = 0x3;
  a.node_local_dofs.SetSize(8, -1);
  a.node_local_dofs(8) = 0x7;
  const Bytes bytes = store_bytes([&](CArchive& ar) { a.Serialize(ar); });
  ZKElementType b;
  load_bytes(bytes, [&](CArchive& ar) { b.Serialize(ar); });
  EXPECT_EQ(b.number_of_nodes, 8);
  EXPECT_EQ(b.number_of_integ_points, 4);
  EXPECT_STREQ(b.eltype_name.GetString(), "ZKIsoQuad<xxxxxxxx>");
  EXPECT_EQ(b.linearity, 2);
  EXPECT_EQ(b.gamma_ref, 1.5);
  EXPECT_EQ(b.gamma_coeff, 2.5);
  EXPECT_EQ(b.element_shape, 3);
  EXPECT_EQ(b.element_flags, 0x20);
  EXPECT_EQ(b.processing_flags, 0x3);
  // Stops the test if the size is wrong, because the next line reads entry 8, the last one in this
  // 1-based array.
  ASSERT_EQ(b.node_local_dofs.GetSize(), 8);
  EXPECT_EQ(b.node_local_dofs(8), 0x7u);
}

// The base class versions of these calls consist of a failing assertion on the expression 0, so a
// derived class has to supply its own before they can be used.
TEST(ElementType, SlotsOfElementClassesRaiseAssertion) {
  ZKElementType t;
  RaisedError r = raised([&] { t.preset_finite_element(0xF); });
  EXPECT_EQ(r.number, 303);
  EXPECT_EQ(r.module, "ZKUtils_MFC");
  EXPECT_NE(r.text.find("Assertion error in expression: 0"), std::string::npos) << r.text;
  EXPECT_EQ(raised([&] { t.get_local_tau_dim(); }).number, 303);
}

// Set-up signature (group, request superset, step, iteration) read from the model
// class created by its registered name and from its element groups.
class SignatureTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;
  void SetUp() override {
    model = zk_test_model_by_class_name();
    model->current_step_id = 1;
    model->current_iteration = 1;
    for (int ref : {20, 30}) {  // internal indices 1 and 2
      SId<int, int, ZKElementGroup> s;
      s.set_ref_id(ref, -1);
      model->element_groups(static_cast<int>(s)).group_id.data_available();
    }
  }
  // The global model pointer outlives the fixture, so it is cleared too and no later test can find
  // the destroyed model through it.
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
  }
  // The argument is one above the internal index: group(2) is element_groups(1), with reference id
  // 20, and group(3) is element_groups(2), with id 30. Hence the tests start at 2.
  ZKElementGroup* group(int i) { return &model->element_groups(i - 1); }
  void set_step(int step) { model->current_step_id = step; }
  void set_iteration(int iteration) { model->current_iteration = iteration; }
};

TEST_F(SignatureTest, SetUpAgainOnlyWhenSomethingChanged) {
  ZKElementType t;
  AOp_UM<Op_UM<ZKObject*>> heap;
  EXPECT_EQ(t.register_fe_group_and_request(group(2), 0x3, heap, 0), 1);  // first call
  EXPECT_EQ(t.register_fe_group_and_request(group(2), 0x3, heap, 0), 0);
  EXPECT_EQ(t.register_fe_group_and_request(group(2), 0x1, heap, 0), 0);  // covered by 0x3
  // The new request replaces the stored one and is not merged with it. After this call only 0x4 is
  // on record, so 0x1 asks for a set-up again although 0x3 once covered it.
  EXPECT_EQ(t.register_fe_group_and_request(group(2), 0x4, heap, 0), 1);  // new bit
  EXPECT_EQ(t.register_fe_group_and_request(group(2), 0x4, heap, 0), 0);
  EXPECT_EQ(t.register_fe_group_and_request(group(2), 0x1, heap, 0), 1);  // 0x4 does not cover 0x1
  EXPECT_EQ(t.register_fe_group_and_request(group(3), 0x1, heap, 0), 1);
  set_iteration(2);
  EXPECT_EQ(t.register_fe_group_and_request(group(3), 0x1, heap, 0), 1);
  set_step(2);
  EXPECT_EQ(t.register_fe_group_and_request(group(3), 0x1, heap, 0), 1);
  // A reset returns 1 but records no set-up, so the same call without reset returns 1 once more.
  EXPECT_EQ(t.register_fe_group_and_request(group(3), 0x1, heap, 1), 1);  // reset
  EXPECT_EQ(t.register_fe_group_and_request(group(3), 0x1, heap, 0), 1);
  // All the calls reused one signature, which the type finds by its 1-based index.
  EXPECT_EQ(heap.GetSize(), 1);
  EXPECT_EQ(t.fe_signature_index, 1);
}

TEST_F(SignatureTest, ResetOfAHeapWithoutSignatureStillAsksForTheFirstSetUp) {
  ZKElementType t;
  AOp_UM<Op_UM<ZKObject*>> heap;
  // With an empty heap the reset still adds the signature and stores its index, but leaves it
  // without a set-up. The next plain call therefore returns 1, and only its repeat returns 0.
  EXPECT_EQ(t.register_fe_group_and_request(group(2), 0x3, heap, 1), 1);
  EXPECT_EQ(heap.GetSize(), 1);
  EXPECT_EQ(t.fe_signature_index, 1);
  EXPECT_EQ(t.register_fe_group_and_request(group(2), 0x3, heap, 0), 1);
  EXPECT_EQ(t.register_fe_group_and_request(group(2), 0x3, heap, 0), 0);
  // Another type's reset finds the same signature and forgets the set-up.
  ZKElementType other;
  EXPECT_EQ(other.register_fe_group_and_request(group(3), 0x1, heap, 1), 1);
  EXPECT_EQ(t.register_fe_group_and_request(group(2), 0x3, heap, 0), 1);
  EXPECT_EQ(heap.GetSize(), 1);
}

RMO square(double a) {  // unit-square corners scaled by a, counter-clockwise
  RMO x(2, 4);
  const double c[4][2] = {{0, 0}, {a, 0}, {a, a}, {0, a}};
  for (int k = 0; k < 4; ++k) {
    x(1, k + 1) = c[k][0];
    x(2, k + 1) = c[k][1];
  }
  return x;
}

// Square of side 2, direction along an edge: extent 2, factor gamma_ref. Along the
// diagonal: h = l, so the second branch gives f = ((gc - 1) h B/(A l) + 1) gr = gc gr;
// the extent is the diagonal 2 sqrt2.
TEST(ElementType, IntegPointSizeOfQuadrilateral) {
  RMO x = square(2.0);
  RCV edge(2), diagonal(2);
  edge(1) = 1.0;
  // This direction is not of unit length. The expected extent is 2 sqrt2 and not 4, so the length
  // of the vector must not enter the result.
  diagonal(1) = diagonal(2) = 1.0;
  const double gr = 1.5, gc = 3.0;
  EXPECT_NEAR(ZKElementType::integ_point_size_basic(edge, 0.0, gr, gc, 3, 1.0, &x), 2.0 * gr, 1e-12);
  EXPECT_NEAR(ZKElementType::integ_point_size_basic(diagonal, 0.0, gr, gc, 3, 1.0, &x), 2.0 * std::sqrt(2.0) * gc * gr,
              1e-12);
  // The second argument limits the extent: 1.0 replaces the side of 2, giving 1.5, while 0.0 in
  // the other calls means no limit.
  EXPECT_NEAR(ZKElementType::integ_point_size_basic(edge, 1.0, gr, gc, 3, 1.0, &x), 1.0 * gr, 1e-12);  // capped
  EXPECT_NEAR(ZKElementType::integ_point_size(edge, 0.0, gr, gc, 3, 1.0, &x), 2.0 * gr, 1e-12);  // 4 nodes: 1.0
  RMO x8(2, 8);
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 2; ++j) x8(j, k) = x(j, k);
  // Node k lies between corners k - 4 and k % 4 + 1: node 5 between 1 and 2, node 8 between 4 and
  // 1.
  for (int k = 5; k <= 8; ++k)  // mid-side nodes
    for (int j = 1; j <= 2; ++j) x8(j, k) = (x(j, k - 4) + x(j, k % 4 + 1)) / 2;
  // Eight nodes bring in the factor 0.6, so the result is 0.6 * 2 * 1.5 = 1.8, against 3 for four
  // nodes.
  EXPECT_NEAR(ZKElementType::integ_point_size(edge, 0.0, gr, gc, 3, 1.0, &x8), 0.6 * 2.0 * gr, 1e-12);
  EXPECT_EQ(raised([] { ZKElementType::integ_point_size_basic(RCV(2), 0.0, 1, 1, 3, 1, nullptr); }).number, 303);
}

}  // namespace
