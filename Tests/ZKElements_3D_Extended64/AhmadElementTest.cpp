// The nine Ahmad shell element types by name: the element-type part they start with, and
// the sizes of their integration points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKAhmadElement/ZKAhmadElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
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
// distance is the space diagonal sqrt(5.01). The direction is given in the shell's local
// axes, the thread's "Ahmad_coords_transf_L2G" (columns e1, e2, e3): turning the element by
// Q and giving Q as those axes leaves every size as it is, for the same local direction.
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
  RMO* axes = nullptr;
  at = -1;
  get_object_ptr(heap, "Ahmad_coords_transf_L2G", at, axes, -1, 0);
  if (axes == nullptr) allocate_object_ptr(heap, "Ahmad_coords_transf_L2G", at, axes, -1);
  ASSERT_NE(axes, nullptr);
  axes->SetSize(3, 3);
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
    for (int c = 0; c < 3; ++c) {
      const double e[3] = {c == 0 ? 1.0 : 0.0, c == 1 ? 1.0 : 0.0, c == 2 ? 1.0 : 0.0};
      for (int k = 1; k <= 3; ++k) (*axes)(k, c + 1) = turn(e, k - 1);
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      RCV d(3);
      for (int k = 1; k <= 3; ++k) d(k) = c.direction[k - 1];
      EXPECT_NEAR(type.integ_point_size_basic(&element, 1, d, c.hint), c.size, 1e-12);
    }
    EXPECT_NEAR(type.integ_point_max_size(&element, 1, 0.0), std::sqrt(5.01) * 1.5, 1e-12);
    EXPECT_NEAR(type.integ_point_max_size(&element, 1, 1.0), 1.0 * 1.5, 1e-12);
  }
}

// The integration points of a 3 x 3 element on the box [0, 2] x [0, 1] x [-0.05, 0.05] with
// two solid layers of relative thickness 0.5 and 1.5 and one reinforcement layer at 0.6:
// layer centres zeta = -0.75, 0.25 and 0.6. Shell node 1 is element node 3 at (0, 0) and
// xi runs along x, eta along y, so the point (xi_i, eta_j, zeta_h) lies at
// (1 + xi_i, (1 + eta_j) / 2, 0.05 zeta_h), numbered ((i - 1) 3 + j - 1) 3 + h.
TEST(AhmadElement, IntegrationPointCoordinatesLieAtTheLayerCentres) {
  auto model = std::make_unique<ZKFEModel>();
  FE_Model_Ptr.set(model.get());
  auto* g = new ZKLayeredShellGeometry;
  g->solid_thicknesses.SetSize(2, -1);
  g->solid_thicknesses(1) = 0.5, g->solid_thicknesses(2) = 1.5;
  g->solid_materials.SetSize(2, -1);
  g->rfc_thicknesses.SetSize(1, -1);
  g->rfc_thicknesses(1) = 0.01;
  g->rfc_positions.SetSize(1, -1);
  g->rfc_positions(1) = 0.6;
  g->rfc_materials.SetSize(1, -1);
  model->element_groups.SetSize(1, -1);
  ZKElementGroup& group = model->element_groups(1);
  group.geometry.set_ref_id(1, -1);
  const int at = static_cast<int>(group.geometry);
  ASSERT_GE(at, 1);
  model->geometries.SetSize(at, -1);
  model->geometries(at) = g;
  group.elements.SetSize(1, -1);
  const double xy[8][2] = {{2, 1}, {0, 1}, {0, 0}, {2, 0}, {1, 1}, {0, 0.5}, {1, 0}, {2, 0.5}};
  RM nodal(3, 16);
  for (int k = 0; k < 8; ++k)
    for (int face = 0; face < 2; ++face) {
      const int node = k < 4 ? k + 1 + 4 * face : k + 5 + 4 * face;
      nodal(1, node) = xy[k][0], nodal(2, node) = xy[k][1], nodal(3, node) = face == 0 ? 0.05 : -0.05;
    }
  RM coords(3, 27);
  ZKAhmadElement<12, 3, 3, 1> type;
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  type.calculate_integ_point_coords(nodal, heap, coords, 1, &group.elements(1));
  const double xi[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, zeta[3] = {-0.75, 0.25, 0.6};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int h = 1; h <= 3; ++h) {
        const int ip = ((i - 1) * 3 + j - 1) * 3 + h;
        EXPECT_NEAR(coords(1, ip), 1.0 + xi[i - 1], 1e-12) << ip;
        EXPECT_NEAR(coords(2, ip), 0.5 * (1.0 + xi[j - 1]), 1e-12) << ip;
        EXPECT_NEAR(coords(3, ip), 0.05 * zeta[h - 1], 1e-12) << ip;
      }
  model.reset();
  FE_Model_Ptr.set(nullptr);
}

}  // namespace
