// The sides of a game and their officers: `_player` with its 50 unit slots,
// `_character`, the roster globals, and the officer record in text files.
#pragma once

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/units.h"
#include "kit/ol.h"

class _commit;

// Who controls a side.
enum { CTRL_HUMAN = 0, CTRL_COMPUTER = 1 };

// Officer categories: the values of strength and weakness.
enum {
  CAT_DIRECT_ATTACKS = 0,
  CAT_RANGED_ATTACKS = 1,
  CAT_LAND_UNITS = 2,
  CAT_AIR_UNITS = 3,
  CAT_SEA_UNITS = 4,
  CAT_NONE = 5,
};

// Power kinds: the index into `_character::powers`.
enum {
  POWER_HEAL = 0,
  POWER_DIRECT = 1,
  POWER_RANGED = 2,
  POWER_DAMAGE = 3,
  POWER_DESTROY = 4,
  POWER_DOUBLE_SHOT = 5,
};

struct _player {
  int number;  // the officer's index in `character`; reset leaves it
  int playing;
  int everplaying;
  int cash;
  int powered;
  int power;
  int controller;
  int team;
  int tookturn;
  _unit units[50];

  int create_unit(int type, int x, int y, int owner);
  void reset();
  void clear_units();
  void ready_units();
  int units_in_play() const;
  bool defeated(int p) const;
  void sort_units();
  void mergesort_units(int first, int last);
};

extern _player player[4];
// The unit a tile's code (side * 100 + slot) names, or null for no unit or a
// code no slot has.
_unit* unit_of_code(int code);

struct _character {
  char* name;
  char* description;
  char* powername;
  int strength;
  int weakness;
  int powers[6];
  int powneeded;
  ol::Bitmap* avatar;  // belongs to `avatars`

  _character();
  ~_character();
  _character(const _character&) = delete;
  _character& operator=(const _character&) = delete;

  void create(const char* name, const char* description, int strength, int weakness, int* powers,
              const char* powername, ol::Bitmap* avatar);
  void destroy();
  char* getname() const { return name; }
  char* getdescription() const { return description; }
  char* getpowername() const { return powername; }
  void setname(const char* s);
  void setdescription(const char* s);
  void setpowername(const char* s);
};

// The roster, owning its officers: player officers first, then mission officers.
extern std::vector<_character*> character;
extern int first_mission_character;
// Every portrait loaded during the run; owned, destroyed at shut-down.
extern std::vector<ol::Bitmap*> avatars;
// The officer of each side in the match; not owned.
extern _character* currentcharacter[4];
// The officers read from a save's officer file; owned.
extern _character* loadedcharacter[4];

int pow_needed(int* powers);

// The highest level of each power kind the player editor offers; the meter
// never needs more than all of them together.
constexpr int POWER_LEVEL_MAX[6] = {10, 10, 10, 5, 5, 4};
constexpr int POWER_NEEDED_MAX = 500 * 10 + 250 * 10 + 250 * 10 + 500 * 5 + 500 * 5 + 200 * 4;
// Income stops here, so no side's funds ever pass it.
constexpr int CASH_MAX = 1000000;
// A roster file holds at most this many officers; a side's officer is one
// of the two files' together, or -1 for none.
constexpr int ROSTER_FILE_MAX = 1000;
constexpr int OFFICER_INDEX_MAX = 2 * ROSTER_FILE_MAX - 1;
// Teams are 1-4 in a skirmish, 0 and 1 in a mission.
constexpr int TEAM_MAX = 4;
// A side starts at most one turn in a mission day before the day passes.
constexpr int TOOKTURN_MAX = 1;
// 0 ranged, 1 other armed, 2 foot soldiers, 3 APC, 4 the rest.
int move_priority(const _unit* u);
// Reads one eleven-line officer record; the portrait is the last one in `avatars`.
void load_character(std::istream* in, _character* ch);
// Writes the eleven-line officer record.
void write_character(std::ostream& out, const _character* ch);
// "%s.p%d.bmp" of a save path and a side.
std::string saved_portrait_path(const std::string& save, int i);
// Adds a save's officers file and portraits to the commit that writes the
// save: the officers of the sides that took part and their portraits, and
// the removal of the portraits of sides that have none now.  False (with a
// log line) when a portrait cannot be encoded or a file cannot be written.
bool put_currentcharacters(_commit& c, const std::string& save);
// The same as a commit of its own; false when nothing was written.
bool save_currentcharacters(const char* path);
void load_saved_characters(const char* path);

// Reads "data/players.dat" and "data/missionplayers.dat" with their
// portraits: 0 on success, 1 when a file cannot be opened.
int load_characters();
// Whether the roster was read while a change to it still stood unfinished
// (its commit's record could not be played): the officers in memory are
// then those of files part old, part new, and must not be written over the
// change once it is finished.
bool roster_read_unfinished();
// Frees every officer and portrait (the shut-down's release).
void delete_characters();
void release_avatars();
