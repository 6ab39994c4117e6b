// The GL tests' 640 x 480 window, opened once per process.
#pragma once

#include <gtest/gtest.h>

#include "kit/ol.h"

namespace testsupport {

inline void open_gl_window() {
  static bool opened = false;
  if (!opened) {
    opened = true;
    ASSERT_TRUE(ol::Setup::SetupProgram(true, true, true));
    ASSERT_TRUE(ol::Setup::SetupScreen(640, 480, false, 32, 8, 0));
  }
  ASSERT_TRUE(ol::Setup::IsScreenSetUp());
}

}  // namespace testsupport
