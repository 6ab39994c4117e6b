// The scrolling list of texts used by the map selection, the mission list,
// the profile dialog and the file chooser.  Immediate-mode: its screen calls
// check once per tick and then asks getsel or selected.
#pragma once

#include <cstdint>

#include "presentation/button.h"

constexpr int listbox_textheight = 12;
constexpr int listbox_scrollbarwidth = 10;

struct _listbox {
  _button up;
  _button down;
  int16_t x = 0, y = 0;
  int16_t w = 0;  // the text column: the width given to init minus the arrow column
  int16_t h = 0;
  int16_t count = 0;
  int16_t sel = -1;
  int16_t top = 0;
  int16_t delay = 0;  // ticks before an arrow or arrow key may step again
  char** items = nullptr;  // heap copies owned by the list box
  click_catcher catcher;   // the presses that belong to the rows

  _listbox() = default;
  ~_listbox();
  // The items are owned raw pointers: a copy would free them twice.
  _listbox(const _listbox&) = delete;
  _listbox& operator=(const _listbox&) = delete;

  void init(int x, int y, int w, int h);
  // Appends a copy of text; a null text is ignored.
  void additem(const char* text);
  void clear();
  // Input for this tick, then draw.
  void check();
  void draw();
  void scroll(int d);
  // Byte-wise ascending order; sel keeps its index.  Drops the pending ticks.
  void sort();
  // The selected item's text (owned by the list box), or null.
  const char* selected() const;
  int getsel() const { return sel; }
  void unselect() { sel = -1; }
};

// For tests, which share one process: list boxes go on as in a process that
// has just started, so the first list to fill up is logged again.
void listbox_start_afresh();
