// Text dumps of the game's state for inspection, written while D is held in play.
#pragma once

// "dorvanedump.txt": every unit slot of every playing side.
void save_debug_info();
// "pathmap.txt": the last path map built.
void save_pathmap_info();
// "unitmap.txt": the unit code of every tile.
void save_unitmap_info();
