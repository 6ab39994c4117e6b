// The drawing kit without a window: picture files, pixel access, text
// measurement, and drawing calls that must do nothing when no GL context exists.
#include <allegro.h>
#include <loadpng.h>
#include <jpgalleg.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/ol.h"
#include "support/testdir.h"

namespace {

// Channels on a 0-255 scale.
struct Px {
  int r, g, b;
};

// A 3 x 2 picture: magenta, red, green on top; blue, white, black below
// (colours every depth holds exactly).
const Px kPicture[2][3] = {{{255, 0, 255}, {255, 0, 0}, {0, 255, 0}},
                           {{0, 0, 255}, {255, 255, 255}, {0, 0, 0}}};

// makecol_depth packs each colour in the layout of the requested depth, so one table serves 16-,
// 24- and 32-bit pictures.
BITMAP* make_picture(int depth) {
  BITMAP* b = create_bitmap_ex(depth, 3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      putpixel(b, x, y, makecol_depth(depth, kPicture[y][x].r, kPicture[y][x].g, kPicture[y][x].b));
  return b;
}

// Every pixel as the picture says; magenta transparent only when asked for.
void expect_picture(const ol::Bitmap& bmp, bool pink_transparent) {
  ASSERT_TRUE(bmp.IsValid());
  ASSERT_EQ(bmp.Width(), 3);
  ASSERT_EQ(bmp.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const Px& p = kPicture[y][x];
      bool magenta = p.r == 255 && p.g == 0 && p.b == 255;
      // Expected pixels pack as 0xAARRGGBB with full alpha; red gives 0xFFFF0000. For a
      // transparent magenta pixel only the alpha byte is compared, so its colour bytes may hold
      // anything.
      uint32_t want = magenta && pink_transparent
                          ? 0u
                          : 0xFF000000u | (uint32_t)p.r << 16 | (uint32_t)p.g << 8 | (uint32_t)p.b;
      uint32_t got = bmp.GetPixelPacked(x, y);
      if (magenta && pink_transparent) {
        EXPECT_EQ(got >> 24, 0u) << "magenta at " << x << "," << y << " must be transparent";
      } else {
        EXPECT_EQ(got, want) << "pixel " << x << "," << y;
      }
    }
}

// Every file test gets headless Allegro and a fresh empty directory, so files written in one test
// are unseen by the next.
class KitContractFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::headless_allegro();
    testsupport::enter_empty_dir();
  }
};

TEST_F(KitContractFiles, LoadsEachFormatWithMagentaTransparent) {
  BITMAP* pic = make_picture(24);
  // save_bitmap picks the format from the extension.
  ASSERT_EQ(save_bitmap("pic.bmp", pic, nullptr), 0);
  // Written straight through loadpng, so only the kit's own registration
  // can make load-by-extension find it.
  ASSERT_EQ(save_png("pic.png", pic, nullptr), 0);
  ASSERT_EQ(save_bitmap("pic.pcx", pic, nullptr), 0);
  ASSERT_EQ(save_bitmap("pic.tga", pic, nullptr), 0);
  // A flat 16 x 8 colour; JPEG only keeps it approximately, so channels are compared within 8 of
  // 255.
  BITMAP* photo = create_bitmap_ex(24, 16, 8);
  clear_to_color(photo, makecol_depth(24, 200, 100, 50));
  ASSERT_EQ(save_jpg("photo.jpg", photo, nullptr), 0);
  destroy_bitmap(photo);
  destroy_bitmap(pic);

  // JPEG is lossy: its size and about its colour.
  ol::Bitmap jpg;
  // Flag 0 asks for no magic-pink conversion.
  ASSERT_TRUE(jpg.Load("photo.jpg", 0));
  EXPECT_EQ(jpg.Width(), 16);
  EXPECT_EQ(jpg.Height(), 8);
  ol::Rgba c = jpg.GetPixel(8, 4);
  // GetPixel channels are 0.0-1.0 floats, so they are scaled back to 0-255 before comparing.
  EXPECT_NEAR(c.r * 255, 200, 8);
  EXPECT_NEAR(c.g * 255, 100, 8);
  EXPECT_NEAR(c.b * 255, 50, 8);
  EXPECT_EQ(c.a, 1.0f);

  // Each lossless format is loaded twice, once with CONVERT_MAGIC_PINK and once without, and must
  // match the table both times.
  for (const char* name : {"pic.bmp", "pic.png", "pic.pcx", "pic.tga"}) {
    SCOPED_TRACE(name);
    ol::Bitmap pink, plain;
    ASSERT_TRUE(pink.Load(name, ol::CONVERT_MAGIC_PINK));
    expect_picture(pink, true);
    ASSERT_TRUE(plain.Load(name, 0));
    expect_picture(plain, false);
  }
}

