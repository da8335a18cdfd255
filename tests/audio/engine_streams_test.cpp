// SPDX-License-Identifier: GPL-3.0-or-later
// Streamed voices on OpenAL Soft's loopback device, rendered as
// quenvale-render renders a session (a block of 100 ms mixed, then a tick):
// a sound streamed from its file sounds sample for sample as the same sound
// held whole in its voice's buffer, through loops, one-shots, Stop and Play,
// a new load and the sleep timer; and hours of it leave memory and open
// files where they were.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sndfile.h>

#include "audio/engine.h"
#include "catalogue/ambience.h"
#include "support/live_audio_objects.h"
#include "support/process_usage.h"
#include "support/ogg_fixture.h"
#include "support/sound_fixture.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUENVALE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENVALE_UNDER_ASAN 1
#endif
#endif

namespace {

// What a test does at a block of a session: the engine, and the block's
// number (0 is the first block after the load).
using Actions = std::function<void(Engine&, int block)>;

struct Session {
    std::vector<float> samples;   // the whole mix, stereo
    std::size_t streamed = 0;     // voices streamed after the load
    std::vector<std::uint32_t> retriggers;  // ticks at which a one-shot was drawn
};

class StreamedVoices : public testing::Test {
protected:
    TempDir install;
    ScopedWorkingDir workingDir{install.path()};

    // Loads `description` on a fresh engine and loopback device at `rate`
    // and renders `blocks` blocks of 100 ms, a tick after each.
    Session render(const std::string& description, std::uint64_t streamAbove, int blocks, int rate = 22050,
                   const Actions& actions = {})
    {
        Session session;
        Engine engine;
        if (!engine.audioDevice.openLoopback(rate)) {
            ADD_FAILURE() << "no loopback device";
            return session;
        }
        engine.streamThresholdBytes = streamAbove;
        engine.random.seed(99);
        engine.setAmbience(parseDescription(description));
        engine.loadAmbience();
        session.streamed = engine.voiceStreams().count();
        const int frames = rate / 10;
        std::vector<float> block(2 * static_cast<std::size_t>(frames));
        session.samples.reserve(block.size() * static_cast<std::size_t>(blocks));
        for (int b = 0; b < blocks; ++b) {
            engine.render(block.data(), frames);
            session.samples.insert(session.samples.end(), block.begin(), block.end());
            const std::uint32_t last = engine.lastOneShotTick;
            engine.tick();
            if (engine.oneShotsArmed && engine.lastOneShotTick != last && engine.lastOneShotTick == engine.tickCount)
                session.retriggers.push_back(engine.tickCount);
            if (actions)
                actions(engine, b);
        }
        engine.releaseVoices();
        return session;
    }

    static double rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
    {
        double sum = 0.0;
        for (std::size_t i = from; i < to && i < samples.size(); ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, to - from)));
    }

    // Where the two renders first differ, for the message.
    static std::string firstDifference(const std::vector<float>& a, const std::vector<float>& b, int rate)
    {
        const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        if (at.first == a.end() && at.second == b.end())
            return "none";
        const auto index = static_cast<std::size_t>(at.first - a.begin());
        char text[128];
        std::snprintf(text, sizeof text, "at %.4f s (sample %zu of %zu / %zu)", static_cast<double>(index / 2) / rate,
                      index, a.size(), b.size());
        return text;
    }

    // A mono sound of `frames` frames: a rising and falling pitch, so that
    // every stretch of it differs from every other.
    std::string sweep(int rate, long frames)
    {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
        double phase = 0.0;
        for (long n = 0; n < frames; ++n) {
            const double hz = 300.0 + 200.0 * std::sin(6.283185307 * static_cast<double>(n) / static_cast<double>(frames));
            phase += 6.283185307 * hz / rate;
            samples[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(phase)));
        }
        return fixture::wavPcm16(1, static_cast<std::uint32_t>(rate), samples);
    }
};

