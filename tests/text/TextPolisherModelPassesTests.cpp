// The model roads of the polisher against scripted neighbours: the dispatcher, the local pass with
// its cloud fallback and the cloud single pass.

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

// Joins distinct words with single blanks, so a count of 3 gives "word0 word1 word2" and a count
// of 0 gives an empty string. The number of words is exactly the argument, which the token limit
// checks rely on, and there is no blank at either end, so results can be compared with equality or
// endsWith.
QString modelPassWordsOf(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QStringLiteral("word%1").arg(i);
    return words.join(QLatin1Char(' '));
}

// Sets only the preference, the intent and a selected local model; the rest keeps the defaults of
// PolishRequest. No cloud configuration is filled in, so a test of the cloud roads must add its
// own lists before it calls the polisher.
PolishRequest requestFor(PolishBackendPreference preference, std::optional<DictationFormattingIntent> intent = std::nullopt)
{
    PolishRequest request;
    request.backendPreference = preference;
    request.dictationFormattingIntent = intent;
    request.executionSnapshot.selectedLocalModel = LocalLLMModel::qwen3_5_08b_4bit;
    return request;
}

// Two runs on one fixture that differ only in the intent: nine plain words skip the models, the
// same nine words as a bug report do not. This pins that the bypass depends on more than the
// length of the text.
TEST(TextPolisherDispatch, ShortPlainDictationBypassesEveryModel)
{
    PolisherFixture f;
    test::LogCapture logs;
    // The blanks at both ends matter: the bypass has to hand back exactly this text, so a road
    // that trimmed or polished it would fail the comparison below.
    const QString text = QStringLiteral("  nine words are not enough for any model here  ");
    const PolishOutcome outcome =
        finishOn(f.time, f.polisher->polishPreparedText(text, requestFor(PolishBackendPreference::localFirst), false, false));
    EXPECT_EQ(outcome.value(), text);
    EXPECT_TRUE(f.local.requests.empty());
    // An empty request list alone would also fit a run that failed early. The logged reason and
    // the missing llm_polish step together show that the dispatcher chose to skip the model.
    EXPECT_EQ(logs.count({QStringLiteral("Model bypass reason=short-model-bypass")}), 1);
    EXPECT_FALSE(f.stepNames().contains(QStringLiteral("llm_polish")));

    // The same text with a structured intent runs a model.
    finishOn(f.time, f.polisher->polishPreparedText(text, requestFor(PolishBackendPreference::localFirst,
                                                                     DictationFormattingIntent::bugReport),
                                                    false, false));
    // The fake's list grows over the whole test. The first run added nothing, so the single
    // request belongs to the second run.
    EXPECT_EQ(f.local.requests.size(), 1u);
    ASSERT_FALSE(f.steps.empty());
    EXPECT_EQ(f.steps.back().name, QStringLiteral("llm_polish"));
    EXPECT_EQ(f.steps.back().route, QStringLiteral("localFirst"));
    EXPECT_EQ(f.steps.back().promptID, QStringLiteral("text-polish.local.auto@v1"));
}

TEST(TextPolisherDispatch, CloudRoadsUseTheirConfigurationsAndProfiles)
{
    PolisherFixture f;
    PolishRequest request = requestFor(PolishBackendPreference::cloudOnly, DictationFormattingIntent::bugReport);
    // Heavy is what makes this a two-pass run: a formatting call first, then a rewriting call over
    // its answer.
    request.level = PolishLevel::heavy;
    request.outputMode = OutputMode::autoFormat;
    request.appProfile = AppProfile::slack;
    request.customInstructions = QStringLiteral("Be warm.");
    // The two lists hold different configurations so that the recorded route tells which one was
    // read: the bug report travels on "openai", the plain paragraph further down on "chat". With
    // equal entries a mix-up of the lists would go unnoticed.
    request.executionSnapshot.longFormCloudConfigurations = {PolisherFixture::managedConfiguration()};
    request.executionSnapshot.dictationCleanupCloudConfigurations = {PolisherFixture::managedConfiguration(QStringLiteral("groq"))};
    // One scripted answer for each pass, taken in order and without delay. The outcome must be the
    // second one, because the first is only the input of the rewrite.
    f.managed.script = {{QStringLiteral("formatted"), Duration(0)}, {QStringLiteral("rewritten"), Duration(0)}};

    const PolishOutcome outcome = finishOn(f.time, f.polisher->polishPreparedText(modelPassWordsOf(30), request, false, false));
    EXPECT_EQ(outcome.value(), QStringLiteral("rewritten"));
    // Stops the test here if a pass is missing, since the lines below index both completions.
    ASSERT_EQ(f.managed.completions.size(), 2u);
    EXPECT_EQ(f.managed.routes, (QStringList{QStringLiteral("openai"), QStringLiteral("openai")}));
    // Pass 1 formats without the user's instructions; pass 2 rewrites the first answer with them.
    EXPECT_FALSE(f.managed.completions[0].messages[1].value(QStringLiteral("content")).contains(QLatin1String("Be warm.")));
    EXPECT_TRUE(f.managed.completions[1].messages[1].value(QStringLiteral("content")).contains(QLatin1String("Be warm.")));
    EXPECT_TRUE(f.managed.completions[1].messages[1].value(QStringLiteral("content")).endsWith(QLatin1String("formatted")));
    EXPECT_EQ(f.steps.back().promptID, QStringLiteral("text-polish.cloud.auto@v1"));

    // A plain dictation uses the dictation clean-up configurations; preset raw runs no model.
    request.dictationFormattingIntent = DictationFormattingIntent::plainParagraph;
    // The level goes back to medium together with the new intent, and the request object otherwise
    // keeps its earlier values, the instructions and both configuration lists included.
    request.level = PolishLevel::medium;
    finishOn(f.time, f.polisher->polishPreparedText(modelPassWordsOf(30), request, false, false));
    EXPECT_EQ(f.managed.routes.last(), QStringLiteral("chat"));
    EXPECT_EQ(f.managed.completions.back().maxTokens, 160);
    request.preset = ContextPreset::raw;
    // The count is taken after the earlier calls, so the check holds however many passes those
    // made: all that matters is that the raw preset adds none and returns its 30 words unchanged.
    const std::size_t before = f.managed.completions.size();
    EXPECT_EQ(finishOn(f.time, f.polisher->polishPreparedText(modelPassWordsOf(30), request, false, false)).value(), modelPassWordsOf(30));
    EXPECT_EQ(f.managed.completions.size(), before);
}

