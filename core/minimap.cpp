/*
 * Paints worldmap's terrain into a bitmap at 4 pixels a tile, once per create, then blits it each
 * time draw runs, with blinking unit blips, a view box and a border laid over it. draw marks the
 * minimap as shown and check turns that into a fade: alpha rises while it was shown since the last
 * check and falls otherwise. While it fades out, check draws it at the top-left itself. The bitmap
 * holds only terrain and buildings, so create must run again after the map changes.
 */
#include "core/minimap.h"

#include <allegro.h>

#include "core/map.h"
#include "core/units.h"
#include "presentation/draw.h"
#include "presentation/retired.h"

_minimap minimap{};

// Anything unlisted falls through to blue, for example sea numbers other than 1 and special
// numbers from 2 up.
int mapcolor(int set, int number) {
  switch (set) {
    case SET_LAND:
      if (number == 2) return makecol(0, 100, 0);
      if (number == 3) return makecol(0, 255, 0);
      if (number == 4) return makecol(190, 180, 20);
      return makecol(64, 64, 64);
    case SET_SEA:
      if (number == 1) return makecol(200, 200, 250);
      break;
    case SET_SHOAL: return makecol(225, 220, 140);
    case SET_BUILDINGS: {
      // Headquarters 0-3 and the owner slot of other buildings map to the same four colours.
      const int who = number >= 0 && number <= 3 ? number : number % 5;
      // For example number 7 gives 7 % 5 = 2, the green; a remainder of 4 falls to grey.
      switch (who) {
        case 0: return makecol(200, 0, 0);
        case 1: return makecol(0, 0, 200);
        case 2: return makecol(0, 200, 0);
        case 3: return makecol(200, 200, 0);
        default: return makecol(192, 192, 192);
      }
    }
    case SET_SPECIAL:
      if (number == 0) return makecol(128, 128, 255);
      if (number == 1) return makecol(0, 0, 0);
      break;
  }
  return makecol(0, 0, 255);
}

void _minimap::create() {
  blink = 0;
  drawn = false;
  alpha = 0;
  destroy();
  // Sizes are held to the grid so a damaged map cannot index past tiles; an empty map leaves bmp
  // null, and draw then skips the blit.
  const int cols = worldmap.length < MAP_MAX_L ? worldmap.length : MAP_MAX_L;
  const int rows = worldmap.height < MAP_MAX_H ? worldmap.height : MAP_MAX_H;
  if (cols < 1 || rows < 1) return;
  bmp = new ol::Bitmap(cols * 4, rows * 4);

  // The terrain changes only with the map, so it is painted once here rather
  // than queued every tick.
  ol::Canvas::SetTo(*bmp);
  // The bitmap is drawn with the old projection; the screen's 640 x 480 one is set back at the
  // end.
  ol::Settings::RestoreOldProjection();
  ol::Canvas::Fill(ol::Rgba::BLACK);
  const ol::Rgba white(255, 255, 255);
  for (int y = 0; y < rows; y++)
    for (int x = 0; x < cols; x++) {
      const _tile& t = worldmap.tiles[x][y];
      ol::Rect(4 * x, 4 * y, 4, 4).Draw(ol::Rgba(mapcolor(t.get_set(), t.get_number()), 255));
      if (t.is_building())
        ol::Rect(4 * x, 4 * y, 3, 3).DrawOutline(t.is_HQ() ? white : ol::Rgba(128, 128, 128));
      // These are the tiles movement treats as teleporters.
      if (t.get_set() == SET_SPECIAL && t.get_number() == 0) {
        ol::Point(4 * x + 1, 4 * y).Draw(white);
        ol::Point(4 * x, 4 * y + 2).Draw(white);
        ol::Point(4 * x + 2, 4 * y + 3).Draw(white);
        ol::Point(4 * x + 3, 4 * y + 1).Draw(white);
      }
    }
  ol::Canvas::Refresh();
  ol::Canvas::SetToScreen();
  ol::Settings::SetOrthographicProjection(640, 480);
}

void _minimap::draw(bool small, int x, int y, bool showview) {
  drawn = true;
  if (bmp) buffer_blit(bmp, x, y, alpha);
  blink++;
  // blink rises before this test, so blips show for counts 1 to 49 and hide from 50 to 101, when
  // it wraps to 0: a cycle of 101 draws.
  if (blink < 50) {
    const int cols = worldmap.length < MAP_MAX_L ? worldmap.length : MAP_MAX_L;
    const int rows = worldmap.height < MAP_MAX_H ? worldmap.height : MAP_MAX_H;
    for (int ty = 0; ty < rows; ty++)
      for (int tx = 0; tx < cols; tx++) {
        const int code = worldmap.tiles[tx][ty].unit_here();
        if (code >= 0) buffer_mapblip(x + 4 * tx, y + 4 * ty, player_color(code / 100), alpha + 0.2f);
      }
  }
  if (blink > 100) blink = 0;
  if (showview) {
    const int vx = x + 4 * worldmap.scrollx, vy = y + 4 * worldmap.scrolly;
    // At 4 pixels a tile the box spans 20 x 12 tiles when small, else 20 x 15.
    if (small)
      buffer_rect(vx + 1, vy + 1, vx + 80, vy + 48, makecol(0, 0, 0), alpha + 0.2f);
    else
      buffer_rect(vx + 1, vy + 1, vx + 80, vy + 60, makecol(255, 255, 255), alpha + 0.2f);
  }
  buffer_rect(x, y, x + 4 * worldmap.length + 1, y + 4 * worldmap.height + 1, makecol(0, 0, 0), alpha + 0.2f);
}

void _minimap::check() {
  if (drawn) {
    drawn = false;
    // From 0 this reaches 0.7 after 24 checks; fading out at 0.05 takes 14.
    alpha += 0.03f;
    if (alpha > 0.7f) alpha = 0.7f;
    return;
  }
  alpha -= 0.05f;
  if (alpha < 0) alpha = 0;
  if (alpha > 0) {
    draw(false, 1, 1, true);
    // Cleared again so this redraw does not count as shown and stop the fade-out.
    drawn = false;
  }
}

void _minimap::destroy() {
  // The picture may already be queued for this tick's frame.
  release_after_frame(bmp);
  bmp = nullptr;
}
