// Spoken commands through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h):
// transcripts arrive as the automation's text dictations, which take the same completion road as
// recognised speech. The installed applications are those of a temporary XDG data folder whose
// "Terminal" entry writes down that it ran and then becomes an xterm; the GTK field is where the
// user works; the user is signed in, so notes have an account to go to.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

QString readVoiceCommandFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

class VoiceCommandsOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLOXEN_NEEDS_DESKTOP(desktop);
        ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(installTerminalEntry());
        ASSERT_TRUE(desktop.completeOnboarding()) << desktop.error().toStdString();
        desktop.enableAutomation();
        ASSERT_TRUE(desktop.prepareSignIn()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.signIn()) << desktop.error().toStdString() << "\n" << log();
    }

    // A desktop entry named "Terminal": it writes its process id, then runs xterm in its place.
    bool installTerminalEntry()
    {
        const QString data = desktop.workPath(QStringLiteral("xdg-data"));
        if (!QDir().mkpath(data + QStringLiteral("/applications")))
            return false;
        const QString script = desktop.workPath(QStringLiteral("terminal.sh"));
        QFile program(script);
        if (!program.open(QIODevice::WriteOnly))
            return false;
        program.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec xterm -T 'Voice command terminal'\n").arg(markerPath()).toUtf8());
        program.close();
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile entry(data + QStringLiteral("/applications/ploxen-test-terminal.desktop"));
        if (!entry.open(QIODevice::WriteOnly))
            return false;
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Terminal\nExec=%1\n").arg(script).toUtf8());
        entry.close();
        desktop.environment().insert(QStringLiteral("XDG_DATA_DIRS"), data);
        return true;
    }

    QString markerPath() const { return desktop.workPath(QStringLiteral("terminal-started")); }

    // What the user says, as the recogniser would hand it over.
    bool say(const QString& text)
    {
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
        return desktop.openUrl(QStringLiteral("ploxen://qa/dictation?text=%1&targetbundle=Zenity").arg(encoded));
    }

    std::string log() const { return desktop.logText().toStdString(); }

    test::PloxenOnDesktop desktop;
};

TEST_F(VoiceCommandsOnDesktop, TheFourExamplesACloseAndAnEditCommand)
{
    // "command open terminal" starts the terminal's desktop entry.
    ASSERT_TRUE(say(QStringLiteral("command open terminal")));
    ASSERT_TRUE(test::waitUntil([&] { return !readVoiceCommandFile(markerPath()).isEmpty(); }, 30s)) << log();
    const qint64 terminal = readVoiceCommandFile(markerPath()).toLongLong();
    ASSERT_GT(terminal, 0);
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Voice command detected: open_app (prefix: true, words: 3)"), 10s)) << log();

    // "command close xterm", said once its window is on the desktop (before that there is nothing
    // to close), asks the window to close and xterm ends by itself.
    ASSERT_TRUE(test::waitUntil([&] { return desktop.windowFrame(QStringLiteral("Voice command terminal")).has_value(); }, 30s))
        << "the terminal's window never showed\n" << log();
    ASSERT_TRUE(say(QStringLiteral("command close xterm")));
    ASSERT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(terminal)); }, 30s)) << log();
    EXPECT_TRUE(desktop.logText().contains(QStringLiteral("Voice command detected: close_app"))) << log();

    // "take a note call the plumber" saves a note for the signed-in account.
    ASSERT_TRUE(say(QStringLiteral("take a note call the plumber")));
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Voice command detected: note (prefix: false"), 30s)) << log();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (const QJsonObject& entry : desktop.historyEntries()) {
                if (entry.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("Note: "), Qt::CaseInsensitive)
                    && entry.value(QStringLiteral("text")).toString().contains(QStringLiteral("plumber"), Qt::CaseInsensitive))
                    return true;
            }
            return false;
        },
        15s))
        << log();

    // "set a timer for two minutes" starts the countdown and pastes nothing.
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("set a timer for two minutes")));
    ASSERT_TRUE(test::waitUntil([&] { return readVoiceCommandFile(desktop.statusPath()) == QStringLiteral("dictation_pre_polish_reached"); }, 30s))
        << readVoiceCommandFile(desktop.statusPath()).toStdString() << "\n" << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Time command ran presentation=toast"), 10s)) << log();
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Polish SKIPPED"), 10s)) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();

    // "I can't make it tonight" is plain dictation: it is typed into the field.
    ASSERT_TRUE(say(QStringLiteral("I can't make it tonight")));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().contains(QStringLiteral("make it tonight"), Qt::CaseInsensitive); }, 60s))
        << log();

    // An edit command goes to the field the user dictated into: the last word goes.
    // A read of the field that fails under load answers empty, so the wait is for the word to go
    // from a field that still holds the rest, not for any change.
    ASSERT_TRUE(say(QStringLiteral("command delete last word")));
    const auto lastWordGone = [&] {
        const QString text = desktop.fieldText();
        return !text.contains(QStringLiteral("tonight")) && text.contains(QStringLiteral("make it"), Qt::CaseInsensitive);
    };
    EXPECT_TRUE(test::waitUntil(lastWordGone, 30s)) << desktop.fieldText().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// After the user typed on, the last word before the cursor is the user's own: nothing is erased,
// and the user is told why.
TEST_F(VoiceCommandsOnDesktop, DeleteLastWordLeavesWhatTheUserTypedAfterTheDictation)
{
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(say(QStringLiteral("I can't make it tonight")));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().contains(QStringLiteral("make it tonight"), Qt::CaseInsensitive); }, 60s))
        << log();
    // The dictation has ended (a command said while it finishes is turned away as busy).
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("[DictationLatency] submitted"), 30s)) << log();
    ASSERT_TRUE(desktop.typeText(QStringLiteral(" see you"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText().endsWith(QStringLiteral(" see you")); }, 10s))
        << desktop.fieldText().toStdString();
    const QString typed = desktop.fieldText();

    ASSERT_TRUE(say(QStringLiteral("command delete last word")));
    EXPECT_TRUE(desktop.waitForLog(QStringLiteral("Backspaces not sent: The text changed since you dictated it. Nothing was deleted."), 30s))
        << log();
    EXPECT_EQ(desktop.fieldText(), typed);
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
