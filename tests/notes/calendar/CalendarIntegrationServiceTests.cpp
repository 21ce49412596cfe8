// Calendar events: consent, a bounded length, the store's errors, and the connectors' drafts.

#include "notes/calendar/CalendarIntegrationService.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;
using Service = CalendarIntegrationService;

namespace {

// Holds what the service's operations read and record, so a test sets the fields first and
// inspects them afterwards. The queue is a reference obtained from the virtual time, which must
// therefore stay declared before it. By default access is granted and no connector is connected.
struct CalendarFixture {
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("calendar"));
    InMemoryCalendarStore store;
    Service::Access access = Service::Access::granted;
    bool grant = true;
    int asked = 0;
    QList<Service::CalendarProvider> connected;
    QList<QUrl> opened;

    // The operations capture this fixture by pointer, so a service must not outlive it. Two
    // services made from one fixture share its store, access and counters.
    Service service()
    {
        Service::Operations ops;
        ops.access = [this] { return access; };
        // The answer also changes the stored access, so what the service reads after the question
        // agrees with what the user chose.
        ops.askForAccess = [this]() -> QCoro::Task<bool> {
            ++asked;
            access = grant ? Service::Access::granted : Service::Access::denied;
            co_return grant;
        };
        ops.connectedCalendarProviders = [this] { return connected; };
        // No connector ever delivers, which leaves a draft in the browser as the one way a
        // connected provider can show up in the results.
        ops.deliverCalendarEvent = [](Service::CalendarProvider, CalendarEventDraft) -> QCoro::Task<Service::ConnectorDelivery> {
            co_return Service::ConnectorDelivery{false, QStringLiteral("not delivered")};
        };
        ops.openUrl = [this](const QUrl& url) { opened << url; };
        return Service(store, queue, ops);
    }
    // Uses a new service for each call, kept in a local variable until its task has finished. The
    // start date is 2025-03-12 09:30 UTC, counted in seconds from the beginning of 2001; the draft
    // test relies on it.
    Result<Service::EventResult, Service::CalendarError> create(qint64 minutes, Service::Requester requester = Service::Requester::user)
    {
        Service s = service();
        return test::finishOn(time, s.createCalendarTask(QStringLiteral("Dentist"), Date(763464600), minutes, std::nullopt, requester));
    }
};

}  // namespace

TEST(CalendarIntegrationService, AnEventLastsAtLeastFifteenMinutesAndAtMostAYear)
{
    // Each pair is the length asked for and the length saved: 10 is raised to 15, while 16 passes
    // unchanged. The two extremes require the length to be bounded before it is turned into
    // seconds, since 60 times the largest qint64 overflows.
    const std::pair<qint64, qint64> cases[] = {
        {-5, 15}, {0, 15}, {10, 15}, {16, 16}, {std::numeric_limits<qint64>::max(), Service::kMaximumMinutes},
        {std::numeric_limits<qint64>::min(), 15}};
    for (const auto& [asked, minutes] : cases) {
        SCOPED_TRACE(asked);
        CalendarFixture f;
        const auto result = f.create(asked);
        ASSERT_TRUE(result.ok());
        // The dates count in seconds, so 16 minutes must show up as 960.
        EXPECT_EQ(result.value().endDate.secondsSince(result.value().startDate), minutes * 60.0);
        // value(0) gives a default event when the list is empty, so a missing event shows as a
        // failed comparison instead of an out-of-range access.
        EXPECT_EQ(result.value().eventIdentifier, f.store.events.value(0).identifier);
        EXPECT_TRUE(result.value().connectorMessages.isEmpty());
    }
}

// A request that names its event is saved under that name once, however often it runs; the event
// is found under it afterwards, without asking the user anything.
TEST(CalendarIntegrationService, AnEventNamedByItsRequestIsSavedOnceAndFoundUnderItsName)
{
    CalendarFixture f;
    Service s = f.service();
    const QString name = QStringLiteral("6F1E2D3C-4B5A-4978-8877-665544332211");
    EXPECT_FALSE(test::finishOn(f.time, s.storedEvent(name)));
    // The second run must succeed as well and report the same identifier; the single event in the
    // store afterwards shows that it was not saved again.
    for (int run = 0; run < 2; ++run) {
        const auto created =
            test::finishOn(f.time, s.createCalendarTask(QStringLiteral("Dentist"), Date(763464600), 30, std::nullopt, Service::Requester::user, name));
        ASSERT_TRUE(created.ok());
        EXPECT_EQ(created.value().eventIdentifier, name);
    }
    ASSERT_EQ(f.store.events.size(), 1);
    EXPECT_EQ(f.store.events[0].identifier, name);
    // With the consent taken back to undecided, a lookup that needed access would have to ask or
    // fail. It does neither, and the counter stays at 0 for the whole test.
    f.access = Service::Access::notDetermined;
    const std::optional<Service::EventResult> found = test::finishOn(f.time, s.storedEvent(name));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title, QStringLiteral("Dentist"));
    EXPECT_EQ(found->startDate, Date(763464600));
    EXPECT_EQ(f.asked, 0);
}

