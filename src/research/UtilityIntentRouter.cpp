/*
 * Sorts a short request into a research intent by keywords and patterns alone. parse lower-cases
 * and tidies the input, then hands it to a fixed row of readers (places, news, papers, weather,
 * time, currency, arithmetic, finance, web), and the first one that returns an intent wins. The
 * readers share one table of compiled patterns and see only the tidied text, so their word lists
 * are in lower case. Before the intent leaves, its topic gets the user's capitals back, except for
 * the router's own lead words and for arithmetic. When no reader takes the text, the result
 * carries no intent.
 */
#include "research/UtilityIntentRouter.h"

#include "research/FinanceAnswerService.h"
#include "research/MathAnswerService.h"
#include "research/TimeAnswerService.h"
#include "research/WeatherAnswerService.h"
#include "platform/Regex.h"
#include "text/TextMetrics.h"
#include "text/TextTools.h"

#include <QHash>

#include <vector>

namespace ploxen {

namespace {

// Compiles the patterns in the order given, which is also the order in which the readers try them.
// No option is passed here, so a pattern that must ignore case starts with (?i).
std::vector<Regex> utilityPatterns(std::initializer_list<const char16_t*> patterns)
{
    std::vector<Regex> out;
    for (const char16_t* pattern : patterns)
        out.emplace_back(QString::fromUtf16(pattern));
    return out;
}

// Patterns with the words for "now" in the place of "%1", then plain ones.
std::vector<Regex> utilityTimePatterns(std::initializer_list<QString> withNowWords, std::initializer_list<const char16_t*> plain)
{
    std::vector<Regex> out;
    // The list's elements are const, so each is copied before replace edits it. The inserted text
    // is a bare alternation: "%1" must stand inside a group of its own, and a capturing group in
    // the inserted words would become group 1, which utilityTime reads as the place.
    for (const QString& pattern : withNowWords)
        out.emplace_back(QString(pattern).replace(QStringLiteral("%1"), TimeAnswerService::nowWordsPattern()));
    for (const char16_t* pattern : plain)
        out.emplace_back(QString::fromUtf16(pattern));
    return out;
}

// True as soon as one entry occurs as a whole phrase. Entries may hold several words with single
// spaces between them, which fits because parse has collapsed the white space; accented entries
// are why the bytes are read as UTF-8.
bool utilityContainsWord(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (TextMetrics::containsWholePhrase(text, QString::fromUtf8(word)))
            return true;
    }
    return false;
}

// The comparison is exact and case-sensitive. A prefix that ends in a space also demands a
// following word: "math " takes "math 3+4" but not "mathematics".
bool utilityStartsWithAny(const QString& text, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (text.startsWith(QString::fromUtf8(prefix)))
            return true;
    }
    return false;
}

// Tells only whether one of the patterns matches. Readers that need a captured place or topic loop
// over the list themselves.
bool utilityAnyMatches(const std::vector<Regex>& patterns, const QString& text)
{
    for (const Regex& regex : patterns) {
        if (regex.matches(text))
            return true;
    }
    return false;
}

