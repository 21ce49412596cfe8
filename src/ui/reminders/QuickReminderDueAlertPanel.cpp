/*
 * Shows one due reminder at a time in a QML window and reports the user's answer through the
 * callbacks given with it. The window is built on the first show and afterwards only hidden and
 * filled again, so its signals are connected once and the slots read whichever callbacks the
 * latest show stored. All three answers run through answer(), which closes before it calls back.
 */
#include "ui/reminders/QuickReminderDueAlertPanel.h"

#include "platform/Log.h"
#include "ui/theme/PloxenQml.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

// The resources live in a static library: without a reference from code the linker drops them.
static void initReminderDueAlertResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // ploxen.
    Q_INIT_RESOURCE(Reminders);
}

namespace ploxen {

QuickReminderDueAlertPanel::QuickReminderDueAlertPanel(Alarm alarm, QObject* parent)
    : QObject(parent)
    , alarm_(std::move(alarm))
{
}

QuickReminderDueAlertPanel::~QuickReminderDueAlertPanel()
{
    // The window goes before the engine that its QML objects depend on.
    window_.reset();
}

QQuickWindow* QuickReminderDueAlertPanel::window() const
{
    // A hidden window counts as none, although window_ still holds it for the next show; hide()
    // relies on this to tell whether an alert is up.
    return window_ && window_->isVisible() ? window_.get() : nullptr;
}

void QuickReminderDueAlertPanel::showDueAlert(const QString& text, Date dueAt, bool playSound, std::function<void()> onDone,
                                              std::function<void()> onSnooze, std::function<void()> onDismiss)
{
    static const bool registered = (initReminderDueAlertResources(), true);
    Q_UNUSED(registered);
    // These replace the callbacks of an earlier alert, which are dropped without being called.
    onDone_ = std::move(onDone);
    onSnooze_ = std::move(onSnooze);
    onDismiss_ = std::move(onDismiss);
    const QString dueText = QStringLiteral("Due ") + QLocale().toString(dueAt.toDateTime().toLocalTime().time(), QLocale::ShortFormat);
    if (!window_) {
        if (!engine_) {
            engine_ = std::make_unique<QQmlEngine>();
            PloxenQml::prepareEngine(*engine_);
        }
        QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qml/reminders/ReminderDueAlertPanel.qml")),
                                QQmlComponent::PreferSynchronous);
        std::unique_ptr<QObject> object(component.create());
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        // window_ stays null here, so the next show tries to build the window again with the same
        // engine. A root object that is not a window is destroyed by `object`.
        if (!window) {
            qmlIssues_.append(component.errorString().trimmed());
            LogLine(QStringLiteral("[Reminders]"), QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("The due-alert panel could not be shown: ") + component.errorString().trimmed());
            if (playSound && alarm_.play)
                alarm_.play();
            return;
        }
        object.release();
        window_.reset(window);
        // The signals are declared in QML and have no C++ member to point to, so they are
        // connected by name and checked only at run time.
        connect(window, SIGNAL(done()), this, SLOT(doneClicked()));
        connect(window, SIGNAL(snoozed()), this, SLOT(snoozeClicked()));
        connect(window, SIGNAL(dismissed()), this, SLOT(dismissClicked()));
        connect(window, SIGNAL(silenced()), this, SLOT(silenceClicked()));
    }
    window_->setProperty("reminderText", text);
    window_->setProperty("dueText", dueText);
    window_->setProperty("alarmPlaying", playSound);
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()) ? QGuiApplication::screenAt(QCursor::pos())
                                                                     : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On an area 1920 wide starting at 0, center().x() is 959, so a window 420 wide is placed
        // at 749.
        window_->setPosition(area.center().x() - window_->width() / 2, area.top() + 48);
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
    if (playSound && alarm_.play)
        alarm_.play();
}

void QuickReminderDueAlertPanel::closeWindow()
{
    if (alarm_.stop)
        alarm_.stop();
    if (window_) {
        window_->setProperty("alarmPlaying", false);
        window_->hide();
    }
}

void QuickReminderDueAlertPanel::hide()
{
    if (!window())
        return;
    closeWindow();
}

// The action is taken by value and run last: it may call showDueAlert, which overwrites the stored
// callbacks and opens the window again. The copy keeps the running function alive, and the new
// alert is not closed by the old answer.
void QuickReminderDueAlertPanel::answer(std::function<void()> action)
{
    closeWindow();
    if (action)
        action();
}

void QuickReminderDueAlertPanel::doneClicked()
{
    answer(onDone_);
}

void QuickReminderDueAlertPanel::snoozeClicked()
{
    answer(onSnooze_);
}

void QuickReminderDueAlertPanel::dismissClicked()
{
    answer(onDismiss_);
}

void QuickReminderDueAlertPanel::silenceClicked()
{
    if (alarm_.stop)
        alarm_.stop();
    if (window_)
        window_->setProperty("alarmPlaying", false);
}

}  // namespace ploxen
