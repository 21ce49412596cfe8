#pragma once

// The model of one alternative home layout (classic, compact, professional or the dashboard
// body), made anew each time the layout shows: the record control and its bars, the status words
// the layout shows, its quick settings, its recent-history card and, for the three layouts with a
// statistics column, the dashboard's model.
//
// The recording flag and the status word are the main window's; the dashboard body keeps a status
// word of its own that also knows "error", and returns to idle when the window's word it shared
// does. A copy is confirmed only once the clipboard holds the text; a deleted dictation can be
// undone for a few seconds and clearing the whole history is confirmed by the page first.
// Main thread only.

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "records/HistoryEntry.h"
#include "ui/home/earlier/EarlierHomePolicy.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

namespace ploxen {

class Clipboard;
class MainWindowController;
class SettingsStore;

class EarlierHomeRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        TextRole,
        WordCountRole,          // the stored count
        OriginalWordCountRole,  // the raw transcript's count
        SpaceWordCountRole,     // words between spaces
        ClockTimeRole,
        RelativeDateRole,
        LatencyMsRole,
        CanRetryRole,
    };
    struct Row {
        HistoryEntry entry;
        QString relativeDate;
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void reset(QList<Row> rows);

private:
    QList<Row> rows_;
};

class EarlierHomeModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString layout READ layout CONSTANT)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recorderChanged)
    Q_PROPERTY(QString appState READ appState NOTIFY recorderChanged)
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY recorderChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY recorderChanged)
    // The dashboard body's record area for its status word: label, color, fill, fillOpacity,
    // centreWord, hint.
    Q_PROPERTY(QVariantMap areaLook READ areaLook NOTIFY recorderChanged)
    Q_PROPERTY(QVariantList waveformHeights READ waveformHeights NOTIFY barsChanged)
    Q_PROPERTY(double shakeOffset READ shakeOffset NOTIFY shakeChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged)
    // {code, name} in the menu's order.
    Q_PROPERTY(QVariantList languageChoices READ languageChoices CONSTANT)
    Q_PROPERTY(QString microphoneName READ microphoneName CONSTANT)
    // The key whose tap locks dictation, as its cap reads.
    Q_PROPERTY(QString lockKeyCaption READ lockKeyCaption CONSTANT)
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY listChanged)
    // The lifetime dictated words in the locale's grouping.
    Q_PROPERTY(QString lifetimeWords READ lifetimeWords NOTIFY listChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY listChanged)
    Q_PROPERTY(QString copiedId READ copiedId NOTIFY copiedChanged)
    // A deletion that can still be undone: "" for none.
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoChanged)
    // Why the last copy did not happen; "" when it did.
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    // The statistics column (an OverviewDashboardModel); null for the dashboard body.
    Q_PROPERTY(QObject* dashboard READ dashboard CONSTANT)

