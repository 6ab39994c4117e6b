// A commit's record found on disk, with the temporaries it may name: the
// start-up recovery plays it, drops it or refuses it, and whatever it does,
// every file that is not one of that commit's own stays as it was, and so
// does the folder a link in the saves leads to.
//
// Input: the commit's name on the first line (one of the game's; anything
// else stands for saves/game3.sav), then the record; after a "@@" line
// each, the bytes of saves/game3.sav.tmp, maps/Foo.map.tmp and
// data/players.dat.tmp.  Beside them data/player3.bmp.tmp is a second name
// of the portrait data/player2.bmp, and data/player1.bmp.tmp one of the file
// outside; "@PORTRAIT@" and "@OUTSIDE@" in the record stand for the inode of
// each, which a record gives for a second name.  As a folder copied name by
// name leaves second names, data/player4.bmp.tmp is a file of its own with
// the bytes of data/player5.bmp, and data/player7.m.tmp one with those of
// the 2 MB tune data/player8.m; data/player6.m.tmp is a written temporary
// of a megabyte and a byte, "@LARGE@" its size and CRC.  The large files
// are mostly holes, as the system may keep them.  No file of the game's may
// be that outside file afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/gamefiles.h"
#include "presentation/commit.h"
#include "presentation/ownfiles.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// Files of the game's and of the player's that a record of another name
// must never change, and one outside the game's folders reached by a link.
const char* const kept[] = {"dorvane",          "mynotes_root.txt", "dorvane.ini",         "data/dorvane.dat",
                            "data/players.dat", "data/player1.bmp", "data/missionplayer1.bmp", "saves/game3.sav",
                            "saves/game6.sav",  "saves/mynotes.txt", "saves/mynotes.txt.tmp", "maps/Mine.map",
                            "maps/Foo.map",     "elsewhere/victim"};

const char* const names[] = {"saves/game3.sav", "saves/game5.sav",  "saves/gamedebug.sav", "missions/mission.sav",
                             "maps/Foo.map",    "ai/ai_types.txt",  "dorvane.ini",         "data/players.dat",
                             "data/player2.m",  "data/music/player2"};

uint64_t inode_of(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (uint64_t)st.st_ino : 0;
}

std::string replaced_line(std::string text, const std::string& token, const std::string& value) {
  for (size_t at; (at = text.find(token)) != std::string::npos;) text.replace(at, token.size(), value);
  return text;
}

std::string replaced(const std::string& text, const std::string& token, uint64_t value) {
  return replaced_line(text, token, std::to_string(value));
}

// A file of size bytes, a text at each end and a hole between.
void sparse(const std::string& path, uint64_t size, const std::string& mark) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  if (pwrite(fd, mark.data(), mark.size(), 0) < 0 ||
      pwrite(fd, mark.data(), mark.size(), (off_t)(size - mark.size())) < 0)
    std::perror(path.c_str());
  close(fd);
}

// The size and CRC-32 line of a rename for what sparse() makes.
std::string size_line_of_sparse(uint64_t size, const std::string& mark) {
  std::string bytes(size, '\0');
  bytes.replace(0, mark.size(), mark);
  bytes.replace(size - mark.size(), mark.size(), mark);
  char line[48];
  std::snprintf(line, sizeof line, "%llu %08lx", (unsigned long long)size,
                crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), (uInt)bytes.size()));
  return line;
}

std::string bytes_of(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "(gone)";
  if (!S_ISREG(st.st_mode)) return "(not a plain file)";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "(unreadable)";
  std::string s;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  fuzz::clear_logs();
  std::error_code ec;
  for (const char* d : {"data", "maps", "saves", "missions", "ai", "elsewhere"}) fs::remove_all(d, ec);
  for (const char* d : {"data/music", "maps", "saves", "missions", "ai", "elsewhere"}) fs::create_directories(d, ec);
  for (const char* k : kept) fuzz::put(k, std::string("kept: ") + k);
  fs::create_directory_symlink("../elsewhere", "saves/link", ec);
  fuzz::put("data/player2.bmp", "the portrait of officer 2");
  fs::create_hard_link("data/player2.bmp", "data/player3.bmp.tmp", ec);
  fs::create_hard_link("elsewhere/victim", "data/player1.bmp.tmp", ec);
  const uint64_t outside = inode_of("elsewhere/victim");
  fuzz::put("data/player5.bmp", "the portrait of officer 4");
  fuzz::put("data/player4.bmp.tmp", "the portrait of officer 4");
  constexpr uint64_t TUNE = 2 << 20, WRITTEN = (1 << 20) + 1;
  sparse("data/player8.m", TUNE, "the tune of officer 7");
  sparse("data/player7.m.tmp", TUNE, "the tune of officer 7");
  sparse("data/player6.m.tmp", WRITTEN, "a new tune");
  static const std::string large = size_line_of_sparse(WRITTEN, "a new tune");

  const std::vector<std::string> p = fuzz::parts(data, size);
  const size_t nl = p[0].find('\n');
  std::string name = p[0].substr(0, nl);
  bool known = false;
  for (const char* n : names) known |= name == n;
  if (!known) name = "saves/game3.sav";
  fuzz::put(commit_record(name), nl == std::string::npos
                                     ? std::string()
                                     : replaced_line(replaced(replaced(p[0].substr(nl + 1), "@PORTRAIT@",
                                                                       inode_of("data/player2.bmp")),
                                                              "@OUTSIDE@", outside),
                                                     "@LARGE@", large));
  const char* const temporaries[] = {"saves/game3.sav.tmp", "maps/Foo.map.tmp", "data/players.dat.tmp"};
  for (size_t k = 0; k < 3; k++)
    if (p.size() > k + 1) fuzz::put(temporaries[k], p[k + 1]);

  recover_game_files();
  take_recovery_notices();

  for (const auto& e : fs::recursive_directory_iterator(".", ec)) {
    if (e.path().string().rfind("./elsewhere", 0) == 0) continue;
    if (e.is_regular_file() && inode_of(e.path().string()) == outside) {
      std::fprintf(stderr, "fuzz: a record of %s put the file outside in place as %s\n", name.c_str(),
                   e.path().c_str());
      std::abort();
    }
  }
  for (const char* k : kept) {
    if (commit_writes(name, k)) continue;
    if (bytes_of(k) != std::string("kept: ") + k) {
      std::fprintf(stderr, "fuzz: a record of %s changed %s\n", name.c_str(), k);
      std::abort();
    }
  }
  return 0;
}
