/*
 * Checks how a MeetingSession, with its optional summary and key-points documents, is written to
 * JSON and read back. Helpers parse small JSON literals into documents, and one stored object is
 * the starting point for changes to a single key. A missing required key, a wrong type in an
 * optional one or a bad member of a nested document rejects the session. Writing in turn must
 * yield something the reader accepts.
 */
#include "records/MeetingSession.h"

#include "RecordJsonCases.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;
using test::KeyChange;

namespace {

const QUuid kMeetingSessionId = QUuid::fromString(QStringLiteral("5E55E55E-0000-4000-8000-00000000000B"));
const Date kMeetingSessionWhen = Date::fromDateTime(QDateTime(QDate(2025, 11, 3), QTime(14, 0), Qt::UTC));

MeetingSummaryDocument summary()
{
    // The literal has to stay readable, since the optional is dereferenced directly. It uses the
    // names bullets and text, which reading turns into items with a headline.
    return *MeetingSummaryDocument::fromJson(test::parseObject(R"({"title": "Weekly sync", "contextLine": "Team A",
        "overview": "Plans for the launch.",
        "keyPointSections": [{"title": "Launch", "bullets": ["Date fixed"]}],
        "actionItems": [{"headline": "Send notes", "owner": "Kim", "priority": "high"}],
        "decisions": [{"text": "Ship on Monday"}], "risksAndBlockers": [],
        "openQuestions": ["Budget?"], "nextSteps": ["Book venue"]})"));
}

MeetingKeyPointsDocument keyPoints()
{
    return *MeetingKeyPointsDocument::fromJson(test::parseObject(R"({"title": "Weekly sync",
        "sections": [{"title": "Launch", "items": [{"headline": "Date fixed"}]}]})"));
}

QJsonObject meetingSessionValidStored()
{
    // Holds just the four required keys, so taking one away makes reading fail, and optional keys
    // can be added one at a time.
    return test::parseObject(R"({"id": "5E55E55E-0000-4000-8000-00000000000B", "transcript": "Hello all",
        "timestamp": 783871200, "duration": 1830.5})");
}

}  // namespace

TEST(MeetingSession, MinimalSessionWritesOnlyItsRequiredKeys)
{
    const MeetingSession session{.id = kMeetingSessionId, .transcript = "Hello all", .timestamp = kMeetingSessionWhen, .duration = 1'830.5};
    const QJsonObject written = session.toJson();
    // Unset optional members are left out, not written as null.
    EXPECT_EQ(written.keys(), (QStringList{"duration", "id", "timestamp", "transcript"}));
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(), QStringLiteral("5E55E55E-0000-4000-8000-00000000000B"));
    EXPECT_EQ(MeetingSession::fromJson(test::throughBytes(written)), session);
}

