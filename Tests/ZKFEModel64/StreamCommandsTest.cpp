// INPUT, MESSAGE and ERR: include files, the input of a level replaced by a file, and
// the message and error streams redirected to files and back to the console.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProcessInputTestFixture.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty string, so a log that was never written shows up as
// a failed search in the calling test.
std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StreamCommandsTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    // The process id and the test name keep test processes running at the same time out of each
    // other's folder.
    folder = fs::temp_directory_path() /
             ("zk_streams_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    model->work_directory = folder.string().c_str();
    // The stream state is static and outlives a test, so the status of level 1 is kept here and
    // put back in TearDown.
    saved_status = ZKZeltoStreams::zkin_status_heap(1);
  }
  void TearDown() override {
    // An INPUT FILE_OPEN of the first level leaves its file buffer there.
    std::streambuf*& buffer = ZKZeltoStreams::inp_fbuffer_ptr_heap(1);
    delete buffer;
    // The reference names the heap slot itself, so this clears the slot; a later TearDown then
    // deletes a null pointer, which does nothing.
    buffer = nullptr;
    ZKZeltoStreams::zkin_status_heap(1) = saved_status;
    fs::remove_all(folder);
    ProcessInputTest::TearDown();
  }
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before a test calls run.
  void write(const char* name, const std::string& text) { std::ofstream(folder / name) << text; }
  fs::path folder;
  int saved_status = 1;
};

// The job includes part.inp, which includes inner.inp, so the dimension and the title come from
// different depths. The empty name opens nothing, and UNITS after it is still read at level 1.
TEST_F(StreamCommandsTest, IncludeFilesRunAtANestedLevelAndReadingGoesOn) {
  write("part.inp", "TASK DIMENSION 2\nINPUT FILE_INCLUDE \"inner.inp\"\n");
  write("inner.inp", "TASK TITLE \"inner\"\n");
  const Outcome r = run("TASK NAME \"main\"\nINPUT FILE_INCLUDE \"part.inp\" FILE_INCLUDE \"\"\nUNITS LENGTH \"mm\" FORCE \"N\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(model->get_dimension(), 2);
  EXPECT_STREQ(model->task_title.GetString(), "inner");
  EXPECT_STREQ(model->units[ZK_UNITS_LENGTH].name.GetString(), "mm");
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 1);
}

TEST_F(StreamCommandsTest, ErrorInAnIncludeFileNamesItsLine) {
  write("bad.inp", "TASK DIMENSION 2\nTASK NAME unquoted\n");
  const Outcome r = run("INPUT FILE_INCLUDE \"bad.inp\"\nTASK TITLE \"never\"\n");
  EXPECT_EQ(r.number, 501);
  EXPECT_NE(r.text.find("line: 2, file: " + (folder / "bad.inp").string()), std::string::npos) << r.text;
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 1);
  EXPECT_STRNE(model->task_title.GetString(), "never");
}

