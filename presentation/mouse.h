// The pointer: where it is and which buttons are held, in the 640 x 480
// logical screen whatever the window size, with the release detectors of the
// two buttons and the pointer picture.
//
// Everything the game knows of the mouse comes through here.  Allegro keeps
// the mouse in window pixels; this module turns them into logical pixels and
// turns warps and ranges given in logical pixels into window ones, so a
// screen's hot spots sit where it draws them at every window size.
#pragma once

// The pointer picture: 0 the animated pointer, 1 the attack cursor.
extern int mouse_type;

// The pointer in logical pixels, 0-639 and 0-479, held inside the range.
int pointer_x();
int pointer_y();
// The buttons held this tick: bit 0 the left button, bit 1 the right one.
// A press let go before anything saw it held (a tap, quicker than a tick)
// counts as held over the tick that takes it up, and that one only; one a
// widget has already taken as its click never does.
int pointer_buttons();
// Whether `button` (0 left, 1 right) counts as held this tick, and where:
// the pointer while it is down, the press point of a tap.
bool pointer_held(int button, int* x = nullptr, int* y = nullptr);
// Whether `button` counts as held this tick only as a tap.  What moves by a
// fraction of a step each tick held moves a whole step for a tap, so a tap
// is seen to do something.
bool pointer_tapped(int button);

// Moves the pointer to a logical position (inside the range).
void place_pointer(int x, int y);
// Keeps the pointer inside a logical rectangle, both corners included; a
// pointer outside it is moved in.  A hand moving on past the rectangle's
// edge is not stored up: moving back moves the pointer at once.
void limit_pointer(int x1, int y1, int x2, int y2);
// The whole logical screen again.
void free_pointer();
// How far the pointer moves for a given hand movement (1 fastest); the
// platform honours it in full screen only.
void pointer_speed(int speed);

// Input fed by tests and harnesses in place of the real mouse, in logical
// pixels.  Once fed, every read above returns the fed state and warps and
// ranges act on it, until stop_feeding_pointer.  A fed position is held
// inside the range, as a real hand movement is.
void feed_pointer(int x, int y, int buttons);
// Moves the fed pointer, the buttons as they were.
void feed_pointer(int x, int y);
// Presses or releases the fed buttons, the pointer where it was.
void feed_buttons(int buttons);
void stop_feeding_pointer();
// The moment, in milliseconds, that the fed presses and releases from now on
// happen at.  Each tick taken while fed moves it on a tick, as time passes
// for a loop that keeps up; a feeder playing a busy machine sets it for
// each edge, and takes up ticks late, bunched or back to back as it likes.
void feed_moment(long long ms);

// Conversions between window pixels and logical pixels along one axis, for a
// window `window` pixels wide showing a logical screen `logical` wide.  The
// window pixel of a logical one is the first window pixel that shows it, so a
// logical position survives the trip to the window and back.
int logical_from_window(int pixel, int window, int logical);
int window_from_logical(int pixel, int window, int logical);
// The last window pixel that shows a logical one.
int window_last_of_logical(int pixel, int window, int logical);

// Clicks.  Presses and releases are recorded as they happen (by the mouse
// driver's callback, or by fed input), each with the point where it happened,
// so a click quicker than a tick, or one whose pointer has moved on by the
// time the tick looks, still counts.
//
// A press belongs to the first widget of its button asked whose area holds
// it; while held it waits for one through ticks in which no widget of its
// button is asked, and it is no one's after a tick whose widgets of its
// button all turned it down, or once let go unclaimed after its own tick.  The click is its widget's when the release falls inside the same
// area, and no one's otherwise.  So a click is used once, a press released
// off a widget never fires it later, and a screen opened by a click does not
// see that click.
//
// The second press of a double-click (one of the same button within half a
// second of a click's release and a few pixels of it, or of where the game
// has placed the pointer since) acts only on the widget that took the first
// click, and only while that widget stays: a widget set up afresh, or one of
// the screen, menu or box that the first click opened or closed, is another;
// after a placement, none may take it.  Nothing else takes it, and nothing
// sees its button held.  So the second click lands on nothing new, while
// quick clicks on a widget that stays count each.

// A press within this many ticks of a click's release, and this near it (in
// logical pixels), is the second press of a double-click: half a second and
// a few pixels, what a desktop takes for one.  The time is measured between
// the moments the hand pressed and let go, each stamped as the driver tells
// of it, so it holds however late, bunched or hurried the ticks that take
// them up are.
constexpr long DOUBLE_CLICK_TICKS = 25;
constexpr int DOUBLE_CLICK_NEAR = 6;
// The main loop's tick: fifty a second.
constexpr long TICK_MS = 20;
constexpr long long DOUBLE_CLICK_MS = DOUBLE_CLICK_TICKS * TICK_MS;

// Starts the next tick: takes up what happened since the last one.  The main
// loop calls it before each tick's screen runs.
void take_pointer_events();
// Forgets every press and release so far, and the press of a button still
// held: what the player did while a modal box had the screen is not a click.
void drop_pointer_events();
// Hooks the recording to the mouse driver; once, after the mouse is installed.
void listen_to_mouse();

// Every press, release and key is numbered as it happens, one count for the
// mouse and the keyboard, so what the hand did after what is known whatever
// ticks take each up.  The next number.
unsigned long number_input();
// The number of the release of the click a widget took in this tick, or 0
// when none has: what that click opens came after it.
unsigned long click_taken_this_tick();

// Where a taken click was released, and whether nothing saw its button held,
// not even as a tap.
struct pointer_click {
  int x = 0, y = 0;
  bool quick = false;
};

// One widget's claim on clicks.  Each catcher is one widget: a copy is a new
// widget with no claims.
class click_catcher {
 public:
  click_catcher() = default;
  click_catcher(const click_catcher&) {}
  click_catcher& operator=(const click_catcher&) {
    forget();
    return *this;
  }
  // True once per click of `button` (0 left, 1 right) pressed and released
  // inside the rectangle, corners included.
  bool take(int button, int x1, int y1, int x2, int y2, pointer_click* where = nullptr);
  // The same over the whole screen: for a screen, or a state of one, that
  // takes clicks anywhere.
  bool anywhere(int button, pointer_click* where = nullptr) { return take(button, 0, 0, 639, 479, where); }
  // A press of ours is still held.
  bool armed() const;
  // Gives up every claim, as a widget set up afresh.
  void forget() { id_ = 0; }
  // Gives up the presses it holds but stays the same widget: one that only
  // changes its caption in its place.
  void disarm();

 private:
  unsigned id_ = 0;
};

// True once per left (right) click anywhere on the screen: one catcher each
// for the whole program, so the first caller to ask gets the click.
bool mouse_clicked();
bool mouse_rclicked();
// The same left click, with the point where it was released.
bool mouse_clicked(pointer_click* where);

// Queues the pointer at the mouse position; screens call it last.
void draw_mouse();
