// The three finalisers: every outcome as a mode and a fallback reason, on scripted models and
// virtual time.

#include "text/TextPolisher.h"

#include "text/TextPolisherFake.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::finishOn;
using test::PolisherFixture;
using Mode = LongDictationCleanupMode;

// Gives exactly the requested number of distinct words, "item0 item1 item2" for 3. With no
// punctuation and no repair phrase, length is what sets such a text apart.
QString sentenceOf(int words)
{
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts << QStringLiteral("item%1").arg(i);
    return parts.join(QLatin1Char(' '));
}

// Fills in both a local model and a cloud configuration, so the preference alone decides which of
// the two is used.
PolishRequest cleanupRequest(PolishBackendPreference preference)
{
    PolishRequest request;
    request.backendPreference = preference;
    request.executionSnapshot.selectedLocalModel = LocalLLMModel::qwen3_5_08b_4bit;
    request.executionSnapshot.dictationCleanupCloudConfigurations = {PolisherFixture::managedConfiguration()};
    return request;
}

// A long dictation always ends in a draft. What differs is the mode, which says how the draft came
// about, and the reason, which is set in the rows where a model was wanted but its answer wasn't
// used.
TEST(TextPolisherLongCleanup, OutcomesTable)
{
    struct Case {
        const char* name;
        QString text;
        double duration;
        PolishBackendPreference preference;
        // Passed to the finaliser on its own. The request still lists a cloud configuration in
        // every row, so this flag is what makes the cloud missing.
        bool cloudAvailable;
        bool modelReady;
        // Absent where the model isn't expected to be reached; the fake would then give its stock
        // answer.
        std::optional<test::FakeManagedChat::Reply> cloudReply;
        Mode mode;
        std::optional<QString> reason;
    };
    // At 10 seconds, 200 words are enough to start the long clean-up, while the short sentence of
    // the same duration in the first row is not.
    const QString longText = sentenceOf(200);
    // Several rows depend on what happens to the answer afterwards. The end token is cleaned away
    // and leaves nothing, hence empty_output. A reply after 7 seconds misses the 6 second limit.
    // Six words in place of 200 trip the meaning-loss guard, and the same 200 words with a full
    // stop pass it.
    const Case cases[] = {
        {"no trigger", QStringLiteral("we meet at the office tomorrow"), 10, PolishBackendPreference::localFirst, true, true, std::nullopt,
         Mode::shortCleanup, std::nullopt},
        {"missing cloud configuration", longText, 10, PolishBackendPreference::cloudOnly, false, true, std::nullopt,
         Mode::longDeterministic, QStringLiteral("missing_cloud_configuration")},
        {"local model not ready", longText, 10, PolishBackendPreference::localOnly, true, false, std::nullopt, Mode::longDeterministic,
         QStringLiteral("local_model_not_ready")},
        {"empty answer", longText, 10, PolishBackendPreference::cloudOnly, true, true,
         test::FakeManagedChat::Reply{QStringLiteral("<|endoftext|>"), Duration(0)}, Mode::longDeterministic,
         QStringLiteral("empty_output")},
        {"model error", longText, 10, PolishBackendPreference::cloudOnly, true, true,
         test::FakeManagedChat::Reply{CloudCallFailure(ChatClientError{500, {}}), Duration(0)},
         Mode::longDeterministic, QStringLiteral("processing_error")},
        {"answer after the limit", longText, 10, PolishBackendPreference::cloudOnly, true, true,
         test::FakeManagedChat::Reply{QStringLiteral("late"), std::chrono::seconds(7)}, Mode::longTimeout, QStringLiteral("timeout")},
        {"truncated answer", longText, 10, PolishBackendPreference::cloudOnly, true, true,
         test::FakeManagedChat::Reply{QStringLiteral("A short summary of it all."), Duration(0)}, Mode::longDeterministic,
         QStringLiteral("meaning_loss_guard")},
        {"accepted", longText, 10, PolishBackendPreference::cloudOnly, true, true,
         test::FakeManagedChat::Reply{longText + QStringLiteral("."), Duration(0)}, Mode::longLLM, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so no script, request or clock reading carries over.
        PolisherFixture f;
        f.local.ready = c.modelReady;
        if (c.cloudReply)
            f.managed.script = {*c.cloudReply};
        // Declared before the collector, which writes through its address, so it is destroyed
        // after it.
        std::optional<LongDictationCleanupResult> result;
        auto collector = test::storeResult(
            f.polisher->finalizeLongPlainDictation(c.text, cleanupRequest(c.preference), c.duration, DictationCleanupTrigger::none,
                                                   std::nullopt, c.cloudAvailable, false),
            &result);
        // Ten seconds go past both the limit and the 7 second reply. The late answer therefore has
        // its chance to arrive, and the timed-out result must still stand.
        f.time.advance(std::chrono::seconds(10));
        // Stops the test here if nothing finished, since the checks below dereference the result.
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->mode, c.mode) << c.name;
        EXPECT_EQ(result->fallbackReason, c.reason) << c.name;
        // Only the model whose answer was kept is reported.
        const std::optional<TextModelRun> kept = c.mode == Mode::longLLM ? std::optional(TextModelRun{QStringLiteral("model-m"), false})
                                                                          : std::nullopt;
        EXPECT_EQ(result->textModel, kept) << c.name;
        // "summary" occurs in the truncated answer, so this shows that a rejected answer doesn't
        // slip into the fallback draft.
        if (c.mode != Mode::longLLM)
            EXPECT_FALSE(result->draft.finalText.contains(QLatin1String("summary"))) << c.name;
    }
}

