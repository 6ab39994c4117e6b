#include "core/explosions.h"

#include <allegro.h>

#include <string>

#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "core/scrolling.h"
#include "presentation/draw.h"
#include "presentation/particle.h"
#include "presentation/sound.h"

namespace {
// The explosion being played: which one, and whether the view has reached it
// (which is when its wreck leaves the tile).
struct explosion_in_progress {
  bool first = true;
  bool scrolling = false;
  int n = -1;
  int x = 0, y = 0;
};
explosion_in_progress playing;
}  // namespace

void clear_explosions() {
  boom.clear();
  // An explosion cut short must not leave the next one, queued in the same
  // place of the list, believing the view has already reached it: that one
  // would never take its wreck off the tile.
  playing = explosion_in_progress();
}

int do_explodes() {
  bool& first = playing.first;
  bool& scrolling = playing.scrolling;
  int& n = playing.n;
  int& x = playing.x;
  int& y = playing.y;
  if (first) {
    n = -1;
    for (int i = 0; i < (int)boom.size(); i++)
      if (boom[i].active) {
        n = i;
        break;
      }
    scrolling = true;
    first = false;
  }
  // Nothing queued, or the queue emptied under us by a turn start: there is
  // nothing left to play.
  if (n < 0 || n >= (int)boom.size() || !boom[n].active) {
    first = true;
    return 1;
  }
  _unitexplosion& e = boom[n];
  if (scrolling) {
    if (scroll_to_location(e.tilex, e.tiley) != 1) return 0;
    scrolling = false;
    play_sound(SFX_EXPLODE2);
    // The wreck was left standing so it could be seen until now.
    if (in_grid(e.tilex, e.tiley)) worldmap.tiles[e.tilex][e.tiley].set_unit(-1, -1);
    x = (e.tilex - worldmap.scrollx) * MAP_TILE_SIZE + worldmap.offsetx;
    y = (e.tiley - worldmap.scrolly) * MAP_TILE_SIZE + worldmap.offsety;
  }
  e.frame += 1.5f;
  if ((int)e.frame > 29) {
    e.active = 0;
    first = true;
    return 1;
  }
  create_particle(e.tilex * MAP_TILE_SIZE + 16, e.tiley * MAP_TILE_SIZE + 16, PART_SPARK, makecol(255, 255, 255), "");
  const int pic = (int)e.frame;
  if (pic < explode1.count && pic < (int)explode1.bitmaps.size()) explode1.draw(pic, x, y, 1.0f);
  return 0;
}

void destroy_theplayers_units() {
  static bool first = true;
  static int i = 0;
  static bool exploding = false;
  const int d = var.defeated;
  if (d < 0 || d > 3) {
    first = true;
    var.state = PS_NOTHING_HAPPENING;
    return;
  }
  if (first) {
    i = 0;
    exploding = false;
    const std::string text = "Player " + std::to_string(d + 1) + " Defeated";
    create_particle(320 - normal.Width(text) / 2, 200, PART_TEXT, makecol(0, 0, 0), text);
    first = false;
  }
  if (!exploding) {
    // Explosions still queued, such as the last battle's, play first.
    if (check_explodes()) {
      exploding = true;
    } else if (i >= 50) {
      first = true;
      var.state = PS_NOTHING_HAPPENING;
      return;
    } else {
      _unit& u = player[d].units[i];
      if (u.exists) {
        u.kill();
        exploding = true;
      }
      i++;
    }
  }
  if (exploding && do_explodes() == 1) exploding = false;
}

int do_powerflash(int p) {
  static bool first = true;
  static short t = 0;
  static short stage = 0;
  static short textx = 0, texty = 0;
  const _character* o = p >= 0 && p < 4 ? currentcharacter[p] : nullptr;
  const std::string name = o && o->getpowername() ? o->getpowername() : "";
  if (first) {
    t = 0;
    stage = 0;
    textx = (short)(320 - big.Width(name) / 2);
    texty = (short)(240 - big.Height(name) / 2);
    first = false;
  }
  if (stage == 0) {
    // The portrait grows faster the longer it runs while the side's colour
    // rises over it.
    const float s = t / 10.0f + 1;
    const int size = (int)(t * s);
    if (o && o->avatar)
      buffer_stretch_sprite(o->avatar, 320 - (int)(t * s / 2), 240 - (int)(t * s / 2), size, size, 1 - t / 100.0f);
    buffer_rectfill(0, 0, 640, 480, player_color(p), t / 100.0f);
    t++;
    if (t > 99) {
      stage = 1;
      t = 0;
    }
  } else if (stage == 1) {
    t++;
    buffer_rectfill(0, 0, 640, 480, player_color(p), 1.0f);
    buffer_textout_ex(big, name, textx, texty, makecol(0, 0, 0), 1 - t / 75.0f);
    if (t > 74) {
      stage = 2;
      t = 0;
    }
  } else {
    first = true;
    return -1;
  }
  return 1;
}
