/*
 * Builds a table of commands a user can say or type, each with the state it is said in, the line
 * of effect expected, the time that effect is due and the start of the expected answer. rows()
 * passes one growing list through a chain of builder functions, which turn the phrase lists of the
 * other support headers into rows and add some of their own. Row::mismatch then sets a row against
 * an Effect that was seen and describes the difference. Effects are compared as strings, so the
 * exact wording made by the Line helpers matters. Due times are mostly kept as functions of the
 * moment a command is read, but some rows are chosen by the fixed moment now(), so the two have to
 * agree.
 */
#include "support/CommandRoads.h"

#include "support/EverydayAlarms.h"
#include "support/EverydayCalendarQuestions.h"
#include "support/EverydayFileRequests.h"
#include "support/EverydayGermanCommands.h"
#include "support/EverydayGermanTimeCommands.h"
#include "support/EverydayMessagesToNames.h"
#include "support/EverydayNoteCommands.h"
#include "support/EverydayNoteMoves.h"
#include "support/EverydayRefusedTimeCommands.h"
#include "support/EverydayReminderRequests.h"
#include "support/EverydayTimerControls.h"
#include "support/EverydayToDoRequests.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace ploxen::CommandRoads {

// A value without a case leaves the switch and gives an empty string, as in the two overloads that
// follow. With no default label, a compiler that warns about unhandled enumerators can point at a
// newly added one.
QString name(Road road)
{
    switch (road) {
    case Road::aiKeys: return QStringLiteral("AI keys");
    case Road::wakePhrase: return QStringLiteral("wake phrase");
    case Road::chat: return QStringLiteral("chat");
    case Road::agentKeys: return QStringLiteral("agent keys");
    }
    return {};
}

QString name(Kind kind)
{
    switch (kind) {
    case Kind::reminderSet: return QStringLiteral("a reminder set");
    case Kind::reminderAskedAgain: return QStringLiteral("the same reminder asked for again");
    case Kind::reminderAtAPassedTime: return QStringLiteral("a reminder at a time already past");
    case Kind::reminderRefused: return QStringLiteral("a reminder or countdown that cannot be set as said");
    case Kind::remindMeQuestion: return QStringLiteral("a question that starts with \"remind me\"");
    case Kind::toDoMade: return QStringLiteral("a to-do made");
    case Kind::toDoNamingNothing: return QStringLiteral("a to-do naming nothing to do");
    case Kind::toDoListAsked: return QStringLiteral("the to-do list asked for");
    case Kind::toDoHowToAsked: return QStringLiteral("a question how to do something, not for the to-do list");
    case Kind::noteSaved: return QStringLiteral("a note saved");
    case Kind::noteMovedToADrawer: return QStringLiteral("a note moved to a drawer");
    case Kind::noteMovedToNoDrawer: return QStringLiteral("a note moved to a drawer that does not exist");
    case Kind::messageToAName: return QStringLiteral("a message to a name");
    case Kind::countdownStarted: return QStringLiteral("a countdown started");
    case Kind::countdownPaused: return QStringLiteral("the countdown paused");
    case Kind::countdownResumed: return QStringLiteral("the countdown resumed");
    case Kind::countdownStopped: return QStringLiteral("the countdown stopped");
    case Kind::countdownAskedAfter: return QStringLiteral("the countdown asked after");
    case Kind::workTimerStarted: return QStringLiteral("the work timer started");
    case Kind::workTimerPaused: return QStringLiteral("the work timer paused");
    case Kind::workTimerResumed: return QStringLiteral("the work timer resumed");
    case Kind::workTimerStopped: return QStringLiteral("the work timer stopped");
    case Kind::workTimerAskedAfter: return QStringLiteral("the work timer asked after");
    case Kind::timerControlWithNoneGoing: return QStringLiteral("a timer command with no timer going");
    case Kind::finishedCountdownAnswered: return QStringLiteral("a finished countdown answered, the timer beside it running on");
    case Kind::wakeUp: return QStringLiteral("a wake-up or an alarm at an hour");
    case Kind::calendarEvent: return QStringLiteral("a calendar event");
    case Kind::fileFound: return QStringLiteral("a file found");
    case Kind::fileMoved: return QStringLiteral("a file moved");
    case Kind::fileCopied: return QStringLiteral("a file copied");
    case Kind::fileRenamed: return QStringLiteral("a file renamed");
    case Kind::fileChangeUndone: return QStringLiteral("a change of files undone");
    case Kind::documentAskedAbout: return QStringLiteral("a document's content asked about");
    }
    return {};
}

// Nothing before is an empty name on purpose: Row::told leaves out its " with ..." part for that
// value, so the empty text does not show up there.
QString name(Before before)
{
    switch (before) {
    case Before::nothing: return QString();
    case Before::countdownRunning: return QStringLiteral("a countdown running");
    case Before::countdownPaused: return QStringLiteral("a countdown paused");
    case Before::workTimerRunning: return QStringLiteral("the work timer running");
    case Before::workTimerPaused: return QStringLiteral("the work timer paused");
    case Before::countdownFinishedBesideTheWorkTimer: return QStringLiteral("a finished countdown waiting and the work timer running");
    case Before::notes: return QStringLiteral("notes in their drawers");
    case Before::toDos: return QStringLiteral("to-dos in the To Do drawer, a reminder and a note");
    case Before::keptFiles: return QStringLiteral("the files and documents named there");
    case Before::saidOnTheAIKeys: return QStringLiteral("the same words said on the AI keys a moment before");
    }
    return {};
}

namespace {

// Decides more than it seems to: takes() uses it to keep kinds off the AI keys and the wake phrase
// and to let them onto the agent keys. A new kind about files falls to the default and would be
// treated the other way round on all three until it is listed here.
bool isFileKind(Kind kind)
{
    switch (kind) {
    case Kind::fileFound:
    case Kind::fileMoved:
    case Kind::fileCopied:
    case Kind::fileRenamed:
    case Kind::fileChangeUndone:
    case Kind::documentAskedAbout: return true;
    default: return false;
    }
}

}  // namespace

// The chat takes every kind. The AI keys and the wake phrase take all but the file kinds. The
// agent keys take the file kinds plus a chosen few about to-dos, notes and calendar events. So a
// reminderSet is taken on three roads and not on the agent keys, while a fileMoved is taken in the
// chat and on the agent keys.
bool takes(Road road, Kind kind)
{
    switch (road) {
    case Road::aiKeys:
    case Road::wakePhrase: return !isFileKind(kind);
    case Road::chat: return true;
    case Road::agentKeys:
        return isFileKind(kind) || kind == Kind::toDoMade || kind == Kind::toDoNamingNothing || kind == Kind::toDoListAsked
               || kind == Kind::noteSaved || kind == Kind::noteMovedToADrawer || kind == Kind::noteMovedToNoDrawer || kind == Kind::calendarEvent;
    }
    return false;
}

