/*
 * Draws two translucent panels into the draw queue over the play map: a side's funds, officer
 * portrait and power bar, and the hovered unit's type, health, ammo, fuel and cargo. Each call
 * picks a screen edge from the controller, the pointer or the unit's column, so the panels are
 * redrawn every tick and keep no state but the power bar's pulse.
 */
#include "core/draw_stats.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/map.h"
#include "core/player.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"

namespace {

std::string format_int(const char* fmt, int v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

void draw_playerstats(int code) {
  // The pulse of the full power bar runs on from panel to panel.
  static int w = 1;
  // Code 12 gives side 2 with s 1, which puts a computer side 2 at the left edge; a negative code
  // fails the range check and draws nothing.
  const int p = code % 10, s = code / 10;
  if (p < 0 || p > 3) return;
  const _player& side = player[p];
  const int pc = player_color(p);
  const int white = makecol(255, 255, 255);
  float alpha;
  int x;
  if (side.controller == CTRL_COMPUTER) {
    alpha = 0.4f;
    x = s == 1 ? 0 : 512;
  } else {
    // Away from the pointer, so the panel never hides what the player looks at.
    alpha = 0.66f;
    x = pointer_x() <= 320 ? 510 : 0;
  }
  buffer_rectfill(x, 0, x + 130, 95, makecol(64, 64, 64), alpha);
  // Two nested outlines make a two-pixel border in the side's colour that reaches below the grey
  // fill to frame the power bar at rows 97 to 112.
  buffer_rect(x, 0, x + 129, 114, pc, alpha);
  buffer_rect(x + 1, 1, x + 128, 113, pc, alpha);
  const _character* o = currentcharacter[p];
  if (o && o->avatar) buffer_draw_sprite(o->avatar, x + 25, 2, alpha);
  buffer_textout_ex(normal, format_int("Funds: %-1d", side.cash), x + 5, 84, white, alpha);
  const int needed = o ? o->powneeded : 0;
  if (side.power == needed || needed <= 0) {
    // An officer whose power costs nothing is always ready; no bar length
    // is worked out from a zero need.
    const int r = std::min(255, (getr(pc) + 1) * w);
    const int g = std::min(255, (getg(pc) + 1) * w);
    const int b = std::min(255, (getb(pc) + 1) * w);
    buffer_rectfill(x + 2, 97, x + 127, 112, makecol(r, g, b), alpha);
    // w steps 1, 6, ..., 251 and then wraps to 1, so one pulse lasts 51 frames; a colour channel
    // of 0 rises from 1 to 251, and one of 255 stays at 255.
    w += 5;
    if (w > 255) w = 1;
    buffer_textout_ex(normal, format_int("Power: %-1d", side.power), x + 5, 100, pc, alpha);
  } else {
    // The bar's length is the power, clamped to 0..needed, in 127ths of the need: a power of 3
    // against a need of 6 ends the bar at x + 63.
    buffer_rectfill(x + 2, 97, x + std::max(0, std::min(side.power, needed)) * 127 / needed, 112, pc, alpha);
    buffer_textout_ex(normal, format_int("Power: %-1d", side.power), x + 5, 100, white, alpha);
  }
}

void draw_unitstats(_unit* u) {
  if (!u) return;
  // A unit in the five leftmost view columns, or left of the view, puts the panel at the right
  // edge.
  const int x = u->tilex - worldmap.scrollx <= 5 ? 540 : 0;
  // The panel starts higher when a slot holds cargo.
  const int y = (u->load[0].loaded == 1 || u->load[1].loaded == 1) ? 390 : 435;
  const int white = makecol(255, 255, 255);
  buffer_rectfill(x, y, x + 100, y + 90, makecol(64, 64, 64), 0.6f);
  buffer_rect(x, y, x + 100, y + 90, player_color(u->color), 0.7f);
  buffer_textout_ex(normal, unit_name(u->type), x + 5, y + 3, white, 0.7f);
  char buf[64];
  std::snprintf(buf, sizeof buf, "Health: %-1.2f", u->health);
  buffer_textout_ex(normal, buf, x + 5, y + 13, white, 0.7f);
  buffer_textout_ex(normal, format_int("Ammo: %-1d", u->ammo), x + 5, y + 23, white, 0.7f);
  buffer_textout_ex(normal, format_int("Fuel: %-1d", u->gas), x + 5, y + 33, white, 0.7f);
  for (int s = 0; s < 2; s++) {
    if (u->load[s].loaded != 1) continue;
    std::snprintf(buf, sizeof buf, "%-1s %-1d", unit_name(u->load[s].type).c_str(), rounded_health(u->load[s].health));
    buffer_textout_ex(normal, buf, x + 5, y + 50 + 10 * s, white, 0.7f);
  }
}
