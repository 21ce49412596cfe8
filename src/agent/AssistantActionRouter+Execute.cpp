// Carrying out a routed request: a small recipe per intent over the notes, reminders, calendar,
// work timer, meetings, research and agent services, each answered as one result. The account is
// checked on entry and after every wait; a result for an account that is no longer signed in is
// the cancellation marker, and nothing more happens.

#include "agent/AssistantActionRouter.h"

#include "platform/Log.h"
#include "platform/RawValues.h"
#include "settings/WriteConfirmation.h"
#include "text/TextTools.h"
#include "platform/Unbound.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

#include <cmath>
#include <limits>

namespace ploxen {

namespace {

using Ops = AssistantActionRouter::Operations;

// Replaces the real outcome even when the work itself succeeded: a note that reached the disk
// before the account changed is still answered with this marker, because the account check comes
// before the result of the write is looked at.
ActionResult cancelled()
{
    return ActionResult::failure(AssistantActionRouter::cancelledAgentExecutionMarker);
}

// An operation the application did not bind: a fault of the wiring, logged as such.
ActionResult notAvailable(const QString& operation)
{
    // The operation's name goes to the log only; the user reads the same neutral sentence
    // whichever operation is unbound.
    logUnbound(QStringLiteral("assistant action router ") + operation);
    return ActionResult::unavailable(QStringLiteral("That action didn't work."));
}

// Keeps a missing key apart from one with an empty value, which payload.value() would merge. The
// difference counts for categoryName: a task without the key gets the default drawer, while one
// that carries an empty name keeps it as given.
std::optional<QString> present(const QMap<QString, QString>& payload, const QString& key)
{
    const auto found = payload.constFind(key);
    return found == payload.constEnd() ? std::nullopt : std::optional(*found);
}

std::optional<NoteSection> sectionOf(const QMap<QString, QString>& payload)
{
    const std::optional<QString> raw = present(payload, QStringLiteral("preferredSection"));
    return raw ? noteSectionFromString(*raw) : std::nullopt;
}

std::optional<Date> isoDate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(TextTools::trimmed(*text), Qt::ISODateWithMs);
    // A text without an offset or Z is read as local time and refused, since it does not say which
    // moment is meant. "2030-05-01T09:00:00Z" passes; "2030-05-01T09:00:00" and the bare
    // "2030-05-01" give none, and the task is then delivered without a due date.
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return Date::fromDateTime(parsed);
}

}  // namespace

// Reads a payload number with an optional sign and nothing else around it. None means empty,
// malformed or outside the qint64 range, and each caller picks its own fallback, such as 0 for a
// missing offset.
std::optional<qint64> AssistantActionRouter::strictInteger(const QString& text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
        start = 1;
    // Covers the empty text as well as a lone sign, so from here on text.front() has a character
    // to read.
    if (start == text.size())
        return std::nullopt;
    // Only ASCII digits may follow the sign: "+5" gives 5, while "+-5", "5 " and "1,000" give
    // none.
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // The digits are converted without their sign, so "-42" is read as 42 and negated at the end.
    // The most negative value does not fit this way, which is why it is answered by itself below.
    const qint64 value = text.mid(start).toLongLong(&ok);
    if (!ok) {
        // Only the most negative value has no positive twin.
        if (text.front() == QLatin1Char('-') && text.mid(1) == QLatin1String("9223372036854775808"))
            return std::numeric_limits<qint64>::min();
        return std::nullopt;
    }
    return text.front() == QLatin1Char('-') ? -value : value;
}

QString AssistantActionRouter::dueAtValue(Date due)
{
    // Rounded down to a whole second, also before 1970, where -0.5 becomes -1. Written in UTC, the
    // text ends in Z, so dueAtIn() reads back the same moment whatever time zone the machine is
    // in.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(due.unixSeconds())), QTimeZone::utc()).toString(Qt::ISODate);
}

std::optional<Date> AssistantActionRouter::dueAtIn(const QMap<QString, QString>& payload)
{
    // A missing key reads as an empty string, which is no valid date, so none here covers both an
    // absent and an unreadable moment. The reminder then falls back to its offset in minutes.
    const QDateTime due = QDateTime::fromString(payload.value(kDueAtKey), Qt::ISODate);
    if (!due.isValid())
        return std::nullopt;
    return Date::fromDateTime(due);
}

