// The files the game's writers make, and which commit makes each: the one
// table that start-up clean-up and every recovery of a commit consult.  A
// record found on disk may come with a map pack or a passed-on save, so a
// commit is allowed to touch only the files a commit of its very name
// writes, and nothing else in the game's folders.
//
// Patterns, matched against whole paths from the game folder:
//   *      one or more characters, none of them '/'
//   #      an officer's number: 1 to 6 digits, the first not 0
//   [a-b]  one character from a to b
//   @      (in a commit's files only) what the first *, # or [..] of the
//          commit's own name matched: the slot of a save, the name of a map
//   anything else stands for itself.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "kit/plainfile.h"

// One file (or family of files) a commit writes: whether any writer of the
// commit ever removes it, and the most bytes it may hold, well above
// anything its writer writes, so that a file on disk can be judged, and
// recovery bounded, before it is read.
struct own_file {
  std::string pattern;
  bool removable;
  uint64_t cap;
  // The most bytes a file of the name that the game already holds may have
  // when a commit moves it to another name, and so what a record may claim
  // for it: what the game's readers show or older builds left, which may be
  // more than its writer writes (0: cap).
  uint64_t kept = 0;
  // What a file of the family holds when a commit moves it from one of its
  // names to another (an officer's portrait or music, as officers come and
  // go): files move only within one such kind.  "" for a file that is only
  // ever written.
  const char* moves = "";
};

// The most bytes a file of the family may hold when a commit moves it, or a
// record names it.
inline uint64_t most_kept(const own_file& f) { return f.kept > f.cap ? f.kept : f.cap; }

// One kind of commit: the name it goes by (a commit is named after its
// first file), the files it writes or removes, and the most renames and
// removals one commit of the kind takes.
struct commit_kind {
  std::string name;
  std::vector<own_file> files;
  int most_steps;
};

// Every kind of commit the game makes, and those older builds made.
const std::vector<commit_kind>& commit_kinds();

// Temporaries that older builds left under names no commit uses now.
const std::vector<std::string>& older_leftovers();

// Whether path matches pattern; binding is what "@" stands for (null: "@"
// is taken as the wildcard it names, for the clean-up, which looks for any
// commit's files).  captured, when given, receives what the first wildcard
// of pattern matched.
bool own_name_matches(const std::string& pattern, const std::string& path, const std::string* binding = nullptr,
                      std::string* captured = nullptr);

// Whether name is the name of one of the game's commits.
bool is_commit_name(const std::string& name);
// Whether the commit named name writes or removes path.
bool commit_writes(const std::string& name, const std::string& path);
// What the commit named name may do with path: null when it writes no such
// file.
const own_file* commit_file(const std::string& name, const std::string& path);
// The most renames and removals one commit named name takes (0: no commit
// of the game's is so named).
int commit_most_steps(const std::string& name);
// The most bytes a reader takes from path: the cap of the game's own file
// of that name, else what any text file the game reads may hold.
uint64_t file_cap(const std::string& path);
// Whether path is a file some commit of the game writes.
bool is_own_file(const std::string& path);
// The folders the table names, each once.
std::vector<std::string> own_folders();

// Reads path whole for one of the game's readers: only a regular file (a
// link to one counts as it), opened so that it cannot block, and no more
// than file_cap(path) bytes.  False with the reason in why (NO_SUCH_FILE of
// kit/plainfile.h when nothing is there); in then holds nothing.
bool read_game_file(const std::string& path, std::istringstream& in, std::string* why = nullptr);

// A file of the game's read whole by read_game_file, to be read as a
// stream: a reader's std::ifstream with nothing that can block or run on.
class game_file : public std::istringstream {
 public:
  explicit game_file(const std::string& path) { read_ = read_game_file(path, *this, &why_); }
  bool is_open() const { return read_; }
  // Nothing stands under the name.
  bool missing() const { return !read_ && why_ == NO_SUCH_FILE; }
  void close() {}
  // "" when it was read; "the file cannot be opened" when nothing is
  // there; else why what is there was refused.
  std::string refusal() const;

 private:
  bool read_ = false;
  std::string why_;
};
