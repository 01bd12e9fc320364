/*
 * Checks how ZKZeltoStreams::message builds a text, routes it to the error and message streams,
 * and counts issues until it suppresses them. The counters in msgs_count and the hook pointer are
 * static, so the fixture empties or resets them around each test to keep one test's issues out of
 * the next. Tests issue messages, compare the returned text, then compare what each stream
 * received. Where earlier issues only bring a counter up to its limit, streams.clear() drops their
 * output before the part that is compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RegistryTestSupport.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The two notes differ only in the blank before the exclamation marks. Whole stream contents are
// compared, so each stream needs its own constant.
const char kErrNote[] =
    "\n         The previous message was issued too many times and has been suppressed in rest of the analysis!!!!";
const char kMsgNote[] =
    "\n         The previous message was issued too many times and has been suppressed in rest of the analysis !!!!";

class Message : public ::testing::Test {
 protected:
  void SetUp() override {
    zk_test::register_test_host();
    ZKZeltoStreams::msgs_count.RemoveAll();
  }
  void TearDown() override {
    ZKZeltoStreams::msgs_count.RemoveAll();
    ZKZeltoStreams::report_message_ptr = nullptr;
  }
  // The line decides whether the issue counts: 0 leaves it uncounted, 5 counts toward suppression.
  // File and date stay null, so no source suffix is expected even with a nonzero line.
  static CString issue(int line, int number, const char* arg, const char* module = "ZKTestHost") {
    return ZKZeltoStreams::message(line, nullptr, nullptr, module, number, 1, arg);
  }
  zk_test::CapturedStreams streams;
};

TEST_F(Message, RoutingByNumber) {
  struct Case {
    int number;
    const char* err;
    const char* msg;
  };
  // Neighbouring numbers sit on both sides of each routing border: 799/800, 6999/7000 and
  // 7999/8000.
  const std::vector<Case> cases = {
      {799, "\ntext 799 A", ""},
      {800, "\nA", "\nA"},  // 800 takes its first argument as the whole text
      {801, "\ntext 801 A", "\ntext 801 A"},
      {6999, "\ntext 6999 A", "\ntext 6999 A"},
      {7000, "\ntext 7000 A", ""},
      {7999, "\ntext 7999 A", ""},
      {8000, "\ntext 8000 A", "\ntext 8000 A"},
  };
  for (const Case& c : cases) {
    streams.clear();
    const CString text = issue(0, c.number, "A");
    EXPECT_EQ(streams.err(), c.err) << c.number;
    EXPECT_EQ(streams.msg(), c.msg) << c.number;
    // The streams get a newline before the text and the caller does not, so substr(1) drops it
    // from the expected value.
    EXPECT_EQ(std::string(text.GetString()), std::string(c.err).substr(1)) << c.number;
  }
}

TEST_F(Message, SourceSuffixGoesToTheErrorStreamOnly) {
  const CString text = ZKZeltoStreams::message(12, "Sources/X/file", "Mon Jan  5 10:00:00 2026", "ZKTestHost", 8001, 2,
                                               "one", "two");
  EXPECT_EQ(text, "one and two");
  EXPECT_EQ(streams.err(), "\none and two (Source line: 12, file: Sources/X/file, last modified at: Mon Jan  5 "
                           "10:00:00 2026)");
  EXPECT_EQ(streams.msg(), "\none and two");
}

TEST_F(Message, FirstArgumentOf700IsTheTextAndLongTextsAreCut) {
  EXPECT_EQ(issue(0, 700, "exactly this"), "exactly this");
  // One character over the limit of 350. The cut text is 350 characters plus a 10-character
  // marker, so the 360 returned are more than the 351 passed in.
  const std::string long_text(351, 'w');
  const CString cut = issue(0, 700, long_text.c_str());
  EXPECT_EQ(std::string(cut.GetString()), std::string(350, 'w') + "  ...     ");
  const std::string fits(350, 'v');
  EXPECT_EQ(std::string(issue(0, 700, fits.c_str()).GetString()), fits);
}

TEST_F(Message, TheTwentiethIssueIsFollowedByTheNoteAndLaterOnesAreSuppressed) {
  for (int i = 1; i <= 19; ++i) EXPECT_EQ(issue(5, 8000, "B"), "text 8000 B") << i;
  streams.clear();
  EXPECT_EQ(issue(5, 8000, "B"), "text 8000 B");
  EXPECT_EQ(streams.err(), std::string("\ntext 8000 B") + kErrNote);
  EXPECT_EQ(streams.msg(), std::string("\ntext 8000 B") + kMsgNote);
  streams.clear();
  EXPECT_EQ(issue(5, 8000, "B"), "Message suppressed.");
  EXPECT_EQ(issue(6, 8000, "C"), "Message suppressed.");  // any call site, any arguments
  EXPECT_EQ(streams.err(), "");
  EXPECT_EQ(streams.msg(), "");
  // Another number, and the same number after the counters were emptied, print again.
  EXPECT_EQ(issue(5, 7000, "B"), "text 7000 B");
  ZKZeltoStreams::msgs_count.RemoveAll();
  EXPECT_EQ(issue(5, 8000, "B"), "text 8000 B");
}

TEST_F(Message, ErrorOnlyNumbersGetTheNoteOnTheErrorStreamOnly) {
  for (int i = 1; i <= 19; ++i) issue(5, 7000, "B");
  streams.clear();
  issue(5, 7000, "B");
  EXPECT_EQ(streams.err(), std::string("\ntext 7000 B") + kErrNote);
  EXPECT_EQ(streams.msg(), "");
}

TEST_F(Message, UncountedMessagesAreNeverSuppressed) {
  for (int i = 1; i <= 25; ++i) {
    EXPECT_EQ(issue(0, 7000, "B"), "text 7000 B") << "no source line, issue " << i;
    EXPECT_EQ(issue(5, 7000, "B", "ZKNotRegisteredModule"), "") << "unregistered module, issue " << i;
  }
  EXPECT_EQ(zk_test::count_of(streams.err(), "\ntext 7000 B"), 25);
  // Only the registry's own warning about the unknown module is counted.
  for (const ZKMasterSlavePair<int, int>& entry : ZKZeltoStreams::msgs_count)
    EXPECT_EQ(entry.master_val / 100, 702);
}

TEST_F(Message, CountersAreKeyedByNumberAndModuleIndex) {
  issue(3, 7000, "B");
  issue(3, 7000, "B");
  const int index = ZKModuleStateData::find_module("ZKTestHost") + 1;
  ASSERT_EQ(ZKZeltoStreams::msgs_count.GetSize(), 1);
  // The key packs number and one-based module index into one int: index 2 gives 7000 * 100 + 2 =
  // 700002. Dividing by 100 gives the number back while the index stays below 100.
  EXPECT_EQ(ZKZeltoStreams::msgs_count[0].master_val, 7000 * 100 + index);
  EXPECT_EQ(ZKZeltoStreams::msgs_count[0].slave_val, 2);
}

TEST_F(Message, ArrayFormLeavesTheTextEmptyWithoutArguments) {
  EXPECT_EQ(ZKZeltoStreams::message(0, nullptr, nullptr, "ZKTestHost", 8001, static_cast<const char* const*>(nullptr), 2),
            "");
  const char* args[] = {"p", "q"};
  EXPECT_EQ(ZKZeltoStreams::message(0, nullptr, nullptr, "ZKTestHost", 8001, args, 2), "p and q");
}

int nesting = 0;
// Messages call the hook with -999 (exceptions with 2): each message issues another one.
int nest_again(int kind, const char*, int, const char*, const char**, int) {
  // Exceptions reach this same hook with 2. Answering them with another message would nest further
  // while the abort itself is being raised.
  if (kind != -999) return 1;
  ++nesting;
  ZKZeltoStreams::message(0, nullptr, nullptr, "ZKTestHost", 7000, 1, "again");
  return 1;
}

TEST_F(Message, MoreThanFiveNestedLevelsAbort) {
  ZKZeltoStreams::report_message_ptr = &nest_again;
  nesting = 0;
  ZKException* error = nullptr;
  ::testing::internal::CaptureStderr();
  try {
    issue(0, 7000, "start");
  } catch (ZKException* e) {
    error = e;
  }
  // Capturing ends and the hook is removed before the first ASSERT, which would leave the test at
  // once on failure.
  const std::string stderr_text = ::testing::internal::GetCapturedStderr();
  ZKZeltoStreams::report_message_ptr = nullptr;
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->get_exception_id(), 303);
  error->Delete();
  // "start" runs at depth 1, and hook run n issues a message at depth n + 1. The fifth run asks
  // for depth 6, which aborts before the hook is called again.
  EXPECT_EQ(nesting, 5);
  EXPECT_NE(stderr_text.find("Error: Routine message(..) called recurrently to many times; depth >5; abort the "
                             "execution"),
            std::string::npos);
  // The depth is back: a message prints normally again.
  streams.clear();
  EXPECT_EQ(issue(0, 7000, "after"), "text 7000 after");
}

}  // namespace
