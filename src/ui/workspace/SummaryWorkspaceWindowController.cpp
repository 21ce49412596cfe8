/*
 * Shows summaries in a window that runs in a process of its own, steering it with JSON lines over
 * its pipes. showSummary archives a document, makes it current, starts the view if there is none
 * and has the page loaded; the document goes in by script once the page has both finished loading
 * and posted that it is ready. Showing a document and acting on what the page posts depend on the
 * owner's account lease still being current. A hidden view is let go after a delay while the
 * archive stays for reopenDocument; a change of account empties both.
 */
#include "ui/workspace/SummaryWorkspaceWindowController.h"

#include "platform/Log.h"
#include "research/SummaryWorkspaceEntryPoint.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/Theme.h"
#include "ui/workspace/SummaryWorkspaceViewProtocol.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QFileInfo>
#include <QJsonValue>
#include <QProcess>
#include <QScreen>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

namespace ploxen {

namespace {

using SummaryWorkspaceViewProtocol::fallbackPath;

const QString defaultTitle = QStringLiteral("Summary Workspace");
// How long a view's process asked to quit may take before it is ended; when this object goes (the
// application quitting), how long it waits for that.
constexpr std::chrono::seconds viewQuitLimit(10);
constexpr std::chrono::seconds viewQuitWait(3);

LogLine workspaceLog(LogLevel level)
{
    return LogLine(QStringLiteral("[SummaryWorkspace]"), level == LogLevel::Error ? QStringLiteral("❌") : QStringLiteral("🪟"), level);
}

QString escapeHtml(const QString& text)
{
    QString escaped = text;
    // The ampersand goes first: replaced last, it would also hit the ampersands the other
    // replacements bring in, and the reader would see the entity's letters instead of the sign.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return escaped;
}

QJsonObject command(const char* op)
{
    return QJsonObject{{QStringLiteral("op"), QLatin1String(op)}};
}

// Asks a view's process to quit, and ends it when it has not within the limit.
void endViewProcess(QProcess* process)
{
    // A process that is not running will not emit finished any more, so the connection below would
    // never delete it.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->write(SummaryWorkspaceViewProtocol::line(command("quit")));
    // The channel closes once the quit line is written, so the view also meets the end of its
    // input.
    process->closeWriteChannel();
    // The process is the timer's context: one that quits in time is deleted, and the kill goes
    // with it. A killed one still emits finished and is deleted by the connection above.
    QTimer::singleShot(viewQuitLimit, process, [process] { process->kill(); });
}

}  // namespace

// services.accountScope must be set: it is used here without a check and again in each owner
// check, and has to outlive this object.
SummaryWorkspaceWindowController::SummaryWorkspaceWindowController(Services services)
    : services_(std::move(services)), title_(defaultTitle)
{
    // Used only when the caller gave no placement of its own: the screen under the pointer, else
    // the primary one. With no screen at all, the show command goes out without an area.
    if (!services_.placementArea) {
        services_.placementArea = []() -> std::optional<QRect> {
            QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            if (!screen)
                return std::nullopt;
            return TopOfScreenLayout::shared().areaBelowPillStrip(screen->availableGeometry());
        };
    }
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setInterval(services_.releaseDelay);
    connect(&releaseTimer_, &QTimer::timeout, this, &SummaryWorkspaceWindowController::releaseView);
    // With no view there is nothing to tell: ensureView sends the current look to each view it
    // starts.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] {
        if (view_)
            send(QJsonObject{{QStringLiteral("op"), QStringLiteral("look")}, {QStringLiteral("light"), Theme::shared().lightMode()}});
    });
    accountObserver_ = services_.accountScope->notificationCenter().addObserver(
        AccountDataScope::kAccountDataDidChange, services_.accountScope, [this](const Notification&) { clearAccountContent(); }, this);
}

SummaryWorkspaceWindowController::~SummaryWorkspaceWindowController()
{
    // Asks the current view to quit. Views let go of earlier were asked then, but may still be
    // running as children of this object.
    discardView();
    // Each view's process gets a moment to quit before it is killed.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        // The handlers capture this object, and waiting can still emit the process's signals, so
        // they are cut off first. The waits follow one another: two processes that both hang hold
        // up the quit for about six seconds.
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(int(std::chrono::milliseconds(viewQuitWait).count())))
            process->kill();
    }
}

