// Whether a queued frame shows every text whole: measured with the game's
// own font, each string's ink lies on the 640 x 480 screen, inside the
// button it captions, and clear of every other string and of every button it
// does not caption.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "presentation/draw.h"

namespace layouttest {

// The two fonts the game loads at start-up, in `normal` and `big` while the
// object lives; an unloaded font measures nothing, as the other tests expect.
struct game_fonts {
  game_fonts() {
    loaded = normal.Load(DORVANE_GAME_DIR "/data/rock.ttf", 12, 10, ol::Rgba(0, 0, 0, 255), 0, true) &&
             big.Load(DORVANE_GAME_DIR "/data/rock.ttf", 20, 20, ol::Rgba(0, 0, 0, 255), 0, true);
    forget_measured_words();
  }
  ~game_fonts() {
    normal.Load(nullptr, 12, 10);
    big.Load(nullptr, 20, 20);
    forget_measured_words();
  }
  // The wrapping cache knows a text by its font object, which stays the same
  // when it is loaded or unloaded here: words measured before are dropped.
  static void forget_measured_words() { multiline_textout_ex(normal, "/GAMEOVER/", 0, 0, 0, 0, 1.0f); }
  bool loaded = false;
};

// A rectangle of screen pixels, right and bottom exclusive.
struct rect {
  int l = 0, t = 0, r = 0, b = 0;
  bool overlaps(const rect& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
  bool inside(const rect& o) const { return l >= o.l && r <= o.r && t >= o.t && b <= o.b; }
};
inline std::ostream& operator<<(std::ostream& os, const rect& k) {
  return os << "columns " << k.l << "-" << k.r - 1 << ", rows " << k.t << "-" << k.b - 1;
}

struct inked {
  std::string text;
  rect ink;
  bool caption = false;  // a boxed button's caption
  rect box;              // that button's box, as painted
};

// Every queued text that inks, in queue order.  A boxed button queues its
// rounded box and then its caption, which is how a caption is told apart.
inline std::vector<inked> queued_texts() {
  std::vector<inked> out;
  for (size_t k = 0; k < drawqueue.size(); k++) {
    const drawthing& d = drawqueue[k];
    inked t;
    if (!text_ink(d, t.ink.l, t.ink.t, t.ink.r, t.ink.b)) continue;
    t.text = d.text;
    if (k > 0 && drawqueue[k - 1].type == DQ_RECTROUNDED && d.type == DQ_TEXTOUT) {
      const drawthing& b = drawqueue[k - 1];
      t.caption = true;
      t.box = {b.x, b.y, b.x + b.w, b.y + b.h};
    }
    out.push_back(t);
  }
  return out;
}

// The boxes of every boxed button queued, captioned or not.
inline std::vector<rect> queued_button_boxes() {
  std::vector<rect> out;
  for (size_t k = 0; k + 1 < drawqueue.size(); k++)
    if (drawqueue[k].type == DQ_RECTROUNDED && drawqueue[k + 1].type == DQ_TEXTOUT) {
      const drawthing& b = drawqueue[k];
      out.push_back({b.x, b.y, b.x + b.w, b.y + b.h});
    }
  return out;
}

// The whole frame: texts on the screen, captions in their buttons, no text
// over another or over a button it does not caption.  `min_texts` guards
// against a screen that queued nothing to check.
inline void expect_whole(const std::string& screen, size_t min_texts) {
  const std::vector<inked> texts = queued_texts();
  ASSERT_GE(texts.size(), min_texts) << screen << ": too few texts queued to judge";
  const rect whole_screen{0, 0, 640, 480};
  for (const inked& t : texts) {
    EXPECT_TRUE(t.ink.inside(whole_screen)) << screen << ": \"" << t.text << "\" inks " << t.ink << ", off the screen";
    if (t.caption) {
      EXPECT_TRUE(t.ink.inside(t.box)) << screen << ": caption \"" << t.text << "\" inks " << t.ink
                                       << ", outside its button's " << t.box;
    }
  }
  for (size_t i = 0; i < texts.size(); i++)
    for (size_t j = i + 1; j < texts.size(); j++)
      EXPECT_FALSE(texts[i].ink.overlaps(texts[j].ink))
          << screen << ": \"" << texts[i].text << "\" (" << texts[i].ink << ") and \"" << texts[j].text << "\" ("
          << texts[j].ink << ") overlap";
  const std::vector<rect> buttons = queued_button_boxes();
  for (const inked& t : texts)
    for (const rect& b : buttons) {
      if (t.caption && b.l == t.box.l && b.t == t.box.t && b.r == t.box.r && b.b == t.box.b) continue;
      EXPECT_FALSE(t.ink.overlaps(b)) << screen << ": \"" << t.text << "\" (" << t.ink << ") runs onto the button at "
                                      << b;
    }
}

// The ink of the one queued text `text`; fails when it is not queued once.
inline rect ink_of(const std::string& text) {
  rect found;
  int n = 0;
  for (const inked& t : queued_texts())
    if (t.text == text) {
      found = t.ink;
      n++;
    }
  EXPECT_EQ(n, 1) << "\"" << text << "\" queued " << n << " times";
  return found;
}

}  // namespace layouttest
