#pragma once

// Follows the frontmost application and keeps one flag: whether its keyboard focus is in a text
// input. The overlay installs the change callback; text delivery reads the flag and when it was
// last evaluated. This application itself is never monitored. Main thread only: each evaluation
// asks the desktop for at most `evaluationBudget`, so that an application slow to answer (or a
// large tree searched for its focused element) never holds the main thread longer.

#include "platform/Accessibility.h"
#include "platform/Workspace.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class Clock;
class Scheduler;

class AccessibilityMonitor {
public:
    struct Services {
        Accessibility* accessibility = nullptr;
        Workspace* workspace = nullptr;
        Scheduler* scheduler = nullptr;  // delivers the change callback in a later turn
        const Clock* clock = nullptr;
        QString ownApplicationId;         // exact application id of this program
    };

    static constexpr Duration evaluationBudget = std::chrono::milliseconds(250);

    explicit AccessibilityMonitor(Services services);
    ~AccessibilityMonitor();
    AccessibilityMonitor(const AccessibilityMonitor&) = delete;
    AccessibilityMonitor& operator=(const AccessibilityMonitor&) = delete;

    void startMonitoring();
    void stopMonitoring();

    std::function<void(bool)> onInputFieldFocusChanged;
    bool isInputFieldFocused() const { return isInputFieldFocused_; }
    std::optional<QDateTime> lastInputFieldFocusChangedAt() const { return lastInputFieldFocusChangedAt_; }
    bool isMonitoring() const { return isMonitoring_; }
    // The application the focus observer follows.
    std::optional<RunningApplicationInfo> currentApp() const { return currentApp_; }
    bool hasObserver() const { return observer_.has_value(); }

private:
    void activeApplicationChanged(const RunningApplicationInfo& app);
    void setupObserverForApp(const RunningApplicationInfo& app);
    void reevaluateFocus(const RunningApplicationInfo& app);
    void updateFocusState(bool isTextField);
    bool isTextInput(const AccessibleElement& element) const;
    bool shouldSkipMonitoring(const RunningApplicationInfo& app) const;
    void removeObserver();

    Services services_;
    bool isInputFieldFocused_ = false;
    std::optional<QDateTime> lastInputFieldFocusChangedAt_;
    std::optional<Accessibility::Token> observer_;
    std::optional<RunningApplicationInfo> currentApp_;
    std::optional<Workspace::Token> activationToken_;
    bool isMonitoring_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
