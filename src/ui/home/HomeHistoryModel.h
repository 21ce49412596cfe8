#pragma once

// The home page's recent-history card, for RedesignedHistoryCard.qml: the signed-in account's
// dictations newest first (four, or all once opened), each with its text, the raw transcript when
// clean-up changed it, its word count and age, and its actions: copy, copy original, retry from
// the saved recording, delete. Whether the card is open and which entry was copied last belong
// to the main window and outlive the page.
//
// A copy is confirmed in the row ("Text copied") only once the clipboard holds the text. A
// deleted dictation leaves the list at once but leaves the store only when the moment to undo it
// has passed, or the page goes. Main thread only.

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "records/HistoryEntry.h"
#include "ui/history/HistoryRowCopy.h"

#include <QAbstractListModel>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class Clipboard;
class MainWindowController;
class SettingsStore;

class HomeHistoryRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TextRole, OriginalRole, MetaRole, RetryOfferedRole, CanCopyOriginalRole, FeedbackRole };
    struct Row {
        HistoryEntry entry;
        QString meta;
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(QList<Row> rows);
    void changed(const QList<int>& roles);
    // Each row's meta line again (the ages moved on).
    void updateMeta(const std::function<QString(const HistoryEntry&)>& meta);
    void setSavedRecordings(const QSet<QUuid>* saved) { saved_ = saved; }
    void setFeedback(const QHash<QUuid, QString>* feedback) { feedback_ = feedback; }

private:
    QList<Row> rows_;
    const QSet<QUuid>* saved_ = nullptr;
    const QHash<QUuid, QString>* feedback_ = nullptr;
};

class HomeHistoryModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY listChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY listChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY listChanged)
    Q_PROPERTY(bool showsToggle READ showsToggle NOTIFY listChanged)
    Q_PROPERTY(bool showsFade READ showsFade NOTIFY listChanged)
    // A deletion that can still be undone: "" for none, else what was deleted.
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoChanged)
    // Why the last copy did not happen; "" when it did.
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)

public:
    static constexpr Duration kFeedbackDuration = std::chrono::milliseconds(1500);
    static constexpr Duration kUndoWindow = std::chrono::seconds(6);
    // How often the rows' ages are read again while the card shows.
    static constexpr Duration kAgeRefreshInterval = std::chrono::seconds(30);

    struct Services {
        SettingsStore& settings;
        Scheduler& scheduler;
        Clipboard& clipboard;
        // Runs a retry of the dictation whose recording has this audio file id.
        std::function<void(const QUuid& audioFileId)> retry = [](const QUuid&) {};
        // Loads the ids of the saved recordings (off the main thread) and hands them back on the
        // main thread; none loads nothing, so no retry is offered.
        std::function<void(std::function<void(QSet<QUuid>)> done)> loadSavedRecordings;
        // Owns the open flag and the copied entry; may be null (then the card keeps its own).
        MainWindowController* window = nullptr;
        QLocale locale = QLocale();
    };

    explicit HomeHistoryModel(Services services, QObject* parent = nullptr);
    ~HomeHistoryModel() override;

    QObject* rowsObject() { return &rows_; }
    HomeHistoryRowsModel& rows() { return rows_; }
    int totalCount() const;
    bool isEmpty() const { return totalCount() == 0; }
    bool expanded() const;
    void setExpanded(bool expanded);
    bool showsToggle() const;
    bool showsFade() const;
    QString undoText() const { return undo_ ? undo_->text : QString(); }
    QString statusText() const { return statusText_; }
    std::optional<QUuid> copiedId() const;
    // The confirmation a row shows in place of its buttons; "" for none.
    QString feedback(const QUuid& id) const { return feedback_.value(id); }

    Q_INVOKABLE void toggleExpanded() { setExpanded(!expanded()); }
    Q_INVOKABLE void copy(const QString& id);
    Q_INVOKABLE void copyOriginal(const QString& id);
    Q_INVOKABLE void retry(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void undo();
    // Reads the rows' ages again; runs by itself every kAgeRefreshInterval.
    void refreshAges();

Q_SIGNALS:
    void listChanged();
    void undoChanged();
    void statusTextChanged();

private:
    struct Undo {
        QUuid id;
        QString text;
        quint64 generation = 0;
    };

    void reload(const QList<HistoryEntry>& history);
    void rebuild();
    void loadSavedRecordings();
    const HistoryEntry* entry(const QString& id) const { return HistoryRowCopy::find(entries_, id); }
    void putOnClipboard(const HistoryEntry& entry, const QString& text, const QString& confirmation);
    void commitUndo();
    void setStatus(const QString& text);
    QString metaOf(const HistoryEntry& entry, const QDateTime& now) const;
    void scheduleAgeRefresh();

    Services s_;
    HomeHistoryRowsModel rows_;
    QList<HistoryEntry> entries_;
    QSet<QUuid> savedRecordings_;
    QHash<QUuid, QString> feedback_;
    QHash<QUuid, quint64> feedbackTokens_;
    quint64 nextToken_ = 0;
    std::optional<Undo> undo_;
    quint64 undoGeneration_ = 0;
    bool localExpanded_ = false;
    HistoryRowCopy copy_;
    QString statusText_;
    quint64 historyObserver_ = 0;
    QMetaObject::Connection windowConnection_;
};

}  // namespace ploxen
