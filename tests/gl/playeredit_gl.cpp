// The player editor over the shipped roster, painted in a real window and
// read back: the box of a change that could not be saved is opaque, so
// nothing of the officer list under it shows through its lines, however
// many lines it grows to.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dorvane.h"
#include "core/player.h"
#include "editors/playeredit.h"
#include "kit/ol.h"
#include "presentation/commit.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"
#include "support/gl_window.h"
#include "support/hand.h"
#include "support/testdir.h"

namespace {

namespace fs = std::filesystem;

class PlayerEditGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::open_game_screen(); }
  void SetUp() override {
    testsupport::enter_empty_dir();
    fs::create_directories("data/music");
    for (const auto& e : fs::directory_iterator(DORVANE_GAME_DIR "/data")) {
      const std::string n = e.path().filename().string();
      if (n.find("players.dat") != std::string::npos || n.compare(0, 6, "player") == 0 ||
          n.compare(0, 13, "missionplayer") == 0)
        if (e.is_regular_file() && e.path().extension() != ".m") fs::copy_file(e.path(), "data/" + n);
    }
    global.sound = false;
    delete_characters();
    release_avatars();
    ASSERT_EQ(load_characters(), 0);
    transition = new ol::Bitmap(640, 480);
    drawqueue.clear();
  }
  void TearDown() override {
    stop_feeding_pointer();
    for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
    drawqueue.clear();
    take_unsaved_message();
    take_recovery_notices();
    delete_characters();
    release_avatars();
    first_mission_character = 0;
    delete transition;
    transition = nullptr;
  }

  static int tick() {
    take_pointer_events();
    drawqueue.clear();
    return playeredit();
  }
  static void click(int x, int y) {
    testsupport::rest_hand();
    feed_pointer(x, y, 1);
    tick();
    feed_pointer(x, y, 0);
    tick();
  }
  // Paints queue as the main loop does and reads the frame back.
  static std::vector<uint8_t> paint(const std::vector<drawthing>& queue) {
    drawqueue = queue;
    draw_all(false);
    std::vector<uint8_t> frame;
    int w = 0, h = 0;
    EXPECT_TRUE(ol::Canvas::ReadPixels(frame, w, h));
    frame.resize((size_t)640 * 480 * 4);
    return frame;
  }
};

}  // namespace

TEST_F(PlayerEditGl, TheBoxOfAChangeNotSavedHidesTheOfficerListUnderIt) {
  // Something in the way of the new roster file: the removal cannot be
  // saved, and its box says which file stopped it, over four lines and more.
  fs::create_directory("data/players.dat.tmp");
  ASSERT_GE(first_mission_character, 2);
  const std::string second = character[1]->name;
  feed_pointer(320, 250, 0);
  tick();
  click(25, 55);  // "Remove" of the first officer
  key[KEY_ENTER] = 1;
  tick();
  key[KEY_ENTER] = 0;
  feed_pointer(320, 250, 0);
  tick();
  tick();
  // The box, and what the screen queued before it.
  size_t box = drawqueue.size();
  for (size_t k = 0; k < drawqueue.size(); k++)
    if (drawqueue[k].type == DQ_MENUBACK) box = k;
  ASSERT_LT(box, drawqueue.size()) << "no box shown";
  const drawthing b = drawqueue[box];
  int lines = 0;
  bool listed_under = false;
  for (size_t k = 0; k < drawqueue.size(); k++) {
    const drawthing& d = drawqueue[k];
    if (d.type != DQ_TEXTOUT && d.type != DQ_TEXTOUT_CENTRE) continue;
    if (k > box && d.text != "OK") lines++;
    if (k < box && d.text == second && d.y >= b.y && d.y < b.y + b.h) listed_under = true;
  }
  ASSERT_GE(lines, 4);
  // The second officer's name is queued under the box, as the player
  // would meet it.
  ASSERT_TRUE(listed_under) << second << " is not under the box";

  // The frame as the screen paints it, and the box painted alone on black:
  // inside the box they are the same, pixel for pixel.
  const std::vector<drawthing> screen = drawqueue;
  std::vector<drawthing> alone;
  drawqueue.clear();
  buffer_clear_to_color(makecol(0, 0, 0));
  alone = drawqueue;
  alone.insert(alone.end(), screen.begin() + (long)box, screen.end());
  const std::vector<uint8_t> painted = paint(screen), apart = paint(alone);
  int differ = 0;
  for (int y = b.y; y < b.y + b.h; y++)
    for (int x = b.x; x < b.x + b.w; x++)
      for (int c = 0; c < 3; c++) differ += painted[((size_t)y * 640 + x) * 4 + c] != apart[((size_t)y * 640 + x) * 4 + c];
  EXPECT_EQ(differ, 0) << "the screen under the box shows through it";
}
