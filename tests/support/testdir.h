// Tests run in temporary copies of the game's folder, never in the build's own.
#pragma once
#include <map>
#include <set>
#include <string>

namespace testsupport {
// Makes a fresh copy of the assembled game folder in a temporary directory,
// changes into it and returns its path.  The copy is removed at process exit.
std::string enter_game_copy();
// Makes an empty temporary directory, changes into it and returns its path.
std::string enter_empty_dir();
// The same in memory (/dev/shm) where the system has it: for tests that
// write files by the thousand, whose every commit would otherwise wait for
// the disk to flush.
std::string enter_empty_memory_dir();
// Whole file as a string ("" when it cannot be read).
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
// A map file of tests/fixtures/maps without the '#' lines that open it and
// say what it tests: the game's readers take numbers only.
std::string fixture_map(const std::string& name);

// Every file below the working folder by path, with its bytes; files with
// one of the names left out (logs) are not taken.
using folder_files = std::map<std::string, std::string>;
folder_files snapshot(const std::set<std::string>& left_out = {"dordebug.txt", "ai_error.txt"});
// One line a file with its path and size: enough to see which files differ.
std::string describe(const folder_files& f);
}  // namespace testsupport

namespace testsupport {
// Allegro without a display or input (colour depth 32), once per process:
// enough for bitmaps, datafiles and picture files.
void headless_allegro();
}  // namespace testsupport
