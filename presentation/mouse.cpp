#include "presentation/mouse.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <deque>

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

// One press or release as it happened.  The driver's are in window pixels,
// fed ones in logical pixels.
struct edge {
  int button = 0;  // 0 left, 1 right
  bool down = false;
  int x = 0, y = 0;
};

// The driver calls back on its own thread: a fixed ring with one writer (the
// callback) and one reader (the main thread), no locks.
constexpr unsigned RING = 256;
edge ring[RING];
std::atomic<unsigned> ring_head{0};  // next slot the callback writes
std::atomic<unsigned> ring_tail{0};  // next slot the main thread reads
std::atomic<bool> ring_overflowed{false};

void record(int button, bool down) {
  const unsigned head = ring_head.load(std::memory_order_relaxed);
  if (head - ring_tail.load(std::memory_order_acquire) >= RING) {
    ring_overflowed.store(true, std::memory_order_relaxed);
    return;
  }
  edge& e = ring[head % RING];
  e.button = button;
  e.down = down;
  e.x = mouse_x;
  e.y = mouse_y;
  ring_head.store(head + 1, std::memory_order_release);
}

void on_mouse(int flags) {
  // One callback may carry a press and a release of the same button; the
  // button's state now tells which came last.
  const int held = mouse_b;
  const struct {
    int button, down_flag, up_flag;
  } buttons[] = {{0, MOUSE_FLAG_LEFT_DOWN, MOUSE_FLAG_LEFT_UP}, {1, MOUSE_FLAG_RIGHT_DOWN, MOUSE_FLAG_RIGHT_UP}};
  for (const auto& b : buttons) {
    const bool down = flags & b.down_flag, up = flags & b.up_flag;
    if (down && up) {
      const bool held_now = held & (1 << b.button);
      record(b.button, !held_now);
      record(b.button, held_now);
    } else if (down || up) {
      record(b.button, down);
    }
  }
}

// A press followed from its edge to its release.
struct gesture {
  int button = 0;
  int px = 0, py = 0;      // the press, logical pixels
  long press_tick = 0;
  // Taken up in the middle of its tick, when some widgets had already been
  // asked: it may still become a widget's in the tick after.
  bool late = false;
  bool released = false;
  int rx = 0, ry = 0;      // the release
  long release_tick = 0;
  unsigned owner = 0;      // the catcher it belongs to, 0 none yet
  bool used = false;       // taken as a click
  bool dead = false;       // no click can come of it
};

struct click_state {
  long tick = 0;
  unsigned next_catcher = 0;
  std::deque<gesture> gestures;
  std::deque<edge> fed;  // fed edges, in logical pixels
};
click_state& clicks() {
  static click_state c;
  return c;
}

// A click not taken by its widget within this many ticks is dropped: one
// call a tick takes one click, so a few quick ones in a slow tick still wait
// their turn, but a widget no longer shown cannot fire much later.
constexpr long CLICK_LIFETIME = 8;

gesture* held_gesture(int button) {
  for (auto it = clicks().gestures.rbegin(); it != clicks().gestures.rend(); ++it)
    if (it->button == button && !it->released) return &*it;
  return nullptr;
}

void apply(const edge& e, int x, int y, bool late) {
  click_state& c = clicks();
  gesture* held = held_gesture(e.button);
  if (e.down) {
    // A press while one is held means a release was lost: that one is over.
    if (held) {
      held->released = true;
      held->dead = true;
    }
    gesture g;
    g.button = e.button;
    g.px = x;
    g.py = y;
    g.press_tick = c.tick;
    g.late = late;
    c.gestures.push_back(g);
  } else if (held) {
    held->released = true;
    held->rx = x;
    held->ry = y;
    held->release_tick = c.tick;
  }
}

// Every press so far, held or released, can no longer become a click.
void void_gestures() {
  for (gesture& g : clicks().gestures) g.dead = true;
}

