#pragma once

// The one entry through which long-form content reaches the summary workspace: each show operation
// turns one kind of content (a research or screen summary, an assistant report, an article, a
// result list, a how-to guide, a factual answer) into a workspace document with its title, meta
// line, Markdown body, export buttons and sources, and hands it to the window with a fallback
// export, a default e-mail subject, the owning account and the handler of its buttons. Nothing is
// shown for nobody signed in, for an account that is no longer current, or for an empty body. An
// account change cancels every running export, closes an open alert and closes the window.
// Main thread only.

#include "assistant/ConnectorManager.h"
#include "delivery/BrowserAutoPasteService.h"
#include "platform/CancellationToken.h"
#include "platform/NotificationCenter.h"
#include "records/MeetingSession.h"
#include "research/ResearchRecords.h"
#include "research/ResearchSummaryDocument.h"
#include "research/SummaryWorkspaceSurface.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

enum class ResearchSummaryPanelPresentation { standard, assistantReport };

// A modal question of an export: message, informative text and its buttons, first one accepting.
struct SummaryWorkspaceAlert {
    QString message;
    QString informativeText;
    QStringList buttons;
};

class SummaryWorkspaceController final : public QObject {
    Q_OBJECT
public:
    struct Services {
        AccountDataScope* accountScope = nullptr;  // required
        SummaryWorkspaceSurface* window = nullptr;  // none: nothing is shown, and the log says so
        // Plain text and HTML onto the clipboard.
        std::function<void(const EditorDocumentExportPayload&)> copyToPasteboard;
        // Copies, opens the address and pastes into the new document when a browser shows it.
        std::function<QCoro::Task<BrowserAutoPasteResult>(QUrl, EditorDocumentExportPayload, CancellationToken)> openAndPaste;
        std::function<void(const QUrl&)> openURL;
        std::function<void(const QString& text, double seconds)> showBanner;
        ConnectorManager* connectors = nullptr;  // none: no connector can be used
        // The index of the button the user pressed, or -1 when the alert ended otherwise.
        std::function<QCoro::Task<int>(SummaryWorkspaceAlert, CancellationToken)> runAlert;
    };

    explicit SummaryWorkspaceController(Services services, QObject* parent = nullptr);
    ~SummaryWorkspaceController() override;

    std::optional<QUuid> show(const ResearchSummaryDocument& document, ResearchSummaryPanelPresentation presentation,
                              std::optional<AccountDataLease> owner = std::nullopt);
    std::optional<QUuid> showArticle(const QString& topic, const QString& article, const QList<PaperResult>& sources,
                                     std::optional<AccountDataLease> owner = std::nullopt);
    std::optional<QUuid> showResearchResults(const QString& topic, const QList<PaperResult>& results,
                                             std::optional<AccountDataLease> owner = std::nullopt);
    std::optional<QUuid> showHowToGuide(const QString& topic, const HowToGuide& guide, const QList<PaperResult>& results,
                                        std::optional<AccountDataLease> owner = std::nullopt);
    std::optional<QUuid> showFactualAnswer(const QString& topic, const FactualAnswer& answer,
                                           std::optional<AccountDataLease> owner = std::nullopt);
    // A meeting's summary or key points: its title, optional context line and Markdown, with the
    // meeting's date and length in the meta line when the meeting record is given.
    std::optional<QUuid> showMeetingSummary(const QString& title, const std::optional<QString>& contextLine, const QString& markdownText,
                                            const std::optional<MeetingSession>& session, std::optional<AccountDataLease> owner = std::nullopt);
    std::optional<QUuid> showMeetingKeyPoints(const QString& title, const std::optional<QString>& contextLine, const QString& markdownText,
                                              const std::optional<MeetingSession>& session,
                                              std::optional<AccountDataLease> owner = std::nullopt);
    void showPreview();
    void prewarm();
    void close();
    bool isAvailable() const { return services_.window != nullptr; }

