/*
 * Records drawing calls as drawthing entries in the global drawqueue and paints them later in one
 * pass. Each buffer_ function fills a fresh entry through append and sets only the fields its
 * command type reads. replay turns one entry back into drawing-kit calls, chosen by its type.
 * draw_all blacks the screen and replays the queue in the order it was filled, so later entries
 * paint over earlier ones, then empties it. text_ink works out, without painting, where a queued
 * text would ink, using the same pen and baseline rules as replay.
 */
#include "presentation/draw.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>

#include "presentation/settings.h"

std::vector<drawthing> drawqueue;
ol::TextRenderer normal;
ol::TextRenderer big;
std::atomic<int> counter{0};

namespace {
// Opacity as the 0-255 alpha of a kit colour, truncated toward zero.
int a255(float alpha) { return (int)(alpha * 255); }

// Adds an entry with every scalar field reset, so a command never sees values left by an earlier
// one. The returned reference points into drawqueue and stays valid only until the next append,
// which may reallocate the vector; every caller finishes with it first.
drawthing& append(int16_t type) {
  drawqueue.emplace_back();
  drawthing& d = drawqueue.back();
  d.type = type;
  d.angle = 0;
  d.x = d.y = d.w = d.h = d.color = d.sx = d.sy = 0;
  d.alpha = 1.0f;
  d.radius = 0.0f;
  d.bmp = nullptr;
  d.font = nullptr;
  return d;
}

// Rectangles are stored from their corners; a negative extent becomes 0
// rather than swapping the corners.
void set_corners(drawthing& d, int x1, int y1, int x2, int y2) {
  d.x = x1;
  d.y = y1;
  // For example, corners (10, 20) and (5, 40) give x 10, w 0 and h 20.
  d.w = x2 - x1 < 0 ? 0 : x2 - x1;
  d.h = y2 - y1 < 0 ? 0 : y2 - y1;
}

// Shared start of the bitmap commands: picture, position and opacity. Callers add angle, tint or
// size on the returned entry.
drawthing& sprite(int16_t type, const ol::Bitmap* bmp, int x, int y, float alpha) {
  drawthing& d = append(type);
  d.bmp = bmp;
  d.x = x;
  d.y = y;
  d.alpha = alpha;
  return d;
}

// The string is moved in, but the font is kept only by address, so the font must still exist when
// draw_all replays the entry.
void text(int16_t type, const ol::TextRenderer& font, std::string&& s, int x, int y, int color, float alpha) {
  drawthing& d = append(type);
  d.font = &font;
  d.text = std::move(s);
  d.x = x;
  d.y = y;
  d.color = color;
  d.alpha = alpha;
}

void shape(int16_t type, int x1, int y1, int x2, int y2, int color, float alpha) {
  drawthing& d = append(type);
  set_corners(d, x1, y1, x2, y2);
  d.color = color;
  d.alpha = alpha;
}

// Where a text command starts its pen: the centred one moves left by half
// its width.
int text_pen_x(const drawthing& d) {
  // For example, x 320 with a text 100 pixels wide starts the pen at 270.
  return d.type == DQ_TEXTOUT_CENTRE ? d.x - d.font->Width(d.text) / 2 : d.x;
}

void print_text(const drawthing& d, const ol::Rgba& paint) {
  // The queue holds the font as const, but setting its colour changes it. The colour is set before
  // every print because one font object serves every text queued with it.
  ol::TextRenderer* font = const_cast<ol::TextRenderer*>(d.font);
  font->SetColor(paint);
  font->Print(d.text, (float)text_pen_x(d), (float)text_baseline(*font, d.y));
}

// 255 units make one turn, so angle 64 gives 64 * 2π / 255, about 1.58 radians.
float radians(int angle) { return angle * 2.0f * (float)M_PI / 255.0f; }

void replay(const drawthing& d) {
  // Built once per entry from color and alpha; alpha 0.5 gives 127. The gradient, tinted-rotate,
  // menu and line-strip cases use instead the rgba colours stored when the entry was queued.
  const ol::Rgba paint(d.color, a255(d.alpha));
  const int acc = ol::Settings::GetCircleAccuracy();
  switch (d.type) {
    case DQ_TINTED_SPRITE:
      // The tint colour already carries the opacity, so the blit itself is given full opacity.
      d.bmp->Blit(d.x, d.y, ol::TintMode(paint), 1.0f);
      break;
    case DQ_SPRITE_H_FLIP:
      d.bmp->Blit(d.x, d.y, ol::FlippedMode(0), d.alpha);
      break;
    case DQ_ROTATE_SPRITE:
      d.bmp->BlitRotated(d.x, d.y, radians(d.angle), d.alpha);
      break;
    case DQ_ROTATE_TINTED_SPRITE:
      d.bmp->BlitRotated(d.x, d.y, radians(d.angle), ol::TintMode(d.rgba[0]), d.alpha);
      break;
    case DQ_STRETCH_SPRITE:
      d.bmp->BlitStretched(d.x, d.y, d.w, d.h, d.alpha);
      break;
    case DQ_SPRITE:  // reserved; painted as a plain blit should one ever be queued
    case DQ_BLIT:
      d.bmp->Blit(d.x, d.y, d.alpha);
      break;
    case DQ_BLIT_CLIPPED:
      d.bmp->Blit(d.x - d.sx, d.y, ol::ClippedMode(d.sx, d.sy, d.w, d.h), d.alpha);
      break;
    case DQ_TEXTOUT_WIDTH:  // reserved; painted as plain text should one ever be queued
    case DQ_TEXTOUT:
    case DQ_TEXTOUT_CENTRE:
      print_text(d, paint);
      break;
    case DQ_CLIPPED_TEXTOUT: {
      // The clip box is the command's width by the text's height plus 5 pixels, the same box
      // text_ink clips to. Clipping is switched off afterwards so it does not hold for the entries
      // that follow.
      int h = d.font->Height(d.text);
      ol::Canvas::SetClipping(d.x, d.y, d.w, h + 5);
      print_text(d, paint);
      ol::Canvas::DisableClipping();
      break;
    }
    case DQ_CIRCLEFILL:
      ol::Circle(ol::Vec2D(d.x, d.y), d.radius, 1.0f, acc).Draw(paint);
      break;
    case DQ_CIRCLEFILL_GRADIENT:
      ol::Circle(ol::Vec2D(d.x, d.y), d.radius, 1.0f, acc).DrawDisk(d.rgba[0], d.rgba[1], 0);
      break;
    case DQ_RECT:
      ol::Rect(d.x, d.y, d.w, d.h, 1.0f, 0.0f, acc).DrawOutline(paint);
      break;
    case DQ_RECTFILL:
      ol::Rect(d.x, d.y, d.w, d.h, 1.0f, 0.0f, acc).Draw(paint);
      break;
    case DQ_RECTFILL_GRADIENT:
      ol::Rect(d.x, d.y, d.w, d.h, 1.0f, 0.0f, acc).Draw(d.rgba[0], d.rgba[1], d.rgba[2], d.rgba[3]);
      break;
    case DQ_RECTROUNDED:
      ol::Rect(d.x, d.y, d.w, d.h, 1.0f, 2.0f, acc).Draw(paint);
      break;
    case DQ_MENUBACK: {
      // Filled with the fill colour and outlined with the border colour, then outlined again one
      // pixel inside in the inner colour.
      ol::Rect outer(d.x, d.y, d.w, d.h, 1.0f, 0.0f, acc);
      outer.Draw(d.rgba[1]);
      outer.DrawOutline(d.rgba[0]);
      ol::Rect(d.x + 1, d.y + 1, d.w - 2, d.h - 2, 1.0f, 0.0f, acc).DrawOutline(d.rgba[2]);
      break;
    }
    case DQ_PUTPIXEL:
      ol::Point(d.x, d.y).Draw(paint);
      break;
    case DQ_MAPBLIP: {
      // Two white pixels on the diagonal, at +1 and +3, frame a centre pixel at +2 in the
      // command's own colour, all at the same opacity.
      const ol::Rgba white(makecol(255, 255, 255), a255(d.alpha));
      ol::Point(d.x + 1, d.y + 1).Draw(white);
      ol::Point(d.x + 3, d.y + 3).Draw(white);
      ol::Point(d.x + 2, d.y + 2).Draw(paint);
      break;
    }
    case DQ_HLINE:
      ol::Line(d.x, d.y, d.x + d.w, d.y, 1.0f).Draw(paint);
      break;
    case DQ_VLINE:
      ol::Line(d.x, d.y, d.x, d.y + d.h, 1.0f).Draw(paint);
      break;
    case DQ_LINESTRIP:
      d.strip.Draw(d.rgba[0], d.rgba[1]);
      break;
    case DQ_CLEAR_TO_COLOR:
      ol::Canvas::Fill(paint);
      break;
    // A type with no case paints nothing.
    default:
      break;
  }
}
}  // namespace

