// Short-lived effects over the map: sparks, exhaust, smoke, trails, shot fire,
// teleport ring and beam, floating messages.  One global list, advanced and
// drawn once per tick by the modes that show the map.
#pragma once

#include <string>
#include <vector>

enum {
  PART_SPARK = 0,
  PART_EXHAUST = 1,
  PART_SMOKE = 2,
  PART_CONTRAIL = 3,
  PART_WAKE = 4,
  PART_STREAK = 5,
  PART_TEXT = 6,
  PART_RING = 7,
  PART_BEAM = 8,
  PART_FIRE = 9,
};

struct _particle {
  short life;
  short type;
  short alive;
  short delay;
  int color;
  float x, y;    // map pixels; screen pixels for PART_TEXT
  float dx, dy;
  float ddx, ddy;
  std::string text;

  void create(int x, int y, int type, int colour, std::string text);
  void move();
  // Map particles are drawn relative to the view, whose top-left corner
  // shows map pixel (viewx, viewy).
  void draw(int viewx, int viewy);
};

extern std::vector<_particle> p_effects;

// Nothing happens while the "particles" setting is off.
void create_particle(int x, int y, int type, int colour, std::string text);
void create_particle(int x, int y, int type);
// One tick of every particle, over a view whose top-left corner shows map
// pixel (viewx, viewy).
void do_particles(int viewx, int viewy);
void clear_particles();
