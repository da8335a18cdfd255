// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on OpenAL Soft's loopback device, where the test renders the mix
// itself and reads it back: a load decoded on several threads leaves every
// voice as a load on one thread does, sample for sample, with the same
// reports, gains and random draws; and Stop and Play silence and bring back
// what is heard.
#define AL_ALEXT_PROTOTYPES
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine.h"
#include "catalogue/ambience.h"
#include "support/live_audio_objects.h"
#include "support/ogg_fixture.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

namespace {

// Loads ambiences into an engine and checks them in two ways: by the state OpenAL holds for the
// voices and by the samples the loopback device renders. loadWith does a seeded load, records
// reports, random state and voice properties, then plays the voices one at a time and keeps what
// is heard. expectSame holds such a record against that of a load with no decode workers. The last
// test measures the whole mix through level instead. Sound moves on only when render is called,
// and gain ramps only when the engine ticks, so nothing here waits on the clock.
constexpr int renderRate = 22050;

class Rendered : public testing::Test, protected EngineListener {
protected:
    TempDir install;
    // Built after install, whose path it takes, so that the relative sound paths of the
    // descriptions lead into the temporary directory.
    ScopedWorkingDir workingDir{install.path()};
    Engine engine{this};
    std::vector<std::string> statusTexts;
    // One id per report, pushed together with its text; loadWith checks them after the load.
    std::vector<std::thread::id> reportThreads;

    // The engine's own loopback device, as quenvale-render opens it.
    void SetUp() override { ASSERT_TRUE(engine.audioDevice.openLoopback(renderRate)); }
    // Releasing reports "Stopped" to this listener, so it happens here, while the two vectors
    // still exist: declared after the engine, they are destroyed before it.
    void TearDown() override { engine.releaseVoices(); }

    void showStatus(const char* text) override
    {
        statusTexts.push_back(text);
        reportThreads.push_back(std::this_thread::get_id());
    }
    void showProgress(std::size_t loaded, std::size_t total) override
    {
        statusTexts.push_back(std::to_string(loaded) + " of " + std::to_string(total) + " loaded...");
        reportThreads.push_back(std::this_thread::get_id());
    }

    std::vector<float> render(int frames)
    {
        // Two floats per frame, one for each output channel.
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        engine.audioDevice.renderLoopback(out.data(), frames);
        return out;
    }

    // The level once a change has settled: the mixer fades a new gain, or a
    // voice that starts or stops, in over its first update.
    double level()
    {
        // Thrown away: 2048 frames, about 93 ms at 22050 Hz, let the fade pass before the next
        // 4096 are measured. Each call so moves a playing sound on by 6144 frames.
        render(2048);
        return rms(render(4096));
    }

    static double rms(const std::vector<float>& samples)
    {
        double sum = 0.0;
        for (float s : samples)
            sum += static_cast<double>(s) * s;
        // A voice that was not rendered has no samples; it counts as silent rather than dividing
        // by zero.
        return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
    }

    // Everything a load leaves that a person could hear or see.
    struct Voice {
        // Buffer names may differ from load to load, so only their presence and attachment are
        // kept. A voice with no buffer and none attached counts as attached, since 0 equals 0.
        bool hasBuffer, ownBufferAttached;
        ALint size, channels, bits, frequency, looping, state;
        float gain;
        bool ramp;
        float rampTarget;
        int rampDivisor;
        std::vector<float> heard;  // the voice alone, from its start
    };
    struct Load {
        std::vector<std::string> texts;
        std::vector<Voice> voices;
        bool armed;
        std::uint32_t oneShotInterval, lastOneShotTick;
        // What the generator would give next: equal values show that two loads left it in the same
        // place.
        int nextDraw;
    };

