#pragma once

// Saves the user's selection as a note, a to-do or something to remember when a spoken command asks
// for it: recognises the command, refuses a "selection" that only repeats the spoken command, and
// saves the selected text word for word in the notes of the account the dictation belongs to (a
// to-do as a note holding one task, a memory in the "To Remember" section). Also reads a calendar
// task request ("create calendar task standup tomorrow for 30 minutes") and creates the event in
// the user's calendar. Main thread.

#include "agent/ActionResult.h"
#include "agent/AgentRuntimeClient.h"
#include "agent/AgentToolingRequirements.h"
#include "agent/AgentVoiceControlPlan.h"
#include "agent/AssistantActionRequest.h"
#include "agent/AssistantActionSuggestion.h"
#include "records/AssistantKnowledgeRecord.h"
#include "agent/SelectionCaptureDirective.h"
#include "platform/Date.h"
#include "platform/Result.h"
#include "records/NoteSection.h"
#include "settings/AccountDataScope.h"
#include "settings/WriteConfirmation.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

struct AgentExecutionContext;

class AssistantActionRouter {
public:
    using SelectionCaptureDirective = ploxen::SelectionCaptureDirective;

    struct Operations {
        // What a note is saved as: in its drawer (`categoryName`) or section (none of either: where
        // its words belong), as one task, its words kept as they are, under the request's id.
        struct NoteToSave {
            QString text;
            std::optional<QString> categoryName;
            std::optional<NoteSection> section;
            bool forceSingleTaskItem = false;
            bool preserveCapturedBody = false;
            // The request's id: a card's note has the card's id, so it is found again after a crash.
            std::optional<QUuid> id;
        };
        // Saves a captured text (the selection, what is on screen) as `note` says, for the lease's
        // account; its id, or none when nothing was saved (also when that account is no longer
        // the current one).
        std::function<std::optional<QUuid>(const NoteToSave& note, const AccountDataLease& lease)> addNote;
        // Once the notes saved so far were written: whether the last write reached the disk. A
        // save is confirmed only then.
        WriteConfirmation::Check notesWritten;

        // The calendar event the user asked for: the event's start as saved, its identifier and one
        // message per calendar connector; or the calendar's user-facing failure.
        struct CalendarEvent {
            Date startDate;
            std::optional<QString> eventIdentifier;
            QStringList connectorMessages;
        };
        // `identifier` names the event in the calendar: saved once under it, however often the
        // request runs.
        std::function<QCoro::Task<Result<CalendarEvent, QString>>(QString title, Date start, qint64 durationMinutes,
                                                                   std::optional<QString> notes, QString identifier)>
            createCalendarEvent;
        std::function<Date()> now = [] { return Date::fromDateTime(QDateTime::currentDateTimeUtc()); };
        // Whether the lease's account is still the signed-in one.
        std::function<bool(const AccountDataLease&)> isCurrent;
        // A start as the confirmation words it (medium date, short time, the user's locale).
        std::function<QString(Date)> formatEventStart = &AssistantActionRouter::formattedEventStart;

