#pragma once

// The main window's controller in the running application: the pages that exist registered with
// it, the account popover and central sign-in card over the real account manager, the feedback
// form over the feedback store, and the onboarding preferences of the settings store.

#include "ui/window/MainWindowController.h"

#include <QPointer>
#include <QWindow>

#include <QList>
#include <QUuid>

#include <functional>

namespace ploxen {

class AuthManager;
class Clipboard;
class FeedbackManager;
class LiveOnboarding;
class NotificationCenter;
class Scheduler;
class SettingsStore;
class SystemAudioInputMonitor;
class WorkTimerEngine;

namespace LiveMainWindow {

struct Dependencies {
    NotificationCenter& notifications;
    Scheduler& scheduler;
    SettingsStore& settings;
    // The account and the feedback store; without them the window offers neither.
    AuthManager* account = nullptr;
    FeedbackManager* feedback = nullptr;
    // The automation switch: a sign-in request's provider then starts without a click.
    std::function<bool()> automationEnabled = [] { return false; };
    // The clipboard the history copies to; without one the history page is not offered.
    Clipboard* clipboard = nullptr;
    // Retries the dictation whose recording has this audio file id.
    std::function<void(const QUuid&)> retryTranscription = [](const QUuid&) {};
    // The ids of the saved recordings; may block, so it runs off the main thread.
    std::function<QList<QUuid>()> savedRecordingIds;
    // The microphone in use, for the home page's quick settings.
    SystemAudioInputMonitor* microphone = nullptr;
    // The first-run setup and the guided tour; without them the window offers no onboarding.
    LiveOnboarding* onboarding = nullptr;
    // The work timer; without it the work timer page is not offered.
    WorkTimerEngine* workTimer = nullptr;
    // The transcription route the home page's overview names ("Cloud" or "Local").
    std::function<QString()> routeTag;
    // Stores the light-look preference and applies it.
    std::function<void(bool)> storeLightMode;
    // The window to bring forward; none before it is made.
    std::function<QWindow*()> window = [] { return nullptr; };
};

// A controller owned by `parent`.
MainWindowController* makeController(Dependencies dependencies, QObject* parent);

}  // namespace LiveMainWindow

}  // namespace ploxen
