// The 2-D drawing kit: the one place in the game that knows OpenGL.
//
// Coordinates are floats in the 640 x 480 logical screen (after
// Settings::SetOrthographicProjection), opacities are floats 0-1.
//
// Bitmaps keep their pixels in memory and upload to a texture lazily, the
// first time they are drawn with a GL context, so loading, pixel access and
// text measurement work without a window.  Drawing without a context does
// nothing.  Consecutive draws that share a texture and state are batched into
// one vertex array, in call order; a frame is flushed by Canvas::Refresh,
// Canvas::Fill, clipping changes, target changes and screen reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BITMAP;

namespace ol {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
  Rgba() = default;
  // An Allegro packed colour (makecol, at the current colour depth) and an alpha 0-255.
  Rgba(int packed, int alpha);
  // Four components 0-255.
  Rgba(int r, int g, int b, int a);
  // Three components 0-255, opaque.
  Rgba(int r, int g, int b) : Rgba(r, g, b, 255) {}
  // Four components 0-1.
  Rgba(double r, double g, double b, double a);
  static const Rgba BLACK, WHITE, INVISIBLE;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Vec2D {
  float x = 0, y = 0;
  Vec2D() = default;
  Vec2D(float x_, float y_) : x(x_), y(y_) {}
};

// Render modes for Bitmap::Blit*.  A plain tagged record: one mode a blit.
struct RenderMode {
  enum Kind { NONE, TINT, FLIPPED, CLIPPED } kind = NONE;
  Rgba tint;                        // TINT: colour; its alpha is the strength
  int flip = 0;                     // FLIPPED: 0 mirrors left-right, 1 up-down
  float cx = 0, cy = 0, cw = 0, ch = 0;  // CLIPPED: source rectangle in pixels
};
RenderMode TintMode(const Rgba& colour);
RenderMode FlippedMode(int how);
RenderMode ClippedMode(float x, float y, float w, float h);

// Load flag: magenta (255, 0, 255) becomes transparent.
constexpr int CONVERT_MAGIC_PINK = 2;

class Bitmap {
 public:
  Bitmap();
  Bitmap(int w, int h);   // an empty (transparent black) bitmap, usable as a render target
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  bool Load(BITMAP* bmp, int flags = 0);
  bool Load(const char* file, int flags = 0);
  // The same, telling why a file was refused or failed to load.
  bool Load(const char* file, int flags, std::string* why);
  bool Save(const char* file) const;   // PNG when the name ends in .png, else any Allegro format
  // The bytes of the BMP file that Save would write for a ".bmp" name.
  bool EncodeBmp(std::string& bytes) const;
  int Width() const { return w_; }
  int Height() const { return h_; }
  bool IsValid() const { return w_ > 0 && h_ > 0; }
  void Destroy();
  // Copies a screen area of the bitmap's size, top-left at (x, y) in actual
  // screen pixels, from the current frame.
  void CopyFromScreen(int x, int y);

  void Blit(float x, float y, float opacity = 1.0f) const;
  void Blit(float x, float y, const RenderMode& mode, float opacity = 1.0f) const;
  void BlitRotated(float x, float y, float radians, float opacity = 1.0f) const;
  void BlitRotated(float x, float y, float radians, const RenderMode& mode, float opacity = 1.0f) const;
  void BlitStretched(float x, float y, float w, float h, float opacity = 1.0f) const;
  void BlitStretched(float x, float y, float w, float h, const RenderMode& mode, float opacity = 1.0f) const;

  // Pixel access (RGBA, 8 bits each, rows top first).  After the bitmap was a
  // render target, the pixels are read back when the target is refreshed.
  uint32_t GetPixelPacked(int x, int y) const;   // 0xAARRGGBB
  Rgba GetPixel(int x, int y) const;
  const std::vector<uint8_t>& Pixels() const { return px_; }

  // Packs these bitmaps onto shared texture pages so that drawing any of them
  // in a row batches into one draw call.  Bitmaps keep working on their own.
  // Pictures of more than 256 x 256 pixels' worth keep a texture of their own.
  static void ShareTexture(const std::vector<Bitmap*>& bitmaps);

  // Kit internals (used by the kit's own sources).
  struct Gpu;
  Gpu* gpu() const { return gpu_; }
  std::vector<uint8_t>& MutablePixels() { return px_; }
  void Reset(int w, int h);
  void MarkDirty();

