// Interface pictures: the pointer, the glb set, the explosion and the
// officers' portraits.
#include <cmath>

#include "art.h"

namespace art {

namespace {
const double PI = 3.14159265358979323846;
const rgb BLACK{12, 12, 16}, GOLD{236, 196, 84}, PAPER{226, 216, 186};

// Tile source for battlefield. paint_glb points it at its argument before painting anything, so
// every painter that calls battlefield works only from inside paint_glb, while that lookup is
// alive.
const tile_lookup* tiles = nullptr;

// A darkened bird's-eye battlefield made of the game's own tiles: the
// texture behind the menu screens.
image battlefield(int w, int h, int seed, rgb tint, double darkness) {
    // The terrain grid has one spare cell on each side of the drawn area, so edge tiles see real
    // neighbours: a width of 582 gives (582 + 31) / 32 = 19 drawn columns, plus 2 makes 21.
    int cw = (w + 31) / 32 + 2, ch = (h + 31) / 32 + 2;
    // terrain per tile: 0 sea, 1 plain, 2 wood, 3 mountain
    std::vector<int> kind((size_t)cw * ch);
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, cw - 1);
        y = std::clamp(y, 0, ch - 1);
        return kind[(size_t)y * cw + x];
    };
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++) {
            // Two noise layers with different cell sizes, weighted 0.7 and 0.3, give broad land
            // shapes with smaller variation on top.
            double n = 0.7 * vnoise(x, y, 6, 1 << 16, seed) + 0.3 * vnoise(x, y, 2, 1 << 16, seed + 1);
            // Thresholds split the blend: below 0.42 is sea, above 0.7 mountain, above 0.58 wood,
            // and plain otherwise, with wood also placed wherever the hash noise exceeds 0.85; for
            // example n = 0.5 with hash 0.9 makes wood.
            int k = n < 0.42 ? 0 : n > 0.7 ? 3 : (n > 0.58 || hnoise(x, y, seed) > 0.85) ? 2 : 1;
            kind[(size_t)y * cw + x] = k;
        }
    image im(w, h);
    for (int ty = 0; ty < ch - 2; ty++)
        for (int tx = 0; tx < cw - 2; tx++) {
            // Grid cell (x, y) is drawn at tile position (tx, ty); the offset of one skips the
            // spare border.
            int x = tx + 1, y = ty + 1;
            // Land kinds map to fixed numbers in tile set 0: plain 3, wood 2 and mountain 4. Sea
            // cells are chosen below.
            int set = 0, number = 3;
            int k = at(x, y);
            if (k == 1) number = 3;
            if (k == 2) number = 2;
            if (k == 3) number = 4;
            if (k == 0) {
                // Sea cells become set 3 tiles, numbered by which orthogonal neighbours are land,
                // using the same N=1 E=2 S=4 W=8 bits as shape_mask; land to the north and west
                // gives 9.
                int m = (at(x, y - 1) ? 1 : 0) | (at(x + 1, y) ? 2 : 0) | (at(x, y + 1) ? 4 : 0) | (at(x - 1, y) ? 8 : 0);
                set = 3;
                number = m;
                // With no orthogonal land, a land cell on a diagonal picks number 16 to 19,
                // checked in the order NE, SE, SW, NW. Open water falls back to set 2, number 0.
                if (m == 0) {
                    if (at(x + 1, y - 1)) number = 16;
                    else if (at(x + 1, y + 1)) number = 17;
                    else if (at(x - 1, y + 1)) number = 18;
                    else if (at(x - 1, y - 1)) number = 19;
                    else { set = 2; number = 0; }
                }
            }
            // The looked-up picture holds its frames side by side, 32 pixels each. A hash of the
            // position picks one, so repeated tiles vary, and max keeps the divisor at least 1 for
            // a picture under 32 wide.
            const image& t = (*tiles)(set, number);
            int f = (int)(hash3(tx, ty, seed) % (uint32_t)std::max(1, t.w / 32));
            for (int yy = 0; yy < 32; yy++)
                for (int xx = 0; xx < 32; xx++) im.set(tx * 32 + xx, ty * 32 + yy, t.get(f * 32 + xx, yy));
        }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            rgb c = im.get(x, y);
            // vx and vy run from -1 to 1 across the picture, so vig is 1 at the centre, 0.75 at
            // the middle of each edge and 0.5 at the corners. The shaded colour is then pulled 30%
            // toward the tint.
            double vx = (x - w / 2.0) / (w / 2.0), vy = (y - h / 2.0) / (h / 2.0);
            double vig = 1 - 0.5 * (vx * vx + vy * vy) / 2;
            c = mix(shade(c, darkness * vig), tint, 0.3);
            im.set(x, y, safe(c));
        }
    return im;
}

// Bounds are inclusive, and pixels outside the image are skipped, so the rectangle may overhang
// the edges.
void darken(image& im, int x0, int y0, int x1, int y1, double f) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (im.in(x, y)) im.set(x, y, safe(shade(im.get(x, y), f)));
}

