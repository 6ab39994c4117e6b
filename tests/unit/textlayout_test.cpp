#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "presentation/draw.h"
#include "support/testdir.h"

namespace {
class TextLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsupport::headless_allegro();
    ASSERT_TRUE(font().Load(DORVANE_GAME_DIR "/data/rock.ttf", 12, 10, ol::Rgba(0, 0, 0, 255), 0, true));
  }
  static ol::TextRenderer& font() {
    static ol::TextRenderer f;
    return f;
  }
  void SetUp() override { drawqueue.clear(); }
  void TearDown() override { drawqueue.clear(); }

  // Lays the text out and returns the queued lines, checking that each is
  // plain text stacked under the previous one by that line's height.
  std::vector<std::string> lay_out(const std::string& text, int maxw) {
    drawqueue.clear();
    multiline_textout_ex(font(), text, 175, 270, maxw, makecol(0, 0, 0), 1.0f);
    std::vector<std::string> lines;
    int y = 270;
    for (const drawthing& d : drawqueue) {
      EXPECT_EQ(d.type, DQ_TEXTOUT);
      EXPECT_EQ(d.x, 175);
      EXPECT_EQ(d.y, y) << "line " << lines.size() << " of \"" << text << "\"";
      EXPECT_EQ(d.font, &font());
      y += font().Height(d.text);
      lines.push_back(d.text);
    }
    return lines;
  }
  static int w(const std::string& s) { return font().Width(s); }
};
using lines = std::vector<std::string>;
}  // namespace

TEST_F(TextLayout, WrapsAtSpacesBreakingBeforeAWordThatWouldReachTheWidth) {
  const int exact = w("aa") + w(" ") + w("bb");
  // Wide enough for "one two" and for "three four", too narrow for "one two three".
  const int sp = w(" ");
  const int pairs = std::max(sp + w("one") + w("two"), sp + w("three") + w("four")) + 1;
  ASSERT_LE(pairs, 2 * sp + w("one") + w("two") + w("three"));
  struct row {
    std::string text;
    int maxw;
    lines want;
  };
  const row rows[] = {
      {"Supercalifragilistic", 10, {"Supercalifragilistic"}},
      // A word wider than the line stands alone and is not split.
      {"a verylongwordhere b", w("verylongwordhere") - 1, {"a", "verylongwordhere", "b"}},
      // Reaching maxw exactly is too wide: the line breaks before the last word.
      {"aa bb", exact, {"aa", "bb"}},
      {"aa bb", exact + 1, {"aa bb"}},
      // A leading space belongs to the first word and stays at the start of the first line.
      {" ab cd", w(" ab") + 1, {" ab", "cd"}},
      // A trailing space is not measured and stays at the end of the last line.
      {"ab cd ", w("ab") + w(" ") + w("cd") + 1, {"ab cd "}},
      {"ab cd ", w("ab") + 1, {"ab", "cd "}},
      {"one two three four", pairs, {"one two", "three four"}},
  };
  for (const row& r : rows) EXPECT_EQ(lay_out(r.text, r.maxw), r.want) << "\"" << r.text << "\" at " << r.maxw;
}

TEST_F(TextLayout, SameTextWrapsAgainAtAnotherWidth) {
  EXPECT_EQ(lay_out("alpha beta gamma", 1000), (lines{"alpha beta gamma"}));
  EXPECT_EQ(lay_out("alpha beta gamma", 1), (lines{"alpha", "beta", "gamma"}));
  EXPECT_EQ(lay_out("alpha beta gamma", 1000), (lines{"alpha beta gamma"}));
}

TEST_F(TextLayout, EmptyTextAndTheReleaseDrawNothing) {
  EXPECT_TRUE(lay_out("", 100).empty());
  EXPECT_TRUE(lay_out("/GAMEOVER/", 100).empty());
  // After the release the next text is measured again and laid out as usual.
  EXPECT_EQ(lay_out("aa bb", 1), (lines{"aa", "bb"}));
}
