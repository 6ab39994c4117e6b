#include "presentation/musicform.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A MOD's signature ends at byte 1084; every other form shows in its first
// 36 bytes.
constexpr size_t HEAD_BYTES = 1084;

// The mixer's WAV reader walks every chunk of the file before it plays,
// two reads and a seek apiece: a file of hundreds of thousands of tiny
// chunks would hold it up for seconds.  The WAV files of sound tools have a
// handful.
constexpr int MOST_WAVE_CHUNKS = 256;

// The mixer's ID3v2 reader copies a title, artist, album or copyright frame
// whole out of a buffer of 1 KiB: a longer frame is read past its buffer,
// and one of some ten kilobytes reads past the end of the stack and brings
// the game down.
constexpr uint32_t MOST_ID3_TEXT = 1024;
const char* const id3_texts[] = {"TIT2", "TPE1", "TALB", "TCOP"};

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
// A "synchsafe" size as the mixer decodes it: seven bits a byte, its top
// bits not masked off, so a damaged size is never taken for less than it
// says there.
uint32_t synchsafe(const uint8_t* p) { return (uint32_t)p[0] << 21 | p[1] << 14 | p[2] << 7 | p[3]; }

bool at(const uint8_t* head, size_t n, size_t offset, const char* magic) {
  const size_t len = std::strlen(magic);
  return offset + len <= n && std::memcmp(head + offset, magic, len) == 0;
}

