#pragma once

// The controller behind the meeting screen, bound to one account at a time: it starts, pauses,
// resumes and stops a meeting recording, builds the live transcript from the transcribed chunks,
// keeps the account's last meeting on screen across restarts, stores every finished meeting,
// exports the transcript (text, Markdown, subtitles) and asks for summaries and key points.
// Main thread. Late results of asynchronous work are dropped once the account has changed; a
// meeting the account change finds unfinished is set aside in its folder for its own account to
// recover.

#include "meetings/MeetingRecordingSession.h"
#include "meetings/TranscriptSegment.h"
#include "records/MeetingSession.h"
#include "speech/GroqCloudProvider.h"

#include "platform/NotificationCenter.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class MeetingPostProcessingCoordinator;
struct MeetingInsightError;

class SettingsStore;

// The compact meeting view at the notch, the sounds and the screen-changing requests the
// controller makes of the application shell.
class MeetingPresentation {
public:
    virtual ~MeetingPresentation() = default;
    virtual void showMeetingRecordingCompact(double elapsedSeconds, double audioLevel, const QString& label) = 0;
    virtual void showMeetingProcessingCompact(const QString& text, double progress) = 0;
    // No duration: the notch's own default.
    virtual void showMeetingOutcomeCompact(const QString& text, bool isError, std::optional<double> duration) = 0;
    virtual void hideMeetingCompact(bool animated) = 0;
    virtual void playError() = 0;
    virtual void playMeetingEnded() = 0;
    virtual void showBanner(const QString& text, double duration) = 0;
    virtual void revealFile(const QString& path) = 0;
};

enum class MeetingPostProcessingState { idle, summarizing, extractingKeyPoints };

// The account's last meeting on screen, stored as JSON under "lastMeetingSession".
struct SavedMeetingSession {
    std::optional<QUuid> sessionId;
    std::optional<Date> timestamp;
    QList<TranscriptSegment> segments;
    double elapsedTime = 0;
    std::optional<QString> summaryText;
    std::optional<QString> keyPoints;
    std::optional<MeetingSummaryDocument> summaryDocument;
    std::optional<MeetingKeyPointsDocument> keyPointsDocument;
    std::optional<QString> languageHint;

    QJsonObject toJson() const;
    // "segments" and "elapsedTime" required; any value of the wrong type fails the record.
    static std::optional<SavedMeetingSession> fromJson(const QJsonValue& value);
};

class MeetingRecordingViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(double elapsedTime READ elapsedTime NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(double audioLevel READ audioLevel NOTIFY changed)
    Q_PROPERTY(QString transcript READ transcript NOTIFY changed)
    Q_PROPERTY(bool canExport READ canExport NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString readinessTitle READ readinessTitle NOTIFY changed)
    Q_PROPERTY(QString readinessBody READ readinessBody NOTIFY changed)
    Q_PROPERTY(bool canStartRecording READ canStartRecording NOTIFY changed)
    Q_PROPERTY(bool isPostProcessing READ isPostProcessing NOTIFY changed)
    Q_PROPERTY(QString summaryOverview READ summaryOverview NOTIFY changed)
    Q_PROPERTY(QStringList summaryActionItems READ summaryActionItems NOTIFY changed)
    Q_PROPERTY(QString exportedFilePath READ exportedFilePath NOTIFY changed)
public:
    struct Dependencies {
        SettingsStore& settings;
        AccountDataScope& accountScope;
        NotificationCenter& notifications;
        Scheduler& scheduler;
        MeetingPresentation& presentation;
        MeetingPostProcessingCoordinator& processingCoordinator;
        // A new session of 30-second chunks for each meeting.
        std::function<std::unique_ptr<MeetingRecordingSession>()> makeSession;
        // Prepares the cloud route for a meeting in a language.
        std::function<QCoro::Task<MeetingTranscriptionReadiness>(QString language)> resolveReadiness;
        // From the stored settings, without network.
        std::function<MeetingTranscriptionReadiness()> currentReadiness;
        // The user's Documents folder; empty when there is none.
        std::function<QString()> documentsFolder;
        // A transcriber for the chunks a meeting cut short left untranscribed.
        std::function<std::unique_ptr<StreamingTranscriber>()> makeTranscriber;
    };

    explicit MeetingRecordingViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~MeetingRecordingViewModel() override;

    bool isRecording() const { return isRecording_; }
    bool isPaused() const { return isPaused_; }
    bool isSaving() const { return isSaving_; }
    bool isFinalizingTranscription() const { return isFinalizingTranscription_; }
    bool isPreparingToRecord() const { return isPreparingToRecord_; }
    bool isBusy() const { return isSaving_ || isFinalizingTranscription_ || isPreparingToRecord_; }
    double elapsedTime() const { return elapsedTime_; }
    QString elapsedText() const { return formatTimestamp(elapsedTime_); }
    double audioLevel() const { return audioLevel_; }
    QString transcript() const { return transcript_; }
    const QList<TranscriptSegment>& segments() const { return segments_; }
    bool canExport() const { return canExport_; }
    std::optional<QString> errorMessage() const { return errorMessage_; }
    QString errorMessageText() const { return errorMessage_.value_or(QString()); }
    std::optional<QString> statusMessage() const { return statusMessage_; }
    // Why the last request for a summary (key points) of the meeting on screen made none: its
    // gate's text or the job's refusal; none once one is made, asked for again or the meeting on
    // screen changes.
    std::optional<QString> summaryRefusal() const { return summaryRefusal_; }
    std::optional<QString> keyPointsRefusal() const { return keyPointsRefusal_; }
    QString statusText() const;
    MeetingTranscriptionReadiness transcriptionReadiness() const { return transcriptionReadiness_; }
    QString readinessTitle() const { return transcriptionReadiness_.title(); }
    QString readinessBody() const { return transcriptionReadiness_.body(); }
    bool canStartRecording() const { return transcriptionReadiness_.canStartRecording(); }
    std::optional<QString> summaryText() const { return summaryText_; }
    std::optional<QString> keyPoints() const { return keyPoints_; }
    std::optional<MeetingSummaryDocument> summaryDocument() const { return summaryDocument_; }
    std::optional<MeetingKeyPointsDocument> keyPointsDocument() const { return keyPointsDocument_; }
    QString summaryOverview() const { return summaryDocument_ ? summaryDocument_->overview : QString(); }
    QStringList summaryActionItems() const;
    MeetingPostProcessingState postProcessingState() const { return postProcessingState_; }
    bool isPostProcessing() const { return postProcessingState_ != MeetingPostProcessingState::idle; }
    bool hasSummaryOutput() const;
    std::optional<QUuid> currentSessionId() const { return sessionId_; }
    QString exportedFilePath() const { return exportedFileURL_.value_or(QString()); }
    // Every file the last export wrote, the one above first (a transcript bundle has three).
    const QStringList& exportedFilePaths() const { return exportedFilePaths_; }
    bool showExportSuccess() const { return showExportSuccess_; }
    // The export alert was closed.
    void dismissExportSuccess();
    MeetingPostProcessingCoordinator& processingCoordinator() const { return deps_.processingCoordinator; }
    QString meetingLanguageHint() const { return meetingLanguageHint_; }

    Q_INVOKABLE void startMeeting();
    Q_INVOKABLE void pauseMeeting();
    Q_INVOKABLE void resumeMeeting();
    Q_INVOKABLE void stopMeeting();
    // Stop while recording, else start.
    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void handleTranscriptionReadinessAction();
    Q_INVOKABLE void refreshTranscriptionReadiness();
    Q_INVOKABLE void clearSession();
    Q_INVOKABLE void requestSummaryGeneration();
    Q_INVOKABLE void requestKeyPointsExtraction();
    Q_INVOKABLE void cancelPostProcessing();
    Q_INVOKABLE void exportTranscriptFromView();
    Q_INVOKABLE void exportSummaryDocxFromView();

    // The transcript bundle: the path of the text file, or none when nothing was exported.
    QCoro::Task<std::optional<QString>> exportTranscript();
    QCoro::Task<std::optional<QString>> exportSummaryDocx();
    void loadSession(const MeetingSession& session);
    MeetingSession currentSessionSnapshot();
    bool shouldAutoGenerateSummaryOnOpen() const;

    // "%02d:%02d:%02d" of the whole seconds.
    static QString formatTimestamp(double seconds);
    // The plain-text bundle file for the segments (generated at `now`).
    static QString buildTranscriptContent(const QList<TranscriptSegment>& segments, double elapsed, Date now);
    // How long the stop may wait for the last chunks before it saves what it has.
    Duration stopTimeout = std::chrono::minutes(10);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> prepareAndStartMeeting();
    void beginRecording(const QString& meetingLanguage);
    void startTimer();
    void updateTimer();
    QCoro::Task<void> finishWhenTranscribed(std::shared_ptr<MeetingRecordingSession> session, AccountDataLease lease, quint64 stop);
    void finishStoppedMeeting(const QList<StreamingTranscriptionSegment>& finalSegments);
    void mergeMissingFinalSegments(const QList<StreamingTranscriptionSegment>& finalSegments);
    TranscriptSegment segmentFrom(const StreamingTranscriptionSegment& segment) const;
    QString buildTranscriptSnapshot() const;
    void replaceAccountSession();
    void cancelPostProcessingTask();
    void loadLastSession();
    void saveSession();
    // The running meeting's segments so far, kept in its session folder.
    void keepTranscribedSegments();
    void scheduleInterruptedMeetingRecovery();
    // Every session folder of the account left by a meeting that was never stopped becomes a
    // stored meeting marked interrupted: what it had transcribed, and the audio it had not (the
    // chunk that was being recorded included) transcribed now; then the folder goes. A folder
    // whose audio cannot be transcribed yet (no transcription route) stays for a later try.
    QCoro::Task<void> recoverInterruptedMeetings();
    // One such folder; true when it became a stored meeting.
    QCoro::Task<bool> recoverInterruptedMeeting(QString folder, AccountDataLease lease);
    QString languageHint() const;
    QCoro::Task<void> performInsight(bool summary, quint64 request);
    template <typename Document>
    QCoro::Task<bool> landInsight(QCoro::Task<Result<Document, MeetingInsightError>> job, quint64 request, AccountDataLease lease,
                                  std::optional<MeetingInsightError>* failed);
    void applyInsight(const MeetingSummaryDocument& document);
    void applyInsight(const MeetingKeyPointsDocument& document);
    void setFailure(const QString& message, const QString& status);
    double nowSeconds() const;

    Dependencies deps_;
    bool isRecording_ = false;
    bool isPaused_ = false;
    bool isSaving_ = false;
    double elapsedTime_ = 0;
    double audioLevel_ = 0;
    QString transcript_;
    QList<TranscriptSegment> segments_;
    bool canExport_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> summaryRefusal_;
    std::optional<QString> keyPointsRefusal_;
    bool showExportSuccess_ = false;
    std::optional<QString> exportedFileURL_;
    QStringList exportedFilePaths_;
    std::optional<QString> statusMessage_;
    std::optional<QString> summaryText_;
    std::optional<QString> keyPoints_;
    std::optional<MeetingSummaryDocument> summaryDocument_;
    std::optional<MeetingKeyPointsDocument> keyPointsDocument_;
    MeetingPostProcessingState postProcessingState_ = MeetingPostProcessingState::idle;
    bool isFinalizingTranscription_ = false;
    bool isPreparingToRecord_ = false;
    MeetingTranscriptionReadiness transcriptionReadiness_;

    std::shared_ptr<MeetingRecordingSession> session_;
    TimerHandle timer_;
    std::optional<QUuid> sessionId_;
    std::optional<double> recordingStartTime_;  // wall seconds since 2001
    double elapsedTimeBeforePause_ = 0;
    std::optional<Date> sessionStartTime_;
    double lastRecordingNotchRefresh_ = 0;
    // Each request, start and stop has a number; a late one that is no longer the latest is dropped.
    quint64 insightRequest_ = 0;
    CancellationToken insightToken_;
    quint64 stopRequest_ = 0;
    CancellationToken stopToken_;
    // The running meeting's chunks closed so far and the seconds they cover, kept in its folder so
    // that a meeting cut short comes back with its whole length.
    qint64 closedChunks_ = 0;
    double closedChunkSeconds_ = 0;
    // Interrupted meetings being recovered, by folder; the token ends their transcription.
    QSet<QString> recoveringFolders_;
    bool recoveryDeferred_ = false;
    CancellationToken recoveryToken_;
    std::optional<bool> postProcessingIsSummary_;
    std::optional<QString> lastMeetingFailureMessage_;
    QString meetingLanguageHint_ = QStringLiteral("auto");
    AccountDataLease accountLease_;
    NotificationCenter::Token accountObserver_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
