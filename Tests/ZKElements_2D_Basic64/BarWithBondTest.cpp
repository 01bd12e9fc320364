// The 2D bars with bond and the external cable computed through the command loop of a
// structural model: a bar pulled out of a rigid block with a linear bond law against the
// closed form of the pull-out problem, the class records and the archive of positions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKArchiveBytes.h"
#include "ZKElements/ZKCableBondResults.h"
#include "ZKElements/ZKExternalCable_2D.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKExternalCableGeometry.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

// The linear bond law f(s) = s.
class ZKTestLinearSlipFunction : public ZKFunction {
  ZK_DECLARE_OBJECT(ZKTestLinearSlipFunction, ZKFunction)

 public:
  ZKTestLinearSlipFunction() = default;
  ZKTestLinearSlipFunction(const ZKTestLinearSlipFunction&) = default;
  ZKTestLinearSlipFunction& operator=(const ZKTestLinearSlipFunction&) = default;
  double operator()(const double& x) const override { return x; }
  double df_dx(const double&) const override { return 1.0; }
};
ZK_IMPLEMENT_OBJECT(ZKTestLinearSlipFunction, ZKFunction, 1)

namespace {

class BarModelTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  void SetUp() override {
    // The test program's function class is created by name once the program is a module.
    static const bool registered = [] {
      zk_register_calling_module("ZKBarWithBondTestHost");
      return true;
    }();
    (void)registered;
    EngineModelTest::SetUp();
  }
  zk_test::Raised run(const std::string& text) {
    input.set(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }
  RMO* cable_data(int g) {
    int at = 0;
    RMO* data = nullptr;
    get_object_ptr(model->element_groups(g).data_list, ZK_EXTERNAL_CABLE_DATA, at, data, 0, 0);
    return data;
  }
  zk_test::TextInput input;
};

// A straight bar of n segments along x on nodes held by supports, its start anchored,
// pulled at its end by the prestress sigma.
std::string pull_out_model(const char* type, int n, double length, double cohesion, double sigma, bool slip_law) {
  std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "FUNCTION ID 1 TYPE \"ZKTestLinearSlipFunction\"\n"
      "ELEMENT TYPE ID 1 NAME \"bar\" TYPE \"" + std::string(type) + "\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"bar\" TYPE \"Cable\" AREA 0.5 PERIMETER 1 BOND_COHESION " + std::to_string(cohesion) +
      (slip_law ? " FUNCTION SLIP 1" : "") + " FIXED START\nJOINT COORDINATES";
  for (int i = 1; i <= n + 1; ++i) text += " " + std::to_string(i) + " " + std::to_string(length * (i - 1) / n) + " 0";
  text += "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2";
  for (int e = 1; e <= n; ++e) text += " " + std::to_string(e) + " " + std::to_string(e) + " " + std::to_string(e + 1);
  text += "\nLOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE";
  for (int i = 1; i <= n + 1; ++i)
    for (int d = 1; d <= 2; ++d) text += " NODE " + std::to_string(i) + " DOF " + std::to_string(d) + " VALUE 0";
  text += "\n  LOAD PRESTRESSING GROUP 1 END_NODE " + std::to_string(sigma) +
          "\nSET LINEAR\nSET ITERATION 6000\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text;
}

// Pull-out with the linear bond law tau = k s (k = BOND_COHESION, the slip function
// f(s) = s) on a bar of E A = 1000 x 0.5 = 500, perimeter p = 1, length L = 2, its start
// held, pulled by F = A sigma = 5 at its end:
//   E A s'' = p k s, s(0) = 0, E A s'(L) = F  ->  s(x) = F sinh(lx) / (E A l cosh(lL)),
// l^2 = p k / (E A). k = 125 gives l = 0.5 and lL = 1: s(L) = 0.02 tanh(1) = 0.015232,
// and the bond stress is k s(x). The lumped bond of 20 segments (h = 0.1) is
// second-order accurate, (l h)^2 / 12 ~ 2e-4 relative: 0.2 % of the end slip bounds the
// nodal error. Nodes stick while their force difference is within the bond reached so
// far, so the sliding spreads from the pulled end over many passes (SET ITERATION). The
// memory bond's unloading factor (0.6, from COEFFICIENT) lies above every f(s) here.
TEST_F(BarModelTest, PullOutWithLinearBondMatchesTheClosedForm) {
  for (const char* type : {"ZKBarWithBond", "ZKBarWithMemoryBond"}) {
    TearDown();
    SetUp();
    const bool memory = std::string(type) == "ZKBarWithMemoryBond";
    const int n = 20;
    const double L = 2.0, k = 125.0, EA = 500.0, F = 5.0, l = 0.5;
    const zk_test::Raised r = run(pull_out_model(type, n, L, k, F / 0.5, true));
    ASSERT_LT(r.number, 0) << type << ": " << r.text << input.err.str();
    EXPECT_EQ(input.msg.str().find("slips"), std::string::npos) << type << ": the iteration converged";
    RMO* data = cable_data(1);
    ASSERT_NE(data, nullptr) << type;
    ASSERT_EQ(data->rows(), n + 1) << type;
    ASSERT_EQ(data->columns(), memory ? 4 : 2) << type;
    auto exact = [&](double x) { return F * std::sinh(l * x) / (EA * l * std::cosh(l * L)); };
    const double end = exact(L);
    EXPECT_NEAR(end, 0.015231883, 1e-8);
    const double h = L / n;
    for (int i = 1; i <= n + 1; ++i) {
      const double x = h * (i - 1);
      EXPECT_NEAR((*data)(i, 2), exact(x), 0.002 * end) << type << " node " << i;
      EXPECT_NEAR((*data)(i, 1), (*data)(i, 2), 1e-15) << type << ": one step, step slip = total slip";
      if (!memory) continue;
      EXPECT_NEAR((*data)(i, 3), (*data)(i, 2), 1e-15) << "largest slip follows the slip";
      EXPECT_NEAR((*data)(i, 4), 0.0, 1e-15) << "smallest slip stays 0";
    }
    // Bond stress from the balance of the two segment forces at an interior node,
    // (N_i - N_{i-1}) / (p h), against k s(x_i).
    for (int i = 2; i <= n; ++i) {
      const double Nl = EA * ((*data)(i, 2) - (*data)(i - 1, 2)) / h;
      const double Nr = EA * ((*data)(i + 1, 2) - (*data)(i, 2)) / h;
      EXPECT_NEAR((Nr - Nl) / h, k * exact(h * (i - 1)), 0.005 * k * end) << type << " node " << i;
    }
  }
}

// Pull-out with a constant bond (no slip function) tau0 = 5, p = 1: the bar slides over
// the length a = F / (tau0 p) = 1 next to its pulled end, where N falls linearly from F
// to 0, and sticks beyond it:
//   s(x) = tau0 p (x - (L - a))^2 / (2 E A) for x > L - a, else 0; s(L) = 0.005.
// The lumped bond (tau0 p h / 2 at the end, tau0 p h inside) gives these values exactly
// at the nodes, to the convergence of the slip iteration.
TEST_F(BarModelTest, PullOutWithConstantBondSlidesOverTheLoadedLength) {
  const int n = 20;
  const double L = 2.0, tau0 = 5.0, EA = 500.0, F = 5.0, a = 1.0;
  const zk_test::Raised r = run(pull_out_model("ZKBarWithBond", n, L, tau0, F / 0.5, false));
  ASSERT_LT(r.number, 0) << r.text << input.err.str();
  RMO* data = cable_data(1);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->columns(), 2);
  for (int i = 1; i <= n + 1; ++i) {
    const double x = L * (i - 1) / n;
    const double exact = x > L - a ? tau0 * (x - (L - a)) * (x - (L - a)) / (2.0 * EA) : 0.0;
    EXPECT_NEAR((*data)(i, 2), exact, 1e-6) << "node " << i;
  }
  EXPECT_EQ(input.msg.str().find("slips"), std::string::npos) << "the iteration converged";
  // BOND_STRESS at the node between two segments: (N_next - N) / (p (L + L_next) / 2),
  // tau0 where the bar slides, 0 where no segment carries a force.
  ZKData_COHESION_AT_ELEMENT_NODES bond;
  struct Point {
    int element;
    double stress;
  };
  for (const Point& c : {Point{15, tau0}, Point{18, tau0}, Point{5, 0.0}}) {
    AB_UM<int, int> key;
    key.SetSize(3, -1);
    key(1) = 1, key(2) = c.element, key(3) = 2;
    unsigned status = 0, depth = 0;
    ASSERT_NE(bond.access_data(key, status, depth), nullptr) << "element " << c.element;
    EXPECT_NEAR(*static_cast<double*>(bond.item_ptr(2)), c.stress, 1e-4) << "element " << c.element;
  }
}

