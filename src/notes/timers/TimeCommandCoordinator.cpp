#include "notes/timers/TimeCommandCoordinator.h"

#include "platform/LocaleDateText.h"
#include "platform/Log.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace ploxen {

namespace {

const QString kLogTag = QStringLiteral("[TimeCommandCoordinator]");

TimeCommandOutcome toastOutcome(const QString& message)
{
    return TimeCommandOutcome{message, false, TimeCommandPresentation::toast(message)};
}

// A reminder that was not set: the dictation ends as a failure that says why, with the error sound.
TimeCommandOutcome refusalOutcome(const QString& message)
{
    return TimeCommandOutcome{message, false, TimeCommandPresentation::refusal(message)};
}

}  // namespace

QString userMessage(ReminderCreationFailure failure)
{
    switch (failure) {
    case ReminderCreationFailure::notSignedIn:
        return QStringLiteral("Reminder not saved: sign in to keep reminders.");
    case ReminderCreationFailure::notStored:
        break;
    case ReminderCreationFailure::notWritten:
        return WriteConfirmation::reminderNotWrittenMessage;
    case ReminderCreationFailure::alreadySet:
        return QStringLiteral("Reminder already set.");
    }
    return QStringLiteral("Reminder not saved: it could not be stored.");
}

std::optional<QString> TimeCommandCoordinator::confirmationDateText(Date due, Date now)
{
    // 0001-01-01 and 10000-01-01 in seconds since 1970: beyond them no calendar writes the year,
    // and far beyond them the seconds no longer fit a whole number.
    constexpr double kFirst = -62135596800.0;
    constexpr double kEnd = 253402300800.0;
    const double unixSeconds = due.unixSeconds();
    if (!std::isfinite(unixSeconds) || unixSeconds < kFirst || unixSeconds >= kEnd)
        return std::nullopt;
    // Whole seconds, cut rather than rounded: 08:29:59.9 is still 08:29.
    const auto whole = static_cast<qint64>(std::floor(unixSeconds));
    const Date second = Date::fromUnixSeconds(static_cast<double>(whole));
    const QDateTime local = QDateTime::fromSecsSinceEpoch(whole, QTimeZone::utc()).toLocalTime();
    const QDate today = now.toDateTime().toLocalTime().date();
    const QString time = localeDateText(second, LocaleDateStyle::shortTime).value_or(local.time().toString(QStringLiteral("HH:mm")));
    QString day;
    if (local.date() == today)
        day = QStringLiteral("today");
    else if (local.date() == today.addDays(1))
        day = QStringLiteral("tomorrow");
    else
        day = localeDateText(second, LocaleDateStyle::mediumDate).value_or(local.date().toString(Qt::ISODate));
    return day + QStringLiteral(" at ") + time;
}

QString TimeCommandCoordinator::passedReminderMessage(Date due, Date now)
{
    return QStringLiteral("Reminder not set: ") + confirmationDateText(due, now).value_or(QStringLiteral("its time"))
           + QStringLiteral(" has already passed.");
}

QString TimeCommandCoordinator::alreadySetMessage(Date due, Date now)
{
    return QStringLiteral("Reminder already set for ") + confirmationDateText(due, now).value_or(QStringLiteral("its time"));
}

QString TimeCommandCoordinator::passedReminderHint()
{
    return QStringLiteral("Say a time still ahead, like \u201Ctomorrow at 9\u201D or \u201Cin 20 minutes\u201D.");
}

TimeCommandOutcome TimeCommandCoordinator::startCountdown(double seconds, const std::optional<QString>& label) const
{
    const bool replaces = operations_.countdownState() != CountdownTimerState::idle;
    TimeCommandOutcome outcome = toastOutcome(operations_.startCountdown(seconds, label));
    if (replaces)
        outcome.presentation = TimeCommandPresentation::toast(outcome.finalText, kReplacementToastSeconds);
    return outcome;
}

