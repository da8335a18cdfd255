// SPDX-License-Identifier: GPL-3.0-or-later
// Listens to decoded sounds: each file is decoded and played once through a
// voice, with no window, while OpenAL Soft's wave writer renders the output
// into a file (see listening.cmake); the test reads the file back and
// measures what was heard.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_device.h"
#include "audio/sound_decoder.h"
#include "audio/voice_objects.h"
#include "support/ogg_fixture.h"
#include "support/sound_fixture.h"
#include "support/temp_dir.h"
#include "support/tone_analysis.h"
#include "support/wave_recording.h"

namespace {

using namespace std::chrono_literals;

// The device's rate (frequency= in the configuration): sounds at this rate
// reach the output unresampled.
constexpr long deviceRate = 44100;

// What was heard: both channels of the output summed, and the frames from
// the first to the last that sound.
struct Heard {
    std::vector<double> mix;
    std::size_t onset = 0;
    std::size_t end = 0;
    double seconds() const { return static_cast<double>(end - onset) / deviceRate; }
    // The pitch over [from, to) seconds after the onset.
    double hz(double from, double to) const
    {
        const auto at = [&](double s) { return onset + static_cast<std::size_t>(s * deviceRate); };
        return zeroCrossingHz(mix, deviceRate, at(from), at(to) - at(from));
    }
    double amplitude(double hz, double from, double to) const
    {
        const auto at = [&](double s) { return onset + static_cast<std::size_t>(s * deviceRate); };
        return toneAmplitude(mix, hz, deviceRate, at(from), at(to) - at(from));
    }
};

class SoundListening : public ::testing::Test {
protected:
    TempDir dir;

    // Plays the sound file once as a voice, from its start to its end, and
    // returns what the wave writer rendered.
    Heard listenTo(const std::string& path)
    {
        Heard heard;
        const std::string wavePath = configuredWaveFile();
        EXPECT_FALSE(wavePath.empty())
            << "ALSOFT_CONF must name an OpenAL Soft configuration with a [wave] file= line";
        EXPECT_EQ(std::getenv("ALSOFT_DRIVERS"), nullptr)
            << "ALSOFT_DRIVERS would override the configuration's drivers=wave";
        if (wavePath.empty())
            return heard;
        std::remove(wavePath.c_str());
        {
            AudioDevice device;
            device.open();
            EXPECT_TRUE(device.isOpen());
            ALCdevice* output = alcGetContextsDevice(alcGetCurrentContext());
            EXPECT_NE(output, nullptr);
            if (!output)
                return heard;
            EXPECT_STREQ(alcGetString(output, ALC_ALL_DEVICES_SPECIFIER), "Wave File Writer");

            std::vector<ALuint> buffers, sources;
            generateVoices(1, buffers, sources);
            fillVoice(buffers[0], sources[0], path.c_str(), false);
            ALint frames = 0;
            alGetBufferi(buffers[0], AL_SIZE, &frames);
            EXPECT_GT(frames, 0) << "nothing to play";
            alSourcePlay(sources[0]);
            ALint state = AL_PLAYING;
            const auto giveUp = std::chrono::steady_clock::now() + 30s;
            while (state == AL_PLAYING && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(10ms);
                alGetSourcei(sources[0], AL_SOURCE_STATE, &state);
            }
            EXPECT_EQ(state, AL_STOPPED) << "the voice did not play to its end";
            std::this_thread::sleep_for(100ms);  // some silence after the end
            deleteVoices(buffers, sources);
        }  // closing the device finishes the file

        const Recording recording = readRecording(wavePath);
        EXPECT_TRUE(recording.headerFinished);
        EXPECT_EQ(recording.rate, static_cast<std::uint32_t>(deviceRate));
        if (recording.samples.empty())
            return heard;
        heard.mix.assign(recording.samples[0].size(), 0.0);
        for (const std::vector<double>& channel : recording.samples) {
            for (std::size_t n = 0; n < channel.size(); ++n)
                heard.mix[n] += channel[n];
        }
        const auto sounding = [](double x) { return std::abs(x) > 0.01; };
        const auto first = std::find_if(heard.mix.begin(), heard.mix.end(), sounding);
        const auto last = std::find_if(heard.mix.rbegin(), heard.mix.rend(), sounding);
        heard.onset = static_cast<std::size_t>(first - heard.mix.begin());
        heard.end = std::max(heard.onset, static_cast<std::size_t>(heard.mix.rend() - last));
        std::printf("heard %.3f s of sound in %.3f s rendered\n", heard.seconds(),
                    static_cast<double>(heard.mix.size()) / deviceRate);
        return heard;
    }
};

TEST_F(SoundListening, EveryFormatIsHeardAtItsPitch)
{
    // A second of a 441 Hz tone in each format: heard for a second, at its
    // pitch, and as loud as the same tone in a plain 16-bit WAV of as many
    // channels, whatever the file's rate (the mix resamples to the device's).
    double plainLevel[3] = {0.0, 0.0, 0.0};
    for (const int channels : {1, 2}) {
        const std::vector<float> tone = fixture::sines(std::vector<double>(channels, 441.0), deviceRate, deviceRate, 0.4);
        const std::string path = dir.write("plain.wav", fixture::soundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels,
                                                                           deviceRate, tone)).string();
        plainLevel[channels] = listenTo(path).amplitude(441.0, 0.1, 0.9);
        ASSERT_GT(plainLevel[channels], 0.1);
    }
    for (const fixture::FormatSample& sample : fixture::toneInEveryFormat(441.0, 1.0, 0.4)) {
        SCOPED_TRACE(sample.name);
        const std::string path = dir.write(sample.name, sample.bytes).string();
        const Heard heard = listenTo(path);
        ASSERT_FALSE(heard.mix.empty());
        const double pitch = heard.hz(0.1, 0.9);
        const double level = heard.amplitude(441.0, 0.1, 0.9) / plainLevel[sample.channels];
        std::printf("%s: %.3f s at %.2f Hz, %.3f of a plain WAV's level\n", sample.name.c_str(), heard.seconds(),
                    pitch, level);
        EXPECT_NEAR(heard.seconds(), 1.0, 0.06);
        EXPECT_NEAR(pitch, 441.0, 0.5);
        EXPECT_NEAR(level, 1.0, 0.05);
    }
}

