/*
 * Checks the tile catalogue reader in two ways: first on a small text that mixes good rows with a
 * comment, a blank line and two lines it must drop, then on the shipped catalogue, whose entries
 * must number each of the six sets 0, 1, 2 … in the order they are listed.
 */
#include <gtest/gtest.h>

#include "presentation/tilecatalogue.h"

TEST(TileCatalogue, ParsesRowsAndSkipsCommentsAndBrokenLines) {
  const auto rows = parse_tile_catalogue(
      "# a comment\n"
      "  land 0 1 road WE road, straight from west to east\n"
      "\n"
      "  sea 3 4 coast E sea with a coast\n"
      "  lava 0 1 lava - not a tile set\n"
      "  special 1\n"
      "  special 0 4 teleporter - teleporter pad\n");
  // Only three of the seven lines become rows: the comment, the blank line, the unknown set "lava"
  // and the too-short "special 1" are all skipped.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].position, 0);
  EXPECT_EQ(rows[0].description, "road, straight from west to east");
  // A row's position is its set's index, so the "sea" row gets 2 and the "special" row gets 5.
  EXPECT_EQ(rows[1].position, 2);
  EXPECT_EQ(rows[1].number, 3);
  EXPECT_EQ(rows[1].frames, 4);
  EXPECT_EQ(rows[1].shape, "E");
  EXPECT_EQ(rows[2].position, 5);
  EXPECT_EQ(rows[2].kind, "teleporter");
}

TEST(TileCatalogue, ShippedCatalogueNumbersEverySetFromZeroWithoutGaps) {
  // next[s] is the number the next entry of set s must carry, so entries of a set that are out of
  // order or skip a number fail here.
  int next[6] = {0, 0, 0, 0, 0, 0};
  for (const tile_entry& e : tile_catalogue()) {
    ASSERT_GE(e.position, 0);
    EXPECT_EQ(e.number, next[e.position]) << "set " << e.position;
    next[e.position] = e.number + 1;
    EXPECT_GE(e.frames, 1);
  }
  for (int s = 0; s < 6; s++) EXPECT_EQ(tile_catalogue_count(s), next[s]);
  // What the game's rules read: wood, plain and mountain; the 25 beach
  // numbers; the 24 packed building numbers; teleporter and block.
  EXPECT_GE(tile_catalogue_count(0), 5);
  EXPECT_GE(tile_catalogue_count(3), 25);
  EXPECT_EQ(tile_catalogue_count(4), 24);
  EXPECT_EQ(tile_catalogue_count(5), 2);
  // A set index past the sixth counts no entries.
  EXPECT_EQ(tile_catalogue_count(6), 0);
}
