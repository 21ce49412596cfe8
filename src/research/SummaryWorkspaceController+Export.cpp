// The export buttons of a workspace document: copy, an e-mail draft, a new Google Docs document
// with the content pasted in, and the Notion, Slack and calendar connectors. Every step belongs to
// the account that owned the document: an account change cancels the running exports and closes
// their alert, and each step checks the owner again after every wait.

#include "research/SummaryWorkspaceController.h"

#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/SharedPromise.h"

#include <QPointer>

namespace ploxen {

namespace {

const QByteArray mailtoHeaderSafe = QByteArrayLiteral("-._~!$'()*,;:@/?");

QString nonEmptyOr(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

}  // namespace

QString SummaryWorkspaceController::connectorBodyText(const EditorDocumentExportPayload& payload)
{
    const QString markdown = payload.markdownText.value_or(QString()).trimmed();
    return (markdown.isEmpty() ? payload.normalizedPlainText() : markdown).trimmed();
}

QString SummaryWorkspaceController::connectorNoteTitle(const EditorDocumentExportPayload& payload)
{
    return nonEmptyOr(payload.title.trimmed(), QStringLiteral("Tuskel Summary"));
}

QString SummaryWorkspaceController::connectorSlackMessage(const EditorDocumentExportPayload& payload)
{
    const QString title = payload.title.trimmed();
    const QString body = connectorBodyText(payload);
    if (!title.isEmpty() && !body.isEmpty())
        return QStringLiteral("*") + title + QStringLiteral("*\n\n") + body;
    return body.isEmpty() ? title : body;
}

QString SummaryWorkspaceController::connectorCalendarTitle(const EditorDocumentExportPayload& payload)
{
    const QString title = payload.title.trimmed();
    return title.isEmpty() ? QStringLiteral("Tuskel follow-up") : QStringLiteral("Follow-up: ") + title;
}

int SummaryWorkspaceController::clampedEventMinutes(int durationMinutes) { return std::clamp(durationMinutes, 15, 180); }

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
    return QUrl::fromEncoded(QByteArrayLiteral("mailto:?") + query, QUrl::StrictMode);
}

QUrl SummaryWorkspaceController::googleDocsNewDocumentURL() { return QUrl(QStringLiteral("https://docs.google.com/document/create")); }

void SummaryWorkspaceController::banner(const QString& text, double seconds) const
{
    if (services_.showBanner)
        services_.showBanner(text, seconds);
}

bool SummaryWorkspaceController::stillCurrent(const AccountDataLease& owner, const CancellationToken& token) const
{
    return !token.isCancelled() && services_.accountScope->isCurrent(owner);
}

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
        startAccountAction(owner, [this, payload, owner](CancellationToken token) {
            return sendThroughConnector(AssistantConnectorProvider::notion, QStringLiteral("Nothing to send to Notion."),
                                        connectorBodyText(payload).isEmpty(), owner, token);
        });
        return;
    case EditorDocumentAction::slack:
        startAccountAction(owner, [this, payload, owner](CancellationToken token) {
            return sendThroughConnector(AssistantConnectorProvider::slack, QStringLiteral("Nothing to share to Slack."),
                                        connectorSlackMessage(payload).isEmpty(), owner, token);
        });
        return;
    case EditorDocumentAction::calendar:
        startAccountAction(owner, [this, owner](CancellationToken token) { return scheduleFollowUp(owner, token); });
        return;
    }
}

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

void SummaryWorkspaceController::startAccountAction(const AccountDataLease& owner, std::function<QCoro::Task<void>(CancellationToken)> operation)
{
    const QUuid id = QUuid::createUuid();
    const CancellationToken token;
    actionTasks_.insert(id, token);
    std::weak_ptr<bool> alive = alive_;
    startDetached(
        [](SummaryWorkspaceController* self, std::weak_ptr<bool> alive, QUuid id, CancellationToken token, AccountDataLease owner,
           std::function<QCoro::Task<void>(CancellationToken)> operation) -> QCoro::Task<void> {
            if (self->stillCurrent(owner, token))
                co_await operation(token);
            const auto lock = alive.lock();
            if (lock && *lock)
                self->actionTasks_.remove(id);
        }(this, alive, id, token, owner, std::move(operation)),
        QStringLiteral("summary_workspace_export"));
}

QCoro::Task<void> SummaryWorkspaceController::pasteIntoGoogleDocs(EditorDocumentExportPayload payload, AccountDataLease owner,
                                                                  CancellationToken token)
{
    const QUrl address = googleDocsNewDocumentURL();
    if (!address.isValid() || !services_.openAndPaste)
        co_return;
    banner(QStringLiteral("Opening Google Docs and pasting..."), 2.8);
    std::weak_ptr<bool> alive = alive_;
    const BrowserAutoPasteResult result = co_await services_.openAndPaste(address, payload, token);
    const auto lock = alive.lock();
    if (!lock || !*lock || !stillCurrent(owner, token))
        co_return;
    banner(result.kind == BrowserAutoPasteResult::Kind::success ? QStringLiteral("Google Docs opened and pasted. Press Ctrl+V if needed.")
                                                                : QStringLiteral("Google Docs opened. Content copied. Press Ctrl+V to paste."),
           3.4);
}

