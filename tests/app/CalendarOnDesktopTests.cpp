// Calendar events asked for in the assistant chat, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): a signed-in user in Cloud mode (the on-device model off), in Berlin, whose
// calendar file another calendar program wrote, types one request into the chat's composer and
// says another with the held trigger key, reads each card, clicks Run and, the first time, Allow.
// Another user says theirs with the AI-command keys and the agent's keys over the field they work
// in: each request opens the chat with its card, which waits for the user's Run however long they
// read. Judged by what the chat shows, what History says and the calendar file on disk: each event
// at the time said in the user's zone, titled in the user's words, and the other program's file
// kept byte for byte.

#include "platform/ICalendarFileStore.h"
#include "support/BuildPaths.h"
#include "support/EverydayCalendarQuestions.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/KeyboardWalk.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/UiInspectionServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kCalendarTab{QStringLiteral("page tab"), QStringLiteral("push button")};
const QStringList kCalendarButton{QStringLiteral("push button")};
const QStringList kCalendarField{QStringLiteral("text"), QStringLiteral("entry")};
const QByteArray kCalendarZone = "Europe/Berlin";
const QString kCalendarWindow = QStringLiteral("Ploxen");
// How long a user reads a card or a question before clicking.
constexpr auto kCalendarReadingTime = 8s;
// How long one who said a request with the keys takes to turn to the chat and read its card.
constexpr auto kCalendarTurningTime = 20s;

