/*
 * Gives each test a temporary working folder and offers a few helpers for reading, writing and
 * comparing its files. Every folder comes from try_make_temp, which adds it to the one list that
 * made() keeps. A hook set on made()'s first call removes every folder on that list at process
 * exit. snapshot and describe read the working folder so a test can compare two states of it.
 * headless_allegro starts Allegro once per process but clears leftover pointer events on every
 * call.
 */
#include "testdir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {
namespace {
// The hook is set only after dirs is built, so it runs at exit before dirs is destroyed and can
// still read it. It first leaves the working folder, which is usually one of the folders being
// removed. Errors go into ec and are ignored, so no exception is thrown during exit.
std::vector<std::string>& made() {
  static std::vector<std::string> dirs;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    std::atexit([] {
      std::error_code ec;
      fs::current_path(fs::temp_directory_path(), ec);
      for (auto& d : made()) fs::remove_all(d, ec);
    });
  }
  return dirs;
}

// A fresh folder below base, removed at exit; "" when none can be made there.
std::string try_make_temp(const fs::path& base) {
  // mkdtemp needs a writable, null-ended buffer ending in XXXXXX, which it overwrites in place.
  // For example, it might turn dorvane-test-XXXXXX into dorvane-test-a1B2c3.
  std::string tmpl = (base / "dorvane-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return "";
  made().push_back(buf.data());
  return buf.data();
}

std::string make_temp() {
  std::string dir = try_make_temp(fs::temp_directory_path());
  // A test can't run without its folder, so it stops here instead of working in the wrong place.
  if (dir.empty()) std::abort();
  return dir;
}
}  // namespace

std::string enter_game_copy() {
  std::string dir = make_temp();
  fs::copy(DORVANE_GAME_DIR, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::current_path(dir);
  // What a run of the game left in the build's folder (settings, logs, saves,
  // screenshots) is not part of a test's starting state.
  std::error_code ec;
  // Each name is removed with an error code, so a file that isn't there is simply passed over.
  for (const char* f : {"dorvane.ini", "dordebug.txt", "ai_error.txt", "screenshot.png", "screenshot.tmp.png",
                        "dorvanedump.txt", "pathmap.txt", "unitmap.txt"})
    fs::remove(f, ec);
  fs::remove_all("saves", ec);
  fs::create_directory("saves", ec);
  // rfind(prefix, 0) == 0 is a prefix test, so a file named completed3 goes. If there is no
  // missions folder, ec is set and the loop runs zero times.
  for (const auto& e : fs::directory_iterator("missions", ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("completed", 0) == 0 || name.rfind("mission.sav", 0) == 0 || name.rfind("missiondebug.sav", 0) == 0)
      fs::remove(e.path(), ec);
  }
  return dir;
}

std::string enter_empty_dir() {
  std::string dir = make_temp();
  fs::current_path(dir);
  return dir;
}

std::string enter_empty_memory_dir() {
  std::error_code ec;
  // If /dev/shm is missing or no folder can be made there, the ordinary temporary folder on disk
  // is used instead.
  const std::string dir = fs::is_directory("/dev/shm", ec) ? try_make_temp("/dev/shm") : "";
  if (dir.empty()) return enter_empty_dir();
  fs::current_path(dir);
  return dir;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string fixture_map(const std::string& name) {
  // A fixture that can't be read gives an empty map. Blank lines are kept, and only lines that
  // start with '#' are dropped.
  std::istringstream in(read_file(std::string(DORVANE_SOURCE_DIR) + "/tests/fixtures/maps/" + name));
  std::string map, line;
  while (std::getline(in, line))
    if (line.empty() || line[0] != '#') map += line + "\n";
  return map;
}

folder_files snapshot(const std::set<std::string>& left_out) {
  folder_files f;
  // Keys are paths relative to the working folder, such as saves/a.sav. A left-out name matches a
  // file in any subfolder. Unlike the other helpers, this iterator has no error code, so a failure
  // throws.
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.is_regular_file() && !left_out.count(e.path().filename().string()))
      f[e.path().lexically_relative(".").string()] = read_file(e.path().string());
  return f;
}

std::string describe(const folder_files& f) {
  std::string s;
  for (const auto& [path, bytes] : f) s += "    " + path + " (" + std::to_string(bytes.size()) + " bytes)\n";
  return s;
}
}  // namespace testsupport

#include <allegro.h>
#include <cerrno>

#include "presentation/mouse.h"

namespace testsupport {
// drop_pointer_events comes before the once-only check, so every test clears these events, not
// just the first.
void headless_allegro() {
  static bool done = false;
  // Each test starts with no press or release left over from the one before.
  drop_pointer_events();
  if (done) return;
  done = true;
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
  // No mouse without a display: the tests feed the pointer the game reads.
  feed_pointer(0, 0, 0);
}
}  // namespace testsupport