// The question comes when nobody has answered yet, and again after a refusal when the user asks
// for an event; the agent gets the refusal without a question.
TEST(CalendarIntegrationService, AsksForConsentWhenUndecidedOrWhenTheUserAsksAfterARefusal)
{
    using Access = Service::Access;
    using Requester = Service::Requester;
    // stored is the access before the request and grant is the answer the user would give; asked
    // and created are the expected outcome. grant matters only in the rows where the question is
    // asked.
    struct Case {
        Access stored;
        Requester requester;
        bool grant;
        bool asked;
        bool created;
    };
    // The rows without a question set grant against the expected outcome: a denied agent fails
    // although the answer would be yes, and granted access succeeds although it would be no. A
    // question asked by mistake would thus change the result as well as the counter.
    const Case cases[] = {
        {Access::notDetermined, Requester::user, true, true, true},    {Access::notDetermined, Requester::user, false, true, false},
        {Access::notDetermined, Requester::agent, true, true, true},   {Access::denied, Requester::user, true, true, true},
        {Access::denied, Requester::user, false, true, false},         {Access::denied, Requester::agent, true, false, false},
        {Access::granted, Requester::user, false, false, true},        {Access::granted, Requester::agent, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.stored) << " " << int(c.requester) << " " << c.grant);
        CalendarFixture f;
        f.access = c.stored;
        f.grant = c.grant;
        const auto result = f.create(30, c.requester);
        // Compares the exact count, so asking twice for one request fails too.
        EXPECT_EQ(f.asked, c.asked ? 1 : 0);
        EXPECT_EQ(result.ok(), c.created);
        // A refusal must leave the store untouched, not merely return an error.
        EXPECT_EQ(f.store.events.size(), c.created ? 1 : 0);
        if (!c.created) {
            EXPECT_EQ(result.error(), Service::CalendarError::accessDenied);
            EXPECT_EQ(Service::description(result.error()),
                      QStringLiteral("Calendar access is denied. Ask for the event again and choose Allow to let Ploxen add it to your calendar."));
        }
    }
}

TEST(CalendarIntegrationService, PassesOnTheStoresErrorAndTriesNoConnectorThen)
{
    const std::pair<CalendarStoreError, Service::CalendarError> cases[] = {
        {CalendarStoreError::noWritableCalendar, Service::CalendarError::noWritableCalendar},
        {CalendarStoreError::saveFailed, Service::CalendarError::saveFailed}};
    for (const auto& [storeError, error] : cases) {
        CalendarFixture f;
        f.store.failWith = storeError;
        // A connected provider is needed for the check on opened URLs to mean anything: without
        // one, no draft would be opened even after a successful save.
        f.connected = {Service::CalendarProvider::googleCalendar};
        const auto result = f.create(30);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), error);
        EXPECT_TRUE(f.opened.isEmpty());
    }
}

TEST(CalendarIntegrationService, AnUndeliveredEventOpensADraftOnlyForTheUsersOwnRequest)
{
    CalendarFixture f;
    // The order matters: the messages and the opened URLs below are expected in the order of this
    // list.
    f.connected = {Service::CalendarProvider::googleCalendar, Service::CalendarProvider::outlookCalendar};
    const auto mine = f.create(45);
    ASSERT_TRUE(mine.ok());
    EXPECT_EQ(mine.value().connectorMessages,
              (QStringList{QStringLiteral("Opened Google Calendar draft."), QStringLiteral("Opened Outlook Calendar draft.")}));
    ASSERT_EQ(f.opened.size(), 2);
    const QUrlQuery google(f.opened[0]);
    EXPECT_EQ(f.opened[0].path(), QStringLiteral("/calendar/render"));
    // Start and end share one parameter, in UTC without separators: 09:30 plus the 45 minutes
    // asked for gives 10:15.
    EXPECT_EQ(google.queryItemValue(QStringLiteral("dates"), QUrl::FullyDecoded), QStringLiteral("20250312T093000Z/20250312T101500Z"));
    EXPECT_TRUE(f.opened[0].query().endsWith(QStringLiteral("&details")));  // absent notes: the key alone
    const QUrlQuery outlook(f.opened[1]);
    // The same start as in the other draft, but here written with dashes and colons.
    EXPECT_EQ(outlook.queryItemValue(QStringLiteral("startdt"), QUrl::FullyDecoded), QStringLiteral("2025-03-12T09:30:00Z"));

    // The agent's event is created in the same fixture, so the count of 2 still comes from the
    // user's request above; a draft opened for the agent would make it 3.
    const auto agents = f.create(45, Service::Requester::agent);
    ASSERT_TRUE(agents.ok());
    EXPECT_TRUE(agents.value().connectorMessages.isEmpty());
    EXPECT_EQ(f.opened.size(), 2);
}
