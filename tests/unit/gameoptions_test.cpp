// The options screen, one call per tick, with the mouse written directly.
#include <allegro.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "presentation/draw.h"
#include "presentation/gameoptions.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"
#include "support/disk_audio.h"
#include "support/testdir.h"

namespace {
class OptionsScreen : public ::testing::Test {
 protected:
  // Sound stays off for every test except the "Test" one, which opens the mixer and turns it back
  // on itself. The settings below are written after the Back click, so the next tick, the first in
  // each test, is the one that reads them.
  void SetUp() override {
    testsupport::headless_allegro();
    global.sound = false;
    away();
    // Leave the screen through "Back" so that the next call builds it from the settings each test sets.
    do_gameoptions(false);
    click(60, 465);
    global.sfxvolume = 75;
    global.musicvolume = 100;
    global.scrolldivider = 4;
    global.maporder = 0;
    global.battleanimation = 1;
    global.particles = 1;
    global.fullscreen = 0;
    global.windowedres = 0;
    global.mousespeed = 2;
  }
  // The screen is left through Back as in SetUp. The draw queue is emptied before mouse.destroy(),
  // so no queued entry still holds one of the pointer images the Back test adds.
  void TearDown() override {
    away();
    click(60, 465);
    drawqueue.clear();
    mouse.destroy();
  }
  // Parks the pointer at the corner with every button up; tests call it between clicks so the next
  // tick sees no press.
  static void away() {
    feed_pointer(0, 0, 0);
  }
  // A press held for one tick and released on the next, over (x, y); the release tick's result.
  static int click(int x, int y, bool inplay = false) {
    feed_pointer(x, y, 1);
    drawqueue.clear();
    do_gameoptions(inplay);
    feed_buttons(0);
    drawqueue.clear();
    return do_gameoptions(inplay);
  }
  // One call with a fresh queue, so shows() looks at this tick alone.
  static int tick(bool inplay = false) {
    drawqueue.clear();
    return do_gameoptions(inplay);
  }
  // Exact match against left-aligned and centred text alike; other draw types are passed over.
  static bool shows(const std::string& text) {
    for (const drawthing& d : drawqueue)
      if ((d.type == DQ_TEXTOUT || d.type == DQ_TEXTOUT_CENTRE) && d.text == text) return true;
    return false;
  }
};

// Each click must move the setting from values[i-1] to values[i]; values and captions have the
// same length. Example: scroll speed halves 4, 2, 1, then wraps to 16.
struct toggle_case {
  const char* name;
  int* setting;
  int x, y;  // a point inside the button
  std::vector<int> values;  // the start value, then the value after each click
  std::vector<std::string> captions;  // the caption shown for each value
};
}  // namespace

TEST_F(OptionsScreen, EachButtonStepsItsSettingAndCaption) {
  const std::vector<toggle_case> cases = {
      {"scroll speed from Normal", &global.scrolldivider, 300, 90, {4, 2, 1, 16, 8, 4},
       {"Map Scroll Speed: Normal", "Map Scroll Speed: Fast", "Map Scroll Speed: Very Fast",
        "Map Scroll Speed: Slooooooooow", "Map Scroll Speed: Slow", "Map Scroll Speed: Normal"}},
      {"map order from 2", &global.maporder, 320, 140, {2, 0, 1, 2}, {"Map Size", "Name", "Number of Players", "Map Size"}},
      {"battle animation", &global.battleanimation, 320, 190, {1, 0, 1}, {"ON", "OFF", "ON"}},
      {"battle animation from 5", &global.battleanimation, 320, 190, {5, 0}, {"OFF", "OFF"}},
      {"particles", &global.particles, 320, 260, {1, 0, 1}, {"Particles: ON", "Particles: OFF", "Particles: ON"}},
      {"particles from 3", &global.particles, 320, 260, {3, 1}, {"Particles: OFF", "Particles: ON"}},
      {"screen mode", &global.fullscreen, 250, 310, {0, 1, 0}, {"Windowed", "Fullscreen", "Windowed"}},
      {"screen mode from 2", &global.fullscreen, 250, 310, {2, 1}, {"Windowed", "Fullscreen"}},
      {"window size", &global.windowedres, 300, 335, {0, 1, 2, 3, 0},
       {"Windowed Resolution: 640x480", "Windowed Resolution: 800x600", "Windowed Resolution: 1024x768",
        "Windowed Resolution: 1280x960", "Windowed Resolution: 640x480"}},
      {"window size 7 from the file", &global.windowedres, 300, 335, {7, 0},
       {"Windowed Resolution: 1280x960", "Windowed Resolution: 640x480"}},
      {"mouse speed down to 1", &global.mousespeed, 285, 380, {3, 2, 1, 1}, {"3", "2", "1", "1"}},
      {"mouse speed up to 9", &global.mousespeed, 355, 380, {7, 8, 9, 9}, {"7", "8", "9", "9"}},
  };
  // Each case writes its start value after the previous case's Back, so the first tick shows it.
  // Out-of-range starts show a fallback caption: battle animation 5 reads OFF and goes to 0, and
  // window size 7 reads 1280x960 and goes to 0.
  for (const toggle_case& c : cases) {
    *c.setting = c.values[0];
    tick();
    EXPECT_TRUE(shows(c.captions[0])) << c.name << ": first caption";
    for (size_t i = 1; i < c.values.size(); i++) {
      // 13 is also what an idle tick returns out of play (see the Back test), so a toggle never
      // closes the screen. Mouse speed clamps at 1 and 9; x 285 and 355 are its two arrows.
      EXPECT_EQ(click(c.x, c.y), 13) << c.name;
      EXPECT_EQ(*c.setting, c.values[i]) << c.name << ", click " << i;
      // The caption is read on a tick with no press, after the click's own tick.
      away();
      tick();
      EXPECT_TRUE(shows(c.captions[i])) << c.name << ": caption after click " << i << " should be " << c.captions[i];
    }
    click(60, 465);  // "Back": the next case starts from its own settings
  }
}

