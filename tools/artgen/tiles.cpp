// Terrain and building tiles.  Every texture repeats every 32 pixels, and a
// join (road, river, coast) always crosses a tile edge at the same place, so
// neighbouring tiles meet without seams.
#include <cmath>
#include <functional>
#include <limits>

#include "art.h"

namespace art {

// Paints each 32x32 frame of a terrain or building tile and lays all frames of an entry side by
// side in one strip. paint_tile calls paint_frame once per frame, and paint_frame starts from a
// grass tile and then picks a painter by the entry's kind. The shape string becomes a side mask
// through shape_mask (bit 1 north, 2 east, 4 south, 8 west, as in_join tests them) or a corner bit
// through corner_bit. Animated kinds pass frame and frames on, so water_at and the wave terms
// advance one step of a full cycle per frame.
const rgb team_colour[4] = {{206, 46, 40}, {44, 92, 214}, {40, 168, 64}, {232, 196, 36}};
const rgb neutral_colour{214, 214, 206};

namespace {
const double PI = 3.14159265358979323846;
const rgb SAND{228, 208, 142}, WETSAND{196, 176, 118}, ROCK{128, 116, 100}, ASPHALT{92, 92, 98},
    CURB{160, 158, 150}, MUD{118, 98, 62}, RIVER{58, 122, 204};

// Only these exact lowercase names match; any other owner string, "neutral" included, gets
// neutral_colour.
rgb owner_colour(const std::string& owner) {
    static const char* names[4] = {"red", "blue", "green", "yellow"};
    for (int i = 0; i < 4; i++)
        if (owner == names[i]) return team_colour[i];
    return neutral_colour;
}

// grass_at uses noise with period 32 and masks x and y with 31, so this tile repeats seamlessly.
image grass_tile(int seed = 11) {
    image im(32, 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) im.set(x, y, grass_at(x, y, seed));
    return im;
}

// Is a point inside the arms of a join piece?  Points beyond the tile are
// clamped onto its edge so that the piece runs straight on across the edge.
bool in_join(int mask, double half, double x, double y, bool cap) {
    // Clamping makes a neighbour test just past an edge read as inside whenever the arm reaches
    // that edge. For example, y = -1 becomes 0, giving cy = -15.5, which is still inside a north
    // arm, so paint_road draws no curb or verge across an open end.
    x = std::clamp(x, 0.0, 31.999);
    y = std::clamp(y, 0.0, 31.999);
    // cx and cy are pixel-centre offsets from the tile middle; pixel 0 gives -15.5.
    double cx = x + 0.5 - 16, cy = y + 0.5 - 16;
    // With half = 7, |cx| < 7 holds for columns 9 to 22, so an arm is 14 pixels wide.
    bool across_v = std::fabs(cx) < half, across_h = std::fabs(cy) < half;
    if ((mask & 1) && across_v && cy <= 0) return true;
    if ((mask & 4) && across_v && cy >= 0) return true;
    if ((mask & 2) && across_h && cx >= 0) return true;
    if ((mask & 8) && across_h && cx <= 0) return true;
    int n = ((mask & 1) != 0) + ((mask & 2) != 0) + ((mask & 4) != 0) + ((mask & 8) != 0);
    // With two or more arms the central square is filled. For a north-east bend this fills the
    // south-west quarter of the square, which neither arm covers, so the bend gets a full outer
    // corner.
    if (n >= 2 && across_v && across_h) return true;
    // A dead end or a lone piece (mask 0) gets a disc of radius half at the centre, which rounds
    // the end of the arm.
    if (cap || n <= 1) return cx * cx + cy * cy < half * half;
    return false;
}

void paint_road(image& im, int mask) {
    const double half = 7;
    // The lambda truncates its int arguments into in_join's double parameters; out-of-tile
    // coordinates are clamped there.
    auto in = [&](int x, int y) { return in_join(mask, half, x, y, true); };
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // Only pixels whose four-neighbour lies on the road are darkened, so the verge is one
            // pixel wide.
            if (!in(x, y)) {
                // a strip of worn verge beside the road
                bool near = in(x - 1, y) || in(x + 1, y) || in(x, y - 1) || in(x, y + 1);
                if (near) im.set(x, y, shade(im.get(x, y), 0.78));
                continue;
            }
            // A road pixel with any outside four-neighbour becomes curb; the clamping in in_join
            // keeps open ends free of curb.
            bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            double n = fbm(x, y, 32, 5);
            // The fbm term spreads the asphalt from 0.9 to 1.12 of its base shade, and about 7% of
            // pixels get a brighter speck.
            rgb c = shade(ASPHALT, 0.9 + 0.22 * n);
            if (hnoise(x, y, 9) > 0.93) c = shade(c, 1.12);
            im.set(x, y, edge ? CURB : c);
        }
    // Centre dashes: on a straight or bent road, a broken white line on each arm.
    int n = ((mask & 1) != 0) + ((mask & 2) != 0) + ((mask & 4) != 0) + ((mask & 8) != 0);
    rgb dash{230, 226, 200};
    // Dashes are on at t mod 8 < 4 (0-3, 8-11, 16-19, 24-27); the period of 8 divides 32, so
    // dashes keep their rhythm from tile to tile.
    auto dash_on = [](int t) { return (t % 8) < 4; };
    for (int t = 0; t < 32; t++) {
        // Pixels 9 to 22 span the road's width at the centre.
        bool centre = t >= 9 && t <= 22;
        // At a junction of three or four arms no dash crosses the central box.
        if (n > 2 && centre) continue;
        if (!dash_on(t)) continue;
        // Rows 15 and 16 carry the west-east dashes, the west half only if the west arm exists and
        // the east half only with the east arm.
        if (((mask & 8) && t < 16) || ((mask & 2) && t >= 16)) {
            // On a dead end the dashes stop short of the centre, so they do not run into the
            // rounded end.
            if (!(n == 1 && centre)) { im.set(t, 15, dash); im.set(t, 16, dash); }
        }
        if (((mask & 1) && t < 16) || ((mask & 4) && t >= 16)) {
            if (!(n == 1 && centre)) { im.set(15, t, dash); im.set(16, t, dash); }
        }
    }
}

rgb river_water(int x, int y) {
    // Both sine terms complete whole periods over 32 pixels in x and in y, so the ripple pattern
    // tiles. Their sum peaks at 1.6, and only values above 1.25 become light crests.
    double r = std::sin(2 * PI * (x + 2 * y) / 16.0) + 0.6 * std::sin(2 * PI * (3 * x - y) / 32.0);
    rgb c = shade(RIVER, 0.92 + 0.1 * fbm(x, y, 32, 21));
    if (r > 1.25) c = mix(c, rgb{150, 200, 240}, 0.6);
    return c;
}

// A river piece: water `half` wide with muddy banks; a `mouth_side` opens the
// river toward one side into the sea (a mouth).
void paint_river(image& im, int mask, int mouth_side) {
    // Six pixels either side of the centre line, so the channel is about 12 pixels wide before the
    // bank noise.
    const double half = 6;
    // Returns a signed distance to the channel edge: negative inside the water, positive outside,
    // in pixels.
    auto water_r = [&](double x, double y) -> double {
        // half-width of the channel at this point, 0 where there is none
        double cx = std::clamp(x, 0.0, 31.999) + 0.5 - 16, cy = std::clamp(y, 0.0, 31.999) + 0.5 - 16;
        double best = 1e9;
        auto arm = [&](int bit, double along, double across) {
            // An arm only covers its own half of the tile, from the centre out to its edge (along
            // >= 0).
            if (!(mask & bit) || along < 0) return;
            best = std::min(best, std::fabs(across) - half);
        };
        arm(1, -cy, cx); arm(4, cy, cx); arm(2, cx, cy); arm(8, -cx, cy);
        // The centre disc joins the arms round a bend; with no arms it makes a lone pool of radius
        // 10.
        best = std::min(best, std::sqrt(cx * cx + cy * cy) - (mask == 0 ? 10 : half));
        if (mouth_side) {
            double along = 0, across = 0;
            if (mouth_side == 1) { along = -cy; across = cx; }
            if (mouth_side == 4) { along = cy; across = cx; }
            if (mouth_side == 2) { along = cx; across = cy; }
            if (mouth_side == 8) { along = -cx; across = cy; }
            // The mouth widens with distance from the centre, from half at the middle to about
            // 16.5 at the open edge. For example, along = 8 gives 0.5^1.6 ≈ 0.33, so the
            // half-width is 6 + 10 × 0.33 × 1.05 ≈ 9.5.
            if (along >= 0) best = std::min(best, std::fabs(across) - (half + (16 - half) * std::pow(along / 16, 1.6) * 1.05));
        }
        return best;
    };
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // Noise of about ±0.6 pixels wobbles the banks; its period of 32 keeps them matched
            // across tile edges.
            double d = water_r(x, y) + (vnoise(x, y, 4, 32, 31) - 0.5) * 1.2;
            if (d < 0) {
                rgb c = river_water(x, y);
                if (mouth_side) {
                    // blend into the sea's colour toward the open side
                    double along = 0;
                    double cx = x + 0.5 - 16, cy = y + 0.5 - 16;
                    if (mouth_side == 1) along = -cy;
                    if (mouth_side == 4) along = cy;
                    if (mouth_side == 2) along = cx;
                    if (mouth_side == 8) along = -cx;
                    // The blend factor rises from 0 at the centre to 1 at the open edge, where the
                    // colour is the sea's frame-0 water.
                    c = mix(c, water_at(x, y, 0, 1), std::clamp(along / 16, 0.0, 1.0));
                }
                // The outermost 1.2 pixels of water are paled into a shallow rim.
                if (d > -1.2) c = mix(c, rgb{140, 170, 200}, 0.35);
                im.set(x, y, c);
            } else if (d < 2.2) {
                // Outside the water, a bank 2.2 pixels deep is drawn in sand for a mouth and in
                // mud otherwise; pixels farther out keep the grass.
                im.set(x, y, shade(mouth_side ? SAND : MUD, 0.9 + 0.2 * hnoise(x, y, 3)));
            }
        }
}

