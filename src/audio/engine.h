// SPDX-License-Identifier: GPL-3.0-or-later
// The playback engine: the audio device, one voice per sound entry, the gain
// ramps and the scheduler. It reads no clock (whoever drives it calls tick(),
// ten times per second of sound) and shows nothing: what a person should see
// goes to its listener, untranslated.
#pragma once

#include <AL/al.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_device.h"
#include "audio/device_reopening.h"
#include "audio/mixer_watch.h"
#include "audio/decode_workers.h"
#include "audio/random_draw.h"
#include "audio/voice_streams.h"
#include "catalogue/ambience.h"

// What the engine says of the audio output, untranslated like every text it
// reports.
inline constexpr const char noAudioDeviceText[] = "No Audio Device";
inline constexpr const char audioDeviceLostText[] = "Audio Device Lost, Reconnecting...";
inline constexpr const char audioDeviceBackText[] = "Audio Device Back";

// What the engine has to say to whoever shows it.
class EngineListener {
public:
    // A status text (untranslated), to be shown at once: a load keeps the
    // caller's event loop from painting until it ends.
    virtual void showStatus(const char* text) = 0;
    // Sound `loaded` of `total` is in its voice.
    virtual void showProgress(std::size_t loaded, std::size_t total) = 0;
    // The sound file `path` (as the description names it) cannot be played,
    // and its voice stays silent: `reason` is one of soundProblem's texts
    // (untranslated), `detail` what the system or a library said, or empty.
    // Said whenever a load or a reload reads the file. Unless overridden,
    // one line on standard error.
    virtual void showSoundProblem(const std::string& path, const char* reason, const std::string& detail);

protected:
    ~EngineListener() = default;
};

enum class PlayResult { Started, NothingToPlay, AlreadyPlaying };

// What a load leaves: the ambience playing, or loaded and silent as after
// Stop (its voices ready, nothing started and its one-shots unarmed).
enum class AfterLoad { Play, StayStopped };

// The slider positions a tick's drifts moved to, for the caller to show.
struct TickResult {
    std::optional<int> intensityPosition;
    std::optional<int> activityPosition;
};

class Engine {
public:
    explicit Engine(EngineListener* listener = nullptr) : listener(listener) {}
    // Releases the voices and the device without a word to the listener,
    // which may be half destroyed by then.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Device and voices. openAudioDevice opens the device and leaves it
    // paused until something can sound. startOpeningAudioDevice does the
    // same on a thread of its own, so that the caller can build its window
    // meanwhile; finishOpeningAudioDevice waits for that thread, and must
    // come before any other operation. Without a device (none at start, or
    // lost) the engine runs on as before: loads, controls and the scheduler
    // change its state, and the voices are made when a device comes.
    void openAudioDevice();
    void startOpeningAudioDevice();
    void finishOpeningAudioDevice();
    void resetVoices();
    void stopAllVoices();
    void releaseVoices();
    void setVoiceGain(int index, float gain);
    float getVoiceGain(int index) const;
    void loadSound(int index, const char* path, bool loop);

    // For a caller that pulls the mix of a loopback device itself (a
    // renderer): mixes the next `frames` frames into `out` (2 × frames
    // floats), feeding the streamed voices in step with the frames mixed
    // instead of by the clock, so that the same session gives the same
    // samples every time.
    void render(float* out, int frames);

    // Loading. setAmbience takes a description's entries as the current
    // ambience; loadAmbience replaces the voices with them, loads every sound
    // with its starting gain and leaves the engine playing, or stopped when
    // asked (and then says "Stopped" last, before any word of a missing
    // device). The sounds are decoded by `decodeWorkers` threads, which
    // also fill the voices' buffers; everything else of the load, every
    // other audio call and every report included, happens on the calling
    // thread in entry order.
    void setAmbience(AmbienceDescription description);
    void loadAmbience(AfterLoad after = AfterLoad::Play);
    void resetGainRamps();

    // Transport and mix. Positions are the sliders' 0..100.
    PlayResult play();
    void stop();
    void setMasterVolume(int position);
    void changeIntensity(int intensityPosition, int activityPosition);
    void changeActivity(int intensityPosition, int activityPosition);
    void setIntensityAuto(bool on);
    void setActivityAuto(bool on);

    // The scheduler: one tick counts, keeps the audio output, and while
    // playing runs the four steps.
    TickResult tick();
    void retriggerOneShot();
    void advanceGainRamps();
    std::optional<int> driftIntensity();
    std::optional<int> driftActivity();
    void startGainRamp(unsigned index, float target, int divisor);

    // The audio output's keeping, at every tick, from openAudioDevice to
    // releaseVoices. A device that went away, or whose server froze (see
    // MixerWatch; a pause or resume it leaves unanswered counts as a mixer
    // clock that stands still), is given up; then the default device is
    // opened again, one attempt at a time on a thread of its own. The first
    // comes at once, the next reopenTicks after it failed, and each wait is
    // twice the one before, up to longestReopenWait. A new device gets the
    // current ambience reloaded, as it stands now.
    void keepAudioDevice();
    static constexpr std::uint32_t reopenTicks = 10;
    static constexpr std::uint32_t longestReopenWait = 100;
    // Whether an attempt to open a device runs. While one does, the engine
    // makes no audio call: on a frozen server, the closing that comes first
    // holds OpenAL's lock, and every call would wait for it.
    bool isReopening() const { return reopening != nullptr; }

