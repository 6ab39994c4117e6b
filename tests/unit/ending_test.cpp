// Ways out of the game other than its own shut-down: a signal to quit is
// held while the game starts, then asks the main loop to end as Left Ctrl+B
// does; SIGQUIT and the crashes keep their default meaning; and an exit that
// skips the shut-down still closes the mixer.  Each case runs in a process of
// its own (the threadsafe death-test style re-executes the binary), since a
// signal's handling and an open audio device last for the process.  The game
// itself is sent them end to end (tests/e2e/signal_*.sh).
#include <SDL_mixer.h>
#include <allegro.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/dorvane.h"
#include "core/globals.h"
#include "presentation/draw.h"
#include "presentation/quitsignals.h"
#include "presentation/settings.h"
#include "presentation/sound.h"
#include "support/disk_audio.h"
#include "support/testdir.h"

namespace {
int mode_calls = 0;
int counted_mode() {
  mode_calls++;
  return LOOP_MENU;
}
const mode_function counted_modes[LOOP_MODES] = {counted_mode};
void no_present() {}

// Stands for Allegro's handler, which answers a signal and returns.
extern "C" void answered(int) {}

// In the process of a case: one that does not hold ends it at once, saying why.
void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  _exit(1);
}
}  // namespace

TEST(QuitSignals, OneSentDuringStartUpIsHeldThenAsksTheLoopToQuit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    EXPECT_EXIT(
        {
          testsupport::headless_allegro();
          global.sound = false;
          hold_quit_signals();
          raise(sig);
          require(!quit_requested(), "the signal was taken before the game could take it");
          global.mode = LOOP_MENU;
          counter = 2;
          bool frame_due = false;
          run_loop_pass(counted_modes, frame_due, no_present);
          require(global.mode == LOOP_MENU && mode_calls == 2, "the loop did not go on while the signal was held");
          take_quit_signals();
          require(quit_requested(), "the held signal was not taken once let through");
          counter = 2;
          run_loop_pass(counted_modes, frame_due, no_present);
          require(global.mode == LOOP_QUIT, "the loop did not quit");
          require(mode_calls == 2, "the quitting ticks ran the mode");
          // More of them, as during the shut-down, change nothing.
          raise(sig);
          raise(sig);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(QuitSignals, SigquitAndTheCrashesKeepTheirDefaultMeaning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGQUIT, SIGSEGV, SIGABRT, SIGFPE, SIGILL}) {
    SCOPED_TRACE(strsignal(sig));
    EXPECT_EXIT(
        {
          struct rlimit no_core = {};
          setrlimit(RLIMIT_CORE, &no_core);
          hold_quit_signals();
          signal(sig, answered);
          take_quit_signals();
          raise(sig);
          std::exit(0);
        },
        ::testing::KilledBySignal(sig), "");
  }
}

// The sound layer closes the mixer at the program's exit by a hook of its
// own, whichever way the program ends.  A check registered before the sound
// starts runs after that hook, and fails the process while the device is
// still open.
TEST(SoundAtExit, AnExitThatSkipsTheShutDownClosesTheMixer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testsupport::enter_empty_dir();
        std::atexit([] { require(Mix_QuerySpec(nullptr, nullptr, nullptr) == 0, "the audio device is still open"); });
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        global.sound = true;
        global.sfxvolume = global.musicvolume = 100;
        require(init_sound(), "the dummy audio driver did not open");
        std::filesystem::create_directories("data/music");
        testsupport::write_file("data/music/title", disk_audio::square_wav(30.0, 16000));
        require(play_song("data/music/title").empty() && Mix_PlayingMusic(), "the music does not play");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
