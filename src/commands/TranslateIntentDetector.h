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

    // A request for a translation in everyday words that name the language but not the verb:
    // "put this into Spanish", "how do you say good night in Italian", "what's the French for
    // thank you", "say see you soon in German". `command` is the command without its padding; the
    // target is the language it names. Read for the AI-command chords only: dictated on the plain
    // key, such a sentence is the user's own text.
    TranslateIntent parseEverydayRequest(const QString& command) const;

    // The words to translate that such a request carries ("good night"); empty when it carries
    // none ("put this into Spanish" asks for the selection), or when `command` is no such request.
    static QString everydayRequestText(const QString& command);

    // Every spoken name of `targetMappings` as one alternation for a pattern, longest first.
    static const QString& spokenLanguagePattern();
};

}  // namespace ploxen
