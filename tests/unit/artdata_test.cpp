// The generated pictures: layout of data/dorvane.dat and data/units.dat as the
// game loads them, the tile catalogue they follow, and a generator that gives
// the same bytes every time.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/testdir.h"

namespace {

// Tests read the build's generated copies under these directories; only the generator tests run
// ARTGEN themselves, into fresh directories, and compare against these.
const std::string OWN = DORVANE_BUILD_DIR "/gen/own/data/";
const std::string PLAYER = DORVANE_BUILD_DIR "/gen/player/data/";
const std::string ARTGEN = DORVANE_BUILD_DIR "/tools/artgen/artgen";
const std::string CATALOGUE = DORVANE_SOURCE_DIR "/content/tiles.txt";
// The order matters: it is both the order of the six nested sets inside the first datafile entry
// and the keys of the catalogue, so index s and SET_NAMES[s] refer to the same set throughout.
const char* const SET_NAMES[6] = {"land", "river", "sea", "shoal", "buildings", "special"};

// One catalogue row: after the set name come number, frame count, kind and shape; any further
// words on the line, such as a description, are not read.
struct cat_line {
    int number, frames;
    std::string kind, shape;
};

// Reads content/tiles.txt on its own terms, apart from the generator's reader.
std::map<std::string, std::vector<cat_line>> catalogue() {
    std::map<std::string, std::vector<cat_line>> sets;
    std::ifstream in(CATALOGUE);
    std::string ln;
    while (std::getline(in, ln)) {
        std::istringstream ss(ln);
        std::string set;
        cat_line c;
        // A blank line fails the first extraction and is skipped, as is any line whose first word
        // starts with '#'.
        if (!(ss >> set) || set[0] == '#') continue;
        ss >> c.number >> c.frames >> c.kind >> c.shape;
        // Rows are appended in file order, so a row's vector position equals its number only when
        // the catalogue has no gap; the first test checks this, and later tests index pictures by
        // number on that basis.
        sets[set].push_back(c);
    }
    return sets;
}

class ArtData : public ::testing::Test {
protected:
    // Allegro is started once for the suite with no system driver, which is enough to load
    // datafiles; the 32-bit depth makes loaded pictures 32-bit, which material's
    // getr32/getg32/getb32 rely on.
    static void SetUpTestSuite() {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(32);
    }
    static DATAFILE* load(const std::string& path) { return load_datafile(path.c_str()); }
    // Walks entries up to the DAT_END terminator; the terminator itself is not counted.
    static int count(const DATAFILE* d) {
        int n = 0;
        while (d[n].type != DAT_END) n++;
        return n;
    }
    // A wrong type is recorded as a non-fatal failure and gives nullptr, so callers can stop with
    // ASSERT_NE; pic, by contrast, returns the pointer whatever the type.
    static const DATAFILE* nested(const DATAFILE* d, int i) {
        EXPECT_EQ(d[i].type, DAT_FILE) << "entry " << i << " is no nested datafile";
        return d[i].type == DAT_FILE ? (const DATAFILE*)d[i].dat : nullptr;
    }
    static BITMAP* pic(const DATAFILE* d, int i) {
        EXPECT_EQ(d[i].type, DAT_BITMAP) << "entry " << i << " is no picture";
        return (BITMAP*)d[i].dat;
    }
};

TEST(ArtCatalogue, TileNumbersHaveTheMeaningsTheGameGivesThem) {
    auto sets = catalogue();
    for (const char* s : SET_NAMES) {
        ASSERT_FALSE(sets[s].empty()) << s;
        // Each set must be numbered 0, 1, 2 and so on with no gap or repeat, because a tile's
        // number is its position in the datafile.
        for (size_t i = 0; i < sets[s].size(); i++) EXPECT_EQ(sets[s][i].number, (int)i) << s << " numbers have a gap";
    }
    EXPECT_EQ(sets["land"][2].kind, "wood");
    EXPECT_EQ(sets["land"][3].kind, "plain");
    EXPECT_EQ(sets["land"][4].kind, "mountain");
    for (const auto& c : sets["land"]) {
        // Outside the three terrain numbers, every land tile must be a road or a bridge piece.
        if (c.number < 2 || c.number > 4) {
            EXPECT_TRUE(c.kind == "road" || c.kind == "bridge") << "land " << c.number;
        }
    }
    EXPECT_EQ(sets["sea"][0].kind, "sea");
    EXPECT_EQ(sets["sea"][1].kind, "reef");
    ASSERT_GE(sets["shoal"].size(), 25u);
    EXPECT_EQ(sets["special"].size(), 2u);
    EXPECT_EQ(sets["special"][0].kind, "teleporter");
    EXPECT_EQ(sets["special"][1].kind, "block");

    // buildings: 0-3 headquarters of players 0-3, then 4 + kind * 5 + slot
    ASSERT_EQ(sets["buildings"].size(), 24u);
    const char* owners[5] = {"neutral", "red", "blue", "green", "yellow"};
    const char* kinds[4] = {"city", "base", "airport", "port"};
    for (int p = 0; p < 4; p++) {
        EXPECT_EQ(sets["buildings"][p].kind, "hq");
        EXPECT_EQ(sets["buildings"][p].shape, owners[p + 1]);
    }
    // Worked example: n = 13 gives (13 - 4) / 5 = 1, a base, and (13 - 4) % 5 = 4, yellow; owner 0
    // is neutral, so each kind runs neutral, red, blue, green, yellow.
    for (int n = 4; n < 24; n++) {
        EXPECT_EQ(sets["buildings"][n].kind, kinds[(n - 4) / 5]) << n;
        EXPECT_EQ(sets["buildings"][n].shape, owners[(n - 4) % 5]) << n;
    }

    // every join of roads and rivers exists: all 15 road masks, all 16 river masks
    auto mask = [](const std::string& s) {
        int m = 0;
        for (char ch : s) m |= ch == 'N' ? 1 : ch == 'E' ? 2 : ch == 'S' ? 4 : ch == 'W' ? 8 : 0;
        return m;
    };
    std::set<int> roads, rivers, beaches;
    for (const auto& c : sets["land"]) if (c.kind == "road") roads.insert(mask(c.shape));
    for (const auto& c : sets["river"]) if (c.kind == "river") rivers.insert(mask(c.shape));
    for (const auto& c : sets["shoal"]) if (c.kind == "beach") beaches.insert(mask(c.shape));
    EXPECT_EQ(roads.size(), 15u);
    EXPECT_EQ(rivers.size(), 16u);
    EXPECT_EQ(beaches.size(), 16u);
}

TEST_F(ArtData, DorvaneDatHasTheNestedLayoutOfTheImageSets) {
    DATAFILE* d = load(OWN + "dorvane.dat");
    ASSERT_NE(d, nullptr);
    // The four top-level entries used below are, in order, the tile sets, the mouse pictures, the
    // glb pictures and the explosions.
    ASSERT_GE(count(d), 4);
    auto cat = catalogue();

    const DATAFILE* tiles = nested(d, 0);
    ASSERT_NE(tiles, nullptr);
    ASSERT_EQ(count(tiles), 6);
    for (int s = 0; s < 6; s++) {
        const DATAFILE* set = nested(tiles, s);
        ASSERT_NE(set, nullptr);
        const auto& want = cat[SET_NAMES[s]];
        ASSERT_EQ(count(set), (int)want.size()) << SET_NAMES[s];
        for (int i = 0; i < count(set); i++) {
            BITMAP* b = pic(set, i);
            ASSERT_NE(b, nullptr);
            // A tile is a horizontal strip of 32x32 frames, so a 128-wide picture holds 4 frames,
            // and that count must match the catalogue's frames column.
            EXPECT_EQ(b->h, 32) << SET_NAMES[s] << " " << i;
            EXPECT_EQ(b->w % 32, 0) << SET_NAMES[s] << " " << i;
            EXPECT_EQ(b->w / 32, want[i].frames) << SET_NAMES[s] << " " << i;
            // the map is painted tile by tile with masking: a tile must not have holes
            int holes = 0;
            for (int y = 0; y < b->h; y++)
                for (int x = 0; x < b->w; x++) holes += getpixel(b, x, y) == bitmap_mask_color(b);
            EXPECT_EQ(holes, 0) << SET_NAMES[s] << " " << i;
        }
    }
    // the animated kinds really are strips
    EXPECT_GT(pic(nested(tiles, 2), 0)->w, 32) << "open sea";
    EXPECT_GT(pic(nested(tiles, 5), 0)->w, 32) << "teleporter";

    const DATAFILE* mouse = nested(d, 1);
    // Entries 0 to 3 are pointers whose hot spot is the top-left pixel; entry 4 is the attack
    // cursor, drawn centred on its own middle.
    ASSERT_EQ(count(mouse), 5);
    for (int i = 0; i < 4; i++) {
        BITMAP* b = pic(mouse, i);
        EXPECT_NE(getpixel(b, 0, 0), bitmap_mask_color(b)) << "pointer " << i << " has its tip at 0,0";
    }
    BITMAP* aim = pic(mouse, 4);
    EXPECT_EQ(aim->w, 15);
    EXPECT_EQ(aim->h, 15);
    EXPECT_NE(getpixel(aim, 7, 7), bitmap_mask_color(aim)) << "attack cursor centred on 7,7";

    const DATAFILE* glb = nested(d, 2);
    ASSERT_EQ(count(glb), 27);
    for (int i : {7, 8, 9, 10, 13, 18, 20}) {
        EXPECT_EQ(pic(glb, i)->w, 640) << "glb " << i;
        EXPECT_EQ(pic(glb, i)->h, 480) << "glb " << i;
    }
    EXPECT_EQ(pic(glb, 19)->w, 80);
    EXPECT_EQ(pic(glb, 19)->h, 80);
    // The unit marks are small overlays, at most 10 pixels wide.
    for (int i : {3, 4, 5, 11}) EXPECT_LE(pic(glb, i)->w, 10) << "unit mark " << i;

    // The menu picture goes at (58, 0) over the logo at ((640 - w) / 2, 100):
    // the logo's whole area must show through it.
    BITMAP* logo = pic(glb, 0);
    BITMAP* menu = pic(glb, 1);
    // Screen x becomes menu x by subtracting 58. Worked example: a 400-wide logo gives lx = 120,
    // so menu columns 62 to 461 are checked and the menu must be at least 462 wide; y needs no
    // shift because the menu sits at y = 0.
    int lx = (640 - logo->w) / 2;
    ASSERT_LE(lx + logo->w - 58, menu->w);
    ASSERT_LE(100 + logo->h, menu->h);
    int covered = 0;
    for (int y = 100; y < 100 + logo->h; y++)
        for (int x = lx - 58; x < lx - 58 + logo->w; x++) covered += getpixel(menu, x, y) != bitmap_mask_color(menu);
    EXPECT_EQ(covered, 0);
    // the load-game overlay is mostly transparent
    BITMAP* over = pic(glb, 9);
    int clear = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) clear += getpixel(over, x, y) == bitmap_mask_color(over);
    // More than half of the 307200 pixels must be transparent.
    EXPECT_GT(clear, 640 * 480 / 2);