    // Export of one document's button press; what the handler installed with each document runs.
    void handle(EditorDocumentAction action, const EditorDocumentExportPayload& exportPayload,
                const EditorDocumentExportPayload& fallbackExport, const QString& defaultEmailSubject, const AccountDataLease& owner);
    int runningActionCount() const { return int(actionTasks_.size()); }

    // The document builders, on their own.
    static const QList<EditorDocumentAction>& standardActions();
    static const QList<EditorDocumentAction>& meetingActions();
    static QString meetingMetaLine(const QString& kindLabel, const std::optional<QString>& contextLine,
                                   const std::optional<MeetingSession>& session);
    static SummaryWorkspaceDocumentKind inferResearchKind(const QString& title, ResearchSummaryPanelPresentation presentation);
    static QString researchMetaLine(const ResearchSummaryDocument& document, ResearchSummaryPanelPresentation presentation);
    static std::pair<QString, QString> splitArticleTitleAndBody(const QString& article, const QString& fallbackTopic);
    static QList<SummaryWorkspaceSource> paperSources(const QList<PaperResult>& results);
    static QString researchResultsMarkdown(const QString& topic, const QList<PaperResult>& results);
    static QString howToMarkdown(const QString& topic, const HowToGuide& guide, const QList<PaperResult>& results);
    static QList<SummaryWorkspaceSource> howToSources(const HowToGuide& guide, const QList<PaperResult>& results);
    static QString factualAnswerMarkdown(const FactualAnswer& answer);

    // The connector payloads, on their own.
    static QString connectorBodyText(const EditorDocumentExportPayload& payload);
    static QString connectorNoteTitle(const EditorDocumentExportPayload& payload);
    static QString connectorSlackMessage(const EditorDocumentExportPayload& payload);
    static QString connectorCalendarTitle(const EditorDocumentExportPayload& payload);
    static int clampedEventMinutes(int durationMinutes);
    // The merged export of the page's content over the document's own (see `handle`).
    static EditorDocumentExportPayload mergedExport(const EditorDocumentExportPayload& page, const EditorDocumentExportPayload& fallback);
    // The RFC 6068 link of a draft: only the subject and the body, each percent-encoded.
    static QUrl mailtoDraftURL(const QString& subject, const QString& body);
    static QUrl googleDocsNewDocumentURL();

private:
    std::optional<QUuid> showWorkspaceDocument(SummaryWorkspaceDocument document, const QString& defaultEmailSubject,
                                               std::optional<AccountDataLease> owner);
    std::optional<QUuid> showMeetingDocument(SummaryWorkspaceDocumentKind kind, const QString& label, const QString& title,
                                             const std::optional<QString>& contextLine, const QString& markdownText,
                                             const std::optional<MeetingSession>& session, std::optional<AccountDataLease> owner);
    void composeEmailDraft(const EditorDocumentExportPayload& payload, const QString& defaultEmailSubject);
    void startAccountAction(const AccountDataLease& owner, std::function<QCoro::Task<void>(CancellationToken)> operation);
    QCoro::Task<void> pasteIntoGoogleDocs(EditorDocumentExportPayload payload, AccountDataLease owner, CancellationToken token);
    QCoro::Task<void> sendThroughConnector(AssistantConnectorProvider provider, QString nothingToSend, bool empty, AccountDataLease owner,
                                           CancellationToken token);
    QCoro::Task<void> scheduleFollowUp(AccountDataLease owner, CancellationToken token);
    QCoro::Task<bool> ensureProviderReady(AssistantConnectorProvider provider, AccountDataLease owner, CancellationToken token);
    QCoro::Task<QString> connectProvider(AssistantConnectorProvider provider);
    QCoro::Task<int> runAccountAlert(SummaryWorkspaceAlert alert, AccountDataLease owner, CancellationToken token);
    bool stillCurrent(const AccountDataLease& owner, const CancellationToken& token) const;
    void banner(const QString& text, double seconds) const;
    void onAccountChanged();

    Services services_;
    QHash<QUuid, CancellationToken> actionTasks_;
    std::optional<CancellationToken> activeAccountAlert_;
    NotificationCenter::Token accountObserver_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
