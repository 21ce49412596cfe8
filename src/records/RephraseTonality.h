#pragma once

// The tone a rephrase takes. The raw value (the case name) names it in logs; any other text names
// no tonality.

#include <QString>

#include <optional>

namespace ploxen {

enum class RephraseTonality { kind, kindly, friendly, professional, formal, casual, polite, neutral };

QString toString(RephraseTonality tonality);
std::optional<RephraseTonality> rephraseTonalityFromString(const QString& raw);

}  // namespace ploxen
