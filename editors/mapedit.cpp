// The map editor's dispatcher and its entry screens: the first screen, the
// load list with preview and deletion, and the new-map size screen.
#include "editors/mapedit.h"

#include <allegro.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "core/dorvane.h"
#include "core/map.h"
#include "core/minimap.h"
#include "frontend/mainmenu.h"
#include "frontend/mapfile.h"
#include "frontend/maplist.h"
#include "frontend/mapunit.h"
#include "opponent/ai_types.h"
#include "presentation/commit.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/ownfiles.h"
#include "presentation/particle.h"
#include "presentation/settings.h"

_button option[34];
float length = 20.0f, height = 15.0f;

_mapedit_vars& mapedit_vars() {
  static _mapedit_vars v;
  return v;
}
_mfirst_vars& mfirst_vars() {
  static _mfirst_vars v;
  return v;
}
_mload_vars& mload_vars() {
  static _mload_vars v;
  return v;
}
_mnew_vars& mnew_vars() {
  static _mnew_vars v;
  return v;
}

namespace {
// The map being edited, held while something else takes the world map, the
// unit records and the profile: the load list's preview reads each file into
// them, and once the editor is left, the skirmish's map list, play, missions
// and loaded games load their own.  Coming back ("Back" on the load list, or
// the editor opened again) finds the map, its units and its profile as they
// were, so that "Continue Map" never edits a map that play loaded.
struct _held_map {
  bool held = false;
  _map map;
  _mapunit units[MAPUNIT_MAX];
  _ai_type ai;
};
_held_map& held_map() {
  static _held_map h;
  return h;
}

void hold_edited_map() {
  _held_map& h = held_map();
  h.map = worldmap;
  std::copy(mapunit, mapunit + MAPUNIT_MAX, h.units);
  h.ai = theai;
  h.held = true;
}

// What a save would write for the map as it was last created, loaded or
// saved, its name first.
std::string& saved_form() {
  static std::string form;
  return form;
}
std::string form_of(const _map& m, const _mapunit* units, const _ai_type& ai) {
  return m.get_name() + "\n" + map_file_text(m, units) + ai_profile_text(ai);
}

void restore_edited_map() {
  _held_map& h = held_map();
  if (!h.held) return;
  worldmap = h.map;
  std::copy(h.units, h.units + MAPUNIT_MAX, mapunit);
  theai = h.ai;
  h.held = false;
  // The preview's picture and its memory of the file it read are the
  // previewed map's, not this one's.
  forget_minimap_preview();
  minimap.create();
}
}  // namespace

void mark_map_saved() { saved_form() = form_of(worldmap, mapunit, theai); }

bool edited_map_unsaved() {
  // Before its first visit of the run the editor holds nothing of the player's.
  if (mapedit_vars().firstentry == 1) return false;
  const _held_map& h = held_map();
  const std::string now = h.held ? form_of(h.map, h.units, h.ai) : form_of(worldmap, mapunit, theai);
  return now != saved_form();
}

static void draw_background() {
  if (glb.count > 13) glb.draw(13, 0, 0, 1.0f);
}

void mapedit_rearm() {
  held_map().held = false;
  saved_form().clear();
  map_edits_unsaved() = false;
  mapedit_vars() = _mapedit_vars();
  mfirst_vars() = _mfirst_vars();
  mload_vars() = _mload_vars();
  mnew_vars() = _mnew_vars();
  medit_vars() = _medit_vars();
  resize_vars().first = true;
  save_vars() = _save_vars();
  mcheck_checked() = 0;
}

int mapedit() {
  _mapedit_vars& v = mapedit_vars();
  if (v.firstentry == 1) {
    // The units and the profile may be those of a map the skirmish's list
    // previewed or play loaded: none of them is the editor's.
    worldmap.reset();
    clear_all_units();
    dropped_map_units().clear();
    load_default_ai();
    minimap.create();
    mark_map_saved();
    v.firstentry = 0;
  } else if (v.away) {
    restore_edited_map();
  }
  v.away = false;
  switch (v.status) {
    case MAPEDIT_ENTRY: v.status = mfirst(); break;
    case MAPEDIT_LOAD: v.status = mload(); break;
    case MAPEDIT_NEW: v.status = mnew(); break;
    case MAPEDIT_EDIT: v.status = medit(); break;
    case MAPEDIT_CHECK: v.status = mcheck(); break;
    case MAPEDIT_SAVE: v.status = save_map(); break;
    case MAPEDIT_EXIT:
      v.status = MAPEDIT_ENTRY;
      hold_edited_map();
      v.away = true;
      // The map cannot change while the editor is left: what the main
      // menu's Quit asks about is known now.
      map_edits_unsaved() = edited_map_unsaved();
      return LOOP_MENU;
    default: break;
  }
  return LOOP_MAPEDIT;
}

