/*
 * Turns one recognised sentence into at most one `VoiceCommand`, together with the reasons for the
 * match or the rejection. `parseDetailed` folds the blanks, takes off a spoken prefix, looks for a
 * spoken edit and an unprefixed note, applies the prefix and command mode settings and then walks
 * a table of rules, where the first row that yields a command wins. The rules see the text without
 * its prefix, while the metadata keeps the whole sentence. Tables, word lists and patterns are
 * function-local constants built on first use, so no parse leaves state behind for the next one.
 * Note recognition is used in three places (the early note check, the short-phrase test and the
 * note row), so a change to it shifts all of them.
 */
#include "commands/CommandParser.h"

#include "commands/SpokenEditCommands.h"
#include "commands/TimerIntentDetector.h"
#include "commands/TranscriptionCommandRouting.h"
#include "platform/Regex.h"
#include "settings/SettingsStore.h"
#include "text/NoteCommandTable.h"
#include "text/TextTools.h"

#include <functional>
#include <vector>

namespace ploxen {

namespace {

// --- Text helpers ----------------------------------------------------------------------------------

QString parserNormalizeSpaces(const QString& text)
{
    // Later steps compare against literals with single blanks, such as "select all" or a prefix
    // plus one blank, and would miss a sentence that kept wider gaps.
    return TextTools::words(text).join(QLatin1Char(' '));
}

// The text after its first `count` user-perceived characters.
QString parserDroppingGraphemes(const QString& text, qsizetype count)
{
    // The count is turned into a length in UTF-16 units before cutting: dropping one character
    // from a text that opens with an emoji of two units removes both, where `mid(1)` would leave
    // half of it.
    return text.mid(TextTools::leadingGraphemes(text, count).size());
}

// --- Note capture ----------------------------------------------------------------------------------

// How many characters may stand before one of the grammar's own note phrases a few words in.
constexpr qsizetype kParserOwnPhraseNearStart = 24;

// Openers that may stand in front of a note request. They are compared with lowered text, so
// entries must be lower case. Their order does not matter, since a word counts only when it is the
// whole text or a blank or comma follows: "hi" takes nothing from "history".
const QStringList& parserAcknowledgementWords()
{
    static const QStringList words = {QStringLiteral("okay"), QStringLiteral("ok"),    QStringLiteral("bitte"),
                                      QStringLiteral("please"), QStringLiteral("hallo"), QStringLiteral("hello"),
                                      QStringLiteral("hi"),   QStringLiteral("hey")};
    return words;
}

// These characters serve twice: they are trimmed from the ends of a note and they count as the end
// of a word beside a note phrase. Adding one changes both.
const QString& parserNoteSeparators()
{
    static const QString separators = QStringLiteral(".,:;-\u2014");
    return separators;
}

// Separators and blanks are trimmed as one set because they come mixed: in "remember to: - buy
// milk" the rest ": - buy milk" must lose all of its front in one go.
const QString& parserNoteEdgeSet()
{
    static const QString edges = parserNoteSeparators() + QStringLiteral(" \t\n\r");
    return edges;
}

// Keeps a note phrase from matching inside a longer word: "remember to" is followed by "m" in
// "remember tomorrow", which is no boundary.
bool parserIsBoundaryCharacter(QChar c)
{
    return c.isSpace() || parserNoteSeparators().contains(c);
}

QString parserTrimmedOfNoteEdges(const QString& text)
{
    return TextTools::trimmedOf(text, parserNoteEdgeSet());
}

// The grammar's own note phrases beside the notes' table (text/NoteCommandTable.h): what is to be
// remembered ("remember to ...", which the chat keeps for its reminders and its memory).
const QStringList& parserOwnNotePhrases()
{
    // Written in lower case, as they are searched in lowered text. Order counts when two phrases
    // overlap: in "well i need to remember to call" the longer "i need to remember" is tried
    // first, so the note is "to call"; with "remember to" in front of it the note would be "call".
    static const QStringList phrases = {
        QStringLiteral("don't forget to"),    QStringLiteral("dont forget to"),  QStringLiteral("i have to remember"),
        QStringLiteral("i need to remember"), QStringLiteral("i must remember"), QStringLiteral("remember to"),
    };
    return phrases;
}

// Whole-text match of `regex`: the first match must cover the text from its first to its last
// character.
std::optional<RegexMatch> parserWholeMatch(const Regex& regex, const QString& text)
{
    // Only the first match is looked at; if it covers less than the text, no later match is tried
    // and the rule counts as not matching.
    std::optional<RegexMatch> match = regex.firstMatch(text);
    if (!match || match->start() != 0 || match->end() != text.size())
        return std::nullopt;
    return match;
}

// The phrase's length in characters of the lowered text equals its length in the original text
// only when lowering kept the length; positions are therefore taken in user-perceived characters.
std::optional<QString> parserNoteBodyAfter(const QString& text, const QString& lowered, qsizetype loweredEnd)
{
    // "İ" lowers to two UTF-16 units but stays one user-perceived character, so a unit offset from
    // the lowered text would cut the original one unit too late. Callers dereference the result
    // unchecked, so this must go on returning a value in every case.
    const qsizetype graphemes = TextTools::graphemeCount(lowered.left(loweredEnd));
    return parserDroppingGraphemes(text, graphemes);
}

// --- Rules -----------------------------------------------------------------------------------------

struct RuleOutput {
    // Rule id and pattern name are copied into the parse metadata and take no part in choosing the
    // command.
    QString matchedRule;
    QString matchedPattern;
    CommandCategory category;
    VoiceCommand command;
};

using Matcher = std::function<std::optional<RuleOutput>(const QString& text)>;

// One row of the priority table. The category decides whether the row is tried at all; a matcher
// that returns none hands the text on to the next row, so returning none is never a final
// rejection. The rows give the same category here and in the output, which is what ends up in the
// metadata.
struct CommandRule {
    QString id;
    CommandCategory category;
    Matcher matcher;
};

// The patterns are written in lower case and match any case. They are UTF-16 literals, so a letter
// such as the "ß" in "schließe" reaches the regex unchanged.
Regex parserRulePattern(const char16_t* pattern)
{
    return Regex(QString::fromUtf16(pattern), Regex::CaseInsensitive);
}

// An optional group that took no part in the match gives an empty string, so a caller needs only
// one check for "nothing said".
QString parserGroup(const RegexMatch& match, int index)
{
    return match.hasGroup(index) ? match.captured(index) : QString();
}

// A pattern rule whose group becomes a trimmed, non-empty payload.
Matcher parserTextRule(const char16_t* pattern, int groupIndex, const char* ruleName, const char* patternName, CommandCategory category,
                 VoiceCommand (*make)(QString))
{
    // Compiled once, when the table is built, and carried in the returned matcher, so a parse does
    // not compile patterns again.
    const Regex regex = parserRulePattern(pattern);
    // The two names are captured as bare pointers and read at each match. The matcher lives in a
    // static table, so they have to be string literals or live as long as it does.
    return [regex, groupIndex, ruleName, patternName, category, make](const QString& text) -> std::optional<RuleOutput> {
        const auto match = parserWholeMatch(regex, text);
        if (!match)
            return std::nullopt;
        // Trimmed before the check, so a payload of blanks alone makes the rule pass instead of
        // producing a command with nothing to act on.
        const QString payload = TextTools::trimmed(parserGroup(*match, groupIndex));
        if (payload.isEmpty())
            return std::nullopt;
        return RuleOutput{QString::fromLatin1(ruleName), QString::fromLatin1(patternName), category, make(payload)};
    };
}

// Unlike a text rule, the builder sees the whole match and may refuse it: a list without a single
// item returns none, and the later rows are still tried.
Matcher parserMarkdownRule(const char16_t* pattern, const char* ruleName, const char* patternName,
                     std::function<std::optional<MarkdownCommand>(const RegexMatch&)> make)
{
    const Regex regex = parserRulePattern(pattern);
    return [regex, ruleName, patternName, make](const QString& text) -> std::optional<RuleOutput> {
        const auto match = parserWholeMatch(regex, text);
        if (!match)
            return std::nullopt;
        const std::optional<MarkdownCommand> command = make(*match);
        if (!command)
            return std::nullopt;
        return RuleOutput{QString::fromLatin1(ruleName), QString::fromLatin1(patternName), CommandCategory::markdown,
                          VoiceCommand::markdown(*command)};
    };
}

// "replace the last sentence with ...", "change that last sentence to ...", "swap my last sentence
// for ...": the verb, the sentence it names and the word before the new words, which are group 1
// as spoken.
const Regex& parserReplacingEdit()
{
    // The sentence pattern is put in for each %1. It holds only non-capturing groups, which keeps
    // the new words at group 1 in all four branches; a capturing group added there would shift
    // them. "Change my last sentence to See you at nine" captures "See you at nine".
    static const Regex regex(
        QStringLiteral(R"(^(?:replace\s+%1\s+(?:with|by)|change\s+%1\s+(?:to|into)|swap\s+(?:out\s+)?%1\s+(?:for|with)|)"
                       R"(switch\s+%1\s+(?:to|for|with))\s+(\S.*)$)")
            .replace(QStringLiteral("%1"), QStringLiteral(R"((?:(?:(?:the|my|that)\s+)?(?:last|previous|final|latest)\s+sentence|(?:that|this)\s+sentence))")),
        Regex::CaseInsensitive);
    return regex;
}

// Tries the replacing edit first and then the fixed phrases, which must equal the whole text.
// "undo that" matches no phrase here; `parseDetailed` may still take it as a spoken edit when this
// returns none.
std::optional<RuleOutput> parserEditRule(const QString& text)
{
    const QString lowered = text.toLower();
    if (const std::optional<RegexMatch> replacing = parserReplacingEdit().firstMatch(text)) {
        const QString replacement = TextTools::trimmed(replacing->captured(1));
        if (replacement.isEmpty())
            return std::nullopt;
        // Everything in front of the new words is reported as the pattern: "Change my  last
        // sentence to See you" gives "change my last sentence to". The replacement itself is cut
        // from the original text and keeps its case.
        const QString phrase = parserNormalizeSpaces(text.left(replacing->start(1)).toLower());
        return RuleOutput{QStringLiteral("edit_replace_last_sentence"), phrase, CommandCategory::edit,
                          VoiceCommand::replaceLastSentence(replacement)};
    }
    // `parserIsShortCandidate` holds the same nine phrases. One added only here would lack the
    // fixed-phrase pass that lets these through without a prefix.
    static const struct {
        const char* spoken;
        EditCommand command;
        const char* rule;
    } exact[] = {
        {"undo", EditCommand::undo, "edit_undo"},
        {"redo", EditCommand::redo, "edit_redo"},
        {"select all", EditCommand::selectAll, "edit_select_all"},
        {"copy", EditCommand::copy, "edit_copy"},
        {"paste", EditCommand::paste, "edit_paste"},
        {"cut", EditCommand::cut, "edit_cut"},
        {"delete last dictation", EditCommand::deleteLastInsertion, "edit_delete_last_insertion"},
        {"delete last sentence", EditCommand::deleteLastSentence, "edit_delete_last_sentence"},
        {"delete last word", EditCommand::deleteLastWord, "edit_delete_last_word"},
    };
    for (const auto& row : exact) {
        if (lowered == QLatin1String(row.spoken))
            return RuleOutput{QString::fromLatin1(row.rule), QStringLiteral("exact"), CommandCategory::edit,
                              VoiceCommand::edit(row.command)};
    }
    return std::nullopt;
}

// The group index is a parameter because the patterns differ: "command mode on" has its state in
// group 1, "dev dictation on" in group 2, behind the spoken name.
Matcher parserToggleRule(const char16_t* pattern, int groupIndex, const char* ruleName, const char* patternName, CommandCategory category,
                   VoiceCommand (*make)(bool))
{
    const Regex regex = parserRulePattern(pattern);
    return [regex, groupIndex, ruleName, patternName, category, make](const QString& text) -> std::optional<RuleOutput> {
        const auto match = parserWholeMatch(regex, text);
        if (!match)
            return std::nullopt;
        // Anything but "on" counts as off, so the pattern must admit only "on" and "off" in this
        // group.
        const bool on = parserGroup(*match, groupIndex).toLower() == QLatin1String("on");
        return RuleOutput{QString::fromLatin1(ruleName), QString::fromLatin1(patternName), category, make(on)};
    };
}

// Shared by both list rows, which pass the item text as group 1. "bullet list milk; eggs" gives
// two items; "bullet list ;" gives none, so the row does not match.
std::optional<MarkdownCommand> parserListCommand(const RegexMatch& match, bool numbered)
{
    const QStringList items = CommandParser::splitListItems(parserGroup(match, 1));
    if (items.isEmpty())
        return std::nullopt;
    return numbered ? MarkdownCommand::numbered(items) : MarkdownCommand::bullets(items);
}

// Order decides wherever two patterns fit the same text. `open_url` stands before `open_app`,
// whose "open" plus any words would also take "open url example.com", and the code block stands
// before inline code, which would read "code block x" as the code "block x". Put a narrower
// pattern in front of a wider one.
const std::vector<CommandRule>& parserRulesInPriorityOrder()
{
    static const std::vector<CommandRule> rules = [] {
        std::vector<CommandRule> table;
        table.push_back({QStringLiteral("command_mode_toggle"), CommandCategory::mode,
                         parserToggleRule(uR"(^command mode (on|off)$)", 1, "command_mode_toggle", "reCommandModeToggle",
                                    CommandCategory::mode, &VoiceCommand::toggleCommandMode)});
        {
            // Compiled outside the lambda and captured by it, so the regex is built once with the
            // table. Group 2 is the address; text that is no usable address makes the row pass.
            const Regex openURL = parserRulePattern(uR"(^(open url|open link)\s+(.+)$)");
            table.push_back({QStringLiteral("open_url"), CommandCategory::webAdvanced,
                             [openURL](const QString& text) -> std::optional<RuleOutput> {
                                 const auto match = parserWholeMatch(openURL, text);
                                 if (!match)
                                     return std::nullopt;
                                 const std::optional<QUrl> url = CommandParser::parseURLCandidate(parserGroup(*match, 2));
                                 if (!url)
                                     return std::nullopt;
                                 return RuleOutput{QStringLiteral("open_url"), QStringLiteral("reOpenURL"),
                                                   CommandCategory::webAdvanced, VoiceCommand::openURL(*url)};
                             }});
        }
        table.push_back({QStringLiteral("open_app"), CommandCategory::app,
                         parserTextRule(uR"(^(open|launch)\s+(.+)$)", 2, "open_app", "reOpenApp", CommandCategory::app,
                                  &VoiceCommand::openApp)});
        {
            // "beende den Countdown", "quit the timer": a timer is ended, not an application closed.
            const Matcher closeApp = parserTextRule(uR"(^(close|quit|beende|schlie(?:ße|sse))\s+(.+)$)", 2, "close_app", "reCloseApp",
                                                    CommandCategory::app, &VoiceCommand::closeApp);
            table.push_back({QStringLiteral("close_app"), CommandCategory::app, [closeApp](const QString& text) -> std::optional<RuleOutput> {
                                 // The check comes before the pattern, since "quit the timer" fits
                                 // that pattern as well and would become a request to close an
                                 // application named "the timer".
                                 if (TimerIntentDetector::shared().parse(text))
                                     return std::nullopt;
                                 return closeApp(text);
                             }});
        }
        table.push_back({QStringLiteral("web_search"), CommandCategory::web,
                         parserTextRule(uR"(^(search web for|web search|google)\s+(.+)$)", 2, "web_search", "reWebSearch",
                                  CommandCategory::web, &VoiceCommand::webSearch)});
        {
            // A further provider has to be added both to this pattern and to
            // `aiProviderFromString`: a word the pattern admits but the function does not know
            // leaves the row without a match.
            const Regex askAI = parserRulePattern(uR"(^ask\s+(chatgpt|perplexity)\s+(.+)$)");
            table.push_back({QStringLiteral("ask_ai"), CommandCategory::ai, [askAI](const QString& text) -> std::optional<RuleOutput> {
                                 const auto match = parserWholeMatch(askAI, text);
                                 if (!match)
                                     return std::nullopt;
                                 const std::optional<AIProvider> provider = aiProviderFromString(parserGroup(*match, 1).toLower());
                                 const QString query = TextTools::trimmed(parserGroup(*match, 2));
                                 if (!provider || query.isEmpty())
                                     return std::nullopt;
                                 return RuleOutput{QStringLiteral("ask_ai"), QStringLiteral("reAskAI"), CommandCategory::ai,
                                                   VoiceCommand::askAI(*provider, query)};
                             }});
        }
        table.push_back({QStringLiteral("ask_ai_auto"), CommandCategory::aiAdvanced,
                         parserTextRule(uR"(^ask\s+ai\s+(.+)$)", 1, "ask_ai_auto", "reAskAIAuto", CommandCategory::aiAdvanced,
                                  &VoiceCommand::askAIAuto)});
        // Reached with a body only after a spoken prefix. Without one, `parseDetailed` has already
        // taken the note before it walks the table, from the same text and with the same function.
        table.push_back({QStringLiteral("note"), CommandCategory::notes, [](const QString& text) -> std::optional<RuleOutput> {
                             const std::optional<QString> body = CommandParser::extractNoteIntentBody(text);
                             if (!body)
                                 return std::nullopt;
                             return RuleOutput{QStringLiteral("note"), QStringLiteral("extractNoteIntentBody"),
                                               CommandCategory::notes, VoiceCommand::note(*body)};
                         }});
        table.push_back({QStringLiteral("developer_dictation_toggle"), CommandCategory::developer,
                         parserToggleRule(uR"(^(developer dictation|dev dictation)\s+(on|off)$)", 2, "developer_dictation_toggle",
                                    "reDeveloperDictationToggle", CommandCategory::developer,
                                    &VoiceCommand::toggleDeveloperDictationMode)});
        table.push_back({QStringLiteral("vibe_coding_prompt"), CommandCategory::developer,
                         parserTextRule(uR"(^(vibe coding|vibecoding|coding prompt)\s+(.+)$)", 2, "vibe_coding_prompt",
                                  "reVibeCodingPrompt", CommandCategory::developer, &VoiceCommand::vibeCodingPrompt)});
        // The only row of the edit category, and so the place in the order where `parseDetailed`
        // falls back to the spoken edit. Opening, closing, searching, asking and notes stand above
        // it and win over an edit; the Markdown rows come after it.
        table.push_back({QStringLiteral("edit_exact"), CommandCategory::edit, &parserEditRule});
        table.push_back({QStringLiteral("md_bold"), CommandCategory::markdown,
                         parserMarkdownRule(uR"(^bold\s+(.+)$)", "md_bold", "reMarkdownBold",
                                      [](const RegexMatch& m) { return MarkdownCommand::bold(parserGroup(m, 1)); })});
        table.push_back({QStringLiteral("md_italic"), CommandCategory::markdown,
                         parserMarkdownRule(uR"(^italic\s+(.+)$)", "md_italic", "reMarkdownItalic",
                                      [](const RegexMatch& m) { return MarkdownCommand::italic(parserGroup(m, 1)); })});
        // A first word made of word characters is the language if more text follows: "code block
        // python print(x)" gives "python" and "print(x)". With a single word, as in "code block
        // return", the regex gives the optional group up and the word becomes the code, with no
        // language.
        table.push_back({QStringLiteral("md_code_block"), CommandCategory::markdown,
                         parserMarkdownRule(uR"(^code block(?:\s+(\w+))?\s+(.+)$)", "md_code_block", "reMarkdownCodeBlock",
                                      [](const RegexMatch& m) {
                                          const std::optional<QString> lang =
                                              m.hasGroup(1) ? std::optional(m.captured(1)) : std::nullopt;
                                          return MarkdownCommand::codeBlock(lang, parserGroup(m, 2));
                                      })});
        table.push_back({QStringLiteral("md_inline_code"), CommandCategory::markdown,
                         parserMarkdownRule(uR"(^code\s+(.+)$)", "md_inline_code", "reMarkdownInlineCode",
                                      [](const RegexMatch& m) { return MarkdownCommand::inlineCode(parserGroup(m, 1)); })});
        // The pattern admits one digit from 1 to 6, so the conversion to a number cannot fail and
        // no other level reaches `MarkdownCommand`.
        table.push_back({QStringLiteral("md_heading"), CommandCategory::markdown,
                         parserMarkdownRule(uR"(^heading\s+([1-6])\s+(.+)$)", "md_heading", "reMarkdownHeading",
                                      [](const RegexMatch& m) { return MarkdownCommand::heading(parserGroup(m, 1).toInt(), parserGroup(m, 2)); })});
        table.push_back({QStringLiteral("md_bullets"), CommandCategory::markdown,
                         parserMarkdownRule(uR"(^bullet list\s+(.+)$)", "md_bullets", "reMarkdownBullets",
                                      [](const RegexMatch& m) { return parserListCommand(m, false); })});
        table.push_back({QStringLiteral("md_numbered"), CommandCategory::markdown,
                         parserMarkdownRule(uR"(^numbered list\s+(.+)$)", "md_numbered", "reMarkdownNumbered",
                                      [](const RegexMatch& m) { return parserListCommand(m, true); })});
        return table;
    }();
    return rules;
}

// What may run without a prefix while the settings demand one. Searches, questions, web addresses,
// Markdown and developer commands are left out and need the prefix in that case.
const QSet<CommandCategory>& parserUnprefixedShortAllowedCategories()
{
    static const QSet<CommandCategory> categories = {CommandCategory::mode, CommandCategory::edit, CommandCategory::app,
                                                     CommandCategory::notes};
    return categories;
}

// Expects lowered text with single blanks. Two callers depend on it: the phrase passes as a short
// candidate, so command mode can be switched on by voice while it is off, and its first word is
// not taken for the prefix "command".
bool parserIsCommandModeTogglePhrase(const QString& lowered)
{
    return lowered == QLatin1String("command mode on") || lowered == QLatin1String("command mode off");
}

// Decides whether a sentence without a prefix may be tried although the settings would hold it
// back. It only opens the way: a rule still has to match. "open the calendar" passes with three
// words; "open the settings page of my browser" has seven and does not.
bool parserIsShortCandidate(const QString& normalized, int wordCount)
{
    // The new words of a replacing edit are the user's, as many as they are: only the edit's own
    // words need to be few.
    if (parserReplacingEdit().matches(normalized))
        return true;
    if (wordCount > 5)
        return false;
    const QString lowered = normalized.toLower();
    // Compared with the whole sentence, so "copy that" does not pass by this list. Keep it in step
    // with the phrases in `parserEditRule`.
    static const char* const exactCommands[] = {"undo",       "redo",
                                                "copy",       "paste",
                                                "cut",        "select all",
                                                "delete last dictation", "delete last sentence",
                                                "delete last word"};
    for (const char* command : exactCommands) {
        if (lowered == QLatin1String(command))
            return true;
    }
    // The trailing blank makes the verb a whole word, so "opening hours" does not pass. These are
    // the verbs of the `open_app` and `close_app` patterns; a verb added there needs an entry here
    // to work without a prefix.
    static const QStringList appVerbs = {QStringLiteral("open "),   QStringLiteral("launch "),   QStringLiteral("close "),
                                         QStringLiteral("quit "),   QStringLiteral("beende "),   QStringLiteral("schließe "),
                                         QStringLiteral("schliesse ")};
    for (const QString& verb : appVerbs) {
        if (lowered.startsWith(verb))
            return true;
    }
    if (CommandParser::extractNoteIntentBody(normalized))
        return true;
    return parserIsCommandModeTogglePhrase(lowered);
}

// Whether a prefix was removed, and the text after it.
std::pair<bool, QString> parserStripPrefixIfPresent(const QString& text, const QStringList& prefixes)
{
    // Expects text with single blanks and none at its ends. The prefix is searched in a lowered
    // copy and cut from the original, so the command keeps the case it was given in.
    const QString lowered = text.toLower();
    // "command mode on" names the mode itself: the word "command" in it is no spoken prefix.
    if (parserIsCommandModeTogglePhrase(lowered))
        return {false, text};
    for (const QString& prefix : prefixes) {
        // The blank belongs to the key: "commander" does not count as "command", and a sentence
        // that is the prefix alone stays whole. "Ploxen open mail" drops the seven characters of
        // "ploxen " and leaves "open mail".
        const QString key = prefix.toLower() + QLatin1Char(' ');
        if (lowered.startsWith(key))
            return {true, TextTools::trimmed(parserDroppingGraphemes(text, TextTools::graphemeCount(key)))};
    }
    return {false, text};
}

// The normalised command text the spoken editing commands are read from: the routing's, without
// the prefix the parser removed.
QString parserSpokenCommandText(const CommandParser::ParseOptions& options, const QStringList& prefixes, const QString& commandText,
                                bool usedPrefix)
{
    // Three cases: without a text from the routing, the command text is normalised here; without a
    // prefix, the routing's text is used as it is; with one, the prefix is cut from the routing's
    // text.
    if (!options.normalizedCommandText)
        return TranscriptionCommandRoutingCoordinator::normalizeCommandText(commandText);
    const QString& whole = *options.normalizedCommandText;
    if (!usedPrefix)
        return whole;
    for (const QString& prefix : prefixes) {
        // The stored prefix goes through the same normalisation as the text it is compared with;
        // in its stored form it might not be found there.
        const QString key = TranscriptionCommandRoutingCoordinator::normalizeCommandText(prefix) + QLatin1Char(' ');
        if (whole.startsWith(key))
            return whole.mid(key.size());
    }
    // No prefix opens the routing's text, though the parser removed one from its own. The parser's
    // remaining text is then used, so the prefix cannot reach the edit detection as part of the
    // command.
    return TranscriptionCommandRoutingCoordinator::normalizeCommandText(commandText);
}

// The three deletions get the same rule ids as the fixed phrases in `parserEditRule`, so the
// metadata names the edit alike whichever way it was recognised. An edit without a row, such as
// undo, is reported as "edit_spoken".
RuleOutput parserSpokenEditOutput(const SpokenEdit& edit)
{
    static const struct {
        EditCommand command;
        const char* rule;
    } rules[] = {
        {EditCommand::deleteLastInsertion, "edit_delete_last_insertion"},
        {EditCommand::deleteLastSentence, "edit_delete_last_sentence"},
        {EditCommand::deleteLastWord, "edit_delete_last_word"},
        {EditCommand::newLine, "edit_new_line"},
        {EditCommand::newParagraph, "edit_new_paragraph"},
    };
    QString rule = QStringLiteral("edit_spoken");
    for (const auto& row : rules) {
        if (row.command == edit.command)
            rule = QString::fromLatin1(row.rule);
    }
    // Only the deletion of words carries the count: a count of 3 becomes `deleteLastWords(3)`. For
    // any other edit the count is dropped.
    const VoiceCommand command =
        edit.command == EditCommand::deleteLastWord ? VoiceCommand::deleteLastWords(edit.count) : VoiceCommand::edit(edit.command);
    return RuleOutput{rule, QStringLiteral("spoken_edit"), CommandCategory::edit, command};
}

// Common end of each rejection: no command, and a reason that tells the cases apart. Rule,
// pattern, category and confidence keep their defaults, so they say nothing about a rejected
// sentence.
CommandParser::ParseResult parserRejected(const QString& original, const QString& normalized, int wordCount, bool usedPrefix,
                                    const QString& reason)
{
    CommandParseMeta meta;
    meta.originalText = original;
    meta.usedPrefix = usedPrefix;
    meta.wordCount = wordCount;
    meta.normalized = normalized;
    meta.fallbackReason = reason;
    return {std::nullopt, meta};
}

}  // namespace

// --- Settings --------------------------------------------------------------------------------------

QStringList CommandParser::builtInPrefixes()
{
    return {QStringLiteral("command"), QStringLiteral("tuskel"), QStringLiteral("ploxen")};
}

// `webAdvanced`, `aiAdvanced` and `developer` are missing here on purpose of the table's filter:
// "open url", "ask ai" and the developer rows are skipped until their categories are among the
// stored ones.
QSet<CommandCategory> CommandParser::builtInCategories()
{
    return {CommandCategory::mode, CommandCategory::edit, CommandCategory::markdown, CommandCategory::app,
            CommandCategory::web,  CommandCategory::ai,   CommandCategory::notes};
}

// Both stored lists follow one rule: an empty list stands for the built-in values, not for "none".
// A list with entries replaces the built-in one and is not merged with it.
CommandParser::SettingsSnapshot::SettingsSnapshot(bool modeEnabled, bool requirePrefix, const QStringList& storedPrefixes,
                                                  const QStringList& storedCategories)
    : commandModeEnabled(modeEnabled)
    , commandRequirePrefix(requirePrefix)
    , prefixes(storedPrefixes.isEmpty() ? builtInPrefixes() : storedPrefixes)
{
    if (storedCategories.isEmpty()) {
        enabledCategories = builtInCategories();
        return;
    }
    // A name that is no known category is skipped without an error. If no name is known, the set
    // stays empty and no rule is tried.
    for (const QString& raw : storedCategories) {
        if (const std::optional<CommandCategory> category = commandCategoryFromString(raw))
            enabledCategories.insert(*category);
    }
}

// Reads the four settings once and hands them to the other constructor, so the fallback to the
// built-in lists exists in one place.
CommandParser::SettingsSnapshot::SettingsSnapshot(const SettingsStore& settings)
    : SettingsSnapshot(settings.commandModeEnabled(), settings.commandRequirePrefix(), settings.commandPrefixes(),
                       settings.commandEnabledCategories())
{
}

// --- Parsing ---------------------------------------------------------------------------------------

std::optional<std::pair<VoiceCommand, CommandParseMeta>> CommandParser::parse(const QString& text, const SettingsSnapshot& settings,
                                                                              const ParseOptions& options)
{
    // The short form for callers that need only a match: the metadata of a rejection, with its
    // reason, is dropped here and has to be fetched through `parseDetailed`.
    ParseResult result = parseDetailed(text, settings, options);
    if (!result.command)
        return std::nullopt;
    return std::pair(std::move(*result.command), std::move(result.meta));
}

// The order of the steps matters: the prefix is removed before the rules see the text, notes are
// taken before the settings can reject the sentence, and the table comes last. Each way out
// returns metadata, also when there is no command.
CommandParser::ParseResult CommandParser::parseDetailed(const QString& text, const SettingsSnapshot& settings, const ParseOptions& options)
{
    const QString normalized = parserNormalizeSpaces(TextTools::trimmed(text));
    if (normalized.isEmpty())
        return parserRejected(text, normalized, 0, false, QStringLiteral("empty_input"));

    // Counts the prefix too, since it is taken from the whole sentence: "ploxen open mail" has
    // three words. For the five-word limit this is harmless, because a sentence with a prefix
    // passes the settings check anyway.
    const int wordCount = int(normalized.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    const auto [usedPrefix, commandText] = parserStripPrefixIfPresent(normalized, settings.prefixes);
    // The category is checked before the detection. Otherwise a spoken edit would make the
    // sentence a short candidate although its category is switched off.
    const std::optional<SpokenEdit> spokenEdit = options.readsSpokenEdits && settings.enabledCategories.contains(CommandCategory::edit)
                                                     ? SpokenEditCommands::detect(parserSpokenCommandText(options, settings.prefixes, commandText, usedPrefix))
                                                     : std::nullopt;
    // A spoken edit counts as short whatever its length, so the five-word limit does not hold it
    // back. The first test reads the sentence with its prefix still in front.
    const bool shortCandidate = parserIsShortCandidate(normalized, wordCount) || (spokenEdit && !usedPrefix);

    // Builds each successful result, so the sentence-wide fields are filled alike everywhere. It
    // captures locals by reference and must not outlive this call.
    const auto matched = [&](RuleOutput output, double confidence, const QString& reason) {
        CommandParseMeta meta;
        meta.originalText = text;
        meta.matchedRule = output.matchedRule;
        meta.matchedPattern = output.matchedPattern;
        meta.usedPrefix = usedPrefix;
        meta.wordCount = wordCount;
        meta.normalized = normalized;
        meta.category = output.category;
        meta.confidence = confidence;
        meta.matchReason = reason;
        return ParseResult{std::move(output.command), meta};
    };

    // Stands before the settings check, so a note needs neither prefix nor command mode, nor few
    // words: "remember to buy milk and eggs on friday" has eight and is still taken. With a prefix
    // the note waits for its row in the table.
    if (!usedPrefix && settings.enabledCategories.contains(CommandCategory::notes)) {
        if (const std::optional<QString> body = extractNoteIntentBody(normalized))
            return matched(RuleOutput{QStringLiteral("note"), QStringLiteral("reStrongUnprefixedNote"), CommandCategory::notes,
                                      VoiceCommand::note(*body)},
                           0.92, QStringLiteral("strong_unprefixed_note"));
    }

    // If a prefix is demanded, command mode is not consulted: only a prefix or a short candidate
    // goes on. If none is demanded, the same two pass while command mode is off, and with the mode
    // on every sentence reaches the table. A spoken prefix therefore works in each combination.
    if (settings.commandRequirePrefix) {
        if (!usedPrefix && !shortCandidate)
            return parserRejected(text, normalized, wordCount, usedPrefix, QStringLiteral("prefix_required"));
    } else if (!settings.commandModeEnabled && !usedPrefix && !shortCandidate) {
        return parserRejected(text, normalized, wordCount, usedPrefix, QStringLiteral("command_mode_disabled"));
    }

    // Narrows the table only when a prefix is demanded and the sentence got through by being
    // short. With the demand switched off, a short candidate may match any enabled category.
    const bool onlyShortCategories = settings.commandRequirePrefix && shortCandidate && !usedPrefix;
    for (const CommandRule& rule : parserRulesInPriorityOrder()) {
        // A disabled row is passed over as if it were not in the table, so a later row that fits
        // the same text can still take it.
        if (!settings.enabledCategories.contains(rule.category))
            continue;
        if (onlyShortCategories && !parserUnprefixedShortAllowedCategories().contains(rule.category))
            continue;
        std::optional<RuleOutput> output = rule.matcher(commandText);
        // The row's own matcher goes first: it also reads the replacing edit with its new words
        // and the fixed phrases. The detected edit is used only when that finds nothing.
        if (!output && rule.category == CommandCategory::edit && spokenEdit)
            output = parserSpokenEditOutput(*spokenEdit);
        if (!output)
            continue;
        // Tested before the short candidate because both can hold: "ploxen remember to buy milk"
        // has five words and contains a note phrase, yet should be reported with the prefix and
        // 0.99, not as a short phrase with 0.75.
        if (usedPrefix)
            return matched(std::move(*output), 0.99, QStringLiteral("used_prefix"));
        if (shortCandidate)
            return matched(std::move(*output), 0.75, QStringLiteral("short_exact"));
        // Only one case is left here: no prefix, not short, no prefix demanded and command mode
        // on.
        return matched(std::move(*output), 0.85, QStringLiteral("command_mode"));
    }
    return parserRejected(text, normalized, wordCount, usedPrefix, QStringLiteral("no_rule_match"));
}

// --- Web addresses ---------------------------------------------------------------------------------

std::optional<QUrl> CommandParser::parseURLCandidate(const QString& candidate)
{
    // Takes what follows "open url". A blank inside refuses the whole text, so "example.com and
    // more" is not opened in part.
    const QString trimmedCandidate = TextTools::trimmed(candidate);
    if (trimmedCandidate.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmedCandidate) {
        if (c.isSpace())
            return std::nullopt;
    }
    // The lowered copy serves only the comparisons. The address is built from the text as given,
    // since the path of a web address can depend on case.
    const QString lowered = trimmedCandidate.toLower();
    QString address;
    if (lowered.startsWith(QLatin1String("http://")) || lowered.startsWith(QLatin1String("https://")))
        address = trimmedCandidate;
    else if (lowered.startsWith(QLatin1String("www.")) || trimmedCandidate.contains(QLatin1Char('.')))
        address = QStringLiteral("https://") + trimmedCandidate;
    else
        return std::nullopt;
    // Strict mode refuses a malformed address where the tolerant mode would try to correct it. The
    // host is checked as well, so a scheme with nothing behind it does not count as an address.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// --- Note capture ----------------------------------------------------------------------------------

QString CommandParser::stripLeadingAcknowledgements(const QString& text)
{
    // Each pass removes one opener and starts again with the full word list: "okay, please
    // remember to call" takes two passes. A pass that removes something shortens the text, so the
    // loop ends.
    QString current = TextTools::trimmed(text);
    for (;;) {
        const QString lowered = current.toLower();
        bool stripped = false;
        for (const QString& word : parserAcknowledgementWords()) {
            // Nothing but an opener was said. The empty result makes `extractNoteIntentBody`
            // report no note.
            if (lowered == word)
                return QString();
            // Only a blank or a comma may follow. The comma is trimmed along with the blanks, so
            // the next opener stands at the very front for the next pass.
            if (lowered.startsWith(word + QLatin1Char(' ')) || lowered.startsWith(word + QLatin1Char(','))) {
                current = TextTools::trimmedOf(parserDroppingGraphemes(current, TextTools::graphemeCount(word)), u" ,");
                stripped = true;
                break;
            }
        }
        if (!stripped)
            return current;
    }
}

// Tries three readings in order: the notes' table, an own phrase at the start, an own phrase near
// the start. The first that fits decides, even if its body turns out empty. The note comes from
// the original text and keeps its case.
std::optional<QString> CommandParser::extractNoteIntentBody(const QString& text)
{
    const QString base = parserTrimmedOfNoteEdges(stripLeadingAcknowledgements(text));
    if (base.isEmpty())
        return std::nullopt;
    const QString lowered = base.toLower();
    // A request without content is no note: "remember to" alone, or followed only by separators,
    // gives none.
    const auto finished = [](QString body) -> std::optional<QString> {
        body = parserTrimmedOfNoteEdges(body);
        if (body.isEmpty())
            return std::nullopt;
        return body;
    };

    // The note the notes' table reads, in any shape it is asked in; else one of the grammar's own
    // phrases opens the text, or stands a few words in (its first occurrence).
    if (const std::optional<QString> note = NoteCommandTable::note(base))
        return finished(*note);
    for (const QString& phrase : parserOwnNotePhrases()) {
        if (!lowered.startsWith(phrase))
            continue;
        // The size comparison comes first because there is no character to look at when the phrase
        // is the whole text. "remember tomorrow" begins with "remember to" but fails on the "m".
        if (lowered.size() != phrase.size() && !parserIsBoundaryCharacter(lowered.at(phrase.size())))
            continue;
        return finished(*parserNoteBodyAfter(base, lowered, phrase.size()));
    }
    // Runs only after no phrase opened the text, so a phrase at the start wins over one further
    // in, whatever their order in the list.
    for (const QString& phrase : parserOwnNotePhrases()) {
        const qsizetype at = lowered.indexOf(phrase);
        if (at < 0)
            continue;
        // In "so tomorrow morning i need to remember the keys" the phrase begins after 20
        // characters, within the limit of 24, and the note is "the keys"; the words in front are
        // dropped. Further in, the phrase is taken as part of ordinary dictation.
        if (TextTools::graphemeCount(lowered.left(at)) > kParserOwnPhraseNearStart)
            continue;
        // The front needs a boundary as well, or "misremember to" would count as "remember to".
        if (at > 0 && !parserIsBoundaryCharacter(lowered.at(at - 1)))
            continue;
        const qsizetype end = at + phrase.size();
        // Same rule as at the start of the text, with the end of the text also counting as a
        // boundary. It also turns down a phrase at position 0 that the first loop passed over.
        if (end < lowered.size() && !parserIsBoundaryCharacter(lowered.at(end)))
            continue;
        return finished(*parserNoteBodyAfter(base, lowered, end));
    }
    return std::nullopt;
}

// Only semicolons separate items, so a comma stays inside one: "milk, whole; eggs; ;" gives "milk,
// whole" and "eggs". The second check drops pieces that consist of blanks, which `SkipEmptyParts`
// keeps.
QStringList CommandParser::splitListItems(const QString& text)
{
    QStringList items;
    for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString item = TextTools::trimmed(piece);
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

}  // namespace ploxen
