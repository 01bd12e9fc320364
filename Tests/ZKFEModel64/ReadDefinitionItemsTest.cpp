// MATERIAL, GEOMETRY and ELEMENT TYPE: the obsolete class name, the element states dropped with a
// replaced material, the output registration of materials and the result items made
// sure of in the output register.
#include <gtest/gtest.h>

#include <memory>

#include "ElementTestHost.h"
#include "MFC/ZKModuleStateData.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKMaterial/ZKMaterial.h"

namespace {
// Feeds MATERIAL, GEOMETRY and ELEMENT TYPE commands to the model through run() and then inspects
// the materials, the output register and the element states. Two small material classes,
// registered under the class names used in the input, raise this counter whenever
// register_output_data is called. The counter lives outside the classes because the input creates
// the material objects, not the tests. It has to be zeroed before each measured run, which the
// fixture does once per test and the table test once per row.
int output_registrations = 0;
}  // namespace

// Materials that read nothing and count their output registrations.
#define ZK_TEST_DEFINITION_MATERIAL(X)                                           \
  class X : public ZKMaterial {                                                  \
    ZK_DECLARE_OBJECT(X, ZKMaterial)                                             \
   public:                                                                       \
    X() = default;                                                               \
    X(const X&) = default;                                                       \
    X& operator=(const X&) = default;                                            \
    int read() override { return 0; }                                            \
    void register_output_data(const CString&) const override { ++output_registrations; } \
  };
// The class name is also the text that TYPE must quote, so renaming a class here breaks the inputs
// below. read() takes no words, which leaves whatever follows the quoted name to the caller.
ZK_TEST_DEFINITION_MATERIAL(ZK3DNonLinCementitious2)
ZK_TEST_DEFINITION_MATERIAL(ZKCombinedMaterial)
ZK_IMPLEMENT_OBJECT(ZK3DNonLinCementitious2, ZKMaterial, 1)
ZK_IMPLEMENT_OBJECT(ZKCombinedMaterial, ZKMaterial, 1)

namespace {

class ReadDefinitionItemsTest : public ProcessInputTest {
 protected:
  // The counter is cleared last, so registrations made during the setup itself are not counted.
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    output_registrations = 0;
  }
  // Turns the id used in the input into a place in model->materials and returns the class name
  // found there. An id without a material gives "", so a failed lookup shows up as an unequal
  // string in the test.
  const char* material_class(int ref) {
    SId<int, int, ZKMaterial> s;
    const int p = s.get_id(ref, -1);
    // Places count from 1, so both ends are checked before the container is indexed.
    ZKMaterial* m = p >= 1 && p <= model->materials.GetSize() ? static_cast<ZKMaterial*>(model->materials(p)) : nullptr;
    return m != nullptr ? m->GetRuntimeClass()->m_lpszClassName : "";
  }
  // Answers 1 or 0 for presence and does not count duplicates; a doubled item would only show in
  // the size of the register.
  int items_named(const char* name, const char* location) {
    return model->output_register.find_data_attr(name, location, -1, 0) >= 1 ? 1 : 0;
  }
};

// run() reports -1 when the input is read without an error. The obsolete name therefore has to be
// accepted, with the warning as its one visible trace, while the lower-case spelling ends in error
// 506.
TEST_F(ReadDefinitionItemsTest, ObsoleteCementitiousNameIsReplacedWithAWarning) {
  ASSERT_EQ(run("MATERIAL ID 1 TYPE \"ZK3DNonLinCementitious\"\n").number, -1);
  EXPECT_STREQ(material_class(1), "ZK3DNonLinCementitious2");
  EXPECT_NE(err.str().find("Warning: Obsolete material type used for material id 1; ZK3DNonLinCementitious "
                           "replaced by ZK3DNonLinCementitious2."),
            std::string::npos)
      << err.str();
  // Only the exact spelling is replaced.
  EXPECT_EQ(run("MATERIAL ID 2 TYPE \"zk3dnonlincementitious\"\n").number, 506);
}

