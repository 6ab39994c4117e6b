// Every writer of the game against faults at each step of its commit: the
// Nth open, write, flush, fsync, close, rename or removal fails (a full
// disk, a refusing folder), or the program is killed there (a child process
// stopped by SIGKILL).  Afterwards, and after the clean-up of the next
// start, the files are byte for byte the old ones or the whole new ones,
// and what the writer answered says which.  A small tmpfs adds a really
// full disk where mounting is allowed.
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "core/gamefiles.h"
#include "core/ingameoptions.h"
#include "core/savegame.h"
#include "editors/mapedit.h"
#include "editors/playeredit.h"
#include "frontend/loadgame.h"
#include "frontend/mapfile.h"
#include "frontend/mapunit.h"
#include "frontend/mission.h"
#include "opponent/ai_types.h"
#include "fault_support.h"
#include "presentation/commit.h"
#include "presentation/particle.h"
#include "presentation/sound.h"
#include "roster_support.h"
#include "world_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

using files = testsupport::folder_files;
using testsupport::describe;
using testsupport::snapshot;

const char* const folders[] = {"saves", "missions", "maps", "ai", "data", "data/music"};

void empty_folder() {
  for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  for (const char* d : folders) fs::create_directories(d);
}

// One writer: how the old files come about, what changes in the game
// before the write, the write itself (1 saved, 0 not, -1 says nothing),
// and what the game holds in memory after a write that did not save.
struct writer {
  const char* name;
  std::function<void()> old_state;
  std::function<void()> new_state;
  std::function<int()> write;
  // The roster in memory after a failed write is the one the files hold.
  bool roster_follows_files = false;
  // The files read back as the next start reads them, and what that gives
  // for the old files and for the new ones, worked out by hand.
  std::function<std::string()> read_back;
  const char* old_read = nullptr;
  const char* new_read = nullptr;
  // Files over a megabyte, which the system may keep in its own ways: many
  // more calls to sweep, and a disk of more room to fill.
  bool large = false;
};

void PrintTo(const writer& w, std::ostream* os) { *os << w.name; }

_character officer[2];

void world() {
  worldmap.reset();
  worldmap.length = 12;
  worldmap.height = 10;
  worldmap.set_name("Twin Rivers");
  for (int x = 0; x < 12; x++)
    for (int y = 0; y < 10; y++) worldmap.tiles[x][y].change_type(SET_LAND, 3);
  worldmap.tiles[0][0].change_type(SET_BUILDINGS, 0);
  worldmap.tiles[11][9].change_type(SET_BUILDINGS, 1);
  for (int p = 0; p < 4; p++) player[p].reset();
  for (int p = 0; p < 2; p++) {
    player[p].playing = player[p].everplaying = 1;
    player[p].cash = 4500;
    player[p].create_unit(UNIT_TANK, 3 + p, 4, p);
  }
  pturn = 0;
  gameoptions.reset();
  for (int i = 0; i < 2; i++) {
    int powers[6] = {0, 0, 0, 0, 0, 0};
    officer[i].create(i ? "Brin" : "Asha", "An officer", CAT_NONE, CAT_NONE, powers, "Push",
                      rostertest::solid_portrait(i ? 0 : 200, 40, i ? 200 : 0));
    currentcharacter[i] = &officer[i];
  }
  mis = _missiondata{2, MODE_STANDARD, 5, -1, -1, -1, -1, 1};
  numplayers = 2;
}

// The new game: more cash, the second officer renamed and without portrait.
void new_game() {
  player[0].cash = 9999;
  officer[1].setname("Corin");
  officer[1].avatar = nullptr;
}

void map_and_profile(int weight) {
  clear_all_units();
  mapunit[0] = _mapunit{2, 3, 0, UNIT_INFANTRY, 1};
  for (int t = 0; t < 18; t++) {
    theai.weight[t] = weight + t;
    theai.limit[t] = 10;
  }
}

void settings(int speed) {
  global = _globals{};
  global.mousespeed = speed;
  global.sfxvolume = 70;
}

