// What the LINEAR beam-bar keeps between its computations, the matrices of its section
// points: the stiffness and the forces formed from them are those of an element type that
// kept nothing, bit for bit, before and after each input they depend on changes, and for
// trials that turn the sections' triads after a committed step.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../../Sources/ZKElements/Extended3D/ZKBeamLinearKeep.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKGroupTmpHeapHold.h"
#include "ZKHeapListChange.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRaised.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"

namespace {

// One two-node beam-bar from (2, 0, 0) to the origin, a 0.3 x 0.5 section of 2 x 2
// cells, E 30000 and Poisson's ratio mu; clamped at node 2 in a step (of no load) that
// numbers the equations.
std::string bar_model(const std::string& mu = "0.25", const std::string& step = "") {
  return "TASK DIMENSION 3\n"
         "JOINT COORDINATES 1 2 0 0  2 0 0 0\n"
         "ELEMENT TYPE ID 1 NAME \"BARS\" TYPE \"ZKIsoBeamBar2\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"bar\" TYPE \"Beam1D\" SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1 "
         "NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"0.3\" CS_HEIGHT_EQN \"0.5\" VT_X_EQN \"0\" VT_Y_EQN \"0\" "
         "VT_Z_EQN \"1\" ;\n"
         "MATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E 30000 MU " + mu + "\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 1 1 2\n" +
         step;
}

const char* const kStep =
    "LOAD CASE 1 NAME \"tip\"\n  SUPPORT SIMPLE NODE 2 DOF 1 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 2 DOF 3 VALUE 0 "
    "NODE 2 DOF 4 VALUE 0 NODE 2 DOF 5 VALUE 0 NODE 2 DOF 6 VALUE 0\n"
    "SET NEWTON-RAPHSON FULL_NR ITERATION 20\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";

class BeamNL1DKept : public zk_test::EngineModelTest<ZKStructures> {
 public:
  ZKStructures& fe() { return *model; }
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKBeamKeptTestHost");
      return true;
    }();
    (void)registered;
    EngineModelTest::SetUp();
    // The elastic material comes from its plug-in, loaded once.
    static const bool loaded = [this] {
      input.set("DLL TYPE \"ZKMaterials_Basic\" LOAD\n");
      return zk_test::raised_by([&] { model->process_zelto_format(); }).number < 0;
    }();
    ASSERT_TRUE(loaded);
    new_model();
  }
  void read(const std::string& text) {
    input.set(text);
    const zk_test::Raised outcome = zk_test::raised_by([&] { model->process_zelto_format(); });
    ASSERT_LT(outcome.number, 0) << outcome.text;
  }
  ZKElementGroup& group() { return model->element_groups(1); }
  ZKElement& element() { return group().elements(1); }
  ZKBeamNL_1D& type() { return *dynamic_cast<ZKBeamNL_1D*>(group().get_element_type(model.get())); }
  ZKBeam1DGeometry& geometry() { return *dynamic_cast<ZKBeam1DGeometry*>(model->get_geometry_ptr(1)); }
  // The element's committed height directors, n x 3.
  RM& directors() {
    RMO* record = nullptr;
    int at = -1;
    get_object_ptr(element().internal_data_list(), "VT_T_Vector", at, record, -1, 0);
    EXPECT_NE(record, nullptr);
    return *record;
  }
  // A type object like the model's, with nothing kept.
  std::unique_ptr<ZKBeamNL_1D> fresh_type() {
    return std::make_unique<ZKIsoBeamBar2_3D>(*dynamic_cast<ZKIsoBeamBar2_3D*>(&type()));
  }
  // One computation of the element by the type on the calling thread: its delivered
  // stiffness (request 2) or forces (request 1).
  RMD compute(ZKBeamNL_1D& by, unsigned request, ZKGlobalVector* u = nullptr) {
    const zk_test::Raised computed = zk_test::raised_by([&] {
      ZKElementGroup::prepare_threads_group_tmp_heaps(1);
      ZKElementGroup::set_ZKElementGroup();
      by.set_finite_element(&group(), request, 1);
      by.calculate_element(&group(), &element(), u, request);
    });
    EXPECT_LT(computed.number, 0) << computed.text;
    ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
    AB_UM<int, int>* indices = ZKElementGroup::get_group_tmp_heap_indices(heap);
    RMO* K = nullptr;
    RCVO* F = nullptr;
    if (indices != nullptr && request == 2) get_object_ptr(heap, (*indices)(1), K);
    if (indices != nullptr && (request & 1u) != 0) get_object_ptr(heap, (*indices)(3), F);
    const RM* matrix = K != nullptr ? static_cast<const RM*>(K) : F;
    if (matrix == nullptr) {
      ADD_FAILURE() << "nothing delivered";
      return RMD(1, 1);
    }
    RMD copy(matrix->rows(), matrix->columns());
    for (int j = 1; j <= matrix->columns(); ++j)
      for (int i = 1; i <= matrix->rows(); ++i) copy(i, j) = (*matrix)(i, j);
    return copy;
  }
  zk_test::TextInput input;
};

