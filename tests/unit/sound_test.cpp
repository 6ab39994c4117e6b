// The sound layer against the real mixer on SDL's disk driver: effects and
// music are judged by what reaches the mixed output file.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/player.h"
#include "editors/playeredit.h"
#include "presentation/ownfiles.h"
#include "presentation/musicform.h"
#include "support/disk_audio.h"
#include "support/music_files.h"
#include "support/testdir.h"

namespace {
using namespace disk_audio;
using namespace music_files;

constexpr int loud = 16000;

// A game folder with one effect, the click, as a known loud tone; every other effect file is missing.
void effects_fixture() {
  testsupport::enter_empty_dir();
  std::system("mkdir -p data/sfx data/music");
  testsupport::write_file("data/sfx/05_click.wav", square_wav(2.0, loud));
}

class SoundOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    global.sound = true;
    global.sfxvolume = 100;
    global.musicvolume = 100;
    ASSERT_TRUE(open()) << "the disk audio driver did not open: " << SDL_GetError();
    set_sfx_volume(100);
    set_music_volume(100);
    effects_fixture();
    load_sounds();
  }
  void TearDown() override {
    Mix_HaltChannel(-1);
    stop_music();
    global.sound = true;
  }
};
}  // namespace

namespace {

// A file of so many bytes that are the file system's hole: one of 40 GB
// takes no disk.
void sparse_file(const std::string& path, uint64_t bytes) { sized_file(path, "", bytes); }

constexpr uint64_t forty_gb = 40ull * 1000 * 1000 * 1000;

// A WAV of exactly so many bytes (an even number, 44 or more).
std::string wav_of(uint64_t bytes) { return square_wav_frames((uint32_t)((bytes - 44) / 2), loud); }

// A WAV of so many bytes that opens with a second of loud square wave and
// is silent after, the silence a hole in the file: one as large as the
// music cap takes no disk.
void sparse_wav(const std::string& path, uint64_t bytes) {
  std::string head = square_wav(1.0, loud);
  auto u32 = [&](size_t at, uint64_t v) {
    for (int i = 0; i < 4; i++) head[at + i] = (char)(v >> (8 * i));
  };
  u32(4, bytes - 8);
  u32(40, bytes - 44);
  testsupport::write_file(path, head);
  std::filesystem::resize_file(path, bytes);
}

bool logged_part(const std::string& text) {
  return testsupport::read_file("dordebug.txt").find(text) != std::string::npos;
}
bool logged(const std::string& line) { return logged_part(line + "\n"); }

// How many of this process's open files are path, or what stood under its
// name before it was replaced or removed.
int times_open(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string target = fs::absolute(path).lexically_normal().string();
  int n = 0;
  std::error_code ec;
  for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code lec;
    const std::string to = fs::read_symlink(it->path(), lec).string();
    if (to == target || to == target + " (deleted)") n++;
  }
  return n;
}

// What this process has held in memory at most so far, in kB.
long peak_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// How many files this process has open.
int open_fds() {
  int n = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) n++;
  return n;
}

// The officers' tunes and the title music as the caps judge them.
const std::string music_why = "it is larger than any music the game plays (1 GiB)";

}  // namespace

