#include "presentation/mouse.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>

#include "kit/ol.h"
#include "presentation/draw.h"

int mouse_type = 0;

namespace {
constexpr int LOGICAL_W = 640;
constexpr int LOGICAL_H = 480;

struct pointer_state {
  // The range in logical pixels, corners included, and as given to Allegro
  // in window pixels.
  int x1 = 0, y1 = 0, x2 = LOGICAL_W - 1, y2 = LOGICAL_H - 1;
  int wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;
  bool limited = false;   // a box smaller than the screen holds the pointer
  bool relative = false;  // the driver is held in its relative mode
  bool moved = false;     // the hand moved since the last tick
  int rest = 0;           // ticks the hand has rested while held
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

// While a box limits the pointer, Allegro holds its own position inside the
// box but not the hidden system pointer, which wanders on past the edge: a
// hand moving back would move nothing until the system pointer came back
// into the box.  Asked for mickeys, the X11 driver turns relative (motion
// counts from the arrow, and the system pointer is brought back to the middle
// of the window every few motions), so moving back moves the arrow at once.
// Allegro is given a pixel of slack around the box, so the arrow entering it
// shows a hand pushing past the edge, and only then is the driver held
// relative; the window's own edges have no room for slack, so an arrow on one
// of them holds it too.  Once the arrow leaves the edge, or the hand rests for
// a fifth of a second, the driver is let go and puts the system pointer under
// the arrow: everywhere else a jump of the system pointer lands where it aims.
constexpr int REST_TICKS = 10;

void set_range(bool slack) {
  const pointer_state& s = pointer();
  const int w = window_w(), h = window_h();
  set_mouse_range(s.wx1 - (slack && s.wx1 > 0), s.wy1 - (slack && s.wy1 > 0), s.wx2 + (slack && s.wx2 < w - 1),
                  s.wy2 + (slack && s.wy2 < h - 1));
}

// Whether window pixel (x, y), clamped into the box, lies on its edge.
bool on_box_edge(const pointer_state& s, int x, int y) {
  return x == s.wx1 || x == s.wx2 || y == s.wy1 || y == s.wy2;
}

// `tick`: once a tick, when the hand's rest is counted.
void follow_hand(bool tick = false) {
  pointer_state& s = pointer();
  if (s.fed || !s.limited) return;
  const int w = window_w(), h = window_h();
  const int x = mouse_x, y = mouse_y;
  const bool slack = x < s.wx1 || x > s.wx2 || y < s.wy1 || y > s.wy2;
  const bool window_edge = (x <= 0 && s.wx1 == 0) || (y <= 0 && s.wy1 == 0) || (x >= w - 1 && s.wx2 == w - 1) ||
                           (y >= h - 1 && s.wy2 == h - 1);
  if (!s.relative && !slack && !window_edge) return;
  int mx = 0, my = 0;
  get_mouse_mickeys(&mx, &my);
  if (!s.relative) {
    s.relative = true;
    s.rest = 0;
    set_range(false);
  }
  if (mx || my) s.moved = true;
  if (tick) {
    s.rest = s.moved ? 0 : s.rest + 1;
    s.moved = false;
  }
  const int cx = clamp(mouse_x, s.wx1, s.wx2), cy = clamp(mouse_y, s.wy1, s.wy2);
  if (on_box_edge(s, cx, cy) && (window_edge || s.rest < REST_TICKS)) return;
  s.relative = false;
  set_range(true);
  // A placement ends the driver's relative spell within a few of its polls,
  // with the system pointer put under the arrow.
  position_mouse(cx, cy);
}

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
  long long ms = 0;         // when it happened
  unsigned long order = 0;  // its place among the hand's inputs
};

std::atomic<unsigned long> inputs{0};

long long steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The moment fed edges happen at: a tick's length on with each tick taken,
// unless the feeder says otherwise.
long long fed_ms = 0;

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
  // Stamped here, as the driver tells of it: the tick that takes it up may
  // come much later, or run with others back to back after a stall.
  e.ms = steady_ms();
  e.order = number_input();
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
  long press_tick = 0;     // the tick it was taken up in
  long long press_ms = 0;  // when the hand pressed
  // Taken up in the middle of its tick, after some widgets had been asked:
  // the rest of that tick's widgets alone cannot make it no one's.
  bool late = false;
  bool released = false;
  int rx = 0, ry = 0;      // the release
  long release_tick = 0;
  long long release_ms = 0;
  unsigned long release_order = 0;
  unsigned owner = 0;      // the catcher it belongs to, 0 none yet
  // A catcher of its button was asked with it outside its area: unless
  // another widget takes it in the same tick, it is no one's.
  bool declined = false;
  bool used = false;       // taken as a click
  bool dead = false;       // no click can come of it
  // Something that reads the buttons held saw this press held.
  bool seen = false;
  // Let go before anything saw it held: it counts as held over one tick.
  bool tap = false;
  // The order of its edges among all edges taken up.
  unsigned long press_seq = 0, release_seq = 0;
  // The game's last placement of the pointer before the press, and where.
  unsigned long placed_seq = 0;
  int placed_x = 0, placed_y = 0;
  // Turned away as the second press of a double-click: it does nothing,
  // neither as a click nor as a button held.
  bool silenced = false;
};

