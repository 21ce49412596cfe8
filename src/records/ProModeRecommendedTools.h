#pragma once

#include <QString>

namespace ploxen {

// The agent's language-model providers ("anthropic", "openai", "google", "groq") and the models
// that suit each of them.
namespace ProModeRecommendedTools {

QString defaultModel(const QString& normalizedProvider);

// A provider identifier, a provider alias or a model name to one of the four providers;
// "anthropic" for anything unrecognised.
QString normalizedProvider(const QString& provider);

// The trimmed model when it suits the (normalised) provider, else the provider's default model.
QString normalizedModel(const QString& provider, const QString& currentModel);

}  // namespace ProModeRecommendedTools

}  // namespace ploxen
