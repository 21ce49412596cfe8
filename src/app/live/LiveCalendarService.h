#pragma once

// The running application's calendar: events go to one iCalendar file in the data folder
// ("Calendar/Ploxen.ics"), written on a queue of their own, after the user allowed it in the
// in-application question (asked once, remembered in the defaults). No calendar connector exists
// in this build, so no event is mirrored and no compose page opens.

#include <QString>

#include <memory>

namespace ploxen {

class BrowserLauncher;
class CalendarAccessConsent;
class CalendarIntegrationService;
class Clock;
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
