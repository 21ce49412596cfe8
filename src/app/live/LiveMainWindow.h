#pragma once

// The main window's controller in the running application: the pages that exist registered with
// it, the account popover and central sign-in card over the real account manager, the feedback
// form over the feedback store, and the onboarding preferences of the settings store.

#include "ui/notes/NoteResearch.h"
#include "agent/AssistantAgentRenderPayload.h"
#include "ui/window/MainWindowController.h"

#include <QPointer>
#include <QWindow>

#include <QList>
#include <QUrl>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <utility>

namespace ploxen {

class AccessibilityTrust;
class AuthManager;
class Clipboard;
class HotkeyManager;
class LocalLLMProcessor;
class ProviderManager;
class ReminderAuroraPopupController;
class SystemSettingsNavigator;
class UsageSnapshotReporter;
class UserDefaults;
class FeedbackManager;
class GroqChatClient;
class LiveOnboarding;
class NoteReminderManager;
class NotificationCenter;
class Scheduler;
class SettingsStore;
class SystemAudioInputMonitor;
class UserDefaults;
class WorkTimerEngine;

namespace LiveMainWindow {

struct Dependencies {
    NotificationCenter& notifications;
    Scheduler& scheduler;
    SettingsStore& settings;
    // The account and the feedback store; without them the window offers neither.
    AuthManager* account = nullptr;
    FeedbackManager* feedback = nullptr;
    // The backend file the account's sign-in names while no backend is set, as the user sees it.
    QString backendConfigFile;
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
    // An agent answer of the chat opened in the agent panel; none: answers offer no "Open in panel".
    std::function<void(const AssistantAgentRenderPayload&)> openAgentPanel;
    // Stores the light-look preference and applies it.
    std::function<void(bool)> storeLightMode;
    // The home page's setup cards: the on-device speech setup, the local language model, the
    // accessibility trust and the trigger key's capture; a card whose source is missing never shows.
    ProviderManager* providers = nullptr;
    LocalLLMProcessor* localModels = nullptr;
    AccessibilityTrust* accessibilityTrust = nullptr;
    HotkeyManager* hotkeys = nullptr;
    SystemSettingsNavigator* settingsPanes = nullptr;
    // The device-wide preferences: the usage snapshot keeps its mark there and the home section the
    // layout chosen; none: no snapshot, and the layout is kept for the session only.
    std::shared_ptr<UserDefaults> deviceDefaults;
    // Whether the secret store holds the own keys; blocks, so it runs off the main thread.
    std::function<std::pair<bool, bool>()> storedOwnKeys;
    // The frontmost application's id (the source of a note started by hand).
    std::function<std::optional<QString>()> frontmostApplicationId = [] { return std::nullopt; };
    // The due alerts, for the notes page's banner; none: no banner.
    NoteReminderManager* reminders = nullptr;
    // The due reminder's own card, which the banner keeps clear of.
    ReminderAuroraPopupController* dueAlertCard = nullptr;
    // The note editor's tidy-up (the note formatter); none: the editor says it could not tidy.
    std::function<QCoro::Task<QString>(QString)> formatNote;
    // The note editor's task generation (none: rule-based tasks only) and research.
    GroqChatClient* noteChat = nullptr;
    NoteResearch::Services noteResearch;
    // Arms the learning of corrections to text dictated into the note editor.
    std::function<void(const QString&)> beginCorrectionMonitoring;
    // The window to bring forward; none before it is made.
    std::function<QWindow*()> window = [] { return nullptr; };
    // The meetings section's page model for one entry; none: the section is not offered.
    std::function<QObject*(MainWindowController& window, QObject* parent)> makeMeetingsPage;
};

// A controller owned by `parent`.
MainWindowController* makeController(Dependencies dependencies, QObject* parent);

// The QML files of the page the window opens on (the home section and its live layout).
QList<QUrl> firstPageSources();

}  // namespace LiveMainWindow

}  // namespace ploxen
