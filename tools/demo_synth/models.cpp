// SPDX-License-Identifier: GPL-3.0-or-later
#include "models.h"

#include <memory>

namespace qdemo {

namespace {

// The far ear's delay for a sound at the side, in samples (0.6 ms).
constexpr double kMaxInterauralSamples = 0.0006 * kRate;

// Gains and delays of a placed sound.
struct Placement {
    // Only the ear away from the sound is delayed: a pan to the right holds back the left channel,
    // and the reverse. At 44100 samples a second a pan of 1 gives 26 samples and a pan of 0.5
    // gives 13. Testing the sign first keeps a negative number out of the conversion to size_t.
    explicit Placement(const Place& p) {
        panGains(p.pan, gl, gr);
        gl *= p.gain;
        gr *= p.gain;
        dl = p.pan > 0 ? size_t(p.pan * kMaxInterauralSamples) : 0;
        dr = p.pan < 0 ? size_t(-p.pan * kMaxInterauralSamples) : 0;
    }
    void add(Stereo& s, size_t i, double v) const {
        // Each ear is checked by itself, because the delayed one runs off the end of the buffer
        // earlier. Callers such as addDrop and addKnock rely on this and let their loops run past
        // the end.
        if (i + dl < s.size()) s.l[i + dl] += float(v * gl);
        if (i + dr < s.size()) s.r[i + dr] += float(v * gr);
    }
    double gl, gr;
    size_t dl, dr;
};

// 1 over the first 85% of n samples, then a cosine fall to 0, so that a
// decay cut short ends without a step.
double endTaper(size_t i, size_t n) {
    // With n = 1000 the result is 1 up to sample 850, 0.5 at 925 and almost 0 at 999. n must not
    // be zero; the callers evaluate this inside loops over n, which do not run when it is.
    double x = (double(i) / double(n) - 0.85) / 0.15;
    return x <= 0 ? 1.0 : 0.5 + 0.5 * std::cos(kPi * std::min(1.0, x));
}

// A radius drawn from the power law r^-beta on [lo, hi].
double powerLaw(Rng& rng, double lo, double hi, double beta) {
    // This inverts the cumulative distribution. At beta = 1 the exponent e is 0 and the last line
    // would divide by it, so that case takes a logarithmic draw. For beta = 2 on [1, 4], a is 1
    // and b is 0.25, and a uniform 0.5 gives 1 / 0.625 = 1.6. Both bounds must be above zero.
    if (std::fabs(beta - 1.0) < 1e-6) return rng.logRange(lo, hi);
    const double e = 1.0 - beta, a = std::pow(lo, e), b = std::pow(hi, e);
    return std::pow(a + rng.uni() * (b - a), 1.0 / e);
}

}  // namespace

void placeMono(Stereo& s, size_t at, const std::vector<float>& mono, const Place& place) {
    const Placement p(place);
    for (size_t i = 0; i < mono.size(); ++i) p.add(s, at + i, mono[i]);
}

// ------------------------------------------------------------------ space

void addReverb(const Stereo& dry, Stereo& out, const Room& room, double wet) {
    // Mutually prime delays, so that the echoes do not pile up on one period.
    static const int kBase[8] = {1049, 1223, 1381, 1531, 1693, 1867, 2011, 2179};
    const Stereo in = dry;  // `out` may be `dry`
    std::vector<std::vector<float>> line(8);
    std::vector<size_t> pos(8, 0);
    double gain[8], damp[8], state[8] = {0};
    for (int k = 0; k < 8; ++k) {
        const size_t len = std::max<size_t>(40, size_t(kBase[k] * room.size));
        line[size_t(k)].assign(len, 0.f);
        // The gain is what brings a line down by 60 dB in rt60 seconds. A line of 0.1 s with an
        // rt60 of 1 s gets 10^-0.3, about 0.5, per pass, and ten passes make 0.001. Using each
        // line's own length makes long and short lines fade at the same pace.
        gain[k] = std::pow(10.0, -3.0 * double(len) / (room.rt60 * kRate));
        damp[k] = std::exp(-2 * kPi * room.damping / kRate);
    }
    const size_t pre = samples(room.predelay);
    const double inputGain = 0.35, outputGain = wet * 0.5;
    // The loop runs over the length of out and reads the copy at n - pre, so dry must not be
    // shorter than out. Nothing is appended: a tail that should be heard needs room at the end of
    // the buffer.
    for (size_t n = 0; n < out.size(); ++n) {
        const double xl = n >= pre ? in.l[n - pre] : 0.0, xr = n >= pre ? in.r[n - pre] : 0.0;
        double o[8];
        // All eight outputs are read before anything is written back, since the mixing below needs
        // the old value of every line. Even lines feed the left ear and odd lines the right.
        for (int k = 0; k < 8; ++k) o[k] = line[size_t(k)][pos[size_t(k)]];
        out.l[n] += float(outputGain * (o[0] - o[2] + o[4] - o[6]));
        out.r[n] += float(outputGain * (o[1] - o[3] + o[5] - o[7]));
        // Hadamard mixing, a lossless exchange between the lines.
        for (int h = 1; h < 8; h *= 2)
            for (int i = 0; i < 8; i += 2 * h)
                for (int j = i; j < i + h; ++j) {
                    double a = o[j], b = o[j + h];
                    o[j] = a + b;
                    o[j + h] = a - b;
                }
        for (int k = 0; k < 8; ++k) {
            // The factor is 1 / sqrt(8). The three butterfly passes double the energy each,
            // eightfold in all, and this undoes it. Without it the loop would gain level at every
            // pass and grow without limit.
            double v = o[k] * 0.35355339059327373 * gain[k];
            // The one-pole lowpass sits inside the loop, so the highs lose a little more at every
            // pass and the tail darkens as it fades. New input is added after it, and so is first
            // dulled on its next way round.
            state[k] = v + damp[k] * (state[k] - v);
            double x = state[k] + (k % 2 ? xr : xl) * inputGain * ((k / 2) % 2 ? -1 : 1);
            line[size_t(k)][pos[size_t(k)]] = float(x);
            // The slot just read is the slot written, and the position moves on only afterwards,
            // so the delay is exactly the line's length.
            if (++pos[size_t(k)] == line[size_t(k)].size()) pos[size_t(k)] = 0;
        }
    }
}

void addEchoes(const Stereo& dry, Stereo& out, const std::vector<Echo>& echoes, double lowpassHz) {
    // The copy lets out be the same buffer as dry and makes every echo come from the original
    // sound instead of from the echoes before it. An echo delayed past the end of the buffer adds
    // nothing.
    const Stereo in = dry;
    for (const Echo& e : echoes) {
        Biquad fl, fr;
        fl.lowpass(lowpassHz, 0.6);
        fr.lowpass(lowpassHz, 0.6);
        double gl, gr;
        panGains(e.pan, gl, gr);
        const size_t d = samples(e.delay);
        for (size_t n = d; n < out.size(); ++n) {
            const double m = 0.5 * (in.l[n - d] + in.r[n - d]);
            out.l[n] += float(fl.process(m) * e.gain * gl);
            out.r[n] += float(fr.process(m) * e.gain * gr);
        }
    }
}

// ------------------------------------------------------------------ noise

void StereoNoise::next(double& l, double& r) {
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
    // Each ear gets its own noise plus 0.3 of the other's. For independent noises of equal power
    // this gives a correlation of 0.6 / 1.09, about 0.55: wide, but not split into two unrelated
    // sources.
    l = a + 0.3 * b;
    r = b + 0.3 * a;
}

void addNoiseBed(Stereo& s, uint64_t seed, StereoNoise::Kind kind, double hp, double lp, double gain,
                 const std::function<double(size_t)>& level) {
    StereoNoise noise(seed, kind);
    Biquad hl, hr, ll, lr, hl2, hr2, ll2, lr2;
    for (Biquad* b : {&hl, &hr, &hl2, &hr2}) b->highpass(hp, 0.707);
    for (Biquad* b : {&ll, &lr, &ll2, &lr2}) b->lowpass(lp, 0.707);
    for (size_t i = 0; i < s.size(); ++i) {
        double l, r;
        noise.next(l, r);
        // level is called exactly once per sample and in order. Functions with a state of their
        // own, such as those from wandering or addFlameRoar, advance by one step per call and
        // depend on this.
        const double g = gain * level(i);
        s.l[i] += float(ll2.process(ll.process(hl2.process(hl.process(l)))) * g);
        s.r[i] += float(lr2.process(lr.process(hr2.process(hr.process(r)))) * g);
    }
}

std::function<double(size_t)> wandering(uint64_t seed, double lo, double hi, double minPeriod, double maxPeriod) {
    // The walk is held by a shared pointer, so copies of the returned function advance one common
    // state. The index is ignored: the caller must ask once per sample, in order. For access by
    // time use contour.
    auto w = std::make_shared<Wander>(seed, lo, hi, minPeriod, maxPeriod);
    return [w](size_t) { return w->next(); };
}

std::function<double(double)> contour(uint64_t seed, double lo, double hi, double minPeriod, double maxPeriod,
                                      size_t length) {
    Wander w(seed, lo, hi, minPeriod, maxPeriod);
    // The walk still advances at the sample rate, but only the last value of each 10 ms is kept.
    // The result is a table that can be read at any time and in any order: t = 1.237 reads entry
    // 123. Times below zero read the first entry and times past the end the last.
    const size_t step = samples(0.01);
    auto values = std::make_shared<std::vector<double>>(length / step + 2);
    for (double& v : *values)
        for (size_t k = 0; k < step; ++k) v = w.next();
    return [values](double t) { return (*values)[std::min(values->size() - 1, size_t(std::max(0.0, t) * 100))]; };
}

// ------------------------------------------------------------------ water

void addBubble(Stereo& s, size_t at, double radiusMm, double amp, double rise, const Place& place) {
    const double r = radiusMm * 1e-3;
    const double f0 = 3.0 / r;                           // Minnaert
    const double d = 0.13 / r + 0.0072 * std::pow(r, -1.5);  // damping, 1/s
    // A bubble too small to be represented is left out, since its pitch would come too near half
    // the sample rate. For scale, a radius of 1 mm gives 3000 Hz, a damping of about 358 per
    // second and a sound of some 14 ms.
    if (f0 > kRate * 0.45) return;
    const Placement p(place);
    const size_t n = samples(5.0 / d) + 1;
    const double decay = std::exp(-d / kRate), attack = 0.25 / f0;
    Oscillator osc;
    double env = amp;
    for (size_t i = 0; i < n && at + i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // The pitch climbs in step with the damping: by the last sample, at t = 5 / d, it has
        // reached f0 * (1 + 5 * rise), one and a half times f0 for a rise of 0.1. Retuning every
        // eighth sample saves work.
        if (i % 8 == 0) osc.frequency(f0 * (1.0 + rise * d * t));
        p.add(s, at + i, env * (1.0 - std::exp(-t / attack)) * endTaper(i, n) * osc.sine());
        env *= decay;
        osc.step();
    }
}

void addBubbles(Stereo& s, Rng& rng, const BubbleCloud& c, double maxRate, const std::function<double(double)>& rate) {
    scatterVarying(rng, s.size(), maxRate, rate, [&](size_t at) {
        const double radius = powerLaw(rng, c.rMin, c.rMax, c.beta);
        // Loudness goes with the square root of the radius, so a bubble a quarter as wide as the
        // largest still has half its amplitude before the random factor.
        const double amp = c.level * std::pow(radius / c.rMax, 0.5) * rng.range(0.25, 1.0);
        addBubble(s, at, radius, amp, rng.range(c.riseLo, c.riseHi), {c.pan + rng.bi() * c.spread, 1.0});
    });
}

const Surface kLeaf{1100, 6500, 0.0015, 0.006, -0.12, 0.6, 0.0};
const Surface kPuddle{1500, 4000, 0.0008, 0.002, 0.0, 0.35, 0.45};
const Surface kGround{250, 1400, 0.001, 0.003, -0.05, 0.9, 0.0};
const Surface kTile{1800, 6500, 0.0012, 0.004, 0.0, 1.0, 0.0};
const Surface kMetal{2200, 5200, 0.02, 0.07, 0.0, 0.3, 0.0};
const Surface kSnow{300, 1400, 0.0008, 0.002, 0.0, 0.25, 0.0};

void addDrop(Stereo& s, Rng& rng, size_t at, double size, const Surface& surface, double amp, const Place& place) {
    const Placement p(place);
    // The ear hears many small drops: loudness grows slower than size.
    const double loud = std::sqrt(size);
    // The impact: a tick of broadband noise, longer for a larger drop.
    const double tick = (0.00012 + 0.0005 * size) * rng.range(0.7, 1.3);
    const size_t nTick = samples(tick * 5) + 2;
    Biquad hp;
    hp.highpass(rng.range(700, 2000), 0.6);
    for (size_t i = 0; i < nTick; ++i) {
        const double t = double(i) / kRate;
        p.add(s, at + i, amp * surface.click * loud * hp.process(rng.bi()) * std::exp(-t / tick) * endTaper(i, nTick));
    }
    // The ringing of what is struck (each leaf its own), lower for a larger drop.
    const double f = rng.logRange(surface.fLo, surface.fHi) * (1.0 - 0.35 * size);
    const double tau = rng.range(surface.decayLo, surface.decayHi) * (0.7 + 0.6 * size);
    const size_t n = samples(tau * 5) + 2;
    Oscillator osc(rng.range(0, 2 * kPi));
    const double decay = std::exp(-1.0 / (tau * kRate));
    double env = amp * loud * 0.8;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // The glide is complete after three time constants and then holds, while the ring lasts
        // five. A negative chirp lets the pitch sink, a positive one lets it climb.
        if (i % 16 == 0) osc.frequency(f * (1.0 + surface.chirp * std::min(1.0, t / (tau * 3))));
        p.add(s, at + i, env * (1.0 - std::exp(-t / 0.00015)) * endTaper(i, n) * osc.sine());
        env *= decay;
        osc.step();
    }
    // The first test comes before the draw, so a surface without bubbles takes no random number
    // here. Giving it even a small chance shifts all the drops that follow on the same generator.
    if (surface.bubbleChance > 0 && rng.chance(surface.bubbleChance))
        addBubble(s, at + samples(rng.range(0.001, 0.006)), rng.range(0.35, 2.2) * (0.6 + 0.8 * size),
                  amp * loud * rng.range(0.4, 1.0), rng.range(0.05, 0.25), place);
}

