// Writing a set of files as one step: a save with its officers and
// portraits, a map with its profile, the roster with its portraits.  After
// a commit either every new file is in place or every old one still is,
// wherever the program stops (a crash, a kill, a power cut) and however
// full the disk.
//
// Each new file is written under a temporary name (its own name + ".tmp"),
// every write checked, flushed and synced to disk.  A file whose new bytes
// are the bytes already there is left out: it changes nothing, so its step
// could prove nothing.  A file that moves from one of the commit's names to
// another (an officer's music as officers come and go) is not copied where
// the system allows: its temporary is a second name of the very file, made
// by link(2), which changes nothing of the old files.  A record, the
// commit's name + ".commit", then lists each step with what its file holds
// before and after it (the size and CRC-32 of all its bytes, or for a large
// file moved as a second name, of pieces spread through it, first and last
// among them), and for a moved file the name it comes from, with an end
// mark; it is synced with its folder: that is the moment the commit
// happens.  The renames and removals follow and the record goes.
//
// A record found later without its end mark never took effect: its
// temporaries are removed.  One with it is judged by what its files hold,
// never by a size alone: a step is taken when its file holds its new
// bytes, and a new file can be had from its temporary, or for a moved file
// from any of the commit's files that holds those bytes.  Then, in this
// order: nothing of it taken and every temporary whole, it is played; else,
// nothing of it taken, it is dropped and the old files kept; part of it
// taken, it is carried through when every new file can be had, undone when
// every old one can; and when neither can, it is settled: the files stand
// as the commit's own file (the roster, the save) now holds them, each of
// the others given the bytes that go with it where they can be had, and a
// file whose bytes are lost never left holding another file's: the player
// is told which file was lost.  No record is left to block later changes.
//
// A record on disk may have come from anywhere (a map pack, a save passed
// on), so it is played only when it is of a form this build writes, every
// step is one a commit of its very name makes (presentation/ownfiles.h: the
// files it writes, those it may remove, those it moves and from where, how
// many and how large), and no file it names is a link: else nothing it names
// is touched.  A file is taken to hold anything only when it is a regular
// file every name of which is one of the record's: never a file with a name
// elsewhere, and never one that changes while it is read.  Judging a record
// reads no more than the sizes it gives, each bounded by the table, and of
// those only the bytes really stored: a hole reads as zeros without being
// read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The system calls of a commit, as the fault seam sees them.
enum commit_step { CS_OPEN, CS_WRITE, CS_FLUSH, CS_FSYNC, CS_CLOSE, CS_RENAME, CS_REMOVE, CS_READ, CS_LINK };

// Called before every system call a commit makes, with the file (or folder)
// it concerns: 0 lets the call run, an errno value makes it fail as the
// system would.  Tests put faults and kills here, and count what judging a
// record reads (CS_READ, one call for each piece of at most 4,096 bytes of
// a temporary); null lets everything run.
extern int (*commit_fault)(commit_step step, const std::string& path);

// What finish() came to.
enum commit_outcome {
  // Nothing changed: the old files are as they were.
  COMMIT_FAILED = 0,
  // Every new file is in place.
  COMMIT_DONE = 1,
  // The commit happened and some new files are in place, but the system
  // refused the rest: they are put in place when the game next starts, or
  // before a file of the commit is next read or written.  Until then the
  // files are to be taken as the new ones.
  COMMIT_PENDING = 2,
};

class _commit {
 public:
  // name is the commit's own file name, e.g. "saves/game3.sav", one of the
  // kinds of presentation/ownfiles.h, and every file the commit writes or
  // removes must be one a commit of that name writes; whatever an earlier
  // commit of that name left unfinished is settled first.
  explicit _commit(const std::string& name);
  // A commit dropped before finish() takes nothing into effect.
  ~_commit();
  _commit(const _commit&) = delete;
  _commit& operator=(const _commit&) = delete;