    // The properties must be read before the voices are played alone, because that changes their
    // state, looping and gain. The voices are left stopped, so a caller that wants the ambience
    // playing has to load again.
    Load loadWith(unsigned workers, const std::string& description)
    {
        statusTexts.clear();
        reportThreads.clear();
        engine.decodeWorkers = workers;
        // The same seed before each load makes the one-shot waits comparable.
        engine.random.seed(1234);
        engine.setAmbience(parseDescription(description));
        engine.loadAmbience();
        for (const std::thread::id& id : reportThreads)
            EXPECT_EQ(id, std::this_thread::get_id()) << "a report from another thread";

        Load load{statusTexts, {}, engine.oneShotsArmed, engine.oneShotInterval, engine.lastOneShotTick, 0};
        // A copy, so that looking at the next draw does not use it up in the engine.
        RandomDraw next = engine.random;
        load.nextDraw = next.next();
        for (std::size_t i = 0; i < engine.sources.size(); ++i) {
            const ALuint source = engine.sources[i], buffer = engine.buffers[i];
            Voice v{};
            v.hasBuffer = buffer != 0;
            // No buffer name matches this start value, so a query that fails does not pass as
            // attached.
            ALint attached = -1;
            alGetSourcei(source, AL_BUFFER, &attached);
            v.ownBufferAttached = static_cast<ALuint>(attached) == buffer;
            alGetBufferi(buffer, AL_SIZE, &v.size);
            alGetBufferi(buffer, AL_CHANNELS, &v.channels);
            alGetBufferi(buffer, AL_BITS, &v.bits);
            alGetBufferi(buffer, AL_FREQUENCY, &v.frequency);
            alGetSourcei(source, AL_LOOPING, &v.looping);
            alGetSourcei(source, AL_SOURCE_STATE, &v.state);
            alGetSourcef(source, AL_GAIN, &v.gain);
            const GainRamp& ramp = engine.gainRamps.at(i);
            v.ramp = ramp.rampActive;
            // Target and divisor mean something only while the ramp is active; zeros keep
            // leftovers of an earlier ramp out of the comparison.
            v.rampTarget = ramp.rampActive ? ramp.rampTarget : 0.0f;
            v.rampDivisor = ramp.rampActive ? ramp.rampDivisor : 0;
            load.voices.push_back(v);
        }
        // Then each voice alone, once through its buffer.
        for (ALuint source : engine.sources)
            alSourceStop(source);
        // Runs off what the stopped voices leave in the mixer, which would otherwise be in the
        // first recording.
        render(1024);
        for (std::size_t i = 0; i < engine.sources.size(); ++i) {
            Voice& v = load.voices[i];
            if (!v.hasBuffer || v.size <= 0 || v.frequency <= 0)
                continue;
            const ALuint source = engine.sources[i];
            // Without looping the voice ends after one pass, and at gain 1 even a voice that its
            // mix or a fade-in keeps silent is heard.
            alSourcei(source, AL_LOOPING, AL_FALSE);
            alSourcef(source, AL_GAIN, 1.0f);
            alSourceRewind(source);
            alSourcePlay(source);
            // Bytes to frames: 12000 bytes of 16-bit stereo are 12000 / (2 * 16 / 8) = 3000
            // frames.
            const long frames = v.size / (v.channels * v.bits / 8);
            // Buffer frames to output frames: 900 frames at 44100 Hz take 450 at the render rate,
            // and 64 more cover the rounding down and the end of the sound.
            v.heard = render(static_cast<int>(frames * renderRate / v.frequency + 64));
            alSourceStop(source);
            render(1024);  // whatever a stop leaves is not the next voice's
        }
        return load;
    }

