#include "audio/SystemAudioInputMonitor.h"

#include "platform/Workspace.h"

#include <QAudioDevice>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QProcess>
#include <QTextBoundaryFinder>

namespace ploxen {

namespace {

// Counts user-perceived characters (grapheme clusters).
int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QString firstGraphemes(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int position = 0;
    for (int i = 0; i < count; ++i) {
        const int next = finder.toNextBoundary();
        if (next == -1) break;
        position = next;
    }
    return text.left(position);
}

}  // namespace

SystemAudioInputMonitor::Services SystemAudioInputMonitor::liveServices(Workspace* workspace)
{
    Services services;
    services.defaultInputName = []() -> std::optional<QString> {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) return std::nullopt;
        return device.description();
    };
    services.inputNames = [] {
        QStringList names;
        for (const QAudioDevice& device : QMediaDevices::audioInputs()) names.append(device.description());
        return names;
    };
    services.launch = [](const QStringList& command) {
        if (command.isEmpty()) return false;
        return QProcess::startDetached(command.first(), command.mid(1));
    };
    services.workspace = workspace;
    return services;
}

SystemAudioInputMonitor::SystemAudioInputMonitor(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    refresh();
    startMonitoringIfNeeded();
}

SystemAudioInputMonitor::~SystemAudioInputMonitor()
{
    if (services_.workspace && workspaceToken_) services_.workspace->removeObserver(workspaceToken_);
}

void SystemAudioInputMonitor::refresh()
{
    QString fullName;
    if (auto name = services_.defaultInputName ? services_.defaultInputName() : std::nullopt) {
        fullName = *name;
    } else if (const QStringList names = services_.inputNames ? services_.inputNames() : QStringList();
               !names.isEmpty()) {
        fullName = names.first();
    } else {
        fullName = QStringLiteral("System Microphone");
    }
    fullInputName_ = fullName;
    currentInputName_ = compactDisplayName(fullName);
    Q_EMIT namesChanged();
}

void SystemAudioInputMonitor::startMonitoringIfNeeded()
{
    if (didRegisterObservers_) return;
    didRegisterObservers_ = true;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) refresh();
        });
    }
    if (services_.workspace) {
        workspaceToken_ = services_.workspace->onDidActivateApplication(
            [this](const RunningApplicationInfo&) { refresh(); });
    }
}

const QList<QStringList>& SystemAudioInputMonitor::inputSettingsCommands()
{
    // PulseAudio's own mixer on its input tab first, then the desktops' sound panels.
    static const QList<QStringList> commands{
        {QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")},
        {QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
        {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")},
    };
    return commands;
}

void SystemAudioInputMonitor::openSystemInputSettings()
{
    if (!services_.launch) return;
    for (const QStringList& command : inputSettingsCommands()) {
        if (services_.launch(command)) return;
    }
}

QString SystemAudioInputMonitor::compactDisplayName(const QString& fullName)
{
    QString name = fullName;
    name.replace(QStringLiteral("Microphone"), QStringLiteral("Mic"), Qt::CaseSensitive);
    name.replace(QStringLiteral("MacBook Air"), QStringLiteral("MacBook"), Qt::CaseSensitive);
    name.replace(QStringLiteral("MacBook Pro"), QStringLiteral("MacBook"), Qt::CaseSensitive);
    name = name.trimmed();
    if (graphemeCount(name) < 19) return name;
    return firstGraphemes(name, 15).trimmed() + QChar(0x2026);
}

}  // namespace ploxen
