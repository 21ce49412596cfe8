/*
 * Turns a selected text or a calendar phrase into an AssistantActionRequest, and later carries
 * such a request out through the callbacks in Operations. The two halves meet in the request's
 * string payload, so a key or text format written by the building functions has to stay readable
 * by the executing ones. A calendar phrase passes from a detector through calendarRequestOf,
 * possibly through revisedCalendarEvent, to executeCalendarEvent; a refusal takes the same road as
 * a payload key and becomes a failure message at the end. The executing functions are coroutines
 * that wait for the disk or the calendar, so they work on their own copies of the request and the
 * callbacks.
 */
#include "agent/AssistantActionRouter.h"

#include "platform/LocaleDateText.h"
#include "platform/Log.h"
#include "platform/RawValues.h"
#include "platform/Regex.h"
#include "settings/WriteConfirmation.h"
#include "text/TextTools.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace ploxen {

namespace {

// Read in both directions: toString writes these words into the payload and
// executeSelectionCapture looks the directive up from them. A new directive needs a row here and a
// larger array size.
constexpr std::array<std::pair<SelectionCaptureDirective, const char*>, 3> kSelectionCaptureDirectives{{
    {SelectionCaptureDirective::note, "note"},
    {SelectionCaptureDirective::todo, "todo"},
    {SelectionCaptureDirective::remember, "remember"},
}};

// The callers here pass a directive and a character count or a fixed reason, never the selected
// words or the event's title.
void logRouter(const QString& emoji, const QString& text)
{
    LogLine(QStringLiteral("[AssistantActionRouter]"), emoji).text(text);
}

// Calendar tasks are read in minutes; nothing past ten years is anyone's plan, and nothing larger
// reaches a date computation.
constexpr qint64 kMaximumCalendarMinutes = 10LL * 366 * 24 * 60;

// The start of a calendar request: an internet date-time in UTC ("2027-01-07T11:00:00Z").
QString calendarStartText(Date start)
{
    // Rounded down to whole seconds, since the text holds no fraction. The UTC spec is what makes
    // Qt end the text in "Z", which calendarStartOf insists on.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(start.unixSeconds())), Qt::UTC).toString(Qt::ISODate);
}

// Reads back what calendarStartText wrote. An absent payload key arrives as an empty text and
// gives none, just as a malformed one does, so callers need no separate check for the key.
std::optional<Date> calendarStartOf(const QString& text)
{
    // Checked before Qt parses, because Qt's ISO reading accepts more forms: "2027-01-07T11:00:00"
    // without the "Z" would be taken as local time and move the event by the zone's offset.
    static const Regex form(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$)"));
    if (!form.matches(text))
        return std::nullopt;
    const QDateTime start = QDateTime::fromString(text, Qt::ISODate);
    // The pattern counts digits only: "2027-13-40T11:00:00Z" matches it and is turned away here.
    if (!start.isValid())
        return std::nullopt;
    return Date::fromDateTime(start);
}

// A decimal integer of a payload ("+30" too); none when it is not one.
std::optional<qint64> payloadInteger(const QMap<QString, QString>& payload, const QString& key)
{
    // None covers both an absent key and an unreadable number, so a caller's value_or supplies one
    // default for both.
    if (!payload.contains(key))
        return std::nullopt;
    return AssistantActionRouter::strictInteger(payload.value(key));
}

}  // namespace

QString toString(SelectionCaptureDirective value)
{
    return rawValue(kSelectionCaptureDirectives, value);
}

AssistantActionRouter::AssistantActionRouter(Operations operations) : operations_(std::move(operations)) {}