// One arguments object is changed step by step, so the order of the blocks matters. The local
// request count runs through them as 0 after the raw preset, 2 after the heavy run, and still 2
// once no model is selected.
TEST(TextPolisherLocalPass, LevelsRoadsAndTheAbsentModel)
{
    PolisherFixture f;
    TextPolisher::LocalPolishArguments arguments;
    arguments.text = modelPassWordsOf(20);
    arguments.executionSnapshot.selectedLocalModel = LocalLLMModel::qwen3_5_2b_4bit;

    arguments.preset = ContextPreset::raw;
    EXPECT_EQ(finishOn(f.time, f.polisher->polishWithLocalLLM(arguments)).value(), arguments.text);
    // Without this reset the raw preset would stay in force and the heavy run below would just
    // return its input.
    arguments.preset = ContextPreset::autoPreset;

    arguments.level = PolishLevel::heavy;
    f.local.script = {{QStringLiteral("first pass"), Duration(0)}, {QStringLiteral("Here is the result: second pass"), Duration(0)}};
    std::optional<TextModelRun> answeredBy;
    EXPECT_EQ(finishOn(f.time, f.polisher->polishWithLocalLLM(arguments, {}, &answeredBy)).value(), QStringLiteral("second pass"))
        << "the answer is cleaned of the model's preamble";
    // The pass reports the model whose answer it gave back.
    EXPECT_EQ(answeredBy, (TextModelRun{toString(LocalLLMModel::qwen3_5_2b_4bit), true}));
    // Exactly two also proves that the raw run before it asked the model nothing.
    ASSERT_EQ(f.local.requests.size(), 2u);
    EXPECT_EQ(f.local.requests[0].task, LocalModelPolishTask::format);
    EXPECT_EQ(f.local.requests[1].task, LocalModelPolishTask::rewrite);
    // The rewrite works on the answer of the formatting pass, not on the 20 words given at the
    // start.
    EXPECT_EQ(f.local.requests[1].text, QStringLiteral("first pass"));
    EXPECT_EQ(f.local.requests[1].model, LocalLLMModel::qwen3_5_2b_4bit);

    // No selected model: the first request fails without reaching the runtime.
    arguments.executionSnapshot.selectedLocalModel.reset();
    // Local-first is not switched on yet, so the failure goes straight to the caller instead of to
    // a cloud provider.
    const PolishOutcome missing = finishOn(f.time, f.polisher->polishWithLocalLLM(arguments));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(std::get<TextPolishingBackendError>(missing.error()).diagnosticCode, QStringLiteral("invalid_configuration"));
    EXPECT_EQ(f.local.requests.size(), 2u);

    // With local-first the cloud answers instead, over the text this pass was given.
    arguments.useLocalFirst = true;
    arguments.dictationFormattingIntent = DictationFormattingIntent::bugReport;
    arguments.executionSnapshot.longFormCloudConfigurations = {PolisherFixture::managedConfiguration()};
    // Clears what the heavy run stored, so the model compared below was reported by this call.
    answeredBy.reset();
    EXPECT_EQ(finishOn(f.time, f.polisher->polishWithLocalLLM(arguments, {}, &answeredBy)).value(), QStringLiteral("cloud answer"));
    EXPECT_EQ(answeredBy, (TextModelRun{QStringLiteral("model-m"), false})) << "the cloud model that answered, not the local one";
    EXPECT_TRUE(f.managed.completions.back().messages[1].value(QStringLiteral("content")).endsWith(arguments.text));
    // The text has just 20 words, yet the limit is 2048: for a bug report the short limits of a
    // plain dictation do not apply.
    EXPECT_EQ(f.managed.completions.back().maxTokens, 2048);
}

