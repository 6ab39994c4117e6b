// Placement and contents of the side panel and the unit panel.
#include <allegro.h>

#include <string>

#include "core/draw_stats.h"
#include "presentation/mouse.h"
#include "world_support.h"

namespace {

// Fixture that gives players 0 and 3 the same officer, so the side-panel rows, whose codes reduce
// to players 0 and 3, both find a character to read the power cost from.
class Panels : public worldtest::World {
 protected:
  _character officer;
  void SetUp() override {
    World::SetUp();
    // 500 is the cost the power bar is scaled against. At a meter of 500 the bar is full, and it
    // turns to the player's colour.
    officer.powneeded = 500;
    // Player 0's and player 3's panels both read this one officer.
    currentcharacter[0] = currentcharacter[3] = &officer;
    // Starts the pointer at x 100, left of 321, so a human's panel lies at x 510 unless a test
    // moves the pointer.
    feed_pointer(100, pointer_y());
  }
  void TearDown() override {
    // Clears the pointers to `officer` before the fixture, and the member with it, is destroyed.
    currentcharacter[0] = currentcharacter[3] = nullptr;
    feed_pointer(0, pointer_y());
    World::TearDown();
  }
  // Returns the first queued command of that type, or nullptr if none. For the panels this is the
  // background rectangle, queued before anything else of its type.
  static const drawthing* first(int type) {
    for (const drawthing& d : drawqueue)
      if (d.type == type) return &d;
    return nullptr;
  }
  // Matches only plain text commands whose string is exactly `s`. Clipped text is not found.
  static const drawthing* text(const std::string& s) {
    for (const drawthing& d : drawqueue)
      if (d.type == DQ_TEXTOUT && d.text == s) return &d;
    return nullptr;
  }
};

}  // namespace

TEST_F(Panels, SidePanelPlacement) {
  struct row {
    int code, controller, mousex;
    int x;
    float alpha;
  };
  // For a human, the pointer sets the side: at x 320 or less the panel lies at 510, and from 321
  // it lies at 0. Computer rows move with the code, not the pointer (3 and 23 give 512, 13 gives
  // 0), and their panels are more transparent.
  const row table[] = {
      {0, CTRL_HUMAN, 0, 510, 0.66f},     {0, CTRL_HUMAN, 320, 510, 0.66f},  {0, CTRL_HUMAN, 321, 0, 0.66f},
      {10, CTRL_HUMAN, 400, 0, 0.66f},    {13, CTRL_COMPUTER, 0, 0, 0.4f},   {3, CTRL_COMPUTER, 0, 512, 0.4f},
      {23, CTRL_COMPUTER, 600, 512, 0.4f},
  };
  for (const row& r : table) {
    drawqueue.clear();
    // The code's last digit picks the player. For example, code 23 sets player 3's controller.
    player[r.code % 10].controller = r.controller;
    feed_pointer(r.mousex, pointer_y());
    draw_playerstats(r.code);
    const drawthing* back = first(DQ_RECTFILL);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, r.x) << "code " << r.code;
    EXPECT_FLOAT_EQ(back->alpha, r.alpha) << "code " << r.code;
    EXPECT_EQ(back->w, 130);
    EXPECT_EQ(back->h, 95);
  }
}

