/*
 * Assembles the calendar service from a file store, a write queue, a consent question and the
 * account's connectors, all handed over as callbacks. The callbacks hold plain pointers: the
 * consent belongs to this object, while the clock, the browser and the connectors belong to the
 * caller and must outlive it. The service is declared last in the class, so it is destroyed first,
 * before the store, queue and consent it works with.
 */
#include "app/live/LiveCalendarService.h"

#include "assistant/ConnectorManager.h"
#include "notes/calendar/CalendarAccessConsent.h"
#include "notes/calendar/CalendarIntegrationService.h"
#include "platform/BrowserLauncher.h"
#include "platform/Clock.h"
#include "platform/ICalendarFileStore.h"
#include "platform/SerialQueue.h"
#include "ui/calendar/QuickCalendarConsentDialog.h"

#include <QDir>

namespace ploxen {

namespace {

using CalendarProvider = CalendarIntegrationService::CalendarProvider;

// Two providers are told apart here: whatever is not Google is taken as Outlook, so a third
// provider would need its own case.
AssistantConnectorProvider connectorOf(CalendarProvider provider)
{
    return provider == CalendarProvider::googleCalendar ? AssistantConnectorProvider::googleCalendar
                                                        : AssistantConnectorProvider::outlookCalendar;
}

}  // namespace

LiveCalendarService::LiveCalendarService(Dependencies d)
    : queue_(std::make_unique<ThreadSerialQueue>(QStringLiteral("calendar")))
    , store_(std::make_unique<ICalendarFileStore>(QDir(d.dataFolder).filePath(QStringLiteral("Calendar/Ploxen.ics"))))
    , dialog_(std::make_unique<QuickCalendarConsentDialog>())
{
    // The callbacks capture pointers taken out of d, never d itself, because that parameter ends
    // with the constructor.
    QuickCalendarConsentDialog* dialog = dialog_.get();
    consent_ = std::make_unique<CalendarAccessConsent>(d.defaults, [dialog] { return dialog->ask(); });

    CalendarAccessConsent* consent = consent_.get();
    const Clock* clock = &d.clock;
    BrowserLauncher* browser = &d.browser;
    CalendarIntegrationService::Operations ops;
    ops.access = [consent] { return consent->access(); };
    ops.askForAccess = [consent] { return consent->requestAccess(); };
    ConnectorManager* connectors = d.connectors;
    ops.connectedCalendarProviders = [connectors] {
        QList<CalendarProvider> providers;
        if (!connectors)
            return providers;
        // Connectors of another kind are skipped, so the service sees just the two providers that
        // connectorOf can map back.
        for (const AssistantConnectorProvider provider : connectors->connectedCalendarProviders()) {
            if (provider == AssistantConnectorProvider::googleCalendar)
                providers << CalendarProvider::googleCalendar;
            else if (provider == AssistantConnectorProvider::outlookCalendar)
                providers << CalendarProvider::outlookCalendar;
        }
        return providers;
    };
    // The saved event's identifier names the write: the event mirrored once per calendar, however
    // often the delivery is retried.
    ops.deliverCalendarEvent = [connectors](CalendarProvider provider,
                                            CalendarEventDraft event) -> QCoro::Task<CalendarIntegrationService::ConnectorDelivery> {
        // Without connectors the default delivery result is returned. The captured pointer is read
        // only before the wait, so the resumed part needs nothing from the lambda object.
        if (!connectors)
            co_return CalendarIntegrationService::ConnectorDelivery{};
        ConnectorCalendarEventPayload payload{event.title, event.start.toDateTime(), event.end.toDateTime(), event.notes};
        const ConnectorDeliveryResult result =
            co_await connectors->deliverCalendarEvent(connectorOf(provider), std::move(payload), event.identifier);
        co_return CalendarIntegrationService::ConnectorDelivery{result.kind == ConnectorDeliveryResult::Kind::delivered, result.message};
    };
    ops.openUrl = [browser](const QUrl& url) { browser->openInDefaultBrowser(url); };
    ops.now = [clock] { return Date::fromDateTime(clock->wallNow()); };
    // The service is made last because it takes the store and the queue by reference and the
    // filled operations by move; callbacks set on ops after this would not reach it.
    service_ = std::make_unique<CalendarIntegrationService>(*store_, *queue_, std::move(ops));
}

LiveCalendarService::~LiveCalendarService() = default;

}  // namespace ploxen
