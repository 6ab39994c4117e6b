#include "core/dorvane.h"
#include "core/minimap.h"

#include <allegro.h>
#include <jpgalleg.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "core/datafilecheck.h"
#include "core/dumps.h"
#include "core/gamefiles.h"
#include "core/globals.h"
#include "core/logic.h"
#include "core/map.h"
#include "core/player.h"
#include "kit/plainfile.h"
#include "presentation/confirm.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/quitsignals.h"
#include "presentation/retired.h"
#include "presentation/settings.h"
#include "presentation/sound.h"
#include "presentation/textbox.h"
#include "presentation/tilecatalogue.h"

DATAFILE* graphics = nullptr;
DATAFILE* dunits = nullptr;
ol::Bitmap* transition = nullptr;
std::string title_music;

void timer_handler() { counter++; }
END_OF_FUNCTION(timer_handler)

int do_transition(int m) { return m; }

namespace {
int entries(const DATAFILE* d) {
  int n = 0;
  while (d && d[n].type != DAT_END) n++;
  return n;
}

// The nested datafile at entry i of d, or null when the file's layout does
// not hold one there (a damaged or foreign datafile).
DATAFILE* nested(DATAFILE* d, int i) {
  if (!d || i >= entries(d) || d[i].type != DAT_FILE) return nullptr;
  return static_cast<DATAFILE*>(d[i].dat);
}

int pictures(const DATAFILE* d) {
  int n = 0;
  for (int i = 0; d && d[i].type != DAT_END; i++)
    if (d[i].type == DAT_BITMAP) n++;
  return n;
}

// Checks one image set of a datafile before it is used, so a short or
// damaged file ends start-up with a message naming the set instead of a
// crash when a screen later draws a missing picture.
std::string check_set(const char* file, const std::string& name, DATAFILE* set, int needed) {
  if (!set) return std::string("Unable to load ") + file + ": the image set " + name + " is missing";
  const int have = pictures(set);
  if (have < needed || entries(set) != have)
    return std::string("Unable to load ") + file + ": the image set " + name + " holds " + std::to_string(have) +
           " pictures, " + std::to_string(needed) + " needed";
  return "-";
}

// A datafile whose sets were found short is unloaded again: start-up ends.
struct unload {
  void operator()(DATAFILE* d) const {
    if (d) unload_datafile(d);
  }
};
using datafile_ptr = std::unique_ptr<DATAFILE, unload>;

const char* const tile_set_names[6] = {"land", "river", "sea", "shoal", "buildings", "special"};
}  // namespace

int tile_set_minimum(int position) {
  // Maps may use every tile the catalogue lists, so the art must hold them all.
  return tile_catalogue_count(position);
}

std::string load_graphics(const char* path) {
  // Judged before the library opens it: a pipe under the name would hold
  // start-up up for ever.
  std::string damage = not_plain_file(path) == NO_SUCH_FILE ? "" : check_datafile(path);
  if (!damage.empty()) return std::string("Unable to load ") + path + ": " + damage;
  datafile_ptr file(load_datafile(path));
  DATAFILE* graphics = file.get();
  if (!graphics) return std::string("Unable to load ") + path;
  DATAFILE* tiles = nested(graphics, 0);
  bitmapdat* sets[6] = {&land, &river, &sea, &shoal, &buildings, &special};
  for (int s = 0; s < 6; s++) {
    std::string r = check_set(path, tile_set_names[s], nested(tiles, s), tile_set_minimum(s));
    if (r != "-") return r;
  }
  std::string r = check_set(path, "mouse", nested(graphics, 1), 5);
  if (r == "-") r = check_set(path, "glb", nested(graphics, 2), 27);
  if (r == "-") r = check_set(path, "explode1", nested(nested(graphics, 3), 0), 29);
  if (r != "-") return r;

  for (int s = 0; s < 6; s++) sets[s]->load(nested(tiles, s));
  init_tile_animations();
  mouse.load(nested(graphics, 1));
  glb.load(nested(graphics, 2));
  explode1.load(nested(nested(graphics, 3), 0));
  if (::graphics) unload_datafile(::graphics);  // loaded before, by a test
  ::graphics = file.release();                  // kept for the whole run
  return "-";
}

