// SPDX-License-Identifier: GPL-3.0-or-later
// The window's media controls on a session bus of the test's own (the test
// runs under dbus-run-session), called from other processes with gdbus while
// the window's event loop runs, and read back from the window itself: the
// status line, the master knob, the chooser, the engine and OpenAL.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <wx/choice.h>
#include <wx/log.h>

#include "audio/mix.h"
#include "ui/ambience_fixture.h"
#include "ui/mpris_client.h"

using mpris::playerInterface;
using mpris::rootInterface;

namespace {

// Every log line while the object lives, instead of standard error.
class CapturedLog : public wxLog {
public:
    CapturedLog() : previous(wxLog::SetActiveTarget(this)) {}
    ~CapturedLog() override { wxLog::SetActiveTarget(previous); }
    std::vector<wxString> lines;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { lines.push_back(text); }

private:
    wxLog* previous;
};

// One environment variable set (or, with nothing, unset) for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name(name)
    {
        if (const char* old = std::getenv(name))
            previous = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedVariable() { previous ? setenv(name, previous->c_str(), 1) : unsetenv(name); }

private:
    const char* name;
    std::optional<std::string> previous;
};

const std::string finished = "Finished Loading Audio Data...";

class MediaControls : public AmbienceTest {
protected:
    TempDir scratch;
    mpris::Client bus{scratch.path(), [] { pumpEvents(); }};

    // Three ambiences of one, two and three sounds. The first has a picture
    // (with a space in its name), the second none and a name in Latin-1, the
    // third names a picture that is not there.
    void writeCatalogue()
    {
        writeSound("sounds/a.wav");
        writeSound("sounds/b.wav");
        writeSound("sounds/c.wav");
        install.write("images/dawn chorus.jpg", solidJpeg(200, 106, {200, 120, 40}));
        install.write("data/descriptor.lst", "Dawn Chorus:dawn.txt\nPluie \xe9t\xe9:rain.txt\nNight:night.txt\n");
        install.write("data/dawn.txt", "image=images/dawn chorus.jpg\nsounds/a.wav:true:0:false:true\n");
        install.write("data/rain.txt", "sounds/a.wav:true:0:false:true\nsounds/b.wav:false:1:false:true\n");
        install.write("data/night.txt", "image=images/missing.jpg\nsounds/a.wav:true:0:false:true\n"
                                        "sounds/b.wav:false:1:false:true\nsounds/c.wav:false:2:false:true\n");
    }

    // The window with its media controls on the bus.
    void openPlayer()
    {
        writeCatalogue();
        openQuietWindow();
        window->startMediaControls();
        ASSERT_TRUE(waitFor([this] { return bus.nameOwned(); })) << "the player never owned " << mpris::busName;
    }

    std::string get(const std::string& property, const std::string& interface = playerInterface)
    {
        const mpris::Reply reply = bus.get(interface, property);
        EXPECT_TRUE(reply.ok) << property << ": " << reply.text;
        return reply.text;
    }

    void call(const std::string& method, const std::vector<std::string>& arguments = {},
              const std::string& interface = playerInterface)
    {
        const mpris::Reply reply = bus.call(interface, method, arguments);
        EXPECT_TRUE(reply.ok) << method << ": " << reply.text;
        EXPECT_EQ(reply.text, "()") << method;
    }

    std::string status() const { return window->statusLine->GetValue().utf8_string(); }
    int chosen() const { return chooser()->GetSelection(); }

    std::string pictureUrl() const
    {
        return "file://" + std::filesystem::canonical(install.path()).string() + "/images/dawn%20chorus.jpg";
    }

    // The Metadata of ambience `index` as gdbus prints it.
    std::string metadataOf(int index) const
    {
        const std::string id = "'mpris:trackid': <objectpath '/org/quenvale/Quenvale/ambience/" +
                               std::to_string(index) + "'>";
        switch (index) {
        case 0:
            return "{" + id + ", 'xesam:title': <'Dawn Chorus'>, 'mpris:artUrl': <'" + pictureUrl() + "'>}";
        case 1:
            return "{" + id + ", 'xesam:title': <'Pluie \xc3\xa9t\xc3\xa9'>}";
        default:
            return "{" + id + ", 'xesam:title': <'Night'>}";
        }
    }

