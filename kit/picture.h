// Reading picture files: the portraits in the game's folders, and the
// pictures a player imports. The header is read and judged before any decoder
// sees the pixels, because the image libraries trust the sizes a header claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ol {

// The largest width or height of a picture read from the game's folders.
constexpr int MAX_PICTURE_SIDE = 1024;
// No picture the game reads needs more; a larger file is refused unread.
constexpr size_t MAX_PICTURE_FILE = 16u * 1024 * 1024;

// An imported picture is sampled as it is read and never held whole, so it
// may be as large as cameras make them (a 100-megapixel camera writes 11,648
// x 8,736). The bounds keep a header from making a decoder run for minutes on
// pixels no file holds, and a row buffer within reason.
constexpr int MAX_IMPORT_SIDE = 32768;
constexpr long long MAX_IMPORT_PIXELS = 1LL << 27;
constexpr long long MAX_IMPORT_FILE = 256LL * 1024 * 1024;
// A progressive JPEG is the one kind that must be held whole, by libjpeg, at
// two bytes a sample: an 8,000 x 8,000 picture at full colour needs 384 MB.
constexpr long long MAX_JPEG_DECODER_MEMORY = 400LL * 1024 * 1024;

// "" when a picture of this extension ("bmp", "png", ..., lower case) and
// these bytes may be decoded; otherwise why it is refused.
std::string CheckPicture(const std::string& ext, const unsigned char* data, size_t n);

// Decodes a BMP file held in memory into rows of R, G, B bytes, top row
// first. Takes the uncompressed forms (1, 4, 8, 16, 24 and 32 bits, with the
// core, info, V4 and V5 headers, plain or with bit-field masks); the
// run-length forms only ImportPicture reads. Returns "" on success, otherwise
// why the file is refused.
std::string DecodeBmp(const unsigned char* data, size_t n, int* w, int* h, std::vector<uint8_t>* rgb);

// Decodes a PNG file held in memory (its header already checked) into rows
// of R, G, B bytes, top row first, through libpng, which cleans up after a
// damaged file itself. Returns "" on success, otherwise why.
std::string DecodePng(const unsigned char* data, size_t n, int* w, int* h, std::vector<uint8_t>* rgb);

// Decodes a JPEG file held in memory through libjpeg, the same way; the
// JPEG add-on crashes on damaged files.
std::string DecodeJpeg(const unsigned char* data, size_t n, int* w, int* h, std::vector<uint8_t>* rgb);

// The extension of a file name in lower case, without the dot; "" when none.
std::string PictureExtension(const std::string& file);

// Reads a whole picture file, refusing one above MAX_PICTURE_FILE.
// Returns "" on success, otherwise why.
std::string ReadPictureFile(const char* file, std::vector<unsigned char>* bytes);

// Reads a picture the player chose, of any kind the game reads (the kind
// follows the extension) and every form of it common tools write, and samples
// it to w x h pixels nearest-pixel as Allegro's stretch_sprite does: pixel
// (x, y) is the picture's (floor(x * width / w), floor(y * height / h)). Rows
// are read in the file's order and only the sampled ones are kept. rgb gets
// w x h x 3 bytes of R, G, B, top row first; a pixel the picture marks
// transparent (alpha below half, a PNG's tRNS, a TGA's alpha bits) is
// magenta, the game's see-through colour. Returns "" on success, otherwise
// why the file is refused.
std::string ImportPicture(const char* file, int w, int h, std::vector<uint8_t>* rgb);

}  // namespace ol
