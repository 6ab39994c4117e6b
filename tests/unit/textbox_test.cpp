// The text box without a keyboard: readkey would never yield a key, so the
// box must not wait for one.  Its key rules are driven in a real window
// (tests/e2e/text_box.sh).
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>

#include "presentation/draw.h"
#include "presentation/textbox.h"
#include "support/testdir.h"

TEST(TextBox, WithoutAKeyboardItCancelsAtOnce) {
  testsupport::headless_allegro();
  testsupport::enter_empty_dir();
  if (keyboard_driver) GTEST_SKIP() << "a keyboard is installed in this process";
  drawqueue.clear();
  buffer_rect(1, 2, 3, 4, 0, 1.0f);
  char text[16] = "typed";
  counter = 12;
  text_box(240, 200, 161, 35, text, 15, 0, "Save name:");
  EXPECT_STREQ(text, "_CANCEL_");
  EXPECT_EQ(counter.load(), 0);
  EXPECT_EQ(drawqueue.size(), 1u) << "the box leaves the caller's queue alone";
  EXPECT_EQ(testsupport::read_file("dordebug.txt"), "  text_box: no keyboard, cancelled\n");
  drawqueue.clear();
}
