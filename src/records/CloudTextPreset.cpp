/*
 * Holds the cloud text presets and the dictation post-processing modes as constant tables and
 * answers questions about them by lookup. The accessors go through an `info` overload that always
 * returns an entry, while the `fromRawValue` functions scan the same tables and report unknown
 * text as nothing. Listing order, raw values and labels therefore all follow from the table rows.
 */
#include "records/CloudTextPreset.h"

#include "platform/RawValues.h"

#include <array>

namespace ploxen {

namespace {

// One row of the preset table. Rows are filled by position, and most fields are plain strings, so
// swapping two of them would still compile. The text is read back as UTF-8, which the "·" in the
// detail texts depends on.
struct PresetInfo {
    CloudTextPreset preset;
    const char* raw;
    const char* provider;
    const char* model;
    const char* displayName;
    const char* detailText;
    const char* brain;
    const char* fallbackBrain;
    bool allowsContextMVP;
};

// The one table of the presets, in the order of `allCases`.
constexpr std::array<PresetInfo, 4> kPresets{{
    {CloudTextPreset::openAIManagedGPT54Mini, "openai-managed-gpt-5.4-mini", "openai", "gpt-5.4-mini",
     "OpenAI Brenvik", "Managed Brenvik · gpt-5.4-mini", "ChatGPT", "Groq", true},
    {CloudTextPreset::openAIByokGPT54Mini, "openai-byok-gpt-5.4-mini", "openai", "gpt-5.4-mini", "OpenAI BYOK",
     "Your OpenAI key · gpt-5.4-mini", "ChatGPT", "Groq", false},
    {CloudTextPreset::groqLlama70B, "groq-llama-70b", "groq", "llama-3.3-70b-versatile", "Groq Llama 70B",
     "Managed or Groq key · fastest short cleanup", "Groq", "ChatGPT", false},
    {CloudTextPreset::groqGPTOSS120B, "groq-gpt-oss-120b", "groq", "openai/gpt-oss-120b", "Groq GPT-OSS 120B",
     "Managed or Groq key · 120B for cleanup + long text", "Groq", "ChatGPT", true},
}};

// Returns a reference into the constant table, so it stays valid throughout. A value without a row
// gets the last preset, Groq GPT-OSS 120B, which spares the accessors a check but means that
// reordering the rows can change this fallback.
const PresetInfo& info(CloudTextPreset preset)
{
    for (const auto& entry : kPresets) {
        if (entry.preset == preset)
            return entry;
    }
    return kPresets.back();
}

// Pairs of case and text, the form the shared `rawValue` helper takes in `toString` below.
constexpr std::array<std::pair<CloudTextCredentialMode, const char*>, 2> kCredentialModes{{
    {CloudTextCredentialMode::managedProxy, "managed-proxy"},
    {CloudTextCredentialMode::directBYOK, "direct-byok"},
}};

// One row of the mode table, filled by position like the preset rows.
struct ModeInfo {
    CloudDictationPostProcessingMode mode;
    const char* raw;
    const char* displayName;
    const char* detailText;
};

constexpr std::array<ModeInfo, 3> kModes{{
    {CloudDictationPostProcessingMode::fast, "fast", "Fast", "Stage-0 cleanup only. Lowest latency."},
    {CloudDictationPostProcessingMode::balanced, "balanced", "Balanced",
     "Use cloud cleanup when formatting likely helps."},
    {CloudDictationPostProcessingMode::quality, "quality", "Quality",
     "Use native cleanup for short, simple dictation; use the selected cloud brain when formatting helps."},
}};

// Falls back to the first row, fast, where the preset lookup falls back to its last; whatever is
// placed first in `kModes` becomes the fallback.
const ModeInfo& info(CloudDictationPostProcessingMode mode)
{
    for (const auto& entry : kModes) {
        if (entry.mode == mode)
            return entry;
    }
    return kModes.front();
}

}  // namespace

namespace CloudTextPresets {

// Built anew from the table on each call, so a preset appears here as soon as it has a row.
QList<CloudTextPreset> allCases()
{
    QList<CloudTextPreset> out;
    for (const auto& entry : kPresets)
        out << entry.preset;
    return out;
}

QString rawValue(CloudTextPreset preset) { return QString::fromUtf8(info(preset).raw); }

// Compares exactly, letter case included: "groq-llama-70b" is found, "Groq-Llama-70B" is not.
// Unknown text gives nothing instead of the fallback of `info`, so the caller can tell it apart.
// Raw values must stay unique, since the first match wins; provider and model could not serve as
// the key, as both OpenAI presets share them.
std::optional<CloudTextPreset> fromRawValue(const QString& raw)
{
    for (const auto& entry : kPresets) {
        if (raw == QString::fromUtf8(entry.raw))
            return entry.preset;
    }
    return std::nullopt;
}

QString provider(CloudTextPreset preset) { return QString::fromUtf8(info(preset).provider); }
QString model(CloudTextPreset preset) { return QString::fromUtf8(info(preset).model); }
QString displayName(CloudTextPreset preset) { return QString::fromUtf8(info(preset).displayName); }
QString detailText(CloudTextPreset preset) { return QString::fromUtf8(info(preset).detailText); }
QString brainDisplayName(CloudTextPreset preset) { return QString::fromUtf8(info(preset).brain); }
QString fallbackBrainDisplayName(CloudTextPreset preset) { return QString::fromUtf8(info(preset).fallbackBrain); }
bool allowsCloudQualityContextMVP(CloudTextPreset preset) { return info(preset).allowsContextMVP; }

// Names the cases directly instead of reading the table's provider column, so a further preset
// with provider "groq" has to be added here as well.
bool isGroq(CloudTextPreset preset)
{
    return preset == CloudTextPreset::groqLlama70B || preset == CloudTextPreset::groqGPTOSS120B;
}

}  // namespace CloudTextPresets

// From this namespace the call reaches the shared helper, not the functions of the same name in
// the nested namespaces. `directBYOK` gives "direct-byok".
QString toString(CloudTextCredentialMode mode) { return rawValue(kCredentialModes, mode); }

namespace CloudDictationPostProcessingModes {

QList<CloudDictationPostProcessingMode> allCases()
{
    QList<CloudDictationPostProcessingMode> out;
    for (const auto& entry : kModes)
        out << entry.mode;
    return out;
}

QString rawValue(CloudDictationPostProcessingMode mode) { return QString::fromUtf8(info(mode).raw); }

// Takes the raw value, not the label: "balanced" is found, "Balanced" gives nothing.
std::optional<CloudDictationPostProcessingMode> fromRawValue(const QString& raw)
{
    for (const auto& entry : kModes) {
        if (raw == QString::fromUtf8(entry.raw))
            return entry.mode;
    }
    return std::nullopt;
}

QString displayName(CloudDictationPostProcessingMode mode) { return QString::fromUtf8(info(mode).displayName); }
QString detailText(CloudDictationPostProcessingMode mode) { return QString::fromUtf8(info(mode).detailText); }

}  // namespace CloudDictationPostProcessingModes

}  // namespace ploxen
