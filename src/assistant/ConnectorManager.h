#pragma once

// The assistant's cloud connectors (Google Calendar, Outlook Calendar, Notion, Slack): each one's
// state, the connect, test and disconnect calls (each answering with a sentence for the user),
// the capabilities the connected ones offer, the destination listings of the connector sheets,
// the deliveries that write into a connected service, and the trace of what was written, which
// the assistant reads back as knowledge. Main thread; `statesChanged` announces any change of a
// state, `knowledgeEntriesChanged` any change of the trace.
//
// A delivery writes into the user's account: its callers run it only on the user's own press
// (a sheet's send button), and every delivery is sent as confirmed with an idempotency key over
// its content and the press, so a retried request is applied once while a deliberate repeat is
// a new write.

#include "platform/Date.h"
#include "platform/RawValues.h"
#include "platform/Result.h"
#include "records/AssistantConnectorProvider.h"
#include "records/AssistantKnowledgeRecord.h"
#include "records/ConnectorDelivery.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

enum class ConnectorCapability { calendarRead, calendarWrite, tasksRead, tasksWrite, notesRead, notesWrite, chatRead, chatWrite };

template <>
struct RawValueTable<ConnectorCapability> {
    using E = ConnectorCapability;
    static constexpr std::array<std::pair<E, const char*>, 8> table{{
        {E::calendarRead, "calendar.read"},
        {E::calendarWrite, "calendar.write"},
        {E::tasksRead, "tasks.read"},
        {E::tasksWrite, "tasks.write"},
        {E::notesRead, "notes.read"},
        {E::notesWrite, "notes.write"},
        {E::chatRead, "chat.read"},
        {E::chatWrite, "chat.write"},
    }};
};

namespace AssistantConnectorProviders {
// Beside the raw values and display names of records/AssistantConnectorProvider.h.
QColor tint(AssistantConnectorProvider provider);
QString fallbackSymbolName(AssistantConnectorProvider provider);
// Fixed per provider, whatever the connection state; no provider writes tasks.
QList<ConnectorCapability> capabilities(AssistantConnectorProvider provider);
}  // namespace AssistantConnectorProviders

struct AssistantConnectorState {
    enum class Status { disconnected, connecting, connected, unavailable };
    Status status = Status::disconnected;
    QString detail = QStringLiteral("Disconnected");
    std::optional<QDateTime> lastConnectedAt;
    std::optional<QDateTime> tokenExpiresAt;
    std::optional<QDateTime> lastSyncedAt;
    bool needsReauth = false;
    std::optional<QString> providerAccountLabel;
    bool isConnected() const { return status == Status::connected; }
    bool operator==(const AssistantConnectorState&) const = default;
};

// One item written through a connector, as the assistant reads it back.
struct ConnectorKnowledgeEntry {
    QUuid id = QUuid::createUuid();
    AssistantConnectorProvider provider = AssistantConnectorProvider::notion;
    QString title;
    QString snippet;
    Date timestamp;
    QString sourceRef;
    double confidence = 0;

    // Every key required; the id in upper-case hyphenated form.
    QJsonObject toJson() const;
    static std::optional<ConnectorKnowledgeEntry> fromJson(const QJsonValue& value);
    friend bool operator==(const ConnectorKnowledgeEntry&, const ConnectorKnowledgeEntry&) = default;
};

struct ConnectorTaskPayload {
    QString title;
    std::optional<QString> notes;
    std::optional<QDateTime> dueDate;
};

// A harmless action that shows whether a link works.
struct ConnectorReadinessTestRequest {
    QString action;
    QMap<QString, QString> input;
    friend bool operator==(const ConnectorReadinessTestRequest&, const ConnectorReadinessTestRequest&) = default;
};

// Why a connector action failed: the description (our own refusal, or the backend client's
// text) and whether the backend refused the request as unauthorised (status 401).
struct ConnectorActionFailure {
    QString description;
    bool unauthorized = false;
};
using ConnectorActionResult = Result<QJsonObject, ConnectorActionFailure>;
using ConnectorOptionsResult = Result<QList<ConnectorPickerOption>, ConnectorActionFailure>;

class ConnectorManager : public QObject {
    Q_OBJECT

public:
    using Sentence = std::function<void(QString)>;
    using Provider = AssistantConnectorProvider;
    using Status = AssistantConnectorState::Status;
    explicit ConnectorManager(QObject* parent = nullptr);
    ~ConnectorManager() override;

    virtual AssistantConnectorState state(Provider provider) const = 0;
    // Whether connecting can work at all; false where no connector backend exists.
    virtual bool canConnect() const { return true; }
    // Reloads the stored states, then refreshes them from the backend in the background.
    virtual void refreshStatesFromStorage() = 0;
    // `opened`, when given, hears at once that the sign-in page went to the browser (and what to
    // do when it does not show); `done` hears how the connection ended.
    virtual void connectProvider(Provider provider, Sentence done, Sentence opened = {}) = 0;
    virtual void testConnection(Provider provider, Sentence done) = 0;
    virtual void disconnectConfirmed(Provider provider, Sentence done) = 0;

    // True when the backend answered and its states were applied.
    virtual QCoro::Task<bool> refreshStatesFromCloud();
    // Asks for a connect link and opens it in the browser.
    virtual QCoro::Task<ConnectorConnectResult> connectResult(Provider provider);
    // Re-reads the states after 1, 2, 3 and 5 s until connected or re-authorisation is needed.
    virtual QCoro::Task<bool> pollConnectionAfterBrowserAuth(Provider provider);
    // The one call through which every connector action reaches the backend. A write (see
    // `actionRequiresConfirmation`) is refused without `confirmed` and a non-blank key.
    virtual QCoro::Task<ConnectorActionResult> performConnectorAction(Provider provider, QString action, QJsonObject input,
                                                                      std::optional<QString> idempotencyKey, bool confirmed);
    // The items written through the connectors for the current account, newest first.
    virtual QList<ConnectorKnowledgeEntry> knowledgeEntries() const { return {}; }

