#include "kit/plainfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const char* const NO_SUCH_FILE = "there is no such file";
const char* const TOO_LARGE_FILE = "it is larger than any such file the game writes";

namespace {

std::string kind_refused(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISLNK(mode)) return "it is a link";
  return "it is not a file";
}

std::string stat_refused(const std::string& path, bool follow_links, struct stat* st) {
  const int r = follow_links ? stat(path.c_str(), st) : lstat(path.c_str(), st);
  if (r != 0) {
    if (errno == ENOENT) {
      // A link whose target is gone is no missing file: the player put it there.
      struct stat own;
      if (follow_links && lstat(path.c_str(), &own) == 0) return "it is a link to nothing";
      return NO_SUCH_FILE;
    }
    return std::string("it cannot be looked at (") + std::strerror(errno) + ")";
  }
  return kind_refused(st->st_mode);
}

}  // namespace

bool stands(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string not_plain_file(const std::string& path) {
  struct stat st;
  return stat_refused(path, true, &st);
}

std::FILE* open_plain_for_writing(const std::string& path, bool append, std::string* why) {
  std::string local;
  std::string& reason = why ? *why : local;
  struct stat st;
  reason = stat_refused(path, true, &st);
  if (reason == NO_SUCH_FILE) reason.clear();
  if (!reason.empty()) return nullptr;
  // Not emptied on opening: what was put under the name since it was looked
  // at is judged first.  Without a reader a pipe refuses a non-blocking open.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : 0), 0666);
  if (fd < 0) {
    reason = errno == ENXIO ? std::string("it is a named pipe, not a file")
                            : std::string("it cannot be opened (") + std::strerror(errno) + ")";
    return nullptr;
  }
  struct stat opened;
  if (fstat(fd, &opened) != 0)
    reason = std::string("it cannot be looked at (") + std::strerror(errno) + ")";
  else
    reason = kind_refused(opened.st_mode);
  if (reason.empty() && !append && ftruncate(fd, 0) != 0)
    reason = std::string("it cannot be emptied (") + std::strerror(errno) + ")";
  if (reason.empty() && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    reason = std::string("it cannot be written (") + std::strerror(errno) + ")";
  std::FILE* f = reason.empty() ? fdopen(fd, append ? "a" : "w") : nullptr;
  if (!f) {
    if (reason.empty()) reason = std::string("it cannot be written (") + std::strerror(errno) + ")";
    close(fd);
  }
  return f;
}

bool read_plain(const std::string& path, std::string& bytes, uint64_t limit, std::string* why, bool follow_links) {
  std::string local;
  std::string& reason = why ? *why : local;
  bytes.clear();
  // Looked at before it is opened: opening a device can itself do
  // something (rewind a tape, wait for a line), and a pipe would block.
  struct stat st;
  reason = stat_refused(path, follow_links, &st);
  if (!reason.empty()) return false;
  if (limit && (uint64_t)st.st_size > limit) {
    reason = TOO_LARGE_FILE;
    return false;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow_links ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    reason = errno == ELOOP ? "it is a link" : std::string("it cannot be opened (") + std::strerror(errno) + ")";
    return false;
  }
  // Whatever was put under the name since it was looked at is judged again.
  struct stat opened;
  if (fstat(fd, &opened) != 0) {
    reason = std::string("it cannot be looked at (") + std::strerror(errno) + ")";
  } else {
    reason = kind_refused(opened.st_mode);
  }
  char buf[65536];
  while (reason.empty()) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) reason = std::string("reading it failed (") + std::strerror(errno) + ")";
      continue;
    }
    // A file that grows while it is read is held to the bound all the same.
    if (limit && bytes.size() + (uint64_t)n > limit) {
      reason = TOO_LARGE_FILE;
      break;
    }
    bytes.append(buf, (size_t)n);
  }
  close(fd);
  if (!reason.empty()) bytes.clear();
  return reason.empty();
}
