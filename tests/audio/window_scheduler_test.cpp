/*
 * Checks the work of a tick: the count goes up and, while the window plays, ramps move the gains,
 * a due retrigger starts a one-shot and due drifts move the sliders and set new ramps. Ticks are
 * simulated, but the sounds advance on the backend's own clock, so a test that needs progress in a
 * sound waits for it. Random outcomes are fixed by seeding the window's generator and drawing from
 * a copy in the same order; the copy has to be taken after the seeding and before the tick. Sounds
 * are written before load(), which opens the window the other helpers work on.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "ambience_fixture.h"
#include "audio/mix.h"

namespace {
class Scheduler : public AmbienceTest {
protected:
    // Slider events that reached the window since load(); the drift tests expect none.
    int sliderEvents = 0;

    // Loads the description as ambience 0 and leaves the window playing.
    void load(const std::string& description)
    {
        writeAmbiences({{"a.txt", description}});
        openQuietWindow();
        // Without Skip this counter would consume the event and keep it from the window's own
        // slider handler.
        window->Bind(wxEVT_SLIDER, [this](wxCommandEvent& event) {
            ++sliderEvents;
            event.Skip();
        });
        choose(0);
    }

    // Does in two steps what a click does, since SetValue alone sends no event. An id other than
    // ID_INTENSITY_AUTO means the activity box.
    void checkAutoBox(int id, bool checked)
    {
        wxCheckBox* box = id == ID_INTENSITY_AUTO ? window->intensityAutoBox : window->activityAutoBox;
        box->SetValue(checked);
        sendCommand(wxEVT_CHECKBOX, id, checked ? 1 : 0);
    }

    // Arms the retrigger to fall due `interval` ticks from now.
    void armRetrigger(std::uint32_t interval)
    {
        // The count goes up before the elapsed ticks are compared with the interval, so 0 and 1
        // both fall due on the next tick. Play stamps the tick and draws a wait of its own, so a
        // test calls this after play().
        window->oneShotsArmed = true;
        window->lastOneShotTick = window->tickCount;
        window->oneShotInterval = interval;
    }
};

TEST_F(Scheduler, TickWhileStoppedOnlyCounts)
{
    writeSound("sounds/a.wav", 3.0);
    writeSound("sounds/shot.wav", 3.0);
    load("sounds/a.wav:true:0:false:true\nsounds/shot.wav:false:0:true:false\n");
    checkAutoBox(ID_INTENSITY_AUTO, true);
    stop();
    const std::uint32_t start = window->tickCount;
    // Stop has disarmed the retrigger. Armed again with one tick to go, it is held back by nothing
    // but the stopped state.
    armRetrigger(1);
    window->oneShotsArmed = true;
    const int position = window->intensitySlider->GetValue();
    // Long enough to pass the retrigger's single tick as well as the drift's first wait of 100.
    tick(200);
    EXPECT_EQ(window->tickCount, start + 200);
    EXPECT_EQ(gain(0), 0.0f) << "ramps are frozen";
    EXPECT_TRUE(gainRamps[0].rampActive);
    EXPECT_NE(sourceState(1), AL_PLAYING) << "no retrigger";
    EXPECT_EQ(window->intensitySlider->GetValue(), position) << "no drift";
    EXPECT_EQ(window->lastOneShotTick, start);
}

TEST_F(Scheduler, RetriggerFallsDueOnExactlyTheIntervalTick)
{
    writeSound("sounds/shot.wav", 3.0);
    load("sounds/shot.wav:false:0:true:false\n");
    armRetrigger(100);
    const std::uint32_t armed = window->tickCount;
    tick(99);
    EXPECT_EQ(sourceState(0), AL_INITIAL);
    EXPECT_EQ(window->lastOneShotTick, armed);
    // The choice uses up a draw even with one candidate, so the new wait comes from the second.
    RandomDraw expected = window->random;
    expected.next();  // the choice
    const int intervalDraw = expected.next();
    tick(1);
    EXPECT_EQ(sourceState(0), AL_PLAYING) << "a single one-shot is always the one chosen";
    EXPECT_EQ(window->lastOneShotTick, armed + 100);
    EXPECT_EQ(window->oneShotInterval, nextOneShotWait(intervalDraw));
}

TEST_F(Scheduler, RetriggerChoosesWithTheFirstDraw)
{
    writeSound("sounds/shot.wav", 3.0);
    load("sounds/shot.wav:false:0:true:false\nsounds/shot.wav:false:0:false:true\n"
         "sounds/shot.wav:false:1:true:false\nsounds/shot.wav:false:2:true:false\n");
    // A draw selects a position in this list and not an entry: 2 picks the third position, which
    // is entry 3, as entry 1 is continuous.
    ASSERT_EQ(window->oneShotIndices, (std::vector<std::uint32_t>{0, 2, 3}));
    for (int choice : {0, 1, 2}) {
        SCOPED_TRACE(choice);
        // Stop ends the one-shot started in the round before, and Play leaves one-shots silent, so
        // the tick below is the only thing that can start one.
        stop();
        play();
        armRetrigger(0);
        // Seeded after Play, which draws a wait itself and would use up the prepared first draw.
        window->random.seed(seedDrawingFirst(choice));  // r mod 3 == choice
        tick();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(sourceState(window->oneShotIndices[k]) == AL_PLAYING, k == choice) << k;
    }
}

TEST_F(Scheduler, StillPlayingOneShotIsNotRestartedNorReplaced)
{
    // Long enough to be still playing when the second retrigger comes.
    writeSound("sounds/long.wav", 20.0);
    load("sounds/long.wav:false:0:true:false\nsounds/long.wav:false:0:true:false\n");
    armRetrigger(0);
    window->random.seed(seedDrawingFirst(0));
    tick();
    ASSERT_EQ(sourceState(0), AL_PLAYING);
    ALint offset = 0;
    // Waits until more than 4410 samples, a fifth of a second, have played, so that a restart
    // would show as a smaller offset.
    ASSERT_TRUE(waitFor([&] {
        alGetSourcei(window->sources[0], AL_SAMPLE_OFFSET, &offset);
        return offset > 4410;
    }));

    armRetrigger(0);
    window->random.seed(seedDrawingFirst(2));  // chooses entry 0 again
    RandomDraw expected = window->random;
    expected.next();
    const std::uint32_t wait = nextOneShotWait(expected.next());
    tick();
    ALint after = 0;
    alGetSourcei(window->sources[0], AL_SAMPLE_OFFSET, &after);
    EXPECT_GE(after, offset) << "restarted from the beginning";
    EXPECT_EQ(sourceState(1), AL_INITIAL) << "no other one-shot plays in its place";
    // The turn counts as taken although nothing was started: the tick is stamped and a new wait
    // drawn.
    EXPECT_EQ(window->lastOneShotTick, window->tickCount);
    EXPECT_EQ(window->oneShotInterval, wait);
}

TEST_F(Scheduler, RetriggerWithoutOneShotsPlaysNothing)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:false:0:false:true\n");
    stop();
    play();  // arms the retrigger although there is no one-shot
    ASSERT_TRUE(window->oneShotsArmed);
    // The choice is r mod the number of one-shots, which has no result for 0. The tick therefore
    // starts nothing, but it still stamps itself and draws a wait of 100 to 599.
    armRetrigger(0);
    tick();
    EXPECT_EQ(window->lastOneShotTick, window->tickCount);
    EXPECT_GE(window->oneShotInterval, 100u);
    EXPECT_LE(window->oneShotInterval, 599u);
}

TEST_F(Scheduler, DueTestAcrossTheWrapOfTheTickCount)
{
    writeSound("sounds/shot.wav", 3.0);
    load("sounds/shot.wav:false:0:true:false\n");
    // The count starts at 4294967246 and reaches 0 after 50 ticks, so it stands at 50 after 100.
    // The unsigned difference 50 - 4294967246 wraps to 100, the interval. Comparing with the sum
    // of stamp and interval would fail here, as that sum wraps to 50 and would look due at once.
    window->tickCount = std::numeric_limits<std::uint32_t>::max() - 49;
    armRetrigger(100);
    tick(99);
    EXPECT_EQ(window->tickCount, 49u);
    EXPECT_EQ(sourceState(0), AL_INITIAL);
    tick();
    EXPECT_EQ(window->tickCount, 50u);
    EXPECT_EQ(sourceState(0), AL_PLAYING);
}

TEST_F(Scheduler, FadeInRampArithmetic)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:false:0:false:true\n");
    EXPECT_EQ(gain(0), 0.0f);
    // A tick adds (target - gain) / divisor, here (1 - 0) / 100. From 0 toward 1 that gives 1 -
    // 0.99^n after n ticks.
    tick();
    EXPECT_FLOAT_EQ(gain(0), 0.01f);
    // After 69 ticks the gain is about 0.5002. It would be 0.495 after 68 and 0.5052 after 70, so
    // the bounds admit exactly 69.
    tick(68);
    EXPECT_GT(gain(0), 0.5f);
    EXPECT_LT(gain(0), 0.505f);
    // 230 ticks give about 0.901. The steps shrink as the gain nears its target, so the ramp is
    // still active.
    tick(230 - 69);
    EXPECT_GT(gain(0), 0.9f);
    EXPECT_TRUE(gainRamps[0].rampActive);
}

TEST_F(Scheduler, RampContinuesFromAGainSetBetweenTicks)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:false:0:false:true\n");
    // The ramp reads the source's current gain at each step and keeps no copy, so it goes on from
    // here: 0.5 + 0.5 / 100 = 0.505.
    window->setVoiceGain(0, 0.5f);
    tick();
    EXPECT_FLOAT_EQ(gain(0), 0.505f);
    // Arrived: the ramp stays active and the gain stays put.
    window->startGainRamp(0, 0.25f, 1);
    // A divisor of 1 covers the whole distance in one step: 0.505 + (0.25 - 0.505) / 1 = 0.25.
    tick();
    EXPECT_EQ(gain(0), 0.25f);
    tick(3);
    EXPECT_EQ(gain(0), 0.25f);
    EXPECT_TRUE(gainRamps[0].rampActive);
}

// A drawn r, the slider position it leads to and the value r / 32767 that the ramps aim for.
struct DriftCase {
    int r;
    int position;
    float value;
};

TEST_F(Scheduler, IntensityDriftExamples)
{
    writeSound("sounds/a.wav", 3.0);
    // Entry 0 follows intensity and should get a new ramp; entry 1 doesn't and should keep its
    // fade-in toward 1.
    load("sounds/a.wav:true:2:false:true\nsounds/a.wav:false:0:false:true\n");
    window->activitySlider->SetValue(0);
    checkAutoBox(ID_INTENSITY_AUTO, true);
    EXPECT_FALSE(window->intensitySlider->IsEnabled());
    tick(99);
    EXPECT_FALSE(gainRamps[0].rampActive) << "the first drift waits 100 ticks";

    // The position is the value times 100, cut to a whole number: 327 / 32767 is about 0.00998,
    // which gives 0.998 and so 0. The ramp target keeps the uncut value.
    const DriftCase cases[] = {{32767, 100, 1.0f}, {0, 0, 0.0f}, {327, 0, 327.0f / 32767.0f}};
    bool first = true;
    for (const DriftCase& c : cases) {
        SCOPED_TRACE(c.r);
        // Backdates the last drift so that exactly the drawn interval has passed on the next tick,
        // instead of ticking through it. The subtraction may go below 0; unsigned arithmetic still
        // yields the right difference.
        if (!first)
            window->lastIntensityDriftTick = window->tickCount + 1 - window->intensityDriftInterval;
        first = false;
        window->random.seed(seedDrawingFirst(c.r));
        RandomDraw expected = window->random;
        expected.next();
        const std::uint32_t wait = nextDriftWait(expected.next());
        tick();
        EXPECT_EQ(window->intensitySlider->GetValue(), c.position);
        // Follows intensity, group 2, activity slider at 0: ramps toward v all the same.
        EXPECT_TRUE(gainRamps[0].rampActive);
        EXPECT_FLOAT_EQ(gainRamps[0].rampTarget, c.value);
        EXPECT_EQ(gainRamps[0].rampDivisor, 100);
        EXPECT_EQ(gainRamps[1].rampTarget, 1.0f) << "sounds that don't follow intensity keep their ramp";
        EXPECT_EQ(window->lastIntensityDriftTick, window->tickCount);
        EXPECT_EQ(window->intensityDriftInterval, wait);
    }
    EXPECT_EQ(sliderEvents, 0) << "a drift moves the knob without a slider event";
}

TEST_F(Scheduler, ActivityDriftJustAboveTheMiddle)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:true:0:false:true\nsounds/a.wav:true:1:false:true\nsounds/a.wav:false:2:false:true\n");
    window->intensitySlider->SetValue(20);
    checkAutoBox(ID_ACTIVITY_AUTO, true);
    tick(99);
    // The value is about 0.5005, so the slider shows 50 while group 2 aims for 2 * 0.0005, about
    // 0.001. A target worked out from the slider's position would be exactly 0.
    window->random.seed(seedDrawingFirst(16400));
    tick();
    const float v = driftValue(16400);
    EXPECT_EQ(window->activitySlider->GetValue(), 50);
    EXPECT_TRUE(gainRamps[0].rampActive) << "group 0 keeps its fade-in";
    EXPECT_EQ(gainRamps[0].rampTarget, 1.0f);
    EXPECT_TRUE(gainRamps[1].rampActive);
    EXPECT_EQ(gainRamps[1].rampTarget, 0.0f) << "not scaled by the intensity slider either";
    EXPECT_TRUE(gainRamps[2].rampActive);
    EXPECT_FLOAT_EQ(gainRamps[2].rampTarget, 2.0f * (v - 0.5f));
    EXPECT_GT(gainRamps[2].rampTarget, 0.0f);
    EXPECT_EQ(sliderEvents, 0);
}

TEST_F(Scheduler, DriftDueDuringAStopComesOnTheFirstTickAfterPlay)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:true:0:false:true\n");
    stop();
    checkAutoBox(ID_INTENSITY_AUTO, true);
    // Checking the box stamps the tick even while stopped, and the wait of 100 runs out unanswered
    // during these 150 ticks.
    tick(150);
    EXPECT_EQ(window->lastIntensityDriftTick, window->tickCount - 150);
    play();
    // 151 ticks have now passed since the stamp, more than the wait, so one tick is enough for the
    // drift.
    tick();
    EXPECT_EQ(window->lastIntensityDriftTick, window->tickCount);
}

TEST_F(Scheduler, DrawsHappenInOrder)
{
    // The retrigger draws its choice and wait before the drifts draw; each
    // drift draws its value before its wait.
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:true:1:true:false\nsounds/a.wav:true:2:true:false\n");
    checkAutoBox(ID_INTENSITY_AUTO, true);
    checkAutoBox(ID_ACTIVITY_AUTO, true);
    // Both boxes were checked on the same tick, so both drifts fall due on the next one. Arming
    // the retrigger with 0 puts it on that tick too, and all six draws come from one call.
    tick(99);
    armRetrigger(0);
    window->random.seed(4321);
    RandomDraw expected = window->random;
    const int choice = expected.next();
    const int oneShotWait = expected.next();
    const int intensity = expected.next();
    const int intensityWait = expected.next();
    const int activity = expected.next();
    const int activityWait = expected.next();
    tick();
    EXPECT_EQ(sourceState(window->oneShotIndices[choice % 2]), AL_PLAYING);
    EXPECT_EQ(window->oneShotInterval, nextOneShotWait(oneShotWait));
    EXPECT_EQ(window->intensitySlider->GetValue(), driftPosition(driftValue(intensity)));
    EXPECT_EQ(window->intensityDriftInterval, nextDriftWait(intensityWait));
    EXPECT_EQ(window->activitySlider->GetValue(), driftPosition(driftValue(activity)));
    EXPECT_EQ(window->activityDriftInterval, nextDriftWait(activityWait));
    // The activity drift came last, so its targets stand for both entries.
    EXPECT_FLOAT_EQ(gainRamps[0].rampTarget, activityFactor(1, driftValue(activity)));
    EXPECT_FLOAT_EQ(gainRamps[1].rampTarget, activityFactor(2, driftValue(activity)));
}
}
