/*
 * Gives names to clean-up modes and errors, and a one-line description to a failed model pass.
 * describe looks at which alternative the failure holds and uses the PolishError names for the
 * polisher's own errors.
 */
#include "text/TextPolishingResults.h"

namespace ploxen {

QString toString(PolishError error)
{
    // Without a default branch, a compiler can warn when a new enumerator has no name here; a
    // value outside the enumeration yields a null string.
    switch (error) {
    case PolishError::apiError: return QStringLiteral("apiError");
    case PolishError::invalidResponse: return QStringLiteral("invalidResponse");
    case PolishError::noApiKey: return QStringLiteral("noApiKey");
    case PolishError::invalidConfiguration: return QStringLiteral("invalidConfiguration");
    }
    return {};
}

QString describe(const PolishFailure& failure)
{
    if (const auto* backend = std::get_if<TextPolishingBackendError>(&failure))
        return backend->description() + QStringLiteral(" (") + backend->diagnosticCode + QLatin1Char(')');
    // A missing key, for example, reads "PolishError.noApiKey".
    if (const auto* polish = std::get_if<PolishError>(&failure))
        return QStringLiteral("PolishError.") + toString(*polish);
    // The time limit is the one alternative left at this point. A further alternative in
    // PolishFailure would also get this sentence unless it is tested for above.
    return QStringLiteral("The clean-up did not finish within its time limit.");
}

QString toString(LongDictationCleanupMode mode)
{
    switch (mode) {
    case LongDictationCleanupMode::shortCleanup: return QStringLiteral("short");
    case LongDictationCleanupMode::shortCloudLLM: return QStringLiteral("short_cloud_llm");
    case LongDictationCleanupMode::shortCloudTimeout: return QStringLiteral("short_cloud_timeout");
    case LongDictationCleanupMode::shortCloudDeterministic: return QStringLiteral("short_cloud_deterministic");
    case LongDictationCleanupMode::longLLM: return QStringLiteral("long_llm");
    case LongDictationCleanupMode::longTimeout: return QStringLiteral("long_timeout");
    case LongDictationCleanupMode::longDeterministic: return QStringLiteral("long_deterministic");
    case LongDictationCleanupMode::repairLLM: return QStringLiteral("repair_llm");
    case LongDictationCleanupMode::repairTimeout: return QStringLiteral("repair_timeout");
    case LongDictationCleanupMode::repairDeterministic: return QStringLiteral("repair_deterministic");
    }
    return {};
}

}  // namespace ploxen
