// find_arrow: finds the game's own pointer in a frame read back from the
// window, so an end-to-end test sees where the game draws it, wherever the
// system pointer is.
//
//   find_arrow DATAFILE FRAME
//   find_arrow DATAFILE --window WINDOW_ID
//   find_arrow DATAFILE --window WINDOW_ID --turns N SECONDS
//
// DATAFILE is the game's data/dorvane.dat, whose pointer pictures give the
// shapes; the frame is a picture of the whole window (PNG, or any kind
// Allegro reads), or is read from the window itself on the X display, which
// spares a test the picture tools' start-up at every look.  Prints one line
//
//   WX WY LX LY PICTURE WIDTH HEIGHT
//
// the window pixel and the logical pixel of the pointer's hot spot (the
// pictures' top-left corner), which picture is shown (0-3 the animated
// arrow, -1 the arrow when the frame does not tell which of the four, 4 the
// attack cursor), and the frame's size.  Exits 0 when the pointer is found,
// 1 when it is not in the frame, 2 on a usage or file error.
//
// With --turns it watches the window instead, reading it again and again,
// until the animated arrow has turned over N pictures (each shows for five
// of the game's ticks, so N turns take at least 5 (N - 1) + 1 ticks) or
// SECONDS have passed.  Prints how many turns it saw; exits 0 when it saw
// N, 1 when the time ran out first.  One process reading the window many
// times a second keeps up with the game where a script's looks, each
// starting programs anew, may come seconds apart on a busy machine, with
// the arrow perhaps back at the same picture.
//
// The pointer is drawn at opacity 0.7, so whatever lies under it, the
// arrow's black outline stays darker and its pale inside brighter, and the
// attack cursor's red stays redder, than any background could make them:
// each pixel of a shape is judged by such a bound alone.  At a window larger
// than the 640 x 480 logical screen each logical pixel is judged at the
// window pixel under its centre.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <allegro.h>
#include <loadpng.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr int LOGICAL_W = 640, LOGICAL_H = 480;
constexpr double OPACITY = 0.7;  // the pointer's opacity in the draw queue
constexpr int ANIMATED = 4;      // pictures 0-3 are the animated arrow
constexpr int ATTACK = 4;        // picture 4 is the attack cursor
constexpr double MARGIN = 6;     // for rounding in the blend

struct rgb {
  int r = 0, g = 0, b = 0;
};
double luma(rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }
// How much more red and green than blue: the glint that slides down the arrow.
double yellowness(rgb c) { return (c.r + c.g) / 2.0 - c.b; }
double redness(rgb c) { return c.r - std::max(c.g, c.b); }

struct frame {
  int w = 0, h = 0;
  std::vector<rgb> px;
  const rgb& at(int x, int y) const { return px[(size_t)y * w + x]; }
  // The window pixel under the centre of logical pixel (x, y).
  const rgb& logical(int x, int y) const {
    return at((int)((x + 0.5) * w / LOGICAL_W), (int)((y + 0.5) * h / LOGICAL_H));
  }
};

bool read_file(const char* path, frame* out) {
  BITMAP* b = load_bitmap(path, nullptr);
  if (!b) return false;
  out->w = b->w;
  out->h = b->h;
  out->px.resize((size_t)b->w * b->h);
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++) {
      const int c = getpixel(b, x, y);
      out->px[(size_t)y * b->w + x] = {getr32(c), getg32(c), getb32(c)};
    }
  destroy_bitmap(b);
  return true;
}

