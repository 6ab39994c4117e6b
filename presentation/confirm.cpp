#include "presentation/confirm.h"

#include <allegro.h>

#include "presentation/draw.h"
#include "presentation/mouse.h"

namespace {
constexpr int BOX_W = 300;
constexpr int TEXT_W = BOX_W - 20;
constexpr int LINE_H = 12;

// The keys that answered a box and are still held.
bool spent[KEY_MAX];

// A key that answers while held is spent; one tapped quicker than a tick is
// already up.
void spend_key(int scancode) {
  if (key[scancode]) spent[scancode] = true;
}
}  // namespace

bool unspent_key(int scancode) {
  if (scancode < 0 || scancode >= KEY_MAX) return false;
  if (!key[scancode]) spent[scancode] = false;
  return key[scancode] && !spent[scancode];
}

void settle_spent_keys() {
  for (int k : {KEY_ENTER, KEY_ESC})
    if (!key[k]) spent[k] = false;
}

void _confirmbox::ask(const std::vector<std::string>& what, int cx, int cy, const std::string& yes_caption,
                      const std::string& no_caption, int enter_means) {
  lines.clear();
  // A name from the disk may be wider than the box: it is cut between its letters.
  for (const std::string& l : what)
    for (std::string& part : wrap_text(normal, l, TEXT_W)) lines.push_back(std::move(part));
  const int h = 20 + LINE_H * (int)lines.size() + 40;
  x1 = cx - BOX_W / 2;
  x2 = cx + BOX_W / 2;
  y1 = cy - h / 2;
  y2 = y1 + h;
  yes.init(cx - 110, y2 - 30, 90, 20, yes_caption, 0);
  no.init(cx + 20, y2 - 30, 90, 20, no_caption, 0);
  elsewhere.forget();
  right.forget();
  fallback = enter_means == CONFIRM_NO ? CONFIRM_NO : CONFIRM_YES;
  enter_before = key[KEY_ENTER] != 0;
  esc_before = key[KEY_ESC] != 0;
  // Keys typed before the question are no answer to it.
  if (keyboard_driver) clear_keybuf();
  open = true;
}

int _confirmbox::check() {
  if (!open) return CONFIRM_NO;
  // What Enter would answer now is what the box shows lit.
  const bool over_yes = yes.mouseover(), over_no = !over_yes && no.mouseover();
  const int lit = over_yes ? CONFIRM_YES : over_no ? CONFIRM_NO : fallback;
  yes.lit = lit == CONFIRM_YES;
  no.lit = lit == CONFIRM_NO;
  buffer_menuback(x1, y1, x2, y2, makecol(64, 64, 64), makecol(128, 128, 128), makecol(192, 192, 192), 1.0f);
  for (size_t k = 0; k < lines.size(); k++)
    buffer_textout_centre_ex(normal, lines[k], (x1 + x2) / 2, y1 + 10 + LINE_H * (int)k, makecol(0, 0, 0), 1.0f);
  yes.check();
  no.check();
  // A key tapped quicker than a tick is only in the keyboard's buffer; one
  // held since before the box opened answers nothing, its repeats neither.
  const bool enter_held = enter_before, esc_held = esc_before;
  if (!key[KEY_ENTER]) enter_before = false;
  if (!key[KEY_ESC]) esc_before = false;
  bool enter = key[KEY_ENTER] && !enter_held, esc = key[KEY_ESC] && !esc_held;
  while (keyboard_driver && keypressed()) {
    int scancode = 0;
    ureadkey(&scancode);
    enter = enter || (scancode == KEY_ENTER && !enter_held);
    esc = esc || (scancode == KEY_ESC && !esc_held);
  }
  // The buttons are asked first, so a press on either is theirs and only a
  // press elsewhere reaches the box's own catcher for the rest.
  const bool yes_clicked = yes.clicked();
  const bool no_clicked = no.clicked();
  const bool elsewhere_clicked = elsewhere.anywhere(0);
  const bool right_clicked = right.anywhere(1);
  int answer = CONFIRM_WAITING;
  if (yes_clicked || (enter && lit == CONFIRM_YES)) answer = CONFIRM_YES;
  if (no_clicked || elsewhere_clicked || right_clicked || esc || (enter && lit == CONFIRM_NO)) answer = CONFIRM_NO;
  if (answer != CONFIRM_WAITING) {
    open = false;
    if (enter) spend_key(KEY_ENTER);
    if (esc) spend_key(KEY_ESC);
  }
  return answer;
}
