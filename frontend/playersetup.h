// The player set-up of a skirmish: an officer, a controller and a team for
// every side of the loaded map; and the officer description block that the
// set-up, the mission briefing and the player editor show.
#pragma once

#include <string>

// One tick of the set-up: MENU_PLAYERS to stay, MENU_MAPSELECT after "Back",
// MENU_GAMESETTINGS after "OK".  "OK" holds while a side has no officer, as
// when the roster has no player officers at all.
int do_options();

// Queues the description block of roster entry ch, centred on x, top at y.
void description(int ch, int x, int y);
// "Direct Attacks" ... "None" for the six categories, "-ERROR-" otherwise.
std::string describe_strength(int c);
std::string describe_weakness(int c);
// Queues one icon per power level of roster entry ch, perrow to a row.
void display_powers(int ch, int x, int y, int perrow);
// Queues the coloured bars of sides 0 to n - 1.
void list_players(int n);

// How many player officers the roster offers (the mission officers that
// follow them are never given to a skirmish side).
int player_officer_count();
