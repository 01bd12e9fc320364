// The eigenvalue items over the step objects an eigenvalue analysis leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ProcessInputTestFixture.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKOutputRegister/ZKEigenDataItems.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

namespace {

// The tests put eigenvalue results into the model's step heap by hand, under the names the items
// look up, and read them back through the item interface. `at` selects the record and must report
// ZK_DATA_FOUND before `real` reads a component of it.
class EigenDataItemsTest : public ProcessInputTest {
 protected:
  unsigned at(ZKDataAttr& a, int k) {
    AB_UM<int, int> ids;
    ids.Add(k);
    unsigned depth = 0;
    return a.set_location(ids, depth);
  }
  // The cast is unchecked, so this suits only items whose components are doubles; i counts from 1.
  double real(ZKDataAttr& a, int i) { return *static_cast<const double*>(a.item_ptr(i)); }
};

// omega^2 = (2 pi)^2 = 39.478417...: omega 2 pi, frequency 1 Hz (a period of 1 sec).
TEST_F(EigenDataItemsTest, EigenvaluesGiveOmegaAndFrequency) {
  ZKData_EIGENVALUES item;
  EXPECT_EQ(at(item, 1), ZK_NO_LOCATION);  // no analysis yet
  RCVO* values = nullptr;
  int index = 0;
  // The item already exists here and still finds the values, so the heap entry is looked up when a
  // location is set, not at construction.
  allocate_object_ptr(model->step_heap, "EigenVals", index, values, -1);
  values->resize(2);
  (*values)(1) = 39.478417604357432;
  (*values)(2) = -1.0;
  ASSERT_EQ(at(item, 1), ZK_DATA_FOUND);
  EXPECT_NEAR(real(item, 1), 39.478417604357432, 1e-12);
  EXPECT_NEAR(real(item, 2), 6.283185307179586, 1e-12);
  // The frequency divides omega by 6.2831852 (the factor 0.15915494580678602), so it
  // reads 1 + 1.7e-8.
  EXPECT_NEAR(real(item, 3), 6.283185307179586 / 6.2831852, 1e-12);
  EXPECT_EQ(std::string(item.item_units(1)), "sec^-2");
  EXPECT_EQ(std::string(item.item_units(2)), "sec^-1");
  EXPECT_EQ(std::string(item.item_units(3)), "Hz");
  ASSERT_EQ(at(item, 2), ZK_DATA_FOUND);
  // The location is still found; only the root of -1 has no real value.
  EXPECT_TRUE(std::isnan(real(item, 2)));  // a negative eigenvalue
  // Two values are stored, so ids 3 and 0 fall just outside the range on either side.
  EXPECT_EQ(at(item, 3), ZK_NO_LOCATION);
  EXPECT_EQ(at(item, 0), ZK_NO_LOCATION);
  model->units[ZK_UNITS_TIME].name = "day";
  EXPECT_EQ(std::string(item.item_units(3)), "");
}

// Mode 1 over the dofs 1, 2 and 6 of node 1, numbered 1, 2 and 3.
TEST_F(EigenDataItemsTest, AModeShapeAtTheAllocatedDofsOfANode) {
  ASSERT_EQ(run("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0\n").number, -1);
  FE_Model_Ptr.set(model.get());
  ZKNode& node = model->nodes(1);
  // 0x23 is binary 100011: bits 0, 1 and 5, which stand for dofs 1, 2 and 6.
  node.active_dofs = 0x23u;
  node.dofs.SetSize(6, -1);
  const int numbers[6] = {1, 2, 0, 0, 0, 3};
  for (int i = 1; i <= 6; ++i) node.dofs(i) = numbers[i - 1];
  ZKData_EIGENVECTORS item(1);
  EXPECT_EQ(std::string(item.label()), "EIGENVECTORS_1");
  EXPECT_EQ(at(item, 1), ZK_NO_LOCATION);  // no vectors
  AOp_UM<Op_UM<ZKObject*>>* vectors = nullptr;
  int index = 0;
  allocate_object_ptr(model->step_heap, "EigenVecs", index, vectors, -1);
  auto* v = new ZKGlobalVector;
  v->set_vector(3, 3);
  (*v)(1) = 0.5, (*v)(2) = -0.25, (*v)(3) = 2.0;
  vectors->SetSize(1, -1);
  (*vectors)(1) = v;
  ASSERT_EQ(at(item, 1), ZK_DATA_FOUND);
  ASSERT_EQ(item.number_of_items(), 6);
  // Dof 6 has equation number 3, so it reads the third vector entry, 2.0; dofs 3 to 5 have number
  // 0 and read 0.0.
  const double expected[6] = {0.5, -0.25, 0.0, 0.0, 0.0, 2.0};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(real(item, i), expected[i - 1]) << i;
  ZKData_EIGENVECTORS second(2);
  EXPECT_EQ(at(second, 1), ZK_NO_LOCATION);  // only one mode stored
  // The id given to `at` is the node here, while the mode is fixed by the constructor; node 2 does
  // not exist.
  EXPECT_EQ(at(item, 2), ZK_NO_LOCATION);
}

}  // namespace