// The program next to the application's own comes first, then the path set at build time. Without
// either, the path next to the application is returned although nothing is there; starting it then
// fails, and ensureView logs that.
QString SummaryWorkspaceWindowController::defaultViewProgram()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ploxen-workspace"));
    if (QFileInfo::exists(beside))
        return beside;
#ifdef PLOXEN_WORKSPACE_VIEW_PROGRAM
    return QStringLiteral(PLOXEN_WORKSPACE_VIEW_PROGRAM);
#else
    return beside;
#endif
}

bool SummaryWorkspaceWindowController::hasView() const
{
    return view_ != nullptr;
}

qint64 SummaryWorkspaceWindowController::viewProcessId() const
{
    return view_ ? view_->processId() : 0;
}

// A lease taken with no account fails even while it is the current one, so nothing is shown or
// acted on without an account.
bool SummaryWorkspaceWindowController::passesOwnerCheck(const std::optional<AccountDataLease>& lease) const
{
    return lease && lease->accountID && services_.accountScope->isCurrent(*lease);
}

// Blocks until the process has started or failed to. After a failure view_ is null again, so
// callers have to check it before they count on a view.
void SummaryWorkspaceWindowController::ensureView()
{
    if (view_)
        return;
    // Each view gets a number of its own, which the output handler and the script callbacks
    // capture to tell whether the view they belong to is still the current one.
    const int generation = ++viewGeneration_;
    ++viewStarts_;
    auto* process = new QProcess(this);
    process->setProgram(defaultViewProgram());
    process->setArguments({services_.resourcesDirectory});
    process->setProcessChannelMode(services_.viewDiagnostics ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    // The buffer belongs to this one process. A read may end in the middle of a line; that piece
    // waits here for the rest, and can't get mixed up with the output of a view started later.
    auto output = std::make_shared<QByteArray>();
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process, generation, output] {
        output->append(process->readAllStandardOutput());
        if (generation != viewGeneration_ || view_ != process)
            return;
        for (const QJsonObject& event : SummaryWorkspaceViewProtocol::takeMessages(*output)) {
            // A view let go of, or replaced while these lines were read, is no longer heard.
            if (generation != viewGeneration_ || view_ != process)
                return;
            receiveFromView(event);
        }
    });
    if (services_.viewDiagnostics) {
        auto errors = std::make_shared<QByteArray>();
        connect(process, &QProcess::readyReadStandardError, this, [this, process, errors] {
            errors->append(process->readAllStandardError());
            // Hands on whole lines only, without their line end; a piece of a line stays in the
            // buffer until its end arrives.
            for (qsizetype end = errors->indexOf('\n'); end >= 0; end = errors->indexOf('\n')) {
                services_.viewDiagnostics(errors->left(end));
                errors->remove(0, end + 1);
            }
        });
    }
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        // A view let go of on purpose ends later, perhaps when a new one is already running. Its
        // state was reset in discardView, and resetting again here would wipe the new view's.
        if (view_ != process)
            return;
        workspaceLog(LogLevel::Warning)
            .text(QStringLiteral("Summary workspace view ended"))
            .kv(QStringLiteral("how"), status == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("exited"))
            .kv(QStringLiteral("status"), exitCode);
        viewEnded();
    });
    // Set before the start, because the handlers above ignore a process that is not view_.
    view_ = process;
    process->start();
    if (!process->waitForStarted()) {
        workspaceLog(LogLevel::Error)
            .text(QStringLiteral("Summary workspace view could not be started"))
            .kv(QStringLiteral("program"), QFileInfo(process->program()).fileName())
            .kv(QStringLiteral("error"), process->errorString());
        // Puts view_ back to null and deletes the process object, so the next show tries a fresh
        // start.
        viewEnded();
        return;
    }
    // A new process knows neither look nor title. The title may have been set while there was no
    // view, when send drops the message, so it is sent again from title_.
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("look")}, {QStringLiteral("light"), Theme::shared().lightMode()}});
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("title")}, {QStringLiteral("text"), title_}});
}

void SummaryWorkspaceWindowController::send(const QJsonObject& message)
{
    if (view_)
        view_->write(SummaryWorkspaceViewProtocol::line(message));
}

