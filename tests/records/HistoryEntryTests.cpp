#include "records/HistoryEntry.h"

#include "RecordJsonCases.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;
using test::KeyChange;

namespace {

const QUuid kHistoryEntryId = QUuid::fromString(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
const QUuid kAudioId = QUuid::fromString(QStringLiteral("A1B2C3D4-0000-4000-8000-0000000000AA"));
const Date kHistoryEntryWhen = Date::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8), Qt::UTC));

HistoryEntry makeHistoryEntry(const QString& text, std::optional<QString> rawText = std::nullopt)
{
    return HistoryEntry::make({.id = kHistoryEntryId, .text = text, .rawText = std::move(rawText), .timestamp = kHistoryEntryWhen, .latencyMs = 120});
}

QJsonObject historyEntryValidStored()
{
    return test::parseObject(R"({"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "text": "hello world",
        "timestamp": 731311628.5, "latencyMs": 120, "wordCount": 2, "isLocal": true,
        "recordingDurationSeconds": 3.25})");
}

}  // namespace

TEST(HistoryEntry, CountsWordsAtSpacesOnly)
{
    const struct {
        const char* text;
        qint64 words;
    } cases[] = {
        {"", 0},
        {"one", 1},
        {"one  two ", 2},
        {"one\ntwo", 1},
        {"one\ttwo three", 2},
        {"   ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeHistoryEntry(QString::fromUtf8(c.text)).wordCount, c.words) << c.text;
}

TEST(HistoryEntry, DerivedValuesFollowTheKeptTranscript)
{
    const struct {
        const char* name;
        QString text;
        std::optional<QString> rawText;
        QString original;
        bool processed;
        qint64 originalWords;
        bool counts;
    } cases[] = {
        {"failure placeholder", QStringLiteral("⚠️ Transcription failed: network down"), std::nullopt,
         QStringLiteral("⚠️ Transcription failed: network down"), false, 0, false},
        {"blank raw text gives the untrimmed text", QStringLiteral(" Hello "), QStringLiteral(" \n "),
         QStringLiteral(" Hello "), true, 1, true},
        {"blank raw text and blank text", QStringLiteral("  "), QStringLiteral("\n"), QStringLiteral("  "), false, 0, false},
        {"no raw text: trimmed text", QStringLiteral("  hi there \n"), std::nullopt, QStringLiteral("hi there"), false, 2, true},
        {"no raw text, blank text", QStringLiteral(" \t "), std::nullopt, QStringLiteral(" \t "), false, 0, false},
        {"raw text with a trailing space", QStringLiteral("hello world"), QStringLiteral("hello world "),
         QStringLiteral("hello world"), false, 2, true},
        {"line break counts as a separator here", QStringLiteral("one\ntwo three"), std::nullopt,
         QStringLiteral("one\ntwo three"), false, 3, true},
        {"polished text", QStringLiteral("Hello."), QStringLiteral("hello"), QStringLiteral("hello"), true, 1, true},
        {"case differs", QStringLiteral("Hello"), QStringLiteral("hello"), QStringLiteral("hello"), true, 1, true},
        {"canonically equal spellings", QStringLiteral("caf\u00E9"), QStringLiteral("cafe\u0301"),
         QStringLiteral("cafe\u0301"), false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryEntry e = makeHistoryEntry(c.text, c.rawText);
        EXPECT_EQ(e.originalTranscription(), c.original);
        EXPECT_EQ(e.wasProcessed(), c.processed);
        EXPECT_EQ(e.originalWordCount(), c.originalWords);
        EXPECT_EQ(e.countsTowardDictationMetrics(), c.counts);
    }
    const HistoryEntry failed = makeHistoryEntry(QStringLiteral("⚠️ Transcription failed: network down"));
    EXPECT_TRUE(failed.isFailurePlaceholder());
    EXPECT_EQ(failed.wordCount, 5);  // the stored count still counts the placeholder's pieces
    EXPECT_FALSE(makeHistoryEntry(QStringLiteral("⚠ Transcription failed: no variation selector")).isFailurePlaceholder());

    // The reason of a provider failure begins with the same words; they are said once.
    const struct {
        const char* reason;
        const char* text;
    } placeholders[] = {
        {"network down", "⚠️ Transcription failed: network down"},
        {"Transcription failed: Tuskel could not finish local transcription yet.",
         "⚠️ Transcription failed: Tuskel could not finish local transcription yet."},
        {"  Transcription failed:  HTTP 500 ", "⚠️ Transcription failed: HTTP 500"},
    };
    for (const auto& c : placeholders) {
        const QString text = HistoryEntry::failurePlaceholderText(QString::fromUtf8(c.reason));
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.reason;
        EXPECT_TRUE(makeHistoryEntry(text).isFailurePlaceholder()) << c.reason;
    }
}

TEST(HistoryEntry, UpdatingVisibleTextKeepsTheEarliestTranscript)
{
    const HistoryEntry first = HistoryEntry::make({.id = kHistoryEntryId, .text = QStringLiteral("hello"), .timestamp = kHistoryEntryWhen,
                                                   .latencyMs = 90, .isLocal = true, .recordingDurationSeconds = 2.5,
                                                   .audioFileId = kAudioId});
    const HistoryEntry second = first.updatingVisibleText(QStringLiteral("Hello. How are you"));
    EXPECT_EQ(second.rawText, QStringLiteral("hello"));
    EXPECT_EQ(second.text, QStringLiteral("Hello. How are you"));
    EXPECT_EQ(second.wordCount, 4);
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.timestamp, first.timestamp);
    EXPECT_EQ(second.latencyMs, 90);
    EXPECT_TRUE(second.isLocal);
    EXPECT_EQ(second.recordingDurationSeconds, 2.5);
    EXPECT_EQ(second.audioFileId, kAudioId);
    EXPECT_EQ(first.text, QStringLiteral("hello"));  // the receiver is unchanged
    EXPECT_EQ(first.rawText, std::nullopt);

    EXPECT_EQ(second.updatingVisibleText(QStringLiteral("Something else")).rawText, QStringLiteral("hello"));
    EXPECT_EQ(first.updatingVisibleText(QStringLiteral("  hello \n")).rawText, std::nullopt);
    EXPECT_EQ(makeHistoryEntry(QStringLiteral("x"), QStringLiteral("  raw words \n")).updatingVisibleText(QStringLiteral("y")).rawText,
              QStringLiteral("raw words"));
    EXPECT_EQ(makeHistoryEntry(QStringLiteral(" "), QStringLiteral(" ")).updatingVisibleText(QStringLiteral("y")).rawText, std::nullopt);
}

TEST(HistoryEntry, StoredWordCountIsKeptUntilTheProcessingRecordIsUpdated)
{
    QJsonObject stored = historyEntryValidStored();
    stored.insert(QStringLiteral("wordCount"), 99);
    const auto read = HistoryEntry::fromJson(stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->wordCount, 99);

    const DictationProcessingRecord record = DictationProcessingRecord::make(
        {.route = DictationProcessingRoute::fullPolish, .backend = QStringLiteral("cloud"), .stageDurationsMs = {{QStringLiteral("total"), 12}}});
    const HistoryEntry updated = read->updatingProcessingRecord(record);
    EXPECT_EQ(updated.wordCount, 2);
    EXPECT_EQ(updated.processingRecord, record);
    EXPECT_EQ(updated.id, read->id);
    EXPECT_EQ(updated.recordingDurationSeconds, 3.25);
}

TEST(HistoryEntry, RoundTripsThroughStoredBytes)
{
    const HistoryEntry full = HistoryEntry::make({
        .id = kHistoryEntryId,
        .text = QStringLiteral("Hello there."),
        .rawText = QStringLiteral("hello there"),
        .timestamp = Date(731311628.123456),
        .latencyMs = 840,
        .isLocal = true,
        .recordingDurationSeconds = 4.75,
        .audioFileId = kAudioId,
        .processingRecord = DictationProcessingRecord::make({.route = DictationProcessingRoute::stage0FastPath,
                                                             .backend = QStringLiteral("local"),
                                                             .fallbackReasons = {QStringLiteral("polish_error_timeout")}}),
    });
    const QJsonObject written = full.toJson();
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(), QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    EXPECT_EQ(written.size(), 10);
    EXPECT_EQ(HistoryEntry::fromJson(test::throughBytes(written)), full);

    const HistoryEntry bare = makeHistoryEntry(QStringLiteral("just text"));
    const QJsonObject bareJson = bare.toJson();
    EXPECT_EQ(bareJson.keys(), (QStringList{"id", "isLocal", "latencyMs", "recordingDurationSeconds", "text", "timestamp", "wordCount"}));
    EXPECT_EQ(HistoryEntry::fromJson(test::throughBytes(bareJson)), bare);
}

TEST(HistoryEntry, ExportWritesTheTimestampAsInternetDateTime)
{
    EXPECT_EQ(makeHistoryEntry(QStringLiteral("x")).toJson(HistoryDateForm::iso8601).value(QStringLiteral("timestamp")).toString(),
              QStringLiteral("2024-03-05T06:07:08Z"));
}

TEST(HistoryEntry, ReadsOnlyWellFormedStoredEntries)
{
    const QJsonValue null(QJsonValue::Null);
    const KeyChange cases[] = {
        {"valid as is", "text", QJsonValue(QStringLiteral("hello world")), true},
        {"lower-case id", "id", QJsonValue(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301")), true},
        {"id in braces", "id", QJsonValue(QStringLiteral("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}")), false},
        {"id not a uuid", "id", QJsonValue(QStringLiteral("entry-1")), false},
        {"id missing", "id", std::nullopt, false},
        {"text missing", "text", std::nullopt, false},
        {"text null", "text", null, false},
        {"text a number", "text", QJsonValue(5), false},
        {"rawText null reads absent", "rawText", null, true},
        {"rawText a number", "rawText", QJsonValue(5), false},
        {"timestamp missing", "timestamp", std::nullopt, false},
        {"timestamp as text", "timestamp", QJsonValue(QStringLiteral("2024-03-05T06:07:08Z")), false},
        {"latencyMs missing", "latencyMs", std::nullopt, false},
        {"latencyMs fractional", "latencyMs", QJsonValue(1.5), false},
        {"latencyMs integral double", "latencyMs", QJsonValue(12.0), true},
        {"latencyMs as text", "latencyMs", QJsonValue(QStringLiteral("12")), false},
        {"wordCount fractional", "wordCount", QJsonValue(2.5), false},
        {"wordCount beyond 2^53", "wordCount", QJsonValue(qint64(9007199254740993)), true},
        {"wordCount beyond 64 bits", "wordCount", QJsonValue(1e19), false},
        {"wordCount missing", "wordCount", std::nullopt, false},
        {"isLocal missing", "isLocal", std::nullopt, false},
        {"isLocal a number", "isLocal", QJsonValue(1), false},
        {"duration missing", "recordingDurationSeconds", std::nullopt, false},
        {"duration as text", "recordingDurationSeconds", QJsonValue(QStringLiteral("3")), false},
        {"duration null", "recordingDurationSeconds", null, false},
        {"audioFileId null reads absent", "audioFileId", null, true},
        {"audioFileId lower case", "audioFileId", QJsonValue(QStringLiteral("a1b2c3d4-0000-4000-8000-0000000000aa")), true},
        {"audioFileId malformed", "audioFileId", QJsonValue(QStringLiteral("a1b2")), false},
        {"processingRecord null reads absent", "processingRecord", null, true},
        {"processingRecord a list", "processingRecord", QJsonValue(QJsonArray{1}), false},
        {"unknown key ignored", "language", QJsonValue(QStringLiteral("de")), true},
    };
    for (const KeyChange& c : cases) {
        const auto read = HistoryEntry::fromJson(test::applied(historyEntryValidStored(), c));
        EXPECT_EQ(read.has_value(), c.decodes) << c.name;
    }
    const auto lower = HistoryEntry::fromJson(test::applied(historyEntryValidStored(), cases[1]));
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->id, kHistoryEntryId);
    EXPECT_EQ(lower->rawText, std::nullopt);
    EXPECT_EQ(lower->audioFileId, std::nullopt);
    EXPECT_FALSE(HistoryEntry::fromJson(QJsonValue(QJsonArray{historyEntryValidStored()})));

    QJsonObject large = historyEntryValidStored();
    large.insert(QStringLiteral("latencyMs"), qint64(9007199254740993));
    EXPECT_EQ(HistoryEntry::fromJson(test::throughBytes(large))->latencyMs, 9007199254740993);
}

TEST(HistoryEntry, OneBadEntryFailsItsList)
{
    QJsonObject bad = historyEntryValidStored();
    bad.remove(QStringLiteral("latencyMs"));
    EXPECT_EQ(HistoryEntry::fromJsonList(QJsonArray{historyEntryValidStored(), historyEntryValidStored()})->size(), 2);
    EXPECT_FALSE(HistoryEntry::fromJsonList(QJsonArray{historyEntryValidStored(), bad}));
    EXPECT_FALSE(HistoryEntry::fromJsonList(historyEntryValidStored()));
    EXPECT_EQ(HistoryEntry::fromJsonList(QJsonArray{})->size(), 0);
}

// A non-finite number has no JSON form; it used to come back as null and fail the whole history
// at the next load, and left every later save of the list failing.
TEST(HistoryEntry, NonFiniteNumbersAreRefusedWhereEntriesAreMade)
{
    test::LogCapture log;
    const Date before = records::now();
    const HistoryEntry made = HistoryEntry::make({.text = QStringLiteral("a b"),
                                                  .timestamp = Date(std::numeric_limits<double>::infinity()),
                                                  .recordingDurationSeconds = std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(made.recordingDurationSeconds, 0);
    EXPECT_TRUE(made.timestamp.isFinite());
    EXPECT_GE(made.timestamp, before);
    EXPECT_TRUE(log.contains(QStringLiteral("recordingDurationSeconds")));
    EXPECT_TRUE(log.contains(QStringLiteral("timestamp")));
}

TEST(HistoryEntry, EncodingNeverWritesAValueThatFailsOnReading)
{
    test::LogCapture log;
    HistoryEntry nanDuration = makeHistoryEntry(QStringLiteral("bad duration"));
    nanDuration.recordingDurationSeconds = std::numeric_limits<double>::quiet_NaN();
    HistoryEntry infiniteTime = makeHistoryEntry(QStringLiteral("bad time"));
    infiniteTime.timestamp = Date(-std::numeric_limits<double>::infinity());
    const HistoryEntry good = makeHistoryEntry(QStringLiteral("good"));

    const auto read = HistoryEntry::fromJsonList(test::throughBytes(HistoryEntry::toJsonList({nanDuration, good, infiniteTime})));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 3);
    EXPECT_EQ(read->at(0).text, QStringLiteral("bad duration"));
    EXPECT_EQ(read->at(0).recordingDurationSeconds, 0);
    EXPECT_EQ(read->at(1), good);
    EXPECT_EQ(read->at(2).timestamp, Date());
    EXPECT_EQ(log.texts().size(), 2);
}
