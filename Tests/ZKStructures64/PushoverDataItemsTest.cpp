// The parameters and results of the pushover object as result items of the register.
#include "PushoverTestFixture.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKStructures/ZKPushoverDataItems.h"

namespace {

// The dynamic_cast gives null for an item of another class, so a caller's null check tests the
// type as well as the presence.
template <class T>
T* registered(ZKFEModel& model, const char* name) {
  ZKOutputRegister& reg = model.output_register;
  return dynamic_cast<T*>(reg.data_attr(reg.find_data_attr(name, "GLOBAL", -1, 0)));
}

}  // namespace

TEST_F(PushoverTest, ItemsAreRegisteredOnceAndReadTheObject) {
  zk_register_pushover_data_items(*model, *po, 0);
  const int count = model->output_register.GetSize();
  // Repeating the call with the same arguments must find the existing items: a second set would
  // raise the count.
  zk_register_pushover_data_items(*model, *po, 0);
  EXPECT_EQ(model->output_register.GetSize(), count);

  auto* params = registered<ZKData_PUSHOVER_ANALYSIS_PARAMS>(*model, "PUSHOVER_ANALYSIS_PARAMS");
  auto* results = registered<ZKData_PUSHOVER_ANALYSIS_RESULTS>(*model, "PUSHOVER_ANALYSIS_RESULTS");
  // ASSERT ends the test here, since the lines below dereference both pointers.
  ASSERT_NE(params, nullptr);
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(params->number_of_items(), 24);
  EXPECT_EQ(results->number_of_items(), 21);
  EXPECT_STREQ(params->description().GetString(), "Pushover Analysis parameters");

  // The field changes after the registration, so item 9 has to read the live object and not a
  // value taken earlier.
  po->mass_norm = 12.5;
  EXPECT_STREQ(params->item_label(9).GetString(), "MASS_NORM");
  EXPECT_EQ(params->item_type(9), 5);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(params->item_ptr(9)), 12.5);
  EXPECT_STREQ(params->item_units(1).GetString(), "NONE");
  // With 24 parameters, 25 is the first index past the end: the label gets a fallback text, the
  // type 0 and the pointer null.
  EXPECT_STREQ(params->item_label(25).GetString(), "Unknown");
  EXPECT_EQ(params->item_type(25), 0);
  EXPECT_EQ(params->item_ptr(25), nullptr);

  add_node(5, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
  add_node(9, {0.0, 0.0, 1.0}, {0.0, 0.0, 1.0});
  set_storeys({0, 5, 9});
  // The empty id stays in the list as 0, so the text keeps one entry per storey node.
  EXPECT_STREQ(static_cast<CString*>(params->item_ptr(24))->GetString(), "0,5,9");

  // Memory word 0x16: ULS ok, DLS undecided, analysis judged by the ULS alone.
  po->po_status_with_memory = 0x16;
  EXPECT_STREQ(static_cast<CString*>(results->item_ptr(1))->GetString(), "OK");
  EXPECT_STREQ(static_cast<CString*>(results->item_ptr(2))->GetString(), "OK");
  EXPECT_STREQ(static_cast<CString*>(results->item_ptr(5))->GetString(), "UNKNOWN");
  // With this flag the analysis needs the DLS too. Going from 0x16 to 0x06 clears only 0x10 and
  // leaves the ULS flags 2 and 4, yet item 1 turns to FAIL.
  po->po_stop_if_uls_and_dls_flag = 1;
  po->po_status_with_memory = 0x06;
  EXPECT_STREQ(static_cast<CString*>(results->item_ptr(1))->GetString(), "FAIL");
  // Quotients with a zero divisor read 0; a step index outside the map reads 0.
  po->uls_capacity = 0.02;
  po->d_t = 0.0;
  EXPECT_EQ(*static_cast<double*>(results->item_ptr(12)), 0.0);
  po->d_t = 0.01;  // 0.02 / (0.01 * 1.5)
  // The factor 1.5 is not set in this test, so the expectation depends on the value the object
  // already holds.
  EXPECT_DOUBLE_EQ(*static_cast<double*>(results->item_ptr(12)), 0.02 / 0.015);
  po->uls_step_index = 0;
  EXPECT_EQ(*static_cast<int*>(results->item_ptr(15)), 0);
  po->po_status = 0x1A;
  // Item 17 shows po_status itself: the memory word still holds 0x06 here.
  EXPECT_EQ(*static_cast<int*>(results->item_ptr(17)), 0x1A);
  EXPECT_STREQ(results->item_units(25).GetString(), "Unknown");
  // The results end at 21, so 22 is their first index out of range.
  EXPECT_EQ(results->item_ptr(22), nullptr);
}
