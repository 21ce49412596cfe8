/*
 * Puts a document on the clipboard in several formats, opens a web editor and pastes into it once
 * a supported browser shows the right page. The order matters: the clipboard is filled before the
 * page opens, then come a fixed load pause, a poll for the browser and the paste attempts.
 * Cancellation and the account are checked again after the waits, because either can change while
 * the coroutine is suspended.
 */
#include "delivery/BrowserAutoPasteService.h"

#include "delivery/TextDeliveryCoordinator.h"
#include "platform/Log.h"

#include <QTextDocument>

namespace ploxen {

namespace AutoPasteDestinations {

Duration loadDelay(AutoPasteDestination destination)
{
    return destination == AutoPasteDestination::notion ? std::chrono::milliseconds(2300) : std::chrono::milliseconds(2000);
}

Duration retryBaseDelay(AutoPasteDestination destination)
{
    return destination == AutoPasteDestination::notion ? std::chrono::milliseconds(750) : std::chrono::milliseconds(550);
}

// Looked for anywhere in the window title, case included, so a title such as "Plan - Google Docs"
// matches.
QString windowTitleMarker(AutoPasteDestination destination)
{
    return destination == AutoPasteDestination::notion ? QStringLiteral("Notion") : QStringLiteral("Google Docs");
}

}  // namespace AutoPasteDestinations

BrowserAutoPasteService::BrowserAutoPasteService(Services services) : services_(std::move(services))
{
    // Stops the program at construction, which is why the methods below use the services without
    // checking them.
    if (!services_.clipboard || !services_.scheduler || !services_.frontmostApplication || !services_.openUrl
        || !services_.pasteCurrentClipboard || !services_.isAccountCurrent || !services_.frontWindowTitle)
        qFatal("BrowserAutoPasteService needs every service");
}

// Writes a minimal document in one font: the text and its line breaks survive, styling does not.
// The result is pure ASCII, whatever the input holds.
QByteArray BrowserAutoPasteService::rtfDocument(const QString& plainText)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0 ";
    for (const QChar c : plainText) {
        const ushort code = c.unicode();
        // These three characters are RTF syntax and would otherwise open a group, close one or
        // start a control word.
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            rtf += '\\';
            rtf += char(code);
        } else if (c == QLatin1Char('\n')) {
            // The line feed ends the control word; without it, a letter that follows would be read
            // as part of its name.
            rtf += "\\par\n";
        } else if (code < 0x80) {
            rtf += char(code);
        } else {
            // One UTF-16 unit each, as a signed 16-bit number, with "?" for readers without Unicode.
            rtf += "\\u" + QByteArray::number(qint16(code)) + '?';
        }
    }
    rtf += '}';
    return rtf;
}

// Offers all formats in one snapshot, so the receiving page can choose the richest one it reads.
// An empty payload returns early and leaves the clipboard as it was.
void BrowserAutoPasteService::copyToPasteboard(const EditorDocumentExportPayload& payload)
{
    const QString text = payload.normalizedPlainText();
    if (text.isEmpty())
        return;
    ClipboardSnapshot contents;
    // Plain "text/plain", which X11 offers as UTF8_STRING: with a charset parameter no other
    // application finds the text.
    contents.formats.append({QStringLiteral("text/plain"), text.toUtf8()});
    if (const std::optional<QString> html = payload.normalizedHTML())
        contents.formats.append({QStringLiteral("text/html"), html->toUtf8()});
    // The styled document's text when it reads, else the plain text.
    const std::unique_ptr<QTextDocument> document = payload.attributedString();
    contents.formats.append({QStringLiteral("text/rtf"), rtfDocument(document ? document->toPlainText() : text)});
    services_.clipboard->restore(contents);
}

// Returns the application along with the browser, because the title check and the paste both need
// to know which application is meant.
std::optional<std::pair<SupportedBrowser, RunningApplicationInfo>> BrowserAutoPasteService::detectFrontmostSupportedBrowserApp() const
{
    const std::optional<RunningApplicationInfo> front = services_.frontmostApplication();
    if (!front || front->bundleIdentifier.isEmpty())
        return std::nullopt;
    const std::optional<SupportedBrowser> browser = SupportedBrowsers::from(front->bundleIdentifier);
    if (!browser)
        return std::nullopt;
    return std::pair{*browser, *front};
}

