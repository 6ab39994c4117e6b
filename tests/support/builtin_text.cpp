// Draws one line of text with Allegro's built-in font, every pixel as
// SCALE x SCALE, white on black, into a BMP: the reference that the
// end-to-end tests hold the game's frames against.  Allegro alone draws it,
// not the game's drawing kit.
//
//   builtin_text SCALE TEXT OUT.bmp
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: builtin_text SCALE TEXT OUT.bmp\n");
    return 2;
  }
  const int scale = std::atoi(argv[1]);
  if (scale < 1 || scale > 8) {
    std::fprintf(stderr, "SCALE must be 1-8\n");
    return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) return 1;
  set_color_depth(24);
  const int w = text_length(font, argv[2]), h = text_height(font);
  if (w <= 0 || h <= 0) return 1;
  BITMAP* line = create_bitmap(w, h);
  BITMAP* out = create_bitmap(w * scale, h * scale);
  if (!line || !out) return 1;
  clear_to_color(line, makecol(0, 0, 0));
  textout_ex(line, font, argv[2], 0, 0, makecol(255, 255, 255), -1);
  stretch_blit(line, out, 0, 0, w, h, 0, 0, w * scale, h * scale);
  return save_bmp(argv[3], out, nullptr) == 0 ? 0 : 1;
}
END_OF_MAIN()