std::string load_unit_graphics(const char* path) {
  static const char* const type_names[18] = {"Anti-Air", "APC",     "Artillery", "B-Copter", "B-Ship", "Bomber",
                                             "Cruiser",  "Fighter", "Infantry",  "Lander",   "Md-Tank", "Mech",
                                             "Missiles", "Recon",   "Rockets",   "Sub",      "T-Copter", "Tank"};
  // Judged before the library opens it: a pipe under the name would hold
  // start-up up for ever.
  std::string damage = not_plain_file(path) == NO_SUCH_FILE ? "" : check_datafile(path);
  if (!damage.empty()) return std::string("Unable to load ") + path + ": " + damage;
  datafile_ptr file(load_datafile(path));
  DATAFILE* dunits = file.get();
  if (!dunits) return std::string("Unable to load ") + path;
  for (int c = 0; c < 4; c++) {
    for (int t = 0; t < 18; t++) {
      // The foot soldiers and the copters have two extra walking frames each way.
      const bool walks = t == UNIT_INFANTRY || t == UNIT_MECH || t == UNIT_B_COPTER || t == UNIT_T_COPTER;
      std::string r = check_set(path, std::string("units[") + std::to_string(c) + "] " + type_names[t],
                                nested(nested(dunits, c), t), walks ? 12 : 8);
      if (r != "-") return r;
    }
  }
  for (int c = 0; c < 4; c++)
    for (int t = 0; t < 18; t++) units[c][t].load(nested(nested(dunits, c), t));
  for (int t = 0; t < 18; t++)
    for (int c = 0; c < 4; c++) mapunits[t * 4 + c] = units[c][t].bmp(0);
  if (::dunits) unload_datafile(::dunits);
  ::dunits = file.release();  // kept for the whole run
  return "-";
}

bool open_kit_screen(int w, int h, bool fullscreen) { return ol::Setup::SetupScreen(w, h, fullscreen, 32, 8, 0); }

bool open_screen(screen_opener try_mode) {
  bool fullscreen = global.fullscreen == 1;
  int tries = 0;
  while (tries < 4) {
    int w = 640, h = 480;
    if (!fullscreen) {
      switch (global.windowedres) {
        case 1: w = 800; h = 600; break;
        case 2: w = 1024; h = 768; break;
        case 3: w = 1280; h = 960; break;
        default: break;
      }
    }
    if (try_mode(w, h, fullscreen)) {
      global.screenwidth = w;
      global.screenheight = h;
      return true;
    }
    if (fullscreen) {
      // Not a try of its own: the windowed sizes still get all four.
      global.fullscreen = 0;
      fullscreen = false;
      dordebug("Couldn't start using fullscreen!  Switching to windowed.");
      continue;
    }
    dordebug("Couldn't start using windowed resolution, trying next one...");
    global.windowedres++;
    if (global.windowedres > 3) global.windowedres = 0;
    tries++;
  }
  return false;
}

