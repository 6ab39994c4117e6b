// Path-map build times on a 50 x 50 map of mixed terrain with 100 units:
// the game's search against the plain depth-first relaxation, for every
// movement type, unlimited and limited, in one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/map.h"
#include "core/moveselect.h"
#include "support/literal_pathmap.h"
#include "support/mixed_map.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct start {
  int p, x, y;
};

// Median over `rounds` of the mean microseconds per build over `starts`.
template <typename F>
double time_builds(const std::vector<start>& starts, int rounds, F build) {
  std::vector<double> per;
  for (int r = 0; r < rounds; r++) {
    const auto t0 = clock_type::now();
    for (const start& s : starts) build(s);
    const auto t1 = clock_type::now();
    per.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / starts.size());
  }
  std::sort(per.begin(), per.end());
  return per[per.size() / 2];
}

}  // namespace

int main() {
  testsupport::make_mixed_map(7, 50, 50, 100);
  const char* names[7] = {"foot", "tires", "treads", "air", "boots", "sea", "lander"};
  // Starts on tiles each movement type can stand on, spread over the map.
  const int limit = 7;  // a Tank's six movement points plus one, as the human turn builds it
  std::printf("50 x 50 mixed terrain, 100 units; microseconds per build (median of rounds)\n");
  std::printf("%-8s %-10s %12s %12s %9s\n", "type", "map", "ours", "literal", "speed-up");
  for (int mt = 0; mt < 7; mt++) {
    std::vector<start> starts;
    for (int i = 0; i < 2500 && starts.size() < 8; i += 313) {
      const int x = i % 50, y = (i * 7) % 50;
      for (int dx = 0; dx < 50; dx++) {
        const int tx = (x + dx) % 50;
        if (moves_needed(mt, tx, y) < 99) {
          starts.push_back({(int)starts.size() % 4, tx, y});
          break;
        }
      }
    }
    // Caches and clock settle before anything is timed.
    for (int i = 0; i < 500; i++) worldmap.create_pathmap(starts[i % starts.size()].p, mt, starts[0].x, starts[0].y);
    for (int limited = 0; limited < 2; limited++) {
      const int lit_rounds = limited ? 50 : 5;
      const double ours = time_builds(starts, 200, [&](const start& s) {
        if (limited)
          worldmap.create_limited_pathmap(s.p, mt, s.x, s.y, limit);
        else
          worldmap.create_pathmap(s.p, mt, s.x, s.y);
      });
      const double lit = time_builds(starts, lit_rounds, [&](const start& s) {
        literal::create_pathmap(s.p, mt, s.x, s.y, limited != 0, limit);
      });
      std::printf("%-8s %-10s %12.2f %12.2f %8.0fx\n", names[mt], limited ? "limit 7" : "unlimited", ours, lit,
                  lit / ours);
    }
  }
  return 0;
}