// A bevelled metal frame `t` pixels thick round a rectangle.
void frame(image& im, int x0, int y0, int x1, int y1, int t, rgb metal) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            // d is the distance to the nearest edge of the rectangle; only pixels with 0 <= d < t
            // belong to the frame.
            int d = std::min({x - x0, y - y0, x1 - x, y1 - y});
            if (d < 0 || d >= t) continue;
            // Top and left bands are lit, while bottom and right are shaded. In the top-right and
            // bottom-left corners, where a lit band meets a shaded one, the nearer edge decides,
            // which gives a mitred bevel.
            bool lit = (x - x0 < t || y - y0 < t) && !(x1 - x < t && x1 - x < y - y0) && !(y1 - y < t && y1 - y < x - x0);
            rgb c = shade(metal, lit ? 1.15 - 0.06 * d : 0.75 + 0.03 * d);
            // The outermost and innermost rings are drawn dark as edge lines. Between them, lit
            // shades fade and shaded ones brighten toward the inside.
            if (d == 0 || d == t - 1) c = shade(metal, 0.45);
            im.set(x, y, c);
        }
    // Puts a rivet at each corner, centred in the band: a dark disc with a smaller bright disc
    // offset up and left as a highlight.
    for (int cx : {x0 + t / 2, x1 - t / 2})
        for (int cy : {y0 + t / 2, y1 - t / 2}) {
            fill_circle(im, cx + 0.5, cy + 0.5, t / 2.0 - 0.5, shade(metal, 0.6));
            fill_circle(im, cx + 0.2, cy + 0.2, t / 2.0 - 1.5, shade(metal, 1.3));
        }
}

void panel(image& im, int x0, int y0, int x1, int y1, rgb fill) {
    // The shadow is drawn first, 3 pixels down and right, so the panel covers all of it except a
    // strip along its lower and right edges.
    fill_rect(im, x0 + 3, y0 + 3, x1 + 3, y1 + 3, BLACK);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            // Faint noise, scaled by 0.1, mottles the fill colour.
            double n = vnoise(x, y, 16, 1 << 20, 901) * 0.1;
            im.set(x, y, safe(shade(fill, 0.94 + n)));
        }
    rect_outline(im, x0, y0, x1, y1, shade(fill, 0.4));
    rect_outline(im, x0 + 2, y0 + 2, x1 - 2, y1 - 2, shade(fill, 0.75));
}

// Big lettering with a drop shadow and a vertical gradient.
void title(image& im, int x, int y, const std::string& s, int scale, rgb top, rgb bottom) {
    int w = text_width(s, scale), h = 7 * scale;
    // Letters are first drawn into a scratch picture with a margin of `scale` on every side. The
    // colour {1, 1, 1} only marks coverage, which is read back through solid.
    image t(w + 2 * scale, h + 2 * scale);
    text(t, scale, scale, s, rgb{1, 1, 1}, scale);
    for (int yy = 0; yy < t.h; yy++)
        for (int xx = 0; xx < t.w; xx++) {
            if (!t.solid(xx, yy)) continue;
            // Shadow pass: offset by scale / 2 + 1 down and right (3 pixels for scale 5), drawn
            // before the letters so they sit on top.
            im.set(x + xx + scale / 2 + 1, y + yy + scale / 2 + 1, BLACK);
        }
    for (int yy = 0; yy < t.h; yy++)
        for (int xx = 0; xx < t.w; xx++) {
            if (!t.solid(xx, yy)) continue;
            // g runs from 0 at the top of the glyphs to 1 at their bottom and picks the colour
            // along the gradient.
            double g = (double)(yy - scale) / std::max(1, h);
            rgb c = mix(top, bottom, g);
            // Pixels with nothing above are lightened, and those with nothing below or to the
            // right are darkened, which gives an embossed edge.
            if (!t.solid(xx, yy - 1)) c = shade(c, 1.3);
            if (!t.solid(xx, yy + 1) || !t.solid(xx + 1, yy)) c = shade(c, 0.6);
            im.set(x + xx, y + yy, safe(c));
        }
}

// ---- the logo and the menu screens ---------------------------------------------
image logo() {
    // The logo sits at (120, 100).  The main menu's first links ("Skirmish" at
    // x 370, "Load Game" at x 357, over y 125-180) read over its right part, so
    // the letters and the banner stripe keep left of x 340 on the screen (220
    // here) and the emblem sits to the right of the links' ends.
    image im(400, 96);
    for (int y = 0; y < 96; y++)
        for (int x = 0; x < 400; x++) {
            double t = y / 95.0;
            rgb c = mix(rgb{28, 30, 40}, rgb{10, 12, 18}, t);
            im.set(x, y, c);
        }
    // a band of stripes like a banner, ending in a point before the links
    for (int x = 0; x < 226; x++) {
        for (int y = 62; y < 68; y++) {
            // From x 215 on, the stripe's lower rows are cut where y - 62 exceeds 225 - x, so by x
            // 225 only its top row remains: the point of the banner.
            if (x > 214 && y - 62 > 225 - x) continue;
            // The colour alternates every 4 steps along x + y, which gives diagonal stripes.
            im.set(x, y, ((x + y) / 4) % 2 ? rgb{160, 40, 36} : rgb{120, 28, 26});
        }
        // The gold borders above and below stop at x 220, before the point.
        if (x < 220) {
            im.set(x, 61, GOLD);
            im.set(x, 68, GOLD);
        }
    }
    title(im, 10, 14, "DORVANE", 5, rgb{250, 236, 180}, rgb{214, 130, 44});
    text(im, 12, 76, "TACTICS OF LAND, SEA AND AIR", rgb{190, 190, 200}, 1);
    // emblem: a star in a ring, right of where the links end
    for_ellipse(400, 96, 372, 48, 19, 19, [&](int x, int y, double d) {
        // Only the outer part of the ellipse, where d exceeds 0.84, is painted, which leaves a
        // ring.
        if (d > 0.84) im.set(x, y, rgb{170, 150, 100});
    });
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 10; i++) {
        // Ten vertices alternate between radius 14 and radius 6 every 36 degrees, starting
        // straight up, which makes a five-pointed star.
        double a = -PI / 2 + i * PI / 5, r = (i % 2) ? 6 : 14;
        star.push_back({372 + r * std::cos(a), 49 + r * std::sin(a)});
    }
    fill_poly(im, star, rgb{214, 180, 90});
    frame(im, 0, 0, 399, 95, 3, rgb{150, 140, 120});
    return im;
}

