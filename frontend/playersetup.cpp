/*
 * Runs the skirmish player set-up screen one tick per call: each call queues the screen's drawing,
 * polls its buttons and returns the menu to go to next. The state kept between ticks lives in one
 * function-static record. The first tick of each visit rebuilds it: it numbers teams by side,
 * gives out officers in turn from the player part of the roster, and arms the controller and team
 * buttons in the shared opt array. The description and power-icon helpers read the same roster and
 * only queue text and icons.
 */
#include "frontend/playersetup.h"

#include <allegro.h>

#include "core/globals.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "core/units.h"
#include "frontend/mainmenu.h"
#include "frontend/mapfile.h"
#include "presentation/button.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"

namespace {

// Power levels come from roster files a person can edit by hand; a level
// far beyond anything the player editor offers is drawn as this many icons
// so one damaged officer cannot stall the frame.
constexpr int MAX_ICONS_PER_POWER = 100;

// Returns null for an index outside either the count glb declares or the bitmaps it holds, so
// callers can test before drawing.
const ol::Bitmap* glb_picture(int i) {
  if (i < 0 || i >= glb.count || i >= (int)glb.bitmaps.size()) return nullptr;
  return glb.bitmaps[i];
}

void draw_glb(int i, int x, int y) {
  if (glb_picture(i)) glb.draw(i, x, y, 1.0f);
}

std::string category_text(int c) {
  switch (c) {
    case CAT_DIRECT_ATTACKS: return "Direct Attacks";
    case CAT_RANGED_ATTACKS: return "Ranged Attacks";
    case CAT_LAND_UNITS: return "Land Units";
    case CAT_AIR_UNITS: return "Air Units";
    case CAT_SEA_UNITS: return "Sea Units";
    case CAT_NONE: return "None";
    default: return "-ERROR-";
  }
}

std::string text_of(const char* s) { return s ? std::string(s) : std::string(); }

// Clamped to 0..4 because player, currentcharacter and the button arrays serve at most four sides;
// numplayers 6 gives 4 and -1 gives 0.
int sides_on_map() {
  if (numplayers < 0) return 0;
  return numplayers > 4 ? 4 : numplayers;
}

const ol::Bitmap* portrait_of(int ch) {
  if (ch < 0 || ch >= (int)character.size() || !character[ch]) return nullptr;
  return character[ch]->avatar;
}

void init_controller(_button& b, int side, const std::string& caption) {
  // Rows step 90 pixels per side, so side 2's controller button sits at y 220.
  b.init(350, side * 90 + 40, 80, 20, caption, 0);
}

// Team icons are glb pictures from 13 on, so team 1 shows picture 14 and team 4 picture 17; a
// missing picture leaves the button without an image.
void init_team(_button& b, int side, int team) { b.init(520, side * 90 + 30, 40, 40, "", glb_picture(13 + team), 0); }

}  // namespace

int player_officer_count() {
  // Only entries before first_mission_character are player officers. Taking the smaller of it and
  // the roster size covers a short roster, and a negative result becomes 0.
  const int n = first_mission_character < (int)character.size() ? first_mission_character : (int)character.size();
  return n > 0 ? n : 0;
}

std::string describe_strength(int c) { return category_text(c); }
std::string describe_weakness(int c) { return category_text(c); }

void display_powers(int ch, int x, int y, int perrow) {
  if (ch < 0 || ch >= (int)character.size() || !character[ch] || perrow < 1) return;
  const _character* o = character[ch];
  int col = 0, row = 0;
  // Each of the six power kinds uses glb icon 21 + kind. Icons run left to right and wrap after
  // perrow, so 20 levels at 15 per row fill one row and put five on the next.
  for (int kind = 0; kind < 6; kind++) {
    int levels = o->powers[kind];
    if (levels > MAX_ICONS_PER_POWER) levels = MAX_ICONS_PER_POWER;
    for (int l = 0; l < levels; l++) {
      draw_glb(21 + kind, x + col * 20, y + row * 20);
      if (++col == perrow) {
        col = 0;
        row++;
      }
    }
  }
}

void description(int ch, int x, int y) {
  const int white = makecol(255, 255, 255);
  if (ch < 0 || ch >= (int)character.size() || !character[ch]) {
    // Five empty lines are queued rather than nothing, so the block keeps its line count when the
    // entry is absent.
    for (int line = 0; line < 5; line++) buffer_textout_centre_ex(normal, "", x, y + 11 * line, white, 1.0f);
    return;
  }
  const _character* o = character[ch];
  buffer_textout_centre_ex(normal, text_of(o->name), x, y, white, 1.0f);
  buffer_textout_centre_ex(normal, text_of(o->description), x, y + 11, white, 1.0f);
  buffer_textout_centre_ex(normal, "Strength: " + describe_strength(o->strength), x, y + 22, makecol(0, 255, 0), 1.0f);
  buffer_textout_centre_ex(normal, "Weakness: " + describe_weakness(o->weakness), x, y + 33, makecol(255, 0, 0), 1.0f);
  buffer_textout_centre_ex(normal, "Power: " + text_of(o->powername), x, y + 44, white, 1.0f);
  display_powers(ch, x - 120, y + 55, 15);
}

void list_players(int n) {
  if (n > 4) n = 4;
  const int black = makecol(0, 0, 0);
  for (int i = 0; i < n; i++) {
    const int c = player_color(i);
    buffer_rectfill_gradient(0, i * 90 + 25, 155, i * 90 + 75, c, black, black, c);
    buffer_textout_ex(big, "Player " + std::to_string(i + 1), 30, i * 90 + 36, makecol(255, 255, 255), 1.0f);
  }
}

