#pragma once

// The application's own text inputs (the assistant composer and the note editor) as a delivery
// target: which one has the focus, whether output should go into it now (the application is in
// front and one of them reported focus), and the hand-over of text to it through the
// application-wide `ploxenTextInputInject` notification. The input answers with
// `ploxenTextInputInjectHandled` while the notification is delivered; only an input that says it
// took the text counts as having received it. Main thread.

#include "platform/NotificationCenter.h"
#include "records/AppNotifications.h"
#include "records/PloxenTextInjectionMode.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ploxen {

class InAppTextInputRouter {
public:
    using Target = AppNotifications::PloxenTextInputTarget;

    struct Services {
        NotificationCenter* notifications = nullptr;
        // Whether this application is the active one.
        std::function<bool()> isApplicationActive;
        // Whether a text input of another application has the focus (the passive indicator shows
        // then too).
        std::function<bool()> isExternalInputFieldFocused;
        // Switches the recording overlay's passive input-focus indicator.
        std::function<void(bool active, const QString& reason)> setPassiveInputFocusActive;
        // Told each change of the active input, so the application's copy of it stays in step.
        std::function<void(std::optional<Target>)> activeTargetChanged = {};
    };

    explicit InAppTextInputRouter(Services services);
    InAppTextInputRouter(const InAppTextInputRouter&) = delete;
    InAppTextInputRouter& operator=(const InAppTextInputRouter&) = delete;

    // The input that reported focus last and has not reported losing it.
    std::optional<Target> activeTarget() const { return activeTarget_; }
    bool shouldInjectIntoActivePloxenInput() const;
    void syncPassiveInputFocusState(const QString& reason);

    // Hands the text to `target`; true when the input answered that it took it.
    bool postPloxenTextInjection(const QString& text, Target target, PloxenTextInjectionMode mode,
                                 const std::optional<QString>& previousPreviewText);

    void handleAssistantChatInputFocusChanged(const Notification& notification);
    void handlePloxenTextInputFocusChanged(const Notification& notification);

private:
    void setActiveTarget(std::optional<Target> target);

    Services services_;
    std::optional<Target> activeTarget_;
    std::vector<NotificationCenter::Token> observers_;
};

}  // namespace ploxen
