// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's audio device: opened on the caller's thread or on one of its
// own, and mixing only while something can sound: paused from the start,
// after Stop and after an ambience of no sounds, running again before a load
// or Play starts a voice. Read back from OpenAL Soft's null backend: its
// device clock, which counts the samples its mixer has made, and the offset
// of a playing voice.
#include <gtest/gtest.h>

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "engine_fixture.h"

namespace {

using namespace std::chrono_literals;

class Device : public EngineTest {
protected:
    // Samples the device has mixed, as nanoseconds of its clock.
    static ALCint64SOFT deviceClock()
    {
        ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
        auto read = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
        ALCint64SOFT clock = -1;
        if (read)
            read(device, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
        return clock;
    }

    // The mixer runs: its clock moves within a few of its periods.
    static bool mixing()
    {
        const ALCint64SOFT before = deviceClock();
        return waitUntil([&] { return deviceClock() != before; }, 2000ms);
    }

    // The mixer is still: its clock stands over several of its periods
    // (the null backend mixes about every 20 ms).
    static bool still()
    {
        const ALCint64SOFT before = deviceClock();
        std::this_thread::sleep_for(150ms);
        return deviceClock() == before;
    }
};

TEST_F(Device, TheMixerRunsOnlyWhileSomethingCanSound)
{
    writeSound("sounds/a.wav", 5.0);
    ASSERT_GE(deviceClock(), 0) << "the device has no clock to read";
    EXPECT_TRUE(engine.audioDevice.isPaused());
    EXPECT_TRUE(still()) << "mixing before anything is loaded";

    load("sounds/a.wav:false:0:false:true\n");
    EXPECT_FALSE(engine.audioDevice.isPaused());
    EXPECT_TRUE(mixing()) << "a load left the device paused";
    EXPECT_TRUE(waitUntil([&] { return sampleOffset(0) > 0; })) << "the voice does not move";

    engine.stop();
    EXPECT_TRUE(engine.audioDevice.isPaused());
    EXPECT_TRUE(still()) << "mixing after Stop";
    // A voice started behind the engine's back shows the device itself stands.
    alSourcePlay(engine.sources[0]);
    EXPECT_TRUE(still());
    EXPECT_EQ(sampleOffset(0), 0);
    alSourceStop(engine.sources[0]);

    ASSERT_EQ(engine.play(), PlayResult::Started);
    EXPECT_TRUE(mixing()) << "Play left the device paused";
    EXPECT_TRUE(waitUntil([&] { return sampleOffset(0) > 0; })) << "the voice does not move after Play";

    // Choosing an ambience while stopped starts it.
    engine.stop();
    load("sounds/a.wav:false:0:false:true\nsounds/a.wav:true:1:false:true\n");
    EXPECT_TRUE(mixing()) << "a load after Stop left the device paused";

    // An ambience without sounds has nothing to mix, playing or not.
    load("// no sounds\n");
    EXPECT_TRUE(still()) << "mixing an ambience of no sounds";
    engine.stop();
    ASSERT_EQ(engine.play(), PlayResult::Started);
    EXPECT_TRUE(still()) << "Play of an ambience of no sounds started the mixer";

    // Stopped again with sounds, then closed while paused: the device goes.
    load("sounds/a.wav:false:0:false:true\n");
    engine.stop();
    engine.releaseVoices();
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "a paused device is closed all the same";
}

TEST_F(Device, APausedDeviceIsNotTakenForAFrozenServer)
{
    // A playing ambience of no sounds leaves the device paused: its mixer
    // clock stands still on purpose, longer than a frozen server's would.
    load("// no sounds\n");
    ASSERT_TRUE(engine.playing);
    ASSERT_TRUE(engine.audioDevice.isPaused());
    const auto end = std::chrono::steady_clock::now() + MixerWatch::stallTime + 500ms;
    std::uint32_t ticks = 0;
    while (std::chrono::steady_clock::now() < end || ticks <= MixerWatch::stallTicks) {
        tick();
        ++ticks;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(engine.audioDevice.isOpen());
    EXPECT_FALSE(engine.isReopening());
    EXPECT_EQ(std::count(statusTexts.begin(), statusTexts.end(), audioDeviceLostText), 0);
}

TEST_F(Device, PauseAndResumeAreSafeTwiceAndWithoutADevice)
{
    writeSound("sounds/a.wav", 5.0);
    AudioDevice& device = engine.audioDevice;
    device.pause();
    device.pause();
    EXPECT_TRUE(device.isPaused());
    EXPECT_TRUE(still());
    device.resume();
    device.resume();
    EXPECT_FALSE(device.isPaused());
    EXPECT_TRUE(mixing());
    // Nothing left pending after a pause.
    device.pause();
    EXPECT_EQ(alcGetError(alcGetContextsDevice(alcGetCurrentContext())), ALC_NO_ERROR);
    load("sounds/a.wav:false:0:false:true\n");
    ALint size = 0;
    alGetBufferi(engine.buffers.at(0), AL_SIZE, &size);
    EXPECT_EQ(size, 22050 * 5 * 2);

    engine.releaseVoices();
    device.pause();  // closed: nothing to pause
    EXPECT_FALSE(device.isPaused());
    device.resume();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

TEST_F(Device, OpenedOnAThreadOfItsOwn)
{
    writeSound("sounds/a.wav", 5.0);
    engine.releaseVoices();  // the process has one device at a time
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    {
        Engine other(this);
        other.startOpeningAudioDevice();
        other.startOpeningAudioDevice();  // once is enough
        other.finishOpeningAudioDevice();
        EXPECT_TRUE(other.audioDevice.isOpen());
        EXPECT_NE(alcGetCurrentContext(), nullptr) << "no context current on the caller's thread";
        EXPECT_TRUE(other.audioDevice.isPaused()) << "nothing is loaded yet";
        EXPECT_TRUE(still());
        other.setAmbience(parseDescription("sounds/a.wav:false:0:false:true\n"));
        other.loadAmbience();
        ALint size = 0;
        alGetBufferi(other.buffers.at(0), AL_SIZE, &size);
        EXPECT_EQ(size, 22050 * 5 * 2);
        EXPECT_TRUE(mixing());
        other.finishOpeningAudioDevice();  // again: nothing to wait for
    }
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    // An engine gone before anyone waited for its device waits for it, then closes it.
    {
        Engine gone;
        gone.startOpeningAudioDevice();
    }
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the device outlived its engine";
}

} // namespace