void addRain(Stereo& s, Rng& rng, const Surface& surface, double maxRate, const std::function<double(double)>& rate,
             double amp, double spread) {
    scatterVarying(rng, s.size(), maxRate, rate, [&](size_t at) {
        // Many small drops, few large: a power law cut at 1.
        const double size = std::min(1.0, 0.06 * rng.pareto(1.4));
        addDrop(s, rng, at, size, surface, amp, {rng.bi() * spread, 1.0});
    });
}

void addRainHiss(Stereo& s, uint64_t seed, double gain, const std::function<double(size_t)>& level) {
    // The hiss takes four seeds in a row, from seed to seed + 3. Calls whose noises should differ
    // need seeds at least four apart.
    Rng wl(seed), wr(seed + 1);
    Pink pl(seed + 2), pr(seed + 3);
    Biquad hl, hr, ml, mr, bl, br, tl, tr;
    for (Biquad* b : {&hl, &hr}) b->highpass(320, 0.6);
    for (Biquad* b : {&ml, &mr}) b->peak(3800, 0.6, 7);
    for (Biquad* b : {&bl, &br}) b->peak(450, 0.8, -3);
    for (Biquad* b : {&tl, &tr}) b->lowpass(19000, 0.5);
    for (size_t i = 0; i < s.size(); ++i) {
        const double g = gain * level(i);
        const double a = 0.6 * pl.next() + 0.25 * wl.bi(), b = 0.6 * pr.next() + 0.25 * wr.bi();
        s.l[i] += float(g * tl.process(bl.process(ml.process(hl.process(a + 0.25 * b)))));
        s.r[i] += float(g * tr.process(br.process(mr.process(hr.process(b + 0.25 * a)))));
    }
}

