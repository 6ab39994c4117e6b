// Unit sprites, seen from above.  Each unit is painted once facing right on a
// canvas that keeps a height per pixel; the other facings are exact quarter
// turns of it, and light, shade and outline are added after turning, so the
// light falls from the top left whichever way a unit faces.  The game turns
// the sprite a little further about its centre in battle, which reads
// naturally on a top-down picture.
#include <cmath>

#include "art.h"

namespace art {

// The order matches the type enum below, so the type number given to paint_unit also indexes this
// table.
const char* const unit_type_names[18] = {"Anti-Air", "APC",      "Artillery", "B-Copter", "B-Ship",  "Bomber",
                                         "Cruiser",  "Fighter",  "Infantry",  "Lander",   "Md-Tank", "Mech",
                                         "Missiles", "Recon",    "Rockets",   "Sub",      "T-Copter", "Tank"};

namespace {
const double PI = 3.14159265358979323846;

// Values run from 0 to 17 in the same order as unit_type_names, and paint_unit's type argument is
// one of them.
enum {
    ANTI_AIR, APC, ARTILLERY, B_COPTER, B_SHIP, BOMBER, CRUISER, FIGHTER, INFANTRY,
    LANDER, MD_TANK, MECH, MISSILES, RECON, ROCKETS, SUB, T_COPTER, TANK
};

const rgb STEEL{84, 86, 94}, DARKSTEEL{50, 52, 58}, TRACK{46, 46, 50}, GLASS{120, 190, 230}, WHITE{236, 236, 232},
    OUTLINE{18, 18, 26};

// The centre, radius and blade angle are in continuous canvas units, where pixel x covers x to
// x+1; paint_rotor tests each pixel at x+0.5.
struct rotor_spec {
    double cx, cy, r, angle;
};

// The col and h arrays are indexed [y][x], and height -1 marks an empty pixel. Heights do not hide
// anything: the painting order decides what shows. Heights only drive the edge light and shade in
// finish.
struct canvas {
    rgb col[32][32];
    int h[32][32];
    // Rotors are painted after the outline: a spinning disc has no edge.
    std::vector<rotor_spec> rotors;
    // Every pixel starts empty, with the KEY colour and height -1, and finish skips these pixels.
    canvas() {
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) { col[y][x] = KEY; h[y][x] = -1; }
    }
    // Paints where `mask` is solid.
    void put(const image& mask, rgb c, int height) {
        // There is no depth test. A later call overwrites an earlier one even when its height is
        // lower, so each unit is painted from the bottom up.
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                if (mask.solid(x, y)) { col[y][x] = safe(c); h[y][x] = height; }
    }
    // The helpers draw the shape into a scratch 32x32 image and pass it to put, which gives colour
    // c and the height to the pixels it finds solid there. Here the corners are truncated to int
    // first.
    void rect(double x0, double y0, double x1, double y1, rgb c, int height) {
        image m(32, 32);
        fill_rect(m, (int)x0, (int)y0, (int)x1, (int)y1, rgb{1, 1, 1});
        put(m, c, height);
    }
    void ellipse(double cx, double cy, double rx, double ry, rgb c, int height) {
        image m(32, 32);
        fill_ellipse(m, cx, cy, rx, ry, rgb{1, 1, 1});
        put(m, c, height);
    }
    // A thick line of width w from (x0, y0) to (x1, y1), used for barrels, booms and tubes.
    void bar(double x0, double y0, double x1, double y1, double w, rgb c, int height) {
        image m(32, 32);
        line(m, x0, y0, x1, y1, w, rgb{1, 1, 1});
        put(m, c, height);
    }
    void poly(const std::vector<std::pair<double, double>>& p, rgb c, int height) {
        image m(32, 32);
        fill_poly(m, p, rgb{1, 1, 1});
        put(m, c, height);
    }
    // The same polygon mirrored about the unit's axis (y = 16).
    void poly2(const std::vector<std::pair<double, double>>& p, rgb c, int height) {
        // The reflection maps y to 32 - y, which mirrors about the middle of the canvas in
        // continuous units; for example (12, 1) becomes (12, 31).
        poly(p, c, height);
        std::vector<std::pair<double, double>> q;
        for (auto v : p) q.push_back({v.first, 32 - v.second});
        poly(q, c, height);
    }
    // Coordinates outside the canvas are dropped silently, so callers may place dots at the very
    // edge or beyond it.
    void dot(int x, int y, rgb c, int height) {
        if (x >= 0 && y >= 0 && x < 32 && y < 32) { col[y][x] = safe(c); h[y][x] = height; }
    }
};

// Band 0 covers rows y0..y1, and band 1 is its mirror from 31-y1 to 31-y0. For the tank (6, 9)
// that gives rows 6..9 and 22..25. Light links fall on every third column where (x + phase) % 3 ==
// 0, so passing the frame 0 or 1 as phase shifts them one column between frames.
void tracks(canvas& k, int x0, int x1, int y0, int y1, int phase) {
    // two tread bands with links that move between the idle frames
    for (int band = 0; band < 2; band++) {
        int a = band ? 31 - y1 : y0, b = band ? 31 - y0 : y1;
        k.rect(x0, a, x1, b, TRACK, 1);
        for (int x = x0; x <= x1; x++)
            if ((x + phase) % 3 == 0)
                for (int y = a; y <= b; y++) k.dot(x, y, rgb{86, 86, 90}, 1);
    }
}

void wheels(canvas& k, std::initializer_list<int> xs, int y0, int y1) {
    for (int x : xs) {
        // Each x gives a 4x2 wheel at rows y0..y0+1 and a mirrored one below; with y0 = 8 these
        // are rows 8..9 and 22..23.
        k.rect(x, y0, x + 3, y0 + 1, TRACK, 1);
        k.rect(x, 31 - y0 - 1, x + 3, 31 - y0, TRACK, 1);
        (void)y1;
    }
}

// The rotor is only recorded here; turn moves it with the body, and finish paints it after the
// outline.
void rotor(canvas& k, double cx, double cy, double r, double angle) { k.rotors.push_back({cx, cy, r, angle}); }

// The ring keeps the pixels whose centres lie within 1.1 inside the rim, on a checkerboard so the
// disc reads as see-through. Then two blades are drawn at right angles across the whole diameter,
// with a hub over their crossing.
void paint_rotor(image& im, const rotor_spec& o) {
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            double dx = x + 0.5 - o.cx, dy = y + 0.5 - o.cy, d = std::sqrt(dx * dx + dy * dy);
            if (d < o.r && d > o.r - 1.1 && ((x + y) % 2 == 0)) im.set(x, y, rgb{214, 218, 224});
        }
    for (int i = 0; i < 2; i++) {
        double a = o.angle + i * PI / 2;
        double ca = std::cos(a) * o.r, sa = std::sin(a) * o.r;
        line(im, o.cx - ca, o.cy - sa, o.cx + ca, o.cy + sa, 1.15, rgb{34, 36, 42});
    }
    fill_circle(im, o.cx, o.cy, 1.6, rgb{150, 154, 162});
}