// Runs in a fresh process of its own (the threadsafe death-test style
// re-executes the binary), since other tests leave a device open.
TEST(SoundUnavailable, NoDeviceMeansEveryCallDoesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int wrong = 0;
        auto expect = [&](bool ok, const char* what) {
          if (!ok) {
            std::fprintf(stderr, "%s\n", what);
            wrong++;
          }
        };
        testsupport::enter_empty_dir();
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        global.sound = true;
        global.sfxvolume = 75;
        global.musicvolume = 60;
        expect(!init_sound(), "init_sound opened a driver that does not exist");
        // Start-up clears the flag then; even with the flag left set, no call
        // may reach a mixer that is not there.
        for (bool flag : {false, true}) {
          global.sound = flag;
          load_sounds();
          play_sound(SFX_CLICK);
          play_song("data/music/title");
          stop_music();
          ensure_music_is_playing();
          set_sfx_volume(30);
          set_music_volume(20);
          shutdown_sound();
          expect(global.sfxvolume == 75, "the effects volume changed");
          expect(global.musicvolume == 60, "the music volume changed");
        }
        expect(testsupport::read_file("dordebug.txt").empty(), "something was logged");
        std::exit(wrong ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SoundOutput, EffectIsHeardAtTheEffectsVolumeAndNotAtZero) {
  const char* log = "  Loading sound effects...\n    ...done\n";
  EXPECT_EQ(testsupport::read_file("dordebug.txt"), log);

  long at = mark();
  play_sound(SFX_CLICK);
  int full = peak(samples(at, 0.4));
  EXPECT_GE(full, loud - 200);
  EXPECT_LE(full, loud + 200);
  // A volume change applies to the effect already playing: the group's volume, not the next effect's.
  set_sfx_volume(50);
  EXPECT_EQ(global.sfxvolume, 50);
  at = mark();
  int half = peak(samples(at, 0.4));
  EXPECT_NEAR(half, loud / 2, 300);

  set_sfx_volume(0);
  Mix_HaltChannel(-1);
  at = mark();
  play_sound(SFX_CLICK);
  EXPECT_EQ(peak(samples(at, 0.5)), 0);

  // Back at full volume the same effect is heard again, so the silence above was the volume.
  set_sfx_volume(100);
  at = mark();
  play_sound(SFX_CLICK);
  EXPECT_GE(peak(samples(at, 0.4)), loud - 200);
}

TEST_F(SoundOutput, MissingOrUnknownEffectPlaysNothing) {
  long at = mark();
  play_sound(SFX_WIN);  // its file is missing from the fixture
  play_sound(-1);
  play_sound(SFX_COUNT);
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(peak(samples(at, 0.4)), 0);
}

TEST_F(SoundOutput, EffectsOverlapUpToTheChannelCount) {
  for (int i = 0; i < 40; i++) play_sound(SFX_CLICK);
  EXPECT_EQ(Mix_Playing(-1), 32);
}

TEST_F(SoundOutput, MusicLoopsStopsAndIsRestartedByTheTick) {
  // A quarter of a second of music: what is heard a second later is the loop.
  testsupport::write_file("data/music/short", square_wav(0.25, loud));
  long at = mark();
  play_song("data/music/short");
  std::vector<int16_t> s = samples(at, 1.5);
  const size_t tenth = rate / 10 * 2;
  for (int t = 2; t < 15; t++) EXPECT_GT(peak(s, t * tenth, (t + 1) * tenth), loud / 2) << "no music at " << t << "/10 s";

  stop_music();
  at = mark();
  EXPECT_EQ(peak(samples(at, 0.3)), 0) << "stop_music left the music playing";
  // The same song again does nothing, not even restart what was stopped.
  play_song("data/music/short");
  at = mark();
  EXPECT_EQ(peak(samples(at, 0.3)), 0) << "play_song restarted the song already started";
  // The tick's restart brings it back from the start.
  ensure_music_is_playing();
  at = mark();
  EXPECT_GT(peak(samples(at, 0.5)), loud / 2);
}

TEST_F(SoundOutput, MusicVolumeOutsideTheRangeStoresZeroAndSilences) {
  testsupport::write_file("data/music/volume", square_wav(0.5, loud));
  play_song("data/music/volume");
  long at = mark();
  EXPECT_GT(peak(samples(at, 0.3)), loud / 2);
  for (int v : {150, -5}) {
    set_music_volume(60);
    set_music_volume(v);
    EXPECT_EQ(global.musicvolume, 0) << v;
    at = mark();
    EXPECT_EQ(peak(samples(at, 0.3)), 0) << v;
  }
  // A restart by the tick keeps the stored volume.
  stop_music();
  ensure_music_is_playing();
  at = mark();
  EXPECT_EQ(peak(samples(at, 0.3)), 0);
  set_music_volume(50);
  at = mark();
  EXPECT_NEAR(peak(samples(at, 0.3)), loud / 2, 300);
  for (int v : {101, -1}) {
    set_sfx_volume(40);
    set_sfx_volume(v);
    EXPECT_EQ(global.sfxvolume, 0) << v;
  }
}

TEST_F(SoundOutput, WhileSoundIsOffNothingIsPlayedOrChanged) {
  testsupport::write_file("data/music/off", square_wav(0.5, loud));
  play_song("data/music/off");
  long at = mark();
  ASSERT_GT(peak(samples(at, 0.3)), loud / 2);

  global.sound = false;
  stop_music();
  play_sound(SFX_CLICK);
  set_music_volume(0);
  set_sfx_volume(0);
  EXPECT_EQ(global.musicvolume, 100);
  EXPECT_EQ(global.sfxvolume, 100);
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_TRUE(Mix_PlayingMusic()) << "stop_music acted while sound is off";
  Mix_HaltMusic();
  ensure_music_is_playing();
  EXPECT_FALSE(Mix_PlayingMusic()) << "the tick restarted music while sound is off";
  // A song asked for while sound is off is not remembered as started.
  play_song("data/music/other");
  global.sound = true;
  testsupport::write_file("data/music/other", square_wav(0.5, loud));
  play_song("data/music/other");
  EXPECT_TRUE(Mix_PlayingMusic());
}

// The shipped effects all load under the names the layer asks for, and the
// title music, a file without an extension, is heard.
TEST_F(SoundOutput, EveryShippedEffectAndTheTitleMusicPlay) {
  testsupport::enter_game_copy();
  load_sounds();
  Mix_HaltChannel(-1);
  for (int i = 0; i < SFX_COUNT; i++) {
    play_sound(i);
    EXPECT_EQ(Mix_Playing(-1), i + 1) << "effect " << i << " did not play";
  }
  Mix_HaltChannel(-1);
  play_song("data/music/title");
  EXPECT_TRUE(Mix_PlayingMusic());
  long at = mark();
  EXPECT_GT(peak(samples(at, 1.0)), 1000);
}

// A track replaced under the name already playing, as the player editor's
// import replaces an officer's music, is opened again; so is one that was
// missing when first asked for.  Unchanged, the same name still does nothing.
TEST_F(SoundOutput, TheSameSongAskedAgainAfterItsFileChangedPlaysTheNewFile) {
  const std::string song = "data/music/officer";
  testsupport::write_file(song, square_wav(1.0, loud));
  play_song(song);
  long at = mark();
  ASSERT_GT(peak(samples(at, 0.3)), loud - 300);

  struct change {
    const char* how;
    void (*make)(const std::string& path, const std::string& bytes);
    int amplitude;
  };
  const change changes[] = {
      {"replaced by a rename",
       [](const std::string& path, const std::string& bytes) {
         testsupport::write_file(path + ".new", bytes);
         ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
       },
       loud / 4},
      {"rewritten in place", [](const std::string& path, const std::string& bytes) { testsupport::write_file(path, bytes); },
       loud / 2},
  };
  for (const change& c : changes) {
    SCOPED_TRACE(c.how);
    c.make(song, square_wav(1.0, c.amplitude));
    play_song(song);
    at = mark();
    EXPECT_NEAR(peak(samples(at, 0.3)), c.amplitude, 300) << "the old track went on";
    // Asked again with nothing changed, the song is not started afresh.
    stop_music();
    play_song(song);
    at = mark();
    EXPECT_EQ(peak(samples(at, 0.3)), 0);
    ensure_music_is_playing();
  }

  const std::string later = "data/music/later";
  play_song(later);
  at = mark();
  EXPECT_EQ(peak(samples(at, 0.3)), 0);
  testsupport::write_file(later, square_wav(1.0, loud));
  play_song(later);
  at = mark();
  EXPECT_GT(peak(samples(at, 0.3)), loud - 300) << "music chosen after the first ask was not heard";
}

// Every form the game plays is heard through this mixer, known by its
// content under a name that says nothing of it (as an officer's
// "data/player1.m" says nothing): the streamed forms read from their files
// as they play, a few kilobytes of each read to start it; MIDI and tracker
// modules read whole.  Looked at while sound is off, each is taken and left
// closed.  The music chooser offers what the game plays.
TEST_F(SoundOutput, EveryFormTheGamePlaysIsHeardFromItsFile) {
  testsupport::enter_game_copy();
  const struct {
    const char* what;
    music_form form;
    std::string bytes;
  } forms[] = {
      {"WAV", MF_WAVE, noise(MF_WAVE, 20, loud)},
      {"Ogg Vorbis", MF_VORBIS, noise(MF_VORBIS, 20, loud)},
      {"Opus", MF_OPUS, noise(MF_OPUS, 20, loud)},
      {"FLAC", MF_FLAC, noise(MF_FLAC, 20, loud)},
      {"MP3", MF_MP3, noise(MF_MP3, 20, loud)},
      {"MIDI", MF_MIDI, midi_tune()},
      {"a tracker module", MF_MODULE, mod_tune()},
  };
  int n = 0;
  for (const auto& f : forms) {
    SCOPED_TRACE(f.what);
    ASSERT_FALSE(f.bytes.empty()) << "the fixture was not made";
    const std::string song = "data/music/form" + std::to_string(n++);
    testsupport::write_file(song, f.bytes);
    global.sound = false;
    const int fds = open_fds();
    std::string why;
    EXPECT_TRUE(music_file_plays(song, &why)) << why;
    EXPECT_EQ(open_fds(), fds) << "a file was left open";
    global.sound = true;
    EXPECT_TRUE(music_file_plays(song, &why)) << why;
    long at = mark();
    ASSERT_EQ(play_song(song), "");
    EXPECT_GT(peak(samples(at, 1.0)), 1000) << "not heard";
    if (form_streams(f.form)) {
      EXPECT_LT(music_start_bytes() * 4, f.bytes.size()) << "read whole to start";
      EXPECT_EQ(times_open(song), 1) << "not read from its file";
    } else {
      EXPECT_GE(music_start_bytes(), f.bytes.size());
    }
  }
  stop_music();
  // Every kind of file the chooser offers is among them: it, xm and s3m are
  // read by the same tracker decoder as mod.
  std::stringstream types(music_types);
  for (std::string ext; std::getline(types, ext, ';');)
    EXPECT_TRUE(ext == "ogg" || ext == "mid" || ext == "mod" || ext == "it" || ext == "xm" || ext == "s3m")
        << "the chooser offers " << ext << ", which is not tried here";
  EXPECT_TRUE(Mix_HasMusicDecoder("MOD"));
}

// What the import refuses it says, truly, and the officer keeps the music
// it had: a file larger than the import takes, one empty, one of no form
// the game plays, one its decoder cannot read.
TEST_F(SoundOutput, MusicTheGameDoesNotPlayIsRefusedAtTheImportSayingWhy) {
  testsupport::enter_game_copy();
  ASSERT_EQ(load_characters(), 0);
  const std::string before = testsupport::read_file(officer_music(0));
  const std::string ogg = testsupport::read_file("data/music/title");
  ASSERT_EQ(ogg.compare(0, 4, "OggS"), 0);
  sized_file("long.ogg", ogg, 19503514);  // 18.6 MiB
  testsupport::write_file("empty.mid", "");
  testsupport::write_file("junk.ogg", "these are no sound at all");
  testsupport::write_file("damaged.wav", riff_wave(chunk("data", "these are no sound at all")));
  testsupport::write_file("tune.ogg", ogg);
  const struct {
    const char* name;
    std::string told;
  } cases[] = {
      {"long.ogg", "Music refused: the file is larger than the 16 MiB the import takes"},
      {"empty.mid", "Music refused: the file is empty"},
      {"junk.ogg", "Music refused: it is in no form of music the game plays"},
      {"damaged.wav", "Music refused: the game cannot play this file"},
      {"tune.ogg", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    import_notice().clear();
    dordebug("-CLEAR-");
    EXPECT_EQ(import_music(0, c.name), c.told.empty());
    EXPECT_EQ(import_notice(), c.told);
    EXPECT_TRUE(testsupport::read_file(officer_music(0)) == (c.told.empty() ? ogg : before));
    if (!c.told.empty()) EXPECT_TRUE(logged_part(std::string(c.name) + ": not "));
  }
  import_ticks() = 0;
  delete_characters();
}

// A tune of no form the game plays, or in a form the mixer reads whole
// (a tracker module, a MIDI file) and larger than the import takes, is
// refused having been read no further than its first bytes: the memory the
// game holds does not grow, the log names the file and why, and "Play
// Current Music" says why.  An empty one is refused before any decoder
// sees it.  The import's judge follows the same rules, with sound and
// without, and leaves nothing open.  A module as large as the import takes
// is heard.
TEST_F(SoundOutput, ATuneOfNoFormOrOneReadWholeOverTheImportsSizeIsRefusedUnread) {
  testsupport::enter_game_copy();
  ASSERT_EQ(load_characters(), 0);
  const uint64_t whole = music_start_cap();
  ASSERT_EQ(whole, 16u * 1024 * 1024);
  constexpr uint64_t first_bytes = 1084;
  const struct {
    const char* what;
    std::string head;
    uint64_t size;
    const char* why;
  } cases[] = {
      {"1 GiB less a byte of no form", "", (1ull << 30) - 1, "it is in no form of music the game plays"},
      {"a tracker module of 17 MiB", mod_tune(), 17u << 20,
       "it is a tracker module over the 16 MiB the game reads whole"},
      {"a MIDI file of 17 MiB", midi_tune(), 17u << 20, "it is a MIDI file over the 16 MiB the game reads whole"},
      {"an empty file", "", 0, "the file is empty"},
  };
  const std::string song = officer_music(0);
  testsupport::write_file("data/music/other", square_wav(1.0, loud / 2));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sized_file(song, c.head, c.size);
    const long held = peak_kb();
    for (bool sound : {false, true}) {
      global.sound = sound;
      const int fds = open_fds();
      std::string why;
      EXPECT_FALSE(music_file_plays(song, &why));
      EXPECT_EQ(why, c.why);
      EXPECT_LE(music_start_bytes(), first_bytes);
      EXPECT_EQ(open_fds(), fds) << "a file was left open, sound " << (sound ? "on" : "off");
    }
    ASSERT_EQ(play_song("data/music/other"), "");
    dordebug("-CLEAR-");
    import_notice().clear();
    play_officer_music(0);
    EXPECT_EQ(import_notice(), std::string("Music not played: ") + c.why);
    EXPECT_LE(music_start_bytes(), first_bytes) << "more than its first bytes were read";
    EXPECT_LT(peak_kb() - held, 8 * 1024) << "the refused tune was taken into memory";
    EXPECT_TRUE(logged("  Refused " + song + ": " + c.why)) << testsupport::read_file("dordebug.txt");
    EXPECT_EQ(times_open(song), 0);
    EXPECT_FALSE(Mix_PlayingMusic());
  }
  sized_file(song, mod_tune(), whole);
  import_notice().clear();
  long at = mark();
  play_officer_music(0);
  EXPECT_EQ(import_notice(), "");
  EXPECT_GT(peak(samples(at, 1.0)), 1000) << "the largest module the import takes was not heard";
  stop_music();
  std::filesystem::remove(song);
  import_ticks() = 0;
  delete_characters();
}

// A tune in a streamed form whose tags or chunks would bring the mixer down
// as it opens it (a title longer than the mixer's buffer for it, loop
// points past their chunk), hold it up (chunks by the hundred), or have it
// read far more than any tune needs to start (a chunk of 500 MiB it would
// take into memory) is refused, named in the log, and the music after it
// plays.  A long title within the mixer's buffer plays.
TEST_F(SoundOutput, AStreamedTuneThatWouldBringTheMixerDownOrReadOnIsRefused) {
  testsupport::enter_game_copy();
  const std::string mp3 = noise(MF_MP3, 1, loud);
  ASSERT_EQ((uint8_t)mp3[0], 0xff);
  const std::string samples_chunk = chunk("data", square_wav(1.0, loud).substr(44));
  const std::string id3_why = "its ID3 tag has a text longer than the mixer takes (1 KiB)";
  const struct {
    const char* what;
    std::string bytes;
    uint64_t size;  // 0: as long as the bytes
    std::string why;
  } cases[] = {
      {"an MP3 titled at 1 MiB", id3_tag(3, "TIT2", 1 << 20) + mp3, 0, id3_why},
      {"an MP3 of an ID3v2.4 artist at 1 MiB", id3_tag(4, "TPE1", 1 << 20) + mp3, 0, id3_why},
      {"a WAV whose id3 chunk names its album at 1 MiB",
       riff_wave(wave_format() + chunk("id3 ", id3_tag(3, "TALB", 1 << 20)) + samples_chunk), 0, id3_why},
      {"a WAV whose loop points run past their chunk", wave_looping_past_its_chunk(samples_chunk),
       0, "it is a damaged WAV file (its loop points run past their chunk)"},
      {"a WAV of 300 chunks", wave_of_chunks(300, samples_chunk), 0,
       "it is a damaged WAV file (more than 256 chunks)"},
      {"a WAV with a chunk of 500 MiB ahead of its sound",
       wave_with_a_chunk_of(500u << 20), (500u << 20) + 100,
       "the mixer would read more than 16 MiB of it to start"},
      {"an MP3 titled at 1 KiB", id3_tag(4, "TIT2", 1024) + mp3, 0, ""},
  };
  const std::string song = "data/music/hostile";
  testsupport::write_file("data/music/other", square_wav(1.0, loud / 2));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sized_file(song, c.bytes, c.size ? c.size : c.bytes.size());
    ASSERT_EQ(play_song("data/music/other"), "");
    dordebug("-CLEAR-");
    const long held = peak_kb();
    long at = mark();
    EXPECT_EQ(play_song(song), c.why);
    EXPECT_LT(peak_kb() - held, 24 * 1024) << "the tune was taken into memory";
    if (c.why.empty()) {
      EXPECT_GT(peak(samples(at, 0.5)), loud / 2) << "not heard";
      continue;
    }
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_EQ(times_open(song), 0);
    EXPECT_TRUE(logged_part(song + ": " + c.why)) << testsupport::read_file("dordebug.txt");
    std::string why;
    EXPECT_FALSE(music_file_plays(song, &why));
    EXPECT_EQ(why, c.why);
    at = mark();
    ASSERT_EQ(play_song("data/music/other"), "");
    EXPECT_NEAR(peak(samples(at, 0.3)), loud / 2, 300) << "no music after the refusal";
  }
  stop_music();
  std::filesystem::remove(song);
}