    const DATAFILE* explosions = nested(d, 3);
    ASSERT_NE(explosions, nullptr);
    const DATAFILE* explode1 = nested(explosions, 0);
    // The first explosion set is 29 frames of 32x32.
    ASSERT_EQ(count(explode1), 29);
    for (int i = 0; i < 29; i++) {
        EXPECT_EQ(pic(explode1, i)->w, 32);
        EXPECT_EQ(pic(explode1, i)->h, 32);
    }
    unload_datafile(d);
}

TEST_F(ArtData, UnitsDatHoldsFourColoursOfEighteenTypes) {
    DATAFILE* d = load(OWN + "units.dat");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(count(d), 4);
    for (int c = 0; c < 4; c++) {
        const DATAFILE* colour = nested(d, c);
        ASSERT_EQ(count(colour), 18);
        for (int t = 0; t < 18; t++) {
            const DATAFILE* set = nested(colour, t);
            // Infantry, Mech, B-Copter and T-Copter also have moving frames
            bool walker = t == 8 || t == 11 || t == 3 || t == 16;
            ASSERT_EQ(count(set), walker ? 12 : 8) << "colour " << c << " type " << t;
            for (int f = 0; f < count(set); f++) {
                BITMAP* b = pic(set, f);
                EXPECT_EQ(b->w, 32);
                EXPECT_EQ(b->h, 32);
                // a sprite stands on its tile: transparent corners, a solid middle
                EXPECT_EQ(getpixel(b, 0, 0), bitmap_mask_color(b)) << c << " " << t << " " << f;
                int solid = 0;
                // The central 16x16 block holds 256 pixels; more than 60 of them must be opaque.
                for (int y = 8; y < 24; y++)
                    for (int x = 8; x < 24; x++) solid += getpixel(b, x, y) != bitmap_mask_color(b);
                EXPECT_GT(solid, 60) << c << " " << t << " " << f;
            }
        }
    }
    // the team colour tells the sides apart: the same frame differs by colour
    BITMAP* red = pic(nested(nested(d, 0), 17), 0);
    BITMAP* blue = pic(nested(nested(d, 1), 17), 0);
    int differ = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) differ += getpixel(red, x, y) != getpixel(blue, x, y);
    EXPECT_GT(differ, 100);
    unload_datafile(d);
}

