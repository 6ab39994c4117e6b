// The real mixer on SDL's disk driver: everything the game plays ends up in
// a raw file (signed 16-bit little-endian, stereo, 44.1 kHz) that a test
// reads back, so "it was heard" is a property of SDL's own output.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "presentation/settings.h"
#include "presentation/sound.h"

namespace disk_audio {

constexpr int rate = 44100;
constexpr long bytes_per_second = rate * 4L;

// One output file per process; the device stays open once opened, as in the game.
inline const std::string& output_path() {
  static const std::string path = "/tmp/dorvane-disk-audio-" + std::to_string(getpid()) + ".raw";
  return path;
}

// Opens the game's sound on the disk driver.  False when the device does not open.
inline bool open() {
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    std::atexit([] { std::remove(output_path().c_str()); });
  }
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output_path().c_str(), 1);
  global.sound = true;
  return init_sound();
}

inline long written() {
  std::ifstream f(output_path(), std::ios::binary | std::ios::ate);
  return f ? (long)f.tellg() : 0;
}

// Where output starts that was mixed after this call: the driver mixes one
// 1024-frame buffer ahead and its file writes are buffered, so a little
// after the current end of the file.
inline long mark() { return written() + bytes_per_second * 15 / 100; }

// The samples (left and right interleaved) from byte offset `from` for `seconds`,
// waiting for the driver to write them (it runs in real time).
inline std::vector<int16_t> samples(long from, double seconds) {
  const long need = from + (long)(seconds * bytes_per_second) / 4 * 4;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (written() < need && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::vector<int16_t> s;
  std::ifstream f(output_path(), std::ios::binary);
  if (!f) return s;
  f.seekg(from);
  s.resize((need - from) / 2);
  f.read(reinterpret_cast<char*>(s.data()), (std::streamsize)s.size() * 2);
  s.resize(f.gcount() / 2);
  return s;
}

inline int peak(const std::vector<int16_t>& s, size_t begin = 0, size_t end = SIZE_MAX) {
  int p = 0;
  for (size_t i = begin; i < std::min(end, s.size()); i++) p = std::max(p, std::abs((int)s[i]));
  return p;
}

// A mono 16-bit WAV at 44.1 kHz of so many frames: a square wave of the
// given amplitude, 44 bytes of header and two bytes a frame.
inline std::string square_wav_frames(uint32_t frames, int amplitude, int hz = 441) {
  std::string d;
  d.reserve(44 + (size_t)frames * 2);
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) d += (char)(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { d += (char)v; d += (char)(v >> 8); };
  d += "RIFF";
  u32(36 + frames * 2);
  d += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  d += "data";
  u32(frames * 2);
  const uint32_t half = rate / hz / 2;
  for (uint32_t i = 0; i < frames; i++) u16((uint16_t)(int16_t)((i / half) % 2 ? -amplitude : amplitude));
  return d;
}

inline std::string square_wav(double seconds, int amplitude, int hz = 441) {
  return square_wav_frames((uint32_t)(seconds * rate), amplitude, hz);
}

}  // namespace disk_audio
