// Python bridge: value exchange, collected Python output, errors on zkerr, put-back into
// zkinp, and Python variables read by the input's expressions.
#include "ZKUtils/ZKPythonParser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Just under DBL_MAX (about 1.7976931348623157e308), so a >= check accepts that value without
// asking for exact equality.
constexpr double largest_double_floor = 1.7976931348623155e308;

// Text of the 527 that call raises; "no error" when it raised nothing.
template <class F>
std::string python_error(F call) {
  // The engine throws exceptions by pointer, so the handler has to release them. A call that
  // raises nothing yields "no error", which also makes a check for an expected message fail.
  try {
    call();
  } catch (ZKInpFExc* e) {
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(e->get_exception_id(), 527);
    // The text is copied into a std::string before Delete, since the exception must not be used
    // afterwards.
    std::string text = e->get_full_exception_msg().GetString();
    e->Delete();
    return text;
  }
  return "no error";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The interpreter runs for the whole test process, as for the engine; every test sees the
// current output and zkerr captured.
class PythonBridge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Created only if no parser exists yet and not released at the end of the suite. Python
    // variables therefore outlive a test: in one process, a name set here is still defined in the
    // tests that follow.
    if (!ZKPythonParser::python_parser_ptr) ZKPythonParser::python_parser_ptr = std::make_shared<ZKPythonParser>();
  }

  void SetUp() override {
    saved_out = ZKZeltoStreams::zkout1_ptr;
    saved_err = ZKZeltoStreams::zkerr_ptr;
    saved_use_out2 = ZKZeltoStreams::use_out2;
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::use_out2 = 0;
    // Text handed back by an earlier test would otherwise be pushed into this test's input.
    ZKPythonParser::pending_put_back_string.Empty();
  }

  void TearDown() override {
    // Closing here also covers a test that an ASSERT ended early, before the captured streams go
    // out of scope.
    close_input();
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::use_out2 = saved_use_out2;
  }

  // An input level reading text, as the engine's command processor configures it.
  ZKIStream& open_input(const std::string& text) {
    // The stream gets only a raw pointer to this buffer, so the fixture has to keep the buffer
    // alive as long as the stream.
    buffer = std::make_unique<std::stringbuf>(text);
    input = std::make_unique<ZKIStream>(buffer.get(), "TEST");
    input->set_comment("/*", "*/");
    input->set_line_comment("//");
    input->set_word_length(256);
    // The level is pushed before the pointer is set, so the pointer belongs to the new level and
    // goes with it when close_input pops that level.
    ZKZeltoStreams::push_input_level();
    ZKZeltoStreams::zkinp_ptr() = input.get();
    return *input;
  }

  void close_input() {
    // TearDown calls this for tests that opened no input too; there is then no level to pop.
    if (!input) return;
    ZKZeltoStreams::zkinp_ptr() = nullptr;  // the level does not own the stream
    ZKZeltoStreams::pop_input_level();
    // Destroyed last, when no input level refers to the stream any more.
    input.reset();
  }

  std::ostringstream out, err;
  // Declared before input, because members are destroyed in reverse order and the stream must go
  // before the buffer it reads.
  std::unique_ptr<std::stringbuf> buffer;
  std::unique_ptr<ZKIStream> input;

 private:
  std::ostream* saved_out = nullptr;
  std::ostream* saved_err = nullptr;
  int saved_use_out2 = 0;
};

// A stand-in of the model's PYTHON command with its STRING sub-command: the sub-commands
// run, then the text Python handed back is pushed in front of the word that ends them.
void python_command(ZKIStream& in) {
  static const char* const sub_commands[] = {"STRING"};
  // read_keyword gives the index of the matching word, so 0 means STRING. A word that does not
  // match ends the loop and stays unread: the caller can still read NODE after it.
  while (in.read_keyword(1, sub_commands) == 0) {
    CString code;
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_GE(in.read_quotation(code), 0);
    ZKPythonParser::run_string(code);
  }
  // Must come after the loop. The word that ended it is still waiting in the input, and the pushed
  // text has to be read before that word.
  ZKPythonParser::push_pending_put_back_string();
}