    // The Volume property as a number (gdbus prints every digit of it).
    double volume()
    {
        const std::string text = get("Volume");
        return text.empty() ? -1.0 : std::stod(text);
    }

    float listenerGain() const
    {
        ALfloat gain = -1.0f;
        alGetListenerf(AL_GAIN, &gain);
        return gain;
    }
};

// ---------------------------------------------------------------------------
// What the bus shows of the player.

TEST_F(MediaControls, IntrospectionListsBothInterfaces)
{
    openPlayer();
    const mpris::Reply reply = bus.introspect();
    ASSERT_TRUE(reply.ok) << reply.text;
    for (const char* line :
         {"interface org.mpris.MediaPlayer2 {", "interface org.mpris.MediaPlayer2.Player {", "Raise();", "Quit();",
          "Next();", "Previous();", "Pause();", "PlayPause();", "Stop();", "Play();", "Seek(in  x Offset);",
          "SetPosition(in  o TrackId,", "in  x Position);", "OpenUri(in  s Uri);", "Seeked(x Position);",
          "readonly b CanQuit = true;", "readonly b CanRaise = true;", "readonly b HasTrackList = false;",
          "readonly s Identity = 'Quenvale';", "readonly s DesktopEntry = 'org.quenvale.Quenvale';",
          "readonly as SupportedUriSchemes = [];", "readonly as SupportedMimeTypes = [];",
          "readonly s PlaybackStatus = 'Stopped';", "readwrite d Rate = 1.0;", "readonly a{sv} Metadata = {};",
          "readwrite d Volume = 1.0;", "readonly d MinimumRate = 1.0;", "readonly d MaximumRate = 1.0;",
          "readonly b CanGoNext = true;", "readonly b CanGoPrevious = true;", "readonly b CanPlay = false;",
          "readonly b CanPause = false;", "readonly b CanSeek = false;", "readonly b CanControl = true;"})
        EXPECT_NE(reply.text.find(line), std::string::npos) << "no \"" << line << "\" in\n" << reply.text;
}

TEST_F(MediaControls, PropertiesThatNeverChange)
{
    openPlayer();
    struct Case {
        const std::string& interface;
        const char* property;
        const char* value;
    };
    const Case cases[] = {
        {rootInterface, "Identity", "'Quenvale'"},
        {rootInterface, "DesktopEntry", "'org.quenvale.Quenvale'"},
        {rootInterface, "CanQuit", "true"},
        {rootInterface, "CanRaise", "true"},
        {rootInterface, "HasTrackList", "false"},
        {rootInterface, "SupportedUriSchemes", "@as []"},
        {rootInterface, "SupportedMimeTypes", "@as []"},
        {playerInterface, "Rate", "1.0"},
        {playerInterface, "MinimumRate", "1.0"},
        {playerInterface, "MaximumRate", "1.0"},
        {playerInterface, "CanGoNext", "true"},
        {playerInterface, "CanGoPrevious", "true"},
        {playerInterface, "CanControl", "true"},
        {playerInterface, "CanSeek", "false"},
        {playerInterface, "Position", "int64 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get(c.property, c.interface), c.value) << c.property;
        // Only Volume and Rate take a value.
        if (std::string_view(c.property) != "Rate") {
            EXPECT_FALSE(bus.set(c.interface, c.property, c.value).ok) << c.property << " took a value";
        }
    }
    EXPECT_FALSE(bus.set(playerInterface, "PlaybackStatus", "'Playing'").ok);
    EXPECT_FALSE(bus.set(playerInterface, "Metadata", "@a{sv} {}").ok);
    EXPECT_FALSE(window->engine.loaded);
}

TEST_F(MediaControls, CanPlayAndCanPauseOnceAnAmbienceIsLoaded)
{
    openPlayer();
    for (const char* property : {"CanPlay", "CanPause"}) {
        EXPECT_EQ(get(property), "false") << property << ": nothing is loaded";
        EXPECT_FALSE(bus.set(playerInterface, property, "true").ok) << property << " took a value";
    }
    choose(0);
    stop();
    for (const char* property : {"CanPlay", "CanPause"})
        EXPECT_EQ(get(property), "true") << property;
}

TEST_F(MediaControls, MetadataOfEachAmbience)
{
    openPlayer();
    EXPECT_EQ(get("Metadata"), "@a{sv} {}") << "nothing loaded yet";
    for (int index : {0, 1, 2}) {
        choose(index);
        EXPECT_EQ(get("Metadata"), metadataOf(index));
    }
    // Stopped, the ambience is still the loaded one.
    stop();
    EXPECT_EQ(get("Metadata"), metadataOf(2));
}

// ---------------------------------------------------------------------------
// The methods act through the window's controls.

TEST_F(MediaControls, TransportActsAsTheButtons)
{
    openPlayer();
    // Pause stops, as Stop does: Play starts the ambience from its beginning
    // again, so the player is never "Paused".
    struct Step {
        const char* method;
        const char* playbackStatus;
        std::string statusLine;
        ALint voice;  // the state of the first voice, once there is one
    };
    const Step steps[] = {
        {"Play", "'Stopped'", "Nothing to Play", 0},
        {"PlayPause", "'Stopped'", "Nothing to Play", 0},
        {"Pause", "'Stopped'", "Stopped", 0},
        {"Next", "'Stopped'", "Stopped", AL_INITIAL},  // loaded, and left stopped
        {"Play", "'Playing'", "Playing", AL_PLAYING},
        {"Pause", "'Stopped'", "Stopped", AL_STOPPED},
        {"PlayPause", "'Playing'", "Playing", AL_PLAYING},
        {"Play", "'Playing'", "Already Playing", AL_PLAYING},
        {"PlayPause", "'Stopped'", "Stopped", AL_STOPPED},
        {"Play", "'Playing'", "Playing", AL_PLAYING},
        {"Stop", "'Stopped'", "Stopped", AL_STOPPED},
        {"Stop", "'Stopped'", "Stopped", AL_STOPPED},
        {"PlayPause", "'Playing'", "Playing", AL_PLAYING},
        {"Next", "'Playing'", finished, AL_PLAYING},  // playing, the next one plays
        {"Stop", "'Stopped'", "Stopped", AL_STOPPED},
    };
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(number++) + ": " + step.method);
        window->statusLine->ChangeValue("(untouched)");
        call(step.method);
        if (std::string_view(step.method) == "Next") {
            ASSERT_TRUE(waitFor([&] { return status() == step.statusLine; })) << status();
        }
        EXPECT_EQ(status(), step.statusLine);
        EXPECT_EQ(get("PlaybackStatus"), step.playbackStatus);
        EXPECT_EQ(window->engine.playing, step.voice == AL_PLAYING);
        if (step.voice) {
            EXPECT_EQ(sourceState(0), step.voice);
        }
    }
}

