#include "sounds.h"

#include <cmath>
#include <memory>

namespace qdemo {

namespace {

// ---------------------------------------------------------------- helpers

// Rise with a sine^2 curve over `rise` seconds, then decay exponentially.
double bump(double x, double rise, double decay) {
    if (x < 0) return 0;
    if (x < rise) {
        double s = std::sin(kPi / 2 * x / rise);
        return s * s;
    }
    return std::exp(-(x - rise) / decay);
}

// 1 over the first 80% of n samples, then a cosine fall to 0, so that
// truncated decays end without a step.
double endTaper(size_t i, size_t n) {
    double x = (double(i) / double(n) - 0.8) / 0.2;
    return x <= 0 ? 1.0 : 0.5 + 0.5 * std::cos(kPi * std::min(1.0, x));
}

double logUniform(Rng& rng, double lo, double hi) { return lo * std::pow(hi / lo, rng.uni()); }

// A pitched voice: frequency (Hz) and amplitude are functions of the time in
// seconds since the voice started; harmonics[k] is the level of partial k+1.
void addVoice(Stereo& s, double start, double dur, const std::function<double(double)>& freq,
              const std::function<double(double)>& amp, const std::vector<double>& harmonics, double pan) {
    double gl, gr;
    panGains(pan, gl, gr);
    size_t a = samples(start), n = samples(dur);
    double phase = 0;
    for (size_t i = 0; i < n && a + i < s.size(); ++i) {
        double t = double(i) / kRate;
        double f = freq(t);
        phase += 2 * kPi * f / kRate;
        if (phase > 2 * kPi * 64) phase -= 2 * kPi * 64;
        double v = 0;
        for (size_t k = 0; k < harmonics.size(); ++k) {
            if (f * double(k + 1) < kRate * 0.45) v += harmonics[k] * std::sin(phase * double(k + 1));
        }
        v *= amp(t);
        s.add(a + i, v * gl, v * gr);
    }
}

// Short burst of filtered white noise with an exponential decay.
void addBurst(Stereo& s, Rng& rng, size_t at, double tau, double fc, double q, double amp, double pan,
              bool highpass = false) {
    Biquad f;
    if (highpass)
        f.highpass(fc, q);
    else
        f.bandpass(fc, q);
    double gl, gr;
    panGains(pan, gl, gr);
    size_t n = samples(tau * 6 + 0.004);
    double attack = 0.0003;
    for (size_t i = 0; i < n && at + i < s.size(); ++i) {
        double t = double(i) / kRate;
        double env = std::exp(-t / tau) * (1 - std::exp(-t / attack)) * endTaper(i, n);
        double v = f.process(rng.bi() * env) * amp;
        s.add(at + i, v * gl, v * gr);
    }
}

// A water bubble: a sine whose pitch rises while it dies away.
void addBubble(Stereo& s, size_t at, double f0, double rise, double tau, double amp, double pan) {
    double gl, gr;
    panGains(pan, gl, gr);
    size_t n = samples(tau * 6);
    double phase = 0;
    for (size_t i = 0; i < n && at + i < s.size(); ++i) {
        double t = double(i) / kRate;
        phase += 2 * kPi * f0 * (1 + rise * t) / kRate;
        double v = amp * std::exp(-t / tau) * (1 - std::exp(-t / 0.0006)) * endTaper(i, n) * std::sin(phase);
        s.add(at + i, v * gl, v * gr);
    }
}

// A decaying sine, for knocks and bells.
void addRing(Stereo& s, size_t at, double f, double tau, double amp, double pan) {
    double gl, gr;
    panGains(pan, gl, gr);
    size_t n = samples(tau * 7);
    for (size_t i = 0; i < n && at + i < s.size(); ++i) {
        double t = double(i) / kRate;
        double v = amp * std::exp(-t / tau) * (1 - std::exp(-t / 0.0004)) * endTaper(i, n) * std::sin(2 * kPi * f * t);
        s.add(at + i, v * gl, v * gr);
    }
}

// Two decorrelated noise channels with a little cross-feed for width.
struct StereoNoise {
    enum Kind { kPink, kBrown, kWhite };
    StereoNoise(uint64_t seed, Kind k) : kind(k), pl(seed), pr(seed + 1), bl(seed + 2), br(seed + 3), w(seed + 4) {}
    void next(double& l, double& r) {
        double a, b;
        if (kind == kPink) {
            a = pl.next();
            b = pr.next();
        } else if (kind == kBrown) {
            a = bl.next();
            b = br.next();
        } else {
            a = w.bi() * 0.5;
            b = w.bi() * 0.5;
        }
        l = a + 0.35 * b;
        r = b + 0.35 * a;
    }
    Kind kind;
    Pink pl, pr;
    Brown bl, br;
    Rng w;
};

// Band-limited noise bed: highpass then lowpass per channel, level shaped by
// `level(i)` per sample.
void addNoiseBed(Stereo& s, uint64_t seed, StereoNoise::Kind kind, double hp, double lp, double gain,
                 const std::function<double(size_t)>& level) {
    StereoNoise noise(seed, kind);
    Biquad hl, hr, ll, lr, ll2, lr2;
    hl.highpass(hp, 0.707);
    hr.highpass(hp, 0.707);
    ll.lowpass(lp, 0.707);
    lr.lowpass(lp, 0.707);
    ll2.lowpass(lp * 1.2, 0.6);
    lr2.lowpass(lp * 1.2, 0.6);
    for (size_t i = 0; i < s.size(); ++i) {
        double l, r;
        noise.next(l, r);
        double g = gain * level(i);
        s.l[i] += float(ll2.process(ll.process(hl.process(l))) * g);
        s.r[i] += float(lr2.process(lr.process(hr.process(r))) * g);
    }
}

std::function<double(size_t)> constant(double v) {
    return [v](size_t) { return v; };
}

std::function<double(size_t)> wandering(uint64_t seed, double lo, double hi, double minP, double maxP) {
    auto w = std::make_shared<Wander>(seed, lo, hi, minP, maxP);
    return [w](size_t) { return w->next(); };
}

Stereo oneShot(double seconds, double fadeIn, double fadeOut, double rms, double peak,
               const std::function<void(Stereo&)>& render) {
    Stereo s(samples(seconds));
    render(s);
    fadeEdges(s, fadeIn, fadeOut);
    normalise(s, rms, peak);
    return s;
}

Stereo loop(double seconds, double rms, const std::function<void(Stereo&)>& render) {
    Stereo s = makeLoop(seconds, 2.0, render);
    normalise(s, rms);
    return s;
}

// ------------------------------------------------------------------- rain

Stereo rainBase() {
    return loop(30, 0.12, [](Stereo& s) {
        addNoiseBed(s, 101, StereoNoise::kPink, 450, 7000, 1.0, wandering(102, 0.75, 1.1, 2, 5));
        Rng rng(103);
        scatter(rng, s.size(), 450, [&](size_t at) {
            double a = rng.uni();
            addBurst(s, rng, at, rng.range(0.0012, 0.004), logUniform(rng, 1800, 7500), 2.5, 0.25 * a * a,
                     rng.bi() * 0.9);
        });
    });
}

Stereo rainDrips() {
    return loop(24, 0.05, [](Stereo& s) {
        addNoiseBed(s, 111, StereoNoise::kPink, 1200, 6000, 0.25, wandering(112, 0.6, 1.0, 2, 6));
        Rng rng(113);
        scatter(rng, s.size(), 3.5, [&](size_t at) {
            double pan = rng.bi() * 0.8, amp = rng.range(0.2, 0.6);
            addBubble(s, at, logUniform(rng, 700, 2000), rng.range(1, 6), rng.range(0.012, 0.035), amp, pan);
            addBurst(s, rng, at, 0.002, 3500, 1.5, amp * 0.5, pan);
        });
    });
}

Stereo rainDownpour() {
    return loop(24, 0.16, [](Stereo& s) {
        addNoiseBed(s, 121, StereoNoise::kWhite, 250, 9000, 1.0, wandering(122, 0.55, 1.15, 1, 3));
        addNoiseBed(s, 123, StereoNoise::kBrown, 60, 400, 0.6, wandering(124, 0.5, 1.0, 2, 4));
        Rng rng(125);
        scatter(rng, s.size(), 1200, [&](size_t at) {
            double a = rng.uni();
            addBurst(s, rng, at, rng.range(0.001, 0.003), logUniform(rng, 1500, 8000), 2, 0.2 * a * a,
                     rng.bi() * 0.95);
        });
    });
}

void rumble(Stereo& s, uint64_t seed, double cutoff, const std::vector<std::pair<double, double>>& peaks,
            double rise, double decay) {
    StereoNoise noise(seed, StereoNoise::kBrown);
    Biquad al, ar, bl, br;
    al.lowpass(cutoff, 0.8);
    ar.lowpass(cutoff, 0.8);
    bl.lowpass(cutoff * 1.5, 0.7);
    br.lowpass(cutoff * 1.5, 0.7);
    Wander grain(seed + 9, 0.6, 1.0, 0.05, 0.2);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate, env = 0;
        for (const auto& p : peaks) env += p.second * bump(t - p.first, rise, decay);
        env *= grain.next();
        double l, r;
        noise.next(l, r);
        s.l[i] += float(bl.process(al.process(l)) * env);
        s.r[i] += float(br.process(ar.process(r)) * env);
    }
}

Stereo thunderFar() {
    return oneShot(6, 0.1, 1.2, 0.15, 0.8, [](Stereo& s) {
        rumble(s, 131, 160, {{0.2, 0.7}, {0.9, 1.0}, {1.8, 0.6}, {2.9, 0.35}}, 0.5, 0.9);
    });
}

Stereo thunderNear() {
    return oneShot(5, 0.005, 1.0, 0.2, 0.85, [](Stereo& s) {
        Rng rng(141);
        addBurst(s, rng, samples(0.05), 0.12, 2200, 0.6, 3.0, -0.2);
        addBurst(s, rng, samples(0.06), 0.35, 700, 0.7, 2.0, 0.2);
        rumble(s, 142, 260, {{0.1, 1.0}, {0.6, 0.8}, {1.5, 0.55}, {2.4, 0.3}}, 0.15, 0.8);
    });
}

// A songbird phrase: each note is (start, length, from Hz, to Hz, level).
struct Note {
    double start, length, from, to, level;
};

void addNotes(Stereo& s, const std::vector<Note>& notes, double pan) {
    for (const Note& n : notes) {
        double len = n.length;
        addVoice(
            s, n.start, len,
            [n, len](double t) {
                double x = t / len;
                return n.from + (n.to - n.from) * x;
            },
            [n, len](double t) {
                double w = std::sin(kPi * t / len);
                return n.level * w * w;
            },
            {1.0, 0.12, 0.03}, pan);
    }
}

Stereo birdWet() {
    return oneShot(2.6, 0.01, 0.3, 0.1, 0.55, [](Stereo& s) {
        addNotes(s,
                 {{0.15, 0.12, 2600, 3400, 0.8},
                  {0.32, 0.10, 3600, 2900, 1.0},
                  {0.50, 0.14, 2500, 3300, 0.8},
                  {0.70, 0.09, 3800, 3100, 0.9},
                  {1.25, 0.12, 2700, 3500, 0.7},
                  {1.42, 0.11, 3700, 3000, 0.8},
                  {1.62, 0.16, 2400, 3200, 0.6}},
                 0.35);
    });
}

// ------------------------------------------------------------------ coast

// Surf: a low roar that swells as each wave comes in and a hiss as it breaks
// and washes back. `period` sets the spacing of the waves.
void surf(Stereo& s, uint64_t seed, double minPeriod, double maxPeriod, double crash) {
    Rng rng(seed);
    std::vector<double> waves;
    for (double t = -6; t < double(s.size()) / kRate; t += rng.range(minPeriod, maxPeriod)) waves.push_back(t);
    std::vector<double> low(s.size()), high(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate, lo = 0.18, hi = 0.12;
        for (double w : waves) {
            if (t < w || t > w + 20) continue;
            lo += bump(t - w, 2.2, 2.0);
            hi += crash * bump(t - w - 1.8, 0.6, 1.2) + 0.5 * bump(t - w - 2.4, 1.0, 2.6);
        }
        low[i] = lo;
        high[i] = hi;
    }
    addNoiseBed(s, seed + 1, StereoNoise::kBrown, 40, 500, 0.9, [&](size_t i) { return low[i]; });
    addNoiseBed(s, seed + 2, StereoNoise::kPink, 900, 8000, 0.6, [&](size_t i) { return high[i]; });
}

Stereo surfBase() {
    return loop(30, 0.14, [](Stereo& s) { surf(s, 201, 6.5, 9.5, 1.0); });
}

Stereo shoreWash() {
    return loop(24, 0.05, [](Stereo& s) {
        addNoiseBed(s, 211, StereoNoise::kPink, 1800, 7000, 1.0, wandering(212, 0.3, 1.0, 1.5, 4));
        Rng rng(213);
        scatter(rng, s.size(), 40, [&](size_t at) {
            addBurst(s, rng, at, 0.0008, logUniform(rng, 2500, 6000), 3, rng.range(0.05, 0.25), rng.bi() * 0.9);
        });
    });
}

Stereo surfBreakers() {
    return loop(30, 0.16, [](Stereo& s) {
        surf(s, 221, 4.0, 6.0, 2.2);
        Rng rng(222);
        for (double t = rng.range(0.5, 2); t < double(s.size()) / kRate; t += rng.range(4, 7))
            addRing(s, samples(t), rng.range(45, 65), 0.12, 0.4, rng.bi() * 0.3);
    });
}

Stereo gull() {
    return oneShot(3.2, 0.01, 0.4, 0.1, 0.7, [](Stereo& s) {
        const double starts[] = {0.15, 0.7, 1.2, 2.05};
        const double pitch[] = {1.0, 0.97, 0.93, 0.88};
        for (int k = 0; k < 4; ++k) {
            double p = pitch[k], len = 0.38;
            addVoice(
                s, starts[k], len,
                [p, len](double t) {
                    double x = t / len;
                    double f = x < 0.25 ? 1300 + 800 * x / 0.25 : 2100 - 1000 * (x - 0.25) / 0.75;
                    return f * p * (1 + 0.02 * std::sin(2 * kPi * 110 * t));
                },
                [len](double t) { return std::pow(std::sin(kPi * t / len), 0.7); },
                {1.0, 0.6, 0.45, 0.3, 0.2, 0.1}, -0.3 + 0.15 * k);
        }
    });
}

Stereo buoyBell() {
    return oneShot(5.5, 0.005, 1.2, 0.06, 0.5, [](Stereo& s) {
        const double ratios[] = {0.5, 1.0, 1.183, 1.506, 2.0, 2.514, 2.662, 3.011};
        const double levels[] = {0.5, 1.0, 0.6, 0.5, 0.35, 0.25, 0.2, 0.15};
        const double decays[] = {1.6, 1.3, 1.0, 0.8, 0.6, 0.45, 0.4, 0.3};
        const double strikes[] = {0.1, 2.4};
        for (int k = 0; k < 2; ++k)
            for (int p = 0; p < 8; ++p)
                addRing(s, samples(strikes[k]), 430 * ratios[p], decays[p], levels[p] * (k ? 0.7 : 1.0), 0.4);
    });
}

// ------------------------------------------------------------ night meadow

Stereo meadowAir() {
    return loop(30, 0.07, [](Stereo& s) {
        addNoiseBed(s, 301, StereoNoise::kPink, 150, 1200, 1.0, wandering(302, 0.4, 1.0, 2, 5));
        auto rustle = wandering(303, 0.0, 1.0, 0.8, 3);
        addNoiseBed(s, 304, StereoNoise::kWhite, 2500, 8000, 0.5, [rustle](size_t i) {
            double v = rustle(i);
            return v * v * v;
        });
    });
}

void cricket(Stereo& s, Rng& rng, double carrier, double level, double pan, double period) {
    double gl, gr;
    panGains(pan, gl, gr);
    int pulses = 3 + int(rng.uni() * 2);
    for (double t = rng.range(0, period); t < double(s.size()) / kRate; t += period * rng.range(0.9, 1.1)) {
        for (int p = 0; p < pulses; ++p) {
            size_t a = samples(t + p * 0.026), n = samples(0.013);
            for (size_t i = 0; i < n && a + i < s.size(); ++i) {
                double x = double(i) / double(n), w = std::sin(kPi * x);
                double tt = double(a + i) / kRate;
                double v = level * w * w * (std::sin(2 * kPi * carrier * tt) + 0.15 * std::sin(4 * kPi * carrier * tt));
                s.add(a + i, v * gl, v * gr);
            }
        }
    }
}

Stereo crickets() {
    return loop(24, 0.06, [](Stereo& s) {
        Rng rng(311);
        for (int k = 0; k < 6; ++k)
            cricket(s, rng, rng.range(4200, 5200), rng.range(0.3, 1.0), rng.bi() * 0.9, rng.range(0.45, 0.75));
        // A far-off field of them: a faint steady trill.
        auto far = wandering(312, 0.5, 1.0, 1, 3);
        for (size_t i = 0; i < s.size(); ++i) {
            double t = double(i) / kRate;
            double am = 0.5 + 0.5 * std::sin(2 * kPi * 38 * t);
            double v = 0.05 * far(i) * am * std::sin(2 * kPi * 3900 * t);
            s.add(i, v, v * 0.9);
        }
        addNoiseBed(s, 313, StereoNoise::kPink, 200, 1500, 0.05, constant(1));
    });
}

// A frog croak: a buzzy tone chopped into pulses.
void croak(Stereo& s, size_t at, double f0, double pulseRate, double len, double level, double pan, double bright) {
    double gl, gr;
    panGains(pan, gl, gr);
    Biquad formant;
    formant.bandpass(f0 * bright, 1.2);
    size_t n = samples(len);
    double phase = 0;
    for (size_t i = 0; i < n && at + i < s.size(); ++i) {
        double t = double(i) / kRate;
        phase += 2 * kPi * f0 * (1 - 0.08 * t / len) / kRate;
        double src = 0;
        for (int k = 1; k <= 8; ++k) src += std::sin(phase * k) / k;
        double pulse = std::sin(kPi * std::fmod(t * pulseRate, 1.0));
        double env = std::sin(kPi * t / len);
        double v = formant.process(src) * 2.0 + src * 0.3;
        v *= level * env * pulse * pulse;
        s.add(at + i, v * gl, v * gr);
    }
}

Stereo frogChorus() {
    return loop(24, 0.07, [](Stereo& s) {
        Rng rng(321);
        for (int frog = 0; frog < 8; ++frog) {
            double f0 = rng.range(180, 360), rate = rng.range(22, 40), level = rng.range(0.2, 0.8);
            double pan = rng.bi() * 0.9, bright = rng.range(2, 4);
            for (double t = rng.range(0, 1.5); t < double(s.size()) / kRate; t += rng.range(0.7, 2.2))
                croak(s, samples(t), f0 * rng.range(0.97, 1.03), rate, rng.range(0.22, 0.5), level, pan, bright);
        }
        addNoiseBed(s, 322, StereoNoise::kPink, 100, 900, 0.08, constant(1));
    });
}

void owlCall(Stereo& s, double base, double pan) {
    const double starts[] = {0.1, 0.9, 1.25, 1.95, 2.65};
    const double lengths[] = {0.55, 0.28, 0.32, 0.55, 0.6};
    const double levels[] = {0.9, 0.8, 0.9, 1.0, 0.8};
    for (int k = 0; k < 5; ++k) {
        double len = lengths[k], lvl = levels[k];
        addVoice(
            s, starts[k], len, [base, len](double t) { return base * (1.0 - 0.08 * t / len); },
            [len, lvl](double t) {
                double a = std::min(1.0, t / 0.06), r = std::min(1.0, (len - t) / 0.15);
                return lvl * a * std::max(0.0, r);
            },
            {1.0, 0.12, 0.04}, pan);
    }
}

Stereo owl() {
    return oneShot(4, 0.01, 0.5, 0.08, 0.55, [](Stereo& s) {
        owlCall(s, 370, -0.4);
        addNoiseBed(s, 331, StereoNoise::kPink, 100, 700, 0.02, constant(1));
    });
}

Stereo frogCall() {
    return oneShot(3, 0.01, 0.4, 0.12, 0.7, [](Stereo& s) {
        croak(s, samples(0.1), 115, 12, 0.6, 1.0, 0.2, 3.0);
        croak(s, samples(0.95), 110, 12, 0.45, 0.9, 0.2, 2.6);
        croak(s, samples(1.7), 108, 11, 0.7, 1.0, 0.2, 3.2);
    });
}

// ---------------------------------------------------------- mountain wind

// Noise through a band-pass whose centre glides, with gusts on top.
void gustyBand(Stereo& s, uint64_t seed, double lo, double hi, double q, double gain, double gustLo) {
    StereoNoise noise(seed, StereoNoise::kPink);
    Wander cl(seed + 1, lo, hi, 2, 6), cr(seed + 2, lo, hi, 2, 6), gust(seed + 3, gustLo, 1.0, 1.5, 5);
    Biquad bl, br;
    for (size_t i = 0; i < s.size(); ++i) {
        double fl = cl.next(), fr = cr.next();
        if (i % 32 == 0) {
            bl.bandpass(fl, q);
            br.bandpass(fr, q);
        }
        double g = gust.next() * gain, l, r;
        noise.next(l, r);
        s.l[i] += float(bl.process(l) * g);
        s.r[i] += float(br.process(r) * g);
    }
}

Stereo windBase() {
    return loop(30, 0.14, [](Stereo& s) {
        gustyBand(s, 401, 250, 700, 0.6, 1.0, 0.35);
        addNoiseBed(s, 405, StereoNoise::kBrown, 30, 200, 0.5, wandering(406, 0.3, 1.0, 2, 5));
    });
}

Stereo windSoft() {
    return loop(24, 0.05, [](Stereo& s) {
        addNoiseBed(s, 411, StereoNoise::kPink, 1500, 6000, 1.0, wandering(412, 0.5, 0.9, 2, 5));
    });
}

Stereo windHowl() {
    return loop(24, 0.12, [](Stereo& s) {
        gustyBand(s, 421, 500, 1100, 12, 4.0, 0.2);
        gustyBand(s, 425, 700, 1500, 10, 3.0, 0.1);
        addNoiseBed(s, 429, StereoNoise::kPink, 300, 3000, 0.6, wandering(430, 0.4, 1.0, 1, 3));
    });
}

Stereo hawk() {
    return oneShot(3, 0.01, 0.6, 0.08, 0.6, [](Stereo& s) {
        Rng rng(441);
        Biquad rasp;
        rasp.lowpass(300, 0.7);
        std::vector<double> grit(samples(2.2));
        for (double& g : grit) g = rasp.process(rng.bi());
        addVoice(
            s, 0.2, 2.2,
            [](double t) {
                if (t < 0.12) return 2300 + 500 * t / 0.12;
                return 2800 - 900 * std::min(1.0, (t - 0.12) / 1.9);
            },
            [&grit](double t) {
                size_t i = std::min(grit.size() - 1, size_t(t * kRate));
                double env = std::min(1.0, t / 0.1) * std::exp(-t / 1.4) * std::clamp((2.2 - t) / 0.35, 0.0, 1.0);
                return env * (1 + 4.0 * grit[i]);
            },
            {1.0, 0.5, 0.3, 0.15}, 0.3);
    });
}

Stereo rockfall() {
    return oneShot(3.5, 0.005, 0.8, 0.12, 0.75, [](Stereo& s) {
        Rng rng(451);
        double t = 0.2, gap = 0.03;
        for (int k = 0; k < 28; ++k) {
            double amp = rng.range(0.3, 1.0) * (1.0 - 0.025 * k), pan = rng.bi() * 0.6;
            size_t at = samples(t);
            addBurst(s, rng, at, rng.range(0.012, 0.035), logUniform(rng, 1200, 4000), 3, amp * 2.5, pan);
            if (k < 6) addRing(s, at, rng.range(70, 110), 0.08, amp * 0.6, pan);
            t += gap * rng.range(0.5, 1.8);
            gap *= 1.09;
        }
        addNoiseBed(s, 452, StereoNoise::kWhite, 2000, 8000, 0.3,
                    [](size_t i) { return bump(double(i) / kRate - 0.2, 0.3, 0.8); });
    });
}

Stereo cowbells() {
    return oneShot(4.5, 0.005, 1.0, 0.05, 0.45, [](Stereo& s) {
        Rng rng(461);
        const double ratios[] = {1.0, 1.48, 2.0, 2.76, 3.6};
        for (double t = 0.1; t < 3.4; t += rng.range(0.25, 0.7)) {
            double amp = rng.range(0.4, 1.0), base = rng.chance(0.5) ? 560 : 640;
            for (int p = 0; p < 5; ++p)
                addRing(s, samples(t), base * ratios[p], 0.5 / (1 + p * 0.6), amp / (1 + p), -0.5);
        }
    });
}

// ---------------------------------------------------------------- campfire

void crackles(Stereo& s, Rng& rng, const std::function<double(double)>& rate, double level) {
    const double step = 0.02;
    for (double t = 0; t < double(s.size()) / kRate; t += step) {
        double expected = rate(t) * step;
        for (double u = rng.uni(); u < expected; u += 1.0) {
            double a = rng.uni();
            size_t at = samples(t + rng.uni() * step);
            addBurst(s, rng, at, rng.range(0.0003, 0.002), logUniform(rng, 900, 6000), 0.9, level * a * a * a,
                     rng.bi() * 0.7);
        }
    }
}

Stereo fireBase() {
    return loop(30, 0.12, [](Stereo& s) {
        addNoiseBed(s, 501, StereoNoise::kBrown, 40, 350, 1.0, wandering(502, 0.5, 1.2, 0.08, 0.3));
        addNoiseBed(s, 503, StereoNoise::kPink, 2500, 9000, 0.15, wandering(504, 0.3, 1.0, 1, 4));
        Rng rng(505);
        crackles(s, rng, [](double) { return 6.0; }, 0.8);
    });
}

Stereo embers() {
    return loop(24, 0.045, [](Stereo& s) {
        addNoiseBed(s, 511, StereoNoise::kPink, 80, 900, 0.5, wandering(512, 0.6, 1.0, 1, 4));
        Rng rng(513);
        scatter(rng, s.size(), 4, [&](size_t at) {
            addBurst(s, rng, at, 0.0005, 3500, 0.8, rng.range(0.2, 0.6), rng.bi() * 0.6, true);
        });
    });
}

Stereo fireCrackle() {
    return loop(24, 0.1, [](Stereo& s) {
        addNoiseBed(s, 521, StereoNoise::kBrown, 40, 250, 0.4, wandering(522, 0.5, 1.0, 0.1, 0.4));
        Rng rng(523);
        auto busy = std::make_shared<Wander>(524, 0.0, 1.0, 0.3, 1.5);
        double last = 0;
        crackles(s, rng,
                 [busy, &last](double t) {
                     // Advance the wander by one step's worth of samples.
                     size_t n = samples(t) - samples(last);
                     double v = 0;
                     for (size_t i = 0; i < std::max<size_t>(1, n); ++i) v = busy->next();
                     last = t;
                     return 5 + 70 * v * v * v;
                 },
                 1.2);
    });
}

Stereo logPop() {
    return oneShot(3, 0.003, 0.6, 0.08, 0.8, [](Stereo& s) {
        Rng rng(531);
        size_t at = samples(0.1);
        addBurst(s, rng, at, 0.008, 900, 1.0, 6.0, 0.1);
        addRing(s, at, 70, 0.06, 0.8, 0.1);
        crackles(s, rng, [](double t) { return t < 0.12 ? 0.0 : 90 * std::exp(-(t - 0.12) / 0.6); }, 1.0);
        addNoiseBed(s, 532, StereoNoise::kWhite, 3000, 9000, 0.25,
                    [](size_t i) { return bump(double(i) / kRate - 0.15, 0.1, 0.7); });
    });
}

Stereo sparks() {
    return oneShot(2, 0.003, 0.4, 0.05, 0.5, [](Stereo& s) {
        Rng rng(541);
        scatter(rng, s.size(), 150, [&](size_t at) {
            double t = double(at) / kRate, a = std::exp(-t / 0.5);
            addBurst(s, rng, at, 0.0003, logUniform(rng, 4000, 8000), 1.5, a * rng.range(0.1, 0.5),
                     rng.bi() * 0.8);
        });
    });
}

Stereo owlFar() {
    return oneShot(4, 0.01, 0.5, 0.05, 0.35, [](Stereo& s) {
        owlCall(s, 330, 0.5);
        addNoiseBed(s, 551, StereoNoise::kPink, 100, 600, 0.01, constant(1));
    });
}

// ----------------------------------------------------------------- brook

void bubbles(Stereo& s, Rng& rng, double rate, double fLo, double fHi, double tLo, double tHi, double level) {
    scatter(rng, s.size(), rate, [&](size_t at) {
        double a = rng.uni();
        addBubble(s, at, logUniform(rng, fLo, fHi), rng.range(2, 8), rng.range(tLo, tHi), level * a * a,
                  rng.bi() * 0.8);
    });
}

Stereo brookBase() {
    return loop(30, 0.12, [](Stereo& s) {
        addNoiseBed(s, 601, StereoNoise::kPink, 120, 1500, 0.5, wandering(602, 0.6, 1.0, 1, 3));
        addNoiseBed(s, 604, StereoNoise::kPink, 2000, 8000, 0.12, wandering(605, 0.4, 1.0, 0.2, 0.8));
        Rng rng(603);
        bubbles(s, rng, 250, 350, 1800, 0.006, 0.025, 0.35);
    });
}

Stereo ripples() {
    return loop(24, 0.05, [](Stereo& s) {
        addNoiseBed(s, 611, StereoNoise::kPink, 800, 4000, 0.15, constant(1));
        Rng rng(612);
        bubbles(s, rng, 12, 600, 2400, 0.01, 0.03, 0.5);
    });
}

Stereo rapids() {
    return loop(24, 0.15, [](Stereo& s) {
        addNoiseBed(s, 621, StereoNoise::kWhite, 400, 5000, 1.0, wandering(622, 0.6, 1.0, 0.5, 2));
        addNoiseBed(s, 623, StereoNoise::kBrown, 40, 300, 0.6, constant(1));
        Rng rng(624);
        bubbles(s, rng, 500, 300, 2500, 0.004, 0.02, 0.3);
    });
}

Stereo songbird() {
    return oneShot(3.2, 0.01, 0.3, 0.1, 0.6, [](Stereo& s) {
        std::vector<Note> notes;
        for (int k = 0; k < 4; ++k) notes.push_back({0.15 + k * 0.09, 0.06, 5600 - k * 250.0, 3600, 0.9});
        for (int k = 0; k < 10; ++k)
            notes.push_back({0.6 + k * 0.065, 0.045, k % 2 ? 3600.0 : 4300.0, k % 2 ? 3900.0 : 4100.0, 0.8});
        notes.push_back({1.35, 0.18, 3000, 6000, 1.0});
        for (int k = 0; k < 3; ++k) notes.push_back({2.0 + k * 0.2, 0.12, 4800, 3300 + k * 200.0, 0.7});
        addNotes(s, notes, -0.35);
    });
}

Stereo woodpecker() {
    return oneShot(3, 0.002, 0.5, 0.08, 0.7, [](Stereo& s) {
        Rng rng(641);
        const double rolls[] = {0.2, 1.6};
        for (double start : rolls) {
            for (int k = 0; k < 16; ++k) {
                size_t at = samples(start + k / 17.0);
                double amp = 1.0 - 0.04 * k;
                addRing(s, at, 1100, 0.006, amp, 0.45);
                addRing(s, at, 2300, 0.003, amp * 0.5, 0.45);
                addRing(s, at, 450, 0.012, amp * 0.6, 0.45);
                addBurst(s, rng, at, 0.001, 3000, 1, amp * 0.8, 0.45);
            }
        }
    });
}

Stereo wren() {
    return oneShot(2.8, 0.01, 0.3, 0.07, 0.5, [](Stereo& s) {
        std::vector<Note> notes;
        double t = 0.15;
        for (int k = 0; k < 26; ++k) {
            double hi = k < 10 ? 6000 : k < 18 ? 5200 : 6500;
            notes.push_back({t, 0.045, hi, hi - 1800, 0.6 + 0.4 * ((k * 7) % 5) / 4.0});
            t += k < 10 ? 0.075 : k < 18 ? 0.06 : 0.09;
        }
        addNotes(s, notes, 0.55);
    });
}

}  // namespace