// "blue" for the portrait of side 1 as the old game has it, "none" for an
// empty picture (the file is missing), "other" otherwise.
std::string portrait_colour(const _character* c) {
  if (!c || !c->avatar) return "none";
  const unsigned px = c->avatar->GetPixelPacked(40, 40);
  if ((px >> 24) == 0) return "none";
  return (px & 0xffffff) == 0x0028c8 ? "blue" : "other";
}

// A save's officers and their portraits through the save reader, and the
// cash of side 0 from the save itself.
std::string officers_of(const std::string& save) {
  for (_character*& c : currentcharacter) c = nullptr;
  load_saved_characters(save.c_str());
  if (!currentcharacter[0] || !currentcharacter[1]) return "no officers";
  const std::string text = read_file(save);
  return std::string(text.find("cash 9999\n") != std::string::npos ? "9999 " : "4500 ") + currentcharacter[0]->name +
         " " + currentcharacter[1]->name + " " + portrait_colour(currentcharacter[1]);
}

// The roster as start-up reads it, each player officer with the colour of
// its portrait and the music file of its number.
std::string roster_read() {
  delete_characters();
  release_avatars();
  if (load_characters() != 0) return "no roster";
  std::string s;
  for (int k = 0; k < first_mission_character; k++) {
    char c[16];
    std::snprintf(c, sizeof c, "%06x", character[k]->avatar->GetPixelPacked(40, 40) & 0xffffff);
    s += std::string(character[k]->name) + " " + c + " " + read_file(officer_music(k)) + "; ";
  }
  return s;
}

void roster() {
  delete_characters();
  release_avatars();
  rostertest::make_roster(3, 1);
  update_playerdat();
  for (int k = 0; k < 3; k++) write_file(officer_music(k), "music of P" + std::to_string(k));
}

// A megabyte and a byte: one byte past where files were once judged by
// their holes, and a piece of its own to write.
constexpr size_t LARGE = (1 << 20) + 1;

// Music of that size, a text of its own at each end and a run of zeros in
// the middle, as sound files have.
std::string large_music(const std::string& mark) {
  std::string m(LARGE, '\0');
  for (size_t i = 0; i < LARGE / 4; i++) m[i] = (char)('a' + i % 26);
  m.replace(0, mark.size(), mark);
  m.replace(LARGE - mark.size(), mark.size(), mark);
  return m;
}

// The roster with the mission officer's music of that size: it moves when
// a player officer comes or goes.
void roster_of_large_music() {
  roster();
  write_file(officer_music(3), large_music("music of M0"));
}

