/*
 * Checks the message box used without a display: it writes caption and text to stderr and answers
 * by the button set, unless a hook is installed that takes the call and supplies the answer.
 */
#include "Platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace zp = zk::platform;

namespace {

// A global record, since the hook is a plain function pointer and can't capture a local.
struct seen_box {
  std::string text, caption;
  unsigned type = 0;
} last_box;

int recording_hook(const char* text, const char* caption, unsigned type) {
  last_box = {text, caption, type};
  // The headless box answers yes to a yes/no question, so a no proves that the hook was asked.
  return zp::id_no;
}

TEST(MessageBox, HeadlessBoxAnswersAsTheBatchModes) {
  struct Case {
    unsigned type;
    int answer;
  };
  // Icon and modality bits share the word with the button choice and must not change the answer:
  // mb_yesno with mb_iconwarning is 0x34 and still gives yes.
  const Case cases[] = {
      {zp::mb_ok, zp::id_ok},
      {zp::mb_okcancel, zp::id_ok},
      {zp::mb_yesno, zp::id_yes},
      {zp::mb_yesnocancel, zp::id_yes},
      {zp::mb_yesno | zp::mb_iconwarning, zp::id_yes},
      {zp::mb_ok | zp::mb_iconerror | zp::mb_systemmodal, zp::id_ok},
      {zp::mb_iconinformation, zp::id_ok},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    int answer = zp::message_box("Do you really want to interrupt analysis?", "Morvane", c.type);
    std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer) << c.type;
    EXPECT_EQ(written, "Morvane: Do you really want to interrupt analysis?\n") << c.type;
  }
}

TEST(MessageBox, ValuesAreThoseOfWindows) {
  EXPECT_EQ(zp::mb_ok, 0u);
  EXPECT_EQ(zp::mb_okcancel, 1u);
  EXPECT_EQ(zp::mb_yesno, 4u);
  EXPECT_EQ(zp::mb_iconerror, 0x10u);
  EXPECT_EQ(zp::mb_iconwarning, 0x30u);
  EXPECT_EQ(zp::mb_iconinformation, 0x40u);
  EXPECT_EQ(zp::mb_systemmodal, 0x1000u);
  EXPECT_EQ(zp::id_ok, 1);
  EXPECT_EQ(zp::id_cancel, 2);
  EXPECT_EQ(zp::id_yes, 6);
  EXPECT_EQ(zp::id_no, 7);
}

TEST(MessageBox, HookTakesOverAndCanBeRemoved) {
  zp::message_box_hook before = zp::set_message_box_hook(recording_hook);
  EXPECT_EQ(zp::message_box("text", "caption", zp::mb_yesno | zp::mb_iconerror), zp::id_no);
  EXPECT_EQ(last_box.text, "text");
  EXPECT_EQ(last_box.caption, "caption");
  EXPECT_EQ(last_box.type, zp::mb_yesno | zp::mb_iconerror);
  // Setting a hook returns the one it replaces. The checks after this rely on "before" being no
  // hook, so that output goes to stderr again.
  EXPECT_EQ(zp::set_message_box_hook(before), recording_hook);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(zp::message_box("t", "c", zp::mb_yesno), zp::id_yes);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "c: t\n");
}

}  // namespace
