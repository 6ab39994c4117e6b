// The draw queue: every screen appends commands during a tick and the main
// loop paints them once per pass, in order, through the drawing kit.
// Also the image sets loaded from the art datafiles, the animated-tile table,
// the two fonts and the tick counter that start-up fills and drives.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/ol.h"

struct DATAFILE;

enum {
  DQ_SPRITE = 0,  // reserved: no writer queues it
  DQ_TINTED_SPRITE = 1,
  DQ_SPRITE_H_FLIP = 2,
  DQ_ROTATE_SPRITE = 3,
  DQ_ROTATE_TINTED_SPRITE = 4,
  DQ_STRETCH_SPRITE = 5,
  DQ_BLIT = 6,
  DQ_BLIT_CLIPPED = 7,
  DQ_TEXTOUT = 8,
  DQ_TEXTOUT_CENTRE = 9,
  DQ_CLIPPED_TEXTOUT = 10,
  DQ_TEXTOUT_WIDTH = 11,  // reserved: no writer queues it
  DQ_CIRCLEFILL = 12,
  DQ_CIRCLEFILL_GRADIENT = 13,
  DQ_RECT = 14,
  DQ_RECTFILL = 15,
  DQ_RECTFILL_GRADIENT = 16,
  DQ_RECTROUNDED = 17,
  DQ_MENUBACK = 18,
  DQ_PUTPIXEL = 19,
  DQ_MAPBLIP = 20,
  DQ_HLINE = 21,
  DQ_VLINE = 22,
  DQ_LINESTRIP = 23,
  DQ_CLEAR_TO_COLOR = 24,
};

struct drawthing {
  int16_t type;
  int16_t angle;  // 255 units make one full turn
  int x, y;
  int w, h;
  int color;
  int sx, sy;
  float alpha;
  float radius;
  ol::Rgba rgba[4];
  std::string text;
  const ol::Bitmap* bmp;
  const ol::TextRenderer* font;
  ol::LineStrip strip;
};

extern std::vector<drawthing> drawqueue;

// The fonts: "data/rock.ttf" at 12 x 10 and 20 x 20 pixels.
extern ol::TextRenderer normal;
extern ol::TextRenderer big;

// Timer ticks not yet processed: the timer thread adds, the main loop takes.
extern std::atomic<int> counter;

void buffer_draw_tinted_sprite(const ol::Bitmap* bmp, int x, int y, int color, float alpha);
void buffer_draw_sprite_h_flip(const ol::Bitmap* bmp, int x, int y, float alpha);
void buffer_rotate_sprite(const ol::Bitmap* bmp, int x, int y, int angle, float alpha);
void buffer_rotate_tinted_sprite(const ol::Bitmap* bmp, int x, int y, int angle, ol::Rgba tint, float alpha);
void buffer_stretch_sprite(const ol::Bitmap* bmp, int x, int y, int w, int h, float alpha);
void buffer_blit(const ol::Bitmap* bmp, int x, int y, float alpha);
void buffer_draw_sprite(const ol::Bitmap* bmp, int x, int y, float alpha);
void buffer_blit_clipped(const ol::Bitmap* bmp, int x, int y, int sx, int sy, int w, int h, float alpha);
void buffer_textout_ex(const ol::TextRenderer& font, std::string text, int x, int y, int color, float alpha);
void buffer_textout_centre_ex(const ol::TextRenderer& font, std::string text, int x, int y, int color, float alpha);
void clipped_textout_ex(const ol::TextRenderer& font, std::string text, int x, int y, int w, int color, float alpha);
void buffer_circlefill(int x, int y, float radius, int color, float alpha);
void buffer_circlefill_gradient(int x, int y, float radius, int inner, int outer, float alpha);
void buffer_rect(int x1, int y1, int x2, int y2, int color, float alpha);
void buffer_rectfill(int x1, int y1, int x2, int y2, int color, float alpha);
void buffer_rectfill_gradient(int x1, int y1, int x2, int y2, int c1, int c2, int c3, int c4);
void buffer_rectrounded(int x1, int y1, int x2, int y2, int color, float alpha);
void buffer_menuback(int x1, int y1, int x2, int y2, int border, int fill, int inner, float alpha);
void buffer_putpixel(int x, int y, int color, float alpha);
void buffer_mapblip(int x, int y, int color, float alpha);
void buffer_hline(int x1, int y, int x2, int color, float alpha);
void buffer_vline(int x, int y1, int y2, int color, float alpha);
void buffer_linestrip(ol::LineStrip strip, ol::Rgba head, ol::Rgba tail);
void buffer_clear_to_color(int color);

// A text queued at (x, y) has there the top-left of its letters: its
// baseline lies the font's letter height lower, so descenders end within the
// line the layout gives it.
int text_baseline(const ol::TextRenderer& font, int y);
// The screen pixels a queued text command inks when painted, left and top
// inclusive, right and bottom exclusive; false for other commands and for
// text that inks nothing.
bool text_ink(const drawthing& d, int& left, int& top, int& right, int& bottom);

// Paints and empties the queue; with flip the frame is presented.
void draw_all(bool flip);
// Paints and empties the queue without presenting, then freezes the screen into bmp.
void draw_all(ol::Bitmap* bmp);
// The current screen, scaled to 640 x 480, into bmp.
void copy_screen_to(ol::Bitmap* bmp);

// The lines of text in the font, none wider than width pixels: broken at
// blanks, and a word wider than a line between its letters; each "\n" starts
// a new line.
std::vector<std::string> wrap_text(const ol::TextRenderer& f, const std::string& text, int width);
// Queues text word-wrapped to maxw pixels; "/GAMEOVER/" releases the word cache.
void multiline_textout_ex(const ol::TextRenderer& font, std::string text, int x, int y, int maxw, int color,
                          float alpha);

// An image set: the pictures of one datafile list, in file order.
struct bitmapdat {
  std::vector<ol::Bitmap*> bitmaps;
  int count = 0;

  void load(DATAFILE* dat);
  void draw(int i, int x, int y, float alpha) const;
  ol::Bitmap* bmp(int i) const { return bitmaps[i]; }
  void destroy();
};

extern bitmapdat land, river, sea, shoal, buildings, special, mouse, glb, explode1;
extern bitmapdat units[4][18];
extern ol::Bitmap* mapunits[72];

struct animtiles {
  int16_t set;
  int16_t number;
  int16_t frames;
  float speed;
};
extern std::vector<animtiles> animated_tiles;

void init_tile_animations();
bitmapdat& set_datafile(int tileset);
