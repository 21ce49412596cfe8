#pragma once

#include "app/shell/AppWindowCoordinator.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace ploxen {

// What opening the main window needs to know about the application delegate.
class AppWindowNavigationHost {
public:
    virtual ~AppWindowNavigationHost() = default;
    virtual bool hasCompletedOnboarding() const = 0;
    virtual bool isApplicationActive() const = 0;
    // Brings the application to the front ignoring other applications.
    virtual void activateApplication() = 0;
    virtual bool isRecording() const = 0;
    virtual bool hasPendingRecordingStart() const = 0;
    virtual bool isHotkeyDown() const = 0;
    // A finished recording is being transcribed, cleaned or delivered.
    virtual bool isProcessingDictation() const { return false; }
};

// The application delegate's ways into the main window: open it on a section, reveal it on its own
// after the launch intro, and make it early while the application is idle. Main thread only.
class AppWindowNavigation final : public QObject {
    Q_OBJECT
public:
    using Presentation = AppWindowCoordinator::SettingsPresentation;

    static constexpr Duration kStartupRevealDelay = std::chrono::milliseconds(160);

    // `windowDelegate` (optional) hears when the main window closes.
    AppWindowNavigation(AppWindowNavigationHost& host, AppWindowCoordinator& coordinator, Scheduler& scheduler,
                        NotificationCenter& center, SettingsWindowDelegate* windowDelegate = nullptr,
                        QObject* parent = nullptr);
    ~AppWindowNavigation() override;

    void openSettings(Presentation presentation);
    // The section notification is posted in a later turn of the main thread, once the window shows.
    void openNotes(const std::optional<QUuid>& noteId);
    void openReminders(const std::optional<QUuid>& reminderId);
    void openAssistantChat(Presentation presentation = Presentation::standard);

    void scheduleStartupSettingsRevealIfAppropriate();
    bool shouldRevealSettingsWindowAfterLaunchIntro() const;
    void prewarmSettingsWindowIfIdle();

    bool hasStartupSettingsRevealWorkItem() const { return startupSettingsRevealWorkItem_.isValid(); }

private:
    void openSection(QLatin1StringView notification, QVariantMap userInfo, Presentation presentation = Presentation::standard);
    void cancelStartupReveal();
    bool isDictationInFlight() const;

    AppWindowNavigationHost& host_;
    AppWindowCoordinator& coordinator_;
    Scheduler& scheduler_;
    NotificationCenter& center_;
    SettingsWindowDelegate* windowDelegate_;
    TimerHandle startupSettingsRevealWorkItem_;
};

}  // namespace ploxen