// The last click a widget took, of one button: the second press of a
// double-click belongs to that widget or to no one.
struct taken_click {
  bool set = false;
  unsigned owner = 0;
  long long ms = 0;  // when it was released
  unsigned long seq = 0;
  int x = 0, y = 0;
  long asked = 0;  // the last tick its widget asked for clicks
};

struct click_state {
  long tick = 0;
  unsigned next_catcher = 0;
  unsigned long seq = 0;         // edges taken up so far, and placements
  unsigned long placed_seq = 0;  // when the game last placed the pointer
  int placed_x = 0, placed_y = 0;  // and where
  taken_click last[2];
  // The last click taken by any widget: in which tick, and its release's
  // number among the hand's inputs.
  long taken_tick = -1;
  unsigned long taken_order = 0;
  std::deque<gesture> gestures;
  std::deque<edge> fed;  // fed edges, in logical pixels
  // The tap each button counts as held over in this tick: set, and its press point.
  struct held_tap {
    bool set = false;
    int x = 0, y = 0;
  } taps[2];
};
click_state& clicks() {
  static click_state c;
  return c;
}

// A click not taken by its widget within this many ticks is dropped: one
// call a tick takes one click, so a few quick ones in a slow tick still wait
// their turn, but a widget no longer shown cannot fire much later.
constexpr long CLICK_LIFETIME = 8;

// Whether g is the second press of a double-click, and which widget may
// take it: the one that took the first click, or none (0) when the game has
// placed the pointer since, so that what lies under the press is not what
// the player aimed at.  After a placement the hand is measured from where
// the pointer was put: a press there is the double-click's, one the hand
// has moved away to is aimed anew.
bool second_press(const gesture& g, unsigned* allowed = nullptr) {
  const click_state& c = clicks();
  const taken_click& l = c.last[g.button];
  // Measured between the moments the hand acted, not the ticks that took
  // them up: after a stall the loop runs the ticks it owes back to back,
  // and a release taken up at the start of that run would otherwise seem
  // that many ticks older than it is.
  if (!l.set || g.press_seq < l.seq || g.press_ms - l.ms > DOUBLE_CLICK_MS) return false;
  const bool placed = g.placed_seq > l.seq;
  const int fx = placed ? g.placed_x : l.x, fy = placed ? g.placed_y : l.y;
  const bool near = std::abs(g.px - fx) <= DOUBLE_CLICK_NEAR && std::abs(g.py - fy) <= DOUBLE_CLICK_NEAR;
  if (!near) return false;
  if (allowed) *allowed = placed ? 0 : l.owner;
  return true;
}

// A press that nothing may see held: the second press of a double-click
// before the widget that took the first click has taken it.
bool muted(const gesture& g) {
  if (g.silenced) return true;
  if (g.owner != 0 && !g.dead) return false;
  return second_press(g);
}

gesture* held_gesture(int button) {
  for (auto it = clicks().gestures.rbegin(); it != clicks().gestures.rend(); ++it)
    if (it->button == button && !it->released) return &*it;
  return nullptr;
}

void apply(const edge& e, int x, int y, bool late) {
  click_state& c = clicks();
  gesture* held = held_gesture(e.button);
  const unsigned long seq = ++c.seq;
  if (e.down) {
    // A press of the other button is no part of a double-click.
    c.last[1 - e.button].set = false;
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
    g.press_ms = e.ms;
    g.press_seq = seq;
    g.placed_seq = c.placed_seq;
    g.placed_x = c.placed_x;
    g.placed_y = c.placed_y;
    g.late = late;
    c.gestures.push_back(g);
  } else if (held) {
    held->released = true;
    held->rx = x;
    held->ry = y;
    held->release_tick = c.tick;
    held->release_ms = e.ms;
    held->release_order = e.order;
    held->release_seq = seq;
  }
}

