#pragma once

// Dictation that thinks aloud: side notes meant only as context, spoken priorities, a final
// decision that replaces an earlier choice, a name the speaker cannot recall. These functions find
// such signals, turn the transcript into the text the speaker meant where that is safe, pick a
// name only when exactly one is grounded in the user's own data, and write what a model is told
// about the rest. Every unsafe or ambiguous case answers nothing rather than guessing.
// Pure; any thread. Phrase tables and patterns are built once, on first use.

#include "records/AssistantKnowledgeRecord.h"
#include "records/DictationFormatting.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ploxen::ThoughtAwareDictationPolicy {

using Dictionary = std::optional<QMap<QString, QString>>;

// --- analysis ---
ThoughtAwareDictationAnalysis analyze(const QString& text);
bool shouldBlockMixedUtilityDispatch(const ThoughtAwareDictationAnalysis& analysis, bool hasUtilityDispatchIntent);

// Unicode sentences trimmed of white space, as UTF-16 [start, end) ranges. A text with no
// non-blank sentence gives its trimmed whole, or nothing when that is empty.
QList<std::pair<qsizetype, qsizetype>> sentenceRanges(const QString& text);
// The sentences of the ranges; with no range, the text itself as the one sentence.
QStringList sentences(const QString& text);
// Trimmed, a full stop unless it ends with . ! or ?, the first character upper-cased.
QString sentenceWithTerminalPeriod(const QString& text);

bool hasExplicitSideNoteControl(const QString& text);

struct LeadingPriorityControls {
    QString remainder;
    std::optional<int> priorityRank;  // 0 high, 2 low; unranked sentences order as 1
    bool hasLeadingControl = false;
    bool hasRankedControl = false;
    bool hasConflictingRanks = false;

    friend bool operator==(const LeadingPriorityControls&, const LeadingPriorityControls&) = default;
};
LeadingPriorityControls leadingPriorityControls(const QString& sentence);
bool hasExplicitLeadingPriorityControl(const QString& text);
// A priority or low-priority phrase leads some sentence; unordered phrases alone do not count.
bool hasExplicitItemPriorityRankCue(const QString& text);

// --- grounded names ---
inline constexpr int defaultTrustedNameLimit = 40;
// The dictionary's name-like written forms, sorted, unique by their folded form.
QStringList trustedNameCandidates(const Dictionary& dictionary, int limit = defaultTrustedNameLimit);
// Zero or one name: external names that are trusted, and a phonetic hint close to the one trusted name.
QStringList resolvedGroundedNameCandidates(const QString& sourceText, const Dictionary& dictionary,
                                           const QStringList& externallyGroundedCandidates);
QStringList groundedPhoneticNameCandidates(const QString& sourceText, const Dictionary& dictionary);
bool isPlausiblePhoneticMatch(const QString& heardName, const QString& candidate);
// Zero or one name that the user's own local records state is the described one.
QStringList groundedDescriptiveNameCandidates(const QString& sourceText, const Dictionary& dictionary,
                                              const QList<AssistantKnowledgeRecord>& evidenceRecords);
// The text kept enough of the source's description of a person (no name being grounded).
bool preservesUngroundedNameDescription(const QString& sourceText, const QString& candidate);

// --- name recall ---
std::optional<QString> resolveExplicitDescriptiveNameRecall(const QString& text, const QString& candidate);
std::optional<QString> requestedIdentityDescriptor(const QString& text);
bool evidenceAffirmsCandidateIdentity(const QString& candidate, const QString& evidence, const QString& requestedDescriptor);
QStringList descriptionTokens(const QString& text);

// --- side notes and projection ---
std::optional<QString> removeForwardSideNotes(const QString& text);
QStringList forwardSideNoteFragments(const QString& text);
std::optional<QString> replacingLeadingNameDescription(const QString& sentence, const QString& name);
// The deterministic deliverable text, or nothing when a control cannot be resolved safely.
std::optional<QString> projectedDeliverableText(const QString& text, const Dictionary& dictionary,
                                                const QStringList& groundedNameCandidates);
// A later "I changed my mind. Final decision: X." applied to the one earlier sentence stating a choice.
std::optional<QString> projectedLaterDecisionText(const QString& previousText, const QString& currentText);

// --- decisions and priorities ---
std::optional<QString> resolveExplicitFinalDecision(const QString& text);
std::optional<QString> finalDecisionPayload(const QString& sentence);
bool isStandaloneControlSentence(const QString& sentence, const QStringList& phrases);
std::optional<QString> replacingChoice(const QString& sentence, const QString& value, bool allowComplementReplacement);
std::optional<QString> firstCapture(const QString& text, const QString& pattern);
std::optional<QString> resolveExplicitPriorityOrdering(const QString& text);

const QStringList& standaloneChangeMindPhrases();
const QStringList& explicitFinalDecisionPhrases();

// --- what a model is told ---
QSet<SideNoteRenderingHint> renderingHints(const QString& text);
ThoughtAwareModelContext modelContext(const QString& sourceText, const Dictionary& dictionary,
                                      const QStringList& groundedNameCandidates);
QString modelInput(const QString& deliverableText, const ThoughtAwareModelContext& context);
QString modelInput(const QString& sourceText, const QString& deliverableText, const Dictionary& dictionary,
                   const QStringList& groundedNameCandidates);

}  // namespace ploxen::ThoughtAwareDictationPolicy
