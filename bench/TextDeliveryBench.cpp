// From a finished dictation's text to the synthesized paste keystroke, through the delivery entry,
// the awaitable coordinator and the injector's strict path, over in-memory adapters on virtual
// time: what the delivery's own code costs on the main thread (the activation and settle waits of
// the real desktop are virtual here). Budget: under 5 ms median; measured 15 us median (8-core
// build machine, under load).
//
// Run: build/bench/TextDeliveryBench

#include "delivery/InAppTextInputRouter.h"
#include "delivery/LastInsertionTracker.h"
#include "delivery/SystemTextInjectionAdapters.h"
#include "delivery/TextDelivery.h"
#include "delivery/TextDeliveryCoordinator.h"
#include "delivery/TextInjector.h"
#include "harness/BenchMain.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Clipboard.h"
#include "platform/InMemoryAccessibility.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RecordingKeySynthesizer.h"
#include "platform/Scheduler.h"


#include <benchmark/benchmark.h>

namespace ploxen {
namespace {

// Drives the delivery, coordinator and injector classes against one simulated editor whose only
// changing state is the text of its field. A paste shortcut reaching the recording synthesizer
// appends the clipboard's text to that field, which is where later snapshots read it back. Each
// iteration starts a delivery, moves virtual time on until the paste has been sent, then, untimed,
// lets the rest of the delivery run and empties the field. The same objects serve all iterations,
// so a round has to leave them ready for the next.
constexpr qint64 kBenchTarget = 4100;

// One editor in front with a focused, editable field that takes every paste.
class BenchDeliveryDesktop final : public TextInjectionAccessibilityChecking,
                                   public TextInjectionWorkspaceProviding,
                                   public TextInjectionSelectionProviding,
                                   public TextInjectionDeliveryObserving {
public:
    RunningApplicationInfo editor{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), kBenchTarget};
    // Must stay below editor: members are initialised in declaration order, and this initialiser
    // reads editor's identifier.
    ExactTextReplacementTarget target =
        *ExactTextReplacementTarget::make(editor.bundleIdentifier, kBenchTarget, QStringLiteral("Draft"));
    // Written by the benchmark's key callback and cleared between iterations; trailing() reads it
    // as a field whose caret stands at the end.
    QString fieldText;

    bool isProcessTrusted() const override { return true; }
    std::optional<qint64> frontmostProcessIdentifier() const override { return kBenchTarget; }
    bool isTuskelActive() const override { return false; }
    TextInjectionApplicationReference reference(const RunningApplicationInfo& application) const override
    {
        TextInjectionApplicationReference r;
        r.processIdentifier = application.processIdentifier;
        r.bundleIdentifier = application.bundleIdentifier;
        r.nativeApplication = application;
        r.isTerminatedProvider = [] { return false; };
        // Activation has nothing to do, since frontmostProcessIdentifier() already reports this
        // editor on every call.
        r.activateAction = [] {};
        return r;
    }
    std::optional<TextInjectionApplicationReference> application(qint64 processIdentifier) const override
    {
        // Only the editor's own process resolves; any other identifier gives no application.
        return processIdentifier == kBenchTarget ? std::optional(reference(editor)) : std::nullopt;
    }
    std::optional<TextInjectionApplicationReference> preferredExternalApplication() const override { return reference(editor); }
    std::optional<TextInjectionApplicationReference> activatePreferredExternalApplication() override { return reference(editor); }