TEST_F(KitContractFiles, AllegroBitmapsLoadOpaqueWhateverTheirAlphaByte) {
  // 32-bit Allegro pictures carry 0 in the alpha byte; 16-bit ones have none.
  for (int depth : {32, 24, 16}) {
    SCOPED_TRACE(depth);
    BITMAP* pic = make_picture(depth);
    ol::Bitmap pink, plain;
    // Loads straight from the in-memory BITMAP, so the source's missing or zero alpha byte must
    // still come out opaque.
    ASSERT_TRUE(pink.Load(pic, ol::CONVERT_MAGIC_PINK));
    expect_picture(pink, true);
    ASSERT_TRUE(plain.Load(pic, 0));
    expect_picture(plain, false);
    destroy_bitmap(pic);
  }
}

TEST_F(KitContractFiles, MissingOrDamagedFilesFailCleanly) {
  // A valid PNG signature followed by 40 filler bytes; then a BMP header followed by text; then a
  // zero-length file.
  testsupport::write_file("damaged.png", std::string("\x89PNG\r\n\x1a\n") + std::string(40, '\x07'));
  testsupport::write_file("damaged.bmp", "BM\x10\x00\x00\x00 not really a bitmap");
  testsupport::write_file("empty.bmp", "");
  for (const char* name : {"absent.png", "damaged.png", "damaged.bmp", "empty.bmp"}) {
    SCOPED_TRACE(name);
    ol::Bitmap b;
    // A failed load must also leave the bitmap invalid, not half-filled.
    EXPECT_FALSE(b.Load(name, ol::CONVERT_MAGIC_PINK));
    EXPECT_FALSE(b.IsValid());
  }
  ol::Bitmap none;
  EXPECT_FALSE(none.Save("never.png")) << "an unloaded bitmap has nothing to save";
}

