/*
 * Checks how connector links to outside tools are made, checked and removed, and which sentences
 * and states the user gets along the way. The fixture replaces the backend, the browser and the
 * waiting with lambdas that answer from its fields and record each call, so a test sets the
 * fields, runs one operation to its end on virtual time and compares the sentence returned with
 * the state kept by the manager. Status replies are consumed in order and the last one repeats,
 * which lets a test play a link that is finished after some checks or one that stays pending.
 * States belong to the current account and start afresh when it changes.
 */
#include "assistant/CloudConnectorManager.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Status = AssistantConnectorState::Status;

// The order of the members matters. The scope is built from the two members before it, and the
// manager comes last so that it is destroyed first, while the fields its lambdas point to still
// exist.
struct CloudConnectorFixture : ::testing::Test {
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    // Without a value the user counts as signed out.
    std::optional<QString> token = QStringLiteral("user-token");
    // One status reply per check, the last one repeated.
    QList<QList<ConnectorCloudState>> statuses;
    // Returned by each session request, whatever the provider, so a test changes the link here
    // before it connects.
    std::optional<QString> connectLink = QStringLiteral("https://connect.example.com/s/1");
    bool disconnectFails = false;
    bool browserStarts = true;
    QList<QUrl> opened;
    QStringList calls;
    std::unique_ptr<CloudConnectorManager> manager;

    CloudConnectorFixture()
    {
        // An account is in place before the manager is built, so a later transition is a real
        // change of account.
        scope.transition(QUuid::createUuid());
        CloudConnectorManager::Operations ops;
        ops.ensureAccessToken = [this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(token); };
        ops.fetchStatus = [this](QString accessToken) -> QCoro::Task<Result<ConnectorStatusResponse, QString>> {
            calls.append(QStringLiteral("status ") + accessToken);
            // An empty list makes the check fail. That differs from a list with one empty entry,
            // which is a successful reply saying that no tool is linked.
            if (statuses.isEmpty())
                co_return failure(QStringLiteral("500"));
            // Takes replies off the front until one is left, then keeps returning that one, so the
            // number of checks need not be known in advance.
            const QList<ConnectorCloudState> now = statuses.size() > 1 ? statuses.takeFirst() : statuses.first();
            co_return ConnectorStatusResponse{now};
        };
        ops.createSession = [this](QString provider, QString) -> QCoro::Task<Result<ConnectorSessionResponse, QString>> {
            calls.append(QStringLiteral("session ") + provider);
            co_return ConnectorSessionResponse{provider, {}, connectLink, {}};
        };
        ops.disconnect = [this](QString provider, QString) -> QCoro::Task<Result<void, QString>> {
            calls.append(QStringLiteral("disconnect ") + provider);
            if (disconnectFails)
                co_return failure(QStringLiteral("500"));
            co_return Result<void, QString>();
        };
        // The address is recorded even when the start is reported as failed, so the list shows
        // attempts and not successes.
        ops.openInBrowser = [this](const QUrl& url) {
            opened.append(url);
            return browserStarts;
        };
        // Returns at once, so the pauses between checks cost no time and a connection that stays
        // pending still comes to an end.
        ops.sleep = [](Duration) -> QCoro::Task<void> { co_return; };
        manager = std::make_unique<CloudConnectorManager>(ops, scope);
    }

    // Provider and status are given as the backend's own words, so that the mapping to the app's
    // states is part of what is tested.
    static ConnectorCloudState cloud(const QString& provider, const QString& status, std::optional<QString> label = std::nullopt,
                                     const QString& detail = {})
    {
        ConnectorCloudState state;
        state.provider = provider;
        state.status = status;
        state.detail = detail;
        state.providerAccountLabel = std::move(label);
        return state;
    }
};

