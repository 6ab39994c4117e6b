// The names of the map files in "maps/", in the order the settings ask for.
#pragma once

#include <string>
#include <vector>

// Map names without folder and extension, in display order.
extern std::vector<std::string> maplist;

struct _maparrange {
  std::string name;
  int players = 0;
  int width = 0;
  int height = 0;
  bool bad = false;  // the file did not open; its numbers mean nothing
};

// Scans "maps/*.map" afresh and orders the list.
void refresh_maplist();
// The scan's callback for one "maps/<file>": appends the map's name to the
// std::vector<std::string> at list.  Always 0, so the scan goes on.
int add_filename(const char* path, int attributes, void* list);
// Cuts the last four characters (the extension).
void remove_extension(std::string& name);
// Orders maplist by global.maporder: 0 name, 1 players, 2 size; others keep
// the scan order.
void arrange_mapnames();
