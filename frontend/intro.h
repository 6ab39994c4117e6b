// The two screens that frame the game: the intro's logo fade before the
// front end, and the winner screen after a game.
#pragma once

// LOOP_INTRO while the logo fades, LOOP_MENU on the tick it hands over.
int intro();
// LOOP_WINNER until Enter is held, then LOOP_MENU with the sides reset.
int show_winner();
// Puts both screens back as the run starts them.
void intro_rearm();
void winner_rearm();