TEST_F(KitContractFiles, SavedPngLoadsBackWithTheSameColours) {
  BITMAP* pic = make_picture(32);
  ol::Bitmap a;
  // The source is destroyed right after loading; the later saves work from the pixels ol::Bitmap
  // keeps itself.
  ASSERT_TRUE(a.Load(pic, 0));
  destroy_bitmap(pic);
  // One round trip through PNG and one through BMP; both must keep every colour exactly.
  for (const char* name : {"copy.png", "copy.bmp"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(a.Save(name));
    ol::Bitmap b;
    ASSERT_TRUE(b.Load(name, 0));
    expect_picture(b, false);
  }
}

TEST_F(KitContractFiles, EmptyBitmapAndDestroy) {
  ol::Bitmap unloaded;
  EXPECT_FALSE(unloaded.IsValid());
  EXPECT_EQ(unloaded.Width(), 0);

  ol::Bitmap empty(5, 4);
  ASSERT_TRUE(empty.IsValid());
  EXPECT_EQ(empty.Width(), 5);
  EXPECT_EQ(empty.Height(), 4);
  // Four bytes per pixel: 5 * 4 * 4 = 80.
  EXPECT_EQ(empty.Pixels().size(), 5u * 4u * 4u);
  EXPECT_EQ(empty.GetPixelPacked(4, 3), 0u) << "a new bitmap is transparent black";

  BITMAP* pic = make_picture(32);
  ol::Bitmap loaded;
  ASSERT_TRUE(loaded.Load(pic, 0));
  destroy_bitmap(pic);
  ol::Rgba red = loaded.GetPixel(1, 0);
  EXPECT_EQ(red, ol::Rgba(255, 0, 0, 255));
  loaded.Destroy();
  EXPECT_FALSE(loaded.IsValid());
  EXPECT_EQ(loaded.Width(), 0);
  EXPECT_EQ(loaded.Height(), 0);
}

// Five bitmaps of widths 8 to 12 share one texture; each must keep its own size and colour, e.g. i
// = 2 gives 0xFF14141E.
TEST_F(KitContractFiles, SharingATextureKeepsEveryBitmapsPixels) {
  std::vector<ol::Bitmap*> set;
  for (int i = 0; i < 5; ++i) {
    set.push_back(new ol::Bitmap);
    BITMAP* b = create_bitmap_ex(32, 8 + i, 6);
    clear_to_color(b, makecol32(10 * i, 20, 30));
    ASSERT_TRUE(set.back()->Load(b, 0));
    destroy_bitmap(b);
  }
  ol::Bitmap::ShareTexture(set);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(set[i]->Width(), 8 + i);
    EXPECT_EQ(set[i]->GetPixelPacked(3, 3), 0xFF000000u | (uint32_t)(10 * i) << 16 | 20u << 8 | 30u);
  }
  // The bitmaps were created with new and are owned here.
  for (ol::Bitmap* b : set) delete b;
}

TEST(KitContractColour, ConstructorsAgree) {
  testsupport::headless_allegro();
  // At 32-bit depth, makecol packs 8-bit channels for the first case.
  ASSERT_EQ(get_color_depth(), 32);
  struct Case {
    ol::Rgba got;
    float r, g, b, a;
  } cases[] = {
      {ol::Rgba(makecol(255, 102, 0), 51), 1.0f, 0.4f, 0.0f, 0.2f},
      {ol::Rgba(255, 102, 0, 51), 1.0f, 0.4f, 0.0f, 0.2f},
      {ol::Rgba(1.0, 0.4, 0.0, 0.2), 1.0f, 0.4f, 0.0f, 0.2f},
      {ol::Rgba(0, 255, 0), 0.0f, 1.0f, 0.0f, 1.0f},
      {ol::Rgba::BLACK, 0, 0, 0, 1},
      {ol::Rgba::WHITE, 1, 1, 1, 1},
      {ol::Rgba::INVISIBLE, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.got.r, c.r, 1e-6);
    EXPECT_NEAR(c.got.g, c.g, 1e-6);
    EXPECT_NEAR(c.got.b, c.b, 1e-6);
    EXPECT_NEAR(c.got.a, c.a, 1e-6);
  }
}

class KitContractText : public ::testing::Test {
 protected:
  // Runs in a copy of the game files so data/rock.ttf resolves relative to the working directory.
  void SetUp() override { testsupport::enter_game_copy(); }
};

TEST_F(KitContractText, MeasuresWithoutAWindow) {
  ol::TextRenderer normal, big;
  ASSERT_TRUE(normal.Load("data/rock.ttf", 12, 10, ol::Rgba::BLACK, 0, true));
  ASSERT_TRUE(big.Load("data/rock.ttf", 20, 20, ol::Rgba::BLACK, 0, true));
  ASSERT_TRUE(normal.IsValid());

  EXPECT_GT(normal.Width("a"), 0);
  EXPECT_GT(normal.Height("a"), 0);
  EXPECT_GE(normal.Width("ab"), normal.Width("a"));
  EXPECT_GT(normal.Width("Headquarters"), normal.Width("HQ"));
  EXPECT_GT(big.Width("Headquarters"), normal.Width("Headquarters"));
  EXPECT_GT(big.Height("A"), normal.Height("A"));

  // Lines: the widest decides the width, each line adds one line height.
  EXPECT_EQ(normal.Height("one\ntwo"), 2 * normal.Height("one"));
  EXPECT_EQ(normal.Height("x\ny\nz"), 3 * normal.Height("x"));
  EXPECT_EQ(normal.Width("short\na much longer line"), normal.Width("a much longer line"));
  EXPECT_EQ(normal.Height("a"), normal.Height("Wg|"))
      << "the height is the line height, not the ink of these letters";

  // Word wrapping adds up words and spaces measured apart: the width of a
  // line must be exactly that sum, or wrapped lines overrun their box.
  EXPECT_EQ(big.Width("Tank moves"), big.Width("Tank") + big.Width(" ") + big.Width("moves"));
  EXPECT_EQ(normal.Width("abcabc"), 2 * normal.Width("abc"));
}

