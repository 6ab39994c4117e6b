// The shipped skirmish maps, their profiles and the presets: each map loads
// whole, every side can start and reach the others, and the set as a whole
// shows every kind of ground the game has.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/beaches.h"
#include "core/minimap.h"
#include "core/moveselect.h"
#include "frontend/mapfile.h"
#include "opponent/ai_types.h"
#include "presentation/tilecatalogue.h"
#include "world_support.h"

namespace fs = std::filesystem;

namespace {

const std::string maps_dir = std::string(DORVANE_SOURCE_DIR) + "/content/player/maps/";
const std::string presets_dir = std::string(DORVANE_SOURCE_DIR) + "/content/player/ai/";

std::vector<std::string> files_with(const std::string& dir, const std::string& ext) {
  std::vector<std::string> names;
  if (!fs::is_directory(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ext) names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> shipped_maps() { return files_with(maps_dir, ".map"); }

// A profile as its format lays it down, read without the game's reader: 18
// blocks of a type name, "weight N" and "limit N", each line ended.  Returns
// the fault, or "" with the values in weight and limit.
std::string strict_profile(const std::string& text, int weight[18], int limit[18]) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) return "the last line has no line end";
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  if (lines.size() != 54) return std::to_string(lines.size()) + " lines instead of 54";
  for (int t = 0; t < 18; t++) {
    if (lines[3 * t] != unit_name(t)) return "block " + std::to_string(t) + " is named " + lines[3 * t];
    for (int k = 0; k < 2; k++) {
      const std::string word = k == 0 ? "weight " : "limit ";
      const std::string& l = lines[3 * t + 1 + k];
      if (l.compare(0, word.size(), word) != 0) return "block " + std::to_string(t) + " lacks " + word;
      const std::string digits = l.substr(word.size());
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return "block " + std::to_string(t) + " has " + l;
      (k == 0 ? weight : limit)[t] = std::stoi(digits);
    }
  }
  return "";
}

class ContentMaps : public worldtest::World {
 protected:
  void TearDown() override {
    minimap.destroy();
    World::TearDown();
  }
  // Loads a shipped map for play; a failure names the map.
  static void load(const std::string& name) {
    testsupport::write_file("dordebug.txt", "");
    ASSERT_TRUE(load_map_for_play(maps_dir + name + ".map", name)) << name;
  }
  static bool hq_of(int p, int& x, int& y) {
    for (x = 0; x < worldmap.length; x++)
      for (y = 0; y < worldmap.height; y++)
        if (worldmap.tiles[x][y].is_HQ() && worldmap.tiles[x][y].owned_by(p)) return true;
    return false;
  }
  // Starting units stand in the way of a path only for a turn or two; the
  // question here is whether the ground itself joins two headquarters.
  static void clear_unit_codes() {
    for (int x = 0; x < MAP_MAX_L; x++)
      for (int y = 0; y < MAP_MAX_H; y++) worldmap.tiles[x][y].set_unit(-1, -1);
  }
  static std::vector<std::vector<bool>> tread_reach(int p, int x, int y) {
    worldmap.create_pathmap(p, MT_TREADS, x, y);
    std::vector<std::vector<bool>> r(worldmap.length, std::vector<bool>(worldmap.height));
    for (int i = 0; i < worldmap.length; i++)
      for (int j = 0; j < worldmap.height; j++) r[i][j] = worldmap.tiles[i][j].get_step() < 999;
    return r;
  }
  // Whether a Lander can sail from a landing tile that tanks from a reach to
  // a landing tile that tanks from b reach.
  static bool lander_joins(int p, const std::vector<std::vector<bool>>& a, const std::vector<std::vector<bool>>& b) {
    for (int x = 0; x < worldmap.length; x++)
      for (int y = 0; y < worldmap.height; y++) {
        if (!a[x][y] || !is_beach(x, y)) continue;
        worldmap.create_pathmap(p, MT_LANDER, x, y);
        for (int i = 0; i < worldmap.length; i++)
          for (int j = 0; j < worldmap.height; j++)
            if (b[i][j] && is_beach(i, j) && worldmap.tiles[i][j].get_step() < 999) return true;
      }
    return false;
  }
};

}  // namespace

