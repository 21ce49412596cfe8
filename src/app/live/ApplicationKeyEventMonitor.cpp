#include "app/live/ApplicationKeyEventMonitor.h"

#include "platform/Clock.h"
#include "platform/x11/X11KeyMapping.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <chrono>

namespace ploxen {

namespace {

constexpr quint64 kShift = 0x20000;
constexpr quint64 kControl = 0x40000;
constexpr quint64 kOption = 0x80000;
constexpr quint64 kCommand = 0x100000;

quint64 flagsOf(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= kShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kControl;
    if (modifiers & Qt::AltModifier)
        flags |= kOption;
    if (modifiers & Qt::MetaModifier)
        flags |= kCommand;
    return flags;
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// The mac key code of the key Qt names. Qt names Latin-1 keys by their X keysym (Key_A is XK_A);
// the other keys it names are listed with their keysym.
std::optional<qint64> macKeyCodeOfQtKey(int key)
{
    if (key >= 0x20 && key <= 0xff)
        return X11KeyMapping::macKeyCode(quint64(key));
    static const std::map<int, quint64> keysyms = {
        {Qt::Key_Escape, 0xff1b}, {Qt::Key_Tab, 0xff09}, {Qt::Key_Backtab, 0xff09}, {Qt::Key_Backspace, 0xff08},
        {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff8d}, {Qt::Key_Delete, 0xffff}, {Qt::Key_Home, 0xff50},
        {Qt::Key_Left, 0xff51}, {Qt::Key_Up, 0xff52}, {Qt::Key_Right, 0xff53}, {Qt::Key_Down, 0xff54},
        {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56}, {Qt::Key_End, 0xff57},
    };
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
        return X11KeyMapping::macKeyCode(0xffbe + quint64(key - Qt::Key_F1));
    const auto found = keysyms.find(key);
    return found == keysyms.end() ? std::nullopt : X11KeyMapping::macKeyCode(found->second);
}

}  // namespace

ApplicationKeyEventMonitor::ApplicationKeyEventMonitor(const Clock& clock, QObject* parent)
    : QObject(parent)
    , clock_(clock)
{
}

ApplicationKeyEventMonitor::~ApplicationKeyEventMonitor()
{
    if (filterInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

KeyEventMonitor::Token ApplicationKeyEventMonitor::addMonitor(Scope scope, Handler handler)
{
    const Token token = nextToken_++;
    std::map<Token, Handler>& handlers =
        scope == Scope::application ? applicationHandlers_ : (scope == Scope::unclaimed ? unclaimedHandlers_ : globalHandlers_);
    handlers.emplace(token, std::move(handler));
    updateFilter();
    return token;
}

KeyEventMonitor::Token ApplicationKeyEventMonitor::addApplicationFilter(Filter filter)
{
    const Token token = nextToken_++;
    applicationFilters_.emplace(token, std::move(filter));
    updateFilter();
    return token;
}

void ApplicationKeyEventMonitor::removeMonitor(Token token)
{
    applicationHandlers_.erase(token);
    globalHandlers_.erase(token);
    unclaimedHandlers_.erase(token);
    applicationFilters_.erase(token);
    updateFilter();
}

void ApplicationKeyEventMonitor::updateFilter()
{
    QCoreApplication* app = QCoreApplication::instance();
    const bool wanted = (!applicationHandlers_.empty() || !applicationFilters_.empty() || !unclaimedHandlers_.empty()) && app;
    if (wanted == filterInstalled_)
        return;
    if (wanted)
        app->installEventFilter(this);
    else if (app)
        app->removeEventFilter(this);
    filterInstalled_ = wanted;
}

std::optional<MonitoredKeyEvent> ApplicationKeyEventMonitor::translate(const QEvent& event, double timestamp)
{
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)
        return std::nullopt;
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (key.isAutoRepeat())
        return std::nullopt;
    MonitoredKeyEvent monitored;
    monitored.modifierFlags = flagsOf(key.modifiers());
    monitored.timestamp = timestamp;
    if (isModifierKey(key.key())) {
        monitored.type = MonitoredKeyEvent::Type::flagsChanged;
    } else {
        monitored.type = event.type() == QEvent::KeyPress ? MonitoredKeyEvent::Type::keyDown : MonitoredKeyEvent::Type::keyUp;
        monitored.keyCode = macKeyCodeOfQtKey(key.key());
    }
    return monitored;
}

MonitoredKeyEvent ApplicationKeyEventMonitor::addressedTo(MonitoredKeyEvent event, QWindow* window) const
{
    event.window = window;
    event.windowKeepsEscape = window->property(kWindowKeepsEscapeProperty).toBool();
    // Asked of key downs alone, which are what acts: a popup's keys are looked for once a press.
    event.popupHasTheKeys = event.type == MonitoredKeyEvent::Type::keyDown
                            && (window->type() == Qt::Popup || (popupHasTheKeys_ && popupHasTheKeys_(window)));
    return event;
}

bool ApplicationKeyEventMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (!event || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    // A Qt Quick window hands a key to its focused item, then to each item above it until one
    // takes it: one that reaches the window's root came back from every item unanswered.
    if (auto* item = qobject_cast<QQuickItem*>(watched); item && event->type() == QEvent::KeyPress && !unclaimedHandlers_.empty()) {
        QQuickWindow* window = item->window();
        if (window && item == window->contentItem()) {
            const double now = std::chrono::duration<double>(clock_.now().time_since_epoch()).count();
            if (const auto monitored = translate(*event, now)) {
                const MonitoredKeyEvent unclaimed = addressedTo(*monitored, window);
                const auto handlers = unclaimedHandlers_;
                for (const auto& [token, handler] : handlers) {
                    if (unclaimedHandlers_.count(token))
                        handler(unclaimed);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
    // Each key event is delivered to the window first and then to its widgets: take it once, at
    // the window.
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        const double now = std::chrono::duration<double>(clock_.now().time_since_epoch()).count();
        if (auto translated = translate(*event, now)) {
            const MonitoredKeyEvent monitored = addressedTo(*translated, window);
            const auto handlers = applicationHandlers_;
            for (const auto& [token, handler] : handlers)
                handler(monitored);
            // A filter removed by an earlier one in this round no longer decides.
            const auto filters = applicationFilters_;
            for (const auto& [token, filter] : filters) {
                if (applicationFilters_.count(token) && filter(monitored))
                    return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ploxen