int mfirst() {
  _mfirst_vars& v = mfirst_vars();
  if (v.drawfirst == 1) {
    option[0].init(230, 455, 100, 20, "New Map", 0);
    option[1].init(340, 455, 100, 20, "Load Map", 0);
    option[2].init(10, 455, 100, 20, "Back", 0);
    option[3].init(450, 455, 100, 20, "Continue Map", 0);
    clear_particles();
    v.drawfirst = 0;
  }
  draw_background();
  for (int i = 0; i < 4; i++) option[i].check();
  draw_mouse();
  int result = MAPEDIT_ENTRY;
  // Neither list clears the units: loading a map or creating one does, and
  // "Back" or "Cancel" from them must find the map being edited whole.
  if (option[0].clicked()) {
    result = MAPEDIT_NEW;
  } else if (option[1].clicked()) {
    hold_edited_map();
    result = MAPEDIT_LOAD;
  } else if (option[2].clicked() || key[KEY_ESC]) {
    // Leaving throws nothing away: the editor keeps the map until it is
    // opened again.
    result = MAPEDIT_EXIT;
  } else if (option[3].clicked()) {
    result = MAPEDIT_EDIT;
  }
  if (result != MAPEDIT_ENTRY) v.drawfirst = 1;
  return result;
}

std::vector<_maprecord>& dropped_map_units() {
  static std::vector<_maprecord> dropped;
  return dropped;
}

bool load_editor_map(const std::string& name, std::string* why) {
  if (!ai_name_is_safe(name)) {
    if (why) *why = "its name would lead outside \"maps\"";
    return false;
  }
  const std::string path = "maps/" + name + ".map";
  game_file in(path);
  if (!in.is_open()) {
    dordebug("Unable to open the map " + path + ": " + in.refusal());
    if (why) *why = in.refusal();
    return false;
  }
  _mapheader h;
  std::vector<int> codes;
  if (!read_map_header(in, h, path, why) || !read_map_tiles(in, h, codes, path, why)) return false;
  // A map made smaller here keeps the units beyond its new edge, and the
  // writer saves them: the editor takes records anywhere on the grid.
  const _mapheader grid{MAP_MAX_L, MAP_MAX_H, h.players};
  std::vector<_maprecord> doubled;
  const std::vector<_maprecord> records = read_map_units(in, grid, MAPUNIT_MAX, path, &doubled);
  worldmap.set_name(name);
  place_map_tiles(h, codes);
  clear_all_units();
  for (const _maprecord& r : records) new_unit(r.x, r.y, r.type, r.owner, 0);
  dropped_map_units() = doubled;
  load_ai(name);
  minimap.create();
  mark_map_saved();
  return true;
}

// Loads a name of the list over the map being edited; false, with the
// reason said in the preview box, when it cannot be loaded.
static bool take_listed_map(_mload_vars& v, const std::string& name) {
  std::string why;
  if (load_editor_map(name, &why)) {
    held_map().held = false;
    v.lscroll = 0;
    v.first = true;
    v.looked.clear();
    v.said.clear();
    return true;
  }
  // Said in the box on the next tick, for as long as the pointer stays.
  v.looked = name;
  v.why = why;
  return false;
}

