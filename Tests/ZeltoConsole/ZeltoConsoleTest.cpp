#include "Platform/RunProgram.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zp = zk::platform;
namespace fs = std::filesystem;

namespace {

const std::string console = ZK_BIN_DIR "/ZeltoConsole";

// A small input of the model core, with comments.
const char* const kInput =
    "/* console test */\nUNITS LENGTH \"m\" FORCE \"MN\" // SI units\nNUM_THREADS 1\nLABEL \"end\"\n";

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A temporary folder holding a small engine input, removed afterwards.
class ZeltoConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("zk_console_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    input_ = folder_ / "job.inp";
    std::ofstream(input_) << kInput;
  }
  void TearDown() override { fs::remove_all(folder_); }

  int run(const std::vector<std::string>& args) { return zp::run_program(console, args, &output_); }

  fs::path folder_, input_;
  std::string output_;
};

TEST_F(ZeltoConsoleTest, DefaultFilesSitBesideTheInput) {
  // The input's absolute path starts with '/' and still is the input, not a switch.
  ASSERT_EQ(run({input_.string()}), 0) << output_;
  for (const char* ext : {".out", ".msg", ".err"})
    EXPECT_TRUE(fs::is_regular_file(folder_ / (std::string("job") + ext))) << ext;
  // A run without errors leaves only the job log lines around the run banner in the
  // error file.
  const std::string err = read_text(folder_ / "job.err");
  const size_t start = err.find("\nJob: ZELTO, Log start: "), banner = err.find("\n\nZELTO x64 Version "),
               end = err.find("\nJob: ZELTO, Log end: ");
  ASSERT_NE(end, std::string::npos) << err;
  EXPECT_LT(start, banner) << err;
  EXPECT_LT(banner, end) << err;
  EXPECT_EQ(err.find("rror"), std::string::npos) << err;
  EXPECT_EQ(err.find("arning"), std::string::npos) << err;
  EXPECT_EQ(read_text(input_), kInput);
}

TEST_F(ZeltoConsoleTest, FailedRunReportsTheErrorAndExitsNonZero) {
  std::ofstream(input_) << "UNITS LENGTH \"m\"\nNO_SUCH_COMMAND 1\n";
  EXPECT_EQ(run({"/silent", input_.string()}), 1) << output_;
  // A failed job is reported on the message stream.
  const std::string reported = read_text(folder_ / "job.msg");
  EXPECT_NE(reported.find("Syntax error reading ZELTO input, line: 2"), std::string::npos) << reported;
  EXPECT_NE(reported.find("NO_SUCH_COMMAND"), std::string::npos) << reported;
}

TEST_F(ZeltoConsoleTest, NamedFilesAndEngineSwitches) {
  const fs::path out = folder_ / "o.txt", msg = folder_ / "m.txt", err = folder_ / "e.txt";
  ASSERT_EQ(run({"/silent", "-o", out.string(), "-m", msg.string(), "-e", err.string(),
                 "/num_threads=2", input_.string()}),
            0)
      << output_;
  for (const auto& f : {out, msg, err}) EXPECT_TRUE(fs::is_regular_file(f)) << f;
  EXPECT_FALSE(fs::exists(folder_ / "job.out"));
}

TEST_F(ZeltoConsoleTest, CommandLineErrorsFailWithoutCreatingFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"missing input", {(folder_ / "missing.inp").string()}},
      {"no input", {}},
      {"only a switch", {"/silent"}},
      {"option without file", {input_.string(), "-o"}},
      {"unknown option", {"-x", input_.string()}},
      {"two inputs", {input_.string(), input_.string()}},
      {"output over the input", {"-o", input_.string(), input_.string()}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), 2) << c.name << ": " << output_;
    EXPECT_FALSE(fs::exists(folder_ / "job.out")) << c.name;
    EXPECT_FALSE(fs::exists(folder_ / "missing.out")) << c.name;
  }
  EXPECT_EQ(read_text(input_), kInput);
}

TEST_F(ZeltoConsoleTest, HelpPrintsUsage) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(output_.find("Usage: ZeltoConsole"), std::string::npos) << output_;
}

// Engine inputs of the test folder, run from a copy beside which the files are written.
struct EngineInputCase {
  const char* input;
  int exit_status;
  std::vector<std::string> in_output;    // texts of the .out file
  std::vector<std::string> in_messages;  // texts of the .msg file
};

TEST_F(ZeltoConsoleTest, EngineInputsWriteBannerEchoAndErrors) {
  const EngineInputCase cases[] = {
      {"loop_basic.inp",
       0,
       {"\n\nZELTO x64 Version ", "\nEvaluate: =span=4 -> 4", "\nEvaluate: \"span / 2\" -> 2"},
       {"\n\nZELTO x64 Version "}},
      {"loop_terminate.inp",
       1,
       {"\n\nZELTO x64 Version "},
       {"Execution broken by the user with message:\n\nstopped by the input", "line: 3, file: "}},
  };
  for (const auto& c : cases) {
    fs::copy_file(fs::path(ZK_TEST_INPUTS) / c.input, input_, fs::copy_options::overwrite_existing);
    EXPECT_EQ(run({"/silent", input_.string()}), c.exit_status) << c.input << ": " << output_;
    const std::string out = read_text(folder_ / "job.out"), msg = read_text(folder_ / "job.msg");
    // The job log line comes first, then the run banner.
    EXPECT_LT(out.find("\nJob: ZELTO, Log start: "), out.find("\n\nZELTO x64 Version ")) << c.input << ": " << out;
    for (const auto& t : c.in_output) EXPECT_NE(out.find(t), std::string::npos) << c.input << ": " << t << "\n" << out;
    for (const auto& t : c.in_messages)
      EXPECT_NE(msg.find(t), std::string::npos) << c.input << ": " << t << "\n" << msg;
  }
}

// The bundled wall is pushed until the pushover evaluation ends the run.
TEST_F(ZeltoConsoleTest, BundledExampleRunsToThePushoverStop) {
  fs::copy_file(fs::path(ZK_TEST_INPUTS) / "../../Examples/MasonryWall.inp", input_,
                fs::copy_options::overwrite_existing);
  // Its PRINT blocks write the series into the working folder.
  const fs::path saved = fs::current_path();
  fs::current_path(folder_);
  EXPECT_EQ(run({"/silent", input_.string()}), 0) << output_ << read_text(folder_ / "job.msg");
  fs::current_path(saved);
  EXPECT_TRUE(fs::exists(folder_ / "MasonryWall.csv"));
  const std::string err = read_text(folder_ / "job.err");
  EXPECT_NE(err.find("abandoned due to PO status"), std::string::npos) << err;
}

}  // namespace
