#pragma once

// Before a model may touch a dictation, the router decides what kind of text was spoken and how a
// model may treat it: the writing context (for prompt wording), the formatting decision (intent,
// confidence, reason codes), the route plan of one request, the backend rule for long structured
// text, whether a model may run at all, and the locale of a request. The prompt policy turns a
// format target and a language policy into the contract every polish prompt embeds. Pure static
// decisions; the reason codes are a stable vocabulary of logs and records.

#include "records/DictationFormatting.h"
#include "records/PolishRequest.h"
#include "text/SpokenListFormatting.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace ploxen {

struct TextPolishRoutingReason {
    QString rawValue;

    static TextPolishRoutingReason sideNote() { return {QStringLiteral("sideNote")}; }
    static TextPolishRoutingReason groundedNameRecall() { return {QStringLiteral("groundedNameRecall")}; }
    static TextPolishRoutingReason unorderedThoughts() { return {QStringLiteral("unorderedThoughts")}; }
    static TextPolishRoutingReason finalDecision() { return {QStringLiteral("finalDecision")}; }
    static TextPolishRoutingReason explicitParagraphMarkers() { return {QStringLiteral("explicit-paragraph-markers")}; }
    static TextPolishRoutingReason mixedPromptNumberedList() { return {QStringLiteral("mixed-prompt-numbered-list")}; }
    static TextPolishRoutingReason preserveIntro() { return {QStringLiteral("preserve-intro")}; }
    static TextPolishRoutingReason numberedListMarkers() { return {QStringLiteral("numbered-list-markers")}; }
    static TextPolishRoutingReason multipleItems() { return {QStringLiteral("multiple-items")}; }
    static TextPolishRoutingReason commaList() { return {QStringLiteral("comma-list")}; }
    static TextPolishRoutingReason repeatedActionSignals() { return {QStringLiteral("repeated-action-signals")}; }
    static TextPolishRoutingReason stepSignals() { return {QStringLiteral("step-signals")}; }
    static TextPolishRoutingReason actionVerbs() { return {QStringLiteral("action-verbs")}; }
    static TextPolishRoutingReason bugLanguage() { return {QStringLiteral("bug-language")}; }
    static TextPolishRoutingReason interactionProblem() { return {QStringLiteral("interaction-problem")}; }
    static TextPolishRoutingReason changeRequest() { return {QStringLiteral("change-request")}; }
    static TextPolishRoutingReason productUIContext() { return {QStringLiteral("product-ui-context")}; }
    static TextPolishRoutingReason codingLanguage() { return {QStringLiteral("coding-language")}; }
    static TextPolishRoutingReason implementationContext() { return {QStringLiteral("implementation-context")}; }
    static TextPolishRoutingReason imperativeRequest() { return {QStringLiteral("imperative-request")}; }
    static TextPolishRoutingReason changeRequestLanguage() { return {QStringLiteral("change-request-language")}; }
    static TextPolishRoutingReason singleBugSignal() { return {QStringLiteral("single-bug-signal")}; }
    static TextPolishRoutingReason productContext() { return {QStringLiteral("product-context")}; }
    static TextPolishRoutingReason singleCodingSignal() { return {QStringLiteral("single-coding-signal")}; }
    static TextPolishRoutingReason multiSentence() { return {QStringLiteral("multi-sentence")}; }
    static TextPolishRoutingReason paragraphLength() { return {QStringLiteral("paragraph-length")}; }
    static TextPolishRoutingReason shortPlainText() { return {QStringLiteral("short-plain-text")}; }
    static TextPolishRoutingReason ambiguousOrderedSequence() { return {QStringLiteral("ambiguous-ordered-sequence")}; }
    static TextPolishRoutingReason shortModelBypass() { return {QStringLiteral("short-model-bypass")}; }
    static TextPolishRoutingReason longLocalSafety() { return {QStringLiteral("long-local-safety")}; }

    friend bool operator==(const TextPolishRoutingReason&, const TextPolishRoutingReason&) = default;
};

struct TextPolishModelExecutionDecision {
    // Absent: a model may run.
    std::optional<TextPolishRoutingReason> deterministicOnlyReason;

    static TextPolishModelExecutionDecision runModel() { return {}; }
    static TextPolishModelExecutionDecision deterministicOnly(TextPolishRoutingReason reason) { return {std::move(reason)}; }
    bool runsModel() const { return !deterministicOnlyReason.has_value(); }

    friend bool operator==(const TextPolishModelExecutionDecision&, const TextPolishModelExecutionDecision&) = default;
};

struct TextPolishOutputPolicy {
    ContextPreset preset = ContextPreset::autoPreset;
    OutputMode outputMode = OutputMode::rewrite;
    FormatTarget formatTarget = FormatTarget::chat;
    LanguagePolicy languagePolicy = LanguagePolicy::preserveSpokenLanguage;
    QString locale;
    AppProfile appProfile = AppProfile::none;
    QString customInstructions;

    friend bool operator==(const TextPolishOutputPolicy&, const TextPolishOutputPolicy&) = default;
};

struct TextPolishRoutePlan {
    ContextPreset detectedContext = ContextPreset::autoPreset;
    ContextPreset effectiveContext = ContextPreset::autoPreset;
    DictationFormattingDecision formatting;
    PolishBackendPreference backendPreference = PolishBackendPreference::localFirst;
    TextPolishOutputPolicy outputPolicy;
    QList<TextPolishRoutingReason> reasons;

    friend bool operator==(const TextPolishRoutePlan&, const TextPolishRoutePlan&) = default;
};

namespace TextPolishRouter {

// What the router asks of other components: the ordered-list evidence of a text (line breaks kept)
// and the thought-aware signals of a text. Unset, neither finds anything.
struct Environment {
    std::function<SpokenListFormatting::OrderedListRoutingAnalysis(const QString&)> analyzeOrderedListRouting;
    std::function<ThoughtAwareDictationAnalysis(const QString&)> analyzeThoughtAware;
};

// Every run of white space (line breaks included) made one space, then trimmed.
QString normalizedRoutingText(const QString& text);

ContextPreset context(const QString& text);
// `precomputedThoughtAwareAnalysis` is used only when the text needs no normalising.
DictationFormattingDecision formattingDecision(const QString& text,
                                               const std::optional<ThoughtAwareDictationAnalysis>& precomputedThoughtAwareAnalysis,
                                               const Environment& environment);
TextPolishRoutePlan route(const QString& text, const PolishRequest& request,
                          const std::optional<DictationFormattingDecision>& decision, const Environment& environment);
// Long structured dictation goes to the cloud unless the user chose local only.
PolishBackendPreference resolveBackendPreference(PolishBackendPreference basePreference, bool isLongStructuredText);
TextPolishModelExecutionDecision modelExecutionDecision(const QString& text, const PolishRequest& request,
                                                        bool allowStructuredLongTextLLM, bool allowShortPlainTextLLM);
QString resolveRequestLocale(const std::optional<QString>& transcriptionLanguage, const QString& settingsLanguage);
bool containsImperativeRequestVerb(const QString& lowerText);
QList<TextPolishRoutingReason> typedReasons(const DictationFormattingDecision& decision);

}  // namespace TextPolishRouter

namespace TextPolishPromptPolicy {

// Four lines: the format target and its sentence, the language policy and its sentence.
QString contract(FormatTarget formatTarget, LanguagePolicy languagePolicy, const QString& locale);

}  // namespace TextPolishPromptPolicy

}  // namespace ploxen
