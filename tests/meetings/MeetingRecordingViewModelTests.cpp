#include "meetings/MeetingRecordingViewModel.h"

#include "MeetingTranscriberFakes.h"
#include "audio/AudioTestSignals.h"
#include "meetings/MeetingPostProcessingCoordinator.h"
#include "settings/SettingsStore.h"
#include "platform/InMemoryAudioInput.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

struct ControllerPresentation final : MeetingPresentation {
    void showMeetingRecordingCompact(double, double, const QString& label) override { recording << label; }
    void showMeetingProcessingCompact(const QString& text, double) override { processing << text; }
    void showMeetingOutcomeCompact(const QString& text, bool isError, std::optional<double>) override
    {
        outcomes << (isError ? QStringLiteral("error: ") : QString()) + text;
    }
    void hideMeetingCompact(bool) override { ++hides; }
    void playError() override { sounds << QStringLiteral("error"); }
    void playMeetingEnded() override { sounds << QStringLiteral("ended"); }
    void showBanner(const QString& text, double) override { banners << text; }
    void revealFile(const QString& path) override { revealed << path; }
    QStringList recording, processing, outcomes, sounds, banners, revealed;
    int hides = 0;
};

struct ControllerWorkspace final : MeetingWorkspacePresenter {
    void showMeetingSummary(const MeetingSummaryDocument& d, const MeetingSession&) override { shown << d.title; }
    void showMeetingKeyPoints(const MeetingKeyPointsDocument& d, const MeetingSession&) override { shown << d.title; }
    QStringList shown;
};

struct ControllerExporter final : MeetingDocumentExporter {
    QCoro::Task<Result<QString, QString>> exportDocument(MeetingSummaryDocument, MeetingSession) override
    {
        co_return Result<QString, QString>(failure(QStringLiteral("cancelled by the user")));
    }
};

class MeetingRecordingViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        store = &t.make();
        input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Mic"), 48000, 1)});
        MeetingPostProcessor::Operations ops;
        ops.useLocalLLM = [] { return false; };
        ops.useOwnApiKey = [] { return false; };
        ops.hasUsableOwnKey = [] { return false; };
        ops.localModel = [](QString, QString, bool, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
            co_return Result<QString, QString>(failure(QStringLiteral("no model")));
        };
        ops.cloud = [](QString, QString, QString, CancellationToken) -> QCoro::Task<Result<QString, QString>> {
            co_return Result<QString, QString>(failure(QStringLiteral("HTTP 500")));
        };
        ops.managedReadiness = []() -> QCoro::Task<MeetingPostProcessor::ManagedReadiness> { co_return MeetingPostProcessor::ManagedReadiness::ok; };
        processor = std::make_unique<MeetingPostProcessor>(ops, time().scheduler());
        coordinator = std::make_unique<MeetingPostProcessingCoordinator>(MeetingPostProcessingCoordinator::Dependencies{
            *processor, *store, t.h.scope, t.h.notifications, time().scheduler(), presentation, workspace, exporter});
        viewModel = makeViewModel();
    }

    test::VirtualTime& time() { return t.h.time; }

    std::unique_ptr<MeetingRecordingViewModel> makeViewModel()
    {
        return std::make_unique<MeetingRecordingViewModel>(MeetingRecordingViewModel::Dependencies{
            *store, t.h.scope, t.h.notifications, time().scheduler(), presentation, *coordinator,
            [this] {
                auto recorder = std::make_unique<DiskAudioRecorder>(30.0, input, t.h.scope, time().scheduler(), [this] { return documents.path(); });
                auto transcriber = std::make_unique<StreamingTranscriber>(calls.operations(), t.h.scope, time().scheduler());
                return std::make_unique<MeetingRecordingSession>(std::move(recorder), std::move(transcriber));
            },
            [this](QString language) -> QCoro::Task<MeetingTranscriptionReadiness> {
                languages << language;
                co_return readiness;
            },
            [this] { return readiness; }, [this] { return documents.path(); }});
    }

    void speak(double seconds)
    {
        ASSERT_TRUE(input.replay(test::tone(48000, 1, seconds, 440, 0.1f), [this](Duration d) { time().advance(d); }).ok());
    }

    void recordMeeting(double seconds)
    {
        viewModel->startMeeting();
        time().settle();
        ASSERT_TRUE(viewModel->isRecording());
        speak(seconds);
        viewModel->stopMeeting();
        time().settle();
    }

    test::LogCapture log;
    QTemporaryDir documents;
    test::SignedIn t;
    SettingsStore* store = nullptr;
    InMemoryAudioInput input{t.h.time.clock()};
    test::FakeMeetingCalls calls;
    ControllerPresentation presentation;
    ControllerWorkspace workspace;
    ControllerExporter exporter;
    MeetingTranscriptionReadiness readiness = MeetingTranscriptionReadiness::ready(MeetingTranscriptionReadiness::Route::managedCloud);
    QStringList languages;
    std::unique_ptr<MeetingPostProcessor> processor;
    std::unique_ptr<MeetingPostProcessingCoordinator> coordinator;
    std::unique_ptr<MeetingRecordingViewModel> viewModel;
};

}  // namespace

