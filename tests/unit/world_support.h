// Shared set-up for the world-model tests: a clean map and sides, and image
// sets of blank pictures so drawing can be read back from the draw queue.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/beaches.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "core/units.h"
#include "presentation/draw.h"
#include "presentation/particle.h"
#include "presentation/settings.h"
#include "support/testdir.h"

namespace worldtest {

// Fills an image set with n blank pictures of 32 x 32 (or w wide).
inline void fill_set(bitmapdat& set, int n, int w = 32) {
  set.destroy();
  for (int i = 0; i < n; i++) set.bitmaps.push_back(new ol::Bitmap(w, 32));
  set.count = n;
}

// Number of lines of the debug log equal to `line`.
inline int log_count(const std::string& line) {
  const std::string log = testsupport::read_file("dordebug.txt");
  int n = 0;
  size_t pos = 0;
  while (pos < log.size()) {
    size_t end = log.find('\n', pos);
    if (end == std::string::npos) end = log.size();
    if (log.compare(pos, end - pos, line) == 0) n++;
    pos = end + 1;
  }
  return n;
}

inline int log_lines_containing(const std::string& part) {
  const std::string log = testsupport::read_file("dordebug.txt");
  int n = 0;
  size_t pos = 0;
  while ((pos = log.find(part, pos)) != std::string::npos) {
    n++;
    pos += part.size();
  }
  return n;
}

// A fresh world in an empty folder: map reset with what its loading finds on
// it, sides reset, the first side to move, nothing queued.
class World : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    testsupport::enter_empty_dir();
    for (bitmapdat* s : {&land, &river, &sea, &shoal, &buildings, &special}) fill_set(*s, 30);
    fill_set(glb, 27);
    for (int c = 0; c < 4; c++)
      for (int t = 0; t < 18; t++) fill_set(units[c][t], 12);
    animated_tiles.clear();
    worldmap.reset();
    // What a map's loading finds on it goes with the map: an earlier map's
    // teleporters would draw the computer's units to tiles of plain land.
    beaches.clear();
    teleports.clear();
    for (_player& p : player) {
      p.reset();
      for (_unit& u : p.units) u = _unit();
    }
    boom.clear();
    var = _playvars{};
    pturn = 0;
    ai_unit_animating = false;
    global.particles = 0;
    clear_particles();
    drawqueue.clear();
  }
  void TearDown() override {
    for (bitmapdat* s : {&land, &river, &sea, &shoal, &buildings, &special, &glb}) s->destroy();
    for (int c = 0; c < 4; c++)
      for (int t = 0; t < 18; t++) units[c][t].destroy();
    animated_tiles.clear();
    drawqueue.clear();
    clear_particles();
    boom.clear();
  }
  static void paint(int x, int y, int set, int number) { worldmap.tiles[x][y].change_type(set, number); }
};

}  // namespace worldtest
