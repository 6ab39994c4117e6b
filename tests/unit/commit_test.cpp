// The commit that every writer goes through: a fault at each of its system
// calls, records cut short at every length, and the clean-up of what a
// stopped program left, which touches nothing but the game's own names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "fault_support.h"
#include "presentation/commit.h"
#include "support/testdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

using files = testsupport::folder_files;
using testsupport::describe;
using testsupport::snapshot;

#define EXPECT_FILES(actual, expected)                                                              \
  do {                                                                                              \
    const files a_ = (actual), e_ = (expected);                                                     \
    EXPECT_TRUE(a_ == e_) << "the folder holds\n" << describe(a_) << "instead of\n" << describe(e_); \
  } while (0)

void lay_out(const files& f) {
  for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  for (const auto& [path, bytes] : f) {
    fs::create_directories(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path());
    write_file(path, bytes);
  }
}

// A text of many write pieces, so a disk can fill part way through it.
std::string long_text(char c) { return std::string(3 * 4096 + 100, c); }

const files old_files = {{"box/a.dat", "old a"}, {"box/b.dat", long_text('b')}, {"box/c.dat", "old c"},
                         {"box/notes.txt", "the player's own"}};
const files new_files = {{"box/a.dat", long_text('A')}, {"box/b.dat", "new b"}, {"box/d.dat", "new d"},
                         {"box/notes.txt", "the player's own"}};

// a and b replaced, d made, c removed: each kind of step.
bool commit_new() {
  _commit c("box/a.dat");
  c.put("box/a.dat", long_text('A'));
  c.put("box/b.dat", "new b");
  c.put("box/d.dat", "new d");
  c.remove("box/c.dat");
  return c.finish();
}

class Commit : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::enter_empty_dir();
    commit_fault = nullptr;
  }
  void TearDown() override { commit_fault = nullptr; }
};

}  // namespace

TEST_F(Commit, AFaultAtAnyCallLeavesTheOldFilesOrTheWholeNewOnes) {
  for (const auto& k : faulttest::every_kind) {
    int old_outcomes = 0, new_outcomes = 0;
    for (int n = 1;; n++) {
      SCOPED_TRACE(std::string(k.name) + " number " + std::to_string(n));
      lay_out(old_files);
      faulttest::fail_call(k.step, n);
      const bool saved = commit_new();
      commit_fault = nullptr;
      const bool hit = faulttest::fault_met();
      // What the caller hears is what the disk holds, with nothing beside it.
      EXPECT_FILES(snapshot(), saved ? new_files : old_files);
      (saved ? new_outcomes : old_outcomes)++;
      if (!hit) {
        EXPECT_TRUE(saved) << "no fault was met, yet the commit failed";
        break;
      }
      ASSERT_LT(n, 100) << "a commit of four files made more than 100 such calls";
    }
    // Before the commit point a fault undoes it; after it, a second pass
    // carries it through.
    if (k.step == CS_OPEN || k.step == CS_WRITE || k.step == CS_FLUSH || k.step == CS_CLOSE)
      EXPECT_GE(old_outcomes, 4) << k.name;
    if (k.step == CS_RENAME || k.step == CS_REMOVE) EXPECT_GE(new_outcomes, 3) << k.name;
  }
}

TEST_F(Commit, ARecordCutAtAnyLengthIsDroppedAndAWholeOneFinished) {
  // A commit stopped while it wrote its record: the temporaries are whole,
  // the record is as far as it got, nothing is renamed yet.  The record is
  // written out by hand from its format.
  const std::string record =
      "commit\nrename\nbox/a.dat.tmp\nbox/a.dat\nrename\nbox/b.dat.tmp\nbox/b.dat\nrename\nbox/d.dat.tmp\nbox/d.dat\n"
      "remove\nbox/c.dat\nend\n";
  for (size_t cut = 0; cut <= record.size(); cut++) {
    SCOPED_TRACE("record cut to " + std::to_string(cut) + " bytes");
    lay_out(old_files);
    write_file("box/a.dat.tmp", long_text('A'));
    write_file("box/b.dat.tmp", "new b");
    write_file("box/d.dat.tmp", "new d");
    write_file("box/a.dat.commit", record.substr(0, cut));
    recover_folders({{"box", {"*.dat"}, {}}});
    EXPECT_FILES(snapshot(), cut == record.size() ? new_files : old_files);
  }
}

TEST_F(Commit, AWholeRecordIsPlayedFromWhereverTheRenamesStopped) {
  const std::string record =
      "commit\nrename\nbox/a.dat.tmp\nbox/a.dat\nrename\nbox/b.dat.tmp\nbox/b.dat\nrename\nbox/d.dat.tmp\nbox/d.dat\n"
      "remove\nbox/c.dat\nend\n";
  // Stopped after none, one, two or all three renames, and after the removal.
  for (int done = 0; done <= 4; done++) {
    SCOPED_TRACE(done);
    lay_out(old_files);
    const char* names[3] = {"box/a.dat", "box/b.dat", "box/d.dat"};
    const std::string bytes[3] = {long_text('A'), "new b", "new d"};
    for (int i = 0; i < 3; i++) write_file(std::string(names[i]) + (i < done ? "" : ".tmp"), bytes[i]);
    if (done == 4) fs::remove("box/c.dat");
    write_file("box/a.dat.commit", record);
    // Before a slot is read, its own record is settled the same way.
    EXPECT_TRUE(recover_commit("box/a.dat"));
    EXPECT_FILES(snapshot(), new_files);
  }
}

