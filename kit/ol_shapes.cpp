// Untextured shapes, all made of triangles so they share the sprites' batch.
//
// Coverage rules: a filled box covers the pixels inside its edges (Rect at
// 10, 10 of 20 x 5 is x 10..29, y 10..14).  Lines, points and circle centres
// sit on pixel centres (+0.5), and a line covers both of its end pixels.
#include <algorithm>
#include <cmath>

#include "kit/ol_internal.h"

namespace ol {

namespace {

using detail::Vertex;

constexpr float PI = 3.14159265358979f;

struct Pt {
  float x, y;
  Rgba c;
};

void tri(Vertex* v, const Pt& a, const Pt& b, const Pt& c) {
  const Pt* p[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    v[i].x = p[i]->x;
    v[i].y = p[i]->y;
    detail::set_colour(v[i], p[i]->c);
  }
}

void quad(const Pt& a, const Pt& b, const Pt& c, const Pt& d) {
  Vertex* v = detail::emit(nullptr, 6);
  if (!v) return;
  tri(v, a, b, c);
  tri(v + 3, a, c, d);
}

Rgba mix(const Rgba& a, const Rgba& b, float t) {
  return Rgba((double)(a.r + (b.r - a.r) * t), (double)(a.g + (b.g - a.g) * t),
              (double)(a.b + (b.b - a.b) * t), (double)(a.a + (b.a - a.a) * t));
}

int segments(int accuracy, float radius) {
  // About one segment per two pixels of rim, at most the accuracy asked for:
  // a spark of radius 3 needs a dozen triangles, not 64, and llvmpipe pays
  // for every triangle it sets up.
  const int by_size = std::max(12, (int)(PI * radius));
  if (accuracy >= 3) return std::min(std::min(accuracy, 1024), by_size);
  return std::min(256, by_size);
}

// The outline of a box with rounded corners, clockwise from the top-left
// arc.  Radius 0 gives the four corners, each repeated, so that paths of
// different radii have the same number of points.
std::vector<Pt> box_path(float x, float y, float w, float h, float radius, int per_corner) {
  std::vector<Pt> out;
  radius = std::max(0.0f, std::min(radius, std::min(w, h) / 2));
  const float cx[4] = {x + radius, x + w - radius, x + w - radius, x + radius};
  const float cy[4] = {y + radius, y + radius, y + h - radius, y + h - radius};
  for (int k = 0; k < 4; ++k) {
    const float start = PI + k * PI / 2;   // top-left arc starts pointing left
    for (int i = 0; i <= per_corner; ++i) {
      float a = start + (PI / 2) * i / per_corner;
      out.push_back({cx[k] + radius * std::cos(a), cy[k] + radius * std::sin(a), Rgba()});
    }
  }
  return out;
}

// Bilinear corner colours at a point of the box.
Rgba corner_colour(float px, float py, float x, float y, float w, float h, const Rgba& tl,
                   const Rgba& tr, const Rgba& br, const Rgba& bl) {
  float tx = w > 0 ? (px - x) / w : 0, ty = h > 0 ? (py - y) / h : 0;
  return mix(mix(tl, tr, tx), mix(bl, br, tx), ty);
}

void filled_box(float x, float y, float w, float h, float round, int acc, const Rgba& tl,
                const Rgba& tr, const Rgba& br, const Rgba& bl) {
  if (w <= 0 || h <= 0 || !detail::have_context()) return;
  if (round <= 0) {
    if (tl == tr && tr == br && br == bl) {
      quad({x, y, tl}, {x + w, y, tr}, {x + w, y + h, br}, {x, y + h, bl});
      return;
    }
    // Four triangles about a centre of the mean colour: two would smear
    // one diagonal's corners across the middle and hide the other two.
    Pt c{x + w / 2, y + h / 2, corner_colour(x + w / 2, y + h / 2, x, y, w, h, tl, tr, br, bl)};
    Pt p[4] = {{x, y, tl}, {x + w, y, tr}, {x + w, y + h, br}, {x, y + h, bl}};
    Vertex* v = detail::emit(nullptr, 12);
    if (!v) return;
    for (int i = 0; i < 4; ++i) tri(v + 3 * i, c, p[i], p[(i + 1) % 4]);
    return;
  }
  const int per = std::max(2, segments(acc, round) / 4);
  std::vector<Pt> path = box_path(x, y, w, h, round, per);
  for (Pt& p : path) p.c = corner_colour(p.x, p.y, x, y, w, h, tl, tr, br, bl);
  Pt centre{x + w / 2, y + h / 2, corner_colour(x + w / 2, y + h / 2, x, y, w, h, tl, tr, br, bl)};
  const int n = (int)path.size();
  Vertex* v = detail::emit(nullptr, 3 * n);
  if (!v) return;
  for (int i = 0; i < n; ++i) tri(v + 3 * i, centre, path[i], path[(i + 1) % n]);
}

// A thick segment from a to b; caps extend it by half the width at the
// chosen ends.
void segment(float x1, float y1, float x2, float y2, float width, const Rgba& c1, const Rgba& c2,
             bool cap1, bool cap2) {
  float dx = x2 - x1, dy = y2 - y1;
  float len = std::sqrt(dx * dx + dy * dy);
  float ux = 1, uy = 0;
  if (len > 0) {
    ux = dx / len;
    uy = dy / len;
  }
  const float hw = std::max(width, 0.0f) / 2;
  if (cap1) {
    x1 -= ux * hw;
    y1 -= uy * hw;
  }
  if (cap2) {
    x2 += ux * hw;
    y2 += uy * hw;
  }
  const float nx = -uy * hw, ny = ux * hw;
  quad({x1 + nx, y1 + ny, c1}, {x2 + nx, y2 + ny, c2}, {x2 - nx, y2 - ny, c2}, {x1 - nx, y1 - ny, c1});
}

}  // namespace

void Rect::Draw(const Rgba& c) const { filled_box(x_, y_, w_, h_, round_, acc_, c, c, c, c); }

void Rect::Draw(const Rgba& tl, const Rgba& tr, const Rgba& br, const Rgba& bl) const {
  filled_box(x_, y_, w_, h_, round_, acc_, tl, tr, br, bl);
}

void Rect::DrawOutline(const Rgba& c) const {
  if (w_ <= 0 || h_ <= 0 || !detail::have_context()) return;
  const float lw = std::min(std::max(lw_, 0.0f), std::min(w_, h_) / 2);
  if (lw <= 0) return;
  if (round_ <= 0) {
    // Four bands inside the box's edges: top and bottom full width, the sides between.
    const float x = x_, y = y_, w = w_, h = h_;
    quad({x, y, c}, {x + w, y, c}, {x + w, y + lw, c}, {x, y + lw, c});
    quad({x, y + h - lw, c}, {x + w, y + h - lw, c}, {x + w, y + h, c}, {x, y + h, c});
    quad({x, y + lw, c}, {x + lw, y + lw, c}, {x + lw, y + h - lw, c}, {x, y + h - lw, c});
    quad({x + w - lw, y + lw, c}, {x + w, y + lw, c}, {x + w, y + h - lw, c}, {x + w - lw, y + h - lw, c});
    return;
  }
  const int per = std::max(2, segments(acc_, round_) / 4);
  std::vector<Pt> outer = box_path(x_, y_, w_, h_, round_, per);
  std::vector<Pt> inner = box_path(x_ + lw, y_ + lw, w_ - 2 * lw, h_ - 2 * lw, round_ - lw, per);
  const int n = (int)outer.size();
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    quad({outer[i].x, outer[i].y, c}, {outer[j].x, outer[j].y, c}, {inner[j].x, inner[j].y, c},
         {inner[i].x, inner[i].y, c});
  }
}

