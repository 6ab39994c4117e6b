// The file chooser over real folders made for each test: what it lists,
// how it moves between folders, and what its buttons return.
#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/playeredit.h"
#include "presentation/draw.h"
#include "layout_support.h"
#include "presentation/fileselect.h"
#include "presentation/mouse.h"
#include "support/testdir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> items(const _listbox& lb) {
  std::vector<std::string> out;
  for (int i = 0; i < lb.count; ++i) out.push_back(lb.items[i]);
  return out;
}

class FileSelect : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    root = testsupport::enter_empty_dir();
    // Music files with mixed-case extensions, hidden entries, odd names.
    for (const char* f : {"TUNE.MID", "tune.mp3", "song.Xm", "README", ".hidden.mid", "theme.mid.bak",
                          "beat.s3m", "dot."})
      testsupport::write_file(root + "/" + f, "x");
    for (const char* d : {"music", "Zeta", ".secret", "empty"}) fs::create_directory(root + "/" + d);
    testsupport::write_file(root + "/music/inner.it", "x");
    testsupport::write_file(root + "/music/inner.png", "x");
    fs::create_directory(root + "/music/deeper");
    testsupport::write_file(root + "/.secret/hidden.mid", "x");
    release_mouse();
  }
  void TearDown() override { release_mouse(); }

  void release_mouse() {
    feed_pointer(0, 0, 0);
  }

  // A chooser opened on the test folder with the music filter.
  void open(_fileselect& f, const char* filter = "mod;it;mid;xm;s3m") {
    f.init("Choose a tune", filter);
    f.changedir((root + "/").c_str());
  }

  // One tick with the left button held at (x, y), one with it released.
  std::vector<std::string> click(_fileselect& f, int x, int y) {
    std::vector<std::string> got;
    feed_pointer(x, y, 1);
    got.push_back(f.check());
    feed_buttons(0);
    got.push_back(f.check());
    drawqueue.clear();
    return got;
  }
  // The screen point of row i of a list.
  static int row_y(int i) { return 100 + 12 * i + 5; }
  static int index_of(const _listbox& lb, const std::string& name) {
    std::vector<std::string> v = items(lb);
    auto it = std::find(v.begin(), v.end(), name);
    return it == v.end() ? -1 : (int)(it - v.begin());
  }

  std::string root;
};

// Without a system driver Allegro names the program "./", so the chooser
// opens on the working folder here; the real program folder is checked in a
// window (tests/gl).
TEST_F(FileSelect, InitOpensAnAbsoluteFolderAndKeepsTheTitle) {
  _fileselect f;
  f.init("Title", "");
  EXPECT_EQ(std::string(f.path), root + "/");
  EXPECT_STREQ(f.title, "Title");
  EXPECT_EQ(f.extcount, 0);
  EXPECT_EQ(items(f.files).size(), 7u) << "every visible file of the fixture";
  f.clear();
  EXPECT_EQ(f.title, nullptr);
  EXPECT_EQ(f.exts, nullptr);
}

TEST_F(FileSelect, FilterSplitsAtSemicolonsSkippingEmptyPieces) {
  struct Case {
    const char* filter;
    std::vector<std::string> exts;
  } cases[] = {
      {"jpg;jpeg;png;bmp;lbm;pcx;tga", {"jpg", "jpeg", "png", "bmp", "lbm", "pcx", "tga"}},
      {"mid", {"mid"}},
      {";;mid;;xm;", {"mid", "xm"}},
      {"", {}},
      {";", {}},
  };
  for (const Case& c : cases) {
    _fileselect f;
    f.init("t", c.filter);
    ASSERT_EQ(f.extcount, (int)c.exts.size()) << c.filter;
    for (int i = 0; i < f.extcount; ++i) EXPECT_EQ(f.exts[i], c.exts[i]) << c.filter;
    // A second init must not keep the first list.
    f.init("t", "a;b");
    EXPECT_EQ(f.extcount, 2);
  }
}

