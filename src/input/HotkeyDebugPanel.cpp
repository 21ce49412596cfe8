#include "input/HotkeyDebugPanel.h"

#include "input/HotkeyEventFlags.h"
#include "input/HotkeyManager.h"
#include "platform/Clock.h"
#include "platform/KeyCaptions.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

// The resources live in a static library: without a reference from code the linker would drop them.
static void initHotkeyDebugPanelResources()
{
    Q_INIT_RESOURCE(HotkeyDebugPanel);
}

namespace ploxen {

QString describeHotkeyDebugFlags(quint64 flags)
{
    QStringList parts;
    // The Fn bit is set for whichever key stands for the trigger here: Right Ctrl, or the
    // keyboard's own Fn key where X11 reports one, or the key chosen in settings.
    if (flags & HotkeyEventFlags::maskSecondaryFn)
        parts << QStringLiteral("Trigger key (%1)").arg(KeyCaptions::fnKey());
    if (flags & HotkeyEventFlags::maskControl)
        parts << QStringLiteral("Ctrl(0x40000)");
    if (flags & HotkeyEventFlags::maskShift)
        parts << QStringLiteral("Shift");
    if (flags & HotkeyEventFlags::maskCommand)
        parts << QStringLiteral("Super");
    if (flags & HotkeyEventFlags::maskAlternate)
        parts << QStringLiteral("Alt");
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(" + "));
}

// --- Model -----------------------------------------------------------------------------------

int HotkeyDebugEventModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(events_.size());
}

QVariant HotkeyDebugEventModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= events_.size())
        return {};
    const HotkeyDebugEvent& event = events_[index.row()];
    switch (role) {
    case IdRole:
        return event.id.toString(QUuid::WithoutBraces);
    case TimeRole:
        return event.timestamp.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case TypeRole:
        return event.type;
    case MessageRole:
        return event.message;
    case FlagsRole:
        return event.flags;
    case ShowsFlagsRole:
        return !event.flags.isEmpty() && event.flags != QLatin1String("none");
    case TypeColorRole:
        return typeColor(event.type);
    default:
        return {};
    }
}

QHash<int, QByteArray> HotkeyDebugEventModel::roleNames() const
{
    return {{IdRole, "eventId"},     {TimeRole, "time"},           {TypeRole, "type"},          {MessageRole, "message"},
            {FlagsRole, "flags"},    {ShowsFlagsRole, "showsFlags"}, {TypeColorRole, "typeColor"}};
}

void HotkeyDebugEventModel::prepend(const HotkeyDebugEvent& event)
{
    beginInsertRows({}, 0, 0);
    events_.prepend(event);
    endInsertRows();
    if (events_.size() > maxLogEntries) {
        const int last = int(events_.size()) - 1;
        beginRemoveRows({}, last, last);
        events_.removeLast();
        endRemoveRows();
    }
}

QString HotkeyDebugEventModel::typeColor(const QString& type)
{
    if (type == QLatin1String("FLAG_CHANGE"))
        return QStringLiteral("blue");
    if (type == QLatin1String("HOTKEY_PRESS"))
        return QStringLiteral("green");
    if (type == QLatin1String("HOTKEY_RELEASE"))
        return QStringLiteral("orange");
    if (type == QLatin1String("ERROR"))
        return QStringLiteral("red");
    return {};
}

// --- Status ----------------------------------------------------------------------------------

QString HotkeyDebugStatus::triggerKey() const
{
    return KeyCaptions::fnKey();
}

void HotkeyDebugStatus::refresh(HotkeyManager& manager)
{
    accessibility_ = manager.isAccessibilityTrusted() ? QStringLiteral("✅ Granted") : QStringLiteral("❌ Missing");
    eventTap_ = manager.eventTapCreated()() ? QStringLiteral("✅ Created") : QStringLiteral("❌ Failed");
    inputState_ = toString(manager.inputState()());
    hotkey_ = toString(manager.currentHotkey());
    running_ = manager.isRunning() ? QStringLiteral("✅ Yes") : QStringLiteral("❌ No");
    processing_ = manager.isProcessing() ? QStringLiteral("⚠️ Yes") : QStringLiteral("No");
    Q_EMIT changed();
}

