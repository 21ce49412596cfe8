#include "ui/alerts/QuickNativeToolConfirmation.h"

#include "platform/Log.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenQml.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

// The resources live in a static library: without a reference from code the linker drops them.
static void initNativeToolConfirmationResources()
{
    Q_INIT_RESOURCE(Alerts);
}

namespace ploxen {

namespace {

void logQuickNativeToolConfirmation(const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(QStringLiteral("[Ploxen]"), level == LogLevel::Error ? QStringLiteral("❌") : QStringLiteral("🛡️"), level).text(text);
}

// Centred on the screen under the pointer, where the user is looking.
void centreQuickNativeToolConfirmation(QQuickWindow& window)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window.setPosition(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace

QuickNativeToolConfirmation::Environment QuickNativeToolConfirmation::Environment::current()
{
    Environment environment;
    const QString platform = QGuiApplication::platformName();
    environment.hasDisplay = !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    const QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    environment.underAutomation = variables.value(QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION")) == QLatin1String("1");
    for (const QString& name : variables.keys()) {
        if (name.startsWith(QLatin1String("TUSKEL_QA_")))
            environment.underAutomation = true;
    }
    return environment;
}

QuickNativeToolConfirmation::QuickNativeToolConfirmation(Environment environment, QObject* parent)
    : QObject(parent), environment_(environment)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &QuickNativeToolConfirmation::closeAll);
}

QuickNativeToolConfirmation::~QuickNativeToolConfirmation()
{
    closeAll();
    // Windows of answered alerts waiting for their deferred deletion go before their engine.
    for (const QPointer<QObject>& window : std::exchange(retired_, {}))
        delete window.data();
}

QCoro::Task<bool> QuickNativeToolConfirmation::confirmNativeToolAction(QString message)
{
    if (!environment_.hasDisplay) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🛡️"))
            .text(QStringLiteral("Native tool action not confirmed: nobody can answer the alert"))
            .kv(QStringLiteral("display"), environment_.hasDisplay)
            .kv(QStringLiteral("automation"), environment_.underAutomation);
        co_return false;
    }
    // An automated run shows the alert all the same and waits: only a click on it confirms,
    // never the automation itself.
    if (environment_.underAutomation)
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🛡️")).text(QStringLiteral("Native tool action waits for the user's answer"));
    std::unique_ptr<QQuickWindow> built = makeAlertWindow(message);
    if (!built)
        co_return false;
    QQuickWindow* window = built.get();
    Alert& alert = alerts_.emplace_back();
    alert.window = std::move(built);
    const SharedPromise<bool> answer = alert.answer;
    connect(window, SIGNAL(answered(bool)), this, SLOT(alertAnswered(bool)));
    // Closed by the window manager, or hidden any other way: no.
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (!visible)
            finish(window, false);
    });
    centreQuickNativeToolConfirmation(*window);
    // The user must see it even while another application is in front, but a command brings it
    // up while the user may be typing there: it leaves the keyboard in that field until clicked,
    // and Escape pressed there answers no as in the alert.
    EscapeWithoutTheKeyboard::shared().closesOnEscape(*window, [this, window] { finish(window, false); });
    showInFront(*window);
    // Only the promise is touched after the wait: this object may be gone by then.
    co_return co_await answer.wait();
}

std::unique_ptr<QQuickWindow> QuickNativeToolConfirmation::makeAlertWindow(const QString& message)
{
    static const bool registered = (initNativeToolConfirmationResources(), true);
    Q_UNUSED(registered);
    if (!engine_) {
        engine_ = std::make_unique<QQmlEngine>();
        PloxenQml::prepareEngine(*engine_);
    }
    QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qml/alerts/NativeToolConfirmationAlert.qml")),
                            QQmlComponent::PreferSynchronous);
    std::unique_ptr<QObject> object(component.createWithInitialProperties({{QStringLiteral("message"), message}}));
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window) {
        qmlIssues_.append(component.errorString().trimmed());
        logQuickNativeToolConfirmation(QStringLiteral("Native tool confirmation could not be shown: ") + component.errorString().trimmed(),
                                       LogLevel::Error);
        return nullptr;
    }
    object.release();
    return std::unique_ptr<QQuickWindow>(window);
}

void QuickNativeToolConfirmation::alertAnswered(bool confirmed)
{
    finish(qobject_cast<QQuickWindow*>(sender()), confirmed);
}

void QuickNativeToolConfirmation::finish(QQuickWindow* window, bool confirmed)
{
    const auto found = std::find_if(alerts_.begin(), alerts_.end(), [window](const Alert& alert) { return alert.window.get() == window; });
    if (found == alerts_.end())
        return;
    Alert alert = std::move(*found);
    alerts_.erase(found);
    // This runs inside the window's own signal: it goes once the signal has returned.
    QQuickWindow* answered = alert.window.release();
    answered->disconnect(this);
    answered->hide();
    answered->deleteLater();
    retired_.removeIf([](const QPointer<QObject>& gone) { return gone.isNull(); });
    retired_.append(QPointer<QObject>(answered));
    logQuickNativeToolConfirmation(confirmed ? QStringLiteral("Native tool action confirmed") : QStringLiteral("Native tool action declined"));
    alert.answer.resolve(confirmed);
}

void QuickNativeToolConfirmation::declineWaiting()
{
    // Oldest first; each answer resumes its waiter later, so the list is taken as it is now.
    QList<QQuickWindow*> waiting;
    for (const Alert& alert : alerts_)
        waiting.append(alert.window.get());
    for (QQuickWindow* window : waiting)
        finish(window, false);
}

void QuickNativeToolConfirmation::closeAll()
{
    if (alerts_.empty())
        return;
    std::vector<Alert> open = std::exchange(alerts_, {});
    for (Alert& alert : open) {
        alert.window->disconnect(this);
        alert.window.reset();
    }
    logQuickNativeToolConfirmation(QStringLiteral("Native tool confirmation closed unanswered"));
    // Waiters resume here, one after the other; none of them reaches the windows.
    for (Alert& alert : open)
        alert.answer.resolve(false);
}

QList<QQuickWindow*> QuickNativeToolConfirmation::openAlerts() const
{
    QList<QQuickWindow*> windows;
    for (const Alert& alert : alerts_)
        windows.append(alert.window.get());
    return windows;
}

}  // namespace ploxen
