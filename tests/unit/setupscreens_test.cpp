// The player set-up, the match settings and the load-game screen driven
// tick by tick with a faked mouse: what each click changes, what each
// screen returns, and the roster without player officers.
#include <allegro.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/ingameoptions.h"
#include "core/savegame.h"
#include "frontend/loadgame.h"
#include "frontend/mainmenu.h"
#include "frontend/mapfile.h"
#include "frontend/matchsettings.h"
#include "frontend/playersetup.h"
#include "layout_support.h"
#include "presentation/mouse.h"
#include "world_support.h"
#include "support/hand.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;

using screen_fn = int (*)();

// A press in one tick and the release in the next, as a player's click is
// seen; the result is the screen's answer on the release tick.
int click(screen_fn screen, int x, int y) {
  // The pointer is placed before the press, so the press and the release land on the same point.
  testsupport::rest_hand();
  feed_pointer(x, y, 0);
  feed_buttons(1);
  // The fed state is taken before the screen runs, so this call sees the press and the next one
  // sees the release.
  take_pointer_events();
  screen();
  feed_buttons(0);
  take_pointer_events();
  return screen();
}

// One tick with no button held and the pointer in a top-right corner that none of these tests
// click.
int idle(screen_fn screen) {
  feed_pointer(630, 5, 0);
  take_pointer_events();
  return screen();
}

// Every screen here closes on "Back" at the same place, open or not, so a
// test starts and ends with the screen's statics re-armed.
void close_screen(screen_fn screen) { click(screen, 60, 465); }

// Counts plain and centred text entries equal to text. Callers clear drawqueue before a tick, so
// the count covers that tick only.
int queued_text(const std::string& text) {
  int n = 0;
  for (const drawthing& d : drawqueue)
    if ((d.type == DQ_TEXTOUT || d.type == DQ_TEXTOUT_CENTRE) && d.text == text) n++;
  return n;
}

// Returns the first queued entry that draws bmp, or nullptr when that bitmap is not drawn.
const drawthing* queued_picture(const ol::Bitmap* bmp) {
  for (const drawthing& d : drawqueue)
    if (d.bmp == bmp) return &d;
  return nullptr;
}

// SetUp saves the global roster, first_mission_character and numplayers, and TearDown restores
// them, because roster_and_sides overwrites all three. Each test gets five fresh officers, each
// with its own 80 by 80 portrait.
class Screens : public worldtest::World {
 protected:
  // The global character vector points into this array during a test, so TearDown restores the
  // vector before these officers are destroyed.
  _character officer[5];
  ol::Bitmap* portrait[5] = {};
  std::vector<_character*> roster;
  int first_mission = 0;
  int players = 0;
  void SetUp() override {
    World::SetUp();
    roster = character;
    first_mission = first_mission_character;
    players = numplayers;
    global.sound = false;
    global.loadedgame = 0;
    global.newgame = 0;
    for (int i = 0; i < 5; i++) {
      portrait[i] = new ol::Bitmap(80, 80);
      int powers[6] = {0, 0, 0, 0, 0, 0};
      const std::string name = "Officer" + std::to_string(i);
      officer[i].create(name.c_str(), "Steady", CAT_LAND_UNITS, CAT_SEA_UNITS, powers, "Rally", portrait[i]);
    }
    for (_character*& c : currentcharacter) c = nullptr;
  }
  void TearDown() override {
    feed_buttons(0);
    key[KEY_Z] = 0;
    for (_character*& c : currentcharacter) c = nullptr;
    character = roster;
    first_mission_character = first_mission;
    numplayers = players;
    // Deleted and nulled, so no test sees officers that another test's load left behind.
    for (_character*& c : loadedcharacter) {
      delete c;
      c = nullptr;
    }
    for (int i = 0; i < 5; i++) {
      officer[i].destroy();
      delete portrait[i];
    }
    World::TearDown();
  }
  // `officers` player officers, then one mission officer; `sides` sides playing.
  void roster_and_sides(int officers, int sides) {
    character.clear();
    for (int i = 0; i <= officers; i++) character.push_back(&officer[i]);
    first_mission_character = officers;
    numplayers = sides;
    for (int i = 0; i < sides; i++) {
      player[i].playing = player[i].everplaying = 1;
      player[i].number = i;
    }
  }
};

