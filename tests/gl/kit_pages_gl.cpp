// The drawing kit's texture pages in a real GL window (Mesa under Xvfb).  A
// page of bitmaps makes its image from the pictures' own pixels to upload it
// and lets go of it once the texture holds it; every picture must still show
// itself after a new GL context, after a change to one picture of an
// uploaded page and after more pictures join a page already drawn.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kit/ol.h"
#include "support/gl_window.h"
#include "kit/ol_internal.h"

namespace {

void open_window() { testsupport::open_gl_window(); }

// A w x h picture of one colour (0xRRGGBB) with a transparent (magenta) left column.
std::unique_ptr<ol::Bitmap> picture(int w, int h, int rgb) {
  BITMAP* b = create_bitmap_ex(32, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      putpixel(b, x, y, x == 0 ? makecol32(255, 0, 255) : makecol32(rgb >> 16, (rgb >> 8) & 255, rgb & 255));
  auto bmp = std::make_unique<ol::Bitmap>();
  EXPECT_TRUE(bmp->Load(b, ol::CONVERT_MAGIC_PINK));
  destroy_bitmap(b);
  return bmp;
}

int colour_of(int i) { return (40 + i * 20) << 16 | (220 - i * 15) << 8 | (i * 37 % 200 + 30); }

std::string hex(uint32_t c) {
  char s[16];
  std::snprintf(s, sizeof s, "%06x", c & 0xffffff);
  return s;
}

class KitPagesGl : public ::testing::Test {
 protected:
  void SetUp() override {
    open_window();
    ol::Canvas::SetToScreen();
    ol::Canvas::DisableClipping();
    ol::Settings::SetOrthographicProjection(640, 480);
    ol::Testing::StartAfresh();
    ol::Canvas::Fill(ol::Rgba::BLACK);
    for (int i = 0; i < 6; ++i) {
      own_.push_back(picture(20 + i, 24, colour_of(i)));
      pics_.push_back(own_.back().get());
    }
    ol::Bitmap::ShareTexture(pics_);
  }

  // Each picture at (60 i, 40), then the frame as 0xRRGGBB values.
  void draw_row(const std::vector<ol::Bitmap*>& pics, int y = 40) {
    for (size_t i = 0; i < pics.size(); ++i) pics[i]->Blit((float)(60 * i), (float)y);
  }
  void grab() {
    int w = 0, h = 0;
    ASSERT_TRUE(ol::Canvas::ReadPixels(frame_, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
  }
  uint32_t at(int x, int y) const {
    const uint8_t* p = &frame_[((size_t)y * 640 + x) * 4];
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
  }
  // Every picture of the row shows its colour inside, black in its
  // transparent column and nothing of a neighbour right of it.
  void expect_row(const std::vector<ol::Bitmap*>& pics, const std::vector<int>& colours, int y = 40) {
    grab();
    for (size_t i = 0; i < pics.size(); ++i) {
      const int x = 60 * (int)i, w = pics[i]->Width();
      EXPECT_EQ(hex(at(x + 1, y)), hex(colours[i])) << "picture " << i << " top left";
      EXPECT_EQ(hex(at(x + w - 1, y + pics[i]->Height() - 1)), hex(colours[i])) << "picture " << i << " bottom right";
      EXPECT_EQ(hex(at(x, y + 5)), hex(0)) << "picture " << i << " transparent column";
      EXPECT_EQ(hex(at(x + w, y + 5)), hex(0)) << "picture " << i << " right of it";
    }
  }
  std::vector<int> colours(int n) const {
    std::vector<int> c;
    for (int i = 0; i < n; ++i) c.push_back(colour_of(i));
    return c;
  }
  std::vector<std::unique_ptr<ol::Bitmap>> own_;
  std::vector<ol::Bitmap*> pics_;
  std::vector<uint8_t> frame_;
};

TEST_F(KitPagesGl, ASharedPageLetsGoOfItsImageOnceTheTextureHoldsIt) {
  const auto page = pics_[0]->gpu()->page;
  ASSERT_TRUE(page);
  for (ol::Bitmap* b : pics_) EXPECT_EQ(b->gpu()->page, page) << "one page for the set";
  EXPECT_TRUE(page->pixels.empty()) << "nothing made before the first draw";
  draw_row(pics_);
  expect_row(pics_, colours(6));
  ol::Canvas::Refresh();
  // The next draw finds the texture up to date.
  ol::Canvas::Fill(ol::Rgba::BLACK);
  draw_row(pics_);
  EXPECT_TRUE(page->pixels.empty()) << "the page's image is let go after the upload";
  expect_row(pics_, colours(6));
  // The pictures keep their own pixels.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(pics_[i]->Pixels().size(), (size_t)pics_[i]->Width() * 24 * 4);
    EXPECT_EQ(pics_[i]->GetPixelPacked(5, 5), 0xff000000u | (uint32_t)colour_of(i)) << i;
    EXPECT_EQ(pics_[i]->GetPixelPacked(0, 5), 0u) << i;
  }
}

TEST_F(KitPagesGl, SharedPicturesAreDrawnAgainUnderANewContext) {
  draw_row(pics_);
  ol::Canvas::Refresh();
  draw_row(pics_);
  ol::Canvas::Refresh();
  ASSERT_TRUE(pics_[0]->gpu()->page->pixels.empty());
  // A new mode is a new context: every texture is gone and is made again
  // from the pictures.
  ASSERT_TRUE(ol::Setup::SetupScreen(640, 480, false, 32, 8, 0));
  ol::Settings::SetOrthographicProjection(640, 480);
  ol::Canvas::Fill(ol::Rgba::BLACK);
  draw_row(pics_);
  expect_row(pics_, colours(6));
  // Turned a quarter about its centre, a picture samples its edges: the
  // page's gutters are transparent again.
  ol::Canvas::Fill(ol::Rgba::BLACK);
  pics_[2]->BlitRotated(300, 300, 1.5707964f);
  pics_[3]->BlitStretched(100, 300, 44, 48);
  grab();
  const int w = pics_[2]->Width(), h = 24;
  const int cx = 300 + w / 2, cy = 300 + h / 2;
  EXPECT_EQ(hex(at(cx, cy)), hex(colour_of(2)));
  EXPECT_EQ(hex(at(cx + h / 2 + 1, cy)), hex(0)) << "nothing past the turned picture";
  EXPECT_EQ(hex(at(cx, cy + w / 2 + 1)), hex(0));
  EXPECT_EQ(hex(at(143, 320)), hex(colour_of(3)));
  EXPECT_EQ(hex(at(144, 320)), hex(0)) << "nothing past the stretched picture";
  EXPECT_EQ(hex(at(120, 348)), hex(0));
}

TEST_F(KitPagesGl, PicturesJoiningAPageAlreadyDrawnShowAndTheOthersStay) {
  draw_row(pics_);
  ol::Canvas::Refresh();
  // Pictures that fit beside the others, then ones that make the page
  // taller, each time while draws from the page are still batched.
  for (int h : {10, 200}) {
    ol::Canvas::Fill(ol::Rgba::BLACK);
    draw_row(pics_);
    ASSERT_TRUE(pics_[0]->gpu()->page->pixels.empty());
    const int height_before = pics_[0]->gpu()->page->h;
    std::vector<std::unique_ptr<ol::Bitmap>> more;
    std::vector<ol::Bitmap*> more_pics;
    std::vector<int> more_colours;
    for (int i = 0; i < 4; ++i) {
      more_colours.push_back(0x102030 * (i + 2) + h);
      more.push_back(picture(12, h, more_colours.back()));
      more_pics.push_back(more.back().get());
    }
    ol::Bitmap::ShareTexture(more_pics);
    EXPECT_EQ(more_pics[0]->gpu()->page, pics_[0]->gpu()->page) << "the open page takes them";
    EXPECT_EQ(pics_[0]->gpu()->page->h > height_before, h == 200) << h;
    expect_row(pics_, colours(6));
    ol::Canvas::Fill(ol::Rgba::BLACK);
    draw_row(pics_);
    draw_row(more_pics, 100);
    expect_row(pics_, colours(6));
    expect_row(more_pics, more_colours, 100);
    ol::Canvas::Refresh();
  }
}

TEST_F(KitPagesGl, AChangedPictureOnAnUploadedPageShowsTheChange) {
  ol::Bitmap target(16, 16);
  std::vector<ol::Bitmap*> with_target = pics_;
  with_target.push_back(&target);
  ol::Bitmap::ShareTexture({&target});
  ASSERT_EQ(target.gpu()->page, pics_[0]->gpu()->page);
  draw_row(with_target);
  ol::Canvas::Refresh();
  ol::Canvas::Fill(ol::Rgba::BLACK);
  draw_row(with_target);
  ol::Canvas::Refresh();
  ASSERT_TRUE(pics_[0]->gpu()->page->pixels.empty());

  // The screen copied into it, then drawn into as a render target.
  ol::Canvas::Fill(ol::Rgba::BLACK);
  ol::Rect(500, 400, 16, 16).Draw(ol::Rgba(0, 0, 255, 255));
  target.CopyFromScreen(500, 400);
  EXPECT_EQ(target.GetPixelPacked(8, 8), 0xff0000ffu);
  ol::Canvas::Fill(ol::Rgba::BLACK);
  draw_row(with_target);
  std::vector<int> expected = colours(6);
  grab();
  EXPECT_EQ(hex(at(360 + 8, 48)), hex(0x0000ff)) << "the copy of the screen is drawn";
  expect_row(pics_, expected);

  ol::Canvas::SetTo(target);
  ol::Settings::SetOrthographicProjection(16, 16);
  ol::Rect(0, 0, 8, 16).Draw(ol::Rgba(255, 0, 0, 255));
  ol::Canvas::Refresh();
  ol::Canvas::SetToScreen();
  ol::Settings::SetOrthographicProjection(640, 480);
  ol::Canvas::Fill(ol::Rgba::BLACK);
  draw_row(with_target);
  grab();
  EXPECT_EQ(hex(at(360 + 2, 48)), hex(0xff0000)) << "what was drawn into it is drawn";
  EXPECT_EQ(hex(at(360 + 12, 48)), hex(0x0000ff));
  expect_row(pics_, expected);
}

TEST_F(KitPagesGl, ScreenSizedPicturesKeepAPageOfTheirOwn) {
  auto big = picture(640, 480, 0x336699);
  auto logo = picture(400, 96, 0x996633);
  ol::Bitmap::ShareTexture({big.get(), logo.get(), pics_[0]});
  EXPECT_FALSE(big->gpu()->page) << "not put on a shared page";
  EXPECT_EQ(logo->gpu()->page, pics_[0]->gpu()->page);
  big->Blit(0, 0);
  logo->Blit(100, 300);
  draw_row(pics_);
  grab();
  ASSERT_TRUE(big->gpu()->page);
  EXPECT_NE(big->gpu()->page, pics_[0]->gpu()->page);
  EXPECT_EQ(hex(at(1, 479)), hex(0x336699));
  EXPECT_EQ(hex(at(639, 0)), hex(0x336699));
  EXPECT_EQ(hex(at(0, 200)), hex(0)) << "its transparent column";
  EXPECT_EQ(hex(at(101, 300)), hex(0x996633));
  EXPECT_EQ(hex(at(499, 395)), hex(0x996633));
  EXPECT_EQ(hex(at(500, 395)), hex(0x336699));
  EXPECT_EQ(hex(at(61, 40)), hex(colour_of(1)));
  ol::Canvas::Refresh();
  big->Blit(0, 0);
  EXPECT_TRUE(big->gpu()->page->pixels.empty()) << "its page lets go of its image too";
}

}  // namespace
