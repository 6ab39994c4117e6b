// The push button of every menu.  Immediate-mode: a screen keeps its buttons
// in function-local statics, calls check once per tick and asks clicked.
#pragma once

#include <cstdint>
#include <string>

#include "kit/ol.h"
#include "presentation/mouse.h"

struct _button {
  bool pressed = false;      // armed by a press over the button, waiting for the release
  bool soundplayed = false;  // the click of the current press was heard
  int style = 0;             // 0 boxed caption in normal; 1 text link in big; others draw nothing
  int textwidth = 0;
  float alpha = 0.0f;        // a text link's opacity, 0.5 idle to 1.0 under the pointer
  std::string text;
  // A default-made button stays inert (no click, no sound) until init.
  bool active = false;
  int16_t x = 0, y = 0, w = 0, h = 0;
  const ol::Bitmap* bitmap = nullptr;  // shown instead of box and caption; not owned
  // Drawn as under the pointer: the answer Enter gives in a box.
  bool lit = false;
  click_catcher catcher;               // the presses that belong to this button

  void init(int x, int y, int w, int h, std::string caption, const ol::Bitmap* bitmap, int style);
  void init(int x, int y, int w, int h, std::string caption, int style);
  void init(int x, int y, int w, int h, int style);

  // The pointer inside the box, both edges included.
  bool mouseover() const;
  // Over the button with the left button held: for actions that repeat every tick.
  bool mousedown() const;
  // The step of an action that moves by `held` each tick held: a tap, seen
  // for one tick only, moves a whole step of `tap`.
  float held_step(float held, float tap) const;
  // True once per click pressed and released over the button.
  bool clicked();
  // Draws, fades a text link and plays the click sound; reports nothing.
  void check();
  void draw() const;
  std::string get_text() const { return text; }
};