// Polls with growing pauses of 180, 300, 420 ms and so on, so a fast page is caught early and a
// slow one still gets time. An empty result stands for a cancelled wait as well as for checks that
// ran out.
QCoro::Task<std::optional<std::pair<SupportedBrowser, RunningApplicationInfo>>> BrowserAutoPasteService::waitForSupportedBrowserApp(
    AutoPasteDestination destination, CancellationToken token)
{
    for (int check = 0; check < maximumBrowserChecks; ++check) {
        if (token.isCancelled())
            co_return std::nullopt;
        // A browser in front showing some other page would get the paste in the wrong place.
        if (auto found = detectFrontmostSupportedBrowserApp();
            found && services_.frontWindowTitle(found->second).value_or(QString()).contains(AutoPasteDestinations::windowTitleMarker(destination)))
            co_return found;
        co_await sleepFor(*services_.scheduler, std::chrono::milliseconds(180 + check * 120), token);
    }
    co_return std::nullopt;
}

// Trims the text and wraps it in a payload, so both overloads share the same checks, waits and
// retries.
QCoro::Task<BrowserAutoPasteResult> BrowserAutoPasteService::openAndPaste(QUrl url, QString markdownText,
                                                                          AutoPasteDestination destination, CancellationToken token)
{
    const QString trimmed = markdownText.trimmed();
    co_return co_await openAndPaste(std::move(url), EditorDocumentExportPayload(QString(), trimmed, std::nullopt, trimmed),
                                    destination, token);
}

QCoro::Task<BrowserAutoPasteResult> BrowserAutoPasteService::openAndPaste(QUrl url, EditorDocumentExportPayload payload,
                                                                          AutoPasteDestination destination, CancellationToken token)
{
    using Kind = BrowserAutoPasteResult::Kind;
    // Holds the token by reference, which works across suspensions because a coroutine's
    // parameters live in its frame.
    const auto stillWanted = [this, &token] { return !token.isCancelled() && services_.isAccountCurrent(); };
    // Tested before anything is touched, so an unwanted or empty request neither replaces the
    // clipboard nor opens a page.
    if (!stillWanted() || payload.normalizedPlainText().isEmpty())
        co_return BrowserAutoPasteResult{Kind::pasteFailed, std::nullopt};
    copyToPasteboard(payload);
    services_.openUrl(url);

    // A cancelled pause just ends early; the checks after it decide.
    co_await sleepFor(*services_.scheduler, AutoPasteDestinations::loadDelay(destination), token);
    if (!stillWanted())
        co_return BrowserAutoPasteResult{Kind::pasteFailed, std::nullopt};
    const auto found = co_await waitForSupportedBrowserApp(destination, token);
    if (!found)
        co_return BrowserAutoPasteResult{Kind::unsupportedBrowser, std::nullopt};

    const auto [browser, application] = *found;
    // Each round pastes again from the clipboard filled above. The pause after a failure grows by
    // 350 ms: for Google Docs 550 ms, then 900 ms; for Notion 750 ms, then 1100 ms.
    for (int attempt = 0; attempt < maximumPasteAttempts; ++attempt) {
        if (!stillWanted())
            co_return BrowserAutoPasteResult{Kind::pasteFailed, std::nullopt};
        // Turns the paste callback into something the coroutine can await. Each attempt has its
        // own gate, so a late answer cannot be taken for the next attempt's, and the callback's
        // share keeps the gate alive until it is released.
        auto gate = std::make_shared<TextDeliveryContinuationGate<bool>>();
        services_.pasteCurrentClipboard(application, [gate](bool posted) { gate->resumeOnce(posted); });
        if (co_await TextDeliveryContinuationGate<bool>::Awaiter(gate.get()))
            co_return BrowserAutoPasteResult{Kind::success, browser};
        LogLine(QStringLiteral("[BrowserAutoPaste]"), QStringLiteral("⚠️"))
            .text(QStringLiteral("Synthetic paste failed for ") + SupportedBrowsers::displayName(browser));
        co_await sleepFor(*services_.scheduler,
                          AutoPasteDestinations::retryBaseDelay(destination) + std::chrono::milliseconds(350 * attempt), token);
    }
    co_return BrowserAutoPasteResult{Kind::pasteFailed, std::nullopt};
}

}  // namespace ploxen
