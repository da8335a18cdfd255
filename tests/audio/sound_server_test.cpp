// SPDX-License-Identifier: GPL-3.0-or-later
// The engine through a real sound server that goes away and comes back: a
// private PulseAudio daemon with a null sink, whose monitor is recorded to
// hear what the engine plays. The test is the window's timer: it ticks the
// engine every 20 ms of real time, since the server mixes in real time.
//
// OpenAL Soft picks its backend once per process, at its first call: when
// no server runs then, PulseAudio stays unusable for the rest of the
// process. So the test without a server is not the first in this file
// (ctest runs every test in a process of its own anyway).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/engine.h"
#include "audio/mix.h"
#include "catalogue/ambience.h"
#include "support/live_audio_objects.h"
#include "support/ogg_fixture.h"
#include "support/text_pattern.h"
#include "support/opened_files.h"
#include "support/pulse_server.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double pi = 3.14159265358979323846;

// One second of a 441 Hz sine at half of full scale: whole cycles, so it
// loops without a seam and its level is the same over any 100 ms.
std::string toneWav()
{
    std::vector<std::int16_t> samples(PulseServer::rate);
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int16_t>(
            std::lround(16384.0 * std::sin(2.0 * pi * 441.0 * static_cast<double>(n) / PulseServer::rate)));
    return fixture::wavPcm16(1, PulseServer::rate, samples);
}

std::string silenceWav()
{
    return fixture::wavPcm16(1, PulseServer::rate, std::vector<std::int16_t>(PulseServer::rate / 2, 0));
}