// Holds the patterns of all readers, compiled together once. Within a list the order counts, since
// the readers take the first usable match. Group 1 is the place or topic wherever a reader uses a
// capture, except in papers, where group 1 is the count and group 2 the topic; a new pattern has
// to keep to that numbering.
struct UtilityPatterns {
    // Accepts the straight and the typographic apostrophe. With the next pattern it brings all
    // spellings to "what is", the only form the later patterns are written for.
    Regex whatIs{QStringLiteral(R"(\bwhat['’]s\b)"), Regex::CaseInsensitive};
    Regex whats{QStringLiteral(R"(\bwhats\b)"), Regex::CaseInsensitive};
    Regex spaces{QStringLiteral(R"(\s+)")};
    std::vector<Regex> nearest = utilityPatterns({uR"((?i)^\s*find\s+nearest\s+(.+?)\s*$)", uR"((?i)^\s*nearest\s+(.+?)\s*$)"});
    // The gate for the news reader: without one of these words neither list below is tried.
    Regex newsWord{QStringLiteral(R"((?i)\b(news|nachrichten|noticias|notícias|nouvelles|notizie)\b)")};
    // Requests for news in general, anchored at both ends so that a named topic does not fit. They
    // are tried before newsTopic, which would read "today" in "latest news today" as the topic,
    // drop it and end with no news intent.
    std::vector<Regex> headlines = utilityPatterns({
        uR"((?i)^\s*(?:top\s+)?news\s+of\s+the\s+day\s*[.!?]*\s*$)",
        uR"((?i)^\s*(?:latest|recent)\s+news(?:\s+today)?\s*[.!?]*\s*$)",
        uR"((?i)^\s*(?:what\s+is)\s+(?:the\s+)?(?:latest|recent)\s+news(?:\s+today)?\s*[.!?]*\s*$)",
        uR"((?i)^\s*(?:find|search|research)\s+(?:the\s+)?(?:latest|recent)\s+news(?:\s+today)?\s*[.!?]*\s*$)",
        uR"((?i)^\s*(?:die\s+)?(?:top\s+)?(?:neuste|neueste|aktuelle)\s+nachrichten(?:\s+heute)?\s*[.!?]*\s*$)",
        uR"((?i)^\s*(?:was\s+ist|was\s+sind)\s+(?:die\s+)?(?:neusten|neuesten|aktuellen)\s+nachrichten\s*[.!?]*\s*$)",
        uR"((?i)^\s*(?:news|nachrichten|noticias|notícias|nouvelles|notizie)\s+today\s*[.!?]*\s*$)",
    });
    // The topic may follow a verb and a preposition, stand before the news word, follow it with or
    // without a preposition, or follow a bare news word with a preposition. Where the preposition
    // is optional, the lookahead keeps it from biting into a word: "latest news ontario" gives
    // "ontario", not "tario".
    std::vector<Regex> newsTopic = utilityPatterns({
        uR"((?i)^\s*(?:find|search|research)\s+(?:the\s+)?(?:latest|recent|neueste|neuste|aktuelle|ultimas|últimas|ultime|dernieres|dernières|recentes|recientes)\s+(?:research\s+)?(?:news|nachrichten|noticias|notícias|nouvelles|notizie)\s*(?:\+|about|on|for|zu|über|de|sur|sobre|di|su|em)\s+(.+?)\s*$)",
        uR"((?i)^\s*(?:latest|recent|neueste|neuste|aktuelle|ultimas|últimas|ultime|dernieres|dernières|recentes|recientes)\s+(.+?)\s+(?:news|nachrichten|noticias|notícias|nouvelles|notizie)\s*$)",
        uR"((?i)^\s*(?:latest|recent|neueste|neuste|aktuelle|ultimas|últimas|ultime|dernieres|dernières|recentes|recientes)\s+(?:news|nachrichten|noticias|notícias|nouvelles|notizie)\s*(?:\+|(?:about|on|for|zu|über|de|sur|sobre|di|su|em)(?![\p{L}\p{N}]))?\s*(.+?)\s*$)",
        uR"((?i)^\s*(?:news|nachrichten|noticias|notícias|nouvelles|notizie)\s*(?:\+|about|on|for|zu|über|de|sur|sobre|di|su|em)\s+(.+?)\s*$)",
    });
    Regex newsEdges{QStringLiteral(R"(^[\+\-:;,\s]+|[\+\-:;,\s]+$)")};
    // Needs white space after the word, so "onion prices" keeps its start. It catches a
    // preposition left behind a plus sign: "latest news + about ai" captures "about ai" and ends
    // as "ai".
    Regex newsLeadWord{QStringLiteral(R"(^(about|on|for|zu|über|de|sur|sobre|di|su|em|and|und|et|y)\s+)"), Regex::CaseInsensitive};
    // The count is any number or single word, so an adjective can land in group 1: "find latest
    // papers on sleep" captures "latest" there, and utilityPaperLimit turns it into the default of
    // 5.
    std::vector<Regex> papers = utilityPatterns({
        uR"((?i)^\s*top\s+(\d+|[a-zA-ZäöüÄÖÜß]+)\s+(?:latest\s+)?(?:research\s+)?(?:papers|paper|studies|studien)\s+(?:for|on|about|zu|über)\s+(.+?)\s*$)",
        uR"((?i)^\s*(?:find|search|research)\s+(?:top\s+)?(\d+|[a-zA-ZäöüÄÖÜß]+)\s+(?:latest\s+)?(?:research\s+)?(?:papers|paper|studies|studien)\s+(?:for|on|about|zu|über)\s+(.+?)\s*$)",
        uR"((?i)^\s*(?:top|best|beste|mejores|meilleurs|migliori|melhores)\s+(\d+|[a-zA-ZäöüÄÖÜß]+)\s+(?:latest\s+|ultimos\s+|últimos\s+|ultime\s+)?(?:papers|paper|studies|studien|articulos|artículos|etudes|études|studi|trabalhos)\s+(?:de|of|d')?\s*(?:research|investigacion|investigación|recherche|ricerca|pesquisa)?\s*(?:for|on|about|zu|über|de|sur|sobre|di|su|em)\s+(.+?)\s*$)",
        uR"((?i)^\s*(?:top|best|beste|mejores|meilleurs|migliori|melhores)\s+(\d+|[a-zA-ZäöüÄÖÜß]+)\s+(?:latest\s+|ultimos\s+|últimos\s+|ultime\s+)?(?:research|investigacion|investigación|recherche|ricerca|pesquisa)?\s*(?:papers|paper|studies|studien|articulos|artículos|etudes|études|studi|trabalhos)\s+(?:for|on|about|zu|über|de|sur|sobre|di|su|em)\s+(.+?)\s*$)",
        uR"((?i)^\s*(?:top|best|beste|mejores|meilleurs|migliori|melhores)\s+(\d+|[a-zA-ZäöüÄÖÜß]+)\s+(?:latest\s+|ultimos\s+|últimos\s+|ultime\s+)?(?:research\s+|investigacion\s+|investigación\s+|recherche\s+|ricerca\s+|pesquisa\s+)?(?:papers|paper|studies|studien|articulos|artículos|etudes|études|studi|trabalhos)\s+(?:(?:for|on|about|zu|über|de|sur|sobre|di|su|em)(?![\p{L}\p{N}]))?\s*(.+?)\s*$)",
    });
    // The place group is optional in all but the last pattern, so a bare "weather" still matches.
    // The lookahead after an optional preposition protects place names: without it "weather
    // amsterdam" would lose its "a" and ask for "msterdam".
    std::vector<Regex> weather = utilityPatterns({
        uR"((?i)^\s*(?:weather|wetter|clima|meteo|météo|tempo|tiempo)(?:\s+data)?(?:\s+(?:in|for|für|en|à|de|em|su)\s+(.+?))?\s*$)",
        uR"((?i)^\s*(?:weather|wetterdaten|wetter|forecast|prognose|temperature|temperatur)\s*(?:(?:in|for|für|en|a|à|de|em|su)(?![\p{L}\p{N}]))?\s*(.+?)?\s*$)",
        // The weather asked about in other words, with or without a place: "is it going to rain in
        // Madrid tomorrow", "what will the weather be like in Oslo", "will it be sunny this
        // weekend", "how hot will it be in Cairo", "do I need an umbrella in London". Tried before
        // the bare "what is the weather", which would keep "going to be like" with the place.
        uR"((?i)^\s*(?:(?:and\s+|so\s+)?(?:what|how)\s+about\s+the\s+(?:weather|forecast)|what\s+will\s+the\s+weather\s+be(?:\s+like)?|what\s+is\s+the\s+(?:weather|forecast)\s+(?:going\s+to|gonna)\s+be(?:\s+like)?|what\s+is\s+the\s+(?:forecast|temperature)(?:\s+like)?|how\s+is\s+the\s+weather(?:\s+(?:looking|going\s+to\s+be))?|what\s+is\s+it\s+like\s+outside|how\s+(?:warm|cold|hot|windy)\s+(?:is\s+it|will\s+it\s+be|is\s+it\s+going\s+to\s+be)|(?:is|will)\s+it\s+(?:going\s+to\s+|gonna\s+)?(?:be\s+)?(?:rain(?:ing|y)?|snow(?:ing|y)?|sunny|cloudy|windy|stormy|foggy|freezing|hot|cold|warm)|(?:do|will|should)\s+i\s+need\s+(?:an?\s+)?(?:umbrella|raincoat|coat|jacket)|(?:is\s+there\s+(?:a|any)\s+|any\s+)?chance\s+of\s+(?:rain|snow))\s*(?:(?:in|for|at|over)(?![\p{L}\p{N}]))?\s*(.+?)?\s*[?.!]*\s*$)",
        uR"((?i)^\s*(?:wie\s+ist\s+das\s+wetter|what\s+is\s+the\s+weather\s+like|what\s+is\s+the\s+weather|como\s+esta\s+el\s+tiempo|comment\s+est\s+la\s+meteo|com'è\s+il\s+meteo)\s*(?:(?:in|for|für|en|a|à|de|em|su)(?![\p{L}\p{N}]))?\s*(.+?)?\s*$)",
        uR"((?i)^\s*(?:how\s+(?:warm|cold|hot)\s+is\s+it|is\s+it\s+raining|will\s+it\s+rain)\s*(?:in|for)\s+(.+?)\s*$)",
    });
    // Words for the present that may be caught along with a place. They are deleted from the
    // captured text only and play no part in whether a request counts as weather.
    Regex weatherNow{QStringLiteral(R"(\b(today|currently|right\s+now|now|heute|jetzt|gerade|ahora|aujourd'hui|aktuell|aktuelle|aktuelles)\b)"),
                     Regex::CaseInsensitive};
    Regex weatherPrepositions{QStringLiteral(R"(\b(?:in|for|für|fuer|en|a|à|de|em|su|im|ins|at)\b)"), Regex::CaseInsensitive};
    // Strips punctuation, hyphens and white space from both ends in one go, while those inside a
    // name, as in "baden-baden", stay.
    Regex locationEdges{QStringLiteral(R"(^[\.,:;!?\-\s]+|[\.,:;!?\-\s]+$)")};
    Regex commaSpaces{QStringLiteral(R"(\s*,\s*)")};
    // "time for lunch" names no place: "for" is no preposition of a place here. A word for "now"
    // may come before the place ("what time is it right now in Oslo", "... at the moment in Rome")
    // as after it.
    std::vector<Regex> time = utilityTimePatterns({
        QStringLiteral(R"((?i)^\s*(?:what\s+time\s+is\s+it|current\s+time|time\s+now)\s*(?:(?:%1)(?![\p{L}\p{N}]))?\s*(?:(?:in|at|for)(?![\p{L}\p{N}]))?\s*(.+?)?\s*[?]?\s*$)"),
        // "what's the time in Tokyo" (the apostrophe form is written "what is" before matching),
        // "tell me the local time in Lima", "do you know what time it is in Oslo".
        QStringLiteral(R"((?i)^\s*(?:(?:please\s+)?(?:what\s+is|tell\s+me|give\s+me|show\s+me|do\s+you\s+know)\s+(?:the\s+)?(?:current\s+|local\s+|exact\s+)?time|(?:do\s+you\s+know\s+)?what\s+time\s+it\s+is)(?:\s+(?:%1))?(?:\s+(?:in|at)\s+(.+?))?\s*[?.!]?\s*$)"),
    }, {
        uR"((?i)^\s*(?:(?:the\s+)?(?:current\s+|local\s+)?time|uhrzeit|zeit)\s+(?:in|at|en|a|à|de|em|su)\s+(.+?)\s*[?.!]?\s*$)",
        uR"((?i)^\s*(?:time)\s+(?!(?:for|für|fuer)(?![\p{L}\p{N}]))([a-zA-Z0-9äöüÄÖÜßà-ÿ'’\-\s,\.]+)\s*[?]?\s*$)",
        uR"((?i)^\s*(?:wie\s+spät\s+ist\s+es|wie\s+spaet\s+ist\s+es|uhrzeit|aktuelle\s+zeit|zeit\s+jetzt)\s*(?:(?:aktuell|gerade|jetzt)(?![\p{L}\p{N}]))?\s*(?:(?:in|für|fuer)(?![\p{L}\p{N}]))?\s*(.+?)?\s*[?]?\s*$)",
        uR"((?i)^\s*(?:que\s+hora\s+es|hora\s+actual)\s*(?:ahora(?![\p{L}\p{N}]))?\s*(?:en(?![\p{L}\p{N}]))?\s*(.+?)?\s*[?]?\s*$)",
        uR"((?i)^\s*(?:quelle\s+heure\s+est-il|heure\s+actuelle)\s*(?:maintenant(?![\p{L}\p{N}]))?\s*(?:(?:à|a|en)(?![\p{L}\p{N}]))?\s*(.+?)?\s*[?]?\s*$)",
        uR"((?i)^\s*(?:che\s+ora\s+è|ora\s+attuale)\s*(?:adesso(?![\p{L}\p{N}]))?\s*(?:(?:a|in)(?![\p{L}\p{N}]))?\s*(.+?)?\s*[?]?\s*$)",
        uR"((?i)^\s*(?:que\s+horas\s+são|hora\s+atual)\s*(?:agora(?![\p{L}\p{N}]))?\s*(?:em(?![\p{L}\p{N}]))?\s*(.+?)?\s*[?]?\s*$)",
    });
    // The group around the alternation makes both word boundaries apply to each alternative.
    // Without it the first \b would bind to the first phrase only and the last \b to the last one.
    Regex timeNow{QStringLiteral(R"(\b(?:)") + TimeAnswerService::nowWordsPattern() + QStringLiteral(R"()\b)"), Regex::CaseInsensitive};
    Regex timePrepositions{QStringLiteral(R"(\b(?:in|for|für|fuer|en|a|à|de|em|su|at|im|ins)\b)"), Regex::CaseInsensitive};
    // A number directly followed by a currency, such as "12,50 eur". It lets an amount count as a
    // currency question even when no conversion word is present.
    Regex currencyAmount{QStringLiteral(R"((?i)\b\d+(?:[.,]\d+)?\s*(?:usd|eur|gbp|jpy|cad|aud|chf|inr|dollars?|euros?|pounds?|yen)\b)")};
    std::vector<std::pair<Regex, QString>> spokenOperators;
    Regex numberWord{QStringLiteral(
        R"((?i)\b(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety|hundred|thousand|null|eins|ein|eine|zwei|drei|vier|fünf|funf|sechs|sieben|acht|neun|zehn|elf|zwölf|zwoelf|dreizehn|vierzehn|fünfzehn|funfzehn|sechzehn|siebzehn|achtzehn|neunzehn|zwanzig|dreißig|dreissig|vierzig|fünfzig|funfzig|sechzig|siebzig|achtzig|neunzig|hundert|tausend)\b)")};
    // Wants digits on both sides of a symbol, so spoken operators have to be rewritten first: "3
    // plus 4" matches only once it reads "3 + 4".
    Regex twoOperands{QStringLiteral(R"((?i)\d+(?:[.,]\d+)?\s*[\+\-\*x×/\^]\s*\d+(?:[.,]\d+)?)")};
    // A percentage written or said ("20%", "20 percent", "20 per cent"), or asked for ("what
    // percent of 80 is 20", "20 as a percentage of 80").
    Regex percentage{QStringLiteral(
        R"((?i)\d+(?:[.,]\d+)?\s*(?:%|percent\b|per\s+cent\b|prozent\b)|\b(?:what|which)\s+(?:percent(?:age)?|%)\s+of\s+\d|\bas\s+a\s+percentage\s+of\s+\d)")};
    Regex powerOrRoot{QStringLiteral(R"((?i)(\^|sqrt|wurzel|hoch|power))")};
    // Meant for the text before spoken operators are rewritten, as "plus" or "times" no longer
    // occur afterwards. It includes everyday words such as "of", so a match here is not enough to
    // call a text arithmetic.
    Regex operatorWord{QStringLiteral(
        R"((?i)\b(plus|minus|times|multiplied by|divided by|geteilt durch|durch|mal|x|hoch|power|sqrt|wurzel|percent|prozent|of|von)\b)")};
    // This is a set of characters, not of words: it admits the letters of the root and power words
    // in any order, so "super" passes as well. standaloneOperator therefore has to find a real
    // operator in the same text.
    Regex standalone{QStringLiteral(R"((?i)^[0-9\+\-\*x×/\^().,%sqrtwurzelpowerhoch]+$)")};
    Regex standaloneOperator{QStringLiteral(R"((?i)[+\-*x×/\^%]|sqrt|wurzel|power|hoch)")};
    // Used only as a yes or no test. The captures are not read, because utilityFinance keeps the
    // whole text as its topic.
    std::vector<Regex> finance = utilityPatterns({
        uR"((?i)^\s*(?:finance|financial|finanzen|finanz)\s+(?:related\s+)?(?:topics?|questions?|themen|fragen?)\s*$)",
        uR"((?i)^\s*(?:analytics|analytik|analyse|analysis)\s+(?:related\s+)?(?:topics?|questions?|themen|fragen?)\s*$)",
        uR"((?i)^\s*(?:finanzas|financeiras|financier|finanzas|finanze)\s+(?:related\s+)?(?:topics?|questions?|temas|preguntas|sujets|questions?)\s*$)",
        uR"((?i)^\s*(?:analitica|analítica|analytique|analisi)\s+(?:related\s+)?(?:topics?|questions?|temas|preguntas|sujets|questions?)\s*$)",
        uR"((?i)^\s*(?:finance|financial|finanzen|finanz|analytics|analytik|analyse|analysis)\s+(.+?)\s*$)",
        uR"((?i)^\s*(?:analysiere|analysier|analyze|analyse|analisar|analiza|analysieren)\s+(.+?)\s*$)",
        uR"((?i)^\s*(?:aktuelle|current|latest)\s+(?:trends?|entwicklung|performance)\s+(?:zu|for|for the|für|about|on)\s+(.+?)\s*$)",
    });
    // Very broad openings. "what is" alone fits questions that belong to the weather, time,
    // arithmetic and other readers, which is why the web reader has to run after them.
    std::vector<Regex> web = utilityPatterns({
        uR"((?i)^\s*(?:look\s*up|lookup|find\s+info\s+about|search\s+for)\s+(.+?)\s*$)",
        uR"((?i)^\s*(?:what\s+is|who\s+is|how\s+to)\s+(.+?)\s*$)",
    });