bool answeredAlike(Kind kind)
{
    switch (kind) {
    case Kind::reminderSet:
    case Kind::reminderAskedAgain:
    case Kind::reminderAtAPassedTime:
    case Kind::reminderRefused:
    case Kind::countdownStarted:
    case Kind::countdownPaused:
    case Kind::countdownResumed:
    case Kind::countdownStopped:
    case Kind::countdownAskedAfter:
    case Kind::workTimerStarted:
    case Kind::workTimerPaused:
    case Kind::workTimerResumed:
    case Kind::workTimerStopped:
    case Kind::workTimerAskedAfter:
    case Kind::timerControlWithNoneGoing:
    case Kind::finishedCountdownAnswered:
    case Kind::toDoNamingNothing:
    case Kind::noteMovedToNoDrawer:
    case Kind::wakeUp: return true;
    default: return false;
    }
}

// Reduces an answer to its first sentence without quotation marks, so that two answers differing
// just in quotes, spacing or a following sentence come out equal. With no sentence end in it, the
// whole folded text is returned.
QString statement(const QString& answer)
{
    QString folded = answer;
    // The quotes have to go before the sentence end is looked for. In the text "Done." Next, the
    // closing quote stands between the full stop and the space, and with it still there the full
    // stop would not count as an end.
    folded.remove(QRegularExpression(QStringLiteral("[\u201C\u201D\u2018\u2019\"]")));
    // Turns line breaks, tabs and other Unicode spaces into single plain spaces and trims both
    // ends, so the \s of the next expression meets plain spaces alone.
    folded = folded.simplified();
    // A mark ends the sentence just when a space or the end of the text follows. "Set for 9.15
    // today. Anything else?" is therefore cut after "today.", not after "9.". The mark itself is
    // kept, because the cut is made at the end of the match.
    const QRegularExpressionMatch end = QRegularExpression(QStringLiteral("[.?!](?=\\s|$)")).match(folded);
    return end.hasMatch() ? folded.left(end.capturedEnd()) : folded;
}

// The English notes come first, followed by the German ones with their own drawers. The note move
// rows quote these texts in full on the expected card, so a changed wording here has to be carried
// over to those rows, letter for letter.
QList<KeptNote> kNotes()
{
    // These three lie in Personal, and the English move rows of the road table ask for Work or
    // Ideas, so each of those moves has somewhere else to go.
    QList<KeptNote> notes{{"the spare key is under the blue pot", "Personal"},
                          {"ferry times: 9:15 and 17:40", "Personal"},
                          {"the boiler service is booked for 3 May", "Personal"}};
    for (const EverydayGermanCommands::KeptNote& kept : EverydayGermanCommands::keptNotes())
        notes.append(KeptNote{kept.text, kept.drawer});
    return notes;
}

// The same list goes into the note moves' grammar and into the drawers that a refusal names, which
// keeps the two in step.
QStringList kDrawers()
{
    return EverydayGermanCommands::drawers();
}

QDateTime now()
{
    // A Wednesday afternoon. The rows lean on it: "today at 7 am" has passed, "half past five" is
    // still ahead as 17:30, and Friday is two days off. Moving the hour changes which rows of
    // passed times are made and can make others wrong. With the system's zone, the clock on the
    // wall reads 14:40 wherever the code runs.
    return QDateTime(QDate(2026, 3, 11), QTime(14, 40), QTimeZone::systemTimeZone());
}

// Puts an effect into one readable line for mismatch(), leaving out the time or the answer when
// there is none. A reminder for the next morning reads: reminder: call the garage, on its note at
// Thu 2026-03-12 09:00:00, followed by the answer in quotes.
QString Effect::told() const
{
    QString told = line;
    // The time is optional, and the test is for its presence, not for a valid date. The seconds
    // are printed too, so two times that differ within a minute do not look the same in a message.
    if (at)
        told += QStringLiteral(" at ") + at->toString(QStringLiteral("ddd yyyy-MM-dd HH:mm:ss"));
    if (!answer.isEmpty())
        told += QStringLiteral(", answering \"") + answer + QLatin1Char('"');
    return told;
}

namespace Line {

// The usual case: a reminder that lies on its own note and does not repeat. The reminder rows here
// expect this form, so one left without a note or with a repetition gives another line and is told
// as a mismatch.
QString reminder(const QString& text)
{
    return reminderLeft(text, true, std::nullopt);
}

// Both facts are written into the line, so they are compared along with the text. With 30 minutes
// and a note, the text "stretch" gives: reminder: stretch every 30 min, on its note.
QString reminderLeft(const QString& text, bool onItsNote, std::optional<int> everyMinutes)
{
    QString line = QStringLiteral("reminder: ") + text;
    if (everyMinutes)
        line += QStringLiteral(" every %1 min").arg(*everyMinutes);
    return line + (onItsNote ? QStringLiteral(", on its note") : QStringLiteral(", on no note of its own"));
}

QString toDo(const QString& text)
{
    return QStringLiteral("to-do: ") + text;
}

QString note(const QString& text)
{
    return QStringLiteral("note: ") + text;
}

// The title and the drawer are filled in by one call of arg with two arguments, so a "%2" inside a
// note's title is kept as text and not taken for the drawer's place.
QString noteMoveCard(const QString& noteTitle, const QString& drawer)
{
    return QStringLiteral("card: move \"%1\" to %2").arg(noteTitle, drawer);
}

QString message(const QString& recipient, const QString& body)
{
    return QStringLiteral("message to %1: %2").arg(recipient, body);
}

// The number becomes part of a string that is compared exactly. 300 is written as "300", without
// decimals, giving: countdown running 300 s. The same length put down in another unit or format
// would not match.
QString countdownStarted(double seconds)
{
    return QStringLiteral("countdown running %1 s").arg(seconds);
}

QString workTimerStarted(const QString& task)
{
    return QStringLiteral("work timer running: ") + task;
}

QString eventCard(const QString& title)
{
    // The user's words, whatever their case.
    return QStringLiteral("card: event ") + title.toLower();
}

QString files(const QString& operation)
{
    return QStringLiteral("files: ") + operation;
}

// The order of the titles is part of the line: the same titles in another order are another
// effect.
QString shown(const QStringList& titles)
{
    return QStringLiteral("shown: ") + titles.join(QStringLiteral(" | "));
}

}  // namespace Line

