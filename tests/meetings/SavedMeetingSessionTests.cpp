// The account's last meeting on screen as JSON ("lastMeetingSession"): what is written, what a
// record needs to be read back, and which values read as absent.

#include "meetings/MeetingRecordingViewModel.h"

#include "support/QtPrinters.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// A full record without a summary or key points. The segment's date, 15.2, is the record's 10 plus
// the segment's own 5.2. The session id is new on each call, so two records are never equal as a
// whole.
QJsonObject savedMeetingRecord()
{
    return SavedMeetingSession{.sessionId = QUuid::createUuid(),
                               .timestamp = Date(10),
                               .segments = {TranscriptSegment::make(QStringLiteral("Hello team."), 5.2, Date(15.2), 0)},
                               .elapsedTime = 65.4,
                               .languageHint = QStringLiteral("de")}
        .toJson();
}

}  // namespace

TEST(SavedMeetingSession, WritesOnlyWhatIsPresentAndReadsItBack)
{
    const QJsonObject written = savedMeetingRecord();
    // The timestamp is stored as the plain number behind Date(10), not as a text date.
    EXPECT_EQ(written.value(QStringLiteral("timestamp")).toDouble(), 10);
    // QUuid::toString() gives lower-case digits, so the writer has to raise them itself for this
    // to hold.
    EXPECT_EQ(written.value(QStringLiteral("sessionId")).toString(), written.value(QStringLiteral("sessionId")).toString().toUpper());
    for (const char* absent : {"summaryText", "keyPoints", "summaryDocument", "keyPointsDocument"})
        EXPECT_FALSE(written.contains(QLatin1String(absent))) << absent;
    const auto read = SavedMeetingSession::fromJson(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->segments.size(), 1);
    EXPECT_EQ(read->segments.first().text, QStringLiteral("Hello team."));
    EXPECT_DOUBLE_EQ(read->elapsedTime, 65.4);
    EXPECT_EQ(read->languageHint, QStringLiteral("de"));
    EXPECT_EQ(read->timestamp, Date(10));

    // An empty transcript is a valid one: the key must be there, but the array may have no
    // elements.
    QJsonObject empty = written;
    empty.insert(QStringLiteral("segments"), QJsonArray());
    ASSERT_TRUE(SavedMeetingSession::fromJson(empty));
    EXPECT_TRUE(SavedMeetingSession::fromJson(empty)->segments.isEmpty());
}

// Each case changes one key of a good record, so a refusal can come from that key alone. Null
// counts as absent, which is fatal for the transcript and harmless for the session id. A value of
// the wrong kind refuses the whole record even under an optional key, as with the number 3 for the
// summary text, and so does a single malformed segment. Unknown keys are ignored.
TEST(SavedMeetingSession, ARecordMissingItsTranscriptOrLengthOrOfTheWrongKindIsNotRead)
{
    const struct {
        const char* key;
        QJsonValue value;  // undefined: the key is removed
        bool reads;
    } cases[] = {
        {"segments", QJsonValue(QJsonValue::Undefined), false},
        {"segments", QJsonValue(QJsonValue::Null), false},
        {"elapsedTime", QJsonValue(QJsonValue::Undefined), false},
        {"elapsedTime", QJsonValue(QStringLiteral("65")), false},
        {"segments", QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("no id")}}}, false},
        {"sessionId", QJsonValue(QJsonValue::Null), true},
        {"sessionId", QJsonValue(QStringLiteral("not a uuid")), false},
        {"languageHint", QJsonValue(QJsonValue::Undefined), true},
        {"summaryText", QJsonValue(3), false},
        {"unknownKey", QJsonValue(true), true},
    };
    for (const auto& c : cases) {
        QJsonObject record = savedMeetingRecord();
        if (c.value.isUndefined())
            record.remove(QLatin1String(c.key));
        else
            record.insert(QLatin1String(c.key), c.value);
        EXPECT_EQ(SavedMeetingSession::fromJson(record).has_value(), c.reads) << c.key;
    }
    // The table proves only that such a record is read; this shows that the missing hint stays
    // absent and is not replaced by a default language.
    QJsonObject noHint = savedMeetingRecord();
    noHint.remove(QStringLiteral("languageHint"));
    EXPECT_EQ(SavedMeetingSession::fromJson(noHint)->languageHint, std::nullopt);
}
