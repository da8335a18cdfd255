// SPDX-License-Identifier: GPL-3.0-or-later
// Transport and mix on the engine: Play and Stop, the mix formula as the
// sliders apply it, the master volume and the auto drifts' timing.
#include <gtest/gtest.h>

#include "audio/mix.h"
#include "engine_fixture.h"

namespace {
// Each test loads its own sounds and then reads the engine's fields directly, so the voice numbers
// in the checks are positions in the loaded list.
class Controls : public EngineTest {
protected:
    // Entries: 0 follows intensity, group 0; 1 follows, group 1; 2 follows,
    // group 2; 3 doesn't follow, group 0; 4 doesn't follow, group 1;
    // 5 doesn't follow, group 2; 6 a one-shot of group 0.
    void loadMix()
    {
        writeSound("sounds/a.wav", 5.0);
        // The order is relied on: entry i becomes voice i, and MixCase::gains lists its values in
        // this same order. One sound file serves every entry, so voices differ only by their flags
        // and group.
        load("sounds/a.wav:true:0:false:true\nsounds/a.wav:true:1:false:true\n"
             "sounds/a.wav:true:2:false:true\nsounds/a.wav:false:0:false:true\n"
             "sounds/a.wav:false:1:false:true\nsounds/a.wav:false:2:false:true\n"
             "sounds/a.wav:false:0:true:false\n");
        // Loading may report texts of its own; dropped here, they cannot mix with those a test
        // provokes.
        statusTexts.clear();
    }

