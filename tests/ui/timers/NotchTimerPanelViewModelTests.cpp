#include "ui/timers/NotchTimerPanelViewModel.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace ploxen;

namespace {

QStringList titles(const QVariantList& buttons)
{
    QStringList out;
    for (const QVariant& button : buttons)
        out << button.toMap().value(QStringLiteral("title")).toString();
    return out;
}

TEST(NotchTimerPanelViewModel, ShowsWhatEachModeAndStateCalls)
{
    struct Case {
        const char* name;
        NotchTimerMode mode;
        WorkTimerState state;
        double seconds;
        QString taskName;
        QString title;
        bool timeIsUp;
        QString time;
        QString stateLabel;
        QStringList buttons;
    };
    const Case cases[] = {
        {"running work", NotchTimerMode::work, WorkTimerState::running, 3723, "Report", "Work Timer", false, "01:02:03", "Running", {"Pause", "Stop"}},
        {"paused countdown", NotchTimerMode::countdown, WorkTimerState::paused, 61, "Tea", "Countdown Timer", false, "01:01", "Paused", {"Resume", "Cancel"}},
        {"idle work", NotchTimerMode::work, WorkTimerState::idle, 0, "Report", "Work Timer", false, "00:00", "Idle", {"Stop"}},
        {"idle countdown", NotchTimerMode::countdown, WorkTimerState::idle, 0, "Tea", "Countdown Timer", false, "00:00", "Idle", {"Cancel"}},
        {"reminder due", NotchTimerMode::reminder, WorkTimerState::running, 0.4, "Call Anna", "Reminder", true, "00:00", "Running", {"Snooze 10m", "Done"}},
        {"reminder not yet due", NotchTimerMode::reminder, WorkTimerState::running, 0.6, "Call Anna", "Reminder", false, "00:01", "Running", {"Snooze 10m", "Done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchTimerPanelViewModel model;
        model.setContent(c.taskName, c.mode, c.state, c.seconds, {}, {}, {});
        EXPECT_EQ(model.title(), c.title);
        EXPECT_EQ(model.showsTimeIsUp(), c.timeIsUp);
        EXPECT_EQ(model.timeText(), c.time);
        EXPECT_EQ(model.stateLabel(), c.stateLabel);
        EXPECT_EQ(titles(model.buttons()), c.buttons);
    }
}

TEST(NotchTimerPanelViewModel, ADueReminderWithoutTextSaysItIsDue)
{
    NotchTimerPanelViewModel model;
    model.setContent(QStringLiteral(" \n "), NotchTimerMode::reminder, WorkTimerState::running, 0, {}, {}, {});
    EXPECT_EQ(model.dueDetailText(), QStringLiteral("Reminder is due."));
    model.setContent(QStringLiteral("  Call Anna \n"), NotchTimerMode::reminder, WorkTimerState::running, 0, {}, {}, {});
    EXPECT_EQ(model.dueDetailText(), QStringLiteral("Reminder: Call Anna"));
}

TEST(NotchTimerPanelViewModel, PauseAndResumeKeepTheCardOpenEveryOtherButtonClosesItAfterActing)
{
    QStringList calls;
    NotchTimerPanelViewModel model;
    model.setContent(QStringLiteral("Report"), NotchTimerMode::work, WorkTimerState::running, 10, [&] { calls << "pause"; },
                     [&] { calls << "resume"; }, [&] { calls << "stop"; });
    model.setOnClose([&] { calls << "close"; });

    const std::pair<const char*, QStringList> cases[] = {
        {"pause", {"pause"}},
        {"resume", {"resume"}},
        {"stop", {"stop", "close"}},
        {"snooze", {"pause", "close"}},
        {"done", {"stop", "close"}},
        {"close", {"close"}},
    };
    for (const auto& [action, expected] : cases) {
        SCOPED_TRACE(action);
        calls.clear();
        model.trigger(QString::fromLatin1(action));
        EXPECT_EQ(calls, expected);
    }
}

}  // namespace
