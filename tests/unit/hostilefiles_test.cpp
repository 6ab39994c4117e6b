// Whatever stands under a name the game reads, a named pipe or a link to a
// device among them, every reader returns, refuses it and says why: in the
// log, or to the player where the reader has one.  Each reader runs in a
// child process, so that one that blocks fails its row instead of holding
// the suite up.
#include <allegro.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/dorvane.h"
#include "core/dumps.h"
#include "core/player.h"
#include "core/savegame.h"
#include "editors/mapedit.h"
#include "editors/playeredit.h"
#include "frontend/loadgame.h"
#include "frontend/mapfile.h"
#include "frontend/maplist.h"
#include "frontend/mapunit.h"
#include "frontend/mission.h"
#include "kit/ol.h"
#include "opponent/ai_types.h"
#include "presentation/commit.h"
#include "presentation/settings.h"
#include "presentation/textbox.h"
#include "support/hand.h"
#include "world_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

// One reader and the name it reads; run returns what it tells the player
// (a reason, a caption), and the log holds the rest.
struct reader_row {
  const char* what;
  const char* path;
  std::function<std::string()> run;
  // The font loader tells start-up only that it failed.
  bool says_why = true;
};

std::string told_if(bool ok, const std::string& why) { return ok ? "read it" : why; }

const reader_row readers[] = {
    {"the settings", "dorvane.ini",
     [] {
       load_global_settings();
       return std::string();
     }},
    {"the roster", "data/players.dat", [] { return told_if(load_characters() == 0, ""); }},
    {"the mission officers", "data/missionplayers.dat", [] { return told_if(load_characters() == 0, ""); }},
    {"a portrait", "data/player1.bmp",
     [] {
       ol::Bitmap b;
       std::string why;
       return told_if(b.Load("data/player1.bmp", ol::CONVERT_MAGIC_PINK, &why), why);
     }},
    {"a slot's caption", "saves/game0.sav", [] { return savegame_caption("saves/game0.sav"); }},
    {"a save", "saves/game0.sav",
     [] {
       std::string why;
       return told_if(load_savegame("saves/game0.sav", &why), why);
     }},
    {"a save's officers", "saves/game0.sav.characters",
     [] {
       load_saved_characters("saves/game0.sav");
       return std::string();
     }},
    {"a map for play", "maps/Crossroads.map",
     [] {
       std::string why;
       return told_if(load_map_for_play("maps/Crossroads.map", "Crossroads", &why), why);
     }},
    {"a map's header on the list", "maps/Crossroads.map",
     [] {
       _mapheader h;
       std::string why;
       return told_if(check_map_file("maps/Crossroads.map", h, why) == MAP_USABLE, why);
     }},
    {"a map's preview", "maps/Crossroads.map",
     [] {
       draw_minimap(400, 178, "maps/Crossroads.map");
       return std::string();
     }},
    {"a map in the editor", "maps/Crossroads.map",
     [] {
       std::string why;
       return told_if(load_editor_map("Crossroads", &why), why);
     }},
    {"the list of maps", "maps/Crossroads.map",
     [] {
       refresh_maplist();
       for (const std::string& m : maplist)
         if (m == "Crossroads") return std::string("listed it");
       return std::string(maplist.empty() ? "listed nothing" : "");
     }},
    {"a map's profile", "maps/Crossroads.ai",
     [] {
       load_ai("Crossroads");
       return std::string();
     }},
    {"the preset index", "ai/ai_types.txt",
     [] { return told_if(save_new_aiprofile("Rush") != COMMIT_FAILED, ""); }},
    {"a mission", "missions/mission0.dat",
     [] {
       std::string why;
       return told_if(start_mission(0, &why), why);
     }},
    {"a mission save", "missions/mission.sav",
     [] {
       std::string why;
       return told_if(load_mission("missions/mission.sav", &why), why);
     }},
    {"the art", "data/dorvane.dat", [] { return load_graphics("data/dorvane.dat"); }},
    {"the font", "data/rock.ttf",
     [] {
       ol::TextRenderer font;
       return told_if(font.Load("data/rock.ttf", 12, 10, ol::Rgba(0, 0, 0, 255), 0, true), "refused");
     },
     false},
    {"an officer's music, imported", "chosen.xm",
     [] {
       load_characters();
       return told_if(import_music(0, "chosen.xm"), "");
     }},
};

