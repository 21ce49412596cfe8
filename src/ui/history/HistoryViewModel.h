#pragma once

// The history page's model, for FullHistoryView.qml: the signed-in account's dictations in four
// tabs, searched on every keystroke, grouped by day (newest first), with each row's lines and
// actions; the saved meetings as cards; the retention choice. It follows the settings store as it
// publishes.
//
// Nothing the user made goes at one click: a deleted dictation or meeting disappears at once but
// is only removed from the store once the moment to undo it has passed (or the page goes); "Clear
// All" and a retention that would remove entries ask first. A row shows "Copied!" only after the
// clipboard took the text. Main thread only.

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "records/HistoryEntry.h"
#include "records/MeetingSession.h"
#include "ui/history/HistoryPagePolicy.h"
#include "ui/history/HistoryRowCopy.h"

#include <QAbstractListModel>
#include <QDate>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace ploxen {

class Clipboard;
class MainWindowController;
class PageDrafts;
class SettingsStore;

// The visible dictation rows, in display order; its roles are the row's fields.
class HistoryRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TextRole,
        OriginalRole,      // "Original: …" for a processed entry, else ""
        TraceRole,         // "Trace: …" for an entry with a processing record, else ""
        DeliveryRole,      // "Nothing was pasted…" for a dictation that was not pasted, else ""
        TimeRole,
        GroupRole,         // the day's title
        FirstInGroupRole,
        LastInGroupRole,
        NoteRole,
        FailureRole,
        RetryOfferedRole,
        RecoveryMissingRole,
        CanCopyOriginalRole,
        CanCopyTraceRole,
        CopiedRole,
    };

    struct Source {
        const QList<HistoryEntry>* entries = nullptr;
        std::vector<int> order;  // indexes into entries, in display order
        std::vector<QString> groups;  // per entry index
        const QSet<QUuid>* savedRecordings = nullptr;
        std::optional<QUuid> copied;
        QLocale locale;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(Source source);
    // Only the copied badge changed.
    void setCopied(const std::optional<QUuid>& copied);
    // Which recordings are saved changed.
    void refreshRetry();
    const HistoryEntry* entryAt(int row) const;

private:
    Source s_;
};

class HistoryViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY listChanged)
    // What the page shows instead of rows: "" (rows or meeting cards show), else the empty state.
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY listChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY listChanged)
    Q_PROPERTY(QString emptySubtitle READ emptySubtitle NOTIFY listChanged)
    // The meetings tab's cards: {id, title, date, duration, overview, transcriptPreview, keyPoints,
    // keyPointDetails}.
    Q_PROPERTY(QVariantList meetings READ meetings NOTIFY listChanged)
    Q_PROPERTY(QString retention READ retention NOTIFY retentionChanged)
    Q_PROPERTY(QStringList retentionOptions READ retentionOptions CONSTANT)
    // A question waiting for the user: "" for none, else its text; the two buttons confirm or
    // cancel it.
    Q_PROPERTY(QString confirmationText READ confirmationText NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmationAction READ confirmationAction NOTIFY confirmationChanged)
    // A deletion that can still be undone: "" for none, else what was deleted.
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoChanged)
    // A short message about the last copy or export that went wrong, or the file an export wrote.
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)