int mload() {
  _mload_vars& v = mload_vars();
  if (v.first) {
    option[0].init(10, 455, 100, 20, "Back", 0);
    // The files may have changed since the last visit.
    v.looked.clear();
    v.asking.close();
    v.discarding.close();
    refresh_maplist();
    v.mapnum = (int)maplist.size();
    if (v.mapnum > 22) {
      option[1].init(195, 355, 85, 20, "Up", 0);
      option[2].init(285, 355, 85, 20, "Down", 0);
    }
    v.first = false;
  }
  draw_background();
  buffer_rectfill(195, 455, 370, 478, makecol(0, 0, 0), 1.0f);
  buffer_rect(195, 455, 370, 478, makecol(192, 192, 192), 1.0f);
  buffer_textout_centre_ex(normal, "Left mouse: Select", 280, 456, makecol(255, 255, 255), 1.0f);
  buffer_textout_centre_ex(normal, "Right mouse: Delete", 280, 466, makecol(255, 0, 0), 1.0f);
  buffer_rect(195, 15, 370, 350, makecol(192, 192, 192), 1.0f);
  buffer_rectfill(196, 16, 369, 349, makecol(0, 0, 0), 1.0f);
  for (int k = 0; k < 22 && v.lscroll + k < v.mapnum && v.lscroll + k < (int)maplist.size(); k++)
    buffer_textout_ex(normal, maplist[v.lscroll + k], 200, 20 + 15 * k, makecol(255, 255, 255), 1.0f);
  if (v.mapnum == 0) buffer_textout_ex(normal, "No maps found", 200, 20, makecol(255, 0, 0), 1.0f);

  if (v.discarding.open) {
    for (int k = 0; k < (v.mapnum > 22 ? 3 : 1); k++) option[k].draw();
    const int answer = v.discarding.check();
    if (answer == CONFIRM_YES && take_listed_map(v, v.chosen)) return MAPEDIT_EDIT;
    draw_mouse();
    return MAPEDIT_LOAD;
  }
  if (v.asking.open) {
    for (int k = 0; k < (v.mapnum > 22 ? 3 : 1); k++) option[k].draw();
    if (v.asking.check() == CONFIRM_YES) {
      std::string fault;
      const commit_outcome gone = delete_map(v.asked, &fault);
      v.said = deletion_notice("The map \"" + v.asked + "\"", gone, fault);
      // The map being edited is saved nowhere once its own file is deleted:
      // giving it up now asks first.
      if (gone != COMMIT_FAILED && held_map().held && held_map().map.get_name() == v.asked) saved_form().clear();
      // The preview must read whatever now stands under that name.
      forget_minimap_preview();
      v.looked.clear();
      v.delay = 50;
      v.lscroll = 0;
      v.first = true;
    }
    draw_mouse();
    return MAPEDIT_LOAD;
  }
  option[0].check();
  if (v.mapnum > 22) {
    option[1].check();
    option[2].check();
    if (option[1].clicked() && v.lscroll > 0) v.lscroll--;
    if (option[2].clicked() && v.lscroll + 22 < v.mapnum) v.lscroll++;
  }
  if (option[0].clicked()) {
    v.first = true;
    v.lscroll = 0;
    v.said.clear();
    restore_edited_map();
    return MAPEDIT_ENTRY;
  }
  if (!v.said.empty()) {
    // In the look of the preview box's own refusals, below it.
    buffer_rectfill(395, 315, 605, 395, makecol(0, 0, 0), 1.0f);
    buffer_rect(395, 315, 605, 395, makecol(192, 192, 192), 1.0f);
    multiline_textout_ex(normal, v.said, 400, 320, 200, makecol(255, 96, 96), 1.0f);
  }
  const int px = pointer_x(), py = pointer_y();
  if (px >= 201 && px <= 369 && py >= 16 && py <= 349) {
    const int index = v.lscroll + (py - 20) / 15;
    if (index >= 0 && index < v.mapnum && index < (int)maplist.size()) {
      const std::string name = maplist[index];
      if (!name.empty()) {
        const std::string path = "maps/" + name + ".map";
        // Checked once as the pointer comes to the name, not every tick.
        if (name != v.looked) {
          _mapheader h;
          v.looked = name;
          check_map_file(path, h, v.why);
        }
        buffer_rectfill(395, 80, 605, 305, makecol(0, 0, 0), 1.0f);
        buffer_rect(395, 80, 605, 305, makecol(192, 192, 192), 1.0f);
        buffer_textout_ex(normal, name, 400, 85, makecol(255, 255, 255), 1.0f);
        if (v.why.empty())
          draw_minimap(400, 100, path);
        else
          multiline_textout_ex(normal, "This map cannot be loaded: " + v.why + ".", 400, 105, 200,
                               makecol(255, 96, 96), 1.0f);
      }
    }
  }
  // A name is loaded by a left click and deleted by a right click, each
  // pressed and released on that name's row: a button held down as the list
  // opens, or dragged over the names, neither loads nor deletes anything.
  static click_catcher load_row[22], delete_row[22];
  for (int k = 0; k < 22; k++) {
    const int top = k == 0 ? 16 : 20 + 15 * k, bottom = std::min(34 + 15 * k, 349);
    const bool load = load_row[k].take(0, 201, top, 369, bottom);
    const bool remove = delete_row[k].take(1, 201, top, 369, bottom);
    const int index = v.lscroll + k;
    if (index >= v.mapnum || index >= (int)maplist.size() || maplist[index].empty()) continue;
    const std::string name = maplist[index];
    if (load && edited_map_unsaved()) {
      v.chosen = name;
      ask_to_discard_map(v.discarding, 480, 190);
      break;
    }
    if (load) {
      if (take_listed_map(v, name)) return MAPEDIT_EDIT;
    } else if (remove && v.delay == 0) {
      // The map is the player's work: the box names it and only a
      // deliberate answer deletes it, with its profile.
      v.asked = name;
      v.asking.ask({"Delete the map \"" + name + "\" and its profile?", "It cannot be brought back."}, 480, 190);
      break;
    }
  }
  if (v.delay > 0) v.delay--;
  draw_mouse();
  return MAPEDIT_LOAD;
}

