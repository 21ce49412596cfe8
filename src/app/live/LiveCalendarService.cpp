#include "app/live/LiveCalendarService.h"

#include "notes/calendar/CalendarAccessConsent.h"
#include "notes/calendar/CalendarIntegrationService.h"
#include "platform/BrowserLauncher.h"
#include "platform/Clock.h"
#include "platform/ICalendarFileStore.h"
#include "platform/SerialQueue.h"
#include "ui/calendar/QuickCalendarConsentDialog.h"

#include <QDir>

namespace ploxen {

LiveCalendarService::LiveCalendarService(Dependencies d)
    : queue_(std::make_unique<ThreadSerialQueue>(QStringLiteral("calendar")))
    , store_(std::make_unique<ICalendarFileStore>(QDir(d.dataFolder).filePath(QStringLiteral("Calendar/Ploxen.ics"))))
    , dialog_(std::make_unique<QuickCalendarConsentDialog>())
{
    QuickCalendarConsentDialog* dialog = dialog_.get();
    consent_ = std::make_unique<CalendarAccessConsent>(d.defaults, [dialog] { return dialog->ask(); });

    CalendarAccessConsent* consent = consent_.get();
    const Clock* clock = &d.clock;
    BrowserLauncher* browser = &d.browser;
    CalendarIntegrationService::Operations ops;
    ops.access = [consent] { return consent->access(); };
    ops.askForAccess = [consent] { return consent->requestAccess(); };
    ops.connectedCalendarProviders = [] { return QList<CalendarIntegrationService::CalendarProvider>(); };
    ops.openUrl = [browser](const QUrl& url) { browser->openInDefaultBrowser(url); };
    ops.now = [clock] { return Date::fromDateTime(clock->wallNow()); };
    service_ = std::make_unique<CalendarIntegrationService>(*store_, *queue_, std::move(ops));
}

LiveCalendarService::~LiveCalendarService() = default;

}  // namespace ploxen
