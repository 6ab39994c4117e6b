// The game's 22 sound effects, each built from a few layers: filtered noise
// for blasts, hiss and water; pitched sines for thumps and whistles; short
// resonant pings for metal.
#include <cmath>
#include <functional>
#include <map>

#include "synth.h"

namespace audiogen {

namespace {

constexpr int R = 22050;

struct canvas {
  std::vector<float> s;
  explicit canvas(double seconds) : s((size_t)(seconds * R), 0.0f) {}
  int at(double t) const { return (int)(t * R); }
  void add(int i, float v) {
    if (i >= 0 && i < (int)s.size()) s[(size_t)i] += v;
  }
};

// Exponential decay that reaches about -60 dB after `len` seconds.
inline double decay(double t, double len) { return std::exp(-6.9 * t / len); }
// A few milliseconds of attack keep every onset free of clicks.
inline double attack(double t, double len) { return t < len ? t / len : 1.0; }

// Low, rolling noise whose cutoff falls as it dies: the body of every blast.
void blast(canvas& c, rng& g, double start, double len, double f_hi, double f_lo, double gain) {
  svf f;
  float brown = 0;
  int n = (int)(len * R);
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    brown = brown * 0.96f + g.white() * 0.3f;
    float x = 0.6f * brown + 0.4f * g.white();
    double fc = f_lo + (f_hi - f_lo) * std::exp(-4.0 * t / len);
    f.run(x, fc, 0.8, R);
    c.add(c.at(start) + i, (float)(f.lp * gain * attack(t, 0.003) * decay(t, len)));
  }
}

// A sine whose pitch drops: the chest-felt part of cannons and impacts.
void thump(canvas& c, double start, double f0, double f1, double len, double gain) {
  osc o;
  int n = (int)(len * R);
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    double f = f1 + (f0 - f1) * std::exp(-t / (len * 0.25));
    c.add(c.at(start) + i, (float)(o.sine(f, R) * gain * attack(t, 0.002) * decay(t, len)));
  }
}

// Bright, very short noise: the sharp edge of a gunshot.
void crack(canvas& c, rng& g, double start, double len, double hp, double gain) {
  svf f;
  int n = (int)(len * R);
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    f.run(g.white(), hp, 0.7, R);
    c.add(c.at(start) + i, (float)(f.hp * gain * decay(t, len)));
  }
}

// Band of noise around a centre: hiss, wash, the grit of boots.
void hiss(canvas& c, rng& g, double start, double len, double centre, double q, double gain,
          double att) {
  svf f;
  int n = (int)(len * R);
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    f.run(g.white(), centre, q, R);
    c.add(c.at(start) + i, (float)(f.bp * gain * attack(t, att) * decay(t, len)));
  }
}

// Inharmonic decaying partials: struck metal.
void ping(canvas& c, double start, const std::vector<double>& freqs, double len, double gain) {
  int n = (int)(len * R);
  for (size_t k = 0; k < freqs.size(); ++k) {
    osc o;
    double l = len / (1.0 + 0.5 * (double)k);
    for (int i = 0; i < n; ++i) {
      double t = (double)i / R;
      c.add(c.at(start) + i,
            (float)(o.sine(freqs[k], R) * gain / (1.0 + k) * attack(t, 0.001) * decay(t, l)));
    }
  }
}

// A brass-like note: saw through a filter that opens on the attack.
void horn(canvas& c, double start, double note, double len, double gain) {
  osc a, b;
  svf f;
  int n = (int)(len * R);
  double hz = midi_hz(note);
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    double env = attack(t, 0.025) * (t > len - 0.08 ? (len - t) / 0.08 : 1.0) *
                 (0.75 + 0.25 * std::exp(-t / 0.1));
    double vib = 1.0 + 0.004 * std::sin(2 * pi * 5.5 * t) * (t > 0.15 ? 1 : 0);
    float x = 0.6f * a.saw(hz * vib, R) + 0.4f * b.saw(hz * 1.003 * vib, R);
    f.run(x, 700 + 2600 * env * std::exp(-t / 0.4) + 600 * env, 0.9, R);
    c.add(c.at(start) + i, (float)(f.lp * env * gain));
  }
}

