// The structural LOAD items of a load case: element loads read one after another, ids
// counted within each load case, the first other word left for the load-case reader.
#include <string>

#include "StructuresTestFixture.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"

namespace {

const char* const kModel =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n";

class StructuralLoadItemsTest : public StructuresInputTest {
 protected:
  ZKLoadCase& load_case(int i) { return model->load_cases(i); }
  ZKElementBodyLoad* body(int lc, int i) {
    ZKLoadCase& c = load_case(lc);
    if (i < 1 || i > c.loads.GetSize()) return nullptr;
    return dynamic_cast<ZKElementBodyLoad*>(static_cast<ZKLoad*>(c.loads(i)));
  }
  // The reader called directly on the load case i with the given input.
  zk_test::Raised read_items(int lc, const std::string& text) {
    set_input(text);
    return zk_test::raised_by([&] {
      SId<int, int, ZKFunction> increment, total;
      SId<int, int, ZKLoadCase> case_id;
      case_id.attach_id(lc);
      returned = model->read_model_load(increment, total, case_id);
    });
  }
  ZKObject* returned = reinterpret_cast<ZKObject*>(1);
};

// Two items with consecutive ids; SUPPORT ends the item list and the load-case reader
// reads its support.
TEST_F(StructuralLoadItemsTest, ItemsUpToTheFirstOtherWordAreStored) {
  const zk_test::Raised r =
      run(std::string(kModel) + "LOAD CASE 1 LOAD BODY GROUP 1 BODY GROUP 1 ELEMENT 2 SUPPORT SIMPLE NODE 1 DOF 1\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ZKLoadCase& c = load_case(1);
  ASSERT_EQ(c.loads.GetSize(), 2);
  for (int i = 1; i <= 2; ++i) {
    ZKElementBodyLoad* load = body(1, i);
    ASSERT_NE(load, nullptr) << i;
    EXPECT_EQ(load->id, i);
    EXPECT_EQ(static_cast<int>(load->load_case), 1);
    EXPECT_EQ(load->group_id_from.get_ref_id(), 1);
  }
  EXPECT_EQ(body(1, 2)->element_id_from.get_ref_id(), 2);
  EXPECT_EQ(c.supports.GetSize(), 1);
}

// The function ids that the load-case reader last set go with every item.
TEST_F(StructuralLoadItemsTest, ItemsTakeTheFunctionsOfTheLoadCase) {
  ASSERT_EQ(run(std::string(kModel) + "LOAD CASE 1 LOAD FUNCTION 5 TOTAL FUNCTION 6 BODY GROUP 1 BODY GROUP 1\n").number,
            -1);
  for (int i = 1; i <= 2; ++i) {
    ASSERT_NE(body(1, i), nullptr);
    EXPECT_EQ(body(1, i)->increment_function.get_ref_id(), 5);
    EXPECT_EQ(body(1, i)->total_function.get_ref_id(), 6);
  }
}

// After a structural item the model core's own load items are no longer read: SIMPLE
// goes back to the load-case reader, which does not know it either, and the command
// loop refuses it.
TEST_F(StructuralLoadItemsTest, CoreItemAfterAStructuralItemEndsTheLoadCase) {
  const zk_test::Raised r = run(std::string(kModel) + "LOAD CASE 1 LOAD BODY GROUP 1 SIMPLE NODE 2 DOF 1 VALUE 3\n");
  EXPECT_EQ(r.number, 501) << r.text;
  ASSERT_EQ(load_case(1).loads.GetSize(), 1);
  EXPECT_NE(body(1, 1), nullptr);
}

// Ids are counted within each load case.
TEST_F(StructuralLoadItemsTest, IdsCountWithinTheirLoadCase) {
  ASSERT_EQ(run(std::string(kModel) +
                "LOAD CASE 1 LOAD SIMPLE NODE 2 DOF 1 VALUE 3 BODY GROUP 1\n"
                "LOAD CASE 2 LOAD BODY GROUP 1 BODY GROUP 1\n")
                .number,
            -1);
  ASSERT_EQ(load_case(1).loads.GetSize(), 2);
  EXPECT_EQ(body(1, 2)->id, 2);
  ASSERT_EQ(load_case(2).loads.GetSize(), 2);
  EXPECT_EQ(body(2, 1)->id, 1);
  EXPECT_EQ(body(2, 2)->id, 2);
  EXPECT_EQ(static_cast<int>(body(2, 2)->load_case), 2);
}

// INITIAL is a prefix: followed by a word outside the table both end with INITIAL
// consumed; INITIAL twice ends with both consumed. The reader always returns null.
TEST_F(StructuralLoadItemsTest, InitialPrefixEdgeCases) {
  struct Case {
    const char* input;
    const char* rest;
  };
  const Case cases[] = {
      {"INITIAL SUPPORT", "SUPPORT"},
      {"INITIAL INITIAL BODY", "BODY"},
      {"SUPPORT", "SUPPORT"},
      {"", ""},
  };
  ASSERT_EQ(run(std::string(kModel) + "LOAD CASE 1 NAME \"a\"\n").number, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    returned = reinterpret_cast<ZKObject*>(1);
    ASSERT_EQ(read_items(1, c.input).number, -1);
    EXPECT_EQ(returned, nullptr);
    EXPECT_EQ(rest(), c.rest);
    EXPECT_EQ(load_case(1).loads.GetSize(), 0);
  }
}

// A load whose class is not part of the build cannot be created: 401, nothing stored.
TEST_F(StructuralLoadItemsTest, LoadWithoutItsClassIsAnAllocationError) {
  ASSERT_EQ(run(std::string(kModel) + "LOAD CASE 1 NAME \"a\"\n").number, -1);
  for (const char* item : {"TEMPERATURE VALUE 5", "INITIAL STRAIN", "ASR"}) {
    if (ZKObject::get_CRuntimeClass_ptr(item[0] == 'T'   ? "ZKElementTemperatureLoad"
                                        : item[0] == 'I' ? "ZKElementInitialStrainLoad"
                                                         : "ZKElementASRLoad",
                                        1) != nullptr)
      continue;  // built: its own tests cover it
    EXPECT_EQ(read_items(1, item).number, 401) << item;
    EXPECT_EQ(load_case(1).loads.GetSize(), 0) << item;
  }
}

}  // namespace
