#include "core/battle.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/attackables.h"
#include "core/battleshot.h"
#include "core/map.h"
#include "core/player.h"
#include "core/ranges.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

namespace {

// Percent of a full unit that a full-health attacker does, [attacker][defender].
// Pairs the type rules forbid still have values here; the rules decide.
const int base_table[18][18] = {
    {45, 50, 50, 120, 0, 75, 0, 65, 105, 0, 10, 105, 55, 60, 55, 0, 120, 25},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {75, 70, 75, 0, 40, 0, 65, 0, 90, 55, 45, 85, 80, 80, 80, 60, 0, 70},
    {25, 60, 65, 65, 25, 0, 55, 0, 75, 25, 25, 75, 65, 55, 65, 25, 95, 55},
    {85, 80, 80, 0, 50, 0, 95, 0, 95, 95, 55, 90, 90, 90, 85, 95, 0, 80},
    {95, 105, 105, 0, 75, 0, 85, 0, 110, 95, 95, 110, 105, 105, 105, 95, 0, 105},
    {0, 0, 0, 115, 0, 65, 0, 55, 0, 0, 0, 0, 0, 0, 0, 90, 115, 0},
    {0, 0, 0, 100, 0, 100, 0, 55, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0},
    {5, 14, 15, 7, 0, 0, 0, 0, 55, 0, 1, 45, 25, 12, 25, 0, 30, 5},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {105, 105, 105, 12, 10, 0, 55, 0, 105, 35, 55, 95, 105, 105, 105, 10, 45, 85},
    {65, 75, 70, 9, 0, 0, 0, 0, 65, 0, 15, 55, 85, 85, 85, 0, 35, 55},
    {0, 0, 0, 120, 0, 100, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 120, 0},
    {4, 45, 45, 10, 0, 0, 0, 0, 70, 0, 1, 65, 28, 35, 55, 0, 35, 6},
    {85, 80, 80, 0, 55, 0, 85, 0, 95, 60, 55, 90, 90, 90, 85, 85, 0, 80},
    {0, 0, 0, 0, 55, 0, 25, 0, 0, 95, 0, 0, 0, 0, 0, 55, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {65, 75, 70, 10, 1, 0, 5, 0, 75, 10, 15, 70, 85, 85, 85, 1, 40, 55},
};

bool valid_side(int p) { return p >= 0 && p < 4; }

const _character* officer(const _unit* u) { return valid_side(u->color) ? currentcharacter[u->color] : nullptr; }

bool powered(const _unit* u) { return valid_side(u->color) && player[u->color].powered; }

int power_level(const _character* c, int kind) { return c ? c->powers[kind] : 0; }

// Whether an officer category describes a unit: the kinds of attack for the
// first two, the foot, tires and treads movement types for the next three.
bool category_matches(int cat, const _unit* u) {
  switch (cat) {
    case CAT_DIRECT_ATTACKS: return u->attackkind == ATTACK_DIRECT;
    case CAT_RANGED_ATTACKS: return u->attackkind == ATTACK_RANGED;
    case CAT_LAND_UNITS: return u->movetype == MT_FOOT;
    case CAT_AIR_UNITS: return u->movetype == MT_TIRES;
    case CAT_SEA_UNITS: return u->movetype == MT_TREADS;
  }
  return false;
}

// Only movement categories have a say in defence.
bool defence_matches(int cat, const _unit* u) {
  return (cat == CAT_LAND_UNITS || cat == CAT_AIR_UNITS || cat == CAT_SEA_UNITS) && category_matches(cat, u);
}

void charge_meter(int side, int gain) {
  if (!valid_side(side)) return;
  _player& p = player[side];
  if (!p.powered) p.power += gain;
  const _character* c = currentcharacter[side];
  const int cap = c ? c->powneeded : 0;
  if (p.power > cap) p.power = cap;
}

bool is_ranged(const _unit* u) { return u->attackkind == ATTACK_RANGED; }

// The defender may strike back when it lives, neither side fires from afar,
// and it could attack the attacker itself (ammunition, type rules, an enemy).
bool counter_allowed(const _unit* a, const _unit* d) {
  return !is_ranged(a) && !is_ranged(d) && attackable_unit_here(d, a->tilex, a->tiley, false) == a->code();
}

// A powered officer with the double-shot power may have a ranged unit fire
// again; the chance is taken once per battle.
bool second_volley(const _unit* a, const _unit* d, bool& taken) {
  const int level = power_level(officer(a), POWER_DOUBLE_SHOT);
  if (!powered(a) || taken || level < 1 || !is_ranged(a) || !d->exists) return false;
  taken = true;
  return rand() % 100 < 25 * level;
}

int normalised(int angle) {
  while (angle < 0) angle += 256;
  while (angle > 255) angle -= 256;
  return angle;
}

int target_angle(int dx, int dy) {
  return normalised((int)(std::atan2((double)dy, (double)dx) * 256 / (2 * M_PI)));
}

// Turns an angle one step toward its target the short way round; false when
// it was already within the step.
bool turn_toward(int& angle, int target, int step) {
  // A unit standing still has its angle brought back into range by its
  // drawing; doing the same here keeps the short-way test right when nothing
  // draws the unit between two ticks.
  angle = normalised(angle);
  const int g = angle, t = target;
  if (std::abs(t - g) <= step) return false;
  if ((g < t && t - g < 129) || (g > t && g - t >= 129))
    angle += step;
  else
    angle -= step;
  return true;
}

}  // namespace

int basic_damage(int attacker, int defender) {
  if (attacker < 0 || attacker > 17 || defender < 0 || defender > 17) return 0;
  return base_table[attacker][defender];
}

int defbonus(int x, int y) {
  if (!worldmap.in_bounds(x, y)) return 0;
  const _tile& t = worldmap.tiles[x][y];
  switch (t.set) {
    case SET_LAND:
      switch (t.number) {
        case 2: return 2;  // wood
        case 3: return 1;  // plain
        case 4: return 4;  // mountain
      }
      return 0;
    case SET_SEA: return t.number == 1 ? 1 : 0;  // reef
    case SET_BUILDINGS: return t.is_HQ() ? 4 : 3;
  }
  return 0;
}

void apply_player_bonuses(float& value, const _unit* attacker, const _unit* defender) {
  if (!attacker || !defender) return;
  const _character* a = officer(attacker);
  const _character* d = officer(defender);
  if (a) {
    if (category_matches(a->strength, attacker)) value += 5;
    if (category_matches(a->weakness, attacker)) value -= 5;
  }
  if (d) {
    if (defence_matches(d->strength, defender)) value -= 5;
    if (defence_matches(d->weakness, defender)) value += 5;
  }
  if (powered(attacker)) {
    // int(1 + 0.1 level): only the full level 10 doubles the damage.
    if (attacker->attackkind == ATTACK_DIRECT)
      value *= (int)(1 + 0.1 * power_level(a, POWER_DIRECT));
    else if (attacker->attackkind == ATTACK_RANGED)
      value *= (int)(1 + 0.1 * power_level(a, POWER_RANGED));
  } else {
    value += 2;
  }
  if (powered(defender)) value -= 2;
  if (value < 0) value = 0;
}

float total_damage(const _unit* attacker, const _unit* defender) {
  if (!attacker || !defender) return 0.0f;
  float v = basic_damage(attacker->type, defender->type) * attacker->health / 10;
  const int stars = defender->domain == DOMAIN_AIR ? 0 : defbonus(defender->tilex, defender->tiley);
  apply_player_bonuses(v, attacker, defender);
  return v - v * stars / 10;
}

void do_damage(_unit* attacker, _unit* defender) {
  if (!attacker || !defender) return;
  const float damage = total_damage(attacker, defender);
  attacker->ammo -= 1;
  // Both meters are charged by the value of what was hit: the side that
  // took the blow twice as much as the side that dealt it.
  charge_meter(defender->color, (int)damage * defender->price / 10000);
  charge_meter(attacker->color, (int)damage * defender->price / 20000);
  defender->health -= damage / 10;
  if (defender->health < 0.01f) defender->kill();
}

int attack_sound(int shooter, int target) {
  switch (shooter) {
    case UNIT_ANTI_AIR: return SFX_ANTIAIR;
    case UNIT_ARTILLERY: case UNIT_B_SHIP: case UNIT_MD_TANK: return SFX_MDTANKFIRE;
    case UNIT_B_COPTER: case UNIT_MECH:
      return target == UNIT_B_COPTER || target == UNIT_INFANTRY || target == UNIT_MECH || target == UNIT_T_COPTER
                 ? SFX_AUTOGUN
                 : SFX_MISSILE;
    case UNIT_BOMBER: return SFX_BOMBS;
    case UNIT_CRUISER:
      return target == UNIT_B_COPTER || target == UNIT_BOMBER || target == UNIT_FIGHTER || target == UNIT_T_COPTER
                 ? SFX_AUTOGUN
                 : SFX_MDTANKFIRE;
    case UNIT_FIGHTER: case UNIT_MISSILES: case UNIT_ROCKETS: return SFX_MISSILE;
    case UNIT_SUB: return SFX_TORPEDO;
    case UNIT_TANK: return SFX_TANKFIRE;
  }
  return SFX_AUTOGUN;
}

int shot_kind(int shooter, int target) {
  const bool air = target == UNIT_B_COPTER || target == UNIT_BOMBER || target == UNIT_FIGHTER || target == UNIT_T_COPTER;
  const bool foot = target == UNIT_INFANTRY || target == UNIT_MECH;
  const bool sea = target == UNIT_B_SHIP || target == UNIT_CRUISER || target == UNIT_LANDER || target == UNIT_SUB;
  const bool land = target >= 0 && target <= 17 && !air && !sea;
  switch (shooter) {
    case UNIT_ANTI_AIR: case UNIT_INFANTRY: case UNIT_RECON: return SHOT_BULLETS;
    case UNIT_TANK: case UNIT_MD_TANK: return SHOT_SHELL;
    case UNIT_ARTILLERY: case UNIT_B_SHIP: case UNIT_ROCKETS: return SHOT_ARC;
    case UNIT_BOMBER: return SHOT_BOMBS;
    case UNIT_SUB: return SHOT_TORPEDO;
    case UNIT_FIGHTER: case UNIT_MISSILES: return SHOT_MISSILE;
    case UNIT_B_COPTER: return foot || air ? SHOT_BULLETS : SHOT_MISSILE;
    case UNIT_CRUISER: return air ? SHOT_BULLETS : SHOT_MISSILE;
    case UNIT_MECH: return land && !foot ? SHOT_MISSILE : SHOT_BULLETS;
  }
  return -1;
}

namespace {
// Where the battle under way stands, across its ticks.  Kept in one place so
// that a game ended in the middle of a battle (a mission decided, a quit)
// leaves nothing for the next game's first battle to pick up.
struct battle_progress {
  // rotate_units
  bool turn_first = true;
  int ta = 0, td = 0;
  // battle_attack
  bool volley_first = true;
  int kind = SHOT_BULLETS;
  int trail = -1;
  bool due = true, created = false;
  int rise = 0, offset = 0;
  // do_battle: -1 instant, 0 turning, 1 attack, 2 counter-attack, 3 finished.
  bool first = true;
  int status = 3;
  bool second_taken = false;
};
battle_progress bp;
}  // namespace

void reset_battle() {
  bp = battle_progress{};
  bshot.clear();
}

bool rotate_units(_unit* attacker, _unit* defender, int step) {
  bool& first = bp.turn_first;
  int& ta = bp.ta;
  int& td = bp.td;
  if (!attacker || !defender) return true;
  if (first) {
    ta = target_angle(defender->tilex - attacker->tilex, defender->tiley - attacker->tiley);
    td = target_angle(attacker->tilex - defender->tilex, attacker->tiley - defender->tiley);
    first = false;
  }
  bool turned = turn_toward(attacker->angle, ta, step);
  // Something shelled from afar does not turn toward the gun.
  if (attacker->attackkind == ATTACK_DIRECT) turned = turn_toward(defender->angle, td, step) || turned;
  if (turned) return false;
  first = true;
  return true;
}

bool battle_attack(_unit* shooter, _unit* target) {
  bool& first = bp.volley_first;
  int& kind = bp.kind;
  int& trail = bp.trail;
  bool& due = bp.due;
  bool& created = bp.created;
  int& rise = bp.rise;
  int& offset = bp.offset;
  if (!shooter || !target) return true;
  if (first) {
    trail = -1;
    rise = 0;
    offset = 0;
    due = true;
    created = false;
    const int k = shot_kind(shooter->type, target->type);
    if (k != -1) kind = k;
    if (shooter->type == UNIT_ROCKETS) trail = 20;
    // The Bomber climbs 16 pixels before it drops its load.
    if (shooter->type == UNIT_BOMBER) due = false;
    first = false;
  }
  if (!due) {
    shooter->reposition(0, -1);
    rise++;
    offset--;
    if (rise > 15) due = true;
    return false;
  }
  if (!created) {
    const std::vector<_loc> points = bulletpoints(shooter, target);
    const int shots = rounded_health(shooter->health);
    for (int i = 0; i < shots && !points.empty(); i++) {
      const _loc& p = points[rand() % points.size()];
      create_battleshot(kind, shooter->tilex * MAP_TILE_SIZE + p.x, shooter->tiley * MAP_TILE_SIZE + p.y + offset,
                        target->tilex * MAP_TILE_SIZE + 16, target->tiley * MAP_TILE_SIZE + 16, 3 * i,
                        attack_sound(shooter->type, target->type), trail);
    }
    created = true;
  }
  if (!do_battleshots()) return false;
  if (offset != 0) shooter->reposition(0, -offset);
  first = true;
  return true;
}

int do_battle(_unit* attacker, _unit* defender) {
  bool& first = bp.first;
  int& status = bp.status;
  bool& second_taken = bp.second_taken;
  if (!attacker || !defender) {
    dordebug("do_battle() without two units; nothing happens");
    first = true;
    return 0;
  }
  if (first) {
    status = global.battleanimation == 1 ? 0 : -1;
    second_taken = false;
    first = false;
  }
  switch (status) {
    case 0:
      if (rotate_units(attacker, defender, 5) && rotate_units(attacker, defender, 1)) status = 1;
      return 1;
    case 1:
      if (battle_attack(attacker, defender)) {
        do_damage(attacker, defender);
        status = 3;
        if (defender->health > 0 && counter_allowed(attacker, defender)) status = 2;
        if (second_volley(attacker, defender, second_taken)) status = 1;
      }
      return 1;
    case 2:
      if (battle_attack(defender, attacker)) {
        do_damage(defender, attacker);
        status = 3;
      }
      return 1;
    case -1:
      do_damage(attacker, defender);
      if (defender->health >= 0.01f && counter_allowed(attacker, defender)) do_damage(defender, attacker);
      if (second_volley(attacker, defender, second_taken)) do_damage(attacker, defender);
      status = 3;
      return 1;
  }
  attacker->ready = 0;
  first = true;
  return 0;
}
