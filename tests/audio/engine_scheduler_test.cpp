// SPDX-License-Identifier: GPL-3.0-or-later
// The scheduler driven by ticks: one-shot retriggers, gain ramps, the drifts
// and the order of their random draws.
#include <gtest/gtest.h>

#include <limits>

#include "audio/mix.h"
#include "engine_fixture.h"

namespace {
// Advances the engine by hand through tick() and reads the outcome from its fields, the OpenAL
// sources and the shown slider positions. The usual pattern is to load a short description, bring
// a retrigger or drift to one tick before it falls due, reseed the generator and tick once more.
// Expected draws come from a copy of engine.random taken just before that tick, so test and engine
// walk the same sequence without disturbing each other. The reseeding has to come last, because
// earlier draws, such as the wait drawn by play(), would use up the seeded values.
class Scheduler : public EngineTest {};

TEST_F(Scheduler, TickWhileStoppedOnlyCounts)
{
    writeSound("sounds/a.wav", 3.0);
    writeSound("sounds/shot.wav", 3.0);
    load("sounds/a.wav:true:0:false:true\nsounds/shot.wav:false:0:true:false\n");
    // Switched on before the Stop, so the 200 ticks below run well past the first drift wait of
    // 100 and a drift would show if stopping did not hold it back.
    engine.setIntensityAuto(true);
    engine.stop();
    const std::uint32_t start = engine.tickCount;
    const std::uint32_t lastRetrigger = engine.lastOneShotTick;
    tick(200);
    EXPECT_EQ(engine.tickCount, start + 200);
    EXPECT_EQ(gain(0), 0.0f) << "ramps are frozen";
    EXPECT_TRUE(engine.gainRamps[0].rampActive);
    EXPECT_NE(sourceState(1), AL_PLAYING) << "no retrigger";
    EXPECT_EQ(intensityShown, 100) << "no drift";
    EXPECT_EQ(engine.lastIntensityDriftTick, start);
    EXPECT_EQ(engine.lastOneShotTick, lastRetrigger);
}

TEST_F(Scheduler, RetriggerFallsDueOnExactlyTheIntervalTick)
{
    writeSound("sounds/shot.wav", 3.0);
    load("sounds/shot.wav:false:0:true:false\n");
    engine.stop();
    // play() draws the first wait, so the seed has to be set between Stop and Play. A first draw
    // of 0 gives the shortest wait, 100 ticks.
    engine.random.seed(seedDrawingFirst(0));
    engine.play();
    const std::uint32_t armed = engine.tickCount;
    ASSERT_EQ(engine.oneShotInterval, 100u);
    tick(99);
    EXPECT_EQ(sourceState(0), AL_INITIAL) << "not started before the wait is over";
    EXPECT_EQ(engine.lastOneShotTick, armed);
    RandomDraw expected = engine.random;
    expected.next();  // the choice
    // The new wait is the second draw of the tick, because the choice uses up a draw even when
    // there is only one one-shot to choose from.
    const int intervalDraw = expected.next();
    tick(1);
    EXPECT_EQ(sourceState(0), AL_PLAYING) << "a single one-shot is always the one chosen";
    EXPECT_EQ(engine.lastOneShotTick, armed + 100);
    EXPECT_EQ(engine.oneShotInterval, nextOneShotWait(intervalDraw));
}

TEST_F(Scheduler, RetriggerChoosesWithTheFirstDraw)
{
    writeSound("sounds/shot.wav", 3.0);
    load("sounds/shot.wav:false:0:true:false\nsounds/shot.wav:false:0:false:true\n"
         "sounds/shot.wav:false:1:true:false\nsounds/shot.wav:false:2:true:false\n");
    // Entry 1 is a loop and is left out. The draw therefore picks a place in this list, not an
    // entry number: choice 1 starts entry 2.
    ASSERT_EQ(engine.oneShotIndices, (std::vector<std::uint32_t>{0, 2, 3}));
    for (int choice : {0, 1, 2}) {
        SCOPED_TRACE(choice);
        armRetriggerForNextTick();
        engine.random.seed(seedDrawingFirst(choice));  // r mod 3 == choice
        tick();
        // All three are checked, so a second one-shot starting would fail too. This relies on
        // armRetriggerForNextTick leaving none of them playing from the pass before.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(sourceState(engine.oneShotIndices[k]) == AL_PLAYING, k == choice) << k;
    }
}

TEST_F(Scheduler, StillPlayingOneShotIsNotRestartedNorReplaced)
{
    writeSound("sounds/long.wav", 20.0);
    load("sounds/long.wav:false:0:true:false\nsounds/long.wav:false:0:true:false\n");
    armRetriggerForNextTick();
    engine.random.seed(seedDrawingFirst(0));
    tick();
    ASSERT_EQ(sourceState(0), AL_PLAYING);
    ALint offset = 0;
    // The offset moves with real playback, not with ticks, so the test has to wait for it. Once it
    // is well past zero, a restart would show as a smaller offset.
    ASSERT_TRUE(waitUntil([&] { return (offset = sampleOffset(0)) > 4410; }));

    // Ticks take no time: the next retrigger falls due while entry 0 plays on.
    tick(static_cast<int>(engine.oneShotInterval) - 1);
    // With two one-shots the choice is the draw mod 2, so 2 gives place 0.
    engine.random.seed(seedDrawingFirst(2));  // chooses entry 0 again
    RandomDraw expected = engine.random;
    expected.next();
    const std::uint32_t wait = nextOneShotWait(expected.next());
    tick();
    EXPECT_GE(sampleOffset(0), offset) << "restarted from the beginning";
    EXPECT_EQ(sourceState(1), AL_INITIAL) << "no other one-shot plays in its place";
    // A retrigger that starts nothing still counts as done: it stamps the tick and draws a new
    // wait, rather than trying again on the next tick.
    EXPECT_EQ(engine.lastOneShotTick, engine.tickCount);
    EXPECT_EQ(engine.oneShotInterval, wait);
}

TEST_F(Scheduler, RetriggerWithoutOneShotsPlaysNothing)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:false:0:false:true\n");
    ASSERT_FALSE(engine.oneShotsArmed);
    armRetriggerForNextTick();  // Play arms the retrigger although there is no one-shot
    ASSERT_TRUE(engine.oneShotsArmed);
    // The list of one-shots is empty here, so the retrigger must get through its choice without an
    // entry to pick, and still set its next wait.
    tick();
    EXPECT_EQ(engine.lastOneShotTick, engine.tickCount);
    EXPECT_GE(engine.oneShotInterval, 100u);
    EXPECT_LE(engine.oneShotInterval, 599u);
}