// One step per held tick: effects up from 75 over 25 ticks reaches 100, and 40 ticks still gives
// 100. Music down from 100 over 30 ticks gives 70. Effects arrows are at x 205 and 295, music
// arrows at 345 and 435.
TEST_F(OptionsScreen, HeldVolumeArrowsRepeatEveryTickAndStopAtTheirEnds) {
  struct hold_case {
    const char* name;
    int* setting;
    int x, y;
    int start, ticks, expected;
  };
  const hold_case cases[] = {
      {"effects up from 75", &global.sfxvolume, 295, 30, 75, 25, 100},
      {"effects up stays at 100", &global.sfxvolume, 295, 30, 75, 40, 100},
      {"effects down stops at 0", &global.sfxvolume, 205, 30, 3, 10, 0},
      {"music down", &global.musicvolume, 345, 30, 100, 30, 70},
      {"music up stops at 100", &global.musicvolume, 435, 30, 95, 10, 100},
      {"music down stops at 0", &global.musicvolume, 345, 30, 2, 5, 0},
  };
  for (const hold_case& c : cases) {
    *c.setting = c.start;
    // The button stays down through the whole loop and is never released, so each tick is one more
    // repeat.
    feed_pointer(c.x, c.y, 1);
    for (int i = 0; i < c.ticks; i++) tick();
    EXPECT_EQ(*c.setting, c.expected) << c.name;
    // The release tick must leave the value where the hold put it.
    away();
    tick();
    EXPECT_EQ(*c.setting, c.expected) << c.name << ": changed after the release";
  }
  // The screen shows the volumes it holds.
  global.sfxvolume = 42;
  global.musicvolume = 17;
  tick();
  EXPECT_TRUE(shows("42"));
  EXPECT_TRUE(shows("17"));
}

TEST_F(OptionsScreen, BackReturnsToTheCallerWithoutThePointerAndRebuildsNextTime) {
  // Five pointer images, with count set to match, so the pointer's draw can be picked out of the
  // queue by its bitmap.
  for (int i = 0; i < 5; i++) mouse.bitmaps.push_back(new ol::Bitmap(16, 16));
  mouse.count = 5;
  struct row {
    bool inplay;
    int stay, back;
  };
  // In play the screen returns 1 while open and 0 on Back; out of play it returns 13 and 10.
  for (const row& r : {row{true, 1, 0}, row{false, 13, 10}}) {
    away();
    EXPECT_EQ(tick(r.inplay), r.stay);
    ASSERT_FALSE(drawqueue.empty());
    // The last entry queued must be one of the pointer images.
    const ol::Bitmap* last = drawqueue.back().bmp;
    EXPECT_TRUE(last && std::find(mouse.bitmaps.begin(), mouse.bitmaps.end(), last) != mouse.bitmaps.end())
        << "the pointer is the last thing queued";
    EXPECT_EQ(click(60, 465, r.inplay), r.back);
    // On the tick of Back, no entry may use any pointer image.
    for (const drawthing& d : drawqueue)
      for (const ol::Bitmap* b : mouse.bitmaps) EXPECT_NE(d.bmp, b) << "pointer queued on the tick of Back";
  }
  // A setting changed elsewhere while the screen was closed is shown on the next visit.
  global.particles = 0;
  away();
  tick();
  EXPECT_TRUE(shows("Particles: OFF"));
}

