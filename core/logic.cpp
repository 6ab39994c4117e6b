#include "core/logic.h"

_playvars var{};
int pturn = 0;
bool ai_unit_animating = false;
std::vector<_unitexplosion> boom;

void init_explode(int x, int y) { boom.push_back(_unitexplosion{x, y, 0.0f, 1}); }

bool check_explodes() {
  // No explosion starts in the middle of a battle or of another explosion.
  if (var.state == PS_BATTLE || var.state == PS_EXPLODES) return false;
  for (const _unitexplosion& e : boom)
    if (e.active) return true;
  boom.clear();
  return false;
}