// -------------------------------------------------------------------- air

std::vector<double> windSpeed(uint64_t seed, size_t length, const GustShape& shape) {
    Rng rng(seed);
    Wander drift(seed + 1, shape.base - shape.wander, shape.base + shape.wander, 6, 18);
    Wander flutter(seed + 2, -0.03, 0.03, 0.3, 1.1);
    // The members are filled by position below. Inside braces the draws run from left to right, so
    // the random sequence is fixed; changing the order of the members changes the wind.
    struct Gust {
        double start, rise, hold, fall, height;
    };
    std::vector<Gust> gusts;
    const double seconds = double(length) / kRate;
    // Gusts begin before the start too, so that the first seconds are as
    // gusty as the rest.
    for (double t = -12 + rng.exponential(shape.gustsPerMinute / 60); t < seconds;
         t += rng.exponential(shape.gustsPerMinute / 60))
        gusts.push_back({t, rng.range(shape.riseLo, shape.riseHi), rng.range(0.0, 1.5),
                         rng.range(shape.fallLo, shape.fallHi), rng.range(shape.gustLo, shape.gustHi)});
    std::vector<double> speed(length);
    for (size_t i = 0; i < length; ++i) {
        const double t = double(i) / kRate;
        double v = drift.next() + flutter.next();
        for (const Gust& g : gusts) {
            // A gust that starts at -6 s with a rise of 4, a hold of 1 and a fall of 5 is 1 s into
            // its fall at t = 0 and still at about 0.9 of its height. Gusts that overlap add up.
            const double x = t - g.start;
            if (x <= 0 || x > g.rise + g.hold + g.fall) continue;
            double e;
            if (x < g.rise)
                e = 0.5 - 0.5 * std::cos(kPi * x / g.rise);
            else if (x < g.rise + g.hold)
                e = 1.0;
            else
                e = 0.5 + 0.5 * std::cos(kPi * (x - g.rise - g.hold) / g.fall);
            v += g.height * e;
        }
        // The floor keeps the speed above zero even when the drift range reaches below it. addWind
        // raises the speed to the power 1.5, which is not a number for a negative base.
        speed[i] = std::max(0.02, v);
    }
    return speed;
}

