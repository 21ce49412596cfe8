#include "speech/ProviderError.h"

namespace ploxen {

QString ProviderError::description() const
{
    switch (kind_) {
    case Kind::providerNotReady:
        return QStringLiteral("Provider not ready: ") + detail_;
    case Kind::providerStillPreparing:
        return detail_;
    case Kind::transcriptionFailed:
        return QStringLiteral("Transcription failed: ") + detail_;
    case Kind::noProviderSelected:
        return QStringLiteral("No STT provider selected");
    case Kind::modelNotDownloaded:
        return QStringLiteral("Model needs to be downloaded first");
    case Kind::transcriptionAlreadyInProgress:
        return QStringLiteral("Another transcription is already running");
    }
    return {};
}

bool ProviderError::isRetryableWithoutProviderChange() const
{
    switch (kind_) {
    case Kind::providerStillPreparing:
    case Kind::transcriptionFailed:
    case Kind::transcriptionAlreadyInProgress:
        return true;
    case Kind::providerNotReady:
    case Kind::noProviderSelected:
    case Kind::modelNotDownloaded:
        return false;
    }
    return false;
}

QString SpeechError::localizedDescription() const
{
    switch (kind_) {
    case Kind::provider: return provider_->description();
    case Kind::cancelled: return QStringLiteral("The operation was cancelled.");
    case Kind::preparationTimeout: return description_ + QStringLiteral(" timed out");
    case Kind::managedExhausted:
        return QStringLiteral("Both cloud engines are unavailable. You can retry the saved recording.");
    case Kind::stalled:
    case Kind::network:
    case Kind::other: return description_;
    }
    return description_;
}

SetupFailureKind SpeechError::setupFailure() const
{
    if (setupFailure_ != SetupFailureKind::unknown)
        return setupFailure_;
    return kind_ == Kind::network && !networkCancelled_ ? SetupFailureKind::offline : SetupFailureKind::unknown;
}

}  // namespace ploxen