// What a pixel shows, told apart by colour alone: road surface is grey,
// water is blue, the rest (grass, banks, verges) is neither.
enum { OTHER, ROAD, WATER };
// Water is tested first, so a bluish grey counts as water. Worked example: (40, 80, 200) is water,
// since 200 > 80 and 200 > 80; (120, 120, 125) is road, since both channel gaps are under 16 and
// red is over 60; (50, 50, 50) is too dark and counts as other.
int material(BITMAP* b, int x, int y) {
    int c = getpixel(b, x, y), r = getr32(c), g = getg32(c), bl = getb32(c);
    if (bl > r + 40 && bl > g) return WATER;
    if (std::abs(r - g) < 16 && std::abs(g - bl) < 16 && r > 60) return ROAD;
    return OTHER;
}

TEST_F(ArtData, RoadsAndRiversCrossTileEdgesWhereTheirShapesSay) {
    // For every piece and every side: a side in the piece's shape carries
    // road (or water) across the edge, in the same rows as the straight
    // piece does; a side not in the shape carries none.
    DATAFILE* d = load(OWN + "dorvane.dat");
    ASSERT_NE(d, nullptr);
    const DATAFILE* tiles = nested(d, 0);
    auto cat = catalogue();
    // set indexes both SET_NAMES and the nested tile sets, kind selects catalogue rows, and stuff
    // is the material that must cross an open edge.
    struct family { int set; const char* kind; int stuff; };
    for (const family& f : {family{0, "road", ROAD}, family{1, "river", WATER}}) {
        const DATAFILE* set = nested(tiles, f.set);
        for (const auto& c : cat[SET_NAMES[f.set]]) {
            if (c.kind != f.kind) continue;
            // Tile number serves as the datafile index, valid because numbers have no gaps.
            BITMAP* b = pic(set, c.number);
            for (int side = 0; side < 4; side++) {
                const char letter = "NESW"[side];
                bool open = c.shape.find(letter) != std::string::npos;
                int across = 0, centred = 0;
                for (int t = 0; t < 32; t++) {
                    // Side 0 (N) scans row 0, side 1 (E) column 31, side 2 (S) row 31 and side 3
                    // (W) column 0, with t running along the edge; this matches the letter order
                    // "NESW".
                    int x = side == 1 ? 31 : side == 3 ? 0 : t;
                    int y = side == 0 ? 0 : side == 2 ? 31 : t;
                    if (material(b, x, y) == f.stuff) {
                        across++;
                        // Matches with t from 8 to 23, the middle 16 of 32 positions, count as
                        // centred.
                        centred += t >= 8 && t <= 23;
                    }
                }
                if (open) {
                    // An open side needs at least 8 matching pixels, all inside the middle band,
                    // so neighbouring pieces meet in the same rows; a closed side must have none.
                    EXPECT_GE(across, 8) << f.kind << " " << c.number << " side " << letter;
                    EXPECT_EQ(centred, across) << f.kind << " " << c.number << " side " << letter << " off centre";
                } else {
                    EXPECT_EQ(across, 0) << f.kind << " " << c.number << " side " << letter;
                }
            }
        }
    }
    unload_datafile(d);
}