TEST_F(ReadDefinitionItemsTest, CombinedMaterialsRegisterOutputOnlyWithDetailOutput) {
  struct Case {
    const char* input;
    int registrations;
  };
  // A combined material registers nothing by default, DETAIL_OUTPUT turns the registration on, and
  // a DEFAULT_OUTPUT after it turns it off again. The other material registers without any option.
  const Case cases[] = {
      {"MATERIAL ID 1 TYPE \"ZK3DNonLinCementitious2\"\n", 1},
      {"MATERIAL ID 1 TYPE \"ZKCombinedMaterial\"\n", 0},
      {"MATERIAL ID 1 DETAIL_OUTPUT TYPE \"ZKCombinedMaterial\"\n", 1},
      {"MATERIAL ID 1 DETAIL_OUTPUT DEFAULT_OUTPUT TYPE \"ZKCombinedMaterial\"\n", 0},
  };
  for (const auto& c : cases) {
    model = std::make_unique<ZKFEModel>();
    // Assigning a new model destroys the previous one, so the separate model pointer must be moved
    // along before the next input is read.
    FE_Model_Ptr.set(model.get());
    output_registrations = 0;
    ASSERT_EQ(run(c.input).number, -1) << c.input;
    EXPECT_EQ(output_registrations, c.registrations) << c.input;
  }
}

TEST_F(ReadDefinitionItemsTest, ItemsAreRegisteredOncePerModel) {
  // The expected growth is measured from here, as the register need not be empty at the start.
  const int before = model->output_register.GetSize();
  ASSERT_EQ(run("TASK DIMENSION 2\nMATERIAL ID 1 TYPE \"ZK3DNonLinCementitious2\"\n"
                "MATERIAL ID 2 TYPE \"ZKCombinedMaterial\"\nGEOMETRY ID 1 TYPE \"2D\"\nGEOMETRY ID 2 TYPE \"2d\"\n"
                "ELEMENT TYPE ID 1 NAME \"a\" LINEAR\nELEMENT TYPE ID 2 NAME \"b\" LINEAR\nGEOMETRY ID 3 TYPE \"3D\"\n")
                .number,
            -1);
  EXPECT_EQ(items_named("MATERIAL", "MATERIALS"), 1);
  EXPECT_EQ(items_named("2D_GEOMETRY", "GEOMETRIES"), 1);
  EXPECT_EQ(items_named("3D_GEOMETRY", "GEOMETRIES"), 1);
  EXPECT_EQ(items_named("ELEMENT_TYPE", "ELEMENT_TYPES"), 1);
  // Seven definitions add four items: two materials share one, "2D" and "2d" share one, "3D" has
  // its own, and the two element types share one. This is the check that catches duplicates.
  EXPECT_EQ(model->output_register.GetSize(), before + 4);
}

// Group 1 names material 1 and group 2 names no material, so a change of the material's class may
// touch the states of the first group but not those of the second.
TEST_F(ReadDefinitionItemsTest, AnotherClassDropsTheStatesOfTheGroupsThatUseTheMaterial) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\nMATERIAL ID 1 TYPE \"ZK3DNonLinCementitious2\"\n"
                "ELEMENT GROUP 1 NAME \"wall\" MATERIAL 1 INCIDENCES NNODES 2 1 1 2\n"
                "ELEMENT GROUP 2 NAME \"other\" INCIDENCES NNODES 2 1 1 2\n")
                .number,
            -1);
  ASSERT_EQ(model->element_groups.GetSize(), 2);
  ZKElementGroup& wall = model->element_groups(1);
  ZKElementGroup& other = model->element_groups(2);
  // A plain ZKObject is enough for a state, because the test only looks at whether the pointer is
  // null.
  wall.elements(1).set_element_state(new ZKObject);
  other.elements(1).set_element_state(new ZKObject);
  // The same class: the material reads again, the states stay.
  ASSERT_EQ(run("MATERIAL ID 1\n").number, -1);
  EXPECT_NE(wall.elements(1).element_state(), nullptr);
  // The id stays 1 and only the class changes, which is why the warning below reads "from id 1 to
  // id 1".
  ASSERT_EQ(run("MATERIAL ID 1 TYPE \"ZKCombinedMaterial\"\n").number, -1);
  EXPECT_STREQ(material_class(1), "ZKCombinedMaterial");
  EXPECT_EQ(wall.elements(1).element_state(), nullptr);
  EXPECT_NE(other.elements(1).element_state(), nullptr);
  const std::string warning = "Warning: The material changed from id 1 to id 1 in group id: 1, name: wall.";
  const std::size_t at = err.str().find(warning);
  EXPECT_NE(at, std::string::npos) << err.str();
  // The search resumes one character after the first hit to find a repeat. If there was no first
  // hit, npos + 1 wraps to 0 and the whole text is searched again, with the same result.
  EXPECT_EQ(err.str().find(warning, at + 1), std::string::npos) << err.str();  // once per group
}

}  // namespace
