#include "presentation/mouse.h"

#include <allegro.h>

#include <algorithm>

#include "kit/ol.h"
#include "presentation/draw.h"

int mouse_type = 0;

namespace {
constexpr int LOGICAL_W = 640;
constexpr int LOGICAL_H = 480;

struct pointer_state {
  // The range in logical pixels, corners included.
  int x1 = 0, y1 = 0, x2 = LOGICAL_W - 1, y2 = LOGICAL_H - 1;
  bool fed = false;
  int x = 0, y = 0, buttons = 0;  // the fed input
};
pointer_state& pointer() {
  static pointer_state s;
  return s;
}

// The window the logical screen is shown in; before a screen is open (and in
// tests without one) the two are the same.
int window_w() { return ol::Setup::IsScreenSetUp() ? ol::Setup::GetWindowWidth() : LOGICAL_W; }
int window_h() { return ol::Setup::IsScreenSetUp() ? ol::Setup::GetWindowHeight() : LOGICAL_H; }

int clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

void hold_fed_inside() {
  pointer_state& s = pointer();
  s.x = clamp(s.x, s.x1, s.x2);
  s.y = clamp(s.y, s.y1, s.y2);
}
}  // namespace

int logical_from_window(int pixel, int window, int logical) {
  if (window <= 0 || pixel <= 0) return 0;
  return (int)((long long)pixel * logical / window);
}

int window_from_logical(int pixel, int window, int logical) {
  if (logical <= 0 || pixel <= 0) return 0;
  // Rounded up: the first window pixel whose logical pixel is this one.
  return (int)(((long long)pixel * window + logical - 1) / logical);
}

int window_last_of_logical(int pixel, int window, int logical) {
  return window_from_logical(pixel + 1, window, logical) - 1;
}

int pointer_x() {
  const pointer_state& s = pointer();
  if (s.fed) return s.x;
  // Allegro already holds its pointer inside the range; the clamp keeps a
  // reading taken between a range change and the next motion inside it too.
  return clamp(logical_from_window(mouse_x, window_w(), LOGICAL_W), s.x1, s.x2);
}

int pointer_y() {
  const pointer_state& s = pointer();
  if (s.fed) return s.y;
  return clamp(logical_from_window(mouse_y, window_h(), LOGICAL_H), s.y1, s.y2);
}

int pointer_buttons() {
  const pointer_state& s = pointer();
  return s.fed ? s.buttons : (int)mouse_b;
}

void place_pointer(int x, int y) {
  pointer_state& s = pointer();
  x = clamp(x, s.x1, s.x2);
  y = clamp(y, s.y1, s.y2);
  if (s.fed) {
    s.x = x;
    s.y = y;
    return;
  }
  position_mouse(window_from_logical(x, window_w(), LOGICAL_W), window_from_logical(y, window_h(), LOGICAL_H));
}

void limit_pointer(int x1, int y1, int x2, int y2) {
  pointer_state& s = pointer();
  s.x1 = clamp(std::min(x1, x2), 0, LOGICAL_W - 1);
  s.x2 = clamp(std::max(x1, x2), 0, LOGICAL_W - 1);
  s.y1 = clamp(std::min(y1, y2), 0, LOGICAL_H - 1);
  s.y2 = clamp(std::max(y1, y2), 0, LOGICAL_H - 1);
  if (s.fed) {
    hold_fed_inside();
    return;
  }
  const int w = window_w(), h = window_h();
  set_mouse_range(window_from_logical(s.x1, w, LOGICAL_W), window_from_logical(s.y1, h, LOGICAL_H),
                  window_last_of_logical(s.x2, w, LOGICAL_W), window_last_of_logical(s.y2, h, LOGICAL_H));
}

void free_pointer() { limit_pointer(0, 0, LOGICAL_W - 1, LOGICAL_H - 1); }

void pointer_speed(int speed) {
  if (!pointer().fed) set_mouse_speed(speed, speed);
}

void feed_pointer(int x, int y, int buttons) {
  pointer_state& s = pointer();
  s.fed = true;
  s.x = x;
  s.y = y;
  s.buttons = buttons;
  hold_fed_inside();
}

void feed_pointer(int x, int y) { feed_pointer(x, y, pointer().fed ? pointer().buttons : 0); }

void feed_buttons(int buttons) {
  pointer_state& s = pointer();
  feed_pointer(s.fed ? s.x : 0, s.fed ? s.y : 0, buttons);
}

void stop_feeding_pointer() { pointer().fed = false; }

bool mouse_clicked() {
  static int mousedown = 0;
  if (pointer_buttons() & 1) {
    mousedown = 1;
    return false;
  }
  if (!mousedown) return false;
  mousedown = 0;
  return true;
}

bool mouse_rclicked() {
  static int mousedown = 0;
  if (pointer_buttons() & 2) {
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
  mouse.draw(picture, pointer_x(), pointer_y(), 0.7f);
}
