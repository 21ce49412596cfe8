// The running application's calendar: the first event asks the user in the application, an
// allowed one lands in the calendar file of the data folder and later events are not asked about
// again; a refusal is remembered and writes nothing.

#include "app/live/LiveCalendarService.h"

#include "notes/calendar/CalendarIntegrationService.h"
#include "platform/BrowserLauncher.h"
#include "platform/Clock.h"
#include "platform/ICalendarFileStore.h"
#include "platform/UserDefaults.h"
#include "support/TaskResult.h"
#include "ui/calendar/QuickCalendarConsentDialog.h"

#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ploxen;
using Service = CalendarIntegrationService;
using Outcome = Result<Service::EventResult, Service::CalendarError>;

namespace {

struct CalendarHarness {
    QTemporaryDir data;
    InMemoryDefaultsDomain domain;
    std::shared_ptr<UserDefaults> defaults = domain.standard();
    VirtualClock clock;
    RecordingBrowserLauncher browser;
    LiveCalendarService live{{*defaults, clock, browser, data.path()}};

    // Asks for an event; `answer` is the signal of the question's button, or nothing when no
    // question may come up.
    std::optional<Outcome> create(const QString& title, const char* answer)
    {
        std::optional<Outcome> out;
        auto task = test::storeResult(live.service().createCalendarTask(title, Date(800000000), 30, std::nullopt, Service::Requester::user),
                                      &out);
        QQuickWindow* question = live.consentDialog().window();
        EXPECT_EQ(question != nullptr, answer != nullptr) << title.toStdString();
        if (question && answer)
            QMetaObject::invokeMethod(question, answer);
        test::waitUntil([&] { return out.has_value(); });
        return out;
    }
};

}  // namespace

TEST(LiveCalendarService, TheFirstEventAsksAndAnAllowedOneIsWrittenToTheCalendarFile)
{
    CalendarHarness h;
    const std::optional<Outcome> first = h.create(QStringLiteral("Dentist"), "allowed");
    ASSERT_TRUE(first && first->ok()) << (first ? Service::description(first->error()).toStdString() : "unfinished");
    EXPECT_EQ(first->value().endDate, Date(800000000 + 30 * 60));
    EXPECT_TRUE(first->value().connectorMessages.isEmpty());
    EXPECT_TRUE(h.browser.opened.isEmpty());

    const std::optional<Outcome> second = h.create(QStringLiteral("Standup"), nullptr);
    ASSERT_TRUE(second && second->ok());
    const auto events = h.live.store().events();
    ASSERT_TRUE(events.ok());
    ASSERT_EQ(events.value().size(), 2);
    EXPECT_EQ(events.value()[0].title, QStringLiteral("Dentist"));
    EXPECT_EQ(events.value()[1].title, QStringLiteral("Standup"));
    EXPECT_TRUE(h.live.store().filePath().startsWith(h.data.path()));
}

TEST(LiveCalendarService, ARefusalIsRememberedAndWritesNothing)
{
    CalendarHarness h;
    for (const char* answer : {"refused", static_cast<const char*>(nullptr)}) {
        const std::optional<Outcome> outcome = h.create(QStringLiteral("Dentist"), answer);
        ASSERT_TRUE(outcome);
        ASSERT_FALSE(outcome->ok());
        EXPECT_EQ(outcome->error(), Service::CalendarError::accessDenied);
    }
    EXPECT_FALSE(QFile::exists(h.live.store().filePath()));
}
