#include "commands/TranslateIntentDetector.h"

#include "platform/Regex.h"

#include <vector>

namespace ploxen {

namespace {

const std::vector<Regex>& translationPatterns()
{
    static const std::vector<Regex> patterns = [] {
        const char16_t* const sources[] = {
            uR"(\btranslate\b)",
            uR"(\btranslate\s+(this|it|that)\b)",
            uR"(\btranslate\s+(this|that)\s+(message|text|page|screen)\b)",
            uR"(\bplease\s+translate\b)",
            uR"(\btranslate\s+(to|two|into|in)\b)",
            uR"(\btranslated?\s+(to|two|into|in)\b)",
            uR"(\btranslate\s+selected\s+text\b)",
            uR"(\bübersetz(?:e|en|t)?\b)",
            uR"(\buebersetz(?:e|en|t)?\b)",
            uR"(\bübersetze\s+(das|dies|es|den\s+markierten\s+text|markierten\s+text)\b)",
            uR"(\buebersetze\s+(das|dies|es|den\s+markierten\s+text|markierten\s+text)\b)",
            uR"(\bübersetze\s+(diesen\s+text|diese\s+nachricht|diese\s+seite|diesen\s+bildschirm)\b)",
            uR"(\buebersetze\s+(diesen\s+text|diese\s+nachricht|diese\s+seite|diesen\s+bildschirm)\b)",
            uR"(\bübersetze\s+es\s+zu\b)",
            uR"(\buebersetze\s+es\s+zu\b)",
            uR"(\btradui(?:s|sez)\b)",
            uR"(\btradui(?:s|sez)\s+(ce|cette|ceci|cela)\b)",
            uR"(\btradui(?:s|sez)\s+(ce\s+texte|ce\s+message|cette\s+page|cet\s+ecran)\b)",
            uR"(\btradu(?:ce|zca|cid)\b)",
            uR"(\btradu(?:ce|zca)\s+(esto|esto|este\s+texto|este\s+mensaje|esta\s+pagina|esta\s+pantalla)\b)",
            uR"(\btradu(?:ce|zca)\s+(?:al|a|en)\b)",
            uR"(\btraduis\s+en\b)",
            uR"(\btraduce\s+al\b)",
        };
        std::vector<Regex> out;
        for (const char16_t* source : sources)
            out.emplace_back(QString::fromUtf16(source), Regex::CaseInsensitive);
        return out;
    }();
    return patterns;
}

const QStringList& startPrefixes()
{
    static const QStringList prefixes{
        QStringLiteral("translate"), QStringLiteral("übersetze"), QStringLiteral("uebersetze"),
        QStringLiteral("uebersetz"), QStringLiteral("please translate"), QStringLiteral("ins englische"),
        QStringLiteral("ins deutsche"), QStringLiteral("traduis"), QStringLiteral("traduisez"),
        QStringLiteral("traduce"), QStringLiteral("traduzca"), QStringLiteral("en anglais"),
        QStringLiteral("en allemand"), QStringLiteral("en français"), QStringLiteral("al ingles"),
        QStringLiteral("al inglés"), QStringLiteral("al frances"), QStringLiteral("al francés"),
    };
    return prefixes;
}

const QStringList& prepositions()
{
    static const QStringList list{
        QStringLiteral("to "), QStringLiteral("two "), QStringLiteral("into "), QStringLiteral("in "),
        QStringLiteral("zu "), QStringLiteral("auf "), QStringLiteral("ins "), QStringLiteral("en "),
        QStringLiteral("au "), QStringLiteral("al "), QStringLiteral("a "),
    };
    return list;
}

bool isTranslation(const QString& lower)
{
    // Every pattern names the verb in one of its languages: a text without it skips them all.
    const bool namesTheVerb = lower.contains(QLatin1String("transla")) || lower.contains(QStringLiteral("übersetz"))
                              || lower.contains(QLatin1String("uebersetz")) || lower.contains(QLatin1String("tradu"));
    for (const Regex& pattern : translationPatterns()) {
        if (namesTheVerb && pattern.matches(lower))
            return true;
    }
    bool hasTrigger = false;
    for (const QString& phrase : TranslateIntentDetector::triggerPhrases())
        hasTrigger = hasTrigger || lower.contains(phrase);
    if (!hasTrigger)
        return false;
    for (const QString& prefix : startPrefixes()) {
        if (lower.startsWith(prefix))
            return true;
    }
    return false;
}

}  // namespace

QString errorDescription(TranslationServiceError error)
{
    switch (error) {
    case TranslationServiceError::unavailable:
        return QStringLiteral("Translation is unavailable. Sign in for managed cloud or enable BYOK.");
    case TranslationServiceError::notAuthenticated:
        return QStringLiteral("Managed cloud authentication expired. Please try again.");
    case TranslationServiceError::emptyResponse:
        return QStringLiteral("No translation returned");
    }
    return {};
}

const TranslateIntentDetector& TranslateIntentDetector::shared()
{
    static const TranslateIntentDetector instance;
    return instance;
}

const QStringList& TranslateIntentDetector::triggerPhrases()
{
    static const QStringList phrases{
        QStringLiteral("übersetze"), QStringLiteral("uebersetze"), QStringLiteral("uebersetz"),
        QStringLiteral("please translate"), QStringLiteral("translate this"), QStringLiteral("translate it"),
        QStringLiteral("translate this message"), QStringLiteral("übersetze diesen text"),
        QStringLiteral("übersetze diese nachricht"), QStringLiteral("übersetz es"), QStringLiteral("ins englische"),
        QStringLiteral("ins deutsche"), QStringLiteral("traduis"), QStringLiteral("traduis ceci"),
        QStringLiteral("traduisez"), QStringLiteral("traduis ce texte"), QStringLiteral("traduis ce message"),
        QStringLiteral("traduce"), QStringLiteral("traduce esto"), QStringLiteral("traduce este texto"),
        QStringLiteral("traduce este mensaje"), QStringLiteral("al ingles"), QStringLiteral("al inglés"),
        QStringLiteral("al alemán"), QStringLiteral("al aleman"), QStringLiteral("al frances"),
        QStringLiteral("al francés"), QStringLiteral("al español"), QStringLiteral("al espanol"),
        QStringLiteral("en anglais"), QStringLiteral("en allemand"), QStringLiteral("en francais"),
        QStringLiteral("en français"), QStringLiteral("en espagnol"),
    };
    return phrases;
}

const QList<TranslateIntentDetector::TargetMapping>& TranslateIntentDetector::targetMappings()
{
    static const QList<TargetMapping> mappings = [] {
        const struct {
            QStringList spokenNames;
            QString target;
        } groups[] = {
            {{QStringLiteral("english"), QStringLiteral("englisch"), QStringLiteral("anglais"),
              QStringLiteral("ingles"), QStringLiteral("inglés")},
             QStringLiteral("English")},
            {{QStringLiteral("german"), QStringLiteral("deutsch"), QStringLiteral("allemand"),
              QStringLiteral("aleman"), QStringLiteral("alemán")},
             QStringLiteral("German")},
            {{QStringLiteral("french"), QStringLiteral("französisch"), QStringLiteral("franzosisch"),
              QStringLiteral("francais"), QStringLiteral("français"), QStringLiteral("frances"),
              QStringLiteral("francés")},
             QStringLiteral("French")},
            {{QStringLiteral("spanish"), QStringLiteral("spanisch"), QStringLiteral("espagnol"),
              QStringLiteral("espanol"), QStringLiteral("español")},
             QStringLiteral("Spanish")},
            {{QStringLiteral("italian"), QStringLiteral("italienisch")}, QStringLiteral("Italian")},
            {{QStringLiteral("portuguese"), QStringLiteral("portugiesisch")}, QStringLiteral("Portuguese")},
        };
        QList<TargetMapping> out;
        for (const auto& group : groups) {
            for (const QString& name : group.spokenNames)
                out.append({name, group.target});
        }
        return out;
    }();
    return mappings;
}

TranslateIntent TranslateIntentDetector::parse(const QString& command, const QString& defaultTargetLanguage) const
{
    // Composed form first, so a decomposed "ü" or "é" reads like the one in the tables.
    const QString lower = command.normalized(QString::NormalizationForm_C).toLower();
    if (!isTranslation(lower))
        return TranslateIntent::none();

    QString target;
    for (const TargetMapping& mapping : targetMappings()) {
        for (const QString& preposition : prepositions()) {
            if (lower.contains(preposition + mapping.spokenName)) {
                target = mapping.targetLanguage;
                break;
            }
        }
        if (!target.isEmpty())
            break;
    }
    if (target.isEmpty())
        target = defaultTargetLanguage.trimmed();
    if (target.isEmpty())
        target = QStringLiteral("English");
    return TranslateIntent{true, target, command};
}

}  // namespace ploxen
