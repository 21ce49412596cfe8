#pragma once

// The model behind the component pill. It never calls the dictation machinery: it listens to the
// same application-wide notifications as the live pill (microphone level, recording start and
// stop, partial transcript) and to application activation, smooths the level for the voice lines
// and lets it decay in silence. In a design preview it plays a synthetic level instead, so the
// lines move without a microphone. Main thread only; one model per shown component view.

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class PillPreviewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double audioLevel READ audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(QString partialText READ partialText NOTIFY partialTextChanged)
    Q_PROPERTY(QString appDisplayName READ appDisplayName NOTIFY appDisplayNameChanged)
    Q_PROPERTY(QImage appIcon READ appIcon NOTIFY appIconChanged)
    // The icon as an address an Image can load; empty without an icon.
    Q_PROPERTY(QString appIconSource READ appIconSource NOTIFY appIconChanged)
    Q_PROPERTY(QString modeBadgeText READ modeBadgeText NOTIFY appDisplayNameChanged)

public:
    // What the model reads from the rest of the system.
    struct Sources {
        NotificationCenter* notifications = nullptr;  // none: no notification is heard
        Scheduler* scheduler = nullptr;               // none: the process-wide one
        Workspace* workspace = nullptr;               // none: no frontmost application is known
        // An application's icon; a null image for none.
        std::function<QImage(const RunningApplicationInfo&)> applicationIcon;
        // Play the synthetic level (design previews) instead of decaying in silence.
        bool usesPreviewTimeline = false;
        // This application's id, lower-cased; none when it has no id.
        std::optional<QString> ownBundleIdentifier;

        // The application's notification centre and timers, with `workspace` for the frontmost
        // application and the window manager's icon of its active window.
        static Sources live(Workspace* workspace = nullptr);
    };

    // The environment variable that marks a design-preview render when set to "1".
    static constexpr const char* previewTimelineVariable = "PLOXEN_DESIGN_PREVIEW";
    static constexpr double tickInterval = 1.0 / 24.0;
    // A shaped level above this counts as signal and holds off the decay.
    static constexpr double signalThreshold = 0.015;
    static constexpr double decayHoldSeconds = 0.11;

    explicit PillPreviewModel(Sources sources = Sources::live(), QObject* parent = nullptr);
    ~PillPreviewModel() override;

    double audioLevel() const { return audioLevel_; }
    bool isRecording() const { return isRecording_; }
    QString partialText() const { return partialText_; }
    QString appDisplayName() const { return appDisplayName_; }
    QImage appIcon() const { return appIcon_; }
    QString appIconSource() const { return appIconSource_; }
    // "Dictating in " followed by the application's name.
    QString modeBadgeText() const;

    // The pure level steps, for the model and its tests.
    static double shapedLevel(double rawLevel);
    static double levelAfterSignal(double current, double rawLevel);
    static double decayedLevel(double current);
    // The synthetic level at `secondsSinceReferenceDate`; always within 0.2 and 0.86.
    static double previewTimelineLevel(double secondsSinceReferenceDate);

Q_SIGNALS:
    void audioLevelChanged();
    void isRecordingChanged();
    void partialTextChanged();
    void appDisplayNameChanged();
    void appIconChanged();

private:
    void handleAudioLevel(const Notification& notification);
    void handleRecordingStateChanged(const Notification& notification);
    void handlePartialResult(const Notification& notification);
    void handleApplicationActivated(const RunningApplicationInfo& application);
    void refreshActiveExternalApp(const std::optional<RunningApplicationInfo>& preferredApp);
    bool isOwnApplication(const RunningApplicationInfo& application) const;
    void scheduleTick();
    void tick();

    void setAudioLevel(double level);
    void setIsRecording(bool recording);
    void setPartialText(const QString& text);
    void setAppDisplayName(const QString& name);
    void setAppIcon(const QImage& icon);

    Sources sources_;
    Scheduler& scheduler_;
    double audioLevel_ = 0;
    bool isRecording_ = false;
    QString partialText_;
    QString appDisplayName_ = QStringLiteral("Dictation");
    QImage appIcon_;
    QString appIconSource_;
    std::optional<SteadyTime> lastSignalAt_;  // none: the distant past
    std::optional<QString> lastExternalAppName_;
    QImage lastExternalAppIcon_;  // null: none

    std::vector<NotificationCenter::Token> subscriptions_;
    std::optional<Workspace::Token> activationToken_;
    TimerHandle tickTimer_;
    SteadyTime tickStart_{};
    qint64 tickCount_ = 0;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace ploxen
