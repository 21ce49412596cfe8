#pragma once

// The road table: every kind of command, in several wordings in English and in German, and what it
// does on each road that takes its kind: held on the AI-command keys, said after the wake phrase,
// typed into the chat, held on the agent's keys. A row is a kind, a wording and the effect it has
// (the reminder, the to-do, the note, the countdown's or the work timer's state, the file, a card
// waiting, or the words of a refusal); a kind a road does not take says so, and that road's test
// asserts what the road does instead. The rows come from the everyday wording tables (Everyday*.h),
// so a wording added there is in here too. The unit tests of each road (CommandRoadWorld.h) and
// the desktop tests read the same rows.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen::CommandRoads {

enum class Road { aiKeys, wakePhrase, chat, agentKeys };
inline const QList<Road> kRoads{Road::aiKeys, Road::wakePhrase, Road::chat, Road::agentKeys};
QString name(Road road);

enum class Kind {
    reminderSet,
    // The same reminder asked for again a moment after it was set.
    reminderAskedAgain,
    reminderAtAPassedTime,
    reminderRefused,
    remindMeQuestion,
    toDoMade,
    // A to-do asked for with nothing to do named: none made, and the answer says so.
    toDoNamingNothing,
    // The to-do list asked for: the To Do drawer's to-dos shown, and nothing else.
    toDoListAsked,
    // A question of the to-do list's words that asks how to do something: asked, with the to-dos
    // there, never answered with them.
    toDoHowToAsked,
    noteSaved,
    noteMovedToADrawer,
    // A note moved to a place that is no drawer of the user's: nothing moved, and the answer
    // names the drawers there are.
    noteMovedToNoDrawer,
    messageToAName,
    countdownStarted,
    countdownPaused,
    countdownResumed,
    countdownStopped,
    countdownAskedAfter,
    workTimerStarted,
    workTimerPaused,
    workTimerResumed,
    workTimerStopped,
    workTimerAskedAfter,
    // A pause, resume, stop or question of a timer with none going.
    timerControlWithNoneGoing,
    // A stop of "the timer" or the countdown while a finished countdown waits for its answer and
    // the work timer runs: the finished countdown answered, the work timer running on.
    finishedCountdownAnswered,
    wakeUp,
    calendarEvent,
    fileFound,
    fileMoved,
    fileCopied,
    fileRenamed,
    fileChangeUndone,
    documentAskedAbout,
};
QString name(Kind kind);

// Whether the road takes the kind as its own command. The AI keys and the wake phrase (which hands
// its words on to them) take every kind but the files, which are the agent's; the chat takes every
// kind; the agent keys take the files and the notes of the spoken grammar, and hand to-dos, note
// moves (and their refusals) and calendar events to the chat as the AI keys do; every other kind
// they hand to the agent.
bool takes(Road road, Kind kind);

// Whether every road that takes the kind answers it in the same words: the time commands (what the
// timers, the reminders and the refusals say); other kinds are answered where each road shows its
// answers, in its own words.
bool answeredAlike(Kind kind);

// The answer's own statement as every road says it: its first sentence, without the quotation
// marks and the line breaks a road's display adds or takes away ("Timer not set: I couldn't read
// the length a bit."). The hint after it is each road's.
QString statement(const QString& answer);

// What the account holds when the words are said.
enum class Before {
    nothing,
    // A countdown of five minutes, just started (or paused at once).
    countdownRunning,
    countdownPaused,
    // The work timer on kWorkTask, started ten minutes before (or paused then).
    workTimerRunning,
    workTimerPaused,
    // A countdown finished and waiting for its answer, its alarm ringing, beside the work timer
    // running as workTimerRunning.
    countdownFinishedBesideTheWorkTimer,
    // The notes of kNotes, in their drawers, and the user's drawers of kDrawers.
    notes,
    // The to-dos of kToDos in the To Do drawer, with a reminder and a note of other things.
    toDos,
    // The files a file row names and the documents a document row asks about, in the home
    // (EverydayFileRequests::namedFiles, twiceNamedFiles' none, keptDocuments).
    keptFiles,
    // The row's own words said on the AI keys a moment before.
    saidOnTheAIKeys,
};
QString name(Before before);