// Four ways to arrive at a limit: many words in a short time, fewer words over a longer time, a
// repair phrase in a mid-length text, and a limit given by the caller.
TEST(TextPolisherLongCleanup, TimeLimitsFollowLengthAndKind)
{
    // The time limit shows in when the time-out fires: a model that never answers.
    struct Case {
        QString text;
        double duration;
        // In seconds, while the expected value is in milliseconds: 3.0 here is 3000 there.
        std::optional<double> given;
        int expectedMs;
    };
    // 200 words in 10 seconds and 90 words in 50 seconds both get 6000 ms. The text with "no wait"
    // gets 4500 ms; it is long enough to go to the model rather than be repaired on the spot. The
    // last row repeats the first with a given limit, which wins over the computed 6000 ms.
    const Case cases[] = {
        {sentenceOf(200), 10, std::nullopt, 6000},
        {sentenceOf(90), 50, std::nullopt, 6000},
        {QStringLiteral("take the bus, no wait, the train to the big conference in the city centre with all of my wonderful "
                        "colleagues from the new office downstairs and two more people from sales"),
         20, std::nullopt, 4500},
        {sentenceOf(200), 10, 3.0, 3000},
    };
    for (const Case& c : cases) {
        PolisherFixture f;
        // Far beyond the longest limit in the table, so the end of a call can't be caused by the
        // answer.
        f.managed.script = {{QStringLiteral("never in time"), std::chrono::seconds(60)}};
        std::optional<LongDictationCleanupResult> result;
        auto collector = test::storeResult(
            f.polisher->finalizeLongPlainDictation(c.text, cleanupRequest(PolishBackendPreference::cloudOnly), c.duration,
                                                   DictationCleanupTrigger::none, c.given, true, false),
            &result);
        // Stops one millisecond short and then takes the last step. For 6000 ms nothing may be
        // there at 5999 and the result must be there at 6000, so a limit that is off by a
        // millisecond in either direction fails.
        f.time.advance(std::chrono::milliseconds(c.expectedMs - 1));
        EXPECT_FALSE(result.has_value()) << c.expectedMs;
        f.time.advance(std::chrono::milliseconds(1));
        ASSERT_TRUE(result.has_value()) << c.expectedMs;
        EXPECT_EQ(result->fallbackReason, QStringLiteral("timeout"));
    }
}

