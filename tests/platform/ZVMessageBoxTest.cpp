// The error box: a replaced handler and the default that writes to standard error.
#include "platform/ZVMessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ZVMessageBoxTest, ReplacedHandlerGetsOwnerCaptionAndText) {
  void* seenOwner = nullptr;
  std::u16string seenCaption, seenText;
  int owner = 0;
  zv::MessageBoxHandler previous =
      zv::SetMessageBoxHandler([&](void* o, std::u16string_view caption, std::u16string_view text) {
        seenOwner = o;
        // Assigning the view to a string copies the characters, so the checks after the call do
        // not depend on how long the view's text lives.
        seenCaption = caption;
        seenText = text;
      });
  zv::ShowErrorMessageBox(&owner, u"Caption", u"Error: disk full");
  // The lambda refers to locals of this test, so it must be taken out before they go.
  zv::SetMessageBoxHandler(previous);
  EXPECT_EQ(seenOwner, &owner);
  EXPECT_EQ(seenCaption, u"Caption");
  EXPECT_EQ(seenText, u"Error: disk full");
}

TEST(ZVMessageBoxTest, DefaultWritesCaptionAndTextToStandardError) {
  // Null selects the default, whichever handler was set before.
  zv::SetMessageBoxHandler(nullptr);
  testing::internal::CaptureStderr();
  zv::ShowErrorMessageBox(nullptr, u"Lib 1.6", u"Error: caf\u00e9");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Lib 1.6: Error: caf\xc3\xa9\n");
}

}  // namespace
