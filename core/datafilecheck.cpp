/*
 * Checks an unpacked datafile in memory with a bounded reader, before the library reads it. The
 * reader first requires the "slh." and "ALL." tags, then a count of objects. Each object may have
 * properties before it, and only nested files and pictures whose sizes agree are accepted. Nested
 * files are checked recursively, each with its own reader limited to that object's bytes. Every
 * read is guarded by need or tag. The first error found becomes the message that is returned.
 */
#include "core/datafilecheck.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/plainfile.h"

namespace {
// The shipped tiles are some 8 MB; nothing the game reads is near this.
constexpr uint64_t DATAFILE_CAP = 256ull << 20;
}  // namespace

namespace {
// pos never passes end. A nested file's reader ends at that object's end, so nothing inside it can
// read into the bytes after it.
struct reader {
  const std::vector<unsigned char>& bytes;
  size_t pos;
  size_t end;
  std::string error;

  // end - pos cannot wrap, because pos <= end. Only the first error is kept.
  bool need(size_t n, const char* what) {
    if (end - pos >= n) return true;
    if (error.empty()) error = std::string("the file ends inside ") + what;
    return false;
  }
  // Big-endian with no bounds check, so callers call need first. For example, the bytes 00 00 01
  // 02 give 258.
  uint32_t u32() {
    uint32_t v = (uint32_t)bytes[pos] << 24 | (uint32_t)bytes[pos + 1] << 16 | (uint32_t)bytes[pos + 2] << 8 |
                 bytes[pos + 3];
    pos += 4;
    return v;
  }
  int16_t s16() {
    int16_t v = (int16_t)(bytes[pos] << 8 | bytes[pos + 1]);
    pos += 2;
    return v;
  }
  bool tag(const char* t) const {
    return end - pos >= 4 && bytes[pos] == (unsigned char)t[0] && bytes[pos + 1] == (unsigned char)t[1] &&
           bytes[pos + 2] == (unsigned char)t[2] && bytes[pos + 3] == (unsigned char)t[3];
  }
};

bool check_file_body(reader& r, int depth);

// The four-letter type at the reader's position, quoted, or in hex when it
// is not printable.
std::string type_name(const reader& r) {
  std::string t = "'";
  char hex[16];
  for (size_t i = 0; i < 4; i++) {
    // Reads four bytes without a check; check_object calls this only after need(12) has passed.
    const unsigned char c = r.bytes[r.pos + i];
    if (c < 32 || c > 126) {
      std::snprintf(hex, sizeof hex, "0x%08X", (unsigned)(r.bytes[r.pos] << 24 | r.bytes[r.pos + 1] << 16 |
                                                           r.bytes[r.pos + 2] << 8 | r.bytes[r.pos + 3]));
      return hex;
    }
    t += (char)c;
  }
  return t + "'";
}

// The six header bytes are the bit depth, width and height as 16-bit values. The pixels must fill
// exactly the rest. For example, an 8-bit 10 × 4 picture needs a size of 40 + 6 = 46.
bool check_bitmap(reader& r, size_t size) {
  if (size < 6) {
    r.error = "a picture too short for its header";
    return false;
  }
  const int bits = r.s16();
  const int w = r.s16();
  const int h = r.s16();
  int bytes_per_pixel;
  switch (bits) {
    case 8: bytes_per_pixel = 1; break;
    case 15:
    case 16: bytes_per_pixel = 2; break;
    case 24:
    case 32: bytes_per_pixel = 3; break;
    case -32: bytes_per_pixel = 4; break;
    default:
      r.error = "a picture of " + std::to_string(bits) + " bits";
      return false;
  }
  if (w <= 0 || h <= 0) {
    r.error = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
    return false;
  }
  // The product is at most 32767 × 32767 × 4, which is below 2^32, so it cannot wrap.
  if ((size_t)w * (size_t)h * bytes_per_pixel != size - 6) {
    r.error = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " whose size does not match";
    return false;
  }
  r.pos += size - 6;
  return true;
}

bool check_object(reader& r, int depth) {
  while (r.tag("prop")) {
    if (!r.need(12, "a property")) return false;
    // A property is its tag plus four more bytes, then a 32-bit length, then that many bytes.
    r.pos += 8;
    const uint32_t len = r.u32();
    if (!r.need(len, "a property")) return false;
    r.pos += len;
  }
  // An object header is a four-letter type, a stored size and an unpacked size.
  if (!r.need(12, "an object header")) return false;
  const bool is_file = r.tag("FILE");
  const bool is_bitmap = r.tag("BMP ");
  // The game draws only pictures in nested lists; the library's loaders of
  // the other kinds (fonts, run-length sprites, palettes, samples) trust
  // their sizes and free twice on damage, so none of them may pass.
  if (!is_file && !is_bitmap) {
    r.error = "an object of type " + type_name(r) + ", which the game does not use";
    return false;
  }
  r.pos += 4;
  const uint32_t size = r.u32();
  const uint32_t unpacked = r.u32();
  // If the two sizes differ, the object is packed.
  if (size != unpacked) {
    r.error = "a compressed object";
    return false;
  }
  if (!r.need(size, "an object")) return false;
  const size_t after = r.pos + size;
  if (is_file) {
    reader inner{r.bytes, r.pos, after, ""};
    if (!check_file_body(inner, depth + 1)) {
      r.error = inner.error;
      return false;
    }
  } else if (is_bitmap) {
    if (!check_bitmap(r, size)) return false;
  }
  // The read position moves to the object's end even when a nested file's objects leave bytes
  // unread.
  r.pos = after;
  return true;
}

bool check_file_body(reader& r, int depth) {
  // The depth limit bounds the recursion on files nested inside files.
  if (depth > 16) {
    r.error = "datafiles nested too deeply";
    return false;
  }
  if (!r.need(4, "an object count")) return false;
  const uint32_t count = r.u32();
  // Every object takes at least 12 bytes, so a larger count cannot be true.
  if (count > (r.end - r.pos) / 12) {
    r.error = "an object count of " + std::to_string(count) + " beyond the file's size";
    return false;
  }
  for (uint32_t i = 0; i < count; i++)
    if (!check_object(r, depth)) return false;
  return true;
}
}  // namespace

std::string check_datafile(const char* path) {
  std::string whole, why;
  // Errors from read_plain pass through as they are, except that a missing file gets a plain
  // message.
  if (!read_plain(path, whole, DATAFILE_CAP, &why)) return why == NO_SUCH_FILE ? "the file cannot be opened" : why;
  const std::vector<unsigned char> bytes(whole.begin(), whole.end());
  whole.clear();

  reader r{bytes, 0, bytes.size(), ""};
  if (r.tag("slh!")) return "a packed datafile, which the game does not read";
  if (!r.tag("slh.")) return "not a datafile";
  r.pos += 4;
  if (!r.tag("ALL.")) return "not a datafile";
  r.pos += 4;
  if (!check_file_body(r, 0)) return r.error;
  return "";
}
