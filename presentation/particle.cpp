#include "presentation/particle.h"

#include <allegro.h>

#include <cstdlib>

#include "presentation/draw.h"
#include "presentation/settings.h"

std::vector<_particle> p_effects;

namespace {
// A tenth of a pixel per tick per point of the roll: r(n) / 10.
float tenths(int n) { return (float)(rand() % n) / 10.0f; }
}  // namespace

void _particle::create(int px, int py, int ptype, int colour, std::string ptext) {
  x = (float)px;
  y = (float)py;
  type = (short)ptype;
  color = colour;
  text = std::move(ptext);
  delay = 0;
  alive = 1;
  dx = dy = ddx = ddy = 0.0f;
  // Both signs are drawn for every kind, so the generator advances the same
  // way whatever is created.
  const float sx = (rand() % 2) ? 1.0f : -1.0f;
  const float sy = (rand() % 2) ? 1.0f : -1.0f;
  switch (ptype) {
    case PART_SPARK:
      dx = tenths(30) * sx;
      dy = sy * tenths(30);
      life = 8;
      break;
    case PART_EXHAUST:
      dx = tenths(5) * sx;
      dy = tenths(5) * sy - 0.5f;
      life = 10;
      break;
    case PART_SMOKE:
      // Smoke rises: ddy pulls it up a little more every tick, whichever
      // way its small vertical start (the horizontal sign) points.
      dx = tenths(5) * sx;
      dy = sx * tenths(2);
      ddy = -0.02f;
      life = 25;
      break;
    case PART_CONTRAIL:
      dx = tenths(6) * sx;
      dy = sy * tenths(6);
      life = 10;
      break;
    case PART_WAKE:
      dx = tenths(5) * sx;
      dy = tenths(5) * sy;
      life = 30;
      break;
    case PART_STREAK:
      dx = (float)(rand() % 12 + 3) * sx;
      life = 20;
      break;
    case PART_TEXT:
      life = 50;
      break;
    case PART_RING:
      life = 25;
      break;
    case PART_BEAM:
      life = 16;
      break;
    case PART_FIRE:
      life = 6;
      break;
    default:
      // An unknown kind holds its slot for one tick and draws nothing; with
      // no lifetime of its own it would never die and the list would never
      // be emptied.
      life = 1;
      break;
  }
}

void _particle::move() {
  dx += ddx;
  x += dx;
  dy += ddy;
  y += dy;
  life -= 1;
  if (life <= 0) alive = 0;
}

void _particle::draw(int viewx, int viewy) {
  int sx0, sy0;
  if (type == PART_TEXT) {
    sx0 = (int)x;
    sy0 = (int)y;
  } else {
    sx0 = (int)x - viewx;
    sy0 = (int)y - viewy;
  }
  if (sx0 <= -10 || sx0 > 649 || sy0 <= -10 || sy0 > 489) return;

  const int white = makecol(255, 255, 255);
  switch (type) {
    case PART_SPARK:
      buffer_circlefill(sx0, sy0, (float)((10 - life) / 5), color, 1.0f);
      break;
    case PART_EXHAUST: {
      // Fresh exhaust would ask for more than full opacity; it is simply opaque.
      float a = life * 0.3f;
      if (a > 1.0f) a = 1.0f;
      buffer_circlefill(sx0, sy0, (float)((10 - life) / 5 + 1), makecol(192, 192, 192), a);
      break;
    }
    case PART_SMOKE: {
      float a = life / 15.0f;
      if (a > 1.0f) a = 1.0f;
      buffer_circlefill(sx0, sy0, (float)((25 - life) / 5), makecol(128, 128, 128), a);
      break;
    }
    case PART_CONTRAIL:
      buffer_putpixel(sx0, sy0, white, 0.6f);
      break;
    case PART_WAKE:
      buffer_putpixel(sx0, sy0, makecol(170, 170, 255), 1.0f);
      break;
    case PART_STREAK:
      buffer_putpixel(sx0, sy0, color, 1.0f);
      // The four outer points swap between a cross and an X every five
      // ticks, which makes the streak glitter.
      if (life % 5 != 0) {
        buffer_putpixel(sx0 - 1, sy0 - 1, color, 1.0f);
        buffer_putpixel(sx0 + 1, sy0 - 1, color, 1.0f);
        buffer_putpixel(sx0 - 1, sy0 + 1, color, 1.0f);
        buffer_putpixel(sx0 + 1, sy0 + 1, color, 1.0f);
      } else {
        buffer_putpixel(sx0 - 1, sy0, color, 1.0f);
        buffer_putpixel(sx0 + 1, sy0, color, 1.0f);
        buffer_putpixel(sx0, sy0 - 1, color, 1.0f);
        buffer_putpixel(sx0, sy0 + 1, color, 1.0f);
      }
      break;
    case PART_TEXT:
      buffer_textout_ex(big, text, sx0, sy0, color, life / 50.0f);
      break;
    case PART_RING:
      buffer_circlefill(sx0, sy0, (float)(75 - 3 * life), white, life / 25.0f);
      break;
    case PART_BEAM: {
      const int cx = sx0 + 16, cy = sy0 + 16;
      // Widens for the first half of its life and narrows in the second.
      const int w = life < 9 ? 2 * life : 32 - 2 * life;
      buffer_rectfill(cx - w, 0, cx + w, cy, white, 1.0f);
      buffer_circlefill(cx, cy, (float)w, white, 1.0f);
      break;
    }
    case PART_FIRE: {
      buffer_circlefill(sx0, sy0, (float)life, makecol(220 - 20 * life, 0, 0), 0.5f);
      // The new puff may make p_effects grow and move this very record, so
      // nothing of it is touched after the call.
      const int px = (int)x, py = (int)y;
      create_particle(px, py, PART_SMOKE);
      break;
    }
    default:
      break;
  }
}

void create_particle(int x, int y, int type, int colour, std::string text) {
  if (!global.particles) return;
  for (_particle& p : p_effects) {
    if (!p.alive) {
      p.create(x, y, type, colour, std::move(text));
      return;
    }
  }
  p_effects.emplace_back();
  p_effects.back().create(x, y, type, colour, std::move(text));
}

void create_particle(int x, int y, int type) { create_particle(x, y, type, makecol(255, 255, 255), ""); }

void do_particles(int viewx, int viewy) {
  bool any_alive = false;
  // Indexes, not iterators: fire appends smoke during the pass, and an
  // appended puff is reached in this same pass.
  for (size_t i = 0; i < p_effects.size(); i++) {
    if (!p_effects[i].alive) continue;
    any_alive = true;
    if (p_effects[i].delay <= 0) {
      p_effects[i].move();
      p_effects[i].draw(viewx, viewy);
    } else {
      p_effects[i].delay -= 1;
    }
  }
  if (!any_alive && !p_effects.empty()) p_effects.clear();
}

void clear_particles() { p_effects.clear(); }
