#include "presentation/commit.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "kit/plainfile.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"

int (*commit_fault)(commit_step step, const std::string& path) = nullptr;

namespace {

// Writes go out in pieces of this size, so a disk that fills part way
// through a file is met at a write, as it is on a real disk.
constexpr size_t CHUNK = 4096;

// Records of older builds begin with the bare word and say nothing of what
// their temporaries hold, so anything standing at a temporary's name would
// be put in place: such a record is taken as foreign.  Ours carry the size
// and CRC-32 of each temporary.  One that gives a file a second name opens
// with a line of its own, and only under it is a linking step read: no
// record of the form before is ever taken for one.
const char* const RECORD_START_OLD = "commit";
const char* const RECORD_START = "commit 2";
const char* const RECORD_START_LINKED = "commit 3";
const char* const RECORD_END = "end";
// A record of the game's own lists a few dozen steps, the roster's some
// thousands at most; anything far larger is no record of ours and is not
// read into memory.
constexpr off_t RECORD_MAX = 1 << 20;

int gate(commit_step step, const std::string& path) { return commit_fault ? commit_fault(step, path) : 0; }

std::string why(const std::string& what, int err) { return what + " (" + std::strerror(err) + ")"; }

std::vector<std::string>& notices() {
  static std::vector<std::string> list;
  return list;
}

// A name from a record may hold any byte.  Shown as it stands, a NUL would
// end the line at a name the player owns ("ai/notes" of "ai/notes\0.ai")
// and a line feed would start a line of its own: such bytes show as "?".
std::string printable(std::string text) {
  for (char& c : text)
    if ((unsigned char)c < 32 || c == 127) c = '?';
  return text;
}

// Told to the player as well as logged.  A run that keeps meeting bad
// records keeps only the latest few.
void notice(const std::string& text) {
  std::vector<std::string>& n = notices();
  if (n.size() >= 8) n.erase(n.begin());
  n.push_back(printable(text));
}

bool there(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool is_folder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A plain file, never a link, and the only name of its bytes: a hard link
// to a file elsewhere would put that file in place.
bool is_plain(const std::string& path, off_t* size = nullptr) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
  if (size) *size = st.st_size;
  return true;
}

uint32_t crc_of(const std::string& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (size_t at = 0; at < bytes.size(); at += CHUNK)
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), (uInt)std::min(CHUNK, bytes.size() - at));
  return (uint32_t)crc;
}

// The CRC-32 of crc's bytes followed by n zero bytes, worked out without
// going through them: a hole in a file reads as zeros, and costs whoever
// left it nothing on disk, so it costs the start nothing either.
uLong crc_with_zeros(uLong crc, uint64_t n) {
  // The CRC of 2^k zero bytes, for each k a length can have.
  static uLong power[64];
  static bool made = false;
  if (!made) {
    const Bytef zero = 0;
    power[0] = crc32(crc32(0L, Z_NULL, 0), &zero, 1);
    for (int k = 1; k < 63; k++) power[k] = crc32_combine64(power[k - 1], power[k - 1], (z_off64_t)1 << (k - 1));
    made = true;
  }
  for (int k = 0; k < 63 && n; k++, n >>= 1)
    if (n & 1) crc = crc32_combine64(crc, power[k], (z_off64_t)1 << k);
  return crc;
}

