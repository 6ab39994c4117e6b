// The strength, weakness and power dialogs of the player editor.  Each is
// called once a tick over the editor's frozen screen and changes the
// officer in place as the user clicks.
#include <allegro.h>

#include <string>

#include "core/dorvane.h"
#include "core/player.h"
#include "editors/playeredit.h"
#include "frontend/playersetup.h"
#include "presentation/button.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"

namespace {

// Kept in a static between ticks, one for strength and one for weakness; first makes the next call
// lay out the buttons and restart the opening.
struct category_dialog {
  bool first = true;
  bool transitioning = false;
  int y = 0;  // half the height of the opening box
  int t = 0;  // fade step of the cover over the content
  _button choice[6];
};

_character* officer(int i) {
  if (i < 0 || i >= (int)character.size()) return nullptr;
  return character[i];
}

void backdrop() {
  if (transition) buffer_blit(transition, 0, 0, 1.0f);
}

// Strength and weakness share one dialog with their roles swapped.  The
// rules after a click keep an officer in one of two shapes: both "None", or
// two different real categories.
int category_tick(category_dialog& d, int i, bool strength, int open_value) {
  // An index outside the roster closes the dialog and resets its state, so the next opening starts
  // from scratch.
  _character* o = officer(i);
  if (!o) {
    d = category_dialog();
    free_pointer();
    return -1;
  }
  if (d.first) {
    // The pointer is held inside the fully opened box, which spans 220..420 by 120..360.
    limit_pointer(220, 120, 420, 360);
    place_pointer(320, 130);
    d.y = 0;
    d.t = 0;
    d.transitioning = true;
    d.first = false;
    for (int k = 0; k < 6; k++)
      d.choice[k].init(240, 170 + 30 * k, 160, 20, strength ? describe_strength(k) : describe_weakness(k), 0);
  }
  backdrop();
  const int y = d.y;
  // The box grows from its centre at 240: with y at 120 its frame runs from 120 to 360.
  buffer_rect(220, 240 - y, 420, 240 + y, makecol(64, 64, 64), 1.0f);
  buffer_rect(221, 241 - y, 419, 239 + y, makecol(128, 128, 128), 1.0f);
  buffer_rect(222, 242 - y, 418, 238 + y, makecol(64, 64, 64), 1.0f);
  buffer_rectfill(223, 243 - y, 417, 237 + y, makecol(0, 0, 0), 1.0f);

  // Choices are drawn and clickable only once the box is fully open.
  if (d.y == 120) {
    int& mine = strength ? o->strength : o->weakness;
    int& other = strength ? o->weakness : o->strength;
    buffer_textout_centre_ex(normal, strength ? "Select this player's strength:" : "Select this player's weakness:",
                             320, 140, makecol(255, 255, 255), 1.0f);
    const int s = mine;
    buffer_rect(239, 169 + 30 * s, 401, 191 + 30 * s, makecol(0, 150, 0), 1.0f);
    for (int k = 0; k < 6; k++) {
      // The category the other side holds is skipped unless it is None, so the same real category
      // can never be picked for both sides.
      if (k == other && other != CAT_NONE) continue;
      d.choice[k].check();
      if (!d.choice[k].clicked()) continue;
      mine = k;
      // Picking None clears both sides. A real pick made while the other side is None gives that
      // side a default. For example, strength set to direct attacks while weakness is None makes
      // weakness ranged attacks; any other pick makes it direct attacks.
      if (k == CAT_NONE)
        other = CAT_NONE;
      else if (other == CAT_NONE)
        other = (k == CAT_DIRECT_ATTACKS) ? CAT_RANGED_ATTACKS : CAT_DIRECT_ATTACKS;
      // Resetting first makes the next opening lay out the dialog again. Returning -1 tells the
      // caller the dialog is closed.
      d.first = true;
      free_pointer();
      return -1;
    }
  }

  // The box opens 8 pixels a tick and reaches 120 after 15 ticks. Then a black cover, drawn over
  // the content with alpha (255 - t)/255, fades out 10 steps a tick. The opening ends when t
  // reaches 250.
  if (d.transitioning) {
    d.y += 8;
    if (d.y > 119) {
      d.y = 120;
      d.t += 10;
      buffer_rectfill(223, 123, 417, 357, makecol(0, 0, 0), (255 - d.t) / 255.0f);
    }
    if (d.t > 249) d.transitioning = false;
  }
  draw_mouse();
  // While open, the dialog returns its own value, 0 for strength and 1 for weakness, so the player
  // editor keeps calling it.
  return open_value;
}

struct power_dialog {
  bool first = true;
  _button up[6];
  _button down[6];
  _button finish;
};

const int* const power_limits = POWER_LEVEL_MAX;

}  // namespace