image main_menu() {
    // drawn at (58, 0) over the logo, which sits at (120, 100) and is 400 x 96
    image im = battlefield(582, 480, 101, rgb{20, 24, 40}, 0.55);
    // darker diagonal band behind the text links
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 582; x++) {
            // c is the screen x shifted by 0.45 per row. At y 0 the band spans screen x 405 to 650
            // (image x 347 to 592); at y 200 it spans 315 to 560.
            double c = (x + 58) + 0.45 * y;  // the links slant left as they go down
            if (c > 405 && c < 650) im.set(x, y, safe(shade(im.get(x, y), 0.5)));
            // Pixels within 1.5 of either boundary become the gold edge lines of the band.
            if (std::fabs(c - 405) < 1.5 || std::fabs(c - 650) < 1.5) im.set(x, y, safe(shade(GOLD, 0.6)));
        }
    frame(im, 0, 0, 581, 479, 6, rgb{120, 116, 108});
    text(im, 420, 462, "DORVANE 1.0", rgb{150, 150, 140});
    // the logo's window
    fill_rect(im, 120 - 58, 100, 120 - 58 + 399, 195, KEY);
    // The gold outline sits one pixel outside that window on every side.
    rect_outline(im, 120 - 59, 99, 120 - 58 + 400, 196, GOLD);
    return im;
}

image options_bg() {
    image im = battlefield(640, 480, 202, rgb{10, 30, 50}, 0.5);
    // Darkens the area inside the frame drawn next.
    darken(im, 30, 0, 609, 410, 0.55);
    frame(im, 26, -4, 613, 414, 4, rgb{110, 116, 124});
    title(im, 430, 440, "OPTIONS", 3, rgb{220, 226, 236}, rgb{120, 140, 170});
    return im;
}

image loadgame_bg() {
    image im = battlefield(640, 480, 303, rgb{40, 20, 10}, 0.5);
    darken(im, 190, 66, 470, 400, 0.45);
    return im;
}

image loadgame_overlay() {
    image im(640, 480);
    frame(im, 186, 62, 474, 404, 5, rgb{140, 120, 90});
    panel(im, 220, 16, 420, 52, rgb{70, 60, 48});
    // Centres the caption on x 320, using its width at scale 3.
    title(im, 320 - text_width("LOAD GAME", 3) / 2, 24, "LOAD GAME", 3, rgb{250, 230, 170}, rgb{210, 150, 70});
    // corner brackets of the screen
    for (int i = 0; i < 40; i++) {
        // Draws gold L-shaped brackets, 40 pixels long and 3 thick, at the top-left and top-right
        // corners.
        for (int t = 0; t < 3; t++) {
            im.set(8 + i, 8 + t, GOLD); im.set(8 + t, 8 + i, GOLD);
            im.set(631 - i, 8 + t, GOLD); im.set(631 - t, 8 + i, GOLD);
        }
    }
    return im;
}

image mapselect_bg() {
    image im = battlefield(640, 480, 404, rgb{20, 40, 20}, 0.42);
    // light plate for the black caption lines at the bottom
    panel(im, 150, 398, 500, 446, PAPER);
    frame(im, 0, 0, 639, 479, 5, rgb{110, 120, 100});
    return im;
}

image editor_bg() {
    image im(640, 480);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            rgb c = mix(rgb{18, 44, 90}, rgb{10, 26, 60}, y / 479.0);
            c = shade(c, 0.9 + 0.15 * vnoise(x, y, 32, 1 << 20, 505));
            // Grid lines every 16 pixels, stronger ones every 64; a pixel on both kinds of line
            // gets both mixes.
            if (x % 16 == 0 || y % 16 == 0) c = mix(c, rgb{70, 110, 170}, 0.35);
            if (x % 64 == 0 || y % 64 == 0) c = mix(c, rgb{110, 150, 210}, 0.45);
            im.set(x, y, c);
        }
    // compass rose
    for (int i = 0; i < 8; i++) {
        // Eight points: long ones (radius 56) at even i on the four main directions, short ones
        // (26) between them. Each is a kite from the centre (560, 320) through two flank points
        // 0.18 radians to either side.
        double a = i * PI / 4, r = (i % 2) ? 26 : 56;
        std::vector<std::pair<double, double>> p{{560, 320}, {560 + r * std::cos(a - 0.18), 320 + r * std::sin(a - 0.18)},
                                                 {560 + r * 1.05 * std::cos(a), 320 + r * 1.05 * std::sin(a)},
                                                 {560 + r * std::cos(a + 0.18), 320 + r * std::sin(a + 0.18)}};
        fill_poly(im, p, (i % 2) ? rgb{90, 130, 190} : rgb{170, 200, 240});
    }
    text(im, 556, 248, "N", rgb{200, 220, 250}, 2);
    // above the entry screen's buttons, which run along y 455-475
    title(im, 420, 412, "MAP EDITOR", 2, rgb{200, 220, 250}, rgb{110, 150, 210});
    return im;
}

image settings_bg() {
    image im = battlefield(640, 480, 606, rgb{40, 30, 10}, 0.5);
    panel(im, 200, 10, 440, 46, PAPER);  // behind the black heading
    darken(im, 60, 120, 580, 300, 0.5);
    frame(im, 56, 116, 584, 304, 4, rgb{130, 120, 100});
    return im;
}

