#include "agent/AgentLoopbackRoutes.h"

namespace ploxen {

namespace {

struct LoopbackConnectorProvider {
    QString raw;
    QString displayName;
    QStringList actions;
    QString writeAction;
    QString confirmationTool;  // the tool of the card the user confirms a write on
};

const QList<LoopbackConnectorProvider>& loopbackConnectorProviders()
{
    static const QStringList calendarActions{QStringLiteral("calendar.listEvents"), QStringLiteral("calendar.searchEvents"),
                                             QStringLiteral("calendar.findFreeSlots"), QStringLiteral("calendar.createEvent")};
    static const QList<LoopbackConnectorProvider> providers{
        {QStringLiteral("googleCalendar"), QStringLiteral("Google Calendar"), calendarActions, QStringLiteral("calendar.createEvent"),
         QStringLiteral("connector_calendar_create_event")},
        {QStringLiteral("outlookCalendar"), QStringLiteral("Outlook Calendar"), calendarActions, QStringLiteral("calendar.createEvent"),
         QStringLiteral("connector_calendar_create_event")},
        {QStringLiteral("notion"), QStringLiteral("Notion"),
         {QStringLiteral("notion.search"), QStringLiteral("notion.read"), QStringLiteral("notion.createPage")},
         QStringLiteral("notion.createPage"), QStringLiteral("connector_notion_create_page")},
        {QStringLiteral("slack"), QStringLiteral("Slack"),
         {QStringLiteral("slack.listChannels"), QStringLiteral("slack.searchMessages"), QStringLiteral("slack.readThread"),
          QStringLiteral("slack.sendMessage")},
         QStringLiteral("slack.sendMessage"), QStringLiteral("connector_slack_send_message")},
    };
    return providers;
}

const LoopbackConnectorProvider* loopbackConnectorProvider(const QJsonValue& value)
{
    if (!value.isString())
        return nullptr;
    for (const LoopbackConnectorProvider& provider : loopbackConnectorProviders()) {
        if (provider.raw == value.toString())
            return &provider;
    }
    return nullptr;
}

}  // namespace

AgentLoopbackResponse AgentLoopbackRoutes::connectorSession(const AgentLoopbackRequest& request) const
{
    if (!loopbackConnectorProvider(request.body.value(QStringLiteral("provider"))))
        return AgentLoopbackResponse::error(400, QStringLiteral("Missing or invalid 'provider'"));
    return unavailable(QStringLiteral("Cloud connector access"));
}

AgentLoopbackResponse AgentLoopbackRoutes::connectorAction(const AgentLoopbackRequest& request) const
{
    const LoopbackConnectorProvider* provider = loopbackConnectorProvider(request.body.value(QStringLiteral("provider")));
    if (!provider)
        return AgentLoopbackResponse::error(400, QStringLiteral("Missing or invalid 'provider'"));
    const std::optional<QString> action = request.bodyText(QStringLiteral("action"));
    if (!action)
        return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'action'"));
    if (!provider->actions.contains(*action))
        return AgentLoopbackResponse::error(400, QStringLiteral("Unsupported connector action for provider"));
    if (*action == provider->writeAction) {
        // A write needs the card the user confirmed for this connector; "confirmed": true from the
        // runtime is not that.
        const QJsonValue id = request.body.value(QStringLiteral("confirmedActionId"));
        if (!userRequests_.confirms(id.isString() ? std::optional<QString>(id.toString()) : std::nullopt, {provider->confirmationTool},
                                    provider->raw))
            return {409,
                    {{QStringLiteral("error"), provider->displayName + QStringLiteral(" needs confirmation before Tuskel can write.")},
                     {QStringLiteral("code"), QStringLiteral("CONNECTOR_CONFIRMATION_REQUIRED")}}};
        QJsonValue key = request.body.value(QStringLiteral("idempotencyKey"));
        if (!key.isString())
            key = request.body.value(QStringLiteral("idempotency_key"));
        if (!key.isString() || key.toString().trimmed().isEmpty())
            return {400,
                    {{QStringLiteral("error"), QStringLiteral("Tuskel could not prepare a safe retry key for this write.")},
                     {QStringLiteral("code"), QStringLiteral("CONNECTOR_IDEMPOTENCY_REQUIRED")}}};
    }
    return unavailable(QStringLiteral("Cloud connector access"));
}

}  // namespace ploxen