    UtilityPatterns()
    {
        // The order matters for "geteilt durch": it must be replaced before the plain "durch". "10
        // geteilt durch 2" then becomes "10 / 2" once spaces are collapsed, while the other order
        // would leave "10 geteilt / 2".
        const std::pair<const char*, const char*> operators[] = {
            {R"((?i)\bmultiplied by\b)", " * "}, {R"((?i)\bgeteilt durch\b)", " / "}, {R"((?i)\bdivided by\b)", " / "},
            {R"((?i)\bplus\b)", " + "},          {R"((?i)\bminus\b)", " - "},          {R"((?i)\btimes\b)", " * "},
            {R"((?i)\bmal\b)", " * "},           {R"((?i)\bdurch\b)", " / "},
        };
        for (const auto& [pattern, replacement] : operators)
            spokenOperators.emplace_back(Regex(QString::fromLatin1(pattern)), QString::fromLatin1(replacement));
    }
};

// The table is built on the first call, and the language makes that initialisation safe when
// several threads arrive at once. Later calls share the same const instance, so no request pays
// for compiling patterns again.
const UtilityPatterns& utilityPatternTable()
{
    static const UtilityPatterns instance;
    return instance;
}

// Every intent of this router is built here, which is what gives them all the panel output mode.
ResearchIntent utilityIntent(const QString& topic, int limit, ResearchSource source, ResearchIntentKind kind)
{
    return ResearchIntent{topic, limit, source, kind, ResearchIntentOutputMode::panel};
}