        // The other actions' services; an action whose service is unset answers that it is
        // unavailable. The note is saved for the current account (checked just before).
        std::function<std::optional<QUuid>(const NoteToSave& note)> addNoteReturningId;
        std::function<bool(const QUuid& id)> hasNote;
        std::function<void(const QUuid& id, const QString& categoryName)> moveNote;
        // Sets the reminder as every road sets one (on the AI keys: with the note that carries
        // it, and not again while the same one is set). `id`: the request's, which the reminder is
        // given, so that it is found again after a crash.
        struct ReminderKept {
            enum class Outcome { set, alreadySet, refused };
            Outcome outcome = Outcome::refused;
            // What says so where none was set anew ("Reminder already set for today at 5:00 PM",
            // "Reminder not saved: sign in to keep reminders.").
            QString message {};
        };
        std::function<ReminderKept(const QString& text, Date dueAt, std::optional<qint64> recurrenceMinutes, const QUuid& id)> setReminder;
        // Once the reminders saved so far were written: whether the last write reached the disk.
        WriteConfirmation::Check remindersWritten;
        // The label of a repeat interval ("every 30 minutes").
        std::function<QString(qint64 intervalMinutes)> recurrenceLabel;
        // A reminder whose moment is not after now is not set, as on the AI keys: what says so
        // ("Reminder not set: today at 7:00 AM has already passed."), and what to say instead.
        struct PassedReminderWords {
            QString message;
            QString hint;
        };
        std::function<PassedReminderWords(Date due, Date now)> passedReminder = [](Date, Date) {
            return PassedReminderWords{QStringLiteral("Reminder not set: its time has already passed."), QString()};
        };
        enum class TimerCommand { start, pause, resume, stop };
        struct TimerOutcome {
            bool didChange = false;
            QString message;
        };
        std::function<TimerOutcome(TimerCommand command, const QString& task, Date now)> workTimer;
        // A pause, resume or stop of the timer a request names, carried out as the AI keys carry
        // it out: the countdown or the work timer named, or for "the timer" the countdown while it
        // runs or is paused and the work timer otherwise. Whether it changed a timer, and what the
        // timer says of it ("Countdown paused", "No active timer to pause"). Unset: the work timer.
        enum class TimerChoice { either, countdown, workTimer, both };
        std::function<TimerOutcome(TimerCommand command, TimerChoice timer, Date now)> timerControl;
        // A reminder's due time as the AI keys' confirmation words it, seen from `now` ("today at
        // 3:00 PM", "Mar 13, 2026 at 10:00 AM"); unset, or none: the minutes from now are said.
        std::function<std::optional<QString>(Date due, Date now)> reminderDueText;
        // Starts the countdown (in place of one running or paused): whether it started, and what
        // the countdown says of it ("Countdown started: 05:00").
        std::function<TimerOutcome(double seconds, const std::optional<QString>& label)> startCountdown;
        // The newest stored meeting: whether there is one, and its summary.
        struct NewestMeeting {
            std::optional<QString> summary;
        };
        std::function<std::optional<NewestMeeting>()> newestMeeting;
        // The connected task providers that can write, in order, and one delivery: its message
        // when delivered, none when unavailable or failed.
        std::function<QStringList()> taskWriteProviders;
        std::function<QCoro::Task<std::optional<QString>>(QString provider, QString title, QString notes, std::optional<Date> due)>
            deliverTask;
        std::function<QCoro::Task<ActionResult>(AssistantActionRequest request, AccountDataLease lease)> runResearch;
        std::function<QCoro::Task<ActionResult>(AssistantActionRequest request, AccountDataLease lease)> runAgentWorkflow;
    };

    // The payload key of the text an action saves, and of the directive it saves it as.
    static inline const QString kTextKey = QStringLiteral("text");
    static inline const QString kDirectiveKey = QStringLiteral("selectionCaptureDirective");
    // A calendar request's start as said (UTC, "2027-01-07T11:00:00Z"), and the time words of one,
    // or of a reminder, that did not read.
    static inline const QString kStartDateKey = QStringLiteral("startDate");
    static inline const QString kUnreadTimeKey = QStringLiteral("unreadTime");
    // The repeat of a reminder that no fixed interval keeps ("every weekday"), of which none is set.
    static inline const QString kUnkeptRepeatKey = QStringLiteral("unkeptRepeat");
    // The time of a reminder asked for with nothing to be reminded of, where no question can ask
    // for it ("every Monday"), of which none is set.
    static inline const QString kWordingMissingKey = QStringLiteral("wordingMissing");
    // The moment a reminder was asked for, in whole seconds (UTC, "2027-01-07T08:00:00+00:00"): it
    // is set then, a clock time at its minute, however long a question about it or its answer took.
    static inline const QString kDueAtKey = QStringLiteral("dueAt");
    // The words of a request for a to-do that names nothing to do ("add that to my to-do list"),
    // of which none is made.
    static inline const QString kToDoUnnamedKey = QStringLiteral("toDoUnnamed");
    // The length of a countdown that does not read ("a few minutes"), of which none is started.
    static inline const QString kUnreadLengthKey = QStringLiteral("unreadLength");
    // The length in seconds of a countdown asked for ("set a timer for 5 minutes"), and its name.
    static inline const QString kCountdownSecondsKey = QStringLiteral("countdownSeconds");
    static inline const QString kCountdownLabelKey = QStringLiteral("countdownLabel");
    // The timer a pause, resume or stop names: "countdown", "workTimer", or "either" (the timer
    // going). Absent: the work timer.
    static inline const QString kTimerKey = QStringLiteral("timer");
    // The repeat a calendar request said ("every Monday"), of which it creates the first event; and
    // one with no day to start on ("every weekday"), of which it creates nothing.
    static inline const QString kRepeatKey = QStringLiteral("repeat");
    static inline const QString kUnofferedRepeatKey = QStringLiteral("unofferedRepeat");
    // The start a calendar request named that has already passed (as `kStartDateKey` writes it),
    // of which it creates nothing.
    static inline const QString kPassedStartKey = QStringLiteral("passedStart");