// The map being edited gives way to a plain one of the size chosen.
static int create_new_map(_mnew_vars& v) {
  worldmap.reset();
  worldmap.length = (int)length;
  worldmap.height = (int)height;
  v.drawfirst = 1;
  clear_all_units();
  dropped_map_units().clear();
  minimap.create();
  mark_map_saved();
  return MAPEDIT_EDIT;
}

int mnew() {
  _mnew_vars& v = mnew_vars();
  if (v.drawfirst == 1) {
    length = 20.0f;
    height = 15.0f;
    option[0].init(270, 160, 40, 15, "+", 0);
    option[1].init(270, 190, 40, 15, "-", 0);
    option[2].init(330, 160, 40, 15, "+", 0);
    option[3].init(330, 190, 40, 15, "-", 0);
    option[4].init(270, 215, 100, 20, "Create New", 0);
    option[5].init(270, 250, 100, 20, "Cancel", 0);
    v.drawfirst = 0;
  }
  draw_background();
  buffer_rectfill(260, 130, 380, 280, makecol(128, 128, 128), 1.0f);
  buffer_rect(260, 130, 380, 280, makecol(255, 255, 255), 1.0f);
  buffer_textout_centre_ex(normal, "Size:", 320, 140, makecol(0, 0, 0), 1.0f);
  char text[16];
  snprintf(text, sizeof text, "%-1d", (int)length);
  buffer_textout_centre_ex(normal, text, 290, 178, makecol(0, 0, 0), 1.0f);
  snprintf(text, sizeof text, "%-1d", (int)height);
  buffer_textout_centre_ex(normal, text, 350, 178, makecol(0, 0, 0), 1.0f);
  if (v.discarding.open) {
    for (int i = 0; i < 6; i++) option[i].draw();
    if (v.discarding.check() == CONFIRM_YES) return create_new_map(v);
    draw_mouse();
    return MAPEDIT_NEW;
  }
  for (int i = 0; i < 6; i++) option[i].check();

  // Held, a counter grows a unit every fourth tick; a tap grows it one unit.
  if (option[0].mousedown() && length < 50) length = std::min(50.0f, length + option[0].held_step(0.25f, 1.0f));
  if (option[1].mousedown()) length = std::max(20.0f, length - option[1].held_step(0.25f, 1.0f));
  if (option[2].mousedown() && height < 50) height = std::min(50.0f, height + option[2].held_step(0.25f, 1.0f));
  if (option[3].mousedown()) height = std::max(15.0f, height - option[3].held_step(0.25f, 1.0f));
  if (option[4].clicked()) {
    if (!edited_map_unsaved()) return create_new_map(v);
    // Below the size panel, which stays whole above it.
    ask_to_discard_map(v.discarding, 320, 330);
  }
  if (option[5].clicked()) {
    v.drawfirst = 1;
    return MAPEDIT_ENTRY;
  }
  draw_mouse();
  return MAPEDIT_NEW;
}
