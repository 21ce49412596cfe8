// A dictation from the home page of the real `ploxen` on the headless desktop (Xvfb, openbox, a
// tray, a private bus, a PulseAudio null sink, the tiny on-device model) in a home of 300 real
// dictations: the main window opened from the tray's "Settings...", the orb clicked to record and
// again to stop while speech plays into the microphone; the new text then shows at the top of the
// home page's recent card and is found by History's search.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"

#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

TEST(HomeDictationOnDesktop, TheOrbRecordsAndTheTextShowsInTheRecentCardAndHistorysSearch)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(test::prepareRealHome(desktop)) << desktop.error().toStdString();
    const QString newestBefore = desktop.historyEntries().value(0).value(QStringLiteral("id")).toString();
    ASSERT_TRUE(desktop.installTinyModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray() && desktop.startPloxen()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(desktop.waitForOnDeviceModel()) << log();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();

    const QStringList button{QStringLiteral("push button")};
    const qsizetype mark = desktop.logText().size();
    ASSERT_TRUE(desktop.clickOwnElement(button, QStringLiteral("Start dictation"), 20s)) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.logText().mid(mark).contains(QStringLiteral("Recording started")); }, 15s)) << log();
    const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
    QFile wav(speech);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly) && wav.write(test::speechLikeWav(48000)) > 0);
    wav.close();
    ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement(button, QStringLiteral("Stop dictation"), 10s)) << desktop.error().toStdString();

    // The store keeps the newest first (and, past its limit of 100, drops the oldest).
    QList<QJsonObject> entries;
    ASSERT_TRUE(test::waitUntil([&] {
        entries = desktop.historyEntries();
        return !entries.isEmpty() && entries.first().value(QStringLiteral("id")).toString() != newestBefore;
    }, 90s)) << log();
    const QString text = entries.first().value(QStringLiteral("text")).toString();
    ASSERT_FALSE(text.trimmed().isEmpty());

    const QStringList row{QStringLiteral("list item")};
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(row, text).has_value(); }, 10s))
        << "the recent card does not show \"" << text.toStdString() << "\"";

    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("page tab"), QStringLiteral("push button")}, QStringLiteral("History"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("text"), QStringLiteral("entry")}, QStringLiteral("Search history")))
        << desktop.error().toStdString();
    // The search keeps the new text and drops the dictation before it. The speech-like sound reads
    // as a few odd letters ("Ii c cif ciiiii."), so a single word of it may well be a part of a word
    // of the dictation before; the whole new text is not.
    const QString word = text.trimmed();
    const QString previous = entries.value(1).value(QStringLiteral("text")).toString();
    ASSERT_FALSE(previous.contains(word, Qt::CaseInsensitive)) << previous.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(row, previous).has_value(); }, 10s))
        << "History does not list \"" << previous.toStdString() << "\"";
    ASSERT_TRUE(desktop.typeText(word)) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(row, text) && !desktop.ownElementFrame(row, previous); }, 10s))
        << "History's search for \"" << word.toStdString() << "\" does not list just \"" << text.toStdString() << "\"";
}
