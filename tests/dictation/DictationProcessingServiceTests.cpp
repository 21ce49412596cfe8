/*
 * Checks which operation the processing service chooses for a request, what it passes to it and
 * how it turns the answer into a source, a draft and a fallback or an error. A scripted set of
 * operations takes the place of the real ones: each notes its call in one shared log, and the
 * awaited ones answer after a short virtual delay. The fixture starts a request, moves the virtual
 * clock forward and hands back the answer. The log grows from run to run, so a test that runs
 * several requests clears it where it looks at single calls. The final test uses the default
 * service and a real event loop instead.
 */
#include "dictation/DictationProcessingService.h"

#include "platform/Async.h"
#include "text/LongDictationCleanupPolicy.h"
#include "text/TextPolisher.h"
#include "text/TextPolishingResults.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using namespace ploxen;

namespace {

using ServiceRoute = DictationProcessingRoute;
using ServiceBackendDraft = DictationProcessingService::BackendDraft;
using ServiceDraftAnswer = DictationProcessingService::DraftAnswer;

// The two texts differ so that a noted call shows which of them the service handed over.
const QString kServiceRaw = QStringLiteral("so um the meeting is at three");
const QString kServiceTiny = QStringLiteral("the meeting is at three");

// Each stage distinct, so a test sees which ones survive.
TranscriptDraft serviceDraftNamed(const QString& name)
{
    // The prefix equals the name under which the operation notes its call, so the routing test can
    // rebuild the expected draft from that name.
    return {name + QStringLiteral(" raw"), name + QStringLiteral(" rules"), name + QStringLiteral(" dictionary"),
            name + QStringLiteral(" final")};
}

// Operations that answer after some virtual time, as a real clean-up would, and note each call
// in order with the text and the arguments that matter.
struct ProcessingServiceScript {
    // Not owned, and null until the fixture sets it. The awaited operations dereference it, so it
    // must be set before one of them runs.
    Scheduler* scheduler = nullptr;
    // When set, the smart finalisation or the full polish answers with this error instead of a
    // draft. The two clean-ups have no such switch, since they return a plain draft without an
    // error side.
    std::optional<DictationProcessingError> smartFailure;
    std::optional<DictationProcessingError> polishFailure;

    // An operation fills just the fields it has arguments for, and the rest keep their defaults.
    // For "end" the text is the reason given, and for "authorize" it is empty.
    struct Call {
        QString name;
        QString text;
        std::optional<DictationFormattingDecision> decision = std::nullopt;
        double seconds = 0;
        DictationCleanupTrigger trigger = DictationCleanupTrigger::none;
        bool cloudConfigurationAvailable = false;
        std::optional<CloudDictationCleanupExecutionContext> context = std::nullopt;
    };
    // Calls are added when an operation starts, so the order is that of starting and not of
    // finishing.
    std::vector<Call> calls;

    QStringList callNames() const
    {
        QStringList names;
        for (const Call& call : calls)
            names << call.name;
        return names;
    }