// The CRC-32 of the first size bytes of the open file fd (path for the
// seam), from its first byte whatever its offset: what the file holds, its
// holes as the zeros they read as.  Read a piece at a time through the seam,
// so that what judging a record costs can be counted, and never past size.
// What a file costs to judge is so bounded by what the record may claim for
// it and by the bytes really stored; how the system lays the bytes out (as
// holes, or compressed) changes what is read, never what is found.
bool crc_of_open(int fd, const std::string& path, uint64_t size, uint32_t& crc) {
  uLong sum = crc32(0L, Z_NULL, 0);
  uint64_t at = 0;
  char buf[CHUNK];
  while (at < size) {
    // Where the next bytes stored begin; a system that cannot say has
    // stored them all.
    off_t data = lseek(fd, (off_t)at, SEEK_DATA);
    if (data < 0) data = errno == ENXIO ? (off_t)size : (off_t)at;
    if ((uint64_t)data > size) data = (off_t)size;
    if ((uint64_t)data > at) {
      sum = crc_with_zeros(sum, (uint64_t)data - at);
      at = (uint64_t)data;
      continue;
    }
    off_t hole = lseek(fd, (off_t)at, SEEK_HOLE);
    if (hole < 0 || (uint64_t)hole <= at || (uint64_t)hole > size) hole = (off_t)size;
    while (at < (uint64_t)hole) {
      if (gate(CS_READ, path) != 0) return false;
      const ssize_t n = pread(fd, buf, (size_t)std::min<uint64_t>(sizeof buf, (uint64_t)hole - at), (off_t)at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      sum = crc32(sum, reinterpret_cast<const Bytef*>(buf), (uInt)n);
      at += (uint64_t)n;
    }
  }
  crc = (uint32_t)sum;
  return true;
}

// The CRC-32 of path, a plain file that is the only name of its bytes and
// holds exactly size bytes; false when it is anything else.
bool crc_of_file(const std::string& path, uint64_t size, uint32_t& crc) {
  off_t now = 0;
  if (!is_plain(path, &now) || (uint64_t)now != size) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && (uint64_t)st.st_size == size &&
                  crc_of_open(fd, path, size, crc);
  close(fd);
  return ok;
}

// Whether path is a plain file holding exactly size bytes with that CRC.
bool holds(const std::string& path, uint64_t size, uint32_t crc) {
  uint32_t found = 0;
  return crc_of_file(path, size, found) && found == crc;
}

// Whether the system holds the file unchangeable (chattr +i or +a): a rename
// over it or its removal would be refused, so that is found out before the
// commit happens rather than after.
bool held_unchangeable(const std::string& path) {
  // A file of two names (one the commit moves to a new number) counts too.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  const bool held = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL));
  close(fd);
  return held;
}

// One piece of a file written through the seam; "" when it went out.
std::string write_piece(std::FILE* f, const std::string& path, const char* data, size_t n) {
  int err = gate(CS_WRITE, path);
  if (!err && std::fwrite(data, 1, n, f) != n) err = errno ? errno : EIO;
  return err ? why("writing " + path + " failed", err) : "";
}

// Every step of writing one file checked, fill giving its bytes a piece at
// a time; "" when the file is whole on disk.
std::string write_whole_with(const std::string& path, const std::function<std::string(std::FILE*)>& fill) {
  // Made afresh and never through a link: whatever stands at the name
  // (a leftover, or a link someone put there) is not written into.
  int err = gate(CS_OPEN, path);
  std::FILE* f = nullptr;
  if (!err) {
    unlink(path.c_str());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    f = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!f) err = errno;
    if (fd >= 0 && !f) close(fd);
  }
  if (!f) return why(path + " cannot be created", err);
  std::string fault = fill(f);
  if (fault.empty()) {
    err = gate(CS_FLUSH, path);
    if (!err && std::fflush(f) != 0) err = errno;
    if (err) fault = why("writing " + path + " failed", err);
  }
  if (fault.empty()) {
    err = gate(CS_FSYNC, path);
    if (!err && fsync(fileno(f)) != 0) err = errno;
    if (err) fault = why(path + " could not be synced to disk", err);
  }
  // Closed whatever went before, so no stream is left open.
  err = gate(CS_CLOSE, path);
  if (std::fclose(f) != 0 && !err) err = errno;
  if (err && fault.empty()) fault = why("closing " + path + " failed", err);
  return fault;
}

std::string write_whole(const std::string& path, const std::string& bytes) {
  return write_whole_with(path, [&](std::FILE* f) {
    for (size_t at = 0; at < bytes.size(); at += CHUNK) {
      const std::string fault = write_piece(f, path, bytes.data() + at, std::min(CHUNK, bytes.size() - at));
      if (!fault.empty()) return fault;
    }
    return std::string();
  });
}

// The bytes of from written to path a piece at a time, its size and CRC-32
// taken as they go, and never more than most of them: a file moves so where
// the system will not give it a second name, however large it is.
std::string copy_whole(const std::string& from, const std::string& path, uint64_t most, uint64_t& size,
                       uint32_t& crc) {
  const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return why(from + " cannot be read", errno);
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return from + " cannot be read: it is not a plain file";
  }
  uLong sum = crc32(0L, Z_NULL, 0);
  uint64_t seen = 0;
  const std::string fault = write_whole_with(path, [&](std::FILE* f) -> std::string {
    char buf[CHUNK];
    for (;;) {
      const ssize_t n = read(in, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return why(from + " cannot be read", errno);
      if (n == 0) return "";
      seen += (uint64_t)n;
      if (seen > most) return from + " cannot be read: it is larger than any such file the game keeps";
      sum = crc32(sum, reinterpret_cast<const Bytef*>(buf), (uInt)n);
      const std::string piece = write_piece(f, path, buf, (size_t)n);
      if (!piece.empty()) return piece;
    }
  });
  close(in);
  size = seen;
  crc = (uint32_t)sum;
  return fault;
}

// A folder's own list of names synced, so a file created or renamed in it
// survives a power cut.  A file system that cannot sync folders says so
// with EINVAL; there is nothing more to do on it.
std::string sync_folder(const std::string& folder) {
  int err = gate(CS_FSYNC, folder);
  if (!err) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // A folder that is not there holds nothing of the commit: only
    // removals of files that never were can name it.
    if (fd < 0 && errno == ENOENT) return "";
    if (fd < 0) return why("the folder " + folder + " cannot be opened", errno);
    if (fsync(fd) != 0 && errno != EINVAL) err = errno;
    close(fd);
  }
  return err ? why("the folder " + folder + " could not be synced to disk", err) : "";
}

std::string sync_folders(const std::set<std::string>& folders) {
  for (const std::string& d : folders) {
    const std::string fault = sync_folder(d);
    if (!fault.empty()) return fault;
  }
  return "";
}

