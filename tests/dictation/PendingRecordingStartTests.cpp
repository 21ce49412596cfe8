#include "dictation/PendingRecordingStart.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using Resumption = PendingRecordingStartResumption;
using Health = RuntimeHealthTranscriptionState;

namespace {

enum class PendingRecordingStartMode { dictation, aiCommand };
enum class PendingRecordingStartTrigger { hotkey, wakeWord };

}  // namespace

TEST(PendingRecordingStart, IsAPlainValueOverTheDelegatesModeAndTrigger)
{
    const PendingRecordingStart<PendingRecordingStartMode, PendingRecordingStartTrigger> start{QUuid::createUuid(), true, PendingRecordingStartMode::aiCommand, PendingRecordingStartTrigger::wakeWord,
                                                     Date(100), QStringLiteral("Loading Parakeet...")};
    auto copy = start;
    EXPECT_EQ(copy, start);
    copy.id = QUuid::createUuid();
    EXPECT_NE(copy, start);
}

TEST(PendingRecordingStart, ProgressIsShownOnlyForTheThingStillWaiting)
{
    const QUuid request = QUuid::createUuid();
    const DictationCycleID cycle;
    using P = ProviderReadinessPresentationOwner;
    struct Case {
        const char* name;
        P owner;
        std::optional<QUuid> pendingID;
        std::optional<DictationCycleID> currentCycle;
        DictationLifecycleStage stage;
        bool recording;
        bool shown;
    };
    const auto waiting = DictationLifecycleStage::waitingForProvider;
    const Case cases[] = {
        {"start still pending", P::recordingStart(request), request, std::nullopt, DictationLifecycleStage::idle, false, true},
        {"start cancelled", P::recordingStart(request), std::nullopt, cycle, waiting, false, false},
        {"start replaced", P::recordingStart(request), QUuid::createUuid(), cycle, waiting, false, false},
        {"recording began", P::recordingStart(request), request, cycle, waiting, true, false},
        {"job still waiting", P::dictation(cycle), std::nullopt, cycle, waiting, true, true},
        {"job moved on", P::dictation(cycle), request, cycle, DictationLifecycleStage::transcribing, false, false},
        {"cycle replaced", P::dictation(cycle), request, DictationCycleID(), waiting, false, false},
        {"no cycle", P::dictation(cycle), request, std::nullopt, waiting, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProviderReadinessPresentationPolicy::mayApply(c.owner, c.pendingID, c.currentCycle, c.stage, c.recording),
                  c.shown)
            << c.name;
    EXPECT_NE(P::recordingStart(request), P::recordingStart(QUuid::createUuid()));
    EXPECT_EQ(P::dictation(cycle), P::dictation(cycle));
}

TEST(PendingRecordingStart, ReadyProviderStartsOnlyAStartStillWanted)
{
    const QUuid request = QUuid::createUuid();
    struct Case {
        const char* name;
        std::optional<QUuid> pending;
        bool wakeWord, locked, keyDown;
        Resumption expected;
    };
    const Case cases[] = {
        {"key held", request, false, false, true, Resumption::start},
        {"key released", request, false, false, false, Resumption::cancelKeyReleased},
        {"wake phrase without a key", request, true, false, false, Resumption::start},
        {"locked without a key", request, false, true, false, Resumption::start},
        {"cancelled meanwhile", std::nullopt, false, false, true, Resumption::ignore},
        {"replaced meanwhile", QUuid::createUuid(), true, true, true, Resumption::ignore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PendingRecordingStartPolicy::resumption(request, c.pending, c.wakeWord, c.locked, c.keyDown), c.expected)
            << c.name;
    EXPECT_TRUE(PendingRecordingStartPolicy::failureApplies(request, request));
    EXPECT_FALSE(PendingRecordingStartPolicy::failureApplies(request, std::nullopt));
    EXPECT_TRUE(PendingRecordingStartPolicy::cancellationResetsOverlay(false, false));
    EXPECT_FALSE(PendingRecordingStartPolicy::cancellationResetsOverlay(false, true));
    EXPECT_EQ(PendingRecordingStartPolicy::cancelledLogText(PendingRecordingStartPolicy::kKeyReleasedReason),
              QStringLiteral("Pending recording start cancelled: hotkey_released_before_ready"));
}

TEST(PendingRecordingStart, OnlyTheOwnerReleasesTheWarmUpFlag)
{
    ModelReloadFlag flag;
    const bool warmupOwns = flag.tryAcquire(Date(10));
    const bool queuedStartOwns = flag.tryAcquire(Date(12));
    EXPECT_TRUE(warmupOwns);
    EXPECT_FALSE(queuedStartOwns);
    EXPECT_EQ(flag.lastModelReloadAttemptAt(), Date(10));

    flag.release(queuedStartOwns);  // the queued start ends first and leaves the flag alone
    EXPECT_TRUE(flag.isModelReloadInProgress());
    flag.release(warmupOwns);
    EXPECT_FALSE(flag.isModelReloadInProgress());
    EXPECT_TRUE(flag.tryAcquire(Date(20)));
}

TEST(PendingRecordingStart, HealthTranscriptionStateFirstMatchWins)
{
    const Date now(1000);
    using PH = EffectiveProviderHealth;
    struct Case {
        const char* name;
        RuntimeTranscriptionInputs inputs;
        Health expected;
    };
    const Case cases[] = {
        {"recording beats everything",
         {.isRecording = true, .hotkeyManagerIsProcessing = true, .providerHealth = PH::error}, Health::recording},
        {"processing", {.hotkeyManagerIsProcessing = true, .hasPendingRecordingStart = true}, Health::processing},
        {"pending start", {.hasPendingRecordingStart = true, .providerHealth = PH::error}, Health::loading},
        {"provider preparing", {.providerHealth = PH::preparing}, Health::loading},
        {"provider error", {.providerHealth = PH::error}, Health::error},
        {"never failed", {}, Health::ready},
        {"failed 20 s ago", {.lastTranscriptionFailureAt = Date(980)}, Health::error},
        {"failed 20.5 s ago", {.lastTranscriptionFailureAt = Date(979.5)}, Health::ready},
        {"not usable, not preparing, no failure", {.providerHealth = PH::otherwise}, Health::ready},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuntimeHealthTranscription::resolve(c.inputs, now), c.expected) << c.name;
    EXPECT_EQ(toString(Health::loading), QStringLiteral("loading"));
}

TEST(PendingRecordingStart, QueuedLogLineKeepsPercentSignsOfTheStatusText)
{
    EXPECT_EQ(PendingRecordingStartPolicy::queuedLogText(QStringLiteral("dictation"), QStringLiteral("hotkey"),
                                                         QStringLiteral("sonvale-parakeet"), QStringLiteral("parakeet"),
                                                         QStringLiteral("Downloading %1 (40%)")),
              QStringLiteral("startRecording queued | reason=provider_not_ready mode=dictation trigger=hotkey "
                             "selected=sonvale-parakeet effective=parakeet status=Downloading %1 (40%)"));
}
