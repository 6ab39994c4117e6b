// Peak memory of a portrait import from pictures of 8,000 x 8,000: a PNG, one
// with an alpha channel, a baseline and a progressive JPEG, an uncompressed
// BMP (192 MB), a run-length BMP, and a 32-bit TGA (256 MB, sparse) whose
// every pixel is clear, which must be read whole to find that not one pixel
// is opaque. Each import runs in a fresh process of its own (this
// program started again), so that its figure is that import's alone: the
// peak resident size (VmHWM) against the size just before the import.  The
// pictures are made in a new folder of its own, inside the folder given (so
// on its disk) or beside the system's temporary files, which goes when it
// ends.
//
//   picture_import_bench [folder]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fresh_folder.h"
#include "kit/picture.h"
#include "support/picture_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int SIDE = 8000;

long status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  return -1;
}

// A picture with detail everywhere, as a photo has: JPEG cannot shrink it to
// nothing, so libjpeg does its full work.
void photo_row(int y, uint8_t* line) {
  for (int x = 0; x < SIDE; x++) {
    line[x * 3] = (uint8_t)(x * 255 / SIDE);
    line[x * 3 + 1] = (uint8_t)(y * 255 / SIDE);
    line[x * 3 + 2] = (uint8_t)((x ^ y) & 255);
  }
}

void make_pictures(const fs::path& dir) {
  pictures::write_png((dir / "photo.png").string(), SIDE, SIDE, photo_row);
  // Its lower half transparent, as a picture cut out of its background is.
  std::vector<uint8_t> line(SIDE * 3);
  int last = -1;
  pictures::write_png_form((dir / "see-through.png").string(), SIDE, SIDE, {PNG_COLOR_TYPE_RGB_ALPHA, 8},
                           [&](int x, int y, int k) {
                             if (y != last) photo_row(last = y, line.data());
                             return k < 3 ? line[x * 3 + k] : y < SIDE / 2 ? 255 : 0;
                           });
  pictures::write_jpeg((dir / "photo.jpg").string(), SIDE, SIDE, photo_row);
  pictures::write_jpeg((dir / "progressive.jpg").string(), SIDE, SIDE, photo_row, pictures::PROGRESSIVE);
  {
    std::ofstream out(dir / "photo.bmp", std::ios::binary);
    std::vector<uint8_t> line(SIDE * 3);
    out << pictures::bmp_file(SIDE, SIDE, 24, 0, {}, "");
    for (int y = SIDE - 1; y >= 0; y--) {
      photo_row(y, line.data());
      for (int x = 0; x < SIDE; x++) std::swap(line[x * 3], line[x * 3 + 2]);
      out.write(reinterpret_cast<const char*>(line.data()), (std::streamsize)line.size());
    }
  }
  {
    // 256 greys in bands, run-length coded a row at a time.
    std::vector<pictures::colour> greys;
    for (int i = 0; i < 256; i++) greys.push_back({i, i, i});
    std::ofstream out(dir / "runs.bmp", std::ios::binary);
    out << pictures::bmp_file(SIDE, SIDE, 8, 1, greys, "");
    std::vector<uint8_t> row(SIDE);
    for (int y = SIDE - 1; y >= 0; y--) {
      for (int x = 0; x < SIDE; x++) row[x] = (uint8_t)((x / 37 + y / 53) & 255);
      out << pictures::rle_row(row.data(), SIDE, 8) << (y ? std::string("\0\0", 2) : std::string("\0\1", 2));
    }
  }
  {
    // Its header declares 8 alpha bits; every pixel after it is zeros, as
    // Allegro writes a 32-bit picture, left to the file system as a hole.
    const std::string header = pictures::tga_file(1, 1, [](int, int) { return pictures::colour{0, 0, 0}; }, 32, false,
                                                  false, [](int, int) { return 0; });
    std::ofstream out(dir / "clear.tga", std::ios::binary);
    out << header.substr(0, 12) << pictures::le16(SIDE) << pictures::le16(SIDE) << header.substr(16, 2);
    out.close();
    fs::resize_file(dir / "clear.tga", 18 + (uintmax_t)SIDE * SIDE * 4);
  }
}

int import_one(const char* file) {
  const long before = status_kb("VmRSS:");
  std::vector<uint8_t> rgb;
  const auto t0 = std::chrono::steady_clock::now();
  const std::string why = ol::ImportPicture(file, 80, 80, &rgb);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const long peak = status_kb("VmHWM:");
  std::printf("%-16s %8.1f %10ld %10ld %10ld %8.0f  %s\n", fs::path(file).filename().c_str(),
              (double)fs::file_size(file) / 1e6, before, peak, peak - before, ms, why.empty() ? "imported" : why.c_str());
  return why.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--import") return import_one(argv[2]);
  const fs::path dir = fresh_bench_folder("picture-bench", argc > 1 ? fs::path(argv[1]) : fs::path());
  std::printf("making 8,000 x 8,000 pictures in %s...\n", dir.c_str());
  std::fflush(stdout);
  make_pictures(dir);
  std::printf("%-16s %8s %10s %10s %10s %8s\n", "picture", "file MB", "before kB", "peak kB", "import kB", "ms");
  std::fflush(stdout);
  int failed = 0;
  for (const char* name : {"photo.png", "see-through.png", "photo.jpg", "progressive.jpg", "photo.bmp", "runs.bmp",
                           "clear.tga"}) {
    const std::string file = (dir / name).string();
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/proc/self/exe", argv[0], "--import", file.c_str(), (char*)nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed++;
  }
  fs::remove_all(dir);
  return failed ? 1 : 0;
}
