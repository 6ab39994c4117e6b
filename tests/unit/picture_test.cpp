// Picture files: every header is judged before a decoder sees the pixels;
// the game's own folders hold only the forms the game writes, while a
// picture the player imports may be of any form and size a camera or a
// common tool makes, and is sampled to its portrait as it is read.
#include <allegro.h>
#include <gtest/gtest.h>
#include <loadpng.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "kit/ol.h"
#include "kit/picture.h"
#include "support/picture_files.h"
#include "support/testdir.h"

namespace {

namespace fs = std::filesystem;
using pictures::be16;
using pictures::be32;
using pictures::colour;
using pictures::le16;
using pictures::le32;

std::string num(int v) { return std::to_string(v); }

// A BMP with an info header of `hdr` bytes (40 or more) and the given
// fields; `before` (palette or masks) follows the header, then the pixels.
std::string bmp(int32_t w, int32_t h, int bits, uint32_t compression, const std::string& pixels, uint32_t hdr = 40,
                uint32_t colours = 0, uint32_t offset = 0, const std::string& before = "") {
  const std::string tail = before + pixels;
  std::string info = le32(hdr) + le32((uint32_t)w) + le32((uint32_t)h) + le16(1) + le16(bits) + le32(compression) +
                     le32(0) + le32(2835) + le32(2835) + le32(colours) + le32(0);
  info.resize(hdr, '\0');
  const uint32_t off = offset ? offset : 14 + hdr + (uint32_t)before.size();
  std::string file = "BM" + le32(14 + hdr + (uint32_t)tail.size()) + le32(0) + le32(off) + info + tail;
  return file;
}

std::string png_header(uint32_t w, uint32_t h, const char* depth_and_type = "\x08\x02") {
  return "\x89PNG\r\n\x1a\n" + be32(13) + "IHDR" + be32(w) + be32(h) + std::string(depth_and_type, 2) +
         std::string(3, '\0') + be32(0);
}

std::string jpeg_header(int w, int h) {
  return "\xff\xd8\xff\xc0" + be16(17) + "\x08" + be16((uint32_t)h) + be16((uint32_t)w) + "\x03" +
         std::string(9, '\x11');
}

std::string read_fixture(const std::string& name) {
  return testsupport::read_file(std::string(DORVANE_SOURCE_DIR) + "/tests/fixtures/" + name);
}

struct rgb {
  int r, g, b;
};

void expect_pixels(const ol::Bitmap& b, int w, int h, const std::vector<rgb>& want) {
  ASSERT_EQ(b.Width(), w);
  ASSERT_EQ(b.Height(), h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint32_t c = b.GetPixelPacked(x, y);
      const rgb& e = want[(size_t)y * w + x];
      EXPECT_EQ(c, 0xFF000000u | (uint32_t)e.r << 16 | (uint32_t)e.g << 8 | (uint32_t)e.b)
          << "pixel (" << x << ", " << y << ")";
    }
}

// What the import made of a file: w x h pixels, or why it was refused.
struct imported {
  std::string why;
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  colour at(int x, int y) const {
    const uint8_t* p = &rgb[((size_t)y * w + x) * 3];
    return colour{p[0], p[1], p[2]};
  }
};

imported import(const std::string& file, int w = 80, int h = 80) {
  imported r;
  r.why = ol::ImportPicture(file.c_str(), w, h, &r.rgb);
  r.w = w;
  r.h = h;
  return r;
}

std::string show(const colour& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Every pixel of the import against the colour expected there; stops at the
// first few that differ, each named.
void expect_picture(const imported& got, const std::function<colour(int, int)>& want, int tolerance = 0) {
  ASSERT_EQ(got.why, "");
  ASSERT_EQ(got.rgb.size(), (size_t)got.w * got.h * 3);
  int wrong = 0;
  for (int y = 0; y < got.h && wrong < 5; y++)
    for (int x = 0; x < got.w && wrong < 5; x++) {
      const colour g = got.at(x, y), e = want(x, y);
      if (std::abs(g.r - e.r) > tolerance || std::abs(g.g - e.g) > tolerance || std::abs(g.b - e.b) > tolerance) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << show(g) << ", not " << show(e);
        wrong++;
      }
    }
}

const colour RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, WHITE{255, 255, 255}, BLACK{0, 0, 0},
    MAGENTA{255, 0, 255}, BROWN{132, 66, 33};

// 13 x 7 in six colours, with long runs, short ones, stretches of different
// colours and a magenta row: what a run-length encoder meets in a picture.
// Its colours survive 5 bits a channel.
pictures::indexed sample() {
  static const char* const rows[7] = {
      "0000000000000", "0123450123450", "1122333345555", "5555555555555",
      "2323232323232", "3052413052413", "4440122222235",
  };
  pictures::indexed p;
  p.w = 13;
  p.h = 7;
  for (const char* r : rows)
    for (int x = 0; x < 13; x++) p.index.push_back((uint8_t)(r[x] - '0'));
  p.palette = {RED, GREEN, BLUE, WHITE, BROWN, MAGENTA};
  return p;
}

// The quadrants of ImageMagick's 40 x 30 fixture: red, blue over green,
// magenta, with one yellow pixel at (3, 3).
colour quadrant(int x, int y) {
  if (x == 3 && y == 3) return colour{255, 255, 0};
  return y < 15 ? (x < 20 ? RED : BLUE) : (x < 20 ? GREEN : MAGENTA);
}

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    testsupport::enter_empty_dir();
  }
};

// A hostile or damaged file, what the game's folders make of it and what the
// import does; "" where the import takes it, which it then reads as the
// picture `shows` (w x h).
struct hostile_row {
  const char* name;
  std::string bytes;
  std::string game, import;
  int w = 0, h = 0;
  std::function<colour(int, int)> shows;
};