class PlayerSetup : public Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    // Closed before and after each test, so the screen's statics start re-armed whatever the last
    // test left.
    close_screen(do_options);
  }
  void TearDown() override {
    close_screen(do_options);
    Screens::TearDown();
  }
  static int portrait_x() { return 220; }
  // Side 0's portrait is hit at y 50 and side 1's at y 140, both at x 220.
  static int portrait_y(int side) { return side * 90 + 50; }
};

// Three player officers for four sides give the numbers {0, 1, 2, 0}. Each team starts at side
// plus one, and the team button shows bitmaps[14 + side].
TEST_F(PlayerSetup, SidesOutnumberingTheOfficersStartAgainAtTheFirst) {
  roster_and_sides(3, 4);
  drawqueue.clear();
  EXPECT_EQ(idle(do_options), MENU_PLAYERS);
  const int expected[4] = {0, 1, 2, 0};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(player[i].number, expected[i]) << i;
    EXPECT_EQ(currentcharacter[i], &officer[expected[i]]) << i;
    EXPECT_EQ(player[i].team, i + 1) << i;
    EXPECT_EQ(opt[i].get_text(), "Human") << i;
    EXPECT_EQ(opt[4 + i].bitmap, glb.bitmaps[14 + i]) << i;
  }
  EXPECT_EQ(queued_text("Player 4"), 1);
  EXPECT_EQ(queued_text("Controller"), 1);
}

TEST_F(PlayerSetup, TeamAndControllerButtonsWorkFromTheFirstTick) {
  roster_and_sides(2, 2);
  // The team button at the top right steps 1, 2, 3, 4 and back to 1, and shows bitmaps[13 + team].
  // Side 1's team stays 2.
  for (int want : {2, 3, 4, 1}) {
    click(do_options, 540, 50);
    EXPECT_EQ(player[0].team, want);
    EXPECT_EQ(opt[4].bitmap, glb.bitmaps[13 + want]);
  }
  EXPECT_EQ(player[1].team, 2);
  // Three clicks on side 1's controller give AI, Human and AI again, and side 0 stays Human
  // throughout.
  click(do_options, 390, 130);
  EXPECT_EQ(opt[1].get_text(), "AI");
  EXPECT_EQ(opt[0].get_text(), "Human");
  click(do_options, 390, 130);
  click(do_options, 390, 130);
  EXPECT_EQ(opt[1].get_text(), "AI");
}

TEST_F(PlayerSetup, OkTakesTheControllersAndStartsANewGameFromTheCorner) {
  roster_and_sides(2, 3);
  pturn = 2;
  global.loadedgame = 1;
  global.newgame = 0;
  worldmap.scrollx = 7;
  worldmap.scrolly = 4;
  idle(do_options);
  click(do_options, 390, 220);  // side 2 to the computer
  // OK copies each side's controller text into player[].controller, sets pturn to 0, clears
  // loadedgame, sets newgame, scrolls the view to 0,0 and moves on to the match settings.
  EXPECT_EQ(click(do_options, 590, 465), MENU_GAMESETTINGS);
  EXPECT_EQ(player[0].controller, CTRL_HUMAN);
  EXPECT_EQ(player[1].controller, CTRL_HUMAN);
  EXPECT_EQ(player[2].controller, CTRL_COMPUTER);
  EXPECT_EQ(pturn, 0);
  EXPECT_EQ(global.loadedgame, 0);
  EXPECT_EQ(global.newgame, 1);
  EXPECT_EQ(worldmap.scrollx, 0);
  EXPECT_EQ(worldmap.scrolly, 0);
  // The next visit starts over: side-numbered officers, every side human.
  player[1].team = 4;
  idle(do_options);
  EXPECT_EQ(opt[2].get_text(), "Human");
  EXPECT_EQ(player[1].team, 2);
}

