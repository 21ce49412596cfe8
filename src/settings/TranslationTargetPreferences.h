#pragma once

#include "settings/Published.h"
#include "settings/TranslationTargetLanguage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

class SettingsStore;

// The ordered target languages of translate mode, chosen from a fixed catalog, and the active one
// that translate mode and the composed-text commands use by default. Only codes are stored.
//
// After loading and after every edit operation the list holds at least one code and the active
// code is one of them. A direct assignment to either property is saved as given, without cleaning.
class TranslationTargetPreferences {
public:
    Published<QStringList> translationTargetLanguageCodes{QStringLiteral("translationTargetLanguageCodes"),
                                                          defaultTranslationTargetLanguageCodes()};
    Published<QString> activeTranslationTargetLanguageCode{QStringLiteral("activeTranslationTargetLanguageCode"),
                                                           QStringLiteral("en")};

    // The twenty languages a target can be chosen from, in the order the picker shows them.
    static const QList<TranslationTargetLanguage>& translationTargetCatalog();
    // "en", "de".
    static QStringList defaultTranslationTargetLanguageCodes();

    // Trimmed catalog codes in their first order, repeats and unknown codes dropped; "en" alone
    // when nothing is left.
    static QStringList normalizedTranslationTargetLanguageCodes(const QStringList& codes);
    // `code` unchanged when the cleaned targets hold it exactly, else the first cleaned target.
    static QString resolvedActiveTranslationTargetLanguageCode(const std::optional<QString>& code,
                                                               const QStringList& targets);
    // The catalog row of exactly this code; English for anything else.
    static TranslationTargetLanguage translationTargetLanguage(const QString& code);

    // The listed codes as records, in order (a code outside the catalog shows as English).
    QList<TranslationTargetLanguage> translationTargetLanguages() const;
    TranslationTargetLanguage activeTranslationTargetLanguage() const;

    // The settings editor's operations. Each ends in assignments that save; a code outside the
    // catalog or the list, a last remaining target or a move past either end changes nothing.
    void addTranslationTargetLanguage(const QString& code);
    void selectTranslationTargetLanguage(const QString& code);
    void removeTranslationTargetLanguage(const QString& code);
    // `direction` -1 moves the code one place up, 1 one place down.
    void moveTranslationTargetLanguage(const QString& code, int direction);

protected:
    explicit TranslationTargetPreferences(SettingsStore& store);

private:
    void load();

    SettingsStore& store_;
};

}  // namespace ploxen