TEST_F(MediaControls, NextAndPreviousChooseAsTheChooserWraparound)
{
    openPlayer();
    // From nothing loaded, Previous goes to the last (and Next to the first),
    // and the player stays stopped.
    call("Previous");
    ASSERT_TRUE(waitFor([&] { return window->engine.loaded; }));
    EXPECT_EQ(chosen(), 2);
    EXPECT_EQ(get("PlaybackStatus"), "'Stopped'");
    call("Play");
    struct Step {
        const char* method;
        int ambience;
    };
    const Step steps[] = {{"Next", 0},     {"Next", 1},     {"Next", 2},     {"Next", 0},
                          {"Previous", 2}, {"Previous", 1}, {"Previous", 0}, {"Next", 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.method) + " to ambience " + std::to_string(step.ambience));
        statusTexts.clear();
        call(step.method);
        ASSERT_TRUE(waitFor([&] { return !statusTexts.empty() && status() == finished; })) << status();
        const std::vector<wxString> fromTheBus = statusTexts;
        EXPECT_EQ(chosen(), step.ambience);
        EXPECT_EQ(window->engine.sources.size(), static_cast<std::size_t>(step.ambience + 1));
        EXPECT_EQ(get("Metadata"), metadataOf(step.ambience));
        EXPECT_EQ(get("PlaybackStatus"), "'Playing'");

        // The user choosing the same ambience sees the same texts.
        statusTexts.clear();
        choose(step.ambience);
        EXPECT_EQ(fromTheBus, statusTexts);
    }
}

