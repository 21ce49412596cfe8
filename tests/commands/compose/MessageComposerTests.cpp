// The message composer over a runner that answers with a scripted text or error: what it asks
// for (context, tone, language, prompts), which answers pass its gates, and what replaces the rest.

#include "commands/compose/MessageComposer.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Takes the place of the model behind the composer: a test sets `answer` or `error`, then reads
// `requests` to see what the composer asked for. An empty `requests` proves that the composer gave
// up before it reached a model.
class ScriptedRunner final : public TextCommandRunner {
public:
    QCoro::Task<TextCommandOutcome> execute(TextCommandRequest request, CancellationToken) override
    {
        // Recorded before the error branch, so a run that fails still leaves its request behind.
        requests << request;
        // A default `TextCommandError` means success; either a description or a non-zero code is
        // enough to turn the run into a failure.
        if (!error.description.isEmpty() || error.code != 0)
            co_return TextCommandOutcome(failure(error));
        // The `TextModelRun` is what the composer later reports as the author, so the `m` and
        // `false` here must match the `byModel` check in the gate test.
        co_return TextCommandOutcome(TextCommandResult{answer, QStringLiteral("groq-managed"), QStringLiteral("m"), request.deliveryTarget,
                                                       std::nullopt, false, TextModelRun{QStringLiteral("m"), false}});
    }
    QString answer;
    TextCommandError error;
    QList<TextCommandRequest> requests;
};

TEST(MessageComposer, ContextToneAndLanguageFromTheCommand)
{
    // The words of the command outrank the language passed in: this German text yields `de`
    // although `en` is given. It holds no tone word, so the tone stays `automatic`.
    const QString brother = QStringLiteral("schreib eine Nachricht an meinen Bruder, dass ich morgen komme");
    EXPECT_EQ(MessageComposer::language(brother, QStringLiteral("en")), QStringLiteral("de"));
    EXPECT_EQ(MessageComposer::outputContext(brother), MessageOutputContext::message);
    EXPECT_EQ(MessageComposer::tone(brother), MessageTone::automatic);
    const QString colleagues = QStringLiteral("write a professional email to my colleagues about the offer");
    EXPECT_EQ(MessageComposer::outputContext(colleagues), MessageOutputContext::email);
    EXPECT_EQ(MessageComposer::tone(colleagues), MessageTone::professional);
    EXPECT_EQ(MessageComposer::temperature(MessageTone::professional), 0.2);
    EXPECT_EQ(MessageComposer::tone(QStringLiteral("a friendly and casual note")), MessageTone::friendly);
    // When two tone words meet, their order in the text does not decide: `casual` comes first here
    // and `diplomatic` still wins.
    EXPECT_EQ(MessageComposer::tone(QStringLiteral("a casual but diplomatic note")), MessageTone::diplomatic);
    // No separate word for mail is needed; `mailbox` alone selects the e-mail context.
    EXPECT_EQ(MessageComposer::outputContext(QStringLiteral("check my mailbox")), MessageOutputContext::email);
    // The region does not reach the result: `en-US` goes in and `en` comes out.
    EXPECT_EQ(MessageComposer::language(QStringLiteral("tell Tim hi"), QStringLiteral("en-US")), QStringLiteral("en"));

    using Sources = MessageComposer::SenderSources;
    // The profile's JSON is preferred to both the address and the system name. Its `full_name` is
    // a number here, so it is passed over, and `name` is used after trimming.
    EXPECT_EQ(MessageComposer::resolvedSenderDisplayName(Sources{QJsonObject{{QStringLiteral("full_name"), 7}, {QStringLiteral("name"), QStringLiteral(" Ada L ")}},
                                                                 QStringLiteral("x@y.z"), QStringLiteral("Sys")}),
              QStringLiteral("Ada L"));
    // Without a profile the name is built from the part before the `@`: it is split at the dot and
    // the underscore, capitalised and limited to two words, so `third` is dropped.
    EXPECT_EQ(MessageComposer::resolvedSenderDisplayName(Sources{std::nullopt, QStringLiteral("first.second_third@example.com"), QString()}),
              QStringLiteral("First Second"));
    EXPECT_EQ(MessageComposer::resolvedSenderDisplayName(Sources{std::nullopt, std::nullopt, QStringLiteral(" Ada Lovelace ")}),
              QStringLiteral("Ada Lovelace"));
    // With no source at all there is no name rather than an empty one; the prompt then says `keep
    // it generic`, as the gate test shows.
    EXPECT_EQ(MessageComposer::resolvedSenderDisplayName(Sources{}), std::nullopt);
}

// Holds copies of everything a test looks at, because the runner and the composer are gone once
// `compose` returns.
struct Composed {
    MessageComposeResult result;
    QList<TextCommandRequest> requests;
    std::optional<TextAuthor> author;  // what the composer said wrote the text
};