TEST_F(PlayerSetup, PortraitsTakeClicksOnlyAfterTwentyFiveDraws) {
  roster_and_sides(3, 2);
  // Two portraits a tick: side 1's is first stepped on tick 13, side 0's on
  // tick 14.  A press held from tick 1 and let go on tick 14 is no click.
  feed_pointer(portrait_x(), portrait_y(0), 1);
  for (int t = 1; t <= 13; t++) {
    take_pointer_events();
    do_options();
  }
  feed_buttons(0);
  take_pointer_events();
  do_options();
  EXPECT_EQ(player[0].number, 0);

  // Side 1's number steps from 1 to 2, and 2 is the last player officer because
  // first_mission_character is 3.
  click(do_options, portrait_x(), portrait_y(1));
  EXPECT_EQ(player[1].number, 2);
  EXPECT_EQ(currentcharacter[1], &officer[2]);
  // The last player officer wraps to the first; the mission officer behind never shows.
  click(do_options, portrait_x(), portrait_y(1));
  EXPECT_EQ(player[1].number, 0);
  EXPECT_EQ(currentcharacter[1], &officer[0]);

  drawqueue.clear();
  // Side 0 draws at y 10. Side 1 would draw at 100 with the same spacing of 90, but after its
  // change it draws at 95.
  idle(do_options);
  ASSERT_NE(queued_picture(portrait[0]), nullptr);
  const drawthing* still = nullptr;
  for (const drawthing& d : drawqueue)
    if (d.bmp == portrait[0] && d.y == 10) still = &d;
  EXPECT_NE(still, nullptr);  // side 0, never changed, at its first place
  bool raised = false;
  for (const drawthing& d : drawqueue)
    if (d.bmp == portrait[0] && d.y == 95) raised = true;
  EXPECT_TRUE(raised);  // side 1 after its change: 5 pixels higher
}

TEST_F(PlayerSetup, PointerOverAPortraitDescribesItsOfficer) {
  roster_and_sides(2, 2);
  int powers[6] = {10, 10, 0, 0, 0, 0};
  // Powers of 10 and 10 give ten icons of each of the first two kinds. The row holds fifteen at
  // 20-pixel steps from x 200, so the sixth icon of kind 1 wraps to x 200 at y 435.
  officer[1].create("Varga", "Heavy guns", CAT_RANGED_ATTACKS, CAT_AIR_UNITS, powers, "Barrage", portrait[1]);
  idle(do_options);
  feed_pointer(portrait_x(), portrait_y(1));
  drawqueue.clear();
  do_options();
  EXPECT_EQ(queued_text("Varga"), 1);
  EXPECT_EQ(queued_text("Strength: Ranged Attacks"), 1);
  EXPECT_EQ(queued_text("Weakness: Air Units"), 1);
  EXPECT_EQ(queued_text("Power: Barrage"), 1);
  // Ten icons of kind 0 and five of kind 1 fill the first row of fifteen.
  std::vector<std::pair<int, int>> kind0, kind1;
  for (const drawthing& d : drawqueue) {
    if (d.bmp == glb.bitmaps[21]) kind0.push_back({d.x, d.y});
    if (d.bmp == glb.bitmaps[22]) kind1.push_back({d.x, d.y});
  }
  ASSERT_EQ(kind0.size(), 10u);
  ASSERT_EQ(kind1.size(), 10u);
  EXPECT_EQ(kind0[0], std::make_pair(200, 415));
  EXPECT_EQ(kind0[9], std::make_pair(380, 415));
  EXPECT_EQ(kind1[0], std::make_pair(400, 415));
  EXPECT_EQ(kind1[4], std::make_pair(480, 415));
  EXPECT_EQ(kind1[5], std::make_pair(200, 435));
  EXPECT_EQ(kind1[9], std::make_pair(280, 435));
}