    // The operations hold a pointer to this script, so it has to outlive the service and the tasks
    // started from it.
    DictationProcessingService service()
    {
        DictationProcessingService::Operations ops;
        // A plain function and not a coroutine, so a later decision has nothing to wait for.
        ops.prepareLaterDecision = [this](const QString& raw, const PolishRequest&, const QString& replacement) {
            calls.push_back({QStringLiteral("later"), raw});
            return serviceDraftNamed(QStringLiteral("later")).applyingFinalText(replacement);
        };
        // The arguments are taken by value because a coroutine keeps those in its own frame, while
        // a reference could dangle after the pause. The captured pointer is not copied there: it
        // lives in the lambda object, which must still exist when the task resumes and reads
        // smartFailure.
        ops.finalizeSmart = [this](QString raw, PolishRequest, std::optional<DictationFormattingDecision> decision,
                                   CancellationToken) -> QCoro::Task<ServiceDraftAnswer> {
            calls.push_back({QStringLiteral("smart"), raw, decision});
            co_await sleepFor(*scheduler, 10ms);
            if (smartFailure)
                co_return ServiceDraftAnswer(failure(*smartFailure));
            co_return ServiceDraftAnswer(serviceDraftNamed(QStringLiteral("smart")));
        };
        ops.finalizeCloud = [this](QString text, PolishRequest, double seconds, CloudDictationCleanupExecutionContext context,
                                   CancellationToken) -> QCoro::Task<ServiceBackendDraft> {
            // The trigger and the availability flag are not arguments of this operation; their
            // defaults are spelled out to reach the context, which comes last.
            calls.push_back({QStringLiteral("cloud"), text, std::nullopt, seconds, DictationCleanupTrigger::none, false, context});
            co_await sleepFor(*scheduler, 10ms);
            // The second value is the source the service should report, the third the fallback
            // reason. The long clean-up below gives no fallback, so a reason in an answer can only
            // stem from here.
            co_return ServiceBackendDraft{serviceDraftNamed(QStringLiteral("cloud")), QStringLiteral("short_cloud_timeout"),
                                          QStringLiteral("cloud_timeout")};
        };
        ops.finalizeLong = [this](QString text, PolishRequest, double seconds, DictationCleanupTrigger trigger, bool available,
                                  CancellationToken) -> QCoro::Task<ServiceBackendDraft> {
            calls.push_back({QStringLiteral("long"), text, std::nullopt, seconds, trigger, available});
            co_await sleepFor(*scheduler, 10ms);
            co_return ServiceBackendDraft{serviceDraftNamed(QStringLiteral("long")), QStringLiteral("repair_llm"), std::nullopt};
        };
        ops.fullPolish = [this](QString raw, PolishRequest, CancellationToken) -> QCoro::Task<ServiceDraftAnswer> {
            calls.push_back({QStringLiteral("polish"), raw});
            co_await sleepFor(*scheduler, 10ms);
            if (polishFailure)
                co_return ServiceDraftAnswer(failure(*polishFailure));
            co_return ServiceDraftAnswer(serviceDraftNamed(QStringLiteral("polish")));
        };
        // The session calls go into the same log as the clean-up, which makes their order relative
        // to it visible.
        ops.authorizeSentenceStream = [this] { calls.push_back({QStringLiteral("authorize"), {}}); };
        ops.endSentenceStream = [this](const QString& reason) { calls.push_back({QStringLiteral("end"), reason}); };
        return DictationProcessingService(ops);
    }
};

// The duration, the trigger and the decision are set to values other than the log's defaults, so
// an argument that gets lost on the way shows up. The decision is present for every route,
// although the service should pass it on for two of them only.
DictationProcessingExecutionRequest serviceRequest(bool plain, ServiceRoute route)
{
    DictationProcessingExecutionRequest request;
    request.processingRequest.rawTranscript = kServiceRaw;
    request.processingRequest.routePlan = {route, true};
    request.isPlainDictation = plain;
    request.recordingDurationSeconds = 12.5;
    request.cleanupTrigger = DictationCleanupTrigger::repairMarker;
    request.smartDecision = {DictationFormattingIntent::thoughtAware, DictationFormattingConfidence::high, {QStringLiteral("cue")}};
    return request;
}

class DictationProcessingServiceTest : public ::testing::Test {
protected:
    DictationProcessingServiceTest() { script.scheduler = &time.scheduler(); }

    // The service lives until the end of this call, past the moment when the clock has moved and
    // the paused operation has resumed.
    DictationProcessingAnswer run(const DictationProcessingExecutionRequest& request)
    {
        DictationProcessingService service = script.service();
        std::optional<DictationProcessingAnswer> out;
        auto collector = test::storeResult(service.process(request), &out);
        // Far more than the 10 ms an operation waits, and it costs no real time.
        time.advance(1s);
        EXPECT_TRUE(out.has_value()) << "the call did not finish";
        // A made-up failure stands in for a missing answer, so the calling test goes on to its own
        // checks instead of reading an empty optional.
        return out.value_or(DictationProcessingAnswer(failure(DictationProcessingError::engine(QStringLiteral("unfinished")))));
    }

    test::VirtualTime time;
    ProcessingServiceScript script;
};

}  // namespace