// Shore pieces: land along the sides of `mask` (and in the corners of
// `corners`, bit 0 NE, 1 SE, 2 SW, 3 NW), then a band of rock or sand, then
// water; `bar` adds a sandbank (1 a pool-shaped bank, 2 west-east, 3 north-south).
struct shore {
    // mask uses the side bits of in_join; corners and bar are as described above.
    int mask = 0, corners = 0, bar = 0;
    double land = 6;       // depth of the land strip
    double band = 3;       // width of the rock or sand band
    bool beach = false;
};

double dist_box(double x, double y, double x0, double y0, double x1, double y1) {
    // Euclidean distance from a point to an axis-aligned box, 0 anywhere inside it; the ±99 bounds
    // stretch the boxes well past the tile.
    double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
    return std::sqrt(dx * dx + dy * dy);
}

void paint_shore(image& im, const shore& s, int frame, int frames) {
    const double INF = 1e9;
    // For example, with mask 1 and L = 6 the land box ends at y = 6, so pixel row 8 (py = 8.5)
    // gets dl = 2.5.
    double L = s.land;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            double px = x + 0.5, py = y + 0.5;
            double dl = INF;
            if (s.mask & 1) dl = std::min(dl, dist_box(px, py, -99, -99, 99, L));
            if (s.mask & 2) dl = std::min(dl, dist_box(px, py, 32 - L, -99, 99, 99));
            if (s.mask & 4) dl = std::min(dl, dist_box(px, py, -99, 32 - L, 99, 99));
            if (s.mask & 8) dl = std::min(dl, dist_box(px, py, -99, -99, L, 99));
            if (s.corners & 1) dl = std::min(dl, dist_box(px, py, 32 - L, -99, 99, L));
            if (s.corners & 2) dl = std::min(dl, dist_box(px, py, 32 - L, 32 - L, 99, 99));
            if (s.corners & 4) dl = std::min(dl, dist_box(px, py, -99, 32 - L, L, 99));
            if (s.corners & 8) dl = std::min(dl, dist_box(px, py, -99, -99, L, L));
            double db = INF;  // distance to a sandbank's core
            if (s.bar == 1) {
                double ex = (px - 16) / 9, ey = (py - 16) / 6.5;
                // The radial excess past the ellipse (semi-axes 9 and 6.5) is multiplied by 7 to
                // approximate pixels; inside the ellipse db is 0.
                db = std::max(0.0, (std::sqrt(ex * ex + ey * ey) - 1) * 7);
            }
            if (s.bar == 2) db = std::max(0.0, std::fabs(py - 16) - 3.5);
            if (s.bar == 3) db = std::max(0.0, std::fabs(px - 16) - 3.5);
            double wob = (fbm(x, y, 32, 41) - 0.5) * 3.0;
            // The wobble is not applied inside land, so the grass edge stays on the box edge where
            // neighbouring tiles meet; the sandbank edge wobbles at 0.6 strength.
            double d = std::min(dl + (dl > 0 ? wob : 0), db + wob * 0.6);
            bool grass = dl <= 0;
            // The wave advances one full cycle over the frames and varies along x + y with a
            // period of 32 pixels.
            double wave = std::sin(2 * PI * frame / frames + (x + y) * PI / 16);
            rgb sea = water_at(x, y, frame, frames);
            if (grass) {
                im.set(x, y, grass_at(x, y));
            } else if (d < s.band) {
                rgb c;
                if (s.beach) {
                    c = shade(SAND, 0.94 + 0.12 * hnoise(x, y, 17));
                    if (d > s.band - 2.2) c = shade(WETSAND, 0.95 + 0.1 * hnoise(x, y, 18));
                    // Dry sand right beside the land gets a grass tint, but only when land exists
                    // and no sandbank is involved.
                    if (d < 1.2 && dl < INF && db == INF) c = mix(c, grass_at(x, y), 0.35);
                } else {
                    // Rock goes from 1.15 of its shade at the land edge down to 0.75 at the water.
                    double t = d / s.band;
                    c = shade(ROCK, 1.15 - 0.4 * t + 0.15 * (hnoise(x, y, 19) - 0.5));
                }
                im.set(x, y, c);
            } else {
                double off = d - s.band;
                // surf ranges from 0.1 to 1.9 pixels over the cycle; a second, speckled band
                // follows it for 1.3 pixels.
                double surf = 1.0 + 0.9 * wave;  // the foam line rolls in and out
                rgb c = sea;
                // On a beach, the shallows are lightened over the first 9 pixels of water.
                if (s.beach) c = mix(sea, rgb{96, 170, 214}, std::clamp(1 - off / 9, 0.0, 1.0) * 0.8);
                if (off < surf) c = mix(c, rgb{236, 244, 250}, 0.85);
                else if (off < surf + 1.3 && hnoise(x, y, frame + 70) > 0.45) c = mix(c, rgb{220, 235, 245}, 0.6);
                im.set(x, y, c);
            }
        }
}

