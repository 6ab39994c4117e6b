// A keyboard of the test's own: the modal text box reads the typed keys one
// at a time through Allegro's keyboard hooks.  Once they run out it reads
// Esc, so no box can wait for ever.
#pragma once

#include <allegro.h>

#include <cctype>
#include <deque>
#include <string>

struct typed_keys {
  KEYBOARD_DRIVER driver{};
  static std::deque<int>& keys() {
    static std::deque<int> q;
    return q;
  }
  // Never a key waiting: the box empties the buffer before it reads, and
  // must not empty this one.
  static int waiting() { return FALSE; }
  static int next() {
    if (keys().empty()) return (KEY_ESC << 8) | 27;
    const int k = keys().front();
    keys().pop_front();
    return k;
  }
  typed_keys() {
    install_keyboard_hooks(waiting, next);
    keyboard_driver = &driver;  // the box asks whether there is a keyboard at all
  }
  ~typed_keys() {
    keyboard_driver = nullptr;
    install_keyboard_hooks(nullptr, nullptr);
    keys().clear();
  }
  // Letters far beyond what any box takes, then Enter.
  static void type_a_long_line() {
    for (int i = 0; i < 200; i++) keys().push_back(((KEY_A + i % 26) << 8) | ('a' + i % 26));
    keys().push_back((KEY_ENTER << 8) | 13);
  }
  // Letters and digits as typed, then Enter.
  static void type_line(const std::string& text) {
    for (char c : text) {
      const int code = c >= '0' && c <= '9' ? KEY_0 + (c - '0') : KEY_A + (std::tolower(c) - 'a');
      keys().push_back((code << 8) | (unsigned char)c);
    }
    keys().push_back((KEY_ENTER << 8) | 13);
  }
};
