// The mass of the axisymmetric gaps: each point weighs rho times the ring area it sweeps
// (2 pi r times its weight and Jacobian), spread over the element's nodes as the consistent
// mass h_a h_b, each node of pair k taking half the mid-line value h_k; the group's
// thickness does not enter. Both dof directions get the same terms, so the delivered
// (global) matrix has the local one's totals whatever the interface's slope. Also the node
// pairs that a committing pass registers for an interface that resets displacements.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKModuleStateData.h"
#include "MFC/ZKTemplateInstances.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"

// A material that only has a weight density.
class ZKTestRingGapMaterial : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKTestRingGapMaterial, ZKMaterial)

 public:
  ZKTestRingGapMaterial() = default;
  ZKTestRingGapMaterial(const ZKTestRingGapMaterial&) = default;
  int read() override { return 0; }
  void write() const override {}
  void register_output_data(const CString&) const override {}
  double get_weight_density(ZKMaterPoint&) const override { return 2.5; }
  int get_material_ideal_type() const override { return ZKIdealisationTypes::GAP_2D; }
  ZKMaterState* create_state() const override { return new ZKMaterState; }
  void reset_state(ZKMaterState&) const override {}
};
ZK_IMPLEMENT_OBJECT(ZKTestRingGapMaterial, ZKMaterial, 1)

// An interface that answers its "RESET_DISPLS" mode and carries no traction.
class ZKTestResetGapMaterial : public ZKTestRingGapMaterial {
  ZK_DECLARE_OBJECT(ZKTestResetGapMaterial, ZKTestRingGapMaterial)

 public:
  ZKTestResetGapMaterial() = default;
  ZKTestResetGapMaterial(const ZKTestResetGapMaterial&) = default;
  int get_parameter(const CString& parameter, double& value) override {
    if (parameter != "RESET_DISPLS") return 0;
    value = mode;
    return 1;
  }
  double calculate_response(const RCV&, UpdateFlag, ZKMaterPoint&, RCV& stress) const override {
    stress.zero();
    return 0.0;
  }
  double mode = 0.0;
};
ZK_IMPLEMENT_OBJECT(ZKTestResetGapMaterial, ZKTestRingGapMaterial, 1)

namespace {

constexpr double kRho = 2.5, kPi = 3.141592653589793;

class RingGapMass : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKRingGapTestHost");
      return true;
    }();
    (void)registered;
    EngineModelTest::SetUp();
  }
  // The delivered mass of the one element of the model: (r, z) of nodes 1 ... n.
  RM mass(const char* type, const std::vector<std::pair<double, double>>& xy) {
    read(type, xy);
    return delivered_mass();
  }
  // The model of one element of the type on nodes 1 ... n at (r, z).
  void read(const char* type, const std::vector<std::pair<double, double>>& xy,
            const char* material = "ZKTestRingGapMaterial") {
    std::string text = "TASK SPACE AXISYMMETRIC\nJOINT COORDINATES";
    for (size_t n = 0; n < xy.size(); ++n)
      text += " " + std::to_string(n + 1) + " " + std::to_string(xy[n].first) + " " + std::to_string(xy[n].second);
    text += std::string("\nMATERIAL ID 1 NAME \"joint\" TYPE \"") + material + "\"\n" +
            "ELEMENT TYPE ID 1 NAME \"joints\" TYPE \"" + type + "\" LINEAR\n" +
            "GEOMETRY ID 1 NAME \"section\" TYPE \"2D\" THICKNESS 7\n"
            "ELEMENT GROUP 1 TYPE 1 GEOMETRY 1 MATERIAL 1 INCIDENCES NNODES " + std::to_string(xy.size()) + " 1";
    for (size_t n = 0; n < xy.size(); ++n) text += " " + std::to_string(n + 1);
    text += "\n";
    input.set(text);
    const zk_test::Raised outcome = zk_test::raised_by([&] { model->process_zelto_format(); });
    EXPECT_LT(outcome.number, 0) << outcome.text;
  }
  // The group pass's mass of element 1.
  RM delivered_mass() {
    const zk_test::Raised computed = zk_test::raised_by([&] {
      ZKElementGroup& group = model->element_groups(1);
      ZKElementType* t = group.get_element_type(model.get());
      ZKElementGroup::prepare_threads_group_tmp_heaps(1);
      ZKElementGroup::set_ZKElementGroup();
      t->set_finite_element(&group, 0x4u, 1);
      t->calculate_element(&group, &group.elements(1), nullptr, 0x4u);
    });
    EXPECT_LT(computed.number, 0) << computed.text;
    ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
    AB_UM<int, int>* indices = ZKElementGroup::get_group_tmp_heap_indices(heap);
    RMO* M = nullptr;
    if (indices != nullptr) get_object_ptr(heap, (*indices)(2), M);
    if (M == nullptr) {
      ADD_FAILURE() << "no mass delivered";
      return RMD(1, 1);
    }
    return static_cast<const RM&>(*M);
  }
  zk_test::TextInput input;
};

