/*
 * Names the formatting vocabulary as text and derives the answers that follow from a formatting
 * decision or a thought-aware analysis. Intents and confidences convert both ways, signals and
 * rendering hints only to text. The derived answers are computed from the fields on each call, so
 * they follow any change to the decision or the signal set.
 */
#include "records/DictationFormatting.h"

#include "platform/RawValues.h"

#include <algorithm>

namespace ploxen {

namespace {

// Each table's length must equal its number of rows; a row left out leaves a zeroed pair with a
// null string at the end.
constexpr std::array<std::pair<DictationFormattingIntent, const char*>, 6> kFormattingIntents{{
    {DictationFormattingIntent::plainParagraph, "plainParagraph"},
    {DictationFormattingIntent::listOrActionItems, "listOrActionItems"},
    {DictationFormattingIntent::developmentPrompt, "developmentPrompt"},
    {DictationFormattingIntent::bugReport, "bugReport"},
    {DictationFormattingIntent::featureRequestOrChangeRequest, "featureRequestOrChangeRequest"},
    {DictationFormattingIntent::thoughtAware, "thoughtAware"},
}};

constexpr std::array<std::pair<DictationFormattingConfidence, const char*>, 3> kFormattingConfidences{{
    {DictationFormattingConfidence::low, "low"},
    {DictationFormattingConfidence::medium, "medium"},
    {DictationFormattingConfidence::high, "high"},
}};

constexpr std::array<std::pair<ThoughtAwareDictationSignal, const char*>, 4> kThoughtAwareSignals{{
    {ThoughtAwareDictationSignal::sideNote, "sideNote"},
    {ThoughtAwareDictationSignal::groundedNameRecall, "groundedNameRecall"},
    {ThoughtAwareDictationSignal::unorderedThoughts, "unorderedThoughts"},
    {ThoughtAwareDictationSignal::finalDecision, "finalDecision"},
}};

constexpr std::array<std::pair<SideNoteRenderingHint, const char*>, 6> kRenderingHints{{
    {SideNoteRenderingHint::formal, "formal"},
    {SideNoteRenderingHint::warm, "warm"},
    {SideNoteRenderingHint::friendly, "friendly"},
    {SideNoteRenderingHint::casual, "casual"},
    {SideNoteRenderingHint::concise, "concise"},
    {SideNoteRenderingHint::direct, "direct"},
}};

}  // namespace

QString toString(DictationFormattingIntent value) { return rawValue(kFormattingIntents, value); }
QString toString(DictationFormattingConfidence value) { return rawValue(kFormattingConfidences, value); }
std::optional<DictationFormattingIntent> dictationFormattingIntentFromString(const QString& raw)
{
    return caseForRawValue(kFormattingIntents, raw);
}
std::optional<DictationFormattingConfidence> dictationFormattingConfidenceFromString(const QString& raw)
{
    return caseForRawValue(kFormattingConfidences, raw);
}
QString toString(ThoughtAwareDictationSignal value) { return rawValue(kThoughtAwareSignals, value); }
QString toString(SideNoteRenderingHint value) { return rawValue(kRenderingHints, value); }

// Agrees with modeLabel: true exactly when the label is neither "plain-cleanup" nor
// "paragraph-polish". A bugReport at medium confidence is structured, the same intent at low
// confidence is not.
bool DictationFormattingDecision::isStructured() const
{
    return intent != DictationFormattingIntent::plainParagraph && confidence != DictationFormattingConfidence::low;
}

QString DictationFormattingDecision::modeLabel() const
{
    // Low confidence outranks the intent, so this test comes first: a bugReport at low confidence
    // is labelled "plain-cleanup", not "bug-report".
    if (confidence == DictationFormattingConfidence::low)
        return QStringLiteral("plain-cleanup");
    switch (intent) {
    case DictationFormattingIntent::plainParagraph: return QStringLiteral("paragraph-polish");
    case DictationFormattingIntent::listOrActionItems: return QStringLiteral("list");
    case DictationFormattingIntent::developmentPrompt: return QStringLiteral("dev-prompt");
    case DictationFormattingIntent::bugReport: return QStringLiteral("bug-report");
    case DictationFormattingIntent::featureRequestOrChangeRequest: return QStringLiteral("feature-request");
    case DictationFormattingIntent::thoughtAware: return QStringLiteral("thought-aware");
    }
    // Only a value outside the enum gets here and has an empty label. A new intent needs its own
    // case above.
    return {};
}

ThoughtAwareDictationAnalysis::FallbackDisposition ThoughtAwareDictationAnalysis::fallbackDisposition() const
{
    // One of the two signals is enough, whatever else is set: sideNote with groundedNameRecall
    // still blocks. unorderedThoughts alone, or an empty set, keeps the normalised raw text.
    if (contains(ThoughtAwareDictationSignal::sideNote) || contains(ThoughtAwareDictationSignal::finalDecision))
        return FallbackDisposition::blockAutomaticDelivery;
    return FallbackDisposition::preserveNormalizedRaw;
}

QStringList ThoughtAwareDictationAnalysis::sortedRawSignals() const
{
    QStringList raw;
    for (ThoughtAwareDictationSignal signal : signalSet)
        raw << toString(signal);
    // QSet iterates in no fixed order, so without sorting equal sets could give different lists.
    // The order is that of the strings, not of the enum: sideNote and finalDecision come out as
    // "finalDecision", "sideNote".
    std::sort(raw.begin(), raw.end());
    return raw;
}

}  // namespace ploxen
