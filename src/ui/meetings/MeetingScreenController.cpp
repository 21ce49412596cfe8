#include "ui/meetings/MeetingScreenController.h"

#include "meetings/MeetingPostProcessingCoordinator.h"
#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "settings/ShortcutCaptions.h"
#include "platform/ControlCharacters.h"
#include "platform/LocaleDateText.h"
#include "ui/notes/NoteConnectorActionSheetModel.h"
#include "ui/window/PageDrafts.h"
#include "ui/window/PloxenViewType.h"

#include <QFileInfo>

#include <algorithm>

namespace ploxen {

namespace {


QVariantMap variantOf(const MeetingViewsPolicy::DockPrimary& primary)
{
    return {{QStringLiteral("title"), primary.title},
            {QStringLiteral("icon"), primary.icon},
            {QStringLiteral("danger"), primary.danger},
            {QStringLiteral("action"), MeetingViewsPolicy::dockActionName(primary.action)},
            {QStringLiteral("disabled"), primary.disabled},
            {QStringLiteral("roundIcon"), primary.roundIcon.value_or(QString())},
            {QStringLiteral("roundAction"), MeetingViewsPolicy::dockActionName(primary.roundAction)}};
}

std::optional<MeetingConnectorActionKind> connectorKindFrom(const QString& name)
{
    if (name == QLatin1String("notion"))
        return MeetingConnectorActionKind::notion;
    if (name == QLatin1String("slack"))
        return MeetingConnectorActionKind::slack;
    if (name == QLatin1String("calendar"))
        return MeetingConnectorActionKind::calendar;
    return std::nullopt;
}

const QString kConnectorDraft = QStringLiteral("meetings.connector");

// A connector sheet with what was typed into it: open when the page was left, or closed by a
// click on its scrim.
struct KeptConnectorSheet {
    MeetingConnectorActionRequest request;
    std::optional<QUuid> meeting;
    NoteConnectorActionSheetModel::Typed typed;
    bool shown = false;
};

bool isSideTab(const QString& tab)
{
    return tab == QLatin1String("summary") || tab == QLatin1String("keyPoints") || tab == QLatin1String("info") || tab == QLatin1String("recent");
}

}  // namespace

MeetingScreenController::MeetingScreenController(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    if (!s_.dateText) {
        s_.dateText = [](Date date) {
            return localeDateText(date, LocaleDateStyle::mediumDateShortTime).value_or(date.toDateTime().toString(Qt::ISODate));
        };
    }
    connect(&s_.meeting, &MeetingRecordingViewModel::changed, this, &MeetingScreenController::meetingUpdated);
    connect(&s_.meeting.processingCoordinator(), &MeetingPostProcessingCoordinator::statesChanged, this, &MeetingScreenController::refreshInsights);
    QPointer<MeetingScreenController> self(this);
    sessionsObserver_ = s_.settings.meetingSessions.observe([self](const QList<MeetingSession>& sessions) {
        // Observers hear before the list is kept: the new list is the one handed in.
        if (!self)
            return;
        self->sessions_ = sessions;
        self->refreshRecent(sessions);
        self->refreshInsights();
    });
    sessions_ = s_.settings.meetingSessions();
    observers_.push_back(s_.notifications.addObserver(
        QString(AppNotifications::meetingHotkeyToggleRecording), nullptr, [this](const Notification&) { hotkeyToggle(); }, this));
    observers_.push_back(s_.notifications.addObserver(
        QString(AppNotifications::meetingEscapeAction), nullptr,
        [this](const Notification& escape) { escapePressed(AppNotifications::meetingEscapeWindow(escape.userInfo)); }, this));
    refreshDock();
    refreshRows();
    refreshInsights();
    refreshRecent(sessions_);
}

MeetingScreenController::~MeetingScreenController()
{
    s_.settings.meetingSessions.removeObserver(sessionsObserver_);
    delete connectorSheet_.data();
}

// --- State ---------------------------------------------------------------------------------------

void MeetingScreenController::setShowSidePanel(bool shown)
{
    if (showSidePanel_ == shown)
        return;
    showSidePanel_ = shown;
    Q_EMIT stateChanged();
}

void MeetingScreenController::setSelectedSideTab(const QString& tab)
{
    if (!isSideTab(tab) || selectedSideTab_ == tab)
        return;
    selectedSideTab_ = tab;
    Q_EMIT stateChanged();
}

MeetingViewsPolicy::DockInputs MeetingScreenController::dockInputs() const
{
    const MeetingRecordingViewModel& m = s_.meeting;
    return {m.isRecording(),
            m.isPaused(),
            m.canExport(),
            m.isSaving(),
            m.postProcessingState() == MeetingPostProcessingState::summarizing,
            m.postProcessingState() == MeetingPostProcessingState::extractingKeyPoints,
            m.isFinalizingTranscription(),
            m.isPreparingToRecord(),
            m.transcriptionReadiness()};
}

QStringList MeetingScreenController::howToSteps() const
{
    return PloxenViewTypes::howToSteps(PloxenViewType::meetings).value_or(QStringList());
}

QStringList MeetingScreenController::meetingShortcutKeys() const
{
    return ShortcutCaptions::action(ShortcutAction::meetingMode).split(QLatin1Char('+'));
}

QString MeetingScreenController::elapsedText() const
{
    return MeetingRecordingViewModel::formatTimestamp(s_.meeting.elapsedTime());
}

void MeetingScreenController::refreshDock()
{
    // The dock's controls are made again only when what they show changed: the clock's ticks
    // leave them (and their hover and focus) alone.
    QVariantMap primary = variantOf(MeetingViewsPolicy::dockPrimary(dockInputs()));
    QVariantList out;
    for (const MeetingViewsPolicy::DockSecondary& control : MeetingViewsPolicy::dockSecondaries(dockInputs()))
        out.append(QVariantMap{{QStringLiteral("caption"), control.caption},
                               {QStringLiteral("accessibleName"), control.accessibleName},
                               {QStringLiteral("icon"), control.icon},
                               {QStringLiteral("action"), MeetingViewsPolicy::dockActionName(control.action)},
                               {QStringLiteral("disabled"), control.disabled}});
    if (primary == dockPrimary_ && out == dockSecondaries_)
        return;
    dockPrimary_ = std::move(primary);
    dockSecondaries_ = std::move(out);
    Q_EMIT dockChanged();
}

QString MeetingScreenController::transcriptContent() const
{
    const MeetingRecordingViewModel& m = s_.meeting;
    return MeetingViewsPolicy::transcriptContentName(MeetingViewsPolicy::transcriptContent(
        !m.segments().isEmpty(), m.errorMessage().has_value(), m.transcriptionReadiness().canStartRecording(), m.isRecording()));
}

bool MeetingScreenController::isRecording() const
{
    return s_.meeting.isRecording();
}

double MeetingScreenController::audioLevel() const
{
    return MeetingViewsPolicy::clampedAudioLevel(s_.meeting.audioLevel());
}

QString MeetingScreenController::errorMessage() const
{
    return s_.meeting.errorMessageText();
}

QString MeetingScreenController::readinessTitle() const
{
    return s_.meeting.transcriptionReadiness().title();
}

QString MeetingScreenController::readinessBody() const
{
    return s_.meeting.transcriptionReadiness().body();
}

QString MeetingScreenController::readinessIcon() const
{
    return s_.meeting.transcriptionReadiness().iconSystemName();
}

bool MeetingScreenController::showExportSuccess() const
{
    return s_.meeting.showExportSuccess();
}

QString MeetingScreenController::exportMessage() const
{
    // Each file the export wrote, one a line: a transcript bundle is three.
    QStringList names;
    for (const QString& path : s_.meeting.exportedFilePaths())
        names << QFileInfo(path).fileName();
    if (names.isEmpty() && !s_.meeting.exportedFilePath().isEmpty())
        names << QFileInfo(s_.meeting.exportedFilePath()).fileName();
    if (names.isEmpty())
        return QStringLiteral("Export completed successfully");
    return QStringLiteral("Saved to:\n") + names.join(QLatin1Char('\n'));
}

// --- Following the meeting -----------------------------------------------------------------------

void MeetingScreenController::meetingUpdated()
{
    Q_EMIT meetingChanged();
    refreshDock();
    refreshRows();
    refreshInsights();
    if (shownRecentSelection_ != s_.meeting.currentSessionId())
        refreshRecent(sessions_);
    // A meeting asked for while one recorded opens once it has ended.
    openSelectedSession();
}

void MeetingScreenController::refreshRows()
{
    const QList<TranscriptSegment>& segments = s_.meeting.segments();
    QVariantList rows;
    rows.reserve(segments.size());
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const TranscriptSegment& segment = segments[i];
        rows.append(QVariantMap{{QStringLiteral("id"), segment.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("time"), MeetingRecordingViewModel::formatTimestamp(segment.relativeTime)},
                                {QStringLiteral("speaker"), segment.speakerLabel.value_or(QString())},
                                // A meeting kept from before its text was cleaned may still hold controls.
                                {QStringLiteral("text"), withoutControlCharacters(segment.text)},
                                {QStringLiteral("isLast"), i == segments.size() - 1}});
    }
    // The card's rows are made again only when a row changed, not on every tick of the clock.
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    Q_EMIT rowsChanged();
}

