// Small signal-processing toolkit used by the demo synthesizer: a seeded
// random source, coloured noise, biquad filters, slow modulators, stereo
// buffers and the loop/fade helpers that make sounds ready for the player.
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
    void lowpass(double f, double q) { design(f, q, 0); }
    void highpass(double f, double q) { design(f, q, 1); }
    void bandpass(double f, double q) { design(f, q, 2); }
    double process(double x) {
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    void design(double f, double q, int kind) {
        f = std::clamp(f, 10.0, kRate * 0.45);
        double w = 2 * kPi * f / kRate, c = std::cos(w), s = std::sin(w);
        double alpha = s / (2 * q), a0 = 1 + alpha;
        double b0, b1, b2;
        if (kind == 0) {
            b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2;
        } else if (kind == 1) {
            b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2;
        } else {
            b0 = alpha; b1 = 0; b2 = -alpha;
        }
        b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0;
        a1_ = -2 * c / a0; a2_ = (1 - alpha) / a0;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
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
};

inline size_t samples(double seconds) { return size_t(seconds * kRate + 0.5); }

// Equal-power pan gains for p in [-1, 1].
inline void panGains(double p, double& gl, double& gr) {
    double a = (std::clamp(p, -1.0, 1.0) + 1) * kPi / 4;
    gl = std::cos(a);
    gr = std::sin(a);
}

// Calls fn(sampleIndex) at Poisson-distributed instants, `rate` per second.
inline void scatter(Rng& rng, size_t length, double rate, const std::function<void(size_t)>& fn) {
    double t = -std::log(1.0 - rng.uni()) / rate;
    while (t * kRate < double(length)) {
        fn(size_t(t * kRate));
        t += -std::log(1.0 - rng.uni()) / rate;
    }
}

// Renders `seconds + crossfade` of material and folds the tail over the head
// so that the last sample flows straight into the first one when the player
// loops the sound.
inline Stereo makeLoop(double seconds, double crossfade, const std::function<void(Stereo&)>& render) {
    size_t n = samples(seconds), c = samples(crossfade);
    Stereo raw(n + c);
    render(raw);
    Stereo out(n);
    for (size_t i = 0; i < n; ++i) {
        out.l[i] = raw.l[i];
        out.r[i] = raw.r[i];
    }
    for (size_t i = 0; i < c; ++i) {
        double t = double(i) / double(c);
        double head = std::sin(t * kPi / 2), tail = std::cos(t * kPi / 2);
        out.l[i] = float(raw.l[i] * head + raw.l[n + i] * tail);
        out.r[i] = float(raw.r[i] * head + raw.r[n + i] * tail);
    }
    // Any rotation of a seamless loop is seamless too. Start where both
    // channels are quiet and flat: an encoder sees silence before the first
    // sample and after the last, and codes a soft edge more faithfully.
    size_t best = 0;
    double bestCost = 1e30;
    for (size_t i = 0; i < n; ++i) {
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

// Scales towards a target RMS level but never lets the peak pass maxPeak.
inline void normalise(Stereo& s, double targetRms, double maxPeak = 0.85) {
    double sum = 0, peak = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i];
        peak = std::max({peak, double(std::fabs(s.l[i])), double(std::fabs(s.r[i]))});
    }
    if (peak <= 0) return;
    double rms = std::sqrt(sum / (2.0 * double(std::max<size_t>(1, s.size()))));
    double g = std::min(targetRms / rms, maxPeak / peak);
    for (size_t i = 0; i < s.size(); ++i) {
        s.l[i] = float(s.l[i] * g);
        s.r[i] = float(s.r[i] * g);
    }
}

}  // namespace qdemo