void addWind(Stereo& s, uint64_t seed, const std::vector<double>& speed, const WindVoice& voice, double gain) {
    const size_t lag = samples(voice.lag);
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<float>& out = ch ? s.r : s.l;
        // The offset of 7 keeps the ears independent: the left uses seed plus 0, 3, 5 and 6, the
        // right seed plus 7, 10, 12 and 13. A further noise source must pick an offset that
        // collides with none of these.
        Pink pink(seed + uint64_t(ch) * 7), rush(seed + 6 + uint64_t(ch) * 7);
        Brown brown(seed + 3 + uint64_t(ch) * 7);
        Rng white(seed + 5 + uint64_t(ch) * 7);
        Svf band, whistle1, whistle2;
        Biquad rumbleLp, rumbleLp2, airHp, airLp;
        rumbleLp.lowpass(110, 0.7);
        rumbleLp2.lowpass(110, 0.7);
        airHp.highpass(1800, 0.6);
        airLp.lowpass(16500, 0.6);
        // Each ear hears a somewhat different edge: its whistle a little apart.
        const double detune = ch ? 1.07 : 1.0;
        for (size_t i = 0; i < s.size(); ++i) {
            // The right ear reads the speed lag samples late, so gusts cross from left to right.
            // Its first samples come from the end of the curve. The curve must not be empty, and
            // lag must not exceed its length, or the unsigned subtraction wraps.
            const size_t from = ch ? (i >= lag ? i - lag : i + speed.size() - lag) % speed.size() : i % speed.size();
            const double v = speed[from];
            if (i % 16 == 0) {
                // The band slides up with the speed: a voice from 120 to 500 Hz sits at 310 Hz for
                // a speed of 0.5 and stops at 652 Hz, where the cap of 1.4 takes hold.
                band.tune(voice.lowHz + (voice.highHz - voice.lowHz) * std::min(v, 1.4), voice.q);
                const double fw = (voice.whistleLo + (voice.whistleHi - voice.whistleLo) * std::min(v, 1.3)) * detune;
                whistle1.tune(fw, 45);
                whistle2.tune(fw * 1.53, 35);
            }
            // The parts grow at different rates, so a gust changes in colour as well as in level.
            // At a speed of 0.25 the body is scaled by 0.125, but rumble and air by only 0.0625;
            // at a speed of 1 all three factors are 1.
            double y = voice.body * band.process(pink.next()) * std::pow(v, 1.5);
            y += voice.rumble * rumbleLp2.process(rumbleLp.process(brown.next())) * v * v;
            y += voice.air * 2.5 * airLp.process(airHp.process(rush.next())) * v * v;
            if (voice.whistle > 0) {
                // The whistle is silent up to a speed of 0.35 and then grows with the square of
                // the excess: at 0.85 the factor is 0.5 * 0.5 * 6 = 1.5. One noise sample drives
                // both resonances, so they sound as one source.
                const double w = std::max(0.0, v - 0.35);
                const double x = white.bi();
                y += voice.whistle * (whistle1.process(x) + 0.45 * whistle2.process(x)) * w * w * 6;
            }
            out[i] += float(gain * y);
        }
    }
}

void addFoliage(Stereo& s, uint64_t seed, const std::vector<double>& speed, double lowHz, double highHz, double gain) {
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<float>& out = ch ? s.r : s.l;
        // Pink: as much in each octave, the way a rustle is heard.
        Pink pink(seed + uint64_t(ch) * 11);
        Wander flutter(seed + 3 + uint64_t(ch) * 11, 0.55, 1.0, 0.08, 0.35);
        Biquad hp1, hp2, lp;
        hp1.highpass(lowHz, 0.7);
        hp2.highpass(lowHz, 0.7);
        lp.lowpass(highHz, 0.5);
        const size_t lag = ch ? samples(0.2) : 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // The right ear trails by 0.2 s and wraps to the end of the curve, which must
            // therefore be at least that long. The square makes the leaves respond strongly: twice
            // the speed gives four times the amplitude.
            const double v = speed[(i + speed.size() - lag) % speed.size()];
            out[i] += float(gain * 2.5 * v * v * flutter.next() * lp.process(hp2.process(hp1.process(pink.next()))));
        }
    }
}

// ------------------------------------------------------------------- fire

void addCrackles(Stereo& s, Rng& rng, double maxRate, const std::function<double(double)>& rate, double amp,
                 double spread, double alpha) {
    scatterVarying(rng, s.size(), maxRate, rate, [&](size_t at) {
        // The cap at 25 and the division bring the size to at most 1. That bounds the amplitude,
        // keeps the pitch factor below at 0.5 or more, and lets the chance of splinters reach no
        // more than 0.75.
        const double size = std::min(rng.pareto(alpha), 25.0) / 25.0;
        const Place place{rng.bi() * spread, 1.0};
        // Larger cracks ring lower and longer.
        const double fc = rng.logRange(1500, 7500) * (1.0 - 0.5 * size);
        addBurst(s, rng, at, rng.range(0.0002, 0.0009) * (1 + 3 * size), fc, rng.range(1.2, 3.5), amp * size, place);
        if (rng.chance(0.15 + 0.6 * size)) {
            size_t t = at;
            const int splinters = 1 + rng.below(5);
            for (int k = 0; k < splinters; ++k) {
                // The time accumulates, so each splinter follows the one before it by 2 to 25 ms.
                // They share the place of the first crack and are heard as coming from the same
                // piece of wood.
                t += samples(rng.range(0.002, 0.025));
                addBurst(s, rng, t, rng.range(0.0002, 0.0008), rng.logRange(1800, 8000), 2.0,
                         amp * size * rng.range(0.15, 0.6), place);
            }
        }
    });
}

void addFlameRoar(Stereo& s, uint64_t seed, double gain, double flicker) {
    // A fast flicker and a slower lapping are multiplied, both advancing once per sample through
    // addNoiseBed. With a flicker of 0.4 their ranges give a level between 0.6 * 0.5 = 0.3 and 1.
    // The higher band below has a flicker of its own, so the two do not move in lockstep.
    auto flick = std::make_shared<Wander>(seed, 1.0 - flicker, 1.0, 0.06, 0.25);
    auto lap = std::make_shared<Wander>(seed + 1, 0.5, 1.0, 0.6, 2.5);
    addNoiseBed(s, seed + 2, StereoNoise::kBrown, 35, 260, gain, [flick, lap](size_t) { return flick->next() * lap->next(); });
    auto flick2 = std::make_shared<Wander>(seed + 3, 1.0 - flicker, 1.0, 0.05, 0.2);
    addNoiseBed(s, seed + 4, StereoNoise::kPink, 180, 1200, gain * 0.35, [flick2](size_t) { return flick2->next(); });
}

// ------------------------------------------------------------------- surf

