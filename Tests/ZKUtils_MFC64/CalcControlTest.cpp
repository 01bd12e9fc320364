/*
 * Checks how a calculation control decides whether a stop request holds, and who owns the
 * confirmation it asks. A message box hook replaces the real box: it records text and type and
 * returns the next scripted answer, so no test waits for a user. The records and answers are
 * shared by the whole file and cleared before each test. A test therefore queues its answers
 * first, then calls the termination method, then looks at the recorded boxes.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "RegistryTestSupport.h"
#include "ZKUtils/ZKCalcControl.h"

namespace {

// The boxes shown and the answers given, in order.
std::vector<std::string> shown;
std::vector<UINT> types;
std::deque<int> answers;

int answer_box(LPCTSTR text, UINT type) {
  shown.emplace_back(text);
  types.push_back(type);
  // With no answer queued the reply is No, so an unexpected question refuses the stop.
  const int a = answers.empty() ? IDNO : answers.front();
  if (!answers.empty()) answers.pop_front();
  return a;
}

// A confirmation that owns data of its own: deleted through the base, its destructor runs.
class CountingConfirmation : public ZKStopConfirmation {
 public:
  // The counter is held by reference and must outlive the object, so tests declare it before the
  // control.
  explicit CountingConfirmation(int& deleted) : deleted_(deleted), own_text(new std::string("own")) {}
  ~CountingConfirmation() override {
    delete own_text;
    ++deleted_;
  }
  uint32_t confirm_stop() override { return 1; }

 private:
  int& deleted_;
  std::string* own_text;
};

class CalcControl : public ::testing::Test {
 protected:
  void SetUp() override {
    shown.clear();
    types.clear();
    answers.clear();
    // The previous hook is kept so that TearDown can put it back for later tests.
    old_hook = AfxSetMessageBoxHook(&answer_box);
  }
  void TearDown() override { AfxSetMessageBoxHook(old_hook); }
  AFX_MESSAGE_BOX_HOOK old_hook = nullptr;
};

TEST_F(CalcControl, WithoutConfirmationTheStopHolds) {
  ZKCalcControl control;
  EXPECT_EQ(control.get_termination_method(), 0u);
  control.set_termination(1, nullptr);
  EXPECT_EQ(control.call_termination_method(), 1);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(control.get_termination_method(), 1u);
}

TEST_F(CalcControl, QuestionsShowTheFirstTextOnceThenTheSecond) {
  ZKCalcControl control;
  control.set_termination(2, new ZKStopConfirmation("First?", "Second?"));
  // No, Yes, No must give 0, 1, 0. The first text is used up even though its answer was No.
  answers = {IDNO, IDYES, IDNO};
  EXPECT_EQ(control.call_termination_method(), 0);
  EXPECT_EQ(control.call_termination_method(), 1);
  EXPECT_EQ(control.call_termination_method(), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"First?", "Second?", "Second?"}));
  // The second button, No, is the default, so pressing Enter by accident does not stop the
  // analysis.
  for (UINT t : types) EXPECT_EQ(t, MB_YESNO | MB_DEFBUTTON2);

  ZKStopConfirmation defaults;
  defaults.confirm_stop();
  EXPECT_EQ(shown.back(), "Do you really want to interrupt the analysis?");
}

TEST_F(CalcControl, ConfirmationsAreOwnedAndDeletedWithTheirOwnDestructor) {
  int deleted = 0;
  {
    ZKCalcControl control;
    control.set_termination(1, new CountingConfirmation(deleted));
    EXPECT_EQ(control.call_termination_method(), 1);
    // Replacing a confirmation deletes the old one at once, also when the new one is null.
    control.set_termination(0, nullptr);
    EXPECT_EQ(deleted, 1);
    auto* kept = new CountingConfirmation(deleted);
    control.set_termination(1, kept);
    control.set_termination(3, kept);  // handing over the same one keeps it
    EXPECT_EQ(deleted, 1);
  }
  EXPECT_EQ(deleted, 2);
}

TEST_F(CalcControl, CopiesTakeTheMethodOnly) {
  int deleted = 0;
  ZKCalcControl source;
  source.set_termination(3, new CountingConfirmation(deleted));
  // The copy must not take over the pointer, or both controls would delete the same confirmation.
  ZKCalcControl copy(source);
  EXPECT_EQ(copy.get_termination_method(), 3u);
  EXPECT_EQ(copy.call_termination_method(), 1);  // no confirmation: no question
  EXPECT_TRUE(shown.empty());

  ZKCalcControl target;
  target.set_termination(1, new ZKStopConfirmation);
  // Assignment brings in method 3 but leaves the target's own confirmation in place.
  target = copy;
  EXPECT_EQ(target.get_termination_method(), 3u);
  answers = {IDNO};
  EXPECT_EQ(target.call_termination_method(), 0);  // its own confirmation asked
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(CalcControl, ArchiveHoldsTheMethodAlone) {
  ZKCalcControl stored;
  stored.set_termination(3, new ZKStopConfirmation);
  const zk_test::Bytes bytes = zk_test::store([&](CArchive& ar) { stored.Serialize(ar); });
  // The method is one 32-bit number, low byte first.
  EXPECT_EQ(bytes, (zk_test::Bytes{3, 0, 0, 0}));
  int deleted = 0;
  ZKCalcControl loaded;
  loaded.set_termination(1, new CountingConfirmation(deleted));
  zk_test::load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(loaded.get_termination_method(), 3u);
  // Loading replaces the method only; the confirmation set before it stays alive.
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(loaded.call_termination_method(), 1);  // the counting confirmation always confirms
}

}  // namespace
