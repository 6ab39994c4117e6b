// Removing the first officer of a roster of 20 (16 player officers and the
// 4 mission officers the game ships), every officer with a tune of its own:
// the time of the removal and the bytes it writes, with tunes of 16 MiB
// (the largest the import takes) against tunes of 100 kB, on a file system
// that links files and, through the commit's seam, on one that refuses
// every link (as a FAT memory stick does).  In a fresh folder beside the
// system's temporary files, so on that disk with its real flush to disk, or
// made inside the folder given (so on its disk); the folder goes when it
// ends.  Everything written to set a roster up is flushed before the removal.
//
//   roster_remove_bench [rounds] [folder]
#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/player.h"
#include "editors/playeredit.h"
#include "fresh_folder.h"
#include "presentation/commit.h"
#include "presentation/sound.h"
#include "unit/roster_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int PLAYERS = 16, MISSIONS = 4;

// What this process has handed to write(2) so far.
long long bytes_written() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

int refuse_links(commit_step step, const std::string&) { return step == CS_LINK ? EPERM : 0; }

// A roster of 20 officers, each with a tune of that many bytes, every byte
// written out and flushed to disk, in the bench's own folder emptied first.
bool lay_out(const fs::path& dir, size_t tune) {
  fs::current_path(dir);
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  fs::create_directories(dir / "data" / "music");
  delete_characters();
  release_avatars();
  rostertest::make_roster(PLAYERS, MISSIONS);
  if (!update_playerdat()) return false;
  std::string bytes(tune, '\0');
  for (int k = 0; k < PLAYERS + MISSIONS; k++) {
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)((i * 131 + k * 7) >> 3);
    std::ofstream out(officer_music(k), std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) return false;
  }
  sync();
  return true;
}

struct row {
  const char* what;
  size_t tune;
  bool links;
  std::vector<double> ms;
  long long bytes = 0;
};

// One removal of the row's roster, laid out afresh.
void measure(const fs::path& dir, row& r) {
  if (!lay_out(dir, r.tune)) {
    std::fprintf(stderr, "the roster could not be laid out in %s\n", dir.c_str());
    std::exit(1);
  }
  commit_fault = r.links ? nullptr : refuse_links;
  const long long before = bytes_written();
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = remove_character(0);
  r.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  r.bytes = bytes_written() - before;
  commit_fault = nullptr;
  if (!ok) {
    std::fprintf(stderr, "the removal failed (%s)\n", r.what);
    std::exit(1);
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path dir = fresh_bench_folder("roster-bench", argc > 2 ? fs::path(argv[2]) : fs::path());
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);

  row rows[] = {
      {"16 MiB tunes", 16u << 20, true},
      {"100 kB tunes", 100000, true},
      {"16 MiB tunes, no links", 16u << 20, false},
      {"100 kB tunes, no links", 100000, false},
  };
  std::printf("removing the first of %d officers (%d player, %d mission), %d rounds each, in %s:\n",
              PLAYERS + MISSIONS, PLAYERS, MISSIONS, rounds, dir.c_str());
  // The rows take turns, so that what the machine and the disk are doing
  // meanwhile falls on each alike.
  for (int n = 0; n < rounds; n++)
    for (row& r : rows) measure(dir, r);
  for (const row& r : rows)
    std::printf("  %-24s median %9.2f ms, max %9.2f ms, %12lld bytes written\n", r.what, median(r.ms),
                *std::max_element(r.ms.begin(), r.ms.end()), r.bytes);
  std::printf("  16 MiB against 100 kB: %.2fx the time, %.2fx the bytes (without links: %.2fx, %.2fx)\n",
              median(rows[0].ms) / median(rows[1].ms), (double)rows[0].bytes / (double)rows[1].bytes,
              median(rows[2].ms) / median(rows[3].ms), (double)rows[2].bytes / (double)rows[3].bytes);
  delete_characters();
  release_avatars();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return 0;
}
