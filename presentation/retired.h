// Bitmaps that a queued drawing command may still point at.  A screen can
// queue a picture and then replace it in the same tick (a map preview shown,
// then the chosen map loaded and its minimap made anew), so such a picture is
// deleted only once the queue that holds it is gone: the main loop releases
// the retired bitmaps after it throws the last tick's queue away.
#pragma once

namespace ol {
class Bitmap;
}

// Takes ownership of b: deletes it at once when no queued command points at
// it, else at the next release_retired_bitmaps().
void release_after_frame(ol::Bitmap* b);
// Deletes every retired bitmap.  Call only while no queued command points at
// them: at the start of a tick, after the queue was cleared, or at shut-down.
void release_retired_bitmaps();
// How many bitmaps wait to be deleted.
int retired_bitmap_count();
