// MATERIAL and GEOMETRY through the command loop: the class named in the input.
#include <gtest/gtest.h>

#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKGeometry.h"

namespace {

using ReadElementMaterialTest = ProcessInputTest;

// Reads MATERIAL and GEOMETRY commands and checks how the class named in TYPE is resolved. Rows of
// this struct pair a faulty input with the error number and a piece of the message it must
// produce, and one loop runs them against a new model each. A separate test follows a valid
// geometry from its input line to the stored object.
struct DefinitionErrorCase {
  const char* what;
  const char* input;
  int number;
  const char* text;
};

TEST_F(ReadElementMaterialTest, Errors) {
  // Error 506 quotes the class name that was looked up, so a material without TYPE gives the same
  // message with nothing after the colon. An unknown geometry kind is a syntax error, 501,
  // instead.
  const DefinitionErrorCase cases[] = {
      {"unregistered material", "TASK DIMENSION 2\nMATERIAL ID 1 NAME \"m\" TYPE \"NoSuchMaterial\"\n", 506,
       "Illegal (unregistered) entity: NoSuchMaterial, line: "},
      {"material without class", "MATERIAL ID 1 NAME \"m\"\nTASK DIMENSION 2\n", 506, "Illegal (unregistered) entity: "},
      {"material name at the end", "MATERIAL ID 1 NAME", 502, "Reached end of file"},
      {"material id no number", "MATERIAL ID x\n", 501, "Syntax error reading ZELTO input"},
      {"unknown geometry kind", "GEOMETRY ID 1 TYPE \"Ring\"\n", 501, "Syntax error reading ZELTO input"},
  };
  for (const auto& c : cases) {
    // A new model for each row keeps definitions read before an error out of the next row.
    model = std::make_unique<ZKFEModel>();
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find("file: job.inp"), std::string::npos) << c.what << ": " << r.text;
  }
}

// Id 3 is stored at place 1, since places follow the order of definition and not the ids. The
// lower-case "2d" still selects ZK2DGeometry.
TEST_F(ReadElementMaterialTest, GeometryOfAKindIsStoredUnderItsId) {
  const Outcome r = run("TASK DIMENSION 2\nGEOMETRY ID 3 NAME \"plate\" TYPE \"2d\"\nTASK NAME \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_EQ(model->geometries.GetSize(), 1);
  ZKGeometry* g = model->geometries(1);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->GetRuntimeClass()->m_lpszClassName, "ZK2DGeometry");
  EXPECT_STREQ(g->name.GetString(), "plate");
  EXPECT_EQ(g->id.get_ref_id(), 3);
  EXPECT_STREQ(model->task_name.GetString(), "after");
}

}  // namespace