// Trims the text once and uses it as both the payload text and the request's details. The
// directive goes into the payload as a word, from which executeSelectionCapture recovers it.
std::optional<AssistantActionRequest> AssistantActionRouter::makeSelectionCaptureRequest(SelectionCaptureDirective directive,
                                                                                         const QString& capturedText)
{
    const QString text = TextTools::trimmed(capturedText);
    if (text.isEmpty())
        return std::nullopt;
    const QString one = QStringLiteral("1");
    QMap<QString, QString> payload{{kTextKey, text}, {QStringLiteral("preserveCapturedBody"), one}, {kDirectiveKey, toString(directive)}};
    // Without a default label the compiler can warn when a new directive has no case; the return
    // after the switch is reached only by a value outside the enumerators.
    switch (directive) {
    case SelectionCaptureDirective::note:
        return makeRequest(AssistantActionIntent::createNote, QStringLiteral("Save selection as note"), text, payload);
    case SelectionCaptureDirective::remember:
        payload.insert(QStringLiteral("preferredSection"), toString(NoteSection::remember));
        return makeRequest(AssistantActionIntent::createNote, QStringLiteral("Remember selection"), text, payload);
    case SelectionCaptureDirective::todo:
        payload.insert(QStringLiteral("categoryName"), QStringLiteral("To Do"));
        payload.insert(QStringLiteral("forceSingleTaskItem"), one);
        return makeRequest(AssistantActionIntent::createTask, QStringLiteral("Save selection as To Do"), text, payload);
    }
    return std::nullopt;
}

// Checks the payload, hands the note to the store, waits for the disk and only then answers.
// Request and lease are taken by value because the coroutine frame keeps them across the wait,
// where references to a caller's objects could dangle.
QCoro::Task<ActionResult> AssistantActionRouter::executeSelectionCapture(AssistantActionRequest request, AccountDataLease lease) const
{
    const Operations ops = operations_;  // the router may be gone when the disk answers
    const QString text = TextTools::trimmed(request.payload.value(kTextKey));
    // The directive decides the section and the single-task form; of the payload's other entries
    // only the text and, for a to-do, the drawer name are read.
    const std::optional<SelectionCaptureDirective> directive = caseForRawValue(kSelectionCaptureDirectives, request.payload.value(kDirectiveKey));
    if (!directive)
        co_return ActionResult::failure(QStringLiteral("I couldn't prepare that capture."));
    if (text.isEmpty())
        co_return ActionResult::failure(QStringLiteral("There's no selected text to save."), QStringLiteral("Select text, then ask again."));
    // Only a memory gets a section and only a to-do gets a drawer. A plain note has neither, which
    // leaves its place to the store.
    const std::optional<NoteSection> section =
        *directive == SelectionCaptureDirective::remember ? std::optional(NoteSection::remember) : std::nullopt;
    // A to-do is filed in the drawer its request names, the To Do drawer, where the to-do list is.
    Operations::NoteToSave note;
    note.text = text;
    note.section = section;
    note.forceSingleTaskItem = *directive == SelectionCaptureDirective::todo;
    if (note.forceSingleTaskItem)
        note.categoryName = request.payload.value(QStringLiteral("categoryName"), QStringLiteral("To Do"));
    note.preserveCapturedBody = true;
    note.id = request.id;
    // An unset callback and a store that saved nothing both end as no id, and so in the same
    // answer to the user.
    const std::optional<QUuid> id = ops.addNote ? ops.addNote(note, lease) : std::nullopt;
    if (!id) {
        logRouter(QStringLiteral("⚠️"), QStringLiteral("Selection not saved directive=%1 chars=%2").arg(toString(*directive)).arg(text.size()));
        co_return ActionResult::failure(QStringLiteral("I couldn't save the selection."), QStringLiteral("Check that you are signed in, then try again."));
    }
    // Kept in the store, but "saved" only once it reached the disk; the store writes it again.
    QCoro::Task<bool> writing = WriteConfirmation::reachedDisk(ops.notesWritten);
    // The check was requested after addNote, so the write it reports on covers this note. A false
    // answer does not take the note back out of the store.
    const bool written = co_await std::move(writing);
    if (!written) {
        logRouter(QStringLiteral("❌"), QStringLiteral("Selection kept but not written to disk directive=%1").arg(toString(*directive)));
        co_return ActionResult::failure(WriteConfirmation::noteNotWrittenMessage);
    }
    logRouter(QStringLiteral("📝"), QStringLiteral("Selection saved directive=%1 chars=%2").arg(toString(*directive)).arg(text.size()));
    // Each case returns, so the failure below the switch answers only for a value outside the
    // enumerators.
    switch (*directive) {
    case SelectionCaptureDirective::note: co_return ActionResult::success(QStringLiteral("Saved to Notes"), id->toString(QUuid::WithoutBraces));
    case SelectionCaptureDirective::todo: co_return ActionResult::success(QStringLiteral("Saved as a to-do"), id->toString(QUuid::WithoutBraces));
    case SelectionCaptureDirective::remember:
        co_return ActionResult::success(QStringLiteral("Saved to To Remember"), id->toString(QUuid::WithoutBraces));
    }
    co_return ActionResult::failure(QStringLiteral("I couldn't prepare that capture."));
}