// The view's process is gone: what it held (the page, its scripts) is gone with it.
void SummaryWorkspaceWindowController::viewEnded()
{
    // Deleted later rather than at once, since this also runs inside the process's own finished
    // signal. When discardView calls, view_ is already null and the process is left to
    // endViewProcess.
    if (QProcess* process = std::exchange(view_, nullptr))
        process->deleteLater();
    // Callbacks still waiting are dropped without being called: whoever asked for a script's
    // result hears nothing when the view goes.
    pendingScripts_.clear();
    releaseTimer_.stop();
    windowVisible_ = false;
    setKeyboardInOurOtherProcess(false);
    bridgeReady_ = false;
    hasLoadedPage_ = false;
    loadingPage_ = false;
    showsFallback_ = false;
}

void SummaryWorkspaceWindowController::scheduleRelease()
{
    // Starting a running timer sets it back to the full delay, so the time counts from the last
    // call.
    if (view_ && !windowVisible_)
        releaseTimer_.start();
}

void SummaryWorkspaceWindowController::releaseView()
{
    if (view_ && !windowVisible_)
        discardView();
}

// The documents stay; the next show starts a view again.
void SummaryWorkspaceWindowController::discardView()
{
    // Takes the pointer before the state is reset: viewEnded must not delete a process that has
    // yet to be asked to quit, and the finished handler then no longer takes its exit for an
    // unexpected end.
    QProcess* process = std::exchange(view_, nullptr);
    viewEnded();
    if (process)
        endViewProcess(process);
}

// Turns each event into a call on the method that handles it. Names it does not know are ignored,
// and a missing field reads as empty, zero or false.
void SummaryWorkspaceWindowController::receiveFromView(const QJsonObject& event)
{
    const QString name = event.value(QStringLiteral("ev")).toString();
    if (name == QLatin1String("posted")) {
        handleMessage(event.value(QStringLiteral("body")));
    } else if (name == QLatin1String("scriptFinished")) {
        onScriptFinished(event.value(QStringLiteral("token")).toInt(), event.value(QStringLiteral("result")).toVariant());
    } else if (name == QLatin1String("navigationFinished")) {
        onNavigationFinished();
    } else if (name == QLatin1String("navigationFailed")) {
        onNavigationFailed(QUrl(event.value(QStringLiteral("url")).toString()), event.value(QStringLiteral("error")).toString());
    } else if (name == QLatin1String("navigationRefused")) {
        onNavigationRefused(QUrl(event.value(QStringLiteral("url")).toString()));
    } else if (name == QLatin1String("active")) {
        // The user in the workspace is in one of ours: a question its buttons ask takes the keyboard.
        setKeyboardInOurOtherProcess(event.value(QStringLiteral("active")).toBool());
    } else if (name == QLatin1String("visible")) {
        // Corrects what showWindow and closeSummary assumed when they sent their commands. A
        // window the user closes is noticed here, and this starts the delay before its view is let
        // go.
        windowVisible_ = event.value(QStringLiteral("visible")).toBool();
        if (windowVisible_) {
            releaseTimer_.stop();
        } else {
            // A hidden window has no keyboard, whatever its last word on it was.
            setKeyboardInOurOtherProcess(false);
            scheduleRelease();
        }
    } else if (name == QLatin1String("pageUnavailable")) {
        if (event.value(QStringLiteral("what")).toString() == QLatin1String("folder")) {
            workspaceLog(LogLevel::Error).text(QStringLiteral("Summary workspace resources directory missing from app bundle"));
            loadFallbackErrorPage(QStringLiteral("Summary workspace resources are missing from the app bundle."));
        } else {
            workspaceLog(LogLevel::Error).text(QStringLiteral("Summary workspace HTML missing at ") + event.value(QStringLiteral("path")).toString());
            loadFallbackErrorPage(QStringLiteral("summary-workspace.html was not found inside the app bundle."));
        }
    } else if (name == QLatin1String("viewFailed")) {
        workspaceLog(LogLevel::Error)
            .text(QStringLiteral("Summary workspace window could not be built"))
            .kv(QStringLiteral("error"), event.value(QStringLiteral("error")).toString());
        // The process may still be running although its window failed, so it is asked to quit
        // rather than just forgotten.
        discardView();
    }
}