void tree(image& im, double cx, double cy, double r, int seed) {
    // shadow first, to the lower right
    for_ellipse(32, 32, cx + 2, cy + 2.5, r, r * 0.85, [&](int x, int y, double) { im.set(x, y, shade(im.get(x, y), 0.6)); });
    for_ellipse(32, 32, cx, cy, r, r, [&](int x, int y, double d) {
        double lx = (x + 0.5 - cx) / r, ly = (y + 0.5 - cy) / r;
        // The light falls as lx + ly grows and toward the rim (d), so the crown is lit from the
        // upper left.
        double light = 0.9 - 0.45 * (lx + ly) * 0.5 - 0.25 * d;
        rgb c = shade(rgb{38, 104, 42}, 0.75 + 0.5 * light + 0.12 * (hnoise(x, y, seed) - 0.5));
        im.set(x, y, c);
    });
    // dark rim
    image mask(32, 32);
    for_ellipse(32, 32, cx, cy, r + 0.8, r + 0.8, [&](int x, int y, double d) {
        // Only the outer band of this enlarged ellipse is painted, roughly from r - 0.2 to r + 0.8
        // pixels from the centre, giving a one-pixel rim over the crown's edge.
        if (d * (r + 0.8) > r - 0.2) im.set(x, y, rgb{22, 60, 26});
    });
}

