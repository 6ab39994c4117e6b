// Removing the first officer of rosters the game makes or an older build
// left, through the real roster writer: every officer with the largest tune
// the import takes, a portrait as large as the roster loader shows, a tune
// an older build took above the import's limit.  Every later officer's
// files move down one number whole, on a file system that links files and
// on one that does not, and whatever stops the program in the middle the
// next start finds all the old files or all the new ones.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/gamefiles.h"
#include "core/player.h"
#include "editors/playeredit.h"
#include "fault_support.h"
#include "presentation/commit.h"
#include "presentation/settings.h"
#include "presentation/sound.h"
#include "roster_support.h"
#include "support/testdir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t MiB = 1 << 20;
// The import takes a tune of 16,777,216 bytes and refuses one byte more.
constexpr uint64_t LARGEST_IMPORT = 16 * MiB;
// An 800 x 660 BMP of 24 bits as a paint program saves it.
constexpr int BIG_W = 800, BIG_H = 660;
constexpr uint64_t BIG_PORTRAIT = 54 + (uint64_t)BIG_W * 3 * BIG_H;

// A file of size bytes made at once: a text of its own at its start and at
// its end, and a hole between that costs the disk nothing.
void quick_file(const std::string& path, uint64_t size, const std::string& mark) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(pwrite(fd, mark.data(), mark.size(), 0), (ssize_t)mark.size());
  ASSERT_EQ(pwrite(fd, mark.data(), mark.size(), (off_t)(size - mark.size())), (ssize_t)mark.size());
  close(fd);
}

void put_le(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) s[at + i] = (char)((v >> (8 * i)) & 255);
}

// The portrait a player put in place of officer k's: a real BMP the loader
// shows, of 1.5 MB.
std::string big_portrait() {
  std::string b(BIG_PORTRAIT, '\0');
  b[0] = 'B';
  b[1] = 'M';
  put_le(b, 2, (uint32_t)BIG_PORTRAIT, 4);
  put_le(b, 10, 54, 4);
  put_le(b, 14, 40, 4);
  put_le(b, 18, BIG_W, 4);
  put_le(b, 22, BIG_H, 4);
  put_le(b, 26, 1, 2);
  put_le(b, 28, 24, 2);
  for (size_t i = 54; i < b.size(); i++) b[i] = (char)((i * 7) % 251);
  return b;
}

// What a file holds, told apart without holding it: its size, the CRC-32
// of all its bytes (or, quick, of its first and last 64 kB, where each
// file made here has a text of its own) and how many names it has.
std::string print_of(const std::string& path, bool quick) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return "unreadable";
  struct stat st;
  fstat(fd, &st);
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<char> buf(1 << 20);
  const auto take = [&](off_t from, uint64_t n) {
    for (uint64_t done = 0; done < n;) {
      const ssize_t got = pread(fd, buf.data(), (size_t)std::min<uint64_t>(buf.size(), n - done), from + (off_t)done);
      if (got <= 0) break;
      crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.data()), (uInt)got);
      done += (uint64_t)got;
    }
  };
  const uint64_t size = (uint64_t)st.st_size, piece = 64 * 1024;
  if (quick && size > 2 * piece) {
    take(0, piece);
    take((off_t)(size - piece), piece);
  } else {
    take(0, size);
  }
  close(fd);
  char line[80];
  std::snprintf(line, sizeof line, "%llu bytes, crc %08lx, %ld names", (unsigned long long)size, crc,
                (long)st.st_nlink);
  return line;
}

using prints = std::map<std::string, std::string>;

// Every file of the folder but the log, by path.
prints folder_prints(bool quick) {
  prints p;
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.is_regular_file() && e.path().filename() != "dordebug.txt") {
      const std::string path = e.path().lexically_relative(".").string();
      p[path] = print_of(path, quick);
    }
  return p;
}

