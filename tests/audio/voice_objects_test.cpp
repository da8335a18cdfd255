// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/voice_objects.h"

#include "audio/audio_device.h"

#include "support/live_audio_objects.h"
#include "support/ogg_fixture.h"
#include "support/sound_fixture.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// A device and context on OpenAL Soft's null backend, once for the whole
// test program.
class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The last argument 0 keeps a value that is already set. The call comes before the first
        // ALC call because OpenAL Soft reads its list of drivers when it initialises.
        setenv("ALSOFT_DRIVERS", "null", 0); // ctest sets it; by hand it may be missing
        // Returning here leaves device and context null, which is how TearDown knows there is
        // nothing of its own to close.
        if (alcGetCurrentContext() != nullptr)
            return; // someone else in this program already opened a device
        device = alcOpenDevice(nullptr);
        ASSERT_NE(device, nullptr);
        context = alcCreateContext(device, nullptr);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(alcMakeContextCurrent(context));
    }

    void TearDown() override
    {
        if (!context)
            return;
        // The order matters: a context must not be current when it is destroyed, and
        // alcCloseDevice refuses a device that still has contexts.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }

private:
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// The initialiser runs before main, so the environment is registered before any test starts.
// GoogleTest takes ownership of the object and deletes it; nothing reads the pointer afterwards.
[[maybe_unused]] ::testing::Environment* const openAl = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

// A failed query leaves value untouched, so the caller gets -1, which equals none of the buffer
// names, states or booleans compared below.
ALint sourceInt(ALuint source, ALenum param)
{
    ALint value = -1;
    alGetSourcei(source, param, &value);
    return value;
}

// liveAudioObjects returns a pair, sources first and buffers second. The tests compare counts
// taken before and after rather than expecting zero, since other objects may be alive in the same
// context.
int liveSources() { return liveAudioObjects().first; }
int liveBuffers() { return liveAudioObjects().second; }

// Fixture for the tests on the shared context. Tests that use the member lists may leave their
// voices to TearDown; tests that make local lists must call deleteVoices themselves.
class Voices : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(alcGetCurrentContext(), nullptr);
        // Reading the error clears it. OpenAL keeps the first error until it is read, so one left
        // by an earlier test would otherwise fail the check in TearDown.
        alGetError();
    }

    void TearDown() override
    {
        // This also runs after a test that has emptied the lists itself or never filled them, so
        // deleteVoices has to accept empty lists without raising an error.
        deleteVoices(buffers, sources);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        return dir.write(name, bytes).string();
    }

    TempDir dir;
    std::vector<ALuint> buffers;
    std::vector<ALuint> sources;
};

