#pragma once

// What the latency recorder reads of a recognition result: the provider that produced it and, when
// the result names its route, the route and the managed service's own timings (whole ms).

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ploxen {

struct DictationLatencyRouteDiagnostics {
    QString route;  // "cloud_proxy", "cloud_direct", "local_sonvale_<mode>"
    std::optional<qint64> proxyRttMs;
    std::optional<qint64> providerProcessingMs;
    std::optional<qint64> edgePostOverheadMs;
    std::optional<qint64> authValidationMs;
    std::optional<qint64> formDataParseMs;
    std::optional<qint64> accessChecksMs;
    std::optional<qint64> upstreamRequestMs;
    std::optional<qint64> postGroqWritebackMs;

    bool operator==(const DictationLatencyRouteDiagnostics&) const = default;
};

struct DictationLatencyTranscription {
    std::optional<QString> provider;
    std::optional<QString> model;
    bool isLocal = false;
    qint64 latencyMs = 0;
    std::optional<DictationLatencyRouteDiagnostics> diagnostics;

    bool operator==(const DictationLatencyTranscription&) const = default;
};

}  // namespace ploxen
