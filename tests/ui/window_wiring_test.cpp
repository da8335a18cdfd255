// SPDX-License-Identifier: GPL-3.0-or-later
// The window's wiring to the engine: the status texts it shows and their
// order, which events it skips on, the auto boxes and sliders, the drift's
// knob, the picture and the description files it reads.
#include <gtest/gtest.h>

#include <AL/alc.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <wx/statbmp.h>

#include "audio/mix.h"
#include "ui/ambience_fixture.h"
#include "ui/status_texts.h"
#include "support/jpeg_fixture.h"

namespace {
// Drives the window with the events its controls would send and with engine ticks, then compares
// the engine, the OpenAL sources, the controls and the screen with what is expected. Sounds,
// pictures and descriptions are written to the test's install folder, and a window opened on it
// loads an ambience when one is chosen. The fixture gathers the status texts in order, so tests
// clear that list before the step they look at. Handlers that a test adds to the window skip their
// events, so that the window's own handling still runs. Two tests read pixels back from the X
// server to check the painting itself.
class Wiring : public AmbienceTest {
protected:
    // Counts the slider events that reach the window after load has bound its handler; a knob
    // moved by the program should leave it at zero.
    int sliderEvents = 0;

    // Loads the description as ambience 0 and leaves the window playing.
    void load(const std::string& description)
    {
        writeAmbiences({{"a.txt", description}});
        openQuietWindow();
        // Bound before the choice, so that the loading is watched too. Without Skip the event
        // would end here and the window would not act on the slider.
        window->Bind(wxEVT_SLIDER, [this](wxCommandEvent& event) {
            ++sliderEvents;
            event.Skip();
        });
        choose(0);
        // Drops the texts of the load, so that a test sees only those of its own steps.
        statusTexts.clear();
    }
};

TEST_F(Wiring, StatusTextsInOrder)
{
    writeSound("sounds/a.wav");
    writeSound("sounds/b.wav");
    writeSound("sounds/c.wav");
    writeAmbiences({{"three.txt", "sounds/a.wav:true:0:false:true\nsounds/b.wav:false:1:false:true\n"
                                  "sounds/c.wav:false:0:true:false\n"},
                    {"empty.txt", "// nothing but a comment\n"}});
    openQuietWindow();

    choose(0);
    // Loading stops what plays first, hence "Stopped" at the head even though nothing was playing.
    // Each of the three sounds then adds one progress text.
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped", "Loading Audio Data, please wait...",
                                                  "1 of 3 loaded...", "2 of 3 loaded...", "3 of 3 loaded...",
                                                  "Finished Loading Audio Data..."}));
    EXPECT_TRUE(window->engine.playing);
    EXPECT_TRUE(window->engine.loaded);

    statusTexts.clear();
    choose(1);
    // With no sounds there is no progress text, but the texts around it still come, and the
    // sources of the previous ambience are gone.
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped", "Loading Audio Data, please wait...",
                                                  "Finished Loading Audio Data..."}));
    EXPECT_TRUE(window->engine.sources.empty());
}

// Pixels of the screen as the X server holds them now, read on the
// toolkit's own connection so that everything it drew is there first.
std::vector<unsigned long> onScreen(const wxRect& area)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    // Reads from the root window, so the area is in screen coordinates and whatever covers the
    // window is read as well. That is why the tests raise the window first.
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes,
                              ZPixmap);
    std::vector<unsigned long> pixels;
    // An empty result means that the screen could not be read. Callers have to check for it, since
    // two empty results would compare equal.
    if (!image)
        return pixels;
    // Row by row, so that two readings of the same area can be compared as whole vectors.
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            pixels.push_back(XGetPixel(image, x, y));
    // Frees the pixel data together with the image structure.
    XDestroyImage(image);
    return pixels;
}

std::vector<unsigned long> statusOnScreen(wxTextCtrl* status)
{
    return onScreen(status->GetScreenRect());
}