    explicit AssistantActionRouter(Operations operations);

    // Whether the captured text only repeats the spoken command (both in canonical form: folded,
    // hyphens and punctuation as spaces): equal, a short run of the command made of its save and
    // note words, a short run holding an echo phrase, or a few of the command's own words. False
    // when either is empty; nine captured words or more are an echo only when equal.
    static bool selectionCaptureLooksLikeCommandEcho(const QString& capturedText, const QString& commandInput);
    // The request that saves `selectedText` as the command asks; none when the command or the
    // trimmed selection is empty or the command names no directive.
    static std::optional<AssistantActionRequest> routeSelectionCaptureIntent(const QString& command, const QString& selectedText);
    // What the spoken words ask the selection to be saved as: to-do commands first, then save verbs
    // with a to-do word, links, note commands, note words, memory commands, and save verbs with a
    // linking word and an item word. `lowered`: already lower-cased.
    static std::optional<SelectionCaptureDirective> selectionCaptureDirective(const QString& lowered);
    // The directive of the normalised, lower-cased, trimmed spoken text; none for an empty one.
    static std::optional<SelectionCaptureDirective> selectionCaptureDirectiveForInput(const QString& text);
    static bool looksLikeSelectionCaptureIntent(const QString& text);
    // A request that saves `capturedText` as `directive` asks; none for a blank text.
    static std::optional<AssistantActionRequest> makeSelectionCaptureRequest(SelectionCaptureDirective directive,
                                                                             const QString& capturedText);
    // A to-do asked for over selected text whose words only point at it ("add this to my to-do
    // list", "Setz das auf meine Aufgabenliste", "Mach daraus eine Aufgabe"): the request that
    // saves the selection as the to-do, as "save this as a to-do" does. None when the words name a
    // to-do of their own or ask for none, the selection is blank, or it only repeats the words.
    static std::optional<AssistantActionRequest> selectedToDoRequest(const QString& text, const QString& selectedText);

    // Carries out one routed request for the lease's account. A note succeeds once it reached
    // the disk; a task goes to the connected task providers only when `userConfirmed` (the user
    // clicked its card), never from the words alone. An account change meanwhile answers
    // `cancelledAgentExecutionMarker` and does nothing more.
    QCoro::Task<ActionResult> execute(AssistantActionRequest request, AccountDataLease lease, bool userConfirmed = false) const;
    // A decimal integer: an optional sign and digits only, within 64 bits.
    static std::optional<qint64> strictInteger(const QString& text);
    // `kDueAtKey`'s value of `due`, and the moment a payload's value names (none when absent or
    // not a date-time).
    static QString dueAtValue(Date due);
    static std::optional<Date> dueAtIn(const QMap<QString, QString>& payload);

    // The failure message of an action whose account changed or that was cancelled meanwhile;
    // callers show their own text instead of it.
    static inline const QString cancelledAgentExecutionMarker = QStringLiteral("__TUSKEL_AGENT_CANCELLED__");

    // Creates the event of a confirmed calendar task request for the lease's account: at the start
    // the request was read with ("startDate"), else no sooner than 15 minutes from now, under the
    // request's id (a card's request has the card's), so that running it again adds nothing. A
    // request whose time did not read ("unreadTime") or whose repeat has no day to start on
    // ("unofferedRepeat") creates nothing and says so.
    QCoro::Task<ActionResult> executeCalendarEvent(AssistantActionRequest request, AccountDataLease lease) const;
    static QString formattedEventStart(Date start);
    // What a calendar request's run says once its event is in the calendar, starting at `start`
    // under `identifier`: also the outcome kept for a card whose event was saved before the
    // application died.
    static ActionResult calendarEventCreated(const QMap<QString, QString>& payload, Date start, const std::optional<QString>& identifier,
                                             const QStringList& connectorMessages = {},
                                             const std::function<QString(Date)>& format = &AssistantActionRouter::formattedEventStart);

    // What a reminder request's run says once its reminder is stored: also what is said of one
    // stored before the application died. `dueText`: its due time in the AI keys' words, which a
    // one-off reminder is said to be set for ("Reminder set for today at 3:00 PM"); none: the
    // minutes from now.
    static ActionResult reminderCreated(const QMap<QString, QString>& payload, const std::function<QString(qint64)>& recurrenceLabel,
                                        const std::optional<QString>& dueText = std::nullopt);