image briefing_bg() {
    image im = battlefield(640, 480, 707, rgb{50, 10, 10}, 0.45);
    darken(im, 20, 40, 620, 150, 0.55);
    darken(im, 20, 215, 620, 325, 0.55);
    darken(im, 120, 370, 520, 470, 0.5);
    frame(im, 0, 0, 639, 479, 5, rgb{130, 110, 100});
    title(im, 24, 12, "BRIEFING", 2, rgb{250, 230, 170}, rgb{210, 150, 70});
    title(im, 24, 190, "OPPOSING FORCES", 2, rgb{250, 200, 170}, rgb{210, 90, 70});
    return im;
}

// ---- small marks -------------------------------------------------------------
image mark_fuel() {
    image im(8, 10);
    fill_rect(im, 1, 2, 6, 9, rgb{230, 180, 30});
    fill_rect(im, 2, 0, 4, 1, rgb{230, 180, 30});
    fill_rect(im, 2, 4, 5, 7, rgb{150, 40, 20});
    rect_outline(im, 0, 1, 7, 9, BLACK);
    im.set(5, 0, BLACK);
    return im;
}
image mark_ammo() {
    // two cartridges on a dark plate
    image im(8, 10);
    fill_rect(im, 0, 0, 7, 9, BLACK);
    for (int b = 0; b < 2; b++) {
        int x = 1 + b * 4;
        fill_rect(im, x, 4, x + 1, 8, rgb{226, 184, 76});
        fill_rect(im, x, 2, x + 1, 3, rgb{206, 110, 60});
        im.set(x, 1, rgb{150, 80, 50});
        im.set(x + 1, 1, rgb{150, 80, 50});
        im.set(x, 8, rgb{160, 120, 40});
    }
    return im;
}
image mark_submerged() {
    image im(8, 10);
    fill_rect(im, 0, 6, 7, 9, rgb{40, 100, 190});
    // The wave line runs along row 6, raised by one pixel at x 1 and x 5 for a ripple.
    for (int x = 0; x < 8; x++) im.set(x, 6 - (x % 4 == 1 ? 1 : 0), rgb{200, 230, 255});
    fill_rect(im, 3, 1, 4, 5, rgb{60, 60, 66});
    fill_rect(im, 4, 1, 6, 2, rgb{60, 60, 66});
    im.set(6, 1, rgb{200, 230, 255});
    return im;
}
image mark_capture() {
    image im(8, 10);
    // A pole at x 1 carries a white cloth; its black outline overwrites the cloth's edge, which is
    // why the inside is filled again afterwards.
    fill_rect(im, 1, 0, 1, 9, BLACK);
    fill_rect(im, 2, 1, 7, 5, rgb{250, 250, 250});
    fill_rect(im, 2, 5, 7, 5, rgb{170, 170, 170});
    rect_outline(im, 2, 0, 7, 6, BLACK);
    fill_rect(im, 3, 1, 6, 5, rgb{250, 250, 250});
    return im;
}
image target_sight() {
    image im(32, 32);
    rgb red{240, 40, 30};
    for_ellipse(32, 32, 16, 16, 12.5, 12.5, [&](int x, int y, double d) {
        // Keeps only the ring where d exceeds 10.2 / 12.5 of the radius.
        if (d * 12.5 > 10.2) im.set(x, y, red);
    });
    // Four ticks, 2 wide and 6 long, reach in from the middle of each edge; a 2 by 2 dot marks the
    // centre.
    for (int t = 0; t < 6; t++) {
        fill_rect(im, 15, t, 16, t, red); fill_rect(im, 15, 31 - t, 16, 31 - t, red);
        fill_rect(im, t, 15, t, 16, red); fill_rect(im, 31 - t, 15, 31 - t, 16, red);
    }
    fill_rect(im, 15, 15, 16, 16, red);
    outline(im, BLACK);
    return im;
}
image team_mark(int team) {
    image im(40, 40);
    // team indexes team_colour, so it must be 0 to 3.
    rgb c = team_colour[team];
    std::vector<std::pair<double, double>> shield{{3, 3}, {37, 3}, {37, 20}, {20, 38}, {3, 20}};
    fill_poly(im, shield, BLACK);
    std::vector<std::pair<double, double>> inner{{5.5, 5.5}, {34.5, 5.5}, {34.5, 19}, {20, 34.5}, {5.5, 19}};
    // Mask of the inner shield, drawn in {1, 1, 1} so solid can test coverage. The black outer
    // shield left around it forms the border.
    image m(40, 40);
    fill_poly(m, inner, rgb{1, 1, 1});
    // Inside the mask, the team colour fades from 1.2 at the top to 0.7 at the bottom.
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++)
            if (m.solid(x, y)) im.set(x, y, shade(c, 1.2 - 0.5 * y / 40.0));
    // Shows the team number counted from one, 1 to 4, roughly centred.
    std::string n = std::to_string(team + 1);
    title(im, 20 - text_width(n, 3) / 2 - 1, 8, n, 3, rgb{255, 255, 255}, rgb{210, 210, 210});
    return im;
}
image loser_mark() {
    image im(80, 80);
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 80; x++) im.set(x, y, mix(rgb{70, 70, 74}, rgb{30, 30, 34}, y / 79.0));
    // a greyed officer silhouette
    fill_ellipse(im, 40, 32, 14, 17, rgb{96, 96, 100});
    fill_ellipse(im, 40, 80, 30, 22, rgb{86, 86, 90});
    // Each arm of the cross is drawn wide in dark red and then again narrower in a lighter red on
    // top.
    line(im, 14, 14, 66, 66, 8, rgb{200, 24, 20});
    line(im, 66, 14, 14, 66, 8, rgb{200, 24, 20});
    line(im, 14, 14, 66, 66, 3, rgb{250, 80, 60});
    line(im, 66, 14, 14, 66, 3, rgb{250, 80, 60});
    title(im, 40 - text_width("DEFEATED") / 2, 70, "DEFEATED", 1, rgb{255, 230, 220}, rgb{230, 180, 170});
    rect_outline(im, 0, 0, 79, 79, BLACK);
    return im;
}
image power_icon(int kind) {
    image im(18, 18);
    // kind, 0 to 5, picks both the background colour here and the symbol in the switch, matching
    // slots 21 to 26 in paint_glb.
    const rgb bgs[6] = {{40, 140, 60}, {190, 50, 40}, {200, 120, 30}, {120, 60, 170}, {40, 40, 48}, {40, 110, 190}};
    // A shaded disc, brightest (1.25) at the centre and darkening as d grows.
    for_ellipse(18, 18, 9, 9, 8.6, 8.6, [&](int x, int y, double d) { im.set(x, y, shade(bgs[kind], 1.25 - 0.5 * d)); });
    rgb w{250, 250, 244};
    switch (kind) {
    case 0:  // heal: a cross
        fill_rect(im, 7, 3, 10, 14, w); fill_rect(im, 3, 7, 14, 10, w);
        break;
    case 1:  // direct attack: a sword
        line(im, 4, 14, 13, 5, 2.2, w); line(im, 4, 10, 8, 14, 1.6, GOLD); line(im, 3, 15, 5, 13, 2, GOLD);
        break;
    case 2:  // ranged attack: a shell
        fill_rect(im, 6, 7, 11, 14, w); fill_ellipse(im, 8.5, 7, 2.6, 4, w); fill_rect(im, 6, 13, 11, 14, GOLD);
        break;
    case 3:  // damage: a lightning bolt
        fill_poly(im, {{10, 2}, {4, 10}, {8, 10}, {6, 16}, {14, 7}, {10, 7}, {12, 2}}, rgb{255, 236, 90});
        break;
    case 4:  // destroy: a skull
        fill_ellipse(im, 9, 8, 5, 4.8, w); fill_rect(im, 6, 11, 11, 14, w);
        fill_circle(im, 7, 8, 1.4, BLACK); fill_circle(im, 11, 8, 1.4, BLACK);
        im.set(8, 13, BLACK); im.set(10, 13, BLACK);
        break;
    case 5:  // double shot: two shells
        for (int s = 0; s < 2; s++) {
            int x = 4 + s * 6;
            fill_rect(im, x, 8, x + 3, 14, w); fill_ellipse(im, x + 2, 8, 2, 3.2, w); fill_rect(im, x, 13, x + 3, 14, GOLD);
        }
        break;
    }
    outline(im, BLACK);
    return im;
}
// Blank 8 by 8 picture that fills glb slots 2 and 6.
image placeholder() { return image(8, 8); }

