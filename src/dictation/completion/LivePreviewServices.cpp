#include "dictation/completion/LivePreviewServices.h"

namespace ploxen {

LivePreviewServices LivePreviewServices::standalone()
{
    LivePreviewServices services;
    services.replacePunctuation = [](const QString& text, const QString&) { return text; };
    services.isThoughtAwareCueActive = [](const QString&) { return false; };
    services.ingestPreviewText = [](const QString&) {};
    services.endSentenceSession = [](const QString&) {};
    services.clearStagedLivePreviewCycle = [] { LivePreviewMetricsStage::shared().clearStagedLivePreviewCycle(); };
    services.stageLivePreviewCycle = [](const SonvaleLivePreviewMetrics& metrics) {
        LivePreviewMetricsStage::shared().stageLivePreviewCycle(metrics);
    };
    return services;
}

}  // namespace ploxen