    // Filler words at the start ("Hey, okay, please note: milk" -> "note: milk") off, trimmed.
    static QString normalizedActionInput(const QString& text);

    // What routing reads of other subsystems: the multilingual reminder detector, the research
    // phrase list, the message detector and the note drawers. An unset member finds nothing.
    struct RoutingServices {
        struct DetectedReminder {
            QString text;
            Date dueAt;
            std::optional<qint64> recurrenceMinutes;
            // The time words that do not read, or the repeat no fixed interval keeps: plainly a
            // reminder, and none is to be set.
            std::optional<QString> unreadTime;
            std::optional<QString> unkeptRepeat;
        };
        std::function<std::optional<DetectedReminder>(const QString& text, Date now)> detectReminder;
        // "Remind me" before a question ("remind me what's on tomorrow"): no reminder to set or to
        // ask about, but a question for the assistant.
        std::function<bool(const QString& text)> asksRatherThanReminds;
        // A reminder asked for with its time and nothing to be reminded of ("remind me tomorrow at
        // 8"): the time as said, and the moment it names where it names one (none for a repeat).
        struct ReminderTimeWithoutWording {
            QString words;
            std::optional<Date> dueAt;
        };
        std::function<std::optional<ReminderTimeWithoutWording>(const QString& text, Date now)> detectReminderTimeWithoutWording;
        // A countdown asked for with a length that does not read ("set a timer for a few
        // minutes"): the length as said.
        std::function<std::optional<QString>(const QString& text)> unreadCountdownLength;
        // A countdown of a length that reads ("set a timer for 5 minutes", "stell einen Timer auf
        // fünf Minuten"), as the AI keys read it: its seconds and name.
        struct DetectedCountdown {
            double seconds = 0;
            std::optional<QString> label;
        };
        std::function<std::optional<DetectedCountdown>(const QString& text)> detectCountdown;
        // A start of the work timer, as the AI keys read it ("start a work timer for writing the
        // newsletter", "track work on the website"): the task named, in the words as said, or an
        // empty text where none is named. None for any other text.
        std::function<std::optional<QString>(const QString& text)> detectWorkTimerStart;
        // A pause, resume or stop of a timer, or a question about one, as the AI keys read it
        // ("pause the timer", "brich den Countdown ab", "how long is left on the countdown"): what
        // it asks, of which timer. None for any other text. Unset: the fixed phrases ("pause
        // timer", "stop timer", ...) are read instead.
        struct DetectedTimerControl {
            enum class Control { pause, resume, stop, status } control = Control::status;
            Operations::TimerChoice timer = Operations::TimerChoice::either;
        };
        std::function<std::optional<DetectedTimerControl>(const QString& text)> detectTimerControl;
        std::function<Date()> now = [] { return Date::fromDateTime(QDateTime::currentDateTimeUtc()); };
        QStringList researchPhrases;
        // Whether the text asks to write or send a message (an e-mail, a chat message).
        std::function<bool(const QString& text)> isMessageCommand;
        // The note drawer (section or custom category) the text names.
        std::function<std::optional<QString>(const QString& text)> drawerName;
        // A calendar event the text asks for ("add lunch with Anna tomorrow at noon to my
        // calendar"), read in the user's time zone; and the event of words without a request
        // around them ("lunch with Anna tomorrow at noon"). None: no text asks for an event.
        struct DetectedCalendarEvent {
            QString title;
            // The event as the user said it, time included.
            QString words;
            std::optional<Date> start;
            std::optional<qint64> durationMinutes;
            std::optional<QString> unreadTime;
            std::optional<QString> repeat;
            std::optional<QString> unofferedRepeat;
            // A clock time of today already past: the moment it names, of which no event is made.
            std::optional<Date> passedStart {};
        };
        std::function<std::optional<DetectedCalendarEvent>(const QString& text, Date now)> detectCalendarEvent;
        std::function<DetectedCalendarEvent(const QString& words, Date now)> readEventWords;
        // What an adjustment typed for an event that starts at `currentStart` changes ("at 5 pm
        // instead", "call it Team sync"); none when the words change nothing that reads.
        struct EventAdjustment {
            std::optional<QString> title;
            std::optional<Date> start;
            std::optional<qint64> durationMinutes;
        };
        std::function<std::optional<EventAdjustment>(const QString& adjustment, std::optional<Date> currentStart, Date now)>
            readEventAdjustment;
        // A start as the confirmation card words it (medium date, short time, the user's locale).
        std::function<QString(Date)> formatEventStart = &AssistantActionRouter::formattedEventStart;
    };

