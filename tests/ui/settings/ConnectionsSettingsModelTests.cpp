#include "ui/settings/ConnectionsSettingsModel.h"

#include <gtest/gtest.h>

#include <map>

namespace ploxen {
namespace {

using ConnectorStatus = AssistantConnectorState::Status;

// Connectors whose calls answer when the test says so, in any order.
class FakeConnectors final : public ConnectorManager {
public:
    std::map<AssistantConnectorProvider, AssistantConnectorState> states;
    QStringList calls;
    std::map<QString, Sentence> pending;

    AssistantConnectorState state(AssistantConnectorProvider provider) const override
    {
        const auto found = states.find(provider);
        return found != states.end() ? found->second : AssistantConnectorState{};
    }
    void refreshStatesFromStorage() override { calls << QStringLiteral("refresh"); }
    void connectProvider(AssistantConnectorProvider p, Sentence done) override { record(QStringLiteral("connect"), p, std::move(done)); }
    void testConnection(AssistantConnectorProvider p, Sentence done) override { record(QStringLiteral("test"), p, std::move(done)); }
    void disconnectConfirmed(AssistantConnectorProvider p, Sentence done) override { record(QStringLiteral("disconnect"), p, std::move(done)); }

private:
    void record(const QString& what, AssistantConnectorProvider p, Sentence done)
    {
        const QString call = what + QLatin1Char(' ') + AssistantConnectorProviders::id(p);
        calls << call;
        pending[call] = std::move(done);
    }
};

AssistantConnectorState stateOf(ConnectorStatus status, bool needsReauth = false)
{
    AssistantConnectorState state;
    state.status = status;
    state.needsReauth = needsReauth;
    return state;
}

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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConnectionsSettingsRules::statusLine(c.state), c.line) << c.primary;
        EXPECT_EQ(ConnectionsSettingsRules::primaryButton(c.state), QString::fromLatin1(c.primary));
    }
}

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

    FakeConnectors real;
    ConnectionsSettingsModel offered(real);
    EXPECT_TRUE(offered.available());
    EXPECT_EQ(offered.cards().first().toMap().value(QStringLiteral("primary")).toString(), QStringLiteral("Connect"));
}

TEST(ConnectionsSettingsModel, ADisconnectionWaitsForConfirmationAndTheLastFinishedCallIsSaid)
{
    FakeConnectors connectors;
    connectors.states[AssistantConnectorProvider::slack] = stateOf(ConnectorStatus::connected);
    connectors.states[AssistantConnectorProvider::notion] = stateOf(ConnectorStatus::connected);
    ConnectionsSettingsModel page(connectors);
    page.appear();
    EXPECT_EQ(connectors.calls, QStringList{QStringLiteral("refresh")});

    page.primary(QStringLiteral("slack"));
    EXPECT_TRUE(page.disconnectPending());
    EXPECT_EQ(page.pendingDisconnectTitle(), QStringLiteral("Disconnect Slack?"));
    page.cancelDisconnect();
    EXPECT_EQ(connectors.calls.size(), 1);  // nothing sent
    EXPECT_EQ(page.pendingDisconnectTitle(), QStringLiteral("Disconnect tool?"));

    // Two tests: the one that finishes last is said, whichever was pressed last.
    page.test(QStringLiteral("slack"));
    page.test(QStringLiteral("notion"));
    connectors.pending.at(QStringLiteral("test notion"))(QStringLiteral("Notion test passed."));
    connectors.pending.at(QStringLiteral("test slack"))(QStringLiteral("Slack test passed."));
    EXPECT_EQ(page.message(), QStringLiteral("Slack test passed."));

    page.primary(QStringLiteral("slack"));
    page.confirmDisconnect();
    EXPECT_FALSE(page.disconnectPending());  // dismissed before the backend answers
    EXPECT_TRUE(connectors.calls.contains(QStringLiteral("disconnect slack")));
    connectors.pending.at(QStringLiteral("disconnect slack"))(QString());
    EXPECT_EQ(page.message(), QString());  // an empty sentence shows no line
}

TEST(ConnectionsSettingsModel, ASentenceArrivingAfterThePageWentIsNotShownOnTheNextVisit)
{
    FakeConnectors connectors;
    auto firstVisit = std::make_unique<ConnectionsSettingsModel>(connectors);
    firstVisit->primary(QStringLiteral("googleCalendar"));
    firstVisit.reset();
    ConnectionsSettingsModel nextVisit(connectors);
    connectors.pending.at(QStringLiteral("connect googleCalendar"))(QStringLiteral("Google Calendar connected."));
    EXPECT_EQ(nextVisit.message(), QString());
}

}  // namespace
}  // namespace ploxen
