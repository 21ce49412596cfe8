/*
 * Puts text into another application by borrowing the clipboard: the text is written, a paste
 * keystroke is sent, and the earlier contents are put back once the target has had its chance to
 * fetch the text. Operations pass one at a time through a lane, and whoever holds it must leave it
 * when done. Best-effort, strict and window deliveries differ in how they bring their target
 * forward, then meet in runTransaction(), which runs writeClipboard(), settle(), paste(), a
 * verdict and restoreStep() as scheduled steps over one shared Transaction. Completions are also
 * kept aside, so that an injector destroyed midway still answers its callers. Undo, backspaces,
 * plain paste and in-place replacement use the same lane without a transaction.
 */
#include "delivery/TextInjector.h"

#include "delivery/PasteKeystrokePolicy.h"
#include "delivery/TextBeforeCursorSpacing.h"
#include "input/capture/CapturedTextLength.h"
#include "platform/ControlCharacters.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <algorithm>

namespace ploxen {

namespace {

// Shared by the log lines of this class; the timing marks carry their own tag instead, so they can
// be filtered out of a log separately.
const QString kTextInjectorTag = QStringLiteral("[TextInjector]");

// duration_cast drops the fraction, so 1.9 ms is logged as 1. The result goes into log lines and
// takes no part in a timeout decision.
qint64 wholeMilliseconds(Duration duration) { return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count(); }

// For the log: a missing reference, a missing name and an empty name all read the same.
QString nameOf(const std::optional<TextInjectionApplicationReference>& reference)
{
    if (!reference || !reference->localizedName || reference->localizedName->isEmpty())
        return QStringLiteral("none resolved");
    return *reference->localizedName;
}

void logInjector(const QString& text) { LogLine(kTextInjectorTag).text(text); }

// "[TIMING] <what> at <seconds since 1970>[ <detail>]", the marks a whole dictation is timed by.
void logTimingMark(const QString& what, const QDateTime& at, const QString& detail = {})
{
    // Milliseconds since the epoch become seconds with exactly three decimals: 1700000000123 gives
    // "1700000000.123".
    const QString seconds = QString::number(double(at.toMSecsSinceEpoch()) / 1000.0, 'f', 3);
    LogLine(QStringLiteral("[TIMING]"), QStringLiteral("⏱️"))
        .text(QStringLiteral("%1 at %2").arg(what, seconds) + (detail.isEmpty() ? QString() : QLatin1Char(' ') + detail));
}

}  // namespace

// One clipboard transaction: the user's clipboard as it was, what was written and how its end
// is settled. Shared by the transaction's deferred steps.
struct TextInjector::Transaction {
    // The text as it is pasted, with any leading space already added. The checks that the
    // clipboard still holds our write compare against this string, so it must not change after the
    // write.
    QString text;
    // Also filled in for strict and window deliveries, where it supplies the native application
    // for the observer and the undo count. Its presence therefore does not tell which kind of
    // delivery this is.
    std::optional<TextInjectionApplicationReference> preferredTarget;
    // Set for strict deliveries alone. It selects the read-back in pollForPasteVerification();
    // without it awaitFetch() decides the verdict.
    std::optional<ExactTextReplacementTarget> strictTarget;
    // The one window the keystroke may go to, for a target without text to read back.
    std::optional<DesktopWindow> window;
    // Emptied by the first call of complete(); an empty completion means the caller has its answer
    // or asked for none.
    DeliveryCompletion completion;
    // Points at one of the adapters and is not owned. runTransaction() sets it before the first
    // step that uses it.
    TextInjectionPasteboardProviding* board = nullptr;
    PasteKeystroke keystroke = PasteKeystroke::standard;
    // None when they could not be read: then nothing is put back.
    std::optional<TextInjectionPasteboardSnapshot> userContents;
    // This process's copies right after the write: a later copy of the same words is not ours.
    quint64 copyMark = 0;
    // With the primary selection pasted, the clipboard holds the text too (a terminal set up to
    // paste the clipboard with the same key gets the text, never the user's own copy), and gets
    // the user's contents back the same way.
    TextInjectionPasteboardProviding* secondBoard = nullptr;
    // Has a value only when the second board was written too, since without a reading to put back
    // writeClipboard() leaves that board alone.
    std::optional<TextInjectionPasteboardSnapshot> secondUserContents;
    // The second board keeps its own counters, so its marks can't be swapped with copyMark and
    // readMark, which belong to the first.
    quint64 secondCopyMark = 0;
    quint64 secondReadMark = 0;
    // Also cleared when the second board is put back, which keeps that from happening twice.
    bool secondWritten = false;
    // Captured before the keystroke and handed to the observer with the inserted text; empty when
    // no editable element was found.
    std::optional<AccessibleElement> focusedElement;
    // The text before the cursor as it stood just before a strict paste. Without it
    // passesVerification() could take words that were already there for the paste.
    std::optional<ExactTrailingTextSnapshot> prePasteSnapshot;
    // Fetches of the clipboard by other applications before the keystroke.
    quint64 readMark = 0;
    // The end of the read-back window. It moves later when the target fetches the text late and by
    // the time spent in reads; verificationLimit stays fixed and caps it.
    SteadyTime verificationDeadline{};
    // The typed-key count right after the paste keystroke (its own key counted), where keys are
    // heard.
    std::optional<quint64> typedKeysAfterPaste;
    // The paste keystroke was sent, and when.
    bool pasted = false;
    SteadyTime pastedAt{};
    // Until then the target may still fetch the text, and no read-back starts after it.
    SteadyTime verificationLimit{};
    // The target has fetched the text: the read-back window runs from then.
    bool fetched = false;
    // Raised when the keystroke has gone and lowered once the verdict is known. While it is up
    // restoreStep() puts nothing back.
    bool verdictPending = false;
    // A step waits for a reading of the clipboard; the restore step follows it.
    bool stepPending = false;
    // The restore step came while the read-back or another step still ran: it follows them.
    bool restoreDue = false;
    // Lowered when the clipboard is found changed before the paste: what it holds then is
    // somebody's newer copy, which must stay.
    bool shouldRestore = true;
    // Marks the end of the transaction. Steps already scheduled are not withdrawn, so they test
    // this flag before they act.
    bool finished = false;