// ---- portraits ------------------------------------------------------------
struct officer {
    int nation;  // 0 red, 1 blue, 2 green, 3 yellow
    rgb skin, hair;
    int hair_style;  // 0 short, 1 bald, 2 long, 3 swept
    int hat;         // 0 none, 1 peaked cap, 2 beret, 3 helmet, 4 headset
    int beard;       // 0 none, 1 moustache, 2 full beard, 3 stubble
    int glasses;     // 0 none, 1 round, 2 dark
    int mark;        // 0 none, 1 scar, 2 eye patch
    int mouth;       // 0 straight, 1 smile, 2 frown
    // Horizontal radius of the face ellipse; the vertical radius is fixed at 19 in portrait.
    double face_w;   // head half-width
};

// In roster order.  The player set-up gives side k the k-th officer, so the
// first four wear the sides' colours in turn, and so do the next four; each
// face fits the officer's description.  The mission officers wear the colour
// of the side they lead in their mission: three command the blue army.
const officer officers[12] = {
    {0, {232, 190, 160}, {60, 40, 30}, 0, 1, 1, 0, 0, 0, 15},         // the blunt veteran
    {1, {240, 204, 180}, {220, 190, 110}, 3, 0, 0, 1, 0, 1, 14.5},    // the gunnery professor, spectacled
    {2, {236, 196, 150}, {200, 200, 200}, 3, 1, 1, 1, 0, 2, 16},      // the grey field surgeon
    {3, {150, 100, 70}, {30, 24, 20}, 1, 3, 2, 0, 0, 2, 16},          // the desert tactician
    {0, {200, 150, 110}, {20, 18, 18}, 2, 2, 0, 0, 1, 1, 14},         // the quartermaster
    {1, {214, 168, 120}, {90, 50, 20}, 2, 0, 0, 0, 2, 1, 14},         // the harbour captain, eye patch
    {2, {120, 80, 56}, {15, 12, 12}, 0, 2, 0, 0, 1, 1, 15.5},         // the raider
    {3, {226, 180, 140}, {150, 70, 30}, 0, 4, 0, 2, 0, 0, 15},        // the young signaller, headset
    {1, {210, 170, 130}, {230, 230, 230}, 1, 1, 2, 2, 1, 2, 16.5},    // the iron marshal
    {1, {236, 200, 170}, {40, 30, 20}, 0, 3, 3, 0, 0, 0, 15},         // the admiral
    {2, {180, 130, 90}, {60, 40, 28}, 3, 2, 0, 1, 0, 1, 15},          // the forest matriarch
    {1, {246, 214, 190}, {170, 40, 20}, 2, 4, 0, 0, 1, 2, 14.5},      // the sun-general
};

