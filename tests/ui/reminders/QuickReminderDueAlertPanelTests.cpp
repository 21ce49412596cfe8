// The floating due-alert panel: it shows the reminder, plays the alarm only when asked, and each
// answer silences the alarm and closes the panel before its action runs.

#include "ui/reminders/QuickReminderDueAlertPanel.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Records alarm and answer callbacks in one list, so a test can compare their order. journal
// stands before panel because members are destroyed in reverse, which keeps the list alive for a
// callback run while the panel is destroyed.
struct PanelFixture {
    QStringList journal;
    QuickReminderDueAlertPanel panel{{[this] { journal << QStringLiteral("play"); }, [this] { journal << QStringLiteral("stop"); }}};

    void show(bool playSound)
    {
        panel.showDueAlert(QStringLiteral("Stretch <now>"), Date(800000000), playSound, [this] { journal << QStringLiteral("done"); },
                           [this] { journal << QStringLiteral("snooze"); }, [this] { journal << QStringLiteral("dismiss"); });
    }
    QString shownText()
    {
        // Without a window or the named item the result is an empty string, so a comparison fails
        // instead of crashing.
        auto* text = panel.window() ? panel.window()->findChild<QQuickItem*>(QStringLiteral("reminderText")) : nullptr;
        return text ? text->property("text").toString() : QString();
    }
};

}  // namespace

TEST(QuickReminderDueAlertPanel, ShowsTheReminderAndEachAnswerStopsTheAlarmClosesThenActs)
{
    const std::pair<const char*, QString> answers[] = {{"done", QStringLiteral("done")},
                                                       {"snoozed", QStringLiteral("snooze")},
                                                       {"dismissed", QStringLiteral("dismiss")}};
    for (const auto& [signal, action] : answers) {
        SCOPED_TRACE(signal);
        PanelFixture f;
        f.show(true);
        ASSERT_TRUE(f.panel.window()) << qPrintable(f.panel.qmlIssues().join(QLatin1Char('\n')));
        EXPECT_EQ(f.shownText(), QStringLiteral("Stretch <now>"));
        EXPECT_EQ(f.panel.window()->size(), QSize(420, 150));
        EXPECT_EQ(f.journal, QStringList{QStringLiteral("play")});

        // Invoking the window's signal by name stands in for the click. No events are processed
        // afterwards, so the stop, the action and the closing must all happen within this call.
        QMetaObject::invokeMethod(f.panel.window(), signal);
        EXPECT_EQ(f.journal, (QStringList{QStringLiteral("play"), QStringLiteral("stop"), action}));
        EXPECT_FALSE(f.panel.window());
    }
}

TEST(QuickReminderDueAlertPanel, APanelWithoutAlarmPlaysNothingAndStopSoundOnlySilences)
{
    PanelFixture f;
    f.show(false);
    ASSERT_TRUE(f.panel.window());
    EXPECT_TRUE(f.journal.isEmpty());
    f.show(true);
    QMetaObject::invokeMethod(f.panel.window(), "silenced");
    // The single play comes from the second show, which replaced the silent alert without
    // recording a stop.
    EXPECT_EQ(f.journal, (QStringList{QStringLiteral("play"), QStringLiteral("stop")}));
    EXPECT_TRUE(f.panel.window());
    f.panel.hide();
    EXPECT_FALSE(f.panel.window());
    f.panel.hide();  // nothing shows: nothing to stop
    // play and stop from above plus one entry from the first hide(), written even though the sound
    // was already silenced.
    EXPECT_EQ(f.journal.size(), 3);
}