public:
    using Layout = EarlierHomePolicy::Layout;
    static constexpr Duration kUndoWindow = std::chrono::seconds(6);
    static constexpr Duration kWaveTick = std::chrono::microseconds(16667);

    struct SyncedUsage {
        qint64 totalWords = 0;
        qint64 cloudWords = 0;
    };
    struct Services {
        NotificationCenter& notifications;
        SettingsStore& settings;
        Scheduler& scheduler;
        Clipboard& clipboard;
        MainWindowController* window = nullptr;  // the recording flag, status word, shared list state
        // A factor in 0.8...1.2 for each bar.
        std::function<double()> randomFactor {};
        // Runs a retry of the dictation whose recording has this audio file id; none offers none.
        std::function<void(const QUuid& audioFileId)> retry {};
        std::function<std::optional<SyncedUsage>()> syncedUsage = [] { return std::optional<SyncedUsage>(); };
        std::function<QString()> microphoneName = [] { return QStringLiteral("System Mic"); };
        QLocale locale = QLocale();
    };

    EarlierHomeModel(Layout layout, Services services, QObject* parent = nullptr);
    ~EarlierHomeModel() override;

    QString layout() const { return EarlierHomePolicy::layoutId(layout_); }
    bool isRecording() const { return isRecording_; }
    QString appState() const;
    bool isLocked() const { return isLocked_; }
    QString errorMessage() const { return errorMessage_; }
    QVariantMap areaLook() const;
    QVariantList waveformHeights() const;
    QList<double> bars() const { return bars_; }
    double shakeOffset() const { return shakeOffset_; }
    QString language() const;
    QString languageName() const;
    QVariantList languageChoices() const;
    QString microphoneName() const { return s_.microphoneName(); }
    QString lockKeyCaption() const { return lockKeyCaption_; }
    QObject* rowsObject() { return &rows_; }
    EarlierHomeRowsModel& rows() { return rows_; }
    int totalCount() const { return int(visibleEntries().size()); }
    QString lifetimeWords() const;
    bool expanded() const;
    void setExpanded(bool expanded);
    QString copiedId() const;
    QString undoText() const { return undo_ ? QStringLiteral("Dictation deleted") : QString(); }
    QString statusText() const { return statusText_; }
    QObject* dashboard() const { return dashboard_; }
    // Given once, before the page shows; the model owns it.
    void setDashboard(QObject* dashboard);

    // The record buttons of the three layouts: ask the application to start or stop.
    Q_INVOKABLE void toggleRecording();
    // The dashboard body's record button, by its status word.
    Q_INVOKABLE void tapRecordArea();
    Q_INVOKABLE void cancelRecording();
    Q_INVOKABLE void chooseLanguage(const QString& code);
    Q_INVOKABLE void toggleExpanded() { setExpanded(!expanded()); }
    Q_INVOKABLE void copy(const QString& id);
    Q_INVOKABLE void retry(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void undo();
    // After the page's confirmation.
    Q_INVOKABLE void clearHistory();

    // The bars' next frame while the dashboard body records (runs by itself every kWaveTick).
    void waveTick();
    // The failure shake's next frame (runs by itself every kWaveTick).
    void shakeTick();

Q_SIGNALS:
    void recorderChanged();
    void barsChanged();
    void shakeChanged();
    void languageChanged();
    void listChanged();
    void copiedChanged();
    void undoChanged();
    void statusTextChanged();

private:
    void onRecordingState(const Notification& n);
    void onAudioLevel(const Notification& n);
    void onCompletion(const Notification& n);
    void onWindowStatus();
    void setAreaState(const QString& state);
    void resetBars();
    void startWave();
    void stopWave();
    void startShake();
    void reload(const QList<HistoryEntry>& history);
    void rebuild();
    QList<HistoryEntry> visibleEntries() const;
    const HistoryEntry* entry(const QString& id) const;
    void setCopied(const std::optional<QUuid>& id);
    std::optional<QUuid> copiedUuid() const;
    void commitUndo();
    void setStatus(const QString& text);
    Duration copyConfirmation() const;

    Layout layout_;
    Services s_;
    EarlierHomeRowsModel rows_;
    std::vector<NotificationCenter::Token> observers_;
    quint64 languageObserver_ = 0;
    quint64 historyObserver_ = 0;
    bool isRecording_ = false;
    bool isLocked_ = false;
    QString areaState_ = QStringLiteral("idle");
    QString windowState_ = QStringLiteral("idle");
    QString errorMessage_;
    float audioLevel_ = 0;
    QList<double> bars_;
    TimerHandle waveTimer_;
    TimerHandle shakeTimer_;
    double shakeProgress_ = 0;
    double shakeOffset_ = 0;
    QList<HistoryEntry> entries_;
    bool localExpanded_ = false;
    std::optional<QUuid> localCopied_;
    std::optional<QUuid> undo_;
    quint64 undoGeneration_ = 0;
    QString statusText_;
    QObject* dashboard_ = nullptr;
    QString lockKeyCaption_;
};

}  // namespace ploxen
