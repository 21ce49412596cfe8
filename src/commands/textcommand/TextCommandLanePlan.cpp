/*
 * Turns a preset id and a few settings into ordered lane ids. The long-form plans are fixed lists,
 * one per kind of preset, while the fast execution plan is assembled from a primary lane, the
 * on-device lanes and the secondary lanes. In the switches the Groq presets break out and share
 * the return at the end.
 */
#include "commands/textcommand/TextCommandLanePlan.h"

#include "settings/CloudTextPreferences.h"

namespace ploxen::TextCommandLanePlan {

namespace {

const QString kLocal = QStringLiteral("local");
const QString kOpenAIManaged = QStringLiteral("openai-managed");
const QString kGroqManaged = QStringLiteral("groq-managed");
const QString kGroqByok = QStringLiteral("groq-byok");
const QString kOpenAIByok = QStringLiteral("openai-byok");
const QString kClaudeAgent = QStringLiteral("claude-agent");
const QString kLocalFallback = QStringLiteral("local-fallback");

CloudTextPreset presetOf(const QString& id)
{
    return CloudTextPreferences::cloudTextPresetFor(id);
}

// Keeps the first position of a lane, so a later mention neither moves it nor makes it run twice.
void appendOnce(QStringList& plan, const QString& lane)
{
    if (!plan.contains(lane))
        plan << lane;
}

}  // namespace

// Under the fast policy this gives at most the warm local lane and one managed lane; own-key lanes
// appear only in the long-form lists.
QStringList plannedLaneOrder(TextCommandExecutionPolicy policy, bool preferWarmLocalFirst, const QString& cloudTextPreset)
{
    const CloudTextPreset preset = presetOf(cloudTextPreset);
    if (policy == TextCommandExecutionPolicy::fastTransform) {
        QStringList plan;
        if (preferWarmLocalFirst)
            plan << kLocal;
        plan << (CloudTextPresets::isGroq(preset) ? kGroqManaged : kOpenAIManaged);
        return plan;
    }
    // There is no default case, so a compiler that checks enum switches can point out a new preset
    // that has no plan yet.
    switch (preset) {
    case CloudTextPreset::openAIManagedGPT54Mini:
        return {kOpenAIManaged, kGroqManaged, kClaudeAgent, kLocalFallback};
    case CloudTextPreset::openAIByokGPT54Mini:
        return {kOpenAIByok, kOpenAIManaged, kGroqManaged, kClaudeAgent, kLocalFallback};
    case CloudTextPreset::groqLlama70B:
    case CloudTextPreset::groqGPTOSS120B:
        break;
    }
    return {kGroqManaged, kGroqByok, kOpenAIManaged, kClaudeAgent, kLocalFallback};
}

// `useOwnApiKey` matters only for the Groq presets; an OpenAI preset already fixes whose key is
// used.
QString preferredCloudLaneRawValue(const QString& cloudTextPreset, bool useOwnApiKey)
{
    switch (presetOf(cloudTextPreset)) {
    case CloudTextPreset::openAIManagedGPT54Mini:
        return kOpenAIManaged;
    case CloudTextPreset::openAIByokGPT54Mini:
        return kOpenAIByok;
    case CloudTextPreset::groqLlama70B:
    case CloudTextPreset::groqGPTOSS120B:
        break;
    }
    return useOwnApiKey ? kGroqByok : kGroqManaged;
}

// The Groq list names both Groq lanes, one of which is also the primary, so a caller has to drop
// the duplicate.
QStringList fallbackCloudLaneRawValues(const QString& cloudTextPreset)
{
    switch (presetOf(cloudTextPreset)) {
    case CloudTextPreset::openAIManagedGPT54Mini:
        return {kGroqManaged};
    case CloudTextPreset::openAIByokGPT54Mini:
        return {kOpenAIManaged, kGroqManaged};
    case CloudTextPreset::groqLlama70B:
    case CloudTextPreset::groqGPTOSS120B:
        break;
    }
    return {kGroqByok, kGroqManaged, kOpenAIManaged};
}

QStringList plannedFastTransformLaneOrder(bool useOwnApiKey, bool /*useLocalLLM*/, const QString& cloudTextPreset)
{
    return {preferredCloudLaneRawValue(cloudTextPreset, useOwnApiKey)};
}

// With own key, on-device model and warm start all on, a Groq preset gives local, groq-byok,
// local-fallback, groq-managed, openai-managed.
QStringList plannedFastTransformExecutionLaneOrder(bool useOwnApiKey, bool useLocalLLM, const QString& cloudTextPreset,
                                                   bool preferWarmLocalFirst)
{
    QStringList plan;
    // Only a model that is already warm may go before the cloud: "local" never loads one.
    if (preferWarmLocalFirst && useLocalLLM)
        plan << kLocal;
    appendOnce(plan, preferredCloudLaneRawValue(cloudTextPreset, useOwnApiKey));
    // The fallback may load the model, so it waits behind the primary cloud lane.
    if (useLocalLLM)
        appendOnce(plan, kLocalFallback);
    // Without an own key groq-managed is already in the plan as the primary, so only groq-byok and
    // openai-managed are added.
    for (const QString& lane : fallbackCloudLaneRawValues(cloudTextPreset))
        appendOnce(plan, lane);
    return plan;
}

// Takes no own-key setting: a Groq preset gives groq-byok here even where
// `preferredCloudLaneRawValue` would give groq-managed.
QString directCloudLaneRawValue(const QString& cloudTextPreset)
{
    switch (presetOf(cloudTextPreset)) {
    case CloudTextPreset::openAIManagedGPT54Mini:
        return kOpenAIManaged;
    case CloudTextPreset::openAIByokGPT54Mini:
        return kOpenAIByok;
    case CloudTextPreset::groqLlama70B:
    case CloudTextPreset::groqGPTOSS120B:
        break;
    }
    return kGroqByok;
}

}  // namespace ploxen::TextCommandLanePlan
