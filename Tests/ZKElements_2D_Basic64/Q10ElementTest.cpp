// The Q10 quadrilateral: its type settings, triangle tables and archive, its condensed
// stiffness against hand figures, the rejection of clockwise, flat and singular
// elements, the body load, the integration-point coordinates, the recovery of the
// internal displacement and the smoothing to the nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKArchiveBytes.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElements/ZKQ10Element.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKRaised.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

TEST(Q10Element, TypesReportTheirSettings) {
  struct Case {
    const char* name;
    const char* base;
    int points;
  };
  for (const Case& c : {Case{"ZKQ104_2D", "ZKElementType", 7}, Case{"ZKQ10Tarno4_2D", "ZKQ104_2D", 1}}) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKQ104_2D*>(object.get());
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, 1u);
    EXPECT_STREQ(type->GetRuntimeClass()->m_pfnGetBaseClass()->m_lpszClassName, c.base);
    EXPECT_EQ(type->number_of_nodes, 4) << c.name;
    EXPECT_EQ(type->get_element_ideal_type(), 1) << c.name;
    EXPECT_EQ(type->get_element_local_dofs_cs(), 0) << c.name;
    EXPECT_EQ(type->get_decorated_type(nullptr), 15u) << c.name;
    EXPECT_EQ(type->get_local_tau_dim(), 3) << c.name;
    EXPECT_EQ(type->element_shape, 3) << c.name;
    EXPECT_DOUBLE_EQ(type->gamma_coeff, 1.5) << c.name;
    EXPECT_EQ(type->element_flags & 0x80, 0x80) << c.name;
    ASSERT_EQ(type->node_dofs.GetSize(), 4);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(type->node_dofs(k), 3u) << c.name;
    for (int h : type->handles) EXPECT_EQ(h, -1) << c.name;
    type->preset_finite_element(0u);
    EXPECT_EQ(type->number_of_integ_points, c.points) << c.name;
  }
  std::unique_ptr<ZKObject> data(ZKObject::create_object_of_kind("ZKQ10_Data", ZKObject::GetThisClass(), 0));
  ASSERT_NE(dynamic_cast<ZKQ10_Data*>(data.get()), nullptr);
}

TEST(Q10Element, DiagonalFlagAndTriangleTables) {
  ZKQ10_Data data;
  EXPECT_EQ(ZKQ104_2D::get_diagonal_flag(&data), 1);
  EXPECT_EQ(data.diagonal_flag, 1);
  EXPECT_EQ(ZKQ104_2D::get_diagonal_flag(nullptr), 1);
  data.diagonal_flag = 2;
  EXPECT_EQ(ZKQ104_2D::get_diagonal_flag(&data), 0);
  EXPECT_EQ(data.diagonal_flag, 2);
  struct Case {
    int diagonal, triangle;
    int nodes[4];
  };
  const Case cases[] = {{1, 1, {1, 3, 4, 5}}, {1, 2, {3, 1, 2, 5}}, {0, 1, {4, 2, 3, 5}}, {0, 2, {2, 4, 1, 5}}};
  for (const Case& c : cases) {
    int nodes[4], dofs[8];
    zk_q10::get_triangle_indices(c.diagonal, c.triangle, nodes, dofs);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(nodes[k], c.nodes[k]) << c.diagonal << "/" << c.triangle;
      EXPECT_EQ(dofs[2 * k], 2 * c.nodes[k] - 1);
      EXPECT_EQ(dofs[2 * k + 1], 2 * c.nodes[k]);
    }
  }
}