void paint_mountain(image& im) {
    // Each face is filled into a scratch image first, so its pixels can be textured one by one;
    // any colour other than KEY marks a filled pixel.
    auto face = [&](std::vector<std::pair<double, double>> p, rgb c, int seed) {
        image m(32, 32);
        fill_poly(m, p, rgb{1, 1, 1});
        // The fbm is sampled at doubled coordinates with period 64, which still repeats over the
        // 32-pixel tile.
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                if (m.solid(x, y)) im.set(x, y, shade(c, 0.88 + 0.24 * fbm(x * 2, y * 2, 64, seed)));
    };
    // far peak, then the near peak with a lit west face and a shaded east face
    face({{14, 28}, {22, 9}, {31, 27}}, rgb{120, 110, 100}, 3);
    // Faces are painted back to front, so the near peak drawn next covers the far one.
    face({{22, 9}, {31, 27}, {24, 28}}, rgb{84, 76, 70}, 4);
    face({{1, 30}, {13, 4}, {14, 30}}, rgb{170, 156, 130}, 5);
    face({{13, 4}, {27, 30}, {14, 30}}, rgb{104, 92, 80}, 6);
    // snow caps
    face({{9.2, 12.2}, {13, 4}, {17.4, 12.6}, {15, 11}, {13, 13}, {11, 11}}, rgb{240, 244, 250}, 7);
    face({{19.6, 13.8}, {22, 9}, {24.5, 14}, {22.5, 13}}, rgb{220, 226, 236}, 8);
    // ridge line
    line(im, 13, 4.5, 14, 30, 1, rgb{70, 62, 56});
    // base shadow onto the grass
    for (int x = 1; x < 31; x++) im.set(x, 30, shade(im.get(x, 30), 0.7));
}

void paint_plain(image& im) {
    // The fixed seed gives every plain tile the same six dots; colours cycle through yellow, white
    // and a green tuft, and each tuft gets two more pixels.
    rng r(77);
    for (int i = 0; i < 6; i++) {
        int x = r.range(2, 29), y = r.range(2, 29);
        rgb c = (i % 3 == 0) ? rgb{236, 224, 120} : (i % 3 == 1 ? rgb{240, 240, 236} : rgb{130, 188, 80});
        im.set(x, y, c);
        if (i % 3 == 2) { im.set(x, y - 1, c); im.set(x + 1, y + 1, shade(c, 0.8)); }
    }
}