// The part of a pixel value a colour mask selects, scaled to 0-255.
int channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) shift++;
  return (int)(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

// A window that goes while it is read is no frame, not the end of the
// program (Xlib's own handler exits).
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

bool window_id(const char* id, Window* out) {
  char* end = nullptr;
  const unsigned long wid = strtoul(id, &end, 0);
  if (!end || *end || !wid) return false;
  *out = (Window)wid;
  return true;
}

bool read_window(Display* d, Window wid, frame* out) {
  bool ok = false;
  XWindowAttributes a;
  if (XGetWindowAttributes(d, wid, &a) && a.width > 0 && a.height > 0) {
    XImage* im = XGetImage(d, wid, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (im) {
      out->w = im->width;
      out->h = im->height;
      out->px.resize((size_t)out->w * out->h);
      for (int y = 0; y < out->h; y++)
        for (int x = 0; x < out->w; x++) {
          const unsigned long v = XGetPixel(im, x, y);
          out->px[(size_t)y * out->w + x] = {channel(v, im->red_mask), channel(v, im->green_mask),
                                             channel(v, im->blue_mask)};
        }
      XDestroyImage(im);
      ok = true;
    }
  }
  return ok;
}

bool read_window(const char* id, frame* out) {
  Window wid;
  if (!window_id(id, &wid)) return false;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XSetErrorHandler(ignore_x_error);
  const bool ok = read_window(d, wid, out);
  XCloseDisplay(d);
  return ok;
}

// One pixel of a shape and the bound it must meet.
enum kind { DARK, BRIGHT, RED };
struct probe {
  int x, y;
  kind k;
};

struct shape {
  std::vector<probe> probes;  // the kinds interleaved, so a wrong place fails early
  double dark_max = 0, bright_min = 0, red_min = 0;
  bool meets(const probe& p, const rgb& c) const {
    switch (p.k) {
      case DARK: return luma(c) <= dark_max;
      case BRIGHT: return luma(c) >= bright_min;
      case RED: return redness(c) >= red_min;
    }
    return false;
  }
};

std::vector<probe> interleaved(std::vector<probe> a, const std::vector<probe>& b) {
  std::vector<probe> out;
  for (size_t i = 0; i < a.size() || i < b.size(); i++) {
    if (i < a.size()) out.push_back(a[i]);
    if (i < b.size()) out.push_back(b[i]);
  }
  return out;
}

struct pictures {
  std::vector<BITMAP*> pics;
  rgb at(int i, int x, int y) const {
    const int c = getpixel(pics[i], x, y);
    return {getr32(c), getg32(c), getb32(c)};
  }
  bool clear(int i, int x, int y) const { return getpixel(pics[i], x, y) == makecol32(255, 0, 255); }
};

// The arrow: outline and inside pixels the same in all four pictures; and,
// per picture, the inside pixels its glint alone covers, and those no glint
// covers.
struct arrow_shape : shape {
  std::vector<probe> glint[ANIMATED], unlit;
};

bool make_arrow(const pictures& p, arrow_shape* s) {
  std::vector<probe> dark, bright;
  double lightest_outline = 0, palest_inside = 255;
  const int w = p.pics[0]->w, h = p.pics[0]->h;
  for (int i = 1; i < ANIMATED; i++)
    if (p.pics[i]->w != w || p.pics[i]->h != h) return false;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      bool all_dark = true, all_bright = true;
      double lo = 255, hi = 0;
      for (int i = 0; i < ANIMATED; i++) {
        const double l = luma(p.at(i, x, y));
        if (p.clear(i, x, y)) all_dark = all_bright = false;
        all_dark = all_dark && l < 60;
        all_bright = all_bright && l > 150;
        lo = std::min(lo, l);
        hi = std::max(hi, l);
      }
      if (all_dark) {
        dark.push_back({x, y, DARK});
        lightest_outline = std::max(lightest_outline, hi);
      }
      if (!all_bright) continue;
      bright.push_back({x, y, BRIGHT});
      palest_inside = std::min(palest_inside, lo);
      bool any = false;
      for (int i = 0; i < ANIMATED; i++) {
        any = any || yellowness(p.at(i, x, y)) > 25;
        bool alone = yellowness(p.at(i, x, y)) > 40;
        for (int j = 0; j < ANIMATED && alone; j++)
          if (j != i && yellowness(p.at(j, x, y)) > 25) alone = false;
        if (alone) s->glint[i].push_back({x, y, BRIGHT});
      }
      if (!any) s->unlit.push_back({x, y, BRIGHT});
    }
  if (dark.size() < 10 || bright.size() < 10 || s->unlit.empty()) return false;
  // Over white the outline is at its lightest, over black the inside at its darkest.
  s->dark_max = OPACITY * lightest_outline + (1 - OPACITY) * 255 + MARGIN;
  s->bright_min = OPACITY * palest_inside - MARGIN;
  s->probes = interleaved(bright, dark);
  return s->dark_max < s->bright_min;
}

bool make_attack(const pictures& p, shape* s) {
  std::vector<probe> dark, red;
  double lightest_outline = 0, palest_red = 255;
  for (int y = 0; y < p.pics[ATTACK]->h; y++)
    for (int x = 0; x < p.pics[ATTACK]->w; x++) {
      if (p.clear(ATTACK, x, y)) continue;
      const rgb c = p.at(ATTACK, x, y);
      if (luma(c) < 60) {
        dark.push_back({x, y, DARK});
        lightest_outline = std::max(lightest_outline, luma(c));
      } else if (redness(c) > 100) {
        red.push_back({x, y, RED});
        palest_red = std::min(palest_red, redness(c));
      }
    }
  if (dark.size() < 10 || red.size() < 10) return false;
  s->dark_max = OPACITY * lightest_outline + (1 - OPACITY) * 255 + MARGIN;
  // A background at its greenest or bluest takes the most from the red.
  s->red_min = OPACITY * palest_red - (1 - OPACITY) * 255 - MARGIN;
  s->probes = interleaved(red, dark);
  return s->red_min > 0;
}

struct match {
  int lx = -1, ly = -1;
  size_t seen = 0;  // probes inside the frame
};

match search(const frame& f, const shape& s) {
  match best;
  for (int ly = 0; ly < LOGICAL_H; ly++)
    for (int lx = 0; lx < LOGICAL_W; lx++) {
      size_t seen = 0;
      bool ok = true;
      for (const probe& p : s.probes) {
        const int x = lx + p.x, y = ly + p.y;
        if (x >= LOGICAL_W || y >= LOGICAL_H) continue;
        if (!s.meets(p, f.logical(x, y))) {
          ok = false;
          break;
        }
        seen++;
      }
      // Half the shape at least: a pointer mostly beyond the window's edge
      // leaves too little of it to tell it from other dark and light pixels.
      if (ok && 2 * seen >= s.probes.size() && seen > best.seen) best = {lx, ly, seen};
    }
  return best;
}

double mean_yellowness(const frame& f, const match& m, const std::vector<probe>& pixels, int* n) {
  double sum = 0;
  *n = 0;
  for (const probe& p : pixels) {
    const int x = m.lx + p.x, y = m.ly + p.y;
    if (x >= LOGICAL_W || y >= LOGICAL_H) continue;
    sum += yellowness(f.logical(x, y));
    (*n)++;
  }
  return *n ? sum / *n : 0.0;
}

// Picture 0 has no glint; each of 1-3 has its own band of it.
int arrow_picture(const frame& f, const arrow_shape& s, const match& m) {
  int n = 0;
  // What the background adds to every inside pixel alike.
  const double base = mean_yellowness(f, m, s.unlit, &n);
  if (n == 0) return -1;
  int lit = 0, faint = 0;
  for (int i = 1; i < ANIMATED; i++) {
    const double v = mean_yellowness(f, m, s.glint[i], &n) - base;
    if (n == 0) return -1;
    if (v > 20)
      lit = lit ? -1 : i;
    else if (v > 10)
      faint++;
  }
  return faint ? -1 : lit;
}
}  // namespace

