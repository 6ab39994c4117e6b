// Whether the computer finishes its games: every shipped map played computer
// against computer with the map's own profile, once per seed, to a winner or
// a round limit (a round is one turn of every side still in play).  Prints per
// map the share of seeds won, the median round of the win, and the landings,
// teleports and captures made, which show whether the sides keep carrying the
// war to each other or settle down behind their lines.  Target: every map won
// within 150 rounds in at least 8 of 10 seeds.
//
//   ai_maps_bench [--seeds N] [--first-seed N] [--rounds N] [--jobs N] [--verbose] [SOURCE_DIR] [MAP ...]
//
// Each game runs in a process of its own (the game keeps its world in
// globals), at most --jobs of them at a time.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/rules.h"
#include "support/ai_game.h"

namespace {

// Enough for fifty units that glide, wait, walk and fight; a longer turn is stuck.
constexpr int TURN_TICK_BOUND = 20000;

struct outcome {
  int won = 0;     // 1: one team left
  int rounds = 0;  // rounds begun
  int winner = -1;
  int landings = 0, teleports = 0, captures = 0;
  // The same counts in the last third of the rounds played: a game that has
  // settled down shows none there.
  int late_landings = 0, late_teleports = 0, late_captures = 0;
  int units[4] = {0, 0, 0, 0};
  int buildings[4] = {0, 0, 0, 0};
  char error[160] = "";
};

int carried_by(const _player& p) {
  int n = 0;
  for (const _unit& u : p.units)
    if (u.exists == 1)
      for (const _loadslot& s : u.load) n += (s.loaded ? 1 : 0) + (s.loaded && s.subloaded == 1 ? 1 : 0);
  return n;
}

struct building_tile {
  int x, y;
  int owner;
  bool hq;
};

// Plays one game in this process and fills `o`.
void play_one(const std::string& path, const std::string& name, int seed, int max_rounds, outcome& o) {
  aigame::headless_world();
  aigame::officers off;
  if (!aigame::install_map(path, name) || !aigame::start_game("maps/" + name + ".map", name, off, true)) {
    std::snprintf(o.error, sizeof o.error, "refused (%s)", path.c_str());
    return;
  }
  std::srand(seed);

  std::vector<building_tile> bld;
  for (int x = 0; x < worldmap.length; x++)
    for (int y = 0; y < worldmap.height; y++)
      if (worldmap.tiles[x][y].is_building())
        bld.push_back({x, y, worldmap.tiles[x][y].owner(), worldmap.tiles[x][y].is_HQ()});

  struct event {
    int round, kind;  // 0 landing, 1 teleport, 2 capture
  };
  std::vector<event> events;
  int in_play[4], carried[4], playing[4];
  auto snapshot = [&] {
    for (int p = 0; p < 4; p++) {
      in_play[p] = player[p].units_in_play();
      carried[p] = carried_by(player[p]);
      playing[p] = player[p].playing;
    }
  };
  snapshot();
  bool animating = false;
  int last_side = 99, this_turn = 0;
  while (true) {
    if (var.newturn || global.newgame) {
      // The side about to move; a number no higher than the last one's begins a round.
      if (pturn <= last_side) {
        if (o.rounds == max_rounds) break;
        o.rounds++;
      }
      last_side = pturn;
      this_turn = 0;
    }
    drawqueue.clear();
    release_retired_bitmaps();
    const int mode = logic();
    this_turn++;
    if (mode == LOOP_WINNER) {
      o.won = 1;
      break;
    }
    if (mode != LOOP_PLAY) {
      std::snprintf(o.error, sizeof o.error, "the play loop left for mode %d", mode);
      break;
    }
    if (this_turn > TURN_TICK_BOUND) {
      std::snprintf(o.error, sizeof o.error, "a turn of player %d ran over %d ticks in state %d", pturn,
                    TURN_TICK_BOUND, var.state);
      break;
    }
    if (ai_unit_animating && !animating) events.push_back({o.rounds, 1});
    animating = ai_unit_animating;
    bool defeat = false;
    for (int p = 0; p < 4; p++) defeat |= player[p].playing != playing[p];
    for (int p = 0; p < 4; p++) {
      // Cargo fewer and units in play more in the same tick: set down.
      const int now_in = player[p].units_in_play(), now_carried = carried_by(player[p]);
      if (now_carried < carried[p] && now_in > in_play[p]) events.push_back({o.rounds, 0});
    }
    // A defeat hands over or frees a side's buildings at a stroke: only the
    // headquarters taken counts as a capture then.
    int hqs_before = 0, hqs_now = 0;
    for (building_tile& b : bld) {
      const _tile& t = worldmap.tiles[b.x][b.y];
      hqs_before += b.hq;
      hqs_now += t.is_HQ();
      if (!defeat && t.owner() != b.owner) events.push_back({o.rounds, 2});
      b.owner = t.owner();
      b.hq = t.is_HQ();
    }
    if (defeat && hqs_now < hqs_before) events.push_back({o.rounds, 2});
    snapshot();
  }
  for (int p = 0; p < 4; p++) {
    o.units[p] = player[p].units_in_play();
    o.buildings[p] = buildings_owned(p);
    if (o.won && player[p].playing == 1) o.winner = p;
  }
  const int late_from = o.rounds - o.rounds / 3;
  for (const event& e : events) {
    int* all[3] = {&o.landings, &o.teleports, &o.captures};
    int* late[3] = {&o.late_landings, &o.late_teleports, &o.late_captures};
    (*all[e.kind])++;
    if (e.round > late_from) (*late[e.kind])++;
  }
}

struct job {
  std::string path, name;
  int seed;
  pid_t pid = -1;
  int fd = -1;
  outcome result;
};

// Starts the game of `j` in a child process that writes its outcome to a pipe.
bool launch(job& j, int max_rounds) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    std::string tmpl = "/tmp/ai_maps_bench_" + std::string(6, 'X');
    std::vector<char> dir(tmpl.begin(), tmpl.end());
    dir.push_back('\0');
    outcome o;
    if (mkdtemp(dir.data()) && chdir(dir.data()) == 0)
      play_one(j.path, j.name, j.seed, max_rounds, o);
    else
      std::snprintf(o.error, sizeof o.error, "no working folder");
    const ssize_t w = write(fds[1], &o, sizeof o);
    close(fds[1]);
    std::error_code ec;
    std::filesystem::remove_all(dir.data(), ec);
    _exit(w == (ssize_t)sizeof o ? 0 : 1);
  }
  close(fds[1]);
  j.pid = pid;
  j.fd = fds[0];
  return true;
}

