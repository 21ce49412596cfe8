/*
 * Checks reminders and their repeat intervals as values and in stored form. An interval can be
 * made directly, which refuses steps below one minute, or read from JSON, which accepts any whole
 * number, so the date arithmetic has to cope with zero, negative and huge steps. The entry tests
 * start from one valid stored object, change a key at a time and see whether it still decodes.
 * Round trips pass through real JSON bytes, so values that JSON cannot hold show up as they would
 * after saving and loading.
 */
#include "records/ReminderEntry.h"

#include "RecordJsonCases.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;
using test::KeyChange;

namespace {

// The largest stored interval; the overflow tests derive their limits from it, since seconds are
// minutes times 60.
constexpr qint64 kReminderEntryMax = std::numeric_limits<qint64>::max();
const QUuid kReminderEntryId = QUuid::fromString(QStringLiteral("0A0A0A0A-1111-4222-8333-444444444444"));
const QUuid kReminderEntryNoteId = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));

// Gives a time in March 2025, UTC, so at(10, 9) is 10 March at 09:00. The fixed zone keeps the
// expected dates free of the machine's local time and of clock changes.
Date at(int day, int hour, int minute = 0)
{
    return Date::fromDateTime(QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::UTC));
}

// Goes through fromJson because make() refuses steps below one minute, while the tests also need 0
// and negative intervals. The result is dereferenced unchecked, which holds because a qint64 is
// stored as a whole number.
ReminderRecurrence every(qint64 minutes)
{
    return *ReminderRecurrence::fromJson(QJsonObject{{QStringLiteral("intervalMinutes"), minutes}});
}

// Holds the required keys and none of the optional ones (completedAt, noteId, recurrence), so a
// case that adds an optional key tests that key alone. The half second in dueAt keeps a fractional
// time among the accepted input.
QJsonObject reminderEntryValidStored()
{
    return test::parseObject(R"({"id": "0A0A0A0A-1111-4222-8333-444444444444", "text": "Call back",
        "createdAt": 762000000, "dueAt": 762003600.5, "isDone": false})");
}

}  // namespace

TEST(ReminderRecurrence, IsNeverMadeWithAStepBelowOneMinute)
{
    EXPECT_EQ(ReminderRecurrence::make(0), std::nullopt);
    EXPECT_EQ(ReminderRecurrence::make(-5), std::nullopt);
    EXPECT_EQ(ReminderRecurrence::make(std::numeric_limits<qint64>::min()), std::nullopt);
    ASSERT_TRUE(ReminderRecurrence::make(1));
    EXPECT_EQ(ReminderRecurrence::make(1)->intervalMinutes(), 1);
}