TEST_F(StreamedVoices, ALoopPlaysSampleForSampleAsTheSoundHeldWhole)
{
    // Lengths that are no multiple of a queue buffer (a quarter of a
    // second), in formats read by both decoders, some resampled by the mix;
    // each rendered for many times its length and the queue's.
    const int rate = 22050;
    ASSERT_NE(12345 % streamBufferFrames(rate), 0);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"sweep.wav", sweep(rate, 12345)},
        {"short.wav", sweep(rate, 1001)},  // shorter than one buffer: several loops in each
        {"tones.ogg", fixture::oggVorbisTones(2, rate, 17777)},
        {"faster.flac", fixture::soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 44100, fixture::tones(2, 44100, 30001))},
        {"slower.ogg", fixture::oggVorbisTones(1, 16000, 9999)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install.write(std::string("sounds/") + c.name, c.bytes);
        // A continuous looping sound of group 0, which fades in over the ticks.
        const std::string description = std::string("sounds/") + c.name + ":false:0:false:true\n";
        const Actions none;
        const Session whole = render(description, UINT64_MAX, 200, rate, none);
        const Session streamed = render(description, 0, 200, rate, none);
        EXPECT_EQ(whole.streamed, 0u);
        ASSERT_EQ(streamed.streamed, 1u) << "the sound was not streamed";
        ASSERT_EQ(streamed.samples.size(), whole.samples.size());
        EXPECT_GT(rms(whole.samples, whole.samples.size() - 2 * rate, whole.samples.size()), 0.01)
            << "nothing is heard after 20 s: nothing to compare";
        EXPECT_TRUE(streamed.samples == whole.samples)
            << "the streamed loop differs " << firstDifference(streamed.samples, whole.samples, rate);
    }
}

TEST_F(StreamedVoices, ToEverythingAboveAStreamedVoiceIsAVoiceLikeAnyOther)
{
    // A looping sound, a short one-shot and one longer than the queue, each
    // streamed, against the same held whole: the same mix through the fade-in,
    // the draws of the one-shots, Stop and Play, the sliders and their drifts,
    // a new load and the sleep timer's wind-down.
    const int rate = 22050;
    install.write("sounds/loop.wav", sweep(rate, 23456));
    install.write("sounds/shot.ogg", fixture::oggVorbisTones(1, rate, 20000));
    install.write("sounds/long.flac", fixture::soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, rate,
                                                         fixture::tones(2, rate, 5 * rate)));
    const std::string description = "sounds/loop.wav:true:0:false:true\n"
                                    "sounds/shot.ogg:false:0:true:false\n"
                                    "sounds/long.flac:true:0:true:false\n"
                                    "sounds/loop.wav:false:2:false:true\n";
    const Actions actions = [](Engine& engine, int block) {
        switch (block) {
        case 600: engine.stop(); break;
        case 650: engine.play(); break;
        case 700: engine.changeActivity(100, 80); break;
        case 750: engine.setIntensityAuto(true); engine.setActivityAuto(true); break;
        case 1500: engine.loadAmbience(); break;
        case 1700: engine.startSleepTimer(900); break;
        default: break;
        }
    };
    const int blocks = 2800;
    const Session whole = render(description, UINT64_MAX, blocks, rate, actions);
    const Session streamed = render(description, 0, blocks, rate, actions);
    ASSERT_EQ(streamed.streamed, 4u);
    EXPECT_GE(whole.retriggers.size(), 5u) << "too few one-shot draws to compare";
    EXPECT_EQ(streamed.retriggers, whole.retriggers);
    ASSERT_EQ(streamed.samples.size(), whole.samples.size());
    EXPECT_GT(rms(whole.samples, 0, whole.samples.size()), 0.01);
    EXPECT_TRUE(streamed.samples == whole.samples)
        << "the streamed session differs " << firstDifference(streamed.samples, whole.samples, rate);
}

