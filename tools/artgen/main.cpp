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

void make_dirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); i++)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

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
        int scale = 1;
    };
    std::vector<row> rows;
    int width = 1600;

    image render() const {
        const rgb bg{46, 48, 56}, cell{132, 134, 140}, label{230, 230, 220}, head{250, 210, 110};
        // lay out first to know the height
        struct placed { int x, y; const item* it; int scale; };
        std::vector<placed> places;
        std::vector<std::pair<int, std::string>> titles;
        int y = 6;
        for (const row& r : rows) {
            titles.push_back({y, r.title});
            y += 12;
            int x = 6, rowh = 0;
            for (const item& it : r.items) {
                int w = std::max(it.pic.w * r.scale, text_width(it.label)) + 6;
                int h = it.pic.h * r.scale + 11;
                if (x + w > width - 6) { x = 6; y += rowh + 4; rowh = 0; }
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
    std::string own = std::string(argv[2]) + "/data", player = std::string(argv[3]) + "/data";
    make_dirs(own);
    make_dirs(player);
    sheet sh;

    // dorvane.dat
    datobj top;
    auto tilesets = dat_nested("TILES");
    for (int s = 0; s < 6; s++) {
        auto set = dat_nested(std::string(tile_set_names[s]));
        sheet::row row;
        row.title = std::string("TILES ") + tile_set_names[s];
        for (const tile_entry& e : tiles) {
            if (e.set != s) continue;
            image pic = paint_tile(e);
            row.items.push_back({std::to_string(e.number), pic});
            set->items.push_back(dat_picture(num("T", e.number), std::move(pic)));
        }
        sh.rows.push_back(std::move(row));
        tilesets->items.push_back(std::move(set));
    }
    top.items.push_back(std::move(tilesets));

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
    top.items.push_back(add_list("GLB", "GLB", paint_glb(), 1));
    auto explosions = dat_nested("EXPLOSIONS");
    explosions->items.push_back(add_list("EXPLODE1", "EXPLODE1", paint_explosion(), 1));
    top.items.push_back(std::move(explosions));
    if (!save(own + "/dorvane.dat", dat_bytes(top))) return 1;

    // units.dat
    static const char* colours[4] = {"RED", "BLUE", "GREEN", "YELLOW"};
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
    datobj units;
    for (int c = 0; c < 4; c++) {
        auto col = dat_nested(colours[c]);
        for (int t = 0; t < 18; t++) {
            auto set = dat_nested(num("U", t));
            for (size_t f = 0; f < frames[c][t].size(); f++)
                set->items.push_back(dat_picture(num("F", (int)f), std::move(frames[c][t][f])));
            col->items.push_back(std::move(set));
        }
        units.items.push_back(std::move(col));
    }
    if (!save(own + "/units.dat", dat_bytes(units))) return 1;

    // portraits: the eight player officers, then the four mission officers
    std::vector<image> faces = paint_portraits();
    sheet::row prow;
    prow.title = "PORTRAITS";
    for (size_t i = 0; i < faces.size(); i++) {
        std::string name = i < 8 ? "player" + std::to_string(i + 1) : "missionplayer" + std::to_string(i - 7);
        if (!save(player + "/" + name + ".bmp", bmp_bytes(faces[i]))) return 1;
        prow.items.push_back({name, faces[i]});
    }
    sh.rows.push_back(std::move(prow));

    if (!write_png(argv[4], sh.render())) {
        std::fprintf(stderr, "artgen: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
