#include "commands/CommandParser.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

CommandParser::SettingsSnapshot defaults()
{
    return CommandParser::SettingsSnapshot(false, true, {}, {});
}

CommandParser::SettingsSnapshot with(bool modeEnabled, bool requirePrefix, QStringList prefixes = {}, QStringList categories = {})
{
    return CommandParser::SettingsSnapshot(modeEnabled, requirePrefix, prefixes, categories);
}

struct ParseCase {
    const char* name;
    CommandParser::SettingsSnapshot settings;
    QString text;
    std::optional<VoiceCommand> command;
    QString rule;    // matchedRule
    QString reason;  // matchReason, or the fallback reason of a rejection
    double confidence;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class CommandParserTableTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandParserTableTest, ReadsTheCommandTheRuleAndWhyItWasAllowed)
{
    const ParseCase& c = GetParam();
    const CommandParser::ParseResult result = CommandParser::parseDetailed(c.text, c.settings);
    EXPECT_EQ(result.command, c.command);
    EXPECT_EQ(result.meta.originalText, c.text);
    EXPECT_EQ(result.meta.matchedRule, c.rule);
    EXPECT_DOUBLE_EQ(result.meta.confidence, c.confidence);
    if (c.command) {
        EXPECT_EQ(result.meta.matchReason, c.reason);
        EXPECT_FALSE(result.meta.fallbackReason);
    } else {
        EXPECT_EQ(result.meta.matchReason, QStringLiteral("rejected"));
        EXPECT_EQ(result.meta.fallbackReason, c.reason);
        EXPECT_EQ(result.meta.category, CommandCategory::none);
    }
    EXPECT_EQ(CommandParser::parse(c.text, c.settings).has_value(), c.command.has_value());
}

const QString none = QStringLiteral("none");

