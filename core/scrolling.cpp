#include "core/scrolling.h"

#include <allegro.h>

#include "core/logic.h"
#include "core/map.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"

namespace {

// A divider of 0 would divide by zero; the settings screen offers 1 and up.
int step_for(int divider) { return MAP_TILE_SIZE / (divider < 1 ? 1 : divider); }

// The view's top-left tile that shows the map's last columns and rows at the
// screen's right and bottom edges; 0 on a map smaller than the view, which
// then stays at its left and top edges.
int last_column() { return worldmap.length - XTILES > 0 ? worldmap.length - XTILES : 0; }
int last_row() { return worldmap.height - YTILES > 0 ? worldmap.height - YTILES : 0; }

}  // namespace

void check_scrolling() { check_scrolling(-1, -1); }

void check_scrolling(int x, int y) {
  static bool first = true;
  static int increment = 8;
  if (first) {
    increment = step_for(global.scrolldivider);
    first = false;
  }
  const int s = increment;
  _map& m = worldmap;
  if (!(pointer_buttons() & 1)) {
    if ((pointer_x() == 0 || key[KEY_LEFT]) && m.scrollx > 0) {
      m.offsetx += s;
      if (m.offsetx > 31) {
        m.scrollx -= 1;
        m.offsetx -= 32;
      }
    }
    if ((pointer_x() == 639 || key[KEY_RIGHT]) && (m.scrollx + XTILES + 1 <= m.length || m.offsetx >= s)) {
      m.offsetx -= s;
      if (m.offsetx < 0) {
        m.scrollx += 1;
        m.offsetx += 32;
      }
    }
    if ((pointer_y() == 479 || key[KEY_DOWN]) && (m.scrolly + YTILES + 1 <= m.height || m.offsety >= s)) {
      m.offsety -= s;
      if (m.offsety < 0) {
        m.scrolly += 1;
        m.offsety += 32;
      }
    }
    if ((pointer_y() == 0 || key[KEY_UP]) && m.scrolly > 0) {
      m.offsety += s;
      if (m.offsety > 31) {
        m.scrolly -= 1;
        m.offsety -= 32;
      }
    }
  }
  if (x != -1 && y != -1) {
    m.scrollx = x;
    m.scrolly = y;
    m.offsetx = 0;
    m.offsety = 0;
    increment = step_for(global.scrolldivider);
  }
}

namespace {

// One axis of a glide toward `target`.
void glide_axis(int& scroll, int& offset, int target, int s) {
  if (target < scroll) {
    offset += s;
    if (offset >= 32) {
      scroll -= 1;
      offset -= 32;
    }
  } else if (target > scroll) {
    offset -= s;
    if (offset < 0) {
      scroll += 1;
      offset += 32;
    }
  } else if (offset != 0) {
    offset -= s;
    if (offset < 0) offset = 0;
  }
  // A strip beyond the map's first column or row is never left showing.
  if (scroll == 0 && offset > 0) offset = 0;
}

}  // namespace

int scroll_to_location(int x, int y) {
  static bool first = true;
  static int targetx = 0, targety = 0, increment = 8;
  if (first) {
    increment = step_for(global.aiscrolldivider);
    // The far edge is held first, so on a map smaller than the view the
    // lower bound wins and the view stays at column and row 0.
    targetx = x - 8;
    targety = y - 6;
    if (targetx > last_column()) targetx = last_column();
    if (targety > last_row()) targety = last_row();
    if (targetx < 0) targetx = 0;
    if (targety < 0) targety = 0;
    first = false;
  }
  _map& m = worldmap;
  glide_axis(m.scrollx, m.offsetx, targetx, increment);
  glide_axis(m.scrolly, m.offsety, targety, increment);
  if (m.scrollx == targetx && m.scrolly == targety && m.offsetx == 0 && m.offsety == 0) {
    first = true;
    return 1;
  }
  return 0;
}

void scroll_to_hq(int p) {
  static bool first = true;
  static int hqx = 0, hqy = 0;
  if (first) {
    const int cols = worldmap.length < MAP_MAX_L ? worldmap.length : MAP_MAX_L;
    const int rows = worldmap.height < MAP_MAX_H ? worldmap.height : MAP_MAX_H;
    bool found = false;
    for (int y = 0; y < rows && !found; y++)
      for (int x = 0; x < cols && !found; x++) {
        const _tile& t = worldmap.tiles[x][y];
        if (t.is_HQ() && t.owned_by(p)) {
          hqx = x;
          hqy = y;
          found = true;
        }
      }
    first = false;
  }
  if (scroll_to_location(hqx, hqy) == 1) {
    var.state = PS_NOTHING_HAPPENING;
    first = true;
  }
}
