// The match settings screen ("Game Settings") between the player set-up and
// play: funds per building, the damage shown beside the attack cursor and
// the turn time limit, kept in `gameoptions`.
#pragma once

// One tick: MENU_GAMESETTINGS to stay, MENU_PLAYERS after "Back", LOOP_PLAY
// after "OK".  Every opening starts from the defaults.
int ingame_options();
