/*
 * Turns connector states and one backend action call into status wording, capabilities, freshness
 * scores, picker options and deliveries. The data comes from the virtual state(),
 * knowledgeEntries() and performConnectorAction(); the base versions of the backend calls only
 * report that the service cannot be reached, and CloudConnectorManager replaces them. A calendar
 * event, note or Slack message is checked first, then given an input object and an idempotency
 * key, and then handed to deliverWrite(), which records a trace on success only. Those traces feed
 * knowledgeSnapshot() and indexedSourceSnapshots(). UnavailableConnectorManager at the end answers
 * requests with a sentence from the event loop.
 */
#include "assistant/ConnectorManager.h"

#include "platform/Unbound.h"
#include "platform/Log.h"
#include "platform/Regex.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace ploxen {

using Provider = AssistantConnectorProvider;
using Status = AssistantConnectorState::Status;
using Capability = ConnectorCapability;
using namespace AssistantConnectorProviders;

namespace AssistantConnectorProviders {

// A value outside the enumeration gives an invalid QColor, not black, so a caller can tell it
// apart with isValid().
QColor tint(AssistantConnectorProvider provider)
{
    // There is no default branch, so a compiler that checks enum switches can point here when a
    // provider is added; the same holds for the two switches below.
    switch (provider) {
    case AssistantConnectorProvider::googleCalendar: return QColor::fromRgbF(0.2f, 0.52f, 0.98f);
    case AssistantConnectorProvider::outlookCalendar: return QColor::fromRgbF(0.0f, 0.46f, 0.9f);
    case AssistantConnectorProvider::notion: return QColor::fromRgbF(0.2f, 0.2f, 0.2f);
    case AssistantConnectorProvider::slack: return QColor::fromRgbF(0.29f, 0.19f, 0.5f);
    }
    return {};
}

// The symbol name is empty for a value outside the enumeration.
QString fallbackSymbolName(AssistantConnectorProvider provider)
{
    switch (provider) {
    case AssistantConnectorProvider::googleCalendar: return QStringLiteral("calendar.badge.plus");
    case AssistantConnectorProvider::outlookCalendar: return QStringLiteral("envelope.badge");
    case AssistantConnectorProvider::notion: return QStringLiteral("doc.text");
    case AssistantConnectorProvider::slack: return QStringLiteral("bubble.left.and.bubble.right");
    }
    return {};
}

// This table decides what a provider may be used for: capabilityRegistry() and
// connectedProviders() read it, and deliverNote() refuses a provider without notesWrite. Adding a
// capability here therefore opens paths elsewhere and needs a delivery that can serve it.
QList<ConnectorCapability> capabilities(AssistantConnectorProvider provider)
{
    switch (provider) {
    case Provider::googleCalendar:
    case Provider::outlookCalendar: return {Capability::calendarRead, Capability::calendarWrite};
    case Provider::notion: return {Capability::notesRead, Capability::notesWrite};
    case Provider::slack: return {Capability::chatRead, Capability::chatWrite};
    }
    return {};
}

}  // namespace AssistantConnectorProviders

// --- Knowledge entries ---------------------------------------------------------------------------

QJsonObject ConnectorKnowledgeEntry::toJson() const
{
    // fromJson() requires these seven keys with these types, so a key renamed or dropped here
    // makes it reject the entry. The time is stored as a plain number of seconds since the
    // reference date, not as text.
    return QJsonObject{{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
                       {QStringLiteral("provider"), AssistantConnectorProviders::id(provider)},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("snippet"), snippet},
                       {QStringLiteral("timestamp"), timestamp.secondsSinceReferenceDate()},
                       {QStringLiteral("sourceRef"), sourceRef},
                       {QStringLiteral("confidence"), confidence}};
}