namespace {

struct Wave {
    double breakAt, size, panFrom, panTo;
};

std::vector<Wave> surfWaves(uint64_t seed, const SurfShape& shape, double seconds) {
    // The waves depend on nothing but the arguments. addSurf and surfBackwash each call this, and
    // they agree on the waves only if given the same seed and shape.
    Rng rng(seed);
    std::vector<Wave> waves;
    // Waves begin 20 s early so that the first seconds already hold older wash, and run 4 s past
    // the end so that a swell still building there is heard. periodLo must be above zero, or the
    // loop may not advance.
    for (double t = -20 + rng.range(0, shape.periodHi); t < seconds + 4; t += rng.range(shape.periodLo, shape.periodHi)) {
        const double from = shape.pan + rng.bi() * shape.width;
        waves.push_back({t, shape.size * (1.0 + rng.bi() * shape.sizeSpread), from,
                         std::clamp(from + rng.bi() * shape.width, -1.0, 1.0)});
    }
    return waves;
}

// A rise over `rise` s to 1 at 0, then an exponential fall with time
// constant `fall`. The rise is a cosine in decibels from 30 dB below: as
// even in level as the ear hears it, no edge anywhere.
double swell(double x, double rise, double fall) {
    if (x <= -rise) return 0;
    // Halfway through the rise the level is -15 dB, a factor of about 0.18. The two branches meet
    // at 1 when x is 0.
    if (x < 0) return std::pow(10.0, -30.0 * (0.5 - 0.5 * std::cos(kPi * x / rise)) / 20.0);
    return std::exp(-x / fall);
}

}  // namespace

void addSurf(Stereo& s, uint64_t seed, const SurfShape& shape, double gain) {
    const std::vector<Wave> waves = surfWaves(seed, shape, double(s.size()) / kRate);
    StereoNoise low(seed + 1, StereoNoise::kBrown), mid(seed + 2, StereoNoise::kPink), hiss(seed + 3, StereoNoise::kWhite);
    Biquad lowL, lowR, lowL2, lowR2, midHl, midHr, midLl, midLr, hisHl, hisHr, hisLl, hisLr;
    for (Biquad* b : {&lowL, &lowR}) b->lowpass(380, 0.7);
    for (Biquad* b : {&lowL2, &lowR2}) b->highpass(30, 0.7);
    for (Biquad* b : {&midHl, &midHr}) b->highpass(220, 0.6);
    for (Biquad* b : {&midLl, &midLr}) b->lowpass(5500, 0.6);
    for (Biquad* b : {&hisHl, &hisHr}) b->highpass(1600, 0.6);
    for (Biquad* b : {&hisLl, &hisLr}) b->lowpass(17500, 0.5);
    // Foam: the hiss seethes with the bursting of its bubbles, a fast
    // granular flutter of its level.
    Rng fizzNoise(seed + 4);
    OnePole fizzSmooth(120);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // The floor is the sound of the sea between waves, present in all three bands. The low
        // band has a single level for both ears, while the middle and the hiss have one for each,
        // since only those follow the pan.
        double lo = shape.floor, ml = shape.floor * 0.5, mr = ml, hl = shape.floor * 0.6, hr = hl;
        for (const Wave& w : waves) {
            const double x = t - w.breakAt;
            if (x < -shape.rise - 0.1 || x > 8 * shape.wash) continue;
            // The break travels along the beach: its place moves as it goes.
            const double pan = w.panFrom + (w.panTo - w.panFrom) * std::clamp((x + 1.0) / 4.0, 0.0, 1.0);
            double gl, gr;
            panGains(pan, gl, gr);
            lo += w.size * swell(x, shape.rise, 2.2);
            // One wave passes through the bands in turn: the low thud and the break peak together,
            // with the break dying twice as fast, and the wash peaks 0.7 s later and lasts for
            // shape.wash.
            const double brk = w.size * swell(x, std::max(0.5, shape.rise * 0.45), 1.1);
            const double wash = w.size * swell(x - 0.7, 1.0 + shape.rise * 0.3, shape.wash);
            ml += brk * gl * 1.41;
            mr += brk * gr * 1.41;
            hl += wash * gl * 1.41;
            hr += wash * gr * 1.41;
        }
        double a, b;
        low.next(a, b);
        s.l[i] += float(gain * shape.low * lo * lowL2.process(lowL.process(a)));
        s.r[i] += float(gain * shape.low * lo * lowR2.process(lowR.process(b)));
        mid.next(a, b);
        s.l[i] += float(gain * shape.mid * ml * midLl.process(midHl.process(a)));
        s.r[i] += float(gain * shape.mid * mr * midLr.process(midHr.process(b)));
        hiss.next(a, b);
        const double grain = fizzSmooth.process(fizzNoise.bi());
        // With fizz at 0 this is exactly 1 and the foam is smooth. Squaring the smoothed noise
        // makes brief peaks, and the clamp keeps them from more than doubling the hiss or cutting
        // it below a fifth. Both ears share the one value.
        const double pop = std::clamp(1.0 + shape.fizz * 0.5 * (grain * grain / 0.00287 - 1.0), 0.2, 2.0);
        s.l[i] += float(gain * shape.hiss * hl * pop * hisLl.process(hisHl.process(a)));
        s.r[i] += float(gain * shape.hiss * hr * pop * hisLr.process(hisHr.process(b)));
    }
}

std::function<double(double)> surfBackwash(uint64_t seed, const SurfShape& shape, double seconds) {
    // The waves are kept by shared pointer and the shape by copy, so the function outlives this
    // call. It peaks 1.6 s after each break. Sizes are taken relative to shape.size, which must
    // not be zero.
    auto waves = std::make_shared<std::vector<Wave>>(surfWaves(seed, shape, seconds));
    return [waves, shape](double t) {
        double v = 0;
        for (const Wave& w : *waves) v += w.size / shape.size * swell(t - w.breakAt - 1.6, 1.2, 1.4);
        return v;
    };
}

void addShingle(Stereo& s, Rng& rng, const std::function<double(double)>& wash, double maxRate, double amp) {
    // The clamp keeps the rate from exceeding maxRate when the backwash of several waves adds up.
    // The power thins out the quiet parts: a wash of 0.25 gives an eighth of the full rate.
    scatterVarying(rng, s.size(), maxRate, [&](double t) { return maxRate * std::pow(std::clamp(wash(t), 0.0, 1.0), 1.5); },
                   [&](size_t at) {
                       const double size = std::min(1.0, 0.1 * rng.pareto(1.8));
                       addKnock(s, rng, at, rng.logRange(2200, 6500) * (1.2 - 0.5 * size), {1.0, 2.32, 4.1},
                                rng.range(0.0006, 0.002), amp * size, {rng.bi() * 0.8, 1.0}, 0.5);
                   });
}

// -------------------------------------------------------------- creatures