// The ink box, measured without a window: letters rise the letter height
// above the baseline and descenders hang below it; a second line's ink is a
// line height lower; blank text and an unloaded font ink nothing.
TEST_F(KitContractText, InkBoxFollowsTheGlyphsAndTheLines) {
  ol::TextRenderer font;
  int l, t, r, b;
  // An unloaded font reports no ink and a letter height of 0.
  EXPECT_FALSE(font.InkBox("abc", l, t, r, b));
  EXPECT_EQ(font.LetterHeight(), 0);
  ASSERT_TRUE(font.Load("data/rock.ttf", 12, 10, ol::Rgba::BLACK, 0, true));
  const int h = font.LetterHeight();
  EXPECT_GE(h, 7);
  EXPECT_LE(h, 10) << "a 10-pixel font";
  EXPECT_FALSE(font.InkBox("", l, t, r, b));
  EXPECT_FALSE(font.InkBox("   ", l, t, r, b));
  // After the all-space call the four outputs are zeroed.
  EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({0, 0, 0, 0}));

  int ml, mt, mr, mb;
  ASSERT_TRUE(font.InkBox("mum", ml, mt, mr, mb));
  EXPECT_EQ(mb, 0) << "letters without descenders end on the baseline";
  // y grows downward from the baseline, so a top above it is negative.
  EXPECT_LT(mt, 0);
  EXPECT_GE(-mt, h - 3);
  ASSERT_TRUE(font.InkBox("Ahijk", l, t, r, b));
  EXPECT_EQ(-t, h) << "the tallest letter sets the letter height";
  ASSERT_TRUE(font.InkBox("gp", l, t, r, b));
  EXPECT_GE(b, 2) << "descenders hang below the baseline";
  EXPECT_LE(r, font.Width("gp") + 1);

  // A second line keeps the first line's top and moves the bottom down by one line height.
  ASSERT_TRUE(font.InkBox("mum\nmum", l, t, r, b));
  EXPECT_EQ(t, mt);
  EXPECT_EQ(b, mb + font.Height("mum"));
  ASSERT_TRUE(font.InkBox("  mum", l, t, r, b));
  // The left edge shifts right by the measured width of the leading spaces.
  EXPECT_EQ(l, ml + font.Width("  ")) << "leading spaces move the ink along";
}

TEST_F(KitContractText, ColourAndFailures) {
  ol::TextRenderer font;
  EXPECT_FALSE(font.IsValid());
  EXPECT_EQ(font.Width("abc"), 0);
  // Colour is stored even while no font is loaded.
  font.SetColor(ol::Rgba(1, 2, 3, 4));
  EXPECT_EQ(font.GetColor(), ol::Rgba(1, 2, 3, 4)) << "an unloaded font keeps its colour too";
  // Both a missing file and one holding text fail to load and leave the font invalid.
  EXPECT_FALSE(font.Load("data/no-such-font.ttf", 12, 10));
  EXPECT_FALSE(font.IsValid());
  testsupport::write_file("broken.ttf", "not a font at all");
  EXPECT_FALSE(font.Load("broken.ttf", 12, 10));

  ASSERT_TRUE(font.Load("data/rock.ttf", 12, 10, ol::Rgba(10, 20, 30, 255)));
  EXPECT_EQ(font.GetColor(), ol::Rgba(10, 20, 30, 255));
  font.SetColor(ol::Rgba::WHITE);
  EXPECT_EQ(font.GetColor(), ol::Rgba::WHITE);
}