std::vector<float> finish(canvas& c, float peak = 0.9f) {
  // A gentle fade over the last 10 ms so no effect ends on a step.
  int n = (int)c.s.size(), fade = R / 100;
  for (int i = 0; i < fade && i < n; ++i) c.s[(size_t)(n - 1 - i)] *= (float)i / (float)fade;
  normalise(c.s, peak);
  return c.s;
}

std::vector<float> antiair() {
  // Flak: a quick string of airbursts, each a crack over a short dull pop.
  canvas c(1.0);
  rng g(101);
  const double at[] = {0.0, 0.11, 0.21, 0.34, 0.44};
  for (int k = 0; k < 5; ++k) {
    double gain = k % 2 ? 0.8 : 1.0;
    crack(c, g, at[k], 0.05, 1800, 0.9 * gain);
    blast(c, g, at[k] + 0.004, 0.32, 2600, 300, 1.6 * gain);
    thump(c, at[k], 220, 90, 0.12, 0.5 * gain);
  }
  return finish(c);
}

std::vector<float> autogun() {
  // A machine-gun rattle: ten shots at about sixteen a second.
  canvas c(0.75);
  rng g(102);
  for (int k = 0; k < 10; ++k) {
    double t0 = k * 0.062;
    crack(c, g, t0, 0.035, 2500, 1.0);
    thump(c, t0, 400, 140, 0.05, 0.6);
    blast(c, g, t0, 0.08, 3000, 600, 0.9);
  }
  return finish(c);
}

std::vector<float> bombs() {
  // A falling whistle, then a run of heavy blasts as the stick lands.
  canvas c(2.2);
  rng g(103);
  osc o;
  int n = c.at(0.85);
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    double f = 1900 - 1200 * (t / 0.85);
    double env = attack(t, 0.15) * (0.35 + 0.65 * t / 0.85);
    c.add(i, (float)(o.sine(f, R) * 0.25 * env));
  }
  const double at[] = {0.85, 1.05, 1.22};
  for (int k = 0; k < 3; ++k) {
    blast(c, g, at[k], 0.9, 1800, 120, 1.4);
    thump(c, at[k], 110, 35, 0.5, 0.8);
  }
  return finish(c);
}

std::vector<float> chopper() {
  // Rotor: noise chopped by the blade rate with a thump per pass, over a turbine whine.
  canvas c(1.4);
  rng g(104);
  svf f;
  osc whine, body;
  int n = (int)c.s.size();
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    double env = attack(t, 0.2) * (t > 1.1 ? (1.4 - t) / 0.3 : 1.0);
    double blade = std::fmod(t * 13.0, 1.0);
    double chop = std::exp(-blade * 7.0);
    f.run(g.white(), 700, 0.9, R);
    float v = (float)(f.lp * 1.6 * chop + body.sine(65, R) * 0.5 * chop +
                      whine.sine(1450 + 40 * std::sin(t * 3), R) * 0.03);
    c.add(i, (float)(v * env));
  }
  return finish(c);
}

std::vector<float> click() {
  // The interface click: a tight tick with a hint of a lower body.
  canvas c(0.1);
  rng g(105);
  ping(c, 0, {2400, 3700}, 0.03, 0.8);
  thump(c, 0, 900, 500, 0.04, 0.5);
  crack(c, g, 0, 0.006, 3000, 0.6);
  return finish(c, 0.7f);
}

