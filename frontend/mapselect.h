// The skirmish map selection: the list of maps, the highlighted map's player
// count and preview, and "Next", which loads it as a fresh game.
#pragma once

// One tick: 11 to stay, 10 after "Back", 12 once "Next" loaded the map.
int do_load();
// Makes the next call build the screen anew, as on entering it.
void mapselect_rearm();