TEST_F(Commit, CleanUpTouchesOnlyTheGameOwnNames) {
  // The player's files beside the game's, some with names close to them.
  const files theirs = {{"saves/notes.txt", "mine"},          {"saves/game3.sav.bak", "mine"},
                        {"saves/mine.tmp", "mine"},           {"saves/mine.commit", "commit\nend\n"},
                        {"saves/game9.sav.tmp", "not a slot"}, {"saves/game3.sav.extra.tmp", "mine"}};
  files f = theirs;
  f["saves/game3.sav"] = "a save";
  f["saves/game3.sav.tmp"] = "cut";
  f["saves/game3.sav.p2.bmp.tmp"] = "cut";
  f["saves/game3.sav.tmp.characters"] = "left by an older build";
  lay_out(f);
  const int dealt =
      recover_folders({{"saves", {"game[0-8].sav", "game[0-8].sav.p[0-3].bmp"}, {"game[0-8].sav.tmp.characters"}}});
  EXPECT_EQ(dealt, 3);
  files expected = theirs;
  expected["saves/game3.sav"] = "a save";
  EXPECT_FILES(snapshot(), expected);
  // A folder that is not there is nothing to clean.
  EXPECT_EQ(recover_folders({{"nowhere", {"*"}, {}}}), 0);
}

TEST_F(Commit, ARecordThatCannotBePlayedYetKeepsWhatItNeeds) {
  // The commit happened, then something stood in the way of a rename: the
  // record and its temporaries stay for a later start, even when they are
  // in another folder than the record.
  lay_out({{"box/a.dat", "old a"}, {"box/a.dat.tmp", "new a"}, {"box/more/b.dat.tmp", "new b"}});
  fs::create_directories("box/more/b.dat/inside");
  write_file("box/a.dat.commit", "commit\nrename\nbox/a.dat.tmp\nbox/a.dat\nrename\nbox/more/b.dat.tmp\nbox/more/b.dat\nend\n");
  const files stuck = snapshot();
  recover_folders({{"box", {"*.dat"}, {}}, {"box/more", {"*.dat"}, {}}});
  files expected = stuck;
  expected["box/a.dat"] = "new a";
  expected.erase("box/a.dat.tmp");
  EXPECT_FILES(snapshot(), expected);
  EXPECT_FALSE(recover_commit("box/a.dat"));
  // Once the way is clear the next start finishes it.
  fs::remove_all("box/more/b.dat");
  recover_folders({{"box", {"*.dat"}, {}}, {"box/more", {"*.dat"}, {}}});
  EXPECT_FILES(snapshot(), (files{{"box/a.dat", "new a"}, {"box/more/b.dat", "new b"}}));
}

TEST_F(Commit, ARecordThatReachesBeyondItsFolderIsNotPlayed) {
  // Records come with the folders, and a folder may come from anyone.
  const struct {
    const char* why;
    const char* steps;
  } hostile[] = {
      {"a rename out of the folder", "rename\nbox/../outside.txt.tmp\nbox/../outside.txt\n"},
      {"a removal in another folder", "remove\nelsewhere/kept.txt\n"},
      {"a removal by a path from the root", "remove\n/tmp/kept.txt\n"},
      {"a rename of something that is no temporary", "rename\nbox/a.dat\nbox/c.dat\n"},
      {"a removal climbing out and back", "remove\nbox/../box/a.dat\n"},
  };
  for (const auto& h : hostile) {
    SCOPED_TRACE(h.why);
    lay_out({{"box/a.dat", "old a"}, {"box/c.dat", "old c"}, {"outside.txt", "kept"},
             {"outside.txt.tmp", "a stranger"}, {"elsewhere/kept.txt", "kept"}});
    const files before = snapshot();
    write_file("box/a.dat.commit", std::string("commit\nremove\nbox/c.dat\n") + h.steps + "end\n");
    EXPECT_TRUE(recover_commit("box/a.dat"));
    EXPECT_FILES(snapshot(), before);
  }
}

TEST_F(Commit, AFolderWhereAFileGoesFailsTheCommitBeforeAnythingMoves) {
  lay_out(old_files);
  fs::create_directories("box/d.dat/inside");
  files before = snapshot();
  EXPECT_FALSE(commit_new());
  EXPECT_FILES(snapshot(), before);
  // A name that a record could not hold is refused, not stored cut.
  _commit c("box/a.dat");
  EXPECT_FALSE(c.put("box/two\nlines", "x"));
  EXPECT_FALSE(c.finish());
  EXPECT_FILES(snapshot(), before);
}

TEST_F(Commit, ADroppedCommitLeavesNothing) {
  lay_out(old_files);
  {
    _commit c("box/a.dat");
    c.put("box/a.dat", "never");
    c.put("box/e.dat", "never");
  }
  EXPECT_FILES(snapshot(), old_files);
}