void SummaryWorkspaceWindowController::prewarm()
{
    ensureView();
    loadWorkspacePageIfNeeded();
    // Loaded ahead of a show that may not come: let go like a closed window.
    scheduleRelease();
}

void SummaryWorkspaceWindowController::loadWorkspacePageIfNeeded()
{
    // loadingPage_ keeps a second show from asking for the page again while the first load is
    // under way. Both flags are cleared when loading fails or the view goes, which lets a later
    // show try again.
    if (!view_ || hasLoadedPage_ || loadingPage_)
        return;
    // The new page has to post that it is ready itself; the word of an earlier page does not count
    // for it.
    bridgeReady_ = false;
    showsFallback_ = false;
    loadingPage_ = true;
    // The view checks the page's folder and file, and reports them missing.
    send(command("loadPage"));
}

QUuid SummaryWorkspaceWindowController::showSummary(const SummaryWorkspaceDocument& document, const EditorDocumentExportPayload& fallbackExport,
                                                    const std::optional<AccountDataLease>& owner, ActionHandler onAction)
{
    // Without an owner the document belongs to the account current now. The id comes back even
    // when the document is refused, for a lapsed lease or blank text, so it does not tell whether
    // anything is shown.
    const AccountDataLease lease = owner.value_or(services_.accountScope->current());
    if (!passesOwnerCheck(lease) || document.markdown.trimmed().isEmpty())
        return document.id;
    const SummaryWorkspaceDocumentPayload payload = makeDocumentPayload(document);
    // Has to be compared before currentDocument_ is replaced below, or it would be true for every
    // document.
    const bool alreadyShown = currentDocument_ == payload;
    const QString title = document.title.isEmpty() ? defaultTitle : document.title;

    archived_.insert(document.id, Archived{lease, payload, title, onAction, fallbackExport});
    // Keeps each id in the order once, with the latest shown last. With a limit of three, showing
    // A, B, C and A again leaves B, C, A, and a further D pushes out B.
    archivedOrder_.removeAll(document.id);
    archivedOrder_.append(document.id);
    while (archivedOrder_.size() > archivedDocumentLimit)
        archived_.remove(archivedOrder_.takeFirst());

    currentDocument_ = payload;
    currentOwner_ = lease;
    actionHandler_ = std::move(onAction);
    fallbackExportPayload_ = fallbackExport;
    setTitle(title);
    // The page already has this very document, so the window is only raised; the presentation
    // script does not run again.
    if (alreadyShown && !showsFallback_ && hasLoadedPage_ && view_) {
        send(showCommand());
        windowVisible_ = true;
        releaseTimer_.stop();
    } else {
        // A new document gets the workspace page again even after a fallback page: the fallback
        // would otherwise keep the old body under the new title.
        if (showsFallback_)
            hasLoadedPage_ = false;
        showWindow();
    }
    return document.id;
}

void SummaryWorkspaceWindowController::showWindow()
{
    if (!passesOwnerCheck(currentOwner_))
        return;
    ensureView();
    if (!view_)
        return;
    // Neither this nor the next call waits. If the page is still loading, applying does nothing
    // yet, and the page's later events bring the document in.
    loadWorkspacePageIfNeeded();
    applyCurrentPresentationIfPossible();
    // The view centres the window in the area given and raises it.
    send(showCommand());
    // Set without waiting for the view's own event: a release timer firing in between would
    // otherwise take the window for hidden and end the view just asked to show it.
    windowVisible_ = true;
    releaseTimer_.stop();
}

QJsonObject SummaryWorkspaceWindowController::showCommand() const
{
    QJsonObject show = command("show");
    if (const std::optional<QRect> area = services_.placementArea ? services_.placementArea() : std::nullopt)
        show.insert(QStringLiteral("area"), SummaryWorkspaceViewProtocol::areaValue(*area));
    // An answer that opens straight in the workspace comes while the user may be typing in
    // another application's field: the window takes the keyboard only from a window of ours.
    show.insert(QStringLiteral("takesKeyboard"), ourWindowHasTheKeyboard());
    return show;
}