TEST_F(PythonBridge, InputFragmentSetsVariableThatLaterExpressionReads) {
  ZKIStream& in = open_input("PYTHON STRING \"width = 2.5\"\nNODE =width*4 =-width");
  static const char* const commands[] = {"PYTHON", "NODE"};
  ASSERT_EQ(in.read_keyword(2, commands), 0);
  python_command(in);
  // NODE already ended the sub-commands inside python_command; reading it here as index 1 shows
  // that it was not consumed there.
  ASSERT_EQ(in.read_keyword(2, commands), 1);
  double a = 0, b = 0;
  in >> a >> b;
  EXPECT_FALSE(in.fail());
  EXPECT_DOUBLE_EQ(a, 10.0);  // 2.5 * 4, the evaluator asked Python for "width"
  EXPECT_DOUBLE_EQ(b, -2.5);
  EXPECT_EQ(err.str(), "");
}

TEST_F(PythonBridge, TextHandedBackIsReadNextWithoutSeparator) {
  ZKIStream& in = open_input("PYTHON STRING \"import added_py_module as m; m.put_back_to_zkinp('=3*'); "
                             "m.put_back_to_zkinp('7')\" REST");
  static const char* const commands[] = {"PYTHON"};
  ASSERT_EQ(in.read_keyword(1, commands), 0);
  python_command(in);
  // One report for both calls: the texts are gathered while the fragment runs and pushed together
  // afterwards.
  EXPECT_EQ(out.str(), "Pushed back from Python: =3*7");
  double value = 0;
  CString rest;
  in >> value >> rest;
  EXPECT_DOUBLE_EQ(value, 21.0);  // the two texts joined: =3*7
  EXPECT_STREQ(rest, "REST");
  // Pushing also empties the pending text, so the next PYTHON command does not push it a second
  // time.
  EXPECT_TRUE(ZKPythonParser::pending_put_back_string.IsEmpty());
}

TEST_F(PythonBridge, NothingPendingPushesNothing) {
  open_input("NEXT");
  // The fixture cleared the pending text, so the result is 0 and no report is written.
  EXPECT_EQ(ZKPythonParser::push_pending_put_back_string(), 0);
  EXPECT_EQ(out.str(), "");
}

TEST_F(PythonBridge, ValuesRoundTripByName) {
  // The setters return the value as well, so each pair of lines checks the setter's result and
  // then a separate read.
  EXPECT_EQ(ZKPythonParser::set_int_value("count", -12), -12);
  EXPECT_EQ(ZKPythonParser::get_int_value("count"), -12);
  EXPECT_DOUBLE_EQ(ZKPythonParser::set_real_value("ratio", 0.125), 0.125);
  EXPECT_DOUBLE_EQ(ZKPythonParser::get_real_value("ratio"), 0.125);
  EXPECT_STREQ(ZKPythonParser::set_string_value("label", "wall A"), "wall A");
  EXPECT_STREQ(ZKPythonParser::get_string_value("label"), "wall A");

  // Values set through the bridge are the variables Python code sees, and back.
  ZKPythonParser::run_string("count2 = count * 2\nratio2 = ratio + 1\nlabel2 = label.upper()");
  // -12 * 2 gives -24, and 0.125 + 1 gives 1.125, which a double holds exactly.
  EXPECT_EQ(ZKPythonParser::get_int_value("count2"), -24);
  EXPECT_DOUBLE_EQ(ZKPythonParser::get_real_value("ratio2"), 1.125);
  EXPECT_STREQ(ZKPythonParser::get_string_value("label2"), "WALL A");
  EXPECT_DOUBLE_EQ(ZKPythonParser::get_real_value("count"), -12.0);  // an integer read as a real
  EXPECT_EQ(err.str(), "");
}

