// The roster the game ships: both files in the eleven-line officer format,
// read here by a reader of the test's own so the files are judged apart
// from the game's loader, and told the same story as the portraits the
// build paints for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/ol.h"
#include "support/testdir.h"

namespace {

const std::string content = std::string(DORVANE_SOURCE_DIR) + "/content/player/data/";
const std::string missions = std::string(DORVANE_SOURCE_DIR) + "/content/player/missions/";
// The portraits as the build makes them for a new game folder.
const std::string painted = std::string(DORVANE_BUILD_DIR) + "/gen/player/data/";

const char* const side_colour[4] = {"red", "blue", "green", "yellow"};

// The side colour a portrait's background shows, by hue: the corner's mean
// colour scaled to its brightest channel, nearest to pure red, blue, green or
// yellow.  -1 when the picture does not load.
int portrait_colour(const std::string& path) {
  ol::Bitmap b;
  if (!b.Load(path.c_str(), 0) || b.Width() != 80) return -1;
  double sum[3] = {0, 0, 0};
  for (int y = 3; y < 15; y++)
    for (int x = 3; x < 15; x++) {
      const uint32_t c = b.GetPixelPacked(x, y);
      sum[0] += (c >> 16) & 255;
      sum[1] += (c >> 8) & 255;
      sum[2] += c & 255;
    }
  const double top = std::max(sum[0], std::max(sum[1], sum[2]));
  if (top <= 0) return -1;
  static const double pure[4][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}};
  int best = -1;
  double best_d = 1e9;
  for (int k = 0; k < 4; k++) {
    double d = 0;
    for (int i = 0; i < 3; i++) d += (sum[i] / top - pure[k][i]) * (sum[i] / top - pure[k][i]);
    if (d < best_d) {
      best_d = d;
      best = k;
    }
  }
  return best;
}

// The side colours a text names, as whole words in any case.
std::set<int> colours_named(const std::string& text) {
  std::set<int> found;
  std::string word;
  for (size_t i = 0; i <= text.size(); i++) {
    const char c = i < text.size() ? text[i] : ' ';
    if (std::isalpha((unsigned char)c)) {
      word += (char)std::tolower((unsigned char)c);
      continue;
    }
    for (int k = 0; k < 4; k++)
      if (word == side_colour[k]) found.insert(k);
    word.clear();
  }
  return found;
}

struct officer {
  std::string name, description, powername;
  int strength = -1, weakness = -1;
  int levels[6] = {0, 0, 0, 0, 0, 0};
};

// Worked out from the per-level prices: heal 500, direct 250, ranged 250,
// damage 500, destroy 500, double shot 200.
int cost(const officer& o) {
  static const int price[6] = {500, 250, 250, 500, 500, 200};
  int c = 0;
  for (int k = 0; k < 6; ++k) c += price[k] * o.levels[k];
  return c;
}

