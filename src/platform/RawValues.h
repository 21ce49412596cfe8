#pragma once

// Enumerations with stored raw values: one constexpr table of (case, raw text) per enumeration,
// read both ways with these helpers, so the raw codes live in exactly one place.
//
//   constexpr std::array<std::pair<OutputMode, const char*>, 2> kOutputModes{{
//       {OutputMode::autoFormat, "autoFormat"}, {OutputMode::rewrite, "rewrite"}}};
//   QString toString(OutputMode v) { return rawValue(kOutputModes, v); }
//   std::optional<OutputMode> outputModeFromString(const QString& s) { return caseForRawValue(kOutputModes, s); }

#include <QLatin1String>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace ploxen {

template <typename E, std::size_t N>
QString rawValue(const std::array<std::pair<E, const char*>, N>& table, E value)
{
    for (const auto& [e, raw] : table) {
        if (e == value)
            return QString::fromUtf8(raw);
    }
    return {};
}

// Exact, case-sensitive match.
template <typename E, std::size_t N>
std::optional<E> caseForRawValue(const std::array<std::pair<E, const char*>, N>& table, const QString& raw)
{
    for (const auto& [e, text] : table) {
        if (raw == QString::fromUtf8(text))
            return e;
    }
    return std::nullopt;
}

}  // namespace ploxen

namespace ploxen {

// An enumeration whose raw values are read generically (the payload coding, `allCases`):
// specialise `RawValueTable` beside the enumeration with a `table` of every case in declaration
// order.
//
//   template <> struct RawValueTable<Style> {
//       static constexpr std::array<std::pair<Style, const char*>, 2> table{{{Style::primary, "primary"}, ...}};
//   };
template <typename E>
struct RawValueTable;

template <typename E>
concept HasRawValueTable = requires { RawValueTable<E>::table; };

template <HasRawValueTable E>
QString rawValueOf(E value)
{
    return rawValue(RawValueTable<E>::table, value);
}

// Exact, case-sensitive match; compared without building a string per case.
template <HasRawValueTable E>
std::optional<E> caseOfRawValue(const QString& raw)
{
    for (const auto& [e, text] : RawValueTable<E>::table) {
        if (raw == QLatin1String(text))
            return e;
    }
    return std::nullopt;
}

template <HasRawValueTable E>
QList<E> allCasesOf()
{
    QList<E> cases;
    for (const auto& entry : RawValueTable<E>::table)
        cases << entry.first;
    return cases;
}

}  // namespace ploxen