    // Compares two loads field by field, so a failure names what differs.
    static void expectSame(const Load& a, const Load& b)
    {
        EXPECT_EQ(a.texts, b.texts);
        EXPECT_EQ(a.armed, b.armed);
        EXPECT_EQ(a.oneShotInterval, b.oneShotInterval);
        EXPECT_EQ(a.lastOneShotTick, b.lastOneShotTick);
        EXPECT_EQ(a.nextDraw, b.nextDraw) << "the random draws differ";
        // Stops here on a mismatch, as the loop below indexes both lists by the length of the
        // first.
        ASSERT_EQ(a.voices.size(), b.voices.size());
        for (std::size_t i = 0; i < a.voices.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "voice " << i);
            EXPECT_EQ(describe(a.voices[i]), describe(b.voices[i]));
            // Samples must match exactly, with no tolerance. Comparing inside EXPECT_TRUE keeps
            // thousands of floats out of a failure message.
            EXPECT_TRUE(a.voices[i].heard == b.voices[i].heard) << "the voice sounds different";
        }
    }

    static std::string describe(const Voice& v)
    {
        std::ostringstream out;
        // The state is in hex, as the OpenAL headers list it: 1012 is AL_PLAYING. Gains are
        // printed, and so compared, to the stream's six significant digits.
        out << (v.hasBuffer ? "a buffer" : "no buffer") << (v.ownBufferAttached ? ", attached" : ", not attached")
            << ", " << v.size << " bytes, " << v.channels << " channels, " << v.bits << " bits, " << v.frequency
            << " Hz, looping " << v.looping << ", state " << std::hex << v.state << std::dec << ", gain "
            << v.gain;
        if (v.ramp)
            out << ", ramp to " << v.rampTarget << " by 1/" << v.rampDivisor;
        return out.str();
    }

    // An Ogg sound of its own length and format for every i.
    std::string writeOgg(int i)
    {
        const std::string path = "sounds/s" + std::to_string(i) + ".ogg";
        // Odd numbers are stereo and multiples of 4 are at 44100 Hz: i = 4 gives mono, 44100 and
        // 1424, i = 5 gives stereo, 22050 and 1555.
        install.write(path, fixture::oggVorbisTones(1 + i % 2, i % 4 == 0 ? 44100 : renderRate, 900 + 131 * i, i + 1));
        return path;
    }
};

