// Writer of unpacked Allegro 4 datafiles: nested lists of bitmaps.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "raster.h"

namespace art {

// One object of a datafile: a picture, or a nested datafile of objects.
struct datobj {
    std::string name;
    image pic;                                   // for a picture
    std::vector<std::unique_ptr<datobj>> items;  // for a nested datafile
    bool nested = false;
};

std::unique_ptr<datobj> dat_picture(const std::string& name, image pic);
std::unique_ptr<datobj> dat_nested(const std::string& name);

// The bytes of a whole datafile whose top level holds `top`'s items.
std::vector<unsigned char> dat_bytes(const datobj& top);

// Windows BMP, 24 bits, bottom-up rows: the portraits the game loads.
std::vector<unsigned char> bmp_bytes(const image& im);
bool write_file(const std::string& path, const std::vector<unsigned char>& bytes);
bool write_png(const std::string& path, const image& im);

}  // namespace art