std::vector<float> renderSyllables(const std::vector<Syllable>& syllables, double seconds) {
    std::vector<float> out(samples(seconds), 0.f);
    for (const Syllable& syl : syllables) {
        const size_t a = samples(syl.start), n = samples(syl.dur);
        double phaseC = 1, phaseS = 0;  // the fundamental's phase as a point on the circle
        // The phase is carried from sample to sample as a rotation instead of being computed from
        // the time, so a gliding pitch leaves no jumps. The cosine goes through a temporary
        // because both updates need the old pair.
        for (size_t i = 0; i < n && a + i < out.size(); ++i) {
            const double x = double(i) / double(n), t = double(i) / kRate;
            const double f = syl.freq(x), w = 2 * kPi * f / kRate;
            const double cw = std::cos(w), sw = std::sin(w);
            const double c = phaseC * cw - phaseS * sw;
            phaseS = phaseS * cw + phaseC * sw;
            phaseC = c;
            // Partials by the angle-sum recurrence, up to 20 kHz.
            double v = phaseS, sk = phaseS, ck = phaseC;
            for (size_t k = 0; k < syl.harmonics.size(); ++k) {
                // harmonics[k] is the level of partial k + 2, the fundamental being added
                // separately. The recurrence must step on even for a partial that is muted. At
                // 6000 Hz the third partial, 18000 Hz, is kept and the fourth, 24000 Hz, is
                // dropped.
                const double s2 = sk * phaseC + ck * phaseS;
                ck = ck * phaseC - sk * phaseS;
                sk = s2;
                if (f * double(k + 2) < 20000) v += syl.harmonics[k] * sk;
            }
            double level = syl.level * syl.amp(x);
            // The roughness only ever lowers the level, swinging it between full and 1 - rough at
            // roughHz. It runs on seconds, whereas pitch and amplitude follow the fraction x of
            // the syllable.
            if (syl.rough > 0) level *= 1.0 - syl.rough * (0.5 + 0.5 * std::sin(2 * kPi * syl.roughHz * t));
            out[a + i] += float(v * level);
        }
    }
    return out;
}

std::function<double(double)> glide(double from, double to) {
    return [=](double x) { return from + (to - from) * x; };
}

std::function<double(double)> arch(double from, double peak, double to, double at) {
    // Both halves are flat where they meet, so the pitch turns at the peak without a corner. From
    // 2000 to a peak of 3000 at 0.5, x = 0.25 gives about 2707. With at = 1 the second half
    // divides by zero at x = 1, a value renderSyllables does not reach.
    return [=](double x) {
        if (x < at) {
            const double u = x / at;
            return from + (peak - from) * std::sin(u * kPi / 2);
        }
        const double u = (x - at) / (1 - at);
        return peak + (to - peak) * (1 - std::cos(u * kPi / 2));
    };
}

std::function<double(double)> warble(double centre, double depth, double cycles, double tilt) {
    return [=](double x) { return centre * (1 + tilt * (x - 0.5)) * (1 + depth * std::sin(2 * kPi * cycles * x)); };
}

std::function<double(double)> softEnvelope(double attack, double release) {
    // attack and release are fractions of the syllable, not seconds. Zero switches that edge off.
    // If the two add up to more than 1 the ramps overlap and the top stays below full level.
    return [=](double x) {
        double a = attack > 0 ? std::min(1.0, x / attack) : 1.0;
        double r = release > 0 ? std::min(1.0, (1 - x) / release) : 1.0;
        a = std::sin(a * kPi / 2);
        r = std::sin(std::max(0.0, r) * kPi / 2);
        return a * a * r * r;
    };
}

void addInsect(Stereo& s, Rng& rng, const InsectSong& song, const Place& place) {
    const Placement p(place);
    const double seconds = double(s.size()) / kRate;
    const double pulseLen = song.pulseDuty / song.pulseRate;
    auto pulse = [&](double start, double level) {
        const size_t a = samples(start), n = samples(pulseLen);
        // Each pulse draws its own phase and a pitch within 1.5% of the carrier, which avoids a
        // mechanical sameness. The noise sample below is drawn even when song.noise is 0, so
        // raising it from zero does not shift the draws that follow.
        Oscillator osc(rng.range(0, 2 * kPi));
        const double f = song.carrier * rng.range(0.985, 1.015);
        Biquad hiss;
        hiss.highpass(song.carrier * 0.8, 0.7);
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            const double x = double(i) / double(n);
            if (i % 16 == 0) osc.frequency(f * (1.0 - 0.05 * x));
            // The power moves the peak forward to about 0.37 of the pulse, giving a quicker rise
            // than fall. The envelope starts at zero, and squaring it softens both ends.
            const double env = std::sin(kPi * std::pow(x, 0.7));
            const double tone = (1.0 - song.noise) * osc.sine() + song.noise * 1.5 * hiss.process(rng.bi());
            p.add(s, a + i, level * env * env * tone);
            osc.step();
        }
    };
    if (song.chirpEvery <= 0) {
        // A trill: pulses without end, swelling and fading a little, pausing
        // when the song has pauses.
        Wander swell(rng.next(), 0.6, 1.0, 0.8, 3.0);
        // A song with pauses starts somewhere inside a stretch of singing, so several insects do
        // not stop together. Without pauses the stop time lies out of reach. pauseEnd at -1 puts
        // the first pulses well past the fade-in, so the song is already under way at the start.
        double on = song.trillOn > 0 ? rng.range(0, song.trillOn) : 1e9, pauseEnd = -1;
        for (double t = rng.range(0, 1.0 / song.pulseRate); t < seconds; t += 1.0 / song.pulseRate * rng.range(0.97, 1.03)) {
            if (t < pauseEnd) continue;
            // Passing the stop time fixes the end of this pause and the stop time after it in one
            // go. Until then the first test of the loop skips the pulses.
            if (t > on) {
                pauseEnd = t + song.trillOff * rng.range(0.6, 1.4);
                on = pauseEnd + song.trillOn * rng.range(0.6, 1.4);
                continue;
            }
            double v = 0;
            for (int k = 0; k < 441; ++k) v = swell.next();  // advance by 10 ms
            // Fade in and out round each pause.
            const double edge = std::min({1.0, (t - pauseEnd) / 0.25, (on - t) / 0.25});
            pulse(t, song.level * v * std::max(0.0, edge));
        }
        return;
    }
    // jitter has to stay well below 1: the step must remain positive for the loop to reach the
    // end.
    for (double t = rng.range(0, song.chirpEvery); t < seconds; t += song.chirpEvery * (1 + rng.bi() * song.jitter)) {
        const double level = song.level * rng.range(0.8, 1.0);
        for (int k = 0; k < song.pulses; ++k) {
            // The first pulse of a chirp is a little softer.
            const double shape = k == 0 ? 0.7 : 1.0;
            pulse(t + k / song.pulseRate, level * shape);
        }
    }
}