void soldier(canvas& k, double cx, double cy, rgb uniform, int frame, bool moving, bool mech) {
    const rgb helmet{70, 76, 52}, boots{36, 30, 26};
    double sw = mech ? 3.6 : 3.0, sl = mech ? 5.6 : 5.0;  // half depth and half width of the shoulders
    if (moving) {
        // boots stepping: one foot ahead, the other behind, swapping each frame
        double s = frame ? 1 : -1;
        k.ellipse(cx + 3.6 * s, cy - 2, 1.8, 1.3, boots, 1);
        k.ellipse(cx - 3.6 * s, cy + 2, 1.8, 1.3, boots, 1);
    }
    // The pack sits behind the shoulders (lower x) and is painted first, so the body overlaps it.
    if (mech) k.rect(cx - 6, cy - 3, cx - 3, cy + 3, rgb{96, 100, 76}, 2);  // heavy pack
    k.ellipse(cx, cy, sw, sl, uniform, 2);
    if (mech) {
        // launcher tube over the right shoulder, pointing ahead
        k.bar(cx - 6, cy - 3.2, cx + 8, cy - 3.2, 2.8, rgb{110, 116, 96}, 4);
        k.rect(cx + 7, cy - 4.6, cx + 8, cy - 2, OUTLINE, 4);
    } else {
        // rifle held forward
        k.bar(cx, cy + 2.8, cx + 7 + (frame && !moving ? 0.6 : 0), cy + 2.8, 1.2, rgb{30, 28, 26}, 4);
        k.dot((int)(cx + 2), (int)(cy + 3), shade(uniform, 0.8), 4);  // hand on the grip
    }
    double hx = cx + 0.5 + (frame && !moving ? 0.5 : 0);
    k.ellipse(hx, cy, mech ? 2.9 : 2.6, mech ? 2.9 : 2.6, helmet, 3);
    k.dot((int)(hx + (mech ? 2.2 : 1.8)), (int)cy, rgb{226, 182, 142}, 3);  // face under the brim
}

