// Sound effects and streamed music.  Every call does nothing while
// global.sound is false, so the game runs silent without an audio device.
#pragma once

#include <cstdint>
#include <string>

enum {
  SFX_ANTIAIR = 0,
  SFX_AUTOGUN = 1,
  SFX_BOMBS = 2,
  SFX_CHOPPER = 3,
  SFX_CLICK = 4,
  SFX_ENGINE = 5,
  SFX_EXPLOSION = 6,
  SFX_JET = 7,
  SFX_MARCH = 8,
  SFX_MDTANKFIRE = 9,
  SFX_MISSILE = 10,
  SFX_SEABOAT = 11,
  SFX_TANK = 12,
  SFX_TANKFIRE = 13,
  SFX_TILEDOWN = 14,
  SFX_TORPEDO = 15,
  SFX_UNITDOWN = 16,
  SFX_EXPLODE2 = 17,
  SFX_WIN = 18,
  SFX_DEFEAT = 19,
  SFX_TELEPORT = 20,
  SFX_SHOTHIT1 = 21,
};
constexpr int SFX_COUNT = 22;

// Opens the audio device with 32 channels and applies the stored volumes;
// false when no device opens.  Call after Allegro has started.
bool init_sound();
// The most bytes a sound file may hold to reach the mixer: an effect, and a
// track or an officer's tune (as large as any the roster keeps with its
// officer).  A larger one is refused unread, said in the log, and stays
// silent.
extern const uint64_t MAX_EFFECT_FILE;
uint64_t music_file_cap();
// The most bytes of a tune the mixer reads to start it, what the import
// takes (16 MiB).  A tune is known by its form from its first bytes before
// the mixer sees it (presentation/musicform.h).  A streamed one (WAV, Ogg
// Vorbis, Opus, FLAC, MP3) is read from its file as it plays, at any size up
// to music_file_cap(); a module or a MIDI file, which the mixer reads whole,
// is refused unread above this, and a file of no form the game plays is
// refused unread at any size.  A tune whose decoder would read more than
// this to open it is refused too, so no tune costs more memory or time to
// start than one of this size.
uint64_t music_start_cap();
// How many bytes of its file the last tune asked for (by play_song or
// music_file_plays) was read to start it or refuse it: its first bytes
// judged and what its decoder read to open it.  For tests and benchmarks.
uint64_t music_start_bytes();
// Loads the 22 effects from "data/sfx/", each decoded into memory.
void load_sounds();
// Plays effect i once on a free channel at the effects volume.
void play_sound(int i);
// Starts path as looping music, read from the file as it plays (as
// music_start_cap() says), unless it is the song last started and its
// file has not changed since: a track replaced under the same name (an
// officer's new music) is opened again.  "" when it plays (or sound is off);
// otherwise why it cannot, and the music is silent.
std::string play_song(const std::string& path);
// Called by play_song with every path it is asked for, even while sound is
// off; null by default.  Tests watch the game's music here.
extern void (*song_requested)(const std::string& path);
// Stops the music; the next tick's ensure_music_is_playing restarts it.
void stop_music();
// Replays the loaded music when it is not playing; the main loop calls it
// every tick.  SDL_mixer needs no other per-tick update.
void ensure_music_is_playing();
// A value outside 0-100 becomes 0.
void set_sfx_volume(int v);
void set_music_volume(int v);
// Stops the music and the effects and closes the device, so that the
// mixer's thread reads nothing while the program ends; the program's exit
// does the same when shut-down was never reached.  init_sound opens it
// again.
void shutdown_sound();

// The music of roster officer k (0-based), heard at its side's turn start and
// in the player editor: "data/player%-1d.m" with k + 1.  Any form the game
// plays, found by its content.
std::string officer_music(int k);
// Whether the file plays as music, by the rules play_song follows; `why`
// gets the reason when it does not.  An empty file is no music.  Without
// sound its form and size are judged, and nothing is left open.
bool music_file_plays(const std::string& path, std::string* why = nullptr);
// Older builds copied an officer's chosen music to "data/music/player%-1d"
// instead, where the turn start never played it.  Moves every such file over
// the officer's music where none stands yet, each as a commit of its own
// (presentation/commit.h), so the choice is heard from now on.  Returns how
// many moved; one that cannot move is logged with why and left where it is,
// to be tried at the next start, and the others move all the same.
int adopt_older_music();
