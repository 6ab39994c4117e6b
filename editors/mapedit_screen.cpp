// The editing screen: painting tiles, placing units, scrolling, the palette,
// resizing and copying blocks of tiles.
#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/map.h"
#include "core/minimap.h"
#include "editors/mapedit.h"
#include "frontend/mapunit.h"
#include "opponent/ai_types.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/particle.h"
#include "presentation/settings.h"
#include "presentation/sound.h"
#include "presentation/textbox.h"

// Set up by draw_selection with the 18 palette entries in view; medit reads a press on slot i as
// entry tscroll + i.
_button selection[18];

// Built on its first call; mapedit_rearm puts fresh values back, so drawfirst 1 makes the next
// medit tick set up its buttons again.
_medit_vars& medit_vars() {
  static _medit_vars v;
  return v;
}
// While first is true, the next resize_map tick lays out its buttons and starts the counters from
// the map's present size.
_resize_vars& resize_vars() {
  static _resize_vars v;
  return v;
}

// The units tab has 72 entries because medit reads entry e as unit type e / 4 owned by player e %
// 4; every other set has as many entries as its datafile has pictures.
static int palette_size(int set) { return set == SET_UNITS ? 72 : set_datafile(set).count; }

// Slot i shows entry first + i at x 23 + 33 * i, so slot 17 ends at x 616, just left of the ">"
// button; a slot with no entry is parked below the screen at zero size.
void draw_selection(int set, int first) {
  for (int i = 0; i < 18; i++) {
    const int entry = first + i;
    if (set == SET_UNITS && entry >= 0 && entry < 72) {
      selection[i].init(23 + 33 * i, 390, 32, 32, "", mapunits[entry], 0);
    } else if (set != SET_UNITS && entry >= 0 && entry < set_datafile(set).count) {
      selection[i].init(23 + 33 * i, 390, 32, 32, "", set_datafile(set).bmp(entry), 0);
    } else {
      selection[i].init(0, 641, 0, 0, "", 0);
    }
  }
}

// An entry outside the set draws nothing; the 0.66 alpha shows the chosen tile under the pointer
// as a ghost over the map.
void draw_trans_tile(int set, int number, int x, int y) {
  bitmapdat& d = set_datafile(set);
  if (number < 0 || number >= d.count) return;
  buffer_blit_clipped(d.bmp(number), x, y, 0, 0, 32, 32, 0.66f);
}

// Clears each HQ of the player except the one at (keepx, keepy), so painting a new HQ leaves that
// player with only the new one; the loops stop at the map's size or the grid's, whichever is
// smaller.
void remove_previous_HQ(int player, int keepx, int keepy) {
  for (int x = 0; x < worldmap.length && x < MAP_MAX_L; x++)
    for (int y = 0; y < worldmap.height && y < MAP_MAX_H; y++) {
      if (x == keepx && y == keepy) continue;
      _tile& t = worldmap.tiles[x][y];
      if (t.is_HQ() && t.owned_by(player)) t.reset();
    }
}

// Returns true, pasting nothing, for reversed corners or a point off the grid: only an HQ landing
// off the map counts as a refusal.
bool move_tiles(int x1, int y1, int x2, int y2, int dx, int dy) {
  if (x2 < x1 || y2 < y1) return true;
  // Corners and destination come from the pointer; the block is held to the
  // grid so nothing is read or written outside it.
  if (!in_grid(x1, y1) || !in_grid(x2, y2) || !in_grid(dx, dy)) return true;
  // Both corners are inclusive: corners (2, 2) and (4, 3) give a block 3 wide and 2 high.
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  // The block is read whole before anything is written, so a destination overlapping the source
  // still gets the old tiles.
  static _tile block[MAP_MAX_L][MAP_MAX_H];
  std::vector<_loc> hqs;
  for (int i = 0; i < w; i++)
    for (int j = 0; j < h; j++) {
      block[i][j] = worldmap.tiles[x1 + i][y1 + j];
      // Every HQ of the block is remembered, not only four: a hand-made map
      // with more would otherwise leave copies of an HQ behind.
      if (block[i][j].is_HQ()) hqs.push_back(_loc(x1 + i, y1 + j));
    }
  // Nothing beyond the map's edge is saved, so an HQ pasted there would be
  // lost with its old place cleared: such a paste is refused whole.
  for (const _loc& l : hqs)
    if (!worldmap.in_bounds(dx + l.x - x1, dy + l.y - y1)) {
      dordebug("Copy Tiles: the HQ at (" + std::to_string(l.x) + ", " + std::to_string(l.y) + ") would land off the " +
               std::to_string(worldmap.length) + " x " + std::to_string(worldmap.height) + " map; nothing pasted");
      return false;
    }
  // Other tiles that fall past the map's edge are simply not written.
  for (int i = 0; i < w; i++)
    for (int j = 0; j < h; j++)
      if (worldmap.in_bounds(dx + i, dy + j)) worldmap.tiles[dx + i][dy + j] = block[i][j];
  // An HQ moves with the block, so its old place becomes plain land; but
  // where the paste itself wrote that place, what was copied there stands.
  for (const _loc& l : hqs) {
    // For example, the block (2, 2)-(4, 3) pasted at (3, 2): an HQ that stood at (2, 2) lies
    // outside the pasted columns 3 to 5 and is cleared, while one at (4, 3) lies inside and keeps
    // what the paste wrote.
    const bool pasted_over = l.x >= dx && l.x < dx + w && l.y >= dy && l.y < dy + h;
    if (!pasted_over) worldmap.tiles[l.x][l.y].change_type(0, 3);
  }
  minimap.create();
  return true;
}

