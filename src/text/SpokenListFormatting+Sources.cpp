#include "text/SpokenListFormatting.h"

#include "text/RegexReplacementRule.h"
#include "text/SpokenListFormattingSupport.h"
#include "text/TextMetrics.h"
#include "text/TextTools.h"

#include <QHash>
#include <QSet>

#include <algorithm>

// Lists that need no command: inline cues ("ich brauche …", "the following …"), natural shopping
// phrases, list headings; the items of an unordered body with the shopping-word fallback, the
// default titles of numbered lists, contextual quotation marks and the removal of a trailing
// transform instruction.

namespace ploxen::SpokenListFormatting {

namespace {

QString sourceLiteral(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

struct SourceRegexes {
    Regex explicitListContext;
    Regex explicitListContextCopula;
    Regex inlineUnorderedListCue;
    Regex naturalShoppingListCue;
    Regex naturalShoppingClauseContinuation;
    Regex naturalShoppingClauseEvidence;
    Regex cueFiller;
    Regex germanShopping;
    Regex englishShopping;
    Regex frenchShopping;
    Regex spanishShopping;
    Regex needPhrase;
    Regex followingWord;
    Regex frenchCueWord;
    Regex spanishCueWord;
    Regex englishCueWord;
    Regex listSeparatorCharacter;
    std::vector<Regex> quoteTargets;
    std::vector<Regex> suppressedInstructions;
    Regex danglingConjunction;
    QStringList quoteDirectives;
};

const SourceRegexes& sourceRegexes()
{
    static const SourceRegexes r = [] {
        SourceRegexes x{
            makeConstantRegex(sourceLiteral(
                uR"re((?i)^(my shopping list|shopping list|grocery list|things to buy|project tasks|task list|todo list|to-do list|einkaufsliste|meine einkaufsliste|aufgabenliste|liste de courses|liste de t[aâ]ches|lista de la compra|lista de tareas)\b\s*[:,-]?\s*(.+)$)re")),
            makeConstantRegex(sourceLiteral(
                uR"re((?i)^(?:is|are|contains|contain|includes|include|has|have|ist|sind|enthält|enthaelt|hat|haben|est|sont|contient|contiennent|inclut|incluent|es|son|contiene|contienen|incluye|incluyen)\b[\s,:-]*)re")),
            makeConstantRegex(sourceLiteral(
                uR"re((?i)\b(?:(?:ich\s+brauche|wir\s+brauchen)\s+folgende\s+(?:dinge|sachen|artikel|items|punkte)|folgende\s+(?:dinge|sachen|artikel|items|punkte)|folgendes|ich\s+brauche|wir\s+brauchen|following\s+(?:things|items)|the\s+following\s+(?:things|items)|i\s+need\s+the\s+following(?:\s+(?:things|items))?|we\s+need\s+the\s+following(?:\s+(?:things|items))?|i\s+need|we\s+need|things\s+to\s+buy|(?:j['’]ai|nous\s+avons)\s+besoin\s+(?:des?\s+)?(?:choses|[eé]l[eé]ments|points)\s+suivant(?:e)?s?|(?:les?\s+)?(?:choses|[eé]l[eé]ments|points)\s+suivant(?:e)?s?|j['’]ai\s+besoin|nous\s+avons\s+besoin|(?:yo\s+)?necesito\s+lo\s+siguiente|necesitamos\s+lo\s+siguiente|(?:las?\s+)?siguientes?\s+(?:cosas|elementos|puntos)|(?:yo\s+)?necesito|necesitamos)\b\s*[:,-]?\s+)re")),
            makeConstantRegex(sourceLiteral(
                uR"re((?i)^\s*(?:(?:also|so|well|alors|entonces)[ \t]*,[ \t]*)?(?:was\s+(?:ich\s+noch\s+einkaufen\s+muss|wir\s+noch\s+einkaufen\s+(?:müssen|muessen))|what\s+(?:i|we)\s+still\s+need\s+to\s+buy|ce\s+que\s+(?:je\s+dois|nous\s+devons)\s+encore\s+acheter|lo\s+que\s+(?:(?:todav[ií]a|a[uú]n)\s+)?(?:tengo|tenemos)\s+que\s+comprar)\b\s*[:,;-]\s+)re")),
            makeConstantRegex(sourceLiteral(
                uR"re((?i)^(?:ist|sind|war|waren|wäre|waere|hängt|haengt|bleibt|steht|kommt|weiß|weiss|denke|glaube|entscheide|aber|allerdings|jedoch|vielleicht|is|are|was|were|depends|remains|will|decide|decides|however|though|maybe|perhaps|i[ \t]+(?:do(?:n['’]t|[ \t]+not)[ \t]+know|think|believe)|est|sont|[eé]tait|d[eé]pend|reste|sera|d[eé]cide|mais|cependant|pourtant|peut-[eê]tre|je[ \t]+(?:ne[ \t]+sais|pense|crois)|es|son|era|depende|queda|ser[aá]|decid(?:o|e|imos|ir[eé])|pero|sin[ \t]+embargo|quiz[aá]s|tal[ \t]+vez|no[ \t]+s[eé]|creo|pienso)\b)re")),
            makeConstantRegex(sourceLiteral(
                uR"re((?i)\b(?:ich|wir|ihr|er|sie|es|man|ob|falls|wenn|i|we|you|he|she|they|it|i['’](?:ll|m|d|ve)|whether|because|although|je|tu|il|elle|nous|vous|ils|elles|on|parce[ \t]+que|si|yo|tú|[eé]l|ella|nosotros|nosotras|ellos|ellas|porque)\b)re")),
            makeConstantRegex(sourceLiteral(
                uR"re((?i)^(?:brauchen\s+wir|brauche\s+ich|wir\s+brauchen|ich\s+brauche|we\s+need|i\s+need|j['’]ai\s+besoin|nous\s+avons\s+besoin|necesito|necesitamos|sind|ist|are|is|sont|est|son|es|noch|also|encore|aussi|tambi[eé]n)\b[\s,.;:-]*)re")),
            makeConstantRegex(sourceLiteral(uR"re(\b(?:einkauf|einkaufen|hundefutter|spulmittel|spuelmittel)\b)re")),
            makeConstantRegex(sourceLiteral(uR"re(\b(?:shopping|grocery|still\s+need\s+to\s+buy|dog\s+food|dish\s+soap|bananas?)\b)re")),
            makeConstantRegex(sourceLiteral(uR"re(\b(?:courses|encore\s+acheter|faire\s+les\s+courses)\b)re")),
            makeConstantRegex(sourceLiteral(uR"re(\b(?:compra|que\s+comprar|hacer\s+la\s+compra)\b)re")),
            makeConstantRegex(sourceLiteral(
                uR"re((?i)\b(?:ich|wir)\s+brauche?n?\b|\b(?:i|we)\s+need\b|\b(?:j['’]ai|nous\s+avons)\s+besoin\b|\b(?:yo\s+)?necesito\b|\bnecesitamos\b)re")),
            makeConstantRegex(sourceLiteral(uR"re((?i)\b(?:folgend\w*|following|suivant(?:e)?s?|siguientes?)\b)re")),
            makeConstantRegex(sourceLiteral(uR"re(\b(?:besoin|choses|elements|suivant|suivante|suivants|suivantes|courses)\b)re")),
            makeConstantRegex(sourceLiteral(uR"re(\b(?:necesito|necesitamos|siguiente|siguientes|cosas|elementos|compra)\b)re")),
            makeConstantRegex(sourceLiteral(uR"re(\b(?:following|things|items|need|shopping|grocery)\b)re")),
            makeConstantRegex(sourceLiteral(uR"re([,;\n•·])re")),
            {},
            {},
            makeConstantRegex(QStringLiteral("\\b(?:(?i:and|und)|et|y)\\s*$")),
            {},
        };
        for (const char16_t* pattern : {uR"re((?i)\b(title|phrase|word|hook|term|caption|label|name)\s+(?:is\s+)?(.+)$)re",
                                        uR"re((?i)\b(called|named|saying)\s+(.+)$)re"})
            x.quoteTargets.push_back(makeConstantRegex(sourceLiteral(pattern)));
        for (const char16_t* pattern : {
                 uR"re((?i)[,;:\s-]*(?:and|und)?\s*(?:please\s+)?(?:format|rephrase|rewrite|translate)(?:\s+(?:it|this|that|das|dies|den\s+text|den\s+satz))?\s+(?:as|in|into|to|als)\s+.+$)re",
                 uR"re((?i)[,;:\s-]*(?:and|und)?\s*(?:please\s+)?(?:make|mach(?:e)?|schreib(?:e)?)(?:\s+(?:it|this|that|es|das|dies))?\s+(?:more|less|formal|casual|professional|friendlier|freundlicher|formeller|informeller|kürzer|kuerzer|länger|laenger|knapper|lockerer)\b.*$)re",
                 uR"re((?i)[,;:\s-]*(?:and|und)?\s*(?:with|using|mit|nutze|verwende)\s+(?:hashtags?|emojis?)(?:\s+(?:and|und)\s+(?:hashtags?|emojis?))*\s*$)re",
             })
            x.suppressedInstructions.push_back(makeConstantRegex(sourceLiteral(pattern)));
        for (const char16_t* phrase : {u"put that in quotes", u"put this in quotes", u"put it in quotes",
                                       u"put that in quotation marks", u"put this in quotation marks", u"in quotation marks",
                                       u"double quotes", u"set that in anführungszeichen", u"setze das in anführungszeichen",
                                       u"schreibe das in anführungszeichen"})
            x.quoteDirectives << QString::fromUtf16(phrase);
        return x;
    }();
    return r;
}

bool isProductSuffixWord(const QString& lower)
{
    static const QStringList words{
        QStringLiteral("bread"), QStringLiteral("chocolate"), QStringLiteral("cheese"), QStringLiteral("milk"),
        QStringLiteral("juice"), QStringLiteral("coffee"),    QStringLiteral("tea"),    QStringLiteral("butter"),
        QStringLiteral("cream"), QStringLiteral("yogurt"),    QStringLiteral("rice"),   QStringLiteral("pasta"),
        QStringLiteral("sauce"), QStringLiteral("powder"),    QStringLiteral("schokolade"), QStringLiteral("brot"),
        QStringLiteral("kaffee"), QStringLiteral("tee"),      QStringLiteral("saft"),   QString::fromUtf16(u"soße"),
        QStringLiteral("sosse")};
    return words.contains(lower);
}

QString tailCleanup(const QString& text)
{
    const QString trimmed = TextTools::trimmedOf(text, kRemainderTrimSet);
    return TextTools::trimmed(sourceRegexes().danglingConjunction.replaceFirst(trimmed, QString()));
}

// The first letter or digit of the body is a lower-case letter.
bool bodyStartsInLowerCase(const QString& body)
{
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char32_t c = TextTools::codePointAt(body, i);
        if (TextTools::isLetterOrNumber(c))
            return QChar::category(c) == QChar::Letter_Lowercase;
        if (QChar::requiresSurrogates(c))
            ++i;
    }
    return false;
}

// The language the cue is said in, read from its own words: each language says its need and its
// "following" with words of its own.
ListLanguageFamily cueLanguage(const QString& cueText)
{
    const QString f = TextTools::folded(cueText);
    static const Regex german = makeConstantRegex(QStringLiteral("\\b(?:ich|wir|brauche|brauchen|folgende|folgendes)\\b"));
    static const Regex english = makeConstantRegex(QStringLiteral("\\b(?:i|we|need|following|things|items)\\b"));
    static const Regex french = makeConstantRegex(QStringLiteral("\\b(?:besoin|suivant|suivante|suivants|suivantes|choses|elements)\\b"));
    static const Regex spanish = makeConstantRegex(QStringLiteral("\\b(?:necesito|necesitamos|siguiente|siguientes|cosas|elementos)\\b"));
    if (german.matches(f))
        return ListLanguageFamily::german;
    if (french.matches(f))
        return ListLanguageFamily::french;
    if (spanish.matches(f))
        return ListLanguageFamily::spanish;
    if (english.matches(f))
        return ListLanguageFamily::english;
    return ListLanguageFamily::unknown;
}

// Whether a cue's body goes on as a sentence rather than naming items: it holds a pronoun, a word
// that opens a subordinate clause, or a verb that carries tense, in the cue's language ("Ich
// brauche noch 10 Minuten, dann bin ich fertig", "Wir brauchen einen neuen Drucker, weil der alte
// kaputt ist", "I need 10 more minutes, then I am done"), an English verb with its contraction
// ("won't", "they're"), or a part after a comma opens with a word that says what follows
// otherwise or therefore ("sonst klappt das nicht", "otherwise this won't work"); or, in
// English, it opens with the "to" of something to do. Items are nouns and their words, and none
// of that holds in capitals or small letters alike.
bool cueBodyIsAClause(const QString& body, ListLanguageFamily language)
{
    static const QHash<ListLanguageFamily, QSet<QString>> clauseWords = [] {
        const auto words = [](const char* list) {
            QSet<QString> set;
            for (const QString& w : QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                set.insert(w);
            return set;
        };
        return QHash<ListLanguageFamily, QSet<QString>>{
            {ListLanguageFamily::german,
             words("ich du er sie es wir man mich mir dich dir uns euch "
                   "weil dass daß wenn ob falls obwohl damit bevor nachdem sobald sodass "
                   "bin bist ist sind seid war warst waren wäre wären habe hast hat haben habt hatte hatten "
                   "kann kannst können könnt konnte muss musst müssen müsst musste will willst wollen wollte "
                   "soll sollst sollen sollte wird wirst werden werdet würde darf dürfen geht gehen komme kommt kommen")},
            {ListLanguageFamily::english,
             words("i you he she it we they me him us them "
                   "because if when whether although though unless while "
                   "am is are was were has have had do does did can could will would shall should may might must")},
            {ListLanguageFamily::french,
             words("je j tu il elle nous vous ils elles on "
                   "parce que qu si quand lorsque puisque "
                   "suis es est sommes êtes sont étais était ai as avons avez ont avais avait "
                   "peux peut pouvons pouvez peuvent dois doit devons devez doivent vais va allons allez vont fais fait faisons")},
            {ListLanguageFamily::spanish,
             words("yo tú él ella nosotros nosotras vosotros vosotras ellos ellas usted ustedes "
                   "porque que si cuando aunque mientras "
                   "soy eres es somos son era estoy estás está estamos están tengo tienes tiene tenemos tienen "
                   "puedo puede podemos pueden voy va vamos van hay")},
        };
    }();
    const auto it = clauseWords.constFind(language);
    if (it == clauseWords.constEnd())
        return false;
    // The words that open what follows a need when it is not met, or what comes of it.
    static const QHash<ListLanguageFamily, QSet<QString>> consequenceOpeners{
        {ListLanguageFamily::german,
         {QStringLiteral("sonst"), QStringLiteral("ansonsten"), QStringLiteral("andernfalls"), QStringLiteral("anderenfalls"),
          QStringLiteral("deshalb"), QStringLiteral("deswegen"), QStringLiteral("darum"), QStringLiteral("daher"),
          QStringLiteral("trotzdem"), QStringLiteral("denn"), QStringLiteral("sondern"), QStringLiteral("jedoch")}},
        {ListLanguageFamily::english,
         {QStringLiteral("otherwise"), QStringLiteral("else"), QStringLiteral("so"), QStringLiteral("therefore"),
          QStringLiteral("anyway")}},
    };
    const QSet<QString> openers = consequenceOpeners.value(language);
    const QString lower = TextTools::lowered(body);
    // "I need to call Anna, ...": what is needed is something to do, said as a sentence.
    if (language == ListLanguageFamily::english && lower.startsWith(QLatin1String("to ")))
        return true;
    // An English contraction is one word ("won't"); a German one keeps its verb whole ("geht's").
    const bool english = language == ListLanguageFamily::english;
    const auto apostrophe = [english](QChar c) { return english && (c == QLatin1Char('\'') || c == QChar(0x2019)); };
    qsizetype start = -1;
    // Whether the word being read is the first of a part set off by a comma, and the one before
    // it was "or" there ("..., or else we miss it").
    bool opensPart = false;
    bool afterOr = false;
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        const QChar c = i < lower.size() ? lower.at(i) : QChar();
        const bool letter = i < lower.size()
                            && (c.isLetter() || c.isMark() || (start >= 0 && apostrophe(c) && i + 1 < lower.size() && lower.at(i + 1).isLetter()));
        if (letter && start < 0) {
            start = i;
        } else if (!letter && start >= 0) {
            QString word = lower.mid(start, i - start);
            word.replace(QChar(0x2019), QLatin1Char('\''));
            if (it->contains(word))
                return true;
            if ((opensPart || afterOr) && openers.contains(word))
                return true;
            if (english) {
                for (const char* ending : {"n't", "'ll", "'re", "'ve", "'d", "'m"}) {
                    if (word.endsWith(QLatin1String(ending)))
                        return true;
                }
                const qsizetype apostropheAt = word.indexOf(QLatin1Char('\''));
                if (apostropheAt > 0 && it->contains(word.left(apostropheAt)))
                    return true;
            }
            afterOr = opensPart && english && word == QLatin1String("or");
            opensPart = false;
            start = -1;
        }
        if (c == QLatin1Char(',') || c == QLatin1Char(';'))
            opensPart = true;
    }
    return false;
}

// Whether each item of a German body is a noun phrase, the shape items have: determiners or
// numbers, then adjectives, then the noun (German writes nouns with a capital), with what a
// preposition adds after it ("Kekse vom Bäcker"). A clause does not keep that shape: a relative
// clause ("der am Sonntag passt"), a clause after "sonst" ("sonst stehen die Gäste"), a second main
// clause ("die Kinder wachsen so schnell") each holds a small word after its noun or before its
// article. A body written all in small letters (as a recogniser may hand it) says nothing of its
// nouns: there a word that is no determiner, number or preposition right before an article is a
// verb ("sonst klappt das nicht"), and an item of more words than a noun phrase takes is a clause.
bool germanBodyHoldsOnlyItems(const QString& body)
{
    static const QSet<QString> determiners = [] {
        QSet<QString> set;
        for (const QString& w : QString::fromUtf16(
                 u"der die das den dem des ein eine einen einem einer eines kein keine keinen keinem keiner "
                 u"mein meine meinen meinem meiner dein deine deinen unser unsere unseren euer eure ihr ihre ihren sein seine seinen "
                 u"dieser diese dieses diesen diesem jeder jede jedes jeden alle etwas viel viele einige mehrere paar noch mehr "
                 u"genug weitere neue zwei drei vier fünf sechs sieben acht neun zehn elf zwölf")
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts))
            set.insert(w);
        return set;
    }();
    static const QSet<QString> prepositions = [] {
        QSet<QString> set;
        for (const QString& w : QString::fromUtf16(u"von vom aus für mit ohne zum zur im in am an auf bei beim nach vor").split(
                 QLatin1Char(' '), Qt::SkipEmptyParts))
            set.insert(w);
        return set;
    }();
    static const QSet<QString> relativePronouns{QStringLiteral("der"), QStringLiteral("die"), QStringLiteral("das"),
                                                QStringLiteral("den"), QStringLiteral("dem")};
    static const Regex wordPattern = makeConstantRegex(QStringLiteral("[\\p{L}\\p{M}\\p{N}][\\p{L}\\p{M}\\p{N}'’-]*"));
    static const Regex itemSeparator =
        makeConstantRegex(QStringLiteral("\\s*[,;]\\s*|\\s+(?:und|oder|sowie)\\s+"), Regex::CaseInsensitive);
    const auto capitalised = [](const QString& word) { return word.at(0).isUpper(); };
    bool anyCapital = false;
    for (const RegexMatch& word : wordPattern.allMatches(body))
        anyCapital = anyCapital || capitalised(word.captured(0));
    qsizetype from = 0;
    QStringList items;
    for (const RegexMatch& separator : itemSeparator.allMatches(body)) {
        items.append(body.mid(from, separator.start() - from));
        from = separator.end();
    }
    items.append(body.mid(from));
    for (const QString& item : items) {
        QStringList words;
        for (const RegexMatch& word : wordPattern.allMatches(item))
            words.append(word.captured(0));
        if (words.isEmpty())
            continue;
        // The courtesy said after the last item.
        if (words.size() == 1 && TextTools::lowered(words.first()) == QLatin1String("bitte"))
            continue;
        if (!anyCapital) {
            // "zwei liter frische milch", "kekse vom bäcker": a noun phrase said in small letters.
            constexpr qsizetype kLongestLowerCaseItem = 4;
            if (words.size() > kLongestLowerCaseItem)
                return false;
            for (qsizetype i = 0; i + 1 < words.size(); ++i) {
                const QString lower = TextTools::lowered(words[i]);
                const QString nextLower = TextTools::lowered(words[i + 1]);
                // An article opens a noun, never a preposition: "der am sonntag passt" is a
                // relative clause.
                if (relativePronouns.contains(lower) && prepositions.contains(nextLower))
                    return false;
                const bool article = determiners.contains(nextLower) && !words[i + 1].at(0).isDigit();
                if (article && !words[i].at(0).isDigit() && !determiners.contains(lower) && !prepositions.contains(lower))
                    return false;
            }
            continue;
        }
        // Before the noun: determiners, numbers, adjectives (small words). After it: more nouns
        // ("Liter Wasser"), or a preposition that opens the same shape again.
        bool sawNoun = false;
        for (const QString& word : words) {
            const QString lower = TextTools::lowered(word);
            if (capitalised(word) || word.at(0).isDigit()) {
                sawNoun = sawNoun || capitalised(word);
                continue;
            }
            if (!sawNoun)
                continue;
            if (!prepositions.contains(lower) && !determiners.contains(lower))
                return false;
            sawNoun = false;
        }
        if (!sawNoun)
            return false;
        // A small word before the noun that is neither a determiner nor a number is an adjective
        // only right before the noun or another adjective; "sonst" before a verb is neither.
        for (qsizetype i = 0; i + 1 < words.size(); ++i) {
            const QString lower = TextTools::lowered(words[i]);
            if (capitalised(words[i]) || words[i].at(0).isDigit() || determiners.contains(lower) || prepositions.contains(lower))
                continue;
            const QString nextLower = TextTools::lowered(words[i + 1]);
            if (!capitalised(words[i + 1]) && (determiners.contains(nextLower) || prepositions.contains(nextLower)))
                return false;
        }
    }
    return true;
}

// Where the purpose said before a German need's items ends, and where the first item starts.
struct GermanPurpose {
    qsizetype end = 0;
    qsizetype firstItem = 0;
};

// The purpose said right after a German need, before its items ("für den Ausflug", "zum Grillen",
// "für die Party am Samstag", "für unseren Urlaub in Italien", "für morgen"), read from its words
// alone, since a recogniser may hand every noun in small letters. It lies in the body's first
// part (up to the first comma, or the first "und"/"oder" where none is said) and leaves that part
// its first item. An article or a number that opens no phrase of a preposition opens the first
// item ("für die neue Wohnung einen Toaster"); without one, the purpose is its preposition, an
// article and a noun, with up to two phrases of place or time of their own ("am Samstag", "nach
// Berlin"). Written German tells its nouns by their capitals: there an adjective before the
// purpose's noun belongs to it.
std::optional<GermanPurpose> germanPurposeBeforeItems(const QString& body)
{
    const auto wordSet = [](const char16_t* list) {
        QSet<QString> set;
        for (const QString& w : QString::fromUtf16(list).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            set.insert(w);
        return set;
    };
    static const QSet<QString> purposePrepositions =
        wordSet(u"für fürs zum zur ins im in auf an am nach bei beim mit vor vom von");
    static const QSet<QString> placeOrTimePrepositions = wordSet(u"am im in nach zum zur ins vom von beim bei auf an mit vor");
    static const QSet<QString> articles = wordSet(
        u"der die das den dem des ein eine einen einem einer unser unsere unseren unserem unserer mein meine meinen meinem "
        u"meiner dein deine deinen deinem euer eure euren eurem ihr ihre ihren ihrem sein seine seinen seinem");
    static const QSet<QString> itemOpeners =
        wordSet(u"ein eine einen einem einer der die das den dem mehr etwas genug viele zwei drei vier fünf sechs sieben acht neun zehn");
    static const QSet<QString> fillers = wordSet(u"noch auch dringend unbedingt außerdem");
    static const QSet<QString> times = wordSet(u"heute morgen übermorgen später nachher");
    static const QSet<QString> partsOfDay = wordSet(u"früh morgen vormittag mittag nachmittag abend nacht");
    static const Regex wordPattern = makeConstantRegex(QStringLiteral("[\\p{L}\\p{M}\\p{N}][\\p{L}\\p{M}\\p{N}'’-]*"));
    static const Regex conjunction = makeConstantRegex(QStringLiteral("\\s+(?:und|oder|sowie)\\s+"), Regex::CaseInsensitive);

    qsizetype partEnd = body.size();
    for (const QChar separator : {QLatin1Char(','), QLatin1Char(';')}) {
        const qsizetype at = body.indexOf(separator);
        if (at >= 0)
            partEnd = std::min(partEnd, at);
    }
    if (partEnd == body.size()) {
        const std::optional<RegexMatch> joined = conjunction.firstMatch(body);
        if (!joined)
            return std::nullopt;
        partEnd = joined->start();
    }
    struct Word {
        QString lower;
        bool capital;
        qsizetype start;
        qsizetype end;
    };
    QList<Word> words;
    for (const RegexMatch& match : wordPattern.allMatches(body.left(partEnd))) {
        const QString word = match.captured(0);
        words.append({TextTools::lowered(word), word.at(0).isUpper(), match.start(), match.end()});
    }
    const qsizetype n = words.size();
    qsizetype i = 0;
    if (n > 2 && words[0].lower == QLatin1String("bis") && (words[1].lower == QLatin1String("zum") || words[1].lower == QLatin1String("zur")))
        i = 2;
    else if (n > 1 && purposePrepositions.contains(words[0].lower))
        i = 1;
    else
        return std::nullopt;
    if (i < n && articles.contains(words[i].lower))
        ++i;
    if (i + 1 >= n)
        return std::nullopt;
    const auto opensItem = [&](qsizetype j) {
        const QString& w = words[j].lower;
        return (itemOpeners.contains(w) || w.at(0).isDigit()) && !placeOrTimePrepositions.contains(words[j - 1].lower)
               && !purposePrepositions.contains(words[j - 1].lower);
    };
    qsizetype noun = i;
    qsizetype first = -1;
    for (qsizetype j = i + 1; j < n; ++j) {
        if (opensItem(j)) {
            first = j;
            break;
        }
    }
    // A purpose is a phrase, not a clause: one that runs on longer opens no item.
    constexpr qsizetype kLongestPurpose = 6;
    if (first >= 0) {
        if (first - i > kLongestPurpose)
            return std::nullopt;
        noun = first - 1;
        while (noun > i && fillers.contains(words[noun].lower))
            --noun;
    } else {
        bool written = false;
        for (const RegexMatch& match : wordPattern.allMatches(body))
            written = written || match.captured(0).at(0).isUpper();
        if (written && !words[i].capital && !times.contains(words[i].lower)) {
            for (qsizetype k = i + 1; k <= std::min(i + 2, n - 2); ++k) {
                if (words[k].capital) {
                    noun = k;
                    break;
                }
            }
        }
        qsizetype next = noun + 1;
        // "für heute Abend", "für morgen früh": the day and its part are one time.
        if (times.contains(words[noun].lower) && next + 1 < n && partsOfDay.contains(words[next].lower))
            noun = next++;
        for (int phrase = 0; phrase < 2 && next < n && placeOrTimePrepositions.contains(words[next].lower); ++phrase) {
            qsizetype its = next + 1;
            if (its < n && articles.contains(words[its].lower))
                ++its;
            if (its + 1 >= n)
                break;
            noun = its;
            next = its + 1;
        }
        while (next < n && fillers.contains(words[next].lower))
            ++next;
        first = next;
    }
    if (first >= n)
        return std::nullopt;
    return GermanPurpose{words[noun].end, words[first].start};
}

}  // namespace

std::optional<InlineListCue> extractInlineUnorderedListCue(const QString& text)
{
    const SourceRegexes& r = sourceRegexes();
    const QString t = TextTools::trimmed(text);
    if (t.isEmpty())
        return std::nullopt;
    const QString head = TextTools::leadingGraphemes(t, 160).toLower();
    std::optional<RegexMatch> match;
    bool natural = false;
    if (head.contains(QLatin1String("einkaufen muss")) || head.contains(QString::fromUtf16(u"einkaufen müssen"))
        || head.contains(QLatin1String("einkaufen muessen")) || head.contains(QLatin1String("still need to buy"))
        || head.contains(QLatin1String("encore acheter")) || head.contains(QLatin1String("que comprar"))) {
        match = r.naturalShoppingListCue.firstMatch(t);
        natural = match.has_value();
    }
    if (!match)
        match = r.inlineUnorderedListCue.firstMatch(t);
    if (!match)
        return std::nullopt;
    const QString cueText = match->captured(0);
    const ListLanguageFamily language = detectedListLanguage(cueText);
    const QString intro = TextTools::trimmedOf(t.left(match->start()), kRemainderTrimSet);
    const QString body = TextTools::trimmedOf(t.mid(match->end()), kRemainderTrimSet);
    if (natural) {
        if (t.endsWith(QLatin1Char('?')) || r.naturalShoppingClauseContinuation.matches(body)
            || r.naturalShoppingClauseEvidence.matches(body)
            || (language == ListLanguageFamily::german && bodyStartsInLowerCase(body)))
            return std::nullopt;
    }
    QString listBody = TextTools::trimmed(r.cueFiller.replaceFirst(body, QString()));
    const ListLanguageFamily saidIn = cueLanguage(cueText);
    QString leadIn = intro;
    if (saidIn == ListLanguageFamily::german) {
        // "Wir brauchen für den Ausflug Brot, Käse und Obst": what the items are for is the
        // sentence's, not the first item's; it leads in to the list, also with a place or a time
        // of its own, and the "noch" said after it goes as it does said before the items.
        if (const std::optional<GermanPurpose> purpose = germanPurposeBeforeItems(listBody)) {
            leadIn = TextTools::trimmed(intro + QLatin1Char(' ')
                                        + TextTools::withUppercasedFirst(TextTools::trimmed(listBody.left(purpose->end))));
            listBody = TextTools::trimmed(listBody.mid(purpose->firstItem));
        }
    }
    if (listBody.isEmpty() || cueBodyIsAClause(listBody, saidIn)
        || (saidIn == ListLanguageFamily::german && !germanBodyHoldsOnlyItems(listBody)))
        return std::nullopt;
    if (natural && !looksLikeDelimitedListBody(listBody, language, 8, 24, 6))
        return std::nullopt;
    if (!r.listSeparatorCharacter.matches(listBody) && !listBody.contains(QString::fromUtf16(u"、"))
        && !conjunctionRegex(language).matches(listBody))
        return std::nullopt;
    const QString foldedText = TextTools::folded(t);
    const bool germanShopping = r.germanShopping.matches(foldedText);
    const bool englishShopping = r.englishShopping.matches(foldedText);
    const bool frenchShopping = r.frenchShopping.matches(foldedText);
    const bool spanishShopping = r.spanishShopping.matches(foldedText);
    const bool anyShopping = germanShopping || englishShopping || frenchShopping || spanishShopping;
    if (r.needPhrase.matches(cueText) && !r.followingWord.matches(cueText) && !anyShopping
        && !r.listSeparatorCharacter.matches(listBody))
        return std::nullopt;
    QString title;
    if (germanShopping) {
        title = QStringLiteral("Einkaufsliste");
    } else if (englishShopping) {
        title = QStringLiteral("Shopping list");
    } else if (frenchShopping) {
        title = QStringLiteral("Liste de courses");
    } else if (spanishShopping) {
        title = QStringLiteral("Lista de la compra");
    } else {
        const QString foldedCue = TextTools::folded(cueText);
        if (r.frenchCueWord.matches(foldedCue))
            title = QStringLiteral("Liste");
        else if (r.spanishCueWord.matches(foldedCue))
            title = QStringLiteral("Lista");
        else if (r.englishCueWord.matches(foldedCue))
            title = QStringLiteral("List");
        else
            title = QStringLiteral("Liste");
    }
    return InlineListCue{leadIn, title, listBody, language};
}

ExplicitListContext parseExplicitListContext(const QString& text)
{
    const SourceRegexes& r = sourceRegexes();
    const QString t = TextTools::trimmed(text);
    if (t.isEmpty())
        return {};
    const QString s = stripLeadingConversationalPrefix(t);
    const bool noPrefixRemoved = s == t;
    if (const auto match = r.explicitListContext.firstMatch(s); match && match->hasGroup(1) && match->hasGroup(2)) {
        const QString title = TextTools::trimmed(match->captured(1));
        QString body = TextTools::trimmed(match->captured(2));
        bool copula = false;
        if (const auto copulaMatch = r.explicitListContextCopula.firstMatch(body)) {
            body = TextTools::trimmed(body.mid(copulaMatch->end()));
            copula = true;
        }
        return {title, body, isShoppingCue(title), !copula && noPrefixRemoved, detectedListLanguage(title)};
    }
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString head = TextTools::trimmed(s.left(colon));
        const QString tail = TextTools::trimmed(s.mid(colon + 1));
        if (!head.isEmpty() && !tail.isEmpty() && TextMetrics::wordCount(head) < 7) {
            const bool heading = listHeadingRegex().matches(head);
            const ListLanguageFamily language = detectedListLanguage(head);
            const bool bareListaRule = TextTools::folded(head) != QLatin1String("lista") || language != ListLanguageFamily::unknown;
            return {head, tail, isShoppingCue(head), heading && bareListaRule && noPrefixRemoved, language};
        }
    }
    return {std::nullopt, t, false, false, ListLanguageFamily::unknown};
}