std::vector<float> engine() {
  // A wheeled engine revving up from idle and settling: firing pulses through a low filter.
  canvas c(1.3);
  rng g(106);
  svf f;
  osc o;
  int n = (int)c.s.size();
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    double rev = 38 + 30 * std::sin(pi * std::fmin(t / 0.9, 1.0)) + 6 * t;
    double env = attack(t, 0.08) * (t > 1.05 ? (1.3 - t) / 0.25 : 1.0);
    double pulse = o.pulse(rev, 0.3, R);
    f.run((float)(pulse + 0.4 * g.white()), 300 + 4 * rev, 1.4, R);
    c.add(i, (float)(f.lp * env));
  }
  return finish(c);
}

std::vector<float> explosion() {
  // A big blast: crack, deep boom and a long rumbling tail.
  canvas c(1.8);
  rng g(107);
  crack(c, g, 0, 0.08, 900, 1.0);
  blast(c, g, 0, 1.75, 3200, 90, 2.0);
  blast(c, g, 0.12, 1.2, 600, 60, 1.2);
  thump(c, 0, 90, 28, 0.8, 1.1);
  return finish(c);
}

std::vector<float> jet() {
  // A jet passing: roaring noise whose band rises as it nears and falls away, with a dropping whine.
  canvas c(1.6);
  rng g(108);
  svf f;
  osc w;
  int n = (int)c.s.size();
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    double near = std::exp(-std::pow((t - 0.6) / 0.35, 2.0));
    double fc = 500 + 2800 * near;
    f.run(g.white(), fc, 0.7, R);
    double whine = 2600 - 1400 / (1 + std::exp(-(t - 0.6) * 9));
    double env = (0.15 + 0.85 * near) * attack(t, 0.1) * (t > 1.4 ? (1.6 - t) / 0.2 : 1.0);
    c.add(i, (float)((f.lp * 1.2 + f.bp * 0.6 + w.sine(whine, R) * 0.08) * env));
  }
  return finish(c);
}

std::vector<float> march() {
  // Boots: four heavy footfalls, each a heel thud with gravel crunch, the left a touch louder.
  canvas c(1.15);
  rng g(109);
  for (int k = 0; k < 4; ++k) {
    double t0 = 0.02 + k * 0.27;
    double gain = k % 2 ? 0.8 : 1.0;
    thump(c, t0, 160, 70, 0.09, 0.9 * gain);
    blast(c, g, t0, 0.07, 900, 200, 1.2 * gain);
    hiss(c, g, t0 + 0.01, 0.1, 2200, 0.8, 1.0 * gain, 0.005);
  }
  return finish(c);
}

std::vector<float> mdtankfire() {
  // The medium tank's gun: heavier than the light cannon, with a ringing barrel.
  canvas c(1.25);
  rng g(110);
  crack(c, g, 0, 0.06, 1200, 1.2);
  thump(c, 0, 140, 40, 0.5, 1.2);
  blast(c, g, 0, 1.2, 2200, 110, 1.6);
  ping(c, 0.01, {310, 497}, 0.35, 0.12);
  return finish(c);
}

std::vector<float> missile() {
  // A launch: ignition pop, then a hissing roar that climbs and fades into the distance.
  canvas c(1.4);
  rng g(111);
  thump(c, 0, 180, 60, 0.15, 0.9);
  crack(c, g, 0, 0.04, 1500, 0.8);
  svf f;
  int n = (int)c.s.size();
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    double env = attack(t, 0.05) * std::exp(-1.8 * t);
    f.run(g.white(), 900 + 2200 * t, 1.2, R);
    c.add(i, (float)((f.bp * 1.2 + f.lp * 0.5) * env));
  }
  return finish(c);
}

std::vector<float> seaboat() {
  // A boat under way: a slow chugging diesel under water washing along the hull.
  canvas c(1.5);
  rng g(112);
  svf wash, eng;
  osc o, swell;
  int n = (int)c.s.size();
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    double env = attack(t, 0.2) * (t > 1.2 ? (1.5 - t) / 0.3 : 1.0);
    double chug = 0.5 + 0.5 * std::sin(2 * pi * 7.5 * t);
    eng.run((float)(o.pulse(52, 0.25, R) * chug * chug + 0.2 * g.white()), 260, 1.2, R);
    double sw = 0.55 + 0.45 * swell.sine(1.3, R);
    wash.run(g.white(), 900 + 500 * sw, 0.6, R);
    c.add(i, (float)((eng.lp * 1.3 + wash.bp * 0.7 * sw) * env));
  }
  return finish(c);
}

