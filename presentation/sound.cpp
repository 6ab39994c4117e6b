#include "presentation/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/plainfile.h"
#include "presentation/commit.h"
#include "presentation/musicform.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"

void (*song_requested)(const std::string& path) = nullptr;

// The effects the game ships are 4 to 106 kB (at most three seconds at
// 22 kHz); one of some twenty seconds at CD quality is within this.  Each is
// decoded into memory whole.
const uint64_t MAX_EFFECT_FILE = 4u * 1024 * 1024;

// The title music and the officers' tunes the game ships are under 500 kB,
// and the import takes a tune up to 16 MiB; but the roster keeps an older
// build's tune far larger than that with its officer, and what it keeps is
// heard.  The mixer reads a streamed form from the file as it plays, so a
// long tune costs no more memory than a short one; the forms it reads whole
// are held to music_start_cap().
uint64_t music_file_cap() { return most_kept(*commit_file("data/players.dat", officer_music(0))); }

namespace {
// All 32 mixing channels belong to the effects group; music plays on the
// mixer's own music stream, so an effect can never cut the song off.
constexpr int channel_count = 32;
constexpr int effects_group = 1;

// The device opened by init_sound.  global.sound says whether the player
// may hear anything, this whether there is a mixer to talk to: both must hold.
bool device_open = false;
int effects_volume = MIX_MAX_VOLUME;

// The music playing, or ready to be restarted by the tick: the mixer reads
// it from its file through the source it was given, and closes that source
// itself when the music is freed.
Mix_Music* musicfile = nullptr;

// The effects in the mixer's format.  SDL_mixer converts a file in a buffer
// several times the size of the converted samples and keeps that buffer, so
// each effect is copied out at its own size and played from the copy.
struct effect {
  std::vector<Uint8> samples;
  Mix_Chunk* chunk = nullptr;
};
std::vector<effect> soundeffects;

// What the mixer reads of a tune while it opens it, up to music_start_cap():
// headers, tags and, for a form read whole, the file.  A decoder that would
// read on past the cap (a chunk of the file's own saying, a tag of any
// size) reads nothing more, and the tune is refused.
struct start_watch {
  uint64_t left;
  uint64_t read = 0;
  bool overdrawn = false;
};

// One open of a sound file, which the mixer reads through (on its own thread,
// for music): at no more than the size the file had when it was opened, so a
// file that grows, or is written over in place, is never read past what was
// judged.  One replaced under its name is not seen at all.  Plain data: the
// program's exit destroys nothing the mixer may still be reading.
struct opened_file {
  int fd;
  Sint64 size;
  Sint64 at;
  // Set only while the mixer opens the tune, on the thread that opens it.
  start_watch* watch;
};

// Reads up to n bytes at offset from, within the size the file had when it
// was opened.
size_t read_at(const opened_file& f, uint64_t from, void* to, size_t n) {
  if (from >= (uint64_t)f.size) return 0;
  const uint64_t wanted = std::min<uint64_t>(n, (uint64_t)f.size - from);
  size_t got = 0;
  while (got < wanted) {
    const ssize_t r = pread(f.fd, static_cast<char*>(to) + got, (size_t)(wanted - got), (off_t)(from + got));
    if (r < 0 && errno == EINTR) continue;
    // A file cut short since it was opened ends where it now ends.
    if (r <= 0) break;
    got += (size_t)r;
  }
  return got;
}

opened_file& file_of(SDL_RWops* rw) { return *static_cast<opened_file*>(rw->hidden.unknown.data1); }

Sint64 file_size(SDL_RWops* rw) { return file_of(rw).size; }

Sint64 file_seek(SDL_RWops* rw, Sint64 offset, int whence) {
  opened_file& f = file_of(rw);
  Sint64 base;
  switch (whence) {
    case RW_SEEK_SET: base = 0; break;
    case RW_SEEK_CUR: base = f.at; break;
    case RW_SEEK_END: base = f.size; break;
    default: return SDL_SetError("unknown seek origin %d", whence);
  }
  // Held within the file, as SDL's own memory source holds a seek.
  if (offset < -base) offset = -base;
  if (offset > f.size - base) offset = f.size - base;
  f.at = base + offset;
  return f.at;
}

size_t file_read(SDL_RWops* rw, void* to, size_t size, size_t count) {
  opened_file& f = file_of(rw);
  if (size == 0 || count == 0) return 0;
  uint64_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
  // A read at the end of the file is no read past the cap.
  wanted = std::min<uint64_t>(wanted, (uint64_t)(f.size - f.at));
  if (f.watch && wanted > f.watch->left) {
    wanted = f.watch->left;
    f.watch->overdrawn = true;
  }
  const size_t got = read_at(f, (uint64_t)f.at, to, (size_t)wanted);
  if (f.watch) {
    f.watch->left -= got;
    f.watch->read += got;
  }
  f.at += (Sint64)got;
  return got / size;
}

size_t file_write(SDL_RWops*, const void*, size_t, size_t) {
  SDL_SetError("a sound file is only read");
  return 0;
}

int file_close(SDL_RWops* rw) {
  opened_file* f = &file_of(rw);
  close(f->fd);
  delete f;
  SDL_FreeRW(rw);
  return 0;
}

// The mixer is never given a name to open: a named pipe, a device or a
// folder there would hold it up, and a file of any size would go to its
// decoders whole (a sparse file of 40 GB brought the game down).  Each file
// is looked at, opened once without blocking and judged again as opened,
// and the mixer reads that open file within its cap.  "" with f set, the
// file open (null for an empty file); otherwise why not.
std::string open_file(const std::string& path, uint64_t cap, const char* kind, opened_file*& f) {
  f = nullptr;
  std::string why = not_plain_file(path);
  if (!why.empty()) return why;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::string("it cannot be opened (") + std::strerror(errno) + ")";
  struct stat st;
  if (fstat(fd, &st) != 0)
    why = std::string("it cannot be looked at (") + std::strerror(errno) + ")";
  else if (!S_ISREG(st.st_mode))
    why = "it is not a file";
  else if ((uint64_t)st.st_size > cap)
    why = std::string("it is larger than any ") + kind + " the game plays (" + size_text(cap) + ")";
  if (!why.empty() || st.st_size == 0) {
    close(fd);
    return why;
  }
  f = new opened_file{fd, (Sint64)st.st_size, 0, nullptr};
  return "";
}

void close_file(opened_file* f) {
  close(f->fd);
  delete f;
}

// The mixer's source reading the open file f, which it closes with itself;
// null (and f closed) when there is none to be had.
SDL_RWops* source_of(opened_file* f) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    close_file(f);
    return nullptr;
  }
  rw->size = file_size;
  rw->seek = file_seek;
  rw->read = file_read;
  rw->write = file_write;
  rw->close = file_close;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = f;
  return rw;
}

