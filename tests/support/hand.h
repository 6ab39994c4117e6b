// The player's hand as the tests move it.
#pragma once

#include <functional>

#include "presentation/draw.h"
#include "presentation/mouse.h"

namespace testsupport {

// The hand rests as long as a double-click lasts, so that the next press is
// a click of its own and not the second of a double-click.  Only the
// pointer's ticks pass: the screen under test does not run meanwhile.
inline void rest_hand() {
  for (long k = 0; k <= DOUBLE_CLICK_TICKS; k++) take_pointer_events();
}

// One tick of a screen, as the main loop runs it, with the pointer moved to
// (x, y) and buttons b held: the screen's result.
inline int tick_at(const std::function<int()>& screen, int x, int y, int b) {
  feed_pointer(x, y, b);
  take_pointer_events();
  drawqueue.clear();
  return screen();
}

}  // namespace testsupport