// The equations of the bar model: node 1 free, node 2 clamped.
constexpr int kFreeEquations = 6;

// The element state has a point at every integration point, made in runs of one
// material: the cell of a domain of a second material, a void cell (which keeps the
// group's material) and the next station each start a run. Made again (as every step
// asks) it keeps its points, each put back to update mode 0.
TEST_F(BeamNL1DKept, ElementStateHasAPointAtEveryIntegrationPoint) {
  std::string text = bar_model();
  const std::string solid = "SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1 ";
  text.replace(text.find(solid), solid.size(),
               solid + "DOMAINS NUMBER 2 MATERIAL 2 QUAD_IDS AT 2 MATERIAL 0 QUAD_IDS AT 3 ");
  text.insert(text.find("ELEMENT GROUP"), "MATERIAL ID 2 NAME \"n\" TYPE \"ZK3DElastIsotropic\" E 20000 MU 0.2\n");
  read(text);
  type().create_element_state(&group(), &element(), 1);
  auto* state = dynamic_cast<ZKElementState*>(element().element_state());
  ASSERT_NE(state, nullptr);
  std::vector<const ZKMaterPoint*> points;
  for (int ip = 1; ip <= 8; ++ip) {
    const ZKMaterPoint* point = ip <= state->mater_points.GetSize() ? state->get_mater_point(ip) : nullptr;
    ASSERT_NE(point, nullptr) << ip;
    EXPECT_EQ(point->integ_point, ip);
    EXPECT_EQ(point->update_mode, 1) << ip;
    points.push_back(point);
  }
  type().create_element_state(&group(), &element(), 0);
  for (int ip = 1; ip <= 8; ++ip) {
    const ZKMaterPoint* point = ip <= state->mater_points.GetSize() ? state->get_mater_point(ip) : nullptr;
    EXPECT_EQ(point, points[static_cast<std::size_t>(ip) - 1]) << ip;
    EXPECT_EQ(point->update_mode, 0) << ip;
  }
}

void sized_zero(ZKGlobalVector& u) {
  u.set_vector(kFreeEquations, 2 * kFreeEquations);
  u.zero();
}

// A committed step's displacements u1, a trial u2 and a later trial u3 close to it.
void three_trials(ZKGlobalVector& u1, ZKGlobalVector& u2, ZKGlobalVector& u3) {
  for (ZKGlobalVector* u : {&u1, &u2, &u3}) sized_zero(*u);
  for (int i = 1; i <= kFreeEquations; ++i) {
    u1(i) = 1e-3 * std::cos(1.0 + i);
    u2(i) = 1e-2 * std::sin(1.0 + i);
    u3(i) = u2(i) + 1e-7 * std::cos(2.0 * i);
  }
}

bool same_bits(const RM& a, const RM& b) {
  if (a.rows() != b.rows() || a.columns() != b.columns()) return false;
  for (int j = 1; j <= a.columns(); ++j)
    for (int i = 1; i <= a.rows(); ++i)
      if (std::memcmp(&a(i, j), &b(i, j), sizeof(double)) != 0) return false;
  return true;
}

// Each input the point matrices depend on, changed after they were kept, and the
// material, which they do not take: the next stiffness is the one a type that kept
// nothing forms, bit for bit, and differs from the one before.
TEST_F(BeamNL1DKept, ChangedInputsFormTheStiffnessAfresh) {
  struct Case {
    const char* input;
    std::function<void(BeamNL1DKept&)> change;
  };
  const Case cases[] = {
      {"a node moved",
       [](BeamNL1DKept& t) {
         t.fe().nodes(1).coords(1) = 2.5;
         t.fe().reference_nodes(1).coords(1) = 2.5;
       }},
      {"the committed directors", [](BeamNL1DKept& t) { t.directors()(1, 2) = 0.1; }},
      {"the section's height formula", [](BeamNL1DKept& t) { t.geometry().cs_height_eqn = "0.6"; }},
      {"the section's cells",
       [](BeamNL1DKept& t) {
         t.geometry().solid_heights(1) = 0.5;
         t.geometry().solid_heights(2) = 1.5;
       }},
      {"the material's modulus",
       [](BeamNL1DKept& t) {
         double E = 45000.0;
         t.fe().get_material_ptr(1)->change_parameter("E", E);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    new_model();
    ASSERT_NO_FATAL_FAILURE(read(bar_model()));
    const RMD first = compute(type(), zk_request::STIFFNESS);
    ASSERT_TRUE(type().keeps_points_of(&element()));
    EXPECT_TRUE(same_bits(compute(type(), zk_request::STIFFNESS), first)) << "from the kept matrices";
    c.change(*this);
    const RMD changed = compute(type(), zk_request::STIFFNESS);
    EXPECT_TRUE(same_bits(changed, compute(*fresh_type(), zk_request::STIFFNESS)));
    EXPECT_FALSE(same_bits(changed, first));
    EXPECT_TRUE(same_bits(compute(type(), zk_request::STIFFNESS), changed)) << "the new matrices are kept";
  }
}

// The heap objects the beam-bar keeps while the element loop holds the heap (its
// coordinates and section sizes, which the materials read there) follow the heap: in a
// hold the stiffness is the one formed without a hold, again with the kept objects, and
// the heap's coordinates are the element's; after the heap's list changed (its objects
// taken out, another one first) a new hold of the same heap finds the objects again.
TEST_F(BeamNL1DKept, KeptHeapObjectsFollowTheHeapFromHoldToHold) {
  ASSERT_NO_FATAL_FAILURE(read(bar_model()));
  const RMD expected = compute(type(), zk_request::STIFFNESS);
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
  auto coords_in_heap = [&] {
    RMO* X = nullptr;
    int at = -1;
    get_object_ptr(heap, ZK_BEAM_NL_1D_SCRATCH_NAMES[ZKBeamNL_1D::ELEMENT_COORDS], at, X, -1, 0);
    return X != nullptr && X->rows() == 3 && X->columns() == 2 && (*X)(1, 1) == 2.0 && (*X)(1, 2) == 0.0 &&
           (*X)(2, 1) == 0.0 && (*X)(3, 1) == 0.0;
  };
  std::vector<std::unique_ptr<ZKObject>> gone;  // alive: no new object takes an old one's place
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) zk_test::change_heap_list(heap, gone);
    ZKElementGroup::set_ZKElementGroup();
    const ZKGroupTmpHeapHold hold(&heap);
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_TRUE(same_bits(compute(type(), zk_request::STIFFNESS), expected)) << "pass " << pass;
      EXPECT_TRUE(coords_in_heap()) << "pass " << pass;
    }
  }
}

