// "Quit to Menu" ends a game in progress only when the player says so: the
// general menu's entry and the computer turn's one both ask first, and every
// answer but "Quit" goes back to the game as it was, the computer's turn
// where it stood.
#include <allegro.h>

#include <functional>
#include <sstream>
#include <string>

#include "core/ingamemenu.h"
#include "play_support.h"
#include "presentation/confirm.h"
#include "support/hand.h"

namespace {

const char* const QUESTION = "Quit this game and go back to the main menu?";

// How many times the stand-in computer turn was asked to start afresh.
int& computer_resets() {
  static int n = 0;
  return n;
}

class QuitToMenu : public playtest::Play {
 protected:
  void SetUp() override {
    Play::SetUp();
    paint(1, 1, SET_BUILDINGS, 0);
    paint(10, 8, SET_BUILDINGS, 1);
    make(0, UNIT_TANK, 3, 3);
    make(0, UNIT_INFANTRY, 4, 6);
    make(1, UNIT_TANK, 9, 7);
    player[0].cash = 4321;
    computer_resets() = 0;
  }
  void TearDown() override {
    register_computer_turn();
    Play::TearDown();
  }
  // The sides and their units, as play would save them.
  static std::string game() {
    std::ostringstream s;
    s << "turn " << pturn << "\n";
    for (const _player& p : player) {
      s << p.playing << " " << p.cash << " " << p.power << " " << p.controller << ":";
      for (const _unit& u : p.units)
        if (u.exists)
          s << " " << u.type << "@" << u.tilex << "," << u.tiley << " h" << u.health << " f" << u.gas << " r"
            << u.ready;
      s << "\n";
    }
    return s.str();
  }
  // The question put, from the human side's general menu or from a
  // computer turn's menu.
  void ask(bool computer) {
    if (computer) {
      // A computer turn that never ends, and says when it is started afresh.
      player[0].controller = CTRL_COMPUTER;
      set_computer_turn([](int, bool reset) -> int {
        if (reset) computer_resets()++;
        return AIRET_CONTINUE;
      });
      global.newgame = 1;
      tick();
      ASSERT_TRUE(run_until(PS_AI, 50));
      computer_resets() = 0;
      rclick(100, 100);
      ASSERT_EQ(var.state, PS_AI_MENU);
    } else {
      start_game();
      rclick(300, 300);
      ASSERT_EQ(var.state, PS_GENERAL_MENU);
    }
    click_entry("Quit to Menu");
    tick();
    ASSERT_TRUE(shown(QUESTION)) << "one click only asks";
    ASSERT_NE(var.state, PS_QUIT);
  }
  // Points at the middle of the button with that caption.
  void point_at(const std::string& caption) {
    tick();
    const drawthing* d = find_text(caption);
    ASSERT_NE(d, nullptr) << caption;
    point(d->x + 2, d->y + 5);
  }
  void enter() {
    key[KEY_ENTER] = 1;
    tick();
    key[KEY_ENTER] = 0;
    tick();
  }
};

struct answer {
  const char* name;
  std::function<void()> give;
  bool quits;
};

TEST_F(QuitToMenu, OnlyQuitEndsTheGameAndEveryOtherAnswerPlaysOn) {
  const answer answers[] = {
      {"Play On", [this] { click_entry("Play On"); }, false},
      {"Esc, held on after the box closed",
       [this] {
         key[KEY_ESC] = 1;
         // The screen beneath must not take the same Esc for a new one.
         for (int k = 0; k < 10; k++) tick();
         key[KEY_ESC] = 0;
         tick();
       },
       false},
      {"a right click", [this] { rclick(320, 400); }, false},
      {"a click elsewhere", [this] { click(100, 420); }, false},
      {"Enter, the pointer on neither button",
       [this] {
         point(600, 420);
         enter();
       },
       false},
      {"Quit", [this] { click_entry("Quit"); }, true},
      {"Enter, the pointer on Quit",
       [this] {
         point_at("Quit");
         enter();
       },
       true},
  };
  for (bool computer : {false, true}) {
    for (const answer& a : answers) {
      SCOPED_TRACE(std::string(computer ? "the computer turn's menu, " : "the general menu, ") + a.name);
      SetUp();
      ask(computer);
      if (HasFatalFailure()) return;
      const std::string before = game();
      a.give();
      if (a.quits) {
        int r = LOOP_PLAY;
        for (int k = 0; k < 60 && r == LOOP_PLAY; k++) r = tick();
        EXPECT_EQ(r, LOOP_MENU) << "the game did not end";
        if (computer) EXPECT_EQ(computer_resets(), 1) << "the next computer turn starts afresh";
        continue;
      }
      EXPECT_EQ(var.state, computer ? PS_AI : PS_NOTHING_HAPPENING);
      EXPECT_EQ(game(), before) << "the game changed";
      tick();
      EXPECT_FALSE(shown(QUESTION));
      for (int k = 0; k < 5; k++)
        if (tick() != LOOP_PLAY) ADD_FAILURE() << "play ended";
      EXPECT_EQ(var.state, computer ? PS_AI : PS_NOTHING_HAPPENING);
      if (computer) EXPECT_EQ(computer_resets(), 0) << "the computer's turn was started afresh";
    }
  }
}

}  // namespace
