/*
 * Asks one export question at a time in a QML dialog and suspends the caller until it ends. `ask`
 * builds the window, then routes a button press, a hidden window, a cancelled token and Escape
 * pressed elsewhere into one shared promise, the last three as -1. After the wait it reads the
 * fields while the window still exists, then retires it. `open_` marks the question in progress,
 * and `pending_` carries the pressed index in from the slot.
 */
#include "ui/alerts/QuickWorkspaceExportAlert.h"

#include "platform/Log.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenQml.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include <utility>

namespace ploxen {

QuickWorkspaceExportAlert::QuickWorkspaceExportAlert(bool canAnswer, QObject* parent) : QObject(parent), canAnswer_(canAnswer) {}

// The window is deleted in the body, before the members go, because a QML object must not outlive
// `engine_`.
QuickWorkspaceExportAlert::~QuickWorkspaceExportAlert()
{
    // An alert still open closes, and its wait ends declined.
    delete std::exchange(open_, nullptr);
}

namespace {

const char* accessoryName(SummaryWorkspaceAlertAccessory accessory)
{
    switch (accessory) {
    case SummaryWorkspaceAlertAccessory::none: return "none";
    case SummaryWorkspaceAlertAccessory::destination: return "destination";
    case SummaryWorkspaceAlertAccessory::slackTarget: return "slackTarget";
    case SummaryWorkspaceAlertAccessory::calendarProvider: return "calendarProvider";
    case SummaryWorkspaceAlertAccessory::followUp: return "followUp";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new one is not handled.
    return "none";
}

}  // namespace

QCoro::Task<int> QuickWorkspaceExportAlert::run(SummaryWorkspaceAlert alert, CancellationToken token)
{
    const SummaryWorkspaceAlertAnswer answer = co_await ask(std::move(alert), std::move(token));
    co_return answer.button;
}

QCoro::Task<SummaryWorkspaceAlertAnswer> QuickWorkspaceExportAlert::ask(SummaryWorkspaceAlert alert, CancellationToken token)
{
    // A second question is not queued: while one is open it gets the default answer at once.
    if (!canAnswer_ || token.isCancelled() || open_) {
        LogLine(QStringLiteral("[SummaryWorkspace]"), QStringLiteral("🪟")).text(QStringLiteral("Export question not asked: nobody can answer it now"));
        co_return SummaryWorkspaceAlertAnswer{};
    }
    QQuickWindow* window = makeAlertWindow(alert);
    if (!window)
        co_return SummaryWorkspaceAlertAnswer{};
    open_ = window;
    pending_ = SharedPromise<int>();
    // This copy shares its state with `pending_`, so the handlers below can resolve it without
    // touching this object.
    SharedPromise<int> answer = pending_;
    // `answered` is declared in QML and has no C++ member pointer, hence the string-based connect.
    connect(window, SIGNAL(answered(int)), this, SLOT(alertAnswered(int)));
    // Closed by the window manager, or hidden any other way: declined.
    connect(window, &QWindow::visibleChanged, this, [answer](bool visible) mutable {
        if (!visible)
            answer.resolve(-1);
    });
    const quint64 cancelled = token.onCancel([answer]() mutable { answer.resolve(-1); });
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // For example, a 400x200 window on an available area of 1920x1040 at the origin goes to (759,
    // 419): centre (959, 519) less half its size. With no screen the position stays as it was.
    if (screen)
        window->setPosition(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
    // Up without the keyboard while the user is in another application's field (a command asked
    // for the export); Escape pressed there declines, as in the alert.
    EscapeWithoutTheKeyboard::shared().closesOnEscape(*window, [answer]() mutable { answer.resolve(-1); });
    // Shown only after every handler is in place, so even an immediate close ends the wait.
    showInFront(*window);
    const int pressed = co_await answer.wait();
    token.removeOnCancel(cancelled);
    SummaryWorkspaceAlertAnswer answered;
    answered.button = pressed;
    // The destructor clears `open_` before it deletes the window, so a wait resumed by that
    // deletion skips the dangling pointer.
    if (open_ == window) {
        // What the fields hold, read before the window goes.
        if (pressed >= 0) {
            // Properties are looked up by name: one the QML does not declare reads as 0 or empty,
            // without an error.
            answered.selectedIndex = window->property("selectedIndex").toInt();
            answered.typedText = window->property("typedText").toString();
            answered.threadText = window->property("threadText").toString();
            answered.titleText = window->property("titleText").toString();
            answered.start = window->property("startDate").toDateTime();
            answered.selectedDuration = window->property("selectedDuration").toInt();
        }
        open_ = nullptr;
        // Disconnected first, so that the hide below does not report a decline for a question
        // already answered.
        window->disconnect(this);
        window->hide();
        // Deferred, since the wait may have been resumed from one of the window's own signals.
        window->deleteLater();
    }
    co_return answered;
}

// Outside the coroutine: GCC destroys the temporaries of a braced list inside one twice.
QQuickWindow* QuickWorkspaceExportAlert::makeAlertWindow(const SummaryWorkspaceAlert& alert)
{
    // Made for the first question and reused by later ones.
    if (!engine_) {
        engine_ = std::make_unique<QQmlEngine>();
        PloxenQml::prepareEngine(*engine_);
    }
    QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qml/alerts/WorkspaceExportAlert.qml")), QQmlComponent::PreferSynchronous);
    // A component that did not load must not be created (Qt 6.4 crashes on it).
    if (!component.isReady()) {
        LogLine(QStringLiteral("[SummaryWorkspace]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Export question could not be shown"))
            .kv(QStringLiteral("error"), component.errorString().trimmed());
        return nullptr;
    }
    QVariantMap properties;
    properties.insert(QStringLiteral("message"), alert.message);
    properties.insert(QStringLiteral("informativeText"), alert.informativeText);
    properties.insert(QStringLiteral("buttons"), alert.buttons);
    properties.insert(QStringLiteral("accessory"), QString::fromLatin1(accessoryName(alert.accessory)));
    properties.insert(QStringLiteral("choices"), alert.choices);
    properties.insert(QStringLiteral("placeholder"), alert.placeholder);
    properties.insert(QStringLiteral("titleText"), alert.proposedTitle);
    // Without a valid start the property is left out, and the dialog keeps its own initial value.
    if (alert.proposedStart.isValid())
        properties.insert(QStringLiteral("startDate"), alert.proposedStart);
    properties.insert(QStringLiteral("durations"), alert.durations);
    properties.insert(QStringLiteral("selectedDuration"), alert.selectedDuration);
    QObject* made = component.createWithInitialProperties(properties);
    auto* window = qobject_cast<QQuickWindow*>(made);
    // Also taken when the root object is not a window; deleting a null `made` is harmless.
    if (!window) {
        delete made;
        LogLine(QStringLiteral("[SummaryWorkspace]"), QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Export question could not be shown"))
            .kv(QStringLiteral("error"), component.errorString().trimmed());
    }
    // The window has no parent: the caller must take ownership, which `ask` does through `open_`.
    return window;
}

void QuickWorkspaceExportAlert::alertAnswered(int index)
{
    pending_.resolve(index);
}

}  // namespace ploxen
