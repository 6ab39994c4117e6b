// The text box without a keyboard: readkey would never yield a key, so the
// box must not wait for one.  Its key rules are driven in a real window
// (tests/e2e/text_box.sh).
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "layout_support.h"
#include "presentation/draw.h"
#include "presentation/textbox.h"
#include "support/own_process.h"
#include "support/testdir.h"

TEST(TextBox, WithoutAKeyboardItCancelsAtOnce) {
  if (!testsupport::in_own_process()) return;
  testsupport::headless_allegro();
  testsupport::enter_empty_dir();
  ASSERT_EQ(keyboard_driver, nullptr);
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

// A box asked for without a click opens as it is asked: keys pressed before
// then (a game key the screen behind never read) are not typed into it, and
// without a keyboard it closes as Esc would.
TEST(TextBox, KeysFromBeforeABoxOpenedWithoutAClickAreNotInIt) {
  if (!testsupport::in_own_process()) return;
  testsupport::headless_allegro();
  testsupport::enter_empty_dir();
  ASSERT_EQ(keyboard_driver, nullptr);
  for (char c : std::string("ab")) feed_key(c, KEY_A + c - 'a');
  feed_key(13, KEY_ENTER);
  char text[16] = "";
  text_box(240, 200, 161, 35, text, 15, 0, "Save name:");
  EXPECT_STREQ(text, "_CANCEL_");
}

// Every box the game opens, measured with the game's font: the prompt and a
// line of any printable characters stand inside the box's 2-pixel outline,
// one clear of the other.
TEST(TextBox, PromptAndLineStayInsideEveryCallersBox) {
  testsupport::headless_allegro();
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  std::string every;
  for (char c = ' '; c < 127; c++) every += c;
  struct box {
    const char* caller;
    int y, h;
    const char* prompt;  // "" for none
  } boxes[] = {
      {"save dialog", 200, 35, "Name your saved game"},
      {"map name", 200, 20, ""},
      {"profile name", 200, 40, "Name the AI profile:"},
      {"officer's name", 200, 40, "Player Name:"},
      {"officer's description", 200, 40, "Player Description:"},
      {"power name", 200, 40, "Power Name:"},
  };
  for (const box& b : boxes) {
    const layouttest::rect inside{0, b.y + 2, 1000, b.y + b.h - 2};
    const bool prompted = b.prompt[0] != 0;
    layouttest::rect line;
    ASSERT_TRUE(normal.InkBox(every, line.l, line.t, line.r, line.b));
    const int base = text_baseline(normal, text_box_text_top(b.y, prompted));
    line.t += base;
    line.b += base;
    line.l = line.r = 0;
    EXPECT_TRUE(line.inside(inside)) << b.caller << ": the line inks " << line;
    if (!prompted) continue;
    layouttest::rect prompt;
    ASSERT_TRUE(normal.InkBox(b.prompt, prompt.l, prompt.t, prompt.r, prompt.b));
    const int pbase = text_baseline(normal, text_box_prompt_top(b.y));
    prompt.t += pbase;
    prompt.b += pbase;
    prompt.l = prompt.r = 0;
    EXPECT_TRUE(prompt.inside(inside)) << b.caller << ": the prompt inks " << prompt;
    EXPECT_LE(prompt.b, line.t) << b.caller << ": the prompt's rows run into the line's";
  }
}
