/*
 * Checks what reaches the message stream, the error stream and the message box when an exception
 * is reported. The fixture points the engine's streams at string buffers and hooks the message
 * box, so a test reports something and then compares the buffers with the recorded boxes. Silent
 * mode, a report flag of 0 and the parallel-loop counter are the conditions that withhold a box.
 * The last test covers the guarded call, which reports an exception before passing it on or
 * replacing it. Streams, boxes and the counter are shared between tests, so SetUp() and TearDown()
 * have to reset them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Process.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFPExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

std::ostringstream message_out, error_out;

std::vector<std::string> boxes;
// Takes the place of the real box, so no test waits for a user. The modality check applies to
// every box that any of these tests raises.
int recording_box(LPCTSTR text, UINT type) {
  boxes.push_back(text);
  EXPECT_TRUE(type & MB_SYSTEMMODAL);
  return IDOK;
}

// The engine's message and error streams bound to strings (as a host binds them to
// files), boxes recorded, a given command line.
class ExceptionReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current values have to be saved before the lines below replace them, because TearDown()
    // restores from these members.
    saved_line_ = zk::platform::command_line();
    saved_message_ = ZKZeltoStreams::zkmsg_ptr;
    saved_error_ = ZKZeltoStreams::zkerr_ptr;
    saved_report_ = ZKZeltoStreams::report_message_ptr;
    ZKZeltoStreams::zkmsg_ptr = &message_out;
    ZKZeltoStreams::zkerr_ptr = &error_out;
    // With no report routine bound, a new exception keeps report flag 1 and may show its box; a
    // routine that returns 0 would withhold it.
    ZKZeltoStreams::report_message_ptr = nullptr;
    message_out.str("");
    error_out.str("");
    boxes.clear();
    saved_hook_ = AfxSetMessageBoxHook(recording_box);
    use_command_line(false);
  }
  void TearDown() override {
    AfxSetMessageBoxHook(saved_hook_);
    // One test sets this counter to 1. Left that way, it would suppress the boxes of the tests
    // that follow.
    ZKException::number_of_mthread_exceptions = 0;
    ZKZeltoStreams::zkmsg_ptr = saved_message_;
    ZKZeltoStreams::zkerr_ptr = saved_error_;
    ZKZeltoStreams::report_message_ptr = saved_report_;
    zk::platform::set_command_line(saved_line_);
  }
  static void use_command_line(bool silent) {
    std::vector<std::string> line = {"Test_ZKUtils_MFC64"};
    if (silent) line.push_back("/SILENT");  // switches are read lower-cased
    zk::platform::set_command_line(line);
  }

 private:
  std::vector<std::string> saved_line_;
  std::ostream* saved_message_ = nullptr;
  std::ostream* saved_error_ = nullptr;
  zk_report_message_fn saved_report_ = nullptr;
  AFX_MESSAGE_BOX_HOOK saved_hook_ = nullptr;
};

// Full text of message 511 when the exception has no source file, and therefore no source line at
// its end.
const char* const kText = "ZKException: Undefined list";

TEST_F(ExceptionReport, VirtualReportPrefixesTheStoredTextEachTime) {
  ZKException e(1, nullptr, nullptr, "ZKUtils_MFC", 511, 0);
  EXPECT_EQ(e.ReportError(), 0);
  const std::string once = std::string("(Thread 1) ") + kText;
  EXPECT_EQ(message_out.str(), "\n" + once + "\n");
  EXPECT_EQ(error_out.str(), "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], once);

  e.ReportError();
  // Reporting writes the prefix into the stored text, so a second report of the same object
  // carries it twice.
  EXPECT_EQ(std::string(e.get_full_exception_msg()), "(Thread 1) " + once);
  EXPECT_EQ(boxes.back(), "(Thread 1) " + once);

  ZKException x(1, nullptr, nullptr, "ZKUtils_MFC", 511, 0);
  x.ReportError(" while reading", MB_OK, 0);
  // The extra text goes directly after the message with no separator, so the caller supplies the
  // leading blank.
  EXPECT_EQ(boxes.back(), once + " while reading");
}

TEST_F(ExceptionReport, BoxesAreWithheld) {
  // A report flag of 0 (from the report hook) shows no box; nor does a failed parallel loop.
  ZKException e(1, nullptr, nullptr, "ZKUtils_MFC", 511, 0);
  ZKException flagged = e;
  // A derived class clears the flag on its own copy, so the original exception keeps a flag of 1.
  struct Withheld : ZKException {
    explicit Withheld(const ZKException& e) : ZKException(e) { report_flag = 0; }
  } no_box(e);
  no_box.ReportError();
  EXPECT_TRUE(boxes.empty());
  // Only the box is withheld; the text still goes to the message stream.
  EXPECT_NE(message_out.str().find(kText), std::string::npos);

  // This copy still has its report flag set, so the counter alone must hold back the box. The
  // static form obeys the counter too.
  ZKException::number_of_mthread_exceptions = 1;
  flagged.ReportError();
  ZKException::ReportError("plain");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ExceptionReport, SilentReportsGoToTheErrorStream) {
  use_command_line(true);
  ZKException e(1, nullptr, nullptr, "ZKUtils_MFC", 511, 0);
  e.ReportError();
  const std::string block = std::string("\n(Thread 1) ") + kText + "\n";
  EXPECT_EQ(error_out.str(), block);
  EXPECT_EQ(message_out.str(), block);  // another stream than the error stream
  EXPECT_TRUE(boxes.empty());

  // Message and error stream the same: written once.
  error_out.str("");
  // With both pointers on one stream, a second write would show up as a doubled block.
  ZKZeltoStreams::zkmsg_ptr = &error_out;
  ZKException f(1, nullptr, nullptr, "ZKUtils_MFC", 511, 0);
  f.ReportError();
  EXPECT_EQ(error_out.str(), block);

  // The static forms write the error stream only.
  ZKZeltoStreams::zkmsg_ptr = &message_out;
  message_out.str("");
  error_out.str("");
  ZKException::ReportError("text");
  EXPECT_EQ(error_out.str(), "\n(Thread 1) Exception: text\n");
  EXPECT_EQ(message_out.str(), "");
}

TEST_F(ExceptionReport, StaticFormsForOtherExceptions) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to a plain function pointer.
    int (*report)();
    // Holds the text exactly as the box shows it; the stream version adds a line break before and
    // after.
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a text", [] { return ZKException::ReportError("disk full"); }, "(Thread 1) Exception: disk full"},
      {"a standard exception and an extra text",
       [] { return ZKException::ReportError(std::runtime_error("bad size"), " in reader"); },
       "(Thread 1) Exception: bad size in reader"},
      {"a standard exception alone", [] { return ZKException::ReportError(std::runtime_error("bad"), nullptr); },
       "(Thread 1) Exception: bad"},
      {"a class-library exception with trailing blanks removed",
       [] {
         ZKException e(1, nullptr, nullptr, "ZKUtils_MFC", 511, 0);
         return ZKException::ReportError(&e, "!");
       },
       std::string("(Thread 1) Exception: ") + kText + "!"},
  };
  for (const Case& c : cases) {
    message_out.str("");
    EXPECT_EQ(c.report(), 0) << c.name;
    EXPECT_EQ(message_out.str(), "\n" + c.text + "\n") << c.name;
    EXPECT_EQ(boxes.back(), c.text) << c.name;
  }

  // Class-library messages are read up to 400 characters.
  const std::string long_arg(450, 'a');
  ZKException e(1, nullptr, nullptr, "ZKUtils_MFC", 200, 1, long_arg.c_str());
  message_out.str("");
  ZKException::ReportError(&e, nullptr);
  // The class prefix counts towards the limit: "ZKException: " takes 13 characters, which leaves
  // room for 387 of the 450 letters.
  EXPECT_EQ(message_out.str(), "\n(Thread 1) Exception: " + ("ZKException: " + long_arg).substr(0, 400) + "\n");
}

}  // namespace

namespace {

// What a guarded call let out: the exception raised and the boxes reported on the way.
struct Escaped {
  // Whoever receives the result has to delete this exception, because run_guarded() only catches
  // it and passes the pointer on.
  ZKFPExc* fault = nullptr;
  bool other = false;
};

// The specific handler has to come before the catch-all, or a fault would be recorded as another
// exception. If both fields keep their defaults, the call returned normally.
template <class Call>
Escaped run_guarded(const char* where, const char* others_module, Call call) {
  Escaped out;
  try {
    zk_fp_guarded(where, others_module, call);
  } catch (ZKFPExc* fault) {
    out.fault = fault;
  } catch (...) {
    out.other = true;
  }
  return out;
}

}  // namespace

// A floating-point fault is reported with the place and its own text cut to 199 characters
// and goes on as itself; any other exception becomes fault 200 of the given module after an
// "Unhandled exception" report, or, without a module, passes on unreported.
TEST_F(ExceptionReport, GuardedCallsReportFaultsAndReplaceOtherExceptions) {
  // Kept in a variable so that the test can check that the same object comes out of the guard, not
  // a copy or a replacement.
  ZKFPExc* raised = new ZKFPExc(1, nullptr, nullptr, "ZKUtils_MFC", 511, 0);
  Escaped out = run_guarded("fatigue damage calculation", "ZKUtils_MFC", [&] { throw raised; });
  EXPECT_EQ(out.fault, raised);
  ASSERT_EQ(boxes.size(), 1u);
  // Copied into a string of its own, which does not depend on the exception deleted below.
  const std::string own = static_cast<const char*>(raised->get_exception_msg());
  EXPECT_EQ(boxes[0], "(Thread 1) Exception: in fatigue damage calculation\n" + own.substr(0, 199));
  delete raised;

  boxes.clear();
  out = run_guarded("fatigue damage calculation", "ZKUtils_MFC", [] { throw std::runtime_error("bad"); });
  // Has to be an assertion that ends the test, since the next lines use the pointer.
  ASSERT_NE(out.fault, nullptr);
  EXPECT_EQ(out.fault->get_exception_id(), 200);
  EXPECT_STREQ(out.fault->get_module_name(), "ZKUtils_MFC");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "(Thread 1) Exception: Unhandled exception in fatigue damage calculation");
  delete out.fault;

  boxes.clear();
  out = run_guarded("compute_fatigue_max_fract_strain", nullptr, [] { throw std::runtime_error("bad"); });
  EXPECT_EQ(out.fault, nullptr);
  EXPECT_TRUE(out.other);
  EXPECT_TRUE(boxes.empty());

  // When nothing is thrown, the result of the call comes back through the guard unchanged.
  EXPECT_EQ(zk_fp_guarded("x", nullptr, [] { return 7; }), 7);
}
