// The small panels of a human turn: the action menu after a move, the build
// menu of a production building, the general menu, the unload menu and the
// continue/cancel panels of a choice of target tile.  Each is called once a
// tick while its play state lasts; it lays itself out on the first call of an
// opening and reports "no choice yet" until an entry is taken.
#pragma once

#include <string>

#include "core/units.h"

// "-" while open, else the caption of the chosen entry.
std::string do_actionmenu(_unit* u);
// 0 while open, 1 when a unit was bought or "Cancel" was taken.
int do_unitmenu(int kind, int x, int y, int p);
// "-" while open; a right click answers "Cancel".
std::string do_generalmenu();
// -1 while open; 0 or 1 the transport slot to unload, 2 "Cancel".
int do_unloadmenu(_unit* t);
// -1 while open; 0 continue, 1 cancel.
int do_cancelattack_menu();
int do_cancelunload_menu();
int do_cancelteleport_menu();
// Queues the description of a unit type beside the build menu.
void describe_unit(int type);
// The description text of a unit type, "" for anything else.
std::string unit_description(int type);

// "Quit to Menu" asks first, in a box over the play screen: the game since
// the last save would be lost.  Enter, with the pointer on neither button,
// means "Play On".
void ask_to_quit();
// The question stands.
bool quit_asked();
// One tick of the question: CONFIRM_WAITING while it stands, then
// CONFIRM_YES for "Quit" or CONFIRM_NO for every other answer.
int check_quit();

// Closes every menu that play left open without one of its own entries
// being taken (the turn ran out under it): the next opening lays it out
// afresh and the pointer gets the whole screen back.
void close_ingame_menus();
