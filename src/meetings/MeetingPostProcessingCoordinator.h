#pragma once

// Runs the insight jobs of meetings (summary, key points, the summary document export) and owns
// each meeting's job status, which the meeting screen and the notch show: the transcript is
// validated, the job goes through fixed phases with a progress pulse while the model works, and
// the result is stored with the saved meeting, shown in the summary workspace and announced.
// A result that could not be stored is a failure, never a success. Main thread.

#include "meetings/MeetingPostProcessor.h"
#include "records/MeetingSession.h"
#include "settings/AccountDataScope.h"

#include <QHash>
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>

namespace ploxen {

class MeetingPresentation;

class SettingsStore;

enum class MeetingProcessingAction { summary, keyPoints };
enum class MeetingProcessingPhase { idle, validating, preparing, processing, finalizing, success, failed };

namespace MeetingProcessingActions {
QString rawValue(MeetingProcessingAction action);
QString title(MeetingProcessingAction action);
QString progressLabel(MeetingProcessingAction action);
}  // namespace MeetingProcessingActions

struct MeetingProcessingStatus {
    MeetingProcessingAction action = MeetingProcessingAction::summary;
    MeetingProcessingPhase phase = MeetingProcessingPhase::validating;
    double progress = 0;
    QString message;
    std::optional<QString> detailMessage;
    std::optional<QString> errorText;
    bool isRunning() const;
    friend bool operator==(const MeetingProcessingStatus&, const MeetingProcessingStatus&) = default;
};

// A job's end that is not a document: refused, failed or cancelled, with the text users see.
struct MeetingInsightError {
    enum class Kind { missingTranscript, transcriptTooShort, alreadyProcessing, missingSummaryDocument, notStored, failed, cancelled };
    Kind kind = Kind::failed;
    QString description;
    static MeetingInsightError make(Kind kind, QString description = {});
    friend bool operator==(const MeetingInsightError&, const MeetingInsightError&) = default;
};

// Writes a summary document package to a place the user chooses; the path written.
class MeetingDocumentExporter {
public:
    virtual ~MeetingDocumentExporter() = default;
    virtual QCoro::Task<Result<QString, QString>> exportDocument(MeetingSummaryDocument document, MeetingSession session) = 0;
};

// Opens a document in the summary workspace.
class MeetingWorkspacePresenter {
public:
    virtual ~MeetingWorkspacePresenter() = default;
    virtual void showMeetingSummary(const MeetingSummaryDocument& document, const MeetingSession& session) = 0;
    virtual void showMeetingKeyPoints(const MeetingKeyPointsDocument& document, const MeetingSession& session) = 0;
};

class MeetingPostProcessingCoordinator final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        MeetingPostProcessor& postProcessor;
        SettingsStore& settings;
        AccountDataScope& accountScope;
        NotificationCenter& notifications;
        Scheduler& scheduler;
        MeetingPresentation& presentation;
        MeetingWorkspacePresenter& workspace;
        MeetingDocumentExporter& exporter;
    };

    explicit MeetingPostProcessingCoordinator(Dependencies dependencies, QObject* parent = nullptr);
    ~MeetingPostProcessingCoordinator() override;

    std::optional<MeetingProcessingStatus> state(const std::optional<QUuid>& id) const;
    void cancelProcessing(const QUuid& id);

    QCoro::Task<Result<MeetingSummaryDocument, MeetingInsightError>> generateSummary(MeetingSession session, QString languageHint,
                                                                                     CancellationToken token = {});
    QCoro::Task<Result<MeetingKeyPointsDocument, MeetingInsightError>> extractKeyPoints(MeetingSession session, QString languageHint,
                                                                                        CancellationToken token = {});
    QCoro::Task<Result<QString, MeetingInsightError>> exportSummaryDocument(MeetingSession session);

    static QString suggestedMeetingTitle(const MeetingSession& session);
    // "Meeting Key Points — " and the same date.
    static QString suggestedKeyPointsTitle(const MeetingSession& session);

Q_SIGNALS:
    void statesChanged();

private:
    std::optional<MeetingInsightError> validate(const MeetingSession& session, MeetingProcessingAction action) const;
    void setEntry(const QUuid& id, MeetingProcessingStatus status);
    void removeEntry(const QUuid& id);
    QCoro::Task<void> runPulse(QUuid id, MeetingProcessingAction action, AccountDataLease lease, CancellationToken stop);
    void scheduleStateClear(const QUuid& id);
    template <typename Document>
    using Generator = QCoro::Task<Result<Document, MeetingPostProcessingError>> (MeetingPostProcessor::*)(QString, QString, QString,
                                                                                                         CancellationToken);
    template <typename Document>
    QCoro::Task<Result<Document, MeetingInsightError>> runAction(MeetingSession session, MeetingProcessingAction action, QString languageHint,
                                                                 CancellationToken token, Generator<Document> generate);
    bool persist(const MeetingSummaryDocument& document, const QUuid& id);
    bool persist(const MeetingKeyPointsDocument& document, const QUuid& id);

    Dependencies deps_;
    QHash<QUuid, MeetingProcessingStatus> states_;
    NotificationCenter::Token accountObserver_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
