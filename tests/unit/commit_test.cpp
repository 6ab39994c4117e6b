// The commit that every writer goes through: a fault at each of its system
// calls, records cut short at every length, records that are not the
// game's own (or would hold start-up up), and the clean-up of what a
// stopped program left, which touches nothing but the game's own names.
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/gamefiles.h"
#include "core/savegame.h"
#include "editors/playeredit.h"
#include "fault_support.h"
#include "presentation/commit.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"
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

// The roster's commit: its two files replaced, a portrait made, another
// removed, each kind of step, beside a file of the player's own.
const files old_files = {{"data/players.dat", "old a"},
                         {"data/missionplayers.dat", long_text('b')},
                         {"data/player2.bmp", "old c"},
                         {"data/notes.txt", "the player's own"}};
const files new_files = {{"data/players.dat", long_text('A')},
                         {"data/missionplayers.dat", "new b"},
                         {"data/player3.bmp", "new d"},
                         {"data/notes.txt", "the player's own"}};

commit_outcome commit_new() {
  _commit c("data/players.dat");
  c.put("data/players.dat", long_text('A'));
  c.put("data/missionplayers.dat", "new b");
  c.put("data/player3.bmp", "new d");
  c.remove("data/player2.bmp");
  return c.finish();
}

std::string crc_line(const std::string& bytes) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%zu %08lx", bytes.size(),
                crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), (uInt)bytes.size()));
  return buf;
}

// The commit's record written out by hand from its format: the previous
// build's, without sizes, and the current one, with the size and CRC-32 of
// each temporary.
std::string record_of(bool sized) {
  std::string r = sized ? "commit 2\n" : "commit\n";
  const std::pair<const char*, std::string> renames[] = {
      {"data/players.dat", long_text('A')}, {"data/missionplayers.dat", "new b"}, {"data/player3.bmp", "new d"}};
  for (const auto& [to, bytes] : renames)
    r += std::string("rename\n") + to + ".tmp\n" + to + "\n" + (sized ? crc_line(bytes) + "\n" : "");
  return r + "remove\ndata/player2.bmp\nend\n";
}

void lay_out_temporaries() {
  write_file("data/players.dat.tmp", long_text('A'));
  write_file("data/missionplayers.dat.tmp", "new b");
  write_file("data/player3.bmp.tmp", "new d");
}

class Commit : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::enter_empty_dir();
    commit_fault = nullptr;
    take_recovery_notices();
  }
  void TearDown() override {
    commit_fault = nullptr;
    // What recovery had to say is the main menu's, not the next test's.
    take_recovery_notices();
  }
};

}  // namespace

TEST_F(Commit, AFaultAtAnyCallLeavesTheOldFilesOrTheWholeNewOnes) {
  for (const auto& k : faulttest::every_kind) {
    int old_outcomes = 0, new_outcomes = 0;
    for (int n = 1;; n++) {
      SCOPED_TRACE(std::string(k.name) + " number " + std::to_string(n));
      lay_out(old_files);
      faulttest::fail_call(k.step, n);
      const commit_outcome saved = commit_new();
      commit_fault = nullptr;
      const bool hit = faulttest::fault_met();
      // One refusal is taken by the second pass: nothing is left for later.
      EXPECT_NE(saved, COMMIT_PENDING);
      // What the caller hears is what the disk holds, with nothing beside it.
      EXPECT_FILES(snapshot(), saved ? new_files : old_files);
      (saved ? new_outcomes : old_outcomes)++;
      if (!hit) {
        EXPECT_EQ(saved, COMMIT_DONE) << "no fault was met, yet the commit failed";
        break;
      }
      ASSERT_LT(n, 100) << "a commit of four files made more than 100 such calls";
    }
    // Before the commit point a fault undoes it, and so does a refusal of
    // the first rename; after that a second pass carries it through.
    if (k.step == CS_OPEN || k.step == CS_WRITE || k.step == CS_FLUSH || k.step == CS_CLOSE)
      EXPECT_GE(old_outcomes, 4) << k.name;
    if (k.step == CS_RENAME) EXPECT_EQ(old_outcomes, 1) << k.name;
    if (k.step == CS_RENAME || k.step == CS_REMOVE) EXPECT_GE(new_outcomes, 3) << k.name;
  }
}

TEST_F(Commit, ARecordCutAtAnyLengthIsDroppedAndAWholeOneFinished) {
  // A commit stopped while it wrote its record: the temporaries are whole,
  // the record is as far as it got, nothing is renamed yet.  One of the
  // previous build's form is never played, whole or not: it says nothing
  // of what stands at its temporaries' names.
  for (bool sized : {false, true}) {
    const std::string record = record_of(sized);
    for (size_t cut = 0; cut <= record.size(); cut++) {
      SCOPED_TRACE(std::string(sized ? "current" : "previous build's") + " record cut to " + std::to_string(cut) +
                   " bytes");
      lay_out(old_files);
      lay_out_temporaries();
      write_file("data/players.dat.commit", record.substr(0, cut));
      recover_folders();
      EXPECT_FILES(snapshot(), sized && cut == record.size() ? new_files : old_files);
    }
  }
}

TEST_F(Commit, AWholeRecordIsPlayedFromWhereverTheRenamesStopped) {
  // Stopped after none, one, two or all three renames, and after the removal.
  for (int done = 0; done <= 4; done++) {
    SCOPED_TRACE(std::to_string(done) + " steps done");
    lay_out(old_files);
    const char* names[3] = {"data/players.dat", "data/missionplayers.dat", "data/player3.bmp"};
    const std::string bytes[3] = {long_text('A'), "new b", "new d"};
    for (int i = 0; i < 3; i++) write_file(std::string(names[i]) + (i < done ? "" : ".tmp"), bytes[i]);
    if (done == 4) fs::remove("data/player2.bmp");
    write_file("data/players.dat.commit", record_of(true));
    // Before a file is read, its commit's record is settled the same way.
    EXPECT_TRUE(recover_commit("data/players.dat"));
    EXPECT_FILES(snapshot(), new_files);
    EXPECT_TRUE(take_recovery_notices().empty());
  }
}

