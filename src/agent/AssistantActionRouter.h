#pragma once

// Saves the user's selection as a note, a to-do or something to remember when a spoken command asks
// for it: recognises the command, refuses a "selection" that only repeats the spoken command, and
// saves the selected text word for word in the notes of the account the dictation belongs to (a
// to-do as a note holding one task, a memory in the "To Remember" section). Also reads a calendar
// task request ("create calendar task standup tomorrow for 30 minutes") and creates the event in
// the user's calendar. Main thread.

#include "agent/ActionResult.h"
#include "agent/AgentVoiceControlPlan.h"
#include "agent/AssistantActionRequest.h"
#include "agent/SelectionCaptureDirective.h"
#include "platform/Date.h"
#include "platform/Result.h"
#include "records/NoteSection.h"
#include "settings/AccountDataScope.h"
#include "settings/WriteConfirmation.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QStringList>

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class AssistantActionRouter {
public:
    using SelectionCaptureDirective = ploxen::SelectionCaptureDirective;

    struct Operations {
        // Saves `text` unchanged as a note for the lease's account, in `section` (none: where its
        // words belong), as one task when `asTask`; its id, or none when nothing was saved (also
        // when that account is no longer the current one).
        std::function<std::optional<QUuid>(const QString& text, std::optional<NoteSection> section, bool asTask,
                                           const AccountDataLease& lease)>
            addNote;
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
        std::function<QCoro::Task<Result<CalendarEvent, QString>>(QString title, Date start, qint64 durationMinutes,
                                                                   std::optional<QString> notes)>
            createCalendarEvent;
        std::function<Date()> now = [] { return Date::fromDateTime(QDateTime::currentDateTimeUtc()); };
        // Whether the lease's account is still the signed-in one.
        std::function<bool(const AccountDataLease&)> isCurrent;
        // A start as the confirmation words it (medium date, short time, the user's locale).
        std::function<QString(Date)> formatEventStart = &AssistantActionRouter::formattedEventStart;
    };

    // The payload key of the text an action saves, and of the directive it saves it as.
    static inline const QString kTextKey = QStringLiteral("text");
    static inline const QString kDirectiveKey = QStringLiteral("selectionCaptureDirective");

    explicit AssistantActionRouter(Operations operations);

    // Whether the captured text only repeats the spoken command: both folded (case, diacritics),
    // with hyphens and punctuation removed, the captured words are the command's words or a run of
    // them making up at least half of them. False when either is empty.
    static bool selectionCaptureLooksLikeCommandEcho(const QString& capturedText, const QString& commandInput);
    // The request that saves `selectedText` as the command asks; none when the command or the
    // trimmed selection is empty or the command names no directive.
    static std::optional<AssistantActionRequest> routeSelectionCaptureIntent(const QString& command, const QString& selectedText);
    // A request that saves `capturedText` as `directive` asks; none for a blank text.
    static std::optional<AssistantActionRequest> makeSelectionCaptureRequest(SelectionCaptureDirective directive,
                                                                             const QString& capturedText);

    // Performs a request of `routeSelectionCaptureIntent` for the lease's account; it succeeds
    // once the note reached the disk.
    QCoro::Task<ActionResult> execute(AssistantActionRequest request, AccountDataLease lease) const;

    // The failure message of an action whose account changed or that was cancelled meanwhile;
    // callers show their own text instead of it.
    static inline const QString cancelledAgentExecutionMarker = QStringLiteral("__TUSKEL_AGENT_CANCELLED__");

    // A line starting "create calendar task" or "calendar task:" as a request to confirm: title,
    // minutes from now to the start ("in 2 hours", else tomorrow 1440, today 90, otherwise 60) and
    // length ("for 30 minutes", else 60). None for any other line or one that names nothing.
    static std::optional<AssistantActionRequest> parseCalendarTaskRequest(const QString& text, bool calendarWritable);
    // Creates the event of a confirmed calendar task request for the lease's account: it starts no
    // sooner than 15 minutes from now.
    QCoro::Task<ActionResult> executeCalendarEvent(AssistantActionRequest request, AccountDataLease lease) const;
    static QString formattedEventStart(Date start);

    // Filler words at the start ("Hey, okay, please note: milk" -> "note: milk") off, trimmed.
    static QString normalizedActionInput(const QString& text);

    // What the voice plan of a request may look back on.
    struct VoicePlanContext {
        // The contents of the user's messages in the account's assistant chat, newest first.
        std::function<QStringList()> recentUserMessages;
        // Whether the task store holds a file action that can still be undone.
        std::function<bool()> hasUndoableTask;
        // The signed-in account's task store; no chat (the application adds it).
        static VoicePlanContext live();
    };
    // The planner's plan of a request, or for a short follow-up naming no file ("open it") a
    // read-only search for the target of the user's most recent file search in the chat.
    static std::optional<AgentVoiceControlPlan> resolvedVoicePlan(const QString& request, const VoicePlanContext& context);
    // The resolved plan when a native tool carries out its operation (an undo only with something
    // to undo); none otherwise, and none for a command that starts by deleting.
    static std::optional<AgentVoiceControlPlan> nativeVoicePlan(const QString& request, const VoicePlanContext& context);
    static bool shouldUseContextualFileFollowUpPlan(const QString& request, const std::optional<AgentVoiceControlPlan>& basePlan);
    // The target of a file-search query: "Find tax report in ~/" -> "tax report".
    static std::optional<QString> fileSearchHint(const QString& query);

private:
    Operations operations_;
};

}  // namespace ploxen
