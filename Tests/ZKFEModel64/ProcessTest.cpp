// The input run: banner, remembered EVAL assignments, the input task, nested command
// texts and include files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfenv>

#include <filesystem>
#include <fstream>

#include "Platform/Process.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ProcessInputTestFixture.h"

namespace fs = std::filesystem;

namespace {

using ProcessTest = ProcessInputTest;

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned. An empty head matches any text.
bool starts_with(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

TEST_F(ProcessTest, BannerGoesToOutputErrorAndMessageStreams) {
  ASSERT_EQ(run("TASK DIMENSION 3\n").number, -1);
  // Each stream writes into its own string, so the banner has to be written three times. The
  // dimension checked afterwards shows that the input was read as well.
  for (const std::string& s : {out.str(), err.str(), msg.str()})
    EXPECT_TRUE(starts_with(s, "\n\nZELTO x64 Version ")) << s;
  EXPECT_EQ(model->get_dimension(), 3);
}

TEST_F(ProcessTest, NoBannerWhileDebugIsOn) {
  model->debug_mode = 1;
  ASSERT_EQ(run("").number, -1);
  EXPECT_EQ(out.str().find("ZELTO"), std::string::npos) << out.str();
}

TEST_F(ProcessTest, OtherFormatReadsNothingButPrintsTheBanner) {
  set_input("TASK DIMENSION 3\n");
  // Called directly because run() passes INPUT_FORMAT_ZELTO. The input text is in place all the
  // same, so a dimension that stays 0 shows that it was left unread.
  model->process(1);
  EXPECT_TRUE(starts_with(out.str(), "\n\nZELTO")) << out.str();
  EXPECT_EQ(model->get_dimension(), 0);
}

TEST_F(ProcessTest, RememberedAssignmentsRunAgainBeforeTheNextInput) {
  ASSERT_EQ(run("EVAL =a=2\nEVAL =b=a+1\n").number, -1);
  ASSERT_EQ(ZKFEModel::eval_assignments.GetSize(), 2);
  // A new model: the assignments belong to the process, not to the model.
  model = std::make_unique<ZKFEModel>();
  // Drops the output of the first run, so the Evaluate lines found below can only come from the
  // second one.
  out.str("");
  // The new input does not define b. The line can be evaluated only if both remembered assignments
  // run first and in their order, since b needs a.
  ASSERT_EQ(run("TASK DIMENSION =b\n").number, -1);
  EXPECT_EQ(model->get_dimension(), 3);  // b = a + 1 = 3
  EXPECT_NE(out.str().find("\nEvaluate: =a=2 -> 2\nEvaluate: =b=a+1 -> 3"), std::string::npos) << out.str();
}

TEST_F(ProcessTest, FailedRunClosesTheInputTask) {
  const Outcome r = run("TASK DIMENSION 2\nNO_SUCH_COMMAND\n");
  EXPECT_EQ(r.number, 501);
  EXPECT_NE(r.text.find("line: 2"), std::string::npos) << r.text;
  // The input task opens a progress level; an empty stack shows that it was closed although an
  // exception ended the run.
  EXPECT_EQ(model->progress_levels.GetSize(), 0);
  EXPECT_EQ(model->get_dimension(), 2);  // what came before the error stays
}

TEST_F(ProcessTest, FailedRunSwitchesTheTrapsOff) {
  // The command line belongs to the process. It holds the switch just while the model is
  // constructed and is restored at once, so that nothing later sees it.
  const std::vector<std::string> saved = zk::platform::command_line();
  zk::platform::set_command_line({"test", "/catch_fp_instructs"});
  model = std::make_unique<ZKFEModel>();
  zk::platform::set_command_line(saved);
  const int traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  // The setting does act here: on, then off again.
  model->fp_instructs_settings.activate_catch_fp_instructs_settings(1, 0);
  // fegetexcept returns the enabled traps; the mask leaves out the kinds this test does not look
  // at.
  ASSERT_EQ(fegetexcept() & traps, traps);
  // Traps are off again before the run starts, so any found on afterwards could only come from the
  // run itself.
  model->fp_instructs_settings.activate_catch_fp_instructs_settings(0, 0);
  EXPECT_EQ(run("TASK DIMENSION 2\nTERMINATE \"stop\"\n").number, 514);
  EXPECT_EQ(fegetexcept() & traps, 0);
  EXPECT_EQ(model->progress_levels.GetSize(), 0);
}

// Records the task reports of a run as "level:text:value:phase".
class TaskRecorder : public ZKFEMProgressReport {
 public:
  // Keeps a reference to the caller's vector, which must therefore outlive this object.
  explicit TaskRecorder(std::vector<std::string>& tasks) : tasks(tasks) {}
  void report_task(unsigned level, CString& text, int, int value, unsigned phase) override {
    tasks.push_back(std::to_string(level) + ":" + text.GetString() + ":" + std::to_string(value) + ":" +
                    std::to_string(phase));
  }
  void report_location(unsigned, AB_UM<int, int>&) override {}
  void report_message(int, const char*, int, const char*, const char* const*, int) override {}

 private:
  std::vector<std::string>& tasks;
};

TEST_F(ProcessTest, TasksOfARun) {
  struct Case {
    std::vector<std::string> command_line;
    const char* completion;
  };
  const Case cases[] = {
      {{"test"}, "0:Analysis completed:0:0"},
      {{"test", "/BATCH_EXECUTE"}, "0:Analysis completed - exit:0:0"},
  };
  const std::vector<std::string> saved = zk::platform::command_line();
  for (const auto& c : cases) {
    std::vector<std::string> tasks;
    // The recorder refers to a vector that lives for one pass of the loop. The model must let go
    // of it at the end of the pass, which the call with nullptr does, before the vector is
    // destroyed.
    model->set_progress_report(new TaskRecorder(tasks));
    zk::platform::set_command_line(c.command_line);
    const Outcome r = run("TASK DIMENSION 2\n");
    // Restored before the assertion, because a failing ASSERT leaves the function and would keep
    // the changed command line for later tests.
    zk::platform::set_command_line(saved);
    ASSERT_EQ(r.number, -1) << r.text;
    // The input task carries the report interval of the input lines (500).
    const std::vector<std::string> expected = {"1:Input data:500:1", "1:Input data:0:0", c.completion};
    EXPECT_EQ(tasks, expected);
    model->set_progress_report(nullptr);
  }
}

TEST_F(ProcessTest, CommandTextRunsAtANestedLevel) {
  // Only placed as input, not run: it has to wait unread while the command text is processed.
  set_input("TASK NAME \"outer\"\n");
  CString text = "TASK DIMENSION 3 TITLE \"inner\"";
  model->process_cmd_string(text);
  EXPECT_EQ(model->get_dimension(), 3);
  EXPECT_STREQ(model->task_title.GetString(), "inner");
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 1);
  // The command text is echoed to the error stream with a line end before and after it. An empty
  // text therefore leaves just the two line ends.
  EXPECT_EQ(err.str(), "\nTASK DIMENSION 3 TITLE \"inner\"\n");
  // The outer level goes on where it was.
  ASSERT_EQ(run_current().number, -1);
  EXPECT_STREQ(model->task_name.GetString(), "outer");
  EXPECT_STREQ(text.GetString(), "TASK DIMENSION 3 TITLE \"inner\"");
}

TEST_F(ProcessTest, EmptyCommandTextEchoesTwoLineEnds) {
  CString text;
  model->process_cmd_string(text);
  EXPECT_EQ(err.str(), "\n\n");
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 1);
}