    // The sleep timer. It counts the ticks whether playing or not; over its
    // last minute (the whole of a shorter timer) the listener gain falls to
    // silence, then the engine stops as stop() does and the listener is back
    // at the master volume. Starting it again restarts it; 0 ticks cancels it.
    void startSleepTimer(std::uint32_t ticks);
    void cancelSleepTimer();
    bool sleepTimerRunning() const { return sleepTicksLeft > 0; }
    bool sleepWindingDown() const;
    void advanceSleepTimer();

    // The state, plain data as the scheduler and the tests read it.
    AudioDevice audioDevice;
    std::vector<ALuint> buffers;
    std::vector<ALuint> sources;
    bool playing = false;
    bool loaded = false;
    std::uint32_t tickCount = 0;
    std::uint32_t oneShotInterval = 0;
    std::uint32_t lastOneShotTick = 0;
    bool oneShotsArmed = false;
    std::uint32_t intensityDriftInterval = 0;
    std::uint32_t lastIntensityDriftTick = 0;
    bool intensityAuto = false;
    std::uint32_t activityDriftInterval = 0;
    std::uint32_t lastActivityDriftTick = 0;
    bool activityAuto = false;
    int masterPosition = 100;            // the master volume as last set, 0..100
    // Where the intensity and activity sliders stood when the window opened
    // (100 and 50 unless remembered from the last run): a load's starting
    // gains are the mix at these positions, whatever the sliders show then.
    int startingIntensity = 100;
    int startingActivity = 50;
    std::uint32_t sleepTimerTicks = 0;   // the running sleep timer's length; 0 when none runs
    std::uint32_t sleepTicksLeft = 0;    // ticks until it stops the engine
    // The current ambience's entries and their ramps; entry i is played by voice i.
    std::vector<SoundEntry> soundEntries;
    std::vector<GainRamp> gainRamps;
    std::vector<std::uint32_t> oneShotIndices;
    // Voice i's gain, kept here so that it outlives a device and is set
    // again on the next (as masterPosition is).
    std::vector<float> voiceGains;
    std::uint32_t lastReopenTick = 0;
    RandomDraw random;                // the one generator behind every random draw
    // Threads that decode a load's sounds while this thread hands them to
    // the audio library; 0 decodes each here, in its turn.
    unsigned decodeWorkers = decodeWorkersForThisMachine();
    // A sound whose decoded PCM would be more than this is streamed from its
    // file while it plays instead of held in its voice's buffer.
    std::uint64_t streamThresholdBytes = defaultStreamThresholdBytes;
    // The voices that are streamed; to everything above, voices like the others.
    const VoiceStreams& voiceStreams() const { return streams; }

private:
    void showStatus(const char* text);
    // Voice i, started from its beginning; whether it still sounds; every
    // voice stopped; and every voice's OpenAL objects deleted, the streamed
    // ones' queues first.
    void startVoice(std::size_t index);
    bool voiceSounding(std::size_t index) const;
    void stopVoices();
    void dropVoices();
    void reportProblem(const std::string& path, const SoundProblem& problem);
    // The first `count` entries' sounds, decoded on the workers into the
    // voices' buffers, which must be made first; and the next of them put in
    // its voice, in entry order.
    DecodeWorkers decodeEntries(std::size_t count) const;
    void uploadNext(DecodeWorkers& decoded, std::size_t index);
    // The master volume, less what the sleep timer's wind-down has taken.
    void applyListenerGain();
    // Gives every entry that `touches` the mix formula's gain at the given
    // positions, ending its ramp; the other entries keep gain and ramp.
    template <class Touches>
    void remix(int intensityPosition, int activityPosition, Touches touches);
    void loseAudioDevice();
    void takeAudioDevice(AudioDevice device);
    bool mixerFrozen();

    EngineListener* listener;
    // Why there is no device (noAudioDeviceText or audioDeviceLostText),
    // while there is none; whether the listener has heard it since.
    const char* missingDeviceText = nullptr;
    bool missingDeviceShown = true;
    std::uint32_t reopenWait = reopenTicks;  // ticks from a failed attempt to the next
    bool keepingDevice = false;
    std::unique_ptr<DeviceReopening> reopening;
    MixerWatch mixerWatch;
    std::thread deviceOpening;
    VoiceStreams streams;
};

// Called for every voice on a tick: inline, with nothing of OpenAL in them.
inline float Engine::getVoiceGain(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= voiceGains.size())
        return 0.0f;
    return voiceGains[index];
}

inline void Engine::startGainRamp(unsigned index, float target, int divisor)
{
    if (index >= gainRamps.size())
        return;
    gainRamps[index] = GainRamp{true, target, divisor};
}

