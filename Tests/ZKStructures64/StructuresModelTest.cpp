// The structural model's defaults, copies, node renumbering hook and command loop.
#include "StructuresTestFixture.h"

namespace {

TEST_F(StructuresInputTest, FreshModelDefaults) {
  const ZKSubspaceParameters& s = model->sspace;
  EXPECT_EQ(s.num_eigenvalues, 10);
  EXPECT_DOUBLE_EQ(s.max_eigenvalue_error, 1e-6);
  EXPECT_EQ(s.max_sspace_iterations, 16);
  EXPECT_EQ(s.sturm_sequence_check, 1);
  EXPECT_EQ(s.max_jacobi_iterations, 12);
  EXPECT_EQ(s.num_projection_vectors, 0);
  EXPECT_DOUBLE_EQ(s.eigenvalue_shift, 0.0);
  EXPECT_EQ(s.normalize_eigenvectors, 1);
  // The cast takes the raw pointer out of the member, so the check is that a fresh model holds no
  // pushover object at all.
  EXPECT_EQ(static_cast<ZKObject*>(model->pushover_analysis), nullptr);
  EXPECT_EQ(model->nodal_temperatures.GetSize(), 0);
  EXPECT_EQ(model->nodal_humidities.GetSize(), 0);
  EXPECT_EQ(model->get_generator_name(), CString("ZKStructuresGenerate"));
  EXPECT_EQ(std::string(ZKStructures::GetThisClass()->m_lpszClassName), "ZKStructures");
  EXPECT_EQ(ZKStructures::GetThisClass()->m_wSchema, 7u);
}

// The guards are static members, shared by every model in the process. Both are set to 1 by hand,
// so the zeros seen afterwards can only come from the constructor of the second model.
TEST_F(StructuresInputTest, ConstructionRearmsOnceGuards) {
  ZKStructures::bond_allocs_onces.done = 1;
  ZKStructures::external_cable_allocs_onces.done = 1;
  ZKStructures second;
  EXPECT_EQ(ZKStructures::bond_allocs_onces.done, 0);
  EXPECT_EQ(ZKStructures::external_cable_allocs_onces.done, 0);
  // A second model was constructed in between, so the shared model pointer is set back to the
  // fixture's own model.
  FE_Model_Ptr.set(model.get());
}

// Values are written on the structural model but read through a reference to its base class
// ZKFEModel, so the base getters must reach members that the derived class holds.
TEST_F(StructuresInputTest, SettingsReachLowerLibrariesThroughTheModel) {
  model->sspace.normalize_eigenvectors = 0;
  model->base_temperature = 20.0;
  model->base_humidity = 0.6;
  ZKFEModel& core = *model;
  EXPECT_EQ(core.normalize_eigenvectors_setting(), 0);
  // Both outputs start at 0, which differs from 20.0 and 0.6, so a getter that leaves them alone
  // fails the test.
  double t = 0, h = 0;
  core.base_temperature_humidity(t, h);
  EXPECT_DOUBLE_EQ(t, 20.0);
  EXPECT_DOUBLE_EQ(h, 0.6);
}

TEST_F(StructuresInputTest, CopiesCarryTheStructuralMembers) {
  model->sspace.num_eigenvalues = 4;
  model->nodal_temperatures.Add(5.0);
  model->base_humidity = 0.3;
  model->displacement_norm_reference = 2.5;
  // The copy is made through the model's copy function, which hands back a ZKObject; the
  // dynamic_cast below then proves that the copy has the full derived type.
  std::unique_ptr<ZKObject> copy(model->get_copy_constructor_ptr()(*model));
  auto* s = dynamic_cast<ZKStructures*>(copy.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->sspace.num_eigenvalues, 4);
  EXPECT_EQ(s->nodal_temperatures.GetSize(), 1);
  EXPECT_DOUBLE_EQ(s->base_humidity, 0.3);
  EXPECT_DOUBLE_EQ(s->displacement_norm_reference, 2.5);
  // The copy is destroyed before the pointer is restored, so nothing its destructor does can
  // follow the restore.
  copy.reset();
  FE_Model_Ptr.set(model.get());
}

TEST_F(StructuresInputTest, CopyFromAnotherClassIsRefused) {
  ZKFEModel core;
  // The cast to ZKObject picks the overload that accepts a general object, where the class can be
  // checked only at run time. A plain ZKFEModel is no ZKStructures, so construction and assignment
  // both raise 303.
  const auto r = zk_test::raised_by([&] { ZKStructures s(static_cast<const ZKObject&>(core)); });
  EXPECT_EQ(r.number, 303);
  const auto a = zk_test::raised_by([&] { *model = static_cast<const ZKObject&>(core); });
  EXPECT_EQ(a.number, 303);
  FE_Model_Ptr.set(model.get());
}

// A positive argument n inserts a zero at position n, a negative one removes position -n, and 0
// raises 303. Positions count from 1, and a field shorter than the position stays as it is.
TEST_F(StructuresInputTest, NodeRenumberingMovesNodalFields) {
  for (int i = 1; i <= 5; ++i) model->nodal_temperatures.Add(10.0 * i);
  model->nodal_humidities.Add(0.5);
  model->nodes_smart_id_extra_data_setup_ptr(3);  // temperatures 10 20 0 30 40 50
  ASSERT_EQ(model->nodal_temperatures.GetSize(), 6);
  EXPECT_DOUBLE_EQ(model->nodal_temperatures(3), 0.0);
  EXPECT_DOUBLE_EQ(model->nodal_temperatures(4), 30.0);
  EXPECT_EQ(model->nodal_humidities.GetSize(), 1);
  model->nodes_smart_id_extra_data_setup_ptr(8);  // beyond both: unchanged
  EXPECT_EQ(model->nodal_temperatures.GetSize(), 6);
  // Removing position 2 turns 10 20 0 30 40 50 into 10 0 30 40 50, so the inserted zero moves down
  // to position 2.
  model->nodes_smart_id_extra_data_setup_ptr(-2);
  EXPECT_EQ(model->nodal_temperatures.GetSize(), 5);
  EXPECT_DOUBLE_EQ(model->nodal_temperatures(2), 0.0);
  EXPECT_EQ(model->nodal_humidities.GetSize(), 1);
  EXPECT_EQ(zk_test::raised_by([&] { model->nodes_smart_id_extra_data_setup_ptr(0); }).number, 303);
}

TEST_F(StructuresInputTest, CommandLoopEndsAtTheEndOfTheInput) {
  const auto r = run("EMPTY DEFINE ; SET ARC-LENGTH ITERATION 12 ;");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(model->solution_method, 2);
  EXPECT_EQ(model->iterations, 12);
}

TEST_F(StructuresInputTest, UnknownWordIsSyntaxError) {
  EXPECT_EQ(run("EMPTY NONSENSE_WORD").number, 501);
}

// The input is set once and the second call goes on where the first stopped. The error text
// accumulates over both calls, so the second search looks for the word DEFINE.
TEST_F(StructuresInputTest, DebugModeRunsOneCommandPerCall) {
  model->debug_mode = 1;
  set_input("EMPTY DEFINE");
  EXPECT_EQ(model->process_zelto_format(), 1);
  EXPECT_NE(err.str().find("The command: EMPTY has been executed. Next line: 1"), std::string::npos) << err.str();
  EXPECT_EQ(model->process_zelto_format(), 1);
  EXPECT_NE(err.str().find("The command: DEFINE has been executed."), std::string::npos);
}

TEST_F(StructuresInputTest, StructuresMessageTable) {
  CString text;
  ASSERT_GT(ZKObject::load_ResourceString(701, text, "ZKStructures"), 0);
  EXPECT_EQ(std::string(text.GetString()), "Warning: Convergence criteria not satisfied.");
}

}  // namespace