TEST(Q10Element, ArchiveKeepsHandlesAndElementData) {
  ZKQ104_2D src;
  for (int i = 0; i < ZK_Q10_HANDLE_COUNT; ++i)
    if (ZK_Q10_SCRATCH_NAMES[i][0] != 0) src.handles[i] = 3 * i + 1;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  ZKQ104_2D loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  for (int i = 0; i < ZK_Q10_HANDLE_COUNT; ++i) EXPECT_EQ(loaded.handles[i], src.handles[i]) << i;
  EXPECT_EQ(loaded.handles[zk_q10::RESERVED_21], -1);
  // The handles close the record, 4 bytes each, in table order.
  ASSERT_GE(bytes.size(), 36u * 4u);
  const size_t o = bytes.size() - 36 * 4 + 4 * zk_q10::K;
  EXPECT_EQ(bytes[o] | bytes[o + 1] << 8, src.handles[zk_q10::K]);

  ZKQ10_Data d;
  d.internal_displacement(1) = 0.25, d.internal_force(2) = -3.0, d.k_ei(8, 2) = 7.5, d.k_ii_inverse(1, 2) = 0.5;
  d.diagonal_flag = 2;
  const zk_test::Bytes data_bytes = zk_test::store_bytes([&](CArchive& ar) { d.Serialize(ar); });
  ZKQ10_Data e;
  zk_test::load_bytes(data_bytes, [&](CArchive& ar) { e.Serialize(ar); });
  EXPECT_EQ(e.internal_displacement(1), 0.25);
  EXPECT_EQ(e.internal_force(2), -3.0);
  EXPECT_EQ(e.k_ei(8, 2), 7.5);
  EXPECT_EQ(e.k_ii_inverse(1, 2), 0.5);
  EXPECT_EQ(e.diagonal_flag, 2);
}

class Q10ModelTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  // One element of the given type and nodes, plane stress with E and ν, thickness 1.
  void read(const std::string& coords, const char* type = "ZKQ104", const char* E = "1", double nu = 0.2) {
    input.set("TASK DIMENSION 2\nJOINT COORDINATES " + coords +
              "\nMATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E " + E + " MU " +
              std::to_string(nu) +
              "\nGEOMETRY ID 1 TYPE \"2D\" THICKNESS 1\n"
              "ELEMENT TYPE ID 1 TYPE \"" + type + "\" LINEAR\n"
              "ELEMENT GROUP 1 TYPE 1 MATERIAL 1 GEOMETRY 1 INCIDENCES NNODES 4 1 1 2 3 4\n");
    const zk_test::Raised r = zk_test::raised_by([&] { model->process_zelto_format(); });
    ASSERT_LT(r.number, 0) << r.text;
  }
  ZKQ104_2D* type() { return dynamic_cast<ZKQ104_2D*>(model->element_groups(1).get_element_type(model.get())); }
  ZKElement& element() { return model->element_groups(1).elements(1); }
  zk_test::Raised compute(unsigned request, ZKGlobalVector* v = nullptr) {
    return zk_test::raised_by([&] {
      ZKElementGroup& group = model->element_groups(1);
      ZKElementGroup::prepare_threads_group_tmp_heaps(1);
      ZKElementGroup::set_ZKElementGroup();
      type()->set_finite_element(&group, request, 1);
      type()->calculate_element(&group, &element(), v, request);
    });
  }
  template <class T>
  T& result(int which) {
    ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
    AB_UM<int, int>* indices = nullptr;
    get_object_ptr(heap, 1, indices);
    T* object = nullptr;
    get_object_ptr(heap, (*indices)(which), object);
    return *object;
  }
  zk_test::TextInput input;
};

// The unit square, plane stress E 1, ν 0.2, thickness 1: every diagonal entry of the
// condensed stiffness is 0.474413 and its first row is the one given below (six
// decimals); it is symmetric and rigid translations and the infinitesimal rotation
// (u, v) = (-y, x) produce no forces. The stiffness request leaves k_ei equal to the
// coupling columns.
TEST_F(Q10ModelTest, UnitSquareStiffnessMatchesTheHandFigures) {
  read("1 0 0  2 1 0  3 1 1  4 0 1");
  const zk_test::Raised r = compute(0x2);
  ASSERT_LT(r.number, 0) << r.text;
  RMO& S = result<RMO>(1);
  ASSERT_EQ(S.rows(), 8);
  const double row[8] = {0.474413, 0.153743, -0.266080, -0.049577, -0.254753, -0.158757, 0.046420, 0.054590};
  for (int j = 1; j <= 8; ++j) EXPECT_NEAR(S(1, j), row[j - 1], 1e-6) << j;
  for (int i = 1; i <= 8; ++i) {
    EXPECT_NEAR(S(i, i), 0.474413, 1e-6) << i;
    for (int j = 1; j <= 8; ++j) EXPECT_NEAR(S(i, j), S(j, i), 1e-12) << i << "," << j;
  }
  const double xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
  for (int mode = 0; mode < 3; ++mode)
    for (int i = 1; i <= 8; ++i) {
      double f = 0.0;
      for (int n = 0; n < 4; ++n) {
        const double u = mode == 0 ? 1.0 : mode == 1 ? 0.0 : -ys[n];
        const double v = mode == 0 ? 0.0 : mode == 1 ? 1.0 : xs[n];
        f += S(i, 2 * n + 1) * u + S(i, 2 * n + 2) * v;
      }
      EXPECT_NEAR(f, 0.0, 1e-12) << "mode " << mode << " row " << i;
    }
  ZKQ10_Data& data = ZKQ104_2D::element_data(&element());
  EXPECT_EQ(data.diagonal_flag, 1);
  EXPECT_GT(std::fabs(data.k_ei(1, 1)), 0.0);
}

