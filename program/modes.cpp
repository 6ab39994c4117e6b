/*
 * Fills the main loop's mode table with each screen's function and starts the program over it.
 */
#include "program/modes.h"

#include "core/globals.h"
#include "core/logic.h"
#include "editors/mapedit.h"
#include "editors/playeredit.h"
#include "frontend/intro.h"
#include "frontend/mainmenu.h"
#include "frontend/mission.h"
#include "opponent/ai.h"

// The entries must stay in LOOP_* order, since the loop picks its function by mode number; the
// transition's lambda hands do_transition its own mode.
mode_function loop_modes[LOOP_MODES] = {
    menu,                                           // LOOP_MENU
    logic,                                          // LOOP_PLAY
    mapedit,                                        // LOOP_MAPEDIT
    playeredit,                                     // LOOP_PLAYEREDIT
    show_winner,                                    // LOOP_WINNER
    intro,                                          // LOOP_INTRO
    mission,                                        // LOOP_MISSION
    nullptr,                                        // 7: nothing, a black frame
    [] { return do_transition(LOOP_TRANSITION); },  // LOOP_TRANSITION keeps itself
};

int dorvane_main() {
  // Registered before run_program, so the computer opponent is part of the play loop from start-up
  // on.
  register_computer_turn();
  return run_program(loop_modes);
}
