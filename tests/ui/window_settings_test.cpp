// SPDX-License-Identifier: GPL-3.0-or-later
// The settings the window remembers: read from a configuration file that the
// test writes into the window's home, put on the controls and into the engine
// before the window shows (read back from the controls and from OpenAL), and
// written back a moment after they change (each write seen by inotify).
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include <wx/fileconf.h>

#include "audio/mix.h"
#include "support/temp_dir.h"
#include "ui/ambience_fixture.h"

// How a failed comparison shows the settings.
static void PrintTo(const RememberedSettings& s, std::ostream* out)
{
    *out << "{master " << s.masterVolume << ", intensity " << s.intensity << ", activity " << s.activity
         << ", intensity auto " << s.intensityAuto << ", activity auto " << s.activityAuto << "}";
}

namespace {

using namespace std::chrono_literals;

// Counts the times a file is written in place, as the configuration library
// writes it: a new file renamed over the old one.
class WriteCounter {
public:
    WriteCounter(const std::filesystem::path& folder, std::string name) : name(std::move(name))
    {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_GE(inotify_add_watch(fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    }
    ~WriteCounter() { close(fd); }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;

    // The writes so far; the time of the last one.
    int writes()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = read(fd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name == event->name) {
                    ++count;
                    last = std::chrono::steady_clock::now();
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }
    std::chrono::steady_clock::time_point lastWrite() const { return last; }

private:
    int fd = -1;
    std::string name;
    int count = 0;
    std::chrono::steady_clock::time_point last;
};

class RememberedSettingsTest : public AmbienceTest {
protected:
    std::filesystem::path configFile() const { return home.path() / ".Quenvale"; }
    void writeConfig(std::string_view text) const { home.write(".Quenvale", text); }
    std::string config() const { return readBack(configFile()); }

    // The settings the file holds now, read by the configuration library.
    RememberedSettings savedSettings() const { return readRememberedSettings(); }

    static float listenerGain()
    {
        ALfloat value = -1.0f;
        alGetListenerf(AL_GAIN, &value);
        return value;
    }
};

struct FileCase {
    const char* what;
    std::optional<std::string> text;  // none: no file at all
    RememberedSettings expected;
};

const RememberedSettings startingValues;

const FileCase fileCases[] = {
    {"no file", std::nullopt, startingValues},
    {"an empty file", "", startingValues},
    {"a file from before settings were remembered", "[General]\nInstallDir=/usr/libexec/quenvale\n", startingValues},
    {"every setting", "[General]\nInstallDir=/opt/q\n[Sound]\nMasterVolume=35\nIntensity=60\nActivity=20\n"
                      "IntensityAuto=1\nActivityAuto=0\n", {35, 60, 20, true, false}},
    {"one setting edited by hand, the others left out", "[Sound]\nActivity=80\nActivityAuto=1\n",
     {100, 100, 80, false, true}},
    {"the ends of the range", "[Sound]\nMasterVolume=0\nIntensity=100\nActivity=0\n", {0, 100, 0, false, false}},
    {"blanks around the values", "[Sound]\nMasterVolume = 40\nIntensityAuto= 1 \n", {40, 100, 50, true, false}},
    {"numbers out of range", "[Sound]\nMasterVolume=101\nIntensity=-5\nActivity=1000\n", startingValues},
    {"values that are no whole numbers", "[Sound]\nMasterVolume=abc\nIntensity=40.5\nActivity=+30\n"
                                         "IntensityAuto=yes\nActivityAuto=2\n", startingValues},
    {"a value that is read and one that is not", "[Sound]\nMasterVolume=loud\nIntensity=45\n",
     {100, 45, 50, false, false}},
    {"a setting under another group", "[General]\nMasterVolume=30\n[Sounds]\nIntensity=30\n", startingValues},
    {"the group's name in other letters, as the library allows", "[sOUND]\nIntensity=30\n",
     {100, 30, 50, false, false}},
    {"lines of no kind around good ones", "garbage without an equals sign\n[Sound\n=\n=5\n[]\n[Sound]\n"
                                          "Intensity=70\n\x01\x02\x03\nActivity=10\n[/]\n=\n",
     {100, 70, 10, false, false}},
    {"a setting given twice", "[Sound]\nActivity=10\nActivity=20\n", {100, 100, 20, false, false}},
    {"bytes that are no text", std::string("\x80\x81\x00\xc3\x28[Sound]\nIntensity=30\n", 26), startingValues},
};

TEST_F(RememberedSettingsTest, TheFileGivesWhatItHoldsAndTheStartingValueForTheRest)
{
    for (const FileCase& c : fileCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(configFile());
        if (c.text)
            writeConfig(*c.text);
        EXPECT_EQ(readRememberedSettings(), c.expected);
    }
}

// Each case as the window starts with it: what the controls show and what
// the engine plays at, whatever the file holds.
TEST_F(RememberedSettingsTest, TheWindowStartsWhereTheFileSaysAndAlwaysStarts)
{
    writeAmbiences({});
    for (const FileCase& c : fileCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(configFile());
        if (c.text)
            writeConfig(*c.text);
        openQuietWindow();
        EXPECT_EQ(window->shownSettings(), c.expected);
        EXPECT_EQ(window->masterSlider->GetValue(), c.expected.masterVolume);
        EXPECT_EQ(window->engine.masterPosition, c.expected.masterVolume);
        EXPECT_FLOAT_EQ(listenerGain(), sliderValue(c.expected.masterVolume));
        EXPECT_EQ(window->engine.startingIntensity, c.expected.intensity);
        EXPECT_EQ(window->engine.startingActivity, c.expected.activity);
        EXPECT_EQ(window->engine.intensityAuto, c.expected.intensityAuto);
        EXPECT_EQ(window->engine.activityAuto, c.expected.activityAuto);
        EXPECT_EQ(window->intensitySlider->IsEnabled(), !c.expected.intensityAuto);
        EXPECT_EQ(window->activitySlider->IsEnabled(), !c.expected.activityAuto);
        closeWindow();
    }
}

TEST_F(RememberedSettingsTest, TheFirstLoadPlaysAtTheRememberedPositions)
{
    writeConfig("[Sound]\nMasterVolume=35\nIntensity=40\nActivity=20\n");
    writeSound("sounds/a.wav", 5.0);
    writeAmbiences({{"a.txt", "sounds/a.wav:true:0:false:true\n"   // follows intensity
                              "sounds/a.wav:false:1:false:true\n"  // calm
                              "sounds/a.wav:true:2:false:true\n"   // busy, follows
                              "sounds/a.wav:true:0:true:false\n"}});  // one-shot, follows
    openQuietWindow();
    choose(0);
    tick(1000);
    EXPECT_NEAR(gain(0), 0.4f, 1e-3);
    EXPECT_NEAR(gain(1), 0.6f, 1e-3);
    EXPECT_NEAR(gain(2), 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(gain(3), 0.4f);
    EXPECT_FLOAT_EQ(listenerGain(), 0.35f);
    // The sliders move the mix from there as ever.
    moveSlider(window->activitySlider, 90);
    EXPECT_FLOAT_EQ(gain(1), 0.0f);
    EXPECT_NEAR(gain(2), 0.4f * 0.8f, 1e-6);
}

// A remembered auto box drifts as a box checked at the start does: the first
// drift 100 ticks after the window opened, its knob then remembered too.
TEST_F(RememberedSettingsTest, RememberedAutoBoxesDriftAndTheDriftedKnobIsRemembered)
{
    writeConfig("[Sound]\nIntensity=30\nIntensityAuto=1\n");
    writeSound("sounds/a.wav", 5.0);
    writeAmbiences({{"a.txt", "sounds/a.wav:true:0:false:true\n"}});
    openQuietWindow();
    EXPECT_TRUE(window->engine.intensityAuto);
    EXPECT_FALSE(window->intensitySlider->IsEnabled());
    window->engine.random.seed(seedDrawingFirst(32767 / 2));  // a drift to the middle
    choose(0);
    EXPECT_FLOAT_EQ(window->engine.gainRamps[0].rampTarget, 0.3f) << "the load fades in to the remembered 30";
    const std::uint32_t ticksToDrift =
        100 - (window->engine.tickCount - window->engine.lastIntensityDriftTick);  // the window's timer ran a bit
    tick(static_cast<int>(ticksToDrift) - 1);
    EXPECT_EQ(window->intensitySlider->GetValue(), 30) << "no drift before its time";
    tick();
    const int drifted = window->intensitySlider->GetValue();
    EXPECT_EQ(drifted, driftPosition(driftValue(32767 / 2)));
    EXPECT_TRUE(waitFor([&] { return savedSettings().intensity == drifted; }, 5s)) << config();
    EXPECT_TRUE(savedSettings().intensityAuto);
}

TEST_F(RememberedSettingsTest, ChangesAreWrittenAMomentLaterAtMostOnceASecond)
{
    const std::string before = "# kept as it is\n[General]\nInstallDir=/opt/quenvale\n[Other]\nKey=value\n";
    writeConfig(before);
    writeAmbiences({});
    openQuietWindow();
    WriteCounter counter(home.path(), ".Quenvale");

    // A drag of the master knob and a click on an auto box.
    const auto firstChange = std::chrono::steady_clock::now();
    for (int position = 99; position >= 70; --position)
        moveSlider(window->masterSlider, position);
    checkAutoBox(window->activityAutoBox, true);
    EXPECT_EQ(counter.writes(), 0) << "nothing written at once";
    ASSERT_TRUE(waitFor([&] { return counter.writes() > 0; }, 10s));
    EXPECT_EQ(savedSettings(), (RememberedSettings{70, 100, 50, false, true}));
    EXPECT_GE(counter.lastWrite() - firstChange, 800ms) << "written only a moment after the first change";
    pumpEvents();
    EXPECT_EQ(counter.writes(), 1) << "one write for the whole drag";

    // More changes at once after the write: the next write is a second later.
    const auto firstWrite = counter.lastWrite();
    moveSlider(window->intensitySlider, 25);
    moveSlider(window->activitySlider, 75);
    ASSERT_TRUE(waitFor([&] { return counter.writes() > 1; }, 10s));
    EXPECT_GE(counter.lastWrite() - firstWrite, 800ms);
    EXPECT_EQ(savedSettings(), (RememberedSettings{70, 25, 75, false, true}));

    // The installation folder's entry and the rest of the file stay as they
    // were, and the sleep timer is not among the settings.
    sendCommand(wxEVT_MENU, ID_SLEEP_30_MINUTES);
    moveSlider(window->masterSlider, 60);
    closeWindow();
    const std::string after = config();
    EXPECT_EQ(after.rfind(before, 0), 0u) << after;
    wxFileConfig reread("Quenvale", "Parvicel");
    reread.SetPath("/Sound");
    EXPECT_EQ(reread.GetNumberOfEntries(), 5u) << after;
    EXPECT_EQ(reread.GetNumberOfGroups(), 0u) << after;
    reread.SetPath("/");
    EXPECT_EQ(reread.GetNumberOfGroups(), 3u) << "General, Other and Sound: " << after;
    EXPECT_EQ(savedSettings().masterVolume, 60);
}

TEST_F(RememberedSettingsTest, AChangeJustBeforeTheWindowClosesIsWrittenAsItCloses)
{
    writeAmbiences({});
    openQuietWindow();
    WriteCounter counter(home.path(), ".Quenvale");
    moveSlider(window->masterSlider, 42);
    checkAutoBox(window->intensityAutoBox, true);
    closeWindow();
    EXPECT_EQ(counter.writes(), 1);
    EXPECT_EQ(savedSettings(), (RememberedSettings{42, 100, 50, true, false}));
}

TEST_F(RememberedSettingsTest, NothingChangedNothingWritten)
{
    writeAmbiences({});
    openQuietWindow();
    moveSlider(window->masterSlider, 42);
    moveSlider(window->masterSlider, 100);  // and back
    closeWindow();
    EXPECT_FALSE(std::filesystem::exists(configFile()));

    const std::string before = "[General]\nInstallDir=/opt/quenvale\n";
    writeConfig(before);
    openQuietWindow();
    closeWindow();
    EXPECT_EQ(config(), before);
}

// A FIFO in place of the file would hold the start until someone wrote to
// it: the window starts at the starting values and leaves it alone.
TEST_F(RememberedSettingsTest, AFifoInPlaceOfTheFileIsNeitherReadNorWritten)
{
    ASSERT_EQ(mkfifo(configFile().c_str(), 0600), 0) << std::strerror(errno);
    writeAmbiences({});
    openQuietWindow();
    EXPECT_EQ(window->shownSettings(), startingValues);
    moveSlider(window->masterSlider, 42);
    closeWindow();
    EXPECT_TRUE(std::filesystem::is_fifo(configFile()));
}

} // namespace
