#pragma once

// The speech-provider registry's failures with their texts and retry rule. The registry itself is
// not built yet; the dictation cycle raises and classifies these values, so they live here until
// the registry takes them over.

#include <QString>

namespace ploxen {

class ProviderError {
public:
    enum class Kind {
        providerNotReady,                // "Provider not ready: <detail>"
        providerStillPreparing,          // the detail itself, a whole sentence
        transcriptionFailed,             // "Transcription failed: <detail>"
        noProviderSelected,              // "No STT provider selected"
        modelNotDownloaded,              // "Model needs to be downloaded first"
        transcriptionAlreadyInProgress,  // "Another transcription is already running"
    };

    static ProviderError providerNotReady(const QString& detail) { return {Kind::providerNotReady, detail}; }
    static ProviderError providerStillPreparing(const QString& detail) { return {Kind::providerStillPreparing, detail}; }
    static ProviderError transcriptionFailed(const QString& detail) { return {Kind::transcriptionFailed, detail}; }
    static ProviderError noProviderSelected() { return {Kind::noProviderSelected, {}}; }
    static ProviderError modelNotDownloaded() { return {Kind::modelNotDownloaded, {}}; }
    static ProviderError transcriptionAlreadyInProgress() { return {Kind::transcriptionAlreadyInProgress, {}}; }

    Kind kind() const { return kind_; }
    // Empty for the kinds without one.
    const QString& detail() const { return detail_; }
    // The text users and logs see.
    QString description() const;
    // Whether trying again with the same provider can help.
    bool isRetryableWithoutProviderChange() const;

    friend bool operator==(const ProviderError&, const ProviderError&) = default;

private:
    ProviderError(Kind kind, QString detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    QString detail_;
};

}  // namespace ploxen
