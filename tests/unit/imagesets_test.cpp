/*
 * Tests how the game's image sets load, draw and get checked. Picture sets come from hand-built
 * in-memory DATAFILE arrays (fake_set) or from datafile byte images written to disk (dat_writer,
 * graphics_file). The tests cover bitmapdat loading and drawing, the animated-tile scan over the
 * six global tile sets, the set-number lookup, the messages load_graphics and load_unit_graphics
 * give for missing or short files, and the reasons check_datafile gives for damaged files. Every
 * test starts Allegro headless, and TearDown destroys the global tile sets and clears
 * animated_tiles so that nothing carries into the next test.
 */
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dorvane.h"
#include "presentation/draw.h"
#include "support/testdir.h"

namespace {
// A hand-made in-memory datafile of pictures of the given widths (32 high).
struct fake_set {
  // Bitmap entries in width order, then one DAT_END entry; dat() hands out a pointer into this
  // vector, so it must not grow after construction.
  std::vector<DATAFILE> entries;
  explicit fake_set(const std::vector<int>& widths) {
    for (int w : widths) {
      BITMAP* b = create_bitmap(w, 32);
      clear_to_color(b, makecol(10, 200, 30));
      // Only pixel (0, 0) is magenta, so the tests can check it becomes transparent while its
      // neighbour stays the fill colour.
      putpixel(b, 0, 0, makecol(255, 0, 255));
      entries.push_back(DATAFILE{b, DAT_BITMAP, 0, nullptr});
    }
    // The DAT_END entry marks where a reader of the array must stop.
    entries.push_back(DATAFILE{nullptr, DAT_END, 0, nullptr});
  }
  ~fake_set() {
    // Skips the DAT_END entry, which owns no bitmap.
    for (auto& e : entries)
      if (e.type == DAT_BITMAP) destroy_bitmap(static_cast<BITMAP*>(e.dat));
  }
  DATAFILE* dat() { return entries.data(); }
};

class ImageSets : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::headless_allegro(); }
  void TearDown() override {
    // The tile sets are globals, so pictures loaded by one test would otherwise stay loaded for
    // the next.
    for (bitmapdat* s : {&land, &river, &sea, &shoal, &buildings, &special}) s->destroy();
    animated_tiles.clear();
  }
};
}  // namespace

TEST_F(ImageSets, LoadKeepsFileOrderAndMakesMagentaTransparent) {
  fake_set f({32, 64, 40});
  bitmapdat set;
  set.load(f.dat());
  ASSERT_EQ(set.count, 3);
  EXPECT_EQ(set.bmp(0)->Width(), 32);
  EXPECT_EQ(set.bmp(1)->Width(), 64);
  EXPECT_EQ(set.bmp(2)->Width(), 40);
  // The magenta corner of the 64-wide picture loads with alpha 0; pixel (1, 0) keeps its opaque
  // green.
  EXPECT_EQ(set.bmp(1)->GetPixel(0, 0).a, 0.0f);
  EXPECT_EQ(set.bmp(1)->GetPixel(1, 0), ol::Rgba(10, 200, 30, 255));

  drawqueue.clear();
  // Drawing picture 2 queues exactly one DQ_BLIT that refers to that picture and keeps the given
  // position.
  set.draw(2, 64, 96, 0.5f);
  ASSERT_EQ(drawqueue.size(), 1u);
  EXPECT_EQ(drawqueue[0].type, DQ_BLIT);
  EXPECT_EQ(drawqueue[0].bmp, set.bmp(2));
  EXPECT_EQ(drawqueue[0].x, 64);
  EXPECT_EQ(drawqueue[0].y, 96);
  drawqueue.clear();

  // Loaded again (start-up after a test, art loaded anew): only the new pictures.
  fake_set g({48, 96});
  // A second load replaces the set: the count is 2, not 3 + 2 = 5, and the vector holds only the
  // new bitmaps.
  set.load(g.dat());
  ASSERT_EQ(set.count, 2);
  ASSERT_EQ(set.bitmaps.size(), 2u);
  EXPECT_EQ(set.bmp(0)->Width(), 48);
  EXPECT_EQ(set.bmp(1)->Width(), 96);
  set.destroy();
  EXPECT_EQ(set.count, 0);
}