TEST_F(Scheduler, DueTestAcrossTheWrapOfTheTickCount)
{
    writeSound("sounds/shot.wav", 3.0);
    load("sounds/shot.wav:false:0:true:false\n");
    // A counter that has run for thirteen years.
    engine.tickCount = std::numeric_limits<std::uint32_t>::max() - 49;
    engine.stop();
    engine.random.seed(seedDrawingFirst(0));
    engine.play();
    // The count starts at 2^32 - 50, so 99 ticks take it through zero to 49. The elapsed time must
    // be an unsigned difference: 50 - (2^32 - 50) wraps to 100, which is when the wait ends.
    tick(99);
    EXPECT_EQ(engine.tickCount, 49u);
    EXPECT_EQ(sourceState(0), AL_INITIAL);
    tick();
    EXPECT_EQ(engine.tickCount, 50u);
    EXPECT_EQ(sourceState(0), AL_PLAYING);
}

TEST_F(Scheduler, FadeInRampArithmetic)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:false:0:false:true\n");
    EXPECT_EQ(gain(0), 0.0f);
    // Each tick closes a hundredth of the distance to the target 1, so after n ticks the gain is 1
    // - 0.99^n.
    tick();
    EXPECT_FLOAT_EQ(gain(0), 0.01f);
    // Tick 69 is the first above one half: 1 - 0.99^69 is about 0.5002, while tick 68 gives about
    // 0.495.
    tick(68);
    EXPECT_GT(gain(0), 0.5f);
    EXPECT_LT(gain(0), 0.505f);
    // Up to tick 230 in all, the first above 0.9 at about 0.901. The ramp only nears its target,
    // so it is still active.
    tick(230 - 69);
    EXPECT_GT(gain(0), 0.9f);
    EXPECT_TRUE(engine.gainRamps[0].rampActive);
}

TEST_F(Scheduler, RampContinuesFromAGainSetBetweenTicks)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:false:0:false:true\n");
    // The ramp keeps no position of its own and steps from the current gain: 0.5 + (1 - 0.5) / 100
    // = 0.505.
    engine.setVoiceGain(0, 0.5f);
    tick();
    EXPECT_FLOAT_EQ(gain(0), 0.505f);
    // Arrived: the ramp stays active and the gain stays put.
    engine.startGainRamp(0, 0.25f, 1);
    // A divisor of 1 covers the whole distance in one step, from 0.505 to 0.25. Later steps add
    // nothing.
    tick();
    EXPECT_EQ(gain(0), 0.25f);
    tick(3);
    EXPECT_EQ(gain(0), 0.25f);
    EXPECT_TRUE(engine.gainRamps[0].rampActive);
}

// One drift: the raw draw, the slider position it should show and the ramp target it should set.
struct DriftCase {
    int r;
    int position;
    float value;
};

