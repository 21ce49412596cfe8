/*
 * Checks how the connections page turns connector states into card texts and button presses into
 * connector calls. The fake manager logs each call and stores its callback without running it, so
 * a test plays the backend by invoking stored callbacks in whatever order it wants. States are set
 * by hand in the fake's map; a finished callback changes the page's message but not the state. The
 * status rules are also tested on their own, without a page.
 */
#include "ui/settings/ConnectionsSettingsModel.h"

#include <gtest/gtest.h>

#include <map>

namespace ploxen {
namespace {

using ConnectorStatus = AssistantConnectorState::Status;

// Connectors whose calls answer when the test says so, in any order.
class ConnectionsPageConnectors final : public ConnectorManager {
public:
    // Filled directly by the tests; the fake's own calls never change it, so a slack set to
    // connected stays connected after a disconnect.
    std::map<AssistantConnectorProvider, AssistantConnectorState> states;
    QStringList calls;
    // Keyed by verb and provider id, such as "test slack". Repeating the same call replaces the
    // earlier callback, which can then no longer be fired.
    std::map<QString, Sentence> pending;
    // Keyed by provider id alone, since only connecting has this second, earlier callback.
    std::map<QString, Sentence> opening;

    // A provider without an entry reads as a default-constructed state, which the page shows with
    // a Connect button.
    AssistantConnectorState state(AssistantConnectorProvider provider) const override
    {
        const auto found = states.find(provider);
        return found != states.end() ? found->second : AssistantConnectorState{};
    }
    void refreshStatesFromStorage() override { calls << QStringLiteral("refresh"); }
    // The two callbacks are kept apart so a test can announce the sign-in page first and deliver
    // the outcome later.
    void connectProvider(AssistantConnectorProvider p, Sentence done, Sentence opened) override
    {
        record(QStringLiteral("connect"), p, std::move(done));
        opening[AssistantConnectorProviders::id(p)] = std::move(opened);
    }
    void testConnection(AssistantConnectorProvider p, Sentence done) override { record(QStringLiteral("test"), p, std::move(done)); }
    void disconnectConfirmed(AssistantConnectorProvider p, Sentence done) override { record(QStringLiteral("disconnect"), p, std::move(done)); }

private:
    // Logs the call and parks its callback under the same text. Nothing is answered here, so every
    // call stays open until a test fires it.
    void record(const QString& what, AssistantConnectorProvider p, Sentence done)
    {
        const QString call = what + QLatin1Char(' ') + AssistantConnectorProviders::id(p);
        calls << call;
        pending[call] = std::move(done);
    }
};

// With the defaults the state carries no detail and no need to sign in again, so a case spells out
// only what sets it apart.
AssistantConnectorState stateOf(ConnectorStatus status, bool needsReauth = false, const char* detail = "")
{
    AssistantConnectorState state;
    state.status = status;
    state.needsReauth = needsReauth;
    state.detail = QString::fromUtf8(detail);
    return state;
}

// For an unavailable connector the order of the checks shows: needsReauth wins even when the
// detail is "Sign in to connect", then that sentence gives "Not connected", and anything else
// needs attention. The sentence is matched without regard to case or surrounding whitespace, as
// the variant with a leading space and a newline shows.
TEST(ConnectionsSettingsRules, StatusLineAndButtonFollowTheConnectorsState)
{
    using R = ConnectionsSettingsRules::StatusLine;
    const struct {
        AssistantConnectorState state;
        R line;
        const char* primary;
    } cases[] = {
        {stateOf(ConnectorStatus::disconnected), {"Not connected", "muted"}, "Connect"},
        {stateOf(ConnectorStatus::connecting), {"Finish sign-in", "blue"}, "Connect"},
        {stateOf(ConnectorStatus::connected), {"Connected", "green"}, "Disconnect"},
        {stateOf(ConnectorStatus::unavailable, true), {"Reconnect", "orange"}, "Reconnect"},
        {stateOf(ConnectorStatus::unavailable), {"Needs attention", "orange"}, "Connect"},
        // Signed out is no fault: the card says not connected.
        {stateOf(ConnectorStatus::unavailable, false, "Sign in to connect"), {"Not connected", "muted"}, "Connect"},
        {stateOf(ConnectorStatus::unavailable, false, " sign in to connect\n"), {"Not connected", "muted"}, "Connect"},
        {stateOf(ConnectorStatus::unavailable, true, "Sign in to connect"), {"Reconnect", "orange"}, "Reconnect"},
        {stateOf(ConnectorStatus::unavailable, false, "Connection check failed"), {"Needs attention", "orange"}, "Connect"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConnectionsSettingsRules::statusLine(c.state), c.line) << c.primary;
        EXPECT_EQ(ConnectionsSettingsRules::primaryButton(c.state), QString::fromLatin1(c.primary));
    }
}

// Without a backend the page still lists one card per provider, but with an empty primary text, so
// there is no button to press. The fake manager with no states set is the contrast: its first card
// does offer Connect.
TEST(ConnectionsSettingsModel, WithoutAConnectorBackendNothingIsConnectedAndNothingIsOffered)
{
    UnavailableConnectorManager connectors;
    ConnectionsSettingsModel page(connectors);
    EXPECT_FALSE(page.available());
    const QVariantList cards = page.cards();
    ASSERT_EQ(cards.size(), AssistantConnectorProviders::allCases().size());
    for (const QVariant& card : cards) {
        const QVariantMap c = card.toMap();
        EXPECT_EQ(c.value(QStringLiteral("status")).toString(), QStringLiteral("Not connected")) << c.value(QStringLiteral("id")).toString().toStdString();
        EXPECT_EQ(c.value(QStringLiteral("primary")).toString(), QString());
    }

    ConnectionsPageConnectors real;
    ConnectionsSettingsModel offered(real);
    EXPECT_TRUE(offered.available());
    EXPECT_EQ(offered.cards().first().toMap().value(QStringLiteral("primary")).toString(), QStringLiteral("Connect"));
}

// Signed out, every card reads "Not connected" with the manager's reason under it; a real failure
// keeps its orange status and its own detail.
TEST(ConnectionsSettingsModel, SignedOutCardsSayNotConnectedAndWhy)
{
    ConnectionsPageConnectors connectors;
    for (const AssistantConnectorProvider provider : AssistantConnectorProviders::allCases())
        connectors.states[provider] = stateOf(ConnectorStatus::unavailable, false, "Sign in to connect");
    // Has to follow the loop, which would otherwise overwrite slack with the signed-out state.
    connectors.states[AssistantConnectorProvider::slack] = stateOf(ConnectorStatus::unavailable, false, "Connection failed");
    ConnectionsSettingsModel page(connectors);
    for (const QVariant& card : page.cards()) {
        const QVariantMap c = card.toMap();
        const bool failed = c.value(QStringLiteral("id")).toString() == QStringLiteral("slack");
        EXPECT_EQ(c.value(QStringLiteral("status")).toString(), failed ? QStringLiteral("Needs attention") : QStringLiteral("Not connected"));
        EXPECT_EQ(c.value(QStringLiteral("statusTone")).toString(), failed ? QStringLiteral("orange") : QStringLiteral("muted"));
        EXPECT_EQ(c.value(QStringLiteral("detail")).toString(),
                  failed ? QStringLiteral("Connection failed") : QStringLiteral("Sign in to connect"));
        // Both kinds of card offer the same button; only status, tone and detail tell them apart.
        EXPECT_EQ(c.value(QStringLiteral("primary")).toString(), QStringLiteral("Connect"));
    }
}

TEST(ConnectionsSettingsModel, ADisconnectionWaitsForConfirmationAndTheLastFinishedCallIsSaid)
{
    ConnectionsPageConnectors connectors;
    connectors.states[AssistantConnectorProvider::slack] = stateOf(ConnectorStatus::connected);
    connectors.states[AssistantConnectorProvider::notion] = stateOf(ConnectorStatus::connected);
    ConnectionsSettingsModel page(connectors);
    // Appearing re-reads the stored states once; the later size check counts on this being the
    // only logged call.
    page.appear();
    EXPECT_EQ(connectors.calls, QStringList{QStringLiteral("refresh")});

    // Slack is connected, so its primary button means disconnect. That only raises the question;
    // the manager hears of it after confirmDisconnect().
    page.primary(QStringLiteral("slack"));
    EXPECT_TRUE(page.disconnectPending());
    EXPECT_EQ(page.pendingDisconnectTitle(), QStringLiteral("Disconnect Slack?"));
    page.cancelDisconnect();
    EXPECT_EQ(connectors.calls.size(), 1);  // nothing sent
    // With no disconnection pending there is no provider to name, so the title falls back to
    // "tool".
    EXPECT_EQ(page.pendingDisconnectTitle(), QStringLiteral("Disconnect tool?"));

    // Two tests: the one that finishes last is said, whichever was pressed last.
    page.test(QStringLiteral("slack"));
    page.test(QStringLiteral("notion"));
    // at() throws when the page never made the call, so a missing call fails the test instead of
    // inserting an empty callback. Notion was pressed last but finishes first, which leaves
    // Slack's sentence standing.
    connectors.pending.at(QStringLiteral("test notion"))(QStringLiteral("Notion test passed."));
    connectors.pending.at(QStringLiteral("test slack"))(QStringLiteral("Slack test passed."));
    EXPECT_EQ(page.message(), QStringLiteral("Slack test passed."));

    // Asks again from the start, because cancelling dropped the earlier question.
    page.primary(QStringLiteral("slack"));
    page.confirmDisconnect();
    EXPECT_FALSE(page.disconnectPending());  // dismissed before the backend answers
    EXPECT_TRUE(connectors.calls.contains(QStringLiteral("disconnect slack")));
    // The empty sentence still counts as an answer: it replaces "Slack test passed." rather than
    // leaving it on the page.
    connectors.pending.at(QStringLiteral("disconnect slack"))(QString());
    EXPECT_EQ(page.message(), QString());  // an empty sentence shows no line
}

// Connect says at once that the sign-in page went to the browser, long before the connection is
// known; the way it ended replaces that when it comes.
TEST(ConnectionsSettingsModel, ConnectSaysAtOnceThatTheSignInPageOpenedInTheBrowser)
{
    ConnectionsPageConnectors connectors;
    ConnectionsSettingsModel page(connectors);
    // No state is set for this provider, so its primary button connects, and without a
    // confirmation.
    page.primary(QStringLiteral("googleCalendar"));
    // Stops before the next line would call a callback that is not there.
    ASSERT_TRUE(connectors.opening.at(QStringLiteral("googleCalendar")));
    connectors.opening.at(QStringLiteral("googleCalendar"))(QStringLiteral("Google Calendar sign-in opened in your browser."));
    EXPECT_EQ(page.message(), QStringLiteral("Google Calendar sign-in opened in your browser."));
    // The connect callback is still usable after the opening one has fired; the two are
    // independent.
    connectors.pending.at(QStringLiteral("connect googleCalendar"))(QStringLiteral("Google Calendar connected."));
    EXPECT_EQ(page.message(), QStringLiteral("Google Calendar connected."));
}

// The manager outlives the page and still holds the callback the page gave it. Firing it after the
// page is destroyed must not reach the old page, and the new page on the same manager must not
// pick the sentence up.
TEST(ConnectionsSettingsModel, ASentenceArrivingAfterThePageWentIsNotShownOnTheNextVisit)
{
    ConnectionsPageConnectors connectors;
    // Held by pointer so the page can be destroyed in the middle of the test while its call is
    // still open.
    auto firstVisit = std::make_unique<ConnectionsSettingsModel>(connectors);
    firstVisit->primary(QStringLiteral("googleCalendar"));
    firstVisit.reset();
    ConnectionsSettingsModel nextVisit(connectors);
    connectors.pending.at(QStringLiteral("connect googleCalendar"))(QStringLiteral("Google Calendar connected."));
    EXPECT_EQ(nextVisit.message(), QString());
}

}  // namespace
}  // namespace ploxen
