// Writing a set of files as one step: a save with its officers and
// portraits, a map with its profile, the roster with its portraits.  After
// a commit either every new file is in place or every old one still is,
// wherever the program stops (a crash, a kill, a power cut) and however
// full the disk.
//
// Each new file is written under a temporary name (its own name + ".tmp"),
// every write checked, flushed and synced to disk.  A file that moves from
// one of the commit's names to another (an officer's music as officers come
// and go) is not copied where the system allows: its temporary is a second
// name of the very file, made by link(2), which changes nothing of the old
// files.  A record, the commit's name + ".commit", then lists the renames,
// each with the size and CRC-32 of its temporary (or, for a second name, the
// file it names and that file's size and inode), and the removals, with an
// end mark, and is synced with its folder: that is the moment the commit
// happens.  The renames and removals follow and the record goes.  A record
// found later with its end mark is played again; one without it never took
// effect, and its temporaries are removed.
//
// A record on disk may have come from anywhere (a map pack, a save passed
// on), so it is played only when it is of a form this build writes, every
// step is one a commit of its very name makes (presentation/ownfiles.h: the
// files it writes, those it may remove, those it moves and from where, how
// many and how large), and no file it names is a link: else nothing it names
// is touched.  A temporary is put in place only when it is a whole plain file
// of one link holding the size and CRC-32 its record gives, or when it and
// the file the record moves are the two and only names of one file of the
// size the record gives, or (the folder copied since, each name a file of
// its own) two plain files of one name each holding the same bytes: never a
// file with a name elsewhere.  A second name taken is known by the inode
// the record gives, by its source's bytes, or, where a later step took the
// source away, by the size.  Judging a record reads no more than the sizes
// it gives, each bounded by the table, and of those only the bytes really
// stored: a hole reads as zeros without being read.  Where part of a
// commit is in place and a new file of it is not what its record says,
// nothing more of it is moved and the player is told.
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
    uint64_t size = 0;
    uint32_t crc = 0;
    // For a temporary that is a second name of one of the commit's files:
    // that file, and its inode.
    std::string source;
    uint64_t ino = 0;
  };
  rename_step& step_for(const std::string& path);
  bool link_into(const std::string& from, rename_step& step);
  void abandon();
  commit_outcome take_effect(const std::string& rec);

  std::string name_;
  std::vector<rename_step> renames_;
  std::vector<std::string> removals_;
  std::string fault_;
  // The system refused a link once: said once in the log.
  bool link_refused_ = false;
  bool done_ = false;
  commit_outcome outcome_ = COMMIT_FAILED;
};

// Settles what a commit of that name left when the program stopped in it:
// finishes it when its record is whole and its own, drops it when its
// temporaries are damaged and nothing of it is in place, leaves it as it
// stands when part of it is, refuses it when it names what it has no
// business with, else removes its temporaries.  Called before a file of the commit
// is read.  False when a whole record could not be played: the files are
// then part old, part new.
bool recover_commit(const std::string& name);

// Whether a record of the commit named name stands that recovery leaves as
// it is, part of it in place and a new file of it not what it says: no
// start finishes it until that file is found back.
bool commit_is_stuck(const std::string& name);

// Settles the record of every commit of the game's (presentation/ownfiles.h)
// in every folder the game writes, then removes the temporaries that nothing
// will use and the leftovers of older builds.  Nothing else in the folders
// is touched.  Returns how many records and files it dealt with.
int recover_folders();

// What recovery refused, dropped or could not finish, in words for the
// player, since the last call; taking them clears them.
std::vector<std::string> take_recovery_notices();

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