void exhaust(canvas& k, double x, double y, int frame) {
    k.dot((int)x, (int)y, frame ? rgb{255, 220, 120} : rgb{255, 160, 60}, 2);
    if (frame) k.dot((int)x - 1, (int)y, rgb{255, 140, 50}, 2);
}

// Draws one unit facing +x, laid out mostly symmetrically about y = 16, for frame f (0 or 1).
// Heights rise from 0 for wake dots through 1 for treads and hulls up to 6 for the top turret
// barrels, and finish turns each step between them into light or shade.
void paint_local(canvas& k, int type, rgb c, int f, bool moving) {
    rgb dk = shade(c, 0.7), lt = shade(c, 1.18);
    switch (type) {
    case ANTI_AIR:
        tracks(k, 4, 26, 7, 10, f);
        k.rect(5, 9, 25, 22, c, 2);
        k.rect(10, 11, 19, 20, lt, 3);
        k.bar(17, 12.5, 29.5, 12.5, 1.6, STEEL, 4);
        k.bar(17, 19.5, 29.5, 19.5, 1.6, STEEL, 4);
        k.rect(16, 11, 19, 20, dk, 4);
        {
            // The dish turns between +60 and -60 degrees across the two frames.
            double a = f ? PI / 3 : -PI / 3;  // radar dish sweeping
            k.bar(8 - 2.5 * std::cos(a), 16 - 2.5 * std::sin(a), 8 + 2.5 * std::cos(a), 16 + 2.5 * std::sin(a), 1.8,
                  rgb{200, 204, 210}, 4);
        }
        break;
    case APC:
        tracks(k, 3, 27, 7, 10, f);
        k.rect(4, 9, 27, 22, c, 2);
        k.rect(7, 11, 22, 20, lt, 3);
        k.rect(23, 10, 27, 21, dk, 2);
        k.rect(9, 12, 12, 15, dk, 4);
        k.rect(9, 17, 12, 19, dk, 4);
        k.rect(15, 13, 19, 18, rgb{70, 70, 76}, 4);
        break;
    case ARTILLERY:
        tracks(k, 5, 21, 8, 11, f);
        k.rect(6, 10, 20, 21, c, 2);
        // The spades reach back to x = 1, behind the hull, at track height.
        k.bar(6, 12, 1, 9, 1.4, STEEL, 1);   // trail spades behind
        k.bar(6, 19, 1, 22, 1.4, STEEL, 1);
        k.ellipse(12, 16, 4.6, 4.6, dk, 3);
        k.bar(12, 16, 30.5, 16, 2.4, STEEL, 4);
        k.rect(28, 14, 30, 17, DARKSTEEL, 4);
        k.rect(8, 11, 10, 13, lt, 3);
        break;
    case B_COPTER: {
        k.bar(12, 16, 2, 16, 2.6, c, 2);  // tail boom
        k.rect(1, 12, 3, 19, STEEL, 3);    // tail rotor
        k.rect(14, 8, 17, 23, STEEL, 2);   // short wings with rocket pods
        k.rect(13, 7, 18, 9, DARKSTEEL, 3);
        k.rect(13, 22, 18, 24, DARKSTEEL, 3);
        k.ellipse(18.5, 16, 7.5, 4.6, c, 3);
        k.ellipse(23.5, 16, 3.2, 2.6, GLASS, 4);
        k.bar(26, 16, 30.5, 16, 1.2, DARKSTEEL, 4);  // nose gun
        // Idle frames step the blades 45 degrees, halfway between the blades of a right-angled
        // rotor. Moving frames add another 22.5 degrees. For example, idle frame 1 gives PI/4 +
        // PI/10, which is 63 degrees.
        double a = (moving ? PI / 8 : 0) + f * PI / 4 + PI / 10;
        rotor(k, 17.5, 16, 12, a);
        break;
    }
    case B_SHIP:
        k.poly({{1, 10.5}, {20, 9.5}, {27, 12}, {31, 16}, {27, 20}, {20, 22.5}, {1, 21.5}}, dk, 1);
        k.poly({{3, 12}, {20, 11.2}, {26, 13.4}, {29, 16}, {26, 18.6}, {20, 20.8}, {3, 20}}, rgb{150, 146, 136}, 2);
        k.rect(10, 12, 15, 19, c, 3);
        k.rect(12, 14, 14, 17, lt, 4);
        k.ellipse(24, 16, 2.8, 2.8, c, 4);
        k.bar(24, 15, 30.5, 15, 1.1, DARKSTEEL, 5);
        k.bar(24, 17, 30.5, 17, 1.1, DARKSTEEL, 5);
        k.ellipse(18.5, 16, 2.6, 2.6, c, 5);
        k.bar(18.5, 15, 23.5, 15, 1.1, DARKSTEEL, 6);
        k.bar(18.5, 17, 23.5, 17, 1.1, DARKSTEEL, 6);
        k.ellipse(6, 16, 2.6, 2.6, c, 4);
        k.bar(6, 15, 1.5, 15, 1.1, DARKSTEEL, 5);
        k.bar(6, 17, 1.5, 17, 1.1, DARKSTEEL, 5);
        // Wake dots at height 0 sit astern and move between rows 12/20 and 14/18, so the wake
        // flickers between frames.
        if (f) k.dot(0, 12, WHITE, 0), k.dot(0, 20, WHITE, 0);
        else k.dot(0, 14, WHITE, 0), k.dot(0, 18, WHITE, 0);
        break;
    case BOMBER:
        k.poly2({{18, 14}, {12, 1}, {8, 1}, {10, 14}}, c, 2);
        k.rect(12, 5, 15, 7, DARKSTEEL, 3);
        k.rect(11, 9, 14, 11, DARKSTEEL, 3);
        k.rect(11, 20, 14, 22, DARKSTEEL, 3);
        k.rect(12, 24, 15, 26, DARKSTEEL, 3);
        k.poly2({{6, 15}, {3, 8}, {1, 8}, {2, 15}}, dk, 2);
        k.ellipse(16, 16, 14.5, 2.8, lt, 4);
        k.ellipse(27, 16, 2.2, 1.6, GLASS, 5);
        exhaust(k, 11, 6, f), exhaust(k, 10, 10, f), exhaust(k, 10, 21, f), exhaust(k, 11, 25, f);
        break;
    case CRUISER:
        k.poly({{2, 12}, {20, 11}, {27, 13}, {31, 16}, {27, 19}, {20, 21}, {2, 20}}, dk, 1);
        k.poly({{4, 13.2}, {20, 12.4}, {26, 14.2}, {28.5, 16}, {26, 17.8}, {20, 19.6}, {4, 18.8}}, rgb{150, 146, 136}, 2);
        k.rect(11, 13, 17, 18, c, 3);
        k.ellipse(14, 15.5, 1.5, 1.5, WHITE, 4);  // radar mast
        k.ellipse(23, 16, 2.3, 2.3, c, 4);
        k.bar(23, 16, 30, 16, 1.3, DARKSTEEL, 5);
        k.rect(4, 14, 8, 18, DARKSTEEL, 3);  // missile cells
        k.dot(5, 15, lt, 4), k.dot(7, 15, lt, 4), k.dot(5, 17, lt, 4), k.dot(7, 17, lt, 4);
        if (f) k.dot(1, 13, WHITE, 0), k.dot(1, 19, WHITE, 0);
        else k.dot(1, 14, WHITE, 0), k.dot(1, 18, WHITE, 0);
        break;
    case FIGHTER:
        k.poly2({{20, 14.5}, {10, 3}, {7, 3}, {8, 14.5}}, c, 2);
        k.poly2({{7, 14.5}, {3, 9}, {1.5, 9}, {2.5, 14.5}}, dk, 3);
        k.ellipse(17, 16, 13.5, 2.3, lt, 4);
        k.ellipse(24, 16, 3, 1.4, GLASS, 5);
        exhaust(k, 3, 15, f), exhaust(k, 3, 16, f);
        break;
    case INFANTRY:
        soldier(k, 10, 9, c, f, moving, false);
        // The flanking soldiers get f ^ 1, so they step and twitch out of phase with the other
        // two.
        soldier(k, 10, 23, c, f ^ 1, moving, false);
        soldier(k, 19, 16, c, f, moving, false);
        break;
    case LANDER:
        k.rect(2, 8, 26, 23, dk, 2);
        k.rect(2, 9, 3, 22, dk, 2);
        k.rect(9, 11, 24, 20, rgb{96, 92, 86}, 1);  // open well deck
        k.rect(3, 11, 8, 20, c, 3);                 // wheelhouse
        k.rect(4, 13, 6, 18, GLASS, 4);
        k.rect(26, 9, 29, 22, STEEL, 2);            // bow ramp
        // A ridge line sits at rows 10, 13, 16 and 19 of the ramp.
        for (int y = 10; y < 22; y += 3) k.rect(26, y, 29, y, DARKSTEEL, 2);
        for (int x = 10; x < 24; x += 4) k.rect(x, 12, x, 19, rgb{82, 78, 72}, 1);
        k.rect(9, 9, 25, 9, lt, 2);
        k.rect(9, 22, 25, 22, lt, 2);
        if (f) k.dot(0, 11, WHITE, 0), k.dot(0, 20, WHITE, 0);
        else k.dot(1, 10, WHITE, 0), k.dot(1, 21, WHITE, 0);
        break;
    case MD_TANK:
        tracks(k, 2, 28, 4, 8, f);
        k.rect(3, 7, 28, 24, c, 2);
        k.rect(24, 8, 28, 23, dk, 2);
        k.ellipse(14, 16, 7, 6.5, lt, 3);
        k.bar(18, 16, 31.5, 16, 3.4, STEEL, 4);
        k.rect(29, 14, 31, 17, DARKSTEEL, 4);
        k.ellipse(11, 13.5, 1.8, 1.8, dk, 4);
        break;
    case MECH:
        soldier(k, 18, 10, c, f, moving, true);
        soldier(k, 11, 22, c, f ^ 1, moving, true);
        break;
    case MISSILES:
        wheels(k, {4, 10, 16, 24}, 8, 9);
        k.rect(3, 9, 22, 22, dk, 2);
        k.rect(22, 9, 28, 22, c, 3);
        k.rect(26, 11, 27, 20, GLASS, 4);
        // The two missiles at y 12.5 and 19.5 are placed symmetrically about the axis at 16.
        for (double y : {12.5, 19.5}) {
            k.bar(4, y, 21, y, 3.6, WHITE, 4);
            k.ellipse(21.5, y, 1.8, 1.8, c, 5);
            k.rect(4, y - 2.6, 5, y + 2.6, STEEL, 4);
        }
        break;
    case RECON:
        k.rect(8, 8, 12, 9, TRACK, 1), k.rect(20, 8, 24, 9, TRACK, 1);
        k.rect(8, 22, 12, 23, TRACK, 1), k.rect(20, 22, 24, 23, TRACK, 1);
        k.ellipse(16.5, 16, 10, 6.2, c, 2);
        k.rect(20, 12, 22, 19, GLASS, 3);
        k.ellipse(13, 16, 2.6, 2.6, dk, 4);
        k.bar(13, 16, 21, 16, 1.2, DARKSTEEL, 5);
        break;
    case ROCKETS:
        wheels(k, {4, 10, 16, 24}, 8, 9);
        k.rect(3, 9, 22, 22, dk, 2);
        k.rect(22, 9, 28, 22, c, 3);
        k.rect(26, 11, 27, 20, GLASS, 4);
        k.rect(5, 10, 20, 21, STEEL, 4);  // launcher box of tubes
        // A dark dot row marks each tube row (y = 11, 14, 17, 20); at x = 20 each tube end gets a
        // lit dot with a dark one below it.
        for (int y = 11; y <= 20; y += 3)
            for (int x = 6; x <= 19; x += 1) k.dot(x, y, DARKSTEEL, 4);
        for (int y = 11; y <= 20; y += 3) k.dot(20, y, rgb{255, 200, 80}, 4), k.dot(20, y + 1, rgb{30, 30, 30}, 4);
        break;
    case SUB:
        k.ellipse(16, 16, 14.8, 4.2, shade(c, 0.6), 1);
        k.ellipse(17, 16, 12, 2.6, shade(c, 0.78), 2);
        k.rect(1, 12, 3, 19, shade(c, 0.5), 1);  // stern planes
        k.ellipse(18, 16, 3.6, 2.1, c, 3);
        k.dot(19, 16, rgb{210, 210, 210}, 4);
        if (f) k.dot(31, 15, WHITE, 0), k.dot(31, 16, WHITE, 0);
        else k.dot(30, 14, WHITE, 0), k.dot(30, 17, WHITE, 0);
        break;
    case T_COPTER: {
        k.rect(4, 11, 27, 20, c, 3);
        k.rect(3, 12, 4, 19, dk, 3);
        k.ellipse(27, 16, 3, 4.2, c, 3);
        k.ellipse(28, 16, 1.8, 3, GLASS, 4);
        k.rect(10, 12, 20, 19, lt, 4);
        // The second rotor is offset 45 degrees so the tandem blades never line up.
        double a = (moving ? PI / 8 : 0) + f * PI / 4;
        rotor(k, 9, 16, 8.5, a);
        rotor(k, 23, 16, 8.5, a + PI / 4);
        break;
    }
    case TANK:
        tracks(k, 3, 27, 6, 9, f);
        k.rect(4, 8, 27, 23, c, 2);
        k.rect(24, 9, 27, 22, dk, 2);
        k.ellipse(14, 16, 5.5, 5.2, lt, 3);
        k.bar(17, 16, 30, 16, 2.4, STEEL, 4);
        k.ellipse(12, 14.5, 1.4, 1.4, dk, 4);
        break;
    }
}