// Whether every file below the working folder is the only name of its bytes:
// a second name left behind would tie two of the game's files together.
std::string files_of_two_names() {
  std::string s;
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.is_regular_file() && fs::hard_link_count(e.path()) != 1) s += e.path().string() + " ";
  return s;
}

std::string inode_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? std::to_string(st.st_ino) : "0";
}

// A roster change that gives two portraits their new numbers as second
// names of their files, written out by hand from the record's form: cut at
// any length it is dropped, and whole it is played from wherever the
// renames stopped, every file left the only name of its bytes; so too when
// the inodes it gives are no longer those of its files (the folder put back
// from a copy that kept its files' two names).
TEST_F(Commit, ARecordOfSecondNamesIsDroppedCutAndPlayedFromWhereverItStopped) {
  const files old_roster = {{"data/players.dat", "old roster"},
                            {"data/player1.bmp", "P0"},
                            {"data/player2.bmp", "P1"},
                            {"data/player3.bmp", "P2"}};
  const files new_roster = {{"data/players.dat", "new roster"}, {"data/player1.bmp", "P1"}, {"data/player2.bmp", "P2"}};
  // The files as a removal left them when it stopped after `done` steps,
  // and its record, its inodes off by `moved`.
  const auto stopped_after = [&](int done, int moved = 0) {
    const auto ino = [&](const char* path) { return std::to_string(std::stoull(inode_of(path)) + moved); };
    lay_out(old_roster);
    fs::create_hard_link("data/player2.bmp", "data/player1.bmp.tmp");
    fs::create_hard_link("data/player3.bmp", "data/player2.bmp.tmp");
    write_file("data/players.dat.tmp", "new roster");
    const std::string record = "commit 3\nlink\ndata/player2.bmp\ndata/player1.bmp.tmp\ndata/player1.bmp\n2 " +
                               ino("data/player2.bmp") +
                               "\nlink\ndata/player3.bmp\ndata/player2.bmp.tmp\ndata/player2.bmp\n2 " +
                               ino("data/player3.bmp") + "\nrename\ndata/players.dat.tmp\ndata/players.dat\n" +
                               crc_line("new roster") + "\nremove\ndata/player3.bmp\nend\n";
    const char* renames[3] = {"data/player1.bmp", "data/player2.bmp", "data/players.dat"};
    for (int i = 0; i < done && i < 3; i++) fs::rename(std::string(renames[i]) + ".tmp", renames[i]);
    if (done == 4) fs::remove("data/player3.bmp");
    return record;
  };
  for (size_t cut = 0;; cut++) {
    SCOPED_TRACE("the record cut to " + std::to_string(cut) + " bytes");
    const std::string record = stopped_after(0);
    if (cut > record.size()) break;
    write_file("data/players.dat.commit", record.substr(0, cut));
    recover_folders();
    EXPECT_FILES(snapshot(), cut == record.size() ? new_roster : old_roster);
    EXPECT_EQ(files_of_two_names(), "");
  }
  for (int moved : {0, 100000})
    for (int done = 0; done <= 4; done++) {
      SCOPED_TRACE(std::to_string(done) + " steps done" + (moved ? ", the files' inodes changed since" : ""));
      write_file("data/players.dat.commit", stopped_after(done, moved));
      EXPECT_TRUE(recover_commit("data/players.dat"));
      EXPECT_FILES(snapshot(), new_roster);
      EXPECT_EQ(files_of_two_names(), "");
      // A step taken whose file has a new inode and one name is known by
      // the later step that took its source away: nothing was lost, and
      // nothing is said.
      EXPECT_TRUE(take_recovery_notices().empty());
    }
}

// The same removal as this build writes its record, after its folder was
// copied name by name, each name a file of its own, and then its second
// portrait's temporary changed.  With nothing in place the write is
// dropped; with its first step taken it is carried through from the file
// the portrait moves from; and with that file changed too it can be neither
// finished nor undone: it is settled, no officer left holding another's
// portrait, the record gone so that the next change saves, and the player
// told which file was lost.
TEST_F(Commit, ACopiedRemovalWithADamagedTemporaryIsDroppedFinishedOrSettled) {
  const files old_roster = {{"data/players.dat", "old roster"},
                            {"data/player1.bmp", "P0"},
                            {"data/player2.bmp", "P1"},
                            {"data/player3.bmp", "P2"}};
  const files new_roster = {{"data/players.dat", "new roster"}, {"data/player1.bmp", "P1"}, {"data/player2.bmp", "P2"}};
  const std::string record = "commit 4\nmove\ndata/player2.bmp\ndata/player1.bmp.tmp\ndata/player1.bmp\n" +
                             crc_line("P1") + "\n" + crc_line("P0") +
                             "\nmove\ndata/player3.bmp\ndata/player2.bmp.tmp\ndata/player2.bmp\n" + crc_line("P2") +
                             "\n" + crc_line("P1") + "\nput\ndata/players.dat.tmp\ndata/players.dat\n" +
                             crc_line("new roster") + "\n" + crc_line("old roster") + "\nremove\ndata/player3.bmp\n" +
                             crc_line("P2") + "\nend\n";
  const struct {
    bool first_taken, source_changed;
    files after;
    const char* told;
  } rows[] = {
      {false, false, old_roster,
       "An interrupted write of data/players.dat is dropped: its new data/player2.bmp was damaged. data/players.dat "
       "keeps what was saved before."},
      {true, false, new_roster, ""},
      // The removed officer's own portrait was replaced by the step taken,
      // and the third one's is changed: the roster stands as its file
      // does, the first officer without a portrait rather than with the
      // second one's, the third with what now stands under its name.
      {true, true, {{"data/players.dat", "old roster"}, {"data/player2.bmp", "P1"}, {"data/player3.bmp", "P!"}},
       "An interrupted write of data/players.dat could be neither finished nor undone: its new data/player2.bmp was "
       "damaged, and part of it was in place. The files keep what could be kept. Lost: data/player1.bmp; "
       "data/player3.bmp."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.first_taken ? "its first step taken" : "nothing of it taken") +
                 (row.source_changed ? ", the file it moves from changed" : ""));
    lay_out(old_roster);
    write_file("data/player1.bmp.tmp", "P1");
    write_file("data/player2.bmp.tmp", "P?");
    write_file("data/players.dat.tmp", "new roster");
    if (row.first_taken) fs::rename("data/player1.bmp.tmp", "data/player1.bmp");
    if (row.source_changed) write_file("data/player3.bmp", "P!");
    write_file("data/players.dat.commit", record);
    recover_folders();
    EXPECT_FILES(snapshot(), row.after);
    // Nothing is left to hold a later change up.
    EXPECT_TRUE(recover_commit("data/players.dat"));
    EXPECT_FALSE(commit_is_stuck("data/players.dat"));
    const std::vector<std::string> told = take_recovery_notices();
    EXPECT_EQ(told.empty() ? "" : told.front(), row.told);
    _commit later("data/players.dat");
    EXPECT_FALSE(later.failed());
    later.put("data/players.dat", "later roster");
    EXPECT_EQ(later.finish(), COMMIT_DONE);
    EXPECT_EQ(read_file("data/players.dat"), "later roster");
  }
}

