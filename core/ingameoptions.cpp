#include "core/ingameoptions.h"

#include "presentation/settings.h"

_ingameoptions gameoptions{};
int loaded_time = 0;

void _ingameoptions::reset() {
  showdamage = true;
  funds = 1000;
  timelimit = TIMELIMIT_NONE;
}

int held_timelimit(long long v, const std::string& what) {
  if (v == TIMELIMIT_NONE || (v >= 1 && v <= TIMELIMIT_MAX)) return (int)v;
  // No limit is the safe reading of a value that is no limit the game sets.
  if (v < 1) return held_to(v, TIMELIMIT_NONE, TIMELIMIT_NONE, what);
  return held_to(v, 1, TIMELIMIT_MAX, what);
}