std::string init_everything() {
  std::srand((unsigned)std::time(nullptr));
  // Before anything is read: a save, map or roster write that the last run
  // was stopped in is finished or undone, so every file reads whole.
  recover_game_files();

  dordebug("  Setup::SetupProgram()...");
  if (!ol::Setup::SetupProgram(true, true, true)) return "Couldn't set up the program for some reason.";
  // Every press and release is recorded as it happens, not only as a tick sees the buttons.
  listen_to_mouse();
  // And every key, so that a text box takes the keys typed for it before it showed.
  listen_to_keys();
  dordebug("    ...done");

  dordebug("  load_global_settings()...");
  load_global_settings();
  dordebug("    ...done");

  for (int i = 0; i < 4; i++) currentcharacter[i] = loadedcharacter[i] = nullptr;

  dordebug("  Setup::SetupScreen()...");
  set_window_title("Dorvane");
  if (!open_screen(open_kit_screen))
    return "Couldn't set up a graphics mode (this game uses OpenGL, so maybe it's your drivers).";
  dordebug("    ...done");
  // From here a signal to quit is the game's to take, in place of Allegro's
  // own handling; one sent since the program began is taken now, and the
  // main loop ends the game once start-up is done.
  take_quit_signals();

  ol::Settings::SetOrthographicProjection(640, 480);
  ol::Settings::SetPointSize(2.0f);
  // The pointer ranges over the whole logical screen, which fills the window.
  free_pointer();

  // Without the font no screen can show a word: that is a start-up failure, not a silent game.
  if (!normal.Load("data/rock.ttf", 12, 10, ol::Rgba(0, 0, 0, 255), 0, true) ||
      !big.Load("data/rock.ttf", 20, 20, ol::Rgba(0, 0, 0, 255), 0, true))
    return "Unable to load data/rock.ttf";

  ol::Canvas::Fill(ol::Rgba(0, 0, 0, 255));
  big.SetColor(ol::Rgba(255, 255, 255, 255));
  big.Print("Loading...", 20, 30);
  ol::Canvas::Refresh();

  LOCK_FUNCTION(timer_handler);
  install_int_ex(timer_handler, 23863);

  if (!init_sound()) {
    global.sound = false;
    dordebug("  Couldn't set up FMOD, continuing without music or sound...");
  }
  if (global.sound) load_sounds();

  jpgalleg_init();

  dordebug("  Loading bitmaps from data/dorvane.dat...");
  std::string r = load_graphics("data/dorvane.dat");
  if (r != "-") return r;
  dordebug("    ...done");

  transition = new ol::Bitmap(640, 480);

  dordebug("  Loading bitmaps from data/units.dat...");
  r = load_unit_graphics("data/units.dat");
  if (r != "-") return r;
  dordebug("    ...done");

  dordebug("  load_characters()...");
  if (load_characters() != 0) return "Unable to load data/players.dat or data/missionplayers.dat";
  dordebug("  ...done");
  mouse_type = 0;

  return "-";
}

void present_queue() { draw_all(true); }

void run_loop_pass(const mode_function modes[LOOP_MODES], bool& frame_due, void (*present)()) {
  while (counter > 0) {
    // The presses and releases since the last tick, for this tick's screen.
    take_pointer_events();
    settle_spent_keys();
    // The mixer streams and mixes on its own thread; the tick only restarts stopped music.
    if (global.sound) ensure_music_is_playing();
    drawqueue.clear();
    // Nothing queued points at a retired picture any more.
    release_retired_bitmaps();
    buffer_clear_to_color(makecol(0, 0, 0));
    if ((key[KEY_LCONTROL] && key[KEY_B]) || quit_requested()) global.mode = LOOP_QUIT;
    if (global.mode != LOOP_QUIT && global.mode >= 0 && global.mode < LOOP_MODES && modes[global.mode])
      global.mode = modes[global.mode]();
    frame_due = true;
    counter--;
  }
  if (frame_due) {
    present();
    frame_due = false;
  }
  if (key[KEY_D] && global.mode == LOOP_PLAY) {
    save_debug_info();
    save_pathmap_info();
    save_unitmap_info();
  }
  if (key[KEY_F12]) {
    // Written beside and renamed into place, so "screenshot.png" is always a
    // whole picture.  Whatever stands under the temporary's name is a
    // leftover of the game's: a pipe there would hold the picture's writer
    // up, so it goes first and the picture makes a new file.
    std::remove("screenshot.tmp.png");
    if (ol::Canvas::Save("screenshot.tmp.png")) std::rename("screenshot.tmp.png", "screenshot.png");
    counter = 0;
  }
}

void run_main_loop(const mode_function modes[LOOP_MODES]) {
  // Due before the first tick: the loop shows a black frame at once.
  bool frame_due = true;
  while (global.mode != LOOP_QUIT) {
    run_loop_pass(modes, frame_due, present_queue);
    // A signal to quit ends the loop even while no tick comes.
    if (quit_requested()) global.mode = LOOP_QUIT;
    rest(1);
  }
}