// Ten words with one self-correction are settled by rules alone, without waiting for a model.
TEST(TextPolisherLongCleanup, ShortRepairTakesTheInstantLane)
{
    PolisherFixture f;
    test::LogCapture logs;
    // The local backend is ready and allowed, so the empty request list below means that the model
    // was passed over by choice and not because it was unavailable.
    const LongDictationCleanupResult result =
        finishOn(f.time, f.polisher->finalizeLongPlainDictation(QStringLiteral("I take the bus, no wait, the train at 9"),
                                                               cleanupRequest(PolishBackendPreference::localOnly), 6,
                                                               DictationCleanupTrigger::none, std::nullopt, true, false));
    EXPECT_EQ(result.mode, Mode::repairDeterministic);
    // No reason is given, because the deterministic result is the intended one here and not a
    // fallback.
    EXPECT_EQ(result.fallbackReason, std::nullopt);
    EXPECT_TRUE(f.local.requests.empty());
    EXPECT_EQ(logs.count({QStringLiteral("reason=short_repair_fast_lane")}), 1);
    // The correction must be carried out and not just tidied: the phrase that announces it is gone
    // from the final text.
    EXPECT_FALSE(result.draft.finalText.contains(QLatin1String("no wait")));
}

// The short cloud road has modes of its own, but the same contract: a draft in every row, and a
// reason where a wanted model answer was not used.
TEST(TextPolisherShortCloudCleanup, OutcomesTable)
{
    struct Case {
        const char* name;
        QString text;
        bool configured;
        // Asks for the cursor context to be attached. That needs a selected configuration, so
        // without one the run ends as invalid_configuration and the cloud isn't called.
        bool attach;
        std::optional<test::FakeManagedChat::Reply> reply;
        Mode mode;
        std::optional<QString> reason;
    };
    // Fifteen words, which the token limit below depends on. "15:00" is the fact that a faulty
    // answer loses.
    const QString text = QStringLiteral("we meet anna in berlin at 15:00 to plan the launch of the new app");
    // The answer of two quote marks is cleaned to nothing. "In the afternoon" reads well but has
    // lost "15:00", so the fact guard refuses it. A host that can't be found is a transport_error,
    // while a 401 reply means that the service was reached and gives processing_error. "ähm" is
    // removed as a filler, so nothing is left to send and no reason is given.
    const Case cases[] = {
        {"accepted", text, true, false,
         test::FakeManagedChat::Reply{QStringLiteral("We meet Anna in Berlin at 15:00 to plan the launch of the new app."), Duration(0)},
         Mode::shortCloudLLM, std::nullopt},
        {"empty answer", text, true, false, test::FakeManagedChat::Reply{QStringLiteral("\"\""), Duration(0)},
         Mode::shortCloudDeterministic, QStringLiteral("empty_output")},
        {"lost a fact", text, true, false,
         test::FakeManagedChat::Reply{QStringLiteral("We meet Anna in Berlin in the afternoon to plan the launch of the new app."),
                                      Duration(0)},
         Mode::shortCloudDeterministic, QStringLiteral("repair_fact_guard")},
        {"too late", text, true, false, test::FakeManagedChat::Reply{QStringLiteral("late"), std::chrono::seconds(3)},
         Mode::shortCloudTimeout, QStringLiteral("timeout")},
        {"offline", text, true, false,
         test::FakeManagedChat::Reply{CloudCallFailure(TransportFailure{QNetworkReply::HostNotFoundError}), Duration(0)},
         Mode::shortCloudDeterministic, QStringLiteral("transport_error")},
        {"rejected", text, true, false, test::FakeManagedChat::Reply{CloudCallFailure(ChatClientError{401, {}}), Duration(0)},
         Mode::shortCloudDeterministic, QStringLiteral("processing_error")},
        {"cursor context without a selected configuration", text, false, true, std::nullopt, Mode::shortCloudDeterministic,
         QStringLiteral("invalid_configuration")},
        {"nothing left to clean", QStringLiteral("ähm"), true, false, std::nullopt, Mode::shortCloudDeterministic, std::nullopt},
    };
    for (const Case& c : cases) {
        PolisherFixture f;
        if (c.reply)
            f.managed.script = {*c.reply};
        TextPolisher::CloudCleanupExecutionContext context;
        context.shouldAttachCursorContext = c.attach;
        // Left empty otherwise, which is how the polisher learns that no cloud model is selected.
        if (c.configured)
            context.selectedCloudConfigurations = {PolisherFixture::managedConfiguration(QStringLiteral("groq"))};
        std::optional<LongDictationCleanupResult> result;
        auto collector = test::storeResult(f.polisher->finalizeShortCloudPlainDictation(c.text, PolishRequest{}, 4.0, std::nullopt, false,
                                                                                        context),
                                           &result);
        // Past the 3 second reply of the late row, so that answer would have arrived if it were
        // still awaited.
        f.time.advance(std::chrono::seconds(5));
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->mode, c.mode) << c.name;
        EXPECT_EQ(result->fallbackReason, c.reason) << c.name;
        // A model is named exactly when its answer was kept. A call that was made and then
        // rejected isn't reported.
        EXPECT_EQ(result->textModel.has_value(), c.mode == Mode::shortCloudLLM) << c.name;
        if (result->textModel) {
            EXPECT_EQ(result->textModel->modelID, QStringLiteral("model-m")) << c.name;
            EXPECT_FALSE(result->textModel->onDevice) << c.name;
        }
        // Limits the check to rows where the service was really asked; front() on an empty list is
        // undefined. The "ähm" row has no reply and is left out this way.
        if (c.configured && c.reply && c.text == text) {
            EXPECT_EQ(f.managed.completions.front().maxTokens, 84) << "4 × 15 words + 24";
            // The same limit decides the late row: 1.8 seconds pass before its 3 second reply.
            EXPECT_EQ(f.managed.completions.front().timeoutMs, 1800);
        }
        // The fallback has its capital and full stop, but "anna" and "berlin" stay in lower case.
        // That also tells it apart from the model's answer, which capitalises both.
        if (c.mode != Mode::shortCloudLLM && c.text == text)
            EXPECT_EQ(result->draft.finalText, QStringLiteral("We meet anna in berlin at 15:00 to plan the launch of the new app.")) << c.name;
        // The row is picked out by its name, so renaming it in the table without changing this
        // line would silently drop the check.
        if (QString::fromUtf8(c.name) == QLatin1String("cursor context without a selected configuration"))
            EXPECT_TRUE(f.managed.completions.empty());
    }
}

