/*
 * Checks what choosing an ambience does: its description is read into sound entries, each entry
 * gets a source and a buffer, the continuous sounds start, and the retrigger is armed if there are
 * one-shots. The status texts trace that path from "Stopped" through one count per entry to the
 * finishing line. Unreadable descriptions and missing sounds still run the load to its end, while
 * a chooser index without an entry stops before it begins. Sounds and descriptions have to be on
 * disk before the choice, and stderr is captured around loads that log.
 */
#include <gtest/gtest.h>

#include <wx/statbmp.h>

#include "ambience_fixture.h"
#include "catalogue/ambience.h"

namespace {
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AmbienceLoading : public AmbienceTest {};

TEST_F(AmbienceLoading, StatusTextsInOrder)
{
    writeSound("sounds/a.wav");
    writeSound("sounds/b.wav");
    writeSound("sounds/c.wav");
    writeAmbiences({{"three.txt", "sounds/a.wav:true:0:false:true\nsounds/b.wav:false:1:false:true\n"
                                  "sounds/c.wav:false:0:true:false\n"},
                    {"empty.txt", "// nothing but a comment\n"}});
    openQuietWindow();

    // One-shots count as well: three entries give three progress texts although the third sound
    // isn't started.
    choose(0);
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped", "Loading Audio Data, please wait...",
                                                  "1 of 3 loaded...", "2 of 3 loaded...", "3 of 3 loaded...",
                                                  "Finished Loading Audio Data..."}));
    EXPECT_TRUE(window->playing);
    EXPECT_TRUE(window->loaded);

    statusTexts.clear();
    // A comment line makes no entry, so no count is written, yet the window ends up loaded and
    // playing without a single source.
    choose(1);
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped", "Loading Audio Data, please wait...",
                                                  "Finished Loading Audio Data..."}));
    EXPECT_TRUE(window->sources.empty());
    EXPECT_TRUE(window->playing);
    EXPECT_TRUE(window->loaded);
}

TEST_F(AmbienceLoading, ProgressCountsArePlainDecimals)
{
    // None of these files is written. A sound that can't be read still moves the count on, so
    // two-digit counts need no audio data.
    std::string description;
    for (int i = 0; i < 12; ++i)
        description += "sounds/missing" + std::to_string(i) + ".wav:false:0:false:true\n";
    writeAmbiences({{"twelve.txt", description}});
    openQuietWindow();
    // gtest allows one stderr capture at a time, so each one has to be ended by GetCapturedStderr
    // before the next begins.
    testing::internal::CaptureStderr();
    choose(0);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(statusTexts.size(), 2u + 12u + 1u);
    // Two texts come before the counts, so count n is at index n + 1: the tenth at 11, the twelfth
    // at 13.
    EXPECT_EQ(statusTexts[2 + 9], "10 of 12 loaded...");
    EXPECT_EQ(statusTexts[2 + 11], "12 of 12 loaded...");
}

TEST_F(AmbienceLoading, StartingGainsAndStates)
{
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        writeSound(std::string("sounds/") + name + ".wav", 5.0);
    // After the file name come the follow flag, the group, the one-shot flag and the loop flag.
    // The third line clears the last one, which gives a continuous sound that plays once through.
    writeAmbiences({{"mix.txt",
                     "sounds/a.wav:true:0:false:true\n"    // continuous, group 0: fades in
                     "sounds/b.wav:true:1:false:true\n"    // continuous, group 1: silent
                     "sounds/c.wav:false:2:false:false\n"  // continuous, group 2: silent
                     "sounds/d.wav:false:0:true:false\n"   // one-shot, group 0: gain 1, not started
                     "sounds/e.wav:true:1:true:false\n"    // one-shot, group 1: gain 0
                     "sounds/f.wav:false:2:true:false\n"}});  // one-shot, group 2: gain 0
    openQuietWindow();
    // A mix set before the choice is not carried over.
    window->activitySlider->SetValue(0);
    // If these positions counted, entries 0 and 1 would both get 0.3; the load starts them at 0
    // instead.
    window->intensitySlider->SetValue(30);
    choose(0);

    struct Expected {
        float gain;
        ALint state;
        bool ramp;
        ALint looping;
    };
    // The gains are exact because no tick has run since the load, so entry 0 is still at the foot
    // of its ramp. AL_INITIAL is the state of a source that has never been played, as expected of
    // the one-shots.
    const Expected expected[] = {
        {0.0f, AL_PLAYING, true, AL_TRUE},   {0.0f, AL_PLAYING, false, AL_TRUE},
        {0.0f, AL_PLAYING, false, AL_FALSE}, {1.0f, AL_INITIAL, false, AL_FALSE},
        {0.0f, AL_INITIAL, false, AL_FALSE}, {0.0f, AL_INITIAL, false, AL_FALSE},
    };
    ASSERT_EQ(window->sources.size(), 6u);
    ASSERT_EQ(gainRamps.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gain(i), expected[i].gain);
        EXPECT_EQ(sourceState(i), expected[i].state);
        EXPECT_EQ(gainRamps[i].rampActive, expected[i].ramp);
        ALint looping = -1;
        alGetSourcei(window->sources[i], AL_LOOPING, &looping);
        EXPECT_EQ(looping, expected[i].looping);
        ALint buffer = 0;
        alGetSourcei(window->sources[i], AL_BUFFER, &buffer);
        // OpenAL returns the buffer's name as a signed value, while names are unsigned.
        EXPECT_EQ(static_cast<ALuint>(buffer), window->buffers[i]);
        ALint size = 0;
        alGetBufferi(window->buffers[i], AL_SIZE, &size);
        // Five seconds of 22050 samples at two bytes each in one channel, 220500 bytes.
        EXPECT_EQ(size, 22050 * 5 * 2);
    }
    EXPECT_EQ(gainRamps[0].rampTarget, 1.0f);
    EXPECT_EQ(gainRamps[0].rampDivisor, 100);
    EXPECT_TRUE(window->oneShotsArmed);
    EXPECT_EQ(window->lastOneShotTick, window->tickCount);
    // The wait is 100 + r mod 200 ticks, hence 100 to 299.
    EXPECT_GE(window->oneShotInterval, 100u);
    EXPECT_LE(window->oneShotInterval, 299u);
    // The list holds entry indices in description order, so it can be used directly on the
    // sources.
    EXPECT_EQ(window->oneShotIndices, (std::vector<std::uint32_t>{3, 4, 5}));
}

