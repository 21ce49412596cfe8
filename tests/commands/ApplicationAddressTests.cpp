// What a user asks the application by its name ("Hey Ploxen, ...", "ok ploxen ...", "Ploxen: ...",
// or by the name it had before, "hey tuskel ..."): every detector that takes a greeting off reads
// what is asked as it reads it said bare, and the questions that name the application are known.

#include "agent/AssistantActionRouter.h"
#include "assistant/AnswerRouter.h"
#include "assistant/AssistantForgetRequests.h"
#include "assistant/AssistantQuestionClassifiers.h"
#include "commands/AICommandClarificationPolicy.h"
#include "commands/MessageIntentDetector.h"
#include "commands/transform/TextTransformCommand.h"
#include "text/CommandPaddingNormalizer.h"

#include <gtest/gtest.h>

#include <functional>

namespace ploxen {
namespace {

const QStringList& addresses()
{
    static const QStringList list{QStringLiteral("Hey Ploxen, "), QStringLiteral("hey ploxen "),   QStringLiteral("OK Ploxen, "),
                                  QStringLiteral("ok ploxen "),   QStringLiteral("Hi Ploxen! "),   QStringLiteral("Hello Ploxen. "),
                                  QStringLiteral("Ploxen, "),     QStringLiteral("Okay Ploxen: "), QStringLiteral("Hey Tuskel, "),
                                  QStringLiteral("tuskel ")};
    return list;
}

struct Reader {
    const char* name;
    std::function<QString(const QString&)> read;
    QStringList bare;
};

TEST(ApplicationAddress, EveryDetectorReadsACommandSaidToTheApplicationByNameAsTheBareCommand)
{
    const auto forget = [](const QString& text) {
        const auto request = AssistantForgetRequests::request(text);
        return request ? request->subject + (request->namesMemory ? QStringLiteral(" [memory]") : QString()) : QStringLiteral("none");
    };
    const auto draft = [](const QString& text) {
        ComposedTextCommandIntent intent;
        intent.wantsContentDraft = true;
        const auto source = TextTransformCommand::spokenSource(text, intent, std::nullopt, std::nullopt);
        return source ? source->text : QStringLiteral("none");
    };
    const QList<Reader> readers{
        {"commandText", [](const QString& t) { return CommandPaddingNormalizer::commandText(t); },
         {QStringLiteral("what's the weather in Paris"), QStringLiteral("set a timer for 5 minutes"),
          QStringLiteral("take a note the plumber comes on Friday"), QStringLiteral("remind me at 6 pm to call Mum")}},
        {"universal query", &AnswerRouter::cleanedUniversalCommandQuery,
         {QStringLiteral("what's the weather in Paris"), QStringLiteral("latest news about electric cars"),
          QStringLiteral("look up the opening hours of the city library")}},
        {"clarification topic", [](const QString& t) { return AICommandClarificationPolicy::topic(QString(), t); },
         {QStringLiteral("latest research on sleep and memory"), QStringLiteral("news about the Mars mission")}},
        {"compose prefix", [](const QString& t) { return QString::number(MessageIntentDetector::shared().hasExplicitComposePrefix(t)); },
         {QStringLiteral("write an email to Anna saying I'll be late"), QStringLiteral("draft a message to Tom about the invoice")}},
        {"forget request", forget,
         {QStringLiteral("forget that my sister lives in Lyon"), QStringLiteral("stop remembering that I'm vegetarian")}},
        {"action input", &AssistantActionRouter::normalizedActionInput,
         {QStringLiteral("open my downloads folder"), QStringLiteral("find the invoice from March")}},
        {"draft brief", draft, {QStringLiteral("write a friendly LinkedIn post about our launch")}},
    };
    for (const Reader& reader : readers) {
        for (const QString& bare : reader.bare) {
            const QString expected = reader.read(bare);
            for (const QString& address : addresses())
                EXPECT_EQ(reader.read(address + bare), expected) << reader.name << ": " << (address + bare).toStdString();
        }
    }
}

TEST(ApplicationAddress, GreetingsAndQuestionsThatNameTheApplicationAreKnown)
{
    for (const char* text : {"hey ploxen", "Hi Ploxen!", "hello ploxen, how are you?", "Hey Ploxen, how's it going", "Ploxen, how are you doing today?",
                             "hey tuskel", "Good morning Ploxen"})
        EXPECT_TRUE(AssistantQuestionClassifiers::isSmallTalkQuery(QString::fromUtf8(text).toLower())) << text;
    // Greeted, then asked something: the request is answered.
    EXPECT_FALSE(AssistantQuestionClassifiers::isSmallTalkQuery(QStringLiteral("hi ploxen, i'm planning a trip to lisbon")));
    for (const char* text : {"what can ploxen do", "What can Ploxen do for me?", "Hey, what can Ploxen do?", "was kann Ploxen alles",
                             "Was kann Ploxen?", "what can tuskel agent do", "was kann tuskel"})
        EXPECT_TRUE(AssistantActionRouter::looksLikeAgentCapabilitiesQuestion(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(AssistantActionRouter::looksLikeAgentCapabilitiesQuestion(QStringLiteral("what can I do about the leaking tap")));
}

}  // namespace
}  // namespace ploxen