const writer writers[] = {
    {"GameSave", [] { world(); write_savegame("saves/game3.sav", "Old"); }, new_game,
     [] { return (int)write_savegame("saves/game3.sav", "New"); }, false,
     [] {
       if (!load_savegame("saves/game3.sav")) return std::string("not loaded");
       return std::to_string(player[0].cash) + " " + currentcharacter[0]->name + " " + currentcharacter[1]->name +
              " " + portrait_colour(currentcharacter[1]);
     },
     "4500 Asha Brin blue", "9999 Asha Corin none"},
    {"DebugSave", [] { world(); debug_savegame(); }, new_game, [] { debug_savegame(); return -1; }},
    {"MissionSave", [] { world(); save_mission_to_file("missions/mission.sav", "Mission"); }, new_game,
     [] { return (int)save_mission_to_file("missions/mission.sav", "Mission"); }, false,
     [] { return officers_of("missions/mission.sav"); }, "4500 Asha Brin blue", "9999 Asha Corin none"},
    {"DeleteSave", [] { world(); write_savegame("saves/game3.sav", "Old"); }, [] {},
     [] { return (int)delete_savegame("saves/game3.sav"); }},
    {"Map", [] { world(); map_and_profile(1); write_map_files("Isles"); },
     [] {
       worldmap.tiles[5][5].change_type(SET_SEA, 0);
       map_and_profile(40);
     },
     [] { return (int)write_map_files("Isles"); }},
    {"DeleteMap", [] { world(); map_and_profile(1); write_map_files("Isles"); }, [] {},
     [] { return (int)delete_map("Isles"); }},
    {"Preset",
     [] {
       write_file("ai/ai_types.txt", "\nfirst\nfirst.ai");
       map_and_profile(1);
       save_new_aiprofile("first");
     },
     [] { map_and_profile(7); }, [] { return (int)save_new_aiprofile("second"); }},
    {"Settings", [] { settings(3); save_global_settings(); }, [] { settings(8); },
     [] { return (int)save_global_settings(); }},
    {"RosterRewrite", roster, [] { character[1]->setname("Renamed"); }, [] { return (int)update_playerdat(); }},
    {"NewOfficer", roster, [] {},
     [] {
       return (int)new_player_character("Nova", "", 1, 2, nullptr, "Blaze", rostertest::solid_portrait(9, 9, 9));
     },
     true},
    {"RemoveOfficer", roster, [] {}, [] { return (int)remove_character(0); }, true, roster_read,
     "P0 c00000 music of P0; P1 00c000 music of P1; P2 0000c0 music of P2; ",
     "P1 00c000 music of P1; P2 0000c0 music of P2; "},
    // Where the system links no files, every portrait and tune is copied.
    {"RemoveOfficerWithoutLinks", roster, [] {},
     [] { return faulttest::without_links([] { return (int)remove_character(0); }); }, true, roster_read,
     "P0 c00000 music of P0; P1 00c000 music of P1; P2 0000c0 music of P2; ",
     "P1 00c000 music of P1; P2 0000c0 music of P2; "},
    {"Portrait", roster, [] {}, [] { return (int)save_portrait(1, rostertest::solid_portrait(1, 2, 3)); }},
    {"Music",
     [] {
       roster();
       write_file("song.xm", std::string(5000, 'x'));
     },
     [] {}, [] { return (int)filecopy("song.xm", officer_music(1)); }},
    // The same writers with files over a megabyte, where the roster's music
    // is copied rather than linked.
    {"LargeMusic",
     [] {
       roster_of_large_music();
       write_file("song.xm", large_music("the new song"));
     },
     [] {}, [] { return (int)filecopy("song.xm", officer_music(1)); }, false, nullptr, nullptr, nullptr, true},
    {"RemoveOfficerOfLargeMusic", roster_of_large_music, [] {}, [] { return (int)remove_character(0); }, true,
     nullptr, nullptr, nullptr, true},
    {"RemoveOfficerOfLargeMusicWithoutLinks", roster_of_large_music, [] {},
     [] { return faulttest::without_links([] { return (int)remove_character(0); }); }, true, nullptr, nullptr, nullptr,
     true},
    {"NewOfficerOfLargeMusicWithoutLinks", roster_of_large_music, [] {},
     [] {
       return faulttest::without_links([] {
         return (int)new_player_character("Nova", "", 1, 2, nullptr, "Blaze", rostertest::solid_portrait(9, 9, 9));
       });
     },
     true, nullptr, nullptr, nullptr, true},
};

class Writers : public worldtest::World, public ::testing::WithParamInterface<writer> {
 protected:
  void SetUp() override {
    World::SetUp();
    commit_fault = nullptr;
    delete_characters();
    release_avatars();
    const writer& w = GetParam();
    empty_folder();
    w.old_state();
    old_files = snapshot();
    old_roster = rostertest::roster_names();
    w.new_state();
    ASSERT_NE(w.write(), 0);
    new_files = snapshot();
    new_roster = rostertest::roster_names();
    ASSERT_NE(old_files, new_files) << "the write changed nothing";
  }
  void TearDown() override {
    commit_fault = nullptr;
    for (_character*& c : currentcharacter) c = nullptr;
    delete_characters();
    release_avatars();
    first_mission_character = 0;
    World::TearDown();
  }
  // The old files and the game as it was before the write, then the change.
  void arrange() {
    empty_folder();
    delete_characters();
    release_avatars();
    GetParam().old_state();
    ASSERT_EQ(snapshot(), old_files);
    GetParam().new_state();
  }
  // The files are the old ones or the whole new ones, as the writer said.
  void expect_old_or_new(int saved, const std::string& when) {
    const files now = snapshot();
    const bool is_old = now == old_files, is_new = now == new_files;
    EXPECT_TRUE(is_old || is_new) << when << ": the folder holds\n"
                                  << describe(now) << "  neither the old files\n"
                                  << describe(old_files) << "  nor the new ones\n"
                                  << describe(new_files);
    if (saved == 1) EXPECT_TRUE(is_new) << when << ": the writer said it saved";
    if (saved == 0) EXPECT_TRUE(is_old) << when << ": the writer said it did not save";
    if (GetParam().roster_follows_files && saved != -1 && in_process)
      EXPECT_EQ(rostertest::roster_names(), saved ? new_roster : old_roster) << when;
    if (GetParam().read_back)
      EXPECT_EQ(GetParam().read_back(), is_new ? GetParam().new_read : GetParam().old_read) << when;
  }
  // Whether the write ran in this process, so that its roster is this one's.
  bool in_process = true;
  files old_files, new_files;
  std::string old_roster, new_roster;
};

}  // namespace

