// Image sets read from the art datafiles at start-up.
#pragma once

#include "presentation/draw.h"

struct DATAFILE;

// Loads the set from a datafile list as bitmapdat::load does, and destroys
// each Allegro picture as soon as it is copied (its entry's dat becomes null,
// which unload_datafile passes over), so that reading a datafile never holds
// its art twice.
void take_image_set(bitmapdat& set, DATAFILE* dat);
