// Runs the real program and opens the modal text box from a loop mode, the
// way the save dialog and the editors do, then writes what it returned.
//
//   textbox_harness MAXLEN SPACES [START [PROMPT]]
//
// Each tick queues a known frame (dark blue with a caption) so the box is
// seen drawn over the last frame.  The second tick shows that frame itself,
// since the loop presents only the last tick of a pass and both ticks may
// fall in one, then opens the box at (220, 200), 200 x 40, writes the returned text byte for byte to
// "textbox_result.txt" and the tick counter as the box left it to
// "textbox_counter.txt", whether Esc is down as it returns to
// "textbox_esc.txt", and quits.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/dorvane.h"
#include "core/globals.h"
#include "presentation/draw.h"
#include "presentation/settings.h"
#include "presentation/textbox.h"
#include "program/modes.h"

static int maxlen = 15;
static int spaces = 0;
static char text[128] = "";
static std::string prompt;

static void write_text(const char* name, const std::string& s) {
  FILE* f = fopen(name, "wb");
  if (!f) return;
  fwrite(s.data(), 1, s.size(), f);
  fclose(f);
}

static int harness_screen() {
  static bool first = true;
  buffer_rectfill(0, 0, 640, 480, makecol(0, 0, 96), 1.0f);
  buffer_textout_ex(big, "Text box harness", 180, 120, makecol(255, 255, 255), 1.0f);
  if (first) {
    first = false;
    return LOOP_INTRO;
  }
  draw_all(true);
  dordebug("textbox harness: opening the box");
  text_box(220, 200, 200, 40, text, maxlen, spaces, prompt);
  int left = counter.load();
  write_text("textbox_result.txt", text);
  write_text("textbox_counter.txt", std::to_string(left));
  write_text("textbox_esc.txt", key[KEY_ESC] ? "down" : "up");
  dordebug("textbox harness: the box returned");
  return LOOP_QUIT;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: textbox_harness MAXLEN SPACES [START [PROMPT]]\n");
    return 2;
  }
  maxlen = atoi(argv[1]);
  spaces = atoi(argv[2]);
  // The buffer holds the longest line plus its zero, and "_CANCEL_".
  if (maxlen < 1 || maxlen > (int)sizeof(text) - 1) {
    fprintf(stderr, "MAXLEN must be 1-%d\n", (int)sizeof(text) - 1);
    return 2;
  }
  if (argc > 3) snprintf(text, sizeof(text), "%.*s", maxlen, argv[3]);
  if (argc > 4) prompt = argv[4];
  loop_modes[LOOP_INTRO] = harness_screen;
  return dorvane_main();
}
END_OF_MAIN()
