// SPDX-License-Identifier: GPL-3.0-or-later
// The sound models the demo's ambiences are built from, each after how the
// sound is made in nature: drops and bubbles of water, crackles of burning
// wood, wind round edges and through leaves, breaking waves, the pulse trains
// of insects and frogs, the frequency-modulated syllables of birds, thunder
// from a long channel of air, and the dispersive song of lake ice. Every
// model writes into a Stereo buffer at a given sample; none keeps state.
#pragma once

#include <functional>
#include <vector>

#include "dsp.h"

namespace qdemo {

// --------------------------------------------------------------- placing

// Where an event sounds: pan -1 (left) .. 1 (right); the far ear hears it up
// to 0.6 ms later, which headphones make a position of.
struct Place {
    double pan = 0;
    double gain = 1;
};

// Adds a mono signal at `at`, placed.
void placeMono(Stereo& s, size_t at, const std::vector<float>& mono, const Place& place);

// A quadrature oscillator: a sine without a sin() call per sample. The
// frequency may change at any step.
class Oscillator {
public:
    explicit Oscillator(double phase = 0) : c_(std::cos(phase)), s_(std::sin(phase)) {}
    void frequency(double hz) {
        if (hz == hz_) return;
        hz_ = hz;
        double w = 2 * kPi * hz / kRate;
        cw_ = std::cos(w);
        sw_ = std::sin(w);
    }
    double sine() const { return s_; }
    double cosine() const { return c_; }
    void step() {
        double c = c_ * cw_ - s_ * sw_;
        s_ = s_ * cw_ + c_ * sw_;
        c_ = c;
        if (++count_ == 4096) {  // keep it on the unit circle
            count_ = 0;
            double g = 1.0 / std::sqrt(c_ * c_ + s_ * s_);
            c_ *= g;
            s_ *= g;
        }
    }

private:
    double c_, s_, cw_ = 1, sw_ = 0, hz_ = -1;
    int count_ = 0;
};

// ------------------------------------------------------------------ space

// A feedback delay network: the diffuse echo of a place. `rt60` seconds for
// the low and middle frequencies to die away by 60 dB, `damping` the
// frequency above which the walls (or trees, or snow) take more, `size`
// scales its delays (1: a clearing in a wood), `predelay` seconds before the
// first reflections.
struct Room {
    double rt60 = 1.0;
    double damping = 4000;
    double size = 1.0;
    double predelay = 0.01;
};

// Adds `wet` of the place's echo of `dry` to `out` (which may be `dry`).
void addReverb(const Stereo& dry, Stereo& out, const Room& room, double wet);

// Discrete echoes off far walls of rock or forest edges: (delay s, gain, pan).
struct Echo {
    double delay, gain, pan;
};
void addEchoes(const Stereo& dry, Stereo& out, const std::vector<Echo>& echoes, double lowpassHz);

// ------------------------------------------------------------------ noise

// Two decorrelated noise channels with a little cross-feed for width.
struct StereoNoise {
    enum Kind { kPink, kBrown, kWhite };
    StereoNoise(uint64_t seed, Kind k) : kind(k), pl(seed), pr(seed + 1), bl(seed + 2), br(seed + 3), w(seed + 4) {}
    void next(double& l, double& r);
    Kind kind;
    Pink pl, pr;
    Brown bl, br;
    Rng w;
};

// Band-limited noise bed: highpass then lowpass (12 dB/octave each) per
// channel, level shaped by `level(i)` per sample.
void addNoiseBed(Stereo& s, uint64_t seed, StereoNoise::Kind kind, double hp, double lp, double gain,
                 const std::function<double(size_t)>& level);

// A smooth random level: cosine glides between values in [lo, hi].
std::function<double(size_t)> wandering(uint64_t seed, double lo, double hi, double minPeriod, double maxPeriod);

// The same as a function of time in seconds, for event rates: read every
// 10 ms over `length` samples, held beyond.
std::function<double(double)> contour(uint64_t seed, double lo, double hi, double minPeriod, double maxPeriod,
                                      size_t length);

// A curve of one value per sample, read at t seconds, held beyond its end.
inline double valueAt(const std::vector<double>& curve, double t) {
    return curve[std::min(curve.size() - 1, samples(t))];
}

// ------------------------------------------------------------------ water

// A bubble in water (after van den Doel): a sine at the Minnaert frequency
// 3 / radius, damped by viscous, radiative and thermal losses, its pitch
// rising as it nears the surface (`rise` of the damping rate, about 0.1).
void addBubble(Stereo& s, size_t at, double radiusMm, double amp, double rise, const Place& place);

// A population of bubbles: Poisson arrivals at `rate(t)` a second (at most
// `maxRate`), radii drawn from a power law r^-beta between rMin and rMax mm,
// louder the larger; spread over `spread` of the stereo field around `pan`.
struct BubbleCloud {
    double rMin = 0.4, rMax = 6, beta = 2.0;
    double level = 0.1;
    double riseLo = 0.03, riseHi = 0.15;
    double pan = 0, spread = 0.8;
};
void addBubbles(Stereo& s, Rng& rng, const BubbleCloud& cloud, double maxRate,
                const std::function<double(double)>& rate);

// What a raindrop hits.
struct Surface {
    double fLo, fHi;          // resonance of what is struck (a leaf, a tile, a puddle's skin)
    double decayLo, decayHi;  // its ringing, s
    double chirp;             // pitch glide of the ringing over its decay (negative: falls)
    double click;             // the impact's own broadband tick
    double bubbleChance;      // of a drop that traps a bubble (water only)
};
extern const Surface kLeaf, kPuddle, kGround, kTile, kMetal, kSnow;

// One drop: an impact tick plus the damped, chirping resonance of the
// surface, sometimes a bubble; `size` 0..1 sets its loudness and lowers its
// pitch.
void addDrop(Stereo& s, Rng& rng, size_t at, double size, const Surface& surface, double amp, const Place& place);

// Rain: drops at `rate(t)` a second (at most `maxRate`) with sizes from a
// power law, on one surface, spread across the field.
void addRain(Stereo& s, Rng& rng, const Surface& surface, double maxRate, const std::function<double(double)>& rate,
             double amp, double spread);

// The hiss of rain too far and too dense to hear drop by drop: noise with
// the spectrum of a canopy under rain (a broad rise to 3-6 kHz, air to
// 18 kHz, a soft body below 600 Hz).
void addRainHiss(Stereo& s, uint64_t seed, double gain, const std::function<double(size_t)>& level);

// -------------------------------------------------------------------- air

// How hard the wind blows, 0..1 and a little more in gusts: a slow wander
// plus gusts that rise over `riseLo..riseHi` s and die over `fallLo..fallHi`
// s, `gustsPerMinute` of them.
struct GustShape {
    double base = 0.35, wander = 0.15;
    double gustsPerMinute = 5, gustLo = 0.2, gustHi = 0.6;
    double riseLo = 1.5, riseHi = 4, fallLo = 2.5, fallHi = 7;
};
std::vector<double> windSpeed(uint64_t seed, size_t length, const GustShape& shape);

// Wind heard as air moving round obstacles: noise through a band whose
// centre climbs with the speed, louder as the speed grows; whistling
// partials at edges (Aeolian tones, pitch proportional to speed) that come
// through in the strong gusts; the right ear hears the gusts `lag` s later.
struct WindVoice {
    double lowHz = 180, highHz = 900;  // band centre at speed 0 and 1
    double q = 0.7;
    double body = 1.0;                 // the band's level
    double rumble = 0.3;               // low buffeting below 120 Hz
    double air = 0.2;                  // broadband rush to 16 kHz
    double whistle = 0;                // Aeolian tones
    double whistleLo = 500, whistleHi = 1400;
    double lag = 0.35;
};
void addWind(Stereo& s, uint64_t seed, const std::vector<double>& speed, const WindVoice& voice, double gain);

// Leaves or needles stirred by the wind: high noise whose level follows the
// speed squared, with a flutter that never jumps.
void addFoliage(Stereo& s, uint64_t seed, const std::vector<double>& speed, double lowHz, double highHz,
                double gain);

// ------------------------------------------------------------------- fire

// Crackles of burning wood: a tiny tick through a resonance of the wood,
// sizes from a power law (most tiny, a few loud), some splintering into a
// short burst of ticks.
void addCrackles(Stereo& s, Rng& rng, double maxRate, const std::function<double(double)>& rate, double amp,
                 double spread, double alpha);

// The roar of flames: low turbulent noise that flickers a few times a second.
void addFlameRoar(Stereo& s, uint64_t seed, double gain, double flicker);

// ------------------------------------------------------------------- surf

// Waves breaking on a beach: each swell's low roar rises over 1-3 s, the
// break spreads over the whole band, and the wash drains back as a long hiss
// with the fizz of foam. `period` s between waves (randomised), `size` of
// the break.
struct SurfShape {
    double periodLo = 7, periodHi = 12;
    double size = 1.0, sizeSpread = 0.4;
    double rise = 2.0;       // s of the swell before the break
    double wash = 4.0;       // s of the drain-back hiss (time constant)
    double low = 1.0, mid = 1.0, hiss = 1.0, fizz = 0.4;
    double floor = 0.15;     // the sea between waves
    double pan = 0, width = 0.5;
};
void addSurf(Stereo& s, uint64_t seed, const SurfShape& shape, double gain);

// How hard the water of the waves of addSurf (same seed and shape) drains
// back at t seconds, 0..about 1: what rolls the pebbles.
std::function<double(double)> surfBackwash(uint64_t seed, const SurfShape& shape, double seconds);

// Pebbles rolled by a backwash: dense ticks of stone on stone whose rate
// follows `wash(t)` (0..1).
void addShingle(Stereo& s, Rng& rng, const std::function<double(double)>& wash, double maxRate, double amp);

// -------------------------------------------------------------- creatures

// A tonal syllable: the pitch follows `freq(x)` and the level `amp(x)` for
// x from 0 to 1 over `dur` s; harmonics[k] is the level of partial k + 2
// relative to the fundamental; `rough` adds a fast flutter of the level.
struct Syllable {
    double start, dur;
    std::function<double(double)> freq;
    std::function<double(double)> amp;
    std::vector<double> harmonics;
    double level = 1;
    double rough = 0, roughHz = 0;
};
// Renders syllables into a mono buffer of `seconds`.
std::vector<float> renderSyllables(const std::vector<Syllable>& syllables, double seconds);

// Common shapes for syllables.
std::function<double(double)> glide(double from, double to);                       // linear
std::function<double(double)> arch(double from, double peak, double to, double at);  // up to a peak, down again
std::function<double(double)> warble(double centre, double depth, double cycles, double tilt = 0);
std::function<double(double)> softEnvelope(double attack, double release);          // fractions of the syllable

// An insect's song: pulses of a carrier (its wing's tooth rate), `pulses`
// a chirp at `pulseRate`, chirps every `chirpEvery` s (0: one long trill),
// each pulse gliding down a little as the file is drawn over the scraper.
struct InsectSong {
    double carrier = 4500, pulseRate = 30, pulseDuty = 0.55;
    int pulses = 4;
    double chirpEvery = 0.45, jitter = 0.06;
    double level = 0.3;
    double trillOn = 0, trillOff = 0;  // a trill that pauses: seconds on, off
    double noise = 0;                  // of the pulse's sound, broadband (bush-crickets)
};
void addInsect(Stereo& s, Rng& rng, const InsectSong& song, const Place& place);

// A frog's call: a train of glottal pulses through its vocal sac's two
// resonances; `notes` notes of `noteDur` s every `noteEvery` s.
struct FrogCall {
    double pulseRate = 180, formant1 = 1100, formant2 = 2300, bandwidth = 0.25;
    double noteDur = 0.08, noteEvery = 0.2;
    int notes = 6;
    double level = 0.3, pitchDrift = -0.05;
};
void addFrog(Stereo& s, size_t at, const FrogCall& call, const Place& place);

// ---------------------------------------------------------------- thunder

// Thunder heard from a lightning channel of many segments at `distance` m:
// each segment's shock arrives when its sound has travelled, dulled by the
// air on the way, so the roll follows the channel's shape. `crack` adds the
// tearing first arrival of a near strike.
struct Lightning {
    double distance = 3000, length = 5000;
    int segments = 1400;
    double tortuosity = 0.6;
    double crack = 0;
    double loudness = 1;
};
void addThunder(Stereo& s, uint64_t seed, size_t at, const Lightning& strike, double pan);

// ------------------------------------------------------------------- ice

// The song of lake ice: a crack's flexural wave reaches the ear high
// frequencies first, so it sounds as a falling chirp ("pew"), repeated by
// reflections within the ice sheet, each longer and duller.
void addIceSong(Stereo& s, Rng& rng, size_t at, double amp, double fromHz, double toHz, double seconds,
                int reflections, const Place& place);

// ------------------------------------------------------------------ solids

// Struck wood or stone: a few damped modes at the given ratios of `f0`.
void addKnock(Stereo& s, Rng& rng, size_t at, double f0, const std::vector<double>& ratios, double decay,
              double amp, const Place& place, double noise = 0.3);

// A bell's strike: partials with their own decays.
void addBell(Stereo& s, size_t at, double f0, const std::vector<double>& ratios, const std::vector<double>& levels,
             const std::vector<double>& decays, double amp, const Place& place);

// A short burst of filtered noise with an exponential decay.
void addBurst(Stereo& s, Rng& rng, size_t at, double tau, double fc, double q, double amp, const Place& place,
              bool highpass = false);

}  // namespace qdemo
