// The top of the program: the main loop's table of modes, the one place that
// names the screens of every floor, so the loop itself needs none of them.
#pragma once

#include "core/dorvane.h"

// The function of each main-loop mode (index = mode 0-8).  A test harness
// may put its own screen into an entry before it calls dorvane_main.
extern mode_function loop_modes[LOOP_MODES];

// The whole program: the computer opponent joins the play loop, then
// start-up, the main loop over `loop_modes` and shut-down.  Returns 1 when
// start-up fails.
int dorvane_main();