// Runs one composition from start to end with a fresh runner and composer, so requests never add
// up across calls. The defaults stand for a runner without an error and a sender without a name.
Composed compose(const MessageComposeRequest& request, const QString& answer, TextCommandError error = {},
                 MessageComposer::SenderSources sender = {})
{
    ScriptedRunner runner;
    runner.answer = answer;
    runner.error = error;
    // The composer gets a pointer to the runner, which is why the runner is declared first and
    // destroyed last.
    MessageComposer composer({&runner, [sender] { return sender; }});
    test::VirtualTime time;
    std::optional<TextAuthor> author;
    // `author` is written through a pointer to a local, so the task has to finish before this
    // function returns; `finishOn` hands back its finished result.
    MessageComposeResult result = test::finishOn(time, composer.compose(request, {}, &author));
    return {result, runner.requests, author};
}

TEST(MessageComposer, GatedAnswersAndTheirReplacements)
{
    const MessageComposeRequest message{QStringLiteral("write a message to Tim that I am late"), QStringLiteral("Tim"), std::nullopt,
                                        QStringLiteral("en"), 2200};
    // A good answer passes as it is.
    const Composed good = compose(message, QStringLiteral("Hi Tim,\nI'm running about ten minutes late, sorry!"));
    ASSERT_TRUE(good.result.ok());
    EXPECT_EQ(good.result.value(), QStringLiteral("Hi Tim,\nI'm running about ten minutes late, sorry!"));
    EXPECT_EQ(good.author, TextAuthor::byModel({QStringLiteral("m"), false}));
    ASSERT_EQ(good.requests.size(), 1);
    const TextCommandRequest& sent = good.requests.first();
    EXPECT_EQ(sent.kind, TextCommandKind::emailDraft);
    EXPECT_EQ(sent.maxTokens, 1400);
    EXPECT_EQ(sent.temperature, 0.25);
    EXPECT_FALSE(sent.preferWarmLocalFirst);
    EXPECT_TRUE(sent.userPrompt.contains(QStringLiteral("Recipient: Tim\nSender sign-off name: keep it generic\n\nRAW INPUT:\nI am late.\n\n")));

    // The model's refusal token and reasoning give the deterministic draft, not a failure.
    for (const QString& refusal : {QStringLiteral("[[COMPOSE_FAILED]]"), QStringLiteral("Thinking process: the user is late\nHi Tim, late.")}) {
        const Composed fallback = compose(message, refusal);
        ASSERT_TRUE(fallback.result.ok());
        EXPECT_EQ(fallback.result.value(), QStringLiteral("Hi Tim,\n\nI am late.\n\nBest regards")) << refusal.toStdString();
        // The deterministic draft is the fixed rules', not the model's whose answer was refused.
        EXPECT_EQ(fallback.author, TextAuthor::bySource(QStringLiteral("rules"))) << refusal.toStdString();
    }

    // An e-mail is signed with the sender's name.
    const QString email = QStringLiteral("Subject: Running late\nHi Tim,\nI am stuck in traffic on the bridge this morning and will reach "
                                         "the office around ten instead of nine. Please start the review without me and keep the notes "
                                         "for the budget items, which I will read as soon as I arrive at my desk.\nThanks for covering.\n"
                                         "See you soon.\nBest regards");
    // The answer has a subject, a greeting, a long body and a closing, so it passes the e-mail
    // gate and only the name is added. `Ada` comes from the last of the three sender sources, the
    // others being unset.
    const Composed signed_ = compose({QStringLiteral("write an email to Tim that I am late"), QStringLiteral("Tim"), std::nullopt,
                                      QStringLiteral("en"), 3600},
                                     email, {}, {std::nullopt, std::nullopt, QStringLiteral("Ada")});
    ASSERT_TRUE(signed_.result.ok());
    EXPECT_EQ(signed_.result.value(), email + QStringLiteral("\nAda"));
    EXPECT_TRUE(signed_.requests.first().userPrompt.contains(QStringLiteral("- Start with `Subject:` line.")));

    // The command names a recipient but no content, and the third field is blank. The composer
    // reports `emptyInput` without calling the runner, so the scripted `x` is never used.
    const Composed empty = compose({QStringLiteral("write a message to Tim"), QStringLiteral("Tim"), QStringLiteral("  "), QStringLiteral("en"), 0},
                                   QStringLiteral("x"));
    ASSERT_FALSE(empty.result.ok());
    EXPECT_EQ(empty.result.error().kind, MessageComposeFailure::Kind::emptyInput);
    EXPECT_TRUE(empty.requests.isEmpty());

    test::LogCapture log;
    // Unlike a refused answer, a runner error is not replaced by the draft: it comes back as a
    // failure and no author is set. Of the 300 characters in the description, the user sees the
    // first 120.
    const Composed failed = compose(message, QString(), TextCommandError{QStringLiteral("TextCommandRunner"), -1, QString(300, QLatin1Char('x'))});
    ASSERT_FALSE(failed.result.ok());
    EXPECT_EQ(failed.author, std::nullopt);
    EXPECT_EQ(failed.result.error().userFacingMessage(), QStringLiteral("Draft generation failed: ") + QString(120, QLatin1Char('x')));
    // A blank description counts as none and gives the generic text. The extra parentheses keep
    // the macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ((MessageComposeFailure{MessageComposeFailure::Kind::generationError, QStringLiteral(" ")}).userFacingMessage(),
              QStringLiteral("Draft generation failed (runtime error)."));
    // The log must stay free of the user's own words even when the run fails.
    EXPECT_FALSE(log.contains(QStringLiteral("I am late")));
}

}  // namespace
}  // namespace ploxen
