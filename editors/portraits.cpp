// Portrait and music import for the player editor.
#include <allegro.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/player.h"
#include "editors/playeredit.h"
#include "kit/picture.h"
#include "kit/plainfile.h"
#include "presentation/commit.h"
#include "presentation/fileselect.h"
#include "presentation/musicform.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

namespace {

// Long enough to read the reason a picture was refused (4 seconds).
constexpr int IMPORT_NOTICE_TICKS = 200;

struct chooser_state {
  bool first = true;
  _fileselect f;
};

}  // namespace

std::string& import_notice() {
  static std::string text;
  return text;
}

int& import_ticks() {
  static int ticks = 0;
  return ticks;
}

void show_notice(const std::string& text) {
  import_notice() = text;
  import_ticks() = IMPORT_NOTICE_TICKS;
}

// Ogg is what the game's own music is; the mixer also plays the tracker
// formats and MIDI (through the soundfont its synthesiser depends on).
const char* const music_chooser_title = "Select a new music file (ogg, mid, mod, it, xm, s3m)";
const char* const music_types = "ogg;mid;mod;it;xm;s3m";

bool import_avatar(int i, const std::string& file) {
  if (i < 0 || i >= (int)character.size()) {
    dordebug("import_avatar: no officer " + std::to_string(i));
    return false;
  }
  // The picture is sampled to the portrait's 80 x 80 as it is read, pixel
  // for pixel as stretch_sprite would take them, so a camera's photo is never
  // held whole; its own magenta pixels stay magenta, which is transparent.
  std::vector<uint8_t> rgb;
  const std::string why = ol::ImportPicture(file.c_str(), 80, 80, &rgb);
  if (!why.empty()) {
    dordebug("Error loading bitmap");
    dordebug(file + ": " + why);
    show_notice("Picture refused: " + why);
    return false;
  }
  import_notice().clear();
  dordebug("  Loading new avatar bitmap...");
  BITMAP* scaled = create_bitmap_ex(32, 80, 80);
  if (!scaled) {
    dordebug("Error loading bitmap");
    dordebug(file);
    return false;
  }
  for (int y = 0; y < 80; y++)
    for (int x = 0; x < 80; x++) {
      const uint8_t* c = &rgb[(size_t)(y * 80 + x) * 3];
      putpixel(scaled, x, y, makecol_depth(32, c[0], c[1], c[2]));
    }
  ol::Bitmap* portrait = new ol::Bitmap();
  portrait->Load(scaled, ol::CONVERT_MAGIC_PINK);
  destroy_bitmap(scaled);
  avatars.push_back(portrait);
  dordebug("  ...done");
  ol::Bitmap* const old = character[i]->avatar;
  character[i]->avatar = portrait;
  dordebug("  Saving new avatar over old one...");
  // A portrait that cannot be saved is not used either: the officer keeps
  // the one its file holds, and the editor says the portrait was not saved.
  if (!save_portrait(i, portrait)) character[i]->avatar = old;
  dordebug("  ...done");
  return true;
}

int change_avatar(int i) {
  static chooser_state s;
  if (s.first) {
    s.f.init("Select a new avatar (jpg, jpeg, png, bmp, pcx, lbm, tga)", "jpg;jpeg;png;bmp;lbm;pcx;tga");
    s.first = false;
  }
  const std::string r = s.f.check();
  if (r == "/NOTHING YET/") return i;
  if (r != "/CANCEL/") import_avatar(i, r);
  s.f.clear();
  s.first = true;
  return -1;
}

bool import_music(int i, const std::string& file) {
  if (i < 0 || i >= (int)character.size()) {
    dordebug("import_music: no officer " + std::to_string(i));
    return false;
  }
  // The import takes a tune up to the size the roster writes with its
  // officer; a larger file is refused here, before the mixer is asked about
  // it.
  const uint64_t cap = file_cap(officer_music(i));
  struct stat st;
  if (stat(file.c_str(), &st) == 0 && (uint64_t)st.st_size > cap) {
    const std::string why = "the file is larger than the " + size_text(cap) + " the import takes";
    dordebug(file + ": not taken as an officer's music: " + why);
    show_notice("Music refused: " + why);
    return false;
  }
  // An officer's turns would be silent for good with a file the game does
  // not play, and nothing would say why.
  std::string why;
  if (!music_file_plays(file, &why)) {
    dordebug(file + ": not music the game can play: " + why);
    show_notice("Music refused: " + why);
    return false;
  }
  std::string fault;
  const commit_outcome copied = filecopy(file, officer_music(i), &fault);
  if (copied == COMMIT_PENDING) note_unsaved(roster_pending_message, roster_pending_detail);
  if (copied != COMMIT_FAILED) return true;
  note_unsaved("Unable to save the music", roster_failure_detail(), fault);
  return false;
}

int change_music(int i) {
  static chooser_state s;
  if (s.first) {
    s.f.init(music_chooser_title, music_types);
    s.first = false;
  }
  const std::string r = s.f.check();
  if (r == "/NOTHING YET/") return i;
  if (r != "/CANCEL/") import_music(i, r);
  s.f.clear();
  s.first = true;
  return -1;
}

commit_outcome filecopy(std::string from, std::string to, std::string* fault) {
  std::string bytes, why;
  if (!read_plain(from, bytes, file_cap(to), &why)) {
    if (why != NO_SUCH_FILE) dordebug("  Couldn't copy " + from + " to " + to + ": " + why);
    if (fault) *fault = from + " cannot be read: " + why;
    return COMMIT_FAILED;
  }
  // The copy replaces the target only when whole, so a full disk, or a file
  // copied onto itself, never leaves a cut track.  The music is the
  // roster's: a roster change still to be finished, which may move it, is
  // settled first.
  _commit c(roster_commit);
  if (roster_read_unfinished()) c.fail("the roster was read before an earlier change to it was finished");
  c.put(to, bytes);
  const commit_outcome copied = c.finish();
  if (copied == COMMIT_FAILED) dordebug("  Couldn't copy " + from + " to " + to + ": " + c.fault());
  if (copied == COMMIT_FAILED && fault) *fault = c.fault();
  if (copied == COMMIT_PENDING) dordebug("  Copied " + from + " to " + to + " but for part of it: " + c.fault());
  return copied;
}