// A committed step of displacements u1 (translations and rotations at the free node),
// then a trial u2: the forces and the stiffness of the type that kept its point matrices
// are those of a type that kept nothing, bit for bit, for either Poisson's ratio. The
// trial's rotations turn the points' triads, so the forces are not K u2 plus the
// committed ones: they differ from that by more than the rounding of the terms.
TEST_F(BeamNL1DKept, TrialAfterACommittedStepIsTheFreshOne) {
  for (const char* mu : {"0", "0.25"}) {
    SCOPED_TRACE(mu);
    new_model();
    ASSERT_NO_FATAL_FAILURE(read(bar_model(mu, kStep)));
    int equations = 0;
    for (int n = 1; n <= fe().nodes.GetSize(); ++n)
      for (int d = 1; d <= fe().nodes(n).dofs.GetSize(); ++d) equations = std::max(equations, fe().nodes(n).dofs(d));
    ASSERT_EQ(equations, 6) << "node 1 free, node 2 clamped";
    // The clamped node's values follow the equations, all zero.
    ZKGlobalVector u1, u2;
    for (ZKGlobalVector* u : {&u1, &u2}) {
      u->set_vector(equations, 2 * equations);
      u->zero();
    }
    for (int i = 1; i <= equations; ++i) u1(i) = 1e-3 * std::cos(1.0 + i), u2(i) = 1e-2 * std::sin(1.0 + i);
    compute(type(), zk_request::END_OF_STEP | zk_request::INTERNAL_FORCES, &u1);
    ASSERT_TRUE(type().keeps_points_of(&element()));
    const RMD before = compute(*fresh_type(), zk_request::INTERNAL_FORCES);
    const RMD K = compute(type(), zk_request::STIFFNESS, &u2);
    EXPECT_TRUE(same_bits(K, compute(*fresh_type(), zk_request::STIFFNESS, &u2)));
    const RMD kept = compute(type(), zk_request::INTERNAL_FORCES, &u2);
    const RMD fresh = compute(*fresh_type(), zk_request::INTERNAL_FORCES, &u2);
    EXPECT_TRUE(same_bits(kept, fresh));
    ASSERT_EQ(fresh.rows(), 12);
    // The element's own displacements: node 1's six values, node 2's zero.
    double off = 0.0, size = 0.0;
    for (int i = 1; i <= 12; ++i) {
      double linear = before(i, 1), terms = std::fabs(before(i, 1));
      for (int j = 1; j <= 6; ++j) linear += K(i, j) * u2(j), terms += std::fabs(K(i, j) * u2(j));
      off = std::max(off, std::fabs(fresh(i, 1) - linear));
      size = std::max(size, terms);
    }
    EXPECT_GT(off, 1e-9 * size);
  }
}

