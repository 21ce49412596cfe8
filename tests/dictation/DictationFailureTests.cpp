#include "dictation/DictationFailure.h"
#include "dictation/DictationLifecycleStage.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using Stage = DictationLifecycleStage;
using Reason = DictationFailureReason;

TEST(DictationFailureReason, RawValuesMessagesAndProviderRelation)
{
    struct Case {
        Reason reason;
        const char* raw;
        const char* userMessage;
        const char* finalMessage;
        bool providerRelated;
    };
    const Case cases[] = {
        {Reason::providerPreparing, "providerPreparing", "Still setting up. Retrying now.", "Still setting up.", true},
        {Reason::providerInitializationTimedOut, "providerInitializationTimedOut", "Still setting up. Retrying now.",
         "Still setting up.", true},
        {Reason::transcriptionStalled, "transcriptionStalled", "That took too long. Retrying.", "That took too long.", false},
        {Reason::postProcessingStalled, "postProcessingStalled", "That took too long. Retrying.", "That took too long.", false},
        {Reason::providerFailure, "providerFailure", "Couldn't catch that. Retry", "Couldn't catch that. Retry", true},
        {Reason::transcriptionFailed, "transcriptionFailed", "Couldn't catch that. Retry", "Couldn't catch that. Retry", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toString(c.reason), QString::fromUtf8(c.raw));
        EXPECT_EQ(dictationFailureReasonFromString(QString::fromUtf8(c.raw)), c.reason);
        EXPECT_EQ(DictationFailureReasons::userMessage(c.reason), QString::fromUtf8(c.userMessage)) << c.raw;
        EXPECT_EQ(DictationFailureReasons::finalMessage(c.reason), QString::fromUtf8(c.finalMessage)) << c.raw;
        EXPECT_EQ(DictationFailureReasons::isProviderRelated(c.reason), c.providerRelated) << c.raw;
        // A final failure never promises a retry that is not coming.
        EXPECT_FALSE(DictationFailureReasons::finalMessage(c.reason).contains(QStringLiteral("Retrying"))) << c.raw;
    }
    EXPECT_EQ(dictationFailureReasonFromString(QStringLiteral("provider_failure")), std::nullopt);
}

TEST(DictationFailureReason, ProviderErrorTextsAndRetryRule)
{
    struct Case {
        ProviderError error;
        const char* description;
        bool retryable;
    };
    const Case cases[] = {
        {ProviderError::providerNotReady(QStringLiteral("Loading model")), "Provider not ready: Loading model", false},
        {ProviderError::providerStillPreparing(QStringLiteral("Warming up.")), "Warming up.", true},
        {ProviderError::transcriptionFailed(QStringLiteral("HTTP 500")), "Transcription failed: HTTP 500", true},
        {ProviderError::noProviderSelected(), "No STT provider selected", false},
        {ProviderError::modelNotDownloaded(), "Model needs to be downloaded first", false},
        {ProviderError::transcriptionAlreadyInProgress(), "Another transcription is already running", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.description));
        EXPECT_EQ(c.error.isRetryableWithoutProviderChange(), c.retryable) << c.description;
        EXPECT_EQ(DictationError(c.error).localizedDescription(), QString::fromUtf8(c.description));
    }
}