TEST_F(ImageSets, DatafileWithoutPicturesGivesAnEmptySet) {
  // A lone terminator, so no entry can be read as a picture.
  DATAFILE end[1] = {{nullptr, DAT_END, 0, nullptr}};
  bitmapdat set;
  set.load(end);
  EXPECT_EQ(set.count, 0);
}

TEST_F(ImageSets, EntryOfAnotherKindAmongPicturesIsNotReadAsOne) {
  fake_set f({32, 32});
  // Put a nested datafile first: the set still counts two pictures, and the
  // first stays an invalid picture instead of being read from the wrong data.
  DATAFILE nested_end[1] = {{nullptr, DAT_END, 0, nullptr}};
  // A nested DAT_FILE, one of f's pictures, then f's terminator. mixed copies f's bitmap pointers
  // but never frees them; f still does.
  std::vector<DATAFILE> mixed = {{nested_end, DAT_FILE, 0, nullptr}, f.entries[0], f.entries[2]};
  bitmapdat set;
  set.load(mixed.data());
  ASSERT_EQ(set.count, 1);
  EXPECT_FALSE(set.bmp(0)->IsValid());
  set.destroy();
}

TEST_F(ImageSets, WidePicturesBecomeAnimatedTilesAndSpecialIsSetSix) {
  // Frames are width / 32 rounded down: land's 96 gives 3 for tile 1, river's 100 gives 3, shoal's
  // 64 gives 2, special's 128 gives 4. The 32-wide sets, sea and buildings, add no entries.
  fake_set l({32, 96, 32}), r({100}), s({32}), sh({64}), b({32}), sp({128, 32});
  land.load(l.dat());
  river.load(r.dat());
  sea.load(s.dat());
  shoal.load(sh.dat());
  buildings.load(b.dat());
  special.load(sp.dat());
  init_tile_animations();
  ASSERT_EQ(animated_tiles.size(), 4u);
  struct want {
    int set, number, frames;
  };
  // Rows are expected in set order and then tile order; special shows up as set 6.
  const want rows[] = {{0, 1, 3}, {1, 0, 3}, {3, 0, 2}, {6, 0, 4}};
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(animated_tiles[i].set, rows[i].set) << i;
    EXPECT_EQ(animated_tiles[i].number, rows[i].number) << i;
    EXPECT_EQ(animated_tiles[i].frames, rows[i].frames) << i;
    EXPECT_FLOAT_EQ(animated_tiles[i].speed, 0.08f) << i;
  }
}

TEST_F(ImageSets, TileSetLookupFallsBackToShoal) {
  EXPECT_EQ(&set_datafile(0), &land);
  EXPECT_EQ(&set_datafile(1), &river);
  EXPECT_EQ(&set_datafile(2), &sea);
  EXPECT_EQ(&set_datafile(3), &shoal);
  EXPECT_EQ(&set_datafile(4), &buildings);
  // Set 5 and the negative set -1 both resolve to shoal, like any number with no set of its own.
  EXPECT_EQ(&set_datafile(5), &shoal);
  EXPECT_EQ(&set_datafile(6), &special);
  EXPECT_EQ(&set_datafile(-1), &shoal);
}