  // path is to hold bytes.  False once anything of the commit has failed.
  bool put(const std::string& path, const std::string& bytes);
  // to is to hold what from holds now; when from does not exist, to goes.
  // Where the table lets the commit move from to to, from is the only name
  // of its file and is not replaced by an earlier step, and the system
  // links, to's temporary is a second name of from: nothing is copied.
  // Else the bytes are copied, up to what the game keeps under to.
  bool copy(const std::string& from, const std::string& to);
  // path is to go (nothing happens when it does not exist).
  void remove(const std::string& path);
  // Takes every change into effect at once.  When the system refuses the
  // first rename or removal the commit is undone (COMMIT_FAILED); once one
  // has been made it is carried through, and a refusal of the rest, twice,
  // leaves it COMMIT_PENDING.  fault() says what went wrong either way.
  commit_outcome finish();

  // Marks the commit as failed (the first reason given is kept): what the
  // caller could not make ready, such as a picture that would not encode.
  void fail(const std::string& why);
  bool failed() const { return !fault_.empty(); }
  const std::string& fault() const { return fault_; }

 private:
  struct rename_step {
    std::string from, to;
    // What the temporary holds: its size and the CRC-32 of its bytes, all of
    // them or, for a large file given a second name, pieces spread through it.
    uint64_t size = 0;
    uint32_t crc = 0;
    bool sampled = false;
    // A file of the commit's moved to another of its names: where it comes
    // from, and whether the temporary is a second name of that very file.
    std::string source;
    bool linked = false;
  };
  rename_step& step_for(const std::string& path);
  bool touched(const std::string& path) const;
  bool link_into(const std::string& from, rename_step& step);
  void abandon();

  std::string name_;
  std::vector<rename_step> renames_;
  std::vector<std::string> removals_;
  std::string fault_;
  // The system refused a link once: said once in the log.
  bool link_refused_ = false;
  bool done_ = false;
  commit_outcome outcome_ = COMMIT_FAILED;
};

// Settles what a commit of that name left when the program stopped in it,
// as the top of this file says, and refuses a record that names what it
// has no business with.  Called before a file of the commit is read.  False
// when the record stays: the system refused a step, and the files are part
// old, part new until the next start tries again.
bool recover_commit(const std::string& name);

// Whether a record of the commit named name stands that recovery could not
// play as it was made (a new file of it is not to be had) and the system
// would not let it settle yet: the next start tries again.
bool commit_is_stuck(const std::string& name);

// Settles the record of every commit of the game's (presentation/ownfiles.h)
// in every folder the game writes, then removes the temporaries that nothing
// will use and the leftovers of older builds.  Nothing else in the folders
// is touched.  Returns how many records and files it dealt with.
int recover_folders();

// What recovery refused, dropped, settled or could not finish, in words for
// the player, since the last call; taking them clears them.
std::vector<std::string> take_recovery_notices();

// How the player is told of a file that an interrupted change lost for
// good, e.g. "Teodor Vail's portrait (data/player1.bmp): ..."; "" (or no
// hook) names the file alone.  Asked when the notices are taken, so it
// speaks of the files as recovery left them.  The roster's reader sets it.
extern std::string (*describe_lost_file)(const std::string& path);

// The file that holds what path is to hold while a record of the commit
// named name stands that could not be played yet: the temporary the record
// renames into path, "" when it removes path, else path itself.  A record
// that recovery would not play changes nothing here.
std::string file_as_committed(const std::string& name, const std::string& path);

// What the player is told of a deletion that came to outcome, what naming
// the thing deleted ("The save in slot 3") and fault its commit's fault:
// "" when it is gone.
std::string deletion_notice(const std::string& what, commit_outcome outcome, const std::string& fault);

// The name a commit writes path under until it takes effect.
std::string commit_temporary(const std::string& path);
// The record of the commit named name.
std::string commit_record(const std::string& name);
