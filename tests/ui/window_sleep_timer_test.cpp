// SPDX-License-Identifier: GPL-3.0-or-later
// The window's popup menu and sleep timer: the menu the right click opens,
// built as the handler builds it; the choices as menu events; the status
// texts; and the timer's end as the window shows it.
#include <gtest/gtest.h>

#include <memory>

#include <wx/menu.h>

#include "audio/mix.h"
#include "ui/ambience_fixture.h"

namespace {

// Checks that the sleep timer's submenu, the status texts and the engine's countdown agree with
// one another. A table row ties a menu id to its label, its status text and its length in ticks,
// at 600 ticks a minute. The tests write their ambiences, open the window, send ids as menu events
// and move time on with tick. They then compare the engine's remaining ticks, the listener's gain
// and the check marks of a newly built menu with what is expected.
struct Choice {
    int id;
    const char* label;
    const char* status;
    std::uint32_t ticks;
};
// The rows stand in the submenu's order, because items are compared with them by position. Zero
// ticks means that no timer runs; 15 minutes are 15 * 600 = 9000 ticks.
const Choice choices[] = {
    {ID_SLEEP_OFF, "Off", "Sleep timer off", 0},
    {ID_SLEEP_15_MINUTES, "15 minutes", "Sleep in 15 minutes", 15 * 600},
    {ID_SLEEP_30_MINUTES, "30 minutes", "Sleep in 30 minutes", 30 * 600},
    {ID_SLEEP_1_HOUR, "1 hour", "Sleep in 1 hour", 60 * 600},
    {ID_SLEEP_2_HOURS, "2 hours", "Sleep in 2 hours", 120 * 600},
};

class SleepTimerMenu : public AmbienceTest {
protected:
    // Chooses an item of the sleep timer's submenu, as the menu sends it.
    void chooseSleep(int id) { sendCommand(wxEVT_MENU, id); }

    // The sleep timer's submenu of a freshly built popup menu, after checking
    // that it is the menu's first item.
    static wxMenu* sleepMenuOf(wxMenu& menu)
    {
        // The returned submenu belongs to the menu passed in, so the caller has to keep that menu
        // alive while using it.
        wxMenuItem* first = menu.FindItemByPosition(0);
        EXPECT_EQ(first->GetItemLabelText(), "Sleep timer");
        EXPECT_TRUE(first->IsSubMenu());
        return first->GetSubMenu();
    }

    // The labels of the checked items of the sleep timer's submenu.
    std::vector<wxString> checkedChoices()
    {
        // A new menu is built at each call, so the check marks show the timer's state now and not
        // that of an earlier menu.
        const std::unique_ptr<wxMenu> menu = window->buildPopupMenu();
        std::vector<wxString> checked;
        for (wxMenuItem* item : sleepMenuOf(*menu)->GetMenuItems())
            if (item->IsChecked())
                checked.push_back(item->GetItemLabelText());
        return checked;
    }

