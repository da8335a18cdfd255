// SPDX-License-Identifier: GPL-3.0-or-later
// The popup menu of the window's background and its sleep timer: a right
// click anywhere off the controls opens it (the keyboard too, see
// window_keyboard.cpp), and a choice starts, restarts or cancels the
// engine's timer. Below the timer, the window's own Minimize and Quit.
#include <wx/menu.h>

#include "ui/sorellan_window.h"

namespace {
struct SleepTimerChoice {
    int id;
    std::uint32_t ticks;  // 0: off
    const char* label;    // untranslated, as are the status texts
    const char* status;
};

constexpr std::uint32_t ticksPerMinute = 600;

// One whole message per choice: the translator sees each sentence entire.
const SleepTimerChoice sleepTimerChoices[] = {
    // TRANSLATORS: the sleep timer's choice of no timer, under "Sleep timer".
    {ID_SLEEP_OFF, 0, wxTRANSLATE("Off"), wxTRANSLATE("Sleep timer off")},
    {ID_SLEEP_15_MINUTES, 15 * ticksPerMinute, wxTRANSLATE("15 minutes"), wxTRANSLATE("Sleep in 15 minutes")},
    {ID_SLEEP_30_MINUTES, 30 * ticksPerMinute, wxTRANSLATE("30 minutes"), wxTRANSLATE("Sleep in 30 minutes")},
    {ID_SLEEP_1_HOUR, 60 * ticksPerMinute, wxTRANSLATE("1 hour"), wxTRANSLATE("Sleep in 1 hour")},
    {ID_SLEEP_2_HOURS, 120 * ticksPerMinute, wxTRANSLATE("2 hours"), wxTRANSLATE("Sleep in 2 hours")},
};
}

// Presses on the controls go to the controls, so only the background (the
// drag strip and the chrome spots included) opens the menu. A press within
// the double-click time of the one before arrives as a double click instead
// of a press, and opens it too.
void SorellanWindow::onRightDown(wxMouseEvent& event)
{
    const std::unique_ptr<wxMenu> menu = buildPopupMenu();
    PopupMenu(menu.get(), event.GetPosition());
}

std::unique_ptr<wxMenu> SorellanWindow::buildPopupMenu()
{
    const std::uint32_t activeTicks = engine.sleepTimerRunning() ? engine.sleepTimerTicks : 0;
    auto* sleepMenu = new wxMenu;
    for (const SleepTimerChoice& choice : sleepTimerChoices) {
        // Check items, not radio items: choosing the active one again must
        // reach the handler, to restart the timer.
        wxMenuItem* item = sleepMenu->AppendCheckItem(choice.id, wxGetTranslation(choice.label));
        item->Check(choice.ticks == activeTicks);
    }
    auto menu = std::make_unique<wxMenu>();
    menu->AppendSubMenu(sleepMenu, wxGetTranslation("Sleep timer"));
    menu->AppendSeparator();
    // TRANSLATORS: in the window's popup menu; does what the mark "_" at the
    // window's top right corner does.
    menu->Append(ID_MINIMISE_WINDOW, wxGetTranslation("Minimize"));
    // TRANSLATORS: in the window's popup menu; ends the player, as the mark
    // "x" at the window's top right corner does.
    menu->Append(ID_QUIT, wxGetTranslation("Quit") + "\tCtrl+Q");
    return menu;
}

void SorellanWindow::onSleepTimerChosen(wxCommandEvent& event)
{
    for (const SleepTimerChoice& choice : sleepTimerChoices) {
        if (choice.id != event.GetId())
            continue;
        if (choice.ticks == 0)
            engine.cancelSleepTimer();
        else
            engine.startSleepTimer(choice.ticks);
        setStatus(choice.status);
        return;
    }
}
