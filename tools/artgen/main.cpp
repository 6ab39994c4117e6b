// The art generator: paints every picture of the game and writes
// data/dorvane.dat, data/units.dat, the officers' portraits and a contact
// sheet of everything.
//
//   artgen <tiles.txt> <own dir> <player dir> <contact sheet .png>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "art.h"
#include "datafile.h"

using namespace art;

namespace {

// Calls mkdir on every prefix that ends just before a '/', then on the whole path, so "a/b/data"
// gives "a", "a/b" and "a/b/data". Starting at 1 keeps a leading '/' from producing an empty
// prefix. mkdir results are not checked, so directories that already exist pass silently.
void make_dirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); i++)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

// The number is zero-padded to at least three digits, so num("T", 7) gives "T007". Numbers above
// 999 widen the text rather than being cut.
std::string num(const char* prefix, int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%03d", prefix, i);
    return buf;
}

// Contact sheet: rows of labelled pictures, each row headed by its set name.
struct sheet {
    struct item {
        std::string label;
        image pic;
    };
    struct row {
        std::string title;
        std::vector<item> items;
        // Factor by which every picture in this row is enlarged on the sheet, e.g. 2 turns a
        // 32-pixel tile into 64.
        int scale = 1;
    };
    std::vector<row> rows;
    int width = 1600;

    // Works in two passes: the first places every item and adds up the total height, and the
    // second allocates the image at that height and paints titles, labels and pictures.
    image render() const {
        const rgb bg{46, 48, 56}, cell{132, 134, 140}, label{230, 230, 220}, head{250, 210, 110};
        // lay out first to know the height
        struct placed { int x, y; const item* it; int scale; };
        std::vector<placed> places;
        std::vector<std::pair<int, std::string>> titles;
        int y = 6;
        for (const row& r : rows) {
            titles.push_back({y, r.title});
            // Each title takes a 12-pixel strip above its row's items.
            y += 12;
            int x = 6, rowh = 0;
            for (const item& it : r.items) {
                // A cell is as wide as its scaled picture or its label, whichever is wider, plus
                // 6: a 32-wide picture at scale 2 with a shorter label gives 70.
                int w = std::max(it.pic.w * r.scale, text_width(it.label)) + 6;
                // The 11 is the 9-pixel label strip above the picture plus a 2-pixel gap.
                int h = it.pic.h * r.scale + 11;
                // Wraps to a new line inside the same row when the cell would pass the right
                // margin; the next line starts below the tallest cell of the previous one.
                if (x + w > width - 6) { x = 6; y += rowh + 4; rowh = 0; }
                // Keeps a pointer into rows, which render does not change, so it stays valid until
                // painting ends.
                places.push_back({x, y, &it, r.scale});
                x += w;
                rowh = std::max(rowh, h);
            }
            y += rowh + 10;
        }
        image out(width, y, bg);
        for (auto& t : titles) text(out, 6, t.first, t.second, head);
        for (const placed& p : places) {
            text(out, p.x, p.y, p.it->label, label);
            image pic = p.scale > 1 ? scale_up(p.it->pic, p.scale) : p.it->pic;
            // the mask colour shows as a neutral grey, so transparency reads
            for (int yy = 0; yy < pic.h; yy++)
                for (int xx = 0; xx < pic.w; xx++) {
                    rgb c = pic.get(xx, yy);
                    // Key-coloured pixels form a checkerboard of 4x4 blocks, alternating the cell
                    // grey with a 90% shade of it.
                    bool check = ((xx / 4) + (yy / 4)) % 2;
                    out.set(p.x + xx, p.y + 9 + yy, c == KEY ? (check ? cell : shade(cell, 0.9)) : c);
                }
        }
        return out;
    }
};