std::string describe(const prints& p) {
  std::string s;
  for (const auto& [path, print] : p) s += "  " + path + ": " + print + "\n";
  return s;
}

struct roster_row {
  const char* what;
  int players, missions;
  // Each officer's tune, and the second officer's tune and portrait where
  // they differ (0: as the others).
  uint64_t tune, second_tune;
  bool second_portrait_big;
};

const roster_row rows[] = {
    // As the game ships it, four mission officers stand behind the players.
    {"13 player officers, every officer with the largest tune the import takes", 13, 4, LARGEST_IMPORT, 0, false},
    {"16 player officers, 20 in all, every one with the largest tune the import takes", 16, 4, LARGEST_IMPORT, 0,
     false},
    {"3 officers, the second with a portrait of 1.5 MB", 3, 0, 100 * 1000, 0, true},
    {"3 officers, the second with a 17 MB tune an older build took", 3, 0, 100 * 1000, 17 * MiB, false},
};

// The roster of the row in memory and in its files.
void lay_out(const roster_row& r) {
  for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  fs::create_directories("data/music");
  delete_characters();
  release_avatars();
  rostertest::make_roster(r.players, r.missions);
  ASSERT_TRUE(update_playerdat());
  for (int k = 0; k < r.players + r.missions; k++)
    quick_file(officer_music(k), k == 1 && r.second_tune ? r.second_tune : r.tune,
               "the tune of officer " + std::to_string(k));
  if (r.second_portrait_big) testsupport::write_file(portrait_file(1), big_portrait());
}

// What the files are to hold once officer 0 is gone: every later officer's
// portrait and music one number down, as they were, and the last numbers
// free.
prints moved_down(const prints& before, const roster_row& r) {
  prints after;
  const int officers = r.players + r.missions;
  for (int k = 0; k + 1 < r.players; k++) after[portrait_file(k)] = before.at(portrait_file(k + 1));
  for (int k = 0; k + 1 < officers; k++) after[officer_music(k)] = before.at(officer_music(k + 1));
  return after;
}

prints officer_files(const prints& all) {
  prints p;
  for (const auto& [path, print] : all)
    if (path != "data/players.dat" && path != "data/missionplayers.dat") p[path] = print;
  return p;
}

int pieces_written = 0;
int count_writes(commit_step step, const std::string&) {
  if (step == CS_WRITE) pieces_written++;
  return faulttest::refusing_links(step);
}

class LargeRoster : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    // The tunes are hundreds of megabytes, copied where links are refused:
    // in memory, where the system has it, they cost no disk.
    testsupport::enter_empty_memory_dir();
    commit_fault = nullptr;
    faulttest::links_refused() = false;
    take_unsaved_message();
    take_recovery_notices();
  }
  void TearDown() override {
    commit_fault = nullptr;
    faulttest::links_refused() = false;
    delete_characters();
    release_avatars();
    first_mission_character = 0;
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  }
};

}  // namespace

TEST_F(LargeRoster, RemovingTheFirstOfficerMovesEveryLaterOfficersFilesDownWhole) {
  for (const roster_row& r : rows)
    for (bool links : {true, false}) {
      SCOPED_TRACE(std::string(r.what) + (links ? "" : ", on a file system without links"));
      lay_out(r);
      if (HasFatalFailure()) return;
      const prints before = folder_prints(false);
      faulttest::links_refused() = !links;
      pieces_written = 0;
      commit_fault = count_writes;
      EXPECT_TRUE(remove_character(0));
      commit_fault = nullptr;
      std::string detail;
      EXPECT_EQ(take_unsaved_message(&detail), "") << detail;
      EXPECT_EQ(officer_files(folder_prints(false)), moved_down(before, r)) << describe(folder_prints(false));
      // Where files can be linked no tune or portrait is copied: the
      // removal writes the two roster files and its record, whatever the
      // music weighs.
      if (links) {
        EXPECT_LT(pieces_written, 16);
      }
      delete_characters();
      release_avatars();
      ASSERT_EQ(load_characters(), 0);
      EXPECT_EQ(first_mission_character, r.players - 1);
      EXPECT_EQ(std::string(character[0]->name), "P1");
      EXPECT_EQ(std::string(character.back()->name), r.missions ? "M" + std::to_string(r.missions - 1)
                                                                : "P" + std::to_string(r.players - 1));
    }
}