TEST_F(AmbienceLoading, OneShotWaitComesFromTheLastOneShotsDraw)
{
    writeSound("sounds/a.wav");
    writeAmbiences({{"two.txt", "sounds/a.wav:false:0:true:false\nsounds/a.wav:false:0:true:false\n"}});
    openQuietWindow();
    // Any count other than 0 would do: it shows that the stamp is the current tick and not a fresh
    // start value.
    window->tickCount = 4242;
    window->random.seed(99);
    RandomDraw expected = window->random;
    // Each one-shot draws a wait while it loads and the later one overwrites the earlier, so the
    // first draw is thrown away. A last draw of 250 would give 100 + 50 = 150 ticks.
    expected.next();
    const int last = expected.next();
    choose(0);
    EXPECT_EQ(window->oneShotInterval, 100u + static_cast<std::uint32_t>(last % 200));
    EXPECT_EQ(window->lastOneShotTick, 4242u);
}

TEST_F(AmbienceLoading, WithoutOneShotsTheRetriggerStaysDisarmed)
{
    writeSound("sounds/a.wav");
    writeAmbiences({{"a.txt", "sounds/a.wav:false:0:false:true\n"}});
    openQuietWindow();
    // Plays the part of a flag left set by an earlier ambience; the load has to clear it, not just
    // refrain from setting it.
    window->oneShotsArmed = true;
    choose(0);
    EXPECT_FALSE(window->oneShotsArmed);
}

TEST_F(AmbienceLoading, ChoosingWhilePlayingReplacesEveryVoice)
{
    writeSound("sounds/a.wav");
    writeSound("sounds/b.wav");
    writeAmbiences({{"one.txt", "sounds/a.wav:false:0:false:true\nsounds/b.wav:false:0:false:true\n"},
                    {"two.txt", "sounds/b.wav:false:0:false:true\n"}});
    openQuietWindow();
    choose(0);
    ASSERT_EQ(window->sources.size(), 2u);
    ASSERT_EQ(sourceState(0), AL_PLAYING);

    choose(1);
    // Names may be handed out again, so count what lives.
    EXPECT_EQ(liveAudioObjects(), std::make_pair(1, 1));
    ASSERT_EQ(window->sources.size(), 1u);
    EXPECT_EQ(sourceState(0), AL_PLAYING);
    // Entries and ramps shrink together with the sources, so one index stays valid for all of
    // them.
    EXPECT_EQ(soundEntries.size(), 1u);
    EXPECT_EQ(gainRamps.size(), 1u);
}

TEST_F(AmbienceLoading, ReloadsLeaveNoAudioObjectsBehind)
{
    writeSound("sounds/a.wav");
    // The entry whose file doesn't exist still takes a source and a buffer. That makes three of
    // each after any number of loads; without release the 50 loads would leave 150.
    writeAmbiences({{"a.txt", "sounds/a.wav:false:0:false:true\nsounds/a.wav:false:1:true:false\n"
                              "sounds/none.ogg:false:0:false:true\n"}});
    openQuietWindow();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 50; ++i)
        choose(0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(liveAudioObjects(), std::make_pair(3, 3));
}