INSTANTIATE_TEST_SUITE_P(
    Grammar, CommandParserTableTest,
    ::testing::Values(
        ParseCase{"blank", defaults(), QStringLiteral(" \n  "), std::nullopt, none, QStringLiteral("empty_input"), 0},
        ParseCase{"short_exact_undo", defaults(), QStringLiteral("undo"), VoiceCommand::edit(EditCommand::undo),
                  QStringLiteral("edit_undo"), QStringLiteral("short_exact"), 0.75},
        ParseCase{"prefixed_undo", defaults(), QStringLiteral("command undo"), VoiceCommand::edit(EditCommand::undo),
                  QStringLiteral("edit_undo"), QStringLiteral("used_prefix"), 0.99},
        ParseCase{"punctuated_undo_is_no_short_candidate", defaults(), QStringLiteral("Undo."), std::nullopt, none,
                  QStringLiteral("prefix_required"), 0},
        ParseCase{"six_word_open", defaults(), QStringLiteral("open visual studio code insiders edition"), std::nullopt, none,
                  QStringLiteral("prefix_required"), 0},
        ParseCase{"open_safari", defaults(), QStringLiteral("open safari"), VoiceCommand::openApp(QStringLiteral("safari")),
                  QStringLiteral("open_app"), QStringLiteral("short_exact"), 0.75},
        ParseCase{"unprefixed_url_is_an_app", with(false, true, {}, {QStringLiteral("app"), QStringLiteral("webAdvanced")}),
                  QStringLiteral("open url example.com"), VoiceCommand::openApp(QStringLiteral("url example.com")),
                  QStringLiteral("open_app"), QStringLiteral("short_exact"), 0.75},
        ParseCase{"prefixed_url", with(false, true, {}, {QStringLiteral("app"), QStringLiteral("webAdvanced")}),
                  QStringLiteral("command open url example.com"),
                  VoiceCommand::openURL(QUrl(QStringLiteral("https://example.com"))), QStringLiteral("open_url"),
                  QStringLiteral("used_prefix"), 0.99},
        ParseCase{"address_without_dot_falls_to_app", with(false, true, {}, {QStringLiteral("app"), QStringLiteral("webAdvanced")}),
                  QStringLiteral("command open url localhost"), VoiceCommand::openApp(QStringLiteral("url localhost")),
                  QStringLiteral("open_app"), QStringLiteral("used_prefix"), 0.99},
        ParseCase{"one_prefix_only", defaults(), QStringLiteral("command command undo"), std::nullopt, none,
                  QStringLiteral("no_rule_match"), 0},
        ParseCase{"prefix_any_case", defaults(), QStringLiteral("Command Paste"), VoiceCommand::edit(EditCommand::paste),
                  QStringLiteral("edit_paste"), QStringLiteral("used_prefix"), 0.99},
        ParseCase{"default_categories_have_no_ask_ai", defaults(), QStringLiteral("command ask ai what time is it"), std::nullopt,
                  none, QStringLiteral("no_rule_match"), 0},
        ParseCase{"unknown_categories_enable_nothing", with(false, true, {}, {QStringLiteral("bogus")}),
                  QStringLiteral("take a note buy milk"), std::nullopt, none, QStringLiteral("no_rule_match"), 0},
        ParseCase{"strong_note_before_the_gate", defaults(), QStringLiteral("take a note buy milk"),
                  VoiceCommand::note(QStringLiteral("buy milk")), QStringLiteral("note"),
                  QStringLiteral("strong_unprefixed_note"), 0.92},
        // The mode toggle names the word "command" itself: it reaches its rule whole.
        ParseCase{"command_mode_on_with_default_prefixes", defaults(), QStringLiteral("command mode on"),
                  VoiceCommand::toggleCommandMode(true), QStringLiteral("command_mode_toggle"), QStringLiteral("short_exact"), 0.75},
        ParseCase{"command_mode_off_after_a_prefix", defaults(), QStringLiteral("command command mode off"),
                  VoiceCommand::toggleCommandMode(false), QStringLiteral("command_mode_toggle"), QStringLiteral("used_prefix"), 0.99},
        ParseCase{"mode_phrase_with_other_prefixes", with(false, true, {QStringLiteral("ploxen")}), QStringLiteral("command mode on"),
                  VoiceCommand::toggleCommandMode(true), QStringLiteral("command_mode_toggle"), QStringLiteral("short_exact"), 0.75},
        ParseCase{"ploxen_prefix", with(false, true, {QStringLiteral("ploxen")}), QStringLiteral("ploxen command mode off"),
                  VoiceCommand::toggleCommandMode(false), QStringLiteral("command_mode_toggle"), QStringLiteral("used_prefix"), 0.99},
        ParseCase{"developer_toggle_needs_prefix", with(false, true, {}, {QStringLiteral("developer")}),
                  QStringLiteral("developer dictation on"), std::nullopt, none, QStringLiteral("prefix_required"), 0},
        ParseCase{"command_mode_lets_search_through", with(true, false), QStringLiteral("google weather tomorrow"),
                  VoiceCommand::webSearch(QStringLiteral("weather tomorrow")), QStringLiteral("web_search"),
                  QStringLiteral("command_mode"), 0.85},
        ParseCase{"command_mode_off_rejects", with(false, false), QStringLiteral("google weather tomorrow"), std::nullopt, none,
                  QStringLiteral("command_mode_disabled"), 0},
        ParseCase{"replace_last_sentence", defaults(), QStringLiteral("command replace the last sentence with Hello World"),
                  VoiceCommand::replaceLastSentence(QStringLiteral("Hello World")), QStringLiteral("edit_replace_last_sentence"),
                  QStringLiteral("used_prefix"), 0.99},
        // A replacing edit is a short command however many new words it carries; a sentence that
        // only mentions replacing one is dictation.
        ParseCase{"long_replacement_without_prefix", defaults(),
                  QStringLiteral("replace the last sentence with see you on Monday at the station"),
                  VoiceCommand::replaceLastSentence(QStringLiteral("see you on Monday at the station")),
                  QStringLiteral("edit_replace_last_sentence"), QStringLiteral("short_exact"), 0.75},
        ParseCase{"replacement_named_otherwise", defaults(), QStringLiteral("swap that sentence for we land at noon"),
                  VoiceCommand::replaceLastSentence(QStringLiteral("we land at noon")), QStringLiteral("edit_replace_last_sentence"),
                  QStringLiteral("short_exact"), 0.75},
        ParseCase{"replacing_mentioned_in_a_dictation", defaults(),
                  QStringLiteral("I will replace the last sentence with a better one tomorrow"), std::nullopt, none,
                  QStringLiteral("prefix_required"), 0},
        ParseCase{"heading_seven", defaults(), QStringLiteral("command heading 7 Title"), std::nullopt, none,
                  QStringLiteral("no_rule_match"), 0},
        ParseCase{"heading_two", defaults(), QStringLiteral("command heading 2 Title"),
                  VoiceCommand::markdown(MarkdownCommand::heading(2, QStringLiteral("Title"))), QStringLiteral("md_heading"),
                  QStringLiteral("used_prefix"), 0.99},
        ParseCase{"bullets", defaults(), QStringLiteral("command bullet list milk; eggs ;; bread"),
                  VoiceCommand::markdown(MarkdownCommand::bullets({QStringLiteral("milk"), QStringLiteral("eggs"), QStringLiteral("bread")})),
                  QStringLiteral("md_bullets"), QStringLiteral("used_prefix"), 0.99},
        ParseCase{"empty_bullets", defaults(), QStringLiteral("command bullet list ;"), std::nullopt, none,
                  QStringLiteral("no_rule_match"), 0},
        ParseCase{"code_block_with_language", defaults(), QStringLiteral("command code block bash echo hello"),
                  VoiceCommand::markdown(MarkdownCommand::codeBlock(QStringLiteral("bash"), QStringLiteral("echo hello"))),
                  QStringLiteral("md_code_block"), QStringLiteral("used_prefix"), 0.99},
        ParseCase{"code_block_without_language", defaults(), QStringLiteral("command code block hello"),
                  VoiceCommand::markdown(MarkdownCommand::codeBlock(std::nullopt, QStringLiteral("hello"))),
                  QStringLiteral("md_code_block"), QStringLiteral("used_prefix"), 0.99},
        ParseCase{"inline_code", defaults(), QStringLiteral("command code sample"),
                  VoiceCommand::markdown(MarkdownCommand::inlineCode(QStringLiteral("sample"))), QStringLiteral("md_inline_code"),
                  QStringLiteral("used_prefix"), 0.99},
        ParseCase{"ask_without_question", defaults(), QStringLiteral("command ask chatgpt"), std::nullopt, none,
                  QStringLiteral("no_rule_match"), 0},
        ParseCase{"ask_perplexity", defaults(), QStringLiteral("command ask Perplexity what is a quasar"),
                  VoiceCommand::askAI(AIProvider::perplexity, QStringLiteral("what is a quasar")), QStringLiteral("ask_ai"),
                  QStringLiteral("used_prefix"), 0.99},
        ParseCase{"open_terminal", defaults(), QStringLiteral("command open terminal"),
                  VoiceCommand::openApp(QStringLiteral("terminal")), QStringLiteral("open_app"), QStringLiteral("used_prefix"), 0.99},
        ParseCase{"close_german", defaults(), QStringLiteral("schließe Firefox"), VoiceCommand::closeApp(QStringLiteral("Firefox")),
                  QStringLiteral("close_app"), QStringLiteral("short_exact"), 0.75},
        ParseCase{"plain_dictation", defaults(), QStringLiteral("I can't make it tonight"), std::nullopt, none,
                  QStringLiteral("prefix_required"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandParser, NormalisesSpacesAndCountsWords)
{
    const auto result = CommandParser::parseDetailed(QStringLiteral("  Open\n  Safari "), defaults());
    EXPECT_EQ(result.meta.normalized, QStringLiteral("Open Safari"));
    EXPECT_EQ(result.meta.wordCount, 2);
    EXPECT_EQ(result.command, VoiceCommand::openApp(QStringLiteral("Safari")));
}

TEST(CommandParser, StoredSettingsFallBackToTheBuiltInLists)
{
    const auto empty = with(false, true, {}, {});
    EXPECT_EQ(empty.prefixes, (QStringList{QStringLiteral("command"), QStringLiteral("tuskel"), QStringLiteral("ploxen")}));
    EXPECT_EQ(empty.enabledCategories, CommandParser::builtInCategories());
    const auto named = with(false, true, {QStringLiteral("hey")}, {QStringLiteral("ai"), QStringLiteral("nope"), QStringLiteral("none")});
    EXPECT_EQ(named.prefixes, QStringList{QStringLiteral("hey")});
    EXPECT_EQ(named.enabledCategories, (QSet<CommandCategory>{CommandCategory::ai, CommandCategory::none}));
}

TEST(CommandParser, NoteCaptureFindsTheBodyInEnglishAndGerman)
{
    const struct {
        const char* text;
        std::optional<QString> body;
    } cases[] = {
        {"Okay, please take a note: call the bank.", QStringLiteral("call the bank")},
        {"note that the meeting moved", QStringLiteral("the meeting moved")},
        {"Note: that fridge needs milk", QStringLiteral("fridge needs milk")},
        {"note, dass der Bus fährt", QStringLiteral("der Bus fährt")},
        {"merke dir, dass der Schlüssel unter der Matte liegt", QStringLiteral("der Schlüssel unter der Matte liegt")},
        {"note", std::nullopt},
        {"take a note", std::nullopt},
        {"remember to", std::nullopt},
        {"okay", std::nullopt},
        {"notebook ideas", std::nullopt},
        {"I think I need to remember the keys", QStringLiteral("the keys")},
        {"yesterday my colleague said remember to call", std::nullopt},
        {"Remember tonight is the party", std::nullopt},
        {"take a not milk", QStringLiteral("milk")},
        {"brain dump - ideas for the trip", QStringLiteral("ideas for the trip")},
        {"brain dump \u2014 ideas", QStringLiteral("ideas")},
        {"Notiz für morgen: Milch kaufen", QStringLiteral("morgen: Milch kaufen")},
        {"take a note call the plumber", QStringLiteral("call the plumber")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandParser::extractNoteIntentBody(QString::fromUtf8(c.text)), c.body) << c.text;
}

TEST(CommandParser, ListItemsAndWebAddresses)
{
    EXPECT_EQ(CommandParser::splitListItems(QStringLiteral("milk; eggs ;; bread")),
              (QStringList{QStringLiteral("milk"), QStringLiteral("eggs"), QStringLiteral("bread")}));
    EXPECT_TRUE(CommandParser::splitListItems(QStringLiteral("; ;")).isEmpty());
    EXPECT_EQ(CommandParser::splitListItems(QStringLiteral("one item")), QStringList{QStringLiteral("one item")});

    const struct {
        const char* candidate;
        std::optional<QUrl> url;
    } urls[] = {
        {"example.com", QUrl(QStringLiteral("https://example.com"))},
        {"www.example", QUrl(QStringLiteral("https://www.example"))},
        {"HTTP://Example.com/a", QUrl(QStringLiteral("HTTP://Example.com/a"))},
        {"localhost", std::nullopt},
        {"two words.com", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& c : urls)
        EXPECT_EQ(CommandParser::parseURLCandidate(QString::fromUtf8(c.candidate)), c.url) << c.candidate;
}

}  // namespace