image portrait(const officer& o, int index) {
    image im(80, 80);
    rgb nat = team_colour[o.nation];
    // background: the nation's colour with a diagonal sunburst
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 80; x++) {
            // Measures the angle from the bottom centre (40, 80). For the rows above it, (a + PI)
            // * 12 / PI runs from 0 to 12, which gives 12 alternating sectors; adding index flips
            // the parity for odd portraits.
            double a = std::atan2(y - 80.0, x - 40.0);
            bool ray = ((int)std::floor((a + PI) * 12 / PI + index)) % 2 == 0;
            // Vertical gradient of the nation colour, from 0.9 at the top to 0.35 at the bottom.
            rgb c = mix(shade(nat, 0.9), shade(nat, 0.35), y / 79.0);
            if (ray) c = shade(c, 0.85);
            im.set(x, y, c);
        }
    rgb uni = shade(nat, 0.55), uni_l = shade(nat, 0.75);
    // shoulders and uniform
    fill_ellipse(im, 40, 86, 34, 24, BLACK);
    fill_ellipse(im, 40, 86, 33, 23, uni);
    fill_poly(im, {{32, 62}, {40, 74}, {48, 62}}, rgb{230, 230, 224});  // shirt collar
    fill_poly(im, {{38, 66}, {42, 66}, {41, 79}, {39, 79}}, shade(nat, 0.35)); // tie
    fill_rect(im, 12, 68, 22, 71, GOLD);   // epaulettes
    fill_rect(im, 58, 68, 68, 71, GOLD);
    // Draws index % 3 + 1 ribbons (1 to 3), each 4 pixels further right with a larger blue
    // component.
    for (int i = 0; i <= index % 3; i++) fill_rect(im, 52 + i * 4, 74, 54 + i * 4, 77, rgb{200, 50, 40 + 60 * i});
    // neck
    fill_rect(im, 34, 52, 46, 64, shade(o.skin, 0.8));
    // head
    double cx = 40, cy = 37, rw = o.face_w, rh = 19;
    // A black ellipse one pixel larger outlines the head. The ears come next, and the face then
    // covers their inner halves.
    fill_ellipse(im, cx, cy, rw + 1, rh + 1, BLACK);
    fill_ellipse(im, cx - rw, cy + 1, 3.5, 5, shade(o.skin, 0.85));   // ears
    fill_ellipse(im, cx + rw, cy + 1, 3.5, 5, shade(o.skin, 0.85));
    for_ellipse(80, 80, cx, cy, rw, rh, [&](int x, int y, double d) {
        // side runs from -1 to 1 across the face, so the right half is darker; d darkens toward
        // the rim.
        double side = (x + 0.5 - cx) / rw;
        im.set(x, y, shade(o.skin, 1.04 - 0.16 * side - 0.12 * d * d));
    });
    // hair
    if (o.hair_style != 1) {
        for_ellipse(80, 80, cx, cy - 7, rw + 1, rh - 6, [&](int x, int y, double) {
            // Hair fills the rows above cy - 9, reaching 8 rows lower within 4 pixels of the
            // face's sides.
            if (y < cy - 9 + (std::fabs(x - cx) > rw - 4 ? 8 : 0)) im.set(x, y, o.hair);
        });
        if (o.hair_style == 2) {
            fill_rect(im, (int)(cx - rw - 1), (int)cy - 10, (int)(cx - rw + 3), (int)cy + 14, o.hair);
            fill_rect(im, (int)(cx + rw - 3), (int)cy - 10, (int)(cx + rw + 1), (int)cy + 14, o.hair);
        }
        // The swept style adds a lighter quiff polygon over the crown.
        if (o.hair_style == 3) fill_poly(im, {{cx - rw, cy - 12}, {cx + 8, cy - 22}, {cx + rw, cy - 8}, {cx, cy - 12}}, shade(o.hair, 1.15));
    } else {
        // Bald heads get a highlight on the crown instead.
        fill_ellipse(im, cx - 6, cy - 12, 4, 2, shade(o.skin, 1.2));
    }
    // eyes and brows
    for (int s : {-1, 1}) {
        double ex = cx + s * 7;
        fill_ellipse(im, ex, cy + 1, 3.4, 2.2, rgb{250, 250, 250});
        // Iris colour varies with index % 3, and a single black pupil pixel is set on it.
        fill_circle(im, ex + 0.6, cy + 1.2, 1.5, rgb{50, 70, 60 + 40 * (index % 3)});
        im.set((int)(ex + 0.6), (int)(cy + 1), BLACK);
        // When the mouth is a frown, the brows slope 0.8 pixels in opposite directions on each
        // side.
        line(im, ex - 4, cy - 3.5 + (o.mouth == 2 ? s * 0.8 : 0), ex + 4, cy - 4 - (o.mouth == 2 ? s * 0.8 : 0), 1.6, shade(o.hair, 0.7));
    }
    if (o.mark == 2) {
        // The eye patch covers the right eye (cx + 7) after it is drawn, with a strap running
        // across the head.
        fill_ellipse(im, cx + 7, cy + 1, 4, 3.4, BLACK);
        line(im, cx - rw, cy - 6, cx + rw, cy - 2, 1, BLACK);
    }
    if (o.mark == 1) line(im, cx - 10, cy + 4, cx - 5, cy + 11, 1.2, rgb{170, 80, 80});
    // nose and mouth
    line(im, cx + 1, cy + 2, cx + 2.5, cy + 8, 1.2, shade(o.skin, 0.7));
    fill_rect(im, (int)cx - 1, (int)cy + 8, (int)cx + 2, (int)cy + 8, shade(o.skin, 0.7));
    double my = cy + 12.5;
    if (o.mouth == 1) { line(im, cx - 5, my - 1, cx, my + 1, 1.2, rgb{130, 60, 50}); line(im, cx, my + 1, cx + 5, my - 1, 1.2, rgb{130, 60, 50}); }
    else if (o.mouth == 2) { line(im, cx - 5, my + 1, cx, my - 0.5, 1.2, rgb{120, 60, 50}); line(im, cx, my - 0.5, cx + 5, my + 1, 1.2, rgb{120, 60, 50}); }
    else line(im, cx - 5, my, cx + 5, my, 1.2, rgb{130, 60, 50});
    // facial hair
    if (o.beard == 1) fill_poly(im, {{cx - 7, my - 1}, {cx, my - 3.5}, {cx + 7, my - 1}, {cx + 5, my - 2}, {cx, my - 1.5}, {cx - 5, my - 2}}, o.hair);
    // Full beard: the lower ellipse below the mouth line, leaving a gap 8 pixels wide around the
    // mouth itself.
    if (o.beard == 2)
        for_ellipse(80, 80, cx, cy + 10, rw, rh - 8, [&](int x, int y, double) {
            if (y > my - 3 && !(y < my + 2 && std::fabs(x - cx) < 4)) im.set(x, y, o.hair);
        });
    if (o.beard == 3)
        for_ellipse(80, 80, cx, cy + 9, rw - 1, rh - 8, [&](int x, int y, double) {
            // Stubble blends every other pixel, in a checkerboard, halfway toward the hair colour.
            if (y > my - 4 && (x + y) % 2 == 0) im.set(x, y, mix(im.get(x, y), o.hair, 0.5));
        });
    // glasses
    if (o.glasses)
        for (int s : {-1, 1}) {
            double ex = cx + s * 7;
            // Dark glasses are solid lenses; round ones draw only the rim, where d exceeds 0.75.
            // The bridge line is drawn once per side.
            if (o.glasses == 2) fill_ellipse(im, ex, cy + 1, 4.6, 3.2, rgb{20, 24, 30});
            else for_ellipse(80, 80, ex, cy + 1, 4.6, 3.8, [&](int x, int y, double d) { if (d > 0.75) im.set(x, y, rgb{40, 40, 44}); });
            line(im, cx - 2.5, cy, cx + 2.5, cy, 1, rgb{40, 40, 44});
        }
    // headwear in the nation's colour
    if (o.hat == 1) {
        // Headwear is drawn last so it covers the hair and brows; the cap is a crown, a black
        // band, a visor, a gold band and a gold badge.
        fill_ellipse(im, cx, cy - 16, rw + 6, 8, BLACK);
        fill_ellipse(im, cx, cy - 16, rw + 5, 7, uni_l);
        fill_rect(im, (int)(cx - rw - 1), (int)cy - 13, (int)(cx + rw + 1), (int)cy - 10, BLACK);
        fill_ellipse(im, cx, cy - 10, rw + 1, 3, rgb{30, 30, 30});  // visor
        fill_rect(im, (int)(cx - rw), (int)cy - 15, (int)(cx + rw), (int)cy - 13, GOLD);
        fill_circle(im, cx, cy - 19, 3, GOLD);
    } else if (o.hat == 2) {
        fill_ellipse(im, cx - 3, cy - 16, rw + 4, 7, BLACK);
        fill_ellipse(im, cx - 3, cy - 16, rw + 3, 6, shade(nat, 0.8));
        fill_circle(im, cx + 7, cy - 15, 2.5, GOLD);
    } else if (o.hat == 3) {
        // Helmet: a dome above cy - 7 shaded by d, a black rim line, a badge in the nation's
        // colour and a strap down the left side.
        for_ellipse(80, 80, cx, cy - 6, rw + 4, rh - 2, [&](int x, int y, double d) {
            if (y < cy - 7) im.set(x, y, shade(rgb{90, 100, 70}, 1.1 - 0.4 * d));
        });
        fill_rect(im, (int)(cx - rw - 4), (int)cy - 8, (int)(cx + rw + 4), (int)cy - 7, BLACK);
        fill_rect(im, (int)cx - 5, (int)cy - 17, (int)cx + 5, (int)cy - 13, shade(nat, 0.9));
        line(im, cx - rw - 1, cy - 6, cx - rw + 2, cy + 14, 1.2, rgb{50, 44, 30});
    } else if (o.hat == 4) {
        // Headset: a thin band on the upper rim of a slightly larger ellipse, an earcup over each
        // ear and a microphone arm ending near the mouth.
        for_ellipse(80, 80, cx, cy - 4, rw + 2, rh - 1, [&](int x, int y, double d) {
            if (d > 0.9 && y < cy - 2) im.set(x, y, rgb{40, 40, 44});
        });
        fill_ellipse(im, cx - rw - 1, cy + 1, 3.5, 5.5, rgb{40, 40, 44});
        fill_ellipse(im, cx + rw + 1, cy + 1, 3.5, 5.5, rgb{40, 40, 44});
        line(im, cx + rw + 1, cy + 4, cx + 6, cy + 13, 1.2, rgb{40, 40, 44});
        fill_circle(im, cx + 5, cy + 13, 1.6, rgb{40, 40, 44});
    }
    rect_outline(im, 0, 0, 79, 79, BLACK);
    return im;
}
}  // namespace

