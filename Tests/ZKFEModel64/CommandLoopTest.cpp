// The command loop of the model core: the commands it handles in place, its errors with
// their input position, expressions, DEBUG stepping, PYTHON, MODULE and DLL.
#include <gtest/gtest.h>

#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKNode.h"

namespace {

using CommandLoopTest = ProcessInputTest;

// One row of the error tables. Both fragments are looked up in the same outcome text, so each has
// to be specific enough that the rest of the message cannot match it by chance.
struct ErrorCase {
  const char* what;
  const char* input;
  int number;
  const char* text;      // part of the message
  const char* position;  // part of the input position
};

TEST_F(CommandLoopTest, ErrorsEndTheRunWithTheirInputPosition) {
  // The search for a label only goes forward: in the second row label "a" stands before its JUMP
  // and still counts as missing. A failed JUMP shows up only at the end of the input, so its own
  // line number is checked in the message and the position is checked for the file name alone.
  const ErrorCase cases[] = {
      {"label missing further on", "TASK DIMENSION 2\nJUMP TO LABEL \"end\"\nLABEL \"other\"\n", 526,
       "An attempt to jump on a missing label end at line 2. End of file reached", "file: job.inp"},
      {"label before the jump", "LABEL \"a\"\nJUMP \"a\"\n", 526, "missing label a at line 2", "file: job.inp"},
      {"terminate with a message", "TASK DIMENSION 2\nTERMINATE \"stop here\"\n", 514,
       "Execution broken by the user with message:\n\nstop here\n\n", "line: 2, file: job.inp"},
      {"break without message", "BREAK\n", 510, "Execution broken by the user", "file: job.inp"},
      {"system terminate", "\nSYSTEM_TERMINATE\n", 525, "Execution terminated the system", "line: 2"},
      {"debug without on/off", "DEBUG maybe\n", 501, "Syntax error reading ZELTO input", "line: 1"},
      {"quoted class name", "BREAK ID 1 MODULE \"ZKFEModel\"\n", 501, "Syntax error", "line: 1"},
      {"label without name", "LABEL end\n", 501, "Syntax error", "line: 1"},
      {"unknown command", "TASK DIMENSION 2\n\nBOGUS 1\n", 501, "Syntax error", "line: 3"},
  };
  for (const auto& c : cases) {
    // Each row starts on a fresh model, so settings left by a run that broke off cannot reach the
    // next one. The new model is constructed before the old one is destroyed.
    model = std::make_unique<ZKFEModel>();
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.position), std::string::npos) << c.what << ": " << r.text;
  }
}

TEST_F(CommandLoopTest, JumpSkipsToTheLabelWithoutRegardToCase) {
  // An outcome number of -1 stands for a run without an error. The search passes LABEL "x" and
  // stops at "eNd" on the same line; if case counted, it would reach the end of the input and give
  // 526.
  ASSERT_EQ(run("JUMP \"End\"\nTASK DIMENSION 3\nLABEL \"x\" LABEL \"eNd\"\nTASK DIMENSION 2\n").number, -1);
  EXPECT_EQ(model->get_dimension(), 2);
}

TEST_F(CommandLoopTest, BreakWithIdArmsABreakPointAndReadsOn) {
  // Unlike a bare BREAK, which ends the run with 510, the form with ID only stores its settings.
  // The class name has to be unquoted, since a quoted one gives 501.
  ASSERT_EQ(run("BREAK ID 3 AT MODULE ZKFEModel IGNORE_HITS 2\nTASK DIMENSION 3\n").number, -1);
  EXPECT_EQ(model->break_mask, 3);
  EXPECT_EQ(model->break_ignore_hits, 2);
  EXPECT_EQ(model->break_module, ZKFEModel::GetThisClass());
  EXPECT_EQ(model->get_dimension(), 3);
}

