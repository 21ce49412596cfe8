#pragma once

// The "AI Research" page: the account's answered research questions, newest first, filtered by a
// search over question and stored answer (composed and case-folded on both sides, taken as typed),
// a "Clear All" that asks first, and one entry's detail whose retry answers the question again
// through the window's retry bridge and writes the new answer back. The detail looks its entry up
// by id on every change, so it follows retries and deletions; a retry goes on when the detail
// closes. Only web links of sources are opened. Main thread only.

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ploxen {

class PageDrafts;
class ResearchHistoryStore;
struct ResearchHistoryEntry;

class ResearchHistoryViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // [{id, question, preview, time, sourceCount}] of the entries the search lets through.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY entriesChanged)
    Q_PROPERTY(bool confirmingClearAll READ confirmingClearAll NOTIFY confirmingClearAllChanged)
    Q_PROPERTY(QStringList howToSteps READ howToSteps CONSTANT)
    // "Press <the AI command shortcut> and ask a question to get started", the shortcut named as
    // the user's binding reads in this desktop's key names.
    Q_PROPERTY(QString emptyHint READ emptyHint CONSTANT)
    // The retry bridge of the window (`researchRetry`): retryAnswer(question) → request id, then
    // answerRetried(requestId, answer) or answerRetryFailed(requestId, message).
    Q_PROPERTY(QObject* retryBridge READ retryBridge WRITE setRetryBridge NOTIFY retryBridgeChanged)
    // The open detail.
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY detailChanged)
    Q_PROPERTY(bool detailExists READ detailExists NOTIFY detailChanged)
    Q_PROPERTY(QString detailQuestion READ detailQuestion NOTIFY detailChanged)
    Q_PROPERTY(QString detailAnswer READ detailAnswer NOTIFY detailChanged)
    // [{number, title, snippet, url}]
    Q_PROPERTY(QVariantList detailSources READ detailSources NOTIFY detailChanged)
    Q_PROPERTY(bool isRetrying READ isRetrying NOTIFY detailChanged)
    Q_PROPERTY(QString retryError READ retryError NOTIFY detailChanged)

public:
    struct Services {
        ResearchHistoryStore& store;
        const Clock& clock;
        // Opens a web link; none: the desktop's browser.
        std::function<void(const QUrl& url)> openLink;
    };

    explicit ResearchHistoryViewModel(Services services, QObject* parent = nullptr);
    ~ResearchHistoryViewModel() override;

    // The search is kept in `drafts` from now on, and one an earlier page kept comes back.
    void keepDrafts(PageDrafts& drafts);

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    QVariantList entries() const;
    bool hasHistory() const;
    bool confirmingClearAll() const { return confirmingClearAll_; }
    QStringList howToSteps() const;
    QString emptyHint() const;
    QObject* retryBridge() const { return retryBridge_; }
    void setRetryBridge(QObject* bridge);

    bool detailOpen() const { return selected_.has_value(); }
    bool detailExists() const;
    QString detailQuestion() const;
    QString detailAnswer() const;
    QVariantList detailSources() const;
    bool isRetrying() const { return retryRequest_ && selected_ && retryRequest_->entry == *selected_; }
    QString retryError() const { return retryError_; }

    // "Clear All" asks first; only the confirmation empties the history.
    Q_INVOKABLE void requestClearAll();
    Q_INVOKABLE void confirmClearAll();
    Q_INVOKABLE void cancelClearAll();
    Q_INVOKABLE void openEntry(const QString& id);
    Q_INVOKABLE void closeDetail();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openSource(const QString& url);

Q_SIGNALS:
    // Words for a screen reader of what the page's buttons did (the history cleared).
    void announced(const QString& words);
    void searchTextChanged();
    void entriesChanged();
    void confirmingClearAllChanged();
    void retryBridgeChanged();
    void detailChanged();

private Q_SLOTS:
    void onAnswerRetried(int requestId, const QVariantMap& answer);
    void onAnswerRetryFailed(int requestId, const QString& message);

private:
    struct RetryRequest {
        int id = 0;
        QUuid entry;
    };

    const ResearchHistoryEntry* selectedEntry() const;
    void setConfirming(bool confirming);

    Services services_;
    PageDrafts* drafts_ = nullptr;
    QString searchText_;
    bool confirmingClearAll_ = false;
    QPointer<QObject> retryBridge_;
    std::optional<QUuid> selected_;
    std::optional<RetryRequest> retryRequest_;
    QString retryError_;
};

}  // namespace ploxen
