/*
 * Works the window's buttons, sliders, auto boxes and chooser, then reads back real OpenAL source
 * states and gains, the window's own fields and the status texts. A test writes its sounds and
 * descriptions, opens the window and chooses ambience 0, which loads the entries and starts
 * playing; the order matters because the choice reads what was written before. Entry i of the
 * description has index i in the sources, the gain ramps and the expected tables. An expected
 * random wait comes from a copy of the window's generator taken just before the step that draws.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ambience_fixture.h"
#include "audio/mix.h"

namespace {
// The continuous entries pair both values of the follow flag with all three groups, so one slider
// move shows which entries it sets and which it leaves.
class Controls : public AmbienceTest {
protected:
    // Entries: 0 follows intensity, group 0; 1 follows, group 1; 2 follows,
    // group 2; 3 doesn't follow, group 0; 4 doesn't follow, group 1;
    // 5 doesn't follow, group 2; 6 a one-shot of group 0.
    void loadMix()
    {
        writeSound("sounds/a.wav", 5.0);
        writeAmbiences({{"mix.txt",
                         "sounds/a.wav:true:0:false:true\nsounds/a.wav:true:1:false:true\n"
                         "sounds/a.wav:true:2:false:true\nsounds/a.wav:false:0:false:true\n"
                         "sounds/a.wav:false:1:false:true\nsounds/a.wav:false:2:false:true\n"
                         "sounds/a.wav:false:0:true:false\n"}});
        openQuietWindow();
        choose(0);
        // Drops the texts written by the load, so a test compares just those of its own steps.
        statusTexts.clear();
    }

    // Sets the sources' gains but leaves the ramp flags alone, so a test that needs ramps in a
    // known state has to set them itself.
    void setAllGains(float value)
    {
        for (std::size_t i = 0; i < window->sources.size(); ++i)
            window->setVoiceGain(static_cast<int>(i), value);
    }
};

TEST_F(Controls, TransportStates)
{
    writeSound("sounds/a.wav", 5.0);
    writeAmbiences({{"a.txt", "sounds/a.wav:false:0:false:true\nsounds/a.wav:false:0:true:false\n"}});
    openQuietWindow();

    // Nothing has been chosen yet: Play refuses with a text and starts nothing, while Stop still
    // reports.
    play();
    stop();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Nothing to Play", "Stopped"}));
    EXPECT_FALSE(window->playing);
    EXPECT_FALSE(window->loaded);

    choose(0);
    statusTexts.clear();
    const std::uint32_t wait = window->oneShotInterval;
    // If Play drew a number here, the window's next draw would be one step ahead of this copy's.
    RandomDraw before = window->random;
    play();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Already Playing"}));
    EXPECT_EQ(window->oneShotInterval, wait);
    EXPECT_EQ(window->random.next(), before.next()) << "no draw while already playing";

    statusTexts.clear();
    stop();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped"}));
    EXPECT_FALSE(window->playing);
    EXPECT_FALSE(window->oneShotsArmed);
    EXPECT_EQ(sourceState(0), AL_STOPPED);
    stop();
    EXPECT_EQ(statusTexts.back(), "Stopped");

    statusTexts.clear();
    // Moves the count away from the tick stamped by the load, so the check of lastOneShotTick
    // below shows that Play itself stamps the current tick.
    window->tickCount += 500;
    // Copied right before Play, whose first draw decides the wait for the first one-shot.
    RandomDraw expected = window->random;
    play();
    EXPECT_TRUE(statusTexts.empty()) << "Play sets no text";
    EXPECT_EQ(window->statusLine->GetValue(), "Stopped");
    EXPECT_TRUE(window->playing);
    EXPECT_EQ(sourceState(0), AL_PLAYING) << "continuous sounds start again";
    EXPECT_NE(sourceState(1), AL_PLAYING) << "one-shots wait for the retrigger";
    EXPECT_TRUE(window->oneShotsArmed);
    EXPECT_EQ(window->lastOneShotTick, window->tickCount);
    EXPECT_EQ(window->oneShotInterval, firstOneShotWait(expected.next()));
}

TEST_F(Controls, PlayWhilePlayingRestartsNoVoice)
{
    // OpenAL Soft's null backend mixes in real time, so a playing source's
    // sample offset advances; a restarted one would begin again at 0.
    loadMix();
    // The start value -1 is no valid offset, so a query that fails to write its result can't pass
    // for a position.
    const auto offset = [this](std::size_t i) {
        ALint samples = -1;
        alGetSourcei(window->sources.at(i), AL_SAMPLE_OFFSET, &samples);
        return samples;
    };
    // Finds entries 0 to 5; entry 6 is a one-shot, which a load doesn't start.
    std::vector<std::size_t> looping;
    for (std::size_t i = 0; i < window->sources.size(); ++i) {
        if (sourceState(i) == AL_PLAYING)
            looping.push_back(i);
    }
    ASSERT_EQ(looping.size(), 6u) << "every continuous sound plays";
    // Half a second into the five-second sounds: far from 0 and from the
    // loop's end.
    const auto allPast = [&](ALint samples) {
        return std::all_of(looping.begin(), looping.end(), [&](std::size_t i) { return offset(i) >= samples; });
    };
    // Sound playback runs on the backend's clock and not on tick(), so the test polls until every
    // voice is far enough.
    ASSERT_TRUE(waitFor([&] { return allPast(11025); })) << "the sources do not advance";
    std::vector<ALint> before;
    for (std::size_t i : looping)
        before.push_back(offset(i));

    play();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Already Playing"}));
    for (std::size_t k = 0; k < looping.size(); ++k) {
        EXPECT_EQ(sourceState(looping[k]), AL_PLAYING) << looping[k];
        EXPECT_GE(offset(looping[k]), before[k]) << "voice " << looping[k] << " started again";
    }
    // A voice could keep its state and offset and still be stuck, so each one has to gain more
    // than 2205 samples, a tenth of a second.
    EXPECT_TRUE(waitFor([&] {
        for (std::size_t k = 0; k < looping.size(); ++k) {
            if (offset(looping[k]) <= before[k] + 2205)
                return false;
        }
        return true;
    })) << "the voices stopped advancing after Play";
}

TEST_F(Controls, PlayAfterStopLeavesGainsRampsAndDriftTiming)
{
    loadMix();
    // Ten ticks bring entry 0 partway up its fade-in, to 1 - 0.99^10 or about 0.096, so a Play
    // that reset the gain to 0 or 1 would show.
    tick(10);
    window->intensityAutoBox->SetValue(true);
    // SetValue changes the box without sending an event, so the command is sent separately to run
    // the window's handler.
    sendCommand(wxEVT_CHECKBOX, ID_INTENSITY_AUTO, 1);
    const std::uint32_t driftTick = window->lastIntensityDriftTick;
    stop();
    const float faded = gain(0);
    play();
    // The gains can be compared exactly because no tick, and so no ramp step, comes between the
    // two reads.
    EXPECT_EQ(gain(0), faded);
    EXPECT_TRUE(gainRamps[0].rampActive);
    EXPECT_EQ(window->lastIntensityDriftTick, driftTick);
    EXPECT_EQ(window->intensityDriftInterval, firstDriftWait);
    EXPECT_TRUE(window->intensityAuto);
}

// One slider move, with the gains expected afterwards for entries 0 to 6 of the mix.
struct SliderCase {
    const char* what;
    int intensity;     // position before the move
    int activity;      // position before the move
    bool moveActivity; // which slider moves (to its position above)
    float gains[7];    // -1: untouched (keeps the marker gain)
};

TEST_F(Controls, SliderExamples)
{
    constexpr float kept = -1.0f;
    // With the activity as a fraction a, group 1 gets 1 - 2a below the middle and group 2 gets 2(a
    // - 0.5) above it; otherwise they get 0. Entries that follow intensity are multiplied by it:
    // intensity 40 with activity 10 gives entry 1 the gain 0.4 * (1 - 0.2) = 0.32. An activity
    // move leaves group 0 alone, and an intensity move leaves the entries that don't follow it.
    const SliderCase cases[] = {
        {"activity to 25", 100, 25, true, {kept, 0.5f, 0.0f, kept, 0.5f, 0.0f, kept}},
        {"activity to 75", 100, 75, true, {kept, 0.0f, 0.5f, kept, 0.0f, 0.5f, kept}},
        {"activity to 50 silences groups 1 and 2", 100, 50, true,
         {kept, 0.0f, 0.0f, kept, 0.0f, 0.0f, kept}},
        {"intensity to 40, activity at 10", 40, 10, false, {0.4f, 0.32f, 0.0f, kept, kept, kept, kept}},
        {"activity to 0, intensity at 60", 60, 0, true, {kept, 0.6f, 0.0f, kept, 1.0f, 0.0f, kept}},
    };
    loadMix();
    constexpr float marker = 0.123f;
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker equals none of the expected gains, so an entry the move skips can be told
        // from one it sets.
        setAllGains(marker);
        // Made active again for each case, because the move of the case before has ended some of
        // them.
        for (GainRamp& ramp : gainRamps)
            ramp = GainRamp{true, 0.9f, 100};
        // Both positions are put in place first, since the gain of an entry in group 1 or 2 can
        // depend on the slider that doesn't move.
        window->intensitySlider->SetValue(c.intensity);
        window->activitySlider->SetValue(c.activity);
        const bool consumed = c.moveActivity ? moveSlider(window->activitySlider, c.activity)
                                             : moveSlider(window->intensitySlider, c.intensity);
        EXPECT_FALSE(consumed) << "slider events are skipped on";
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            if (c.gains[i] == kept) {
                EXPECT_FLOAT_EQ(gain(i), marker);
                EXPECT_TRUE(gainRamps[i].rampActive) << "ramps of untouched entries run on";
            } else {
                EXPECT_NEAR(gain(i), c.gains[i], 1e-6f);
                EXPECT_FALSE(gainRamps[i].rampActive) << "the move ends the ramp of what it sets";
            }
        }
    }
}

TEST_F(Controls, SliderMovesWhileStoppedSetTheGainsPlayStartsWith)
{
    loadMix();
    stop();
    // Entry 4 is in group 1 and loads silent; activity 0 gives it the full factor 1, which Play
    // then has to keep.
    moveSlider(window->activitySlider, 0);
    EXPECT_FLOAT_EQ(gain(4), 1.0f);
    play();
    EXPECT_EQ(sourceState(4), AL_PLAYING);
    EXPECT_FLOAT_EQ(gain(4), 1.0f);
}

TEST_F(Controls, MasterVolumeScalesTheListenerOnly)
{
    loadMix();
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 1.0f) << "the library's default until the slider moves";
    // A gain other than 0 or 1 makes it visible if a master move also reached the sources.
    setAllGains(0.7f);
    EXPECT_FALSE(moveSlider(window->masterSlider, 0));
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(gain(i), 0.7f);
    moveSlider(window->masterSlider, 100);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 1.0f);
    moveSlider(window->masterSlider, 37);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.37f);
}

TEST_F(Controls, AutoBoxesHandTheSliderToTheDrift)
{
    loadMix();
    // Points at one box's controls and window fields, so the same loop body checks both boxes; the
    // pointers hold as long as the window is open.
    struct Box {
        int id;
        wxCheckBox* box;
        wxSlider* slider;
        bool* flag;
        std::uint32_t* lastTick;
        std::uint32_t* interval;
    };
    const Box boxes[] = {
        {ID_INTENSITY_AUTO, window->intensityAutoBox, window->intensitySlider, &window->intensityAuto,
         &window->lastIntensityDriftTick, &window->intensityDriftInterval},
        {ID_ACTIVITY_AUTO, window->activityAutoBox, window->activitySlider, &window->activityAuto,
         &window->lastActivityDriftTick, &window->activityDriftInterval},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.id);
        setAllGains(0.3f);
        b.box->SetValue(true);
        wxCommandEvent check(wxEVT_CHECKBOX, b.id);
        check.SetInt(1);
        EXPECT_FALSE(window->GetEventHandler()->ProcessEvent(check)) << "box events are skipped on";
        EXPECT_TRUE(*b.flag);
        EXPECT_FALSE(b.slider->IsEnabled());
        EXPECT_EQ(*b.lastTick, window->tickCount);
        EXPECT_EQ(*b.interval, 100u);
        EXPECT_FLOAT_EQ(gain(1), 0.3f) << "checking changes no gain";

        // Makes the second check fall on a later tick than the first, so a renewed stamp shows. It
        // stays below the 100-tick wait, also for the intensity box, which is still checked during
        // the second round, so no drift comes in between.
        tick(40);
        b.box->SetValue(false);
        check.SetInt(0);
        window->GetEventHandler()->ProcessEvent(check);
        EXPECT_FALSE(*b.flag);
        EXPECT_TRUE(b.slider->IsEnabled());
        // Checking again restarts the wait for the first drift.
        b.box->SetValue(true);
        check.SetInt(1);
        window->GetEventHandler()->ProcessEvent(check);
        EXPECT_EQ(*b.lastTick, window->tickCount);
        EXPECT_EQ(*b.interval, 100u);
    }
}

TEST_F(Controls, ButtonEventsAreConsumed)
{
    loadMix();
    // ProcessEvent returns true when a handler ran and didn't skip the event. Stop goes first so
    // that Play finds a loaded but stopped mix.
    for (int id : {ID_STOP_BUTTON, ID_PLAY_BUTTON}) {
        wxCommandEvent press(wxEVT_BUTTON, id);
        EXPECT_TRUE(window->GetEventHandler()->ProcessEvent(press)) << id;
    }
    wxCommandEvent chosen(wxEVT_CHOICE, ID_AMBIENCE_CHOOSER);
    chosen.SetInt(0);
    EXPECT_FALSE(window->GetEventHandler()->ProcessEvent(chosen)) << "the chooser's event is skipped on";
}
}