void buffer_draw_tinted_sprite(const ol::Bitmap* bmp, int x, int y, int color, float alpha) {
  // The tint travels in color; replay builds it from color and alpha.
  sprite(DQ_TINTED_SPRITE, bmp, x, y, alpha).color = color;
}
void buffer_draw_sprite_h_flip(const ol::Bitmap* bmp, int x, int y, float alpha) {
  sprite(DQ_SPRITE_H_FLIP, bmp, x, y, alpha);
}
void buffer_rotate_sprite(const ol::Bitmap* bmp, int x, int y, int angle, float alpha) {
  sprite(DQ_ROTATE_SPRITE, bmp, x, y, alpha).angle = (int16_t)angle;
}
void buffer_rotate_tinted_sprite(const ol::Bitmap* bmp, int x, int y, int angle, ol::Rgba tint, float alpha) {
  drawthing& d = sprite(DQ_ROTATE_TINTED_SPRITE, bmp, x, y, alpha);
  d.angle = (int16_t)angle;
  d.rgba[0] = tint;
}
void buffer_stretch_sprite(const ol::Bitmap* bmp, int x, int y, int w, int h, float alpha) {
  drawthing& d = sprite(DQ_STRETCH_SPRITE, bmp, x, y, alpha);
  d.w = w;
  d.h = h;
}
void buffer_blit(const ol::Bitmap* bmp, int x, int y, float alpha) { sprite(DQ_BLIT, bmp, x, y, alpha); }
// Queued as DQ_BLIT, so it paints exactly like buffer_blit.
void buffer_draw_sprite(const ol::Bitmap* bmp, int x, int y, float alpha) { sprite(DQ_BLIT, bmp, x, y, alpha); }
void buffer_blit_clipped(const ol::Bitmap* bmp, int x, int y, int sx, int sy, int w, int h, float alpha) {
  drawthing& d = sprite(DQ_BLIT_CLIPPED, bmp, x, y, alpha);
  d.sx = sx;
  d.sy = sy;
  d.w = w;
  d.h = h;
}
int text_baseline(const ol::TextRenderer& font, int y) { return y + font.LetterHeight(); }

