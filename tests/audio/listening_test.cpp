// Listens to the player: OpenAL Soft's wave writer renders the window's real
// output into a file (see listening.cmake), and the test reads the file back
// to hear the fade-in, Stop, Play and the master volume.
#include <gtest/gtest.h>

#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/slider.h>

#include "ui/ambience_fixture.h"
#include "support/wave_recording.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint32_t toneRate = 44100;
constexpr double toneHz = 441.0;  // a period of exactly 100 frames
constexpr double toneAmplitude = 0.5;
constexpr double pi = 3.14159265358979323846;

// Two seconds of a 441 Hz sine: a whole number of cycles, so it loops
// without a seam.
std::string sineWav()
{
    std::vector<std::int16_t> samples(2 * toneRate);
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<std::int16_t>(std::lround(
            32767.0 * toneAmplitude * std::sin(2.0 * pi * toneHz * static_cast<double>(n) / toneRate)));
    return fixture::wavPcm16(1, toneRate, samples);
}

// What the window did at one scheduler tick, read back from OpenAL.
struct TickRecord {
    Clock::time_point at;
    std::uint32_t ticks;  // since the ambience was chosen
    float gain;
};

// A steady stretch of the output: frames [begin, begin + length) over which
// the level stays the same.
struct Plateau {
    long begin;
    long length;
    double level;  // RMS
};

bool isSilent(const Plateau& p) { return p.level < 1e-5; }

// The steady stretches of a recording of one tone: the level is the RMS
// over one period of the tone, exact whatever the phase, and a stretch is a
// run of at least `minFrames` frames over which it stays within 0.2 % (or
// below 1e-5: silence). The transitions between stretches are left out.
std::vector<Plateau> plateaus(const Recording& heard, long period, long minFrames)
{
    std::vector<Plateau> out;
    const long frames = static_cast<long>(heard.power.size());
    if (frames < period)
        return out;
    std::vector<double> sums(heard.power.size() + 1, 0.0);
    for (std::size_t n = 0; n < heard.power.size(); ++n)
        sums[n + 1] = sums[n] + heard.power[n];
    auto level = [&](long n) {
        const auto at = static_cast<std::size_t>(n);
        return std::sqrt(std::max(0.0, (sums[at + static_cast<std::size_t>(period)] - sums[at]) / period));
    };
    auto same = [](double value, double reference) {
        return std::abs(value - reference) <= 0.002 * reference + 1e-5;
    };
    const long last = frames - period;
    long start = 0;
    double reference = level(0);
    auto close = [&](long end) {
        if (end - start < minFrames)
            return;
        const double middle = level((start + end) / 2);
        if (!out.empty() && same(middle, out.back().level))
            out.back().length = end - out.back().begin;
        else
            out.push_back({start, end - start, middle});
    };
    for (long n = 1; n <= last; ++n) {
        const double value = level(n);
        if (!same(value, reference)) {
            close(n);
            start = n;
            reference = value;
        }
    }
    close(last + 1);
    return out;
}

double fadeIn(double ticks) { return 1.0 - std::pow(0.99, ticks); }

class Listening : public AmbienceTest {
protected:
    std::uint32_t chosenAtTick = 0;

    // Waits for the window's own timer to tick once more.
    TickRecord nextTick()
    {
        const std::uint32_t before = window->engine.tickCount;
        EXPECT_TRUE(waitFor([&] { return window->engine.tickCount != before; }, 2s)) << "the timer stopped";
        return {Clock::now(), window->engine.tickCount - chosenAtTick, gain(0)};
    }

    void holdFor(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            nextTick();
    }
};