// Clockwise numbering, a flat element and a singular internal block are refused with
// 312, naming the element. The internal block's determinant goes as E²: with E 1e-300
// it underflows to zero.
TEST_F(Q10ModelTest, ClockwiseFlatAndSingularElementsGive312) {
  struct Case {
    const char* name;
    const char* coords;
    const char* E;
  };
  const Case cases[] = {{"clockwise", "1 0 0  2 0 1  3 1 1  4 1 0", "1"},
                        {"flat", "1 0 0  2 1 0  3 2 0  4 3 0", "1"},
                        {"singular internal block", "1 0 0  2 1 0  3 1 1  4 0 1", "1e-300"}};
  for (const Case& c : cases) {
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    read(c.coords, "ZKQ104", c.E);
    const zk_test::Raised r = compute(0x2);
    EXPECT_EQ(r.number, 312) << c.name << ": " << r.text;
    EXPECT_NE(r.text.find("Negative or zero value of element volume"), std::string::npos) << c.name << ": " << r.text;
    EXPECT_NE(r.text.find(element().label(model.get(), &model->element_groups(1)).GetString()), std::string::npos)
        << c.name << ": " << r.text;
  }
}

// A body load (gx, gy) = (2, -4) on the unit square puts a quarter of it at each
// corner; numbered clockwise the element is refused with 312 and the volume -1; a load
// coefficient of 1e-11 adds nothing and checks nothing.
TEST_F(Q10ModelTest, BodyLoadPutsAQuarterAtEachCorner) {
  struct Case {
    const char* coords;
    double factor;
    int raised;
    double share;
  };
  const Case cases[] = {{"1 0 0  2 1 0  3 1 1  4 0 1", 1.0, -1, 1.0},
                        {"1 0 0  2 0 1  3 1 1  4 1 0", 1.0, 312, 0.0},
                        {"1 0 0  2 0 1  3 1 1  4 1 0", 1e-11, -1, 0.0}};
  for (const Case& c : cases) {
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    read(c.coords);
    ZKElementBodyLoad* load = nullptr;
    int at = -1;
    allocate_object_ptr(element().data_list(), "gravity", at, load, -1);
    load->components.SetSize(2, -1);
    load->components(1) = 2.0, load->components(2) = -4.0;
    model->global_external_loads.SetSize(model->nodes.GetSize(), -1);
    for (int n = 1; n <= 4; ++n) {
      model->global_external_loads(n).resize(2, 1);
      model->global_external_loads(n).zero();
    }
    const zk_test::Raised r = zk_test::raised_by([&] {
      ZKElementGroup& group = model->element_groups(1);
      ZKElementGroup::prepare_threads_group_tmp_heaps(1);
      ZKElementGroup::set_ZKElementGroup();
      type()->set_finite_element(&group, 0x200, 1);
      type()->add_element_load_to_rhs_bcs(0, &group, &element(), nullptr, c.factor, 0, 1, 0, 0);
    });
    EXPECT_EQ(r.number, c.raised) << c.coords << ": " << r.text;
    if (c.raised == 312) {
      EXPECT_NEAR(element().volume(), -1.0, 1e-12);
      continue;
    }
    for (int n = 1; n <= 4; ++n) {
      EXPECT_NEAR(model->global_external_loads(n)(1), 0.5 * c.share, 1e-12) << n;
      EXPECT_NEAR(model->global_external_loads(n)(2), -1.0 * c.share, 1e-12) << n;
    }
  }
}