bool text_ink(const drawthing& d, int& left, int& top, int& right, int& bottom) {
  left = top = right = bottom = 0;
  // Only the four text types carry a font and a text to measure.
  const bool text = d.type == DQ_TEXTOUT || d.type == DQ_TEXTOUT_CENTRE || d.type == DQ_CLIPPED_TEXTOUT ||
                    d.type == DQ_TEXTOUT_WIDTH;
  // InkBox gives the ink relative to the pen, which the lines below shift to screen pixels. A
  // missing font, or InkBox reporting no ink, returns false with all four at 0.
  if (!text || !d.font || !d.font->InkBox(d.text, left, top, right, bottom)) return false;
  const int px = text_pen_x(d), py = text_baseline(*d.font, d.y);
  left += px;
  right += px;
  top += py;
  bottom += py;
  // Clipped text is cut to the box replay clips it to: from (x, y), w wide and the text's height
  // plus 5 tall. Text lying wholly outside that box inks nothing, so the result is false.
  if (d.type == DQ_CLIPPED_TEXTOUT) {
    left = std::max(left, d.x);
    right = std::min(right, d.x + d.w);
    top = std::max(top, d.y);
    bottom = std::min(bottom, d.y + d.font->Height(d.text) + 5);
    if (left >= right || top >= bottom) {
      left = top = right = bottom = 0;
      return false;
    }
  }
  return true;
}

