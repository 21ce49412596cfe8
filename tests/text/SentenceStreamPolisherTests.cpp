/*
 * Checks a pipeline that turns a growing dictation preview into finished sentences, along with its
 * static text helpers and its calls to a local language model. A fixture ties together a virtual
 * clock, a scripted model and an environment map, so deadlines and switches are set by the test
 * and no real time passes. In the session tests, previews go in through ingest, settled sentences
 * show up in units, and assemble joins them to the final text. That path depends on order: begin a
 * session, ingest, authorise, then assemble. The remaining tests call splitting, matching,
 * paragraphing and formatting directly, with the scripted model replying or staying silent.
 */
#include "text/SentenceStreamPolisher.h"

#include "platform/Async.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QHash>

namespace ploxen {
namespace {

using test::finishOn;
using test::VirtualTime;

// A local model with scripted answers: ready or cold, an answer per system prompt (or a failure),
// an optional delay; it records every request.
class ScriptedFormattingModel final : public LocalFormattingModel {
public:
    explicit ScriptedFormattingModel(VirtualTime& time) : time_(time) {}

    bool isModelReady(LocalLLMModel) const override { return ready; }

    // The request is recorded before any wait or cancellation check, so the requests vector counts
    // calls that were asked, including those whose answer came too late to be used.
    QCoro::Task<std::optional<QString>> complete(Request request, CancellationToken token) override
    {
        requests.push_back(request);
        // With a zero delay the coroutine never waits on the scheduler and answers without the
        // clock moving.
        if (delay.count() > 0)
            co_await sleepFor(time_.scheduler(), delay, token);
        // A token cancelled during the sleep ends in an empty optional, the same result as a
        // scripted failure.
        if (token.isCancelled())
            co_return std::optional<QString>();
        // A prompt with no scripted answer yields a default-constructed optional, so a test that
        // scripts nothing gets a model that fails.
        co_return answers.value(request.systemPrompt);
    }

    bool ready = true;
    Duration delay{0};
    QHash<QString, std::optional<QString>> answers;
    std::vector<Request> requests;

private:
    VirtualTime& time_;
};

// Member order matters here. The model keeps a reference to the clock, and the pipeline is given
// pointers to the clock's scheduler and to the model, so both must be built before the pipeline
// and destroyed after it. The environment lambda captures this, so the fixture must stay where it
// was constructed. It reads the map on each call, which lets a test change a variable after the
// pipeline exists.
struct PipelineFixture {
    VirtualTime time;
    ScriptedFormattingModel model{time};
    QHash<QString, QString> environment;
    SentenceStreamPolisher pipeline{SentenceStreamPolisher::Dependencies{
        &time.scheduler(),
        &model,
        // Stage 0 stands in as a visible mark, so a test sees which text was cleaned.
        [](const QString& sentence, bool) { return sentence + QStringLiteral(" "); },
        {},
        [this](const char* name) { return environment.value(QString::fromLatin1(name)); },
    }};

