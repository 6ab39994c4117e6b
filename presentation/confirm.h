// The question put to the player before something of theirs is lost: a box
// over the screen naming what goes, answered "Delete" (or the caller's word
// for it) or "Keep" (or the caller's word for that).
//
// Only a deliberate answer goes ahead: a left click pressed and released on
// the box's yes button, or Enter while the box shows that button lit.  Esc, a
// right click, the no button or a left click anywhere else answer no.  Enter
// gives the answer the box shows lit: the button under the pointer when the
// pointer is on one, else the box's default, which it then draws lit.  Enter
// or Esc held as the box opened, or typed before it, is no answer.  The box
// takes its clicks with catchers of its own, so the second click of a
// double-click that opened, answered or closed it acts on nothing.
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
  // What Enter answers with the pointer on neither button.
  int fallback = CONFIRM_YES;
  // Enter and Esc held as the box opened are no answer until let go.
  bool enter_before = false, esc_before = false;
  // A click elsewhere and a right click, caught for this box alone.
  click_catcher elsewhere, right;

  // Opens the box centred on (cx, cy), `lines` wrapped to its width; the
  // screen behind stops stepping its own widgets while it is open.
  void ask(const std::vector<std::string>& lines, int cx, int cy, const std::string& yes_caption = "Delete",
           const std::string& no_caption = "Keep", int enter_means = CONFIRM_YES);
  // One tick: draws the box and reads the answer.  CONFIRM_WAITING while it
  // stays; CONFIRM_YES or CONFIRM_NO once, as it closes.
  int check();
  void close() { open = false; }
};

// Whether the key is down and is not one that answered a box: a key that
// answered a box is spent until it is let go, so the screen beneath does not
// take it for a key of its own.
bool unspent_key(int scancode);
// Once a tick: lets go of the spent keys that are up.
void settle_spent_keys();
