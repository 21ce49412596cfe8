#pragma once

// The work timer page of the main window: the running or paused timer with pause, resume and
// stop; starting a new timer with a task, project and category; the last seven days as daily
// bars; the finished sessions newest first, grouped by year, project or category, each editable
// in place and deletable; and the summary by topic saved as a note. It only shows the engine's
// published state and the store's session list, so a change made anywhere shows here at once;
// the outcomes of its own actions are not shown. Made anew on every entry to the page; main
// thread only.

#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "ui/timers/WorkTimerSessionOverview.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QLocale>
#include <QObject>
#include <QTimeZone>
#include <QVariantList>

#include <functional>

namespace ploxen {

class PageDrafts;

class NotificationCenter;
class SettingsStore;
class WorkTimerEngine;

class WorkTimerPageModel final : public QObject {
    Q_OBJECT
    // The timer: "idle", "running" or "paused", its task and time.
    Q_PROPERTY(QString timerState READ timerState NOTIFY timerChanged)
    Q_PROPERTY(QString activeTaskName READ activeTaskName NOTIFY timerChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY timerChanged)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY timerChanged)
    // The sessions.
    Q_PROPERTY(int sessionCount READ sessionCount NOTIFY sessionsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY sessionsChanged)
    Q_PROPERTY(bool showsSummarizeButton READ showsSummarizeButton NOTIFY sessionsChanged)
    // {label, total, barHeight, durationText} per day, six days ago to today.
    Q_PROPERTY(QVariantList weekly READ weekly NOTIFY sessionsChanged)
    // {title, count, showsHeader, sessions: [{id, taskName, projectName, categoryName,
    // categoryIcon, categoryEmphasised, startText, durationText}]}, at most 30 rows a group.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY sessionsChanged)
    Q_PROPERTY(QString groupingMode READ groupingMode WRITE setGroupingMode NOTIFY sessionsChanged)
    // {value, title} of every grouping mode.
    Q_PROPERTY(QVariantList groupingOptions READ groupingOptions CONSTANT)
    // {name, icon} of every known category.
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions NOTIFY sessionsChanged)
    Q_PROPERTY(QString editingSessionId READ editingSessionId NOTIFY editingChanged)
    // The edited row's fields as typed ({taskName, projectName, categoryName, newCategoryName});
    // empty while no row edits.
    Q_PROPERTY(QVariantMap editingValues READ editingValues NOTIFY editingChanged)
    // The start popover, and its fields as typed ({taskName, projectName, categoryName,
    // newCategoryName}); empty until the user types into it.
    Q_PROPERTY(bool isStartPopoverShown READ isStartPopoverShown WRITE setStartPopoverShown NOTIFY startChanged)
    Q_PROPERTY(QVariantMap startValues READ startValues NOTIFY startChanged)
    // How to start a work timer by voice, for the tag beside the title (the trigger key named as
    // it is set up here).
    Q_PROPERTY(QStringList howToSteps READ howToSteps CONSTANT)
    Q_PROPERTY(bool isSummarizing READ isSummarizing NOTIFY summaryChanged)
    Q_PROPERTY(bool showSummarizeSuccess READ showSummarizeSuccess NOTIFY summaryChanged)
    // Why the summary is not saved yet (the disk refused its note); empty otherwise.
    Q_PROPERTY(QString summaryNotice READ summaryNotice NOTIFY summaryChanged)
    // The session whose deletion waits for the user's answer ({id, taskName}); empty otherwise.
    Q_PROPERTY(QVariantMap pendingDeletion READ pendingDeletion NOTIFY pendingDeletionChanged)