 private:
  BITMAP* ToAllegro24() const;
  bool load_picture(const char* file, int flags, std::string* why);
  void from_rgb(int w, int h, const std::vector<uint8_t>& rgb, int flags);
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> px_;
  mutable Gpu* gpu_ = nullptr;
};

namespace Setup {
bool SetupProgram(bool keyboard, bool mouse, bool timer);
bool SetupScreen(int w, int h, bool fullscreen, int colour_depth = 32, int zdepth = 8, int refresh = 0);
bool IsScreenSetUp();
int GetWindowWidth();
int GetWindowHeight();
}  // namespace Setup

namespace Settings {
void SetOrthographicProjection(int w, int h);
void RestoreOldProjection();
int GetCircleAccuracy();
void SetPointSize(float size);
}  // namespace Settings

namespace Canvas {
void Fill(const Rgba& colour);
// Presents the frame (screen target), or finishes drawing into a bitmap
// target and reads its pixels back.
void Refresh();
void SetTo(Bitmap& target);
void SetToScreen();
void SetClipping(float x, float y, float w, float h);
void DisableClipping();
// The current frame of the screen target as PNG (24 bits, no alpha).
bool Save(const char* file);
// The current frame of the screen target, actual window pixels, RGBA rows top first.
bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h);
// Draw calls issued to OpenGL since the last Refresh of the screen (for tests and benchmarks).
int DrawCallsLastFrame();
}  // namespace Canvas

// For tests, which share one process and its window: drawing goes on as in a
// process that has just opened it.  What is batched goes out, the frame's
// draw count starts again from nothing, and the next ShareTexture begins a
// page of its own (pictures shared before stay where they are and keep
// working).
namespace Testing {
void StartAfresh();
}  // namespace Testing

class Rect {
 public:
  Rect(float x, float y, float w, float h, float line_width = 1.0f, float roundness = 0.0f,
       int accuracy = 0)
      : x_(x), y_(y), w_(w), h_(h), lw_(line_width), round_(roundness), acc_(accuracy) {}
  void Draw(const Rgba& c) const;
  // Corner colours: top-left, top-right, bottom-right, bottom-left.
  void Draw(const Rgba& tl, const Rgba& tr, const Rgba& br, const Rgba& bl) const;
  void DrawOutline(const Rgba& c) const;

 private:
  float x_, y_, w_, h_, lw_, round_;
  int acc_;
};

class Circle {
 public:
  Circle(Vec2D centre, float radius, float line_width = 1.0f, int accuracy = 0)
      : c_(centre), r_(radius), lw_(line_width), acc_(accuracy) {}
  void Draw(const Rgba& c) const;
  // A disc shaded from inner at the centre to outer at the rim.
  void DrawDisk(const Rgba& inner, const Rgba& outer, float inner_radius = 0.0f) const;

 private:
  Vec2D c_;
  float r_, lw_;
  int acc_;
};

class Line {
 public:
  Line(float x1, float y1, float x2, float y2, float width = 1.0f)
      : x1_(x1), y1_(y1), x2_(x2), y2_(y2), w_(width) {}
  void Draw(const Rgba& c) const;

 private:
  float x1_, y1_, x2_, y2_, w_;
};

class Point {
 public:
  Point(float x, float y) : x_(x), y_(y) {}
  void Draw(const Rgba& c) const;

 private:
  float x_, y_;
};

class LineStrip {
 public:
  explicit LineStrip(float width = 1.0f) : w_(width) {}
  void AddToEnd(const Vec2D& v) { v_.push_back(v); }
  void AddToBegin(const Vec2D& v) { v_.insert(v_.begin(), v); }
  void DeleteLast() { if (!v_.empty()) v_.pop_back(); }
  int GetNumOfVertices() const { return (int)v_.size(); }
  const std::vector<Vec2D>& Vertices() const { return v_; }
  float Width() const { return w_; }
  // Colours blend from head (first vertex) to tail (last vertex).
  void Draw(const Rgba& head, const Rgba& tail) const;

 private:
  float w_;
  std::vector<Vec2D> v_;
};

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // A TrueType font at width x height pixels.  False when the file cannot be read.
  bool Load(const char* file, int width, int height, const Rgba& colour = Rgba::BLACK,
            int italics = 0, bool hinting = true);
  // Allegro's built-in 8 x 8 font, every pixel of it drawn scale x scale: the
  // text of last resort, which needs no file, for when no TrueType font can
  // be read.  Its letters stand on row 7 of their 8 and its lines step by 10
  // rows, both times the scale.
  bool LoadBuiltin(int scale, const Rgba& colour = Rgba::WHITE);
  bool IsValid() const;
  void SetColor(const Rgba& colour);
  Rgba GetColor() const;
  // Prints at x with the baseline of the first line at y.  With a maximum
  // line width the text wraps at spaces.
  void Print(const std::string& text, float x, float y) const;
  void Print(const std::string& text, float x, float y, float max_line_width, int alignment = 0) const;
  // Size of the text in pixels: width of its widest line, height of its lines.
  int Width(const std::string& text) const;
  int Height(const std::string& text) const;
  // Rows the tallest letter or digit rises above the baseline: a layout that
  // gives text a top edge puts the baseline this far below it.
  int LetterHeight() const;
  // The pixels the text inks when printed as Print(text, 0, 0) does, lines
  // stepping down by the line height: left and top inclusive, right and
  // bottom exclusive.  False, with all four 0, when nothing inks.
  bool InkBox(const std::string& text, int& left, int& top, int& right, int& bottom) const;

  struct Face;
 private:
  Face* face_ = nullptr;
};

}  // namespace ol
