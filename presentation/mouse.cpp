#include "presentation/mouse.h"

#include <allegro.h>

#include "presentation/draw.h"

int mouse_type = 0;

bool mouse_clicked() {
  static int mousedown = 0;
  if (mouse_b & 1) {
    mousedown = 1;
    return false;
  }
  if (!mousedown) return false;
  mousedown = 0;
  return true;
}

bool mouse_rclicked() {
  static int mousedown = 0;
  if (mouse_b & 2) {
    mousedown = 1;
    return false;
  }
  if (!mousedown) return false;
  mousedown = 0;
  return true;
}

void draw_mouse() {
  static float frame = 0.0f;
  int picture = -1;
  if (mouse_type == 0) {
    // Four frames a fifth of a tick apart: the pointer turns over about every 20 ticks.
    frame += 0.2f;
    if (frame >= 4.0f) frame = 0.0f;
    picture = (int)frame;
  } else if (mouse_type == 1) {
    picture = 4;
  }
  // Start-up refuses a mouse set with fewer than five pictures; the check
  // keeps a screen drawn before the art is loaded from reading past the set.
  if (picture < 0 || picture >= mouse.count || picture >= (int)mouse.bitmaps.size()) return;
  mouse.draw(picture, mouse_x, mouse_y, 0.7f);
}
