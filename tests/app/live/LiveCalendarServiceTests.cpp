// The running application's calendar: the first event asks the user in the application, an
// allowed one lands in the calendar file of the data folder and later events are not asked about
// again; a refusal writes nothing, and only the user's own next request asks again. A saved event is mirrored to the account's
// connected calendars on the managed backend (the loopback fake); a calendar that does not take
// it gets its compose page opened instead.

#include "app/live/LiveCalendarService.h"

#include "assistant/CloudConnectorManager.h"

#include "notes/calendar/CalendarIntegrationService.h"
#include "platform/BrowserLauncher.h"
#include "platform/Clock.h"
#include "platform/ICalendarFileStore.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/ManagedBackendHarness.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"
#include "ui/calendar/QuickCalendarConsentDialog.h"

#include <QFile>
#include <QJsonArray>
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
    ConnectorManager* connectors = nullptr;
    LiveCalendarService live{{*defaults, clock, browser, data.path(), connectors}};

    CalendarHarness() = default;
    explicit CalendarHarness(ConnectorManager& manager) : connectors(&manager) {}

    // Asks for an event; `answer` is the signal of the question's button, or nothing when no
    // question may come up.
    std::optional<Outcome> create(const QString& title, const char* answer, Service::Requester requester = Service::Requester::user)
    {
        std::optional<Outcome> out;
        auto task = test::storeResult(live.service().createCalendarTask(title, Date(800000000), 30, std::nullopt, requester), &out);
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

// A refusal writes nothing and is remembered for the agent, which is refused without a question;
// the user's own next request asks again, and an "Allow" then writes the event.
TEST(LiveCalendarService, ARefusalWritesNothingAndTheUsersNextRequestAsksAgain)
{
    CalendarHarness h;
    const struct {
        const char* answer;
        Service::Requester requester;
    } steps[] = {{"refused", Service::Requester::user}, {nullptr, Service::Requester::agent}, {"refused", Service::Requester::user}};
    for (const auto& step : steps) {
        const std::optional<Outcome> outcome = h.create(QStringLiteral("Dentist"), step.answer, step.requester);
        ASSERT_TRUE(outcome);
        ASSERT_FALSE(outcome->ok());
        EXPECT_EQ(outcome->error(), Service::CalendarError::accessDenied);
    }
    EXPECT_FALSE(QFile::exists(h.live.store().filePath()));
    const std::optional<Outcome> allowed = h.create(QStringLiteral("Dentist"), "allowed");
    ASSERT_TRUE(allowed && allowed->ok());
    EXPECT_TRUE(QFile::exists(h.live.store().filePath()));
}

TEST(LiveCalendarService, ASavedEventIsMirroredToTheConnectedCalendarsAndADraftOpensWhereOneFails)
{
    test::ManagedBackendHarness backend;
    if (!backend.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
    backend.signIn();
    test::FakeManagedAccount* account = &backend.account;
    CloudConnectorManager manager(
        CloudConnectorManager::over(
            *backend.client, [account]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(account->token); },
            [](const QUrl&) { return true; }, [](Duration) -> QCoro::Task<void> { co_return; }),
        backend.scope);
    using Fake = test::FakeSupabaseBackend;
    backend.backend.setConnectorStatuses({QJsonArray{Fake::connectorState(QStringLiteral("googleCalendar"), QStringLiteral("connected")),
                                                     Fake::connectorState(QStringLiteral("outlookCalendar"), QStringLiteral("connected")),
                                                     Fake::connectorState(QStringLiteral("notion"), QStringLiteral("connected"))}});
    ASSERT_TRUE(test::finishOnEventLoop(manager.refreshStatesFromCloud()));
    CalendarHarness h(manager);

    // Google Calendar's write fails once; Outlook's goes through.
    backend.backend.failNext("/functions/v1/connectors/action", test::FakeHttpServer::Response::json(500, QByteArrayLiteral(R"({"error":"scripted"})")));
    const std::optional<Outcome> made = h.create(QStringLiteral("Dentist"), "allowed");
    ASSERT_TRUE(made && made->ok()) << (made ? Service::description(made->error()).toStdString() : "unfinished");
    EXPECT_EQ(made->value().connectorMessages,
              QStringList({QStringLiteral("Opened Google Calendar draft."), QStringLiteral("Outlook Calendar event synced.")}));
    ASSERT_EQ(h.browser.opened.size(), 1);
    EXPECT_EQ(h.browser.opened[0].host(), QStringLiteral("calendar.google.com"));
    const QList<QJsonObject> writes = backend.backend.appliedConnectorWrites();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].value(QStringLiteral("provider")).toString(), QStringLiteral("outlookCalendar"));
    EXPECT_EQ(writes[0].value(QStringLiteral("action")).toString(), QStringLiteral("calendar.createEvent"));
    EXPECT_EQ(writes[0].value(QStringLiteral("input")).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Dentist"));
    // The event is in the calendar file as well.
    const auto events = h.live.store().events();
    ASSERT_TRUE(events.ok());
    EXPECT_EQ(events.value().size(), 1);
}