namespace {

// Declared ahead because the two public functions below call it before its definition, which
// stands with its helper in the reopened unnamed namespace.
std::optional<AssistantActionRequest> calendarRequestOf(const std::optional<AssistantActionRouter::RoutingServices::DetectedCalendarEvent>& found,
                                                        Date now, bool calendarWritable, const AssistantActionRouter::RoutingServices& services);

}  // namespace

std::optional<AssistantActionRequest> AssistantActionRouter::parseCalendarTaskRequest(const QString& text, bool calendarWritable,
                                                                                       const RoutingServices& services)
{
    if (!services.detectCalendarEvent)
        return std::nullopt;
    // One reading of the clock serves both the detector and calendarRequestOf, so the offset in
    // minutes is measured from the same moment that words like "tomorrow" were resolved against.
    const Date now = services.now ? services.now() : Date::fromDateTime(QDateTime::currentDateTimeUtc());
    return calendarRequestOf(services.detectCalendarEvent(text, now), now, calendarWritable, services);
}

std::optional<AssistantActionRequest> AssistantActionRouter::selectedCalendarEventRequest(const QString& selectedText, bool calendarWritable,
                                                                                           const RoutingServices& services)
{
    const QString selected = TextTools::trimmed(selectedText);
    if (!services.readEventWords || selected.isEmpty())
        return std::nullopt;
    const Date now = services.now ? services.now() : Date::fromDateTime(QDateTime::currentDateTimeUtc());
    // readEventWords returns an event, not an optional one, so a selection that names none is
    // recognised by its blank title in calendarRequestOf.
    return calendarRequestOf(services.readEventWords(selected, now), now, calendarWritable, services);
}