// Request 64 alone: "IP_COORDS" of the unit square, the node mean then the corners of
// the triangles (1, 3, 4) and (3, 1, 2); the variant has the mean only. Nothing else is
// computed.
TEST_F(Q10ModelTest, IntegrationPointCoordinates) {
  struct Case {
    const char* type;
    int columns;
  };
  const double expected[7][2] = {{0.5, 0.5}, {0, 0}, {1, 1}, {0, 1}, {1, 1}, {0, 0}, {1, 0}};
  for (const Case& c : {Case{"ZKQ104", 7}, Case{"ZKQ10Tarno4", 1}}) {
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    read("1 0 0  2 1 0  3 1 1  4 0 1", c.type);
    const zk_test::Raised r = compute(0x40);
    ASSERT_LT(r.number, 0) << r.text;
    RMO* ip = nullptr;
    int at = -1;
    get_object_ptr(element().internal_data_list(), "IP_COORDS", at, ip, -1, 0);
    ASSERT_NE(ip, nullptr) << c.type;
    ASSERT_EQ(ip->columns(), c.columns) << c.type;
    for (int k = 1; k <= c.columns; ++k) {
      EXPECT_DOUBLE_EQ((*ip)(1, k), expected[k - 1][0]) << c.type << " " << k;
      EXPECT_DOUBLE_EQ((*ip)(2, k), expected[k - 1][1]) << c.type << " " << k;
    }
  }
}

// Before any stiffness the coupling is zero and the recovery leaves the internal
// displacement as it is; after the stiffness, a nodal increment changes it by
// -M k_ei' du. For the unit square under the uniform strain field u = x (ν 0.2, diagonal
// from node 1 to node 3), the exact internal displacement is the mean of the diagonal
// ends: (0.5, 0). The committing pass in a Newton-Raphson analysis resets it.
TEST_F(Q10ModelTest, RecoveryOfTheInternalDisplacement) {
  read("1 0 0  2 1 0  3 1 1  4 0 1");
  model->global_forces.SetSize(4, -1);
  ZKElement& e = element();
  ZKQ104_2D* t = type();
  EXPECT_FALSE(t->recovers_nothing);  // the element loop keeps it in its recovery passes
  RCV du(8);
  du.zero();
  du(3) = 1.0, du(5) = 1.0;  // u = x at nodes 2 and 3
  t->calculate_elem_internal_variables(&e, du);
  ZKQ10_Data& data = ZKQ104_2D::element_data(&e);
  EXPECT_EQ(data.internal_displacement(1), 0.0);
  ASSERT_LT(compute(0x2).number, 0);
  t->calculate_elem_internal_variables(&e, du);
  // Only the condensed field: the internal point follows the diagonal 1-3.
  const RM& M = data.k_ii_inverse;
  double c1 = 0.0, c2 = 0.0;
  for (int k = 1; k <= 8; ++k) c1 += data.k_ei(k, 1) * du(k), c2 += data.k_ei(k, 2) * du(k);
  EXPECT_NEAR(data.internal_displacement(1), -(M(1, 1) * c1 + M(1, 2) * c2), 1e-15);
  EXPECT_NEAR(data.internal_displacement(2), -(M(2, 1) * c1 + M(2, 2) * c2), 1e-15);
  // u = x is exactly representable: the recovered internal point sits at x = 0.5.
  EXPECT_NEAR(data.internal_displacement(1), 0.5, 1e-12);
  EXPECT_NEAR(data.internal_displacement(2), 0.0, 1e-12);
  model->solution_method = 1;
  t->zero_elem_internal_displacement(&e);
  EXPECT_EQ(data.internal_displacement(1), 0.0);
}

// Points at the nodes: with the diagonal 1-3, node 1 is the mean of points 2 and 6,
// node 2 point 7, node 3 the mean of 3 and 5, node 4 point 4; an integer item of 3 at
// point 2 and 4 at point 6 rounds to 4 at node 1. Smoothing before any computation of
// the element raises the assertion "0".
class PointValues : public ZKDataAttr {
 public:
  mutable double real = 0.0;
  mutable int integer = 0;
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override {
    depth = 3;
    real = 10.0 * ids(3);
    integer = ids(3) == 2 ? 3 : ids(3) == 6 ? 4 : ids(3);
    return 2;
  }
  int number_of_items() const override { return 2; }
  int item_type(int j) const override { return j == 1 ? 5 : 3; }
  void* item_ptr(int j) const override { return j == 1 ? static_cast<void*>(&real) : static_cast<void*>(&integer); }
};