// Text that is not plain dictation goes to the full polish whatever its route. For plain text two
// routes have a clean-up of their own and the rest end in the smart finalisation, which gets the
// formatting decision for thoughtAware and smartStructured alone.
TEST_F(DictationProcessingServiceTest, RouteAndPlainnessPickTheOperationTheSourceAndTheTelemetryCode)
{
    const auto thoughtAware = std::optional<DictationFormattingDecision>(serviceRequest(true, ServiceRoute::thoughtAware).smartDecision);
    // Source and telemetry code are separate values. For the clean-ups the source is what the
    // operation reported, such as "repair_llm", while the telemetry code follows from the request
    // before anything runs. The general smart case even differs in spelling, "smart-dictation"
    // against "smart_dictation", so the two must not be merged.
    const struct {
        bool plain;
        ServiceRoute route;
        const char* operation;
        const char* source;
        const char* telemetry;
        std::optional<DictationFormattingDecision> decision;
    } cases[] = {
        {false, ServiceRoute::localDecisionsOnly, "polish", "full_polish", "full_polish", std::nullopt},
        {false, ServiceRoute::stage0FastPath, "polish", "full_polish", "full_polish", std::nullopt},
        {true, ServiceRoute::localDecisionsOnly, "long", "repair_llm", "long_cleanup", std::nullopt},
        {true, ServiceRoute::brenvikCleanup, "cloud", "short_cloud_timeout", "cloud_pro_cleanup", std::nullopt},
        {true, ServiceRoute::thoughtAware, "smart", "smart_dictation_thought_aware", "smart_dictation_thought_aware", thoughtAware},
        {true, ServiceRoute::smartStructured, "smart", "smart_dictation_long_structured", "smart_dictation_long_structured",
         thoughtAware},
        {true, ServiceRoute::stage0FastPath, "smart", "smart-dictation", "smart_dictation", std::nullopt},
        {true, ServiceRoute::codingIntent, "smart", "smart-dictation", "smart_dictation", std::nullopt},
        {true, ServiceRoute::fullPolish, "smart", "smart-dictation", "smart_dictation", std::nullopt},
        {true, ServiceRoute::other, "smart", "smart-dictation", "smart_dictation", std::nullopt},
    };
    for (const auto& c : cases) {
        script.calls.clear();
        DictationProcessingExecutionRequest request = serviceRequest(c.plain, c.route);
        // Set in every row, also where it must be ignored, so that the smart finalisation and the
        // full polish are shown to use the transcript.
        request.tinyPreCleanupText = kServiceTiny;
        const QString row = QStringLiteral("plain=%1 route=%2").arg(c.plain).arg(toString(c.route));
        EXPECT_EQ(DictationProcessingService::telemetryRoute(request), QString::fromLatin1(c.telemetry)) << row.toStdString();
        const DictationProcessingAnswer answer = run(request);
        ASSERT_TRUE(answer.ok()) << row.toStdString();
        // Compares the whole log, so an extra call to a second operation fails the row too.
        ASSERT_EQ(script.callNames(), QStringList{QString::fromLatin1(c.operation)}) << row.toStdString();
        const auto& call = script.calls.front();
        EXPECT_EQ(answer.value().source, QString::fromLatin1(c.source)) << row.toStdString();
        EXPECT_EQ(call.decision, c.decision) << row.toStdString();
        const bool cleanUp = call.name == QLatin1String("long") || call.name == QLatin1String("cloud");
        // Only the cloud and long clean-ups start from the pre-clean-up text and carry a fallback.
        EXPECT_EQ(call.text, cleanUp ? kServiceTiny : kServiceRaw) << row.toStdString();
        EXPECT_EQ(answer.value().fallbackReason.has_value(), call.name == QLatin1String("cloud")) << row.toStdString();
        // Their raw stage is set back to the transcript; the other stages stay as produced.
        const TranscriptDraft produced = serviceDraftNamed(call.name);
        // A clean-up that was given shortened text cannot know the full transcript. The cloud
        // operation answers with "cloud raw", and the service has to replace that with
        // kServiceRaw, while "cloud rules" and "cloud final" stay.
        EXPECT_EQ(answer.value().draft.rawTranscript, cleanUp ? kServiceRaw : produced.rawTranscript) << row.toStdString();
        EXPECT_EQ(answer.value().draft.deterministicText, produced.deterministicText) << row.toStdString();
        EXPECT_EQ(answer.value().draft.finalText, produced.finalText) << row.toStdString();
    }
}

