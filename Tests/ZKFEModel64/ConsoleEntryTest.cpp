// The console entry: one job per call over the bound engine streams, failures reported
// inside, and an empty model list afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Process.h"
#include "ProcessInputTestFixture.h"

namespace {

class ConsoleEntryTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    saved_command_line = zk::platform::command_line();
    zk::platform::set_command_line({"test", "/silent"});
  }
  void TearDown() override {
    zk::platform::set_command_line(saved_command_line);
    ProcessInputTest::TearDown();
  }
  std::vector<std::string> saved_command_line;
};

// "ZKUtils_MFC" is a loaded module, but no class has that name.
TEST_F(ConsoleEntryTest, UnregisteredClassReports301AndLeavesNoModel) {
  set_input("TASK NAME \"never read\"\n");
  CString name = "ZKUtils_MFC";
  execute_zelto_dll(name);
  EXPECT_TRUE(execute_zelto_dll_failed());
  EXPECT_NE(err.str().find("Attempt to find CRuntimeClass for unregistered class: ZKUtils_MFC"), std::string::npos)
      << err.str();
  EXPECT_EQ(ZKFEModel::fe_model_ptrs.GetSize(), 0);
  EXPECT_EQ(out.str().find("ZELTO"), std::string::npos);  // no run started
}

// The model core's own class runs the input once, as the top-level loop.
TEST_F(ConsoleEntryTest, ModelClassRunsTheInputOnce) {
  set_input("EVAL \"1+2\"\n");
  CString name = "ZKFEModel";
  execute_zelto_dll(name);
  EXPECT_FALSE(execute_zelto_dll_failed()) << err.str();
  const std::string text = out.str();
  // Job start, banner, the input's echo, job end.
  const size_t start = text.find("\nJob: ZELTO, Log start: "), banner = text.find("\n\nZELTO ");
  EXPECT_LT(start, banner) << text;
  EXPECT_GT(text.find("\nJob: ZELTO, Log end: "), text.find("\nEvaluate: ")) << text;
  EXPECT_NE(text.find("\nJob: ZELTO, Log end: "), std::string::npos) << text;
  const size_t first = text.find("\nEvaluate: ");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("\nEvaluate: ", first + 1), std::string::npos) << text;
  EXPECT_EQ(ZKFEModel::fe_model_ptrs.GetSize(), 0);
}

}  // namespace