    // Gives every voice one known gain, so that a later reading shows which voices a call has set
    // and which it left alone.
    void setAllGains(float value)
    {
        for (std::size_t i = 0; i < engine.sources.size(); ++i)
            engine.setVoiceGain(static_cast<int>(i), value);
    }
};

TEST_F(Controls, TransportStates)
{
    writeSound("sounds/a.wav", 5.0);
    EXPECT_EQ(engine.play(), PlayResult::NothingToPlay);
    engine.stop();
    // One text after two calls: Play with nothing loaded answers through its result alone, while
    // Stop reports even when there was nothing to stop.
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped"}));
    EXPECT_FALSE(engine.playing);
    EXPECT_FALSE(engine.loaded);

    load("sounds/a.wav:false:0:false:true\nsounds/a.wav:false:0:true:false\n");
    statusTexts.clear();
    const std::uint32_t wait = engine.oneShotInterval;
    // A copy of the generator, not a reference. Drawing once from the copy and once from the
    // engine's own gives equal numbers only if play() drew nothing in between.
    RandomDraw before = engine.random;
    EXPECT_EQ(engine.play(), PlayResult::AlreadyPlaying);
    EXPECT_TRUE(statusTexts.empty()) << "the caller says it";
    EXPECT_EQ(engine.oneShotInterval, wait);
    EXPECT_EQ(engine.random.next(), before.next()) << "no draw while already playing";

    engine.stop();
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped"}));
    EXPECT_FALSE(engine.playing);
    EXPECT_FALSE(engine.oneShotsArmed);
    EXPECT_EQ(sourceState(0), AL_STOPPED);
    engine.stop();
    EXPECT_EQ(statusTexts.back(), "Stopped");

    statusTexts.clear();
    // Time passes while stopped, so a tick stamp left over from the load would differ from
    // tickCount in the check after Play.
    tick(500);
    // Copied after the ticks and right before play(), so its next number is the one Play draws for
    // the first one-shot wait.
    RandomDraw expected = engine.random;
    EXPECT_EQ(engine.play(), PlayResult::Started);
    EXPECT_TRUE(statusTexts.empty()) << "Play says nothing";
    EXPECT_TRUE(engine.playing);
    EXPECT_EQ(sourceState(0), AL_PLAYING) << "continuous sounds start again";
    EXPECT_NE(sourceState(1), AL_PLAYING) << "one-shots wait for the retrigger";
    EXPECT_TRUE(engine.oneShotsArmed);
    EXPECT_EQ(engine.lastOneShotTick, engine.tickCount);
    EXPECT_EQ(engine.oneShotInterval, firstOneShotWait(expected.next()));
}

TEST_F(Controls, PlayWhilePlayingRestartsNoVoice)
{
    // OpenAL Soft's null backend mixes in real time, so a playing source's
    // sample offset advances; a restarted one would begin again at 0.
    loadMix();
    std::vector<std::size_t> looping;
    for (std::size_t i = 0; i < engine.sources.size(); ++i)
        if (sourceState(i) == AL_PLAYING)
            looping.push_back(i);
    // Voices 0 to 5; the one-shot, voice 6, is not playing yet.
    ASSERT_EQ(looping.size(), 6u) << "every continuous sound plays";
    // Half a second into the five-second sounds: far from 0 and from the loop's end.
    const auto allPast = [&](const std::vector<ALint>& marks) {
        // The marks run parallel to looping: marks[k] belongs to voice looping[k], not to voice k.
        for (std::size_t k = 0; k < looping.size(); ++k)
            if (sampleOffset(looping[k]) < marks[k])
                return false;
        return true;
    };
    // The sounds have 22050 samples a second, so 11025 is half a second in. Without this wait a
    // voice could still be near 0, where a restart would not show.
    ASSERT_TRUE(waitUntil([&] { return allPast(std::vector<ALint>(looping.size(), 11025)); }))
        << "the sources do not advance";
    std::vector<ALint> before;
    for (std::size_t i : looping)
        before.push_back(sampleOffset(i));

    EXPECT_EQ(engine.play(), PlayResult::AlreadyPlaying);
    for (std::size_t k = 0; k < looping.size(); ++k) {
        EXPECT_EQ(sourceState(looping[k]), AL_PLAYING) << looping[k];
        // Equal is allowed, as the mixer may not have run between the two readings.
        EXPECT_GE(sampleOffset(looping[k]), before[k]) << "voice " << looping[k] << " started again";
    }
    // A tenth of a second further. From about 0.5 s the target is about 0.6 s, well before the
    // loop's end at 5 s, so the offset does not wrap on the way.
    for (ALint& mark : before)
        mark += 2205;
    EXPECT_TRUE(waitUntil([&] { return allPast(before); })) << "the voices stopped advancing after Play";
}

TEST_F(Controls, PlayAfterStopLeavesGainsRampsAndDriftTiming)
{
    loadMix();
    tick(10);
    engine.setIntensityAuto(true);
    const std::uint32_t driftTick = engine.lastIntensityDriftTick;
    engine.stop();
    // Read after stop(), so the comparison covers Play alone. The ramp is still under way, as the
    // check of rampActive shows.
    const float faded = gain(0);
    engine.play();
    EXPECT_EQ(gain(0), faded);
    EXPECT_TRUE(engine.gainRamps[0].rampActive);
    EXPECT_EQ(engine.lastIntensityDriftTick, driftTick);
    EXPECT_EQ(engine.intensityDriftInterval, firstDriftWait);
    EXPECT_TRUE(engine.intensityAuto);
}

// One slider move and the gain expected of each of the seven voices, both slider positions being
// given whichever one moved.
struct MixCase {
    const char* what;
    int intensity;      // slider positions after the move
    int activity;
    bool moveActivity;  // which slider moved
    float gains[7];     // -1: untouched (keeps the marker gain)
};

TEST_F(Controls, SliderExamples)
{
    // No gain is negative, so this cannot be mistaken for an expected one.
    constexpr float kept = -1.0f;
    // Group 1 fades as 1 - activity/50 and group 2 rises as (activity - 50)/50, neither below 0.
    // At activity 10, group 1 has 0.8, and entry 1 also follows intensity 40: 0.4 * 0.8 = 0.32. An
    // activity move sets groups 1 and 2 only, an intensity move only the entries that follow
    // intensity; the one-shot keeps its gain in both.
    const MixCase cases[] = {
        {"activity to 25", 100, 25, true, {kept, 0.5f, 0.0f, kept, 0.5f, 0.0f, kept}},
        {"activity to 75", 100, 75, true, {kept, 0.0f, 0.5f, kept, 0.0f, 0.5f, kept}},
        {"activity to 50 silences groups 1 and 2", 100, 50, true, {kept, 0.0f, 0.0f, kept, 0.0f, 0.0f, kept}},
        {"intensity to 40, activity at 10", 40, 10, false, {0.4f, 0.32f, 0.0f, kept, kept, kept, kept}},
        {"activity to 0, intensity at 60", 60, 0, true, {kept, 0.6f, 0.0f, kept, 1.0f, 0.0f, kept}},
    };
    loadMix();
    // Differs from every gain in the table, so a voice that was set cannot pass for an untouched
    // one.
    constexpr float marker = 0.123f;
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.what);
        setAllGains(marker);
        // No tick follows before the checks, so these ramps cannot move an untouched voice off the
        // marker.
        for (unsigned i = 0; i < 7; ++i)
            engine.startGainRamp(i, 0.9f, 100);
        if (c.moveActivity)
            engine.changeActivity(c.intensity, c.activity);
        else
            engine.changeIntensity(c.intensity, c.activity);
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            if (c.gains[i] == kept) {
                EXPECT_FLOAT_EQ(gain(i), marker);
                EXPECT_TRUE(engine.gainRamps[i].rampActive) << "ramps of untouched entries run on";
            } else {
                // The expected gains are products and quotients of floats, which may miss the
                // decimal by a rounding step.
                EXPECT_NEAR(gain(i), c.gains[i], 1e-6f);
                EXPECT_FALSE(engine.gainRamps[i].rampActive) << "the move ends the ramp of what it sets";
            }
        }
    }
}