TEST(TextPolisherShortCloudCleanup, WithoutASelectedModelThePromptEnhanceRouteAnswers)
{
    // No cloud model selected and no cursor context: prompt enhancement's cloud route is asked
    // with the system prompt, the payload, temperature 0, the route's tokens and its time limit.
    using Answer = Result<TextPolisher::CloudTextCompletionResult, PolishFailure>;
    // The fields are the text, the backend, the provider, the model and the source, in that order.
    // Three of them are looked for in the log line further down.
    const TextPolisher::CloudTextCompletionResult answered{QStringLiteral("We meet Anna in Berlin at 15:00 to plan the launch of the new app."),
                                                           QStringLiteral("managed_cloud_fallback"), QStringLiteral("groq"),
                                                           QStringLiteral("openai/gpt-oss-120b"), QStringLiteral("managed_cloud")};
    struct Case {
        const char* name;
        // Whether the route is installed at all. Rows with true must also have a reply, because it
        // is dereferenced when the route is called.
        bool routed;
        std::optional<Answer> reply;
        Duration delay;
        Mode mode;
        std::optional<QString> reason;
    };
    // The reasons depend on where the run ended. A rejection by the managed cloud is
    // provider_api_error here, while a 401 on a selected configuration in the table above is
    // processing_error. Without a route there is nobody to ask, hence invalid_configuration.
    const Case cases[] = {
        {"answer", true, Answer(answered), Duration(0), Mode::shortCloudLLM, std::nullopt},
        {"managed cloud rejects", true, Answer(failure(PolishFailure(PolishError::apiError))), Duration(0),
         Mode::shortCloudDeterministic, QStringLiteral("provider_api_error")},
        {"empty answer", true, Answer(TextPolisher::CloudTextCompletionResult{QString(), {}, {}, {}, {}}), Duration(0),
         Mode::shortCloudDeterministic, QStringLiteral("empty_output")},
        {"past the deadline", true, Answer(answered), std::chrono::seconds(3), Mode::shortCloudTimeout, QStringLiteral("timeout")},
        {"no route", false, std::nullopt, Duration(0), Mode::shortCloudDeterministic, QStringLiteral("invalid_configuration")},
    };
    const QString text = QStringLiteral("we meet anna in berlin at 15:00 to plan the launch of the new app");
    for (const Case& c : cases) {
        PolisherFixture f;
        test::LogCapture logs;
        std::vector<TextPolisher::PromptEnhanceCompletion> asked;
        // Written by the reply once it resumes, so it has to be declared outside the route.
        bool cancelledAtDeadline = false;
        // A fresh set with just a scheduler, the policies and perhaps the route. It holds none of
        // the fixture's model fakes, so an answer can't come from one of those.
        TextPolisher::Services services;
        services.scheduler = &f.time.scheduler();
        services.policies = f.policies;
        // The reply is a coroutine of its own over copies: the route's closure may be gone by the
        // time the reply resumes.
        const auto reply = [](Scheduler& scheduler, Duration delay, Answer answer, bool* cancelled,
                              CancellationToken token) -> QCoro::Task<Answer> {
            // Parameters are copied into the coroutine's own frame, while captures would stay in
            // the closure. That is why this lambda captures nothing and takes what it needs as
            // arguments.
            if (delay.count() > 0)
                co_await sleepFor(scheduler, delay, token);
            *cancelled = token.isCancelled();
            co_return answer;
        };
        if (c.routed)
            services.promptEnhanceCloudRoute = [&](TextPolisher::PromptEnhanceCompletion completion, CancellationToken token) {
                // Runs at the call itself, before a delay, so a request that later times out is
                // recorded too.
                asked.push_back(completion);
                return reply(f.time.scheduler(), c.delay, *c.reply, &cancelledAtDeadline, token);
            };
        // Replaces the services given by the fixture's constructor.
        f.polisher->setServices(services);
        std::optional<LongDictationCleanupResult> result;
        auto collector = test::storeResult(
            f.polisher->finalizeShortCloudPlainDictation(text, PolishRequest{}, 4.0, std::nullopt, false, {}), &result);
        // Long enough for the 3 second reply to resume after the deadline and store what its token
        // says.
        f.time.advance(std::chrono::seconds(5));
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->mode, c.mode) << c.name;
        EXPECT_EQ(result->fallbackReason, c.reason) << c.name;
        EXPECT_EQ(result->draft.finalText, c.mode == Mode::shortCloudLLM
                                               ? answered.text
                                               : QStringLiteral("We meet anna in berlin at 15:00 to plan the launch of the new app."))
            << c.name;
        // Leaves the loop body before asked[0] is read, which doesn't exist without a route.
        if (!c.routed) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        // Exactly one request, also in the rows that fail: a rejection or an empty answer isn't
        // tried again.
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_EQ(asked[0].temperature, 0.0);
        EXPECT_EQ(asked[0].maxTokens, 84) << "4 × 15 words + 24";
        EXPECT_EQ(asked[0].timeoutMs, 1800);
        // Compared without case, because the payload may hold the cleaned sentence, which begins
        // with "We".
        EXPECT_TRUE(asked[0].userPrompt.contains(QStringLiteral("we meet anna in berlin"), Qt::CaseInsensitive)) << c.name;
        EXPECT_FALSE(asked[0].systemPrompt.isEmpty());
        if (c.delay.count() > 0)
            EXPECT_TRUE(cancelledAtDeadline) << "the pass is called off when its time limit passes";
        if (c.mode == Mode::shortCloudLLM)
            EXPECT_TRUE(logs.contains({QStringLiteral("shortCloudCleanup=short_cloud_llm"), QStringLiteral("backend=managed_cloud_fallback"),
                                       QStringLiteral("provider=groq"), QStringLiteral("source=managed_cloud")}));
        // The dictated name stands in the transcript and in the answer, so a log line that quotes
        // either of them fails here.
        for (const QString& line : logs.texts())
            EXPECT_FALSE(line.contains(QStringLiteral("anna"), Qt::CaseInsensitive)) << line.toStdString();
    }
}