// An optional group that took no part in the match reads as an empty string. That is how a request
// without a place reaches the callers' default topics.
QString utilityGroup(const RegexMatch& match, int index)
{
    return match.hasGroup(index) ? match.captured(index) : QString();
}

// Tidies commas and spaces, then turns a spoken "country city" pair around: "germany berlin"
// becomes "berlin, germany". A text that already has a comma is taken as ordered and returned as
// it is. The country list is compared exactly, so the input must be in lower case.
QString utilityNormalizedLocation(const QString& location)
{
    const UtilityPatterns& p = utilityPatternTable();
    QString text = TextTools::trimmed(p.spaces.replace(p.commaSpaces.replace(location, QStringLiteral(", ")), QStringLiteral(" ")));
    if (text.isEmpty() || text.contains(QLatin1Char(',')))
        return text;
    const QStringList words = text.split(QLatin1Char(' '));
    static const QStringList countries = {QStringLiteral("lithuania"), QStringLiteral("litauen"), QStringLiteral("germany"),
                                          QStringLiteral("deutschland"), QStringLiteral("austria"), QStringLiteral("österreich"),
                                          QStringLiteral("osterreich"), QStringLiteral("switzerland"), QStringLiteral("schweiz"),
                                          QStringLiteral("france"), QStringLiteral("spanien"), QStringLiteral("spain"),
                                          QStringLiteral("italy"), QStringLiteral("italien"), QStringLiteral("russia"),
                                          QStringLiteral("russland")};
    // Only a pair with exactly one country, in first place, is swapped. "germany france" and names
    // of three or more words stay untouched, since nothing here tells where the city begins.
    if (words.size() == 2 && countries.contains(words[0]) && !countries.contains(words[1]))
        return words[1] + QStringLiteral(", ") + words[0];
    return text;
}

