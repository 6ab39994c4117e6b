// The options screen that edits the settings of `global`.
#pragma once

// One tick of the options screen.  From play it returns 1 while open and 0
// on "Back"; from the main menu 13 while open and 10 on "Back".
int do_gameoptions(bool inplay);