void shut_down() {
  // The mixer's thread, reading the music from its file, stops first, so
  // nothing it plays is let go of from under it.
  shutdown_sound();
  ol::Settings::RestoreOldProjection();
  dordebug("Game over, saving settings...");
  save_global_settings();
  dordebug("Unloading the bitmaps...");
  release_avatars();
  dordebug("deleting characters");
  delete_characters();
  dordebug("done deleting characters");
  multiline_textout_ex(normal, "/GAMEOVER/", 0, 0, 0, 0, 0);
  if (transition) {
    transition->Destroy();
    delete transition;
    transition = nullptr;
  }
  minimap.destroy();
  drawqueue.clear();
  release_retired_bitmaps();
  for (bitmapdat* s : {&land, &river, &sea, &shoal, &buildings, &special, &mouse, &glb, &explode1}) s->destroy();
  for (int c = 0; c < 4; c++)
    for (int t = 0; t < 18; t++) units[c][t].destroy();
  dordebug("Finished unloading everything, exiting...");
  allegro_exit();
  dordebug("Done.");
  std::exit(0);
}

void draw_startup_failure(const std::string& reason, ol::TextRenderer& large, ol::TextRenderer& small) {
  ol::Canvas::Fill(ol::Rgba(0, 0, 0, 255));
  int top = FAILURE_MARGIN;
  large.SetColor(ol::Rgba(255, 96, 96, 255));
  large.Print("Dorvane could not start", FAILURE_MARGIN, (float)(top + large.LetterHeight()));
  top += large.Height("D") + FAILURE_MARGIN;
  large.SetColor(ol::Rgba(255, 255, 255, 255));
  for (const std::string& line : wrap_text(large, reason, 640 - 2 * FAILURE_MARGIN)) {
    large.Print(line, FAILURE_MARGIN, (float)(top + large.LetterHeight()));
    top += large.Height("D");
  }
  small.SetColor(ol::Rgba(160, 160, 160, 255));
  const int bottom = 480 - FAILURE_MARGIN - small.Height("D");
  small.Print("Press a key or click to close.", FAILURE_MARGIN, (float)(bottom + small.LetterHeight()));
  ol::Canvas::Refresh();
}

bool hold_failure_screen(const std::function<bool()>& dismissed, const std::function<long long()>& now_ms,
                         const std::function<void()>& redraw, long long limit_ms) {
  const long long until = now_ms() + limit_ms;
  for (;;) {
    redraw();
    if (dismissed()) return true;
    if (now_ms() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

namespace {
long long steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool key_or_click() {
  take_pointer_events();
  const bool clicked = mouse_clicked();
  const bool rclicked = mouse_rclicked();
  // A signal to quit ends the wait as a key would.
  return keypressed() || clicked || rclicked || quit_requested();
}
}  // namespace

int failure_screen_seconds = FAILURE_SCREEN_SECONDS;

void show_startup_failure(const std::string& reason) {
  // The game's own fonts when they loaded; else the one font that needs no file.
  ol::TextRenderer builtin;
  const bool own = normal.IsValid() && big.IsValid();
  if (!own && !builtin.LoadBuiltin(2)) return;
  ol::TextRenderer& large = own ? big : builtin;
  ol::TextRenderer& small = own ? normal : builtin;
  // Only what the player does from now on closes it.
  clear_keybuf();
  drop_pointer_events();
  // Nobody at the screen: the reason stays in the log and on standard error.
  hold_failure_screen(key_or_click, steady_ms, [&]() { draw_startup_failure(reason, large, small); },
                      failure_screen_seconds * 1000LL);
}

int run_program(const mode_function modes[LOOP_MODES]) {
  // Before any library starts a thread: a signal to quit waits until the
  // game can take it.
  hold_quit_signals();
  title_music = "data/music/title";
  dordebug("-CLEAR-");
  dordebug("");
  dordebug("Starting Dorvane 2...");
  dordebug("Setting up all the stuff...");
  std::string r = init_everything();
  if (r != "-") {
    dordebug(r);
    // Whoever started the game from a terminal reads it there, and whoever
    // started it from a desktop in the window, when one has opened.
    std::fprintf(stderr, "dorvane: %s\n", r.c_str());
    if (ol::Setup::IsScreenSetUp()) show_startup_failure(r);
    // Allegro that never started (no display) has no mode to leave.
    if (system_driver) set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    return 1;
  }
  global.mode = LOOP_INTRO;
  drawqueue.reserve(500);
  counter = 0;
  worldmap.reset();
  var.newturn = 1;
  dordebug("Finished doing the initial setup and loading, going into the actual game...");
  run_main_loop(modes);
  shut_down();
}