std::size_t countEntries(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// The scheduler's timing and the mix's ramps: what a reconnection must leave
// as it found it.
struct SchedulerState {
    bool playing;
    bool oneShotsArmed;
    std::uint32_t lastOneShotTick, oneShotInterval;
    bool intensityAuto, activityAuto;
    std::uint32_t lastIntensityDriftTick, intensityDriftInterval;
    std::uint32_t lastActivityDriftTick, activityDriftInterval;
    std::vector<std::pair<bool, float>> ramps;
    RandomDraw random;

    static SchedulerState of(const Engine& engine)
    {
        SchedulerState state{engine.playing,
                             engine.oneShotsArmed,
                             engine.lastOneShotTick,
                             engine.oneShotInterval,
                             engine.intensityAuto,
                             engine.activityAuto,
                             engine.lastIntensityDriftTick,
                             engine.intensityDriftInterval,
                             engine.lastActivityDriftTick,
                             engine.activityDriftInterval,
                             {},
                             engine.random};
        for (const GainRamp& ramp : engine.gainRamps)
            state.ramps.emplace_back(ramp.rampActive, ramp.rampTarget);
        return state;
    }
    bool operator==(const SchedulerState& other) const
    {
        RandomDraw mine = random, theirs = other.random;
        return playing == other.playing && oneShotsArmed == other.oneShotsArmed &&
               lastOneShotTick == other.lastOneShotTick && oneShotInterval == other.oneShotInterval &&
               intensityAuto == other.intensityAuto && activityAuto == other.activityAuto &&
               lastIntensityDriftTick == other.lastIntensityDriftTick &&
               intensityDriftInterval == other.intensityDriftInterval &&
               lastActivityDriftTick == other.lastActivityDriftTick &&
               activityDriftInterval == other.activityDriftInterval && ramps == other.ramps &&
               mine.next() == theirs.next();
    }
};

class SoundServer : public testing::Test, protected EngineListener {
protected:
    TempDir install;
    std::unique_ptr<ScopedWorkingDir> workingDir = std::make_unique<ScopedWorkingDir>(install.path());
    std::unique_ptr<PulseServer> server;
    std::unique_ptr<Engine> engine;
    std::vector<std::string> statusTexts;
    std::chrono::milliseconds longestTick{};

    void SetUp() override
    {
        const std::string missing = PulseServer::missingPrograms();
        if (!missing.empty())
            GTEST_SKIP() << "needs " << missing << " (Debian: pulseaudio, pulseaudio-utils)";
        install.write("sounds/tone.wav", toneWav());
        install.write("sounds/silence.wav", silenceWav());
        server = std::make_unique<PulseServer>(install.path() / "pulse");
        engine = std::make_unique<Engine>(static_cast<EngineListener*>(this));
        if (startsWithServer()) {
            ASSERT_TRUE(server->start()) << server->log();
            engine->openAudioDevice();
            ASSERT_TRUE(engine->audioDevice.isOpen()) << server->log();
        }
    }

    void TearDown() override
    {
        // The engine's last attempt at a device ends before it goes: a
        // frozen server is let go on, a missing one fails at once.
        if (server)
            server->thaw();
        if (engine) {
            tickUntil([&] { return !engine->isReopening(); });
            engine->releaseVoices();
            engine.reset();
        }
        // A closing left to finish alone ends before the process does, and
        // OpenAL Soft's teardown with it.
        ::tickUntil([] {}, [] { return !AudioDevice::threadsStillWaiting(); }, 60s);
    }

    virtual bool startsWithServer() const { return true; }

    void showStatus(const char* text) override { statusTexts.push_back(text); }
    void showProgress(std::size_t loaded, std::size_t total) override
    {
        statusTexts.push_back(std::to_string(loaded) + " of " + std::to_string(total) + " loaded...");
    }

    void load(const std::string& description)
    {
        engine->setAmbience(parseDescription(description));
        engine->loadAmbience();
    }

    void tick()
    {
        const auto start = Clock::now();
        engine->tick();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        longestTick = std::max(longestTick, took);
    }

    bool tickUntil(const std::function<bool()>& condition, Clock::duration timeout = 60s)
    {
        return ::tickUntil([this] { tick(); }, condition, timeout);
    }

    void tickFor(Clock::duration span)
    {
        const auto end = Clock::now() + span;
        tickUntil([&] { return Clock::now() >= end; });
    }

    bool said(const char* text) const
    {
        return std::find(statusTexts.begin(), statusTexts.end(), text) != statusTexts.end();
    }

    // The level of the recording's last 200 ms, when it holds steady: the
    // 200 ms before were within 2 % of it (or as silent).
    std::optional<double> steadyLevelNow() const
    {
        const std::size_t end = server->recordedFrames();
        const std::size_t span = PulseServer::rate / 5;
        if (end < 2 * span)
            return std::nullopt;
        const double earlier = server->level(end - 2 * span, end - span);
        const double level = server->level(end - span, end);
        if (std::abs(level - earlier) > 0.02 * level + 1e-6)
            return std::nullopt;
        return level;
    }

    // Ticks until the recording holds a steady level of sound, and returns
    // it. The recording starts with the server, so on a busy machine it can
    // hold steady silence before the first samples reach it.
    double steadyLevel()
    {
        std::optional<double> level;
        tickUntil([&] {
            level = steadyLevelNow();
            return level && *level > 0.0;
        });
        return level.value_or(-1.0);
    }

    // Ticks until the recording holds steady at `expected` (within 5 %):
    // a sound on its way up or down passes that level without staying.
    bool hears(double expected)
    {
        return tickUntil([&] {
            const std::optional<double> level = steadyLevelNow();
            return level && std::abs(*level - expected) <= 0.05 * expected;
        });
    }

    // Loads the tone (with `more` entries after it) at full gain and returns
    // its level once steady.
    double playTone(const std::string& more = "")
    {
        load("sounds/tone.wav:true:0:false:true\n" + more);
        engine->changeIntensity(100, 50);
        // The server may start the stream a moment after the device resumes:
        // the silence before that is steady too.
        std::optional<double> level;
        tickUntil([&] { return (level = steadyLevelNow()).has_value() && *level > 0.0; });
        return level.value_or(-1.0);
    }

    // The server dies; ticks until the engine says the device is lost.
    bool serverGoes()
    {
        server->kill();
        return tickUntil([&] { return said(audioDeviceLostText); });
    }

    // Another server starts; ticks until the engine says the device is back.
    bool serverComesBack()
    {
        return server->start() && tickUntil([&] { return said(audioDeviceBackText); });
    }

    float sourceGain(std::size_t index) const
    {
        ALfloat value = -1.0f;
        alGetSourcef(engine->sources.at(index), AL_GAIN, &value);
        return value;
    }
    ALint sourceState(std::size_t index) const
    {
        ALint state = 0;
        alGetSourcei(engine->sources.at(index), AL_SOURCE_STATE, &state);
        return state;
    }
    float listenerGain() const
    {
        ALfloat value = -1.0f;
        alGetListenerf(AL_GAIN, &value);
        return value;
    }
};

TEST_F(SoundServer, ToneComesBackAsItWasAfterTheServerIsKilledAndAnotherStarts)
{
    // Voice 0 the tone, following intensity; voice 1 silent, fading in (its
    // ramp runs on through the outage); voice 2 a one-shot.
    load("sounds/tone.wav:true:0:false:true\n"
         "sounds/silence.wav:false:0:false:true\n"
         "sounds/silence.wav:false:0:true:false\n");
    engine->setMasterVolume(70);
    engine->changeIntensity(60, 50);
    engine->setActivityAuto(true);
    ASSERT_EQ(sourceGain(0), sliderValue(60));
    const double before = steadyLevel();
    ASSERT_GT(before, 0.01) << "the tone is heard before the server goes";

    // Nothing falls due while the server is away, so the timing must come
    // back exactly as it was.
    engine->oneShotInterval = engine->activityDriftInterval = 1000000;
    // A slow fade of the silent voice, from nothing.
    engine->setVoiceGain(1, 0.0f);
    engine->startGainRamp(1, 1.0f, 1000);
    const SchedulerState timing = SchedulerState::of(*engine);
    const std::uint32_t rampTick = engine->tickCount;
    statusTexts.clear();

    ASSERT_TRUE(serverGoes());
    EXPECT_FALSE(engine->audioDevice.isOpen());
    EXPECT_TRUE(engine->sources.empty());
    tickFor(1s);
    ASSERT_TRUE(serverComesBack()) << server->log();

    EXPECT_EQ(statusTexts, (std::vector<std::string>{audioDeviceLostText, "1 of 3 loaded...", "2 of 3 loaded...",
                                                     "3 of 3 loaded...", audioDeviceBackText}));
    EXPECT_TRUE(SchedulerState::of(*engine) == timing) << "playing, auto, one-shot, drift and ramps as they were";
    ASSERT_EQ(engine->sources.size(), 3u);
    EXPECT_EQ(listenerGain(), sliderValue(70));
    EXPECT_EQ(sourceGain(0), sliderValue(60));
    // The fade-in went on through the outage: one step a tick.
    float expectedRamp = 0.0f;
    for (std::uint32_t t = rampTick; t != engine->tickCount; ++t)
        expectedRamp = rampStep(expectedRamp, 1.0f, 1000);
    EXPECT_GT(expectedRamp, 0.0f);
    EXPECT_EQ(sourceGain(1), expectedRamp);
    EXPECT_EQ(sourceState(0), AL_PLAYING);
    EXPECT_EQ(sourceState(1), AL_PLAYING);
    EXPECT_NE(sourceState(2), AL_PLAYING) << "a one-shot waits for its turn";

    EXPECT_TRUE(hears(before)) << "heard " << server->recentLevel(200ms) << ", before " << before;
}

TEST_F(SoundServer, StopDuringTheOutageStaysStoppedAndPlayStillWorks)
{
    const double before = playTone();
    ASSERT_GT(before, 0.01);

    ASSERT_TRUE(serverGoes());
    engine->stop();
    EXPECT_EQ(statusTexts.back(), "Stopped");
    ASSERT_TRUE(serverComesBack()) << server->log();

    const std::size_t back = server->recordedFrames();
    tickFor(1s);
    EXPECT_EQ(server->level(back, server->recordedFrames()), 0.0) << "nothing sounds";
    EXPECT_NE(sourceState(0), AL_PLAYING);
    EXPECT_FALSE(engine->playing);

    EXPECT_EQ(engine->play(), PlayResult::Started);
    EXPECT_TRUE(hears(before)) << "heard " << server->recentLevel(200ms) << ", before " << before;
}

TEST_F(SoundServer, APlayingAmbienceOfNoSoundsKeepsTheNewDevicePaused)
{
    load("// no sounds\n");
    ASSERT_TRUE(engine->playing);
    ASSERT_TRUE(engine->audioDevice.isPaused());
    ASSERT_TRUE(serverGoes());
    ASSERT_TRUE(serverComesBack()) << server->log();
    EXPECT_TRUE(engine->playing);
    EXPECT_TRUE(engine->audioDevice.isPaused()) << "the new device mixes silence";
    // Read back from the device: its mixer stands.
    const std::optional<std::int64_t> clock = engine->audioDevice.mixerClock();
    ASSERT_TRUE(clock);
    tickFor(300ms);
    EXPECT_EQ(engine->audioDevice.mixerClock(), clock);
}

TEST_F(SoundServer, ChoiceAndControlsDuringTheOutageTakeEffectWhenTheDeviceIsBack)
{
    const double full = playTone();
    ASSERT_GT(full, 0.01);

    ASSERT_TRUE(serverGoes());
    statusTexts.clear();
    load("sounds/silence.wav:false:0:false:true\nsounds/tone.wav:true:0:false:true\n");
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped", "Loading Audio Data, please wait...",
                                                     "1 of 2 loaded...", "2 of 2 loaded...", audioDeviceLostText}))
        << "the load's last word is that there is no device";
    EXPECT_TRUE(engine->loaded);
    EXPECT_TRUE(engine->playing);
    EXPECT_TRUE(engine->sources.empty());
    EXPECT_EQ(engine->gainRamps.size(), 2u);
    engine->changeIntensity(50, 50);
    engine->setMasterVolume(40);
    EXPECT_EQ(engine->getVoiceGain(1), sliderValue(50));

    ASSERT_TRUE(serverComesBack()) << server->log();
    ASSERT_EQ(engine->sources.size(), 2u);
    EXPECT_EQ(sourceGain(1), sliderValue(50));
    EXPECT_EQ(listenerGain(), sliderValue(40));
    const double expected = full * 0.5 * 0.4;
    EXPECT_TRUE(hears(expected)) << "heard " << server->recentLevel(200ms) << ", expected " << expected;
}