// The arrow's picture in a frame: 0-3, or -1 when no arrow is found or the
// frame does not tell which picture it shows.
int arrow_picture_in(const frame& f, const arrow_shape& arrow, const shape& attack) {
  const match a = search(f, arrow), c = search(f, attack);
  if (!a.seen || a.seen * attack.probes.size() < c.seen * arrow.probes.size()) return -1;
  return arrow_picture(f, arrow, a);
}

// Watches the window for `turns` turns of the arrow, at most `seconds`.
int watch_turns(const char* id, int turns, double seconds, const arrow_shape& arrow, const shape& attack) {
  Window wid;
  Display* d = window_id(id, &wid) ? XOpenDisplay(nullptr) : nullptr;
  if (!d) {
    fprintf(stderr, "find_arrow: no window %s on the display\n", id);
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  using clock = std::chrono::steady_clock;
  const clock::time_point end = clock::now() + std::chrono::duration_cast<clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  int turned = 0, last = -1;
  frame f;
  while (turned < turns && clock::now() < end) {
    if (read_window(d, wid, &f)) {
      const int pic = arrow_picture_in(f, arrow, attack);
      if (pic >= 0) {
        if (last >= 0 && pic != last) turned++;
        last = pic;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  XCloseDisplay(d);
  printf("%d\n", turned);
  return turned >= turns ? 0 : 1;
}

int main(int argc, char** argv) {
  const bool live = (argc == 4 || argc == 7) && std::string(argv[2]) == "--window";
  const bool watch = argc == 7 && std::string(argv[4]) == "--turns";
  if ((argc != 3 && !live) || (argc == 7 && !watch)) {
    fprintf(stderr,
            "usage: find_arrow DATAFILE FRAME | find_arrow DATAFILE --window WINDOW_ID [--turns N SECONDS]\n");
    return 2;
  }
  int turns = 0;
  double seconds = 0;
  if (watch) {
    char* end = nullptr;
    turns = (int)strtol(argv[5], &end, 10);
    if (!end || *end || turns < 1) return 2;
    seconds = strtod(argv[6], &end);
    if (!end || *end || !(seconds > 0)) return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    fprintf(stderr, "find_arrow: Allegro did not start\n");
    return 2;
  }
  set_color_depth(32);
  register_png_file_type();
  // Only the pointer pictures are read: the whole datafile takes a good part of a second.
  DATAFILE* set = load_datafile_object(argv[1], "MOUSE");
  pictures p;
  for (int i = 0; set && set->type == DAT_FILE && i <= ATTACK; i++) {
    const DATAFILE* item = static_cast<const DATAFILE*>(set->dat) + i;
    if (item->type != DAT_BITMAP) break;
    p.pics.push_back(static_cast<BITMAP*>(item->dat));
  }
  arrow_shape arrow;
  shape attack;
  if (p.pics.size() != ATTACK + 1 || !make_arrow(p, &arrow) || !make_attack(p, &attack)) {
    fprintf(stderr, "find_arrow: no pointer pictures in %s\n", argv[1]);
    return 2;
  }
  if (watch) return watch_turns(argv[3], turns, seconds, arrow, attack);
  frame f;
  if (live ? !read_window(argv[3], &f) : !read_file(argv[2], &f)) {
    fprintf(stderr, "find_arrow: %s cannot be read as a picture\n", argv[argc - 1]);
    return 2;
  }
  const match a = search(f, arrow), c = search(f, attack);
  if (!a.seen && !c.seen) return 1;
  // Whichever shows more of itself: the game draws one pointer a frame.
  const bool is_arrow = a.seen * attack.probes.size() >= c.seen * arrow.probes.size();
  const match& m = is_arrow ? a : c;
  // The window pixel the game puts a logical position at: the first one showing it.
  const int wx = (m.lx * f.w + LOGICAL_W - 1) / LOGICAL_W, wy = (m.ly * f.h + LOGICAL_H - 1) / LOGICAL_H;
  printf("%d %d %d %d %d %d %d\n", wx, wy, m.lx, m.ly, is_arrow ? arrow_picture(f, arrow, m) : ATTACK, f.w, f.h);
  return 0;
}
