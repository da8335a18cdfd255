// SPDX-License-Identifier: GPL-3.0-or-later
// Small signal-processing toolkit of the demo synthesizer: a seeded random
// source, coloured noise, filters, slow modulators, stereo buffers, a
// loudness meter (EBU R128), and the loop and fade helpers that make sounds
// ready for the player.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace qdemo {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// splitmix64: tiny, fast and identical on every platform.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uni() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double a, double b) { return a + (b - a) * uni(); }
    double bi() { return 2.0 * uni() - 1.0; }
    // Roughly normal, built from four uniforms (no library dependence).
    double gauss() { return (uni() + uni() + uni() + uni() - 2.0) * 1.7320508075688772; }
    bool chance(double p) { return uni() < p; }
    // Log-uniform between lo and hi: as many octaves low as high.
    double logRange(double lo, double hi) { return lo * std::pow(hi / lo, uni()); }
    // Waiting time of a Poisson process of `rate` events a second.
    double exponential(double rate) { return -std::log(1.0 - uni()) / rate; }
    // Pareto-distributed size >= 1 with tail exponent `alpha`: many small,
    // a few large (crackles, drops).
    double pareto(double alpha) { return std::pow(1.0 - uni(), -1.0 / alpha); }
    int below(int n) { return int(uni() * n) % std::max(1, n); }

private:
    uint64_t s_;
};

// Paul Kellet's pink-noise filter over white noise.
class Pink {
public:
    explicit Pink(uint64_t seed) : rng_(seed) {}
    double next() {
        double w = rng_.bi();
        b0_ = 0.99886 * b0_ + w * 0.0555179;
        b1_ = 0.99332 * b1_ + w * 0.0750759;
        b2_ = 0.96900 * b2_ + w * 0.1538520;
        b3_ = 0.86650 * b3_ + w * 0.3104856;
        b4_ = 0.55000 * b4_ + w * 0.5329522;
        b5_ = -0.7616 * b5_ - w * 0.0168980;
        double out = b0_ + b1_ + b2_ + b3_ + b4_ + b5_ + b6_ + w * 0.5362;
        b6_ = w * 0.115926;
        return out * 0.11;
    }

private:
    Rng rng_;
    double b0_ = 0, b1_ = 0, b2_ = 0, b3_ = 0, b4_ = 0, b5_ = 0, b6_ = 0;
};

// Leaky integrated white noise.
class Brown {
public:
    explicit Brown(uint64_t seed) : rng_(seed) {}
    double next() {
        v_ = (v_ + 0.02 * rng_.bi()) / 1.02;
        return v_ * 3.5;
    }

private:
    Rng rng_;
    double v_ = 0;
};

