// Draws a map file with the game's own tile pictures, one BMP per map, so the
// joins of roads, rivers and coasts can be looked at before a map ships.
// Built and run by hand (see mapgen.py):
//   g++ -O1 -o /tmp/mappreview tools/mapgen/preview.cpp $(pkg-config --cflags --libs allegro)
//   /tmp/mappreview build/game/data/dorvane.dat content/player/maps/Creekside.map /tmp/Creekside.bmp
#include <allegro.h>

#include <cstdio>
#include <fstream>

static DATAFILE* nested(DATAFILE* d, int i) { return d ? (DATAFILE*)d[i].dat : nullptr; }

static int count_of(DATAFILE* d) {
  int n = 0;
  while (d && d[n].type != DAT_END) n++;
  return n;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s dorvane.dat map.map out.bmp\n", argv[0]);
    return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, nullptr) != 0) return 1;
  set_color_depth(32);
  set_color_conversion(COLORCONV_TOTAL);
  DATAFILE* art = load_datafile(argv[1]);
  if (!art) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  DATAFILE* tiles = nested(art, 0);
  std::ifstream in(argv[2]);
  int w = 0, h = 0, players = 0;
  in >> w >> h >> players;
  BITMAP* out = create_bitmap(w * 32, h * 32);
  clear_to_color(out, makecol(255, 0, 255));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int code = -1;
      in >> code;
      int set = code / 100, number = code % 100;
      int slot = set == 6 ? 5 : set;  // the datafile keeps special tiles in its sixth set
      DATAFILE* s = nested(tiles, slot);
      if (number < count_of(s)) {
        BITMAP* b = (BITMAP*)s[number].dat;
        masked_blit(b, out, 0, 0, x * 32, y * 32, 32, 32);
      } else {
        rectfill(out, x * 32, y * 32, x * 32 + 31, y * 32 + 31, makecol(255, 0, 255));
      }
    }
  const int colour[4] = {makecol(220, 40, 40), makecol(40, 80, 230), makecol(40, 180, 60), makecol(230, 210, 40)};
  for (;;) {
    int ux = -1, uy, type, owner;
    if (!(in >> ux) || ux < 0) break;
    in >> uy >> type >> owner;
    circlefill(out, ux * 32 + 16, uy * 32 + 16, 8, colour[owner & 3]);
    circle(out, ux * 32 + 16, uy * 32 + 16, 8, makecol(0, 0, 0));
    textprintf_centre_ex(out, font, ux * 32 + 16, uy * 32 + 12, makecol(255, 255, 255), -1, "%d", type);
  }
  save_bitmap(argv[3], out, nullptr);
  return 0;
}
