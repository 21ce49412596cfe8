#pragma once

// The speech-provider registry's failures with their texts and retry rule, and the error every
// speech operation reports: a provider error, a cancellation, a preparation that ran out of time,
// a recognizer that stopped answering, a network failure, or another component's error under its
// type name.

#include "records/SetupFailureKind.h"

#include <QString>

#include <optional>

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

class SpeechError {
public:
    enum class Kind { provider, cancelled, preparationTimeout, stalled, network, managedExhausted, other };

    SpeechError() : SpeechError(Kind::other, {}, {}) {}
    SpeechError(ProviderError error) : kind_(Kind::provider), provider_(std::move(error)) {}  // NOLINT: a provider error is one
    static SpeechError cancelled() { return SpeechError(Kind::cancelled, QStringLiteral("CancellationError"), {}); }
    // "<description> timed out".
    static SpeechError preparationTimeout(const QString& description)
    {
        return SpeechError(Kind::preparationTimeout, QStringLiteral("ProviderPreparationTimeoutError"), description);
    }
    // The recognizer stopped answering in the middle of a request and was ended; the same request
    // may well succeed on a fresh one. `description` is the sentence users see.
    static SpeechError stalled(const QString& description)
    {
        return SpeechError(Kind::stalled, QStringLiteral("RecognizerStalledError"), description);
    }
    // A network error; `cancelled` marks the network layer's own cancellation code.
    static SpeechError network(const QString& description, bool cancelled = false)
    {
        SpeechError error(Kind::network, QStringLiteral("URLError"), description);
        error.networkCancelled_ = cancelled;
        return error;
    }
    static SpeechError managedExhausted()
    {
        return SpeechError(Kind::managedExhausted, QStringLiteral("ManagedTranscriptionExhaustedError"), {});
    }
    // Another component's error: its type name (used as a failure reason in metrics) and text.
    static SpeechError other(const QString& typeName, const QString& description)
    {
        return SpeechError(Kind::other, typeName, description);
    }

    Kind kind() const { return kind_; }
    const ProviderError* providerError() const { return kind_ == Kind::provider ? &*provider_ : nullptr; }
    // The platform's task cancellation only.
    bool isTaskCancellation() const { return kind_ == Kind::cancelled; }
    // The task's cancellation or a network cancellation.
    bool isCancellation() const { return kind_ == Kind::cancelled || (kind_ == Kind::network && networkCancelled_); }
    QString typeName() const { return kind_ == Kind::provider ? QStringLiteral("ProviderError") : typeName_; }
    QString localizedDescription() const;
    // Why a preparation failed, as the failing component knew it: what it marked, else offline
    // for a network error, else unknown.
    SetupFailureKind setupFailure() const;
    SpeechError withSetupFailure(SetupFailureKind failure) const
    {
        SpeechError copy = *this;
        copy.setupFailure_ = failure;
        return copy;
    }

    bool operator==(const SpeechError&) const = default;

private:
    SpeechError(Kind kind, QString typeName, QString description)
        : kind_(kind), typeName_(std::move(typeName)), description_(std::move(description))
    {
    }

    Kind kind_;
    std::optional<ProviderError> provider_;
    QString typeName_;
    QString description_;
    bool networkCancelled_ = false;
    SetupFailureKind setupFailure_ = SetupFailureKind::unknown;
};

}  // namespace ploxen