bool save(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (write_file(path, bytes)) return true;
    std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: artgen <tiles.txt> <own dir> <player dir> <contact sheet .png>\n");
        return 2;
    }
    std::vector<tile_entry> tiles;
    std::string error;
    if (!read_catalogue(argv[1], tiles, error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    // Each output tree gets a "data" subdirectory under the directory given on the command line.
    std::string own = std::string(argv[2]) + "/data", player = std::string(argv[3]) + "/data";
    make_dirs(own);
    make_dirs(player);
    sheet sh;

    // dorvane.dat
    datobj top;
    // Tiles are kept per set so GLB painting and the battlefield can index them as
    // tile_pics[set][number]. Within a set, the catalogue's numbers must therefore run 0, 1, 2...
    // in catalogue order.
    std::vector<image> tile_pics[6];
    auto tilesets = dat_nested("TILES");
    for (int s = 0; s < 6; s++) {
        auto set = dat_nested(std::string(tile_set_names[s]));
        sheet::row row;
        row.title = std::string("TILES ") + tile_set_names[s];
        for (const tile_entry& e : tiles) {
            if (e.set != s) continue;
            image pic = paint_tile(e);
            tile_pics[s].push_back(pic);
            row.items.push_back({std::to_string(e.number), pic});
            // The picture is moved only after copies have gone into tile_pics and the sheet row.
            set->items.push_back(dat_picture(num("T", e.number), std::move(pic)));
        }
        sh.rows.push_back(std::move(row));
        tilesets->items.push_back(std::move(set));
    }
    top.items.push_back(std::move(tilesets));

    // Takes the pictures by value, copies each into the sheet row and then moves it into a nested
    // set with names P000, P001 and so on. The set is returned so the caller decides where it is
    // placed.
    auto add_list = [&](const char* name, const char* title, std::vector<image> pics, int scale) {
        auto set = dat_nested(name);
        sheet::row row;
        row.title = title;
        row.scale = scale;
        for (size_t i = 0; i < pics.size(); i++) {
            row.items.push_back({std::to_string(i), pics[i]});
            set->items.push_back(dat_picture(num("P", (int)i), std::move(pics[i])));
        }
        sh.rows.push_back(std::move(row));
        return set;
    };
    top.items.push_back(add_list("MOUSE", "MOUSE", paint_mouse(), 2));
    // Captures tile_pics by reference, so the lookup reads the finished tiles and stays valid
    // while main runs.
    tile_lookup lookup = [&](int set, int number) -> const image& { return tile_pics[set][number]; };
    top.items.push_back(add_list("GLB", "GLB", paint_glb(lookup), 1));
    auto explosions = dat_nested("EXPLOSIONS");
    // EXPLODE1 sits one level deeper, inside EXPLOSIONS.
    explosions->items.push_back(add_list("EXPLODE1", "EXPLODE1", paint_explosion(), 1));
    top.items.push_back(std::move(explosions));
    if (!save(own + "/dorvane.dat", dat_bytes(top))) return 1;

    // units.dat
    static const char* colours[4] = {"RED", "BLUE", "GREEN", "YELLOW"};
    // Indexed [colour][type]; each entry holds that unit's frames.
    std::vector<image> frames[4][18];
    for (int c = 0; c < 4; c++)
        for (int t = 0; t < 18; t++) frames[c][t] = paint_unit(t, c);
    // on the sheet one row per type, its colours side by side
    for (int t = 0; t < 18; t++) {
        sheet::row row;
        row.title = "UNITS " + std::to_string(t) + " " + unit_type_names[t];
        for (int c = 0; c < 4; c++)
            for (size_t f = 0; f < frames[c][t].size(); f++)
                row.items.push_back({std::string(1, colours[c][0]) + std::to_string(f), frames[c][t][f]});
        sh.rows.push_back(std::move(row));
    }
    // The dat build below moves the frames out, so the battlefield needs this earlier copy.
    std::vector<image> frames_copy[4][18];
    for (int c = 0; c < 4; c++)
        for (int t = 0; t < 18; t++) frames_copy[c][t] = frames[c][t];
    datobj units;
    for (int c = 0; c < 4; c++) {
        auto col = dat_nested(colours[c]);
        for (int t = 0; t < 18; t++) {
            // Each colour holds U000..U017, and each of those holds F000 onward.
            auto set = dat_nested(num("U", t));
            for (size_t f = 0; f < frames[c][t].size(); f++)
                set->items.push_back(dat_picture(num("F", (int)f), std::move(frames[c][t][f])));
            col->items.push_back(std::move(set));
        }
        units.items.push_back(std::move(col));
    }
    if (!save(own + "/units.dat", dat_bytes(units))) return 1;

    // A small battlefield put together from the pictures, at twice the size:
    // the place to see that joins meet and units read on their ground.
    {
        // Each value is set*100 + tile number, so 308 means tile 8 of set 3.
        static const int map[9][14] = {
            {200, 200, 200, 201, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
            {200, 200, 200, 200, 200, 200, 300, 200, 200, 200, 200, 200, 200, 200},
            {304, 304, 304, 304, 420, 304, 304, 205, 200, 205, 205, 205, 318, 200},
            {3, 3, 2, 2, 3, 3, 3, 4, 116, 3, 3, 3, 308, 200},
            {0, 0, 0, 0, 0, 10, 0, 0, 14, 0, 0, 7, 308, 200},
            {3, 405, 3, 2, 3, 1, 2, 3, 105, 3, 406, 1, 308, 200},
            {2, 2, 3, 3, 3, 400, 2, 2, 105, 3, 3, 401, 308, 201},
            {3, 409, 3, 4, 3, 601, 2, 3, 105, 3, 416, 4, 308, 200},
            {600, 3, 3, 4, 4, 3, 3, 3, 103, 110, 110, 108, 308, 200},
        };
        image scene(14 * 32, 9 * 32);
        for (int y = 0; y < 9; y++)
            for (int x = 0; x < 14; x++) {
                int set = map[y][x] / 100, n = map[y][x] % 100;
                // Set 6 reads from the same list as set 5, so 601 gives tile_pics[5][1].
                int pos = set == 6 ? 5 : set;
                image t = tile_pics[pos][n];
                for (int yy = 0; yy < 32; yy++)
                    for (int xx = 0; xx < 32; xx++) scene.set(x * 32 + xx, y * 32 + yy, t.get(xx, yy));
            }
        // x and y are in map cells, and frame is an index into that unit's frame list.
        struct placed { int type, colour, frame, x, y; };
        const placed units_on_map[] = {
            {17, 0, 0, 3, 4}, {8, 0, 8, 2, 5}, {2, 0, 2, 4, 6}, {13, 0, 6, 6, 4}, {9, 0, 4, 4, 1},
            {3, 1, 0, 10, 3}, {10, 1, 6, 11, 5}, {11, 1, 10, 9, 6}, {14, 1, 2, 9, 7}, {15, 1, 6, 11, 0},
            {7, 2, 0, 1, 1}, {5, 2, 2, 7, 1}, {16, 2, 0, 6, 7}, {0, 2, 4, 7, 5},
            {4, 3, 6, 13, 3}, {6, 3, 4, 13, 7}, {12, 3, 0, 10, 8}, {1, 3, 0, 2, 8},
        };
        // Cell coordinates become pixels by multiplying by the 32-pixel tile size.
        for (const placed& u : units_on_map) blit(scene, frames_copy[u.colour][u.type][u.frame], u.x * 32, u.y * 32);
        sheet::row row;
        row.title = "SCENE";
        row.scale = 2;
        row.items.push_back({"battlefield", scene});
        // Inserted at the front so the battlefield heads the contact sheet.
        sh.rows.insert(sh.rows.begin(), std::move(row));
    }

    // portraits: the eight player officers, then the four mission officers
    std::vector<image> faces = paint_portraits();
    sheet::row prow;
    prow.title = "PORTRAITS";
    for (size_t i = 0; i < faces.size(); i++) {
        // Indices 0 to 7 become player1 to player8, and later ones become missionplayer1 onward,
        // e.g. i = 9 gives missionplayer2.
        std::string name = i < 8 ? "player" + std::to_string(i + 1) : "missionplayer" + std::to_string(i - 7);
        // The first portrait that fails to write ends the run, and no contact sheet is written.
        if (!save(player + "/" + name + ".bmp", bmp_bytes(faces[i]))) return 1;
        prow.items.push_back({name, faces[i]});
    }
    sh.rows.push_back(std::move(prow));

    // The sheet is rendered and written last, so it only appears once every data file and portrait
    // has been saved.
    if (!write_png(argv[4], sh.render())) {
        std::fprintf(stderr, "artgen: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
