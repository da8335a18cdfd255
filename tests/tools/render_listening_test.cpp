// SPDX-License-Identifier: GPL-3.0-or-later
// Listens to rendered files: the fade-in, the master volume, the activity
// slider, the activity drift and the one-shot retriggers, each heard block by
// block in the file and held against what the seed's draws say.
#include <cmath>

#include "audio/mix.h"
#include "audio/random_draw.h"
#include "render_fixture.h"

namespace {
using namespace render_fixture;

double fadeIn(long ticks) { return 1.0 - std::pow(0.99, static_cast<double>(ticks)); }

class RenderListening : public RenderTest {};

TEST_F(RenderListening, GroupZeroToneRisesOneStepPerTick)
{
    install.write("sounds/tone.wav", toneWav(441.0, 2.0));
    writeAmbiences({{"Tone", "sounds/tone.wav:true:0:false:true\n"}});

    // The full level L: the intensity slider gives the tone gain 1 at once.
    const Heard full = renderHeard("full.wav", {"--seconds", "2", "--seed", "1", "--intensity", "100", "Tone"});
    ASSERT_EQ(full.frames(), 2 * toneRate);
    const double level = full.rms(steadyStart(5), steadyFrames);
    ASSERT_GT(level, 0.1);
    EXPECT_NEAR(full.rms(0, wholeCycles), level, 1e-4 * level) << "gain 1 from the first frame";

    const long blocks = 300;
    const Heard fade = renderHeard("fade.wav", {"--seconds", "30", "--seed", "1", "Tone"});
    ASSERT_EQ(fade.frames(), blocks * blockFrames);
    EXPECT_EQ(fade.rms(0, blockFrames), 0.0) << "the load leaves the tone at gain 0 until the first tick";
    for (long block = 1; block < blocks; ++block) {
        const double heard = fade.rms(steadyStart(block), steadyFrames) / level;
        ASSERT_NEAR(heard, fadeIn(block), 0.002 * fadeIn(block) + 2e-4)
            << "block " << block << ": the 100 ms after tick " << block;
    }
}

TEST_F(RenderListening, MasterVolumeZeroIsSilent)
{
    install.write("sounds/tone.wav", toneWav(441.0, 2.0));
    install.write("sounds/shot.wav", toneWav(882.0, 0.5));
    writeAmbiences({{"Tone", "sounds/tone.wav:true:0:false:true\nsounds/shot.wav:false:0:true:false\n"}});
    const std::vector<std::string> options = {"--seconds", "60", "--seed", "3", "--intensity", "100", "Tone"};
    const Heard heard = renderHeard("loud.wav", options);
    ASSERT_EQ(heard.frames(), 60 * toneRate);
    EXPECT_FALSE(heard.silent());

    std::vector<std::string> muted = options;
    muted.insert(muted.begin(), {"--master", "0"});
    const Heard silence = renderHeard("muted.wav", muted);
    ASSERT_EQ(silence.frames(), 60 * toneRate);
    EXPECT_TRUE(silence.silent()) << "a sample is not 0 at master volume 0";
}

// Three tones of whole cycles in every steady stretch, one per mix group.
struct GroupTones {
    static constexpr double calmHz = 882.0;
    static constexpr double busyHz = 1323.0;
    static constexpr double baseHz = 441.0;
};

TEST_F(RenderListening, ActivityTwentyFiveGivesCalmHalfAndBusyNothingAtOnce)
{
    install.write("sounds/base.wav", toneWav(GroupTones::baseHz, 2.0));
    install.write("sounds/calm.wav", toneWav(GroupTones::calmHz, 2.0));
    install.write("sounds/busy.wav", toneWav(GroupTones::busyHz, 2.0));
    writeAmbiences({
        // Every tone at gain 1 through the intensity slider: each one's full level.
        {"Reference", "sounds/base.wav:true:0:false:true\nsounds/calm.wav:true:0:false:true\n"
                      "sounds/busy.wav:true:0:false:true\n"},
        {"Groups", "sounds/base.wav:false:0:false:true\nsounds/calm.wav:false:1:false:true\n"
                   "sounds/busy.wav:false:2:false:true\n"},
    });
    const Heard reference = renderHeard("reference.wav", {"--seconds", "1", "--seed", "1", "--intensity", "100", "0"});
    const double base = reference.toneAmplitude(GroupTones::baseHz, steadyStart(3), steadyFrames);
    const double calm = reference.toneAmplitude(GroupTones::calmHz, steadyStart(3), steadyFrames);
    const double busy = reference.toneAmplitude(GroupTones::busyHz, steadyStart(3), steadyFrames);
    ASSERT_GT(base, 0.1);
    ASSERT_GT(calm, 0.1);
    ASSERT_GT(busy, 0.1);

    const Heard heard = renderHeard("activity.wav", {"--seconds", "5", "--seed", "1", "--activity", "25", "Groups"});
    for (long block = 0; block < 50; ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        // The calm and busy tones keep one gain from the first frame: the
        // slider moved before any sound.
        const long begin = block * blockFrames;
        EXPECT_NEAR(heard.toneAmplitude(GroupTones::calmHz, begin, wholeCycles) / calm, 0.5, 1e-3);
        EXPECT_LT(heard.toneAmplitude(GroupTones::busyHz, begin, wholeCycles) / busy, 1e-4);
        // Group 0 is not weighed by activity: it fades in as after any load.
        EXPECT_NEAR(heard.toneAmplitude(GroupTones::baseHz, steadyStart(block), steadyFrames) / base,
                    fadeIn(block), 0.002 * fadeIn(block) + 2e-4);
    }
}

// The calm and busy gains after every tick of a session with the activity
// box checked right after a load without one-shots: the draws of the seed,
// in the engine's order, and its ramp arithmetic.
struct DriftPrediction {
    std::vector<std::uint32_t> driftTicks;
    std::vector<float> driftValues;
    std::vector<float> calm;  // [t]: after tick t
    std::vector<float> busy;
};

DriftPrediction predictActivityDrifts(std::uint32_t seed, std::uint32_t ticks)
{
    DriftPrediction out;
    RandomDraw draws(seed);
    std::uint32_t last = 0;
    std::uint32_t interval = firstDriftWait;
    bool ramping = false;
    float calm = 0.0f, busy = 0.0f, calmTarget = 0.0f, busyTarget = 0.0f;
    out.calm.push_back(calm);
    out.busy.push_back(busy);
    for (std::uint32_t t = 1; t <= ticks; ++t) {
        if (ramping) {
            if (calm != calmTarget)
                calm = rampStep(calm, calmTarget, 100);
            if (busy != busyTarget)
                busy = rampStep(busy, busyTarget, 100);
        }
        if (isDue(t, last, interval)) {
            const float value = driftValue(draws.next());
            calmTarget = activityFactor(1, value);
            busyTarget = activityFactor(2, value);
            ramping = true;
            last = t;
            interval = nextDriftWait(draws.next());
            out.driftTicks.push_back(t);
            out.driftValues.push_back(value);
        }
        out.calm.push_back(calm);
        out.busy.push_back(busy);
    }
    return out;
}

TEST_F(RenderListening, ActivityDriftMovesTheGroupsAtItsTicks)
{
    // A seed whose first drift makes the calm group loud and whose second,
    // within two minutes of it, hands over to the busy group.
    std::uint32_t seed = 1;
    DriftPrediction predicted;
    for (;; ++seed) {
        predicted = predictActivityDrifts(seed, 1500);
        if (predicted.driftTicks.size() >= 2 && predicted.driftValues[0] < 0.3f && predicted.driftValues[1] > 0.7f)
            break;
    }
    ASSERT_EQ(predicted.driftTicks[0], 100u) << "the first drift comes 100 ticks after the box is checked";
    const std::uint32_t secondDrift = predicted.driftTicks[1];
    const long blocks = static_cast<long>(secondDrift) + 300;

    install.write("sounds/base.wav", toneWav(GroupTones::baseHz, 2.0));
    install.write("sounds/calm.wav", toneWav(GroupTones::calmHz, 2.0));
    install.write("sounds/busy.wav", toneWav(GroupTones::busyHz, 2.0));
    writeAmbiences({
        {"Reference", "sounds/calm.wav:true:0:false:true\nsounds/busy.wav:true:0:false:true\n"},
        {"Groups", "sounds/calm.wav:false:1:false:true\nsounds/busy.wav:false:2:false:true\n"
                   "sounds/base.wav:false:0:false:true\n"},
    });
    const Heard reference = renderHeard("reference.wav", {"--seconds", "1", "--seed", "1", "--intensity", "100", "0"});
    const double calmFull = reference.toneAmplitude(GroupTones::calmHz, steadyStart(3), steadyFrames);
    const double busyFull = reference.toneAmplitude(GroupTones::busyHz, steadyStart(3), steadyFrames);

    const std::string seconds = std::to_string(blocks / 10) + "." + std::to_string(blocks % 10);
    const Heard heard = renderHeard("drift.wav", {"--seconds", seconds, "--seed", std::to_string(seed),
                                                  "--auto-activity", "Groups"});
    ASSERT_EQ(heard.frames(), blocks * blockFrames);
    std::printf("seed %u: drifts at ticks %u (value %.3f) and %u (value %.3f)\n", seed, predicted.driftTicks[0],
                predicted.driftValues[0], secondDrift, predicted.driftValues[1]);

    for (long block = 0; block < blocks; ++block) {
        const double calm = heard.toneAmplitude(GroupTones::calmHz, steadyStart(block), steadyFrames) / calmFull;
        const double busy = heard.toneAmplitude(GroupTones::busyHz, steadyStart(block), steadyFrames) / busyFull;
        ASSERT_NEAR(calm, predicted.calm[block], 2e-3 * predicted.calm[block] + 2e-4) << "calm, block " << block;
        ASSERT_NEAR(busy, predicted.busy[block], 2e-3 * predicted.busy[block] + 2e-4) << "busy, block " << block;
    }
    // The turns themselves: silent up to the first drift's tick, the calm
    // group rising from the block after it; the busy group silent up to the
    // second drift's tick and rising from the block after it, while calm falls.
    auto calmAt = [&](long block) {
        return heard.toneAmplitude(GroupTones::calmHz, steadyStart(block), steadyFrames) / calmFull;
    };
    auto busyAt = [&](long block) {
        return heard.toneAmplitude(GroupTones::busyHz, steadyStart(block), steadyFrames) / busyFull;
    };
    EXPECT_LT(calmAt(100), 1e-4);
    EXPECT_GT(calmAt(101), 1e-3);
    EXPECT_LT(busyAt(secondDrift), 1e-4);
    EXPECT_GT(busyAt(secondDrift + 1), 1e-3);
    EXPECT_GT(calmAt(secondDrift), calmAt(secondDrift - 1)) << "calm still rising before the second drift";
    EXPECT_LT(calmAt(secondDrift + 1), calmAt(secondDrift)) << "calm falling after it";
}

// One-shot onsets: the ticks and choices the seed's draws give.
struct Onset {
    std::uint32_t tick;
    std::size_t entry;
};

std::vector<Onset> predictOneShots(std::uint32_t seed, std::size_t oneShots, std::uint32_t ticks)
{
    RandomDraw draws(seed);
    std::uint32_t interval = 0;
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < oneShots; ++i)  // the load arms the retrigger once per one-shot entry
        interval = firstOneShotWait(draws.next());
    std::vector<Onset> onsets;
    for (std::uint32_t t = 1; t <= ticks; ++t) {
        if (!isDue(t, last, interval))
            continue;
        onsets.push_back({t, static_cast<std::size_t>(draws.next()) % oneShots});
        last = t;
        interval = nextOneShotWait(draws.next());
    }
    return onsets;
}