#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKStep/ZKStep.h"

namespace {

TEST_F(StructuresInputTest, StepReadersRegisterStepLoadOnce) {
  // Despite its name this gives the position of the STEP_LOAD entry in the register, and a value
  // below 1 means that there is none.
  const auto count = [&] { return model->output_register.find_data_attr("STEP_LOAD", "OUTPUT_DATA", -1, 0); };
  EXPECT_LT(count(), 1);
  ZKStaticLoadStep first, second;
  // Each load is an id, a star and a factor, with the words before the id varying. The reader
  // stops at EXECUTE and leaves that word for its caller.
  set_input("NAME \"dead\" LOAD CASE 1 * 1.0 ID 2 * 0.5 EXECUTE");
  ASSERT_EQ(zk_test::raised_by([&] { first.read(); }).number, -1);
  EXPECT_EQ(first.multipliers.GetSize(), 2);
  EXPECT_DOUBLE_EQ(first.multipliers(2), 0.5);
  EXPECT_EQ(rest(), "EXECUTE");
  const int at = count();
  EXPECT_GE(at, 1);
  set_input("LOAD 3 * 2.0");
  ASSERT_EQ(zk_test::raised_by([&] { second.read(); }).number, -1);
  // An unchanged position shows that the second reader found the existing entry.
  EXPECT_EQ(count(), at);
  // A slash in place of the star is a syntax error (501), while an input that ends before the id
  // gives 502.
  set_input("1 / 2.0");
  EXPECT_EQ(zk_test::raised_by([&] { second.read(); }).number, 501);
  set_input("ID");
  EXPECT_EQ(zk_test::raised_by([&] { second.read(); }).number, 502);
}

}  // namespace
