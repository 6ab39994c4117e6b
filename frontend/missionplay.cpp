/*
 * Runs one tick of a mission in play. At each turn start, do_mission counts the turn, takes a day
 * off once a side moves for the second time, and writes the debug save. It then draws the map and
 * dispatches on var.state. In the idle and AI states it asks check_conditions for a result;
 * decided then sets newgame and newturn and returns the end-screen state.
 */
#include <allegro.h>

#include <cstdio>
#include <string>

#include "core/dorvane.h"
#include "core/choices.h"
#include "core/explosions.h"
#include "core/globals.h"
#include "core/humanturn.h"
#include "core/ingameoptions.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/minimap.h"
#include "core/player.h"
#include "core/rules.h"
#include "core/scrolling.h"
#include "frontend/mapfile.h"
#include "frontend/mission.h"
#include "opponent/ai.h"
#include "presentation/draw.h"
#include "presentation/gameoptions.h"
#include "presentation/mouse.h"
#include "presentation/particle.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

namespace {

// The side count the conditions look at: never past the four sides.
int sides() { return numplayers < 0 ? 0 : numplayers > 4 ? 4 : numplayers; }

// Only sides from..to-1 within 0-3 count; an off-map tile, such as the -1,-1 of no tile, is never
// owned.
bool tile_owned_by_any(int x, int y, int from, int to) {
  if (x < 0 || x >= MAP_MAX_L || y < 0 || y >= MAP_MAX_H) return false;
  for (int i = from < 0 ? 0 : from; i < to && i < 4; i++)
    if (worldmap.tiles[x][y].owned_by(i)) return true;
  return false;
}

void days_banner() {
  const int offset = gameoptions.timelimit != TIMELIMIT_NONE ? 12 : 0;
  // The banner sits at the edge away from the pointer, 12 pixels further in when a turn time limit
  // is shown: pointer y 300 with a limit puts it at y 12.
  const int y = pointer_y() > 239 ? offset : 468 - offset;
  char text[48];
  std::snprintf(text, sizeof text, "%-1d Days Left", mis.days);
  buffer_rectrounded(280, y, 360, y + 12, makecol(64, 64, 64), 0.75f);
  buffer_textout_centre_ex(normal, text, 320, y, makecol(255, 255, 255), 1.0f);
}

int decided(int c) {
  var.newturn = 1;
  global.newgame = 1;
  play_song(title_music);
  return c == 1 ? MISSION_COMPLETED : MISSION_FAILED;
}

}  // namespace

int check_conditions() {
  const int f = mis.firstopponent, n = sides();
  bool opponents_gone = true;
  // Sides from firstopponent up to sides() are opponents; those below it are the user's.
  for (int i = f < 0 ? 0 : f; i < n; i++) {
    if (player[i].playing == 1)
      opponents_gone = false;
    else
      dordebug("all enemies defeated");
  }
  bool user_left = false;
  for (int i = 0; i < f && i < 4; i++)
    if (player[i].playing == 1) user_left = true;
  // Every defeat test runs before any victory test, so a tick that meets both ends in defeat.
  if (!user_left) return 2;
  const bool out_of_days = (mis.mode & MODE_TIMED) && mis.days <= 0;
  if (out_of_days && (mis.mode & (MODE_STANDARD | MODE_CONQUER | MODE_KILL))) return 2;
  if (mis.mode & MODE_PROTECT)
    for (int i = 0; i < f && i < 4; i++)
      for (const _unit& u : player[i].units)
        if (u.exists != 1 && u.critical == 1) return 2;
  if ((mis.mode & MODE_DEFEND) && tile_owned_by_any(mis.defendx, mis.defendy, f, n)) return 2;
  if (out_of_days && (mis.mode & (MODE_SURVIVAL | MODE_PROTECT | MODE_DEFEND))) return 1;
  // Any bit besides conquer lets wiping out the opponents win: mode 0x22 can, a pure 0x20 must
  // take its tile.
  if ((mis.mode & ~MODE_CONQUER) && opponents_gone) return 1;
  if ((mis.mode & MODE_CONQUER) && tile_owned_by_any(mis.conquerx, mis.conquery, 0, f)) return 1;
  if (mis.mode & MODE_KILL) {
    bool listed_left = false;
    for (int j = f < 0 ? 0 : f; j < n; j++)
      for (const _unit& u : player[j].units)
        if (u.exists == 1 && u.critical == 1) listed_left = true;
    // A kill mission whose opponents hold no marked unit, even one that never had any, is won at
    // once.
    if (!listed_left) return 1;
  }
  return 0;
}

int do_mission() {
  static int t = 0;  // the fade counter of quitting

  if (global.newgame == 1) begin_play();
  if (var.newturn) {
    // A turn resumed from a save was counted when it began.
    const bool resumed = global.loadedgame == 1;
    init_logic();
    // Sides 0 and 1: side 0 goes to 1, side 1 to 1, side 0 again to 2, so a day passes, all
    // playing sides reset and side 0 is 1.
    if (pturn >= 0 && pturn <= 3) {
      if (!resumed) player[pturn].tookturn++;
      if (player[pturn].tookturn > 1) {
        mis.days--;
        for (_player& p : player)
          if (p.playing == 1) p.tookturn = 0;
        player[pturn].tookturn = 1;
      }
    }
    debug_mission();
    var.newturn = 0;
  }

  check_defeats();

  draw_map_and_turn_clock();
  if (mis.mode & MODE_TIMED) days_banner();
  run_explosions_and_clock();
  watch_computer_turn_menu();

  switch (var.state) {
    case PS_NOTHING_HAPPENING: {
      const int c = check_conditions();
      if (c != 0) return decided(c);
      nothing_happening();
      minimap.check();
      draw_mouse();
      break;
    }
    case PS_AI: {
      const int c = check_conditions();
      if (c != 0) return decided(c);
      ai();
      break;
    }
    case PS_SAVE_GAME:
      save_mission();
      draw_mouse();
      break;
    case PS_QUIT:
      // The fade counter starts from 0 on each quit.
      t = 0;
      var.state = PS_FADEOUT;
      break;
    case PS_FADEOUT:
      if (fade_to_menu(t)) return MISSION_EXIT;
      break;
    default:
      run_shared_play_state();
      break;
  }
  return MISSION_INPROGRESS;
}