namespace {
// Writes an unpacked datafile: big-endian magic, count, then objects, each a
// NAME property and a "BMP " or nested "FILE" body.
struct dat_writer {
  std::string out;
  void u32(uint32_t v) {
    // Big-endian: shifts of 24, 16, 8, 0 turn 0x01020304 into the bytes 01 02 03 04.
    for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xff);
  }
  void u16(uint16_t v) {
    out += char(v >> 8);
    out += char(v & 0xff);
  }
  static std::string bmp(int w, int h) {
    dat_writer b;
    // A picture body: depth 32, width and height as 16-bit fields, then w * h pixels of three
    // bytes each.
    b.u16(32);
    b.u16(w);
    b.u16(h);
    for (int i = 0; i < w * h; i++) b.out += std::string("\x10\x80\x20", 3);
    return b.out;
  }
  // The NAME property is 4 + 4 + 4 + name bytes (13 for "X"), then a 4-byte type and two equal
  // size fields ahead of the body.
  void object(const char* type, const std::string& body, const std::string& name) {
    out += "prop";
    out += "NAME";
    u32(name.size());
    out += name;
    out += type;
    u32(body.size());
    u32(body.size());
    out += body;
  }
  // A nested file body is a 32-bit object count followed by objects, each named "X".
  static std::string file_body(const std::vector<std::pair<std::string, std::string>>& objs) {
    dat_writer f;
    f.u32(objs.size());
    for (auto& o : objs) f.object(o.first.c_str(), o.second, "X");
    return f.out;
  }
  static std::string pictures(int n, int w = 32) {
    std::vector<std::pair<std::string, std::string>> o(n, {"BMP ", bmp(w, 32)});
    return file_body(o);
  }
};

// Four nested files in order: the six tile sets, a 5-picture set (read as mouse), glb_pictures
// pictures (glb), and a file holding one 29-picture set (explode1). The 8-byte magic comes in
// front.
std::string graphics_file(int glb_pictures) {
  std::vector<std::pair<std::string, std::string>> tiles;
  // Each tile set holds just its minimum, so only the glb count decides whether loading succeeds.
  for (int s = 0; s < 6; s++) tiles.push_back({"FILE", dat_writer::pictures(tile_set_minimum(s))});
  std::string top = dat_writer::file_body({{"FILE", dat_writer::file_body(tiles)},
                                           {"FILE", dat_writer::pictures(5)},
                                           {"FILE", dat_writer::pictures(glb_pictures)},
                                           {"FILE", dat_writer::file_body({{"FILE", dat_writer::pictures(29)}})}});
  return std::string("slh.ALL.") + top;
}
}  // namespace

TEST_F(ImageSets, GraphicsLoaderNamesWhatIsMissingInsteadOfCrashing) {
  testsupport::enter_empty_dir();
  testsupport::write_file("full.dat", graphics_file(27));
  testsupport::write_file("short.dat", graphics_file(20));
  const std::string full = testsupport::read_file("full.dat");
  // Cut at half its length, so the file ends inside some object.
  testsupport::write_file("truncated.dat", full.substr(0, full.size() / 2));
  testsupport::write_file("garbage.dat", "slh.ALL.\xff\xff\xff\xff not a datafile");

  // A file that cannot be found gets no reason after its name.
  EXPECT_EQ(load_graphics("missing.dat"), "Unable to load missing.dat");
  EXPECT_EQ(load_graphics("short.dat"), "Unable to load short.dat: the image set glb holds 20 pictures, 27 needed");
  // Truncated and garbage files are checked only for the start of their message.
  EXPECT_EQ(load_graphics("truncated.dat").rfind("Unable to load truncated.dat", 0), 0u);
  EXPECT_EQ(load_graphics("garbage.dat").rfind("Unable to load garbage.dat", 0), 0u);

  // "-" is the success value.
  ASSERT_EQ(load_graphics("full.dat"), "-");
  EXPECT_EQ(glb.count, 27);
  EXPECT_EQ(mouse.count, 5);
  EXPECT_EQ(explode1.count, 29);
  EXPECT_EQ(shoal.count, tile_set_minimum(3));
  // TearDown does not cover these three sets.
  for (bitmapdat* s : {&mouse, &glb, &explode1}) s->destroy();
}

