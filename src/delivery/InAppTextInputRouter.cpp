#include "delivery/InAppTextInputRouter.h"

#include "platform/MainThread.h"

#include <QUuid>

namespace ploxen {

InAppTextInputRouter::InAppTextInputRouter(Services services) : services_(std::move(services))
{
    if (!services_.notifications || !services_.isApplicationActive)
        qFatal("InAppTextInputRouter needs the notification center and the activity test");
    NotificationCenter& center = *services_.notifications;
    observers_.push_back(center.addObserver(QString(AppNotifications::assistantChatInputFocusChanged), nullptr,
                                            [this](const Notification& n) { handleAssistantChatInputFocusChanged(n); }));
    observers_.push_back(center.addObserver(QString(AppNotifications::ploxenTextInputFocusChanged), nullptr,
                                            [this](const Notification& n) { handlePloxenTextInputFocusChanged(n); }));
}

void InAppTextInputRouter::setActiveTarget(std::optional<Target> target)
{
    // Every focus report counts (it is the latest one); a blur only when it changes something.
    if (activeTarget_ == target && !target)
        return;
    activeTarget_ = target;
    if (services_.activeTargetChanged)
        services_.activeTargetChanged(target);
}

bool InAppTextInputRouter::shouldInjectIntoActivePloxenInput() const
{
    return activeTarget_.has_value() && services_.isApplicationActive();
}

void InAppTextInputRouter::syncPassiveInputFocusState(const QString& reason)
{
    const bool external = services_.isExternalInputFieldFocused && services_.isExternalInputFieldFocused();
    const bool active = external || shouldInjectIntoActivePloxenInput();
    if (services_.setPassiveInputFocusActive)
        services_.setPassiveInputFocusActive(active, reason);
}

void InAppTextInputRouter::handleAssistantChatInputFocusChanged(const Notification& notification)
{
    const QVariant focused = notification.userInfo.value(QString(AppNotifications::Key::focused));
    QString reason;
    if (focused.typeId() == QMetaType::Bool && focused.toBool()) {
        setActiveTarget(Target::assistantComposer);
        reason = QStringLiteral("assistantComposerFocused");
    } else {
        if (activeTarget_ == Target::assistantComposer)
            setActiveTarget(std::nullopt);
        reason = QStringLiteral("assistantComposerBlurred");
    }
    syncPassiveInputFocusState(reason);
}

void InAppTextInputRouter::handlePloxenTextInputFocusChanged(const Notification& notification)
{
    const QVariant focusedValue = notification.userInfo.value(QString(AppNotifications::Key::focused));
    const bool focused = focusedValue.typeId() == QMetaType::Bool && focusedValue.toBool();
    const QVariant targetValue = notification.userInfo.value(QString(AppNotifications::Key::target));
    if (targetValue.typeId() != QMetaType::QString)
        return;
    const std::optional<Target> target = AppNotifications::ploxenTextInputTargetFromString(targetValue.toString());
    if (!target)
        return;
    QString reason;
    if (focused) {
        setActiveTarget(target);
        reason = QStringLiteral("ploxenInputFocused:") + AppNotifications::toString(*target);
    } else {
        // The blur of the other input leaves the active one alone.
        if (activeTarget_ == target)
            setActiveTarget(std::nullopt);
        reason = QStringLiteral("ploxenInputBlurred:") + AppNotifications::toString(*target);
    }
    syncPassiveInputFocusState(reason);
}

bool InAppTextInputRouter::postPloxenTextInjection(const QString& text, Target target, PloxenTextInjectionMode mode,
                                                   const std::optional<QString>& previousPreviewText)
{
    assertMainThread("InAppTextInputRouter::postPloxenTextInjection");
    AppNotifications::PloxenTextInputInjection injection;
    injection.text = text;
    injection.target = target;
    injection.injectionMode = mode;
    injection.previousPreviewText = previousPreviewText.value_or(QString());
    injection.injectionId = QUuid::createUuid();
    bool accepted = false;
    // The input answers while the notification is being delivered, on this thread.
    const NotificationCenter::Token receipt = services_.notifications->addObserver(
        QString(AppNotifications::ploxenTextInputInjectHandled), nullptr, [&](const Notification& notification) {
            const auto answer = AppNotifications::PloxenTextInputInjectionReceipt::fromUserInfo(notification.userInfo);
            if (answer && answer->injectionId == injection.injectionId)
                accepted = accepted || answer->accepted;
        });
    AppNotifications::post(*services_.notifications, AppNotifications::ploxenTextInputInject, injection.userInfo());
    return accepted;
}

}  // namespace ploxen