bool plain_number(const std::string& s, int& v) {
  if (s.empty() || s.size() > 4) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

bool tidy_text(const std::string& s) {
  return !s.empty() && s.front() != ' ' && s.back() != ' ' &&
         s.find_first_of("\r\t") == std::string::npos;
}

// Reads a roster file strictly; every problem found goes into errors.
std::vector<officer> read_roster(const std::string& path, std::vector<std::string>& errors) {
  std::string text = testsupport::read_file(path);
  std::vector<officer> out;
  if (text.empty()) {
    errors.push_back("cannot read " + path);
    return out;
  }
  if (text.back() != '\n') errors.push_back("last line has no newline");
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  int count = 0;
  if (lines.empty() || !plain_number(lines[0], count)) {
    errors.push_back("first line is not a count");
    return out;
  }
  if (lines.size() != 1 + 11 * (size_t)count)
    errors.push_back("count " + std::to_string(count) + " but " +
                     std::to_string(lines.size()) + " lines");
  for (int i = 0; i < count && 1 + 11 * (size_t)(i + 1) <= lines.size(); ++i) {
    const std::string* l = &lines[1 + 11 * (size_t)i];
    officer o;
    o.name = l[0];
    o.description = l[1];
    o.powername = l[2];
    std::string where = "record " + std::to_string(i + 1) + " (" + o.name + "): ";
    if (!tidy_text(o.name) || !tidy_text(o.description) || !tidy_text(o.powername))
      errors.push_back(where + "empty or untidy text line");
    if (!plain_number(l[3], o.strength) || o.strength > 5) errors.push_back(where + "strength");
    if (!plain_number(l[4], o.weakness) || o.weakness > 5) errors.push_back(where + "weakness");
    // The highest level of each power the officer editor offers.
    static const int highest[6] = {10, 10, 10, 5, 5, 4};
    for (int k = 0; k < 6; ++k)
      if (!plain_number(l[5 + k], o.levels[k]) || o.levels[k] > highest[k])
        errors.push_back(where + "level of power " + std::to_string(k));
    out.push_back(o);
  }
  return out;
}

struct RosterFiles : ::testing::Test {
  std::vector<std::string> errors;
  std::vector<officer> players = read_roster(content + "players.dat", errors);
  std::vector<officer> mission = read_roster(content + "missionplayers.dat", errors);
  std::vector<officer> all() const {
    std::vector<officer> v = players;
    v.insert(v.end(), mission.begin(), mission.end());
    return v;
  }
};

TEST_F(RosterFiles, BothFilesHoldWellFormedRecords) {
  for (const std::string& e : errors) ADD_FAILURE() << e;
  EXPECT_EQ(players.size(), 8u);
  EXPECT_EQ(mission.size(), 4u);
}

TEST_F(RosterFiles, NamesAreDistinctAcrossTheWholeRoster) {
  std::set<std::string> names;
  for (const officer& o : all()) EXPECT_TRUE(names.insert(o.name).second) << o.name;
}

TEST_F(RosterFiles, PowerCostsAreWithinReachAndVaried) {
  std::set<int> costs;
  std::set<std::vector<bool>> kinds;
  for (const officer& o : all()) {
    SCOPED_TRACE(o.name);
    int c = cost(o);
    EXPECT_GE(c, 500);
    EXPECT_LE(c, 3000);
    costs.insert(c);
    std::vector<bool> used;
    for (int k = 0; k < 6; ++k) used.push_back(o.levels[k] > 0);
    kinds.insert(used);
  }
  // Officers should differ in what their power does and what it costs, not
  // only in name.
  EXPECT_GE(costs.size(), 6u);
  EXPECT_GE(kinds.size(), 8u);
}

TEST_F(RosterFiles, AttackBoostsAreBoughtWholeOrNotAtAll) {
  // A direct or ranged boost multiplies damage by int(1 + level / 10): every
  // level below 10 gives a factor of 1, and a firing power also drops the
  // ordinary +2 of an attack, so such a level would cost points and weaken
  // the officer.
  for (const officer& o : all()) {
    SCOPED_TRACE(o.name);
    for (int k : {1, 2}) EXPECT_TRUE(o.levels[k] == 0 || o.levels[k] == 10) << "power " << k;
  }
}

TEST_F(RosterFiles, StrengthsAndWeaknessesCoverEveryCategory) {
  std::set<int> strengths, weaknesses;
  for (const officer& o : all()) {
    EXPECT_NE(o.strength, o.weakness) << o.name << ": a weakness that cancels the strength";
    strengths.insert(o.strength);
    weaknesses.insert(o.weakness);
  }
  EXPECT_EQ(strengths, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(weaknesses, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

// A description or power name that names a colour names the portrait's; and
// the player set-up gives side k the k-th officer first, so the first four
// wear the four sides' colours in turn.
TEST_F(RosterFiles, EveryColourATextNamesIsItsPortraits) {
  testsupport::headless_allegro();
  ASSERT_EQ(colours_named("A Blue-coated, yellowish red."), (std::set<int>{0, 1}));
  for (size_t k = 0; k < players.size() + mission.size(); k++) {
    const bool m = k >= players.size();
    const officer& o = m ? mission[k - players.size()] : players[k];
    const std::string file =
        painted + (m ? "missionplayer" + std::to_string(k - players.size() + 1) : "player" + std::to_string(k + 1)) +
        ".bmp";
    const int shown = portrait_colour(file);
    ASSERT_GE(shown, 0) << file;
    for (int named : colours_named(o.description + " " + o.powername))
      EXPECT_EQ(side_colour[named], std::string(side_colour[shown])) << o.name << ": \"" << o.description << "\"";
    if (!m && k < 4) EXPECT_EQ(side_colour[shown], std::string(side_colour[k])) << o.name << " starts on that side";
  }
}

// Each mission's opponents lead the sides from the first opponent on, in the
// order of "-OPPONENTS-": each wears the colour of the side it leads.
TEST_F(RosterFiles, EveryMissionOpponentWearsTheColourOfItsSide) {
  testsupport::headless_allegro();
  int checked = 0;
  for (int n = 0;; n++) {
    const std::string data = testsupport::read_file(missions + "mission" + std::to_string(n) + ".dat");
    if (data.empty()) break;
    std::istringstream map(testsupport::read_file(missions + "mission" + std::to_string(n) + ".map"));
    int w = 0, h = 0, sides = 0;
    ASSERT_TRUE(map >> w >> h >> sides) << "mission " << n;
    const size_t at = data.find("-OPPONENTS-");
    ASSERT_NE(at, std::string::npos) << "mission " << n;
    std::istringstream list(data.substr(at + 11));
    std::vector<int> opponents;
    for (int o; list >> o && o != -1;) opponents.push_back(o);
    ASSERT_FALSE(opponents.empty());
    const int first = sides - (int)opponents.size();
    for (size_t j = 0; j < opponents.size(); j++) {
      ASSERT_LT((size_t)opponents[j], mission.size());
      const int shown = portrait_colour(painted + "missionplayer" + std::to_string(opponents[j] + 1) + ".bmp");
      EXPECT_EQ(std::string(side_colour[shown]), side_colour[first + j])
          << "mission " << n << ": " << mission[opponents[j]].name << " leads side " << first + j + 1;
      checked++;
    }
  }
  EXPECT_GE(checked, 3);
}

// The player editor's boxes take names of 20 characters, descriptions of 60
// and power names of 25: every officer the game's folder holds fits them,
// so each text shows whole in its box and can be edited there.
TEST(RosterFilesInTheGameFolder, EveryTextFitsItsBoxInThePlayerEditor) {
  for (const char* f : {"players.dat", "missionplayers.dat"}) {
    const std::string path = std::string(DORVANE_GAME_DIR) + "/data/" + f;
    SCOPED_TRACE(path);
    // The build copies a roster file only into a folder that lacks it.
    const std::string older = testsupport::read_file(path) == testsupport::read_file(content + f)
                                  ? ""
                                  : " (the folder's file is not the one the game ships: a file an earlier build "
                                    "copied stays until it is removed)";
    std::vector<std::string> errors;
    const std::vector<officer> roster = read_roster(path, errors);
    for (const std::string& e : errors) ADD_FAILURE() << e << older;
    EXPECT_FALSE(roster.empty());
    for (const officer& o : roster) {
      EXPECT_LE(o.name.size(), 20u) << "\"" << o.name << "\"" << older;
      EXPECT_LE(o.description.size(), 60u) << o.name << ": \"" << o.description << "\"" << older;
      EXPECT_LE(o.powername.size(), 25u) << o.name << ": \"" << o.powername << "\"" << older;
    }
  }
}

// The mended texts and portraits reach a new game folder; a folder where the
// player has edited the roster or given an officer a portrait keeps them.
TEST(RosterFilesCopy, ANewFolderGetsTheRosterAndAPlayersOwnFilesStay) {
  if (std::system("cmake --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no cmake on the path to run the copy step";
  const std::string dir = testsupport::enter_empty_dir();
  const std::string src = DORVANE_SOURCE_DIR, gen = std::string(DORVANE_BUILD_DIR) + "/gen/player";
  auto assemble = [&](const std::string& dest) {
    const std::string cmd = "cmake -DOWN_DIRS= \"-DPLAYER_DIRS=" + gen + "|" + src + "/content/player\" -DDEST=" + dest +
                            " -P " + src + "/cmake/assemble.cmake > assemble.log 2>&1";
    return std::system(cmd.c_str());
  };
  ASSERT_EQ(assemble(dir + "/new"), 0) << testsupport::read_file("assemble.log");
  for (const char* f : {"players.dat", "missionplayers.dat"})
    EXPECT_EQ(testsupport::read_file(dir + "/new/data/" + f), testsupport::read_file(content + f)) << f;
  for (const char* f : {"player2.bmp", "missionplayer1.bmp"})
    EXPECT_EQ(testsupport::read_file(dir + "/new/data/" + f), testsupport::read_file(painted + f)) << f;

  std::filesystem::create_directories(dir + "/old/data");
  testsupport::write_file(dir + "/old/data/players.dat", "1\nMine\nMy own words\nMy power\n5\n5\n0\n0\n0\n0\n0\n0\n");
  testsupport::write_file(dir + "/old/data/player2.bmp", "the player's own portrait");
  ASSERT_EQ(assemble(dir + "/old"), 0) << testsupport::read_file("assemble.log");
  EXPECT_EQ(testsupport::read_file(dir + "/old/data/players.dat"),
            "1\nMine\nMy own words\nMy power\n5\n5\n0\n0\n0\n0\n0\n0\n");
  EXPECT_EQ(testsupport::read_file(dir + "/old/data/player2.bmp"), "the player's own portrait");
  EXPECT_EQ(testsupport::read_file(dir + "/old/data/missionplayers.dat"), testsupport::read_file(content + "missionplayers.dat"))
      << "what the folder lacked is added";
}

TEST(RosterFilesReader, CatchesTheFaultsItIsMeantToCatch) {
  // The reader above is what the roster tests stand on: show that it rejects
  // a short file, a bad category and an out-of-range level.
  const std::string good =
      "1\nA\nB\nC\n2\n3\n1\n0\n0\n0\n0\n0\n";
  const struct {
    const char* what;
    std::string text;
    bool ok;
  } cases[] = {
      {"good", good, true},
      {"record cut short", "1\nA\nB\nC\n2\n3\n1\n0\n0\n0\n0\n", false},
      {"strength 6", "1\nA\nB\nC\n6\n3\n1\n0\n0\n0\n0\n0\n", false},
      {"weakness not a number", "1\nA\nB\nC\n2\nx\n1\n0\n0\n0\n0\n0\n", false},
      {"double shot level 5", "1\nA\nB\nC\n2\n3\n1\n0\n0\n0\n0\n5\n", false},
      {"empty description", "1\nA\n\nC\n2\n3\n1\n0\n0\n0\n0\n0\n", false},
      {"no final newline", good.substr(0, good.size() - 1), false},
  };
  std::string dir = testsupport::enter_empty_dir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::write_file(dir + "/r.dat", c.text);
    std::vector<std::string> errors;
    std::vector<officer> r = read_roster(dir + "/r.dat", errors);
    EXPECT_EQ(errors.empty(), c.ok);
    if (c.ok) {
      ASSERT_EQ(r.size(), 1u);
      EXPECT_EQ(cost(r[0]), 500);
    }
  }
}

}  // namespace