TEST_F(Listening, FadeInStopPlayAndMasterVolumeAsHeard)
{
    const std::string wavePath = configuredWaveFile();
    ASSERT_FALSE(wavePath.empty())
        << "ALSOFT_CONF must name an OpenAL Soft configuration with a [wave] file= line";
    ASSERT_EQ(std::getenv("ALSOFT_DRIVERS"), nullptr)
        << "ALSOFT_DRIVERS would override the configuration's drivers=wave";
    std::remove(wavePath.c_str());

    install.write("sounds/tone.wav", sineWav());
    writeAmbiences({{"tone.txt", "sounds/tone.wav:true:0:false:true\n"}, {"gone.txt", ""}});
    std::filesystem::remove(install.path() / "data/gone.txt");
    writeStandardPictures();
    openWindow();  // with its own 100 ms timer running

    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    ASSERT_NE(device, nullptr) << "the window opened no audio device";
    // The device's full name: its plain specifier only reads "OpenAL Soft".
    ASSERT_STREQ(alcGetString(device, ALC_ALL_DEVICES_SPECIFIER), "Wave File Writer");

    // The fade-in: the real timer drives the ramp; every tick is recorded
    // with the gain OpenAL reports afterwards.
    choose(0);
    chosenAtTick = window->engine.tickCount;
    ASSERT_EQ(window->engine.sources.size(), 1u);
    EXPECT_EQ(gain(0), 0.0f);
    EXPECT_EQ(sourceState(0), AL_PLAYING);
    std::vector<TickRecord> ramp;
    while (ramp.empty() || ramp.back().ticks < 25)
        ramp.push_back(nextTick());

    const auto fullAt = Clock::now();
    moveSlider(window->intensitySlider, 100);
    EXPECT_EQ(gain(0), 1.0f);
    holdFor(5);
    EXPECT_EQ(gain(0), 1.0f) << "the intensity ends the ramp";

    const auto stopAt = Clock::now();
    stop();
    EXPECT_EQ(sourceState(0), AL_STOPPED);
    holdFor(5);

    const auto playAt = Clock::now();
    play();
    EXPECT_EQ(sourceState(0), AL_PLAYING);
    holdFor(5);

    const auto muteAt = Clock::now();
    moveSlider(window->masterSlider, 0);
    ALfloat listenerGain = -1.0f;
    alGetListenerf(AL_GAIN, &listenerGain);
    EXPECT_EQ(listenerGain, 0.0f);
    holdFor(5);

    const auto unmuteAt = Clock::now();
    moveSlider(window->masterSlider, 100);
    alGetListenerf(AL_GAIN, &listenerGain);
    EXPECT_EQ(listenerGain, 1.0f);
    holdFor(5);

    // An ambience whose description cannot be read changes nothing that plays.
    const auto unreadableAt = Clock::now();
    testing::internal::CaptureStderr();
    choose(1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(window->statusLine->GetValue(), "Could not read Ambience 1");
    holdFor(5);
    const auto closeAt = Clock::now();
    closeWindow();  // closes the device: the writer finishes the file

    // The gains the scheduler set, tick by tick.
    for (const TickRecord& tick : ramp)
        EXPECT_NEAR(tick.gain, fadeIn(tick.ticks), 1e-4) << "after tick " << tick.ticks;

    const Recording heard = readRecording(wavePath);
    ASSERT_FALSE(heard.power.empty()) << "no samples in " << wavePath;
    EXPECT_TRUE(heard.headerFinished) << "the device was not closed with the window";
    ASSERT_EQ(heard.rate, toneRate) << "the tone must not be resampled: see frequency= in the configuration";
    const double rate = heard.rate;

    // What was heard, as steady stretches: silence before the choice, the
    // fade-in one step per tick, the full level, and then silence (Stop),
    // sound (Play), silence (master 0) and sound (master 100), in that order.
    // Read this way, the analysis does not depend on when the renderer ran.
    const long period = std::lround(rate / toneHz);
    const std::vector<Plateau> steady = plateaus(heard, period, std::lround(rate / 200));
    auto ms = [&](long frames) { return frames * 1000.0 / rate; };
    auto clockMs = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    std::string summary;
    for (const Plateau& p : steady) {
        char item[64];
        std::snprintf(item, sizeof item, " %.4f/%.0fms", p.level, ms(p.length));
        summary += item;
    }
    std::printf("rendered %.2f s at %u Hz, %u channels; steady stretches (RMS/length):%s\n",
                heard.power.size() / rate, heard.rate, heard.channels, summary.c_str());

    ASSERT_FALSE(steady.empty());
    ASSERT_TRUE(isSilent(steady.front())) << "sound before the ambience was chosen";
    std::vector<std::vector<Plateau>> sounding;  // the stretches between silences
    std::vector<Plateau> silences;
    for (std::size_t i = 1; i < steady.size(); ++i) {
        if (isSilent(steady[i]))
            silences.push_back(steady[i]);
        else if (isSilent(steady[i - 1]) || sounding.empty())
            sounding.push_back({steady[i]});
        else
            sounding.back().push_back(steady[i]);
    }
    ASSERT_GE(sounding.size(), 3u)
        << "expected sound until Stop, then silence, sound after Play, silence at master volume 0 "
           "and sound at master volume 100 on through an unreadable choice";
    EXPECT_EQ(sounding.size(), 3u);
    ASSERT_GE(silences.size(), 2u);

    const std::vector<Plateau>& fade = sounding[0];
    ASSERT_GE(fade.size(), 2u) << "no fade-in before the full level";
    const double full = fade.back().level;  // L: gain 1.0 from the intensity slider
    std::printf("full level L = %.4f RMS (the tone's RMS is %.4f before panning), heard %.0f ms "
                "(%.0f ms on the clock)\n",
                full, toneAmplitude / std::sqrt(2.0), ms(fade.back().length), clockMs(fullAt, stopAt));
    std::printf("Stop: RMS %.6f for %.0f ms (%.0f ms on the clock)\n", silences[0].level,
                ms(silences[0].length), clockMs(stopAt, playAt));
    std::printf("Play: %.4f L for %.0f ms (%.0f ms on the clock)\n", sounding[1].front().level / full,
                ms(sounding[1].front().length), clockMs(playAt, muteAt));
    std::printf("master 0: RMS %.6f for %.0f ms (%.0f ms on the clock)\n", silences[1].level,
                ms(silences[1].length), clockMs(muteAt, unmuteAt));
    std::printf("master 100, then an unreadable choice: %.4f L for %.0f ms (%.0f ms on the clock, "
                "the choice %.0f ms in)\n",
                sounding[2].front().level / full, ms(sounding[2].front().length), clockMs(unmuteAt, closeAt),
                clockMs(unmuteAt, unreadableAt));

    ASSERT_GT(full, 0.05) << "the full level is barely audible";
    EXPECT_EQ(sounding[1].size(), 1u) << "the level changed after Play";
    EXPECT_NEAR(sounding[1].front().level / full, 1.0, 0.02) << "Play does not bring back the level";
    EXPECT_EQ(sounding[2].size(), 1u)
        << "the level changed after master volume 100 or the unreadable choice";
    EXPECT_NEAR(sounding[2].front().level / full, 1.0, 0.02)
        << "master volume 100 does not restore the level";

    // The fade-in: every step heard is L x (1 - 0.99^t) for a tick t, the
    // steps come in order from the first tick, and they go on until the
    // intensity slider ends the ramp. The renderer runs every 10 ms, so a
    // step it never rendered (the last one, set just before the slider
    // moved, or two ticks between two of its runs) can be missing.
    const std::uint32_t lastTick = ramp.back().ticks;
    std::printf("tick  gain read  1-0.99^t  heard/L  heard for\n");
    int previous = 0;
    int heardSteps = 0;
    for (std::size_t i = 0; i + 1 < fade.size(); ++i) {
        const double ratio = fade[i].level / full;
        const int t = static_cast<int>(std::lround(std::log(1.0 - ratio) / std::log(0.99)));
        const auto read = std::find_if(ramp.begin(), ramp.end(),
                                       [&](const TickRecord& r) { return static_cast<int>(r.ticks) == t; });
        std::printf("%4d  %9s  %8.4f  %7.4f  %6.0f ms\n", t,
                    read == ramp.end() ? "-" : std::to_string(read->gain).substr(0, 6).c_str(), fadeIn(t),
                    ratio, ms(fade[i].length));
        EXPECT_NEAR(ratio, fadeIn(t), 0.005 * fadeIn(t) + 2e-5)
            << "step " << i << " is no step of the fade-in";
        EXPECT_GT(t, previous) << "step " << i << " does not rise";
        EXPECT_LE(t, static_cast<int>(lastTick)) << "step " << i << " is ahead of the ticks";
        if (i == 0) {
            EXPECT_EQ(t, 1) << "the first sound is not the first tick's gain";
        }
        previous = t;
        ++heardSteps;
    }
    EXPECT_GE(previous, static_cast<int>(lastTick) - 2) << "the fade-in stopped early";
    EXPECT_GE(heardSteps, static_cast<int>(lastTick) / 2) << "too few of the fade-in's steps were heard";
}

} // namespace
