/*
 * Reads text from the user's current screen, shortens it to a note body and hands it on as an
 * action to be saved. Focused text is tried first and screen recognition second; the body is a
 * summary when one can be had, otherwise the first lines. The preview and the save share these
 * steps, but only the save builds a request and runs it. The save is also tied to the account that
 * was current when it began.
 */
#include "notes/capture/ScreenCaptureSave.h"

namespace ploxen {

namespace {

// Ploxen's own text is refused as well as missing or poor text, so a capture does not save the
// application's own window.
bool usable(const std::optional<CapturedTextSnapshot>& capture)
{
    return capture && capture->hasUsableText() && !capture->isPloxenOwned;
}

}  // namespace

ScreenCaptureSave::ScreenCaptureSave(Operations operations, AccountDataScope& accountScope)
    : operations_(std::move(operations))
    , accountScope_(accountScope)
{
}

// A success always holds a snapshot, but a recognised one is returned unchecked, so callers must
// still test it with usable().
QCoro::Task<Result<std::optional<CapturedTextSnapshot>, QString>> ScreenCaptureSave::captureSnapshot() const
{
    const Operations ops = operations_;
    // Awaited before any reading, so the text is taken after the switch back to the work
    // application has finished.
    if (ops.reactivatePreviousWorkApp)
        co_await ops.reactivatePreviousWorkApp();
    std::optional<CapturedTextSnapshot> focused;
    if (ops.captureFocusedTextSnapshot) {
        QCoro::Task<std::optional<CapturedTextSnapshot>> reading = ops.captureFocusedTextSnapshot();
        focused = co_await std::move(reading);
    }
    // Recognition follows when focused text is missing, unusable, Ploxen's own, or of a kind that
    // prefers recognition.
    if (usable(focused) && !focused->prefersOCRSupplementForScreenSummary())
        co_return focused;
    if (!ops.captureVisibleText)
        co_return failure(QStringLiteral("no screen text recognition"));
    const Result<QString, QString> visible = co_await ops.captureVisibleText();
    if (!visible.ok())
        co_return failure(visible.error());
    const std::optional<RunningApplicationInfo> application = ops.screenApplication ? ops.screenApplication() : std::nullopt;
    co_return std::optional(CapturedTextSnapshot::screenOCR(visible.value(), application));
}

// Joins the first three lines that are not blank and collapses inner spaces: "Offer", an empty
// line, "Total:  40", "Due Friday", "Thanks" gives "Offer Total: 40 Due Friday". Text with no such
// line is returned unchanged.
QString ScreenCaptureSave::bodyFromLines(const QString& normalizedText)
{
    QStringList lines;
    for (const QString& line : normalizedText.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
        if (lines.size() == 3)
            break;
    }
    const QString body = lines.join(QLatin1Char(' ')).simplified();
    return body.isEmpty() ? normalizedText : body;
}

QCoro::Task<QString> ScreenCaptureSave::condensedBody(CapturedTextSnapshot capture, std::optional<QString> languageHint) const
{
    const Operations ops = operations_;
    const QString text = capture.normalizedText();
    if (ops.summarize) {
        const Result<QString, QString> summary = co_await ops.summarize(text, languageHint, capture);
        // A failed or blank summary is not an error; the body then comes from the first lines.
        if (summary.ok() && !summary.value().trimmed().isEmpty())
            co_return summary.value().trimmed();
    }
    co_return bodyFromLines(text);
}

QCoro::Task<std::optional<QString>> ScreenCaptureSave::previewText(std::optional<QString> languageHint) const
{
    const Result<std::optional<CapturedTextSnapshot>, QString> capture = co_await captureSnapshot();
    // Failure and unusable text both give no preview, without the reasons that execute reports.
    if (!capture.ok() || !usable(capture.value()))
        co_return std::nullopt;
    const QString body = co_await condensedBody(*capture.value(), languageHint);
    co_return std::optional<QString>(body);
}

QCoro::Task<ActionResult> ScreenCaptureSave::execute(SelectionCaptureDirective directive, std::optional<QString> languageHint) const
{
    // Taken before the first wait. Taken after the reading, it would already belong to the new
    // account and the check below would miss the change.
    const AccountDataLease lease = accountScope_.current();
    AccountDataScope* scope = &accountScope_;
    const Operations ops = operations_;
    const Result<std::optional<CapturedTextSnapshot>, QString> capture = co_await captureSnapshot();
    if (!capture.ok())
        co_return ActionResult::failure(QStringLiteral("I couldn't read enough from the current screen."),
                                        QStringLiteral("Select the important text first, or keep the relevant window in front and try again."));
    if (!usable(capture.value()))
        co_return ActionResult::failure(QStringLiteral("I couldn't find useful text on screen to save."),
                                        QStringLiteral("Select the relevant text first, or keep the target content visible and try again."));
    const QString body = co_await condensedBody(*capture.value(), languageHint);
    const std::optional<AssistantActionRequest> request = ops.makeRequest ? ops.makeRequest(directive, body) : std::nullopt;
    if (!request)
        co_return ActionResult::failure(QStringLiteral("I couldn't prepare that capture."));
    // A capture made while the account changed is never saved into the new account.
    if (!scope->isCurrent(lease) || !ops.execute)
        co_return ActionResult::failure(QStringLiteral("I couldn't save the capture."),
                                        QStringLiteral("The account changed while the screen was read. Try again."));
    // The lease goes along with the request, because the account can still change while this is
    // awaited.
    const ActionResult result = co_await ops.execute(*request, lease);
    co_return result;
}

}  // namespace ploxen