// The cases run one after another on a single fixture, so scripts, policies and recorded requests
// carry over from one to the next and their order matters.
TEST(TextPolisherSmartDictation, GuardsAndFallbacksByIntent)
{
    PolisherFixture f;
    PolishRequest request = cleanupRequest(PolishBackendPreference::localOnly);
    const QString bug = QStringLiteral("the export button does nothing when I click it and the copy button is broken since version 2.4 "
                                       "on the settings screen of the app");
    // Handing the decision in fixes the intent and the confidence, so this test doesn't depend on
    // how they would be detected.
    const DictationFormattingDecision bugDecision{DictationFormattingIntent::bugReport, DictationFormattingConfidence::high,
                                                  {QStringLiteral("bug-language")}};

    // Keeps "2.4", the one fact in the dictation that the guard can easily check, and is therefore
    // delivered unchanged.
    f.local.script = {{QStringLiteral("**Problem:** Export and copy buttons fail since 2.4 on the settings screen."), Duration(0)}};
    auto result = finishOn(f.time, f.polisher->finalizeSmartDictationDraft(bug, request, false, bugDecision));
    EXPECT_EQ(result.value().finalText, QStringLiteral("**Problem:** Export and copy buttons fail since 2.4 on the settings screen."));

    // The answer lost "2.4": the structured fallback goes out instead.
    f.local.script = {{QStringLiteral("**Problem:** Export and copy buttons fail on the settings screen."), Duration(0)}};
    result = finishOn(f.time, f.polisher->finalizeSmartDictationDraft(bug, request, false, bugDecision));
    // The structured fallback is built from the speaker's own words under a fixed German heading,
    // although the dictation is English.
    EXPECT_TRUE(result.value().finalText.startsWith(QStringLiteral("**Problembeschreibung:**\n\nThe export button does nothing")));

    // A model error gives the structured fallback too.
    f.local.script = {{LocalModelPolishFailure{LocalModelPolishFailure::Kind::generationFailed, {}}, Duration(0)}};
    result = finishOn(f.time, f.polisher->finalizeSmartDictationDraft(bug, request, false, bugDecision));
    EXPECT_TRUE(result.value().finalText.startsWith(QStringLiteral("**Problembeschreibung:**")));

    // Low confidence runs no model.
    const std::size_t asked = f.local.requests.size();
    const DictationFormattingDecision low{DictationFormattingIntent::listOrActionItems, DictationFormattingConfidence::low, {}};
    result = finishOn(f.time, f.polisher->finalizeSmartDictationDraft(bug, request, false, low));
    EXPECT_EQ(f.local.requests.size(), asked);

    // A thought-aware dictation whose controls cannot be settled is refused.
    f.policies->signalPhrases = {{QStringLiteral("side note"), ThoughtAwareDictationSignal::sideNote}};
    const auto refused = finishOn(f.time, f.polisher->finalizeSmartDictationDraft(QStringLiteral("side note: keep it short. We ship."), request,
                                                                                  false, std::nullopt));
    // Must hold before error() is read on the next line.
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().reason(), QStringLiteral("ambiguous_control_scope"));

    // With a projection and no tone request the projection is delivered without a model.
    f.policies->projection = [](const QString&) { return QStringLiteral("we ship on friday"); };
    const auto projected = finishOn(f.time, f.polisher->finalizeSmartDictationDraft(QStringLiteral("side note: keep it short. We ship on Friday."),
                                                                                    request, false, std::nullopt));
    EXPECT_EQ(projected.value().finalText, QStringLiteral("We ship on friday."));
}

}  // namespace
}  // namespace ploxen