// The signatures a MOD carries at byte 1080: ProTracker's and those of the
// trackers that followed it ("6CHN", "16CH", ...).  The oldest MODs, of 15
// samples, carry none and are no form the game knows.
bool mod_signature(const uint8_t* head, size_t n) {
  if (n < HEAD_BYTES) return false;
  const uint8_t* t = head + 1080;
  for (const char* s : {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8", "CD81", "OKTA", "OCTA"})
    if (std::memcmp(t, s, 4) == 0) return true;
  const auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  if (t[0] >= '2' && t[0] <= '9' && std::memcmp(t + 1, "CHN", 3) == 0) return true;
  return t[0] >= '1' && t[0] <= '3' && digit(t[1]) && t[2] == 'C' && t[3] == 'H';
}

music_form form_of(const uint8_t* h, size_t n) {
  if (at(h, n, 0, "RIFF") && at(h, n, 8, "WAVE")) return MF_WAVE;
  // The first page of an Ogg stream holds its first header alone, in one
  // segment: the mixer looks for it there too.
  if (at(h, n, 0, "OggS") && n > 26 && h[26] == 1) {
    if (at(h, n, 28, "\x01vorbis")) return MF_VORBIS;
    if (at(h, n, 28, "OpusHead")) return MF_OPUS;
    return MF_NONE;
  }
  if (at(h, n, 0, "fLaC")) return MF_FLAC;
  // A frame header of layer III, as the mixer recognises one.
  if (at(h, n, 0, "ID3") || (n >= 2 && h[0] == 0xff && (h[1] & 0xe6) == 0xe2)) return MF_MP3;
  if (at(h, n, 0, "MThd")) return MF_MIDI;
  if (at(h, n, 0, "Extended Module: ") || at(h, n, 0, "IMPM") || at(h, n, 44, "SCRM") || mod_signature(h, n))
    return MF_MODULE;
  return MF_NONE;
}

// Why the ID3v2 tag at offset `from`, within the avail bytes from there,
// would bring the mixer down: "" when it would not, or there is none.
std::string id3_refusal(const music_reader& read, uint64_t from, uint64_t avail) {
  uint8_t h[10];
  if (avail < 10 || read(from, h, 10) != 10 || std::memcmp(h, "ID3", 3) != 0) return "";
  // Before version 3 frames have names of three letters: none is copied so.
  const int version = h[3];
  if (version < 3) return "";
  const uint64_t tag = std::min<uint64_t>(avail, 10 + (uint64_t)synchsafe(h + 6));
  // The frames are looked for wherever they may stand, so that no reading of
  // the tag's layout can hide one; a window overlaps the last by a frame
  // header less a byte.
  constexpr size_t window = 64 * 1024, overlap = 7;
  std::vector<uint8_t> buf(window);
  for (uint64_t start = 10; start + 8 <= tag; start += window - overlap) {
    const size_t want = (size_t)std::min<uint64_t>(window, tag - start);
    const size_t got = read(from + start, buf.data(), want);
    for (size_t p = 0; p + 8 <= got; p++) {
      if (buf[p] != 'T') continue;
      for (const char* name : id3_texts) {
        if (std::memcmp(buf.data() + p, name, 4) != 0) continue;
        const uint32_t length = version == 4 ? synchsafe(buf.data() + p + 4) : be32(buf.data() + p + 4);
        if (length > MOST_ID3_TEXT)
          return "its ID3 tag has a text longer than the mixer takes (" + size_text(MOST_ID3_TEXT) + ")";
      }
    }
    if (got < want) break;
  }
  return "";
}

// Why the mixer's WAV reader would be held up or brought down by the
// file's chunks: "" when it would not.  They are walked as it walks them:
// from byte 12, each header followed by as many bytes as it says, no pad
// byte, up to the end of the file or a chunk of no length.
std::string wave_refusal(const music_reader& read, uint64_t size) {
  int chunks = 0;
  for (uint64_t pos = 12; pos + 8 <= size;) {
    uint8_t h[8];
    if (read(pos, h, 8) != 8) break;
    const uint32_t length = le32(h + 4);
    if (length == 0) break;
    if (++chunks > MOST_WAVE_CHUNKS)
      return "it is a damaged WAV file (more than " + std::to_string(MOST_WAVE_CHUNKS) + " chunks)";
    const uint64_t body = pos + 8;
    if (std::memcmp(h, "smpl", 4) == 0) {
      // The reader takes as many loop points, of 24 bytes each after 36
      // bytes of header, as the chunk says, whatever its length.
      uint8_t s[36];
      const size_t got = read(body, s, sizeof s);
      if (length < sizeof s || got < sizeof s || sizeof s + 24ull * le32(s + 28) > length)
        return "it is a damaged WAV file (its loop points run past their chunk)";
    }
    if (std::memcmp(h, "id3 ", 4) == 0 || std::memcmp(h, "ID3 ", 4) == 0) {
      const std::string why = id3_refusal(read, body, std::min<uint64_t>(length, size - body));
      if (!why.empty()) return why;
    }
    pos = body + length;
  }
  return "";
}

}  // namespace

bool form_streams(music_form form) {
  switch (form) {
    case MF_WAVE:
    case MF_VORBIS:
    case MF_OPUS:
    case MF_FLAC:
    case MF_MP3: return true;
    default: return false;
  }
}

const char* form_name(music_form form) {
  switch (form) {
    case MF_WAVE: return "a WAV file";
    case MF_VORBIS: return "an Ogg Vorbis file";
    case MF_OPUS: return "an Ogg Opus file";
    case MF_FLAC: return "a FLAC file";
    case MF_MP3: return "an MP3 file";
    case MF_MODULE: return "a tracker module";
    case MF_MIDI: return "a MIDI file";
    default: return "";
  }
}

std::string size_text(uint64_t bytes) {
  constexpr uint64_t KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;
  if (bytes >= GiB && bytes % GiB == 0) return std::to_string(bytes / GiB) + " GiB";
  if (bytes >= MiB && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
  if (bytes >= KiB && bytes % KiB == 0) return std::to_string(bytes / KiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

music_judgement judge_music(const music_reader& read, uint64_t size, uint64_t whole_cap) {
  music_judgement j;
  if (size == 0) {
    j.why = "the file is empty";
    return j;
  }
  // What the mixer reads to open a tune is held to whole_cap, and so is
  // what is read here to judge it: tags and chunks to be looked through
  // that run on past it are more than the mixer would be let read.
  uint64_t left = whole_cap;
  bool overdrawn = false;
  const music_reader within = [&](uint64_t at, void* to, size_t n) -> size_t {
    if (n > left) {
      n = (size_t)left;
      overdrawn = true;
    }
    const size_t got = read(at, to, n);
    left -= got;
    return got;
  };
  uint8_t head[HEAD_BYTES];
  const size_t n = within(0, head, (size_t)std::min<uint64_t>(size, HEAD_BYTES));
  j.form = form_of(head, n);
  if (j.form == MF_NONE)
    j.why = "it is in no form of music the game plays";
  else if (!form_streams(j.form) && size > whole_cap)
    j.why = std::string("it is ") + form_name(j.form) + " over the " + size_text(whole_cap) + " the game reads whole";
  else if (j.form == MF_MP3)
    j.why = id3_refusal(within, 0, size);
  else if (j.form == MF_WAVE)
    j.why = wave_refusal(within, size);
  if (overdrawn && j.why.empty()) j.why = start_cap_refusal(whole_cap);
  return j;
}

std::string start_cap_refusal(uint64_t cap) { return "the mixer would read more than " + size_text(cap) + " of it to start"; }
