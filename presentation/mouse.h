// The pointer: where it is and which buttons are held, in the 640 x 480
// logical screen whatever the window size, with the release detectors of the
// two buttons and the pointer picture.
//
// Everything the game knows of the mouse comes through here.  Allegro keeps
// the mouse in window pixels; this module turns them into logical pixels and
// turns warps and ranges given in logical pixels into window ones, so a
// screen's hot spots sit where it draws them at every window size.
#pragma once

// The pointer picture: 0 the animated pointer, 1 the attack cursor.
extern int mouse_type;

// The pointer in logical pixels, 0-639 and 0-479, held inside the range.
int pointer_x();
int pointer_y();
// The buttons held: bit 0 the left button, bit 1 the right one.
int pointer_buttons();

// Moves the pointer to a logical position (inside the range).
void place_pointer(int x, int y);
// Keeps the pointer inside a logical rectangle, both corners included; a
// pointer outside it is moved in.
void limit_pointer(int x1, int y1, int x2, int y2);
// The whole logical screen again.
void free_pointer();
// How far the pointer moves for a given hand movement (1 fastest); the
// platform honours it in full screen only.
void pointer_speed(int speed);

// Input fed by tests and harnesses in place of the real mouse, in logical
// pixels.  Once fed, every read above returns the fed state and warps and
// ranges act on it, until stop_feeding_pointer.  A fed position is held
// inside the range, as a real hand movement is.
void feed_pointer(int x, int y, int buttons);
// Moves the fed pointer, the buttons as they were.
void feed_pointer(int x, int y);
// Presses or releases the fed buttons, the pointer where it was.
void feed_buttons(int buttons);
void stop_feeding_pointer();

// Conversions between window pixels and logical pixels along one axis, for a
// window `window` pixels wide showing a logical screen `logical` wide.  The
// window pixel of a logical one is the first window pixel that shows it, so a
// logical position survives the trip to the window and back.
int logical_from_window(int pixel, int window, int logical);
int window_from_logical(int pixel, int window, int logical);
// The last window pixel that shows a logical one.
int window_last_of_logical(int pixel, int window, int logical);

// True once, at the first call after the left (right) button was seen held
// and is now up.  One flag each for the whole program: the first caller to
// ask after a release gets it.
bool mouse_clicked();
bool mouse_rclicked();

// Queues the pointer at the mouse position; screens call it last.
void draw_mouse();
