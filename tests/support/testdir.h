// Tests run in temporary copies of the game's folder, never in the build's own.
#pragma once
#include <string>

namespace testsupport {
// Makes a fresh copy of the assembled game folder in a temporary directory,
// changes into it and returns its path.  The copy is removed at process exit.
std::string enter_game_copy();
// Makes an empty temporary directory, changes into it and returns its path.
std::string enter_empty_dir();
// Whole file as a string ("" when it cannot be read).
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
}  // namespace testsupport

namespace testsupport {
// Allegro without a display or input (colour depth 32), once per process:
// enough for bitmaps, datafiles and picture files.
void headless_allegro();
}  // namespace testsupport