namespace ploxen {
namespace {

TEST(TextPolisherLongCleanup, DerivedRequestAndTimeLimit)
{
    // Fields are set to values other than those expected afterwards, so a field that was merely
    // copied where it should be reset shows up. Locale and backend preference are the two that
    // carry over.
    PolishRequest given;
    given.preset = ContextPreset::email;
    given.appProfile = AppProfile::gmail;
    given.locale = QStringLiteral("de-DE");
    given.customInstructions = QStringLiteral("   ");
    given.backendPreference = PolishBackendPreference::cloudOnly;
    given.groundedNameCandidates = {QStringLiteral("Anna")};
    given.thoughtAwareModelContext = ThoughtAwareModelContext{};
    PolishRequest derived = TextPolisher::buildLongPlainDictationCleanupRequest(given);
    EXPECT_EQ(derived.preset, ContextPreset::autoPreset);
    EXPECT_EQ(derived.appProfile, AppProfile::none);
    EXPECT_EQ(derived.locale, QStringLiteral("de-DE"));
    EXPECT_EQ(derived.backendPreference, PolishBackendPreference::cloudOnly);
    // An exact character count, so a change to the wording of the preference text has to be
    // followed here.
    EXPECT_EQ(derived.customInstructions.size(), 527) << "spaces only: the bare preference text";
    EXPECT_TRUE(derived.dictationPlainTextMode);
    EXPECT_EQ(derived.dictationFormattingIntent, DictationFormattingIntent::plainParagraph);
    EXPECT_TRUE(derived.groundedNameCandidates.isEmpty());
    EXPECT_FALSE(derived.thoughtAwareModelContext.has_value());
    // The outer spaces are trimmed, and the remaining instructions go last under their own
    // heading. Blank instructions, as above, add no such heading.
    given.customInstructions = QStringLiteral(" Keep it formal. ");
    derived = TextPolisher::buildLongPlainDictationCleanupRequest(given);
    EXPECT_TRUE(derived.customInstructions.endsWith(QStringLiteral("\n\nUser style preferences:\nKeep it formal.")));

    // A limit of 0 s is a 1 ms deadline; an operation's own timeout is the clean-up's timeout too.
    PolisherFixture f;
    // Needs a full second, far more than the 1 ms deadline. The closure is kept in a named
    // variable so that it lives longer than the suspended coroutine made from it.
    std::function<QCoro::Task<PolishOutcome>(CancellationToken)> never = [&f](CancellationToken token) -> QCoro::Task<PolishOutcome> {
        co_await sleepFor(f.time.scheduler(), std::chrono::seconds(1), token);
        co_return PolishOutcome(QStringLiteral("late"));
    };
    std::optional<PolishOutcome> zero;
    // Zero doesn't mean unlimited, nor does it fail before the operation has started.
    auto first = test::storeResult(f.polisher->withTimeout<QString>(0, never), &zero);
    f.time.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(zero.has_value());
    EXPECT_TRUE(std::holds_alternative<LongDictationCleanupTimeoutError>(zero->error()));
    // Fails at once with a backend timeout, long before 2.5 seconds are over. It still comes out
    // as the clean-up's timeout error, so callers have one kind of timeout to handle.
    std::function<QCoro::Task<PolishOutcome>(CancellationToken)> ownTimeout = [](CancellationToken) -> QCoro::Task<PolishOutcome> {
        co_return PolishOutcome(failure(PolishFailure(TextPolishingBackendError::timeout(QStringLiteral("http_timeout"), 408))));
    };
    EXPECT_TRUE(std::holds_alternative<LongDictationCleanupTimeoutError>(finishOn(f.time, f.polisher->withTimeout<QString>(2.5, ownTimeout)).error()));
    // Another backend failure, here a 401, passes through with its type unchanged.
    std::function<QCoro::Task<PolishOutcome>(CancellationToken)> rejected = [](CancellationToken) -> QCoro::Task<PolishOutcome> {
        co_return PolishOutcome(failure(PolishFailure(TextPolishingBackendError::httpStatus(401))));
    };
    EXPECT_TRUE(std::holds_alternative<TextPolishingBackendError>(finishOn(f.time, f.polisher->withTimeout<QString>(2.5, rejected)).error()));
}

TEST(TextPolisherEntries, SmartRoadBackendAndFormattingOnly)
{
    PolisherFixture f;
    // A bare enumeration is sent to the smart road, while an ordinary sentence that happens to
    // contain a comma is not.
    EXPECT_TRUE(f.polisher->shouldRouteLongDictationThroughSmartLLM(QStringLiteral("milk, eggs, bread, butter"), false));
    EXPECT_FALSE(f.polisher->shouldRouteLongDictationThroughSmartLLM(QStringLiteral("Hello there, how are you"), false));
    // With the flag set, localFirst turns into cloudOnly. localOnly is left alone even then, so a
    // dictation meant to stay on the device isn't moved to the cloud.
    EXPECT_EQ(TextPolisher::resolveSmartDictationBackendPreference(PolishBackendPreference::localFirst, true),
              PolishBackendPreference::cloudOnly);
    EXPECT_EQ(TextPolisher::resolveSmartDictationBackendPreference(PolishBackendPreference::localOnly, true),
              PolishBackendPreference::localOnly);
    EXPECT_EQ(TextPolisher::resolveSmartDictationBackendPreference(PolishBackendPreference::localFirst, false),
              PolishBackendPreference::localFirst);
    // An unencrypted address is refused as a configuration error before a request can be built
    // from it.
    EXPECT_EQ(TextPolisher::cloudTextChatCompletionsURL(QStringLiteral("http://example.com"), true).error(), PolishError::invalidConfiguration);
    // Just the spacing around the comma changes. No capital and no full stop are added, unlike in
    // the full clean-up.
    EXPECT_EQ(TextPolisher::applySpokenFormattingCommandsOnly(QStringLiteral("ja ,gut")), QStringLiteral("ja, gut"));
    // Outer and doubled spaces go, and a mark moves to the word before it with one space after it.
    // A colon or comma between two digits is part of a number: "10:30" and "3,5" stay whole, while
    // "eins,2" has a digit on one side only and becomes "eins, 2".
    const std::pair<const char*, const char*> formattingOnly[] = {
        {"  um 10:30  oder 3,5  ", "um 10:30 oder 3,5"},  // times and decimals keep their marks
        {"ja ,gut:so", "ja, gut: so"},
        {"eins,2 und 3;vier", "eins, 2 und 3; vier"},
        {"Frage ?Antwort", "Frage? Antwort"},
    };
    for (const auto& [given, expected] : formattingOnly)
        EXPECT_EQ(TextPolisher::applySpokenFormattingCommandsOnly(QString::fromUtf8(given)), QString::fromUtf8(expected)) << given;

    // Rephrase: an empty text runs nothing; without a runner the failure is returned, not thrown.
    EXPECT_EQ(finishOn(f.time, f.polisher->rephrase(QString(), RephraseTonality::formal)).value(), QString());
    // A single space is not an empty text, so it does get as far as needing a runner and fails.
    EXPECT_FALSE(finishOn(f.time, f.polisher->rephrase(QStringLiteral(" "), RephraseTonality::formal)).ok());
}

}  // namespace
}  // namespace ploxen