TEST_F(CommandLoopTest, ExpressionsInInput) {
  // A word starting with "=" is also evaluated where a command expects a number, and w keeps its
  // value from one command to the next: 3 * 4 = 12, then 3 - 1 = 2.
  const Outcome r = run("EVAL =w=3\nEVALUATE \"w * 4\"\nTASK DIMENSION =w-1\nDEFINE EMPTY\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(model->get_dimension(), 2);  // w - 1 = 2
  EXPECT_NE(out.str().find("\nEvaluate: =w=3 -> 3"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\nEvaluate: \"w * 4\" -> 12"), std::string::npos) << out.str();
  // Only the assignment form is remembered.
  ASSERT_EQ(ZKFEModel::eval_assignments.GetSize(), 1);
  // The list counts from 1 and is static, so the exact size holds only when no assignment from
  // earlier input is left in it.
  EXPECT_STREQ(ZKFEModel::eval_assignments(1).GetString(), "=w=3");
}

TEST_F(CommandLoopTest, DebugStepsThroughTheInputOneCommandAtATime) {
  set_input("debug on\nTASK DIMENSION 3\nTASK NAME \"x\"\n");
  // With stepping on, each call runs one command and returns 1, so a caller has to call again to
  // go on.
  EXPECT_EQ(model->process_zelto_format(), 1);
  EXPECT_EQ(model->debug_mode, 1);
  EXPECT_EQ(model->process_zelto_format(), 1);
  EXPECT_EQ(model->get_dimension(), 3);
  // The third line has not been read yet, so the name is still the default.
  EXPECT_TRUE(model->task_name == "Zelto");
  EXPECT_NE(err.str().find("\n The command: DEBUG has been executed. Next line: "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("\n The command: TASK has been executed. Next line: "), std::string::npos) << err.str();
  // No new input is set here: the run takes up the rest of the same stream, which is the TASK NAME
  // line.
  ASSERT_EQ(run_current().number, -1);
  EXPECT_STREQ(model->task_name.GetString(), "x");
}

TEST_F(CommandLoopTest, SemicolonBelongsToTheTopLevelLoop) {
  ASSERT_EQ(run("TASK DIMENSION 3 ; TASK NAME \"n\" ;\n").number, -1);
  EXPECT_STREQ(model->task_name.GetString(), "n");
  // Under another top-level class the word is left for that class's loop.
  ZKFEModel::top_level_process_zelto_format = ZKNode::GetThisClass();
  set_input("; TASK\n");
  // The loop returns 0 and leaves ";" unread; the next read from zkinp has to deliver it, or the
  // other class's loop would miss its own terminator.
  EXPECT_EQ(model->process_zelto_format(), 0);
  CString next;
  zkinp >> next;
  EXPECT_STREQ(next.GetString(), ";");
}

TEST_F(CommandLoopTest, ThreadSettings) {
  ASSERT_EQ(run("NUM_THREADS 0\nNUM_ITERS_PER_THREAD 7\n").number, -1);
  // Zero is stored as given, not replaced by a thread count.
  EXPECT_EQ(model->num_threads, 0);
  EXPECT_EQ(model->min_chunk_size_per_thread, 7);
  EXPECT_EQ(run("NUM_THREADS x\n").number, 501);
}

TEST_F(CommandLoopTest, PythonBlockSetsAValueThatALaterCommandReads) {
  // The indented line has to reach Python with its blanks intact. GET_REAL prints "d = 3";
  // COPY_REAL prints the second line and turns "=dim" into the assignment "=dim=3", which TASK
  // then evaluates.
  const Outcome r = run(
      "PYTHON BLOCK $->\n"
      "def twice(v):\n"
      "    return 2 * v\n"
      "d = twice(1.5)\n"
      "<-$\n"
      "PYTHON GET_REAL d COPY_REAL d =dim\n"
      "TASK DIMENSION =dim\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(model->get_dimension(), 3);  // twice(1.5)
  EXPECT_NE(out.str().find("\nd = 3\nd = 3 -> =dim"), std::string::npos) << out.str();
  ASSERT_EQ(ZKFEModel::eval_assignments.GetSize(), 1);
  EXPECT_STREQ(ZKFEModel::eval_assignments(1).GetString(), "=dim=3");
}

// A block ends the PYTHON command: a sub-command word after its closing line is read as
// a command of its own, and so is unknown.
TEST_F(CommandLoopTest, PythonBlockEndsTheCommand) {
  // Python variables outlive the command that set them, so a new PYTHON command can still read b.
  Outcome r = run("PYTHON BLOCK $->\nb = 2.5\n<-$\nPYTHON GET_REAL b\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_NE(out.str().find("\nb = 2.5"), std::string::npos) << out.str();
  model = std::make_unique<ZKFEModel>();
  r = run("PYTHON BLOCK $->\nb = 2.5\n<-$\nGET_REAL b\n");
  EXPECT_EQ(r.number, 501) << r.text;
  EXPECT_NE(r.text.find("line: 4"), std::string::npos) << r.text;
}

TEST_F(CommandLoopTest, PythonCopyNeedsAnAssignmentWord) {
  // The value is appended to the target word to form an assignment, so "dim" without its leading
  // "=" is refused.
  EXPECT_EQ(run("PYTHON SET_INT k 4 COPY_INT k dim\n").number, 501);
}

// The module list is process-wide: the test puts it back as it was.
class ModuleCommandTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    saved_size = ZKFEModel::fe_model_ptrs.GetSize();
    saved_index = ZKFEModel::fe_model_current_index;
    // Entries count from 1, and an empty list has no first note to save.
    if (saved_size >= 1) saved_note = ZKFEModel::fe_model_ptrs(1).data_note();
  }
  void TearDown() override {
    // Entries added by the test lie beyond the saved size and are cut off first; the base class is
    // torn down last, in reverse of SetUp.
    ZKFEModel::fe_model_ptrs.SetSize(saved_size, -1);
    if (saved_size >= 1) ZKFEModel::fe_model_ptrs(1).data_note(saved_note.GetString());
    ZKFEModel::fe_model_current_index = saved_index;
    ProcessInputTest::TearDown();
  }
  // Counts matches instead of stopping at the first, so a test can tell a missing entry from a
  // duplicate.
  static int entries_named(const char* name) {
    int n = 0;
    for (int i = 1; i <= ZKFEModel::fe_model_ptrs.GetSize(); ++i)
      if (ZKFEModel::fe_model_ptrs(i).data_note() == name) ++n;
    return n;
  }
  int saved_size = 0, saved_index = 0;
  CString saved_note;
};

TEST_F(ModuleCommandTest, LoadsALibraryOnceAndStopsTheLoopTheSecondTime) {
  // The type is given once with ".dll" and once without, under the same name; the second LOAD must
  // not add another entry.
  set_input("DLL NAME \"plug\" TYPE \"ZKTestPlugin.dll\" LOAD CHECK\n"
            "DLL TYPE \"ZKTestPlugin\" NAME \"plug\" LOAD\nTASK DIMENSION 3\n");
  EXPECT_EQ(model->process_zelto_format(), 0);
  EXPECT_EQ(entries_named("plug"), 1);
  EXPECT_EQ(model->get_dimension(), 0);  // the loop returned before TASK
}

TEST_F(ModuleCommandTest, TypeNamesTheEntryAndCheckNeedsALoadedLibrary) {
  // Without NAME, the TYPE word becomes the entry's name.
  ASSERT_EQ(run("DLL TYPE \"ZKTestPlugin\" LOAD\n").number, -1);
  EXPECT_EQ(entries_named("ZKTestPlugin"), 1);
  const Outcome r = run("DLL NAME \"never\" CHECK\n");
  EXPECT_EQ(r.number, 529);
  EXPECT_NE(r.text.find("DLL never not loaded., line: "), std::string::npos) << r.text;
}

TEST_F(ModuleCommandTest, ModuleLoadsChecksAndRenamesAModel) {
  // The words act in the order written. One CHECK after RENAME passes; a second would look for m2
  // again and fail with 311, as the table below shows.
  const Outcome r =
      run("MODULE NAME \"m2\" TYPE \"ZKFEModel.dll\" LOAD CHECK RENAME \"m3\" CHECK\nTASK DIMENSION 2\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(entries_named("m2"), 0);
  EXPECT_EQ(entries_named("m3"), 1);
  EXPECT_EQ(model->get_dimension(), 2);  // a top-level class is set: the loop goes on
}

TEST_F(ModuleCommandTest, ModuleErrors) {
  // A later TYPE replaces the earlier one, so CHECK in the second row compares the loaded
  // ZKFEModel with ZKStructures. A repeated LOAD is an error for MODULE, whereas for DLL it just
  // stops the loop.
  const ErrorCase cases[] = {
      {"second check after a rename", "MODULE NAME \"m2\" TYPE \"ZKFEModel\" LOAD RENAME \"m3\" CHECK CHECK\n", 311,
       "Attempt to refer to non-loaded module m2.", "file: job.inp"},
      {"wrong class", "MODULE NAME \"m4\" TYPE \"ZKFEModel\" LOAD TYPE \"ZKStructures\" CHECK\n", 521,
       "Currently running module ZKFEModel whilst expecting module ZKStructures.", "file: job.inp"},
      {"name used twice", "MODULE NAME \"m5\" TYPE \"ZKFEModel\" LOAD LOAD\n", 312,
       "Cannot add/rename because module name m5 is already used for another module.", "file: job.inp"},
      {"running module", "MODULE NAME \"ZKFEModel\" UNLOAD\n", 310,
       "Currently running module ZKFEModel must not be removed.", "file: job.inp"},
      {"empty name", "MODULE NAME \"\" LOAD\n", 501, "Syntax error", "file: job.inp"},
  };
  for (const auto& c : cases) {
    // Rows that load a model use different names, so an entry left by an earlier row cannot cause
    // a 312 here.
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.position), std::string::npos) << c.what << ": " << r.text;
  }
}

TEST_F(ModuleCommandTest, ModuleUnloadRemovesTheEntry) {
  set_input("MODULE TYPE \"ZKFEModel\" NAME \"aux\" LOAD\n");
  model->process_zelto_format();
  ASSERT_EQ(entries_named("aux"), 1);
  // The entry has to survive the change of input, because UNLOAD finds it by name in a separate
  // call.
  set_input("MODULE NAME \"aux\" UNLOAD\n");
  model->process_zelto_format();
  EXPECT_EQ(entries_named("aux"), 0);
  // Points FE_Model_Ptr back at the fixture's model, so that whatever follows the unload, TearDown
  // included, finds that model there.
  FE_Model_Ptr.set(model.get());
}

}  // namespace