TEST_F(SoundServer, AStreamedToneIsHeardThroughStopPlayANewLoadAndTheServersLossAndReturn)
{
    // Every sound streamed from its file: the tone plays from a queue that
    // the engine's thread refills while the test only ticks.
    engine->streamThresholdBytes = 0;
    const double before = playTone("sounds/silence.wav:false:0:true:false\n");
    ASSERT_GT(before, 0.01);
    ASSERT_EQ(engine->voiceStreams().count(), 2u) << "not streamed";
    const int queue = streamBufferCount;
    EXPECT_EQ(liveAudioObjects(), std::make_pair(2, 2 + 2 * queue));
    // Longer than the queue holds: it is fed as it plays, and loops.
    tickFor(5s);
    EXPECT_TRUE(hears(before)) << "heard " << server->recentLevel(200ms) << ", before " << before;

    engine->stop();
    tickFor(500ms);
    EXPECT_EQ(server->recentLevel(200ms), 0.0) << "heard after Stop";
    ASSERT_EQ(engine->play(), PlayResult::Started);
    EXPECT_TRUE(hears(before)) << "heard " << server->recentLevel(200ms) << ", before " << before;

    load("sounds/tone.wav:true:0:false:true\nsounds/silence.wav:false:0:true:false\n");
    engine->changeIntensity(100, 50);
    EXPECT_EQ(engine->voiceStreams().count(), 2u);
    EXPECT_EQ(liveAudioObjects(), std::make_pair(2, 2 + 2 * queue)) << "the last load's queues were left behind";
    EXPECT_TRUE(hears(before)) << "heard " << server->recentLevel(200ms) << ", before " << before;

    ASSERT_TRUE(serverGoes());
    EXPECT_EQ(engine->voiceStreams().count(), 0u) << "the streams went with the device";
    tickFor(1s);
    ASSERT_TRUE(serverComesBack()) << server->log();
    EXPECT_EQ(engine->voiceStreams().count(), 2u);
    EXPECT_EQ(liveAudioObjects(), std::make_pair(2, 2 + 2 * queue));
    EXPECT_TRUE(hears(before)) << "heard " << server->recentLevel(200ms) << ", before " << before;
    tickFor(4s);
    EXPECT_TRUE(hears(before)) << "heard " << server->recentLevel(200ms) << ", before " << before;
}

