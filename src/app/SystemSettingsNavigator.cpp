#include "app/SystemSettingsNavigator.h"

#include "platform/Log.h"
#include "platform/MainThread.h"

#include <QProcess>

namespace ploxen {

bool ProcessCommandLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

SystemSettingsNavigator::SystemSettingsNavigator(CommandLauncher& launcher, AccessibilityTrust* trust,
                                                 Scheduler& scheduler)
    : launcher_(launcher)
    , trust_(trust)
    , scheduler_(scheduler)
{
}

SystemSettingsNavigator& SystemSettingsNavigator::shared()
{
    static ProcessCommandLauncher launcher;
    static SystemSettingsNavigator navigator(launcher, nullptr, Scheduler::main());
    return navigator;
}

QList<SettingsCommand> SystemSettingsNavigator::privacyPane()
{
    return {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("privacy")}},
        {QStringLiteral("systemsettings"), {}},
        {QStringLiteral("gnome-control-center"), {}},
    };
}

QList<SettingsCommand> SystemSettingsNavigator::microphonePane()
{
    return {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}},
    };
}

QList<SettingsCommand> SystemSettingsNavigator::keyboardPane()
{
    return {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("keyboard")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_keyboard")}},
    };
}

QList<SettingsCommand> SystemSettingsNavigator::accessibilityPane()
{
    return {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("universal-access")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_access")}},
    };
}

bool SystemSettingsNavigator::openSettingsCommands(const QList<SettingsCommand>& commands,
                                                   const QList<SettingsCommand>& fallback)
{
    assertMainThread("SystemSettingsNavigator::openSettingsCommands");
    for (const QList<SettingsCommand>* list : {&commands, &fallback}) {
        for (const SettingsCommand& command : *list) {
            if (command.program.isEmpty())
                continue;
            if (launcher_.startDetached(command.program, command.arguments))
                return true;
        }
    }
    LogLine("[SystemSettings]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("No settings application could be opened"));
    return false;
}

bool SystemSettingsNavigator::openMicrophoneSettings()
{
    return openSettingsCommands(microphonePane(), privacyPane());
}

bool SystemSettingsNavigator::openInputMonitoringSettings()
{
    return openSettingsCommands({}, privacyPane());
}

bool SystemSettingsNavigator::openSpeechRecognitionSettings()
{
    return openSettingsCommands({}, privacyPane());
}

bool SystemSettingsNavigator::openKeyboardSettings()
{
    return openSettingsCommands(keyboardPane(), privacyPane());
}

bool SystemSettingsNavigator::requestAccessibilityListingIfNeeded()
{
    if (!trust_)
        return false;
    if (trust_->isTrusted())
        return true;
    // The request does not wait for the desktop's answer: trusted afterwards only when the answer
    // is already known.
    trust_->requestTrust();
    return trust_->isTrusted();
}

void SystemSettingsNavigator::beginAccessibilityApprovalFlow()
{
    Duration delay{0};
    if (trust_ && !trust_->isTrusted()) {
        trust_->requestTrust();
        if (!trust_->isTrusted())
            delay = kApprovalPromptDelay;
    }
    auto open = [this] { openSettingsCommands(accessibilityPane(), privacyPane()); };
    if (delay == Duration{0}) {
        open();
        return;
    }
    scheduler_.schedule(delay, open);
}

}  // namespace ploxen