namespace {

// What a calendar card says it will do: the event, when it lands, and for a repeat that only this
// one is added.
QString calendarDetails(const QString& title, const std::optional<Date>& start, bool repeats,
                        const AssistantActionRouter::RoutingServices& services)
{
    // With no start, or no formatter to word it, the title stands alone; a title "Lunch" with a
    // start becomes "Lunch — " followed by the formatted time.
    QString details = title;
    if (start && services.formatEventStart)
        details += QStringLiteral(" — ") + services.formatEventStart(*start);
    if (repeats)
        details += QStringLiteral(" (only this one: repeating events are not offered)");
    return details;
}

// Has three outcomes: none when there is no event or its title is blank, a request that runs at
// once only to explain a refusal, or a full request that waits for the user's confirmation.
std::optional<AssistantActionRequest> calendarRequestOf(const std::optional<AssistantActionRouter::RoutingServices::DetectedCalendarEvent>& found,
                                                        Date now, bool calendarWritable, const AssistantActionRouter::RoutingServices& services)
{
    using Router = AssistantActionRouter;
    if (!found)
        return std::nullopt;
    const QString title = TextTools::trimmed(found->title);
    if (title.isEmpty())
        return std::nullopt;
    if (found->unreadTime || found->unofferedRepeat || found->passedStart) {
        // Nothing would land in the calendar: no card to confirm, the answer says why at once.
        QMap<QString, QString> refused{{Router::kTextKey, title}};
        // Exactly one reason is recorded even when several are set: the repeat first, then the
        // passed start, then the unread time. The last branch may dereference unreadTime because
        // the enclosing condition leaves no other possibility.
        if (found->unofferedRepeat)
            refused.insert(Router::kUnofferedRepeatKey, *found->unofferedRepeat);
        else if (found->passedStart)
            refused.insert(Router::kPassedStartKey, calendarStartText(*found->passedStart));
        else
            refused.insert(Router::kUnreadTimeKey, *found->unreadTime);
        AssistantActionRequest request =
            Router::makeRequest(AssistantActionIntent::createCalendarEvent, Router::calendarEventTitle(), title, refused);
        // makeRequest picks the mode by intent, and a calendar event's mode waits on a card. Both
        // fields are overridden so that executeCalendarEvent runs at once and gives the reason.
        request.executionMode = AssistantActionExecutionMode::direct;
        request.requiresConfirmation = false;
        return request;
    }
    // A missing length becomes 60 minutes, zero or less becomes 1, and the ceiling is 10 × 366 ×
    // 24 × 60 = 5,270,400 minutes.
    const qint64 duration = std::clamp<qint64>(found->durationMinutes.value_or(60), 1, kMaximumCalendarMinutes);
    // The offset of 60 stands only when no start was said; otherwise it is replaced below.
    QMap<QString, QString> payload{{Router::kTextKey, title},
                                   {QStringLiteral("offsetMinutes"), QStringLiteral("60")},
                                   {QStringLiteral("durationMinutes"), QString::number(duration)},
                                   {QStringLiteral("notes"), QStringLiteral("Created by Ploxen assistant")},
                                   {QStringLiteral("connectorWritable"), calendarWritable ? QStringLiteral("1") : QStringLiteral("0")}};
    if (found->start) {
        // The moment said, read now: the user's time does not move by how long they take to confirm.
        const double minutes = std::ceil(found->start->secondsSince(now) / 60.0);
        // Part minutes count up: a start 90 seconds away is 1.5 and becomes 2, and one already
        // behind now becomes 0. The clamp works on the double before the cast, since converting a
        // value outside the integer's range is undefined.
        payload.insert(QStringLiteral("offsetMinutes"), QString::number(static_cast<qint64>(std::clamp<double>(minutes, 0, kMaximumCalendarMinutes))));
        // This exact moment takes precedence over offsetMinutes when the event is created.
        payload.insert(Router::kStartDateKey, calendarStartText(*found->start));
    }
    // Only the words are kept: they add the "only this one" remark to the card and to the final
    // message, and create no series.
    if (found->repeat)
        payload.insert(Router::kRepeatKey, *found->repeat);
    // The card that waits for the user's click says when the event lands.
    const QString details = calendarDetails(title, found->start, found->repeat.has_value(), services);
    // Something lands in the user's calendar: the request is built to be confirmed first.
    return Router::makeRequest(AssistantActionIntent::createCalendarEvent, Router::calendarEventTitle(), details, payload);
}

}  // namespace