// After a commit, the first trial forms the stiffness and the forces afresh; the later
// trials of the step are those forces carried along the kept stiffness, F2 + K (u3 - u2),
// which stay within the turn of the triads between the trials of the fresh forces at u3.
// A commit, a changed modulus and a reset state each make the next forces the fresh ones
// again, bit for bit.
TEST_F(BeamNL1DKept, LaterTrialsOfAStepFollowTheKeptStiffness) {
  ASSERT_NO_FATAL_FAILURE(read(bar_model("0.25", kStep)));
  const int equations = kFreeEquations;
  ZKGlobalVector u1, u2, u3;
  three_trials(u1, u2, u3);
  compute(type(), zk_request::END_OF_STEP | zk_request::INTERNAL_FORCES, &u1);
  const RMD K = compute(type(), zk_request::STIFFNESS, &u2);
  EXPECT_TRUE(same_bits(K, compute(*fresh_type(), zk_request::STIFFNESS, &u2)));
  EXPECT_TRUE(same_bits(compute(type(), zk_request::INTERNAL_FORCES, &u2),
                        compute(*fresh_type(), zk_request::INTERNAL_FORCES, &u2)))
      << "the first trial after the commit";
  const RMD F2 = compute(*fresh_type(), zk_request::INTERNAL_FORCES, &u2);
  const RMD kept = compute(type(), zk_request::INTERNAL_FORCES, &u3);
  const RMD fresh = compute(*fresh_type(), zk_request::INTERNAL_FORCES, &u3);
  ASSERT_EQ(kept.rows(), 12);
  double along_K = 0.0, from_fresh = 0.0, size = 0.0;
  for (int i = 1; i <= 12; ++i) {
    double linear = F2(i, 1);
    for (int j = 1; j <= equations; ++j) linear += K(i, j) * (u3(j) - u2(j));
    along_K = std::max(along_K, std::fabs(kept(i, 1) - linear));
    from_fresh = std::max(from_fresh, std::fabs(kept(i, 1) - fresh(i, 1)));
    size = std::max(size, std::fabs(fresh(i, 1)));
  }
  ASSERT_GT(size, 0.0);
  EXPECT_LT(along_K, 1e-12 * size);
  EXPECT_LT(from_fresh, 1e-5 * size);
  EXPECT_GT(from_fresh, 0.0) << "the kept stiffness answered, not the points";
  EXPECT_TRUE(same_bits(compute(type(), zk_request::STIFFNESS, &u3), K)) << "the kept stiffness is delivered";

  struct Change {
    const char* what;
    std::function<void(BeamNL1DKept&)> apply;
  };
  const Change changes[] = {
      {"a commit",
       [&](BeamNL1DKept& t) { t.compute(t.type(), zk_request::END_OF_STEP | zk_request::INTERNAL_FORCES, &u2); }},
      {"the material's modulus",
       [](BeamNL1DKept& t) {
         double E = 45000.0;
         t.fe().get_material_ptr(1)->change_parameter("E", E);
       }},
      {"the element's state reset",
       [](BeamNL1DKept& t) {
         dynamic_cast<ZKElementState*>(t.element().element_state())->reset();
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    compute(type(), zk_request::INTERNAL_FORCES, &u3);  // from the kept stiffness
    c.apply(*this);
    EXPECT_TRUE(same_bits(compute(type(), zk_request::INTERNAL_FORCES, &u3),
                          compute(*fresh_type(), zk_request::INTERNAL_FORCES, &u3)));
  }
}

// In the model's element loop a trial the kept stiffness answers reads the displacements
// at the equation numbers the loop keeps: its forces are those of the same trial outside
// the loop, bit for bit, and stay so after the free node's equations are numbered anew
// (in reverse, the displacements with them), which the loop's kept numbers follow.
TEST_F(BeamNL1DKept, KeptTrialsInTheElementLoopReadTheCurrentNumbers) {
  ASSERT_NO_FATAL_FAILURE(read(bar_model("0.25", kStep)));
  const int equations = kFreeEquations;
  ZKGlobalVector u1, u2, u3, reversed;
  three_trials(u1, u2, u3);
  sized_zero(reversed);
  for (int i = 1; i <= equations; ++i) reversed(equations + 1 - i) = u3(i);
  compute(type(), zk_request::END_OF_STEP | zk_request::INTERNAL_FORCES, &u1);
  compute(type(), zk_request::INTERNAL_FORCES, &u2);  // the first trial forms the stiffness
  const RMD outside = compute(type(), zk_request::INTERNAL_FORCES, &u3);
  // The free node's forces that the loop assembles.
  auto loop_forces = [&](ZKGlobalVector& u) {
    const zk_test::Raised computed =
        zk_test::raised_by([&] { fe().calculate_global_data(nullptr, nullptr, nullptr, nullptr, &u, 1); });
    EXPECT_LT(computed.number, 0) << computed.text;
    RMD f(equations, 1);
    for (int i = 1; i <= equations; ++i) f(i, 1) = fe().global_forces(1)(i);
    return f;
  };
  RMD expected(equations, 1);
  for (int i = 1; i <= equations; ++i) expected(i, 1) = outside(i, 1);
  for (int pass = 0; pass < 2; ++pass) EXPECT_TRUE(same_bits(loop_forces(u3), expected)) << "pass " << pass;
  AB_UM<int, int>& numbers = fe().nodes(1).dofs;
  ASSERT_EQ(numbers.GetSize(), equations);
  for (int i = 1; i <= equations; ++i) ASSERT_EQ(numbers(i), i);
  for (int i = 1; i <= equations; ++i) numbers(i) = equations + 1 - i;
  zk_forget_element_dofs_maps(model.get());
  EXPECT_TRUE(same_bits(loop_forces(reversed), expected)) << "after the numbering changed";
}

// A stiffness alone at zero displacements, as each step's first stiffness is formed, is
// the one of a type that kept nothing, bit for bit, in every step: after a commit and the
// trials of a step, after a stiffness formed away from rest (whose triads turned with the
// rotations, so that it differs from the one at rest), and after a commit that moved the
// model's nodes, which changes the model's size tolerance but not the points' inputs.
TEST_F(BeamNL1DKept, StiffnessAtRestIsTheFreshOneInEveryStep) {
  ASSERT_NO_FATAL_FAILURE(read(bar_model("0.25", kStep)));
  const int equations = 6;  // node 1 free, node 2 clamped
  ZKGlobalVector u1, u2;
  for (ZKGlobalVector* u : {&u1, &u2}) {
    u->set_vector(equations, 2 * equations);
    u->zero();
  }
  for (int i = 1; i <= equations; ++i) {
    u1(i) = 1e-3 * std::cos(1.0 + i);
    u2(i) = 1e-2 * std::sin(1.0 + i);
  }
  const RMD at_rest = compute(*fresh_type(), zk_request::STIFFNESS);
  struct Step {
    const char* what;
    std::function<void(BeamNL1DKept&)> before;
  };
  const Step steps[] = {
      {"the first step", [](BeamNL1DKept&) {}},
      {"after a commit and the step's trials",
       [&](BeamNL1DKept& t) {
         t.compute(t.type(), zk_request::INTERNAL_FORCES, &u1);
         t.compute(t.type(), zk_request::END_OF_STEP | zk_request::INTERNAL_FORCES, &u1);
       }},
      {"after a stiffness away from rest",
       [&](BeamNL1DKept& t) {
         t.compute(t.type(), zk_request::END_OF_STEP | zk_request::INTERNAL_FORCES, &u1);
         const RMD turned = t.compute(t.type(), zk_request::STIFFNESS, &u2);
         EXPECT_FALSE(same_bits(turned, at_rest));
         EXPECT_TRUE(same_bits(turned, t.compute(*t.fresh_type(), zk_request::STIFFNESS, &u2)));
       }},
      {"after the model's extent changed",
       [&](BeamNL1DKept& t) {
         t.compute(t.type(), zk_request::END_OF_STEP | zk_request::INTERNAL_FORCES, &u1);
         t.fe().negligible_size_abs = 1e-3;
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before(*this);
    ++fe().current_step_id;
    EXPECT_TRUE(same_bits(compute(type(), zk_request::STIFFNESS), at_rest));
    EXPECT_TRUE(same_bits(compute(type(), zk_request::STIFFNESS), at_rest)) << "again";
  }
}

// A size tolerance raised after the point matrices were kept, beyond the cube root of a
// point's Jacobian (0.0375 for the bar's cells), is error 311 as for a type that kept
// nothing, for the stiffness at rest as for the forces; lowered again, the stiffness is
// the one formed before.
TEST_F(BeamNL1DKept, KeptJacobiansAreCheckedAgainstTheTolerance) {
  ASSERT_NO_FATAL_FAILURE(read(bar_model()));
  const RMD first = compute(type(), zk_request::STIFFNESS);
  ASSERT_TRUE(type().keeps_points_of(&element()));
  auto raised = [this](ZKBeamNL_1D& by, unsigned request) {
    return zk_test::raised_by([&] {
             ZKElementGroup::prepare_threads_group_tmp_heaps(1);
             ZKElementGroup::set_ZKElementGroup();
             by.set_finite_element(&group(), request, 1);
             by.calculate_element(&group(), &element(), nullptr, request);
           })
        .number;
  };
  fe().negligible_size_abs = 0.5;
  for (const unsigned request : {unsigned{zk_request::STIFFNESS}, unsigned{zk_request::INTERNAL_FORCES}}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(raised(*fresh_type(), request), 311);
    EXPECT_EQ(raised(type(), request), 311);
  }
  fe().negligible_size_abs = 0.2;
  EXPECT_TRUE(same_bits(compute(type(), zk_request::STIFFNESS), first));
  EXPECT_TRUE(same_bits(compute(type(), zk_request::STIFFNESS), compute(*fresh_type(), zk_request::STIFFNESS)));
}

// The inputs of the points changed after the later trials of a step (the cells, which
// are the points of every station, a node, the section's height formula), as an input
// may change them before the next step: in that step the kept stiffness no longer
// answers, and the forces are the fresh ones, bit for bit. (A step's iterations read no
// input: within a step the inputs are compared once.)
TEST_F(BeamNL1DKept, ChangedPointInputsGiveTheFreshForcesInTheNextStep) {
  struct Case {
    const char* input;
    std::function<void(BeamNL1DKept&)> change;
  };
  const Case cases[] = {
      {"the section's cells",
       [](BeamNL1DKept& t) {
         t.geometry().solid_heights(1) = 0.5;
         t.geometry().solid_heights(2) = 1.5;
       }},
      {"a node moved",
       [](BeamNL1DKept& t) {
         t.fe().nodes(1).coords(1) = 2.5;
         t.fe().reference_nodes(1).coords(1) = 2.5;
       }},
      {"the section's height formula", [](BeamNL1DKept& t) { t.geometry().cs_height_eqn = "0.6"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    new_model();
    ASSERT_NO_FATAL_FAILURE(read(bar_model("0.25", kStep)));
    ZKGlobalVector u1, u2, u3;
    three_trials(u1, u2, u3);
    compute(type(), zk_request::END_OF_STEP | zk_request::INTERNAL_FORCES, &u1);
    compute(type(), zk_request::STIFFNESS, &u2);
    compute(type(), zk_request::INTERNAL_FORCES, &u2);
    ASSERT_FALSE(same_bits(compute(type(), zk_request::INTERNAL_FORCES, &u3),
                           compute(*fresh_type(), zk_request::INTERNAL_FORCES, &u3)))
        << "the kept stiffness answers before the change";
    c.change(*this);
    ++fe().current_step_id;
    EXPECT_TRUE(same_bits(compute(type(), zk_request::INTERNAL_FORCES, &u3),
                          compute(*fresh_type(), zk_request::INTERNAL_FORCES, &u3)));
  }
}

// Bars of six lengths, computed by four threads at once, each taking its share of the
// elements in an order of its own and another share every round (as the element loop
// hands them out), from the records the first computation on one thread kept: every
// stiffness is the one thread's, bit for bit.
TEST_F(BeamNL1DKept, ThreadsInTheirOwnOrdersDeliverTheOneThreadsStiffness) {
  constexpr int kBars = 6, kThreads = 4;
  std::string text = bar_model();
  text = text.substr(0, text.find("JOINT COORDINATES")) + "JOINT COORDINATES";
  for (int n = 1; n <= kBars + 1; ++n) text += " " + std::to_string(n) + " " + std::to_string(n * n * 0.25) + " 0 0";
  const std::string bar = bar_model();
  const std::size_t types = bar.find("ELEMENT TYPE"), incidences = bar.find("ELEMENT INCIDENCES");
  text += "\n" + bar.substr(types, incidences - types) + "ELEMENT INCIDENCES NNODES 2";
  for (int e = 1; e <= kBars; ++e) text += " " + std::to_string(e) + " " + std::to_string(e) + " " + std::to_string(e + 1);
  text += "\n";
  ASSERT_NO_FATAL_FAILURE(read(text));
  ASSERT_EQ(group().elements.GetSize(), kBars);
  ZKBeamNL_1D& by = type();
  fe().set_threads_use(kThreads, 0);
  ZKElementGroup::prepare_threads_group_tmp_heaps(kThreads);
  // The stiffness of element e on the calling thread, or on an OpenMP thread (its heap).
  auto stiffness = [&](int e) {
    RMD copy(1, 1);
    const zk_test::Raised computed = zk_test::raised_by([&] {
      ZKElementGroup::set_ZKElementGroup();
      by.set_finite_element(&group(), zk_request::STIFFNESS, 1);
      by.calculate_element(&group(), &group().elements(e), nullptr, zk_request::STIFFNESS);
      ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(omp_get_thread_num() + 1);
      AB_UM<int, int>* indices = ZKElementGroup::get_group_tmp_heap_indices(heap);
      RMO* K = nullptr;
      if (indices != nullptr) get_object_ptr(heap, (*indices)(1), K);
      if (K == nullptr) return;
      copy = RMD(K->rows(), K->columns());
      for (int j = 1; j <= K->columns(); ++j)
        for (int i = 1; i <= K->rows(); ++i) copy(i, j) = (*K)(i, j);
    });
    return std::make_pair(computed.number < 0, copy);
  };
  std::vector<RMD> alone;
  for (int e = 1; e <= kBars; ++e) {
    const auto [ok, K] = stiffness(e);
    ASSERT_TRUE(ok);
    ASSERT_EQ(K.rows(), 12);
    alone.push_back(K);
    ASSERT_TRUE(by.keeps_points_of(&group().elements(e)));
  }
  for (int i = 1; i < kBars; ++i) ASSERT_FALSE(same_bits(alone[0], alone[static_cast<std::size_t>(i)]));
  ZKFEModel* const fe_model = model.get();
  for (int round = 0; round < 3; ++round) {
    std::vector<int> same(kBars, 0), failed(kBars, 0);
#pragma omp parallel num_threads(kThreads)
    {
      FE_Model_Ptr.set(fe_model);
      const int t = omp_get_thread_num(), count = omp_get_num_threads();
      std::vector<int> mine;
      for (int e = 1; e <= kBars; ++e)
        if ((e + round) % count == t) mine.push_back(e);
      if ((t + round) % 2 == 1) std::reverse(mine.begin(), mine.end());
      for (const int e : mine) {
        const auto [ok, K] = stiffness(e);
        failed[static_cast<std::size_t>(e - 1)] = ok ? 0 : 1;
        same[static_cast<std::size_t>(e - 1)] = same_bits(K, alone[static_cast<std::size_t>(e - 1)]) ? 1 : 0;
      }
    }
    FE_Model_Ptr.set(fe_model);
    for (int e = 1; e <= kBars; ++e) {
      EXPECT_EQ(failed[static_cast<std::size_t>(e - 1)], 0) << "round " << round << ", element " << e;
      EXPECT_EQ(same[static_cast<std::size_t>(e - 1)], 1) << "round " << round << ", element " << e;
    }
  }
}

// The store answers each element with its own record whatever order the elements come
// in: the order of the last requests, a changed order, a repeated element, and after it
// is cleared a fresh record for each.
TEST(BeamKeepStore, EachElementGetsItsOwnRecordInAnyOrder) {
  zk_beam_keep::Store store;
  ZKElement elements[4];
  std::vector<zk_beam_keep::Record*> first;
  for (const ZKElement& e : elements) first.push_back(store.of(&e));
  for (std::size_t i = 0; i < first.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(first[i], first[j]);
  const int orders[][6] = {{0, 1, 2, 3, -1}, {0, 2, 1, 3, -1}, {3, 3, 0, 1, 2, -1}, {1, 2, -1}, {0, 1, 2, 3, -1}};
  for (const auto& order : orders)
    for (int k = 0; order[k] >= 0; ++k) EXPECT_EQ(store.of(&elements[order[k]]), first[order[k]]) << order[k];
  for (std::size_t i = 0; i < first.size(); ++i) {
    first[i]->key.add(1.0);
    first[i]->stiffness.checked_step = 100 + static_cast<int>(i);
  }
  store.clear();
  // The records let go may be made again at the same addresses: fresh ones hold nothing.
  for (int i = 3; i >= 0; --i) {
    zk_beam_keep::Record* fresh = store.of(&elements[i]);
    EXPECT_TRUE(fresh->key.empty()) << i;
    EXPECT_EQ(fresh->stiffness.checked_step, -1) << i;
    EXPECT_EQ(store.of(&elements[i]), fresh);
  }
}

// The kept stiffness gives back the matrix it took bit for bit, into a matrix of any
// size; a matrix of the same size taken again keeps the accepted forces beside it, one
// of another size leaves them zero.
TEST(BeamKeepStore, KeptStiffnessGivesBackTheMatrixBesideTheAcceptedForces) {
  zk_beam_keep::Record::Stiffness kept;
  zk_beam_keep::SharedMatrices shared;
  auto matrix = [](int rows, int columns, double base) {
    RM k(rows, columns);
    for (int j = 1; j <= columns; ++j)
      for (int i = 1; i <= rows; ++i) k(i, j) = base + 0.1 * i - 1.0 / (3.0 * j);
    return k;
  };
  auto same_bits = [](const RM& a, const RM& b) {
    return a.rows() == b.rows() && a.columns() == b.columns() &&
           std::memcmp(a.get_data(), b.get_data(), sizeof(double) * a.rows() * a.columns()) == 0;
  };
  const RM first = matrix(12, 12, 1.0);
  kept.take_K(first, shared);
  for (int i = 0; i < 12; ++i) kept.accepted()[i] = 5.0 - i;
  for (const auto& [rows, columns] : {std::pair{12, 12}, std::pair{0, 0}, std::pair{3, 7}}) {
    RM given(rows, columns);
    kept.give_K(given);
    EXPECT_TRUE(same_bits(given, first)) << rows << " x " << columns;
  }
  const RM again = matrix(12, 12, -2.0);
  kept.take_K(again, shared);
  RM given;
  kept.give_K(given);
  EXPECT_TRUE(same_bits(given, again));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(kept.accepted()[i], 5.0 - i) << i;
  const RM other = matrix(6, 6, 4.0);
  kept.take_K(other, shared);
  kept.give_K(given);
  EXPECT_TRUE(same_bits(given, other));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(kept.accepted()[i], 0.0) << i;
}

// The few values keep what both sizes hold as they move between their place and the
// heap, and start new ones at zero.
TEST(BeamKeepStore, FewValuesKeepTheirValuesAcrossSizes) {
  zk_beam_keep::FewValues<int, 4> v;
  v.assign(3, 7);
  v.data()[1] = 5;
  const std::vector<std::pair<std::size_t, std::vector<int>>> steps = {
      {6, {7, 5, 7, 0, 0, 0}}, {2, {7, 5}}, {4, {7, 5, 0, 0}}, {9, {7, 5, 0, 0, 0, 0, 0, 0, 0}}, {0, {}}, {1, {0}}};
  for (const auto& [size, values] : steps) {
    v.resize(size);
    ASSERT_EQ(v.size(), size);
    EXPECT_EQ(std::vector<int>(v.data(), v.data() + v.size()), values) << size;
  }
}

// The records share a matrix only with the bytes and size it was formed with: a zero of
// the other sign, the same values in another shape and a changed last bit each get their
// own; a matrix no record holds any more is let go. Threads sharing at once are all
// given the one matrix of each kind.
TEST(BeamKeepStore, SharedMatricesAreBitEqualOnly) {
  zk_beam_keep::SharedMatrices shared;
  const double values[6] = {1.0, -2.5, 0.0, 3.25, 1e-17, 7.0};
  const RM first(2, 3, values);
  const std::shared_ptr<const RM> a = shared.share(first);
  EXPECT_EQ(shared.share(RM(2, 3, values)), a);
  EXPECT_EQ(std::memcmp(a->get_data(), values, sizeof values), 0);
  double negative_zero[6], last_bit[6];
  std::memcpy(negative_zero, values, sizeof values);
  std::memcpy(last_bit, values, sizeof values);
  negative_zero[2] = -0.0;
  last_bit[4] = std::nextafter(values[4], 1.0);
  const std::shared_ptr<const RM> others[] = {shared.share(RM(2, 3, negative_zero)), shared.share(RM(3, 2, values)),
                                              shared.share(RM(2, 3, last_bit))};
  for (const auto& other : others) EXPECT_NE(other, a);
  EXPECT_EQ(others[1]->rows(), 3);
  EXPECT_EQ(shared.held(), 4u);
  {
    const std::shared_ptr<const RM> gone = shared.share(RM(1, 1, values));
    EXPECT_EQ(shared.held(), 5u);
  }
  EXPECT_EQ(shared.held(), 4u);

  constexpr int kThreads = 8, kKinds = 40;
  std::vector<std::vector<std::shared_ptr<const RM>>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < kKinds; ++k) {
        const double v[2] = {static_cast<double>((k + 3 * t) % kKinds), 0.5};
        got[static_cast<std::size_t>(t)].push_back(shared.share(RM(2, 1, v)));
      }
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKinds; ++k) {
      const std::shared_ptr<const RM>& m = got[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
      EXPECT_EQ(m, got[0][static_cast<std::size_t>((k + 3 * t) % kKinds)]) << t << " " << k;
      EXPECT_EQ((*m)(1, 1), static_cast<double>((k + 3 * t) % kKinds));
    }
  EXPECT_EQ(shared.held(), 4u + kKinds);
}

// Threads that ask for the elements at once, each in an order of its own and another
// one every round (as the element loop hands them out), are all given the one record
// of each element that the store gives a thread asking alone.
TEST(BeamKeepStore, ThreadsAskingInTheirOwnOrdersShareEachElementsRecord) {
  zk_beam_keep::Store store;
  constexpr int kElements = 96, kThreads = 8, kRounds = 4;
  std::vector<ZKElement> elements(kElements);
  std::vector<std::vector<const zk_beam_keep::Record*>> seen(kThreads,
                                                             std::vector<const zk_beam_keep::Record*>(kElements));
  std::vector<int> changed(kThreads, 0);
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<int> order(kElements);
      for (int i = 0; i < kElements; ++i) order[static_cast<std::size_t>(i)] = i;
      std::mt19937 shuffle(static_cast<unsigned>(17 + t));
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const int i : order) {
          const zk_beam_keep::Record* r = store.of(&elements[static_cast<std::size_t>(i)]);
          const zk_beam_keep::Record*& first = seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
          if (round == 0) first = r;
          else if (r != first) ++changed[static_cast<std::size_t>(t)];
        }
      }
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(changed[static_cast<std::size_t>(t)], 0) << "thread " << t;
  std::vector<const zk_beam_keep::Record*> alone;
  for (const ZKElement& e : elements) alone.push_back(store.of(&e));
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[static_cast<std::size_t>(t)], alone) << "thread " << t;
  std::vector<const zk_beam_keep::Record*> sorted = alone;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "two elements share a record";
}

// Past the most records the store lets all go: a thread that was given an element's
// record before, and still holds it, is given the new one afterwards, the same as any
// other thread.
TEST(BeamKeepStore, RecordsLetGoAreNotGivenAgainOnAnyThread) {
  zk_beam_keep::Store store;
  std::vector<ZKElement> elements(zk_beam_keep::Store::kMost + 1);
  const zk_beam_keep::Record* const held = store.of(&elements[0]);
  store.of(&elements[0])->key.add(1.0);
  // The other thread asks before and after the store let its records go.
  std::atomic<int> phase{0};
  const zk_beam_keep::Record *other_before = nullptr, *other_after = nullptr;
  std::thread other([&] {
    other_before = store.of(&elements[0]);
    phase.store(1);
    while (phase.load() != 2) std::this_thread::yield();
    other_after = store.of(&elements[0]);
  });
  while (phase.load() != 1) std::this_thread::yield();
  for (std::size_t i = 1; i < elements.size(); ++i) store.of(&elements[i]);
  const zk_beam_keep::Record* const fresh = store.of(&elements[0]);
  phase.store(2);
  other.join();
  EXPECT_EQ(other_before, held);
  EXPECT_NE(fresh, held);
  EXPECT_TRUE(fresh->key.empty());
  EXPECT_EQ(other_after, fresh);
}

}  // namespace