TEST_F(Rendered, LoadsOnSeveralThreadsSoundAsOnOne)
{
    std::string description;
    for (int i = 0; i < 8; ++i) {
        // In turn: a looping continuous sound, a continuous one that plays once, and two
        // one-shots, spread over groups 0, 1 and 2.
        const char* kinds[] = {":true:0:false:true", ":false:1:false:false", ":true:2:true:false",
                               ":false:0:true:false"};
        description += writeOgg(i) + kinds[i % 4] + "\n";
        if (i == 2) {
            install.write("sounds/ramp.wav", fixture::wavPcm16Ramps(2, renderRate, 3000));
            description += "sounds/ramp.wav:true:0:false:true\n";
        }
        if (i == 5)
            description += "sounds/missing.ogg:false:0:true:false\n";
    }
    const Load reference = loadWith(0, description);
    ASSERT_EQ(reference.voices.size(), 10u);
    // "Stopped" and the loading text, then one progress text for each of the ten voices, the
    // missing file included.
    ASSERT_EQ(reference.texts.size(), 12u);
    EXPECT_EQ(reference.texts.back(), "10 of 10 loaded...");
    EXPECT_TRUE(reference.armed);
    for (const Voice& v : reference.voices) {
        // Two silent recordings would compare equal and prove nothing, so each voice with data
        // must be heard in the reference.
        if (v.size > 0) {
            EXPECT_GT(rms(v.heard), 0.01) << "a loaded voice is silent: nothing to compare";
        }
    }

    // From a single worker to more workers than there are sounds.
    for (const unsigned workers : {1u, 2u, 3u, 16u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        expectSame(loadWith(workers, description), reference);
    }
}

TEST_F(Rendered, ManySoundsSomeFailingLoadAsOnOneThread)
{
    // 150 voices over 40 Ogg files, WAVs, files that cannot be read, damaged
    // and cut-off streams, other types and empty lines, loaded again and
    // again with different numbers of workers.
    for (int i = 0; i < 40; ++i)
        writeOgg(i);
    const std::string whole = fixture::oggVorbisTones(2, renderRate, 6000, 77);
    install.write("sounds/cut.ogg", fixture::cutInHalf(whole));
    install.write("sounds/damaged.ogg", fixture::damaged(whole, fixture::oggAudioStart(whole) + 100));
    install.write("sounds/text.ogg", "no Ogg Vorbis here");
    install.write("sounds/ramp.wav", fixture::wavPcm16Ramps(1, renderRate, 2500));
    install.write("sounds/text.wav", "no RIFF here");
    const char* others[] = {"sounds/cut.ogg", "sounds/damaged.ogg", "sounds/text.ogg", "sounds/ramp.wav",
                            "sounds/text.wav", "sounds/missing.ogg", "sounds/missing.wav", "sounds/s3.mp3", ""};
    std::string description;
    for (int i = 0; i < 150; ++i) {
        // Every fourth voice takes the next of the nine odd cases. The others share files: voices
        // 0, 40, 80 and 120 all play s0.ogg.
        const std::string file = i % 4 == 3 ? others[(i / 4) % 9] : "sounds/s" + std::to_string((i * 7) % 40) + ".ogg";
        description += file + ":" + (i % 2 ? "true" : "false") + ":" + std::to_string(i % 3) + ":" +
                       (i % 5 == 0 ? "true" : "false") + ":" + (i % 3 ? "true" : "false") + "\n";
    }
    testing::internal::CaptureStderr();
    const Load reference = loadWith(0, description);
    ASSERT_EQ(reference.voices.size(), 150u);
    for (const unsigned workers : {2u, 5u, 2u, 1u, 8u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        expectSame(loadWith(workers, description), reference);
    }
    testing::internal::GetCapturedStderr();
    // Counts the voices of the last load that hold data, to be sure that the failing cases did
    // fail.
    const auto filled = std::count_if(engine.buffers.begin(), engine.buffers.end(), [](ALuint b) {
        ALint size = 0;
        alGetBufferi(b, AL_SIZE, &size);
        return size > 0;
    });
    EXPECT_LT(filled, 150) << "no sound failed";
    // Six loads of 150 voices have run by now; only those of the last may be alive.
    EXPECT_EQ(liveAudioObjects(), std::make_pair(150, 150)) << "voices left behind";
}

TEST_F(Rendered, StopSilencesAndPlayBringsBackTheSound)
{
    install.write("sounds/ramp.wav", fixture::wavPcm16Ramps(1, renderRate, renderRate));
    engine.setAmbience(parseDescription("sounds/ramp.wav:true:0:false:true\n"));
    engine.loadAmbience();
    // No tick has run yet, so the fade-in still stands at gain 0 although the voice is playing.
    EXPECT_EQ(level(), 0.0) << "heard before the fade-in";
    for (int i = 0; i < 500; ++i)
        engine.tick();
    // Each tick closes a hundredth of the gap to gain 1, so after 500 the gain is 1 - 0.99^500,
    // about 0.993.
    const double playing = level();
    ASSERT_GT(playing, 0.01);

    engine.stop();
    EXPECT_EQ(level(), 0.0) << "heard after Stop";

    ASSERT_EQ(engine.play(), PlayResult::Started);
    // No ticks are given after Play, so the gain reached before Stop must still be there.
    EXPECT_NEAR(level(), playing, 0.02 * playing) << "Play does not bring the sound back";

    // Choosing again while stopped starts the new load at once.
    engine.stop();
    EXPECT_EQ(level(), 0.0);
    engine.loadAmbience();
    engine.changeIntensity(100, 50);
    // The reload starts again at gain 0, and the intensity change brings it to the full mix
    // without ticks. The level measured earlier was at gain 0.993, so dividing by that gives the
    // level expected at gain 1.
    EXPECT_NEAR(level(), playing / (1.0 - std::pow(0.99, 500)), 0.02 * playing) << "a load after Stop is not heard";
}

} // namespace