// Applies typed changes to a copy of the card's payload and rewords its details to match. Each way
// of failing returns the same message, and the caller's payload is never touched.
Result<AssistantActionRouter::RevisedCalendarEvent, QString> AssistantActionRouter::revisedCalendarEvent(const QMap<QString, QString>& payload,
                                                                                                       const QString& adjustment,
                                                                                                       const RoutingServices& services)
{
    const QString asked = TextTools::trimmed(adjustment);
    const auto unchanged = [&asked] {
        // The chat shows no quotation marks: the user's words stand in brackets.
        return failure(QStringLiteral("Nothing changed: I couldn't read a new time, length or title in your adjustment (") + asked
                       + QStringLiteral("). The draft stays as it was, and nothing was added to your calendar."));
    };
    const QString title = TextTools::trimmed(payload.value(kTextKey));
    // A payload that carries a refusal has no draft to adjust, so it is turned away before the
    // words are read.
    if (title.isEmpty() || payload.contains(kUnreadTimeKey) || payload.contains(kUnofferedRepeatKey) || payload.contains(kPassedStartKey)
        || !services.readEventAdjustment)
        return unchanged();
    const Date now = services.now ? services.now() : Date::fromDateTime(QDateTime::currentDateTimeUtc());
    const std::optional<Date> start = calendarStartOf(payload.value(kStartDateKey));
    // The current start is passed along, or none when the draft has no fixed time, so that a
    // change can be read relative to it.
    const std::optional<RoutingServices::EventAdjustment> changed = services.readEventAdjustment(asked, start, now);
    if (!changed)
        return unchanged();
    // Starting from the whole payload carries over what the adjustment does not mention. For a
    // draft at noon lasting 60 minutes, "for 30 minutes" changes durationMinutes to 30 and leaves
    // startDate alone.
    RevisedCalendarEvent revised{QString(), payload};
    const QString newTitle = changed->title ? TextTools::trimmed(*changed->title) : title;
    revised.payload.insert(kTextKey, newTitle);
    const std::optional<Date> newStart = changed->start ? changed->start : start;
    // The offset and the start are rewritten together, so they name the same moment. With no new
    // start both keep their earlier values.
    if (changed->start) {
        const double minutes = std::ceil(changed->start->secondsSince(now) / 60.0);
        revised.payload.insert(QStringLiteral("offsetMinutes"),
                               QString::number(static_cast<qint64>(std::clamp<double>(minutes, 0, kMaximumCalendarMinutes))));
        revised.payload.insert(kStartDateKey, calendarStartText(*changed->start));
    }
    // No default of 60 here: a length that was not mentioned stays as the draft had it.
    if (changed->durationMinutes)
        revised.payload.insert(QStringLiteral("durationMinutes"),
                               QString::number(std::clamp<qint64>(*changed->durationMinutes, 1, kMaximumCalendarMinutes)));
    // Built from the merged title and start, so the card describes the whole event as it now
    // stands and not just the change.
    revised.details = calendarDetails(newTitle, newStart, payload.contains(kRepeatKey), services);
    return revised;
}

