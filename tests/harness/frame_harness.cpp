// Runs the real program with a screen that draws a known frame in place of
// the intro: blue everywhere, a red box at (100, 100)-(200, 150) and white
// text, so a test can check what F12 saved.
#include <allegro.h>

#include "core/dorvane.h"
#include "core/globals.h"
#include "presentation/draw.h"
#include "program/modes.h"

static int known_frame() {
  buffer_rectfill(0, 0, 640, 480, makecol(0, 0, 255), 1.0f);
  buffer_rectfill(100, 100, 200, 150, makecol(255, 0, 0), 1.0f);
  buffer_textout_ex(big, "Known frame", 300, 300, makecol(255, 255, 255), 1.0f);
  return LOOP_INTRO;
}

int main() {
  loop_modes[LOOP_INTRO] = known_frame;
  return dorvane_main();
}
END_OF_MAIN()