void MeetingScreenController::refreshInsights()
{
    const MeetingRecordingViewModel& m = s_.meeting;
    QVariantMap summary{{QStringLiteral("shown"), false}, {QStringLiteral("paragraph"), QString()}, {QStringLiteral("lineLimit"), 4}};
    if (const auto preview = MeetingViewsPolicy::summaryPreview(m.summaryDocument(), m.summaryText()))
        summary = {{QStringLiteral("shown"), true}, {QStringLiteral("paragraph"), preview->paragraph}, {QStringLiteral("lineLimit"), preview->lineLimit}};
    // Beside "No summary yet", why the last request made none.
    summary.insert(QStringLiteral("whyNot"), m.summaryRefusal().value_or(QString()));
    QVariantList keyPoints;
    for (const MeetingBulletItem& item : MeetingViewsPolicy::topKeyPoints(m.keyPointsDocument(), m.keyPoints()))
        keyPoints.append(QVariantMap{{QStringLiteral("headline"), item.headline}, {QStringLiteral("detail"), item.detail.value_or(QString())}});
    const auto processing = MeetingViewsPolicy::processingMessage(m.processingCoordinator().state(m.currentSessionId()));
    const QString body = MeetingViewsPolicy::connectorBody(m.summaryDocument(), m.summaryText(), m.transcript());
    QVariantMap insights{
        {QStringLiteral("summary"), summary},
        {QStringLiteral("keyPoints"), keyPoints},
        {QStringLiteral("keyPointsWhyNot"), m.keyPointsRefusal().value_or(QString())},
        {QStringLiteral("processing"), QVariantMap{{QStringLiteral("shown"), processing.has_value()}, {QStringLiteral("message"), processing.value_or(QString())}}},
        {QStringLiteral("status"), m.statusText()},
        {QStringLiteral("segments"), QString::number(m.segments().size())},
        {QStringLiteral("duration"), MeetingRecordingViewModel::formatTimestamp(m.elapsedTime())},
        {QStringLiteral("canUseConnectorActions"), MeetingViewsPolicy::hasConnectorPayload(body)},
        {QStringLiteral("canSelectRecentSessions"), !m.isRecording() && m.postProcessingState() == MeetingPostProcessingState::idle},
        {QStringLiteral("canExport"), m.canExport() && !m.isRecording() && !m.isSaving()},
    };
    if (insights == insights_)
        return;
    insights_ = std::move(insights);
    Q_EMIT insightsChanged();
    if (!documentKind_.isEmpty())
        Q_EMIT documentChanged();
}