// Whatever size a sound file has, the mixer sees it only within its cap: a
// sparse file of 40 GB, or one byte over the cap, in the place of an effect,
// the title music or an officer's tune is refused unread, the log names it
// and says why, it stays silent and the rest plays on.  A file at the cap
// plays.  The cap of a tune is what the roster keeps with its officer (an
// older build's tune of up to 1 GiB), above what the import takes.
TEST_F(SoundOutput, ASoundFileOverItsCapIsRefusedUnreadAndTheRestPlays) {
  testsupport::enter_game_copy();
  ASSERT_EQ(load_characters(), 0);
  const std::string effect_why = "it is larger than any sound effect the game plays (4 MiB)";
  ASSERT_EQ(music_file_cap(), 1024ull * 1024 * 1024);

  sparse_file("data/sfx/05_click.wav", forty_gb);
  testsupport::write_file("data/sfx/19_win.wav", wav_of(MAX_EFFECT_FILE) + '\0');
  testsupport::write_file("data/sfx/20_defeat.wav", wav_of(MAX_EFFECT_FILE));
  dordebug("-CLEAR-");
  load_sounds();
  EXPECT_TRUE(logged("  Refused data/sfx/05_click.wav: " + effect_why));
  EXPECT_TRUE(logged("  Refused data/sfx/19_win.wav: " + effect_why));
  EXPECT_FALSE(logged("  Refused data/sfx/20_defeat.wav: " + effect_why));
  Mix_HaltChannel(-1);
  play_sound(SFX_CLICK);
  play_sound(SFX_WIN);
  EXPECT_EQ(Mix_Playing(-1), 0);
  long at = mark();
  play_sound(SFX_DEFEAT);
  EXPECT_GT(peak(samples(at, 0.3)), loud - 300) << "the effect at the cap was not heard";
  play_sound(SFX_EXPLOSION);
  EXPECT_EQ(Mix_Playing(-1), 2) << "a shipped effect beside them did not play";
  Mix_HaltChannel(-1);

  testsupport::write_file("data/music/other", square_wav(1.0, loud / 2));
  const struct {
    const char* what;
    std::string path;
    std::function<std::string()> play;  // what the player is told
    std::string told;
  } songs[] = {
      {"the title music", "data/music/title", [] { return play_song("data/music/title"); }, music_why},
      {"an officer's tune", officer_music(0),
       [] {
         import_notice().clear();
         play_officer_music(0);
         return import_notice();
       },
       "Music not played: " + music_why},
  };
  for (const auto& r : songs) {
    for (bool sparse : {true, false}) {
      SCOPED_TRACE(std::string(r.what) + (sparse ? ", 40 GB" : ", one byte over the cap"));
      if (sparse) sparse_file(r.path, forty_gb);
      else sparse_wav(r.path, music_file_cap() + 1);
      ASSERT_EQ(play_song("data/music/other"), "");
      dordebug("-CLEAR-");
      EXPECT_EQ(r.play(), r.told);
      EXPECT_FALSE(Mix_PlayingMusic());
      EXPECT_TRUE(logged("  Refused " + r.path + ": " + music_why)) << testsupport::read_file("dordebug.txt");
      EXPECT_EQ(times_open(r.path), 0) << "the refused file was left open";
      // Asked again, it is still refused, and says so.
      EXPECT_EQ(r.play(), r.told);
      ensure_music_is_playing();
      EXPECT_FALSE(Mix_PlayingMusic());
      ASSERT_EQ(play_song("data/music/other"), "");
      at = mark();
      EXPECT_NEAR(peak(samples(at, 0.3)), loud / 2, 300) << "no music after the refusal";
    }
    SCOPED_TRACE(std::string(r.what) + ", at the cap");
    sparse_wav(r.path, music_file_cap());
    dordebug("-CLEAR-");
    at = mark();
    EXPECT_EQ(r.play(), "");
    EXPECT_GT(peak(samples(at, 0.3)), loud - 300) << "the largest tune the game keeps was not heard";
    EXPECT_EQ(testsupport::read_file("dordebug.txt"), "");
  }

  // The import takes a tune up to its own, smaller cap; one byte more, or
  // 40 GB, it refuses before the mixer is asked.
  const uint64_t import_cap = file_cap(officer_music(0));
  ASSERT_EQ(import_cap, 16u * 1024 * 1024);
  testsupport::write_file("chosen.wav", wav_of(import_cap) + '\0');
  EXPECT_FALSE(import_music(0, "chosen.wav"));
  EXPECT_EQ(import_notice(), "Music refused: the file is larger than the 16 MiB the import takes");
  testsupport::write_file("chosen.wav", wav_of(import_cap));
  ASSERT_TRUE(import_music(0, "chosen.wav"));
  import_notice().clear();
  play_officer_music(0);
  EXPECT_EQ(import_notice(), "");
  at = mark();
  EXPECT_GT(peak(samples(at, 0.3)), loud - 300) << "the largest tune the import takes was not heard";
  sparse_file("chosen.ogg", forty_gb);
  EXPECT_FALSE(import_music(0, "chosen.ogg"));
  EXPECT_EQ(import_notice(), "Music refused: the file is larger than the 16 MiB the import takes");
  EXPECT_EQ(testsupport::read_file(officer_music(0)), wav_of(import_cap));
  import_ticks() = 0;
  import_notice().clear();
  stop_music();
  for (const char* big : {"data/sfx/05_click.wav", "chosen.ogg", "data/music/title"}) std::filesystem::remove(big);
  delete_characters();
}

