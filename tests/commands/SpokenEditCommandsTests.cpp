// Editing commands in everyday words, read by the voice-command grammar: every way of saying
// "erase" against every way of naming what goes, every lead-in against every line break, and the
// counts of words as they are said. Each form is said as the recogniser writes it (a capital and
// a full stop) and as the routing normalises it.

#include "commands/CommandParser.h"
#include "commands/TranscriptionCommandRouting.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace ploxen;

namespace ploxen {
// A command as its JSON form, for failure messages.
inline void PrintTo(const VoiceCommand& command, std::ostream* os)
{
    *os << QJsonDocument(command.toJson()).toJson(QJsonDocument::Compact).toStdString();
}
}  // namespace ploxen

namespace {

CommandParser::SettingsSnapshot spokenEditSettings()
{
    return CommandParser::SettingsSnapshot(false, true, {}, {});
}

std::string spokenEditShown(const std::optional<VoiceCommand>& command)
{
    return command ? QJsonDocument(command->toJson()).toJson(QJsonDocument::Compact).toStdString() : "none";
}

// As the recogniser hands it over: the first letter upper case, a full stop at the end.
QString spokenAsRecognised(const QString& words)
{
    return words.left(1).toUpper() + words.mid(1) + QLatin1Char('.');
}

std::optional<VoiceCommand> spokenParsed(const QString& text, const CommandParseOptions& options = {})
{
    const auto result = CommandParser::parse(text, spokenEditSettings(), options);
    return result ? std::optional(result->first) : std::nullopt;
}

const QStringList& spokenEraseVerbs()
{
    static const QStringList verbs = {QStringLiteral("delete"),     QStringLiteral("erase"),   QStringLiteral("remove"),
                                      QStringLiteral("scratch"),    QStringLiteral("strike"),  QStringLiteral("undo"),
                                      QStringLiteral("lose"),       QStringLiteral("get rid of"), QStringLiteral("take out"),
                                      QStringLiteral("wipe"),       QStringLiteral("ditch"),   QStringLiteral("cross out")};
    return verbs;
}

struct SpokenEraseTarget {
    const char* words;
    VoiceCommand command;
};

const std::vector<SpokenEraseTarget>& spokenEraseTargets()
{
    static const std::vector<SpokenEraseTarget> targets = {
        {"that", VoiceCommand::edit(EditCommand::deleteLastInsertion)},
        {"this", VoiceCommand::edit(EditCommand::deleteLastInsertion)},
        {"it", VoiceCommand::edit(EditCommand::deleteLastInsertion)},
        {"that last bit", VoiceCommand::edit(EditCommand::deleteLastInsertion)},
        {"the last part", VoiceCommand::edit(EditCommand::deleteLastInsertion)},
        {"all of that", VoiceCommand::edit(EditCommand::deleteLastInsertion)},
        {"what i just said", VoiceCommand::edit(EditCommand::deleteLastInsertion)},
        {"my last dictation", VoiceCommand::edit(EditCommand::deleteLastInsertion)},
        {"the last sentence", VoiceCommand::edit(EditCommand::deleteLastSentence)},
        {"that sentence", VoiceCommand::edit(EditCommand::deleteLastSentence)},
        {"the previous sentence", VoiceCommand::edit(EditCommand::deleteLastSentence)},
        {"the last word", VoiceCommand::deleteLastWords(1)},
        {"that word", VoiceCommand::deleteLastWords(1)},
        {"the previous word", VoiceCommand::deleteLastWords(1)},
        {"the last three words", VoiceCommand::deleteLastWords(3)},
        {"the last 4 words", VoiceCommand::deleteLastWords(4)},
        {"the last couple of words", VoiceCommand::deleteLastWords(2)},
        {"the last twelve words", VoiceCommand::deleteLastWords(12)},
        {"those two words", VoiceCommand::deleteLastWords(2)},
        {"five words", VoiceCommand::deleteLastWords(5)},
    };
    return targets;
}

TEST(SpokenEditCommands, EveryEraseVerbWithEveryTargetActsOnTheLastDictation)
{
    for (const QString& verb : spokenEraseVerbs()) {
        for (const SpokenEraseTarget& target : spokenEraseTargets()) {
            const QString words = verb + QLatin1Char(' ') + QString::fromUtf8(target.words);
            EXPECT_EQ(spokenParsed(spokenAsRecognised(words)), target.command) << words.toStdString() << " gave " << spokenEditShown(spokenParsed(spokenAsRecognised(words)));
            // Read from the routing's text when the completion passes it.
            CommandParseOptions options;
            options.normalizedCommandText = TranscriptionCommandRoutingCoordinator::normalizeCommandText(spokenAsRecognised(words));
            EXPECT_EQ(spokenParsed(spokenAsRecognised(words), options), target.command) << words.toStdString();
            // And after a spoken prefix.
            EXPECT_EQ(spokenParsed(QStringLiteral("Command ") + words), target.command) << words.toStdString();
        }
    }
}

TEST(SpokenEditCommands, TakeBackFormsEraseTheLastDictation)
{
    for (const char* words : {"take that back", "take it back", "take that last bit out", "scratch that out", "wipe that off"})
        EXPECT_EQ(spokenParsed(spokenAsRecognised(QString::fromUtf8(words))), VoiceCommand::edit(EditCommand::deleteLastInsertion)) << words;
}

TEST(SpokenEditCommands, EveryLeadInWithEveryBreakIsALineOrParagraph)
{
    const QStringList leads = {QString(), QStringLiteral("start a "), QStringLiteral("insert a "), QStringLiteral("add a "),
                               QStringLiteral("go to the "), QStringLiteral("give me a "), QStringLiteral("put in a ")};
    const std::pair<const char*, EditCommand> breaks[] = {
        {"new line", EditCommand::newLine},           {"next line", EditCommand::newLine},
        {"line break", EditCommand::newLine},         {"new paragraph", EditCommand::newParagraph},
        {"next paragraph", EditCommand::newParagraph}, {"paragraph break", EditCommand::newParagraph},
        {"blank line", EditCommand::newParagraph},    {"empty line", EditCommand::newParagraph},
    };
    for (const QString& lead : leads) {
        for (const auto& [unit, command] : breaks) {
            const QString words = lead + QString::fromUtf8(unit);
            EXPECT_EQ(spokenParsed(spokenAsRecognised(words)), VoiceCommand::edit(command)) << words.toStdString();
        }
    }
}

TEST(SpokenEditCommands, TheRuleAndItsReasonAreLogged)
{
    const auto meta = [](const char* text) { return CommandParser::parseDetailed(QString::fromUtf8(text), spokenEditSettings()).meta; };
    EXPECT_EQ(meta("Scratch that.").matchedRule, QStringLiteral("edit_delete_last_insertion"));
    EXPECT_EQ(meta("Scratch that.").matchedPattern, QStringLiteral("spoken_edit"));
    EXPECT_EQ(meta("Scratch that.").matchReason, QStringLiteral("short_exact"));
    EXPECT_EQ(meta("Delete the last two words.").matchedRule, QStringLiteral("edit_delete_last_word"));
    EXPECT_EQ(meta("New paragraph.").matchedRule, QStringLiteral("edit_new_paragraph"));
    EXPECT_EQ(meta("command lose that last bit").matchReason, QStringLiteral("used_prefix"));
    // The exact editing words keep their own rule; "undo" alone is the field's own undo.
    EXPECT_EQ(meta("delete last word").matchedPattern, QStringLiteral("exact"));
    EXPECT_EQ(spokenParsed(QStringLiteral("undo")), VoiceCommand::edit(EditCommand::undo));
}

// Only the whole command text is a command: the same words inside a sentence, past the word
// limit or naming something else go on as dictation.
TEST(SpokenEditCommands, TheCommandAloneIsReadAndTheSameWordsInASentenceAreNot)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"Delete that.", "I need to delete that email before Friday."},
        {"Scratch that.", "Scratch that itch."},
        {"Remove it.", "Remove it from the list."},
        {"New line.", "The new line of products launches soon."},
        {"New paragraph.", "New paragraph about the budget."},
        {"Delete the last word.", "That was the last word."},
        {"Delete the last twenty words.", "Delete the last hundred words."},
        {"Delete the last sentence.", "Delete the file."},
    };
    for (const auto& [command, sentence] : pairs) {
        EXPECT_TRUE(spokenParsed(QString::fromUtf8(command))) << command;
        EXPECT_EQ(spokenParsed(QString::fromUtf8(sentence)), std::nullopt) << sentence << " gave " << spokenEditShown(spokenParsed(QString::fromUtf8(sentence)));
    }
    // "Undo." with its full stop stays what the exact word table makes of it: nothing.
    EXPECT_EQ(spokenParsed(QStringLiteral("Undo.")), std::nullopt);
}

// On the agent's keys "undo that" puts files back; the exact editing words stay the grammar's.
TEST(SpokenEditCommands, TheAgentKeysKeepTheirOwnUndo)
{
    CommandParseOptions agent;
    agent.readsSpokenEdits = false;
    EXPECT_EQ(spokenParsed(QStringLiteral("Undo that.")), VoiceCommand::edit(EditCommand::deleteLastInsertion));
    EXPECT_EQ(spokenParsed(QStringLiteral("Undo that."), agent), std::nullopt);
    EXPECT_EQ(spokenParsed(QStringLiteral("scratch that"), agent), std::nullopt);
    EXPECT_EQ(spokenParsed(QStringLiteral("undo"), agent), VoiceCommand::edit(EditCommand::undo));
    // Editing switched off in the settings reads none of them.
    const auto noEdits = CommandParser::SettingsSnapshot(false, true, {}, {QStringLiteral("notes")});
    EXPECT_FALSE(CommandParser::parse(QStringLiteral("Scratch that."), noEdits));
    EXPECT_TRUE(CommandParser::parse(QStringLiteral("Scratch that."), spokenEditSettings()));
}

}  // namespace
