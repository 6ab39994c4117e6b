#include "presentation/textbox.h"

#include <allegro.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>

#include "kit/ol.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/quitsignals.h"
#include "presentation/settings.h"

static const char cancel_text[] = "_CANCEL_";

static std::deque<std::string>& fed_answers() {
  static std::deque<std::string> answers;
  return answers;
}

void feed_text_box(const std::string& answer) { fed_answers().push_back(answer); }

// Keys as they were pressed, each with its number among the hand's inputs.
// Allegro's own buffer has no such number, so a box could not tell the keys
// typed for it, between the click that opened it and its first frame, from
// older ones: every key the keyboard buffers is kept here too, as it comes.
namespace {
struct typed_key {
  int ch = 0, scancode = 0;
  unsigned long order = 0;
};

// The driver calls back on its own thread and never waits: a ring it
// overwrites, oldest first, each slot guarded by its own count so that the
// reader knows a slot it read while it was being overwritten.
constexpr unsigned KEY_RING = 128;
struct key_slot {
  std::atomic<unsigned> written{0};  // 1 + the key's index once whole, 0 while being written
  std::atomic<int> ch{0}, scancode{0};
  std::atomic<unsigned long> order{0};
};
key_slot key_ring[KEY_RING];
std::atomic<unsigned> key_head{0};  // index of the next key the driver writes

int on_key(int ch, int* scancode) {
  const unsigned i = key_head.load(std::memory_order_relaxed);
  key_slot& slot = key_ring[i % KEY_RING];
  slot.written.store(0, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  slot.ch.store(ch, std::memory_order_relaxed);
  slot.scancode.store(*scancode, std::memory_order_relaxed);
  slot.order.store(number_input(), std::memory_order_relaxed);
  slot.written.store(i + 1, std::memory_order_release);
  key_head.store(i + 1, std::memory_order_release);
  return ch;
}

std::deque<typed_key>& fed_keys() {
  static std::deque<typed_key> keys;
  return keys;
}

// The keys of one box, in the order they were pressed, from both the driver
// and the feeder: those numbered after `after` only.
class key_reader {
 public:
  explicit key_reader(unsigned long after) : after_(after) {
    const unsigned head = key_head.load(std::memory_order_acquire);
    next_ = head > KEY_RING ? head - KEY_RING : 0;
    auto& fed = fed_keys();
    while (!fed.empty() && fed.front().order <= after_) fed.pop_front();
  }
  bool next(typed_key& k) {
    typed_key driven;
    const bool have = peek_driven(driven);
    auto& fed = fed_keys();
    if (!fed.empty() && (!have || fed.front().order < driven.order)) {
      k = fed.front();
      fed.pop_front();
      return true;
    }
    if (!have) return false;
    k = driven;
    next_++;
    return true;
  }

 private:
  // The oldest driven key after `after_` not yet read.
  bool peek_driven(typed_key& k) {
    for (;;) {
      const unsigned head = key_head.load(std::memory_order_acquire);
      if (head - next_ > KEY_RING) next_ = head - KEY_RING;  // overwritten unread
      if (next_ == head) return false;
      key_slot& slot = key_ring[next_ % KEY_RING];
      const unsigned before = slot.written.load(std::memory_order_acquire);
      k.ch = slot.ch.load(std::memory_order_relaxed);
      k.scancode = slot.scancode.load(std::memory_order_relaxed);
      k.order = slot.order.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (before != next_ + 1 || slot.written.load(std::memory_order_relaxed) != before) {
        // Overwritten while it was read: the driver has lapped the reader.
        next_++;
        continue;
      }
      if (k.order <= after_) {
        next_++;
        continue;
      }
      return true;
    }
  }
  unsigned long after_;
  unsigned next_ = 0;
};
}  // namespace

void listen_to_keys() { keyboard_ucallback = on_key; }

void feed_key(int ch, int scancode) { fed_keys().push_back(typed_key{ch, scancode, number_input()}); }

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
  // The box opened with the click that asked for it: a key pressed after
  // that click was let go is typed into it, however long the tick took to
  // draw it, and one pressed before (a game key never read, a key pressed
  // with the button still down) is not.  Asked for without a click, it
  // opens now.
  const unsigned long clicked = click_taken_this_tick();
  key_reader keys(clicked ? clicked : number_input());
  // Without a keyboard no key would ever come and the box could never
  // close; once the fed keys are spent it is a cancel, so the caller takes
  // its usual way out.
  auto no_keyboard = [&]() {
    dordebug("  text_box: no keyboard, cancelled");
    strcpy(text, cancel_text);
    counter = 0;
  };
  if (!keyboard_driver && fed_keys().empty()) {
    no_keyboard();
    return;
  }

  int len = (int)strlen(text);
  paint(x, y, w, h, text, prompt);
  ol::Canvas::Refresh();

  bool done = false;
  while (!done) {
    // Asked to quit by a signal: the box gives up as Esc would, and its
    // caller goes back to the main loop, which ends the game.
    if (quit_requested()) {
      strcpy(text, cancel_text);
      break;
    }
    typed_key k;
    if (!keys.next(k)) {
      if (!keyboard_driver) {
        no_keyboard();
        break;
      }
      rest(1);
      continue;
    }
    // The whole character, not its low byte: a key beyond ASCII must not
    // pass as some other letter.
    const int scancode = k.scancode, ch = k.ch;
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
  }
  // The box read its keys from its own record: the keyboard buffer's copy
  // of them is no key for the caller.
  clear_keybuf();

  // An Esc still held when the box closes would reach the caller as a fresh
  // press (idle play opens its general menu on a held Esc): the box waits
  // for the key to come up, a second at most.
  if (strcmp(text, cancel_text) == 0)
    for (int i = 0; i < 100 && key[KEY_ESC] && !quit_requested(); i++) rest(10);

  // The loop would otherwise race through every tick spent waiting here.
  counter = 0;
  // Clicks made while the box had the screen belong to no button behind it.
  drop_pointer_events();
}

void text_box(int x, int y, int w, int h, char* text, int maxlen, int spaces) {
  text_box(x, y, w, h, text, maxlen, spaces, "");
}