TEST_P(Writers, AFaultAtEachStepLeavesTheOldFilesOrTheWholeNewOnes) {
  for (const auto& k : faulttest::every_kind)
    for (int n = 1;; n++) {
      const std::string when = std::string("the ") + k.name + " number " + std::to_string(n) + " failing";
      arrange();
      faulttest::fail_call(k.step, n);
      const int saved = GetParam().write();
      commit_fault = nullptr;
      expect_old_or_new(saved, when);
      // The next start finds nothing to finish, undo or clean.
      const files before = snapshot();
      recover_game_files();
      EXPECT_EQ(snapshot(), before) << when << ": the next start changed the files";
      if (!faulttest::fault_met()) {
        EXPECT_NE(saved, 0) << "no fault was met, yet the write failed";
        break;
      }
      ASSERT_LT(n, GetParam().large ? 2000 : 200);
    }
}

TEST_P(Writers, KilledAtEachStepTheNextStartFindsTheOldFilesOrTheWholeNewOnes) {
  in_process = false;
  for (int n = 1;; n++) {
    const std::string when = "killed at step " + std::to_string(n);
    arrange();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      faulttest::kill_at_call(n);
      GetParam().write();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << when;
    // The next start settles whatever the kill left.
    recover_game_files();
    expect_old_or_new(killed ? -1 : 1, when);
    if (!killed) break;
    ASSERT_LT(n, GetParam().large ? 2000 : 500);
  }
}

namespace {

// Fills the disk of the working folder but for `pages` pages of 4 KB;
// the filler file is removed again with the returned name.
std::string fill_disk_but(int pages) {
  const std::string filler = "filler";
  std::FILE* f = std::fopen(filler.c_str(), "wb");
  if (!f) return filler;
  const std::string block(4096, 'f');
  long size = 0;
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) size += 4096;
  std::fclose(f);
  if (truncate(filler.c_str(), size > pages * 4096L ? size - pages * 4096L : 0) != 0) std::perror("truncate");
  return filler;
}

}  // namespace

