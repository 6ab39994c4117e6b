/*
 * Tests the settings reader and writer against files in a fresh, empty directory.
 * load_global_settings fills ten global values from dorvane.ini, taking them by token order, and
 * save_global_settings writes them back as ten key-and-value lines. Every test resets global to a
 * default-constructed _globals before it loads, so no value carries over from an earlier case. The
 * write tests force failures through the commit_fault hook, the file system's immutable flag and a
 * symbolic link at the temporary name, then check that the old file is intact and that no .tmp or
 * .commit file is left. The last test checks the dordebug log.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "presentation/commit.h"
#include "presentation/settings.h"
#include "support/testdir.h"

using testsupport::enter_empty_dir;
using testsupport::read_file;
using testsupport::write_file;

namespace {
// The ten settings in the order the file stores them, so the positional initialisers in the tables
// below line up with the file's tokens.
struct values {
  int mousespeed, sfxvolume, musicvolume, fullscreen, particles, maporder, windowedres, scrolldivider,
      aiscrolldivider, battleanimation;
};
// Copies the globals in the same field order as values, so it can be compared directly with a
// table row.
values read_back() {
  return {global.mousespeed,  global.sfxvolume,     global.musicvolume,     global.fullscreen,
          global.particles,   global.maporder,      global.windowedres,     global.scrolldivider,
          global.aiscrolldivider, global.battleanimation};
}
// Compares field by field and tags each failure with the file's text, so the failing row of a
// table can be told apart.
void expect_values(const values& v, const values& want, const std::string& file) {
  EXPECT_EQ(v.mousespeed, want.mousespeed) << file;
  EXPECT_EQ(v.sfxvolume, want.sfxvolume) << file;
  EXPECT_EQ(v.musicvolume, want.musicvolume) << file;
  EXPECT_EQ(v.fullscreen, want.fullscreen) << file;
  EXPECT_EQ(v.particles, want.particles) << file;
  EXPECT_EQ(v.maporder, want.maporder) << file;
  EXPECT_EQ(v.windowedres, want.windowedres) << file;
  EXPECT_EQ(v.scrolldivider, want.scrolldivider) << file;
  EXPECT_EQ(v.aiscrolldivider, want.aiscrolldivider) << file;
  EXPECT_EQ(v.battleanimation, want.battleanimation) << file;
}
// What a load leaves when there is no file or no usable token; the first file written by the
// writing test holds exactly these.
const values defaults = {2, 75, 100, 0, 1, 0, 0, 4, 2, 1};
}  // namespace

TEST(SettingsFile, ReadsTokensInOrderAndKeepsDefaultsFromTheFirstBadToken) {
  struct row {
    const char* file;  // nullptr: no file at all
    values want;
  };
  // Each expected row is the defaults overwritten from the front. For "MouseSpeed 3\nSFXVolume
  // loud..." the first field becomes 3 and the rest stay default because reading stops at "loud".
  // For scroll dividers 16 is kept, while 17, 0 and -3 fall back to 4 and 2.
  const row rows[] = {
      {nullptr, defaults},
      {"", defaults},
      {"MouseSpeed 5\n", {5, 75, 100, 0, 1, 0, 0, 4, 2, 1}},
      // Keys are not compared: only the order says which value is which.
      {"Anything 7\n", {7, 75, 100, 0, 1, 0, 0, 4, 2, 1}},
      {"a 1 b 2 c 3 d 1 e 0 f 2 g 3 h 16 i 16 j 0\n", {1, 2, 3, 1, 0, 2, 3, 16, 16, 0}},
      // Out-of-range scroll dividers fall back to their defaults; other values are not bounded.
      {"a 2 b 250 c 100 d 0 e 1 f 0 g 0 h 0 i -3 j 1\n", {2, 250, 100, 0, 1, 0, 0, 4, 2, 1}},
      {"a 2 b 75 c 100 d 0 e 1 f 0 g 0 h 17 i 17 j 1\n", {2, 75, 100, 0, 1, 0, 0, 4, 2, 1}},
      // A value that is not a number stops the reading there.
      {"MouseSpeed 3\nSFXVolume loud\nMusicVolume 10\n", {3, 75, 100, 0, 1, 0, 0, 4, 2, 1}},
      // A truncated file keeps what it holds.
      {"MouseSpeed 9\nSFXVolume 10\nMusicVol", {9, 10, 100, 0, 1, 0, 0, 4, 2, 1}},
  };
  for (const row& r : rows) {
    // A new empty directory for each row, so no file written for an earlier row is read by this
    // one.
    enter_empty_dir();
    if (r.file) write_file("dorvane.ini", r.file);
    // Reset before loading, so the values checked come only from this load and not from the
    // previous row.
    global = _globals{};
    load_global_settings();
    // Sound is expected to be on after every load, whatever the file holds.
    EXPECT_TRUE(global.sound);
    expect_values(read_back(), r.want, r.file ? r.file : "(no file)");
  }
}

TEST(SettingsFile, WritesTenLinesThatReadBackTheSame) {
  enter_empty_dir();
  global = _globals{};
  load_global_settings();
  ASSERT_TRUE(save_global_settings());
  EXPECT_EQ(read_file("dorvane.ini"),
            "MouseSpeed 2\nSFXVolume 75\nMusicVolume 100\nfullscreen 0\nparticles 1\nmaporder 0\n"
            "windowedres 0\nscrolldivider 4\nAIscrolldivider 2\nbattleanimation 1\n");

  // These include an SFX volume of 250, which the reader does not bound, so it must survive a
  // round trip unchanged.
  global.mousespeed = 9;
  global.sfxvolume = 250;
  global.windowedres = 3;
  global.battleanimation = 0;
  ASSERT_TRUE(save_global_settings());
  const std::string first = read_file("dorvane.ini");
  global = _globals{};
  load_global_settings();
  expect_values(read_back(), {9, 250, 100, 0, 1, 0, 3, 4, 2, 0}, first);
  // A second save of the reloaded values must reproduce the same bytes, which shows that load and
  // save agree on every field.
  ASSERT_TRUE(save_global_settings());
  EXPECT_EQ(read_file("dorvane.ini"), first);
}

TEST(SettingsFile, AWriteThatFailsLeavesTheOldFileWhole) {
  enter_empty_dir();
  write_file("dorvane.ini", "MouseSpeed 5\n");
  global = _globals{};
  load_global_settings();
  global.mousespeed = 8;
  // The disk is full at the first write.
  commit_fault = [](commit_step step, const std::string&) { return step == CS_WRITE ? ENOSPC : 0; };
  EXPECT_FALSE(save_global_settings());
  // Cleared at once, so the reads below and any later test run without the injected fault.
  commit_fault = nullptr;
  EXPECT_EQ(read_file("dorvane.ini"), "MouseSpeed 5\n");
  struct stat st;
  EXPECT_NE(lstat("dorvane.ini.tmp", &st), 0) << "nothing is left beside the settings";
  EXPECT_NE(lstat("dorvane.ini.commit", &st), 0);
}

// A settings file the system holds unchangeable (chattr +i): the save is
// refused before anything is written, and nothing is left beside it to be
// played at the next start.
TEST(SettingsFile, AnUnchangeableFileIsReportedAndLeavesNothingBehind) {
  enter_empty_dir();
  write_file("dorvane.ini", "MouseSpeed 5\n");
  // Reads the file's flags and writes them back with FS_IMMUTABLE_FL set or cleared. It returns
  // false if the open or either ioctl fails, for example when the user lacks the right to change
  // that flag.
  const auto hold = [](bool on) {
    const int fd = open("dorvane.ini", O_RDONLY);
    int flags = 0;
    bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) close(fd);
    return ok;
  };
  if (!hold(true)) GTEST_SKIP() << "this file system or user cannot make a file unchangeable";
  global = _globals{};
  global.mousespeed = 8;
  const bool saved = save_global_settings();
  struct stat st;
  // Both names are checked while the flag is still set, so the result shows the state the refused
  // save left.
  const bool temporary = lstat("dorvane.ini.tmp", &st) == 0, record = lstat("dorvane.ini.commit", &st) == 0;
  // The flag is cleared before any expectation is checked, so the file can be rewritten below and
  // removed with its directory.
  hold(false);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(temporary);
  EXPECT_FALSE(record);
  EXPECT_EQ(read_file("dorvane.ini"), "MouseSpeed 5\n");
  EXPECT_TRUE(save_global_settings());
  // "MouseSpeed 8\n" is 13 characters, so only the first line is compared.
  EXPECT_EQ(read_file("dorvane.ini").substr(0, 13), "MouseSpeed 8\n");
}

TEST(SettingsFile, ALinkWhereTheNewFileGoesIsNotWrittenThrough) {
  enter_empty_dir();
  write_file("elsewhere.txt", "not the game's");
  // The temporary name already exists as a link to a file that is not the game's, so the save must
  // not write through it.
  ASSERT_EQ(symlink("elsewhere.txt", "dorvane.ini.tmp"), 0);
  global = _globals{};
  load_global_settings();
  ASSERT_TRUE(save_global_settings());
  EXPECT_EQ(read_file("elsewhere.txt"), "not the game's");
  EXPECT_EQ(read_file("dorvane.ini").substr(0, 13), "MouseSpeed 2\n");
  struct stat st;
  // lstat does not follow links, so S_ISREG shows that the settings file is a real file and not
  // the link moved into place.
  ASSERT_EQ(lstat("dorvane.ini", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(DebugLog, ClearEmptiesAndEveryLineIsAppended) {
  // Each call appends its text and a newline, and "-CLEAR-" leaves the file empty. An empty
  // message still adds a blank line.
  enter_empty_dir();
  dordebug("old run");
  dordebug("-CLEAR-");
  EXPECT_EQ(read_file("dordebug.txt"), "");
  dordebug("x");
  EXPECT_EQ(read_file("dordebug.txt"), "x\n");
  dordebug("  load_global_settings()...");
  dordebug("");
  EXPECT_EQ(read_file("dordebug.txt"), "x\n  load_global_settings()...\n\n");
}
