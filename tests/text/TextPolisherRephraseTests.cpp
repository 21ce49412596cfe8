// The polisher's rephrase over a scripted text command runner: the runner is asked with the text,
// tonality and warm-local permission; its answer comes back cleaned; its errors (a rejected
// request, a lane's time-out) come back unchanged and are logged without the text; an answer that
// cleans to nothing and a cancelled rephrase never hand text back.

#include "text/TextPolisher.h"

#include "text/TextPolisherFake.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::finishOn;
using Rephrased = Result<QString, TextCommandError>;

// A runner that answers (or fails) after `delay` of virtual time and records what it was asked.
struct RephraseRunnerScript {
    std::variant<QString, TextCommandError> reply = QStringLiteral("answer");
    Duration delay{0};
    bool honoursCancel = true;
    int calls = 0;
    QString text;
    std::optional<RephraseTonality> tonality;
    std::optional<bool> allowWarmLocalFirst;
};

// The scripted reply, a coroutine over copies: the runner's closure may be gone when it resumes.
QCoro::Task<Rephrased> rephraseScriptedReply(Scheduler& scheduler, RephraseRunnerScript script, CancellationToken token)
{
    if (script.delay.count() > 0) {
        const CancellationToken heeded = script.honoursCancel ? token : CancellationToken{};
        co_await sleepFor(scheduler, script.delay, heeded);
    }
    if (script.honoursCancel && token.isCancelled())
        co_return Rephrased(failure(TextCommandError::cancelled()));
    if (const auto* answer = std::get_if<QString>(&script.reply))
        co_return Rephrased(*answer);
    co_return Rephrased(failure(std::get<TextCommandError>(script.reply)));
}

struct RephraseFixture {
    test::PolisherFixture f;
    RephraseRunnerScript script;

    RephraseFixture()
    {
        TextPolisher::Services services;
        services.scheduler = &f.time.scheduler();
        services.policies = f.policies;
        services.rephraseRunner = [this](QString text, RephraseTonality tonality, bool allowWarmLocalFirst, CancellationToken token) {
            ++script.calls;
            script.text = text;
            script.tonality = tonality;
            script.allowWarmLocalFirst = allowWarmLocalFirst;
            return rephraseScriptedReply(f.time.scheduler(), script, token);
        };
        f.polisher->setServices(services);
    }
};

TEST(TextPolisherRephrase, RunnerRepliesBecomeResults)
{
    const TextCommandError rejected{QStringLiteral("TextCommandRunner"), 401, QStringLiteral("groq BYOK request failed (401)")};
    const TextCommandError timedOut{QStringLiteral("TextCommandRunner"), -30, QStringLiteral("Timed out after 3200ms")};
    const TextCommandError emptied{QStringLiteral("TextPolisher"), -1, QStringLiteral("Rephrase returned no text")};
    struct Case {
        const char* name;
        std::variant<QString, TextCommandError> reply;
        std::variant<QString, TextCommandError> expected;
    };
    const Case cases[] = {
        {"answer, quotes cleaned off", QStringLiteral("\"Could you send the report today?\""),
         QStringLiteral("Could you send the report today?")},
        {"empty answer", QString(), emptied},
        {"answer that cleans to nothing", QStringLiteral("\"\""), emptied},
        {"rejected request", rejected, rejected},
        {"lane past its deadline", timedOut, timedOut},
    };
    for (const Case& c : cases) {
        RephraseFixture r;
        test::LogCapture logs;
        r.script.reply = c.reply;
        const QString text = QStringLiteral("send me the report today");
        const Rephrased result = finishOn(r.f.time, r.f.polisher->rephrase(text, RephraseTonality::polite, false));
        EXPECT_EQ(r.script.calls, 1) << c.name;
        EXPECT_EQ(r.script.text, text) << c.name;
        EXPECT_EQ(r.script.tonality, RephraseTonality::polite) << c.name;
        EXPECT_EQ(r.script.allowWarmLocalFirst, false) << c.name;
        EXPECT_TRUE(logs.contains(QStringLiteral("Rephrasing text with tonality: polite (24 chars)"))) << c.name;
        if (const auto* answer = std::get_if<QString>(&c.expected)) {
            ASSERT_TRUE(result.ok()) << c.name;
            EXPECT_EQ(result.value(), *answer) << c.name;
            EXPECT_TRUE(logs.contains(QStringLiteral("Rephrase complete (%1 chars)").arg(answer->size()))) << c.name;
        } else {
            const auto& error = std::get<TextCommandError>(c.expected);
            ASSERT_FALSE(result.ok()) << c.name;
            EXPECT_EQ(result.error(), error) << c.name;
            EXPECT_TRUE(logs.contains(QStringLiteral("Rephrase failed: ") + error.description)) << c.name;
        }
        for (const QString& line : logs.texts())
            EXPECT_FALSE(line.contains(QStringLiteral("report"))) << c.name << ": " << line.toStdString();
    }
}

TEST(TextPolisherRephrase, EmptyTextAndMissingRunner)
{
    // No characters at all: no runner call, the empty text back. A blank is text and is sent.
    RephraseFixture r;
    EXPECT_EQ(finishOn(r.f.time, r.f.polisher->rephrase(QString(), RephraseTonality::formal)).value(), QString());
    EXPECT_EQ(r.script.calls, 0);
    finishOn(r.f.time, r.f.polisher->rephrase(QStringLiteral(" "), RephraseTonality::formal));
    EXPECT_EQ(r.script.calls, 1);
    EXPECT_EQ(r.script.allowWarmLocalFirst, true);

    // Without a runner there is no lane: the runner's own "no lane" failure.
    test::PolisherFixture bare;
    const Rephrased absent = finishOn(bare.time, bare.polisher->rephrase(QStringLiteral("hello"), RephraseTonality::formal));
    ASSERT_FALSE(absent.ok());
    EXPECT_EQ(absent.error(), (TextCommandError{QStringLiteral("TextCommandRunner"), -1, QStringLiteral("No text-command lane succeeded")}));
}

TEST(TextPolisherRephrase, CancelledRephraseHandsBackNoAnswer)
{
    // Called off before it starts: the runner is never asked.
    {
        RephraseFixture r;
        CancellationToken token;
        token.cancel();
        const Rephrased result = finishOn(r.f.time, r.f.polisher->rephrase(QStringLiteral("hello"), RephraseTonality::casual, true, token));
        EXPECT_EQ(r.script.calls, 0);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().isCancellation());
    }
    // Called off while the runner works: a runner that stops, and one that answers anyway.
    for (const bool honoursCancel : {true, false}) {
        RephraseFixture r;
        r.script.delay = std::chrono::seconds(2);
        r.script.honoursCancel = honoursCancel;
        CancellationToken token;
        std::optional<Rephrased> result;
        auto running = test::storeResult(r.f.polisher->rephrase(QStringLiteral("hello"), RephraseTonality::casual, true, token), &result);
        r.f.time.advance(std::chrono::milliseconds(500));
        EXPECT_FALSE(result.has_value());
        token.cancel();
        r.f.time.advance(std::chrono::seconds(2));
        ASSERT_TRUE(result.has_value()) << honoursCancel;
        ASSERT_FALSE(result->ok()) << honoursCancel;
        EXPECT_TRUE(result->error().isCancellation()) << honoursCancel;
    }
}

}  // namespace
}  // namespace ploxen
