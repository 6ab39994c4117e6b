// Picture files from the game's folders: every header is judged before a
// decoder sees the pixels, and the BMP forms common tools write all read.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "kit/ol.h"
#include "kit/picture.h"
#include "support/testdir.h"

namespace {

std::string le32(uint32_t v) {
  return std::string{(char)(v & 255), (char)(v >> 8 & 255), (char)(v >> 16 & 255), (char)(v >> 24 & 255)};
}
std::string le16(uint32_t v) { return std::string{(char)(v & 255), (char)(v >> 8 & 255)}; }
std::string be32(uint32_t v) {
  return std::string{(char)(v >> 24 & 255), (char)(v >> 16 & 255), (char)(v >> 8 & 255), (char)(v & 255)};
}
std::string be16(uint32_t v) { return std::string{(char)(v >> 8 & 255), (char)(v & 255)}; }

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

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    testsupport::enter_empty_dir();
  }
};

}  // namespace

TEST_F(Pictures, DamagedOrHostileFilesAreRefusedBeforeDecoding) {
  const std::string px24 = std::string(12, '\x10');  // 2 x 2 at 24 bits, rows padded to 8
  struct row {
    const char* name;
    std::string bytes;
    std::string why;
  };
  const row rows[] = {
      // Both once made the library's BMP loader write far past its buffer.
      {"huge.bmp", read_fixture("damaged/portrait-huge-header-overflow.bmp"), "not a BMP file"},
      {"segv.bmp", read_fixture("damaged/portrait-24bit-write-segv.bmp"), "not a BMP file"},
      {"claims.bmp", bmp(1300000000, 5200000, 24, 0, px24),
       "a picture of 1300000000 x 5200000 pixels, more than 1024 on a side"},
      {"wide.bmp", bmp(1025, 1, 24, 0, std::string(3076, '\0')),
       "a picture of 1025 x 1 pixels, more than 1024 on a side"},
      {"none.bmp", bmp(0, 5, 24, 0, px24), "a picture of 0 x 5 pixels holds no pixels"},
      {"short.bmp", bmp(80, 80, 24, 0, std::string(100, '\0')),
       "the file is too short for the pixels its header claims"},
      {"offset.bmp", bmp(2, 2, 24, 0, px24, 40, 0, 0x7fffffff), "the file is too short for the pixels its header claims"},
      {"rle.bmp", bmp(2, 2, 8, 1, std::string(1024 + 8, '\0')),
       "a run-length compressed BMP, which the game does not read"},
      {"palette.bmp", bmp(2, 2, 8, 0, std::string(4096, '\0'), 40, 1000),
       "a BMP palette of 1000 colours at 8 bits a pixel"},
      {"header.bmp", bmp(2, 2, 24, 0, px24, 64), "a BMP header of 64 bytes, which is no known form"},
      {"bits.bmp", bmp(2, 2, 7, 0, px24), "a BMP of 7 bits a pixel"},
      {"empty.bmp", "", "not a BMP file"},
      {"png-inside.bmp", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'), "not a BMP file"},
      {"huge.png", "\x89PNG\r\n\x1a\n" + be32(13) + "IHDR" + be32(100000) + be32(3) + std::string("\x08\x02\x00\x00\x00", 5) + be32(0),
       "a picture of 100000 x 3 pixels, more than 1024 on a side"},
      {"type.png", "\x89PNG\r\n\x1a\n" + be32(13) + "IHDR" + be32(8) + be32(8) + std::string("\x08\x05\x00\x00\x00", 5) + be32(0),
       "a PNG of colour type 5 at 8 bits"},
      {"huge.jpg", "\xff\xd8\xff\xc0" + be16(17) + "\x08" + be16(60000) + be16(60000) + "\x03" + std::string(9, '\x11'),
       "a picture of 60000 x 60000 pixels, more than 1024 on a side"},
      {"nosize.jpg", "\xff\xd8\xff\xe0" + be16(200) + "JFIF", "a JPEG file that ends inside a segment"},
      {"arith.jpg", "\xff\xd8\xff\xc9" + be16(11) + "\x08" + be16(8) + be16(8) + std::string("\x01\x01\x11\x00", 4),
       "a JPEG in a coding the game does not read"},
      {"rle.tga", std::string("\0\0\x0a", 3) + std::string(9, '\0') + le16(8) + le16(8) + std::string("\x18\x00\xff\x00", 4),
       "a run-length compressed TGA, which the game does not read"},
      {"short.tga", std::string("\0\0\x02", 3) + std::string(9, '\0') + le16(8) + le16(8) + std::string("\x18\x00", 2) + "abc",
       "the file is too short for the pixels its header claims"},
      {"map.tga", std::string("\0\x01\x01", 3) + le16(0) + le16(3000) + "\x18" + std::string(4, '\0') + le16(2) +
                      le16(2) + std::string("\x08\x00", 2),
       "a TGA colour map of 3000 entries at 24 bits"},
      {"lines.pcx", std::string("\x0a\x05\x01\x08", 4) + le16(0) + le16(0) + le16(9) + le16(9) + std::string(53, '\0') +
                        "\x01" + le16(60000) + std::string(60, '\0'),
       "a PCX whose rows are 60000 bytes for 10 pixels"},
      {"packed.lbm", "FORM" + be32(40) + "ILBM" + "BMHD" + be32(20) + be16(8) + be16(8) + std::string(4, '\0') +
                         std::string("\x08\x00\x01", 3) + std::string(9, '\0'),
       "a run-length compressed LBM, which the game does not read"},
      {"photo.gif", "GIF89a", "not a kind of picture the game reads"},
  };
  // A well-formed header over damaged pixel data: the PNG add-on once kept
  // the memory of every such file it refused.
  // A JPEG whose tables are damaged once crashed the JPEG add-on.
  const struct {
    const char *name, *fixture, *why;
  } decoded[] = {
      {"data.png", "damaged/portrait-png-damaged-data.png", "a damaged PNG file ("},
      {"tables.jpg", "damaged/portrait-jpeg-segv.jpg", "a damaged JPEG file ("},
  };
  for (const auto& r : decoded) {
    SCOPED_TRACE(r.name);
    testsupport::write_file(r.name, read_fixture(r.fixture));
    ol::Bitmap b(80, 80);
    std::string why;
    EXPECT_FALSE(b.Load(r.name, ol::CONVERT_MAGIC_PINK, &why));
    EXPECT_EQ(why.rfind(r.why, 0), 0u) << why;
    EXPECT_FALSE(b.IsValid());
  }
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    testsupport::write_file(r.name, r.bytes);
    ol::Bitmap b(80, 80);
    std::string why;
    EXPECT_FALSE(b.Load(r.name, ol::CONVERT_MAGIC_PINK, &why));
    EXPECT_EQ(why, r.why);
    EXPECT_FALSE(b.IsValid()) << "a refused picture leaves the empty picture a missing file gives";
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
