// Runs the real program with one difference: the screen a start-up failure
// leaves in the window waits an hour for a key or a click instead of a
// minute.  On a busy machine a test may first look at that screen more than
// a minute after it opened, and must still find it there.
#include <allegro.h>

#include "core/dorvane.h"
#include "program/modes.h"

int main() {
  failure_screen_seconds = 3600;
  return dorvane_main();
}
END_OF_MAIN()