// BOND_STRESS at a global node is the bond of the first active element node there: the
// node between segments 15 and 16 (x = 1.5, sliding) shows tau0 = 5 through segment 15.
// With segment 15 not active it is the start of segment 16 with no segment before it:
// F1 = 2 s16 A / L16, s16 = N16 / A and N16 = tau0 p (0.6^2 - 0.5^2) / (2 h) = 2.75, so
// F1 = 2 x 5.5 x 0.5 / 0.1 = 55 and the stress F1 / p = 55. The free end (node 21) has no
// segment after it: F2 = -2 s20 A / L20 with N20 = tau0 p (1 - 0.9^2) / (2 h) = 4.75.
TEST_F(BarModelTest, BondAtAGlobalNodeIsThatOfItsFirstActiveElementNode) {
  struct Case {
    bool segment_15_active;
    int node;
    double stress;
  };
  const Case cases[] = {{true, 16, 5.0}, {true, 21, -95.0}, {false, 16, 55.0}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    const zk_test::Raised r = run(pull_out_model("ZKBarWithBond", 20, 2.0, 5.0, 10.0, false));
    ASSERT_LT(r.number, 0) << r.text << input.err.str();
    if (!c.segment_15_active) {
      ZKElement& e = model->element_groups(1).elements(15);
      e.state_word = (e.state_word & ~ZKElement::STATE_ACTIVITY_MASK) | ZK_INACTIVE;
    }
    ZKData_COHESION_AT_GLOBAL_NODES bond;
    AB_UM<int, int> key;
    key.SetSize(1, -1);
    key(1) = c.node;
    unsigned status = 0, depth = 0;
    ASSERT_NE(bond.access_data(key, status, depth), nullptr) << "node " << c.node;
    EXPECT_EQ(status, 2u);
    EXPECT_NEAR(*static_cast<double*>(bond.item_ptr(2)), c.stress, 1e-3 * std::fabs(c.stress)) << "node " << c.node;
    EXPECT_NEAR(*static_cast<double*>(bond.item_ptr(1)), c.stress, 1e-3 * std::fabs(c.stress)) << "perimeter 1";
  }
}