    // A calendar event the text asks for as a request to confirm, with its title, start (the
    // moment said, read at once: "startDate", and as minutes from now: "offsetMinutes"; 60 minutes
    // from the confirmation when no time is said) and length ("for 30 minutes", else 60). A time
    // that does not read gives a request that creates nothing and says so, without a card. None
    // when the text asks for no event.
    static std::optional<AssistantActionRequest> parseCalendarTaskRequest(const QString& text, bool calendarWritable,
                                                                          const RoutingServices& services);
    // The same request for the event a selected text names ("Team offsite Friday January 8th at
    // 10 am"), asked for with "add this to my calendar": its title and time are the selection's.
    // None when the selection names no event.
    static std::optional<AssistantActionRequest> selectedCalendarEventRequest(const QString& selectedText, bool calendarWritable,
                                                                              const RoutingServices& services);

    // A calendar request's card as an adjustment the user typed for it changes it: its details and
    // payload, or the words that say why nothing changed.
    struct RevisedCalendarEvent {
        QString details;
        QMap<QString, QString> payload;
    };
    static Result<RevisedCalendarEvent, QString> revisedCalendarEvent(const QMap<QString, QString>& payload, const QString& adjustment,
                                                                       const RoutingServices& services);

    // One line of user text as at most one action: the explicit actions, else research.
    static std::optional<AssistantActionRequest> routeIntent(const QString& text, bool calendarWritable,
                                                             const RoutingServices& services);
    // Notes, tasks, checklists, calendar tasks, reminders, the work timer, the latest meeting and
    // the capabilities question, in that order; none for inline writing or anything else.
    static std::optional<AssistantActionRequest> routeExplicitActionIntent(const QString& text, bool calendarWritable,
                                                                           const RoutingServices& services);
    // A research article or a research run.
    static std::optional<AssistantActionRequest> routeResearchIntentIfNeeded(const QString& text, const RoutingServices& services);
    static std::optional<AssistantActionRequest> routeAgentCapabilitiesIntentIfNeeded(const QString& text);
    static bool looksLikeAgentCapabilitiesQuestion(const QString& text);
    static bool looksGermanAgentCapabilitiesQuestion(const QString& text);
    // The overview shown for the capabilities question: German for "de", else English.
    static QString agentCapabilitiesOverview(const std::optional<QString>& locale);

    // Every routed request is built here: the mode, feature and result kind of its intent, a fresh
    // id, and the route line in the log (its length only, never the text).
    static AssistantActionRequest makeRequest(AssistantActionIntent intent, const QString& title, const QString& details,
                                              const QMap<QString, QString>& payload,
                                              const std::optional<AssistantFileOperationContext>& fileOperation = std::nullopt);
    // The title of every request that puts an event in the calendar: an event, not a task (tasks
    // are notes' to-dos, "Create task").
    static QString calendarEventTitle() { return QStringLiteral("Create calendar event"); }
    // A card waits for the user only for a note move and a calendar event.
    static AssistantActionExecutionMode executionMode(AssistantActionIntent intent);
    static AssistantActionResolvedFeature resolvedFeature(AssistantActionIntent intent);
    static AssistantActionResultKind resultKind(AssistantActionIntent intent);

    // A reminder with a text and minutes from now, or a question for its text when it names only
    // a time; the detector first, then the English, French and Spanish patterns.
    static std::optional<AssistantActionRequest> parseReminderRequest(const QString& text, const RoutingServices& services);

    // A writing job whose source follows a colon in the same message ("Korrigiere den Text: ...").
    static bool isInlineWritingRequest(const QString& text);
    static const QString inlineWritingOutputRules;
    // A request for a written article or research summary.
    static bool looksLikeArticleRequest(const QString& text, const RoutingServices& services);