TEST_F(DictationProcessingServiceTest, CleanUpsReceiveTheirArgumentsAndTheRawTextWithoutAPreCleanup)
{
    DictationProcessingExecutionRequest cloud = serviceRequest(true, ServiceRoute::brenvikCleanup);
    // Preset and flag are set explicitly so that the comparison of the whole context below has
    // something to find.
    cloud.processingRequest.cloudCleanupContext.cloudTextPreset = CloudTextPreset::groqGPTOSS120B;
    cloud.processingRequest.cloudCleanupContext.hasCloudConfiguration = true;
    const DictationProcessingAnswer cloudAnswer = run(cloud);
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(script.calls[0].text, kServiceRaw);
    EXPECT_EQ(script.calls[0].seconds, 12.5);
    EXPECT_EQ(script.calls[0].context, cloud.processingRequest.cloudCleanupContext);
    EXPECT_EQ(cloudAnswer.value().fallbackReason, QStringLiteral("cloud_timeout"));

    script.calls.clear();
    DictationProcessingExecutionRequest longCleanup = serviceRequest(true, ServiceRoute::localDecisionsOnly);
    longCleanup.cleanupTrigger = DictationCleanupTrigger::timeRepairMarker;
    // The long clean-up gets just this flag out of the cloud context, as its availability
    // argument, and not the context itself.
    longCleanup.processingRequest.cloudCleanupContext.hasCloudConfiguration = true;
    run(longCleanup);
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(script.calls[0].text, kServiceRaw);
    EXPECT_EQ(script.calls[0].trigger, DictationCleanupTrigger::timeRepairMarker);
    EXPECT_TRUE(script.calls[0].cloudConfigurationAvailable);
    EXPECT_EQ(script.calls[0].seconds, 12.5);
}

TEST_F(DictationProcessingServiceTest, LongCleanUpAuthorisesAndEndsTheSentenceSessionOnlyWhenItOwnsIt)
{
    DictationProcessingExecutionRequest request = serviceRequest(true, ServiceRoute::localDecisionsOnly);
    request.shouldRetainSentencePipeline = true;
    run(request);
    // The order matters: the session is authorised before the clean-up starts and ended after it
    // has answered.
    EXPECT_EQ(script.callNames(), (QStringList{QStringLiteral("authorize"), QStringLiteral("long"), QStringLiteral("end")}));
    EXPECT_EQ(script.calls.back().text, QStringLiteral("long_cleanup_complete"));

    script.calls.clear();
    request.shouldRetainSentencePipeline = false;
    run(request);
    EXPECT_EQ(script.callNames(), QStringList{QStringLiteral("long")});

    // Only the long clean-up owns the session.
    script.calls.clear();
    // The same flag on a cloud clean-up must cause neither an authorise nor an end call.
    DictationProcessingExecutionRequest cloud = serviceRequest(true, ServiceRoute::brenvikCleanup);
    cloud.shouldRetainSentencePipeline = true;
    run(cloud);
    EXPECT_EQ(script.callNames(), QStringList{QStringLiteral("cloud")});
}

TEST_F(DictationProcessingServiceTest, LaterDecisionProjectsTheReplacementWithoutAwaitingAnything)
{
    // A replacement text takes precedence over both plainness and route. With this route the two
    // rounds would otherwise reach the long clean-up and the full polish.
    for (const bool plain : {true, false}) {
        script.calls.clear();
        DictationProcessingExecutionRequest request = serviceRequest(plain, ServiceRoute::localDecisionsOnly);
        request.laterDecisionReplacementText = QStringLiteral("Lunch on Saturday.");
        request.tinyPreCleanupText = kServiceTiny;
        // Even with the session flag set, no session call may appear in the log. The pre-clean-up
        // text is likewise ignored, and the operation gets the transcript.
        request.shouldRetainSentencePipeline = true;
        EXPECT_EQ(DictationProcessingService::telemetryRoute(request), QStringLiteral("smart_dictation_later_decision"));
        DictationProcessingService service = script.service();
        std::optional<DictationProcessingAnswer> out;
        auto collector = test::storeResult(service.process(request), &out);
        // The clock has not been moved since the call, so an operation that sleeps would still be
        // pending here.
        ASSERT_TRUE(out.has_value()) << "a later decision must finish without waiting";
        EXPECT_EQ(script.callNames(), QStringList{QStringLiteral("later")});
        EXPECT_EQ(script.calls[0].text, kServiceRaw);
        EXPECT_EQ(out->value(), (DictationProcessingExecutionResult{serviceDraftNamed(QStringLiteral("later"))
                                                                        .applyingFinalText(QStringLiteral("Lunch on Saturday.")),
                                                                    QStringLiteral("later_decision_projection"), std::nullopt}));
    }
}