TEST(MeetingSession, FullSessionRoundTripsWithItsDocuments)
{
    const MeetingSession session{.id = kMeetingSessionId, .transcript = "Hello all", .timestamp = kMeetingSessionWhen, .duration = 1'830.5,
                                 .summary = "Plans.", .keyPoints = "- Date fixed", .summaryDocument = summary(),
                                 .keyPointsDocument = keyPoints(), .languageHint = "de"};
    // Four required keys plus the five optional ones, each set above.
    EXPECT_EQ(session.toJson().size(), 9);
    // Item and section ids are list identities, fresh on every read: the stored form round-trips.
    const auto read = MeetingSession::fromJson(test::throughBytes(session.toJson()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toJson(), session.toJson());
    EXPECT_EQ(read->summaryDocument->actionItems[0].priority, MeetingActionPriority::high);
    EXPECT_EQ(read->summaryDocument->keyPointSections[0].items[0].headline, QStringLiteral("Date fixed"));
}

TEST(MeetingSession, SessionsDifferingInOneBulletAreNotEqual)
{
    const MeetingSession session{.id = kMeetingSessionId, .transcript = "t", .timestamp = kMeetingSessionWhen, .summaryDocument = summary()};
    // The copy keeps the item ids, so the changed headline is the one difference. Calling
    // summary() again would give new ids, and the sessions would differ even without the edit.
    MeetingSession other = session;
    other.summaryDocument->decisions[0].headline = QStringLiteral("Ship on Tuesday");
    EXPECT_NE(other, session);
    EXPECT_EQ(MeetingSession(session), session);
}

TEST(MeetingSession, ReadsOnlyWellFormedStoredSessions)
{
    const QJsonValue null(QJsonValue::Null);
    // Each variant starts from a complete written document and changes one member, so a rejected
    // row can be traced to that member.
    QJsonObject summaryWithoutOverview = summary().toJson();
    summaryWithoutOverview.remove(QStringLiteral("overview"));
    QJsonObject summaryWithoutTitle = summary().toJson();
    summaryWithoutTitle.remove(QStringLiteral("title"));
    QJsonObject summaryWithTextDecision = summary().toJson();
    summaryWithTextDecision.insert(QStringLiteral("decisions"), QJsonArray{QStringLiteral("Ship")});
    QJsonObject summaryWithNumberQuestion = summary().toJson();
    summaryWithNumberQuestion.insert(QStringLiteral("openQuestions"), QJsonArray{1});
    // Rows named missing have std::nullopt in place of a value. A null in an optional key counts
    // as absent, while a value of the wrong type there fails the session. Inside the summary the
    // overview may be missing but the title may not. An id in lower case is accepted although
    // writing gives upper case.
    const KeyChange cases[] = {
        {"valid as is", "transcript", QJsonValue(QStringLiteral("Hello all")), true},
        {"duration missing", "duration", std::nullopt, false},
        {"duration as text", "duration", QJsonValue(QStringLiteral("1830")), false},
        {"id missing", "id", std::nullopt, false},
        {"lower-case id", "id", QJsonValue(QStringLiteral("5e55e55e-0000-4000-8000-00000000000b")), true},
        {"transcript missing", "transcript", std::nullopt, false},
        {"timestamp missing", "timestamp", std::nullopt, false},
        {"summary null reads absent", "summary", null, true},
        {"summary a number", "summary", QJsonValue(1), false},
        {"languageHint a number", "languageHint", QJsonValue(1), false},
        {"summaryDocument null reads absent", "summaryDocument", null, true},
        {"summaryDocument valid", "summaryDocument", QJsonValue(summary().toJson()), true},
        {"summaryDocument without overview", "summaryDocument", QJsonValue(summaryWithoutOverview), true},
        {"summaryDocument without title", "summaryDocument", QJsonValue(summaryWithoutTitle), false},
        {"summaryDocument with a text decision", "summaryDocument", QJsonValue(summaryWithTextDecision), false},
        {"summaryDocument with a number question", "summaryDocument", QJsonValue(summaryWithNumberQuestion), false},
        {"keyPointsDocument valid", "keyPointsDocument", QJsonValue(keyPoints().toJson()), true},
        {"keyPointsDocument as text", "keyPointsDocument", QJsonValue(QStringLiteral("- Date fixed")), false},
        {"keyPointsDocument without sections", "keyPointsDocument", QJsonValue(QJsonObject{{QStringLiteral("title"), QStringLiteral("x")}}), false},
        {"unknown key ignored", "attendees", QJsonValue(QJsonArray{QStringLiteral("Kim")}), true},
    };
    for (const KeyChange& c : cases)
        EXPECT_EQ(MeetingSession::fromJson(test::applied(meetingSessionValidStored(), c)).has_value(), c.decodes) << c.name;
    // Index 7, counted from 0, is the row for a null summary; a row inserted above it shifts the
    // index.
    EXPECT_EQ(MeetingSession::fromJson(test::applied(meetingSessionValidStored(), cases[7]))->summary, std::nullopt);

    QJsonObject bad = meetingSessionValidStored();
    bad.remove(QStringLiteral("duration"));
    // The good first session is not kept on its own: one bad entry leaves no list at all.
    EXPECT_FALSE(MeetingSession::fromJsonList(QJsonArray{meetingSessionValidStored(), bad}));
    EXPECT_EQ(MeetingSession::fromJsonList(QJsonArray{meetingSessionValidStored()})->size(), 1);
}

TEST(MeetingSession, EncodingNeverWritesAValueThatFailsOnReading)
{
    // Has to exist before the session is encoded, or a message logged at that point would be
    // missed.
    test::LogCapture log;
    // JSON has no NaN and duration is required as a number, so an unreadable value here would cost
    // the whole list. It arrives as 0 instead, and one message is logged.
    const MeetingSession odd{.id = kMeetingSessionId, .transcript = "t", .timestamp = kMeetingSessionWhen, .duration = std::numeric_limits<double>::quiet_NaN()};
    const auto read = MeetingSession::fromJsonList(test::throughBytes(MeetingSession::toJsonList({odd})));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at(0).duration, 0);
    EXPECT_EQ(read->at(0).transcript, QStringLiteral("t"));
    EXPECT_EQ(log.texts().size(), 1);
}
