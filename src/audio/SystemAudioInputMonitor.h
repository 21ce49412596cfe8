#pragma once

// Tells the interface which microphone the system will record from: the full name of the default
// input device and a compact form that fits a small control. Refreshed when the user switches
// applications; it only reports and never chooses the capture device.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

class Workspace;

class SystemAudioInputMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentInputName READ currentInputName NOTIFY namesChanged)
    Q_PROPERTY(QString fullInputName READ fullInputName NOTIFY namesChanged)

public:
    struct Services {
        // The default input device's name, or nothing when there is none.
        std::function<std::optional<QString>()> defaultInputName;
        // Names of the input devices in the order the system reports them.
        std::function<QStringList()> inputNames;
        // Runs one settings command (program and arguments); true when it started.
        std::function<bool(const QStringList&)> launch;
        Workspace* workspace = nullptr;  // may be absent
    };

    // Real form: Qt Multimedia devices and detached processes.
    static Services liveServices(Workspace* workspace);

    explicit SystemAudioInputMonitor(Services services, QObject* parent = nullptr);
    ~SystemAudioInputMonitor() override;

    QString currentInputName() const { return currentInputName_; }
    QString fullInputName() const { return fullInputName_; }

    Q_INVOKABLE void refresh();
    // Registers the activation observers once.
    void startMonitoringIfNeeded();
    // Opens the desktop's sound input settings: the commands are tried in order and the first
    // that starts wins.
    Q_INVOKABLE void openSystemInputSettings();

    static QString compactDisplayName(const QString& fullName);
    static const QList<QStringList>& inputSettingsCommands();

Q_SIGNALS:
    void namesChanged();

private:
    Services services_;
    QString currentInputName_ = QStringLiteral("System Mic");
    QString fullInputName_ = QStringLiteral("System Microphone");
    bool didRegisterObservers_ = false;
    unsigned long long workspaceToken_ = 0;
};

}  // namespace ploxen