// RBJ cookbook biquad, transposed direct form II.
class Biquad {
public:
    void lowpass(double f, double q) { design(f, q, 0, 0); }
    void highpass(double f, double q) { design(f, q, 1, 0); }
    void bandpass(double f, double q) { design(f, q, 2, 0); }  // 0 dB at the peak
    void peak(double f, double q, double db) { design(f, q, 3, db); }
    void lowShelf(double f, double db) { design(f, 0.707, 4, db); }
    void highShelf(double f, double db) { design(f, 0.707, 5, db); }
    double process(double x) {
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }
    void reset() { z1_ = z2_ = 0; }

private:
    void design(double f, double q, int kind, double db) {
        f = std::clamp(f, 10.0, kRate * 0.49);
        double w = 2 * kPi * f / kRate, c = std::cos(w), s = std::sin(w);
        double alpha = s / (2 * q), A = std::pow(10.0, db / 40.0);
        double b0, b1, b2, a0, a1, a2;
        switch (kind) {
        case 0: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case 1: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case 2: b0 = alpha; b1 = 0; b2 = -alpha; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case 3:
            b0 = 1 + alpha * A; b1 = -2 * c; b2 = 1 - alpha * A;
            a0 = 1 + alpha / A; a1 = -2 * c; a2 = 1 - alpha / A;
            break;
        case 4: {
            double sq = 2 * std::sqrt(A) * alpha;
            b0 = A * ((A + 1) - (A - 1) * c + sq); b1 = 2 * A * ((A - 1) - (A + 1) * c);
            b2 = A * ((A + 1) - (A - 1) * c - sq); a0 = (A + 1) + (A - 1) * c + sq;
            a1 = -2 * ((A - 1) + (A + 1) * c); a2 = (A + 1) + (A - 1) * c - sq;
            break;
        }
        default: {
            double sq = 2 * std::sqrt(A) * alpha;
            b0 = A * ((A + 1) + (A - 1) * c + sq); b1 = -2 * A * ((A - 1) + (A + 1) * c);
            b2 = A * ((A + 1) + (A - 1) * c - sq); a0 = (A + 1) - (A - 1) * c + sq;
            a1 = 2 * ((A - 1) - (A + 1) * c); a2 = (A + 1) - (A - 1) * c - sq;
            break;
        }
        }
        b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0;
        a1_ = a1 / a0; a2_ = a2 / a0;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Zero-delay state-variable filter whose centre may move as it runs (the
// whistle of wind round an edge follows its speed).
class Svf {
public:
    void tune(double f, double q) {
        g_ = std::tan(kPi * std::clamp(f, 10.0, kRate * 0.49) / kRate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
        a2_ = g_ * a1_;
        a3_ = g_ * a2_;
    }
    // Returns the band-pass output (unity gain at the centre); lowpass()
    // and highpass() hold the other outputs of the same step.
    double process(double x) {
        double v3 = x - ic2_, v1 = a1_ * ic1_ + a2_ * v3, v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        low_ = v2;
        high_ = x - k_ * v1 - v2;
        return k_ * v1;
    }
    double lowpass() const { return low_; }
    double highpass() const { return high_; }

private:
    double g_ = 0.1, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
    double ic1_ = 0, ic2_ = 0, low_ = 0, high_ = 0;
};

// One-pole smoother, for envelopes and gentle tilts.
class OnePole {
public:
    explicit OnePole(double hz = 1000) { set(hz); }
    void set(double hz) { a_ = std::exp(-2 * kPi * hz / kRate); }
    double process(double x) { return y_ = x + a_ * (y_ - x); }
    double value() const { return y_; }

private:
    double a_ = 0, y_ = 0;
};

// A value that wanders smoothly between random targets in [lo, hi], picking
// a new target every minPeriod..maxPeriod seconds (cosine interpolation).
class Wander {
public:
    Wander(uint64_t seed, double lo, double hi, double minPeriod, double maxPeriod)
        : rng_(seed), lo_(lo), hi_(hi), minP_(minPeriod), maxP_(maxPeriod) {
        from_ = rng_.range(lo_, hi_);
        to_ = rng_.range(lo_, hi_);
        len_ = period();
    }
    double next() {
        double t = double(pos_) / double(len_);
        double v = from_ + (to_ - from_) * (0.5 - 0.5 * std::cos(kPi * t));
        if (++pos_ >= len_) {
            pos_ = 0;
            from_ = to_;
            to_ = rng_.range(lo_, hi_);
            len_ = period();
        }
        return v;
    }

private:
    long period() { return std::max(1L, long(rng_.range(minP_, maxP_) * kRate)); }
    Rng rng_;
    double lo_, hi_, minP_, maxP_;
    double from_, to_;
    long len_, pos_ = 0;
};

struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(size_t n = 0) : l(n, 0.f), r(n, 0.f) {}
    size_t size() const { return l.size(); }
    void add(size_t i, double vl, double vr) {
        if (i < l.size()) {
            l[i] += float(vl);
            r[i] += float(vr);
        }
    }
    void scale(double g) {
        for (size_t i = 0; i < size(); ++i) {
            l[i] = float(l[i] * g);
            r[i] = float(r[i] * g);
        }
    }
    void mix(const Stereo& other, double g = 1.0) {
        for (size_t i = 0; i < std::min(size(), other.size()); ++i) {
            l[i] += float(other.l[i] * g);
            r[i] += float(other.r[i] * g);
        }
    }
    double peak() const {
        double p = 0;
        for (size_t i = 0; i < size(); ++i) p = std::max({p, double(std::fabs(l[i])), double(std::fabs(r[i]))});
        return p;
    }
};

inline size_t samples(double seconds) { return size_t(std::max(0.0, seconds) * kRate + 0.5); }

// Equal-power pan gains for p in [-1, 1].
inline void panGains(double p, double& gl, double& gr) {
    double a = (std::clamp(p, -1.0, 1.0) + 1) * kPi / 4;
    gl = std::cos(a);
    gr = std::sin(a);
}

// Calls fn(sampleIndex) at Poisson-distributed instants, `rate` per second.
inline void scatter(Rng& rng, size_t length, double rate, const std::function<void(size_t)>& fn) {
    if (rate <= 0) return;
    double t = rng.exponential(rate);
    while (t * kRate < double(length)) {
        fn(size_t(t * kRate));
        t += rng.exponential(rate);
    }
}

// The same with a rate that changes over time (thinning): rate(t) must stay
// at or below maxRate.
inline void scatterVarying(Rng& rng, size_t length, double maxRate, const std::function<double(double)>& rate,
                           const std::function<void(size_t)>& fn) {
    scatter(rng, length, maxRate, [&](size_t at) {
        if (rng.uni() * maxRate < rate(double(at) / kRate)) fn(at);
    });
}

// A loop of exactly `seconds`: renders a warm-up (filters and echoes settle),
// the loop and a crossfade's worth more, then folds that last part over the
// loop's head so that its last sample flows straight into its first.
inline Stereo makeLoop(double seconds, double crossfade, double warmUp, const std::function<void(Stereo&)>& render) {
    const size_t n = samples(seconds), c = samples(crossfade), w = samples(warmUp);
    Stereo raw(w + n + c);
    render(raw);
    Stereo out(n);
    for (size_t i = 0; i < n; ++i) {
        out.l[i] = raw.l[w + i];
        out.r[i] = raw.r[w + i];
    }
    // Equal power: the two stretches are unrelated sound.
    for (size_t i = 0; i < c; ++i) {
        double t = double(i) / double(c);
        double head = std::sin(t * kPi / 2), tail = std::cos(t * kPi / 2);
        out.l[i] = float(raw.l[w + i] * head + raw.l[w + n + i] * tail);
        out.r[i] = float(raw.r[w + i] * head + raw.r[w + n + i] * tail);
    }
    // Any rotation of a seamless loop is seamless too. Start where both
    // channels are near zero and flat: an encoder sees silence before the
    // first sample and after the last, and codes a soft edge more
    // faithfully. But start at the loop's usual level, not in its quietest
    // lull: that is what the player's fade-in brings up first.
    const size_t frame = samples(0.05), frames = n / frame;
    std::vector<double> level(frames);
    for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (size_t i = f * frame; i < (f + 1) * frame; ++i) sum += double(out.l[i]) * out.l[i] + double(out.r[i]) * out.r[i];
        level[f] = 10 * std::log10(sum / double(2 * frame) + 1e-20);
    }
    std::vector<double> sorted = level;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(frames / 2), sorted.end());
    const double usual = frames ? sorted[frames / 2] : 0.0;
    size_t best = 0;
    double bestCost = 1e30;
    for (size_t i = 0; i < n; ++i) {
        if (frames && (i / frame >= frames || std::fabs(level[i / frame] - usual) > 3.0)) continue;
        size_t p = (i + n - 1) % n;
        double cost = std::fabs(out.l[i]) + std::fabs(out.r[i]) + std::fabs(out.l[i] - out.l[p]) +
                      std::fabs(out.r[i] - out.r[p]);
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    std::rotate(out.l.begin(), out.l.begin() + std::ptrdiff_t(best), out.l.end());
    std::rotate(out.r.begin(), out.r.begin() + std::ptrdiff_t(best), out.r.end());
    return out;
}

inline void fadeEdges(Stereo& s, double fadeIn, double fadeOut) {
    size_t n = s.size(), a = std::min(n, samples(fadeIn)), b = std::min(n, samples(fadeOut));
    for (size_t i = 0; i < a; ++i) {
        float g = float(0.5 - 0.5 * std::cos(kPi * double(i) / double(a)));
        s.l[i] *= g;
        s.r[i] *= g;
    }
    for (size_t i = 0; i < b; ++i) {
        float g = float(0.5 - 0.5 * std::cos(kPi * double(i) / double(b)));
        s.l[n - 1 - i] *= g;
        s.r[n - 1 - i] *= g;
    }
}

// Brings the rare highest peaks down to `cap`: a gain that never passes
// what the loudest sample within 10 ms needs, averaged over those 10 ms, so
// that it glides rather than snaps. With `periodic` the gain runs on across
// the end of a loop into its start. Returns the deepest cut, in dB.
inline double limitPeaks(Stereo& s, double cap, bool periodic) {
    const size_t n = s.size(), w = samples(0.01);
    if (n == 0 || s.peak() <= cap) return 0.0;
    std::vector<double> need(n);
    for (size_t i = 0; i < n; ++i) {
        const double m = std::max(std::fabs(s.l[i]), std::fabs(s.r[i]));
        need[i] = m > cap ? cap / m : 1.0;
    }
    auto at = [&](const std::vector<double>& v, long i) {
        if (periodic) return v[size_t((i % long(n) + long(n)) % long(n))];
        return i < 0 || i >= long(n) ? 1.0 : v[size_t(i)];
    };
    // The least need within w either side, then its mean over the same span:
    // every sample's gain stays at or below what it needs.
    std::vector<double> least(n, 1.0), gain(n);
    for (size_t i = 0; i < n; ++i)
        if (need[i] < 1.0)
            for (long k = -long(w); k <= long(w); ++k) {
                const long j = long(i) + k;
                if (!periodic && (j < 0 || j >= long(n))) continue;
                double& slot = least[size_t((j % long(n) + long(n)) % long(n))];
                slot = std::min(slot, need[i]);
            }
    double sum = 0;
    for (long k = -long(w); k <= long(w); ++k) sum += at(least, k);
    double deepest = 1.0;
    for (size_t i = 0; i < n; ++i) {
        gain[i] = sum / double(2 * w + 1);
        sum += at(least, long(i) + long(w) + 1) - at(least, long(i) - long(w));
    }
    for (size_t i = 0; i < n; ++i) {
        const double g = std::min(gain[i], 1.0);
        deepest = std::min(deepest, g);
        s.l[i] = float(s.l[i] * g);
        s.r[i] = float(s.r[i] * g);
    }
    return -20.0 * std::log10(deepest);
}

// Integrated loudness in LUFS as EBU R128 measures it (ITU-R BS.1770: K
// weighting, 400 ms blocks every 100 ms, the absolute gate at -70 LUFS and
// the relative one 10 LU below), at 44.1 kHz. With `periodic`, the sound is
// measured as it loops: blocks run on across its end into its start.
inline double integratedLoudness(const Stereo& s, bool periodic = false) {
    // The two stages of the K filter, designed for this rate from their
    // analogue prototypes: a high shelf of +4 dB and a high-pass near 38 Hz.
    auto stageCoefficients = [](double b[3], double a[3], bool shelf) {
        if (shelf) {
            const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
            const double k = std::tan(kPi * f0 / kRate), vh = std::pow(10.0, gain / 20.0);
            const double vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
            b[0] = (vh + vb * k / q + k * k) / a0;
            b[1] = 2.0 * (k * k - vh) / a0;
            b[2] = (vh - vb * k / q + k * k) / a0;
            a[1] = 2.0 * (k * k - 1.0) / a0;
            a[2] = (1.0 - k / q + k * k) / a0;
        } else {
            const double f0 = 38.13547087602444, q = 0.5003270373238773, k = std::tan(kPi * f0 / kRate);
            const double a0 = 1.0 + k / q + k * k;
            b[0] = 1.0;
            b[1] = -2.0;
            b[2] = 1.0;
            a[1] = 2.0 * (k * k - 1.0) / a0;
            a[2] = (1.0 - k / q + k * k) / a0;
        }
        a[0] = 1.0;
    };
    double sb[3], sa[3], hb[3], ha[3];
    stageCoefficients(sb, sa, true);
    stageCoefficients(hb, ha, false);
    const size_t n = s.size(), hop = samples(0.1);
    if (n < 4 * hop) return -200.0;
    // K-weighted squares summed over both channels, per 100 ms step. A
    // periodic sound is filtered twice round so the filters start settled.
    const size_t steps = n / hop;
    std::vector<double> stepEnergy(steps, 0.0);
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<float>& x = ch ? s.r : s.l;
        double s1 = 0, s2 = 0, h1 = 0, h2 = 0;  // transposed direct form II states
        const int rounds = periodic ? 2 : 1;
        for (int round = 0; round < rounds; ++round)
            for (size_t i = 0; i < steps * hop; ++i) {
                double v = x[i];
                double y = sb[0] * v + s1;
                s1 = sb[1] * v - sa[1] * y + s2;
                s2 = sb[2] * v - sa[2] * y;
                double z = hb[0] * y + h1;
                h1 = hb[1] * y - ha[1] * z + h2;
                h2 = hb[2] * y - ha[2] * z;
                if (round == rounds - 1) stepEnergy[i / hop] += z * z;
            }
    }
    std::vector<double> blocks;
    const size_t count = periodic ? steps : steps - 3;
    for (size_t b = 0; b < count; ++b) {
        double e = 0;
        for (size_t k = 0; k < 4; ++k) e += stepEnergy[(b + k) % steps];
        blocks.push_back(e / double(4 * hop));
    }
    auto lufs = [](double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-30)); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t kept = 0;
        for (double z : blocks)
            if (lufs(z) > gate) {
                sum += z;
                ++kept;
            }
        return kept ? sum / double(kept) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0) return -200.0;
    return lufs(gatedMean(lufs(absolute) - 10.0));
}

}  // namespace qdemo