TEST_F(FileSelect, ListsVisibleFoldersAndFilesOfAcceptedExtensionsSorted) {
  _fileselect f;
  open(f);
  EXPECT_EQ(std::string(f.path), root + "/");
  // ".." is the platform's parent entry; "." and dot-names are hidden.
  EXPECT_EQ(items(f.dirs), (std::vector<std::string>{"..", "Zeta", "empty", "music"}));
  // TUNE.MID and song.Xm match ignoring case; tune.mp3, README (no
  // extension), theme.mid.bak (extension "bak"), "dot." (empty extension) and
  // the hidden file do not.
  EXPECT_EQ(items(f.files), (std::vector<std::string>{"TUNE.MID", "beat.s3m", "song.Xm"}));
  EXPECT_EQ(f.dirs.getsel(), -1);
  EXPECT_EQ(f.files.getsel(), -1);
}

TEST_F(FileSelect, NoFilterListsEveryVisibleFile) {
  _fileselect f;
  open(f, "");
  EXPECT_EQ(items(f.files), (std::vector<std::string>{"README", "TUNE.MID", "beat.s3m", "dot.", "song.Xm",
                                                       "theme.mid.bak", "tune.mp3"}));
}

TEST_F(FileSelect, ChangedirIntoAndOutOfFolders) {
  _fileselect f;
  open(f);
  f.changedir("music/");
  EXPECT_EQ(std::string(f.path), root + "/music/");
  EXPECT_EQ(items(f.dirs), (std::vector<std::string>{"..", "deeper"}));
  EXPECT_EQ(items(f.files), (std::vector<std::string>{"inner.it"}));
  f.changedir("../");
  EXPECT_EQ(std::string(f.path), root + "/");
  EXPECT_EQ(f.files.count, 3);
  f.changedir("music");  // without its separator
  EXPECT_EQ(std::string(f.path), root + "/music/");
}

TEST_F(FileSelect, ClickingAFolderEntersItAtOnce) {
  _fileselect f;
  open(f);
  int music = index_of(f.dirs, "music");
  ASSERT_GE(music, 0);
  std::vector<std::string> got = click(f, 100, row_y(music));
  EXPECT_EQ(got.back(), "/NOTHING YET/");
  EXPECT_EQ(std::string(f.path), root + "/music/");
  EXPECT_EQ(items(f.files), (std::vector<std::string>{"inner.it"}));
  EXPECT_EQ(f.dirs.getsel(), -1) << "the new listing leaves nothing selected";

  // The parent entry goes one level up and refills both lists.
  got = click(f, 100, row_y(index_of(f.dirs, "..")));
  EXPECT_EQ(std::string(f.path), root + "/");
  EXPECT_EQ(items(f.files), (std::vector<std::string>{"TUNE.MID", "beat.s3m", "song.Xm"}));
}

TEST_F(FileSelect, ButtonsReturnThePathOrCancel) {
  _fileselect f;
  open(f);
  int tune = index_of(f.files, "TUNE.MID");
  ASSERT_GE(tune, 0);

  // A file clicked in the list without OK keeps choosing.
  for (const std::string& r : click(f, 400, row_y(tune))) EXPECT_EQ(r, "/NOTHING YET/");
  ASSERT_STREQ(f.files.selected(), "TUNE.MID");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.check(), "/NOTHING YET/");

  std::vector<std::string> got = click(f, 550, 420);
  EXPECT_EQ(got[0], "/NOTHING YET/") << "the press alone reports nothing";
  EXPECT_EQ(got[1], root + "/TUNE.MID");

  // Selecting a file and clicking Cancel cancels.
  got = click(f, 90, 420);
  EXPECT_EQ(got[1], "/CANCEL/");
}

TEST_F(FileSelect, OkWithoutAFileDoesNothing) {
  _fileselect f;
  open(f);
  std::vector<std::string> got = click(f, 550, 420);
  EXPECT_EQ(got[0], "/NOTHING YET/");
  EXPECT_EQ(got[1], "/NOTHING YET/");
  // Selecting a file later does not fire the earlier press.
  click(f, 400, row_y(0));
  feed_pointer(550, 420);
  EXPECT_EQ(f.check(), "/NOTHING YET/");
  EXPECT_EQ(f.check(), "/NOTHING YET/");
}