void Circle::Draw(const Rgba& c) const { DrawDisk(c, c, 0.0f); }

void Circle::DrawDisk(const Rgba& inner, const Rgba& outer, float inner_radius) const {
  if (r_ <= 0 || !detail::have_context()) return;
  const int n = segments(acc_, r_);
  const float cx = c_.x + 0.5f, cy = c_.y + 0.5f;
  const float ri = std::max(0.0f, std::min(inner_radius, r_));
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * PI * i / n, a1 = 2 * PI * (i + 1) / n;
    Pt o0{cx + r_ * std::cos(a0), cy + r_ * std::sin(a0), outer};
    Pt o1{cx + r_ * std::cos(a1), cy + r_ * std::sin(a1), outer};
    if (ri <= 0) {
      Vertex* v = detail::emit(nullptr, 3);
      if (!v) return;
      tri(v, {cx, cy, inner}, o0, o1);
    } else {
      quad({cx + ri * std::cos(a0), cy + ri * std::sin(a0), inner}, o0, o1,
           {cx + ri * std::cos(a1), cy + ri * std::sin(a1), inner});
    }
  }
}

void Line::Draw(const Rgba& c) const {
  if (!detail::have_context()) return;
  segment(x1_ + 0.5f, y1_ + 0.5f, x2_ + 0.5f, y2_ + 0.5f, w_, c, c, true, true);
}

void Point::Draw(const Rgba& c) const {
  if (!detail::have_context()) return;
  // The same pixels as a GL point of this size on the pixel centre: a size-2
  // point at (x, y) covers x..x+1 and y..y+1.
  const float s = detail::point_size();
  const float x = x_ - std::floor((s - 1) / 2), y = y_ - std::floor((s - 1) / 2);
  quad({x, y, c}, {x + s, y, c}, {x + s, y + s, c}, {x, y + s, c});
}

void LineStrip::Draw(const Rgba& head, const Rgba& tail) const {
  const int n = (int)v_.size();
  if (n < 2 || !detail::have_context()) return;
  // Colour by distance along the strip, so long and short segments blend evenly.
  std::vector<float> at(n, 0.0f);
  for (int i = 1; i < n; ++i)
    at[i] = at[i - 1] + std::hypot(v_[i].x - v_[i - 1].x, v_[i].y - v_[i - 1].y);
  const float total = at[n - 1] > 0 ? at[n - 1] : 1.0f;
  for (int i = 0; i + 1 < n; ++i) {
    Rgba c1 = mix(head, tail, at[i] / total), c2 = mix(head, tail, at[i + 1] / total);
    segment(v_[i].x + 0.5f, v_[i].y + 0.5f, v_[i + 1].x + 0.5f, v_[i + 1].y + 0.5f, w_, c1, c2, i == 0,
            i + 2 == n);
  }
}

}  // namespace ol
