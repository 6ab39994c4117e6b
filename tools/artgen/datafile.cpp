/*
 * Serialises pictures into big-endian, unpacked Allegro 4 datafile bytes, and also encodes single
 * images as 24-bit BMP bytes or PNG files. A datobj tree is built with dat_picture and dat_nested,
 * filled by pushing children into `items`, then flattened by dat_bytes, which writes the header
 * tags and recurses through put_object and body_of. body_of builds each body in its own buffer
 * first, because its length must be written before it. The file writers return false when opening,
 * writing or closing fails.
 */
#include "datafile.h"

#include <png.h>

#include <cstdio>

namespace art {

namespace {
// Writes most significant byte first; put16 keeps only the low 16 bits of its value.
void put32(std::vector<unsigned char>& o, uint32_t v) {
    o.push_back((unsigned char)(v >> 24));
    o.push_back((unsigned char)(v >> 16));
    o.push_back((unsigned char)(v >> 8));
    o.push_back((unsigned char)v);
}
void put16(std::vector<unsigned char>& o, uint32_t v) {
    o.push_back((unsigned char)(v >> 8));
    o.push_back((unsigned char)v);
}
void put_tag(std::vector<unsigned char>& o, const char* t) { o.insert(o.end(), t, t + 4); }

void put_object(std::vector<unsigned char>& o, const datobj& ob);

std::vector<unsigned char> body_of(const datobj& ob) {
    std::vector<unsigned char> b;
    // A nested object's body is its child count followed by each child in full, so nesting can go
    // to any depth.
    if (ob.nested) {
        put32(b, (uint32_t)ob.items.size());
        for (const auto& it : ob.items) put_object(b, *it);
    } else {
        // 24 bits per pixel: Allegro stores R, G, B for both 24 and 32 bits,
        // and converts to the screen's depth when it loads.
        put16(b, 24);
        put16(b, (uint32_t)ob.pic.w);
        put16(b, (uint32_t)ob.pic.h);
        for (const rgb& c : ob.pic.px) {
            b.push_back((unsigned char)c.r);
            b.push_back((unsigned char)c.g);
            b.push_back((unsigned char)c.b);
        }
    }
    return b;
}

void put_object(std::vector<unsigned char>& o, const datobj& ob) {
    put_tag(o, "prop");
    put_tag(o, "NAME");
    // The name is written as a byte length followed by its raw bytes, with no terminator.
    put32(o, (uint32_t)ob.name.size());
    o.insert(o.end(), ob.name.begin(), ob.name.end());
    put_tag(o, ob.nested ? "FILE" : "BMP ");
    std::vector<unsigned char> b = body_of(ob);
    // The same body length fills both size fields, since nothing is compressed.
    put32(o, (uint32_t)b.size());
    put32(o, (uint32_t)b.size());
    o.insert(o.end(), b.begin(), b.end());
}
}  // namespace

std::unique_ptr<datobj> dat_picture(const std::string& name, image pic) {
    auto o = std::make_unique<datobj>();
    o->name = name;
    o->pic = std::move(pic);
    return o;
}
std::unique_ptr<datobj> dat_nested(const std::string& name) {
    auto o = std::make_unique<datobj>();
    o->name = name;
    o->nested = true;
    return o;
}

std::vector<unsigned char> dat_bytes(const datobj& top) {
    std::vector<unsigned char> o;
    put_tag(o, "slh.");
    put_tag(o, "ALL.");
    put32(o, (uint32_t)top.items.size());
    for (const auto& it : top.items) put_object(o, *it);
    return o;
}

std::vector<unsigned char> bmp_bytes(const image& im) {
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16, and
    // width 80 gives 240 with no padding.
    int stride = (im.w * 3 + 3) & ~3;
    uint32_t data = (uint32_t)(stride * im.h), size = 54 + data;
    std::vector<unsigned char> o;
    auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) o.push_back((unsigned char)(v >> (8 * i))); };
    auto le16 = [&](uint32_t v) { o.push_back((unsigned char)v); o.push_back((unsigned char)(v >> 8)); };
    o.push_back('B'); o.push_back('M');
    // File header: total size, a reserved zero, and pixel data offset 54, which is this 14-byte
    // header plus the 40-byte info header that follows.
    le32(size); le32(0); le32(54);
    le32(40); le32((uint32_t)im.w); le32((uint32_t)im.h); le16(1); le16(24); le32(0); le32(data);
    le32(2835); le32(2835); le32(0); le32(0);
    // Rows are written bottom row first, and each pixel in B, G, R order, as BMP requires.
    for (int y = im.h - 1; y >= 0; y--) {
        for (int x = 0; x < im.w; x++) {
            rgb c = im.get(x, y);
            o.push_back((unsigned char)c.b); o.push_back((unsigned char)c.g); o.push_back((unsigned char)c.r);
        }
        for (int p = im.w * 3; p < stride; p++) o.push_back(0);
    }
    return o;
}

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the call succeeds only if both the write
    // and the close did.
    return std::fclose(f) == 0 && ok;
}

bool write_png(const std::string& path, const image& im) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so this branch also handles any
    // failure during the writing below.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)im.w, (png_uint_32)im.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row((size_t)im.w * 3);
    for (int y = 0; y < im.h; y++) {
        for (int x = 0; x < im.w; x++) {
            // Unlike bmp_bytes, rows go out top-down and are read directly from px at index y * w
            // + x.
            rgb c = im.px[(size_t)y * im.w + x];
            row[(size_t)x * 3] = (png_byte)c.r; row[(size_t)x * 3 + 1] = (png_byte)c.g; row[(size_t)x * 3 + 2] = (png_byte)c.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace art
