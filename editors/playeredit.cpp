// The player editor screen: two player officers a page, each with its
// portrait, its description block and a column of edit buttons.
#include "editors/playeredit.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dorvane.h"
#include "core/globals.h"
#include "core/player.h"
#include "frontend/playersetup.h"
#include "presentation/button.h"
#include "presentation/confirm.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"
#include "presentation/sound.h"
#include "presentation/textbox.h"

namespace {

enum { SEL_NONE = -1, SEL_STRENGTH = 0, SEL_WEAKNESS = 1, SEL_POWER = 2 };

struct editor_state {
  bool first = true;
  _button goback, next, prev, newplayer;
  _button pic[2], music[2], name[2], desc[2], strength[2], weakness[2], power[2], powname[2], erase[2],
      playcurrent[2];
  int page = 0;
  int selecting = SEL_NONE;
  int current = 0;
  short changing_avatar = -1;
  short changing_music = -1;
  bool anyone = false;
  // What the last change could not save, shown in a box of its own until
  // "OK"; the editor takes no other click meanwhile.  Its lines: what
  // failed, which file stopped it and why, and what the files hold.
  std::string unsaved;
  std::vector<std::string> unsaved_lines;
  _button unsaved_ok;
  // "Remove" asks first: the officer goes from the files with its portrait
  // and music.  The roster index it asks about while it is open.
  _confirmbox asking;
  int asked = 0;
  // The officer's strength, weakness and powers as an attribute dialog
  // found them, put back when what it chose could not be saved.
  struct attributes {
    int strength = CAT_NONE, weakness = CAT_NONE, powers[6] = {0, 0, 0, 0, 0, 0}, powneeded = 0;
  } before;
};

editor_state::attributes attributes_of(const _character* o) {
  editor_state::attributes a;
  a.strength = o->strength;
  a.weakness = o->weakness;
  for (int k = 0; k < 6; k++) a.powers[k] = o->powers[k];
  a.powneeded = o->powneeded;
  return a;
}

void give_attributes(_character* o, const editor_state::attributes& a) {
  o->strength = a.strength;
  o->weakness = a.weakness;
  for (int k = 0; k < 6; k++) o->powers[k] = a.powers[k];
  o->powneeded = a.powneeded;
}

void layout(editor_state& s) {
  for (int i = 0; i < 2; i++) {
    const int d = 240 * i;
    s.pic[i].init(57, 135 + d, 86, 18, "Change", 0);
    s.music[i].init(57, 170 + d, 86, 20, "Change Music", 0);
    s.playcurrent[i].init(155, 170 + d, 130, 20, "Play Current Music", 0);
    s.erase[i].init(0, 47 + d, 53, 17, "Remove", 0);
    s.name[i].init(560, 45 + d, 80, 13, "Name", 0);
    s.desc[i].init(560, 59 + d, 80, 13, "Description", 0);
    s.strength[i].init(560, 73 + d, 80, 13, "Strength", 0);
    s.weakness[i].init(560, 87 + d, 80, 13, "Weakness", 0);
    s.powname[i].init(560, 101 + d, 80, 13, "Power Name", 0);
    s.power[i].init(560, 115 + d, 80, 13, "Power", 0);
  }
  s.goback.init(5, 458, 80, 17, "Done", 0);
  s.next.init(593, 220, 46, 20, "Next", 0);
  s.prev.init(0, 220, 46, 20, "Last", 0);
  s.newplayer.init(310, 457, 80, 20, "New Player", 0);
  s.selecting = SEL_NONE;
  s.current = 0;
  s.page = 0;
  s.changing_avatar = -1;
  s.changing_music = -1;
  s.anyone = first_mission_character > 0;
  s.unsaved.clear();
  s.asking.close();
  take_unsaved_message();  // nothing of an earlier visit is this one's to show
  s.unsaved_ok.init(270, 240, 100, 20, "OK", 0);
  s.first = false;
}

// The box of a change not saved: 300 pixels wide, and as tall as its lines.
constexpr int UNSAVED_LEFT = 170, UNSAVED_RIGHT = 470, UNSAVED_TOP = 190, UNSAVED_LINE = 15;
// A cause that is no file's name and reason, and runs on, shows its start.
constexpr size_t UNSAVED_MOST_LINES = 6;

// Takes what the last change could not save, its lines wrapped to the box
// with a margin each side, and puts "OK" below them.
void take_unsaved(editor_state& s) {
  if (!s.unsaved.empty()) return;
  std::string detail, cause;
  s.unsaved = take_unsaved_message(&detail, &cause);
  s.unsaved_lines.clear();
  if (s.unsaved.empty()) return;
  const int width = UNSAVED_RIGHT - UNSAVED_LEFT - 20;
  for (const std::string* text : {&s.unsaved, &cause, &detail})
    for (const std::string& line : text->empty() ? std::vector<std::string>() : wrap_text(normal, *text, width))
      if (s.unsaved_lines.size() < UNSAVED_MOST_LINES) s.unsaved_lines.push_back(line);
  // Two lines at least, as most messages have: "OK" stays where it was.
  const int lines = std::max(2, (int)s.unsaved_lines.size());
  s.unsaved_ok.init(270, UNSAVED_TOP + UNSAVED_LINE * (lines + 1) + 5, 100, 20, "OK", 0);
}

void show_unsaved(editor_state& s) {
  const int bottom = s.unsaved_ok.y + s.unsaved_ok.h + 10;
  // Opaque: the officer list under it must not show through its lines.
  buffer_menuback(UNSAVED_LEFT, UNSAVED_TOP, UNSAVED_RIGHT, bottom, makecol(64, 64, 64), makecol(128, 128, 128),
                  makecol(192, 192, 192), 1.0f);
  for (size_t k = 0; k < s.unsaved_lines.size(); k++)
    buffer_textout_centre_ex(normal, s.unsaved_lines[k], 320, UNSAVED_TOP + UNSAVED_LINE * (1 + (int)k),
                             makecol(0, 0, 0), 1.0f);
  s.unsaved_ok.check();
  if (s.unsaved_ok.clicked()) s.unsaved.clear();
}

// Drawn only while a chooser is open, so nothing under it takes a click.
bool step(_button& b, bool busy) {
  if (busy) {
    b.draw();
    return false;
  }
  b.check();
  return b.clicked();
}

int last_page() { return (first_mission_character + 1) / 2 - 1; }

enum { TEXT_NAME, TEXT_DESCRIPTION, TEXT_POWERNAME };

// Esc in the box puts the old text back.  Texts longer than the buffer can
// only come from a hand-edited roster; they are cut to fit.  A text the
// player confirms is written to the roster files at once, as a strength
// is; one the files do not take is not kept in the editor either.
void edit_text(_character* o, int which) {
  char text[80];
  const char* old = which == TEXT_NAME ? o->name : which == TEXT_DESCRIPTION ? o->description : o->powername;
  const std::string before = old ? old : "";
  std::snprintf(text, sizeof text, "%s", before.c_str());
  if (which == TEXT_NAME)
    text_box(220, 200, 200, 40, text, 20, 1, "Player Name:");
  else if (which == TEXT_DESCRIPTION)
    text_box(90, 200, 460, 40, text, 60, 1, "Player Description:");
  else
    text_box(220, 200, 200, 40, text, 25, 1, "Power Name:");
  if (std::strcmp(text, "_CANCEL_") == 0 || before == text) return;
  auto set = [&](const char* t) {
    if (which == TEXT_NAME)
      o->setname(t);
    else if (which == TEXT_DESCRIPTION)
      o->setdescription(t);
    else
      o->setpowername(t);
  };
  set(text);
  if (!update_playerdat()) set(before.c_str());
}

ol::Bitmap* grey_portrait() {
  BITMAP* m = create_bitmap_ex(32, 80, 80);
  ol::Bitmap* b = new ol::Bitmap(80, 80);
  if (m) {
    clear_to_color(m, makecol_depth(32, 192, 192, 192));
    b->Load(m, ol::CONVERT_MAGIC_PINK);
    destroy_bitmap(m);
  }
  avatars.push_back(b);
  return b;
}

// The buttons of one officer slot and what their clicks do.
void officer_buttons(editor_state& s, int slot, bool busy) {
  const int idx = 2 * s.page + slot;
  if (idx >= first_mission_character || idx >= (int)character.size()) return;
  _character* o = character[idx];
  const bool pic = step(s.pic[slot], busy);
  const bool erase = step(s.erase[slot], busy);
  const bool name = step(s.name[slot], busy);
  const bool desc = step(s.desc[slot], busy);
  const bool strength = step(s.strength[slot], busy);
  const bool weakness = step(s.weakness[slot], busy);
  const bool power = step(s.power[slot], busy);
  const bool powname = step(s.powname[slot], busy);
  const bool music = step(s.music[slot], busy);
  const bool playcurrent = step(s.playcurrent[slot], busy);
  if (busy) return;
  if (pic) s.changing_avatar = (short)idx;
  if (music) s.changing_music = (short)idx;
  if (playcurrent) play_officer_music(idx);
  if (name) edit_text(o, TEXT_NAME);
  if (desc) edit_text(o, TEXT_DESCRIPTION);
  if (powname) edit_text(o, TEXT_POWERNAME);
  if (name || desc || powname) counter = 0;
  if (strength || weakness || power) {
    s.selecting = strength ? SEL_STRENGTH : weakness ? SEL_WEAKNESS : SEL_POWER;
    s.current = idx;
    s.before = attributes_of(o);
  }
  if (erase) {
    s.asked = idx;
    s.asking.ask({"Remove the officer \"" + std::string(o->name ? o->name : "") + "\"?",
                  "Its portrait and music go with it."},
                 320, 240, "Remove");
  }
}

void remove_officer(editor_state& s, int idx) {
  remove_character(idx);
  if (2 * s.page >= first_mission_character && s.page > 0) s.page--;
  if (first_mission_character == 0) {
    s.anyone = false;
    s.page = 0;
  }
}

}  // namespace

