#pragma once

// Whether a finished transcript asks to enhance a prompt, and the text to enhance when it was
// dictated after the trigger: an explicit trigger with its body ("prompt enhance: add dark mode"),
// an explicit trigger anywhere, or a rewrite verb together with a prompt word ("turn this into a
// developer prompt ..."). English, German, French, Spanish, Italian and Portuguese. Constant
// patterns, compiled once; any thread.

#include <QString>

#include <optional>

namespace ploxen {

struct PromptEnhanceIntentMatch {
    bool isMatch = false;
    double confidence = 0;  // 0.95 (trigger with body), 0.92 (trigger), 0.82 (natural phrasing)
    std::optional<QString> extractedBody;

    static PromptEnhanceIntentMatch none() { return {}; }
    friend bool operator==(const PromptEnhanceIntentMatch&, const PromptEnhanceIntentMatch&) = default;
};

class PromptEnhanceIntentDetector {
public:
    static const PromptEnhanceIntentDetector& shared();

    PromptEnhanceIntentMatch detect(const QString& text) const;
    bool containsIntent(const QString& text) const { return detect(text).isMatch; }
    std::optional<QString> extractBody(const QString& text) const { return detect(text).extractedBody; }

    // Edge punctuation trimmed, white-space runs made single spaces.
    static QString normalizeBody(const QString& text);
};

}  // namespace ploxen
