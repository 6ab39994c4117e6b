// The front end's state machine: the main menu and the screens behind it,
// each called once per tick, each returning a front-end state below or a
// main-loop mode (LOOP_*) that `menu` hands to the main loop one tick later.
#pragma once

#include "presentation/button.h"
#include "presentation/confirm.h"

// Front-end states: the value `menu` holds names the screen it runs.
enum {
  MENU_MAIN = 10,          // do_first
  MENU_MAPSELECT = 11,     // do_load
  MENU_PLAYERS = 12,       // do_options
  MENU_OPTIONS = 13,       // do_gameoptions(false)
  MENU_LOADGAME = 14,      // do_gameload
  MENU_GAMESETTINGS = 15,  // ingame_options
};

// Main-menu links whose modes are not in the game yet stay hidden and
// unclickable; each flips to true when its mode joins `loop_modes`.
constexpr bool menu_offers_missions = true;
constexpr bool menu_offers_mapeditor = true;
constexpr bool menu_offers_playereditor = true;

// The main menu's seven links: Skirmish, Load Game, Quit, Options,
// Map Editor, Player Editor, Missions.
extern _button start[7];
// Buttons the front-end screens share: the map selection uses 0-1, the
// player set-up 0-7.  Each screen initialises the entries it uses on entry.
extern _button opt[8];

// One tick of the front end (main-loop mode 0): 0 while it stays, -1 to
// quit, or the mode a screen chose on the previous tick.
int menu();
// One tick of the main menu.
int do_first();
// The front end's state: 10-15, or a mode waiting to be handed over.
int menu_state();
// Puts the front end back as the run starts it: the main menu, to be built
// anew, and the title music still to come.
void menu_rearm();

// The map editor, left, holds a map with changes not saved.  The editor sets
// it each time it is left, so the main menu's Quit asks before they go: the
// front end cannot look into the editor, which is built on it.
bool& map_edits_unsaved();
// Opens `box`, centred on (cx, cy), on the question put before such a map
// is thrown away: "Discard" or "Keep", Keep lit.
void ask_to_discard_map(_confirmbox& box, int cx, int cy);