// Sum of the entries of dof direction d over rows and columns.
double direction_total(const RM& M, int d) {
  double s = 0.0;
  for (int i = d; i <= M.rows(); i += 2)
    for (int j = d; j <= M.columns(); j += 2) s += M(i, j);
  return s;
}

TEST_F(RingGapMass, TotalIsRhoTimesTheRingAreaOfTheMidLine) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> nodes;
    double area;  // 2 pi r L of the mid-line by Pappus
  };
  const double slope = std::sqrt(5.0);
  const Case cases[] = {
      {"ZKIsoGap4_ASym", {{2, 0}, {2, 1}, {2, 1}, {2, 0}}, 2 * kPi * 2.0 * 1.0},
      {"ZKIsoGap4_ASym", {{1, 0}, {3, 1}, {3, 1}, {1, 0}}, 2 * kPi * 2.0 * slope},
      {"ZKIsoGap6_ASym", {{1, 0}, {3, 1}, {3, 1}, {1, 0}, {2, 0.5}, {2, 0.5}}, 2 * kPi * 2.0 * slope},
      // On the axis the rings have no area.
      {"ZKIsoGap4_ASym", {{0, 0}, {0, 1}, {0, 1}, {0, 0}}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from r " + std::to_string(c.nodes[0].first));
    new_model();
    const RM M = mass(c.name, c.nodes);
    ASSERT_EQ(M.rows(), static_cast<int>(2 * c.nodes.size()));
    for (int d = 1; d <= 2; ++d) EXPECT_NEAR(direction_total(M, d), kRho * c.area, 1e-9 * (1 + c.area)) << d;
    // No coupling of the two directions, and a symmetric matrix.
    for (int i = 1; i <= M.rows(); ++i)
      for (int j = 1; j <= M.columns(); ++j) {
        EXPECT_NEAR(M(i, j), M(j, i), 1e-12) << i << "," << j;
        if ((i + j) % 2 == 1) EXPECT_NEAR(M(i, j), 0.0, 1e-12) << i << "," << j;
      }
  }
}

// Two models in turn, as a program that analyses one after another: each first draws its
// integration points (their scratch comes first in the thread's heap), then its group
// pass delivers the mass. The mid-line runs from (1, 0) to r0 + 2 at z = 1; the four-node
// gap's one point is the mid-line's middle (r0 + 1, 1/2), its mass totals rho 2 pi r L.
TEST_F(RingGapMass, TwoModelsInTurnEachDrawThenDeliverTheirOwnMass) {
  for (double r0 : {1.0, 4.0}) {
    SCOPED_TRACE("mid-line from r " + std::to_string(r0));
    new_model();
    const double r1 = r0 + 2.0;
    read("ZKIsoGap4_ASym", {{r0, 0}, {r1, 1}, {r1, 1}, {r0, 0}});
    RM nodal(2, 4), points(2, 1);
    for (int a = 1; a <= 4; ++a) {
      const ZKNode& node = model->nodes(a);
      for (int c = 1; c <= 2; ++c) nodal(c, a) = node.coords(c);
    }
    const zk_test::Raised drawn =
        zk_test::raised_by([&] { zk_model_access::calculate_integ_point_coords(model.get(), 1, 1, nodal, points); });
    ASSERT_LT(drawn.number, 0) << drawn.text;
    EXPECT_NEAR(points(1, 1), r0 + 1.0, 1e-12);
    EXPECT_NEAR(points(2, 1), 0.5, 1e-12);
    const RM M = delivered_mass();
    ASSERT_EQ(M.rows(), 8);
    const double area = 2 * kPi * (r0 + 1.0) * std::sqrt(5.0);
    for (int d = 1; d <= 2; ++d) EXPECT_NEAR(direction_total(M, d), kRho * area, 1e-9 * area) << d;
  }
}

