#pragma once

// The help popover's content for HelpPopoverContent.qml, made afresh each time the popover shows: the
// global shortcuts with the key caps in force now (they follow the settings while it shows), the
// diagnostics actions (copy the bundle, send it) with their status line, and the documentation
// and maker links. The key caps of the animated rows show pressed for 0.17 s every 4.37 s, on the
// injected scheduler; the pulse ends with the model. Main thread.

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>

namespace ploxen {

class Clipboard;
class FeedbackManager;
class SettingsStore;

class HelpPopoverModel final : public QObject {
    Q_OBJECT
    // One row per shortcut: {keys (list of captions), description, animate}.
    Q_PROPERTY(QVariantList shortcuts READ shortcuts NOTIFY shortcutsChanged)
    Q_PROPERTY(bool keysPressed READ keysPressed NOTIFY keysPressedChanged)
    // "" for no status line.
    Q_PROPERTY(QString diagnosticsStatus READ diagnosticsStatus NOTIFY diagnosticsChanged)
    // "green", "blue" or "red".
    Q_PROPERTY(QString diagnosticsStatusTone READ diagnosticsStatusTone NOTIFY diagnosticsChanged)
    Q_PROPERTY(bool isSendingDiagnostics READ isSendingDiagnostics NOTIFY diagnosticsChanged)
    Q_PROPERTY(bool diagnosticsAvailable READ diagnosticsAvailable CONSTANT)

public:
    static constexpr Duration kPulseInterval = std::chrono::milliseconds(4200);
    static constexpr Duration kPulseLength = std::chrono::milliseconds(170);
    static inline const QUrl kDocumentationAddress{QStringLiteral("https://tuskel.app/docs")};
    static inline const QUrl kMakerProfileAddress{QStringLiteral("https://x.com/brisktide")};

    struct Services {
        SettingsStore& settings;
        Scheduler& scheduler;
        // Without them the diagnostics actions are not offered.
        FeedbackManager* feedback = nullptr;
        Clipboard* clipboard = nullptr;
        // Hands an https address to the desktop's browser.
        std::function<void(const QUrl&)> openUrl = [](const QUrl&) {};
    };

    explicit HelpPopoverModel(Services services, QObject* parent = nullptr);
    ~HelpPopoverModel() override;

    QVariantList shortcuts() const;
    bool keysPressed() const { return keysPressed_; }
    QString diagnosticsStatus() const { return diagnosticsStatus_; }
    QString diagnosticsStatusTone() const { return diagnosticsStatusTone_; }
    bool isSendingDiagnostics() const { return sending_; }
    bool diagnosticsAvailable() const { return s_.feedback && s_.clipboard; }

    Q_INVOKABLE void copyDiagnostics();
    Q_INVOKABLE void sendDiagnostics();
    Q_INVOKABLE void openDocumentation();
    Q_INVOKABLE void openMakerProfile();

Q_SIGNALS:
    void shortcutsChanged();
    void keysPressedChanged();
    void diagnosticsChanged();

private:
    void schedulePulse();
    void setKeysPressed(bool pressed);
    void open(const QUrl& address);

    Services s_;
    quint64 bindingsObserver_ = 0;
    quint64 fnKeyObserver_ = 0;
    TimerHandle pulse_;
    bool keysPressed_ = false;
    QString diagnosticsStatus_;
    QString diagnosticsStatusTone_ = QStringLiteral("green");
    bool sending_ = false;
};

}  // namespace ploxen
