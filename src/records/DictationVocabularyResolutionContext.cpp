/*
 * Builds a context from three optional identifiers, trimming each one as it is stored so that
 * surrounding whitespace does not become part of an identifier.
 */
#include "records/DictationVocabularyResolutionContext.h"

namespace ploxen {

namespace {

std::optional<QString> trimmedIfPresent(const std::optional<QString>& text)
{
    // Absent stays absent, while a present but blank value such as "  " becomes a present empty
    // string.
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

}  // namespace

DictationVocabularyResolutionContext::DictationVocabularyResolutionContext(const std::optional<QString>& appBundleIdentifier,
                                                                           const std::optional<QString>& projectIdentifier,
                                                                           const std::optional<QString>& contactIdentifier)
    : appBundleIdentifier_(trimmedIfPresent(appBundleIdentifier))
    , projectIdentifier_(trimmedIfPresent(projectIdentifier))
    , contactIdentifier_(trimmedIfPresent(contactIdentifier))
{
}

}  // namespace ploxen
