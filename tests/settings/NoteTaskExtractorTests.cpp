/*
 * Runs English and German notes through NoteTaskExtractor::extract and compares the tasks that
 * come back, in order, with expected texts, due times and confidences. Each call is handed its own
 * "now", so the results do not depend on the machine's clock. The first test is a table of notes,
 * the second moves "now" across nine o'clock, and the third compares two locales. Expected due
 * times come from the helper on(), which counts from the same day as kNow.
 */
#include "settings/NoteTaskExtractor.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// TZ is UTC in every test process, so local and UTC times agree.
const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 0), Qt::LocalTime);

// Starts at UTC midnight of the base day and adds plain seconds, so hour and minute may exceed
// their usual range. on(0, 25, 99) adds 95940 seconds and lands on 02:39 of the next day, which
// the 25:99 row relies on.
Date on(int dayOffset, int hour, int minute = 0)
{
    return Date::fromDateTime(QDateTime(QDate(2026, 3, 10).addDays(dayOffset), QTime(0, 0), Qt::UTC)).addingSeconds(hour * 3600.0 + minute * 60.0);
}

struct Expected {
    QString text;
    std::optional<Date> due;
    double confidence;
};

}  // namespace

// The rows show how confidence is graded: a known verb alone gives 0.66 ("Call mom"), a time or
// day word alone 0.68 ("Lunch 12pm"), both together 0.86 ("Call the bank at 17:00"). A day word
// counts even when no due time results. A clock time written in the note is kept though it has
// passed: "Party 12am" is due at 0:00 while "now" is 14:00.
TEST(NoteTaskExtractor, TasksDueDatesAndConfidences)
{
    struct Case {
        QString note;
        std::vector<Expected> tasks;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Call the bank tomorrow at 5pm"), {{QStringLiteral("Call the bank"), on(1, 17), 0.86}}},
        // Said at 14:00, "heute" alone would be due at 9:00, already past: no due time.
        {QStringLiteral("Heute Zahnarzt"), {{QStringLiteral("Zahnarzt"), std::nullopt, 0.68}}},
        {QStringLiteral("Call the bank at 17:00"), {{QStringLiteral("Call the bank"), on(0, 17), 0.86}}},
        {QStringLiteral("Meeting um 15 Uhr"), {{QStringLiteral("Meeting"), on(0, 15), 0.68}}},
        {QStringLiteral("Call mom"), {{QStringLiteral("Call mom"), std::nullopt, 0.66}}},
        {QStringLiteral("Call"), {}},
        {QStringLiteral("Read the book"), {}},
        {QStringLiteral("Party 12am"), {{QStringLiteral("Party"), on(0, 0), 0.68}}},
        {QStringLiteral("Lunch 12pm"), {{QStringLiteral("Lunch"), on(0, 12), 0.68}}},
        {QStringLiteral("Dinner at 7:30 pm"), {{QStringLiteral("Dinner"), on(0, 19, 30), 0.68}}},
        // The day after tomorrow; the day word has no boundary before "morgen", so it stays.
        {QStringLiteral("übermorgen Brot backen"), {{QStringLiteral("übermorgen Brot backen"), on(2, 9), 0.68}}},
        {QStringLiteral("1. Email the landlord; 2. Email the landlord"), {{QStringLiteral("Email the landlord"), std::nullopt, 0.66}}},
        {QStringLiteral("Email the report to my manager and book a room for Friday"),
         {{QStringLiteral("Email the report to my manager"), std::nullopt, 0.66}, {QStringLiteral("book a room for Friday"), std::nullopt, 0.66}}},
        // A verb counts only with a space after it; list marks go, a closing time stays until it is
        // read; three letters are no task.
        {QStringLiteral("- Milch kaufen\n• Brot kaufen heute\n3. Gate 12\n4. Gate B12 at 9:15\n5. Bus at 9:15"),
         {{QStringLiteral("Brot kaufen"), std::nullopt, 0.86}, {QStringLiteral("Gate B12"), on(0, 9, 15), 0.68}}},
        // Hours beyond a day are added as durations, not dropped.
        {QStringLiteral("Pay rent um 25:99 Uhr"), {{QStringLiteral("Pay rent"), on(0, 25, 99), 0.86}}},
        {QStringLiteral(" \n\t "), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        const QList<NoteTaskItem> tasks = NoteTaskExtractor::extract(c.note, QStringLiteral("en_US"), kNow);
        // A wrong count ends the test here, because the loop below uses positions in tasks to
        // index c.tasks and would otherwise run past its end.
        ASSERT_EQ(tasks.size(), static_cast<qsizetype>(c.tasks.size()));
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            EXPECT_EQ(tasks[i].text, c.tasks[i].text);
            EXPECT_EQ(tasks[i].dueAt, c.tasks[i].due);
            EXPECT_NEAR(tasks[i].confidence, c.tasks[i].confidence, 1e-9);
            EXPECT_FALSE(tasks[i].isDone);
        }
    }
}

// The limit includes nine itself: said at 9:00 the task is still due at 9:00, said at 9:01 it is
// kept without a due time.
TEST(NoteTaskExtractor, ADayWithoutATimeIsDueAtNineOnlyWhileNineIsStillToCome)
{
    const struct {
        QTime said;
        std::optional<Date> due;
    } cases[] = {{QTime(8, 59), on(0, 9)}, {QTime(9, 0), on(0, 9)}, {QTime(9, 1), std::nullopt}};
    for (const auto& c : cases) {
        const QList<NoteTaskItem> tasks =
            NoteTaskExtractor::extract(QStringLiteral("Heute Zahnarzt"), QStringLiteral("de_DE"), QDateTime(QDate(2026, 3, 10), c.said, Qt::LocalTime));
        ASSERT_EQ(tasks.size(), 1);
        EXPECT_EQ(tasks[0].dueAt, c.due) << qPrintable(c.said.toString());
    }
}

TEST(NoteTaskExtractor, TheLocaleDoesNotChangeTheResult)
{
    // One German and one English line, so each locale has to read a line in the other language
    // too.
    const QString note = QStringLiteral("Morgen um 8 Uhr Reifen wechseln\nCall Sam at 9am");
    const auto english = NoteTaskExtractor::extract(note, QStringLiteral("en_US"), kNow);
    const auto german = NoteTaskExtractor::extract(note, QStringLiteral("de_DE"), kNow);
    ASSERT_EQ(english.size(), 2);
    ASSERT_EQ(german.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ(english[i].text, german[i].text);
        EXPECT_EQ(english[i].dueAt, german[i].dueAt);
    }
    EXPECT_EQ(english[0].text, QStringLiteral("Reifen wechseln"));
    EXPECT_EQ(english[0].dueAt, on(1, 8));
    EXPECT_EQ(english[1].dueAt, on(0, 9));
}