TEST_F(MeetingRecordingViewModelTest, AStartThatIsNotReadyRecordsNothingAndSaysWhy)
{
    readiness = {MeetingTranscriptionReadiness::Kind::signedOut, {}, {}};
    viewModel->startMeeting();
    time().settle();
    EXPECT_FALSE(viewModel->isRecording());
    EXPECT_EQ(viewModel->errorMessage(), readiness.body());
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Log in to transcribe meetings"));
    EXPECT_EQ(presentation.sounds, QStringList{QStringLiteral("error")});
    EXPECT_EQ(presentation.outcomes, QStringList{QStringLiteral("error: Log in to transcribe meetings")});
    EXPECT_EQ(languages, QStringList{QStringLiteral("auto")});
}

TEST_F(MeetingRecordingViewModelTest, AFinishedMeetingIsSavedWithItsTranscriptAndComesBackAfterARestart)
{
    calls.replies.emplace(1, Result<STTTranscriptionResult, StreamingTranscriberError>(test::FakeMeetingCalls::text(QStringLiteral(" [TRANSCRIPTION ERROR] "))));
    recordMeeting(65);
    EXPECT_FALSE(viewModel->isFinalizingTranscription());
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Meeting stopped"));
    EXPECT_EQ(viewModel->transcript(), QStringLiteral("Chunk 0. Chunk 2."));
    EXPECT_TRUE(viewModel->canExport());
    EXPECT_EQ(presentation.sounds, QStringList{QStringLiteral("ended")});
    ASSERT_EQ(store->meetingSessions().size(), 1);
    const MeetingSession saved = store->meetingSessions().first();
    EXPECT_EQ(saved.id, viewModel->currentSessionId());
    EXPECT_EQ(saved.transcript, QStringLiteral("Chunk 0. Chunk 2."));
    EXPECT_NEAR(saved.duration, 65, 0.1);
    EXPECT_EQ(saved.languageHint, QStringLiteral("auto"));
    t.h.settle();
    EXPECT_TRUE(t.suite()->contains(QStringLiteral("meetingSessions")));

    // A new controller for the same account shows the meeting again.
    auto again = makeViewModel();
    EXPECT_EQ(again->transcript(), QStringLiteral("Chunk 0. Chunk 2."));
    EXPECT_EQ(again->segments().size(), 2);
    EXPECT_TRUE(again->canExport());
}

TEST_F(MeetingRecordingViewModelTest, PausedTimeIsNotCountedAndAnEmptyMeetingIsNotSaved)
{
    calls.replies.emplace(0, Result<STTTranscriptionResult, StreamingTranscriberError>(failure(StreamingTranscriberError{QStringLiteral("HTTP 503")})));
    calls.replies.emplace(1, Result<STTTranscriptionResult, StreamingTranscriberError>(test::FakeMeetingCalls::text(QString())));
    viewModel->startMeeting();
    time().settle();
    speak(10);
    viewModel->pauseMeeting();
    time().advance(60s);
    viewModel->resumeMeeting();
    speak(5);
    viewModel->stopMeeting();
    time().settle();
    EXPECT_NEAR(viewModel->elapsedTime(), 15, 0.1);
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Meeting stopped - no transcript captured"));
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("Transcription failed: HTTP 503"));
    EXPECT_FALSE(viewModel->canExport());
    EXPECT_TRUE(store->meetingSessions().isEmpty());
    EXPECT_EQ(presentation.sounds, QStringList{QStringLiteral("error")});
}