// Measured with the game's font, with an officer described under the pointer.
TEST_F(PlayerSetup, EveryTextShowsWhole) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  close_screen(do_options);
  roster_and_sides(4, 4);
  int powers[6] = {10, 10, 0, 0, 0, 0};
  // A long name and description under the pointer, so the description's widest texts are among
  // those measured.
  officer[1].create("Varga Quinlyp", "A gruff gunner who plays every range by eye, and by gut.", CAT_RANGED_ATTACKS,
                    CAT_AIR_UNITS, powers, "Barrage", portrait[1]);
  idle(do_options);
  feed_pointer(portrait_x(), portrait_y(1));
  drawqueue.clear();
  do_options();
  layouttest::ink_of("Varga Quinlyp");
  layouttest::expect_whole("the player set-up", 16);
}

TEST_F(PlayerSetup, DescriptionOfNoOfficerIsFiveEmptyLines) {
  roster_and_sides(2, 2);
  // With the roster officer[0] to officer[2], index 3 is past the end, as are -1 and 99. Each
  // queues exactly five empty texts and nothing else.
  for (int ch : {-1, 3, 99}) {
    drawqueue.clear();
    description(ch, 320, 360);
    EXPECT_EQ(queued_text(""), 5) << ch;
    EXPECT_EQ(drawqueue.size(), 5u) << ch;
  }
}

TEST_F(PlayerSetup, CategoryTexts) {
  // Codes 0 to 5 have names, and any other code, such as 6 or -1, gives "-ERROR-". Strength and
  // weakness share the same table.
  const std::pair<int, const char*> table[] = {
      {0, "Direct Attacks"}, {1, "Ranged Attacks"}, {2, "Land Units"}, {3, "Air Units"},
      {4, "Sea Units"},      {5, "None"},           {6, "-ERROR-"},    {-1, "-ERROR-"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(describe_strength(row.first), row.second) << row.first;
    EXPECT_EQ(describe_weakness(row.first), row.second) << row.first;
  }
}

TEST_F(PlayerSetup, RosterWithoutPlayerOfficersOffersNoneAndPlayCannotStart) {
  // With no player officer each side gets number -1 and a null officer. OK stays on this screen
  // and logs the reason once over two clicks, while Back still leads to map selection.
  roster_and_sides(0, 2);  // one mission officer, no player officer
  EXPECT_EQ(idle(do_options), MENU_PLAYERS);
  EXPECT_EQ(currentcharacter[0], nullptr);
  EXPECT_EQ(currentcharacter[1], nullptr);
  EXPECT_EQ(player[0].number, -1);
  // Twenty ticks pass the portraits' start-up delay, so the click that follows is a full one.
  for (int t = 0; t < 20; t++) idle(do_options);
  click(do_options, portrait_x(), portrait_y(0));
  EXPECT_EQ(currentcharacter[0], nullptr);
  global.newgame = 0;
  EXPECT_EQ(click(do_options, 590, 465), MENU_PLAYERS);
  EXPECT_EQ(click(do_options, 590, 465), MENU_PLAYERS);
  EXPECT_EQ(global.newgame, 0);
  EXPECT_EQ(worldtest::log_lines_containing("no player officer for every side"), 1);
  EXPECT_EQ(click(do_options, 60, 465), MENU_MAPSELECT);
}

class MatchSettings : public Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    // The match settings screen is closed around each test so its statics are re-armed.
    close_screen(ingame_options);
  }
  void TearDown() override {
    close_screen(ingame_options);
    Screens::TearDown();
  }
};

TEST_F(MatchSettings, EveryTextShowsWhole) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  close_screen(ingame_options);
  idle(ingame_options);
  drawqueue.clear();
  idle(ingame_options);
  layouttest::ink_of("Turn Time Limit");
  layouttest::expect_whole("the match settings", 8);
}

