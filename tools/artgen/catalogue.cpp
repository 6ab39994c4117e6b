/*
 * Parses the whitespace-separated tile catalogue into tile_entry records, and turns shape letters
 * into side masks. read_catalogue stops at the first fault with a message giving the path and
 * line, and entries accepted before it stay in `out`. Per-set counters make each set's numbers run
 * 0, 1, 2 in file order. A final pass then requires all six sets to be non-empty.
 */
#include "catalogue.h"

#include <fstream>
#include <map>
#include <sstream>

namespace art {

const char* const tile_set_names[6] = {"land", "river", "sea", "shoal", "buildings", "special"};

// Letters other than N, E, S and W are ignored, and a repeated letter sets the same bit again, so
// "NW" gives 9 and "-" gives 0.
int shape_mask(const std::string& shape) {
    int m = 0;
    for (char c : shape) {
        if (c == 'N') m |= 1;
        else if (c == 'E') m |= 2;
        else if (c == 'S') m |= 4;
        else if (c == 'W') m |= 8;
    }
    return m;
}

bool read_catalogue(const std::string& path, std::vector<tile_entry>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string ln;
    // Every line is counted, skipped ones included, so error messages carry the file's own line
    // numbers.
    int lineno = 0;
    // Holds the next expected number for each set index; the map's default starts each set at 0.
    std::map<int, int> next_number;
    while (std::getline(in, ln)) {
        lineno++;
        size_t first = ln.find_first_not_of(" \t\r");
        if (first == std::string::npos || ln[first] == '#') continue;
        std::istringstream ss(ln);
        std::string set;
        tile_entry e;
        e.line = lineno;
        if (!(ss >> set >> e.number >> e.frames >> e.kind >> e.shape)) {
            error = path + ":" + std::to_string(lineno) + ": expected set, number, frames, kind and shape";
            return false;
        }
        // The rest of the line after the shape becomes `what`, with leading spaces and tabs and
        // trailing spaces and carriage returns trimmed; it may end up empty.
        std::getline(ss, e.what);
        size_t w = e.what.find_first_not_of(" \t");
        e.what = w == std::string::npos ? "" : e.what.substr(w);
        while (!e.what.empty() && (e.what.back() == '\r' || e.what.back() == ' ')) e.what.pop_back();
        e.set = -1;
        for (int i = 0; i < 6; i++)
            if (set == tile_set_names[i]) e.set = i;
        if (e.set < 0) {
            error = path + ":" + std::to_string(lineno) + ": unknown tile set '" + set + "'";
            return false;
        }
        if (e.number != next_number[e.set]) {
            error = path + ":" + std::to_string(lineno) + ": " + set + " number " + std::to_string(e.number) +
                    " out of order, expected " + std::to_string(next_number[e.set]);
            return false;
        }
        if (e.frames < 1 || e.frames > 16) {
            error = path + ":" + std::to_string(lineno) + ": frames must be 1 to 16";
            return false;
        }
        next_number[e.set]++;
        out.push_back(e);
    }
    for (int i = 0; i < 6; i++)
        if (next_number[i] == 0) {
            error = path + ": tile set " + tile_set_names[i] + " has no tiles";
            return false;
        }
    return true;
}

}  // namespace art
