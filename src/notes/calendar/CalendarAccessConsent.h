#pragma once

// The user's answer to whether Ploxen may add events to the calendar: asked in the application
// the first time an event is to be saved, then remembered in the defaults. "Allow" and "Don't
// Allow" are kept (a refusal until the user asks for an event again, when the question comes
// back); a question closed without an answer is asked again next time. Main thread.

#include "notes/calendar/CalendarIntegrationService.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class UserDefaults;

class CalendarAccessConsent {
public:
    // Shows the question; true for "Allow", false for "Don't Allow", none when it was closed.
    using AskUser = std::function<QCoro::Task<std::optional<bool>>()>;

    static inline const QString kDefaultsKey = QStringLiteral("calendarAccessConsent");

    CalendarAccessConsent(UserDefaults& defaults, AskUser askUser);

    CalendarIntegrationService::Access access() const;
    // Asks the user and remembers a given answer; true when events may be written.
    QCoro::Task<bool> requestAccess();

private:
    UserDefaults& defaults_;
    AskUser askUser_;
};

}  // namespace ploxen