TEST_F(MatchSettings, FundsClimbToTenThousandAndWrap) {
  // Every opening resets funds to 1000. Each click adds 1000 up to 10000, then the next click
  // wraps to 1000, and the new value is drawn on the following tick.
  gameoptions.funds = 7000;
  idle(ingame_options);
  EXPECT_EQ(gameoptions.funds, 1000);  // every opening starts from the defaults
  const int expected[10] = {2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 1000};
  for (int want : expected) {
    click(ingame_options, 153, 175);
    EXPECT_EQ(gameoptions.funds, want);
    drawqueue.clear();
    idle(ingame_options);
    EXPECT_EQ(queued_text(std::to_string(want)), 1);
  }
}

TEST_F(MatchSettings, TimeLimitGoesThroughSixteenValues) {
  idle(ingame_options);
  std::vector<std::string> captions;
  // The k-th click sets a time limit of 1000 * k, shown as "20 * k seconds", for k from 1 to 15.
  // The sixteenth click sets TIMELIMIT_NONE, shown as "None".
  for (int s = 20; s <= 300; s += 20) captions.push_back(std::to_string(s) + " seconds");
  captions.push_back("None");
  for (size_t i = 0; i < captions.size(); i++) {
    click(ingame_options, 427, 245);
    EXPECT_EQ(gameoptions.timelimit, i + 1 < captions.size() ? 1000 * (int)(i + 1) : TIMELIMIT_NONE);
    drawqueue.clear();
    idle(ingame_options);
    EXPECT_EQ(queued_text(captions[i]), 1) << captions[i];
  }
}

TEST_F(MatchSettings, BackForgetsTheChoicesAndOkKeepsThem) {
  idle(ingame_options);
  // Back discards the changes and leads to the player set-up, so reopening shows the defaults:
  // damage shown and funds at 1000. OK returns LOOP_PLAY and keeps the changes made since opening.
  click(ingame_options, 290, 210);
  EXPECT_FALSE(gameoptions.showdamage);
  click(ingame_options, 153, 175);
  EXPECT_EQ(click(ingame_options, 60, 465), MENU_PLAYERS);
  EXPECT_EQ(idle(ingame_options), MENU_GAMESETTINGS);
  EXPECT_TRUE(gameoptions.showdamage);
  EXPECT_EQ(gameoptions.funds, 1000);
  drawqueue.clear();
  idle(ingame_options);
  EXPECT_EQ(queued_text("Yes"), 1);
  EXPECT_EQ(queued_text("Game Settings"), 1);

  click(ingame_options, 290, 210);
  click(ingame_options, 427, 245);
  EXPECT_EQ(click(ingame_options, 590, 465), LOOP_PLAY);
  EXPECT_FALSE(gameoptions.showdamage);
  EXPECT_EQ(gameoptions.timelimit, 1000);
}

class LoadGame : public Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    // Builds a 4 by 3 land map with buildings at opposite corners, two sides with officers, and a
    // mech for side 0. Saves are written from this world, and fresh_world clears it, so a load
    // shows through the map name and side 0's cash.
    mkdir("saves", 0755);
    close_screen(do_gameload);
    worldmap.length = 4;
    worldmap.height = 3;
    for (int x = 0; x < 4; x++)
      for (int y = 0; y < 3; y++) paint(x, y, SET_LAND, 3);
    paint(0, 0, SET_BUILDINGS, 0);
    paint(3, 2, SET_BUILDINGS, 1);
    worldmap.set_name("Small Field");
    roster_and_sides(2, 2);
    currentcharacter[0] = &officer[0];
    currentcharacter[1] = &officer[1];
    player[0].cash = 2500;
    player[0].create_unit(UNIT_MECH, 1, 1, 0);
    player[1].cash = 800;
    pturn = 1;
    gameoptions.reset();
    gameoptions.funds = 4000;
    var.timeleft = 0;
  }
  void TearDown() override {
    key[KEY_Z] = 0;
    close_screen(do_gameload);
    Screens::TearDown();
  }
  // Cash of side 0 tells one save from another once loaded.
  void save_as(const std::string& path, const std::string& caption, int cash) {
    player[0].cash = cash;
    ASSERT_TRUE(write_savegame(path, caption));
  }
  static void fresh_world() {
    for (_player& p : player) p.reset();
    worldmap.reset();
  }
  // Slot i's row is at y 90 + 35 * i, so slot 4 is at 230.
  static int slot_y(int i) { return 90 + 35 * i; }
};

