/*
 * Holds the outcome of matching a stored local-model id as a variant with two alternatives, built
 * through two factories because the constructor is private. Each reader asks whether the first
 * alternative is held and treats anything else as the second, so a third alternative would need
 * its own branch in each of them.
 */
#include "settings/LocalLLMSelectionResolution.h"

namespace ploxen {

LocalLLMSelectionResolution LocalLLMSelectionResolution::resolved(LocalLLMModel model, QString persistedRawValue)
{
    return LocalLLMSelectionResolution(Resolved{model, std::move(persistedRawValue)});
}

LocalLLMSelectionResolution LocalLLMSelectionResolution::needsReselection(std::optional<QString> previousRawValue)
{
    return LocalLLMSelectionResolution(NeedsReselection{std::move(previousRawValue)});
}

std::optional<LocalLLMModel> LocalLLMSelectionResolution::resolvedModel() const
{
    if (const auto* r = std::get_if<Resolved>(&value_))
        return r->model;
    return std::nullopt;
}

std::optional<QString> LocalLLMSelectionResolution::savedRawValue() const
{
    if (const auto* r = std::get_if<Resolved>(&value_))
        return r->persistedRawValue;
    // The result is empty only for a NeedsReselection that had no previous id; a resolved value
    // gives its raw id.
    return std::get<NeedsReselection>(value_).previousRawValue;
}

std::optional<QString> LocalLLMSelectionResolution::warningText() const
{
    if (isResolved())
        return std::nullopt;
    return QStringLiteral("Your previous local model is no longer available. Pick 0.8B or 2B in Transcription to keep "
                          "using on-device AI.");
}

QString LocalLLMSelectionResolution::logDescription() const
{
    if (const auto* r = std::get_if<Resolved>(&value_))
        return QStringLiteral("resolved=") + displayName(r->model) + QStringLiteral(" raw=") + r->persistedRawValue;
    const auto& previous = std::get<NeedsReselection>(value_).previousRawValue;
    return QStringLiteral("needs_reselection raw=") + previous.value_or(QStringLiteral("nil"));
}

}  // namespace ploxen
