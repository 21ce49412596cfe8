#pragma once

// The spoken-command grammar: decides whether a finished transcript is a voice command and which.
// A normalisation step, an optional spoken prefix ("command", "tuskel", "ploxen" by default), a
// gate that follows the user's command settings, and an ordered table of eighteen rules tried in
// priority order. Note capture ("take a note ...", "merke dir ...") and list splitting serve the
// note and Markdown list rules. Deterministic and stateless: static functions over constant,
// once-compiled patterns, callable from any thread. Editing commands said in everyday words
// (`SpokenEditCommands`) count as short commands beside the exact editing words.

#include "dictation/completion/VoiceCommand.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

namespace ploxen {

class SettingsStore;

// What the caller of the grammar knows of the transcript besides its text.
struct CommandParseOptions {
    // The routing's normalised command text of the same transcript, prefix included, which the
    // spoken editing commands are read from; none: the text normalised the routing's way here.
    std::optional<QString> normalizedCommandText;
    // Editing commands in everyday words ("scratch that", "delete the last two words") next to the
    // exact editing words. Off on the agent's keys, where "undo that" puts files back.
    bool readsSpokenEdits = true;
};

class CommandParser {
public:
    // The four command settings, read once per parse.
    struct SettingsSnapshot {
        bool commandModeEnabled = false;
        bool commandRequirePrefix = true;
        QStringList prefixes;
        QSet<CommandCategory> enabledCategories;

        explicit SettingsSnapshot(const SettingsStore& settings);
        // From stored values: an empty prefix list gives the built-in prefixes, an empty category
        // list the built-in categories; stored names of no category are dropped.
        SettingsSnapshot(bool commandModeEnabled, bool commandRequirePrefix, const QStringList& storedPrefixes,
                         const QStringList& storedCategories);

        friend bool operator==(const SettingsSnapshot&, const SettingsSnapshot&) = default;
    };

    struct ParseResult {
        std::optional<VoiceCommand> command;  // present exactly when meta has no fallback reason
        CommandParseMeta meta;
        friend bool operator==(const ParseResult&, const ParseResult&) = default;
    };

    using ParseOptions = CommandParseOptions;

    static std::optional<std::pair<VoiceCommand, CommandParseMeta>> parse(const QString& text, const SettingsSnapshot& settings,
                                                                          const ParseOptions& options = {});
    // Always a result, also for rejected text.
    static ParseResult parseDetailed(const QString& text, const SettingsSnapshot& settings, const ParseOptions& options = {});

    // The body of a spoken note request, or nothing when the text asks for no note (or for an
    // empty one).
    static std::optional<QString> extractNoteIntentBody(const QString& text);
    // The text without leading "okay", "please", "hallo" and the like.
    static QString stripLeadingAcknowledgements(const QString& text);
    // "milk; eggs ;; bread" gives milk, eggs and bread.
    static QStringList splitListItems(const QString& text);
    // A spoken web address as an https or http URL; nothing for text that is no address.
    static std::optional<QUrl> parseURLCandidate(const QString& candidate);

    static QStringList builtInPrefixes();
    static QSet<CommandCategory> builtInCategories();
};

}  // namespace ploxen
