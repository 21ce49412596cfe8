#pragma once

#include "research/ResearchRetryHandler.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace ploxen {

// The research retry handler as the main window's QML pages reach it (the main window's
// `researchRetry` property): a page asks for a retry and hears the answer, or why there is none,
// in a later turn of the event loop. Main thread only.
class ResearchRetryBridge final : public QObject {
    Q_OBJECT
public:
    explicit ResearchRetryBridge(ResearchRetryHandler handler, QObject* parent = nullptr);

    // Answers `question` again with the handler. The result arrives as `answerRetried` or
    // `answerRetryFailed` carrying the returned request id, never before this call returns.
    Q_INVOKABLE int retryAnswer(const QString& question);

    // An answer as QML reads it: question, answer, style ("standard" or "warning") and sources,
    // each with title, venue, url and snippet.
    static QVariantMap toVariant(const FactualAnswer& answer);

Q_SIGNALS:
    void answerRetried(int requestId, const QVariantMap& answer);
    // `message` is the error's user-facing description.
    void answerRetryFailed(int requestId, const QString& message);

private:
    ResearchRetryHandler handler_;
    int lastRequestId_ = 0;
};

}  // namespace ploxen
