#pragma once

// The dictation profile of the application the text goes to (chat, development, e-mail, notes or
// general) and the compact instruction text that clean-up prompts embed for it.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

enum class DictationContextProfileID { general, chat, development, email, notesDocs /* "notes_docs" */ };

QString toString(DictationContextProfileID value);
std::optional<DictationContextProfileID> dictationContextProfileIDFromString(const QString& raw);

struct DictationContextProfile {
    DictationContextProfileID id = DictationContextProfileID::general;
    QStringList bundleContains;
    QStringList appNameContains;
    QString intent;
    QString mode;
    QString done;
    QStringList styleRules;
    QStringList forbiddenRules;

    // "CONTEXT PROFILE: <id>", the planning-contract line, "INTENT: ", "MODE: ", "DONE: ", "STYLE:"
    // with one "- " line per style rule and "NEVER:" with one per forbidden rule, joined by "\n".
    QString compactContract() const;

    friend bool operator==(const DictationContextProfile&, const DictationContextProfile&) = default;
};

}  // namespace ploxen
