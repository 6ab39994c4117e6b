// How long play_song takes to start each tune named, and how many bytes of
// it are read to start it, through the real mixer on SDL's dummy driver: a
// long tune in a streamed form should start as fast as a short one.  Each
// round first starts another tune, so that every round opens its file.
//
//   SDL_AUDIODRIVER=dummy song_start_bench ROUNDS FILE FILE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "presentation/settings.h"
#include "presentation/sound.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: song_start_bench ROUNDS FILE FILE...\n");
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  global.sound = true;
  if (!init_sound()) {
    std::fprintf(stderr, "song_start_bench: no audio device (set SDL_AUDIODRIVER=dummy)\n");
    return 1;
  }
  for (int a = 2; a < argc; a++) {
    const std::string file = argv[a], other = argv[a == 2 ? argc - 1 : 2];
    std::vector<double> ms;
    std::string why;
    uint64_t read = 0;
    for (int r = 0; r < rounds; r++) {
      play_song(other);
      const auto t0 = std::chrono::steady_clock::now();
      why = play_song(file);
      const auto t1 = std::chrono::steady_clock::now();
      read = music_start_bytes();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    std::printf("%-28s %11llu bytes: play_song median %8.3f ms, max %8.3f ms, %9llu bytes read to start%s%s\n",
                std::filesystem::path(file).filename().c_str(), (unsigned long long)(ec ? 0 : size),
                ms[ms.size() / 2], ms.back(), (unsigned long long)read, why.empty() ? "" : ", refused: ",
                why.c_str());
  }
  shutdown_sound();
  return 0;
}
