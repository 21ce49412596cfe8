/*
 * Puts a dictated question to the fallback assistant on a virtual clock and checks what was shown,
 * delivered, recorded or dropped. AssistantFallbackApp holds the state that the operations read
 * (account, token, epoch, answer) and the journal they write. Its fallback() binds those
 * operations to the struct itself, so a test can change the state between two advances of the
 * clock and see how a waiting request takes it. A test calls one of the two handlers, moves the
 * clock past the answer's two seconds and compares the journal, the recorded authors or the log.
 */
#include "dictation/completion/GeneralAssistantFallback.h"

#include "platform/Async.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

using AssistantAnswer = GeneralAssistantFallback::Answer;

// Wraps a text as an answer that was given, as opposed to failure(...). Left without an author,
// the answer names nobody to record on the history entry.
AssistantAnswer answerText(const QString& text, std::optional<TextAuthor> author = std::nullopt)
{
    return AssistantAnswer(GeneralAssistantFallback::Answered{text, std::move(author)});
}

// The answer is taken by value and so lives in the coroutine across the wait. A test that changes
// app.answer while a request is pending affects the next request, not the reply already on its
// way. The scheduler is held by reference and has to outlive the wait.
QCoro::Task<AssistantAnswer> answerAfterAssistantDelay(Scheduler& scheduler, Duration delay, AssistantAnswer answer)
{
    co_await sleepFor(scheduler, delay);
    co_return answer;
}

// The delegate's state the entries read, and what the tasks did, in one journal.
struct AssistantFallbackApp {
    explicit AssistantFallbackApp(VirtualTime& t) : time(t) {}

    VirtualTime& time;
    // A test switches account by storing a new lease here: isAccountCurrent compares the lease it
    // is given with this one, so a request begun under the old lease stops being current.
    AccountDataLease account{QUuid::createUuid(), QUuid::createUuid()};
    std::optional<QUuid> token = QUuid::createUuid();
    // A command cycle counts as current while both the token and this epoch match. The tests here
    // replace the token and leave the epoch as it is.
    std::uint64_t epoch = 3;
    AssistantAnswer answer = answerText(QStringLiteral("Paris is the capital of France."));
    // Two seconds leave room to advance one second, change the account or the token, and advance
    // five more, so that the answer arrives after the change.
    Duration answerTakes = 2s;
    QStringList journal;
    // The token given to each currency check, in call order: front() is the first check's and
    // back() the last one's.
    std::vector<std::optional<QUuid>> requestedTokens;
    QStringList presentedTopics;  // as the presentation guard remembers them
    // The authors recorded on history entries, by entry.
    QList<std::pair<QUuid, TextAuthor>> authors;
    // Where the words were recorded in history.
    const QUuid historyEntry = QUuid::createUuid();