void house(image& im, int x0, int y0, int w, int h, rgb roof, bool ridge_horizontal) {
    // shadow
    fill_rect(im, x0 + 2, y0 + 2, x0 + w + 1, y0 + h + 1, shade(im.get(x0 + w, y0 + h), 0.55));
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            // t runs across the roof, 0 to 1, perpendicular to the ridge; the first half is lit
            // (1.18) and the second shaded (0.78).
            double t = ridge_horizontal ? (y - y0 + 0.5) / h : (x - x0 + 0.5) / w;
            rgb c = t < 0.5 ? shade(roof, 1.18) : shade(roof, 0.78);
            im.set(x, y, c);
        }
    if (ridge_horizontal) for (int x = x0; x < x0 + w; x++) im.set(x, y0 + h / 2, shade(roof, 1.3));
    else for (int y = y0; y < y0 + h; y++) im.set(x0 + w / 2, y, shade(roof, 1.3));
    // The outline lies one pixel outside the roof on every side.
    rect_outline(im, x0 - 1, y0 - 1, x0 + w, y0 + h, rgb{40, 34, 30});
}

// Draws an 11-pixel pole at x and a cloth to its right, with a shaded bottom row, a highlighted
// top row and a dark outline.
void flag(image& im, int x, int y, rgb c) {
    line(im, x, y, x, y + 10, 1, rgb{50, 44, 40});
    fill_rect(im, x + 1, y, x + 7, y + 4, c);
    fill_rect(im, x + 1, y + 4, x + 7, y + 4, shade(c, 0.7));
    rect_outline(im, x, y - 1, x + 8, y + 5, rgb{30, 26, 24});
    fill_rect(im, x + 1, y, x + 7, y + 3, c);
    fill_rect(im, x + 1, y, x + 7, y, shade(c, 1.25));
}

void paint_building(image& im, const std::string& kind, rgb own, bool neutral) {
    rgb stone{176, 170, 160}, dark{40, 36, 34};
    if (kind == "hq") {
        // paved forecourt
        fill_rect(im, 2, 5, 29, 30, rgb{150, 146, 136});
        rect_outline(im, 2, 5, 29, 30, rgb{96, 92, 86});
        house(im, 4, 14, 24, 13, own, true);
        // central keep in stone with the owner's roof
        fill_rect(im, 11, 7, 22, 24, shade(stone, 0.6));
        fill_rect(im, 10, 6, 20, 22, stone);
        fill_rect(im, 10, 6, 20, 7, shade(stone, 1.2));
        rect_outline(im, 9, 5, 21, 23, dark);
        fill_circle(im, 15.5, 14.5, 4, own);
        // star emblem
        std::vector<std::pair<double, double>> star;
        for (int i = 0; i < 10; i++) {
            // Ten points alternate between an outer radius of 3.8 and an inner one of 1.6, every
            // 36 degrees, starting straight up.
            double a = -PI / 2 + i * PI / 5, r = (i % 2) ? 1.6 : 3.8;
            star.push_back({15.5 + r * std::cos(a), 14.5 + r * std::sin(a)});
        }
        fill_poly(im, star, rgb{250, 240, 200});
        flag(im, 23, 1, own);
        for (int x = 5; x < 27; x += 4) im.set(x, 28, rgb{240, 230, 150});
    } else if (kind == "city") {
        rgb roof = neutral ? rgb{190, 184, 176} : own;
        fill_rect(im, 0, 15, 31, 17, rgb{130, 126, 120});  // a lane through town
        house(im, 3, 3, 11, 9, roof, true);
        house(im, 18, 2, 10, 11, neutral ? rgb{160, 150, 140} : shade(own, 0.85), false);
        house(im, 5, 20, 9, 9, neutral ? rgb{170, 164, 158} : shade(own, 0.9), false);
        house(im, 18, 20, 11, 8, roof, true);
        // windows
        for (int x = 20; x < 27; x += 3) im.set(x, 29, rgb{255, 236, 150});
    } else if (kind == "base") {
        fill_rect(im, 1, 1, 30, 30, rgb{136, 134, 128});
        rect_outline(im, 1, 1, 30, 30, rgb{90, 88, 84});
        // factory hall with a saw-tooth roof
        fill_rect(im, 5, 7, 28, 25, shade(stone, 0.5));
        for (int y = 5; y < 23; y++)
            for (int x = 3; x < 26; x++) {
                // The roof repeats every 6 columns: 4 columns of roof shaded from 1.05 down to
                // 0.81, then 2 columns of blue glazing.
                int t = (x - 3) % 6;
                rgb roof = neutral ? rgb{150, 152, 158} : mix(rgb{150, 152, 158}, own, 0.45);
                im.set(x, y, t < 4 ? shade(roof, 1.05 - 0.08 * t) : shade(rgb{80, 96, 120}, 1.0));
            }
        rect_outline(im, 2, 4, 26, 23, dark);
        // coloured doors and band
        fill_rect(im, 3, 20, 25, 22, neutral ? rgb{200, 200, 196} : own);
        fill_rect(im, 7, 24, 12, 28, neutral ? rgb{120, 120, 118} : shade(own, 0.8));
        fill_rect(im, 16, 24, 21, 28, neutral ? rgb{120, 120, 118} : shade(own, 0.8));
        // chimney
        fill_circle(im, 26.5, 7.5, 3, rgb{110, 90, 80});
        fill_circle(im, 26.5, 7.5, 1.5, dark);
    } else if (kind == "airport") {
        fill_rect(im, 0, 20, 31, 29, rgb{70, 72, 76});
        for (int x = 0; x < 32; x++) { im.set(x, 20, rgb{200, 200, 190}); im.set(x, 29, rgb{200, 200, 190}); }
        // The runway's centre dashes are 4 on and 4 off, so they line up with the next airport
        // tile.
        for (int x = 0; x < 32; x++) if (x % 8 < 4) im.set(x, 24, rgb{240, 240, 230}), im.set(x, 25, rgb{240, 240, 230});
        // hangar with a curved roof in the owner's colour
        fill_rect(im, 4, 4, 21, 17, shade(stone, 0.5));
        for (int y = 2; y < 16; y++)
            for (int x = 2; x < 20; x++) {
                double t = (y - 2 + 0.5) / 14;
                rgb base = neutral ? rgb{200, 200, 196} : own;
                im.set(x, y, shade(base, 1.25 - 0.6 * t));
            }
        // Every third column is darkened to show the hangar's ribs.
        for (int x = 2; x < 20; x += 3) for (int y = 2; y < 16; y++) im.set(x, y, shade(im.get(x, y), 0.85));
        rect_outline(im, 1, 1, 20, 16, dark);
        // control tower
        fill_circle(im, 27, 9, 4.5, dark);
        fill_circle(im, 27, 9, 3.5, rgb{120, 190, 220});
        fill_circle(im, 26.2, 8.2, 1.2, rgb{230, 250, 255});
    } else if (kind == "port") {
        // quay over the upper part, a basin of water below
        for (int y = 22; y < 32; y++)
            for (int x = 0; x < 32; x++) im.set(x, y, water_at(x, y, 0, 1));
        fill_rect(im, 0, 0, 31, 21, rgb{150, 146, 138});
        for (int x = 0; x < 32; x++) { im.set(x, 21, rgb{90, 86, 80}); im.set(x, 22, rgb{40, 60, 90}); }
        // Bollards stand every 7 pixels along the quay edge.
        for (int x = 3; x < 32; x += 7) fill_rect(im, x, 19, x + 1, 20, dark);
        // containers
        rgb cc = neutral ? rgb{190, 190, 186} : own;
        house(im, 2, 3, 9, 5, cc, true);
        house(im, 2, 10, 9, 5, shade(cc, 0.8), true);
        house(im, 13, 3, 6, 5, neutral ? rgb{150, 120, 90} : shade(own, 1.1), true);
        // crane: a gantry with a boom over the water
        fill_rect(im, 21, 4, 27, 10, rgb{60, 60, 64});
        fill_rect(im, 22, 5, 26, 9, neutral ? rgb{230, 200, 60} : own);
        line(im, 24, 7, 24, 28, 2.2, rgb{40, 40, 44});
        line(im, 24, 7, 24, 28, 1, rgb{240, 200, 60});
        fill_rect(im, 22, 27, 26, 29, rgb{40, 40, 44});
    }
}

