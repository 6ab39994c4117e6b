// Moving the view over `worldmap`: the player's edge and arrow-key scrolling,
// glides to a tile and the glide to a side's headquarters.
#pragma once

// One tick of player scrolling.
void check_scrolling();
// One tick of player scrolling, then, when x and y are not -1, a jump of the
// view to top-left tile (x, y) with the step taken again from the settings.
void check_scrolling(int x, int y);
// One tick of gliding tile (x, y) to view column 8, row 6; 1 on arrival.
int scroll_to_location(int x, int y);
// One tick of gliding to side p's headquarters; on arrival the play state
// becomes PS_NOTHING_HAPPENING.
void scroll_to_hq(int p);