class IncludeFileTest : public ProcessInputTest {
 protected:
  // The base set-up comes first, since the work directory is written into its model. The process
  // id and the test name in the folder name keep tests that run at the same time apart.
  void SetUp() override {
    ProcessInputTest::SetUp();
    folder = fs::temp_directory_path() /
             ("zk_include_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    model->work_directory = folder.string().c_str();
  }
  void TearDown() override {
    fs::remove_all(folder);
    ProcessInputTest::TearDown();
  }
  fs::path folder;
};

TEST_F(IncludeFileTest, PathWithoutFolderIsTakenFromTheWorkDirectory) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the model opens it.
  std::ofstream(folder / "part.inp") << "// included\nTASK DIMENSION 2\nUNITS LENGTH \"mm\" FORCE \"N\"\n";
  set_input("TASK NAME \"main\"\n");
  CString path = "part.inp";
  model->process_include_file(path);
  // The path is also a result: the bare file name comes back joined to the work directory.
  EXPECT_EQ(fs::path(path.GetString()), folder / "part.inp");
  EXPECT_EQ(model->get_dimension(), 2);
  EXPECT_STREQ(model->units[ZK_UNITS_STRESS].name.GetString(), "MPa");  // N with mm
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 1);
  ASSERT_EQ(run_current().number, -1);
  EXPECT_STREQ(model->task_name.GetString(), "main");
}

TEST_F(IncludeFileTest, MissingFileIsAWarning) {
  CString path = "absent.inp";
  // A missing file raises nothing. The warning names the completed path, and the input level is
  // the same as before the call.
  model->process_include_file(path);
  EXPECT_NE(err.str().find("Warning: Cannot open input file " + (folder / "absent.inp").string()), std::string::npos)
      << err.str();
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 1);
}

TEST_F(IncludeFileTest, ErrorInsideClosesTheLevel) {
  std::ofstream(folder / "bad.inp") << "TASK DIMENSION 2\nTASK NAME missing_quotes\n";
  set_input("TASK TITLE \"after\"\n");
  CString path = "bad.inp";
  int number = -1;
  std::string text;
  try {
    // Called outside run(), so the exception arrives here and has to be released with Delete()
    // once its texts are copied.
    model->process_include_file(path);
  } catch (ZKException* e) {
    number = e->get_exception_id();
    text = std::string(e->get_full_exception_msg().GetString()) + "\n" + e->what();
    e->Delete();
  }
  EXPECT_EQ(number, 501);
  EXPECT_NE(text.find("line: 2, file: " + (folder / "bad.inp").string()), std::string::npos) << text;
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 1);
  // The outer input can be read on only if the failed include has removed its level.
  ASSERT_EQ(run_current().number, -1);
  EXPECT_STREQ(model->task_title.GetString(), "after");
}

}  // namespace
