// The Escape key monitors and the text-editing shortcut monitor. Escape, in the application's own
// windows or in any other, tears the running dictation or AI presentation down; the standard
// editing shortcuts reach the application's own controls that do not handle them themselves.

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
    // kept from the window; otherwise the window still gets it (its popups and dialogs close on
    // Escape) and the handling runs all the same.
    // A window that answers Escape itself (a due alert) keeps its Escape: the user pressed it there
    // to close that window, not to end what runs behind it.
    escKeyMonitor_ = monitor->addApplicationFilter([self](const MonitoredKeyEvent& event) {
        if (!self || !isEscapeKeyDown(event) || event.windowKeepsEscape)
            return false;
        const bool consume = self->escapeTearsSomethingDown();
        self->queueEscAction();
        return consume;
    });
    // Other applications: observed only.
    globalEscKeyMonitor_ = monitor->addMonitor(KeyEventMonitor::Scope::global, [self](const MonitoredKeyEvent& event) {
        if (self && isEscapeKeyDown(event))
            self->queueEscAction();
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
    for (std::optional<KeyEventMonitor::Token>* handle : {&escKeyMonitor_, &globalEscKeyMonitor_}) {
        if (*handle && services_.keyMonitor)
            services_.keyMonitor->removeMonitor(**handle);
        handle->reset();
    }
}

void RecordingCycle::queueEscAction()
{
    // Handled after the key's event returns, as any other main-thread work.
    QPointer<RecordingCycle> self(this);
    const quint64 generation = escKeyMonitorGeneration_;
    services_.scheduler->schedule(Duration::zero(), [self, generation] {
        if (self && self->escKeyMonitorGeneration_ == generation)
            self->handleEscAction();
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
    const std::optional<QString> selector =
        TextEditingShortcutPolicy::standardTextEditingSelector(quint16(*event.keyCode), event.modifierFlags);
    if (!selector)
        return false;
    // Text fields and web content handle their editing keys themselves.
    if (responders->focusOwnsTextEditingShortcuts())
        return false;
    if (*selector == QLatin1String("paste:") && services_.clipboard
        && PasteboardContentPolicy::shouldBypassTextShortcutForwarding(services_.clipboard->snapshot()))
        return false;
    return responders->sendAction(*selector);
}

}  // namespace ploxen