// What is put under the name: a named pipe nothing writes to, and a link to
// a device that never ends.
struct stand_in {
  const char* what;
  std::function<void(const std::string&)> make;
  const char* reason;
};
const stand_in stand_ins[] = {
    {"a named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
     "it is a named pipe, not a file"},
    {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
     "it is a device, not a file"},
};

class HostileFiles : public worldtest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    testsupport::enter_game_copy();
    // A save, its officers and a mission save, as the game writes them.
    worldmap.length = 20;
    worldmap.height = 15;
    for (int p = 0; p < 2; p++) player[p].playing = player[p].everplaying = 1;
    ASSERT_EQ(write_savegame("saves/game0.sav", "Ridge"), COMMIT_DONE);
    write_file("missions/mission.sav", read_file("saves/game0.sav"));
    write_file("chosen.xm", "a track");
  }
  void TearDown() override {
    delete_characters();
    release_avatars();
    World::TearDown();
  }
};

}  // namespace

TEST_F(HostileFiles, EveryReaderRefusesWhatIsNoFileAndSaysWhy) {
  for (const reader_row& r : readers)
    for (const stand_in& s : stand_ins) {
      SCOPED_TRACE(std::string(r.what) + " with " + s.what + " at " + r.path);
      const std::string kept = std::string(r.path) + ".kept";
      const bool was = fs::exists(r.path);
      if (was) fs::rename(r.path, kept);
      s.make(r.path);
      dordebug("-CLEAR-");
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Only to fail a reader that blocks: one that works returns at once.
        alarm(60);
        write_file("told.txt", r.run());
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "it blocked" : "it did not return");
      const std::string told = read_file("told.txt"), log = read_file("dordebug.txt");
      EXPECT_NE(told, "read it");
      EXPECT_NE(told, "listed it");
      if (r.says_why)
        EXPECT_NE((told + "\n" + log).find(s.reason), std::string::npos) << "told: " << told << "\nlog:\n" << log;
      else
        EXPECT_EQ(told, "refused");
      fs::remove(r.path);
      if (was) fs::rename(kept, r.path);
    }
}

// The caption of a slot that holds no save can still be chosen, to say why.
TEST_F(HostileFiles, ASlotHoldingAPipeIsShownUnreadableAndTheOthersRead) {
  ASSERT_EQ(write_savegame("saves/game1.sav", "Shore"), COMMIT_DONE);
  fs::remove("saves/game0.sav");
  ASSERT_EQ(mkfifo("saves/game0.sav", 0644), 0);
  EXPECT_EQ(savegame_caption("saves/game0.sav"), UNREADABLE_SAVE);
  EXPECT_EQ(savegame_caption("saves/game1.sav"), "Shore");
  EXPECT_EQ(savegame_caption("saves/game2.sav"), "Empty");
}

// A slot that cannot be read is named for what it is, never as a save of
// that name; a save the player named "Unreadable" or "Empty" keeps its name,
// loads, and is offered to keep when saved over.
TEST_F(HostileFiles, AnUnreadableSlotIsNamedForWhatItIsAndASaveKeepsItsOwnName) {
  ASSERT_EQ(mkfifo("saves/game2.sav", 0644), 0);
  ASSERT_EQ(write_savegame("saves/game4.sav", "Unreadable"), COMMIT_DONE);
  ASSERT_EQ(write_savegame("saves/game6.sav", "Empty"), COMMIT_DONE);
  const struct {
    int slot;
    const char* question;  // the first line of the load-game screen's delete box
    const char* typed;     // after the save dialog's starting text
    const char* saved;     // the caption the save dialog wrote
  } rows[] = {
      {2, "Delete the unreadable save in slot 3?", "Dune", "Dune"},
      {4, "Delete the saved game \"Unreadable\" in slot 5?", "2", "Unreadable2"},
      {6, "Delete the saved game \"Empty\" in slot 7?", "2", "Empty2"},
  };
  const auto click = [](const std::function<int()>& screen, int x, int y) {
    testsupport::rest_hand();
    testsupport::tick_at(screen, x, y, 1);
    return testsupport::tick_at(screen, x, y, 0);
  };
  const auto said = [] {
    std::string all;
    for (const drawthing& d : drawqueue)
      if (!d.text.empty()) all += "[" + d.text + "]";
    return all;
  };
  const std::function<int()> load = do_gameload;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.question);
    testsupport::tick_at(load, 630, 5, 0);
    click(load, 415, 82 + 35 * r.slot + 8);  // the slot's "Delete"
    testsupport::tick_at(load, 630, 5, 0);
    EXPECT_NE(said().find("[" + std::string(r.question) + "]"), std::string::npos) << said();
    key[KEY_ESC] = 1;
    testsupport::tick_at(load, 630, 5, 0);
    key[KEY_ESC] = 0;
    testsupport::tick_at(load, 630, 5, 0);
    EXPECT_EQ(said().find("It cannot be brought back."), std::string::npos) << "Esc closes the box";
  }
  EXPECT_TRUE(fs::is_fifo("saves/game2.sav"));
  // The save named "Empty" is chosen and loads; "Back" closes the screen if not.
  if (click(load, 280, 90 + 35 * 6) != LOOP_PLAY) {
    ADD_FAILURE() << "the save named \"Empty\" did not load: " << said();
    click(load, 60, 465);
  }

  // The save dialog starts with a save's own name and empty for the others:
  // the slot's click opens its name box, and the keys are typed after the
  // click was let go, before the tick that takes it up.
  const auto click_and_type = [](int x, int y, const char* typed) {
    testsupport::rest_hand();
    testsupport::tick_at(do_savemenu, x, y, 1);
    feed_pointer(x, y, 0);
    for (const char* c = typed; *c; c++)
      feed_key(*c, *c >= '0' && *c <= '9' ? KEY_0 + (*c - '0') : KEY_A + (std::tolower(*c) - 'a'));
    feed_key(13, KEY_ENTER);
    take_pointer_events();
    drawqueue.clear();
    return do_savemenu();
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.question);
    testsupport::tick_at(do_savemenu, 320, 100, 0);
    if (click_and_type(320, 120 + 25 * r.slot, r.typed) != 0) {
      ADD_FAILURE() << "the dialog stayed open: " << said();
      click(do_savemenu, 320, 370);  // "Cancel"
    }
    EXPECT_EQ(savegame_caption(savegame_path(r.slot)), r.saved);
  }
}

