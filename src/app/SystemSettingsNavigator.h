#pragma once

#include "app/shell/AccessibilityTrust.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ploxen {

// Starts a program without waiting for it; false when it could not be started (not installed).
class CommandLauncher {
public:
    virtual ~CommandLauncher() = default;
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

class ProcessCommandLauncher final : public CommandLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

// One way to open a settings pane: a program and its arguments.
struct SettingsCommand {
    QString program;
    QStringList arguments;
    bool operator==(const SettingsCommand&) const = default;
};

// Opens the desktop's settings panes for the permission flows: each pane is a list of commands for
// the desktops we know (GNOME, KDE), tried in order, then the privacy pane's list as the fallback.
// Main thread.
class SystemSettingsNavigator {
public:
    static constexpr Duration kApprovalPromptDelay = std::chrono::milliseconds(200);

    // Not owned; `trust` may be null (nothing to ask: the flow only opens the pane).
    SystemSettingsNavigator(CommandLauncher& launcher, AccessibilityTrust* trust, Scheduler& scheduler);

    static SystemSettingsNavigator& shared();

    static QList<SettingsCommand> privacyPane();
    static QList<SettingsCommand> microphonePane();
    static QList<SettingsCommand> keyboardPane();
    static QList<SettingsCommand> accessibilityPane();

    // True when a pane was opened.
    bool openMicrophoneSettings();
    // Reading keys needs membership of the "input" group here; no pane grants it, so these two go
    // straight to the privacy pane.
    bool openInputMonitoringSettings();
    bool openSpeechRecognitionSettings();
    bool openKeyboardSettings();
    bool requestAccessibilityListingIfNeeded();
    // Asks for trust when missing, then opens the accessibility pane (0.2 s later when the request
    // was refused, at once otherwise), trusted or not, so the user can review the switch.
    void beginAccessibilityApprovalFlow();

    // Tries `commands` in order, then `fallback` in order; true as soon as one starts.
    bool openSettingsCommands(const QList<SettingsCommand>& commands, const QList<SettingsCommand>& fallback);

private:
    CommandLauncher& launcher_;
    AccessibilityTrust* trust_;
    Scheduler& scheduler_;
};

}  // namespace ploxen
