// Principal tensors: invariants and gradients of diagonal tensors, conversions between
// dimensions with their flags, access, labels, units and class records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MaterialTestSupport.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKTensorV/ZKPrincTensorV.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

using zk_mat_test::is_assertion;
using zk_mat_test::raised_by;

// Fills a default-constructed tensor through its one-based operator(), so component i takes c[i -
// 1]. The loop runs over the size of the list, not over the dimension of T: a list longer than the
// tensor would index past its last component.
template <class T>
T values(std::vector<double> c) {
  T t;
  for (int i = 1; i <= static_cast<int>(c.size()); ++i) t(i) = c[i - 1];
  return t;
}

// Hand values (I1 = sum, I2 = sum of pair products, I3 = product for three values,
// J2 = (I1^2 - 3 I2)/3, J3 = 2/27 I1^3 - I1 I2/3 + I3):
//   (1, 2, 3): 6, 11, 6, J2 = (36 - 33)/3 = 1, J3 = 16 - 22 + 6 = 0;
//   (3): 3, 0, 0, J2 = 3, J3 = 2;  (1, 1): 2, 1, 0, J2 = 1/3, J3 = 16/27 - 2/3 = -2/27;
//   (1, 1, 1): J2 = 0, J3 = 2 - 3 + 1 = 0;  (2, -1, 0.5): 1.5, -1.5, -1, J2 = 6.75/3 = 2.25,
//   J3 = 0.25 + 0.75 - 1 = 0 (its deviator (1.5, -1.5, 0) has a zero value).
TEST(PrincTensor, Invariants) {
  const PSig<3> a = values<PSig<3>>({1, 2, 3});
  EXPECT_DOUBLE_EQ(a.I1(), 6.0);
  EXPECT_DOUBLE_EQ(a.I2(), 11.0);
  EXPECT_DOUBLE_EQ(a.I3(), 6.0);
  EXPECT_DOUBLE_EQ(a.J1(), 0.0);
  EXPECT_NEAR(a.J2(), 1.0, 1e-14);
  EXPECT_NEAR(a.J3(), 0.0, 1e-13);
  const PSig<1> b = values<PSig<1>>({3});
  // A single value has neither pair products nor a triple product, so I2 and I3 must be exact
  // zeros, not small residues; hence the exact comparison.
  EXPECT_EQ(b.I2(), 0.0);
  EXPECT_EQ(b.I3(), 0.0);
  EXPECT_NEAR(b.J2(), 3.0, 1e-15);
  EXPECT_NEAR(b.J3(), 2.0, 1e-14);
  const PEps<2> c = values<PEps<2>>({1, 1});
  EXPECT_EQ(c.I3(), 0.0);
  EXPECT_NEAR(c.J2(), 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(c.J3(), -2.0 / 27.0, 1e-15);
  const ZKPrincTensorV<3> h = values<ZKPrincTensorV<3>>({1, 1, 1});
  EXPECT_EQ(h.J2(), 0.0);  // a cancellation residue is answered as 0
  EXPECT_NEAR(h.J3(), 0.0, 1e-15);
  const PSig<3> d = values<PSig<3>>({2, -1, 0.5});
  EXPECT_DOUBLE_EQ(d.I2(), -1.5);
  EXPECT_DOUBLE_EQ(d.I3(), -1.0);
  EXPECT_NEAR(d.J2(), 2.25, 1e-14);
  EXPECT_NEAR(d.J3(), 0.0, 1e-14);
}

// grad_J3 must be the derivative of J3; checked against central differences and against
// the Part's cases: (3) gives grad_J2 = 2; (1, 1) grad_J2 = (1/3, 1/3), grad_I3 = 0;
// (1, 1, 1) both zero.
TEST(PrincTensor, Gradients) {
  PSig<1> one = values<PSig<1>>({3}), g1;
  // With one value J2 = x^2/3, so the derivative is 2x/3, which is 2 at x = 3.
  one.grad_J2(g1);
  EXPECT_DOUBLE_EQ(g1(1), 2.0);
  PSig<2> two = values<PSig<2>>({1, 1}), g2;
  two.grad_J2(g2);
  EXPECT_NEAR(g2(1), 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(g2(2), 1.0 / 3.0, 1e-15);
  // g2 still holds (1/3, 1/3) from grad_J2, so the zeros also show that the gradient overwrites
  // its target even where I3 is identically zero.
  two.grad_I3(g2);
  EXPECT_EQ(g2(1), 0.0);
  EXPECT_EQ(g2(2), 0.0);
  PSig<3> h = values<PSig<3>>({1, 1, 1}), g3;
  h.grad_J2(g3);
  h.grad_J3(g3);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(g3(i), 0.0, 1e-15);

  // grad_I2 is the values themselves; grad_I3 the pair products.
  const PSig<3> p = values<PSig<3>>({2, -1, 0.5});
  p.grad_I2(g3);
  EXPECT_EQ(g3(2), -1.0);
  p.grad_I3(g3);
  // Component i is the product of the two other values: -1 * 0.5, then 2 * 0.5, then 2 * -1.
  EXPECT_DOUBLE_EQ(g3(1), -0.5);
  EXPECT_DOUBLE_EQ(g3(2), 1.0);
  EXPECT_DOUBLE_EQ(g3(3), -2.0);
  // g3 is reused from call to call. It holds -2 in component 3 before this call and 1 before the
  // next one, so the constant gradients 1 and 0 come out right only if each call replaces the old
  // content instead of adding to it.
  p.grad_I1(g3);
  EXPECT_EQ(g3(3), 1.0);
  p.grad_J1(g3);
  EXPECT_EQ(g3(3), 0.0);
  p.grad_J3(g3);
  // J3 is cubic, so the central difference is off by the order of step^2, about 1e-12, and
  // rounding adds roughly 1e-16 / 1e-6 = 1e-10. Both stay well under the tolerance of 1e-8; a much
  // smaller step would let the rounding part grow.
  const double step = 1e-6;
  for (int i = 1; i <= 3; ++i) {
    // Fresh copies in each pass keep the other two components at p, so the quotient is the partial
    // derivative for component i alone.
    PSig<3> up = p, down = p;
    up(i) += step;
    down(i) -= step;
    EXPECT_NEAR(g3(i), (up.J3() - down.J3()) / (2 * step), 1e-8) << i;
  }
}

TEST(PrincTensor, ConversionsKeepEveryValue) {
  AB_UM<unsigned int, unsigned int> flags;
  PSig<2> plane = values<PSig<2>>({-1, -2});
  PSig<3> full;
  // The added third value is 0 and the result is in descending order, so (-1, -2) becomes (0, -1,
  // -2). The flags follow the sorted positions: 1 marks the added value, 0 a value that came from
  // the source.
  conversion_from_to(plane, full, flags);
  EXPECT_EQ(full(1), 0.0);
  EXPECT_EQ(full(2), -1.0);
  EXPECT_EQ(full(3), -2.0);
  // The array was passed in empty, so the conversion has to size it; this must hold before the
  // elements are read.
  ASSERT_EQ(flags.GetSize(), 3);
  EXPECT_EQ(flags(1), 1u);
  EXPECT_EQ(flags(2), 0u);
  EXPECT_EQ(flags(3), 0u);
  PSig<2> back;
  // On the way down the flags choose what is kept: positions 2 and 3 are unflagged, so (-1, -2)
  // returns although the dropped 0 is the largest value.
  conversion_from_to(full, back, flags);
  EXPECT_EQ(back(1), -1.0);
  EXPECT_EQ(back(2), -2.0);

  PSig<1> single = values<PSig<1>>({5});
  // A positive value stays in front of the two added zeros. full and flags still hold the previous
  // results, so each of their elements has to be written again.
  conversion_from_to(single, full, flags);
  EXPECT_EQ(full(1), 5.0);
  EXPECT_EQ(full(2), 0.0);
  EXPECT_EQ(full(3), 0.0);
  EXPECT_EQ(flags(1), 0u);
  EXPECT_EQ(flags(2), 1u);
  EXPECT_EQ(flags(3), 1u);
  PSig<1> single_back;
  conversion_from_to(full, single_back, flags);
  EXPECT_EQ(single_back(1), 5.0);

  // A negative single value goes last after sorting; its flag goes with it.
  conversion_from_to(values<PSig<1>>({-4}), plane, flags);
  EXPECT_EQ(plane(1), 0.0);
  EXPECT_EQ(plane(2), -4.0);
  EXPECT_EQ(flags(1), 1u);
  EXPECT_EQ(flags(2), 0u);
  conversion_from_to(plane, single_back, flags);
  EXPECT_EQ(single_back(1), -4.0);

  // Every value flagged: the target keeps its content.
  flags.SetSize(3, -1);
  for (int i = 1; i <= 3; ++i) flags(i) = 1u;
  PSig<1> kept = values<PSig<1>>({7});
  conversion_from_to(values<PSig<3>>({1, 2, 3}), kept, flags);
  EXPECT_EQ(kept(1), 7.0);
}

TEST(PrincTensor, AccessLabelsAndUnits) {
  PSig<2> p;
  // The const reference selects the const overloads, so that both forms of p3() are exercised
  // below.
  const PSig<2>& cp = p;
  p.p2() = 4.0;
  EXPECT_EQ(p(2), 4.0);
  const auto ref = raised_by([&] { p.p3(); });
  const auto val = raised_by([&] { (void)cp.p3(); });
  EXPECT_TRUE(is_assertion(ref, "val")) << ref.text;
  // The two overloads report different source lines, 118 and 122, which tells them apart. A change
  // to the reported position fails here even when the assertion itself still fires.
  EXPECT_NE(ref.text.find("Source line: 118, file: Include/ZKTensorV/ZKPrincTensorV"), std::string::npos) << ref.text;
  EXPECT_NE(val.text.find("Source line: 122"), std::string::npos) << val.text;
  EXPECT_TRUE(is_assertion(raised_by([] { PEps<1>().p2(); }), "val"));

  // PEps labels index 2 even in dimension 1, whereas PFEps answers None for an index above its own
  // dimension.
  EXPECT_STREQ(PEps<1>().item_label(2).GetString(), "E_2");
  EXPECT_STREQ(PFEps<1>().item_label(2).GetString(), "None");
  EXPECT_STREQ(PFEps<3>().item_label(3).GetString(), "E_f_3");
  EXPECT_STREQ(PSig<2>().item_label(3).GetString(), "P_3");
  EXPECT_STREQ(PSig<3>().item_label(4).GetString(), "None");
  EXPECT_STREQ(ZKPrincTensorV<1>().item_label(3).GetString(), "p3");
  EXPECT_STREQ(ZKPrincTensorV<1>().item_label(0).GetString(), "None");
  EXPECT_STREQ(PSig<1>().description().GetString(), "Principal Stress");
  EXPECT_STREQ(PEps<2>().description().GetString(), "Principal Strain");
  EXPECT_STREQ(PFEps<2>().description().GetString(), "Principal Fracturing Strain");
  EXPECT_STREQ(ZKPrincTensorV<2>().description().GetString(), "Principal Tensor");
  EXPECT_EQ(PSig<3>().data_format(), 2u);
  EXPECT_EQ(PFEps<1>().data_format(), 2u);
  EXPECT_STREQ(PEps<3>().item_units(1).GetString(), "None");

  // The units of a stress come from the current model. The pointer is put back after the check,
  // because code that runs later in this thread would otherwise find no model.
  ZKFEModel* saved = FE_Model_Ptr.get();
  FE_Model_Ptr.set(nullptr);
  EXPECT_STREQ(PSig<3>().item_units(1).GetString(), "Not defined");
  FE_Model_Ptr.set(saved);

  PSig<3> m = values<PSig<3>>({1, 2, 3});
  // A matrix with two columns is refused and m keeps its values. The single column further down is
  // accepted and its row count is taken over, so even a PSig<3> then has 2 rows.
  EXPECT_EQ(raised_by([&] { m = RM(3, 2); }).number, 303);
  EXPECT_EQ(m(3), 3.0);
  m = RM(2, 1);
  EXPECT_EQ(m.rows(), 2);
}

TEST(PrincTensor, ClassRecords) {
  // Expected record of a class: the name it is looked up by, the record its base-class function
  // must return, and the row count of a default-made object.
  struct Named {
    const char* name;
    CRuntimeClass* base;
    int length;
  };
  for (Named n : {Named{"class ZKPrincTensorV<1>", RCVD::GetThisClass(), 1},
                  Named{"class PSig<3>", ZKPrincTensorV<3>::GetThisClass(), 3},
                  Named{"class PEps<2>", ZKPrincTensorV<2>::GetThisClass(), 2},
                  Named{"class PFEps<3>", PEps<3>::GetThisClass(), 3}}) {
    CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(n.name, 1);
    ASSERT_NE(record, nullptr) << n.name;
    EXPECT_EQ(record->m_wSchema, 1u);
    EXPECT_EQ(record->m_pfnGetBaseClass(), n.base) << n.name;
    std::unique_ptr<ZKObject> made(ZKObject::create_default_object(record));
    ASSERT_NE(made, nullptr);
    // The object made from a record must lead back to that same record, so creation and run-time
    // type agree.
    EXPECT_EQ(made->GetRuntimeClass(), record);
    EXPECT_EQ(dynamic_cast<RCVD*>(made.get())->rows(), n.length);
  }
  const PFEps<2> f = values<PFEps<2>>({3, 4});
  std::unique_ptr<ZKObject> copy(f.get_copy_constructor_ptr()(f));
  // The cast gives null if the copy was made as one of the base classes, so it proves that the
  // copy function keeps the most derived type.
  auto* c = dynamic_cast<PFEps<2>*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ((*c)(2), 4.0);
}

}  // namespace