TEST_F(CloudConnectorFixture, ConnectingOpensTheHttpsLinkAndWaitsForTheBackend)
{
    // Two pending replies and then a connected one take three checks, the number counted at the
    // end. The repeated last reply would hide a loop that went on checking, so the count matters.
    statuses = {{cloud(QStringLiteral("googleCalendar"), QStringLiteral("pending"))},
                {cloud(QStringLiteral("googleCalendar"), QStringLiteral("pending"))},
                {cloud(QStringLiteral("googleCalendar"), QStringLiteral("connected"), QStringLiteral("anna@example.com"))}};
    EXPECT_EQ(test::finishOn(time, manager->connect(AssistantConnectorProvider::googleCalendar)),
              QStringLiteral("Google Calendar connected as anna@example.com."));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://connect.example.com/s/1"))});
    EXPECT_EQ(manager->state(AssistantConnectorProvider::googleCalendar).detail, QStringLiteral("Connected as anna@example.com"));
    EXPECT_EQ(calls.count(QStringLiteral("status user-token")), 3);
}

// The user hears at once that the sign-in page is in the browser (before the seconds of checks),
// and what to do when none shows; a browser that would not start is said, not claimed opened.
TEST_F(CloudConnectorFixture, TheSignInPageIsSaidOpenedAtOnceAndABrowserThatWouldNotStartIsSaid)
{
    // The single pending reply repeats for as long as it is asked, so the sign-in never completes
    // and the call ends with the state still at connecting.
    statuses = {{cloud(QStringLiteral("googleCalendar"), QStringLiteral("pending"))}};
    QStringList told;
    // Starts at -1 so that a callback that never ran differs from one that ran before the first
    // check, which leaves 0.
    qsizetype checksWhenTold = -1;
    // Counts the status calls at the moment the sentence arrives, which is what proves that it
    // comes before the checks and not after them.
    const QString ended = test::finishOn(time, manager->connect(AssistantConnectorProvider::googleCalendar, [&](const QString& sentence) {
        told << sentence;
        checksWhenTold = calls.count(QStringLiteral("status user-token"));
    }));
    EXPECT_EQ(told, QStringList{QStringLiteral("Google Calendar sign-in opened in your browser. Finish it there and this card updates. "
                                               "If no page opened, check your default web browser and press Connect again.")});
    EXPECT_EQ(checksWhenTold, 0);
    EXPECT_EQ(ended, QStringLiteral("Google Calendar opened in your browser. Finish authorization in the browser. This card will update after it connects."));
    EXPECT_EQ(manager->state(AssistantConnectorProvider::googleCalendar).status, Status::connecting);

    // The early sentence says that a page was opened, so it must not be sent here; the failure is
    // told only through the returned text and the state.
    browserStarts = false;
    told.clear();
    EXPECT_EQ(test::finishOn(time, manager->connect(AssistantConnectorProvider::notion, [&](const QString& sentence) { told << sentence; })),
              QStringLiteral("Ploxen could not open a web browser for the Notion sign-in. Set a default web browser in your desktop's "
                             "settings, then press Connect again."));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(manager->state(AssistantConnectorProvider::notion).status, Status::unavailable);
    EXPECT_EQ(manager->state(AssistantConnectorProvider::notion).detail, QStringLiteral("The browser could not be opened"));
}

TEST_F(CloudConnectorFixture, ALinkThatIsNoHttpsIsNeverOpened)
{
    // The session succeeds each time and only the link differs: plain http, a script and a local
    // file. All are refused before the browser is called, so the list of opened addresses stays
    // empty after the loop.
    for (const char* link : {"http://connect.example.com/s/1", "javascript:alert(1)", "file:///etc/passwd"}) {
        connectLink = QString::fromUtf8(link);
        EXPECT_EQ(test::finishOn(time, manager->connect(AssistantConnectorProvider::notion)),
                  QStringLiteral("Notion connection could not start. Try again in a moment."));
        EXPECT_EQ(manager->state(AssistantConnectorProvider::notion).detail, QStringLiteral("Connection link unavailable"));
    }
    EXPECT_TRUE(opened.isEmpty());
    // The refused file link is still set, but without a token the answer asks for sign-in instead
    // of reporting a bad link.
    token.reset();
    EXPECT_EQ(test::finishOn(time, manager->connect(AssistantConnectorProvider::notion)), QStringLiteral("Sign in to connect Notion."));
}

