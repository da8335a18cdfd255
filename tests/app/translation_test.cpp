// SPDX-License-Identifier: GPL-3.0-or-later
// The player in other languages: the window shows the texts of the catalogue
// that the environment asks for, the built and the installed player find
// their catalogues, and a language without one, or a locale the system lacks,
// leaves the player in English with no dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/log.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/toplevel.h>
#include <wx/translation.h>

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None  // Xlib's

#include "app/sorellan_app.h"
#include "support/wav_fixture.h"
#include "support/temp_dir.h"
#include "support/text_scale.h"
#include "support/window_fixture.h"
#include "ui/e2e/x_session.h"
#include "ui/status_texts.h"

namespace {

const std::filesystem::path buildDir = std::filesystem::path(QUENVALE_PLAYER).parent_path();
const std::filesystem::path poDir = QUENVALE_PO_DIR;

// The text between the first and the last double quote of a .po line, with
// its escapes undone.
std::string unquote(const std::string& line)
{
    std::string text;
    const std::size_t first = line.find('"'), last = line.rfind('"');
    for (std::size_t i = first + 1; i < last; ++i) {
        if (line[i] == '\\' && i + 1 < last) {
            const char escaped = line[++i];
            text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        } else {
            text += line[i];
        }
    }
    return text;
}

// The translations of a catalogue's source, English text to translated text
// (both UTF-8), the header left out.
std::map<std::string, std::string> readCatalogue(const std::string& language)
{
    std::ifstream in(poDir / (language + ".po"));
    std::map<std::string, std::string> translations;
    std::string id, translated, line;
    std::string* field = nullptr;
    auto finishEntry = [&] {
        if (!id.empty())
            translations[id] = translated;
        id.clear();
        translated.clear();
        field = nullptr;
    };
    while (std::getline(in, line)) {
        if (line.rfind("msgid ", 0) == 0) {
            finishEntry();
            id = unquote(line);
            field = &id;
        } else if (line.rfind("msgstr ", 0) == 0) {
            translated = unquote(line);
            field = &translated;
        } else if (!line.empty() && line[0] == '"' && field) {
            *field += unquote(line);
        }
    }
    finishEntry();
    return translations;
}

std::vector<std::string> shippedLanguages()
{
    std::vector<std::string> languages;
    std::istringstream list(readBack(poDir / "LINGUAS"));
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#')
            languages.push_back(line);
    return languages;
}

// The language variables, set for one test and put back after it; the
// translations and the C locale it installed go with it.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const std::vector<std::pair<std::string, std::string>>& values)
    {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(name);
            saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        for (const auto& [name, value] : values)
            setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedLanguage()
    {
        wxTranslations::Set(nullptr);
        std::setlocale(LC_ALL, "C");
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// How an English text should come out: as it is, or as a catalogue has it.
using Translate = std::function<wxString(const std::string& english)>;

// A text of the window that does not change while it runs.
struct WindowText {
    const char* where;
    const char* english;
    std::function<wxString(SorellanWindow&)> shown;
};

std::vector<WindowText> windowTexts()
{
    auto tooltip = [](int id) {
        return [id](SorellanWindow& window) {
            const wxToolTip* tip = window.FindWindow(id)->GetToolTip();
            return tip ? tip->GetTip() : wxString("(no tooltip)");
        };
    };
    auto label = [](int id) {
        return [id](SorellanWindow& window) { return window.FindWindow(id)->GetLabel(); };
    };
    return {
        {"chooser's tooltip", "Choose an Ambience to listen to here", tooltip(ID_AMBIENCE_CHOOSER)},
        {"master slider's tooltip", "Master Volume", tooltip(ID_MASTER_SLIDER)},
        {"intensity slider's tooltip", "Intensity", tooltip(ID_INTENSITY_SLIDER)},
        {"activity slider's tooltip", "Activity", tooltip(ID_ACTIVITY_SLIDER)},
        {"Stop button's tooltip", "Stop", tooltip(ID_STOP_BUTTON)},
        {"Play button's tooltip", "Play", tooltip(ID_PLAY_BUTTON)},
        {"intensity auto box", "auto", label(ID_INTENSITY_AUTO)},
        {"activity auto box", "auto", label(ID_ACTIVITY_AUTO)},
        {"status line at start", "Status...",
         [](SorellanWindow& window) { return window.statusLine->GetValue(); }},
    };
}

// The English texts of the status line through one session, in order: Play
// with nothing loaded, an ambience of two sounds chosen, Play while it plays,
// Stop, Play, an ambience whose description is missing chosen. The progress lines
// are the format and its two numbers; the missing one the format and its name.
struct StatusStep {
    const char* english;
    std::size_t loaded = 0, total = 0;
    const char* name = nullptr;
};
const StatusStep sessionSteps[] = {
    {"Nothing to Play"},
    {"Stopped"},
    {"Loading Audio Data, please wait..."},
    {"%zu of %zu loaded...", 1, 2},
    {"%zu of %zu loaded...", 2, 2},
    {"Finished Loading Audio Data..."},
    {"Already Playing"},
    {"Stopped"},
    {"Playing"},
    {"Could not read %s", 0, 0, "Gone"},
};

class Translations : public WindowTest {
protected:
    std::vector<std::string> statusShown;  // UTF-8

    // The window over an installation with one ambience of two sounds,
    // recording every text the status line shows.
    void openRecordingWindow()
    {
        writeStandardPictures();
        install.write("data/descriptor.lst", "Forest:forest.txt\nGone:gone.txt\n");
        install.write("data/forest.txt", "sounds/wind.wav:true:0:false:true\nsounds/owl.wav:false:1:true:false\n");
        for (const char* sound : {"sounds/wind.wav", "sounds/owl.wav"})
            install.write(sound, fixture::wavPcm16Ramps(1, 22050, 2205));
        openWindow();
        window->statusLine->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            statusShown.push_back(event.GetString().utf8_string());
            event.Skip();
        });
    }

    void press(int button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button);
        window->GetEventHandler()->ProcessEvent(event);
    }

