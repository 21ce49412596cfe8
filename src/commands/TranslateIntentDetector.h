#pragma once

// Decides whether a spoken command asks for a translation and into which language: the target is
// taken from the command ("ins Englische", "to German", "en français") or, when it names none,
// from the caller's default. Rules over the lower-cased command in English, German, French and
// Spanish; the detector holds only constant tables and serves every thread.

#include <QList>
#include <QString>
#include <QStringList>

namespace ploxen {

struct TranslateIntent {
    bool isTranslate = false;
    // An English language name, such as "German".
    QString targetLanguage = QStringLiteral("English");
    // The command with its letter case intact; empty when it is no translation.
    QString originalCommand {};

    static TranslateIntent none() { return {}; }

    friend bool operator==(const TranslateIntent&, const TranslateIntent&) = default;
};

// The failures translate mode reports to the user.
enum class TranslationServiceError { unavailable, notAuthenticated, emptyResponse };
QString errorDescription(TranslationServiceError error);

class TranslateIntentDetector {
public:
    // A lower-case spoken language name and the target it means.
    struct TargetMapping {
        QString spokenName;
        QString targetLanguage;
    };

    static const TranslateIntentDetector& shared();

    static const QStringList& triggerPhrases();
    // Tried in this order; when a command names several languages, the earliest entry wins.
    static const QList<TargetMapping>& targetMappings();

    // Never fails: text that asks for no translation gives `TranslateIntent::none()`.
    TranslateIntent parse(const QString& command, const QString& defaultTargetLanguage) const;
};

}  // namespace ploxen