TEST_F(CloudConnectorFixture, ADisconnectionIsReportedOnlyWhenTheBackendNoLongerHasTheLink)
{
    // This reply repeats, so the backend accepts the disconnection and yet still lists Slack as
    // connected afterwards. The user must then hear that it did not work.
    statuses = {{cloud(QStringLiteral("slack"), QStringLiteral("connected"))}};
    test::finishOn(time, manager->refreshStatesFromCloud());
    EXPECT_EQ(test::finishOn(time, manager->disconnect(AssistantConnectorProvider::slack)),
              QStringLiteral("Slack could not disconnect. Try again in a moment."));
    // One successful reply with no links, which confirms that the connection is gone.
    statuses = {{}};
    EXPECT_EQ(test::finishOn(time, manager->disconnect(AssistantConnectorProvider::slack)), QStringLiteral("Slack disconnected."));
    EXPECT_EQ(manager->state(AssistantConnectorProvider::slack).status, Status::disconnected);
    // Now the call itself fails. The status reply would still show no link, but the error alone is
    // enough to report a failure.
    disconnectFails = true;
    EXPECT_EQ(test::finishOn(time, manager->disconnect(AssistantConnectorProvider::slack)),
              QStringLiteral("Slack could not disconnect. Try again in a moment."));
}

TEST_F(CloudConnectorFixture, BackendStatesMapAndTechnicalTextStaysHidden)
{
    // Notion's label and detail hold technical words, so the label is dropped and the detail
    // replaced by a plain sentence. An unknown status such as "weird" is shown as not connected.
    statuses = {{cloud(QStringLiteral("notion"), QStringLiteral("reauth_required"), QStringLiteral("oauth token 123"),
                       QStringLiteral("Nango integration id missing")),
                 cloud(QStringLiteral("slack"), QStringLiteral("weird")), cloud(QStringLiteral("outlookCalendar"), QStringLiteral("pending"))}};
    EXPECT_TRUE(test::finishOn(time, manager->refreshStatesFromCloud()));
    const AssistantConnectorState notion = manager->state(AssistantConnectorProvider::notion);
    EXPECT_EQ(notion.status, Status::unavailable);
    EXPECT_TRUE(notion.needsReauth);
    EXPECT_EQ(notion.providerAccountLabel, std::nullopt);
    EXPECT_EQ(notion.detail, QStringLiteral("Reconnect this tool to keep using it."));
    EXPECT_EQ(manager->state(AssistantConnectorProvider::slack).detail, QStringLiteral("Not connected"));
    EXPECT_EQ(manager->state(AssistantConnectorProvider::outlookCalendar).status, Status::connecting);
    // Google Calendar is not in the reply at all, and its text differs from that of a tool with an
    // unknown status.
    EXPECT_EQ(manager->state(AssistantConnectorProvider::googleCalendar).detail, QStringLiteral("Disconnected"));

    // With no replies left the check fails. The detail then says so, but the need to reconnect
    // found earlier is kept and not cleared by a failed check.
    statuses.clear();
    EXPECT_FALSE(test::finishOn(time, manager->refreshStatesFromCloud()));
    EXPECT_EQ(manager->state(AssistantConnectorProvider::notion).detail, QStringLiteral("Connection check failed"));
    EXPECT_TRUE(manager->state(AssistantConnectorProvider::notion).needsReauth);
}

TEST_F(CloudConnectorFixture, AnotherAccountStartsFromTheDefaultStates)
{
    statuses = {{cloud(QStringLiteral("slack"), QStringLiteral("connected"), QStringLiteral("Team A"))}};
    test::finishOn(time, manager->refreshStatesFromCloud());
    EXPECT_EQ(manager->state(AssistantConnectorProvider::slack).detail, QStringLiteral("Connected as Team A"));
    // Set before the switch, so that a check made for the new account finds no links and cannot
    // bring back the first account's.
    statuses = {{}};
    scope.transition(QUuid::createUuid());
    time.settle();
    EXPECT_EQ(manager->state(AssistantConnectorProvider::slack).status, Status::disconnected);
    // The label has to go along with the status, or the second account would see the name of the
    // first one's team.
    EXPECT_EQ(manager->state(AssistantConnectorProvider::slack).providerAccountLabel, std::nullopt);
}

}  // namespace
}  // namespace ploxen
