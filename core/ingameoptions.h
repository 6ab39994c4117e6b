// The match settings chosen before a game, which play, the save files and
// the load-game screen share, and the time left restored from a save.
#pragma once

#include <string>

struct _ingameoptions {
  bool showdamage;
  int funds;      // cash per owned building at each turn start
  int timelimit;  // ticks per human turn, TIMELIMIT_NONE for no limit

  void reset();
};

constexpr int TIMELIMIT_NONE = -999;
// The match settings' largest funds per building and turn time limit.
constexpr int FUNDS_MAX = 10000;
constexpr int TIMELIMIT_MAX = 15000;
// A mission day limit beyond this is no limit a player could reach.
constexpr int DAYS_MAX = 9999;

// A turn time limit read from a file: none, or 1 to TIMELIMIT_MAX ticks.
int held_timelimit(long long v, const std::string& what);

// All zero until the first reset.
extern _ingameoptions gameoptions;
// Ticks left in the saved turn; the next turn start takes it.
extern int loaded_time;