// Returns 1 while the panel is open and 0 once Resize or Cancel closes it; Cancel leaves the map's
// size untouched.
int resize_map() {
  _resize_vars& r = resize_vars();
  if (r.first) {
    r.up[0].init(270, 160, 40, 15, "+", 0);
    r.up[1].init(330, 160, 40, 15, "+", 0);
    r.down[0].init(270, 190, 40, 15, "-", 0);
    r.down[1].init(330, 190, 40, 15, "-", 0);
    r.ok.init(270, 215, 100, 20, "Resize", 0);
    r.cancel.init(270, 250, 100, 20, "Cancel", 0);
    r.x = worldmap.length;
    r.y = worldmap.height;
    r.first = false;
  }
  buffer_rectfill(260, 130, 380, 280, makecol(128, 128, 128), 1.0f);
  buffer_rect(260, 130, 380, 280, makecol(255, 255, 255), 1.0f);
  buffer_textout_centre_ex(normal, "Size:", 320, 140, makecol(0, 0, 0), 1.0f);
  char text[16];
  snprintf(text, sizeof text, "%-1d", r.x);
  buffer_textout_centre_ex(normal, text, 290, 178, makecol(0, 0, 0), 1.0f);
  snprintf(text, sizeof text, "%-1d", r.y);
  buffer_textout_centre_ex(normal, text, 350, 178, makecol(0, 0, 0), 1.0f);
  r.up[0].check();
  r.up[1].check();
  r.down[0].check();
  r.down[1].check();
  r.ok.check();
  r.cancel.check();
  // Width stays within 20 to 50 and height within 15 to 50: the increase is allowed only at 49 or
  // below, the decrease only above the minimum.
  if (r.up[0].clicked() && r.x <= 49) r.x++;
  if (r.up[1].clicked() && r.y <= 49) r.y++;
  if (r.down[0].clicked() && r.x > 20) r.x--;
  if (r.down[1].clicked() && r.y > 15) r.y--;
  if (r.ok.clicked()) {
    r.first = true;
    // Tiles beyond the old size are reset before the new size is set, so growing a 20-wide map to
    // 25 brings columns 20 to 24 in blank; shrinking keeps the tiles past the new edge as they
    // were.
    for (int x = 0; x < MAP_MAX_L; x++)
      for (int y = 0; y < MAP_MAX_H; y++)
        if (x >= worldmap.length || y >= worldmap.height) worldmap.tiles[x][y].reset();
    worldmap.length = r.x;
    worldmap.height = r.y;
    minimap.create();
    return 0;
  }
  if (r.cancel.clicked()) {
    r.first = true;
    return 0;
  }
  draw_mouse();
  return 1;
}

// The box edits the map's current name and hands what it returns to take_map_name.
static void name_box() {
  char text[64];
  // The box edits 18 characters; a longer name from a hand-named file is cut.
  std::strncpy(text, worldmap.get_name().substr(0, 18).c_str(), sizeof text);
  // strncpy does not terminate when the source fills the buffer, so the last byte is set by hand.
  text[sizeof text - 1] = 0;
  text_box(240, 200, 170, 20, text, 18, 1);
  take_map_name(text);
}

void take_map_name(const std::string& typed) {
  // An empty answer keeps the old name as well as a cancelled one.
  if (typed == "_CANCEL_" || typed.empty()) return;
  // Any name is taken, so the next save never goes to the old one.  A name
  // that would reach outside "maps" is refused by the save, which says so.
  worldmap.set_name(typed);
}

