// Reading a file of the game's folders, whatever stands under its name.
// A map pack, a passed-on save or a slip at the shell can put a named pipe,
// a device, a socket or a folder where a file is looked for: opened the
// ordinary way, a pipe holds the game up for ever and a device may never
// end.  Every reader, and every path handed to a library (pictures, sound,
// fonts, datafiles), goes through here first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// What read_plain and not_plain_file say of a name with nothing under it.
extern const char* const NO_SUCH_FILE;
// What read_plain says of a file above its limit.
extern const char* const TOO_LARGE_FILE;

// Whether anything stands under the name, looked at without opening it;
// a link counts as what it leads to, so one leading nowhere is nothing.
bool stands(const std::string& path);

// Why path is no file to read: "" when it is a regular file.  A symbolic
// link counts as what it leads to.  Nothing is opened.
std::string not_plain_file(const std::string& path);

// Reads path whole into bytes: only a regular file, opened so that it
// cannot block, and at most limit bytes of it (0: no bound).  False, with
// the reason in why, otherwise.  follow_links false refuses a link itself,
// for the commit, which never reads or writes through one.
bool read_plain(const std::string& path, std::string& bytes, uint64_t limit, std::string* why = nullptr,
                bool follow_links = true);

// Opens path to be written, emptied first or, with append, added to at its
// end: only where nothing stands under the name or a regular file does (a
// link counts as what it leads to), so that a pipe, a device or a folder
// left there neither holds the game up nor takes what it writes.  Null,
// with the reason in why, otherwise.  For the logs and dumps the game writes
// as it goes; what the player keeps is written through a commit.
std::FILE* open_plain_for_writing(const std::string& path, bool append, std::string* why = nullptr);