QCoro::Task<QString> SummaryWorkspaceController::connectProvider(AssistantConnectorProvider provider)
{
    SharedPromise<QString> said;
    services_.connectors->connectProvider(provider, [said](QString sentence) mutable { said.resolve(std::move(sentence)); });
    co_return co_await said.wait();
}

QCoro::Task<int> SummaryWorkspaceController::runAccountAlert(SummaryWorkspaceAlert alert, AccountDataLease owner, CancellationToken token)
{
    if (!stillCurrent(owner, token) || !services_.runAlert)
        co_return -1;
    const CancellationToken alertToken = token.child();
    activeAccountAlert_ = alertToken;
    std::weak_ptr<bool> alive = alive_;
    const int pressed = co_await services_.runAlert(std::move(alert), alertToken);
    const auto lock = alive.lock();
    if (!lock || !*lock)
        co_return -1;
    activeAccountAlert_.reset();
    co_return stillCurrent(owner, token) ? pressed : -1;
}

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
        const QString sentence = co_await connectProvider(provider);
        const auto lock = alive.lock();
        if (lock && *lock && stillCurrent(owner, token))
            banner(sentence, 4);
        co_return false;
    }
    const QString verb = state.needsReauth ? QStringLiteral("Reconnect") : QStringLiteral("Connect");
    std::weak_ptr<bool> alive = alive_;
    // Made before the wait: GCC destroys a braced temporary inside an awaited call twice.
    SummaryWorkspaceAlert alert{verb + QLatin1Char(' ') + name, verb + QLatin1Char(' ') + name + QStringLiteral(" to continue."),
                                {verb, QStringLiteral("Cancel")}};
    const int pressed = co_await runAccountAlert(std::move(alert), owner, token);
    if (pressed != 0)
        co_return false;
    banner(QStringLiteral("Opening ") + name + QLatin1Char(' ') + verb.toLower() + QStringLiteral("..."), 2.8);
    const QString sentence = co_await connectProvider(provider);
    const auto lock = alive.lock();
    if (!lock || !*lock || !stillCurrent(owner, token))
        co_return false;
    banner(sentence, 4);
    co_return services_.connectors->state(provider).isConnected();
}

QCoro::Task<void> SummaryWorkspaceController::sendThroughConnector(AssistantConnectorProvider provider, QString nothingToSend, bool empty,
                                                                   AccountDataLease owner, CancellationToken token)
{
    if (empty) {
        banner(nothingToSend, 2.8);
        co_return;
    }
    if (services_.connectors)
        services_.connectors->refreshStatesFromStorage();
    std::weak_ptr<bool> alive = alive_;
    const bool ready = co_await ensureProviderReady(provider, owner, token);
    const auto lock = alive.lock();
    if (!ready || !lock || !*lock || !stillCurrent(owner, token))
        co_return;
    // The connectors answer state and connection only so far: nothing can be delivered through them.
    banner(AssistantConnectorProviders::displayName(provider) + QStringLiteral(" connections are not available in this build."), 3.8);
}

QCoro::Task<void> SummaryWorkspaceController::scheduleFollowUp(AccountDataLease owner, CancellationToken token)
{
    if (!services_.connectors)
        co_return;
    services_.connectors->refreshStatesFromStorage();
    QList<AssistantConnectorProvider> connected;
    for (const AssistantConnectorProvider provider : {AssistantConnectorProvider::googleCalendar, AssistantConnectorProvider::outlookCalendar}) {
        if (services_.connectors->state(provider).isConnected())
            connected << provider;
    }
    std::weak_ptr<bool> alive = alive_;
    if (connected.isEmpty()) {
        AssistantConnectorProvider chosen = AssistantConnectorProvider::googleCalendar;
        if (services_.connectors->canConnect()) {
            SummaryWorkspaceAlert alert{QStringLiteral("Connect calendar"),
                                        QStringLiteral("Connect Google Calendar or Outlook Calendar before Tuskel schedules a follow-up."),
                                        {QStringLiteral("Connect Google Calendar"), QStringLiteral("Connect Outlook Calendar"), QStringLiteral("Cancel")}};
            const int pressed = co_await runAccountAlert(std::move(alert), owner, token);
            if (pressed != 0 && pressed != 1)
                co_return;
            chosen = pressed == 0 ? AssistantConnectorProvider::googleCalendar : AssistantConnectorProvider::outlookCalendar;
            banner(QStringLiteral("Opening ") + AssistantConnectorProviders::displayName(chosen) + QStringLiteral(" connect..."), 2.8);
        }
        const QString sentence = co_await connectProvider(chosen);
        const auto lock = alive.lock();
        if (!lock || !*lock || !stillCurrent(owner, token))
            co_return;
        banner(sentence, 4);
        if (!services_.connectors->canConnect() || !services_.connectors->state(chosen).isConnected()) {
            if (services_.connectors->canConnect())
                banner(QStringLiteral("Connect Google Calendar or Outlook Calendar before scheduling."), 3.4);
            co_return;
        }
    }
    banner(QStringLiteral("Calendar connections are not available in this build."), 3.8);
}

}  // namespace ploxen