TEST_P(Writers, OnANearlyFullDiskTheWriterSaysWhatTheFilesHold) {
  // A tmpfs of 1 MB of its own, mounted in a child's private mount
  // namespace so that nothing of it outlives the test.
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipefd[0]);
    const auto refuse = [&](const char* what) {
      const std::string why = std::string(what) + ": " + std::strerror(errno);
      if (write(pipefd[1], why.data(), why.size()) < 0) _exit(3);
      _exit(77);
    };
    if (unshare(CLONE_NEWNS) != 0) refuse("a mount namespace of its own was refused");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) refuse("making the mounts private was refused");
    fs::create_directories("disk");
    // Room for the old files and a write of the row's size, met by the
    // disk filling at every step of it.
    const int step = GetParam().large ? 16 : 1;
    if (mount("tmpfs", "disk", "tmpfs", 0, GetParam().large ? "size=16m" : "size=1m") != 0)
      refuse("mounting a tmpfs was refused");
    if (chdir("disk") != 0) refuse("the tmpfs could not be entered");
    int failures = 0;
    bool saved_once = false;
    for (int pages = 0; pages <= 64 * step && !saved_once; pages += step) {
      arrange();
      const std::string filler = fill_disk_but(pages);
      const int saved = GetParam().write();
      fs::remove(filler);
      expect_old_or_new(saved, "with " + std::to_string(pages) + " pages free");
      saved_once = saved != 0 && snapshot() == new_files;
      if (pages == 0) EXPECT_FALSE(saved_once) << "the disk was not full";
    }
    EXPECT_TRUE(saved_once) << "the write never went through, even with " << 64 * step << " pages free";
    failures += ::testing::Test::HasFailure();
    _exit(failures ? 1 : 0);
  }
  close(pipefd[1]);
  std::string refusal;
  char buf[256];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) refusal.append(buf, n);
  close(pipefd[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no real full disk here: " << refusal;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a case failed in the child; its messages are above";
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, Writers, ::testing::ValuesIn(writers),
                         [](const ::testing::TestParamInfo<writer>& i) { return std::string(i.param.name); });

// A folder as an older build left it, killed in the middle of its writes:
// the start-up clean-up takes away its temporaries and nothing else, and
// what it saved reads as before.
class OlderBuild : public worldtest::World {};

TEST_F(OlderBuild, StartUpTakesAwayItsTemporariesAndNothingElse) {
  for (const char* d : folders) fs::create_directories(d);
  world();
  ASSERT_TRUE(write_savegame("saves/game3.sav", "Old"));
  const files kept_files = [] {
    files f = snapshot();
    for (const auto& [path, bytes] : files{{"saves/notes.txt", "the player's"},
                                           {"maps/readme.txt", "the player's"},
                                           {"maps/Isles.map", "a map"},
                                           {"data/music/title", "the title music"},
                                           {"data/players.dat", "1\n"},
                                           {"data/player1.bmp", "a portrait"},
                                           {"dorvane.ini", "MouseSpeed 4\n"}}) {
      write_file(path, bytes);
      f[path] = bytes;
    }
    return f;
  }();
  for (const char* left : {"saves/game3.sav.tmp", "saves/game3.sav.tmp.characters", "saves/game3.sav.tmp.p1.bmp",
                           "saves/gamedebug.sav.tmp", "missions/mission.sav.tmp.critical", "maps/Isles.map.tmp",
                           "maps/Isles.ai.tmp", "ai/first.ai.tmp", "data/players.dat.new", "data/player2.new.bmp",
                           "data/music/player1.part", "dorvane.ini.tmp"})
    write_file(left, "cut short");
  recover_game_files();
  EXPECT_EQ(snapshot(), kept_files) << describe(snapshot());
  EXPECT_TRUE(load_savegame("saves/game3.sav"));
  EXPECT_EQ(player[0].cash, 4500);
  for (_character*& c : currentcharacter) c = nullptr;
  release_avatars();
}

// Music a player chose for an officer in an older build stands under its
// old name, where no turn start played it: a start moves it to the name the
// turn start plays where nothing stands there yet (a track there is the
// officer's current music, and stays), all of it or, after a fault, none
// of it, and the next start finishes the move.
TEST_F(OlderBuild, AStartMovesAnOfficersMusicFromItsOldNameWholeOrNotAtAll) {
  const files old_files = {{"data/player1.m", "shipped track 1"},
                           {"data/player2.m", "shipped track 2"},
                           {"data/music/title", "the title music"},
                           {"data/music/player2", "chosen for officer 1"},
                           {"data/music/player12", "chosen for officer 11"},
                           {"data/music/player02", "no officer's"},
                           {"data/music/players.txt", "the player's"}};
  const files moved = {{"data/player1.m", "shipped track 1"},
                       {"data/player2.m", "shipped track 2"},
                       {"data/player12.m", "chosen for officer 11"},
                       {"data/music/title", "the title music"},
                       {"data/music/player2", "chosen for officer 1"},
                       {"data/music/player02", "no officer's"},
                       {"data/music/players.txt", "the player's"}};
  auto arrange = [&] {
    empty_folder();
    for (const auto& [path, bytes] : old_files) write_file(path, bytes);
  };
  arrange();
  ASSERT_EQ(snapshot(), old_files);
  EXPECT_EQ(adopt_older_music(), 1);
  EXPECT_EQ(snapshot(), moved) << describe(snapshot());
  EXPECT_EQ(adopt_older_music(), 0);
  EXPECT_EQ(officer_music(1), "data/player2.m");

  for (const auto& k : faulttest::every_kind)
    for (int n = 1;; n++) {
      SCOPED_TRACE(std::string("the ") + k.name + " number " + std::to_string(n) + " failing");
      arrange();
      faulttest::fail_call(k.step, n);
      const int count = adopt_older_music();
      commit_fault = nullptr;
      const files now = snapshot();
      EXPECT_TRUE(now == (count ? moved : old_files)) << describe(now);
      recover_game_files();
      EXPECT_EQ(snapshot(), moved) << describe(snapshot());
      if (!faulttest::fault_met()) break;
      ASSERT_LT(n, 100);
    }
}

// One older tune larger than any music the game keeps, beside two that
// move: each moves on its own, and the one that cannot stays where it is,
// the log saying why, at this start and the next.
TEST_F(OlderBuild, ATuneThatCannotMoveStaysAndTheOthersMove) {
  empty_folder();
  const uintmax_t huge = (1ull << 30) + 1;
  write_file("data/music/player1", "");
  fs::resize_file("data/music/player1", huge);
  write_file("data/music/player2", "chosen for officer 1");
  write_file("data/music/player3", "chosen for officer 2");
  for (int start = 1; start <= 2; start++) {
    SCOPED_TRACE("start " + std::to_string(start));
    dordebug("-CLEAR-");
    recover_game_files();
    EXPECT_EQ(read_file("data/player2.m"), "chosen for officer 1");
    EXPECT_EQ(read_file("data/player3.m"), "chosen for officer 2");
    EXPECT_FALSE(fs::exists("data/music/player2"));
    EXPECT_FALSE(fs::exists("data/music/player3"));
    EXPECT_FALSE(fs::exists("data/player1.m"));
    EXPECT_EQ(fs::file_size("data/music/player1"), huge);
    const std::string log = read_file("dordebug.txt");
    EXPECT_NE(log.find("Left the older build's data/music/player1 where it is: it could not move to data/player1.m: "
                       "data/music/player1 cannot be read: it is larger than any such file the game keeps"),
              std::string::npos)
        << log;
  }
  EXPECT_EQ(snapshot({"dordebug.txt", "player1"}),
            (files{{"data/player2.m", "chosen for officer 1"}, {"data/player3.m", "chosen for officer 2"}}));
}

// Past the commit point: the record is down when the system refuses a step.
// Refused before anything of the commit is in place, it is undone and the
// player hears "Unable to save"; once a step is taken it is carried
// forward, the player hears that it is finished at the next start, and the
// next start finishes it.  For each writer: (fault, message shown, files
// after the next start), the message worked out by hand from what the
// files come to hold.
namespace {

enum past_kind { FIRST_RENAME, MIDDLE_RENAME, UNCHANGEABLE_LAST, RECORD_STAYS, LAST_RENAME_UNTIL_LATER };

struct past_fault_state {
  past_kind kind = FIRST_RENAME;
  std::string last;    // the commit's last file
  std::string target;  // the rename refused every time
  int renames = 0;
  bool lifted = false;
};
past_fault_state& past() {
  static past_fault_state p;
  return p;
}

int past_fault(commit_step step, const std::string& path) {
  past_fault_state& p = past();
  if (p.lifted) return 0;
  switch (p.kind) {
    case FIRST_RENAME:
      return step == CS_RENAME && ++p.renames == 1 ? EIO : 0;
    case MIDDLE_RENAME:
      if (step != CS_RENAME) return 0;
      if (++p.renames == 2) p.target = path;
      return path == p.target ? EIO : 0;
    case LAST_RENAME_UNTIL_LATER:
      return step == CS_RENAME && path == p.last ? EIO : 0;
    case RECORD_STAYS:
      return step == CS_REMOVE && path.size() > 7 && path.compare(path.size() - 7, 7, ".commit") == 0 ? EIO : 0;
    case UNCHANGEABLE_LAST:
      return 0;
  }
  return 0;
}

// chattr +i and -i; false where the file system or the user cannot.
bool hold_unchangeable(const std::string& path, bool hold) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = hold ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

const char* const save_failed = "Unable to save";
const char* const save_pending = "Saved; finished when / the game next starts";
const char* const map_failed = "Unable to save Isles";
const char* const map_pending = "Isles is saved; it is finished / when the game next starts";
const char* const roster_failed = "Unable to remove the officer / The files keep what was saved before.";
const char* const roster_pending = "Saved, but not all in place yet / It is finished when the game next starts.";

struct past_row {
  const char* fault;
  past_kind kind;
  const char* save_message;
  const char* map_message;
  const char* roster_message;
  bool new_files;  // after the next start
};
const past_row past_rows[] = {
    {"the first rename refused", FIRST_RENAME, save_failed, map_failed, roster_failed, false},
    {"a middle rename refused, also on the second try", MIDDLE_RENAME, save_pending, map_pending, roster_pending, true},
    {"the last file held unchangeable", UNCHANGEABLE_LAST, save_failed, map_failed, roster_failed, false},
    {"the record's own removal failing", RECORD_STAYS, "", "Map Saved", "", true},
    {"the last rename refused until a later start", LAST_RENAME_UNTIL_LATER, save_pending, map_pending, roster_pending,
     true},
};

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += (s.empty() ? "" : " / ") + l;
  return s;
}

// The player officers in memory: name, portrait colour and strength.
std::string roster_in_memory() {
  std::string s;
  for (int k = 0; k < first_mission_character; k++) {
    char c[16];
    std::snprintf(c, sizeof c, "%06x", character[k]->avatar->GetPixelPacked(40, 40) & 0xffffff);
    s += std::string(character[k]->name) + " " + c + " " + std::to_string(character[k]->strength) + "; ";
  }
  return s;
}

class PastTheCommitPoint : public worldtest::World {
 protected:
  ol::Bitmap unitpics[72];
  void SetUp() override {
    World::SetUp();
    for (int i = 0; i < 72; i++) mapunits[i] = &unitpics[i];
    commit_fault = nullptr;
    delete_characters();
    release_avatars();
    save_vars() = _save_vars();
    take_recovery_notices();
  }
  void TearDown() override {
    commit_fault = nullptr;
    if (!held.empty()) hold_unchangeable(held, false);
    for (_character*& c : currentcharacter) c = nullptr;
    delete_characters();
    release_avatars();
    first_mission_character = 0;
    for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
    World::TearDown();
  }
  // The fault of the row armed for a commit whose last file is last.
  bool arm(const past_row& r, const std::string& last) {
    past() = past_fault_state{r.kind, last};
    commit_fault = past_fault;
    if (r.kind != UNCHANGEABLE_LAST) return true;
    if (!hold_unchangeable(last, true)) return false;
    held = last;
    return true;
  }
  // The next start: the fault is gone (but for the row that outlasts it,
  // which the start after that sees gone), and the start says what it
  // could not finish.
  void next_start(const past_row& r) {
    if (!held.empty()) {
      recover_game_files();
      hold_unchangeable(held, false);
      held.clear();
    }
    if (r.kind == LAST_RENAME_UNTIL_LATER) {
      take_recovery_notices();
      recover_game_files();
      const std::vector<std::string> told = take_recovery_notices();
      EXPECT_EQ(told.size(), 1u);
      if (!told.empty())
        EXPECT_NE(told[0].find("could not be finished"), std::string::npos) << told[0];
    }
    past().lifted = true;
    recover_game_files();
    EXPECT_TRUE(take_recovery_notices().empty());
  }
  std::string held;
};

}  // namespace

