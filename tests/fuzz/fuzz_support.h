// Shared set-up of the fuzz targets: Allegro without a display, a private
// working folder laid out like the game's, and helpers to put an input
// where a reader looks for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {
// Before each input. Once per process: headless Allegro at 32 bits and a
// fresh folder of our own (workers of one run share the starting folder) with
// the game's sub-folders. Every time: what the main loop does between ticks.
void setup();
// Writes the bytes to path, replacing it.
void put(const std::string& path, const uint8_t* data, size_t size);
void put(const std::string& path, const std::string& text);
void remove(const std::string& path);
// Splits an input at each line holding only "@@": several files in one input.
std::vector<std::string> parts(const uint8_t* data, size_t size);
// Writes parts[1], parts[2], ... to the side files named, removing a side
// file the input has no part for.
void put_sides(const std::vector<std::string>& parts, const std::vector<std::string>& sides);
// Copies the shipped mission files into missions/, once.
void install_missions();
// Empties the logs a run would otherwise grow without end.
void clear_logs();
}  // namespace fuzz