void log_refusal(const std::string& path, const std::string& why) {
  if (!why.empty() && why != NO_SUCH_FILE) dordebug("  Refused " + path + ": " + why);
}

// Opens a sound effect for the mixer: "" with rw set (null for an empty
// file, which no decoder is given: some play silence from one); otherwise
// why not, logged unless nothing is there.
std::string open_effect(const std::string& path, SDL_RWops*& rw) {
  rw = nullptr;
  opened_file* f = nullptr;
  std::string why = open_file(path, MAX_EFFECT_FILE, "sound effect", f);
  if (f && !(rw = source_of(f))) why = std::string("it cannot be read (") + SDL_GetError() + ")";
  log_refusal(path, why);
  return why;
}

effect load_effect(const std::string& path) {
  effect e;
  SDL_RWops* rw = nullptr;
  if (!open_effect(path, rw).empty()) return e;
  Mix_Chunk* loaded = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!loaded || loaded->alen == 0) {
    e.chunk = loaded;
    return e;
  }
  e.samples.assign(loaded->abuf, loaded->abuf + loaded->alen);
  Mix_FreeChunk(loaded);
  e.chunk = Mix_QuickLoad_RAW(e.samples.data(), (Uint32)e.samples.size());
  if (!e.chunk) e.samples.clear();
  return e;
}

const char* const effect_files[SFX_COUNT] = {
    "01_antiair.wav",  "02_autogun.wav",  "03_bombs.wav",      "04_chopper.wav", "05_click.wav",
    "06_engine.wav",   "07_explosion.wav", "08_jet.wav",       "09_march.wav",   "10_mdtankfire.wav",
    "11_missile.wav",  "12_seaboat.wav",  "13_tank.wav",       "14_tankfire.wav", "15_tiledown.wav",
    "16_torpedo.wav",  "17_unitdown.wav", "18_explode2.wav",   "19_win.wav",     "20_defeat.wav",
    "21_teleport.wav", "22_shothit1.wav"};

bool available() { return global.sound && device_open; }

int mixer_volume(int v) { return v * MIX_MAX_VOLUME / 100; }
int checked(int v) { return v < 0 || v > 100 ? 0 : v; }

void apply_sfx_volume(int v) {
  effects_volume = mixer_volume(v);
  for (int c = 0; c < channel_count; c++) Mix_Volume(c, effects_volume);
}

void apply_music_volume(int v) { Mix_VolumeMusic(mixer_volume(v)); }

// Which file stood under a name: a track written anew (the commit's rename
// gives it a new inode) or rewritten in place (a new time) is another file.
struct file_mark {
  bool there = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  time_t sec = 0;
  long nsec = 0;
  bool operator==(const file_mark& o) const {
    return there == o.there && dev == o.dev && ino == o.ino && size == o.size && sec == o.sec && nsec == o.nsec;
  }
};

