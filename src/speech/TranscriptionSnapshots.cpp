#include "speech/TranscriptionSnapshots.h"

#include <cmath>

namespace ploxen {

namespace LocalTranscriptionInstallStage {

QString rawValue(Stage stage)
{
    switch (stage) {
    case Stage::downloadingAssets: return QStringLiteral("downloading_assets");
    case Stage::verifyingAssets: return QStringLiteral("verifying_assets");
    case Stage::initializingRuntime: return QStringLiteral("initializing_runtime");
    case Stage::ready: return QStringLiteral("ready");
    }
    return {};
}

std::optional<Stage> fromRawValue(const QString& raw)
{
    for (Stage stage : {Stage::downloadingAssets, Stage::verifyingAssets, Stage::initializingRuntime, Stage::ready}) {
        if (rawValue(stage) == raw)
            return stage;
    }
    return std::nullopt;
}

QString defaultMessage(Stage stage)
{
    switch (stage) {
    case Stage::downloadingAssets: return QStringLiteral("Downloading model assets.");
    case Stage::verifyingAssets: return QStringLiteral("Verifying downloaded files.");
    case Stage::initializingRuntime: return QStringLiteral("Initializing local runtime.");
    case Stage::ready: return QStringLiteral("Local transcription is ready.");
    }
    return {};
}

std::pair<Stage, QString> parse(const QString& progressMessage, std::optional<double> fallbackProgress)
{
    const qsizetype colon = progressMessage.indexOf(QLatin1Char(':'));
    const QString head = colon < 0 ? progressMessage : progressMessage.left(colon);
    if (const auto stage = fromRawValue(head)) {
        const QString rest = colon < 0 ? QString() : progressMessage.mid(colon + 1).trimmed();
        return {*stage, rest.isEmpty() ? defaultMessage(*stage) : rest};
    }
    if (fallbackProgress && *fallbackProgress >= 1.0)
        return {Stage::ready, defaultMessage(Stage::ready)};
    if (fallbackProgress && *fallbackProgress >= 0.9)
        return {Stage::initializingRuntime, defaultMessage(Stage::initializingRuntime)};
    return {Stage::downloadingAssets, progressMessage.isEmpty() ? defaultMessage(Stage::downloadingAssets) : progressMessage};
}

}  // namespace LocalTranscriptionInstallStage

namespace {

QString snapshotPercent(double progress)
{
    return QString::number(std::isfinite(progress) ? static_cast<long long>(std::trunc(progress * 100.0)) : 0);
}

}  // namespace

QString EffectiveSTTProviderSnapshot::loadingPillText() const
{
    switch (status.kind()) {
    case STTProviderStatus::Kind::loading:
    case STTProviderStatus::Kind::initializing:
    case STTProviderStatus::Kind::cached: return QStringLiteral("Still setting up");
    case STTProviderStatus::Kind::downloading:
    case STTProviderStatus::Kind::notInstalled: return QStringLiteral("Getting ready");
    case STTProviderStatus::Kind::unavailable:
    case STTProviderStatus::Kind::error: return status.text().isEmpty() ? QStringLiteral("Try again in a moment") : status.text();
    case STTProviderStatus::Kind::ready: return QStringLiteral("Ready");
    }
    return {};
}

bool LocalTranscriptionSetupSnapshot::isPreparing() const
{
    using Kind = LocalTranscriptionSetupState::Kind;
    return state.kind() == Kind::downloadingAssets || state.kind() == Kind::verifyingAssets
           || state.kind() == Kind::initializingRuntime;
}

LocalTranscriptionInstallStage::Stage LocalTranscriptionSetupSnapshot::installStage() const
{
    using Kind = LocalTranscriptionSetupState::Kind;
    using Stage = LocalTranscriptionInstallStage::Stage;
    switch (state.kind()) {
    case Kind::downloadingAssets: return Stage::downloadingAssets;
    case Kind::verifyingAssets: return Stage::verifyingAssets;
    case Kind::initializingRuntime: return Stage::initializingRuntime;
    case Kind::failed: return cachePresent ? Stage::initializingRuntime : Stage::downloadingAssets;
    case Kind::missingAssets: return Stage::downloadingAssets;
    case Kind::ready: return Stage::ready;
    }
    return Stage::downloadingAssets;
}

QString LocalTranscriptionSetupSnapshot::chipText() const
{
    using Kind = LocalTranscriptionSetupState::Kind;
    switch (state.kind()) {
    case Kind::downloadingAssets: return QStringLiteral("Downloading");
    case Kind::verifyingAssets: return QStringLiteral("Verifying");
    case Kind::initializingRuntime: return QStringLiteral("Preparing");
    case Kind::failed: return QStringLiteral("Needs Attention");
    case Kind::missingAssets: return QStringLiteral("Preparing");
    case Kind::ready: return QStringLiteral("Ready");
    }
    return {};
}

QString LocalTranscriptionSetupSnapshot::title() const
{
    using Kind = LocalTranscriptionSetupState::Kind;
    switch (state.kind()) {
    case Kind::downloadingAssets: return QStringLiteral("Downloading local transcription");
    case Kind::verifyingAssets: return QStringLiteral("Verifying local transcription files");
    case Kind::initializingRuntime: return QStringLiteral("Setting up local transcription");
    case Kind::failed: return QStringLiteral("Local transcription needs attention");
    case Kind::missingAssets: return QStringLiteral("Getting ready");
    case Kind::ready: return QStringLiteral("Local transcription is ready");
    }
    return {};
}

QString LocalTranscriptionSetupSnapshot::subtitle() const
{
    using Kind = LocalTranscriptionSetupState::Kind;
    const std::optional<double> p = state.progress();
    auto withProgress = [&p](const QString& base) {
        return p ? base + QStringLiteral(" (") + snapshotPercent(*p) + QStringLiteral("%).") : base + QLatin1Char('.');
    };
    switch (state.kind()) {
    case Kind::downloadingAssets: return withProgress(QStringLiteral("Downloading what you need"));
    case Kind::verifyingAssets: return withProgress(QStringLiteral("Verifying downloaded files"));
    case Kind::initializingRuntime: return withProgress(QStringLiteral("This can take a little longer on first launch"));
    case Kind::failed:
        return state.message().isEmpty() ? QStringLiteral("Retry local setup to continue using local transcription.") : state.message();
    case Kind::missingAssets: return QStringLiteral("Getting everything ready for local transcription.");
    case Kind::ready: return QStringLiteral("Ready to use.");
    }
    return {};
}

QString LocalTranscriptionSetupSnapshot::footerText() const
{
    using Kind = LocalTranscriptionSetupState::Kind;
    if (state.kind() == Kind::failed)
        return isTemporaryCloudFallback ? QStringLiteral("Using cloud for now. Retry local setup when you're ready.")
                                        : QStringLiteral("Local transcription needs attention. Retry local setup to finish setup.");
    if (state.kind() == Kind::ready)
        return isTemporaryCloudFallback ? QStringLiteral("Local transcription is ready. Switching back now.")
                                        : QStringLiteral("Local transcription is ready to use.");
    return isTemporaryCloudFallback ? QStringLiteral("Using cloud for now while local setup finishes.")
                                    : QStringLiteral("This can take a little longer on first launch.");
}

}  // namespace ploxen
