// The Escape key monitors and the text-editing shortcut monitor. Escape, in the application's own
// windows or in any other, tears the running dictation or AI presentation down; one that nothing
// in our window took is that screen's (the meeting's); the standard editing shortcuts reach the
// application's own controls that do not handle them themselves. None of them acts on a key that
// a popup, menu, list or sheet of ours has.

#include "dictation/RecordingCycle.h"

#include "delivery/PasteboardContentPolicy.h"
#include "delivery/TextEditingShortcutPolicy.h"
#include "platform/Clipboard.h"
#include "platform/ResponderChain.h"
#include "platform/Scheduler.h"

#include <QPointer>

namespace ploxen {

namespace {

constexpr qint64 kRecordingCycleEscapeKeyCode = 53;

bool isEscapeKeyDown(const MonitoredKeyEvent& event)
{
    return event.type == MonitoredKeyEvent::Type::keyDown && event.keyCode == kRecordingCycleEscapeKeyCode;
}

}  // namespace

bool RecordingCycle::setupEscKeyMonitor()
{
    KeyEventMonitor* monitor = services_.keyMonitor;
    if (!monitor)
        return false;
    removeEscKeyMonitors();
    QPointer<RecordingCycle> self(this);
    // The application's own windows: an Escape that ends something is the application's and is
    // kept from the window. Otherwise the window has it, and the application's handling runs only
    // when nothing there took it.
    // A window that answers Escape itself (a due alert) keeps its Escape, and a popup, menu, list or
    // sheet of ours that has the keyboard keeps every key: the user pressed it there to close that,
    // not to end what runs behind it.
    escKeyMonitor_ = monitor->addApplicationFilter([self](const MonitoredKeyEvent& event) {
        if (!self || !isEscapeKeyDown(event) || event.windowKeepsEscape || event.popupHasTheKeys || !self->escapeTearsSomethingDown())
            return false;
        self->queueEscAction(nullptr);
        return true;
    });
    unclaimedEscKeyMonitor_ = monitor->addMonitor(KeyEventMonitor::Scope::unclaimed, [self](const MonitoredKeyEvent& event) {
        if (self && isEscapeKeyDown(event) && !event.windowKeepsEscape && !event.popupHasTheKeys)
            self->queueEscAction(event.window);
    });
    // Other applications: observed only. Their Escape was the user's there (a dialog of theirs
    // closed with it) and never reaches a screen of ours.
    globalEscKeyMonitor_ = monitor->addMonitor(KeyEventMonitor::Scope::global, [self](const MonitoredKeyEvent& event) {
        if (self && isEscapeKeyDown(event))
            self->queueEscAction(nullptr);
    });
    return true;
}

bool RecordingCycle::setupTextEditingKeyMonitor()
{
    KeyEventMonitor* monitor = services_.keyMonitor;
    if (textEditingKeyMonitor_ && monitor)
        monitor->removeMonitor(*textEditingKeyMonitor_);
    textEditingKeyMonitor_.reset();
    if (!monitor || !services_.responders)
        return false;
    QPointer<RecordingCycle> self(this);
    textEditingKeyMonitor_ = monitor->addApplicationFilter([self](const MonitoredKeyEvent& event) {
        return self && self->handleTextEditingKey(event);
    });
    return true;
}

void RecordingCycle::removeKeyMonitors()
{
    removeEscKeyMonitors();
    if (textEditingKeyMonitor_ && services_.keyMonitor)
        services_.keyMonitor->removeMonitor(*textEditingKeyMonitor_);
    textEditingKeyMonitor_.reset();
}

void RecordingCycle::removeEscKeyMonitors()
{
    ++escKeyMonitorGeneration_;
    for (std::optional<KeyEventMonitor::Token>* handle : {&escKeyMonitor_, &globalEscKeyMonitor_, &unclaimedEscKeyMonitor_}) {
        if (*handle && services_.keyMonitor)
            services_.keyMonitor->removeMonitor(**handle);
        handle->reset();
    }
}

void RecordingCycle::queueEscAction(QObject* unclaimedIn)
{
    // Handled after the key's event returns, as any other main-thread work. A window that went
    // meanwhile is no screen to act on.
    QPointer<RecordingCycle> self(this);
    const quint64 generation = escKeyMonitorGeneration_;
    const QPointer<QObject> window(unclaimedIn);
    const bool inWindow = unclaimedIn != nullptr;
    services_.scheduler->schedule(Duration::zero(), [self, generation, window, inWindow] {
        if (!self || self->escKeyMonitorGeneration_ != generation || (inWindow && !window))
            return;
        self->handleEscAction(window.data());
    });
}

bool RecordingCycle::escapeTearsSomethingDown() const
{
    if (!ready())
        return false;
    // A pill whose AI presentation is merely hidden shows nothing to end: on a desktop without a
    // notch it stays hidden at idle, and counting it kept every Escape from the application's own
    // popovers and dialogs. Nor does an AI command whose presentation has ended: its state stays
    // "completed" until the next recording, and counting it took the first Escape after every AI
    // command from the window it was pressed in (the settings modal stayed open). Escape still
    // runs the teardown.
    return s().isRecording || control_->isProcessingWatchdogHeld() || ui().isResearchPanelVisible() || hasAIPresentationWork(false)
           || ui().isShowingTransientResultState();
}

bool RecordingCycle::handleTextEditingKey(const MonitoredKeyEvent& event)
{
    if (event.type != MonitoredKeyEvent::Type::keyDown || !event.keyCode || *event.keyCode < 0 || *event.keyCode > 0xffff)
        return false;
    ResponderChain* responders = services_.responders;
    if (!responders || !responders->isApplicationActive())
        return false;
    // A popup, menu, list or sheet of ours with the keyboard takes its keys itself.
    if (event.popupHasTheKeys)
        return false;
    const std::optional<QString> selector =
        TextEditingShortcutPolicy::standardTextEditingSelector(quint16(*event.keyCode), event.modifierFlags);
    if (!selector)
        return false;
    // Text fields and web content handle their editing keys themselves.
    if (responders->focusOwnsTextEditingShortcuts())
        return false;
    if (*selector == QLatin1String("paste:") && services_.clipboard) {
        // Contents that did not come in time are left to the focused item's own paste.
        const std::optional<ClipboardSnapshot> contents = services_.clipboard->snapshot();
        if (contents && PasteboardContentPolicy::shouldBypassTextShortcutForwarding(*contents))
            return false;
    }
    return responders->sendAction(*selector);
}

}  // namespace ploxen
