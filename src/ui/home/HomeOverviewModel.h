#pragma once

// The home page's overview column, for RedesignedOverviewColumn.qml: the active transcription route, the
// lifetime words dictated with the number of sessions, and four figures (research requests, total
// dictation time, time saved, active reminders). The figures start as dashes, are reckoned when
// the column is made and again when the history, the word total, the reminders or the account's
// synced usage change; while the data loaded belongs to another account than the signed-in one
// they read as dashes. Main thread only.

#include "platform/NotificationCenter.h"
#include "ui/home/UsageSnapshot.h"

#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ploxen {

class SettingsStore;

class HomeOverviewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString routeTag READ routeTag NOTIFY metricsChanged)
    Q_PROPERTY(QString words READ words NOTIFY metricsChanged)
    Q_PROPERTY(QString sessions READ sessions NOTIFY metricsChanged)
    Q_PROPERTY(QString researchRequests READ researchRequests NOTIFY metricsChanged)
    Q_PROPERTY(QString dictationTime READ dictationTime NOTIFY metricsChanged)
    Q_PROPERTY(QString timeSaved READ timeSaved NOTIFY metricsChanged)
    Q_PROPERTY(QString activeReminders READ activeReminders NOTIFY metricsChanged)
    // The quick actions panel's model (a QuickActionsModel); null where there is none.
    Q_PROPERTY(QObject* quickActions READ quickActions CONSTANT)
    // The setup cards (a HomeSetupCardsModel) and the feedback box (a FeedbackBoxModel); null
    // where there are none.
    Q_PROPERTY(QObject* setupCards READ setupCards CONSTANT)
    Q_PROPERTY(QObject* feedback READ feedback CONSTANT)

public:
    // The account's word totals as the backend last reported them.
    struct SyncedUsage {
        qint64 totalWords = 0;
        qint64 cloudWords = 0;
    };
    struct Services {
        SettingsStore& settings;
        NotificationCenter& notifications;
        // The synced totals of the signed-in account; none while signed out.
        std::function<std::optional<SyncedUsage>()> syncedUsage = [] { return std::optional<SyncedUsage>(); };
        // Asks the backend for the account's usage again (not forced); the answer comes back
        // through usageChanged().
        std::function<void()> refreshUsage = [] {};
        // Whether the data loaded belongs to the signed-in account (both absent counts).
        std::function<bool()> accountsAgree = [] { return true; };
        // The number of research requests kept in the research history.
        std::function<qint64()> researchRequestCount = [] { return qint64(0); };
        // "Cloud" or "Local": the route dictation takes now; "" shows no tag.
        std::function<QString()> routeTag = [] { return QString(); };
        QLocale locale = QLocale();
        // Files the counts as a usage snapshot when one is due: when the column is shown and
        // whenever the counts change.
        std::function<void(const UsageSnapshotCounts&)> reportUsage = [](const UsageSnapshotCounts&) {};
    };

    static inline const QString kDash = QStringLiteral("\u2014");

    explicit HomeOverviewModel(Services services, QObject* parent = nullptr);
    ~HomeOverviewModel() override;

    QString routeTag() const { return routeTag_; }
    QString words() const { return words_; }
    QString sessions() const { return sessions_; }
    QString researchRequests() const { return researchRequests_; }
    QString dictationTime() const { return dictationTime_; }
    QString timeSaved() const { return timeSaved_; }
    QString activeReminders() const { return activeReminders_; }
    QObject* quickActions() const { return quickActions_; }
    QObject* setupCards() const { return setupCards_; }
    QObject* feedback() const { return feedback_; }
    // Given once, before the column is shown; the column owns them.
    void setQuickActions(QObject* quickActions) { quickActions_ = adopt(quickActions); }
    void setSetupCards(QObject* setupCards) { setupCards_ = adopt(setupCards); }
    void setFeedback(QObject* feedback) { feedback_ = adopt(feedback); }

    // The "Active reminders" tile was clicked: the Reminders page opens.
    Q_INVOKABLE void openReminders();

    // The account's synced usage or its sign-in changed.
    void usageChanged();
    // Reckons every figure again.
    void refresh();

Q_SIGNALS:
    void metricsChanged();

private:
    Services s_;
    std::vector<NotificationCenter::Token> observers_;
    quint64 historyObserver_ = 0;
    quint64 totalWordsObserver_ = 0;
    quint64 remindersObserver_ = 0;
    bool refreshQueued_ = false;
    QObject* quickActions_ = nullptr;
    QObject* setupCards_ = nullptr;
    QObject* feedback_ = nullptr;
    // What the figures were last reckoned from; a change is an occasion for a usage snapshot.
    std::optional<UsageSnapshotCounts> lastCounts_;
    QString routeTag_;
    QString words_ = kDash;
    QString sessions_ = QStringLiteral("0 sessions");
    QString researchRequests_ = kDash;
    QString dictationTime_ = kDash;
    QString timeSaved_ = kDash;
    QString activeReminders_ = kDash;

    void queueRefresh();
    QObject* adopt(QObject* child)
    {
        if (child)
            child->setParent(this);
        return child;
    }
};

}  // namespace ploxen
