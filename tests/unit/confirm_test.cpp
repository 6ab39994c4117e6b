// The box that asks before something of the player's is lost: what Enter
// answers, what it shows lit, and which keys count as an answer at all.
#include <allegro.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "presentation/confirm.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "support/testdir.h"

namespace {

// A keyboard buffer of the test's own, read through Allegro's hooks: what a
// key typed quicker than a tick leaves, with key[] never seeing it down.
struct typed_keys {
  KEYBOARD_DRIVER driver{};
  static std::deque<int>& keys() {
    static std::deque<int> q;
    return q;
  }
  static int waiting() { return keys().empty() ? FALSE : TRUE; }
  static int next() {
    if (keys().empty()) return 0;
    const int k = keys().front();
    keys().pop_front();
    return k;
  }
  typed_keys() {
    install_keyboard_hooks(waiting, next);
    keyboard_driver = &driver;
  }
  ~typed_keys() {
    keyboard_driver = nullptr;
    install_keyboard_hooks(nullptr, nullptr);
    keys().clear();
  }
  static void type(int scancode, int ascii) { keys().push_back((scancode << 8) | ascii); }
};

class ConfirmBox : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
    feed_pointer(630, 5, 0);
    drop_pointer_events();
  }
  void TearDown() override {
    for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
    drawqueue.clear();
  }
  static int tick(_confirmbox& box, int x, int y) {
    feed_pointer(x, y, 0);
    take_pointer_events();
    drawqueue.clear();
    return box.check();
  }
  // The opacity the box gave the button whose box starts at (x, y).
  static float shade(const _button& b) {
    for (const drawthing& d : drawqueue)
      if (d.type == DQ_RECTROUNDED && d.x == b.x && d.y == b.y) return d.alpha;
    return -1.0f;
  }
};

// Enter answers with what the box shows lit: the button under the pointer,
// else the box's own default, and that default is drawn lit while the
// pointer is on neither.
TEST_F(ConfirmBox, EnterGivesTheAnswerShownLit) {
  struct row {
    const char* name;
    int enter_means;  // the box's default
    const char* on;   // where the pointer is: "yes", "no" or "" for neither
    int answer;
  } rows[] = {
      {"a deletion, the pointer on neither", CONFIRM_YES, "", CONFIRM_YES},
      {"a deletion, the pointer on Keep", CONFIRM_YES, "no", CONFIRM_NO},
      {"a deletion, the pointer on Delete", CONFIRM_YES, "yes", CONFIRM_YES},
      {"quitting, the pointer on neither", CONFIRM_NO, "", CONFIRM_NO},
      {"quitting, the pointer on Quit", CONFIRM_NO, "yes", CONFIRM_YES},
      {"quitting, the pointer on Play On", CONFIRM_NO, "no", CONFIRM_NO},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    _confirmbox box;
    box.ask({"Sure?"}, 320, 240, "Yes", "No", r.enter_means);
    const _button& over = std::string(r.on) == "yes" ? box.yes : box.no;
    const int x = r.on[0] ? over.x + over.w / 2 : 630, y = r.on[0] ? over.y + over.h / 2 : 5;
    ASSERT_EQ(tick(box, x, y), CONFIRM_WAITING);
    const _button& lit = r.answer == CONFIRM_YES ? box.yes : box.no;
    const _button& dark = r.answer == CONFIRM_YES ? box.no : box.yes;
    EXPECT_FLOAT_EQ(shade(lit), 0.7f) << "the answer Enter gives is lit";
    EXPECT_FLOAT_EQ(shade(dark), 0.4f);
    key[KEY_ENTER] = 1;
    EXPECT_EQ(tick(box, x, y), r.answer);
    key[KEY_ENTER] = 0;
    EXPECT_FALSE(box.open);
  }
}

// A key is an answer only when it comes while the box is up: one typed
// before it opened, or held since, is none; one tapped quicker than a tick,
// seen only in the keyboard's buffer, is.
TEST_F(ConfirmBox, OnlyAKeyPressedWhileTheBoxIsUpAnswers) {
  typed_keys keyboard;
  {
    SCOPED_TRACE("Enter typed before the box opened");
    _confirmbox box;
    typed_keys::type(KEY_ENTER, 13);
    box.ask({"Delete it?"}, 320, 240);
    for (int k = 0; k < 5; k++) EXPECT_EQ(tick(box, 630, 5), CONFIRM_WAITING);
  }
  {
    SCOPED_TRACE("Enter held since before the box opened, then tapped");
    _confirmbox box;
    key[KEY_ENTER] = 1;
    box.ask({"Delete it?"}, 320, 240);
    for (int k = 0; k < 5; k++) EXPECT_EQ(tick(box, 630, 5), CONFIRM_WAITING);
    key[KEY_ENTER] = 0;
    EXPECT_EQ(tick(box, 630, 5), CONFIRM_WAITING);
    typed_keys::type(KEY_ENTER, 13);
    EXPECT_EQ(tick(box, 630, 5), CONFIRM_YES);
  }
  for (int scancode : {KEY_ENTER, KEY_ESC}) {
    SCOPED_TRACE(scancode == KEY_ENTER ? "Enter tapped quicker than a tick" : "Esc tapped quicker than a tick");
    _confirmbox box;
    box.ask({"Delete it?"}, 320, 240);
    EXPECT_EQ(tick(box, 630, 5), CONFIRM_WAITING);
    typed_keys::type(scancode, scancode == KEY_ENTER ? 13 : 27);
    EXPECT_EQ(tick(box, 630, 5), scancode == KEY_ENTER ? CONFIRM_YES : CONFIRM_NO);
  }
}

// The key that answered is not the screen beneath's until it is let go.
TEST_F(ConfirmBox, TheKeyThatAnsweredIsSpentUntilLetGo) {
  _confirmbox box;
  box.ask({"Quit?"}, 320, 240, "Quit", "Play On", CONFIRM_NO);
  tick(box, 630, 5);
  key[KEY_ESC] = 1;
  ASSERT_EQ(tick(box, 630, 5), CONFIRM_NO);
  for (int k = 0; k < 5; k++) {
    settle_spent_keys();
    EXPECT_FALSE(unspent_key(KEY_ESC)) << "still held from the answer";
  }
  key[KEY_ESC] = 0;
  settle_spent_keys();
  EXPECT_FALSE(unspent_key(KEY_ESC));
  key[KEY_ESC] = 1;
  EXPECT_TRUE(unspent_key(KEY_ESC)) << "a new press";
}

}  // namespace