ActionResult AssistantActionRouter::reminderCreated(const QMap<QString, QString>& payload, const std::function<QString(qint64)>& recurrenceLabel,
                                                    const std::optional<QString>& dueText)
{
    // The wording is chosen in order: a repeat of at least one minute with a label to name it,
    // then the due text, then the plain offset. A payload with offsetMinutes "30" and neither of
    // the first two answers "Reminder created for 30m from now."
    std::optional<qint64> recurrence = strictInteger(payload.value(QStringLiteral("recurrenceMinutes")));
    if (recurrence && *recurrence >= 1 && recurrenceLabel)
        return ActionResult::success(QStringLiteral("Recurring reminder created ") + recurrenceLabel(*recurrence) + QLatin1Char('.'));
    // Said as the AI keys say it, by the day and time it is due.
    if (dueText)
        return ActionResult::success(QStringLiteral("Reminder set for ") + *dueText);
    const qint64 offset = strictInteger(payload.value(QStringLiteral("offsetMinutes"))).value_or(0);
    return ActionResult::success(QStringLiteral("Reminder created for ") + QString::number(offset) + QStringLiteral("m from now."));
}

// The recipes share one order: check the words of the request, check that the operation is bound,
// act, wait, check the account again, and only then answer. A new wait needs its own account check
// behind it, or an answer could appear under another account.
QCoro::Task<ActionResult> AssistantActionRouter::execute(AssistantActionRequest request, AccountDataLease lease, bool userConfirmed) const
{
    using I = AssistantActionIntent;
    const Ops ops = operations_;  // the router may be gone when a service answers
    // An unbound isCurrent counts as signed out, so nothing is carried out without it. The lambda
    // refers to the lease parameter, so it must not be called once that lease has been moved into
    // another task.
    const auto current = [&ops, &lease] { return ops.isCurrent && ops.isCurrent(lease); };
    if (request.payload.contains(kDirectiveKey)) {
        // A request with a directive is handed over whole, whatever its intent says. Both request
        // and lease are moved away, so this branch returns the answer without touching either
        // again.
        QCoro::Task<ActionResult> capturing = executeSelectionCapture(std::move(request), std::move(lease));
        ActionResult captured = co_await std::move(capturing);
        co_return captured;
    }
    if (!current())
        co_return cancelled();
    // A reference into the request, not a copy. The calendar and research cases move the request
    // away, and the payload must not be read after that.
    const QMap<QString, QString>& payload = request.payload;
    const QString text = TextTools::trimmed(payload.value(QStringLiteral("text")));

    switch (request.intent) {
    case I::createNote:
    case I::createTask: {
        const bool task = request.intent == I::createTask;
        // This test comes before the one for empty text, because such a request carries no text
        // and would otherwise get the general "Task payload is invalid." answer.
        if (task && payload.contains(kToDoUnnamedKey))
            co_return ActionResult::failure(QStringLiteral("No to-do made: I couldn't tell what to put on your to-do list."),
                                            QStringLiteral("Say it with the to-do, like \u201Cput call the plumber on my to-do list\u201D."));
        if (text.isEmpty())
            co_return task ? ActionResult::failure(QStringLiteral("Task payload is invalid."), QStringLiteral("Try: create task <title>"))
                           : ActionResult::failure(QStringLiteral("Could not create note."), QStringLiteral("Try: note: <text>"));
        if (!ops.addNoteReturningId)
            co_return notAvailable(QStringLiteral("addNoteReturningId"));
        Ops::NoteToSave note;
        note.text = text;
        // The request's own id goes to the store with the note, so carrying out the same request
        // twice passes the same id twice.
        note.id = request.id;
        note.categoryName = present(payload, QStringLiteral("categoryName"));
        note.preserveCapturedBody = payload.value(QStringLiteral("preserveCapturedBody")) == QLatin1String("1");
        if (task) {
            if (!note.categoryName)
                note.categoryName = QStringLiteral("To Do");
            // The defaults are opposite: a task becomes a single item unless the payload says "0",
            // while a note below becomes one only if it says "1". A payload without the key
            // therefore gives one to-do item or an ordinary note.
            note.forceSingleTaskItem = payload.value(QStringLiteral("forceSingleTaskItem")) != QLatin1String("0");
        } else {
            note.section = sectionOf(payload);
            note.forceSingleTaskItem = payload.value(QStringLiteral("forceSingleTaskItem")) == QLatin1String("1");
        }
        const std::optional<QUuid> id = ops.addNoteReturningId(note);
        // Kept in the store, but saved only once it reached the disk.
        if (id) {
            QCoro::Task<bool> writing = WriteConfirmation::reachedDisk(ops.notesWritten);
            const bool written = co_await std::move(writing);
            if (!current())
                co_return cancelled();
            if (!written)
                co_return ActionResult::failure(WriteConfirmation::noteNotWrittenMessage);
        }
        if (!task) {
            if (!id)
                co_return ActionResult::failure(QStringLiteral("Could not create note."));
            const QString ref = id->toString(QUuid::WithoutBraces);
            // The named drawer wins over the section in the answer. A note with categoryName
            // "Work" is said to be saved to Work even if its section is remember; an empty name
            // counts as no drawer.
            if (note.categoryName && !note.categoryName->isEmpty())
                co_return ActionResult::success(QStringLiteral("Saved to ") + *note.categoryName + QLatin1Char('.'), ref);
            if (note.section == NoteSection::remember)
                co_return ActionResult::success(QStringLiteral("Saved to remember."), ref);
            co_return ActionResult::success(QStringLiteral("Saved to Notes."), ref);
        }
        QStringList delivered;
        // A to-do leaves the machine only after the user's own click on its card.
        const QStringList providers = userConfirmed && ops.taskWriteProviders && ops.deliverTask ? ops.taskWriteProviders() : QStringList();
        const std::optional<Date> due = isoDate(present(payload, QStringLiteral("dueDateISO")));
        // Providers are served one after another, with the account checked before each delivery,
        // so a sign-out during one wait stops the next. A provider that answers without a message
        // adds nothing to the final sentence.
        for (const QString& provider : providers) {
            if (!current())
                co_return cancelled();
            QCoro::Task<std::optional<QString>> delivering = ops.deliverTask(provider, text, QStringLiteral("Created by Ploxen"), due);
            const std::optional<QString> message = co_await std::move(delivering);
            if (message)
                delivered.append(*message);
        }
        // Covers the wait of the last delivery, which the check at the top of the loop does not
        // reach. Without providers there has been no wait since the account was last checked.
        if (!providers.isEmpty() && !current())
            co_return cancelled();
        if (!id)
            co_return ActionResult::failure(QStringLiteral("Could not create task."));
        co_return ActionResult::success(delivered.isEmpty() ? QStringLiteral("Saved to To Do.")
                                                            : QStringLiteral("Saved to To Do. ") + delivered.join(QLatin1Char(' ')),
                                        id->toString(QUuid::WithoutBraces));
    }
    case I::moveNoteToDrawer: {
        const QUuid id = QUuid::fromString(payload.value(QStringLiteral("noteId")));
        // A missing noteId and one that is not a UUID both end as the null id, so one test answers
        // for the two.
        if (id.isNull())
            co_return ActionResult::failure(QStringLiteral("Could not move note."),
                                            QStringLiteral("Open or ask about the note first, then say: move this note to drawer Work."));
        const QString drawer = TextTools::trimmed(payload.value(QStringLiteral("categoryName")));
        if (drawer.isEmpty())
            co_return ActionResult::failure(QStringLiteral("Could not move note."), QStringLiteral("Tell me the drawer name."));
        if (!ops.hasNote || !ops.moveNote)
            co_return notAvailable(QStringLiteral("moveNote"));
        // Looked up first because moveNote gives this code no result to judge by; a note deleted
        // in the meantime is reported here rather than as moved.
        if (!ops.hasNote(id))
            co_return ActionResult::failure(QStringLiteral("Could not find that note anymore."));
        ops.moveNote(id, drawer);
        // Moved in the store, but said moved only once it reached the disk.
        QCoro::Task<bool> writing = WriteConfirmation::reachedDisk(ops.notesWritten);
        const bool written = co_await std::move(writing);
        if (!current())
            co_return cancelled();
        if (!written)
            co_return ActionResult::failure(WriteConfirmation::moveNotWrittenMessage);
        co_return ActionResult::success(QStringLiteral("Moved note to ") + drawer + QLatin1Char('.'), id.toString(QUuid::WithoutBraces));
    }
    case I::createReminder: {
        if (payload.contains(kUnreadTimeKey)) {
            // A time that did not read is never replaced by another one.
            co_return ActionResult::failure(QStringLiteral("Reminder not set: I couldn't read the time \u201C") + payload.value(kUnreadTimeKey)
                                                + QStringLiteral("\u201D."),
                                            QStringLiteral("Say it like \u201Cat 5 pm\u201D, \u201Ctomorrow at 9\u201D or \u201Cin 20 minutes\u201D."));
        }
        if (payload.contains(kUnkeptRepeatKey)) {
            co_return ActionResult::failure(QStringLiteral("Reminder not set: a reminder repeats every day or every week, not \u201C")
                                                + payload.value(kUnkeptRepeatKey) + QStringLiteral("\u201D."),
                                            QStringLiteral("Say it like \u201Cevery Monday at 9\u201D or \u201Cevery day at 8\u201D."));
        }
        if (payload.contains(kWordingMissingKey)) {
            co_return ActionResult::failure(QStringLiteral("Reminder not set: what should I remind you about?"),
                                            QStringLiteral("Say it with the time, like \u201Cremind me every Monday at 9 to put the bins out\u201D."));
        }
        // A missing or unreadable offset becomes 0, which the range test below refuses unless the
        // payload also carries a due moment.
        const qint64 offset = strictInteger(payload.value(QStringLiteral("offsetMinutes"))).value_or(0);
        // The moment asked for, where it was read: a clock time is due at its minute, as on the keys.
        const std::optional<Date> asked = dueAtIn(payload);
        // The offset only has to be valid when no moment was given. Its upper bound,
        // 153722867280912930, is the largest number of minutes whose seconds still fit a qint64.
        if (text.isEmpty() || (!asked && (offset < 1 || offset > std::numeric_limits<qint64>::max() / 60)))
            co_return ActionResult::failure(QStringLiteral("Reminder payload is invalid."),
                                            QStringLiteral("Try: remind me <text> in 30 minutes"));
        // Read once and used for the past check, the due time and the wording of the answer, so
        // the three cannot disagree by the time that passes between them.
        const Date now = ops.now();
        // A moment exactly equal to now counts as past. Requests can wait before they are carried
        // out, so a time that was ahead when the text was routed can still be refused here.
        if (asked && asked->secondsSince(now) <= 0) {
            // Read, and already past: said so, rather than set to ring at once or at a guessed time.
            Ops::PassedReminderWords passed{QStringLiteral("Reminder not set: its time has already passed."), QString()};
            if (ops.passedReminder)
                passed = ops.passedReminder(*asked, now);
            std::optional<QString> hint;
            if (!passed.hint.isEmpty())
                hint = passed.hint;
            co_return ActionResult::failure(passed.message, hint);
        }
        if (!ops.setReminder)
            co_return notAvailable(QStringLiteral("setReminder"));
        std::optional<qint64> recurrence = strictInteger(payload.value(QStringLiteral("recurrenceMinutes")));
        // A repeat of 0 or fewer minutes is dropped and the reminder is set once, rather than
        // failing the whole request.
        if (recurrence && *recurrence < 1)
            recurrence.reset();
        // The moment read wins over the offset, which is rounded to minutes. Without one, an
        // offset of 30 gives now plus 1800 seconds.
        const Date due = asked ? *asked : now.addingSeconds(static_cast<double>(offset) * 60.0);
        using Kept = Ops::ReminderKept::Outcome;
        const Ops::ReminderKept kept = ops.setReminder(text, due, recurrence, request.id);
        // The same one asked for again: it stands, and the answer says so, as on the AI keys.
        if (kept.outcome == Kept::alreadySet)
            co_return ActionResult::success(kept.message);
        // A reminder the store refused is not reported as set.
        if (kept.outcome != Kept::set)
            co_return ActionResult::failure(kept.message.isEmpty() ? QStringLiteral("Could not create reminder.") : kept.message);
        // Kept in the store, but set only once it reached the disk.
        QCoro::Task<bool> writing = WriteConfirmation::reachedDisk(ops.remindersWritten);
        const bool written = co_await std::move(writing);
        if (!current())
            co_return cancelled();
        if (!written)
            co_return ActionResult::failure(WriteConfirmation::reminderNotWrittenMessage);
        // The due text is optional twice over: the operation may be unbound, or may return none.
        // In both cases reminderCreated() falls back to the offset in minutes.
        co_return reminderCreated(payload, ops.recurrenceLabel, ops.reminderDueText ? ops.reminderDueText(due, now) : std::nullopt);
    }
    case I::createCalendarEvent: {
        // Request and lease are moved into the calendar recipe, and its answer is returned as it
        // stands; the payload reference and the account check of this function are not used after
        // this line.
        QCoro::Task<ActionResult> creating = executeCalendarEvent(std::move(request), std::move(lease));
        ActionResult created = co_await std::move(creating);
        co_return created;
    }
    case I::startWorkTimer:
    case I::pauseWorkTimer:
    case I::resumeWorkTimer:
    case I::stopWorkTimer: {
        if (payload.contains(kUnreadLengthKey)) {
            // Neither a countdown of a guessed length nor a work timer named after the words.
            co_return ActionResult::failure(QStringLiteral("Timer not set: I couldn't read the length \u201C") + payload.value(kUnreadLengthKey)
                                                + QStringLiteral("\u201D."),
                                            QStringLiteral("Say how long it should run, like \u201C5 minutes\u201D or \u201Chalf an hour\u201D."));
        }
        // A countdown travels under the start intent and is told apart by this key alone, so it
        // must be looked for before the command is worked out, or it would start a work timer.
        if (payload.contains(kCountdownSecondsKey)) {
            if (!ops.startCountdown)
                co_return notAvailable(QStringLiteral("startCountdown"));
            bool read = false;
            const double seconds = payload.value(kCountdownSecondsKey).toDouble(&read);
            const std::optional<QString> label = present(payload, kCountdownLabelKey);
            // If the seconds do not read as a number the countdown is not started at all, and the
            // made-up outcome turns into a failure on the next line.
            const Ops::TimerOutcome outcome = read ? ops.startCountdown(seconds, label) : Ops::TimerOutcome{false, QStringLiteral("Invalid timer duration")};
            co_return outcome.didChange ? ActionResult::success(outcome.message) : ActionResult::failure(outcome.message);
        }
        using C = Ops::TimerCommand;
        const C command = request.intent == I::startWorkTimer   ? C::start
                          : request.intent == I::pauseWorkTimer ? C::pause
                          : request.intent == I::resumeWorkTimer ? C::resume
                                                                 : C::stop;
        // A pause, resume or stop that names its timer goes to that timer, as on the AI keys.
        if (command != C::start && payload.contains(kTimerKey) && ops.timerControl) {
            const QString named = payload.value(kTimerKey);
            // A word that is none of the three known ones means either timer, so an unfamiliar
            // value still reaches timerControl.
            const Ops::TimerChoice timer = named == QLatin1String("countdown")   ? Ops::TimerChoice::countdown
                                           : named == QLatin1String("workTimer") ? Ops::TimerChoice::workTimer
                                           : named == QLatin1String("both")      ? Ops::TimerChoice::both
                                                                                 : Ops::TimerChoice::either;
            const Ops::TimerOutcome outcome = ops.timerControl(command, timer, ops.now());
            co_return outcome.didChange ? ActionResult::success(outcome.message) : ActionResult::failure(outcome.message);
        }
        if (!ops.workTimer)
            co_return notAvailable(QStringLiteral("workTimer"));
        // Reached by a start, and by a pause, resume or stop that names no timer or finds
        // timerControl unbound. The task is empty when the payload has none.
        const Ops::TimerOutcome outcome = ops.workTimer(command, TextTools::trimmed(payload.value(QStringLiteral("task"))), ops.now());
        co_return outcome.didChange ? ActionResult::success(outcome.message) : ActionResult::failure(outcome.message);
    }
    case I::openRecentMeeting: {
        if (!ops.newestMeeting)
            co_return notAvailable(QStringLiteral("newestMeeting"));
        const std::optional<Ops::NewestMeeting> meeting = ops.newestMeeting();
        // No meeting at all is answered as unavailable, while a meeting whose summary is missing
        // or blank is a success that points to the transcript instead.
        if (!meeting)
            co_return ActionResult::unavailable(QStringLiteral("No recent meetings found."));
        const QString summary = TextTools::trimmed(meeting->summary.value_or(QString()));
        co_return ActionResult::success(summary.isEmpty() ? QStringLiteral("Latest meeting transcript is available.")
                                                          : QStringLiteral("Latest meeting: ") + summary);
    }
    case I::agentCapabilitiesOverview: co_return ActionResult::success(agentCapabilitiesOverview(present(payload, QStringLiteral("locale"))));
    case I::runAIResearch:
    case I::agentWorkflow: {
        // A reference into this function's own copy of the operations, so it stays valid for as
        // long as the run is awaited.
        const auto& run = request.intent == I::runAIResearch ? ops.runResearch : ops.runAgentWorkflow;
        if (!run)
            co_return notAvailable(request.intent == I::runAIResearch ? QStringLiteral("runResearch") : QStringLiteral("runAgentWorkflow"));
        // The lease is copied here, not moved, because the account check after the wait still
        // needs it. If the account has changed by then, the finished result is dropped for the
        // marker.
        QCoro::Task<ActionResult> running = run(std::move(request), lease);
        ActionResult result = co_await std::move(running);
        co_return current() ? result : cancelled();
    }
    }
    // Every case above returns on all its paths, so only an intent value that none of them names
    // comes this far.
    co_return notAvailable(QStringLiteral("for the intent"));
}

}  // namespace ploxen
