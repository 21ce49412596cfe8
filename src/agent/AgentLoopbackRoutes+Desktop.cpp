/*
 * Answers requests about the user's desktop: the application in front, its browser page, the
 * selected text, the files copied in the file manager, the clipboard, the text on the screen and
 * the text in an image file. The desktop reads first check that a user request is running, then
 * that the matching callback in `ops_` is set, and then turn what it returns into a JSON body. A
 * read that finds nothing is still a 200 with `success` false and a sentence in `error`, so
 * callers must look at the body and not at the status. The clipboard write is held to a
 * confirmation instead, and the image read to the folders the workspace allows. Sources that may
 * be slow are awaited as coroutines, and long texts are cut while their counts describe the whole.
 */
#include "agent/AgentLoopbackRoutes.h"

#include "platform/Clipboard.h"

#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <utility>

namespace ploxen {

namespace {

// Limits on text are in characters as `characterCount` counts them, not bytes. A read cuts its
// text at the limit and says so: a selection of 5000 characters returns the first 4000, with
// `textLength` 5000 and `truncated` true.
constexpr int kLoopbackSelectionLimit = 4000;
constexpr int kLoopbackClipboardReadLimit = 4000;
// Text to be written is refused above this limit rather than cut, so the clipboard does not end up
// holding part of what was asked.
constexpr int kLoopbackClipboardWriteLimit = 20000;
constexpr int kLoopbackRecognizedTextLimit = 8000;
// 20 * 1024 * 1024 bytes. The check is a strict "greater than", so a file of exactly this size is
// still read.
constexpr qint64 kLoopbackMaxImageBytes = 20971520;

// These labels go out as `source` in failures and successes alike. They are part of the answer's
// format, so changing one changes what callers see.
const QString kLoopbackPasteboard = QStringLiteral("macos-pasteboard");
const QString kLoopbackImageSource = QStringLiteral("vision-image-ocr");
// The browser's page is read over the accessibility bus; the file manager's selection is what the
// user copied there (see FileSelection).
const QString kLoopbackBrowserPage = QStringLiteral("browser-page-accessibility");
const QString kLoopbackFileManagerSelection = QStringLiteral("file-manager-clipboard-selection");
// A read the application asked did not answer in time says so: it is not an empty one.
const QString kLoopbackClipboardUnanswered =
    QStringLiteral("The clipboard could not be read in time: the application holding it did not answer.");
const QString kLoopbackSelectionUnanswered =
    QStringLiteral("The selected text could not be read in time: the application did not answer.");
const QString kLoopbackFileManagerUnanswered =
    QStringLiteral("The files copied in the file manager could not be read in time: the file manager did not answer.");

// Waits for the clipboard's contents without holding up the event loop: an application holding
// them may take its time to answer, as long as it would for the user's own paste.
class LoopbackClipboardRead {
public:
    // Starts the read at once, before anything awaits it. The callback holds its own share of the
    // state, so an answer that comes after this object is gone still writes to live memory.
    explicit LoopbackClipboardRead(Clipboard& clipboard) : state_(std::make_shared<State>())
    {
        // The callback may run before or after the coroutine suspends. If it runs first,
        // `finished` is already true and `await_ready` skips the suspension; if later, the handle
        // stored by `await_suspend` is resumed here.
        clipboard.read(Clipboard::userReadLimit, [state = state_](std::optional<ClipboardSnapshot> contents) {
            state->contents = std::move(contents);
            state->finished = true;
            // The contents and `finished` must be set before this, because `resume` runs the
            // coroutine straight into `await_resume`. The handle is taken out of the state first,
            // so it cannot be resumed a second time.
            if (const auto waiting = std::exchange(state->waiting, {}))
                waiting.resume();
        });
    }
    bool await_ready() const { return state_->finished; }
    // The state has no lock, so the callback and the awaiting coroutine have to run on the same
    // thread.
    void await_suspend(std::coroutine_handle<> waiting) { state_->waiting = waiting; }
    // Moves the contents out, so one read is to be awaited once. An empty optional means that the
    // clipboard gave no answer in time; a clipboard without text arrives as a snapshot.
    std::optional<ClipboardSnapshot> await_resume() { return std::move(state_->contents); }

private:
    struct State {
        std::optional<ClipboardSnapshot> contents;
        bool finished = false;
        std::coroutine_handle<> waiting;
    };
    // Shared between this awaiter and the callback; whichever lives longer frees it.
    std::shared_ptr<State> state_;
};

// Builds the body only; the caller picks the status. `readOnly` describes the route and not the
// outcome, which is why `clipboardWrite` passes false even when nothing was written.
QJsonObject loopbackDesktopFailure(const QString& error, const QString& source, bool readOnly = true)
{
    return {{QStringLiteral("success"), false},
            {QStringLiteral("error"), error},
            {QStringLiteral("readOnly"), readOnly},
            {QStringLiteral("source"), source}};
}

// Put on refusals and failures as well as on successes, so a caller can tell a screen read by the
// same keys whatever came of it. `insert` replaces a value already under the same key.
QJsonObject loopbackScreenLabels(QJsonObject body)
{
    body.insert(QStringLiteral("readOnly"), true);
    body.insert(QStringLiteral("source"), QStringLiteral("vision-screen-ocr"));
    body.insert(QStringLiteral("extractor"), QStringLiteral("vision-recognize-text"));
    body.insert(QStringLiteral("contentUnderstanding"), QStringLiteral("ocr_text"));
    body.insert(QStringLiteral("ocrAvailable"), true);
    body.insert(QStringLiteral("visualDescriptionAvailable"), false);
    return body;
}

}  // namespace

// Returns the text as given, less its outer blanks, and not a form rebuilt by `QUrl`. The scheme
// is compared in lower case, but a text that begins with "HTTPS" comes back with its capitals.
// Empty text, text that strict parsing rejects and other schemes such as "about" or "file" give
// nothing.
std::optional<QString> AgentLoopbackRoutes::normalizedHTTPURL(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (trimmed.isEmpty() || !url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return trimmed;
}

// Matched exactly, capitals included, against the snapshot's `bundleIdentifier`; here the names
// are lower case, while those of the other family start with a capital. The set is built on the
// first call and the reference stays valid afterwards.
const QSet<QString>& AgentLoopbackRoutes::firefoxFamilyIdentifiers()
{
    static const QSet<QString> ids{QStringLiteral("firefox"), QStringLiteral("firefox-esr")};
    return ids;
}

const QSet<QString>& AgentLoopbackRoutes::chromiumFamilyIdentifiers()
{
    static const QSet<QString> ids{QStringLiteral("Chromium"),      QStringLiteral("Google-chrome"), QStringLiteral("Google-chrome-unstable"),
                                   QStringLiteral("Microsoft-edge"), QStringLiteral("Microsoft-edge-dev"), QStringLiteral("Brave-browser")};
    return ids;
}

// An empty result means "go ahead". Callers ask this before they touch `ops_`, so a request made
// while no user request is running gets the refusal and no desktop data is fetched for it.
std::optional<AgentLoopbackResponse> AgentLoopbackRoutes::desktopReadRefused(const QString& source) const
{
    if (userRequests_.isUserRequestRunning())
        return std::nullopt;
    return AgentLoopbackResponse{
        200, loopbackDesktopFailure(desktopReadOutsideARequestText(), source)};
}

// The shared entry check of `desktopContext` and `desktopBrowserPage`. It yields either a snapshot
// to work from or a finished answer that the caller returns unchanged. The refusal comes first, so
// that outside a user request the answer does not reveal whether an application is in front.
Result<ActiveApplicationSnapshot, AgentLoopbackResponse> AgentLoopbackRoutes::usableApplication(const QString& source,
                                                                                                 const QString& noneMessage) const
{
    if (auto refused = desktopReadRefused(source))
        return failure(*refused);
    if (!ops_.activeApplication)
        return failure(unavailable(QStringLiteral("The desktop context")));
    const std::optional<ActiveApplicationSnapshot> app = ops_.activeApplication();
    // No snapshot and a snapshot without a usable application are the same to the caller: both get
    // `noneMessage`.
    if (!app || !app->hasUsableApplication())
        return failure(AgentLoopbackResponse{200, loopbackDesktopFailure(noneMessage, source)});
    return *app;
}

AgentLoopbackResponse AgentLoopbackRoutes::desktopContext() const
{
    const auto usable = usableApplication(QStringLiteral("preferred_external_app"),
                                          QStringLiteral("No external active application is available."));
    if (!usable)
        return usable.error();
    // Points into `usable`, which must therefore outlive it; both last until the method returns.
    const ActiveApplicationSnapshot* app = &usable.value();
    // The defaults stand in for missing values only: an absent process id becomes 0, while an
    // application name that is present but empty is sent as it is.
    QJsonObject body{{QStringLiteral("success"), true},
                     {QStringLiteral("appName"), app->appName.value_or(QStringLiteral("Current App"))},
                     {QStringLiteral("bundleIdentifier"), app->bundleIdentifier.value_or(QString())},
                     {QStringLiteral("processIdentifier"), app->processIdentifier.value_or(0)},
                     {QStringLiteral("isPloxenOwned"), app->isPloxenOwned},
                     {QStringLiteral("readOnly"), true},
                     {QStringLiteral("source"), app->source}};
    // The key is left out when there is no title, so a caller need not tell an empty title from a
    // missing one.
    if (app->windowTitle && !app->windowTitle->isEmpty())
        body.insert(QStringLiteral("windowTitle"), *app->windowTitle);
    return {200, body};
}

// Narrows down step by step: a usable application, one of the known browsers, a page that could be
// read, and an http or https address. Each step that fails has its own sentence, so the caller
// learns how far the read came.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::desktopBrowserPage() const
{
    const auto usable = usableApplication(QStringLiteral("preferred_external_browser"),
                                          QStringLiteral("No external active browser is available."));
    if (!usable)
        co_return usable.error();
    // A copy: the read below waits, and the answer is made from what was in front when asked.
    const ActiveApplicationSnapshot app = usable.value();
    const QString identifier = app.bundleIdentifier.value_or(QString());
    // Adds the application to the plain failure, so the caller can say which one could not be
    // read. The captured locals live in the coroutine's frame and so stay valid across the wait
    // below.
    const auto failed = [&app, &identifier](const QString& error, const QString& source) {
        QJsonObject body = loopbackDesktopFailure(error, source);
        body.insert(QStringLiteral("appName"), app.appName.value_or(QStringLiteral("Current App")));
        body.insert(QStringLiteral("bundleIdentifier"), identifier);
        return AgentLoopbackResponse{200, body};
    };
    // A snapshot without an identifier gives an empty string, which is in neither set, so it ends
    // here too.
    if (!firefoxFamilyIdentifiers().contains(identifier) && !chromiumFamilyIdentifiers().contains(identifier))
        co_return failed(QStringLiteral("The active app is not a supported browser for page URL capture."),
                         QStringLiteral("browser-page-unsupported-app"));
    // Stays empty when no page reader is set, when the process id is unknown or when the reader
    // finds nothing; the three share one failure below.
    std::optional<BrowserPage> page;
    if (ops_.browserPage && app.processIdentifier) {
        QCoro::Task<std::optional<BrowserPage>> reading = ops_.browserPage(*app.processIdentifier);
        page = co_await std::move(reading);
    }
    if (!page || page->address.trimmed().isEmpty())
        co_return failed(QStringLiteral("Could not read the active browser tab URL."), kLoopbackBrowserPage);
    // An address was read but may be one of the browser's own pages: "about:blank" gets past the
    // check above and is turned down here, with a different sentence.
    const std::optional<QString> url = normalizedHTTPURL(page->address);
    if (!url)
        co_return failed(QStringLiteral("The active browser tab does not expose a readable http or https URL."), kLoopbackBrowserPage);
    // The title's lines, each line break one LF, trimmed at both ends.
    QString title = page->title;
    // The pair has to go first. Replacing single characters first would turn "a\r\nb" into
    // "a\n\nb", with a blank line that the title does not have.
    title.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar lineBreak : {QChar(u'\r'), QChar(u'\v'), QChar(u'\f'), QChar(0x85), QChar(0x2028), QChar(0x2029)})
        title.replace(lineBreak, QLatin1Char('\n'));
    QJsonObject body{{QStringLiteral("success"), true},
                     {QStringLiteral("url"), *url},
                     {QStringLiteral("title"), title.trimmed()},
                     {QStringLiteral("appName"), app.appName.value_or(QStringLiteral("Current Browser"))},
                     {QStringLiteral("bundleIdentifier"), identifier},
                     {QStringLiteral("processIdentifier"), app.processIdentifier.value_or(0)},
                     {QStringLiteral("readOnly"), true},
                     {QStringLiteral("source"), kLoopbackBrowserPage}};
    if (app.windowTitle && !app.windowTitle->isEmpty())
        body.insert(QStringLiteral("windowTitle"), *app.windowTitle);
    co_return AgentLoopbackResponse{200, body};
}

AgentLoopbackResponse AgentLoopbackRoutes::desktopSelection() const
{
    const QString source = QStringLiteral("accessibility-selection");
    if (auto refused = desktopReadRefused(source))
        return *refused;
    if (!ops_.selectedText)
        return unavailable(QStringLiteral("The selected text"));
    const CapturedSelectionReading read = ops_.selectedText();
    const std::optional<CapturedTextSnapshot>& snapshot = read.snapshot;
    // Tested before the general "nothing selected" case, which would otherwise swallow a timeout.
    // If a snapshot did arrive, it is used even when `unanswered` is set.
    if (!snapshot && read.unanswered)
        return {200, loopbackDesktopFailure(kLoopbackSelectionUnanswered, source)};
    // Text selected in Ploxen's own windows counts as no selection, since the question is about
    // another application.
    if (!snapshot || !snapshot->hasUsableText() || snapshot->isPloxenOwned)
        return {200, loopbackDesktopFailure(QStringLiteral("No selected text is available."), source)};
    // The length is taken before the cut. Together with the line and word counts, which come from
    // the snapshot, it describes the full selection even when `selectedText` holds only its
    // beginning.
    const QString text = snapshot->normalizedText();
    const int length = characterCount(text);
    QJsonObject body{{QStringLiteral("success"), true},
                     {QStringLiteral("selectedText"), firstCharacters(text, kLoopbackSelectionLimit)},
                     {QStringLiteral("textLength"), length},
                     {QStringLiteral("lineCount"), snapshot->lineCount()},
                     {QStringLiteral("wordCount"), snapshot->wordCount()},
                     {QStringLiteral("truncated"), length > kLoopbackSelectionLimit},
                     {QStringLiteral("appName"), snapshot->applicationName.value_or(QStringLiteral("Current App"))},
                     {QStringLiteral("bundleIdentifier"), snapshot->bundleIdentifier.value_or(QString())},
                     {QStringLiteral("captureMethod"), toString(snapshot->method)},
                     {QStringLiteral("readOnly"), true},
                     {QStringLiteral("source"), source}};
    // The title is an extra, looked up separately after the text was read. Without a callback, a
    // snapshot or a title, the answer simply goes out without the key.
    if (ops_.activeApplication) {
        const auto app = ops_.activeApplication();
        if (app && app->windowTitle && !app->windowTitle->isEmpty())
            body.insert(QStringLiteral("windowTitle"), *app->windowTitle);
    }
    return {200, body};
}

// The latest question is handed to the reader along with the call; what comes back are plain
// paths, which are described here from the disk.
AgentLoopbackResponse AgentLoopbackRoutes::desktopFinderSelection() const
{
    const QString source = kLoopbackFileManagerSelection;
    if (auto refused = desktopReadRefused(source))
        return *refused;
    if (!ops_.selectedFiles)
        return unavailable(QStringLiteral("The file manager's selection"));
    const FileSelection::Reading picked = ops_.selectedFiles(userRequests_.latestQuestion());
    // Paths that did arrive are answered even if `unanswered` is set; the timeout is reported only
    // when there is nothing to show.
    if (picked.paths.isEmpty() && picked.unanswered)
        return {200, loopbackDesktopFailure(kLoopbackFileManagerUnanswered, source)};
    const QStringList& paths = picked.paths;
    QJsonArray items;
    for (const QString& path : paths) {
        // Counts the items kept and not the paths seen, so blank paths skipped below do not use up
        // the limit.
        if (items.size() == selectedFilesLimit)
            break;
        if (path.trimmed().isEmpty())
            continue;
        // A path that is no longer on the disk is still listed, with `exists` and `isDirectory`
        // false and the general kind, so the caller can say that it is gone.
        const QFileInfo info(path);
        QString kind = QStringLiteral("File manager item");
        if (info.exists()) {
            const QString comment = QMimeDatabase().mimeTypeForFile(info).comment();
            if (!comment.isEmpty())
                kind = comment;
        }
        items.append(QJsonObject{{QStringLiteral("path"), path},
                                 {QStringLiteral("name"), info.fileName()},
                                 {QStringLiteral("kind"), kind},
                                 {QStringLiteral("isDirectory"), info.isDir()},
                                 {QStringLiteral("exists"), info.exists()}});
    }
    // Reached by an empty selection and also by one made up of blank paths.
    if (items.isEmpty())
        return {200, loopbackDesktopFailure(QStringLiteral("No files or folders are selected in the file manager."), source)};
    return {200,
            {{QStringLiteral("success"), true},
             {QStringLiteral("items"), items},
             {QStringLiteral("count"), items.size()},
             {QStringLiteral("truncated"), items.size() < paths.size()},
             {QStringLiteral("readOnly"), true},
             {QStringLiteral("source"), source},
             {QStringLiteral("contentUnderstanding"), QStringLiteral("file_manager_selection")}}};
}

// Has three ways to come back without text, kept apart for the caller: refused or not available,
// no answer in time, and an answer that holds no usable text.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::clipboardRead() const
{
    if (auto refused = desktopReadRefused(kLoopbackPasteboard))
        co_return *refused;
    if (!ops_.clipboard)
        co_return unavailable(QStringLiteral("The clipboard"));
    // The temporary awaiter lives until the whole expression is done, which covers the suspension.
    // Other events are handled meanwhile.
    const std::optional<ClipboardSnapshot> contents = co_await LoopbackClipboardRead(*ops_.clipboard);
    if (!contents)
        co_return AgentLoopbackResponse{200, loopbackDesktopFailure(kLoopbackClipboardUnanswered, kLoopbackPasteboard)};
    const std::optional<QString> text = contents->plainText();
    // Blank text counts as none, but the trimming serves the test alone: text with something in it
    // is returned with its outer blanks.
    if (!text || text->trimmed().isEmpty())
        co_return AgentLoopbackResponse{200, loopbackDesktopFailure(QStringLiteral("No clipboard text is available."), kLoopbackPasteboard)};
    const int length = characterCount(*text);
    const auto [lines, words] = plainTextMetrics(*text);
    // Counts are those of the full text. `changeCount` is asked after the wait, and goes out as a
    // double because JSON numbers in Qt are doubles, exact for whole numbers up to 2^53.
    co_return AgentLoopbackResponse{200,
                                    {{QStringLiteral("success"), true},
                                     {QStringLiteral("clipboardText"), firstCharacters(*text, kLoopbackClipboardReadLimit)},
                                     {QStringLiteral("textLength"), length},
                                     {QStringLiteral("lineCount"), lines},
                                     {QStringLiteral("wordCount"), words},
                                     {QStringLiteral("truncated"), length > kLoopbackClipboardReadLimit},
                                     {QStringLiteral("changeCount"), static_cast<double>(ops_.clipboard->changeCount())},
                                     {QStringLiteral("readOnly"), true},
                                     {QStringLiteral("source"), kLoopbackPasteboard}}};
}

// Checks the text, then its size, then the confirmation, then the clipboard. A malformed or
// oversized request is thus answered before the confirmation is looked at, and nothing is written
// until the four have passed.
AgentLoopbackResponse AgentLoopbackRoutes::clipboardWrite(const AgentLoopbackRequest& request) const
{
    const QJsonValue value = request.body.value(QStringLiteral("text"));
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return {400, loopbackDesktopFailure(QStringLiteral("Missing non-empty 'text' field"), kLoopbackPasteboard, false)};
    const QString text = value.toString();
    // 20000 characters pass and 20001 are refused. The body carries the limit, so the caller can
    // shorten the text and ask again.
    if (characterCount(text) > kLoopbackClipboardWriteLimit) {
        QJsonObject body = loopbackDesktopFailure(QStringLiteral("Clipboard text is too large"), kLoopbackPasteboard, false);
        body.insert(QStringLiteral("maxCharacters"), kLoopbackClipboardWriteLimit);
        return {413, body};
    }
    if (auto refused = confirmationMissing(request, clipboardWriteTools()))
        return *refused;
    if (!ops_.clipboard)
        return unavailable(QStringLiteral("The clipboard"));
    ops_.clipboard->setText(text);
    // The text is read back, and success is reported only if it is exactly what was set. Otherwise
    // the caller would be told of a write that did not take hold.
    if (ops_.clipboard->text() != text)
        return {500, loopbackDesktopFailure(QStringLiteral("Could not write clipboard text"), kLoopbackPasteboard, false)};
    const auto [lines, words] = plainTextMetrics(text);
    return {200,
            {{QStringLiteral("success"), true},
             {QStringLiteral("textLength"), characterCount(text)},
             {QStringLiteral("lineCount"), lines},
             {QStringLiteral("wordCount"), words},
             {QStringLiteral("changeCount"), static_cast<double>(ops_.clipboard->changeCount())},
             {QStringLiteral("readOnly"), false},
             {QStringLiteral("source"), kLoopbackPasteboard}}};
}

// Checks the running request itself rather than through `desktopReadRefused`, because its failures
// carry the screen labels and not the plain failure body.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::screenText() const
{
    if (!userRequests_.isUserRequestRunning())
        co_return AgentLoopbackResponse{
            200, loopbackScreenLabels({{QStringLiteral("success"), false},
                               {QStringLiteral("error"), desktopReadOutsideARequestText()}})};
    if (!ops_.screenText)
        co_return unavailable(QStringLiteral("Screen text"));
    const auto result = co_await ops_.screenText();
    if (!result)
        co_return AgentLoopbackResponse{
            200, loopbackScreenLabels({{QStringLiteral("success"), false}, {QStringLiteral("error"), result.error().description}})};
    const QString& text = result.value();
    const int length = characterCount(text);
    const auto [lines, words] = plainTextMetrics(text);
    QJsonObject body{{QStringLiteral("success"), true},
                     {QStringLiteral("screenText"), firstCharacters(text, kLoopbackRecognizedTextLimit)},
                     {QStringLiteral("textLength"), length},
                     {QStringLiteral("lineCount"), lines},
                     {QStringLiteral("wordCount"), words},
                     {QStringLiteral("truncated"), length > kLoopbackRecognizedTextLimit},
                     {QStringLiteral("captureMethod"), QStringLiteral("screen_ocr")}};
    // A missing callback and a callback that finds no application both leave out the three
    // application keys. The text has been recognized by then and is answered either way.
    if (const auto app = ops_.screenApplication ? ops_.screenApplication() : std::nullopt) {
        body.insert(QStringLiteral("appName"), app->localizedName.isEmpty() ? QStringLiteral("Current App") : app->localizedName);
        body.insert(QStringLiteral("bundleIdentifier"), app->bundleIdentifier);
        body.insert(QStringLiteral("processIdentifier"), static_cast<double>(app->processIdentifier));
    }
    co_return AgentLoopbackResponse{200, loopbackScreenLabels(body)};
}

// The request is taken by value because the coroutine may outlive the caller's own copy once it
// suspends. The steps go from cheap to costly: path, folder, size, decoding, recognition.
QCoro::Task<AgentLoopbackResponse> AgentLoopbackRoutes::imageOCR(AgentLoopbackRequest request) const
{
    const QJsonValue value = request.body.value(QStringLiteral("path"));
    if (!value.isString() || value.toString().trimmed().isEmpty())
        co_return AgentLoopbackResponse{400, loopbackDesktopFailure(QStringLiteral("Missing non-empty 'path' field"), kLoopbackImageSource)};
    QString path = value.toString();
    // Only the user's own home is expanded. With `home_` as "/home/u", "~/a.png" loses its first
    // character and becomes "/home/u/a.png", while "~other/a.png" stays as written.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = home_ + path.mid(1);
    // Refers to `path` after the expansion, so failures show that form and not where links lead.
    // The size is added once it is known.
    const auto failed = [&path](const QString& error, std::optional<qint64> size = std::nullopt) {
        QJsonObject body = loopbackDesktopFailure(error, kLoopbackImageSource);
        body.insert(QStringLiteral("path"), path);
        if (size)
            body.insert(QStringLiteral("fileSize"), static_cast<double>(*size));
        return AgentLoopbackResponse{200, body};
    };
    // Only images in the allowed folders are read; anything else is answered as if absent, so the
    // answer tells nothing about files outside them.
    const auto resolved = workspace_.resolvePath(path, TuskelAgentWorkspace::Access::read);
    // A path that was refused leaves an empty `QFileInfo`. The test below stops at `!resolved`, so
    // `resolved.value()` is not used for it later on.
    const QFileInfo info(resolved ? resolved.value().resolved : QString());
    if (!resolved || !info.exists() || info.isDir())
        co_return failed(QStringLiteral("Image file does not exist."));
    const qint64 size = info.size();
    // Checked before decoding, so that a file over the limit is not loaded into memory.
    if (size > kLoopbackMaxImageBytes) {
        AgentLoopbackResponse tooLarge = failed(QStringLiteral("Image file is too large for local OCR."), size);
        tooLarge.body.insert(QStringLiteral("maxFileBytes"), static_cast<double>(kLoopbackMaxImageBytes));
        co_return tooLarge;
    }
    // Opens the resolved path, the one the workspace approved, and not the text of the request. A
    // file that is no readable image gives a null image.
    QImageReader reader(resolved.value().resolved);
    const QImage image = reader.read();
    if (image.isNull())
        co_return failed(QStringLiteral("Image could not be decoded for local OCR."), size);
    if (!ops_.recognizeImage)
        co_return unavailable(QStringLiteral("Image text recognition"));
    const auto recognized = co_await ops_.recognizeImage(image);
    if (!recognized)
        co_return failed(QStringLiteral("Local OCR failed: ") + recognized.error().description, size);
    // Trimmed before it is measured, so the counts and the cut refer to the trimmed text, and a
    // result of nothing but blanks becomes a failure.
    const QString text = recognized.value().trimmed();
    if (text.isEmpty())
        co_return failed(QStringLiteral("No readable text was found in the image."), size);
    const int length = characterCount(text);
    const auto [lines, words] = plainTextMetrics(text);
    co_return AgentLoopbackResponse{200,
                                    {{QStringLiteral("success"), true},
                                     {QStringLiteral("path"), path},
                                     {QStringLiteral("imageText"), firstCharacters(text, kLoopbackRecognizedTextLimit)},
                                     {QStringLiteral("textLength"), length},
                                     {QStringLiteral("lineCount"), lines},
                                     {QStringLiteral("wordCount"), words},
                                     {QStringLiteral("truncated"), length > kLoopbackRecognizedTextLimit},
                                     {QStringLiteral("fileSize"), static_cast<double>(size)},
                                     {QStringLiteral("readOnly"), true},
                                     {QStringLiteral("source"), kLoopbackImageSource},
                                     {QStringLiteral("extractor"), QStringLiteral("vision-recognize-text")}}};
}

}  // namespace ploxen
