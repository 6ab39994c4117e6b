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
#include <optional>
#include <set>

#include "kit/plainfile.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"

int (*commit_fault)(commit_step step, const std::string& path) = nullptr;

namespace {

// Writes go out in pieces of this size, so a disk that fills part way
// through a file is met at a write, as it is on a real disk.
constexpr size_t CHUNK = 4096;

// Records of the oldest builds begin with the bare word and say nothing of
// what their temporaries hold, so anything standing at a temporary's name
// would be put in place: such a record is taken as foreign.  The next two
// forms carry the size and CRC-32 of each temporary, and the second of them
// gives files second names, known by their size and inode.  This build's
// says what each file holds before its step and after it, and where a moved
// file comes from.  Each form opens with a line of its own, and only under
// it are its steps read: no record of one form is ever taken for another.
const char* const RECORD_START_OLD = "commit";
const char* const RECORD_START_SIZED = "commit 2";
const char* const RECORD_START_LINKED = "commit 3";
const char* const RECORD_START = "commit 4";
const char* const RECORD_END = "end";

// A file up to this size is known by the CRC-32 of all its bytes (every
// portrait, every roster file, every save); a larger one given a second
// name (an officer's long tune) by the CRC-32 of pieces spread through it,
// the first and the last among them, so that what a move costs is in
// officers, not bytes.
constexpr uint64_t WHOLE_CONTENT_MAX = 1024 * 1024;
constexpr int CONTENT_PIECES = 16;
// A record of the game's own lists a few dozen steps, the roster's some
// thousands at most; anything far larger is no record of ours and is not
// read into memory.
constexpr off_t RECORD_MAX = 1 << 20;

int gate(commit_step step, const std::string& path) { return commit_fault ? commit_fault(step, path) : 0; }

// Reads go through the seam while a record is judged (what judging costs
// is counted there), not while a writer reads its own files.
int judging_depth = 0;
struct judging {
  judging() { judging_depth++; }
  ~judging() { judging_depth--; }
};
bool read_refused(const std::string& path) { return judging_depth > 0 && gate(CS_READ, path) != 0; }

std::string why(const std::string& what, int err) { return what + " (" + std::strerror(err) + ")"; }

// A name from a record may hold any byte.  Shown as it stands, a NUL would
// end the line at a name the player owns ("ai/notes" of "ai/notes\0.ai")
// and a line feed would start a line of its own: such bytes show as "?".
std::string printable(std::string text) {
  for (char& c : text)
    if ((unsigned char)c < 32 || c == 127) c = '?';
  return text;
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
      if (read_refused(path)) return false;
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

// What a file holds, as a record gives it: nothing at all, or so many bytes
// with the CRC-32 of all of them or of pieces spread through them.  What an
// older build's record does not say is unknown, and proves nothing.
struct content {
  enum kind_t { UNKNOWN, ABSENT, PRESENT } kind = UNKNOWN;
  uint64_t size = 0;
  bool sampled = false;
  uint32_t crc = 0;
  bool known() const { return kind != UNKNOWN; }
};

content present(uint64_t size, uint32_t crc, bool sampled = false) {
  content c;
  c.kind = content::PRESENT;
  c.size = size;
  c.crc = crc;
  c.sampled = sampled;
  return c;
}

content absent() {
  content c;
  c.kind = content::ABSENT;
  return c;
}

// Whether a file of size bytes is known by pieces of it rather than by all.
bool sampled_size(uint64_t size) { return size > WHOLE_CONTENT_MAX; }

// Where the k-th piece of a file of size bytes starts.
uint64_t piece_at(uint64_t size, int k) { return (size - CHUNK) * (uint64_t)k / (CONTENT_PIECES - 1); }

// The CRC-32 of the pieces of the open file fd of size bytes, read through
// the seam a piece at a time.
bool sampled_crc_of_open(int fd, const std::string& path, uint64_t size, uint32_t& crc) {
  uLong sum = crc32(0L, Z_NULL, 0);
  char buf[CHUNK];
  for (int k = 0; k < CONTENT_PIECES; k++) {
    const uint64_t at = piece_at(size, k);
    size_t got = 0;
    while (got < CHUNK) {
      if (read_refused(path)) return false;
      const ssize_t n = pread(fd, buf + got, CHUNK - got, (off_t)(at + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += (size_t)n;
    }
    sum = crc32(sum, reinterpret_cast<const Bytef*>(buf), (uInt)CHUNK);
  }
  crc = (uint32_t)sum;
  return true;
}

bool same_stat(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The CRC-32 of the regular file path, which must be the file seen as
// seen (when given) and hold size bytes, all of them or its pieces: false
// when it is anything else, or is changed (cut, written, replaced) while it
// is read.
bool read_crc(const std::string& path, uint64_t size, bool sampled, uint32_t& crc, const struct stat* seen = nullptr) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat before, after;
  bool ok = fstat(fd, &before) == 0 && S_ISREG(before.st_mode) && (uint64_t)before.st_size == size &&
            (!seen || same_stat(before, *seen));
  if (ok) ok = sampled ? sampled_crc_of_open(fd, path, size, crc) : crc_of_open(fd, path, size, crc);
  ok = ok && fstat(fd, &after) == 0 && same_stat(before, after);
  close(fd);
  return ok;
}

// What path holds now, in the form its size calls for: for a writer, which
// reads its own files.  Unknown when it cannot be read.
content content_of_file(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? absent() : content();
  if (!S_ISREG(st.st_mode)) return content();
  const bool sampled = sampled_size((uint64_t)st.st_size);
  uint32_t crc = 0;
  if (!read_crc(path, (uint64_t)st.st_size, sampled, crc, &st)) return content();
  return present((uint64_t)st.st_size, crc, sampled);
}

// Whether path, as a writer sees it, holds exactly bytes.
bool holds_bytes(const std::string& path, const std::string& bytes) {
  off_t size = 0;
  if (!is_plain(path, &size) || (uint64_t)size != bytes.size()) return false;
  std::string there_now;
  return read_plain(path, there_now, bytes.size() + 1, nullptr, false) && there_now == bytes;
}

// Whether two regular files, each the only name of its bytes, hold the
// same bytes: compared by their pieces first, so that two long tunes of one
// length that differ cost a few pieces, not their length.
bool same_bytes(const std::string& a, const std::string& b) {
  off_t sa = 0, sb = 0;
  if (!is_plain(a, &sa) || !is_plain(b, &sb) || sa != sb) return false;
  const uint64_t size = (uint64_t)sa;
  if (sampled_size(size)) {
    uint32_t ca = 0, cb = 0;
    if (!read_crc(a, size, true, ca) || !read_crc(b, size, true, cb) || ca != cb) return false;
  }
  const int fa = open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  const int fb = open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  bool same = fa >= 0 && fb >= 0;
  char ba[CHUNK], bb[CHUNK];
  for (uint64_t at = 0; same && at < size;) {
    const size_t want = (size_t)std::min<uint64_t>(CHUNK, size - at);
    same = pread(fa, ba, want, (off_t)at) == (ssize_t)want && pread(fb, bb, want, (off_t)at) == (ssize_t)want &&
           std::memcmp(ba, bb, want) == 0;
    at += want;
  }
  if (fa >= 0) close(fa);
  if (fb >= 0) close(fb);
  return same;
}

// What a file holds, on a line of the record: "none", "?" for what an
// older form left unsaid, the size and CRC-32 of all its bytes, or the size
// and the CRC-32 of its pieces followed by "part".
std::string content_line(const content& c) {
  if (c.kind == content::ABSENT) return "none";
  if (c.kind == content::UNKNOWN) return "?";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%" PRIu64 " %08" PRIx32 "%s", c.size, c.crc, c.sampled ? " part" : "");
  return buf;
}

bool parse_size_line(const std::string& line, uint64_t& size, uint32_t& crc) {
  const size_t blank = line.find(' ');
  if (blank == std::string::npos || blank == 0 || blank > 19 || line.size() != blank + 9) return false;
  for (size_t i = 0; i < line.size(); i++)
    if (i != blank && !(i < blank ? std::isdigit((unsigned char)line[i]) : std::isxdigit((unsigned char)line[i])))
      return false;
  errno = 0;
  size = std::strtoull(line.substr(0, blank).c_str(), nullptr, 10);
  crc = (uint32_t)std::strtoul(line.substr(blank + 1).c_str(), nullptr, 16);
  return errno == 0;
}

bool parse_content_line(const std::string& line, content& c) {
  if (line == "none") {
    c = absent();
    return true;
  }
  if (line == "?") {
    c = content();
    return true;
  }
  const std::string tail = " part";
  const bool sampled = line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  uint64_t size = 0;
  uint32_t crc = 0;
  if (!parse_size_line(sampled ? line.substr(0, line.size() - tail.size()) : line, size, crc)) return false;
  // Pieces are taken only of a file larger than any known whole.
  if (sampled && !sampled_size(size)) return false;
  c = present(size, crc, sampled);
  return true;
}

bool parse_decimal(const std::string& text, uint64_t& value) {
  const auto digit = [](char c) { return std::isdigit((unsigned char)c) != 0; };
  if (text.empty() || text.size() > 20 || !std::all_of(text.begin(), text.end(), digit)) return false;
  errno = 0;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0;
}

// An older build's second name: the size and inode of its file.
bool parse_id_line(const std::string& line, uint64_t& size, uint64_t& ino) {
  const size_t blank = line.find(' ');
  return blank != std::string::npos && parse_decimal(line.substr(0, blank), size) &&
         parse_decimal(line.substr(blank + 1), ino);
}

// One step of a record.  A put takes its temporary into its file; a move
// does the same with a temporary made from another of the commit's files,
// its source (a second name of it, or a copy); a removal takes its file
// away.  fresh is what the file holds after the step, before what it held
// when the commit was made.
struct step {
  enum kind_t { PUT, MOVE, REMOVE } kind = PUT;
  std::string temp, to, source;
  content fresh, before;
  // An older build's second name, known by size and inode only.
  bool old_link = false;
  uint64_t old_size = 0, old_ino = 0;
  bool renames() const { return kind != REMOVE; }
};

struct record {
  // The renames first, in the order they are taken, then the removals.
  std::vector<step> steps;
  // Of the oldest builds' form, without sizes.
  bool old_form = false;
  bool whole = false;
  // The file could not be read as a record at all (a link, a folder,
  // something far too large).
  bool unreadable = false;
};

std::string record_text(const std::vector<step>& steps) {
  std::string s = std::string(RECORD_START) + "\n";
  for (const step& t : steps)
    if (t.kind == step::PUT)
      s += "put\n" + t.temp + "\n" + t.to + "\n" + content_line(t.fresh) + "\n" + content_line(t.before) + "\n";
    else if (t.kind == step::MOVE)
      s += "move\n" + t.source + "\n" + t.temp + "\n" + t.to + "\n" + content_line(t.fresh) + "\n" +
           content_line(t.before) + "\n";
    else
      s += "remove\n" + t.to + "\n" + content_line(t.before) + "\n";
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
  if (lines.empty()) return r;
  const std::string& start = lines[0];
  if (start != RECORD_START && start != RECORD_START_LINKED && start != RECORD_START_SIZED &&
      start != RECORD_START_OLD)
    return r;
  r.old_form = start == RECORD_START_OLD;
  const bool current = start == RECORD_START, linked = start == RECORD_START_LINKED;
  const size_t rename_lines = current ? 5 : r.old_form ? 3 : 4;
  // The removals come after every rename, as they are taken.
  bool removing = false;
  size_t i = 1;
  while (i < lines.size()) {
    const std::string& word = lines[i];
    if (word == RECORD_END) {
      r.whole = i + 1 == lines.size() && at == text.size();
      return r;
    }
    step t;
    if (!removing && (current ? word == "put" : word == "rename") && i + rename_lines - 1 < lines.size()) {
      t.temp = lines[i + 1];
      t.to = lines[i + 2];
      if (current && !(parse_content_line(lines[i + 3], t.fresh) && t.fresh.kind == content::PRESENT &&
                       !t.fresh.sampled && parse_content_line(lines[i + 4], t.before)))
        break;
      if (!current && !r.old_form) {
        uint64_t size = 0;
        uint32_t crc = 0;
        if (!parse_size_line(lines[i + 3], size, crc)) break;
        t.fresh = present(size, crc);
      }
      i += rename_lines;
    } else if (!removing && current && word == "move" && i + 5 < lines.size()) {
      t.kind = step::MOVE;
      t.source = lines[i + 1];
      t.temp = lines[i + 2];
      t.to = lines[i + 3];
      if (!parse_content_line(lines[i + 4], t.fresh) || t.fresh.kind != content::PRESENT ||
          !parse_content_line(lines[i + 5], t.before))
        break;
      i += 6;
    } else if (!removing && linked && word == "link" && i + 4 < lines.size()) {
      t.kind = step::MOVE;
      t.old_link = true;
      t.source = lines[i + 1];
      t.temp = lines[i + 2];
      t.to = lines[i + 3];
      if (!parse_id_line(lines[i + 4], t.old_size, t.old_ino)) break;
      i += 5;
    } else if (word == "remove" && i + (current ? 2 : 1) < lines.size()) {
      removing = true;
      t.kind = step::REMOVE;
      t.to = lines[i + 1];
      if (current && !parse_content_line(lines[i + 2], t.before)) break;
      i += current ? 3 : 2;
    } else {
      break;
    }
    // A source that is no name at all would make a move a put.
    if (t.kind == step::MOVE && t.source.empty()) break;
    r.steps.push_back(t);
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

// Whether the commit named name may move from to to: both files of one
// kind that the commit moves, and not one file.
bool may_move(const std::string& name, const std::string& from, const std::string& to) {
  const own_file* source = commit_file(name, from);
  const own_file* target = commit_file(name, to);
  return from != to && source && target && *source->moves && std::strcmp(source->moves, target->moves) == 0;
}

// Whether what a record says a file of the family holds may be judged: a
// size the game keeps, or pieces, which cost the same at any size.
bool judgeable(const content& c, const own_file& file) {
  return c.kind != content::PRESENT || c.sampled || c.size <= most_kept(file);
}

// Why the commit named name may not take these steps, "" when it may: every
// rename takes a temporary into the name it stands for and every removal
// is of a file, each one a file a commit of that very name writes (and,
// for a removal, one that some writer of it removes), each named once, no
// more steps than such a commit has files and none larger than the game
// keeps under its name, and no name in it is a link (a folder of the game's
// that is a link is followed, as the writers follow it).  A moved file comes
// from a file of the same kind that the commit moves, that no earlier step
// has replaced and that no other step moves: the writer makes no other, and
// only so is its source still there, unchanged, whenever the record is
// played again.  A record on disk is held to this as much as the game's own
// writers are, so that none they write is ever refused; and what a record
// may cost to judge is bounded before anything of it is read.
std::string steps_refused(const std::string& name, const std::vector<step>& steps) {
  if (!is_commit_name(name)) return name + " is not a file the game writes";
  if (steps.size() > (size_t)commit_most_steps(name)) return "it takes more steps than a write of " + name + " has files";
  std::set<std::string> named;
  const auto own = [&](const std::string& p, const own_file** file) -> std::string {
    if (bad_name(p)) return "the name " + p + " is not one of the game's";
    if (!(*file = commit_file(name, p))) return p + " is not a file a write of " + name + " makes";
    if (!named.insert(p).second) return p + " is named twice";
    if (is_link(p)) return p + " is a link";
    return "";
  };
  // The files earlier steps replace, and those moved.
  std::set<std::string> replaced, moved;
  for (const step& t : steps) {
    const own_file* file = nullptr;
    std::string fault = own(t.to, &file);
    if (fault.empty() && !judgeable(t.before, *file)) fault = "what " + t.to + " held is larger than any the game keeps";
    if (fault.empty() && t.kind == step::REMOVE && !file->removable) fault = t.to + " is a file the game never removes";
    if (fault.empty() && t.renames()) {
      if (t.temp != commit_temporary(t.to))
        fault = t.temp + " is not the temporary of " + t.to;
      else if (is_link(t.temp))
        fault = t.temp + " is a link";
      else if (t.fresh.size > most_kept(*file) || t.old_size > most_kept(*file))
        fault = t.to + " would be larger than any the game keeps";
    }
    if (fault.empty() && t.kind == step::MOVE) {
      if (bad_name(t.source))
        fault = "the name " + t.source + " is not one of the game's";
      else if (!may_move(name, t.source, t.to))
        fault = t.to + " is never made from " + t.source + " by a write of " + name;
      else if (replaced.count(t.source))
        fault = t.source + " is replaced before it is given a second name";
      else if (!moved.insert(t.source).second)
        fault = t.source + " is given a second name twice";
      else if (is_link(t.source))
        fault = t.source + " is a link";
    }
    replaced.insert(t.to);
    if (!fault.empty()) return fault;
  }
  return "";
}

// Carries out what is left of a whole record whose every temporary stands:
// a rename whose temporary is gone was done before.  "" once every step is
// taken; the folders they changed are added to folders, to be synced.
std::string play_steps(const std::vector<step>& steps, std::set<std::string>& folders) {
  for (const step& t : steps) {
    folders.insert(folder_of(t.to));
    if (!t.renames() || !there(t.temp)) continue;
    const std::string fault = do_rename(t.temp, t.to);
    if (!fault.empty()) return fault;
  }
  for (const step& t : steps) {
    if (t.renames()) continue;
    const std::string fault = do_remove(t.to);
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

std::string (*describe_lost_file)(const std::string& path) = nullptr;

namespace {

// What recovery has to tell the player: its words, and the files it lost,
// described only when the notices are taken, once the files they belong
// to (the roster) have been read.
struct told {
  std::string text;
  std::vector<std::string> lost;
};

std::vector<told>& notices() {
  static std::vector<told> list;
  return list;
}

// Told to the player as well as logged.  A run that keeps meeting bad
// records keeps only the latest few.
void notice(const std::string& text, const std::vector<std::string>& lost = {}) {
  std::vector<told>& n = notices();
  if (n.size() >= 8) n.erase(n.begin());
  n.push_back({printable(text), lost});
}

}  // namespace

std::vector<std::string> take_recovery_notices() {
  std::vector<told> taken;
  taken.swap(notices());
  std::vector<std::string> n;
  for (const told& t : taken) {
    std::string text = t.text;
    for (size_t k = 0; k < t.lost.size(); k++) {
      const std::string described = describe_lost_file ? describe_lost_file(t.lost[k]) : "";
      text += (k == 0 ? " Lost: " : "; ") + (described.empty() ? t.lost[k] : described);
      if (k + 1 == t.lost.size()) text += ".";
    }
    n.push_back(printable(text));
  }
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

// Whether an earlier call of this commit has a step for path.
bool _commit::touched(const std::string& path) const {
  return std::any_of(renames_.begin(), renames_.end(), [&](const rename_step& r) { return r.to == path; }) ||
         std::find(removals_.begin(), removals_.end(), path) != removals_.end();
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
  // The bytes already there: a step would change nothing.
  if (!touched(path) && holds_bytes(path, bytes)) return true;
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
  // What it holds, for the record: the step is known by it, never by its size.
  uint32_t crc = 0;
  const bool sampled = sampled_size((uint64_t)st.st_size);
  if (ok && !err) {
    ok = sampled ? sampled_crc_of_open(fd, from, (uint64_t)st.st_size, crc)
                 : crc_of_open(fd, from, (uint64_t)st.st_size, crc);
    struct stat after;
    ok = ok && fstat(fd, &after) == 0 && same_stat(st, after);
  }
  close(fd);
  if (!ok) return false;
  if (!err) {
    unlink(step.from.c_str());
    err = gate(CS_LINK, step.from);
    if (!err && link(from.c_str(), step.from.c_str()) != 0) err = errno;
  }
  struct stat made;
  // (The link itself changes the file's ctime, nothing else.)
  if (!err && (lstat(step.from.c_str(), &made) != 0 || made.st_dev != st.st_dev || made.st_ino != st.st_ino ||
               made.st_nlink != 2 || made.st_size != st.st_size || made.st_mtim.tv_sec != st.st_mtim.tv_sec ||
               made.st_mtim.tv_nsec != st.st_mtim.tv_nsec)) {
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
  step.linked = true;
  step.size = (uint64_t)st.st_size;
  step.crc = crc;
  step.sampled = sampled;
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
  // Two officers with one tune: the move changes nothing.
  if (!touched(to) && same_bytes(from, to)) return true;
  rename_step& step = step_for(to);
  if (link_into(from, step)) return true;
  const std::string fault = copy_whole(from, step.from, most, step.size, step.crc);
  if (!fault.empty()) {
    fail(fault);
    return false;
  }
  // Copied from one of the commit's own files, it is a move all the same:
  // recovery may make it again from there.
  if (may_move(name_, from, to) &&
      std::none_of(renames_.begin(), renames_.end(), [&](const rename_step& r) { return r.to == from; }))
    step.source = from;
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

namespace {

// What a file holds before its step, in a form that tells it from what it
// holds after: where the two are of one size and alike in the pieces the
// record would give, both are given whole (a rare cost, in bytes).  What
// cannot be so told, or is larger than the game keeps under the name, is
// left unsaid, and the step counts as a change whenever its new bytes stand.
void tell_apart(const std::string& name, step& t) {
  t.before = content_of_file(t.to);
  const own_file* file = commit_file(name, t.to);
  if (file && !judgeable(t.before, *file)) t.before = content();
  if (t.kind == step::REMOVE || t.before.kind != content::PRESENT || t.before.size != t.fresh.size) return;
  if (!t.before.sampled && !t.fresh.sampled) return;
  // The new bytes, in the form of the old.
  const std::string& holder = t.kind == step::MOVE ? t.source : t.temp;
  uint32_t crc = 0;
  if (!read_crc(holder, t.fresh.size, true, crc) || crc != t.before.crc) return;
  content whole_before, whole_fresh = t.fresh;
  if (read_crc(t.to, t.before.size, false, crc)) whole_before = present(t.before.size, crc);
  if (t.fresh.sampled && read_crc(holder, t.fresh.size, false, crc)) whole_fresh = present(t.fresh.size, crc);
  t.before = whole_before.kind == content::PRESENT && !whole_fresh.sampled && file && judgeable(whole_before, *file)
                 ? whole_before
                 : content();
  t.fresh = whole_fresh;
}

// The commit has happened.  Refused before anything of it is in place, it
// is undone, and the old files are truly kept; once a step has been taken
// it is carried through, now or, should that fail, when it is next
// recovered.
commit_outcome take_effect(const std::string& name, const std::string& rec, const std::vector<step>& steps,
                           std::string& fault_) {
  std::string trouble;
  bool taken = false;
  for (const step& t : steps) {
    trouble = t.renames() ? do_rename(t.temp, t.to) : do_remove(t.to);
    // A rename the system reports as failed may still have been made.
    taken = taken || trouble.empty() || (t.renames() && !there(t.temp));
    if (!trouble.empty()) break;
  }
  if (!trouble.empty() && !taken) {
    // Without its record nothing will ever take the commit into effect;
    // its temporaries can then go too.
    const std::string undo = retire_record(rec);
    if (undo.empty() || !there(rec)) {
      for (const step& t : steps)
        if (t.renames()) do_remove(t.temp);
      fault_ = trouble;
      dordebug("  " + name + ": " + trouble + "; nothing of it was changed");
      return COMMIT_FAILED;
    }
    dordebug("  " + name + ": " + trouble + ", and its record cannot be taken back: " + undo);
  }
  if (!trouble.empty()) {
    // A second pass takes what the first could not.  Failing that, the
    // files are part old and part new until the record is played again
    // (at the next start, or before they are next read or written).
    dordebug("  " + name + ": " + trouble + "; trying again");
    std::set<std::string> changed;
    trouble = play_steps(steps, changed);
    if (!trouble.empty()) {
      fault_ = trouble + "; it is finished when the game next starts";
      dordebug("  " + name + ": " + fault_);
      return COMMIT_PENDING;
    }
  }
  // Every new file is in place.  A record that stays (its folder would not
  // sync, or it would not go) is spent: played again it finds every step
  // taken, and the next write of the name or the next start removes it.
  std::set<std::string> targets;
  for (const step& t : steps) targets.insert(folder_of(t.to));
  std::string settle = sync_folders(targets);
  if (!settle.empty()) settle = sync_folders(targets);
  if (settle.empty()) {
    settle = do_remove(rec);
    if (!settle.empty()) settle = do_remove(rec);
  }
  if (!settle.empty()) dordebug("  " + name + " is saved; its record stays for now: " + settle);
  return COMMIT_DONE;
}

}  // namespace

commit_outcome _commit::finish() {
  if (done_) return outcome_;
  // The caller says what failed, in its own words (or, for the per-turn
  // debug save, not at all).
  const auto give_up = [&]() {
    abandon();
    return COMMIT_FAILED;
  };
  if (failed()) return give_up();

  // A removal of a file that is not there changes nothing.
  removals_.erase(std::remove_if(removals_.begin(), removals_.end(), [](const std::string& p) { return !there(p); }),
                  removals_.end());
  std::vector<step> steps;
  for (const rename_step& r : renames_) {
    step t;
    t.kind = r.source.empty() ? step::PUT : step::MOVE;
    t.temp = r.from;
    t.to = r.to;
    t.source = r.source;
    t.fresh = present(r.size, r.crc, r.sampled);
    steps.push_back(t);
  }
  for (const std::string& p : removals_) {
    step t;
    t.kind = step::REMOVE;
    t.to = p;
    steps.push_back(t);
  }
  // What would make a rename or removal fail once the record is down is
  // looked for before: a folder standing where a file is to go, a file the
  // system will not let go.  And the record must be one that recovery
  // plays, or a stop in the middle would leave the files mixed.
  fail(steps_refused(name_, steps));
  for (const rename_step& r : renames_) {
    if (is_folder(r.to)) fail(r.to + " is a folder");
    if (held_unchangeable(r.to)) fail(r.to + " cannot be replaced: the system holds it unchangeable");
  }
  for (const std::string& p : removals_) {
    if (is_folder(p)) fail(p + " is a folder");
    if (held_unchangeable(p)) fail(p + " cannot be removed: the system holds it unchangeable");
  }
  if (failed()) return give_up();
  if (steps.empty()) {
    // Every file holds its new bytes already.
    done_ = true;
    outcome_ = COMMIT_DONE;
    return outcome_;
  }
  for (step& t : steps) tell_apart(name_, t);

  std::set<std::string> written;
  for (const rename_step& r : renames_) written.insert(folder_of(r.from));
  // The temporaries must be on disk under their names before a record
  // that names them is.
  fail(sync_folders(written));
  if (failed()) return give_up();

  const std::string rec = commit_record(name_);
  std::string fault = write_whole(rec, record_text(steps));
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
  outcome_ = take_effect(name_, rec, steps, fault_);
  return outcome_;
}

namespace {

// The files a record names (its files, their temporaries and the files
// moved from), as they stand: which of them may be taken to hold anything,
// and what each holds, read at most once in each form.  A file may be
// taken only when it is a regular file every name of which is one of
// these: a file with a name elsewhere is never put in place, nor taken for
// a step's new file.
class file_pool {
 public:
  void add(const std::string& path, uint64_t cap) {
    if (files_.count(path)) return;
    entry& e = files_[path];
    e.cap = cap;
    e.there = lstat(path.c_str(), &e.st) == 0;
    order_.push_back(path);
    ready_ = false;
  }
  bool there(const std::string& path) { return entry_of(path).there; }
  // Whether path holds c.  Nothing is known to hold what a record does not say.
  bool holds(const std::string& path, const content& c) {
    entry& e = entry_of(path);
    if (c.kind == content::ABSENT) return !e.there;
    if (c.kind != content::PRESENT || !usable(e) || (uint64_t)e.st.st_size != c.size) return false;
    // A whole reading is bounded by what the game keeps under the name; a
    // reading of pieces costs the same at any size.
    if (!c.sampled && c.size > e.cap) return false;
    std::optional<uint32_t>& crc = c.sampled ? e.sampled : e.whole;
    if (!e.read[c.sampled]) {
      e.read[c.sampled] = true;
      uint32_t found = 0;
      if (read_crc(path, c.size, c.sampled, found, &e.st)) crc = found;
    }
    return crc && *crc == c.crc;
  }
  // A file of these that holds c, the ones in prefer looked at first; "".
  std::string find(const content& c, const std::vector<std::string>& prefer) {
    if (c.kind != content::PRESENT) return "";
    for (const std::string& p : prefer)
      if (files_.count(p) && holds(p, c)) return p;
    for (const std::string& p : order_)
      if (holds(p, c)) return p;
    return "";
  }
  // The file as it was seen: what is put in place must still be it.
  bool unchanged(const std::string& path) const {
    const auto it = files_.find(path);
    struct stat now;
    return it != files_.end() && it->second.there && lstat(path.c_str(), &now) == 0 && same_stat(now, it->second.st);
  }

 private:
  struct entry {
    bool there = false;
    struct stat st {};
    uint64_t cap = 0;
    bool read[2] = {false, false};
    std::optional<uint32_t> whole, sampled;
    bool usable = false;
  };
  entry& entry_of(const std::string& path) {
    if (!ready_) count_names();
    static entry nothing;
    auto it = files_.find(path);
    return it == files_.end() ? nothing : it->second;
  }
  bool usable(const entry& e) const { return e.usable; }
  void count_names() {
    std::map<std::pair<dev_t, ino_t>, nlink_t> names;
    for (auto& [path, e] : files_)
      if (e.there && S_ISREG(e.st.st_mode)) names[{e.st.st_dev, e.st.st_ino}]++;
    for (auto& [path, e] : files_)
      e.usable = e.there && S_ISREG(e.st.st_mode) && e.st.st_nlink == names[{e.st.st_dev, e.st.st_ino}];
    ready_ = true;
  }
  std::map<std::string, entry> files_;
  std::vector<std::string> order_;
  bool ready_ = false;
};

// What a record found on disk is, judged alike before a file of its
// commit is read and when a reader asks which file holds what.
enum verdict_kind { NO_RECORD, FOREIGN, UNFINISHED, PLAY, DROP, FINISH, UNDO, SETTLE };

// What becomes of one of the record's files.
struct plan_item {
  std::string path;
  enum { KEEP, FROM, REMOVE } what = KEEP;
  std::string from;  // the file holding what it is to hold
  content want;
  bool lost = false;
};

struct verdict {
  verdict_kind kind = NO_RECORD;
  std::string refused;  // why a foreign record is not the game's
  record r;
  std::vector<plan_item> plan;
  // The first new file that is not to be had, and whether its temporary is
  // gone (rather than holding other bytes).
  std::string missing;
  bool missing_gone = false;
  // The missing file is one the write keeps as it is, not one it makes.
  bool missing_source = false;
  // The files as they were judged: what is put in place must still be
  // what was judged, never a file cut or changed since.
  file_pool pool;
};

// What each of a record's files holds before the commit and after it.
struct file_role {
  const step* target = nullptr;   // the step that writes or removes it
  const step* moved_from = nullptr;  // the first move whose source it is
  content old_bytes, new_bytes;
};

// An older build's second name says only its file's size and inode: what
// it holds is known while its two names still stand (under its temporary
// or its file), or its file has the inode it gave, or its source stands
// untouched by any step.
void derive_old_link(step& t, file_pool& pool, const std::set<std::string>& targets) {
  struct stat a, b;
  std::string holder;
  const auto two_names = [&](const std::string& p) {
    return lstat(p.c_str(), &a) == 0 && lstat(t.source.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
           a.st_dev == b.st_dev && a.st_nlink == 2 && (uint64_t)a.st_size == t.old_size;
  };
  if (two_names(t.temp))
    holder = t.temp;
  else if (two_names(t.to))
    holder = t.to;
  else if (lstat(t.to.c_str(), &a) == 0 && (uint64_t)a.st_ino == t.old_ino && (uint64_t)a.st_size == t.old_size)
    holder = t.to;
  else if (!targets.count(t.source) && lstat(t.source.c_str(), &b) == 0 && (uint64_t)b.st_size == t.old_size)
    holder = t.source;
  if (holder.empty()) return;
  const bool sampled = sampled_size(t.old_size);
  uint32_t crc = 0;
  if (!read_crc(holder, t.old_size, sampled, crc)) return;
  // Taken only from a file whose every name is the record's.
  const content found = present(t.old_size, crc, sampled);
  if (pool.holds(holder, found)) t.fresh = found;
}

verdict judge(const std::string& name) {
  const judging reads_counted;
  verdict v;
  const std::string rec = commit_record(name);
  if (!there(rec)) return v;
  v.r = read_record(rec);
  v.refused = v.r.unreadable ? rec + " is not a plain file of a size a record has"
              : v.r.old_form ? "it is of an older form, which says nothing of what its files hold"
                             : steps_refused(name, v.r.steps);
  if (!v.refused.empty()) {
    v.kind = FOREIGN;
    return v;
  }
  if (!v.r.whole) {
    v.kind = UNFINISHED;
    return v;
  }
  std::vector<step>& steps = v.r.steps;
  file_pool& pool = v.pool;
  std::set<std::string> targets;
  for (const step& t : steps) {
    const own_file* f = commit_file(name, t.to);
    const uint64_t cap = f ? most_kept(*f) : 0;
    pool.add(t.to, cap);
    if (t.renames()) pool.add(t.temp, cap);
    if (t.kind == step::MOVE) pool.add(t.source, cap);
    targets.insert(t.to);
  }
  for (step& t : steps)
    if (t.old_link) derive_old_link(t, pool, targets);

  // The game takes the steps in the record's order: one taken, every one
  // before it was.  An older build's step that says nothing of its bytes
  // is known so, never by its size.
  size_t taken_before = 0;
  for (size_t k = 0; k < steps.size(); k++) {
    const step& t = steps[k];
    const bool taken = t.kind == step::REMOVE ? t.before.kind == content::PRESENT && !pool.there(t.to)
                                              : !pool.there(t.temp) && pool.holds(t.to, t.fresh) &&
                                                    !pool.holds(t.to, t.before);
    if (taken) taken_before = k;
  }
  std::set<const step*> taken_in_order;
  for (size_t k = 0; k < taken_before; k++)
    if (!steps[k].fresh.known() && steps[k].renames() && !pool.there(steps[k].temp)) taken_in_order.insert(&steps[k]);

  // A step whose temporary stands was not taken; one whose file holds its
  // new bytes and not its old was.
  bool changed = false, every_temporary = true;
  for (const step& t : steps) {
    if (t.kind == step::REMOVE) {
      changed |= t.before.kind == content::PRESENT && !pool.there(t.to);
      continue;
    }
    if (pool.there(t.temp)) {
      if (every_temporary && !pool.holds(t.temp, t.fresh)) {
        every_temporary = false;
        v.missing = t.to;
        v.missing_gone = false;
      }
      continue;
    }
    const bool taken = taken_in_order.count(&t) || (pool.holds(t.to, t.fresh) && !pool.holds(t.to, t.before));
    changed |= taken;
    if (!taken && every_temporary) {
      every_temporary = false;
      v.missing = t.to;
      v.missing_gone = true;
    }
  }
  // A moved file that no step replaces stays as it is: it must still be
  // there, holding what it held, for the write to be played as it was made.
  for (const step& t : steps)
    if (every_temporary && t.kind == step::MOVE && !targets.count(t.source) && !pool.holds(t.source, t.fresh)) {
      every_temporary = false;
      v.missing = t.source;
      v.missing_source = true;
    }
  if (!changed && every_temporary) {
    // Whole, and nothing of it taken yet: played as it was made.
    v.kind = PLAY;
    return v;
  }

  // Every file's bytes before and after.
  std::map<std::string, file_role> roles;
  std::vector<std::string> order;
  const auto role = [&](const std::string& p) -> file_role& {
    if (!roles.count(p)) order.push_back(p);
    return roles[p];
  };
  for (const step& t : steps) {
    file_role& r = role(t.to);
    r.target = &t;
    if (t.kind == step::MOVE) {
      file_role& s = role(t.source);
      if (!s.moved_from) s.moved_from = &t;
    }
  }
  for (auto& [path, r] : roles) {
    if (r.target) {
      r.new_bytes = r.target->kind == step::REMOVE ? absent() : r.target->fresh;
      r.old_bytes = r.target->before;
      if (!r.old_bytes.known() && r.moved_from) r.old_bytes = r.moved_from->fresh;
    } else {
      r.new_bytes = r.old_bytes = r.moved_from->fresh;
    }
  }
  const auto temporary = [](const std::string& p) { return commit_temporary(p); };
  const auto can_have = [&](const file_role& r, const std::string& p, bool fresh) {
    if (fresh && taken_in_order.count(r.target)) return true;
    const content& want = fresh ? r.new_bytes : r.old_bytes;
    return want.kind == content::ABSENT || pool.holds(temporary(p), want) || pool.holds(p, want) ||
           !pool.find(want, {}).empty();
  };
  const auto all_to_be_had = [&](bool fresh) {
    for (const std::string& p : order)
      if (!can_have(roles[p], p, fresh)) return false;
    return true;
  };
  bool fresh = false;
  if (!changed) {
    // Nothing of it is in place: the old files are kept.
    v.kind = DROP;
  } else if (all_to_be_had(true)) {
    v.kind = FINISH;
    fresh = true;
  } else if (all_to_be_had(false)) {
    v.kind = UNDO;
  } else {
    // The files go with the commit's own file, as it stands.
    v.kind = SETTLE;
    const auto own = roles.find(name);
    fresh = own == roles.end() ? true : pool.holds(name, own->second.new_bytes);
  }
  // What stopped it being finished: the first new file not to be had.
  if (v.kind == UNDO || v.kind == SETTLE)
    for (const std::string& p : order)
      if (!can_have(roles[p], p, true)) {
        v.missing = p;
        v.missing_gone = !pool.there(temporary(p));
        break;
      }

  for (const std::string& p : order) {
    const file_role& r = roles[p];
    plan_item item;
    item.path = p;
    item.want = fresh ? r.new_bytes : r.old_bytes;
    // Dropped, a file that stands was never touched; carried through, one
    // whose step was taken holds what it is to.
    if ((v.kind == DROP && pool.there(p)) || (fresh && taken_in_order.count(r.target))) {
      v.plan.push_back(item);
      continue;
    }
    if (item.want.kind == content::PRESENT && pool.holds(temporary(p), item.want)) {
      item.what = plan_item::FROM;
      item.from = temporary(p);
      v.plan.push_back(item);
      continue;
    }
    if (!item.want.known() || pool.holds(p, item.want)) {
      v.plan.push_back(item);
      continue;
    }
    if (item.want.kind == content::ABSENT) {
      item.what = plan_item::REMOVE;
      v.plan.push_back(item);
      continue;
    }
    item.from = pool.find(item.want, {p});
    if (!item.from.empty()) {
      item.what = plan_item::FROM;
      v.plan.push_back(item);
      continue;
    }
    // What it is to hold is lost.  Holding what went with another file (a
    // moved file's other bytes), it must not stand under this name: those
    // bytes are kept where they belong, or were to go.  Anything else (its
    // own other bytes, or what no record knows) is left as it stands.
    item.lost = v.kind != DROP;
    const step* t = r.target;
    if (t && t->kind == step::MOVE && pool.holds(p, fresh ? t->before : t->fresh)) item.what = plan_item::REMOVE;
    v.plan.push_back(item);
  }
  return v;
}

// Makes a file of the commit hold what from holds, under its temporary:
// a second name of it where that is to be the file's only other name once
// everything is in place, else a copy.
std::string stage(const std::string& from, const std::string& temp, const content& want, bool link_it) {
  const judging reads_counted;
  do_remove(temp);
  std::string fault;
  if (link_it) {
    int err = gate(CS_LINK, temp);
    if (!err && link(from.c_str(), temp.c_str()) != 0) err = errno;
    if (!err) return "";
  }
  uint64_t size = 0;
  uint32_t crc = 0;
  fault = copy_whole(from, temp, want.size, size, crc);
  if (fault.empty() && (size != want.size || (!want.sampled && crc != want.crc))) fault = from + " changed while it was read";
  if (fault.empty() && want.sampled && !(read_crc(temp, want.size, true, crc) && crc == want.crc))
    fault = from + " changed while it was read";
  if (!fault.empty()) do_remove(temp);
  return fault;
}

// Carries a judged record through to the files its verdict calls for.
// "" once every file is as planned and the record is gone.
std::string carry_out(const std::string& name, const verdict& v) {
  const std::string rec = commit_record(name);
  std::set<std::string> folders;
  std::string fault;
  if (v.kind == PLAY) {
    for (const step& t : v.r.steps)
      if (fault.empty() && t.renames() && there(t.temp) && !v.pool.unchanged(t.temp))
        fault = t.temp + " changed while the write of " + name + " was being finished";
    if (fault.empty()) fault = play_steps(v.r.steps, folders);
  } else {
    // First every file that is to be had is laid under its temporary, so
    // that nothing it comes from is gone before it is taken; a temporary
    // that another file is to come from waits until that one is laid.
    // A file that stands as it is once everything is in place, or a
    // temporary taken in: a second name of it would outlast the write.
    const auto stays = [&](const std::string& p) {
      for (const plan_item& i : v.plan) {
        if (i.path == p) return i.what == plan_item::KEEP;
        if (i.what == plan_item::FROM && i.from == p && commit_temporary(i.path) == p) return true;
      }
      return false;
    };
    std::multiset<std::string> needed;
    std::set<std::string> laid;
    for (const plan_item& i : v.plan)
      if (i.what == plan_item::FROM && i.from != commit_temporary(i.path)) needed.insert(i.from);
    for (bool progress = true; progress && fault.empty();) {
      progress = false;
      for (const plan_item& i : v.plan) {
        if (i.what != plan_item::FROM || laid.count(i.path) || !fault.empty()) continue;
        const std::string temp = commit_temporary(i.path);
        if (i.from != temp) {
          if (needed.count(temp)) continue;
          // Carried through, a moved file's source goes or is replaced, so
          // a second name of it is the file's only other name.
          if (!v.pool.unchanged(i.from))
            fault = i.from + " changed while the write of " + name + " was being finished";
          else
            fault = stage(i.from, temp, i.want, v.kind == FINISH && !stays(i.from));
          if (const auto one = needed.find(i.from); one != needed.end()) needed.erase(one);
        }
        laid.insert(i.path);
        progress = true;
      }
    }
    for (const plan_item& i : v.plan)
      if (fault.empty() && i.what == plan_item::FROM && !laid.count(i.path))
        fault = "the files of " + name + " could not be laid out in any order";
    for (const plan_item& i : v.plan) {
      if (!fault.empty()) break;
      folders.insert(folder_of(i.path));
      if (i.what != plan_item::FROM) continue;
      const std::string temp = commit_temporary(i.path);
      if (i.from == temp && !v.pool.unchanged(temp))
        fault = temp + " changed while the write of " + name + " was being finished";
      else
        fault = do_rename(temp, i.path);
    }
    for (const plan_item& i : v.plan)
      if (fault.empty() && i.what == plan_item::REMOVE) fault = do_remove(i.path);
    // The temporaries of the bytes not taken go too.
    for (const step& t : v.r.steps)
      if (fault.empty() && t.renames()) fault = do_remove(t.temp);
  }
  if (fault.empty()) fault = sync_folders(folders);
  if (fault.empty()) fault = retire_record(rec);
  return fault;
}

}  // namespace

bool recover_commit(const std::string& name) {
  const std::string rec = commit_record(name);
  const verdict v = judge(name);
  const record& r = v.r;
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
    for (const step& t : r.steps)
      if (t.renames()) do_remove(t.temp);
    const bool gone = do_remove(rec).empty();
    dordebug("  Dropped the unfinished write of " + name);
    return gone;
  }
  // Which new file is not to be had, and how.
  const std::string what = v.missing_source ? "its " + v.missing + " was missing or changed"
                                           : "its new " + v.missing + (v.missing_gone ? " is gone" : " was damaged");
  const std::string fault = carry_out(name, v);
  if (!fault.empty()) {
    dordebug("  The interrupted write of " + name + " could not be finished: " + fault);
    notice("An interrupted write of " + name + " could not be finished (" + fault +
           "). The game tries again when it next starts.");
    return false;
  }
  std::vector<std::string> lost;
  for (const plan_item& i : v.plan)
    if (i.lost) lost.push_back(i.path);
  std::string said;
  for (const std::string& p : lost) said += (said.empty() ? "" : ", ") + p;
  switch (v.kind) {
    case PLAY:
      dordebug("  Finished the interrupted write of " + name);
      return true;
    case FINISH:
      dordebug("  Finished the interrupted write of " + name + (v.missing.empty() ? "" : ", though " + what));
      return true;
    case DROP:
      dordebug("  Dropped the interrupted write of " + name + ": " + what + "; the old files are kept");
      notice("An interrupted write of " + name + " is dropped: " + what + ". " + name + " keeps what was saved before.");
      return true;
    case UNDO:
      dordebug("  Undid the interrupted write of " + name + ": " + what + "; the old files are back");
      notice("An interrupted write of " + name + " could not be finished, since " + what.substr(4) +
             ", and is undone. " + name + " keeps what was saved before.");
      return true;
    default:
      dordebug("  Settled the interrupted write of " + name + ": " + what + ", and part of it was in place" +
               (lost.empty() ? "" : "; lost: " + said));
      notice("An interrupted write of " + name + " could be neither finished nor undone: " + what +
                 ", and part of it was in place. The files keep what could be kept.",
             lost);
      // Settled as far as the files allow: nothing is left to block a later write.
      return true;
  }
}

bool commit_is_stuck(const std::string& name) {
  const verdict_kind k = judge(name).kind;
  return k == DROP || k == UNDO || k == SETTLE;
}

std::string file_as_committed(const std::string& name, const std::string& path) {
  const verdict v = judge(name);
  // Only a record that recovery would carry through says where a file is
  // to be: one it refuses, drops or settles leaves every file as it stands.
  if (v.kind == PLAY) {
    for (const step& t : v.r.steps)
      if (t.to == path) return t.renames() ? (there(t.temp) ? t.temp : path) : "";
    return path;
  }
  if (v.kind != FINISH) return path;
  for (const plan_item& i : v.plan)
    if (i.path == path) return i.what == plan_item::FROM ? i.from : i.what == plan_item::REMOVE ? "" : path;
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
      if (!recover_commit(name) && there(path))
        for (const step& t : read_record(path).steps)
          if (t.renames()) needed.insert(t.temp);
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
