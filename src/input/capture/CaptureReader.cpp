#include "input/capture/CaptureReader.h"

#include "input/capture/SelectionCapture.h"
#include "platform/Async.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace ploxen {

// Lives on the worker: touched only by its jobs.
struct CaptureReader::Worker {
    AccessibilityFactory makeAccessibility;
    bool made = false;
    std::shared_ptr<Accessibility> accessibility;
    // The desktop as the main thread saw it at the asking, which the capture names.
    InMemoryWorkspace moment;
    std::unique_ptr<SelectionCapture> capture;

    void run(const Moment& at, SteadyTime deadline, const std::function<void(SelectionCapture&)>& job)
    {
        if (!made) {
            made = true;
            accessibility = makeAccessibility ? makeAccessibility() : nullptr;
            if (accessibility) {
                SelectionCaptureServices services;
                services.accessibility = accessibility.get();
                services.workspace = &moment;
                services.runningApplication = [this](qint64 processIdentifier) { return moment.runningApplication(processIdentifier); };
                capture = std::make_unique<SelectionCapture>(std::move(services));
            }
        }
        if (!capture)
            return;
        moment.setRunningApplications(at.running);
        moment.setFrontmost(at.frontmost);
        accessibility->setReadDeadline(deadline);
        job(*capture);
        accessibility->setReadDeadline(std::nullopt);
    }
};

CaptureReader::CaptureReader(Services services)
    : services_(std::move(services)), state_(std::make_shared<Worker>()), worker_(std::move(services_.worker))
{
    state_->makeAccessibility = std::move(services_.makeAccessibility);
}

CaptureReader::~CaptureReader()
{
    // The queue finishes the reads already asked for; each is over by its deadline.
    worker_.reset();
}

CaptureReader::Moment CaptureReader::moment() const
{
    Moment at;
    if (services_.workspace) {
        at.running = services_.workspace->runningApplications();
        at.frontmost = services_.workspace->frontmostApplication();
    }
    return at;
}

void CaptureReader::readOnWorker(Moment moment, SteadyTime deadline, std::function<void(SelectionCapture&)> job, std::function<void()> answered)
{
    if (!worker_) {
        job(*services_.capture);
        answered();
        return;
    }
    worker_->async([state = state_, moment = std::move(moment), deadline, job = std::move(job), answered = std::move(answered)]() mutable {
        state->run(moment, deadline, job);
        postToMainThread(std::move(answered));
    });
}

QCoro::Task<std::optional<CapturedTextSnapshot>> CaptureReader::selection(bool useClipboardFallback)
{
    struct Read {
        std::optional<CapturedTextSnapshot> snapshot;
        bool passwordFocus = false;
        std::optional<bool> fieldIsSingleLine;
    };
    QCoro::Task<std::optional<Read>> reading = read<Read>(
        [useClipboardFallback](SelectionCapture& capture) -> std::optional<Read> {
            Read found;
            found.snapshot = capture.captureSelectionSnapshot(std::nullopt, false);
            if (!found.snapshot && useClipboardFallback) {
                found.passwordFocus = capture.focusIsOnPasswordField();
                found.fieldIsSingleLine = capture.focusedElementIsSingleLine();
            }
            return found;
        },
        selectionBudget);
    const std::weak_ptr<int> alive = lifetime_;
    const std::optional<Read> found = co_await std::move(reading);
    if (alive.expired())
        co_return std::nullopt;
    if (!found) {
        // An application slow on the accessibility bus still answers its keys: the copy road
        // goes on, as it does when the bus names no focused field (a password field refuses the
        // copy itself).
        LogLine(QStringLiteral("[SelectionCapture]"))
            .text(QStringLiteral("⏱️ Selection capture timed out after %1 ms")
                      .arg(std::chrono::duration_cast<std::chrono::milliseconds>(selectionBudget).count()));
    }
    if (found && found->snapshot)
        co_return found->snapshot;
    if (!useClipboardFallback || (found && found->passwordFocus) || !services_.capture)
        co_return std::nullopt;
    LogLine(QStringLiteral("[SelectionCapture]")).text(QStringLiteral("🔄 AX API failed, trying clipboard fallback..."));
    const std::optional<SelectionCapture::ClipboardCopy> copy = services_.capture->beginClipboardCopy();
    if (!copy)
        co_return std::nullopt;
    // The application in front answers the copy keystroke meanwhile; the main thread goes on.
    co_await sleepFor(*services_.scheduler, SelectionCapture::clipboardCopyWait);
    if (alive.expired())
        co_return std::nullopt;
    co_return services_.capture->finishClipboardCopy(*copy, found ? found->fieldIsSingleLine : std::nullopt);
}

QCoro::Task<std::optional<CapturedTextSnapshot>> CaptureReader::focusedText(App preferredApp)
{
    QCoro::Task<std::optional<CapturedTextSnapshot>> reading = read<CapturedTextSnapshot>(
        [preferredApp](SelectionCapture& capture) { return capture.captureFocusedTextSnapshot(preferredApp); }, walkBudget);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<CursorContextSnapshot>> CaptureReader::cursorContext(App preferredApp, bool includeFullDocumentFallback)
{
    QCoro::Task<std::optional<CursorContextSnapshot>> reading = read<CursorContextSnapshot>(
        [preferredApp, includeFullDocumentFallback](SelectionCapture& capture) {
            return capture.captureCursorContextSnapshot(preferredApp, false, includeFullDocumentFallback);
        },
        walkBudget);
    co_return co_await std::move(reading);
}

QCoro::Task<FocusedTextField> CaptureReader::focusedTextField(App preferredApp)
{
    QCoro::Task<std::optional<FocusedTextField>> reading = read<FocusedTextField>(
        [preferredApp](SelectionCapture& capture) -> std::optional<FocusedTextField> { return capture.focusedTextField(preferredApp); },
        selectionBudget);
    const std::optional<FocusedTextField> field = co_await std::move(reading);
    // A field that does not say in time is not known to take text.
    co_return field.value_or(FocusedTextField{});
}

}  // namespace ploxen