public:
    static constexpr int kRowsPerGroup = 30;
    static constexpr int kSummarizeFromSessions = 3;
    static constexpr Duration kNotesAfterSummary = std::chrono::milliseconds(1200);

    struct Services {
        SettingsStore& settings;
        WorkTimerEngine& engine;
        Scheduler& scheduler;
        NotificationCenter& notifications;
        QTimeZone zone = QTimeZone::systemTimeZone();
        QLocale locale = QLocale::system();
    };

    explicit WorkTimerPageModel(Services services, QObject* parent = nullptr);
    ~WorkTimerPageModel() override;

    QString timerState() const;
    QString activeTaskName() const;
    QString elapsedText() const;
    bool startEnabled() const;

    int sessionCount() const { return static_cast<int>(ordered_.size()); }
    QString countText() const;
    bool showsSummarizeButton() const { return sessionCount() >= kSummarizeFromSessions; }
    QVariantList weekly() const { return weekly_; }
    QVariantList groups() const { return groups_; }
    QString groupingMode() const { return toString(grouping_); }
    void setGroupingMode(const QString& mode);
    QVariantList groupingOptions() const;
    QVariantList categoryOptions() const;
    QString editingSessionId() const;
    QStringList howToSteps() const;
    bool isSummarizing() const { return summarizing_; }
    bool showSummarizeSuccess() const { return summarizeSuccess_; }
    QString summaryNotice() const { return summaryNotice_; }

    // The banner's buttons; outcomes are not shown, a screen reader hears them (announced).
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void stop();
    bool isStartPopoverShown() const { return startShown_; }
    // A close from outside (a click, a page switch) keeps what the fields hold for the next opening.
    void setStartPopoverShown(bool shown);
    QVariantMap startValues() const { return startValues_; }
    // "Start Timer": the popover opens with what was typed and neither started nor cancelled.
    Q_INVOKABLE void openStartPopover();
    // What the popover's fields hold as the user types.
    Q_INVOKABLE void editStartValues(const QString& taskName, const QString& projectName, const QString& categoryName,
                                     const QString& newCategoryName);
    // Cancel and Escape: the popover closes and what it held is not kept for later.
    Q_INVOKABLE void cancelStart();
    // The start popover's Start (and Return in its task field).
    Q_INVOKABLE void confirmStartTimer(const QString& taskName, const QString& projectName, const QString& categoryName);

    // Categories (the dropdowns): the spelling to store (registering a new one), to show, and
    // the symbol of a category.
    Q_INVOKABLE QString canonicalCategoryName(const QString& typed);
    Q_INVOKABLE QString resolvedCategoryName(const QString& text) const;
    Q_INVOKABLE QString categoryIcon(const QString& text) const;

    // The session rows: editing in place (the values to start from: {taskName, projectName,
    // categoryName} as stored), saving, abandoning and deleting.
    Q_INVOKABLE QVariantMap startEditing(const QString& sessionId);
    // What the edited row's fields hold as the user types.
    Q_INVOKABLE void editValues(const QString& taskName, const QString& projectName, const QString& categoryName,
                                const QString& newCategoryName = QString());
    QVariantMap editingValues() const { return editingValues_; }
    // The row being edited and the start popover, their fields as typed, are kept in `drafts` from
    // now on, and what an earlier work timer page kept there comes back.
    void keepDrafts(PageDrafts& drafts);
    Q_INVOKABLE void commitEdit(const QString& sessionId, const QString& taskName, const QString& projectName,
                                const QString& categoryName);
    Q_INVOKABLE void clearEditingState();
    Q_INVOKABLE void deleteSession(const QString& sessionId);
    // A row's Delete asks first: the session goes once the user confirms, and is said gone.
    Q_INVOKABLE void requestDeleteSession(const QString& sessionId);
    Q_INVOKABLE void confirmDeletion();
    Q_INVOKABLE void cancelDeletion();
    QVariantMap pendingDeletion() const { return pendingDeletion_; }

    Q_INVOKABLE void summarizeByTopic();

    const QList<WorkTimerSession>& orderedSessions() const { return ordered_; }
    const QList<WorkTimerSessionOverview::Group>& groupedSessions() const { return grouped_; }

Q_SIGNALS:
    void timerChanged();
    void sessionsChanged();
    void editingChanged();
    void summaryChanged();
    void startChanged();
    void pendingDeletionChanged();
    // Words for a screen reader: what an action of the page did (the engine's outcome of a
    // start, pause, resume or stop; a session deleted).
    void announced(const QString& words);

private:
    // Recomputes the order and the groups from the store's list (as given: the store tells its
    // observers before it keeps the new value).
    void rebuild(const QList<WorkTimerSession>& stored);
    void regroup();
    QVariantList weeklyRows() const;
    QVariantList groupRows() const;
    Date now() const;
    // "Saved to Notes" once the summary's note reached the disk, then the notes open.
    QCoro::Task<void> confirmSummaryNote();

    Services s_;
    WorkTimerGroupingMode grouping_ = WorkTimerGroupingMode::none;
    QList<WorkTimerSession> ordered_;
    QList<WorkTimerSessionOverview::Group> grouped_;
    QVariantList weekly_;
    QVariantList groups_;
    void keepEditDraft();
    void keepStartDraft();
    bool startShown_ = false;
    QVariantMap startValues_;
    QVariantMap pendingDeletion_;
    std::optional<QUuid> editingSessionId_;
    QVariantMap editingValues_;
    PageDrafts* drafts_ = nullptr;
    bool summarizing_ = false;
    bool summarizeSuccess_ = false;
    QString summaryNotice_;
    quint64 sessionsObserver_ = 0;
    quint64 categoriesObserver_ = 0;
    TimerHandle notesAfterSummary_;
};

}  // namespace ploxen