TEST(DictationFailureReason, ClassificationFirstMatchWins)
{
    const DictationError network = DictationError::network(QStringLiteral("The network connection was lost."));
    const DictationError stillPreparing = ProviderError::providerStillPreparing(QStringLiteral("Warming up."));
    const DictationError notReady = ProviderError::providerNotReady(QStringLiteral("Loading"));
    const DictationError noProvider = ProviderError::noProviderSelected();
    const DictationError stalledRecognizer = DictationError::from(SpeechError::stalled(QStringLiteral("stopped responding")));
    struct Case {
        const char* name;
        std::optional<DictationError> error;
        std::optional<QString> watchdog;
        Stage stage;
        Reason expected;
    };
    const Case cases[] = {
        {"Stalled in post-processing", std::nullopt, QStringLiteral("Post-processing STALLED"), Stage::postProcessing,
         Reason::postProcessingStalled},
        {"stalled while transcribing", network, QStringLiteral("transcription stalled for 20s"), Stage::transcribing,
         Reason::transcriptionStalled},
        {"wall time waiting for provider", std::nullopt, QStringLiteral("max wall time exceeded"),
         Stage::waitingForProvider, Reason::providerInitializationTimedOut},
        {"wall time elsewhere", std::nullopt, QStringLiteral("Max Wall Time exceeded"), Stage::transcribing,
         Reason::postProcessingStalled},
        {"other watchdog text falls to the error", noProvider, QStringLiteral("cancelled"), Stage::transcribing,
         Reason::providerFailure},
        {"no error", std::nullopt, std::nullopt, Stage::waitingForProvider, Reason::transcriptionFailed},
        {"non-provider error in any stage", network, std::nullopt, Stage::waitingForProvider, Reason::transcriptionFailed},
        {"still preparing while waiting", stillPreparing, std::nullopt, Stage::waitingForProvider, Reason::providerPreparing},
        {"not ready while waiting", notReady, std::nullopt, Stage::waitingForProvider, Reason::providerPreparing},
        {"still preparing while transcribing", stillPreparing, std::nullopt, Stage::transcribing, Reason::providerFailure},
        {"other provider error", noProvider, std::nullopt, Stage::waitingForProvider, Reason::providerFailure},
        // A recognizer that stopped responding stalled; the speech itself is not to blame.
        {"stalled recognizer while transcribing", stalledRecognizer, std::nullopt, Stage::transcribing,
         Reason::transcriptionStalled},
        {"stalled recognizer in post-processing", stalledRecognizer, std::nullopt, Stage::postProcessing,
         Reason::postProcessingStalled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictationFailureClassifier::classify(c.error, c.watchdog, c.stage), c.expected) << c.name;
}

TEST(DictationFailureReason, AutomaticRetryPolicy)
{
    struct Case {
        const char* name;
        bool managedRouteStarted;
        std::optional<DictationError> error;
        bool allowed;
    };
    const Case cases[] = {
        {"no error", false, std::nullopt, true},
        {"managed route started", true, std::nullopt, false},
        {"network time-out", false, DictationError::network(QStringLiteral("timed out")), true},
        {"network cancellation", false, DictationError::network(QStringLiteral("cancelled"), true), false},
        {"task cancelled", false, DictationError::taskCancelled(), false},
        {"managed engines exhausted", false, DictationError::managedTranscriptionExhausted(QStringLiteral("x")), false},
        {"provider still preparing", false, ProviderError::providerStillPreparing(QStringLiteral("x")), true},
        {"provider not ready", false, ProviderError::providerNotReady(QStringLiteral("x")), false},
        {"other error", false, DictationError::other(QStringLiteral("x")), true},
        {"any error after the managed route", true, DictationError::other(QStringLiteral("x")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptionFailurePolicy::allowsAutomaticRetry(c.managedRouteStarted, c.error), c.allowed) << c.name;
}

TEST(DictationFailureReason, RetryDecisionRetriesAJobOnceAndWaitsForProviderReasons)
{
    using Action = DictationRetryDecision::Action;
    const DictationError network = DictationError::network(QStringLiteral("lost"));
    struct Case {
        const char* name;
        Reason reason;
        std::optional<DictationError> error;
        bool managed;
        std::optional<int> attempt;
        DictationRetryDecision expected;
    };
    const Case cases[] = {
        {"first failure retries", Reason::transcriptionFailed, network, false, 0, {Action::retry, false, false}},
        {"a stalled recognizer is retried at once on its replacement", Reason::transcriptionStalled,
         DictationError::from(SpeechError::stalled(QStringLiteral("stopped responding"))), false, 0,
         {Action::retry, false, false}},
        {"provider reason waits first", Reason::providerPreparing, std::nullopt, false, 0, {Action::retry, true, false}},
        {"second failure is final", Reason::transcriptionFailed, network, false, 1,
         {Action::failRetriesExhausted, false, true}},
        {"no job", Reason::transcriptionFailed, network, false, std::nullopt, {Action::failWithoutJob, false, false}},
        {"refused with a job shows the banner", Reason::providerFailure, ProviderError::noProviderSelected(), false, 0,
         {Action::failWithoutRetry, false, true}},
        {"refused without a job", Reason::providerFailure, std::nullopt, true, std::nullopt,
         {Action::failWithoutRetry, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictationRetryDecision::decide(c.reason, c.error, c.managed, c.attempt), c.expected) << c.name;

    EXPECT_EQ(finalFailureError(Reason::transcriptionStalled, std::nullopt).localizedDescription(),
              QStringLiteral("Transcription failed: That took too long."));
    EXPECT_EQ(finalFailureError(Reason::transcriptionStalled, network), network);
}

TEST(DictationFailureReason, HistoryRetryAdmission)
{
    using D = HistoryRetryAdmissionDecision;
    EXPECT_EQ(HistoryRetryAdmissionPolicy::decide(false, true, false), D::rejectBusy);
    EXPECT_EQ(HistoryRetryAdmissionPolicy::decide(true, false, true), D::rejectBusy);
    EXPECT_EQ(HistoryRetryAdmissionPolicy::decide(true, false, false), D::start);
    EXPECT_EQ(HistoryRetryAdmissionPolicy::decide(false, false, false), D::rejectMissingAudio);
}

TEST(DictationFailureReason, LogTextsNameTheRetryCacheIdInUpperCase)
{
    const QUuid id = QUuid::fromString(QStringLiteral("a1b2c3d4-0000-4000-8000-0000000000aa"));
    EXPECT_EQ(DictationFailureLogTexts::retryRejectedBusy(id),
              QStringLiteral("Retry rejected while recording/processing audioFileId=A1B2C3D4-0000-4000-8000-0000000000AA"));
    EXPECT_EQ(DictationFailureLogTexts::retryMissingAudio(id), QStringLiteral("Retry failed: no cached audio for A1B2C3D4"));
    EXPECT_EQ(DictationFailureLogTexts::retryingTranscription(id, 64044),
              QStringLiteral("Retrying transcription for A1B2C3D4 (64044 bytes)"));
    EXPECT_EQ(DictationFailureLogTexts::retryableFailure(Reason::providerFailure, 1),
              QStringLiteral("Retryable dictation failure reason=providerFailure attempt=1"));
}
