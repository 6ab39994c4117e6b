// The game's music: the title theme and one looping track per officer.
//
// Each track is composed from a style (key, mode, tempo, chord progression,
// instruments, drum and bass patterns) and a seed: a two-bar motif is drawn
// for each section and laid over the chords, so the melody repeats and
// answers itself the way a tune does instead of wandering.  Every note is
// mixed into a buffer exactly one loop long, with tails that run past the end
// wrapped round to the start, so the track loops without a seam.
#include <algorithm>
#include <cstring>

#include "synth.h"

namespace audiogen {

namespace {

constexpr int MR = 44100;

const int IONIAN[7] = {0, 2, 4, 5, 7, 9, 11};
const int DORIAN[7] = {0, 2, 3, 5, 7, 9, 10};
const int PHRYGIAN[7] = {0, 1, 3, 5, 7, 8, 10};
const int MIXOLYDIAN[7] = {0, 2, 4, 5, 7, 9, 10};
const int AEOLIAN[7] = {0, 2, 3, 5, 7, 8, 10};
const int HARMONIC_MINOR[7] = {0, 2, 3, 5, 7, 8, 11};
const int PHRYGIAN_DOMINANT[7] = {0, 1, 4, 5, 7, 8, 10};

enum lead_kind { LEAD_SQUARE, LEAD_REED, LEAD_BRASS, LEAD_FLUTE, LEAD_PLUCK, LEAD_BELL, LEAD_DRIVE };
enum bass_kind { BASS_SAW, BASS_ROUND, BASS_PLUCK };
enum backing_kind { BACK_PAD, BACK_ARP, BACK_STAB };

struct style {
  const char* name;
  int tonic;         // MIDI note of the tonic in the bass register
  const int* mode;
  double bpm;        // quarter notes a minute
  int steps;         // sixteenths a bar: 16 for four beats, 12 for three
  int prog[8];       // chord roots as scale degrees, one a bar, repeating
  lead_kind lead;
  double width;      // pulse width of the square and reed leads
  double gate;       // how much of its slot a lead note sounds
  double density;    // how busy the melody is, 0..1
  int lead_up;       // semitones from the tonic in the bass up to the melody's centre
  bass_kind bass;
  const char* bassline;  // r root, f fifth, o octave, a step toward the next root, - hold, . rest
  backing_kind back;
  const char* stabs;     // where the chord stabs fall (x), for BACK_STAB
  const char* kick;      // drum patterns: x accent, o normal, g ghost, . none
  const char* snare;
  const char* hat;
  const char* tom;
  double swing;      // delay of every second sixteenth, in sixteenths
  uint32_t seed;
};

// Moods: the title is a bright march; the red officers are blunt and heavy,
// the blue ones measured or salty, the green ones gentle or furtive, the
// yellow ones dry and hot; the four campaign opponents are darker and
// slower than the officers of their nations.
const style STYLES[] = {
    {"title", 38, IONIAN, 112, 16, {0, 4, 5, 3, 0, 3, 4, 4}, LEAD_BRASS, 0.5, 0.9, 0.55, 24,
     BASS_SAW, "r...r.f.r...o.f.", BACK_PAD, "", "x.......x.......", "..g.x.g...g.x.oo",
     "o.o.o.o.o.o.o.o.", "................", 0, 11},
    // Brann Holt: blunt, driving rock in E minor.
    {"player1", 40, AEOLIAN, 132, 16, {0, 0, 5, 6, 0, 0, 3, 4}, LEAD_DRIVE, 0.5, 0.85, 0.5, 24,
     BASS_SAW, "r.r.r.r.r.r.f.o.", BACK_PAD, "", "x......ox.o.....", "....x.......x...",
     "o.o.o.o.o.o.o.o.", "................", 0, 21},
    // Teodor Vail: precise chimes over a walking bass, A dorian.
    {"player2", 45, DORIAN, 104, 16, {0, 3, 0, 3, 5, 4, 0, 4}, LEAD_BELL, 0.5, 0.9, 0.45, 24,
     BASS_ROUND, "r---f---o---a---", BACK_ARP, "", "x.......x.......", "........x.......",
     "..o...o...o...o.", "................", 0.18, 22},
    // Pell Ardent: a calm pastoral flute in G major.
    {"player3", 43, IONIAN, 98, 16, {0, 3, 0, 4, 5, 3, 1, 4}, LEAD_FLUTE, 0.5, 0.95, 0.35, 24,
     BASS_ROUND, "r-------f-------", BACK_PAD, "", "x.........x.....", "........o.......",
     "o...o...o...o...", "................", 0, 23},
    // Dario Quell: a plucked desert line over hand drums, D phrygian dominant.
    {"player4", 38, PHRYGIAN_DOMINANT, 100, 16, {0, 1, 0, 1, 6, 1, 0, 0}, LEAD_PLUCK, 0.5, 0.9,
     0.6, 24, BASS_PLUCK, "r..r..f.r..r..a.", BACK_PAD, "", "x.....x.........",
     "................", "..g...g...g...g.", "x..o..o.x..o.o.o", 0, 24},
    // Mira Solend: a bustling, swung camp tune in C mixolydian.
    {"player5", 36, MIXOLYDIAN, 120, 16, {0, 0, 6, 3, 0, 0, 6, 4}, LEAD_SQUARE, 0.5, 0.7, 0.6,
     24, BASS_SAW, "r..o..r.f..o..a.", BACK_STAB, "..x...x...x...x.", "x.....o.x.......",
     "....x.......x..g", "o.o.o.o.o.o.o.o.", "................", 0.33, 25},
    // Oona Marsh: a harbour shanty in three, F major.
    {"player6", 41, IONIAN, 126, 12, {0, 0, 4, 4, 0, 3, 4, 0}, LEAD_REED, 0.5, 0.85, 0.5, 24,
     BASS_ROUND, "r---..f---..", BACK_STAB, "....x...x...", "x.....x.....", "...o.....o..",
     "o.o.o.o.o.o.", "............", 0, 26},
    // Sabine Roe: a fast, furtive chase in B minor.
    {"player7", 35, AEOLIAN, 144, 16, {0, 5, 3, 4, 0, 5, 6, 4}, LEAD_SQUARE, 0.25, 0.55, 0.65,
     36, BASS_SAW, "r..r..r.r..r..f.", BACK_ARP, "", "x.....x...x.....", "....x.......x...",
     "ogogogogogogogog", "................", 0, 27},
    // Lumi Taskar: a bright, eager signal tune in A major.
    {"player8", 45, IONIAN, 138, 16, {0, 4, 5, 3, 0, 4, 3, 4}, LEAD_SQUARE, 0.125, 0.8, 0.55,
     24, BASS_ROUND, "r.o.r.o.r.o.r.o.", BACK_STAB, "..x...x...x...x.", "x.......x.x.....",
     "....x.......x...", "o.o.o.o.o.o.o.o.", "................", 0, 28},
    // Gravik Dunmore: a slow iron march in C harmonic minor.
    {"player9", 36, HARMONIC_MINOR, 84, 16, {0, 0, 5, 4, 0, 3, 4, 4}, LEAD_BRASS, 0.5, 0.95,
     0.4, 12, BASS_SAW, "r-------r---f.r.", BACK_PAD, "", "x.......x.x.....",
     "........x.......", "................", "....o.......o.oo", 0, 29},
    // Casso Wren: a stern naval march in G minor.
    {"player10", 43, AEOLIAN, 108, 16, {0, 6, 5, 4, 0, 3, 6, 4}, LEAD_BRASS, 0.5, 0.85, 0.5, 24,
     BASS_ROUND, "r...f...r...f.a.", BACK_PAD, "", "x.......x.......", "..g.x.g...g.x.gg",
     "o...o...o...o...", "................", 0, 30},
    // Mother Yarrow: a slow forest round in three, E dorian.
    {"player11", 40, DORIAN, 78, 12, {0, 0, 3, 3, 6, 6, 0, 4}, LEAD_FLUTE, 0.5, 0.95, 0.4, 24,
     BASS_PLUCK, "r-----f-----", BACK_ARP, "", "x...........", "............",
     "..g...g...g.", "x...o...o...", 0, 31},
    // Zahir Kend: a relentless nasal war call in F sharp phrygian.
    {"player12", 42, PHRYGIAN, 126, 16, {0, 1, 0, 6, 0, 1, 3, 1}, LEAD_REED, 0.15, 0.8, 0.6,
     24, BASS_SAW, "r.r.r.r.f.r.r.a.", BACK_PAD, "", "x..x..x.x..x..x.", "....x.......x...",
     "..o...o...o...o.", "x.........o.o...", 0, 32},
};

// A stereo buffer one loop long: every write wraps round.
struct loopbuf {
  std::vector<float> l, r;
  explicit loopbuf(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
  size_t n() const { return l.size(); }
  void add(long i, float v, double pan) {
    size_t k = (size_t)(((i % (long)n()) + (long)n()) % (long)n());
    l[k] += (float)(v * std::cos(pan * pi / 2));
    r[k] += (float)(v * std::sin(pan * pi / 2));
  }
};

struct mono {
  std::vector<float> s;
  explicit mono(size_t n) : s(n, 0.0f) {}
  void add(long i, float v) {
    long n = (long)s.size();
    s[(size_t)(((i % n) + n) % n)] += v;
  }
};

double release_env(double t, double dur, double rel) {
  if (t < dur) return 1.0;
  double x = 1.0 - (t - dur) / rel;
  return x > 0 ? x : 0.0;
}

inline double attack_ms(double t) { return t < 0.004 ? t / 0.004 : 1.0; }

// Karplus-Strong string: a burst of noise in a delay line that filters itself.
template <class sink>
void string_note(sink&& out, long at, double hz, double dur, double vel, double ring, rng& g) {
  int len = std::max(2, (int)std::lround(MR / hz));
  std::vector<float> line((size_t)len);
  for (float& x : line) x = g.white();
  double total = dur + 0.3;
  int n = (int)(total * MR);
  float prev = 0;
  onepole tone;
  for (int i = 0; i < n; ++i) {
    double t = (double)i / MR;
    size_t k = (size_t)(i % len);
    float cur = line[k];
    double damp = t < dur ? ring : 0.9;
    line[k] = (float)(0.5 * (cur + prev) * damp);
    prev = cur;
    float v = tone.lowpass(cur, 5000, MR);
    out(at + i, (float)(v * vel * attack_ms(t) * release_env(t, dur, 0.3)));
  }
}

void lead_note(mono& out, const style& st, double note, double t0, double dur, double vel, rng& g) {
  long at = (long)(t0 * MR);
  double hz = midi_hz(note);
  if (st.lead == LEAD_PLUCK) {
    string_note([&](long i, float v) { out.add(i, v); }, at, hz, dur, vel * 0.9, 0.996, g);
    return;
  }
  double rel = st.lead == LEAD_BELL ? 0.6 : st.lead == LEAD_FLUTE ? 0.12 : 0.07;
  int n = (int)((dur + rel) * MR);
  osc a, b, m;
  svf f;
  onepole lp;
  for (int i = 0; i < n; ++i) {
    double t = (double)i / MR;
    double vib = 1.0 + (t > 0.18 ? 0.0035 * std::sin(2 * pi * 5.3 * t) : 0.0);
    double env = release_env(t, dur, rel);
    double v = 0;
    switch (st.lead) {
      case LEAD_SQUARE:
        v = a.pulse(hz * vib, st.width, MR) * 0.5 * std::min(1.0, t / 0.004) *
            (0.7 + 0.3 * std::exp(-t / 0.08));
        v = lp.lowpass((float)v, 3800, MR);
        break;
      case LEAD_REED:
        v = (a.pulse(hz * vib, st.width, MR) + b.pulse(hz * 1.004 * vib, st.width, MR)) * 0.3 *
            std::min(1.0, t / 0.02);
        v = lp.lowpass((float)v, 3000, MR);
        break;
      case LEAD_BRASS: {
        double e = std::min(1.0, t / 0.03);
        double x = (a.saw(hz * vib, MR) + b.saw(hz * 1.003 * vib, MR)) * 0.35;
        f.run((float)x, 500 + 2400 * e * (0.45 + 0.55 * std::exp(-t / 0.25)), 0.8, MR);
        v = f.lp * e;
        break;
      }
      case LEAD_FLUTE: {
        double e = std::min(1.0, t / 0.06);
        double breath = g.white() * 0.08;
        f.run((float)breath, hz * 2, 4, MR);
        v = (a.sine(hz * vib, MR) + 0.18 * b.sine(hz * 2 * vib, MR)) * 0.6 * e + f.bp * e;
        break;
      }
      case LEAD_BELL: {
        double index = 2.5 * std::exp(-t / 0.25);
        double mod = m.sine(hz * 2, MR) * index;
        a.phase += mod * hz / MR;
        v = a.sine(hz, MR) * 0.6 * std::exp(-t / 0.9) * attack_ms(t);
        break;
      }
      case LEAD_DRIVE: {
        double x = a.saw(hz * vib, MR) + 0.6 * b.saw(hz * 1.006 * vib, MR);
        x = std::tanh(x * 2.5) * 0.35 * attack_ms(t);
        f.run((float)x, 2600, 0.9, MR);
        v = f.lp;
        break;
      }
      case LEAD_PLUCK:
        break;
    }
    out.add(at + i, (float)(v * env * vel));
  }
}

void bass_note(loopbuf& out, const style& st, double note, double t0, double dur, double vel, rng& g) {
  long at = (long)(t0 * MR);
  double hz = midi_hz(note);
  if (st.bass == BASS_PLUCK) {
    string_note([&](long i, float v) { out.add(i, v * 1.3f, 0.5); }, at, hz, dur, vel, 0.993, g);
    return;
  }
  double rel = 0.05;
  int n = (int)((dur + rel) * MR);
  osc a, sub;
  svf f;
  for (int i = 0; i < n; ++i) {
    double t = (double)i / MR;
    double env = release_env(t, dur, rel) * attack_ms(t);
    double v;
    if (st.bass == BASS_SAW) {
      double x = a.saw(hz, MR) * 0.6 + sub.sine(hz / 2, MR) * 0.5;
      f.run((float)x, 250 + 1400 * std::exp(-t / 0.09), 1.4, MR);
      v = f.lp;
    } else {
      double x = a.sine(hz, MR) + 0.3 * sub.tri(hz, MR);
      v = std::tanh(x * 1.5) * 0.7 * (0.8 + 0.2 * std::exp(-t / 0.15));
    }
    out.add(at + i, (float)(v * env * vel), 0.5);
  }
}

void pad_chord(loopbuf& out, const int* notes, int count, double t0, double dur, double vel) {
  long at = (long)(t0 * MR);
  double rel = 0.35;
  int n = (int)((dur + rel) * MR);
  for (int k = 0; k < count; ++k) {
    double hz = midi_hz(notes[k]);
    osc a, b;
    onepole lp, lp2;
    double pan = 0.3 + 0.4 * k / std::max(1, count - 1);
    for (int i = 0; i < n; ++i) {
      double t = (double)i / MR;
      double env = std::min(1.0, t / 0.25) * release_env(t, dur, rel);
      double x = a.saw(hz * 0.997, MR) + b.saw(hz * 1.003, MR);
      float v = lp2.lowpass(lp.lowpass((float)x, 1100, MR), 1100, MR);
      out.add(at + i, (float)(v * env * vel * 0.12), pan);
    }
  }
}

void stab_chord(loopbuf& out, const int* notes, int count, double t0, double vel) {
  long at = (long)(t0 * MR);
  int n = (int)(0.12 * MR);
  for (int k = 0; k < count; ++k) {
    double hz = midi_hz(notes[k]);
    osc a;
    onepole lp;
    for (int i = 0; i < n; ++i) {
      double t = (double)i / MR;
      double env = attack_ms(t) * std::exp(-t / 0.05);
      float v = lp.lowpass(a.pulse(hz, 0.5, MR), 2200, MR);
      out.add(at + i, (float)(v * env * vel * 0.18), 0.35 + 0.15 * k);
    }
  }
}

void arp_note(loopbuf& out, const style& st, double note, double t0, double vel, double pan, rng& g) {
  long at = (long)(t0 * MR);
  double hz = midi_hz(note);
  if (st.lead == LEAD_BELL || st.lead == LEAD_FLUTE) {
    string_note([&](long i, float v) { out.add(i, v, pan); }, at, hz, 0.12, vel, 0.994, g);
  } else {
    int n = (int)(0.5 * MR);
    osc a, m;
    for (int i = 0; i < n; ++i) {
      double t = (double)i / MR;
      double mod = m.sine(hz * 3, MR) * 1.5 * std::exp(-t / 0.1);
      a.phase += mod * hz / MR;
      out.add(at + i, (float)(a.sine(hz, MR) * vel * attack_ms(t) * std::exp(-t / 0.18)), pan);
    }
  }
}

void drum(loopbuf& out, char kind, double t0, double vel, rng& g, bool march_snare, int tom_pitch) {
  long at = (long)(t0 * MR);
  if (kind == 'k') {
    osc o;
    int n = (int)(0.35 * MR);
    for (int i = 0; i < n; ++i) {
      double t = (double)i / MR;
      double f = 45 + 110 * std::exp(-t / 0.03);
      double v = o.sine(f, MR) * std::exp(-t / 0.12) * attack_ms(t * 4);
      v += (i < 60 ? g.white() * 0.3 * (1 - i / 60.0) : 0);
      out.add(at + i, (float)(v * vel * 0.8), 0.5);
    }
  } else if (kind == 's') {
    osc o;
    svf f;
    double tail = march_snare ? 0.22 : 0.14;
    int n = (int)(0.3 * MR);
    for (int i = 0; i < n; ++i) {
      double t = (double)i / MR;
      f.run(g.white(), 2400, 0.6, MR);
      double v = (f.bp + f.hp * 0.5) * std::exp(-t / (tail * 0.35)) * 0.9 +
                 o.sine(190 * (1 + 0.3 * std::exp(-t / 0.01)), MR) * std::exp(-t / 0.05) * 0.5;
      out.add(at + i, (float)(v * vel * 0.7), 0.55);
    }
  } else if (kind == 'h') {
    svf f;
    int n = (int)(0.06 * MR);
    for (int i = 0; i < n; ++i) {
      double t = (double)i / MR;
      f.run(g.white(), 8000, 0.8, MR);
      out.add(at + i, (float)(f.hp * std::exp(-t / 0.012) * vel * 0.35), 0.7);
    }
  } else if (kind == 't') {
    osc o;
    int n = (int)(0.4 * MR);
    double base = 70 + 25 * tom_pitch;
    for (int i = 0; i < n; ++i) {
      double t = (double)i / MR;
      double f = base * (1 + 0.5 * std::exp(-t / 0.04));
      double v = o.sine(f, MR) * std::exp(-t / 0.14) * attack_ms(t);
      out.add(at + i, (float)(v * vel * 0.8), 0.3 + 0.15 * tom_pitch);
    }
  }
}

double pattern_vel(char c) {
  switch (c) {
    case 'x': return 1.0;
    case 'o': return 0.7;
    case 'g': return 0.3;
    default: return 0.0;
  }
}

struct motif_note {
  int step;    // within the two bars
  int len;     // in sixteenths
  int offset;  // scale degrees above the bar's chord root
};

// Draws a two-bar motif: onsets weighted toward the beats, chord tones on the
// beats and steps of the scale between them, and a breath before the end.
std::vector<motif_note> draw_motif(const style& st, rng& g) {
  int total = 2 * st.steps;
  std::vector<int> onsets;
  for (int s = 0; s < total; ++s) {
    double p;
    if (s == 0) p = 1.0;
    else if (s % 4 == 0) p = 0.55 + 0.4 * st.density;
    else if (s % 2 == 0) p = 0.15 + 0.6 * st.density;
    else p = 0.45 * st.density * st.density;
    if (s >= total - 3) p *= 0.2;
    if (g.unit() < p) onsets.push_back(s);
  }
  std::vector<motif_note> m;
  int prev = g.below(3) * 2;
  for (size_t k = 0; k < onsets.size(); ++k) {
    int s = onsets[k];
    int next = k + 1 < onsets.size() ? onsets[k + 1] : total;
    int off;
    if (k == 0) {
      off = prev;
    } else if (s % 4 == 0) {
      // The chord tone nearest to where the line was heading.
      static const int tones[] = {-3, 0, 2, 4, 7};
      int dir = g.below(3) - 1;
      int target = prev + dir * 2, best = 0, bestd = 100;
      for (int t : tones) {
        int d = std::abs(t - target);
        if (d < bestd || (d == bestd && g.below(2))) bestd = d, best = t;
      }
      off = best;
    } else {
      int r = g.below(10);
      off = prev + (r < 4 ? 1 : r < 8 ? -1 : r < 9 ? 2 : 0);
    }
    off = std::max(-2, std::min(8, off));
    m.push_back({s, next - s, off});
    prev = off;
  }
  return m;
}

int degree_note(const style& st, int base, int degree) {
  int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int idx = degree - oct * 7;
  return base + 12 * oct + st.mode[idx];
}

// Chord roots above the fourth degree are taken from below, so the chords
// stay near the tonic instead of climbing.
int centred(int root) { return root > 3 ? root - 7 : root; }

// The motif is written against the tonic; on the beats its notes move to the
// nearest tone of the bar's chord, so the tune keeps its shape and still
// fits the harmony under it.
int snap_to_chord(int degree, int root, int prefer_up) {
  auto in_chord = [&](int d) {
    int rel = ((d - root) % 7 + 7) % 7;
    return rel == 0 || rel == 2 || rel == 4;
  };
  if (in_chord(degree)) return degree;
  return in_chord(degree + (prefer_up ? 1 : -1)) ? degree + (prefer_up ? 1 : -1)
                                                 : degree + (prefer_up ? -1 : 1);
}

}  // namespace

bool make_music(const std::string& name, std::vector<float>& outl, std::vector<float>& outr,
                int& rate) {
  const style* found = nullptr;
  for (const style& s : STYLES)
    if (name == s.name) found = &s;
  if (!found) return false;
  const style& st = *found;
  // A pattern of the wrong length would read past its end or drift off the bar.
  for (const char* p : {st.bassline, st.kick, st.snare, st.hat, st.tom})
    if ((int)std::strlen(p) != st.steps) return false;
  if (st.back == BACK_STAB && (int)std::strlen(st.stabs) != st.steps) return false;

  double step_s = 60.0 / st.bpm / 4.0;
  double bar_s = step_s * st.steps;
  // As many bars, in fours, as come closest to half a minute without
  // leaving 20 to 40 seconds.
  int bars = 8;
  for (int b = 8; b <= 32; b += 4) {
    double d = b * bar_s;
    if (d >= 20 && d <= 40 && std::fabs(d - 32) < std::fabs(bars * bar_s - 32)) bars = b;
  }
  size_t n = (size_t)std::lround(bars * bar_s * MR);
  loopbuf mix(n);
  mono lead(n);
  rng g(st.seed * 2654435761u);

  std::vector<motif_note> motifs[2] = {draw_motif(st, g), draw_motif(st, g)};
  auto step_time = [&](int bar, int step) {
    double t = (bar * st.steps + step) * step_s;
    if (step % 2 == 1) t += st.swing * step_s;
    return t;
  };
  int lead_base = st.tonic + st.lead_up;
  int prev_degree = 0;

  for (int bar = 0; bar < bars; ++bar) {
    int root = st.prog[bar % 8];
    int next_root = st.prog[(bar + 1) % 8];
    int section = bar / 8;
    int phrase = (bar % 8) / 2;
    bool last_phrase = phrase == 3 || bar / 2 == bars / 2 - 1;
    const std::vector<motif_note>& m = motifs[section % 2];
    int half = bar % 2;

    // Melody.
    for (size_t k = 0; k < m.size(); ++k) {
      const motif_note& mn = m[k];
      if (mn.step / st.steps != half) continue;
      int step = mn.step % st.steps;
      int off = mn.offset;
      // The answering phrase bends its last notes so it does not merely repeat.
      if (phrase % 2 == 1 && k + 2 >= m.size()) off += (int)(g.below(3)) - 1;
      int degree = off;
      if (mn.step % 4 == 0 || mn.len >= 4) degree = snap_to_chord(degree, root, (int)(k % 2));
      int len = mn.len;
      if (last_phrase && half == 1 && k + 1 == m.size()) {
        // Cadence: the phrase settles on the root of its chord nearest the
        // note before and holds it; on the dominant that is a half close
        // that leads back into the loop.
        degree = root + (int)std::lround((prev_degree - root) / 7.0) * 7;
        len = st.steps - step;
      }
      if (step + len > st.steps && half == 1) len = st.steps - step;
      prev_degree = degree;
      double vel = (step % 4 == 0 ? 1.0 : 0.8) * (0.9 + 0.1 * g.unit());
      double dur = std::max(0.06, len * step_s * st.gate);
      lead_note(lead, st, degree_note(st, lead_base, degree), step_time(bar, step), dur, vel, g);
    }

    // Bass.
    const char* bl = st.bassline;
    for (int s = 0; s < st.steps; ++s) {
      char c = bl[s];
      if (c == '-' || c == '.') continue;
      int len = 1;
      while (s + len < st.steps && bl[s + len] == '-') ++len;
      int deg = root;
      int extra = 0;
      if (c == 'f') deg = root + 4;
      if (c == 'o') extra = 12;
      if (c == 'a') deg = next_root + (next_root > root ? -1 : 1);
      int note = degree_note(st, st.tonic, deg > 6 ? deg - 7 : deg) + extra;
      bass_note(mix, st, note, step_time(bar, s), len * step_s * 0.9, 0.6, g);
    }

    // Chords.
    int chord[3];
    for (int k = 0; k < 3; ++k) chord[k] = degree_note(st, st.tonic + 12, centred(root) + 2 * k + 7);
    if (st.back == BACK_PAD) {
      pad_chord(mix, chord, 3, bar * bar_s, bar_s * 0.95, 1.0);
    } else if (st.back == BACK_STAB) {
      for (int s = 0; s < st.steps; ++s)
        if (st.stabs[s] == 'x') stab_chord(mix, chord, 3, step_time(bar, s), 1.0);
    } else {
      static const int order[] = {0, 1, 2, 3, 2, 1};
      for (int s = 0, k = 0; s < st.steps; s += 2, ++k) {
        int o = order[k % 6];
        int note = o == 3 ? chord[0] + 12 : chord[o];
        arp_note(mix, st, note + 12, step_time(bar, s), 0.28, k % 2 ? 0.3 : 0.7, g);
      }
    }

    // Drums, with a fill closing every eight bars and the loop itself.
    bool fill = bar % 8 == 7 || bar == bars - 1;
    bool march = std::strchr(st.snare, 'g') != nullptr;
    for (int s = 0; s < st.steps; ++s) {
      double t = step_time(bar, s);
      bool in_fill = fill && s >= st.steps - 4;
      if (double v = pattern_vel(st.kick[s])) drum(mix, 'k', t, v, g, march, 0);
      if (in_fill) {
        bool toms = std::strchr(st.tom, 'o') || std::strchr(st.tom, 'x');
        if (toms) drum(mix, 't', t, 0.6 + 0.1 * (s % 4), g, march, 3 - s % 4);
        else drum(mix, 's', t, 0.4 + 0.15 * (s % 4), g, march, 0);
        continue;
      }
      if (double v = pattern_vel(st.snare[s])) drum(mix, 's', t, v, g, march, 0);
      if (double v = pattern_vel(st.hat[s])) drum(mix, 'h', t, v, g, march, 0);
      if (double v = pattern_vel(st.tom[s])) drum(mix, 't', t, v, g, march, s % 3);
    }
  }

  // The melody with a soft echo three sixteenths behind it, a little to
  // each side, wrapped round the loop like everything else.
  long d1 = (long)(3 * step_s * MR), d2 = (long)(6 * step_s * MR);
  for (size_t i = 0; i < n; ++i) {
    float v = lead.s[i] * 0.8f;
    mix.add((long)i, v, 0.5);
    mix.add((long)i + d1, v * 0.28f, 0.2);
    mix.add((long)i + d2, v * 0.16f, 0.8);
  }

  // Gentle saturation evens out the drum peaks so the tune sits forward.
  normalise(mix.l, mix.r, 1.0f);
  for (size_t i = 0; i < n; ++i) {
    mix.l[i] = (float)std::tanh(mix.l[i] * 1.6);
    mix.r[i] = (float)std::tanh(mix.r[i] * 1.6);
  }
  normalise(mix.l, mix.r, 0.89f);
  outl = std::move(mix.l);
  outr = std::move(mix.r);
  rate = MR;
  return true;
}

}  // namespace audiogen
