// Principal values and directions of a tensor item: dimensions, order, labels, strain
// form and the once-per-location computation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

namespace {

// A tensor item whose data at every location are the given components.
class TensorItem : public ZKElemIntPointDataAttr {
 public:
  TensorItem(const char* label, unsigned int identification)
      : ZKElemIntPointDataAttr(CString(label), static_cast<Identification>(identification), NO_POST_PROCESSING, 1, 3) {}
  RCVD components;
  ZKObject* access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) override {
    depth = 3;
    status = 2;
    return &components;
  }
};

class PrincipalValuesTest : public ProcessInputTest {
 protected:
  // The principal item over a new tensor item of these components.
  ZKData_PRINCIPAL_VALUES& over(const char* label, unsigned int identification, const std::vector<double>& c) {
    auto* parent = new TensorItem(label, identification);
    parent->components.resize(static_cast<int>(c.size()));
    for (size_t i = 0; i < c.size(); ++i) parent->components(static_cast<int>(i) + 1) = c[i];
    int id = -1;
    model->output_register.register_data(parent, id, nullptr, nullptr, 0);
    tensor = parent;
    principal = std::make_unique<ZKData_PRINCIPAL_VALUES>(id);
    AB_UM<int, int> ids;
    for (int v : {1, 1, 1}) ids.Add(v);
    unsigned int depth = 0;
    principal->set_location(ids, depth);
    return *principal;
  }
  double item(int i) const {
    const void* p = principal->item_ptr(i);
    return p != nullptr ? *static_cast<const double*>(p) : std::nan("");
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> l;
    for (int i = 1; i <= principal->number_of_items(); ++i) l.push_back(principal->item_label(i).GetString());
    return l;
  }
  TensorItem* tensor = nullptr;
  std::unique_ptr<ZKData_PRINCIPAL_VALUES> principal;
};

TEST_F(PrincipalValuesTest, PlaneStressValuesDescendingWithUnitDirections) {
  // [[2, 1], [1, 2]]: eigenvalues 3 and 1 along (1, 1)/√2 and (-1, 1)/√2.
  ZKData_PRINCIPAL_VALUES& p = over("TEST_STRESS", 5, {2.0, 2.0, 1.0});
  EXPECT_STREQ(p.label().GetString(), "PRINCIPAL_TEST_STRESS");
  EXPECT_EQ(p.identification(), 26u);  // a stress parent's code 5 becomes 26
  ASSERT_EQ(p.number_of_items(), 6);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Max.", "Min.", "vmax_x", "vmax_y", "vmin_x", "vmin_y"}));
  EXPECT_NEAR(item(1), 3.0, 1e-12);
  EXPECT_NEAR(item(2), 1.0, 1e-12);
  const double r = 1.0 / std::sqrt(2.0);
  EXPECT_NEAR(std::fabs(item(3)), r, 1e-12);
  EXPECT_NEAR(item(3) * item(4), 0.5, 1e-12);    // same signs: (1, 1)/√2
  EXPECT_NEAR(item(5) * item(6), -0.5, 1e-12);   // opposite signs: (-1, 1)/√2
  EXPECT_TRUE(std::isnan(item(7)));
  EXPECT_STREQ(p.item_label(7).GetString(), "Unknown");
}

TEST_F(PrincipalValuesTest, UniaxialThreeDimensionalStress) {
  ZKData_PRINCIPAL_VALUES& p = over("TEST_STRESS", 5, {5.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  ASSERT_EQ(p.number_of_items(), 12);
  const std::vector<std::string> l = labels();
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 7),
            (std::vector<std::string>{"Max.", "Mid.", "Min.", "vmax_x", "vmax_y", "vmax_z", "vmid_x"}));
  EXPECT_EQ(l.back(), "vmin_z");
  EXPECT_NEAR(item(1), 5.0, 1e-12);
  EXPECT_NEAR(item(2), 0.0, 1e-12);
  EXPECT_NEAR(item(3), 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(item(4)), 1.0, 1e-12);  // the x axis, up to sign
  EXPECT_NEAR(item(5), 0.0, 1e-12);
  EXPECT_NEAR(item(6), 0.0, 1e-12);
}

TEST_F(PrincipalValuesTest, ShearStrainEntersHalved) {
  // Engineering shear strain 0.2 alone: principal strains +-0.1.
  over("TEST_STRAIN", 6, {0.0, 0.0, 0.2});
  EXPECT_NEAR(item(1), 0.1, 1e-12);
  EXPECT_NEAR(item(2), -0.1, 1e-12);
  // The same components as a stress: +-0.2.
  over("TEST_STRESS", 5, {0.0, 0.0, 0.2});
  EXPECT_NEAR(item(1), 0.2, 1e-12);
}

TEST_F(PrincipalValuesTest, ComputedOncePerLocationVisit) {
  ZKData_PRINCIPAL_VALUES& p = over("TEST_STRESS", 5, {4.0, 1.0, 0.0});
  EXPECT_EQ(p.computed, 0);
  EXPECT_NEAR(item(1), 4.0, 1e-12);
  EXPECT_EQ(p.computed, 1);
  // Item 2 reads what item 1 computed, not the changed data.
  tensor->components(2) = -7.0;
  EXPECT_NEAR(item(2), 1.0, 1e-12);
  AB_UM<int, int> ids;
  for (int v : {1, 1, 2}) ids.Add(v);
  unsigned int depth = 0;
  p.set_location(ids, depth);
  EXPECT_EQ(p.computed, 0);
  EXPECT_NEAR(item(2), -7.0, 1e-12);
  // Components of another count have no principal values.
  tensor->components.resize(2);
  p.set_location(ids, depth);
  EXPECT_EQ(p.number_of_items(), 0);
  EXPECT_EQ(p.item_ptr(1), nullptr);
}

}  // namespace
