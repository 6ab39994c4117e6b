// Play driven tick by tick without a window: a small map built in code, two
// human sides with plain officers, and a faked pointer and keyboard.
#pragma once

#include <allegro.h>

#include <string>
#include <vector>

#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/minimap.h"
#include "opponent/ai.h"
#include "presentation/mouse.h"
#include "support/hand.h"
#include "world_support.h"

namespace playtest {

class Play : public worldtest::World {
 protected:
  _character officer[4];

  void SetUp() override {
    World::SetUp();
    worldtest::fill_set(mouse, 5);
    global.sound = false;
    global.battleanimation = 0;
    global.scrolldivider = 1;
    global.aiscrolldivider = 1;
    global.loadedgame = 0;
    global.newgame = 0;
    gameoptions.reset();
    // Plain land everywhere: one move point a tile for everything on land.
    worldmap.length = 12;
    worldmap.height = 10;
    for (int x = 0; x < 12; x++)
      for (int y = 0; y < 10; y++) paint(x, y, SET_LAND, 3);
    for (int p = 0; p < 4; p++) {
      int none[6] = {0, 0, 0, 0, 0, 0};
      officer[p].create("Officer", "Plain", CAT_NONE, CAT_NONE, none, "None", nullptr);
      // A meter that is never full unless a test fills it.
      officer[p].powneeded = 50;
      currentcharacter[p] = &officer[p];
      player[p].number = p;
      player[p].team = p;
    }
    for (int p = 0; p < 2; p++) player[p].playing = player[p].everplaying = 1;
    pturn = 0;
    turnstart_after_defeat = false;
    feed_pointer(0, 0, 0);
    for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
    mouse_clicked();
    mouse_rclicked();
    mouse_type = 0;
    register_computer_turn();
    minimap.destroy();
    minimap = _minimap{};
  }
  void TearDown() override {
    for (int p = 0; p < 4; p++) currentcharacter[p] = nullptr;
    mouse.destroy();
    minimap.destroy();
    World::TearDown();
  }

  // One tick as the main loop runs it: an empty queue, then the play mode.
  int tick() {
    take_pointer_events();
    drawqueue.clear();
    return logic();
  }
  void ticks(int n) {
    for (int k = 0; k < n; k++) tick();
  }
  // Ticks until the state is s (at most n ticks); true when it got there.
  bool run_until(int s, int n = 400) {
    for (int k = 0; k < n && var.state != s; k++) tick();
    return var.state == s;
  }
  // Starts a game the way the front end leaves it and waits for the first
  // turn's glide to end.
  void start_game() {
    global.newgame = 1;
    var.newturn = 1;
    tick();
    ASSERT_TRUE(run_until(PS_NOTHING_HAPPENING));
  }
  void point(int x, int y) {
    feed_pointer(x, y);
  }
  // Screen position of the middle of tile (x, y).
  static int sx(int x) { return (x - worldmap.scrollx) * 32 + 16 + worldmap.offsetx; }
  static int sy(int y) { return (y - worldmap.scrolly) * 32 + 16 + worldmap.offsety; }
  // A left click held across two ticks, as a player's click is seen; the
  // hand rests first, so it is never the second press of a double-click.
  void click(int x, int y) {
    testsupport::rest_hand();
    point(x, y);
    feed_buttons(1);
    tick();
    feed_buttons(0);
    tick();
  }
  void rclick(int x, int y) {
    testsupport::rest_hand();
    point(x, y);
    feed_buttons(2);
    tick();
    feed_buttons(0);
    tick();
  }
  void click_tile(int x, int y) { click(sx(x), sy(y)); }

  static std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const drawthing& d : drawqueue)
      if (!d.text.empty()) t.push_back(d.text);
    return t;
  }
  static bool shown(const std::string& s) {
    for (const drawthing& d : drawqueue)
      if (d.text == s) return true;
    return false;
  }
  static const drawthing* find_text(const std::string& s) {
    for (const drawthing& d : drawqueue)
      if (d.text == s) return &d;
    return nullptr;
  }
  // Clicks the menu entry with that caption as the last tick drew it.
  void click_entry(const std::string& caption) {
    tick();
    const drawthing* d = find_text(caption);
    ASSERT_NE(d, nullptr) << "no entry " << caption;
    const int x = d->x, y = d->y + 3;
    click(x, y);
  }
  // The captions of the buttons of the menu open now, top to bottom.
  std::vector<std::string> menu_entries(int x1, int x2) {
    tick();
    std::vector<std::string> t;
    for (const drawthing& d : drawqueue)
      if (d.type == DQ_TEXTOUT && !d.text.empty() && d.x >= x1 && d.x <= x2 && d.text.rfind("Time Left", 0) != 0)
        t.push_back(d.text);
    return t;
  }

  _unit& unit(int p, int slot) { return player[p].units[slot]; }
  int make(int p, int type, int x, int y) {
    const int s = player[p].create_unit(type, x, y, p);
    player[p].units[s].ready = 1;
    return s;
  }
  // Building numbers: headquarters 0-3, else 4 + kind * 5 + owner slot (0 neutral).
  static int building(int kind, int owner) { return 4 + kind * 5 + (owner + 1); }
};

}  // namespace playtest