void addFrog(Stereo& s, size_t at, const FrogCall& call, const Place& place) {
    const Placement p(place);
    for (int note = 0; note < call.notes; ++note) {
        const size_t a = at + samples(note * call.noteEvery), n = samples(call.noteDur);
        // Every note has its own filters, so the ringing of one does not leak into the next.
        Biquad f1, f2;
        f1.bandpass(call.formant1, 1.0 / call.bandwidth);
        f2.bandpass(call.formant2, 1.0 / call.bandwidth);
        double phase = 0;
        // The source is silent for the last 20 ms, but the filters keep running, so the formants
        // ring out instead of being cut at the end of the note.
        for (size_t i = 0; i < n + samples(0.02) && a + i < s.size(); ++i) {
            const double x = double(i) / double(n);
            double src = 0;
            if (i < n) {
                const double rate = call.pulseRate * (1.0 + call.pitchDrift * x);
                phase += rate / kRate;
                // A glottal pulse: a sharp rise and a quick fall each period.
                const double frac = phase - std::floor(phase);
                // The pulse fills the first 15% of each period: at 185 pulses a second, about 0.8
                // ms out of 5.4 ms. The line below swells and fades the row of pulses over the
                // note.
                src = frac < 0.15 ? std::sin(kPi * frac / 0.15) : 0.0;
                src *= std::sin(kPi * std::min(1.0, x));
            }
            const double v = 1.4 * f1.process(src) + 0.9 * f2.process(src);
            p.add(s, a + i, call.level * v);
        }
    }
}

// ---------------------------------------------------------------- thunder

void addThunder(Stereo& s, uint64_t seed, size_t at, const Lightning& strike, double pan) {
    Rng rng(seed);
    // The channel: a tortuous walk from the ground into the cloud and along
    // it, its base `distance` away in the direction of `pan`.
    const double azimuth = pan * kPi / 3;
    double x = strike.distance * std::sin(azimuth), y = strike.distance * std::cos(azimuth), z = 0;
    double dx = 0, dy = 0, dz = 1;
    const double away = rng.chance(0.7) ? 1.0 : -1.0;
    const double step = strike.length / strike.segments;
    // Bands of distance, a fifth of an octave apart, each dulled once by the
    // air: the far ones lose their highs.
    constexpr int kBands = 24;
    double bandEdge[kBands], bandCut[kBands];
    for (int b = 0; b < kBands; ++b) {
        // Five bands make a doubling of distance. The first band is cut at 9000 Hz, and the sixth,
        // starting at 800 m, at about 4200 Hz; the floor is 120 Hz. The huge last edge guarantees
        // that the search for a band ends.
        bandEdge[b] = b + 1 == kBands ? 1e18 : 400.0 * std::pow(2.0, 0.2 * (b + 1));
        bandCut[b] = std::max(120.0, 9000.0 * std::pow(400.0 * std::pow(2.0, 0.2 * b) / 400.0, -1.1));
    }
    std::vector<Stereo> bands(kBands, Stereo(s.size() > at ? s.size() - at : 0));
    if (bands[0].size() == 0) return;
    double nearest = 1e18;
    struct Segment {
        double d, strength, pan;
    };
    std::vector<Segment> segments;
    for (int i = 0; i < strike.segments; ++i) {
        // Turn a little, by the tortuosity; above 4 km the channel runs along
        // the cloud.
        dx += rng.gauss() * strike.tortuosity;
        dy += rng.gauss() * strike.tortuosity;
        // Below 4 km a steady pull keeps the channel climbing. Above it the vertical part is drawn
        // back towards zero, and the walk levels out.
        dz += rng.gauss() * strike.tortuosity * 0.5 + (z < 4000 ? 0.35 : -0.2 * dz);
        if (z >= 4000) {
            // In the cloud the discharge spreads sideways, here away from the
            // listener or towards them: what spreads the roll over seconds.
            const double h = std::sqrt(x * x + y * y) + 1.0;
            dx += away * 0.25 * x / h;
            dy += away * 0.25 * y / h;
        }
        // Scaling the direction back to length 1 makes every step equally long, however strong the
        // random turn was.
        const double norm = std::sqrt(dx * dx + dy * dy + dz * dz);
        dx /= norm;
        dy /= norm;
        dz /= norm;
        x += dx * step;
        y += dy * step;
        z = std::max(0.0, z + dz * step);
        const double d = std::sqrt(x * x + y * y + z * z);
        // A segment across the line of sight sends its shock straight here.
        const double across = std::sqrt(std::max(0.0, 1.0 - std::pow((x * dx + y * dy + z * dz) / d, 2.0)));
        segments.push_back({d, (0.3 + across * across) * rng.range(0.5, 1.5), std::clamp(std::atan2(x, y) / (kPi / 2), -1.0, 1.0)});
        nearest = std::min(nearest, d);
    }
    for (const Segment& seg : segments) {
        // Delays count from the nearest segment, so the thunder begins at `at` and not after the
        // travel time from the strike. A segment 343 m further off arrives 1 s later.
        const double delay = (seg.d - nearest) / 343.0;
        const size_t t0 = samples(delay);
        if (t0 >= bands[0].size()) continue;
        int band = 0;
        while (seg.d > bandEdge[band]) ++band;
        // An N-wave: a jump up, a straight fall through zero, a jump back.
        const double len = 0.002 + 0.006 * rng.uni();
        // At least four samples are needed to draw the shape, and n - 1 below must not be zero.
        // With five samples the factor runs 1, 0.5, 0, -0.5, -1.
        const size_t n = std::max<size_t>(4, samples(len));
        const double amp = strike.loudness * seg.strength * 1000.0 / seg.d;
        double gl, gr;
        panGains(seg.pan, gl, gr);
        for (size_t i = 0; i < n && t0 + i < bands[size_t(band)].size(); ++i) {
            const double v = amp * (1.0 - 2.0 * double(i) / double(n - 1));
            bands[size_t(band)].l[t0 + i] += float(v * gl);
            bands[size_t(band)].r[t0 + i] += float(v * gr);
        }
    }
    Stereo sum(bands[0].size());
    // Filtering by band instead of by segment fixes the cost at 24 passes, however many segments
    // the strike has.
    for (int b = 0; b < kBands; ++b) {
        Biquad l1, r1, l2, r2, hl, hr;
        l1.lowpass(bandCut[b], 0.7);
        r1.lowpass(bandCut[b], 0.7);
        l2.lowpass(bandCut[b] * 1.3, 0.6);
        r2.lowpass(bandCut[b] * 1.3, 0.6);
        hl.highpass(25, 0.7);
        hr.highpass(25, 0.7);
        for (size_t i = 0; i < sum.size(); ++i) {
            sum.l[i] += float(hl.process(l2.process(l1.process(bands[size_t(b)].l[i]))));
            sum.r[i] += float(hr.process(r2.process(r1.process(bands[size_t(b)].r[i]))));
        }
    }
    // The tearing first arrival of a strike close by.
    if (strike.crack > 0) {
        Rng crack(seed + 1);
        for (int k = 0; k < 60; ++k) {
            // The product of two draws crowds the bursts towards the start, and those that come
            // later are softer as well, with a time constant of 0.12 s.
            const size_t t = samples(crack.range(0, 0.18) * crack.range(0.2, 1.0));
            Place place{pan + crack.bi() * 0.3, 1.0};
            addBurst(sum, crack, t, crack.range(0.0005, 0.004), crack.logRange(800, 7000), 0.8,
                     strike.crack * crack.range(0.3, 1.0) * std::exp(-double(t) / kRate / 0.12), place);
        }
    }
    // Hills and clouds answer for seconds after.
    addReverb(sum, sum, {4.5, 900, 3.0, 0.05}, 0.6);
    for (size_t i = 0; i < sum.size(); ++i) s.add(at + i, sum.l[i], sum.r[i]);
}

