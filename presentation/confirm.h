// The question put to the player before a file of theirs is deleted: a box
// over the screen naming what goes, answered "Delete" (or the caller's word
// for it) or "Keep".
//
// Only a deliberate answer deletes: Enter pressed while the box is up (not
// one held as it opened), or a left click pressed and released on its
// "Delete".  Esc, a right click, "Keep" or a left click anywhere else keep
// the file.  The click that opened the box was already taken by the widget
// that asked, so the second click of a double-click can only open it.
#pragma once

#include <string>
#include <vector>

#include "presentation/button.h"

enum { CONFIRM_WAITING = 0, CONFIRM_YES = 1, CONFIRM_NO = 2 };

struct _confirmbox {
  bool open = false;
  std::vector<std::string> lines;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  _button yes, no;
  // Enter and Esc held as the box opened are no answer until let go.
  bool enter_before = false, esc_before = false;

  // Opens the box centred on (cx, cy), `lines` wrapped to its width; the
  // screen behind stops stepping its own widgets while it is open.
  void ask(const std::vector<std::string>& lines, int cx, int cy, const std::string& yes_caption = "Delete");
  // One tick: draws the box and reads the answer.  CONFIRM_WAITING while it
  // stays; CONFIRM_YES or CONFIRM_NO once, as it closes.
  int check();
  void close() { open = false; }
};
