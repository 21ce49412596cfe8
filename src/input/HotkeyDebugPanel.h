#pragma once

// A floating diagnostic window with the live state of trigger-key capture and the newest 100
// logged events. The hotkey manager writes events into it; the panel also watches modifier
// changes itself through the application-level key monitors. The window is created on first
// toggle and stays hidden until then; the event list is a list model that the QML view shows.

#include "input/HotkeyManagerServices.h"
#include "platform/KeyEventMonitor.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace ploxen {

class Clock;
class HotkeyManager;

struct HotkeyDebugEvent {
    QUuid id;
    QDateTime timestamp;
    QString type;
    QString message;
    QString flags;  // describeHotkeyDebugFlags

    friend bool operator==(const HotkeyDebugEvent&, const HotkeyDebugEvent&) = default;
};

// "Trigger key (Right Ctrl) + Shift", in the order trigger key, Ctrl, Shift, Super, Alt; "none"
// without any.
QString describeHotkeyDebugFlags(quint64 flags);

// The event log, newest first, at most `maxLogEntries` rows.
class HotkeyDebugEventModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TimeRole, TypeRole, MessageRole, FlagsRole, ShowsFlagsRole, TypeColorRole };
    static constexpr int maxLogEntries = 100;

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Inserts at the front and drops the oldest beyond the cap.
    void prepend(const HotkeyDebugEvent& event);
    const QList<HotkeyDebugEvent>& events() const { return events_; }

    // "blue" for FLAG_CHANGE, "green" for HOTKEY_PRESS, "orange" for HOTKEY_RELEASE, "red" for
    // ERROR, "" (the primary colour) for any other type.
    static QString typeColor(const QString& type);

private:
    QList<HotkeyDebugEvent> events_;
};

// The header's status items as text, refreshed from the hotkey manager.
class HotkeyDebugStatus final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString accessibility READ accessibility NOTIFY changed)
    Q_PROPERTY(QString eventTap READ eventTap NOTIFY changed)
    Q_PROPERTY(QString inputState READ inputState NOTIFY changed)
    Q_PROPERTY(QString hotkey READ hotkey NOTIFY changed)
    Q_PROPERTY(QString running READ running NOTIFY changed)
    Q_PROPERTY(QString processing READ processing NOTIFY changed)
    Q_PROPERTY(QString triggerKey READ triggerKey NOTIFY changed)
public:
    using QObject::QObject;
    QString accessibility() const { return accessibility_; }
    QString eventTap() const { return eventTap_; }
    QString inputState() const { return inputState_; }
    QString hotkey() const { return hotkey_; }
    QString running() const { return running_; }
    QString processing() const { return processing_; }
    // The key standing for the trigger, as this keyboard names it ("Right Ctrl", "Fn").
    QString triggerKey() const;

    void refresh(HotkeyManager& manager);

Q_SIGNALS:
    void changed();

private:
    QString accessibility_, eventTap_, inputState_, hotkey_, running_, processing_;
};

class HotkeyDebugPanel final : public QObject, public HotkeyDebugEventLog {
    Q_OBJECT
public:
    static constexpr int maxLogEntries = HotkeyDebugEventModel::maxLogEntries;

    // Watches modifier changes through `monitor` for the life of the panel.
    HotkeyDebugPanel(const Clock& clock, KeyEventMonitor& monitor, QObject* parent = nullptr);
    ~HotkeyDebugPanel() override;

    // The manager the header shows; may be set later (and observed until the panel goes).
    void setHotkeyManager(HotkeyManager* manager);

    // From any thread; the log changes on the main thread, in call order, and "debugEventLogged"
    // is posted after each change.
    void logEvent(const QString& type, const QString& message, quint64 flags) override;
    // The log, newest first.
    QList<HotkeyDebugEvent> getEvents() const { return model_.events(); }

    // Shows the window (creating it on first use) or hides it; the log survives hiding.
    void toggle();
    bool isVisible() const;

    HotkeyDebugEventModel& model() { return model_; }
    HotkeyDebugStatus& status() { return status_; }

private:
    void refreshStatus();
    bool createWindow();

    const Clock& clock_;
    KeyEventMonitor& monitor_;
    std::optional<KeyEventMonitor::Token> globalMonitor_;
    std::optional<KeyEventMonitor::Token> localMonitor_;
    HotkeyManager* manager_ = nullptr;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    HotkeyDebugEventModel model_;
    HotkeyDebugStatus status_;
    std::unique_ptr<QQmlEngine> engine_;
    QPointer<QQuickWindow> window_;
};

}  // namespace ploxen