// The advanced bond scales the bond by the cohesion value (BOND_COHESION): with
// BOND_COHESION 5 the bond per unit length is 5 x 5 p = 25, the bar slides over
// a = F / 25 = 0.2 next to its end, and the end slips by F^2 / (2 E A 25) = 0.001. It
// needs a cohesion material and an associated load case (error 301 otherwise).
TEST_F(BarModelTest, AdvancedBondScalesTheBondByTheCohesion) {
  struct Case {
    const char* what;
    const char* geometry_extra;
    const char* group_extra;
    const char* error;
  };
  const Case cases[] = {
      {"complete", " COHESION_MATERIAL_ID 1", " ASSOC_LC_ID 1", nullptr},
      {"no cohesion material", "", " ASSOC_LC_ID 1", "Invalid__ cohesion material_id: 0 specified, in group id: 1"},
      {"no associated load case", " COHESION_MATERIAL_ID 1", "", "Invalid__ associated load case_id: -1 specified"}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    std::string text = pull_out_model("ZKBarWithAdvancedBond", 20, 2.0, 5.0, 10.0, false);
    const std::string fixed = " FIXED START", group = "GEOMETRY 1\n";
    text.replace(text.find(fixed), fixed.size(), std::string(c.geometry_extra) + fixed);
    text.replace(text.find(group), group.size(), std::string("GEOMETRY 1") + c.group_extra + "\n");
    const zk_test::Raised r = run(text);
    const std::string all = r.text + input.err.str() + input.msg.str();
    if (c.error != nullptr) {
      EXPECT_NE(all.find(c.error), std::string::npos) << c.what << ": " << all;
      continue;
    }
    ASSERT_LT(r.number, 0) << c.what << ": " << all;
    int at = 0;
    AOp<Op<ZKMaterPoint*>>* points = nullptr;
    get_object_ptr(model->element_groups(1).data_list, "CohesionMaterialPoints", at, points, 0, 0);
    ASSERT_NE(points, nullptr) << "one point of the cohesion material per bar node";
    EXPECT_EQ(points->GetSize(), 21);
    RMO* data = cable_data(1);
    ASSERT_NE(data, nullptr);
    for (int i = 1; i <= 21; ++i) {
      const double x = 0.1 * (i - 1);
      const double exact = x > 1.8 ? 25.0 * (x - 1.8) * (x - 1.8) / 1000.0 : 0.0;
      EXPECT_NEAR((*data)(i, 2), exact, 1e-6) << "node " << i;
    }
  }
}