struct FrozenCase {
    const char* name;
    bool replaced;  // killed and replaced by another server, or let go on
    bool streamed = false;  // the tone streamed from its file
};

class FrozenServer : public SoundServer, public testing::WithParamInterface<FrozenCase> {};

TEST_P(FrozenServer, IsGivenUpWithoutHoldingTheTicksAndTheToneComesBack)
{
    if (GetParam().streamed)
        engine->streamThresholdBytes = 0;
    const double before = playTone();
    EXPECT_EQ(engine->voiceStreams().count(), GetParam().streamed ? 1u : 0u);
    ASSERT_GT(before, 0.01);
    statusTexts.clear();
    longestTick = {};

    server->freeze();
    const auto frozen = Clock::now();
    ASSERT_TRUE(tickUntil([&] { return said(audioDeviceLostText); }));
    EXPECT_GE(Clock::now() - frozen, MixerWatch::stallTime) << "a server is given a few seconds";
    // The server stays frozen a while: the closing of its device waits on
    // its thread, and the ticks go on meanwhile.
    tickFor(3s);
    EXPECT_TRUE(engine->isReopening());
    EXPECT_FALSE(engine->audioDevice.isOpen());
    // A closing or opening on a frozen server waits some 30 s; no tick may
    // wait on one.
    EXPECT_LT(longestTick, 5s) << "the longest tick took " << longestTick.count() << " ms";

    if (GetParam().replaced) {
        server->kill();
        ASSERT_TRUE(server->start()) << server->log();
    } else {
        server->thaw();
    }
    ASSERT_TRUE(tickUntil([&] { return said(audioDeviceBackText); })) << server->log();
    EXPECT_EQ(statusTexts.back(), audioDeviceBackText);
    EXPECT_LT(longestTick, 5s) << "the longest tick took " << longestTick.count() << " ms";
    EXPECT_EQ(engine->voiceStreams().count(), GetParam().streamed ? 1u : 0u);
    EXPECT_TRUE(hears(before)) << "heard " << server->recentLevel(200ms) << ", before " << before;
}

