// Writing a set of files as one step: a save with its officers and
// portraits, a map with its profile, the roster with its portraits.  After
// a commit either every new file is in place or every old one still is,
// wherever the program stops (a crash, a kill, a power cut) and however
// full the disk.
//
// Each new file is written under a temporary name (its own name + ".tmp"),
// every write checked, flushed and synced to disk.  A record, the commit's
// name + ".commit", then lists the renames and removals with an end mark and
// is synced with its folder: that is the moment the commit happens.  The
// renames and removals follow and the record goes.  A record found later
// with its end mark is played again; one without it never took effect, and
// its temporaries are removed.
#pragma once

#include <string>
#include <vector>

// The system calls of a commit, as the fault seam sees them.
enum commit_step { CS_OPEN, CS_WRITE, CS_FLUSH, CS_FSYNC, CS_CLOSE, CS_RENAME, CS_REMOVE };

// Called before every system call a commit makes, with the file (or folder)
// it concerns: 0 lets the call run, an errno value makes it fail as the
// system would.  Tests put faults and kills here; null lets everything run.
extern int (*commit_fault)(commit_step step, const std::string& path);

class _commit {
 public:
  // name is the commit's own file name, e.g. "saves/game3.sav"; whatever an
  // earlier commit of that name left unfinished is settled first.
  explicit _commit(const std::string& name);
  // A commit dropped before finish() takes nothing into effect.
  ~_commit();
  _commit(const _commit&) = delete;
  _commit& operator=(const _commit&) = delete;

  // path is to hold bytes.  False once anything of the commit has failed.
  bool put(const std::string& path, const std::string& bytes);
  // to is to hold what from holds now; when from does not exist, to goes.
  bool copy(const std::string& from, const std::string& to);
  // path is to go (nothing happens when it does not exist).
  void remove(const std::string& path);
  // Takes every change into effect at once.  False when it could not:
  // fault() says why, and the old files are as they were.  (Only when the
  // system refuses a rename or a removal after the commit has happened,
  // and again on a second try, do the files stay part new until the commit
  // is recovered; fault() then says so.)
  bool finish();

  // Marks the commit as failed (the first reason given is kept): what the
  // caller could not make ready, such as a picture that would not encode.
  void fail(const std::string& why);
  bool failed() const { return !fault_.empty(); }
  const std::string& fault() const { return fault_; }

 private:
  struct rename_step {
    std::string from, to;
  };
  void abandon();

  std::string name_;
  std::vector<rename_step> renames_;
  std::vector<std::string> removals_;
  std::string fault_;
  bool done_ = false;
};

// Settles what a commit of that name left when the program stopped in it:
// finishes it when its record is whole, else removes its temporaries.
// Called before a file of the commit is read.  False when a whole record
// could not be played: the files are then part old, part new.
bool recover_commit(const std::string& name);

// The files the game's writers make in one folder: the names they give them
// (shell patterns of file names without the folder; a commit is named after
// its first file), and the temporaries older builds left there.
struct own_files {
  std::string folder;
  std::vector<std::string> names;
  std::vector<std::string> leftovers;
};

// Settles the record of every commit whose name is one of the game's, then
// removes the temporaries of those names that nothing will use and the
// leftovers of older builds.  Nothing else in the folders is touched.
// Returns how many records and files it dealt with.
int recover_folders(const std::vector<own_files>& table);

// The name a commit writes path under until it takes effect.
std::string commit_temporary(const std::string& path);
// The record of the commit named name.
std::string commit_record(const std::string& name);