std::vector<hostile_row> hostile_rows() {
  const std::string px24 = std::string(12, '\x10');  // 2 x 2 at 24 bits, rows padded to 8
  const pictures::indexed p = sample();
  const auto picture = [p](int x, int y) { return p.at(x, y); };
  const std::string side = ", more than 1024 on a side", far_side = ", more than 32768 on a side";
  return {
      // Both once made the library's BMP loader write far past its buffer.
      {"huge.bmp", read_fixture("damaged/portrait-huge-header-overflow.bmp"), "not a BMP file", "not a BMP file"},
      {"segv.bmp", read_fixture("damaged/portrait-24bit-write-segv.bmp"), "not a BMP file", "not a BMP file"},
      {"claims.bmp", bmp(1300000000, 5200000, 24, 0, px24), "a picture of 1300000000 x 5200000 pixels" + side,
       "a picture of 1300000000 x 5200000 pixels" + far_side},
      {"none.bmp", bmp(0, 5, 24, 0, px24), "a picture of 0 x 5 pixels holds no pixels",
       "a picture of 0 x 5 pixels holds no pixels"},
      {"short.bmp", bmp(80, 80, 24, 0, std::string(100, '\0')),
       "the file is too short for the pixels its header claims",
       "the file is too short for the pixels its header claims"},
      {"offset.bmp", bmp(2, 2, 24, 0, px24, 40, 0, 0x7fffffff), "the file is too short for the pixels its header claims",
       "the file is too short for the pixels its header claims"},
      {"palette.bmp", bmp(2, 2, 8, 0, std::string(4096, '\0'), 40, 1000),
       "a BMP palette of 1000 colours at 8 bits a pixel", "a BMP palette of 1000 colours at 8 bits a pixel"},
      {"header.bmp", bmp(2, 2, 24, 0, px24, 64), "a BMP header of 64 bytes, which is no known form",
       "a BMP header of 64 bytes, which is no known form"},
      {"bits.bmp", bmp(2, 2, 7, 0, px24), "a BMP of 7 bits a pixel", "a BMP of 7 bits a pixel"},
      {"empty.bmp", "", "not a BMP file", "not a BMP file"},
      {"png-inside.bmp", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'), "not a BMP file", "not a BMP file"},
      {"huge.png", png_header(100000, 3), "a picture of 100000 x 3 pixels" + side,
       "a picture of 100000 x 3 pixels" + far_side},
      // Past the import's bounds by one, from the header alone.
      {"wider.png", png_header(32769, 1), "a picture of 32769 x 1 pixels" + side,
       "a picture of 32769 x 1 pixels" + far_side},
      {"many.png", png_header(32768, 4097), "a picture of 32768 x 4097 pixels" + side,
       "a picture of 32768 x 4097 pixels, more than 134217728 pixels in all"},
      {"many.jpg", jpeg_header(8000, 20000), "a picture of 8000 x 20000 pixels" + side,
       "a picture of 8000 x 20000 pixels, more than 134217728 pixels in all"},
      {"type.png", png_header(8, 8, "\x08\x05"), "a PNG of colour type 5 at 8 bits", "a PNG of colour type 5 at 8 bits"},
      {"huge.jpg", jpeg_header(60000, 60000), "a picture of 60000 x 60000 pixels" + side,
       "a picture of 60000 x 60000 pixels" + far_side},
      {"nosize.jpg", "\xff\xd8\xff\xe0" + be16(200) + "JFIF", "a JPEG file that ends inside a segment",
       "a JPEG file that ends inside a segment"},
      {"arith.jpg", "\xff\xd8\xff\xc9" + be16(11) + "\x08" + be16(8) + be16(8) + std::string("\x01\x01\x11\x00", 4),
       "a JPEG in a coding the game does not read", "a JPEG in a coding the game does not read"},
      {"short.tga", std::string("\0\0\x02", 3) + std::string(9, '\0') + le16(8) + le16(8) + std::string("\x18\x00", 2) + "abc",
       "the file is too short for the pixels its header claims",
       "the file is too short for the pixels its header claims"},
      {"map.tga", std::string("\0\x01\x01", 3) + le16(0) + le16(3000) + "\x18" + std::string(4, '\0') + le16(2) +
                      le16(2) + std::string("\x08\x00", 2),
       "a TGA colour map of 3000 entries at 24 bits", "a TGA colour map of 3000 entries at 24 bits"},
      {"lines.pcx", std::string("\x0a\x05\x01\x08", 4) + le16(0) + le16(0) + le16(9) + le16(9) + std::string(53, '\0') +
                        "\x01" + le16(60000) + std::string(60, '\0'),
       "a PCX whose rows are 60000 bytes for 10 pixels", "a PCX whose rows are 60000 bytes for 10 pixels"},
      {"photo.gif", "GIF89a", "not a kind of picture the game reads", "not a kind of picture the game reads"},
      // Well-formed pictures that only the import reads: wider than the
      // game's own portraits, or in a run-length form.
      {"wide.bmp", bmp(1025, 1, 24, 0, std::string(1025 * 3, '\x40') + '\0'), "a picture of 1025 x 1 pixels" + side, "",
       1025, 1, [](int, int) { return colour{64, 64, 64}; }},
      {"rle.bmp", pictures::rle_bmp(p, 8), "a run-length compressed BMP, which the game does not read", "", 13, 7, picture},
      {"rle.tga", pictures::tga_file(13, 7, picture, 24, true), "a run-length compressed TGA, which the game does not read",
       "", 13, 7, picture},
      {"packed.lbm", pictures::lbm_file(p, 3, true), "a run-length compressed LBM, which the game does not read", "", 13,
       7, picture},
  };
}

}  // namespace

// The portraits the game reads from its folders at start-up and from the side
// files of saves go through the drawing kit's picture load.
TEST_F(Pictures, DamagedOrHostileFilesAreRefusedFromTheGamesFolders) {
  for (const hostile_row& r : hostile_rows()) {
    SCOPED_TRACE(r.name);
    testsupport::write_file(r.name, r.bytes);
    ol::Bitmap b(80, 80);
    std::string why;
    EXPECT_FALSE(b.Load(r.name, ol::CONVERT_MAGIC_PINK, &why));
    EXPECT_EQ(why, r.game);
    EXPECT_FALSE(b.IsValid()) << "a refused picture leaves the empty picture a missing file gives";
  }
  // A well-formed header over damaged pixel data: the PNG add-on once kept
  // the memory of every such file it refused. A JPEG whose tables are
  // damaged once crashed the JPEG add-on.
  for (const char* fixture : {"damaged/portrait-png-damaged-data.png", "damaged/portrait-jpeg-segv.jpg"}) {
    SCOPED_TRACE(fixture);
    const std::string name = fs::path(fixture).filename().string();
    testsupport::write_file(name, read_fixture(fixture));
    ol::Bitmap b(80, 80);
    std::string why;
    EXPECT_FALSE(b.Load(name.c_str(), ol::CONVERT_MAGIC_PINK, &why));
    EXPECT_EQ(why.rfind(fs::path(name).extension() == ".png" ? "a damaged PNG file (" : "a damaged JPEG file (", 0), 0u)
        << why;
    EXPECT_FALSE(b.IsValid());
  }
}