// Every press so far, held or released, can no longer become a click, nor
// count as held.
void void_gestures() {
  click_state& c = clicks();
  for (gesture& g : c.gestures) {
    g.dead = true;
    g.seen = true;
  }
  for (auto& t : c.taps) t = click_state::held_tap();
  for (auto& l : c.last) l = taken_click();
  c.taken_tick = -1;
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
    // The pixel of slack around a box is not part of it.
    const pointer_state& s = pointer();
    if (!fed)
      apply(e, clamp(logical_from_window(e.x, window_w(), LOGICAL_W), s.x1, s.x2),
            clamp(logical_from_window(e.y, window_h(), LOGICAL_H), s.y1, s.y2), late);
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
    if (was != now) clicks().fed.push_back(edge{b, now, s.x, s.y, fed_ms, number_input()});
  }
}
}  // namespace

void take_pointer_events() {
  click_state& c = clicks();
  c.tick++;
  if (pointer().fed) fed_ms += TICK_MS;
  drain(false);
  for (auto& t : c.taps) t = click_state::held_tap();
  // A widget not asked for a whole tick has gone (its screen was left, or a
  // box came over it): the second press of a double-click is no one's.
  for (auto& l : c.last)
    if (l.set && l.owner && l.asked < c.tick - 1) l.owner = 0;
  for (gesture& g : c.gestures) {
    // Turned down by every widget of its button asked in the last tick.
    if (g.declined && g.owner == 0) g.dead = true;
    // A press and release that nothing saw held: a widget that acts while
    // its button is held acts once for it, where it was pressed.  One a
    // widget took as its click in an earlier tick is spent: the screen that
    // click opened, or the ground the closed dialog leaves under it, would
    // take it for a press of its own.
    if (g.released && !g.seen && !g.tap && !g.used && !muted(g)) {
      g.tap = true;
      if (!c.taps[g.button].set) c.taps[g.button] = {true, g.px, g.py};
    }
  }
  c.gestures.erase(std::remove_if(c.gestures.begin(), c.gestures.end(),
                                  [&](const gesture& g) {
                                    return g.released &&
                                           (g.used || g.dead || c.tick - g.release_tick > CLICK_LIFETIME);
                                  }),
                   c.gestures.end());
  follow_hand(true);
}

void drop_pointer_events() {
  drain();
  void_gestures();
}

void listen_to_mouse() { mouse_callback = on_mouse; }

unsigned long number_input() { return inputs.fetch_add(1, std::memory_order_relaxed) + 1; }

unsigned long click_taken_this_tick() {
  const click_state& c = clicks();
  return c.taken_tick == c.tick ? c.taken_order : 0;
}

void feed_moment(long long ms) { fed_ms = ms; }

