// Time of one game save: the save, its officers file and two portraits,
// written into slot 0 over and over, in a fresh folder beside the system's
// temporary files (so on that disk, with its real flush to disk), or made
// inside the folder given (so on its disk); the folder goes when it ends.
//
//   save_bench [saves] [folder]
#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "core/savegame.h"
#include "fresh_folder.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const int saves = argc > 1 ? std::atoi(argv[1]) : 200;
  const fs::path dir = fresh_bench_folder("save-bench", argc > 2 ? fs::path(argv[2]) : fs::path());
  fs::create_directories(dir / "saves");
  fs::current_path(dir);
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);

  // A mid-sized game: a 30 x 30 map, two sides of 25 units, two portraits.
  worldmap.reset();
  worldmap.length = worldmap.height = 30;
  worldmap.set_name("Bench");
  for (int p = 0; p < 2; p++) {
    player[p].reset();
    player[p].playing = player[p].everplaying = 1;
    for (int i = 0; i < 25; i++) player[p].create_unit(i % 18, i, p * 10 + 2, p);
  }
  gameoptions.reset();
  _character officer[2];
  ol::Bitmap portrait[2] = {ol::Bitmap(80, 80), ol::Bitmap(80, 80)};
  for (int i = 0; i < 2; i++) {
    int powers[6] = {1, 0, 0, 0, 0, 0};
    officer[i].create(i ? "Brin" : "Asha", "An officer", CAT_NONE, CAT_NONE, powers, "Push", &portrait[i]);
    currentcharacter[i] = &officer[i];
  }

  std::vector<double> ms;
  for (int r = 0; r < saves; r++) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = write_savegame("saves/game0.sav", "Bench");
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (!ok) {
      std::fprintf(stderr, "save %d failed\n", r);
      return 1;
    }
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("game save (slot 0, 2 sides, 50 units, 2 portraits), %d saves in %s:\n", saves, dir.c_str());
  std::printf("  mean %.3f ms, median %.3f ms, 90th percentile %.3f ms, max %.3f ms\n", sum / ms.size(),
              ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
  for (int i = 0; i < 4; i++) currentcharacter[i] = nullptr;
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return 0;
}
