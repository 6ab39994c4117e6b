// The match settings chosen before a game, which play, the save files and
// the load-game screen share, and the time left restored from a save.
#pragma once

struct _ingameoptions {
  bool showdamage;
  int funds;      // cash per owned building at each turn start
  int timelimit;  // ticks per human turn, TIMELIMIT_NONE for no limit

  void reset();
};

constexpr int TIMELIMIT_NONE = -999;

// All zero until the first reset.
extern _ingameoptions gameoptions;
// Ticks left in the saved turn; the next turn start takes it.
extern int loaded_time;
