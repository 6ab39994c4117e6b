// The map editor's editing screen painted in a real window with the game's
// own art and font, and read back: the lines at the foot of the screen show
// whole, their descenders included.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/dorvane.h"
#include "core/map.h"
#include "editors/mapedit.h"
#include "frontend/mapunit.h"
#include "kit/ol.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"
#include "support/gl_window.h"
#include "support/testdir.h"

namespace {

// A pixel of a frame read back, as one grey level.
int grey(const std::vector<uint8_t>& f, int x, int y) {
  const uint8_t* p = &f[((size_t)y * 640 + x) * 4];
  return (p[0] + p[1] + p[2]) / 3;
}

const std::string HELP = "Left mouse: Lay Tile [+Ctrl: Remove Unit]  Right mouse: Mini-map";
const std::string FIRST_CORNER = "Select top-left corner to be copied    Right Mouse: Cancel";

class MapEditGl : public ::testing::Test {
 protected:
  // The screen, fonts and art as start-up leaves them.
  static void SetUpTestSuite() {
    testsupport::open_game_screen();
    ASSERT_EQ(load_graphics(DORVANE_GAME_DIR "/data/dorvane.dat"), "-");
    ASSERT_EQ(load_unit_graphics(DORVANE_GAME_DIR "/data/units.dat"), "-");
  }
  void SetUp() override {
    testsupport::enter_empty_dir();
    drawqueue.clear();
    worldmap.reset();
    clear_all_units();
    medit_vars() = _medit_vars();
    feed_pointer(320, 240, 0);
  }
  void TearDown() override {
    stop_feeding_pointer();
    drawqueue.clear();
  }

  // One tick of the editing screen with the pointer at (x, y) and buttons b.
  static void tick(int x, int y, int b) {
    feed_pointer(x, y, b);
    take_pointer_events();
    drawqueue.clear();
    medit();
  }
  // Paints the queue as the main loop does and reads the frame back; kept as
  // NAME.ppm in $KEEP_FRAMES when that is set.
  std::vector<uint8_t> paint(const std::string& name) {
    draw_all(false);
    std::vector<uint8_t> frame;
    int w = 0, h = 0;
    EXPECT_TRUE(ol::Canvas::ReadPixels(frame, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    frame.resize((size_t)640 * 480 * 4);
    if (const char* keep = std::getenv("KEEP_FRAMES")) {
      if (FILE* f = std::fopen((std::string(keep) + "/" + name + ".ppm").c_str(), "wb")) {
        std::fprintf(f, "P6 640 480 255\n");
        for (size_t p = 0; p < (size_t)640 * 480; p++) std::fwrite(&frame[p * 4], 1, 3, f);
        std::fclose(f);
      }
    }
    return frame;
  }
};

// A line of the foot panel, where a frame of the editing screen shows it,
// against the same line in a frame of its own, 200 rows higher on the same
// panel, with light grey below where the screen ends: every row of its ink,
// descenders included, must be in the editor's frame as it is there, and the
// line must end where the screen does.
struct foot_line {
  const char* what;
  std::string text;
  std::vector<std::string> hanging;  // letters whose tails are looked for
  // Where the screen queued it.
  bool centred = false;
  int x = 0, y = 0;
};

// Finds the line in the queue the screen left, before it is painted.
void find_queued(foot_line& l) {
  int n = 0;
  for (const drawthing& d : drawqueue)
    if ((d.type == DQ_TEXTOUT || d.type == DQ_TEXTOUT_CENTRE) && d.text == l.text) {
      l.centred = d.type == DQ_TEXTOUT_CENTRE;
      l.x = d.x;
      l.y = d.y;
      n++;
    }
  ASSERT_EQ(n, 1) << "\"" << l.text << "\" queued " << n << " times";
}

void expect_whole(const foot_line& l, const std::vector<uint8_t>& editor, const std::vector<uint8_t>& apart) {
  SCOPED_TRACE(l.what);
  const int width = normal.Width(l.text);
  const int left = l.centred ? l.x - width / 2 : l.x;
  const int base = text_baseline(normal, l.y);  // the first row under the letters' feet
  // The line's own rows, from its top to the screen's last row.
  int differ = 0, first_x = -1, first_y = -1;
  for (int y = l.y - 2; y < 480; y++)
    for (int x = left - 2; x < left + width + 2; x++) {
      const int a = grey(editor, x, y), b = grey(apart, x, y - 200);
      if (std::abs(a - b) > 6) {
        if (!differ) first_x = x, first_y = y;
        differ++;
      }
    }
  EXPECT_EQ(differ, 0) << differ << " pixels of the line differ from the line drawn apart, the first at (" << first_x
                       << ", " << first_y << ")";
  // Drawn apart, nothing of it falls below where the screen ends.
  int below = 0;
  for (int y = 280; y < 300; y++)
    for (int x = left - 2; x < left + width + 2; x++) below += grey(apart, x, y) < 150;
  EXPECT_EQ(below, 0) << "ink of the line lies below the screen's last row";
  // The tails are there: ink under the baseline below each hanging letter.
  for (const std::string& word : l.hanging) {
    const size_t at = l.text.find(word);
    ASSERT_NE(at, std::string::npos) << word;
    const int x0 = left + normal.Width(l.text.substr(0, at + word.size() - 1));
    const int x1 = left + normal.Width(l.text.substr(0, at + word.size()));
    int rows = 0;
    for (int y = base; y < 480; y++) {
      int in_row = 0;
      for (int x = x0; x < x1; x++) in_row += grey(editor, x, y) < 100;
      rows += in_row > 0;
    }
    EXPECT_GE(rows, 2) << "the tail of the last letter of \"" << word << "\" shows " << rows << " rows";
  }
}

// The same line on the foot panel, 200 rows up, light grey under the panel.
void queue_apart(const foot_line& l) {
  buffer_rectfill(0, 150, 640, 320, makecol(224, 224, 224), 1.0f);
  buffer_rectfill_gradient(0, 185, 640, 280, makecol(128, 128, 128), makecol(128, 128, 128), makecol(192, 192, 192),
                           makecol(192, 192, 192));
  if (l.centred)
    buffer_textout_centre_ex(normal, l.text, l.x, l.y - 200, makecol(0, 0, 0), 1.0f);
  else
    buffer_textout_ex(normal, l.text, l.x, l.y - 200, makecol(0, 0, 0), 1.0f);
}

}  // namespace

TEST_F(MapEditGl, TheFootLinesShowWholeWithTheirDescenders) {
  foot_line lines[] = {
      {"help line", HELP, {"Lay", "Rig", "["}},
      {"Copy Tiles, first corner", FIRST_CORNER, {"top", "cop"}},
  };
  // The editing screen with the pointer over the view, then after "Copy Tiles".
  const std::function<void()> screens[] = {
      [] { tick(300, 200, 0); },
      [] {
        tick(305, 452, 1);
        tick(305, 452, 0);
        tick(300, 200, 0);
      },
  };
  for (int i = 0; i < 2; i++) {
    tick(320, 240, 0);
    screens[i]();
    find_queued(lines[i]);
    // The line stands on the foot panel, from whose top it is measured apart.
    ASSERT_GE(lines[i].y, 387);
    const std::vector<uint8_t> editor = paint(std::string("editor-") + (i ? "copy" : "help"));
    queue_apart(lines[i]);
    const std::vector<uint8_t> apart = paint(std::string("apart-") + (i ? "copy" : "help"));
    expect_whole(lines[i], editor, apart);
  }
}
