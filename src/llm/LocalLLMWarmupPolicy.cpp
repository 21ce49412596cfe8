/*
 * Decides whether a model may be warmed up and how large its cache may grow, from the reason
 * given, the machine's memory and what is already loaded. The functions keep no state; the reason
 * string is sorted into user action or background work, and that choice drives both answers.
 */
#include "llm/LocalLLMWarmupPolicy.h"

#include <algorithm>

namespace ploxen::LocalLLMWarmupPolicy {

// Matches markers anywhere in the reason and ignores case, so "Manual_reload" counts as explicit.
// A new background reason must not contain a marker such as "user".
bool isExplicitUserWarmupReason(const QString& reason)
{
    const QString lower = reason.toLower();
    for (const char* marker : {"text_command", "user", "manual", "settings_change", "repair_dictation_eval"}) {
        if (lower.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

bool shouldKeepPrimaryModelWarm(LocalLLMModel model, qint64 physicalMemoryBytes)
{
    return !(physicalMemoryBytes < kLowMemoryBytes && model == LocalLLMModel::qwen3_5_2b_4bit);
}

qint64 cacheLimitBytes(qint64 physicalMemoryBytes, const QString& reason)
{
    constexpr qint64 kMiB = 1048576;
    // The bounds are exclusive: exactly 12 GiB already gets 512 MiB.
    const qint64 base = physicalMemoryBytes < 12 * kGiB ? 256 * kMiB : physicalMemoryBytes < 24 * kGiB ? 512 * kMiB : kGiB;
    // On 16 GiB a user action gets 512 MiB and background work 384; on 8 GiB both get 256.
    return isExplicitUserWarmupReason(reason) ? base : std::min(base, 384 * kMiB);
}

// A missing reason counts as manual and so gets the uncapped limit.
qint64 cacheLimitBytes(qint64 physicalMemoryBytes, const std::optional<QString>& loadReason)
{
    return loadReason ? cacheLimitBytes(physicalMemoryBytes, *loadReason)
                      : cacheLimitBytes(physicalMemoryBytes, QStringLiteral("manual"));
}

// The first matching rule wins, and its detail is what the caller sees. A background reason with
// one load in flight and a memory refusal reports "load-in-flight".
LocalLLMPrewarmPolicyDecision decide(const QString& reason, const std::optional<QString>& memoryRefusal,
                                     int loadedModelCount, int inFlightLoadCount, bool keepPrimaryModelWarm)
{
    const bool explicitAction = isExplicitUserWarmupReason(reason);
    auto decision = [explicitAction](bool allowed, const char* detail) {
        return LocalLLMPrewarmPolicyDecision{allowed, QString::fromLatin1(detail), explicitAction};
    };
    // A user action skips every check below, the memory refusal included.
    if (explicitAction)
        return decision(true, "explicit-user-action");
    const QString lower = reason.toLower();
    if (lower == QLatin1String("app_launch") || lower == QLatin1String("startup_hint_kickoff"))
        return decision(false, "launch-prewarm-disabled");
    if (!keepPrimaryModelWarm)
        return decision(false, "device-budget-refused");
    if (inFlightLoadCount > 0)
        return decision(false, "load-in-flight");
    if (loadedModelCount > 0)
        return decision(false, "model-already-loaded");
    if (memoryRefusal)
        return LocalLLMPrewarmPolicyDecision{false, *memoryRefusal, explicitAction};
    return decision(true, "background-prewarm-allowed");
}

}  // namespace ploxen::LocalLLMWarmupPolicy
