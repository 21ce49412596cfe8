#pragma once

// The statistics column of the alternative home layouts, for PloxenOverviewDashboard.qml: four figures
// (total dictation time, words dictated, time saved, the mean processing time of the ten newest
// dictations), the last transcript, and the transcript feedback box.
//
// Feedback says "Sent!" only once the feedback store answered that the upload worked, "Saved"
// when only the local copy did, and keeps the text with a short reason when even that failed. The
// last transcript goes with it only while it is shown above the box and left ticked.
// Main thread only.

#include "platform/Scheduler.h"
#include "records/FeedbackEntry.h"

#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class PageDrafts;
class SettingsStore;

class OverviewDashboardModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString totalDictationTime READ totalDictationTime NOTIFY figuresChanged)
    Q_PROPERTY(QString wordsDictated READ wordsDictated NOTIFY figuresChanged)
    Q_PROPERTY(QString timeSaved READ timeSaved NOTIFY figuresChanged)
    Q_PROPERTY(QString averageLatency READ averageLatency NOTIFY figuresChanged)
    // Whether dictation stays on this computer now; the privacy line shows only then.
    Q_PROPERTY(bool dictationStaysLocal READ dictationStaysLocal NOTIFY figuresChanged)
    Q_PROPERTY(QString lastTranscript READ lastTranscript NOTIFY figuresChanged)
    Q_PROPERTY(bool lastRecordingSilent READ lastRecordingSilent NOTIFY figuresChanged)
    Q_PROPERTY(QString feedbackText READ feedbackText WRITE setFeedbackText NOTIFY feedbackChanged)
    Q_PROPERTY(bool attachTranscript READ attachTranscript WRITE setAttachTranscript NOTIFY feedbackChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY feedbackChanged)
    // "" while nothing was sent, else "sent", "saved" or "failed".
    Q_PROPERTY(QString outcome READ outcome NOTIFY feedbackChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY feedbackChanged)

public:
    static constexpr Duration kConfirmation = std::chrono::seconds(2);

    enum class Outcome { none, sent, saved, failed };
    struct SyncedUsage {
        qint64 totalWords = 0;
        qint64 cloudWords = 0;
    };
    struct Services {
        SettingsStore& settings;
        Scheduler& scheduler;
        std::function<std::optional<SyncedUsage>()> syncedUsage = [] { return std::optional<SyncedUsage>(); };
        std::function<bool()> dictationStaysLocal = [] { return false; };
        // Stores the entry and uploads it; `done` hears how far it went, on the main thread.
        std::function<void(FeedbackEntry entry, std::function<void(Outcome)> done)> submit {};
        QLocale locale = QLocale();
    };

    explicit OverviewDashboardModel(Services services, QObject* parent = nullptr);
    ~OverviewDashboardModel() override;

    QString totalDictationTime() const;
    QString wordsDictated() const;
    QString timeSaved() const;
    QString averageLatency() const;
    bool dictationStaysLocal() const { return s_.dictationStaysLocal(); }
    QString lastTranscript() const;
    bool lastRecordingSilent() const;
    // The feedback not sent is kept in `drafts` from now on, and what an earlier one kept comes back.
    void keepDrafts(PageDrafts& drafts);

    QString feedbackText() const { return feedbackText_; }
    void setFeedbackText(const QString& text);
    bool attachTranscript() const { return attachTranscript_; }
    void setAttachTranscript(bool attach);
    bool isSending() const { return isSending_; }
    QString outcome() const;
    bool canSend() const { return !feedbackText_.isEmpty() && !isSending_ && bool(s_.submit); }

    Q_INVOKABLE void sendFeedback();

public Q_SLOTS:
    // The account's synced usage changed.
    void usageChanged() { Q_EMIT figuresChanged(); }

Q_SIGNALS:
    void figuresChanged();
    void feedbackChanged();

private:
    void finish(quint64 generation, Outcome outcome);

    Services s_;
    PageDrafts* drafts_ = nullptr;
    QString feedbackText_;
    bool attachTranscript_ = true;
    bool isSending_ = false;
    Outcome outcome_ = Outcome::none;
    quint64 generation_ = 0;
    quint64 historyObserver_ = 0;
    quint64 transcriptObserver_ = 0;
    quint64 silentObserver_ = 0;
    quint64 wordsObserver_ = 0;
};

}  // namespace ploxen
