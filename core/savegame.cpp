#include "core/savegame.h"

#include <allegro.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "presentation/button.h"
#include "presentation/commit.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"
#include "presentation/textbox.h"

namespace {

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

std::string save_slot::caption() const {
  switch (kind) {
    case SLOT_SAVED: return name;
    case SLOT_UNREADABLE: return UNREADABLE_SAVE;
    default: return "Empty";
  }
}

save_slot read_save_slot(const std::string& path) {
  // A save the program was stopped in is settled before its name is shown.
  recover_commit(path);
  // One that could not be finished yet shows the name it is to hold.
  game_file in(file_as_committed(path, path));
  if (!in.is_open()) {
    // Something that is no save file can still be chosen, to be told why
    // it does not load.
    if (in.missing()) return {};
    dordebug("The save slot " + path + " holds no save: " + in.refusal());
    return {SLOT_UNREADABLE, ""};
  }
  std::string word;
  if (!(in >> word)) return {};
  return {SLOT_SAVED, word.substr(0, 15)};
}

std::string savegame_caption(const std::string& path) { return read_save_slot(path).caption(); }

void save_head(std::ostream& out, const std::string& caption) {
  out << caption << "\n";
  out << worldmap.length << "\n";
  out << worldmap.height << "\n";
  save_map_and_players(out);
  out << "pturn " << pturn << "\n";
}

std::string savegame_text(const std::string& caption) {
  std::ostringstream out;
  save_head(out, caption);
  out << gameoptions.funds << "\n";
  out << (gameoptions.showdamage ? 1 : 0) << "\n";
  out << gameoptions.timelimit << "\n";
  out << var.timeleft << "\n";
  out << worldmap.get_name();
  return out.str();
}

commit_outcome write_savegame(const std::string& path, const std::string& caption) {
  // The save, its officers and their portraits are one commit: the slot
  // holds the whole new game or the whole old one, never a mixture.
  _commit c(path);
  put_currentcharacters(c, path);
  // The save itself last, so its officers always stand beside it.
  c.put(path, savegame_text(caption));
  const commit_outcome saved = c.finish();
  if (saved == COMMIT_FAILED) dordebug("Unable to save " + path + ": " + c.fault());
  if (saved == COMMIT_PENDING) dordebug("Saved " + path + " but for part of it: " + c.fault());
  return saved;
}

std::vector<std::string> savegame_message(commit_outcome outcome) {
  if (outcome == COMMIT_FAILED) return {"Unable to save"};
  if (outcome == COMMIT_PENDING) return {"Saved; finished when", "the game next starts"};
  return {};
}

void debug_savegame() {
  // Written at every turn start for the developers; a game without a
  // "saves" folder is no fault, so a failure says nothing.
  _commit c("saves/gamedebug.sav");
  put_currentcharacters(c, "saves/gamedebug.sav");
  c.put("saves/gamedebug.sav", savegame_text("Debuggery"));
  c.finish();
}

commit_outcome delete_savegame(const std::string& path, std::string* fault) {
  _commit c(path);
  c.remove(path);
  c.remove(path + ".characters");
  for (int i = 0; i < 4; i++) c.remove(saved_portrait_path(path, i));
  const commit_outcome gone = c.finish();
  if (fault) *fault = c.fault();
  if (gone == COMMIT_FAILED) dordebug("Unable to delete " + path + ": " + c.fault());
  if (gone == COMMIT_PENDING) dordebug("Deleted " + path + " but for part of it: " + c.fault());
  return gone;
}

int do_savemenu() {
  // Everything the dialog keeps between ticks, re-armed in one place on opening.
  struct savemenu_state {
    int first = 1;
    _button slot[10];
    save_slot held[9];
    // What the last save came to, said under the slots until the next one.
    std::vector<std::string> said;
  };
  static savemenu_state st;

  char name[20];
  std::memset(name, 0, sizeof name);
  const int grey64 = makecol(64, 64, 64), black = makecol(0, 0, 0);

  if (st.first == 1) {
    st = savemenu_state();
    place_pointer(320, 245);
    limit_pointer(239, 84, 401, 391);
    for (int i = 0; i < 9; i++) {
      st.held[i] = read_save_slot(savegame_path(i));
      st.slot[i].init(250, 110 + 25 * i, 140, 20, st.held[i].caption(), 0);
    }
    st.slot[9].init(250, 360, 140, 20, "Cancel", 0);
    st.first = 0;
  }

  buffer_menuback(239, 84, 401, 391, grey64, makecol(128, 128, 128), makecol(192, 192, 192), 0.8f);
  buffer_textout_centre_ex(normal, "Choose a save slot", 320, 93, black, 1.0f);
  for (size_t k = 0; k < st.said.size(); k++)
    buffer_textout_centre_ex(normal, st.said[k], 320, (st.said.size() == 1 ? 338 : 333) + 12 * (int)k, black, 1.0f);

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

  st.said.clear();
  // Only a save's own name is offered to keep; an empty or unreadable
  // slot starts the box empty.
  std::snprintf(name, 16, "%s", st.held[chosen].name.c_str());
  text_box(240, 200, 161, 35, name, 15, 0, "Name your saved game");
  if (std::strcmp(name, "_CANCEL_") == 0) return close();

  // Written once for this choice: a save that did not go through is tried
  // again only when the player picks a slot again.
  const commit_outcome saved = write_savegame(savegame_path(chosen), name);
  counter = 0;
  if (saved == COMMIT_DONE) return close();
  // The player learns the game was not saved, or is saved but not all in
  // place yet, and may cancel or try another slot.
  st.said = savegame_message(saved);
  if (saved == COMMIT_PENDING) {
    st.held[chosen] = {SLOT_SAVED, name};
    st.slot[chosen].init(250, 110 + 25 * chosen, 140, 20, name, 0);
  }
  return 1;
}