// A pipe among the maps: the list holds every other map, in order, and
// the pipe is named in the log.
TEST_F(HostileFiles, TheMapListSkipsAPipeAndListsTheOthers) {
  refresh_maplist();
  const std::vector<std::string> shipped = maplist;
  ASSERT_GT(shipped.size(), 1u);
  ASSERT_EQ(mkfifo("maps/Zfifo.map", 0644), 0);
  fs::create_symlink("/dev/zero", "maps/Alink.map");
  fs::create_symlink("Crossroads.map", "maps/Copy.map");
  dordebug("-CLEAR-");
  for (int order : {0, 1, 2}) {
    SCOPED_TRACE(order);
    global.maporder = order;
    refresh_maplist();
    std::vector<std::string> others;
    for (const std::string& m : maplist)
      if (m != "Copy") others.push_back(m);
    if (order == 0) EXPECT_EQ(others, shipped);
    EXPECT_EQ(maplist.size(), shipped.size() + 1) << "a link to a map lists as a map";
  }
  global.maporder = 0;
  const std::string log = read_file("dordebug.txt");
  EXPECT_NE(log.find("Left maps/Zfifo.map out of the list of maps: it is a named pipe, not a file"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Left maps/Alink.map out of the list of maps: it is a device, not a file"), std::string::npos)
      << log;
}

// What the game writes as it goes (its log, the missing-profile log, the
// debug dumps) takes nothing a pipe left under its name, nor one a link
// leads to: the writer returns and the game goes on, the pipe untouched.
TEST_F(HostileFiles, TheLogsAndDumpsWriteNothingThatIsNoFile) {
  const struct {
    const char* path;
    std::function<void()> write;
  } writers[] = {
      {"dordebug.txt", [] { dordebug("a line"); }},
      {"ai_error.txt", [] { load_ai("NoSuchMap"); }},
      {"dorvanedump.txt", [] { save_debug_info(); }},
      {"pathmap.txt", [] { save_pathmap_info(); }},
      {"unitmap.txt", [] { save_unitmap_info(); }},
  };
  ASSERT_EQ(mkfifo("a.fifo", 0644), 0);
  for (const auto& w : writers)
    for (bool through_link : {false, true}) {
      SCOPED_TRACE(std::string(w.path) + (through_link ? ", a link to a pipe" : ", a pipe"));
      fs::remove(w.path);
      if (through_link)
        fs::create_symlink("a.fifo", w.path);
      else
        ASSERT_EQ(mkfifo(w.path, 0644), 0);
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        alarm(60);
        w.write();
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "it blocked" : "it did not return");
      struct stat st;
      ASSERT_EQ(stat(w.path, &st), 0);
      EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
      fs::remove(w.path);
    }
}