// Reduces a captured phrase to the bare place, and may return an empty string, which the callers
// read as no place given. Words are removed wherever they stand, not just at the start: "rome in
// italy" becomes "rome italy".
QString utilitySanitizedLocation(QString location, const Regex& nowWords, const Regex& prepositions, bool withComma)
{
    const UtilityPatterns& p = utilityPatternTable();
    location = TextTools::trimmed(location);
    location = nowWords.replace(location, QStringLiteral(" "));
    location = prepositions.replace(location, QStringLiteral(" "));
    // The edges are cleaned after the words are removed, because a removal can expose punctuation.
    // "today, in oslo?" is first left with a leading comma and only this step brings it down to
    // "oslo".
    location = p.locationEdges.replace(location, QString());
    if (withComma)
        location = p.commaSpaces.replace(location, QStringLiteral(", "));
    return TextTools::trimmed(p.spaces.replace(location, QStringLiteral(" ")));
}

// Known kinds of place and phrases such as "near me" are looked for anywhere in the text; the
// patterns after them need "nearest" at the start or right after "find".
std::optional<ResearchIntent> utilityPlaces(const QString& text)
{
    if (utilityContainsWord(text, {"nearest cinema", "nearest movie theater", "nearest theatre", "nearest coffee", "nearest pharmacy",
                                   "nearest hotel", "near me", "in der nähe", "in meiner nähe"})) {
        // The topic stays a whole phrase minus the fillers: "find me the nearest coffee please"
        // becomes "the nearest coffee". Fillers are removed as plain substrings, so a short entry
        // added here could cut into other words.
        QString topic = text;
        for (const char* filler : {"i want to watch", "find me", "please"})
            topic.remove(QString::fromUtf8(filler));
        topic = TextTools::trimmed(topic);
        return utilityIntent(topic.isEmpty() ? QStringLiteral("nearest places") : topic, 5, ResearchSource::places,
                             ResearchIntentKind::lookup);
    }
    // The captured word gets its lead back, so "find nearest bakery" gives the topic "nearest
    // bakery".
    for (const Regex& regex : utilityPatternTable().nearest) {
        if (const auto match = regex.firstMatch(text)) {
            const QString place = TextTools::trimmed(utilityGroup(*match, 1));
            if (!place.isEmpty())
                return utilityIntent(QStringLiteral("nearest ") + place, 5, ResearchSource::places, ResearchIntentKind::lookup);
        }
    }
    return std::nullopt;
}

// Decides between general headlines and news on a topic. A match whose topic turns out empty does
// not end the search: the next pattern gets its turn, and after the last one the text goes on to
// the other readers.
std::optional<ResearchIntent> utilityNews(const QString& prepared)
{
    const UtilityPatterns& p = utilityPatternTable();
    const QString text = TextTools::trimmed(p.spaces.replace(prepared, QStringLiteral(" ")));
    if (!p.newsWord.matches(text))
        return std::nullopt;
    if (utilityAnyMatches(p.headlines, text))
        return utilityIntent(QStringLiteral("top stories"), 5, ResearchSource::news, ResearchIntentKind::answer);
    for (const Regex& regex : p.newsTopic) {
        const auto match = regex.firstMatch(text);
        if (!match)
            continue;
        // Edge signs go first, so that a preposition hidden behind them stands at the start, where
        // newsLeadWord is anchored.
        QString topic = p.newsEdges.replace(TextTools::trimmed(utilityGroup(*match, 1)), QString());
        topic = TextTools::trimmed(p.spaces.replace(p.newsLeadWord.replace(topic, QString()), QStringLiteral(" ")));
        // A word for the present is no topic. "news about today" matches with the topic "today",
        // which is cleared here, so no news intent comes of it. Only a topic that consists of
        // nothing else is dropped.
        static const QStringList nowWords = {QStringLiteral("today"), QStringLiteral("heute"), QStringLiteral("hoy"),
                                             QStringLiteral("jetzt"), QStringLiteral("ahora"), QStringLiteral("now")};
        if (nowWords.contains(topic.toLower()))
            topic.clear();
        if (!topic.isEmpty())
            return utilityIntent(topic, 5, ResearchSource::news, ResearchIntentKind::answer);
    }
    return std::nullopt;
}