    static float listenerGain()
    {
        // No gain is negative, so a query that fails and leaves the value alone cannot pass for a
        // real result.
        ALfloat value = -1.0f;
        alGetListenerf(AL_GAIN, &value);
        return value;
    }
};

TEST_F(SleepTimerMenu, ItemsInOrderEachCheckableAndOffChecked)
{
    writeAmbiences({});
    openQuietWindow();
    const std::unique_ptr<wxMenu> menu = window->buildPopupMenu();
    wxMenu* sleep = sleepMenuOf(*menu);
    // The count has to match before the loop, which uses the table's index as the item's position.
    ASSERT_EQ(sleep->GetMenuItemCount(), std::size(choices));
    for (std::size_t i = 0; i < std::size(choices); ++i) {
        const wxMenuItem* item = sleep->FindItemByPosition(i);
        EXPECT_EQ(item->GetItemLabelText(), choices[i].label);
        EXPECT_EQ(item->GetId(), choices[i].id) << choices[i].label;
        EXPECT_TRUE(item->IsCheckable()) << choices[i].label;
        EXPECT_TRUE(item->IsEnabled()) << choices[i].label;
    }
    EXPECT_EQ(checkedChoices(), (std::vector<wxString>{"Off"}));
}

TEST_F(SleepTimerMenu, EachChoiceStartsItsTimerShowsItAndIsChecked)
{
    writeAmbiences({});
    openQuietWindow();
    // Every choice from every other, "Off" included, in both orders.
    for (const Choice& from : choices) {
        // The pairs include a choice followed by itself, which makes 5 * 5 = 25 changes in the
        // same window.
        for (const Choice& to : choices) {
            SCOPED_TRACE(testing::Message() << from.label << " then " << to.label);
            chooseSleep(from.id);
            // Moves the first timer off its full length. With 15 minutes chosen twice, a timer
            // merely left running would show 8993 ticks, a restarted one 9000.
            tick(7);
            statusTexts.clear();
            chooseSleep(to.id);
            EXPECT_EQ(statusTexts, (std::vector<wxString>{to.status}));
            EXPECT_EQ(window->statusLine->GetValue(), to.status);
            EXPECT_EQ(window->engine.sleepTimerRunning(), to.ticks > 0);
            EXPECT_EQ(window->engine.sleepTicksLeft, to.ticks) << "started afresh";
            EXPECT_EQ(checkedChoices(), (std::vector<wxString>{to.label}));
        }
    }
}

TEST_F(SleepTimerMenu, ChoosingAgainRestartsAndOffCancels)
{
    writeAmbiences({});
    openQuietWindow();
    chooseSleep(ID_SLEEP_30_MINUTES);
    tick(1000);
    // 18000 - 1000 = 17000 ticks are left, so the full 18000 after the second choice can only come
    // from a restart.
    EXPECT_EQ(window->engine.sleepTicksLeft, 30u * 600 - 1000);
    chooseSleep(ID_SLEEP_30_MINUTES);
    EXPECT_EQ(window->engine.sleepTicksLeft, 30u * 600);
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Sleep in 30 minutes", "Sleep in 30 minutes"}));

    chooseSleep(ID_SLEEP_OFF);
    EXPECT_FALSE(window->engine.sleepTimerRunning());
    EXPECT_EQ(window->statusLine->GetValue(), "Sleep timer off");
    EXPECT_EQ(checkedChoices(), (std::vector<wxString>{"Off"}));
    // Runs for the whole length of the cancelled timer; had it still been counting, its end would
    // have replaced the text with "Stopped".
    tick(30 * 600);
    EXPECT_EQ(window->statusLine->GetValue(), "Sleep timer off") << "nothing stopped";
}

TEST_F(SleepTimerMenu, FifteenMinutesWindDownAndStopAsTheStopButtonDoes)
{
    writeSound("sounds/a.wav", 5.0);
    writeAmbiences({{"a.txt", "sounds/a.wav:false:0:false:true\n"}});
    openQuietWindow();
    choose(0);
    // A master value other than the full 100 shows that the wind-down scales the slider's gain
    // instead of starting from 1.
    moveSlider(window->masterSlider, 50);
    chooseSleep(ID_SLEEP_15_MINUTES);
    statusTexts.clear();

    // 8400 of 9000 ticks pass and 600 are left. From here the gain is 0.5 * left / 600: 0.5 now,
    // 0.25 with 300 left and 0.5 / 600 with one left.
    tick(15 * 600 - 600);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f) << "the start of the last minute";
    tick(300);
    EXPECT_FLOAT_EQ(listenerGain(), 0.25f) << "the middle";
    EXPECT_EQ(window->masterSlider->GetValue(), 50) << "the knob stays";
    tick(299);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f / 600) << "the last tick before the end";
    EXPECT_TRUE(window->engine.playing);
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_EQ(checkedChoices(), (std::vector<wxString>{"15 minutes"}));

    tick();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped"}));
    EXPECT_FALSE(window->engine.playing);
    EXPECT_EQ(sourceState(0), AL_STOPPED);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f) << "the listener is back at the master slider's value";
    EXPECT_EQ(window->masterSlider->GetValue(), 50);
    EXPECT_EQ(checkedChoices(), (std::vector<wxString>{"Off"}));

    // Playing again shows that the faded gain does not linger and that the expired timer does not
    // silence the next start.
    play();
    EXPECT_TRUE(window->engine.playing);
    EXPECT_EQ(sourceState(0), AL_PLAYING);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped", "Playing"}));
}

TEST_F(SleepTimerMenu, StopAndAnotherAmbienceKeepTheTimerAndStopInTheWindDownEndsIt)
{
    writeSound("sounds/a.wav", 5.0);
    writeAmbiences({{"a.txt", "sounds/a.wav:false:0:false:true\n"}, {"b.txt", "sounds/a.wav:true:0:false:true\n"}});
    openQuietWindow();
    choose(0);
    chooseSleep(ID_SLEEP_15_MINUTES);
    tick(100);
    stop();
    choose(1);
    // Neither the stop nor the new ambience touches the countdown outside the last minute: 9000 -
    // 100 = 8900 ticks remain.
    EXPECT_EQ(window->engine.sleepTicksLeft, 15u * 600 - 100);
    EXPECT_EQ(checkedChoices(), (std::vector<wxString>{"15 minutes"}));

    // Leaves 300 ticks, half of the wind-down, so the full gain of 1 has fallen to 0.5.
    tick(15 * 600 - 100 - 300);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);
    statusTexts.clear();
    // Inside the last minute a stop also ends the timer and gives the listener its full gain back,
    // unlike the stop above.
    stop();
    EXPECT_EQ(statusTexts, (std::vector<wxString>{"Stopped"}));
    EXPECT_FLOAT_EQ(listenerGain(), 1.0f);
    EXPECT_FALSE(window->engine.sleepTimerRunning());
    EXPECT_EQ(checkedChoices(), (std::vector<wxString>{"Off"}));
}

} // namespace