TEST_F(Voices, GeneratedNamesAreLiveAndEverythingSitsAtTheOrigin)
{
    // The listener is moved away first, so the zeros read back below show that generateVoices
    // resets it and not merely that it was never moved.
    alListener3f(AL_POSITION, 1.0f, 2.0f, 3.0f);
    generateVoices(6, buffers, sources);
    ASSERT_EQ(buffers.size(), 6u);
    ASSERT_EQ(sources.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // Name 0 is the valid null buffer in OpenAL, so alIsBuffer alone would not tell a
        // generated name from a missing one.
        EXPECT_TRUE(alIsBuffer(buffers[i]) && buffers[i] != 0) << i;
        EXPECT_TRUE(alIsSource(sources[i])) << i;
    }
    // A set drops duplicates, so six entries mean six different names.
    EXPECT_EQ(std::set<ALuint>(buffers.begin(), buffers.end()).size(), 6u);
    EXPECT_EQ(std::set<ALuint>(sources.begin(), sources.end()).size(), 6u);

    // Starting at -1 keeps a failed listener query from passing as the origin.
    ALfloat x = -1, y = -1, z = -1;
    alGetListener3f(AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
    for (ALuint source : sources) {
        alGetSource3f(source, AL_POSITION, &x, &y, &z);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
        EXPECT_EQ(z, 0.0f);
    }

    // A second call appends and leaves the names already there alone.
    const std::vector<ALuint> firstBuffers = buffers, firstSources = sources;
    generateVoices(3, buffers, sources);
    ASSERT_EQ(buffers.size(), 9u);
    ASSERT_EQ(sources.size(), 9u);
    // The first six of the nine entries must equal the copies taken before the second call, in the
    // same order.
    EXPECT_TRUE(std::equal(firstBuffers.begin(), firstBuffers.end(), buffers.begin()));
    EXPECT_TRUE(std::equal(firstSources.begin(), firstSources.end(), sources.begin()));
    EXPECT_EQ(std::set<ALuint>(sources.begin(), sources.end()).size(), 9u);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(Voices, FilledFromOggTheBufferHoldsTheDecodedStream)
{
    const struct {
        int channels;
        long rate;
        long frames;
        bool loop;
    } cases[] = {
        {1, 22050, 11000, true},
        {1, 22050, 11000, false},
        {2, 44100, 23000, true},
        {2, 48000, 23000, false},
        // More channels arrive mixed down to stereo: whole stereo frames,
        // which OpenAL takes whatever the frame count.
        {3, 44100, 23001, true},
        {6, 48000, 23000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, loop " << c.loop);
        // One channel stays mono; two or more are heard as two. Six channels of 23000 frames
        // therefore give 23000 * 2 * 2 = 92000 bytes, the same as plain stereo of that length.
        const int heard = std::min(c.channels, 2);
        const std::string path = write("voice.ogg", fixture::oggVorbisTones(c.channels, c.rate, c.frames));
        std::vector<ALuint> b, s;
        generateVoices(1, b, s);
        // The call gets a copy of the name, so b[0] keeps the original for the comparison below.
        ALuint buffer = b[0];
        fillVoice(buffer, s[0], path.c_str(), c.loop);

        EXPECT_EQ(buffer, b[0]) << "an Ogg file fills the voice's own buffer";
        const BufferData d = bufferData(buffer);
        EXPECT_EQ(d.size, c.frames * heard * 2);
        EXPECT_EQ(d.channels, heard);
        EXPECT_EQ(d.bits, 16);
        EXPECT_EQ(d.frequency, c.rate);
        EXPECT_EQ(sourceInt(s[0], AL_BUFFER), static_cast<ALint>(buffer));
        EXPECT_EQ(sourceInt(s[0], AL_LOOPING), c.loop ? AL_TRUE : AL_FALSE);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        // The lists are local to the case, so TearDown does not see them and they are freed here.
        deleteVoices(b, s);
    }
}

// Sharing one vector is only right if each upload uses the length of the current sound and not the
// size the vector once had. The order from long to short to undecodable makes leftovers visible.
TEST_F(Voices, ScratchSharedAcrossVoicesHoldsOnlyTheCurrentSound)
{
    // A load decodes every sound into the same memory: a long stereo sound
    // first, then a short mono one, then a file that is not Ogg at all.
    const std::string longPath = write("long.ogg", fixture::oggVorbisTones(2, 44100, 40000));
    const std::string shortPath = write("short.ogg", fixture::oggVorbisTones(1, 22050, 5000));
    const std::string bogusPath = write("bogus.ogg", "not an ogg file");
    std::vector<ALuint> b, s;
    generateVoices(3, b, s);
    std::vector<char> scratch;
    fillVoice(b[0], s[0], longPath.c_str(), true, scratch);
    fillVoice(b[1], s[1], shortPath.c_str(), true, scratch);
    fillVoice(b[2], s[2], bogusPath.c_str(), true, scratch);
    // 40000 stereo frames of 16 bits are 160000 bytes. The mono sound after it must come to 10000;
    // a larger figure would mean the tail of the first one was uploaded too.
    EXPECT_EQ(bufferData(b[0]).size, 40000 * 2 * 2);
    EXPECT_EQ(bufferData(b[1]).size, 5000 * 1 * 2);
    EXPECT_EQ(bufferData(b[1]).channels, 1);
    EXPECT_EQ(bufferData(b[2]).size, 0) << "nothing left over from the sounds before";
    // Capacity is checked, not size: the vector may shrink to fit a shorter sound, but its
    // allocation has to survive even the file that failed.
    EXPECT_GE(scratch.capacity(), 40000u * 2 * 2) << "the memory is kept for the next sound";
    deleteVoices(b, s);
}

// The upper and mixed case names must be accepted like the lower case one. The expected size
// follows from the frame count alone: 900 frames of 8-bit mono become 1800 bytes, and 6000 frames
// of 24-bit stereo become 24000.
TEST_F(Voices, OtherFormatsFillTheVoicesOwnBufferWithSixteenBitSamples)
{
    // Read by libsndfile into the voice's own buffer, as 16-bit samples
    // whatever the file holds.
    const struct {
        const char* name;
        std::string bytes;
        int channels;
        std::uint32_t rate;
        long frames;
        bool loop;
    } cases[] = {
        {"mono.wav", fixture::wavPcm16Ramps(1, 22050, 5000), 1, 22050, 5000, true},
        {"stereo.WAV", fixture::wavPcm16Ramps(2, 44100, 7000), 2, 44100, 7000, false},
        {"mixed.Wav", fixture::wavPcm16Ramps(2, 8000, 300), 2, 8000, 300, true},
        {"8-bit.wav", fixture::wavFile(1, 1, 11025, 8, std::string(900, '\x90')), 1, 11025, 900, false},
        {"24-bit.flac", fixture::soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, fixture::tones(2, 48000, 6000)), 2, 48000, 6000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.bytes);
        std::vector<ALuint> b, s;
        generateVoices(1, b, s);
        const ALuint own = b[0];
        // Counted after generateVoices, so the voice's own buffer is already included and filling
        // it must not change the number.
        const int buffersBefore = liveBuffers();
        // A SoundProblem tests false when there is nothing to report.
        EXPECT_FALSE(fillVoice(b[0], s[0], path.c_str(), c.loop));

        EXPECT_EQ(b[0], own);
        EXPECT_EQ(liveBuffers(), buffersBefore) << "one buffer per voice";
        const BufferData d = bufferData(b[0]);
        EXPECT_EQ(d.size, c.frames * c.channels * 2);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.bits, 16);
        EXPECT_EQ(d.frequency, static_cast<ALint>(c.rate));
        EXPECT_EQ(sourceInt(s[0], AL_BUFFER), static_cast<ALint>(b[0]));
        EXPECT_EQ(sourceInt(s[0], AL_LOOPING), c.loop ? AL_TRUE : AL_FALSE);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        deleteVoices(b, s);
    }
}

TEST_F(Voices, APendingOpenAlErrorDoesNotSilenceAWav)
{
    // An error left by someone else is not taken for the upload's.
    const std::string path = write("after_error.wav", fixture::wavPcm16Ramps(1, 22050, 1000));
    generateVoices(1, buffers, sources);
    // alGetError reports the oldest unread error. A loader that checks only after its upload would
    // read this one and treat a good upload as failed.
    alSourcef(0xdeadbeef, AL_GAIN, 1.0f); // no such source: AL_INVALID_NAME, left unread
    fillVoice(buffers[0], sources[0], path.c_str(), false);
    ASSERT_NE(buffers[0], 0u);
    // 1000 mono frames of two bytes each: the whole sound arrived despite the earlier error.
    EXPECT_EQ(bufferData(buffers[0]).size, 2000);
}

// OpenAL does not let alBufferData change a buffer that is attached to a source, so a refill works
// only if the buffer is detached first and attached again afterwards. The buffer name is the same
// throughout.
TEST_F(Voices, RefillingAVoiceReplacesWhatItHeld)
{
    const std::string mono = write("mono.ogg", fixture::oggVorbisTones(1, 22050, 4000));
    const std::string stereo = write("stereo.ogg", fixture::oggVorbisTones(2, 32000, 6000));
    const std::string wav = write("ramps.wav", fixture::wavPcm16Ramps(2, 11025, 900));
    const std::string wavMono = write("ramp.wav", fixture::wavPcm16Ramps(1, 16000, 700));

    // Taken before the voice exists, hence the + 1 in the loop below.
    const int buffersBefore = liveBuffers();
    generateVoices(1, buffers, sources);
    const struct {
        const std::string* path;
        ALint size, channels, frequency;
    } steps[] = {
        {&mono, 4000 * 2, 1, 22050},
        {&stereo, 6000 * 4, 2, 32000}, // the attached buffer takes new data
        {&wav, 900 * 4, 2, 11025},     // the same buffer takes a WAV's samples
        {&wavMono, 700 * 2, 1, 16000}, // and another's
        {&mono, 4000 * 2, 1, 22050},   // and Ogg Vorbis again
    };
    // All steps act on the one voice, so their order is part of the test. The sizes go 8000,
    // 24000, 3600, 1400 and 8000 bytes, which covers growing, shrinking and changes of channel
    // count, rate and decoder.
    for (const auto& step : steps) {
        SCOPED_TRACE(*step.path);
        fillVoice(buffers[0], sources[0], step.path->c_str(), true);
        const BufferData d = bufferData(buffers[0]);
        EXPECT_EQ(d.size, step.size);
        EXPECT_EQ(d.channels, step.channels);
        EXPECT_EQ(d.frequency, step.frequency);
        EXPECT_EQ(sourceInt(sources[0], AL_BUFFER), static_cast<ALint>(buffers[0]));
        EXPECT_EQ(liveBuffers(), buffersBefore + 1) << "one buffer per voice, none left behind";
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// A failed load still leaves a usable voice: the empty buffer is attached and the loop flag is
// set, so later calls on the source need no special case.
TEST_F(Voices, FilesThatCannotBeLoadedLeaveTheVoiceSilentAndSayWhy)
{
    const std::string ogg = fixture::oggVorbisTones(1, 22050, 3000);
    const std::string wav = fixture::wavPcm16Ramps(1, 22050, 3000);
    // The voice keeps its own buffer, empty.
    const struct {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing Ogg", (dir.path() / "missing.ogg").string(), soundProblem::cannotOpen},
        {"text named .ogg", write("text.ogg", "no Ogg Vorbis here"), soundProblem::unknownFormat},
        {"Ogg without audio", write("headers.ogg", fixture::oggVorbisHeadersOnly(2, 44100)), soundProblem::noSound},
        {"missing WAV", (dir.path() / "missing.wav").string(), soundProblem::cannotOpen},
        {"text named .wav", write("text.wav", "no RIFF here"), soundProblem::unknownFormat},
        {"WAV of no frames", write("nothing.wav", fixture::wavPcm16(1, 22050, {})), soundProblem::noSound},
        {"unknown type", write("vorbis.m4a", ogg), soundProblem::unknownName},
        {"Ogg without a type", write("vorbis", ogg), soundProblem::unknownName},
        {"two characters", "og", soundProblem::unknownName},
        {"one character", "g", soundProblem::unknownName},
        {"empty path", "", soundProblem::unknownName},
    };
    for (const auto& c : cases) {
        for (const bool loop : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << ", loop " << loop);
            std::vector<ALuint> b, s;
            generateVoices(1, b, s);
            const ALuint before = b[0];
            const int buffersBefore = liveBuffers();
            const SoundProblem problem = fillVoice(b[0], s[0], c.path.c_str(), loop);

            // The reasons are compared as text; the detail is only printed when they differ.
            EXPECT_STREQ(problem.reason, c.reason) << problem.detail;
            EXPECT_EQ(b[0], before);
            EXPECT_EQ(bufferData(b[0]).size, 0);
            EXPECT_EQ(liveBuffers(), buffersBefore);
            EXPECT_EQ(sourceInt(s[0], AL_BUFFER), static_cast<ALint>(b[0]));
            EXPECT_EQ(sourceInt(s[0], AL_LOOPING), loop ? AL_TRUE : AL_FALSE);
            EXPECT_EQ(alGetError(), AL_NO_ERROR);
            deleteVoices(b, s);
        }
    }
}

// The suffix decides only whether a file is tried at all. The same Ogg bytes play under .mp3 here
// but are refused under .m4a in the test above.
TEST_F(Voices, FilesUnderAnotherFormatsNameArePlayedByWhatTheyHold)
{
    // libsndfile reads a file by what it holds, whatever the name says; an
    // Ogg name whose file holds no Vorbis goes to libsndfile too.
    const std::string ogg = fixture::oggVorbisTones(1, 22050, 3000);
    const std::string wav = fixture::wavPcm16Ramps(1, 22050, 3000);
    const struct {
        const char* what;
        std::string path;
        ALint size;
    } cases[] = {
        {"WAV named .ogg", write("wave.ogg", wav), 3000 * 2},
        {"Ogg named .WAV", write("vorbis.WAV", ogg), 3000 * 2},
        {"Ogg named .mp3", write("vorbis.mp3", ogg), 3000 * 2},
        // A WAV cut off part-way plays what it holds.
        {"WAV claiming more data than it has", write("short.wav", fixture::wavPcm16(1, 22050, fixture::ramps(1, 100), 1u << 20)), 100 * 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ALuint> b, s;
        generateVoices(1, b, s);
        // No problem is reported even for the truncated WAV. Its header claims 1u << 20, but the
        // 100 mono frames present give 200 bytes, so the size must come from what was read.
        EXPECT_FALSE(fillVoice(b[0], s[0], c.path.c_str(), true));
        EXPECT_EQ(bufferData(b[0]).size, c.size);
        deleteVoices(b, s);
    }
}

TEST_F(Voices, FileNamesReachTheLibrariesByteForByte)
{
    const std::string ogg = fixture::oggVorbisTones(2, 22050, 5000);
    const std::string wav = fixture::wavPcm16Ramps(1, 11025, 2500);
    // The names are raw bytes and need not be valid UTF-8; any conversion on the way to a decoder
    // would make the open fail. The literal ending in \xe9 is split in two because the following
    // "a" is a hex digit and would otherwise become part of the escape.
    const struct {
        const char* name;
        const std::string* bytes;
        ALint size;
    } cases[] = {
        {"Kl\xc3\xa4nge am Flu\xc3\x9f \xe6\xb0\xb4.ogg", &ogg, 5000 * 4},  // UTF-8
        {"W\xc3\xa4lder \xf0\x9f\x8c\xb2.WAV", &wav, 2500 * 2},             // UTF-8
        {"\xff\xfe caf\xe9.ogg", &ogg, 5000 * 4},                            // Latin-1, not UTF-8
        {"pluie \xe0 Orl\xe9" "ans.wav", &wav, 2500 * 2},                    // Latin-1, not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, *c.bytes);
        std::vector<ALuint> b, s;
        generateVoices(1, b, s);
        fillVoice(b[0], s[0], path.c_str(), false);
        // An open that failed would leave the buffer at size 0, so the size is enough to show that
        // the file was found.
        EXPECT_EQ(bufferData(b[0]).size, c.size);
        EXPECT_EQ(sourceInt(s[0], AL_BUFFER), static_cast<ALint>(b[0]));
        deleteVoices(b, s);
    }
}

TEST_F(Voices, StoppingLeavesNoSourcePlaying)
{
    const std::string path = write("loop.ogg", fixture::oggVorbisTones(1, 22050, 2000));
    generateVoices(4, buffers, sources);
    // Looping keeps the sources playing until they are stopped. 2000 frames at 22050 Hz last about
    // 0.09 seconds, so without it a source could reach AL_STOPPED by itself and prove nothing.
    for (std::size_t i = 0; i < 4; ++i)
        fillVoice(buffers[i], sources[i], path.c_str(), true);
    for (std::size_t i = 0; i < 3; ++i) // the last one is never played
        alSourcePlay(sources[i]);
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_EQ(sourceInt(sources[i], AL_SOURCE_STATE), AL_PLAYING) << i;

    std::vector<ALuint> withSilent = sources;
    // The 0 goes between real sources, so those after it show that stopping carries on past it.
    // Passing 0 to OpenAL itself would raise AL_INVALID_NAME.
    withSilent.insert(withSilent.begin() + 1, 0); // a voice without a source
    stopSources(withSilent);
    EXPECT_EQ(alGetError(), AL_NO_ERROR) << "a 0 name is skipped";
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sourceInt(sources[i], AL_SOURCE_STATE), AL_STOPPED) << i;
    // Stopping a source that was never played is legal and leaves it in AL_INITIAL.
    EXPECT_EQ(sourceInt(sources[3], AL_SOURCE_STATE), AL_INITIAL);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(sourceInt(sources[i], AL_BUFFER), static_cast<ALint>(buffers[i])) << "stopping keeps the sound";
}

TEST_F(Voices, DeletingPlayingVoicesFreesSourcesAndBuffers)
{
    const std::string ogg = write("loop.ogg", fixture::oggVorbisTones(2, 44100, 3000));
    const std::string wav = write("loop.wav", fixture::wavPcm16Ramps(1, 22050, 3000));
    const int buffersBefore = liveBuffers(), sourcesBefore = liveSources();

    generateVoices(6, buffers, sources);
    for (std::size_t i = 0; i < 6; ++i) {
        // Even voices get the Ogg and odd ones the WAV, so both ways of loading are represented
        // among the playing voices.
        fillVoice(buffers[i], sources[i], (i % 2 ? wav : ogg).c_str(), true);
        alSourcePlay(sources[i]);
        ASSERT_EQ(sourceInt(sources[i], AL_SOURCE_STATE), AL_PLAYING);
    }
    // deleteVoices empties the lists it is given, so the names are copied for the checks
    // afterwards.
    const std::vector<ALuint> oldBuffers = buffers, oldSources = sources;

    // OpenAL refuses to delete a buffer that is still attached to a source, so the sources have to
    // let go of their buffers before the buffers are deleted.
    deleteVoices(buffers, sources);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    for (std::size_t i = 0; i < 6; ++i) {
        // Asked before new names are generated, since OpenAL may hand out a freed name again.
        EXPECT_FALSE(alIsSource(oldSources[i])) << i;
        EXPECT_FALSE(alIsBuffer(oldBuffers[i])) << i;
    }
    EXPECT_TRUE(buffers.empty());
    EXPECT_TRUE(sources.empty());
    // Zero capacity means the lists gave back their memory and were not merely cleared.
    EXPECT_EQ(buffers.capacity(), 0u);
    EXPECT_EQ(sources.capacity(), 0u);
    EXPECT_EQ(liveBuffers(), buffersBefore);
    EXPECT_EQ(liveSources(), sourcesBefore);
}

// A voice past the source limit keeps its place in both lists, with a real buffer and source 0, so
// the indexes of the two lists stay in step.
TEST_F(Voices, VoicesBeyondTheDevicesSourcesAreSilent)
{
    const std::string path = write("tone.ogg", fixture::oggVorbisTones(1, 22050, 1000));
    alSourcei(0, AL_LOOPING, AL_TRUE); // leave a stale error behind
    // The number must exceed what the device can give; OpenAL Soft allows 256 sources by default.
    generateVoices(300, buffers, sources);
    ASSERT_EQ(buffers.size(), 300u);
    ASSERT_EQ(sources.size(), 300u);

    // The first 0 marks where the sources ran out. What follows must be all zeros, so a real
    // source after a 0 would fail.
    const auto firstSilent = std::find(sources.begin(), sources.end(), 0u);
    const auto given = firstSilent - sources.begin();
    ASSERT_NE(firstSilent, sources.end()) << "the device gave 300 sources; the limit is not exercised";
    ASSERT_NE(firstSilent, sources.begin()) << "no source at all";
    EXPECT_TRUE(std::all_of(firstSilent, sources.end(), [](ALuint s) { return s == 0; }));
    const std::set<ALuint> distinct(sources.begin(), firstSilent);
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(given));
    for (ALuint source : distinct)
        EXPECT_TRUE(alIsSource(source));
    for (ALuint buffer : buffers) // the stale error costs no name either
        EXPECT_TRUE(buffer != 0 && alIsBuffer(buffer));

    // The front voice has a source and the back one has source 0, so fillVoice must take both
    // without raising an error. stopSources and deleteVoices then get the same mixed list.
    fillVoice(buffers.front(), sources.front(), path.c_str(), true);
    fillVoice(buffers.back(), sources.back(), path.c_str(), true);
    alSourcePlay(sources.front());
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    stopSources(sources);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(sourceInt(sources.front(), AL_SOURCE_STATE), AL_STOPPED);
    deleteVoices(buffers, sources);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    // Everything went back: the device gives as many sources again.
    generateVoices(300, buffers, sources);
    // The same index as in the first round means that no source was kept back. TearDown frees this
    // second batch.
    EXPECT_EQ(std::find(sources.begin(), sources.end(), 0u) - sources.begin(), given);
}

TEST_F(Voices, ManyLoadRoundsLeaveNoObjectsBehind)
{
    const std::string ogg = write("a.ogg", fixture::oggVorbisTones(2, 22050, 2000));
    const std::string wav = write("b.wav", fixture::wavPcm16Ramps(2, 22050, 2000));
    const std::string bad = write("c.wav", "not a wave");
    const std::string missing = (dir.path() / "d.ogg").string();
    const int buffersBefore = liveBuffers(), sourcesBefore = liveSources();

    // Each round mixes good loads, a file that is not a WAV, a missing file and a voice refilled
    // across formats. A single object lost per round would show up as a difference of 50 in the
    // counts below.
    for (int round = 0; round < 50; ++round) {
        generateVoices(5, buffers, sources);
        fillVoice(buffers[0], sources[0], ogg.c_str(), true);
        fillVoice(buffers[1], sources[1], wav.c_str(), false);
        fillVoice(buffers[2], sources[2], bad.c_str(), true);
        fillVoice(buffers[3], sources[3], missing.c_str(), true);
        fillVoice(buffers[4], sources[4], wav.c_str(), true);
        fillVoice(buffers[4], sources[4], ogg.c_str(), true);
        fillVoice(buffers[4], sources[4], wav.c_str(), true);
        alSourcePlay(sources[0]);
        alSourcePlay(sources[1]);
        stopSources(sources);
        deleteVoices(buffers, sources);
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(liveBuffers(), buffersBefore);
    EXPECT_EQ(liveSources(), sourcesBefore);
}

} // namespace

// A sound written into its buffer as it is decoded sounds exactly as the same
// file decoded whole and then handed to OpenAL: files exact about their
// length or not, shorter or longer than they claim, in every format; one
// that turns out too long for a buffer is streamed and its buffer left empty.
TEST(SoundsDecodedIntoTheirBuffers, SoundAsThoseFilledOnceDecoded)
{
    constexpr int rate = 22050;
    // Kept so that it can be made current again at the end. The buffers and sources of this test
    // are created after openLoopback because they belong to the loopback device, which is the one
    // that renders them.
    ALCcontext* const shared = alcGetCurrentContext();
    AudioDevice loopback;
    ASSERT_TRUE(loopback.openLoopback(rate));
    // The buffer alone, from its start to past its end.
    const auto heard = [&](ALuint buffer) {
        const BufferData data = bufferData(buffer);
        // Bytes divided by the size of a frame: 16-bit stereo takes 2 * 16 / 8 = 4 bytes, so 20000
        // bytes are 5000 frames.
        const int frames = data.size / (data.channels * data.bits / 8);
        ALuint source = 0;
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcePlay(source);
        // Two floats per output frame, with 256 frames beyond the count. The count is in the
        // buffer's own frames while rendering runs at 22050 Hz, so a 44100 Hz sound ends about
        // halfway and the rest is silence.
        std::vector<float> mix(2 * static_cast<std::size_t>(frames + 256));
        loopback.renderLoopback(mix.data(), frames + 256);
        // The source is deleted here so that it no longer holds the buffer when the caller deletes
        // that.
        alSourceStop(source);
        alDeleteSources(1, &source);
        std::vector<float> after(2 * 1024);
        loopback.renderLoopback(after.data(), 1024);  // nothing of this sound is left for the next
        return mix;
    };

    TempDir dir;
    const std::string tones = fixture::oggVorbisTones(2, rate, 30000, 3);
    // The order matters: the last part of the test picks an entry by its index, so new files
    // belong at the end.
    std::vector<std::pair<std::string, std::string>> files = {
        {"mono.ogg", fixture::oggVorbisTones(1, rate, 20000, 1)},
        {"stereo at another rate.ogg", fixture::oggVorbisTones(2, 44100, 20000, 2)},
        {"chained.ogg", fixture::chainedOggVorbis(1, rate, 8000, 2, rate, 9000)},
        {"cut off.ogg", fixture::cutInHalf(tones)},
        {"with a hole.ogg", fixture::withDamagedPage(tones, 4)},
        {"claiming less.ogg", fixture::withLastGranule(tones, 10000)},
        {"claiming less, no end.ogg", fixture::withoutEndOfStream(fixture::withLastGranule(tones, 10000))},
        {"claiming more.ogg", fixture::withLastGranule(tones, 50000)},
        {"ramps.wav", fixture::wavPcm16Ramps(2, rate, 5000)},
    };
    for (const fixture::FormatSample& sample : fixture::toneInEveryFormat(440.0, 0.5, 0.5))
        files.emplace_back(sample.name, sample.bytes);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = dir.write(name, bytes).string();
        // The reference takes two steps, decoding everything into memory and then uploading it.
        // The call being tested does both at once.
        DecodedSound whole;
        decodeSound(path.c_str(), whole);
        ASSERT_TRUE(whole.decoded);
        ALuint reference = 0, written = 0;
        alGenBuffers(1, &reference);
        alGenBuffers(1, &written);
        const SoundProblem referenceProblem = fillBuffer(reference, whole);

        DecodedSound sound;
        decodeSoundIntoBuffer(path.c_str(), written, sound);
        EXPECT_TRUE(sound.decoded);
        EXPECT_TRUE(sound.inBuffer);
        // Zero capacity shows that no second copy of the samples remains in memory once they are
        // in the buffer.
        EXPECT_EQ(sound.pcm.capacity(), 0u) << "the sound is held beside its buffer";
        // This compares pointers, not text: both calls must give the same reason constant, or both
        // none.
        EXPECT_EQ(sound.problem.reason, referenceProblem.reason);
        EXPECT_EQ(bufferData(written), bufferData(reference));
        // The rendered samples must match exactly, with no tolerance. This catches different data
        // in buffers whose size and format agree.
        EXPECT_TRUE(heard(written) == heard(reference)) << "it sounds different";
        alDeleteBuffers(1, &reference);
        alDeleteBuffers(1, &written);
    }

    // Claiming 10,000 frames and holding 30,000: more than a buffer may hold.
    const std::string path = dir.write("long after all.ogg", files[6].second).string();
    DecodedSound sound;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The limit is 4 * 20000 = 80000 bytes, or 20000 stereo frames. The claimed 10000 frames need
    // 40000 bytes and fit, so decoding into the buffer can begin; the real 30000 need 120000,
    // which shows only on the way.
    decodeSoundIntoBuffer(path.c_str(), buffer, sound, 4 * 20000);
    EXPECT_NE(sound.stream, nullptr) << "not streamed";
    EXPECT_FALSE(sound.inBuffer);
    // Whatever was stored before the sound proved too long has to be released again.
    EXPECT_EQ(bufferData(buffer).size, 0) << "the buffer keeps storage it does not need";
    alDeleteBuffers(1, &buffer);
    // Read before the loopback device is closed, because alGetError reports on the current
    // context.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    loopback.close();
    // Other tests in this program rely on the shared context being current, as the fixture's SetUp
    // checks.
    alcMakeContextCurrent(shared);
}
