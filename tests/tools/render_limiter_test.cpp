// SPDX-License-Identifier: GPL-3.0-or-later
// A loud mix as the player plays it and as quenvale-render renders it: four
// loud loops of noise, well past full scale together. Independent noise, so
// that the mix is the same whatever each loop's start: the player starts
// each voice as it is loaded, while the sound card plays on, the render all
// at the same frame. The player plays
// into OpenAL Soft's wave writer (32-bit float, so nothing is clipped on the
// way), the render into a 16-bit WAV. OpenAL Soft's output limiter keeps
// both mixes within full scale alike; "output-limiter = false" in OpenAL
// Soft's configuration switches it off for both. CTest runs this program
// once with each configuration (ALSOFT_CONF), the wave writer's file named in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "audio/engine.h"
#include "catalogue/ambience.h"
#include "render_fixture.h"
#include "support/wave_recording.h"

namespace {
using namespace render_fixture;

// Whether the configuration named by ALSOFT_CONF switches the limiter off.
bool configurationSwitchesTheLimiterOff()
{
    const char* conf = std::getenv("ALSOFT_CONF");
    std::ifstream in(conf ? conf : "");
    for (std::string line; std::getline(in, line);)
        if (line == "output-limiter = false")
            return true;
    return false;
}

// What is heard over a steady stretch: the RMS with every sample held to
// full scale (as a 16-bit file holds it), the largest sample, and the share
// of samples at full scale.
struct Loudness {
    double rms = 0.0;
    double peak = 0.0;
    double clipped = 0.0;
};

template <class Sample>
Loudness loudness(const std::vector<Sample>& samples)
{
    Loudness out;
    double sum = 0.0;
    long atFullScale = 0;
    for (const Sample value : samples) {
        const double s = value;
        const double held = std::clamp(s, -1.0, 1.0);
        sum += held * held;
        out.peak = std::max(out.peak, std::abs(s));
        atFullScale += std::abs(held) >= 32767.0 / 32768.0;
    }
    out.rms = std::sqrt(sum / static_cast<double>(samples.size()));
    out.clipped = static_cast<double>(atFullScale) / static_cast<double>(samples.size());
    return out;
}

// A second of Gaussian noise (a standard deviation of 0.42 of full scale),
// mono 16-bit WAV at 44.1 kHz, of its own seed.
std::string noiseWav(unsigned seed)
{
    std::mt19937 draws(seed);
    std::normal_distribution<double> noise(0.0, 0.42);
    std::vector<std::int16_t> samples(toneRate);
    for (std::int16_t& sample : samples)
        sample = static_cast<std::int16_t>(std::lround(32767.0 * std::clamp(noise(draws), -1.0, 1.0)));
    return fixture::wavPcm16(1, toneRate, samples);
}

class LoudMix : public RenderTest {};

TEST_F(LoudMix, TheRenderLimitsAsThePlayerPlays)
{
    const std::string wavePath = configuredWaveFile();
    ASSERT_FALSE(wavePath.empty()) << "ALSOFT_CONF must name a configuration with a [wave] file";
    ASSERT_EQ(std::getenv("ALSOFT_DRIVERS"), nullptr) << "ALSOFT_DRIVERS would override the configuration's drivers=wave";
    const bool limited = !configurationSwitchesTheLimiterOff();

    std::string description;
    for (unsigned loop = 0; loop < 4; ++loop) {
        const std::string name = "sounds/noise" + std::to_string(loop) + ".wav";
        install.write(name, noiseWav(loop + 1));
        description += name + ":true:0:false:true\n";
    }
    writeAmbiences({{"Loud", description}});

    // The player: the engine on the default output, every loop at full gain
    // at once, for two seconds of real time.
    {
        const ScopedWorkingDir inInstallation(install.path());
        Engine engine;
        engine.openAudioDevice();
        ASSERT_TRUE(engine.audioDevice.isOpen());
        EXPECT_EQ(engine.audioDevice.limitsOutput(), limited) << "the player's device";
        engine.setAmbience(parseDescription(description));
        engine.loadAmbience();
        engine.changeIntensity(100, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        engine.releaseVoices();
    }
    const Recording played = readRecording(wavePath);
    ASSERT_EQ(played.channels, 2u);
    ASSERT_GT(played.power.size(), 22050u) << "the wave writer wrote less than half a second";

    // The render, and its loopback device read back.
    {
        AudioDevice loopback;
        ASSERT_TRUE(loopback.openLoopback(toneRate));
        EXPECT_EQ(loopback.limitsOutput(), limited) << "the render's device";
    }
    const Heard rendered = renderHeard("loud.wav", {"--seconds", "3", "--seed", "1", "--intensity", "100", "Loud"});
    ASSERT_EQ(rendered.frames(), 3 * toneRate);

    // The last 1.6 s the player played (the wave writer goes on with silence
    // until the device is closed), and 1.6 s of the render's steady mix.
    const std::size_t span = 2 * (toneRate * 16 / 10);
    std::size_t end = played.power.size();
    while (end > 0 && played.power[end - 1] == 0.0)
        --end;
    ASSERT_GT(end, span / 2);
    std::vector<double> playedSamples;
    for (std::size_t f = end - span / 2; f < end; ++f)
        for (const std::vector<double>& channel : played.samples)
            playedSamples.push_back(channel[f]);
    const std::vector<float> renderedSamples(rendered.samples.end() - static_cast<long>(span), rendered.samples.end());
    const Loudness player = loudness(playedSamples);
    const Loudness render = loudness(renderedSamples);
    std::printf("limiter %s: player RMS %.4f peak %.4f clipped %.4f, render RMS %.4f peak %.4f clipped %.4f\n",
                limited ? "on" : "off", player.rms, player.peak, player.clipped, render.rms, render.peak,
                render.clipped);

    if (limited) {
        // Float samples at full scale may round a hair above it.
        EXPECT_LE(player.peak, 1.0 + 1e-6) << "the limiter lets the player's mix past full scale";
        EXPECT_LT(render.clipped, 0.005) << "the render clips where the player does not";
    } else {
        EXPECT_GT(player.peak, 1.5) << "four loud loops, unlimited, go well past full scale";
        EXPECT_GT(render.clipped, 0.02) << "the render limits what the player does not";
    }
    // The limiter's gain follows the loops' peaks, and they meet otherwise
    // where the player starts a loop a mixer update after the others (the
    // render starts all at one frame): the limited loudness then differs by
    // some 5 %, the unlimited not at all. A render without the limiter is
    // some 70 % louder, with a hundred times the share clipped.
    const double tolerance = limited ? 0.08 : 0.03;
    EXPECT_NEAR(render.rms, player.rms, tolerance * player.rms) << "the render is not the mix the player plays";
    EXPECT_NEAR(render.clipped, player.clipped, 0.02);
}

} // namespace
