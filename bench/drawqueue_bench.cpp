// Frame replay speed: a frame of mixed draw-queue commands (map tiles,
// rotated tinted units, text, discs, line strips, panels) replayed and
// presented over and over in a real 640 x 480 window.
//
//   run-in-xvfb.sh drawqueue_bench GAME_DIR [commands...]
// Prints, per frame size, milliseconds a frame, frames a second, the share of
// the 20 ms tick and the draw calls a frame.
#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/dorvane.h"
#include "presentation/draw.h"
#include "presentation/settings.h"

static void queue_frame(int commands) {
  drawqueue.clear();
  buffer_clear_to_color(makecol(0, 0, 0));
  int n = 0;
  // The map first, as every screen with a map draws it: tiles, then units over them.
  const int tiles = commands * 45 / 100;
  for (int i = 0; i < tiles; i++, n++) {
    bitmapdat& set = (i % 7 == 0) ? sea : land;
    set.draw(i % set.count, (i % 20) * 32, ((i / 20) % 15) * 32, 1.0f);
  }
  const int sprites = commands * 25 / 100;
  for (int i = 0; i < sprites; i++, n++)
    buffer_rotate_tinted_sprite(units[i % 4][i % 18].bmp(0), (i * 37) % 608, (i * 53) % 448, (i * 9) % 255,
                                ol::Rgba(255, 255, 255, 64), 1.0f);
  const int texts = commands * 15 / 100;
  for (int i = 0; i < texts; i++, n++)
    buffer_textout_ex(normal, "Tank 10", (i * 41) % 600, (i * 29) % 470, makecol(255, 255, 255), 1.0f);
  const int discs = commands * 8 / 100;
  for (int i = 0; i < discs; i++, n++)
    buffer_circlefill((i * 61) % 640, (i * 17) % 480, 3.0f + i % 4, makecol(255, 200, 0), 0.6f);
  const int strips = commands * 4 / 100;
  for (int i = 0; i < strips; i++, n++) {
    ol::LineStrip s;
    for (int k = 0; k < 6; k++) s.AddToEnd(ol::Vec2D((float)((i * 23 + k * 9) % 640), (float)((i * 31 + k * 5) % 480)));
    buffer_linestrip(s, ol::Rgba(255, 255, 255, 255), ol::Rgba(255, 128, 0, 0));
  }
  // The rest: small marks and outlines, as unit icons and cursors are.
  for (int i = 0; n < commands; i++, n++)
    buffer_rectfill((i * 43) % 620, (i * 19) % 460, (i * 43) % 620 + 8, (i * 19) % 460 + 8, makecol(255, 0, 0), 1.0f);
  // One in-game panel, as the menus and status panels draw.
  buffer_menuback(400, 300, 600, 460, makecol(64, 64, 64), makecol(128, 128, 128), makecol(192, 192, 192), 0.8f);
}

int main(int argc, char** argv) {
  if (argc < 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: drawqueue_bench GAME_DIR [commands...]\n");
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 2; i < argc; i++) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 2000};

  if (!ol::Setup::SetupProgram(true, true, true) || !ol::Setup::SetupScreen(640, 480, false, 32, 8, 0)) {
    std::fprintf(stderr, "no screen\n");
    return 1;
  }
  global.screenwidth = 640;
  global.screenheight = 480;
  ol::Settings::SetOrthographicProjection(640, 480);
  ol::Settings::SetPointSize(2.0f);
  if (!normal.Load("data/rock.ttf", 12, 10) || load_graphics("data/dorvane.dat") != "-" ||
      load_unit_graphics("data/units.dat") != "-") {
    std::fprintf(stderr, "cannot load the game's data from %s\n", argv[1]);
    return 1;
  }

  std::printf("%10s %10s %10s %10s %12s\n", "commands", "ms/frame", "frames/s", "% of tick", "draw calls");
  for (int commands : sizes) {
    // Warm up: textures upload and glyphs rasterise on first use.
    for (int i = 0; i < 20; i++) {
      queue_frame(commands);
      draw_all(true);
    }
    std::vector<double> ms;
    int calls = 0;
    for (int i = 0; i < 200; i++) {
      queue_frame(commands);
      auto t0 = std::chrono::steady_clock::now();
      draw_all(true);
      auto t1 = std::chrono::steady_clock::now();
      calls = ol::Canvas::DrawCallsLastFrame();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%10d %10.2f %10.1f %9.1f%% %12d\n", commands, median, 1000.0 / median, median / 20.0 * 100.0, calls);
  }
  return 0;
}
END_OF_MAIN()