void paint_teleporter(image& im, int frame, int frames) {
    double phase = 2 * PI * frame / frames;
    // The shadow is offset by 1.5 pixels to the lower right of the pad.
    for_ellipse(32, 32, 17.5, 17.5, 14, 14, [&](int x, int y, double) { im.set(x, y, shade(im.get(x, y), 0.55)); });
    for_ellipse(32, 32, 16, 16, 14, 14, [&](int x, int y, double d) {
        rgb c = d > 0.86 ? rgb{70, 72, 90} : (d > 0.78 ? rgb{170, 172, 190} : rgb{96, 98, 120});
        im.set(x, y, c);
    });
    for_ellipse(32, 32, 16, 16, 10.5, 10.5, [&](int x, int y, double d) {
        double a = std::atan2(y + 0.5 - 16, x + 0.5 - 16);
        // Three spiral arms turn with the phase, one and a half turns per cycle.
        double sw = std::sin(3 * a + d * 7 - phase * 1.5);
        rgb c = mix(rgb{60, 40, 160}, rgb{140, 150, 255}, 0.5 + 0.5 * sw);
        // A white core fades out by d ≈ 0.45.
        c = mix(c, rgb{240, 250, 255}, std::clamp(1 - d * 2.2, 0.0, 1.0));
        im.set(x, y, c);
    });
    // four lamps round the rim, lit in turn
    for (int i = 0; i < 4; i++) {
        double a = PI / 4 + i * PI / 2;
        // The lamp i == frame % 4 is lit, so with four frames each lamp lights once per cycle.
        rgb c = (i == frame % 4) ? rgb{255, 255, 200} : rgb{110, 120, 200};
        fill_circle(im, 16 + 12 * std::cos(a), 16 + 12 * std::sin(a), 1.4, c);
    }
}

