/*
 * Translates task types and reasoning modes to and from text. One table serves all three task
 * functions, so a raw name and its way back cannot drift apart, and a new task needs a row here.
 */
#include "llm/LLMTaskType.h"

namespace ploxen {

namespace {

struct LLMTaskTypeNames {
    // Must be unique, since lookups stop at the first match.
    LLMTaskType task;
    // The name for storage and logs, compared exactly and with case; "Format" is not found.
    const char* raw;
    // The label for people, decoded as UTF-8, so it may hold umlauts.
    const char* display;
};

constexpr std::array<LLMTaskTypeNames, 8> kLLMTaskTypeNames{{
    {LLMTaskType::format, "format", "Formatieren"},
    {LLMTaskType::jsonExtract, "jsonExtract", "JSON Extraktion"},
    {LLMTaskType::jsonExtractStrict, "jsonExtractStrict", "JSON Extraktion (Strict)"},
    {LLMTaskType::cleanup, "cleanup", "Cleanup"},
    {LLMTaskType::rewrite, "rewrite", "Umformulieren"},
    {LLMTaskType::summarize, "summarize", "Zusammenfassen"},
    {LLMTaskType::complex, "complex", "Komplex"},
    {LLMTaskType::messageExtract, "messageExtract", "Nachricht Extraktion"},
}};

}  // namespace

QString toString(LLMTaskType task)
{
    for (const auto& names : kLLMTaskTypeNames) {
        if (names.task == task)
            return QString::fromLatin1(names.raw);
    }
    // A task without a row gives an empty string instead of failing.
    return {};
}

std::optional<LLMTaskType> llmTaskTypeFromString(const QString& raw)
{
    for (const auto& names : kLLMTaskTypeNames) {
        if (raw == QLatin1String(names.raw))
            return names.task;
    }
    return std::nullopt;
}

QString displayName(LLMTaskType task)
{
    for (const auto& names : kLLMTaskTypeNames) {
        if (names.task == task)
            return QString::fromUtf8(names.display);
    }
    return {};
}

QString toString(LocalLLMReasoningMode mode)
{
    return mode == LocalLLMReasoningMode::thinking ? QStringLiteral("thinking") : QStringLiteral("fast");
}

std::optional<LocalLLMReasoningMode> localLLMReasoningModeFromString(const QString& raw)
{
    if (raw == QLatin1String("fast"))
        return LocalLLMReasoningMode::fast;
    if (raw == QLatin1String("thinking"))
        return LocalLLMReasoningMode::thinking;
    // Unknown names give none, so the caller picks the fallback.
    return std::nullopt;
}

}  // namespace ploxen
