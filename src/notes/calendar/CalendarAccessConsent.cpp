#include "notes/calendar/CalendarAccessConsent.h"

#include "platform/UserDefaults.h"

namespace ploxen {

namespace {

const QString kGranted = QStringLiteral("granted");
const QString kDenied = QStringLiteral("denied");

}  // namespace

CalendarAccessConsent::CalendarAccessConsent(UserDefaults& defaults, AskUser askUser)
    : defaults_(defaults)
    , askUser_(std::move(askUser))
{
}

CalendarIntegrationService::Access CalendarAccessConsent::access() const
{
    using Access = CalendarIntegrationService::Access;
    const std::optional<QString> stored = defaults_.stringValue(kDefaultsKey);
    if (stored == kGranted)
        return Access::granted;
    if (stored == kDenied)
        return Access::denied;
    return Access::notDetermined;
}

QCoro::Task<bool> CalendarAccessConsent::requestAccess()
{
    if (!askUser_)
        co_return false;
    const std::optional<bool> answer = co_await askUser_();
    if (!answer)
        co_return false;
    defaults_.setString(kDefaultsKey, *answer ? kGranted : kDenied);
    // On disk before anything is written under it: an event saved just before the application
    // dies is not followed by the question again.
    defaults_.synchronize();
    co_return *answer;
}

}  // namespace ploxen