// Names a row well enough to find it again: what kind it is, its language, the list it came from
// and the words said. An example is: a reminder set (en, road table): "remind me to call the
// garage tomorrow at 9". The origin and the state before are left out when there are none.
QString Row::told() const
{
    // All four values go in through a single arg call, so a percent sign and digit in the user's
    // words cannot be mistaken for a place still to be filled.
    QString told = QStringLiteral("%1 (%2%3): \"%4\"").arg(name(kind), german ? QStringLiteral("de") : QStringLiteral("en"),
                                                             from.isEmpty() ? QString() : QStringLiteral(", ") + from, words);
    if (before != Before::nothing)
        told += QStringLiteral(" with ") + name(before);
    return told;
}

// Gives an empty string when the effect fits the row, otherwise a sentence with what was seen and
// what was wanted. readAt is the moment the command was read; relative times such as "in 20
// minutes" are worked out from it, so it has to be the moment the seen effect was reckoned from.
QString Row::mismatch(const Effect& seen, const QDateTime& readAt) const
{
    QString wanted = line;
    std::optional<QDateTime> wantedAt;
    // A row without a due time has an empty function here, and calling that would throw, hence the
    // test. The wanted time then stays unset, and a seen effect that does carry a time is a
    // mismatch.
    if (at)
        wantedAt = at(readAt);
    // The line has to be equal and the time has to be present on both sides or on neither, and the
    // same instant if present. The answer needs just the right start: "Reminder set for " accepts
    // any day and time after it, and a row with an empty answer accepts any answer. The values are
    // read only after the presence check has passed.
    if (seen.line != line || seen.at.has_value() != wantedAt.has_value() || (wantedAt && *seen.at != *wantedAt)
        || !seen.answer.startsWith(answer)) {
        Effect want{line, wantedAt, answer};
        return QStringLiteral("%1, not %2").arg(seen.told(), want.told());
    }
    return {};
}