QByteArray calendarFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CalendarOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        socket_ = desktop_.workPath(QStringLiteral("ui.sock"));
        desktop_.environment().insert(kUiInspectionSocketVariable, socket_);
        desktop_.environment().insert(QStringLiteral("TZ"), QString::fromLatin1(kCalendarZone));
        // The application's data folder: the desktop's XDG data home, else ~/.local/share.
        const QString home = desktop_.environment().value(QStringLiteral("HOME"));
        const QString data = desktop_.environment().value(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        calendarPath_ = data + QStringLiteral("/Ploxen/Calendar/Ploxen.ics");
        // The calendar file as another calendar program wrote it: several events, empty texts,
        // a VTIMEZONE, an all-day date.
        foreign_ = calendarFileBytes(test::fixturesFolder() + QStringLiteral("/calendar/web-calendar-export.ics"));
        ASSERT_FALSE(foreign_.isEmpty());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(calendarPath_).absolutePath()));
        QFile file(calendarPath_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(foreign_) == foreign_.size());
        file.close();
        ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
        // Cloud mode: the user turned the on-device model off, so the cloud model answers the chat.
        ASSERT_TRUE(desktop_.setPreference(QStringLiteral("useLocalLLM"), QStringLiteral("bool"), false)) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    }

    // The chat, as the user opens it: Settings... in the tray menu, then the Assistant page.
    bool openTheChat()
    {
        return desktop_.chooseTrayMenuItem(QStringLiteral("Settings..."))
               && desktop_.clickOwnElement(kCalendarTab, QStringLiteral("Assistant"), 20s);
    }

    // The texts of History's entries, newest first, as stored for the next launch.
    QStringList historyTexts() const
    {
        QStringList texts;
        for (const QJsonObject& entry : desktop_.historyEntries())
            texts << entry.value(QStringLiteral("text")).toString();
        return texts;
    }

    // The lines of the event the file calls `title`, as written.
    QList<QByteArray> storedEventLines(const QString& title) const
    {
        QList<QByteArray> event;
        bool inside = false;
        for (const QByteArray& line : calendarFileBytes(calendarPath_).split('\n')) {
            const QByteArray bare = line.trimmed();
            if (bare == "BEGIN:VEVENT")
                inside = true, event.clear();
            if (inside)
                event << bare;
            if (bare == "END:VEVENT") {
                inside = false;
                if (event.contains("SUMMARY:" + title.toUtf8()))
                    return event;
            }
        }
        return {};
    }

    // The DTSTART line of an event at `wallClock` in the user's zone, as the calendar writes it.
    static QByteArray startLine(const QDateTime& wallClock)
    {
        return "DTSTART:" + wallClock.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    }

    std::string log() const { return desktop_.logText().toStdString(); }

    // Every text the application's windows show, one per line.
    QString texts() const
    {
        const auto snapshot = test::UiSnapshot::describe(socket_);
        QStringList shown;
        for (const test::UiWindow& window : snapshot ? snapshot->windows : QList<test::UiWindow>{}) {
            for (const test::UiItem& item : window.items) {
                if (!item.text.isEmpty() && window.shows(item))
                    shown.append(item.text);
            }
        }
        return shown.join(QLatin1Char('\n'));
    }

    // Clicks into the chat's composer (whatever its placeholder calls the assistant).
    bool clickComposer()
    {
        QString name;
        test::waitUntil([&] {
            for (const QString& field : desktop_.ownElementNames(kCalendarField)) {
                if (field.startsWith(QStringLiteral("Ask ")))
                    name = field;
            }
            return !name.isEmpty();
        }, 20s);
        // The click brings the main window to the front: keys and speech go to it from then on.
        return !name.isEmpty() && desktop_.clickOwnElement(kCalendarField, name, 20s)
               && test::waitUntil([&] { return desktop_.activeWindowTitle() == kCalendarWindow && desktop_.ownActiveWindows().contains(kCalendarWindow); }, 20s);
    }

    // Sends what the composer holds with Return: true once the chat shows `shown` more often than
    // the `before` times it did before the request was typed or said.
    bool send(const QString& shown, qsizetype before)
    {
        return desktop_.pressKey(QStringLiteral("Return")) && test::waitUntil([&] { return texts().count(shown) > before; }, 30s);
    }

    // Typed into the chat's composer and sent: true once the chat shows it.
    bool askInTheChat(const QString& typed)
    {
        const qsizetype before = texts().count(typed);
        return clickComposer() && desktop_.typeText(typed) && send(typed, before);
    }

    // The events of the file called `title`.
    qsizetype storedCount(const QString& title) const
    {
        const QList<CalendarEventDraft> events = storedEvents();
        return std::count_if(events.begin(), events.end(), [&](const CalendarEventDraft& event) { return event.title == title; });
    }

    // Types into the card's "Adjust request" field at a human pace, all of what it held replaced.
    bool typeAdjustment(const QString& words)
    {
        return desktop_.clickOwnElement(kCalendarField, QStringLiteral("Adjust request"), 20s) && desktop_.pressKey(QStringLiteral("ctrl+a"))
               && desktop_.typeText(words);
    }

    // The card the request made: read for a while, then Run.
    ::testing::AssertionResult readTheCardAndRun(const QString& details)
    {
        if (!test::waitUntil([&] { return desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 30s))
            return ::testing::AssertionFailure() << "no card to run\n" << texts().toStdString() << "\n" << log();
        if (!texts().contains(details))
            return ::testing::AssertionFailure() << "the card does not say " << details.toStdString() << "\n" << texts().toStdString();
        test::pauseFor(kCalendarReadingTime);
        if (!desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Run")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The first event asks whether Ploxen may write to the calendar: the user reads the question
    // and allows; nothing is written while it waits.
    ::testing::AssertionResult readAndAllow()
    {
        const QByteArray before = calendarFileBytes(calendarPath_);
        if (!test::waitUntil([&] { return desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Allow")).has_value(); }, 30s))
            return ::testing::AssertionFailure() << "no question to allow\n" << texts().toStdString() << "\n" << log();
        test::pauseFor(kCalendarReadingTime);
        if (calendarFileBytes(calendarPath_) != before)
            return ::testing::AssertionFailure() << "the calendar was written before it was allowed";
        if (!desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Allow")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The first card of the session, said with the keys: the user turns to the chat and reads it,
    // clicks Run, then allows the calendar; true once the chat says the event was created, nothing
    // written before the clicks.
    ::testing::AssertionResult turnToTheFirstCardRunAndAllow()
    {
        test::pauseFor(kCalendarTurningTime);
        if (calendarFileBytes(calendarPath_) != foreign_)
            return ::testing::AssertionFailure() << "the calendar was written before the user's click";
        if (!desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Run")))
            return ::testing::AssertionFailure() << desktop_.error().toStdString();
        if (::testing::AssertionResult allowed = readAndAllow(); !allowed)
            return allowed;
        if (!test::waitUntil([&] { return texts().contains(QStringLiteral("Calendar event created for ")); }, 30s))
            return ::testing::AssertionFailure() << "no event created\n" << texts().toStdString() << "\n" << log();
        return ::testing::AssertionSuccess();
    }

    // The calendar's events as the file holds them, read in the user's zone.
    QList<CalendarEventDraft> storedEvents() const
    {
        const auto events = ICalendarFileStore(calendarPath_, QTimeZone(kCalendarZone)).events();
        return events.ok() ? events.value() : QList<CalendarEventDraft>{};
    }

    std::optional<CalendarEventDraft> storedEvent(const QString& title) const
    {
        for (const CalendarEventDraft& event : storedEvents()) {
            if (event.title == title)
                return event;
        }
        return std::nullopt;
    }

    // The wall-clock time of `date` in the user's zone.
    static QDateTime wallClock(Date date) { return date.toDateTime().toTimeZone(QTimeZone(kCalendarZone)); }

    test::PloxenOnDesktop desktop_;
    QString socket_;
    QString calendarPath_;
    QByteArray foreign_;
};

}  // namespace

TEST_F(CalendarOnDesktop, AnEventTypedAndOneSaidInTheChatLandAtTheTimesSaidAfterTheUsersClicks)
{
    const QTimeZone berlin(kCalendarZone);
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(berlin).date();

    ASSERT_TRUE(openTheChat()) << desktop_.error().toStdString();
    // Typed: a plain request, the time inside the words.
    const QString typed = QStringLiteral("add lunch with Anna tomorrow at noon to my calendar");
    ASSERT_TRUE(clickComposer()) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.typeText(typed)) << desktop_.error().toStdString();
    ASSERT_TRUE(send(typed, 0)) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(readTheCardAndRun(QStringLiteral("lunch with Anna \u2014 ")));
    EXPECT_FALSE(texts().contains(QStringLiteral("assistant is unavailable"))) << texts().toStdString();
    EXPECT_EQ(storedEvents().size(), 3) << "nothing is written before the calendar is allowed";

    // The first event asks whether Ploxen may write to the calendar; the user reads it and allows.
    ASSERT_TRUE(readAndAllow());
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("Calendar event created for ")); }, 30s))
        << texts().toStdString() << "\n" << log();

    const std::optional<CalendarEventDraft> lunch = storedEvent(QStringLiteral("lunch with Anna"));
    ASSERT_TRUE(lunch) << calendarFileBytes(calendarPath_).toStdString() << texts().toStdString() << "\n" << log();
    EXPECT_EQ(wallClock(lunch->start), QDateTime(today.addDays(1), QTime(12, 0), berlin)) << wallClock(lunch->start).toString().toStdString();
    const QByteArray afterLunch = calendarFileBytes(calendarPath_);
    EXPECT_TRUE(afterLunch.contains("SUMMARY:lunch with Anna\r\n")) << afterLunch.toStdString();
    EXPECT_TRUE(afterLunch.startsWith(foreign_.left(foreign_.lastIndexOf("END:VCALENDAR"))))
        << "the other program's calendar is kept byte for byte\n" << afterLunch.toStdString();

    // Said with the held key into the composer: another wording, a weekday and a clock time.
    const QString said = QStringLiteral("Could you put dinner with Sam in my calendar on Friday at 7 pm?");
    const QString sam = QStringLiteral("Could you put dinner with Sam in my calendar on Friday at 7 pm?");
    const qsizetype before = texts().count(sam);
    ASSERT_TRUE(clickComposer()) << desktop_.error().toStdString() << " active: " << desktop_.activeWindowTitle().toStdString() << " own: "
                                 << desktop_.ownActiveWindows().join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(desktop_.sayAsDictationWhereFocused(said)) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return texts().count(sam) > before; }, 30s))
        << "the dictation did not reach the composer\n" << texts().toStdString() << "\n" << log();
    test::pauseFor(2s);
    // Sent: the chat shows it once, the composer is empty again.
    ASSERT_TRUE(desktop_.pressKey(QStringLiteral("Return"))) << desktop_.error().toStdString();
    ASSERT_TRUE(readTheCardAndRun(QStringLiteral("dinner with Sam \u2014 ")));
    // Allowed once: not asked again.
    ASSERT_TRUE(test::waitUntil([&] { return texts().count(QStringLiteral("Calendar event created for ")) >= 2; }, 30s))
        << texts().toStdString() << "\n" << log();
    EXPECT_FALSE(desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Allow")).has_value());

    const std::optional<CalendarEventDraft> dinner = storedEvent(QStringLiteral("dinner with Sam"));
    ASSERT_TRUE(dinner) << calendarFileBytes(calendarPath_).toStdString();
    const int daysToFriday = (Qt::Friday - today.dayOfWeek() + 7) % 7;
    EXPECT_EQ(wallClock(dinner->start), QDateTime(today.addDays(daysToFriday == 0 ? 7 : daysToFriday), QTime(19, 0), berlin))
        << wallClock(dinner->start).toString().toStdString();
    EXPECT_EQ(storedEvents().size(), 5);
    for (const QByteArray& line : calendarFileBytes(calendarPath_).split('\n')) {
        if (line.startsWith("SUMMARY:"))
            EXPECT_FALSE(line.contains("  ")) << "a doubled blank in " << line.toStdString();
    }
    ASSERT_TRUE(desktop_.stopPloxen());
}