TEST_F(ArtData, MagentaLoadsAsTheMaskColour) {
    DATAFILE* d = load(OWN + "dorvane.dat");
    ASSERT_NE(d, nullptr);
    BITMAP* pointer = pic(nested(d, 1), 0);
    // The pointer's top-right pixel.
    int c = getpixel(pointer, pointer->w - 1, 0);  // beside the arrow's tip
    EXPECT_EQ(c, bitmap_mask_color(pointer));
    // In the 32-bit depth set for the suite, pure magenta must be exactly the mask colour.
    EXPECT_EQ(c, makecol(255, 0, 255));
    unload_datafile(d);
}

TEST_F(ArtData, PortraitsAreDistinct80By80Pictures) {
    std::vector<BITMAP*> faces;
    std::vector<std::string> names;
    // Eight player portraits and four mission portraits, twelve in all.
    for (int i = 1; i <= 8; i++) names.push_back("player" + std::to_string(i) + ".bmp");
    for (int i = 1; i <= 4; i++) names.push_back("missionplayer" + std::to_string(i) + ".bmp");
    for (const auto& n : names) {
        BITMAP* b = load_bitmap((PLAYER + n).c_str(), nullptr);
        ASSERT_NE(b, nullptr) << n;
        EXPECT_EQ(b->w, 80) << n;
        EXPECT_EQ(b->h, 80) << n;
        faces.push_back(b);
    }
    // Each of the 66 pairs must differ in more than 800 of 6400 pixels, one pixel in eight.
    for (size_t a = 0; a < faces.size(); a++)
        for (size_t b = a + 1; b < faces.size(); b++) {
            int differ = 0;
            for (int y = 0; y < 80; y++)
                for (int x = 0; x < 80; x++) differ += getpixel(faces[a], x, y) != getpixel(faces[b], x, y);
            EXPECT_GT(differ, 800) << names[a] << " and " << names[b] << " look alike";
        }
    for (BITMAP* b : faces) destroy_bitmap(b);
}