TEST_F(LoadGame, SlotsShowSavedNamesAndEmptyOnesCannotBeChosen) {
  save_as(savegame_path(0), "Alpha", 100);
  save_as(savegame_path(4), "Bravo", 200);
  fresh_world();
  gameoptions.funds = 9000;
  drawqueue.clear();
  EXPECT_EQ(idle(do_gameload), MENU_LOADGAME);
  EXPECT_EQ(gameoptions.funds, 1000);  // opening resets the match settings
  EXPECT_EQ(queued_text("Alpha"), 1);
  EXPECT_EQ(queued_text("Bravo"), 1);
  // Two saved slots and seven "Empty" slots make nine slots. Clicking the empty slot 1 loads
  // nothing.
  EXPECT_EQ(queued_text("Empty"), 7);
  EXPECT_EQ(click(do_gameload, 280, slot_y(1)), MENU_LOADGAME);
  EXPECT_EQ(worldmap.get_name(), "");

  // The load restores the saved funds of 4000 over the 1000 set by opening, along with pturn, the
  // map and the cash.
  EXPECT_EQ(click(do_gameload, 280, slot_y(4)), LOOP_PLAY);
  EXPECT_EQ(player[0].cash, 200);
  EXPECT_EQ(gameoptions.funds, 4000);
  EXPECT_EQ(worldmap.get_name(), "Small Field");
  EXPECT_EQ(pturn, 1);
  EXPECT_EQ(global.loadedgame, 1);
}

TEST_F(LoadGame, ADamagedSaveSaysWhyOnTheScreen) {
  // The queued texts of the tick joined by blanks: a wrapped message is one text again.
  const auto said = [](const std::string& part) {
    std::string all;
    for (const drawthing& d : drawqueue) all += d.text + " ";
    return all.find(part) != std::string::npos;
  };
  save_as(savegame_path(2), "Broken", 100);
  // The map width of a grid no map fits.
  std::string text = read_file(savegame_path(2));
  // at is the start of the second line, the map width, and that whole line is replaced by "99".
  const size_t at = text.find('\n') + 1;
  text.replace(at, text.find('\n', at) - at, "99");
  write_file(savegame_path(2), text);
  fresh_world();
  idle(do_gameload);
  drawqueue.clear();
  EXPECT_EQ(click(do_gameload, 280, slot_y(2)), MENU_LOADGAME);
  EXPECT_TRUE(said("This save cannot be loaded: the map width is 99, outside 1 to 50."));
  drawqueue.clear();
  idle(do_gameload);
  // The reason stays on the screen on the next tick as well.
  EXPECT_TRUE(said("This save cannot be loaded: the map width is 99, outside 1 to 50."))
      << "the reason stays on the screen";
}

TEST_F(LoadGame, EveryTextShowsWhole) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  save_as(savegame_path(0), "Quagmiregypsy", 100);
  close_screen(do_gameload);
  idle(do_gameload);
  feed_pointer(280, slot_y(0));
  drawqueue.clear();
  do_gameload();
  layouttest::ink_of("Quagmiregypsy");
  layouttest::expect_whole("the load-game screen", 10);
}

