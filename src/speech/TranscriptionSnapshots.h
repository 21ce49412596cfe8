#pragma once

// How transcription stands, as the rest of the application reads it: which recognizer a dictation
// would use and how ready it is, how far the on-device setup has come, and both with the route
// flags; plus the stages of the on-device setup and the parsing of its progress messages.

#include "records/STTProviderType.h"
#include "speech/STTProviderStatus.h"

#include <QString>

#include <optional>
#include <utility>

namespace ploxen {

namespace LocalTranscriptionInstallStage {

enum class Stage { downloadingAssets, verifyingAssets, initializingRuntime, ready };

QString rawValue(Stage stage);
std::optional<Stage> fromRawValue(const QString& raw);
QString defaultMessage(Stage stage);
// "<raw value>:<text>" gives that stage with the trimmed text (or its default message); anything
// else: ready at a fallback of 1.0 or more, initializing at 0.9 or more, else downloading with the
// whole message (or its default when empty).
std::pair<Stage, QString> parse(const QString& progressMessage, std::optional<double> fallbackProgress);

}  // namespace LocalTranscriptionInstallStage

struct EffectiveSTTProviderSnapshot {
    STTProviderType selectedProviderType = STTProviderType::sonvaleParakeet;
    QString effectiveProviderID;
    QString displayName;
    STTProviderStatus status = STTProviderStatus::notInstalled();
    bool usesAdminSonvale = false;
    bool parakeetCachePresent = false;

    // The pill text while a recording cannot start yet.
    QString loadingPillText() const;
    bool operator==(const EffectiveSTTProviderSnapshot&) const = default;
};

class LocalTranscriptionSetupState {
public:
    enum class Kind { downloadingAssets, verifyingAssets, initializingRuntime, failed, missingAssets, ready };

    static LocalTranscriptionSetupState downloadingAssets(std::optional<double> p) { return {Kind::downloadingAssets, p, {}}; }
    static LocalTranscriptionSetupState verifyingAssets(std::optional<double> p) { return {Kind::verifyingAssets, p, {}}; }
    static LocalTranscriptionSetupState initializingRuntime(std::optional<double> p) { return {Kind::initializingRuntime, p, {}}; }
    static LocalTranscriptionSetupState failed(QString message, SetupFailureKind failure = SetupFailureKind::unknown)
    {
        LocalTranscriptionSetupState state{Kind::failed, std::nullopt, std::move(message)};
        state.failure_ = failure;
        return state;
    }
    static LocalTranscriptionSetupState missingAssets() { return {Kind::missingAssets, std::nullopt, {}}; }
    static LocalTranscriptionSetupState ready() { return {Kind::ready, std::nullopt, {}}; }

    Kind kind() const { return kind_; }
    std::optional<double> progress() const { return progress_; }
    const QString& message() const { return message_; }
    // Why a failure happened, as the failing component knew it.
    SetupFailureKind failure() const { return failure_; }
    bool operator==(const LocalTranscriptionSetupState&) const = default;

private:
    LocalTranscriptionSetupState(Kind kind, std::optional<double> progress, QString message)
        : kind_(kind), progress_(progress), message_(std::move(message)) {}
    Kind kind_;
    std::optional<double> progress_;
    QString message_;
    SetupFailureKind failure_ = SetupFailureKind::unknown;
};

struct LocalTranscriptionSetupSnapshot {
    LocalTranscriptionSetupState state = LocalTranscriptionSetupState::missingAssets();
    bool cachePresent = false;
    bool isTemporaryCloudFallback = false;

    bool isPreparing() const;
    bool isFailure() const { return state.kind() == LocalTranscriptionSetupState::Kind::failed; }
    bool isReady() const { return state.kind() == LocalTranscriptionSetupState::Kind::ready; }
    std::optional<double> progress() const { return state.progress(); }
    bool showsDeterminateProgress() const { return isPreparing() && state.progress().has_value(); }
    LocalTranscriptionInstallStage::Stage installStage() const;
    QString chipText() const;
    QString title() const;
    QString subtitle() const;
    QString footerText() const;
    bool operator==(const LocalTranscriptionSetupSnapshot&) const = default;
};

struct EffectiveTranscriptionModeSnapshot {
    EffectiveSTTProviderSnapshot effectiveProvider;
    LocalTranscriptionSetupSnapshot localSetup;
    bool usesCloud = false;
    // The managed cloud carries the requests.
    bool usesBrenvik = false;
    bool usesTemporaryCloudFallback = false;

    QString routeTagText() const { return usesCloud ? QStringLiteral("Cloud") : QStringLiteral("Local"); }
    bool operator==(const EffectiveTranscriptionModeSnapshot&) const = default;
};

}  // namespace ploxen