file_mark mark_of(const std::string& path) {
  file_mark m;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return m;
  m.there = true;
  m.dev = st.st_dev;
  m.ino = st.st_ino;
  m.size = st.st_size;
  m.sec = st.st_mtim.tv_sec;
  m.nsec = st.st_mtim.tv_nsec;
  return m;
}

void start_music() {
  if (!musicfile) return;
  if (Mix_PlayMusic(musicfile, -1) == 0) apply_music_volume(global.musicvolume);
}

// The song last asked for ("-" before the first), the file that stood under
// its name then, and why it does not play ("" when it does).
std::string currentsong = "-";
file_mark currentfile;
std::string refusal;

void free_music() {
  Mix_HaltMusic();
  if (musicfile) Mix_FreeMusic(musicfile);
  musicfile = nullptr;
}

// Stops everything the mixer plays and closes the device, which ends the
// mixer's thread: only then are the effects' samples freed.  At the
// program's exit this runs before the sound layer's own data is destroyed,
// whichever way the program ends.
void close_mixer() {
  if (!device_open) return;
  free_music();
  Mix_HaltChannel(-1);
  for (effect& e : soundeffects)
    if (e.chunk) Mix_FreeChunk(e.chunk);
  Mix_CloseAudio();
  soundeffects.clear();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_open = false;
  currentsong = "-";
  currentfile = file_mark();
  refusal.clear();
}
}  // namespace

bool init_sound() {
  if (device_open) return true;
  // SDL would otherwise take over SIGINT and SIGTERM, which the game's own
  // handler takes (presentation/quitsignals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(channel_count);
  Mix_GroupChannels(0, channel_count - 1, effects_group);
  device_open = true;
  static bool hooked = false;
  if (!hooked) hooked = std::atexit(close_mixer) == 0;
  global.sfxvolume = checked(global.sfxvolume);
  global.musicvolume = checked(global.musicvolume);
  apply_sfx_volume(global.sfxvolume);
  apply_music_volume(global.musicvolume);
  return true;
}

void load_sounds() {
  if (!available()) return;
  dordebug("  Loading sound effects...");
  // Loading again replaces the set, so effect numbers keep meaning the same files.
  // Freeing a chunk stops the channels playing it, so its samples go after it.
  for (effect& e : soundeffects)
    if (e.chunk) Mix_FreeChunk(e.chunk);
  soundeffects.clear();
  soundeffects.reserve(SFX_COUNT);
  for (int i = 0; i < SFX_COUNT; i++) {
    std::string path = std::string("data/sfx/") + effect_files[i];
    // A file that does not load keeps its place as a null handle, so the
    // numbers of the others stay right; playing it does nothing.
    soundeffects.push_back(load_effect(path));
  }
  dordebug("    ...done");
}

void play_sound(int i) {
  if (!available()) return;
  if (i < 0 || i >= (int)soundeffects.size() || !soundeffects[i].chunk) return;
  int ch = Mix_GroupAvailable(effects_group);
  // Every channel busy: the oldest effect gives way, as the newest is the
  // one the player just caused.
  if (ch < 0) ch = Mix_GroupOldest(effects_group);
  if (ch < 0) return;
  Mix_Volume(ch, effects_volume);
  Mix_PlayChannel(ch, soundeffects[i].chunk, 0);
}

namespace {

// What the last tune asked for cost to read before it started or was
// refused; see music_start_bytes().
uint64_t start_bytes = 0;

Mix_MusicType mixer_type(music_form form) {
  switch (form) {
    case MF_WAVE: return MUS_WAV;
    case MF_VORBIS: return MUS_OGG;
    case MF_OPUS: return MUS_OPUS;
    case MF_FLAC: return MUS_FLAC;
    case MF_MP3: return MUS_MP3;
    case MF_MODULE: return MUS_MOD;
    case MF_MIDI: return MUS_MID;
    default: return MUS_NONE;
  }
}

// Opens a tune and judges its form from its first bytes, before the mixer
// sees any of it: "" with f open and its form known; otherwise why not,
// logged unless nothing is there, and nothing is left open.
std::string open_music(const std::string& path, opened_file*& f, music_form& form) {
  start_bytes = 0;
  std::string why = open_file(path, music_file_cap(), "music", f);
  if (why.empty()) {
    const opened_file* file = f;
    const music_judgement j = judge_music(
        [file](uint64_t at, void* to, size_t n) {
          const size_t got = read_at(*file, at, to, n);
          start_bytes += got;
          return got;
        },
        f ? (uint64_t)f->size : 0, music_start_cap());
    form = j.form;
    why = j.why;
  }
  if (!why.empty() && f) {
    close_file(f);
    f = nullptr;
  }
  log_refusal(path, why);
  return why;
}

// Hands the open tune f to the mixer's decoder of its form, which reads no
// more than music_start_cap() bytes of it to open it.  The music, reading
// the file as it plays, or null with why set and logged; f is the music's
// or closed.
Mix_Music* load_music(const std::string& path, opened_file* f, music_form form, std::string& why) {
  SDL_RWops* rw = source_of(f);
  if (!rw) {
    why = std::string("it cannot be read (") + SDL_GetError() + ")";
    log_refusal(path, why);
    return nullptr;
  }
  start_watch watch{music_start_cap()};
  f->watch = &watch;
  Mix_Music* m = Mix_LoadMUSType_RW(rw, mixer_type(form), 1);
  const std::string detail = m ? "" : std::string(" (") + Mix_GetError() + ")";
  if (m) f->watch = nullptr;
  start_bytes += watch.read;
  if (m && watch.overdrawn) {
    Mix_FreeMusic(m);
    m = nullptr;
  }
  if (!m) {
    why = watch.overdrawn ? start_cap_refusal(music_start_cap()) : "the game cannot play this file";
    dordebug("  Couldn't play " + path + ": " + why + detail);
  }
  return m;
}

}  // namespace

