// What the settings say of this desktop, through the real `ploxen` on a desktop of its own (see
// support/PloxenOnDesktop.h), reached by clicks as a user reaches them: the Keyboard page names the
// trigger key in force, More settings scrolls with the mouse wheel, and its wake phrase row, which
// the README's first lines promise, is a switch the user turns on; then "Hey Ploxen, take a note
// ..." said into the microphone takes the note.

#include "support/AgentSettingsOnDesktop.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/SpokenWords.h"
#include "support/StoredHistory.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kSettingsSwitch{QStringLiteral("check box"), QStringLiteral("toggle button")};
// How long a user reads a page before the next click.
constexpr auto kSettingsReadingTime = 2s;

TEST(SettingsTextsOnDesktop, TheTriggerKeyIsNamedMoreSettingsScrollsAndTheWakePhraseTurnsOnAndTakesANote)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const QString speech = desktop.workPath(QStringLiteral("hey-ploxen.wav"));
    const QString words = QStringLiteral("Hey Ploxen, take a note the spare key is under the blue pot");
    if (!test::writeSpokenWords(words, speech))
        PLOXEN_MISSING_REAL_COMPONENT() << "espeak-ng is not installed (scripts/bootstrap installs it)";
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    desktop.environment().insert(kUiInspectionSocketVariable, socket);
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("language"), QStringLiteral("string"), QStringLiteral("en")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    test::AgentSettingsOnDesktop settings(desktop, socket);

    // Settings → Keyboard: the heading over the trigger key's choice names the key in force.
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return settings.settled(); }, 20s)) << settings.windowTitles().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Settings"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(settings.clickItem(QStringLiteral("settingsNav-1"))) << settings.texts().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return settings.texts().split(QLatin1Char('\n')).contains(QStringLiteral("TRIGGER KEY (RIGHT CTRL)")); }, 15s))
        << settings.texts().toStdString();
    EXPECT_FALSE(settings.texts().split(QLatin1Char('\n')).contains(QStringLiteral("FN KEY"))) << settings.texts().toStdString();
    // Nothing on the page names an Fn key this keyboard plays with Right Ctrl.
    for (const QString& line : settings.texts().split(QLatin1Char('\n')))
        EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("\\bfn\\b"), QRegularExpression::CaseInsensitiveOption))) << line.toStdString();
    test::pauseFor(kSettingsReadingTime);

    // Settings → Advanced → More settings, on its General tab.
    ASSERT_TRUE(settings.clickItem(QStringLiteral("settingsNav-3"))) << settings.texts().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return settings.present(QStringLiteral("openMoreSettings")); }, 15s)) << settings.texts().toStdString();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(test::waitUntil([&] { return settings.settled(); }, 20s));
    ASSERT_TRUE(settings.clickItem(QStringLiteral("openMoreSettings"))) << settings.texts().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(kSettingsSwitch, QStringLiteral("Auto-inject text")).has_value(); }, 20s))
        << settings.texts().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return settings.settled(); }, 20s));

    // The wheel turned over the page scrolls it, as it scrolls every other page.
    const auto top = [&] { return desktop.ownElementFrame(kSettingsSwitch, QStringLiteral("Auto-inject text")); };
    const std::optional<QRect> before = top();
    ASSERT_TRUE(before) << settings.texts().toStdString();
    for (int turn = 0; turn < 3; ++turn)
        ASSERT_TRUE(desktop.clickAt(before->center() - QPoint(200, 0), 5)) << desktop.error().toStdString();
    const std::optional<QRect> after = test::waitUntilSettled<QRect>([&] { return top(); }, 400ms, 5s);
    EXPECT_TRUE(!after || after->top() < before->top()) << "the page did not move: " << before->top() << " then "
                                                       << (after ? after->top() : -1);

    // The wake phrase's row is a switch the user turns on; it says nothing of being unavailable.
    EXPECT_FALSE(settings.texts().contains(QStringLiteral("Temporarily Unavailable"))) << settings.texts().toStdString();
    const QString wakeRow = QStringLiteral("Wake Word (Ploxen)");
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(kSettingsSwitch, wakeRow).has_value(); }, 15s))
        << desktop.ownElementNames(kSettingsSwitch).join(QStringLiteral(", ")).toStdString();
    test::pauseFor(kSettingsReadingTime);
    ASSERT_TRUE(desktop.clickOwnElement(kSettingsSwitch, wakeRow)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[WakeWord] Listening started"), 20s)) << log();
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape")));

    // What the cloud hears of the speech after the phrase.
    const QJsonObject reply{{QStringLiteral("text"), QStringLiteral("take a note the spare key is under the blue pot")},
                            {QStringLiteral("languages"), QJsonArray{QJsonObject{{QStringLiteral("code"), QStringLiteral("en")}}}}};
    desktop.backend().setTranscriptionReply(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    // Listening runs in windows: the phrase is said as one opens, as a user who is not heard says
    // it again.
    ASSERT_TRUE(test::sayWakePhraseUntilHeard(desktop, speech, words)) << log();
    const auto stored = [&] {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), QStringLiteral("notes"))
                                                                 : QList<QJsonObject>{};
    };
    EXPECT_TRUE(test::waitUntil([&] {
        const QList<QJsonObject> notes = stored();
        return std::any_of(notes.begin(), notes.end(), [](const QJsonObject& note) {
            return note.value(QStringLiteral("text")).toString().contains(QStringLiteral("the spare key is under the blue pot"), Qt::CaseInsensitive);
        });
    }, 45s)) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
