// How long the computer opponent's expensive ticks take across whole
// computer-versus-computer games: the path-map tick and the planning tick of
// every unit, and the buying tick.  The driver zeroes the tick counter after
// each of them, which is how they are told apart from the cheap ticks here:
// a path-map tick and its plan tick come back to back, a buying tick (or a
// turn start) alone.  Target: the 99th percentile under 2 ms, no tick over
// 20 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ai_game.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct figures {
  std::vector<double> pathmap, plan, unit, lone;  // milliseconds
  double worst_turn = 0;                          // path maps plus plans of one turn
  int worst_turn_units = 0;
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, (size_t)(q * (v.size() - 1) + 0.5));
  return v[i];
}

void report(const char* what, const std::vector<double>& v) {
  if (v.empty()) {
    std::printf("  %-26s none\n", what);
    return;
  }
  std::printf("  %-26s n=%-6zu median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", what, v.size(), percentile(v, 0.5),
              percentile(v, 0.99), *std::max_element(v.begin(), v.end()));
}

// Plays one game and files every tick after which the counter was zero.
void play_map(const std::string& path, const std::string& name, bool own_profile, int turns, figures& f) {
  aigame::officers o;
  if (!aigame::install_map(path, name) || !aigame::start_game("maps/" + name + ".map", name, o, own_profile)) {
    std::printf("%s: refused\n", name.c_str());
    return;
  }
  std::vector<double> run;  // the heavy ticks in a row just seen
  double turn_total = 0;
  int turn_units = 0;
  int played = 0;
  auto close_run = [&] {
    if (run.size() >= 2) {
      // Pairs: path map then plan.
      for (size_t k = 0; k + 1 < run.size(); k += 2) {
        f.pathmap.push_back(run[k]);
        f.plan.push_back(run[k + 1]);
        f.unit.push_back(run[k] + run[k + 1]);
        turn_total += run[k] + run[k + 1];
        turn_units++;
      }
      if (run.size() % 2) f.lone.push_back(run.back());
    } else if (run.size() == 1) {
      f.lone.push_back(run[0]);
    }
    run.clear();
  };
  long ticks = 0;
  while (played <= turns && ticks < 2000000) {
    if (var.newturn) {
      close_run();
      if (turn_total > f.worst_turn) {
        f.worst_turn = turn_total;
        f.worst_turn_units = turn_units;
      }
      turn_total = 0;
      turn_units = 0;
      played++;
    }
    drawqueue.clear();
    counter = 1;
    const auto t0 = clock_type::now();
    const int mode = logic();
    const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
    ticks++;
    if (counter == 0 && var.state != PS_SCROLL_TO_HQ)
      run.push_back(ms);
    else
      close_run();
    if (mode != LOOP_PLAY) break;
  }
  close_run();
  aigame::release_world();
  aigame::headless_world();
}

// 50 x 50 with roads, woods, mountains and a river, and fifty units a side.
std::string big_map() {
  const int w = 50, h = 50;
  std::vector<int> t(w * h, 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int& c = t[y * w + x];
      if ((x * 7 + y * 13) % 11 == 0) c = 2;
      if ((x * 5 + y * 3) % 17 == 0) c = 4;
      if (y == 25 || x == 25) c = 0;
      if (x == 37 && y != 25) c = 105;
    }
  t[2 * w + 2] = 400;
  t[47 * w + 47] = 401;
  for (int k = 0; k < 4; k++) {
    t[(4 + k) * w + 5] = 410;
    t[(42 - k) * w + 44] = 411;
  }
  for (int k = 0; k < 12; k++) t[((k * 17) % 46 + 2) * w + (k * 29) % 46 + 2] = 404;
  std::string s = "50\n50\n2\n";
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) s += std::to_string(t[y * w + x]) + " ";
    s += "\n";
  }
  const int types[10] = {8, 8, 11, 17, 2, 14, 13, 0, 10, 1};
  int placed[2] = {0, 0};
  for (int p = 0; p < 2; p++)
    for (int y = 0; y < h && placed[p] < 50; y++)
      for (int x = 0; x < w && placed[p] < 50; x++) {
        const int gx = p == 0 ? x : w - 1 - x, gy = p == 0 ? y : h - 1 - y;
        const int c = t[gy * w + gx];
        if (gx > 20 && gx < 30) continue;
        if (c >= 400 || c == 4 || c == 105 || (gx + gy) % 2) continue;
        s += std::to_string(gx) + "\n" + std::to_string(gy) + "\n" + std::to_string(types[placed[p] % 10]) + "\n" +
             std::to_string(p) + "\n";
        placed[p]++;
      }
  return s + "-1\n";
}

}  // namespace

int main(int argc, char** argv) {
  // The source tree holds the fixture and shipped maps.
  const std::string source =
      argc > 1 ? argv[1] : std::filesystem::path(__FILE__).parent_path().parent_path().string();
  // mkdtemp fills in the last six characters of the template.
  std::string tmpl = "/tmp/ai_bench_" + std::string(6, 'X');
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  char* dir = buf.data();
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    std::printf("no working folder\n");
    return 1;
  }
  aigame::headless_world();

  figures all;
  std::vector<std::pair<std::string, bool>> maps;
  for (const char* m : {"duel", "corridor", "islands", "fourcorners"})
    maps.push_back({source + "/tests/fixtures/maps/" + m + ".map", false});
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(source + "/content/player/maps", ec))
    if (e.path().extension() == ".map") maps.push_back({e.path().string(), true});
  std::sort(maps.begin(), maps.end());

  std::printf("Computer-versus-computer games, 30 turns a map\n");
  for (const auto& m : maps) {
    figures f;
    const std::string name = std::filesystem::path(m.first).stem().string();
    play_map(m.first, name, m.second, 30, f);
    std::printf("%s\n", name.c_str());
    report("path-map ticks", f.pathmap);
    report("plan ticks", f.plan);
    for (auto* v : {&f.pathmap, &f.plan, &f.unit, &f.lone}) {
      auto& dst = v == &f.pathmap ? all.pathmap : v == &f.plan ? all.plan : v == &f.unit ? all.unit : all.lone;
      dst.insert(dst.end(), v->begin(), v->end());
    }
  }
  std::printf("All maps\n");
  report("path-map ticks", all.pathmap);
  report("plan ticks", all.plan);
  report("path map + plan of a unit", all.unit);
  report("buying and turn-start ticks", all.lone);
  std::vector<double> every(all.pathmap);
  every.insert(every.end(), all.plan.begin(), all.plan.end());
  report("every planning tick", every);

  {
    std::ofstream("big.map") << big_map();
    figures f;
    play_map("big.map", "big", false, 6, f);
    std::printf("50 x 50, 50 units a side, 6 turns\n");
    report("path-map ticks", f.pathmap);
    report("plan ticks", f.plan);
    report("path map + plan of a unit", f.unit);
    report("buying and turn-start ticks", f.lone);
    std::printf("  heaviest turn: %d units planned in %.2f ms of path maps and plans\n", f.worst_turn_units,
                f.worst_turn);
  }
  std::filesystem::remove_all(dir, ec);
  return 0;
}