    // Gives the caller the outcome. The first outcome wins: a later call, such as one from the
    // destructor after a verdict, finds the completion empty and does nothing.
    void complete(TextInjectionOutcome outcome)
    {
        // Emptied before the call, not after, so a completion that leads back here can't run a
        // second time.
        if (auto done = std::exchange(completion, nullptr))
            done(outcome);
    }
};

TextInjector::TextInjector(Adapters adapters) : TextInjector(adapters, Timing{}) {}

// The adapters are raw pointers that are not owned here. Scheduled steps and open transactions go
// on using them, so they must outlive the injector.
TextInjector::TextInjector(Adapters adapters, Timing timing) : adapters_(adapters), timing_(timing)
{
    // The steps dereference these without further tests, so a missing one ends the process here. A
    // missing primary selection is allowed, because runTransaction() then falls back to the
    // ordinary terminal keystroke.
    if (!adapters_.accessibility || !adapters_.workspace || !adapters_.pasteboard || !adapters_.keyboard
        || !adapters_.selection || !adapters_.scheduler || !adapters_.observer)
        qFatal("TextInjector needs every adapter but the primary selection");
    // An unavailable keyboard is logged and does not stop construction; sendPasteCommand() and
    // sendKeystrokes() ask again when they need it.
    logInjector(QStringLiteral("Initialized with event source: ")
                + (adapters_.keyboard->isAvailable() ? QStringLiteral("OK") : QStringLiteral("FAILED")));
}

// The order matters. The alive flag drops first, so callbacks that fire from now on leave the
// injector alone. Then a transaction whose keystroke went is answered as pasted, which empties its
// held completion. The remaining held completions get their cut-short value last; done the other
// way round, a paste that may have landed would be reported as blocked.
TextInjector::~TextInjector()
{
    *alive_ = false;
    // A paste whose keystroke went may have landed; nothing else reached its target.
    if (const std::shared_ptr<Transaction> transaction = openTransaction_.lock(); transaction && transaction->pasted)
        transaction->complete({TextDeliveryResult::pastedUnverified});
    // The list is detached before the loop, so the completions run while the member is already
    // empty.
    for (const HeldCompletion& held : std::exchange(heldCompletions_, {}))
        held.cutShort();
}

// Wraps a completion so that it runs at most once and can still be answered if the injector goes
// away first. The wrapper and an entry in heldCompletions_ share one slot, and whichever comes
// first empties it. A null completion is returned as it is, so callers can still test for it.
template <typename Completion, typename Value>
Completion TextInjector::heldUntilCalled(Completion completion, Value cutShort)
{
    if (!completion)
        return completion;
    // Shared rather than copied: the wrapper is itself copied into several lambdas, and all those
    // copies must see that the completion has been used.
    auto held = std::make_shared<Completion>(std::move(completion));
    // Entries already answered are swept out whenever a new one is added, which keeps the list
    // from growing with the number of deliveries.
    std::erase_if(heldCompletions_, [](const HeldCompletion& other) { return !other.waiting(); });
    heldCompletions_.push_back({[held] { return bool(*held); },
                                [held, cutShort] {
                                    if (auto done = std::exchange(*held, nullptr))
                                        done(cutShort);
                                }});
    return [held](auto value) {
        if (auto done = std::exchange(*held, nullptr))
            done(value);
    };
}

// Time is read from the scheduler's own clock, so elapsed times and scheduled delays are measured
// on the same scale.
SteadyTime TextInjector::now() const { return adapters_.scheduler->clock().now(); }

// For steps that may simply be dropped when the injector is gone. Where a caller would be left
// waiting for an answer, use afterOr().
void TextInjector::after(Duration delay, std::function<void()> step)
{
    afterOr(delay, std::move(step), nullptr);
}

// Runs the step if the injector still lives when the delay is over, otherwise whenGone, if there
// is one. whenGone must not touch the injector: the callers here capture a transaction or a
// completion for it and nothing else.
void TextInjector::afterOr(Duration delay, std::function<void()> step, std::function<void()> whenGone)
{
    std::weak_ptr<bool> alive = alive_;
    adapters_.scheduler->schedule(delay, [alive, step = std::move(step), whenGone = std::move(whenGone)] {
        // Both tests are needed. The weak pointer fails once the flag is freed, but while another
        // callback still holds the flag, its value is what tells that the destructor has begun.
        const auto lock = alive.lock();
        if (lock && *lock)
            step();
        else if (whenGone)
            whenGone();
    });
}

// --- The lane: one operation at a time, in order -------------------------------------------------

void TextInjector::enterLane(std::function<void()> operation)
{
    // A free lane runs the operation right here, before enterLane() returns; a busy one queues it.
    // Each operation must reach leaveLane() exactly once on whichever path it ends. Leaving twice
    // would let two operations share the clipboard, and not leaving would block all that follow.
    if (!laneBusy_) {
        // Taken before the call, because the operation may ask for another one, or even finish,
        // before it returns.
        laneBusy_ = true;
        operation();
        return;
    }
    lane_.push_back(std::move(operation));
    logInjector(QStringLiteral("Clipboard delivery queued behind active transaction"));
}

// Frees the lane or hands it to the oldest waiting operation. With A running and B and C queued,
// A's leaving takes B out and schedules it while laneBusy_ stays true, so a D asked for at that
// moment lands behind C.
void TextInjector::leaveLane()
{
    if (lane_.empty()) {
        laneBusy_ = false;
        return;
    }
    // The lane stays taken while the next one is handed over: an operation asked for meanwhile
    // queues behind it instead of overtaking it.
    std::function<void()> next = std::move(lane_.front());
    lane_.pop_front();
    // Goes through the scheduler instead of a direct call, so that long queues do not nest one
    // operation inside the end of another, and so that the operation is dropped if the injector
    // has gone by then.
    after(Duration::zero(), std::move(next));
}

// --- Best-effort injection ------------------------------------------------------------------------

void TextInjector::inject(const QString& text, const std::optional<RunningApplicationInfo>& targetApp,
                          DeliveryCompletion completion)
{
    assertMainThread("TextInjector::inject");
    // Refused before the lane, since there is nothing to write and no reason to make the caller
    // wait for other deliveries.
    if (text.isEmpty()) {
        logInjector(QStringLiteral("⚠️ Empty text, skipping injection"));
        if (completion)
            completion({TextDeliveryResult::failedRecoverably});
        return;
    }
    logInjector(QStringLiteral("💉 Injecting text (%1 chars)").arg(CapturedTextLength::graphemeCount(text)));
    // The completion is wrapped at the request, not when its turn comes. That way a delivery still
    // queued at destruction is answered as blocked, and copies made by others while it waits count
    // towards its outcome.
    enterLane([this, text, targetApp, completion = heldDeliveryCompletion(std::move(completion))]() mutable {
        runInject(text, targetApp, std::move(completion));
    });
}

void TextInjector::runInject(const QString& text, const std::optional<RunningApplicationInfo>& targetApp,
                             DeliveryCompletion completion)
{
    // The clipboard is read before anything is activated. This first reading is the baseline
    // against which refuseBeforeWrite() tells whether somebody copied something in the meantime.
    // The change count is taken in the same callback, so the two belong together.
    readClipboard(*adapters_.pasteboard,
                  [this, text, targetApp, completion = std::move(completion)](std::optional<TextInjectionPasteboardSnapshot> contents) mutable {
                      runInjectFrom(ClipboardMark{std::move(contents), adapters_.pasteboard->changeCount()}, text, targetApp,
                                    std::move(completion));
                  });
}

// Picks the target, brings it forward and waits for it. Each way out either starts the transaction
// or goes through refuseBeforeWrite(), and both of those leave the lane in the end.
void TextInjector::runInjectFrom(const ClipboardMark& before, const QString& text,
                                 const std::optional<RunningApplicationInfo>& targetApp, DeliveryCompletion completion)
{
    TextInjectionWorkspaceProviding& workspace = *adapters_.workspace;
    // An application named by the caller wins; otherwise the workspace proposes one, and may have
    // none.
    std::optional<TextInjectionApplicationReference> target =
        targetApp ? std::optional(workspace.reference(*targetApp)) : workspace.preferredExternalApplication();
    logInjector(QStringLiteral("Target app: ") + nameOf(target));
    if (targetApp) {
        target->activate();
    } else if (auto activated = workspace.activatePreferredExternalApplication()) {
        // The application really activated replaces the one resolved a moment earlier, so that the
        // wait below and the transaction look at the same process.
        target = activated;
    }
    if (!target) {
        // Without a target, whatever happens to be in front would get the text.
        logInjector(QStringLiteral("🛡️ No target application resolved; nothing pasted"));
        refuseBeforeWrite(before, std::move(completion));
        return;
    }
    // The wait is for the process to be in front, since the keystroke goes to whatever has the
    // focus. Having asked for activation proves nothing by itself.
    const SteadyTime started = now();
    waitUntilFrontmost(target->processIdentifier, timing_.activationTimeout,
                       [this, text, target, started, before, completion = std::move(completion)](bool inFront) mutable {
                           if (!inFront) {
                               logInjector(QStringLiteral("⏱️ Activation timeout after %1ms - target not in front, nothing pasted")
                                               .arg(wholeMilliseconds(now() - started)));
                               refuseBeforeWrite(before, std::move(completion), TextInjectionRefusal::targetNotInFront);
                               return;
                           }
                           logInjector(QStringLiteral("✅ App activated in %1ms").arg(wholeMilliseconds(now() - started)));
                           // No strict target is passed, so there is no read-back, and a paste
                           // that was taken is reported as pastedUnverified.
                           runTransaction(text, target, std::nullopt, std::move(completion), before);
                       });
}

// Checks at once, then after each poll interval, until the process is in front or the timeout has
// passed. Even a zero timeout gets one check. Without a process id nothing can match, and the
// answer is false when the time is up.
void TextInjector::waitUntilFrontmost(std::optional<qint64> processIdentifier, Duration timeout,
                                      std::function<void(bool)> done)
{
    const SteadyTime started = now();
    auto check = std::make_shared<std::function<void()>>();
    *check = [this, processIdentifier, timeout, started, done = std::move(done), weakCheck = std::weak_ptr(check)] {
        const std::optional<qint64> front = adapters_.workspace->frontmostProcessIdentifier();
        // The first half is needed because two empty optionals compare equal: an unknown process
        // and no application in front would otherwise count as a match. The test stands before the
        // timeout, so an application that arrives just at the end is still accepted.
        if (processIdentifier && front == processIdentifier) {
            done(true);
            return;
        }
        if (now() - started >= timeout) {
            done(false);
            return;
        }
        // The function holds itself weakly, because a strong pointer inside its own captures would
        // form a cycle and never be freed. The pending step holds it strongly until the next
        // check.
        if (auto again = weakCheck.lock())
            after(activationPollInterval, [again] { (*again)(); });
    };
    // The poll keeps itself alive through the scheduled step; the first check runs at once.
    const std::shared_ptr<std::function<void()>> first = check;
    (*first)();
}

// --- Strict delivery --------------------------------------------------------------------------------

std::optional<TextInjectionApplicationReference> TextInjector::exactRunningApplication(
    const ExactTextReplacementTarget& target) const
{
    // Looked up afresh at each call. A missing bundle identifier counts as a mismatch, because
    // without it nothing shows that the process is still the same application.
    std::optional<TextInjectionApplicationReference> reference = adapters_.workspace->application(target.processIdentifier);
    // A process id handed to another application after the target quit is never taken for it.
    if (!reference || reference->isTerminated() || !reference->bundleIdentifier
        || *reference->bundleIdentifier != target.bundleIdentifier)
        return std::nullopt;
    return reference;
}

// Strict delivery pastes into one exact target or refuses. Callers may be on another thread; the
// work and the lane belong to the main thread. The refusals made here come before the lane, so the
// caller hears at once instead of waiting behind other deliveries.
void TextInjector::deliver(const QString& text, const ExactTextReplacementTarget& target, DeliveryCompletion completion,
                           StrictDeliverySpacing spacing)
{
    if (!isMainThread()) {
        std::weak_ptr<bool> alive = alive_;
        // The call is repeated whole on the main thread, with all its checks. If the injector went
        // away before the hop, the completion is answered as blocked, since nothing was written or
        // pasted.
        postToMainThread([this, alive, text, target, completion = std::move(completion), spacing]() mutable {
            const auto lock = alive.lock();
            if (lock && *lock)
                deliver(text, target, std::move(completion), spacing);
            else if (completion)
                completion({TextDeliveryResult::blocked});
        });
        return;
    }
    if (text.isEmpty()) {
        completion({TextDeliveryResult::failedRecoverably});
        return;
    }
    if (!adapters_.accessibility->isProcessTrusted()) {
        completion({TextDeliveryResult::blocked});
        return;
    }
    if (!exactRunningApplication(target)) {
        logInjector(QStringLiteral("🛡️ Strict target is no longer running; blocking delivery"));
        // The false is the clipboard flag: nothing has looked at the clipboard yet. The wrapper
        // that reports other copies is not in place on this path either.
        completion({TextDeliveryResult::blocked, false, TextInjectionRefusal::targetGone});
        return;
    }
    enterLane([this, text, target, completion = heldDeliveryCompletion(std::move(completion)), spacing]() mutable {
        runDeliver(text, target, std::move(completion), spacing);
    });
}

// Takes the same baseline reading as runInject(), once this delivery has the lane and the ones
// before it are done with the clipboard.
void TextInjector::runDeliver(const QString& text, const ExactTextReplacementTarget& target, DeliveryCompletion completion,
                              StrictDeliverySpacing spacing)
{
    readClipboard(*adapters_.pasteboard, [this, text, target, completion = std::move(completion),
                                          spacing](std::optional<TextInjectionPasteboardSnapshot> contents) mutable {
        runDeliverFrom(ClipboardMark{std::move(contents), adapters_.pasteboard->changeCount()}, text, target, std::move(completion),
                       spacing);
    });
}

// A target already in front is pasted to directly; otherwise it is activated and polled for.
// Spacing is worked out at the last moment in both cases, because it depends on what stands before
// the cursor once earlier deliveries have landed.
void TextInjector::runDeliverFrom(const ClipboardMark& before, const QString& text, const ExactTextReplacementTarget& target,
                                  DeliveryCompletion completion, StrictDeliverySpacing spacing)
{
    // The target may have quit while this delivery waited for its turn.
    const std::optional<TextInjectionApplicationReference> reference = exactRunningApplication(target);
    if (!reference) {
        logInjector(QStringLiteral("🛡️ Strict target is no longer running; blocking delivery"));
        refuseBeforeWrite(before, std::move(completion), TextInjectionRefusal::targetGone);
        return;
    }
    // No readiness test is made on this path. The evidence settle() captures just before the
    // keystroke decides whether the exact field is still there.
    if (adapters_.workspace->frontmostProcessIdentifier() == target.processIdentifier) {
        runTransaction(spacedForTarget(text, target, spacing), reference, target, std::move(completion), before);
        return;
    }
    reference->activate();
    pollForExactActivation(target, timing_.activationTimeout,
                           [this, text, target, reference, before, completion = std::move(completion), spacing](bool activated) mutable {
                               // Being in front is not enough: the application may have come back
                               // with another field focused. Testing that here refuses the
                               // delivery before the clipboard has been touched.
                               if (!activated || !adapters_.selection->isExactEditableTargetReady(target)) {
                                   logInjector(QStringLiteral("🛡️ Strict target not ready in time; blocking delivery"));
                                   refuseBeforeWrite(before, std::move(completion), strictRefusal(target));
                                   return;
                               }
                               runTransaction(spacedForTarget(text, target, spacing), reference, target, std::move(completion), before);
                           },
                           [completion] { completion({TextDeliveryResult::blocked}); });
}

// Returns the text as given or with a space set before it, judged from the one character before
// the cursor. When that character can't be known, setOff() is told so with an empty value.
QString TextInjector::spacedForTarget(const QString& text, const ExactTextReplacementTarget& target, StrictDeliverySpacing spacing)
{
    if (spacing != StrictDeliverySpacing::setOffFromTextBeforeCursor)
        return text;
    // Backspaces and undos are only posted, so a read made right after them could still see the
    // old text. With a settle time of 200 ms, keys sent 50 ms ago mean the text is pasted as
    // given; after 200 ms the field is read.
    if (lastEditKeysSentAt_ && now() - *lastEditKeysSentAt_ < timing_.editKeysSettleTime) {
        logInjector(QStringLiteral("Text pasted as given: erase or undo keys sent just before may not have landed"));
        return text;
    }
    // Read in the lane, after the deliveries before this one have landed. A selection is replaced
    // by the paste: what stands before it is not what the text follows.
    const std::optional<ExactTrailingTextSnapshot> before = adapters_.selection->captureExactTrailingTextSnapshot(target, 1);
    // Three conditions must hold: a reading was possible, nothing is selected, and exactly one
    // UTF-16 unit came back. At the very start of a field the trailing text is empty, so there is
    // no previous character.
    const std::optional<QChar> previous = before && before->selectedUTF16Length == 0 && before->trailingText.size() == 1
                                              ? std::optional(before->trailingText.front())
                                              : std::nullopt;
    const QString spaced = TextBeforeCursorSpacing::setOff(previous, text);
    // A different length is the sign that a space was added; it is used for the log and changes
    // nothing in the paste.
    if (spaced.size() != text.size())
        logInjector(QStringLiteral("Text set off by a space from the text before the cursor"));
    return spaced;
}

// Differs from waitUntilFrontmost() in two ways: it gives up as soon as the target has quit
// instead of waiting out the timeout, and it calls whenGone if the injector disappears between two
// polls.
void TextInjector::pollForExactActivation(const ExactTextReplacementTarget& target, Duration timeout,
                                          std::function<void(bool)> done, std::function<void()> whenGone)
{
    const SteadyTime started = now();
    auto check = std::make_shared<std::function<void()>>();
    *check = [this, target, timeout, started, done, whenGone, weakCheck = std::weak_ptr(check)] {
        // Identity comes before the front test. A process id passed on to another application
        // could be in front, and comparing ids alone would accept it.
        if (!exactRunningApplication(target)) {
            done(false);
            return;
        }
        if (adapters_.workspace->frontmostProcessIdentifier() == target.processIdentifier) {
            done(true);
            return;
        }
        if (now() - started >= timeout) {
            done(false);
            return;
        }
        if (auto again = weakCheck.lock())
            afterOr(activationPollInterval, [again] { (*again)(); }, whenGone);
    };
    const std::shared_ptr<std::function<void()>> first = check;
    (*first)();
}

// --- Delivery to one window ------------------------------------------------------------------------

std::optional<TextInjectionApplicationReference> TextInjector::windowApplication(const DesktopWindow& window) const
{
    // The window is looked up again by its identifier, because the one passed in describes it as
    // it was at the request. Process and bundle identifier must both still agree.
    const std::optional<DesktopWindow> now = adapters_.workspace->window(window.identifier);
    // An id that now names another application's window is never taken for the window.
    if (!now || now->application.processIdentifier != window.application.processIdentifier
        || now->application.bundleIdentifier != window.application.bundleIdentifier)
        return std::nullopt;
    std::optional<TextInjectionApplicationReference> reference = adapters_.workspace->application(window.application.processIdentifier);
    // A window can be listed while its process is already ending, so the application itself is
    // asked as well.
    if (!reference || reference->isTerminated())
        return std::nullopt;
    return reference;
}

// Compares windows, not processes. With no window in front the answer is false.
bool TextInjector::isWindowInFront(quint64 window) const
{
    const std::optional<DesktopWindow> front = adapters_.workspace->frontmostWindow();
    return front && front->identifier == window;
}

void TextInjector::deliverToWindow(const QString& text, const DesktopWindow& window, DeliveryCompletion completion,
                                   StrictDeliverySpacing spacing)
{
    // For a target whose text can't be read back: the window's identity stands in for the field's.
    // Whether the window still exists is not asked here but in runDeliverToWindowFrom(), once the
    // lane is free.
    assertMainThread("TextInjector::deliverToWindow");
    if (text.isEmpty()) {
        completion({TextDeliveryResult::failedRecoverably});
        return;
    }
    if (!adapters_.accessibility->isProcessTrusted()) {
        completion({TextDeliveryResult::blocked});
        return;
    }
    logInjector(QStringLiteral("💉 Delivering text to the recording's window (%1 chars)").arg(CapturedTextLength::graphemeCount(text)));
    enterLane([this, text, window, spacing, completion = heldDeliveryCompletion(std::move(completion))]() mutable {
        readClipboard(*adapters_.pasteboard, [this, text, window, spacing, completion = std::move(completion)](
                                                 std::optional<TextInjectionPasteboardSnapshot> contents) mutable {
            runDeliverToWindowFrom(ClipboardMark{std::move(contents), adapters_.pasteboard->changeCount()}, text, window,
                                   std::move(completion), spacing);
        });
    });
}

// The window's counterpart of runDeliverFrom(). It needs the lane and a baseline reading, and ends
// in a transaction that carries the window or in a refusal.
void TextInjector::runDeliverToWindowFrom(const ClipboardMark& before, const QString& text, const DesktopWindow& window,
                                          DeliveryCompletion completion, StrictDeliverySpacing spacing)
{
    const std::optional<TextInjectionApplicationReference> reference = windowApplication(window);
    if (!reference) {
        logInjector(QStringLiteral("🛡️ The recording's window is gone; blocking delivery"));
        refuseBeforeWrite(before, std::move(completion), TextInjectionRefusal::targetGone);
        return;
    }
    if (isWindowInFront(window.identifier)) {
        runTransaction(spacedForWindow(text, window, spacing), reference, std::nullopt, std::move(completion), before, window);
        return;
    }
    adapters_.workspace->activateWindow(window.identifier);
    // Only that window counts: another window of the same application (a second terminal of one
    // terminal server) would take the text as well as any other.
    const SteadyTime started = now();
    // The completion sits in a shared slot because two closures may have to answer it, the poll
    // and the step that runs when the injector is gone. Each takes it out with exchange, so it
    // passes on once.
    auto done = std::make_shared<DeliveryCompletion>(std::move(completion));
    auto check = std::make_shared<std::function<void()>>();
    *check = [this, text, window, reference, before, started, done, spacing, weakCheck = std::weak_ptr(check)] {
        // Asked at each poll, so a window closed during activation is reported as gone rather than
        // as a timeout.
        if (!windowApplication(window)) {
            logInjector(QStringLiteral("🛡️ The recording's window went away while it was brought back; blocking delivery"));
            refuseBeforeWrite(before, std::exchange(*done, nullptr), TextInjectionRefusal::targetGone);
            return;
        }
        if (isWindowInFront(window.identifier)) {
            logInjector(QStringLiteral("✅ The recording's window is in front after %1ms").arg(wholeMilliseconds(now() - started)));
            // Strict target stays empty and the window is passed on: settle() will check again
            // that this same window exists and is in front just before the keystroke.
            runTransaction(spacedForWindow(text, window, spacing), reference, std::nullopt, std::exchange(*done, nullptr), before,
                           window);
            return;
        }
        if (now() - started >= timing_.activationTimeout) {
            logInjector(QStringLiteral("🛡️ The recording's window did not come to the front in %1ms; blocking delivery")
                            .arg(wholeMilliseconds(now() - started)));
            refuseBeforeWrite(before, std::exchange(*done, nullptr), TextInjectionRefusal::targetNotInFront);
            return;
        }
        if (auto again = weakCheck.lock()) {
            afterOr(activationPollInterval, [again] { (*again)(); }, [done] {
                // The injector went away: nothing was pasted.
                if (auto completion = std::exchange(*done, nullptr))
                    completion({TextDeliveryResult::blocked});
            });
        }
    };
    const std::shared_ptr<std::function<void()>> first = check;
    (*first)();
}

// A window offers no text to read, so the character before the cursor is taken from our own last
// paste. That holds only for the same window and only while no key has been typed since.
QString TextInjector::spacedForWindow(const QString& text, const DesktopWindow& window, StrictDeliverySpacing spacing) const
{
    if (spacing != StrictDeliverySpacing::setOffFromTextBeforeCursor || !lastWindowPaste_ || lastWindowPaste_->window != window.identifier)
        return text;
    // A key typed since (Return, a correction, an undo of ours) may have ended or changed the
    // line, and where the keys cannot be heard nothing tells that none was.
    const std::optional<quint64> typed = adapters_.keyboard->typedKeyCount();
    // The count must match exactly. If it was 42 after the last paste and is still 42, the cursor
    // stands behind our text. One Return makes it 43, and the new text is pasted as given.
    if (!typed || *typed != lastWindowPaste_->typedKeys) {
        logInjector(QStringLiteral("Text pasted as given: keys were typed in since the last paste into the window, or cannot be heard"));
        return text;
    }
    const QString spaced = TextBeforeCursorSpacing::setOff(lastWindowPaste_->last, text);
    if (spaced.size() != text.size())
        logInjector(QStringLiteral("Text set off by a space from the last paste into the window"));
    return spaced;
}

// Called once the target has fetched the text, so a paste that nobody took is not remembered as
// text before the cursor.
void TextInjector::noteWindowPaste(const Transaction& transaction)
{
    // Without a window, a last character or a key count there is nothing spacedForWindow() could
    // compare later, and the earlier note stays as it is.
    if (!transaction.window || transaction.text.isEmpty() || !transaction.typedKeysAfterPaste)
        return;
    lastWindowPaste_ = WindowPaste{transaction.window->identifier, transaction.text.back(), *transaction.typedKeysAfterPaste};
}

// --- The clipboard transaction ----------------------------------------------------------------------

void TextInjector::runTransaction(const QString& text, const std::optional<TextInjectionApplicationReference>& preferredTarget,
                                  const std::optional<ExactTextReplacementTarget>& strictTarget, DeliveryCompletion completion,
                                  const ClipboardMark& before, const std::optional<DesktopWindow>& window)
{
    // From here on the lane is released by finishTransaction(). The steps keep the transaction
    // alive through their captures; the injector itself holds only a weak pointer to it.
    auto transaction = std::make_shared<Transaction>();
    transaction->text = text;
    transaction->preferredTarget = preferredTarget;
    transaction->strictTarget = strictTarget;
    transaction->window = window;
    transaction->completion = std::move(completion);
    // The application decides which keys paste. The strict target's bundle identifier comes first,
    // then the preferred target's; with neither, the policy is asked without one.
    transaction->keystroke = PasteKeystrokePolicy::keystroke(strictTarget ? std::optional(strictTarget->bundleIdentifier)
                                                             : preferredTarget ? preferredTarget->bundleIdentifier
                                                                               : std::nullopt);
    // Without access to the primary selection, a keystroke that pastes from it would insert
    // whatever it held before and not our text.
    if (transaction->keystroke == PasteKeystroke::terminalPrimarySelection && !adapters_.primarySelection)
        transaction->keystroke = PasteKeystroke::terminal;
    // The selection the keystroke pastes is the one written, and the one put back.
    const bool primary = transaction->keystroke == PasteKeystroke::terminalPrimarySelection;
    transaction->board = primary ? adapters_.primarySelection : adapters_.pasteboard;
    // Null unless the primary selection is pasted; the later steps test this pointer before they
    // touch a second board.
    transaction->secondBoard = primary ? adapters_.pasteboard : nullptr;
    // The user's contents as they are now (a copy may have come during the activation wait). A
    // holder that did not answer a moment ago, with nothing copied since, is not asked again.
    const bool clipboardUnanswered = !before.contents && adapters_.pasteboard->changeCount() == before.changeCount;
    // Goes straight to the write without a snapshot, so nothing will be put back at the end.
    // Asking the same silent holder again would add another wait before the paste.
    if (!primary && clipboardUnanswered) {
        writeClipboard(transaction, std::nullopt, std::nullopt);
        return;
    }
    readClipboard(*transaction->board, [this, transaction, primary, clipboardUnanswered](std::optional<TextInjectionPasteboardSnapshot> contents) {
        // An ordinary paste needs one reading. With the primary selection there are two, unless
        // the clipboard did not answer: then it is neither read nor written. Both readings are in
        // before writeClipboard() replaces anything.
        if (!primary || clipboardUnanswered) {
            writeClipboard(transaction, std::move(contents), std::nullopt);
            return;
        }
        readClipboard(*adapters_.pasteboard, [this, transaction, contents = std::move(contents)](
                                                 std::optional<TextInjectionPasteboardSnapshot> clipboardContents) mutable {
            writeClipboard(transaction, std::move(contents), std::move(clipboardContents));
        });
    });
}

// Writes the text to one or both boards, remembers the marks that identify these writes, and
// starts the two timers that carry the rest of the transaction. Snapshots must be taken before
// this call, since afterwards the boards hold our text.
void TextInjector::writeClipboard(const std::shared_ptr<Transaction>& transaction,
                                  std::optional<TextInjectionPasteboardSnapshot> userContents,
                                  std::optional<TextInjectionPasteboardSnapshot> clipboardContents)
{
    TextInjectionPasteboardProviding& board = *transaction->board;
    if (!userContents)
        logInjector(QStringLiteral("⚠️ The clipboard's contents could not be read; pasting without them (they cannot be put back)"));
    transaction->userContents = std::move(userContents);
    const SteadyTime started = now();
    // Recorded before the write, so that giveClipboardBackBeforeExit() and the destructor can find
    // the transaction from the moment the user's contents may be gone.
    openTransaction_ = transaction;
    // The contents are put back even though the write failed, as it may have changed the board
    // before failing. The second board has not been touched yet. The caller is answered before the
    // lane moves on.
    if (!board.setString(transaction->text)) {
        logInjector(QStringLiteral("❌ Failed to set clipboard contents!"));
        if (transaction->userContents)
            board.restore(*transaction->userContents);
        transaction->complete({TextDeliveryResult::failedRecoverably});
        finishTransaction(transaction);
        return;
    }
    transaction->copyMark = board.ownCopyCount();
    // The clipboard too, only where its contents can be put back afterwards (a write it refused
    // is put back as well, should it have changed anything).
    if (transaction->secondBoard && clipboardContents) {
        // A refusal here does not stop the delivery, because the keystroke pastes the primary
        // selection. The board is still marked as written so that it is put back.
        if (!transaction->secondBoard->setString(transaction->text))
            logInjector(QStringLiteral("⚠️ The clipboard did not take the text beside the primary selection"));
        transaction->secondUserContents = std::move(clipboardContents);
        transaction->secondCopyMark = transaction->secondBoard->ownCopyCount();
        transaction->secondWritten = true;
    }
    logInjector(QStringLiteral("📋 Clipboard set in %1ms, sending paste...").arg(wholeMilliseconds(now() - started)));

    // Must be read before the keystroke: the paste can change the field or move the focus, and the
    // observer is to learn where the text went in.
    transaction->focusedElement = adapters_.selection->focusedEditableElement(
        transaction->preferredTarget ? transaction->preferredTarget->nativeApplication : std::nullopt);
    logInjector(transaction->focusedElement
                    ? QStringLiteral("Prepared external correction learning with pre-paste editable target")
                    : QStringLiteral("No editable target captured before paste; correction learning will fall back to post-paste arming"));

    const auto deliveryGone = [transaction] { transaction->complete({TextDeliveryResult::failedRecoverably}); };
    afterOr(timing_.clipboardSettleDelay, [this, transaction] { settle(transaction); }, deliveryGone);
    // Started together with the settle timer, so this delay counts from the write and not from the
    // keystroke. If it fires while a check or the verdict is still running, restoreStep() leaves a
    // note and is called again afterwards.
    after(timing_.clipboardRestoreDelay, [this, transaction] { restoreStep(transaction); });
}

// Ends a transaction without a paste. It puts both boards back where they still hold our text,
// then answers the caller, then leaves the lane, so the next delivery reads the user's contents
// and not ours.
void TextInjector::abandonTransaction(const std::shared_ptr<Transaction>& transaction, const QString& why, TextDeliveryResult result,
                                      TextInjectionRefusal refusal)
{
    // The user's clipboard comes back at once when it still holds our text; a newer copy stays.
    logInjector(why);
    // The check may answer later. With this flag up, a restore timer that fires meanwhile
    // postpones itself instead of finishing the transaction under it.
    transaction->stepPending = true;
    checkClipboardHolds(transaction, [this, transaction, result, refusal](bool ours) {
        // giveClipboardBackBeforeExit() may have finished the transaction while the check was
        // running; restoring again could then overwrite something newer.
        if (transaction->finished) {
            transaction->stepPending = false;
            return;
        }
        if (!ours)
            noteForeignCopy();
        else if (transaction->userContents)
            transaction->board->restore(*transaction->userContents);
        restoreSecondBoard(transaction, [this, transaction, result, refusal, ours] {
            transaction->stepPending = false;
            if (transaction->finished)
                return;
            // The second value tells the caller that somebody else's copy has replaced ours. It
            // comes from the board that is pasted; a change on the second board reaches the
            // outcome through the foreign copy count.
            transaction->complete({result, !ours, refusal});
            finishTransaction(transaction);
        });
    });
}

// Puts the clipboard back when the text was written there beside the primary selection, then goes
// on with next. With nothing to put back it calls next directly, so callers need no case of their
// own.
void TextInjector::restoreSecondBoard(const std::shared_ptr<Transaction>& transaction, std::function<void()> next)
{
    // The exchange claims the restore before the check is sent. A second call finds the flag down
    // and moves on, so the user's contents are not written twice.
    if (!transaction->secondBoard || !std::exchange(transaction->secondWritten, false) || !transaction->secondUserContents) {
        next();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    transaction->secondBoard->checkStillHolds(transaction->text, transaction->secondCopyMark,
                                              [this, alive, transaction, next = std::move(next)](bool ours) {
                                                  const auto lock = alive.lock();
                                                  if (!lock || !*lock)
                                                      return;
                                                  // A copy made since our write wins over the older
                                                  // contents and is counted, so that outcomes reported
                                                  // later can mention it.
                                                  if (ours)
                                                      transaction->secondBoard->restore(*transaction->secondUserContents);
                                                  else
                                                      noteForeignCopy();
                                                  next();
                                              });
}

// The last look before the keystroke. The target may have lost the front, closed, or moved its
// focus during the settle delay, and text pasted then would go to the wrong place. Each failed
// test ends in abandonTransaction().
void TextInjector::settle(const std::shared_ptr<Transaction>& transaction)
{
    if (transaction->finished)
        return;
    const QString& text = transaction->text;

    const auto abandon = [this, transaction](const QString& why, TextDeliveryResult result,
                                             TextInjectionRefusal refusal = TextInjectionRefusal::none) {
        abandonTransaction(transaction, why, result, refusal);
    };

    // The strict target's process comes first. Without any target the password test is asked with
    // no process at all.
    const std::optional<qint64> targetProcess =
        transaction->strictTarget ? std::optional<qint64>(transaction->strictTarget->processIdentifier)
        : transaction->preferredTarget ? std::optional<qint64>(transaction->preferredTarget->processIdentifier)
                                       : std::nullopt;
    // A window without a field may still take a secret: a password prompt of a program in it.
    if (adapters_.selection->isFocusOnPasswordField(targetProcess)
        || (transaction->window && adapters_.selection->isTerminalReadingSecret(transaction->window->application.processIdentifier))) {
        abandon(QStringLiteral("🛡️ Focus is on a password field; blocking delivery"), TextDeliveryResult::blocked,
                TextInjectionRefusal::passwordField);
        return;
    }
    // The window is tested before the other kinds, because a window delivery carries a preferred
    // target as well and would otherwise be checked only by process.
    if (transaction->window) {
        // Existence before front, so that a closed window is reported as gone and not merely as
        // out of front.
        if (!windowApplication(*transaction->window)) {
            abandon(QStringLiteral("🛡️ The recording's window went away before paste; blocking delivery"), TextDeliveryResult::blocked,
                    TextInjectionRefusal::targetGone);
            return;
        }
        if (!isWindowInFront(transaction->window->identifier)) {
            abandon(QStringLiteral("🛡️ The recording's window left the front before paste; blocking delivery"), TextDeliveryResult::blocked,
                    TextInjectionRefusal::targetNotInFront);
            return;
        }
    } else if (transaction->strictTarget) {
        // Captured in one call: proof that the exact field is still there, and the text before its
        // cursor, read to the length of the text to be pasted.
        const std::optional<ExactPrePasteEvidence> evidence =
            adapters_.selection->captureExactPrePasteEvidence(*transaction->strictTarget, int(text.size()));
        if (!evidence) {
            abandon(QStringLiteral("🛡️ Strict target changed before paste; blocking delivery"), TextDeliveryResult::blocked,
                    strictRefusal(*transaction->strictTarget));
            return;
        }
        // May be empty even when the evidence is accepted; passesVerification() then relies on the
        // later reading alone.
        transaction->prePasteSnapshot = evidence->trailingSnapshot;
    } else if (transaction->preferredTarget
               && adapters_.workspace->frontmostProcessIdentifier() != transaction->preferredTarget->processIdentifier) {
        abandon(QStringLiteral("🛡️ Target left the front before paste; blocking delivery"), TextDeliveryResult::blocked,
                TextInjectionRefusal::targetNotInFront);
        return;
    }
    transaction->stepPending = true;
    // Asked last, right before the keystroke, because whatever the clipboard holds now is what the
    // target would paste.
    checkClipboardHolds(transaction, [this, transaction](bool holds) {
        transaction->stepPending = false;
        if (transaction->finished)
            return;
        if (!holds) {
            logInjector(QStringLiteral("🛡️ Clipboard changed before paste; blocking delivery"));
            noteForeignCopy();
            // Keeps the restore from running over the newer copy. The second board may still hold
            // our text, so it is handled separately below before the transaction ends.
            transaction->shouldRestore = false;
            transaction->stepPending = true;
            restoreSecondBoard(transaction, [this, transaction] {
                transaction->stepPending = false;
                if (transaction->finished)
                    return;
                transaction->complete({TextDeliveryResult::blocked, true});
                finishTransaction(transaction);
            });
            return;
        }
        paste(transaction);
    });
}

// Sends the keystroke and chooses how the verdict is reached: a strict target is read back, any
// other is watched until it fetches the text. It runs only after settle() has passed all its
// checks.
void TextInjector::paste(const std::shared_ptr<Transaction>& transaction)
{
    TextInjectionPasteboardProviding& board = *transaction->board;
    const QString& text = transaction->text;
    const auto abandon = [this, transaction](const QString& why, TextDeliveryResult result, TextInjectionRefusal refusal) {
        abandonTransaction(transaction, why, result, refusal);
    };
    const SteadyTime keystrokeStarted = now();
    // Taken before the keystroke. A quick target may fetch the text before sendPaste() returns,
    // and a mark taken afterwards would miss that and wait for a fetch that had already happened.
    transaction->readMark = board.outsideReadCount();
    if (transaction->secondBoard)
        transaction->secondReadMark = transaction->secondBoard->outsideReadCount();
    const std::optional<quint64> typedBefore = adapters_.keyboard->typedKeyCount();
    const bool posted = sendPasteCommand(transaction->keystroke);
    if (posted) {
        // Derived from the count before the keystroke instead of being read again. With 41 before,
        // 42 is stored; a key the user pressed during the sending makes the real count 43, and
        // spacedForWindow() then sees that something was typed.
        if (typedBefore)
            transaction->typedKeysAfterPaste = *typedBefore + 1;
        // Recorded only when the keystroke was posted, so the observer does not learn of text that
        // was never sent.
        adapters_.observer->recordInsertion(text, transaction->focusedElement,
                                            transaction->preferredTarget ? transaction->preferredTarget->nativeApplication
                                                                         : std::nullopt);
        notePaste(transaction->preferredTarget ? transaction->preferredTarget->nativeApplication : std::nullopt);
    }
    logInjector(QStringLiteral("%1 Paste command %2 in %3ms")
                    .arg(posted ? QStringLiteral("✅") : QStringLiteral("❌"),
                         posted ? QStringLiteral("sent") : QStringLiteral("failed"))
                    .arg(wholeMilliseconds(now() - keystrokeStarted)));

    if (!posted) {
        // Nothing was pasted: the user's clipboard comes back at once.
        adapters_.observer->noteDeliveryCompleted(adapters_.scheduler->clock().wallNow());
        abandon(QStringLiteral("Paste keystroke not posted; clipboard put back"), TextDeliveryResult::failedRecoverably,
                TextInjectionRefusal::pasteKeyNotSent);
        return;
    }
    // From here the text may have landed. The destructor now reports a paste, and restoreStep()
    // waits for the fetch before it puts anything back.
    transaction->pasted = true;
    transaction->pastedAt = now();
    logTimingMark(QStringLiteral("Paste keystroke"), adapters_.scheduler->clock().wallNow());
    // The larger of the two, so the hard limit can't fall inside the read-back window: a limit of
    // 500 ms with a window of 800 ms gives 800 ms.
    transaction->verificationLimit = now() + std::max(timing_.pasteVerificationLimit, timing_.pasteVerificationWindow);
    if (!transaction->strictTarget) {
        // Nothing to read back: a target that asked for the text took the paste, one that never
        // did took nothing.
        transaction->verdictPending = true;
        afterOr(pasteVerificationPollInterval, [this, transaction] { awaitFetch(transaction); },
                [transaction] { transaction->complete({TextDeliveryResult::pastedUnverified}); });
        return;
    }
    transaction->verdictPending = true;
    // A first value that holds if the target fetches the text at once; a later fetch moves it.
    transaction->verificationDeadline = now() + timing_.pasteVerificationWindow;
    // The window's own number of polls, never fewer than the usual 30.
    const int attempts = std::max(pasteVerificationMaximumAttempts,
                                  int(timing_.pasteVerificationWindow / pasteVerificationPollInterval));
    // The first reading comes one interval after the keystroke. With an interval of 50 ms, a 3 s
    // window gives 60 attempts, while a 1 s window gives 20, which is raised to 30; the deadlines
    // can end the polling earlier.
    afterOr(pasteVerificationPollInterval,
            [this, transaction, attempts] { pollForPasteVerification(transaction, attempts); },
            [transaction] { transaction->complete({TextDeliveryResult::pastedUnverified}); });
}

// Works in two phases. Until the target has fetched the text, it only waits; afterwards it reads
// the text before the cursor until that matches, the attempts run out, or a deadline passes.
void TextInjector::pollForPasteVerification(const std::shared_ptr<Transaction>& transaction, int remainingAttempts)
{
    const ExactTextReplacementTarget& target = *transaction->strictTarget;
    const QString& text = transaction->text;
    // A target that has not fetched the text yet is waiting for this process to hand it over, and
    // would not answer a read: it is read once it has the text. On X11 it asks for the text only
    // when it handles the keystroke, late on a busy machine, so the window opens at the fetch.
    if (!transaction->fetched) {
        if (transaction->board->mayHaveWaitingReader(transaction->readMark)) {
            if (now() >= transaction->verificationLimit) {
                logInjector(QStringLiteral("The target never fetched the pasted text"));
                finishUnfetched(transaction);
                return;
            }
            // The number of attempts is passed on unchanged: waiting for the fetch does not use up
            // readings.
            after(pasteVerificationPollInterval,
                  [this, transaction, remainingAttempts] { pollForPasteVerification(transaction, remainingAttempts); });
            return;
        }
        transaction->fetched = true;
        // Moves the deadline later, never earlier. With a 1 s window, a keystroke at 0 s and a
        // fetch at 3 s, the deadline goes from 1 s to 4 s, still subject to verificationLimit.
        transaction->verificationDeadline = std::max(transaction->verificationDeadline, now() + timing_.pasteVerificationWindow);
    }
    // An elapsed window gives an unverified paste and not a failure, since the target did fetch
    // the text.
    if (now() > transaction->verificationDeadline || now() > transaction->verificationLimit) {
        finishVerification(transaction, false);
        return;
    }
    const SteadyTime readStarted = now();
    const std::optional<ExactTrailingTextSnapshot> current = adapters_.selection->captureExactTrailingTextSnapshot(target, int(text.size()));
    // The read's own wait for the target's answers is the machine's load, not a late paste.
    transaction->verificationDeadline += now() - readStarted;
    if (passesVerification(current, transaction->prePasteSnapshot, target, text)) {
        finishVerification(transaction, true);
        return;
    }
    // The read itself may have used up the time, so what is left is worked out afresh. The next
    // delay is cut to it, which aims the last reading at the deadline instead of a full interval
    // beyond.
    const Duration left = std::min(transaction->verificationDeadline, transaction->verificationLimit) - now();
    if (remainingAttempts > 1 && left > Duration::zero()) {
        after(std::min(left, pasteVerificationPollInterval),
              [this, transaction, remainingAttempts] { pollForPasteVerification(transaction, remainingAttempts - 1); });
        return;
    }
    finishVerification(transaction, false);
}

// Decides the verdict for targets that are not read back. A fetch from either board that holds the
// text counts. One that has not come by verificationLimit makes it a paste nobody took.
void TextInjector::awaitFetch(const std::shared_ptr<Transaction>& transaction)
{
    if (transaction->finished)
        return;
    // A terminal that pastes the primary selection fetches that one.
    const bool secondFetched = transaction->secondWritten
                               && !transaction->secondBoard->mayHaveWaitingReader(transaction->secondReadMark);
    // If the holder can't rule out a waiting reader the text counts as not fetched, so the loop
    // goes on. Only when neither board shows a fetch does it wait another interval.
    if (transaction->board->mayHaveWaitingReader(transaction->readMark) && !secondFetched) {
        if (now() >= transaction->verificationLimit) {
            logInjector(QStringLiteral("The target never fetched the pasted text"));
            finishUnfetched(transaction);
            return;
        }
        after(pasteVerificationPollInterval, [this, transaction] { awaitFetch(transaction); });
        return;
    }
    // Lowered before restoreStep() is called below; with the flag still up that call would only
    // postpone itself again, and the lane would not be released.
    transaction->verdictPending = false;
    adapters_.observer->noteDeliveryCompleted(adapters_.scheduler->clock().wallNow());
    noteWindowPaste(*transaction);
    // A fetch shows that the text was taken, not where it ended up, hence unverified.
    transaction->complete({TextDeliveryResult::pastedUnverified});
    if (transaction->restoreDue)
        restoreStep(transaction);
}

// Accepts a reading only when it belongs to the target, ends in the text, and can't be explained
// by what stood there before the paste.
bool TextInjector::passesVerification(const std::optional<ExactTrailingTextSnapshot>& current,
                                      const std::optional<ExactTrailingTextSnapshot>& prePaste,
                                      const ExactTextReplacementTarget& target, const QString& text) const
{
    if (!current || !current->matches(target, text))
        return false;
    // Pasting "yes" behind an existing "yes" leaves the same trailing text. If the cursor stood at
    // 10 before, it must now be at 13 or later. When either position is unknown the paste is not
    // counted as verified.
    const bool alreadyThere = prePaste && prePaste->matches(target, text);
    if (!alreadyThere)
        return true;
    // The same text stood before the cursor already: only a cursor that moved on by the text's
    // length shows that the paste arrived.
    return prePaste->insertionUTF16Location && current->insertionUTF16Location
           && *current->insertionUTF16Location >= *prePaste->insertionUTF16Location + int(text.size());
}

// Reports the result of the read-back. The caller hears it at once, while the clipboard is put
// back and the lane released by restoreStep(), now if its timer has already fired or else when it
// does.
void TextInjector::finishVerification(const std::shared_ptr<Transaction>& transaction, bool verified)
{
    transaction->verdictPending = false;
    logTimingMark(verified ? QStringLiteral("Paste verified") : QStringLiteral("Paste unverified"), adapters_.scheduler->clock().wallNow(),
                  QStringLiteral("(%1ms after the keystroke)").arg(wholeMilliseconds(now() - transaction->pastedAt)));
    adapters_.observer->noteDeliveryCompleted(adapters_.scheduler->clock().wallNow());
    transaction->complete({verified ? TextDeliveryResult::pastedVerified : TextDeliveryResult::pastedUnverified});
    if (transaction->restoreDue)
        restoreStep(transaction);
}

void TextInjector::finishUnfetched(const std::shared_ptr<Transaction>& transaction)
{
    // Nothing took the text: the keystroke reached something that does not paste (a button, a
    // label). There is no paste there to undo either.
    transaction->verdictPending = false;
    logTimingMark(QStringLiteral("Paste not taken"), adapters_.scheduler->clock().wallNow(),
                  QStringLiteral("(%1ms after the keystroke)").arg(wholeMilliseconds(now() - transaction->pastedAt)));
    // Takes back the count that paste() added when the key was sent. Otherwise a later undo would
    // go out for a paste that never happened and undo the user's own work.
    forgetPaste(transaction->preferredTarget ? transaction->preferredTarget->nativeApplication : std::nullopt);
    adapters_.observer->noteDeliveryCompleted(adapters_.scheduler->clock().wallNow());
    // Reported as recoverable, with the reason: the keystroke was sent, yet no application asked
    // for the text.
    transaction->complete({TextDeliveryResult::failedRecoverably, false, TextInjectionRefusal::neverFetched});
    if (transaction->restoreDue)
        restoreStep(transaction);
}

// The regular end of a transaction: it puts the boards back and leaves the lane. It can be entered
// several times, from its timer, from its own polling and from a verdict that came later, so it
// first tests whether there is anything left to do.
void TextInjector::restoreStep(const std::shared_ptr<Transaction>& transaction)
{
    if (transaction->finished)
        return;
    // Leaves a note for the verdict step to pick up. Finishing now would hand the lane to the next
    // delivery while this one is still being read back or checked.
    if (transaction->verdictPending || transaction->stepPending) {
        transaction->restoreDue = true;
        return;
    }
    // The target asks for the text only when it handles the keystroke, late on a busy machine:
    // whatever the clipboard holds before that (the user's contents, the next delivery's text) is
    // what it pastes.
    // With the text on both selections the target fetches one of them.
    const bool secondFetched = transaction->secondWritten
                               && !transaction->secondBoard->mayHaveWaitingReader(transaction->secondReadMark);
    // Polls until one board has been fetched, and gives up at verificationLimit so that a target
    // that ignores the keystroke can't hold the lane for good. A transaction that never pasted
    // does not wait here.
    if (transaction->pasted && transaction->board->mayHaveWaitingReader(transaction->readMark) && !secondFetched
        && now() < transaction->verificationLimit) {
        after(pasteVerificationPollInterval, [this, transaction] { restoreStep(transaction); });
        return;
    }
    // The ways out below share this ending. The second board is put back before the transaction
    // finishes, since the next delivery may take its snapshot as soon as the lane is free.
    const auto finishAfterSecondBoard = [this, transaction] {
        transaction->stepPending = true;
        restoreSecondBoard(transaction, [this, transaction] {
            transaction->stepPending = false;
            finishTransaction(transaction);
        });
    };
    if (!transaction->shouldRestore) {
        logInjector(QStringLiteral("ℹ️ Clipboard restore skipped (clipboard changed by user/app)"));
        finishAfterSecondBoard();
        return;
    }
    // Without a snapshot our text stays on the board: emptying it would not bring the user's
    // contents back.
    if (!transaction->userContents) {
        logInjector(QStringLiteral("ℹ️ Clipboard restore skipped (its earlier contents could not be read)"));
        finishAfterSecondBoard();
        return;
    }
    transaction->stepPending = true;
    // Asked again at the end, because the user may have copied something after the paste; that
    // copy must not be replaced by the older contents.
    checkClipboardHolds(transaction, [this, transaction, finishAfterSecondBoard](bool ours) {
        transaction->stepPending = false;
        if (transaction->finished)
            return;
        if (ours) {
            transaction->board->restore(*transaction->userContents);
            logInjector(QStringLiteral("📋 Clipboard restored"));
        } else {
            noteForeignCopy();
            logInjector(QStringLiteral("ℹ️ Clipboard restore skipped (clipboard changed by user/app)"));
        }
        finishAfterSecondBoard();
    });
}

// The order of the wrappers matters. The report of foreign copies sits outside the held slot, so
// normal answers pass through it, while the destructor's cut-short answer goes straight to the
// caller as plainly blocked.
TextInjector::DeliveryCompletion TextInjector::heldDeliveryCompletion(DeliveryCompletion completion)
{
    return reportingForeignCopies(heldUntilCalled(std::move(completion), TextInjectionOutcome{TextDeliveryResult::blocked}));
}

// Adds to an outcome whether anybody else wrote to the clipboard since the request, even if
// another delivery noticed it.
TextInjector::DeliveryCompletion TextInjector::reportingForeignCopies(DeliveryCompletion completion) const
{
    if (!completion)
        return completion;
    // The counter is shared, its value at the request is copied. With 2 at the request and 3 when
    // the answer comes, clipboardTakenOver is set although this delivery itself saw no change.
    return [seen = foreignCopiesSeen_, atRequest = *foreignCopiesSeen_,
            completion = std::move(completion)](const TextInjectionOutcome& outcome) {
        TextInjectionOutcome reported = outcome;
        reported.clipboardTakenOver = reported.clipboardTakenOver || *seen != atRequest;
        completion(reported);
    };
}

// Ends an operation that has written nothing. It compares the clipboard with the baseline, reports
// the refusal and leaves the lane itself, so callers return right after it and must not leave the
// lane again.
void TextInjector::refuseBeforeWrite(const ClipboardMark& before, DeliveryCompletion completion, TextInjectionRefusal refusal)
{
    // Nothing has to be put back. This reading serves only to tell the caller whether a newer copy
    // was made during the wait.
    readClipboard(*adapters_.pasteboard, [this, before, refusal, completion = std::move(completion)](
                                             std::optional<TextInjectionPasteboardSnapshot> contents) {
        // Without both readings the count tells whether anyone wrote meanwhile.
        const bool changed = before.contents && contents ? *contents != *before.contents
                                                         : adapters_.pasteboard->changeCount() != before.changeCount;
        if (changed)
            noteForeignCopy();
        if (completion)
            completion({TextDeliveryResult::blocked, changed, refusal});
        leaveLane();
    });
}

// Reads a board and continues only if the injector still lives. Otherwise next is dropped; the
// caller's completion does not hang, because it is held and answered by the destructor.
void TextInjector::readClipboard(TextInjectionPasteboardProviding& board,
                                 std::function<void(std::optional<TextInjectionPasteboardSnapshot>)> next)
{
    std::weak_ptr<bool> alive = alive_;
    board.readSnapshot([alive, next = std::move(next)](std::optional<TextInjectionPasteboardSnapshot> contents) {
        const auto lock = alive.lock();
        if (lock && *lock)
            next(std::move(contents));
    });
}

// Asks whether the pasted board still holds our own write. The text and the copy mark go together,
// so that the same words copied later by someone else are not taken for ours.
void TextInjector::checkClipboardHolds(const std::shared_ptr<Transaction>& transaction, std::function<void(bool)> next)
{
    std::weak_ptr<bool> alive = alive_;
    transaction->board->checkStillHolds(transaction->text, transaction->copyMark,
                                        [alive, next = std::move(next)](bool holds) {
                                            const auto lock = alive.lock();
                                            if (lock && *lock)
                                                next(holds);
                                        });
}

// Closes the transaction and releases the lane.
void TextInjector::finishTransaction(const std::shared_ptr<Transaction>& transaction)
{
    // Several steps can arrive here for one transaction. Without this test the second would
    // release a lane that already belongs to the next operation.
    if (transaction->finished)
        return;
    transaction->finished = true;
    leaveLane();
}

// For the moment of quitting, when scheduled steps may no longer run: what restoreStep() would do
// later is done here, without waiting for a fetch or a verdict.
void TextInjector::giveClipboardBackBeforeExit()
{
    assertMainThread("TextInjector::giveClipboardBackBeforeExit");
    // Queued operations are dropped so that none of them starts on the restored clipboard. Their
    // completions are still held and get their answer from the destructor.
    lane_.clear();
    const std::shared_ptr<Transaction> transaction = openTransaction_.lock();
    if (!transaction || transaction->finished)
        return;
    logInjector(QStringLiteral("Quitting during a paste: the clipboard's restore runs now"));
    TextInjectionPasteboardProviding& board = *transaction->board;
    // Uses the check that answers at once; a callback might not come any more. The other
    // conditions are those of the regular restore: no foreign copy was seen, and there is a
    // snapshot.
    if (transaction->shouldRestore && transaction->userContents
        && board.stillHoldsNow(transaction->text, transaction->copyMark)) {
        board.restore(*transaction->userContents);
        logInjector(QStringLiteral("📋 Clipboard restored"));
    } else {
        logInjector(QStringLiteral("ℹ️ Clipboard restore skipped (clipboard changed by user/app)"));
    }
    if (transaction->secondBoard && transaction->secondWritten && transaction->secondUserContents
        && transaction->secondBoard->stillHoldsNow(transaction->text, transaction->secondCopyMark))
        transaction->secondBoard->restore(*transaction->secondUserContents);
    // Steps that still fire find the transaction finished, and the lane is free again. The
    // caller's completion is not called here.
    transaction->finished = true;
    laneBusy_ = false;
}

// True means the keystroke was posted, not that anything was pasted. Both conditions are asked at
// each paste, since the permission can be withdrawn while a delivery waits.
bool TextInjector::sendPasteCommand(PasteKeystroke keystroke)
{
    if (!adapters_.accessibility->isProcessTrusted()) {
        LogLine(kTextInjectorTag, QStringLiteral("❌"), LogLevel::Warning)
            .text(QStringLiteral("Accessibility is off for this session: synthetic paste refused"));
        return false;
    }
    if (!adapters_.keyboard->isAvailable()) {
        logInjector(QStringLiteral("❌ No event source available!"));
        return false;
    }
    return adapters_.keyboard->sendPaste(keystroke);
}

// Counts the pastes that went in a row into one process, which is how many undos may be sent
// there. Pastes into A, A and B leave the count at 1, 2 and 1: after the change the earlier ones
// in A can't be undone from here.
void TextInjector::notePaste(const std::optional<RunningApplicationInfo>& application)
{
    // An undo could not be aimed at an unknown application, so the earlier target is dropped along
    // with the count.
    if (!application) {
        lastInjectionTarget_.reset();
        undoablePasteCount_ = 0;
        return;
    }
    if (lastInjectionTarget_ && lastInjectionTarget_->processIdentifier == application->processIdentifier)
        ++undoablePasteCount_;
    else
        undoablePasteCount_ = 1;
    lastInjectionTarget_ = application;
}

// The counterpart of notePaste() for a paste nobody fetched. It acts only if the application is
// still the last target, and does not go below zero.
void TextInjector::forgetPaste(const std::optional<RunningApplicationInfo>& application)
{
    if (application && lastInjectionTarget_ && lastInjectionTarget_->processIdentifier == application->processIdentifier
        && undoablePasteCount_ > 0)
        --undoablePasteCount_;
}

// Names the reason for a refusal by looking at the target's present state, from the broadest to
// the narrowest: gone, not in front, on a password field. If none applies, the field itself must
// be what changed.
TextInjectionRefusal TextInjector::strictRefusal(const ExactTextReplacementTarget& target) const
{
    if (!exactRunningApplication(target))
        return TextInjectionRefusal::targetGone;
    if (adapters_.workspace->frontmostProcessIdentifier() != target.processIdentifier)
        return TextInjectionRefusal::targetNotInFront;
    if (adapters_.selection->isFocusOnPasswordField(target.processIdentifier))
        return TextInjectionRefusal::passwordField;
    return TextInjectionRefusal::targetChanged;
}

// --- Plain paste of the clipboard -----------------------------------------------------------------

void TextInjector::pasteCurrentClipboard(const std::optional<RunningApplicationInfo>& targetApp,
                                         std::function<void(bool)> completion)
{
    assertMainThread("TextInjector::pasteCurrentClipboard");
    // False is what the caller hears if the injector goes away before the paste.
    completion = heldUntilCalled(std::move(completion), false);
    std::weak_ptr<bool> alive = alive_;
    // Looked at before the lane is entered, so a clipboard with nothing that can be pasted brings
    // no application forward.
    adapters_.pasteboard->checkSupportedPastePayload(
        [this, alive, targetApp, completion = std::move(completion)](bool supported) mutable {
            const auto lock = alive.lock();
            if (!lock || !*lock)
                return;
            if (!supported) {
                logInjector(QStringLiteral("⚠️ Clipboard has no supported paste payload"));
                completion(false);
                return;
            }
            pasteCurrentClipboardInLane(targetApp, std::move(completion));
        });
}

// Pastes what the clipboard already holds. Nothing is written, so there is no transaction, no
// snapshot and nothing to put back; the lane keeps the keystroke apart from running deliveries.
void TextInjector::pasteCurrentClipboardInLane(const std::optional<RunningApplicationInfo>& targetApp,
                                              std::function<void(bool)> completion)
{
    enterLane([this, targetApp, completion = std::move(completion)]() mutable {
        std::optional<TextInjectionApplicationReference> target;
        if (targetApp) {
            target = adapters_.workspace->reference(*targetApp);
            target->activate();
        }
        // Without a named application, the one in front when the turn comes is the target, and the
        // wait normally succeeds at its first check. If nothing is in front, the wait runs out and
        // the paste fails.
        const std::optional<qint64> process = target ? std::optional(target->processIdentifier)
                                                     : adapters_.workspace->frontmostProcessIdentifier();
        waitUntilFrontmost(process, timing_.activationTimeout, [this, target, completion](bool inFront) {
            // Shift+Insert would paste the primary selection, not the clipboard.
            PasteKeystroke keystroke = PasteKeystrokePolicy::keystroke(target ? target->bundleIdentifier : std::nullopt);
            if (keystroke == PasteKeystroke::terminalPrimarySelection)
                keystroke = PasteKeystroke::terminal;
            // The order of the operands matters: the keystroke is sent only when the target is in
            // front.
            completion(inFront && sendPasteCommand(keystroke));
            leaveLane();
        });
    });
}

// --- In-place replacement ---------------------------------------------------------------------------

void TextInjector::replaceExactTrailingText(const QString& expectedText, const QString& rawReplacementText,
                                            const ExactTextReplacementTarget& target, ReplacementCompletion completion)
{
    // What replaces the user's text carries no control character, as every delivered text.
    const QString replacementText = withoutControlCharacters(rawReplacementText);
    // The strict rule of deliver() applies here too: the whole call is repeated on the main
    // thread, and a vanished injector is answered with a failure.
    if (!isMainThread()) {
        std::weak_ptr<bool> alive = alive_;
        postToMainThread([this, alive, expectedText, replacementText, target, completion = std::move(completion)]() mutable {
            const auto lock = alive.lock();
            if (lock && *lock)
                replaceExactTrailingText(expectedText, replacementText, target, std::move(completion));
            else if (completion)
                completion(ExactTextReplacementResult::activationFailed);
        });
        return;
    }
    using R = ExactTextReplacementResult;
    // Rejects text that is blank after trimming, such as three spaces, and text longer than the
    // limit counted in graphemes. The replacement is tested after its control characters were
    // removed, so one made of nothing else is rejected as well.
    const auto valid = [](const QString& text) {
        return !CapturedTextLength::trimmed(text).isEmpty()
               && CapturedTextLength::graphemeCount(text) <= maximumAtomicReplacementCharacters;
    };
    if (!valid(expectedText) || !valid(replacementText)) {
        completion(R::invalidRequest);
        return;
    }
    if (!adapters_.accessibility->isProcessTrusted()) {
        completion(R::accessibilityUnavailable);
        return;
    }
    if (!exactRunningApplication(target)) {
        completion(R::targetUnavailable);
        return;
    }
    enterLane([this, expectedText, replacementText, target,
               completion = heldUntilCalled(std::move(completion), R::activationFailed)]() mutable {
        // Looked up again, as the target may have quit while the replacement waited in the lane.
        const std::optional<TextInjectionApplicationReference> reference = exactRunningApplication(target);
        if (!reference) {
            completion(R::targetUnavailable);
            leaveLane();
            return;
        }
        reference->activate();
        pollForExactActivation(target, timing_.activationTimeout,
                               [this, expectedText, replacementText, target, reference, completion](bool activated) {
                                   if (!activated || !exactRunningApplication(target)) {
                                       completion(R::activationFailed);
                                       leaveLane();
                                       return;
                                   }
                                   // The selection adapter replaces the text in the field itself.
                                   // The clipboard is not involved, and the replacement does not
                                   // enter the count of undoable pastes.
                                   const R result =
                                       adapters_.selection->replaceExactTrailingText(target, expectedText, replacementText);
                                   // The observer hears of a replacement only when it took place;
                                   // any other result goes to the caller unchanged.
                                   if (result == R::success) {
                                       adapters_.observer->recordInsertion(replacementText, std::nullopt,
                                                                           reference->nativeApplication);
                                       adapters_.observer->noteDeliveryCompleted(adapters_.scheduler->clock().wallNow());
                                   }
                                   completion(result);
                                   leaveLane();
                               },
                               [completion] { completion(R::activationFailed); });
    });
}

// --- Undo and backspaces ------------------------------------------------------------------------------

void TextInjector::undoLastInjections(int count, CommandCompletion completion)
{
    assertMainThread("TextInjector::undoLastInjections");
    // Zero and negative counts are raised to 1, so a call stands for at least one undo.
    const int requested = std::max(1, count);
    if (!adapters_.accessibility->isProcessTrusted()) {
        logInjector(QStringLiteral("⚠️ Cannot undo partial injection without Accessibility permission"));
        if (completion)
            completion(TextInputCommandResult::blocked);
        return;
    }
    // Counts only pastes made here: an undo beyond them would take back the user's own edits.
    if (!lastInjectionTarget_ || undoablePasteCount_ < 1) {
        logInjector(QStringLiteral("⚠️ Nothing pasted by us is left to undo"));
        if (completion)
            completion(TextInputCommandResult::failed);
        return;
    }
    // In a terminal Ctrl+Z stops the program that runs there; it undoes nothing.
    if (PasteKeystrokePolicy::keystroke(lastInjectionTarget_->bundleIdentifier) != PasteKeystroke::standard) {
        logInjector(QStringLiteral("⚠️ The last paste went into a terminal, where the undo key stops the running program; nothing sent"));
        if (completion)
            completion(TextInputCommandResult::failed);
        return;
    }
    enterLane([this, requested,
               completion = heldUntilCalled(std::move(completion), TextInputCommandResult::failed)]() mutable {
        // The paste may have been taken back meanwhile by an earlier undo in the lane.
        const std::optional<RunningApplicationInfo> target = lastInjectionTarget_;
        // Taken again in the lane, where the count may have dropped. A request for 3 with 2 pastes
        // left sends 2; with none left nothing is sent.
        const int undoable = std::min(requested, undoablePasteCount_);
        const std::optional<TextInjectionApplicationReference> reference =
            target ? adapters_.workspace->application(target->processIdentifier) : std::nullopt;
        // The process must still be the application that received the paste; the bundle identifier
        // guards against a reused process id, a missing one being treated as empty.
        if (undoable < 1 || !reference || reference->isTerminated()
            || reference->bundleIdentifier.value_or(QString()) != target->bundleIdentifier) {
            logInjector(QStringLiteral("⚠️ The application of the last paste is gone; nothing undone"));
            if (completion)
                completion(TextInputCommandResult::failed);
            leaveLane();
            return;
        }
        reference->activate();
        const SteadyTime started = now();
        waitUntilFrontmost(reference->processIdentifier, timing_.activationTimeout,
                           [this, undoable, started, completion](bool inFront) {
                               if (!inFront) {
                                   logInjector(QStringLiteral("🛡️ Undo target not in front after %1ms; nothing sent")
                                                   .arg(wholeMilliseconds(now() - started)));
                                   if (completion)
                                       completion(TextInputCommandResult::blocked);
                                   leaveLane();
                                   return;
                               }
                               // Lowered before the keys go out, so that a completion asking for
                               // another undo already sees the reduced number.
                               undoablePasteCount_ -= undoable;
                               sendKeystrokes(undoable, true, completion);
                               leaveLane();
                           });
    });
}

// The return value tells whether the deletion was accepted for the lane, not whether any key was
// sent; that comes with the completion. On false the completion has already been called with the
// reason.
bool TextInjector::deleteLastCharacters(int count, const std::optional<RunningApplicationInfo>& targetApp,
                                        CommandCompletion completion)
{
    assertMainThread("TextInjector::deleteLastCharacters");
    const auto refuse = [&](TextInputCommandResult result) {
        if (completion)
            completion(result);
        return false;
    };
    if (count < 1)
        return refuse(TextInputCommandResult::failed);
    if (!adapters_.accessibility->isProcessTrusted()) {
        logInjector(QStringLiteral("⚠️ Cannot delete without Accessibility permission"));
        return refuse(TextInputCommandResult::blocked);
    }
    // Without a named application the backspaces go to the one that last received our text.
    const std::optional<RunningApplicationInfo> target = targetApp ? targetApp : lastInjectionTarget_;
    if (!target) {
        logInjector(QStringLiteral("⚠️ No application received our last text; nothing deleted"));
        return refuse(TextInputCommandResult::failed);
    }
    enterLane([this, count, target,
               completion = heldUntilCalled(std::move(completion), TextInputCommandResult::failed)]() mutable {
        const TextInjectionApplicationReference reference = adapters_.workspace->reference(*target);
        // Asked when the turn comes, since the application may have quit while the deletion was
        // queued.
        if (reference.isTerminated()) {
            logInjector(QStringLiteral("⚠️ The application to delete in is gone; nothing deleted"));
            if (completion)
                completion(TextInputCommandResult::failed);
            leaveLane();
            return;
        }
        reference.activate();
        const SteadyTime started = now();
        waitUntilFrontmost(reference.processIdentifier, timing_.activationTimeout,
                           [this, count, started, completion](bool inFront) {
                               if (!inFront) {
                                   logInjector(QStringLiteral("🛡️ Delete target not in front after %1ms; nothing sent")
                                                   .arg(wholeMilliseconds(now() - started)));
                                   if (completion)
                                       completion(TextInputCommandResult::blocked);
                                   leaveLane();
                                   return;
                               }
                               // The backspaces are sent in one go before the lane is left, so no
                               // delivery's paste can fall between them.
                               sendKeystrokes(count, false, completion);
                               leaveLane();
                           });
    });
    return true;
}

// Sends undos or backspaces one by one and stops at the first that can't be sent. Callers hold the
// lane and have made sure that the target is in front.
void TextInjector::sendKeystrokes(int count, bool undo, CommandCompletion completion)
{
    TextInjectionKeyboardEventSending& keyboard = *adapters_.keyboard;
    bool allPosted = true;
    for (int i = 0; i < count; ++i) {
        if (!keyboard.isAvailable()) {
            logInjector(undo ? QStringLiteral("❌ No event source available for undo")
                             : QStringLiteral("❌ No event source available for backspace"));
            allPosted = false;
            break;
        }
        // Noted before each key, so the settle time in spacedForTarget() counts from the last one
        // tried, even if sending it fails.
        lastEditKeysSentAt_ = now();
        if (!(undo ? keyboard.sendUndo() : keyboard.sendBackspace())) {
            logInjector(undo ? QStringLiteral("❌ Failed to create undo key events")
                             : QStringLiteral("❌ Failed to create backspace key events"));
            allPosted = false;
            break;
        }
    }
    // A failure can follow some successful keys: when the third of five is refused, two have gone
    // out and stay in effect.
    if (completion)
        completion(allPosted ? TextInputCommandResult::sent : TextInputCommandResult::failed);
}

}  // namespace ploxen