inline const QString kWorkTask = QStringLiteral("the quarterly report");
inline constexpr double kCountdownSeconds = 300;
inline constexpr double kWorkTimerRunSeconds = 600;

struct KeptNote {
    const char* text;
    const char* drawer;
};
// The notes the account keeps, in English and in German (EverydayGermanCommands::keptNotes), and
// the user's own drawers, some of them empty.
QList<KeptNote> kNotes();
QStringList kDrawers();

// The to-dos in the To Do drawer, first made first; the drawer shows the newest first.
inline QStringList kToDos()
{
    return {QStringLiteral("renew the car tax"), QStringLiteral("Hafermilch"), QStringLiteral("book the ferry")};
}

// The moment every road reads the words at: Wednesday, 11 March 2026, 15:00 in the user's zone
// (the tests' zone is UTC), an afternoon, so that seven this morning has passed and tomorrow's
// hours have not.
QDateTime now();

// The effect of words on a road, as one line ("reminder: call the garage", "to-do: oat milk",
// "countdown paused", "card: event lunch with Anna", "files: move", "asked", "refused"; a file
// found and a document asked about are both "files: look", the agent's file tools finding the
// answer), with the
// moment it names (a reminder's due time, an event's start; local time) and the words the road
// answered.
struct Effect {
    QString line;
    std::optional<QDateTime> at {};
    QString answer {};
    // The reminders made, and the notes made with them, as the account stores them (every field
    // but their ids and the moment they were made): the same on every road that takes the kind.
    QString stored {};
    QString told() const;
};

// The lines, as rows expect them and road drivers report them.
namespace Line {
// A reminder as every road leaves it: tied to a note of its own, made with it ("Reminder: <text>",
// as the store files it), which carries its tag.
QString reminder(const QString& text);
// What a road left of a reminder: whether a note made with it is tied to it and carries its tag,
// and its repeat.
QString reminderLeft(const QString& text, bool onItsNote, std::optional<int> everyMinutes);
QString toDo(const QString& text);
QString note(const QString& text);
QString noteMoveCard(const QString& noteTitle, const QString& drawer);
QString message(const QString& recipient, const QString& body);
QString countdownStarted(double seconds);
QString workTimerStarted(const QString& task);
QString eventCard(const QString& title);
QString files(const QString& operation);
// The rows of the card an answer shows, by their titles in order.
QString shown(const QStringList& titles);
// Nothing set or started, and the answer says why.
inline const QString kRefused = QStringLiteral("refused");
// Nothing set or stored: the words went to an answer (the model, research, a quick answer).
inline const QString kAsked = QStringLiteral("asked");
// Timers as they were, and the answer tells of them.
inline const QString kTimersUnchanged = QStringLiteral("timers unchanged");
inline const QString kCountdownPaused = QStringLiteral("countdown paused");
inline const QString kCountdownRunning = QStringLiteral("countdown running");
inline const QString kCountdownStopped = QStringLiteral("countdown stopped");
inline const QString kWorkTimerPaused = QStringLiteral("work timer paused");
inline const QString kWorkTimerRunning = QStringLiteral("work timer running");
inline const QString kWorkTimerStopped = QStringLiteral("work timer stopped");
inline const QString kFinishedCountdownAnswered = QStringLiteral("finished countdown answered");
// The words are the user's text (a dictation), or the agent's work.
inline const QString kTyped = QStringLiteral("typed as a dictation");
inline const QString kToTheAgent = QStringLiteral("to the agent");
inline const QString kNothing = QStringLiteral("nothing");
}  // namespace Line

struct Row {
    Kind kind;
    bool german;
    QString words;
    Before before = Before::nothing;
    QString line;
    // The moment the effect names, as said at `now` (local time); none when it names none.
    std::function<QDateTime(const QDateTime& now)> at {};
    // The answer begins with this; empty: any answer (the roads' answers are compared instead).
    QString answer {};
    // The wording table it comes from.
    QString from {};

    QString told() const;
    // Whether `seen`, read by a road at `readAt`, is this row's effect; why not, else empty.
    QString mismatch(const Effect& seen, const QDateTime& readAt) const;
};

// Every row of every kind.
QList<Row> rows();
// The rows of one kind.
QList<Row> rowsOf(Kind kind);

}  // namespace ploxen::CommandRoads
