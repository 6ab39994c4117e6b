// What a music file is, told from its first bytes before the mixer sees it.
// The mixer takes any file it does not recognise for a tracker module, and
// reads a module (and a MIDI file) into memory whole; what it streams it
// reads from the file as it plays.  So the form decides what a tune may
// cost: a streamed one plays at any size the game keeps, one read whole
// only up to a limit, and one of no form the game knows never reaches the
// mixer at all.  Nothing here knows the mixer: the sound layer hands each
// form to the mixer's decoder of that form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

enum music_form {
  MF_NONE,
  MF_WAVE,    // RIFF WAVE
  MF_VORBIS,  // Ogg Vorbis
  MF_OPUS,    // Ogg Opus
  MF_FLAC,    // native FLAC
  MF_MP3,     // MPEG audio layer III, with or without an ID3v2 tag
  MF_MODULE,  // tracker modules: MOD, S3M, XM, IT
  MF_MIDI,    // Standard MIDI File
};

// Whether the mixer reads a tune of this form from its file as it plays
// (else it reads the file whole, or the form is none).
bool form_streams(music_form form);
// "a WAV file", "a tracker module", ...; "" for MF_NONE.
const char* form_name(music_form form);

// Reads up to n bytes of the file at offset at into to; how many it read
// (fewer only at the file's end).
using music_reader = std::function<size_t(uint64_t at, void* to, size_t n)>;

struct music_judgement {
  music_form form = MF_NONE;
  // "" when the mixer may have the file; else why not, as the player reads
  // it after "Music not played: ".
  std::string why;
};

// Judges a file of size bytes.  A form read whole is taken up to whole_cap
// bytes, a streamed one at any size; an empty file is refused.  A file in a
// streamed form that would bring the mixer down as it opens it (a tag or a
// chunk whose length runs past what the mixer reads safely) is refused as
// damaged.  Reads the first bytes, and for an MP3's ID3v2 tag or a WAV's
// chunks what they need to be judged, never more than whole_cap bytes in
// all: a file that needs more is refused (start_cap_refusal), as the mixer
// would read at least as much of it to open it.
music_judgement judge_music(const music_reader& read, uint64_t size, uint64_t whole_cap);
// Why a tune whose opening would read more than cap bytes is refused.
std::string start_cap_refusal(uint64_t cap);

// "16 MiB", "1 GiB": a cap as the player reads it.
std::string size_text(uint64_t bytes);
