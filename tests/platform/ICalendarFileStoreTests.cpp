// The calendar file: events written with libical and read back by it, texts that cannot break
// out of their property, a file that is not a calendar left untouched, and files as other calendar
// programs write them (tests/fixtures/calendar) read and kept byte for byte.

#include "platform/ICalendarFileStore.h"

#include "support/BuildPaths.h"
#include "support/QtPrinters.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fixture(const QString& name)
{
    return fileBytes(test::fixturesFolder() + QStringLiteral("/calendar/") + name);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

Date utc(int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC));
}

// The file with the one VEVENT whose UID is `uid` cut out, line ending included.
QByteArray withoutEvent(const QByteArray& bytes, const QByteArray& uid)
{
    const qsizetype at = bytes.indexOf("UID:" + uid);
    const qsizetype begin = bytes.lastIndexOf("BEGIN:VEVENT", at);
    const qsizetype end = bytes.indexOf('\n', bytes.indexOf("END:VEVENT", at)) + 1;
    if (at < 0 || begin < 0 || end <= 0)
        return bytes;
    return bytes.left(begin) + bytes.mid(end);
}

// The user's wall clock in the tests: neither UTC nor any zone the fixtures name.
const QTimeZone kUserZone(QByteArrayLiteral("America/Chicago"));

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

// A save under an identifier the file already holds (its request run again, or again after the
// application died before it heard back) writes nothing and gives the event held, in another
// program's file as in one of its own; the event is found by its identifier.
TEST(ICalendarFileStore, AnEventIsSavedOnceUnderItsIdentifier)
{
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("events.ics"));
        if (foreign)
            ASSERT_TRUE(writeFile(path, fixture(QStringLiteral("web-calendar-export.ics"))));
        ICalendarFileStore store(path, kUserZone);
        const int before = static_cast<int>(store.events().value().size());
        EXPECT_FALSE(store.event(draft(QStringLiteral("Lunch")).identifier).value());
        ASSERT_TRUE(store.save(draft(QStringLiteral("Lunch"))).ok());
        const QByteArray once = fileBytes(path);

        CalendarEventDraft again = draft(QStringLiteral("Lunch, said again"));
        again.start = Date(763468200);
        const auto saved = store.save(again);
        ASSERT_TRUE(saved.ok());
        EXPECT_EQ(saved.value().title, QStringLiteral("Lunch"));
        EXPECT_EQ(saved.value().start, Date(763464600));
        EXPECT_EQ(fileBytes(path), once);
        EXPECT_EQ(store.events().value().size(), before + 1);
        const auto found = store.event(draft(QString()).identifier);
        ASSERT_TRUE(found.ok() && found.value());
        EXPECT_EQ(found.value()->title, QStringLiteral("Lunch"));
        EXPECT_FALSE(store.event(QStringLiteral("NO-SUCH-EVENT")).value());
    }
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

// Files as other calendar programs write them: a web calendar's export (CRLF, a VTIMEZONE for
// Europe/Berlin, empty DESCRIPTION and LOCATION, folded lines, a weekly series, an all-day date),
// a desktop client's file (LF only, Asia/Tokyo, X- properties, a VALARM, a VTODO), and a phone's
// and a work suite's calendars in one file (floating time with DURATION, a TZID without VTIMEZONE,
// a Windows zone name defined in the file, empty X- property, ATTENDEE folded mid-address). Each
// reads with its times where the zones put them, and each takes new events, one after another,
// with every byte of the file as it was around them.
TEST(ICalendarFileStore, FilesOtherCalendarProgramsWriteAreReadInTheirZonesAndKeptByteForByte)
{
    struct Expected {
        QString title;
        Date start;
        Date end;
    };
    struct Case {
        const char* file;
        QList<Expected> events;
        bool crlf;
    };
    const Case cases[] = {
        {"web-calendar-export.ics",
         {{QStringLiteral("Dentist"), utc(2026, 3, 12, 8, 30), utc(2026, 3, 12, 9, 30)},
          // Summer time in Berlin: two hours ahead of UTC.
          {QStringLiteral("Choir rehearsal"), utc(2026, 7, 14, 16, 0), utc(2026, 7, 14, 18, 0)},
          // An all-day date is the user's day, from their midnight (Chicago: UTC-5 in April).
          {QStringLiteral("Grandma's birthday"), utc(2026, 4, 1, 5, 0), utc(2026, 4, 2, 5, 0)}},
         true},
        {"desktop-client-lf.ics", {{QStringLiteral("Call with the Osaka office"), utc(2026, 2, 20, 8, 0), utc(2026, 2, 20, 8, 30)}}, false},
        {"two-calendars.ics",
         {// A floating time is the user's wall clock (Chicago: UTC-6 in January).
          {QStringLiteral("Morning run"), utc(2026, 1, 10, 14, 30), utc(2026, 1, 10, 15, 15)},
          {QStringLiteral("Video call with Yuki"), utc(2026, 1, 10, 11, 0), utc(2026, 1, 10, 12, 0)},
          {QStringLiteral("Quarterly planning"), utc(2026, 9, 15, 12, 0), utc(2026, 9, 15, 13, 30)}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray original = fixture(QString::fromLatin1(c.file));
        ASSERT_FALSE(original.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Calendar/Ploxen.ics"));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Calendar"))));
        ASSERT_TRUE(writeFile(path, original));
        ICalendarFileStore store(path, kUserZone);

        const auto read = store.events();
        ASSERT_TRUE(read.ok());
        ASSERT_EQ(read.value().size(), c.events.size());
        for (qsizetype i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(read.value()[i].title, c.events[i].title);
            EXPECT_EQ(read.value()[i].start, c.events[i].start) << c.events[i].title.toStdString();
            EXPECT_EQ(read.value()[i].end, c.events[i].end) << c.events[i].title.toStdString();
        }

        CalendarEventDraft lunch = draft(QStringLiteral("Lunch with Anna"));
        lunch.identifier = QStringLiteral("PLOXEN-LUNCH");
        CalendarEventDraft call = draft(QStringLiteral("Call the plumber"));
        call.identifier = QStringLiteral("PLOXEN-CALL");
        ASSERT_TRUE(store.save(lunch).ok());
        ASSERT_TRUE(store.save(call).ok()) << "the file the store wrote takes the next event";

        const QByteArray after = fileBytes(path);
        // Everything the other program wrote is still there, byte for byte, in its line endings.
        EXPECT_EQ(withoutEvent(withoutEvent(after, "PLOXEN-CALL"), "PLOXEN-LUNCH"), original);
        EXPECT_EQ(after.count('\r'), c.crlf ? after.count('\n') : 0);
        const auto all = store.events();
        ASSERT_TRUE(all.ok());
        ASSERT_EQ(all.value().size(), c.events.size() + 2);
        EXPECT_EQ(all.value()[c.events.size()].title, QStringLiteral("Lunch with Anna"));
        EXPECT_EQ(all.value()[c.events.size()].start, Date(763464600));
        EXPECT_EQ(all.value().last().identifier, QStringLiteral("PLOXEN-CALL"));
    }
}

// A save replaces the file in one step: a new file takes its place (another inode), with the
// permissions the user gave the old one, and a file that would not read leaves the old in place.
TEST(ICalendarFileStore, ASaveReplacesTheFileWholeAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ploxen.ics"));
    ASSERT_TRUE(writeFile(path, fixture(QStringLiteral("desktop-client-lf.ics"))));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ICalendarFileStore store(path, kUserZone);
    ASSERT_TRUE(store.save(draft(QStringLiteral("Lunch"))).ok());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Ploxen.ics")})
        << "no temporary file is left beside it";
}
