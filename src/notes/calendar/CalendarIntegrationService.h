#pragma once

// Puts an event into the user's calendar: after the user's consent (asked once and remembered; after
// a refusal asked again only when the user asks for an event, never for the agent), it
// is saved in the calendar store, then mirrored to every connected calendar connector; for a
// connector that does not take it, a pre-filled draft opens in that calendar's web page, but only
// when the user asked for the event, never for the agent. Durations are bounded: at least 15
// minutes, at most a year. Main thread; the store is written on its own queue.

#include "platform/CalendarStore.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace ploxen {

class SerialQueue;

class CalendarIntegrationService {
public:
    enum class CalendarError { accessDenied, noWritableCalendar, saveFailed };
    static QString description(CalendarError error);

    enum class Access { notDetermined, granted, denied };
    // Who asked for the event: the user (spoken or typed), or the agent through the local API.
    enum class Requester { user, agent };
    enum class CalendarProvider { googleCalendar, outlookCalendar };

    struct EventResult {
        QString title;
        Date startDate;
        Date endDate;
        std::optional<QString> eventIdentifier;
        QStringList connectorMessages;
    };

    struct ConnectorDelivery {
        bool delivered = false;
        QString message;
    };

    struct Operations {
        // The user's stored answer, and asking for it (true: granted). The answer is remembered.
        std::function<Access()> access;
        std::function<QCoro::Task<bool>()> askForAccess;
        // Connected calendar connectors, Google Calendar first; none while no connector exists.
        std::function<QList<CalendarProvider>()> connectedCalendarProviders;
        std::function<QCoro::Task<ConnectorDelivery>(CalendarProvider, CalendarEventDraft)> deliverCalendarEvent;
        std::function<void(const QUrl&)> openUrl;
        std::function<Date()> now;
    };

    static constexpr qint64 kMinimumMinutes = 15;
    static constexpr qint64 kMaximumMinutes = 366LL * 24 * 60;

    CalendarIntegrationService(CalendarStore& store, SerialQueue& storeQueue, Operations operations);

    // `identifier`: the event's name in the calendar, when the caller has one for its request (a
    // card's id): the event is saved under it once, however often the request runs; none: a new
    // one.
    QCoro::Task<Result<EventResult, CalendarError>> createCalendarTask(QString title, Date startDate, qint64 durationMinutes,
                                                                       std::optional<QString> notes, Requester requester,
                                                                       std::optional<QString> identifier = std::nullopt);
    // The event the calendar holds under `identifier`, as created; none when it holds none (or
    // cannot be read). Asks nothing of the user and writes nothing.
    QCoro::Task<std::optional<EventResult>> storedEvent(QString identifier);

    // The event's length in minutes: at least 15, at most a year, whatever was asked.
    static qint64 boundedDurationMinutes(qint64 durationMinutes);
    // The web compose page of a calendar service with the event filled in.
    static QUrl composeUrl(CalendarProvider provider, const QString& title, Date start, Date end,
                           const std::optional<QString>& notes);

private:
    QCoro::Task<QStringList> runConnectors(CalendarEventDraft event, Requester requester);

    CalendarStore& store_;
    SerialQueue& storeQueue_;
    Operations operations_;
};

}  // namespace ploxen
