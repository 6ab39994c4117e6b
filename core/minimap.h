// The picture of the whole world map at 4 pixels a tile, with its blinking
// unit markers and its fade in play.
#pragma once

#include "kit/ol.h"

struct _minimap {
  ol::Bitmap* bmp;  // owned; replaced by every create
  bool drawn;
  int blink;
  float alpha;

  void create();
  void draw(bool small, int x, int y, bool showview);
  void check();
  void destroy();
};

extern _minimap minimap;

// The packed colour of a tile on the minimap.
int mapcolor(int set, int number);
