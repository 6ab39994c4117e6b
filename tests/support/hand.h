// The player's hand as the tests move it.
#pragma once

#include "presentation/mouse.h"

namespace testsupport {

// The hand rests as long as a double-click lasts, so that the next press is
// a click of its own and not the second of a double-click.  Only the
// pointer's ticks pass: the screen under test does not run meanwhile.
inline void rest_hand() {
  for (long k = 0; k <= DOUBLE_CLICK_TICKS; k++) take_pointer_events();
}

}  // namespace testsupport
