// The save-game file: the writer shared by the save dialog, the per-turn
// debug save and the mission saves, and the save dialog itself.
#pragma once

#include <ostream>
#include <string>

// Writes the map block and the four side blocks.
void save_map_and_players(std::ostream& out);
// Writes a whole save with its officer and portrait side files.  Every file
// goes under a temporary name first and is renamed into place, the side files
// before the save, so a failure part way leaves each file old or new, never
// cut short.  False (with a log line) when any file cannot be written.
bool write_savegame(const std::string& path, const std::string& caption);
// "saves/game%-1d.sav" for slot 0-8.
std::string savegame_path(int slot);
// The first word of a save file (its caption, at most 15 characters), or
// "Empty" when the file does not exist or cannot be read.
std::string savegame_caption(const std::string& path);
// Writes "saves/gamedebug.sav"; a failure is logged only.
void debug_savegame();
// One tick of the save dialog: 1 while open, 0 once it closes.
int do_savemenu();

// The rename every save file goes through; std::rename, and a test may put
// a failing one in its place to see a save broken off part way.
extern int (*save_rename)(const char* from, const char* to);
