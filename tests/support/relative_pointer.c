/* relative_pointer: a library the end-to-end tests may preload into the game
 * (LD_PRELOAD) so that, while the game holds the pointer inside a box
 * smaller than the window, Allegro's X11 mouse driver takes every motion of
 * the system pointer as a distance to move the game's pointer by, from
 * wherever the game put it; the system pointer is warped back to the
 * window's middle now and then, never to the game's pointer.  The driver
 * does this on its own only for a moment after each placement of the
 * pointer; here the moment lasts as long as the box.  An
 * absolute move of the system pointer then lands the game's pointer
 * somewhere else than aimed, as it does on a fast machine when the move
 * comes within that moment.  A test that passes with this library and
 * without it does not depend on which way the driver takes a motion while a
 * box is open.
 *
 * RELATIVE_POINTER_BOX=X1,Y1,X2,Y2 (window pixels, as the game gives them
 * to set_mouse_range) limits it to that one box. */
#define _GNU_SOURCE
#include <allegro.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Allegro's own switch: 0 starts the moment after a placement in which
 * motions are distances; the driver ends it by itself a few of its input
 * rounds later, with a warp of the system pointer to the game's pointer. */
extern void _xwin_set_warped_mouse_mode(int permanent);

static volatile int limited = 0;

static void* keep_relative(void* unused) {
  const struct timespec pause = {0, 20 * 1000 * 1000};
  for (;;) {
    /* Started again well before the driver would end it. */
    if (limited) _xwin_set_warped_mouse_mode(0);
    nanosleep(&pause, NULL);
  }
  return NULL;
}

static int chosen_box(int x1, int y1, int x2, int y2) {
  const char* box = getenv("RELATIVE_POINTER_BOX");
  int b[4];
  if (!box || !*box) return 1;
  if (sscanf(box, "%d,%d,%d,%d", &b[0], &b[1], &b[2], &b[3]) != 4) return 0;
  return x1 == b[0] && y1 == b[1] && x2 == b[2] && y2 == b[3];
}

void set_mouse_range(int x1, int y1, int x2, int y2) {
  static void (*real)(int, int, int, int) = NULL;
  static pthread_t keeper;
  static int started = 0;
  if (!real) real = (void (*)(int, int, int, int))dlsym(RTLD_NEXT, "set_mouse_range");
  real(x1, y1, x2, y2);
  limited = screen && (x1 > 0 || y1 > 0 || x2 < SCREEN_W - 1 || y2 < SCREEN_H - 1) && chosen_box(x1, y1, x2, y2);
  if (limited) _xwin_set_warped_mouse_mode(0);
  if (limited && !started) started = pthread_create(&keeper, NULL, keep_relative, NULL) == 0;
}
