// The play record shared by the play mode and the mission mode, the side to
// move, and the queue of explosions waiting to be played.
#pragma once

#include <vector>

// Play states, the values of `_playvars::state`.
enum {
  PS_NOTHING_HAPPENING = 0,
  PS_AI = 1,
  PS_BATTLE = 2,
  PS_UNIT_SELECTED = 3,
  PS_UNIT_MOVING = 4,
  PS_SAVE_GAME = 5,
  PS_GENERAL_MENU = 6,
  PS_ACTION_MENU = 7,
  PS_BUILD_MENU = 8,
  PS_UNIT_ATTACKING = 9,
  PS_UNIT_UNLOADING = 10,
  PS_UNIT_TELEPORTING = 11,
  PS_POWERFLASH = 12,
  PS_AI_POWERFLASH = 13,
  PS_SCROLL_TO_HQ = 14,
  PS_WINDELAY = 15,
  PS_QUIT = 16,
  PS_WINNER = 17,
  PS_FADEOUT = 18,
  PS_TIME_UP = 19,
  PS_AI_MENU = 20,
  PS_EXPLODES = 21,
  PS_DEFEATED = 22,
  PS_OPTIONS = 23,
};

// Results of one tick of the computer side's turn.
enum { AIRET_CONTINUE = 0, AIRET_TURNOVER = 1, AIRET_POWER = 10, AIRET_BUSY = 20, AIRET_EXPLODE = 30 };

// The computer opponent's turn for side p, one tick a call: an AIRET_* code;
// with reset true only its turn start is re-armed.  The opponent is built on
// the play loop, so it hands its turn function down here before play starts.
using computer_turn_function = int (*)(int p, bool reset);
void set_computer_turn(computer_turn_function turn);
// One tick of the registered computer turn.  Without one a computer side
// cannot move: its turn passes at once, and the log says so.
int computer_turn(int p, bool reset = false);

struct _playvars {
  bool newturn;
  bool cancelattack;
  bool cancelunload;
  bool cancelteleport;
  int selected;
  int originx, originy;
  int attacker, defender;
  int buildingx, buildingy;
  int moved;
  int buildingtype;
  int mousex, mousey;
  int oldcapturing;
  int oldgas;
  int wincount;
  int state;
  int timeleft;
  int defeated;
};

// Zero at program start.
extern _playvars var;
// The side to move, 0-3.
extern int pturn;
// Set while a computer unit's teleport animation runs.
extern bool ai_unit_animating;

struct _unitexplosion {
  int tilex;
  int tiley;
  float frame;
  int active;
};

extern std::vector<_unitexplosion> boom;

void init_explode(int x, int y);
bool check_explodes();

// One tick of play (main-loop mode 1): the next main-loop mode, LOOP_PLAY to stay.
int logic();
// The turn start of side `pturn`.
void init_logic();
// True when every playing side is on one team, also with fewer than two playing.
bool one_team_left();
// Gives the turn to the next playing side after `pturn`; with none playing
// `pturn` stays as it is.
void pass_turn();

// Set when the defeat check took the turn from the side it put out: the
// successor's turn start waits until the defeat sequence has ended.
extern bool turnstart_after_defeat;

// The thin handlers of the play states, shared with the mission mode.
// A game or mission starting: play state, turn start and the computer turn
// re-armed, and nothing left of a battle the last one ended in.
void begin_play();
// Takes out every playing side that the defeat test finds beaten, while no
// unit is acting; the side to move hands its turn on.
void check_defeats();
// The map under everything, and the turn's time limit: its banner, and the
// turn passed on when the time is up.
void draw_map_and_turn_clock();
// Explosions started when nothing else happens, the particles, and the
// countdown of the turn's time.
void run_explosions_and_clock();
// One tick of the play states that play and missions share (battle, menus,
// choices, flashes, explosions, defeat, options, ...); false for a state the
// caller handles itself.
bool run_shared_play_state();
// One tick of the fade to black after quitting; true once it has ended and
// the sides are reset, the title music started.
bool fade_to_menu(int& t);
void ai();
// Takes the right click that opens the computer turn's menu, once a tick of
// every play loop, whatever the computer is doing in that tick.
void watch_computer_turn_menu();
void ai_menu();
int battle();
void windelay();
int powerflash();
int ai_powerflash();
int save_game();
void time_up();
// One tick of the defeat sequence; once it is over, the turn start taken
// from the defeated side follows.
void defeat_sequence();