void paint_block(image& im) {
    // The shadow colour is sampled once from the grass before the block covers it.
    fill_rect(im, 4, 6, 31, 31, shade(im.get(20, 20), 0.5));
    for (int y = 2; y < 28; y++)
        for (int x = 2; x < 28; x++) {
            double n = fbm(x * 2, y * 2, 64, 61);
            rgb c = shade(rgb{62, 60, 66}, 0.8 + 0.4 * n);
            // Top and left edges 3 pixels deep are lighter and bottom and right edges darker,
            // which bevels the block.
            if (y < 5 || x < 5) c = shade(rgb{104, 100, 108}, 0.9 + 0.2 * n);
            if (y > 24 || x > 24) c = shade(rgb{36, 34, 40}, 0.9 + 0.2 * n);
            im.set(x, y, c);
        }
    line(im, 9, 6, 14, 15, 1, rgb{24, 22, 26});
    line(im, 14, 15, 12, 22, 1, rgb{24, 22, 26});
    line(im, 14, 15, 21, 17, 1, rgb{24, 22, 26});
    // hazard stripes along the foot
    for (int x = 2; x < 28; x++) {
        // The stripes alternate yellow and black every 3 pixels.
        bool yel = ((x / 3) % 2) == 0;
        im.set(x, 26, yel ? rgb{230, 190, 30} : rgb{30, 30, 30});
        im.set(x, 27, yel ? rgb{200, 160, 20} : rgb{20, 20, 20});
    }
    rect_outline(im, 1, 1, 28, 28, rgb{16, 14, 18});
}

image paint_frame(const tile_entry& e, int frame) {
    image im = grass_tile();
    const std::string& k = e.kind;
    int mask = shape_mask(e.shape);
    auto corner_bit = [](const std::string& s) {
        // Bits follow shore.corners: 1 NE, 2 SE, 4 SW, 8 NW; any other name gives 0.
        return s == "NE" ? 1 : s == "SE" ? 2 : s == "SW" ? 4 : s == "NW" ? 8 : 0;
    };
    if (k == "plain") paint_plain(im);
    else if (k == "wood") {
        tree(im, 9, 9, 6, 1);
        tree(im, 23, 8, 5.5, 2);
        tree(im, 15, 17, 6.5, 3);
        tree(im, 7, 24, 5, 4);
        tree(im, 24, 23, 6, 5);
    } else if (k == "mountain") paint_mountain(im);
    else if (k == "road") paint_road(im, mask);
    else if (k == "bridge") {
        // The river runs across the road: a west-east road gets a north-south river, and every
        // other mask gets a west-east river. The road is painted over it.
        int river_mask = mask == (2 | 8) ? (1 | 4) : (2 | 8);
        paint_river(im, river_mask, 0);
        paint_road(im, mask);
        // stone parapets over the span, with their shadow on the water
        bool we = mask == (2 | 8);
        for (int t = 7; t <= 24; t++) {
            if (we) {
                im.set(t, 8, rgb{200, 196, 186}); im.set(t, 23, rgb{200, 196, 186});
                im.set(t, 7, rgb{70, 66, 60}); im.set(t, 24, rgb{40, 50, 80});
            } else {
                im.set(8, t, rgb{200, 196, 186}); im.set(23, t, rgb{200, 196, 186});
                im.set(7, t, rgb{70, 66, 60}); im.set(24, t, rgb{40, 50, 80});
            }
        }
    } else if (k == "river") paint_river(im, mask, 0);
    else if (k == "mouth") {
        // The shape names the open side, and the channel comes in from the opposite side; for
        // example, mask 1 (north open) gives a south arm.
        int opposite = mask == 1 ? 4 : mask == 4 ? 1 : mask == 2 ? 8 : 2;
        paint_river(im, opposite, mask);
    } else if (k == "sea" || k == "reef") {
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) im.set(x, y, water_at(x, y, frame, e.frames));
        if (k == "reef") {
            const double rocks[4][3] = {{9, 10, 4.5}, {21, 13, 3.5}, {13, 22, 3.8}, {24, 24, 2.6}};
            for (auto& r : rocks) {
                // The foam radius pulses by ±0.8 pixels, with each rock's x as a phase offset so
                // the rocks are out of step. The frame-keyed noise re-speckles the foam every
                // frame.
                double foam = r[2] + 1.6 + 0.8 * std::sin(2 * PI * frame / e.frames + r[0]);
                for_ellipse(32, 32, r[0], r[1], foam, foam, [&](int x, int y, double) {
                    if (hnoise(x, y, frame + 3) > 0.3) im.set(x, y, mix(im.get(x, y), rgb{230, 240, 248}, 0.8));
                });
            }
            // The rocks are drawn after all the foam so that no foam covers a rock.
            for (auto& r : rocks) {
                for_ellipse(32, 32, r[0], r[1], r[2], r[2] * 0.85, [&](int x, int y, double d) {
                    double lx = (x + 0.5 - r[0]) / r[2], ly = (y + 0.5 - r[1]) / r[2];
                    im.set(x, y, shade(rgb{130, 116, 100}, 1.0 - 0.35 * (lx + ly) * 0.5 - 0.2 * d));
                });
            }
        }
    } else if (k == "coast" || k == "coastcorner") {
        shore s;
        if (k == "coast") s.mask = mask; else s.corners = corner_bit(e.shape);
        s.land = 6; s.band = 3;
        paint_shore(im, s, frame, e.frames);
    } else if (k == "beach" || k == "beachcorner" || k == "sandbar") {
        shore s;
        s.beach = true; s.land = 5; s.band = 10;
        // A beach with no sides becomes a pool-shaped sandbank with a narrow band.
        if (k == "beach") { s.mask = mask; if (mask == 0) { s.bar = 1; s.band = 3; } }
        else if (k == "beachcorner") s.corners = corner_bit(e.shape);
        else { s.bar = e.shape == "WE" ? 2 : 3; s.band = 3; }
        paint_shore(im, s, frame, e.frames);
    } else if (k == "sand") {
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                double n = fbm(x, y, 32, 71);
                im.set(x, y, shade(SAND, 0.9 + 0.18 * n + 0.06 * (hnoise(x, y, 72) - 0.5)));
            }
        if (e.shape == "driftwood") {
            line(im, 6, 20, 22, 13, 2.5, rgb{120, 90, 60});
            line(im, 6, 20, 22, 13, 1, rgb{170, 136, 96});
            line(im, 16, 15, 19, 9, 1.5, rgb{120, 90, 60});
            fill_circle(im, 24, 25, 1.5, rgb{246, 232, 220});
            fill_circle(im, 9, 7, 1.2, rgb{240, 200, 190});
        } else if (e.shape == "rocks") {
            rng r(91);
            for (int i = 0; i < 9; i++) {
                double x = r.range(4, 27), y = r.range(4, 27), rad = 1 + r.unit() * 1.8;
                fill_circle(im, x + 0.7, y + 0.8, rad, shade(SAND, 0.7));
                fill_circle(im, x, y, rad, shade(rgb{140, 134, 126}, 0.85 + 0.3 * r.unit()));
            }
        }
    } else if (k == "hq" || k == "city" || k == "base" || k == "airport" || k == "port") {
        // Only the shape "neutral" sets the neutral flag; other unknown owners still get
        // neutral_colour, but as an owner colour.
        paint_building(im, k, owner_colour(e.shape), e.shape == "neutral");
    } else if (k == "teleporter") paint_teleporter(im, frame, e.frames);
    else if (k == "block") paint_block(im);
    return im;
}
}  // namespace

