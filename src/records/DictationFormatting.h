#pragma once

// The decided shape of one dictation's clean-up and what a model is told about a thought-aware
// dictation: the vocabulary the formatting router, the clean-up policies and the polisher share.
// Raw values equal the case names and reach logs and processing records unchanged.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

enum class DictationFormattingIntent {
    plainParagraph,
    listOrActionItems,
    developmentPrompt,
    bugReport,
    featureRequestOrChangeRequest,
    thoughtAware,
};
enum class DictationFormattingConfidence { low, medium, high };

QString toString(DictationFormattingIntent value);
QString toString(DictationFormattingConfidence value);
std::optional<DictationFormattingIntent> dictationFormattingIntentFromString(const QString& raw);
std::optional<DictationFormattingConfidence> dictationFormattingConfidenceFromString(const QString& raw);

struct DictationFormattingDecision {
    DictationFormattingIntent intent = DictationFormattingIntent::plainParagraph;
    DictationFormattingConfidence confidence = DictationFormattingConfidence::low;
    // Short reason codes, in the order the decision found them.
    QStringList reasons;

    // Neither a plain paragraph nor a low-confidence guess.
    bool isStructured() const;
    // "plain-cleanup" at low confidence, else "paragraph-polish", "list", "dev-prompt",
    // "bug-report", "feature-request" or "thought-aware".
    QString modeLabel() const;

    friend bool operator==(const DictationFormattingDecision&, const DictationFormattingDecision&) = default;
};

enum class ThoughtAwareDictationSignal { sideNote, groundedNameRecall, unorderedThoughts, finalDecision };
QString toString(ThoughtAwareDictationSignal value);

// The tone a side note asks the model to write in.
enum class SideNoteRenderingHint { formal, warm, friendly, casual, concise, direct };
QString toString(SideNoteRenderingHint value);

// What a thought-aware dictation asks for; a signal-free analysis is inactive.
struct ThoughtAwareDictationAnalysis {
    enum class FallbackDisposition { preserveNormalizedRaw, blockAutomaticDelivery };

    QSet<ThoughtAwareDictationSignal> signalSet;

    bool isActive() const { return !signalSet.isEmpty(); }
    bool contains(ThoughtAwareDictationSignal signal) const { return signalSet.contains(signal); }
    bool requestsGroundedNameRecall() const { return contains(ThoughtAwareDictationSignal::groundedNameRecall); }
    // A side note or a later final decision must never be delivered unresolved.
    FallbackDisposition fallbackDisposition() const;
    // The signals' raw values, sorted ascending.
    QStringList sortedRawSignals() const;

    friend bool operator==(const ThoughtAwareDictationAnalysis&, const ThoughtAwareDictationAnalysis&) = default;
};

// What a model is told about a thought-aware dictation.
struct ThoughtAwareModelContext {
    QSet<ThoughtAwareDictationSignal> activeTransforms;
    QSet<SideNoteRenderingHint> renderingHints;
    QStringList trustedNameCandidates;

    friend bool operator==(const ThoughtAwareModelContext&, const ThoughtAwareModelContext&) = default;
};

}  // namespace ploxen