// The consistent matrix by hand: the four-node gap's one point at the middle gives every
// node a quarter, so all node blocks hold rho A / 16; the six-node gap's two points
// (xi = -+1/sqrt 3) give the quadratic values of each pair halved, weighted by 2 pi r L / 2.
// The row sums are the lumped masses rho * integral(N_a dA).
TEST_F(RingGapMass, ConsistentMatrixAndItsLumpedRowSums) {
  const double L = std::sqrt(5.0), A = 2 * kPi * 2.0 * L;
  {
    SCOPED_TRACE("four nodes");
    const RM M = mass("ZKIsoGap4_ASym", {{1, 0}, {3, 1}, {3, 1}, {1, 0}});
    for (int a = 1; a <= 4; ++a) {
      double row = 0.0;
      for (int b = 1; b <= 4; ++b) {
        EXPECT_NEAR(M(2 * a - 1, 2 * b - 1), kRho * A / 16.0, 1e-9);
        EXPECT_NEAR(M(2 * a, 2 * b), kRho * A / 16.0, 1e-9);
        row += M(2 * a - 1, 2 * b - 1);
      }
      EXPECT_NEAR(row, kRho * A / 4.0, 1e-9) << a;
    }
  }
  SCOPED_TRACE("six nodes");
  new_model();
  const RM M = mass("ZKIsoGap6_ASym", {{1, 0}, {3, 1}, {3, 1}, {1, 0}, {2, 0.5}, {2, 0.5}});
  // Mid-line points 1, 2, 3 at xi = -1, 1, 0; nodes (1, 4), (2, 3), (5, 6).
  const int pair_of_node[6] = {1, 2, 2, 1, 3, 3};
  auto h = [](int k, double x) { return k == 1 ? x * (x - 1) / 2 : k == 2 ? x * (x + 1) / 2 : 1 - x * x; };
  for (int a = 1; a <= 6; ++a) {
    double row = 0.0, lumped = 0.0;
    for (int b = 1; b <= 6; ++b) {
      double expected = 0.0;
      for (double x : {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}) {
        const double dV = 2 * kPi * (2.0 + x) * 1.0 * L / 2;  // r = 2 + xi, weight 1, Jacobian L / 2
        expected += kRho * dV * h(pair_of_node[a - 1], x) / 2 * h(pair_of_node[b - 1], x) / 2;
        if (b == 1) lumped += kRho * dV * h(pair_of_node[a - 1], x) / 2;
      }
      EXPECT_NEAR(M(2 * a - 1, 2 * b - 1), expected, 1e-9) << a << "," << b;
      EXPECT_NEAR(M(2 * a, 2 * b), expected, 1e-9) << a << "," << b;
      row += M(2 * a - 1, 2 * b - 1);
    }
    EXPECT_NEAR(row, lumped, 1e-9) << a;
  }
  // The nodes of a pair carry equal masses.
  EXPECT_NEAR(M(1, 1), M(7, 7), 1e-12);
  EXPECT_NEAR(M(3, 3), M(5, 5), 1e-12);
  EXPECT_NEAR(M(9, 9), M(11, 11), 1e-12);
}