public:
    static constexpr Duration kCopiedBadgeDuration = std::chrono::seconds(2);
    static constexpr Duration kUndoWindow = std::chrono::seconds(6);

    struct Services {
        SettingsStore& settings;
        Scheduler& scheduler;
        Clipboard& clipboard;
        NotificationCenter& notifications;
        // Runs a retry of the dictation whose recording has this audio file id.
        std::function<void(const QUuid& audioFileId)> retry = [](const QUuid&) {};
        // Loads the ids of the saved recordings (off the main thread) and hands them back on the
        // main thread; none loads nothing, so no retry is offered.
        std::function<void(std::function<void(QSet<QUuid>)> done)> loadSavedRecordings;
        // Writes the history to a file and answers its path, or none when that failed.
        std::function<std::optional<QString>()> exportHistory = [] { return std::optional<QString>(); };
        // The window whose copied-entry id the page shares with the home page; may be null.
        MainWindowController* window = nullptr;
        QLocale locale = QLocale();
    };

    explicit HistoryViewModel(Services services, QObject* parent = nullptr);
    ~HistoryViewModel() override;

    // The search is kept in `drafts` from now on, and one an earlier history page kept comes back.
    void keepDrafts(PageDrafts& drafts);

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    QString selectedTab() const { return HistoryPagePolicy::title(tab_); }
    void setSelectedTab(const QString& title);
    QStringList tabs() const { return HistoryPagePolicy::tabTitles(); }
    HistoryRowsModel& rows() { return rows_; }
    QObject* rowsObject() { return &rows_; }
    int rowCount() const { return rows_.rowCount(); }
    bool showsEmptyState() const;
    QString emptyTitle() const;
    QString emptySubtitle() const;
    QVariantList meetings() const;
    QString retention() const;
    QStringList retentionOptions() const;
    QString confirmationText() const { return confirmationText_; }
    QString confirmationAction() const { return confirmationAction_; }
    QString undoText() const { return undo_ ? undo_->text : QString(); }
    QString statusText() const { return statusText_; }
    std::optional<QUuid> copiedId() const;

    // Row actions, by the entry's id.
    Q_INVOKABLE void copy(const QString& id);
    Q_INVOKABLE void copyOriginal(const QString& id);
    Q_INVOKABLE void copyTrace(const QString& id);
    Q_INVOKABLE void retry(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void clearAll();
    // Reads the history and the saved recordings again.
    Q_INVOKABLE void refresh();
    // Writes the whole history to a file in the Documents folder.
    Q_INVOKABLE void exportAll();
    Q_INVOKABLE void chooseRetention(const QString& title);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancelConfirmation();
    // Meeting cards.
    Q_INVOKABLE void openMeeting(const QString& id);
    Q_INVOKABLE void removeMeeting(const QString& id);

Q_SIGNALS:
    void searchTextChanged();
    void selectedTabChanged();
    void listChanged();
    void retentionChanged();
    void confirmationChanged();
    void undoChanged();
    void statusTextChanged();
    // Words for a screen reader of what a question's answer did (the history cleared), which the
    // page shows only as rows gone.
    void announced(const QString& words);

private:
    struct Indexed {
        QString text;
        std::optional<QString> raw;
        QDate day;
        HistoryTab tab = HistoryTab::dictations;
    };
    struct Undo {
        enum class Kind { entry, meeting } kind;
        QUuid id;
        QString text;
        quint64 generation = 0;
    };

    void reindex(const QList<HistoryEntry>& history);
    void refilter();
    void putOnClipboard(const QUuid& id, const QString& text);
    void commitUndo();
    void setConfirmation(const QString& text, const QString& action, std::function<void()> onConfirm);
    const HistoryEntry* entry(const QString& id) const { return HistoryRowCopy::find(entries_, id); }
    void loadSavedRecordings();
    void showStatus(const QString& text);

    Services s_;
    PageDrafts* drafts_ = nullptr;
    HistoryRowsModel rows_;
    QList<HistoryEntry> entries_;
    std::vector<Indexed> indexed_;
    std::vector<QString> dayTitles_;
    std::vector<int> displayOrder_;  // every entry, grouped by day, newest first
    QList<MeetingSession> meetings_;
    QSet<QUuid> savedRecordings_;
    QString searchText_;
    HistoryTab tab_ = HistoryTab::dictations;
    HistoryRowCopy copy_;
    std::optional<Undo> undo_;
    quint64 undoGeneration_ = 0;
    QSet<QUuid> hiddenEntries_;
    QSet<QUuid> hiddenMeetings_;
    QString confirmationText_;
    QString confirmationAction_;
    std::function<void()> onConfirm_;
    QString statusText_;
    quint64 statusGeneration_ = 0;
    quint64 historyObserver_ = 0;
    quint64 meetingsObserver_ = 0;
    quint64 retentionObserver_ = 0;
    QMetaObject::Connection copiedConnection_;
};

}  // namespace ploxen
