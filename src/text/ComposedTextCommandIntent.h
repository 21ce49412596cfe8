#pragma once

// The transforms a spoken text asks for (translate, summarise, list formatting, quotes, hashtags
// and the like), as intent detection reports them. A plain value; intent detection fills it.

#include <QString>

#include <optional>

namespace ploxen {

struct ComposedTextCommandIntent {
    bool wantsTranslate = false;
    std::optional<QString> targetLanguage;
    bool wantsSummarize = false;
    bool wantsAnalyze = false;
    bool wantsGrammarCorrect = false;
    bool wantsRephrase = false;
    // The tone asked for; absent means none.
    std::optional<QString> tonality;
    bool wantsEmailStyle = false;
    bool wantsContentDraft = false;
    std::optional<QString> contentDraftPlatform;
    bool wantsHashtags = false;
    bool wantsEmojis = false;
    bool wantsQuotedPhrases = false;
    bool wantsListFormatting = false;
    std::optional<QString> screenSummaryStructure;
    std::optional<QString> screenSummaryDetailLevel;

    bool hasAnyTransform() const
    {
        return wantsTranslate || wantsSummarize || wantsAnalyze || wantsGrammarCorrect || wantsRephrase
            || wantsEmailStyle || wantsContentDraft || tonality.has_value();
    }

    friend bool operator==(const ComposedTextCommandIntent&, const ComposedTextCommandIntent&) = default;
};

}  // namespace ploxen
