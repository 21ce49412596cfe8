#include "ui/calendar/QuickCalendarConsentDialog.h"

#include "platform/Log.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenQml.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

// The resources live in a static library: without a reference from code the linker drops them.
static void initCalendarConsentResources()
{
    Q_INIT_RESOURCE(Calendar);
}

namespace ploxen {

QuickCalendarConsentDialog::QuickCalendarConsentDialog(QObject* parent)
    : QObject(parent)
{
}

QuickCalendarConsentDialog::~QuickCalendarConsentDialog()
{
    // Whoever still waits learns that nobody answered.
    answer(std::nullopt);
    window_.reset();
}

QQuickWindow* QuickCalendarConsentDialog::window() const
{
    return window_ && window_->isVisible() ? window_.get() : nullptr;
}

QCoro::Task<std::optional<bool>> QuickCalendarConsentDialog::ask()
{
    if (pending_)
        co_return co_await pending_->wait();
    static const bool registered = (initCalendarConsentResources(), true);
    Q_UNUSED(registered);
    if (!window_) {
        if (!engine_) {
            engine_ = std::make_unique<QQmlEngine>();
            PloxenQml::prepareEngine(*engine_);
        }
        QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qml/calendar/CalendarConsentDialog.qml")),
                                QQmlComponent::PreferSynchronous);
        std::unique_ptr<QObject> object(component.create());
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        if (!window) {
            qmlIssues_.append(component.errorString().trimmed());
            LogLine(QStringLiteral("[Calendar]"), QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("The calendar access question could not be shown: ") + component.errorString().trimmed());
            co_return std::nullopt;
        }
        object.release();
        window_.reset(window);
        connect(window, SIGNAL(allowed()), this, SLOT(allowClicked()));
        connect(window, SIGNAL(refused()), this, SLOT(refuseClicked()));
        connect(window, SIGNAL(dismissed()), this, SLOT(windowClosed()));
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->setPosition(area.center().x() - window_->width() / 2, area.center().y() - window_->height() / 2);
    }
    pending_.emplace();
    // Copied: answering resets `pending_` while this coroutine still waits on it.
    const SharedPromise<std::optional<bool>> promise = *pending_;
    // A command asks for calendar access while the user may be in another application's field:
    // up without the keyboard there, and Escape pressed there dismisses it as in the dialog.
    EscapeWithoutTheKeyboard::shared().closesOnEscape(*window_, [this] { windowClosed(); });
    showInFront(*window_);
    co_return co_await promise.wait();
}

void QuickCalendarConsentDialog::allowClicked()
{
    answer(true);
}

void QuickCalendarConsentDialog::refuseClicked()
{
    answer(false);
}

void QuickCalendarConsentDialog::windowClosed()
{
    answer(std::nullopt);
}

void QuickCalendarConsentDialog::answer(std::optional<bool> granted)
{
    if (window_)
        window_->hide();
    if (!pending_)
        return;
    SharedPromise<std::optional<bool>> promise = std::move(*pending_);
    pending_.reset();
    promise.resolve(granted);
}

}  // namespace ploxen
