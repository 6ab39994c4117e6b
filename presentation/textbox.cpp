#include "presentation/textbox.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <deque>

#include "kit/ol.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"

static const char cancel_text[] = "_CANCEL_";

static std::deque<std::string>& fed_answers() {
  static std::deque<std::string> answers;
  return answers;
}

void feed_text_box(const std::string& answer) { fed_answers().push_back(answer); }

static void paint(int x, int y, int w, int h, const char* text, const std::string& prompt) {
  int accuracy = ol::Settings::GetCircleAccuracy();
  ol::Rect box((float)x, (float)y, (float)w, (float)h, 2.0f, 3.0f, accuracy);
  box.Draw(ol::Rgba(0, 0, 0, 255));
  box.DrawOutline(ol::Rgba(64, 64, 64, 255));
  normal.SetColor(ol::Rgba(255, 255, 255, 255));
  if (!prompt.empty()) normal.Print(prompt, (float)(x + 3), (float)text_baseline(normal, text_box_prompt_top(y)));
  normal.Print(text, (float)(x + 3), (float)text_baseline(normal, text_box_text_top(y, !prompt.empty())));
}

int text_box_prompt_top(int y) { return y + 4; }

// The text line sits 15 pixels lower under a prompt; either way its letters
// stay clear of the box's 2-pixel outline, the 20-pixel box of a map name
// included.
int text_box_text_top(int y, bool prompt) { return y + (prompt ? 15 : 0) + 5; }

void text_box(int x, int y, int w, int h, char* text, int maxlen, int spaces, const std::string& prompt) {
  if (!fed_answers().empty()) {
    const std::string answer = fed_answers().front();
    fed_answers().pop_front();
    const size_t room = answer == cancel_text ? answer.size() : (size_t)maxlen;
    snprintf(text, room + 1, "%s", answer.c_str());
    counter = 0;
    drop_pointer_events();
    return;
  }
  // Without a keyboard readkey never yields a key and the box could never
  // close; treat it as a cancel so the caller takes its usual way out.
  if (!keyboard_driver) {
    dordebug("  text_box: no keyboard, cancelled");
    strcpy(text, cancel_text);
    counter = 0;
    return;
  }

  int len = (int)strlen(text);
  paint(x, y, w, h, text, prompt);
  ol::Canvas::Refresh();
  clear_keybuf();

  bool done = false;
  while (!done) {
    // The whole character, not its low byte: a key beyond ASCII must not
    // pass as some other letter.
    int scancode = 0;
    const int ch = ureadkey(&scancode);
    bool finish = false;
    if (scancode == KEY_ENTER) {
      finish = true;
    } else if (scancode == KEY_BACKSPACE) {
      if (len > 0) text[--len] = 0;
    } else if (scancode == KEY_ESC) {
      strcpy(text, cancel_text);
      len = (int)strlen(text);
      finish = true;
    } else if (scancode == KEY_SPACE && !spaces) {
      // names that become file names or tokens must stay one word
    } else if (len < maxlen && ch >= 32 && ch <= 126) {
      // Only printable ASCII: the text becomes file names and lines of
      // files read line by line, where a control character (Ctrl+J is a
      // line end) or a byte of another character set would misread.
      text[len++] = (char)ch;
      text[len] = 0;
    }
    if (finish && len > 0) done = true;

    paint(x, y, w, h, text, prompt);
    // The caller repaints at once after a cancel; presenting the box again
    // would only flash it.
    if (strcmp(text, cancel_text) != 0) ol::Canvas::Refresh();
    rest(1);
  }

  // An Esc still held when the box closes would reach the caller as a fresh
  // press (idle play opens its general menu on a held Esc): the box waits
  // for the key to come up, a second at most.
  if (strcmp(text, cancel_text) == 0)
    for (int i = 0; i < 100 && key[KEY_ESC]; i++) rest(10);

  // The loop would otherwise race through every tick spent waiting here.
  counter = 0;
  // Clicks made while the box had the screen belong to no button behind it.
  drop_pointer_events();
}

void text_box(int x, int y, int w, int h, char* text, int maxlen, int spaces) {
  text_box(x, y, w, h, text, maxlen, spaces, "");
}