TEST_F(AmbienceLoading, UnreadableDescriptionKeepsThePreviousAmbience)
{
    writeSound("sounds/a.wav");
    install.write("images/first.jpg", solidJpeg(200, 106, {10, 200, 10}));
    writeAmbiences({{"good.txt", "image=images/first.jpg\nsounds/a.wav:false:0:false:true\n"},
                    {"missing.txt", ""}});
    // The ambience is still listed, so it can be chosen, and the failure comes only when its
    // description is read.
    std::filesystem::remove(install.path() / "data/missing.txt");
    openQuietWindow();
    choose(0);
    ASSERT_EQ(window->pictureName, "images/first.jpg");

    testing::internal::CaptureStderr();
    // The failed read leaves the entries and the picture as they were, and the load then runs
    // again on those old entries.
    choose(1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("data/missing.txt"), std::string::npos) << log;
    ASSERT_EQ(soundEntries.size(), 1u);
    EXPECT_EQ(soundEntries[0].fileName, "sounds/a.wav");
    EXPECT_EQ(window->pictureName, "images/first.jpg");
    EXPECT_EQ(window->pictureBitmap->GetBitmap().GetSize(), wxSize(200, 106));
    ASSERT_EQ(window->sources.size(), 1u);
    EXPECT_EQ(sourceState(0), AL_PLAYING) << "the previous sounds load again";
}

TEST_F(AmbienceLoading, FirstChoiceOfAnUnreadableDescriptionLoadsNothing)
{
    // A line is a name, a colon and a file. The second one has no colon and so gives a name alone.
    install.write("data/descriptor.lst", "Gone:gone.txt\nNo file\n");
    openQuietWindow();
    testing::internal::CaptureStderr();
    // There are no earlier entries to fall back on, so the load goes over an empty list and writes
    // the same texts as for a description without sounds.
    choose(0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped", "Loading Audio Data, please wait...",
                                                  "Finished Loading Audio Data..."}));
    EXPECT_TRUE(window->playing);
    EXPECT_TRUE(window->loaded);
    // A name without a file: its entry is empty, so the load finds nothing
    // (the folder itself is not a description) and nothing breaks.
    testing::internal::CaptureStderr();
    choose(1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(window->sources.empty());
}

TEST_F(AmbienceLoading, ChooserIndexWithoutAFileDoesNothing)
{
    writeAmbiences({{"a.txt", ""}});
    openQuietWindow();
    wxCommandEvent event(wxEVT_CHOICE, ID_AMBIENCE_CHOOSER);
    // -1 is wxWidgets' value for no selection, and 1 is the first index past the only ambience.
    for (int index : {-1, 1, 1000}) {
        event.SetInt(index);
        window->GetEventHandler()->ProcessEvent(event);
    }
    // Not even "Stopped" appears, so the index is checked before the current playback is touched.
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_FALSE(window->loaded);
}

TEST_F(AmbienceLoading, PictureLinesReplaceThePicture)
{
    install.write("images/a.jpg", solidJpeg(200, 106, {200, 10, 10}));
    install.write("images/b.jpg", solidJpeg(100, 50, {10, 10, 200}));
    // The key matches in either case, and with several picture lines in a file the last one wins.
    writeAmbiences({{"two.txt", "image=images/a.jpg\nIMAGE=images/b.jpg\n"},
                    {"none.txt", "// no picture\n"},
                    {"empty.txt", "image=\n"}});
    openQuietWindow();
    choose(0);
    EXPECT_EQ(window->pictureName, "images/b.jpg");
    EXPECT_EQ(window->currentPicture.GetSize(), wxSize(100, 50));
    choose(1);
    EXPECT_EQ(window->pictureName, "images/b.jpg") << "a file without a picture line keeps the picture";
    testing::internal::CaptureStderr();
    // An empty picture name is not the same as no picture line: it replaces the name and takes the
    // picture away.
    choose(2);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(window->pictureName, "");
    EXPECT_FALSE(window->currentPicture.IsOk());
}

TEST_F(AmbienceLoading, EmptyLineTakesASilentVoice)
{
    writeSound("sounds/a.wav");
    // The empty line keeps its place as entry 1, unlike a comment line, while the newline at the
    // end adds no fourth entry.
    writeAmbiences({{"gap.txt", "sounds/a.wav:false:0:false:true\n\nsounds/a.wav:false:0:false:true\n"}});
    openQuietWindow();
    choose(0);
    ASSERT_EQ(window->sources.size(), 3u);
    ALint size = -1;
    // The silent voice has a buffer of its own that was never given data, so its size is 0.
    alGetBufferi(window->buffers[1], AL_SIZE, &size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(sourceState(2), AL_PLAYING);
}

TEST_F(AmbienceLoading, ClosingWhilePlayingReleasesEverything)
{
    writeSound("sounds/a.wav", 5.0);
    writeAmbiences({{"a.txt", "sounds/a.wav:false:0:false:true\n"}});
    openQuietWindow();
    choose(0);
    ASSERT_EQ(sourceState(0), AL_PLAYING);
    // Live objects can't be counted once no context is current, so the test looks at the context
    // itself.
    closeWindow();
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the device is closed";
}
}
