#pragma once

// The words a spoken command is said with but that are no part of it: fillers ("um,", "er,",
// "okay so"), greetings and polite openings ("could you please", "would you mind setting", "I'd
// like you to"), courtesy tails ("please", "thanks", "for me"), a short preamble ("I keep
// forgetting things, so ...") or a lead-in ("never mind, ..."), and fillers inside the command
// ("in, uh, twenty minutes"). `commandText` takes them off and resolves spoken self-corrections,
// so that every command detector reads the command as it would be said bare: the spoken commands'
// and the agent's routing alike. The user's case, punctuation and quoted words are kept, and so is
// a courtesy that is what the command carries ("text Anna thanks", "translate thank you"). Time
// linear in the text. Pure functions over constant tables; any thread.

#include <QString>

#include <functional>

namespace ploxen::CommandPaddingNormalizer {

// The command without its padding; the text itself when nothing of it is padding, or when taking
// the padding off would leave nothing ("thanks" alone stays "thanks"). After a preamble, two words
// stand as a command of their own only where `isWholeShortCommand` reads them as one ("..., so
// scratch that"); those are the spoken edits, which live with the commands, and a caller without
// them keeps such a preamble.
QString commandText(const QString& transcript, const std::function<bool(const QString& command)>& isWholeShortCommand = {});

// Whether the courtesy ("thanks", "thank you", "please", ...) that begins at `start` of `text` is
// what the command carries rather than said to us: what a message says ("text Anna thanks"), the
// text to translate ("translate thank you"), what is said or written ("say please to Tom", "note:
// thank you"). One set off by a mark from the words before ("..., thanks") is said to us, and so
// is one that opens the text. Reads the courtesy and a few words before it.
bool carriesCourtesy(const QString& text, qsizetype start);

// The application addressed at the start of a text: its name (SpokenApplicationNames: "ploxen",
// or "tuskel", its former name), greeted or not ("hey ploxen,", "ok Ploxen", "Ploxen:"), with the
// marks and blanks after it. A regular-expression pattern without an anchor or flags (callers'
// patterns are case-insensitive), for the detectors that take only an opening off and keep the
// rest as it stands; `commandText` takes it off as padding.
const QString& addressPattern();

}  // namespace ploxen::CommandPaddingNormalizer