TEST_F(FileSelect, AVanishedOrNonFolderPathShowsNothingAndStaysUsable) {
  _fileselect f;
  open(f);
  f.changedir("empty/");
  fs::remove(root + "/empty");
  f.changedir("");
  EXPECT_EQ(f.dirs.count, 0);
  EXPECT_EQ(f.files.count, 0);
  EXPECT_EQ(f.check(), "/NOTHING YET/");
  EXPECT_EQ(click(f, 90, 420)[1], "/CANCEL/");
  f.changedir("../");
  EXPECT_EQ(std::string(f.path), root + "/");
  EXPECT_EQ(f.files.count, 3);

  f.changedir("README/");
  EXPECT_EQ(f.dirs.count, 0);
  EXPECT_EQ(f.files.count, 0);
  EXPECT_EQ(f.check(), "/NOTHING YET/");
  f.changedir("../");
  EXPECT_EQ(f.files.count, 3);

  f.changedir((root + "/not/there/").c_str());
  EXPECT_EQ(f.dirs.count + f.files.count, 0);
  EXPECT_EQ(f.check(), "/NOTHING YET/");
}

TEST_F(FileSelect, PathsThatDoNotFitLeaveTheChooserWhereItIs) {
  _fileselect f;
  open(f);
  std::string deep(320, 'd');
  f.changedir((deep + "/").c_str());
  EXPECT_EQ(std::string(f.path), root + "/") << "a cut path would name another folder";
  EXPECT_EQ(f.files.count, 3);
  std::string huge(2000, 'x');
  f.changedir(huge.c_str());
  EXPECT_EQ(std::string(f.path), root + "/");
}

TEST_F(FileSelect, WildcardsInFolderNamesAreTakenLiterally) {
  fs::create_directory(root + "/w*");
  fs::create_directory(root + "/wide");
  testsupport::write_file(root + "/w*/star.mid", "x");
  testsupport::write_file(root + "/wide/other.mid", "x");
  _fileselect f;
  open(f);
  f.changedir("w*/");
  EXPECT_EQ(items(f.files), (std::vector<std::string>{"star.mid"}));
}

TEST_F(FileSelect, ListingDropsThePendingTicks) {
  _fileselect f;
  open(f);
  counter = 9;
  f.changedir("");
  EXPECT_EQ(counter.load(), 0);
}

TEST_F(FileSelect, CheckDrawsPanelTitleAndPath) {
  _fileselect f;
  open(f);
  drawqueue.clear();
  f.check();
  ASSERT_FALSE(drawqueue.empty());
  EXPECT_EQ(drawqueue[0].type, DQ_RECTFILL);
  EXPECT_EQ(drawqueue[0].x, 30);
  EXPECT_EQ(drawqueue[0].y, 55);
  EXPECT_EQ(drawqueue[0].w, 580);
  EXPECT_EQ(drawqueue[0].h, 385);
  bool title = false, path = false;
  for (const drawthing& d : drawqueue) {
    if (d.text == "Choose a tune" && d.y == 60 && d.x == f.titlex) title = true;
    if (d.type == DQ_CLIPPED_TEXTOUT && d.text == root + "/" && d.x == 50 && d.y == 77 && d.w == 550) path = true;
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(path);
  drawqueue.clear();
}

// Measured with the game's font, rows of names with tall letters and
// descenders one under the other: the title, the path, the names and the
// buttons all show whole.
TEST_F(FileSelect, EveryTextShowsWhole) {
  layouttest::game_fonts fonts;
  ASSERT_TRUE(fonts.loaded);
  for (const char* f : {"Jigsaw gypsy.mid", "quay jig.it", "Bygone.xm"}) testsupport::write_file(root + "/" + f, "x");
  _fileselect f;
  f.init(music_chooser_title, music_types);  // as the player editor opens it
  f.changedir((root + "/").c_str());
  drawqueue.clear();
  f.check();
  layouttest::ink_of("Jigsaw gypsy.mid");
  layouttest::expect_whole("the file chooser", 10);
  drawqueue.clear();
}

}  // namespace
