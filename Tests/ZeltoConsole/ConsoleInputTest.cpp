// Engine inputs through the console host: an input with an include file, and the
// unregistered-class errors of MATERIAL and GEOMETRY with their input position.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConsoleTestSupport.h"
#include "Platform/RunProgram.h"

namespace fs = std::filesystem;

namespace {

using zk_console_test::console;
using zk_console_test::read_text;

// A temporary folder that is the console's working folder (include files are found
// in the model's work directory, the current folder).
class ConsoleInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("zk_console_input_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    saved_folder = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    fs::current_path(saved_folder);
    fs::remove_all(folder);
  }
  int run(const fs::path& input) {
    return zk::platform::run_program(console(), {"/silent", input.string()}, &output);
  }
  fs::path folder, saved_folder;
  std::string output;
};

TEST_F(ConsoleInputTest, IncludeFileRunsInsideTheInput) {
  for (const char* name : {"console_main.inp", "console_part.inp"})
    fs::copy_file(fs::path(ZK_TEST_INPUTS) / name, folder / name);
  ASSERT_EQ(run(folder / "console_main.inp"), 0) << output << read_text(folder / "console_main.msg");
  const std::string out = read_text(folder / "console_main.out");
  const std::string msg = read_text(folder / "console_main.msg");
  EXPECT_NE(out.find("\n\nZELTO x64 Version "), std::string::npos) << out;
  EXPECT_NE(msg.find("\n\nZELTO x64 Version "), std::string::npos) << msg;
  // The include file's EVAL comes between the two of the main input.
  const std::size_t first = out.find("\nEvaluate: =span=2.5 -> 2.5");
  const std::size_t inner = out.find("\nEvaluate: \"span + 1\" -> 3.5");
  const std::size_t last = out.find("\nEvaluate: \"span * 2\" -> 5");
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(inner, std::string::npos) << out;
  ASSERT_NE(last, std::string::npos) << out;
  EXPECT_LT(first, inner);
  EXPECT_LT(inner, last);
}

TEST_F(ConsoleInputTest, UnregisteredClassesEndTheRunWithTheirPosition) {
  struct Case {
    const char* what;
    const char* input;
    const char* text;
  };
  const Case cases[] = {
      {"material", "TASK DIMENSION 2\nMATERIAL ID 1 NAME \"m\" TYPE \"NoSuchMaterial\"\n",
       "Illegal (unregistered) entity: NoSuchMaterial, line: "},
      {"function", "TASK DIMENSION 2\n\nFUNCTION ID 1 TYPE \"NoSuchFunction\"\n",
       "Illegal (unregistered) entity: NoSuchFunction, line: "},
  };
  for (const auto& c : cases) {
    const fs::path input = folder / "job.inp";
    std::ofstream(input) << c.input;
    EXPECT_EQ(run(input), 1) << c.what << ": " << output;
    const std::string msg = read_text(folder / "job.msg");
    EXPECT_NE(msg.find(c.text), std::string::npos) << c.what << ": " << msg;
    EXPECT_NE(msg.find("file: " + input.string()), std::string::npos) << c.what << ": " << msg;
  }
}

}  // namespace

namespace {

// STEP ... EXECUTE through the structural model: the three steps are checked, timed and
// logged; an unknown step class ends the run with the class name the TYPE word forms.
TEST_F(ConsoleInputTest, StepsRunThroughTheLoadStepDriver) {
  const fs::path input = folder / "steps.inp";
  std::ofstream(input) << "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\n"
                          "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n"
                          "STEP ID 1 TO 3 STATIC NAME \"push\" LOAD CASE 1 * 1.0 EXECUTE\n";
  ASSERT_EQ(run(input), 0) << output << read_text(folder / "steps.msg");
  const std::string out = read_text(folder / "steps.out");
  for (int s = 1; s <= 3; ++s) {
    const std::string id = std::to_string(s) + "(" + std::to_string(s) + ")";
    EXPECT_NE(out.find("Job: Step " + id + ", Log start: "), std::string::npos) << out;
    EXPECT_NE(out.find("Step: " + id + " completed. Elapsed CPU (sec) - step this: "), std::string::npos) << out;
  }
  EXPECT_NE(out.find("Memory statistics [MB], (virtual/physical)"), std::string::npos) << out;

  const fs::path bad = folder / "bad_step.inp";
  std::ofstream(bad) << "TASK DIMENSION 2\nSTEP ID 4 TYPE foo\n";
  EXPECT_EQ(run(bad), 1) << output;
  const std::string msg = read_text(folder / "bad_step.msg");
  EXPECT_NE(msg.find("Illegal (unregistered) entity: ZKFooLoadStep"), std::string::npos) << msg;
}

}  // namespace

namespace {

// The file-name macros of an archive name are replaced from the running job: the task
// name, the step id (four digits), the parts of the input and output file names and the
// work directory. Each archive lands under the expanded name.
TEST_F(ConsoleInputTest, ArchiveNamesExpandTheFileNameMacros) {
  struct Case {
    const char* name;      // as written in STORE TO
    const char* expected;  // the file the run leaves in the folder
  };
  const Case cases[] = {
      {"%TaskName%_%StepId%.arch", "wall_0000.arch"},
      {"%InpFileName%.%InpFileExt%.arch", "job.inp.arch"},
      {"%Out1FileName%_%Out1FileExt%.arch", "job_out.arch"},
      {"%WorkDirectory%/work.arch", "work.arch"},
      {"%InpFileDir%/dir.arch", "dir.arch"},
      {"%Out1FileDir%/out_dir.arch", "out_dir.arch"},
      {"%StepI%.arch", "%StepI%.arch"},  // only resembles a macro: stays
  };
  std::string input = "TASK NAME \"wall\" DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\n";
  for (const Case& c : cases) input += std::string("STORE TO \"") + c.name + "\"\n";
  // After a step the step id is the step's internal number (the first step defined: 1).
  input += "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0\n"
           "STEP ID 7 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
           "STORE TO \"%TaskName%_%StepId%.arch\"\n";
  std::ofstream(folder / "job.inp") << input;
  ASSERT_EQ(run(folder / "job.inp"), 0) << output << read_text(folder / "job.msg");
  for (const Case& c : cases) EXPECT_TRUE(fs::is_regular_file(folder / c.expected)) << c.name;
  EXPECT_TRUE(fs::is_regular_file(folder / "wall_0001.arch"));
  // An output file given without a folder still has one: the run's working folder.
  std::ofstream(folder / "rel.inp") << "TASK DIMENSION 2\nSTORE TO \"%Out1FileDir%/rel_dir.arch\"\n";
  ASSERT_EQ(zk::platform::run_program(console(), {"/silent", "-o", "rel.out", (folder / "rel.inp").string()}, &output), 0)
      << output << read_text(folder / "rel.msg");
  EXPECT_TRUE(fs::is_regular_file(folder / "rel.out"));
  EXPECT_TRUE(fs::is_regular_file(folder / "rel_dir.arch"));
  // Nothing was written under an unexpanded macro name.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    if (file != "%StepI%.arch") EXPECT_EQ(file.find('%'), std::string::npos) << file;
  }
}

}  // namespace
