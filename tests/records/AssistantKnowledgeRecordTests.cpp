/*
 * Checks how knowledge records and the references that cite them fill in what the caller leaves
 * out, and which labels they show. A record made without a domain or sync state takes both from
 * its source type, while a reference takes its domain from its provider. sourceReference()
 * connects the two by copying a record into a reference with a new id. The last test covers exact
 * raw values and the one-line summary of an indexed source.
 */
#include "records/AssistantKnowledgeRecord.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using KnowledgeType = AssistantKnowledgeSourceType;
using KnowledgeDomain = AssistantKnowledgeDomain;
using KnowledgeSync = AssistantKnowledgeSyncState;

TEST(AssistantKnowledgeRecord, UnstatedDomainAndStateFollowTheSourceTypeAlone)
{
    // Domain, freshness and sync state are not passed, so the checks below show the defaults: a
    // connector source gets the connector domain, an unknown state and a freshness of 1.0.
    const auto connector = AssistantKnowledgeRecord::make(KnowledgeType::connector, "t", "s", Date(1), 0.5, "r");
    EXPECT_EQ(connector.sourceDomain, KnowledgeDomain::connector);
    EXPECT_EQ(connector.syncState, KnowledgeSync::unknown);
    EXPECT_EQ(connector.freshnessScore, 1.0);
    EXPECT_EQ(connector.sourceCoverageKey(), QStringLiteral("connector"));
    // The type is a note but a Slack provider is given. Domain and state stay local because they
    // follow the type, while the label and the coverage key follow the provider and become "Slack"
    // and "connector.slack".
    const auto note = AssistantKnowledgeRecord::make(KnowledgeType::note, "t", "s", Date(1), 0.5, "r", AssistantConnectorProvider::slack);
    EXPECT_EQ(note.sourceDomain, KnowledgeDomain::local) << "a provider does not count";
    EXPECT_EQ(note.syncState, KnowledgeSync::local);
    EXPECT_EQ(note.sourceLabel(), QStringLiteral("Slack"));
    EXPECT_EQ(note.sourceCoverageKey(), QStringLiteral("connector.slack"));
    // Stated values win over derived ones: the type is connector, yet the domain stays local and
    // the state fresh.
    const auto stated = AssistantKnowledgeRecord::make(KnowledgeType::connector, "t", "s", Date(1), 0.5, "r", std::nullopt,
                                                       KnowledgeDomain::local, 0.25, KnowledgeSync::fresh);
    EXPECT_EQ(stated.sourceDomain, KnowledgeDomain::local);
    EXPECT_EQ(stated.syncState, KnowledgeSync::fresh);
    // Without a provider the label falls back to the source type.
    EXPECT_EQ(AssistantKnowledgeRecord::make(KnowledgeType::workTimer, "t", "s", Date(1), 0.5, "r").sourceLabel(), QStringLiteral("Work Timer"));

    // A citation of the record: a fresh id on every read, every other field copied.
    const AssistantSourceReference first = note.sourceReference();
    const AssistantSourceReference second = note.sourceReference();
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.id, note.id);
    // The ids differ by design, so one is copied across first. The equality then covers the
    // remaining fields.
    AssistantSourceReference sameId = second;
    sameId.id = first.id;
    EXPECT_EQ(sameId, first);
    EXPECT_EQ(first.confidence, 0.5);
    EXPECT_EQ(first.sourceDomain, KnowledgeDomain::local);
}

TEST(AssistantKnowledgeRecord, AReferenceDerivesItsDomainFromItsProvider)
{
    // Empty optionals stand for values the caller did not state. An empty stateLabel means that no
    // state is shown at all.
    struct ReferenceCase {
        const char* name;
        std::optional<AssistantConnectorProvider> provider;
        std::optional<KnowledgeDomain> domain;
        std::optional<KnowledgeSync> state;
        QString domainLabel;
        std::optional<QString> stateLabel;
        QString sourceLabel;
    };
    // A stated domain wins, otherwise a provider means connector, otherwise the domain is local.
    // Only the connector domain shows a state: Notion without one reads "Unknown", while the fresh
    // and stale states in the two local rows are hidden.
    const std::vector<ReferenceCase> cases{
        {"nothing stated, even a fresh state", std::nullopt, std::nullopt, KnowledgeSync::fresh, "Local", std::nullopt, "Meeting"},
        {"a provider alone", AssistantConnectorProvider::notion, std::nullopt, std::nullopt, "Connector", "Unknown", "Notion"},
        {"a stated local domain with a provider", AssistantConnectorProvider::googleCalendar, KnowledgeDomain::local, KnowledgeSync::stale,
         "Local", std::nullopt, "Google Calendar"},
        {"a connector with its state", std::nullopt, KnowledgeDomain::connector, KnowledgeSync::unavailable, "Connector", "Unavailable", "Meeting"},
    };
    for (const ReferenceCase& c : cases) {
        // The type is meeting in every row, so the source label is "Meeting" unless a provider
        // replaces it.
        AssistantSourceReference reference{.sourceType = KnowledgeType::meeting, .provider = c.provider, .sourceDomain = c.domain, .syncState = c.state};
        EXPECT_EQ(reference.domainDisplayLabel(), c.domainLabel) << c.name;
        EXPECT_EQ(reference.syncStateDisplayLabel(), c.stateLabel) << c.name;
        EXPECT_EQ(reference.sourceLabel(), c.sourceLabel) << c.name;
    }
}

TEST(AssistantKnowledgeRecord, RawValuesAreExactAndSnapshotsSummariseTheirCache)
{
    EXPECT_EQ(caseOfRawValue<KnowledgeType>(QStringLiteral("assistantEvent")), KnowledgeType::assistantEvent);
    // Display text, snake case, an empty string and a capitalised name are all refused, so labels
    // cannot be used as stored values.
    for (const char* raw : {"Work Timer", "work_timer", "", "Note"})
        EXPECT_EQ(caseOfRawValue<KnowledgeType>(QString::fromLatin1(raw)), std::nullopt) << raw;
    // A new source type changes this count and has to be added here too.
    EXPECT_EQ(allCasesOf<KnowledgeType>().size(), 9);
    EXPECT_EQ(displayLabel(KnowledgeType::assistantEvent), QStringLiteral("Assistant Event"));
    EXPECT_EQ(displayLabel(KnowledgeSync::unavailable), QStringLiteral("Unavailable"));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ((AssistantIndexedSourceSnapshot{AssistantConnectorProvider::slack, 12, KnowledgeSync::fresh}.summaryLabel()),
              QStringLiteral("Slack (12, fresh)"));
    // With a count of zero the state comes first and a phrase replaces the number. The date passed
    // here does not appear in the summary.
    EXPECT_EQ((AssistantIndexedSourceSnapshot{AssistantConnectorProvider::notion, 0, KnowledgeSync::stale, Date(5)}.summaryLabel()),
              QStringLiteral("Notion (stale, no cached entries)"));
    EXPECT_EQ((AssistantIndexedSourceSnapshot{AssistantConnectorProvider::notion, 1, KnowledgeSync::stale}.summaryLabel()),
              QStringLiteral("Notion (1, stale)"));
}

}  // namespace
}  // namespace ploxen
