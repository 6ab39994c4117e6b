// Music files for the tests: each streamed form the game plays, encoded as
// a test runs with libsndfile (which reaches libvorbis, libopus, libFLAC
// and LAME); the forms read whole, written by hand; and the parts a damaged
// or hostile file is made of (ID3v2 tags, WAV chunks, files far larger than
// the bytes they hold).
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "presentation/musicform.h"
#include "support/testdir.h"

namespace music_files {

// Writes `seconds` of stereo white noise peaking near `amplitude` to path
// in the form given (MF_WAVE, MF_VORBIS, MF_OPUS, MF_FLAC or MF_MP3), the
// same on every run: noise, so that the lossy forms are written at their
// highest rates and a file holds many times what a decoder reads to open
// it.  "" when written, else why not.
inline std::string write_noise(const std::string& path, music_form form, double seconds, int amplitude) {
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = form == MF_OPUS ? 48000 : 44100;
  switch (form) {
    case MF_WAVE: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case MF_VORBIS: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    case MF_OPUS: info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS; break;
    case MF_FLAC: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    case MF_MP3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
    default: return "no encoder for this form";
  }
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return sf_strerror(nullptr);
  // The least compression: the highest bit rate of each lossy encoder.
  double level = 0.0;
  sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  int mode = SF_BITRATE_MODE_CONSTANT;
  sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  const long frames = (long)(seconds * info.samplerate);
  std::vector<short> block(2 * 4096);
  uint32_t r = 12345;
  for (long done = 0; done < frames;) {
    const long n = std::min<long>(4096, frames - done);
    for (long k = 0; k < 2 * n; k++) {
      r = r * 1103515245u + 12345u;
      block[k] = (short)((int)((r >> 16) % (2u * amplitude + 1)) - amplitude);
    }
    if (sf_writef_short(f, block.data(), n) != n) {
      const std::string why = sf_strerror(f);
      sf_close(f);
      return why;
    }
    done += n;
  }
  return sf_close(f) == 0 ? "" : "the encoder did not finish the file";
}

// The same, as bytes.
inline std::string noise(music_form form, double seconds, int amplitude) {
  const std::string path = "noise.tmp";
  if (!write_noise(path, form, seconds, amplitude).empty()) return "";
  std::string bytes = testsupport::read_file(path);
  std::filesystem::remove(path);
  return bytes;
}

// One middle C held for two seconds on the first instrument, as a MIDI file.
inline std::string midi_tune() {
  const std::string track = {'\x00', '\xc0', '\x00', '\x00', '\x90', '\x3c', '\x64', '\x83', '\x60', '\x80',
                             '\x3c', '\x00', '\x00', '\xff', '\x2f', '\x00'};
  std::string f = std::string("MThd") + std::string("\0\0\0\x06\0\0\0\x01\0\x60", 10) + "MTrk";
  f += std::string("\0\0\0", 3) + (char)track.size() + track;
  return f;
}

// A four-channel tracker module: one looping square-wave sample struck once.
inline std::string mod_tune() {
  std::string f(20, '\0');
  auto word = [&](int v) { f += (char)(v >> 8), f += (char)(v & 0xff); };
  for (int k = 0; k < 31; k++) {
    f += std::string(22, '\0');
    word(k == 0 ? 32 : 0);  // length in words
    f += '\0';               // finetune
    f += (char)(k == 0 ? 64 : 0);
    word(0);  // loop start
    word(k == 0 ? 32 : 1);
  }
  f += '\x01';
  f += '\x7f';
  f += std::string(128, '\0');
  f += "M.K.";
  std::string pattern(1024, '\0');
  pattern.replace(0, 4, std::string("\x01\xac\x10\x00", 4));  // sample 1 at C-2
  f += pattern;
  for (int k = 0; k < 64; k++) f += (char)(k % 16 < 8 ? 100 : -100);
  return f;
}

// Writes head to path and makes the file `bytes` long, the rest of it the
// file system's hole: a file of a gigabyte takes no disk.
inline void sized_file(const std::string& path, const std::string& head, uint64_t bytes) {
  std::filesystem::remove(path);
  testsupport::write_file(path, head.substr(0, (size_t)std::min<uint64_t>(head.size(), bytes)));
  std::filesystem::resize_file(path, bytes);
}

inline std::string le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; i++) s += (char)(v >> (8 * i));
  return s;
}
inline std::string be32(uint32_t v) {
  std::string s;
  for (int i = 3; i >= 0; i--) s += (char)(v >> (8 * i));
  return s;
}
inline std::string synchsafe(uint32_t v) {
  std::string s;
  for (int i = 3; i >= 0; i--) s += (char)((v >> (7 * i)) & 0x7f);
  return s;
}

// An ID3v2 tag of the version given (3 or 4) holding one text frame
// (e.g. "TIT2", the title) of `length` bytes: an encoding byte and letters.
inline std::string id3_tag(int version, const char* frame, uint32_t length) {
  std::string body = std::string(frame) + (version == 4 ? synchsafe(length) : be32(length)) + std::string(2, '\0');
  body += '\0' + std::string(length - 1, 'A');
  return std::string("ID3") + (char)version + std::string(2, '\0') + synchsafe((uint32_t)body.size()) + body;
}

// One chunk of a RIFF file: its name, length and bytes.
inline std::string chunk(const char* name, const std::string& bytes) { return name + le32((uint32_t)bytes.size()) + bytes; }

// A RIFF WAVE file of those chunks.
inline std::string riff_wave(const std::string& chunks) {
  return "RIFF" + le32((uint32_t)(4 + chunks.size())) + "WAVE" + chunks;
}

// The "fmt " chunk of 16-bit mono PCM at 44.1 kHz.
inline std::string wave_format() {
  return chunk("fmt ", std::string("\x01\x00\x01\x00", 4) + le32(44100) + le32(88200) + std::string("\x02\x00\x10\x00", 4));
}

// WAV files the mixer's reader would be brought down or held up by, each
// with the chunk of its sound (a "data" chunk) after what makes it so.
// One whose "smpl" chunk says it holds 100,000 loop points and holds none.
inline std::string wave_looping_past_its_chunk(const std::string& sound) {
  // Maker, product, sample period, unity note, pitch, SMPTE form and
  // offset, loop points, sampler data.
  const std::string loops =
      le32(0) + le32(0) + le32(0) + le32(60) + le32(0) + le32(0) + le32(0) + le32(100000) + le32(0);
  return riff_wave(wave_format() + chunk("smpl", loops) + sound);
}
// One of n tiny chunks ahead of its sound.
inline std::string wave_of_chunks(int n, const std::string& sound) {
  std::string many;
  for (int k = 0; k < n; k++) many += chunk("junk", "ab");
  return riff_wave(wave_format() + many + sound);
}
// The start of one whose first chunk after its form says it is `length`
// bytes long: made that long (sized_file), a reader that takes the chunk in
// reads all of them.
inline std::string wave_with_a_chunk_of(uint32_t length) { return riff_wave(wave_format() + "LIST" + le32(length) + "INFO"); }

}  // namespace music_files
