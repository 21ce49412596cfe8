/*
 * Takes an event request through three steps in a fixed order: consent, saving on the store's
 * queue, then the connectors. A refusal or a failed save ends the request before any connector
 * hears of it, while a connector that fails cannot undo the saved event or turn the result into an
 * error. The draft handed back by the store, not the one sent to it, is what the connectors
 * receive. Reading an event back by identifier uses the same queue but skips consent and
 * connectors.
 */
#include "notes/calendar/CalendarIntegrationService.h"

#include "platform/QueueTask.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace ploxen {

QString CalendarIntegrationService::description(CalendarError error)
{
    switch (error) {
    case CalendarError::accessDenied:
        return QStringLiteral("Calendar access is denied. Ask for the event again and choose Allow to let Ploxen add it to your calendar.");
    case CalendarError::noWritableCalendar:
        return QStringLiteral("No writable calendar is available.");
    case CalendarError::saveFailed:
        return QStringLiteral("Could not save the calendar event.");
    }
    // Reached only by a value outside the enumerators. With no default case in the switch,
    // compilers can warn when a new error is added without a text.
    return {};
}

CalendarIntegrationService::CalendarIntegrationService(CalendarStore& store, SerialQueue& storeQueue, Operations operations)
    : store_(store)
    , storeQueue_(storeQueue)
    , operations_(std::move(operations))
{
}

qint64 CalendarIntegrationService::boundedDurationMinutes(qint64 durationMinutes)
{
    // Zero and negative lengths become 15, 90 stays 90, and 1000000 becomes 527040 (366 days).
    // Clamping before the caller turns minutes into seconds also keeps that product small.
    return std::clamp(durationMinutes, kMinimumMinutes, kMaximumMinutes);
}

namespace {

QString utcText(Date date, const QString& format)
{
    // Rounds down to the whole second, also before 1970: 10.9 gives 10 and -0.5 gives -1. The
    // formats passed in end in a literal Z, which is true only because the time is built in UTC
    // here.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(date.unixSeconds())), Qt::UTC).toString(format);
}

// Appends one item to a query that is already encoded. Only the value is percent-encoded, so an
// ampersand or equals sign in a title cannot start a new item; keys must therefore be plain names.
// An empty but present value still gets its equals sign, unlike an absent one.
void addCalendarQueryItem(QString& query, const QString& key, const std::optional<QString>& value)
{
    if (!query.isEmpty())
        query += QLatin1Char('&');
    query += key;
    // An absent value is the key alone.
    if (value)
        query += QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(*value));
}

}  // namespace

// Builds the address from fixed parts and encoded values, without opening it. The services want
// times in different forms: 09:30:00 UTC ends in T093000Z for Google and in T09:30:00Z for
// Outlook. Google takes both ends in one item, whose separating slash is encoded as %2F.
QUrl CalendarIntegrationService::composeUrl(CalendarProvider provider, const QString& title, Date start, Date end,
                                            const std::optional<QString>& notes)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    QString query;
    if (provider == CalendarProvider::googleCalendar) {
        const QString google = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
        url.setHost(QStringLiteral("calendar.google.com"));
        url.setPath(QStringLiteral("/calendar/render"));
        addCalendarQueryItem(query, QStringLiteral("action"), QStringLiteral("TEMPLATE"));
        addCalendarQueryItem(query, QStringLiteral("text"), title);
        addCalendarQueryItem(query, QStringLiteral("dates"), utcText(start, google) + QLatin1Char('/') + utcText(end, google));
        addCalendarQueryItem(query, QStringLiteral("details"), notes);
    } else {
        const QString iso = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");
        url.setHost(QStringLiteral("outlook.live.com"));
        url.setPath(QStringLiteral("/calendar/0/deeplink/compose"));
        addCalendarQueryItem(query, QStringLiteral("subject"), title);
        addCalendarQueryItem(query, QStringLiteral("startdt"), utcText(start, iso));
        addCalendarQueryItem(query, QStringLiteral("enddt"), utcText(end, iso));
        addCalendarQueryItem(query, QStringLiteral("body"), notes);
    }
    // The query is already percent-encoded, so it is passed as finished URL text and not as raw
    // text to be encoded.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QCoro::Task<Result<CalendarIntegrationService::EventResult, CalendarIntegrationService::CalendarError>>
