#include <allegro.h>

#include "presentation/draw.h"
#include "presentation/settings.h"

bitmapdat land, river, sea, shoal, buildings, special, mouse, glb, explode1;
bitmapdat units[4][18];
ol::Bitmap* mapunits[72];
std::vector<animtiles> animated_tiles;

void bitmapdat::load(DATAFILE* dat) {
  destroy();  // a set loaded again holds only the new pictures
  int n = 0;
  for (int i = 0; dat && dat[i].type != DAT_END; i++)
    if (dat[i].type == DAT_BITMAP) n++;
  for (int i = 0; i < n; i++) {
    ol::Bitmap* b = new ol::Bitmap();
    // An entry of another kind among the pictures must not be read as one:
    // it stays in the set as an invalid picture, like a picture that fails to load.
    if (dat[i].type == DAT_BITMAP)
      b->Load(static_cast<BITMAP*>(dat[i].dat), ol::CONVERT_MAGIC_PINK);
    else
      dordebug("    image set entry " + std::to_string(i) + " is not a picture");
    bitmaps.push_back(b);
  }
  count = n;
  // One texture page for the whole set lets tiles and units batch into few draw calls.
  ol::Bitmap::ShareTexture(bitmaps);
}

void bitmapdat::draw(int i, int x, int y, float alpha) const { buffer_blit(bitmaps[i], x, y, alpha); }

void bitmapdat::destroy() {
  for (int i = 0; i < count && i < (int)bitmaps.size(); i++) {
    bitmaps[i]->Destroy();
    delete bitmaps[i];
  }
  bitmaps.clear();
  count = 0;
}

void init_tile_animations() {
  bitmapdat* sets[6] = {&land, &river, &sea, &shoal, &buildings, &special};
  for (int s = 0; s < 6; s++) {
    for (int i = 0; i < sets[s]->count; i++) {
      const int w = sets[s]->bitmaps[i]->Width();
      if (w <= 32) continue;
      animtiles a;
      a.set = (int16_t)(s == 5 ? 6 : s);
      a.number = (int16_t)i;
      a.frames = (int16_t)(w / 32);
      a.speed = 0.08f;
      animated_tiles.push_back(a);
    }
  }
}

bitmapdat& set_datafile(int tileset) {
  switch (tileset) {
    case 0: return land;
    case 1: return river;
    case 2: return sea;
    case 4: return buildings;
    case 6: return special;
    default: return shoal;
  }
}
