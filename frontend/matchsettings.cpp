/*
 * Runs the match settings screen one tick at a time: `ingame_options` keeps its buttons in a
 * function-static state that the first tick after each entry rebuilds, and that same tick resets
 * `gameoptions` to its defaults. A click on funds, damage or time limit changes the option and
 * re-inits its button with a new caption. "Back" and "OK" both set the state to rebuild on the
 * next entry before they leave.
 */
#include "frontend/matchsettings.h"

#include <allegro.h>

#include <string>

#include "core/globals.h"
#include "core/ingameoptions.h"
#include "frontend/mainmenu.h"
#include "presentation/button.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/particle.h"

namespace {

constexpr int FUNDS_STEP = 1000;
constexpr int TIMELIMIT_STEP = 1000;
constexpr int TICKS_PER_SECOND = 50;

std::string funds_caption() { return std::to_string(gameoptions.funds); }

std::string timelimit_caption() {
  if (gameoptions.timelimit == TIMELIMIT_NONE) return "None";
  // The limit is counted in ticks, so 1000 shows as "20 seconds".
  return std::to_string(gameoptions.timelimit / TICKS_PER_SECOND) + " seconds";
}

}  // namespace

int ingame_options() {
  struct settings_state {
    bool first = true;
    _button back, ok;
    _button funds, damage, timelimit;
  };
  static settings_state st;

  if (st.first) {
    // Assigning a fresh state first drops the buttons and captions of the previous visit.
    st = settings_state();
    gameoptions.reset();
    st.back.init(10, 455, 100, 20, "Back", 0);
    st.ok.init(545, 450, 95, 30, "OK", 0);
    st.funds.init(113, 165, 80, 20, funds_caption(), 0);
    st.damage.init(250, 200, 80, 20, "Yes", 0);
    st.timelimit.init(387, 235, 80, 20, "None", 0);
    st.first = false;
  }

  // The background is drawn only when image 18 is loaded.
  if (glb.count > 18 && (int)glb.bitmaps.size() > 18) glb.draw(18, 0, 0, 1.0f);
  buffer_textout_centre_ex(big, "Game Settings", 320, 20, makecol(0, 0, 0), 1.0f);
  const int white = makecol(255, 255, 255);
  buffer_textout_ex(normal, "Funds per Building", 100, 150, white, 1.0f);
  buffer_textout_ex(normal, "Show Attacking Damage", 220, 185, white, 1.0f);
  buffer_textout_ex(normal, "Turn Time Limit", 380, 220, white, 1.0f);

  st.funds.check();
  st.damage.check();
  st.timelimit.check();
  st.back.check();
  st.ok.check();

  if (st.funds.clicked()) {
    gameoptions.funds += FUNDS_STEP;
    // Funds go up by 1000 a click; one step past FUNDS_MAX wraps to 1000, never to 0.
    if (gameoptions.funds > FUNDS_MAX) gameoptions.funds = FUNDS_STEP;
    st.funds.init(113, 165, 80, 20, funds_caption(), 0);
  }
  if (st.damage.clicked()) {
    gameoptions.showdamage = !gameoptions.showdamage;
    st.damage.init(250, 200, 80, 20, gameoptions.showdamage ? "Yes" : "No", 0);
  }
  if (st.timelimit.clicked()) {
    // The cycle runs None, 1000, 2000 and so on up to TIMELIMIT_MAX, then back to None.
    if (gameoptions.timelimit == TIMELIMIT_NONE) {
      gameoptions.timelimit = TIMELIMIT_STEP;
    } else {
      gameoptions.timelimit += TIMELIMIT_STEP;
      if (gameoptions.timelimit > TIMELIMIT_MAX) gameoptions.timelimit = TIMELIMIT_NONE;
    }
    st.timelimit.init(387, 235, 80, 20, timelimit_caption(), 0);
  }
  if (st.back.clicked()) {
    st.first = true;
    return MENU_PLAYERS;
  }
  if (st.ok.clicked()) {
    st.first = true;
    // Menu particles are cleared so none carry over into play.
    clear_particles();
    return LOOP_PLAY;
  }

  draw_mouse();
  return MENU_GAMESETTINGS;
}