TEST_F(Wiring, StatusLineIsRepaintedAtEveryStepOfALoad)
{
    for (const char* name : {"a", "b", "c"})
        writeSound(std::string("sounds/") + name + ".wav");
    writeAmbiences({{"three.txt", "sounds/a.wav:false:0:false:true\nsounds/b.wav:false:0:false:true\n"
                                  "sounds/c.wav:false:0:false:true\n"}});
    openQuietWindow();
    window->Raise();
    pumpEvents();
    // The load holds the event loop: what the screen shows when a text is
    // set is what the previous step painted by itself.
    // Shared with the handler, which outlives the test body (closing the window shows "Stopped").
    auto screens = std::make_shared<std::vector<std::vector<unsigned long>>>();
    wxTextCtrl* status = window->statusLine;
    // The text event comes when the new text is set but not yet painted, so each reading shows the
    // text before it.
    status->Bind(wxEVT_TEXT, [screens, status](wxCommandEvent& event) {
        screens->push_back(statusOnScreen(status));
        event.Skip();
    });
    // A reference, so that it sees the readings added during the load below.
    const auto& shown = *screens;
    choose(0);
    ASSERT_EQ(statusTexts.size(), 6u);
    ASSERT_EQ(shown.size(), 6u);
    ASSERT_FALSE(shown[0].empty()) << "the screen could not be read";
    // Seen at each text: "Status...", "Stopped", "Loading...", "1 of 3", "2 of 3", "3 of 3".
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_NE(shown[i], shown[i - 1]) << "nothing was painted after " << statusTexts[i - 1];
}

// A status text repaints the status line's rectangle and nothing else, from
// a background decoded once; what it leaves on the screen is what a repaint of
// the whole window gives, pixel for pixel, after a load and after each text.
TEST_F(Wiring, StatusTextsRepaintTheirLineAsAWholeRepaintWould)
{
    for (const char* name : {"a", "b", "c"})
        writeSound(std::string("sounds/") + name + ".wav");
    writeAmbiences({{"three.txt", "sounds/a.wav:false:0:false:true\nsounds/b.wav:false:1:false:true\n"
                                  "sounds/c.wav:false:2:false:true\n"}});
    openQuietWindow();
    // A background with detail everywhere, so that a part drawn out of place shows.
    install.write("images/ocean_image.jpg", encodeJpeg(402, 302, [](int x, int y) {
                      return Rgb{static_cast<std::uint8_t>(x * 5 % 256), static_cast<std::uint8_t>(y * 3 % 256),
                                 static_cast<std::uint8_t>((x + y) % 256)};
                  }));
    // The window is opened anew so that it takes up the background just written; the decode count
    // at the end is that of this window.
    closeWindow();
    openQuietWindow();
    window->Raise();
    const wxRect whole = window->GetScreenRect();
    std::vector<unsigned long> shown;
    // Waits until the screen stops changing (the window manager's and the
    // toolkit's own paints), then keeps what it shows.
    const auto settled = [&] {
        std::vector<unsigned long> last = onScreen(whole);
        int still = 0;
        waitFor([&] {
            std::vector<unsigned long> now = onScreen(whole);
            // Five unchanged readings in a row are needed, and one change starts the count again.
            // The comparison has to come before the move, which empties the new reading.
            still = now == last ? still + 1 : 0;
            last = std::move(now);
            return still >= 5;
        });
        return last;
    };
    const auto repaintedWhole = [&] {
        // Refresh marks the whole window as needing paint and Update paints it at once, which
        // gives the picture that the partial repaints are measured against.
        window->Refresh();
        window->Update();
        return settled();
    };
    // Shared with the handler, which stays bound to the window after the test body has ended.
    auto paints = std::make_shared<std::vector<wxRect>>();
    window->Bind(wxEVT_PAINT, [paints, this](wxPaintEvent& event) {
        // The update region is valid only while a paint event is handled, so its box is stored
        // here for later. It is in the window's own coordinates, as is the status line's GetRect
        // below, and not in those of the screen.
        paints->push_back(window->GetUpdateRegion().GetBox());
        event.Skip();
    });

    choose(0);
    ASSERT_TRUE(window->engine.loaded);
    shown = settled();
    EXPECT_EQ(shown, repaintedWhole()) << "after the load";

    const wxRect statusArea = window->statusLine->GetRect();
    // The first of these texts is shorter than the "Finished Loading Audio Data..." it replaces,
    // so the background has to come back where the old text ended.
    for (std::size_t loaded = 1; loaded <= 3; ++loaded) {
        SCOPED_TRACE(loaded);
        // The whole repaint at the end of the previous pass was recorded too and would fail the
        // check that paints stay inside the status line.
        paints->clear();
        window->setStatus(progressText(loaded, 3));
        // Painted at once, before any event is handled.
        ASSERT_FALSE(paints->empty()) << "nothing was painted";
        for (const wxRect& painted : *paints)
            EXPECT_TRUE(statusArea.Contains(painted))
                << "painted " << painted.x << "," << painted.y << " " << painted.width << "x" << painted.height;
        shown = settled();
        EXPECT_EQ(shown, repaintedWhole()) << "after \"" << progressText(loaded, 3) << "\"";
    }
    // The load, the texts and the whole repaints all drew from the same decoded picture.
    EXPECT_EQ(window->backgroundPicture.decodeCount(), 1) << "the background is decoded at every paint";
}

