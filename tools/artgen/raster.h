// Small software raster used by the art generator: every picture of the game
// is painted with these helpers into plain RGB images.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct rgb {
    int r = 0, g = 0, b = 0;
};
inline bool operator==(rgb a, rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator!=(rgb a, rgb b) { return !(a == b); }

// Allegro's mask colour: pixels of this colour are not drawn by the game.
const rgb KEY{255, 0, 255};

inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
inline rgb mix(rgb a, rgb b, double t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return rgb{clamp255((int)std::lround(a.r + (b.r - a.r) * t)),
               clamp255((int)std::lround(a.g + (b.g - a.g) * t)),
               clamp255((int)std::lround(a.b + (b.b - a.b) * t))};
}
inline rgb shade(rgb c, double f) {
    // f > 1 brightens toward white, f < 1 darkens toward black
    if (f >= 1) return mix(c, rgb{255, 255, 255}, f - 1);
    return rgb{clamp255((int)std::lround(c.r * f)), clamp255((int)std::lround(c.g * f)),
               clamp255((int)std::lround(c.b * f))};
}
// Keeps painted colours off the mask colour, so that no pixel turns
// transparent by accident.
inline rgb safe(rgb c) {
    if (c == KEY) c.g = 1;
    return c;
}

struct image {
    int w = 0, h = 0;
    std::vector<rgb> px;
    image() = default;
    image(int w_, int h_, rgb fill = KEY) : w(w_), h(h_), px((size_t)w_ * h_, fill) {}
    bool in(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    rgb get(int x, int y) const { return in(x, y) ? px[(size_t)y * w + x] : KEY; }
    // Wrapping read, for textures that tile.
    rgb wrap(int x, int y) const {
        x %= w; if (x < 0) x += w;
        y %= h; if (y < 0) y += h;
        return px[(size_t)y * w + x];
    }
    void set(int x, int y, rgb c) {
        if (in(x, y)) px[(size_t)y * w + x] = c;
    }
    bool solid(int x, int y) const { return in(x, y) && get(x, y) != KEY; }
    void blend(int x, int y, rgb c, double a) {
        if (!in(x, y)) return;
        rgb& p = px[(size_t)y * w + x];
        p = (p == KEY) ? c : safe(mix(p, c, a));
    }
};

// ---- deterministic noise -------------------------------------------------
inline uint32_t hash32(uint32_t x) {
    x ^= x >> 16; x *= 0x7feb352dU;
    x ^= x >> 15; x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
inline uint32_t hash3(int a, int b, int c) {
    return hash32((uint32_t)a * 0x9E3779B1U ^ hash32((uint32_t)b * 0x85EBCA77U ^ hash32((uint32_t)c + 0x632BE5ABU)));
}
// 0..1 white noise
inline double hnoise(int x, int y, int seed) { return (hash3(x, y, seed) & 0xFFFFFF) / double(0xFFFFFF); }

// Value noise with a lattice of `cell` pixels that repeats every `period`
// pixels, so that a texture drawn with it joins seamlessly tile to tile.
inline double vnoise(double x, double y, int cell, int period, int seed) {
    int n = std::max(1, period / cell);
    double fx = x / cell, fy = y / cell;
    int ix = (int)std::floor(fx), iy = (int)std::floor(fy);
    double tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int a, int b) {
        a %= n; if (a < 0) a += n;
        b %= n; if (b < 0) b += n;
        return hnoise(a, b, seed);
    };
    double a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}
inline double fbm(double x, double y, int period, int seed) {
    return 0.5 * vnoise(x, y, 8, period, seed) + 0.3 * vnoise(x, y, 4, period, seed + 1) +
           0.2 * vnoise(x, y, 2, period, seed + 2);
}

// A tiny fixed-seed generator for placing details.
struct rng {
    uint32_t s;
    explicit rng(uint32_t seed) : s(hash32(seed ^ 0xA5A5A5A5U) | 1) {}
    uint32_t next() { s ^= s << 13; s ^= s >> 17; s ^= s << 5; return s; }
    int range(int lo, int hi) { return lo + (int)(next() % (uint32_t)(hi - lo + 1)); }
    double unit() { return (next() & 0xFFFFFF) / double(0xFFFFFF); }
};

// ---- shapes ----------------------------------------------------------------
inline void fill_rect(image& im, int x0, int y0, int x1, int y1, rgb c) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) im.set(x, y, c);
}
inline void rect_outline(image& im, int x0, int y0, int x1, int y1, rgb c) {
    for (int x = x0; x <= x1; x++) { im.set(x, y0, c); im.set(x, y1, c); }
    for (int y = y0; y <= y1; y++) { im.set(x0, y, c); im.set(x1, y, c); }
}
// Filled ellipse with centre and radii in pixel units (pixel centres at +0.5).
template <class F>
inline void for_ellipse(int w, int h, double cx, double cy, double rx, double ry, F f) {
    int x0 = (int)std::floor(cx - rx - 1), x1 = (int)std::ceil(cx + rx + 1);
    int y0 = (int)std::floor(cy - ry - 1), y1 = (int)std::ceil(cy + ry + 1);
    for (int y = std::max(0, y0); y <= std::min(h - 1, y1); y++)
        for (int x = std::max(0, x0); x <= std::min(w - 1, x1); x++) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            double d = dx * dx + dy * dy;
            if (d <= 1.0) f(x, y, std::sqrt(d));
        }
}
inline void fill_ellipse(image& im, double cx, double cy, double rx, double ry, rgb c) {
    for_ellipse(im.w, im.h, cx, cy, rx, ry, [&](int x, int y, double) { im.set(x, y, c); });
}
inline void fill_circle(image& im, double cx, double cy, double r, rgb c) { fill_ellipse(im, cx, cy, r, r, c); }