TEST_F(SoundListening, SixChannelToneIsHeardAtItsPitch)
{
    // 5.1: the same 440 Hz tone in every full-range channel, a 55 Hz rumble
    // in the LFE, which the stereo mix leaves out.
    const std::vector<double> hz = {440, 440, 440, 440, 440, 55};
    const std::string path = dir.write("surround.ogg", fixture::oggVorbisSines(hz, deviceRate, 2 * deviceRate, 0.15)).string();
    const Heard heard = listenTo(path);
    ASSERT_FALSE(heard.mix.empty());

    const double pitch = heard.hz(0.2, 1.8);
    const double tone = heard.amplitude(440, 0.2, 1.8), rumble = heard.amplitude(55, 0.2, 1.8);
    std::printf("pitch %.2f Hz; 440 Hz at %.4f, 55 Hz at %.4f\n", pitch, tone, rumble);
    EXPECT_NEAR(heard.seconds(), 2.0, 0.05) << "two seconds of sound";
    EXPECT_NEAR(pitch, 440.0, 0.5);
    EXPECT_GT(tone, 0.1);
    EXPECT_LT(rumble, tone / 100) << "the LFE is heard";
}

TEST_F(SoundListening, ChainedMonoThenStereoIsHeardAtBothLinksPitches)
{
    // One second of a mono 440 Hz tone at the device's rate, then one second
    // of a stereo 660 Hz tone at 48 kHz.
    const std::string chain = fixture::oggVorbisSines({440}, deviceRate, deviceRate, 0.3, 1)
                            + fixture::oggVorbisSines({660, 660}, 48000, 48000, 0.3, 2);
    const std::string path = dir.write("chained.ogg", chain).string();
    const Heard heard = listenTo(path);
    ASSERT_FALSE(heard.mix.empty());

    const double first = heard.hz(0.2, 0.8), second = heard.hz(1.2, 1.8);
    std::printf("first second at %.2f Hz, second at %.2f Hz\n", first, second);
    EXPECT_NEAR(heard.seconds(), 2.0, 0.05) << "each link lasts its second";
    EXPECT_NEAR(first, 440.0, 0.5);
    EXPECT_NEAR(second, 660.0, 0.5);
}

TEST_F(SoundListening, SoundGoesOnAfterADamagedPage)
{
    // Seven seconds of a 440 Hz tone, then three of a 660 Hz one, with the
    // second audio page damaged: the 660 Hz tone comes only after the damage.
    std::vector<float> samples = fixture::sines({440}, deviceRate, 7 * deviceRate, 0.3);
    const std::vector<float> after = fixture::sines({660}, deviceRate, 3 * deviceRate, 0.3);
    samples.insert(samples.end(), after.begin(), after.end());
    const std::string whole = fixture::oggVorbis(1, deviceRate, samples);
    const std::vector<fixture::OggPage> pages = fixture::oggPages(whole);
    const std::size_t firstAudio = fixture::firstAudioPage(pages);
    const std::size_t damagedPage = firstAudio + 1;
    ASSERT_LT(damagedPage + 1, pages.size());
    const double lostFrom = static_cast<double>(pages[damagedPage - 1].granule) / deviceRate;
    const double lostTo = static_cast<double>(pages[damagedPage].granule) / deviceRate;
    ASSERT_LT(lostTo, 7.0) << "the damaged page holds part of the 660 Hz tone";
    std::printf("%zu audio pages; the one holding %.2f s to %.2f s damaged\n", pages.size() - firstAudio,
                lostFrom, lostTo);
    const std::string path = dir.write("damaged.ogg", fixture::withDamagedPage(whole, damagedPage)).string();

    const Heard heard = listenTo(path);
    ASSERT_FALSE(heard.mix.empty());
    const double end = heard.seconds();
    const double first = heard.hz(0.2, lostFrom - 0.1), last = heard.hz(end - 2.5, end - 0.1);
    std::printf("%.2f Hz before the damage, %.2f Hz at the end\n", first, last);
    // The damaged page's audio is lost, and the block that comes after it
    // (which only starts the decoder again): at most a few hundredths more.
    EXPECT_NEAR(end, 10.0 - (lostTo - lostFrom), 0.1) << "the sound after the damage is not all there";
    EXPECT_NEAR(first, 440.0, 0.5);
    EXPECT_NEAR(last, 660.0, 0.5) << "the 660 Hz tone after the damage";
}

} // namespace