// Reads all of an entry or nothing: a missing key, a wrong type, an unreadable id or an unknown
// provider gives none, never a half-filled entry. Additional keys are ignored.
std::optional<ConnectorKnowledgeEntry> ConnectorKnowledgeEntry::fromJson(const QJsonValue& value)
{
    // A value that is not an object becomes an empty object here, so it fails at the first key
    // check and needs no test of its own.
    const QJsonObject o = value.toObject();
    for (const char* key : {"id", "provider", "title", "snippet", "sourceRef"}) {
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    if (!o.value(QStringLiteral("timestamp")).isDouble() || !o.value(QStringLiteral("confidence")).isDouble())
        return std::nullopt;
    const QUuid id = QUuid::fromString(o.value(QStringLiteral("id")).toString());
    const std::optional<Provider> provider = fromId(o.value(QStringLiteral("provider")).toString());
    // QUuid::fromString() reports unreadable text as a null id, so this one test covers malformed
    // ids as well as the null id itself.
    if (id.isNull() || !provider)
        return std::nullopt;
    ConnectorKnowledgeEntry entry;
    entry.id = id;
    entry.provider = *provider;
    entry.title = o.value(QStringLiteral("title")).toString();
    entry.snippet = o.value(QStringLiteral("snippet")).toString();
    entry.timestamp = Date(o.value(QStringLiteral("timestamp")).toDouble());
    entry.sourceRef = o.value(QStringLiteral("sourceRef")).toString();
    entry.confidence = o.value(QStringLiteral("confidence")).toDouble();
    return entry;
}

// --- Manager ---------------------------------------------------------------------------------------

ConnectorManager::ConnectorManager(QObject* parent)
    : QObject(parent), now_([] { return QDateTime::currentDateTimeUtc(); })
{
}

// Defined here rather than in the class so that the destructor has one home in this source file.
ConnectorManager::~ConnectorManager() = default;

// Writes a log entry at each call as well as building the sentence, so it should be called only
// when the sentence is really going to be given as an answer.
QString ConnectorManager::unavailableSentence(Provider provider)
{
    logUnbound(QStringLiteral("cloud connector manager"));
    return displayName(provider) + QStringLiteral(" could not be reached.");
}

// The base has no backend to ask and reports that nothing was refreshed. testConnectionSentence()
// awaits this without looking at the result, so it then works with the states as they are.
QCoro::Task<bool> ConnectorManager::refreshStatesFromCloud()
{
    co_return false;
}

// Fails at once with the sentence for the user and without a value in the last field.
QCoro::Task<ConnectorConnectResult> ConnectorManager::connectResult(Provider provider)
{
    co_return ConnectorConnectResult{false, unavailableSentence(provider), std::nullopt};
}

// Does not wait or poll: it answers from the state as it is at this moment.
QCoro::Task<bool> ConnectorManager::pollConnectionAfterBrowserAuth(Provider provider)
{
    co_return state(provider).isConnected();
}

// Every search, test and delivery here ends in this call. The base version fails each of them,
// whatever the action, with a description that holds none of the markers for a lapsed
// authorisation.
QCoro::Task<ConnectorActionResult> ConnectorManager::performConnectorAction(Provider provider, QString, QJsonObject, std::optional<QString>,
                                                                            bool)
{
    co_return failure(ConnectorActionFailure{unavailableSentence(provider), false});
}

// Built afresh from the states at each call, so it never lags behind them. A provider that is not
// connected has no key at all, rather than an empty list. Each call also writes one log line.
QMap<Provider, QList<ConnectorCapability>> ConnectorManager::capabilityRegistry() const
{
    QMap<Provider, QList<ConnectorCapability>> registry;
    for (const Provider provider : allCases()) {
        if (state(provider).status == Status::connected)
            registry.insert(provider, capabilities(provider));
    }
    QStringList providers;
    QStringList caps;
    for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
        providers.append(id(it.key()));
        for (const ConnectorCapability capability : it.value())
            caps.append(id(it.key()) + QLatin1Char(':') + rawValueOf(capability));
    }
    // Sorting serves the log line only, so that equal sets of capabilities read the same; the
    // returned registry is not touched.
    std::sort(caps.begin(), caps.end());
    Log::write(LogLevel::Info, QStringLiteral("[CONNECTOR_CAPABILITY_RESOLVE] providers=") + providers.join(QLatin1Char(','))
                                   + QStringLiteral(" caps=") + caps.join(QLatin1Char(',')));
    return registry;
}

// The union over the connected providers: with both calendars connected, calendarRead and
// calendarWrite still appear once each. It goes through capabilityRegistry() and so writes its log
// line too.
QSet<ConnectorCapability> ConnectorManager::availableCapabilities() const
{
    QSet<ConnectorCapability> out;
    const auto registry = capabilityRegistry();
    for (const QList<ConnectorCapability>& caps : registry)
        for (const ConnectorCapability capability : caps)
            out.insert(capability);
    return out;
}

// Keeps the order of allCases(), so the result does not depend on which provider was connected
// first. The list is empty when no connected provider has the capability.
QList<Provider> ConnectorManager::connectedProviders(ConnectorCapability capability) const
{
    QList<Provider> out;
    for (const Provider provider : allCases()) {
        if (state(provider).isConnected() && capabilities(provider).contains(capability))
            out.append(provider);
    }
    return out;
}

// The order is fixed, with Google before Outlook, so a caller that takes the first entry gets
// Google whenever both are connected.
QList<Provider> ConnectorManager::connectedCalendarProviders() const
{
    QList<Provider> out;
    for (const Provider provider : {Provider::googleCalendar, Provider::outlookCalendar}) {
        if (state(provider).isConnected())
            out.append(provider);
    }
    return out;
}

