/* pointer_shown: exits 0 when the X server draws a visible pointer picture
 * where the pointer is now, 1 when the picture there is fully transparent
 * (a window hides the system pointer), 2 when it cannot tell.  The end-to-end
 * tests use it to see whether the system pointer shows over the game's
 * window, which no screenshot of the window can tell. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "pointer_shown: no display\n");
    return 2;
  }
  int event_base, error_base;
  if (!XFixesQueryExtension(d, &event_base, &error_base)) {
    fprintf(stderr, "pointer_shown: the server has no XFixes\n");
    return 2;
  }
  XFixesCursorImage* c = XFixesGetCursorImage(d);
  if (!c) {
    fprintf(stderr, "pointer_shown: no pointer picture\n");
    return 2;
  }
  int visible = 0;
  for (int i = 0; i < c->width * c->height; i++)
    if ((c->pixels[i] >> 24) & 0xff) visible++;
  printf("%dx%d picture at %d,%d, %d visible pixels\n", c->width, c->height, c->x, c->y, visible);
  XFree(c);
  XCloseDisplay(d);
  return visible > 0 ? 0 : 1;
}