void MeetingScreenController::refreshRecent(const QList<MeetingSession>& sessions)
{
    shownRecentSelection_ = s_.meeting.currentSessionId();
    QVariantList cards;
    for (const MeetingSession& session : sessions.mid(0, kRecentLimit)) {
        const QString date = s_.dateText(session.timestamp);
        cards.append(QVariantMap{{QStringLiteral("id"), session.id.toString(QUuid::WithoutBraces)},
                                 {QStringLiteral("title"), MeetingViewsPolicy::recentCardTitle(session, date)},
                                 {QStringLiteral("dateLine"), date + QStringLiteral(" \u2022 ") + MeetingViewsPolicy::recentDurationText(session.duration)
                                                                  + (session.interrupted ? QStringLiteral(" \u2022 Interrupted") : QString())},
                                 {QStringLiteral("preview"), MeetingViewsPolicy::recentPreview(session)},
                                 {QStringLiteral("interrupted"), session.interrupted},
                                 {QStringLiteral("selected"), shownRecentSelection_ == session.id}});
    }
    if (cards == recent_)
        return;
    recent_ = std::move(cards);
    Q_EMIT recentChanged();
}

// --- The user's actions --------------------------------------------------------------------------

void MeetingScreenController::appeared()
{
    s_.meeting.refreshTranscriptionReadiness();
    openSelectedSession();
}

