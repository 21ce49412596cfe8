#pragma once

// What a dictation knows about where its text goes; selects the scoped vocabulary that applies.

#include <QString>

#include <optional>

namespace ploxen {

class DictationVocabularyResolutionContext {
public:
    // Trims white space and line breaks from each given identifier. An absent identifier stays
    // absent; one that trims to nothing stays present and empty. Nothing is lower-cased.
    explicit DictationVocabularyResolutionContext(const std::optional<QString>& appBundleIdentifier = std::nullopt,
                                                  const std::optional<QString>& projectIdentifier = std::nullopt,
                                                  const std::optional<QString>& contactIdentifier = std::nullopt);

    const std::optional<QString>& appBundleIdentifier() const { return appBundleIdentifier_; }
    const std::optional<QString>& projectIdentifier() const { return projectIdentifier_; }
    const std::optional<QString>& contactIdentifier() const { return contactIdentifier_; }

    friend bool operator==(const DictationVocabularyResolutionContext&, const DictationVocabularyResolutionContext&) = default;

private:
    std::optional<QString> appBundleIdentifier_;
    std::optional<QString> projectIdentifier_;
    std::optional<QString> contactIdentifier_;
};

}  // namespace ploxen