// A disk with 4 MB of room left: the roster files and a record fit, a
// copy of one tune does not.
int little_room(commit_step step, const std::string&) {
  return step == CS_WRITE && ++pieces_written > 1024 ? ENOSPC : 0;
}

// The largest roster the files keep, every officer with a tune of the
// largest size the import takes, on a disk of little room: the removal's
// record, one step a file, stays within what a record may hold, and no
// tune is copied (were they, 32 GB would be written).
TEST_F(LargeRoster, RemovingTheFirstOfTheLargestRosterMovesEveryOfficersFiles) {
  const roster_row r = {"1,000 player and 1,000 mission officers", ROSTER_FILE_MAX, ROSTER_FILE_MAX,
                        LARGEST_IMPORT, 0, false};
  lay_out(r);
  ASSERT_FALSE(HasFatalFailure());
  const prints before = folder_prints(true);
  pieces_written = 0;
  commit_fault = little_room;
  EXPECT_TRUE(remove_character(0));
  commit_fault = nullptr;
  EXPECT_EQ(take_unsaved_message(), "");
  EXPECT_EQ(officer_files(folder_prints(true)), moved_down(before, r));
  EXPECT_EQ(first_mission_character, ROSTER_FILE_MAX - 1);
}

// How the folder is carried over between a kill and the next start: left
// as it is, copied by a tool that gives every name a file of its own (a
// plain recursive copy, rsync without -H, a zip, a FAT stick), or by one
// that keeps a file's names together under new inode numbers (cp -a, tar).
enum carried { LEFT_AS_IT_IS, COPIED_NAME_BY_NAME, COPIED_WITH_NEW_INODES };

// The working folder replaced by a copy of itself made file by file, each
// name a file of its own or, keeping names, the second name of a file a
// link to the first copy of it.
void copy_folder(bool keep_names) {
  const fs::path here = fs::current_path();
  const fs::path copy = here.parent_path() / (here.filename().string() + ".copy");
  fs::remove_all(copy);
  std::map<std::pair<dev_t, ino_t>, fs::path> copied;
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    const fs::path to = copy / e.path().lexically_relative(".");
    if (e.is_directory()) {
      fs::create_directories(to);
      continue;
    }
    fs::create_directories(to.parent_path());
    struct stat st;
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
    const auto known = copied.find({st.st_dev, st.st_ino});
    if (keep_names && known != copied.end()) {
      fs::create_hard_link(known->second, to);
    } else {
      fs::copy_file(e.path(), to);
      copied[{st.st_dev, st.st_ino}] = to;
    }
  }
  for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  for (const auto& e : fs::directory_iterator(copy)) fs::rename(e.path(), here / e.path().filename());
  fs::remove_all(copy);
}

struct sweep_row {
  const char* what;
  roster_row roster;
  bool links;
  carried folder;
  // Told apart by the first and last 64 kB of each file (each has a text of
  // its own there), where byte-for-byte would take too long.
  bool quick;
};