// Called when a window is shown, when navigation finishes and when the page says it is ready.
// Whichever comes last finds all conditions met, so the order of the last two does not matter.
void SummaryWorkspaceWindowController::applyCurrentPresentationIfPossible()
{
    if (!passesOwnerCheck(currentOwner_) || !hasLoadedPage_ || !bridgeReady_ || !currentDocument_)
        return;
    const int view = viewGeneration_;
    const std::optional<AccountDataLease> owner = currentOwner_;
    script("run", presentationScript(*currentDocument_), [this, view, owner](const QVariant& result) {
        // The answer comes later, when the view may have been replaced or the document closed or
        // handed to another owner; a result from then must not bring up the fallback now.
        if (view != viewGeneration_ || currentOwner_ != owner || !passesOwnerCheck(currentOwner_))
            return;
        // A result that is no object gives an empty map, so a script that returned nothing counts
        // as failed, too.
        const QVariantMap map = result.toMap();
        if (map.value(QStringLiteral("ok")).toBool()) {
            workspaceLog(LogLevel::Info).text(QStringLiteral("Summary workspace page shows the document")).kv(QStringLiteral("kind"), currentDocument_ ? currentDocument_->kind : QString());
            return;
        }
        workspaceLog(LogLevel::Error).text(QStringLiteral("Summary workspace bridge apply failed: ") + map.value(QStringLiteral("error")).toString());
        loadFallbackErrorPage(QStringLiteral("The summary workspace bridge failed to initialize. Showing a safe fallback view instead."));
    });
}

// Sends a script with a fresh token and keeps the callback under it until the view answers.
// Without a view the callback is neither kept nor called.
void SummaryWorkspaceWindowController::script(const char* op, const QString& script, std::function<void(const QVariant&)> done)
{
    if (!view_)
        return;
    const int token = ++nextScriptToken_;
    pendingScripts_.insert(token, std::move(done));
    send(QJsonObject{{QStringLiteral("op"), QLatin1String(op)}, {QStringLiteral("token"), token}, {QStringLiteral("script"), script}});
}

void SummaryWorkspaceWindowController::evaluate(const QString& script, std::function<void(const QVariant&)> done)
{
    // The parameter hides the method of the same name, so the method needs this->.
    this->script("evaluate", script, std::move(done));
}

void SummaryWorkspaceWindowController::onScriptFinished(int token, const QVariant& result)
{
    // Taken out before it is called, so the callback may run more scripts or let the view go. A
    // token that is not waiting gives an empty function, and nothing happens.
    auto done = pendingScripts_.take(token);
    if (done)
        done(result);
}

// What the page posts is read here, as it was when the page talked to this process directly: the
// view passes it on unread, and a view that posted anything else could make this side do no more.
void SummaryWorkspaceWindowController::handleMessage(const QJsonValue& body)
{
    // The fallback finishing its load sets hasLoadedPage_ as well. A late ready message from the
    // workspace page would then complete the conditions, and the document's script would run in
    // the fallback page.
    if (showsFallback_)
        return;
    const std::optional<SummaryWorkspacePageMessage> message = parsePageMessage(body);
    if (!message)
        return;
    if (std::holds_alternative<SummaryWorkspaceReadyMessage>(*message)) {
        bridgeReady_ = true;
        applyCurrentPresentationIfPossible();
    } else if (const auto* action = std::get_if<SummaryWorkspaceActionMessage>(&*message)) {
        handleAction(*action);
    } else {
        handleOpenURL(std::get<SummaryWorkspaceOpenURLMessage>(*message));
    }
}

void SummaryWorkspaceWindowController::handleAction(const SummaryWorkspaceActionMessage& message)
{
    if (!passesOwnerCheck(currentOwner_) || !actionHandler_)
        return;
    // Fills in what the page left out: a message with only plain text takes title and Markdown
    // from the payload given with the document. The HTML comes from the message alone.
    const EditorDocumentExportPayload fallback = fallbackExportPayload_.value_or(EditorDocumentExportPayload(QString(), QString()));
    const EditorDocumentExportPayload exported(message.title.value_or(fallback.title), message.plainText.value_or(fallback.plainText),
                                               message.html, message.markdownText ? message.markdownText : fallback.markdownText);
    // Called through a copy, because the handler may lead back to closeSummary or showSummary,
    // which replace actionHandler_ while it is still running.
    const ActionHandler handler = actionHandler_;
    handler(message.action, exported);
}