// Turns the count of a papers request into a limit from 1 to 10. An empty or unknown word gives 5,
// and so does a number too large for an int, since toInt fails on it and the word table does not
// hold it.
int utilityPaperLimit(const QString& word)
{
    if (word.isEmpty())
        return 5;
    bool isNumber = false;
    int value = word.toInt(&isNumber);
    if (!isNumber) {
        static const QHash<QString, int> words = {
            {QStringLiteral("one"), 1},   {QStringLiteral("two"), 2},    {QStringLiteral("three"), 3},  {QStringLiteral("four"), 4},
            {QStringLiteral("five"), 5},  {QStringLiteral("six"), 6},    {QStringLiteral("seven"), 7},  {QStringLiteral("eight"), 8},
            {QStringLiteral("nine"), 9},  {QStringLiteral("ten"), 10},   {QStringLiteral("eins"), 1},   {QStringLiteral("zwei"), 2},
            {QStringLiteral("drei"), 3},  {QStringLiteral("vier"), 4},   {QStringLiteral("fünf"), 5},   {QStringLiteral("funf"), 5},
            {QStringLiteral("sechs"), 6}, {QStringLiteral("sieben"), 7}, {QStringLiteral("acht"), 8},   {QStringLiteral("neun"), 9},
            {QStringLiteral("zehn"), 10}, {QStringLiteral("uno"), 1},    {QStringLiteral("dos"), 2},    {QStringLiteral("tres"), 3},
            {QStringLiteral("cuatro"), 4}, {QStringLiteral("cinco"), 5}, {QStringLiteral("siete"), 7},  {QStringLiteral("ocho"), 8},
            {QStringLiteral("nueve"), 9}, {QStringLiteral("diez"), 10},  {QStringLiteral("un"), 1},     {QStringLiteral("deux"), 2},
            {QStringLiteral("trois"), 3}, {QStringLiteral("quatre"), 4}, {QStringLiteral("cinq"), 5},   {QStringLiteral("sept"), 7},
            {QStringLiteral("huit"), 8},  {QStringLiteral("neuf"), 9},   {QStringLiteral("um"), 1},     {QStringLiteral("três"), 3},
            {QStringLiteral("oito"), 8},  {QStringLiteral("nove"), 9},   {QStringLiteral("dez"), 10},   {QStringLiteral("due"), 2},
            {QStringLiteral("tre"), 3},   {QStringLiteral("quattro"), 4}, {QStringLiteral("sette"), 7}, {QStringLiteral("otto"), 8},
            {QStringLiteral("dieci"), 10},
        };
        value = words.value(word.toLower(), 5);
    }
    // The table ends at ten, so the clamp is for written digits: "25" becomes 10 and "0" becomes
    // 1.
    return std::clamp(value, 1, 10);
}

// "top three papers on sleep" yields the topic "sleep" with a limit of 3. A pattern counts only
// when both groups took part and the topic is not blank; otherwise the next one is tried.
std::optional<ResearchIntent> utilityPapers(const QString& text)
{
    for (const Regex& regex : utilityPatternTable().papers) {
        const auto match = regex.firstMatch(text);
        if (!match || !match->hasGroup(1) || !match->hasGroup(2))
            continue;
        const QString topic = TextTools::trimmed(match->captured(2));
        if (topic.isEmpty())
            continue;
        return utilityIntent(topic, utilityPaperLimit(TextTools::trimmed(match->captured(1))), ResearchSource::papers,
                             ResearchIntentKind::lookup);
    }
    return std::nullopt;
}

// The first matching pattern settles the request, even when no place is left after cleaning; the
// topic is then "weather today". With a place it starts with "weather in ", a lead that
// withWordingAsWritten recognises by its exact text.
std::optional<ResearchIntent> utilityWeather(const QString& text)
{
    const UtilityPatterns& p = utilityPatternTable();
    for (const Regex& regex : p.weather) {
        const auto match = regex.firstMatch(text);
        if (!match)
            continue;
        // "tomorrow", "this weekend", "in March": the time of the forecast, never the place.
        QString location = utilitySanitizedLocation(WeatherAnswerService::withoutForecastTimes(utilityGroup(*match, 1)), p.weatherNow,
                                                    p.weatherPrepositions, true);
        // Words the loose patterns capture although they name no place: "weather forecast"
        // captures "forecast" and ends as "weather today". The comparison is with the whole
        // remaining text, so a place name that merely contains one of them is kept.
        static const QStringList empties = {QStringLiteral("data"),        QStringLiteral("daten"),      QStringLiteral("forecast"),
                                            QStringLiteral("prognose"),    QStringLiteral("temperature"), QStringLiteral("temperatur"),
                                            QStringLiteral("rain"),        QStringLiteral("raining"),    QStringLiteral("like"),
                                            QStringLiteral("here"),        QStringLiteral("there"),      QStringLiteral("outside"),
                                            QStringLiteral("out")};
        location = empties.contains(location) ? QString() : utilityNormalizedLocation(location);
        return utilityIntent(location.isEmpty() ? QStringLiteral("weather today") : QStringLiteral("weather in ") + location, 5,
                             ResearchSource::web, ResearchIntentKind::answer);
    }
    return std::nullopt;
}

// Tries the date first, then the clock patterns. Without the date step, "what is the date" would
// run on to the web reader, whose "what is" pattern takes it with the topic "the date".
std::optional<ResearchIntent> utilityTime(const QString& text)
{
    const UtilityPatterns& p = utilityPatternTable();
    // Today's date is the clock's answer too: "what's the date", "what day is it".
    if (const std::optional<TimeAnswerService::DateQuestion> date = TimeAnswerService::parseDateQuestion(text)) {
        // The parsed place skips the clean-up of "now" words and prepositions that clock matches
        // get below; only commas, spaces and the order of country and city are settled.
        const QString location = date->place ? utilityNormalizedLocation(*date->place) : QString();
        return utilityIntent(location.isEmpty() ? QStringLiteral("today's date") : QStringLiteral("today's date in ") + location, 5,
                             ResearchSource::web, ResearchIntentKind::answer);
    }
    for (const Regex& regex : p.time) {
        const auto match = regex.firstMatch(text);
        if (!match)
            continue;
        // The order of the two steps matters: the swap of country and city works on exactly two
        // words, so leftover prepositions and words for "now" have to be gone before it looks.
        const QString location =
            utilityNormalizedLocation(utilitySanitizedLocation(utilityGroup(*match, 1), p.timeNow, p.timePrepositions, false));
        return utilityIntent(location.isEmpty() ? QStringLiteral("current local time") : QStringLiteral("current time in ") + location, 5,
                             ResearchSource::web, ResearchIntentKind::answer);
    }
    return std::nullopt;
}