// Quarter turns: 0 right, 1 down, 2 left, 3 up (clockwise on screen).
canvas turn(const canvas& src, int q) {
    canvas out;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // For q = 1, out(x, y) reads src(y, 31 - x). The source's right tip (31, 16) therefore
            // lands at (15, 31), the bottom edge, which is the down facing.
            int lx = x, ly = y;
            if (q == 1) { lx = y; ly = 31 - x; }
            if (q == 2) { lx = 31 - x; ly = 31 - y; }
            if (q == 3) { lx = 31 - y; ly = x; }
            out.col[y][x] = src.col[ly][lx];
            out.h[y][x] = src.h[ly][lx];
        }
    // The loop copies each rotor_spec, so src is untouched. Centres use 32 rather than 31 because
    // they are continuous points: pixel centre (lx+0.5, ly+0.5) maps under q = 1 to (32 -
    // (ly+0.5), lx+0.5). The blades turn a quarter per step as well.
    for (rotor_spec r : src.rotors) {
        double x = r.cx, y = r.cy;
        if (q == 1) { r.cx = 32 - y; r.cy = x; }
        if (q == 2) { r.cx = 32 - x; r.cy = 32 - y; }
        if (q == 3) { r.cx = y; r.cy = 32 - x; }
        r.angle += q * PI / 2;
        out.rotors.push_back(r);
    }
    return out;
}