// Typed into the chat at a person's pace as people ask for it, a reminder in the calendar ("I need
// a reminder in my calendar: ..."), with the event before the request too ("... on Friday at 3
// pm. Can you put a reminder in my calendar"), is a calendar card: the event in the user's words
// without the asking, at the day and time said; no search of notes and reminders answers it and no
// shopping reminder is offered. Run and Allow write each at its time in the user's zone.
TEST_F(CalendarOnDesktop, AReminderAskedForInTheCalendarIsACardOfTheEventAtTheTimeSaid)
{
    const QTimeZone berlin(kCalendarZone);
    struct Asked {
        QString typed;
        QString title;
        EverydayCalendarQuestions::SaidTime when;
    };
    using D = EverydayCalendarQuestions::SaidTime::Day;
    const QList<Asked> asked{
        {QStringLiteral("I need a reminder in my calendar: the choir concert at the town hall on the 14th at 7 in the evening"),
         QStringLiteral("the choir concert at the town hall"), {D::dayOfMonth, 14, QTime(19, 0)}},
        {QStringLiteral("Bike repair at the shop on Friday at 3 pm. Can you put a reminder in my calendar?"), QStringLiteral("Bike repair at the shop"),
         {D::weekday, Qt::Friday, QTime(15, 0)}},
    };
    ASSERT_TRUE(openTheChat()) << desktop_.error().toStdString();
    bool allowed = false;
    for (const Asked& a : asked) {
        SCOPED_TRACE(a.typed.toStdString());
        const qsizetype created = texts().count(QStringLiteral("Calendar event created for "));
        const QDateTime typedAt = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(askInTheChat(a.typed)) << texts().toStdString() << "\n" << log();
        ASSERT_TRUE(readTheCardAndRun(a.title + QStringLiteral(" \u2014 ")));
        for (const char* untrue : {"couldn\u2019t find any", "shopping reminder", "reminders about"})
            EXPECT_FALSE(texts().contains(QString::fromUtf8(untrue))) << untrue << "\n" << texts().toStdString();
        if (!allowed) {
            ASSERT_TRUE(readAndAllow());
            allowed = true;
        }
        ASSERT_TRUE(test::waitUntil([&] { return texts().count(QStringLiteral("Calendar event created for ")) > created; }, 30s))
            << texts().toStdString() << "\n" << log();
        const std::optional<CalendarEventDraft> event = storedEvent(a.title);
        ASSERT_TRUE(event) << calendarFileBytes(calendarPath_).toStdString() << "\n" << log();
        EXPECT_EQ(wallClock(event->start), a.when.after(typedAt, berlin)) << wallClock(event->start).toString().toStdString();
    }
    EXPECT_EQ(storedEvents().size(), 3 + asked.size());
    EXPECT_TRUE(calendarFileBytes(calendarPath_).startsWith(foreign_.left(foreign_.lastIndexOf("END:VCALENDAR"))))
        << "the other program's calendar is kept byte for byte";
    ASSERT_TRUE(desktop_.stopPloxen());
}