std::string do_rename(const std::string& from, const std::string& to) {
  int err = gate(CS_RENAME, to);
  if (!err && std::rename(from.c_str(), to.c_str()) != 0) err = errno;
  return err ? why(from + " could not be renamed to " + to, err) : "";
}

// A file that is not there counts as removed.
std::string do_remove(const std::string& path) {
  int err = gate(CS_REMOVE, path);
  if (!err && unlink(path.c_str()) != 0 && errno != ENOENT) err = errno;
  return err ? why(path + " could not be removed", err) : "";
}

struct planned_rename {
  std::string from, to;
  uint64_t size = 0;
  uint32_t crc = 0;
  // A temporary that is a second name of this file of the commit's, of
  // that inode: nothing of it was copied.
  std::string source;
  uint64_t ino = 0;
  bool linked() const { return !source.empty(); }
};

// The renames a writer asked for, as its record is to give them.
template <class Renames>
std::vector<planned_rename> planned(const Renames& renames) {
  std::vector<planned_rename> steps;
  for (const auto& r : renames) steps.push_back({r.from, r.to, r.size, r.crc, r.source, r.ino});
  return steps;
}

struct record {
  std::vector<planned_rename> renames;
  std::vector<std::string> removals;
  // Of an older build's form, without sizes.
  bool old_form = false;
  bool whole = false;
  // The file could not be read as a record at all (a link, a folder,
  // something far too large).
  bool unreadable = false;
};

std::string size_line(uint64_t size, uint32_t crc) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%" PRIu64 " %08" PRIx32, size, crc);
  return buf;
}

bool parse_size_line(const std::string& line, uint64_t& size, uint32_t& crc) {
  const size_t blank = line.find(' ');
  if (blank == std::string::npos || blank == 0 || blank > 19 || line.size() != blank + 9) return false;
  for (size_t i = 0; i < line.size(); i++)
    if (i != blank && !(i < blank ? std::isdigit((unsigned char)line[i]) : std::isxdigit((unsigned char)line[i])))
      return false;
  size = std::strtoull(line.substr(0, blank).c_str(), nullptr, 10);
  crc = (uint32_t)std::strtoul(line.substr(blank + 1).c_str(), nullptr, 16);
  return true;
}

// The size and inode of a file given a second name.  The device is not
// given: its number may change when the disk is mounted again, after the
// very power cut a record is for, and the two names are held to one device
// by the system itself.
std::string id_line(uint64_t size, uint64_t ino) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%" PRIu64 " %" PRIu64, size, ino);
  return buf;
}

bool parse_decimal(const std::string& text, uint64_t& value) {
  const auto digit = [](char c) { return std::isdigit((unsigned char)c) != 0; };
  if (text.empty() || text.size() > 20 || !std::all_of(text.begin(), text.end(), digit)) return false;
  errno = 0;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0;
}

bool parse_id_line(const std::string& line, uint64_t& size, uint64_t& ino) {
  const size_t blank = line.find(' ');
  return blank != std::string::npos && parse_decimal(line.substr(0, blank), size) &&
         parse_decimal(line.substr(blank + 1), ino);
}

std::string record_text(const std::vector<planned_rename>& renames, const std::vector<std::string>& removals) {
  const bool links = std::any_of(renames.begin(), renames.end(), [](const planned_rename& r) { return r.linked(); });
  std::string s = std::string(links ? RECORD_START_LINKED : RECORD_START) + "\n";
  for (const planned_rename& r : renames)
    if (r.linked())
      s += "link\n" + r.source + "\n" + r.from + "\n" + r.to + "\n" + id_line(r.size, r.ino) + "\n";
    else
      s += "rename\n" + r.from + "\n" + r.to + "\n" + size_line(r.size, r.crc) + "\n";
  for (const std::string& p : removals) s += "remove\n" + p + "\n";
  return s + RECORD_END + "\n";
}

// Reads as much of a record as is whole: a record cut short (the program
// stopped while writing it) lacks its end mark, since the mark stands
// where a step's keyword would, on a line of its own.
record read_record(const std::string& path) {
  record r;
  std::string text;
  if (!read_plain(path, text, RECORD_MAX, nullptr, false)) {
    r.unreadable = there(path);
    return r;
  }
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    if (nl == std::string::npos) break;  // a last line without its line end is cut
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  if (lines.empty() || (lines[0] != RECORD_START && lines[0] != RECORD_START_LINKED && lines[0] != RECORD_START_OLD))
    return r;
  r.old_form = lines[0] == RECORD_START_OLD;
  const bool sized = !r.old_form, linked = lines[0] == RECORD_START_LINKED;
  const size_t rename_lines = sized ? 4 : 3;
  size_t i = 1;
  while (i < lines.size()) {
    if (lines[i] == RECORD_END) {
      r.whole = i + 1 == lines.size() && at == text.size();
      return r;
    }
    if (lines[i] == "rename" && i + rename_lines - 1 < lines.size()) {
      planned_rename step{lines[i + 1], lines[i + 2]};
      if (sized && !parse_size_line(lines[i + 3], step.size, step.crc)) break;
      r.renames.push_back(step);
      i += rename_lines;
    } else if (linked && lines[i] == "link" && i + 4 < lines.size()) {
      planned_rename step{lines[i + 2], lines[i + 3]};
      step.source = lines[i + 1];
      // A source that is no name at all would make the step an ordinary
      // rename: it is no step of ours.
      if (step.source.empty() || !parse_id_line(lines[i + 4], step.size, step.ino)) break;
      r.renames.push_back(step);
      i += 5;
    } else if (lines[i] == "remove" && i + 1 < lines.size()) {
      r.removals.push_back(lines[i + 1]);
      i += 2;
    } else {
      break;
    }
  }
  return r;
}