uint64_t music_start_cap() { return file_cap(officer_music(0)); }

uint64_t music_start_bytes() { return start_bytes; }

std::string play_song(const std::string& path) {
  if (song_requested) song_requested(path);
  if (!available()) return "";
  const file_mark file = mark_of(path);
  if (path == currentsong && file == currentfile) return refusal;
  currentsong = path;
  currentfile = file;
  // Freeing the music stops it first and then closes its source, so the
  // mixer's thread reads nothing of it afterwards.
  free_music();
  opened_file* f = nullptr;
  music_form form = MF_NONE;
  refusal = open_music(path, f, form);
  if (refusal.empty()) musicfile = load_music(path, f, form, refusal);
  start_music();
  return refusal;
}

void stop_music() {
  if (!available()) return;
  Mix_HaltMusic();
}

void ensure_music_is_playing() {
  if (!available()) return;
  if (!Mix_PlayingMusic()) start_music();
}

void set_sfx_volume(int v) {
  if (!available()) return;
  v = checked(v);
  global.sfxvolume = v;
  apply_sfx_volume(v);
}

void set_music_volume(int v) {
  if (!available()) return;
  v = checked(v);
  global.musicvolume = v;
  apply_music_volume(v);
}

void shutdown_sound() {
  if (available()) dordebug("Unloading sound...");
  close_mixer();
}

bool music_file_plays(const std::string& path, std::string* why) {
  opened_file* f = nullptr;
  music_form form = MF_NONE;
  std::string refused = open_music(path, f, form);
  if (f) {
    // Without sound the form and the size are all there is to judge by.
    if (!available())
      close_file(f);
    else if (Mix_Music* m = load_music(path, f, form, refused))
      Mix_FreeMusic(m);
  }
  if (!refused.empty() && why) *why = refused;
  return refused.empty();
}

std::string officer_music(int k) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "data/player%-1d.m", k + 1);
  return buf;
}

int adopt_older_music() {
  namespace fs = std::filesystem;
  // "player" and the officer's number as the older builds wrote it, without
  // leading zeros: nothing else in the folder is an officer's music.
  std::vector<int> numbers;
  std::error_code ec;
  for (fs::directory_iterator it("data/music", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.size() < 7 || n.size() > 12 || n.compare(0, 6, "player") != 0 || n[6] == '0') continue;
    if (!std::all_of(n.begin() + 6, n.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::error_code kind;
    if (it->is_regular_file(kind)) numbers.push_back(std::stoi(n.substr(6)));
  }
  std::sort(numbers.begin(), numbers.end());
  int moved = 0;
  for (int n : numbers) {
    const std::string old = "data/music/player" + std::to_string(n), current = officer_music(n - 1);
    // Music under the current name was chosen since, or shipped: the old
    // file is no newer than it, and is left where it is.
    struct stat st;
    if (lstat(current.c_str(), &st) == 0) {
      dordebug("  Left the older build's " + old + " alone: " + current + " is there already");
      continue;
    }
    // Each file moves on its own, so one that cannot (one far too large,
    // or unreadable) keeps no other officer from its music.  The officers'
    // music belongs to the roster, whose commit moves it when officers come
    // and go: one of its changes still to be finished is settled first.
    _commit c("data/players.dat");
    c.copy(old, current);
    c.remove(old);
    if (c.finish() == COMMIT_FAILED) {
      dordebug("  Left the older build's " + old + " where it is: it could not move to " + current + ": " + c.fault());
      continue;
    }
    moved++;
  }
  if (moved > 0)
    dordebug("  Moved " + std::to_string(moved) + " officers' music of an older build to data/player*.m");
  return moved;
}