TEST_F(Wiring, TransportTexts)
{
    writeSound("sounds/a.wav", 5.0);
    writeAmbiences({{"a.txt", "sounds/a.wav:false:0:false:true\n"}});
    openQuietWindow();
    // Before any choice there is nothing to start, while a stop still reports "Stopped".
    play();
    stop();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Nothing to Play", "Stopped"}));

    choose(0);
    statusTexts.clear();
    play();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Already Playing"}));
    stop();
    statusTexts.clear();
    play();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Playing"})) << "the sounds start, and the line says so";
    EXPECT_EQ(window->statusLine->GetValue(), "Playing");
    EXPECT_TRUE(window->engine.playing);
    EXPECT_EQ(sourceState(0), AL_PLAYING);
}

TEST_F(Wiring, SlidersSetTheMixAndAreSkippedOn)
{
    writeSound("sounds/a.wav", 5.0);
    load("sounds/a.wav:true:1:false:true\nsounds/a.wav:false:2:false:true\n");
    // SetValue sends no event, so the mix does not know of the 60 yet. The activity event that
    // follows has to bring in both sliders, which gives sound 0 its gain of 0.6.
    window->intensitySlider->SetValue(60);
    EXPECT_FALSE(moveSlider(window->activitySlider, 0)) << "slider events are skipped on";
    EXPECT_FLOAT_EQ(gain(0), 0.6f);
    EXPECT_FLOAT_EQ(gain(1), 0.0f);
    EXPECT_FALSE(moveSlider(window->intensitySlider, 40));
    EXPECT_FLOAT_EQ(gain(0), 0.4f);

    EXPECT_FALSE(moveSlider(window->masterSlider, 37));
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    // The master value goes to the listener, which scales all sources: 37 becomes 0.37.
    EXPECT_FLOAT_EQ(listener, 0.37f);
}

TEST_F(Wiring, AutoBoxesHandTheSliderToTheDrift)
{
    writeSound("sounds/a.wav", 5.0);
    load("sounds/a.wav:true:1:false:true\n");
    struct Box {
        wxCheckBox* box;
        wxSlider* slider;
        // References, so that the checks after an event read the engine's current values and not
        // copies taken when the table was built.
        const bool& flag;
        const std::uint32_t& lastTick;
    };
    const Box boxes[] = {
        {window->intensityAutoBox, window->intensitySlider, window->engine.intensityAuto,
         window->engine.lastIntensityDriftTick},
        {window->activityAutoBox, window->activitySlider, window->engine.activityAuto,
         window->engine.lastActivityDriftTick},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.box->GetId());
        // Moves the tick count on, so that the stamp can match it only if checking the box sets it
        // anew.
        tick(7);
        EXPECT_FALSE(checkAutoBox(b.box, true)) << "box events are skipped on";
        EXPECT_TRUE(b.flag);
        // While the drift owns the value, the user cannot move the slider; unchecking the box
        // gives it back.
        EXPECT_FALSE(b.slider->IsEnabled());
        EXPECT_EQ(b.lastTick, window->engine.tickCount);
        checkAutoBox(b.box, false);
        EXPECT_FALSE(b.flag);
        EXPECT_TRUE(b.slider->IsEnabled());
    }
}