// Reads the outcome the finished child of `j` wrote; `status` is its exit status.
void collect(job& j, int status) {
  outcome o;
  size_t got = 0;
  while (got < sizeof o) {
    const ssize_t r = read(j.fd, reinterpret_cast<char*>(&o) + got, sizeof o - got);
    if (r <= 0) break;
    got += (size_t)r;
  }
  close(j.fd);
  if (got != sizeof o) {
    o = outcome{};
    std::snprintf(o.error, sizeof o.error, "the game's process ended without an outcome (status %d)", status);
  }
  j.result = o;
}

double median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 10, first_seed = 1, rounds = 150, jobs = 3;
  bool verbose = false;
  std::string source = std::filesystem::path(__FILE__).parent_path().parent_path().string();
  std::vector<std::string> only;
  bool source_given = false;
  for (int k = 1; k < argc; k++) {
    const std::string a = argv[k];
    if ((a == "--seeds" || a == "--first-seed" || a == "--rounds" || a == "--jobs") && k + 1 < argc) {
      const int v = std::max(1, std::atoi(argv[++k]));
      (a == "--seeds" ? seeds : a == "--first-seed" ? first_seed : a == "--rounds" ? rounds : jobs) = v;
    } else if (a == "--verbose") {
      verbose = true;
    } else if (!source_given && std::filesystem::is_directory(a)) {
      // Each game runs in a folder of its own, so the maps are named from the root.
      source = std::filesystem::absolute(a).lexically_normal().string();
      source_given = true;
    } else {
      only.push_back(a);
    }
  }

  std::vector<std::string> maps;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(source + "/content/player/maps", ec))
    if (e.path().extension() == ".map") {
      const std::string n = e.path().stem().string();
      if (only.empty() || std::find(only.begin(), only.end(), n) != only.end()) maps.push_back(n);
    }
  std::sort(maps.begin(), maps.end());
  if (maps.empty()) {
    std::printf("no maps in %s/content/player/maps\n", source.c_str());
    return 1;
  }

  std::vector<job> all;
  for (const std::string& m : maps)
    for (int s = first_seed; s < first_seed + seeds; s++) all.push_back({source + "/content/player/maps/" + m + ".map", m, s});

  // At most `jobs` games at a time; the machine is shared.
  size_t next = 0;
  std::vector<size_t> running;
  while (next < all.size() || !running.empty()) {
    while (running.size() < (size_t)jobs && next < all.size()) {
      if (!launch(all[next], rounds)) {
        std::snprintf(all[next].result.error, sizeof all[next].result.error, "could not start a process");
        next++;
        continue;
      }
      running.push_back(next++);
    }
    if (running.empty()) break;
    int status = 0;
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done <= 0) {
      usleep(20000);
      continue;
    }
    for (size_t k = 0; k < running.size(); k++) {
      job& j = all[running[k]];
      if (j.pid != done) continue;
      collect(j, status);
      const outcome& o = j.result;
      if (verbose) {
        std::printf(
            "  %-12s seed %2d: %s round %3d winner %2d  landings %3d teleports %3d captures %3d  late %d/%d/%d"
            "  units %d %d %d %d  buildings %d %d %d %d %s\n",
            j.name.c_str(), j.seed, o.won ? "won " : "open", o.rounds, o.winner, o.landings, o.teleports, o.captures,
            o.late_landings, o.late_teleports, o.late_captures, o.units[0], o.units[1], o.units[2], o.units[3],
            o.buildings[0], o.buildings[1], o.buildings[2], o.buildings[3], o.error);
        std::fflush(stdout);
      }
      running.erase(running.begin() + (long)k);
      break;
    }
  }

  std::printf("Computer against computer, each map's own profile, %d seeds, at most %d rounds\n", seeds, rounds);
  std::printf("%-12s %7s %12s %9s %9s %9s  %s\n", "map", "won", "median round", "landings", "teleports", "captures",
              "(a game's median; faults)");
  bool all_met = true;
  for (const std::string& m : maps) {
    std::vector<int> win_rounds, land, tele, capt;
    int won = 0, n = 0;
    std::string faults;
    for (const job& j : all) {
      if (j.name != m) continue;
      n++;
      if (j.result.won) {
        won++;
        win_rounds.push_back(j.result.rounds);
      }
      land.push_back(j.result.landings);
      tele.push_back(j.result.teleports);
      capt.push_back(j.result.captures);
      if (j.result.error[0]) faults += " seed " + std::to_string(j.seed) + ": " + j.result.error + ";";
    }
    char share[32];
    std::snprintf(share, sizeof share, "%d/%d", won, n);
    char med[16] = "-";
    if (!win_rounds.empty()) std::snprintf(med, sizeof med, "%.1f", median(win_rounds));
    std::printf("%-12s %7s %12s %9.1f %9.1f %9.1f %s\n", m.c_str(), share, med, median(land), median(tele),
                median(capt), faults.c_str());
    all_met &= won * 10 >= n * 8;
  }
  std::printf("%s\n", all_met ? "every map met the target" : "some map missed the target");
  return 0;
}