const sweep_row sweeps[] = {
    {"", {"13 player officers, the second with a 1.5 MB portrait and a 17 MB tune", 13, 4, LARGEST_IMPORT, 17 * MiB, true},
     true, LEFT_AS_IT_IS, true},
    // Where the system links no files every tune is copied, and a copy of
    // more than 1 MB is what recovery puts in place.
    {", on a file system without links", {"3 officers with tunes of 1 MB and a byte", 3, 0, MiB + 1, 0, false}, false,
     LEFT_AS_IT_IS, false},
    {", the folder then copied name by name",
     {"5 player and 2 mission officers with 1.5 MB tunes, the second with a 1.5 MB portrait", 5, 2, 3 * MiB / 2, 0,
      true},
     true, COPIED_NAME_BY_NAME, false},
    {", the folder then copied with new inode numbers",
     {"5 player and 2 mission officers with 1.5 MB tunes, the second with a 1.5 MB portrait", 5, 2, 3 * MiB / 2, 0,
      true},
     true, COPIED_WITH_NEW_INODES, false},
};

// Killed at every system call of removing the first officer, and the
// folder carried over as the row says: the next start finds every old file
// or every new one, each the only name of its bytes, and nothing else, and
// tells the player of nothing, since nothing was lost.
TEST_F(LargeRoster, KilledAtEveryStepOfTheRemovalTheNextStartFindsAllOldOrAllNew) {
  for (const sweep_row& row : sweeps) {
    const roster_row& r = row.roster;
    SCOPED_TRACE(std::string(r.what) + row.what);
    lay_out(r);
    ASSERT_FALSE(HasFatalFailure());
    const prints old_files = folder_prints(row.quick);
    faulttest::links_refused() = !row.links;
    commit_fault = [](commit_step step, const std::string&) { return faulttest::refusing_links(step); };
    ASSERT_TRUE(remove_character(0));
    commit_fault = nullptr;
    faulttest::links_refused() = false;
    const prints new_files = folder_prints(row.quick);
    ASSERT_EQ(officer_files(new_files), officer_files(moved_down(old_files, r)));
    int killed_at = 0;
    for (int n = 1;; n++) {
      SCOPED_TRACE("killed at step " + std::to_string(n));
      lay_out(r);
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_EQ(folder_prints(row.quick), old_files);
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        faulttest::links_refused() = !row.links;
        faulttest::kill_at_call(n);
        remove_character(0);
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
      if (row.folder != LEFT_AS_IT_IS) copy_folder(row.folder == COPIED_WITH_NEW_INODES);
      ASSERT_FALSE(HasFatalFailure());
      take_recovery_notices();
      recover_game_files();
      const prints now = folder_prints(row.quick);
      EXPECT_TRUE(now == old_files || now == new_files) << "the folder holds\n"
                                                        << describe(now) << "neither the old files nor the new ones";
      const std::vector<std::string> told = take_recovery_notices();
      EXPECT_TRUE(told.empty()) << told.front();
      if (!killed) break;
      killed_at = n;
      ASSERT_LT(n, 1000);
    }
    // Every link (a sync and the link) and every rename of the removal,
    // the roster's own among them, was a step a kill met.
    const int officers = r.players + r.missions, moved = r.players - 1 + officers - 1;
    EXPECT_GT(killed_at, 2 * moved + moved + 1);
  }
}

// A tune imported over an officer's, killed once its record is on disk: the
// next start puts it in place whole at any size the import takes, and so
// too where the file system keeps its runs of zeros as holes.
TEST_F(LargeRoster, AnImportedTuneKilledAfterItsRecordIsPutInPlaceWhole) {
  const roster_row r = {"3 officers", 3, 0, 100 * 1000, 0, false};
  for (uint64_t size : {MiB + 1, 3 * MiB, LARGEST_IMPORT})
    for (bool holes : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + " bytes" + (holes ? ", its zeros kept as holes" : ""));
      lay_out(r);
      ASSERT_FALSE(HasFatalFailure());
      // A tune with a run of zeros in its middle, as sound files have.
      std::string song(size, '\0');
      for (uint64_t i = 0; i < size; i++)
        if (i < size / 4 || i >= size / 2) song[i] = (char)(1 + (i * 13) % 251);
      testsupport::write_file("song.xm", song);
      ASSERT_TRUE(faulttest::killed_after_its_record([] { filecopy("song.xm", officer_music(1)); }));
      const std::string temporary = commit_temporary(officer_music(1));
      ASSERT_TRUE(fs::exists(commit_record(roster_commit)));
      ASSERT_EQ(fs::file_size(temporary), size);
      if (holes) {
        const int fd = open(temporary.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const int punched = fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, (off_t)(size / 4 + 4096),
                                      (off_t)(size / 4 - 8192));
        close(fd);
        if (punched != 0) {
          std::printf("  (no holes punched: %s)\n", std::strerror(errno));
          continue;
        }
        ASSERT_EQ(testsupport::read_file(temporary), song);
      }
      take_recovery_notices();
      recover_game_files();
      EXPECT_TRUE(testsupport::read_file(officer_music(1)) == song);
      EXPECT_FALSE(fs::exists(temporary));
      EXPECT_FALSE(fs::exists(commit_record(roster_commit)));
      const std::vector<std::string> told = take_recovery_notices();
      EXPECT_TRUE(told.empty()) << told.front();
    }
}