void MeetingScreenController::signInChanged()
{
    s_.meeting.refreshTranscriptionReadiness();
}

void MeetingScreenController::dock(const QString& action)
{
    MeetingRecordingViewModel& m = s_.meeting;
    // A control acts only as the dock offers it now: a disabled or absent one does nothing.
    const MeetingViewsPolicy::DockInputs inputs = dockInputs();
    const MeetingViewsPolicy::DockPrimary primary = MeetingViewsPolicy::dockPrimary(inputs);
    bool offered = !primary.disabled && (MeetingViewsPolicy::dockActionName(primary.action) == action
                                         || MeetingViewsPolicy::dockActionName(primary.roundAction) == action);
    for (const MeetingViewsPolicy::DockSecondary& control : MeetingViewsPolicy::dockSecondaries(inputs))
        offered = offered || (!control.disabled && MeetingViewsPolicy::dockActionName(control.action) == action);
    if (!offered || action.isEmpty())
        return;
    if (action == QLatin1String("start"))
        m.startMeeting();
    else if (action == QLatin1String("blockedStart"))
        m.handleTranscriptionReadinessAction();
    else if (action == QLatin1String("pause"))
        m.pauseMeeting();
    else if (action == QLatin1String("resume"))
        m.resumeMeeting();
    else if (action == QLatin1String("stop"))
        m.stopMeeting();
    else if (action == QLatin1String("summary"))
        triggerInsights(false);
    else if (action == QLatin1String("keyPoints"))
        triggerInsights(true);
    else if (action == QLatin1String("recent")) {
        setShowSidePanel(true);
        setSelectedSideTab(QStringLiteral("recent"));
    } else if (action == QLatin1String("clear"))
        m.clearSession();
}

void MeetingScreenController::triggerInsights(bool keyPoints)
{
    setShowSidePanel(true);
    setSelectedSideTab(keyPoints ? QStringLiteral("keyPoints") : QStringLiteral("summary"));
    // The request follows on the next turn; a meeting that has a summary only shows it, key
    // points are always extracted anew.
    QPointer<MeetingRecordingViewModel> meeting(&s_.meeting);
    s_.scheduler.schedule(Duration::zero(), [meeting, keyPoints] {
        if (!meeting)
            return;
        if (keyPoints)
            meeting->requestKeyPointsExtraction();
        else if (meeting->shouldAutoGenerateSummaryOnOpen())
            meeting->requestSummaryGeneration();
    });
}

void MeetingScreenController::cancelProcessing()
{
    s_.meeting.cancelPostProcessing();
}

void MeetingScreenController::connectorAction(const QString& kind)
{
    const auto parsed = connectorKindFrom(kind);
    const MeetingRecordingViewModel& m = s_.meeting;
    const QString body = MeetingViewsPolicy::connectorBody(m.summaryDocument(), m.summaryText(), m.transcript());
    if (!parsed || !MeetingViewsPolicy::hasConnectorPayload(body))
        return;
    closeConnectorSheet();
    openConnectorSheet({QUuid::createUuid(), *parsed, MeetingViewsPolicy::connectorTitle(m.summaryDocument()), body});
}