// A name a commit may use: one line (a record holds one name a line), and
// a path inside the game's folder, never climbing out of it.
bool bad_name(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find_first_of("\n\r") != std::string::npos ||
      path.find('\0') != std::string::npos)
    return true;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 || path.compare(start, end - start, ".") == 0 ||
        end == start)
      return true;
    start = end + 1;
  }
  return false;
}

// Whether the commit named name may give from a second name as to's
// temporary: both files of one kind that the commit moves, and not one file.
bool may_move(const std::string& name, const std::string& from, const std::string& to) {
  const own_file* source = commit_file(name, from);
  const own_file* target = commit_file(name, to);
  return from != to && source && target && *source->moves && std::strcmp(source->moves, target->moves) == 0;
}

// Why the commit named name may not take these steps, "" when it may: every
// rename takes a temporary into the name it stands for and every removal
// is of a file, each one a file a commit of that very name writes (and,
// for a removal, one that some writer of it removes), each named once, no
// more steps than such a commit has files and none larger than the game
// keeps under its name, and no name in it is a link (a folder of the game's
// that is a link is followed, as the writers follow it).  A temporary that
// is a second name of another file is of a file the commit moves, of the
// same kind, that no earlier step has replaced and no other step gives a
// second name: the writer makes no other, and only so is the source still
// there, of two names, whenever the record is played again.  A record on
// disk is held to this as much as the game's own writers are, so that none
// they write is ever refused; and what a record may cost to judge is
// bounded before anything of it is read.
std::string steps_refused(const std::string& name, const std::vector<planned_rename>& renames,
                          const std::vector<std::string>& removals) {
  if (!is_commit_name(name)) return name + " is not a file the game writes";
  if (renames.size() + removals.size() > (size_t)commit_most_steps(name))
    return "it takes more steps than a write of " + name + " has files";
  std::set<std::string> named;
  const auto own = [&](const std::string& p, const own_file** file) -> std::string {
    if (bad_name(p)) return "the name " + p + " is not one of the game's";
    if (!(*file = commit_file(name, p))) return p + " is not a file a write of " + name + " makes";
    if (!named.insert(p).second) return p + " is named twice";
    if (is_link(p)) return p + " is a link";
    return "";
  };
  // The files earlier steps replace, and those given a second name.
  std::set<std::string> replaced, linked;
  for (const planned_rename& r : renames) {
    const own_file* file = nullptr;
    std::string fault = own(r.to, &file);
    if (fault.empty() && r.from != commit_temporary(r.to)) fault = r.from + " is not the temporary of " + r.to;
    if (fault.empty() && is_link(r.from)) fault = r.from + " is a link";
    if (fault.empty() && r.size > most_kept(*file)) fault = r.to + " would be larger than any the game keeps";
    if (fault.empty() && r.linked()) {
      if (bad_name(r.source))
        fault = "the name " + r.source + " is not one of the game's";
      else if (!may_move(name, r.source, r.to))
        fault = r.to + " is never made from " + r.source + " by a write of " + name;
      else if (replaced.count(r.source))
        fault = r.source + " is replaced before it is given a second name";
      else if (!linked.insert(r.source).second)
        fault = r.source + " is given a second name twice";
      else if (is_link(r.source))
        fault = r.source + " is a link";
    }
    replaced.insert(r.to);
    if (!fault.empty()) return fault;
  }
  for (const std::string& p : removals) {
    const own_file* file = nullptr;
    std::string fault = own(p, &file);
    if (fault.empty() && !file->removable) fault = p + " is a file the game never removes";
    if (!fault.empty()) return fault;
  }
  return "";
}

// What a record's renames found on disk.
struct rename_survey {
  // Some rename was made before the program stopped; some temporary is cut,
  // changed, or gone without its file holding what it held.
  bool any_done = false, any_damaged = false;
  // The first new file that is not what the record says, and whether its
  // temporary is gone (lost) rather than holding other bytes (damaged).
  std::string first_damaged;
  bool damaged_gone = false;
};

// Whether path and the source a linking step names are one plain file of
// the step's size, under these two names and no third: the file the step
// gave a second name, proven by the system itself, so that it is no file
// with a name outside the game's folder.
bool is_source_file(const std::string& path, const planned_rename& step) {
  struct stat st, source;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (uint64_t)st.st_size == step.size &&
         st.st_nlink == 2 && lstat(step.source.c_str(), &source) == 0 && S_ISREG(source.st_mode) &&
         source.st_dev == st.st_dev && source.st_ino == st.st_ino;
}

