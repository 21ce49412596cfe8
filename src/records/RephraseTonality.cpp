/*
 * Maps tonalities to their names and back through one table, so the two directions cannot drift
 * apart.
 */
#include "records/RephraseTonality.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

// Each enumerator needs a row: one without it would be written as "neutral", and its own name
// would not be read. The array size must grow with the rows.
constexpr std::array<std::pair<RephraseTonality, const char*>, 8> kRephraseTonalityNames{{
    {RephraseTonality::kind, "kind"},
    {RephraseTonality::kindly, "kindly"},
    {RephraseTonality::friendly, "friendly"},
    {RephraseTonality::professional, "professional"},
    {RephraseTonality::formal, "formal"},
    {RephraseTonality::casual, "casual"},
    {RephraseTonality::polite, "polite"},
    {RephraseTonality::neutral, "neutral"},
}};

}  // namespace

QString toString(RephraseTonality tonality)
{
    for (const auto& [value, name] : kRephraseTonalityNames) {
        if (value == tonality)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("neutral");
}

std::optional<RephraseTonality> rephraseTonalityFromString(const QString& raw)
{
    // The match is exact: "Kind" names no tonality.
    for (const auto& [value, name] : kRephraseTonalityNames) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

}  // namespace ploxen