TEST_F(DictationProcessingServiceTest, FailuresOfTheSmartFinalisationAndTheFullPolishArePassedOnUnchanged)
{
    // The two errors are of different kinds, so an answer carrying the wrong one is noticed.
    const DictationProcessingError unsafe =
        DictationProcessingError::thoughtAware(ThoughtAwareDictationResolutionError::unsafeFallback(QStringLiteral("missing_cue")));
    const DictationProcessingError engine = DictationProcessingError::engine(QStringLiteral("model_unavailable"));
    script.smartFailure = unsafe;
    script.polishFailure = engine;
    const DictationProcessingAnswer smart = run(serviceRequest(true, ServiceRoute::thoughtAware));
    ASSERT_FALSE(smart.ok());
    EXPECT_EQ(smart.error(), unsafe);
    // The general smart case runs through the same operation as thoughtAware, so its failure must
    // come back just as unchanged, without a switch to another operation.
    const DictationProcessingAnswer plainSmart = run(serviceRequest(true, ServiceRoute::codingIntent));
    ASSERT_FALSE(plainSmart.ok());
    EXPECT_EQ(plainSmart.error(), unsafe);
    const DictationProcessingAnswer polished = run(serviceRequest(false, ServiceRoute::fullPolish));
    ASSERT_FALSE(polished.ok());
    EXPECT_EQ(polished.error(), engine);
}

// The live operations reach the real polisher: without a model, the light full polish is the
// transcript draft, and the long clean-up (here bypassing the model for a short text) reports its
// mode code.
TEST(DictationProcessingServiceLive, DefaultServiceRunsTheTextPolisher)
{
    const auto service = DictationProcessingService::makeDefault();
    DictationProcessingExecutionRequest polish = serviceRequest(false, ServiceRoute::fullPolish);
    polish.polishRequest.level = PolishLevel::light;
    // The virtual clock drives the scripted operations only, so the default service is run to its
    // end on an event loop.
    const DictationProcessingAnswer polished = test::finishOnEventLoop(service->process(polish));
    // The streamed message is evaluated only when the check fails, which is when there is an error
    // to read.
    ASSERT_TRUE(polished.ok()) << polished.error().failureReason().toStdString();
    EXPECT_EQ(polished.value().source, QStringLiteral("full_polish"));
    EXPECT_EQ(polished.value().draft.rawTranscript, kServiceRaw);
    // Shows that the polisher did work on the text, without tying the test to its exact wording.
    EXPECT_NE(polished.value().draft.finalText, kServiceRaw);

    DictationProcessingExecutionRequest longCleanup = serviceRequest(true, ServiceRoute::localDecisionsOnly);
    longCleanup.cleanupTrigger = DictationCleanupTrigger::wordCount;
    longCleanup.tinyPreCleanupText = kServiceTiny;
    const DictationProcessingAnswer cleaned = test::finishOnEventLoop(service->process(longCleanup));
    ASSERT_TRUE(cleaned.ok());
    // The clean-up's mode code, whichever it took.
    EXPECT_TRUE(LongDictationCleanupPolicy::longDictationCleanupModeFromString(cleaned.value().source).has_value())
        << cleaned.value().source.toStdString();
    // The clean-up started from the shorter kServiceTiny, so the raw stage must have been set back
    // here as well, this time with the real operation.
    EXPECT_EQ(cleaned.value().draft.rawTranscript, kServiceRaw);
    EXPECT_NE(cleaned.value().draft.finalText, kServiceTiny);
}
