// The map editor: main-loop mode 2.  It edits worldmap, the unit records
// mapunit and the profile theai in place and keeps them between visits.
#pragma once
#include <string>
#include <vector>

#include "core/map.h"
#include "frontend/mapfile.h"
#include "frontend/mapunit.h"
#include "presentation/button.h"
#include "presentation/commit.h"
#include "presentation/confirm.h"

enum {
  MAPEDIT_ENTRY = 6,
  MAPEDIT_LOAD = 7,
  MAPEDIT_NEW = 8,
  MAPEDIT_EDIT = 9,
  MAPEDIT_EXIT = 10,
  MAPEDIT_CHECK = 11,
  MAPEDIT_SAVE = 12,
};

enum { COPY_IDLE = -1, COPY_FIRST_CORNER = 0, COPY_SECOND_CORNER = 1, COPY_RELEASE = 2, COPY_DESTINATION = 3 };

// The units palette tab, between the tile sets' numbers.
constexpr int SET_UNITS = 5;

// Buttons shared by the editor's screens; each screen sets up its own entries.
extern _button option[34];
// The 18 palette slots of the editing screen.
extern _button selection[18];
// The new-map screen's size counters.
extern float length, height;

// One tick of the editor; the main-loop mode for the next tick.
int mapedit();
int mfirst();
int mload();
int mnew();
int medit();

// The editor's own states, gathered so a test can read or re-arm them.
struct _mapedit_vars {
  int status = MAPEDIT_ENTRY;
  int firstentry = 1;
  // The editor was left and holds the map being edited aside; its next tick
  // puts it back.
  bool away = false;
};
struct _mfirst_vars {
  int drawfirst = 1;
};
struct _mload_vars {
  bool first = true;
  int lscroll = 0;
  int mapnum = 0;
  int delay = 0;
  // The name under the pointer when its file was last checked, and why that
  // file cannot be loaded ("" when it can).
  std::string looked;
  std::string why;
  // A right click on a name asks before the map goes; the name it asks
  // about while it is open.
  _confirmbox asking;
  std::string asked;
  // What the last deletion could not do, said until the list is left.
  std::string said;
  // A name chosen while the map being edited has changes not saved: the
  // box asks before it is loaded over them.
  _confirmbox discarding;
  std::string chosen;
};
struct _mnew_vars {
  int drawfirst = 1;
  // "Create New" over changes not saved asks first.
  _confirmbox discarding;
};
struct _medit_vars {
  int drawfirst = 1;
  float scrx = 0, scry = 0;
  int set = 0;
  float tscroll = 0;
  int selected = -1;
  int gone_to_mapcheck = 0;
  int ai_select = 0;
  int resize_select = 0;
  int moving_tiles = COPY_IDLE;
  int tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0;
  // Ticks left for the refusal of the last paste to stand in the help line.
  int notice_ticks = 0;
};
// What the help line says when a paste is refused, and for how long.
constexpr const char* COPY_HQ_OFF_THE_MAP = "An HQ would land off the map: nothing was pasted";
constexpr int NOTICE_TICKS = 200;
struct _resize_vars {
  bool first = true;
  int x = 20, y = 15;
  _button up[2], down[2], ok, cancel;
};
_mapedit_vars& mapedit_vars();
_mfirst_vars& mfirst_vars();
_mload_vars& mload_vars();
_mnew_vars& mnew_vars();
_medit_vars& medit_vars();
_resize_vars& resize_vars();

// Reads "maps/" + name + ".map" into the world map and the unit records and
// the map's profile into theai; false, with nothing changed and the reason
// in `why` when given, when the file does not open or its size or tiles
// cannot be used.
bool load_editor_map(const std::string& name, std::string* why = nullptr);
// The unit records the map being edited lost when it was loaded, each on a
// tile an earlier record took; Check Map lists them until the map is saved.
std::vector<_maprecord>& dropped_map_units();

// The editing screen's helpers.
void draw_selection(int set, int first);
void draw_trans_tile(int set, int number, int x, int y);
int resize_map();
// False, with nothing pasted, when an HQ of the block would land off the map.
bool move_tiles(int x1, int y1, int x2, int y2, int dx, int dy);
void remove_previous_HQ(int player, int keepx, int keepy);
// What the name box returned becomes the map's name; "_CANCEL_" keeps the old one.
void take_map_name(const std::string& typed);

// The save step, the map check and their message box.
int save_map();
int mcheck();
void map_message(const std::string& text);
// The lines the message box holds now.
const std::vector<std::string>& map_message_lines();
int HQ_exists(int player);
int base_exists(int player);
// The player count a saved map gets: 4 when player 4 has an HQ, else 3 when
// player 3 has one, else 2.
int map_player_count();
// The text of the map file the editor writes for the world map and records.
std::string map_file_text();
// The same for another map and its records.
std::string map_file_text(const _map& map, const _mapunit* units);

// The map being edited, its units, name and profile as they stand are what
// the disk has: the map was just created, loaded or saved.
void mark_map_saved();
// Whether the editor holds a map (being edited, or set aside while the load
// list or the rest of the game has the world map) that differs from what was
// last created, loaded or saved in anything a save writes: its name, size,
// tiles, units or profile.  Judged by what a save would write rather than by
// marks at each kind of edit, so no way of changing the map is missed.
bool edited_map_unsaved();
// Writes "maps/" + name + ".map" and ".ai" as one commit
// (presentation/commit.h), so the earlier files stay whole and together
// unless both new ones are in place.  COMMIT_FAILED (with a log line) when
// the name could lead outside "maps" or the files cannot be written;
// COMMIT_PENDING when part of them is put in place at the next start.
commit_outcome write_map_files(const std::string& name);
// Removes both files of a map, or neither (false, with a log line).
commit_outcome delete_map(std::string name, std::string* fault = nullptr);
// The save step's state.
struct _save_vars {
  bool failure = false;
  std::string failstring;
  bool first = true;
};
_save_vars& save_vars();
int& mcheck_checked();
// Puts every screen of the editor back as the run starts it, each to be
// built anew; the map, its units and its profile are left as they are, and
// a map held aside while the editor was left or the load list open is let go,
// with what the editor knew of its changes.
void mapedit_rearm();

// The computer-opponent profile dialog: 1 while open, 0 when "Done" closes it.
int do_aiselect();
int add_aifiles(const char* path, int attributes, void* list);
