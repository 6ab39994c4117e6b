// Reading picture files the player may bring (portraits, imported pictures):
// the header is read and judged before any decoder sees the pixels, because
// the image libraries trust the sizes a header claims.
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

// "" when a picture of this extension ("bmp", "png", ..., lower case) and
// these bytes may be decoded; otherwise why it is refused.
std::string CheckPicture(const std::string& ext, const unsigned char* data, size_t n);

// Decodes a BMP file held in memory into rows of R, G, B bytes, top row
// first. Takes the uncompressed forms (1, 4, 8, 16, 24 and 32 bits, with the
// core, info, V4 and V5 headers, plain or with bit-field masks). Returns ""
// on success, otherwise why the file is refused.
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

}  // namespace ol