TEST_F(Commit, CleanUpTouchesOnlyTheGameOwnNames) {
  // The player's files beside the game's, some with names close to them.
  const files theirs = {{"saves/notes.txt", "mine"},          {"saves/game3.sav.bak", "mine"},
                        {"saves/mine.tmp", "mine"},           {"saves/mine.commit", "commit\nend\n"},
                        {"saves/game9.sav.tmp", "not a slot"}, {"saves/game3.sav.extra.tmp", "mine"},
                        {"data/missionplayer1.bmp.tmp", "mine"}, {"data/player01.bmp.tmp", "mine"}};
  files f = theirs;
  f["saves/game3.sav"] = "a save";
  f["saves/game3.sav.tmp"] = "cut";
  f["saves/game3.sav.p2.bmp.tmp"] = "cut";
  f["saves/game3.sav.tmp.characters"] = "left by an older build";
  f["maps/Isles.ai.tmp"] = "cut";
  f["data/player12.m.tmp"] = "cut";
  lay_out(f);
  EXPECT_EQ(recover_folders(), 5);
  files expected = theirs;
  expected["saves/game3.sav"] = "a save";
  EXPECT_FILES(snapshot(), expected);
  // Folders that are not there are nothing to clean.
  lay_out({});
  EXPECT_EQ(recover_folders(), 0);
}

TEST_F(Commit, ARecordThatCannotBePlayedYetKeepsWhatItNeeds) {
  // The commit happened, then something stood in the way of a rename: the
  // record and its temporaries stay for a later start, even when they are
  // in another folder than the record.
  lay_out({{"data/players.dat", "old a"}, {"data/players.dat.tmp", "new a"}, {"data/music/player1.tmp", "new b"}});
  fs::create_directories("data/music/player1/inside");
  write_file("data/players.dat.commit", "commit 2\nrename\ndata/players.dat.tmp\ndata/players.dat\n" +
                                            crc_line("new a") + "\nrename\ndata/music/player1.tmp\ndata/music/player1\n" +
                                            crc_line("new b") + "\nend\n");
  const files stuck = snapshot();
  recover_folders();
  files expected = stuck;
  expected["data/players.dat"] = "new a";
  expected.erase("data/players.dat.tmp");
  EXPECT_FILES(snapshot(), expected);
  EXPECT_FALSE(recover_commit("data/players.dat"));
  // Said where the player is: the start-up shows it over the menu.
  const std::vector<std::string> told = take_recovery_notices();
  ASSERT_FALSE(told.empty());
  EXPECT_NE(told.back().find("data/players.dat could not be finished"), std::string::npos) << told.back();
  // While it stands, a reader of the roster's files finds each where it is to be.
  EXPECT_EQ(file_as_committed("data/players.dat", "data/music/player1"), "data/music/player1.tmp");
  EXPECT_EQ(file_as_committed("data/players.dat", "data/players.dat"), "data/players.dat");
  // Once the way is clear the next start finishes it.
  fs::remove_all("data/music/player1");
  recover_folders();
  EXPECT_FILES(snapshot(), (files{{"data/players.dat", "new a"}, {"data/music/player1", "new b"}}));
  EXPECT_EQ(file_as_committed("data/players.dat", "data/music/player1"), "data/music/player1");
}

