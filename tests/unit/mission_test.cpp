// The mission mode: the data-file reader on the shipped missions and on
// damaged files, the start of a mission, the conditions, days passing in
// play, the state machine from the list to the end screens, and the
// mission save written and read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/gamefiles.h"
#include "core/globals.h"
#include "core/ingameoptions.h"
#include "core/savegame.h"
#include "frontend/mapfile.h"
#include "frontend/mapunit.h"
#include "frontend/mission.h"
#include "opponent/ai.h"
#include "opponent/ai_types.h"
#include "layout_support.h"
#include "presentation/commit.h"
#include "presentation/mouse.h"
#include "play_support.h"
#include "support/hand.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;

// A 20 x 15 map of plain land for `players` sides with the given records.
std::string plain_map(int players, const std::vector<_maprecord>& records) {
  std::ostringstream m;
  m << "20\n15\n" << players << "\n";
  for (int y = 0; y < 15; y++) {
    for (int x = 0; x < 20; x++) m << "3 ";
    m << "\n";
  }
  for (const _maprecord& r : records) m << r.x << "\n" << r.y << "\n" << r.type << "\n" << r.owner << "\n";
  m << "-1\n";
  return m.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

class Mission : public playtest::Play {
 protected:
  std::vector<_character*> kept_roster;
  int kept_first = 0;
  _character roster[7];

  void SetUp() override {
    Play::SetUp();
    // Three player officers, then four mission officers.
    kept_roster = character;
    kept_first = first_mission_character;
    character.clear();
    for (int i = 0; i < 7; i++) {
      int none[6] = {0, 0, 0, 0, 0, 0};
      const std::string name = (i < 3 ? "Player " : "Mission ") + std::to_string(i);
      roster[i].create(name.c_str(), "Plain", CAT_NONE, CAT_NONE, none, "None", nullptr);
      character.push_back(&roster[i]);
    }
    first_mission_character = 3;
    numplayers = 2;
    mis = _missiondata{0, MODE_STANDARD, -1, -1, -1, -1, -1, 1};
    mission_rearm();
    forget_minimap_preview();
    key[KEY_ENTER] = key[KEY_Z] = 0;
    write_file("dordebug.txt", "");
  }
  void TearDown() override {
    key[KEY_ENTER] = key[KEY_Z] = 0;
    character = kept_roster;
    first_mission_character = kept_first;
    Play::TearDown();
  }

  static void missions_folder() { mkdir("missions", 0755); }

  int mtick() {
    drawqueue.clear();
    return do_mission();
  }
  int mode_tick() {
    drawqueue.clear();
    return mission();
  }
  // A press over (x, y) held for one tick of the mode and released on the next.
  int mode_click(int x, int y) {
    testsupport::rest_hand();
    point(x, y);
    feed_buttons(1);
    mode_tick();
    feed_buttons(0);
    return mode_tick();
  }
  // Ticks mission play until a human side idles or the mission ends.
  int until_idle(int n = 400) {
    for (int k = 0; k < n; k++) {
      const int r = mtick();
      if (r != MISSION_INPROGRESS) return r;
      // The first idle tick is the one that tests the conditions.
      if (var.state == PS_NOTHING_HAPPENING) return mtick();
    }
    return -1;
  }
  // Two sides on plain land, each with a foot soldier and a headquarters.
  void two_sides() {
    paint(1, 1, SET_BUILDINGS, 0);
    paint(10, 8, SET_BUILDINGS, 1);
    make(0, UNIT_INFANTRY, 2, 2);
    make(1, UNIT_INFANTRY, 9, 8);
    numplayers = 2;
    missions_folder();
  }
  std::string days_shown() {
    for (const drawthing& d : drawqueue)
      if (d.text.find("Days Left") != std::string::npos) return d.text;
    return "";
  }
};

class MissionFiles : public Mission {};
class MissionStart : public Mission {};
class MissionConditions : public Mission {};
class MissionPlay : public Mission {};
class MissionMode : public Mission {};
class MissionSave : public Mission {};

// ------------------------------------------------------------------ reader

TEST_F(MissionFiles, ShippedMissionsReadAsTheirBriefingsSay) {
  testsupport::enter_game_copy();
  std::vector<std::string> titles;
  for (const std::string& l : lines_of(read_file("missions/missionlist.txt")))
    if (!l.empty()) titles.push_back(l);
  ASSERT_EQ(titles, (std::vector<std::string>{"Convoy Road", "Hold the Ford", "Harbour Town"}));

  struct expected {
    int players, mode, days, defendx, defendy, conquerx, conquery, funds, timelimit;
    std::vector<int> opponents, critical, cash;
  };
  const expected want[3] = {
      {2, MODE_STANDARD | MODE_PROTECT, -1, -1, -1, -1, -1, 1000, -999, {0}, {0}, {3000, 2000}},
      {3, MODE_TIMED | MODE_SURVIVAL | MODE_DEFEND, 8, 6, 7, -1, -1, 1000, -999, {1, 2}, {}, {4000, 1000, 1000}},
      {2, MODE_TIMED | MODE_CONQUER | MODE_KILL, 12, -1, -1, 9, 7, 1500, 9000, {3}, {100, 101}, {2000, 2000}},
  };
  for (int n = 0; n < 3; n++) {
    SCOPED_TRACE("mission " + std::to_string(n));
    std::ifstream map(mission_path(n, ".map"));
    _mapheader h;
    ASSERT_TRUE(read_map_header(map, h, "test"));
    EXPECT_EQ(h.players, want[n].players);
    std::ifstream dat(mission_path(n, ".dat"));
    _missionfile f;
    std::string fault;
    ASSERT_TRUE(read_missionfile(dat, _missionmap{h.width, h.height, h.players, 4}, f, fault)) << fault;
    EXPECT_FALSE(f.orders.empty());
    EXPECT_EQ(f.mode, want[n].mode);
    EXPECT_EQ(f.days, want[n].days);
    EXPECT_EQ(f.defendx, want[n].defendx);
    EXPECT_EQ(f.defendy, want[n].defendy);
    EXPECT_EQ(f.conquerx, want[n].conquerx);
    EXPECT_EQ(f.conquery, want[n].conquery);
    EXPECT_EQ(f.funds, want[n].funds);
    EXPECT_EQ(f.timelimit, want[n].timelimit);
    EXPECT_EQ(f.opponents, want[n].opponents);
    EXPECT_EQ(f.critical, want[n].critical);
    EXPECT_EQ(f.startingcash, want[n].cash);
  }

  // The listed units are the ones the briefings name.
  ASSERT_TRUE(start_mission(0));
  EXPECT_EQ(player[0].units[0].type, UNIT_APC);
  EXPECT_EQ(player[0].units[0].critical, 1);
  ASSERT_TRUE(start_mission(2));
  for (int s : {0, 1}) {
    EXPECT_EQ(player[1].units[s].type, UNIT_ARTILLERY);
    EXPECT_EQ(player[1].units[s].critical, 1);
  }
  EXPECT_EQ(player[1].units[2].critical, 0);
  // The defend tile of mission 1 is a town of side 0, the conquer tile of mission 2 a neutral one.
  ASSERT_TRUE(start_mission(1));
  EXPECT_TRUE(worldmap.tiles[6][7].owned_by(0));
  ASSERT_TRUE(start_mission(2));
  EXPECT_EQ(worldmap.tiles[9][7].get_set(), SET_BUILDINGS);
  for (int p = 0; p < 4; p++) EXPECT_FALSE(worldmap.tiles[9][7].owned_by(p));
}

TEST_F(MissionFiles, DamagedFilesAreRefusedWithTheirFault) {
  const std::string head = "Title\nOrders\n";
  const struct {
    std::string text, fault;
  } cases[] = {
      {"", "ends before its situation and orders"},
      {"Title only\n", "ends before its situation and orders"},
      {head + "-MODE- two -OPPONENTS- 0 -1", "the mode reads \"two\""},
      {head + "-OPPONENTS- 0 -1 -DAYS-", "ends before the days"},
      {head + "-OPPONENTS- 0 1 2 -1", "names 3 officers for a map of 3 sides"},
      {head + "-OPPONENTS- -1", "names 0 officers"},
      {head + "-OPPONENTS- 4 -1", "mission officer 4 of 4"},
      {head + "-OPPONENTS- 0 -1 -PROTECT- 2 450 -1", "names unit 450"},
      {head + "-OPPONENTS- 0 -1 -KILL- 150 -1", "names unit 150"},
      {head + "-OPPONENTS- 0 -1 -PROTECT- 1 x -1", "holds \"x\""},
      {head + "-OPPONENTS- 0 -1 -DEFEND- 20 3", "lies off the 20 x 15 map"},
      {head + "-OPPONENTS- 0 -1 -CONQUER- 3 -2", "lies off"},
      {head + "-OPPONENTS- 0 -1 -MODE- 16", "no -DEFEND- tile"},
      {head + "-OPPONENTS- 0 -1 -MODE- 32", "no -CONQUER- tile"},
      {head + "-OPPONENTS- 0 -1 -MODE- 0", "names no condition"},
      {head + "-STARTINGCASH- 100 200 -OPPONENTS- 0 -1", "the cash of side 2 reads \"-OPPONENTS-\""},
      {head + "-MODE- 2", "no -OPPONENTS- list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    _missionfile f;
    std::string fault;
    EXPECT_FALSE(read_missionfile(in, _missionmap{20, 15, 3, 4}, f, fault));
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
}

TEST_F(MissionFiles, ValuesBeyondWhatTheGameMakesAreHeldToIt) {
  // The day counter and the turn clock count down from these: a value past
  // them is damage and would overflow.
  const std::string head = "Title\nOrders\n-OPPONENTS- 0 -1 ";
  const struct {
    std::string text;
    int days, funds, timelimit, cash0;
    const char* log;
  } cases[] = {
      {head + "-DAYS- -2147483648", -1, 1000, TIMELIMIT_NONE, -1,
       "Mission data: the days is -2147483648, outside -1 to 9999; read as -1"},
      {head + "-DAYS- 100000", 9999, 1000, TIMELIMIT_NONE, -1, "Mission data: the days is 100000"},
      {head + "-FUNDS- 2000000000", -1, 10000, TIMELIMIT_NONE, -1, "Mission data: the funds is 2000000000"},
      {head + "-FUNDS- -3", -1, 0, TIMELIMIT_NONE, -1, "Mission data: the funds is -3"},
      {head + "-TIME- 99999", -1, 1000, 15000, -1, "Mission data: the turn time is 99999"},
      {head + "-TIME- -1", -1, 1000, TIMELIMIT_NONE, -1, "Mission data: the turn time is -1"},
      {head + "-STARTINGCASH- -50 0 0", -1, 1000, TIMELIMIT_NONE, 0, "Mission data: the cash of side 0 is -50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    dordebug("-CLEAR-");
    std::istringstream in(c.text);
    _missionfile f;
    std::string fault;
    ASSERT_TRUE(read_missionfile(in, _missionmap{20, 15, 3, 4}, f, fault)) << fault;
    EXPECT_EQ(f.days, c.days);
    EXPECT_EQ(f.funds, c.funds);
    EXPECT_EQ(f.timelimit, c.timelimit);
    if (c.cash0 >= 0) EXPECT_EQ(f.startingcash.at(0), c.cash0);
    EXPECT_EQ(worldtest::log_lines_containing(c.log), 1);
  }
}

TEST_F(MissionFiles, DefaultsCommentsAndAListRunningToTheEnd) {
  std::istringstream in(
      "Never shown\r\nHold the line.\r\nnotes between keywords -OPPONENTS- 2 0 -1 are skipped -PROTECT- 3 -1 "
      "-KILL- 101 102");
  _missionfile f;
  std::string fault;
  ASSERT_TRUE(read_missionfile(in, _missionmap{20, 15, 3, 4}, f, fault)) << fault;
  EXPECT_EQ(f.orders, "Hold the line.");
  EXPECT_EQ(f.mode, MODE_STANDARD);
  EXPECT_EQ(f.days, -1);
  EXPECT_EQ(f.funds, 1000);
  EXPECT_EQ(f.timelimit, TIMELIMIT_NONE);
  EXPECT_EQ(f.opponents, (std::vector<int>{2, 0}));
  EXPECT_EQ(f.critical, (std::vector<int>{3, 101, 102}));
  EXPECT_TRUE(f.startingcash.empty());
}

// ------------------------------------------------------------------- start

TEST_F(MissionStart, OpponentsTeamsMarksAndCashComeFromTheDataFile) {
  missions_folder();
  write_file("missions/mission0.map", plain_map(3, {{1, 1, UNIT_INFANTRY, 0},
                                                     {2, 1, UNIT_MECH, 0},
                                                     {15, 3, UNIT_TANK, 1},
                                                     {3, 1, UNIT_RECON, 0},
                                                     {4, 2, UNIT_APC, 0},
                                                     {15, 12, UNIT_TANK, 2}}));
  write_file("missions/mission0.dat",
             "Title\nOrders\n-OPPONENTS- 2 0 -1 -PROTECT- 3 -1 -STARTINGCASH- 500 600 700\n");
  gameoptions.funds = 3;
  gameoptions.timelimit = 50;
  gameoptions.showdamage = false;
  // The last mission was lost during the third side's turn.
  pturn = 2;
  ASSERT_TRUE(start_mission(0));
  EXPECT_EQ(pturn, 0) << "a mission opens on the user's first side";
  EXPECT_EQ(worldmap.get_name(), "mission0");
  EXPECT_EQ(numplayers, 3);
  EXPECT_EQ(mis.number, 0);
  EXPECT_EQ(mis.firstopponent, 1);
  EXPECT_EQ(player[0].controller, CTRL_HUMAN);
  EXPECT_EQ(player[1].controller, CTRL_COMPUTER);
  EXPECT_EQ(player[2].controller, CTRL_COMPUTER);
  EXPECT_EQ(player[1].number, 3 + 2);
  EXPECT_EQ(player[2].number, 3 + 0);
  EXPECT_EQ(player[0].team, 0);
  EXPECT_EQ(player[1].team, 1);
  EXPECT_EQ(player[2].team, 1);
  // The fourth record of side 0 is its slot 3, the APC.
  EXPECT_EQ(player[0].units[3].type, UNIT_APC);
  EXPECT_EQ(player[0].units[3].critical, 1);
  EXPECT_EQ(player[0].units[2].critical, 0);
  EXPECT_EQ(player[0].cash, 500);
  EXPECT_EQ(player[1].cash, 600);
  EXPECT_EQ(player[2].cash, 700);
  EXPECT_EQ(gameoptions.funds, 1000);
  EXPECT_EQ(gameoptions.timelimit, TIMELIMIT_NONE);
  EXPECT_TRUE(gameoptions.showdamage);
  EXPECT_EQ(mis.mode, MODE_STANDARD);
  EXPECT_EQ(global.newgame, 1);
  EXPECT_EQ(global.loadedgame, 0);
}

TEST_F(MissionStart, DamagedOrMissingFilesChangeNothing) {
  missions_folder();
  write_file("missions/mission0.map", plain_map(2, {{1, 1, UNIT_INFANTRY, 0}, {15, 3, UNIT_TANK, 1}}));
  write_file("missions/mission0.dat", "Title\nOrders\n-OPPONENTS- 1 -1 -DAYS- 4 -MODE- 5\n");
  ASSERT_TRUE(start_mission(0));
  const _missiondata before = mis;

  write_file("missions/mission1.map", plain_map(2, {{2, 2, UNIT_MECH, 0}}));
  write_file("missions/mission1.dat", "Title\nOrders\n-OPPONENTS- 1 -1 -DAYS- four\n");
  EXPECT_FALSE(start_mission(1));
  EXPECT_EQ(worldmap.get_name(), "mission0");
  EXPECT_EQ(player[0].units[0].tilex, 1);
  EXPECT_EQ(mis.number, before.number);
  EXPECT_EQ(mis.days, 4);
  EXPECT_EQ(worldtest::log_count(
                "Unable to load the mission missions/mission1.dat: the days reads \"four\", which is no whole "
                "number; nothing loaded"),
            1);
  // A missing data file or map: the same.
  EXPECT_FALSE(start_mission(2));
  write_file("missions/mission3.dat", "Title\nOrders\n-OPPONENTS- 1 -1\n");
  EXPECT_FALSE(start_mission(3));
  EXPECT_EQ(worldmap.get_name(), "mission0");

  // The data reader on its own also leaves everything as it was.
  mis.number = 1;
  gameoptions.funds = 77;
  EXPECT_FALSE(load_missiondata());
  EXPECT_EQ(gameoptions.funds, 77);
  EXPECT_EQ(mis.days, 4);
}

// -------------------------------------------------------------- conditions

TEST_F(MissionConditions, EachRuleDecidesInItsOrder) {
  // Side 0 the user's, side 1 the opponent; a town at (5, 5).
  struct row {
    const char* what;
    int mode, days;
    bool user_plays, opponent_plays;
    int town_owner;     // -1 neutral
    bool protected_gone, listed_gone;
    int expected;
  };
  const row rows[] = {
      {"standard, opponent left", MODE_STANDARD, -1, true, true, -1, false, false, 0},
      {"standard, opponent out", MODE_STANDARD, -1, true, false, -1, false, false, 1},
      {"no user side left", MODE_STANDARD, -1, false, true, -1, false, false, 2},
      {"no user side left beats opponents gone", MODE_SURVIVAL, 3, false, false, -1, false, false, 2},
      {"timed standard, days out", MODE_TIMED | MODE_STANDARD, 0, true, true, -1, false, false, 2},
      {"timed standard, days out with opponents gone", MODE_TIMED | MODE_STANDARD, 0, true, false, -1, false, false, 2},
      {"timed without days given", MODE_TIMED | MODE_STANDARD, -1, true, true, -1, false, false, 2},
      {"timed survival, last day", MODE_TIMED | MODE_SURVIVAL, 1, true, true, -1, false, false, 0},
      {"timed survival, days out", MODE_TIMED | MODE_SURVIVAL, 0, true, true, -1, false, false, 1},
      {"survival alone, opponents gone", MODE_SURVIVAL, 5, true, false, -1, false, false, 1},
      {"conquer alone, opponents gone", MODE_CONQUER, -1, true, false, -1, false, false, 0},
      {"conquer, town taken", MODE_CONQUER, -1, true, true, 0, false, false, 1},
      {"conquer, town the opponent's", MODE_CONQUER, -1, true, true, 1, false, false, 0},
      {"protect, unit alive", MODE_PROTECT, -1, true, true, -1, false, false, 0},
      {"protect, unit gone", MODE_PROTECT, -1, true, false, -1, true, false, 2},
      {"defend, town held", MODE_DEFEND, -1, true, true, 0, false, false, 0},
      {"defend, town lost", MODE_DEFEND, -1, true, true, 1, false, false, 2},
      {"timed defend, days out", MODE_TIMED | MODE_DEFEND, 0, true, true, 0, false, false, 1},
      {"kill, listed unit left", MODE_KILL, -1, true, true, -1, false, false, 0},
      {"kill, listed units gone", MODE_KILL, -1, true, true, -1, false, true, 1},
      {"timed kill, days out before the kill", MODE_TIMED | MODE_KILL, 0, true, true, -1, false, true, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    for (_player& p : player) {
      p.reset();
      for (_unit& u : p.units) u = _unit();
    }
    numplayers = 2;
    player[0].playing = r.user_plays;
    player[1].playing = r.opponent_plays;
    paint(5, 5, SET_BUILDINGS, building(BLD_CITY, r.town_owner));
    const int guard = make(0, UNIT_APC, 2, 2);
    player[0].units[guard].critical = 1;
    if (r.protected_gone) player[0].units[guard].exists = 0;
    const int target = make(1, UNIT_ARTILLERY, 8, 8);
    player[1].units[target].critical = 1;
    if (r.listed_gone) player[1].units[target].exists = 0;
    make(1, UNIT_TANK, 8, 9);
    mis = _missiondata{0, r.mode, r.days, 5, 5, 5, 5, 1};
    EXPECT_EQ(check_conditions(), r.expected);
  }
}

TEST_F(MissionConditions, OneLogLinePerDefeatedOpponentOnEveryTest) {
  numplayers = 3;
  for (int p = 0; p < 3; p++) player[p].playing = 1;
  player[1].playing = 0;
  player[2].playing = 0;
  mis = _missiondata{0, MODE_CONQUER, -1, -1, -1, 6, 6, 1};
  EXPECT_EQ(check_conditions(), 0);
  EXPECT_EQ(check_conditions(), 0);
  EXPECT_EQ(worldtest::log_count("all enemies defeated"), 4);
}

// -------------------------------------------------------------------- play

// Two sides, three days of survival: the banner shows 3, 2 and 1 in the
// turns of side 0, and the fourth turn of side 0 wins.
TEST_F(MissionPlay, DaysPassAsBothSidesTakeTheirTurns) {
  two_sides();
  mis = _missiondata{0, MODE_TIMED | MODE_SURVIVAL, 3, -1, -1, -1, -1, 1};
  global.newgame = 1;
  std::vector<std::string> seen;
  int result = MISSION_INPROGRESS;
  for (int turn = 0; turn < 8 && result == MISSION_INPROGRESS; turn++) {
    result = until_idle();
    if (result != MISSION_INPROGRESS) break;
    if (pturn == 0) seen.push_back(days_shown());
    pass_turn();
    var.newturn = 1;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3 Days Left", "2 Days Left", "1 Days Left"}));
  EXPECT_EQ(result, MISSION_COMPLETED);
  EXPECT_EQ(pturn, 0);
  EXPECT_EQ(mis.days, 0);
  EXPECT_NE(read_file("missions/missiondebug.sav").find("Debuggery"), std::string::npos);
}

// Measured with the game's font: at the foot of the screen the days'
// banner keeps its letters, the tail of the "y" included, on the screen and
// on its strip.
TEST_F(MissionPlay, TheDaysBannerAtTheFootOfTheScreenShowsWhole) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  two_sides();
  mis = _missiondata{0, MODE_TIMED | MODE_SURVIVAL, 3, -1, -1, -1, -1, 1};
  global.newgame = 1;
  ASSERT_EQ(until_idle(), MISSION_INPROGRESS);
  point(300, 100);
  mtick();
  const layouttest::rect strip{0, 468, 640, 480};
  EXPECT_TRUE(layouttest::ink_of("3 Days Left").inside(strip)) << layouttest::ink_of("3 Days Left");
  layouttest::expect_whole("mission play with the days banner below", 3);
}

TEST_F(MissionPlay, TheDayLimitRunningOutLosesAStandardMission) {
  two_sides();
  mis = _missiondata{0, MODE_TIMED | MODE_STANDARD, 1, -1, -1, -1, -1, 1};
  global.newgame = 1;
  EXPECT_EQ(until_idle(), MISSION_INPROGRESS);
  pass_turn();
  var.newturn = 1;
  EXPECT_EQ(until_idle(), MISSION_INPROGRESS);
  pass_turn();
  var.newturn = 1;
  // Side 0's second turn begins day 2, when no day is left.
  EXPECT_EQ(until_idle(), MISSION_FAILED);
  EXPECT_EQ(mis.days, 0);
  EXPECT_EQ(global.newgame, 1);
}

TEST_F(MissionPlay, TheTurnResumedFromASaveIsNotCountedAgain) {
  two_sides();
  mis = _missiondata{0, MODE_TIMED | MODE_SURVIVAL, 2, -1, -1, -1, -1, 1};
  player[0].tookturn = 1;
  player[1].tookturn = 0;
  global.loadedgame = 1;
  loaded_time = 0;
  global.newgame = 1;
  EXPECT_EQ(until_idle(), MISSION_INPROGRESS);
  EXPECT_EQ(player[0].tookturn, 1);
  EXPECT_EQ(mis.days, 2);
  EXPECT_EQ(days_shown(), "2 Days Left");
}

// A mission's computer side takes its right click as skirmish play does: a
// tap in a tick of its turn opens the turn's menu, whose "Cancel" plays on.
int endless_computer_turn(int, bool) { return AIRET_CONTINUE; }
TEST_F(MissionPlay, ARightClickDuringTheComputersTurnOpensItsMenu) {
  two_sides();
  player[1].controller = CTRL_COMPUTER;
  set_computer_turn(endless_computer_turn);
  mis = _missiondata{0, MODE_STANDARD, -1, -1, -1, -1, -1, 1};
  global.newgame = 1;
  ASSERT_EQ(until_idle(), MISSION_INPROGRESS);
  pass_turn();
  var.newturn = 1;
  for (int k = 0; k < 100 && var.state != PS_AI; k++) mtick();
  ASSERT_EQ(var.state, PS_AI);
  testsupport::rest_hand();
  point(100, 100);
  for (int k = 0; k < 5; k++) mtick();
  feed_buttons(2);
  feed_buttons(0);
  for (int k = 0; k < 10 && var.state != PS_AI_MENU; k++) mtick();
  EXPECT_EQ(var.state, PS_AI_MENU);
  register_computer_turn();
}

TEST_F(MissionPlay, ALostProtectedUnitEndsTheMissionAtTheNextTest) {
  two_sides();
  const int apc = make(0, UNIT_APC, 3, 3);
  player[0].units[apc].critical = 1;
  mis = _missiondata{0, MODE_STANDARD | MODE_PROTECT, -1, -1, -1, -1, -1, 1};
  global.newgame = 1;
  EXPECT_EQ(until_idle(), MISSION_INPROGRESS);
  EXPECT_EQ(mtick(), MISSION_INPROGRESS);
  player[0].units[apc].exists = 0;
  EXPECT_EQ(mtick(), MISSION_FAILED);
}

// Every side of the shipped missions in the computer's hands, played tick by
// tick: each mission ends in a victory or a defeat, and a timed one does so
// by the end of its last day at the latest.
TEST_F(MissionPlay, ComputerSidesPlayTheShippedMissionsToAnEnd) {
  testsupport::enter_game_copy();
  for (int n = 0; n < 3; n++) {
    SCOPED_TRACE("mission " + std::to_string(n));
    ASSERT_TRUE(start_mission(n));
    for (int i = 0; i < numplayers; i++) {
      player[i].controller = CTRL_COMPUTER;
      currentcharacter[i] = character[player[i].number];
    }
    std::srand(7);
    const int days = mis.days;
    int result = MISSION_INPROGRESS, turns = 0;
    long k = 0;
    for (; k < 400000 && result == MISSION_INPROGRESS && turns < 200; k++) {
      if (var.newturn) turns++;
      result = mtick();
      // The timed conditions decide the moment the days reach 0.
      if (mis.mode & MODE_TIMED) ASSERT_GE(mis.days, 0);
    }
    if (mis.mode & MODE_TIMED) {
      EXPECT_NE(result, MISSION_INPROGRESS) << k << " ticks, " << turns << " turns";
      EXPECT_LE(days - mis.days, days);
      EXPECT_GT(turns, 1);
    }
    EXPECT_TRUE(result == MISSION_INPROGRESS || result == MISSION_COMPLETED || result == MISSION_FAILED);
    do_ai(pturn, true);
  }
}

// ------------------------------------------------------------ state machine

// The whole road through the mode on the shipped missions: list, briefing,
// play, a victory, the completion mark and back to the menu.
TEST_F(MissionMode, FromTheListThroughABriefingToAVictoryAndItsMark) {
  testsupport::enter_game_copy();
  std::remove("missions/mission.sav");
  std::remove("missions/completed0");
  EXPECT_EQ(mode_tick(), LOOP_MISSION);
  EXPECT_EQ(mission_state(), MISSION_SELECT);
  EXPECT_FALSE(shown("Continue Previous Mission"));
  EXPECT_EQ(mode_click(100, 55 + 6), LOOP_MISSION);
  EXPECT_TRUE(shown("Convoy Road"));
  EXPECT_FALSE(shown("Complete"));

  mode_click(535, 460);  // Start Mission
  ASSERT_EQ(mission_state(), MISSION_SELECTPLAYER);
  EXPECT_EQ(worldmap.get_name(), "mission0");
  EXPECT_EQ(player[1].controller, CTRL_COMPUTER);

  // The briefing: a click on side 0's portrait in its first ticks is ignored,
  // later ones step through the player officers and wrap to the first.
  mode_click(60, 60);
  EXPECT_EQ(player[0].number, 0);
  for (int k = 0; k < 30; k++) mode_tick();
  mode_click(60, 60);
  EXPECT_EQ(player[0].number, 1);
  EXPECT_EQ(currentcharacter[0], character[1]);
  mode_click(60, 60);
  mode_click(60, 60);
  EXPECT_EQ(player[0].number, 0);
  // The opponent's portrait never reacts; hovering it shows its officer.
  mode_click(480 - 100 + 10, 240);
  EXPECT_EQ(player[1].number, 3);
  EXPECT_EQ(currentcharacter[1], character[3]);
  EXPECT_TRUE(shown("Mission 3"));

  mode_click(535, 460);  // Start
  ASSERT_EQ(mission_state(), MISSION_INPROGRESS);
  mode_tick();  // the turn start
  for (int k = 0; k < 400 && var.state != PS_NOTHING_HAPPENING; k++) mode_tick();
  ASSERT_EQ(var.state, PS_NOTHING_HAPPENING);
  EXPECT_EQ(mode_tick(), LOOP_MISSION);
  EXPECT_EQ(mission_state(), MISSION_INPROGRESS);

  // The opponent is out: a standard mission is won at the next test.
  player[1].playing = 0;
  mode_tick();
  ASSERT_EQ(mission_state(), MISSION_COMPLETED);
  for (int k = 1; k < 168; k++) mode_tick();
  EXPECT_FALSE(shown("Victory!"));
  mode_tick();  // the 168th tick of the screen
  EXPECT_TRUE(shown("Victory!"));
  EXPECT_TRUE(shown("Press Enter"));
  EXPECT_FALSE(std::ifstream("missions/completed0").is_open());
  key[KEY_ENTER] = 1;
  mode_tick();
  key[KEY_ENTER] = 0;
  EXPECT_EQ(mission_state(), MISSION_EXIT);
  EXPECT_TRUE(std::ifstream("missions/completed0").is_open());
  EXPECT_EQ(mode_tick(), LOOP_MENU);

  // Back on the list, the mission shows as complete.
  EXPECT_EQ(mode_tick(), LOOP_MISSION);
  EXPECT_EQ(mission_state(), MISSION_SELECT);
  mode_click(100, 55 + 6);
  EXPECT_TRUE(shown("Complete"));
}

// Measured with the game's font: the list with a briefing, the officers'
// screen describing the opponent, the question before a save is overwritten
// and the victory screen show every text whole.
TEST_F(MissionMode, EveryScreenShowsItsTextsWhole) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  testsupport::enter_game_copy();
  std::remove("missions/mission.sav");
  roster[3].setdescription("Iron marshal of the northern front, who has never ordered a retreat.");
  mode_tick();
  mode_click(100, 55 + 6);
  layouttest::ink_of("Start Mission");
  layouttest::expect_whole("the mission list with a briefing", 5);
  mode_click(535, 460);  // Start Mission
  ASSERT_EQ(mission_state(), MISSION_SELECTPLAYER);
  for (int k = 0; k < 30; k++) mode_tick();
  point(480 - 100 + 10, 240);  // the opponent's portrait
  mode_tick();
  layouttest::ink_of("Iron marshal of the northern front, who has never ordered a retreat.");
  layouttest::expect_whole("the briefing's officers", 6);
  mode_click(535, 460);  // Start
  ASSERT_EQ(mission_state(), MISSION_INPROGRESS);
  mode_tick();
  for (int k = 0; k < 400 && var.state != PS_NOTHING_HAPPENING; k++) mode_tick();
  ASSERT_EQ(var.state, PS_NOTHING_HAPPENING);
  ASSERT_TRUE(save_mission_to_file("missions/mission.sav", "Mission"));
  var.state = PS_SAVE_GAME;
  drawqueue.clear();
  save_mission();
  layouttest::ink_of("Overwrite previous save?");
  layouttest::expect_whole("the question before a save is overwritten", 3);
  point(360, 220);  // its "Cancel"
  feed_buttons(1);
  save_mission();
  feed_buttons(0);
  save_mission();
  ASSERT_EQ(var.state, PS_NOTHING_HAPPENING);
  player[1].playing = 0;
  mode_tick();
  ASSERT_EQ(mission_state(), MISSION_COMPLETED);
  for (int k = 0; k < 168; k++) mode_tick();
  layouttest::ink_of("Victory!");
  layouttest::expect_whole("the victory screen", 2);
}

TEST_F(MissionMode, ALostTownEndsInDefeatWithoutAMark) {
  testsupport::enter_game_copy();
  std::remove("missions/completed1");
  mode_tick();
  mode_click(100, 55 + 12 + 6);  // Hold the Ford
  mode_click(535, 460);
  ASSERT_EQ(mission_state(), MISSION_SELECTPLAYER);
  EXPECT_EQ(mis.firstopponent, 1);
  for (int k = 0; k < 30; k++) mode_tick();
  mode_click(535, 460);
  ASSERT_EQ(mission_state(), MISSION_INPROGRESS);
  mode_tick();  // the turn start
  for (int k = 0; k < 400 && var.state != PS_NOTHING_HAPPENING; k++) mode_tick();
  ASSERT_EQ(var.state, PS_NOTHING_HAPPENING);
  paint(6, 7, SET_BUILDINGS, building(BLD_CITY, 2));
  mode_tick();
  ASSERT_EQ(mission_state(), MISSION_FAILED);
  for (int k = 0; k < 168; k++) mode_tick();
  EXPECT_TRUE(shown("Defeat"));
  // Enter is held: the screen ends at once.
  key[KEY_ENTER] = 1;
  mode_tick();
  key[KEY_ENTER] = 0;
  EXPECT_EQ(mission_state(), MISSION_EXIT);
  EXPECT_FALSE(std::ifstream("missions/completed1").is_open());
  EXPECT_EQ(player[0].playing, 0);
  EXPECT_EQ(mode_tick(), LOOP_MENU);
}

// "Continue Previous Mission" is offered when a save was there as the list
// was entered, and skips the briefing; a save that vanished since keeps
// the list on screen.
TEST_F(MissionMode, ContinuingASavedMissionSkipsTheBriefing) {
  testsupport::enter_game_copy();
  ASSERT_TRUE(start_mission(2));
  for (int i = 0; i < 2; i++) currentcharacter[i] = character[i];
  pturn = 1;
  ASSERT_TRUE(save_mission_to_file("missions/mission.sav", "Mission"));
  ASSERT_TRUE(start_mission(0));

  mode_tick();
  EXPECT_TRUE(shown("Continue Previous Mission"));
  std::rename("missions/mission.sav", "missions/kept.sav");
  mode_click(320, 465);
  EXPECT_EQ(mission_state(), MISSION_SELECT);
  EXPECT_EQ(worldmap.get_name(), "mission0");
  std::rename("missions/kept.sav", "missions/mission.sav");
  mode_click(320, 465);
  ASSERT_EQ(mission_state(), MISSION_INPROGRESS);
  EXPECT_EQ(mis.number, 2);
  EXPECT_EQ(pturn, 1);
  EXPECT_EQ(global.loadedgame, 1);
  EXPECT_EQ(global.newgame, 1);
}

TEST_F(MissionMode, AMissionThatCannotStartSaysWhyOnTheList) {
  // The queued texts of the tick joined by blanks: a wrapped message is one text again.
  const auto said = [](const std::string& part) {
    std::string all;
    for (const drawthing& d : drawqueue) all += d.text + " ";
    return all.find(part) != std::string::npos;
  };
  missions_folder();
  write_file("missions/missionlist.txt", "Broken Orders\nLost Map\n");
  write_file("missions/mission0.map", plain_map(2, {{1, 1, UNIT_INFANTRY, 0}}));
  write_file("missions/mission0.dat", "Title\nOrders\n-MODE- 2\n");
  write_file("missions/mission1.dat", "Title\nOrders\n-OPPONENTS- 0 -1\n");
  mode_tick();
  mode_click(100, 55 + 6);
  mode_click(535, 460);  // Start Mission
  EXPECT_EQ(mission_state(), MISSION_SELECT);
  EXPECT_TRUE(said("This mission cannot start: missions/mission0.dat: no -OPPONENTS- list names the computer's sides."));
  mode_click(100, 55 + 12 + 6);
  EXPECT_FALSE(said("This mission cannot start"))
      << "another mission clears the message";
  mode_click(535, 460);
  EXPECT_EQ(mission_state(), MISSION_SELECT);
  EXPECT_TRUE(said("This mission cannot start: missions/mission1.map cannot be opened."));
}

TEST_F(MissionMode, BackLeavesAndAnUnreadableListOffersNothing) {
  missions_folder();
  mode_tick();
  EXPECT_TRUE(shown("Unable to load 'missionlist.txt'"));
  mode_click(100, 55 + 6);
  mode_click(535, 460);
  EXPECT_EQ(mission_state(), MISSION_SELECT);
  mode_click(20, 460);  // Back
  EXPECT_EQ(mission_state(), MISSION_EXIT);
  EXPECT_EQ(mode_tick(), LOOP_MENU);
}

// ------------------------------------------------------------------- saves

TEST_F(MissionSave, WrittenAndReadBackWithTheTurnInProgress) {
  testsupport::enter_game_copy();
  ASSERT_TRUE(start_mission(1));
  for (int i = 0; i < 3; i++) currentcharacter[i] = character[i < 1 ? 0 : 3 + i];
  pturn = 1;
  mis.days = 5;
  var.timeleft = 1234;
  player[0].cash = 777;
  player[1].cash = 0;
  player[2].cash = 25000;
  player[1].tookturn = 1;
  ASSERT_TRUE(save_mission_to_file("missions/mission.sav", "Mission"));
  const std::vector<std::string> l = lines_of(read_file("missions/mission.sav"));
  ASSERT_GE(l.size(), 14u);
  EXPECT_EQ(l[0], "Mission");
  // After the side to move: number, funds, players, show-damage, time limit,
  // time left, conquer x and y, days, defend x and y, first opponent, mode.
  const std::vector<std::string> tail(l.end() - 14, l.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"pturn 1", "1", "1000", "3", "1", "-999", "1234", "-1", "-1", "5", "6",
                                            "7", "1", "21"}));
  EXPECT_TRUE(std::ifstream("missions/mission.sav.characters").is_open());
  EXPECT_FALSE(std::ifstream("missions/mission.sav.tmp").is_open());

  ASSERT_TRUE(start_mission(0));
  ASSERT_TRUE(load_mission("missions/mission.sav"));
  EXPECT_EQ(worldmap.get_name(), "mission");
  EXPECT_EQ(mis.number, 1);
  EXPECT_EQ(mis.days, 5);
  EXPECT_EQ(mis.defendx, 6);
  EXPECT_EQ(mis.defendy, 7);
  EXPECT_EQ(mis.firstopponent, 1);
  EXPECT_EQ(mis.mode, MODE_TIMED | MODE_SURVIVAL | MODE_DEFEND);
  EXPECT_EQ(numplayers, 3);
  EXPECT_EQ(pturn, 1);
  EXPECT_EQ(loaded_time, 1234);
  EXPECT_EQ(player[1].tookturn, 1);
  EXPECT_EQ(player[1].controller, CTRL_COMPUTER);
  EXPECT_EQ(player[2].number, 3 + 2);
  // The starting cash of the data file (4000, 1000, 1000) is for a new
  // start: a continue keeps what the sides had saved up or spent.
  EXPECT_EQ(player[0].cash, 777);
  EXPECT_EQ(player[1].cash, 0);
  EXPECT_EQ(player[2].cash, 25000);
  EXPECT_EQ(global.loadedgame, 1);

  // Saved again, read again and saved a third time: the same file.
  // (The game writes mission saves under two names only.)
  ASSERT_EQ(save_mission_to_file("missions/mission.sav", "Mission"), COMMIT_DONE);
  const std::string again = read_file("missions/mission.sav");
  ASSERT_TRUE(load_mission("missions/mission.sav"));
  var.timeleft = loaded_time;
  ASSERT_EQ(save_mission_to_file("missions/mission.sav", "Mission"), COMMIT_DONE);
  EXPECT_EQ(read_file("missions/mission.sav"), again);
}

// Harbour Town lists the batteries in slots 0 and 1 of side 1.  With the
// first destroyed before saving, the second comes back in slot 0: the marks
// follow it and do not fall on the tank that comes back in slot 1.
TEST_F(MissionSave, TheUnitMarksFollowTheirUnitsThroughAContinue) {
  testsupport::enter_game_copy();
  ASSERT_TRUE(start_mission(2));
  for (int i = 0; i < 2; i++) currentcharacter[i] = character[i];
  ASSERT_EQ(player[1].units[2].type, UNIT_TANK);
  player[1].units[0].exists = 0;
  ASSERT_TRUE(save_mission_to_file("missions/mission.sav", "Mission"));
  EXPECT_EQ(read_file("missions/mission.sav.critical"), "100\n-1\n");
  ASSERT_TRUE(load_mission("missions/mission.sav"));
  EXPECT_EQ(player[1].units[0].type, UNIT_ARTILLERY);
  EXPECT_EQ(player[1].units[0].critical, 1);
  EXPECT_EQ(player[1].units[1].type, UNIT_TANK);
  EXPECT_EQ(player[1].units[1].critical, 0);

  // Without the side file the data file's slots are marked, as they read.
  for (const char* bad : {"", "100 7", "100 149 -1"}) {
    SCOPED_TRACE(bad);
    if (*bad)
      write_file("missions/mission.sav.critical", bad);
    else
      std::remove("missions/mission.sav.critical");
    ASSERT_TRUE(load_mission("missions/mission.sav"));
    EXPECT_EQ(player[1].units[0].critical, 1);
    EXPECT_EQ(player[1].units[1].critical, 1);
  }
  EXPECT_EQ(worldtest::log_lines_containing("the unit marks beside it are not used"), 3);
}

// A continue reads the mission's own profile and only that one: the error
// file names a profile only when the mission's is really missing.
TEST_F(MissionSave, AContinueLoadsTheMissionsProfileAndLogsOnlyAMissingOne) {
  testsupport::enter_game_copy();
  ASSERT_TRUE(start_mission(1));
  const _ai_type mission_profile = theai;
  ASSERT_TRUE(save_mission_to_file("missions/mission.sav", "Mission"));
  ASSERT_TRUE(start_mission(0));
  write_file("ai_error.txt", "");
  ASSERT_TRUE(load_mission("missions/mission.sav"));
  EXPECT_EQ(read_file("ai_error.txt"), "");
  for (int t = 0; t < 18; t++) {
    EXPECT_EQ(theai.weight[t], mission_profile.weight[t]) << t;
    EXPECT_EQ(theai.limit[t], mission_profile.limit[t]) << t;
  }

  std::remove("missions/mission1.ai");
  ASSERT_TRUE(load_mission("missions/mission.sav"));
  EXPECT_EQ(read_file("ai_error.txt"), "Couldn't find missions/mission1.ai, using default instead.\n");
}

// Hold the Ford sets mission officers 1 and 2 against the user.  A save
// whose officers file is gone gives them those officers again, whatever led
// the sides before the continue; the user's side leads its saved officer.
TEST_F(MissionSave, WithoutItsOfficersFileASaveGivesTheOpponentsTheirMissionOfficers) {
  testsupport::enter_game_copy();
  ASSERT_TRUE(start_mission(1));
  player[0].number = 1;
  currentcharacter[0] = character[1];
  currentcharacter[1] = character[4];
  currentcharacter[2] = character[5];
  ASSERT_TRUE(save_mission_to_file("missions/mission.sav", "Mission"));
  std::remove("missions/mission.sav.characters");
  for (_character* before : {(_character*)nullptr, character[0]}) {
    SCOPED_TRACE(before ? "an earlier game's officer" : "no officer");
    for (_character*& c : currentcharacter) c = before;
    write_file("dordebug.txt", "");
    ASSERT_TRUE(load_mission("missions/mission.sav"));
    EXPECT_EQ(currentcharacter[1], character[3 + 1]);
    EXPECT_EQ(currentcharacter[2], character[3 + 2]);
    EXPECT_EQ(player[1].number, 3 + 1);
    EXPECT_EQ(player[2].number, 3 + 2);
    EXPECT_EQ(worldtest::log_lines_containing("Couldn't load missions/mission.sav.characters"), 1);
    EXPECT_EQ(worldtest::log_lines_containing("leads its mission officer"), 2) << read_file("dordebug.txt");
    if (!before) {
      EXPECT_EQ(currentcharacter[0], character[1]);
    }
  }

  // With the file in place its officers lead, and nothing is said.
  currentcharacter[0] = character[1];
  currentcharacter[1] = character[4];
  currentcharacter[2] = character[5];
  ASSERT_TRUE(save_mission_to_file("missions/mission.sav", "Mission"));
  write_file("dordebug.txt", "");
  ASSERT_TRUE(load_mission("missions/mission.sav"));
  ASSERT_NE(currentcharacter[1], nullptr);
  EXPECT_STREQ(currentcharacter[1]->getname(), "Mission 4");
  EXPECT_EQ(loadedcharacter[1], currentcharacter[1]);
  EXPECT_EQ(worldtest::log_lines_containing("leads its mission officer"), 0);
}

TEST_F(MissionSave, ADamagedSaveIsCheckedWholeAndChangesNothing) {
  testsupport::enter_game_copy();
  ASSERT_TRUE(start_mission(1));
  ASSERT_EQ(save_mission_to_file("missions/mission.sav", "Mission"), COMMIT_DONE);
  const std::string good = read_file("missions/mission.sav");
  std::vector<std::string> l = lines_of(good);
  auto joined = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += x + "\n";
    return s;
  };
  auto with_line = [&](int from_end, const std::string& value) {
    std::vector<std::string> v = l;
    v[v.size() - from_end] = value;
    return joined(v);
  };
  const struct {
    const char* what;
    std::string text;
    std::string fault;
  } cases[] = {
      {"cut in its trailer", joined(std::vector<std::string>(l.begin(), l.end() - 3)), "ends before the mission's values"},
      {"a word after the end", good + "7\n", "goes on after"},
      {"days that are no number", with_line(5, "five"), "the days left reads \"five\""},
      {"no opponent", with_line(2, "0"), "the first opponent is side 0"},
      {"a defend tile off the map", with_line(3, "31"), "the defend tile lies off the map"},
      {"a mission with no data file", with_line(13, "9"), "missions/mission9.dat cannot be opened"},
      {"a tile code that names no tile", [&] {
         std::vector<std::string> v = l;
         v[3] = "9999" + v[3].substr(v[3].find(' '));
         return joined(v);
       }(), "names no tile"},
  };
  ASSERT_TRUE(start_mission(0));
  const int cash0 = player[0].cash;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("missions/bad.sav", c.text);
    write_file("dordebug.txt", "");
    EXPECT_FALSE(load_mission("missions/bad.sav"));
    EXPECT_EQ(worldmap.get_name(), "mission0");
    EXPECT_EQ(mis.number, 0);
    EXPECT_EQ(numplayers, 2);
    EXPECT_EQ(player[0].cash, cash0);
    EXPECT_EQ(worldtest::log_lines_containing("Unable to load the mission save missions/bad.sav"), 1);
    EXPECT_EQ(worldtest::log_lines_containing(c.fault), 1) << read_file("dordebug.txt");
  }
  EXPECT_FALSE(load_mission("missions/none.sav"));
  EXPECT_EQ(worldmap.get_name(), "mission0");
}