TEST_F(Panels, PowerBarGrowsWithTheMeterAndFlashesWhenFull) {
  player[0].cash = 4000;
  player[0].power = 250;
  draw_playerstats(0);  // pointer at the left: panel at 510
  const drawthing* funds = text("Funds: 4000");
  ASSERT_NE(funds, nullptr);
  EXPECT_EQ(funds->x, 515);
  EXPECT_EQ(funds->y, 84);
  // Relies on the power bar being the second-to-last command that draw_playerstats queues.
  const drawthing* bar = &drawqueue[drawqueue.size() - 2];
  ASSERT_EQ(bar->type, DQ_RECTFILL);
  EXPECT_EQ(bar->x, 512);
  EXPECT_EQ(bar->w, 61);  // to x + 250 * 127 / 500 = x + 63
  EXPECT_EQ(bar->color, player_color(0));
  const drawthing* power = text("Power: 250");
  ASSERT_NE(power, nullptr);
  EXPECT_EQ(power->color, makecol(255, 255, 255));

  player[0].power = 500;
  drawqueue.clear();
  draw_playerstats(0);
  bar = &drawqueue[drawqueue.size() - 2];
  EXPECT_EQ(bar->w, 125);
  EXPECT_EQ(bar->h, 15);
  power = text("Power: 500");
  ASSERT_NE(power, nullptr);
  EXPECT_EQ(power->color, player_color(0));
  // The pulse climbs from call to call, from red toward white.
  const int c1 = bar->color;
  drawqueue.clear();
  draw_playerstats(0);
  const int c2 = drawqueue[drawqueue.size() - 2].color;
  EXPECT_EQ(getr(c1), 255);
  // A green of 0 in the second colour means the pulse may have started over, so the bound relaxes
  // to 255 in that case.
  EXPECT_LE(getg(c1), getg(c2) == 0 ? 255 : getg(c2));
  EXPECT_NE(c1, c2);

  // A meter past its cost (nothing the game makes, but a save may carry
  // one) or below zero keeps its bar inside the panel.
  for (int meter : {900, 16000, -40}) {
    SCOPED_TRACE(meter);
    player[0].power = meter;
    drawqueue.clear();
    draw_playerstats(0);
    bar = &drawqueue[drawqueue.size() - 2];
    ASSERT_EQ(bar->type, DQ_RECTFILL);
    // Meters of 900, 16000 and -40 must all give a bar that starts and ends within the 130-wide
    // panel at 510.
    EXPECT_GE(bar->x, 510);
    EXPECT_LE(bar->x + bar->w, 510 + 130);
  }
}

// Lander at column 5 with an APC carrying infantry and a tank. Cargo lines go 10 apart from y 440.
// Health prints with two decimals, so 7.456 shows as 7.46.
TEST_F(Panels, UnitPanelSidesAndCargoLines) {
  player[1].create_unit(UNIT_LANDER, 5, 3, 1);
  _unit& lander = player[1].units[0];
  lander.health = 7.456f;
  lander.ammo = 0;
  lander.gas = 42;
  lander.load[0] = _loadslot{1, UNIT_APC, 70, 0, 10.0f, 1, UNIT_INFANTRY, 99, 99, 10.0f};
  lander.load[1] = _loadslot{1, UNIT_TANK, 70, 9, 10.0f, 0, -1, -1, -1, -1.0f};
  draw_unitstats(&lander);
  const drawthing* back = first(DQ_RECTFILL);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->x, 540);
  EXPECT_EQ(back->y, 390);
  ASSERT_NE(text("Lander"), nullptr);
  EXPECT_EQ(text("Lander")->y, 393);
  ASSERT_NE(text("Health: 7.46"), nullptr);
  ASSERT_NE(text("Ammo: 0"), nullptr);
  ASSERT_NE(text("Fuel: 42"), nullptr);
  ASSERT_NE(text("APC 10"), nullptr);
  EXPECT_EQ(text("APC 10")->y, 440);
  ASSERT_NE(text("Tank 10"), nullptr);
  EXPECT_EQ(text("Tank 10")->y, 450);
  // The APC's own passenger is not listed; only the lander's direct slots get lines.
  EXPECT_EQ(text("Infantry 10"), nullptr);

  drawqueue.clear();
  lander.load[0].loaded = lander.load[1].loaded = 0;
  lander.tilex = 6;
  draw_unitstats(&lander);
  // At column 6 with empty slots, the panel moves to the left edge and starts lower.
  EXPECT_EQ(first(DQ_RECTFILL)->x, 0);
  EXPECT_EQ(first(DQ_RECTFILL)->y, 435);
  // Scrolling one column brings the panel back to 540, so the side follows the unit's column on
  // screen, not on the map.
  worldmap.scrollx = 1;
  drawqueue.clear();
  draw_unitstats(&lander);
  EXPECT_EQ(first(DQ_RECTFILL)->x, 540);
}