class NodeValues : public ZKDataAttr {
 public:
  double real[5] = {};
  int integer[5] = {};
  int node = 0;
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override {
    depth = 3;
    node = ids(3);
    return 2;
  }
  int number_of_items() const override { return 2; }
  int item_type(int j) const override { return j == 1 ? 5 : 3; }
  void* item_ptr(int j) const override {
    return j == 1 ? static_cast<void*>(const_cast<double*>(&real[node])) : static_cast<void*>(const_cast<int*>(&integer[node]));
  }
};

TEST_F(Q10ModelTest, SmoothingTakesThePointsAtTheNodes) {
  read("1 0 0  2 1 0  3 1 1  4 0 1");
  PointValues points;
  NodeValues nodes;
  const zk_test::Raised early = zk_test::raised_by([&] { type()->calculate_element_smooth(1, 1, &points, &nodes); });
  EXPECT_EQ(early.number, 303) << early.text;
  ASSERT_LT(compute(0x40).number, 0);
  const zk_test::Raised r = zk_test::raised_by([&] { type()->calculate_element_smooth(1, 1, &points, &nodes); });
  ASSERT_LT(r.number, 0) << r.text;
  const double reals[5] = {0, 40, 70, 40, 40};
  const int ints[5] = {0, 4, 7, 4, 4};  // node 3: (3 + 5) / 2 with point 3 -> 3, point 5 -> 5
  for (int n = 1; n <= 4; ++n) {
    EXPECT_DOUBLE_EQ(nodes.real[n], reals[n]) << n;
    EXPECT_EQ(nodes.integer[n], ints[n]) << n;
  }
  EXPECT_NEAR(element().volume(), 1.0, 1e-12);
}

// The variant's state holds one material point and six virtual points, and a second
// creation keeps the same state object.
TEST_F(Q10ModelTest, VariantStateHasOneRealAndSixVirtualPoints) {
  read("1 0 0  2 1 0  3 1 1  4 0 1", "ZKQ10Tarno4");
  ZKElementGroup& group = model->element_groups(1);
  type()->create_element_state(&group, &element(), 0);
  auto* state = dynamic_cast<ZKElementStateWithVirtualPoints*>(element().element_state());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->virtual_points, 6);
  EXPECT_EQ(state->get_num_mpoints(), 1);
  type()->create_element_state(&group, &element(), 0);
  EXPECT_EQ(element().element_state(), static_cast<ZKObject*>(state));
}