std::vector<image> paint_mouse() {
    std::vector<image> out;
    // Two outlines of the arrow, tip at (0, 0): the outer one is filled black as the border, and
    // the inner one serves as a mask for the coloured face.
    const std::vector<std::pair<double, double>> outer{{0, 0}, {0, 17}, {4.5, 13}, {8, 19.5}, {11, 18}, {7.5, 12}, {13, 12}};
    const std::vector<std::pair<double, double>> inner{{1, 2.4}, {1, 14.6}, {4.8, 11.2}, {8.4, 17.8}, {9.6, 17.2}, {6, 10.9}, {10.6, 10.9}};
    for (int f = 0; f < 4; f++) {
        image im(14, 21);
        fill_poly(im, outer, BLACK);
        // Sets the tip pixel directly so the arrow's point is black.
        im.set(0, 0, BLACK);
        image m(14, 21);
        fill_poly(m, inner, rgb{1, 1, 1});
        for (int y = 0; y < 21; y++)
            for (int x = 0; x < 14; x++) {
                if (!m.solid(x, y)) continue;
                // a glint that slides down the arrow from frame to frame
                double band = std::fabs((x + y) - (f * 7.0 + 2));
                rgb c = mix(rgb{250, 250, 246}, rgb{200, 206, 220}, (x + y) / 30.0);
                // The glint band is centred on x + y = 7f + 2, moving from 2 in frame 0 to 23 in
                // frame 3. Pixels within 2 of that line are tinted gold, strongest at its centre.
                if (band < 2) c = mix(c, rgb{255, 226, 120}, 0.8 - band * 0.3);
                im.set(x, y, c);
            }
        out.push_back(im);
    }
    // attack cursor, centred on (7, 7)
    image a(15, 15);
    rgb red{250, 50, 36};
    for_ellipse(15, 15, 7.5, 7.5, 6.6, 6.6, [&](int x, int y, double d) { if (d * 6.6 > 5.2) a.set(x, y, red); });
    // The cross hairs leave a gap from 5 to 9 around the centre, which the centre dot then closes.
    for (int t = 0; t < 15; t++)
        if (t < 5 || t > 9) { a.set(7, t, red); a.set(t, 7, red); }
    a.set(7, 7, red);
    // The outline test reads a copy, so black pixels added in this pass don't create further
    // outline.
    const image strokes = a;
    // Only pixels at distance 6 or more from the centre are outlined, which keeps the area inside
    // the ring clear.
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 15; x++)
            if (!strokes.solid(x, y) &&
                (strokes.solid(x - 1, y) || strokes.solid(x + 1, y) || strokes.solid(x, y - 1) || strokes.solid(x, y + 1)) &&
                (x - 7) * (x - 7) + (y - 7) * (y - 7) >= 36)
                a.set(x, y, BLACK);
    out.push_back(a);
    return out;
}

