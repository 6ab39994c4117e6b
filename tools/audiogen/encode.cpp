// WAV and Ogg Vorbis writers for the generated sound.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "synth.h"

namespace audiogen {

// Scales so the largest magnitude equals peak; for example, a maximum of 2 with peak 0.89 gives a
// gain of 0.445. An empty or silent buffer is left as it is, which avoids dividing by zero.
void normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::fmax(m, std::fabs(v));
  if (m <= 0) return;
  float g = peak / m;
  for (float& v : s) v *= g;
}

// One gain from the louder of both channels keeps the stereo balance.
void normalise(std::vector<float>& l, std::vector<float>& r, float peak) {
  float m = 0;
  for (float v : l) m = std::fmax(m, std::fabs(v));
  for (float v : r) m = std::fmax(m, std::fabs(v));
  if (m <= 0) return;
  float g = peak / m;
  for (float& v : l) v *= g;
  for (float& v : r) v *= g;
}

// Writes low byte first, the little-endian order RIFF uses.
static void put16(FILE* f, unsigned v) {
  fputc((int)(v & 0xff), f);
  fputc((int)((v >> 8) & 0xff), f);
}
static void put32(FILE* f, unsigned v) {
  put16(f, v & 0xffff);
  put16(f, v >> 16);
}

// Writes a 44-byte header for 16-bit mono PCM: the RIFF size is 36 plus the data bytes, the byte
// rate is rate*2 and the block align is 2. Success is judged by fopen and fclose.
bool write_wav(const std::string& path, int rate, const std::vector<float>& mono) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  unsigned bytes = (unsigned)mono.size() * 2;
  fwrite("RIFF", 1, 4, f);
  put32(f, 36 + bytes);
  fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, (unsigned)rate);
  put32(f, (unsigned)rate * 2);
  put16(f, 2);
  put16(f, 16);
  fwrite("data", 1, 4, f);
  put32(f, bytes);
  for (float v : mono) {
    // Samples beyond ±1 saturate instead of wrapping; for example, 1.2 rounds to 39320 and is
    // clamped to 32767.
    long s = std::lround((double)v * 32767.0);
    if (s > 32767) s = 32767;
    if (s < -32768) s = -32768;
    put16(f, (unsigned)(s & 0xffff));
  }
  return std::fclose(f) == 0;
}

// In flush mode any partial page is forced out; otherwise only full pages are written. A short
// write returns false.
static bool write_pages(FILE* f, ogg_stream_state* os, bool flush) {
  ogg_page og;
  while (flush ? ogg_stream_flush(os, &og) : ogg_stream_pageout(os, &og)) {
    if (fwrite(og.header, 1, (size_t)og.header_len, f) != (size_t)og.header_len) return false;
    if (fwrite(og.body, 1, (size_t)og.body_len, f) != (size_t)og.body_len) return false;
  }
  return true;
}

// Frames come from l.size(), so r must be at least as long as l.
bool write_ogg(const std::string& path, int rate, const std::vector<float>& l,
               const std::vector<float>& r, int serial, float quality) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Dorvane");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  ogg_packet header, header_comm, header_code;
  vorbis_analysis_headerout(&vd, &vc, &header, &header_comm, &header_code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &header_comm);
  ogg_stream_packetin(&os, &header_code);
  // The three header packets are flushed onto their own pages before any audio.
  bool ok = write_pages(f, &os, true);

  const size_t chunk = 4096;
  size_t pos = 0, n = l.size();
  bool eos = false;
  while (ok && !eos) {
    if (pos < n) {
      // Feeds at most 4096 frames per pass; for example, 10000 frames go in as 4096, 4096 and
      // 1808, then a zero marks the end.
      size_t c = n - pos < chunk ? n - pos : chunk;
      float** buf = vorbis_analysis_buffer(&vd, (int)c);
      std::memcpy(buf[0], &l[pos], c * sizeof(float));
      std::memcpy(buf[1], &r[pos], c * sizeof(float));
      vorbis_analysis_wrote(&vd, (int)c);
      pos += c;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    // Keeps going until a packet carries end-of-stream, so everything buffered after the zero
    // write is drained.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        if (!write_pages(f, &os, false)) ok = false;
        if (op.e_o_s) eos = true;
      }
    }
  }
  // A final flush writes the last partial page. Each init above is matched by a clear.
  if (ok) ok = write_pages(f, &os, true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

}  // namespace audiogen
