// The playback engine: the audio device, one voice per sound entry, the gain
// ramps and the scheduler. It reads no clock (whoever drives it calls tick(),
// ten times per second of sound) and shows nothing: what a person should see
// goes to its listener, untranslated.
#pragma once

#include <AL/al.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "audio/audio_device.h"
#include "audio/decode_workers.h"
#include "audio/random_draw.h"
#include "catalogue/ambience.h"

// What the engine has to say to whoever shows it.
class EngineListener {
public:
    // A status text (untranslated), to be shown at once: a load keeps the
    // caller's event loop from painting until it ends.
    virtual void showStatus(const char* text) = 0;
    // Sound `loaded` of `total` is in its voice.
    virtual void showProgress(std::size_t loaded, std::size_t total) = 0;

protected:
    ~EngineListener() = default;
};

enum class PlayResult { Started, NothingToPlay, AlreadyPlaying };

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
    // come before any other operation.
    void openAudioDevice();
    void startOpeningAudioDevice();
    void finishOpeningAudioDevice();
    void resetVoices();
    void stopAllVoices();
    void releaseVoices();
    void setVoiceGain(int index, float gain);
    float getVoiceGain(int index) const;
    void loadSound(int index, const char* path, bool loop);

    // Loading. setAmbience takes a description's entries as the current
    // ambience; loadAmbience replaces the voices with them, loads every sound
    // with its starting gain and leaves the engine playing. The sounds are
    // decoded by `decodeWorkers` threads; everything else of the load,
    // every audio call and report included, happens on the calling thread
    // in entry order.
    void setAmbience(AmbienceDescription description);
    void loadAmbience();
    void resetGainRamps();

    // Transport and mix. Positions are the sliders' 0..100.
    PlayResult play();
    void stop();
    void setMasterVolume(int position);
    void changeIntensity(int intensityPosition, int activityPosition);
    void changeActivity(int intensityPosition, int activityPosition);
    void setIntensityAuto(bool on);
    void setActivityAuto(bool on);

    // The scheduler: one tick counts, and while playing runs the four steps.
    TickResult tick();
    void retriggerOneShot();
    void advanceGainRamps();
    std::optional<int> driftIntensity();
    std::optional<int> driftActivity();
    void startGainRamp(unsigned index, float target, int divisor);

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
    // The current ambience's entries and their ramps; entry i is played by voice i.
    std::vector<SoundEntry> soundEntries;
    std::vector<GainRamp> gainRamps;
    std::vector<std::uint32_t> oneShotIndices;
    RandomDraw random;  // the one generator behind every random draw
    // Threads that decode a load's sounds while this thread hands them to
    // the audio library; 0 decodes each here, in its turn.
    unsigned decodeWorkers = decodeWorkersForThisMachine();

private:
    void showStatus(const char* text);
    // Gives every entry that `touches` the mix formula's gain at the given
    // positions, ending its ramp; the other entries keep gain and ramp.
    template <class Touches>
    void remix(int intensityPosition, int activityPosition, Touches touches);

    EngineListener* listener;
    std::thread deviceOpening;
};