    // The model is selected only together with the flag, so the default snapshot describes a
    // session without a local model.
    TextPolishingExecutionSnapshot snapshot(bool localModel = false)
    {
        TextPolishingExecutionSnapshot s;
        s.useLocalLLM = localModel;
        if (localModel)
            s.selectedLocalModel = LocalLLMModel::qwen3_5_08b_4bit;
        return s;
    }
};

TEST(SentenceStreamPolisher, PromotesASentenceSeenTwiceUnchanged)
{
    PipelineFixture f;
    f.environment.insert(QStringLiteral("PLOXEN_SEMANTIC_PARAGRAPHS"), QStringLiteral("0"));
    f.pipeline.beginSession(f.snapshot());
    f.pipeline.ingest(QStringLiteral("Hello there."));
    // The sentence is complete but nothing follows it yet, so this preview does not count as a
    // sighting. The next one, where "How are" follows, is the first, and the third preview is the
    // second sighting that promotes it.
    EXPECT_TRUE(f.pipeline.units().isEmpty());
    f.pipeline.ingest(QStringLiteral("Hello there. How are"));
    EXPECT_TRUE(f.pipeline.units().isEmpty());
    f.pipeline.ingest(QStringLiteral("Hello there. How are you?"));
    EXPECT_EQ(f.pipeline.units(), QStringList{QStringLiteral("Hello there. ")});
    // The next candidate changes between previews and restarts its count.
    f.pipeline.ingest(QStringLiteral("Hello there. How are you? I"));
    f.pipeline.ingest(QStringLiteral("Hello there. How are you doing? I am"));
    f.pipeline.ingest(QStringLiteral("Hello there. How are you doing? I am fine"));
    EXPECT_EQ(f.pipeline.units().size(), 2);
}

TEST(SentenceStreamPolisher, ACorrectionAfterTheCandidateDropsIt)
{
    PipelineFixture f;
    f.pipeline.beginSession(f.snapshot());
    // The same preview arrives twice, so "Meet at three." is seen twice with text after it. The
    // "No wait" that follows still keeps it from becoming a unit.
    f.pipeline.ingest(QStringLiteral("Meet at three. No wait, at four."));
    f.pipeline.ingest(QStringLiteral("Meet at three. No wait, at four."));
    EXPECT_TRUE(f.pipeline.units().isEmpty());
}

TEST(SentenceStreamPolisher, DisabledPipelineStaysIdle)
{
    PipelineFixture f;
    f.environment.insert(QStringLiteral("PLOXEN_SENTENCE_PIPELINE"), QStringLiteral("0"));
    f.pipeline.beginSession(f.snapshot());
    // With the variable at "0", beginSession leaves the lifecycle at idle instead of recording.
    EXPECT_EQ(f.pipeline.lifecycle(), SentenceStreamPolisher::Lifecycle::idle);
    f.pipeline.ingest(QStringLiteral("A b. C d. E f."));
    EXPECT_TRUE(f.pipeline.units().isEmpty());
    // Only the text "0" is shown to switch the pipeline off: "false" leaves it enabled. The new
    // value takes effect on the same pipeline object, because isEnabled sees the map as it is now.
    f.environment.insert(QStringLiteral("PLOXEN_SENTENCE_PIPELINE"), QStringLiteral("false"));
    EXPECT_TRUE(f.pipeline.isEnabled());
}

TEST(SentenceStreamPolisher, AssemblesTheMatchedPrefixAndTheTail)
{
    PipelineFixture f;
    f.pipeline.beginSession(f.snapshot());
    f.pipeline.ingest(QStringLiteral("Hello there. How are"));
    f.pipeline.ingest(QStringLiteral("Hello there. How are you? I"));
    f.pipeline.ingest(QStringLiteral("Hello there. How are you? I am"));
    f.pipeline.ingest(QStringLiteral("Hello there. How are you? I am"));
    ASSERT_EQ(f.pipeline.units().size(), 2);
    // Work of an earlier session cannot authorise or assemble this one.
    const QUuid stale = QUuid::createUuid();
    // An id from another session changes nothing: the lifecycle stays at recording after the
    // authorisation, and both units survive the attempt to end the session.
    f.pipeline.authorizeModelProcessing(stale);
    EXPECT_EQ(f.pipeline.lifecycle(), SentenceStreamPolisher::Lifecycle::recording);
    f.pipeline.endSession(QStringLiteral("stale"), stale);
    EXPECT_EQ(f.pipeline.units().size(), 2);

    // Authorising with the session's own id has to come before assemble, which otherwise returns
    // nothing.
    f.pipeline.authorizeModelProcessing(f.pipeline.sessionID());
    const auto assembly = finishOn(f.time, f.pipeline.assemble(QStringLiteral("Hello there. How are you? I am fine.")));
    ASSERT_TRUE(assembly);
    // The double space comes from two sources: the mark added by the cleaning stage and the
    // separator of the join. The single space at the end is the mark of the second sentence. The
    // tail carries no mark, so it is the raw remainder of the final text and has not been through
    // the cleaning stage.
    EXPECT_EQ(assembly->polishedPrefix, QStringLiteral("Hello there.  How are you? "));
    EXPECT_EQ(assembly->tail, QStringLiteral("I am fine."));
    EXPECT_FALSE(assembly->breakBeforeTail);
    EXPECT_EQ(assembly->matchedSentenceCount, 2);
    EXPECT_EQ(assembly->totalSentenceCount, 3);
    EXPECT_EQ(f.pipeline.lifecycle(), SentenceStreamPolisher::Lifecycle::idle);
}

TEST(SentenceStreamPolisher, NoAssemblyWithoutMatchAuthorisationOrSecondSentence)
{
    PipelineFixture f;
    f.pipeline.beginSession(f.snapshot());
    f.pipeline.ingest(QStringLiteral("Hello there. How are"));
    f.pipeline.ingest(QStringLiteral("Hello there. How are you"));
    f.pipeline.authorizeModelProcessing();
    // This session is authorised, but the final text opens with "Hello there, how are you?" as one
    // sentence. That does not match the promoted "Hello there.", so there is no prefix to build
    // on.
    EXPECT_FALSE(finishOn(f.time, f.pipeline.assemble(QStringLiteral("Hello there, how are you? I am fine."))));

    f.pipeline.beginSession(f.snapshot());
    f.pipeline.ingest(QStringLiteral("Hello there. How are"));
    f.pipeline.ingest(QStringLiteral("Hello there. How are you"));
    // Here the first sentence would match, but authorizeModelProcessing was not called for the new
    // session. The refused assembly still takes the lifecycle back to idle.
    EXPECT_FALSE(finishOn(f.time, f.pipeline.assemble(QStringLiteral("Hello there. How are you?"))));
    EXPECT_EQ(f.pipeline.lifecycle(), SentenceStreamPolisher::Lifecycle::idle);
}

TEST(SentenceStreamPolisher, SentencesKeysAndJoins)
{
    // Match keys ignore repeated spaces and closing punctuation but keep case, so a sentence that
    // changes only its first letter's case counts as different.
    EXPECT_EQ(SentenceStreamPolisher::normalizedForMatch(QStringLiteral("hello   there!")),
              SentenceStreamPolisher::normalizedForMatch(QStringLiteral("hello there")));
    EXPECT_NE(SentenceStreamPolisher::normalizedForMatch(QStringLiteral("Hello there")),
              SentenceStreamPolisher::normalizedForMatch(QStringLiteral("hello there")));
    const QStringList abc{QStringLiteral("A."), QStringLiteral("B."), QStringLiteral("C.")};
    // The numbers are one-based and name the sentence that opens a paragraph. 3 puts a blank line
    // before "C.", while 1 has no effect because nothing precedes the first sentence.
    EXPECT_EQ(SentenceStreamPolisher::joinSentences(abc, {3}), QStringLiteral("A. B.\n\nC."));
    EXPECT_EQ(SentenceStreamPolisher::joinSentences(abc, {1}), QStringLiteral("A. B. C."));
    // A sentence ends where a capital or a digit follows, so "Zwei?" is cut before "3". The
    // lower-case "ja." does not open a new sentence and stays with "3 Tage!". Outer and doubled
    // spaces are dropped.
    EXPECT_EQ(SentenceStreamPolisher::splitSentences(QStringLiteral("  Eins.  Zwei? 3 Tage! ja. ")),
              (QStringList{QStringLiteral("Eins."), QStringLiteral("Zwei?"), QStringLiteral("3 Tage! ja.")}));
}

TEST(SentenceStreamPolisher, ParagraphRepliesAndTopicShifts)
{
    // Numbers outside the useful range are dropped singly: 1 in "1, 3", and 9 when there are 8
    // sentences. A reply with too many breaks is discarded whole, as with five starts for 8
    // sentences or three for 5. Words around the numbers also void the reply, while a closing dot
    // or newline does no harm.
    const struct {
        const char* reply;
        int count;
        QSet<int> starts;
    } cases[] = {
        {"3,6", 8, {3, 6}}, {"NONE", 8, {}}, {"1, 3", 8, {3}}, {"3,6,9", 8, {3, 6}}, {"2,3,4,5,6", 8, {}},
        {"2,3,4", 5, {}},   {"Sentences 3 and 6", 8, {}}, {"3.", 4, {3}}, {"3, 6\n", 8, {3, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SentenceStreamPolisher::parseParagraphStarts(QString::fromUtf8(c.reply), c.count), c.starts) << c.reply;

    EXPECT_EQ(SentenceStreamPolisher::explicitTopicShiftParagraphStarts(
                  {QStringLiteral("Wir haben das Budget besprochen."), QStringLiteral("Jetzt zu einem anderen Thema: der Urlaub.")}),
              QSet<int>{2});
    EXPECT_TRUE(SentenceStreamPolisher::explicitTopicShiftParagraphStarts(
                    {QString::fromUtf8("Als Nächstes geht es um die Planung."), QStringLiteral("Danke.")})
                    .isEmpty());
    // The cue is recognised regardless of case, and the result is the one-based number of the
    // sentence that carries it.
    EXPECT_EQ(SentenceStreamPolisher::explicitTopicShiftParagraphStarts({QStringLiteral("Gut."), QStringLiteral("ANDERES THEMA, bitte.")}),
              QSet<int>{2});
    EXPECT_EQ(SentenceStreamPolisher::explicitTopicShiftParagraphedText(QStringLiteral("Wir sind fertig. Anderes Thema: Urlaub.")),
              QStringLiteral("Wir sind fertig.\n\nAnderes Thema: Urlaub."));
    // Without a cue the text comes back exactly as given, so the double space and the single line
    // break must survive.
    const QString noCue = QStringLiteral("Erste Zeile.\nZweite  Zeile.");
    EXPECT_EQ(SentenceStreamPolisher::explicitTopicShiftParagraphedText(noCue), noCue);
}

// A topic shift breaks the paragraph; the line breaks the speaker dictated stay where they were.
TEST(SentenceStreamPolisher, TopicShiftParagraphsKeepDictatedLineBreaks)
{
    // Only the space before "Anderes Thema" turns into a blank line. Splitting the whole text into
    // sentences and joining them again would lose the list lines and the blank line before
    // "Danke."
    EXPECT_EQ(SentenceStreamPolisher::explicitTopicShiftParagraphedText(
                  QStringLiteral("Einkaufsliste:\n- Milch\n- Eier\n\nDanke. Anderes Thema: der Urlaub.")),
              QStringLiteral("Einkaufsliste:\n- Milch\n- Eier\n\nDanke.\n\nAnderes Thema: der Urlaub."));
}

TEST(SentenceStreamPolisher, TokenSafeCandidates)
{
    const QString input = QStringLiteral("hello world this is a test");
    // A candidate may change case, punctuation and paragraph breaks as long as the words stay the
    // same and in order.
    EXPECT_EQ(SentenceStreamPolisher::tokenSafeFormattingCandidate(input, QStringLiteral("Hello world, this is a test.")),
              QStringLiteral("Hello world, this is a test."));
    EXPECT_EQ(SentenceStreamPolisher::tokenSafeFormattingCandidate(input, QStringLiteral("Hello world!\n\nThis is a test.")),
              QStringLiteral("Hello world!\n\nThis is a test."));
    // The rejected answers add a word, a list marker or a code fence, or are empty.
    for (const char* rejected : {"Hello world. This is a great test.", "- Hello world this is a test",
                                 "1. Hello world this is a test", "```hello world this is a test```", ""})
        EXPECT_EQ(SentenceStreamPolisher::tokenSafeFormattingCandidate(input, QString::fromUtf8(rejected)), std::nullopt) << rejected;
    // An added apostrophe counts as a changed word, not as punctuation.
    EXPECT_EQ(SentenceStreamPolisher::tokenSafeFormattingCandidate(QStringLiteral("its"), QString::fromUtf8("it’s")), std::nullopt);
}

TEST(SentenceStreamPolisher, TokenSafeFormattingAsksAWarmModelWithinItsBudget)
{
    PipelineFixture f;
    const auto model = std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit);
    const QString eight = QStringLiteral("one two three four five six seven eight");
    f.model.answers.insert(SentenceStreamPolisher::tokenSafeSystemPrompt(), QStringLiteral("One two three, four five six seven eight."));
    // Seven words are below the minimum, so the model is not asked at all. Eight words are enough.
    EXPECT_FALSE(finishOn(f.time, f.pipeline.tokenSafelyFormattedText(QStringLiteral("one two three four five six seven"), model)));
    EXPECT_TRUE(f.model.requests.empty());
    EXPECT_EQ(finishOn(f.time, f.pipeline.tokenSafelyFormattedText(eight, model)),
              QStringLiteral("One two three, four five six seven eight."));
    ASSERT_EQ(f.model.requests.size(), 1u);
    EXPECT_EQ(f.model.requests[0].preferredTokenBudget, 96);
    EXPECT_EQ(f.model.requests[0].systemPrompt, SentenceStreamPolisher::tokenSafeSystemPrompt());
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("word");
    // The scripted answer does not fit these 200 words, so the result is ignored. Only the token
    // budget matters: 512 here against 96 for eight words.
    finishOn(f.time, f.pipeline.tokenSafelyFormattedText(many.join(QLatin1Char(' ')), model));
    EXPECT_EQ(f.model.requests.back().preferredTokenBudget, 512);

    // A late answer loses against the four-second deadline.
    f.model.delay = std::chrono::seconds(5);
    // The outer optional tells whether the task has finished, the inner one what it returned. At
    // 3999 ms it is still running. At 4001 ms it has finished with nothing, although the model
    // would answer at 5000 ms.
    std::optional<std::optional<QString>> late;
    auto collector = test::storeResult(f.pipeline.tokenSafelyFormattedText(eight, model), &late);
    f.time.advance(std::chrono::milliseconds(3999));
    EXPECT_FALSE(late.has_value());
    f.time.advance(std::chrono::milliseconds(2));
    ASSERT_TRUE(late.has_value());
    EXPECT_FALSE(late->has_value());

    f.model.ready = false;
    EXPECT_FALSE(finishOn(f.time, f.pipeline.tokenSafelyFormattedText(eight, model)));
}

TEST(SentenceStreamPolisher, ParagraphingFallsBackToTopicShiftsWithoutAUsableAnswer)
{
    PipelineFixture f;
    const auto model = std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit);
    const QString five = QStringLiteral("Eins. Zwei. Drei. Anderes Thema: vier. Fünf.");
    // "NONE" yields no starts, so the topic cue decides and the break lands before sentence 4.
    f.model.answers.insert(SentenceStreamPolisher::paragraphSystemPrompt(), QStringLiteral("NONE"));
    EXPECT_EQ(finishOn(f.time, f.pipeline.paragraphedDeterministicText(five, model)),
              QStringLiteral("Eins. Zwei. Drei.\n\nAnderes Thema: vier. Fünf."));
    // A usable answer replaces the cue instead of adding to it: the break goes before sentence 3,
    // and "Anderes Thema" gets none.
    f.model.answers.insert(SentenceStreamPolisher::paragraphSystemPrompt(), QStringLiteral("3"));
    EXPECT_EQ(finishOn(f.time, f.pipeline.paragraphedDeterministicText(five, model)),
              QStringLiteral("Eins. Zwei.\n\nDrei. Anderes Thema: vier. Fünf."));
    // Three sentences are too few to ask about, so the request count must not move.
    const std::size_t before = f.model.requests.size();
    EXPECT_EQ(finishOn(f.time, f.pipeline.paragraphedDeterministicText(QStringLiteral("Eins. Zwei. Drei."), model)),
              QStringLiteral("Eins. Zwei. Drei."));
    EXPECT_EQ(f.model.requests.size(), before);
    f.model.delay = std::chrono::seconds(10);
    std::optional<QSet<int>> late;
    auto collector = test::storeResult(f.pipeline.requestParagraphStarts(SentenceStreamPolisher::splitSentences(five), model), &late);
    f.time.advance(std::chrono::seconds(5));
    // After five seconds the ten-second answer is still pending, yet the task has finished with
    // the cue's sentence number 4.
    EXPECT_EQ(late, QSet<int>{4});
}

TEST(SentenceStreamPolisher, WarmupAsksOnceTheSelectedModelIsReady)
{
    PipelineFixture f;
    f.model.ready = false;
    f.pipeline.beginSession(f.snapshot(true));
    // An unready model is not asked, but the warm-up keeps waiting: two seconds after the model
    // becomes ready, exactly one request has gone out.
    f.time.advance(std::chrono::seconds(5));
    EXPECT_TRUE(f.model.requests.empty());
    f.model.ready = true;
    f.time.advance(std::chrono::seconds(2));
    ASSERT_EQ(f.model.requests.size(), 1u);
    EXPECT_EQ(f.model.requests[0].text, SentenceStreamPolisher::warmupText());
    EXPECT_EQ(f.model.requests[0].preferredTokenBudget, 96);

    // A session without the local model never warms up, and a reset stops a pending warm-up.
    f.pipeline.beginSession(f.snapshot(false));
    f.time.advance(std::chrono::seconds(40));
    f.pipeline.beginSession(f.snapshot(true));
    // Ending the session before the clock moves must cancel the pending warm-up. The total
    // therefore stays at the one request from the first session, even after another 40 seconds.
    f.pipeline.endSession(QStringLiteral("post_processing_complete"));
    f.time.advance(std::chrono::seconds(40));
    EXPECT_EQ(f.model.requests.size(), 1u);
}

}  // namespace
}  // namespace ploxen
