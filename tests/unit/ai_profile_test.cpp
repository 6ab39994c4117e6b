/*
 * Tests how a computer-opponent profile is loaded into `theai` and saved as a preset. A profile is
 * 18 blocks, each a name, a weight and a limit, and the blocks are read by position. Saving writes
 * a file under `ai/` and adds the name to the index `ai/ai_types.txt`. A missing file gives an
 * all-zero profile and one line in `ai_error.txt`, while a damaged one stops at the bad token and
 * keeps what was read. Each test runs in a fresh empty folder holding `maps` and `ai`.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "opponent/ai_types.h"
#include "support/testdir.h"

using testsupport::read_file;
using testsupport::write_file;

namespace {

// Block labels in the order of the weight and limit arrays; the loader ignores them, as the
// block-position test shows.
const char* const names[18] = {"Anti-Air", "APC",    "Artillery", "B-Copter", "B-Ship", "Bomber",
                               "Cruiser",  "Fighter", "Infantry", "Lander",   "Md-Tank", "Mech",
                               "Missiles", "Recon",   "Rockets",  "Sub",      "T-Copter", "Tank"};

// The file the format calls for, written out block by block from plain numbers.
std::string profile_text(const int* w, const int* l) {
  // Each block is three newline-ended lines, so a saved preset can be compared with this text byte
  // for byte.
  std::string s;
  for (int t = 0; t < 18; t++)
    s += std::string(names[t]) + "\nweight " + std::to_string(w[t]) + "\nlimit " + std::to_string(l[t]) + "\n";
  return s;
}

// Sets a marker in every entry so a test can see which entries a load overwrote and which kept the
// marker.
void fill(_ai_type& ai, int w, int l) {
  for (int t = 0; t < 18; t++) {
    ai.weight[t] = w;
    ai.limit[t] = l;
  }
}

class AiProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::enter_empty_dir();
    mkdir("maps", 0755);
    mkdir("ai", 0755);
    // Resets the profile so values from one test never show up in the next.
    theai = _ai_type();
  }
  std::string dir;
};

TEST_F(AiProfile, LoadSaveLoadIsByteIdenticalAndTheIndexListsEachPresetOnce) {
  int w[18], l[18];
  for (int t = 0; t < 18; t++) {
    // Worked values: block 0 gets weight -5 and limit 100, block 17 gets weight 46 and limit 83.
    w[t] = t * 3 - 5;  // negative weights stay as they are
    l[t] = 100 - t;
  }
  const std::string text = profile_text(w, l);
  write_file("maps/Isles.ai", text);
  load_ai("Isles");
  for (int t = 0; t < 18; t++) {
    EXPECT_EQ(theai.weight[t], t * 3 - 5) << t;
    EXPECT_EQ(theai.limit[t], 100 - t) << t;
  }
  save_new_aiprofile("first");
  EXPECT_EQ(read_file("ai/first.ai"), text);
  theai = _ai_type();
  load_ai_from_file("ai/first.ai");
  save_new_aiprofile("second");
  EXPECT_EQ(read_file("ai/second.ai"), text);
  // Saving a name again rewrites the preset; the index already names it.
  theai.weight[0] = 7;
  EXPECT_TRUE(save_new_aiprofile("first"));
  w[0] = 7;
  EXPECT_EQ(read_file("ai/first.ai"), profile_text(w, l));
  // The index begins with a newline and then holds a name and its file name for each preset, in
  // the order first saved; saving "first" again added no second entry.
  EXPECT_EQ(read_file("ai/ai_types.txt"), "\nfirst\nfirst.ai\nsecond\nsecond.ai");
  // A name that is only the start of a listed one is a preset of its own.
  EXPECT_TRUE(save_new_aiprofile("fir"));
  EXPECT_EQ(read_file("ai/ai_types.txt"), "\nfirst\nfirst.ai\nsecond\nsecond.ai\nfir\nfir.ai");
}

TEST_F(AiProfile, BlocksAreReadByPositionWhateverTheirNames) {
  std::string s;
  for (int t = 0; t < 18; t++)
    s += std::string(names[17 - t]) + "x  wieght\t" + std::to_string(t + 1) + " lim " + std::to_string(2 * t) + "\n";
  write_file("maps/odd.ai", s);
  load_ai("odd");
  for (int t = 0; t < 18; t++) {
    EXPECT_EQ(theai.weight[t], t + 1);
    EXPECT_EQ(theai.limit[t], 2 * t);
  }
}

TEST_F(AiProfile, MissingProfileGivesZeroProfileAndOneLinePerTry) {
  fill(theai, 5, 5);
  load_ai("Nowhere");
  for (int t = 0; t < 18; t++) {
    EXPECT_EQ(theai.weight[t], 0);
    EXPECT_EQ(theai.limit[t], 0);
  }
  fill(theai, 5, 5);
  load_ai_from_file("missions/mission3.ai");
  EXPECT_EQ(theai.weight[9], 0);
  EXPECT_EQ(read_file("ai_error.txt"),
            "Couldn't find maps/Nowhere.ai, using default instead.\n"
            "Couldn't find missions/mission3.ai, using default instead.\n");
  fill(theai, 5, 5);
  load_default_ai();
  EXPECT_EQ(theai.limit[17], 0);
}

TEST_F(AiProfile, DamagedProfilesStopAtTheBadTokenAndKeepTheRest) {
  struct row {
    const char* what;
    std::string text;
    int weights_read;  // blocks whose weight was taken
    int limits_read;   // blocks whose limit was taken
  };
  // Block t here has weight 2t+1 and limit 2t+2, so one formula gives what each read entry must
  // hold.
  const std::string full = "A weight 1 limit 2\nB weight 3 limit 4\nC weight 5 limit 6\n";
  const row rows[] = {
      {"empty file", "", 0, 0},
      {"ends after a weight", "A weight 1 limit 2\nB weight 3\n", 2, 1},
      {"word for a weight", "A weight 1 limit 2\nB weight many limit 4\nC weight 5 limit 6\n", 1, 1},
      {"word for a limit", "A weight 1 limit lots\nB weight 3 limit 4\n", 1, 0},
      {"number too large", "A weight 1 limit 2\nB weight 99999999999 limit 4\n", 1, 1},
      {"three blocks only", full, 3, 3},
  };
  for (const row& r : rows) {
    fill(theai, 50, 60);
    write_file("maps/bad.ai", r.text);
    load_ai("bad");
    for (int t = 0; t < 18; t++) {
      // Entries past the point where reading stopped keep the 50/60 markers; for example, "word
      // for a limit" keeps every limit at 60.
      EXPECT_EQ(theai.weight[t], t < r.weights_read ? 2 * t + 1 : 50) << r.what << " block " << t;
      EXPECT_EQ(theai.limit[t], t < r.limits_read ? 2 * t + 2 : 60) << r.what << " block " << t;
    }
  }
  // A damaged file writes nothing to the error file, which gets lines only for files that cannot
  // be found.
  EXPECT_EQ(read_file("ai_error.txt"), "");
  // The debug log names the file and the block where reading stopped.
  const std::string log = read_file("dordebug.txt");
  // The log counts blocks from 1: block 2 is the "B" block.
  EXPECT_NE(log.find("Profile maps/bad.ai has no number for the weight of block 2"), std::string::npos);
  EXPECT_NE(log.find("Profile maps/bad.ai ends before its limit of block 2"), std::string::npos);
}

TEST_F(AiProfile, ANameNeverLeadsOutOfItsFolder) {
  int w[18], l[18];
  for (int t = 0; t < 18; t++) w[t] = l[t] = 9;
  write_file("secret.ai", profile_text(w, l));
  write_file("maps/sub/inner.ai", profile_text(w, l));
  // Parent steps, subfolders and backslashes are refused like a missing file, which leaves the
  // profile all zero.
  for (const char* name : {"../secret", "sub/inner", "..\\secret", ".."}) {
    fill(theai, 1, 1);
    load_ai(name);
    EXPECT_EQ(theai.weight[3], 0) << name;
    EXPECT_EQ(theai.limit[3], 0) << name;
  }
  fill(theai, 1, 1);
  load_ai_from_file("ai/../secret.ai");
  EXPECT_EQ(theai.weight[0], 0);
  // An absolute path is refused as well.
  load_ai_from_file(dir + "/secret.ai");
  EXPECT_EQ(theai.weight[0], 0);

  fill(theai, 4, 4);
  save_new_aiprofile("../escaped");
  save_new_aiprofile("ai/nested");
  // A refused save writes no file and leaves the index empty; only the debug log names the refused
  // name.
  EXPECT_EQ(read_file("escaped.ai"), "");
  EXPECT_EQ(read_file("ai/ai/nested.ai"), "");
  EXPECT_EQ(read_file("ai/ai_types.txt"), "");
  EXPECT_NE(read_file("dordebug.txt").find("../escaped"), std::string::npos);
  EXPECT_EQ(read_file("ai_error.txt"), "");
}

TEST_F(AiProfile, MapWithoutProfileAfterOneWithAProfileLeavesAllZero) {
  int w[18], l[18];
  for (int t = 0; t < 18; t++) w[t] = l[t] = t + 1;
  write_file("maps/Has.ai", profile_text(w, l));
  load_ai("Has");
  EXPECT_EQ(theai.weight[17], 18);
  // A map without a profile clears the earlier one instead of keeping it.
  load_ai("Hasnt");
  for (int t = 0; t < 18; t++) EXPECT_EQ(theai.weight[t] + theai.limit[t], 0);
}

TEST_F(AiProfile, PresetWithoutAnAiFolderWritesNothing) {
  // With no `ai` folder, saving creates neither the folder nor a file elsewhere.
  rmdir("ai");
  fill(theai, 3, 3);
  save_new_aiprofile("lost");
  struct stat st;
  EXPECT_NE(stat("ai", &st), 0);
  EXPECT_EQ(read_file("lost.ai"), "");
}

}  // namespace
