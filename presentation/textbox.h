// The modal one-line text prompt (save names, map names, officers' texts).
// Unlike the other screen elements it draws straight onto the screen and
// does not return until the user has finished: the main loop and the draw
// queue stand still meanwhile.
#pragma once

#include <string>

// Edits text in place.  text holds the starting text and must have room for
// maxlen characters plus the terminating zero, and at least 9 bytes for
// "_CANCEL_".  spaces is 0 or 1.  On return text holds the accepted
// non-empty line, or "_CANCEL_" when the user pressed Esc or a signal asked
// the game to quit (presentation/quitsignals.h).
void text_box(int x, int y, int w, int h, char* text, int maxlen, int spaces, const std::string& prompt);
void text_box(int x, int y, int w, int h, char* text, int maxlen, int spaces);

// Where the box at y puts the top edge of its prompt and of its text line
// (the letters' top-left, as for queued text).
int text_box_prompt_top(int y);
int text_box_text_top(int y, bool prompt);

// Keeps every key the keyboard buffers, as it is pressed, for the boxes to
// come; once, after the keyboard is installed.  A box takes the keys pressed
// after the click that asked for it was let go (or, asked for without a
// click, after it was asked for), those typed before it showed included,
// and none from before.
void listen_to_keys();
// A key pressed in place of the keyboard, for tests and harnesses: `ch` the
// character (0 for none), `scancode` Allegro's KEY_* code, pressed now, in
// its place among the fed presses and releases.  Without a keyboard a box
// that has read every fed key closes as Esc would close it.
void feed_key(int ch, int scancode);

// Answers given in place of the keyboard, for tests and harnesses: each
// later call of text_box takes the next one at once, as if it had been typed
// and accepted with Enter ("_CANCEL_" as if Esc had been pressed).  An answer
// is held to the box's length.
void feed_text_box(const std::string& answer);