CalendarIntegrationService::createCalendarTask(QString title, Date startDate, qint64 durationMinutes, std::optional<QString> notes,
                                               Requester requester, std::optional<QString> identifier)
{
    // A missing access operation counts as a refusal: an agent request then fails at once, while a
    // user request still leads to the question.
    Access access = operations_.access ? operations_.access() : Access::denied;
    // This desktop has no settings page of its own for calendar access: after a refusal, the
    // user's own next request is where the question comes again. The agent never asks twice.
    if (access == Access::notDetermined || (access == Access::denied && requester == Requester::user)) {
        // Stays false when nothing can ask, so the request ends in accessDenied. The agent does
        // reach this point while no answer is stored; after a stored refusal it does not.
        bool granted = false;
        if (operations_.askForAccess)
            granted = co_await operations_.askForAccess();
        access = granted ? Access::granted : Access::denied;
    }
    if (access != Access::granted)
        co_return failure(CalendarError::accessDenied);

    // A blank identifier counts as none. The name is trimmed here just as storedEvent trims it, so
    // an event saved under " a1 " is found under "a1"; the two must stay alike.
    const bool named = identifier && !identifier->trimmed().isEmpty();
    CalendarEventDraft draft{.identifier = named ? identifier->trimmed() : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                             .title = title,
                             .start = startDate,
                             .end = startDate.addingSeconds(static_cast<double>(boundedDurationMinutes(durationMinutes)) * 60.0),
                             .notes = notes};
    // The queued work gets the store's address and its own copy of the draft, so it does not reach
    // through this object. The store itself must outlive the work.
    CalendarStore* store = &store_;
    using Saved = std::optional<Result<CalendarEventDraft, CalendarStoreError>>;
    // Named first: GCC 12 may destroy a temporary that sits beside a co_await twice.
    std::function<Saved()> save = [store, draft] { return Saved(store->save(draft)); };
    // The optional always holds a result, because the queued function fills it on success and on
    // failure alike; that is why it is read without a check.
    const Saved saved = co_await runOnQueue<Saved>(storeQueue_, std::move(save));
    if (!saved->ok())
        co_return failure(saved->error() == CalendarStoreError::noWritableCalendar ? CalendarError::noWritableCalendar
                                                                                    : CalendarError::saveFailed);
    const CalendarEventDraft stored = saved->value();
    QStringList messages = co_await runConnectors(stored, requester);
    co_return EventResult{title, stored.start, stored.end, stored.identifier, std::move(messages)};
}

QCoro::Task<std::optional<CalendarIntegrationService::EventResult>> CalendarIntegrationService::storedEvent(QString identifier)
{
    // A blank identifier is answered without a trip to the queue.
    if (identifier.trimmed().isEmpty())
        co_return std::nullopt;
    CalendarStore* store = &store_;
    using Held = std::optional<CalendarEventDraft>;
    // A failed read and an event that does not exist both come back empty, so the caller cannot
    // tell them apart.
    std::function<Held()> find = [store, identifier] {
        const Result<std::optional<CalendarEventDraft>, CalendarStoreError> found = store->event(identifier.trimmed());
        return found.ok() ? found.value() : Held();
    };
    const Held held = co_await runOnQueue<Held>(storeQueue_, std::move(find));
    if (!held)
        co_return std::nullopt;
    co_return EventResult{held->title, held->start, held->end, held->identifier, {}};
}

QCoro::Task<QStringList> CalendarIntegrationService::runConnectors(CalendarEventDraft event, Requester requester)
{
    // The copy keeps the callbacks alive across the waits below, whatever happens to the member
    // meanwhile.
    const Operations ops = operations_;
    QStringList messages;
    // Without both operations nothing happens here, not even a draft page, although openUrl may be
    // set.
    if (!ops.connectedCalendarProviders || !ops.deliverCalendarEvent)
        co_return messages;
    // Connectors are served one after another in the order listed, and the messages keep that
    // order.
    for (const CalendarProvider provider : ops.connectedCalendarProviders()) {
        const ConnectorDelivery delivery = co_await ops.deliverCalendarEvent(provider, event);
        // The message of a delivery that failed is dropped; the user sees the draft text instead,
        // and an agent request gets no entry for that connector.
        if (delivery.delivered) {
            messages << delivery.message;
            continue;
        }
        // A page opens only at the user's own request: the agent gets no browser tabs.
        if (requester != Requester::user || !ops.openUrl)
            continue;
        ops.openUrl(composeUrl(provider, event.title, event.start, event.end, event.notes));
        messages << (provider == CalendarProvider::googleCalendar ? QStringLiteral("Opened Google Calendar draft.")
                                                                  : QStringLiteral("Opened Outlook Calendar draft."));
    }
    co_return messages;
}

}  // namespace ploxen
