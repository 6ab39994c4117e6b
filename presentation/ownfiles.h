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

#include <string>
#include <vector>

// One kind of commit: the name it goes by (a commit is named after its
// first file) and the files it writes or removes.
struct commit_kind {
  std::string name;
  std::vector<std::string> files;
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
// Whether path is a file some commit of the game writes.
bool is_own_file(const std::string& path);
// The folders the table names, each once.
std::vector<std::string> own_folders();
