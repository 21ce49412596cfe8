// Courtesies said as the words of a command, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): the user holds the AI-command chord (the trigger key with Control)
// and speaks, and the cloud transcription of the loopback backend hears the sentence. A thank-you
// that is what the reminder or the note says is stored with it; the one said to Ploxen is not.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"

#include "records/ReminderEntry.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(CourtesyWordsOnDesktop, AThankYouThatIsTheCommandsWordsIsStoredWithThem)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto stored = [&](const QString& key) {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    };

    // The reminder's words end in a thank-you; the "thanks" after the comma is said to Ploxen.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Um, remind me in 25 minutes to tell Bob thank you, thanks.")))
        << desktop.error().toStdString() << log();
    QStringList titles;
    EXPECT_TRUE(test::waitUntil([&] {
        titles.clear();
        for (const QJsonObject& entry : stored(QStringLiteral("reminders"))) {
            if (const std::optional<ReminderEntry> decoded = ReminderEntry::fromJson(entry))
                titles << decoded->text;
        }
        return !titles.isEmpty();
    }, 30s)) << log();
    EXPECT_EQ(titles, QStringList{QStringLiteral("tell Bob thank you")}) << log();

    // A note that is a thank-you, and one whose words begin with one, said with a "please" after;
    // each said once the one before is kept.
    const auto noteStored = [&](const QString& words) {
        return test::waitUntil([&] {
            for (const QJsonObject& entry : stored(QStringLiteral("notes"))) {
                if (QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)).contains(QStringLiteral("\"") + words + QStringLiteral("\"")))
                    return true;
            }
            return false;
        }, 30s);
    };
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Note to self thank you"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(noteStored(QStringLiteral("thank you"))) << log();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Okay, take a note: thank the team for the flowers, please")))
        << desktop.error().toStdString() << log();
    EXPECT_TRUE(noteStored(QStringLiteral("thank the team for the flowers"))) << log();

    // None of them was typed where the user works.
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
