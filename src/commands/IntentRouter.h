#pragma once

// The rule-based reading of a finished transcript: its intent category (message, prompt
// enhancement, rephrase, coding prompt, tone, meta command, formatting) with a confidence, and for
// a message its recipient and body; the transforms a spoken AI command asks for at once
// (translate, summarise, correct, rephrase with a tone, e-mail style, social-media draft ...); and
// whether a command is a general assistant request. Fixed pattern and keyword lists, mostly German
// and English, tried in a fixed order. Keywords match whole words or phrases, never parts of longer
// words ("tell" is no part of "tonight", "euro" none of "Europe"). No mutable state; any thread.

#include "dictation/completion/GeneralAssistantRequestIntent.h"
#include "text/ComposedTextCommandIntent.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class IntentCategory { message, promptEnhance, rephrase, coding, tone, format, meta, none };
QString toString(IntentCategory category);
std::optional<IntentCategory> intentCategoryFromString(const QString& raw);

enum class IntentAction { defaultPolish, enhancePrompt, rephraseSelection, composeMessage, buildCodingPrompt };
QString toString(IntentAction action);

struct DetectedIntent {
    IntentCategory category = IntentCategory::none;
    double confidence = 0;
    std::optional<QString> target;    // a message's recipient; the keyword of tone, meta and format
    std::optional<QString> body;      // a message's body; the prompt-enhancement body
    std::optional<QString> rawMatch;  // the pattern or keyword that decided, as listed

    bool isConfident() const { return confidence >= 0.8; }
    IntentAction action() const;
    static DetectedIntent none() { return {}; }
    friend bool operator==(const DetectedIntent&, const DetectedIntent&) = default;
};

enum class ScreenSummaryStructure { automatic, bullets, topThree, actionPoints };
enum class ScreenSummaryDetailLevel { automatic, concise, detailed };
QString toString(ScreenSummaryStructure structure);
QString toString(ScreenSummaryDetailLevel level);

class IntentRouter {
public:
    static const IntentRouter& shared();

    DetectedIntent detectIntent(const QString& transcript) const;
    ComposedTextCommandIntent detectComposedTextCommand(const QString& command,
                                                        const QString& defaultTranslationTargetLanguage = QStringLiteral("English")) const;
    std::optional<GeneralAssistantRequestIntent> detectGeneralAssistantRequest(const QString& command) const;

    // The recipient and body of a message transcript, its letter case intact.
    static std::optional<QString> extractRecipient(const QString& original);
    static std::optional<QString> extractBody(const QString& original);

    // A composed command that only drafts new content, with nothing else asked of it.
    static bool isStandaloneDraftRequest(const ComposedTextCommandIntent& intent);
    // "Rewriting...", "Working it out...", "Drafting...".
    static QString processingStatusText(GeneralAssistantRequestKind kind);
};

}  // namespace ploxen