// The same files chosen in the player editor's portrait import.
TEST_F(Pictures, DamagedOrHostileFilesAreRefusedByTheImport) {
  for (const hostile_row& r : hostile_rows()) {
    SCOPED_TRACE(r.name);
    testsupport::write_file(r.name, r.bytes);
    const imported got = import(r.name, r.w ? r.w : 80, r.h ? r.h : 80);
    EXPECT_EQ(got.why, r.import);
    if (r.import.empty()) expect_picture(got, r.shows);
    else EXPECT_TRUE(got.rgb.empty());
  }
  for (const char* fixture : {"damaged/portrait-png-damaged-data.png", "damaged/portrait-jpeg-segv.jpg"}) {
    SCOPED_TRACE(fixture);
    const std::string name = fs::path(fixture).filename().string();
    testsupport::write_file(name, read_fixture(fixture));
    const imported got = import(name);
    EXPECT_EQ(got.why.rfind(fs::path(name).extension() == ".png" ? "a damaged PNG file (" : "a damaged JPEG file (", 0), 0u)
        << got.why;
    EXPECT_TRUE(got.rgb.empty());
  }
}

// Every file that once broke a reader, under each name a picture may have,
// on both roads.
TEST_F(Pictures, EveryDamagedFileIsRefusedAsEveryKindOfPicture) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(DORVANE_SOURCE_DIR "/tests/fixtures/damaged")) {
    if (entry.path().extension() == ".md") continue;
    files++;
    const std::string bytes = testsupport::read_file(entry.path().string());
    for (const char* ext : {"bmp", "png", "jpg", "pcx", "tga", "lbm"}) {
      SCOPED_TRACE(entry.path().filename().string() + " as ." + ext);
      const std::string name = std::string("damaged.") + ext;
      testsupport::write_file(name, bytes);
      ol::Bitmap b(80, 80);
      std::string why;
      EXPECT_FALSE(b.Load(name.c_str(), ol::CONVERT_MAGIC_PINK, &why));
      EXPECT_NE(why, "");
      const imported got = import(name);
      EXPECT_NE(got.why, "");
      EXPECT_TRUE(got.rgb.empty());
    }
  }
  EXPECT_GE(files, 10);
}

// Each form read at the picture's own size, where the import keeps every
// pixel: the decoders against the encoders' picture, pixel for pixel.
TEST_F(Pictures, EveryFormCommonToolsWriteImportsExactly) {
  const pictures::indexed p = sample();
  const auto picture = [p](int x, int y) { return p.at(x, y); };
  const auto grey = [p](int x, int y) {
    const int v = p.index[(size_t)y * p.w + x];
    return colour{v, v, v};
  };
  // By hand, bottom row first: two of index 1, a move of one across and one
  // up, one of index 2, then the end of the picture before its top row. What
  // the moves pass over is index 0.
  const std::string moves = std::string("\x02\x01" "\x00\x02\x01\x01" "\x01\x02" "\x00\x01", 10);
  const colour ground{10, 20, 30};
  const auto moved = [ground](int x, int y) {
    if (y == 2) return x < 2 ? RED : ground;
    return y == 1 && x == 3 ? GREEN : ground;
  };
  struct row {
    const char* name;
    std::string bytes;
    std::function<colour(int, int)> shows;
    int w = 13, h = 7;
  };
  const auto planes = [p](int x, int y, int k) {
    const colour c = p.at(x, y);
    return k == 0 ? c.r : k == 1 ? c.g : c.b;
  };
  const auto index = [p](int x, int y, int) { return (int)p.index[(size_t)y * p.w + x]; };
  const row rows[] = {
      {"rle8.bmp", pictures::rle_bmp(p, 8), picture},
      {"rle4.bmp", pictures::rle_bmp(p, 4), picture},
      {"moves.bmp", pictures::bmp_file(4, 3, 8, 1, {ground, RED, GREEN}, moves), moved, 4, 3},
      {"ImageMagick's.bmp", read_fixture("pictures/rle8-imagemagick.bmp"), quadrant, 40, 30},
      {"stored 24.tga", pictures::tga_file(13, 7, picture, 24, false), picture},
      {"runs 24.tga", pictures::tga_file(13, 7, picture, 24, true), picture},
      {"runs 32 top down.tga", pictures::tga_file(13, 7, picture, 32, true, true), picture},
      {"runs 16.tga", pictures::tga_file(13, 7, picture, 16, true), picture},
      {"runs colour-mapped.tga", pictures::tga_indexed(p, true), picture},
      {"stored colour-mapped.tga", pictures::tga_indexed(p, false), picture},
      {"runs grey.tga", pictures::tga_indexed(p, true, true), grey},
      {"ByteRun1 3 planes.lbm", pictures::lbm_file(p, 3, true), picture},
      {"ByteRun1 8 planes.lbm", pictures::lbm_file(p, 8, true), picture},
      {"ByteRun1 with a mask plane.lbm", pictures::lbm_file(p, 4, true, false, true), picture},
      {"ByteRun1 24 planes.lbm", pictures::lbm_file(p, 24, true), picture},
      {"ByteRun1 chunky.lbm", pictures::lbm_file(p, 8, true, true), picture},
      {"stored 5 planes.lbm", pictures::lbm_file(p, 5, false), picture},
      {"256 colours.pcx", pictures::pcx_file(13, 7, index, 1, p.palette), picture},
      {"three planes.pcx", pictures::pcx_file(13, 7, planes, 3), picture},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    testsupport::write_file(r.name, r.bytes);
    expect_picture(import(r.name, r.w, r.h), r.shows);
  }
}