// --- Panel -----------------------------------------------------------------------------------

HotkeyDebugPanel::HotkeyDebugPanel(const Clock& clock, KeyEventMonitor& monitor, QObject* parent)
    : QObject(parent)
    , clock_(clock)
    , monitor_(monitor)
{
    std::weak_ptr<int> alive = lifetime_;
    auto watch = [this, alive](const char* message) {
        return [this, alive, message](const MonitoredKeyEvent& event) {
            if (!alive.expired() && event.type == MonitoredKeyEvent::Type::flagsChanged)
                logEvent(QStringLiteral("FLAG_CHANGE"), QString::fromUtf8(message), event.modifierFlags);
        };
    };
    globalMonitor_ = monitor_.addMonitor(KeyEventMonitor::Scope::global, watch("Global flags changed"));
    localMonitor_ = monitor_.addMonitor(KeyEventMonitor::Scope::application, watch("Local flags changed"));
}

HotkeyDebugPanel::~HotkeyDebugPanel()
{
    lifetime_.reset();
    if (globalMonitor_)
        monitor_.removeMonitor(*globalMonitor_);
    if (localMonitor_)
        monitor_.removeMonitor(*localMonitor_);
    if (window_)
        delete window_.data();
}

void HotkeyDebugPanel::setHotkeyManager(HotkeyManager* manager)
{
    manager_ = manager;
    if (!manager_)
        return;
    std::weak_ptr<int> alive = lifetime_;
    // Observers hear a change before it is stored: read the manager once it has settled.
    auto later = [this, alive](const auto&) {
        if (!alive.expired())
            QTimer::singleShot(0, this, [this] { refreshStatus(); });
    };
    manager_->inputState().observe(later);
    manager_->eventTapCreated().observe(later);
    refreshStatus();
}

void HotkeyDebugPanel::refreshStatus()
{
    if (manager_)
        status_.refresh(*manager_);
}

void HotkeyDebugPanel::logEvent(const QString& type, const QString& message, quint64 flags)
{
    HotkeyDebugEvent event{QUuid::createUuid(), clock_.wallNow(), type, message, describeHotkeyDebugFlags(flags)};
    QPointer<HotkeyDebugPanel> self(this);
    postToMainThread([self, event] {
        if (!self)
            return;
        self->model_.prepend(event);
        NotificationCenter::shared().post(QStringLiteral("debugEventLogged"));
    });
}

bool HotkeyDebugPanel::createWindow()
{
    static const bool registered = (initHotkeyDebugPanelResources(), true);
    Q_UNUSED(registered);
    engine_ = std::make_unique<QQmlEngine>();
    engine_->rootContext()->setContextProperty(QStringLiteral("debugEvents"), &model_);
    engine_->rootContext()->setContextProperty(QStringLiteral("debugStatus"), &status_);
    QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qml/HotkeyDebugPanel.qml")));
    QObject* root = component.create();
    window_ = qobject_cast<QQuickWindow*>(root);
    if (!window_) {
        LogLine(QStringLiteral("[HotkeyManager]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Hotkey debug panel window could not be created"))
            .kv(QStringLiteral("error"), component.errorString());
        delete root;
        engine_.reset();
        return false;
    }
    return true;
}

void HotkeyDebugPanel::toggle()
{
    assertMainThread("HotkeyDebugPanel::toggle");
    if (!window_ && !createWindow())
        return;
    if (window_->isVisible()) {
        window_->hide();
        return;
    }
    refreshStatus();
    window_->show();
    window_->raise();
    window_->requestActivate();
}

bool HotkeyDebugPanel::isVisible() const
{
    return window_ && window_->isVisible();
}

}  // namespace ploxen
