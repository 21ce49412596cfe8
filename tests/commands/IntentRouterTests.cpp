#include "commands/IntentRouter.h"

#include "commands/MessageIntentDetector.h"
#include "commands/PromptEnhanceIntentDetector.h"
#include "commands/RephraseIntentDetector.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

TEST(IntentRouter, CategoriesAreTriedInOrderOnWholeWords)
{
    const struct {
        const char* text;
        IntentCategory category;
        double confidence;
        std::optional<QString> target;
    } cases[] = {
        {"", IntentCategory::none, 0, std::nullopt},
        {"I can't make it tonight", IntentCategory::none, 0, std::nullopt},
        // Said to the assistant, "tell" sends no message; said about someone, it does.
        {"tell me about the weather", IntentCategory::none, 0, std::nullopt},
        {"tell Anna about the weather", IntentCategory::message, 0.95, std::nullopt},
        {"the intellectual property", IntentCategory::none, 0, std::nullopt},
        {"schreib eine email an das Team und formuliere es neu", IntentCategory::message, 0.95, QStringLiteral("das Team und")},
        {"mach es formell", IntentCategory::tone, 0.85, QStringLiteral("formell")},
        {"bitte rückgängig", IntentCategory::meta, 0.9, QStringLiteral("rückgängig")},
        {"neuer absatz", IntentCategory::format, 0.85, QStringLiteral("neuer absatz")},
        {"casual pause", IntentCategory::tone, 0.85, QStringLiteral("casual")},
        {"weiter mit der liste", IntentCategory::meta, 0.9, QStringLiteral("weiter")},
        {"please rewrite the intro", IntentCategory::rephrase, 0.9, std::nullopt},
        {"build a prompt for the login page", IntentCategory::coding, 0.9, std::nullopt},
        {"a rewriter tool", IntentCategory::none, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const DetectedIntent intent = IntentRouter::shared().detectIntent(QString::fromUtf8(c.text));
        EXPECT_EQ(intent.category, c.category) << c.text;
        EXPECT_DOUBLE_EQ(intent.confidence, c.confidence) << c.text;
        if (c.target)
            EXPECT_EQ(intent.target, c.target) << c.text;
    }
    EXPECT_EQ(IntentRouter::shared().detectIntent(QStringLiteral("prompt enhance add dark mode")).category, IntentCategory::promptEnhance);
}

// A "tell" said to the speaker or the assistant is asked of the assistant; one said to anyone
// else is a message, whatever is said around it, in whatever letter case.
TEST(IntentRouter, ATellToUsIsNoMessageAndATellToSomeoneIs)
{
    const char* const paddings[] = {"%1", "hey, %1", "please %1", "can you %1?", "Could you please %1?", "Ploxen, %1",
                                    "I'd like you to %1", "%1, thanks", "so, um, %1"};
    const char* const asked[] = {"tell me a joke", "tell me about the moon", "tell us a story", "Tell me something I don't know",
                                 "tell ME how tides work", "tell yourself a riddle and solve it"};
    const char* const told[] = {"tell Jonas I'm running late", "tell my mum the train is late", "tell him that dinner is ready",
                                "TELL the team we start at nine"};
    for (const char* padding : paddings) {
        for (const char* words : asked) {
            const QString said = QString::fromUtf8(padding).arg(QString::fromUtf8(words));
            EXPECT_NE(IntentRouter::shared().detectIntent(said).category, IntentCategory::message) << said.toStdString();
            EXPECT_FALSE(MessageIntentDetector::shared().parse(said).isMessage) << said.toStdString();
        }
        for (const char* words : told) {
            const QString said = QString::fromUtf8(padding).arg(QString::fromUtf8(words));
            EXPECT_EQ(IntentRouter::shared().detectIntent(said).category, IntentCategory::message) << said.toStdString();
        }
    }
}

TEST(IntentRouter, RecipientAndBodyOfAMessageAndNoWordsInTheLog)
{
    test::LogCapture logs;
    const struct {
        const char* text;
        std::optional<QString> recipient;
        std::optional<QString> body;
    } cases[] = {
        {"Nachricht an Mama, ich komme später", QStringLiteral("Mama"), QStringLiteral("ich komme später")},
        {"message to my boss saying I am late", QStringLiteral("my boss"), QStringLiteral("I am late")},
        {"send a message to Anna that I am running late", QStringLiteral("Anna"), QStringLiteral("I am running late")},
        {"Nachricht an Jonas über den neuen Termin", QStringLiteral("Jonas"), QStringLiteral("den neuen Termin")},
        {"Nachricht an „Team Berlin“ dass wir später kommen", QStringLiteral("Team Berlin"), QStringLiteral("wir später kommen")},
    };
    for (const auto& c : cases) {
        const DetectedIntent intent = IntentRouter::shared().detectIntent(QString::fromUtf8(c.text));
        EXPECT_EQ(intent.category, IntentCategory::message) << c.text;
        EXPECT_EQ(intent.target, c.recipient) << c.text;
        EXPECT_EQ(intent.body, c.body) << c.text;
        EXPECT_TRUE(logs.texts().filter(*c.body).isEmpty()) << "the dictated body stays out of the log";
    }
}

TEST(IntentRouter, ComposedCommands)
{
    const IntentRouter& router = IntentRouter::shared();
    EXPECT_EQ(router.detectComposedTextCommand(QString()), ComposedTextCommandIntent{});
    const auto top = router.detectComposedTextCommand(QStringLiteral("summarize this screen in top 3 points"));
    EXPECT_TRUE(top.wantsSummarize);
    EXPECT_EQ(top.screenSummaryStructure, QStringLiteral("topThree"));
    const auto german = router.detectComposedTextCommand(QStringLiteral("bildschirm, top 3, kurz"));
    EXPECT_TRUE(german.wantsSummarize);
    EXPECT_EQ(german.screenSummaryDetailLevel, QStringLiteral("concise"));
    EXPECT_TRUE(router.detectComposedTextCommand(QStringLiteral("screen, detailed")).wantsSummarize);
    EXPECT_FALSE(router.detectComposedTextCommand(QStringLiteral("screen")).wantsSummarize);
    EXPECT_EQ(router.detectComposedTextCommand(QStringLiteral("next steps as bullets")).screenSummaryStructure, QStringLiteral("actionPoints"));
    // Whole words: "kindly" is not the word "kind".
    EXPECT_EQ(router.detectComposedTextCommand(QStringLiteral("make it kindly")).tonality, QStringLiteral("kindly"));
    EXPECT_EQ(router.detectComposedTextCommand(QStringLiteral("c'est poli")).tonality, QStringLiteral("polite"));
    EXPECT_FALSE(router.detectComposedTextCommand(QStringLiteral("la politique")).tonality);
    EXPECT_FALSE(router.detectComposedTextCommand(QStringLiteral("warmup routine")).tonality);
    const auto grammar = router.detectComposedTextCommand(QStringLiteral("fix the grammar and rephrase it"));
    EXPECT_TRUE(grammar.wantsGrammarCorrect);
    EXPECT_FALSE(grammar.wantsRephrase);
    const auto post = router.detectComposedTextCommand(QStringLiteral("write a linkedin post with hashtags"));
    EXPECT_TRUE(post.wantsContentDraft);
    EXPECT_EQ(post.contentDraftPlatform, QStringLiteral("LinkedIn"));
    EXPECT_TRUE(post.wantsHashtags);
    EXPECT_TRUE(IntentRouter::isStandaloneDraftRequest(post));
    const auto summary = router.detectComposedTextCommand(QStringLiteral("write a linkedin post summary"));
    EXPECT_FALSE(summary.wantsContentDraft);
    EXPECT_EQ(summary.contentDraftPlatform, QStringLiteral("LinkedIn"));
    EXPECT_EQ(router.detectComposedTextCommand(QStringLiteral("top-3 points")).screenSummaryStructure, QStringLiteral("topThree"));
    EXPECT_EQ(router.detectComposedTextCommand(QStringLiteral("to-do list")).screenSummaryStructure, QStringLiteral("actionPoints"));
}

TEST(IntentRouter, GeneralAssistantRequests)
{
    using K = GeneralAssistantRequestKind;
    const struct {
        const char* text;
        std::optional<K> kind;
    } cases[] = {
        {"   ", std::nullopt},
        {"Rewrite this paragraph for me", K::rewrite},
        {"please improve the flow", K::rewrite},
        {"Explain how tides work", K::answer},
        {"explain", std::nullopt},
        {"summarize the meeting", K::answer},
        {"fix the grammar and explain why", K::rewrite},
        {"write a short poem about autumn", K::generate},
        {"write a linkedin post with hashtags", K::generate},
        {"write a linkedin post and translate it", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto request = IntentRouter::shared().detectGeneralAssistantRequest(QString::fromUtf8(c.text));
        EXPECT_EQ(request ? std::optional(request->kind) : std::nullopt, c.kind) << c.text;
    }
    EXPECT_EQ(IntentRouter::shared().detectGeneralAssistantRequest(QStringLiteral(" Explain how tides work "))->prompt,
              QStringLiteral("Explain how tides work"));
    EXPECT_EQ(IntentRouter::processingStatusText(K::answer), QStringLiteral("Working it out..."));
}

TEST(RephraseIntentDetector, RequestsAndTonesOnWholeWords)
{
    using T = RephraseTonality;
    const struct {
        const char* text;
        std::optional<T> tone;  // none: no rephrase request
    } cases[] = {
        {"Make it more professional", T::professional}, {"Mach es freundlicher", T::friendly}, {"Rephrase this", T::neutral},
        {"Make it informal", T::casual},                {"Make it formal", T::formal},        {"Make it kindly", T::kindly},
        {"make it kinder", T::kind},                    {"professional", std::nullopt},        {"freundlicher", T::friendly},
        {"REPHRASE THIS", T::neutral},                  {"", std::nullopt},                    {"I can't make it tonight", std::nullopt},
        {"rewrite this policy", T::neutral},            {"it sounds more like rain", std::nullopt},
    };
    for (const auto& c : cases) {
        const RephraseIntent intent = RephraseIntentDetector::shared().parse(QString::fromUtf8(c.text));
        EXPECT_EQ(intent.isRephrase, c.tone.has_value()) << c.text;
        if (c.tone) {
            EXPECT_EQ(intent.tonality, *c.tone) << c.text;
            EXPECT_EQ(intent.originalCommand, QString::fromUtf8(c.text));
        } else {
            EXPECT_EQ(intent, RephraseIntent::none()) << c.text;
        }
    }
}

TEST(MessageIntentDetector, RecipientsBodiesAndComposePrefixes)
{
    const MessageIntentDetector& detector = MessageIntentDetector::shared();
    const struct {
        const char* text;
        std::optional<QString> recipient;
        std::optional<QString> body;
    } messages[] = {
        {"Schreib eine Nachricht an Mama, dass ich später komme", QStringLiteral("Mama"), QStringLiteral("ich später komme")},
        {"send a message to the office saying the build is green", QStringLiteral("the office"), QStringLiteral("the build is green")},
        {"écris un email à l'équipe que je serai en retard", QStringLiteral("l'équipe"), QStringLiteral("je serai en retard")},
        {"message to Anna Lee Smith saying that it works", QStringLiteral("Anna Lee Smith"), QStringLiteral("that it works")},
        {"write an email about the offsite", std::nullopt, std::nullopt},
        // A message of a word or two is no part of the name before it.
        {"send a message to Anna saying thanks", QStringLiteral("Anna"), QStringLiteral("thanks")},
        {"Schreib eine Nachricht an Mama dass danke", QStringLiteral("Mama"), QStringLiteral("danke")},
    };
    for (const auto& c : messages) {
        const MessageIntent intent = detector.parse(QString::fromUtf8(c.text));
        EXPECT_TRUE(intent.isMessage) << c.text;
        EXPECT_EQ(intent.recipient, c.recipient) << c.text;
        EXPECT_EQ(intent.body, c.body) << c.text;
    }
    EXPECT_EQ(detector.parse(QStringLiteral("I can't make it tonight")), MessageIntent::none());
    EXPECT_TRUE(detector.hasExplicitComposePrefix(QStringLiteral("Hey write an email to the office about the release")));
    EXPECT_TRUE(detector.hasExplicitComposePrefix(QStringLiteral("Hey, write an email to the office")));
    EXPECT_FALSE(detector.hasExplicitComposePrefix(QStringLiteral("the meeting moved to Friday")));
}

TEST(PromptEnhanceIntentDetector, TriggersBodiesAndNaturalPhrasing)
{
    const struct {
        const char* text;
        bool match;
        double confidence;
        std::optional<QString> body;
    } cases[] = {
        {"prompt enhance refactor this task description", true, 0.95, QStringLiteral("refactor this task description")},
        {"Prompt enhancer detailed: add dark mode", true, 0.95, QStringLiteral("add dark mode")},
        {"Prompt enhance:\nline one\nline two", true, 0.95, QStringLiteral("line one line two")},
        {"verbessere diesen Prompt detailliert: Login reparieren", true, 0.95, QStringLiteral("Login reparieren")},
        {"rewrite this prompt", true, 0.92, std::nullopt},
        {"bitte prompt verbessern: xyz", true, 0.92, QStringLiteral("bitte : xyz")},
        {"turn this into a developer prompt add dark mode to settings", true, 0.82, QStringLiteral("add dark mode to settings")},
        {"mach das als developer prompt fix login", true, 0.82, QStringLiteral("mach das als developer prompt fix login")},
        {"please make this nicer", false, 0, std::nullopt},
        {"   ", false, 0, std::nullopt},
        // A longer word that starts with a trigger is no trigger: no body cut inside "enhancement".
        {"prompt enhancement for the login page", false, 0, std::nullopt},
        {"optimise this prompt please", true, 0.95, QStringLiteral("please")},
    };
    for (const auto& c : cases) {
        const PromptEnhanceIntentMatch match = PromptEnhanceIntentDetector::shared().detect(QString::fromUtf8(c.text));
        EXPECT_EQ(match.isMatch, c.match) << c.text;
        EXPECT_DOUBLE_EQ(match.confidence, c.confidence) << c.text;
        EXPECT_EQ(match.extractedBody, c.body) << c.text;
    }
}

}  // namespace