// An older build took an officer's music of any size, and the roster moves
// it with its officer: a tune of 17 MiB, over what the import takes now, is
// heard at its officer's turn as it was before.
TEST_F(SoundOutput, AnOlderBuildsLongTuneIsHeard) {
  testsupport::enter_game_copy();
  ASSERT_EQ(load_characters(), 0);
  const std::string older = "data/music/player1";
  const uint64_t size = 17u * 1024 * 1024;
  ASSERT_GT(size, file_cap(officer_music(0)));
  testsupport::write_file(older, wav_of(size));
  std::filesystem::remove(officer_music(0));
  ASSERT_EQ(adopt_older_music(), 1);
  ASSERT_EQ(std::filesystem::file_size(officer_music(0)), size);
  dordebug("-CLEAR-");
  import_notice().clear();
  long at = mark();
  play_officer_music(0);
  EXPECT_EQ(import_notice(), "");
  EXPECT_GT(peak(samples(at, 0.5)), loud - 300) << "the older build's tune was not heard";
  EXPECT_EQ(testsupport::read_file("dordebug.txt").find("player1"), std::string::npos)
      << testsupport::read_file("dordebug.txt");
  stop_music();
  delete_characters();
}

// The mixer reads a tune from the file it opened as it plays, never past the
// size the file had then: what is written over it in place is heard, what
// is added after its end is not, and a file cut short, replaced or removed
// while it plays neither brings the game down nor keeps the next tune from
// being heard.  Each file the mixer let go of is closed.
TEST_F(SoundOutput, ATuneIsReadFromItsFileWithinTheSizeItHadWhenOpened) {
  const std::string song = "data/music/growing";
  // Two seconds are claimed, one is there: the second half arrives after
  // the open, louder than anything before it.
  std::string wav = square_wav(2.0, loud / 4);
  wav.resize(44 + rate * 2);
  testsupport::write_file(song, wav);
  ASSERT_EQ(play_song(song), "");
  EXPECT_EQ(times_open(song), 1);
  {
    std::FILE* f = std::fopen(song.c_str(), "ab");
    ASSERT_TRUE(f);
    const std::string later = square_wav(1.0, loud);
    std::fwrite(later.data() + 44, 1, later.size() - 44, f);
    std::fclose(f);
  }
  long at = mark();
  std::vector<int16_t> s = samples(at, 2.5);
  EXPECT_LT(peak(s), loud / 2) << "the mixer read past the size the file had when it was opened";
  EXPECT_GT(peak(s), loud / 8) << "the tune was not heard";

  // Written over in place, the same bytes of the same file play louder.
  {
    std::FILE* f = std::fopen(song.c_str(), "r+b");
    ASSERT_TRUE(f);
    const std::string louder = square_wav(1.0, loud / 2);
    ASSERT_EQ(std::fseek(f, 44, SEEK_SET), 0);
    std::fwrite(louder.data() + 44, 1, louder.size() - 44, f);
    std::fclose(f);
  }
  at = mark();
  EXPECT_NEAR(peak(samples(at, 2.0)), loud / 2, 300) << "the tune is not read from its file";

  const struct {
    const char* how;
    void (*make)(const std::string& path);
  } changes[] = {
      {"cut short", [](const std::string& path) { std::filesystem::resize_file(path, 50); }},
      {"emptied", [](const std::string& path) { std::filesystem::resize_file(path, 0); }},
      {"replaced by a rename",
       [](const std::string& path) {
         testsupport::write_file(path + ".new", square_wav(0.5, loud / 8));
         std::filesystem::rename(path + ".new", path);
       }},
      {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.how);
    testsupport::write_file(song, square_wav(1.0, loud / 2));
    ASSERT_EQ(play_song(song), "");
    ASSERT_TRUE(Mix_PlayingMusic());
    c.make(song);
    // Played on for a while from what is left, whatever that is.
    samples(mark(), 1.5);
    const std::string next = "data/music/next";
    testsupport::write_file(next, square_wav(1.0, loud));
    ASSERT_EQ(play_song(next), "");
    at = mark();
    EXPECT_GT(peak(samples(at, 0.3)), loud - 300) << "the next tune was not heard";
    EXPECT_EQ(times_open(song), 0) << "the tune the mixer let go of is still open";
    EXPECT_EQ(times_open(next), 1);
  }

  // Files the mixer refuses, or the import only asks about, are closed too.
  testsupport::write_file("data/music/junk", riff_wave(chunk("data", "these are no sound at all")));
  EXPECT_EQ(play_song("data/music/junk"), "the game cannot play this file");
  EXPECT_EQ(times_open("data/music/junk"), 0);
  std::string why;
  EXPECT_FALSE(music_file_plays("data/music/junk", &why));
  EXPECT_TRUE(music_file_plays("data/music/next"));
  EXPECT_EQ(times_open("data/music/junk") + times_open("data/music/next"), 0);
  stop_music();
}

