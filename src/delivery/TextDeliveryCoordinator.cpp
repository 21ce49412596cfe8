/*
 * Turns the injector's callback-style operations into coroutines that share one pattern: make a
 * gate, start the operation with a callback that feeds the gate, then await the gate and return
 * its value. Every call makes its own gate, so overlapping calls cannot take each other's result.
 * The two copy functions stand apart: they run synchronously and use the manual pasteboard, not
 * the injector.
 */
#include "delivery/TextDeliveryCoordinator.h"

#include "input/capture/CapturedTextLength.h"

namespace ploxen {

// The parameters are taken by value so that they live in the coroutine frame; the references
// handed to the injector stay valid while this coroutine is suspended.
QCoro::Task<TextInjectionOutcome> TextDeliveryCoordinator::deliverBestEffort(QString text,
                                                                              std::optional<RunningApplicationInfo> targetApp)
{
    auto gate = std::make_shared<TextDeliveryContinuationGate<TextInjectionOutcome>>();
    // The callback shares ownership of the gate, so a repeated report after this coroutine has
    // finished still meets a live gate, which ignores it.
    injector_.inject(text, targetApp, [gate](const TextInjectionOutcome& outcome) { gate->resumeOnce(outcome); });
    // If the callback already ran inside inject(), the value is there and the await goes on
    // without suspending. The awaiter holds only a raw pointer, which the local `gate` keeps
    // valid.
    const TextInjectionOutcome outcome = co_await typename TextDeliveryContinuationGate<TextInjectionOutcome>::Awaiter(gate.get());
    co_return outcome;
}

QCoro::Task<TextInjectionOutcome> TextDeliveryCoordinator::deliverStrict(QString text, ExactTextReplacementTarget target,
                                                                          StrictDeliverySpacing spacing)
{
    auto gate = std::make_shared<TextDeliveryContinuationGate<TextInjectionOutcome>>();
    injector_.deliver(text, target, [gate](const TextInjectionOutcome& outcome) { gate->resumeOnce(outcome); }, spacing);
    const TextInjectionOutcome outcome = co_await typename TextDeliveryContinuationGate<TextInjectionOutcome>::Awaiter(gate.get());
    co_return outcome;
}

QCoro::Task<TextInjectionOutcome> TextDeliveryCoordinator::deliverToWindow(QString text, DesktopWindow window,
                                                                            StrictDeliverySpacing spacing)
{
    auto gate = std::make_shared<TextDeliveryContinuationGate<TextInjectionOutcome>>();
    injector_.deliverToWindow(text, window, [gate](const TextInjectionOutcome& outcome) { gate->resumeOnce(outcome); }, spacing);
    const TextInjectionOutcome outcome = co_await typename TextDeliveryContinuationGate<TextInjectionOutcome>::Awaiter(gate.get());
    co_return outcome;
}

QCoro::Task<TextInputCommandResult> TextDeliveryCoordinator::undo(int count)
{
    auto gate = std::make_shared<TextDeliveryContinuationGate<TextInputCommandResult>>();
    injector_.undoLastInjections(count, [gate](TextInputCommandResult result) { gate->resumeOnce(result); });
    const TextInputCommandResult result = co_await typename TextDeliveryContinuationGate<TextInputCommandResult>::Awaiter(gate.get());
    co_return result;
}

QCoro::Task<TextInputCommandResult> TextDeliveryCoordinator::deleteLastCharacters(int count,
                                                                                  std::optional<RunningApplicationInfo> targetApp)
{
    auto gate = std::make_shared<TextDeliveryContinuationGate<TextInputCommandResult>>();
    injector_.deleteLastCharacters(count, targetApp, [gate](TextInputCommandResult result) { gate->resumeOnce(result); });
    const TextInputCommandResult result = co_await typename TextDeliveryContinuationGate<TextInputCommandResult>::Awaiter(gate.get());
    co_return result;
}

TextDeliveryResult TextDeliveryCoordinator::copyForManualPaste(const QString& text)
{
    const QString trimmed = CapturedTextLength::trimmed(text);
    if (trimmed.isEmpty())
        return TextDeliveryResult::failedRecoverably;
    // The trimmed text is what gets copied, so a copier that reads the board back must compare
    // against that and not against `text`.
    return manualPasteboard_.copy(trimmed) ? TextDeliveryResult::copiedForManualPaste : TextDeliveryResult::failedRecoverably;
}

bool TextDeliveryCoordinator::copyToPrimarySelectionForManualPaste(const QString& text)
{
    const QString trimmed = CapturedTextLength::trimmed(text);
    // The emptiness test comes first so that a blank text never replaces the primary selection.
    return !trimmed.isEmpty() && manualPasteboard_.copyToPrimarySelection(trimmed);
}

}  // namespace ploxen
