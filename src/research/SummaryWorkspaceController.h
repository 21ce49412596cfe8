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
#include "records/ConnectorDelivery.h"
#include "records/MeetingSession.h"
#include "research/ResearchRecords.h"
#include "research/ResearchSummaryDocument.h"
#include "research/SummaryWorkspaceSurface.h"

#include <QDateTime>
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

// What an export question asks for besides a button: a destination typed or picked (Notion), a
// channel and a thread (Slack), one of the connected calendars, or an event's title, start and
// length.
enum class SummaryWorkspaceAlertAccessory { none, destination, slackTarget, calendarProvider, followUp };

// A modal question of an export: message, informative text and its buttons, first one accepting.
struct SummaryWorkspaceAlert {
    QString message;
    QString informativeText;
    QStringList buttons;
    SummaryWorkspaceAlertAccessory accessory = SummaryWorkspaceAlertAccessory::none;
    // destination and slackTarget: the picker's titles and its placeholder; calendarProvider: the names.
    QStringList choices;
    QString placeholder;
    // followUp: the proposed title and start, the length choices and the one selected.
    QString proposedTitle;
    QDateTime proposedStart;
    QStringList durations;
    int selectedDuration = -1;
};

// What the user left in a question when pressing a button (`button` -1: none pressed).
struct SummaryWorkspaceAlertAnswer {
    int button = -1;
    int selectedIndex = -1;  // in `choices`, -1 for none
    QString typedText;       // the picker's text
    QString threadText;
    QString titleText;
    QDateTime start;
    int selectedDuration = -1;  // in `durations`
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
        // The connectors' searches and deliveries; one not given is an unbound call: it logs so,
        // and answers that its connector could not be reached.
        struct ConnectorCalls {
            // The options, or none when they could not be listed.
            std::function<QCoro::Task<std::optional<QList<ConnectorPickerOption>>>(QString query, int limit)> searchNotionDestinations;
            std::function<QCoro::Task<std::optional<QList<ConnectorPickerOption>>>(int limit)> listSlackChannels;
            std::function<QCoro::Task<ConnectorDeliveryResult>(ConnectorNotePayload note, QString destination)> deliverNote;
            std::function<QCoro::Task<ConnectorDeliveryResult>(QString channel, QString text, std::optional<QString> threadTs)> sendSlackMessage;
            std::function<QCoro::Task<ConnectorDeliveryResult>(AssistantConnectorProvider provider, ConnectorCalendarEventPayload event)>
                deliverCalendarEvent;
        } connectorCalls;
        // The user's answer; button -1 when the alert ended otherwise.
        std::function<QCoro::Task<SummaryWorkspaceAlertAnswer>(SummaryWorkspaceAlert, CancellationToken)> runAlert;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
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
    // The selected text translated, summarised or rewritten: titled by `topic` ("Translation —
    // German"), its meta line saying what it is ("Translation of the selected text"), the text as
    // its body.
    std::optional<QUuid> showTransformedSelection(const QString& topic, const QString& text, const QString& kind,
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
    // Shows an earlier document of the workspace again; false when it is gone (or no window).
    bool reopenDocument(const QUuid& id);
    bool isAvailable() const { return services_.window != nullptr; }

    // Export of one document's button press; what the handler installed with each document runs.
    void handle(EditorDocumentAction action, const EditorDocumentExportPayload& exportPayload,
                const EditorDocumentExportPayload& fallbackExport, const QString& defaultEmailSubject, const AccountDataLease& owner);
    int runningActionCount() const { return int(actionTasks_.size()); }

    // The document builders, on their own.
    static const QList<EditorDocumentAction>& standardActions();
    static const QList<EditorDocumentAction>& meetingActions();
    // A meeting document's Markdown without its "# title" line and its "_context_" line.
    static QString withoutMeetingHead(const QString& markdownText, const QString& title, const std::optional<QString>& contextLine);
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
    static ConnectorNotePayload connectorNotePayload(const EditorDocumentExportPayload& payload);
    static ConnectorCalendarEventPayload connectorCalendarPayload(const EditorDocumentExportPayload& payload, const QDateTime& start,
                                                                  int durationMinutes);
    // The picked option's value when the index is one of the options, else the typed text trimmed.
    static QString connectorPickerSubmittedValue(const QList<ConnectorPickerOption>& options, int selectedIndex, const QString& typedValue);
    // The length of a duration choice ("45 minutes"): its first word's number, 30 when there is none.
    static int followUpMinutes(const QString& durationTitle);
    static const QStringList& followUpDurations();
    // The connector manager's prompt: why the provider must be connected first.
    static QString connectPrompt(AssistantConnectorProvider provider, bool needsReauth);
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
    // A destination or channel question: its options (none when they could not be listed), and
    // what the user submitted; nothing when declined or left empty (which a banner then says).
    struct ConnectorTargetTexts {
        QString placeholderWithOptions;
        QString placeholderWithoutOptions;
        QString leftEmpty;
    };
    struct ConnectorTarget {
        QString value;
        QString threadText;
    };
    QCoro::Task<std::optional<ConnectorTarget>> askForTarget(SummaryWorkspaceAlert alert, std::optional<QList<ConnectorPickerOption>> found,
                                                             ConnectorTargetTexts texts, AccountDataLease owner, CancellationToken token);
    QCoro::Task<void> sendToNotion(EditorDocumentExportPayload payload, AccountDataLease owner, CancellationToken token);
    QCoro::Task<void> shareToSlack(EditorDocumentExportPayload payload, AccountDataLease owner, CancellationToken token);
    QCoro::Task<void> scheduleFollowUp(EditorDocumentExportPayload payload, AccountDataLease owner, CancellationToken token);
    // Whether this controller still exists and the owner and the task are still current.
    std::function<bool()> liveCheck(AccountDataLease owner, CancellationToken token) const;
    // The states read again, then the provider connected if it is not (asking the user first).
    QCoro::Task<bool> connectorReady(AssistantConnectorProvider provider, AccountDataLease owner, CancellationToken token);
    QCoro::Task<bool> ensureProviderReady(AssistantConnectorProvider provider, AccountDataLease owner, CancellationToken token);
    QCoro::Task<QString> connectProvider(AssistantConnectorProvider provider);
    QCoro::Task<SummaryWorkspaceAlertAnswer> runAccountAlert(SummaryWorkspaceAlert alert, AccountDataLease owner, CancellationToken token);
    // The delivery's result; this build's sentence where the call is not given.
    QCoro::Task<ConnectorDeliveryResult> deliverNote(ConnectorNotePayload note, QString destination);
    QCoro::Task<ConnectorDeliveryResult> sendSlackMessage(QString channel, QString text, std::optional<QString> threadTs);
    QCoro::Task<ConnectorDeliveryResult> deliverCalendarEvent(AssistantConnectorProvider provider, ConnectorCalendarEventPayload event);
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