// Convex or concave polygon, even-odd rule at pixel centres.
inline void fill_poly(image& im, const std::vector<std::pair<double, double>>& p, rgb c) {
    if (p.size() < 3) return;
    double ymin = 1e9, ymax = -1e9;
    for (auto& v : p) { ymin = std::min(ymin, v.second); ymax = std::max(ymax, v.second); }
    for (int y = std::max(0, (int)std::floor(ymin)); y <= std::min(im.h - 1, (int)std::ceil(ymax)); y++) {
        double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < p.size(); i++) {
            auto a = p[i], b = p[(i + 1) % p.size()];
            if ((a.second <= sy && b.second > sy) || (b.second <= sy && a.second > sy))
                xs.push_back(a.first + (sy - a.second) * (b.first - a.first) / (b.second - a.second));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = (int)std::ceil(xs[i] - 0.5); x <= (int)std::floor(xs[i + 1] - 0.5); x++) im.set(x, y, c);
    }
}
// Thick line: every pixel whose centre lies within width/2 of the segment.
inline void line(image& im, double x0, double y0, double x1, double y1, double width, rgb c) {
    double r = width / 2;
    int xa = (int)std::floor(std::min(x0, x1) - r - 1), xb = (int)std::ceil(std::max(x0, x1) + r + 1);
    int ya = (int)std::floor(std::min(y0, y1) - r - 1), yb = (int)std::ceil(std::max(y0, y1) + r + 1);
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = ya; y <= yb; y++)
        for (int x = xa; x <= xb; x++) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0;
            double ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey <= r * r) im.set(x, y, c);
        }
}
inline void blit(image& dst, const image& src, int ox, int oy) {
    for (int y = 0; y < src.h; y++)
        for (int x = 0; x < src.w; x++)
            if (src.px[(size_t)y * src.w + x] != KEY) dst.set(ox + x, oy + y, src.px[(size_t)y * src.w + x]);
}
// Opaque copy, mask colour included.
inline void copy_into(image& dst, const image& src, int ox, int oy) {
    for (int y = 0; y < src.h; y++)
        for (int x = 0; x < src.w; x++) dst.set(ox + x, oy + y, src.px[(size_t)y * src.w + x]);
}
// Dark outline one pixel wide around every solid area.
inline void outline(image& im, rgb c, bool diagonal = false) {
    image src = im;
    for (int y = 0; y < im.h; y++)
        for (int x = 0; x < im.w; x++) {
            if (src.solid(x, y)) continue;
            bool n = src.solid(x - 1, y) || src.solid(x + 1, y) || src.solid(x, y - 1) || src.solid(x, y + 1);
            if (diagonal)
                n = n || src.solid(x - 1, y - 1) || src.solid(x + 1, y - 1) || src.solid(x - 1, y + 1) ||
                    src.solid(x + 1, y + 1);
            if (n) im.set(x, y, c);
        }
}
image scale_up(const image& src, int k);

// ---- text ------------------------------------------------------------------
// A 5 x 7 pixel font for labels and the logo; unknown characters draw nothing.
const uint8_t* glyph(char ch);
int text_width(const std::string& s, int scale = 1);
void text(image& im, int x, int y, const std::string& s, rgb c, int scale = 1);

}  // namespace art