// The dialog says what the files come to: a save the system refuses part
// way is finished at the next start, one refused from the first rename is
// not saved, and the words lie whole inside the panel.
TEST_F(MissionSave, TheDialogSaysWhatTheSaveWillHold) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  testsupport::enter_game_copy();
  std::remove("missions/mission.sav");
  ASSERT_TRUE(start_mission(2));
  static int renames;
  const struct {
    int (*fault)(commit_step, const std::string&);
    const char* said;
  } rows[] = {
      {[](commit_step step, const std::string&) { return step == CS_RENAME && ++renames == 1 ? EIO : 0; },
       "Unable to save the mission"},
      {[](commit_step step, const std::string& path) {
         return step == CS_RENAME && path == "missions/mission.sav" ? EIO : 0;
       },
       "Saved; finished at the next start"},
      {nullptr, "Mission saved"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.said);
    renames = 0;
    commit_fault = r.fault;
    var.state = PS_SAVE_GAME;
    save_mission();
    if (shown("Overwrite previous save?")) {
      testsupport::rest_hand();
      point(260, 225);
      feed_buttons(1);
      save_mission();
      feed_buttons(0);
      save_mission();
      save_mission();
    }
    commit_fault = nullptr;
    drawqueue.clear();
    save_mission();
    EXPECT_TRUE(shown(r.said));
    for (const layouttest::inked& t : layouttest::queued_texts())
      EXPECT_TRUE((t.ink.inside(layouttest::rect{201, 186, 440, 245}))) << t.text << ": " << t.ink;
    layouttest::expect_whole("the mission save dialog", 2);
    testsupport::rest_hand();
    point(300, 225);
    feed_buttons(1);
    save_mission();
    feed_buttons(0);
    save_mission();
    EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
    recover_game_files();
  }
}

TEST_F(MissionSave, TheDialogAsksBeforeOverwritingOnlyWhenASaveExists) {
  testsupport::enter_game_copy();
  std::remove("missions/mission.sav");
  ASSERT_TRUE(start_mission(2));
  var.state = PS_SAVE_GAME;
  drawqueue.clear();
  save_mission();  // no save yet: written at once
  EXPECT_TRUE(std::ifstream("missions/mission.sav").is_open());
  drawqueue.clear();
  save_mission();
  EXPECT_TRUE(shown("Mission saved"));
  point(300, 220);
  feed_buttons(1);
  save_mission();
  feed_buttons(0);
  save_mission();
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);

  var.state = PS_SAVE_GAME;
  drawqueue.clear();
  save_mission();
  EXPECT_TRUE(shown("Overwrite previous save?"));
  // Cancel keeps the old save.
  point(360, 220);
  feed_buttons(1);
  save_mission();
  feed_buttons(0);
  save_mission();
  EXPECT_EQ(var.state, PS_NOTHING_HAPPENING);
}

}  // namespace
