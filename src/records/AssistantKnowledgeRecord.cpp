/*
 * Works out the labels, defaults and keys of knowledge records, citations and connector cache
 * snapshots. A record is completed once in `make`, which settles its domain and state, whereas a
 * citation may leave them unset and resolves them each time a label is asked for. Both prefer a
 * provider's name over the source type's label, and `sourceReference` turns a record into a
 * citation.
 */
#include "records/AssistantKnowledgeRecord.h"

namespace ploxen {

QString displayLabel(AssistantKnowledgeSourceType type)
{
    using E = AssistantKnowledgeSourceType;
    switch (type) {
    case E::note: return QStringLiteral("Note");
    case E::reminder: return QStringLiteral("Reminder");
    case E::dictation: return QStringLiteral("Dictation");
    case E::meeting: return QStringLiteral("Meeting");
    case E::workTimer: return QStringLiteral("Work Timer");
    case E::research: return QStringLiteral("Research");
    case E::worklog: return QStringLiteral("Worklog");
    case E::assistantEvent: return QStringLiteral("Assistant Event");
    case E::connector: return QStringLiteral("Connector");
    }
    return {};
}

QString displayLabel(AssistantKnowledgeDomain domain)
{
    return domain == AssistantKnowledgeDomain::local ? QStringLiteral("Local") : QStringLiteral("Connector");
}

QString displayLabel(AssistantKnowledgeSyncState state)
{
    // Upper-cases the first letter only: "fresh" becomes "F" + "resh". This suits states because
    // their raw values are single words; "workTimer" would come out as "WorkTimer", and the source
    // types have a switch with spelled-out labels instead.
    const QString raw = rawValueOf(state);
    return raw.left(1).toUpper() + raw.mid(1);
}

QString AssistantSourceReference::sourceLabel() const
{
    // A provider outranks the source type: a note with provider slack is labelled "Slack", not
    // "Note".
    return provider ? AssistantConnectorProviders::displayName(*provider) : displayLabel(sourceType);
}

AssistantSourceReference webResultReference(const QString& title, const QString& snippet, const QUrl& url, const Date& publishedAt,
                                            qsizetype position)
{
    const QString address = url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded);
    // Confidence, provider, domain, freshness and state stay unset, so the citation resolves to
    // the local domain and shows no sync state.
    AssistantSourceReference reference;
    reference.sourceType = AssistantKnowledgeSourceType::research;
    reference.title = title;
    reference.snippet = snippet.isEmpty() ? address : snippet;
    reference.timestamp = publishedAt;
    // Without an address the position keeps results of one list apart: position 3 gives
    // "research:web:3".
    reference.sourceRef = QStringLiteral("research:web:") + (address.isEmpty() ? QString::number(position) : address);
    return reference;
}

AssistantKnowledgeDomain AssistantSourceReference::effectiveSourceDomain() const
{
    // A stated domain wins even when it disagrees with the provider.
    if (sourceDomain)
        return *sourceDomain;
    return provider ? AssistantKnowledgeDomain::connector : AssistantKnowledgeDomain::local;
}

QString AssistantSourceReference::domainDisplayLabel() const
{
    return displayLabel(effectiveSourceDomain());
}

std::optional<QString> AssistantSourceReference::syncStateDisplayLabel() const
{
    // Goes by the resolved domain, not the stored field: provider slack with neither domain nor
    // state gives "Unknown", while a stated local domain hides even a stale state.
    if (effectiveSourceDomain() == AssistantKnowledgeDomain::local)
        return std::nullopt;
    return displayLabel(syncState.value_or(AssistantKnowledgeSyncState::unknown));
}

AssistantKnowledgeRecord AssistantKnowledgeRecord::make(AssistantKnowledgeSourceType sourceType, QString title, QString snippet,
                                                        Date timestamp, double confidence, QString sourceRef,
                                                        std::optional<AssistantConnectorProvider> provider,
                                                        std::optional<AssistantKnowledgeDomain> sourceDomain, double freshnessScore,
                                                        std::optional<AssistantKnowledgeSyncState> syncState, QUuid id)
{
    // A note with provider slack therefore becomes local here, although a citation with the same
    // fields and no stated domain resolves to connector.
    const bool connector = sourceType == AssistantKnowledgeSourceType::connector;
    // The values are matched to the struct's fields by position, so this list must follow the
    // order of declaration in the header.
    return {id,
            sourceType,
            std::move(title),
            std::move(snippet),
            timestamp,
            confidence,
            std::move(sourceRef),
            provider,
            sourceDomain.value_or(connector ? AssistantKnowledgeDomain::connector : AssistantKnowledgeDomain::local),
            freshnessScore,
            syncState.value_or(connector ? AssistantKnowledgeSyncState::unknown : AssistantKnowledgeSyncState::local)};
}

QString AssistantKnowledgeRecord::sourceLabel() const
{
    return provider ? AssistantConnectorProviders::displayName(*provider) : displayLabel(sourceType);
}

QString AssistantKnowledgeRecord::sourceCoverageKey() const
{
    // A connector item without a provider gives plain "connector"; one with provider slack gives
    // "connector.slack".
    if (!provider)
        return rawValueOf(sourceType);
    return QStringLiteral("connector.") + AssistantConnectorProviders::id(*provider);
}

AssistantSourceReference AssistantKnowledgeRecord::sourceReference() const
{
    // Also filled by position. The optional fields of the citation are all set here except perhaps
    // the provider, so it keeps the record's own domain. Because of the new id, two citations of
    // the same record compare unequal.
    return {QUuid::createUuid(), sourceType, title, snippet, timestamp, confidence, sourceRef, provider, sourceDomain, freshnessScore,
            syncState};
}

QString AssistantIndexedSourceSnapshot::summaryLabel() const
{
    const QString head = AssistantConnectorProviders::displayName(provider) + QStringLiteral(" (");
    // Uses the lower-case raw state rather than its display label. A count below 1, negative
    // included, takes the wording for an empty cache.
    if (itemCount >= 1)
        return head + QString::number(itemCount) + QStringLiteral(", ") + rawValueOf(syncState) + QLatin1Char(')');
    return head + rawValueOf(syncState) + QStringLiteral(", no cached entries)");
}

}  // namespace ploxen