TEST_F(ContentMaps, TheSetOffersEightMapsForTwoThreeAndFourSides) {
  const std::vector<std::string> names = shipped_maps();
  EXPECT_GE(names.size(), 8u);
  std::set<int> counts;
  for (const std::string& n : names) {
    std::ifstream in(maps_dir + n + ".map");
    int w = 0, h = 0, players = 0;
    in >> w >> h >> players;
    counts.insert(players);
    EXPECT_TRUE(w >= 20 && w <= 50 && h >= 15 && h <= 50) << n << " is " << w << " x " << h;
  }
  EXPECT_EQ(counts, (std::set<int>{2, 3, 4}));
}

TEST_F(ContentMaps, EveryMapLoadsWholeWithItsSidesEquippedAlike) {
  for (const std::string& n : shipped_maps()) {
    SCOPED_TRACE(n);
    load(n);
    // The reader names the file in every line about a record it skips or a
    // tile it refuses.
    EXPECT_EQ(worldtest::log_lines_containing(maps_dir + n + ".map"), 0) << testsupport::read_file("dordebug.txt");

    std::ifstream in(maps_dir + n + ".map");
    _mapheader h;
    ASSERT_TRUE(read_map_header(in, h, n));
    std::vector<int> codes;
    ASSERT_TRUE(read_map_tiles(in, h, codes, n));
    const std::vector<_maprecord> records = read_map_units(in, h, 200, n);
    int units_loaded = 0;
    for (int p = 0; p < 4; p++) units_loaded += player[p].units_in_play();
    EXPECT_EQ(units_loaded, (int)records.size()) << "every record becomes a unit";

    int hx, hy;
    const int by_rule = hq_of(3, hx, hy) ? 4 : hq_of(2, hx, hy) ? 3 : 2;
    EXPECT_EQ(numplayers, by_rule) << "the editor would write " << by_rule;

    // Fair start: each side holds the same buildings and the same army.
    std::map<int, std::vector<int>> holdings, army;
    for (int p = 0; p < numplayers; p++) {
      EXPECT_TRUE(hq_of(p, hx, hy)) << "player " << p << " has no headquarters";
      holdings[p] = std::vector<int>(4, 0);
      army[p] = std::vector<int>(18, 0);
    }
    for (int x = 0; x < worldmap.length; x++)
      for (int y = 0; y < worldmap.height; y++) {
        const _tile& t = worldmap.tiles[x][y];
        const int o = t.owner();
        if (t.is_building() && !t.is_HQ() && o >= 0) {
          ASSERT_LT(o, numplayers) << "a building of a side that does not play at " << x << "," << y;
          holdings[o][t.building_type()]++;
        }
      }
    for (const _maprecord& r : records) {
      ASSERT_LT(r.owner, numplayers);
      army[r.owner][r.type]++;
    }
    for (int p = 0; p < numplayers; p++) {
      EXPECT_GT(holdings[p][BLD_BASE] + holdings[p][BLD_AIRPORT] + holdings[p][BLD_PORT], 0)
          << "player " << p << " cannot build";
      EXPECT_EQ(holdings[p], holdings[0]) << "player " << p << " holds other buildings than player 0";
      EXPECT_EQ(army[p], army[0]) << "player " << p << " starts with another army than player 0";
    }
  }
}

TEST_F(ContentMaps, EveryHeadquartersReachesEveryOtherByTreadsOrLander) {
  for (const std::string& n : shipped_maps()) {
    SCOPED_TRACE(n);
    load(n);
    clear_unit_codes();
    for (int a = 0; a < numplayers; a++)
      for (int b = a + 1; b < numplayers; b++) {
        int ax, ay, bx, by;
        ASSERT_TRUE(hq_of(a, ax, ay) && hq_of(b, bx, by));
        const auto from_a = tread_reach(a, ax, ay);
        if (from_a[bx][by]) continue;
        const auto from_b = tread_reach(b, bx, by);
        EXPECT_TRUE(lander_joins(a, from_a, from_b)) << "player " << a << " cannot reach player " << b;
      }
  }
}

