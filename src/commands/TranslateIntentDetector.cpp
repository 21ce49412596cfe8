#include "commands/TranslateIntentDetector.h"

#include "platform/Regex.h"

#include <QStringList>

#include <algorithm>
#include <optional>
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

QString targetOfSpokenName(const QString& spokenName)
{
    const QString lower = spokenName.normalized(QString::NormalizationForm_C).toLower();
    for (const TranslateIntentDetector::TargetMapping& mapping : TranslateIntentDetector::targetMappings()) {
        if (mapping.spokenName == lower)
            return mapping.targetLanguage;
    }
    return {};
}

// The everyday forms; group `language` names the target and group `words` (0: none) holds the
// words to translate. Each opens the command: its padding is already gone, and a form inside a
// longer sentence is more likely about translating than a request for one.
struct EverydayForm {
    Regex pattern;
    int language;
    int words;
};

const std::vector<EverydayForm>& everydayForms()
{
    static const std::vector<EverydayForm> forms = [] {
        const QString language = QStringLiteral("(") + TranslateIntentDetector::spokenLanguagePattern() + QStringLiteral(")");
        const QString end = QStringLiteral(R"(\s*[.!?]*\s*$)");
        // "how do you say", "how would I say", "how to say", "how you say".
        const QString howToSay = QStringLiteral(
            R"(^\s*(?:(?:tell|show)\s+me\s+)?how\s+(?:to|(?:(?:do|would|should|could|can|does|might)\s+)?(?:you|i|we|one|someone|people)(?:\s+(?:would|should|could|can|might))?)\s+say\s+)");
        const auto form = [](const QString& pattern, int languageGroup, int wordsGroup) {
            return EverydayForm{Regex(pattern, Regex::CaseInsensitive), languageGroup, wordsGroup};
        };
        return std::vector<EverydayForm>{
            // "put this into Spanish", "turn that into French: ...", "change the text to German".
            form(QStringLiteral(R"(^\s*(?:put|turn|change|convert|switch|render)\s+(?:this|that|it|these|those|the\s+(?:text|sentence|message|selection|paragraph|words)|(?:this|that)\s+(?:text|sentence|message|bit|line|paragraph|selection))\s+(?:in|into|to)\s+)")
                     + language + QStringLiteral(R"(\b\s*[:,-]?\s*(.*?))") + end,
                 1, 2),
            form(howToSay + QStringLiteral(R"((.+?)\s+(?:in|into)\s+)") + language + end, 2, 1),
            form(QStringLiteral(R"(^\s*how\s+is\s+(.+?)\s+said\s+in\s+)") + language + end, 2, 1),
            // "what's the French for thank you", "what is the German word for hangover".
            form(QStringLiteral(R"(^\s*what(?:['’]?s|\s+is)\s+the\s+)") + language
                     + QStringLiteral(R"(\s+(?:(?:word|phrase|term|expression)\s+)?for\s+(.+?))") + end,
                 1, 2),
            form(QStringLiteral(R"(^\s*what(?:['’]?s|\s+is)\s+the\s+)") + language + QStringLiteral(R"(\s+way\s+to\s+say\s+(.+?))") + end,
                 1, 2),
            form(QStringLiteral(R"(^\s*say\s+(.+?)\s+in\s+)") + language + end, 2, 1),
        };
    }();
    return forms;
}

// A request in everyday words is one short sentence; a longer text is dictated prose.
constexpr qsizetype kEverydayRequestLongest = 300;

std::optional<RegexMatch> everydayMatch(const QString& command, const EverydayForm** matched)
{
    if (command.size() > kEverydayRequestLongest)
        return std::nullopt;
    const QString text = command.normalized(QString::NormalizationForm_C);
    for (const EverydayForm& form : everydayForms()) {
        if (std::optional<RegexMatch> match = form.pattern.firstMatch(text)) {
            *matched = &form;
            return match;
        }
    }
    return std::nullopt;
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

const QString& TranslateIntentDetector::spokenLanguagePattern()
{
    static const QString pattern = [] {
        QStringList names;
        for (const TargetMapping& mapping : targetMappings())
            names << mapping.spokenName;
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return QStringLiteral("(?:") + names.join(QLatin1Char('|')) + QStringLiteral(")");
    }();
    return pattern;
}

TranslateIntent TranslateIntentDetector::parseEverydayRequest(const QString& command) const
{
    const EverydayForm* form = nullptr;
    const std::optional<RegexMatch> match = everydayMatch(command, &form);
    if (!match)
        return TranslateIntent::none();
    const QString target = targetOfSpokenName(match->captured(form->language));
    if (target.isEmpty())
        return TranslateIntent::none();
    return TranslateIntent{true, target, command};
}

QString TranslateIntentDetector::everydayRequestText(const QString& command)
{
    const EverydayForm* form = nullptr;
    const std::optional<RegexMatch> match = everydayMatch(command, &form);
    if (!match || form->words == 0 || !match->hasGroup(form->words))
        return {};
    // "how do you say "good night" in Italian": the quotation marks only mark the words.
    static const Regex quoted(QString::fromUtf16(uR"(^\s*["“„«'‘]+\s*(.*?)\s*["”“»'’]+\s*$)"));
    const QString words = match->captured(form->words).trimmed();
    if (const std::optional<RegexMatch> inQuotes = quoted.firstMatch(words); inQuotes && !inQuotes->captured(1).isEmpty())
        return inQuotes->captured(1);
    return words;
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
