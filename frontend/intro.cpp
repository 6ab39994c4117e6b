/*
 * Draws the logo fade that opens the game and the winner screen that follows one, one tick per
 * call, each returning the loop to run next. Each screen keeps its progress in a static reached
 * through intro_screen or winner_screen, which the rearm functions replace with fresh values. The
 * winner screen runs on one counter: shutters close, the screen darkens, the boxes rise,
 * strike_step crosses out the losers, and the survivors are crowned.
 */
#include "frontend/intro.h"

#include <allegro.h>

#include <cstdlib>

#include "core/dorvane.h"
#include "core/globals.h"
#include "core/player.h"
#include "core/units.h"
#include "frontend/mainmenu.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/sound.h"

namespace {
struct intro_state {
  bool first = true;  // never re-armed in a run: the intro plays once
  float a = 0.0f;
  int x = 0;
};
intro_state& intro_screen() {
  static intro_state s;
  return s;
}

// time picks show_winner's stage; in the strikes current is the side last judged (-1 before any)
// and delay the ticks before the next.
struct winner_state {
  int time = 0;
  int delay = 0;
  int current = -1;
};
winner_state& winner_screen() {
  static winner_state s;
  return s;
}

int grey(int level) { return makecol(level, level, level); }

void game_over(int y) { buffer_textout_centre_ex(big, "Game Over", 320, y, makecol(255, 255, 255), 1.0f); }

void box(int p, int raise) {
  buffer_rectfill(130 + 100 * p, 100 + raise, 213 + 100 * p, 183 + raise, player_color(p), 1.0f);
}

void portrait(int p, int raise) {
  const _character* c = currentcharacter[p];
  if (c && c->avatar) buffer_draw_sprite(c->avatar, 132 + 100 * p, 102 + raise, 1.0f);
}

void struck(int p) { glb.draw(19, 132 + 100 * p, 102, 1.0f); }

// One side's turn in the strikes: every 26 ticks the next side is judged,
// and a side that took part and lost is struck out with a bang.
void strike_step(winner_state& w) {
  // Each side takes 26 ticks, the judging tick plus 25 of countdown; an advance from 3 reaches 4,
  // which ends the strikes.
  if (w.delay == 0 && w.current <= 3) {
    w.delay = 25;
    w.current++;
    if (w.current <= 3 && player[w.current].everplaying == 1 && !player[w.current].playing) {
      switch (rand() % 3) {
        case 0: play_sound(SFX_TANKFIRE); break;
        case 1: play_sound(SFX_MDTANKFIRE); break;
        default: play_sound(SFX_EXPLODE2); break;
      }
    }
  } else if (w.current <= 3) {
    w.delay--;
  }
  if (w.current == 4) w.time = 221;
}
}  // namespace

void intro_rearm() { intro_screen() = intro_state(); }
void winner_rearm() { winner_screen() = winner_state(); }

int intro() {
  intro_state& s = intro_screen();
  if (s.first) {
    s.first = false;
    s.a = 0.0f;
    s.x = (640 - glb.bmp(0)->Width()) / 2;
  }
  // At 0.02 a tick the logo fades in for about 50 ticks, holds about 25, flashes white about two,
  // then hands over.
  if (s.a < 1.0f) {
    glb.draw(0, s.x, 100, s.a);
  } else if (s.a < 1.5f) {
    glb.draw(0, s.x, 100, 1.0f);
  } else if (s.a < 1.54f) {
    buffer_clear_to_color(makecol(255, 255, 255));
  } else {
    menu();
    return LOOP_MENU;
  }
  s.a += 0.02f;
  return LOOP_INTRO;
}

int show_winner() {
  winner_state& w = winner_screen();
  const int t = w.time;
  if (t == 0) {
    w.delay = 0;
    w.current = -1;
    w.time = 1;
  } else if (t < 60) {
    // Two shutters slide in from the edges and meet in the middle at 60.
    const int r = 60 - t;
    buffer_rectfill(0, 0, t * 319 / 60, 479, grey(64), 1.0f);
    buffer_vline(t * 320 / 60, 0, 479, grey(128), 1.0f);
    buffer_vline(t * 321 / 60, 0, 479, grey(192), 1.0f);
    buffer_rectfill(r * 321 / 60 + 320, 0, 639, 479, grey(64), 1.0f);
    buffer_vline(r * 320 / 60 + 320, 0, 479, grey(128), 1.0f);
    buffer_vline(r * 320 / 60 + 319, 0, 479, grey(192), 1.0f);
    // The caption drops with the shutters, from y -49 to 9 as they meet.
    game_over(t - 50);
    w.time++;
  } else if (t < 128) {
    // The grey falls from 68 at tick 60 to 1 at 127, nearly black.
    buffer_clear_to_color(grey(128 - t));
    game_over(10);
    w.time++;
  } else if (t < 220) {
    // The boxes rise 6 pixels a tick, 354 below their place at tick 128 and in place from 188.
    const int raise = t < 188 ? 6 * (187 - t) : 0;
    game_over(10);
    for (int p = 0; p < 4; p++)
      if (player[p].everplaying == 1) {
        box(p, raise);
        portrait(p, raise);
      }
    w.time++;
  } else if (t == 220) {
    game_over(10);
    for (int p = 0; p < 4; p++) {
      if (player[p].everplaying != 1) continue;
      box(p, 0);
      // A side shows its portrait until strike_step reaches it; from then one out of play is
      // crossed out.
      if (p > w.current || player[p].playing)
        portrait(p, 0);
      else
        struck(p);
    }
    strike_step(w);
  } else {
    // Plays once: time is set to 222 below.
    if (t == 221) play_sound(SFX_WIN);
    game_over(10);
    int left = 0;
    for (int p = 0; p < 4; p++) {
      if (player[p].playing) left++;
      if (player[p].everplaying != 1) continue;
      box(p, 0);
      if (player[p].playing) {
        buffer_rectrounded(129 + 100 * p, 99, 214 + 100 * p, 184, makecol(255, 255, 255), 1.0f);
        portrait(p, 0);
      } else {
        struck(p);
      }
    }
    buffer_textout_centre_ex(big, left == 1 ? "The Winner!" : "The Winners!", 320, 250, makecol(255, 255, 255), 1.0f);
    buffer_textout_centre_ex(normal, "Press Enter", 320, 400, makecol(255, 255, 255), 1.0f);
    w.time = 222;
  }

  // Enter is read on every tick, so it also skips the animation.
  if (key[KEY_ENTER]) {
    play_song(title_music);
    place_pointer(320, 240);
    w.time = 0;
    for (_player& p : player) p.reset();
    return LOOP_MENU;
  }
  return LOOP_WINNER;
}