// Needs a currency word plus either a sign of conversion or an amount. "100 usd to eur" and "20
// euros" both qualify, while "what is the euro" has neither and goes on to the later readers. The
// whole text becomes the topic, so the amount and both currencies stay in it.
std::optional<ResearchIntent> utilityCurrency(const QString& text)
{
    if (!utilityContainsWord(text, {"usd", "eur", "gbp", "jpy", "cad", "aud", "chf", "inr", "dollar", "dollars", "dolar", "dolares",
                                    "dólares", "euro", "euros", "pound", "pounds", "yen"}))
        return std::nullopt;
    const bool conversion = utilityContainsWord(
        text, {"worth in", "in euro", "in eur", "in usd", "to euro", "to eur", "to usd", "convert", "conversion", "exchange rate", "wechselkurs",
               "umrechnen", "wert in", "kurs", "cuanto vale", "cuánto vale", "en euro", "en eur", "a euro", "a eur", "combien vaut",
               "convertir", "taux de change", "quanto vale", "em euro", "cambio", "taxa de cambio", "taxa de câmbio"});
    if (!conversion && !utilityPatternTable().currencyAmount.matches(text))
        return std::nullopt;
    return utilityIntent(text, 5, ResearchSource::web, ResearchIntentKind::answer);
}

// Rewrites spoken operators as symbols, then asks three things: whether the gate accepts the
// expression, whether it looks like arithmetic, and whether the wording around it supports that.
// The gate alone never suffices, and neither does the wording.
std::optional<ResearchIntent> utilityMath(const QString& text, const UtilityIntentRouter::MathGate& shouldRouteAsMath)
{
    const UtilityPatterns& p = utilityPatternTable();
    QString expression = text;
    for (const auto& [regex, replacement] : p.spokenOperators)
        expression = regex.replace(expression, replacement);
    expression = TextTools::trimmed(p.spaces.replace(expression, QStringLiteral(" ")));

    // An empty gate means that nothing routes as arithmetic. Testing it first matters, since
    // calling an empty std::function throws.
    const bool routes = shouldRouteAsMath && shouldRouteAsMath(expression);
    // Checked against the text rather than the expression. "what's 12/4" counts too, because parse
    // has already written it as "what is 12/4".
    const bool prefixed = utilityStartsWithAny(text, {"what is ", "calculate ", "compute ", "math ", "mathe ", "rechne ", "berechne ",
                                                      "wie viel ist ", "wieviel ist ", "cuanto es ", "cuánto es ", "calcula ",
                                                      "combien font ", "quanto fa ", "quanto e ", "quanto é "});
    const bool numberWord = p.numberWord.matches(expression);
    const bool arithmetic = p.twoOperands.matches(expression) || p.percentage.matches(expression) || p.powerOrRoot.matches(expression);
    bool isMath = false;
    // A percentage is an operation of its own: "take 10% off 250" needs no other operator word.
    if (p.operatorWord.matches(text) || p.percentage.matches(text)) {
        // With an operator word or a percentage, spelled numbers are enough: "two plus two"
        // becomes "two + two", which has no digits for twoOperands but does have number words.
        // "history of rome" gets into this branch through "of" and fails here, having neither
        // numbers nor an operation.
        isMath = routes && (arithmetic || numberWord);
    } else {
        // With symbols only, the text must open like a calculation or consist of nothing else. "12
        // / 4" is compacted to "12/4" and can pass, while "meet 12/4 at noon" has two operands but
        // neither a calculating prefix nor a purely arithmetic text.
        const QString compact = p.spaces.replace(expression, QString());
        const bool standalone = !compact.isEmpty() && p.standalone.matches(compact) && p.standaloneOperator.matches(compact);
        isMath = routes && arithmetic && (prefixed || standalone);
    }
    if (!isMath)
        return std::nullopt;
    // The question is kept with its numbers as the answer reads them ("seventeen * twenty three"
    // is asked and shown as "17 * 23").
    return utilityIntent(MathAnswerService::shared().replaceSpelledNumbers(expression), 3, ResearchSource::web, ResearchIntentKind::answer);
}

// Runs after the currency reader, and the two overlap on "kurs": "euro kurs" has already been
// taken there as an exchange rate, whereas "kurs" without a currency word arrives here and counts
// as finance.
std::optional<ResearchIntent> utilityFinance(const QString& text)
{
    // These words are too common to decide anything alone. "current" or "live" counts only next to
    // a word for shares or one of the listed coins.
    const bool quoteWord = utilityContainsWord(text, {"price", "preis", "kurs", "quote", "wert", "value", "current", "aktuell", "live"});
    // Any one of the alternatives is enough. The last is the loosest and so needs two signs, a
    // market word and either a word of analysis or a question mark: "is the market open?" passes
    // it, but not without the mark, which parse leaves in the text.
    const bool finance =
        (quoteWord && utilityContainsWord(text, {"stock", "stocks", "share", "shares", "aktie", "aktien"}))
        || utilityContainsWord(text, {"stock price", "stocks price", "share price", "shares price", "stock quote", "ticker", "aktienkurs",
                                      "aktie kurs", "kurs"})
        || (quoteWord && utilityContainsWord(text, {"bitcoin", "btc", "ethereum", "eth", "solana", "sol"}))
        || utilityAnyMatches(utilityPatternTable().finance, text)
        // A listed company with a word of the market: "how's Nvidia doing", "what's Microsoft
        // trading at", "how is Tesla stock".
        || FinanceQuoteService::parseCompanyMarketQuestion(text).has_value()
        || (utilityContainsWord(text, {"stock", "stocks", "aktie", "aktien", "börse", "boerse", "market", "markets", "crypto", "bitcoin",
                                       "ethereum", "price", "kurs", "trend", "trends", "valuation", "earnings", "finance", "finanzen",
                                       "analytics", "analyse", "analytik"})
            && (utilityContainsWord(text, {"analyze", "analyse", "analysiere", "analiza", "analisar", "outlook", "forecast", "prognose",
                                           "bewerte", "bewertung", "insight", "insights", "questions", "fragen"})
                || text.contains(QLatin1Char('?'))));
    if (!finance)
        return std::nullopt;
    return utilityIntent(text, 5, ResearchSource::web, ResearchIntentKind::answer);
}

