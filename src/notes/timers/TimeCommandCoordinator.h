#pragma once

// Carries out a spoken time command. Post-transcription processing hands over the intents that
// detection found in a finished transcript; exactly one of them is run through the operations, by
// a fixed precedence (countdown, then reminder, then timer action, then a reminder or countdown
// that cannot be set as said), and the outcome says what the dictation's final text is and what
// to show. No outcome: the transcript is no time command.
//
// A value type: the application keeps a copy, bound to its timers; tests bind fakes. Main thread
// only; only a reminder waits, for the disk.

#include "platform/Result.h"
#include "notes/timers/CountdownTimerState.h"
#include "notes/timers/TimeCommandIntents.h"
#include "notes/timers/WorkTimerState.h"
#include "settings/WriteConfirmation.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace ploxen {

// What to show for a time command.
class TimeCommandPresentation {
public:
    struct Toast {
        QString message;
        // The command was refused (a reminder not set): the error sound goes with it, and the
        // message is shown as the dictation's failure instead of in a toast.
        bool refused = false;
        // How long the toast stays; nothing: the overlay's usual moment.
        std::optional<double> seconds;
        friend bool operator==(const Toast&, const Toast&) = default;
    };
    struct ReminderPreview {
        QString text;
        friend bool operator==(const ReminderPreview&, const ReminderPreview&) = default;
    };
    struct OpenTimerPanel {
        QString message;
        friend bool operator==(const OpenTimerPanel&, const OpenTimerPanel&) = default;
    };

    static TimeCommandPresentation toast(QString message, std::optional<double> seconds = std::nullopt)
    {
        return {Toast{std::move(message), false, seconds}};
    }
    static TimeCommandPresentation refusal(QString message) { return {Toast{std::move(message), true, std::nullopt}}; }
    static TimeCommandPresentation reminderPreview(QString text) { return {ReminderPreview{std::move(text)}}; }
    static TimeCommandPresentation openTimerPanel(QString message) { return {OpenTimerPanel{std::move(message)}}; }

    const std::variant<Toast, ReminderPreview, OpenTimerPanel>& value() const { return value_; }
    // The command was not carried out: the dictation that said it ends as a failure.
    bool isRefusal() const
    {
        const auto* toast = std::get_if<Toast>(&value_);
        return toast && toast->refused;
    }

    friend bool operator==(const TimeCommandPresentation&, const TimeCommandPresentation&) = default;

private:
    TimeCommandPresentation(std::variant<Toast, ReminderPreview, OpenTimerPanel> value) : value_(std::move(value)) {}

    std::variant<Toast, ReminderPreview, OpenTimerPanel> value_;
};

struct TimeCommandOutcome {
    // The final text of the dictation that carried the command: what stands for its result.
    QString finalText;
    // The overlay's preview card (shown by a reminder preview) stays when the caller completes
    // the overlay.
    bool preserveNodePreview = false;
    TimeCommandPresentation presentation;

    friend bool operator==(const TimeCommandOutcome&, const TimeCommandOutcome&) = default;
};

// Why a reminder could not be stored. The user is told instead of seeing "Reminder set for ..."
// over a reminder that will never alert or is lost at quit.
enum class ReminderCreationFailure {
    notSignedIn,  // the account's reminders are neither loaded nor saved with nobody signed in
    notStored,    // the store refused or failed to save it
    notWritten,   // the store keeps it, but the disk refused its write; the store writes it again
    alreadySet,   // the same reminder was set a moment ago (said twice): the one stored stands
};

// The user-facing sentence for a reminder that is not saved.
QString userMessage(ReminderCreationFailure failure);

class TimeCommandCoordinator {
public:
    // A countdown that replaces the one running or paused says so for long enough to be read.
    static constexpr double kReplacementToastSeconds = 4.0;