// A calendar request that names the entry first and no verb, as people say it in a hurry, is the
// calendar's card on every road: said with the held AI-command keys over the field the user works
// in, and typed into the chat at a person's pace. No reminder of Ploxen's is made of it; the user's
// Run and Allow write each event at the time said, in the user's zone, in their words.
TEST_F(CalendarOnDesktop, AnEntryNamedFirstWithNoVerbIsACardOnTheKeysAndInTheChatAndLandsAtTheTimeSaid)
{
    const QTimeZone berlin(kCalendarZone);
    using D = EverydayCalendarQuestions::SaidTime::Day;
    const QDateTime saidAt = QDateTime::currentDateTimeUtc();
    const QString spoken = QStringLiteral("Um, an appointment in my diary for the optician on Monday at 11 am");
    ASSERT_TRUE(desktop_.sayAsAiCommand(spoken)) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("the optician \u2014 "))
                                             && desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 30s))
        << "no card came up\n" << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(turnToTheFirstCardRunAndAllow());
    const QList<QByteArray> optician = storedEventLines(QStringLiteral("the optician"));
    const QDateTime opticianAt = EverydayCalendarQuestions::SaidTime{D::weekday, Qt::Monday, QTime(11, 0)}.after(saidAt, berlin);
    ASSERT_FALSE(optician.isEmpty()) << calendarFileBytes(calendarPath_).toStdString() << "\n" << log();
    EXPECT_TRUE(optician.contains(startLine(opticianAt))) << startLine(opticianAt).toStdString() << " in\n" << optician.join('\n').toStdString();

    // Typed into the chat: the calendar named first, then the entry.
    const qsizetype created = texts().count(QStringLiteral("Calendar event created for "));
    const QDateTime typedAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(askInTheChat(QStringLiteral("calendar entry for the piano lesson on Thursday at 4 pm"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(readTheCardAndRun(QStringLiteral("the piano lesson \u2014 ")));
    ASSERT_TRUE(test::waitUntil([&] { return texts().count(QStringLiteral("Calendar event created for ")) > created; }, 30s))
        << texts().toStdString() << "\n" << log();
    const std::optional<CalendarEventDraft> lesson = storedEvent(QStringLiteral("the piano lesson"));
    ASSERT_TRUE(lesson) << calendarFileBytes(calendarPath_).toStdString() << "\n" << log();
    EXPECT_EQ(wallClock(lesson->start), (EverydayCalendarQuestions::SaidTime{D::weekday, Qt::Thursday, QTime(16, 0)}.after(typedAt, berlin)))
        << wallClock(lesson->start).toString().toStdString();

    EXPECT_EQ(storedEvents().size(), 5);
    EXPECT_TRUE(calendarFileBytes(calendarPath_).startsWith(foreign_.left(foreign_.lastIndexOf("END:VCALENDAR"))))
        << "the other program's calendar is kept byte for byte";
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("intent=set_reminder"))) << log();
    EXPECT_FALSE(texts().contains(QStringLiteral("Reminder created"))) << texts().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// An entry named by what it is for before its noun ("<who> appointment in my diary ...", "<what>
// meeting in my calendar ...") is the calendar's card, said with the held AI-command keys and typed
// into the chat alike: no answer of the chat model stands for it, and the user's Run and Allow write
// each at the time said, in the user's zone, the appointment or meeting keeping its noun.
TEST_F(CalendarOnDesktop, AnEntryNamedByWhatItIsForIsACardOnTheKeysAndInTheChatAndLandsAtTheTimeSaid)
{
    const QTimeZone berlin(kCalendarZone);
    using D = EverydayCalendarQuestions::SaidTime::Day;
    const QDateTime saidAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("er, chiropractor appointment in my diary on Friday at 9:30 am")))
        << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("chiropractor appointment \u2014 "))
                                             && desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 30s))
        << "no card came up\n" << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(turnToTheFirstCardRunAndAllow());
    const std::optional<CalendarEventDraft> appointment = storedEvent(QStringLiteral("chiropractor appointment"));
    ASSERT_TRUE(appointment) << calendarFileBytes(calendarPath_).toStdString() << "\n" << log();
    EXPECT_EQ(wallClock(appointment->start), (EverydayCalendarQuestions::SaidTime{D::weekday, Qt::Friday, QTime(9, 30)}.after(saidAt, berlin)))
        << wallClock(appointment->start).toString().toStdString();

    const qsizetype created = texts().count(QStringLiteral("Calendar event created for "));
    const QDateTime typedAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(askInTheChat(QStringLiteral("residents association meeting in the calendar on the 17th at 7 pm"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(readTheCardAndRun(QStringLiteral("residents association meeting \u2014 ")));
    ASSERT_TRUE(test::waitUntil([&] { return texts().count(QStringLiteral("Calendar event created for ")) > created; }, 30s))
        << texts().toStdString() << "\n" << log();
    const std::optional<CalendarEventDraft> meeting = storedEvent(QStringLiteral("residents association meeting"));
    ASSERT_TRUE(meeting) << calendarFileBytes(calendarPath_).toStdString() << "\n" << log();
    EXPECT_EQ(wallClock(meeting->start), (EverydayCalendarQuestions::SaidTime{D::dayOfMonth, 17, QTime(19, 0)}.after(typedAt, berlin)))
        << wallClock(meeting->start).toString().toStdString();

    EXPECT_EQ(storedEvents().size(), 5);
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("General assistant request"))) << log();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("intent=set_reminder"))) << log();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// An entry called whatever it is called, with whatever follows its name ("piano lesson with Mrs.
// Clark ...", "a reservation at Luigi's ..."), is the calendar's card, said with the held AI-command
// keys and typed into the chat alike, and the user's Run and Allow write each at the time said. A
// question only the model answers, typed beside them, is answered by the cloud model of this
// user's Cloud mode: no reply blames a local model the user does not use.
TEST_F(CalendarOnDesktop, AnEntryCalledWhateverItIsIsACardOnTheKeysAndInTheChatAndNoReplyBlamesALocalModel)
{
    const QTimeZone berlin(kCalendarZone);
    using D = EverydayCalendarQuestions::SaidTime::Day;
    const QDateTime saidAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("Um, piano lesson with Mrs. Clark in my calendar on Monday at 4 pm")))
        << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("piano lesson with Mrs. Clark \u2014 "))
                                             && desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 30s))
        << "no card came up\n" << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(turnToTheFirstCardRunAndAllow());
    const std::optional<CalendarEventDraft> lesson = storedEvent(QStringLiteral("piano lesson with Mrs. Clark"));
    ASSERT_TRUE(lesson) << calendarFileBytes(calendarPath_).toStdString() << "\n" << log();
    EXPECT_EQ(wallClock(lesson->start), (EverydayCalendarQuestions::SaidTime{D::weekday, Qt::Monday, QTime(16, 0)}.after(saidAt, berlin)))
        << wallClock(lesson->start).toString().toStdString();

    const qsizetype created = texts().count(QStringLiteral("Calendar event created for "));
    const QDateTime typedAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(askInTheChat(QStringLiteral("a reservation at Luigi's in my diary on Saturday at 8 pm"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(readTheCardAndRun(QStringLiteral("reservation at Luigi's \u2014 ")));
    ASSERT_TRUE(test::waitUntil([&] { return texts().count(QStringLiteral("Calendar event created for ")) > created; }, 30s))
        << texts().toStdString() << "\n" << log();
    const std::optional<CalendarEventDraft> reservation = storedEvent(QStringLiteral("reservation at Luigi's"));
    ASSERT_TRUE(reservation) << calendarFileBytes(calendarPath_).toStdString() << "\n" << log();
    EXPECT_EQ(wallClock(reservation->start), (EverydayCalendarQuestions::SaidTime{D::weekday, Qt::Saturday, QTime(20, 0)}.after(typedAt, berlin)))
        << wallClock(reservation->start).toString().toStdString();

    const QString modelSays = QStringLiteral("Shopping lists are not something I keep yet.");
    desktop_.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(modelSays)});
    const QString asked = QStringLiteral("add stamps to my shopping list");
    ASSERT_TRUE(askInTheChat(asked)) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return texts().mid(texts().lastIndexOf(asked)).contains(modelSays); }, 60s))
        << texts().toStdString() << "\n" << log();
    EXPECT_FALSE(texts().contains(QStringLiteral("local assistant is unavailable"))) << texts().toStdString();
    EXPECT_FALSE(texts().contains(QStringLiteral("check the local model"))) << texts().toStdString();
    EXPECT_EQ(storedEvents().size(), 5);
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("intent=set_reminder"))) << log();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// Said with the held AI-command keys over the field the user types in: no answer is looked up; the
// chat opens with the request and its card, and nothing is written while the user turns to it and
// reads (20 s). Their Run and Allow write the event at the time said, in the user's zone, in their
// words; History says first that it waits in the chat, then that it was created. The same with the
// agent's keys, whose runtime writes no calendar: the request is not lost, nothing says it is done
// before the click, and the card's Run writes it.
TEST_F(CalendarOnDesktop, AnEventSaidWithTheAICommandAndTheAgentKeysWaitsForTheUsersRunAndLandsAtTheTimeSaid)
{
    const QTimeZone berlin(kCalendarZone);
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(berlin).date();

    const QString lunchSaid = QStringLiteral("Can you add lunch with Anna tomorrow at noon to my calendar, please?");
    ASSERT_TRUE(desktop_.sayAsAiCommand(lunchSaid)) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 30s))
        << "no card came up\n" << texts().toStdString() << "\n" << log();
    // The card can show a moment before the chat lays out the request above it.
    EXPECT_TRUE(test::waitUntil([&] { return texts().contains(lunchSaid); }, 10s)) << "the chat holds the request as said\n" << texts().toStdString();
    EXPECT_TRUE(texts().contains(QStringLiteral("lunch with Anna \u2014 "))) << texts().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return historyTexts().value(0).startsWith(QStringLiteral("Calendar event to confirm in the chat: lunch with Anna \u2014 ")); }, 10s))
        << historyTexts().join(QStringLiteral(" | ")).toStdString();
    // No answer was looked up for it, and nothing was typed where the user works.
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("universal fallback"))) << log();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("General assistant request"))) << log();
    EXPECT_TRUE(desktop_.fieldText().isEmpty()) << desktop_.fieldText().toStdString();

    // The user turns to the chat and reads the card: nothing lands before their click.
    ASSERT_TRUE(turnToTheFirstCardRunAndAllow());

    const QDateTime lunchAt(today.addDays(1), QTime(12, 0), berlin);
    const QList<QByteArray> lunch = storedEventLines(QStringLiteral("lunch with Anna"));
    ASSERT_FALSE(lunch.isEmpty()) << calendarFileBytes(calendarPath_).toStdString() << "\n" << log();
    EXPECT_TRUE(lunch.contains(startLine(lunchAt))) << startLine(lunchAt).toStdString() << " in\n" << lunch.join('\n').toStdString();
    EXPECT_TRUE(calendarFileBytes(calendarPath_).startsWith(foreign_.left(foreign_.lastIndexOf("END:VCALENDAR"))))
        << "the other program's calendar is kept byte for byte";
    EXPECT_TRUE(test::waitUntil([&] { return historyTexts().value(0).startsWith(QStringLiteral("lunch with Anna: Calendar event created for ")); }, 10s))
        << historyTexts().join(QStringLiteral(" | ")).toStdString();

    // The agent's keys, another wording, a weekday and a bare hour of the working day.
    const QString callSaid = QStringLiteral("um, could you schedule a call with Bob on Friday at 3");
    const qsizetype createdBefore = texts().count(QStringLiteral("Calendar event created for "));
    ASSERT_TRUE(desktop_.sayAsAgentCommand(callSaid)) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("call with Bob \u2014 ")) && desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 30s))
        << "the agent's keys lost the request\n" << texts().toStdString() << "\n" << log();
    EXPECT_FALSE(desktop_.logText().contains(QStringLiteral("Agent command mode - running foreground coordinator"))) << log();
    test::pauseFor(kCalendarTurningTime);
    EXPECT_TRUE(storedEventLines(QStringLiteral("call with Bob")).isEmpty()) << "written before the user's click";
    EXPECT_EQ(texts().count(QStringLiteral("Calendar event created for ")), createdBefore) << texts().toStdString();
    ASSERT_TRUE(desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
    // Allowed once: not asked again.
    ASSERT_TRUE(test::waitUntil([&] { return texts().count(QStringLiteral("Calendar event created for ")) > createdBefore; }, 30s))
        << texts().toStdString() << "\n" << log();
    EXPECT_FALSE(desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Allow")).has_value());

    const int daysToFriday = (Qt::Friday - today.dayOfWeek() + 7) % 7;
    const QDateTime callAt(today.addDays(daysToFriday == 0 ? 7 : daysToFriday), QTime(15, 0), berlin);
    const QList<QByteArray> call = storedEventLines(QStringLiteral("call with Bob"));
    ASSERT_FALSE(call.isEmpty()) << calendarFileBytes(calendarPath_).toStdString();
    EXPECT_TRUE(call.contains(startLine(callAt))) << startLine(callAt).toStdString() << " in\n" << call.join('\n').toStdString();
    EXPECT_EQ(storedEvents().size(), 5);
    EXPECT_TRUE(test::waitUntil([&] { return historyTexts().value(0).startsWith(QStringLiteral("call with Bob: Calendar event created for ")); }, 10s))
        << historyTexts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The user selects what they wrote in the field they work in and says, with the AI-command keys,
// to add it to the calendar: the chat opens with a card of the event the selection names, its
// title and time; nothing is written before their Run (and, the first time, Allow); the event
// lands at the time the selection says, in the user's zone, in its words; and the selected text
// stays in the field as it was.
TEST_F(CalendarOnDesktop, ASelectedEventSaidWithTheAICommandKeysLandsAtTheTimeItSaysAndTheSelectionStays)
{
    const QTimeZone berlin(kCalendarZone);
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(berlin).date();
    // A weekday named is the coming one, never today.
    const auto coming = [&](int weekday) {
        const int ahead = (weekday - today.dayOfWeek() + 7) % 7;
        return today.addDays(ahead == 0 ? 7 : ahead);
    };
    struct Case {
        // What the field holds before the selection, which is the rest of its text.
        QString before;
        QString selected;
        QString said;
        QString title;
        QDateTime at;
    };
    const QList<Case> cases{
        {QString(), QStringLiteral("Dentist appointment on Tuesday at 10:30"), QStringLiteral("add this to my calendar"),
         QStringLiteral("Dentist appointment"), QDateTime(coming(Qt::Tuesday), QTime(10, 30), berlin)},
        {QStringLiteral("Ask Marta about the slides. "), QStringLiteral("Team lunch Friday 12:30 at Luigi's"), QStringLiteral("Hey Ploxen, could you put this in my calendar?"),
         QStringLiteral("Team lunch at Luigi's"), QDateTime(coming(Qt::Friday), QTime(12, 30), berlin)},
        {QString(), QStringLiteral("Call the landlord tomorrow at 9 am"), QStringLiteral("Add that to my calendar please"),
         QStringLiteral("Call the landlord"), QDateTime(today.addDays(1), QTime(9, 0), berlin)},
    };
    const auto created = [&] { return texts().count(QStringLiteral("Calendar event created for ")); };
    bool allowed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString() + " over " + c.selected.toStdString());
        const QString field = c.before + c.selected;
        ASSERT_TRUE(desktop_.focusTarget() && desktop_.clearField() && desktop_.typeText(field)
                    && test::waitUntil([&] { return desktop_.fieldText() == field; }, 10s))
            << desktop_.error().toStdString() << desktop_.fieldText().toStdString();
        // All of it, or the event at its end, letter by letter back from the caret.
        if (c.before.isEmpty())
            ASSERT_TRUE(desktop_.pressKey(QStringLiteral("ctrl+a"))) << desktop_.error().toStdString();
        for (qsizetype i = 0; !c.before.isEmpty() && i < c.selected.size(); ++i)
            ASSERT_TRUE(desktop_.pressKey(QStringLiteral("shift+Left"))) << desktop_.error().toStdString();
        const QByteArray written = calendarFileBytes(calendarPath_);
        const qsizetype createdBefore = created();
        ASSERT_TRUE(desktop_.sayAsAiCommand(c.said)) << desktop_.error().toStdString() << log();
        ASSERT_TRUE(test::waitUntil([&] { return texts().contains(c.title + QStringLiteral(" \u2014 "))
                                                 && desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 30s))
            << "no card of the selected event\n" << texts().toStdString() << "\n" << log();
        EXPECT_TRUE(test::waitUntil([&] { return texts().contains(c.said); }, 10s)) << "the chat holds the request as said\n" << texts().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return historyTexts().value(0).startsWith(QStringLiteral("Calendar event to confirm in the chat: ") + c.title + QStringLiteral(" \u2014 ")); }, 10s))
            << historyTexts().join(QStringLiteral(" | ")).toStdString();

        // The user reads the card: nothing lands before the click, and the field is as they left it.
        test::pauseFor(kCalendarReadingTime);
        EXPECT_EQ(calendarFileBytes(calendarPath_), written) << "the calendar was written before the user's click";
        EXPECT_EQ(desktop_.fieldText(), field) << log();
        ASSERT_TRUE(desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
        if (!allowed) {
            ASSERT_TRUE(readAndAllow());
            allowed = true;
        }
        ASSERT_TRUE(test::waitUntil([&] { return created() > createdBefore; }, 30s)) << texts().toStdString() << "\n" << log();
        EXPECT_FALSE(desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Allow")).has_value()) << "asked to allow again";

        const QList<QByteArray> event = storedEventLines(c.title);
        ASSERT_FALSE(event.isEmpty()) << calendarFileBytes(calendarPath_).toStdString() << "\n" << log();
        EXPECT_TRUE(event.contains(startLine(c.at))) << startLine(c.at).toStdString() << " in\n" << event.join('\n').toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return historyTexts().value(0).startsWith(c.title + QStringLiteral(": Calendar event created for ")); }, 10s))
            << historyTexts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(desktop_.fieldText(), field) << log();
    }
    EXPECT_EQ(storedEvents().size(), 3 + cases.size());
    EXPECT_TRUE(calendarFileBytes(calendarPath_).startsWith(foreign_.left(foreign_.lastIndexOf("END:VCALENDAR"))))
        << "the other program's calendar is kept byte for byte";
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The user says a calendar request, reads its card in the chat and dismisses it: nothing is written,
// and History's entry for the request says it was not added, with what the card said.
TEST_F(CalendarOnDesktop, ADismissedCardWritesNothingAndHistorySaysTheEventWasNotAdded)
{
    const QString said = QStringLiteral("Could you add dinner with Sam on Friday at 7 pm to my calendar?");
    ASSERT_TRUE(desktop_.sayAsAiCommand(said)) << desktop_.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("dinner with Sam \u2014 "))
                                             && desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Dismiss")).has_value(); }, 30s))
        << "no card came up\n" << texts().toStdString() << "\n" << log();
    QString details;
    for (const QString& text : texts().split(QLatin1Char('\n'))) {
        if (text.startsWith(QStringLiteral("dinner with Sam \u2014 ")))
            details = text;
    }
    ASSERT_FALSE(details.isEmpty()) << texts().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return historyTexts().value(0) == QStringLiteral("Calendar event to confirm in the chat: ") + details; }, 10s))
        << historyTexts().join(QStringLiteral(" | ")).toStdString();
    // The card puts an event in the calendar, and says so.
    EXPECT_TRUE(texts().contains(QStringLiteral("Create calendar event"))) << texts().toStdString();
    EXPECT_FALSE(texts().contains(QStringLiteral("Create calendar task"))) << texts().toStdString();

    // The user turns to the chat and reads the card for a while before dismissing it.
    test::pauseFor(kCalendarTurningTime);
    ASSERT_TRUE(desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Dismiss"))) << desktop_.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return historyTexts().value(0) == QStringLiteral("Calendar event not added (dismissed in the chat): ") + details; }, 10s))
        << historyTexts().join(QStringLiteral(" | ")).toStdString() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 10s))
        << "the card still offers to run\n" << texts().toStdString();
    // Nor does the reply that brought it.
    EXPECT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("You dismissed this draft: Create calendar event.")); }, 10s))
        << texts().toStdString();
    EXPECT_FALSE(texts().contains(QStringLiteral("Draft ready to run."))) << texts().toStdString();
    EXPECT_FALSE(desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Allow")).has_value());
    EXPECT_FALSE(texts().contains(QStringLiteral("Calendar event created for "))) << texts().toStdString();
    EXPECT_EQ(calendarFileBytes(calendarPath_), foreign_) << "a dismissed card wrote to the calendar";
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The user runs a calendar card and allows the calendar; Ploxen dies outright (SIGKILL) the moment
// the event lands in the calendar file, before the chat could keep the card's outcome. Launched
// again, the chat says the event was created and offers no Run for it, however long the user
// reads, and the file holds the event once, the other program's events as they were.
TEST_F(CalendarOnDesktop, AnEventSavedJustBeforeTheApplicationDiesIsDoneAfterTheRelaunchAndStoredOnce)
{
    const QString dinner = QStringLiteral("dinner with Sam");
    ASSERT_TRUE(openTheChat()) << desktop_.error().toStdString();
    ASSERT_TRUE(askInTheChat(QStringLiteral("add dinner with Sam on Friday at 7 pm to my calendar"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(readTheCardAndRun(dinner + QStringLiteral(" \u2014 ")));
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Allow")).has_value(); }, 30s))
        << texts().toStdString() << "\n" << log();
    test::pauseFor(kCalendarReadingTime);
    ASSERT_TRUE(desktop_.killPloxenWhenChanged(
        calendarPath_, [&] { return desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Allow")); }, 30s))
        << desktop_.error().toStdString() << "\n" << log();
    ASSERT_EQ(storedCount(dinner), 1) << calendarFileBytes(calendarPath_).toStdString();
    EXPECT_EQ(storedEvents().size(), 4);

    ASSERT_TRUE(desktop_.startPloxen()) << desktop_.error().toStdString();
    ASSERT_TRUE(openTheChat()) << desktop_.error().toStdString() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("Calendar event created for ")); }, 30s))
        << "the card's outcome was not kept\n" << texts().toStdString() << "\n" << log();
    test::pauseFor(kCalendarReadingTime);
    EXPECT_FALSE(desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value())
        << "the card is offered again\n" << texts().toStdString();
    EXPECT_EQ(storedCount(dinner), 1) << calendarFileBytes(calendarPath_).toStdString();
    EXPECT_EQ(storedEvents().size(), 4);
    EXPECT_TRUE(calendarFileBytes(calendarPath_).startsWith(foreign_.left(foreign_.lastIndexOf("END:VCALENDAR"))))
        << "the other program's calendar is kept byte for byte";
    ASSERT_TRUE(desktop_.stopPloxen());
}

// What the user types into a card's "Adjust request" field changes the event before anything is
// written: "at 5 pm instead" and Run store it at 5 pm on the day the card said, and the chat says
// what changed. Words that name no change run nothing and say so, and the field keeps them; the
// user then types another change, chooses "Apply edit" and sends what it writes into the composer:
// the card itself changes, nothing is written until the Run, and the Run stores the changed event.
TEST_F(CalendarOnDesktop, AnAdjustmentTypedIntoTheCardChangesTheEventBeforeAnythingIsWritten)
{
    const QTimeZone berlin(kCalendarZone);
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(berlin).date();
    const auto created = [&] { return texts().count(QStringLiteral("Calendar event created for ")); };

    ASSERT_TRUE(openTheChat()) << desktop_.error().toStdString();
    ASSERT_TRUE(askInTheChat(QStringLiteral("add lunch with Anna tomorrow at noon to my calendar"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 30s))
        << texts().toStdString() << "\n" << log();
    test::pauseFor(kCalendarReadingTime);
    ASSERT_TRUE(typeAdjustment(QStringLiteral("at 5 pm instead"))) << desktop_.error().toStdString();
    test::pauseFor(2s);
    ASSERT_TRUE(desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
    ASSERT_TRUE(readAndAllow());
    ASSERT_TRUE(test::waitUntil([&] { return created() == 1; }, 30s)) << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(texts().contains(QStringLiteral("Changed as you asked: lunch with Anna \u2014 "))) << texts().toStdString();
    const std::optional<CalendarEventDraft> lunch = storedEvent(QStringLiteral("lunch with Anna"));
    ASSERT_TRUE(lunch) << calendarFileBytes(calendarPath_).toStdString();
    EXPECT_EQ(wallClock(lunch->start), QDateTime(today.addDays(1), QTime(17, 0), berlin)) << wallClock(lunch->start).toString().toStdString();
    EXPECT_EQ(storedEvents().size(), 4);

    ASSERT_TRUE(askInTheChat(QStringLiteral("schedule a call with Bob on Friday at 3 pm"))) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("call with Bob \u2014 "))
                                             && desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 30s))
        << texts().toStdString() << "\n" << log();
    const QByteArray before = calendarFileBytes(calendarPath_);
    test::pauseFor(kCalendarReadingTime);
    ASSERT_TRUE(typeAdjustment(QStringLiteral("bring snacks"))) << desktop_.error().toStdString();
    test::pauseFor(2s);
    ASSERT_TRUE(desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("in your adjustment (bring snacks). The draft stays as it was, and nothing was added to your calendar.")); }, 30s))
        << texts().toStdString() << "\n" << log();
    EXPECT_EQ(calendarFileBytes(calendarPath_), before) << "words that change nothing wrote to the calendar";
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 10s))
        << "the card no longer waits\n" << texts().toStdString();
    EXPECT_TRUE(texts().split(QLatin1Char('\n')).contains(QStringLiteral("bring snacks"))) << "the field lost the user's words\n" << texts().toStdString();

    test::pauseFor(kCalendarReadingTime);
    ASSERT_TRUE(typeAdjustment(QStringLiteral("make it 4:30 pm"))) << desktop_.error().toStdString();
    test::pauseFor(2s);
    ASSERT_TRUE(desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Apply edit"))) << desktop_.error().toStdString();
    // The composer holds the refinement and has the keyboard: the user reads it and sends it.
    test::pauseFor(kCalendarReadingTime);
    ASSERT_TRUE(desktop_.pressKey(QStringLiteral("Return"))) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("Changed the draft: call with Bob \u2014 ")); }, 30s))
        << texts().toStdString() << "\n" << log();
    EXPECT_FALSE(texts().contains(QStringLiteral("couldn't find any notes"))) << texts().toStdString();
    EXPECT_EQ(calendarFileBytes(calendarPath_), before) << "the refinement wrote to the calendar before the Run";
    test::pauseFor(kCalendarReadingTime);
    ASSERT_TRUE(desktop_.clickOwnElement(kCalendarButton, QStringLiteral("Run"))) << desktop_.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return storedCount(QStringLiteral("call with Bob")) == 1; }, 30s)) << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("Calendar event created for ")); }, 10s)) << texts().toStdString();

    const int daysToFriday = (Qt::Friday - today.dayOfWeek() + 7) % 7;
    const std::optional<CalendarEventDraft> call = storedEvent(QStringLiteral("call with Bob"));
    ASSERT_TRUE(call) << calendarFileBytes(calendarPath_).toStdString();
    EXPECT_EQ(wallClock(call->start), QDateTime(today.addDays(daysToFriday == 0 ? 7 : daysToFriday), QTime(16, 30), berlin))
        << wallClock(call->start).toString().toStdString();
    EXPECT_EQ(storedEvents().size(), 5);
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The same from the keyboard alone, as a user who reads the focus with a screen reader: the chat
// reached from the sidebar with Tab and Space, the request typed into the composer and sent with
// Return, the card's Run pressed with Return, and the question, read on the bus, allowed with Tab
// and Space. Once the question has gone the focus is back in the chat, never nowhere.
TEST_F(CalendarOnDesktop, ACardIsRunAndTheCalendarAllowedFromTheKeyboardAlone)
{
    const auto focusText = [&] {
        const auto at = desktop_.ownFocus();
        return at ? at->describe().toStdString() : std::string("nothing");
    };
    ASSERT_TRUE(desktop_.chooseTrayMenuItem(QStringLiteral("Settings..."))) << desktop_.error().toStdString();
    ASSERT_TRUE(desktop_.waitForLaunchGreetingToGo()) << desktop_.error().toStdString();
    ASSERT_TRUE(test::tabTo(desktop_, QStringLiteral("Assistant"), kCalendarTab)) << focusText();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop_, QStringLiteral("space")));
    QString composer;
    ASSERT_TRUE(test::waitUntil([&] {
        const QStringList fields = desktop_.ownElementNames(kCalendarField).filter(QRegularExpression(QStringLiteral("^Ask ")));
        composer = fields.isEmpty() ? QString() : fields.first();
        return !composer.isEmpty();
    }, 20s));
    ASSERT_TRUE(test::tabTo(desktop_, composer, kCalendarField)) << focusText();
    const QString typed = QStringLiteral("add a call with the landlord tomorrow at 9 am to my calendar");
    ASSERT_TRUE(desktop_.typeText(typed)) << desktop_.error().toStdString();
    ASSERT_TRUE(send(typed, 0)) << texts().toStdString() << "\n" << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(kCalendarButton, QStringLiteral("Run")).has_value(); }, 30s))
        << texts().toStdString() << "\n" << log();
    // The card stands above the composer: back to its Run.
    ASSERT_TRUE(test::tabTo(desktop_, QStringLiteral("Run"), kCalendarButton, 30, true)) << focusText();
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop_, QStringLiteral("Return")));

    // The question comes with the keyboard, its text on the bus; Tab reaches both answers.
    const QString question = QStringLiteral("Allow Ploxen to add events to your calendar?");
    const QStringList label{QStringLiteral("label"), QStringLiteral("static")};
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.ownElementFrame(label, question).has_value(); }, 30s))
        << "the question's text is not on the bus\n" << desktop_.ownElementsAsTheBusGivesThem().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop_.activeWindowTitle() == QStringLiteral("Calendar Access"); }, 20s))
        << desktop_.activeWindowTitle().toStdString();
    ASSERT_TRUE(test::tabTo(desktop_, QStringLiteral("Don't Allow"), kCalendarButton, 6)) << focusText();
    ASSERT_TRUE(test::tabTo(desktop_, QStringLiteral("Allow"), kCalendarButton, 6)) << focusText();
    EXPECT_EQ(storedEvents().size(), 3) << "written before the user's answer";
    ASSERT_TRUE(test::pressAtAPersonsPace(desktop_, QStringLiteral("space")));
    ASSERT_TRUE(test::waitUntil([&] { return texts().contains(QStringLiteral("Calendar event created for ")); }, 30s))
        << texts().toStdString() << "\n" << log();
    EXPECT_TRUE(storedEvent(QStringLiteral("call with the landlord")).has_value()) << calendarFileBytes(calendarPath_).toStdString();
    // Back in the chat, on a control of it.
    EXPECT_TRUE(test::waitUntil([&] { return desktop_.activeWindowTitle() == kCalendarWindow && desktop_.ownFocus().has_value(); }, 20s))
        << desktop_.activeWindowTitle().toStdString() << ": " << focusText();
    ASSERT_TRUE(desktop_.stopPloxen()) << desktop_.ploxenEnding().toStdString();
}