INSTANTIATE_TEST_SUITE_P(SoundServer, FrozenServer,
                         testing::Values(FrozenCase{"ThenThawed", false}, FrozenCase{"ThenReplaced", true},
                                         FrozenCase{"StreamedThenThawed", false, true}),
                         [](const testing::TestParamInfo<FrozenCase>& info) { return info.param.name; });

// What a person does when the sound suddenly stops, in the first seconds of
// a freeze, before the engine gives the device up: each call answers at once
// (a pause, resume or closing on the frozen server would wait some 30 s).
enum class Close { Never, AtOnce, OnceGivenUp };

struct FirstSecondsCase {
    const char* name;
    bool stop;   // Stop right after the freeze (or the sleep timer's end, which stops as Stop does)
    bool play;   // then Play
    Close close;
    bool bySleepTimer = false;
};

void PrintTo(const FirstSecondsCase& c, std::ostream* out)
{
    *out << c.name;
}

class FirstSecondsOfAFreeze : public SoundServer, public testing::WithParamInterface<FirstSecondsCase> {
protected:
    static constexpr std::chrono::milliseconds atOnce = 3s;  // far below the server's 30 s

    template <class Action>
    std::chrono::milliseconds timed(Action action)
    {
        const auto start = Clock::now();
        action();
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }
};

