#include "core/savegame.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "presentation/button.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"
#include "presentation/textbox.h"

int (*save_rename)(const char* from, const char* to) = std::rename;

namespace {

std::string portrait_path(const std::string& base, int i) { return base + ".p" + std::to_string(i) + ".bmp"; }

bool file_there(const std::string& path) {
  std::ifstream in(path);
  return in.is_open();
}

void write_unit(std::ostream& out, const _unit& u) {
  out << "unittype " << u.type << "\n";
  out << "unittilex " << u.tilex << "\n";
  out << "unittiley " << u.tiley << "\n";
  out << "unithealth " << u.health << "\n";
  out << "unitammo " << u.ammo << "\n";
  out << "unitgas " << u.gas << "\n";
  out << "unitready " << u.ready << "\n";
  out << "unitcapturing " << u.capturing << "\n";
  out << "unitsubmerged " << u.submerged << "\n";
  for (int s = 0; s < 2; s++) {
    const _loadslot& l = u.load[s];
    const std::string p = "unitload" + std::to_string(s);
    out << p << "loaded " << l.loaded << "\n";
    out << p << "type " << l.type << "\n";
    out << p << "health " << l.health << "\n";
    out << p << "ammo " << l.ammo << "\n";
    out << p << "gas " << l.gas << "\n";
    out << p << "subloaded " << l.subloaded << "\n";
    out << p << "subtype " << l.subtype << "\n";
    out << p << "subhealth " << l.subhealth << "\n";
    out << p << "subammo " << l.subammo << "\n";
    out << p << "subgas " << l.subgas << "\n";
  }
}

// Removes what a failed save left under temporary names.
void remove_temporaries(const std::string& tmp) {
  std::remove(tmp.c_str());
  std::remove((tmp + ".characters").c_str());
  for (int i = 0; i < 4; i++) std::remove(portrait_path(tmp, i).c_str());
}

bool move_into_place(const std::string& from, const std::string& to) {
  if (save_rename(from.c_str(), to.c_str()) == 0) return true;
  dordebug("Unable to save: " + from + " could not be renamed to " + to);
  return false;
}

}  // namespace

void save_map_and_players(std::ostream& out) {
  const int cols = worldmap.length < MAP_MAX_L ? worldmap.length : MAP_MAX_L;
  const int rows = worldmap.height < MAP_MAX_H ? worldmap.height : MAP_MAX_H;
  for (int y = 0; y < rows; y++) {
    for (int x = 0; x < cols; x++) {
      const _tile& t = worldmap.tiles[x][y];
      if (x > 0) out << " ";
      out << t.get_set() * 100 + t.get_number();
    }
    out << "\n";
  }
  for (const _player& p : player) {
    out << "playing " << p.playing << "\n";
    out << "everplaying " << p.everplaying << "\n";
    if (p.everplaying != 1) continue;
    out << "number " << p.number << "\n";
    out << "cash " << p.cash << "\n";
    out << "power " << p.power << "\n";
    out << "controller " << p.controller << "\n";
    out << "powered " << p.powered << "\n";
    out << "units " << p.units_in_play() << "\n";
    out << "team " << p.team << "\n";
    out << "tookturn " << p.tookturn << "\n";
    for (const _unit& u : p.units)
      if (u.exists == 1) write_unit(out, u);
  }
}

std::string savegame_path(int slot) { return "saves/game" + std::to_string(slot) + ".sav"; }

std::string savegame_caption(const std::string& path) {
  std::ifstream in(path);
  if (!in.is_open()) return "Empty";
  std::string word;
  if (!(in >> word)) return "Empty";
  return word.substr(0, 15);
}

