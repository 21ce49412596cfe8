#pragma once

// The meeting screen (MeetingRecordingView.qml) of one host, the meetings section of the main
// window or the floating meeting window: the page's own state (the insights panel shown, its tab,
// the connector sheet) over the application's meeting controller, and every decision its children
// draw from (the dock, the transcript card, the insights panel, the export alert). Each tap of a
// child maps to one operation of the meeting controller or of this state.
//
// The meeting controller is the application's one (a recording outlives a page left meanwhile);
// a page made for a saved meeting opens it once nothing records or finishes, so a link that
// arrives during a meeting never discards it. Main thread only.

#include "meetings/MeetingRecordingViewModel.h"
#include "ui/meetings/MeetingViewsPolicy.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace ploxen {

class PageDrafts;

enum class MeetingConnectorActionKind { notion, slack, calendar };

// What the connector sheet sends for the meeting, taken when a chip is pressed.
struct MeetingConnectorActionRequest {
    QUuid id = QUuid::createUuid();
    MeetingConnectorActionKind kind = MeetingConnectorActionKind::notion;
    QString title;
    QString body;
};

class MeetingScreenController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showSidePanel READ showSidePanel WRITE setShowSidePanel NOTIFY stateChanged)
    // "summary", "keyPoints", "info" or "recent".
    Q_PROPERTY(QString selectedSideTab READ selectedSideTab WRITE setSelectedSideTab NOTIFY stateChanged)
    Q_PROPERTY(bool canOpenInOwnWindow READ canOpenInOwnWindow CONSTANT)
    // The Meetings section's how-to steps beside the title (empty: no tag).
    Q_PROPERTY(QStringList howToSteps READ howToSteps CONSTANT)
    // The keys of the user's meeting shortcut, in this desktop's key names.
    Q_PROPERTY(QStringList meetingShortcutKeys READ meetingShortcutKeys CONSTANT)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY meetingChanged)
    // {title, icon, danger, action, disabled, roundIcon ("" for none), roundAction}.
    Q_PROPERTY(QVariantMap dockPrimary READ dockPrimary NOTIFY dockChanged)
    // {caption, icon, action, disabled} for summary, key points, clear, recent.
    Q_PROPERTY(QVariantList dockSecondaries READ dockSecondaries NOTIFY dockChanged)
    // "rows", "error", "orbHint" or "orbReadiness".
    Q_PROPERTY(QString transcriptContent READ transcriptContent NOTIFY meetingChanged)
    // {id, time, speaker ("" for none), text, isLast}, oldest first.
    Q_PROPERTY(QVariantList segmentRows READ segmentRows NOTIFY rowsChanged)
    Q_PROPERTY(int segmentCount READ segmentCount NOTIFY rowsChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY meetingChanged)
    Q_PROPERTY(double audioLevel READ audioLevel NOTIFY meetingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY meetingChanged)
    Q_PROPERTY(QString readinessTitle READ readinessTitle NOTIFY meetingChanged)
    Q_PROPERTY(QString readinessBody READ readinessBody NOTIFY meetingChanged)
    Q_PROPERTY(QString readinessIcon READ readinessIcon NOTIFY meetingChanged)
    // The insights panel: {summary: {shown, paragraph, lineLimit}, keyPoints: [{headline, detail}],
    // processing: {shown, message}, status, segments, duration, canUseConnectorActions,
    // canSelectRecentSessions, canExport}.
    Q_PROPERTY(QVariantMap insights READ insights NOTIFY insightsChanged)
    // The recent meetings' cards: {id, title, dateLine, preview, selected}, the first eight.
    Q_PROPERTY(QVariantList recentSessions READ recentSessions NOTIFY recentChanged)
    // The full document page while one shows: {kind ("summary" or "keyPoints"), page (see
    // MeetingViewsPolicy::summaryDocumentPage; absent without a document), fallback (the plain
    // text, "" for none), emptyText}; empty while none shows.
    Q_PROPERTY(QVariantMap document READ document NOTIFY documentChanged)
    // The connector sheet's model while one shows; null otherwise.
    Q_PROPERTY(QObject* connectorSheet READ connectorSheet NOTIFY connectorSheetChanged)
    // The window the screen shows in, set by the view while it shows (null once it is gone): an
    // Escape is the meeting's only when nothing took it in that window.
    Q_PROPERTY(QObject* hostWindow READ hostWindow WRITE setHostWindow NOTIFY hostWindowChanged)
    Q_PROPERTY(bool showExportSuccess READ showExportSuccess NOTIFY meetingChanged)
    Q_PROPERTY(QString exportMessage READ exportMessage NOTIFY meetingChanged)

