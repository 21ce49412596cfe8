#include "dictation/completion/RecentDictationDecisionContext.h"

#include "platform/Log.h"

namespace ploxen::RecentDictationDecisionContext {

namespace {

void logRecentDecisionContext(const QString& decision, const std::optional<QString>& reason = std::nullopt,
                              const std::optional<QString>& source = std::nullopt)
{
    LogLine line(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️"));
    line.kv(QStringLiteral("recentDecisionContext"), decision);
    if (reason)
        line.kv(QStringLiteral("reason"), *reason);
    if (source)
        line.kv(QStringLiteral("source"), *source);
}

}  // namespace

std::optional<RecentExternalDictationContext> resolve(const RecentDictationDecisionInputs& inputs,
                                                      const RecentDictationDecisionOperations& ops)
{
    std::optional<QString> refusal;
    if (!inputs.autoInject)
        refusal = QStringLiteral("auto_inject_off");
    else if (!inputs.isPlainTriggerKeyDictation)
        refusal = QStringLiteral("not_plain_fn");
    else if (inputs.hasUtilityDispatchIntent)
        refusal = QStringLiteral("utility_dispatch");
    else if (ops.shouldInjectIntoActivePloxenInput())
        refusal = QStringLiteral("ploxen_input");
    if (refusal) {
        logRecentDecisionContext(QStringLiteral("unavailable"), refusal);
        ops.resetDecisionBuffer();
        return std::nullopt;
    }

    // The place captured at the recording's start, unless a thought-aware dictation needs the text
    // before the cursor that only a fresh capture reads.
    if (!inputs.isSmartThoughtAware) {
        if (const std::optional<ExactTextReplacementTarget> target = ops.capturedExternalDeliveryTarget()) {
            if (const auto scope = RecentDictationDecisionBuffer::Scope::make(target->bundleIdentifier, target->processIdentifier,
                                                                              target->windowTitle)) {
                logRecentDecisionContext(QStringLiteral("ready"), std::nullopt, QStringLiteral("recording_target"));
                return RecentExternalDictationContext{*scope, *target, QString()};
            }
        }
    }

    if (std::optional<RecentExternalDictationContext> context = ops.captureRecentExternalDictationContext()) {
        logRecentDecisionContext(QStringLiteral("ready"));
        return context;
    }
    logRecentDecisionContext(QStringLiteral("unavailable"), QStringLiteral("strict_capture"));
    ops.resetDecisionBuffer();
    return std::nullopt;
}

}  // namespace ploxen::RecentDictationDecisionContext
