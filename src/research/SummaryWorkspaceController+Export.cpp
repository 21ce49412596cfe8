// The export buttons of a workspace document: copy, an e-mail draft, a new Google Docs document
// with the content pasted in, and the Notion, Slack and calendar connectors, which ask where to
// (a destination, a channel and thread, a calendar and the event's details) and send only on the
// user's press. Every step belongs to the account that owned the document: an account change
// cancels the running exports and closes their alert, and each step checks the owner again after
// every wait.

#include "research/SummaryWorkspaceController.h"

#include "platform/Unbound.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/SharedPromise.h"

#include <QPointer>

namespace ploxen {

namespace {

// Punctuation that stays readable in a mailto value, besides the letters and digits that are never
// encoded. Adding a character here stops it from being encoded, so separators must stay out:
// "Q&A=1" has to become "Q%26A%3D1".
const QByteArray mailtoHeaderSafe = QByteArrayLiteral("-._~!$'()*,;:@/?");

QString nonEmptyOr(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

}  // namespace

// Markdown is preferred because it keeps the formatting; markdown that is missing or only
// whitespace falls back to the plain text. The result is trimmed and may be empty, which callers
// use to detect that there is nothing to send.
QString SummaryWorkspaceController::connectorBodyText(const EditorDocumentExportPayload& payload)
{
    const QString markdown = payload.markdownText.value_or(QString()).trimmed();
    return (markdown.isEmpty() ? payload.normalizedPlainText() : markdown).trimmed();
}

// A title of only spaces counts as missing, so the note title is never empty.
QString SummaryWorkspaceController::connectorNoteTitle(const EditorDocumentExportPayload& payload)
{
    return nonEmptyOr(payload.title.trimmed(), QStringLiteral("Ploxen Summary"));
}

// Slack shows text between single asterisks in bold: title "Plan" and body "Ship it" give
// "*Plan*", a blank line, then "Ship it". With only one of the two present it is sent alone and
// without asterisks; with neither, the result is empty and shareToSlack stops.
QString SummaryWorkspaceController::connectorSlackMessage(const EditorDocumentExportPayload& payload)
{
    const QString title = payload.title.trimmed();
    const QString body = connectorBodyText(payload);
    if (!title.isEmpty() && !body.isEmpty())
        return QStringLiteral("*") + title + QStringLiteral("*\n\n") + body;
    return body.isEmpty() ? title : body;
}

// Title "Plan" gives "Follow-up: Plan". scheduleFollowUp only proposes this text; the title the
// user leaves in the alert is the one sent.
QString SummaryWorkspaceController::connectorCalendarTitle(const EditorDocumentExportPayload& payload)
{
    const QString title = payload.title.trimmed();
    return title.isEmpty() ? QStringLiteral("Ploxen follow-up") : QStringLiteral("Follow-up: ") + title;
}

// Keeps an event between a quarter of an hour and three hours: 5 becomes 15 and 240 becomes 180.
// The durations offered by followUpDurations all pass unchanged.
int SummaryWorkspaceController::clampedEventMinutes(int durationMinutes) { return std::clamp(durationMinutes, 15, 180); }

ConnectorNotePayload SummaryWorkspaceController::connectorNotePayload(const EditorDocumentExportPayload& payload)
{
    return ConnectorNotePayload{connectorNoteTitle(payload), connectorBodyText(payload)};
}

// The end is derived from the start, so the two cannot disagree: 10:00 with 45 minutes adds 2700
// seconds and ends at 10:45. Empty notes are passed as no notes at all, not as an empty string.
ConnectorCalendarEventPayload SummaryWorkspaceController::connectorCalendarPayload(const EditorDocumentExportPayload& payload,
                                                                                   const QDateTime& start, int durationMinutes)
{
    const QString notes = connectorBodyText(payload);
    return ConnectorCalendarEventPayload{connectorCalendarTitle(payload), start, start.addSecs(qint64(clampedEventMinutes(durationMinutes)) * 60),
                                         notes.isEmpty() ? std::nullopt : std::optional<QString>(notes)};
}

// A valid list selection wins over typed text and yields the option's value, which may differ from
// the title shown. Any other index, such as -1, means the typed text is used, trimmed: " #general
// " becomes "#general". The result is empty when nothing was chosen or typed.
QString SummaryWorkspaceController::connectorPickerSubmittedValue(const QList<ConnectorPickerOption>& options, int selectedIndex,
                                                                  const QString& typedValue)
{
    if (selectedIndex >= 0 && selectedIndex < options.size())
        return options[selectedIndex].value;
    return typedValue.trimmed();
}

// The alert answers with an index into this list, and scheduleFollowUp preselects index 1, so
// reordering entries changes the default. Each entry must begin with its number and a space, since
// followUpMinutes reads the minutes back from the text.
const QStringList& SummaryWorkspaceController::followUpDurations()
{
    static const QStringList durations{QStringLiteral("15 minutes"), QStringLiteral("30 minutes"), QStringLiteral("45 minutes"),
                                       QStringLiteral("60 minutes"), QStringLiteral("90 minutes"), QStringLiteral("120 minutes")};
    return durations;
}

// Takes the word before the first space: "45 minutes" gives 45. Text without a leading number,
// including an empty one, gives 30.
int SummaryWorkspaceController::followUpMinutes(const QString& durationTitle)
{
    bool isNumber = false;
    const int minutes = durationTitle.split(QLatin1Char(' ')).value(0).toInt(&isNumber);
    return isNumber ? minutes : 30;
}

QString SummaryWorkspaceController::connectPrompt(AssistantConnectorProvider provider, bool needsReauth)
{
    const QString name = AssistantConnectorProviders::displayName(provider);
    return needsReauth ? name + QStringLiteral(" needs reconnect before Ploxen can use it.")
                       : QStringLiteral("Connect ") + name + QStringLiteral(" before Ploxen can use it.");
}

// Each field falls back on its own, so the result can combine the page's title with the fallback's
// text. Title and plain text fall back when empty, while HTML and markdown fall back only when
// absent: a markdown text that is present but empty is kept, and connectorBodyText then turns to
// the plain text.
EditorDocumentExportPayload SummaryWorkspaceController::mergedExport(const EditorDocumentExportPayload& page,
                                                                     const EditorDocumentExportPayload& fallback)
{
    const QString pageText = page.normalizedPlainText();
    const std::optional<QString> html = page.normalizedHTML() ? page.normalizedHTML() : fallback.normalizedHTML();
    return EditorDocumentExportPayload(page.title.isEmpty() ? fallback.title : page.title,
                                       pageText.isEmpty() ? fallback.normalizedPlainText() : pageText, html,
                                       page.markdownText ? page.markdownText : fallback.markdownText);
}

QUrl SummaryWorkspaceController::mailtoDraftURL(const QString& subject, const QString& body)
{
    // Percent-encoded by hand: "&", "=", "#" and "%" inside a value must not end it, and QUrlQuery
    // would leave "+" to be read as a space.
    const QByteArray query = QByteArrayLiteral("subject=") + QUrl::toPercentEncoding(subject, mailtoHeaderSafe)
                             + QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body, mailtoHeaderSafe);
    // The query is already encoded, so it is parsed as encoded bytes; building the link from a
    // plain string could reinterpret the escapes. Strict mode yields an invalid link instead of
    // repairing a malformed one, and composeEmailDraft tests for that.
    return QUrl::fromEncoded(QByteArrayLiteral("mailto:?") + query, QUrl::StrictMode);
}

QUrl SummaryWorkspaceController::googleDocsNewDocumentURL() { return QUrl(QStringLiteral("https://docs.google.com/document/create")); }

void SummaryWorkspaceController::banner(const QString& text, double seconds) const
{
    if (services_.showBanner)
        services_.showBanner(text, seconds);
}

// True while the action has not been cancelled and its account is still the active one. It reads
// members, so code resuming from a wait must first know that the controller still exists;
// liveCheck bundles both tests.
bool SummaryWorkspaceController::stillCurrent(const AccountDataLease& owner, const CancellationToken& token) const
{
    return !token.isCancelled() && services_.accountScope->isCurrent(owner);
}

// A request from an account that is no longer current is dropped silently. Copy and e-mail finish
// within this call. The other actions run on after it returns, so their lambdas hold copies of the
// payload and the owner instead of references to the arguments.
void SummaryWorkspaceController::handle(EditorDocumentAction action, const EditorDocumentExportPayload& exportPayload,
                                        const EditorDocumentExportPayload& fallbackExport, const QString& defaultEmailSubject,
                                        const AccountDataLease& owner)
{
    if (!services_.accountScope->isCurrent(owner))
        return;
    const EditorDocumentExportPayload payload = mergedExport(exportPayload, fallbackExport);
    switch (action) {
    case EditorDocumentAction::copy:
        if (services_.copyToPasteboard)
            services_.copyToPasteboard(payload);
        return;
    case EditorDocumentAction::email:
        composeEmailDraft(payload, defaultEmailSubject);
        return;
    case EditorDocumentAction::googleDocs:
        startAccountAction(owner, [this, payload, owner](CancellationToken token) { return pasteIntoGoogleDocs(payload, owner, token); });
        return;
    case EditorDocumentAction::notion:
        startAccountAction(owner, [this, payload, owner](CancellationToken token) { return sendToNotion(payload, owner, token); });
        return;
    case EditorDocumentAction::slack:
        startAccountAction(owner, [this, payload, owner](CancellationToken token) { return shareToSlack(payload, owner, token); });
        return;
    case EditorDocumentAction::calendar:
        startAccountAction(owner, [this, payload, owner](CancellationToken token) { return scheduleFollowUp(payload, owner, token); });
        return;
    }
}

// The content is copied before the link is opened because both banners tell the user to paste. The
// same copy serves when no link can be opened, and when the mail program drops part of the draft.
void SummaryWorkspaceController::composeEmailDraft(const EditorDocumentExportPayload& payload, const QString& defaultEmailSubject)
{
    // There is no compose-e-mail service on this desktop: the draft always goes through a mailto link.
    const QString subject = payload.title.isEmpty() ? defaultEmailSubject : payload.title;
    const QUrl link = mailtoDraftURL(subject, payload.normalizedPlainText());
    if (services_.copyToPasteboard)
        services_.copyToPasteboard(payload);
    if (!link.isValid() || !services_.openURL) {
        banner(QStringLiteral("Copied. Open your email app and paste."), 2.8);
        return;
    }
    services_.openURL(link);
    banner(QStringLiteral("Mail opened. Press Ctrl+V if needed."), 2.8);
}

// Runs one export as a detached task. Its token is filed in actionTasks_ under a fresh id before
// the task starts, so the export can be cancelled from outside, and the task removes its own entry
// when it ends. Several exports may run at once, each with its own id.
void SummaryWorkspaceController::startAccountAction(const AccountDataLease& owner, std::function<QCoro::Task<void>(CancellationToken)> operation)
{
    const QUuid id = QUuid::createUuid();
    const CancellationToken token;
    actionTasks_.insert(id, token);
    std::weak_ptr<bool> alive = alive_;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame and last as long as it does, whereas captures would live in the lambda
    // object, which is gone once this statement ends.
    startDetached(
        [](SummaryWorkspaceController* self, std::weak_ptr<bool> alive, QUuid id, CancellationToken token, AccountDataLease owner,
           std::function<QCoro::Task<void>(CancellationToken)> operation) -> QCoro::Task<void> {
            if (self->stillCurrent(owner, token))
                co_await operation(token);
            // The controller may have been destroyed while the operation waited, so self is
            // touched only after the shared flag shows that it is still there.
            const auto lock = alive.lock();
            if (lock && *lock)
                self->actionTasks_.remove(id);
        }(this, alive, id, token, owner, std::move(operation)),
        QStringLiteral("summary_workspace_export"));
}

// Does nothing when no paste service is bound. The parameters are taken by value because the
// coroutine outlives the call that started it.
QCoro::Task<void> SummaryWorkspaceController::pasteIntoGoogleDocs(EditorDocumentExportPayload payload, AccountDataLease owner,
                                                                  CancellationToken token)
{
    const QUrl address = googleDocsNewDocumentURL();
    if (!address.isValid() || !services_.openAndPaste)
        co_return;
    banner(QStringLiteral("Opening Google Docs and pasting..."), 2.8);
    std::weak_ptr<bool> alive = alive_;
    const BrowserAutoPasteResult result = co_await services_.openAndPaste(address, payload, token);
    // The order of the tests matters: stillCurrent reads the controller's members, so it may run
    // only after the flag has confirmed that the controller exists.
    const auto lock = alive.lock();
    if (!lock || !*lock || !stillCurrent(owner, token))
        co_return;
    // Every outcome other than success is reported as an opened page with the content on the
    // clipboard, leaving the paste to the user.
    banner(result.kind == BrowserAutoPasteResult::Kind::success ? QStringLiteral("Google Docs opened and pasted. Press Ctrl+V if needed.")
                                                                : QStringLiteral("Google Docs opened. Content copied. Press Ctrl+V to paste."),
           3.4);
}

// Turns the connectors' callback into a value that can be awaited. The sentence is meant for a
// banner and does not tell whether the connection succeeded, so callers read the provider's state
// afterwards. They also make sure beforehand that connectors is set.
QCoro::Task<QString> SummaryWorkspaceController::connectProvider(AssistantConnectorProvider provider)
{
    SharedPromise<QString> said;
    services_.connectors->connectProvider(provider, [said](QString sentence) mutable { said.resolve(std::move(sentence)); });
    co_return co_await said.wait();
}

// Shows an alert on behalf of one account. A default answer is returned when the action is no
// longer current before the alert opens, when no alert service is bound, or when the controller or
// account changed while the alert was open, so a press made after an account change is never
// passed on.
QCoro::Task<SummaryWorkspaceAlertAnswer> SummaryWorkspaceController::runAccountAlert(SummaryWorkspaceAlert alert, AccountDataLease owner,
                                                                                      CancellationToken token)
{
    if (!stillCurrent(owner, token) || !services_.runAlert)
        co_return SummaryWorkspaceAlertAnswer{};
    // A child token ties the alert to the export, so cancelling the export closes it too. Keeping
    // it in activeAccountAlert_ lets the open alert be closed by itself, without going through the
    // export's own token.
    const CancellationToken alertToken = token.child();
    activeAccountAlert_ = alertToken;
    std::weak_ptr<bool> alive = alive_;
    const SummaryWorkspaceAlertAnswer answer = co_await services_.runAlert(std::move(alert), alertToken);
    const auto lock = alive.lock();
    if (!lock || !*lock)
        co_return SummaryWorkspaceAlertAnswer{};
    // The member is cleared only after the alive check above, since writing to it would otherwise
    // touch a destroyed controller.
    activeAccountAlert_.reset();
    co_return stillCurrent(owner, token) ? answer : SummaryWorkspaceAlertAnswer{};
}

// Returns true only when the provider is connected. A connected provider passes without any
// question; otherwise the user is asked once, the connection is attempted, and the state is read
// again. A refusal, a cancelled export or an account change gives false.
QCoro::Task<bool> SummaryWorkspaceController::ensureProviderReady(AssistantConnectorProvider provider, AccountDataLease owner,
                                                                  CancellationToken token)
{
    const QString name = AssistantConnectorProviders::displayName(provider);
    if (!stillCurrent(owner, token) || !services_.connectors)
        co_return false;
    const AssistantConnectorState state = services_.connectors->state(provider);
    if (state.isConnected())
        co_return true;
    // Where no connector can be connected at all, asking the user to connect would lead nowhere.
    if (!services_.connectors->canConnect()) {
        std::weak_ptr<bool> alive = alive_;
        // The attempt is made here only for its sentence, which explains to the user why the
        // provider cannot be used; the answer is false whatever it says.
        const QString sentence = co_await connectProvider(provider);
        const auto lock = alive.lock();
        if (lock && *lock && stillCurrent(owner, token))
            banner(sentence, 4);
        co_return false;
    }
    const QString verb = state.needsReauth ? QStringLiteral("Reconnect") : QStringLiteral("Connect");
    std::weak_ptr<bool> alive = alive_;
    // Made before the wait: GCC destroys a braced temporary inside an awaited call twice.
    SummaryWorkspaceAlert alert{verb + QLatin1Char(' ') + name, connectPrompt(provider, state.needsReauth), {verb, QStringLiteral("Cancel")}};
    const SummaryWorkspaceAlertAnswer answer = co_await runAccountAlert(std::move(alert), owner, token);
    // Button 0 is the first in the alert's list, here Connect or Reconnect. Any other index ends
    // the export without a message.
    if (answer.button != 0)
        co_return false;
    banner(QStringLiteral("Opening ") + name + QLatin1Char(' ') + verb.toLower() + QStringLiteral("..."), 2.8);
    const QString sentence = co_await connectProvider(provider);
    const auto lock = alive.lock();
    if (!lock || !*lock || !stillCurrent(owner, token))
        co_return false;
    banner(sentence, 4);
    // Asks for the state again, because the user may have abandoned the sign-in and the sentence
    // alone would not show it.
    co_return services_.connectors->state(provider).isConnected();
}

namespace {

// Takes the place of a delivery call that has no binding. The gap is logged, and the user sees the
// message in the same banner as any other delivery result.
ConnectorDeliveryResult notAvailableInThisBuild(AssistantConnectorProvider provider)
{
    // A connector call the application did not bind.
    logUnbound(QStringLiteral("summary workspace connector call"));
    return ConnectorDeliveryResult{ConnectorDeliveryResult::Kind::unavailable,
                                   AssistantConnectorProviders::displayName(provider) + QStringLiteral(" could not be reached.")};
}

// The lead must come without closing punctuation and the alternative must be a full sentence: lead
// "Choose where Ploxen should send" and title "Plan" give: Choose where Ploxen should send "Plan".
QString quotedTitleSentence(const QString& lead, const QString& title, const QString& otherwise)
{
    return title.isEmpty() ? otherwise : lead + QStringLiteral(" \"") + title + QStringLiteral("\".");
}

// Keeps the order and number of the options, duplicates included, because the index the user
// selects is applied to the options themselves.
QStringList optionTitles(const QList<ConnectorPickerOption>& options)
{
    QStringList titles;
    for (const ConnectorPickerOption& option : options)
        titles << option.title;
    return titles;
}

}  // namespace

// Builds a test that can be called even after the controller is gone: it holds only a weak pointer
// to the flag and reads members once that flag is confirmed. Coroutines create it before their
// first wait and call it after later ones, before touching the controller again.
std::function<bool()> SummaryWorkspaceController::liveCheck(AccountDataLease owner, CancellationToken token) const
{
    return [this, alive = std::weak_ptr<bool>(alive_), owner, token] {
        const auto lock = alive.lock();
        return lock && *lock && stillCurrent(owner, token);
    };
}

// The stored states are reloaded first so that ensureProviderReady does not decide on an outdated
// one. Without connectors the reload is skipped and ensureProviderReady answers false.
QCoro::Task<bool> SummaryWorkspaceController::connectorReady(AssistantConnectorProvider provider, AccountDataLease owner, CancellationToken token)
{
    if (services_.connectors)
        services_.connectors->refreshStatesFromStorage();
    co_return co_await ensureProviderReady(provider, owner, token);
}

QCoro::Task<ConnectorDeliveryResult> SummaryWorkspaceController::deliverNote(ConnectorNotePayload note, QString destination)
{
    if (!services_.connectorCalls.deliverNote)
        co_return notAvailableInThisBuild(AssistantConnectorProvider::notion);
    co_return co_await services_.connectorCalls.deliverNote(std::move(note), std::move(destination));
}

QCoro::Task<ConnectorDeliveryResult> SummaryWorkspaceController::sendSlackMessage(QString channel, QString text, std::optional<QString> threadTs)
{
    if (!services_.connectorCalls.sendSlackMessage)
        co_return notAvailableInThisBuild(AssistantConnectorProvider::slack);
    co_return co_await services_.connectorCalls.sendSlackMessage(std::move(channel), std::move(text), std::move(threadTs));
}

// One call serves both calendars, so the provider is passed along, and it also names the right
// calendar in the message when the call is not bound.
QCoro::Task<ConnectorDeliveryResult> SummaryWorkspaceController::deliverCalendarEvent(AssistantConnectorProvider provider,
                                                                                      ConnectorCalendarEventPayload event)
{
    if (!services_.connectorCalls.deliverCalendarEvent)
        co_return notAvailableInThisBuild(provider);
    co_return co_await services_.connectorCalls.deliverCalendarEvent(provider, std::move(event));
}

// The picker step shared by Notion and Slack. It returns nothing when the user cancels, the
// account changes or no value is given, and only the last case shows a banner. Callers therefore
// stop on an empty result without a message of their own.
QCoro::Task<std::optional<SummaryWorkspaceController::ConnectorTarget>> SummaryWorkspaceController::askForTarget(
    SummaryWorkspaceAlert alert, std::optional<QList<ConnectorPickerOption>> found, ConnectorTargetTexts texts, AccountDataLease owner,
    CancellationToken token)
{
    // Created before the wait because liveCheck is itself a member and reads alive_, which may no
    // longer be there afterwards.
    const std::function<bool()> current = liveCheck(owner, token);
    // A failed lookup and one that found nothing are treated alike: the list is empty and the
    // placeholder invites the user to type a value.
    const QList<ConnectorPickerOption> options = found.value_or(QList<ConnectorPickerOption>{});
    alert.choices = optionTitles(options);
    alert.placeholder = options.isEmpty() ? texts.placeholderWithoutOptions : texts.placeholderWithOptions;
    const SummaryWorkspaceAlertAnswer answer = co_await runAccountAlert(std::move(alert), owner, token);
    if (answer.button != 0 || !current())
        co_return std::nullopt;
    const QString value = connectorPickerSubmittedValue(options, answer.selectedIndex, answer.typedText);
    if (value.isEmpty()) {
        banner(texts.leftEmpty, 3.2);
        co_return std::nullopt;
    }
    co_return ConnectorTarget{value, answer.threadText};
}

QCoro::Task<void> SummaryWorkspaceController::sendToNotion(EditorDocumentExportPayload payload, AccountDataLease owner, CancellationToken token)
{
    // Checked before any connection prompt, so nobody is asked to connect for an empty document.
    // Only the body is tested, since the note's title always has a fallback.
    const ConnectorNotePayload note = connectorNotePayload(payload);
    if (note.body.isEmpty()) {
        banner(QStringLiteral("Nothing to send to Notion."), 2.8);
        co_return;
    }
    const std::function<bool()> current = liveCheck(owner, token);
    if (!co_await connectorReady(AssistantConnectorProvider::notion, owner, token) || !current())
        co_return;
    // The document's own title is used here, not the note's, so that the fallback "Ploxen Summary"
    // is neither searched for nor quoted in the alert.
    const QString title = payload.title.trimmed();
    // Stays without a value when no search is bound; the alert still opens and takes a typed
    // destination.
    std::optional<QList<ConnectorPickerOption>> found;
    if (services_.connectorCalls.searchNotionDestinations)
        found = co_await services_.connectorCalls.searchNotionDestinations(title, 8);
    if (!current())
        co_return;
    SummaryWorkspaceAlert alert{QStringLiteral("Create Notion page"),
                                quotedTitleSentence(QStringLiteral("Choose where Ploxen should create"), title,
                                                    QStringLiteral("Choose where Ploxen should create this page.")),
                                {QStringLiteral("Create Page"), QStringLiteral("Cancel")}};
    alert.accessory = SummaryWorkspaceAlertAccessory::destination;
    const ConnectorTargetTexts texts{QStringLiteral("Choose or type a destination"), QStringLiteral("Page or database name"),
                                     QStringLiteral("Choose a Notion destination before creating the page.")};
    const std::optional<ConnectorTarget> target = co_await askForTarget(std::move(alert), std::move(found), texts, owner, token);
    if (!target)
        co_return;
    const QString destination = target->value;
    banner(QStringLiteral("Creating Notion page..."), 2.8);
    // The delivery receives no token, so an account change from here on does not stop it through
    // this code; it only keeps the result's banner from being shown.
    const ConnectorDeliveryResult result = co_await deliverNote(note, destination);
    if (current())
        banner(result.message, 3.8);
}

QCoro::Task<void> SummaryWorkspaceController::shareToSlack(EditorDocumentExportPayload payload, AccountDataLease owner, CancellationToken token)
{
    // Unlike the Notion export, a document with a title and no body can still be sent, as the
    // title alone makes a message.
    const QString message = connectorSlackMessage(payload);
    if (message.isEmpty()) {
        banner(QStringLiteral("Nothing to share to Slack."), 2.8);
        co_return;
    }
    const std::function<bool()> current = liveCheck(owner, token);
    if (!co_await connectorReady(AssistantConnectorProvider::slack, owner, token) || !current())
        co_return;
    std::optional<QList<ConnectorPickerOption>> found;
    if (services_.connectorCalls.listSlackChannels)
        found = co_await services_.connectorCalls.listSlackChannels(30);
    if (!current())
        co_return;
    SummaryWorkspaceAlert alert{QStringLiteral("Send Slack message"),
                                quotedTitleSentence(QStringLiteral("Choose where Ploxen should send"), payload.title.trimmed(),
                                                    QStringLiteral("Choose where Ploxen should send this summary.")),
                                {QStringLiteral("Send Message"), QStringLiteral("Cancel")}};
    alert.accessory = SummaryWorkspaceAlertAccessory::slackTarget;
    const ConnectorTargetTexts texts{QStringLiteral("Choose or type a channel"), QStringLiteral("#channel or channel ID"),
                                     QStringLiteral("Choose a Slack channel before sending.")};
    const std::optional<ConnectorTarget> target = co_await askForTarget(std::move(alert), std::move(found), texts, owner, token);
    if (!target)
        co_return;
    const QString channel = target->value;
    // A blank thread field means a new message in the channel, so it is passed as no thread
    // instead of an empty one.
    const QString typedThread = target->threadText.trimmed();
    // Made before the wait: GCC destroys a temporary inside an awaited call twice.
    const std::optional<QString> thread = typedThread.isEmpty() ? std::nullopt : std::optional<QString>(typedThread);
    banner(QStringLiteral("Sending Slack message..."), 2.8);
    const ConnectorDeliveryResult result = co_await sendSlackMessage(channel, message, thread);
    if (current())
        banner(result.message, 3.8);
}

// Does not use connectorReady, because either calendar will do and the user may have to choose
// one. The steps are connect if needed, choose a calendar if both are connected, confirm the
// event, then deliver it. An empty document is allowed and gives an event without notes.
QCoro::Task<void> SummaryWorkspaceController::scheduleFollowUp(EditorDocumentExportPayload payload, AccountDataLease owner, CancellationToken token)
{
    if (!services_.connectors)
        co_return;
    services_.connectors->refreshStatesFromStorage();
    // Google comes before Outlook in the result, and that order decides the default calendar and
    // the order of the names in the picker.
    const auto connectedCalendars = [this] {
        QList<AssistantConnectorProvider> connected;
        for (const AssistantConnectorProvider provider : {AssistantConnectorProvider::googleCalendar, AssistantConnectorProvider::outlookCalendar}) {
            if (services_.connectors->state(provider).isConnected())
                connected << provider;
        }
        return connected;
    };
    const std::function<bool()> current = liveCheck(owner, token);
    QList<AssistantConnectorProvider> connected = connectedCalendars();
    if (connected.isEmpty()) {
        // When nothing can be connected no question is asked, and this preset provider serves only
        // to obtain the sentence for the banner.
        AssistantConnectorProvider chosen = AssistantConnectorProvider::googleCalendar;
        if (services_.connectors->canConnect()) {
            SummaryWorkspaceAlert alert{QStringLiteral("Connect calendar"),
                                        QStringLiteral("Connect Google Calendar or Outlook Calendar before Ploxen schedules a follow-up."),
                                        {QStringLiteral("Connect Google Calendar"), QStringLiteral("Connect Outlook Calendar"), QStringLiteral("Cancel")}};
            const SummaryWorkspaceAlertAnswer answer = co_await runAccountAlert(std::move(alert), owner, token);
            // This alert has two accepting buttons, 0 for Google and 1 for Outlook, so the usual
            // test against 0 alone would reject the second.
            if (answer.button != 0 && answer.button != 1)
                co_return;
            chosen = answer.button == 0 ? AssistantConnectorProvider::googleCalendar : AssistantConnectorProvider::outlookCalendar;
            banner(QStringLiteral("Opening ") + AssistantConnectorProviders::displayName(chosen) + QStringLiteral(" connect..."), 2.8);
        }
        const QString sentence = co_await connectProvider(chosen);
        if (!current())
            co_return;
        banner(sentence, 4);
        // This build's manager connects nothing: its sentence says so, and nothing more is asked.
        if (!services_.connectors->canConnect())
            co_return;
        // Both calendars are read again, not just the chosen one, and an empty list means that the
        // attempt did not lead to a connection.
        connected = connectedCalendars();
        if (connected.isEmpty()) {
            banner(QStringLiteral("Connect Google Calendar or Outlook Calendar before scheduling."), 3.4);
            co_return;
        }
    }
    AssistantConnectorProvider provider = connected.first();
    if (connected.size() > 1) {
        QStringList names;
        for (const AssistantConnectorProvider each : connected)
            names << AssistantConnectorProviders::displayName(each);
        SummaryWorkspaceAlert alert{QStringLiteral("Choose calendar"), QStringLiteral("Ploxen found more than one connected calendar."),
                                    {QStringLiteral("Continue"), QStringLiteral("Cancel")}};
        alert.accessory = SummaryWorkspaceAlertAccessory::calendarProvider;
        alert.choices = names;
        const SummaryWorkspaceAlertAnswer answer = co_await runAccountAlert(std::move(alert), owner, token);
        if (answer.button != 0 || !current())
            co_return;
        // The names were listed in the order of connected, so the index fits both lists. An index
        // outside the list, such as -1, falls back to the first calendar.
        provider = connected.value(answer.selectedIndex, connected.first());
    }
    // Proposes a start one hour from now: at 14:20 the alert shows 15:20.
    const QDateTime proposedStart = services_.now().addSecs(3600);
    SummaryWorkspaceAlert alert{QStringLiteral("Schedule follow-up"), QStringLiteral("Confirm the event before Ploxen creates it."),
                                {QStringLiteral("Create Event"), QStringLiteral("Cancel")}};
    alert.accessory = SummaryWorkspaceAlertAccessory::followUp;
    // Only the title of this payload is used, so the start and the 30 minutes have no effect here;
    // the event to be sent is built after the user confirms.
    alert.proposedTitle = connectorCalendarPayload(payload, proposedStart, 30).title;
    alert.proposedStart = proposedStart;
    alert.durations = followUpDurations();
    // Index 1 in followUpDurations is "30 minutes", which matches the fallback used when the
    // answer is read.
    alert.selectedDuration = 1;
    const SummaryWorkspaceAlertAnswer answer = co_await runAccountAlert(std::move(alert), owner, token);
    if (answer.button != 0 || !current())
        co_return;
    const QString title = answer.titleText.trimmed();
    if (title.isEmpty()) {
        banner(QStringLiteral("Add an event title before creating it."), 3.2);
        co_return;
    }
    // Goes from index to text to number: index 4 is "90 minutes" and gives 90. An index outside
    // the list gives 30.
    const int minutes = followUpMinutes(followUpDurations().value(answer.selectedDuration, QStringLiteral("30 minutes")));
    // An answer without a valid start keeps the proposed time. The notes still come from the
    // document, while the title built here is replaced below by the one the user confirmed.
    ConnectorCalendarEventPayload event = connectorCalendarPayload(payload, answer.start.isValid() ? answer.start : proposedStart, minutes);
    event.title = title;
    banner(QStringLiteral("Creating calendar event..."), 2.8);
    const ConnectorDeliveryResult result = co_await deliverCalendarEvent(provider, std::move(event));
    if (current())
        banner(result.message, 3.8);
}

}  // namespace ploxen
