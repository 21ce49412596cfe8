/*
 * Runs a research question again for a page and reports the outcome by signal. The page gets a
 * request id at once, a detached coroutine awaits the handler's task, and the answer or error text
 * is emitted later with that same id.
 */
#include "app/shell/ResearchRetryBridge.h"

#include "platform/Async.h"

#include <QPointer>
#include <QVariantList>

#include <utility>

namespace ploxen {

namespace {

// Holds the bridge by QPointer and the rest by value, since the detached coroutine can outlive
// both the call and the bridge.
QCoro::Task<void> deliver(QPointer<ResearchRetryBridge> bridge, ResearchTask<FactualAnswer> retry, int requestId)
{
    Result<FactualAnswer, ResearchError> result = co_await std::move(retry);
    if (!bridge)
        co_return;
    // Always a later turn, so a page that asked hears about its own request id only after it has it.
    ResearchRetryBridge* target = bridge.data();
    // With the bridge as context object, Qt drops the queued call if the bridge is destroyed
    // first, so the plain pointer is not used after that.
    QMetaObject::invokeMethod(
        target,
        [target, requestId, result = std::move(result)] {
            if (result.ok())
                Q_EMIT target->answerRetried(requestId, ResearchRetryBridge::toVariant(result.value()));
            else
                Q_EMIT target->answerRetryFailed(requestId, result.error().description());
        },
        Qt::QueuedConnection);
}

}  // namespace

ResearchRetryBridge::ResearchRetryBridge(ResearchRetryHandler handler, QObject* parent)
    : QObject(parent), handler_(handler ? std::move(handler) : unavailableResearchRetryHandler())
{
}

int ResearchRetryBridge::retryAnswer(const QString& question)
{
    // Each call takes the next number, which lets a page tell overlapping retries apart.
    const int requestId = ++lastRequestId_;
    startDetached(deliver(QPointer<ResearchRetryBridge>(this), handler_(question), requestId),
                  QStringLiteral("research history retry"));
    return requestId;
}

QVariantMap ResearchRetryBridge::toVariant(const FactualAnswer& answer)
{
    QVariantList sources;
    // Sources keep their order, and an answer without any yields an empty list.
    for (const PaperResult& source : answer.sources) {
        sources.append(QVariantMap{
            {QStringLiteral("title"), source.title},
            {QStringLiteral("venue"), source.venue},
            {QStringLiteral("url"), source.url.toString()},
            {QStringLiteral("snippet"), source.snippet},
        });
    }
    return QVariantMap{
        {QStringLiteral("question"), answer.question},
        {QStringLiteral("answer"), answer.answer},
        {QStringLiteral("style"), toString(answer.style)},
        {QStringLiteral("sources"), sources},
    };
}

}  // namespace ploxen