TEST(ReminderRecurrence, LabelsTheInterval)
{
    // The label takes the largest unit that divides the interval evenly. 1500 minutes is no whole
    // number of days but is 25 hours; 90 is no whole number of hours and stays in minutes. One
    // unit drops its number, and one day reads "daily". Zero divides evenly by a day, hence "every
    // 0 days", and the sign of a negative interval is kept.
    const struct {
        qint64 minutes;
        const char* label;
    } cases[] = {
        {1, "every minute"}, {30, "every 30 minutes"}, {60, "every hour"}, {90, "every 90 minutes"},
        {120, "every 2 hours"}, {1'440, "daily"}, {1'500, "every 25 hours"}, {2'880, "every 2 days"},
        {10'080, "every 7 days"}, {0, "every 0 days"}, {-90, "every -90 minutes"}, {-120, "every -2 hours"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(every(c.minutes).label(), QString::fromUtf8(c.label)) << c.minutes;
}

TEST(ReminderRecurrence, NextDueDateIsTheFirstOccurrenceStrictlyAfter)
{
    // Occurrences lie at from plus one or more whole steps, and the result is the first one later
    // than after. For 90 minutes from 10:00 they are 11:30, 13:00 and 14:30; with after at 13:00
    // the second is equal, not later, so 14:30 is expected. A step of zero or less could never get
    // past after, so such intervals ignore from and give after plus 60 seconds.
    const struct {
        const char* name;
        qint64 minutes;
        Date after;
        Date from;
        Date expected;
    } cases[] = {
        {"daily, before the first occurrence", 1'440, at(10, 8), at(10, 9), at(11, 9)},
        {"daily, exactly one day after", 1'440, at(11, 9), at(10, 9), at(12, 9)},
        {"daily, two and a half days after", 1'440, at(12, 21), at(10, 9), at(13, 9)},
        {"90 minutes", 90, at(10, 13), at(10, 10), at(10, 14, 30)},
        {"never the start itself, even in the future", 60, at(10, 8), at(10, 9), at(10, 10)},
        {"stored 0 gives after + 60 s", 0, at(10, 8), at(1, 0), at(10, 8, 1)},
        {"stored negative gives after + 60 s", -30, at(10, 8), at(10, 9), at(10, 8, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(every(c.minutes).nextDueDate(c.after, c.from), c.expected) << c.name;
}

// Interval seconds used to be multiplied unchecked: beyond about 1.5e17 minutes that overflowed
// (undefined behaviour) and could give a negative step.
TEST(ReminderRecurrence, IntervalsWhoseSecondsOverflowSaturateInsteadOfWrapping)
{
    const Date from = at(10, 9);
    const Date after = at(20, 9);
    // The first value is the smallest number of minutes whose seconds no longer fit: one less
    // still fits, as checked below the loop. The others lie far beyond it.
    for (const qint64 minutes : {kReminderEntryMax / 60 + 1, kReminderEntryMax / 2, kReminderEntryMax}) {
        const ReminderRecurrence recurrence = every(minutes);
        EXPECT_EQ(recurrence.intervalSeconds(), kReminderEntryMax) << minutes;
        const Date next = recurrence.nextDueDate(after, from);
        // Saturated seconds are added to a date held as a floating-point number, so the result
        // must stay a usable date as well as a later one.
        EXPECT_TRUE(next.isFinite()) << minutes;
        EXPECT_GT(next, after) << minutes;
    }
    // The largest interval that still fits is multiplied exactly. Its seconds end 7 below the
    // maximum, so a result clamped too early would differ.
    EXPECT_EQ(every(kReminderEntryMax / 60).intervalSeconds(), kReminderEntryMax / 60 * 60);
    EXPECT_EQ(every(std::numeric_limits<qint64>::min()).nextDueDate(after, from), after.addingSeconds(60));

    // Far-off dates where a step is lost in rounding still never give a date before `after`.
    const Date farAfter(1e300);
    // At 1e300 adding 60 changes nothing in a double, so the next date can at best equal farAfter.
    // That is why this line asks for "not before" rather than "after".
    EXPECT_GE(every(1).nextDueDate(farAfter, Date(0)), farAfter);
    // Near 1e15 neighbouring doubles are 0.125 apart, so both the half second and a 60 second step
    // still register. The result must therefore be strictly later, and by no more than one step.
    const Date gapAfter(1e15 + 0.5);
    const Date next = every(1).nextDueDate(gapAfter, Date(0));
    EXPECT_GT(next, gapAfter);
    EXPECT_LE(next.secondsSince(gapAfter), 60);
}

TEST(ReminderRecurrence, ReadsEveryStoredIntegerUnchanged)
{
    // 4611686018427387905 is 2^62 + 1, which a double would round to 2^62, so this row fails if
    // the number is read through a double. 60.0 counts as whole, whereas 1.5, the out-of-range
    // 1e30 and the text "60" are refused rather than rounded or converted.
    const struct {
        const char* json;
        std::optional<qint64> minutes;
    } cases[] = {
        {R"({"intervalMinutes": 1440})", 1'440},
        {R"({"intervalMinutes": 0})", 0},
        {R"({"intervalMinutes": -15})", -15},
        {R"({"intervalMinutes": 60.0})", 60},
        {R"({"intervalMinutes": 4611686018427387905})", 4611686018427387905LL},
        {R"({"intervalMinutes": 9223372036854775807})", kReminderEntryMax},
        {R"({"intervalMinutes": 1.5})", std::nullopt},
        {R"({"intervalMinutes": 1e30})", std::nullopt},
        {R"({"intervalMinutes": "60"})", std::nullopt},
        {R"({"intervalMinutes": null})", std::nullopt},
        {R"({"minutes": 60})", std::nullopt},
        {R"(60)", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto recurrence = ReminderRecurrence::fromJson(test::parseValue(c.json));
        EXPECT_EQ(recurrence ? std::optional<qint64>(recurrence->intervalMinutes()) : std::nullopt, c.minutes) << c.json;
        if (recurrence) {
            EXPECT_EQ(ReminderRecurrence::fromJson(test::throughBytes(recurrence->toJson())), recurrence) << c.json;
        }
    }
}

TEST(ReminderEntry, RoundTripsThroughStoredBytes)
{
    const ReminderEntry full{.id = kReminderEntryId, .text = "Water plants", .createdAt = at(1, 7), .dueAt = at(2, 7, 30),
                             .isDone = true, .completedAt = at(2, 7, 45), .noteId = kReminderEntryNoteId, .recurrence = ReminderRecurrence::make(1'440)};
    const QJsonObject written = full.toJson();
    EXPECT_EQ(written.value(QStringLiteral("noteId")).toString(), QStringLiteral("11111111-2222-4333-8444-555555555555"));
    EXPECT_EQ(written.value(QStringLiteral("recurrence")).toObject(), (QJsonObject{{QStringLiteral("intervalMinutes"), 1'440}}));
    EXPECT_EQ(ReminderEntry::fromJson(test::throughBytes(written)), full);

    const ReminderEntry oneOff{.id = kReminderEntryId, .text = "Once", .createdAt = at(1, 7), .dueAt = at(2, 7)};
    // Absent optional members leave no key at all instead of a null. QJsonObject returns its keys
    // sorted, hence the alphabetical list.
    EXPECT_EQ(oneOff.toJson().keys(), (QStringList{"createdAt", "dueAt", "id", "isDone", "text"}));
    const auto read = ReminderEntry::fromJson(test::throughBytes(oneOff.toJson()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->recurrence, std::nullopt);
    EXPECT_EQ(read->noteId, std::nullopt);
    EXPECT_EQ(read->completedAt, std::nullopt);
    EXPECT_EQ(*read, oneOff);
}

TEST(ReminderEntry, ReadsOnlyWellFormedStoredReminders)
{
    const QJsonValue null(QJsonValue::Null);
    // A required key must be present and of the right type. For completedAt and recurrence, null
    // means the same as a missing key, but a wrong type fails the entire reminder instead of being
    // dropped. Unknown keys do no harm. The order of rows matters, because one of them is used
    // again by its index below.
    const KeyChange cases[] = {
        {"valid as is", "text", QJsonValue(QStringLiteral("Call back")), true},
        {"createdAt missing", "createdAt", std::nullopt, false},
        {"id missing", "id", std::nullopt, false},
        {"text missing", "text", std::nullopt, false},
        {"dueAt missing", "dueAt", std::nullopt, false},
        {"isDone missing", "isDone", std::nullopt, false},
        {"dueAt null", "dueAt", null, false},
        {"dueAt as text", "dueAt", QJsonValue(QStringLiteral("2025-03-10T09:00:00Z")), false},
        {"lower-case id", "id", QJsonValue(QStringLiteral("0a0a0a0a-1111-4222-8333-444444444444")), true},
        {"id malformed", "id", QJsonValue(QStringLiteral("0A0A0A0A11114222833344444444444")), false},
        {"completedAt null reads absent", "completedAt", null, true},
        {"completedAt as text", "completedAt", QJsonValue(QStringLiteral("now")), false},
        {"noteId lower case", "noteId", QJsonValue(QStringLiteral("11111111-2222-4333-8444-555555555555").toLower()), true},
        {"noteId malformed", "noteId", QJsonValue(7), false},
        {"recurrence null reads absent", "recurrence", null, true},
        {"recurrence without intervalMinutes", "recurrence", QJsonValue(QJsonObject{}), false},
        {"recurrence with a fractional interval", "recurrence", QJsonValue(QJsonObject{{QStringLiteral("intervalMinutes"), 2.5}}), false},
        {"recurrence of 0 minutes", "recurrence", QJsonValue(QJsonObject{{QStringLiteral("intervalMinutes"), 0}}), true},
        {"recurrence a number", "recurrence", QJsonValue(60), false},
        {"unknown key ignored", "snoozeCount", QJsonValue(3), true},
    };
    // applied() takes its object by value and the base is built anew for each row, so changes do
    // not add up.
    for (const KeyChange& c : cases)
        EXPECT_EQ(ReminderEntry::fromJson(test::applied(reminderEntryValidStored(), c)).has_value(), c.decodes) << c.name;

    // Index 17 is the row "recurrence of 0 minutes"; a row inserted above it shifts this index.
    // The stored zero survives reading and then moves the due date on by one minute.
    const auto zero = ReminderEntry::fromJson(test::applied(reminderEntryValidStored(), cases[17]));
    ASSERT_TRUE(zero && zero->recurrence);
    EXPECT_EQ(zero->recurrence->nextDueDate(zero->dueAt, zero->createdAt), zero->dueAt.addingSeconds(60));
}

TEST(ReminderEntry, OneBadReminderFailsItsList)
{
    // Without createdAt this reminder cannot be read. The list then yields nothing at all, so the
    // valid reminder beside it is not returned as a partial result.
    QJsonObject bad = reminderEntryValidStored();
    bad.remove(QStringLiteral("createdAt"));
    EXPECT_EQ(ReminderEntry::fromJsonList(QJsonArray{reminderEntryValidStored(), reminderEntryValidStored()})->size(), 2);
    EXPECT_FALSE(ReminderEntry::fromJsonList(QJsonArray{reminderEntryValidStored(), bad}));
}

TEST(ReminderEntry, EqualityCoversTheRecurrence)
{
    const ReminderEntry daily{.id = kReminderEntryId, .text = "x", .createdAt = at(1, 7), .dueAt = at(2, 7), .recurrence = ReminderRecurrence::make(1'440)};
    // Each variant differs from daily in the recurrence alone, so an equality that left this
    // member out would call them equal.
    ReminderEntry weekly = daily;
    weekly.recurrence = ReminderRecurrence::make(10'080);
    ReminderEntry once = daily;
    once.recurrence = std::nullopt;
    EXPECT_EQ(daily, ReminderEntry(daily));
    EXPECT_NE(daily, weekly);
    EXPECT_NE(daily, once);
}

TEST(ReminderEntry, EncodingNeverWritesAValueThatFailsOnReading)
{
    test::LogCapture log;
    // JSON has no form for NaN or infinity, and a null dueAt would make the reminder, and with it
    // the whole list, unreadable. The required dueAt therefore comes back as the default Date,
    // while the optional completedAt comes back absent.
    ReminderEntry odd{.id = kReminderEntryId, .text = "odd", .createdAt = at(1, 7), .dueAt = Date(std::numeric_limits<double>::quiet_NaN()),
                      .completedAt = Date(std::numeric_limits<double>::infinity())};
    const ReminderEntry fine{.id = QUuid::createUuid(), .text = "fine", .createdAt = at(1, 7), .dueAt = at(3, 7)};
    const auto read = ReminderEntry::fromJsonList(test::throughBytes(ReminderEntry::toJsonList({odd, fine})));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at(0).dueAt, Date());
    EXPECT_EQ(read->at(0).completedAt, std::nullopt);
    EXPECT_EQ(read->at(1), fine);
    // Two messages for the whole list, matching the two dates of odd that could not be written as
    // they were.
    EXPECT_EQ(log.texts().size(), 2);
}