// An index outside 0..5 has a limit of 0.
int power_level_limit(int k) { return (k >= 0 && k < 6) ? power_limits[k] : 0; }

std::string describe_power(int k) {
  switch (k) {
    case POWER_HEAL: return "Your units gain 1 health";
    case POWER_DIRECT: return "Direct attacks increase in power";
    case POWER_RANGED: return "Ranged attacks increase in power";
    case POWER_DAMAGE: return "Deals 1 damage to each enemy unit";
    case POWER_DESTROY: return "Each enemy unit has a 10% chance of being destroyed";
    case POWER_DOUBLE_SHOT: return "Ranged units have a 25% chance of firing twice";
    default: return "-ERROR-";
  }
}

int edit_strength(int i) {
  static category_dialog d;
  return category_tick(d, i, true, 0);
}

int edit_weakness(int i) {
  static category_dialog d;
  return category_tick(d, i, false, 1);
}

// Stays open, returning 2, until "Done" is clicked. Unlike the category dialog, it neither limits
// the pointer nor animates.
int edit_power(int i) {
  static power_dialog d;
  _character* o = officer(i);
  if (!o) {
    d.first = true;
    return -1;
  }
  if (d.first) {
    place_pointer(320, 130);
    d.first = false;
    for (int k = 0; k < 6; k++) {
      d.down[k].init(140, 168 + 45 * k, 20, 20, "-", 0);
      d.up[k].init(165, 168 + 45 * k, 20, 20, "+", 0);
    }
    d.finish.init(420, 400, 100, 20, "Done", 0);
  }
  const int white = makecol(255, 255, 255);
  const int grey64 = makecol(64, 64, 64), grey128 = makecol(128, 128, 128), black = makecol(0, 0, 0);
  backdrop();
  buffer_menuback(120, 120, 540, 440, grey64, black, grey128, 1.0f);
  buffer_textout_centre_ex(normal, "Select this CO's powers:", 320, 130, white, 1.0f);
  for (int k = 0; k < 6; k++) {
    buffer_textout_ex(normal, describe_power(k), 130, 150 + 45 * k, white, 1.0f);
    d.up[k].check();
    d.down[k].check();
    int& level = o->powers[k];
    // A level moves only within 0 and its limit. The points needed are recomputed after each step.
    if (d.up[k].clicked() && level < power_limits[k]) {
      level++;
      o->powneeded = pow_needed(o->powers);
    }
    if (d.down[k].clicked() && level > 0) {
      level--;
      o->powneeded = pow_needed(o->powers);
    }
    // The gauge is 25 pixels a level: a limit of 3 makes it run from 190 to 271.
    buffer_menuback(190, 165 + 45 * k, 196 + 25 * power_limits[k], 191 + 45 * k, grey64, black, grey128, 1.0f);
    // A hand-edited level above the limit still fits its gauge.
    const int shown = level < power_limits[k] ? level : power_limits[k];
    // The level marks are drawn only when glb holds the image 21 + k.
    if (21 + k < glb.count)
      for (int j = 0; j < shown; j++) glb.draw(21 + k, 195 + 25 * j, 168 + 45 * k, 1.0f);
  }
  buffer_textout_ex(normal, "Points needed to use power: " + std::to_string(pow_needed(o->powers)), 130, 420, white,
                    1.0f);
  d.finish.check();
  if (d.finish.clicked()) {
    d.first = true;
    return -1;
  }
  draw_mouse();
  return 2;
}