// With no window every drawing call is a no-op: nothing crashes, no pixel
// changes, and no frame pretends to exist.
TEST(KitContractHeadless, DrawingWithoutAContextDoesNothing) {
  testsupport::headless_allegro();
  testsupport::enter_game_copy();
  // No screen exists, so each call below must do nothing.
  ASSERT_FALSE(ol::Setup::IsScreenSetUp());
  ol::Bitmap pic(4, 4), target(8, 8);
  ol::TextRenderer font;
  ASSERT_TRUE(font.Load("data/rock.ttf", 12, 10));

  ol::Settings::SetOrthographicProjection(640, 480);
  ol::Settings::SetPointSize(2);
  ol::Canvas::SetTo(target);
  ol::Canvas::Fill(ol::Rgba::WHITE);
  ol::Rect(0, 0, 8, 8).Draw(ol::Rgba::WHITE);
  ol::Canvas::Refresh();
  ol::Canvas::SetToScreen();
  // target started all zero, as new bitmaps do, and the Fill and Rect aimed at it must not have
  // changed it.
  for (size_t i = 0; i < target.Pixels().size(); ++i) ASSERT_EQ(target.Pixels()[i], 0) << i;

  ol::Canvas::Fill(ol::Rgba::BLACK);
  ol::Canvas::SetClipping(10, 10, 100, 100);
  pic.Blit(1, 2, 0.5f);
  pic.Blit(1, 2, ol::TintMode(ol::Rgba(255, 0, 0, 128)), 1.0f);
  pic.Blit(1, 2, ol::FlippedMode(0));
  pic.Blit(1, 2, ol::ClippedMode(1, 0, 2, 4));
  pic.BlitRotated(5, 5, 1.0f);
  pic.BlitRotated(5, 5, 1.0f, ol::TintMode(ol::Rgba::WHITE));
  pic.BlitStretched(5, 5, 40, 40);
  ol::Bitmap::ShareTexture({&pic});
  pic.Blit(3, 3);
  ol::Rect(1, 1, 5, 5).Draw(ol::Rgba::WHITE, ol::Rgba::BLACK, ol::Rgba::WHITE, ol::Rgba::BLACK);
  ol::Rect(1, 1, 5, 5, 1, 2, 8).DrawOutline(ol::Rgba::WHITE);
  ol::Circle(ol::Vec2D(50, 50), 10).Draw(ol::Rgba::WHITE);
  ol::Circle(ol::Vec2D(50, 50), 10).DrawDisk(ol::Rgba::WHITE, ol::Rgba::BLACK, 0);
  ol::Line(0, 0, 10, 10).Draw(ol::Rgba::WHITE);
  ol::Point(3, 3).Draw(ol::Rgba::WHITE);
  ol::LineStrip strip;
  strip.AddToEnd(ol::Vec2D(0, 0));
  strip.AddToEnd(ol::Vec2D(10, 0));
  strip.Draw(ol::Rgba::WHITE, ol::Rgba::BLACK);
  font.Print("text", 10, 10);
  font.Print("wrapped text here", 10, 10, 30, 0);
  ol::Canvas::DisableClipping();
  ol::Settings::RestoreOldProjection();
  ol::Canvas::Refresh();
  // Copying from a screen that does not exist leaves pic's zero pixels in place.
  pic.CopyFromScreen(0, 0);
  for (size_t i = 0; i < pic.Pixels().size(); ++i) ASSERT_EQ(pic.Pixels()[i], 0) << i;

  std::vector<uint8_t> frame;
  int w = -1, h = -1;
  // With no frame, reading pixels and saving a screenshot both fail, and no draw calls are
  // counted.
  EXPECT_FALSE(ol::Canvas::ReadPixels(frame, w, h));
  EXPECT_FALSE(ol::Canvas::Save("shot.png"));
  EXPECT_EQ(ol::Canvas::DrawCallsLastFrame(), 0);
}

}  // namespace
