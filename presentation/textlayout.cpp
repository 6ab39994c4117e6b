#include <string>
#include <vector>

#include "presentation/draw.h"

void multiline_textout_ex(const ol::TextRenderer& font, std::string text, int x, int y, int maxw, int color,
                          float alpha) {
  // The measured words of the last text; a description drawn on every tick is
  // measured once, and the same text wraps again at any width without measuring.
  static std::string prevtext;
  static const ol::TextRenderer* prevfont = nullptr;
  static std::vector<int> wordpos;
  static std::vector<int> wordlen;
  static int spacelen = 0;
  static int size = 0;

  if (text == "/GAMEOVER/") {
    std::vector<int>().swap(wordpos);
    std::vector<int>().swap(wordlen);
    prevtext.clear();
    prevfont = nullptr;
    size = 0;
    return;
  }
  if (text.empty()) return;

  if (text != prevtext || &font != prevfont) {
    prevtext = text;
    prevfont = &font;
    wordpos.clear();
    wordlen.clear();
    spacelen = font.Width(" ");
    size = 0;
    const int len = (int)text.size();
    int start = 0;
    for (int i = 1; i < len; i++) {
      const bool space = text[i] == ' ';
      if (!space && i != len - 1) continue;
      // The word ending at a space excludes it; a last word that is no space keeps its last character.
      const int end = space ? i : i + 1;
      wordpos.push_back(i);
      wordlen.push_back(font.Width(text.substr(start, end - start)));
      size++;
      start = i + 1;
    }
  }

  int line = 0, offset = 0, start = 0;
  for (int k = 0; k + 1 < size; k++) {
    line += wordlen[k];
    if (spacelen + line + wordlen[k + 1] < maxw) {
      line += spacelen;
      continue;
    }
    std::string part = text.substr(start, wordpos[k] - start);
    const int height = font.Height(part);
    buffer_textout_ex(font, std::move(part), x, y + offset, color, alpha);
    offset += height;
    start = wordpos[k] + 1;
    line = 0;
  }
  buffer_textout_ex(font, text.substr(start), x, y + offset, color, alpha);
}

std::vector<std::string> wrap_text(const ol::TextRenderer& f, const std::string& text, int width) {
  std::vector<std::string> lines;
  const auto fits = [&](const std::string& s) { return f.Width(s) <= width; };
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string para = text.substr(start, end - start);
    std::string line;
    bool first = true;
    size_t i = 0;
    while (i <= para.size()) {
      size_t j = para.find(' ', i);
      if (j == std::string::npos) j = para.size();
      std::string word = para.substr(i, j - i);
      i = j + 1;
      const std::string joined = first ? word : line + " " + word;
      first = false;
      if (fits(joined)) {
        line = joined;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      // A word wider than the line is cut between two of its letters (never
      // inside one), as often as it takes.
      while (!fits(word)) {
        size_t cut = 0;
        for (size_t k = 1; k <= word.size(); k++) {
          if (k < word.size() && ((unsigned char)word[k] & 0xC0) == 0x80) continue;
          if (!fits(word.substr(0, k))) break;
          cut = k;
        }
        if (cut == 0) {  // not even one letter fits: it stands alone
          cut = 1;
          while (cut < word.size() && ((unsigned char)word[cut] & 0xC0) == 0x80) cut++;
        }
        lines.push_back(word.substr(0, cut));
        word.erase(0, cut);
        if (word.empty()) break;
      }
      line = word;
      first = line.empty();
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
