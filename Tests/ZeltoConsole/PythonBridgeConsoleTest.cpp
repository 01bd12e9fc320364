// The console host from a program folder without its Python bridge: a job that never
// uses Python runs as ever, one that does stops with message 527 naming the bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "ConsoleTestSupport.h"

namespace fs = std::filesystem;

namespace {

using PythonBridgeConsoleTest = zk_console_test::ConsoleJobTest;

// The program and its libraries, hard-linked (copied across file systems), bar the bridge.
fs::path program_folder_without_bridge(const fs::path& folder) {
  const fs::path bin = folder / "bin";
  fs::create_directories(bin);
  for (const fs::directory_entry& entry : fs::directory_iterator(ZK_BIN_DIR)) {
    const std::string name = entry.path().filename().string();
    const bool needed = name == "ZeltoConsole" || name.ends_with(".so") || name.ends_with(".py");
    if (!entry.is_regular_file() || !needed || name == "libZKPythonBridge64.so") continue;
    std::error_code error;
    fs::create_hard_link(entry.path(), bin / name, error);
    if (error) fs::copy_file(entry.path(), bin / name);
  }
  return bin;
}

TEST_F(PythonBridgeConsoleTest, MissingBridgeFailsOnlyTheJobsThatUsePython) {
  const std::string console = (program_folder_without_bridge(folder) / "ZeltoConsole").string();
  struct Case {
    const char* name;
    const char* text;
    int status;
    const char* error;  // in job.err, null for none
  };
  const Case cases[] = {
      {"no Python",
       "TASK NAME \"p\" DIMENSION 2\n"
       "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 2 YVALUES 0 10 20 PRINT_Y\n",
       0, nullptr},
      {"Python", "TASK NAME \"p\" DIMENSION 2\nPYTHON STRING \"x = 1\"\n", 1,
       "Python error: Cannot load the Python bridge: "},
  };
  for (const Case& c : cases) {
    std::ofstream(input) << c.text;
    EXPECT_EQ(zk::platform::run_program(console, {"/silent", input.string()}, &output), c.status) << c.name << output;
    const std::string err = job_file("job.err");
    if (c.error == nullptr) {
      EXPECT_EQ(err.find("Python error"), std::string::npos) << c.name << err;
      continue;
    }
    EXPECT_NE(err.find(c.error), std::string::npos) << c.name << err;
    EXPECT_NE(err.find("libZKPythonBridge64.so"), std::string::npos) << c.name << err;
  }
}

}  // namespace
