// The game's own art as start-up loads it: every tile, unit, pointer and
// explosion picture shares one texture page, so a battlefield of them in any
// order is drawn in a few draw calls whatever was drawn or shared before.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "core/dorvane.h"
#include "kit/ol_internal.h"
#include "presentation/draw.h"
#include "support/gl_window.h"

namespace {

TEST(ArtPagesGl, TheGamesArtSharesOnePageAndBatches) {
  testsupport::open_game_screen();
  ol::Testing::StartAfresh();
  ASSERT_EQ(load_graphics(DORVANE_GAME_DIR "/data/dorvane.dat"), "-");
  ASSERT_EQ(load_unit_graphics(DORVANE_GAME_DIR "/data/units.dat"), "-");

  std::vector<const bitmapdat*> sets = {&land, &river, &sea, &shoal, &buildings, &special, &mouse, &glb, &explode1};
  for (auto& side : units)
    for (const bitmapdat& u : side) sets.push_back(&u);
  std::set<const ol::detail::Page*> pages;
  std::vector<ol::Bitmap*> all;
  int own_pages = 0;
  for (const bitmapdat* s : sets)
    for (ol::Bitmap* b : s->bitmaps) {
      ASSERT_TRUE(b->IsValid());
      // Backgrounds keep a page of their own: one is drawn a frame.
      if ((long)b->Width() * b->Height() > 256L * 256) {
        ++own_pages;
        continue;
      }
      ASSERT_TRUE(b->gpu()->page) << b->Width() << " x " << b->Height() << " picture shares no page";
      pages.insert(b->gpu()->page.get());
      all.push_back(b);
    }
  ASSERT_EQ(pages.size(), 1u) << "the game's art is split over pages";
  const ol::detail::Page& p = **pages.begin();
  std::printf("art: %zu pictures on one %d x %d page, %d on pages of their own\n", all.size(), p.w, p.h, own_pages);

  // Pictures of every set in turn, the opaque ones (ground) first and then
  // the rest over them, as a battlefield draws its tiles and then its units:
  // one batch for each.
  std::vector<ol::Bitmap*> order;
  for (int opaque = 1; opaque >= 0; --opaque)
    for (size_t i = 0; i < all.size(); ++i) {
      ol::Bitmap* b = all[(i * 97) % all.size()];
      if (b->gpu()->opaque == (opaque == 1)) order.push_back(b);
    }
  ol::Canvas::SetToScreen();
  ol::Canvas::DisableClipping();
  for (int frame = 0; frame < 2; ++frame) {
    ol::Canvas::Fill(ol::Rgba::BLACK);
    for (size_t i = 0; i < order.size(); ++i) {
      ol::Bitmap* b = order[i];  // wholly inside the screen
      b->Blit((float)(i * 7 % (641 - b->Width())), (float)(i * 13 % (481 - b->Height())));
    }
    ol::Canvas::Refresh();
    EXPECT_LE(ol::Canvas::DrawCallsLastFrame(), 3) << "frame " << frame;
  }
}

}  // namespace
