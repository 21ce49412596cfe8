// A dictation in a home someone has used for months (300 dictations in several languages, saved
// meetings, a signed-in account), through the real `ploxen` on the desktop harness with a system
// tray: recorded from the tray's "Start Recording" into the field the user types in, it then
// heads the home page's recent card once the window is opened with "Settings...", and History's
// search for one of its words lists it while hiding the entries without that word.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(LivedInHomeOnDesktop, ATrayDictationHeadsTheRecentCardAndHistorysSearchFindsIt)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(test::prepareRealHome(desktop)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    ASSERT_EQ(desktop.historyEntries().size(), 300);
    ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.installTinyModel()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForOnDeviceModel()) << log();
    const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
    QFile wav(speech);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly) && wav.write(test::speechLikeWav(48000)) > 0);
    wav.close();

    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Start Recording"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Recording started"), 15s)) << log();
    ASSERT_TRUE(desktop.play(speech)) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Stop Recording"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !desktop.fieldText().isEmpty(); }, 120s)) << log();
    // The history entry holds the text as delivered.
    const QString text = desktop.fieldText();

    ASSERT_TRUE(desktop.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop.error().toStdString();
    const QStringList row{QStringLiteral("list item")};
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(row, text).has_value(); }, 20s))
        << "the recent card does not show \"" << text.toStdString() << "\"";
    // It heads the card: above the dictation that was the newest before it.
    const std::optional<QRect> previous = desktop.ownElementFrame(row, test::realHomeDictation(0));
    ASSERT_TRUE(previous.has_value());
    EXPECT_LT(desktop.ownElementFrame(row, text)->top(), previous->top());

    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("History"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(row, test::realHomeDictation(0)).has_value(); }, 10s));
    // The longest word of the new text, so the search narrows the list as far as it can.
    QString word;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts))
        if (part.size() > word.size())
            word = part;
    ASSERT_FALSE(word.isEmpty()) << text.toStdString();
    // An older entry at the top of the list that the search must take out: the recognizer's words
    // vary with how much of the sound it heard, and a short one may stand inside the newest
    // entry's text ("ef" in "before"), but not in all three of the newest.
    QString older;
    for (int i = 0; i < 3 && older.isEmpty(); ++i)
        if (!test::realHomeDictation(i).contains(word, Qt::CaseInsensitive))
            older = test::realHomeDictation(i);
    ASSERT_FALSE(older.isEmpty()) << word.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(row, older).has_value(); }, 10s))
        << "History does not list \"" << older.toStdString() << "\"";
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("text"), QStringLiteral("entry")}, QStringLiteral("Search history")))
        << desktop.error().toStdString();
    ASSERT_TRUE(desktop.typeText(word)) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.ownElementFrame(row, older).has_value(); }, 10s))
        << "History's search for \"" << word.toStdString() << "\" still lists \"" << older.toStdString() << "\"";
    // The list is laid out again for what the search keeps: its rows come back one by one.
    EXPECT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(row, text).has_value(); }, 10s))
        << "History's search for \"" << word.toStdString() << "\" does not list \"" << text.toStdString() << "\"";

    // The store keeps it newest first, before the one that was newest.
    ASSERT_TRUE(desktop.stopPloxen());
    const QList<QJsonObject> entries = desktop.historyEntries();
    ASSERT_GE(entries.size(), 2) << log();
    EXPECT_EQ(entries[0].value(QStringLiteral("text")).toString(), text);
    EXPECT_EQ(entries[1].value(QStringLiteral("text")).toString(), test::realHomeDictation(0));
}

}  // namespace
