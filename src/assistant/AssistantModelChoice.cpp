#include "assistant/AssistantModelChoice.h"

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

const QString kWhere = QStringLiteral("Settings \u2192 Transcription \u2192 On-device post-processing");

}  // namespace

AssistantModelChoice::Route AssistantModelChoice::route() const
{
    switch (kind) {
    case Kind::onDevice: return Route::onDevice;
    case Kind::cloud: return Route::cloud;
    case Kind::onDeviceDownloading:
    case Kind::onDeviceMissing: break;
    }
    return Route::none;
}

std::optional<QString> AssistantModelChoice::notThereReply() const
{
    switch (kind) {
    case Kind::onDeviceDownloading: {
        const int percent = std::isfinite(downloaded) ? int(std::clamp(downloaded, 0.0, 1.0) * 100.0) : 0;
        return QStringLiteral("The on-device model you chose is still downloading") + (percent > 0 ? QStringLiteral(" (%1%)").arg(percent) : QString())
               + QStringLiteral(", so nothing was sent to the cloud. Ask again once it is ready, or turn off Use trained local model in ") + kWhere
               + QStringLiteral(" to have the cloud model answer.");
    }
    case Kind::onDeviceMissing:
        return QStringLiteral("The on-device model you chose is not on this computer yet, so nothing was sent to the cloud. Download it in ") + kWhere
               + QStringLiteral(", or turn off Use trained local model there to have the cloud model answer.");
    case Kind::onDevice:
    case Kind::cloud:
        break;
    }
    return std::nullopt;
}

}  // namespace ploxen
