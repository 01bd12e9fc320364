// ELEMENT MATERIALS: the materials of the integration points of the current group's
// elements, and the checks of the group and its element type.
#include <gtest/gtest.h>

#include <memory>

#include "ElementTestHost.h"
#include "MFC/ZKModuleStateData.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"

namespace {

class ReadIpMaterialsTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
  }
  // A plane model with a two-point truss type (id 1) and a group 1 of that type with
  // elements 5 and 6.
  void build_group(int points) {
    ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0\n"
                  "ELEMENT TYPE ID 1 NAME \"truss\" TYPE \"ZKTestHostIsoTruss2_2D\"\n")
                  .number,
              -1);
    ASSERT_EQ(model->element_types.GetSize(), 1);
    ASSERT_NE(model->element_types(1).element_type(), nullptr);
    model->element_types(1).element_type()->number_of_integ_points = points;
    ASSERT_EQ(run("ELEMENT GROUP 1 NAME \"g\" TYPE 1 INCIDENCES NNODES 2 5 1 2 6 2 3\n").number, -1);
  }
  std::vector<int> material_refs(int element_ref) {
    ZKElementGroup& group = model->element_groups(1);
    SId<int, int, ZKElement> finder;
    finder.group_id.attach_id(1);
    const int e = finder.get_id(element_ref, -1);
    std::vector<int> refs;
    if (e < 1 || e > group.elements.GetSize()) return refs;
    const auto& ids = group.elements(e).material_ids();
    for (int i = 1; i <= ids.GetSize(); ++i) refs.push_back(ids(i).get_ref_id());
    return refs;
  }
};

TEST_F(ReadIpMaterialsTest, MaterialsOfEachPointUntilAWordThatIsNoNumber) {
  build_group(2);
  const Outcome r = run("ELEMENT MATERIALS 5 3 4 6 -7\nTASK NAME \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(material_refs(5), (std::vector<int>{3, 4}));
  EXPECT_EQ(material_refs(6), (std::vector<int>{7, 7}));  // -7: this and every later point
  EXPECT_STREQ(model->task_name.GetString(), "after");
}

TEST_F(ReadIpMaterialsTest, Errors) {
  struct Case {
    const char* what;
    int points;
    const char* input;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"no points", 0, "ELEMENT MATERIAL 5 1\n", 504, "Illegal integer number: 0 , line: 1"},
      {"material missing", 2, "ELEMENT MATERIALS 5 3 x\n", 501, "Syntax error reading ZELTO input"},
  };
  for (const auto& c : cases) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    build_group(c.points);
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
  }
  // Without a group, and with a group whose type is not defined.
  model = std::make_unique<ZKFEModel>();
  FE_Model_Ptr.set(model.get());
  EXPECT_EQ(run("ELEMENT MATERIALS 1 1\n").number, 501);
  const Outcome r = run("TASK DIMENSION 2\nELEMENT GROUP 1 NAME \"g\" TYPE 4\nELEMENT MATERIALS 1 1\n");
  EXPECT_EQ(r.number, 301) << r.text;
  EXPECT_EQ(r.text.rfind("ZKFEModelExc: Invalid element_type_id: (internal) ", 0), 0u) << r.text;
}

}  // namespace
