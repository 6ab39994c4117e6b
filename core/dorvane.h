// The program's spine: start-up, the 50 Hz main loop and shut-down.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/ol.h"

struct DATAFILE;

// The loaded art datafiles, kept for the whole run.
extern DATAFILE* graphics;
extern DATAFILE* dunits;
// The 640 x 480 snapshot the player editor freezes the screen into.
extern ol::Bitmap* transition;
extern std::string title_music;

// The function of a main-loop mode, called once per tick; it returns the
// next mode.  The loop runs a table of them indexed by mode (0-8), in which a
// null entry calls nothing, so the tick passes with a black frame.  The
// screens of the modes live on higher floors, which hand the table in.
using mode_function = int (*)();
constexpr int LOOP_MODES = 9;

std::string init_everything();
void timer_handler();
int do_transition(int m);

// Opens one screen mode, true when it opened.
using screen_opener = bool (*)(int w, int h, bool fullscreen);
// The drawing kit's screen in 32-bit colour with a depth buffer.
bool open_kit_screen(int w, int h, bool fullscreen);
// Opens the screen the settings ask for, falling back as they allow: a
// failed full screen turns the setting off and goes on windowed without
// using up a try; each failed window size moves the size setting on to the
// next (640 x 480 after 1280 x 960), four tries in all.  On success the
// opened size is in `global`.
bool open_screen(screen_opener try_mode);

// One pass of the main loop: every pending tick through the modes' table,
// the frame of the last one presented (when a tick ran since the last
// frame), then D in play (the debug dumps) and F12 (a screenshot, and the
// ticks spent on it are dropped).  A tick that finds Left Ctrl+B held, or a
// signal to quit come (presentation/quitsignals.h), sets LOOP_QUIT and runs
// no mode.
void run_loop_pass(const mode_function modes[LOOP_MODES], bool& frame_due, void (*present)());
// Replays the draw queue and shows the frame.
void present_queue();
// Runs the main loop until the mode is LOOP_QUIT, or a signal to quit has come.
void run_main_loop(const mode_function modes[LOOP_MODES]);
// Closes the mixer, writes the settings, releases what start-up loaded and
// ends the process with status 0.
[[noreturn]] void shut_down();
// A start-up failure after the window opened is shown in it: a heading, the
// reason and how to close it, FAILURE_MARGIN pixels in from the edges.  It
// stays until a key, a click or a signal to quit, or failure_screen_seconds
// with nobody there: FAILURE_SCREEN_SECONDS, unless a test harness that
// drives the program waits longer, as its looks at the screen may come later
// than a player's.
constexpr int FAILURE_MARGIN = 20;
constexpr int FAILURE_SCREEN_SECONDS = 60;
extern int failure_screen_seconds;
// One frame of the failure screen, presented: the heading and the reason in
// the large font, how to close it in the small one.
void draw_startup_failure(const std::string& reason, ol::TextRenderer& large, ol::TextRenderer& small);
// Redraws until dismissed() or until limit_ms have passed by now_ms(); true
// when dismissed.
bool hold_failure_screen(const std::function<bool()>& dismissed, const std::function<long long()>& now_ms,
                         const std::function<void()>& redraw, long long limit_ms);
// The failure screen with the game's fonts, or with Allegro's built-in font
// when they are not loaded.
void show_startup_failure(const std::string& reason);
// The whole program over the modes' table: start-up, main loop, shut-down.
// Returns 1 when start-up fails.
int run_program(const mode_function modes[LOOP_MODES]);

// Loads "data/dorvane.dat" into the tile, mouse, interface and explosion
// image sets and builds the animated-tile table; "-" or the error text.
std::string load_graphics(const char* path);
// Loads "data/units.dat" into the 72 unit image sets and mapunits; "-" or the error text.
std::string load_unit_graphics(const char* path);
// Fewest pictures the game indexes in each tile set (land, river, sea, shoal, buildings, special).
int tile_set_minimum(int position);