    // --- Capabilities and texts (from the states alone) ------------------------------------
    bool isConnected(Provider provider) const { return state(provider).isConnected(); }
    // The capabilities of every connected provider; writes one log line.
    QMap<Provider, QList<ConnectorCapability>> capabilityRegistry() const;
    QSet<ConnectorCapability> availableCapabilities() const;
    bool hasCapability(ConnectorCapability capability) const { return availableCapabilities().contains(capability); }
    QList<Provider> connectedProviders(ConnectorCapability capability) const;
    QList<Provider> connectedCalendarProviders() const;
    QString userFacingStatusText(Provider provider) const;
    std::optional<QString> userFacingConnectionDetail(Provider provider) const;
    // Asks the user to connect, or reconnect, `provider`.
    QString connectPrompt(Provider provider) const;

    // --- Knowledge -------------------------------------------------------------------------
    AssistantKnowledgeSyncState knowledgeSyncState(Provider provider) const;
    double freshnessScore(Provider provider) const;
    // The newest max(1, limit) entries as knowledge records.
    QList<AssistantKnowledgeRecord> knowledgeSnapshot(int limit = 24) const;
    QList<AssistantIndexedSourceSnapshot> indexedSourceSnapshots() const;

    // --- Destinations and readiness --------------------------------------------------------
    QCoro::Task<ConnectorOptionsResult> searchNotionDestinations(QString query, int limit = 8);
    QCoro::Task<ConnectorOptionsResult> listSlackChannels(int limit = 20);
    static ConnectorReadinessTestRequest readinessTestRequest(Provider provider, const QDateTime& now);
    // The readiness test's sentence: refreshed states, then a harmless read.
    QCoro::Task<QString> testConnectionSentence(Provider provider);

    // --- Deliveries (only on the user's press) ---------------------------------------------
    // `actionNonce` names the user's press: equal content sent by two presses is two writes,
    // one press retried is one.
    QCoro::Task<ConnectorDeliveryResult> deliverCalendarEvent(Provider provider, ConnectorCalendarEventPayload payload, QString actionNonce);
    ConnectorDeliveryResult deliverTask(Provider provider, const ConnectorTaskPayload& payload) const;
    QCoro::Task<ConnectorDeliveryResult> deliverNote(Provider provider, ConnectorNotePayload payload, std::optional<QString> notionDestination,
                                                     QString actionNonce);
    QCoro::Task<ConnectorDeliveryResult> sendSlackMessage(QString channel, QString text, std::optional<QString> threadTs, QString actionNonce);

    // --- Rules ------------------------------------------------------------------------------
    static bool actionRequiresConfirmation(Provider provider, const QString& action);
    // prefix + ":" + lower-case hex SHA-256 of the trimmed parts joined by U+001F.
    static QString idempotencyKey(const QString& prefix, const QStringList& parts);
    // Whether a failed action shows that the provider's authorisation lapsed.
    static bool actionFailureNeedsReauth(const ConnectorActionFailure& failure);
    QString sanitizedActionFailureMessage(const ConnectorActionFailure& failure, Provider provider) const;
    static QString normalizedSlackThreadTimestamp(const std::optional<QString>& reference);
    // UTC, three fractional digits, "Z".
    static QString isoDate(const QDateTime& date);
    static std::optional<QString> plainText(const QJsonValue& fragments);

    // The clock the knowledge and sync times read; the system clock unless set.
    void setNow(std::function<QDateTime()> now) { now_ = std::move(now); }
    QDateTime now() const { return now_(); }

Q_SIGNALS:
    void statesChanged();
    void knowledgeEntriesChanged();
    // The link of `provider` is gone (the user disconnected it, or the backend no longer has it):
    // what was learned through it is to be forgotten.
    void providerDisconnected(ploxen::AssistantConnectorProvider provider);

protected:
    // Keeps a delivered write's trace; nothing where no trace is kept.
    virtual void recordKnowledgeEntry(ConnectorKnowledgeEntry entry) { Q_UNUSED(entry); }
    // The sentence of a build without connectors, for `provider`.
    static QString unavailableSentence(Provider provider);

private:
    QCoro::Task<ConnectorDeliveryResult> deliverWrite(Provider provider, QString action, QJsonObject input, QString key,
                                                      ConnectorKnowledgeEntry trace, QString deliveredMessage, bool logSuccess);
    std::function<QDateTime()> now_;
};

// This build has no connector backend: no connector is connected, none can be, and every call
// says so.
class UnavailableConnectorManager final : public ConnectorManager {
    Q_OBJECT

public:
    using ConnectorManager::ConnectorManager;

    AssistantConnectorState state(AssistantConnectorProvider provider) const override;
    bool canConnect() const override { return false; }
    void refreshStatesFromStorage() override {}
    void connectProvider(AssistantConnectorProvider provider, Sentence done, Sentence opened = {}) override;
    void testConnection(AssistantConnectorProvider provider, Sentence done) override;
    void disconnectConfirmed(AssistantConnectorProvider provider, Sentence done) override;

private:
    void answer(AssistantConnectorProvider provider, Sentence done);
};

}  // namespace ploxen