void buffer_textout_ex(const ol::TextRenderer& font, std::string s, int x, int y, int color, float alpha) {
  text(DQ_TEXTOUT, font, std::move(s), x, y, color, alpha);
}
void buffer_textout_centre_ex(const ol::TextRenderer& font, std::string s, int x, int y, int color, float alpha) {
  text(DQ_TEXTOUT_CENTRE, font, std::move(s), x, y, color, alpha);
}
void clipped_textout_ex(const ol::TextRenderer& font, std::string s, int x, int y, int w, int color, float alpha) {
  text(DQ_CLIPPED_TEXTOUT, font, std::move(s), x, y, color, alpha);
  // text returns nothing, so the width goes on the entry it has just appended, which is the
  // queue's last.
  drawqueue.back().w = w;
}
void buffer_circlefill(int x, int y, float radius, int color, float alpha) {
  drawthing& d = append(DQ_CIRCLEFILL);
  d.x = x;
  d.y = y;
  d.radius = radius;
  d.color = color;
  d.alpha = alpha;
}
void buffer_circlefill_gradient(int x, int y, float radius, int inner, int outer, float alpha) {
  drawthing& d = append(DQ_CIRCLEFILL_GRADIENT);
  d.x = x;
  d.y = y;
  d.radius = radius;
  // Both gradient colours take the opacity now, because replay passes them on unchanged.
  d.rgba[0] = ol::Rgba(inner, a255(alpha));
  d.rgba[1] = ol::Rgba(outer, a255(alpha));
}
void buffer_rect(int x1, int y1, int x2, int y2, int color, float alpha) {
  shape(DQ_RECT, x1, y1, x2, y2, color, alpha);
}
void buffer_rectfill(int x1, int y1, int x2, int y2, int color, float alpha) {
  shape(DQ_RECTFILL, x1, y1, x2, y2, color, alpha);
}
void buffer_rectfill_gradient(int x1, int y1, int x2, int y2, int c1, int c2, int c3, int c4) {
  drawthing& d = append(DQ_RECTFILL_GRADIENT);
  set_corners(d, x1, y1, x2, y2);
  // The corner colours are always fully opaque; this command takes no opacity.
  d.rgba[0] = ol::Rgba(c1, 255);
  d.rgba[1] = ol::Rgba(c2, 255);
  d.rgba[2] = ol::Rgba(c3, 255);
  d.rgba[3] = ol::Rgba(c4, 255);
}
void buffer_rectrounded(int x1, int y1, int x2, int y2, int color, float alpha) {
  shape(DQ_RECTROUNDED, x1, y1, x2, y2, color, alpha);
}
void buffer_menuback(int x1, int y1, int x2, int y2, int border, int fill, int inner, float alpha) {
  drawthing& d = append(DQ_MENUBACK);
  set_corners(d, x1, y1, x2, y2);
  d.alpha = alpha;
  d.rgba[0] = ol::Rgba(border, a255(alpha));
  d.rgba[1] = ol::Rgba(fill, a255(alpha));
  d.rgba[2] = ol::Rgba(inner, a255(alpha));
}
void buffer_putpixel(int x, int y, int color, float alpha) {
  drawthing& d = append(DQ_PUTPIXEL);
  d.x = x;
  d.y = y;
  d.color = color;
  d.alpha = alpha;
}
void buffer_mapblip(int x, int y, int color, float alpha) {
  drawthing& d = append(DQ_MAPBLIP);
  d.x = x;
  d.y = y;
  d.color = color;
  d.alpha = alpha;
}
void buffer_hline(int x1, int y, int x2, int color, float alpha) {
  drawthing& d = append(DQ_HLINE);
  // Endpoints may come in either order: (50, y, 10) gives x 10 and w 40. Rectangles differ:
  // reversed corners give them an extent of 0.
  d.x = x1 < x2 ? x1 : x2;
  d.w = x1 < x2 ? x2 - x1 : x1 - x2;
  d.y = y;
  d.color = color;
  d.alpha = alpha;
}
void buffer_vline(int x, int y1, int y2, int color, float alpha) {
  drawthing& d = append(DQ_VLINE);
  d.y = y1 < y2 ? y1 : y2;
  d.h = y1 < y2 ? y2 - y1 : y1 - y2;
  d.x = x;
  d.color = color;
  d.alpha = alpha;
}
void buffer_linestrip(ol::LineStrip strip, ol::Rgba head, ol::Rgba tail) {
  drawthing& d = append(DQ_LINESTRIP);
  d.strip = std::move(strip);
  d.rgba[0] = head;
  d.rgba[1] = tail;
}
void buffer_clear_to_color(int color) {
  drawthing& d = append(DQ_CLEAR_TO_COLOR);
  d.color = color;
  // A full-opacity fill that covers everything queued before it in the same pass.
  d.alpha = 1.0f;
}

void draw_all(bool flip) {
  // Each pass starts from black, so nothing from the previous frame shows through.
  ol::Canvas::Fill(ol::Rgba(0, 0, 0, 255));
  for (const drawthing& d : drawqueue) replay(d);
  // print_text leaves each font in the colour of its last text, so the shared normal font is set
  // back to white after every pass.
  normal.SetColor(ol::Rgba(255, 255, 255, 255));
  // Emptied only after painting, so each command is painted in exactly one pass.
  drawqueue.clear();
  if (flip) ol::Canvas::Refresh();
}

void draw_all(ol::Bitmap* bmp) {
  // Not presented; the painted frame goes into bmp instead.
  draw_all(false);
  copy_screen_to(bmp);
}

void copy_screen_to(ol::Bitmap* bmp) {
  // The screen is first copied whole at its own size, then drawn stretched into bmp at 640 x 480,
  // whatever the screen's size.
  ol::Bitmap shot(global.screenwidth, global.screenheight);
  shot.CopyFromScreen(0, 0);
  // Drawing is pointed at bmp with its earlier projection. Afterwards it returns to the screen
  // with a 640 x 480 orthographic projection, and the temporary copy is released.
  ol::Canvas::SetTo(*bmp);
  ol::Settings::RestoreOldProjection();
  ol::Canvas::Fill(ol::Rgba(0, 0, 0, 255));
  shot.BlitStretched(0, 0, 640, 480, 1.0f);
  ol::Canvas::Refresh();
  ol::Canvas::SetToScreen();
  ol::Settings::SetOrthographicProjection(640, 480);
  shot.Destroy();
}