TEST_P(FirstSecondsOfAFreeze, NoCallWaitsOnTheServer)
{
    const FirstSecondsCase& c = GetParam();
    const double before = playTone();
    ASSERT_GT(before, 0.01);
    statusTexts.clear();
    longestTick = {};

    if (c.bySleepTimer)
        engine->startSleepTimer(1);
    server->freeze();
    if (c.stop) {
        EXPECT_LT(timed([&] { c.bySleepTimer ? tick() : engine->stop(); }).count(), atOnce.count()) << "ms for Stop";
        EXPECT_FALSE(engine->playing);
        EXPECT_EQ(statusTexts.back(), "Stopped");
    }
    if (c.play) {
        EXPECT_LT(timed([&] { EXPECT_EQ(engine->play(), PlayResult::Started); }).count(), atOnce.count())
            << "ms for Play";
    }
    if (c.close == Close::OnceGivenUp) {
        // The closing and the next opening now wait on the server, on a thread of their own.
        ASSERT_TRUE(tickUntil([&] { return said(audioDeviceLostText); }));
        ASSERT_TRUE(engine->isReopening());
    }
    if (c.close != Close::Never) {
        EXPECT_LT(timed([&] { engine->releaseVoices(); }).count(), atOnce.count()) << "ms for the release";
        EXPECT_FALSE(engine->audioDevice.isOpen());
        EXPECT_EQ(alcGetCurrentContext(), nullptr);
        EXPECT_LT(timed([&] { engine.reset(); }).count(), atOnce.count()) << "ms for the engine's end";
        return;
    }

    // An unanswered pause or resume is a frozen server too: the device is
    // given up, and comes back with the server.
    ASSERT_TRUE(tickUntil([&] { return said(audioDeviceLostText); }));
    EXPECT_LT(longestTick.count(), atOnce.count()) << "ms for the longest tick";
    server->thaw();
    ASSERT_TRUE(tickUntil([&] { return said(audioDeviceBackText); })) << server->log();
    EXPECT_LT(longestTick.count(), atOnce.count()) << "ms for the longest tick";
    if (!c.play) {
        const std::size_t back = server->recordedFrames();
        tickFor(1s);
        EXPECT_EQ(server->level(back, server->recordedFrames()), 0.0) << "stopped, yet something sounds";
        EXPECT_TRUE(engine->audioDevice.isPaused());
        EXPECT_EQ(engine->play(), PlayResult::Started);
    }
    EXPECT_TRUE(hears(before)) << "heard " << server->recentLevel(200ms) << ", before " << before;
}

INSTANTIATE_TEST_SUITE_P(SoundServer, FirstSecondsOfAFreeze,
                         testing::Values(FirstSecondsCase{"Stop", true, false, Close::Never},
                                         FirstSecondsCase{"StopThenPlay", true, true, Close::Never},
                                         FirstSecondsCase{"SleepTimerEnds", true, false, Close::Never, true},
                                         FirstSecondsCase{"Close", false, false, Close::AtOnce},
                                         FirstSecondsCase{"StopThenClose", true, false, Close::AtOnce},
                                         FirstSecondsCase{"CloseOnceGivenUp", false, false, Close::OnceGivenUp}),
                         [](const testing::TestParamInfo<FirstSecondsCase>& info) { return info.param.name; });

TEST_F(SoundServer, TenReconnectionsLeaveNoVoiceBufferDeviceOrThreadBehind)
{
    const double before = playTone("sounds/silence.wav:false:0:true:false\n");
    ASSERT_GT(before, 0.01);

    // The first reconnection sets up what stays for the process's life (the
    // pulse client's own threads and files); every later one adds nothing.
    std::size_t files = 0, threads = 0;
    for (int round = 0; round < 10; ++round) {
        statusTexts.clear();
        ASSERT_TRUE(serverGoes()) << "round " << round;
        ASSERT_TRUE(serverComesBack()) << "round " << round << "\n" << server->log();
        EXPECT_EQ(liveAudioObjects(), std::make_pair(2, 2)) << "round " << round;
        EXPECT_FALSE(engine->isReopening());
        if (round == 0) {
            files = countEntries("/proc/self/fd");
            threads = countEntries("/proc/self/task");
        } else {
            EXPECT_EQ(countEntries("/proc/self/fd"), files) << "round " << round;
            EXPECT_EQ(countEntries("/proc/self/task"), threads) << "round " << round;
        }
    }
    EXPECT_TRUE(hears(before)) << "heard " << server->recentLevel(200ms) << ", before " << before;
}

// Not the first in the file: see the top.
class NoServerAtStart : public SoundServer {
protected:
    bool startsWithServer() const override { return false; }
};

// Without a device there are no voices to fill: a load reads no sound file
// (an Ogg Vorbis one would be decoded on a worker; a device that comes later
// gets them read then).
TEST_F(NoServerAtStart, ALoadReadsNoSoundFile)
{
    install.write("sounds/tone.ogg", fixture::oggVorbisTones(2, PulseServer::rate, PulseServer::rate));
    OpenedFiles opened(install.path() / "sounds");
    engine->openAudioDevice();
    ASSERT_FALSE(engine->audioDevice.isOpen());
    load("sounds/tone.ogg:true:0:false:true\nsounds/tone.wav:false:0:false:true\n");
    tickFor(300ms);
    EXPECT_TRUE(engine->loaded);
    EXPECT_EQ(opened.names(), std::set<std::string>{}) << "read without a device";
    // The watch sees a worker's reading.
    DecodeWorkers({(install.path() / "sounds/tone.ogg").string()}, 1).next();
    EXPECT_EQ(opened.names(), std::set<std::string>{"tone.ogg"});
}

