#pragma once

// When the selected local model may be loaded ahead of use: explicit user reasons always, the
// launch never, the 2B model never in the background on a machine below 18 GiB, and otherwise only
// while nothing is loaded or loading and the memory snapshot does not refuse. Pure decisions.

#include "records/LocalLLMModel.h"

#include <QString>

#include <optional>

namespace ploxen {

struct LocalLLMPrewarmPolicyDecision {
    bool allowed = false;
    QString detail;
    bool isExplicitUserAction = false;
    bool operator==(const LocalLLMPrewarmPolicyDecision&) const = default;
};

// What the memory snapshot says when a warm-up is decided: its reason to refuse background
// warm-ups, if any, and the resident memory of the application and of its helper processes (0 when
// unreadable), which every decision records.
struct LocalLLMMemorySnapshot {
    std::optional<QString> backgroundRefusal;
    qint64 appRSSMB = 0;
    qint64 sidecarRSSMB = 0;
};

namespace LocalLLMWarmupPolicy {

inline constexpr qint64 kGiB = 1073741824;
inline constexpr qint64 kLowMemoryBytes = 18 * kGiB;

// "text_command", "user", "manual", "settings_change" or "repair_dictation_eval" in any case.
bool isExplicitUserWarmupReason(const QString& reason);
// False exactly for the 2B model on a machine below 18 GiB.
bool shouldKeepPrimaryModelWarm(LocalLLMModel model, qint64 physicalMemoryBytes);
// 256 MiB below 12 GiB, 512 MiB below 24 GiB, 1 GiB above; at most 384 MiB for background reasons.
qint64 cacheLimitBytes(qint64 physicalMemoryBytes, const QString& reason);
// A load without a recorded reason (a direct request) gets the machine's full figure.
qint64 cacheLimitBytes(qint64 physicalMemoryBytes, const std::optional<QString>& loadReason);

LocalLLMPrewarmPolicyDecision decide(const QString& reason, const std::optional<QString>& memoryRefusal,
                                     int loadedModelCount, int inFlightLoadCount, bool keepPrimaryModelWarm);

}  // namespace LocalLLMWarmupPolicy

}  // namespace ploxen