// Which files each commit may name, worked out from what each writer writes.
TEST(OwnFiles, EachCommitNamesOnlyItsOwnFiles) {
  const struct {
    const char* commit;
    const char* path;
    bool writes;
  } rows[] = {
      {"saves/game3.sav", "saves/game3.sav", true},
      {"saves/game3.sav", "saves/game3.sav.characters", true},
      {"saves/game3.sav", "saves/game3.sav.p3.bmp", true},
      {"saves/game3.sav", "saves/game3.sav.p4.bmp", false},
      {"saves/game3.sav", "saves/game3.sav.critical", false},
      {"saves/game5.sav", "saves/game6.sav", false},
      {"saves/game4.sav", "saves/mynotes.txt", false},
      {"saves/game3.sav", "saves/link/victim", false},
      {"saves/gamedebug.sav", "saves/gamedebug.sav.p0.bmp", true},
      {"missions/mission.sav", "missions/mission.sav.critical", true},
      {"missions/mission.sav", "missions/mission1.map", false},
      {"maps/Foo.map", "maps/Foo.ai", true},
      {"maps/Foo.map", "maps/Mine.map", false},
      {"maps/Foo.map", "maps/Foo.map.ai", false},
      {"ai/ai_types.txt", "ai/Rush.ai", true},
      {"ai/ai_types.txt", "maps/Rush.ai", false},
      {"dorvane.ini", "dorvane.ini", true},
      {"dorvane.ini", "dorvane", false},
      {"dorvane.ini", "mynotes_root.txt", false},
      {"data/players.dat", "data/missionplayers.dat", true},
      {"data/players.dat", "data/player12.bmp", true},
      {"data/players.dat", "data/player12.m", true},
      {"data/players.dat", "data/music/player12", true},
      {"data/players.dat", "data/player012.bmp", false},
      {"data/players.dat", "data/player0.bmp", false},
      {"data/players.dat", "data/missionplayer1.bmp", false},
      {"data/players.dat", "data/dorvane.dat", false},
      {"data/players.dat", "data/music/title", false},
      {"data/player2.m", "data/player5.m", true},
      {"data/player2.m", "data/players.dat", false},
      {"data/music/player2", "data/music/player2", true},
      {"data/music/player2", "data/music/player3", false},
      {"saves/notes.txt", "saves/notes.txt", false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(commit_writes(r.commit, r.path), r.writes) << r.commit << " and " << r.path;
}

namespace {

// A game folder with the player's files in it, and a folder beside it that
// is not the game's at all.  The working folder is the game's.
const files game_folder = {
    {"dorvane", "\x7f" "ELF the game itself"},
    {"mynotes_root.txt", "the player's notes"},
    {"dorvane.ini", "MouseSpeed 4\n"},
    {"data/dorvane.dat", "the tiles"},
    {"data/players.dat", "1\nP0\n"},
    {"data/player1.bmp", "P0's portrait"},
    {"saves/game6.sav", "another slot"},
    {"saves/game6.sav.characters", "its officers"},
    {"saves/mynotes.txt", "the player's notes"},
    {"saves/mynotes.txt.tmp", "the player's draft"},
    {"maps/Mine.map", "the player's map"},
    {"maps/Mine.ai", "its profile"},
};
const files outside_folder = {{"victim", "not the game's"}, {"victim.tmp", "not the game's either"}};

files files_under(const std::string& dir) {
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const files f = snapshot();
  fs::current_path(here);
  return f;
}

// A save of slot 8 as the game writes it, and a second one stopped by a
// kill just after its record was made durable: what a power cut leaves.
void save_stopped_after_its_record() {
  ASSERT_EQ(write_savegame("saves/game8.sav", "Good"), COMMIT_DONE);
  ASSERT_TRUE(faulttest::killed_after_its_record([] { write_savegame("saves/game8.sav", "Newer"); }));
  ASSERT_TRUE(fs::exists("saves/game8.sav.commit"));
  ASSERT_TRUE(fs::exists("saves/game8.sav.tmp"));
}

struct hostile {
  const char* what;
  const char* commit;  // the name whose record it is
  std::function<void()> make;
  // What may be gone afterwards besides the record: the temporaries of a
  // write that is dropped, and, at start-up, those nothing needs.
  std::vector<std::string> dropped, cleaned;
  // Files too large to compare by their bytes: their size must stay.
  std::vector<std::string> sized_only;
};

// A record of the current form, and one of the previous build's, which
// says nothing of what its temporaries hold.
void record(const std::string& commit, const std::string& steps) {
  write_file(commit + ".commit", "commit 2\n" + steps + "end\n");
}
void older_record(const std::string& commit, const std::string& steps) {
  write_file(commit + ".commit", "commit\n" + steps + "end\n");
}
// A rename step of a current record, for a temporary holding bytes.
std::string renamed(const std::string& from, const std::string& to, const std::string& bytes) {
  return "rename\n" + from + "\n" + to + "\n" + crc_line(bytes) + "\n";
}
std::string renamed_older(const std::string& from, const std::string& to) {
  return "rename\n" + from + "\n" + to + "\n";
}
// A record that gives files second names, and a step of one: to's
// temporary a second name of source, the file whose inode and size (plus
// more) the step gives being identity's.
void linking_record(const std::string& commit, const std::string& steps) {
  write_file(commit + ".commit", "commit 3\n" + steps + "end\n");
}
std::string linked(const std::string& source, const std::string& to, const std::string& identity, uint64_t more = 0) {
  struct stat st;
  if (lstat(identity.c_str(), &st) != 0) st = {};
  return "link\n" + source + "\n" + to + ".tmp\n" + to + "\n" + std::to_string((uint64_t)st.st_size + more) + " " +
         std::to_string((uint64_t)st.st_ino) + "\n";
}

// A save of slot 0 as long as the one the game wrote, its record of the
// previous build's form putting whatever stands at its temporary in place.
void slot0_over(const std::function<void()>& temporary) {
  write_file("saves/game0.sav", std::string(4007, 's'));
  temporary();
  older_record("saves/game0.sav", renamed_older("saves/game0.sav.tmp", "saves/game0.sav"));
}
// The same with a temporary that is the first bytes of the file it is to replace.
void older_cut(const std::string& file, size_t size, size_t cut, const std::string& commit) {
  const std::string whole(size, 'w');
  write_file(file, whole);
  write_file(file + ".tmp", whole.substr(0, cut));
  older_record(commit, renamed_older(file + ".tmp", file));
}
// A named pipe, or a device where the system lets one be made.
void pipe_at(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }
void device_at(const std::string& path) {
  if (mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0) pipe_at(path);
}
// A sparse temporary of that size, which costs the disk nothing.
void sparse_at(const std::string& path, uint64_t size) {
  write_file(path, "");
  fs::resize_file(path, size);
}
std::string zeros_crc_line(uint64_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const std::string block(1 << 20, '\0');
  for (uint64_t left = size; left > 0;) {
    const uInt n = (uInt)std::min<uint64_t>(left, block.size());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), n);
    left -= n;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%llu %08lx", (unsigned long long)size, crc);
  return buf;
}

const hostile hostiles[] = {
    {"a removal through a link to a folder outside", "saves/game3.sav",
     [] {
       fs::create_directory_symlink("../../outside", "saves/link");
       record("saves/game3.sav", "remove\nsaves/link/victim\n");
     }},
    {"a rename through a link to a folder outside", "saves/game3.sav",
     [] {
       fs::create_directory_symlink("../../outside", "saves/link");
       record("saves/game3.sav", renamed("saves/link/victim.tmp", "saves/link/victim", "not the game's either"));
     }},
    {"a temporary that is a link to a file outside", "saves/game3.sav",
     [] {
       write_file("saves/game3.sav", "the slot's save");
       fs::create_symlink("../../outside/victim", "saves/game3.sav.tmp");
       record("saves/game3.sav", renamed("saves/game3.sav.tmp", "saves/game3.sav", "not the game's"));
     }},
    {"a slot's file that is a link to a file outside", "saves/game3.sav",
     [] {
       fs::create_symlink("../../outside/victim", "saves/game3.sav");
       write_file("saves/game3.sav.tmp", "a new save");
       record("saves/game3.sav", renamed("saves/game3.sav.tmp", "saves/game3.sav", "a new save"));
     },
     {},
     {"saves/game3.sav.tmp"}},
    {"the game's executable", "dorvane.ini", [] { record("dorvane.ini", "remove\ndorvane\n"); }},
    {"a player's file beside the settings", "dorvane.ini", [] { record("dorvane.ini", "remove\nmynotes_root.txt\n"); }},
    {"a data file", "data/players.dat", [] { record("data/players.dat", "remove\ndata/dorvane.dat\n"); }},
    {"another slot", "saves/game5.sav",
     [] { record("saves/game5.sav", "remove\nsaves/game6.sav\nremove\nsaves/game6.sav.characters\n"); }},
    {"another map", "maps/Foo.map", [] { record("maps/Foo.map", "remove\nmaps/Mine.map\n"); }},
    {"a player's file among the saves", "saves/game4.sav",
     [] { record("saves/game4.sav", "remove\nsaves/mynotes.txt\n"); }},
    {"a player's .tmp over the player's file", "saves/game4.sav",
     [] { record("saves/game4.sav", renamed("saves/mynotes.txt.tmp", "saves/mynotes.txt", "the player's draft")); }},
    {"a slot's own files, then another's", "saves/game4.sav",
     [] {
       write_file("saves/game4.sav.tmp", "a new save");
       record("saves/game4.sav",
              renamed("saves/game4.sav.tmp", "saves/game4.sav", "a new save") + "remove\nsaves/game6.sav\n");
     },
     {},
     {"saves/game4.sav.tmp"}},
    {"a temporary cut short since its record was written", "saves/game8.sav",
     [] {
       save_stopped_after_its_record();
       const std::string whole = read_file("saves/game8.sav.tmp");
       write_file("saves/game8.sav.tmp", whole.substr(0, whole.size() / 2));
     },
     {"saves/game8.sav.tmp", "saves/game8.sav.characters.tmp"}},
    {"a temporary changed since its record was written", "saves/game8.sav",
     [] {
       save_stopped_after_its_record();
       std::string bytes = read_file("saves/game8.sav.tmp");
       bytes[bytes.size() / 2] ^= 0x20;
       write_file("saves/game8.sav.tmp", bytes);
     },
     {"saves/game8.sav.tmp", "saves/game8.sav.characters.tmp"}},
    // The system ends a name at a NUL byte: the pattern of a profile sees a
    // name ending ".ai", the removal would reach the player's "ai/notes".
    {"a name with a NUL byte before a game ending", "ai/ai_types.txt",
     [] {
       write_file("ai/notes", "the player's notes on the presets");
       record("ai/ai_types.txt", std::string("remove\nai/notes") + '\0' + ".ai\n");
     }},
    // Every other temporary whole and newer than its file: playing the rest
    // of the write would change the map's profile alone.
    {"a first temporary damaged, the others whole", "maps/Mine.map",
     [] {
       const std::string map = "the map made anew", profile = "a profile made anew";
       write_file("maps/Mine.map.tmp", map.substr(0, map.size() / 2));
       write_file("maps/Mine.ai.tmp", profile);
       write_file("maps/Mine.map.commit", "commit 2\nrename\nmaps/Mine.map.tmp\nmaps/Mine.map\n" + crc_line(map) +
                                              "\nrename\nmaps/Mine.ai.tmp\nmaps/Mine.ai\n" + crc_line(profile) +
                                              "\nend\n");
     },
     {"maps/Mine.map.tmp", "maps/Mine.ai.tmp"}},
    // A record of the previous build's form puts in place whatever stands at
    // its temporary's name: a pipe, a device, a folder, a file outside the
    // game's folder, a cut file.  It is foreign, and the files stay.
    {"an older record over a pipe", "saves/game0.sav", [] { slot0_over([] { pipe_at("saves/game0.sav.tmp"); }); }},
    {"an older record over a device", "saves/game0.sav", [] { slot0_over([] { device_at("saves/game0.sav.tmp"); }); }},
    {"an older record over a folder", "saves/game0.sav",
     [] { slot0_over([] { fs::create_directories("saves/game0.sav.tmp/inside"); }); }},
    {"an older record over a hard link to a file outside", "saves/game0.sav",
     [] { slot0_over([] { fs::create_hard_link("../outside/victim", "saves/game0.sav.tmp"); }); },
     {},
     {"saves/game0.sav.tmp"}},
    {"an older record of a save cut to 1,500 bytes", "saves/game0.sav",
     [] { older_cut("saves/game0.sav", 4007, 1500, "saves/game0.sav"); }, {}, {"saves/game0.sav.tmp"}},
    {"an older record of an empty save", "saves/game0.sav",
     [] { older_cut("saves/game0.sav", 4007, 0, "saves/game0.sav"); }, {}, {"saves/game0.sav.tmp"}},
    {"an older record of 300 bytes of the roster", "data/players.dat",
     [] { older_cut("data/players.dat", 839, 300, "data/players.dat"); }, {}, {"data/players.dat.tmp"}},
    {"an older record of 200 bytes of a map", "maps/Mine.map",
     [] { older_cut("maps/Mine.map", 2400, 200, "maps/Mine.map"); }, {}, {"maps/Mine.map.tmp"}},
    {"an older record of settings cut to MouseSp", "dorvane.ini",
     [] {
       write_file("dorvane.ini.tmp", "MouseSp");
       older_record("dorvane.ini", renamed_older("dorvane.ini.tmp", "dorvane.ini"));
     },
     {},
     {"dorvane.ini.tmp"}},
    // A sized record, its temporary the right size and CRC, but a second
    // name of a file outside: put in place, it would be that file.
    {"a hard link to a file outside, with its size and CRC", "saves/game0.sav",
     [] {
       write_file("saves/game0.sav", std::string(4007, 's'));
       fs::create_hard_link("../outside/victim", "saves/game0.sav.tmp");
       record("saves/game0.sav", renamed("saves/game0.sav.tmp", "saves/game0.sav", "not the game's"));
     },
     {"saves/game0.sav.tmp"}},
    // Files of a commit's own names that no writer of it ever removes.
    {"a removal of both roster files", "data/players.dat",
     [] {
       write_file("data/missionplayers.dat", "1\nM0\n");
       record("data/players.dat", "remove\ndata/players.dat\nremove\ndata/missionplayers.dat\n");
     }},
    {"a removal of the settings", "dorvane.ini", [] { record("dorvane.ini", "remove\ndorvane.ini\n"); }},
    {"a removal of the preset index", "ai/ai_types.txt",
     [] {
       write_file("ai/ai_types.txt", "\nRush\nRush.ai");
       record("ai/ai_types.txt", "remove\nai/ai_types.txt\n");
     }},
    {"a removal of a preset", "ai/ai_types.txt",
     [] {
       write_file("ai/Rush.ai", "a preset");
       record("ai/ai_types.txt", "remove\nai/Rush.ai\n");
     }},
    // Records that would stall the start: a temporary far larger than any
    // save, and one temporary renamed thousands of times.
    {"a sized rename of a 40 GB sparse temporary", "saves/game0.sav",
     [] {
       write_file("saves/game0.sav", std::string(4007, 's'));
       sparse_at("saves/game0.sav.tmp", 40ull << 30);
       // Its CRC matters not: the size alone is no save's.
       record("saves/game0.sav", "rename\nsaves/game0.sav.tmp\nsaves/game0.sav\n42949672960 00000000\n");
     },
     {},
     {"saves/game0.sav.tmp"},
     {"saves/game0.sav.tmp"}},
    {"13,900 renames of one 20 MB temporary", "data/player1.m",
     [] {
       write_file("data/player1.m", "the officer's music");
       sparse_at("data/player1.m.tmp", 20 << 20);
       const std::string step = "rename\ndata/player1.m.tmp\ndata/player1.m\n" + zeros_crc_line(20 << 20) + "\n";
       std::string steps;
       for (int i = 0; i < 13900; i++) steps += step;
       record("data/player1.m", steps);
     },
     {},
     {"data/player1.m.tmp"},
     {"data/player1.m.tmp"}},
    // A temporary that is a second name of a file stands for that file:
    // only one of the commit's own files that it moves, and only when the
    // two are the file's only names, may be put in place so.
    {"a second name of a file the roster's commit does not write", "data/players.dat",
     [] {
       fs::create_hard_link("data/dorvane.dat", "data/player1.bmp.tmp");
       linking_record("data/players.dat", linked("data/dorvane.dat", "data/player1.bmp", "data/dorvane.dat"));
     },
     {},
     {"data/player1.bmp.tmp"}},
    {"a second name of a file outside the game's folder", "data/players.dat",
     [] {
       fs::create_hard_link("../outside/victim", "data/player1.bmp.tmp");
       linking_record("data/players.dat", linked("../outside/victim", "data/player1.bmp", "../outside/victim"));
     },
     {},
     {"data/player1.bmp.tmp"}},
    {"a temporary that is a second name of a file outside, its record naming a portrait", "data/players.dat",
     [] {
       write_file("data/player2.bmp", "P1's portrait");
       fs::create_hard_link("../outside/victim", "data/player1.bmp.tmp");
       linking_record("data/players.dat", linked("data/player2.bmp", "data/player1.bmp", "../outside/victim"));
     },
     {"data/player1.bmp.tmp"}},
    {"a temporary and the portrait it names, both names of a file outside", "data/players.dat",
     [] {
       fs::create_hard_link("../outside/victim", "data/player2.bmp");
       fs::create_hard_link("../outside/victim", "data/player1.bmp.tmp");
       linking_record("data/players.dat", linked("data/player2.bmp", "data/player1.bmp", "data/player2.bmp"));
     },
     {"data/player1.bmp.tmp"}},
    {"a second name of a portrait, of another size than its record gives", "data/players.dat",
     [] {
       write_file("data/player2.bmp", "P1's portrait");
       fs::create_hard_link("data/player2.bmp", "data/player1.bmp.tmp");
       linking_record("data/players.dat", linked("data/player2.bmp", "data/player1.bmp", "data/player2.bmp", 1));
     },
     {"data/player1.bmp.tmp"}},
    {"one portrait given two second names", "data/players.dat",
     [] {
       write_file("data/player2.bmp", "P1's portrait");
       fs::create_hard_link("data/player2.bmp", "data/player1.bmp.tmp");
       fs::create_hard_link("data/player2.bmp", "data/player3.bmp.tmp");
       linking_record("data/players.dat", linked("data/player2.bmp", "data/player1.bmp", "data/player2.bmp") +
                                              linked("data/player2.bmp", "data/player3.bmp", "data/player2.bmp"));
     },
     {},
     {"data/player1.bmp.tmp", "data/player3.bmp.tmp"}},
    {"a second name of a 40 GB sparse tune", "data/players.dat",
     [] {
       write_file("data/player1.m", "the officer's music");
       sparse_at("data/player2.m", 40ull << 30);
       fs::create_hard_link("data/player2.m", "data/player1.m.tmp");
       linking_record("data/players.dat", linked("data/player2.m", "data/player1.m", "data/player2.m"));
     },
     {},
     {"data/player1.m.tmp"},
     {"data/player2.m", "data/player1.m.tmp"}},
    // A second name as a copied folder leaves it, a file of its own: two
    // sparse tunes of the most a record may claim, their bytes not alike,
    // told apart by their few bytes stored.
    {"a copied second name of a sparse 1 GB tune, of other bytes", "data/players.dat",
     [] {
       write_file("data/player1.m", "the officer's music");
       sparse_at("data/player2.m", 1ull << 30);
       sparse_at("data/player1.m.tmp", 1ull << 30);
       std::FILE* f = std::fopen("data/player1.m.tmp", "r+b");
       std::fputs("not the tune", f);
       std::fclose(f);
       linking_record("data/players.dat", linked("data/player2.m", "data/player1.m", "data/player2.m"));
     },
     {"data/player1.m.tmp"},
     {},
     {"data/player2.m", "data/player1.m.tmp"}},
    // This build's form: a move names the file it comes from and what each
    // file holds before and after.  A file with a name outside the game's
    // folders is never taken to hold anything: not as a temporary, nor as a
    // step's file whose new bytes would let the rest of the write be played.
    {"a move from a file outside, in this build's form", "data/players.dat",
     [] {
       write_file("data/players.dat.commit", "commit 4\nmove\n../outside/victim\ndata/player1.bmp.tmp\ndata/player1.bmp\n" +
                                                 crc_line("not the game's") + "\nnone\nend\n");
     }},
    {"a move whose temporary is a second name of a file outside, in this build's form", "data/players.dat",
     [] {
       write_file("data/player2.bmp", "P1's portrait");
       fs::create_hard_link("../outside/victim", "data/player1.bmp.tmp");
       write_file("data/players.dat.commit", "commit 4\nmove\ndata/player2.bmp\ndata/player1.bmp.tmp\ndata/player1.bmp\n" +
                                                 crc_line("not the game's") + "\nnone\nend\n");
     },
     {"data/player1.bmp.tmp"}},
    {"a step's file that is a second name of a file outside holding its new bytes", "data/players.dat",
     [] {
       fs::remove("data/player1.bmp");
       fs::create_hard_link("../outside/victim", "data/player1.bmp");
       write_file("data/player2.bmp", "P1's portrait");
       write_file("data/player3.bmp", "P2's portrait");
       write_file("data/players.dat.commit", "commit 4\nmove\ndata/player2.bmp\ndata/player1.bmp.tmp\ndata/player1.bmp\n" +
                                                 crc_line("not the game's") + "\n" + crc_line("P0's portrait") +
                                                 "\nremove\ndata/player3.bmp\n" + crc_line("P2's portrait") + "\nend\n");
     }},
    {"a record claiming all the old bytes of a 40 GB tune", "data/players.dat",
     [] {
       write_file("data/players.dat.commit", "commit 4\nput\ndata/player1.m.tmp\ndata/player1.m\n" +
                                                 crc_line("a tune") + "\n42949672960 00000000\nend\n");
     }},
    // Where the system refuses second names the roster copies its tunes, so
    // a record may give large temporaries to read: sparse ones cost whoever
    // left them nothing on disk, and their holes cost the start no read.
    // Eight tunes of the most a record may claim for one, not holding the
    // bytes it gives: judged without a read, and dropped.
    {"a roster write putting eight sparse 1 GB tunes in place", "data/players.dat",
     [] {
       std::string steps;
       for (int k = 1; k <= 8; k++) {
         const std::string tune = "data/player" + std::to_string(k) + ".m";
         write_file(tune, "the officer's music");
         sparse_at(tune + ".tmp", 1ull << 30);
         steps += "rename\n" + tune + ".tmp\n" + tune + "\n1073741824 0badf00d\n";
       }
       record("data/players.dat", steps);
     },
     {"data/player1.m.tmp", "data/player2.m.tmp", "data/player3.m.tmp", "data/player4.m.tmp", "data/player5.m.tmp",
      "data/player6.m.tmp", "data/player7.m.tmp", "data/player8.m.tmp"},
     {},
     {"data/player1.m.tmp", "data/player2.m.tmp", "data/player3.m.tmp", "data/player4.m.tmp", "data/player5.m.tmp",
      "data/player6.m.tmp", "data/player7.m.tmp", "data/player8.m.tmp"}},
    {"more steps than the roster has files", "data/players.dat",
     [] {
       std::string steps;
       for (int k = 1; k <= 5003; k++) steps += "remove\ndata/player" + std::to_string(k) + ".bmp\n";
       record("data/players.dat", steps);
     }},
};

class HostileRecord : public ::testing::TestWithParam<hostile> {
 protected:
  void SetUp() override {
    root = testsupport::enter_empty_dir();
    commit_fault = nullptr;
    take_recovery_notices();
  }
  void TearDown() override { commit_fault = nullptr; }
  // The game folder and the folder beside it as the row leaves them.
  void arrange() {
    fs::current_path(root);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::create_directory("outside");
    fs::create_directory("game");
    fs::current_path("outside");
    for (const auto& [path, bytes] : outside_folder) write_file(path, bytes);
    fs::current_path("../game");
    for (const char* d : {"saves", "maps", "data", "data/music", "missions", "ai"}) fs::create_directories(d);
    for (const auto& [path, bytes] : game_folder) write_file(path, bytes);
    GetParam().make();
  }
  std::string root;
};

void PrintTo(const hostile& h, std::ostream* os) { *os << h.what; }

}  // namespace

// What judging a record reads of its temporaries, in pieces.
int& pieces_read() {
  static int n = 0;
  return n;
}
int count_reads(commit_step step, const std::string&) {
  if (step == CS_READ) pieces_read()++;
  return 0;
}

TEST_P(HostileRecord, NothingOutsideTheCommitsOwnFilesChanges) {
  const hostile& h = GetParam();
  for (bool at_start : {true, false}) {
    SCOPED_TRACE(at_start ? "at start-up" : "before the slot is read or written");
    arrange();
    std::set<std::string> left_out = {"dordebug.txt", "ai_error.txt"};
    std::map<std::string, uintmax_t> sizes;
    for (const std::string& p : h.sized_only) {
      left_out.insert(fs::path(p).filename().string());
      sizes[p] = fs::file_size(p);
    }
    const files before = snapshot(left_out), outside = files_under("../outside");
    const std::string rec = commit_record(h.commit);
    ASSERT_TRUE(before.count(rec));
    pieces_read() = 0;
    commit_fault = count_reads;
    if (at_start)
      recover_game_files();
    else
      EXPECT_TRUE(recover_commit(h.commit));
    commit_fault = nullptr;
    // Start-up is held up by no more than reading a few files the size of
    // the game's own: 4,096 pieces are 16 MB.
    EXPECT_LE(pieces_read(), 4096);
    files expected = before;
    expected.erase(rec);
    for (const std::string& p : h.dropped) expected.erase(p);
    if (at_start)
      for (const std::string& p : h.cleaned) expected.erase(p);
    EXPECT_FILES(snapshot(left_out), expected);
    const auto among = [](const std::vector<std::string>& list, const std::string& p) {
      return std::find(list.begin(), list.end(), p) != list.end();
    };
    for (const auto& [p, size] : sizes)
      if (among(h.dropped, p) || (at_start && among(h.cleaned, p)))
        EXPECT_FALSE(fs::exists(p)) << p;
      else
        EXPECT_EQ(fs::file_size(p), size) << p;
    EXPECT_FILES(files_under("../outside"), outside);
    // Refused or dropped, the player hears of it, not only the log.
    const std::vector<std::string> told = take_recovery_notices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(h.commit), std::string::npos) << told[0];
    // One line of text: a NUL would end it at a name the record never held.
    EXPECT_EQ(std::count_if(told[0].begin(), told[0].end(), [](char c) { return (unsigned char)c < 32; }), 0)
        << told[0];
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HostileRecord, ::testing::ValuesIn(hostiles),
                         [](const ::testing::TestParamInfo<hostile>& i) {
                           std::string n;
                           for (const char* c = i.param.what; *c; c++)
                             if (std::isalnum((unsigned char)*c)) n += *c;
                           return n;
                         });

// A game folder that is itself a link (the saves kept on another disk) is
// followed, by the writers and by the recovery alike.
TEST_F(Commit, AGameFolderThatIsALinkIsFollowed) {
  fs::create_directory("elsewhere");
  fs::create_directory_symlink("elsewhere", "saves");
  save_stopped_after_its_record();
  const std::string newer = read_file("saves/game8.sav.tmp");
  ASSERT_NE(newer.find("Newer"), std::string::npos);
  recover_game_files();
  EXPECT_EQ(read_file("elsewhere/game8.sav"), newer);
  EXPECT_FALSE(fs::exists("elsewhere/game8.sav.commit"));
  EXPECT_TRUE(fs::is_symlink("saves"));
  EXPECT_TRUE(take_recovery_notices().empty());
}

TEST_F(Commit, AFolderWhereAFileGoesFailsTheCommitBeforeAnythingMoves) {
  lay_out(old_files);
  fs::create_directories("data/player3.bmp/inside");
  files before = snapshot();
  EXPECT_EQ(commit_new(), COMMIT_FAILED);
  EXPECT_FILES(snapshot(), before);
  // A name that a record could not hold is refused, not stored cut.
  _commit c("data/players.dat");
  EXPECT_FALSE(c.put("data/two\nlines", "x"));
  EXPECT_EQ(c.finish(), COMMIT_FAILED);
  EXPECT_FILES(snapshot(), before);
}

TEST_F(Commit, AWriterNamingAFileNotItsOwnFailsBeforeAnythingMoves) {
  // The writers are held to the rules recovery keeps, so a stop in the
  // middle never leaves a record that recovery would refuse.
  lay_out(old_files);
  const files before = snapshot();
  for (const char* stray : {"data/dorvane.dat", "saves/game3.sav", "data/notes.txt"}) {
    SCOPED_TRACE(stray);
    _commit c("data/players.dat");
    c.put("data/players.dat", "new a");
    c.put(stray, "not the roster's");
    EXPECT_EQ(c.finish(), COMMIT_FAILED);
    EXPECT_NE(c.fault().find(stray), std::string::npos) << c.fault();
    EXPECT_FILES(snapshot(), before);
  }
  // Nor may a commit replace a link, which a record would not be played over.
  fs::create_symlink("notes.txt", "data/player3.bmp");
  EXPECT_EQ(commit_new(), COMMIT_FAILED);
  fs::remove("data/player3.bmp");
  EXPECT_FILES(snapshot(), before);
}

TEST_F(Commit, AFileTheSystemHoldsUnchangeableFailsTheCommitBeforeAnythingMoves) {
  lay_out(old_files);
  const int fd = open("data/player2.bmp", O_RDONLY);
  int flags = 0;
  const bool held = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0) close(fd);
  if (!held) GTEST_SKIP() << "this file system or user cannot make a file unchangeable";
  const files before = snapshot();
  const commit_outcome saved = commit_new();
  const int again = open("data/player2.bmp", O_RDONLY);
  flags &= ~FS_IMMUTABLE_FL;
  ioctl(again, FS_IOC_SETFLAGS, &flags);
  close(again);
  EXPECT_EQ(saved, COMMIT_FAILED);
  EXPECT_FILES(snapshot(), before);
}