    // The runtime profile of an agent run: the files agent for local work without the web.
    static LocalAgentClient::AgentProfile preferredAgentProfile(const AgentToolingRequirements& requirements, bool useAssistant2Canary);
    // Only a general run continues the user's agent conversation.
    static bool shouldReuseAgentConversation(const AgentToolingRequirements& requirements, bool useAssistant2Canary);
    // How many recent chat turns the conversation envelope of a run carries.
    static int agentConversationEnvelopeTurns(const AgentToolingRequirements& requirements);
    // The chat memory's envelopes, which wrap a request with the thread's context.
    struct EnvelopeBuilders {
        std::function<QString(const QString& query, const std::optional<AssistantFileOperationContext>& fileOperation)> filesystem;
        std::function<QString(const QString& query, AssistantConversationRoutingMode mode,
                              const std::optional<AssistantFileOperationContext>& fileOperation, int maxTurns)>
            conversation;
    };
    // The text a run sends: the filesystem envelope for a files run, else the conversation
    // envelope (with tools, 3 or 6 recent turns). A builder left empty sends the query as it is.
    static QString agentConversationEnvelope(const AgentExecutionContext& context,
                                             const std::optional<AssistantFileOperationContext>& fileOperation,
                                             const EnvelopeBuilders& builders);

    // The subject of an article request: "write a short research article about X" -> "X".
    static QString normalizedArticleTopic(const QString& text);

    // The follow-up chips under an answer (at most four): an event, a task, a note, a report, more
    // research, each with the request it sends when tapped. `canOfferReport` says whether the
    // answer's sources carry a report (the lower-cased query and the references); none: the
    // research suggestions' report test.
    using ReportOffer = std::function<bool(const QString& loweredQuery, const QList<AssistantSourceReference>& sourceRefs)>;
    static QList<AssistantActionSuggestion> suggestInlineActions(const QString& query, const QList<AssistantSourceReference>& sourceRefs,
                                                                 const RoutingServices& services, const ReportOffer& canOfferReport = {});
    static QString conciseSuggestionSubject(const QString& query, const QList<AssistantSourceReference>& sourceRefs);
    static QString reportSuggestionTopic(const QString& query, const QList<AssistantSourceReference>& sourceRefs);
    static QString researchSuggestionQuery(const QString& query, const RoutingServices& services);

    // Texts longer than this are not read by the routing patterns (a command is never this long).
    static constexpr qsizetype kPatternTextCap = 1000;

    // What the voice plan of a request may look back on.
    struct VoicePlanContext {
        // The contents of the user's messages in the account's assistant chat, newest first.
        std::function<QStringList()> recentUserMessages;
        // Whether the task store holds a change not yet undone (the undo tool answers for it,
        // also when it cannot be undone).
        std::function<bool()> hasUndoableTask;
        // Whether a file of the user's answers the words that name a file (`FilesNamedInWords`):
        // what is there tells a thing said without "my" ("where's the boat papers") for a file.
        std::function<bool(const QStringList& words)> namesAFileThere;
        // The signed-in account's task store; no chat (the application adds it).
        static VoicePlanContext live();
    };
    // The planner's plan of a request, or for a short follow-up naming no file ("open it") a
    // read-only search for the target of the user's most recent file search in the chat.
    static std::optional<AgentVoiceControlPlan> resolvedVoicePlan(const QString& request, const VoicePlanContext& context);
    // The resolved plan when a native tool carries out its operation (an undo only with something
    // to undo); none otherwise, and none for a command that starts by deleting.
    static std::optional<AgentVoiceControlPlan> nativeVoicePlan(const QString& request, const VoicePlanContext& context);
    // The language model's plan of an utterance for one native operation, if it finds one.
    using VoicePlanClassifier = std::function<QCoro::Task<std::optional<AgentVoiceControlPlan>>(
        QString text, bool hasSelection, std::optional<QString> frontApp)>;
    // The native plan when there is one, else the classifier's plan (none when it finds none or
    // is not given). Main thread.
    static QCoro::Task<std::optional<AgentVoiceControlPlan>> nativeVoicePlanUnderstood(QString request, bool hasSelection,
                                                                                      std::optional<QString> frontApp,
                                                                                      VoicePlanContext context,
                                                                                      VoicePlanClassifier classify);
    // The same reading, keeping the classifier's plan that finds or opens a file when finding is
    // not all the words ask: the agent is handed that file to read (`fileToRead`).
    static QCoro::Task<AgentVoicePlanUnderstood> voicePlanUnderstood(QString request, bool hasSelection,
                                                                     std::optional<QString> frontApp, VoicePlanContext context,
                                                                     VoicePlanClassifier classify);
    static bool shouldUseContextualFileFollowUpPlan(const QString& request, const std::optional<AgentVoiceControlPlan>& basePlan);
    // The target of a file-search query: "Find tax report in ~/" -> "tax report".
    static std::optional<QString> fileSearchHint(const QString& query);

private:
    QCoro::Task<ActionResult> executeSelectionCapture(AssistantActionRequest request, AccountDataLease lease) const;

    Operations operations_;
};

}  // namespace ploxen
