#pragma once

// A parsed spoken command, the facts of its parse, and what running it did. Only what the
// completion flow reads of a command is here: its case, the note text of a note command and the
// two behaviour flags; the grammar and the executor that fill and run it live behind
// `VoiceCommandService`.

#include <QString>

#include <optional>

namespace ploxen {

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

    VoiceCommand(Kind kind, QString text = {}) : kind_(kind), text_(std::move(text)) {}

    Kind kind() const { return kind_; }
    // The command's text payload (the note body of a note, the question of an AI command, ...).
    const QString& text() const { return text_; }

    // Inserts no text and needs no focused target: runs at once and reports a status only.
    bool isStatusOnlyCommand() const
    {
        return kind_ == Kind::note || kind_ == Kind::toggleCommandMode || kind_ == Kind::toggleDeveloperDictationMode;
    }
    // The saved note's preview beside the pill stays when the pill resets.
    bool preservesNodePreviewOnReset() const { return kind_ == Kind::note; }

    friend bool operator==(const VoiceCommand&, const VoiceCommand&) = default;

private:
    Kind kind_;
    QString text_;
};

struct CommandParseMeta {
    QString matchedRule;
    bool usedPrefix = false;
    int wordCount = 0;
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