// Catches what the earlier readers left and keeps only what follows the opening words: "how to tie
// a knot" gives "tie a knot". Placed earlier, it would take "what is the weather" as a lookup of
// "the weather".
std::optional<ResearchIntent> utilityWeb(const QString& text)
{
    for (const Regex& regex : utilityPatternTable().web) {
        if (const auto match = regex.firstMatch(text)) {
            const QString topic = TextTools::trimmed(utilityGroup(*match, 1));
            if (!topic.isEmpty())
                return utilityIntent(topic, 5, ResearchSource::web, ResearchIntentKind::lookup);
        }
    }
    return std::nullopt;
}

}  // namespace

// The default gate fetches the shared arithmetic service on each call, so constructing a router
// does not touch that service.
UtilityIntentRouter::UtilityIntentRouter()
    : UtilityIntentRouter([](const QString& expression) { return MathAnswerService::shared().shouldRouteAsMath(expression); })
{
}

// The gate is the one part of the routing that can be replaced. Passing an empty one switches the
// arithmetic reader off and leaves the others as they are.
UtilityIntentRouter::UtilityIntentRouter(MathGate shouldRouteAsMath) : shouldRouteAsMath_(std::move(shouldRouteAsMath)) {}

// One instance serves the process, created on first use. parse is const and the router's only
// member is the gate, so calls leave no state behind for one another.
const UtilityIntentRouter& UtilityIntentRouter::shared()
{
    static const UtilityIntentRouter instance;
    return instance;
}

namespace {

// The router reads lower-cased text; the topic is given back in the user's wording ("Apple stock
// price", "weather in Berlin", "current time in New York"), word by word from the input.
QString placeAsWritten(const QString& place, const QString& input)
{
    // A word is a run of letters, digits and apostrophes. Commas, hyphens and spaces separate
    // words, so the punctuation the router put into a topic is never replaced.
    static const Regex word(QStringLiteral(R"([\p{L}\p{N}'’]+)"));
    QHash<QString, QString> written;
    for (const RegexMatch& match : word.allMatches(input)) {
        const QString original = match.captured(0);
        // A word written in two ways keeps its last spelling, as insert replaces the earlier
        // entry. With "apple or Apple" in the input, both places in the topic would read "Apple".
        written.insert(original.toLower(), original);
    }
    QString out = place;
    const QList<RegexMatch> words = word.allMatches(place);
    // The offsets were taken before the first replacement. Going from the last word back, together
    // with the equal length demanded below, keeps the remaining ones valid.
    for (auto it = words.crbegin(); it != words.crend(); ++it) {
        const QString lowered = it->captured(0);
        const QString original = written.value(lowered);
        // A word the user did not write, such as one the router added, has no entry and stays as
        // it is. So does a word whose length changed in lower-casing.
        if (!original.isEmpty() && original.size() == lowered.size())
            out.replace(it->start(), it->length(), original);
    }
    return out;
}

// The lead words of a weather or time topic are the router's own and stay as they are; an
// arithmetic expression is the router's rewriting and is left alone too.
ResearchIntent withWordingAsWritten(ResearchIntent intent, const QString& input, bool expression)
{
    if (expression)
        return intent;
    // Only the part after the lead is restored. For the input "Weather in BERLIN" the topic
    // becomes "weather in BERLIN", with the lead unchanged. These texts must stay equal to the
    // ones utilityWeather and utilityTime put in front of a place.
    for (const QString& lead : {QStringLiteral("weather in "), QStringLiteral("current time in "), QStringLiteral("today's date in ")}) {
        if (intent.topic.startsWith(lead)) {
            intent.topic = lead + placeAsWritten(intent.topic.mid(lead.size()), input);
            return intent;
        }
    }
    // These defaults contain words the user may have typed with capitals. Without this return the
    // input "Weather" would turn "weather today" into "Weather today".
    if (intent.topic == QLatin1String("weather today") || intent.topic == QLatin1String("current local time")
        || intent.topic == QLatin1String("today's date"))
        return intent;
    intent.topic = placeAsWritten(intent.topic, input);
    return intent;
}

}  // namespace

// Works on a tidied copy and keeps the input itself for the capitals at the end. Blank input and
// text that no reader takes both give a result without an intent.
UtilityIntentRouterResult UtilityIntentRouter::parse(const QString& input) const
{
    const UtilityPatterns& p = utilityPatternTable();
    QString text = TextTools::trimmed(input.toLower());
    // Has to come before the readers: the weather, time and web patterns, as well as the prefixes
    // in utilityMath, know only the written-out "what is".
    text = p.whats.replace(p.whatIs.replace(text, QStringLiteral("what is")), QStringLiteral("what is"));
    // Runs of white space, line breaks included, become one space. The phrase lists and prefixes
    // contain single spaces and would miss a text with wider gaps.
    text = p.spaces.replace(text, QStringLiteral(" "));
    if (text.isEmpty())
        return {};
    using Reader = std::function<std::optional<ResearchIntent>(const QString&)>;
    // The order is part of the routing, because several readers can accept the same text. Currency
    // comes before finance for the words they share, and the web reader stands last because its
    // openings fit almost any question.
    const Reader readers[] = {
        &utilityPlaces,  &utilityNews,     &utilityPapers, &utilityWeather, &utilityTime, &utilityCurrency,
        [this](const QString& t) { return utilityMath(t, shouldRouteAsMath_); }, &utilityFinance, &utilityWeb,
    };
    // The position of the arithmetic reader in the row above, counted from zero. It has to change
    // along with the row: a wrong value would rewrite words in an expression and leave another
    // reader's topic in lower case.
    constexpr std::size_t kMathReader = 6;
    for (std::size_t i = 0; i < std::size(readers); ++i) {
        if (std::optional<ResearchIntent> intent = readers[i](text))
            return UtilityIntentRouterResult{withWordingAsWritten(std::move(*intent), input, i == kMathReader)};
    }
    return {};
}

}  // namespace ploxen
