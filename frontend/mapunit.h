// The units placed on a map as a map file lists them and the map editor
// edits them, and the map preview that reads a map file into the world map.
#pragma once

#include <string>

struct _mapunit {
  int x;
  int y;
  int player;
  int type;
  int exists;  // 1 = in use
};

constexpr int MAPUNIT_MAX = 200;

// Kept compact: the records in use are 0 to n - 1.
extern _mapunit mapunit[MAPUNIT_MAX];

void clear_all_units();
// The first record not in use, -1 when all are.
int find_free_unit();
// The first record in use on tile (x, y), -1 when none.
int check_for_unit(int x, int y);
int units_for_player(int p);
bool munit_exists(int p);
// Places a record on (x, y) or changes the one standing there; a new record
// is refused when the table is full or the player already has 50.
void new_unit(int x, int y, int type, int player, int sound);
void new_unit(int x, int y, int type, int player);
// Removes record i and closes the gap.
void remove_unit(int i);
void draw_unit(int i, int px, int py);
// The records in the 20 x 12 window whose top-left tile is (sx, sy).
void draw_units(int sx, int sy);
// Reads the map file at path into the world map and the records when it is
// not the file shown last, then queues the minimap at (x, y).
void draw_minimap(int x, int y, std::string path);
// Makes the next preview read its file again, whatever it showed last: the
// world map may have been replaced by a game or the editor since.
void forget_minimap_preview();