namespace {

// Every temporary left in the folder, deleted: by the player clearing the
// "*.tmp" files a crash left, by a clean-up tool, or by a backup rule that
// copies the folder without them.
void delete_temporaries() {
  std::vector<fs::path> temporaries;
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.is_regular_file() && e.path().extension() == ".tmp") temporaries.push_back(e.path());
  for (const fs::path& p : temporaries) fs::remove(p);
}

// An archive of the folder unpacked onto a file system that refuses links:
// of each file's names only the one the archive holds first (in the order
// of their names) or its own (not a temporary) is kept, a file of its own.
void unpack_without_second_names(bool first_in_order) {
  std::map<std::pair<dev_t, ino_t>, std::vector<fs::path>> names;
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    struct stat st;
    if (e.is_regular_file() && lstat(e.path().c_str(), &st) == 0) names[{st.st_dev, st.st_ino}].push_back(e.path());
  }
  for (auto& [file, paths] : names) {
    if (paths.size() < 2) continue;
    std::sort(paths.begin(), paths.end());
    size_t kept = 0;
    if (!first_in_order)
      for (size_t k = 0; k < paths.size(); k++)
        if (paths[k].extension() != ".tmp") kept = k;
    for (size_t k = 0; k < paths.size(); k++)
      if (k != kept) fs::remove(paths[k]);
  }
}

// The roster the files give at a start, and whether each officer in it has
// its own portrait and music or none: never another officer's.  Officers
// are named P0.. and M0.. as they were numbered before the removal, and
// `old` holds every file as it was then.
void expect_every_officer_shows_its_own(const prints& old, const roster_row& r) {
  delete_characters();
  release_avatars();
  ASSERT_EQ(load_characters(), 0);
  const prints now = folder_prints(false);
  for (int k = 0; k < (int)character.size(); k++) {
    const std::string name = character[k]->name;
    const bool mission = name[0] == 'M';
    const int was = std::stoi(name.substr(1)) + (mission ? r.players : 0);
    SCOPED_TRACE("officer " + name + ", now number " + std::to_string(k));
    const std::string tune = officer_music(k);
    if (now.count(tune)) {
      EXPECT_EQ(now.at(tune), old.at(officer_music(was))) << "another officer's music";
    }
    if (mission) continue;
    const std::string portrait = portrait_file(k);
    if (now.count(portrait)) {
      EXPECT_EQ(now.at(portrait), old.at(portrait_file(was))) << "another officer's portrait";
    }
  }
  // Nothing stands for an officer the roster does not hold.
  EXPECT_FALSE(now.count(portrait_file(first_mission_character)));
  EXPECT_FALSE(now.count(officer_music((int)character.size())));
}

// The names in the roster as the files give it, with a blank after each.
std::string names_on_disk() {
  delete_characters();
  release_avatars();
  if (load_characters() != 0) return "unreadable";
  return rostertest::roster_names();
}