namespace {

using When = EverydayGermanTimeCommands::When;

// A reminder set is told by the day and time it is due, on every road.
const QString kReminderSet = QStringLiteral("Reminder set for ");

// Makes the due time of a row from a When. The When is captured by value because the row outlives
// the loop variable it was taken from; a reference would dangle by the time mismatch() calls the
// function.
std::function<QDateTime(const QDateTime&)> after(When when)
{
    return [when](const QDateTime& now) { return when.after(now); };
}

// A filler mark of the German tables taken out: the command said bare.
QString bare(QString words)
{
    // The bar goes together with the spaces on both its sides and one space takes their place, so
    // "a | b" becomes "a b". A bar without those spaces is left alone.
    return words.replace(QStringLiteral(" | "), QStringLiteral(" "));
}

QString bare(const char* words)
{
    return bare(QString::fromUtf8(words));
}

// Has to be the first builder to run, on an empty list: the step that makes the "asked again" rows
// copies each row from index 0 up to that point.
void reminders(QList<Row>& rows)
{
    using K = When::Kind;
    // The words, the text that should be left as the reminder, and the time meant. The text loses
    // the request and the time but keeps its own case, as in "ring Grandma". 20 minutes is given
    // as 1200 seconds, which from 14:40 is 15:00, and "half past five" is expected as 17:30, since
    // 5:30 has gone by at that hour.
    const struct {
        const char* words;
        const char* text;
        When when;
    } english[] = {
        {"remind me to call the garage tomorrow at 9", "call the garage", {K::tomorrow, 0, QTime(9, 0)}},
        {"remind me in 20 minutes to take the bread out", "take the bread out", {K::in, 0, {}, 1200}},
        {"remind me on Friday at 6 pm to book the table", "book the table", {K::weekday, Qt::Friday, QTime(18, 0)}},
        {"can you remind me at half past five to ring Grandma", "ring Grandma", {K::today, 0, QTime(17, 30)}},
    };
    for (const auto& asked : english)
        rows.append({Kind::reminderSet, false, QString::fromUtf8(asked.words), Before::nothing, Line::reminder(QString::fromUtf8(asked.text)),
                     after(asked.when), kReminderSet, QStringLiteral("road table")});
    for (const EverydayGermanCommands::NextWeekReminder& asked : EverydayGermanCommands::nextWeekReminders()) {
        // The weekday and the time are copied out so that the function in the row owns plain
        // values and does not refer to the table's entry after the loop has moved on.
        const int weekday = asked.weekday;
        const QTime at = asked.at;
        const QString words = QString::fromUtf8(asked.said);
        // This table carries no language mark, so a row counts as German unless its words start
        // with a lower-case "remind". An English request that opens in another way would be
        // labelled "de".
        rows.append({Kind::reminderSet, !words.startsWith(QLatin1String("remind")), words, Before::nothing,
                     Line::reminder(QString::fromUtf8(asked.text)),
                     [weekday, at](const QDateTime& now) { return QDateTime(EverydayGermanCommands::dayOfNextWeek(now.date(), weekday), at); }, kReminderSet,
                     QStringLiteral("EverydayGermanCommands::nextWeekReminders")});
    }
    // Asked for again a moment after the AI keys set it: the one set stands, and the answer says
    // so by the day and time it is due.
    const qsizetype set = rows.size();
    // The count was taken before the loop because the loop appends to the same list; testing
    // against the growing size would never end. Just the rows made so far get a second asking, so
    // a phrase list added above this point is doubled as well, and one added below is not.
    for (qsizetype i = 0; i < set; ++i) {
        // A copy and not a reference, since the append at the end of the loop may move the list's
        // storage. The words, the language and the origin carry over unchanged.
        Row again = rows.at(i);
        again.kind = Kind::reminderAskedAgain;
        again.before = Before::saidOnTheAIKeys;
        // No second reminder may appear, so the line is the one for nothing. The time has to be
        // cleared with it, because mismatch() demands a seen time whenever the row has one.
        again.line = Line::kNothing;
        again.at = {};
        again.answer = QStringLiteral("Reminder already set for ");
        rows.append(again);
    }
    // Every phrase of the reminders' grammar in every shape it is said in, once.
    for (const EverydayReminderRequests::Request& asked : EverydayReminderRequests::grammarRequests())
        rows.append({Kind::reminderSet, asked.german, asked.words, Before::nothing, Line::reminder(asked.text), after(asked.when), kReminderSet,
                     QStringLiteral("the reminders' grammar")});
    for (const EverydayGermanTimeCommands::ReminderForm& form : EverydayGermanTimeCommands::reminderForms())
        for (const EverydayGermanTimeCommands::Time& time : EverydayGermanTimeCommands::times())
            rows.append({Kind::reminderSet, true, bare(EverydayGermanTimeCommands::withTime(form.imperative, time)),
                         Before::nothing, Line::reminder(QString::fromUtf8(form.text)), after(time.when), kReminderSet,
                         QStringLiteral("EverydayGermanTimeCommands::reminderForms")});

    // The character between the time and AM is a narrow no-break space, written as an escape so it
    // can be seen. The answer is compared character by character, so an ordinary space in its
    // place would not match.
    const QString passed = QStringLiteral("Reminder not set: today at 7:00\u202FAM has already passed.");
    // All three ask for seven in the morning of the same day and share the one English refusal,
    // the German ones too. No time is expected, as nothing is set.
    for (const auto& [words, german] : {std::pair{"remind me today at 7 am to call the bakery", false},
                                        std::pair{"erinnere mich heute früh um sieben an den Bäcker", true},
                                        std::pair{"Kannst du mich heute Morgen um sieben an den Bus erinnern?", true}})
        rows.append({Kind::reminderAtAPassedTime, german, QString::fromUtf8(words), Before::nothing, Line::kRefused, {}, passed,
                     QStringLiteral("road table")});
    // An hour of a part of today named ("this morning", "heute Nachmittag") that is gone at the
    // roads' moment.
    for (const EverydayRefusedTimeCommands::PassedToday& asked : EverydayRefusedTimeCommands::passedToday()) {
        // Keeps just the hours that lie before now(). At 14:40 an entry naming 9:00 makes a row,
        // while one naming 18:00 is skipped, since it could still be set. An entry naming exactly
        // 14:40 is skipped as well.
        if (asked.named >= now().time())
            continue;
        // An entry with an infinitive form is taken as German, one without as English. The pattern
        // "%1" puts the words in with nothing around them.
        rows.append({Kind::reminderAtAPassedTime, asked.infinitive != nullptr,
                     EverydayRefusedTimeCommands::padded({"bare", "%1"}, QString::fromUtf8(asked.imperative), QString()), Before::nothing,
                     Line::kRefused, {}, QStringLiteral("Reminder not set: %1 has already passed.").arg(QString::fromUtf8(asked.passed)),
                     QStringLiteral("EverydayRefusedTimeCommands::passedToday")});
    }

    // Typed into the chat, a reminder with its time and nothing to remind of is asked about: the
    // chat's way of answering it. The others are refused alike.
    namespace Refused = EverydayRefusedTimeCommands;
    // A padding that adds nothing: the request is said just as the table has it.
    const EverydayGermanTimeCommands::Padding bareForm{"bare", "%1"};
    for (const auto& [requests, german] : {std::pair{Refused::english(), false}, std::pair{Refused::german(), true}})
        for (const Refused::Request& request : requests) {
            // Requests that the chat answers with a question back are left out, because a row has
            // a single expected effect for all the roads that take its kind.
            if (request.chatAsks)
                continue;
            rows.append({Kind::reminderRefused, german, Refused::padded(bareForm, QString::fromUtf8(request.imperative), QString()), Before::nothing,
                         Line::kRefused, {}, QString::fromUtf8(request.refusal), QStringLiteral("EverydayRefusedTimeCommands")});
        }

    // Takes from the list only the commands that open with a lower-case "remind me". These are
    // questions in spite of that start, so the expected effect is a question asked and no reminder
    // set; no time and no particular answer are demanded.
    for (const QString& command : EverydayCalendarQuestions::commands())
        if (command.startsWith(QLatin1String("remind me")))
            rows.append({Kind::remindMeQuestion, false, command, Before::nothing, Line::kAsked, {}, {}, QStringLiteral("EverydayCalendarQuestions::commands")});
    // "How", "what" and "wie" after the opening words ask for knowledge. Without these rows, a
    // reader of commands that goes by "remind me" or "erinnere mich" alone could make reminders of
    // them unnoticed.
    for (const auto& [words, german] : {std::pair{"remind me how to make pancakes", false},
                                        std::pair{"remind me what the capital of Australia is", false},
                                        std::pair{"erinnere mich, wie man Pfannkuchen macht", true}})
        rows.append({Kind::remindMeQuestion, german, QString::fromUtf8(words), Before::nothing, Line::kAsked, {}, {}, QStringLiteral("road table")});
}

// Adds the rows for to-dos, saved notes and notes moved between drawers. The state before differs:
// making something new starts from nothing, while asking for the list or moving a note needs the
// to-dos or notes to be there already.
void notesAndToDos(QList<Row>& rows)
{
    for (const EverydayToDoRequests::ToDoRequest& request : EverydayToDoRequests::requests())
        rows.append({Kind::toDoMade, false, QString::fromUtf8(request.words), Before::nothing, Line::toDo(QString::fromUtf8(request.toDo)), {}, {},
                     QStringLiteral("EverydayToDoRequests")});
    // German as said at the start of a sentence, and as the question whose verb comes last.
    for (const EverydayToDoRequests::GermanToDoRequest& request : EverydayToDoRequests::germanRequests()) {
        // The filler marks are taken out and the first letter is raised, the rest staying as it
        // is. Splitting at one character also holds for an empty string, which simply stays empty.
        QString said = bare(request.imperative);
        said = said.left(1).toUpper() + said.mid(1);
        const QString toDo = Line::toDo(QString::fromUtf8(request.toDo));
        rows.append({Kind::toDoMade, true, said, Before::nothing, toDo, {}, {}, QStringLiteral("EverydayToDoRequests::germanRequests")});
        // Not each German request has a form with the verb at the end; a null pointer marks those
        // without, and they get no question row. Where there is one, "Kannst du " and a question
        // mark are put around it, and the same to-do is expected as for the command.
        if (request.infinitive)
            rows.append({Kind::toDoMade, true, QStringLiteral("Kannst du ") + QString::fromUtf8(request.infinitive) + QLatin1Char('?'), Before::nothing,
                         toDo, {}, {}, QStringLiteral("EverydayToDoRequests::germanRequests")});
    }
    // The language is found by looking the words up in the German list, so an entry has to be
    // spelled the same in both lists to be labelled German. Naming nothing is refused with one
    // English sentence in either language.
    for (const QString& words : EverydayToDoRequests::namingNothing())
        rows.append({Kind::toDoNamingNothing, EverydayToDoRequests::germanNamingNothing().contains(words), words, Before::nothing, Line::kRefused, {},
                     QString::fromUtf8(EverydayToDoRequests::kNothingToDoSaid), QStringLiteral("EverydayToDoRequests::namingNothing")});
    // A copy of the to-dos, turned round below: the list is expected to be shown in the opposite
    // order of kToDos(). Line::shown joins the titles in order, so leaving out the reversal would
    // make each list row a mismatch.
    QStringList drawer = kToDos();
    std::reverse(drawer.begin(), drawer.end());
    // The answer says "3 to-dos" outright, so kToDos() must hold three entries. A fourth one would
    // need this text changed, here and in the grammar rows further down.
    for (const QString& words : EverydayToDoRequests::listQuestions())
        rows.append({Kind::toDoListAsked, EverydayToDoRequests::germanListQuestions().contains(words), words, Before::toDos, Line::shown(drawer), {},
                     QStringLiteral("Your to-do list has 3 to-dos:"), QStringLiteral("EverydayToDoRequests::listQuestions")});
    // The to-dos are there on purpose. A "how to" question wrongly taken for the list would then
    // show them, and the line would differ from the one for a question asked.
    for (const QString& words : EverydayToDoRequests::questionsNotAboutTheList())
        rows.append({Kind::toDoHowToAsked, EverydayToDoRequests::germanHowToQuestions().contains(words), words, Before::toDos, Line::kAsked, {}, {},
                     QStringLiteral("EverydayToDoRequests::questionsNotAboutTheList")});
    // The note column is what should be left once the lead is gone: "that", a colon or a comma
    // after it does not belong to the note, and neither does a closing question mark, as in the
    // row about the spare key. Case and inner punctuation stay, as in "Mia's recital is on Friday
    // at 6"; the day named there sets no reminder.
    const struct {
        const char* words;
        const char* note;
    } english[] = {
        {"take a note buy oat milk", "buy oat milk"},
        {"note to self: the gate code is 4711", "the gate code is 4711"},
        {"jot down that Mia's recital is on Friday at 6", "Mia's recital is on Friday at 6"},
        {"make a note that the boiler was serviced today", "the boiler was serviced today"},
        // Asked for in a question, said with a phrasal verb or a lead.
        {"Could you remember that the gate code is 4711", "the gate code is 4711"},
        {"Can you remember that the spare key is under the blue pot?", "the spare key is under the blue pot"},
        {"Jot this down for me: the wifi password is CabinGuest22", "the wifi password is CabinGuest22"},
        {"Quick note, the bins go out on Tuesday", "the bins go out on Tuesday"},
    };
    for (const auto& asked : english)
        rows.append({Kind::noteSaved, false, QString::fromUtf8(asked.words), Before::nothing, Line::note(QString::fromUtf8(asked.note)), {}, {},
                     QStringLiteral("road table")});
    for (const EverydayGermanCommands::NoteRequest& request : EverydayGermanCommands::noteRequests())
        rows.append({Kind::noteSaved, true, QString::fromUtf8(request.said), Before::nothing, Line::note(QString::fromUtf8(request.note)), {}, {},
                     QStringLiteral("EverydayGermanCommands::noteRequests")});
    // Every phrase of the notes' and the to-dos' tables in every shape they are said in.
    for (const EverydayNoteCommands::NoteCommand& said : EverydayNoteCommands::grammarNotes())
        rows.append({Kind::noteSaved, said.german, said.words, Before::nothing, Line::note(said.note), {}, {}, QStringLiteral("the notes' grammar")});
    // One grammar gives three kinds of row. Each phrase carries its own effect, and that effect
    // decides the kind, the state before and the answer. An effect without a case would add no row
    // at all and give no sign of it.
    for (const EverydayToDoRequests::GrammarRequest& said : EverydayToDoRequests::grammarRequests()) {
        const QString from = QStringLiteral("the to-dos' grammar");
        switch (said.effect) {
        case EverydayToDoRequests::GrammarRequest::Effect::toDo:
            rows.append({Kind::toDoMade, said.german, said.words, Before::nothing, Line::toDo(said.toDo), {}, {}, from});
            break;
        case EverydayToDoRequests::GrammarRequest::Effect::namingNothing:
            rows.append({Kind::toDoNamingNothing, said.german, said.words, Before::nothing, Line::kRefused, {},
                         QString::fromUtf8(EverydayToDoRequests::kNothingToDoSaid), from});
            break;
        case EverydayToDoRequests::GrammarRequest::Effect::list:
            rows.append({Kind::toDoListAsked, said.german, said.words, Before::toDos, Line::shown(drawer), {},
                         QStringLiteral("Your to-do list has 3 to-dos:"), from});
            break;
        }
    }

    // The user names a note by some of its words, while the card is expected to show its full
    // text: "my spare key note" stands for "the spare key is under the blue pot". The expected
    // effect is a card for the move.
    const struct {
        const char* words;
        const char* note;
        const char* drawer;
    } moves[] = {
        {"move my note about the spare key to Work", "the spare key is under the blue pot", "Work"},
        {"move the note with the ferry times into the Ideas drawer", "ferry times: 9:15 and 17:40", "Ideas"},
        {"could you put my spare key note in Work", "the spare key is under the blue pot", "Work"},
    };
    for (const auto& move : moves)
        rows.append({Kind::noteMovedToADrawer, false, QString::fromUtf8(move.words), Before::notes,
                     Line::noteMoveCard(QString::fromUtf8(move.note), QString::fromUtf8(move.drawer)), {}, {}, QStringLiteral("road table")});
    for (const EverydayGermanCommands::NoteMove& move : EverydayGermanCommands::noteMoves())
        rows.append({Kind::noteMovedToADrawer, true, QString::fromUtf8(move.said), Before::notes,
                     Line::noteMoveCard(QString::fromUtf8(move.note), QString::fromUtf8(move.drawer)), {}, {},
                     QStringLiteral("EverydayGermanCommands::noteMoves")});
    // Asked for by a question or a wish, and the note said first.
    const struct {
        // The language is a column here because the sentences are mixed. The drawer column is the
        // name as the card should show it, so the German sentences expect "Zuhause" and "Arbeit"
        // and not an English name.
        const char* words;
        const char* note;
        const char* drawer;
        bool german;
    } asked[] = {
        {"I'd like my note about the boiler service in Ideas", "the boiler service is booked for 3 May", "Ideas", false},
        {"Kannst du die Notiz mit dem WLAN-Code nach Zuhause verschieben?", "Der WLAN-Code im Gästezimmer ist 4711", "Zuhause", true},
        {"Ich möchte, dass du die Notiz zum Klempner unter Arbeit ablegst", "Die Nummer vom Klempner: 0171 2345678", "Arbeit", true},
        {"Notiz zum Klempner nach Arbeit verschieben", "Die Nummer vom Klempner: 0171 2345678", "Arbeit", true},
    };
    for (const auto& move : asked)
        rows.append({Kind::noteMovedToADrawer, move.german, QString::fromUtf8(move.words), Before::notes,
                     Line::noteMoveCard(QString::fromUtf8(move.note), QString::fromUtf8(move.drawer)), {}, {}, QStringLiteral("road table")});
    // Every phrase of the note moves' table in every shape: the card of the note named, or, for a
    // place that is no drawer, the same refusal on every road, naming the drawers there are.
    const QStringList drawers = AssistantDrawerNameParser::knownDrawers(kDrawers());
    for (const EverydayNoteMoves::Move& move : EverydayNoteMoves::grammarMoves(kDrawers())) {
        // An empty placeSaid means the place was a real drawer, and the card is expected.
        // Otherwise it holds the place as the user said it, and the refusal is built from that and
        // the list of known drawers, so its wording follows whatever kDrawers() holds.
        if (move.named.placeSaid.isEmpty())
            rows.append({Kind::noteMovedToADrawer, move.german, move.words, Before::notes, Line::noteMoveCard(move.named.note, move.named.drawer),
                         {}, {}, QStringLiteral("the note moves' grammar")});
        else
            rows.append({Kind::noteMovedToNoDrawer, move.german, move.words, Before::notes, Line::kRefused, {},
                         EverydayNoteMoves::noDrawerRefusal(move.named.placeSaid, drawers), QStringLiteral("the note moves' grammar")});
    }
}

// Neither a time nor an answer is given, so the line alone is checked: the recipient and the body
// have to be split at the right place.
void messages(QList<Row>& rows)
{
    for (const EverydayMessagesToNames::Request& request : EverydayMessagesToNames::requests())
        rows.append({Kind::messageToAName, request.german, QString::fromUtf8(request.said), Before::nothing,
                     Line::message(QString::fromUtf8(request.recipient), QString::fromUtf8(request.body)), {}, {},
                     QStringLiteral("EverydayMessagesToNames")});
}

// What each control of a timer does, by the timer it names and what is going.
void timerControls(QList<Row>& rows)
{
    using C = EverydayTimerControls::Control;
    using T = EverydayTimerControls::Timer;
    // These fix what the state before must look like: the countdown stands at 05:00 and the work
    // timer at 10:00 when the status is asked. Text after the clock is ignored, but a clock one
    // second off, such as 04:59, fails.
    const QString countdownStatus = QStringLiteral("Countdown 05:00");
    const QString workStatus = kWorkTask + QStringLiteral(" \u2022 10:00");
    QList<EverydayTimerControls::TimerControl> said = EverydayTimerControls::controls();
    // Taken before the grammar's controls are appended, so that the index alone tells the two
    // sources apart when a row is labelled with its origin.
    const qsizetype listed = said.size();
    said << EverydayTimerControls::grammarControls();
    for (qsizetype index = 0; index < said.size(); ++index) {
        const EverydayTimerControls::TimerControl& control = said.at(index);
        const QString from = index < listed ? QStringLiteral("EverydayTimerControls") : QStringLiteral("the timers' grammar");
        struct Case {
            Before before;
            Kind kind;
            QString line;
            QString answer;
        };
        QList<Case> cases;
        // A control may name the countdown, the work timer or neither. One that names neither
        // makes both of these true and so gets the rows of both timers, each with just that timer
        // going.
        const bool countdown = control.timer != T::workTimer;
        const bool work = control.timer != T::countdown;
        switch (control.control) {
        case C::pause:
            // Worked through for a pause: a command that names neither timer gives three rows, one
            // with the countdown running, one with the work timer running and one with nothing
            // going. One that names the countdown gives two, without the work timer's.
            if (countdown)
                cases.append({Before::countdownRunning, Kind::countdownPaused, Line::kCountdownPaused, QStringLiteral("Countdown paused")});
            if (work)
                cases.append({Before::workTimerRunning, Kind::workTimerPaused, Line::kWorkTimerPaused, QStringLiteral("Timer paused")});
            // With nothing going, a command that names no timer is answered like one that names
            // the work timer. The countdown's own answer comes only when the countdown was named.
            cases.append({Before::nothing, Kind::timerControlWithNoneGoing, Line::kTimersUnchanged,
                          work ? QStringLiteral("No active timer to pause") : QStringLiteral("No active countdown")});
            break;
        // Each row starts from a paused timer, and the expected line says running again. No row is
        // made here for nothing to resume, unlike for pause and stop.
        case C::resume:
            if (countdown)
                cases.append({Before::countdownPaused, Kind::countdownResumed, Line::kCountdownRunning, QStringLiteral("Countdown resumed")});
            if (work)
                cases.append({Before::workTimerPaused, Kind::workTimerResumed, Line::kWorkTimerRunning, QStringLiteral("Timer resumed")});
            break;
        // The fullest case: a stop that names neither timer gives four rows, one that names the
        // countdown three and one that names the work timer two.
        case C::stop:
            if (countdown)
                cases.append({Before::countdownRunning, Kind::countdownStopped, Line::kCountdownStopped, QStringLiteral("Countdown stopped")});
            // One command, one timer: a finished countdown that waits is the one "the timer" and
            // "the countdown" mean, and the work timer beside it runs on.
            if (countdown)
                cases.append({Before::countdownFinishedBesideTheWorkTimer, Kind::finishedCountdownAnswered, Line::kFinishedCountdownAnswered,
                              QStringLiteral("Countdown alert dismissed")});
            if (work)
                cases.append({Before::workTimerRunning, Kind::workTimerStopped, Line::kWorkTimerStopped,
                              QStringLiteral("Timer stopped: ") + kWorkTask});
            // Answers are compared by their start, so "No active timer" also accepts a longer
            // sentence that begins with it, such as the one expected for a pause.
            cases.append({Before::nothing, Kind::timerControlWithNoneGoing, Line::kTimersUnchanged,
                          work ? QStringLiteral("No active timer") : QStringLiteral("No active countdown")});
            break;
        // Asking must not change anything, so the line is the one for timers left as they were,
        // and the clock in the answer shows which timer was meant.
        case C::status:
            if (countdown)
                cases.append({Before::countdownRunning, Kind::countdownAskedAfter, Line::kTimersUnchanged, countdownStatus});
            if (work)
                cases.append({Before::workTimerRunning, Kind::workTimerAskedAfter, Line::kTimersUnchanged, workStatus});
            break;
        }
        for (const Case& c : cases)
            rows.append({c.kind, control.german, control.words, c.before, c.line, {}, c.answer, from});
    }
}

// Adds what starts a countdown or the work timer, and also the wake-ups, which some tables hold
// side by side with countdowns. A wake-up at an hour is expected as a reminder with a due time,
// not as a countdown.
void timerStarts(QList<Row>& rows)
{
    // Each length is put down in seconds, whatever unit was said: half an hour is 1800.
    const struct {
        const char* words;
        double seconds;
    } english[] = {
        {"set a timer for 5 minutes", 300},
        {"start a 90 second timer", 90},
        {"timer for half an hour", 1800},
        {"put a timer on for 3 minutes", 180},
    };
    for (const auto& asked : english)
        rows.append({Kind::countdownStarted, false, QString::fromUtf8(asked.words), Before::nothing, Line::countdownStarted(asked.seconds), {}, {},
                     QStringLiteral("road table")});
    for (const EverydayGermanTimeCommands::TimerCommand& command : EverydayGermanTimeCommands::timerCommands()) {
        const QString reading = QString::fromUtf8(command.reading);
        if (reading.startsWith(QLatin1String("countdown: ")))
            rows.append({Kind::countdownStarted, true, bare(command.imperative), Before::nothing,
                         Line::countdownStarted(reading.mid(11).chopped(2).toDouble()), {}, {},
                         QStringLiteral("EverydayGermanTimeCommands::timerCommands")});
    }
    for (const EverydayAlarms::Alarm& alarm : EverydayAlarms::alarms()) {
        // A positive length makes the entry a countdown. Without one it is an alarm at an hour,
        // and its title and its When are used instead.
        if (alarm.seconds > 0)
            rows.append({Kind::countdownStarted, alarm.german, bare(alarm.imperative), Before::nothing, Line::countdownStarted(alarm.seconds), {}, {},
                         QStringLiteral("EverydayAlarms")});
        else
            rows.append({Kind::wakeUp, alarm.german, bare(alarm.imperative), Before::nothing, Line::reminder(QString::fromUtf8(alarm.called)),
                         after(alarm.when), kReminderSet, QStringLiteral("EverydayAlarms")});
    }
    // This table has no language mark either: an entry called "Wecker" counts as German and any
    // other as English.
    for (const EverydayGermanCommands::WakeUp& wake : EverydayGermanCommands::wakeUps())
        rows.append({Kind::wakeUp, QString::fromUtf8(wake.called) == QLatin1String("Wecker"), bare(wake.imperative), Before::nothing,
                     Line::reminder(QString::fromUtf8(wake.called)), after(wake.when), kReminderSet, QStringLiteral("EverydayGermanCommands::wakeUps")});

    // The task is kept as said, article and case ending included, so "für den Bericht" gives "den
    // Bericht". The last row names the slides only in a clause before the request and expects the
    // title of a timer without a task; in the grammar rows below, an empty task is replaced by
    // kUntitledTask to the same end.
    const struct {
        const char* words;
        const char* task;
        bool german;
    } work[] = {
        {"start a work timer for writing the newsletter", "writing the newsletter", false},
        {"start the timer for the quarterly review", "the quarterly review", false},
        {"start my focus session on the budget review", "the budget review", false},
        {"starte den Arbeitstimer für die Steuererklärung", "die Steuererklärung", true},
        {"starte einen Arbeitstimer für das Angebot an Familie Weber", "das Angebot an Familie Weber", true},
        // Asked for in a question, and after a clause of what the user is about to do, which is no
        // task of the timer.
        {"Kannst du den Arbeitstimer für den Bericht starten?", "den Bericht", true},
        {"I'd like to start working on the slides, start the work timer", "Untitled Task", false},
    };
    for (const auto& asked : work)
        rows.append({Kind::workTimerStarted, asked.german, QString::fromUtf8(asked.words), Before::nothing,
                     Line::workTimerStarted(QString::fromUtf8(asked.task)), {}, {}, QStringLiteral("road table")});
    // Every phrase of the timers' grammar that starts the work timer, in every shape it is said in.
    for (const EverydayTimerControls::WorkTimerStart& start : EverydayTimerControls::grammarStarts())
        rows.append({Kind::workTimerStarted, start.german, start.words, Before::nothing,
                     Line::workTimerStarted(start.task.isEmpty() ? EverydayTimerControls::kUntitledTask : start.task), {}, {},
                     QStringLiteral("the timers' grammar")});
}

// Expects a card with the event's title and start. The answers are left open, so any wording
// passes.
void calendarEvents(QList<Row>& rows)
{
    for (const EverydayCalendarQuestions::EventRequest& request : EverydayCalendarQuestions::reminderEventRequests()) {
        // This table tells its times in a type of its own that wants a time zone as well, so
        // after() does not fit and the function is written out. toLocalTime() keeps the instant,
        // which is all the comparison looks at, and makes told() print the local clock.
        const EverydayCalendarQuestions::SaidTime when = request.when;
        rows.append({Kind::calendarEvent, false, QString::fromUtf8(request.words), Before::nothing, Line::eventCard(QString::fromUtf8(request.title)),
                     [when](const QDateTime& now) { return when.after(now, QTimeZone::systemTimeZone()).toLocalTime(); }, {},
                     QStringLiteral("EverydayCalendarQuestions::reminderEventRequests")});
    }
    for (const EverydayCalendarQuestions::GrammarEvent& event : EverydayCalendarQuestions::eventsSaidBeforeTheRequest())
        rows.append({Kind::calendarEvent, event.german, QString::fromUtf8(event.said), Before::nothing, Line::eventCard(QString::fromUtf8(event.title)),
                     after(event.when), {}, QStringLiteral("EverydayCalendarQuestions::eventsSaidBeforeTheRequest")});
    // Every phrase of the calendar's grammar in every shape it is said in, once.
    for (const EverydayCalendarQuestions::GrammarRequest& request : EverydayCalendarQuestions::grammarRequests(false)) {
        // Grammar requests that make no event are skipped. The test has to come before the event
        // is read, as there is none to read in those entries.
        if (!request.event)
            continue;
        const When when = request.event->when;
        rows.append({Kind::calendarEvent, request.event->german, request.said.words, Before::nothing, Line::eventCard(QString::fromUtf8(request.event->title)),
                     after(when), {}, QStringLiteral("the calendar's grammar")});
    }
}

// The expected line names just the operation and not the file, so a row shows that the right sort
// of work was asked for, not which file it was done to.
void files(QList<Row>& rows)
{
    // For lists that are all English and need no state before: the language and the state are
    // fixed here. Rows in German or with files in place are appended directly further down.
    const auto add = [&rows](Kind kind, const QStringList& words, const QString& operation, const QString& from) {
        for (const QString& said : words)
            rows.append({kind, false, said, Before::nothing, Line::files(operation), {}, {}, from});
    };
    add(Kind::fileFound, EverydayFileRequests::findRequests(), QStringLiteral("look"), QStringLiteral("EverydayFileRequests::findRequests"));
    // The list of write commands holds one flat set of phrases, so the moves are picked by their
    // first word, "move" or "put", in lower case and followed by a space. Commands that start in
    // another way get no row from this call.
    add(Kind::fileMoved, EverydayFileRequests::writeCommands().filter(QRegularExpression(QStringLiteral("^(move|put) "))), QStringLiteral("move"),
        QStringLiteral("EverydayFileRequests::writeCommands"));
    QStringList moved;
    QStringList copied;
    // Sorts the wishes by the operation they carry. The copy is called "copy_to_folder" in that
    // list, but the effect line says "copy". Wishes with another operation are dropped.
    for (const auto& [wish, operation] : EverydayFileRequests::changeWishes()) {
        if (operation == QLatin1String("move"))
            moved << wish;
        else if (operation == QLatin1String("copy_to_folder"))
            copied << wish;
    }
    add(Kind::fileMoved, moved, QStringLiteral("move"), QStringLiteral("EverydayFileRequests::changeWishes"));
    add(Kind::fileCopied, copied, QStringLiteral("copy"), QStringLiteral("EverydayFileRequests::changeWishes"));
    add(Kind::fileCopied, {QStringLiteral("copy the invoice pdf to my desktop"), QStringLiteral("make a copy of report.txt in my documents")},
        QStringLiteral("copy"), QStringLiteral("road table"));
    add(Kind::fileRenamed, {QStringLiteral("rename report.txt to final-report.txt"), QStringLiteral("rename the invoice pdf to invoice-march.pdf")},
        QStringLiteral("rename"), QStringLiteral("road table"));
    add(Kind::fileChangeUndone, EverydayFileRequests::undoCommands(), QStringLiteral("undo"), QStringLiteral("EverydayFileRequests::undoCommands"));
    // A question about a document's content expects the same "look" as a search; only the kind of
    // the row tells the two apart.
    add(Kind::documentAskedAbout, EverydayFileRequests::contentQuestions(), QStringLiteral("look"),
        QStringLiteral("EverydayFileRequests::contentQuestions"));
    // A file named by some of its words, found, moved, copied, renamed and put back, in English and
    // German, with the file there; and calendar-shaped questions about a document that is there.
    const auto kindOf = [](const QString& kind) {
        // What matches none of the four names is taken as an undo. "open" must therefore be
        // filtered out before this is called, and a new sort of command needs its own branch here.
        if (kind == QLatin1String("find"))
            return Kind::fileFound;
        if (kind == QLatin1String("move"))
            return Kind::fileMoved;
        if (kind == QLatin1String("copy"))
            return Kind::fileCopied;
        if (kind == QLatin1String("rename"))
            return Kind::fileRenamed;
        return Kind::fileChangeUndone;
    };
    for (const EverydayFileRequests::NamedFile& named : EverydayFileRequests::namedFiles()) {
        // Each named file is combined with each command of its own language. Language and kind are
        // compared through QLatin1String because they are C strings, and a bare == would compare
        // addresses and not letters.
        for (const EverydayFileRequests::NamedFileCommand& command : EverydayFileRequests::namedFileCommands()) {
            // An open is no kind of the table's: on the agent keys "open …" is the spoken grammar's.
            if (QLatin1String(command.language) != QLatin1String(named.language) || QLatin1String(command.kind) == QLatin1String("open"))
                continue;
            // The kind's name doubles as the operation in the expected line, so "rename" gives
            // "files: rename". Only "find" is reworded, to "look".
            const QString kind = QString::fromUtf8(command.kind);
            // The command holds a place for the file, which arg fills with the words the user
            // names it by.
            rows.append({kindOf(kind), QLatin1String(named.language) == QLatin1String("de"),
                         QString::fromUtf8(command.words).arg(QString::fromUtf8(named.said)), Before::keptFiles,
                         Line::files(kind == QLatin1String("find") ? QStringLiteral("look") : kind), {}, {},
                         QStringLiteral("EverydayFileRequests::namedFiles")});
        }
    }
    // Every phrase of the files' table in every shape it takes, once, in English and German, of
    // the files there.
    for (const EverydayFileRequests::GrammarCommand& command : EverydayFileRequests::grammarCommands()) {
        // Left in, such a command would come out of kindOf as a change undone and expect the wrong
        // effect.
        if (command.kind == QLatin1String("open"))
            continue;
        rows.append({kindOf(command.kind), command.german, command.words, Before::keptFiles,
                     Line::files(command.kind == QLatin1String("find") ? QStringLiteral("look") : command.kind), {}, {},
                     QStringLiteral("EverydayFileRequests::grammarCommands")});
    }
    // Words that sound like the calendar's but name a document that is there. The files have to be
    // in place before, for it is they that decide that the documents are looked into.
    for (const auto& [questions, german] : {std::pair{EverydayFileRequests::englishCalendarQuestionsNamingWhatIsThere(), false},
                                            std::pair{EverydayFileRequests::germanCalendarQuestionsNamingWhatIsThere(), true}})
        for (const QString& question : questions)
            rows.append({Kind::documentAskedAbout, german, question, Before::keptFiles, Line::files(QStringLiteral("look")), {}, {},
                         QStringLiteral("EverydayFileRequests::calendarQuestionsNamingWhatIsThere")});
}

}  // namespace

// Builds the whole table anew at each call, so the caller gets a list of its own and may change
// it. No duplicates are taken out between the sources.
QList<Row> rows()
{
    QList<Row> all;
    // Stays in front: it makes its "asked again" rows from whatever the list already holds, so a
    // builder moved before it would have its rows copied as reminders. The builders after it only
    // append.
    reminders(all);
    notesAndToDos(all);
    messages(all);
    timerControls(all);
    timerStarts(all);
    calendarEvents(all);
    files(all);
    return all;
}

// Filters a freshly built table and keeps its order; a kind without rows gives an empty list. Each
// call pays for building all the rows, so a loop over many kinds does better to call rows() once
// and sort through that.
QList<Row> rowsOf(Kind kind)
{
    QList<Row> of;
    for (const Row& row : rows())
        if (row.kind == kind)
            of.append(row);
    return of;
}

}  // namespace ploxen::CommandRoads
