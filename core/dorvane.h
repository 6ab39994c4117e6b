// The program's spine: start-up, the 50 Hz main loop and shut-down.
#pragma once

#include <string>

#include "kit/ol.h"

struct DATAFILE;

// The loaded art datafiles, kept for the whole run.
extern DATAFILE* graphics;
extern DATAFILE* dunits;
// The 640 x 480 snapshot the player editor freezes the screen into.
extern ol::Bitmap* transition;
extern std::string title_music;

// The function of each main-loop mode (index = mode 0-8), called once per
// tick; a null entry calls nothing, so the tick passes with a black frame.
// The modes join this table as their screens exist; a test harness may put
// its own screen into an entry before running the loop.
using mode_function = int (*)();
extern mode_function loop_modes[9];

std::string init_everything();
void timer_handler();
int do_transition(int m);

// Runs the main loop until the mode is LOOP_QUIT.
void run_main_loop();
// Writes the settings, releases what start-up loaded and ends the process with status 0.
[[noreturn]] void shut_down();
// The whole program: start-up, main loop, shut-down.  Returns 1 when start-up fails.
int dorvane_main();

// Loads "data/dorvane.dat" into the tile, mouse, interface and explosion
// image sets and builds the animated-tile table; "-" or the error text.
std::string load_graphics(const char* path);
// Loads "data/units.dat" into the 72 unit image sets and mapunits; "-" or the error text.
std::string load_unit_graphics(const char* path);
// Fewest pictures the game indexes in each tile set (land, river, sea, shoal, buildings, special).
int tile_set_minimum(int position);
