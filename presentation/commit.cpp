#include "presentation/commit.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "presentation/settings.h"

int (*commit_fault)(commit_step step, const std::string& path) = nullptr;

namespace {

// Writes go out in pieces of this size, so a disk that fills part way
// through a file is met at a write, as it is on a real disk.
constexpr size_t CHUNK = 4096;

const char* const RECORD_START = "commit";
const char* const RECORD_END = "end";

int gate(commit_step step, const std::string& path) { return commit_fault ? commit_fault(step, path) : 0; }

std::string why(const std::string& what, int err) { return what + " (" + std::strerror(err) + ")"; }

bool there(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool is_folder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Every step of writing one file checked; "" when the file is whole on disk.
std::string write_whole(const std::string& path, const std::string& bytes) {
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
  std::string fault;
  for (size_t at = 0; fault.empty() && at < bytes.size(); at += CHUNK) {
    const size_t n = std::min(CHUNK, bytes.size() - at);
    err = gate(CS_WRITE, path);
    if (!err && std::fwrite(bytes.data() + at, 1, n, f) != n) err = errno ? errno : EIO;
    if (err) fault = why("writing " + path + " failed", err);
  }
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

struct record {
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::string> removals;
  bool whole = false;
};

std::string record_text(const std::vector<std::pair<std::string, std::string>>& renames,
                        const std::vector<std::string>& removals) {
  std::string s = std::string(RECORD_START) + "\n";
  for (const auto& r : renames) s += "rename\n" + r.first + "\n" + r.second + "\n";
  for (const std::string& p : removals) s += "remove\n" + p + "\n";
  return s + RECORD_END + "\n";
}

// Reads as much of a record as is whole: a record cut short (the program
// stopped while writing it) lacks its end mark, since the mark stands
// where a step's keyword would, on a line of its own.
record read_record(const std::string& path) {
  record r;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    if (nl == std::string::npos) break;  // a last line without its line end is cut
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  if (lines.empty() || lines[0] != RECORD_START) return r;
  size_t i = 1;
  while (i < lines.size()) {
    if (lines[i] == RECORD_END) {
      r.whole = i + 1 == lines.size() && at == text.size();
      return r;
    }
    if (lines[i] == "rename" && i + 2 < lines.size()) {
      r.renames.emplace_back(lines[i + 1], lines[i + 2]);
      i += 3;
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
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// What a record found on disk may do: a record comes with the game's
// folders and so may come from anywhere (a save passed on by someone), and
// it must not move or remove anything outside its own folder and the
// folders below it (the game's own folder: only the files in it), nor
// rename anything but a temporary into the name it stands for.
bool record_may_do(const std::string& record_path, const record& r) {
  const std::string folder = folder_of(record_path);
  const auto inside = [&](const std::string& p) {
    if (bad_name(p)) return false;
    if (folder == ".") return p.find('/') == std::string::npos;
    return p.size() > folder.size() + 1 && p.compare(0, folder.size() + 1, folder + "/") == 0;
  };
  for (const auto& step : r.renames)
    if (!inside(step.second) || step.first != commit_temporary(step.second)) return false;
  for (const std::string& p : r.removals)
    if (!inside(p)) return false;
  return true;
}

// Carries out a whole record: a rename whose temporary is gone was done
// before the program stopped.  "" once the record is spent and removed.
std::string play_record(const std::string& record_path, const record& r) {
  std::set<std::string> folders;
  for (const auto& step : r.renames) {
    folders.insert(folder_of(step.second));
    if (!there(step.first)) continue;
    const std::string fault = do_rename(step.first, step.second);
    if (!fault.empty()) return fault;
  }
  for (const std::string& p : r.removals) {
    folders.insert(folder_of(p));
    const std::string fault = do_remove(p);
    if (!fault.empty()) return fault;
  }
  const std::string fault = sync_folders(folders);
  if (!fault.empty()) return fault;
  return do_remove(record_path);
}

bool matches(const std::string& name, const std::vector<std::string>& patterns) {
  for (const std::string& p : patterns)
    if (fnmatch(p.c_str(), name.c_str(), FNM_PERIOD) == 0) return true;
  return false;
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
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string commit_temporary(const std::string& path) { return path + ".tmp"; }

std::string commit_record(const std::string& name) { return name + ".commit"; }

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
}

bool _commit::put(const std::string& path, const std::string& bytes) {
  if (failed() || done_) return false;
  if (bad_name(path)) {
    fail("the name " + path + " cannot be stored");
    return false;
  }
  removals_.erase(std::remove(removals_.begin(), removals_.end(), path), removals_.end());
  const std::string tmp = commit_temporary(path);
  const bool known = std::any_of(renames_.begin(), renames_.end(), [&](const rename_step& r) { return r.to == path; });
  if (!known) renames_.push_back({tmp, path});
  const std::string fault = write_whole(tmp, bytes);
  if (!fault.empty()) {
    fail(fault);
    return false;
  }
  return true;
}

bool _commit::copy(const std::string& from, const std::string& to) {
  if (failed() || done_) return false;
  if (!there(from)) {
    remove(to);
    return !failed();
  }
  if (is_folder(from)) {
    fail(from + " is a folder");
    return false;
  }
  std::ifstream in(from, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in || in.bad()) {
    fail(from + " cannot be read");
    return false;
  }
  return put(to, bytes.str());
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

bool _commit::finish() {
  if (done_) return !failed();
  // The caller says what failed, in its own words (or, for the per-turn
  // debug save, not at all).
  const auto give_up = [&]() {
    abandon();
    return false;
  };
  if (failed()) return give_up();

  // What would make a rename or removal fail once the record is down is
  // looked for before: a folder standing where a file is to go.
  for (const rename_step& r : renames_)
    if (is_folder(r.to)) fail(r.to + " is a folder");
  for (const std::string& p : removals_)
    if (is_folder(p)) fail(p + " is a folder");
  if (failed()) return give_up();

  std::set<std::string> written, targets;
  for (const rename_step& r : renames_) {
    written.insert(folder_of(r.from));
    targets.insert(folder_of(r.to));
  }
  for (const std::string& p : removals_) targets.insert(folder_of(p));
  // The temporaries must be on disk under their names before a record
  // that names them is.
  fail(sync_folders(written));
  if (failed()) return give_up();

  std::vector<std::pair<std::string, std::string>> steps;
  for (const rename_step& r : renames_) steps.emplace_back(r.from, r.to);
  const std::string rec = commit_record(name_);
  fail(write_whole(rec, record_text(steps, removals_)));
  if (!failed()) fail(sync_folder(folder_of(rec)));
  if (failed()) {
    do_remove(rec);
    return give_up();
  }

  // The commit has happened: from here on it is carried through, now or,
  // should that fail, when it is next recovered.
  done_ = true;
  std::string trouble;
  for (const rename_step& r : renames_)
    if (trouble.empty()) trouble = do_rename(r.from, r.to);
  for (const std::string& p : removals_)
    if (trouble.empty()) trouble = do_remove(p);
  if (trouble.empty()) trouble = sync_folders(targets);
  if (trouble.empty()) trouble = do_remove(rec);
  if (trouble.empty()) return true;
  // A second pass takes what the first could not.  Failing that, the files
  // are part old and part new until the record is played again (at the
  // next start, or before they are next read), and the caller hears that
  // the commit did not go through.
  dordebug("  " + name_ + ": " + trouble + "; trying again");
  trouble = play_record(rec, read_record(rec));
  if (trouble.empty()) return true;
  fault_ = trouble + "; it is finished when the game next starts";
  return false;
}

bool recover_commit(const std::string& name) {
  const std::string rec = commit_record(name);
  if (!there(rec)) return true;
  const record r = read_record(rec);
  if (!record_may_do(rec, r)) {
    // Not one of the game's own: it is played in no part, and what it
    // names is left alone.
    dordebug("  Ignored " + rec + ", which would change files it has no business with");
    return do_remove(rec).empty();
  }
  if (r.whole) {
    const std::string fault = play_record(rec, r);
    dordebug(fault.empty() ? "  Finished the interrupted write of " + name
                           : "  The interrupted write of " + name + " could not be finished: " + fault);
    return fault.empty();
  }
  // The record was never finished, so nothing of the commit took effect.
  for (const auto& step : r.renames) do_remove(step.first);
  const bool gone = do_remove(rec).empty();
  dordebug("  Dropped the unfinished write of " + name);
  return gone;
}

int recover_folders(const std::vector<own_files>& table) {
  const std::string rec_tail = commit_record(""), tmp_tail = commit_temporary("");
  const auto path_of = [](const std::string& folder, const std::string& n) {
    return folder == "." ? n : folder + "/" + n;
  };
  int dealt = 0;
  // The temporaries of a record that could not be played now are what
  // playing it later needs, in whichever folder they are.
  std::set<std::string> needed;
  for (const own_files& f : table)
    for (const std::string& n : files_in(f.folder))
      if (ends_with(n, rec_tail) && matches(n.substr(0, n.size() - rec_tail.size()), f.names)) {
        const std::string name = path_of(f.folder, n.substr(0, n.size() - rec_tail.size()));
        if (!recover_commit(name))
          for (const auto& step : read_record(commit_record(name)).renames) needed.insert(step.first);
        dealt++;
      }
  // Whatever temporaries are left belong to no record: a commit stopped
  // before its record was written.
  for (const own_files& f : table)
    for (const std::string& n : files_in(f.folder)) {
      const std::string path = path_of(f.folder, n);
      const bool temporary = ends_with(n, tmp_tail) && matches(n.substr(0, n.size() - tmp_tail.size()), f.names);
      if ((temporary || matches(n, f.leftovers)) && !needed.count(path) && do_remove(path).empty()) {
        dordebug("  Removed the leftover " + path);
        dealt++;
      }
    }
  return dealt;
}
