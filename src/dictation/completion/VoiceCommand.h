#pragma once

// The vocabulary of spoken commands: every command the grammar can produce with its payload, the
// facts of its parse, and what running it did. The completion flow reads the case and the two
// behaviour flags; the grammar and the executor behind `VoiceCommandService` fill and run it. It
// lives here rather than with the commands because the commands build on dictation's records.
//
// JSON form of `VoiceCommand` and `MarkdownCommand`: an object with one member named after the
// case, whose value is an object holding the payload (labelled values under their labels, an
// unlabelled one under "_0"): {"note":{"text":"buy milk"}}, {"edit":{"_0":"undo"}},
// {"markdown":{"_0":{"codeBlock":{"lang":"bash","text":"ls"}}}}.

#include "platform/Result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace ploxen {

// The last two put a line break or a blank line at the cursor, as "new line" and "new paragraph"
// do inside a dictation.
enum class EditCommand {
    undo,
    redo,
    selectAll,
    copy,
    paste,
    cut,
    deleteLastInsertion,
    deleteLastSentence,
    deleteLastWord,
    newLine,
    newParagraph,
};
QString toString(EditCommand command);
// Exact raw values only ("deleteLastWord", not "delete last word").
std::optional<EditCommand> editCommandFromString(const QString& raw);
QList<EditCommand> allEditCommands();

enum class AIProvider { chatgpt, perplexity };
QString toString(AIProvider provider);
std::optional<AIProvider> aiProviderFromString(const QString& raw);
QList<AIProvider> allAIProviders();

// The order an open question looks for an answer in: the on-device model, Groq, the browser.
enum class AIRoutingMode { localFirstThenGroqThenBrowser };
QString toString(AIRoutingMode mode);
std::optional<AIRoutingMode> aiRoutingModeFromString(const QString& raw);

// Why a JSON value did not decode, with the path of the member at fault ("note.text").
struct VoiceCommandDecodingError {
    enum class Kind { typeMismatch, keyNotFound, dataCorrupted };
    Kind kind = Kind::typeMismatch;
    QString codingPath;
    QString description;
    friend bool operator==(const VoiceCommandDecodingError&, const VoiceCommandDecodingError&) = default;
};

class MarkdownCommand {
public:
    enum class Kind { bold, italic, inlineCode, codeBlock, heading, bullets, numbered };

    static MarkdownCommand bold(QString text) { return MarkdownCommand(Kind::bold, std::move(text)); }
    static MarkdownCommand italic(QString text) { return MarkdownCommand(Kind::italic, std::move(text)); }
    static MarkdownCommand inlineCode(QString text) { return MarkdownCommand(Kind::inlineCode, std::move(text)); }
    static MarkdownCommand codeBlock(std::optional<QString> lang, QString text);
    static MarkdownCommand heading(int level, QString text);
    static MarkdownCommand bullets(QStringList items);
    static MarkdownCommand numbered(QStringList items);

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }
    const std::optional<QString>& lang() const { return lang_; }
    int level() const { return level_; }
    const QStringList& items() const { return items_; }

    QJsonObject toJson() const;
    static Result<MarkdownCommand, VoiceCommandDecodingError> fromJson(const QJsonValue& value, const QString& path = {});

    friend bool operator==(const MarkdownCommand&, const MarkdownCommand&) = default;

private:
    MarkdownCommand(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    QString text_;
    std::optional<QString> lang_;
    int level_ = 0;
    QStringList items_;
};

class VoiceCommand {
public:
    enum class Kind {
        openApp,
        closeApp,
        openURL,
        webSearch,
        askAI,
        askAIAuto,
        markdown,
        edit,
        replaceLastSentence,
        note,
        toggleCommandMode,
        vibeCodingPrompt,
        toggleDeveloperDictationMode,
    };