    void runSession()
    {
        press(ID_PLAY_BUTTON);
        choose(0);
        press(ID_PLAY_BUTTON);
        press(ID_STOP_BUTTON);
        press(ID_PLAY_BUTTON);
        wxLogNull quiet;  // the missing file's log line
        choose(1);
    }

    // Every text of the window and of the session comes out as `translate`
    // makes it.
    void expectWindowIn(const Translate& translate)
    {
        openRecordingWindow();
        for (const WindowText& text : windowTexts()) {
            SCOPED_TRACE(text.where);
            EXPECT_EQ(text.shown(*window).utf8_string(), translate(text.english).utf8_string());
        }
        runSession();
        std::vector<std::string> expected;
        for (const StatusStep& step : sessionSteps) {
            const wxString text = step.total  ? wxString::Format(translate(step.english), step.loaded, step.total)
                                  : step.name ? wxString::Format(translate(step.english), step.name)
                                              : translate(step.english);
            expected.push_back(text.utf8_string());
        }
        EXPECT_EQ(statusShown, expected);
    }
};

// The catalogue's translation of each text.
Translate catalogueOf(const std::string& language)
{
    return [catalogue = readCatalogue(language)](const std::string& english) {
        const auto found = catalogue.find(english);
        if (found == catalogue.end() || found->second.empty()) {
            ADD_FAILURE() << "\"" << english << "\" has no translation";
            return wxString("(untranslated)");
        }
        return wxString::FromUTF8(found->second);
    };
}

TEST_F(Translations, GermanWindowShowsEveryTextInGerman)
{
    ScopedLanguage german({{"LANGUAGE", "de"}, {"LANG", "de_DE.UTF-8"}});
    installTranslations(buildDir.string());
    expectWindowIn(catalogueOf("de"));
}

TEST_F(Translations, UnknownLanguageLeavesTheWindowInEnglishWithoutADialog)
{
    ScopedLanguage unknown({{"LANGUAGE", "xx"}, {"LC_ALL", "xx_YY.UTF-8"}, {"LANG", "xx_YY.UTF-8"}});
    testing::internal::CaptureStderr();
    useUserLocale();
    installTranslations(buildDir.string());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "");
    expectWindowIn([](const std::string& english) { return wxString::FromUTF8(english); });
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 1u) << "a dialog besides the window";
}

// English asked for first: English texts, and no catalogue is looked for or
// loaded, though the next language asked for has one.
TEST_F(Translations, EnglishFirstShowsEnglishAndLoadsNoCatalogue)
{
    for (const char* english : {"en_GB.UTF-8", "en"}) {
        ScopedLanguage first({{"LANGUAGE", std::string(english) + ":de"}, {"LANG", "de_DE.UTF-8"}});
        installTranslations(buildDir.string());
        ASSERT_NE(wxTranslations::Get(), nullptr);
        EXPECT_FALSE(wxTranslations::Get()->IsLoaded("quenvale")) << english;
    }
    {
        // The same check sees a catalogue where there is one.
        ScopedLanguage german({{"LANGUAGE", "de"}, {"LANG", "de_DE.UTF-8"}});
        installTranslations(buildDir.string());
        EXPECT_TRUE(wxTranslations::Get()->IsLoaded("quenvale"));
    }
    ScopedLanguage english({{"LANGUAGE", "en:de"}, {"LANG", "de_DE.UTF-8"}});
    installTranslations(buildDir.string());
    expectWindowIn([](const std::string& text) { return wxString::FromUTF8(text); });
}