// Whether path and a linking step's source, each a plain file that is the
// only name of its bytes, hold the same bytes of the step's size: the two
// names of its file after the folder was copied by something that gives
// every name a file of its own (a plain recursive copy, an archive, a
// memory stick without links).  Recovery is rare, so this may read them.
bool is_copy_of_source(const std::string& path, const planned_rename& step) {
  uint32_t mine = 0, theirs = 0;
  return crc_of_file(path, step.size, mine) && crc_of_file(step.source, step.size, theirs) && mine == theirs;
}

// A temporary that is there must hold what the record says, as a plain
// file that is the only name of its bytes (or, for a second name, as the
// two names of the file it names, or as its copy where the folder was
// copied); one that is gone was renamed when its file holds that, and was
// lost otherwise.
rename_survey survey(const record& r) {
  rename_survey s;
  std::vector<bool> standing;
  // Whether the step that puts each file in place has been taken.
  std::map<std::string, bool> taken;
  for (const planned_rename& step : r.renames) {
    standing.push_back(there(step.from));
    taken.emplace(step.to, !standing.back());
  }
  const std::set<std::string> removed(r.removals.begin(), r.removals.end());
  // A later step of the record that has taken a source away: renamed over
  // it, or, once every rename is made, removed it.  The game takes the
  // steps in the record's order, so the step before was taken.
  const auto source_taken = [&](const planned_rename& step) {
    const auto replacing = taken.find(step.source);
    if (replacing != taken.end()) return replacing->second;
    return removed.count(step.source) && !there(step.source);
  };
  for (size_t i = 0; i < r.renames.size(); i++) {
    const planned_rename& step = r.renames[i];
    bool done = false, damaged = false;
    if (step.linked() && standing[i]) {
      damaged = !is_source_file(step.from, step) && (source_taken(step) || !is_copy_of_source(step.from, step));
    } else if (step.linked()) {
      // Taken: its file is the source's other name still, or of the inode
      // the record gives; where the folder was copied or put back with new
      // inode numbers, it holds what the source holds or, the source taken
      // by a later step, it is of the size the record gives.
      struct stat st;
      const bool plain = lstat(step.to.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (uint64_t)st.st_size == step.size;
      done = plain && (is_source_file(step.to, step) || (uint64_t)st.st_ino == step.ino ||
                       (st.st_nlink == 1 && (source_taken(step) || is_copy_of_source(step.to, step))));
      damaged = !done;
    } else if (standing[i]) {
      damaged = !holds(step.from, step.size, step.crc);
    } else {
      done = !(damaged = !holds(step.to, step.size, step.crc));
    }
    if (damaged && s.first_damaged.empty()) {
      s.first_damaged = step.to;
      s.damaged_gone = !standing[i];
    }
    s.any_done |= done;
    s.any_damaged |= damaged;
  }
  return s;
}

// Carries out what is left of a whole record: a rename whose temporary is
// gone was done before.  "" once every step is taken; the folders they
// changed are added to folders, to be synced.
std::string play_steps(const std::vector<planned_rename>& renames, const std::vector<std::string>& removals,
                       std::set<std::string>& folders) {
  for (const planned_rename& step : renames) {
    folders.insert(folder_of(step.to));
    if (!there(step.from)) continue;
    const std::string fault = do_rename(step.from, step.to);
    if (!fault.empty()) return fault;
  }
  for (const std::string& p : removals) {
    folders.insert(folder_of(p));
    const std::string fault = do_remove(p);
    if (!fault.empty()) return fault;
  }
  return "";
}

// A record spent: removed, and its folder synced so it stays removed.
std::string retire_record(const std::string& rec) {
  std::string fault = do_remove(rec);
  if (fault.empty()) fault = sync_folder(folder_of(rec));
  return fault;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    const std::string path = folder == "." ? n : folder + "/" + n;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(path);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string commit_temporary(const std::string& path) { return path + ".tmp"; }

std::string deletion_notice(const std::string& what, commit_outcome outcome, const std::string& fault) {
  if (outcome == COMMIT_DONE) return "";
  if (outcome == COMMIT_PENDING) return what + " goes when the game next starts: the system would not let it go now.";
  return what + " could not be deleted: " + fault + ".";
}

std::string commit_record(const std::string& name) { return name + ".commit"; }

std::vector<std::string> take_recovery_notices() {
  std::vector<std::string> n;
  n.swap(notices());
  return n;
}

_commit::_commit(const std::string& name) : name_(name) {
  if (bad_name(name)) {
    fail("the name " + name + " cannot be stored");
    return;
  }
  // An unfinished commit of this name would otherwise be played over ours
  // the next time it is recovered, with our temporaries in its place.
  if (!recover_commit(name)) fail("an earlier write of " + name + " could not be finished");
}

_commit::~_commit() {
  if (!done_) abandon();
}

void _commit::fail(const std::string& why) {
  if (fault_.empty()) fault_ = why;
}

void _commit::abandon() {
  for (const rename_step& r : renames_) do_remove(r.from);
  done_ = true;
  outcome_ = COMMIT_FAILED;
}

// The step that puts path in place, made afresh: nothing of what an
// earlier put or copy of it said stands.
_commit::rename_step& _commit::step_for(const std::string& path) {
  removals_.erase(std::remove(removals_.begin(), removals_.end(), path), removals_.end());
  auto known = std::find_if(renames_.begin(), renames_.end(), [&](const rename_step& r) { return r.to == path; });
  if (known == renames_.end()) known = renames_.insert(renames_.end(), rename_step{commit_temporary(path), path});
  *known = rename_step{known->from, path};
  return *known;
}

bool _commit::put(const std::string& path, const std::string& bytes) {
  if (failed() || done_) return false;
  if (bad_name(path)) {
    fail("the name " + path + " cannot be stored");
    return false;
  }
  rename_step& step = step_for(path);
  step.size = bytes.size();
  step.crc = crc_of(bytes);
  const std::string fault = write_whole(step.from, bytes);
  if (!fault.empty()) {
    fail(fault);
    return false;
  }
  return true;
}

// step's temporary made a second name of from, which changes nothing of the
// old files: false, with nothing left at the temporary's name, where the
// table, the file or the system will not have it.  from must be the only
// name of its file, so that the record can tell its two names from a file
// with a name elsewhere, and no earlier step may replace it, so that it is
// still there whenever the record is played.
bool _commit::link_into(const std::string& from, rename_step& step) {
  if (!may_move(name_, from, step.to)) return false;
  for (const rename_step& r : renames_)
    if (r.to == from) return false;
  const int fd = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
  // Its bytes are on disk before a record gives them a new name, as a
  // written temporary's are; a file the game wrote is on disk already.
  int err = ok ? gate(CS_FSYNC, from) : 0;
  if (ok && !err && fsync(fd) != 0) err = errno;
  close(fd);
  if (!ok) return false;
  if (!err) {
    unlink(step.from.c_str());
    err = gate(CS_LINK, step.from);
    if (!err && link(from.c_str(), step.from.c_str()) != 0) err = errno;
  }
  struct stat made;
  if (!err && (lstat(step.from.c_str(), &made) != 0 || made.st_dev != st.st_dev || made.st_ino != st.st_ino ||
               made.st_nlink != 2 || made.st_size != st.st_size)) {
    // Something else changed the file meanwhile: it is copied as it is now.
    unlink(step.from.c_str());
    err = EAGAIN;
  }
  if (err) {
    if (!link_refused_) dordebug("  " + name_ + ": " + why(from + " is copied, not linked", err));
    link_refused_ = true;
    return false;
  }
  step.source = from;
  step.size = (uint64_t)st.st_size;
  step.ino = (uint64_t)st.st_ino;
  return true;
}

bool _commit::copy(const std::string& from, const std::string& to) {
  if (failed() || done_) return false;
  if (bad_name(to)) {
    fail("the name " + to + " cannot be stored");
    return false;
  }
  if (!there(from)) {
    remove(to);
    return !failed();
  }
  if (is_folder(from)) {
    fail(from + " is a folder");
    return false;
  }
  if (is_link(from)) {
    fail(from + " is a link");
    return false;
  }
  const std::string refused = not_plain_file(from);
  if (!refused.empty()) {
    fail(from + " cannot be read: " + refused);
    return false;
  }
  // A file that the commit does not write is refused when it finishes; until
  // then it is held to what any of the game's text files holds.
  const own_file* file = commit_file(name_, to);
  const uint64_t most = file ? most_kept(*file) : file_cap(to);
  struct stat st;
  if (lstat(from.c_str(), &st) == 0 && (uint64_t)st.st_size > most) {
    fail(from + " cannot be read: it is larger than any such file the game keeps");
    return false;
  }
  rename_step& step = step_for(to);
  if (link_into(from, step)) return true;
  const std::string fault = copy_whole(from, step.from, most, step.size, step.crc);
  if (!fault.empty()) {
    fail(fault);
    return false;
  }
  return true;
}

void _commit::remove(const std::string& path) {
  if (failed() || done_) return;
  if (bad_name(path)) {
    fail("the name " + path + " cannot be stored");
    return;
  }
  for (auto r = renames_.begin(); r != renames_.end(); ++r)
    if (r->to == path) {
      do_remove(r->from);
      renames_.erase(r);
      break;
    }
  if (std::find(removals_.begin(), removals_.end(), path) == removals_.end()) removals_.push_back(path);
}

commit_outcome _commit::finish() {
  if (done_) return outcome_;
  // The caller says what failed, in its own words (or, for the per-turn
  // debug save, not at all).
  const auto give_up = [&]() {
    abandon();
    return COMMIT_FAILED;
  };
  if (failed()) return give_up();

  const std::vector<planned_rename> steps = planned(renames_);
  // What would make a rename or removal fail once the record is down is
  // looked for before: a folder standing where a file is to go, a file the
  // system will not let go.  And the record must be one that recovery
  // plays, or a stop in the middle would leave the files mixed.
  fail(steps_refused(name_, steps, removals_));
  for (const rename_step& r : renames_) {
    if (is_folder(r.to)) fail(r.to + " is a folder");
    if (held_unchangeable(r.to)) fail(r.to + " cannot be replaced: the system holds it unchangeable");
  }
  for (const std::string& p : removals_) {
    if (is_folder(p)) fail(p + " is a folder");
    if (held_unchangeable(p)) fail(p + " cannot be removed: the system holds it unchangeable");
  }
  if (failed()) return give_up();

  std::set<std::string> written;
  for (const rename_step& r : renames_) written.insert(folder_of(r.from));
  // The temporaries must be on disk under their names before a record
  // that names them is.
  fail(sync_folders(written));
  if (failed()) return give_up();

  const std::string rec = commit_record(name_);
  std::string fault = write_whole(rec, record_text(steps, removals_));
  if (fault.empty()) fault = sync_folder(folder_of(rec));
  if (!fault.empty()) {
    // Taken back, the commit never happened.  A whole record that will not
    // go is played by the next recovery all the same, the next time a file
    // of it is read: then the commit is carried through rather than told
    // as undone, so what the player hears is what comes to pass.
    if (do_remove(rec).empty() || !there(rec) || !read_record(rec).whole) {
      fail(fault);
      return give_up();
    }
    dordebug("  " + name_ + ": " + fault + ", and its record cannot be taken back; it is carried through");
  }
  done_ = true;
  outcome_ = take_effect(rec);
  return outcome_;
}

// The commit has happened.  Refused before anything of it is in place, it
// is undone, and the old files are truly kept; once a step has been taken
// it is carried through, now or, should that fail, when it is next
// recovered.
commit_outcome _commit::take_effect(const std::string& rec) {
  const std::vector<planned_rename> steps = planned(renames_);
  std::string trouble;
  bool taken = false;
  for (const rename_step& r : renames_) {
    trouble = do_rename(r.from, r.to);
    // A rename the system reports as failed may still have been made.
    taken = taken || trouble.empty() || !there(r.from);
    if (!trouble.empty()) break;
  }
  for (const std::string& p : removals_) {
    if (!trouble.empty()) break;
    trouble = do_remove(p);
    taken = taken || trouble.empty();
  }
  if (!trouble.empty() && !taken) {
    // Without its record nothing will ever take the commit into effect;
    // its temporaries can then go too.
    const std::string undo = retire_record(rec);
    if (undo.empty() || !there(rec)) {
      for (const rename_step& r : renames_) do_remove(r.from);
      fault_ = trouble;
      dordebug("  " + name_ + ": " + trouble + "; nothing of it was changed");
      return COMMIT_FAILED;
    }
    dordebug("  " + name_ + ": " + trouble + ", and its record cannot be taken back: " + undo);
  }
  if (!trouble.empty()) {
    // A second pass takes what the first could not.  Failing that, the
    // files are part old and part new until the record is played again
    // (at the next start, or before they are next read or written).
    dordebug("  " + name_ + ": " + trouble + "; trying again");
    std::set<std::string> changed;
    trouble = play_steps(steps, removals_, changed);
    if (!trouble.empty()) {
      fault_ = trouble + "; it is finished when the game next starts";
      dordebug("  " + name_ + ": " + fault_);
      return COMMIT_PENDING;
    }
  }
  // Every new file is in place.  A record that stays (its folder would not
  // sync, or it would not go) is spent: played again it finds every step
  // taken, and the next write of the name or the next start removes it.
  std::set<std::string> targets;
  for (const rename_step& r : renames_) targets.insert(folder_of(r.to));
  for (const std::string& p : removals_) targets.insert(folder_of(p));
  std::string settle = sync_folders(targets);
  if (!settle.empty()) settle = sync_folders(targets);
  if (settle.empty()) {
    settle = do_remove(rec);
    if (!settle.empty()) settle = do_remove(rec);
  }
  if (!settle.empty()) dordebug("  " + name_ + " is saved; its record stays for now: " + settle);
  return COMMIT_DONE;
}

namespace {

// What a record found on disk is, judged alike before a file of its
// commit is read and when a reader asks which file holds what.
enum verdict_kind { NO_RECORD, FOREIGN, UNFINISHED, DAMAGED, STUCK, PLAYABLE };
struct verdict {
  verdict_kind kind = NO_RECORD;
  std::string refused;  // why a foreign record is not the game's
  record r;
  rename_survey s;
};

verdict judge(const std::string& name) {
  verdict v;
  const std::string rec = commit_record(name);
  if (!there(rec)) return v;
  v.r = read_record(rec);
  v.refused = v.r.unreadable ? rec + " is not a plain file of a size a record has"
              : v.r.old_form ? "it is of an older form, which says nothing of what its files hold"
                             : steps_refused(name, v.r.renames, v.r.removals);
  if (!v.refused.empty()) {
    v.kind = FOREIGN;
  } else if (!v.r.whole) {
    v.kind = UNFINISHED;
  } else {
    v.s = survey(v.r);
    // A temporary cut or changed since the commit, and nothing renamed yet:
    // what it holds is not the new file, and the old files are all in place.
    // Part of it in place already, the old files are no longer whole
    // either: neither can be had, and nothing more is moved.
    v.kind = !v.s.any_damaged ? PLAYABLE : v.s.any_done ? STUCK : DAMAGED;
  }
  return v;
}

}  // namespace

bool recover_commit(const std::string& name) {
  const std::string rec = commit_record(name);
  const verdict v = judge(name);
  const record& r = v.r;
  const rename_survey& s = v.s;
  if (v.kind == NO_RECORD) return true;
  if (v.kind == FOREIGN) {
    // Not one of the game's own: it is played in no part, and what it
    // names is left alone.
    dordebug(printable("  Ignored " + rec + ", which would change files it has no business with: " + v.refused));
    notice("Ignored " + rec + ": " + v.refused + ". Nothing it names was changed.");
    return do_remove(rec).empty();
  }
  if (v.kind == UNFINISHED) {
    // The record was never finished, so nothing of the commit took effect.
    for (const planned_rename& step : r.renames) do_remove(step.from);
    const bool gone = do_remove(rec).empty();
    dordebug("  Dropped the unfinished write of " + name);
    return gone;
  }
  // Which new file is not what the record says, and how.
  const std::string what = "its new " + s.first_damaged + (s.damaged_gone ? " is gone" : " was damaged");
  if (v.kind == DAMAGED) {
    const std::string gone = retire_record(rec);
    for (const planned_rename& step : r.renames) do_remove(step.from);
    dordebug("  Dropped the interrupted write of " + name + ": " + what + "; the old files are kept");
    notice("An interrupted write of " + name + " is dropped: " + what + ". " + name + " keeps what was saved before.");
    return gone.empty() || !there(rec);
  }
  if (v.kind == STUCK) {
    // Taking the rest would put a file in place that is not the new one;
    // the record and its temporaries stay for a start that finds the file
    // back, and nothing reads a temporary meanwhile.
    dordebug("  The interrupted write of " + name + " could not be finished: " + what +
             ", and part of it is in place; nothing more of it was changed");
    notice("An interrupted write of " + name + " could not be finished: " + what +
           ", and part of it is in place. Nothing more of it was changed.");
    return false;
  }
  std::set<std::string> changed;
  const std::string fault = play_steps(r.renames, r.removals, changed);
  if (!fault.empty()) {
    dordebug("  The interrupted write of " + name + " could not be finished: " + fault);
    notice("An interrupted write of " + name + " could not be finished (" + fault +
           "). The game tries again when it next starts.");
    return false;
  }
  // Every file is in place.  A record that stays (a folder would not sync,
  // or it would not go) finds every step taken when it is played again.
  std::string settle = sync_folders(changed);
  if (settle.empty()) settle = retire_record(rec);
  if (!settle.empty())
    dordebug("  Finished the interrupted write of " + name + "; its record stays for now: " + settle);
  else
    dordebug("  Finished the interrupted write of " + name);
  return true;
}

bool commit_is_stuck(const std::string& name) { return judge(name).kind == STUCK; }

std::string file_as_committed(const std::string& name, const std::string& path) {
  const verdict v = judge(name);
  // Only a record that recovery would play says where a file is to be:
  // one it refuses or drops leaves every file as it stands.
  if (v.kind != PLAYABLE) return path;
  const record& r = v.r;
  for (size_t i = 0; i < r.renames.size(); i++)
    if (r.renames[i].to == path && there(r.renames[i].from)) return r.renames[i].from;
  for (const std::string& p : r.removals)
    if (p == path) return "";
  return path;
}

int recover_folders() {
  const std::string rec_tail = commit_record(""), tmp_tail = commit_temporary("");
  const std::vector<std::string> folders = own_folders();
  int dealt = 0;
  // The temporaries of a record that could not be played now are what
  // playing it later needs, in whichever folder they are.
  std::set<std::string> needed;
  for (const std::string& folder : folders)
    for (const std::string& path : files_in(folder)) {
      if (!ends_with(path, rec_tail)) continue;
      const std::string name = path.substr(0, path.size() - rec_tail.size());
      if (!is_commit_name(name)) continue;
      if (!recover_commit(name))
        for (const planned_rename& step : read_record(path).renames) needed.insert(step.from);
      dealt++;
    }
  // Whatever temporaries are left belong to no record: a commit stopped
  // before its record was written.
  for (const std::string& folder : folders)
    for (const std::string& path : files_in(folder)) {
      const bool temporary = ends_with(path, tmp_tail) && is_own_file(path.substr(0, path.size() - tmp_tail.size()));
      const bool leftover = std::any_of(older_leftovers().begin(), older_leftovers().end(),
                                        [&](const std::string& p) { return own_name_matches(p, path); });
      if ((temporary || leftover) && !needed.count(path) && do_remove(path).empty()) {
        dordebug("  Removed the leftover " + path);
        dealt++;
      }
    }
  return dealt;
}