// Kills the removal of the first officer at the system's n-th rename of it.
int renames_seen = 0, kill_at_rename = 0;
int kill_at_nth_rename(commit_step step, const std::string&) {
  if (step == CS_RENAME && ++renames_seen == kill_at_rename) raise(SIGKILL);
  return faulttest::refusing_links(step);
}
bool removal_killed_at_rename(int n, bool links) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    faulttest::links_refused() = !links;
    renames_seen = 0;
    kill_at_rename = n;
    commit_fault = kill_at_nth_rename;
    remove_character(0);
    _exit(0);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Three player officers and one mission officer, every portrait of one size
// (an 80 x 80 picture, 19,254 bytes) and every tune of one size, so that no
// file can be told from another by its size.
const roster_row one_size = {"3 player officers and a mission officer, every file of its kind of one size", 3, 1,
                             100 * 1000, 0, false};

}  // namespace

// Killed at its first rename, its record on disk and nothing renamed yet,
// and then its temporaries lost: every file is the old one, whole.  The
// next start keeps them, says so truly, leaves no record behind, and the
// next removal is saved.
TEST_F(LargeRoster, ARemovalWhoseTemporariesAreLostKeepsTheOldFilesAndTheNextOneSaves) {
  const struct {
    const char* what;
    bool links, copied;
  } ways[] = {
      {"its temporaries deleted in place", true, false},
      {"the folder copied without its temporaries", true, true},
      {"on a file system without links, its temporaries deleted", false, false},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    lay_out(one_size);
    ASSERT_FALSE(HasFatalFailure());
    const prints old_files = folder_prints(false);
    ASSERT_TRUE(removal_killed_at_rename(1, way.links));
    commit_fault = nullptr;
    ASSERT_TRUE(fs::exists(commit_record(roster_commit)));
    if (way.copied) copy_folder(false);
    delete_temporaries();
    take_recovery_notices();
    recover_game_files();
    EXPECT_EQ(folder_prints(false), old_files) << describe(folder_prints(false));
    EXPECT_FALSE(fs::exists(commit_record(roster_commit)));
    EXPECT_EQ(names_on_disk(), "P0 P1 P2 M0 ");
    const std::vector<std::string> told = take_recovery_notices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("is dropped"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("keeps what was saved before"), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("in place"), std::string::npos) << told[0];
    // The next removal saves.
    EXPECT_TRUE(remove_character(0));
    EXPECT_EQ(take_unsaved_message(), "");
    EXPECT_EQ(officer_files(folder_prints(false)), moved_down(old_files, one_size));
    EXPECT_EQ(names_on_disk(), "P1 P2 M0 ");
  }
}

// The two last officers share one picture.  Killed at its first rename, the
// folder is then packed and unpacked onto a file system without links,
// which keeps one name of each file that had two.  Kept under their own
// names, the files are the old roster's, which comes back whole; kept under
// their temporaries' names, they are the new one's, which is put in place
// whole.  Either way each officer has its own portrait and music.
TEST_F(LargeRoster, ACopyThatDropsSecondNamesKeepsARosterWhole) {
  const auto shared_picture = [] {
    lay_out(one_size);
    fs::copy_file(portrait_file(1), portrait_file(2), fs::copy_options::overwrite_existing);
  };
  shared_picture();
  ASSERT_FALSE(HasFatalFailure());
  const prints old_files = folder_prints(false);
  ASSERT_TRUE(remove_character(0));
  const prints new_files = folder_prints(false);
  for (bool first_in_order : {false, true}) {
    SCOPED_TRACE(first_in_order ? "the archive kept the temporaries' names" : "the archive kept each file's own name");
    shared_picture();
    ASSERT_TRUE(removal_killed_at_rename(1, true));
    commit_fault = nullptr;
    unpack_without_second_names(first_in_order);
    take_recovery_notices();
    recover_game_files();
    EXPECT_EQ(folder_prints(false), first_in_order ? new_files : old_files) << describe(folder_prints(false));
    EXPECT_FALSE(fs::exists(commit_record(roster_commit)));
    EXPECT_EQ(names_on_disk(), first_in_order ? "P1 P2 M0 " : "P0 P1 P2 M0 ");
    expect_every_officer_shows_its_own(old_files, one_size);
    take_recovery_notices();
  }
}