void SummaryWorkspaceWindowController::handleOpenURL(const SummaryWorkspaceOpenURLMessage& message)
{
    // A lapsed owner is treated like a link that does not pass, and the log line leaves the
    // address out.
    const std::optional<QUrl> url = passesOwnerCheck(currentOwner_) ? validatedExternalURL(message.url) : std::nullopt;
    if (!url || !services_.openExternalURL) {
        workspaceLog(LogLevel::Debug).text(QStringLiteral("Rejected summary workspace external URL request"));
        return;
    }
    services_.openExternalURL(*url);
}

// Lets through http and https links that name a host, and mailto links cut down to five known
// fields; any other scheme gives none.
std::optional<QUrl> SummaryWorkspaceWindowController::validatedExternalURL(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    if (scheme != QLatin1String("mailto"))
        return std::nullopt;
    QUrlQuery kept;
    // Works on the encoded form, so an encoded ampersand inside a subject stays part of it and
    // does not split it into two fields when the query is put together again. A link with subject,
    // attach and cc keeps subject and cc.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded)) {
        const QString name = key.toLower();
        if (name == QLatin1String("to") || name == QLatin1String("cc") || name == QLatin1String("bcc") || name == QLatin1String("subject")
            || name == QLatin1String("body"))
            kept.addQueryItem(key, value);
    }
    // Built from scratch with only scheme, path and kept fields, so other parts of the link, such
    // as a fragment, are not carried over.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(url.path(QUrl::FullyEncoded), QUrl::StrictMode);
    mail.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (kept.isEmpty())
        mail.setQuery(QString());
    return mail;
}

QString SummaryWorkspaceWindowController::fallbackPageHtml(const QString& message, const QString& title, const QString& metaLine,
                                                           const QString& body)
{
    // Escaped before the line ends become break tags, which would otherwise be escaped too and
    // appear as text.
    QString escapedBody = escapeHtml(body);
    escapedBody.replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    const QString meta = metaLine.isEmpty() ? QString() : QStringLiteral("<p class=\"meta\">") + escapeHtml(metaLine) + QStringLiteral("</p>");
    // The policy in the head allows the inline style and nothing else, so no script runs and
    // nothing is fetched by this page.
    return QStringLiteral("<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>")
        + escapeHtml(title)
        + QStringLiteral("</title><style>body{margin:0;min-height:100vh;background:#ffffff;color:#1b1b20;font:16px/1.65 -apple-system,"
                         "BlinkMacSystemFont,sans-serif}.shell{max-width:760px;margin:0 auto;padding:44px 28px 120px}.notice{margin:0 0 20px;"
                         "padding:12px 14px;border-radius:14px;background:rgba(248,244,238,0.98);color:rgba(27,27,32,0.74)}h1{margin:0 0 10px;"
                         "line-height:1.08;letter-spacing:-0.04em}.meta{margin:0 0 28px;color:rgba(27,27,32,0.56);font-size:14px}"
                         ".body{white-space:pre-wrap}</style></head><body><main class=\"shell\"><div class=\"notice\">")
        + escapeHtml(message) + QStringLiteral("</div><h1>") + escapeHtml(title) + QStringLiteral("</h1>") + meta
        + QStringLiteral("<div class=\"body\">") + escapedBody + QStringLiteral("</div></main></body></html>");
}

void SummaryWorkspaceWindowController::loadFallbackErrorPage(const QString& message)
{
    // Marks the workspace page as gone before the fallback is sent, so the document's script can't
    // run and later messages from the page are ignored.
    hasLoadedPage_ = false;
    bridgeReady_ = false;
    loadingPage_ = false;
    showsFallback_ = true;
    ++fallbackLoads_;
    // The document's text goes in only while its owner is still current; otherwise the page
    // carries the message under the default title.
    const bool withDocument = currentDocument_ && passesOwnerCheck(currentOwner_);
    const QString title = withDocument && !currentDocument_->title.isEmpty() ? currentDocument_->title : defaultTitle;
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("fallback")},
                     {QStringLiteral("html"), fallbackPageHtml(message, title, withDocument ? currentDocument_->metaLine : QString(),
                                                               withDocument ? currentDocument_->markdown : QString())}});
}