TEST_F(OptionsScreen, LabelsStandWhereTheScreenPutsThem) {
  struct label {
    const char* text;
    int x, y;
    int grey;
  };
  // The screen-mode note is drawn in a dimmer grey, 192, than the other labels, which use 255.
  const label labels[] = {
      {"Sound Volume", 250, 5, 255},
      {"75", 250, 25, 255},
      {"Music Volume", 390, 5, 255},
      {"100", 390, 25, 255},
      {"Arrange Maps by:", 320, 115, 255},
      {"Battle Animation:", 320, 165, 255},
      {"Stuff That Doesn't Really Affect Gameplay But Makes Things Look Nicer", 320, 235, 255},
      {"Screen mode change takes effect after the game is restarted", 320, 285, 192},
      {"Mouse Speed (Higher value means slower mouse)(Full screen only)", 320, 355, 255},
      {"2", 320, 375, 255},
  };
  tick();
  for (const label& l : labels) {
    bool found = false;
    for (const drawthing& d : drawqueue)
      if (d.type == DQ_TEXTOUT_CENTRE && d.text == l.text) {
        found = true;
        EXPECT_EQ(d.x, l.x) << l.text;
        EXPECT_EQ(d.y, l.y) << l.text;
        EXPECT_EQ(d.color, makecol(l.grey, l.grey, l.grey)) << l.text;
      }
    EXPECT_TRUE(found) << l.text;
  }
  // Every button's caption in its black box, in the order the screen checks them.
  std::vector<std::string> captions;
  for (const drawthing& d : drawqueue)
    if (d.type == DQ_TEXTOUT) captions.push_back(d.text);
  // The whole list of left-aligned text must match exactly, 14 captions in this order, with
  // nothing extra. "Name" and "ON" follow from maporder 0 and battleanimation 1 in SetUp.
  const std::vector<std::string> expected = {"Back",     "<", ">", "<", ">", "Test", "Map Scroll Speed: Normal", "<",
                                             ">",        "Windowed", "Windowed Resolution: 640x480", "Particles: ON",
                                             "Name", "ON"};
  EXPECT_EQ(captions, expected);
}

// "Test" plays one of the effects 0-10, judged by the mixer: each effect
// file has its own length, so the playing chunk tells which one it is.
TEST_F(OptionsScreen, TestPlaysOneOfTheFirstElevenEffects) {
  ASSERT_TRUE(disk_audio::open());
  global.sound = true;
  // An empty directory, so load_sounds finds only the files written here.
  testsupport::enter_empty_dir();
  std::system("mkdir -p data/sfx");
  const char* const names[22] = {"01_antiair",  "02_autogun",  "03_bombs",      "04_chopper", "05_click",
                                 "06_engine",   "07_explosion", "08_jet",       "09_march",   "10_mdtankfire",
                                 "11_missile",  "12_seaboat",  "13_tank",       "14_tankfire", "15_tiledown",
                                 "16_torpedo",  "17_unitdown", "18_explode2",   "19_win",     "20_defeat",
                                 "21_teleport", "22_shothit1"};
  // The click itself is left out, so only what "Test" plays is heard.
  for (int i = 0; i < 22; i++)
    if (i != 4)
      testsupport::write_file(std::string("data/sfx/") + names[i] + ".wav", disk_audio::square_wav(1.0 + 0.1 * i, 4000));
  load_sounds();
  std::set<int> heard;
  for (int n = 0; n < 60; n++) {
    // Every channel is stopped before each click, so what plays afterwards comes from that click
    // alone.
    Mix_HaltChannel(-1);
    click(250, 54);
    // All 32 channels are checked, since the mixer may put the effect on any of them.
    for (int c = 0; c < 32; c++) {
      if (!Mix_Playing(c)) continue;
      Mix_Chunk* chunk = Mix_GetChunk(c);
      ASSERT_NE(chunk, nullptr);
      // 44.1 kHz stereo 16-bit: 176400 bytes a second.
      heard.insert((int)((chunk->alen / 176400.0 - 1.0) * 10 + 0.5));
    }
  }
  Mix_HaltChannel(-1);
  ASSERT_FALSE(heard.empty()) << "Test played nothing";
  // Every index heard must be one of 0-10 and not the missing 4.
  for (int e : heard) EXPECT_TRUE(e >= 0 && e <= 10 && e != 4) << "effect " << e;
  // Sixty clicks must give at least five different effects.
  EXPECT_GE(heard.size(), 5u) << "Test should pick among the effects at random";
}
