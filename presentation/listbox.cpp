#include "presentation/listbox.h"

#include <allegro.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"

// Each step of an arrow or arrow key waits this many ticks, so a held key
// moves once every six ticks instead of racing through the list.
static const int step_delay = 5;
// A full list is logged once a run: a folder of more files than a list
// holds fills one every time it is opened.
static bool full_logged = false;

void listbox_start_afresh() { full_logged = false; }

_listbox::~_listbox() { clear(); }

void _listbox::init(int nx, int ny, int nw, int nh) {
  clear();
  x = (int16_t)nx;
  y = (int16_t)ny;
  w = (int16_t)(nw - listbox_scrollbarwidth);
  h = (int16_t)nh;
  count = 0;
  sel = -1;
  top = 0;
  catcher.forget();
  up.init(nx + nw - 9, ny - 1, 10, 10, 0);
  down.init(nx + nw - 9, ny + nh - 9, 10, 10, 0);
}

void _listbox::additem(const char* text) {
  if (!text) return;
  // The count is 16 bits wide; a longer list would wrap it negative.
  if (count == INT16_MAX) {
    if (!full_logged) {
      full_logged = true;
      dordebug("  list box full, further items left out");
    }
    return;
  }
  char** grown = (char**)realloc(items, sizeof(char*) * (count + 1));
  if (!grown) {
    dordebug("  list box out of memory");
    return;
  }
  items = grown;
  char* copy = strdup(text);
  if (!copy) {
    dordebug("  list box out of memory");
    return;
  }
  items[count++] = copy;
}

void _listbox::clear() {
  // A list emptied to be filled anew (a folder opened in the file chooser)
  // is a new list: no press or click on the old rows is one of its rows.
  catcher.forget();
  for (int i = 0; i < count; ++i) free(items[i]);
  free(items);
  items = nullptr;
  count = 0;
  sel = -1;
  top = 0;
  delay = 0;
}

void _listbox::scroll(int d) {
  int t = top + d;
  t = std::min(t, count - h / listbox_textheight);
  t = std::max(t, 0);
  top = (int16_t)t;
}

void _listbox::sort() {
  // Equal texts are byte-identical, so any correct sort gives the same list
  // as a selection sort, without its quadratic cost on big folders.
  std::sort(items, items + count, [](const char* a, const char* b) { return strcmp(a, b) < 0; });
  counter = 0;
}

const char* _listbox::selected() const {
  if (sel < 0 || sel >= count) return nullptr;
  return items[sel];
}

void _listbox::check() {
  const int px = pointer_x(), py = pointer_y();
  bool inside = x < px && px < x + w - 2 && y < py && py < y + h;
  int rows = h / listbox_textheight;

  // An arrow held steps on its own, every few ticks; a click on it so quick
  // that no tick saw it held still steps once.
  const bool up_armed = up.pressed, down_armed = down.pressed;
  const bool up_tapped = up.clicked() && !up_armed;
  const bool down_tapped = down.clicked() && !down_armed;

  if (up_tapped || down_tapped) {
    scroll(up_tapped ? -1 : 1);
    delay = step_delay;
  } else if (delay > 0) {
    delay--;
  } else if (up.mousedown()) {
    scroll(-1);
    delay = step_delay;
  } else if (down.mousedown()) {
    scroll(1);
    delay = step_delay;
  } else if (sel != -1 && key[KEY_UP] && inside) {
    if (sel > 0) sel--;
    if (sel < top) scroll(-1);
    delay = step_delay;
  } else if (sel != -1 && key[KEY_DOWN] && inside) {
    if (sel < count - 1) sel++;
    if (sel > top + rows - 2) scroll(1);
    delay = step_delay;
  }

  // A row is chosen by a click pressed and released inside the list; the row
  // is the one under the release.
  pointer_click where;
  if (catcher.take(0, x + 1, y + 1, x + w - 3, y + h - 1, &where)) {
    int i = top + (where.y - y) / listbox_textheight;
    sel = (int16_t)(i < count ? i : -1);
  }

  draw();
}

void _listbox::draw() {
  int grey = makecol(128, 128, 128);
  buffer_rectfill(x, y, x + w + listbox_scrollbarwidth, y + h, makecol(0, 0, 0), 0.65f);
  buffer_rect(x, y, x + w, y + h, grey, 1.0f);
  for (int r = 0; top + r < count && listbox_textheight * r + listbox_textheight < h; ++r) {
    int ry = y + listbox_textheight * r;
    if (top + r == sel) buffer_rectfill(x, ry, x + w, ry + listbox_textheight, grey, 0.5f);
    clipped_textout_ex(normal, items[top + r], x + 2, ry, w - 3, makecol(255, 255, 255), 1.0f);
  }
  buffer_vline(x + w + listbox_scrollbarwidth, y, y + h, grey, 1.0f);
  up.check();
  down.check();
}