bool write_savegame(const std::string& path, const std::string& caption) {
  // Everything is written beside the save under a temporary name and renamed
  // into place only once whole, so a crash or a full disk part way never
  // leaves a slot's files cut short.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::out | std::ios::trunc);
    if (!out.is_open()) {
      dordebug("Unable to save " + path + ": " + tmp + " cannot be created");
      return false;
    }
    out << caption << "\n";
    out << worldmap.length << "\n";
    out << worldmap.height << "\n";
    save_map_and_players(out);
    out << "pturn " << pturn << "\n";
    out << gameoptions.funds << "\n";
    out << (gameoptions.showdamage ? 1 : 0) << "\n";
    out << gameoptions.timelimit << "\n";
    out << var.timeleft << "\n";
    out << worldmap.get_name();
    out.close();
    if (out.fail()) {
      dordebug("Unable to save " + path + ": writing " + tmp + " failed");
      remove_temporaries(tmp);
      return false;
    }
  }

  save_currentcharacters(tmp.c_str());
  if (!file_there(tmp + ".characters")) {
    dordebug("Unable to save " + path + ": the officers could not be written");
    remove_temporaries(tmp);
    return false;
  }
  std::vector<bool> portrait(4, false);
  for (int i = 0; i < 4; i++) portrait[i] = file_there(portrait_path(tmp, i));

  // Side files first, the save last: a save in place always has its officers.
  for (int i = 0; i < 4; i++)
    if (portrait[i] && !move_into_place(portrait_path(tmp, i), portrait_path(path, i))) {
      remove_temporaries(tmp);
      return false;
    }
  if (!move_into_place(tmp + ".characters", path + ".characters") || !move_into_place(tmp, path)) {
    remove_temporaries(tmp);
    return false;
  }
  // Portraits of sides this save no longer has go only now that the save
  // that no longer names them is in place.
  for (int i = 0; i < 4; i++)
    if (!portrait[i]) std::remove(portrait_path(path, i).c_str());
  return true;
}

void debug_savegame() { write_savegame("saves/gamedebug.sav", "Debuggery"); }

int do_savemenu() {
  // Everything the dialog keeps between ticks, re-armed in one place on opening.
  struct savemenu_state {
    int first = 1;
    _button slot[10];
    bool failed = false;
  };
  static savemenu_state st;

  char name[20];
  std::memset(name, 0, sizeof name);
  const int grey64 = makecol(64, 64, 64), black = makecol(0, 0, 0);

  if (st.first == 1) {
    st = savemenu_state();
    place_pointer(320, 245);
    limit_pointer(239, 84, 401, 391);
    for (int i = 0; i < 9; i++) st.slot[i].init(250, 110 + 25 * i, 140, 20, savegame_caption(savegame_path(i)), 0);
    st.slot[9].init(250, 360, 140, 20, "Cancel", 0);
    st.first = 0;
  }

  buffer_menuback(239, 84, 401, 391, grey64, makecol(128, 128, 128), makecol(192, 192, 192), 0.8f);
  buffer_textout_centre_ex(normal, "Choose a save slot", 320, 93, black, 1.0f);
  if (st.failed) buffer_textout_centre_ex(normal, "Unable to save", 320, 338, black, 1.0f);

  int chosen = -1;
  for (int i = 0; i < 10; i++) {
    st.slot[i].check();
    if (st.slot[i].clicked() && chosen == -1) chosen = i;
  }
  if (chosen == -1) return 1;

  const auto close = [&]() {
    st.first = 1;
    free_pointer();
    return 0;
  };
  if (chosen == 9) return close();

  st.failed = false;
  const std::string caption = st.slot[chosen].get_text();
  if (caption != "Empty") std::snprintf(name, 16, "%s", caption.c_str());
  text_box(240, 200, 161, 35, name, 15, 0, "Name your saved game");
  if (std::strcmp(name, "_CANCEL_") == 0) return close();

  const bool saved = write_savegame(savegame_path(chosen), name);
  counter = 0;
  if (saved) return close();
  // The player learns the game was not saved and may cancel or try another slot.
  st.failed = true;
  return 1;
}