TEST_F(PastTheCommitPoint, AGameSaveSaysWhatTheSlotWillHold) {
  for (const past_row& r : past_rows) {
    SCOPED_TRACE(r.fault);
    empty_folder();
    world();
    ASSERT_EQ(write_savegame("saves/game3.sav", "Old"), COMMIT_DONE);
    new_game();
    if (!arm(r, "saves/game3.sav")) {
      std::printf("  (skipped: %s, since files cannot be held unchangeable here)\n", r.fault);
      continue;
    }
    // What the save dialog shows under its slots after this save.
    EXPECT_EQ(joined_lines(savegame_message(write_savegame("saves/game3.sav", "New"))), r.save_message);
    next_start(r);
    ASSERT_TRUE(load_savegame("saves/game3.sav"));
    EXPECT_EQ(std::to_string(player[0].cash) + " " + currentcharacter[1]->name + " " + portrait_colour(currentcharacter[1]),
              r.new_files ? "9999 Corin none" : "4500 Brin blue");
  }
}

TEST_F(PastTheCommitPoint, AMapSaveSaysWhatTheMapWillHold) {
  for (const past_row& r : past_rows) {
    SCOPED_TRACE(r.fault);
    empty_folder();
    world();
    map_and_profile(1);
    ASSERT_EQ(write_map_files("Isles"), COMMIT_DONE);
    const std::string old_map = read_file("maps/Isles.map"), old_ai = read_file("maps/Isles.ai");
    worldmap.tiles[5][5].change_type(SET_SEA, 0);
    map_and_profile(40);
    worldmap.set_name("Isles");
    const std::string new_map = map_file_text(), new_ai = ai_profile_text(theai);
    if (!arm(r, "maps/Isles.ai")) {
      std::printf("  (skipped: %s, since files cannot be held unchangeable here)\n", r.fault);
      continue;
    }
    clear_particles();
    global.particles = 1;
    // The save step of the map editor, and what it shows.
    save_vars() = _save_vars();
    const int state = save_map();
    std::string shown = joined_lines(map_message_lines());
    if (state == MAPEDIT_EDIT) {
      shown.clear();
      for (const _particle& p : p_effects) shown += p.text;
    } else {
      key[KEY_ENTER] = 1;
      EXPECT_EQ(save_map(), MAPEDIT_EDIT);
      key[KEY_ENTER] = 0;
    }
    global.particles = 0;
    EXPECT_EQ(shown, r.map_message);
    next_start(r);
    EXPECT_EQ(read_file("maps/Isles.map"), r.new_files ? new_map : old_map);
    EXPECT_EQ(read_file("maps/Isles.ai"), r.new_files ? new_ai : old_ai);
  }
}

