#pragma once

// The neighbouring services the live preview consults besides its Operations: spoken punctuation,
// the thought-aware cue, the sentence pipeline of the running recording and the staging of the
// preview's metrics. Their subsystems are not built yet; `standalone()` gives the forms that work
// without them (no punctuation replacement, no thought-aware cue, no sentence pipeline, metrics
// staged in LivePreviewMetricsStage::shared()). The application replaces each member as its
// subsystem arrives; tests pass their own.

#include "dictation/completion/SonvaleLivePreviewMetrics.h"

#include <QString>

#include <functional>
#include <memory>

namespace ploxen {

class DictationLatencyTelemetry;
class PolishPolicyServices;
class SentenceStreamPolisher;

// Replaces spoken punctuation and layout words for the language "de", "en" or "auto".
using PunctuationReplacer = std::function<QString(const QString& text, const QString& language)>;

struct LivePreviewServices {
    PunctuationReplacer replacePunctuation;
    // Whether the thought-aware analysis of the text finds any signal (it is "active").
    std::function<bool(const QString& text)> isThoughtAwareCueActive;
    // The sentence stream polisher of the running recording.
    std::function<void(const QString& previewText)> ingestPreviewText;
    std::function<void(const QString& reason)> endSentenceSession;
    // The latency telemetry's staging of the preview metrics.
    std::function<void()> clearStagedLivePreviewCycle;
    std::function<void(const SonvaleLivePreviewMetrics&)> stageLivePreviewCycle;

    static LivePreviewServices standalone();
    // The application's forms: the text pipeline's spoken punctuation, the thought-aware analysis of
    // the polisher's current policies (none: no cue), the recording's sentence pipeline and the
    // latency telemetry's staging.
    static LivePreviewServices live(SentenceStreamPolisher& sentences, DictationLatencyTelemetry& latency,
                                    std::function<std::shared_ptr<const PolishPolicyServices>()> policies);
};

}  // namespace ploxen