TEST_F(StreamCommandsTest, FileOpenReplacesTheRestOfTheLevel) {
  // Inside an include level: the level's input becomes other.inp, whose end ends the
  // level; what followed in part.inp is not read.
  write("part.inp", "INPUT FILE_OPEN \"other.inp\"\nTASK TITLE \"never\"\n");
  write("other.inp", "TASK DIMENSION 3\n");
  const Outcome r = run("INPUT FILE_INCLUDE \"part.inp\"\nTASK NAME \"after\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(model->get_dimension(), 3);
  EXPECT_STRNE(model->task_title.GetString(), "never");
  EXPECT_STREQ(model->task_name.GetString(), "after");
  EXPECT_NE(err.str().find("Job: ZELTO, Closing input file: "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("Job: ZELTO, Opening input file: "), std::string::npos) << err.str();
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 1);
}

// At level 1 no outer input remains, so the run ends with rest.inp. Status 3 and the new file name
// stay set afterwards, which is why TearDown has to restore the level.
TEST_F(StreamCommandsTest, FileOpenOfTheFirstLevel) {
  write("rest.inp", "TASK DIMENSION 2\n");
  const Outcome r = run("TASK NAME \"main\"\nINPUT FILE_OPEN \"rest.inp\"\nTASK TITLE \"never\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(model->get_dimension(), 2);
  EXPECT_STRNE(model->task_title.GetString(), "never");
  EXPECT_EQ(ZKZeltoStreams::zkin_status_heap(1), 3);
  EXPECT_STREQ(ZKZeltoStreams::zkin_filename_heap(1).GetString(), (folder / "rest.inp").string().c_str());
}

TEST_F(StreamCommandsTest, InputErrors) {
  const char* inputs[] = {"INPUT FILE_INCLUDE part.inp\n", "INPUT FILE_OPEN rest\n"};
  for (const char* input : inputs) {
    // Assigning the new model destroys the old one, so FE_Model_Ptr must be set again before run.
    // The work directory from SetUp is lost with the old model too.
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    const Outcome r = run(input);
    EXPECT_EQ(r.number, 501) << input << r.text;
    EXPECT_NE(r.text.find("line: 1, file: job.inp"), std::string::npos) << r.text;
  }
  // A missing include file is only a warning.
  model->work_directory = folder.string().c_str();
  ASSERT_EQ(run("INPUT FILE_INCLUDE \"absent.inp\"\nTASK NAME \"n\"\n").number, -1);
  EXPECT_NE(err.str().find("Warning: Cannot open input file " + (folder / "absent.inp").string()), std::string::npos);
  EXPECT_STREQ(model->task_name.GetString(), "n");
}

TEST_F(StreamCommandsTest, MessageAndErrorFilesOpenAndClose) {
  struct Case {
    const char* command;
    const char* kind;  // as the job messages name it
    int* status;
    CString* name;
  };
  const Case cases[] = {
      {"MESSAGE", "message", &ZKZeltoStreams::zkmsg_status, &ZKZeltoStreams::zkmsg_filename},
      {"ERR", "error", &ZKZeltoStreams::zkerr_status, &ZKZeltoStreams::zkerr_filename},
  };
  for (const auto& c : cases) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    model->work_directory = folder.string().c_str();
    // Emptied for each case, so that text from the earlier pass cannot satisfy the searches below.
    msg.str("");
    err.str("");
    const std::string file = std::string(c.kind) + ".txt";
    // For the first case this gives MESSAGE FILE_OPEN "message.txt" OVERWRITE, then a TASK NAME
    // line, then MESSAGE FILE_CLOSE.
    const std::string input = std::string(c.command) + " FILE_OPEN \"" + file + "\" OVERWRITE\nTASK NAME \"x\"\n" +
                              c.command + " FILE_CLOSE\n";
    const Outcome r = run(input);
    ASSERT_EQ(r.number, -1) << c.command << r.text;
    const std::string closing = std::string("Job: ZELTO, Closing ") + c.kind + " file: ";
    const std::string opening = std::string("Job: ZELTO, Opening ") + c.kind + " file: ";
    // The host's stream gets the closing message; the file the opening and closing ones.
    const std::string before = c.command == std::string("MESSAGE") ? msg.str() : err.str();
    EXPECT_NE(before.find(closing), std::string::npos) << c.command << before;
    // The file is read after run, whose last command has closed it, so the closing message is
    // expected in it as well.
    const std::string text = read_text(folder / file);
    EXPECT_NE(text.find(opening), std::string::npos) << c.command << text;
    EXPECT_NE(text.find(closing), std::string::npos) << c.command << text;
    EXPECT_NE(text.find(std::string(75, '-')), std::string::npos) << c.command << text;
    // Back on the console.
    EXPECT_EQ(*c.status, 1) << c.command;
    EXPECT_STREQ(c.name->GetString(), "stdout") << c.command;
  }
}

// The absolute path appears in the warning unchanged, without the work directory in front. The
// empty name that follows also leaves the stream on the console, and TASK on the same line is
// still carried out. An unquoted name, by contrast, is an error and not a warning.
TEST_F(StreamCommandsTest, MessageFileThatCannotBeOpenedFallsBackToTheConsole) {
  const Outcome r = run("MESSAGE FILE_OPEN \"/no_such_folder/m.txt\"\nMESSAGE FILE_OPEN \"\" TASK NAME \"y\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_NE(err.str().find("Warning: Cannot open message file /no_such_folder/m.txt; using stdout input file."),
            std::string::npos)
      << err.str();
  EXPECT_EQ(ZKZeltoStreams::zkmsg_status, 1);
  EXPECT_STREQ(ZKZeltoStreams::zkmsg_filename.GetString(), "stdout");
  EXPECT_STREQ(model->task_name.GetString(), "y");
  EXPECT_EQ(run("MESSAGE FILE_OPEN m.txt\n").number, 501);
}

}  // namespace
