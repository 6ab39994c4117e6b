#include "presentation/button.h"

#include <allegro.h>

#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/sound.h"

void _button::init(int x_, int y_, int w_, int h_, std::string caption, const ol::Bitmap* bitmap_, int style_) {
  // A button set up again where it stood (a setting stepped by its own
  // click, a portrait changed) is the same widget to the player, so quick
  // clicks on it each count; one set up elsewhere is another.
  const int old_x = x, old_y = y, old_w = w, old_h = h;
  const bool was_active = active;
  x = (int16_t)x_;
  y = (int16_t)y_;
  w = (int16_t)w_;
  h = (int16_t)h_;
  style = style_;
  text = std::move(caption);
  bitmap = bitmap_;
  if (style == 0) {
    textwidth = normal.Width(text);
    alpha = 1.0f;
  } else if (style == 1) {
    // A text link is as wide as its caption, so the whole word is the hot spot.
    textwidth = big.Width(text);
    w = (int16_t)(textwidth + 5);
    alpha = 0.5f;
  }
  pressed = false;
  soundplayed = false;
  lit = false;
  active = true;
  // Either way it owns no press made before.
  const bool in_place = was_active && x <= old_x + old_w && old_x <= x + w && y <= old_y + old_h && old_y <= y + h;
  if (in_place)
    catcher.disarm();
  else
    catcher.forget();
}

void _button::init(int x_, int y_, int w_, int h_, std::string caption, int style_) {
  init(x_, y_, w_, h_, std::move(caption), nullptr, style_);
}

void _button::init(int x_, int y_, int w_, int h_, int style_) { init(x_, y_, w_, h_, std::string(), nullptr, style_); }

bool _button::mouseover() const {
  const int px = pointer_x(), py = pointer_y();
  return px >= x && px <= x + w && py >= y && py <= y + h;
}

bool _button::mousedown() const {
  // A tap is held where it was pressed, wherever the pointer is now.
  int px, py;
  return pointer_held(0, &px, &py) && px >= x && px <= x + w && py >= y && py <= y + h;
}

float _button::held_step(float held, float tap) const { return pointer_tapped(0) ? tap : held; }

bool _button::clicked() {
  if (!active) {
    pressed = false;
    return false;
  }
  pointer_click where;
  const bool click = catcher.take(0, x, y, x + w, y + h, &where);
  pressed = catcher.armed();
  // A click that nothing saw held (check not yet called in the tick of a
  // tap) was never heard: it is heard now, and once.
  if (click && where.quick && !soundplayed) {
    play_sound(SFX_CLICK);
    soundplayed = true;
  }
  return click;
}

void _button::draw() const {
  if (bitmap && bitmap->IsValid()) {
    buffer_blit_clipped(bitmap, x, y, 0, 0, w, h, 1.0f);
    return;
  }
  if (style == 0) {
    const bool down = mousedown();
    buffer_rectrounded(x, y, x + w, y + h, makecol(255, 255, 255), (lit || mouseover()) ? 0.7f : 0.4f);
    // The caption sinks one pixel while held, so the press is felt.
    const int tx = x + w / 2 - textwidth / 2 + (down ? 1 : 0);
    const int ty = y + h / 2 - 5 + (down ? 1 : 0);
    buffer_textout_ex(normal, text, tx, ty, makecol(0, 0, 0), 1.0f);
  } else if (style == 1) {
    buffer_textout_ex(big, text, x, y, makecol(255, 255, 255), alpha);
  }
}

void _button::check() {
  draw();
  if (style == 1) {
    if (mouseover()) {
      if (alpha < 1.0f) alpha += 0.05f;
    } else if (alpha > 0.5f) {
      alpha -= 0.05f;
    }
  }
  if (!active) return;
  if (!mousedown()) {
    soundplayed = false;
  } else if (!soundplayed) {
    play_sound(SFX_CLICK);
    soundplayed = true;
  }
}