std::vector<image> paint_glb(const tile_lookup& lookup) {
    // Must come before every painter below that uses battlefield. The pointer stays set after
    // return but is dereferenced only during this call.
    tiles = &lookup;
    // 27 slots, with each picture's place fixed by its index: team marks in 14 to 17, power icons
    // in 21 to 26.
    std::vector<image> g(27);
    g[0] = logo();
    g[1] = main_menu();
    g[2] = placeholder();
    g[3] = mark_fuel();
    g[4] = mark_ammo();
    g[5] = mark_submerged();
    g[6] = placeholder();
    g[7] = options_bg();
    g[8] = loadgame_bg();
    g[9] = loadgame_overlay();
    g[10] = mapselect_bg();
    g[11] = mark_capture();
    g[12] = target_sight();
    g[13] = editor_bg();
    for (int t = 0; t < 4; t++) g[14 + t] = team_mark(t);
    g[18] = settings_bg();
    g[19] = loser_mark();
    g[20] = briefing_bg();
    for (int k = 0; k < 6; k++) g[21 + k] = power_icon(k);
    return g;
}

std::vector<image> paint_explosion() {
    std::vector<image> out;
    for (int i = 0; i < 29; i++) {
        image im(32, 32);
        // Makes 29 frames, with t running from 0 to 1 in steps of 1/28.
        double t = i / 28.0;
        // The radius grows as a square root, from 4 at t 0 to 15.5 at t 0.38, and then stays
        // there.
        double R = 4 + 11.5 * std::sqrt(std::min(1.0, t / 0.38));
        // After t 0.4 the centre moves up, by 4.8 pixels at t 1, because rise is added to dy.
        double rise = t > 0.4 ? (t - 0.4) * 8 : 0;  // the smoke drifts up
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                double dx = x + 0.5 - 16, dy = y + 0.5 - 16 + rise;
                double d = std::sqrt(dx * dx + dy * dy) / R;
                // The first noise layer shifts by 0.7 rows per frame, so the edge churns from
                // frame to frame; n then perturbs the falloff.
                double n = vnoise(x, y + i * 0.7, 4, 64, 811) * 0.6 + vnoise(x, y, 2, 64, 812) * 0.4;
                double v = 1 - d + 0.45 * (n - 0.5);
                if (v <= 0) continue;
                // Heat falls with distance and with time. Past t of about 0.74, 1 - 1.35t is
                // negative, so every drawn pixel takes the smoke colour.
                double heat = v * 2.2 * (1 - t * 1.35);
                rgb c;
                if (heat > 0.95) c = rgb{255, 252, 220};
                else if (heat > 0.7) c = rgb{255, 222, 90};
                else if (heat > 0.45) c = rgb{252, 150, 40};
                else if (heat > 0.22) c = rgb{214, 70, 24};
                else if (heat > 0.08) c = rgb{120, 40, 24};
                else c = shade(rgb{96, 92, 90}, 0.55 + 0.6 * n);
                // late smoke thins out into nothing
                if (t > 0.55 && hnoise(x, y, i) < (t - 0.55) / 0.45 * 1.05) continue;
                im.set(x, y, safe(c));
            }
        out.push_back(im);
    }
    return out;
}

std::vector<image> paint_portraits() {
    std::vector<image> out;
    // Index i picks the officer and also varies the sunburst phase, the ribbon count and the iris
    // colour.
    for (int i = 0; i < 12; i++) out.push_back(portrait(officers[i], i));
    return out;
}

}  // namespace art
