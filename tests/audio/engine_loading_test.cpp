// SPDX-License-Identifier: GPL-3.0-or-later
// Loading an ambience into the engine: what it reports, the starting gains
// and states read back from OpenAL, and the voices it keeps alive.
#include <gtest/gtest.h>

#include <AL/alc.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "audio/mix.h"
#include "engine_fixture.h"
#include "support/ogg_fixture.h"

namespace {
class Loading : public EngineTest {};

TEST_F(Loading, StatusTextsInOrder)
{
    writeSound("sounds/a.wav");
    writeSound("sounds/b.wav");
    writeSound("sounds/c.wav");
    load("sounds/a.wav:true:0:false:true\nsounds/b.wav:false:1:false:true\nsounds/c.wav:false:0:true:false\n");
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped", "Loading Audio Data, please wait...",
                                                     "1 of 3 loaded...", "2 of 3 loaded...", "3 of 3 loaded..."}));
    EXPECT_TRUE(engine.playing);
    EXPECT_TRUE(engine.loaded);

    statusTexts.clear();
    load("// nothing but a comment\n");
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped", "Loading Audio Data, please wait..."}));
    EXPECT_TRUE(engine.sources.empty());
    EXPECT_TRUE(engine.playing);
    EXPECT_TRUE(engine.loaded);
}

// A load that leaves the ambience stopped (the desktop's Next while stopped):
// the voices and gains of a load, nothing started and no one-shot armed; Play
// then starts it as after Stop.
TEST_F(Loading, ALoadLeftStoppedStartsNothingUntilPlay)
{
    writeSound("sounds/a.wav", 5.0);
    writeSound("sounds/b.wav", 5.0);
    const std::string description = "sounds/a.wav:true:0:false:true\nsounds/b.wav:false:0:true:false\n";
    load(description);
    engine.stop();
    statusTexts.clear();
    const int drawsBefore = RandomDraw(engine.random).next();
    engine.setAmbience(parseDescription(description));
    engine.loadAmbience(AfterLoad::StayStopped);
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped", "Loading Audio Data, please wait...",
                                                     "1 of 2 loaded...", "2 of 2 loaded...", "Stopped"}));
    EXPECT_TRUE(engine.loaded);
    EXPECT_FALSE(engine.playing);
    EXPECT_FALSE(engine.oneShotsArmed);
    EXPECT_EQ(RandomDraw(engine.random).next(), drawsBefore) << "a one-shot wait was drawn";
    EXPECT_TRUE(engine.audioDevice.isPaused());
    EXPECT_EQ(sourceState(0), AL_INITIAL);
    EXPECT_EQ(sourceState(1), AL_INITIAL);
    EXPECT_EQ(gain(0), 0.0f);
    EXPECT_EQ(gain(1), 1.0f);
    ALint size = 0;
    alGetBufferi(engine.buffers.at(0), AL_SIZE, &size);
    EXPECT_EQ(size, 22050 * 5 * 2) << "the sound is in its voice";
    tick(50);
    EXPECT_EQ(gain(0), 0.0f) << "the fade-in waits for Play";

    ASSERT_EQ(engine.play(), PlayResult::Started);
    EXPECT_EQ(sourceState(0), AL_PLAYING);
    EXPECT_NE(sourceState(1), AL_PLAYING);
    EXPECT_TRUE(engine.oneShotsArmed);
    tick();
    EXPECT_EQ(gain(0), rampStep(0.0f, 1.0f, 100));
}

