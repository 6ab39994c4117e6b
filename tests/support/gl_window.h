// The GL tests' 640 x 480 window, opened once per process.
#pragma once

#include <gtest/gtest.h>

#include "kit/ol.h"
#include "presentation/draw.h"
#include "presentation/settings.h"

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

// The screen and the two fonts as start-up leaves them: a fresh 640 x 480
// mode, the game's projection and point size.
inline void open_game_screen() {
  open_gl_window();
  ASSERT_TRUE(ol::Setup::SetupScreen(640, 480, false, 32, 8, 0));
  global.screenwidth = 640;
  global.screenheight = 480;
  ol::Settings::SetOrthographicProjection(640, 480);
  ol::Settings::SetPointSize(2.0f);
  ASSERT_TRUE(normal.Load(DORVANE_GAME_DIR "/data/rock.ttf", 12, 10, ol::Rgba(0, 0, 0, 255), 0, true));
  ASSERT_TRUE(big.Load(DORVANE_GAME_DIR "/data/rock.ttf", 20, 20, ol::Rgba(0, 0, 0, 255), 0, true));
}

}  // namespace testsupport
