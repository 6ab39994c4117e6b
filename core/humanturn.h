// The play states of a human side's turn, driven by the mouse: idling and
// selecting, choosing a destination, walking, the action menu after the
// move, the build menu and the general menu.  One call per tick.
#pragma once

void nothing_happening();
void unit_selected();
void unit_moving();
void action_menu();
void build_menu();
void general_menu();

// Closes whatever a turn left open when it ended under it (a menu, a choice
// of tile, the drawn path): each is re-armed, the selection is dropped, the
// pointer is freed and shows the normal picture.
void abandon_turn_actions();
