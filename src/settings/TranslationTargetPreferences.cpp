#include "settings/TranslationTargetPreferences.h"

#include "settings/SettingsStore.h"
#include "platform/UserDefaults.h"

namespace ploxen {

namespace {

bool isCatalogCode(const QString& code)
{
    for (const TranslationTargetLanguage& language : TranslationTargetPreferences::translationTargetCatalog()) {
        if (language.code == code)
            return true;
    }
    return false;
}

}  // namespace

TranslationTargetPreferences::TranslationTargetPreferences(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    store.registerStep(Seq::Construction, 9.3, [this] { load(); });
    // Assignments only save; the operations below keep the two consistent.
    store.registerStep(Seq::Construction, 30, [this] {
        store_.saveOnEveryAssignment(translationTargetLanguageCodes);
        store_.saveOnEveryAssignment(activeTranslationTargetLanguageCode);
    });
}

const QList<TranslationTargetLanguage>& TranslationTargetPreferences::translationTargetCatalog()
{
    static const QList<TranslationTargetLanguage> catalog{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("de"), QStringLiteral("German")},
        {QStringLiteral("es"), QStringLiteral("Spanish")},
        {QStringLiteral("fr"), QStringLiteral("French")},
        {QStringLiteral("it"), QStringLiteral("Italian")},
        {QStringLiteral("pt"), QStringLiteral("Portuguese")},
        {QStringLiteral("nl"), QStringLiteral("Dutch")},
        {QStringLiteral("pl"), QStringLiteral("Polish")},
        {QStringLiteral("tr"), QStringLiteral("Turkish")},
        {QStringLiteral("uk"), QStringLiteral("Ukrainian")},
        {QStringLiteral("ru"), QStringLiteral("Russian")},
        {QStringLiteral("ar"), QStringLiteral("Arabic")},
        {QStringLiteral("hi"), QStringLiteral("Hindi")},
        {QStringLiteral("id"), QStringLiteral("Indonesian")},
        {QStringLiteral("vi"), QStringLiteral("Vietnamese")},
        {QStringLiteral("th"), QStringLiteral("Thai")},
        {QStringLiteral("ja"), QStringLiteral("Japanese")},
        {QStringLiteral("ko"), QStringLiteral("Korean")},
        {QStringLiteral("zh-Hans"), QStringLiteral("Chinese (Simplified)")},
        {QStringLiteral("zh-Hant"), QStringLiteral("Chinese (Traditional)")},
    };
    return catalog;
}

QStringList TranslationTargetPreferences::defaultTranslationTargetLanguageCodes()
{
    return {QStringLiteral("en"), QStringLiteral("de")};
}

QStringList TranslationTargetPreferences::normalizedTranslationTargetLanguageCodes(const QStringList& codes)
{
    QStringList kept;
    for (const QString& code : codes) {
        const QString trimmed = code.trimmed();
        if (isCatalogCode(trimmed) && !kept.contains(trimmed))
            kept << trimmed;
    }
    // Not the default pair: a list the user emptied of valid codes keeps only the fallback.
    if (kept.isEmpty())
        kept << QStringLiteral("en");
    return kept;
}

QString TranslationTargetPreferences::resolvedActiveTranslationTargetLanguageCode(const std::optional<QString>& code,
                                                                                 const QStringList& targets)
{
    const QStringList cleaned = normalizedTranslationTargetLanguageCodes(targets);
    if (code && cleaned.contains(*code))
        return *code;
    return cleaned.first();
}

TranslationTargetLanguage TranslationTargetPreferences::translationTargetLanguage(const QString& code)
{
    for (const TranslationTargetLanguage& language : translationTargetCatalog()) {
        if (language.code == code)
            return language;
    }
    return translationTargetCatalog().first();
}

QList<TranslationTargetLanguage> TranslationTargetPreferences::translationTargetLanguages() const
{
    QList<TranslationTargetLanguage> languages;
    for (const QString& code : translationTargetLanguageCodes())
        languages << translationTargetLanguage(code);
    return languages;
}

TranslationTargetLanguage TranslationTargetPreferences::activeTranslationTargetLanguage() const
{
    return translationTargetLanguage(activeTranslationTargetLanguageCode());
}

void TranslationTargetPreferences::load()
{
    const UserDefaults& defaults = store_.defaults();
    const QStringList stored = defaults.stringListValue(translationTargetLanguageCodes.name())
                                   .value_or(defaultTranslationTargetLanguageCodes());
    translationTargetLanguageCodes.load(normalizedTranslationTargetLanguageCodes(stored));
    activeTranslationTargetLanguageCode.load(resolvedActiveTranslationTargetLanguageCode(
        defaults.stringValue(activeTranslationTargetLanguageCode.name()), translationTargetLanguageCodes()));
}

void TranslationTargetPreferences::addTranslationTargetLanguage(const QString& code)
{
    if (!isCatalogCode(code))
        return;
    if (!translationTargetLanguageCodes().contains(code))
        translationTargetLanguageCodes.mutate([&](QStringList& codes) { codes << code; });
    // Adding a listed code makes it active.
    if (translationTargetLanguageCodes().contains(code))
        activeTranslationTargetLanguageCode = code;
}

void TranslationTargetPreferences::selectTranslationTargetLanguage(const QString& code)
{
    if (translationTargetLanguageCodes().contains(code))
        activeTranslationTargetLanguageCode = code;
}

void TranslationTargetPreferences::removeTranslationTargetLanguage(const QString& code)
{
    // The last target stays: translate mode always has somewhere to go.
    if (translationTargetLanguageCodes().size() < 2)
        return;
    const qsizetype index = translationTargetLanguageCodes().indexOf(code);
    if (index < 0)
        return;
    translationTargetLanguageCodes.mutate([index](QStringList& codes) { codes.removeAt(index); });
    activeTranslationTargetLanguageCode = resolvedActiveTranslationTargetLanguageCode(
        activeTranslationTargetLanguageCode(), translationTargetLanguageCodes());
}

void TranslationTargetPreferences::moveTranslationTargetLanguage(const QString& code, int direction)
{
    if (direction != 1 && direction != -1)
        return;
    const qsizetype index = translationTargetLanguageCodes().indexOf(code);
    if (index < 0)
        return;
    const qsizetype target = index + direction;
    if (target < 0 || target >= translationTargetLanguageCodes().size())
        return;
    translationTargetLanguageCodes.mutate([index, target](QStringList& codes) { codes.swapItemsAt(index, target); });
}

}  // namespace ploxen
