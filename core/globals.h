// Constants and value families shared by every module.
#pragma once

constexpr int MAP_TILE_SIZE = 32;
constexpr int XTILES = 20;
constexpr int YTILES = 15;
constexpr int MAP_MAX_L = 50;
constexpr int MAP_MAX_H = 50;

// Main-loop modes, held in _globals::mode.
enum {
  LOOP_QUIT = -1,
  LOOP_MENU = 0,
  LOOP_PLAY = 1,
  LOOP_MAPEDIT = 2,
  LOOP_PLAYEREDIT = 3,
  LOOP_WINNER = 4,
  LOOP_INTRO = 5,
  LOOP_MISSION = 6,
  LOOP_TRANSITION = 8,
};

// Player colours.
enum { PCOLOR_RED = 0, PCOLOR_BLUE = 1, PCOLOR_GREEN = 2, PCOLOR_YELLOW = 3 };

// Tile sets (5 is the map editor's unit palette, not a tile set).
enum { SET_LAND = 0, SET_RIVER = 1, SET_SEA = 2, SET_SHOAL = 3, SET_BUILDINGS = 4, SET_SPECIAL = 6 };

// Unit types, in alphabetical order of their names.
enum {
  UNIT_ANTI_AIR = 0,
  UNIT_APC,
  UNIT_ARTILLERY,
  UNIT_B_COPTER,
  UNIT_B_SHIP,
  UNIT_BOMBER,
  UNIT_CRUISER,
  UNIT_FIGHTER,
  UNIT_INFANTRY,
  UNIT_LANDER,
  UNIT_MD_TANK,
  UNIT_MECH,
  UNIT_MISSILES,
  UNIT_RECON,
  UNIT_ROCKETS,
  UNIT_SUB,
  UNIT_T_COPTER,
  UNIT_TANK,
};