TEST_F(Wiring, DriftsMoveTheKnobsWithoutASliderEvent)
{
    writeSound("sounds/a.wav", 3.0);
    load("sounds/a.wav:true:1:false:true\nsounds/a.wav:false:2:false:true\n");
    checkAutoBox(window->intensityAutoBox, true);
    checkAutoBox(window->activityAutoBox, true);
    // The boxes stamped the current tick, and the drift comes 100 ticks later. Stopping at 99 lets
    // the generator be seeded just before the draws that count.
    tick(99);
    window->engine.random.seed(4321);
    // A copy, so that drawing the expected numbers leaves the engine's own generator where it was.
    RandomDraw expected = window->engine.random;
    const int intensity = expected.next();
    // The second draw sets neither knob, but it has to be taken so that the third one matches the
    // activity's.
    expected.next();
    const int activity = expected.next();
    tick();
    EXPECT_EQ(window->intensitySlider->GetValue(), driftPosition(driftValue(intensity)));
    EXPECT_EQ(window->activitySlider->GetValue(), driftPosition(driftValue(activity)));
    EXPECT_EQ(sliderEvents, 0);
}

TEST_F(Wiring, ButtonEventsAreConsumedTheChoiceIsSkippedOn)
{
    writeSound("sounds/a.wav", 5.0);
    load("sounds/a.wav:false:0:false:true\n");
    for (int id : {ID_STOP_BUTTON, ID_PLAY_BUTTON}) {
        wxCommandEvent press(wxEVT_BUTTON, id);
        // ProcessEvent returns true when a handler took the event without skipping it, and false
        // for the choice below, which is handled and then skipped.
        EXPECT_TRUE(window->GetEventHandler()->ProcessEvent(press)) << id;
    }
    wxCommandEvent chosen(wxEVT_CHOICE, ID_AMBIENCE_CHOOSER);
    chosen.SetInt(0);
    EXPECT_FALSE(window->GetEventHandler()->ProcessEvent(chosen));
}

TEST_F(Wiring, UnreadableDescriptionChangesNothingThatPlays)
{
    writeSound("sounds/a.wav", 20.0);
    install.write("images/first.jpg", solidJpeg(200, 106, {10, 200, 10}));
    // The second line's file is missing, the third's a folder, the fourth names none.
    install.write("data/descriptor.lst", "Good:good.txt\nMissing:missing.txt\nFolder:folder\nNo file\n");
    install.write("data/good.txt", "image=images/first.jpg\nsounds/a.wav:false:0:false:true\n");
    std::filesystem::create_directories(install.path() / "data/folder");
    openQuietWindow();
    choose(0);
    // Lets the fade-in move on, so that a sound started afresh would show a different gain from
    // the one kept below.
    tick(30);
    ASSERT_EQ(window->pictureName, "images/first.jpg");
    const ALuint source = window->engine.sources.at(0);
    const float fadedIn = gain(0);

    const struct {
        int index;
        const char* name;
        const char* path;
    } unreadable[] = {{1, "Missing", "data/missing.txt"}, {2, "Folder", "data/folder"}, {3, "No file", "data/"}};
    for (const auto& u : unreadable) {
        SCOPED_TRACE(u.name);
        ALint before = 0;
        // Waits until the sound has moved past its first sample; from offset 0, a restart could
        // not be told from playing on.
        ASSERT_TRUE(waitFor([&] {
            alGetSourcei(source, AL_SAMPLE_OFFSET, &before);
            return before > 0;
        }));
        statusTexts.clear();
        testing::internal::CaptureStderr();
        // The description has to be read before anything is stopped: a failure gives just one
        // text, without the "Stopped" that opens a load.
        choose(u.index);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(u.path), std::string::npos) << log;
        EXPECT_EQ(statusTexts, (std::vector<wxString>{wxString("Could not read ") + u.name}));
        EXPECT_EQ(chooser()->GetSelection(), 0) << "the chooser shows what plays";
        EXPECT_TRUE(window->engine.playing);
        EXPECT_TRUE(window->engine.loaded);
        ASSERT_EQ(window->engine.sources.size(), 1u);
        EXPECT_EQ(window->engine.sources[0], source) << "the voice is the same";
        EXPECT_EQ(sourceState(0), AL_PLAYING);
        EXPECT_EQ(gain(0), fadedIn) << "no fade-in again";
        ALint after = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &after);
        EXPECT_GE(after, before) << "the sound goes on without starting again";
        EXPECT_EQ(window->pictureName, "images/first.jpg");
        // Both the picture's name and the bitmap on show have to stay, since either could change
        // without the other.
        EXPECT_EQ(window->pictureBitmap->GetBitmap().GetSize(), wxSize(200, 106));
    }
}

