/*
 * Translates the transform enums to and from the strings used outside the code, using constant
 * tables that serve both directions. Kinds, sources and delivery targets share two lookup
 * templates, while backend paths have their own rows because each also carries a lane id. Lookups
 * scan from the top and compare exactly, including case. An unmatched enum gives a null string and
 * an unmatched string gives nullopt, except for lanes, which have a default.
 */
#include "commands/transform/TextTransformModel.h"

#include <array>
#include <utility>

namespace ploxen::TextTransforms {

namespace {

// Row order carries no meaning, as lookups go by value. The length is written out, so adding a row
// means raising it too. An enumerator without a row still compiles, but its raw value comes out as
// a null string.
constexpr std::array<std::pair<TextTransformKind, const char*>, 7> kKinds{{
    {TextTransformKind::email, "email"},
    {TextTransformKind::translate, "translate"},
    {TextTransformKind::grammarCorrect, "grammarCorrect"},
    {TextTransformKind::analyze, "analyze"},
    {TextTransformKind::summarize, "summarize"},
    {TextTransformKind::rewrite, "rewrite"},
    {TextTransformKind::generate, "generate"},
}};

constexpr std::array<std::pair<TextTransformSource, const char*>, 5> kSources{{
    {TextTransformSource::selection, "selection"},
    {TextTransformSource::focusedDocument, "focused_document"},
    {TextTransformSource::screenOCR, "screen_ocr"},
    {TextTransformSource::windowScreenshot, "window_screenshot"},
    {TextTransformSource::spokenBrief, "spoken_brief"},
}};

constexpr std::array<std::pair<TextCommandDeliveryTarget, const char*>, 2> kTargets{{
    {TextCommandDeliveryTarget::inject, "inject"},
    {TextCommandDeliveryTarget::panel, "panel"},
}};

// Backend path, its raw value and the lane id it comes from.
struct PathRow {
    TextTransformBackendPath path;
    const char* raw;
    const char* lane;
};
// Raw values and lane ids are separate spellings and must not be swapped: raw values use
// underscores, lane ids hyphens, and "local_qwen_warm" belongs to the lane "local".
constexpr std::array<PathRow, 7> kPaths{{
    {TextTransformBackendPath::localWarm, "local_qwen_warm", "local"},
    {TextTransformBackendPath::openAIManaged, "openai_managed", "openai-managed"},
    {TextTransformBackendPath::openAIByok, "openai_byok", "openai-byok"},
    {TextTransformBackendPath::groqManaged, "groq_managed", "groq-managed"},
    {TextTransformBackendPath::groqByok, "groq_byok", "groq-byok"},
    {TextTransformBackendPath::claudeAgent, "claude_agent", "claude-agent"},
    {TextTransformBackendPath::localFallback, "local_qwen_fallback", "local-fallback"},
}};

template <typename Enum, std::size_t N>
QString rawOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value)
{
    for (const auto& [entry, raw] : table) {
        if (entry == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

// The reverse of rawOf over the same table, so a value that has a row of its own survives the
// round trip: grammarCorrect gives "grammarCorrect" and comes back, while "grammarcorrect" gives
// nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> valueOf(const std::array<std::pair<Enum, const char*>, N>& table, const QString& raw)
{
    for (const auto& [entry, text] : table) {
        if (raw == QLatin1String(text))
            return entry;
    }
    return std::nullopt;
}

}  // namespace

QString rawValue(TextTransformKind kind) { return rawOf(kKinds, kind); }
std::optional<TextTransformKind> kindFromRawValue(const QString& raw) { return valueOf(kKinds, raw); }
QString rawValue(TextTransformSource source) { return rawOf(kSources, source); }
std::optional<TextTransformSource> sourceFromRawValue(const QString& raw) { return valueOf(kSources, raw); }
QString rawValue(TextCommandDeliveryTarget target) { return rawOf(kTargets, target); }
std::optional<TextCommandDeliveryTarget> deliveryTargetFromRawValue(const QString& raw) { return valueOf(kTargets, raw); }

QString rawValue(TextTransformBackendPath path)
{
    for (const PathRow& row : kPaths) {
        if (row.path == path)
            return QString::fromLatin1(row.raw);
    }
    return {};
}

std::optional<TextTransformBackendPath> backendPathFromRawValue(const QString& raw)
{
    for (const PathRow& row : kPaths) {
        if (raw == QLatin1String(row.raw))
            return row.path;
    }
    return std::nullopt;
}

// Matches the lane column, not the raw one: "groq-byok" gives groqByok, but "groq_byok" matches no
// lane and gives localFallback, as does an empty id. The caller therefore can't tell an unknown
// lane from a real "local-fallback".
TextTransformBackendPath backendPathFromTextCommandLane(const QString& laneId)
{
    for (const PathRow& row : kPaths) {
        if (laneId == QLatin1String(row.lane))
            return row.path;
    }
    return TextTransformBackendPath::localFallback;
}

// The presentation code picks between replacing the selection and appending by this answer, so
// adding a kind here makes its result overwrite text in the field.
bool usesSelectionReplacementDelivery(TextTransformKind kind)
{
    return kind == TextTransformKind::translate || kind == TextTransformKind::grammarCorrect || kind == TextTransformKind::rewrite;
}

}  // namespace ploxen::TextTransforms
