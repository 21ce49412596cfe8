#pragma once

// The final normalisation every delivered dictation passes: seven timed phases that repair what
// recognition and the earlier rules left, render spoken numbers, times, structure and lists, apply
// safe typography and finish the sentences. The text polisher's passes are handed in as an
// Environment, so the pipeline runs without the polisher. Pure; runs on the calling thread.

#include "platform/Clock.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace ploxen::DeterministicTextPipeline {

enum class Stage {
    preserveExplicitLayout,
    repairTranscriptArtifacts,
    normalizeLexicalContent,
    normalizeNumbersAndTime,
    renderSpokenStructure,
    renderListsAndSections,
    enforceOutputSafety,
    finalizeNaturalText,
};

const std::array<Stage, 8>& allStages();
QString toString(Stage stage);
std::optional<Stage> stageFromString(const QString& raw);

// What a stage may change; published for inspection, not consulted while running.
struct StageContract {
    Stage stage;
    QString allowedTokenChanges;
    QString layoutGuarantee;
    QString languageScope;
    QString idempotence;
    QString routingPolicy;

    friend bool operator==(const StageContract&, const StageContract&) = default;
};

const std::vector<StageContract>& stageContracts();

struct Policy {
    bool developerDictationModeEnabled = false;
};

using TextPass = std::function<QString(const QString&)>;

// The seventeen passes the text polisher binds; an unset pass returns its input.
struct Environment {
    TextPass applyLastChanceRepairFragments;
    TextPass applySelfCorrectionCleanup;
    TextPass applyQuibboStyleDictationRepairs;
    TextPass repairGluedSentencePunctuation;
    TextPass repairEmailLocalPartSymbols;
    std::function<QString(const QString&, bool)> normalizeNaturalDictationPhrasing;
    TextPass applyLiteralPunctuationCues;
    TextPass repairNestedSpokenOrdinalList;
    TextPass applyExplicitDictationFormattingIntents;
    TextPass formatDictatedSectionParagraphsIfNeeded;
    TextPass repairAccidentalNumberedFragmentList;
    TextPass applyProtectedDictationTerms;
    TextPass collapseDoubledQuotes;
    TextPass applyGermanConversationalCommas;
    TextPass maybeApplyDeveloperModeTerminalSentencePunctuation;
    TextPass ensureTerminalSentencePunctuation;
    TextPass capitalizeLeadingNaturalSentenceIfNeeded;
};

// Receives each phase's name with its start and end, after the work, in phase order.
using PhaseObserver = std::function<void(const QString& phase, const QDateTime& start, const QDateTime& end)>;

// Stands in for a blank line while the early phases run.
inline constexpr char16_t kParagraphSentinel[] = u"PLOXENDICTATIONPARAGRAPHBREAKTOKEN";

// The clock is read only when an observer is given (the system clock when none is passed).
QString normalize(const QString& text, const Policy& policy, const Environment& environment,
                  const PhaseObserver& phaseObserver = {}, const Clock* clock = nullptr);

// Percent and colon artefacts always; outside developer dictation also doubled periods, period
// hyphens, hyphens before a question and ellipsis spacing. Literal text (addresses, code, paths,
// file names) is never touched.
QString normalizeProvenTypographyArtifacts(const QString& text, bool normalizesProse);

}  // namespace ploxen::DeterministicTextPipeline
