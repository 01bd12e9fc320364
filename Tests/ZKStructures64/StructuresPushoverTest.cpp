// The structural model's pushover object: created by its command, archived with the
// model, read by the result items of the register and asked after every load step.
#include "StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKStep/ZKStep.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKStructures/ZKPushoverDataItems.h"

namespace {

// Gives null both when the model has no pushover object and when the object held is of another
// class.
ZKPushoverAnalysis* pushover_of(ZKStructures& m) {
  return dynamic_cast<ZKPushoverAnalysis*>(static_cast<ZKObject*>(m.pushover_analysis));
}

// Looks an item up by name among the GLOBAL entries. The id is tested before it is used as an
// index, since a failed search gives a value below 1; an entry of another type also ends as null.
template <class T>
T* registered(ZKStructures& m, const char* name) {
  ZKOutputRegister& reg = m.output_register;
  const int id = reg.find_data_attr(name, "GLOBAL", -1, 0);
  return id < 1 ? nullptr : dynamic_cast<T*>(reg.data_attr(id));
}

TEST_F(StructuresInputTest, PushoverCommandCreatesTheObjectOnceAndRegistersItsItems) {
  EXPECT_EQ(registered<ZKData_PUSHOVER_ANALYSIS_PARAMS>(*model, "PUSHOVER_ANALYSIS_PARAMS"), nullptr);
  const zk_test::Raised r = run("PUSHOVER_ANALYSIS IS_ACTIVE 0 GAMMA_FACTOR 1.25 MASS 300.0 "
                                "STOREY_NODES_IDS 4 8 12 VERTICAL_AXIS_ID 2 ;");
  ASSERT_EQ(r.number, -1) << r.text;
  ZKPushoverAnalysis* po = pushover_of(*model);
  ASSERT_NE(po, nullptr);
  EXPECT_EQ(po->is_active, 0);
  // The single GAMMA_FACTOR keyword fills both factors, so a change to its reader has to keep the
  // two in step.
  EXPECT_DOUBLE_EQ(po->gamma_factor_d, 1.25);
  EXPECT_DOUBLE_EQ(po->gamma_factor_f, 1.25);
  EXPECT_DOUBLE_EQ(po->mass, 300.0);
  EXPECT_EQ(po->storey_nodes_ids.GetSize(), 3);
  EXPECT_EQ(po->vertical_axis_id, 2);
  auto* params = registered<ZKData_PUSHOVER_ANALYSIS_PARAMS>(*model, "PUSHOVER_ANALYSIS_PARAMS");
  auto* results = registered<ZKData_PUSHOVER_ANALYSIS_RESULTS>(*model, "PUSHOVER_ANALYSIS_RESULTS");
  ASSERT_NE(params, nullptr);
  ASSERT_NE(results, nullptr);
  // The items keep a pointer to the pushover object, so the addresses are compared and not the
  // values.
  EXPECT_EQ(params->source, po);
  EXPECT_EQ(results->source, po);

  // The second command changes the same object; the items stay as they are.
  const int count = model->output_register.GetSize();
  // Only IS_ACTIVE is given here. The mass of 300 from the first command must survive, and the
  // register must not grow by a second pair of items.
  ASSERT_EQ(run("PUSHOVER_ANALYSIS IS_ACTIVE 1 ;").number, -1);
  EXPECT_EQ(pushover_of(*model), po);
  EXPECT_EQ(po->is_active, 1);
  EXPECT_DOUBLE_EQ(po->mass, 300.0);
  EXPECT_EQ(model->output_register.GetSize(), count);
}

TEST_F(StructuresInputTest, PushoverValueThatIsNoNumberIsSyntaxError) {
  EXPECT_EQ(run("PUSHOVER_ANALYSIS MASS_NORM heavy ;").number, 501);
}

// Abandoning needs both conditions, so each is switched off in turn: unstable but inactive gives
// 0, active and unstable gives 1, active but undecided gives 0.
TEST_F(StructuresInputTest, PushoverAbandonsOnlyWhileActiveAndUnstable) {
  EXPECT_EQ(model->abandon_step_execution(), 0);  // no object
  ASSERT_EQ(run("PUSHOVER_ANALYSIS IS_ACTIVE 0 ;").number, -1);
  ZKPushoverAnalysis* po = pushover_of(*model);
  ASSERT_NE(po, nullptr);
  po->po_status = 0x13;  // unstable
  EXPECT_EQ(model->abandon_step_execution(), 0);
  po->is_active = 1;
  EXPECT_EQ(model->abandon_step_execution(), 1);
  po->po_status = 0x12;  // undecided
  EXPECT_EQ(model->abandon_step_execution(), 0);
}

// The step code must come back unchanged, 1 without an object and 4 with an inactive one. Two
// different codes rule out a fixed return value.
TEST_F(StructuresInputTest, PushoverInactiveLeavesTheStepCodeAlone) {
  ZKStep step;
  EXPECT_EQ(model->pushover_after_load_step(step, 1u), 1u);  // no object
  ASSERT_EQ(run("PUSHOVER_ANALYSIS IS_ACTIVE 0 ;").number, -1);
  EXPECT_EQ(model->pushover_after_load_step(step, 4u), 4u);
}

TEST_F(StructuresInputTest, ArchiveKeepsThePushoverObjectAndItsItemsReadTheLoadedOne) {
  if (static_cast<ZKObject*>(model->generator) == nullptr) model->generator = new ZKObject;
  ASSERT_EQ(run("PUSHOVER_ANALYSIS IS_ACTIVE 1 FORCE_MONITOR_NAME \"BASE_FORCE\" P_D 1.75 "
                "STOREY_NODES_IDS 3 9 HORIZONTAL_AXIS_ID 1 ;")
                .number,
            -1);
  // This value is set directly on the object and not by the command, so the archive has to carry
  // more than the command's input.
  pushover_of(*model)->d_t = 0.042;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { model->Serialize(ar); });
  {
    // The inner block destroys the loaded model before the shared model pointer is set back to the
    // fixture's model.
    ZKStructures loaded;
    // The receiving model gets a generator before loading, to match the stored model, which has
    // one too.
    loaded.generator = new ZKObject;
    zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
    ZKPushoverAnalysis* po = pushover_of(loaded);
    ASSERT_NE(po, nullptr);
    EXPECT_NE(po, pushover_of(*model));
    EXPECT_EQ(po->is_active, 1);
    EXPECT_STREQ(po->force_monitor_name.GetString(), "BASE_FORCE");
    EXPECT_DOUBLE_EQ(po->p_d, 1.75);
    EXPECT_EQ(po->storey_nodes_ids.GetSize(), 2);
    EXPECT_EQ(po->horizontal_axis_id, 1);
    EXPECT_DOUBLE_EQ(po->d_t, 0.042);
    auto* params = registered<ZKData_PUSHOVER_ANALYSIS_PARAMS>(loaded, "PUSHOVER_ANALYSIS_PARAMS");
    auto* results = registered<ZKData_PUSHOVER_ANALYSIS_RESULTS>(loaded, "PUSHOVER_ANALYSIS_RESULTS");
    ASSERT_NE(params, nullptr);
    ASSERT_NE(results, nullptr);
    // The items must point at the object that came out of the archive. A pointer to the first
    // model's object would show foreign values and dangle once that model is gone.
    EXPECT_EQ(params->source, po);
    EXPECT_EQ(results->source, po);
  }
  FE_Model_Ptr.set(model.get());
}

// Here the copy constructor has to do what loading does above: duplicate the pushover object and
// aim the copied model's items at the duplicate.
TEST_F(StructuresInputTest, CopiedModelsItemsReadItsOwnPushoverObject) {
  ASSERT_EQ(run("PUSHOVER_ANALYSIS MASS 12.5 ;").number, -1);
  {
    ZKStructures copy(*model);
    ZKPushoverAnalysis* po = pushover_of(copy);
    ASSERT_NE(po, nullptr);
    EXPECT_NE(po, pushover_of(*model));
    EXPECT_DOUBLE_EQ(po->mass, 12.5);
    auto* params = registered<ZKData_PUSHOVER_ANALYSIS_PARAMS>(copy, "PUSHOVER_ANALYSIS_PARAMS");
    ASSERT_NE(params, nullptr);
    // Comparing the mass would not be enough, because both objects hold 12.5; only the address
    // tells whose object the item reads.
    EXPECT_EQ(params->source, po);
  }
  FE_Model_Ptr.set(model.get());
}

}  // namespace
