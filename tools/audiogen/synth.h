// Small synthesis kit shared by the effect and music generators.  Everything
// here is plain arithmetic on floats with our own noise source, so a build
// produces the same bytes every time.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace audiogen {

constexpr double pi = 3.14159265358979323846;

// xorshift32: our own generator, so the output never depends on the C
// library's rand() or on how many times anything else called it.
struct rng {
  uint32_t s;
  explicit rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // -1 .. 1
  float white() { return (float)((double)(next() >> 8) * (2.0 / 16777216.0) - 1.0); }
  // 0 .. 1
  float unit() { return (float)((double)(next() >> 8) * (1.0 / 16777216.0)); }
  int below(int n) { return (int)(next() % (uint32_t)n); }
};

// State-variable filter in trapezoidal form: it stays stable while the cutoff
// sweeps on every sample, which most effects here rely on.
struct svf {
  float ic1 = 0, ic2 = 0;
  float lp = 0, bp = 0, hp = 0;
  void run(float x, double cutoff, double q, double rate) {
    double fc = cutoff;
    if (fc < 10) fc = 10;
    if (fc > rate * 0.45) fc = rate * 0.45;
    double g = std::tan(pi * fc / rate);
    double k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = (float)(2 * v1 - ic1);
    ic2 = (float)(2 * v2 - ic2);
    lp = (float)v2;
    bp = (float)v1;
    hp = (float)(x - k * v1 - v2);
  }
};

struct onepole {
  float z = 0;
  float lowpass(float x, double cutoff, double rate) {
    double a = 1.0 - std::exp(-2.0 * pi * cutoff / rate);
    z += (float)(a * (x - z));
    return z;
  }
  float highpass(float x, double cutoff, double rate) { return x - lowpass(x, cutoff, rate); }
};

// Band-limited corrections for the saw and pulse: without them the high
// notes of the music buzz with aliasing.
inline double polyblep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

struct osc {
  double phase = 0;
  void step(double freq, double rate) {
    phase += freq / rate;
    phase -= std::floor(phase);
  }
  float sine(double freq, double rate) {
    float v = (float)std::sin(2 * pi * phase);
    step(freq, rate);
    return v;
  }
  float tri(double freq, double rate) {
    float v = (float)(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
    step(freq, rate);
    return v;
  }
  float saw(double freq, double rate) {
    double dt = freq / rate;
    double v = 2 * phase - 1 - polyblep(phase, dt);
    step(freq, rate);
    return (float)v;
  }
  float pulse(double freq, double width, double rate) {
    double dt = freq / rate;
    double v = phase < width ? 1.0 : -1.0;
    v += polyblep(phase, dt);
    double t2 = phase - width;
    t2 -= std::floor(t2);
    v -= polyblep(t2, dt);
    step(freq, rate);
    return (float)v;
  }
};

inline double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Scales the samples so the loudest one has the given magnitude.
void normalise(std::vector<float>& s, float peak);
void normalise(std::vector<float>& l, std::vector<float>& r, float peak);

// 16-bit PCM WAV, mono.
bool write_wav(const std::string& path, int rate, const std::vector<float>& mono);
// Ogg Vorbis, stereo, with a fixed stream serial so the file is reproducible.
bool write_ogg(const std::string& path, int rate, const std::vector<float>& l,
               const std::vector<float>& r, int serial, float quality);

// Effects: name is the file name ("07_explosion.wav"); false when unknown.
bool make_effect(const std::string& name, std::vector<float>& out, int& rate);
const std::vector<std::string>& effect_names();

// Music: "title" or "player1" .. "player12"; false when unknown.
bool make_music(const std::string& name, std::vector<float>& l, std::vector<float>& r, int& rate);

}  // namespace audiogen