TEST_F(NoServerAtStart, SaysSoAndLoadsWithoutPlaying)
{
    engine->openAudioDevice();
    EXPECT_FALSE(engine->audioDevice.isOpen());
    EXPECT_TRUE(statusTexts.empty()) << "said at the next tick, when the window can show it";
    tick();
    EXPECT_EQ(statusTexts, (std::vector<std::string>{noAudioDeviceText}));

    statusTexts.clear();
    load("sounds/tone.wav:true:0:false:true\nsounds/silence.wav:false:0:true:false\n");
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"Stopped", "Loading Audio Data, please wait...",
                                                     "1 of 2 loaded...", "2 of 2 loaded...", noAudioDeviceText}));
    EXPECT_TRUE(engine->playing);
    EXPECT_TRUE(engine->sources.empty());
    engine->changeIntensity(30, 50);
    engine->setMasterVolume(20);
    EXPECT_EQ(engine->getVoiceGain(0), sliderValue(30));
    EXPECT_EQ(engine->masterPosition, 20);

    // The attempts to open a device go on, each a while after the last,
    // and fail without a word on the status line.
    statusTexts.clear();
    tickFor(2s);
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_FALSE(engine->audioDevice.isOpen());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

// Standard error into a file for the life of the object.
class CapturedStandardError {
public:
    explicit CapturedStandardError(const std::filesystem::path& file) : file(file)
    {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int into = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(into, STDERR_FILENO);
        close(into);
    }
    ~CapturedStandardError() { restore(); }

    // Every line written meanwhile, with how often.
    std::map<std::string, int> lines()
    {
        restore();
        std::map<std::string, int> counted;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            ++counted[line];
        return counted;
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        saved = -1;
    }

    std::filesystem::path file;
    int saved = -1;
};

// No sound server and no sound card: OpenAL Soft's own order of backends
// (PulseAudio, then ALSA), and ALSA with a configuration of no device. Each
// attempt to open an output fails, and makes ALSA write its lines again.
TEST(NoAudioOutputAtAll, AttemptsThinOutAndAlsaSaysEachLineOnce)
{
    TempDir dir;
    const PulseServer none(dir.path() / "pulse");  // its environment, without a daemon
    unsetenv("ALSOFT_DRIVERS");
    setenv("ALSA_CONFIG_PATH", dir.write("alsa.conf", "").c_str(), 1);
    CapturedStandardError captured(dir.path() / "stderr.txt");

    Engine engine;
    engine.openAudioDevice();
    ASSERT_FALSE(engine.audioDevice.isOpen());
    // The ticks from an attempt's failure to the next attempt.
    std::vector<std::uint32_t> waits;
    std::uint32_t failedAt = engine.tickCount;
    bool attempting = false;
    const auto deadline = Clock::now() + 60s;
    while (waits.size() < 8 && Clock::now() < deadline) {
        engine.tick();
        if (engine.isReopening() && !attempting)
            waits.push_back(engine.tickCount - failedAt);
        else if (!engine.isReopening() && attempting)
            failedAt = engine.tickCount;
        attempting = engine.isReopening();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(engine.audioDevice.isOpen());
    engine.releaseVoices();
    EXPECT_EQ(waits, (std::vector<std::uint32_t>{10, 20, 40, 80, 100, 100, 100, 100}))
        << "each wait twice the one before, up to 10 s";

    const std::map<std::string, int> said = captured.lines();
    int alsaLines = 0;
    for (const auto& [line, times] : said) {
        if (line.rfind("ALSA lib ", 0) == 0) {
            ++alsaLines;
            EXPECT_EQ(times, 1) << line;
        }
    }
    EXPECT_GE(alsaLines, 1) << "ALSA said nothing: the test shows nothing";
    // Worded as ALSA's own handler words them.
    const TextPattern alsaWording(R"(ALSA lib [a-z_]+\.c:[0-9]+:\([a-z_]+\) Unknown PCM default)");
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [&](const auto& line) { return alsaWording.matchesWhole(line.first); }));
}

} // namespace
