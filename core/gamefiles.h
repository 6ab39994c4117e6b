// The files the game itself writes, folder by folder, and settling at
// start-up whatever a save, a map or a roster write left when the program
// stopped in the middle of it.
#pragma once

// Finishes every commit whose record is whole, drops every other one and
// removes the temporaries nothing will use, in every folder the game writes;
// then moves officers' music that an older build left under its old name to
// where the game plays it (adopt_older_music).
void recover_game_files();
