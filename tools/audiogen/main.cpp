// audiogen sfx NAME OUT    writes the effect NAME ("05_click.wav") to OUT
// audiogen music NAME OUT  writes the track NAME ("title", "player3") to OUT
#include <cstdio>
#include <string>
#include <vector>

#include "synth.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: audiogen sfx|music NAME OUT\n");
    return 2;
  }
  std::string kind = argv[1], name = argv[2], out = argv[3];
  if (kind == "sfx") {
    std::vector<float> s;
    int rate = 0;
    if (!audiogen::make_effect(name, s, rate)) {
      std::fprintf(stderr, "audiogen: no effect named %s\n", name.c_str());
      return 1;
    }
    if (!audiogen::write_wav(out, rate, s)) {
      std::fprintf(stderr, "audiogen: cannot write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }
  if (kind == "music") {
    std::vector<float> l, r;
    int rate = 0;
    if (!audiogen::make_music(name, l, r, rate)) {
      std::fprintf(stderr, "audiogen: no track named %s\n", name.c_str());
      return 1;
    }
    // The serial only has to be fixed; deriving it from the name keeps the
    // tracks' streams distinct as well.
    int serial = 0x44520000;
    for (char c : name) serial = serial * 31 + (unsigned char)c;
    if (!audiogen::write_ogg(out, rate, l, r, serial & 0x7fffffff, 0.3f)) {
      std::fprintf(stderr, "audiogen: cannot write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "audiogen: unknown kind %s\n", kind.c_str());
  return 2;
}