std::vector<float> tank() {
  // Tracks: a low diesel with a clatter of track links hitting the sprockets.
  canvas c(1.3);
  rng g(113);
  svf f;
  osc o;
  int n = (int)c.s.size();
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    double env = attack(t, 0.1) * (t > 1.05 ? (1.3 - t) / 0.25 : 1.0);
    f.run((float)(o.saw(34 + 4 * t, R) + 0.3 * g.white()), 220, 1.0, R);
    c.add(i, (float)(f.lp * 0.9 * env));
  }
  for (int k = 0; k < 14; ++k) {
    double t0 = 0.05 + k * 0.085;
    double e = attack(t0, 0.2) * (t0 > 1.05 ? (1.3 - t0) / 0.25 : 1.0);
    ping(c, t0, {820 + 35.0 * (k % 3), 1330, 2170}, 0.05, 0.35 * e);
    crack(c, g, t0, 0.02, 2000, 0.3 * e);
  }
  return finish(c);
}

std::vector<float> tankfire() {
  // The tank cannon: a hard crack and a round boom.
  canvas c(1.0);
  rng g(114);
  crack(c, g, 0, 0.05, 1500, 1.2);
  thump(c, 0, 170, 50, 0.35, 1.0);
  blast(c, g, 0, 0.95, 2800, 150, 1.4);
  return finish(c);
}

std::vector<float> tiledown() {
  // Laying a tile: a soft, short wooden thud.
  canvas c(0.16);
  rng g(115);
  thump(c, 0, 240, 110, 0.1, 1.0);
  blast(c, g, 0, 0.06, 1200, 300, 0.6);
  return finish(c, 0.75f);
}

std::vector<float> torpedo() {
  // A torpedo away: a compressed-air whoosh and splash, then the muffled whirr of its screw.
  canvas c(1.5);
  rng g(116);
  hiss(c, g, 0, 0.35, 1400, 0.5, 1.4, 0.01);
  blast(c, g, 0.02, 0.4, 1500, 250, 1.0);
  svf f;
  osc prop;
  int n = (int)c.s.size();
  for (int i = c.at(0.2); i < n; ++i) {
    double t = (double)i / R - 0.2;
    double env = attack(t, 0.15) * std::exp(-1.1 * t);
    double whirr = 0.6 + 0.4 * std::sin(2 * pi * 28 * t);
    f.run((float)(g.white() * whirr + 0.3 * prop.saw(110, R)), 420, 2.0, R);
    c.add(i, (float)(f.lp * 1.2 * env));
  }
  return finish(c);
}

std::vector<float> unitdown() {
  // Placing a unit: a metal clunk, like a heavy model set down on a steel table.
  canvas c(0.3);
  rng g(117);
  thump(c, 0, 200, 90, 0.1, 0.8);
  ping(c, 0, {287, 731, 1163}, 0.22, 0.6);
  crack(c, g, 0, 0.01, 1800, 0.5);
  return finish(c, 0.8f);
}

std::vector<float> explode2() {
  // A second, shorter and crunchier blast for units blowing up, with debris.
  canvas c(1.3);
  rng g(118);
  crack(c, g, 0, 0.05, 1100, 0.9);
  blast(c, g, 0, 1.0, 4200, 160, 1.8);
  thump(c, 0, 120, 40, 0.4, 0.9);
  for (int k = 0; k < 6; ++k) crack(c, g, 0.2 + 0.09 * k + 0.02 * (k % 2), 0.03, 2500, 0.25);
  return finish(c);
}