// Shut-down stops the music and the effects and closes the device, so that
// nothing of the mixer's runs while the program ends and frees what it held;
// sound started again afterwards plays as before.
TEST_F(SoundOutput, ShutDownLetsGoOfEverythingTheMixerPlays) {
  testsupport::enter_game_copy();
  load_sounds();
  const std::string song = "data/music/long";
  sparse_wav(song, 16u * 1024 * 1024);
  ASSERT_EQ(play_song(song), "");
  play_sound(SFX_EXPLOSION);
  ASSERT_TRUE(Mix_PlayingMusic());
  dordebug("-CLEAR-");
  shutdown_sound();
  EXPECT_EQ(testsupport::read_file("dordebug.txt"), "Unloading sound...\n");
  EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the device is still open";
  EXPECT_EQ(times_open(song), 0) << "the tune is still open";
  // Nothing is left to stop or restart.
  stop_music();
  ensure_music_is_playing();
  play_sound(SFX_EXPLOSION);
  shutdown_sound();

  ASSERT_TRUE(open());
  load_sounds();
  long at = mark();
  EXPECT_EQ(play_song(song), "") << "the song asked for before the shut-down is not started again";
  EXPECT_GT(peak(samples(at, 0.5)), loud - 300);
  play_sound(SFX_EXPLOSION);
  EXPECT_EQ(Mix_Playing(-1), 1);
  stop_music();
}
