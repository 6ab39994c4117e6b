// Mouse helpers: release detectors for the two buttons and the pointer.
#pragma once

// The pointer picture: 0 the animated pointer, 1 the attack cursor.
extern int mouse_type;

// True once, at the first call after the left (right) button was seen held
// and is now up.  One flag each for the whole program: the first caller to
// ask after a release gets it.
bool mouse_clicked();
bool mouse_rclicked();

// Queues the pointer at the mouse position; screens call it last.
void draw_mouse();
