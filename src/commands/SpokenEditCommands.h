#pragma once

// Editing commands said the way people say them: "scratch that", "delete the last three words",
// "lose that last bit", "new paragraph". Each names what it acts on (the last dictation, its last
// sentence, its last words) or the line break it asks for, and is read from the whole command
// text only: a sentence that merely contains "delete that" is dictation. The text is the routing's
// normalised command text (lower case, no punctuation, single spaces). Pure functions over
// constant, once-compiled patterns; any thread.

#include "dictation/completion/VoiceCommand.h"

#include <QString>

#include <optional>

namespace ploxen {

struct SpokenEdit {
    EditCommand command = EditCommand::deleteLastInsertion;
    // Words to erase for `deleteLastWord`; 1 for every other command.
    int count = 1;
    friend bool operator==(const SpokenEdit&, const SpokenEdit&) = default;
};

namespace SpokenEditCommands {

// The most words one command erases ("delete the last twenty words").
inline constexpr int kMaxWordCount = 50;

std::optional<SpokenEdit> detect(const QString& normalizedCommandText);
// A line or paragraph break said on its own ("new line", "start a new paragraph"): the layout a
// dictation gives these words, asked for as a whole dictation.
bool isLayoutCommand(const QString& normalizedCommandText);

}  // namespace SpokenEditCommands

}  // namespace ploxen
