/*
 * Answers the loopback API's connector requests: it checks the JSON body against a fixed table of
 * providers, passes the work to the operations in `ops_`, and shapes the outcome into a status and
 * a JSON body. The two handlers that take a request look the provider up first, so an unknown one
 * is refused before any operation is reached. A write has to pass two more gates, a confirmation
 * known to `userRequests_` and a retry key, while a read goes straight on. Failed actions are
 * reduced to one of a few codes, and the code alone decides the status and wording sent back.
 */
#include "agent/AgentLoopbackRoutes.h"

namespace ploxen {

namespace {

// One row of the provider table. `raw` is the exact name a request must send; `writeAction` must
// also appear in `actions`, since an action is looked up there before it is compared with the
// write.
struct LoopbackConnectorProvider {
    QString raw;
    QString displayName;
    QStringList actions;
    QString writeAction;
    QString confirmationTool;  // the tool of the card the user confirms a write on
};

// The table is built once, on the first call, and lives until the program ends. Pointers to its
// rows therefore stay valid across a `co_await`.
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

// Null for a missing value, one that is not a string, or an unknown name. The match is exact and
// case-sensitive: "notion" finds a row, "Notion" does not.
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

// The order of the tests is the precedence: a description with "Sign in" gives
// CONNECTOR_AUTH_REQUIRED even when `needsReauth` is set, and the flag counts only when neither
// phrase is found. Lower-casing first makes the phrases match in any case.
QString AgentLoopbackRoutes::connectorErrorCode(const AgentLoopbackConnectorFailure& failure)
{
    const QString lower = failure.description.toLower();
    if (lower.contains(QLatin1String("sign in")))
        return QStringLiteral("CONNECTOR_AUTH_REQUIRED");
    if (lower.contains(QLatin1String("connector_idempotency_required")) || lower.contains(QLatin1String("idempotency")))
        return QStringLiteral("CONNECTOR_IDEMPOTENCY_REQUIRED");
    // Whether the link lapsed is the connector manager's reading (the status, then whole marker
    // words), so a number such as 14010 in a body is no lapsed link.
    if (failure.needsReauth)
        return QStringLiteral("CONNECTOR_REAUTH_REQUIRED");
    return QStringLiteral("CONNECTOR_PROVIDER_ERROR");
}

// A failed refresh still answers 200, with the items that were returned; the caller has to read
// `success` and `code` to notice it.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::connectorsStatus() const
{
    if (!ops_.connectorStatus)
        co_return unavailable(QStringLiteral("Cloud connector access"));
    const AgentLoopbackConnectorStatus status = co_await ops_.connectorStatus();
    QJsonObject body{{QStringLiteral("success"), status.refreshed},
                     {QStringLiteral("refreshSucceeded"), status.refreshed},
                     {QStringLiteral("connectors"), status.items}};
    if (status.refreshed) {
        body.insert(QStringLiteral("message"), QStringLiteral("Connections checked."));
        body.insert(QStringLiteral("code"), QJsonValue::Null);
        co_return AgentLoopbackResponse{200, body};
    }
    // Items whose `detail` is absent or not a string are skipped. With none left the joined text
    // is empty, and the answer falls to CONNECTOR_STATUS_UNAVAILABLE.
    QStringList details;
    for (const QJsonValue& item : status.items) {
        const QJsonValue detail = item[QStringLiteral("detail")];
        if (detail.isString())
            details.append(detail.toString());
    }
    const bool signIn = details.join(QLatin1Char(' ')).toLower().contains(QLatin1String("sign in"));
    body.insert(QStringLiteral("code"), signIn ? QStringLiteral("CONNECTOR_AUTH_REQUIRED") : QStringLiteral("CONNECTOR_STATUS_UNAVAILABLE"));
    body.insert(QStringLiteral("message"),
                signIn ? QStringLiteral("Sign in to connect your tools.") : QStringLiteral("Connection check failed. Open Connections and try again."));
    co_return AgentLoopbackResponse{200, body};
}

// The request is taken by value so that it lives in the coroutine's own frame while this is
// suspended.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::connectorSession(AgentLoopbackRequest request) const
{
    const LoopbackConnectorProvider* provider = loopbackConnectorProvider(request.body.value(QStringLiteral("provider")));
    if (!provider)
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing or invalid 'provider'"));
    if (!ops_.connectorSession)
        co_return unavailable(QStringLiteral("Cloud connector access"));
    const QString raw = provider->raw;
    const QString displayName = provider->displayName;
    // A connect that did not succeed is answered with 200 as well; `success`, `message` and `code`
    // carry the outcome, and `code` is null when the result has none.
    const ConnectorConnectResult result = co_await ops_.connectorSession(raw);
    co_return AgentLoopbackResponse{200,
                                    {{QStringLiteral("success"), result.success},
                                     {QStringLiteral("provider"), raw},
                                     {QStringLiteral("displayName"), displayName},
                                     {QStringLiteral("message"), result.message},
                                     {QStringLiteral("code"), result.code ? QJsonValue(*result.code) : QJsonValue(QJsonValue::Null)}}};
}

// The checks run from the request's shape to the user's consent and only then to whether the
// operation is available. An unconfirmed write thus gets 409 even where no connector operation is
// set.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::connectorAction(AgentLoopbackRequest request) const
{
    const LoopbackConnectorProvider* provider = loopbackConnectorProvider(request.body.value(QStringLiteral("provider")));
    if (!provider)
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing or invalid 'provider'"));
    const std::optional<QString> action = request.bodyText(QStringLiteral("action"));
    if (!action)
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Missing 'action'"));
    // Actions are allowed per provider: "slack.sendMessage" sent with provider "notion" ends here
    // with 400.
    if (!provider->actions.contains(*action))
        co_return AgentLoopbackResponse::error(400, QStringLiteral("Unsupported connector action for provider"));
    // A missing `input`, or one that is not an object, becomes an empty object and is not refused.
    QJsonObject input = request.body.value(QStringLiteral("input")).toObject();
    // These names are control fields of the outer body. Dropping them from `input` keeps a nested
    // "confirmed" or "provider" from reaching the operation beside the values settled here.
    for (const char* key : {"provider", "confirmed", "confirmedActionId"})
        input.remove(QString::fromLatin1(key));
    // The second spelling is tried only when the first is not a string. An empty "idempotencyKey"
    // is a string, so it hides a filled "idempotency_key", and a write then fails the key check
    // below.
    QJsonValue keyValue = request.body.value(QStringLiteral("idempotencyKey"));
    if (!keyValue.isString())
        keyValue = request.body.value(QStringLiteral("idempotency_key"));
    // Trimming turns " a1 " into "a1" and a key of blanks into an empty one, which a write treats
    // as missing. A read passes on whatever results, including no key.
    const std::optional<QString> key = keyValue.isString() ? std::optional<QString>(keyValue.toString().trimmed()) : std::nullopt;
    const QJsonValue confirmedValue = request.body.value(QStringLiteral("confirmed"));
    // Accepts true or the number 1; "true" as text, 2 or a missing field count as false. The value
    // matters for reads only, as a write that gets through overwrites it.
    bool confirmed = confirmedValue.isBool() ? confirmedValue.toBool() : confirmedValue.isDouble() && confirmedValue.toDouble() == 1;
    const bool write = *action == provider->writeAction;
    if (write) {
        // A write needs the card the user confirmed for this connector; "confirmed": true from the
        // runtime is not that.
        const QJsonValue id = request.body.value(QStringLiteral("confirmedActionId"));
        // Both calendars share one confirmation tool, so the provider's raw name is passed too, to
        // tell a Google Calendar card from an Outlook one. An id that is not a string is passed as
        // no id.
        if (!userRequests_.confirms(id.isString() ? std::optional<QString>(id.toString()) : std::nullopt, {provider->confirmationTool},
                                    provider->raw))
            co_return AgentLoopbackResponse{
                409,
                {{QStringLiteral("error"), provider->displayName + QStringLiteral(" needs confirmation before Ploxen can write.")},
                 {QStringLiteral("code"), QStringLiteral("CONNECTOR_CONFIRMATION_REQUIRED")}}};
        if (!key || key->isEmpty())
            co_return AgentLoopbackResponse{
                400,
                {{QStringLiteral("error"), QStringLiteral("Ploxen could not prepare a safe retry key for this write.")},
                 {QStringLiteral("code"), QStringLiteral("CONNECTOR_IDEMPOTENCY_REQUIRED")}}};
        // The user's click on the card is the confirmation the backend is told of.
        confirmed = true;
    }
    if (!ops_.connectorAction)
        co_return unavailable(QStringLiteral("Cloud connector access"));
    const QString displayName = provider->displayName;
    const Result<QJsonObject, AgentLoopbackConnectorFailure> result =
        co_await ops_.connectorAction(provider->raw, *action, std::move(input), key, confirmed);
    // On success the operation's object is the whole body, with nothing added.
    if (result)
        co_return AgentLoopbackResponse{200, result.value()};
    const QString code = connectorErrorCode(result.error());
    // The failure's own text never reaches the runtime.
    int status = 502;
    // The 502 and this text stand for any code not matched below, which leaves
    // CONNECTOR_PROVIDER_ERROR.
    QString error = displayName + QStringLiteral(" could not complete that request. Try again in a moment.");
    if (code == QLatin1String("CONNECTOR_AUTH_REQUIRED")) {
        status = 401;
        error = QStringLiteral("Sign in to Ploxen, then open Connections to connect your tools.");
    } else if (code == QLatin1String("CONNECTOR_IDEMPOTENCY_REQUIRED")) {
        // Same status, text and code as the local key check above, so the caller sees one answer
        // whichever side missed the key.
        status = 400;
        error = QStringLiteral("Ploxen could not prepare a safe retry key for this write.");
    } else if (code == QLatin1String("CONNECTOR_REAUTH_REQUIRED")) {
        // An unconfirmed write also answers 409, so a caller must tell the two apart by `code`,
        // not by status.
        status = 409;
        error = displayName + QStringLiteral(" is not connected. Reconnect it in Ploxen Connections.");
    }
    co_return AgentLoopbackResponse{status, {{QStringLiteral("error"), error}, {QStringLiteral("code"), code}}};
}

}  // namespace ploxen
