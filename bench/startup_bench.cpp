// Start-up time: from exec of the game to its "Loading..." frame and to the
// first tick of the main loop, read from when its log lines appear.
//
//   run-in-xvfb.sh startup_bench GAME_DIR [runs]
// Each run works in a fresh copy of the game folder, without the log and the
// settings a game run there left (bench/run-benchmarks.sh gives it a folder
// as a fresh build makes it): an old log holds the very lines waited for, and
// old settings may open another window.  The game is stopped with SIGKILL
// once it reaches its loop (nothing of it is measured after that); a game
// that ends or stalls before that fails the bench, with no figure.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

static bool log_has(const std::string& line) {
  std::ifstream in("dordebug.txt");
  std::string l;
  while (std::getline(in, l))
    if (l == line) return true;
  return false;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_bench GAME_DIR [runs]\n");
    return 2;
  }
  const fs::path game = fs::absolute(argv[1]);
  const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
  // The "Loading..." frame is presented just before the timer and sound start;
  // the first line sound logs follows it at once.  A dummy audio device stands
  // in for a player's sound card, so the machine's missing one is not timed.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string loading = "  Loading sound effects...";
  const std::string loop = "Finished doing the initial setup and loading, going into the actual game...";

  std::vector<double> to_loading, to_loop;
  for (int r = 0; r < runs; r++) {
    const fs::path dir = fs::temp_directory_path() / ("dorvane-startup-" + std::to_string(getpid()) + "-" + std::to_string(r));
    fs::remove_all(dir);
    fs::copy(game, dir, fs::copy_options::recursive);
    // Only what this run writes is read.
    for (const char* left : {"dordebug.txt", "dorvane.ini"}) fs::remove(dir / left);
    fs::current_path(dir);
    auto t0 = clock_type::now();
    pid_t pid = fork();
    if (pid == 0) {
      execl("./dorvane", "dorvane", (char*)nullptr);
      _exit(127);
    }
    double a = -1, b = -1;
    bool ended = false;
    while (b < 0) {
      const double t = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
      if (a < 0 && log_has(loading)) a = t;
      if (log_has(loop)) b = t;
      if (t > 30000 || (ended = waitpid(pid, nullptr, WNOHANG) == pid)) break;
      usleep(200);
    }
    // A game that ended is gone already, and its number may be another's now.
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    fs::current_path(game);
    fs::remove_all(dir);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "startup_bench: run %d: the game %s before its log said \"%s\"; no figure\n", r,
                   ended ? "ended" : "ran 30 s", (a < 0 ? loading : loop).c_str());
      return 1;
    }
    to_loading.push_back(a);
    to_loop.push_back(b);
  }
  auto report = [](const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-28s min %7.1f ms  median %7.1f ms  max %7.1f ms\n", what, v.front(), v[v.size() / 2], v.back());
  };
  report("exec to \"Loading...\" frame", to_loading);
  report("exec to the main loop", to_loop);
  return 0;
}