// Killed at every rename of the removal and its temporaries then lost: the
// next start settles it, whatever was in place.  The roster stands as its
// file does, old or new; no officer shows another officer's portrait or
// plays another's tune; what is truly lost (the removed officer's own
// portrait and tune, overwritten by the renames) is named to the player
// with its officer; no record is left, and the next removal saves.
TEST_F(LargeRoster, KilledAtAnyRenameWithItsTemporariesLostNoOfficerShowsAnothersFile) {
  for (bool copied : {false, true}) {
    lay_out(one_size);
    ASSERT_FALSE(HasFatalFailure());
    const prints old_files = folder_prints(false);
    ASSERT_TRUE(remove_character(0));
    const prints new_files = folder_prints(false);
    int lost_seen = 0;
    for (int n = 1;; n++) {
      SCOPED_TRACE("killed at rename " + std::to_string(n) +
                   (copied ? ", the folder copied without its temporaries" : ", its temporaries deleted"));
      lay_out(one_size);
      ASSERT_FALSE(HasFatalFailure());
      const bool killed = removal_killed_at_rename(n, true);
      commit_fault = nullptr;
      if (copied) copy_folder(false);
      delete_temporaries();
      take_recovery_notices();
      recover_game_files();
      EXPECT_FALSE(fs::exists(commit_record(roster_commit)));
      const std::string names = names_on_disk();
      EXPECT_TRUE(names == "P0 P1 P2 M0 " || names == "P1 P2 M0 ") << names;
      expect_every_officer_shows_its_own(old_files, one_size);
      ASSERT_FALSE(HasFatalFailure());
      // Every file an officer of this roster had, and lacks now, is named
      // with its officer: only the removed officer's can be lost.
      const prints now = folder_prints(false);
      const std::vector<std::string> told = take_recovery_notices();
      const std::string said = told.empty() ? "" : told.back();
      const bool old_roster = names == "P0 P1 P2 M0 ";
      bool any_lost = false;
      for (const std::string& file : {portrait_file(0), officer_music(0)}) {
        const bool lost = old_roster && !now.count(file);
        any_lost |= lost;
        EXPECT_EQ(said.find("of P0 (" + file + ")") != std::string::npos, lost) << said;
      }
      lost_seen += any_lost;
      EXPECT_EQ(said.find("Lost:") != std::string::npos, any_lost) << said;
      if (!old_roster) {
        EXPECT_EQ(now, new_files) << describe(now);
      }
      // The next removal saves.
      EXPECT_TRUE(remove_character(0));
      EXPECT_EQ(take_unsaved_message(), "");
      if (!killed) break;
      ASSERT_LT(n, 100);
    }
    // Some kill left the old roster with the removed officer's own files
    // overwritten.
    EXPECT_GT(lost_seen, 0);
  }
}