// Roads and rivers are drawn from join pieces: a piece that opens towards a
// neighbour that cannot carry it on shows a road or river breaking off.
TEST_F(ContentMaps, RoadsAndRiversJoinUpWithTheirNeighbours) {
  std::map<std::pair<int, int>, std::string> shapes;  // (set, number) -> sides
  for (const tile_entry& e : tile_catalogue())
    if (e.kind == "road" || e.kind == "river" || e.kind == "bridge") shapes[{e.position, e.number}] = e.shape;
  const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
  const char side[4] = {'N', 'E', 'S', 'W'};
  for (const std::string& n : shipped_maps()) {
    SCOPED_TRACE(n);
    load(n);
    for (int x = 0; x < worldmap.length; x++)
      for (int y = 0; y < worldmap.height; y++) {
        const _tile& t = worldmap.tiles[x][y];
        const auto it = shapes.find({t.get_set(), t.get_number()});
        if (it == shapes.end() || it->second == "-") continue;
        const bool road = t.get_set() == SET_LAND;
        const bool bridge = road && (t.get_number() == 14 || t.get_number() == 15);
        for (int d = 0; d < 4; d++) {
          if (it->second.find(side[d]) == std::string::npos) continue;
          const int nx = x + dx[d], ny = y + dy[d];
          if (!worldmap.in_bounds(nx, ny)) continue;  // carries on off the map
          const int ltype = get_ltype(nx, ny);
          const _tile& o = worldmap.tiles[nx][ny];
          const bool under_bridge = o.get_set() == SET_LAND && (o.get_number() == 14 || o.get_number() == 15);
          const bool ok = road ? (ltype == LT_ROAD || ltype == LT_BUILDING || ltype == LT_TELEPORTER)
                               : (ltype == LT_RIVER || under_bridge);
          EXPECT_TRUE(ok) << (road ? "road" : "river") << " at " << x << "," << y << " opens " << side[d]
                          << " onto terrain class " << ltype;
        }
        if (bridge) {
          // The river under a bridge runs across the road.
          const bool we = t.get_number() == 14;
          const int rx = we ? 0 : 1, ry = we ? 1 : 0;
          EXPECT_EQ(get_ltype(x + rx, y + ry), LT_RIVER) << "bridge at " << x << "," << y;
          EXPECT_EQ(get_ltype(x - rx, y - ry), LT_RIVER) << "bridge at " << x << "," << y;
        }
      }
  }
}

TEST_F(ContentMaps, TheSetShowsEveryGroundBuildingAndStartingUnit) {
  std::set<int> classes, neutral_kinds, owned_kinds, tiles;
  int with_units = 0, island_maps = 0;
  for (const std::string& n : shipped_maps()) {
    load(n);
    for (int x = 0; x < worldmap.length; x++)
      for (int y = 0; y < worldmap.height; y++) {
        const _tile& t = worldmap.tiles[x][y];
        classes.insert(get_ltype(x, y));
        tiles.insert(t.get_set() * 100 + t.get_number());
        if (t.is_building() && !t.is_HQ()) (t.owner() < 0 ? neutral_kinds : owned_kinds).insert(t.building_type());
      }
    int units = 0;
    for (int p = 0; p < numplayers; p++) units += player[p].units_in_play();
    if (units > 0) with_units++;
    // An island map: the first two headquarters are not joined by land.
    clear_unit_codes();
    int ax, ay, bx, by;
    if (hq_of(0, ax, ay) && hq_of(1, bx, by) && !tread_reach(0, ax, ay)[bx][by]) island_maps++;
  }
  for (int c = LT_BUILDING; c <= LT_BLOCKED; c++) EXPECT_TRUE(classes.count(c)) << "no map has terrain class " << c;
  EXPECT_EQ(neutral_kinds, (std::set<int>{BLD_CITY, BLD_BASE, BLD_AIRPORT, BLD_PORT}));
  EXPECT_EQ(owned_kinds, (std::set<int>{BLD_CITY, BLD_BASE, BLD_AIRPORT, BLD_PORT}));
  EXPECT_TRUE(tiles.count(14) || tiles.count(15)) << "no bridge";
  EXPECT_TRUE(tiles.count(201)) << "no reef";
  bool mouth = false;
  for (int m = 116; m <= 119; m++) mouth = mouth || tiles.count(m);
  EXPECT_TRUE(mouth) << "no river reaches the sea";
  EXPECT_GE(island_maps, 2);
  EXPECT_EQ(with_units, (int)shipped_maps().size()) << "a map without starting units";
}

TEST(ContentProfiles, EveryMapHasItsProfileAndThePresetsAreThere) {
  const std::vector<std::string> maps = shipped_maps();
  const std::vector<std::string> profiles = files_with(maps_dir, ".ai");
  EXPECT_EQ(profiles, maps);
  EXPECT_GE(files_with(presets_dir, ".ai").size(), 3u);
}