// Refusals recorded in the payload are answered first, then the start is settled, the calendar is
// called and the account is checked once more before success is reported.
QCoro::Task<ActionResult> AssistantActionRouter::executeCalendarEvent(AssistantActionRequest request, AccountDataLease lease) const
{
    // Copied into the coroutine frame because the callbacks are used again after the calendar
    // answers, when the router may no longer exist. The lambda's references point into that same
    // frame and stay valid across the wait.
    const Operations ops = operations_;
    // An unset isCurrent counts as not current, so without that callback no event is created.
    const auto current = [&ops, &lease] { return ops.isCurrent && ops.isCurrent(lease); };
    if (!current())
        co_return ActionResult::failure(cancelledAgentExecutionMarker);
    const QString title = TextTools::trimmed(request.payload.value(QStringLiteral("text")));
    if (title.isEmpty())
        co_return ActionResult::failure(QStringLiteral("Calendar task payload is invalid."),
                                        QStringLiteral("Try: create calendar task <title> in 60 minutes"));
    if (request.payload.contains(kUnreadTimeKey)) {
        // A time that did not read is never replaced by another one.
        logRouter(QStringLiteral("⚠️"), QStringLiteral("Calendar event refused: unreadable time"));
        co_return ActionResult::failure(QStringLiteral("Event not created: I couldn't read the time \u201C") + request.payload.value(kUnreadTimeKey)
                                            + QStringLiteral("\u201D."),
                                        QStringLiteral("Say it like \u201Ctomorrow at noon\u201D, \u201Con Friday at 3 pm\u201D or \u201Cin 2 hours\u201D."));
    }
    if (const std::optional<Date> passed = calendarStartOf(request.payload.value(kPassedStartKey))) {
        // Read, and already past: said so, as a reminder at such a time is.
        logRouter(QStringLiteral("⚠️"), QStringLiteral("Calendar event refused: its time has passed"));
        // Without a formatter the user sees the UTC text as it stands in the payload.
        const QString when = ops.formatEventStart ? ops.formatEventStart(*passed) : calendarStartText(*passed);
        co_return ActionResult::failure(QStringLiteral("Event not created: ") + when + QStringLiteral(" has already passed."),
                                        QStringLiteral("Say a time still ahead, like \u201Ctomorrow at noon\u201D or \u201Cin 2 hours\u201D."));
    }
    if (request.payload.contains(kUnofferedRepeatKey)) {
        logRouter(QStringLiteral("⚠️"), QStringLiteral("Calendar event refused: a repeat without a first day"));
        co_return ActionResult::failure(QStringLiteral("Event not created: repeating events are not offered (")
                                            + request.payload.value(kUnofferedRepeatKey) + QStringLiteral(")."),
                                        QStringLiteral("Ask for one event at a time (for example: on Monday at 9 am)."));
    }
    // Matters only when no start was said: a missing or unreadable offset gives 60 minutes and an
    // offset of 5 is raised to 15. A start the user named is not pushed back by this floor.
    const qint64 offset = std::clamp<qint64>(payloadInteger(request.payload, QStringLiteral("offsetMinutes")).value_or(60), 15,
                                             kMaximumCalendarMinutes);
    const qint64 duration = payloadInteger(request.payload, QStringLiteral("durationMinutes")).value_or(60);
    // An absent entry is passed on as no notes at all, which stays distinct from notes that are
    // present but empty.
    const std::optional<QString> notes =
        request.payload.contains(QStringLiteral("notes")) ? std::optional(request.payload.value(QStringLiteral("notes"))) : std::nullopt;
    if (!ops.createCalendarEvent)
        co_return ActionResult::failure(QStringLiteral("No writable calendar is available."));
    // The start the user said, read when they said it; a request without one starts a while after
    // the confirmation.
    const std::optional<Date> said = calendarStartOf(request.payload.value(kStartDateKey));
    // With no start said, the count begins now, at execution: an offset of 60 gives now plus 3,600
    // seconds.
    const Date start = said ? *said : ops.now().addingSeconds(static_cast<double>(offset) * 60.0);
    // Named by the request: a card run twice, or again after a crash, finds its event in place.
    const QString identifier = request.id.toString(QUuid::WithoutBraces).toUpper();
    const Result<Operations::CalendarEvent, QString> created = co_await ops.createCalendarEvent(title, start, duration, notes, identifier);
    if (!created.ok())
        co_return ActionResult::failure(created.error());
    // The account may have changed while the calendar was working. The event can already exist by
    // then; this withholds the success message from a user it does not belong to.
    if (!current())
        co_return ActionResult::failure(cancelledAgentExecutionMarker);
    // Reports the start the calendar returned, not the one requested, so the message matches what
    // was saved.
    co_return calendarEventCreated(request.payload, created.value().startDate, created.value().eventIdentifier,
                                   created.value().connectorMessages, ops.formatEventStart);
}

// Depends on nothing but its arguments, so the same message can be rebuilt from a stored payload
// without running the request again.
ActionResult AssistantActionRouter::calendarEventCreated(const QMap<QString, QString>& payload, Date start,
                                                         const std::optional<QString>& identifier, const QStringList& connectorMessages,
                                                         const std::function<QString(Date)>& format)
{
    // An empty format function falls back to formattedEventStart, so the sentence always names a
    // time.
    QString message = QStringLiteral("Calendar event created for ") + (format ? format(start) : formattedEventStart(start)) + QLatin1Char('.');
    if (payload.contains(kRepeatKey))
        message += QStringLiteral(" Only this one was added: repeating events are not offered.");
    if (!connectorMessages.isEmpty())
        message += QLatin1Char(' ') + connectorMessages.join(QLatin1Char(' '));
    return ActionResult::success(message, identifier);
}

// Tries the platform's locale wording first and uses Qt's short format when that gives none. The
// fallback converts to local time itself, so the user does not read a UTC hour.
QString AssistantActionRouter::formattedEventStart(Date start)
{
    if (const std::optional<QString> text = localeDateText(start, LocaleDateStyle::mediumDateShortTime))
        return *text;
    return QLocale().toString(start.toDateTime().toLocalTime(), QLocale::ShortFormat);
}

}  // namespace ploxen