// An officer without music leaves the title music playing and says so,
// rather than leaving the player in silence; music the game refuses to play
// says why.
void play_officer_music(int idx) {
  const std::string song = officer_music(idx);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(song, ec)) {
    show_notice("This officer has no music yet: choose it with \"Change Music\"");
    return;
  }
  const std::string why = play_song(song);
  if (!why.empty()) show_notice("Music not played: " + why);
}

void draw_picture(ol::Bitmap* picture, int x, int y) {
  buffer_rect(x - 1, y - 1, x + 80, y + 80, makecol(64, 64, 64), 1.0f);
  buffer_rect(x - 2, y - 2, x + 81, y + 81, makecol(128, 128, 128), 1.0f);
  buffer_rect(x - 3, y - 3, x + 82, y + 82, makecol(64, 64, 64), 1.0f);
  if (picture && picture->IsValid())
    buffer_blit(picture, x, y, 1.0f);
  else
    buffer_rectfill(x, y, x + 80, y + 80, makecol(128, 128, 128), 1.0f);
}

int playeredit() {
  static editor_state s;
  if (s.first) layout(s);

  if (s.selecting != SEL_NONE) {
    if (s.selecting == SEL_STRENGTH)
      s.selecting = edit_strength(s.current);
    else if (s.selecting == SEL_WEAKNESS)
      s.selecting = edit_weakness(s.current);
    else
      s.selecting = edit_power(s.current);
    // What the files do not take, the editor does not keep either.
    if (s.selecting == SEL_NONE && !update_playerdat() && s.current < (int)character.size())
      give_attributes(character[s.current], s.before);
    return LOOP_PLAYEREDIT;
  }

  take_unsaved(s);
  const bool busy = s.changing_avatar != -1 || s.changing_music != -1 || !s.unsaved.empty() || s.asking.open;
  // The roster can only shrink through this screen, but a page past its end
  // would index outside it.
  if (s.page < 0 || 2 * s.page >= first_mission_character) s.page = 0;
  if (s.anyone && first_mission_character > 0) {
    buffer_textout_ex(normal, "Page " + std::to_string(s.page + 1), 5, 5, makecol(192, 192, 192), 1.0f);
    for (int slot = 0; slot < 2; slot++) {
      const int idx = 2 * s.page + slot;
      if (idx >= first_mission_character || idx >= (int)character.size()) continue;
      draw_picture(character[idx]->avatar, 60, 50 + 240 * slot);
      description(idx, 350, 50 + 240 * slot);
    }
    for (int slot = 0; slot < 2 && s.anyone; slot++) officer_buttons(s, slot, busy);
    if (s.anyone) {
      if (step(s.next, busy)) {
        s.page++;
        if (2 * s.page >= first_mission_character) s.page = 0;
      }
      if (step(s.prev, busy)) {
        s.page--;
        if (s.page < 0) s.page = last_page();
      }
    }
  } else {
    buffer_textout_centre_ex(big, "No players found", 320, 230, makecol(255, 255, 255), 1.0f);
  }

  if (step(s.goback, busy)) {
    s.first = true;
    play_song(title_music);
    return LOOP_MENU;
  }
  if (step(s.newplayer, busy)) {
    if (new_player_character("New Player", "No Description", 5, 5, nullptr, "No Power Name", grey_portrait())) {
      s.page = last_page();
      s.anyone = true;
    }
  }

  take_unsaved(s);
  if (s.asking.open) {
    // A removal the files refuse leaves its message for the next tick.
    if (s.asking.check() == CONFIRM_YES && s.asked < first_mission_character) remove_officer(s, s.asked);
  } else if (!s.unsaved.empty())
    show_unsaved(s);
  else if (s.changing_avatar != -1)
    s.changing_avatar = (short)change_avatar(s.changing_avatar);
  else if (s.changing_music != -1)
    s.changing_music = (short)change_music(s.changing_music);

  if (!import_notice().empty() && import_ticks() > 0) {
    import_ticks()--;
    buffer_rectfill(0, 436, 640, 454, makecol(0, 0, 0), 0.8f);
    buffer_textout_centre_ex(normal, import_notice(), 320, 439, makecol(255, 64, 64), 1.0f);
  }

  if (s.selecting != SEL_NONE && transition) {
    draw_all(transition);
    buffer_blit(transition, 0, 0, 1.0f);
  }
  draw_mouse();
  return LOOP_PLAYEREDIT;
}