// BOND_COHESION not given: the bar takes CONSTANT as its bond and the geometry keeps it.
TEST_F(BarModelTest, ConstantBecomesTheBondCohesionWhenNoneIsGiven) {
  std::string text = pull_out_model("ZKBarWithBond", 2, 2.0, 1.0, 1.0, true);
  const std::string from = "BOND_COHESION 1.000000 ";
  text.replace(text.find(from), from.size(), "CONSTANT 2.5 ");
  ASSERT_LT(run(text).number, 0) << input.err.str();
  auto* g = dynamic_cast<ZKExternalCableGeometry*>(model->get_geometry_ptr(1));
  ASSERT_NE(g, nullptr);
  EXPECT_DOUBLE_EQ(g->bond_cohesion, 2.5);
  EXPECT_DOUBLE_EQ(g->constant_friction, 0.0);
}

// A second prestress load that jacks the other end: error 358. The load cases of a step
// are taken from the last to the first, so the end of the first listed one holds.
TEST_F(BarModelTest, PrestressAtTheOtherEndLaterIsAnError) {
  std::string text = pull_out_model("ZKBarWithBond", 2, 2.0, 125.0, 10.0, true);
  text += "LOAD CASE 2 NAME \"other\"\n  LOAD PRESTRESSING GROUP 1 START_NODE 10\n"
          "STEP ID 2 STATIC LOAD CASE 2 * 1.0 1 * 1.0 EXECUTE\n";
  const zk_test::Raised r = run(text);
  const std::string all = r.text + input.err.str() + input.msg.str() + input.out.str();
  EXPECT_NE(all.find("Incompatible previous and current prestress LC"), std::string::npos) << all;
}