namespace {

// Only the unavailable status leaves the switch without a text, since its wording depends on
// needsReauth: "Reconnect" when signing in again is needed, "Needs attention" otherwise.
// userFacingConnectionDetail() compares against this same text to avoid saying it twice.
QString statusText(const AssistantConnectorState& state)
{
    switch (state.status) {
    case Status::disconnected: return QStringLiteral("Not connected");
    case Status::connecting: return QStringLiteral("Finish sign-in");
    case Status::connected: return QStringLiteral("Connected");
    case Status::unavailable: break;
    }
    return state.needsReauth ? QStringLiteral("Reconnect") : QStringLiteral("Needs attention");
}

// The label without technical text of the backend; none for no label.
std::optional<QString> shownLabel(const std::optional<QString>& label)
{
    // The markers are looked for anywhere in the lower-cased label, not as whole words, and one
    // hit hides the whole label instead of cutting the marker out. "Nango user 42" gives none,
    // while " Team A " gives "Team A". A blank label also gives none.
    if (!label)
        return std::nullopt;
    const QString trimmed = label->trimmed();
    const QString lower = trimmed.toLower();
    for (const char* marker : {"nango", "supabase", "oauth", "client id", "redirect uri", "integration id", "secret", "token", "scope"}) {
        if (lower.contains(QLatin1String(marker)))
            return std::nullopt;
    }
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The last sync counts first; the last connection stands in until there has been a sync. None when
// neither is known, which the callers treat as a case of its own.
std::optional<QDateTime> referenceTime(const AssistantConnectorState& state)
{
    return state.lastSyncedAt ? state.lastSyncedAt : state.lastConnectedAt;
}

}  // namespace

QString ConnectorManager::userFacingStatusText(Provider provider) const
{
    return statusText(state(provider));
}

// Prefers the account label of a connected provider. If that label is missing or hidden, the
// state's detail is used, unless it only repeats the status: a connected provider with the detail
// "connected" gives none, so the user does not read the same word twice.
std::optional<QString> ConnectorManager::userFacingConnectionDetail(Provider provider) const
{
    const AssistantConnectorState s = state(provider);
    if (s.isConnected()) {
        if (const auto label = shownLabel(s.providerAccountLabel))
            return QStringLiteral("Connected as ") + *label;
    }
    const QString detail = s.detail.trimmed();
    if (detail.isEmpty() || detail.compare(statusText(s), Qt::CaseInsensitive) == 0
        || detail.compare(QStringLiteral("Disconnected"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return detail;
}

// The wording follows needsReauth alone, not the status, so it also reads as an invitation to
// connect when the provider is already connected; ask for it only when a connection is lacking.
QString ConnectorManager::connectPrompt(Provider provider) const
{
    if (state(provider).needsReauth)
        return displayName(provider) + QStringLiteral(" needs reconnect before Ploxen can use it.");
    return QStringLiteral("Connect ") + displayName(provider) + QStringLiteral(" before Ploxen can use it.");
}

// Only a connected provider can be fresh or stale. Disconnected and connecting both give unknown,
// because neither says anything about the age of the data.
AssistantKnowledgeSyncState ConnectorManager::knowledgeSyncState(Provider provider) const
{
    const AssistantConnectorState s = state(provider);
    switch (s.status) {
    case Status::connected: {
        const std::optional<QDateTime> reference = referenceTime(s);
        // A connected provider without any known time counts as fresh, so a new connection is not
        // shown as stale before its first sync.
        if (!reference)
            return AssistantKnowledgeSyncState::fresh;
        // The limit is seven days (604800 seconds) and is exclusive: exactly seven days is still
        // fresh, one millisecond more is stale. A time in the future gives a negative age and
        // counts as fresh.
        return double(reference->msecsTo(now())) / 1000.0 > 604800.0 ? AssistantKnowledgeSyncState::stale : AssistantKnowledgeSyncState::fresh;
    }
    case Status::unavailable: return AssistantKnowledgeSyncState::unavailable;
    case Status::disconnected:
    case Status::connecting: break;
    }
    return AssistantKnowledgeSyncState::unknown;
}

// With a known time the score falls in a straight line over 14 days, whatever the status: 0 days
// gives 1.0, 7 days gives 0.5. Without one it depends on the sync state: 0.8 for a connected
// provider, 0.1 for an unavailable one and 0.2 for the others.
double ConnectorManager::freshnessScore(Provider provider) const
{
    if (const std::optional<QDateTime> reference = referenceTime(state(provider))) {
        // An age below zero, from a clock set back or a time slightly ahead, is raised to 0 so
        // that the score cannot exceed 1.
        const double days = std::max(0.0, double(reference->msecsTo(now())) / 1000.0 / 86400.0);
        // The floor keeps old data above zero: at 14 days the line reaches 0 and the result is
        // 0.05, as it is for any later day.
        return std::max(0.05, 1.0 - days / 14.0);
    }
    switch (knowledgeSyncState(provider)) {
    case AssistantKnowledgeSyncState::fresh: return 0.8;
    case AssistantKnowledgeSyncState::stale: return 0.35;
    case AssistantKnowledgeSyncState::unavailable: return 0.1;
    default: break;
    }
    return 0.2;
}

// Takes entries from the front of knowledgeEntries() and keeps their order. Freshness and sync
// state are those of the provider now, not of the entry's own age, so entries of one provider
// share them.
QList<AssistantKnowledgeRecord> ConnectorManager::knowledgeSnapshot(int limit) const
{
    QList<AssistantKnowledgeRecord> out;
    // A limit of 0 or less is raised to 1, so a caller cannot ask for an empty snapshot this way;
    // a limit beyond the list gives the whole list.
    for (const ConnectorKnowledgeEntry& entry : knowledgeEntries().mid(0, std::max(1, limit)))
        out.append(AssistantKnowledgeRecord::make(AssistantKnowledgeSourceType::connector, displayName(entry.provider) + QStringLiteral(": ") + entry.title,
                                                  entry.snippet, entry.timestamp, entry.confidence, entry.sourceRef, entry.provider,
                                                  AssistantKnowledgeDomain::connector, freshnessScore(entry.provider),
                                                  knowledgeSyncState(entry.provider)));
    return out;
}

// One snapshot per provider worth showing, the one with the most entries first. The counts come
// from the recorded traces of deliveries, not from what the provider itself holds.
QList<AssistantIndexedSourceSnapshot> ConnectorManager::indexedSourceSnapshots() const
{
    const QList<ConnectorKnowledgeEntry> entries = knowledgeEntries();
    QList<AssistantIndexedSourceSnapshot> out;
    for (const Provider provider : allCases()) {
        const qint64 count = std::count_if(entries.begin(), entries.end(), [&](const ConnectorKnowledgeEntry& e) { return e.provider == provider; });
        const AssistantConnectorState s = state(provider);
        // A provider without entries is left out only while it is disconnected or connecting. A
        // connected or unavailable one stays in with a count of 0, so that its sync state can be
        // seen.
        if (count == 0 && s.status != Status::connected && s.status != Status::unavailable)
            continue;
        AssistantIndexedSourceSnapshot snapshot;
        snapshot.provider = provider;
        snapshot.itemCount = count;
        snapshot.syncState = knowledgeSyncState(provider);
        if (const std::optional<QDateTime> reference = referenceTime(s))
            snapshot.lastSyncedAt = Date::fromDateTime(*reference);
        out.append(snapshot);
    }
    // Equal counts fall back to the display name, so providers with 0 entries each still come in a
    // settled order.
    std::stable_sort(out.begin(), out.end(), [](const AssistantIndexedSourceSnapshot& a, const AssistantIndexedSourceSnapshot& b) {
        if (a.itemCount != b.itemCount)
            return a.itemCount > b.itemCount;
        return displayName(a.provider) < displayName(b.provider);
    });
    return out;
}

// --- Destinations and readiness ------------------------------------------------------------------

namespace {

// A string that is not blank, trimmed; none otherwise.
std::optional<QString> cleanString(const QJsonValue& value)
{
    // Numbers, null and missing keys give none just like blank text, so the callers below can pass
    // any value of a backend answer without testing it first.
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

// Reads a list of rich text fragments as Notion returns them. Each fragment gives its plain_text
// or, without one, its text.content; a fragment with neither adds nothing. A value that is not an
// array counts as an empty list and gives none, so a missing key may be passed in.
std::optional<QString> ConnectorManager::plainText(const QJsonValue& fragments)
{
    QString joined;
    for (const QJsonValue& fragment : fragments.toArray()) {
        const QJsonObject o = fragment.toObject();
        if (const auto plain = cleanString(o.value(QStringLiteral("plain_text"))))
            joined += *plain;
        else if (const auto content = cleanString(o.value(QStringLiteral("text")).toObject().value(QStringLiteral("content"))))
            joined += *content;
    }
    joined = joined.trimmed();
    return joined.isEmpty() ? std::nullopt : std::optional<QString>(joined);
}

// The parameters are taken by value because the coroutine can be suspended at the await, after the
// caller's own strings are gone.
QCoro::Task<ConnectorOptionsResult> ConnectorManager::searchNotionDestinations(QString query, int limit)
{
    // The limit is brought into 1 to 20 before sending: 0 asks for 1 and 50 asks for 20.
    const QJsonObject input{{QStringLiteral("query"), query.trimmed()}, {QStringLiteral("limit"), std::clamp(limit, 1, 20)}};
    const ConnectorActionResult answer = co_await performConnectorAction(Provider::notion, QStringLiteral("notion.search"), input, std::nullopt, false);
    // The failure is passed on with its description and unauthorised mark, so a caller can still
    // put it through actionFailureNeedsReauth() or sanitizedActionFailureMessage().
    if (!answer)
        co_return failure(answer.error());
    QList<ConnectorPickerOption> options;
    // A missing or mistyped "data" or "results" reads as an empty array, so such an answer gives
    // an empty list of options and not a failure.
    for (const QJsonValue& element : answer.value().value(QStringLiteral("data")).toObject().value(QStringLiteral("results")).toArray()) {
        const QJsonObject o = element.toObject();
        const std::optional<QString> optionId = cleanString(o.value(QStringLiteral("id")));
        // An item without an id cannot serve as a destination, so it is skipped and the rest of
        // the list is kept.
        if (!optionId)
            continue;
        const QString kind = cleanString(o.value(QStringLiteral("object"))).value_or(QStringLiteral("page"));
        const bool database = kind == QLatin1String("database");
        // A title may sit directly on the item or inside one of its properties, so the properties
        // are searched only when the first place gives no text.
        std::optional<QString> title = plainText(o.value(QStringLiteral("title")));
        if (!title) {
            const QJsonObject properties = o.value(QStringLiteral("properties")).toObject();
            // Stops at the first property that yields text, under "title" or else under
            // "rich_text". If none does, the option below gets an "Untitled" name that fits its
            // kind.
            for (auto it = properties.begin(); it != properties.end() && !title; ++it) {
                if (!it.value().isObject())
                    continue;
                const QJsonObject property = it.value().toObject();
                title = plainText(property.value(QStringLiteral("title")));
                if (!title)
                    title = plainText(property.value(QStringLiteral("rich_text")));
            }
        }
        options.append(ConnectorPickerOption{*optionId, title.value_or(database ? QStringLiteral("Untitled database") : QStringLiteral("Untitled page")),
                                             database ? QStringLiteral("Database") : QStringLiteral("Page"), *optionId});
    }
    co_return options;
}

// Same course as searchNotionDestinations(), with the limit held to 1 to 100: an unusable answer
// gives an empty list, and a failed action is passed on.
QCoro::Task<ConnectorOptionsResult> ConnectorManager::listSlackChannels(int limit)
{
    const QJsonObject input{{QStringLiteral("limit"), std::clamp(limit, 1, 100)}};
    const ConnectorActionResult answer = co_await performConnectorAction(Provider::slack, QStringLiteral("slack.listChannels"), input, std::nullopt, false);
    if (!answer)
        co_return failure(answer.error());
    QList<ConnectorPickerOption> options;
    for (const QJsonValue& element : answer.value().value(QStringLiteral("data")).toObject().value(QStringLiteral("channels")).toArray()) {
        const QJsonObject o = element.toObject();
        const std::optional<QString> channelId = cleanString(o.value(QStringLiteral("id")));
        std::optional<QString> name = cleanString(o.value(QStringLiteral("name")));
        if (!name)
            name = cleanString(o.value(QStringLiteral("name_normalized")));
        // Both are needed: the id to send to and the name to show. A channel lacking either is
        // skipped, so no option reads as a bare "#".
        if (!channelId || !name)
            continue;
        const bool isPrivate = o.value(QStringLiteral("is_private")).isBool() && o.value(QStringLiteral("is_private")).toBool();
        options.append(ConnectorPickerOption{*channelId, QStringLiteral("#") + *name,
                                             isPrivate ? QStringLiteral("Private channel") : QStringLiteral("Channel"), *channelId});
    }
    co_return options;
}

// Converting to UTC first makes the text independent of the time zone of the date passed in: 10:00
// at UTC+1 on 1 March 2025 becomes "2025-03-01T09:00:00.000Z". Idempotency keys are built from
// this text, so changing its form changes the keys.
QString ConnectorManager::isoDate(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

// Picks a reading action for each provider, so a test leaves nothing behind in the user's account.
// None of them is listed in actionRequiresConfirmation().
ConnectorReadinessTestRequest ConnectorManager::readinessTestRequest(Provider provider, const QDateTime& now)
{
    switch (provider) {
    case Provider::googleCalendar:
    case Provider::outlookCalendar:
        // The window runs from now to 86400 seconds later, which is one day, and one event is
        // enough.
        return {QStringLiteral("calendar.listEvents"),
                {{QStringLiteral("timeMin"), isoDate(now)}, {QStringLiteral("timeMax"), isoDate(now.addSecs(86400))}, {QStringLiteral("limit"), QStringLiteral("1")}}};
    case Provider::notion:
        return {QStringLiteral("notion.search"), {{QStringLiteral("query"), QStringLiteral("Ploxen")}, {QStringLiteral("limit"), QStringLiteral("1")}}};
    case Provider::slack: break;
    }
    return {QStringLiteral("slack.listChannels"), {{QStringLiteral("limit"), QStringLiteral("1")}}};
}

// Goes from cheap to costly: refresh the states, stop if the provider is not connected, and only
// then send a real action.
QCoro::Task<QString> ConnectorManager::testConnectionSentence(Provider provider)
{
    co_await refreshStatesFromCloud();
    // The state must be read after the refresh has been awaited; a copy taken earlier would show
    // the status from before it. If the refresh brings nothing, the last known state decides.
    const AssistantConnectorState s = state(provider);
    const QString name = displayName(provider);
    if (!s.isConnected())
        co_return name + (s.needsReauth ? QStringLiteral(" needs reconnect.") : QStringLiteral(" is not connected yet."));
    const ConnectorReadinessTestRequest request = readinessTestRequest(provider, now());
    QJsonObject input;
    for (auto it = request.input.cbegin(); it != request.input.cend(); ++it)
        input.insert(it.key(), it.value());
    const ConnectorActionResult answer = co_await performConnectorAction(provider, request.action, input, std::nullopt, false);
    // Only a failed action fails the test. An empty calendar or a search without hits still
    // passes, because the provider did answer.
    if (!answer)
        co_return sanitizedActionFailureMessage(answer.error(), provider);
    co_return name + QStringLiteral(" test passed.");
}

// --- Rules -------------------------------------------------------------------------------------------

bool ConnectorManager::actionRequiresConfirmation(Provider provider, const QString& action)
{
    // Only the one writing action of the provider itself needs confirmation. The pairing counts:
    // "slack.sendMessage" asked for Notion gives false, as any reading action does. A new writing
    // action has to be added here.
    switch (provider) {
    case Provider::googleCalendar:
    case Provider::outlookCalendar: return action == QLatin1String("calendar.createEvent");
    case Provider::notion: return action == QLatin1String("notion.createPage");
    case Provider::slack: return action == QLatin1String("slack.sendMessage");
    }
    return false;
}

// The same prefix and parts always give the same key, so a repeated attempt can be recognised as
// the same write. Parts are trimmed first, so spaces around a title do not make a new key, but
// their order matters.
QString ConnectorManager::idempotencyKey(const QString& prefix, const QStringList& parts)
{
    QStringList trimmed;
    for (const QString& part : parts)
        trimmed.append(part.trimmed());
    // The unit separator keeps the borders between parts: "a" with "bc" and "ab" with "c" would be
    // the same text if simply joined. The digest gives the key a fixed 64 hex digits after the
    // prefix, however long the content is.
    const QByteArray digest = QCryptographicHash::hash(trimmed.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha256);
    return prefix + QLatin1Char(':') + QString::fromLatin1(digest.toHex());
}

bool ConnectorManager::actionFailureNeedsReauth(const ConnectorActionFailure& failure)
{
    // The status decides for a refused request; the text's markers count only as whole words,
    // so a number such as 14010 in a body is no lapsed authorisation.
    if (failure.unauthorized)
        return true;
    static const Regex markers(QStringLiteral(
        "(?<![\\w])(connector_reauth_required|reauth_required|reauth|reconnect|not connected|disconnected|revoked|unauthorized|"
        "invalid_grant|invalid token|expired token|token expired)(?![\\w])"));
    // The markers are written in lower case, so the description is lowered before matching.
    return markers.firstMatch(failure.description.toLower()).has_value();
}

// Chooses a sentence for the user without ever including the raw description. The tests overlap,
// so their order decides which sentence wins.
QString ConnectorManager::sanitizedActionFailureMessage(const ConnectorActionFailure& failure, Provider provider) const
{
    const QString lower = failure.description.trimmed().toLower();
    if (lower.contains(QLatin1String("sign in")))
        return QStringLiteral("Sign in to Ploxen, then open Connections to connect your tools.");
    // This has to come before the test for a lapsed authorisation, whose markers also contain
    // these two texts. connectPrompt() then picks between connecting and reconnecting from the
    // provider's state.
    if (lower.contains(QLatin1String("not connected")) || lower.contains(QLatin1String("disconnected")))
        return connectPrompt(provider);
    if (actionFailureNeedsReauth(failure))
        return displayName(provider) + QStringLiteral(" needs reconnect before Ploxen can use it.");
    if (lower.contains(QLatin1String("destination")))
        return QStringLiteral("Choose a Notion destination before creating the page.");
    return displayName(provider) + QStringLiteral(" could not complete that request. Try again in a moment.");
}

// Accepts a bare timestamp, a link with a thread_ts query value, or text holding a permalink
// number. Empty input gives an empty string, which sendSlackMessage() takes as no thread. Text in
// none of these forms is returned trimmed and otherwise unchanged.
QString ConnectorManager::normalizedSlackThreadTimestamp(const std::optional<QString>& reference)
{
    const QString trimmed = reference.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return {};
    static const Regex timestamp(QStringLiteral("^\\d{10}\\.\\d{3,9}$"));
    const QUrl url(trimmed);
    // The query is looked at before the number in the path because, in a link to a reply, the path
    // names the reply while thread_ts names the message that started the thread. A missing or
    // malformed value falls through to the later forms.
    if (url.isValid() && url.hasQuery()) {
        const QString value = QUrlQuery(url).queryItemValue(QStringLiteral("thread_ts"), QUrl::FullyDecoded);
        if (timestamp.firstMatch(value))
            return value;
    }
    if (timestamp.firstMatch(trimmed))
        return trimmed;
    static const Regex permalink(QStringLiteral("p\\d{16,18}"));
    if (const auto found = permalink.firstMatch(trimmed)) {
        const QString digits = found->captured(0).mid(1);
        // A permalink leaves out the point after the ten digits of seconds: "p1712345678123456"
        // loses its "p" and becomes "1712345678.123456".
        return digits.left(10) + QLatin1Char('.') + digits.mid(10);
    }
    return trimmed;
}

// --- Deliveries -------------------------------------------------------------------------------------

namespace {

// The raw error text goes to the log only, on one line and cut short.
QString loggedError(const QString& description)
{
    QString line = description;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The cut text is 160 characters plus the ellipsis. Line breaks are replaced before cutting,
    // so one failure stays on one log line.
    return line.size() > 160 ? line.left(160) + QStringLiteral("…") : line;
}

// For a delivery refused before anything was sent, as opposed to the failed kind, which
// deliverWrite() gives once the action has been tried.
ConnectorDeliveryResult unavailableResult(QString message)
{
    return {ConnectorDeliveryResult::Kind::unavailable, std::move(message)};
}

// With a nonce, the same content gets a key of its own for each nonce; without one, equal content
// shares one key. A blank nonce is left out, so it gives the same key as none.
QStringList withNonce(QStringList parts, const QString& nonce)
{
    if (!nonce.trimmed().isEmpty())
        parts.append(nonce);
    return parts;
}

// The new random id makes each reference distinct, even for two deliveries with the same content.
QString traceRef(const QString& what)
{
    return QStringLiteral("connector:") + what + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

// The common end of the three kinds of write. It passes the action as confirmed, so the user's
// consent has to be obtained before any of the deliver or send methods is called. The manager is
// used again after the await and must still exist then.
QCoro::Task<ConnectorDeliveryResult> ConnectorManager::deliverWrite(Provider provider, QString action, QJsonObject input, QString key,
                                                                    ConnectorKnowledgeEntry trace, QString deliveredMessage, bool logSuccess)
{
    const ConnectorActionResult answer = co_await performConnectorAction(provider, action, input, key, true);
    const QString prefix = QStringLiteral("[CONNECTOR_EXECUTION_RESULT] provider=") + id(provider);
    // A failed write leaves no trace. The log gets the shortened raw description, the user gets
    // the sanitized sentence.
    if (!answer) {
        Log::write(LogLevel::Warning, prefix + QStringLiteral(" status=failed error=") + loggedError(answer.error().description));
        co_return ConnectorDeliveryResult{ConnectorDeliveryResult::Kind::failed, sanitizedActionFailureMessage(answer.error(), provider)};
    }
    // The time is set once the action has succeeded, so the trace shows when the write was done
    // and not when it was requested.
    trace.timestamp = Date::fromDateTime(now());
    recordKnowledgeEntry(std::move(trace));
    if (logSuccess)
        Log::write(LogLevel::Info, prefix + QStringLiteral(" status=delivered"));
    co_return ConnectorDeliveryResult{ConnectorDeliveryResult::Kind::delivered, std::move(deliveredMessage)};
}

// Only the two calendars get past the first checks. Those refusals come before canConnect()
// because they hold whatever the connection, and they do not write the log entry of
// unavailableSentence().
QCoro::Task<ConnectorDeliveryResult> ConnectorManager::deliverCalendarEvent(Provider provider, ConnectorCalendarEventPayload payload,
                                                                            QString actionNonce)
{
    if (provider == Provider::notion)
        co_return unavailableResult(QStringLiteral("Use Notion note sync for event notes."));
    if (provider == Provider::slack)
        co_return unavailableResult(QStringLiteral("Slack does not support calendar event sync."));
    if (!canConnect())
        co_return unavailableResult(unavailableSentence(provider));
    const QString start = isoDate(payload.startDate);
    const QString end = isoDate(payload.endDate);
    const QString notes = payload.notes.value_or(QString());
    // The dates are sent in UTC, so the zone goes along separately. It is also part of the key:
    // the same event sent after the system's zone has changed gets a different key.
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    const QJsonObject input{{QStringLiteral("title"), payload.title}, {QStringLiteral("startDate"), start}, {QStringLiteral("endDate"), end},
                            {QStringLiteral("notes"), notes}, {QStringLiteral("timeZone"), zone}};
    // The provider is in the prefix, so the same event sent to Google and to Outlook has two keys
    // and neither is taken for a repeat of the other.
    const QString key = idempotencyKey(QStringLiteral("calendar:") + id(provider), withNonce({payload.title, start, end, notes, zone}, actionNonce));
    ConnectorKnowledgeEntry trace;
    trace.provider = provider;
    trace.title = QStringLiteral("Calendar event synced");
    trace.snippet = payload.title;
    trace.sourceRef = traceRef(id(provider) + QStringLiteral(":event:"));
    trace.confidence = 2.8;
    ConnectorDeliveryResult result = co_await deliverWrite(provider, QStringLiteral("calendar.createEvent"), input, key, trace,
                                                           displayName(provider) + QStringLiteral(" event synced."), true);
    co_return result;
}

// No provider has tasksWrite, so the answer is a refusal for each of them. The assertion stops a
// debug build if capabilities() starts to promise task writes while this method still refuses
// them.
ConnectorDeliveryResult ConnectorManager::deliverTask(Provider provider, const ConnectorTaskPayload&) const
{
    Q_ASSERT(!capabilities(provider).contains(Capability::tasksWrite));
    return unavailableResult(displayName(provider) + QStringLiteral(" does not support task writes."));
}

// The capability check lets only Notion through, which is why the rest names Notion directly
// instead of using the provider passed in. A second provider with notesWrite would need its own
// action, key prefix and trace.
QCoro::Task<ConnectorDeliveryResult> ConnectorManager::deliverNote(Provider provider, ConnectorNotePayload payload,
                                                                   std::optional<QString> notionDestination, QString actionNonce)
{
    if (!capabilities(provider).contains(Capability::notesWrite))
        co_return unavailableResult(displayName(provider) + QStringLiteral(" does not support note writes."));
    if (!canConnect())
        co_return unavailableResult(unavailableSentence(provider));
    // A missing destination and a blank one are treated alike, and the trimmed form goes into both
    // the input and the key.
    const QString destination = notionDestination.value_or(QString()).trimmed();
    if (destination.isEmpty())
        co_return unavailableResult(QStringLiteral("Choose a Notion destination before creating the page."));
    const QJsonObject input{{QStringLiteral("title"), payload.title}, {QStringLiteral("content"), payload.body}, {QStringLiteral("destination"), destination}};
    const QString key = idempotencyKey(QStringLiteral("notion:page"), withNonce({destination, payload.title, payload.body}, actionNonce));
    ConnectorKnowledgeEntry trace;
    trace.provider = Provider::notion;
    trace.title = QStringLiteral("Note created");
    trace.snippet = payload.title;
    trace.sourceRef = traceRef(QStringLiteral("notion:note:"));
    trace.confidence = 2.7;
    ConnectorDeliveryResult result =
        co_await deliverWrite(Provider::notion, QStringLiteral("notion.createPage"), input, key, trace, QStringLiteral("Notion note created."), false);
    co_return result;
}

// Channel and text are checked before the connection, so the user hears about an empty message
// even when the service cannot be reached.
QCoro::Task<ConnectorDeliveryResult> ConnectorManager::sendSlackMessage(QString channel, QString text, std::optional<QString> threadTs,
                                                                        QString actionNonce)
{
    const QString trimmedChannel = channel.trimmed();
    const QString trimmedText = text.trimmed();
    if (trimmedChannel.isEmpty())
        co_return unavailableResult(QStringLiteral("Choose a Slack channel before sending."));
    if (trimmedText.isEmpty())
        co_return unavailableResult(QStringLiteral("Message is empty."));
    if (!canConnect())
        co_return unavailableResult(unavailableSentence(Provider::slack));
    // Normalised before the key is built, so a permalink and the bare timestamp of the same thread
    // lead to the same key.
    const QString thread = normalizedSlackThreadTimestamp(threadTs);
    QJsonObject input{{QStringLiteral("channel"), trimmedChannel}, {QStringLiteral("text"), trimmedText}};
    // The field is left out entirely when there is no thread, rather than sent as an empty string.
    if (!thread.isEmpty())
        input.insert(QStringLiteral("threadTs"), thread);
    // An empty thread keeps its place among the parts, so a nonce without a thread cannot give the
    // same key as that same text used as a thread without a nonce.
    const QString key = idempotencyKey(QStringLiteral("slack:message"), withNonce({trimmedChannel, trimmedText, thread}, actionNonce));
    ConnectorKnowledgeEntry trace;
    trace.provider = Provider::slack;
    trace.title = QStringLiteral("Slack message sent");
    trace.snippet = trimmedText;
    trace.sourceRef = traceRef(QStringLiteral("slack:message:"));
    trace.confidence = 2.7;
    ConnectorDeliveryResult result =
        co_await deliverWrite(Provider::slack, QStringLiteral("slack.sendMessage"), input, key, trace, QStringLiteral("Slack message sent."), false);
    co_return result;
}

// --- A build without connectors -----------------------------------------------------------------

AssistantConnectorState UnavailableConnectorManager::state(AssistantConnectorProvider) const
{
    AssistantConnectorState state;
    // Nothing was ever connected: the service is not in trouble, it is just not there.
    state.status = AssistantConnectorState::Status::disconnected;
    state.detail = QStringLiteral("Not available in this build");
    return state;
}

// The sentence is built at once, but the callback runs only after control has returned to the
// event loop, so a caller may finish its own set-up after making the request.
void UnavailableConnectorManager::answer(AssistantConnectorProvider provider, Sentence done)
{
    const QString sentence = unavailableSentence(provider);
    // The manager is the timer's context object: if it is destroyed before the timer fires, the
    // callback is dropped and not called.
    QTimer::singleShot(0, this, [done = std::move(done), sentence] { done(sentence); });
}

// The third argument is ignored because no browser page is ever opened here; only the final
// sentence is delivered.
void UnavailableConnectorManager::connectProvider(AssistantConnectorProvider provider, Sentence done, Sentence)
{
    answer(provider, std::move(done));
}

void UnavailableConnectorManager::testConnection(AssistantConnectorProvider provider, Sentence done)
{
    answer(provider, std::move(done));
}

// Nothing was connected, so there is nothing to remove; the caller still gets its answer and is
// not left waiting.
void UnavailableConnectorManager::disconnectConfirmed(AssistantConnectorProvider provider, Sentence done)
{
    answer(provider, std::move(done));
}

}  // namespace ploxen
