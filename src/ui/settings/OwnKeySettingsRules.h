#pragma once

// The own-key route of cloud transcription as the settings pages show it: the provider presets,
// whether the route is usable, and the texts of a key's save. Pure decisions.

#include "settings/ApiKeyPreferences.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen::OwnKeySettingsRules {

struct Preset {
    QString id;
    QString title;
    QString baseURL;  // empty: leave the typed address
    QString model;    // empty: leave the typed model
};
// groq, openai, azure_openai, fireworks, custom, in menu order.
const QList<Preset>& presets();
std::optional<Preset> preset(const QString& id);
// The menu's label for a stored preset id: its title, "Custom" for an id no preset has.
QString presetTitle(const QString& id);

// Whether cloud transcription can run on the user's own key: the switch on and, ignoring blanks,
// the own key present, or the key of the own-key provider (Groq's or OpenAI's) present.
struct Keys {
    bool useOwnApiKey = false;
    QString byokApiKey;
    QString byokProvider;
    QString groqApiKey;
    QString openaiApiKey;
};
bool byokReady(const Keys& keys);
// A key as these rules weigh it: its value, or a stand-in when the locked keyring keeps it unread
// (it is set; a view never opens the keyring). For presence only: never sent anywhere.
QString keyAsWeighed(const ApiKeyPreferences& store, const Published<QString>& key);

// What the key row says after a commit.
QString saveMessage(ApiKeyPreferences::KeySaveOutcome outcome);
inline const QString kRefusedKeyMessage = QStringLiteral("A key can't contain line breaks or control characters");
inline const QString kInsecureBaseMessage = QStringLiteral("Use an https:// address");

}  // namespace ploxen::OwnKeySettingsRules
