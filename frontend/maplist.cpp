#include "frontend/maplist.h"

#include <allegro.h>
#include <strings.h>

#include <fstream>
#include <utility>

#include "kit/plainfile.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"

std::vector<std::string> maplist;

void remove_extension(std::string& name) {
  if (name.size() < 4)
    name.clear();
  else
    name.erase(name.size() - 4);
}

int add_filename(const char* path, int attributes, void* list) {
  if (!path || !list) return 0;
  // A pipe or a device among the maps would hold up every reader of the
  // list; a link counts as what it leads to.
  const std::string refused = not_plain_file(path);
  if (!refused.empty() && refused != NO_SUCH_FILE) {
    dordebug(std::string("  Left ") + path + " out of the list of maps: " + refused);
    return 0;
  }
  std::string name(path);
  // The scan hands over "maps/" + the file name.
  name = name.size() > 5 ? name.substr(5) : std::string();
  remove_extension(name);
  static_cast<std::vector<std::string>*>(list)->push_back(name);
  return 0;
}

void refresh_maplist() {
  maplist.clear();
  for_each_file_ex("maps/*.map", 0, 0, add_filename, &maplist);
  arrange_mapnames();
}

namespace {
bool name_before(const _maparrange& j, const _maparrange& b) { return strcasecmp(j.name.c_str(), b.name.c_str()) < 0; }

// Whether entry j goes before the best entry b found so far.  Unreadable maps
// take no part in orders 1 and 2, so they keep their scan positions.
bool precedes(const _maparrange& j, const _maparrange& b, int order) {
  switch (order) {
    case 0:
      return name_before(j, b);
    case 1:
      if (j.bad || b.bad) return false;
      if (j.players != b.players) return j.players < b.players;
      return name_before(j, b);
    case 2: {
      if (j.bad || b.bad) return false;
      // The numbers come unchecked from the files: a product wider than int keeps a huge header sortable.
      const long long sj = (long long)j.width * j.height, sb = (long long)b.width * b.height;
      if (sj != sb) return sj < sb;
      return name_before(j, b);
    }
  }
  return false;
}
}  // namespace

void arrange_mapnames() {
  if (maplist.size() < 2) return;
  std::vector<_maparrange> entries;
  for (const std::string& n : maplist) {
    _maparrange e;
    e.name = n;
    game_file in("maps/" + n + ".map");
    if (in.is_open())
      in >> e.width >> e.height >> e.players;
    else
      e.bad = true;
    entries.push_back(e);
  }
  const size_t count = entries.size();
  for (size_t i = 0; i + 1 < count; i++) {
    size_t b = i;
    for (size_t j = i; j < count; j++)
      if (precedes(entries[j], entries[b], global.maporder)) b = j;
    if (b != i) std::swap(entries[i], entries[b]);
  }
  for (size_t i = 0; i < count; i++) maplist[i] = entries[i].name;
}
