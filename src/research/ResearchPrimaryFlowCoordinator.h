#pragma once

// Runs one research intent from start to a single outcome: a local utility answer, a source
// lookup (with its guide or summary document), a structured news lookup, a long-form article or
// brief, an answer of the answer strategies, an answer of the recovery after a failure, a warning
// that cloud access is missing, or a failure with its reason. It presents nothing: the
// presentation assembly maps the outcome to effects. A value type over injected operations; every
// step runs on the main thread, awaited one after another, and no state outlives a call.

#include "research/ResearchAnswerCoordinator.h"
#include "research/ResearchExecutionCoordinator.h"
#include "research/ResearchExecutionProgress.h"
#include "research/ResearchPresentationAssembly.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>

namespace ploxen {

class ResearchPrimaryFlowCoordinator {
public:
    struct Operations {
        // never fails
        std::function<QCoro::Task<HowToGuide>(QString topic, QList<PaperResult> results)> buildHowToGuide;
        std::function<QString(const QString& topic)> cloudWarningMessage;
        // never fails; `onProgress` may be empty
        std::function<QCoro::Task<std::optional<FactualAnswer>>(QString topic, ResearchAnswerProgressCallback onProgress)>
            resolveUtilityAnswer;
        // never fails
        std::function<QCoro::Task<ResearchArticleExecutionResult>(ResearchIntent intent, int baseTimeoutMs,
                                                                  ResearchExecutionProgressCallback onProgress)>
            executeArticle;
        std::function<ResearchTask<ResearchLookupExecutionResult>(ResearchIntent intent, std::optional<QString> displayTopic,
                                                                  int timeoutMs, bool buildSummary,
                                                                  ResearchExecutionProgressCallback onProgress)>
            executeLookup;
        std::function<ResearchTask<ResearchPrimaryAnswerOutcome>(QString topic, int timeoutMs, ResearchAnswerProgressCallback onProgress,
                                                                 std::function<FactualAnswer(const QString&)> handoffAnswer)>
            executePrimaryAnswer;
        // never fails
        std::function<QCoro::Task<ResearchAnswerRecoveryOutcome>(QString topic, ResearchError error,
                                                                 ResearchAnswerProgressCallback onProgress)>
            recoverAnswer;

        // Bound to the execution coordinator, the answer coordinator and the warning text.
        static Operations live(ResearchExecutionCoordinator execution, ResearchAnswerCoordinator answers,
                               std::function<QString(const QString& topic)> cloudWarningMessage);
    };

    static inline const QString kArticleUnavailableMessage = QStringLiteral(
        "I couldn't finish that long-form research draft yet. Try a narrower topic or try again in a moment.");
    static inline const QString kGenericAnswerFallbackText =
        QStringLiteral("I couldn\u2019t complete live retrieval right now. Please try again in a moment.");
    // "Use Right Ctrl+Alt for agent workflow": the agent shortcut as this desktop's keys read.
    static QString handoffFinalText();
    static constexpr int kNewsLimit = 5;

    explicit ResearchPrimaryFlowCoordinator(Operations operations) : operations(std::move(operations)) {}

    Operations operations;

    // One research run; never fails. `onProgress` may be empty; `fnOptionHandoffAnswer` builds the
    // answer that hands a question to the agent lane.
    QCoro::Task<ResearchPrimaryFlowOutcome> execute(ResearchPrimaryFlowRequest request,
                                                    std::function<void(const ResearchPrimaryFlowProgress&)> onProgress,
                                                    std::function<FactualAnswer(const QString&)> fnOptionHandoffAnswer) const;
};

}  // namespace ploxen