TEST_F(LoadGame, DeleteEmptiesTheSlotWithItsOfficersAndPortraits) {
  save_as(savegame_path(4), "Bravo", 200);
  save_as(savegame_path(5), "Charlie", 300);
  // Portraits of four sides, as a save of four sides leaves them.
  for (const char* p : {"saves/game4.sav.p0.bmp", "saves/game4.sav.p3.bmp", "saves/game5.sav.p0.bmp"})
    write_file(p, "picture");
  idle(do_gameload);
  // The delete button sits in slot 4's row (82 + 140 + 8 = 230 = slot_y(4)). It removes the save,
  // its .characters and .commit files and every portrait file found, here .p0 and .p3. Slot 5
  // keeps all its files.
  click(do_gameload, 415, 82 + 35 * 4 + 8);
  // The box asks first; Enter answers it.
  EXPECT_NE(read_file("saves/game4.sav"), "");
  key[KEY_ENTER] = 1;
  idle(do_gameload);
  key[KEY_ENTER] = 0;
  for (const char* gone : {"saves/game4.sav", "saves/game4.sav.characters", "saves/game4.sav.p0.bmp",
                           "saves/game4.sav.p3.bmp", "saves/game4.sav.commit"})
    EXPECT_FALSE(std::ifstream(gone).is_open()) << gone;
  // The next slot keeps every file.
  EXPECT_NE(read_file("saves/game5.sav"), "");
  EXPECT_NE(read_file("saves/game5.sav.characters"), "");
  EXPECT_EQ(read_file("saves/game5.sav.p0.bmp"), "picture");
  drawqueue.clear();
  idle(do_gameload);
  EXPECT_EQ(queued_text("Empty"), 8);
  fresh_world();
  EXPECT_EQ(click(do_gameload, 280, slot_y(4)), MENU_LOADGAME);
  EXPECT_EQ(worldmap.get_name(), "");
}

TEST_F(LoadGame, DamagedSaveKeepsTheScreenAndNamesTheFile) {
  save_as(savegame_path(2), "Broken", 300);
  const std::string s = read_file("saves/game2.sav");
  // Cut just before the label of the side to move. The load fails, the screen stays, loadedgame
  // stays 0, and the log names the file and the point where it ends.
  write_file("saves/game2.sav", s.substr(0, s.find("pturn")));
  fresh_world();
  idle(do_gameload);
  EXPECT_EQ(click(do_gameload, 280, slot_y(2)), MENU_LOADGAME);
  EXPECT_EQ(worldmap.get_name(), "");
  EXPECT_EQ(global.loadedgame, 0);
  EXPECT_EQ(worldtest::log_lines_containing("Unable to load saves/game2.sav: the file ends before the label of the side to move"), 1)
      << read_file("dordebug.txt");
  EXPECT_EQ(idle(do_gameload), MENU_LOADGAME);
}

TEST_F(LoadGame, HoldingZLoadsTheDebugSaveWhenThereIsOne) {
  global.loadedgame = 0;
  idle(do_gameload);
  key[KEY_Z] = 1;
  // With no debug save, holding Z over two ticks stays on the screen and logs only once.
  EXPECT_EQ(idle(do_gameload), MENU_LOADGAME);
  EXPECT_EQ(idle(do_gameload), MENU_LOADGAME);
  EXPECT_EQ(global.loadedgame, 0);
  // One line for the held key, not one a tick.
  EXPECT_EQ(worldtest::log_lines_containing("Unable to load saves/gamedebug.sav"), 1);

  save_as("saves/gamedebug.sav", "Debuggery", 4321);
  fresh_world();
  key[KEY_Z] = 0;
  // Z is released for one tick before it is pressed again, so this press counts as new and loads
  // the debug save.
  idle(do_gameload);
  key[KEY_Z] = 1;
  EXPECT_EQ(idle(do_gameload), LOOP_PLAY);
  EXPECT_EQ(player[0].cash, 4321);
  EXPECT_EQ(global.loadedgame, 1);
  key[KEY_Z] = 0;
}

TEST_F(LoadGame, BackReturnsToTheMainMenu) {
  idle(do_gameload);
  // Back at the bottom left leads to the main menu.
  EXPECT_EQ(click(do_gameload, 60, 465), MENU_MAIN);
}

}  // namespace
