#pragma once

// The order in which the text command runner tries its lanes, as lists of lane ids: pure
// functions of the execution policy, the warm-local preference and the user's cloud text preset,
// own-key and on-device settings. A preset id names its preset as the settings normalise it (any
// unknown id plans like "groq-gpt-oss-120b").
//
// A fast transform never waits for a model load before a cloud lane: only the warm "local" lane
// may come first; "local-fallback", which may load the model, follows the preset's primary cloud
// lane. "claude-agent" is never part of a fast plan, and the long-form plan never has "local".

#include "commands/TextCommandRunner.h"

#include <QString>
#include <QStringList>

namespace ploxen::TextCommandLanePlan {

QStringList plannedLaneOrder(TextCommandExecutionPolicy policy, bool preferWarmLocalFirst,
                             const QString& cloudTextPreset = QStringLiteral("groq-gpt-oss-120b"));
QStringList plannedFastTransformExecutionLaneOrder(bool useOwnApiKey, bool useLocalLLM, const QString& cloudTextPreset,
                                                   bool preferWarmLocalFirst);

// The primary cloud lane of a preset, its secondary lanes, and the one-element fast plan of the
// primary lane.
QString preferredCloudLaneRawValue(const QString& cloudTextPreset, bool useOwnApiKey);
QStringList fallbackCloudLaneRawValues(const QString& cloudTextPreset);
QStringList plannedFastTransformLaneOrder(bool useOwnApiKey, bool useLocalLLM, const QString& cloudTextPreset);
// "groq-byok" for a Groq preset, "openai-byok" / "openai-managed" for the OpenAI presets.
QString directCloudLaneRawValue(const QString& cloudTextPreset);

}  // namespace ploxen::TextCommandLanePlan