TEST_F(Pictures, DamagedRunLengthFilesAreRefusedCleanly) {
  const pictures::indexed p = sample();
  const auto picture = [p](int x, int y) { return p.at(x, y); };
  const std::vector<colour> two = {BLACK, WHITE};
  const std::string rle = pictures::rle_bmp(p, 8), tga = pictures::tga_file(13, 7, picture, 24, true);
  std::string lbm = pictures::lbm_file(p, 3, true);
  // The body is the last chunk: it loses its last bytes, and says so.
  const size_t body = lbm.rfind("BODY");
  lbm = lbm.substr(0, lbm.size() - 6);
  lbm.replace(body + 4, 4, be32((uint32_t)(lbm.size() - body - 8)));
  std::string ham = pictures::lbm_file(p, 6, true);
  ham.insert(12, pictures::iff_chunk("CAMG", be32(0x800)));
  const std::string pcx = pictures::pcx_file(13, 7, [](int x, int y, int k) { return (x * 3 + y * 5 + k) & 255; }, 3);
  // The byte before the palette is not the 12 that marks it.
  std::string unmarked = pictures::pcx_file(13, 7, [](int, int, int) { return 1; }, 1, p.palette);
  unmarked[unmarked.size() - 769] = 0;
  struct row {
    const char* name;
    std::string bytes;
    const char* why;
  };
  const row rows[] = {
      {"run past the row.bmp", pictures::bmp_file(4, 2, 8, 1, two, std::string("\x05\x01", 2)),
       "a run-length BMP whose run passes the end of its row"},
      {"stretch past the row.bmp", pictures::bmp_file(4, 2, 8, 1, two, std::string("\x00\x05\x01\x01\x01\x01\x01\x00", 8)),
       "a run-length BMP whose run passes the end of its row"},
      {"run on a full row.bmp", pictures::bmp_file(4, 2, 8, 1, two, std::string("\x04\x01\x01\x01", 4)),
       "a run-length BMP whose run passes the end of its row"},
      {"move across.bmp", pictures::bmp_file(4, 2, 8, 1, two, std::string("\x02\x01\x00\x02\x03\x00", 6)),
       "a run-length BMP whose move passes the edge of its picture"},
      {"move up.bmp", pictures::bmp_file(4, 2, 8, 1, two, std::string("\x00\x02\x00\x02", 4)),
       "a run-length BMP whose move passes the edge of its picture"},
      {"cut.bmp", rle.substr(0, rle.size() - 20), "the file ends before the last row of its picture"},
      {"cut in a move.bmp", pictures::bmp_file(4, 2, 8, 1, two, std::string("\x00\x02\x01", 3)),
       "the file ends before the last row of its picture"},
      {"cut in a stretch.bmp", pictures::bmp_file(4, 2, 8, 1, two, std::string("\x00\x04\x01\x01", 4)),
       "the file ends before the last row of its picture"},
      {"run-length 24.bmp", pictures::bmp_file(4, 2, 24, 1, {}, std::string("\x00\x01", 2)),
       "a run-length BMP of 24 bits a pixel"},
      {"top down.bmp", pictures::bmp_file(4, -2, 8, 1, two, std::string("\x00\x01", 2)),
       "a run-length BMP stored top row first"},
      {"cut.tga", tga.substr(0, tga.size() - 4), "the file is too short for the pixels its header claims"},
      {"cut packet.tga", tga.substr(0, 19), "the file is too short for the pixels its header claims"},
      {"cut.lbm", lbm, "the file is too short for the pixels its header claims"},
      {"hold-and-modify.lbm", ham, "an LBM in hold-and-modify colours, which the game does not read"},
      {"cut.pcx", pcx.substr(0, pcx.size() - 3), "the file is too short for the pixels its header claims"},
      {"no palette.pcx", unmarked, "a PCX of 256 colours without its palette"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    testsupport::write_file(r.name, r.bytes);
    const imported got = import(r.name, 13, 7);
    EXPECT_EQ(got.why, r.why);
    EXPECT_TRUE(got.rgb.empty());
  }
}

// A picture whose every pixel tells where it is, through Allegro's own
// stretch_sprite (onto magenta, as the import of old did) and through the
// import, from each kind of file Allegro writes: the same 80 x 80.
TEST_F(Pictures, TheImportSamplesThePixelsStretchSpriteTakes) {
  register_png_file_type();
  const struct {
    int w, h;
  } sizes[] = {{250, 13}, {13, 250}, {81, 79}, {79, 81}, {160, 40}, {7, 3}, {1, 1}, {80, 80}};
  for (const auto& size : sizes) {
    BITMAP* b = create_bitmap_ex(24, size.w, size.h);
    for (int y = 0; y < size.h; y++)
      for (int x = 0; x < size.w; x++) {
        // Every 17th column is magenta, which stretch_sprite leaves out.
        const bool hole = x % 17 == 16;
        putpixel(b, x, y, hole ? makecol24(255, 0, 255) : makecol24(x & 255, y & 255, (x >> 8) * 16 + (y >> 8)));
      }
    BITMAP* want = create_bitmap_ex(24, 80, 80);
    clear_to_color(want, makecol24(255, 0, 255));
    stretch_sprite(want, b, 0, 0, 80, 80);
    PALETTE pal;
    get_palette(pal);
    for (const char* kind : {"bmp", "png", "tga", "pcx"}) {
      const std::string name = "grid." + std::string(kind);
      SCOPED_TRACE(name + " of " + std::to_string(size.w) + " x " + std::to_string(size.h));
      ASSERT_EQ(save_bitmap(name.c_str(), b, pal), 0);
      expect_picture(import(name), [want](int x, int y) {
        const int c = getpixel(want, x, y);
        return colour{getr24(c), getg24(c), getb24(c)};
      });
    }
    destroy_bitmap(want);
    destroy_bitmap(b);
  }
}

namespace {

// 8,000 x 8,000 in stripes 50 pixels wide of red, green and magenta, blue in
// place of red in the lower half. 8,000 / 80 = 100 exactly, so portrait pixel
// (k, j) is the picture's (100k, 100j): stripe 100k / 50 = 2k, taken mod 3,
// and the lower half from j = 40 on.
colour stripes(int x, int y) {
  const colour in_stripe[3] = {y < 4000 ? RED : BLUE, GREEN, MAGENTA};
  return in_stripe[x / 50 % 3];
}

colour sampled_stripes(int k, int j) {
  const colour upper[3] = {RED, GREEN, MAGENTA}, lower[3] = {BLUE, GREEN, MAGENTA};
  return (j < 40 ? upper : lower)[2 * k % 3];
}


void put(uint8_t* to, const colour& c) {
  to[0] = (uint8_t)c.r;
  to[1] = (uint8_t)c.g;
  to[2] = (uint8_t)c.b;
}

}  // namespace

TEST_F(Pictures, APictureOf8000By8000ImportsSampledNearestPixel) {
  ASSERT_TRUE(pictures::write_png("stripes.png", 8000, 8000, [](int y, uint8_t* line) {
    for (int x = 0; x < 8000; x++) put(line + x * 3, stripes(x, y));
  }));
  EXPECT_LT(fs::file_size("stripes.png"), 1000000u) << "the fixture was to compress to kilobytes";
  const imported got = import("stripes.png");
  // Magenta comes out magenta, and no colour is blended with a neighbour's.
  expect_picture(got, sampled_stripes);
  // JPEG is lossy, and blends colours across the edges of its 16-pixel
  // blocks: the stripes are 400 wide, their edges on blocks (at 352 + 400n
  // across, 4048 down) and 48 pixels or more from every pixel sampled.
  const auto wide = [](int x, int y) { return (x + 48) / 400 % 2 ? BLUE : (y < 4048 ? RED : GREEN); };
  ASSERT_TRUE(pictures::write_jpeg("stripes.jpg", 8000, 8000, [&](int y, uint8_t* line) {
    for (int x = 0; x < 8000; x++) put(line + x * 3, wide(x, y));
  }));
  EXPECT_LT(fs::file_size("stripes.jpg"), 2000000u);
  expect_picture(import("stripes.jpg"), [&](int k, int j) { return wide(100 * k, 100 * j); }, 24);
}

TEST_F(Pictures, ProgressiveJpegAndInterlacedPngImport) {
  // 2,000 x 2,000 in squares of 400 whose edges (208 + 400n) lie on JPEG's
  // blocks, 8 pixels or more from the picture's pixel (25k, 25j) that
  // portrait pixel (k, j) takes.
  const auto squares = [](int x, int y) { return ((x + 192) / 400 + (y + 192) / 400) % 2 ? BLUE : RED; };
  const pictures::row_maker row = [&](int y, uint8_t* line) {
    for (int x = 0; x < 2000; x++) put(line + x * 3, squares(x, y));
  };
  const auto sampled = [&](int k, int j) { return squares(25 * k, 25 * j); };
  ASSERT_TRUE(pictures::write_png("interlaced.png", 2000, 2000, row, true));
  expect_picture(import("interlaced.png"), sampled);
  ASSERT_TRUE(pictures::write_jpeg("progressive.jpg", 2000, 2000, row, pictures::PROGRESSIVE));
  expect_picture(import("progressive.jpg"), sampled, 24);
  // ImageMagick's CMYK: inverted inks, Adobe's way. Portrait column k is
  // the picture's floor(64k / 80), in the red half below 32.
  ASSERT_EQ(std::system("convert -size 64x64 xc:red -fill blue -draw 'rectangle 32,0 63,63' -colorspace CMYK cmyk.jpg"), 0)
      << "ImageMagick is one of the tools the tests need";
  expect_picture(import("cmyk.jpg"), [](int k, int) { return k < 40 ? RED : BLUE; }, 24);
}

namespace {

// The small PNGs below: their upper half and their lower half, which is the
// transparent one wherever a form has transparency.
const colour UPPER{200, 40, 10}, LOWER{20, 90, 230};
constexpr int FORM_W = 9, FORM_H = 6;

struct png_form_row {
  std::string name;
  pictures::png_form form;
  pictures::sample_maker at;
  colour upper, lower;
  bool clear;  // the lower half is transparent
};

// Every colour type at every depth libpng reads, with and without tRNS.
std::vector<png_form_row> png_form_rows() {
  std::vector<png_form_row> rows;
  const auto halves = [](int upper, int lower) {
    return [=](int, int y, int) { return y < FORM_H / 2 ? upper : lower; };
  };
  for (int depth : {1, 2, 4, 8})
    for (bool trns : {true, false}) {
      // Index 0 below, the last index above, greys between; tools write a
      // tRNS chunk as short as its last index that is not opaque.
      pictures::png_form f{PNG_COLOR_TYPE_PALETTE, depth};
      const int last = (1 << depth) - 1;
      for (int i = 0; i <= last; i++) f.palette.push_back(i == 0 ? LOWER : i == last ? UPPER : colour{i, i, i});
      if (trns) f.alpha = {0, 128};
      rows.push_back({"palette " + num(depth) + (trns ? " tRNS" : ""), f, halves(last, 0), UPPER, LOWER, trns});
    }
  for (int depth : {1, 2, 4, 8, 16})
    for (bool trns : {true, false}) {
      pictures::png_form f{PNG_COLOR_TYPE_GRAY, depth};
      const int top = (1 << depth) - 1, third = top / 3;
      if (trns) f.transparent = {third};
      const int v = third * 255 / top;
      rows.push_back({"grey " + num(depth) + (trns ? " tRNS" : ""), f, halves(top, third), WHITE, colour{v, v, v}, trns});
    }
  for (int depth : {8, 16}) {
    const int scale = depth == 16 ? 257 : 1;
    const auto channels = [=](int, int y, int k) {
      const colour c = y < FORM_H / 2 ? UPPER : LOWER;
      return (k == 0 ? c.r : k == 1 ? c.g : k == 2 ? c.b : y < FORM_H / 2 ? 255 : 0) * scale;
    };
    for (bool trns : {true, false}) {
      pictures::png_form f{PNG_COLOR_TYPE_RGB, depth};
      if (trns) f.transparent = {LOWER.r * scale, LOWER.g * scale, LOWER.b * scale};
      rows.push_back({"RGB " + num(depth) + (trns ? " tRNS" : ""), f, channels, UPPER, LOWER, trns});
    }
    rows.push_back({"RGBA " + num(depth), {PNG_COLOR_TYPE_RGB_ALPHA, depth}, channels, UPPER, LOWER, true});
    const auto grey = [=](int, int y, int k) { return (k == 1 ? (y < FORM_H / 2 ? 255 : 0) : 85) * scale; };
    rows.push_back({"grey alpha " + num(depth), {PNG_COLOR_TYPE_GRAY_ALPHA, depth}, grey, colour{85, 85, 85},
                    colour{85, 85, 85}, true});
  }
  return rows;
}

}  // namespace

// Every PNG form imports its opaque pixels in the colours they store, and
// its transparent ones, of a tRNS chunk or an alpha channel, in magenta, the
// game's see-through colour, interlaced or not. The game's own folders hold
// no transparency but magenta: there each pixel keeps the colour it stores.
TEST_F(Pictures, EveryPngFormImportsItsColoursAndItsTransparentPixelsSeeThrough) {
  for (const png_form_row& r : png_form_rows())
    for (bool interlaced : {false, true}) {
      const std::string name = r.name + (interlaced ? " interlaced" : "") + ".png";
      SCOPED_TRACE(name);
      pictures::png_form form = r.form;
      form.interlaced = interlaced;
      ASSERT_TRUE(pictures::write_png_form(name, FORM_W, FORM_H, form, r.at));
      expect_picture(import(name, FORM_W, FORM_H),
                     [&](int, int y) { return y < FORM_H / 2 ? r.upper : r.clear ? MAGENTA : r.lower; });
      ol::Bitmap b;
      std::string why;
      EXPECT_TRUE(b.Load(name.c_str(), ol::CONVERT_MAGIC_PINK, &why)) << why;
      std::vector<rgb> want;
      for (int y = 0; y < FORM_H; y++)
        for (int x = 0; x < FORM_W; x++) {
          const colour c = y < FORM_H / 2 ? r.upper : r.lower;
          want.push_back({c.r, c.g, c.b});
        }
      if (b.IsValid()) expect_pixels(b, FORM_W, FORM_H, want);
    }
}

// Whatever colour a transparent pixel stores, it imports see-through; alpha
// just below half is transparent and just above it opaque. A TGA's alpha
// counts only where its header declares alpha bits, and a picture without a
// single opaque pixel keeps its colours: both are how Allegro writes a
// 32-bit picture, with zeros in every alpha byte.
TEST_F(Pictures, TransparentPixelsImportSeeThroughWhateverColourTheyStore) {
  for (const char* form : pictures::see_through_forms)
    for (const colour& under : {WHITE, BLACK}) {
      const std::string name = (under == WHITE ? "over white " : "over black ") + std::string(form);
      SCOPED_TRACE(name);
      ASSERT_TRUE(pictures::write_see_through(form, name, FORM_W, FORM_H, under));
      const colour upper = pictures::see_through_upper(form);
      expect_picture(import(name, FORM_W, FORM_H), [&](int, int y) { return y < FORM_H / 2 ? upper : MAGENTA; });
    }
  // The alpha of a TGA that declares no alpha bits means nothing.
  ASSERT_TRUE(pictures::write_see_through("32 bits.tga", "undeclared.tga", FORM_W, FORM_H, WHITE));
  std::string undeclared = testsupport::read_file("undeclared.tga");
  undeclared[17] = (char)(undeclared[17] & 0xF0);
  testsupport::write_file("undeclared.tga", undeclared);
  expect_picture(import("undeclared.tga", FORM_W, FORM_H),
                 [](int, int y) { return y < FORM_H / 2 ? pictures::SEE_THROUGH_UPPER : WHITE; });
  register_png_file_type();
  BITMAP* b = create_bitmap_ex(32, FORM_W, FORM_H);
  clear_to_color(b, makecol32(BROWN.r, BROWN.g, BROWN.b));
  PALETTE pal;
  get_palette(pal);
  for (const char* name : {"Allegro's.png", "Allegro's.tga"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(save_bitmap(name, b, pal), 0);
    expect_picture(import(name, FORM_W, FORM_H), [](int, int) { return BROWN; });
  }
  destroy_bitmap(b);
}

// Whether a picture has one opaque pixel is judged over every pixel it
// holds, not over those its portrait keeps: 160 x 160 sampled to 80 x 80
// keeps the even columns of the even rows, and a picture whose opaque pixels
// all stand between them (lines in the odd columns, the odd rows' odd
// columns, the last pixel alone) imports see-through, as at its own size.
TEST_F(Pictures, APictureWhoseOpaquePixelsTheSampleMissesImportsSeeThrough) {
  std::vector<std::string> forms(std::begin(pictures::see_through_forms), std::end(pictures::see_through_forms));
  forms.push_back("RGBA 8 interlaced.png");
  forms.push_back("palette tRNS interlaced.png");
  const struct {
    const char* name;
    pictures::pixel_rule clear;
  } lattices[] = {
      {"lines in the odd columns", [](int x, int) { return x % 2 == 0; }},
      {"the odd rows' odd columns", [](int x, int y) { return x % 2 == 0 || y % 2 == 0; }},
      {"the last pixel", [](int x, int y) { return x != 159 || y != 159; }},
  };
  for (const std::string& form : forms)
    for (const auto& l : lattices) {
      const std::string name = std::string(l.name) + " " + form;
      SCOPED_TRACE(name);
      ASSERT_TRUE(pictures::write_see_through(form, name, 160, 160, WHITE, l.clear));
      const colour upper = pictures::see_through_upper(form);
      expect_picture(import(name, 160, 160), [&](int x, int y) { return l.clear(x, y) ? MAGENTA : upper; });
      expect_picture(import(name, 80, 80), [](int, int) { return MAGENTA; });
    }
}

namespace {

// libjpeg's own reading of a JPEG held in memory: a file that ends early
// gets an end made up, each time it is asked for, and a warning.
std::vector<uint8_t> libjpeg_pixels(const std::string& bytes) {
  struct failure {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
  } f;
  jpeg_decompress_struct c;
  c.err = jpeg_std_error(&f.mgr);
  f.mgr.error_exit = [](j_common_ptr cc) { std::longjmp(reinterpret_cast<failure*>(cc->err)->jump, 1); };
  f.mgr.emit_message = [](j_common_ptr, int) {};
  std::vector<uint8_t> rgb;
  if (setjmp(f.jump)) {
    jpeg_destroy_decompress(&c);
    return {};
  }
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  rgb.resize((size_t)c.output_width * c.output_height * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW line = &rgb[(size_t)c.output_scanline * c.output_width * 3];
    jpeg_read_scanlines(&c, &line, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return rgb;
}

}  // namespace

// A JPEG cut inside its scan, closed with the end marker again or not:
// libjpeg only warns, and would make every row after the cut up in grey.
// One that lost only its end marker, or the marker's last byte, as a
// download cut at its very end leaves it, has every pixel and imports them;
// so does a progressive file cut between two whole scans, which cannot be
// told from one, as libjpeg shows it. A sequential file of one scan for
// each colour, cut between two of them, lacks every pixel of a colour and is
// refused as cut. Bytes a tool leaves before a marker are a warning too, and
// harmless.
TEST_F(Pictures, AJpegCutInsideItsScanIsRefusedOneMissingOnlyItsEndMarkerIsNot) {
  // Red above blue, grained so that each row takes bytes of the scan.
  const auto halves = [](int, int y) { return y < 32 ? RED : BLUE; };
  const pictures::row_maker grained = [&](int y, uint8_t* line) {
    for (int x = 0; x < 48; x++) {
      const colour c = halves(x, y);
      const int grain = (x * 5 + y * 3) % 7 * 4 - 12;
      put(line + x * 3, colour{std::clamp(c.r + grain, 0, 255), std::clamp(c.g + grain, 0, 255),
                               std::clamp(c.b + grain, 0, 255)});
    }
  };
  ASSERT_TRUE(pictures::write_jpeg("whole.jpg", 48, 64, grained));
  ASSERT_TRUE(pictures::write_jpeg("whole progressive.jpg", 48, 64, grained, pictures::PROGRESSIVE));
  const std::string whole = testsupport::read_file("whole.jpg");
  const std::string progressive = testsupport::read_file("whole progressive.jpg");
  ASSERT_EQ(whole.substr(whole.size() - 2), "\xff\xd9");
  ASSERT_EQ(progressive.substr(progressive.size() - 2), "\xff\xd9");
  const std::vector<size_t> scans = pictures::jpeg_scan_ends(progressive);
  ASSERT_GE(scans.size(), 3u) << "a progressive file of several scans";
  ASSERT_EQ(pictures::jpeg_scan_ends(whole).size(), 1u);
  ASSERT_TRUE(pictures::write_jpeg("whole, a scan for each colour.jpg", 48, 64, grained, pictures::SCAN_PER_COMPONENT));
  const std::string apart = testsupport::read_file("whole, a scan for each colour.jpg");
  const std::vector<size_t> each = pictures::jpeg_scan_ends(apart);
  ASSERT_EQ(each.size(), 3u) << "a sequential file of one scan for each colour";
  ASSERT_EQ(apart.find("\xff\xc2"), std::string::npos) << "not progressive";
  // Before the first table, and after the scan before the end mark.
  std::string stray = whole;
  stray.insert(stray.size() - 2, std::string(5, '\0'));
  stray.insert(stray.find("\xff\xdb"), std::string("\0\x01\x02", 3));
  const auto cut = [](const std::string& jpeg, size_t n) { return jpeg.substr(0, jpeg.size() - n); };
  // Halfway through the last scan of the progressive file, where it refines
  // pixels every earlier scan has given.
  const size_t last_scan = progressive.rfind("\xff\xda");
  const std::string in_last_scan = progressive.substr(0, (last_scan + scans.back()) / 2);
  struct row {
    const char* name;
    std::string bytes;
    std::string why;
    std::string same_as;  // the file whose pixels it shows, at its own size
  };
  const std::string cut_why = "a damaged JPEG file (the file ends inside its pixels)";
  const std::string closed = "\xff\xd9";
  const row rows[] = {
      {"whole.jpg", whole, "", ""},
      {"stray bytes.jpg", stray, "", ""},
      {"no end marker.jpg", cut(whole, 2), "", whole},
      {"half an end marker.jpg", cut(whole, 1), "", whole},
      {"progressive.jpg", progressive, "", ""},
      {"progressive, no end marker.jpg", cut(progressive, 2), "", progressive},
      {"progressive, half an end marker.jpg", cut(progressive, 1), "", progressive},
      {"progressive, its first scan.jpg", progressive.substr(0, scans[0]), "", progressive.substr(0, scans[0])},
      {"cut at a tenth.jpg", pictures::cut_jpeg_scan(whole, 0.1), cut_why, ""},
      {"cut at half.jpg", pictures::cut_jpeg_scan(whole), cut_why, ""},
      {"cut in its last row.jpg", pictures::cut_jpeg_scan(whole, 0.97), cut_why, ""},
      {"cut at half, no end marker.jpg", cut(pictures::cut_jpeg_scan(whole), 2), cut_why, ""},
      {"cut in its scan's last byte.jpg", cut(whole, 3), cut_why, ""},
      {"cut before its scan.jpg", whole.substr(0, whole.find("\xff\xda")), cut_why, ""},
      {"progressive, cut in its last scan.jpg", in_last_scan, cut_why, ""},
      // Cut between two whole scans of a sequential file, the colours of the
      // scans to come would be made up: grey without both, green-ish
      // without the last.
      {"a scan for each colour.jpg", apart, "", apart},
      {"a scan for each colour, no end marker.jpg", cut(apart, 2), "", apart},
      {"a scan for each colour, its first scan.jpg", apart.substr(0, each[0]), cut_why, ""},
      {"a scan for each colour, its first two scans.jpg", apart.substr(0, each[1]), cut_why, ""},
      {"a scan for each colour, its first scan closed again.jpg", apart.substr(0, each[0]) + closed, cut_why, ""},
      {"a scan for each colour, its first two scans closed again.jpg", apart.substr(0, each[1]) + closed, cut_why,
       ""},
      {"a scan for each colour, cut in its last scan.jpg", apart.substr(0, (each[1] + each[2]) / 2), cut_why, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    testsupport::write_file(r.name, r.bytes);
    // Rows 0, 12, 25, 38 and 51: none beside the edge between the halves,
    // which libjpeg's upsampling of the colours blurs.
    const imported got = import(r.name, 6, 5);
    EXPECT_EQ(got.why, r.why);
    if (r.why.empty()) expect_picture(got, [&](int k, int j) { return halves(8 * k, 64 * j / 5); }, 40);
    else EXPECT_TRUE(got.rgb.empty());
    if (!r.same_as.empty()) {
      const std::vector<uint8_t> want = libjpeg_pixels(r.same_as);
      ASSERT_EQ(want.size(), 48u * 64 * 3);
      EXPECT_TRUE(import(r.name, 48, 64).rgb == want) << "the pixels differ from the file's they should be";
    }
    ol::Bitmap b(80, 80);
    std::string why;
    EXPECT_EQ(b.Load(r.name, ol::CONVERT_MAGIC_PINK, &why), r.why.empty());
    EXPECT_EQ(why, r.why);
  }
}

TEST_F(Pictures, TheImportsBoundsOnSidesAndBytes) {
  const auto row = [](int, uint8_t* line) {
    for (int x = 0; x < 32768; x++) {
      line[x * 3] = (uint8_t)(x < 16384 ? 255 : 0);
      line[x * 3 + 1] = 0;
      line[x * 3 + 2] = (uint8_t)(x < 16384 ? 0 : 255);
    }
  };
  ASSERT_TRUE(pictures::write_png("widest.png", ol::MAX_IMPORT_SIDE, 1, row));
  expect_picture(import("widest.png"), [](int k, int) { return k < 40 ? RED : BLUE; });

  // 8192 x 8192 at 24 bits: 201 MB, black but for the picture's top row
  // (stored last), red with one white pixel at 4096 = floor(40 x 8192 / 80).
  const uint64_t row_bytes = 8192 * 3;
  const std::string header = bmp(8192, 8192, 24, 0, "");
  {
    std::ofstream out("photo.bmp", std::ios::binary);
    out << header;
    std::string top;
    for (int x = 0; x < 8192; x++) top += x == 4096 ? std::string("\xff\xff\xff", 3) : std::string("\x00\x00\xff", 3);
    out.seekp((std::streamoff)(header.size() + row_bytes * 8191));
    out << top;
  }
  ASSERT_GE(fs::file_size("photo.bmp"), 200000000u);
  expect_picture(import("photo.bmp"), [](int k, int j) { return j > 0 ? BLACK : k == 40 ? WHITE : RED; });

  // A small picture padded to the bound reads; one byte more is refused.
  ASSERT_TRUE(pictures::write_png("small.png", 2, 2, [](int, uint8_t* line) { std::memset(line, 200, 6); }));
  fs::resize_file("small.png", (uintmax_t)ol::MAX_IMPORT_FILE);
  EXPECT_EQ(import("small.png").why, "");
  fs::resize_file("small.png", (uintmax_t)ol::MAX_IMPORT_FILE + 1);
  EXPECT_EQ(import("small.png").why, "the file is larger than any picture the game imports");
}

// Neither a folder nor a named pipe is a picture, and a pipe must not hold
// the game up waiting for a writer, at start-up or in the import.
TEST_F(Pictures, AFolderOrANamedPipeInAPicturesPlaceIsRefusedUnread) {
  fs::create_directory("folder.bmp");
  ASSERT_EQ(std::system("mkfifo pipe.bmp"), 0);
  for (const char* name : {"folder.bmp", "pipe.bmp"}) {
    SCOPED_TRACE(name);
    ol::Bitmap b(80, 80);
    std::string why;
    EXPECT_FALSE(b.Load(name, ol::CONVERT_MAGIC_PINK, &why));
    EXPECT_EQ(why, std::string(name) == "pipe.bmp" ? "it is a named pipe, not a file" : "it is a folder, not a file");
    EXPECT_EQ(import(name).why, "not a file");
  }
}

TEST_F(Pictures, TooLargeAFileIsRefusedUnread) {
  std::string big = bmp(2, 2, 24, 0, std::string(12, '\0'));
  big.resize(ol::MAX_PICTURE_FILE + 1, '\0');
  testsupport::write_file("big.bmp", big);
  ol::Bitmap b;
  std::string why;
  EXPECT_FALSE(b.Load("big.bmp", 0, &why));
  EXPECT_EQ(why, "the file is larger than any picture the game reads");
}

TEST_F(Pictures, EveryUncompressedBmpFormReads) {
  const rgb R{255, 0, 0}, G{0, 255, 0}, B{0, 0, 255}, W{255, 255, 255}, K{0, 0, 0};
  // A 2 x 2 picture: top row red, green; bottom row blue, white.
  const std::vector<rgb> want = {R, G, B, W};
  const std::string pal4 = std::string("\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 16);
  // Colour masks of red, green and blue as ImageMagick writes them.
  const std::string masks = le32(0x00FF0000) + le32(0x0000FF00) + le32(0x000000FF);
  // 5-6-5 at 16 bits: red 0xF800, green 0x07E0, blue 0x001F.
  const std::string masks565 = le32(0xF800) + le32(0x07E0) + le32(0x001F);
  struct row {
    const char* name;
    std::string bytes;
  };
  const row rows[] = {
      // Rows are stored bottom first unless the height is negative.
      {"24", bmp(2, 2, 24, 0, std::string("\xff\x00\x00\xff\xff\xff\0\0" "\x00\x00\xff\x00\xff\x00\0\0", 16))},
      {"24 top down", bmp(2, -2, 24, 0, std::string("\x00\x00\xff\x00\xff\x00\0\0" "\xff\x00\x00\xff\xff\xff\0\0", 16))},
      {"8 with palette", bmp(2, 2, 8, 0, std::string("\x02\x03\0\0\x00\x01\0\0", 8), 40, 4, 0, pal4)},
      {"4 with palette", bmp(2, 2, 4, 0, std::string("\x23\0\0\0\x01\0\0\0", 8), 40, 4, 0, pal4)},
      {"32 plain", bmp(2, 2, 32, 0, std::string("\xff\0\0\0\xff\xff\xff\0" "\0\0\xff\0\0\xff\0\0", 16))},
      {"32 info header with masks", bmp(2, 2, 32, 3, std::string("\xff\0\0\0\xff\xff\xff\0" "\0\0\xff\0\0\xff\0\0", 16), 40, 0, 0, masks)},
      {"32 V5 header", bmp(2, 2, 32, 3, std::string("\xff\0\0\xff\xff\xff\xff\xff" "\0\0\xff\xff\0\xff\0\xff", 16), 124)},
      {"16 5-6-5", bmp(2, 2, 16, 3, le16(0x001F) + le16(0xFFFF) + le16(0xF800) + le16(0x07E0), 40, 0, 0, masks565)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string bytes = r.bytes;
    // The V5 header carries its masks inside, at the same place.
    if (std::string(r.name) == "32 V5 header") bytes.replace(54, 12, masks);
    testsupport::write_file("pic.bmp", bytes);
    ol::Bitmap b;
    std::string why;
    ASSERT_TRUE(b.Load("pic.bmp", 0, &why)) << why;
    expect_pixels(b, 2, 2, want);
  }
  // A 1-bit picture of 9 pixels needs two bytes a row.
  const std::string mono = bmp(9, 1, 1, 0, std::string("\x55\x80\0\0", 4), 40, 2, 0, std::string("\0\0\0\0\xff\xff\xff\0", 8));
  testsupport::write_file("mono.bmp", mono);
  ol::Bitmap b;
  ASSERT_TRUE(b.Load("mono.bmp", 0));
  expect_pixels(b, 9, 1, {K, W, K, W, K, W, K, W, W});
}

TEST_F(Pictures, ImageMagicksV5BmpImportsWithMagentaTransparent) {
  ol::Bitmap b;
  testsupport::write_file("im.bmp", read_fixture("pictures/v5-32bit-imagemagick.bmp"));
  ASSERT_TRUE(b.Load("im.bmp", ol::CONVERT_MAGIC_PINK));
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(b.GetPixelPacked(0, 0), 0xFFFF0000u);
  EXPECT_EQ(b.GetPixelPacked(1, 0), 0xFF00FF00u);
  EXPECT_EQ(b.GetPixelPacked(2, 1), 0u) << "magenta is the transparent colour";
  EXPECT_EQ(b.GetPixelPacked(3, 1), 0xFFFF0000u);
}

TEST_F(Pictures, LargestAllowedPictureReads) {
  // 1024 on a side is the limit itself, not past it.
  const size_t row = 1024 * 3;
  testsupport::write_file("edge.bmp", bmp(1024, 1, 24, 0, std::string(row, '\x40')));
  ol::Bitmap b;
  std::string why;
  ASSERT_TRUE(b.Load("edge.bmp", 0, &why)) << why;
  EXPECT_EQ(b.Width(), 1024);
  EXPECT_EQ(b.GetPixelPacked(1023, 0), 0xFF404040u);
}
