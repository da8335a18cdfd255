// SPDX-License-Identifier: GPL-3.0-or-later
#include "creatures.h"

namespace qdemo {

namespace {

// A plain tonal note: pitch along `freq`, a soft attack and release.
Syllable note(double start, double dur, std::function<double(double)> freq, double level,
              std::vector<double> harmonics = {0.08, 0.02}, double attack = 0.15, double release = 0.25) {
    // Roughness has no parameter here: calls that want a rasp or waver set rough and roughHz on
    // the returned copy before pushing it.
    Syllable s;
    s.start = start;
    s.dur = dur;
    s.freq = std::move(freq);
    s.amp = softEnvelope(attack, release);
    s.harmonics = std::move(harmonics);
    s.level = level;
    return s;
}

}  // namespace

// Takes the latest end rather than the last element's, so it doesn't depend on the order of the
// syllables; an empty call gives 0. Callers add spare seconds to this for the echo to ring out.
double callLength(const Call& call) {
    double end = 0;
    for (const Syllable& s : call) end = std::max(end, s.start + s.dur);
    return end;
}

// Renders the call to mono, colours it with the formants, then places and echoes it in a buffer of
// its own before mixing. Running the reverb on s itself would echo whatever s already holds.
void addCall(Stereo& s, double at, const Call& call, const Place& place, const Room& room, double wet,
             const std::vector<Formant>& formants) {
    std::vector<float> mono = renderSyllables(call, callLength(call) + 0.05);
    // The formants work in series, each filtering what the one before it left. Each needs a fresh
    // Biquad, as the filter carries state from sample to sample; an empty list leaves the sound as
    // rendered.
    for (const Formant& f : formants) {
        Biquad b;
        b.peak(f.hz, f.q, f.db);
        for (float& v : mono) v = float(b.process(v));
    }
    // The scratch buffer is as long as s, so the echo has only the time left in s after the call.
    // Callers must size s with that tail in mind.
    Stereo dry(s.size());
    placeMono(dry, samples(at), mono, place);
    if (wet > 0) addReverb(dry, dry, room, wet);
    s.mix(dry);
}

// --------------------------------------------------------------- songbirds

Call blackbird(Rng& rng) {
    // Low, fluted notes that glide and warble, then a thin twitter.
    Call c;
    // t is the start of the next note. It moves on by the note's length plus a gap, so notes never
    // overlap.
    double t = 0;
    const int notes = 3 + rng.below(4);
    for (int k = 0; k < notes; ++k) {
        const double dur = rng.range(0.09, 0.26), base = rng.range(1500, 2700);
        switch (rng.below(3)) {
        case 0: c.push_back(note(t, dur, arch(base * 0.9, base * 1.15, base, rng.range(0.3, 0.7)), rng.range(0.6, 1.0))); break;
        case 1: c.push_back(note(t, dur, warble(base, rng.range(0.02, 0.06), rng.range(2, 5), rng.range(-0.2, 0.2)), rng.range(0.6, 1.0))); break;
        default: c.push_back(note(t, dur, glide(base, base * rng.range(0.75, 1.3)), rng.range(0.6, 1.0)));
        }
        t += dur + rng.range(0.02, 0.09);
    }
    // This pause adds to the gap the last note already left, so 0.07 to 0.24 s of silence
    // separates the song from its twitter.
    t += rng.range(0.05, 0.15);
    const int twitter = 3 + rng.below(6);
    for (int k = 0; k < twitter; ++k) {
        // The end pitch is at most 0.85 of the start, so each chirp falls: one from 6000 Hz ends
        // between 3600 and 5100 Hz.
        const double dur = rng.range(0.02, 0.045), hi = rng.range(4500, 7500);
        c.push_back(note(t, dur, glide(hi, hi * rng.range(0.6, 0.85)), rng.range(0.2, 0.45), {0.05}, 0.1, 0.3));
        t += dur + rng.range(0.01, 0.03);
    }
    return c;
}

Call chaffinch(Rng& rng) {
    // Two or three trills, each lower and faster, and a flourish to end.
    Call c;
    double t = 0, top = rng.range(5600, 6600);
    const int sections = 2 + rng.below(2);
    for (int sec = 0; sec < sections; ++sec) {
        const int count = 3 + rng.below(4);
        // The gap runs from one note's start to the next and is scaled by 1, 0.85 and 0.7 in turn:
        // a draw of 0.1 s gives 0.1, 0.085 or 0.07 s. As dur is at most 0.65 of the gap, the notes
        // stay separate at any speed.
        const double gap = rng.range(0.075, 0.11) * (1.0 - 0.15 * sec), dur = gap * rng.range(0.45, 0.65);
        // Each section starts 12% of top lower than the last: with top at 6000 Hz they start at
        // 6000, 5280 and 4560 Hz.
        const double from = top * (1.0 - 0.12 * sec), to = from * rng.range(0.55, 0.7);
        for (int k = 0; k < count; ++k) {
            c.push_back(note(t, dur, glide(from, to), rng.range(0.6, 0.9) + 0.1 * sec, {0.06}, 0.1, 0.3));
            t += gap;
        }
        t += rng.range(0.02, 0.06);
    }
    const double f = rng.range(2600, 3400);
    // The flourish is two notes 10 ms apart, since the first lasts 0.09 s and the second starts at
    // 0.1 s. Both are pitched from the same f, so they hang together as one figure.
    c.push_back(note(t, 0.09, glide(f, f * 1.6), 1.0, {0.05}, 0.2, 0.2));
    c.push_back(note(t + 0.1, 0.16, arch(f * 1.7, f * 1.9, f * 0.85, 0.25), 1.0, {0.05}, 0.1, 0.3));
    return c;
}

Call robin(Rng& rng) {
    // Thin, wistful and never the same twice: high notes that leap about,
    // with now and then a quick trill.
    Call c;
    double t = 0;
    const int notes = 8 + rng.below(8);
    for (int k = 0; k < notes; ++k) {
        const double f = rng.logRange(2400, 7800);
        if (rng.chance(0.2)) {
            const int reps = 3 + rng.below(4);
            // A trill repeats one pitch three to six times. Notes of 22 ms start every 35 ms,
            // leaving 13 ms of silence between them.
            for (int r = 0; r < reps; ++r) {
                c.push_back(note(t, 0.022, glide(f, f * 0.8), rng.range(0.3, 0.6), {0.04}, 0.2, 0.3));
                t += 0.035;
            }
        } else {
            const double dur = rng.range(0.04, 0.16);
            c.push_back(note(t, dur, rng.chance(0.5) ? glide(f, f * rng.range(0.7, 1.35)) : warble(f, 0.04, rng.range(3, 8)),
                             rng.range(0.35, 0.8), {0.04}));
            t += dur;
        }
        t += rng.range(0.01, 0.08);
    }
    return c;
}

Call wren(Rng& rng) {
    // Loud and long: trills of tiny high notes, one of them a rattle.
    Call c;
    double t = 0;
    const int sections = 3 + rng.below(3);
    for (int sec = 0; sec < sections; ++sec) {
        const double rate = rng.range(14, 26), f = rng.range(3800, 7500), span = rng.range(0.6, 0.95);
        // The second section is a rattle whatever the dice say, and there are at least three
        // sections, so no song lacks one. The test short-circuits there and takes no draw from
        // rng, so reordering it would change the rest of the song.
        const bool rattle = sec == 1 || rng.chance(0.2);
        const int count = rattle ? 12 + rng.below(10) : 5 + rng.below(8);
        for (int k = 0; k < count; ++k) {
            // A rattle uses fixed 18 ms notes at 38 a second; a trill fills 0.7 of its step, so at
            // 20 a second it has 35 ms notes every 50 ms.
            const double dur = rattle ? 0.018 : 0.7 / rate;
            c.push_back(note(t, dur, glide(f, f * span), rng.range(0.55, 0.9), {0.05}, 0.1, 0.3));
            t += 1.0 / (rattle ? 38 : rate);
        }
        t += rng.range(0.02, 0.08);
    }
    return c;
}

Call greatTit(Rng& rng) {
    // "Tea-cher, tea-cher": a high note and a low one, over and over.
    Call c;
    // Pitches and period are drawn once to keep the beat steady. A pair takes 0.2 s, so even the
    // shortest period leaves 80 ms before the next.
    const double hi = rng.range(5200, 6400), lo = hi * rng.range(0.6, 0.7), period = rng.range(0.28, 0.36);
    const int pairs = 3 + rng.below(4);
    for (int k = 0; k < pairs; ++k) {
        const double t = k * period, fade = 1.0 - 0.06 * k;
        c.push_back(note(t, 0.07, glide(hi, hi * 0.94), 0.8 * fade, {0.05}, 0.15, 0.3));
        c.push_back(note(t + 0.1, 0.1, glide(lo * 1.03, lo), 1.0 * fade, {0.05}, 0.15, 0.3));
    }
    return c;
}

Call woodPigeon(Rng& rng) {
    // "Coo-COO-coo, coo-coo": soft, throaty and low.
    Call c;
    const double f = rng.range(330, 400);
    const std::vector<double> h = {0.35, 0.12, 0.05};
    const int phrases = 1 + rng.below(2);
    double t = 0;
    for (int p = 0; p < phrases; ++p) {
        c.push_back(note(t, 0.32, arch(f * 0.92, f, f * 0.95, 0.4), 0.6, h, 0.35, 0.35));
        c.push_back(note(t + 0.45, 0.62, arch(f * 0.95, f * 1.08, f * 0.93, 0.3), 1.0, h, 0.25, 0.35));
        c.push_back(note(t + 1.2, 0.28, arch(f * 0.9, f, f * 0.92, 0.4), 0.6, h, 0.35, 0.35));
        c.push_back(note(t + 1.75, 0.3, arch(f * 0.9, f, f * 0.94, 0.4), 0.7, h, 0.35, 0.35));
        c.push_back(note(t + 2.2, 0.3, arch(f * 0.9, f * 0.98, f * 0.9, 0.4), 0.6, h, 0.35, 0.35));
        // The last coo ends 2.5 s into the phrase, so a step of at least 2.9 s leaves a breath of
        // 0.4 s or more.
        t += rng.range(2.9, 3.4);
    }
    return c;
}

// ------------------------------------------------------------ harsh voices

Call crow(Rng& rng) {
    // "Kraa, kraa": a rough, falling note full of harmonics.
    Call c;
    const int caws = 2 + rng.below(3);
    double t = 0;
    for (int k = 0; k < caws; ++k) {
        const double f = rng.range(480, 620), dur = rng.range(0.28, 0.42);
        Syllable s = note(t, dur, arch(f * 0.95, f * 1.05, f * 0.8, 0.2), rng.range(0.7, 1.0),
                          {0.9, 0.85, 0.7, 0.55, 0.4, 0.3, 0.2, 0.12}, 0.08, 0.3);
        s.rough = 0.45;
        s.roughHz = rng.range(55, 75);
        c.push_back(s);
        t += dur + rng.range(0.25, 0.5);
    }
    return c;
}

Call raven(Rng& rng) {
    // A deep, hollow "kronk", one or two.
    Call c;
    const int calls = 1 + rng.below(2);
    for (int k = 0; k < calls; ++k) {
        // The start is a multiple of k, so the first call falls at 0 whatever is drawn, and a
        // second comes 0.5 to 0.8 s in, well after the first has ended at 0.22 s.
        const double f = rng.range(330, 420), t = k * rng.range(0.5, 0.8);
        Syllable s = note(t, 0.22, arch(f * 0.9, f * 1.05, f * 0.85, 0.3), 1.0, {0.8, 0.7, 0.5, 0.35, 0.2, 0.1}, 0.1, 0.35);
        s.rough = 0.35;
        s.roughHz = rng.range(40, 55);
        c.push_back(s);
    }
    return c;
}

Call chough(Rng& rng) {
    // A high, ringing "chee-aw" that echoes off the rock.
    Call c;
    const int calls = 2 + rng.below(2);
    for (int k = 0; k < calls; ++k) {
        // Starts are drawn independently rather than added up: the second falls at 0.45 to 0.7 s,
        // a third at 0.9 to 1.4 s.
        const double f = rng.range(1900, 2400), t = k * rng.range(0.45, 0.7);
        Syllable s = note(t, rng.range(0.22, 0.3), arch(f, f * 1.5, f * 0.95, 0.35), 1.0, {0.45, 0.2, 0.1}, 0.1, 0.3);
        s.rough = 0.2;
        s.roughHz = 90;
        c.push_back(s);
    }
    return c;
}

// ------------------------------------------------------------------ shore

Call gullLongCall(Rng& rng) {
    // The herring gull's long call: a drawn-out cry, then a run of laughing
    // "kyow"s that slow down.
    Call c;
    const double f = rng.range(850, 1050);
    const std::vector<double> h = {0.7, 0.55, 0.4, 0.28, 0.18, 0.1};
    Syllable first = note(0, 0.45, arch(f * 0.8, f * 1.35, f * 1.0, 0.25), 1.0, h, 0.1, 0.3);
    first.rough = 0.25;
    first.roughHz = 45;
    c.push_back(first);
    // The cry ends at 0.45 s, so the laughing starts after a 0.15 s pause.
    double t = 0.6;
    const int kyows = 6 + rng.below(6);
    for (int k = 0; k < kyows; ++k) {
        // Later cries are longer and sink by about 1% a step, on top of a random wobble round the
        // shared f.
        const double dur = 0.13 + 0.012 * k, g = f * rng.range(0.95, 1.08) * (1.0 - 0.01 * k);
        Syllable s = note(t, dur, arch(g * 0.85, g * 1.25, g * 0.9, 0.3), rng.range(0.6, 0.85) * (1.0 - 0.03 * k), h, 0.1, 0.3);
        s.rough = 0.2;
        s.roughHz = 45;
        c.push_back(s);
        // Both the note and the pause grow with k, which slows the run: the step is 0.18 s after
        // the first cry and would be 0.4 s after an eleventh.
        t += dur + 0.05 + 0.01 * k;
    }
    return c;
}

Call gullAlarm(Rng& rng) {
    // Short, sharp "kek-kek-kek".
    Call c;
    const double f = rng.range(1100, 1300);
    const int keks = 3 + rng.below(4);
    // The possible starts spread out along the run: the second kek falls at 0.16 to 0.2 s, a sixth
    // at 0.8 to 1.0 s.
    for (int k = 0; k < keks; ++k)
        c.push_back(note(k * rng.range(0.16, 0.2), 0.07, glide(f * 1.1, f * 0.95), 1.0, {0.6, 0.45, 0.3, 0.2}, 0.1, 0.4));
    return c;
}

Call gullMew(Rng& rng) {
    // A plaintive, long "kee-ow" from further off, twice or three times.
    Call c;
    const int mews = 2 + rng.below(2);
    for (int k = 0; k < mews; ++k) {
        const double f = rng.range(1300, 1600), t = k * rng.range(0.9, 1.3);
        c.push_back(note(t, rng.range(0.5, 0.7), arch(f * 0.9, f * 1.15, f * 0.7, 0.2), 1.0, {0.4, 0.25, 0.12}, 0.15, 0.4));
    }
    return c;
}

Call oystercatcher(Rng& rng) {
    // Piercing piping "kleep"s that quicken.
    Call c;
    const double f = rng.range(2900, 3400);
    double t = 0, gap = rng.range(0.22, 0.28);
    const int pipes = 6 + rng.below(6);
    for (int k = 0; k < pipes; ++k) {
        c.push_back(note(t, 0.09, arch(f * 0.9, f * 1.05, f * 0.92, 0.3), rng.range(0.7, 1.0), {0.15, 0.05}, 0.08, 0.4));
        t += gap;
        // Each gap is 7% shorter than the last, so 0.25 s becomes 0.2325 s. The floor of 0.12 s
        // stays above the 0.09 s note, so the pipes can't run into each other however long the
        // series.
        gap = std::max(0.12, gap * 0.93);
    }
    return c;
}

// ------------------------------------------------------------------ night

Call tawnyOwl(Rng& rng) {
    // The male's song: a long hoot, a pause, a soft "hu", then a wavering
    // "hu-hu-hooooo".
    Call c;
    const double f = rng.range(700, 800);
    const std::vector<double> h = {0.12, 0.04};
    c.push_back(note(0, 0.6, arch(f * 0.93, f * 1.02, f * 0.98, 0.3), 1.0, h, 0.25, 0.3));
    // The 0.6 is the length of the first hoot, so the drawn 2.2 to 3.2 s is pure silence. The rest
    // of the song is timed from this t.
    const double t = 0.6 + rng.range(2.2, 3.2);
    c.push_back(note(t, 0.14, glide(f * 0.95, f * 0.9), 0.5, h, 0.3, 0.4));
    const int quavers = 2 + rng.below(3);
    for (int k = 0; k < quavers; ++k) c.push_back(note(t + 0.35 + 0.12 * k, 0.1, glide(f * 0.97, f * 0.93), 0.6, h, 0.3, 0.4));
    // Starts where the next quaver would have come, plus 0.05 s. With three quavers the last of
    // them ends at t + 0.69 and this hoot begins at t + 0.76.
    Syllable last = note(t + 0.35 + 0.12 * quavers + 0.05, 1.0, arch(f * 0.95, f * 1.03, f * 0.9, 0.2), 1.0, h, 0.1, 0.45);
    // At 6 to 9 Hz the ear follows the separate swings; the 40 to 110 Hz used for the harsh voices
    // blurs into a rasp.
    last.rough = 0.35;
    last.roughHz = rng.range(6, 9);  // its waver
    c.push_back(last);
    return c;
}

Call tawnyKewick(Rng& rng) {
    // The female's "ke-wick", hoarse and rising.
    Call c;
    const int calls = 2 + rng.below(2);
    for (int k = 0; k < calls; ++k) {
        // A pair lasts 0.27 s from t, which fits well inside the spacing: the second starts by 1.4
        // s at the latest, a third no sooner than 1.8 s.
        const double t = k * rng.range(0.9, 1.4), f = rng.range(1300, 1500);
        Syllable ke = note(t, 0.06, glide(f, f * 0.95), 0.5, {0.6, 0.4, 0.3}, 0.1, 0.4);
        Syllable wick = note(t + 0.09, 0.18, arch(f * 0.85, f * 1.35, f * 1.25, 0.6), 1.0, {0.6, 0.45, 0.3, 0.15}, 0.1, 0.35);
        wick.rough = 0.4;
        wick.roughHz = 80;
        c.push_back(ke);
        c.push_back(wick);
    }
    return c;
}

Call greatGreyOwl(Rng& rng) {
    // A slow series of deep hoots, each a little lower, softer at the end.
    Call c;
    const double f = rng.range(150, 175);
    const int hoots = 8 + rng.below(4);
    double t = 0;
    for (int k = 0; k < hoots; ++k) {
        // The level climbs 0.7, 0.85, 1.0 over the first three hoots, then drops 0.05 a hoot, down
        // to 0.6 for an eleventh.
        const double fade = k < 2 ? 0.7 + 0.15 * k : 1.0 - 0.05 * (k - 2);
        c.push_back(note(t, 0.24, arch(f * 0.95, f * 1.02, f * 0.96, 0.4) , fade, {0.6, 0.3, 0.12}, 0.3, 0.4));
        // The steps shrink by 1.5% of the draw per hoot but stay above 0.35 s, so the 0.24 s hoots
        // remain apart.
        t += rng.range(0.42, 0.5) * (1.0 - 0.015 * k);
    }
    return c;
}

Call nightjar(Rng& rng) {
    // The churr: a long mechanical trill that switches between two pulse
    // rates, pulse by pulse.
    Call c;
    const double f = rng.range(1100, 1400);
    const double length = rng.range(3.0, 4.5), switchAt = rng.range(0.8, 2.0);
    double t = 0;
    while (t < length) {
        // One cycle is twice switchAt, slow half first: with switchAt at 1 s, pulses run at 28 a
        // second up to 1 s, at 40 up to 2 s, then at 28 again. The rate is chosen anew for each
        // pulse, so a change waits for the next pulse to start.
        const double rate = (std::fmod(t, switchAt * 2) < switchAt) ? 28 : 40;
        // Ramps in and out over 0.3 s: 0 at the very start, 0.5 at 0.15 s, 1 in the middle. The
        // loop condition keeps length - t positive, so the level never goes below zero.
        const double fade = std::min({1.0, t / 0.3, (length - t) / 0.3});
        // A pulse fills 0.6 of its step, about 21 ms at the slow rate and 15 ms at the fast one.
        // The last may run slightly past length, which callLength takes into account.
        c.push_back(note(t, 0.6 / rate, glide(f * 1.02, f * 0.97), 0.8 * fade, {0.5, 0.3, 0.15}, 0.2, 0.5));
        t += 1.0 / rate;
    }
    return c;
}

// ---------------------------------------------------------------- mammals

Call foxBark(Rng& rng) {
    // Hoarse "wow"s, three or four, in the dark.
    Call c;
    const int barks = 3 + rng.below(2);
    for (int k = 0; k < barks; ++k) {
        // Pitch is drawn for each bark, so no two need match. The second bark starts at 0.55 to
        // 0.75 s, a fourth at 1.65 to 2.25 s.
        const double f = rng.range(480, 600), t = k * rng.range(0.55, 0.75);
        Syllable s = note(t, rng.range(0.16, 0.22), arch(f * 0.8, f * 1.3, f * 0.85, 0.35), 1.0,
                          {0.8, 0.7, 0.5, 0.4, 0.3, 0.2, 0.1}, 0.12, 0.35);
        s.rough = 0.5;
        s.roughHz = 110;
        c.push_back(s);
    }
    return c;
}

Call dogBark(Rng& rng) {
    // A farm dog far across the ice: a few deep barks.
    Call c;
    const int barks = 2 + rng.below(3);
    double t = 0;
    for (int k = 0; k < barks; ++k) {
        const double f = rng.range(280, 360);
        Syllable s = note(t, 0.16, arch(f * 0.85, f * 1.2, f * 0.8, 0.25), 1.0, {0.9, 0.8, 0.6, 0.45, 0.3, 0.2}, 0.05, 0.45);
        s.rough = 0.5;
        s.roughHz = 70;
        c.push_back(s);
        // Counted from start to start: a 0.16 s bark leaves 0.19 to 0.44 s of quiet before the
        // next.
        t += rng.range(0.35, 0.6);
    }
    return c;
}

Call marmotWhistle(Rng& rng) {
    // A marmot's alarm: a sharp whistle, once to three times.
    Call c;
    const int whistles = 1 + rng.below(3);
    for (int k = 0; k < whistles; ++k) {
        // A second whistle starts at 0.6 to 0.9 s and a third at 1.2 to 1.8 s, so at 0.17 s long
        // they never overlap.
        const double f = rng.range(2500, 2900);
        c.push_back(note(k * rng.range(0.6, 0.9), 0.17, arch(f * 0.96, f * 1.08, f * 0.9, 0.35), 1.0, {0.1, 0.03}, 0.1, 0.3));
    }
    return c;
}

}  // namespace qdemo