// Follows a local-first run through its whole chain: the local model overruns its deadline, two
// cloud providers fail in different ways and the third one answers. A second run then has
// everything fail.
TEST(TextPolisherLocalPass, LocalDeadlineThenCloudAttemptsInOrder)
{
    PolisherFixture f;
    test::LogCapture logs;
    TextPolisher::LocalPolishArguments arguments;
    // With 200 words the plain dictation is past the 160-word boundary, which is why the first
    // cloud call below carries 384 tokens and not 160.
    arguments.text = modelPassWordsOf(200);
    arguments.useLocalFirst = true;
    arguments.dictationFormattingIntent = DictationFormattingIntent::plainParagraph;
    arguments.executionSnapshot.selectedLocalModel = LocalLLMModel::qwen3_5_08b_4bit;
    arguments.executionSnapshot.dictationCleanupCloudConfigurations = {
        PolisherFixture::managedConfiguration(QStringLiteral("openai")), PolisherFixture::managedConfiguration(QStringLiteral("groq")),
        PolisherFixture::managedConfiguration(QStringLiteral("other"))};
    // The local answer is due at 20 seconds but the clock moves by only 8, so the cloud can be
    // reached only because the local deadline ran out.
    f.local.script = {{QStringLiteral("too late"), std::chrono::seconds(20)}};
    f.managed.script = {{CloudCallFailure(TransportFailure{QNetworkReply::ConnectionRefusedError}), Duration(0)},
                        {CloudCallFailure(ChatClientError{500, {}}), Duration(0)},
                        {QStringLiteral("third answers"), Duration(0)}};

    std::optional<PolishOutcome> outcome;
    // The result is stored on the side rather than awaited with finishOn, which leaves the test to
    // decide how far the clock moves.
    auto collector = test::storeResult(f.polisher->polishWithLocalLLM(arguments), &outcome);
    f.time.advance(std::chrono::milliseconds(8000));
    f.time.settle();
    // Fails here, before the optional is read, if the chain has not ended within the 8 seconds.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->value(), QStringLiteral("third answers"));
    EXPECT_EQ(f.local.deadlineCancellations, 1);
    EXPECT_EQ(logs.count({QStringLiteral("attempt=1/3")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("attempt=3/3")}), 1);
    // Of three attempts only the first two have another configuration behind them, hence two and
    // not three.
    EXPECT_EQ(logs.count({QStringLiteral("fallbackAvailable=true")}), 2);
    EXPECT_EQ(f.managed.completions.front().maxTokens, 384);

    // Every attempt failing, the last one offline: the caller hears the local model's error.
    f.managed.script = {{CloudCallFailure(TransportFailure{QNetworkReply::HostNotFoundError}), Duration(0)}};
    f.local.script = {{LocalModelPolishFailure{LocalModelPolishFailure::Kind::generationFailed, QStringLiteral("boom")}, Duration(0)}};
    const PolishOutcome offline = finishOn(f.time, f.polisher->polishWithLocalLLM(arguments));
    ASSERT_FALSE(offline.ok());
    // The code stems from the local generation failure, not from the unreachable host, so a caller
    // is told about the model it chose.
    EXPECT_EQ(std::get<TextPolishingBackendError>(offline.error()).diagnosticCode, QStringLiteral("backend_failure"));
    // The capture covers both runs. One entry in total means that the refused connection and the
    // missing host did not each count as being offline.
    EXPECT_EQ(logs.count({QStringLiteral("treating as offline")}), 1);
}

TEST(TextPolisherLocalPass, PlainTextRoadNeverDeliversALossyAnswer)
{
    PolisherFixture f;
    test::VirtualTime& time = f.time;
    TextPolisher::LocalPolishArguments arguments;
    arguments.text = QStringLiteral("we checked the logs this morning and found nothing unusual in the export service at all");
    arguments.dictationPlainTextMode = true;
    arguments.executionSnapshot.selectedLocalModel = LocalLLMModel::qwen3_5_08b_4bit;
    // No formatting model is ready in this build, so the road gives the paragraphed text.
    const PolishOutcome outcome = finishOn(time, f.polisher->polishWithLocalLLM(arguments));
    ASSERT_TRUE(outcome.ok());
    // The capital "We" shows that the rule-based clean-up still ran: the text is neither the raw
    // input nor a model's rewrite.
    EXPECT_TRUE(outcome.value().startsWith(QStringLiteral("We checked the logs")));
    EXPECT_TRUE(f.local.requests.empty()) << "the plain-text road never asks the model to rewrite";
}

