#pragma once

// Puts a finished document into a new online document in the user's web browser: the document goes
// to the clipboard as plain text, HTML and RTF, the new document's address opens in the default
// browser, and once the page had time to load and a supported browser shows the new document in
// front (its window title names the service), a synthesized paste puts the document in, retried
// with growing pauses; any other window in front only keeps the copy. The document stays on the clipboard
// whatever happens, so the user can still paste it by hand. Nothing is pasted for another account
// than the one that asked, nor after the caller cancelled. Main thread.

#include "delivery/SupportedBrowser.h"
#include "platform/Async.h"
#include "platform/Clipboard.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "records/EditorDocumentExportPayload.h"

#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

enum class AutoPasteDestination { googleDocs, notion };

namespace AutoPasteDestinations {
// How long the new document is given to load before the first look for the browser.
Duration loadDelay(AutoPasteDestination destination);
// The pause after the first failed paste; each later one is 0.35 s longer.
Duration retryBaseDelay(AutoPasteDestination destination);
// What the browser's window title shows once the new document is in front ("Google Docs", "Notion").
QString windowTitleMarker(AutoPasteDestination destination);
}  // namespace AutoPasteDestinations

struct BrowserAutoPasteResult {
    enum class Kind { success, unsupportedBrowser, pasteFailed };
    Kind kind = Kind::pasteFailed;
    std::optional<SupportedBrowser> browser;  // with success only

    friend bool operator==(const BrowserAutoPasteResult&, const BrowserAutoPasteResult&) = default;
};

class BrowserAutoPasteService {
public:
    struct Services {
        Clipboard* clipboard = nullptr;
        Scheduler* scheduler = nullptr;
        std::function<std::optional<RunningApplicationInfo>()> frontmostApplication;
        std::function<void(const QUrl&)> openUrl;
        // Brings the application to the front and posts the paste keystroke; whether it was posted.
        std::function<void(const RunningApplicationInfo&, std::function<void(bool)>)> pasteCurrentClipboard;
        // Whether the account that asked is still the current one.
        std::function<bool()> isAccountCurrent;
        // The title of the application's front window, when it can be read.
        std::function<std::optional<QString>(const RunningApplicationInfo&)> frontWindowTitle;
    };

    static constexpr int maximumPasteAttempts = 7;
    static constexpr int maximumBrowserChecks = 8;

    explicit BrowserAutoPasteService(Services services);

    QCoro::Task<BrowserAutoPasteResult> openAndPaste(QUrl url, EditorDocumentExportPayload payload,
                                                     AutoPasteDestination destination, CancellationToken token = {});
    QCoro::Task<BrowserAutoPasteResult> openAndPaste(QUrl url, QString markdownText, AutoPasteDestination destination,
                                                     CancellationToken token = {});
    // Plain text, HTML when there is some, and RTF; a document without text leaves the clipboard alone.
    void copyToPasteboard(const EditorDocumentExportPayload& payload);

    // The frontmost application when it is a supported browser.
    std::optional<std::pair<SupportedBrowser, RunningApplicationInfo>> detectFrontmostSupportedBrowserApp() const;
    // An RTF document of the payload's text, paragraph by paragraph.
    static QByteArray rtfDocument(const QString& plainText);

private:
    QCoro::Task<std::optional<std::pair<SupportedBrowser, RunningApplicationInfo>>> waitForSupportedBrowserApp(AutoPasteDestination destination,
                                                                                                           CancellationToken token);

    Services services_;
};

}  // namespace ploxen