TEST_F(Loading, SoundsThatCannotBePlayedAreSaidWithTheirReasonsInOrder)
{
    // Among them a FIFO and a link to /dev/zero, which would keep a decoding
    // worker, and the load waiting on it, for ever: refused at once. The
    // good sounds around them play.
    writeSound("sounds/good.wav");
    install.write("sounds/good.oga", fixture::oggVorbisTones(1, 22050, 5000));
    install.write("sounds/text.flac", "no FLAC here");
    ASSERT_EQ(mkfifo((install.path() / "sounds/pipe.ogg").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((install.path() / "sounds/pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", install.path() / "sounds/zero.wav");
    const std::string description = "sounds/pipe.ogg:false:0:false:true\n"
                                    "sounds/good.wav:false:0:false:true\n"
                                    "sounds/zero.wav:false:0:true:false\n"
                                    "sounds/missing.mp3:false:0:false:true\n"
                                    "sounds/good.oga:false:0:false:true\n"
                                    "sounds/text.flac:false:0:false:true\n"
                                    "sounds/pipe.wav:false:0:false:true\n"
                                    "sounds/notes.txt:false:0:false:true\n";
    for (const unsigned workers : {0u, 2u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        soundProblems.clear();
        engine.decodeWorkers = workers;
        auto loading = std::async(std::launch::async, [&] { load(description); });
        // A bound only a load that waits on a file breaks.
        ASSERT_EQ(loading.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the load waits";
        loading.get();
        EXPECT_EQ(soundProblems, (std::vector<std::string>{
                                     std::string("sounds/pipe.ogg: ") + soundProblem::notRegular,
                                     std::string("sounds/zero.wav: ") + soundProblem::notRegular,
                                     std::string("sounds/missing.mp3: ") + soundProblem::cannotOpen,
                                     std::string("sounds/text.flac: ") + soundProblem::unknownFormat,
                                     std::string("sounds/pipe.wav: ") + soundProblem::notRegular,
                                     std::string("sounds/notes.txt: ") + soundProblem::unknownName,
                                 }));
        ASSERT_EQ(engine.buffers.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            ALint size = -1;
            alGetBufferi(engine.buffers[i], AL_SIZE, &size);
            EXPECT_EQ(size > 0, i == 1 || i == 4) << "voice " << i;
        }
    }
}

TEST_F(Loading, ProgressCountsArePlainDecimals)
{
    std::string description;
    for (int i = 0; i < 12; ++i)
        description += "sounds/missing" + std::to_string(i) + ".wav:false:0:false:true\n";
    testing::internal::CaptureStderr();
    load(description);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(statusTexts.size(), 2u + 12u);
    EXPECT_EQ(statusTexts[2 + 9], "10 of 12 loaded...");
    EXPECT_EQ(statusTexts[2 + 11], "12 of 12 loaded...");
}

TEST_F(Loading, StartingGainsAndStates)
{
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        writeSound(std::string("sounds/") + name + ".wav", 5.0);
    // A mix set before the load is not carried over.
    load("sounds/a.wav:true:1:false:true\n");
    engine.changeActivity(30, 0);
    load("sounds/a.wav:true:0:false:true\n"    // continuous, group 0: fades in
         "sounds/b.wav:true:1:false:true\n"    // continuous, group 1: silent
         "sounds/c.wav:false:2:false:false\n"  // continuous, group 2: silent
         "sounds/d.wav:false:0:true:false\n"   // one-shot, group 0: gain 1, not started
         "sounds/e.wav:true:1:true:false\n"    // one-shot, group 1: gain 0
         "sounds/f.wav:false:2:true:false\n");  // one-shot, group 2: gain 0

    struct Expected {
        float gain;
        ALint state;
        bool ramp;
        ALint looping;
    };
    const Expected expected[] = {
        {0.0f, AL_PLAYING, true, AL_TRUE},   {0.0f, AL_PLAYING, false, AL_TRUE},
        {0.0f, AL_PLAYING, false, AL_FALSE}, {1.0f, AL_INITIAL, false, AL_FALSE},
        {0.0f, AL_INITIAL, false, AL_FALSE}, {0.0f, AL_INITIAL, false, AL_FALSE},
    };
    ASSERT_EQ(engine.sources.size(), 6u);
    ASSERT_EQ(engine.gainRamps.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gain(i), expected[i].gain);
        EXPECT_EQ(sourceState(i), expected[i].state);
        EXPECT_EQ(engine.gainRamps[i].rampActive, expected[i].ramp);
        ALint looping = -1;
        alGetSourcei(engine.sources[i], AL_LOOPING, &looping);
        EXPECT_EQ(looping, expected[i].looping);
        ALint buffer = 0;
        alGetSourcei(engine.sources[i], AL_BUFFER, &buffer);
        EXPECT_EQ(static_cast<ALuint>(buffer), engine.buffers[i]);
        ALint size = 0;
        alGetBufferi(engine.buffers[i], AL_SIZE, &size);
        EXPECT_EQ(size, 22050 * 5 * 2);
    }
    EXPECT_EQ(engine.gainRamps[0].rampTarget, 1.0f);
    EXPECT_EQ(engine.gainRamps[0].rampDivisor, 100);
    EXPECT_TRUE(engine.oneShotsArmed);
    EXPECT_EQ(engine.lastOneShotTick, engine.tickCount);
    EXPECT_GE(engine.oneShotInterval, 100u);
    EXPECT_LE(engine.oneShotInterval, 299u);
    EXPECT_EQ(engine.oneShotIndices, (std::vector<std::uint32_t>{3, 4, 5}));
}

// Sliders that start away from 100 and 50 (positions remembered from the
// last run) give every load the mix at those positions: continuous sounds
// fade in to it, one-shots wait at it.
TEST_F(Loading, StartingGainsAreTheMixAtTheSlidersFirstPositions)
{
    const char* const description = "sounds/a.wav:true:0:false:true\n"   // continuous, group 0, follows
                                    "sounds/a.wav:false:0:false:true\n"  // continuous, group 0
                                    "sounds/a.wav:true:1:false:true\n"   // continuous, calm, follows
                                    "sounds/a.wav:false:2:false:true\n"  // continuous, busy
                                    "sounds/a.wav:true:0:true:false\n"   // one-shot, group 0, follows
                                    "sounds/a.wav:false:1:true:false\n"  // one-shot, calm
                                    "sounds/a.wav:true:2:true:false\n";  // one-shot, busy, follows
    struct Case {
        int intensity, activity;
        float gains[7];  // the mix each entry fades in to or waits at
    };
    const Case cases[] = {
        {100, 50, {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}},   // the usual start
        {40, 20, {0.4f, 1.0f, 0.24f, 0.0f, 0.4f, 0.6f, 0.0f}},  // calm 0.6, busy 0
        {70, 90, {0.7f, 1.0f, 0.0f, 0.8f, 0.7f, 0.0f, 0.56f}},  // calm 0, busy 0.8
        {0, 0, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}},
    };
    writeSound("sounds/a.wav", 5.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "starting at intensity " << c.intensity << ", activity " << c.activity);
        engine.startingIntensity = c.intensity;
        engine.startingActivity = c.activity;
        load(description);
        ASSERT_EQ(engine.sources.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            const bool continuous = i < 4;
            const float expected = c.gains[i];
            EXPECT_FLOAT_EQ(gain(i), continuous ? 0.0f : expected) << "a continuous sound starts silent";
            EXPECT_EQ(engine.gainRamps[i].rampActive, continuous && expected > 0.0f);
            if (engine.gainRamps[i].rampActive) {
                EXPECT_FLOAT_EQ(engine.gainRamps[i].rampTarget, expected);
            }
        }
        tick(1000);
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_NEAR(gain(i), c.gains[i], 1e-3) << "entry " << i << " after the fade-in";
    }
}

TEST_F(Loading, OneShotWaitComesFromTheLastOneShotsDraw)
{
    writeSound("sounds/a.wav");
    tick(4242);
    engine.random.seed(99);
    RandomDraw expected = engine.random;
    expected.next();
    const int last = expected.next();
    load("sounds/a.wav:false:0:true:false\nsounds/a.wav:false:0:true:false\n");
    EXPECT_EQ(engine.oneShotInterval, 100u + static_cast<std::uint32_t>(last % 200));
    EXPECT_EQ(engine.lastOneShotTick, 4242u);
}

TEST_F(Loading, WithoutOneShotsTheRetriggerStaysDisarmed)
{
    writeSound("sounds/a.wav");
    load("sounds/a.wav:false:0:true:false\n");
    ASSERT_TRUE(engine.oneShotsArmed);
    load("sounds/a.wav:false:0:false:true\n");
    EXPECT_FALSE(engine.oneShotsArmed);
}

TEST_F(Loading, LoadingWhilePlayingReplacesEveryVoice)
{
    writeSound("sounds/a.wav");
    writeSound("sounds/b.wav");
    load("sounds/a.wav:false:0:false:true\nsounds/b.wav:false:0:false:true\n");
    ASSERT_EQ(engine.sources.size(), 2u);
    ASSERT_EQ(sourceState(0), AL_PLAYING);

    load("sounds/b.wav:false:0:false:true\n");
    // Names may be handed out again, so count what lives.
    EXPECT_EQ(liveAudioObjects(), std::make_pair(1, 1));
    ASSERT_EQ(engine.sources.size(), 1u);
    EXPECT_EQ(sourceState(0), AL_PLAYING);
    EXPECT_EQ(engine.soundEntries.size(), 1u);
    EXPECT_EQ(engine.gainRamps.size(), 1u);
}

TEST_F(Loading, ReloadsLeaveNoAudioObjectsBehind)
{
    writeSound("sounds/a.wav");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 50; ++i)
        load("sounds/a.wav:false:0:false:true\nsounds/a.wav:false:1:true:false\nsounds/none.ogg:false:0:false:true\n");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(liveAudioObjects(), std::make_pair(3, 3));
}

TEST_F(Loading, EmptyLineTakesASilentVoice)
{
    writeSound("sounds/a.wav");
    load("sounds/a.wav:false:0:false:true\n\nsounds/a.wav:false:0:false:true\n");
    ASSERT_EQ(engine.sources.size(), 3u);
    ALint size = -1;
    alGetBufferi(engine.buffers[1], AL_SIZE, &size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(sourceState(2), AL_PLAYING);
}

TEST_F(Loading, ReleasingWhilePlayingClosesTheDevice)
{
    writeSound("sounds/a.wav", 5.0);
    load("sounds/a.wav:false:0:false:true\n");
    ASSERT_EQ(sourceState(0), AL_PLAYING);
    statusTexts.clear();
    engine.releaseVoices();
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped"}));
    EXPECT_TRUE(engine.sources.empty());
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the device is closed";
}

TEST_F(Loading, ReleasingClosesTheDeviceAfterCallsTheLibraryRefused)
{
    // Past OpenAL Soft's 256 sources the voices have no name, and every gain
    // the ramps set on them is refused; the errors are left pending.
    writeSound("sounds/a.wav");
    std::string description;
    for (int i = 0; i < 300; ++i)
        description += "sounds/a.wav:false:0:false:true\n";
    load(description);
    ASSERT_EQ(engine.sources.back(), 0u);
    tick();
    engine.releaseVoices();
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the device is closed";
}

TEST_F(Loading, TicksAfterTheReleaseOpenNoDevice)
{
    // The window lets go of the device as it closes: the engine keeps only
    // a device it opened, and only until then.
    writeSound("sounds/a.wav", 5.0);
    load("sounds/a.wav:false:0:false:true\n");
    engine.releaseVoices();
    statusTexts.clear();
    tick(3 * Engine::reopenTicks);
    EXPECT_FALSE(engine.isReopening());
    EXPECT_FALSE(engine.audioDevice.isOpen());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_TRUE(statusTexts.empty());
}

TEST_F(Loading, AnEngineGoneQuietlyTakesItsVoicesAndDevice)
{
    writeSound("sounds/a.wav", 5.0);
    engine.releaseVoices();  // the process has one device at a time
    {
        Engine other;  // no listener to tell
        other.openAudioDevice();
        other.setAmbience(parseDescription("sounds/a.wav:false:0:false:true\n"));
        other.loadAmbience();
        ASSERT_EQ(liveAudioObjects(), std::make_pair(1, 1));
    }
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}
}