bool isShoppingCue(const QString& title)
{
    const QString folded = TextTools::folded(title);
    for (const char* phrase : {"shopping list", "grocery list", "things to buy", "einkaufsliste", "meine einkaufsliste",
                               "liste de courses", "lista de la compra"}) {
        if (folded.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

bool hasExplicitListHeading(const QString& text)
{
    return parseExplicitListContext(text).autoListEligible;
}

bool hasExplicitInlineListCue(const QString& text)
{
    return extractInlineUnorderedListCue(text).has_value();
}

std::optional<QStringList> extractUnorderedListItems(const QString& body, bool shoppingHeuristic, ListLanguageFamily language,
                                                     const Environment& env)
{
    const QString trimmed = TextTools::trimmed(body);
    if (trimmed.isEmpty())
        return std::nullopt;
    QStringList items;
    for (const QString& component : delimitedListComponents(trimmed, language)) {
        const QString item = cleanExplicitListItem(component, language, env);
        if (!item.isEmpty())
            items << item;
    }
    if (items.size() > 1)
        return items;
    if (shoppingHeuristic)
        return splitShoppingWordsIntoItems(trimmed);
    return std::nullopt;
}

std::optional<QStringList> splitShoppingWordsIntoItems(const QString& text)
{
    QStringList words;
    for (const QString& piece : TextTools::words(text)) {
        const QString word = TextTools::trimmedOf(piece, u" ,.;:-");
        if (!word.isEmpty())
            words << word;
    }
    if (words.size() < 2 || words.size() > 6)
        return std::nullopt;
    if (words.size() >= 4 && isProductSuffixWord(words.last().toLower())) {
        const QString joined = words[words.size() - 2] + QLatin1Char(' ') + words.last();
        words.removeLast();
        words.last() = joined;
    }
    return words;
}

std::optional<QString> inferredListTitle(const std::optional<QString>& intro, const QString& text,
                                         ExplicitDictationListStyle style, ListLanguageFamily language)
{
    if (style != ExplicitDictationListStyle::numbered)
        return std::nullopt;
    const QString folded = TextTools::folded(text);
    bool hint = false;
    if (language == ListLanguageFamily::spanish)
        hint = folded.contains(QLatin1String("varios puntos"));
    else if (language == ListLanguageFamily::french)
        hint = folded.contains(QLatin1String("plusieurs points"));
    if (!intro)
        return hint ? std::optional<QString>(language == ListLanguageFamily::spanish ? QStringLiteral("Tareas")
                                                                                      : QString::fromUtf16(u"Tâches"))
                    : std::nullopt;
    if (intro->isEmpty() && !hint)
        return std::nullopt;
    switch (language) {
    case ListLanguageFamily::german:
        return QStringLiteral("Aufgaben");
    case ListLanguageFamily::english:
        return QStringLiteral("Tasks");
    case ListLanguageFamily::french:
        return QString::fromUtf16(u"Tâches");
    case ListLanguageFamily::spanish:
        return QStringLiteral("Tareas");
    case ListLanguageFamily::unknown:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> quoteTargetMatchedByContext(const QString& text)
{
    for (const Regex& pattern : sourceRegexes().quoteTargets) {
        const auto match = pattern.firstMatch(text);
        if (!match)
            continue;
        const QString target = TextTools::trimmed(match->captured(2));
        if (target.isEmpty() || target.contains(QLatin1Char('"')))
            continue;
        QString result = text;
        result.replace(match->start(2), match->length(2), QLatin1Char('"') + target + QLatin1Char('"'));
        return result;
    }
    return std::nullopt;
}

std::optional<QString> applyContextualQuoteFormattingIfNeeded(const QString& text, const ComposedTextCommandIntent& intent)
{
    if (!intent.wantsQuotedPhrases)
        return std::nullopt;
    const auto remainder = removeTrailingDirective(text, sourceRegexes().quoteDirectives);
    if (!remainder)
        return std::nullopt;
    if (auto quoted = quoteTargetMatchedByContext(*remainder))
        return quoted;
    const qsizetype colon = remainder->lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString after = TextTools::trimmed(remainder->mid(colon + 1));
        if (after.isEmpty() || TextMetrics::wordCount(after) > 10)
            return std::nullopt;
        return remainder->left(colon) + QStringLiteral(": \"") + after + QLatin1Char('"');
    }
    if (TextMetrics::wordCount(*remainder) < 7)
        return QLatin1Char('"') + *remainder + QLatin1Char('"');
    return std::nullopt;
}

std::optional<QString> stripSuppressedTrailingTransformDirective(const QString& text, const ComposedTextCommandIntent& intent)
{
    if (!intent.hasAnyTransform() && !intent.wantsHashtags && !intent.wantsEmojis)
        return std::nullopt;
    const QString t = TextTools::trimmed(text);
    const QString baseline = tailCleanup(t);
    for (const Regex& pattern : sourceRegexes().suppressedInstructions) {
        const QString candidate = tailCleanup(pattern.replace(t, QString()));
        if (candidate != baseline && !candidate.isEmpty())
            return candidate;
    }
    return std::nullopt;
}

}  // namespace ploxen::SpokenListFormatting