// ------------------------------------------------------------------- ice

void addIceSong(Stereo& s, Rng& rng, size_t at, double amp, double fromHz, double toHz, double seconds, int reflections,
                const Place& place) {
    const Placement p(place);
    for (int r = 0; r <= reflections; ++r) {
        // Later arrivals have come further: more dispersed, softer, duller.
        const double stretch = 1.0 + 0.55 * r, length = seconds * stretch;
        // ratio must be below 1, so toHz has to lie under the starting pitch of even the last
        // reflection, fromHz / (1 + 0.35 * reflections). At 1 the next line divides by zero. From
        // 4000 to 1000 Hz the ratio is 0.5 and t0 equals length, so the pitch ends at 4000 * 0.5^2
        // = 1000.
        const double hi = fromHz / (1.0 + 0.35 * r), ratio = std::sqrt(toHz / hi);
        const double t0 = length * ratio / (1.0 - ratio);
        // The direct sound starts at once. The gaps widen with each reflection: the second comes
        // 0.2 to 0.4 s after the start.
        const size_t start = at + samples(r == 0 ? 0.0 : rng.range(0.06, 0.16) * r + 0.02 * r * r);
        const size_t n = samples(length);
        const double level = amp * std::pow(0.55, r) * rng.range(0.8, 1.1);
        Oscillator osc(rng.range(0, 2 * kPi));
        for (size_t i = 0; i < n && start + i < s.size(); ++i) {
            const double t = double(i) / kRate;
            // Frequency f reaches the ear at t0 * (sqrt(hi / f) - 1).
            const double f = hi * std::pow(t0 / (t0 + t), 2.0);
            if (i % 8 == 0) osc.frequency(f);
            const double env = std::pow(t0 / (t0 + t), 1.2) * (1.0 - std::exp(-t / 0.002)) * endTaper(i, n);
            // A second, thinner path of the same wave a hair later.
            p.add(s, start + i, level * env * (osc.sine() + 0.25 * osc.cosine() * std::sin(2 * kPi * 3 * t)));
            osc.step();
        }
    }
}

// ------------------------------------------------------------------ solids

void addKnock(Stereo& s, Rng& rng, size_t at, double f0, const std::vector<double>& ratios, double decay, double amp,
              const Place& place, double noise) {
    const Placement p(place);
    const size_t n = samples(decay * 6) + 2;
    for (size_t k = 0; k < ratios.size(); ++k) {
        const double f = f0 * ratios[k] * rng.range(0.98, 1.02);
        if (f > kRate * 0.45) continue;
        // Higher partials die sooner and start softer: the third has a decay of 1 / 2.4 of the
        // first and a level of 1 / 2.6. The length n follows the slowest partial, so it covers
        // them all.
        const double tau = decay / (1.0 + 0.7 * double(k));
        const double level = amp / (1.0 + 0.8 * double(k));
        Oscillator osc(rng.range(0, 2 * kPi));
        osc.frequency(f);
        double env = level;
        const double d = std::exp(-1.0 / (tau * kRate));
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            p.add(s, at + i, env * (1.0 - std::exp(-t / 0.0002)) * endTaper(i, n) * osc.sine());
            env *= d;
            osc.step();
        }
    }
    if (noise > 0) addBurst(s, rng, at, decay * 0.3, f0 * 1.5, 0.8, amp * noise, place, true);
}

void addBell(Stereo& s, size_t at, double f0, const std::vector<double>& ratios, const std::vector<double>& levels,
             const std::vector<double>& decays, double amp, const Place& place) {
    const Placement p(place);
    for (size_t k = 0; k < ratios.size(); ++k) {
        const double f = f0 * ratios[k];
        // Each partial lasts six of its own time constants, so a long hum is not cut to the length
        // of the short high partials. levels and decays need at least as many entries as ratios.
        // No random numbers are used: equal arguments give an equal bell.
        const size_t n = samples(decays[k] * 6) + 2;
        Oscillator osc(0.3 * double(k));
        osc.frequency(f);
        double env = amp * levels[k];
        const double d = std::exp(-1.0 / (decays[k] * kRate));
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            p.add(s, at + i, env * (1.0 - std::exp(-t / 0.0008)) * endTaper(i, n) * osc.sine());
            env *= d;
            osc.step();
        }
    }
}

void addBurst(Stereo& s, Rng& rng, size_t at, double tau, double fc, double q, double amp, const Place& place,
              bool highpass) {
    Biquad f;
    if (highpass)
        f.highpass(fc, q);
    else
        f.bandpass(fc, q);
    const Placement p(place);
    // The fixed 3 ms keep even a very short burst from ending at once: a tau of 0.2 ms gives 4.2
    // ms in all.
    const size_t n = samples(tau * 6 + 0.003);
    const double attack = 0.00015;
    for (size_t i = 0; i < n && at + i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double env = std::exp(-t / tau) * (1 - std::exp(-t / attack)) * endTaper(i, n);
        // The envelope shapes the noise before the filter, so the filter's own ringing follows the
        // burst naturally. A high q therefore lengthens the sound beyond tau.
        p.add(s, at + i, f.process(rng.bi() * env) * amp);
    }
}

}  // namespace qdemo