    // The operations capture this struct by pointer, so it must outlive the fallback and whatever
    // request still waits. Each call builds a new fallback over the same state, which lets a test
    // use several while the journal and the presented topics carry on.
    GeneralAssistantFallback fallback()
    {
        GeneralAssistantFallback::Operations ops;
        ops.currentAccount = [this] { return account; };
        ops.isAccountCurrent = [this](const AccountDataLease& lease) { return lease == account; };
        ops.aiInteractionToken = [this] { return token; };
        ops.aiResearchCancelEpoch = [this] { return epoch; };
        ops.isCurrentAICommandCycle = [this](const std::optional<QUuid>& t, std::uint64_t e) {
            // Recorded before the comparison, so that a check which fails still leaves its token
            // behind.
            requestedTokens.push_back(t);
            // Two absent tokens compare equal, so a request made without a token stays current as
            // long as app.token is empty.
            return t == token && e == epoch;
        };
        ops.presentStatus = [this](const QString& text, const QString& phase) {
            journal << QStringLiteral("status(%1,%2)").arg(text, phase);
        };
        ops.runGeneralAssistantRequest = [this](GeneralAssistantRequestIntent intent, QString rawPrompt, std::optional<QString> hint) {
            journal << QStringLiteral("general(%1,%2,%3)").arg(toString(intent.kind), rawPrompt, hint.value_or(QStringLiteral("-")));
            // The delay and the answer are read here, when the request is made, so both have to be
            // set before the handler is called.
            return answerAfterAssistantDelay(time.scheduler(), answerTakes, answer);
        };
        ops.runUniversalRequest = [this](QString rawPrompt, QString query) {
            journal << QStringLiteral("universal(%1,%2)").arg(rawPrompt, query);
            return answerAfterAssistantDelay(time.scheduler(), answerTakes, answer);
        };
        ops.deliverAnswer = [this](const QString& text, const DictationCycleID&) { journal << QStringLiteral("deliver(%1)").arg(text); };
        ops.presentAnswer = [this](const QString& topic, const QString& text, const DictationCycleID&) {
            journal << QStringLiteral("present(%1,%2)").arg(topic, text);
        };
        ops.isDuplicatePresentation = [this](const QString& topic) {
            // The lookup comes before the append; the other way round, even the first showing of a
            // topic would count as a repeat. A repeat is appended as well, so the list shows how
            // often the guard was asked.
            const bool repeat = presentedTopics.contains(topic);
            presentedTopics << topic;
            return repeat;
        };
        ops.completeWithoutInjection = [this](bool success, const std::optional<QString>& message, const DictationCycleID&) {
            // The flag is written as a number: a failure reads complete(0,...) and a success
            // complete(1,...).
            journal << QStringLiteral("complete(%1,%2)").arg(success).arg(message.value_or(QStringLiteral("-")));
            return true;
        };
        ops.updateHistoryText = [this](const QUuid& id, const QString& text) {
            journal << QStringLiteral("history(%1,%2)").arg(id == historyEntry ? QStringLiteral("entry") : QStringLiteral("other"), text);
        };
        ops.recordAnswerAuthor = [this](const QUuid& id, const TextAuthor& author) { authors.append({id, author}); };
        return GeneralAssistantFallback(std::move(ops));
    }
};

class GeneralAssistantFallbackTest : public ::testing::Test {
protected:
    LogCapture logs;
    VirtualTime time;
    // Declared after the clock because it keeps a reference to it.
    AssistantFallbackApp app{time};
    DictationCycleID cycle;
    const GeneralAssistantRequestIntent intent{GeneralAssistantRequestKind::answer, QStringLiteral("capital of France")};
};

struct GeneralAssistantCase {
    const char* name;
    bool autoInject;
    AssistantAnswer answer;
    // What the journal holds after the status and request lines that the cases have in common.
    QStringList ending;
};

void PrintTo(const GeneralAssistantCase& c, std::ostream* os) { *os << c.name; }

class GeneralAssistantRoadsTest : public GeneralAssistantFallbackTest,
                                  public ::testing::WithParamInterface<GeneralAssistantCase> {};

// The prompt reaches the assistant with its outer spaces, while the history line has them trimmed:
// " what is the capital of France " is requested and "Answer: what is the capital of France" is
// stored. The panel is titled with the intent's topic, not with the prompt.
TEST_P(GeneralAssistantRoadsTest, AnswerIsDeliveredOrPresentedAndAFailureEndsTheCycleWithTheFailureText)
{
    const GeneralAssistantCase& c = GetParam();
    app.answer = c.answer;
    GeneralAssistantFallback fallback = app.fallback();
    fallback.handleGeneralAssistantRequest(intent, QStringLiteral(" what is the capital of France "), QStringLiteral("en"),
                                           c.autoInject, cycle, app.historyEntry);
    time.advance(5s);

    EXPECT_EQ(app.journal, (QStringList{QStringLiteral("status(Working it out...,assistant_request)"),
                                        QStringLiteral("general(answer, what is the capital of France ,en)")}
                            + c.ending));
}

