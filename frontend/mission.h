// The mission mode (main-loop mode 6): the mission list, the briefing,
// mission play with its days and conditions, the mission saves and the
// victory and defeat screens.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "presentation/commit.h"

// Mission states, the value the mode's state machine holds.
enum {
  MISSION_SELECT = 0,
  MISSION_SELECTPLAYER = 1,
  MISSION_INPROGRESS = 2,
  MISSION_COMPLETED = 3,
  MISSION_FAILED = 4,
  MISSION_EXIT = 5,
};

// Victory and defeat condition bits of `_missiondata::mode`.
enum {
  MODE_TIMED = 0x01,
  MODE_STANDARD = 0x02,
  MODE_SURVIVAL = 0x04,
  MODE_PROTECT = 0x08,
  MODE_DEFEND = 0x10,
  MODE_CONQUER = 0x20,
  MODE_KILL = 0x40,
};

struct _missiondata {
  int number;
  int mode;
  int days;
  int defendx, defendy;
  int conquerx, conquery;
  int firstopponent;
};

// The mission being played, or the last one.
extern _missiondata mis;

// What a mission's data file says, read and checked before any of it is used.
struct _missionfile {
  std::string orders;  // line 2
  int mode = MODE_STANDARD;
  int days = -1;
  int defendx = -1, defendy = -1;
  int conquerx = -1, conquery = -1;
  int funds = 1000;
  int timelimit = -999;
  std::vector<int> opponents;  // mission officer numbers, in side order
  bool has_opponents = false;
  std::vector<int> critical;   // unit codes of "-PROTECT-" and "-KILL-"
  std::vector<int> startingcash;
};

// The size of the map a data file is read against, and how many mission
// officers the roster holds.
struct _missionmap {
  int width = 0, height = 0, players = 0;
  int officers = 0;
};

// Reads a mission data file.  False, with `fault` telling what, for a file
// that ends before its orders, a value that is no number, a list that names
// more opponents than the map has sides to spare, an officer the roster
// lacks, a unit outside sides 0-3 and slots 0-49, a tile off the map, a
// defend or conquer mode without its tile, or a cash list cut short.
bool read_missionfile(std::istream& in, const _missionmap& m, _missionfile& f, std::string& fault);
// Puts a checked data file into `mis`, `gameoptions` and the sides.
void apply_missionfile(const _missionfile& f);
// "missions/mission%-1d.dat" of `mis.number` read against the world map in
// play; false with a log line naming the file and the fault, and then
// nothing has changed.
bool load_missiondata();

std::string mission_path(int n, const char* ext);
// How many mission officers the roster holds.
int mission_officer_count();

// Loads mission n for play as the mission list starts it; false (with a log
// line) when its map or data file is missing or damaged, and then nothing
// has changed.
// `why`, when given, receives the reason of a refusal for the screen.
bool start_mission(int n, std::string* why = nullptr);

// One tick of mode 6: LOOP_MISSION while it goes on, LOOP_MENU when it ends.
int mission();
// The state the mission mode is in.
int mission_state();
// Puts the mode back to the mission list, as the run starts it.
void mission_rearm();

// One tick of the mission list: the mission states it leads to.
int select_mission();
// The titles of the mission list, its lines that are not empty, in order.
std::vector<std::string> read_mission_titles(std::istream& in);
// One tick of the briefing: 1 to stay, 0 back to the list, 2 to play.
int select_missionplayers();
// One tick of a mission in play: 2 on, 3 won, 4 lost, 5 left.
int do_mission();
// 0 nothing decided, 1 victory, 2 defeat.
int check_conditions();

// One tick of the mission save dialog; sets the play state back to 0 when it closes.
void save_mission();
// Writes a mission save with its officer side files and the side file of
// the units' "-PROTECT-" and "-KILL-" marks (path + ".critical") as one
// commit (presentation/commit.h); COMMIT_FAILED (with a log line) when it
// could not be written, and the old files are then as they were;
// COMMIT_PENDING when part of it is put in place when the game next starts.
commit_outcome save_mission_to_file(const std::string& path, const std::string& caption);
// What the mission save dialog says once it has written.
std::string mission_save_message(commit_outcome outcome);
// "missions/missiondebug.sav", written at every mission turn start; a
// failure says nothing.
void debug_mission();
// Reads, checks and applies a mission save together with its mission's data
// file; the marks come from the save's marks side file, or from the data
// file when that is missing or damaged.  A file that is missing or damaged changes nothing and gives false
// with a log line naming the file and the fault.
bool load_mission(const std::string& path, std::string* why = nullptr);

// One tick of an end screen: its own state until Enter, then MISSION_EXIT.
int victory();
int defeat();

// Puts the briefing, the save dialog and the end screens back as the run starts them.
void mission_screens_rearm();
