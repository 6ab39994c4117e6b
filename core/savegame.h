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
// What a save slot holds.  Its kind, not its caption, tells an empty or
// unreadable slot from a save the player named "Empty" or "Unreadable".
enum save_slot_kind {
  SLOT_EMPTY,       // no file, or one without a word in it
  SLOT_SAVED,       // a save under the name it begins with
  SLOT_UNREADABLE,  // something that is no save the game can read (a pipe, a folder, a file far too large)
};
// The caption of an unreadable slot's button: chosen, it says why.
constexpr const char* UNREADABLE_SAVE = "Unreadable";
struct save_slot {
  save_slot_kind kind = SLOT_EMPTY;
  // The saved name, at most 15 characters; "" unless the slot holds a save.
  std::string name;
  // What the slot's button shows: the name, "Empty" or "Unreadable".
  std::string caption() const;
};
// The slot's file as the save lists show it.  A save the program was
// stopped in is settled first.
save_slot read_save_slot(const std::string& path);
// read_save_slot(path).caption().
std::string savegame_caption(const std::string& path);
// Writes "saves/gamedebug.sav" with its side files; a failure says nothing.
void debug_savegame();
// Removes a save with its officers file and portraits, all or none; false
// (with a log line) when they stay.
commit_outcome delete_savegame(const std::string& path, std::string* fault = nullptr);
// One tick of the save dialog: 1 while open, 0 once it closes.
int do_savemenu();