TEST_F(Wiring, FirstChoiceOfAnUnreadableDescriptionLoadsNothing)
{
    install.write("data/descriptor.lst", "Gone:gone.txt\nNo file\n");
    openQuietWindow();
    testing::internal::CaptureStderr();
    choose(0);
    // Ends the capture and drops the message, which the previous test checks.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Could not read Gone"}));
    // With no earlier ambience to return to, the chooser goes back to no selection.
    EXPECT_EQ(chooser()->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(window->engine.playing);
    EXPECT_FALSE(window->engine.loaded);
    statusTexts.clear();
    play();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Nothing to Play"}));
}

TEST_F(Wiring, SoundsThatCannotBePlayedAreNamedOnStandardErrorWithTheirReasons)
{
    writeSound("sounds/good.wav");
    install.write("sounds/text.flac", "no FLAC here");
    // The .m4a file is never written, yet the expected reason is its name, so the ending is judged
    // before the file is opened.
    writeAmbiences({{"a.txt", "sounds/missing.ogg:true:0:false:true\nsounds/good.wav:true:0:false:true\n"
                              "sounds/text.flac:true:0:false:true\nsounds/owl.m4a:false:0:true:false\n"}});
    openQuietWindow();
    testing::internal::CaptureStderr();
    choose(0);
    const std::string log = testing::internal::GetCapturedStderr();
    // One line a sound, in the description's order, each with its reason in
    // words; the sound that plays is not named.
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The count guards the loop below, which uses the line's index in the table of three expected
    // beginnings.
    ASSERT_EQ(lines.size(), 3u) << log;
    const char* expected[] = {
        "Error: Cannot play sound \"sounds/missing.ogg\": the file cannot be opened (",
        "Error: Cannot play sound \"sounds/text.flac\": it is in no sound format the player reads (libsndfile: ",
        "Error: Cannot play sound \"sounds/owl.m4a\": its name does not end in a sound format the player reads "
        "(the player reads .ogg, .oga, .wav",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Searching backwards from position 0 finds only a match at the start. The rest of the
        // line is left open, because it holds the reason in the system's or libsndfile's own
        // words.
        EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].substr(lines[i].size() - 2), ").") << lines[i];
        EXPECT_EQ(lines[i].find(".)"), std::string::npos) << "a sentence's stop inside the brackets: " << lines[i];
    }
    EXPECT_EQ(statusTexts.back(), "Finished Loading Audio Data...");
    // The good sound is second in the description and is still found at index 1, so the unplayable
    // one before it keeps its place.
    EXPECT_EQ(sourceState(1), AL_PLAYING);
}

TEST_F(Wiring, ChooserIndexWithoutAFileDoesNothing)
{
    writeAmbiences({{"a.txt", ""}});
    openQuietWindow();
    wxCommandEvent event(wxEVT_CHOICE, ID_AMBIENCE_CHOOSER);
    // The only valid index is 0: -1 is the chooser's "no selection", 1 is the first past the end
    // and 1000 is far beyond it.
    for (int index : {-1, 1, 1000}) {
        event.SetInt(index);
        window->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_FALSE(window->engine.loaded);
}

TEST_F(Wiring, PictureLinesReplaceThePicture)
{
    install.write("images/a.jpg", solidJpeg(200, 106, {200, 10, 10}));
    install.write("images/b.jpg", solidJpeg(100, 50, {10, 10, 200}));
    // The key is read in either case, and the later of two picture lines wins.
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
    choose(2);
    testing::internal::GetCapturedStderr();
    // A picture line with an empty name clears the picture, unlike a description without such a
    // line, which keeps it.
    EXPECT_EQ(window->pictureName, "");
    EXPECT_FALSE(window->currentPicture.IsOk());
}

TEST_F(Wiring, ClosingWhilePlayingReleasesEverything)
{
    writeSound("sounds/a.wav", 5.0);
    writeAmbiences({{"a.txt", "sounds/a.wav:false:0:false:true\n"}});
    openQuietWindow();
    choose(0);
    // Makes sure that a source is really playing, so that the closing has something to stop and
    // release.
    ASSERT_EQ(sourceState(0), AL_PLAYING);
    closeWindow();
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the device is closed";
}
}