// "If playback is paused or stopped, it remains that way": the next
// ambience is loaded, and stays silent with its one-shots unarmed until Play.
TEST_F(MediaControls, NextAndPreviousWhileStoppedLoadAndStaySilent)
{
    writeSound("sounds/a.wav");
    writeSound("sounds/b.wav");
    install.write("data/descriptor.lst", "Calm:calm.txt\nShots:shots.txt\n");
    install.write("data/calm.txt", "sounds/a.wav:true:0:false:true\n");
    install.write("data/shots.txt", "sounds/a.wav:true:0:false:true\nsounds/b.wav:false:0:true:false\n");
    openQuietWindow();
    window->startMediaControls();
    ASSERT_TRUE(waitFor([this] { return bus.nameOwned(); }));
    for (const char* method : {"Next", "Previous"}) {
        SCOPED_TRACE(method);
        choose(0);
        call("Stop");
        statusTexts.clear();
        call(method);
        ASSERT_TRUE(waitFor([&] { return chosen() == 1; }));
        EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped", "Loading Audio Data, please wait...",
                                                      "1 of 2 loaded...", "2 of 2 loaded...", "Stopped"}));
        EXPECT_TRUE(window->engine.loaded);
        EXPECT_FALSE(window->engine.playing);
        EXPECT_FALSE(window->engine.oneShotsArmed);
        EXPECT_TRUE(window->engine.audioDevice.isPaused());
        EXPECT_EQ(sourceState(0), AL_INITIAL) << "a voice was started";
        EXPECT_EQ(sourceState(1), AL_INITIAL);
        EXPECT_EQ(get("PlaybackStatus"), "'Stopped'");
        EXPECT_NE(get("Metadata").find("'xesam:title': <'Shots'>"), std::string::npos);

        call("Play");
        EXPECT_EQ(status(), "Playing");
        EXPECT_EQ(sourceState(0), AL_PLAYING);
        EXPECT_EQ(sourceState(1), AL_INITIAL) << "the one-shot waits for its turn";
        EXPECT_TRUE(window->engine.oneShotsArmed);
        EXPECT_EQ(get("PlaybackStatus"), "'Playing'");
    }
}

// Next and Previous step from the ambience last tried, so one whose
// description cannot be read is passed over, not tried again and again.
TEST_F(MediaControls, NextAndPreviousStepPastAnAmbienceThatCannotBeRead)
{
    writeSound("sounds/a.wav");
    install.write("data/descriptor.lst", "First:a.txt\nGone:gone.txt\nThird:a.txt\nFourth:a.txt\n");
    install.write("data/a.txt", "sounds/a.wav:true:0:false:true\n");
    openQuietWindow();
    window->startMediaControls();
    ASSERT_TRUE(waitFor([this] { return bus.nameOwned(); }));
    wxLogNull quiet;  // the missing file's log line
    choose(0);
    struct Step {
        const char* method;
        int chosen;           // what the chooser shows after it
        const char* said;
    };
    const Step steps[] = {
        {"Next", 0, "Could not read Gone"}, {"Next", 2, finished.c_str()},  {"Previous", 2, "Could not read Gone"},
        {"Previous", 0, finished.c_str()},  {"Previous", 3, finished.c_str()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.method) + " to " + step.said);
        statusTexts.clear();
        call(step.method);
        ASSERT_TRUE(waitFor([&] { return !statusTexts.empty() && status() == step.said; })) << status();
        EXPECT_EQ(chosen(), step.chosen);
        EXPECT_TRUE(window->engine.playing) << "what plays goes on";
    }
    // A choice in the chooser counts as tried too.
    choose(1);
    EXPECT_EQ(status(), "Could not read Gone");
    call("Next");
    ASSERT_TRUE(waitFor([&] { return chosen() == 2; })) << status();
}