void SummaryWorkspaceWindowController::onNavigationFinished()
{
    // Runs for the fallback page as well; there bridgeReady_ is still false, so the call below
    // does nothing.
    loadingPage_ = false;
    hasLoadedPage_ = true;
    applyCurrentPresentationIfPossible();
}

void SummaryWorkspaceWindowController::onNavigationFailed(const QUrl& url, const QString& error)
{
    // Cleared for the fallback's own failure too, so the next showWindow asks for the workspace
    // page again.
    loadingPage_ = false;
    hasLoadedPage_ = false;
    bridgeReady_ = false;
    workspaceLog(LogLevel::Error).text(QStringLiteral("Summary workspace navigation failed: ") + error);
    // A failing fallback page stays as it is: showing it again would fail again.
    if (url.path() == fallbackPath)
        return;
    loadFallbackErrorPage(QStringLiteral("Summary workspace failed to load: ") + error);
}

void SummaryWorkspaceWindowController::onNavigationRefused(const QUrl& url)
{
    ++refusedNavigations_;
    // Only the scheme: the address may carry what the page was showing.
    workspaceLog(LogLevel::Warning).text(QStringLiteral("Summary workspace refused to leave its page")).kv(QStringLiteral("scheme"), url.scheme());
}

void SummaryWorkspaceWindowController::closeSummary()
{
    // Nothing is current, so there is nothing to hide. Otherwise only the current document is
    // forgotten; its archive entry stays, and reopenDocument can bring it back.
    if (!currentDocument_)
        return;
    currentDocument_.reset();
    currentOwner_.reset();
    actionHandler_ = nullptr;
    fallbackExportPayload_.reset();
    send(command("hide"));
    // Has to come before scheduleRelease, which starts no timer for a window it takes to be
    // visible.
    windowVisible_ = false;
    setTitle(defaultTitle);
    scheduleRelease();
}

bool SummaryWorkspaceWindowController::reopenDocument(const QUuid& id)
{
    const auto entry = archived_.constFind(id);
    // Fails for a document pushed out of the archive as well as for one whose account is no longer
    // current. Reopening does not move the entry in the archive's order, so it is pushed out no
    // later for it.
    if (entry == archived_.constEnd() || !passesOwnerCheck(entry->owner))
        return false;
    currentDocument_ = entry->document;
    currentOwner_ = entry->owner;
    actionHandler_ = entry->actionHandler;
    fallbackExportPayload_ = entry->fallbackExportPayload;
    setTitle(entry->title);
    showWindow();
    return true;
}

void SummaryWorkspaceWindowController::clearAccountContent()
{
    currentDocument_.reset();
    currentOwner_.reset();
    actionHandler_ = nullptr;
    fallbackExportPayload_.reset();
    archived_.clear();
    archivedOrder_.clear();
    // Set directly, without a message, since the view is let go of just below; the next one gets
    // this title when it starts.
    title_ = defaultTitle;
    // The view, its profile and its bridge go with their process; the next show or prewarm
    // starts a new one, and nothing the old page still posts is heard.
    discardView();
}

void SummaryWorkspaceWindowController::setTitle(const QString& title)
{
    // Kept even when there is no view to tell, for ensureView to send later.
    title_ = title;
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("title")}, {QStringLiteral("text"), title}});
}

}  // namespace ploxen

// What the application resolves when it loads this library (app/ProcessEntry.h).
extern "C" Q_DECL_EXPORT ploxen::SummaryWorkspaceSurface* ploxenCreateSummaryWorkspace(ploxen::AccountDataScope& scope,
                                                                                       std::function<void(const QUrl&)> openURL)
{
    ploxen::SummaryWorkspaceWindowController::Services services;
    services.accountScope = &scope;
    services.openExternalURL = std::move(openURL);
    // The object has no parent, so it is the caller's to delete, and the scope has to outlive it.
    return new ploxen::SummaryWorkspaceWindowController(std::move(services));
}
// The function is looked up by name when the library is loaded, where no compiler compares the
// types. A changed parameter or return type fails to build here instead of breaking the call.
static_assert(std::is_same_v<decltype(&ploxenCreateSummaryWorkspace), ploxen::SummaryWorkspaceEntryPoint>);