    static VoiceCommand openApp(QString name) { return VoiceCommand(Kind::openApp, std::move(name)); }
    static VoiceCommand closeApp(QString name) { return VoiceCommand(Kind::closeApp, std::move(name)); }
    static VoiceCommand openURL(QUrl url);
    static VoiceCommand webSearch(QString query) { return VoiceCommand(Kind::webSearch, std::move(query)); }
    static VoiceCommand askAI(AIProvider provider, QString query);
    static VoiceCommand askAIAuto(QString query) { return VoiceCommand(Kind::askAIAuto, std::move(query)); }
    static VoiceCommand markdown(MarkdownCommand command);
    static VoiceCommand edit(EditCommand command);
    // `deleteLastWord` of the last `words` words (at least one); JSON adds "count" above one.
    static VoiceCommand deleteLastWords(int words);
    static VoiceCommand replaceLastSentence(QString text) { return VoiceCommand(Kind::replaceLastSentence, std::move(text)); }
    static VoiceCommand note(QString text) { return VoiceCommand(Kind::note, std::move(text)); }
    static VoiceCommand toggleCommandMode(bool on);
    static VoiceCommand vibeCodingPrompt(QString text) { return VoiceCommand(Kind::vibeCodingPrompt, std::move(text)); }
    static VoiceCommand toggleDeveloperDictationMode(bool on);

    Kind kind() const { return kind_; }
    // The text payload: the application name, query, question, replacement, note body or coding
    // request; empty for the other cases.
    const QString& text() const { return text_; }
    const QUrl& url() const { return url_; }
    AIProvider provider() const { return provider_; }
    // markdown only.
    const std::optional<MarkdownCommand>& markdownCommand() const { return markdown_; }
    EditCommand editCommand() const { return edit_; }
    // How many words `deleteLastWord` erases; 1 for every other edit.
    int editCount() const { return editCount_; }
    // The two toggles: true for on.
    bool isOn() const { return on_; }

    // Inserts no text and needs no focused target: runs at once and reports a status only.
    bool isStatusOnlyCommand() const
    {
        return kind_ == Kind::note || kind_ == Kind::toggleCommandMode || kind_ == Kind::toggleDeveloperDictationMode;
    }
    // A note is confirmed only once it reached the disk: its status waits for the write
    // (`VoiceCommandService::executeAsync`).
    bool confirmsOnlyOnceStored() const { return kind_ == Kind::note; }
    // The saved note's preview beside the pill stays when the pill resets.
    bool preservesNodePreviewOnReset() const { return kind_ == Kind::note; }

    QJsonObject toJson() const;
    static Result<VoiceCommand, VoiceCommandDecodingError> fromJson(const QJsonValue& value);

    friend bool operator==(const VoiceCommand&, const VoiceCommand&) = default;

private:
    VoiceCommand(Kind kind, QString text = {}) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    QString text_;
    QUrl url_;
    AIProvider provider_ = AIProvider::chatgpt;
    std::optional<MarkdownCommand> markdown_;
    EditCommand edit_ = EditCommand::undo;
    int editCount_ = 1;
    bool on_ = false;
};

// The command families the user switches on and off.
enum class CommandCategory { mode, edit, markdown, app, web, ai, notes, webAdvanced, aiAdvanced, developer, none };
QString toString(CommandCategory category);
std::optional<CommandCategory> commandCategoryFromString(const QString& raw);
QList<CommandCategory> allCommandCategories();

// What the grammar did with one transcript: the rule that matched, why it was allowed to and with
// what confidence, or why the text was rejected.
struct CommandParseMeta {
    QString originalText;
    QString matchedRule = QStringLiteral("none");
    QString matchedPattern = QStringLiteral("none");
    bool usedPrefix = false;
    int wordCount = 0;
    QString normalized;
    CommandCategory category = CommandCategory::none;
    double confidence = 0;
    // "used_prefix", "short_exact", "command_mode", "strong_unprefixed_note" or "rejected".
    QString matchReason = QStringLiteral("rejected");
    // "empty_input", "command_mode_disabled", "prefix_required" or "no_rule_match"; none on a match.
    std::optional<QString> fallbackReason;
    friend bool operator==(const CommandParseMeta&, const CommandParseMeta&) = default;
};

struct CommandExecutionResult {
    bool didExecute = false;
    QString userVisibleStatus;
    std::optional<QString> optionalInjectionText;
    // For example the id of a saved note.
    std::optional<QString> createdObjectRef;
    friend bool operator==(const CommandExecutionResult&, const CommandExecutionResult&) = default;
};

}  // namespace ploxen
