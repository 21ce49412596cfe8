#include "dictation/completion/VoiceCommand.h"

#include "support/QtPrinters.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

QJsonObject jsonObject(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(VoiceCommand, BehaviourFlagsFollowTheCaseNotThePayload)
{
    const std::pair<VoiceCommand, bool> statusOnly[] = {
        {VoiceCommand::note(QString()), true},
        {VoiceCommand::toggleCommandMode(false), true},
        {VoiceCommand::toggleDeveloperDictationMode(false), true},
        {VoiceCommand::askAIAuto(QStringLiteral("q")), false},
        {VoiceCommand::edit(EditCommand::undo), false},
        {VoiceCommand::markdown(MarkdownCommand::bold(QStringLiteral("b"))), false},
    };
    for (const auto& [command, expected] : statusOnly) {
        EXPECT_EQ(command.isStatusOnlyCommand(), expected) << QJsonDocument(command.toJson()).toJson().toStdString();
        EXPECT_EQ(command.preservesNodePreviewOnReset(), command.kind() == VoiceCommand::Kind::note);
    }
}

TEST(VoiceCommand, RawValuesAreExactIdentifiers)
{
    EXPECT_EQ(aiProviderFromString(QStringLiteral("chatgpt")), AIProvider::chatgpt);
    EXPECT_FALSE(aiProviderFromString(QStringLiteral("ChatGPT")));
    EXPECT_EQ(editCommandFromString(QStringLiteral("deleteLastWord")), EditCommand::deleteLastWord);
    EXPECT_FALSE(editCommandFromString(QStringLiteral("delete last word")));
    EXPECT_EQ(aiRoutingModeFromString(QStringLiteral("localFirstThenGroqThenBrowser")), AIRoutingMode::localFirstThenGroqThenBrowser);
    EXPECT_FALSE(aiRoutingModeFromString(QStringLiteral("localfirstthengroqthenbrowser")));
    EXPECT_EQ(allEditCommands().size(), 11);
    EXPECT_EQ(allEditCommands().front(), EditCommand::undo);
    EXPECT_EQ(allEditCommands().at(8), EditCommand::deleteLastWord);
    EXPECT_EQ(allEditCommands().back(), EditCommand::newParagraph);
    EXPECT_EQ(editCommandFromString(QStringLiteral("newLine")), EditCommand::newLine);
    EXPECT_EQ(allAIProviders(), (QList<AIProvider>{AIProvider::chatgpt, AIProvider::perplexity}));
}

TEST(VoiceCommand, EveryCaseRoundTripsThroughItsJsonForm)
{
    const VoiceCommand commands[] = {
        VoiceCommand::openApp(QStringLiteral("Files")),
        VoiceCommand::closeApp(QStringLiteral("XTerm")),
        VoiceCommand::openURL(QUrl(QStringLiteral("https://example.com/a?b=c"))),
        VoiceCommand::webSearch(QStringLiteral("weather")),
        VoiceCommand::askAI(AIProvider::perplexity, QStringLiteral("what is a quasar")),
        VoiceCommand::askAIAuto(QStringLiteral("why")),
        VoiceCommand::markdown(MarkdownCommand::codeBlock(std::nullopt, QStringLiteral("ls"))),
        VoiceCommand::markdown(MarkdownCommand::codeBlock(QStringLiteral("bash"), QStringLiteral("ls"))),
        VoiceCommand::markdown(MarkdownCommand::heading(0, QStringLiteral("Zero"))),
        VoiceCommand::markdown(MarkdownCommand::heading(9, QStringLiteral("Nine"))),
        VoiceCommand::markdown(MarkdownCommand::numbered({QStringLiteral("a"), QStringLiteral("b")})),
        VoiceCommand::edit(EditCommand::deleteLastSentence),
        VoiceCommand::deleteLastWords(3),
        VoiceCommand::edit(EditCommand::newParagraph),
        VoiceCommand::replaceLastSentence(QStringLiteral("Hello")),
        VoiceCommand::note(QStringLiteral("buy milk")),
        VoiceCommand::toggleCommandMode(true),
        VoiceCommand::vibeCodingPrompt(QStringLiteral("add a login page")),
        VoiceCommand::toggleDeveloperDictationMode(false),
    };
    for (const VoiceCommand& command : commands) {
        const auto decoded = VoiceCommand::fromJson(command.toJson());
        ASSERT_TRUE(decoded.ok()) << QJsonDocument(command.toJson()).toJson().toStdString();
        EXPECT_EQ(decoded.value(), command) << QJsonDocument(command.toJson()).toJson().toStdString();
    }
    EXPECT_EQ(VoiceCommand::markdown(MarkdownCommand::codeBlock(std::nullopt, QStringLiteral("ls"))).toJson(),
              jsonObject(R"({"markdown":{"_0":{"codeBlock":{"text":"ls"}}}})"));
    EXPECT_EQ(VoiceCommand::edit(EditCommand::undo).toJson(), jsonObject(R"({"edit":{"_0":"undo"}})"));
    // A count is written only above one, and read only for the last words.
    EXPECT_EQ(VoiceCommand::deleteLastWords(1).toJson(), jsonObject(R"({"edit":{"_0":"deleteLastWord"}})"));
    EXPECT_EQ(VoiceCommand::deleteLastWords(3).toJson(), jsonObject(R"({"edit":{"_0":"deleteLastWord","count":3}})"));
    EXPECT_EQ(VoiceCommand::fromJson(jsonObject(R"({"edit":{"_0":"undo","count":3}})")).value(), VoiceCommand::edit(EditCommand::undo));
    EXPECT_EQ(VoiceCommand::fromJson(jsonObject(R"({"edit":{"_0":"deleteLastWord","count":2.5}})")).value(),
              VoiceCommand::deleteLastWords(1));
    EXPECT_NE(VoiceCommand::deleteLastWords(2), VoiceCommand::deleteLastWords(1));
}

TEST(VoiceCommand, DecodingNamesWhatIsWrongAndWhere)
{
    using Kind = VoiceCommandDecodingError::Kind;
    const struct {
        const char* json;
        Kind kind;
        const char* path;
    } failures[] = {
        {R"({"note":{"text":"a"},"edit":{"_0":"undo"}})", Kind::typeMismatch, ""},
        {R"({})", Kind::typeMismatch, ""},
        {R"({"askAI":{"query":"q"}})", Kind::keyNotFound, "askAI.provider"},
        {R"({"askAI":{"provider":"bard","query":"q"}})", Kind::dataCorrupted, "askAI.provider"},
        {R"({"edit":{"_0":"delete last word"}})", Kind::dataCorrupted, "edit._0"},
        {R"({"note":{"text":3}})", Kind::typeMismatch, "note.text"},
        {R"({"toggleCommandMode":{"_0":"yes"}})", Kind::typeMismatch, "toggleCommandMode._0"},
        {R"({"openURL":{"url":"not a url"}})", Kind::dataCorrupted, "openURL.url"},
        {R"({"markdown":{"_0":{"heading":{"text":"x"}}}})", Kind::keyNotFound, "markdown._0.heading.level"},
    };
    for (const auto& c : failures) {
        const auto decoded = VoiceCommand::fromJson(jsonObject(c.json));
        ASSERT_FALSE(decoded.ok()) << c.json;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.json;
        EXPECT_EQ(decoded.error().codingPath, QString::fromLatin1(c.path)) << c.json;
    }
    EXPECT_EQ(VoiceCommand::fromJson(jsonObject(R"({})")).error().description, QStringLiteral("Invalid number of keys found, expected one."));

    const auto extra = VoiceCommand::fromJson(jsonObject(R"({"note":{"text":"a","x":1},"unrelated":true})"));
    ASSERT_TRUE(extra.ok());
    EXPECT_EQ(extra.value(), VoiceCommand::note(QStringLiteral("a")));
    const auto nullLang = MarkdownCommand::fromJson(jsonObject(R"({"codeBlock":{"lang":null,"text":"ls"}})"));
    ASSERT_TRUE(nullLang.ok());
    EXPECT_EQ(nullLang.value(), MarkdownCommand::codeBlock(std::nullopt, QStringLiteral("ls")));
    EXPECT_NE(nullLang.value(), MarkdownCommand::codeBlock(QString(), QStringLiteral("ls")));
}

}  // namespace