    bool isExactEditableTargetReady(const ExactTextReplacementTarget&) override { return true; }
    std::optional<AccessibleElement> focusedEditableElement(const std::optional<RunningApplicationInfo>&) override
    {
        return AccessibleElement{QStringLiteral(":1.4100"), QStringLiteral("/field")};
    }
    std::optional<ExactPrePasteEvidence> captureExactPrePasteEvidence(const ExactTextReplacementTarget& t, int length) override
    {
        // The evidence itself is always returned. A field shorter than the requested length shows
        // as an absent snapshot inside it, which is the case before a paste into the emptied
        // field.
        return ExactPrePasteEvidence{trailing(t, length)};
    }
    std::optional<ExactTrailingTextSnapshot> captureExactTrailingTextSnapshot(const ExactTextReplacementTarget& t,
                                                                              int length) override
    {
        return trailing(t, length);
    }
    ExactTextReplacementResult replaceExactTrailingText(const ExactTextReplacementTarget&, const QString&, const QString&) override
    {
        // Direct replacement is refused every time and leaves fieldText alone, so text enters the
        // field through the paste shortcut only.
        return ExactTextReplacementResult::contextMismatch;
    }
    bool isFocusOnPasswordField(std::optional<qint64>) override { return false; }
    void recordInsertion(const QString&, const std::optional<AccessibleElement>&, const std::optional<RunningApplicationInfo>&) override {}
    void noteDeliveryCompleted(const QDateTime&) override {}

private:
    // Builds the snapshot from the end of the field, with no selection and the caret after the
    // last character. With "abcdef" and a length of 4 it gives "cdef" at location 6; with "abc"
    // and 4 it gives nothing rather than a shorter text. QString counts in UTF-16 units, which is
    // what the snapshot's fields expect.
    std::optional<ExactTrailingTextSnapshot> trailing(const ExactTextReplacementTarget& t, int length) const
    {
        if (fieldText.size() < length)
            return std::nullopt;
        ExactTrailingTextSnapshot s;
        s.target = t;
        s.trailingText = fieldText.right(length);
        s.selectedUTF16Length = 0;
        s.insertionUTF16Location = int(fieldText.size());
        return s;
    }
};

// A dictation in flight into the editor, with a current cycle.
class BenchDeliveryHost final : public TextDeliveryHost {
public:
    // Borrowed, not owned. It has to be set before the first delivery, because the two captured...
    // getters dereference it without a check.
    BenchDeliveryDesktop* desktop = nullptr;
    // Drawn once per host, so all deliveries of a run see the same cycle.
    QUuid cycle = QUuid::createUuid();
    bool isDictationInFlight() const override { return true; }
    std::optional<RunningApplicationInfo> capturedPreferredExternalApp() const override { return desktop->editor; }
    std::optional<ExactTextReplacementTarget> capturedExternalDeliveryTarget() const override { return desktop->target; }
    std::optional<QUuid> currentCycleID() const override { return cycle; }
    bool canApplyEffect(const QUuid&) const override { return true; }
    // Runs the effect before returning, on the caller's stack, and reports it as applied whichever
    // cycle is named; this agrees with canApplyEffect().
    bool applyCycleEffect(const QUuid&, const std::function<void()>& effect) override
    {
        effect();
        return true;
    }
    HotkeyInputState hotkeyInputState() const override { return HotkeyInputState::readyEventTap; }
};

// Wires the objects from the bottom up. Adapters, injector, coordinator and services hold pointers
// or references to locals declared above them, so the declaration order also keeps each of these
// alive until its users are destroyed.
void BM_FinalTextToPasteKeystroke(benchmark::State& state)
{
    // Discards log messages, so that writing them out does not count towards the measured time.
    Log::setSinkForTesting([](LogLevel, const QString&) {});
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    BenchDeliveryDesktop desktop;
    InMemoryClipboard clipboard;
    // Gives the clipboard's return after the paste some earlier content to bring back.
    clipboard.copyFromOtherApplication(QStringLiteral("the user's own copy"));
    RecordingKeySynthesizer keys;
    bool pasted = false;
    // Plays the editor's part in a paste: it reads the clipboard as another application would, at
    // the moment the shortcut is sent. Other key events are ignored, and a clipboard without text
    // still counts as a paste but adds nothing.
    keys.setOnSend([&](const RecordingKeySynthesizer::Sent& sent) {
        if (sent == RecordingKeySynthesizer::Sent{KeySynthesizer::Shortcut::paste}) {
            pasted = true;
            desktop.fieldText += clipboard.readFromOtherApplication().value_or(QString());
        }
    });
    SystemTextInjectionPasteboard board(clipboard);
    SystemTextInjectionKeyboardEventSender keyboard(&keys);
    TextInjector::Adapters adapters;
    // The desktop fills four of the adapter roles, so the injector's checks, its snapshots and the
    // pasted text all refer to the same field.
    adapters.accessibility = &desktop;
    adapters.workspace = &desktop;
    adapters.pasteboard = &board;
    adapters.keyboard = &keyboard;
    adapters.selection = &desktop;
    adapters.scheduler = &scheduler;
    adapters.observer = &desktop;
    TextInjector injector(adapters);
    TextInjectorDeliveryInjecting injecting(injector);
    SystemManualTextPasteboardCopier copier(clipboard);
    TextDeliveryCoordinator coordinator(injecting, copier);
    NotificationCenter center;
    InAppTextInputRouter router(InAppTextInputRouter::Services{&center, [] { return false; }, {}, {}});
    // This pair only feeds SelectionCapture. The delivery's own accessibility and workspace
    // services are the desktop, as in the injector.
    InMemoryAccessibility ax;
    InMemoryWorkspace workspace;
    SelectionCapture capture(SelectionCaptureServices{&ax, &workspace, nullptr, nullptr, {}, {}, {}});
    LastInsertionTracker tracker(clock);
    BenchDeliveryHost host;
    host.desktop = &desktop;
    TextDelivery::Services services;
    services.host = &host;
    services.coordinator = &coordinator;
    services.inApp = &router;
    services.accessibility = &desktop;
    services.workspace = &desktop;
    services.selection = &desktop;
    services.capture = &capture;
    services.tracker = &tracker;
    services.scheduler = &scheduler;
    // The services are moved from here on; later changes belong in the lines above.
    TextDelivery delivery(std::move(services));

    TextDeliveryService::Injection injection;
    injection.text = QStringLiteral("Let's meet on Tuesday at noon in the small conference room.");
    injection.externalDeliveryPolicy = ExternalDeliveryPolicy::terminalResultRequired;
    for (auto _ : state) {
        // Reset before the call, since a flag left over from the previous round would end the loop
        // below before the new paste was sent.
        pasted = false;
        delivery.injectTextRespectingAssistantFocus(injection);
        // Virtual time runs the settle wait at once; the clock stands still for the measurement.
        while (!pasted)
            scheduler.advance(std::chrono::milliseconds(1));
        // The paste is the end of the measured span; finishing the delivery and resetting the
        // field are left out of it.
        state.PauseTiming();
        scheduler.advance(std::chrono::seconds(2));  // read-back and the clipboard's return
        // Cleared only after the two virtual seconds, because the read-back looks for the pasted
        // text in this field. Without the clearing, the text would grow by one delivery per
        // iteration.
        desktop.fieldText.clear();
        state.ResumeTiming();
    }
    // The sink was set through a static call and would outlast this function, so it is taken out
    // again here.
    Log::setSinkForTesting({});
}
// Reported in microseconds to keep small results readable: the 5 ms budget reads as 5000 here.
BENCHMARK(BM_FinalTextToPasteKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ploxen

int main(int argc, char** argv)
{
    // Delivery runs on the main thread.
    return ploxen::bench::runBenchmarks(argc, argv);
}