// A burst of calls (a held key, a script) takes the net step and loads once,
// while the bus is answered at once.
TEST_F(MediaControls, ABurstOfNextAndPreviousLoadsOnceWhileTheBusIsAnswered)
{
    openPlayer();
    choose(0);
    statusTexts.clear();
    GError* failure = nullptr;
    GDBusConnection* client = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    ASSERT_TRUE(client) << failure->message;
    const int nexts = 1000, previouses = 300;
    for (int i = 0; i < nexts + previouses; ++i)
        g_dbus_connection_call(client, mpris::busName.c_str(), mpris::objectPath.c_str(), playerInterface.c_str(),
                               i % 13 < 10 ? "Next" : "Previous", nullptr, nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    ASSERT_TRUE(g_dbus_connection_flush_sync(client, nullptr, nullptr));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(get("PlaybackStatus"), "'Playing'");
    const auto answered = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(answered, std::chrono::seconds(2)) << "the bus waited on loads";

    const int net = nexts - previouses;
    const int expected = net % 3;
    ASSERT_TRUE(waitFor([&] { return chosen() == expected && status() == finished; })) << status();
    EXPECT_EQ(std::count(statusTexts.begin(), statusTexts.end(), "Loading Audio Data, please wait..."), 1)
        << "one load for the whole burst";
    EXPECT_EQ(get("Metadata"), metadataOf(expected));
    g_object_unref(client);
}

TEST_F(MediaControls, NextWithAnEmptyCatalogueDoesNothing)
{
    install.write("data/descriptor.lst", "");
    openQuietWindow();
    window->startMediaControls();
    ASSERT_TRUE(waitFor([this] { return bus.nameOwned(); }));
    call("Next");
    call("Previous");
    EXPECT_EQ(chosen(), wxNOT_FOUND);
    EXPECT_FALSE(window->engine.loaded);
    EXPECT_EQ(get("PlaybackStatus"), "'Stopped'");
}

TEST_F(MediaControls, VolumeMovesTheMasterKnob)
{
    openPlayer();
    choose(0);
    EXPECT_EQ(volume(), 1.0);
    struct Case {
        const char* value;
        int position;
    };
    // Out of range is held to 0..1; the knob has 101 positions. A value too
    // large for the knob's arithmetic is held too.
    const Case cases[] = {{"0.25", 25}, {"-0.5", 0},    {"7.0", 100}, {"0.333", 33}, {"0.0", 0},
                          {"1e300", 100}, {"-1e300", 0}, {"0.996", 100}, {"0.5", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Volume ") + c.value);
        const mpris::Reply reply = bus.set(playerInterface, "Volume", c.value);
        EXPECT_TRUE(reply.ok) << reply.text;
        EXPECT_EQ(window->masterSlider->GetValue(), c.position);
        EXPECT_FLOAT_EQ(listenerGain(), sliderValue(c.position));
        EXPECT_EQ(volume(), c.position / 100.0);
    }
    // The knob moved by hand shows on the bus.
    moveSlider(window->masterSlider, 70);
    EXPECT_EQ(volume(), 0.7);

    // A value of another type changes nothing.
    EXPECT_FALSE(bus.set(playerInterface, "Volume", "'loud'").ok);
    EXPECT_FALSE(bus.set(playerInterface, "Volume", "int32 1").ok);
    EXPECT_EQ(window->masterSlider->GetValue(), 70);
    EXPECT_FLOAT_EQ(listenerGain(), sliderValue(70));
}

// Two calls sent in one go, as a desktop's controls may: the Pause shows its
// status text at once, before GTK has placed the knob that the Volume moved.
// The knob must still end up painted where it is.
TEST_F(MediaControls, TheKnobIsPaintedWhereTheVolumePutItWhateverFollows)
{
    openPlayer();
    choose(0);
    e2e::XSession x;
    const wxRect slider = window->masterSlider->GetScreenRect();
    // The row of pixels through the middle of the slider, as on screen.
    const auto shown = [&] {
        std::vector<std::string> row;
        for (int column = slider.x; column < slider.GetRight(); ++column)
            row.push_back(e2e::describe(x.pixel({column, slider.y + slider.height / 2})));
        return row;
    };
    const std::vector<std::string> atFull = shown();
    moveSlider(window->masterSlider, 30);
    ASSERT_TRUE(waitFor([&] { return shown() != atFull; })) << "the knob never moved";
    const std::vector<std::string> atThirty = shown();
    moveSlider(window->masterSlider, 100);
    ASSERT_TRUE(waitFor([&] { return shown() == atFull; }));

    GError* failure = nullptr;
    GDBusConnection* client = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    ASSERT_TRUE(client) << failure->message;
    g_dbus_connection_call(client, mpris::busName.c_str(), mpris::objectPath.c_str(),
                           "org.freedesktop.DBus.Properties", "Set",
                           g_variant_new("(ssv)", playerInterface.c_str(), "Volume", g_variant_new_double(0.3)),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    g_dbus_connection_call(client, mpris::busName.c_str(), mpris::objectPath.c_str(), playerInterface.c_str(),
                           "Pause", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    ASSERT_TRUE(waitFor([&] { return status() == "Stopped"; }));
    EXPECT_EQ(window->masterSlider->GetValue(), 30);
    EXPECT_TRUE(waitFor([&] { return shown() == atThirty; })) << "the knob is painted where it was";
    g_object_unref(client);
}

TEST_F(MediaControls, RateZeroStopsOtherRatesChangeNothing)
{
    openPlayer();
    choose(0);
    for (const char* rate : {"2.0", "0.5", "1.0"}) {
        EXPECT_TRUE(bus.set(playerInterface, "Rate", rate).ok) << rate;
        EXPECT_EQ(get("Rate"), "1.0");
        EXPECT_EQ(get("PlaybackStatus"), "'Playing'");
    }
    // A pause, which is a stop here: the player cannot take up where it stood.
    EXPECT_TRUE(bus.set(playerInterface, "Rate", "0.0").ok);
    EXPECT_EQ(get("PlaybackStatus"), "'Stopped'");
    EXPECT_EQ(status(), "Stopped");
    EXPECT_EQ(sourceState(0), AL_STOPPED);
}

TEST_F(MediaControls, SeekSetPositionAndOpenUriDoNothing)
{
    openPlayer();
    choose(1);
    moveSlider(window->masterSlider, 40);
    statusTexts.clear();
    const std::vector<std::pair<const char*, std::vector<std::string>>> calls = {
        {"Seek", {"--", "-5000000"}},
        {"SetPosition", {"/org/quenvale/Quenvale/ambience/0", "1000000"}},
        {"OpenUri", {"file:///tmp/other.ogg"}},
    };
    for (const auto& [method, arguments] : calls) {
        call(method, arguments);
        EXPECT_EQ(chosen(), 1) << method;
        EXPECT_TRUE(window->engine.playing) << method;
        EXPECT_EQ(sourceState(0), AL_PLAYING) << method;
        EXPECT_EQ(window->masterSlider->GetValue(), 40) << method;
        EXPECT_EQ(status(), finished) << method;
        EXPECT_EQ(get("Position"), "int64 0") << method;
    }
    EXPECT_TRUE(statusTexts.empty());
}

TEST_F(MediaControls, RaiseShowsTheWindow)
{
    openPlayer();
    window->Hide();
    ASSERT_TRUE(waitFor([this] { return !window->IsShown(); }));
    call("Raise", {}, rootInterface);
    EXPECT_TRUE(waitFor([this] { return window->IsShownOnScreen(); }));
    EXPECT_FALSE(window->IsIconized());
}

TEST_F(MediaControls, QuitClosesTheWindowAndGivesUpTheName)
{
    openPlayer();
    choose(0);
    bool destroyed = false;
    window->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        destroyed |= event.GetEventObject() == window;
        event.Skip();
    });
    call("Quit", {}, rootInterface);
    ASSERT_TRUE(waitFor([&] { return destroyed; })) << "the window is still there";
    window = nullptr;  // gone: nothing for the fixture to close
    EXPECT_TRUE(waitFor([&] { return wxTopLevelWindows.IsEmpty(); }));
    EXPECT_FALSE(bus.nameOwned());
}

// ---------------------------------------------------------------------------
// PropertiesChanged, wherever a change comes from.

TEST_F(MediaControls, EveryChangeIsSignalledOnceInOrder)
{
    openPlayer();
    mpris::Monitor monitor(scratch.path());
    ASSERT_TRUE(waitFor([&] { return monitor.listening(); })) << monitor.output();

    const auto playback = [](const char* value) { return std::string("{'PlaybackStatus': <'") + value + "'>}"; };
    const auto volume = [](double value) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.17g", value);  // as gdbus prints a fraction
        return std::string("{'Volume': <") + digits + ">}";
    };
    std::vector<std::string> expected;

    // From the window, as the user uses it.
    play();  // nothing to play: nothing changes
    choose(1);
    expected.push_back("{'PlaybackStatus': <'Playing'>, 'CanPlay': <true>, 'CanPause': <true>, 'Metadata': <" +
                       metadataOf(1) + ">}");
    const int intensityBefore = window->intensitySlider->GetValue();
    window->intensityAutoBox->SetValue(true);
    sendCommand(wxEVT_CHECKBOX, ID_INTENSITY_AUTO, 1);
    window->engine.random.seed(4321);
    tick(2500);  // drifts move the intensity knob: no property of the bus
    EXPECT_NE(window->intensitySlider->GetValue(), intensityBefore) << "no drift happened";
    stop();
    expected.push_back(playback("Stopped"));
    play();
    expected.push_back(playback("Playing"));
    play();  // already playing: nothing changes
    moveSlider(window->masterSlider, 40);
    expected.push_back(volume(0.4));
    moveSlider(window->masterSlider, 40);  // the same position: nothing changes
    choose(1);                             // the same ambience again: nothing changes

    // From the bus.
    ASSERT_TRUE(bus.set(playerInterface, "Volume", "0.6").ok);
    expected.push_back(volume(0.6));
    call("Next");
    ASSERT_TRUE(waitFor([&] { return chosen() == 2; }));
    expected.push_back("{'Metadata': <" + metadataOf(2) + ">}");
    call("Pause");
    expected.push_back(playback("Stopped"));
    call("Pause");  // stopped already: nothing changes
    call("PlayPause");
    expected.push_back(playback("Playing"));
    call("Seek", {"1000"});
    // The last change, after which every earlier signal has arrived.
    call("Previous");
    ASSERT_TRUE(waitFor([&] { return chosen() == 1; }));
    expected.push_back("{'Metadata': <" + metadataOf(1) + ">}");

    EXPECT_TRUE(waitFor([&] { return monitor.propertyChanges().size() >= expected.size(); }))
        << monitor.output();
    EXPECT_EQ(monitor.propertyChanges(), expected) << monitor.output();
}

// ---------------------------------------------------------------------------
// Without the bus, or without the name.

TEST_F(MediaControls, WithoutASessionBusThePlayerPlaysAndSaysSoOnce)
{
    writeCatalogue();
    const TempDir runtimeDir;  // holds no bus socket
    struct Case {
        const char* name;
        std::optional<std::string> address;
        const char* said;
    };
    const Case cases[] = {
        {"no address", std::nullopt, "no session bus"},
        {"an empty address", std::string(), "no session bus"},
        {"an address with nothing there", "unix:path=" + (runtimeDir.path() / "nothing").string(),
         "cannot reach the session bus"},
        {"an address of no kind", "nonsense:", "cannot reach the session bus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", runtimeDir.path().string());
        CapturedLog log;
        openQuietWindow();
        window->startMediaControls();
        pumpEvents();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.said), wxNOT_FOUND) << log.lines[0];
        EXPECT_EQ(log.lines[0].find('\n'), wxNOT_FOUND) << log.lines[0];

        // The window works as before, and says nothing more.
        choose(0);
        stop();
        play();
        moveSlider(window->masterSlider, 30);
        EXPECT_TRUE(window->engine.playing);
        EXPECT_EQ(sourceState(0), AL_PLAYING);
        EXPECT_FLOAT_EQ(listenerGain(), sliderValue(30));
        pumpEvents();
        EXPECT_EQ(log.lines.size(), 1u);
        closeWindow();
    }
}

TEST_F(MediaControls, ASecondPlayerWaitsForTheName)
{
    openPlayer();
    CapturedLog log;
    auto* second = new SorellanWindow(nullptr, wxID_ANY, "second", wxDefaultPosition, wxSize(402, 302),
                                      sorellanWindowStyle);
    second->startMediaControls();
    ASSERT_TRUE(waitFor([&] { return !log.lines.empty(); })) << "the second player said nothing";
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("belongs to another player"), wxNOT_FOUND) << log.lines[0];

    // The bus still reaches the first.
    call("Next");
    EXPECT_TRUE(waitFor([&] { return chosen() == 0; }));

    // Once the first has gone, the name passes to the second.
    closeWindow();
    auto* secondChooser = wxStaticCast(second->FindWindow(ID_AMBIENCE_CHOOSER), wxChoice);
    ASSERT_TRUE(waitFor([&] { return bus.nameOwned(); })) << "nobody took the name";
    call("Next");
    EXPECT_TRUE(waitFor([&] { return secondChooser->GetSelection() == 0; })) << "the second player never answered";
    EXPECT_EQ(log.lines.size(), 1u);
    delete second;
    pumpEvents();
}

} // namespace