TEST_F(ImageSets, UnitLoaderRejectsAShortUnitSet) {
  testsupport::enter_empty_dir();
  std::vector<std::pair<std::string, std::string>> colours;
  for (int c = 0; c < 4; c++) {
    std::vector<std::pair<std::string, std::string>> types;
    // Four colours of 18 types with 12 pictures each, except type 8 of colour 2, which has 8. The
    // loader names that slot "units[2] Infantry".
    for (int t = 0; t < 18; t++) types.push_back({"FILE", dat_writer::pictures(t == 8 && c == 2 ? 8 : 12)});
    colours.push_back({"FILE", dat_writer::file_body(types)});
  }
  testsupport::write_file("units.dat", "slh.ALL." + dat_writer::file_body(colours));
  EXPECT_EQ(load_unit_graphics("units.dat"),
            "Unable to load units.dat: the image set units[2] Infantry holds 8 pictures, 12 needed");
}

#include "core/datafilecheck.h"

namespace {
std::string fixture(const std::string& name) {
  // Damaged fixtures are read from the source tree, not from the empty working directory.
  return testsupport::read_file(std::string(DORVANE_SOURCE_DIR) + "/tests/fixtures/damaged/" + name);
}
}  // namespace

TEST_F(ImageSets, DatafileCheckFindsDamageAllegroWouldReadPast) {
  testsupport::enter_empty_dir();
  const std::string good = graphics_file(27);
  testsupport::write_file("good.dat", good);
  // An empty string means no damage was found.
  EXPECT_EQ(check_datafile("good.dat"), "");
  EXPECT_EQ(check_datafile("absent.dat"), "the file cannot be opened");
  struct row {
    std::string bytes, want;
  };
  std::string bad_size = good;
  // The first picture's height, made larger than its rows: first object of
  // the tile sets' first set: magic 8 + count 4 + NAME prop 13 + header 12 +
  // count 4 + prop 13 + header 12 + count 4 + prop 13 + header 12 + bits 2 + width 2.
  const size_t height_at = 8 + 4 + 13 + 12 + 4 + 13 + 12 + 4 + 13 + 12 + 4;
  bad_size[height_at] = 0x7f;
  // Each row pairs file bytes with the first problem expected; the all-ones count is reported as
  // 4294967295, and dropping the last byte of a good file leaves an object unfinished.
  const row rows[] = {
      {"", "not a datafile"},
      {"slh!ALL.", "a packed datafile, which the game does not read"},
      {"slh.ALL.", "the file ends inside an object count"},
      {"slh.ALL.\xff\xff\xff\xff", "an object count of 4294967295 beyond the file's size"},
      {good.substr(0, good.size() - 1), "the file ends inside an object"},
      {bad_size, "a picture of 32 x 32544 whose size does not match"},
      // Each once made the library's loader free twice or read out of bounds.
      {fixture("datafile-rle-pal-double-free.dat"), "an object of type 'RLE ', which the game does not use"},
      {fixture("datafile-font-double-free.dat"), "an object of type 'FONT', which the game does not use"},
      {fixture("datafile-rle-out-of-bounds.dat"), "an object of type 'RLE ', which the game does not use"},
      {std::string("slh.ALL.\0\0\0\1SAMP\0\0\0\4\0\0\0\4\0\0\0\0", 24),
       "an object of type 'SAMP', which the game does not use"},
      {std::string("slh.ALL.\0\0\0\1\1\2\3\4\0\0\0\0\0\0\0\0", 24),
       "an object of type 0x01020304, which the game does not use"},
      {std::string("slh.ALL.\0\0\0\1BMP \0\0\0\6\0\0\0\6\0\x18\0\0\0\x05", 30), "a picture of 0 x 5 pixels"},
  };
  // Every row overwrites the same bad.dat before it is checked.
  for (const row& r : rows) {
    testsupport::write_file("bad.dat", r.bytes);
    EXPECT_EQ(check_datafile("bad.dat"), r.want) << r.bytes.size() << " bytes";
  }
}