    // Main-thread closures, in this order. Every member starts bound to what the application
    // answers once its delegate is gone (the texts below), so a record with a member left unset
    // refuses instead of crashing.
    struct Operations {
        std::function<CountdownTimerState()> countdownState = [] { return CountdownTimerState::idle; };
        std::function<QString(double seconds, const std::optional<QString>& label)> startCountdown =
            [](double, const std::optional<QString>&) { return QStringLiteral("Invalid timer duration"); };
        std::function<QString()> pauseCountdown = [] { return QStringLiteral("No active countdown"); };
        std::function<QString()> resumeCountdown = [] { return QStringLiteral("No active countdown"); };
        std::function<QString()> stopCountdown = [] { return QStringLiteral("No active countdown"); };
        std::function<QString()> countdownStatus = [] { return QStringLiteral("No active countdown"); };
        std::function<QString(const QString& taskName)> startWorkTimer = [](const QString&) {
            return QStringLiteral("Timer unavailable");
        };
        std::function<QString()> pauseWorkTimer = [] { return QStringLiteral("No active timer to pause"); };
        std::function<QString()> resumeWorkTimer = [] { return QStringLiteral("No active timer to resume"); };
        std::function<QString()> stopWorkTimer = [] { return QStringLiteral("No active timer"); };
        std::function<QString()> workTimerStatus = [] { return QStringLiteral("No active timer"); };
        // Stores the reminder and the note that carries it; says when it could not.
        std::function<Result<void, ReminderCreationFailure>(const ReminderIntent& intent)> createReminder =
            [](const ReminderIntent&) -> Result<void, ReminderCreationFailure> {
            return failure(ReminderCreationFailure::notStored);
        };
        // Whether the reminders stored so far reached the disk; a reminder is confirmed only then.
        WriteConfirmation::Check remindersWritten;
        // Before any stop: silences the finished countdown's alarm and answers the one waiting for
        // its answer; what it ended in the user's words ("Countdown alert dismissed"), or nothing
        // when none waited.
        std::function<std::optional<QString>()> prepareForStop = [] { return std::optional<QString>(); };
        // The work timer's state, by which a stop tells whether it stopped one.
        std::function<WorkTimerState()> workTimerState = [] { return WorkTimerState::idle; };
        // The present moment, from which a reminder's day is named.
        std::function<Date()> now = [] { return Date::fromDateTime(QDateTime::currentDateTimeUtc()); };
    };

    explicit TimeCommandCoordinator(Operations operations) : operations_(std::move(operations)) {}

    // The first intent present decides; the others are ignored even when it yields nothing. A
    // refusal is the user's answer only where no command was read: it runs nothing.
    QCoro::Task<std::optional<TimeCommandOutcome>> executeFirst(std::optional<CountdownTimerIntent> countdownIntent,
                                                                std::optional<ReminderIntent> reminderIntent,
                                                                std::optional<TimerIntent> timerIntent,
                                                                std::optional<TimeCommandRefusal> refusal = std::nullopt) const;

    // What a refusal tells the user.
    static QString refusalMessage(const TimeCommandRefusal& refusal);

    // Whether a pause, resume, stop or question of `target` reaches the countdown, which is in
    // `countdown`: the timer named, or for "the timer" the countdown while it runs or is paused,
    // else the work timer. Every road that takes a timer's command asks this.
    static bool reachesCountdown(TimerTarget target, CountdownTimerState countdown);

    // A pause, resume, stop or question of a timer carried out over `operations`, and what the
    // timers say of it. One command acts on one timer: a stop first answers a finished countdown
    // that waits and stops nothing else, otherwise it stops the timer it reaches; both timers only
    // where both are asked for. Every road that takes a timer's command carries it out here.
    static QString controlTimer(const Operations& operations, const TimerIntentAction& action);

    // A due date as the confirmation writes it, in the user's time zone and words, seen from
    // `now`: "today at 9:53 AM", "tomorrow at 8:00 AM", "Mar 1, 2026 at 9:30 AM". Nothing for a
    // date no calendar writes (not finite, or outside the years 1 to 9999).
    static std::optional<QString> confirmationDateText(Date due, Date now);

    // A reminder whose moment is not after `now` is not set, on every road that sets one: what
    // says so ("Reminder not set: today at 7:00 AM has already passed."), and what to say instead.
    static QString passedReminderMessage(Date due, Date now);
    static QString passedReminderHint();
    // A reminder asked for again while the same one is set (`ReminderCreationFailure::alreadySet`),
    // on every road that sets one: "Reminder already set for today at 5:00 PM".
    static QString alreadySetMessage(Date due, Date now);

    const Operations& operations() const { return operations_; }

private:
    static QCoro::Task<std::optional<TimeCommandOutcome>> executeReminder(Operations operations, ReminderIntent intent);
    TimeCommandOutcome executeTimer(const TimerIntentAction& action) const;
    TimeCommandOutcome startCountdown(double seconds, const std::optional<QString>& label) const;

    Operations operations_;
};

}  // namespace ploxen
