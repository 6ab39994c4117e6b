/*
 * Shared ground for the fuzz targets: one Allegro start without a system driver, in a fresh
 * temporary working folder holding the game's folders, then per-input clearing and helpers that
 * write, remove and split files. Each target calls setup() first on every input, and every path is
 * relative to that folder.
 */
#include "tests/fuzz/fuzz_support.h"

#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "presentation/draw.h"
#include "presentation/retired.h"
#include "presentation/settings.h"

namespace fuzz {

namespace {
// mkdtemp gives each run a folder of its own; when it cannot be made or entered, the run aborts
// before any file is written elsewhere.
void once() {
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
  char dir[] = "/tmp/dorvane-fuzz-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    std::perror("fuzz: no working folder");
    std::abort();
  }
  for (const char* d : {"data", "maps", "saves", "missions", "ai"}) mkdir(d, 0755);
}
}  // namespace

void setup() {
  static bool done = false;
  if (!done) once();
  done = true;
  // Each input is one tick of the main loop: the last tick's queue is gone,
  // so the pictures it held may go too.
  drawqueue.clear();
  release_retired_bitmaps();
}

void put(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  // Any failure to open or fully write aborts the run; a zero size leaves an empty file.
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

void put(const std::string& path, const std::string& text) {
  put(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void remove(const std::string& path) { std::remove(path.c_str()); }

// Splits on "\n@@\n", each part keeping the newline before the separator: "a\n@@\nb" gives "a\n"
// and "b". There is always at least one part.
std::vector<std::string> parts(const uint8_t* data, size_t size) {
  std::vector<std::string> out(1);
  const std::string s(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (;;) {
    const size_t at = s.find("\n@@\n", start);
    if (at == std::string::npos) {
      out.back() = s.substr(start);
      return out;
    }
    out.back() = s.substr(start, at + 1 - start);
    out.emplace_back();
    start = at + 4;
  }
}

// Part k + 1 becomes sides[k]; a side with no part is removed, so the last input's file does not
// linger.
void put_sides(const std::vector<std::string>& parts, const std::vector<std::string>& sides) {
  for (size_t k = 0; k < sides.size(); k++)
    if (parts.size() > k + 1)
      put(sides[k], parts[k + 1]);
    else
      remove(sides[k]);
}

// Copies the three missions' files from the source tree once per process, skipping any it cannot
// open.
void install_missions() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int n = 0; n < 3; n++)
    for (const char* ext : {".dat", ".map", ".ai"}) {
      const std::string name = "missions/mission" + std::to_string(n) + ext;
      std::FILE* in = std::fopen((std::string(DORVANE_SOURCE_DIR) + "/content/player/" + name).c_str(), "rb");
      if (!in) continue;
      std::string text;
      char buf[4096];
      size_t got;
      while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, got);
      std::fclose(in);
      put(name, text);
    }
}

void clear_logs() {
  dordebug("-CLEAR-");
  std::remove("ai_error.txt");
}

}  // namespace fuzz
