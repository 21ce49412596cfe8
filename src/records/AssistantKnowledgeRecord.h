#pragma once

// The assistant's knowledge as it travels: one item as the retrieval side sees it (a record), a
// citation under an answer (a source reference, stored with the chat message), and the state of
// one connector's cache. The reference's JSON form is in agent/AssistantPayloadCoding.h.

#include "platform/Date.h"
#include "platform/RawValues.h"
#include "records/AssistantConnectorProvider.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <array>
#include <optional>

namespace ploxen {

enum class AssistantKnowledgeSourceType { note, reminder, dictation, meeting, workTimer, research, worklog, assistantEvent, connector };
enum class AssistantKnowledgeDomain { local, connector };
enum class AssistantKnowledgeSyncState { local, fresh, stale, unavailable, unknown };

template <>
struct RawValueTable<AssistantKnowledgeSourceType> {
    using E = AssistantKnowledgeSourceType;
    static constexpr std::array<std::pair<E, const char*>, 9> table{{
        {E::note, "note"},
        {E::reminder, "reminder"},
        {E::dictation, "dictation"},
        {E::meeting, "meeting"},
        {E::workTimer, "workTimer"},
        {E::research, "research"},
        {E::worklog, "worklog"},
        {E::assistantEvent, "assistantEvent"},
        {E::connector, "connector"},
    }};
};
template <>
struct RawValueTable<AssistantKnowledgeDomain> {
    static constexpr std::array<std::pair<AssistantKnowledgeDomain, const char*>, 2> table{{
        {AssistantKnowledgeDomain::local, "local"},
        {AssistantKnowledgeDomain::connector, "connector"},
    }};
};
template <>
struct RawValueTable<AssistantKnowledgeSyncState> {
    using E = AssistantKnowledgeSyncState;
    static constexpr std::array<std::pair<E, const char*>, 5> table{{
        {E::local, "local"},
        {E::fresh, "fresh"},
        {E::stale, "stale"},
        {E::unavailable, "unavailable"},
        {E::unknown, "unknown"},
    }};
};

QString displayLabel(AssistantKnowledgeSourceType type);  // "Note", "Work Timer", "Assistant Event", ...
QString displayLabel(AssistantKnowledgeDomain domain);    // "Local", "Connector"
QString displayLabel(AssistantKnowledgeSyncState state);  // "Local", "Fresh", ...

// A citation. Its scores, domain and state may be absent: references are also made straight from
// papers, notes, reminders and action results.
struct AssistantSourceReference {
    QUuid id = QUuid::createUuid();
    AssistantKnowledgeSourceType sourceType = AssistantKnowledgeSourceType::note;
    QString title;
    QString snippet;
    Date timestamp;
    std::optional<double> confidence;
    QString sourceRef;
    std::optional<AssistantConnectorProvider> provider;
    std::optional<AssistantKnowledgeDomain> sourceDomain;
    std::optional<double> freshnessScore;
    std::optional<AssistantKnowledgeSyncState> syncState;

    // The provider's display name, else the source type's label.
    QString sourceLabel() const;
    // The stated domain; else connector when a provider is named, else local.
    AssistantKnowledgeDomain effectiveSourceDomain() const;
    QString domainDisplayLabel() const;
    // None for a local item, whatever `syncState` holds; "Unknown" for a connector item without one.
    std::optional<QString> syncStateDisplayLabel() const;

    friend bool operator==(const AssistantSourceReference&, const AssistantSourceReference&) = default;
};

// The citation of a web result at `position` of its list: a research reference whose snippet is
// the result's, else its address, and whose `sourceRef` is "research:web:" and the address (the
// position when it has none).
AssistantSourceReference webResultReference(const QString& title, const QString& snippet, const QUrl& url, const Date& publishedAt,
                                            qsizetype position);

// An item of knowledge: unlike a reference it always has a confidence, a domain, a freshness
// weight and a synchronisation state.
struct AssistantKnowledgeRecord {
    QUuid id = QUuid::createUuid();
    AssistantKnowledgeSourceType sourceType = AssistantKnowledgeSourceType::note;
    QString title;
    QString snippet;
    Date timestamp;
    double confidence = 0;
    QString sourceRef;
    std::optional<AssistantConnectorProvider> provider;
    AssistantKnowledgeDomain sourceDomain = AssistantKnowledgeDomain::local;
    double freshnessScore = 1.0;
    AssistantKnowledgeSyncState syncState = AssistantKnowledgeSyncState::local;

    // A record whose unstated domain and state follow `sourceType` alone: connector and unknown
    // for a connector item, local and local for anything else (a provider does not count).
    static AssistantKnowledgeRecord make(AssistantKnowledgeSourceType sourceType, QString title, QString snippet, Date timestamp,
                                         double confidence, QString sourceRef,
                                         std::optional<AssistantConnectorProvider> provider = std::nullopt,
                                         std::optional<AssistantKnowledgeDomain> sourceDomain = std::nullopt,
                                         double freshnessScore = 1.0,
                                         std::optional<AssistantKnowledgeSyncState> syncState = std::nullopt,
                                         QUuid id = QUuid::createUuid());

    QString sourceLabel() const;
    // The source type's raw value, or "connector." and the provider's raw value.
    QString sourceCoverageKey() const;
    // A citation of this record with a fresh id on every read.
    AssistantSourceReference sourceReference() const;

    friend bool operator==(const AssistantKnowledgeRecord&, const AssistantKnowledgeRecord&) = default;
};

// One connector's cache.
struct AssistantIndexedSourceSnapshot {
    AssistantConnectorProvider provider = AssistantConnectorProvider::googleCalendar;
    qint64 itemCount = 0;
    AssistantKnowledgeSyncState syncState = AssistantKnowledgeSyncState::unknown;
    std::optional<Date> lastSyncedAt;

    QString id() const { return AssistantConnectorProviders::id(provider); }
    // "Slack (12, fresh)", or "Notion (stale, no cached entries)" for an empty cache.
    QString summaryLabel() const;

    friend bool operator==(const AssistantIndexedSourceSnapshot&, const AssistantIndexedSourceSnapshot&) = default;
};

}  // namespace ploxen