// Takes up the edges recorded so far; `late` when the tick is under way.
void drain(bool late = true) {
  click_state& c = clicks();
  const unsigned head = ring_head.load(std::memory_order_acquire);
  unsigned tail = ring_tail.load(std::memory_order_relaxed);
  const bool fed = pointer().fed;
  for (; tail != head; ++tail) {
    const edge e = ring[tail % RING];
    // While input is fed, the real mouse is not the player's hand.
    if (!fed)
      apply(e, logical_from_window(e.x, window_w(), LOGICAL_W), logical_from_window(e.y, window_h(), LOGICAL_H), late);
  }
  ring_tail.store(tail, std::memory_order_release);
  while (!c.fed.empty()) {
    const edge e = c.fed.front();
    c.fed.pop_front();
    apply(e, e.x, e.y, late);
  }
  // Edges were lost: nothing held so far can be trusted to be a click.
  if (ring_overflowed.exchange(false)) void_gestures();
}

void feed_edges(int old_buttons, int new_buttons) {
  const pointer_state& s = pointer();
  for (int b = 0; b < 2; b++) {
    const bool was = old_buttons & (1 << b), now = new_buttons & (1 << b);
    if (was != now) clicks().fed.push_back(edge{b, now, s.x, s.y});
  }
}
}  // namespace

void take_pointer_events() {
  click_state& c = clicks();
  c.tick++;
  drain(false);
  c.gestures.erase(std::remove_if(c.gestures.begin(), c.gestures.end(),
                                  [&](const gesture& g) {
                                    return g.released &&
                                           (g.used || g.dead || c.tick - g.release_tick > CLICK_LIFETIME);
                                  }),
                   c.gestures.end());
}

void drop_pointer_events() {
  drain();
  void_gestures();
}

void listen_to_mouse() { mouse_callback = on_mouse; }

bool click_catcher::take(int button, int x1, int y1, int x2, int y2, pointer_click* where) {
  drain();
  click_state& c = clicks();
  if (!id_) id_ = ++c.next_catcher;
  auto inside = [&](int x, int y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
  bool taken = false;
  for (gesture& g : c.gestures) {
    if (g.button != button || g.used || g.dead) continue;
    if (g.owner == 0) {
      // Only a press taken up in this very tick can become ours (or in the
      // last one, if it came while that tick was under way): one made while
      // another screen was shown, or that no widget held, is no one's.
      const bool fresh = g.press_tick == c.tick || (g.late && g.press_tick + 1 == c.tick);
      if (!fresh || !inside(g.px, g.py)) continue;
      g.owner = id_;
    }
    if (g.owner != id_ || !g.released || taken) continue;
    if (!inside(g.rx, g.ry)) {
      g.dead = true;
      continue;
    }
    g.used = true;
    taken = true;
    if (where) {
      where->x = g.rx;
      where->y = g.ry;
      where->quick = g.release_tick == g.press_tick;
    }
  }
  return taken;
}

bool click_catcher::armed() const {
  if (!id_) return false;
  for (const gesture& g : clicks().gestures)
    if (g.owner == id_ && !g.released && !g.dead) return true;
  return false;
}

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
  const int before = s.fed ? s.buttons : 0;
  // Whatever the real mouse was doing is not part of the fed input.
  if (!s.fed) drop_pointer_events();
  s.fed = true;
  s.x = x;
  s.y = y;
  s.buttons = buttons;
  hold_fed_inside();
  // The hand moves first, then presses or lets go where it now is.
  feed_edges(before, buttons);
}

void feed_pointer(int x, int y) { feed_pointer(x, y, pointer().fed ? pointer().buttons : 0); }

void feed_buttons(int buttons) {
  pointer_state& s = pointer();
  feed_pointer(s.fed ? s.x : 0, s.fed ? s.y : 0, buttons);
}

void stop_feeding_pointer() {
  if (!pointer().fed) return;
  drop_pointer_events();
  pointer().fed = false;
}

bool mouse_clicked(pointer_click* where) {
  static click_catcher anywhere;
  return anywhere.take(0, 0, 0, LOGICAL_W - 1, LOGICAL_H - 1, where);
}

bool mouse_clicked() { return mouse_clicked(nullptr); }

bool mouse_rclicked() {
  static click_catcher anywhere;
  return anywhere.take(1, 0, 0, LOGICAL_W - 1, LOGICAL_H - 1);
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