// A committing pass with an interface of mode D registers, in the thread's map named
// "INTERFACE_RESET_DISPLS_PAIRS" with the sign and |D|, the key node of each pair (its
// first member for D > 0, second for D < 0) with the nodes to bring onto it: the partner
// across, then for |D| = 2 the other pair's node on the partner's face, for |D| = 3 the one
// on the key's own face. Pairs (1, 4), (2, 3), (5, 6); pairs 1 and 2 take each other, pair 3
// takes pair 1.
TEST_F(RingGapMass, CommittedPassRegistersTheResetPairsOfItsMode) {
  struct Case {
    const char* type;
    int mode;
    const char* name;
    std::map<int, std::vector<int>> lists;
  };
  const std::vector<std::pair<double, double>> four = {{2, 0}, {2, 1}, {2, 1}, {2, 0}};
  const Case cases[] = {
      {"ZKIsoGap4_ASym", 1, "INTERFACE_RESET_DISPLS_PAIRS+1", {{1, {4}}, {2, {3}}}},
      {"ZKIsoGap4_ASym", 2, "INTERFACE_RESET_DISPLS_PAIRS+2", {{1, {4, 3}}, {2, {3, 4}}}},
      {"ZKIsoGap4_ASym", 3, "INTERFACE_RESET_DISPLS_PAIRS+3", {{1, {4, 2}}, {2, {3, 1}}}},
      {"ZKIsoGap4_ASym", -1, "INTERFACE_RESET_DISPLS_PAIRS-1", {{4, {1}}, {3, {2}}}},
      {"ZKIsoGap4_ASym", -2, "INTERFACE_RESET_DISPLS_PAIRS-2", {{4, {1, 2}}, {3, {2, 1}}}},
      {"ZKIsoGap4_ASym", -3, "INTERFACE_RESET_DISPLS_PAIRS-3", {{4, {1, 3}}, {3, {2, 4}}}},
      {"ZKIsoGap6_ASym", 2, "INTERFACE_RESET_DISPLS_PAIRS+2", {{1, {4, 3}}, {2, {3, 4}}, {5, {6, 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " mode " + std::to_string(c.mode));
    new_model();
    std::vector<std::pair<double, double>> nodes = four;
    if (std::string(c.type) == "ZKIsoGap6_ASym") nodes.insert(nodes.end(), {{2, 0.5}, {2, 0.5}});
    read(c.type, nodes, "ZKTestResetGapMaterial");
    auto* material = dynamic_cast<ZKTestResetGapMaterial*>(model->get_material_ptr(1));
    ASSERT_NE(material, nullptr);
    material->mode = c.mode;
    const zk_test::Raised computed = zk_test::raised_by([&] {
      ZKElementGroup& group = model->element_groups(1);
      ZKElementType* t = group.get_element_type(model.get());
      ZKElementGroup::prepare_threads_group_tmp_heaps(1);
      ZKElementGroup::set_ZKElementGroup();
      t->set_finite_element(&group, 0x11u, 1);
      t->calculate_element(&group, &group.elements(1), nullptr, 0x11u);
    });
    ASSERT_LT(computed.number, 0) << computed.text;
    ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
    ZKIntZKVoidPtrPairIdsMapWithDTor* map = nullptr;
    for (int i = 1; i <= heap.GetSize(); ++i) {
      if (heap(i).data_note() == c.name) map = dynamic_cast<ZKIntZKVoidPtrPairIdsMapWithDTor*>(static_cast<ZKObject*>(heap(i)));
      // No map of another mode.
      if (heap(i).data_note().Find("INTERFACE_RESET_DISPLS_PAIRS") == 0) EXPECT_EQ(heap(i).data_note(), c.name);
    }
    ASSERT_NE(map, nullptr);
    std::map<int, std::vector<int>> got;
    for (int i = 1; i <= map->GetSize(); ++i) {
      const auto* list = static_cast<const AB_UM<int, int>*>((*map)(i).slave_val);
      ASSERT_NE(list, nullptr);
      std::vector<int>& v = got[(*map)(i).master_val];
      for (int k = 1; k <= list->GetSize(); ++k) v.push_back((*list)(k));
    }
    EXPECT_EQ(got, c.lists);
  }
}

}  // namespace
