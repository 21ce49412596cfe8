#pragma once

// Makes one of the application's own text inputs (a QML TextArea, TextField or TextEdit) a target
// of dictated and generated text: it reports the input's focus with the application-wide focus
// notifications, takes the `ploxenTextInputInject` notifications meant for it, applies their mode
// to the input's text, and answers each identified one with `ploxenTextInputInjectHandled`, saying
// whether the input took the text. A read-only or disabled input takes nothing. Main thread.

#include "platform/NotificationCenter.h"
#include "records/AppNotifications.h"

#include <QObject>
#include <QPointer>

namespace ploxen {

class PloxenTextInputBridge final : public QObject {
    Q_OBJECT
public:
    using Target = AppNotifications::PloxenTextInputTarget;

    PloxenTextInputBridge(NotificationCenter& notifications, Target target, QObject* parent = nullptr);
    ~PloxenTextInputBridge() override;

    // The QML text item (a Qt Quick item); its active focus is reported from now on, and at once
    // when it has it already. The composer's page also reports it out when the item goes away
    // (attached elsewhere, set to none, or destroyed with its page), focused or not.
    void attach(QObject* input);
    Target target() const { return target_; }

    // Whether the text item takes text from outside: not read-only, not disabled.
    static bool inputTakesText(const QObject& input);

    // Applies one injection to the input; whether its text changed.
    bool apply(const AppNotifications::PloxenTextInputInjection& injection);

private:
    void reportFocus(bool focused);
    bool announcesPageLeaving() const;
    void handleInjection(const Notification& notification);

    NotificationCenter& notifications_;
    Target target_;
    QPointer<QObject> input_;
    bool reportedFocus_ = false;
    QMetaObject::Connection focusConnection_;
    QMetaObject::Connection destroyedConnection_;
    NotificationCenter::Token injectionObserver_;
};

}  // namespace ploxen
