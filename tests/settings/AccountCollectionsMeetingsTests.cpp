#include "settings/AccountCollections.h"

#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "records/RecordSupport.h"
#include "support/QtPrinters.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace ploxen;
using test::SignedIn;

namespace {

MeetingSession meeting(const QString& transcript, double duration = 60)
{
    return MeetingSession{.transcript = transcript, .timestamp = Date(790000000), .duration = duration};
}

QStringList storedTranscripts(SignedIn& t)
{
    QStringList out;
    for (const QJsonValue& value : test::storedJson(*t.suite(), QStringLiteral("meetingSessions")).toArray())
        out << value.toObject().value(QStringLiteral("transcript")).toString();
    return out;
}

}  // namespace

TEST(AccountCollectionsMeetings, SavingPutsTheMeetingFirstReplacingItsIdAndWritesAtOnce)
{
    SignedIn t;
    auto& s = t.make();
    test::LogCapture log;
    const MeetingSession a = meeting(QStringLiteral("A")), b = meeting(QStringLiteral("B")), c = meeting(QStringLiteral("C"));
    s.saveMeetingSession(a);
    s.saveMeetingSession(b);
    s.saveMeetingSession(c);
    t.h.settle();
    EXPECT_EQ(storedTranscripts(t), (QStringList{"C", "B", "A"}));

    MeetingSession changed = a;
    changed.transcript = QStringLiteral("A again");
    s.saveMeetingSession(changed);
    t.h.settle();
    EXPECT_EQ(storedTranscripts(t), (QStringList{"A again", "C", "B"}));
    EXPECT_EQ(log.count({QStringLiteral("🔍 [DEBUG] Duration: 60.0s")}), 4);
    EXPECT_EQ(log.count({QStringLiteral("🔍 [DEBUG] Sessions count after upsert: 3")}), 2);
    // The log names the meeting, never its words.
    EXPECT_EQ(log.count({QStringLiteral("A again")}), 0);
}

TEST(AccountCollectionsMeetings, SavingRecordsTheMeetingInMemoryLaterWithWholeSeconds)
{
    SignedIn t;
    auto& s = t.make();
    s.saveMeetingSession(meeting(QStringLiteral("We agreed on Friday."), 59.9));
    EXPECT_TRUE(t.h.assistantMemory.events.empty());
    t.h.settle();
    ASSERT_EQ(t.h.assistantMemory.events.size(), 1u);
    const auto& event = t.h.assistantMemory.events.front();
    EXPECT_EQ(event.source, QStringLiteral("meetings"));
    EXPECT_EQ(event.title, QStringLiteral("Meeting captured"));
    EXPECT_EQ(event.body, QStringLiteral("We agreed on Friday."));
    EXPECT_EQ(event.metadata, (QMap<QString, QString>{{QStringLiteral("duration"), QStringLiteral("59")}}));

    // A duration no whole number holds records no duration entry rather than a wrong one.
    s.saveMeetingSession(meeting(QStringLiteral("Odd"), std::numeric_limits<double>::infinity()));
    t.h.settle();
    EXPECT_TRUE(t.h.assistantMemory.events.back().metadata.isEmpty());
}

TEST(AccountCollectionsMeetings, UpdatingFillsOnlyTheGivenPartsInPlace)
{
    SignedIn t;
    auto& s = t.make();
    MeetingSession first = meeting(QStringLiteral("first"));
    first.keyPoints = QStringLiteral("- kept");
    first.keyPointsDocument = MeetingKeyPointsDocument::make({.title = QStringLiteral("Kept")});
    const MeetingSession second = meeting(QStringLiteral("second"));
    s.saveMeetingSession(first);
    s.saveMeetingSession(second);
    t.h.settle();

    const auto document = MeetingSummaryDocument::make({.title = QStringLiteral("Sync"), .overview = QStringLiteral("Done.")});
    EXPECT_TRUE(s.updateMeetingSession(first.id, {.summary = QStringLiteral("# Sync"), .summaryDocument = document}));
    t.h.settle();
    ASSERT_EQ(s.meetingSessions().size(), 2);
    const MeetingSession updated = s.meetingSessions().at(1);  // not moved to the front
    EXPECT_EQ(updated.id, first.id);
    EXPECT_EQ(updated.summary, QStringLiteral("# Sync"));
    EXPECT_EQ(updated.summaryDocument, document);
    EXPECT_EQ(updated.keyPoints, QStringLiteral("- kept"));
    EXPECT_EQ(updated.keyPointsDocument, first.keyPointsDocument);
    const QJsonArray stored = test::storedJson(*t.suite(), QStringLiteral("meetingSessions")).toArray();
    EXPECT_EQ(stored.at(1).toObject().value(QStringLiteral("summary")).toString(), QStringLiteral("# Sync"));

    test::LogCapture log;
    const QUuid missing = QUuid::createUuid();
    EXPECT_FALSE(s.updateMeetingSession(missing, {.summary = QStringLiteral("lost")}));
    EXPECT_EQ(log.count({QStringLiteral("updateMeetingSession: session not found: ") + records::idText(missing)}), 1);
    EXPECT_EQ(s.meetingSessions().at(1).summary, QStringLiteral("# Sync"));
}

TEST(AccountCollectionsMeetings, NothingIsWrittenWithNobodySignedIn)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    h.settle();
    s.saveMeetingSession(meeting(QStringLiteral("offline")));
    h.settle();
    EXPECT_EQ(s.meetingSessions().size(), 1);
    EXPECT_FALSE(h.standard()->contains(QStringLiteral("meetingSessions")));
}
