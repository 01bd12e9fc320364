// The echo of the model on the output streams, and the run banner's texts.
#include <gtest/gtest.h>

#include <string>

#include "ProcessInputTestFixture.h"

namespace {

class ModelEchoTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    saved_out2 = ZKZeltoStreams::zkout2_ptr;
  }
  void TearDown() override {
    ZKZeltoStreams::zkout2_ptr = saved_out2;
    ProcessInputTest::TearDown();
  }
  // A type, a group and a load case "dead".
  void build() {
    const Outcome r = run("TASK DIMENSION 2\nELEMENT TYPE ID 1 NAME \"strip\" LINEAR GROUP ID 4 NAME \"wall\"\n");
    ASSERT_EQ(r.number, -1) << r.text;
    model->load_cases.SetSize(1, -1);
    model->load_cases(1).name = "dead";
    out.str("");
  }
  std::ostream* saved_out2 = nullptr;
};

// The sections come in the order task, types, groups, elements, load cases, each
// object's own text inside its section.
TEST_F(ModelEchoTest, SectionsComeInInputOrder) {
  build();
  model->write(0);
  const std::string text = out.str();
  const char* marks[] = {"\n\n\nELEMENT TYPES\n", "\nELEMENT TYPE", "\n\n\nELEMENT GROUPS\n", "\nGroup Mat.",
                         "\n\n\nELEMENT INCIDENCIES\n", "\n\n\nLOAD CASES", "\n\nLoad case: dead,  Id: 1"};
  size_t at = 0;
  for (const char* mark : marks) {
    const size_t found = text.find(mark, at);
    ASSERT_NE(found, std::string::npos) << mark << " in " << text;
    at = found + 1;
  }
  EXPECT_LT(text.find("wall"), text.find("ELEMENT INCIDENCIES"));
}

TEST_F(ModelEchoTest, NonZeroFlagWritesNothing) {
  build();
  model->write(1);
  EXPECT_EQ(out.str(), "");
}

TEST_F(ModelEchoTest, SecondStreamWhenItsFlagIsSet) {
  build();
  std::ostringstream out2;
  ZKZeltoStreams::zkout2_ptr = &out2;
  ZKZeltoStreams::use_out2 = 1;
  model->write(0);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(out2.str().find("\n\n\nLOAD CASES\n\nLoad case: dead,  Id: 1"), std::string::npos) << out2.str();
}

TEST_F(ModelEchoTest, WriteMakesTheModelCurrent) {
  build();
  FE_Model_Ptr.set(nullptr);
  model->write(0);
  EXPECT_EQ(FE_Model_Ptr.get(), model.get());
}

// The run banner is "ZELTO", the version text and a third line, one blank apart.
TEST_F(ModelEchoTest, BannerHasThreeTexts) {
  for (int number : {61446, 61447, 61448}) {
    CString text;
    EXPECT_GT(ZKObject::load_ResourceString(number, text, "ZKUtils_MFC"), 0) << number;
  }
  ASSERT_EQ(run("").number, -1);
  CString third;
  ZKObject::load_ResourceString(61448, third, "ZKUtils_MFC");
  const std::string expected = std::string("\n\nZELTO x64 Version 8.0.0.25561 modif. ") + third.GetString() + "\n";
  EXPECT_EQ(out.str().rfind(expected, 0), 0u) << out.str();
}

}  // namespace