TEST_F(MeetingRecordingViewModelTest, AnAccountChangeDiscardsTheRecordingAndShowsTheNewAccountsLastMeeting)
{
    recordMeeting(5);
    viewModel->startMeeting();
    time().settle();
    calls.hold(1);
    speak(31);
    t.h.scope.transition(QUuid::createUuid());
    calls.release(1);
    time().settle();
    EXPECT_FALSE(viewModel->isRecording());
    EXPECT_TRUE(viewModel->transcript().isEmpty());
    EXPECT_FALSE(viewModel->canExport());
    EXPECT_TRUE(viewModel->segments().isEmpty());
    int wavs = 0;
    for (QDirIterator it(documents.path(), {QStringLiteral("*.wav")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++wavs;
    EXPECT_EQ(wavs, 0);
}

TEST_F(MeetingRecordingViewModelTest, ExportWritesTheThreeFilesAndRevealsTheText)
{
    EXPECT_EQ(test::finishOn(time(), viewModel->exportTranscript()), std::nullopt);
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("No transcript to export"));

    recordMeeting(5.5);
    const auto path = test::finishOn(time(), viewModel->exportTranscript());
    ASSERT_TRUE(path);
    EXPECT_EQ(presentation.revealed, QStringList{*path});
    for (const char* extension : {".txt", ".md", ".srt"}) {
        QString other = *path;
        other.replace(QStringLiteral(".txt"), QLatin1String(extension));
        EXPECT_TRUE(QFile::exists(other)) << extension;
    }
    QFile text(*path);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(content.endsWith(QStringLiteral("================================\nTotal Duration: 00:00:05\nTotal Segments: 1"))) << content.toStdString();
    EXPECT_TRUE(viewModel->statusMessage()->startsWith(QStringLiteral("Exported transcript bundle: Meeting_Transcript_")));
}

TEST_F(MeetingRecordingViewModelTest, TheTextLayoutStampsParagraphsAfterLongSilences)
{
    const QList<TranscriptSegment> segments{TranscriptSegment::make(QStringLiteral("First"), 10, Date(0), 0),
                                            TranscriptSegment::make(QStringLiteral("Second"), 400, Date(0), 0),
                                            TranscriptSegment::make(QStringLiteral("Third"), 700, Date(0), 0)};
    const QString content = MeetingRecordingViewModel::buildTranscriptContent(segments, 3725, Date(0));
    const QStringList lines = content.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.mid(1), (QStringList{"================================", "", "[00:00:10] First", "", "[00:06:40] Second Third", "",
                                         "================================", "Total Duration: 01:02:05", "Total Segments: 3"}));
    EXPECT_EQ(MeetingRecordingViewModel::formatTimestamp(59.9), QStringLiteral("00:00:59"));
    EXPECT_EQ(MeetingRecordingViewModel::formatTimestamp(360000), QStringLiteral("100:00:00"));
}

TEST_F(MeetingRecordingViewModelTest, ASummaryReplacesARunningOneAndABlankMeetingSaysItHasNoTranscript)
{
    viewModel->startMeeting();
    time().settle();
    viewModel->requestSummaryGeneration();
    time().settle();
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("Stop recording before generating summary"));
    viewModel->stopMeeting();
    time().settle();

    calls.replies.emplace(0, Result<STTTranscriptionResult, StreamingTranscriberError>(test::FakeMeetingCalls::text(QStringLiteral(
                                 "We agreed to move the launch to Friday because the build is not ready yet. Kim sends the notes."))));
    recordMeeting(5);
    viewModel->requestSummaryGeneration();
    time().settle();
    EXPECT_EQ(viewModel->postProcessingState(), MeetingPostProcessingState::summarizing);
    // Asked again while the first runs: the first is cancelled, the second runs to its end.
    viewModel->requestSummaryGeneration();
    time().advance(5s);
    EXPECT_EQ(viewModel->postProcessingState(), MeetingPostProcessingState::idle);
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Summary generated"));
    ASSERT_TRUE(viewModel->summaryDocument());
    EXPECT_EQ(viewModel->summaryDocument()->keyPointSections.at(0).title, QStringLiteral("Key Discussion Points"));
    EXPECT_EQ(store->meetingSessions().first().summaryDocument, viewModel->summaryDocument());
    EXPECT_EQ(workspace.shown.size(), 1);

    // A result for a meeting that is not saved (any more) cannot be stored: that is a failure.
    viewModel->loadSession(MeetingSession{.transcript = QStringLiteral(
                                              "We agreed to move the launch to Friday because the build is not ready yet. Kim sends the notes.")});
    viewModel->requestSummaryGeneration();
    time().advance(5s);
    EXPECT_EQ(viewModel->statusMessage(), QStringLiteral("Summary failed"));
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("The meeting is no longer saved, so the result could not be stored."));
    EXPECT_EQ(workspace.shown.size(), 1);

    viewModel->loadSession(MeetingSession{.transcript = QStringLiteral("  ")});
    viewModel->requestSummaryGeneration();
    time().settle();
    EXPECT_EQ(viewModel->errorMessage(), QStringLiteral("No transcript available to summarize"));
}
