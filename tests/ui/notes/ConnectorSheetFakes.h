/*
 * Builds a set of connector operations whose closures take their answers from plain fields, so a
 * test scripts an outcome by setting a field before the call that reads it. Each closure that
 * takes a callback runs it before returning, so no event loop is needed to get the answer.
 * Requests are kept in order as short readable strings, while the connection check and the poll
 * after sign-in leave no entry.
 */
#pragma once

// The connector manager's calls as the connector sheets' tests script them: they answer at once
// and record what was sent.

#include "assistant/ConnectorManager.h"
#include "ui/notes/NoteConnectorActionSheetModel.h"

#include <QSet>

namespace ploxen::test {

// Scripted connector calls that answer at once and record what was sent.
struct FakeConnectors {
    QSet<AssistantConnectorProvider> connected;
    // In each option the first string is the id to choose by, the second the text shown and the
    // last the value sent: choosing "p1" shows "Projects" and sends "page-1".
    std::optional<QList<ConnectorPickerOption>> notionOptions = QList<ConnectorPickerOption>{
        {QStringLiteral("p1"), QStringLiteral("Projects"), QStringLiteral("Page"), QStringLiteral("page-1")},
        {QStringLiteral("p2"), QStringLiteral("Inbox"), QStringLiteral("Database"), QStringLiteral("db-2")}};
    ConnectorConnectResult connect{true, {}, std::nullopt};
    // Decides the poll's answer and whether the provider joins the connected set.
    bool connectsAfterSignIn = true;
    ConnectorDeliveryResult delivery{ConnectorDeliveryResult::Kind::delivered, QStringLiteral("Notion note created.")};
    QStringList calls;

    // The closures capture this object, so it must stay alive and in place for as long as a sheet
    // uses them.
    NoteConnectorActionSheetModel::Operations operations()
    {
        NoteConnectorActionSheetModel::Operations ops;
        ops.isConnected = [this](AssistantConnectorProvider p) { return connected.contains(p); };
        ops.refreshStatesFromCloud = [this](NoteConnectorActionSheetModel::Done<bool> done) {
            calls << QStringLiteral("refresh");
            done(true);
        };
        ops.connectResult = [this](AssistantConnectorProvider p, NoteConnectorActionSheetModel::Done<ConnectorConnectResult> done) {
            calls << QStringLiteral("connect ") + AssistantConnectorProviders::id(p);
            done(connect);
        };
        ops.pollConnectionAfterBrowserAuth = [this](AssistantConnectorProvider p, NoteConnectorActionSheetModel::Done<bool> done) {
            // The provider is added before the callback runs, so a connection check made from
            // inside the callback already sees it.
            if (connectsAfterSignIn)
                connected.insert(p);
            done(connectsAfterSignIn);
        };
        ops.searchNotionDestinations = [this](QString query, int limit, NoteConnectorActionSheetModel::Done<std::optional<QList<ConnectorPickerOption>>> done) {
            calls << QStringLiteral("notion search '%1' %2").arg(query).arg(limit);
            done(notionOptions);
        };
        ops.listSlackChannels = [this](int limit, NoteConnectorActionSheetModel::Done<std::optional<QList<ConnectorPickerOption>>> done) {
            calls << QStringLiteral("slack channels %1").arg(limit);
            // The list is empty whatever the limit, so Slack tests have to type a channel.
            done(QList<ConnectorPickerOption>{});
        };
        ops.deliverNote = [this](QString title, QString body, QString destination, QString, NoteConnectorActionSheetModel::Done<ConnectorDeliveryResult> done) {
            // The three texts go in with one call, so a "%1" inside a note's text is not taken for
            // a placeholder. The unnamed fourth string is not recorded.
            calls << QStringLiteral("notion '%1' '%2' to %3").arg(title, body, destination);
            done(delivery);
        };
        ops.sendSlackMessage = [this](QString channel, QString text, QString, NoteConnectorActionSheetModel::Done<ConnectorDeliveryResult> done) {
            calls << QStringLiteral("slack '%1' to %2").arg(text, channel);
            done(delivery);
        };
        ops.deliverCalendarEvent = [this](AssistantConnectorProvider p, QString title, QDateTime start, QDateTime end, QString notes, QString, NoteConnectorActionSheetModel::Done<ConnectorDeliveryResult> done) {
            // The length is worked out from both ends: 2700 seconds give 45 min. The start time
            // itself is not recorded.
            calls << QStringLiteral("event %1 '%2' %3 min '%4'").arg(AssistantConnectorProviders::id(p), title).arg(start.secsTo(end) / 60).arg(notes);
            done(delivery);
        };
        return ops;
    }
};

}  // namespace ploxen::test