TEST(TranslationCoverage, TheSessionShowsEveryStatusText)
{
    std::vector<std::string> covered;
    for (const WindowText& text : windowTexts())
        covered.push_back(text.english);
    for (const StatusStep& step : sessionSteps)
        covered.push_back(step.english);
    for (const char* text : fixedStatusTexts)
        EXPECT_NE(std::find(covered.begin(), covered.end(), text), covered.end())
            << "\"" << text << "\" is not checked in the window";
}

// Which catalogue the environment chooses: LANGUAGE first (a list, the first
// language with a catalogue winning), then LC_ALL, LC_MESSAGES and LANG.
TEST(TranslationLanguage, FollowsLanguageThenLcAllThenLang)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> environment;
        const char* expected;  // nullptr: English
    };
    const Case cases[] = {
        {{{"LANGUAGE", "de"}}, "de"},
        {{{"LANG", "fr_FR.UTF-8"}}, "fr"},
        {{{"LANGUAGE", "xx:pl:fr"}, {"LANG", "de_DE.UTF-8"}}, "pl"},
        {{{"LC_ALL", "it_IT.UTF-8"}, {"LANG", "nl_NL.UTF-8"}}, "it"},
        {{{"LC_MESSAGES", "es_ES.UTF-8"}, {"LANG", "nl_NL.UTF-8"}}, "es"},
        {{{"LANGUAGE", "ja"}, {"LC_ALL", "de_DE.UTF-8"}}, "ja"},
        {{{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
        {{{"LANG", "de_AT.UTF-8"}}, "de"},
        {{{"LANG", "nl_BE.ISO-8859-15@euro"}}, "nl"},
        {{{"LANG", "sv_SE.UTF-8"}}, nullptr},
        {{{"LANGUAGE", "en:de"}, {"LANG", "de_DE.UTF-8"}}, nullptr},
        {{{"LANGUAGE", "fr"}, {"LANG", "C.UTF-8"}}, "fr"},
        {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, nullptr},
        {{{"LANG", "C.UTF-8"}}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        std::string described;
        for (const auto& [name, value] : c.environment)
            described += name + "=" + value + " ";
        SCOPED_TRACE(described);
        ScopedLanguage language(c.environment);
        installTranslations(buildDir.string());
        const std::string expected = c.expected ? readCatalogue(c.expected).at("Stopped") : "Stopped";
        EXPECT_EQ(wxGetTranslation("Stopped").utf8_string(), expected);
    }
}

// In every shipped language and at every text scale the auto boxes carry
// the catalogue's label, every control still lies inside the window, the
// boxes clear of their sliders, and every status text fits the status line's
// text area, two-digit counts included: measured, and as the entry lays it
// out and clips it.
TEST_F(Translations, EveryLanguageFitsTheWindow)
{
    for (double factor : {1.0, 1.25, 1.5, 2.0}) {
    TextScale textScale(factor);
    for (const std::string& language : shippedLanguages()) {
        SCOPED_TRACE(language + " at text scale " + std::to_string(factor));
        ScopedLanguage chosen({{"LANGUAGE", language}});
        installTranslations(buildDir.string());
        writeStandardPictures();
        openWindow();
        const std::map<std::string, std::string> catalogue = readCatalogue(language);
        const wxString autoLabel = wxString::FromUTF8(catalogue.at("auto"));
        const wxRect inside(wxPoint(0, 0), window->GetClientSize());
        for (int id : {ID_AMBIENCE_CHOOSER, ID_MASTER_SLIDER, ID_INTENSITY_SLIDER, ID_INTENSITY_AUTO,
                       ID_ACTIVITY_SLIDER, ID_ACTIVITY_AUTO, ID_STOP_BUTTON, ID_PLAY_BUTTON, ID_STATUS_LINE}) {
            const wxRect rect = window->FindWindow(id)->GetRect();
            EXPECT_TRUE(inside.Contains(rect)) << "control " << id << " at " << rect.x << "," << rect.y << " "
                                               << rect.width << "x" << rect.height;
        }
        for (auto [box, slider] : {std::pair{ID_INTENSITY_AUTO, ID_INTENSITY_SLIDER},
                                   std::pair{ID_ACTIVITY_AUTO, ID_ACTIVITY_SLIDER}}) {
            auto* autoBox = wxDynamicCast(window->FindWindow(box), wxCheckBox);
            EXPECT_EQ(autoBox->GetLabel(), autoLabel);
            EXPECT_FALSE(autoBox->GetRect().Intersects(window->FindWindow(slider)->GetRect()));
            EXPECT_GE(autoBox->GetSize().x, autoBox->GetBestSize().x) << "the label is cut";
        }
        GdkRectangle textArea{};
        gtk_entry_get_text_area(GTK_ENTRY(window->statusLine->GetHandle()), &textArea);
        ASSERT_GT(textArea.width, 200);
        std::vector<wxString> texts;
        for (const StatusStep& step : sessionSteps) {
            const wxString translated = wxString::FromUTF8(catalogue.at(step.english));
            texts.push_back(step.total ? wxString::Format(translated, std::size_t{88}, std::size_t{99})
                            : step.name ? wxString::Format(translated, step.name)
                                        : translated);
        }
        for (const char* english : deviceStatusTexts) {
            const wxString text = wxString::FromUTF8(catalogue.at(english));
            EXPECT_FALSE(text.empty()) << english;
            texts.push_back(text);
        }
        for (const wxString& text : texts) {
            EXPECT_LE(window->statusLine->GetTextExtent(text).x, textArea.width)
                << "\"" << text.utf8_string() << "\" is cut off";
            window->statusLine->SetValue(text);
            // The toolkit starts the text at the left edge of its area: the
            // stroke of a leading J or Y that reaches left of it ("Ya se",
            // "Já", "Już") loses about a pixel per step of the scale there, at
            // the normal size too. Everything else must be inside.
            StatusText shown = statusText(window->statusLine);
            const int bearing = static_cast<int>(std::ceil(1.5 * factor));
            shown.area.x -= bearing;
            shown.area.width += bearing;
            EXPECT_TRUE(shown.whole()) << "\"" << text.utf8_string() << "\" is cut: its ink " << shown.ink.x << ","
                                       << shown.ink.y << " " << shown.ink.width << "x" << shown.ink.height
                                       << " in " << shown.area.x << "," << shown.area.y << " "
                                       << shown.area.width << "x" << shown.area.height;
        }
        closeWindow();
    }
    }
}

// What the X server's screen shows of an area, read on the toolkit's own
// connection so that everything it drew is there first.
wxImage screenArea(const wxRect& area)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return wxImage();
    wxImage pixels(area.width, area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.SetRGB(x, y, (p >> 16) & 255, (p >> 8) & 255, p & 255);
        }
    }
    XDestroyImage(image);
    return pixels;
}

// The longest German and Japanese status texts at a larger text size, read
// back from the screen: the text's ink there is as large as the entry laid it
// out, with a margin of the status line's own colour above, below and after
// it (the text starts at the left edge of its area).
TEST_F(Translations, LongestStatusTextsShowWholeOnTheScreen)
{
    const struct {
        std::string language;
        double factor;
        const char* english;  // nullptr: the longest status text
    } cases[] = {{"de", 1.5, nullptr}, {"ja", 1.0, nullptr}, {"ja", 1.5, nullptr}, {"ja", 2.0, "Stopped"}};
    for (const auto& [language, factor, english] : cases) {
        SCOPED_TRACE(language + " at text scale " + std::to_string(factor));
        TextScale textScale(factor);
        ScopedLanguage chosen({{"LANGUAGE", language}});
        installTranslations(buildDir.string());
        writeStandardPictures();
        openWindow();
        window->Raise();
        const std::map<std::string, std::string> catalogue = readCatalogue(language);
        wxString longest;
        for (const auto& [english, translated] : catalogue) {
            const wxString text = wxString::FromUTF8(translated);
            const bool isStatus = std::any_of(std::begin(sessionSteps), std::end(sessionSteps),
                                              [&](const StatusStep& s) { return english == s.english && !s.total && !s.name; })
                || std::find_if(std::begin(deviceStatusTexts), std::end(deviceStatusTexts),
                                [&](const char* t) { return english == t; }) != std::end(deviceStatusTexts);
            if (isStatus && window->statusLine->GetTextExtent(text).x > window->statusLine->GetTextExtent(longest).x)
                longest = text;
        }
        if (english)
            longest = wxString::FromUTF8(catalogue.at(english));
        SCOPED_TRACE(longest.utf8_string());
        window->setStatus(longest);
        const StatusText laidOut = statusText(window->statusLine);

        // The entry's text area on the screen, and the pixels in it that are
        // not the status line's colour: the text's ink.
        const wxRect area(window->statusLine->ClientToScreen(laidOut.area.GetTopLeft()), laidOut.area.GetSize());
        const wxColour background = window->statusLine->GetBackgroundColour();
        wxRect inked;
        const bool drawn = waitFor([&] {
            const wxImage shot = screenArea(area);
            inked = wxRect();
            bool any = false;
            for (int y = 0; y < shot.GetHeight(); ++y) {
                for (int x = 0; x < shot.GetWidth(); ++x) {
                    const int off = std::max({std::abs(shot.GetRed(x, y) - background.Red()),
                                              std::abs(shot.GetGreen(x, y) - background.Green()),
                                              std::abs(shot.GetBlue(x, y) - background.Blue())});
                    if (off < 96)
                        continue;
                    inked = any ? inked.Union(wxRect(x, y, 1, 1)) : wxRect(x, y, 1, 1);
                    any = true;
                }
            }
            return any && std::abs(inked.width - laidOut.ink.width) <= 2;
        });
        EXPECT_TRUE(drawn) << "ink on the screen " << inked.width << "x" << inked.height << ", laid out "
                           << laidOut.ink.width << "x" << laidOut.ink.height;
        EXPECT_GE(inked.height, laidOut.ink.height - 2) << "cut at the top or bottom";
        EXPECT_LT(inked.GetRight(), area.width - 1) << "the ink touches the right edge";
        EXPECT_GT(inked.y, 0) << "the ink touches the top";
        EXPECT_LT(inked.GetBottom(), area.height - 1) << "the ink touches the bottom";
        closeWindow();
    }
}

// An installed player finds its catalogues in the system's locale folder,
// relative to its executable. A language the build tree has no catalogue for
// shows that the lookup found the installed one.
TEST(TranslationLookup, InstalledPlayerFindsTheSystemLocaleFolder)
{
    TempDir prefix;
    const std::filesystem::path folder =
        prefix.path() / QUENVALE_INSTALL_LOCALEDIR / "sv" / "LC_MESSAGES";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(buildDir / "locale/de/LC_MESSAGES/quenvale.mo", folder / "quenvale.mo");
    const std::filesystem::path executableDir = prefix.path() / QUENVALE_INSTALL_EXECUTABLE_DIR;
    std::filesystem::create_directories(executableDir);

    ScopedLanguage swedish({{"LANGUAGE", "sv"}, {"LANG", "sv_SE.UTF-8"}});
    installTranslations(executableDir.string());
    EXPECT_EQ(wxGetTranslation("Stopped").utf8_string(), readCatalogue("de").at("Stopped"));
}

// The built player started in a language it has no catalogue for, and in
// locales the system may not have generated: it opens its one window, no
// dialog before or beside it, and says nothing about the locale.
TEST(TranslationPlayer, StartsWithOneWindowWhateverTheLocale)
{
    const std::vector<std::vector<std::string>> environments = {
        {"LANGUAGE=xx", "LC_ALL=xx_YY.UTF-8", "LC_MESSAGES=", "LANG=xx_YY.UTF-8"},
        {"LANGUAGE=", "LC_ALL=de_DE.UTF-8", "LC_MESSAGES=", "LANG=de_DE.UTF-8"},
        {"LANGUAGE=ja:de", "LC_ALL=", "LC_MESSAGES=", "LANG=ja_JP.EUC-JP"},
    };
    e2e::XSession x;
    for (const std::vector<std::string>& environment : environments) {
        SCOPED_TRACE(environment[0] + " " + environment[1] + " " + environment[3]);
        TempDir install;
        install.write("data/descriptor.lst", "Forest:forest.txt\nGone:gone.txt\n");
        install.write("data/forest.txt", "// no sounds\n");
        install.write("images/ulbrin.jpg", solidJpeg(200, 106, {230, 230, 120}));
        for (const char* picture : {"images/ocean_image.jpg", "images/stopbutton.jpg", "images/playbutton.jpg"})
            install.write(picture, solidJpeg(32, 32, {90, 90, 90}));
        std::vector<std::string> extra = environment;
        extra.push_back("HOME=" + install.path().string());
        e2e::ChildProcess player({QUENVALE_PLAYER}, install.path(), install.path() / "player.log", extra);

        const XID window = x.waitForWindow(player.pid(), "Quenvale 1.01");
        EXPECT_NE(window, 0u) << readBack(install.path() / "player.log");
        EXPECT_EQ(x.viewableWindowsOf(player.pid()).size(), 1u);
        EXPECT_TRUE(player.running());
        player.stop();
        const std::string log = readBack(install.path() / "player.log");
        EXPECT_EQ(log.find("ocale"), std::string::npos) << log;
    }
}

} // namespace