std::vector<AmbienceDef> demoAmbiences() {
    return {
        {"Rain on Leaves",
         "rain",
         {"Steady rain in a beech wood.", "Calm: slow drips from the leaves. Busy: a downpour.",
          "Now and then thunder, and a bird between the showers."},
         {{"rain_base.ogg", true, 0, false, rainBase},
          {"rain_drips.ogg", false, 1, false, rainDrips},
          {"rain_downpour.ogg", true, 2, false, rainDownpour},
          {"thunder_far.ogg", true, 0, true, thunderFar},
          {"thunder_near.wav", true, 2, true, thunderNear},
          {"bird_wet.ogg", false, 1, true, birdWet}}},
        {"Coast",
         "coast",
         {"Waves on a shingle beach.", "Calm: the wash through the pebbles. Busy: breakers.",
          "Gulls pass over; a bell buoy rings out in quiet weather."},
         {{"surf_base.ogg", true, 0, false, surfBase},
          {"shore_wash.ogg", false, 1, false, shoreWash},
          {"surf_breakers.ogg", true, 2, false, surfBreakers},
          {"gull.ogg", false, 0, true, gull},
          {"buoy_bell.ogg", false, 1, true, buoyBell}}},
        {"Night Meadow",
         "meadow",
         {"A summer night in the grass.", "Calm: crickets. Busy: the frogs at the pond.",
          "An owl calls from the hedge."},
         {{"meadow_air.ogg", true, 0, false, meadowAir},
          {"crickets.ogg", false, 1, false, crickets},
          {"frog_chorus.ogg", false, 2, false, frogChorus},
          {"owl.ogg", false, 0, true, owl},
          {"frog_call.ogg", true, 2, true, frogCall}}},
        {"Mountain Wind",
         "wind",
         {"Wind over a high pass.", "Calm: a soft breeze. Busy: the wind howls round the rocks.",
          "A hawk, falling stones, bells from the pasture below."},
         {{"wind_base.ogg", true, 0, false, windBase},
          {"wind_soft.ogg", true, 1, false, windSoft},
          {"wind_howl.ogg", false, 2, false, windHowl},
          {"hawk.ogg", false, 0, true, hawk},
          {"rockfall.ogg", true, 2, true, rockfall},
          {"cowbells.ogg", false, 1, true, cowbells}}},
        {"Campfire",
         "campfire",
         {"A wood fire at night.", "Calm: glowing embers. Busy: the fire crackles hard.",
          "Logs pop and spark; far off an owl."},
         {{"fire_base.ogg", true, 0, false, fireBase},
          {"embers.ogg", true, 1, false, embers},
          {"fire_crackle.ogg", true, 2, false, fireCrackle},
          {"log_pop.ogg", true, 0, true, logPop},
          {"sparks.ogg", false, 2, true, sparks},
          {"owl_far.ogg", false, 1, true, owlFar}}},
        {"Forest Brook",
         "brook",
         {"A brook over stones in a spruce forest.", "Calm: small ripples. Busy: the rapids after rain.",
          "Songbirds, a wren, and a woodpecker at work."},
         {{"brook_base.ogg", true, 0, false, brookBase},
          {"brook_ripples.ogg", false, 1, false, ripples},
          {"brook_rapids.ogg", true, 2, false, rapids},
          {"songbird.ogg", false, 0, true, songbird},
          {"woodpecker.wav", false, 2, true, woodpecker},
          {"wren.ogg", false, 1, true, wren}}},
    };
}

}  // namespace qdemo
