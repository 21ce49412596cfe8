#include "agent/NativeToolVerifier.h"

#include <QFileInfo>

namespace ploxen {

const NativeToolVerifier& NativeToolVerifier::shared()
{
    static const NativeToolVerifier verifier;
    return verifier;
}

NativeToolVerifier::NativeToolVerifier(ExistsTest exists)
    : exists_(exists ? std::move(exists) : ExistsTest([](const QString& path) { return QFileInfo::exists(path); }))
{
}

ToolVerificationResult NativeToolVerifier::verifyExistingPaths(const QStringList& paths, std::optional<int> expectedCount) const
{
    if (expectedCount && *expectedCount == 0 && paths.isEmpty())
        return {true, QStringLiteral("No paths expected.")};
    if (paths.isEmpty())
        return {false, QStringLiteral("No paths to verify.")};
    if (expectedCount && *expectedCount != paths.size())
        return {false, QStringLiteral("Expected %1 paths, got %2.").arg(*expectedCount).arg(paths.size())};
    for (const QString& path : paths)
        if (!exists_(path))
            return {false, QStringLiteral("Missing verified path: %1.").arg(path)};
    return {true, QStringLiteral("Verified %1 paths.").arg(paths.size())};
}

ToolVerificationResult NativeToolVerifier::verifyPairs(const ToolVerificationRequest& request) const
{
    const qsizetype count = request.sourcePaths.size();
    if (count != request.targetPaths.size())
        return {false, QStringLiteral("Source and target counts do not match.")};
    if (request.expectedCount && *request.expectedCount != count)
        return {false, QStringLiteral("Expected %1 verified moves, got %2.").arg(*request.expectedCount).arg(count)};
    if (count == 0)
        return {false, QStringLiteral("No moved paths to verify.")};
    for (qsizetype i = 0; i < count; ++i) {
        if (!exists_(request.targetPaths.at(i)))
            return {false, QStringLiteral("Target path missing: %1.").arg(request.targetPaths.at(i))};
        if (exists_(request.sourcePaths.at(i)))
            return {false, QStringLiteral("Source path still exists: %1.").arg(request.sourcePaths.at(i))};
    }
    return {true, QStringLiteral("Verified %1 moved paths.").arg(count)};
}

ToolVerificationResult NativeToolVerifier::verify(const ToolVerificationRequest& request) const
{
    using M = ToolVerificationMethod;
    switch (request.method) {
    case M::resolvedPathsExist:
        return verifyExistingPaths(request.sourcePaths + request.targetPaths, request.expectedCount);
    case M::openRequestAccepted:
    case M::urlLaunchRequested:
    case M::shortcutLaunchRequested:
        if (!request.launchRequested)
            return {false, QStringLiteral("Launch request was not accepted.")};
        if (request.sourcePaths.isEmpty())
            return {true, QStringLiteral("Launch request accepted.")};
        return verifyExistingPaths(request.sourcePaths, int(request.sourcePaths.size()));
    case M::textOutputGenerated:
        if (request.generatedText && !request.generatedText->trimmed().isEmpty())
            return {true, QStringLiteral("Text output generated.")};
        return {false, QStringLiteral("No text output was generated.")};
    case M::textMutationConfirmed:
        if (request.launchRequested)
            return {true, QStringLiteral("Text mutation confirmed.")};
        return {false, QStringLiteral("Text mutation was not confirmed.")};
    case M::sourceDestinationPairVerified:
    case M::organizedFilesVerified:
        return verifyPairs(request);
    case M::notificationPendingRequest:
        if (!request.expectedNotificationIdentifier)
            return {false, QStringLiteral("No notification identifier to verify.")};
        if (request.pendingNotificationIdentifiers.contains(*request.expectedNotificationIdentifier))
            return {true, QStringLiteral("Notification request is pending.")};
        return {false, QStringLiteral("Notification request is not pending.")};
    case M::noteFileExists:
    case M::outputFileExists:
    case M::copiedFileExists:
        return verifyExistingPaths(request.targetPaths, request.expectedCount);
    }
    return {false, QStringLiteral("No paths to verify.")};
}

}  // namespace ploxen