std::vector<float> win() {
  // Victory: a rising brass call ending on a held major chord.
  canvas c(2.4);
  const double call[][3] = {{60, 0.0, 0.18}, {64, 0.18, 0.18}, {67, 0.36, 0.18}, {72, 0.56, 1.7}};
  for (auto& n : call) horn(c, n[1], n[0], n[2], 0.6);
  horn(c, 0.56, 64, 1.7, 0.35);
  horn(c, 0.56, 67, 1.7, 0.35);
  horn(c, 0.56, 48, 1.7, 0.4);
  return finish(c);
}

std::vector<float> defeat() {
  // Defeat: a slow falling minor line that sinks onto a low, dark chord.
  canvas c(2.4);
  const double line[][3] = {{67, 0.0, 0.4}, {63, 0.4, 0.4}, {62, 0.8, 0.4}, {55, 1.2, 1.15}};
  for (auto& n : line) horn(c, n[1], n[0], n[2], 0.5);
  horn(c, 1.2, 50, 1.15, 0.35);
  horn(c, 1.2, 43, 1.15, 0.4);
  return finish(c, 0.8f);
}

std::vector<float> teleport() {
  // A teleport: a rising, warbling FM sweep with a scatter of bright sparkles.
  canvas c(1.1);
  rng g(121);
  osc car, mod;
  int n = (int)c.s.size();
  for (int i = 0; i < n; ++i) {
    double t = (double)i / R;
    double f = 300 * std::pow(8.0, t / 1.1);
    double env = attack(t, 0.05) * (t > 0.8 ? (1.1 - t) / 0.3 : 1.0);
    double trem = 0.6 + 0.4 * std::sin(2 * pi * 18 * t);
    double m = mod.sine(f * 1.5, R) * 2.0;
    car.phase += m * 0.002;
    c.add(i, (float)(car.sine(f, R) * env * trem * 0.6));
  }
  for (int k = 0; k < 14; ++k) {
    double t0 = 0.05 + 0.065 * k + 0.02 * g.unit();
    ping(c, t0, {2000 + 2500 * g.unit()}, 0.08, 0.25);
  }
  return finish(c);
}

std::vector<float> shothit1() {
  // A shot striking armour: a spark of a crack and a short dull knock.
  canvas c(0.35);
  rng g(122);
  crack(c, g, 0, 0.03, 2000, 1.0);
  thump(c, 0, 260, 80, 0.15, 0.9);
  blast(c, g, 0, 0.3, 2500, 200, 1.0);
  return finish(c);
}

const std::map<std::string, std::function<std::vector<float>()>>& table() {
  static const std::map<std::string, std::function<std::vector<float>()>> t = {
      {"01_antiair.wav", antiair},       {"02_autogun.wav", autogun},
      {"03_bombs.wav", bombs},           {"04_chopper.wav", chopper},
      {"05_click.wav", click},           {"06_engine.wav", engine},
      {"07_explosion.wav", explosion},   {"08_jet.wav", jet},
      {"09_march.wav", march},           {"10_mdtankfire.wav", mdtankfire},
      {"11_missile.wav", missile},       {"12_seaboat.wav", seaboat},
      {"13_tank.wav", tank},             {"14_tankfire.wav", tankfire},
      {"15_tiledown.wav", tiledown},     {"16_torpedo.wav", torpedo},
      {"17_unitdown.wav", unitdown},     {"18_explode2.wav", explode2},
      {"19_win.wav", win},               {"20_defeat.wav", defeat},
      {"21_teleport.wav", teleport},     {"22_shothit1.wav", shothit1},
  };
  return t;
}

}  // namespace

const std::vector<std::string>& effect_names() {
  static std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (auto& e : table()) v.push_back(e.first);
    return v;
  }();
  return names;
}

bool make_effect(const std::string& name, std::vector<float>& out, int& rate) {
  auto it = table().find(name);
  if (it == table().end()) return false;
  out = it->second();
  rate = R;
  return true;
}

}  // namespace audiogen