// The class records: every name is created by name with the flag bits, the tau
// dimension and the slip support of the family.
TEST(ExternalCable2D, ClassesAreCreatedByName) {
  struct Case {
    const char* name;
    const char* record;  // the _ASym names create the 2D class
    const char* base;
    unsigned schema;
    int flags;
  };
  const Case cases[] = {
      {"ZKExternalCable_2D", "ZKExternalCable_2D", "ZKIsoTruss2_2D", 2, 0x20},
      {"ZKExternalCable_ASym", "ZKExternalCable_2D", "ZKIsoTruss2_2D", 2, 0x20},
      {"ZKBarWithBond_2D", "ZKBarWithBond_2D", "ZKExternalCable_2D", 1, 0x120},
      {"ZKBarWithBond_ASym", "ZKBarWithBond_2D", "ZKExternalCable_2D", 1, 0x120},
      {"ZKBarWithAdvancedBond_2D", "ZKBarWithAdvancedBond_2D", "ZKBarWithBond_2D", 1, 0x120},
      {"ZKBarWithAdvancedBond_ASym", "ZKBarWithAdvancedBond_2D", "ZKBarWithBond_2D", 1, 0x120},
      {"ZKBarWithMemoryBond_2D", "ZKBarWithMemoryBond_2D", "ZKBarWithBond_2D", 1, 0x120},
      {"ZKBarWithMemoryBond_ASym", "ZKBarWithMemoryBond_2D", "ZKBarWithBond_2D", 1, 0x120}};
  for (const Case& c : cases) {
    CRuntimeClass* named = CRuntimeClass::FromName(c.name);
    ASSERT_NE(named, nullptr) << c.name;
    EXPECT_EQ(named->m_wSchema, c.schema) << c.name;
    EXPECT_STREQ(named->m_pfnGetBaseClass()->m_lpszClassName, c.base) << c.name;
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.record);
    EXPECT_EQ(type->element_flags & 0x120, c.flags) << c.name;
    EXPECT_EQ(type->is_supporting_slips(), 1) << c.name;
    EXPECT_EQ(type->get_local_tau_dim(), 1) << c.name;
    EXPECT_EQ(type->number_of_integ_points, 1) << c.name;
  }
}

// The nine positions follow the truss part in the order diagonal, data, lengths, angles,
// super-, sub-diagonal, slips and the two spares; the memory bond adds its two.
TEST(ExternalCable2D, ArchiveKeepsThePositions) {
  ZKBarWithMemoryBond_2D bar;
  bar.diagonal_position = 1, bar.data_position = 2, bar.lengths_position = 3, bar.angles_position = 4;
  bar.superdiagonal_position = 5, bar.subdiagonal_position = 6, bar.slips_position = 7;
  bar.spare_position_1 = 8, bar.spare_position_2 = 9, bar.cohesion_in_position = 10, bar.cohesion_out_position = 11;
  const zk_test::Bytes bytes = zk_test::store(bar);
  ZKBarWithMemoryBond_2D back;
  zk_test::load(bytes, back);
  // The cable's nine positions in their archive order, then the bar's two.
  const size_t tail = 11 * 4;
  ASSERT_GE(bytes.size(), tail);
  auto at = [&](int position) {
    const size_t o = bytes.size() - tail + 4 * static_cast<size_t>(position - 1);
    return bytes[o] | bytes[o + 1] << 8 | bytes[o + 2] << 16 | bytes[o + 3] << 24;
  };
  const int order[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const int32_t stored[11] = {bar.diagonal_position,      bar.data_position,          bar.lengths_position,
                              bar.angles_position,        bar.superdiagonal_position, bar.subdiagonal_position,
                              bar.slips_position,         bar.spare_position_1,       bar.spare_position_2,
                              bar.cohesion_in_position,   bar.cohesion_out_position};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(at(order[k]), stored[k]) << "position " << k + 1;
  const int32_t got[11] = {back.diagonal_position,  back.data_position,          back.lengths_position,
                           back.angles_position,    back.superdiagonal_position, back.subdiagonal_position,
                           back.slips_position,     back.spare_position_1,       back.spare_position_2,
                           back.cohesion_in_position, back.cohesion_out_position};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(got[k], k + 1) << "field " << k + 1;
}

}  // namespace
