// The nine Ahmad shell element types by name: the element-type part they start with, and
// the sizes of their integration points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKAhmadElement/ZKAhmadElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

TEST(AhmadElement, TypesAreCreatedByNameWithSixteenPairedNodes) {
  const char* names[] = {"ZKAhmadElement22S8_3D", "ZKAhmadElement22H9_3D", "ZKAhmadElement22L9_3D",
                         "ZKAhmadElement32S8_3D", "ZKAhmadElement32H9_3D", "ZKAhmadElement32L9_3D",
                         "ZKAhmadElement33S8_3D", "ZKAhmadElement33H9_3D", "ZKAhmadElement33L9_3D"};
  // Face-A nodes 1-4 and 9-12 carry the three translations in both masks; face-B nodes
  // only two in the second (their third is the pair's stretch).
  const unsigned second[16] = {7, 7, 7, 7, 3, 3, 3, 3, 7, 7, 7, 7, 3, 3, 3, 3};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    CRuntimeClass* record = CRuntimeClass::FromName(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_wSchema, 5u);
    std::unique_ptr<CObject> object(record->CreateObject());
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->number_of_nodes, 16);
    EXPECT_EQ(type->get_element_ideal_type(), 12);
    EXPECT_EQ(type->get_local_tau_dim(), 5);
    EXPECT_EQ(type->get_decorated_type(nullptr), 65535u);
    EXPECT_EQ(type->get_number_of_nodes_for_draw(), 16);
    EXPECT_EQ(type->get_number_of_artificial_nodes(), 4);
    EXPECT_EQ(type->element_shape, 4);
    EXPECT_DOUBLE_EQ(type->gamma_coeff, 1.35);
    EXPECT_NE(type->element_flags & 0x10, 0);
    ASSERT_EQ(type->node_dofs.GetSize(), 16);
    ASSERT_EQ(type->node_local_dofs.GetSize(), 16);
    for (int k = 1; k <= 16; ++k) {
      EXPECT_EQ(type->node_dofs(k), 7u) << k;
      EXPECT_EQ(type->node_local_dofs(k), second[k - 1]) << k;
    }
    EXPECT_EQ(type->get_idealisation_ptr(), static_cast<ZKObject*>(type));
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, name);
  }
}

// A node pair is found by either of its nodes; a node of no pair gives nothing.
TEST(AhmadElement, NoPairForACentreNodeOfASixteenNodeElement) {
  ZKAhmadElement<12, 3, 3, 1> type;
  ZKElement element;
  double t = -1.0, f = -1.0;
  EXPECT_EQ(type.calculate_thickness_at_enode(17, &element, t, f), 0);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(f, 0.0);
}

// A box element 2 x 1 x 0.1: face A (z = 0.05) corners 1 (2, 1), 2 (0, 1), 3 (0, 0), 4 (2, 0),
// face B the same at z = -0.05, in the calling thread's "ElementCoords", turned by the
// rotation Q. GAMMA_COEFF 1.5, GAMMA_REF 1.1. Along an edge direction the largest and the
// second cosine differ by 1, so the size takes GAMMA_REF; along the diagonal of the plane
// they are equal and it takes GAMMA_COEFF. The extent is the spread of the corners along
// the direction, or the hint when that is positive and not larger. The largest corner
// distance is the space diagonal sqrt(5.01). The sizes do not change when the element and
// the direction are turned together.
TEST(AhmadElement, IntegrationPointSizesFollowTheCornersAlongTheDirection) {
  const double corners[8][3] = {{2, 1, 0.05},  {0, 1, 0.05},  {0, 0, 0.05},  {2, 0, 0.05},
                                {2, 1, -0.05}, {0, 1, -0.05}, {0, 0, -0.05}, {2, 0, -0.05}};
  // Rotation by 0.7 about the axis (1, 2, 3) / sqrt(14).
  double Q[3][3];
  {
    const double a[3] = {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0)}, c = std::cos(0.7),
                 s = std::sin(0.7);
    const double K[3][3] = {{0, -a[2], a[1]}, {a[2], 0, -a[0]}, {-a[1], a[0], 0}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) Q[i][j] = (i == j ? c : 0.0) + s * K[i][j] + (1 - c) * a[i] * a[j];
  }
  const double r2 = std::sqrt(0.5);
  struct Case {
    const char* name;
    double direction[3];
    double hint;
    double size;
  };
  const Case cases[] = {{"along x", {1, 0, 0}, 0.0, 2.0 * 1.1},
                        {"along x, hint above the extent", {3, 0, 0}, 5.0, 2.0 * 1.1},
                        {"along z, hint below the extent", {0, 0, 1}, 0.05, 0.05 * 1.1},
                        {"plane diagonal", {r2, r2, 0}, 0.0, 3.0 * r2 * 1.5}};
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  RMO* X = nullptr;
  int at = -1;
  get_object_ptr(heap, "ElementCoords", at, X, -1, 0);
  if (X == nullptr) allocate_object_ptr(heap, "ElementCoords", at, X, -1);
  ASSERT_NE(X, nullptr);
  X->SetSize(3, 8);
  ZKAhmadElement<12, 3, 3, 1> type;
  type.gamma_coeff = 1.5;
  type.gamma_ref = 1.1;
  ZKElement element;
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "in the global axes");
    auto turn = [&](const double* v, int k) {
      if (!turned) return v[k];
      return Q[k][0] * v[0] + Q[k][1] * v[1] + Q[k][2] * v[2];
    };
    for (int n = 1; n <= 8; ++n)
      for (int k = 1; k <= 3; ++k) (*X)(k, n) = turn(corners[n - 1], k - 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      RCV d(3);
      for (int k = 1; k <= 3; ++k) d(k) = turn(c.direction, k - 1);
      EXPECT_NEAR(type.integ_point_size_basic(&element, 1, d, c.hint), c.size, 1e-12);
    }
    EXPECT_NEAR(type.integ_point_max_size(&element, 1, 0.0), std::sqrt(5.01) * 1.5, 1e-12);
    EXPECT_NEAR(type.integ_point_max_size(&element, 1, 1.0), 1.0 * 1.5, 1e-12);
  }
}

}  // namespace