TEST(TextPolisherCloudPass, CancellingStopsTheCleanUpBeforeTheNextProvider)
{
    PolisherFixture f;
    TextPolisher::CloudPolishArguments arguments;
    arguments.text = modelPassWordsOf(20);
    // The second configuration gives the pass somewhere to go after the first; with one entry the
    // count at the end would prove nothing.
    arguments.cloudConfigurations = {PolisherFixture::managedConfiguration(), PolisherFixture::managedConfiguration(QStringLiteral("groq"))};
    f.managed.script = {{QStringLiteral("slow"), std::chrono::seconds(3)}};
    CancellationToken token;
    std::optional<PolishOutcome> outcome;
    auto collector = test::storeResult(f.polisher->polishCloudSinglePass(arguments, TextPolishingDeadline::interactive(), token), &outcome);
    f.time.advance(std::chrono::seconds(1));
    token.cancel();
    // The clock now stands at 6 seconds, past the 3 at which the slow answer was due, so neither
    // that answer nor a follow-up call can still be pending when the checks run.
    f.time.advance(std::chrono::seconds(5));
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    EXPECT_TRUE(std::get<TextPolishingBackendError>(outcome->error()).isCancellation);
    EXPECT_EQ(f.managed.completions.size(), 1u) << "a cancelled clean-up must not go to the next provider";
}

TEST(TextPolisherCloudPass, TheUsersKeyNeverTravelsInAPrompt)
{
    PolisherFixture f;
    TextPolisher::CloudPolishArguments arguments;
    const QString key = QStringLiteral("gsk_live_secret_0123456789");
    arguments.text = QStringLiteral("my key is ") + key + QStringLiteral(" please keep it");
    // The same key stands in the dictated text, in the instructions and in the configuration, so
    // both ways into a prompt are covered at once.
    arguments.customInstructions = QStringLiteral("Use ") + key;
    arguments.cloudConfigurations = {PolisherFixture::groqConfiguration(key)};
    finishOn(f.time, f.polisher->polishCloudSinglePass(arguments));
    ASSERT_EQ(f.groq.completions.size(), 1u);
    // Looks at every message of the call, whatever its role, because text and instructions may end
    // up in different ones.
    for (const PolishChatCompletionClient::Message& message : f.groq.completions.front().messages)
        EXPECT_FALSE(message.content.contains(key));
    EXPECT_EQ(f.groq.completions.front().apiKey, key) << "the key goes only where a key belongs";
}

TEST(TextPolisherCloudPass, TokenLimitsTemperatureAndBackendChoice)
{
    PolisherFixture f;
    TextPolisher::CloudPolishArguments arguments;
    arguments.dictationFormattingIntent = DictationFormattingIntent::plainParagraph;
    arguments.cloudConfigurations = {PolisherFixture::managedConfiguration(QStringLiteral("groq"))};
    // 159 and 160 words sit on the two sides of the boundary: the first gets 160 tokens, the
    // second 384. Moving the limit by one word would break one of the two checks.
    arguments.text = modelPassWordsOf(159);
    finishOn(f.time, f.polisher->polishCloudSinglePass(arguments));
    arguments.text = modelPassWordsOf(160);
    finishOn(f.time, f.polisher->polishCloudSinglePass(arguments));
    arguments.dictationFormattingIntent = DictationFormattingIntent::listOrActionItems;
    // Four words would fall under the smallest limit as a plain paragraph; the list intent lifts
    // them to 2048, so the intent is weighed before the length.
    arguments.text = QStringLiteral("implement the login function");
    finishOn(f.time, f.polisher->polishCloudSinglePass(arguments));
    ASSERT_EQ(f.managed.completions.size(), 3u);
    EXPECT_EQ(f.managed.completions[0].maxTokens, 160);
    EXPECT_EQ(f.managed.completions[1].maxTokens, 384);
    EXPECT_EQ(f.managed.completions[2].maxTokens, 2048);
    EXPECT_DOUBLE_EQ(f.managed.completions[2].temperature, 0.7);  // "vibecoding", detected
    EXPECT_TRUE(f.groq.completions.empty()) << "a managed configuration goes to the managed backend even for groq";
    arguments.cloudConfigurations.clear();
    // With nobody to ask, the pass succeeds with the text it was given instead of reporting an
    // error.
    EXPECT_EQ(finishOn(f.time, f.polisher->polishCloudSinglePass(arguments)).value(), arguments.text);
}

}  // namespace
}  // namespace ploxen