void MeetingScreenController::openConnectorSheet(const MeetingConnectorActionRequest& request)
{
    connectorRequest_ = request;
    if (s_.makeConnectorSheet) {
        // The sheet closes only itself: a late close of an earlier sheet finds its request gone.
        const QUuid id = request.id;
        QPointer<MeetingScreenController> self(this);
        connectorSheet_ = s_.makeConnectorSheet(request, [self, id] {
            if (self && self->connectorRequest_ && self->connectorRequest_->id == id)
                self->dismissConnectorSheet();
        }, this);
    }
    if (auto* sheet = qobject_cast<NoteConnectorActionSheetModel*>(connectorSheet_.data())) {
        // Typed for this meeting into a sheet of the same kind, the text comes back.
        if (keptConnector_.canConvert<KeptConnectorSheet>()) {
            const KeptConnectorSheet kept = keptConnector_.value<KeptConnectorSheet>();
            if (kept.request.kind == request.kind && kept.meeting == s_.meeting.currentSessionId())
                sheet->restore(kept.typed);
        }
        connect(sheet, &NoteConnectorActionSheetModel::changed, this, [this, sheet] {
            if (connectorSheet_ == sheet)
                keepConnectorDraft(true);
        });
    }
    keepConnectorDraft(true);
    Q_EMIT connectorSheetChanged();
}

void MeetingScreenController::keepConnectorDraft(bool shown)
{
    const auto* sheet = qobject_cast<const NoteConnectorActionSheetModel*>(connectorSheet_.data());
    if (!sheet || !connectorRequest_)
        return;
    const std::optional<NoteConnectorActionSheetModel::Typed> typed = sheet->typed();
    keptConnector_ = typed ? QVariant::fromValue(KeptConnectorSheet{*connectorRequest_, s_.meeting.currentSessionId(), *typed, shown}) : QVariant();
    if (drafts_)
        drafts_->keep(this, kConnectorDraft, keptConnector_);
}

void MeetingScreenController::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    const QVariant kept = drafts.value(kConnectorDraft);
    if (connectorSheet_ || !kept.canConvert<KeptConnectorSheet>())
        return;
    keptConnector_ = kept;
    // The sheet open when the page was left opens again on the same request, as the chip took it.
    if (const KeptConnectorSheet sheet = kept.value<KeptConnectorSheet>(); sheet.shown && sheet.meeting == s_.meeting.currentSessionId())
        openConnectorSheet(sheet.request);
}

void MeetingScreenController::closeConnectorSheetFromOutside()
{
    if (!connectorSheet_)
        return;
    keepConnectorDraft(false);
    closeConnectorSheet();
}

void MeetingScreenController::dismissConnectorSheet()
{
    keptConnector_ = QVariant();
    if (drafts_)
        drafts_->drop(this, kConnectorDraft);
    closeConnectorSheet();
}

void MeetingScreenController::closeConnectorSheet()
{
    if (!connectorRequest_ && !connectorSheet_)
        return;
    connectorRequest_.reset();
    // The view still holds the sheet until it hears of the change: deleted on a later turn.
    if (connectorSheet_)
        connectorSheet_->deleteLater();
    connectorSheet_ = nullptr;
    Q_EMIT connectorSheetChanged();
}

void MeetingScreenController::openDocument(const QString& kind)
{
    if (kind != QLatin1String("summary") && kind != QLatin1String("keyPoints"))
        return;
    documentKind_ = kind;
    Q_EMIT documentChanged();
}

void MeetingScreenController::closeDocument()
{
    if (documentKind_.isEmpty())
        return;
    documentKind_.clear();
    Q_EMIT documentChanged();
}