TEST_F(Scheduler, IntensityDriftExamples)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:true:2:false:true\nsounds/a.wav:false:0:false:true\n");
    engine.setIntensityAuto(true);
    tick(99);
    EXPECT_FALSE(engine.gainRamps[0].rampActive) << "the first drift waits 100 ticks";

    // The last case separates position from target: 327 / 32767 is about 0.00998, which shows as 0
    // because the percentage is cut off, not rounded, while the ramp gets the exact fraction.
    const DriftCase cases[] = {{32767, 100, 1.0f}, {0, 0, 0.0f}, {327, 0, 327.0f / 32767.0f}};
    bool first = true;
    for (const DriftCase& c : cases) {
        SCOPED_TRACE(c.r);
        // The first case already has its 99 ticks behind it; later ones wait out the interval
        // drawn by the drift before.
        if (!first)
            tick(static_cast<int>(engine.intensityDriftInterval) - 1);
        first = false;
        // No retrigger is armed for an ambience of loops alone, so the drift gets the first draw.
        engine.random.seed(seedDrawingFirst(c.r));
        RandomDraw expected = engine.random;
        expected.next();
        const std::uint32_t wait = nextDriftWait(expected.next());
        // tick() advances the count before the drift stamps it, hence the one added.
        const std::uint32_t now = engine.tickCount + 1;
        tick();
        EXPECT_EQ(intensityShown, c.position);
        // Follows intensity, group 2: ramps toward v whatever the activity.
        EXPECT_TRUE(engine.gainRamps[0].rampActive);
        EXPECT_FLOAT_EQ(engine.gainRamps[0].rampTarget, c.value);
        EXPECT_EQ(engine.gainRamps[0].rampDivisor, 100);
        EXPECT_EQ(engine.gainRamps[1].rampTarget, 1.0f) << "sounds that don't follow intensity keep their ramp";
        EXPECT_EQ(engine.lastIntensityDriftTick, now);
        EXPECT_EQ(engine.intensityDriftInterval, wait);
    }
}

TEST_F(Scheduler, ActivityDriftJustAboveTheMiddle)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:true:0:false:true\nsounds/a.wav:true:1:false:true\nsounds/a.wav:false:2:false:true\n");
    engine.setActivityAuto(true);
    tick(99);
    engine.random.seed(seedDrawingFirst(16400));
    tick();
    const float v = driftValue(16400);
    EXPECT_EQ(activityShown, 50);
    EXPECT_TRUE(engine.gainRamps[0].rampActive) << "group 0 keeps its fade-in";
    EXPECT_EQ(engine.gainRamps[0].rampTarget, 1.0f);
    EXPECT_TRUE(engine.gainRamps[1].rampActive);
    EXPECT_EQ(engine.gainRamps[1].rampTarget, 0.0f) ;
    EXPECT_TRUE(engine.gainRamps[2].rampActive);
    // 16400 / 32767 is about 0.5005, so the target is about 0.001. Working from the shown position
    // 50 would give exactly 0, which the next check rules out.
    EXPECT_FLOAT_EQ(engine.gainRamps[2].rampTarget, 2.0f * (v - 0.5f));
    EXPECT_GT(engine.gainRamps[2].rampTarget, 0.0f);
}

TEST_F(Scheduler, DriftDueDuringAStopComesOnTheFirstTickAfterPlay)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:true:0:false:true\n");
    engine.stop();
    engine.setIntensityAuto(true);
    tick(150);
    EXPECT_EQ(engine.lastIntensityDriftTick, engine.tickCount - 150);
    engine.play();
    // By now 151 ticks have passed since the drift was switched on, so the due test must accept a
    // wait that is overrun, not just one met exactly.
    tick();
    EXPECT_EQ(engine.lastIntensityDriftTick, engine.tickCount);
}

TEST_F(Scheduler, DrawsHappenInOrder)
{
    // The retrigger draws its choice and wait before the drifts draw; each
    // drift draws its value before its wait.
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:true:1:true:false\nsounds/a.wav:true:2:true:false\n");
    engine.stop();
    engine.random.seed(seedDrawingFirst(0));
    engine.play();  // the retrigger falls due 100 ticks on, with both drifts
    engine.setIntensityAuto(true);
    engine.setActivityAuto(true);
    // Play and both drifts started on the same tick with waits of 100, so the next tick brings all
    // three due together and their six draws follow one another.
    tick(99);
    engine.random.seed(4321);
    RandomDraw expected = engine.random;
    const int choice = expected.next();
    const int oneShotWait = expected.next();
    const int intensity = expected.next();
    const int intensityWait = expected.next();
    const int activity = expected.next();
    const int activityWait = expected.next();
    tick();
    EXPECT_EQ(sourceState(engine.oneShotIndices[choice % 2]), AL_PLAYING);
    EXPECT_EQ(engine.oneShotInterval, nextOneShotWait(oneShotWait));
    EXPECT_EQ(intensityShown, driftPosition(driftValue(intensity)));
    EXPECT_EQ(engine.intensityDriftInterval, nextDriftWait(intensityWait));
    EXPECT_EQ(activityShown, driftPosition(driftValue(activity)));
    EXPECT_EQ(engine.activityDriftInterval, nextDriftWait(activityWait));
    // The activity drift came last, so its targets stand for both entries.
    EXPECT_FLOAT_EQ(engine.gainRamps[0].rampTarget, activityFactor(1, driftValue(activity)));
    EXPECT_FLOAT_EQ(engine.gainRamps[1].rampTarget, activityFactor(2, driftValue(activity)));
}
}