bool click_catcher::take(int button, int x1, int y1, int x2, int y2, pointer_click* where) {
  drain();
  click_state& c = clicks();
  if (!id_) id_ = ++c.next_catcher;
  auto inside = [&](int x, int y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
  if (c.last[button].set && c.last[button].owner == id_) c.last[button].asked = c.tick;
  bool taken = false;
  for (gesture& g : c.gestures) {
    if (g.button != button || g.used || g.dead) continue;
    if (g.owner == 0) {
      // A press waits, however long it is held, until a widget of its button
      // is asked; once they all have been and none held it (a press on empty
      // ground), it is no one's, so a menu that opens under it later is not
      // fired by its release.  One that came while its tick was under way
      // was never put to the widgets asked before it: it waits for the next.
      // One let go before any widget could hold it is a click only in the
      // tick it was taken up in: a whole click made while no widget of its
      // button was shown is no one's.
      const bool fresh = g.press_tick == c.tick || (g.late && g.press_tick + 1 == c.tick);
      if (g.released && !fresh) continue;
      if (!inside(g.px, g.py)) {
        if (!(g.late && g.press_tick == c.tick)) g.declined = true;
        continue;
      }
      // The second press of a double-click is the widget's that took the
      // first click, and no one else's: the screen that click opened or
      // closed, or a menu that came up under it, never sees it.
      unsigned allowed = 0;
      if (second_press(g, &allowed) && allowed != id_) {
        g.dead = true;
        g.silenced = true;
        continue;
      }
      g.owner = id_;
    }
    if (g.owner != id_ || !g.released || taken) continue;
    if (!inside(g.rx, g.ry)) {
      g.dead = true;
      continue;
    }
    g.used = true;
    taken = true;
    c.last[button] = taken_click{true, id_, g.release_ms, g.release_seq, g.rx, g.ry, c.tick};
    c.taken_tick = c.tick;
    c.taken_order = g.release_order;
    if (where) {
      where->x = g.rx;
      where->y = g.ry;
      where->quick = !g.seen;
    }
  }
  return taken;
}

void click_catcher::disarm() {
  if (!id_) return;
  for (gesture& g : clicks().gestures)
    if (g.owner == id_ && !g.used) g.dead = true;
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
  follow_hand();
  // Allegro already holds its pointer inside the range; the clamp keeps a
  // reading taken between a range change and the next motion inside it too.
  return clamp(logical_from_window(mouse_x, window_w(), LOGICAL_W), s.x1, s.x2);
}

int pointer_y() {
  const pointer_state& s = pointer();
  if (s.fed) return s.y;
  follow_hand();
  return clamp(logical_from_window(mouse_y, window_h(), LOGICAL_H), s.y1, s.y2);
}

namespace {
// The buttons down this moment; the press of each one down is marked seen.
int buttons_down() {
  const pointer_state& s = pointer();
  const int down = (s.fed ? s.buttons : (int)mouse_b) & 3;
  drain();
  int shown = down;
  for (int b = 0; b < 2; b++)
    if (down & (1 << b))
      if (gesture* g = held_gesture(b)) {
        g->seen = true;
        if (muted(*g)) shown &= ~(1 << b);
      }
  return shown;
}

// The tap of `button` this tick, now seen.
void see_tap(int button) {
  for (gesture& g : clicks().gestures)
    if (g.button == button && g.tap) g.seen = true;
}
}  // namespace

int pointer_buttons() {
  int held = buttons_down();
  for (int b = 0; b < 2; b++)
    if (!(held & (1 << b)) && clicks().taps[b].set) {
      held |= 1 << b;
      see_tap(b);
    }
  return held;
}

bool pointer_held(int button, int* x, int* y) {
  if (button < 0 || button > 1) return false;
  int hx, hy;
  if (buttons_down() & (1 << button)) {
    hx = pointer_x();
    hy = pointer_y();
  } else if (clicks().taps[button].set) {
    hx = clicks().taps[button].x;
    hy = clicks().taps[button].y;
    see_tap(button);
  } else {
    return false;
  }
  if (x) *x = hx;
  if (y) *y = hy;
  return true;
}

bool pointer_tapped(int button) {
  if (button < 0 || button > 1) return false;
  return !(buttons_down() & (1 << button)) && clicks().taps[button].set;
}

void place_pointer(int x, int y) {
  pointer_state& s = pointer();
  x = clamp(x, s.x1, s.x2);
  y = clamp(y, s.y1, s.y2);
  // A press here from now on is not aimed at what lies under it.
  click_state& c = clicks();
  c.placed_seq = ++c.seq;
  c.placed_x = x;
  c.placed_y = y;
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
  // Leaving a box with the arrow on its edge, the system pointer may be far
  // off: it is put back under the arrow, which would otherwise jump to it at
  // the next motion.
  if (s.limited) {
    const int x = clamp(mouse_x, s.wx1, s.wx2), y = clamp(mouse_y, s.wy1, s.wy2);
    if (s.relative || on_box_edge(s, x, y)) position_mouse(x, y);
    s.relative = false;
  }
  const int w = window_w(), h = window_h();
  s.wx1 = window_from_logical(s.x1, w, LOGICAL_W);
  s.wy1 = window_from_logical(s.y1, h, LOGICAL_H);
  s.wx2 = window_last_of_logical(s.x2, w, LOGICAL_W);
  s.wy2 = window_last_of_logical(s.y2, h, LOGICAL_H);
  s.limited = s.wx1 > 0 || s.wy1 > 0 || s.wx2 < w - 1 || s.wy2 < h - 1;
  set_range(s.limited);
  follow_hand();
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
  static click_catcher screen;
  return screen.anywhere(0, where);
}

bool mouse_clicked() { return mouse_clicked(nullptr); }

bool mouse_rclicked() {
  static click_catcher screen;
  return screen.anywhere(1);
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
