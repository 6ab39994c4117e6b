// The computer-opponent profile dialog of the map editor: weights and limits
// per unit type, the presets list and saving the profile as a preset.
#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "editors/mapedit.h"
#include "opponent/ai_types.h"
#include "presentation/draw.h"
#include "presentation/listbox.h"
#include "presentation/mouse.h"
#include "presentation/textbox.h"

// This is the callback `for_each_file_ex` calls, with `list` being the presets `_listbox`. It
// drops the last three characters, the ".ai" the file pattern requires. Returning 0 keeps the
// enumeration going.
int add_aifiles(const char* path, int attributes, void* list) {
  std::string name = get_filename(path);
  if (name.size() >= 3) name = name.substr(0, name.size() - 3);
  static_cast<_listbox*>(list)->additem(name.c_str());
  return 0;
}

namespace {
// The state lives across ticks. `first` makes the next tick rebuild the buttons and the list.
struct aiselect_vars {
  bool first = true;
  int sel = -1;
  _button done, save;
  // There are two buttons per type: the even index lowers the value and the odd one raises it, for
  // type k / 2.
  _button changeweight[36], changelimit[36];
  _listbox presets;
  // Why the last "Save as a Preset" wrote nothing, until the next try.
  std::string unsaved;
};
aiselect_vars& vars() {
  static aiselect_vars v;
  return v;
}
}  // namespace

int do_aiselect() {
  aiselect_vars& v = vars();
  const int black = makecol(0, 0, 0), grey64 = makecol(64, 64, 64);
  if (v.first) {
    v.done.init(65, 405, 80, 15, "Done", 0);
    v.save.init(340, 380, 150, 15, "Save as a Preset", 0);
    v.presets.clear();
    v.presets.init(65, 65, 145, 310);
    // With FA_DIREC as the excluded attribute, folders matching the pattern are skipped.
    for_each_file_ex("ai/*.ai", 0, FA_DIREC, add_aifiles, &v.presets);
    v.presets.sort();
    for (int t = 0; t < 18; t++) {
      // The types are laid out in two columns of nine. For example, t = 11 sits at X 160, Y 70.
      const int X = 160 * (t / 9), Y = 35 * (t % 9);
      v.changeweight[2 * t].init(280 + X, 65 + Y, 13, 30, "<", 0);
      v.changeweight[2 * t + 1].init(315 + X, 65 + Y, 13, 30, ">", 0);
      v.changelimit[2 * t].init(340 + X, 65 + Y, 13, 30, "<", 0);
      v.changelimit[2 * t + 1].init(375 + X, 65 + Y, 13, 30, ">", 0);
    }
    place_pointer(320, 240);
    limit_pointer(48, 48, 592, 432);
    v.sel = -1;
    v.unsaved.clear();
    v.first = false;
  }
  buffer_rectfill(50, 50, 590, 430, makecol(128, 128, 128), 0.85f);
  buffer_rect(50, 50, 590, 430, grey64, 1.0f);
  buffer_rect(48, 48, 592, 432, grey64, 1.0f);
  buffer_rect(280, 65, 328, 375, grey64, 1.0f);
  buffer_rect(340, 65, 388, 375, grey64, 1.0f);
  buffer_rect(440, 65, 488, 375, grey64, 1.0f);
  buffer_rect(500, 65, 548, 375, grey64, 1.0f);
  v.done.check();
  v.save.check();
  buffer_textout_ex(normal, "AI profile presets:", 70, 53, black, 1.0f);
  v.presets.check();
  buffer_textout_ex(normal, "Weight", 285, 52, black, 1.0f);
  buffer_textout_ex(normal, "Limit", 350, 52, black, 1.0f);
  if (!v.unsaved.empty()) buffer_textout_centre_ex(normal, v.unsaved, 415, 400, black, 1.0f);
  for (int t = 0; t < 18; t++) {
    const int X = 160 * (t / 9), Y = 35 * (t % 9);
    buffer_draw_sprite(mapunits[4 * t], 240 + X, 65 + Y, 1.0f);
    for (int k = 2 * t; k <= 2 * t + 1; k++) {
      v.changeweight[k].check();
      v.changelimit[k].check();
    }
    char text[16];
    snprintf(text, sizeof text, "%-1d", theai.weight[t]);
    buffer_textout_centre_ex(normal, text, 304 + X, 76 + Y, black, 1.0f);
    snprintf(text, sizeof text, "%-1d", theai.limit[t]);
    buffer_textout_centre_ex(normal, text, 364 + X, 76 + Y, black, 1.0f);
  }
  for (int k = 0; k < 36; k++) {
    if (v.changeweight[k].clicked()) {
      // A weight can reach 101 and a limit 51, since each rises while at or below its bound. Both
      // stop at 0. Any change unselects the preset, and resetting `sel` lets a click on the same
      // preset load it again.
      if (k % 2 == 1 && theai.weight[k / 2] <= 100) theai.weight[k / 2]++;
      if (k % 2 == 0 && theai.weight[k / 2] > 0) theai.weight[k / 2]--;
      v.presets.unselect();
      v.sel = -1;
    }
    if (v.changelimit[k].clicked()) {
      if (k % 2 == 1 && theai.limit[k / 2] <= 50) theai.limit[k / 2]++;
      if (k % 2 == 0 && theai.limit[k / 2] > 0) theai.limit[k / 2]--;
      v.presets.unselect();
      v.sel = -1;
    }
  }
  // A preset is loaded only when the selection changes, so edits made afterwards are not
  // overwritten on the next tick.
  if (v.presets.selected() && v.presets.getsel() != v.sel) {
    load_ai_from_file(std::string("ai/") + v.presets.selected() + ".ai");
    v.sel = v.presets.getsel();
  }
  if (v.save.clicked()) {
    char text[64] = "New Profile";
    text_box(200, 200, 240, 40, text, 35, 1, "Name the AI profile:");
    // "_CANCEL_" is the marker `text_box` leaves when the name was not given; nothing is saved
    // then.
    if (std::strcmp(text, "_CANCEL_") != 0) {
      // A preset that was not written is not listed, and the dialog says so;
      // one the system refused in part is, since the next start finishes it.
      // Written once for this click: only another click tries again.
      const commit_outcome saved = save_new_aiprofile(text);
      if (saved != COMMIT_FAILED) v.presets.additem(text);
      v.unsaved = saved == COMMIT_FAILED    ? std::string("Unable to save ") + text
                  : saved == COMMIT_PENDING ? std::string("Saved; finished when the game next starts")
                                            : std::string();
    }
  }
  // Resetting `first` makes the next opening rebuild the dialog and list the preset files again.
  if (v.done.clicked()) {
    v.first = true;
    free_pointer();
    return 0;
  }
  draw_mouse();
  return 1;
}
