// The save-game file: the writer shared by the save dialog, the per-turn
// debug save and the mission saves, and the save dialog itself.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "presentation/commit.h"

// Writes the map block and the four side blocks.
void save_map_and_players(std::ostream& out);
// What a game save and a mission save begin with: the caption, the map's
// width and height, the map and side blocks, and the side to move.
void save_head(std::ostream& out, const std::string& caption);
// Writes a whole save with its officers file and portraits as one commit
// (presentation/commit.h): afterwards the slot holds all of the new game or
// all of the old one.  COMMIT_FAILED (with a log line) when it could not be
// written: the old files are then as they were; COMMIT_PENDING when the
// system refused part of it after the commit: the new game is finished when
// the game next starts.
commit_outcome write_savegame(const std::string& path, const std::string& caption);
// What the save dialog says after a save that did not simply go through:
// one or two lines, none for COMMIT_DONE.
std::vector<std::string> savegame_message(commit_outcome outcome);
// "saves/game%-1d.sav" for slot 0-8.
std::string savegame_path(int slot);
// The first word of a save file (its caption, at most 15 characters), or
// "Empty" when the file does not exist or cannot be read.  A save the
// program was stopped in is settled first.
std::string savegame_caption(const std::string& path);
// The caption of a slot whose file is there but is no save the game can
// read (a pipe, a folder, a file far too large): chosen, it says why.
constexpr const char* UNREADABLE_SAVE = "Unreadable";
// Writes "saves/gamedebug.sav" with its side files; a failure says nothing.
void debug_savegame();
// Removes a save with its officers file and portraits, all or none; false
// (with a log line) when they stay.
commit_outcome delete_savegame(const std::string& path, std::string* fault = nullptr);
// One tick of the save dialog: 1 while open, 0 once it closes.
int do_savemenu();