TEST(ContentProfiles, EveryProfileHasItsEighteenBlocksAndWantsSomething) {
  testsupport::enter_empty_dir();
  std::vector<std::string> paths;
  for (const std::string& n : files_with(maps_dir, ".ai")) paths.push_back(maps_dir + n + ".ai");
  for (const std::string& n : files_with(presets_dir, ".ai")) paths.push_back(presets_dir + n + ".ai");
  ASSERT_FALSE(paths.empty());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    int weight[18], limit[18];
    const std::string text = testsupport::read_file(path);
    const std::string fault = strict_profile(text, weight, limit);
    ASSERT_EQ(fault, "");
    // The game reads profiles by paths inside its folder, as the player's
    // copy of this file would lie.  Its reader leaves a value it could not
    // read as it was.
    testsupport::write_file("profile.ai", text);
    for (int t = 0; t < 18; t++) theai.weight[t] = theai.limit[t] = -77;
    load_ai_from_file("profile.ai");
    int wanted = 0;
    for (int t = 0; t < 18; t++) {
      EXPECT_EQ(theai.weight[t], weight[t]) << unit_name(t);
      EXPECT_EQ(theai.limit[t], limit[t]) << unit_name(t);
      if (weight[t] > 0 && limit[t] > 0) wanted++;
    }
    // Foot soldiers are what captures: a profile without them cannot win.
    EXPECT_TRUE(weight[8] > 0 && limit[8] > 0) << "no Infantry";
    EXPECT_GE(wanted, 5);
  }
  EXPECT_FALSE(fs::exists("ai_error.txt"));
}

// Naval maps want ships and island maps want carriers: a profile that buys
// neither on a map whose sides are parted by sea leaves the computer stuck.
TEST_F(ContentMaps, ProfilesOfSeaMapsWantTransports) {
  for (const std::string& n : shipped_maps()) {
    SCOPED_TRACE(n);
    load(n);
    clear_unit_codes();
    int ax, ay, bx, by;
    if (!hq_of(0, ax, ay) || !hq_of(1, bx, by) || tread_reach(0, ax, ay)[bx][by]) continue;
    int weight[18], limit[18];
    ASSERT_EQ(strict_profile(testsupport::read_file(maps_dir + n + ".ai"), weight, limit), "");
    const bool lander = weight[UNIT_LANDER] > 0 && limit[UNIT_LANDER] > 0;
    const bool copter = weight[UNIT_T_COPTER] > 0 && limit[UNIT_T_COPTER] > 0;
    EXPECT_TRUE(lander || copter);
  }
}

// The build copies maps, profiles and presets into the game's folder only
// where the folder lacks them: a map the player edited stays the player's.
TEST(ContentFolder, TheBuildAddsMissingContentAndKeepsThePlayersEdits) {
  const std::string dir = testsupport::enter_empty_dir();
  fs::create_directories(dir + "/game/maps");
  testsupport::write_file(dir + "/game/maps/Creekside.map", "edited by the player\n");
  testsupport::write_file(dir + "/game/maps/Mine.map", "the player's own map\n");
  const std::string src = DORVANE_SOURCE_DIR;
  const std::string cmd = "cmake -DOWN_DIRS= -DPLAYER_DIRS=" + src + "/content/player -DDEST=" + dir +
                          "/game -P " + src + "/cmake/assemble.cmake > assemble.log 2>&1";
  if (std::system("cmake --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no cmake on the path to run the copy step";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << testsupport::read_file("assemble.log");

  EXPECT_EQ(testsupport::read_file(dir + "/game/maps/Creekside.map"), "edited by the player\n");
  EXPECT_EQ(testsupport::read_file(dir + "/game/maps/Mine.map"), "the player's own map\n");
  for (const std::string& n : shipped_maps()) {
    if (n == "Creekside") continue;
    EXPECT_EQ(testsupport::read_file(dir + "/game/maps/" + n + ".map"), testsupport::read_file(maps_dir + n + ".map")) << n;
  }
  for (const std::string& n : files_with(maps_dir, ".ai"))
    EXPECT_EQ(testsupport::read_file(dir + "/game/maps/" + n + ".ai"), testsupport::read_file(maps_dir + n + ".ai")) << n;
  for (const std::string& n : files_with(presets_dir, ".ai"))
    EXPECT_EQ(testsupport::read_file(dir + "/game/ai/" + n + ".ai"), testsupport::read_file(presets_dir + n + ".ai")) << n;
}