rgb grass_at(int x, int y, int seed) {
    double n = fbm(x, y, 32, seed);
    rgb c = mix(rgb{70, 128, 46}, rgb{112, 170, 64}, n);
    // Masking with 31 keeps the specks 32-periodic; about 6% of pixels are brightened and 5%
    // darkened.
    double h = hnoise(x & 31, y & 31, seed + 100);
    if (h > 0.94) c = shade(c, 1.15);
    else if (h < 0.05) c = shade(c, 0.85);
    return c;
}

rgb water_at(int x, int y, int frame, int frames) {
    // max(1, frames) keeps a zero frame count from dividing by zero here.
    double ph = 2 * PI * frame / std::max(1, frames);
    // broken crests of a swell running from the south-west, bent by noise
    double bend = 2.5 * fbm(x, y, 32, 53);
    // The crest and swell sines complete whole periods over 32 pixels, so the water tiles, and
    // their phase completes one cycle over the frames.
    double crest = std::sin(2 * PI * (x + 2 * y) / 16.0 + bend * 2 + ph);
    double patch = vnoise(x, y, 8, 32, 54);
    rgb c = mix(rgb{30, 76, 154}, rgb{46, 102, 182}, fbm(x, y, 32, 52));
    double swell = std::sin(2 * PI * (2 * x - y) / 32.0 - ph);
    c = shade(c, 0.96 + 0.06 * swell);
    // Crests are lit only where the patch noise is high too, which breaks them into pieces; the
    // strongest crests get a second, whiter layer.
    if (crest > 0.9 && patch > 0.45) c = mix(c, rgb{110, 164, 226}, 0.7);
    if (crest > 0.97 && patch > 0.62) c = mix(c, rgb{214, 234, 250}, 0.7);
    return c;
}

image paint_tile(const tile_entry& e) {
    // Frame f goes to x = 32 × f; copy_into also copies KEY pixels rather than skipping them.
    image strip(32 * e.frames, 32);
    for (int f = 0; f < e.frames; f++) copy_into(strip, paint_frame(e, f), 32 * f, 0);
    return strip;
}

}  // namespace art
