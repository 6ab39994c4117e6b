// The generated effects and music: they decode through the same mixer the
// game plays them with, are long enough and audible, loop without a jump,
// and come out of the generator byte for byte the same every time.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/testdir.h"

namespace {

const std::string gen_data = std::string(DORVANE_BUILD_DIR) + "/gen/own/data/";
// The officers' tracks are the player's to change, beside the portraits.
const std::string gen_player_data = std::string(DORVANE_BUILD_DIR) + "/gen/player/data/";
const std::string generator = std::string(DORVANE_BUILD_DIR) + "/tools/audiogen/audiogen";

const char* const effect_files[22] = {
    "01_antiair.wav",  "02_autogun.wav",  "03_bombs.wav",     "04_chopper.wav",
    "05_click.wav",    "06_engine.wav",   "07_explosion.wav", "08_jet.wav",
    "09_march.wav",    "10_mdtankfire.wav", "11_missile.wav", "12_seaboat.wav",
    "13_tank.wav",     "14_tankfire.wav", "15_tiledown.wav",  "16_torpedo.wav",
    "17_unitdown.wav", "18_explode2.wav", "19_win.wav",       "20_defeat.wav",
    "21_teleport.wav", "22_shothit1.wav"};

std::vector<std::string> music_files() {
  std::vector<std::string> v = {gen_data + "music/title"};
  for (int i = 1; i <= 12; ++i) v.push_back(gen_player_data + "player" + std::to_string(i) + ".m");
  return v;
}

// Decoded sound in the mixer's format (signed 16-bit, stereo, 44.1 kHz).
struct decoded {
  std::vector<int16_t> s;
  double seconds() const { return (double)s.size() / 2.0 / 44100.0; }
  int peak() const {
    int m = 0;
    for (int16_t v : s) m = std::max(m, std::abs((int)v));
    return m;
  }
};

class AudioData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    ASSERT_EQ(freq, 44100);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(format, AUDIO_S16SYS);
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  static bool decode(const std::string& path, decoded& out) {
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) return false;
    out.s.assign((int16_t*)c->abuf, (int16_t*)(c->abuf + c->alen));
    Mix_FreeChunk(c);
    return true;
  }
};

uint32_t le32(const std::string& b, size_t at) {
  return (uint32_t)(unsigned char)b[at] | (uint32_t)(unsigned char)b[at + 1] << 8 |
         (uint32_t)(unsigned char)b[at + 2] << 16 | (uint32_t)(unsigned char)b[at + 3] << 24;
}
unsigned le16(const std::string& b, size_t at) {
  return (unsigned)(unsigned char)b[at] | (unsigned)(unsigned char)b[at + 1] << 8;
}

TEST_F(AudioData, EveryEffectIsAShortAudible16BitWav) {
  for (const char* name : effect_files) {
    SCOPED_TRACE(name);
    std::string path = gen_data + "sfx/" + name;
    std::string bytes = testsupport::read_file(path);
    ASSERT_GE(bytes.size(), 44u) << "missing or truncated";
    EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(bytes.compare(8, 8, "WAVEfmt "), 0);
    EXPECT_EQ(le16(bytes, 20), 1u) << "PCM";
    uint32_t rate = le32(bytes, 24);
    EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
    EXPECT_EQ(le16(bytes, 34), 16u) << "bits per sample";

    decoded d;
    ASSERT_TRUE(decode(path, d)) << Mix_GetError();
    EXPECT_GE(d.seconds(), 0.05);
    EXPECT_LE(d.seconds(), 3.0);
    // A tenth of full scale at the loudest point: clearly heard, not a near-silent file.
    EXPECT_GE(d.peak(), 3276);
  }
}

TEST_F(AudioData, EveryTrackStreamsAndIsLongAudibleMusic) {
  std::set<std::string> contents;
  for (const std::string& path : music_files()) {
    SCOPED_TRACE(path);
    // The game opens the tracks as streams and relies on detection by content,
    // since none of the names has a usable extension.
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    ASSERT_NE(m, nullptr) << Mix_GetError();
    Mix_MusicType type = Mix_GetMusicType(m);
    EXPECT_TRUE(type == MUS_OGG || type == MUS_WAV) << type;
    Mix_FreeMusic(m);

    decoded d;
    ASSERT_TRUE(decode(path, d)) << Mix_GetError();
    EXPECT_GE(d.seconds(), 15.0);
    EXPECT_LE(d.seconds(), 45.0);
    EXPECT_GE(d.peak(), 8000);
    contents.insert(testsupport::read_file(path));
  }
  EXPECT_EQ(contents.size(), music_files().size()) << "two tracks are the same file";
}

TEST_F(AudioData, TracksPlayOnThroughTheLoopPoint) {
  // A track that loops must not fade in, fade out or fall silent at either
  // end: the game restarts it at once, and a dip there is heard on every
  // pass.  Each end is compared with the track's typical loudness.
  for (const std::string& name : music_files()) {
    SCOPED_TRACE(name);
    decoded d;
    ASSERT_TRUE(decode(name, d));
    const size_t window = 4410 * 2;  // a tenth of a second, both channels
    ASSERT_GT(d.s.size(), 20 * window);
    std::vector<double> rms;
    for (size_t at = 0; at + window <= d.s.size(); at += window) {
      double sum = 0;
      for (size_t i = at; i < at + window; ++i) sum += (double)d.s[i] * d.s[i];
      rms.push_back(std::sqrt(sum / window));
    }
    double first = rms.front(), last = rms.back();
    std::nth_element(rms.begin(), rms.begin() + (long)rms.size() / 2, rms.end());
    double median = rms[rms.size() / 2];
    EXPECT_GE(first, 0.3 * median) << "quiet start";
    EXPECT_GE(last, 0.3 * median) << "quiet end";
  }
}

TEST_F(AudioData, GeneratorRepeatsItselfToTheByte) {
  std::string dir = testsupport::enter_empty_dir();
  const struct {
    const char* kind;
    const char* name;
    std::string built;
  } cases[] = {
      {"sfx", "07_explosion.wav", gen_data + "sfx/07_explosion.wav"},
      {"music", "player3", gen_player_data + "player3.m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = dir + "/again";
    std::string cmd = "'" + generator + "' " + c.kind + " " + c.name + " '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string again = testsupport::read_file(out);
    ASSERT_FALSE(again.empty());
    EXPECT_TRUE(again == testsupport::read_file(c.built)) << "regenerated file differs";
  }
}

TEST_F(AudioData, GeneratorRefusesUnknownNames) {
  std::string dir = testsupport::enter_empty_dir();
  const char* cmds[] = {"sfx 23_nothing.wav", "music player13", "music player0", "noise x"};
  for (const char* args : cmds) {
    SCOPED_TRACE(args);
    std::string out = dir + "/out";
    std::string cmd = "'" + generator + "' " + args + " '" + out + "' 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(testsupport::read_file(out).empty()) << "wrote a file for an unknown name";
  }
}

}  // namespace
