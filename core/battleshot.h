// The projectiles of the animated battle. Pure presentation: the damage is
// applied after the volley whatever the shots did.
#pragma once

#include <vector>

#include "core/map.h"
#include "core/units.h"
#include "kit/ol.h"

enum {
  SHOT_BULLETS = 0,
  SHOT_SHELL = 1,
  SHOT_ARC = 2,
  SHOT_BOMBS = 3,
  SHOT_TORPEDO = 4,
  SHOT_MISSILE = 5,
};

struct _battleshot {
  bool active = false;
  bool sounded = false;
  short type = 0;
  short delay = 0;
  short life = 0;
  short traillength = 0;
  int sound = 0;
  float x = 0, y = 0;          // head, map pixels
  float velx = 0, vely = 0;    // per tick
  float accx = 0, accy = 0;    // change of speed per tick
  float targetx = 0, targety = 0;
  ol::LineStrip trail{1.0f};   // screen pixels, newest first
  ol::Rgba headcolor;
  ol::Rgba tailcolor;
};

// The volley in flight.
extern std::vector<_battleshot> bshot;

// The muzzle point of the shooter's facing, in pixels inside its tile.
std::vector<_loc> bulletpoints(const _unit* shooter, const _unit* target);
// Appends a shot from map pixel (x, y) toward (tx, ty); traillength -1 keeps
// the kind's own length.
void create_battleshot(int kind, int x, int y, int tx, int ty, int delay, int sound, int traillength);
// One tick of flight; true when nothing was waiting or flying at the start of
// the call, and then the volley is cleared.
bool do_battleshots();
