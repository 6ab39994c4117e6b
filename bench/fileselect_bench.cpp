// Listing and sorting a folder of 5,000 files in the file chooser, the way
// the player editor opens it on a crowded picture folder.  Target: under
// half a second.
#include <allegro.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "presentation/fileselect.h"

namespace fs = std::filesystem;

int main() {
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);

  char tmpl[] = "/tmp/dorvane-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    perror("mkdtemp");
    return 1;
  }
  std::string dir = tmpl;
  // Names in shuffled order so the sort has real work; a quarter of them
  // outside the filter, a few sub-folders and hidden files as in real life.
  const char* exts[] = {"png", "JPG", "bmp", "txt"};
  std::vector<int> order(5000);
  for (int i = 0; i < 5000; ++i) order[i] = (i * 761) % 5000;  // 761 is prime to 5000: a permutation
  for (int i = 0; i < 5000; ++i) {
    char name[64];
    snprintf(name, sizeof(name), "%s/picture_%04d.%s", dir.c_str(), order[i], exts[i % 4]);
    FILE* f = fopen(name, "w");
    if (f) fclose(f);
  }
  for (int i = 0; i < 50; ++i) fs::create_directory(dir + "/folder" + std::to_string(i));
  for (int i = 0; i < 20; ++i) {
    FILE* f = fopen((dir + "/.hidden" + std::to_string(i)).c_str(), "w");
    if (f) fclose(f);
  }

  struct Run {
    const char* what;
    const char* filter;
  } runs[] = {{"picture filter", "jpg;jpeg;png;bmp;lbm;pcx;tga"}, {"every file", ""}};
  bool ok = true;
  for (const Run& r : runs) {
    std::vector<double> ms;
    int listed = 0;
    for (int rep = 0; rep < 7; ++rep) {
      _fileselect f;
      f.init("Choose a picture", r.filter);
      auto t0 = std::chrono::steady_clock::now();
      f.changedir((dir + "/").c_str());
      auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      listed = f.files.count + f.dirs.count;
      f.clear();
    }
    std::sort(ms.begin(), ms.end());
    printf("fileselect %-14s %d entries listed: median %.1f ms, worst %.1f ms (target < 500 ms)\n", r.what,
           listed, ms[ms.size() / 2], ms.back());
    if (ms.back() >= 500.0) ok = false;
  }

  fs::remove_all(dir);
  return ok ? 0 : 1;
}