// A temporary cut while the next start reads it, or after it was read and
// before it is put in place, is never put in place: the officers keep
// their files, and the write is dropped, at once or at the start after.
TEST_F(LargeRoster, ATemporaryCutWhileRecoveryReadsItIsNeverPutInPlace) {
  static std::string cut_file, cut_when;
  for (const char* when : {"data/player1.bmp.tmp", "data/player2.bmp.tmp"}) {
    SCOPED_TRACE(std::string("cut while ") + when + " is read");
    lay_out(one_size);
    ASSERT_FALSE(HasFatalFailure());
    const prints old_files = folder_prints(false);
    ASSERT_TRUE(removal_killed_at_rename(1, false));
    cut_file = "data/player1.bmp.tmp";
    cut_when = when;
    commit_fault = [](commit_step step, const std::string& path) {
      if (step == CS_READ && path == cut_when && !cut_file.empty()) {
        truncate(cut_file.c_str(), 1000);
        cut_file.clear();
      }
      return 0;
    };
    take_recovery_notices();
    recover_game_files();
    commit_fault = nullptr;
    EXPECT_TRUE(cut_file.empty()) << "nothing was cut";
    EXPECT_EQ(folder_prints(false).at(portrait_file(0)), old_files.at(portrait_file(0)));
    recover_game_files();
    EXPECT_EQ(folder_prints(false), old_files) << describe(folder_prints(false));
    EXPECT_FALSE(fs::exists(commit_record(roster_commit)));
    // The player hears of the write that was not finished.
    EXPECT_FALSE(take_recovery_notices().empty());
  }
}

// A step's file that has a name outside the game's folders (a link someone
// made to a file of their own) is never taken for the step's new file,
// even holding its bytes: the rest of the write is not played on its
// strength, and the file and its other name are left as they are.
TEST_F(LargeRoster, AFileWithANameElsewhereIsNeverTakenForAStepsWrite) {
  lay_out(one_size);
  ASSERT_FALSE(HasFatalFailure());
  const prints old_files = folder_prints(false);
  ASSERT_TRUE(removal_killed_at_rename(1, true));
  commit_fault = nullptr;
  // The new first portrait (the second officer's), under the first
  // portrait's name and another outside the game's folders.
  fs::create_directory("mine");
  fs::copy_file(portrait_file(1), "mine/picture.bmp");
  fs::remove(portrait_file(0));
  fs::create_hard_link("mine/picture.bmp", portrait_file(0));
  fs::remove(commit_temporary(portrait_file(0)));
  const std::string theirs = print_of("mine/picture.bmp", false);
  recover_game_files();
  EXPECT_FALSE(fs::exists(commit_record(roster_commit)));
  EXPECT_EQ(names_on_disk(), "P0 P1 P2 M0 ") << "the rest of the removal was played";
  prints expected = old_files;
  expected[portrait_file(0)] = theirs;
  expected["mine/picture.bmp"] = theirs;
  EXPECT_EQ(folder_prints(false), expected) << describe(folder_prints(false));
  const std::vector<std::string> told = take_recovery_notices();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("is dropped: its new data/player1.bmp is gone"), std::string::npos) << told[0];
}

// The removed officer and the last one share one picture.  Killed once the
// first portrait has moved, its temporaries then lost: the new roster file
// is gone, but every old file can be had again (the removed officer's
// picture stands under the last one's name), so the removal is undone and
// the old roster comes back whole, nothing lost.
TEST_F(LargeRoster, ARemovalThatCannotBeFinishedIsUndoneWhereEveryOldFileCanBeHad) {
  lay_out(one_size);
  ASSERT_FALSE(HasFatalFailure());
  fs::copy_file(portrait_file(0), portrait_file(2), fs::copy_options::overwrite_existing);
  const prints old_files = folder_prints(false);
  ASSERT_TRUE(removal_killed_at_rename(2, true));
  commit_fault = nullptr;
  ASSERT_NE(folder_prints(false).at(portrait_file(0)), old_files.at(portrait_file(0)));
  delete_temporaries();
  take_recovery_notices();
  recover_game_files();
  EXPECT_EQ(folder_prints(false), old_files) << describe(folder_prints(false));
  EXPECT_FALSE(fs::exists(commit_record(roster_commit)));
  EXPECT_EQ(names_on_disk(), "P0 P1 P2 M0 ");
  const std::vector<std::string> told = take_recovery_notices();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("is undone"), std::string::npos) << told[0];
  EXPECT_EQ(told[0].find("Lost"), std::string::npos) << told[0];
}
