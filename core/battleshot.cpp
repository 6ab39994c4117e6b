/*
 * Animates a battle's projectiles. create_battleshot appends shots to the shared bshot list, each
 * with a speed and a life in ticks chosen by its kind. do_battleshots, called once a tick, counts
 * down delays, moves, draws and retires the shots, playing their sounds and impact effects. The
 * list is cleared only by the call that finds nothing left.
 */
#include "core/battleshot.h"

#include <allegro.h>

#include <cstdlib>

#include "core/map.h"
#include "presentation/draw.h"
#include "presentation/particle.h"
#include "presentation/sound.h"

std::vector<_battleshot> bshot;

namespace {

ol::Vec2D screen_point(float x, float y) {
  // Turns map pixels into screen pixels: the scroll is in tiles, so it is converted to pixels
  // before the board's offset is added.
  return ol::Vec2D(x - worldmap.scrollx * MAP_TILE_SIZE + worldmap.offsetx,
                   y - worldmap.scrolly * MAP_TILE_SIZE + worldmap.offsety);
}

void impact(const _battleshot& s) {
  switch (s.type) {
    case SHOT_ARC: create_particle((int)s.x, (int)(s.y + 6), PART_FIRE); break;
    case SHOT_BOMBS:
      for (int k = 0; k < 3; k++) {
        const int up = rand() % 7;
        const int across = rand() % 8;
        // Three fires scattered from 4 pixels left to 3 right of the head and up to 6 above it;
        // shells, missiles and bullets leave none.
        create_particle((int)(s.x - 4 + across), (int)(s.y - up), PART_FIRE);
      }
      break;
    case SHOT_TORPEDO: create_particle((int)s.x, (int)s.y, PART_FIRE); break;
  }
}

}  // namespace

std::vector<_loc> bulletpoints(const _unit* shooter, const _unit* target) {
  std::vector<_loc> out;
  switch (shooter ? shooter->direction : DIR_RIGHT) {
    case DIR_DOWN: out.push_back(_loc(16, 24)); break;
    case DIR_UP: out.push_back(_loc(16, 8)); break;
    case DIR_LEFT: out.push_back(_loc(8, 16)); break;
    default: out.push_back(_loc(24, 16)); break;
  }
  return out;
}

void create_battleshot(int kind, int x, int y, int tx, int ty, int delay, int sound, int traillength) {
  // rand() % 6 - 3 shifts the start by -3 to +2 pixels on each axis.
  x += rand() % 6 - 3;
  y += rand() % 6 - 3;
  _battleshot s;
  s.type = (short)kind;
  s.x = (float)x;
  s.y = (float)y;
  s.targetx = (float)tx;
  s.targety = (float)ty;
  s.delay = (short)delay;
  s.sound = sound;
  s.active = true;
  s.sounded = false;
  s.trail.AddToEnd(screen_point(s.x, s.y));
  const float dx = (float)(tx - x), dy = (float)(ty - y);
  const ol::Rgba white(1.0, 1.0, 1.0, 1.0), yellow(1.0, 1.0, 0.0, 1.0);
  // Each kind's life is the number of ticks its speed needs to cover the distance: a shell moves a
  // fifth of it per tick and lives 5.
  int life = 10;
  bool smoke = false;
  switch (kind) {
    case SHOT_SHELL:
      s.velx = dx / 5;
      s.vely = dy / 5;
      s.traillength = 3;
      s.headcolor = white;
      s.tailcolor = white;
      life /= 2;
      smoke = true;
      break;
    case SHOT_ARC:
      // Thrown up and pulled down again: over its 20 ticks the climb and the
      // fall leave it 9 pixels above the aim point.
      s.velx = dx / 20;
      s.vely = dy / 20 - 9;
      s.accy = 0.9f;
      s.traillength = 3;
      s.headcolor = white;
      s.tailcolor = ol::Rgba(0.0, 0.0, 0.0, 0.0);
      life *= 2;
      smoke = true;
      break;
    case SHOT_BOMBS:
      s.velx = dx / 10;
      s.vely = dy / 10;
      // The drop adds 0.225 n(n-1)/2 below the straight line, so after the 10 ticks the shot is
      // about 10 pixels past the aim point.
      s.accy = 0.225f;
      s.traillength = 2;
      s.headcolor = ol::Rgba(0.8, 0.8, 0.8, 1.0);
      s.tailcolor = s.headcolor;
      break;
    case SHOT_TORPEDO:
      s.velx = dx / 30;
      s.vely = dy / 30;
      s.traillength = 10;
      s.headcolor = ol::Rgba(1.0, 1.0, 1.0, 0.9);
      s.tailcolor = ol::Rgba(1.0, 1.0, 1.0, 0.0);
      life *= 3;
      break;
    case SHOT_MISSILE:
      s.velx = dx / 20;
      s.vely = dy / 20;
      s.traillength = 5;
      s.headcolor = yellow;
      s.tailcolor = ol::Rgba(1.0, 0.0, 0.0, 0.5);
      life *= 2;
      smoke = true;
      break;
    default:  // SHOT_BULLETS
      s.velx = dx / 10;
      s.vely = dy / 10;
      s.traillength = 3;
      s.headcolor = yellow;
      s.tailcolor = white;
      break;
  }
  s.life = (short)life;
  if (smoke) create_particle(x, y, PART_SMOKE, makecol(255, 255, 255), "");
  if (traillength != -1) s.traillength = (short)traillength;
  bshot.push_back(s);
}

bool do_battleshots() {
  bool any = false;
  for (_battleshot& s : bshot) {
    if (!s.active) continue;
    any = true;
    // A waiting shot still counts as in flight, so a staggered volley is not taken for finished.
    if (s.delay > 0) {
      s.delay--;
      continue;
    }
    if (!s.sounded) {
      play_sound(s.sound);
      s.sounded = true;
    }
    s.life--;
    s.x += s.velx;
    s.y += s.vely;
    // Speed changes after the move, so acceleration first shows on the shot's second moving tick.
    s.velx += s.accx;
    s.vely += s.accy;
    s.trail.AddToBegin(screen_point(s.x, s.y));
    while (s.trail.GetNumOfVertices() > s.traillength && s.trail.GetNumOfVertices() > 0) s.trail.DeleteLast();
    buffer_linestrip(s.trail, s.headcolor, s.tailcolor);
    if (s.life <= 0) {
      impact(s);
      s.active = false;
      play_sound(SFX_SHOTHIT1);
    }
  }
  // The vector is cleared only once every shot is inactive, so the call that returns true comes
  // one tick after the last shot ends.
  if (any) return false;
  bshot.clear();
  return true;
}