int do_options() {
  // Everything the screen keeps between ticks; leaving re-arms it in one
  // assignment, so every visit starts from side-numbered officers.
  struct setup_state {
    bool drawfirst = true;
    int delay = 0;
    _button back, ok;
    _button plyrcycle[4];
    bool warned = false;  // the log heard once per visit that a side has no officer
  };
  // Static, so the state survives between calls; setting drawfirst before leaving makes the next
  // call rebuild it.
  static setup_state st;

  const int n = sides_on_map();
  const int officers = player_officer_count();

  if (st.drawfirst) {
    // Assigning a fresh record clears warned and delay left from the last visit; its drawfirst
    // comes back true and is cleared at the end of this block.
    st = setup_state();
    st.back.init(10, 455, 100, 20, "Back", 0);
    for (int i = 0; i < 4; i++)
      if (player[i].playing == 1) player[i].team = i + 1;
    st.ok.init(545, 450, 95, 30, "OK", 0);
    for (int i = 0; i < n && player[i].playing == 1; i++) {
      if (officers > 0) {
        // Sides outnumbering the officers start again at officer 0.
        const int ch = i % officers;
        player[i].number = ch;
        currentcharacter[i] = character[ch];
        st.plyrcycle[i].init(180, i * 90 + 10, 80, 80, "", portrait_of(ch), 0);
      } else {
        // No officer to give: the side leads none and the game cannot start.
        player[i].number = -1;
        currentcharacter[i] = nullptr;
        st.plyrcycle[i].init(180, i * 90 + 10, 80, 80, "", nullptr, 0);
      }
      // opt is shared: opt[i] is side i's controller button and opt[4 + i] its team button.
      init_controller(opt[i], i, "Human");
      init_team(opt[4 + i], i, player[i].team);
    }
    st.delay = 25;
    st.drawfirst = false;
  }

  buffer_circlefill_gradient(595, 470, 130.0f, makecol(128, 128, 128), makecol(0, 0, 0), 1.0f);
  buffer_textout_ex(normal, "Controller", 360, 20, makecol(255, 255, 255), 1.0f);
  buffer_textout_ex(normal, "Team", 525, 20, makecol(255, 255, 255), 1.0f);
  list_players(n);

  st.back.check();
  st.ok.check();

  for (int i = 0; i < n; i++) {
    if (player[i].playing != 1) continue;
    opt[i].check();
    // The toggle rebuilds the button with the other caption, and that caption is read back as the
    // side's controller when OK is accepted.
    if (opt[i].clicked()) init_controller(opt[i], i, opt[i].get_text() == "Human" ? "AI" : "Human");
    opt[4 + i].check();
    if (opt[4 + i].clicked()) {
      // Teams cycle 1, 2, 3, 4, 1; an out-of-range team such as 0 or 7 restarts at 1.
      player[i].team = player[i].team >= 4 || player[i].team < 1 ? 1 : player[i].team + 1;
      init_team(opt[4 + i], i, player[i].team);
    }
  }

  if (st.back.clicked()) {
    st.drawfirst = true;
    return MENU_MAPSELECT;
  }

  // Recomputed every tick, so the hint below shows whenever any playing side lacks an officer.
  bool every_side_led = true;
  for (int i = 0; i < n; i++)
    if (player[i].playing == 1 && !currentcharacter[i]) every_side_led = false;

  if (st.ok.clicked()) {
    if (every_side_led) {
      st.drawfirst = true;
      for (int i = 0; i < n; i++) player[i].controller = opt[i].get_text() == "Human" ? CTRL_HUMAN : CTRL_COMPUTER;
      // A new game starts on side 0's turn, is not a loaded game, and has the map scrolled to its
      // origin.
      pturn = 0;
      global.loadedgame = 0;
      global.newgame = 1;
      worldmap.scrollx = 0;
      worldmap.scrolly = 0;
      return MENU_GAMESETTINGS;
    }
    // Logged once per visit, so repeated OK clicks do not flood the log.
    if (!st.warned) {
      dordebug("Player set-up: the roster has no player officer for every side; the game cannot start");
      st.warned = true;
    }
  }
  if (!every_side_led)
    buffer_textout_centre_ex(normal, "No officer to lead every side: add one in the Player Editor", 320, 420,
                             makecol(255, 255, 255), 1.0f);

  for (int i = 0; i < 4 && i < n; i++) {
    if (player[i].playing != 1) continue;
    _button& portrait = st.plyrcycle[i];
    // delay starts at 25 and drops once per playing side per tick, so with two sides the portraits
    // respond after about 13 ticks.
    if (st.delay > 0) {
      // The click that chose the map may still be held: portraits wait
      // a moment so it does not change an officer on arrival.
      portrait.draw();
      st.delay--;
    } else {
      portrait.check();
      if (portrait.clicked() && officers > 0) {
        // Steps to the next officer, wrapping: with 3 officers, number 2 becomes 0.
        int ch = player[i].number + 1;
        if (ch >= officers || ch < 0) ch = 0;
        player[i].number = ch;
        currentcharacter[i] = character[ch];
        portrait.init(180, i * 90 + 5, 80, 80, "", portrait_of(ch), 0);
      }
    }
    // Hovering shows the side's current officer; a number of -1 takes description's empty path.
    if (portrait.mouseover()) description(player[i].number, 320, 360);
  }

  // The cursor is queued last so it is drawn above everything else.
  draw_mouse();
  return MENU_PLAYERS;
}