TEST_F(PythonBridge, PythonOutputGoesToCurrentOutputAndErrorsToZkerr) {
  ZKPythonParser::run_string("import sys\nprint('hello')\nsys.stderr.write('careful')");
  // print adds the line end and write does not, hence the difference between the two expected
  // texts. Both have arrived by the time run_string returns.
  EXPECT_EQ(out.str(), "hello\n");
  EXPECT_EQ(err.str(), "careful");
}

TEST_F(PythonBridge, ErrorsInPythonCodeAreShownOnZkerrAndRaiseNothing) {
  struct Case {
    const char* name;
    const char* code;
    const char* shown;
  };
  const Case cases[] = {
      {"syntax error", "x = = 1", "SyntaxError"},
      {"runtime error", "y = 1 / 0", "ZeroDivisionError"},
      {"unknown name", "z = no_such_name + 1", "NameError: name 'no_such_name' is not defined"},
      {"exit does not end the engine", "import sys\nsys.exit(3)", "SystemExit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so that a match cannot come from the error of the row before.
    err.str("");
    // Errors inside run_string are only printed. SystemExit is treated the same way: if it were
    // acted on, the test process would end here.
    EXPECT_EQ(python_error([&] { ZKPythonParser::run_string(c.code); }), "no error");
    EXPECT_TRUE(contains(err.str(), c.shown)) << err.str();
  }
  // The interpreter still works afterwards.
  ZKPythonParser::run_string("after = 5");
  EXPECT_EQ(ZKPythonParser::get_int_value("after"), 5);
}

TEST_F(PythonBridge, FailedValueCallsRaise527AndShowThePythonError) {
  // 2**40 is 1099511627776, beyond the 32-bit maximum of 2147483647, while text exists but holds
  // no integer. The rows thus fail for three different reasons: missing name, range and type.
  ZKPythonParser::run_string("big = 2**40\ntext = 'abc'");
  struct Case {
    const char* name;
    // std::function lets lambdas, which each have a type of their own, share one table.
    std::function<void()> call;
    const char* error;
    const char* shown;
  };
  const Case cases[] = {
      {"unknown integer", [] { ZKPythonParser::get_int_value("no_such_int"); },
       "Python error: Call of function get_int_val failed: NameError", "NameError"},
      {"integer beyond 32 bits", [] { ZKPythonParser::get_int_value("big"); },
       "Python error: Call of function get_int_val failed: OverflowError", "OverflowError"},
      {"text is no integer", [] { ZKPythonParser::get_int_value("text"); },
       "Python error: Call of function get_int_val failed: TypeError", "TypeError"},
      {"unknown text", [] { ZKPythonParser::get_string_value("no_such_text"); },
       "Python error: Call of function get_string_val failed: NameError", "NameError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    err.str("");
    // The error reaches the user twice: its class name in the exception text, and Python's own
    // message on zkerr, checked next.
    EXPECT_TRUE(contains(python_error(c.call), c.error));
    EXPECT_TRUE(contains(err.str(), c.shown)) << err.str();
  }
}

TEST_F(PythonBridge, UnknownRealIsHugeAndTheEvaluatorReportsTheName) {
  // Unlike the integer and text getters, the real getter raises nothing for an unknown name; a
  // huge value marks the failure.
  EXPECT_GE(ZKPythonParser::get_real_value("no_such_real"), largest_double_floor);
  ZKPythonParser::run_string("word = 'abc'");
  EXPECT_GE(ZKPythonParser::get_real_value("word"), largest_double_floor);  // no real in it

  EvalParser parser;
  try {
    // The evaluator must recognise that huge value as an unknown name instead of calculating with
    // it.
    parser.evaluate("no_such_real * 2", 0);
    ADD_FAILURE() << "no error";
  } catch (ZKInpFExc* e) {
    // Caught here and not through python_error, which expects 527; the evaluator raises 528.
    EXPECT_EQ(e->get_exception_id(), 528);
    e->Delete();
  }
  EXPECT_TRUE(contains(parser.result_str(), "Unknown variable no_such_real")) << parser.result_str();
}

// A name the evaluator does not know is a real of the Python parser.
TEST_F(PythonBridge, EvaluatorTakesRealsOfPython) {
  ZKPythonParser::run_string("py_value = 2.5");
  EvalParser parser;
  EXPECT_DOUBLE_EQ(parser.evaluate("py_value * 2", 0), 5.0);
  // Another thread gets no Python values.
  std::string text;
  // The thread uses an EvalParser of its own, so only the thread differs from the successful
  // evaluation above.
  std::thread([&] {
    EvalParser own;
    try {
      own.evaluate("py_value", 0);
    } catch (ZKInpFExc* e) {
      // The exception is dropped because the message is read from the evaluator, which keeps it in
      // result_str.
      e->Delete();
    }
    text = own.result_str();
  }).join();
  // Read only after join, so the thread has finished writing text.
  EXPECT_TRUE(contains(text, "Unknown variable py_value")) << text;
}

TEST_F(PythonBridge, MissingCompanionFunctionIsReportedByName) {
  // Deletes one function from the companion module while the interpreter runs and keeps a
  // reference to it in the main module for putting it back.
  ZKPythonParser::run_string(
      "import ZKPythonParser_Impl as _impl\n_saved_set_real = _impl.set_real_val\ndel _impl.set_real_val");
  const std::string text = python_error([] { ZKPythonParser::set_real_value("v", 1.0); });
  EXPECT_TRUE(contains(text, "Python error: Cannot assess function: set_real_val")) << text;
  EXPECT_EQ(ZKPythonParser::set_int_value("v", 3), 3);  // the others still work
  // The interpreter is shared with the tests that follow, so the function must be restored. The
  // next call succeeds, which shows that the bridge did not remember the earlier failure.
  ZKPythonParser::run_string("_impl.set_real_val = _saved_set_real");
  EXPECT_DOUBLE_EQ(ZKPythonParser::set_real_value("v", 1.5), 1.5);
}

TEST_F(PythonBridge, MissingCompanionScriptNamesItsPath) {
  // A script that cannot be found raises 527, whereas one that is found but fails while running is
  // only printed, as the next test shows.
  const std::string text =
      python_error([] { ZKPyInstance::run_companion_script("/no/such/folder/ZKPythonParser_Impl.py"); });
  EXPECT_TRUE(contains(text, "Python error: Fatal error: cannot find: /no/such/folder/ZKPythonParser_Impl.py"))
      << text;
}

// A companion script that raises is printed by the interpreter, and what it defined
// before the error stays: the bridge raises nothing.
TEST_F(PythonBridge, AFailingCompanionScriptIsPrintedNotRaised) {
  // mkstemps writes the unique name into this array, so it cannot be a pointer to a literal. The
  // six X must stand directly before the suffix, whose length, 3 for ".py", is passed along.
  char path[] = "/tmp/zkpyXXXXXX.py";
  const int fd = mkstemps(path, 3);
  ASSERT_GE(fd, 0);
  const std::string code = "companion_value = 5\nraise ValueError('broken companion')\n";
  ASSERT_EQ(write(fd, code.data(), code.size()), static_cast<ssize_t>(code.size()));
  close(fd);
  const std::string text = python_error([&] { ZKPyInstance::run_companion_script(path); });
  // Removed before the checks, so a failing check leaves no file behind.
  std::remove(path);
  EXPECT_EQ(text, "no error");
  EXPECT_EQ(ZKPythonParser::get_int_value("companion_value"), 5);
  // Running the companion script does not deliver its printed output by itself; without this call
  // err would not yet hold the message.
  ZKPythonParser::flush_io_streams();  // what the interpreter printed, collected by the companion
  EXPECT_TRUE(contains(err.str(), "ValueError: broken companion")) << err.str();
}

TEST_F(PythonBridge, FileRunsInTheMainModule) {
  char path[] = "/tmp/zkpyXXXXXX.py";
  const int fd = mkstemps(path, 3);
  ASSERT_GE(fd, 0);
  // The script compares __file__ with its own path, written as a raw Python string, and so prints
  // True only if the runner set it.
  const std::string code = "file_value = 6 * 7\nprint(__file__ == r'" + std::string(path) + "')\n";
  ASSERT_EQ(write(fd, code.data(), code.size()), static_cast<ssize_t>(code.size()));
  close(fd);
  ZKPythonParser::run_file(path);
  std::remove(path);
  // The file's variables land where get_int_value looks, so 6 * 7 is found as 42 after the script
  // has ended.
  EXPECT_EQ(ZKPythonParser::get_int_value("file_value"), 42);
  ZKPythonParser::run_string("print('__file__' in globals())");  // set only while the file runs
  // True comes from the file, False from the line run after it.
  EXPECT_EQ(out.str(), "True\nFalse\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(PythonBridge, MissingFileIsReported) {
  const std::string text = python_error([] { ZKPythonParser::run_file("/no/such/script.py"); });
  EXPECT_TRUE(contains(text, "Python error: File: /no/such/script.py cannot be opened")) << text;
}

// A plain TEST without the fixture, since working out the path needs neither an interpreter nor
// captured streams.
TEST(PythonCompanionPath, FollowsTheProjectLayout) {
  struct Case {
    const char* folder;
    const char* expected;
  };
  const Case cases[] = {
      {"/work/build/bin/", "/work/build/bin/ZKPythonParser_Impl.py"},
      {"/opt/proj/x64/Release/", "/opt/proj/ZKPythonParser_Impl.py"},  // the project folder
      {"/opt/proj/x64/Debug/", "/opt/proj/ZKPythonParser_Impl.py"},
      {"/opt/proj/Release/", "/opt/proj/ZKPythonParser_Impl.py"},
      {"/opt/x64tools/bin/", "/opt/x64tools/bin/ZKPythonParser_Impl.py"},  // no x64 folder
  };
  // A trailing Release or Debug folder is dropped, and an x64 folder above it as well:
  // /opt/proj/x64/Release/ becomes /opt/proj/. Folder names count as a whole, so x64tools stays.
  for (const Case& c : cases) EXPECT_STREQ(ZKPyInstance::companion_script_path(c.folder), c.expected) << c.folder;
}

TEST_F(PythonBridge, AddedModuleFunctions) {
  // The import binds m in the main module, where the separate run_string calls below still find
  // it.
  ZKPythonParser::run_string("import added_py_module as m\nnumber = m.foo()\nshown = m.show(4)");
  EXPECT_EQ(ZKPythonParser::get_int_value("number"), 51);
  EXPECT_EQ(ZKPythonParser::get_int_value("shown"), 0);
  EXPECT_EQ(err.str(), "");

  struct Case {
    const char* code;
    const char* shown;
  };
  const Case wrong_calls[] = {
      {"m.show(1, 2)", "TypeError"},
      {"m.put_back_to_zkinp()", "TypeError"},
      {"m.put_back_to_zkinp('a', 'b')", "TypeError"},
      {"m.put_back_to_zkinp(5)", "TypeError"},
  };
  // Wrong arguments are Python errors, so they show up on zkerr and not as a 527.
  for (const Case& c : wrong_calls) {
    SCOPED_TRACE(c.code);
    err.str("");
    ZKPythonParser::run_string(c.code);
    EXPECT_TRUE(contains(err.str(), c.shown)) << err.str();
  }
  // None of the rejected calls may leave text behind, not even the one whose first argument was
  // valid.
  EXPECT_TRUE(ZKPythonParser::pending_put_back_string.IsEmpty());
}

TEST_F(PythonBridge, SelfTestReturnsZero) { EXPECT_EQ(test_python_parser_impl(), 0); }

}  // namespace