TEST_F(StreamedVoices, AStreamedOneShotPlaysOncePerDraw)
{
    // One one-shot of 1.5 s, alone: each draw is heard once, from its start
    // to its end, and then silence until the next.
    const int rate = 22050;
    const long length = 3 * rate / 2;
    install.write("sounds/shot.wav", sweep(rate, length));
    const Session session = render("sounds/shot.wav:false:0:true:false\n", 0, 3000, rate);
    ASSERT_EQ(session.streamed, 1u);
    ASSERT_GE(session.retriggers.size(), 5u);
    // Sounding stretches of the mix, in frames: one per draw, each as long
    // as the sound.
    const std::size_t frames = session.samples.size() / 2;
    std::vector<std::pair<std::size_t, std::size_t>> sounding;
    const std::size_t window = 441;  // 20 ms
    for (std::size_t at = 0; at + window <= frames; at += window) {
        const bool loud = rms(session.samples, 2 * at, 2 * (at + window)) > 0.01;
        if (loud && (sounding.empty() || sounding.back().second != at))
            sounding.push_back({at, at + window});
        else if (loud)
            sounding.back().second = at + window;
    }
    ASSERT_EQ(sounding.size(), session.retriggers.size()) << "not one sound per draw";
    for (std::size_t i = 0; i < sounding.size(); ++i) {
        SCOPED_TRACE(i);
        // A draw at tick t starts the sound at the start of block t.
        const std::size_t drawn = static_cast<std::size_t>(session.retriggers[i]) * (rate / 10);
        EXPECT_NEAR(static_cast<double>(sounding[i].first), static_cast<double>(drawn), window);
        EXPECT_NEAR(static_cast<double>(sounding[i].second - sounding[i].first), static_cast<double>(length),
                    2.0 * window);
    }
}

TEST_F(StreamedVoices, TenHoursOfStreamsLeaveMemoryAndOpenFilesAsTheyWere)
{
    // Ten hours of a session at 8 kHz (few samples to mix, every stream
    // starting over thousands of times): loops in both decoders, a one-shot,
    // drifts, and a Stop and Play every hour.
    const int rate = 8000;
    install.write("sounds/loop.ogg", fixture::oggVorbisTones(2, rate, 5 * rate + 7));
    install.write("sounds/loop.flac", fixture::soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, rate,
                                                         fixture::tones(1, rate, 3 * rate + 1)));
    install.write("sounds/shot.wav", sweep(rate, rate));
    Engine engine;
    ASSERT_TRUE(engine.audioDevice.openLoopback(rate));
    engine.streamThresholdBytes = 0;
    engine.setAmbience(parseDescription("sounds/loop.ogg:true:0:false:true\nsounds/loop.flac:false:1:false:true\n"
                                        "sounds/shot.wav:false:0:true:false\n"));
    engine.loadAmbience();
    ASSERT_EQ(engine.voiceStreams().count(), 3u);
    engine.setIntensityAuto(true);
    engine.setActivityAuto(true);

    const int frames = rate / 10;
    std::vector<float> block(2 * static_cast<std::size_t>(frames));
    const int hour = 36000;  // blocks
    long memoryAfterOneHour = 0;
    std::size_t filesAfterOneHour = 0;
    double heard = 0.0;
    for (int b = 1; b <= 10 * hour; ++b) {
        engine.render(block.data(), frames);
        engine.tick();
        if (b % hour == hour / 2) {
            engine.stop();
            engine.play();
        }
        if (b % hour == hour - 1)
            heard = std::max(heard, static_cast<double>(*std::max_element(block.begin(), block.end())));
        if (b == hour) {
            memoryAfterOneHour = residentKiB();
            filesAfterOneHour = openDescriptors();
        }
    }
    const long memory = residentKiB();
    std::printf("resident %ld KiB after one hour, %ld KiB after ten; %zu open files\n", memoryAfterOneHour, memory,
                openDescriptors());
    EXPECT_GT(heard, 0.01) << "nothing heard";
    EXPECT_EQ(openDescriptors(), filesAfterOneHour);
    // A few MiB for the allocator's moods; a leak per loop would be far more.
    // AddressSanitizer holds freed memory back for a while, and finds
    // leaks itself.
#ifndef QUENVALE_UNDER_ASAN
    EXPECT_LT(memory - memoryAfterOneHour, 4096);
#endif
    EXPECT_EQ(engine.voiceStreams().count(), 3u);
    // An ambience of no sounds takes the voices and their queues away.
    engine.setAmbience({});
    engine.loadAmbience();
    EXPECT_EQ(engine.voiceStreams().count(), 0u);
    EXPECT_EQ(liveAudioObjects(), std::make_pair(0, 0)) << "a stream's buffers were left behind";
    engine.releaseVoices();
}

} // namespace
