#pragma once

// The running application's calendar: events go to one iCalendar file in the data folder
// ("Calendar/Ploxen.ics"), written on a queue of their own, after the user allowed it in the
// in-application question (asked once, remembered in the defaults). A saved event is then
// mirrored to each connected Google or Outlook calendar of the account; where that fails, the
// calendar's compose page opens with the event filled in (for the user's own requests only).

#include <QString>

#include <memory>

namespace ploxen {

class BrowserLauncher;
class CalendarAccessConsent;
class CalendarIntegrationService;
class Clock;
class ConnectorManager;
class ICalendarFileStore;
class QuickCalendarConsentDialog;
class SerialQueue;
class UserDefaults;

class LiveCalendarService {
public:
    struct Dependencies {
        UserDefaults& defaults;
        const Clock& clock;
        BrowserLauncher& browser;
        // The data folder; the file lives below it.
        QString dataFolder;
        // The account's cloud connectors; null: no calendar is connected.
        ConnectorManager* connectors = nullptr;
    };

    explicit LiveCalendarService(Dependencies dependencies);
    ~LiveCalendarService();

    CalendarIntegrationService& service() { return *service_; }
    QuickCalendarConsentDialog& consentDialog() { return *dialog_; }
    const ICalendarFileStore& store() const { return *store_; }

private:
    std::unique_ptr<SerialQueue> queue_;
    std::unique_ptr<ICalendarFileStore> store_;
    std::unique_ptr<QuickCalendarConsentDialog> dialog_;
    std::unique_ptr<CalendarAccessConsent> consent_;
    std::unique_ptr<CalendarIntegrationService> service_;
};

}  // namespace ploxen
