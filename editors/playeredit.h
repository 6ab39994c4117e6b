// The player editor: the roster's player officers two to a page, their
// texts, strength, weakness and powers, portraits and music, and the writer
// that keeps the two roster files and the portrait files in step.
#pragma once

#include <string>

#include "kit/ol.h"
#include "presentation/commit.h"

// One tick of the editor: LOOP_PLAYEREDIT to stay, LOOP_MENU after "Done".
int playeredit();
// The 80 x 80 portrait with its three-line frame; a null picture is a grey square.
void draw_picture(ol::Bitmap* picture, int x, int y);

// One tick of each attribute dialog for roster entry i; while open they
// return 0, 1 and 2 (the editor's number for them), -1 once closed.
int edit_strength(int i);
int edit_weakness(int i);
int edit_power(int i);
// "Your units gain 1 health" ... for the six powers, "-ERROR-" otherwise.
std::string describe_power(int k);
// The highest level the power dialog lets power k reach (0 for no power).
int power_level_limit(int k);

// One tick of the portrait / music chooser for roster entry i: i while the
// chooser is open, -1 once it has closed.
int change_avatar(int i);
int change_music(int i);
// Gives roster entry i the picture in file, scaled to 80 x 80, and saves it
// as the officer's portrait file.  False (with a log line) when the file
// does not load, and then nothing changes.  A portrait that loads but
// cannot be saved is not used either, and the editor is told.
bool import_avatar(int i, const std::string& file);
// Copies the music in file over roster entry i's music (officer_music), the
// one file its turns and "Play Current Music" play.  False when it cannot be
// read or saved: the old music stays and the editor says so.
bool import_music(int i, const std::string& file);
// "Play Current Music" of roster entry i: its music, or a notice of why
// not (no music yet, or music the game refuses to play).
void play_officer_music(int i);
// What the music chooser offers: the formats the game's mixer plays.
extern const char* const music_chooser_title;
extern const char* const music_types;
// Why the last picture import was refused ("" after a good one), or another
// word for the player, and the ticks it stays on the screen.
std::string& import_notice();
int& import_ticks();
void show_notice(const std::string& text);
// Copies from to to, one of the roster's files, as a roster commit: to is
// replaced only once the whole copy is on disk.  COMMIT_FAILED when from
// cannot be read or to cannot be written (fault, when given, says which
// file and why), COMMIT_PENDING when part of it is put in place at the next
// start.
commit_outcome filecopy(std::string from, std::string to, std::string* fault = nullptr);

// Every change below is one commit of the roster files, the portraits and
// the music files (presentation/commit.h): all of it reaches the files or
// none of it.  A failure leaves the files as they were, is logged, and
// leaves a message for the editor to show (take_unsaved_message).

// Adds a player officer after the last one, saves its portrait and
// rewrites the roster files; a null powers list means all six levels 0.
// When that cannot be saved the officer is not added.
bool new_player_character(const char* name, const char* description, int strength, int weakness, int* powers,
                          const char* powername, ol::Bitmap* avatar);
// Removes player officer i, moves the later portrait and music files down
// one number and rewrites the roster files.  When that cannot be saved the
// officer stays.
bool remove_character(int i);
// Rewrites "data/players.dat" and "data/missionplayers.dat" from the roster.
bool update_playerdat();
// Saves picture as player officer k's portrait file.
bool save_portrait(int k, const ol::Bitmap* picture);
// What the last change could not save ("Unable to save the roster", ...),
// or could save only in part, or "" when everything was saved, with the
// line that says what the files hold and, for a change refused, which file
// stopped it and why; taking it clears it.
std::string take_unsaved_message(std::string* detail = nullptr, std::string* cause = nullptr);
extern const char* const roster_kept_detail;
extern const char* const roster_earlier_detail;
extern const char* const roster_stuck_detail;
extern const char* const roster_pending_message;
extern const char* const roster_pending_detail;
void note_unsaved(const std::string& message, const std::string& detail = roster_kept_detail,
                  const std::string& cause = "");
// What the files hold after a roster change that failed: what was saved
// before, or an earlier change that the next start finishes.
const char* roster_failure_detail();
// The name of the roster's commit, which writes the roster files, the
// portraits and the officers' music: every change to any of them goes
// through it, so a change still to be finished is settled before another.
constexpr const char* roster_commit = "data/players.dat";

// The portrait file of player officer k (0-based); its music file is
// officer_music (presentation/sound.h).
std::string portrait_file(int k);
