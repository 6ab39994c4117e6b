#include "core/ingameoptions.h"

_ingameoptions gameoptions{};
int loaded_time = 0;

void _ingameoptions::reset() {
  showdamage = true;
  funds = 1000;
  timelimit = TIMELIMIT_NONE;
}
