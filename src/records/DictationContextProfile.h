#pragma once

// The dictation profile of the application the text goes to (chat, development, e-mail, notes or
// general), the compact instruction text that clean-up prompts embed for it, and its JSON form
// (keys equal to the field names).

#include <QJsonObject>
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

    // Whether the application's id (the desktop-file id or window class here) holds one of
    // `bundleContains`, or else its name one of `appNameContains`, as substrings after folding
    // case and diacritics. An absent value matches nothing but an empty fragment.
    bool matches(const std::optional<QString>& bundleIdentifier, const std::optional<QString>& appName) const;

    QJsonObject toJson() const;
    // All eight keys present with their types (lists of strings only), the id one of the five raw
    // values; other keys are ignored. Nothing otherwise.
    static std::optional<DictationContextProfile> fromJson(const QJsonObject& object);

    friend bool operator==(const DictationContextProfile&, const DictationContextProfile&) = default;
};

}  // namespace ploxen