TEST_F(Controls, MixChangesWhileStoppedSetTheGainsPlayStartsWith)
{
    loadMix();
    engine.stop();
    engine.changeActivity(100, 0);
    // Voice 4 is in group 1 and ignores intensity: at activity 0 its gain is 1 - 0/50 = 1.
    EXPECT_FLOAT_EQ(gain(4), 1.0f);
    engine.play();
    EXPECT_EQ(sourceState(4), AL_PLAYING);
    EXPECT_FLOAT_EQ(gain(4), 1.0f);
}

TEST_F(Controls, MasterVolumeScalesTheListenerOnly)
{
    loadMix();
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 1.0f) << "the library's default until the volume is set";
    setAllGains(0.7f);
    const struct {
        int position;
        float listener;
    } volumes[] = {{0, 0.0f}, {100, 1.0f}, {37, 0.37f}};
    for (const auto& v : volumes) {
        engine.setMasterVolume(v.position);
        alGetListenerf(AL_GAIN, &listener);
        EXPECT_FLOAT_EQ(listener, v.listener) << v.position;
    }
    // Three volume changes later the voices still have their own gains: the volume is applied
    // once, at the listener, and not multiplied into each voice.
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(gain(i), 0.7f);
}

TEST_F(Controls, AutoSwitchesStartTheFirstDriftsWait)
{
    loadMix();
    // The references are bound to the engine's own fields, so each check reads the value as it is
    // after the latest call; copies would keep the values from before the switch.
    struct Switch {
        void (Engine::*set)(bool);
        const bool& on;
        const std::uint32_t& lastTick;
        const std::uint32_t& interval;
    };
    const Switch switches[] = {
        {&Engine::setIntensityAuto, engine.intensityAuto, engine.lastIntensityDriftTick, engine.intensityDriftInterval},
        {&Engine::setActivityAuto, engine.activityAuto, engine.lastActivityDriftTick, engine.activityDriftInterval},
    };
    for (const Switch& s : switches) {
        setAllGains(0.3f);
        (engine.*s.set)(true);
        EXPECT_TRUE(s.on);
        EXPECT_EQ(s.lastTick, engine.tickCount);
        EXPECT_EQ(s.interval, 100u);
        // Voice 1 follows intensity and is in group 1, so a mix applied by either switch would
        // reach it.
        EXPECT_FLOAT_EQ(gain(1), 0.3f) << "switching changes no gain";

        // Fewer ticks than the wait of 100, so no drift falls due, yet enough to tell a new stamp
        // from the first one: lastTick must move on by 40.
        tick(40);
        (engine.*s.set)(false);
        EXPECT_FALSE(s.on);
        // Switching on again restarts the wait for the first drift.
        (engine.*s.set)(true);
        EXPECT_EQ(s.lastTick, engine.tickCount);
        EXPECT_EQ(s.interval, 100u);
    }
}
}