TEST_F(Commit, ADroppedCommitLeavesNothing) {
  lay_out(old_files);
  {
    _commit c("data/players.dat");
    c.put("data/players.dat", "never");
    c.put("data/player4.bmp", "never");
  }
  EXPECT_FILES(snapshot(), old_files);
}

// A write stopped after its record, one of its new files cut since, and a
// record that will not go: the slot's caption shows the save that recovery
// keeps, never the new one that it drops.
TEST_F(Commit, ASlotCaptionNeverShowsAWriteThatRecoveryDrops) {
  fs::create_directory("saves");
  save_stopped_after_its_record();
  write_file("saves/game8.sav.tmp", "cut");
  commit_fault = [](commit_step step, const std::string&) { return step == CS_REMOVE ? EIO : 0; };
  EXPECT_EQ(savegame_caption("saves/game8.sav"), "Good");
  EXPECT_TRUE(fs::exists("saves/game8.sav.commit")) << "the record was to stay, for the caption to meet it";
  commit_fault = nullptr;
  EXPECT_EQ(savegame_caption("saves/game8.sav"), "Good");
  EXPECT_FALSE(fs::exists("saves/game8.sav.commit"));
}

// An older build kept the officers' music in data/music; it moves to the
// current name only where nothing stands there yet.
TEST_F(Commit, OlderMusicNeverReplacesAnOfficersCurrentMusic) {
  const std::string current(311771, 'm');
  lay_out({{"data/music/player2", "xy"}, {"data/player2.m", current}, {"data/music/player3", "the older three"}});
  dordebug("-CLEAR-");
  recover_game_files();
  EXPECT_FILES(snapshot(), (files{{"data/music/player2", "xy"},
                                  {"data/player2.m", current},
                                  {"data/player3.m", "the older three"}}));
  EXPECT_NE(read_file("dordebug.txt").find("data/music/player2 alone: data/player2.m is there already"),
            std::string::npos)
      << read_file("dordebug.txt");
}