// Returns everything the command wrote to its output, or an empty string if popen fails; the exit
// status is discarded.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TEST_F(ArtData, AllegrosDatToolReadsTheSameLayout) {
    // Allegro's own tool lists every object with its path; its view of the
    // file must agree with what load_datafile made of it.
    std::string listing = run("dat -l '" + OWN + "dorvane.dat' 2>&1");
    ASSERT_NE(listing.find("TILES/land/T000"), std::string::npos) << listing.substr(0, 400);
    EXPECT_NE(listing.find("- BMP  - GLB/P007"), std::string::npos);
    EXPECT_NE(listing.find("bitmap (640x480, 24 bit)"), std::string::npos);
    EXPECT_NE(listing.find("- FILE - EXPLOSIONS/EXPLODE1"), std::string::npos);
    int bitmaps = 0;
    // Advancing past each match start keeps a match from being counted twice.
    for (size_t at = 0; (at = listing.find("- BMP  -", at)) != std::string::npos; at++) bitmaps++;
    int tiles = 0;
    for (auto& s : catalogue()) tiles += (int)s.second.size();
    // The expected count is every catalogue tile plus 5 mouse, 27 glb and 29 explosion pictures,
    // so any further bitmap in the file breaks the equality.
    EXPECT_EQ(bitmaps, tiles + 5 + 27 + 29);

    std::string units = run("dat -l '" + OWN + "units.dat' 2>&1");
    int frames = 0;
    for (size_t at = 0; (at = units.find("bitmap (32x32", at)) != std::string::npos; at++) frames++;
    // 4 colours times (14 types of 8 frames plus 4 of 12) gives 640 frames.
    EXPECT_EQ(frames, 4 * (14 * 8 + 4 * 12));
}

TEST_F(ArtData, GeneratorGivesTheSameBytesEveryTime) {
    std::string dir = testsupport::enter_empty_dir();
    for (const char* run_dir : {"a", "b"}) {
        std::string d = dir + "/" + run_dir;
        // The arguments are the catalogue, the own data directory, the player directory and the
        // sheet path; both runs get the same catalogue and differ only in where they write.
        std::string cmd = "'" + ARTGEN + "' '" + CATALOGUE + "' '" + d + "/own' '" + d + "/player' '" + d + "/sheet.png'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    for (const char* f : {"own/data/dorvane.dat", "own/data/units.dat", "player/data/player1.bmp",
                          "player/data/missionplayer4.bmp", "sheet.png"}) {
        std::string a = testsupport::read_file(dir + "/a/" + f), b = testsupport::read_file(dir + "/b/" + f);
        ASSERT_FALSE(a.empty()) << f;
        EXPECT_TRUE(a == b) << f << " differs between two runs";
    }
    // and the build's own files are what this generator makes
    EXPECT_TRUE(testsupport::read_file(dir + "/a/own/data/units.dat") == testsupport::read_file(OWN + "units.dat"));
}

TEST(ArtGenerator, RejectsACatalogueWithAGap) {
    std::string dir = testsupport::enter_empty_dir();
    testsupport::write_file(dir + "/tiles.txt", "land 0 1 road WE a road\nland 2 1 wood - a wood\n");
    std::string cmd = "'" + ARTGEN + "' '" + dir + "/tiles.txt' '" + dir + "/own' '" + dir + "/player' '" + dir +
                      "/sheet.png' 2>&1";
    // The output alone does not carry the exit status, so the shell appends it as rc=N for the
    // check below.
    std::string out = run(cmd + "; echo rc=$?");
    EXPECT_NE(out.find("tiles.txt:2"), std::string::npos) << out;
    EXPECT_EQ(out.find("rc=0"), std::string::npos) << out;
    EXPECT_TRUE(testsupport::read_file(dir + "/own/data/dorvane.dat").empty());
}

}  // namespace