// Lighting runs after the turn, so it always comes from the top left. Positions off the canvas
// read as height -1, so pixels on the canvas border are lit or shaded like any other edge.
image finish(const canvas& k, bool airborne) {
    image im(32, 32);
    auto H = [&](int x, int y) { return (x < 0 || y < 0 || x > 31 || y > 31) ? -1 : k.h[y][x]; };
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            if (k.h[y][x] < 0) continue;
            rgb c = k.col[y][x];
            int h = k.h[y][x];
            // For example, a height-3 turret pixel whose upper neighbour is hull at height 2 is
            // brightened by 1.22. A pixel is never both brightened and darkened here.
            if (H(x - 1, y - 1) < h || H(x, y - 1) < h) c = shade(c, 1.22);
            else if (H(x + 1, y + 1) < h || H(x, y + 1) < h) c = shade(c, 0.72);
            // A right-hand neighbour that is filled but more than one level lower darkens the
            // pixel, for example a barrel at height 4 over hull at height 2. Height-0 wake is
            // excluded.
            if (h > 0 && (H(x + 1, y) >= 0 && H(x + 1, y) < h - 1)) c = shade(c, 0.8);
            im.set(x, y, safe(c));
        }
    outline(im, OUTLINE);
    for (const rotor_spec& r : k.rotors) paint_rotor(im, r);
    // The shadow is tested against im, not sh, so shadow dots never spread further. It falls 3
    // right and 5 down, on a checkerboard, and includes the outline and rotors.
    if (airborne) {
        // a dotted shadow on the ground below shows that the unit flies
        image sh = im;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                if (!im.solid(x, y) && im.solid(x - 3, y - 5) && ((x + y) % 2 == 0)) sh.set(x, y, rgb{24, 28, 24});
        return sh;
    }
    return im;
}
}  // namespace

// Returns 8 idle images, two frames each for right, down, up and left. Walkers get 4 more: right
// frames 0 and 1, then left frames 0 and 1, making 12 images. The type is an enum value, and
// colour indexes team_colour. The copters count as walkers, so their moving frames spin the
// rotors.
std::vector<image> paint_unit(int type, int colour) {
    rgb c = team_colour[colour];
    bool air = type == B_COPTER || type == T_COPTER || type == FIGHTER || type == BOMBER;
    bool walker = type == INFANTRY || type == MECH || type == B_COPTER || type == T_COPTER;
    std::vector<image> frames;
    // right, down, up, left: the order of the game's directions
    const int quarter[4] = {0, 1, 3, 2};
    for (int d = 0; d < 4; d++)
        for (int f = 0; f < 2; f++) {
            canvas k;
            paint_local(k, type, c, f, false);
            frames.push_back(finish(turn(k, quarter[d]), air));
        }
    if (walker)
        for (int q : {0, 2})
            for (int f = 0; f < 2; f++) {
                canvas k;
                paint_local(k, type, c, f, true);
                frames.push_back(finish(turn(k, q), air));
            }
    return frames;
}

}  // namespace art