// The player editor removes officer P0 under the fault; the fault goes and
// the next edit (P1's strength, then the roster written) goes through; at
// the next start the roster files read back as the editor held them.
TEST_F(PastTheCommitPoint, TheRosterInTheEditorIsWhatItsFilesWillHold) {
  for (const past_row& r : past_rows) {
    SCOPED_TRACE(r.fault);
    empty_folder();
    delete_characters();
    release_avatars();
    roster();
    if (!arm(r, "data/players.dat")) {
      std::printf("  (skipped: %s, since files cannot be held unchangeable here)\n", r.fault);
      continue;
    }
    take_unsaved_message();
    remove_character(0);
    std::string detail;
    const std::string message = take_unsaved_message(&detail);
    EXPECT_EQ(message.empty() ? message : message + " / " + detail, r.roster_message);
    if (r.kind != LAST_RENAME_UNTIL_LATER) {
      past().lifted = true;
      if (!held.empty() && hold_unchangeable(held, false)) held.clear();
      // P1, whichever place it has now.
      character[first_mission_character == 3 ? 1 : 0]->strength = CAT_AIR_UNITS;
      EXPECT_TRUE(update_playerdat());
      EXPECT_EQ(take_unsaved_message(), "");
    }
    const std::string held_in_memory = roster_in_memory();
    EXPECT_EQ(held_in_memory, r.new_files ? (r.kind == LAST_RENAME_UNTIL_LATER ? "P1 00c000 2; P2 0000c0 2; "
                                                                                : "P1 00c000 3; P2 0000c0 2; ")
                                          : "P0 c00000 2; P1 00c000 3; P2 0000c0 2; ");
    next_start(r);
    delete_characters();
    release_avatars();
    ASSERT_EQ(load_characters(), 0);
    EXPECT_FALSE(roster_read_unfinished());
    EXPECT_EQ(roster_in_memory(), held_in_memory);
    // Each officer's music went with it.
    for (int k = 0; k < first_mission_character; k++)
      EXPECT_EQ(read_file(officer_music(k)), "music of " + std::string(character[k]->name));
  }
}