// Turns a tile into the pixel of its top-left corner on screen, counting the scroll and the glide
// offset: tile (5, 3) with scroll (2, 0) is drawn in the view's fourth column, top row.
static void screen_pos(int tx, int ty, int& sx, int& sy) {
  sx = (tx - worldmap.scrollx) * MAP_TILE_SIZE + worldmap.offsetx;
  sy = (ty - worldmap.scrolly) * MAP_TILE_SIZE + worldmap.offsety;
}

// Each tick draws the map and units first, then lets an open AI or resize dialog take the rest of
// the tick; otherwise the toolbar or the copy prompts, scrolling, the palette, painting and the
// held minimap follow in that order.
int medit() {
  _medit_vars& v = medit_vars();
  if (v.drawfirst == 1) {
    option[0].init(1, 390, 20, 32, "<", 0);
    option[1].init(618, 390, 20, 32, ">", 0);
    option[20].init(48, 430, 80, 15, "Land", 0);
    option[21].init(133, 430, 80, 15, "River", 0);
    option[22].init(218, 430, 80, 15, "Sea", 0);
    option[29].init(303, 430, 80, 15, "Shoal", 0);
    option[26].init(388, 430, 80, 15, "Buildings", 0);
    option[33].init(473, 430, 80, 15, "Special", 0);
    option[27].init(558, 430, 80, 15, "Units", 0);
    option[31].init(218, 450, 80, 15, "Resize Map", 0);
    option[32].init(303, 450, 80, 15, "Copy Tiles", 0);
    option[28].init(388, 450, 80, 15, "Check Map", 0);
    option[24].init(473, 450, 40, 15, "Name", 0);
    option[30].init(518, 450, 35, 15, "AI", 0);
    option[23].init(558, 450, 80, 15, "Save Map", 0);
    option[25].init(10, 455, 100, 20, "Back", 0);
    // Coming back from Check Map keeps the palette tab and its scroll; any other entry starts at
    // the first tab and the map's top-left corner.
    if (v.gone_to_mapcheck == 1) {
      draw_selection(v.set, (int)v.tscroll);
      v.gone_to_mapcheck = 0;
    } else {
      draw_selection(0, 0);
      v.scrx = v.scry = 0;
      worldmap.scrollx = worldmap.scrolly = 0;
      v.set = 0;
      v.tscroll = 0;
      v.selected = -1;
    }
    // A map left by a game may still carry the glide of its last scroll.
    worldmap.offsetx = worldmap.offsety = 0;
    v.moving_tiles = COPY_IDLE;
    v.ai_select = 0;
    v.notice_ticks = 0;
    place_pointer(320, 240);
    v.drawfirst = 0;
  }

  buffer_rectfill_gradient(0, 385, 640, 480, makecol(128, 128, 128), makecol(128, 128, 128), makecol(192, 192, 192),
                           makecol(192, 192, 192));
  worldmap.draw_tiles(0, 0, 20, 12, false);
  draw_units(worldmap.scrollx, worldmap.scrolly);

  // Returning here leaves no painting, scrolling or palette input under the dialog.
  if (v.ai_select == 1) {
    if (do_aiselect() == 0) v.ai_select = 0;
    return MAPEDIT_EDIT;
  }
  if (v.resize_select == 1) {
    if (resize_map() == 0) {
      v.resize_select = 0;
      // The old scroll could lie past the edge of a smaller map, so the view goes back to the
      // corner.
      v.scrx = v.scry = 0;
      worldmap.scrollx = worldmap.scrolly = 0;
    }
    return MAPEDIT_EDIT;
  }

  const int black = makecol(0, 0, 0);
  // The toolbar answers only when no copy is under way; a refused paste replaces the help line for
  // NOTICE_TICKS ticks.
  if (v.moving_tiles == COPY_IDLE) {
    if (v.notice_ticks > 0) {
      v.notice_ticks--;
      buffer_textout_ex(normal, COPY_HQ_OFF_THE_MAP, 133, 469, makecol(160, 0, 0), 1.0f);
    } else {
      buffer_textout_ex(normal, "Left mouse: Lay Tile [+Ctrl: Remove Unit]  Right mouse: Mini-map", 133, 469, black,
                        1.0f);
    }
    for (int i = 20; i <= 33; i++) option[i].check();
    if (option[28].clicked()) {
      v.gone_to_mapcheck = 1;
      v.drawfirst = 1;
      return MAPEDIT_CHECK;
    }
    if (option[25].clicked()) {
      v.drawfirst = 1;
      return MAPEDIT_ENTRY;
    }
    if (option[23].clicked()) return MAPEDIT_SAVE;
    if (option[24].clicked()) name_box();
    if (option[30].clicked()) v.ai_select = 1;
    if (option[31].clicked()) v.resize_select = 1;
    if (option[32].clicked()) v.moving_tiles = COPY_FIRST_CORNER;
    // Index tab is the set number, so the Units button sits at index 5, matching SET_UNITS.
    static const int tab_button[7] = {20, 21, 22, 29, 26, 27, 33};
    for (int tab = 0; tab < 7; tab++)
      if (option[tab_button[tab]].clicked()) {
        v.set = tab;
        v.tscroll = 0;
        v.selected = -1;
        draw_selection(v.set, 0);
      }
  } else {
    // The right button cancels a copy at any of its steps.
    if (pointer_buttons() & 2) v.moving_tiles = COPY_IDLE;
    const int px = pointer_x(), py = pointer_y();
    int sx, sy;
    screen_pos(v.tx1, v.ty1, sx, sy);
    if (v.moving_tiles == COPY_FIRST_CORNER) {
      buffer_textout_centre_ex(normal, "Select top-left corner to be copied    Right Mouse: Cancel", 320, 469, black, 1.0f);
      buffer_vline(px - 5, py - 5, py + 15, black, 1.0f);
      buffer_hline(px - 5, py - 5, px + 15, black, 1.0f);
    } else if (v.moving_tiles == COPY_SECOND_CORNER) {
      buffer_textout_centre_ex(normal, "Select bottom-right corner    Right Mouse: Cancel", 320, 469, black, 1.0f);
      buffer_vline(sx, sy, sy + 40, black, 1.0f);
      buffer_hline(sx, sy, sx + 40, black, 1.0f);
      buffer_vline(px + 20, py, py + 20, black, 1.0f);
      buffer_hline(px, py + 20, px + 20, black, 1.0f);
    } else if (v.moving_tiles == COPY_RELEASE || v.moving_tiles == COPY_DESTINATION) {
      buffer_textout_centre_ex(normal, "Select top-left corner of new location    Right Mouse: Cancel", 320, 469, black,
                               1.0f);
      buffer_vline(sx, sy, sy + 40, black, 1.0f);
      buffer_hline(sx, sy, sx + 40, black, 1.0f);
      int ex, ey;
      screen_pos(v.tx2, v.ty2, ex, ey);
      ex += 31;
      ey += 31;
      buffer_vline(ex, ey - 41, ey, black, 1.0f);
      buffer_hline(ex - 41, ey, ex, black, 1.0f);
    }
  }

  // Scrolling: a quarter tile a tick, resting on whole tiles when it stops.
  if (!(pointer_buttons() & 1)) {
    bool moved = false;
    if ((pointer_x() == 0 || key[KEY_LEFT]) && v.scrx > 0) {
      v.scrx -= 0.25f;
      moved = true;
    }
    // The view is 20 tiles wide and 12 high: on a 25-wide map scrx climbs in quarters until it
    // reaches 5.
    if ((pointer_x() == 639 || key[KEY_RIGHT]) && v.scrx + 20 < worldmap.length) {
      v.scrx += 0.25f;
      moved = true;
    }
    if ((pointer_y() == 479 || key[KEY_DOWN]) && v.scry + 12 < worldmap.height) {
      v.scry += 0.25f;
      moved = true;
    }
    if ((pointer_y() == 0 || key[KEY_UP]) && v.scry > 0) {
      v.scry -= 0.25f;
      moved = true;
    }
    // When no key or edge moves the view, 3.5 drops to 3, so the view rests on whole tiles.
    if (!moved) {
      v.scrx = (float)(int)v.scrx;
      v.scry = (float)(int)v.scry;
    }
    worldmap.scrollx = (int)v.scrx;
    worldmap.scrolly = (int)v.scry;
  }

  if (v.moving_tiles == COPY_IDLE) {
    const int before = (int)v.tscroll;
    const int n = palette_size(v.set);
    if (option[0].mousedown()) {
      v.tscroll -= option[0].held_step(0.2f, 1.0f);
      if (v.tscroll < 0) v.tscroll = 0;
    }
    if (option[1].mousedown()) {
      // With 72 unit entries the scroll stops at 54, showing entries 54 to 71; a set of 10 stays
      // at 0.
      if ((int)v.tscroll + 18 <= n) v.tscroll += option[1].held_step(0.2f, 1.0f);
      // A set with fewer pictures than slots stays at its first entry.
      if ((int)v.tscroll + 18 > n) v.tscroll = n > 18 ? (float)(n - 18) : 0.0f;
    }
    option[0].check();
    option[1].check();
    // Slots are laid out again only when the whole part of the scroll changes.
    if ((int)v.tscroll != before) draw_selection(v.set, (int)v.tscroll);
    for (int i = 0; i < 18; i++) {
      selection[i].check();
      // A slot past the set's end can still be chosen; the checks against 72 and the set's count
      // below keep such an entry from being placed.
      if (selection[i].mousedown()) v.selected = (int)v.tscroll + i;
    }
    if (v.selected != -1 && v.set != SET_UNITS && pointer_y() <= 383)
      draw_trans_tile(v.set, v.selected, pointer_x() - 16, pointer_y() - 16);
  }

  // After the second corner the button must come up first, so the press that chose that corner is
  // not also taken as the destination.
  if (v.moving_tiles == COPY_RELEASE && !(pointer_buttons() & 1)) v.moving_tiles = COPY_DESTINATION;

  const int px = pointer_x(), py = pointer_y();
  // A tap paints where it was pressed.
  int hx, hy;
  if (pointer_held(0, &hx, &hy) && hy <= 383 && hy >= 0 && hx >= 0 && hx < 640) {
    // A pixel becomes a tile by dividing by 32 and adding the scroll.
    const int tx = hx / 32 + worldmap.scrollx, ty = hy / 32 + worldmap.scrolly;
    if (v.moving_tiles == COPY_IDLE) {
      if (key[KEY_LCONTROL] || key[KEY_RCONTROL]) {
        const int here = check_for_unit(tx, ty);
        if (here != -1) remove_unit(here);
      } else if (v.selected != -1 && worldmap.in_bounds(tx, ty)) {
        if (v.set == SET_UNITS) {
          // Entry 13 places a unit of type 3 for player 1.
          if (v.selected < 72) new_unit(tx, ty, v.selected / 4, v.selected % 4, 1);
        } else if (v.selected < set_datafile(v.set).count && !worldmap.tiles[tx][ty].same_type(v.set, v.selected)) {
          // Buildings entries 0 to 3 are taken as the HQs of players 0 to 3.
          if (v.set == SET_BUILDINGS && v.selected <= 3) remove_previous_HQ(v.selected, tx, ty);
          play_sound(SFX_TILEDOWN);
          worldmap.tiles[tx][ty].change_type(v.set, v.selected);
          minimap.create();
        }
      }
    } else if (in_grid(tx, ty)) {
      if (v.moving_tiles == COPY_FIRST_CORNER) {
        v.tx1 = tx;
        v.ty1 = ty;
        v.moving_tiles = COPY_SECOND_CORNER;
      } else if (v.moving_tiles == COPY_SECOND_CORNER) {
        // A second corner on the first one is ignored; the swaps make (tx1, ty1) the top-left
        // whichever way the block was drawn.
        if (tx != v.tx1 || ty != v.ty1) {
          v.tx2 = tx;
          v.ty2 = ty;
          v.moving_tiles = COPY_RELEASE;
          if (v.tx1 > v.tx2) std::swap(v.tx1, v.tx2);
          if (v.ty1 > v.ty2) std::swap(v.ty1, v.ty2);
        }
      } else if (v.moving_tiles == COPY_DESTINATION) {
        // The chosen palette entry is dropped whether the paste happened or was refused.
        if (!move_tiles(v.tx1, v.ty1, v.tx2, v.ty2, tx, ty)) v.notice_ticks = NOTICE_TICKS;
        v.selected = -1;
        v.moving_tiles = COPY_IDLE;
      }
    }
  }

  // The minimap shows only while the right button is held, over the map at 0.7 alpha.
  if (pointer_buttons() & 2) {
    minimap.alpha = 0.7f;
    minimap.draw(true, 1, 1, true);
  }
  // The tile coordinates under the pointer are shown only while it is over the map area.
  if (py <= 383 && py >= 0) {
    char text[32];
    snprintf(text, sizeof text, "%-1d, %-1d", px / 32 + worldmap.scrollx, py / 32 + worldmap.scrolly);
    buffer_textout_ex(normal, text, 10, 432, black, 1.0f);
  }
  do_particles(worldmap.view_left(), worldmap.view_top());
  draw_mouse();
  return MAPEDIT_EDIT;
}
