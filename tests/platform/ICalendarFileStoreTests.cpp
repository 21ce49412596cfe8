// The calendar file: events written with libical and read back by it, texts that cannot break
// out of their property, and a file that is not a calendar left untouched.

#include "platform/ICalendarFileStore.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CalendarEventDraft draft(const QString& title, std::optional<QString> notes = std::nullopt)
{
    return CalendarEventDraft{.identifier = QStringLiteral("5B0E7C1E-2F7A-4C51-9D1B-5A1B2C3D4E5F"),
                              .title = title,
                              .start = Date(763464600),  // 2025-03-12T09:30:00Z
                              .end = Date(763465500),
                              .notes = std::move(notes)};
}

}  // namespace

TEST(ICalendarFileStore, EveryTitleStaysOneEventAndReadsBackWithFoldedLines)
{
    struct Case {
        const char* name;
        QString title;
        QString readBack;
    };
    const QString longTitle = QString(40, QChar(0x00E9)) + QStringLiteral(" – ") + QString(30, QChar(0x4E2D)) + QStringLiteral(" 🎉");
    const Case cases[] = {
        {"CR LF and an END:VEVENT", QStringLiteral("Lunch\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:injected"),
         QStringLiteral("Lunch\nEND:VEVENT\nBEGIN:VEVENT\nSUMMARY:injected")},
        {"semicolon, comma and backslash", QStringLiteral("a;b,c\\d"), QStringLiteral("a;b,c\\d")},
        {"long UTF-8", longTitle, longTitle},
        // A NUL no longer ends the title early; an escape and an override do not reach the file.
        {"control characters and a NUL", QStringLiteral("Stand") + QChar(0) + QStringLiteral("up \u001B[2J\u202Egnp.exe"),
         QStringLiteral("Standup [2Jgnp.exe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ICalendarFileStore store(dir.filePath(QStringLiteral("Calendar/events.ics")));
        const auto saved = store.save(draft(c.title, QStringLiteral("line 1\r\nline 2")));
        ASSERT_TRUE(saved.ok());
        EXPECT_EQ(saved.value().start, Date(763464600));
        // The user's events are nobody else's to read.
        EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("Calendar"))).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

        const auto events = store.events();
        ASSERT_TRUE(events.ok());
        ASSERT_EQ(events.value().size(), 1);
        EXPECT_EQ(events.value()[0].title, c.readBack);
        EXPECT_EQ(events.value()[0].identifier, QStringLiteral("5B0E7C1E-2F7A-4C51-9D1B-5A1B2C3D4E5F"));
        EXPECT_EQ(events.value()[0].notes, QStringLiteral("line 1\nline 2"));
        EXPECT_EQ(events.value()[0].end, Date(763465500));

        const QByteArray bytes = fileBytes(store.filePath());
        EXPECT_EQ(bytes.count("\nBEGIN:VEVENT\r\n"), 1);
        EXPECT_EQ(bytes.count("\nEND:VEVENT\r\n"), 1);
        EXPECT_TRUE(bytes.contains("DTSTART:20250312T093000Z"));
        for (const QByteArray& line : bytes.split('\n'))
            EXPECT_LE(line.endsWith('\r') ? line.size() - 1 : line.size(), 75) << line.constData();
    }
}

TEST(ICalendarFileStore, AddsToTheEventsAlreadyThere)
{
    QTemporaryDir dir;
    ICalendarFileStore store(dir.filePath(QStringLiteral("events.ics")));
    CalendarEventDraft first = draft(QStringLiteral("First"));
    CalendarEventDraft second = draft(QStringLiteral("Second"));
    second.identifier = QStringLiteral("OTHER");
    ASSERT_TRUE(store.save(first).ok());
    ASSERT_TRUE(store.save(second).ok());
    const auto events = store.events();
    ASSERT_TRUE(events.ok());
    ASSERT_EQ(events.value().size(), 2);
    EXPECT_EQ(events.value()[0].title, QStringLiteral("First"));
    EXPECT_EQ(events.value()[1].title, QStringLiteral("Second"));
}

TEST(ICalendarFileStore, NeverOverwritesAFileThatIsNoCalendarAndSaysWhenNoFolderCanBeMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("events.ics"));
    const QByteArray foreign = "My own notes, not a calendar\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(foreign);
    }
    ICalendarFileStore store(path);
    const auto saved = store.save(draft(QStringLiteral("Lunch")));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), CalendarStoreError::saveFailed);
    EXPECT_EQ(fileBytes(path), foreign);

    // A plain file stands where the calendar's folder should be.
    ICalendarFileStore blocked(path + QStringLiteral("/Calendar/events.ics"));
    const auto refused = blocked.save(draft(QStringLiteral("Lunch")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), CalendarStoreError::noWritableCalendar);
}

// An empty text is written as no property: "SUMMARY:" with no value reads as an error, after which
// the store refused its own file and every later event.
TEST(ICalendarFileStore, AnEventWithAnEmptyTitleOrNotesLeavesAFileThatTakesTheNextEvent)
{
    QTemporaryDir dir;
    ICalendarFileStore store(dir.filePath(QStringLiteral("events.ics")));
    const auto saved = store.save(draft(QString(), QString()));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value().title, QString());
    CalendarEventDraft next = draft(QStringLiteral("Lunch"));
    next.identifier = QStringLiteral("NEXT");
    ASSERT_TRUE(store.save(next).ok());
    const auto events = store.events();
    ASSERT_TRUE(events.ok());
    ASSERT_EQ(events.value().size(), 2);
    EXPECT_EQ(events.value()[0].title, QString());
    EXPECT_EQ(events.value()[1].title, QStringLiteral("Lunch"));
}

// The store writes only a file it can read back: an event libical would write but not read (no
// identifier) fails, and the file stays as it was for the next one.
TEST(ICalendarFileStore, AnEventThatWouldNotReadBackIsRefusedAndTheFileStaysAsItWas)
{
    QTemporaryDir dir;
    ICalendarFileStore store(dir.filePath(QStringLiteral("events.ics")));
    ASSERT_TRUE(store.save(draft(QStringLiteral("First"))).ok());
    const QByteArray before = fileBytes(store.filePath());
    CalendarEventDraft nameless = draft(QStringLiteral("Second"));
    nameless.identifier.clear();
    const auto refused = store.save(nameless);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), CalendarStoreError::saveFailed);
    EXPECT_EQ(fileBytes(store.filePath()), before);
    ASSERT_TRUE(store.events().ok());
    EXPECT_EQ(store.events().value().size(), 1);
}

// A calendar that libical reads, but with errors (here a start that is no time), is someone's data
// the store cannot represent: it is neither read nor written over.
TEST(ICalendarFileStore, ACalendarReadWithErrorsIsNeverOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("events.ics"));
    const QByteArray damaged = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:theirs\r\n"
                               "DTSTART:tomorrow-ish\r\nSUMMARY:Their meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    ICalendarFileStore store(path);
    EXPECT_FALSE(store.events().ok());
    const auto saved = store.save(draft(QStringLiteral("Lunch")));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), CalendarStoreError::saveFailed);
    EXPECT_EQ(fileBytes(path), damaged);
}