// The empty_answer row shows that an answer of spaces alone counts as none: it ends exactly as the
// failed request does, with the failure text and no history line.
INSTANTIATE_TEST_SUITE_P(
    Roads, GeneralAssistantRoadsTest,
    ::testing::Values(
        // An answer makes the words' history entry read as an answer's; a failure leaves the words.
        GeneralAssistantCase{"auto_inject", true, answerText(QStringLiteral("Paris.")),
                             {QStringLiteral("history(entry,Answer: what is the capital of France)"), QStringLiteral("deliver(Paris.)")}},
        GeneralAssistantCase{"panel", false, answerText(QStringLiteral("Paris.")),
                             {QStringLiteral("history(entry,Answer: what is the capital of France)"),
                              QStringLiteral("present(capital of France,Paris.)")}},
        GeneralAssistantCase{"assistant_unavailable", true, failure(QStringLiteral("assistant_unavailable")),
                             {QStringLiteral("complete(0,I couldn't finish that yet. Try again.)")}},
        GeneralAssistantCase{"empty_answer", true, answerText(QStringLiteral("  ")),
                             {QStringLiteral("complete(0,I couldn't finish that yet. Try again.)")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The request is made under one lease, the lease is replaced after one second and the answer
// arrives after two. Neither a delivery nor a completion may follow, so the log line is what tells
// of the dropped answer.
TEST_F(GeneralAssistantFallbackTest, AnswerForAnAccountThatIsNoLongerCurrentIsDropped)
{
    GeneralAssistantFallback fallback = app.fallback();
    fallback.handleGeneralAssistantRequest(intent, QStringLiteral("capital of France"), std::nullopt, true, cycle);
    time.advance(1s);
    app.account = AccountDataLease{QUuid::createUuid(), QUuid::createUuid()};
    time.advance(5s);

    EXPECT_EQ(app.journal.filter(QStringLiteral("deliver")), QStringList{});
    EXPECT_EQ(app.journal.filter(QStringLiteral("complete")), QStringList{});
    EXPECT_TRUE(logs.contains(QStringLiteral("General assistant result dropped: account changed")));
}

TEST_F(GeneralAssistantFallbackTest, UniversalFallbackKeepsTheTokenOfTheCallAndDropsAReplacedInteractionsAnswer)
{
    const std::optional<QUuid> tokenAtCall = app.token;
    GeneralAssistantFallback fallback = app.fallback();
    fallback.handleUniversalAICommandFallback(QStringLiteral("what's up with the weather"), QStringLiteral("weather"), cycle);
    time.advance(1s);
    app.token = QUuid::createUuid();  // a newer AI command began
    time.advance(5s);

    EXPECT_EQ(app.journal, (QStringList{QStringLiteral("status(Working it out...,universal_ai_command)"),
                                        QStringLiteral("universal(what's up with the weather,weather)")}));
    // The last check has to carry the token taken at the call. Had the fallback read the current
    // token again when the answer came, the new token would have matched itself and the old answer
    // would have been shown.
    EXPECT_EQ(app.requestedTokens.back(), tokenAtCall);
    // The log's redaction masks the token value itself; the active one is named.
    EXPECT_TRUE(logs.contains({QStringLiteral("Universal AI command fallback stale result dropped token="),
                               QStringLiteral("active=") + app.token->toString(QUuid::WithoutBraces).toUpper()}));
}

TEST_F(GeneralAssistantFallbackTest, UniversalFallbackWithoutATokenIsHandedOverAndPresentsItsAnswer)
{
    app.token.reset();
    GeneralAssistantFallback fallback = app.fallback();
    fallback.handleUniversalAICommandFallback(QStringLiteral("weather please"), QStringLiteral("weather"), cycle, app.historyEntry);
    time.advance(5s);

    EXPECT_EQ(app.requestedTokens.front(), std::nullopt);
    // History is given the raw prompt ("weather please") and the panel the shorter query
    // ("weather"). The history line comes first.
    EXPECT_EQ(app.journal.mid(app.journal.size() - 2), (QStringList{QStringLiteral("history(entry,Answer: weather please)"),
                                                                   QStringLiteral("present(weather,Paris is the capital of France.)")}));
}

// An answer that comes too late, or none at all, leaves the words in history as they were.
TEST_F(GeneralAssistantFallbackTest, NoAnswerShownLeavesTheWordsInHistory)
{
    // Three requests name the same entry: one is overtaken by a newer token, one gets a failure,
    // and one has its account replaced while it waits.
    GeneralAssistantFallback fallback = app.fallback();
    fallback.handleUniversalAICommandFallback(QStringLiteral("what's up with the weather"), QStringLiteral("weather"), cycle, app.historyEntry);
    time.advance(1s);
    app.token = QUuid::createUuid();  // a newer AI command began
    time.advance(5s);
    app.answer = failure(QStringLiteral("no_answer"));
    app.token = QUuid::createUuid();
    app.fallback().handleUniversalAICommandFallback(QStringLiteral("and in Rome"), QStringLiteral("Rome"), cycle, app.historyEntry);
    time.advance(5s);
    fallback.handleGeneralAssistantRequest(intent, QStringLiteral("capital of France"), std::nullopt, true, cycle, app.historyEntry);
    time.advance(1s);
    app.account = AccountDataLease{QUuid::createUuid(), QUuid::createUuid()};
    time.advance(5s);

    EXPECT_EQ(app.journal.filter(QStringLiteral("history(")), QStringList{});
}

// What wrote an answer goes to its words' history entry with it: the model the request named, or
// this computer for a fixed text; an answer that never showed names nothing.
TEST_F(GeneralAssistantFallbackTest, TheAnswersAuthorIsRecordedOnItsWordsEntry)
{
    const TextAuthor model = TextAuthor::byModel({QStringLiteral("openai/gpt-oss-120b"), false});
    const TextAuthor fixedText = TextAuthor::bySource(QStringLiteral("device"));
    app.answer = answerText(QStringLiteral("Tea has less caffeine than coffee."), model);
    // This fallback is a temporary that is gone once the statement ends, two seconds before the
    // answer arrives, so the pending request has to carry on without it.
    app.fallback().handleGeneralAssistantRequest(intent, QStringLiteral("compare tea and coffee"), std::nullopt, false, cycle,
                                                 app.historyEntry);
    time.advance(5s);
    app.answer = answerText(QStringLiteral("This needs the local agent lane."), fixedText);
    app.fallback().handleUniversalAICommandFallback(QStringLiteral("open my downloads"), QStringLiteral("open my downloads"), cycle,
                                                    app.historyEntry);
    time.advance(5s);
    // No entry, or no answer: nothing is recorded.
    app.fallback().handleGeneralAssistantRequest(intent, QStringLiteral("and milk"), std::nullopt, false, cycle);
    time.advance(5s);
    app.answer = failure(QStringLiteral("no_answer"));
    app.fallback().handleGeneralAssistantRequest(intent, QStringLiteral("and juice"), std::nullopt, false, cycle, app.historyEntry);
    time.advance(5s);

    EXPECT_EQ(app.authors, (QList<std::pair<QUuid, TextAuthor>>{{app.historyEntry, model}, {app.historyEntry, fixedText}}));
}

// The two requests take different roads, yet the repeat is found, because the intent's topic and
// the universal query are the same text. The second cycle still has to be completed, as a success
// without a message, or it would stay open with nothing shown.
TEST_F(GeneralAssistantFallbackTest, ARepeatOfAnAnswerJustPresentedIsNotShownAgainButItsCycleCompletes)
{
    GeneralAssistantFallback fallback = app.fallback();
    fallback.handleGeneralAssistantRequest(intent, QStringLiteral("capital of France"), std::nullopt, false, cycle);
    time.advance(5s);
    fallback.handleUniversalAICommandFallback(QStringLiteral("capital of France?"), QStringLiteral("capital of France"), cycle,
                                              app.historyEntry);
    time.advance(5s);

    EXPECT_EQ(app.presentedTopics, (QStringList{QStringLiteral("capital of France"), QStringLiteral("capital of France")}));
    EXPECT_EQ(app.journal.filter(QStringLiteral("present(")), QStringList{QStringLiteral("present(capital of France,Paris is the capital of France.)")});
    EXPECT_EQ(app.journal.last(), QStringLiteral("complete(1,-)"));
    // The repeat was answered all the same: its words' entry says so.
    EXPECT_EQ(app.journal.filter(QStringLiteral("history(")), QStringList{QStringLiteral("history(entry,Answer: capital of France?)")});
}

}  // namespace

TEST(GeneralAssistantFallbackStatus, EachKindShowsItsOwnProgressText)
{
    EXPECT_EQ(GeneralAssistantFallback::processingText(GeneralAssistantRequestKind::rewrite), QStringLiteral("Rewriting..."));
    EXPECT_EQ(GeneralAssistantFallback::processingText(GeneralAssistantRequestKind::answer), QStringLiteral("Working it out..."));
    EXPECT_EQ(GeneralAssistantFallback::processingText(GeneralAssistantRequestKind::generate), QStringLiteral("Drafting..."));
}