public:
    static constexpr int kRecentLimit = 8;

    struct Services {
        MeetingRecordingViewModel& meeting;
        SettingsStore& settings;
        NotificationCenter& notifications;
        Scheduler& scheduler;
        // The host's saved meeting to open, and its clearing once opened (main window only).
        std::function<std::optional<QUuid>()> selectedSessionId = [] { return std::nullopt; };
        std::function<void()> clearSelectedSessionId = [] {};
        // Escape while idle asks the host to close the page (the floating window only).
        std::function<void()> onCloseRequested;
        // Shows the same screen in the floating window (the main window only).
        std::function<void()> openInOwnWindow;
        // Whether this page answers the meeting shortcut and Escape now: of two hosts showing,
        // one answers.
        std::function<bool()> answersShortcuts = [] { return true; };
        std::function<void(const QString& path)> revealFile = [](const QString&) {};
        // A date as the locale writes it with the medium date and short time styles.
        std::function<QString(Date)> dateText;
        // The trigger key as the how-to steps name it.
        QString triggerKeyCaption = QStringLiteral("Fn");
        // The connector sheet for a request; it calls `dismiss` to close. None: no sheet.
        std::function<QObject*(const MeetingConnectorActionRequest&, std::function<void()> dismiss, QObject* parent)> makeConnectorSheet;
    };

    explicit MeetingScreenController(Services services, QObject* parent = nullptr);
    ~MeetingScreenController() override;

    bool showSidePanel() const { return showSidePanel_; }
    void setShowSidePanel(bool shown);
    QString selectedSideTab() const { return selectedSideTab_; }
    void setSelectedSideTab(const QString& tab);
    bool canOpenInOwnWindow() const { return bool(s_.openInOwnWindow); }
    QStringList howToSteps() const;
    QStringList meetingShortcutKeys() const;
    QString elapsedText() const;
    QVariantMap dockPrimary() const { return dockPrimary_; }
    QVariantList dockSecondaries() const { return dockSecondaries_; }
    QString transcriptContent() const;
    QVariantList segmentRows() const { return rows_; }
    int segmentCount() const { return int(rows_.size()); }
    bool isRecording() const;
    double audioLevel() const;
    QString errorMessage() const;
    QString readinessTitle() const;
    QString readinessBody() const;
    QString readinessIcon() const;
    QVariantMap insights() const { return insights_; }
    QVariantList recentSessions() const { return recent_; }
    QObject* connectorSheet() const { return connectorSheet_; }
    QVariantMap document() const;
    bool showExportSuccess() const;
    QString exportMessage() const;
    const std::optional<MeetingConnectorActionRequest>& connectorRequest() const { return connectorRequest_; }

    // The page came on screen: the readiness is read again, then a saved meeting asked for opens.
    Q_INVOKABLE void appeared();
    // A control of the dock, by its action name ("start", "stop", "summary"...).
    Q_INVOKABLE void dock(const QString& action);
    Q_INVOKABLE void toggleSidePanel() { setShowSidePanel(!showSidePanel_); }
    Q_INVOKABLE void cancelProcessing();
    // "notion", "slack" or "calendar".
    // The sheet opens with what a click on the scrim left in a sheet of the same kind for this
    // meeting.
    Q_INVOKABLE void connectorAction(const QString& kind);
    // The sheet's close, Cancel, Escape and the close after a delivery: what was typed is not
    // kept for later.
    Q_INVOKABLE void dismissConnectorSheet();
    // A click on the scrim: the sheet closes without any connector action, and what was typed
    // waits for the next opening.
    Q_INVOKABLE void closeConnectorSheetFromOutside();
    // The connector sheet and what was typed into it are kept in `drafts` from now on, and a
    // sheet an earlier meetings page kept there comes back (open again if it was open).
    void keepDrafts(PageDrafts& drafts);
    // "summary" or "keyPoints": the meeting's whole document (or its plain text) over the screen.
    Q_INVOKABLE void openDocument(const QString& kind);
    Q_INVOKABLE void closeDocument();
    Q_INVOKABLE void selectRecentSession(const QString& id);
    Q_INVOKABLE void spacePressed();
    Q_INVOKABLE void openInOwnWindow();
    Q_INVOKABLE void exportTranscript();
    // The export alert: "Show in Files" reveals the file in the desktop's file manager; either button closes it.
    Q_INVOKABLE void revealExportedFile();
    Q_INVOKABLE void closeExportAlert();

    // The host's selection changed (or a meeting ended): opens the meeting asked for when it can.
    void openSelectedSession();
    // The sign-in changed: the readiness is read again.
    void signInChanged();
    void hotkeyToggle();
    // An Escape that nothing took in `window`, as the application's Escape handling hands it on:
    // it stops the meeting, or closes an idle floating window, when `window` is the one this
    // screen shows in.
    void escapePressed(const QObject* window);
    QObject* hostWindow() const { return hostWindow_; }
    void setHostWindow(QObject* window);

Q_SIGNALS:
    void stateChanged();
    void meetingChanged();
    void rowsChanged();
    void dockChanged();
    void insightsChanged();
    void recentChanged();
    void connectorSheetChanged();
    void documentChanged();
    void hostWindowChanged();

private:
    void meetingUpdated();
    void triggerInsights(bool keyPoints);
    void showSession(const MeetingSession& session);
    void refreshRows();
    void refreshDock();
    void refreshInsights();
    void refreshRecent(const QList<MeetingSession>& sessions);
    MeetingViewsPolicy::DockInputs dockInputs() const;
    void openConnectorSheet(const MeetingConnectorActionRequest& request);
    void closeConnectorSheet();
    void keepConnectorDraft(bool shown);

    Services s_;
    bool showSidePanel_ = true;
    QString selectedSideTab_ = QStringLiteral("summary");
    std::optional<MeetingConnectorActionRequest> connectorRequest_;
    QPointer<QObject> connectorSheet_;
    QPointer<QObject> hostWindow_;
    // What was typed into the last sheet and not sent, cancelled or dismissed (a QVariant of
    // the kept sheet; invalid for none).
    QVariant keptConnector_;
    PageDrafts* drafts_ = nullptr;
    QString documentKind_;
    QVariantMap dockPrimary_;
    QVariantList dockSecondaries_;
    QVariantList rows_;
    QVariantMap insights_;
    QVariantList recent_;
    QList<MeetingSession> sessions_;
    std::optional<QUuid> shownRecentSelection_;
    quint64 sessionsObserver_ = 0;
    std::vector<NotificationCenter::Token> observers_;
};

}  // namespace ploxen