TEST_F(RenderListening, OneShotsStartAtTheTicksTheDrawsSay)
{
    // Two short one-shots told apart by their loudness, in silence.
    install.write("sounds/loud.wav", toneWav(441.0, 0.5, 0.5));
    install.write("sounds/soft.wav", toneWav(441.0, 0.5, 0.125));
    writeAmbiences({{"Shots", "sounds/loud.wav:false:0:true:false\nsounds/soft.wav:false:0:true:false\n"}});

    for (std::uint32_t seed : {11u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const long blocks = 6000;  // 10 minutes
        const std::vector<Onset> predicted = predictOneShots(seed, 2, blocks - 1);
        const Heard heard = renderHeard("shots" + std::to_string(seed) + ".wav",
                                        {"--seconds", "600", "--seed", std::to_string(seed), "Shots"});
        ASSERT_EQ(heard.frames(), blocks * blockFrames);

        // Onsets heard: the first sounding frame after at least a second of silence.
        std::vector<long> onsetFrames;
        std::vector<double> onsetPeaks;
        long silentSince = 0;
        for (long f = 0; f < heard.frames(); ++f) {
            const float s = heard.samples[static_cast<std::size_t>(f * heard.channels)];
            if (s == 0.0f)
                continue;
            if (f - silentSince >= toneRate) {
                onsetFrames.push_back(f);
                double peak = 0.0;
                for (long g = f; g < f + 4410 && g < heard.frames(); ++g)
                    peak = std::max(peak, std::abs(static_cast<double>(heard.samples[static_cast<std::size_t>(g * heard.channels)])));
                onsetPeaks.push_back(peak);
            }
            silentSince = f + 1;
        }
        ASSERT_EQ(onsetFrames.size(), predicted.size());
        ASSERT_GE(predicted.size(), 8u);
        const double loudPeak = *std::max_element(onsetPeaks.begin(), onsetPeaks.end());
        for (std::size_t i = 0; i < predicted.size(); ++i) {
            // A sine from phase 0: its first frame is 0, its second sounds.
            EXPECT_NEAR(onsetFrames[i], static_cast<long>(predicted[i].tick) * blockFrames, 2) << "onset " << i;
            const bool loud = onsetPeaks[i] > 0.5 * loudPeak;
            EXPECT_EQ(loud ? 0u : 1u, predicted[i].entry) << "onset " << i << " played the other one-shot";
            const long gapTicks = (i == 0 ? onsetFrames[0] : onsetFrames[i] - onsetFrames[i - 1]) / blockFrames;
            if (i == 0) {
                EXPECT_GE(gapTicks, 100);
                EXPECT_LE(gapTicks, 299) << "the first one-shot comes 10 to 30 s after the load";
            } else {
                EXPECT_GE(gapTicks, 100) << "onsets " << i - 1 << " and " << i << " less than 10 s apart";
                EXPECT_LE(gapTicks, 599) << "onsets " << i - 1 << " and " << i << " 60 s or more apart";
            }
        }
    }
}

} // namespace