// Initial stress and initial strain loads on the unit square (E 1, ν 0.2, thickness 1)
// with the load multiplier m = 2. A uniform stress field s has the equivalent nodal
// forces ∫ Bᵀ s dA = the edge integrals of s·n times the linear edge functions: ± s/2
// at the nodes of the edges x = 0, 1 (x component) and y = 0, 1 (y component); the
// internal point gets ∮ N5 n ds = 0. An initial stress σ0 = (1, 0, 0) enters as -m σ0;
// an initial strain ε0 = (0.001, 0, 0) as m D ε0 = m (1, 0.2, 0) 0.001 / 0.96. Without
// such loads nothing is added and the flag stays unset.
TEST_F(Q10ModelTest, InitialStressAndStrainGiveTheEquivalentNodalForces) {
  struct Case {
    const char* name;
    int kind;  // 0 none, 1 initial stress, 2 initial strain
    double sx, sy;  // the uniform stress that enters
  };
  const double m = 2.0, e = m * 0.001 / 0.96;
  const Case cases[] = {{"no load", 0, 0.0, 0.0}, {"initial stress", 1, -m, 0.0}, {"initial strain", 2, e, 0.2 * e}};
  const double xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
  for (const Case& c : cases) {
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    read("1 0 0  2 1 0  3 1 1  4 0 1");
    ZKElement& el = element();
    int at = -1;
    if (c.kind == 1) {
      ZKElementInitialStressLoad* load = nullptr;
      allocate_object_ptr(el.data_list(), "stress", at, load, -1);
      load->uniform_values.SetSize(6, -1);
      for (int k = 1; k <= 6; ++k) load->uniform_values(k) = k == 1 ? 1.0 : 0.0;
    } else if (c.kind == 2) {
      ZKElementInitialStrainLoad* load = nullptr;
      allocate_object_ptr(el.data_list(), "strain", at, load, -1);
      load->uniform_values.SetSize(6, -1);
      for (int k = 1; k <= 6; ++k) load->uniform_values(k) = k == 1 ? 0.001 : 0.0;
    }
    RCV R(8);
    int found = 0;
    const zk_test::Raised r = zk_test::raised_by([&] {
      ZKElementGroup& group = model->element_groups(1);
      ZKElementGroup::prepare_threads_group_tmp_heaps(1);
      ZKElementGroup::set_ZKElementGroup();
      type()->set_finite_element(&group, 0x2, 1);
      type()->calculate_element(&group, &el, nullptr, 0x2);
      type()->set_finite_element(&group, 0x200, 1);
      RMO coords(2, 4);
      ZKQ104_2D::get_elem_node_coords(&el, 4, coords);
      type()->calculate_elem_forces1(&group, &el, 1.0, coords, 1, 1, m, R, found);
    });
    ASSERT_LT(r.number, 0) << c.name << ": " << r.text;
    EXPECT_EQ(found, c.kind != 0 ? 1 : 0) << c.name;
    for (int n = 0; n < 4; ++n) {
      EXPECT_NEAR(R(2 * n + 1), (xs[n] - 0.5) * c.sx, 1e-12) << c.name << " node " << n + 1;
      EXPECT_NEAR(R(2 * n + 2), (ys[n] - 0.5) * c.sy, 1e-12) << c.name << " node " << n + 1;
    }
  }
}

// What a request touches: exactly 0x20 changes only the internal displacement; 0x4 and
// 0x8 leave the mass zero; 0x4000 does nothing; the committing pass keeps the internal
// displacement under SET LINEAR and resets it otherwise, except for the variant.
TEST_F(Q10ModelTest, RequestsTouchOnlyWhatTheyAsk) {
  struct Case {
    const char* type;
    unsigned request;
    int solution_method;
    bool forces_touched, displacement_kept;
  };
  const Case cases[] = {{"ZKQ104", 0x20, 0, false, false},    {"ZKQ104", 0x4000, 1, false, true},
                        {"ZKQ104", 0x11, 0, true, true},      {"ZKQ104", 0x11, 1, true, false},
                        {"ZKQ10Tarno4", 0x11, 1, true, true}, {"ZKQ104", 0x8, 1, false, true}};
  for (const Case& c : cases) {
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
    read("1 0 0  2 1 0  3 1 1  4 0 1", c.type);
    model->solution_method = c.solution_method;
    ASSERT_LT(compute(0x2).number, 0) << c.type;
    ZKQ10_Data& data = ZKQ104_2D::element_data(&element());
    data.internal_displacement(1) = 0.125;
    RCVO& F = result<RCVO>(3);
    F.resize(8, 1);
    F = 7.0;
    RMO& M = result<RMO>(2);
    M.resize(8, 8);
    M = 3.0;
    // A displacement vector of the model's dofs, all zero.
    ZKGlobalVector v;
    const zk_test::Raised r = compute(c.request, &v);
    ASSERT_LT(r.number, 0) << c.type << " " << c.request << ": " << r.text;
    EXPECT_EQ(F(1) != 7.0, c.forces_touched) << c.type << " " << c.request;
    if (c.request == 0x20)
      EXPECT_EQ(data.internal_displacement(1), 0.125) << "zero increment";  // -M k_ei' 0
    else
      EXPECT_EQ(data.internal_displacement(1) == 0.125, c.displacement_kept) << c.type << " " << c.request;
    if ((c.request & 0xC) != 0)
      for (int i = 1; i <= 8; ++i) EXPECT_EQ(M(i, i), 0.0);
    else
      EXPECT_EQ(M(1, 1), 3.0);
  }
}

}  // namespace
