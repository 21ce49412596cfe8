#pragma once

// Windows: the main ("settings") window, the meeting window and the summary workspace.

#include <QUuid>

class QObject;

#include <optional>

namespace ploxen {

class WindowService {
public:
    // `withoutTheKeyboard`: for a window a chord or a spoken command brings up, which leaves the
    // keyboard in the field the user types in until the user clicks the window.
    enum class Presentation { standard, withoutTheKeyboard };
    virtual ~WindowService() = default;
    virtual void prewarmSummaryWorkspace() {}
    // Closes the summary workspace's current summary.
    virtual void closeSummaryWorkspace() {}
    virtual void prewarmSettingsWindowIfIdle() {}
    // Loads the main window's QML in the background, so the window is made without waiting for it.
    virtual void prepareSettingsWindow() {}
    virtual void openSettings(Presentation /*presentation*/) {}
    virtual void hideSettings() {}
    // The main window at its notes page (at a note), or at its assistant chat.
    virtual void openNotes(const std::optional<QUuid>& /*noteId*/) {}
    virtual void openAssistantChat(Presentation /*presentation*/) {}
    virtual void scheduleStartupSettingsRevealIfAppropriate() {}
    // Visible windows of the application other than the recording overlay.
    virtual int visibleWindowCountExcludingOverlay() const { return 0; }
    // Hides every window of the application (it stays in the tray).
    virtual void hideApplication() {}
    // An Escape that nothing took in `pressedIn`, a window of ours with the keyboard: handed to the
    // newest of our windows that came up by themselves and close on Escape (an alert card, an
    // answer panel), which it puts away. False when none shows.
    virtual bool handEscapeToWindowThatCameUp(QObject* /*pressedIn*/) { return false; }
};

}  // namespace ploxen
