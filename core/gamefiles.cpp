#include "core/gamefiles.h"

#include "presentation/commit.h"
#include "presentation/sound.h"

void recover_game_files() {
  // Which files are the game's, and which commit writes each, is the table
  // of presentation/ownfiles.h: the writers and every recovery use it too.
  recover_folders();
  adopt_older_music();
}
