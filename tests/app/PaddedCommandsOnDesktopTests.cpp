// Commands said the way people pad them, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): the user holds the AI-command chord (the trigger key with Control)
// and speaks, and the cloud transcription of the loopback backend hears the sentence with its
// fillers, politeness and preamble. Each lands as the bare command would: the reminder, the note
// and the countdown are stored on disk, nothing is pasted, and no answer panel takes their place.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"

#include "records/ReminderEntry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(PaddedCommandsOnDesktop, AReminderANoteAndACountdownSaidWithPaddingAreStored)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    // What the account keeps on disk under `key` (support/StoredHistory.h).
    const auto stored = [&](const QString& key) {
        QTemporaryDir copy;
        return copy.isValid() && desktop.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), key) : QList<QJsonObject>{};
    };

    // A reminder behind a filler, a polite opening and a thank-you: stored with its own words as
    // its title, due when the words say.
    const QDateTime spoken = QDateTime::currentDateTime();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Hmm, okay, could you remind me in 25 minutes to move the car, thank you.")))
        << desktop.error().toStdString() << log();
    std::optional<ReminderEntry> reminder;
    EXPECT_TRUE(test::waitUntil([&] {
        for (const QJsonObject& entry : stored(QStringLiteral("reminders"))) {
            if (std::optional<ReminderEntry> decoded = ReminderEntry::fromJson(entry); decoded && decoded->text == QStringLiteral("move the car"))
                reminder = decoded;
        }
        return reminder.has_value();
    }, 30s)) << log();
    if (reminder) {
        const qint64 minutes = spoken.secsTo(reminder->dueAt.toDateTime()) / 60;
        EXPECT_TRUE(minutes >= 24 && minutes <= 25) << minutes;
    }

    // A note behind a lead-in filler and a preamble of the speaker's own: its words alone.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Right, I've just had an idea, so take a note the spare key is under the blue pot, thanks")))
        << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] {
        for (const QJsonObject& entry : stored(QStringLiteral("notes"))) {
            const QByteArray json = QJsonDocument(entry).toJson();
            if (json.contains("the spare key is under the blue pot"))
                return !json.contains("idea") && !json.contains("thanks");
        }
        return false;
    }, 30s)) << log();

    // A countdown asked for as a favour, with fillers before it and "for me" after it.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("So, um, would you mind starting a countdown for 12 minutes for me?")))
        << desktop.error().toStdString() << log();
    EXPECT_TRUE(test::waitUntil([&] {
        for (const QJsonObject& entry : desktop.historyEntries()) {
            if (entry.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("Countdown started: 12:00")))
                return true;
        }
        return false;
    }, 30s)) << log();

    // None of them was answered as a question or typed where the user works.
    EXPECT_FALSE(desktop.windowFrame(QStringLiteral("Ploxen research panel")).has_value()) << log();
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("move the car")));
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
