/*
 * Checks the texts, copies and class records of the ZKException family. A full text is put
 * together from the class prefix, the module's message with its arguments filled in, the position
 * of an input stream if there is one, and a tail naming the source line, file and time stamp. The
 * tests build exceptions directly or raise them through the throw helpers, then compare the whole
 * text. Others cover the report hook, source names, assignment and GetErrorMessage(). Tests that
 * change the engine's input stream or report routine have to set them back themselves, since the
 * fixture restores only the command line.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Process.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFPExc.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// A fixed stamp makes the expected tails constant. The tests of the throw helpers pass
// __TIMESTAMP__ to tail() instead, because the helpers take the stamp of this source.
const char* const kStamp = "Mon Feb  2 16:22:54 2026";

// Builds the end of a full text. The line is unsigned, so a raise at line -1 has to be expected as
// 4294967295.
std::string tail(unsigned int line, const char* file, const char* stamp = kStamp) {
  return "\nSource line: " + std::to_string(line) + ", file: " + file + ", last modified at: " + stamp;
}

// An input stream over a text, standing at the given line with the text pending.
struct TextInput {
  // Must stay declared before the stream: members are built in this order and destroyed in
  // reverse, and the stream holds the address of the buffer.
  std::stringbuf buffer;
  ZKIStream stream;
  TextInput(int line, const char* name, const char* text) : buffer(text), stream(&buffer, name) {
    stream.line_number(line);
  }
};

ZKIStream* as_stream(TextInput& input) { return &input.stream; }

// Plain command line, default services; both put back afterwards.
class ExceptionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_line_ = zk::platform::command_line();
    zk::platform::set_command_line({"Test_ZKUtils_MFC64"});
  }
  void TearDown() override { zk::platform::set_command_line(saved_line_); }

 private:
  std::vector<std::string> saved_line_;
};

using ExceptionText = ExceptionFixture;

struct TextCase {
  const char* name;
  // Owned through the base pointer and destroyed with plain delete, so the auto-delete flag of the
  // exception plays no part here.
  std::unique_ptr<ZKException> exception;
  std::string expected;
};

TEST_F(ExceptionText, AssembledTextsOfTheFamily) {
  // Declared before the list of cases, so it outlives the exceptions that are built with a pointer
  // to its stream.
  TextInput input{7, "ZKIN", "1.2.3 2.0 3.0 ; NODE"};
  const char* file = "Sources/Mfc/load_zelto_dll";
  std::vector<TextCase> cases;
  // The constructor takes source line, file, stamp, module and message number, then the count of
  // inserted texts and the texts themselves. The count has to match what follows, because a
  // variable argument list carries no length.
  cases.push_back({"302 with the module's file as argument",
                   std::make_unique<ZKException>(153, file, kStamp, "ZKUtils_MFC", 302, 1, "libX64.so"),
                   "ZKException: Cannot load DLL: libX64.so" + tail(153, file)});
  cases.push_back({"number 0 shows its arguments after two blanks",
                   std::make_unique<ZKException>(5, file, kStamp, "ZKUtils_MFC", 0, 2, "first", "second"),
                   "ZKException:  first second" + tail(5, file)});
  cases.push_back({"a number without text: prefix, blank, tail",
                   std::make_unique<ZKException>(5, file, kStamp, "ZKUtils_MFC", 999, 1, "lost"),
                   "ZKException: " + tail(5, file)});
  cases.push_back({"no source file: no tail",
                   std::make_unique<ZKException>(5, nullptr, kStamp, "ZKUtils_MFC", 303, 1, "p != 0"),
                   "ZKException: Assertion error in expression: p != 0"});
  cases.push_back({"no arguments: placeholders stay",
                   std::make_unique<ZKException>(5, nullptr, nullptr, "ZKUtils_MFC", 303, 0),
                   "ZKException: Assertion error in expression: %1"});
  // The message reads "function %2 in DLL: %1", so the first argument, libA64.so, appears last and
  // the second, fn, appears first.
  cases.push_back({"two placeholders in their own order",
                   std::make_unique<ZKException>(9, file, kStamp, "ZKUtils_MFC", 305, 2, "libA64.so", "fn"),
                   "ZKException: Cannot find function fn in DLL: libA64.so" + tail(9, file)});
  cases.push_back({"line printed unsigned",
                   std::make_unique<ZKException>(-1, file, kStamp, "ZKUtils_MFC", 510, 0),
                   "ZKException: Execution broken by the user" + tail(4294967295u, file)});
  cases.push_back({"text with line breaks",
                   std::make_unique<ZKException>(3, file, kStamp, "ZKUtils_MFC", 514, 1, "stop"),
                   "ZKException: Execution broken by the user with message:\n\nstop\n\n" + tail(3, file)});
  cases.push_back({"a module without a table of its own reads this library's table",
                   std::make_unique<ZKException>(3, file, kStamp, "NoSuchModule", 303, 1, "x"),
                   "ZKException: Assertion error in expression: x" + tail(3, file)});
  cases.push_back({"allocation",
                   std::make_unique<ZKAllocExc>(44, "Sources/Include/MFC/ZKArrayBasicUM_Impl", kStamp,
                                                "ZKUtils_MFC", 401, 0),
                   "ZKAllocExc: Allocation of internal variable(s) failed." +
                       tail(44, "Sources/Include/MFC/ZKArrayBasicUM_Impl")});
  cases.push_back({"file", std::make_unique<ZKFileExc>(8, file, kStamp, "ZKUtils_MFC", 402, 1, "a.out"),
                   "ZKFileExc: Operation with file a.out failed." + tail(8, file)});
  cases.push_back({"floating point",
                   std::make_unique<ZKFPExc>(110, "Sources/ZKUtils/ZKFPExc_ComDef", kStamp, "ZKUtils_MFC", 802, 0),
                   "ZKFPExc: Floating point exception: Division by zero" + tail(110, "Sources/ZKUtils/ZKFPExc_ComDef")});
  cases.push_back({"unknown fault keeps its %x",
                   std::make_unique<ZKFPExc>(110, "Sources/ZKUtils/ZKFPExc_ComDef", kStamp, "ZKUtils_MFC", 910, 0),
                   "ZKFPExc: Unknown system exception %xl" + tail(110, "Sources/ZKUtils/ZKFPExc_ComDef")});
  // The position comes after the filled-in message and before the source tail. It quotes the line
  // number, the stream name and the text still waiting in the stream, which here is the whole
  // buffer.
  cases.push_back({"input error with the stream's position",
                   std::make_unique<ZKInpFExc>(31, "Sources/ZKUtils/ZKInpFExc_ComDef", kStamp, as_stream(input),
                                               "ZKUtils_MFC", 503, 1, "1.2.3"),
                   "ZKInpFExc: Illegal real number: 1.2.3, line: 7, file: ZKIN, data being processed:\n"
                   "1.2.3 2.0 3.0 ; NODE" +
                       tail(31, "Sources/ZKUtils/ZKInpFExc_ComDef")});
  const char* args[] = {"12x"};
  // Takes the arguments as an array and a count. With a null stream the position part is left out.
  cases.push_back({"input error without a stream, array form, trailing blank kept",
                   std::make_unique<ZKInpFExc>(31, file, kStamp, nullptr, "ZKUtils_MFC", 504, args, 1),
                   "ZKInpFExc: Illegal integer number: 12x " + tail(31, file)});
  for (const TextCase& c : cases) {
    EXPECT_EQ(std::string(c.exception->get_full_exception_msg()), c.expected) << c.name;
  }
}

TEST_F(ExceptionText, WhatGivesTheRawModuleText) {
  ZKException e(1, "f", kStamp, "ZKUtils_MFC", 302, 1, "x");
  // Neither the class prefix nor the arguments are applied here, so %1 stays visible even though
  // an argument was given.
  EXPECT_STREQ(e.what(), "Cannot load DLL: %1");
  EXPECT_STREQ(e.get_exception_class_msg(), "ZKException:");
  EXPECT_EQ(e.get_exception_id(), 302);
  EXPECT_STREQ(e.get_module_name(), "ZKUtils_MFC");

  TextInput input{2, "in.txt", "abc"};
  ZKInpFExc i(1, "f", kStamp, as_stream(input), "ZKUtils_MFC", 502, 0);
  // For an input error the raw text does include the stream position, unlike the plain exception
  // above.
  EXPECT_STREQ(i.what(), "Reached end of file, line: 2, file: in.txt, data being processed:\nabc");
}

TEST_F(ExceptionText, RaiseHelperNamesTheRaiseSite) {
  const std::string word = "1,5";
  int line = 0;
  // The engine's input selection: none, then a stream of its own at line 12.
  const int selected = ZKZeltoStreams::use_zkinp_id;
  ZKZeltoStreams::use_zkinp_id = 0;
  try {
    // The helper records the line it stands on, so the raise must stay on the line directly below.
    // The same holds for the other two places that set this variable.
    line = __LINE__ + 1;
    throw_zk(ZKInpFExc, 503, word);
  } catch (ZKInpFExc* e) {
    // Without a current input stream the text has no position.
    EXPECT_EQ(std::string(e->get_full_exception_msg()),
              "ZKInpFExc: Illegal real number: 1,5" +
                  tail(static_cast<unsigned>(line), "Tests/ZKUtils_MFC64/ExceptionTextTest", __TIMESTAMP__));
    // The helper throws a heap object by pointer, so the handler that ends its journey has to
    // release it.
    e->Delete();
  }

  ZKZeltoStreams::use_zkinp_id = selected;
  TextInput model{12, "model.inp", "rest of the line"};
  ZKIStream* const engine_input = ZKZeltoStreams::zkinp_ptr();
  // The accessor returns a reference, so this replaces the engine's own pointer. That pointer was
  // saved on the line above.
  ZKZeltoStreams::zkinp_ptr() = &model.stream;
  try {
    line = __LINE__ + 1;
    throw_zk(ZKInpFExc, 503, word);
  } catch (ZKInpFExc* e) {
    EXPECT_EQ(std::string(e->get_full_exception_msg()),
              "ZKInpFExc: Illegal real number: 1,5, line: 12, file: model.inp, data being processed:\n"
              "rest of the line" +
                  tail(static_cast<unsigned>(line), "Tests/ZKUtils_MFC64/ExceptionTextTest", __TIMESTAMP__));
    e->Delete();
  }
  // The model stream is a local object, so the engine must stop pointing at it before the test
  // ends.
  ZKZeltoStreams::zkinp_ptr() = engine_input;

  TextInput other{3, "other.inp", "x y"};
  try {
    // Names the stream explicitly instead of using the engine's current one, and the exception
    // then hands back that same pointer.
    throw_zk_in(as_stream(other), ZKInpFExc, 501);
  } catch (ZKInpFExc* e) {
    EXPECT_EQ(e->get_stream(), as_stream(other));
    e->Delete();
  }

  try {
    line = __LINE__ + 1;
    // A CString serves as an argument just as the std::string did above.
    throw_zk(ZKException, 303, CString("archive_version_id > 0"));
  } catch (ZKException* e) {
    EXPECT_EQ(std::string(e->get_full_exception_msg()),
              "ZKException: Assertion error in expression: archive_version_id > 0" +
                  tail(static_cast<unsigned>(line), "Tests/ZKUtils_MFC64/ExceptionTextTest", __TIMESTAMP__));
    e->Delete();
  }
}

TEST(ExceptionSourceName, PathFromTheProjectFolderWithoutExtension) {
  struct Case {
    const char* file;
    const char* name;
  };
  // The name starts at the last Sources or Tests folder: in /home/u/Sources/clone/Sources/Include
  // the first Sources is skipped. Only an extension on the last part is removed, so the dot in the
  // folder file.v2 stays, and a path without either folder is kept whole.
  const std::vector<Case> cases = {
      {"/work/main/Sources/ZKUtils/ZKInpFExc_ComDef.cpp", "Sources/ZKUtils/ZKInpFExc_ComDef"},
      {"../../Sources/MFC/create_default_object.cpp", "Sources/MFC/create_default_object"},
      {"/home/u/Sources/clone/Sources/Include/MFC/ZKObjectPtrUM_ComDef.h",
       "Sources/Include/MFC/ZKObjectPtrUM_ComDef"},
      {"/work/main/Tests/ZKUtils_MFC64/X.cpp", "Tests/ZKUtils_MFC64/X"},
      {"Sources/ZKUtils/ZKFPExc_ComDef", "Sources/ZKUtils/ZKFPExc_ComDef"},
      {"/elsewhere/file.v2/name", "/elsewhere/file.v2/name"},
  };
  for (const Case& c : cases) EXPECT_EQ(zk_source_name(c.file), c.name) << c.file;
}

// ---- report hook, copies, flags and records ----

struct HookCall {
  int calls = 0;
  int kind = 0;
  // Copies of the texts handed to the hook, so they can be checked after the call has returned.
  std::string module, text, args;
  int number = 0, n = 0;
};
HookCall hook_call;
int recording_hook(int kind, const char* module, int number, const char* text, const char** args, int n) {
  ++hook_call.calls;
  hook_call.kind = kind;
  hook_call.module = module ? module : "";
  hook_call.number = number;
  hook_call.text = text;
  hook_call.n = n;
  hook_call.args.clear();
  for (int i = 0; i < n; ++i) hook_call.args += std::string(args[i]) + ";";
  // The result becomes the report flag of the exception under construction; 0 means that no box
  // will be shown for it.
  return 0;
}

TEST_F(ExceptionText, ReportHookSeesTheTemplateAndSetsTheReportFlag) {
  // The record is global and counts calls, so it has to be cleared before the single expected
  // call.
  hook_call = HookCall{};
  // The message routine a host binds.
  ZKZeltoStreams::report_message_ptr = recording_hook;
  ZKException e(1, "f", kStamp, "ZKUtils_MFC", 305, 2, "libA64.so", "fn");
  EXPECT_EQ(hook_call.calls, 1);
  EXPECT_EQ(hook_call.kind, 2);
  EXPECT_EQ(hook_call.module, "ZKUtils_MFC");
  EXPECT_EQ(hook_call.number, 305);
  // The hook gets the prefix and the message with its placeholders unfilled; the arguments arrive
  // separately and in their given order.
  EXPECT_EQ(hook_call.text, "ZKException: Cannot find function %2 in DLL: %1");
  EXPECT_EQ(hook_call.args, "libA64.so;fn;");
  EXPECT_EQ(hook_call.n, 2);
  EXPECT_EQ(e.get_report_flag(), 0);

  // Unbinds the recorder, which also shows that the flag defaults to 1 when no routine is asked.
  ZKZeltoStreams::report_message_ptr = nullptr;
  ZKException plain(1, "f", kStamp, "ZKUtils_MFC", 305, 2, "libA64.so", "fn");
  EXPECT_EQ(plain.get_report_flag(), 1);
}

TEST_F(ExceptionText, CopiesAndAssignment) {
  ZKException src(1, "f", kStamp, "ZKUtils_MFC", 303, 1, "x");
  ZKException copy(src);
  EXPECT_EQ(copy.get_exception_id(), 303);
  EXPECT_EQ(copy.get_full_exception_msg(), src.get_full_exception_msg());
  EXPECT_EQ(copy.get_exception_msg(), src.get_exception_msg());
  EXPECT_STREQ(copy.get_module_name(), "ZKUtils_MFC");
  ZKException assigned;
  assigned = src;
  EXPECT_EQ(assigned.get_full_exception_msg(), src.get_full_exception_msg());

  TextInput a{1, "a", ""}, b{1, "b", ""};
  ZKInpFExc on_a(1, "f", kStamp, as_stream(a), "ZKUtils_MFC", 501, 0);
  ZKInpFExc also_on_a(1, "f", kStamp, as_stream(a), "ZKUtils_MFC", 502, 0);
  ZKInpFExc on_b(1, "f", kStamp, as_stream(b), "ZKUtils_MFC", 502, 0);
  ZKInpFExc copy_of_a(on_a);
  EXPECT_EQ(copy_of_a.get_stream(), as_stream(a));
  // Both sides refer to stream a, so the assignment is allowed and the number changes from 502 to
  // 501.
  also_on_a = on_a;
  EXPECT_EQ(also_on_a.get_exception_id(), 501);
  try {
    // An input error stays tied to the stream it was built with. Assigning from one on another
    // stream raises assertion 303, with the failed comparison as its argument.
    on_b = on_a;
    ADD_FAILURE() << "assignment across streams must fail";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    // The short message keeps the placeholder; the failed expression is filled in only in the full
    // text.
    EXPECT_EQ(std::string(e->get_exception_msg()), "Assertion error in expression: %1");
    EXPECT_NE(std::string(e->get_full_exception_msg())
                  .find("ZKException: Assertion error in expression: &src.stream_ref == &stream_ref"),
              std::string::npos);
    e->Delete();
  }
}

TEST_F(ExceptionText, AutoDeleteFlagsAndClassRecords) {
  struct Case {
    const char* name;
    std::unique_ptr<ZKException> e;
    // MFC's Delete() frees the object only if this flag is set, so a heap object whose flag is
    // FALSE has to be released some other way.
    BOOL auto_delete;
    const char* class_name;
    CRuntimeClass* base;
  };
  std::vector<Case> cases;
  cases.push_back({"ZKException", std::make_unique<ZKException>(1, "f", kStamp, "ZKUtils_MFC", 401, 0), TRUE,
                   "ZKException", RUNTIME_CLASS(CException)});
  cases.push_back({"ZKAllocExc", std::make_unique<ZKAllocExc>(1, "f", kStamp, "ZKUtils_MFC", 401, 0), FALSE,
                   "ZKAllocExc", RUNTIME_CLASS(ZKException)});
  cases.push_back({"ZKFileExc", std::make_unique<ZKFileExc>(1, "f", kStamp, "ZKUtils_MFC", 402, 0), FALSE,
                   "ZKFileExc", RUNTIME_CLASS(ZKException)});
  cases.push_back({"ZKFPExc", std::make_unique<ZKFPExc>(1, "f", kStamp, "ZKUtils_MFC", 802, 0), TRUE, "ZKFPExc",
                   RUNTIME_CLASS(ZKException)});
  cases.push_back({"ZKInpFExc", std::make_unique<ZKInpFExc>(1, "f", kStamp, nullptr, "ZKUtils_MFC", 501, 0),
                   TRUE, "ZKInpFExc", RUNTIME_CLASS(ZKException)});
  // Default construction leaves the flag off, although the same class built with the full argument
  // list has it on.
  cases.push_back({"flag-only default", std::make_unique<ZKException>(), FALSE, "ZKException",
                   RUNTIME_CLASS(CException)});
  for (const Case& c : cases) {
    EXPECT_EQ(c.e->m_bAutoDelete, c.auto_delete) << c.name;
    CRuntimeClass* record = c.e->GetRuntimeClass();
    EXPECT_STREQ(record->m_lpszClassName, c.class_name) << c.name;
    // Schema 0xFFFF and a null create function are what MFC records for a class that has run-time
    // type information but can be neither serialized nor created by name.
    EXPECT_EQ(record->m_wSchema, 0xFFFFu) << c.name;
    EXPECT_EQ(record->m_pfnCreateObject, nullptr) << c.name;
    EXPECT_EQ(record->m_pfnGetBaseClass(), c.base) << c.name;
  }
  ZKException empty;
  EXPECT_EQ(empty.get_exception_id(), 0);
  EXPECT_TRUE(empty.get_full_exception_msg().IsEmpty());
  EXPECT_EQ(empty.get_report_flag(), 1);
  EXPECT_EQ(empty.get_module_name(), nullptr);
  // This form takes just the fault number, so there is no module name to return.
  ZKFPExc bare(805u);
  EXPECT_EQ(bare.get_exception_id(), 805);
  EXPECT_EQ(bare.get_module_name(), nullptr);
}

TEST_F(ExceptionText, GetErrorMessageCopiesWithoutTerminator) {
  ZKException e(1, nullptr, nullptr, "ZKUtils_MFC", 511, 0);  // "ZKException: Undefined list"
  // One byte longer than the size passed below, so a write past the limit would show. With a size
  // of 10, nine characters are copied and bytes 10 and 11 keep their fill.
  char buffer[11];
  std::memset(buffer, '#', sizeof(buffer));
  // Starts at a value other than 0, so the check can tell that the call really wrote the help
  // context.
  UINT help = 77;
  EXPECT_EQ(e.GetErrorMessage(buffer, 10, &help), TRUE);
  EXPECT_EQ(std::string(buffer, 11), "ZKExcepti##");
  EXPECT_EQ(help, 0u);

  char wide[40];
  std::memset(wide, '#', sizeof(wide));
  e.GetErrorMessage(wide, sizeof(wide));
  // The text has 27 characters, and the 28th is still the fill character. No terminating zero is
  // written even when there is room, so a caller has to clear or terminate the buffer itself.
  EXPECT_EQ(std::string(wide, 28), "ZKException: Undefined list#");
}

}  // namespace
