/*
 * Provides the shared gtest fixture for tests of the meeting view model. SetUp builds a
 * post-processor, a coordinator over it and a view model over the coordinator; these, and the
 * recorder and transcriber made for a meeting, run on the virtual clock inside `t`. A test starts
 * a meeting, replays a tone into the in-memory microphone while that clock advances, stops, and
 * reads what the recording fakes collected. Work started by a call is queued on the clock, so a
 * settle belongs between the call and the checks on its effects.
 */
#pragma once

#include "MeetingTranscriberFakes.h"
#include "audio/AudioTestSignals.h"
#include "meetings/MeetingPostProcessingCoordinator.h"
#include "meetings/MeetingRecordingViewModel.h"
#include "settings/SettingsStore.h"
#include "platform/InMemoryAudioInput.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen::test {

// Keeps the text of each call in call order, one list per kind, and drops the numeric arguments.
struct RecordingMeetingPresentation final : MeetingPresentation {
    void showMeetingRecordingCompact(double, double, const QString& label) override { recording << label; }
    void showMeetingProcessingCompact(const QString& text, double) override { processing << text; }
    void showMeetingOutcomeCompact(const QString& text, bool isError, std::optional<double>) override
    {
        // The prefix lets one list hold both kinds of outcome: "HTTP 500" with isError set is
        // stored as "error: HTTP 500", and without it as "HTTP 500".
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

struct RecordingMeetingWorkspace final : MeetingWorkspacePresenter {
    // Summaries and key points go into the same list, so a test sees the order they were shown in
    // but can tell them apart by title only.
    void showMeetingSummary(const MeetingSummaryDocument& d, const MeetingSession&) override { shown << d.title; }
    void showMeetingKeyPoints(const MeetingKeyPointsDocument& d, const MeetingSession&) override { shown << d.title; }
    QStringList shown;
};

struct RefusingMeetingExporter final : MeetingDocumentExporter {
    QCoro::Task<Result<QString, QString>> exportDocument(MeetingSummaryDocument, MeetingSession) override
    {
        co_return Result<QString, QString>(failure(QStringLiteral("cancelled by the user")));
    }
};

// The application's meeting controller over an in-memory microphone, the transcriber's calls
// faked (test::FakeMeetingCalls), a summary ladder whose model and cloud fail, and a readiness
// the test sets; its Documents folder is a temporary one.
class MeetingViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        // The store has to exist before the coordinator and the view model, which are both given
        // *store. The fixture keeps a plain pointer and does not own it.
        store = &t.make();
        input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Mic"), 48000, 1)});
        MeetingPostProcessor::Operations ops;
        ops.useLocalLLM = [] { return false; };
        ops.useOwnApiKey = [] { return false; };
        ops.hasUsableOwnKey = [] { return false; };
        // This and the cloud call below fail at once without suspending, so the outcome needs
        // neither a model file nor a network.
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

    // Can be called again after SetUp for a second view model over the same store, coordinator and
    // fakes. It dereferences `store` and `coordinator`, so both must be set by then.
    std::unique_ptr<MeetingRecordingViewModel> makeViewModel()
    {
        return std::make_unique<MeetingRecordingViewModel>(MeetingRecordingViewModel::Dependencies{
            *store, t.h.scope, t.h.notifications, time().scheduler(), presentation, *coordinator,
            [this] {
                // A new recorder and transcriber are made on each call of this factory, while the
                // microphone, the faked calls and the clock stay shared between sessions.
                auto recorder = std::make_unique<DiskAudioRecorder>(30.0, input, t.h.scope, time().scheduler(), [this] { return documents.path(); });
                auto transcriber = std::make_unique<StreamingTranscriber>(calls.operations(), t.h.scope, time().scheduler());
                return std::make_unique<MeetingRecordingSession>(std::move(recorder), std::move(transcriber));
            },
            [this](QString language) -> QCoro::Task<MeetingTranscriptionReadiness> {
                // The asynchronous question notes the language it was asked about; the plain one
                // below leaves no trace. Both read `readiness` when called, so a test may change
                // it after SetUp.
                languages << language;
                co_return readiness;
            },
            [this] { return readiness; }, [this] { return documents.path(); },
            [this] { return std::make_unique<StreamingTranscriber>(calls.operations(), t.h.scope, time().scheduler()); }});
    }

    // The tone matches the device set in SetUp, 48000 Hz and one channel. The replay callback
    // moves the virtual clock along with the audio. A failed ASSERT_TRUE returns from this helper
    // only, so the calling test runs on unless it checks HasFatalFailure().
    void speak(double seconds)
    {
        ASSERT_TRUE(input.replay(test::tone(48000, 1, seconds, 440, 0.1f), [this](Duration d) { time().advance(d); }).ok());
    }

    void recordMeeting(double seconds)
    {
        viewModel->startMeeting();
        // The readiness answer is a coroutine, so the recording state is checked only after the
        // queued work has run.
        time().settle();
        ASSERT_TRUE(viewModel->isRecording());
        speak(seconds);
        viewModel->stopMeeting();
        time().settle();
    }

    test::LogCapture log;
    QTemporaryDir documents;
    // Declared ahead of `input`, whose initializer takes its clock from here; members are built in
    // declaration order.
    test::SignedIn t;
    SettingsStore* store = nullptr;
    InMemoryAudioInput input{t.h.time.clock()};
    test::FakeMeetingCalls calls;
    RecordingMeetingPresentation presentation;
    RecordingMeetingWorkspace workspace;
    RefusingMeetingExporter exporter;
    MeetingTranscriptionReadiness readiness = MeetingTranscriptionReadiness::ready(MeetingTranscriptionReadiness::Route::managedCloud);
    QStringList languages;
    // Destruction runs in reverse order: the view model goes first, then the coordinator, then the
    // processor the coordinator was given, and the fakes after them.
    std::unique_ptr<MeetingPostProcessor> processor;
    std::unique_ptr<MeetingPostProcessingCoordinator> coordinator;
    std::unique_ptr<MeetingRecordingViewModel> viewModel;
};

}  // namespace ploxen::test
