#include "presentation/gameoptions.h"

#include <allegro.h>

#include <cstdlib>
#include <string>

#include "presentation/button.h"
#include "presentation/draw.h"
#include "presentation/mouse.h"
#include "presentation/settings.h"
#include "presentation/sound.h"

namespace {
// What the callers' state machines expect back: the play and mission modes
// stay in their options state (1) or return to their general menu (0); the
// front end stays on its options screen (13) or goes to its main menu (10).
constexpr int play_stay = 1;
constexpr int play_back = 0;
constexpr int menu_stay = 13;
constexpr int menu_back = 10;

// A divider the screen has no caption for (the settings file may hold any
// number) still gets a live button, with no caption: one click brings it
// back onto the known steps.
std::string scroll_caption(int divider) {
  switch (divider) {
    case 1: return "Map Scroll Speed: Very Fast";
    case 2: return "Map Scroll Speed: Fast";
    case 4: return "Map Scroll Speed: Normal";
    case 8: return "Map Scroll Speed: Slow";
    case 16: return "Map Scroll Speed: Slooooooooow";
  }
  return "";
}

std::string arrange_caption(int order) {
  switch (order) {
    case 0: return "Name";
    case 1: return "Number of Players";
    case 2: return "Map Size";
  }
  return "";
}

std::string battle_caption() { return global.battleanimation == 1 ? "ON" : "OFF"; }
std::string particles_caption() { return global.particles == 1 ? "Particles: ON" : "Particles: OFF"; }
std::string screen_caption() { return global.fullscreen == 1 ? "Fullscreen" : "Windowed"; }

std::string windowres_caption(int res) {
  switch (res) {
    case 0: return "Windowed Resolution: 640x480";
    case 1: return "Windowed Resolution: 800x600";
    case 2: return "Windowed Resolution: 1024x768";
  }
  return "Windowed Resolution: 1280x960";
}

void caption_centre(const std::string& text, int x, int y, int color) {
  buffer_textout_centre_ex(normal, text, x, y, color, 1.0f);
}
}  // namespace

int do_gameoptions(bool inplay) {
  static bool first = true;
  static _button back, fxvol[2], testsound, musvol[2], scroll, arrange, showbattle, part, screenmode, windowres,
      speed[2];

  if (first) {
    back.init(10, 455, 100, 20, "Back", 0);
    fxvol[0].init(190, 20, 30, 20, "<", 0);
    fxvol[1].init(280, 20, 30, 20, ">", 0);
    testsound.init(200, 45, 100, 18, "Test", 0);
    musvol[0].init(330, 20, 30, 20, "<", 0);
    musvol[1].init(420, 20, 30, 20, ">", 0);
    scroll.init(200, 80, 240, 20, scroll_caption(global.scrolldivider), 0);
    arrange.init(250, 130, 140, 20, arrange_caption(global.maporder), 0);
    showbattle.init(270, 180, 100, 20, battle_caption(), 0);
    part.init(270, 250, 100, 20, particles_caption(), 0);
    screenmode.init(215, 300, 100, 20, screen_caption(), 0);
    windowres.init(215, 325, 210, 20, windowres_caption(global.windowedres), 0);
    speed[0].init(270, 370, 30, 20, "<", 0);
    speed[1].init(340, 370, 30, 20, ">", 0);
    first = false;
  }

  // The art is loaded by start-up; a screen run before it shows no backdrop.
  if (glb.count > 7 && (int)glb.bitmaps.size() > 7) glb.draw(7, 0, 0, 1.0f);

  const int white = makecol(255, 255, 255);
  caption_centre("Sound Volume", 250, 5, white);
  caption_centre(std::to_string(global.sfxvolume), 250, 25, white);
  caption_centre("Music Volume", 390, 5, white);
  caption_centre(std::to_string(global.musicvolume), 390, 25, white);
  caption_centre("Arrange Maps by:", 320, 115, white);
  caption_centre("Battle Animation:", 320, 165, white);
  caption_centre("Stuff That Doesn't Really Affect Gameplay But Makes Things Look Nicer", 320, 235, white);
  caption_centre("Screen mode change takes effect after the game is restarted", 320, 285, makecol(192, 192, 192));
  caption_centre("Mouse Speed (Higher value means slower mouse)(Full screen only)", 320, 355, white);
  caption_centre(std::to_string(global.mousespeed), 320, 375, white);

  for (_button* b : {&back, &fxvol[0], &fxvol[1], &musvol[0], &musvol[1], &testsound, &scroll, &speed[0], &speed[1],
                     &screenmode, &windowres, &part, &arrange, &showbattle})
    b->check();

  if (arrange.clicked()) {
    global.maporder = global.maporder >= 0 && global.maporder < 2 ? global.maporder + 1 : 0;
    arrange.init(250, 130, 140, 20, arrange_caption(global.maporder), 0);
  }
  if (windowres.clicked()) {
    global.windowedres = global.windowedres >= 0 && global.windowedres < 3 ? global.windowedres + 1 : 0;
    windowres.init(215, 325, 210, 20, windowres_caption(global.windowedres), 0);
  }
  if (part.clicked()) {
    global.particles = global.particles == 1 ? 0 : 1;
    part.init(270, 250, 100, 20, particles_caption(), 0);
  }
  if (screenmode.clicked()) {
    global.fullscreen = global.fullscreen == 1 ? 0 : 1;
    screenmode.init(215, 300, 100, 20, screen_caption(), 0);
  }
  if (testsound.clicked()) play_sound(std::rand() % 11);

  // The volume arrows repeat every tick while held.  The screen keeps the
  // setting itself, so it changes even while the game runs silent; the
  // setters carry it to the mixer when there is one.
  if (fxvol[0].mousedown()) {
    if (global.sfxvolume > 0) global.sfxvolume--;
    set_sfx_volume(global.sfxvolume);
  }
  if (fxvol[1].mousedown()) {
    if (global.sfxvolume <= 99) global.sfxvolume++;
    set_sfx_volume(global.sfxvolume);
  }
  if (musvol[0].mousedown() && global.musicvolume > 0) {
    global.musicvolume--;
    set_music_volume(global.musicvolume);
  }
  if (musvol[1].mousedown() && global.musicvolume <= 99) {
    global.musicvolume++;
    set_music_volume(global.musicvolume);
  }
  if (scroll.clicked()) {
    global.scrolldivider = global.scrolldivider < 2 ? 16 : global.scrolldivider / 2;
    scroll.init(200, 80, 240, 20, scroll_caption(global.scrolldivider), 0);
  }
  if (speed[0].clicked()) {
    if (global.mousespeed > 1) global.mousespeed--;
    pointer_speed(global.mousespeed);
  }
  if (speed[1].clicked()) {
    if (global.mousespeed <= 8) global.mousespeed++;
    pointer_speed(global.mousespeed);
  }
  if (showbattle.clicked()) {
    global.battleanimation = global.battleanimation != 0 ? 0 : 1;
    showbattle.init(270, 180, 100, 20, battle_caption(), 0);
  }
  if (back.clicked()) {
    // The next visit builds the buttons afresh from the settings of then.
    first = true;
    return inplay ? play_back : menu_back;
  }

  draw_mouse();
  return inplay ? play_stay : menu_stay;
}