QVariantMap MeetingScreenController::document() const
{
    if (documentKind_.isEmpty())
        return {};
    const MeetingRecordingViewModel& m = s_.meeting;
    const bool summary = documentKind_ == QLatin1String("summary");
    QVariantMap out{{QStringLiteral("kind"), documentKind_},
                    {QStringLiteral("emptyText"), summary ? QStringLiteral("No summary yet") : QStringLiteral("No key points yet")}};
    if (summary && m.summaryDocument())
        out.insert(QStringLiteral("page"), MeetingViewsPolicy::summaryDocumentPage(*m.summaryDocument()));
    else if (!summary && m.keyPointsDocument())
        out.insert(QStringLiteral("page"), MeetingViewsPolicy::keyPointsDocumentPage(*m.keyPointsDocument()));
    out.insert(QStringLiteral("fallback"), MeetingViewsPolicy::plainTextFallback(summary ? m.summaryText() : m.keyPoints()).value_or(QString()));
    return out;
}

void MeetingScreenController::selectRecentSession(const QString& id)
{
    const MeetingRecordingViewModel& m = s_.meeting;
    if (m.isRecording() || m.postProcessingState() != MeetingPostProcessingState::idle)
        return;
    const QUuid wanted(id);
    for (const MeetingSession& session : sessions_.mid(0, kRecentLimit)) {
        if (session.id == wanted) {
            showSession(session);
            return;
        }
    }
}

void MeetingScreenController::showSession(const MeetingSession& session)
{
    setShowSidePanel(true);
    setSelectedSideTab(QStringLiteral("summary"));
    s_.meeting.loadSession(session);
}

void MeetingScreenController::openSelectedSession()
{
    const std::optional<QUuid> id = s_.selectedSessionId();
    if (!id)
        return;
    const auto found = std::find_if(sessions_.cbegin(), sessions_.cend(), [&](const MeetingSession& s) { return s.id == *id; });
    if (found == sessions_.cend())
        return;
    // Opening a saved meeting drops what the controller holds: while a meeting records, is being
    // checked or finishes, the link waits for it to be saved.
    const MeetingRecordingViewModel& m = s_.meeting;
    if (m.isRecording() || m.isFinalizingTranscription() || m.isPreparingToRecord())
        return;
    const MeetingSession session = *found;
    s_.clearSelectedSessionId();
    showSession(session);
}

void MeetingScreenController::hotkeyToggle()
{
    if (!s_.answersShortcuts())
        return;
    if (s_.meeting.isRecording())
        s_.meeting.stopMeeting();
    else
        s_.meeting.startMeeting();
}

void MeetingScreenController::setHostWindow(QObject* window)
{
    if (hostWindow_ == window)
        return;
    hostWindow_ = window;
    Q_EMIT hostWindowChanged();
}

void MeetingScreenController::escapePressed(const QObject* window)
{
    // An Escape pressed elsewhere (another window of ours, another application) was for that.
    if (!window || window != hostWindow_ || !s_.answersShortcuts())
        return;
    if (s_.meeting.isRecording()) {
        s_.meeting.stopMeeting();
        return;
    }
    if (s_.onCloseRequested)
        s_.onCloseRequested();
}

void MeetingScreenController::spacePressed()
{
    MeetingRecordingViewModel& m = s_.meeting;
    if (!m.isRecording())
        m.startMeeting();
    else if (m.isPaused())
        m.resumeMeeting();
    else
        m.pauseMeeting();
}

void MeetingScreenController::openInOwnWindow()
{
    if (s_.openInOwnWindow)
        s_.openInOwnWindow();
}

void MeetingScreenController::exportTranscript()
{
    if (!s_.meeting.canExport() || s_.meeting.isRecording() || s_.meeting.isSaving())
        return;
    s_.meeting.exportTranscriptFromView();
}

void MeetingScreenController::revealExportedFile()
{
    const QString path = s_.meeting.exportedFilePath();
    if (!path.isEmpty())
        s_.revealFile(path);
    closeExportAlert();
}

void MeetingScreenController::closeExportAlert()
{
    s_.meeting.dismissExportSuccess();
}

}  // namespace ploxen