QCoro::Task<std::optional<TimeCommandOutcome>> TimeCommandCoordinator::executeFirst(std::optional<CountdownTimerIntent> countdownIntent,
                                                                                   std::optional<ReminderIntent> reminderIntent,
                                                                                   std::optional<TimerIntent> timerIntent,
                                                                                   std::optional<TimeCommandRefusal> refusal) const
{
    if (countdownIntent)
        co_return startCountdown(countdownIntent->seconds, countdownIntent->label);
    if (reminderIntent) {
        // The reminder waits for the disk with its own copy: the coordinator may be gone by then.
        QCoro::Task<std::optional<TimeCommandOutcome>> setting = executeReminder(operations_, std::move(*reminderIntent));
        co_return co_await std::move(setting);
    }
    if (timerIntent)
        co_return executeTimer(timerIntent->action);
    if (refusal) {
        LogLine(kLogTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(refusal->kind == TimeCommandRefusal::Kind::reminderWithoutWording ? QStringLiteral("Reminder refused: nothing to be reminded of")
                                                                                    : QStringLiteral("Countdown refused: unreadable length"));
        co_return refusalOutcome(refusalMessage(*refusal));
    }
    co_return std::nullopt;
}

QString TimeCommandCoordinator::refusalMessage(const TimeCommandRefusal& refusal)
{
    switch (refusal.kind) {
    case TimeCommandRefusal::Kind::reminderWithoutWording:
        break;
    case TimeCommandRefusal::Kind::countdownWithoutLength:
        return QStringLiteral("Timer not set: I couldn't read the length \u201C") + refusal.words
               + QStringLiteral("\u201D. Say it like \u201C5 minutes\u201D, \u201Chalf an hour\u201D or \u201C90 seconds\u201D.");
    }
    return QStringLiteral("Reminder not set: what should I remind you about? Say it with the time, like \u201Cremind me tomorrow at 8 to call "
                          "the bank\u201D.");
}

QCoro::Task<std::optional<TimeCommandOutcome>> TimeCommandCoordinator::executeReminder(Operations operations, ReminderIntent intent)
{
    const QString text = intent.text.trimmed();
    if (intent.unreadTime) {
        // Plainly a reminder, at a time that did not read: say so rather than guess one.
        LogLine(kLogTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Reminder refused: unreadable time"));
        co_return refusalOutcome(QStringLiteral("Reminder not set: I couldn't read the time \u201C") + *intent.unreadTime
                                 + QStringLiteral("\u201D. Say it like \u201Cat 5 pm\u201D, \u201Ctomorrow at 9\u201D or \u201Cin 20 minutes\u201D."));
    }
    if (intent.unkeptRepeat) {
        // A repeat no fixed interval keeps: say what can repeat rather than set a one-off.
        LogLine(kLogTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Reminder refused: repeat without a fixed interval"));
        co_return refusalOutcome(QStringLiteral("Reminder not set: a reminder repeats every day or every week, not \u201C") + *intent.unkeptRepeat
                                 + QStringLiteral("\u201D. Say it like \u201Cevery Monday at 9\u201D or \u201Cevery day at 8\u201D."));
    }
    if (text.isEmpty())
        co_return std::nullopt;

    const std::optional<QString> dueText = confirmationDateText(intent.dueAt, operations.now());
    if (!dueText) {
        // A reminder at a moment no calendar can show would never alert; store nothing.
        LogLine(kLogTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Reminder refused: unreadable due date"))
            .kv(QStringLiteral("dueAt"), intent.dueAt.secondsSinceReferenceDate());
        co_return refusalOutcome(QStringLiteral("Reminder not set: its time could not be read."));
    }
    if (intent.dueAt.secondsSince(operations.now()) <= 0) {
        // Read, and already past: said so, rather than set to ring at once or at a guessed time.
        LogLine(kLogTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Reminder refused: its time has passed"));
        co_return refusalOutcome(passedReminderMessage(intent.dueAt, operations.now()) + QLatin1Char(' ') + passedReminderHint());
    }

    Result<void, ReminderCreationFailure> created = operations.createReminder(ReminderIntent{text, intent.dueAt, intent.recurrence});
    if (created) {
        QCoro::Task<bool> writing = WriteConfirmation::reachedDisk(operations.remindersWritten);
        if (!co_await std::move(writing))
            created = failure(ReminderCreationFailure::notWritten);
    }
    if (!created && created.error() == ReminderCreationFailure::alreadySet) {
        // Said twice in a moment: one reminder is stored, and the second answer says so.
        LogLine(kLogTag, QStringLiteral("⏱️")).text(QStringLiteral("Reminder already set"));
        co_return toastOutcome(alreadySetMessage(intent.dueAt, operations.now()));
    }
    if (!created) {
        const ReminderCreationFailure why = created.error();
        LogLine(kLogTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Reminder not stored"))
            .kv(QStringLiteral("reason"), why == ReminderCreationFailure::notSignedIn ? QStringLiteral("not_signed_in")
                                          : why == ReminderCreationFailure::notWritten ? QStringLiteral("not_written")
                                                                                       : QStringLiteral("not_stored"));
        co_return refusalOutcome(userMessage(why));
    }
    // The card under the pill names what was set and when it is due, as the answer does.
    co_return TimeCommandOutcome{QStringLiteral("Reminder set for ") + *dueText, true,
                                 TimeCommandPresentation::reminderPreview(text + QStringLiteral(" — ") + *dueText)};
}

bool TimeCommandCoordinator::reachesCountdown(TimerTarget target, CountdownTimerState countdown)
{
    // A timer the user named is the one the command acts on; "the timer" is the countdown while it
    // runs or is paused, else the work timer.
    switch (target) {
    case TimerTarget::countdown:
    case TimerTarget::both: return true;
    case TimerTarget::workTimer: return false;
    case TimerTarget::running: break;
    }
    return countdown != CountdownTimerState::idle;
}

QString TimeCommandCoordinator::controlTimer(const Operations& operations, const TimerIntentAction& action)
{
    using Kind = TimerIntentAction::Kind;
    const TimerTarget target = action.target();
    if (target == TimerTarget::both) {
        // Each timer that is going, in the order the panel shows them; what each says.
        QStringList said;
        if (action.kind() == Kind::stop)
            if (const std::optional<QString> ended = operations.prepareForStop())
                said << *ended;
        const bool countdown = operations.countdownState() != CountdownTimerState::idle;
        const bool work = operations.workTimerState() != WorkTimerState::idle;
        switch (action.kind()) {
        case Kind::pause:
            if (countdown)
                said << operations.pauseCountdown();
            if (work)
                said << operations.pauseWorkTimer();
            break;
        case Kind::resume:
            if (countdown)
                said << operations.resumeCountdown();
            if (work)
                said << operations.resumeWorkTimer();
            break;
        case Kind::stop:
            if (countdown)
                said << operations.stopCountdown();
            if (work)
                said << operations.stopWorkTimer();
            break;
        default:
            if (countdown)
                said << operations.countdownStatus();
            if (work)
                said << operations.workTimerStatus();
            break;
        }
        return said.isEmpty() ? QStringLiteral("No active timer") : said.join(QStringLiteral(". "));
    }
    const auto reaches = [&operations, target] {
        return reachesCountdown(target, target == TimerTarget::running ? operations.countdownState() : CountdownTimerState::idle);
    };
    switch (action.kind()) {
    case Kind::pause: return reaches() ? operations.pauseCountdown() : operations.pauseWorkTimer();
    case Kind::resume: return reaches() ? operations.resumeCountdown() : operations.resumeWorkTimer();
    case Kind::stop: {
        // A finished countdown waiting for its answer (its alarm ringing) is the timer "the timer"
        // and "the countdown" mean: answering it is the whole command, and a timer running beside
        // it runs on. A stop of the work timer by name leaves it waiting.
        if (target != TimerTarget::workTimer)
            if (const std::optional<QString> ended = operations.prepareForStop())
                return *ended;
        return reaches() ? operations.stopCountdown() : operations.stopWorkTimer();
    }
    case Kind::status: return reaches() ? operations.countdownStatus() : operations.workTimerStatus();
    case Kind::startWork:
    case Kind::startCountdown:
    case Kind::openPanel: break;
    }
    return operations.workTimerStatus();
}

TimeCommandOutcome TimeCommandCoordinator::executeTimer(const TimerIntentAction& action) const
{
    using Kind = TimerIntentAction::Kind;
    switch (action.kind()) {
    case Kind::startWork:
        // Only an absent task gets the default name; an empty one is the engine's to judge.
        return toastOutcome(operations_.startWorkTimer(action.task().value_or(QStringLiteral("Untitled Task"))));
    case Kind::startCountdown:
        return startCountdown(action.seconds(), action.label());
    case Kind::openPanel: {
        const QString message = QStringLiteral("Opened timer");
        return TimeCommandOutcome{message, false, TimeCommandPresentation::openTimerPanel(message)};
    }
    case Kind::pause:
    case Kind::resume:
    case Kind::stop:
    case Kind::status: break;
    }
    return toastOutcome(controlTimer(operations_, action));
}

}  // namespace ploxen
