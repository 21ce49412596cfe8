/*
 * Turns normalised text into a research intent by running a fixed ladder of rungs, where the first
 * one to yield a value ends the search. Rungs match ordered regex lists, clean the captured topic
 * and clamp any spoken count; a rung that gives up simply passes the text to the next. The utility
 * parser is consulted in three places: to reread the previous question, to look for news, and as a
 * rung of its own. Access to the last exchange, the utility parser and the user's name goes
 * through the injected operations, so the order of the rungs and those functions together decide
 * the outcome.
 */
#include "research/ResearchIntentDetector.h"

#include "research/ResearchConversationContext.h"
#include "research/UtilityIntentRouter.h"
#include "research/WeatherAnswerService.h"

#include "dictation/completion/UserPerceivedCharacters.h"
#include "platform/Log.h"
#include "platform/SystemUserName.h"
#include "text/Diacritics.h"

#include <QStringList>


#include <algorithm>
#include <limits>

namespace ploxen {

namespace {

// Used when no count was spoken or the count token cannot be read as a number.
constexpr int kDefaultLimit = 5;
// Together with the maximum, this bounds each count that was read from the text: 0 becomes 1 and
// 25 becomes 10.
constexpr int kMinLimit = 1;
constexpr int kMaxLimit = 10;

const QString kTag = QStringLiteral("[ResearchIntentDetector]");
const QString kLadderEmoji = QStringLiteral("🔎");

const Regex& whitespaceRuns()
{
    static const Regex regex(QStringLiteral(R"(\s+)"));
    return regex;
}

QString collapsedWhitespace(const QString& text)
{
    return whitespaceRuns().replace(text, QStringLiteral(" "));
}

// A whole decimal integer with an optional sign and nothing else around it. Digit strings beyond
// the 64-bit range saturate, so "a very large number" still reads as one.
std::optional<qint64> wholeInteger(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Rejects empty text as well as a lone sign, which would otherwise read as zero.
    if (i == text.size())
        return std::nullopt;
    // Below this ceiling, multiplying by ten and adding a digit cannot overflow. Once the value
    // reaches it, further digits no longer change the number but are still checked, so a long
    // digit string with a letter at its end is rejected. The saturated value stays within range
    // when negated, too.
    constexpr qint64 kCeiling = std::numeric_limits<qint64>::max() / 10 - 9;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        if (value < kCeiling)
            value = value * 10 + (c.unicode() - u'0');
    }
    return negative ? -value : value;
}

// Clamps in 64 bits before narrowing, so a saturated digit string becomes 10 instead of wrapping
// into some arbitrary int.
int clampedLimit(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, kMinLimit, kMaxLimit));
}

// The log lines here carry this length in place of the topic, which comes from what the user said.
int topicChars(const QString& topic)
{
    return UserPerceivedCharacters::count(topic);
}

// Case and diacritics folded away, for comparisons that ignore both.
QString researchIntentDetectorFolded(const QString& text)
{
    return withoutDiacritics(text).toCaseFolded();
}

// A group that took no part in the match reads as an empty string, so callers handle a missing
// count or topic the same way as a blank one.
QString group(const RegexMatch& match, int n)
{
    return match.hasGroup(n) ? match.captured(n) : QString();
}

// The defaults describe a plain lookup shown in the panel; rungs that answer, explain or write an
// article override them. The values are passed on by position, so their order has to follow that
// of ResearchIntent.
ResearchIntent makeIntent(QString topic, int limit, ResearchSource source,
                          ResearchIntentKind kind = ResearchIntentKind::lookup,
                          ResearchIntentOutputMode mode = ResearchIntentOutputMode::panel)
{
    return ResearchIntent{std::move(topic), limit, source, kind, mode};
}

// The order of the list decides, not the position in the text: an earlier pattern wins even if a
// later one would match nearer the start. Specific patterns therefore belong before loose ones.
std::optional<RegexMatch> firstMatchIn(const std::vector<Regex>& patterns, const QString& text)
{
    for (const Regex& pattern : patterns) {
        if (auto match = pattern.firstMatch(text))
            return match;
    }
    return std::nullopt;
}

bool anyMatches(const std::vector<Regex>& patterns, const QString& text)
{
    return std::any_of(patterns.begin(), patterns.end(), [&](const Regex& p) { return p.matches(text); });
}

}  // namespace

// MARK: - Number words

namespace NumberWordParser {

// Built once on first use and only read afterwards. Keys are matched exactly, so a caller has to
// lower-case a word before looking it up, and a new row needs every inflected form spelled out.
const QHash<QString, int>& mapping()
{
    static const QHash<QString, int> words = [] {
        const struct {
            int value;
            const char16_t* keys;  // separated by spaces
        } rows[] = {
            {1, u"one first erst erste erster erstes won eins"},
            {2, u"two second zweit zweite zweiter zweites to too tu zwei"},
            {3, u"three third dritt dritte dritter drittes drei"},
            {4, u"four fourth vier"},
            {5, u"five fifth fünf funf"},
            {6, u"six sechs"},
            {7, u"seven sieben"},
            {8, u"eight acht"},
            {9, u"nine neun"},
            {10, u"ten zehn"},
        };
        QHash<QString, int> out;
        for (const auto& row : rows) {
            for (const QString& key : QString::fromUtf16(row.keys).split(QLatin1Char(' ')))
                out.insert(key, row.value);
        }
        return out;
    }();
    return words;
}

std::optional<int> parseOneBasedIndex(const QString& text)
{
    QString rest = text.trimmed().toLower();
    // Points and commas are dropped everywhere, not just at the end, so "third," gives 3 and
    // "1.000" gives 1000.
    rest.remove(QLatin1Char('.'));
    rest.remove(QLatin1Char(','));
    if (rest.isEmpty())
        return std::nullopt;
    // Digits are tried before words. A whole number of zero or below ends the search here, and a
    // value beyond the int range is capped before the cast.
    if (const auto value = wholeInteger(rest)) {
        if (*value > 0)
            return static_cast<int>(std::min<qint64>(*value, std::numeric_limits<int>::max()));
        return std::nullopt;
    }
    const auto it = mapping().constFind(rest);
    if (it != mapping().constEnd())
        return *it;
    return std::nullopt;
}

std::optional<int> parseFirstNumber(const QString& text)
{
    // Anything but these letters, digits and whitespace becomes a space, so "open #2, please"
    // yields the piece "2". The umlauts are listed to keep words such as "fünf" in one piece. A
    // comma splits here: "1,5" gives 1, whereas parseOneBasedIndex alone reads it as 15.
    static const Regex nonWordCharacters(QStringLiteral(R"([^a-z0-9äöüß\s])"));
    const QString spaced = nonWordCharacters.replace(text.toLower(), QStringLiteral(" "));
    const QStringList pieces = collapsedWhitespace(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (const auto number = parseOneBasedIndex(piece))
            return number;
    }
    return std::nullopt;
}

}  // namespace NumberWordParser

// MARK: - Construction

ResearchIntentDetector::Operations ResearchIntentDetector::Operations::live()
{
    Operations operations;
    // A research request is carried out before a reminder, a timer or a note of the same words, so
    // an open follow-up rung would take "and remind me to call Sam at five" said within five minutes
    // of an answer for a question. Only a place said after a place-bound quick answer is read
    // against the last exchange (parsePlaceFollowUp); a general follow-up question goes to the
    // general answer, whose prompt carries the recent exchanges.
    operations.hasConversationContext = [] { return false; };
    // Hands out only the question of the newest exchange. No value means there is nothing to
    // follow up on, and parsePlaceFollowUp then gives up.
    operations.latestQuestion = []() -> std::optional<QString> {
        if (const auto latest = ResearchConversationContext::shared().get())
            return latest->first;
        return std::nullopt;
    };
    operations.parseUtilityRequest = [](const QString& text) { return UtilityIntentRouter::shared().parse(text); };
    operations.userFullName = [] { return systemUserFullName(); };
    return operations;
}

ResearchIntentDetector::ResearchIntentDetector() : ResearchIntentDetector(Operations::live()) {}

// Any of the functions may be left empty. Each is tested before it is called, and an empty one
// merely switches off the step that needs it.
ResearchIntentDetector::ResearchIntentDetector(Operations operations) : operations_(std::move(operations))
{
    // Warm the shared pattern lists so the first parse does not pay for compiling them.
    patterns();
}

ResearchIntentDetector& ResearchIntentDetector::shared()
{
    // Constructed on first use; the language guarantees that concurrent first calls build it only
    // once.
    static ResearchIntentDetector detector;
    return detector;
}

// MARK: - Text functions

QString ResearchIntentDetector::normalizeForParsing(const QString& text)
{
    // Gives the rungs one spelling to match: What's “entropy” becomes what is "entropy". The word
    // boundaries keep longer words that merely contain "whats" unchanged.
    static const Regex whatApostropheS(QStringLiteral(R"((?i)\bwhat's\b)"));
    static const Regex whats(QStringLiteral(R"((?i)\bwhats\b)"));
    static const Regex typographicQuotes(QStringLiteral(R"([\u201C\u201D\u201E\u201F])"));
    QString out = text.trimmed();
    out = whatApostropheS.replace(out, QStringLiteral("what is"));
    out = whats.replace(out, QStringLiteral("what is"));
    out = typographicQuotes.replace(out, QStringLiteral("\""));
    return collapsedWhitespace(out);
}

// Brings a captured topic into its final form: single spaces, no punctuation at the edges, and the
// user's own name in place of "my name". The result may be empty, for instance when the capture
// was only "?!", so callers have to test it before building an intent.
QString ResearchIntentDetector::cleanTopic(const QString& text) const
{
    static const Regex bakeABread(QStringLiteral(R"((?i)\bbake\s+a\s+bread\b)"));
    static const Regex edgePunctuation(QStringLiteral(R"(^[\.,:;!?\-\s]+|[\.,:;!?\-\s]+$)"));
    QString out = collapsedWhitespace(text.trimmed());
    out = bakeABread.replace(out, QStringLiteral("bake bread"));
    // Compared without its edge punctuation: dictation ends "research my name." with a full stop.
    if (researchIntentDetectorFolded(edgePunctuation.replace(out, QString())) == QLatin1String("my name") && operations_.userFullName) {
        // If the system knows no name, the topic stays "my name" rather than becoming empty.
        const QString name = operations_.userFullName().trimmed();
        if (!name.isEmpty())
            out = name;
    }
    return edgePunctuation.replace(out, QString());
}

std::optional<QString> ResearchIntentDetector::extractStructuredArticleTopic(const QString& text) const
{
    // Cuts from the "research summary:" label to the end, so "Dune research summary: a novel"
    // leaves "Dune". The dot does not cross line breaks, so the whitespace has to be collapsed
    // before this is applied.
    static const Regex trailingSummary(QStringLiteral(R"((?i)\bresearch\s+summary\s*:.*$)"));
    const QString collapsed = collapsedWhitespace(text).trimmed();
    if (collapsed.isEmpty())
        return std::nullopt;
    // The loop below relies on position: the list needs at least three entries, because the
    // unsigned subtraction would wrap around with fewer, and a pattern appended to it shifts which
    // ones count as structured.
    const std::vector<Regex>& articles = patterns().articlePatterns;
    // The last three article forms are the structured ones.
    for (std::size_t i = articles.size() - 3; i < articles.size(); ++i) {
        const auto match = articles[i].firstMatch(collapsed);
        if (!match || !match->hasGroup(1))
            continue;
        const QString candidate = trailingSummary.replace(match->captured(1), QString()).trimmed();
        // A capture that holds nothing but the summary label does not end the search; the next
        // form is still tried.
        if (candidate.isEmpty())
            continue;
        const QString topic = cleanTopic(candidate);
        if (!topic.isEmpty())
            return topic;
    }
    return std::nullopt;
}

int ResearchIntentDetector::parseLimitToken(const QString& token)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        return kDefaultLimit;
    // The index parser comes first because it also knows number words and ignores points and
    // commas. It refuses zero and negatives, so those reach the integer branch and are raised to
    // the minimum: "three" gives 3, "-3" gives 1, and "several" falls through to 5.
    if (const auto index = NumberWordParser::parseOneBasedIndex(trimmed))
        return clampedLimit(*index);
    if (const auto value = wholeInteger(trimmed))
        return clampedLimit(*value);
    return kDefaultLimit;
}

std::optional<ResearchIntent> ResearchIntentDetector::parse(const QString& text, ResearchSource source,
                                                            const std::vector<Regex>& patterns) const
{
    // Only the first match is considered. If its topic cleans to nothing the call fails, even when
    // a later pattern would have matched.
    const auto match = firstMatchIn(patterns, text);
    if (!match)
        return std::nullopt;
    // A pattern with a single group carries only the topic.
    const bool hasLimitGroup = match->groupCount() >= 2;
    // An optional count that was not spoken leaves the token empty, which parseLimitToken turns
    // into the default limit.
    const QString token = hasLimitGroup ? group(*match, 1).trimmed() : QString();
    const QString topic = cleaned(group(*match, hasLimitGroup ? 2 : 1));
    if (topic.isEmpty())
        return std::nullopt;
    return makeIntent(topic, parseLimitToken(token), source);
}

// MARK: - Rungs

std::optional<ResearchIntent> ResearchIntentDetector::parsePlaceFollowUp(const QString& text) const
{
    if (!operations_.latestQuestion || !operations_.parseUtilityRequest)
        return std::nullopt;
    // The optional filler lets "and what about in Rome?" match with "in Rome" captured. For "and
    // Paris?" the filler is given up again and "and" serves as the lead-in. The lazy capture
    // leaves closing punctuation outside the group.
    static const Regex followUp(QStringLiteral(
        R"((?i)^\s*(?:(?:and|also|so|okay|ok|then|now)\s*,?\s+)?(?:(?:what|how)\s+about|and|also|und|was\s+ist\s+mit|y|et)\s+(.+?)\s*[?.!]*\s*$)"));
    const std::optional<RegexMatch> match = followUp.firstMatch(text);
    if (!match || !match->hasGroup(1))
        return std::nullopt;
    // Read only after the wording has matched, so ordinary requests never query the conversation
    // context.
    const std::optional<QString> latest = operations_.latestQuestion();
    if (!latest)
        return std::nullopt;
    // What the last answer was about, read the way the question was read then.
    const std::optional<ResearchIntent> before = operations_.parseUtilityRequest(*latest).intent;
    if (!before)
        return std::nullopt;
    // The start of the previous topic selects the question to ask again. After "current time in
    // Tokyo", "and Paris?" becomes "what time is it in Paris". A previous topic of another kind
    // ends the attempt, and the text moves on unchanged.
    const QString lastTopic = before->topic.toLower();
    QString lead;
    if (lastTopic.startsWith(QLatin1String("weather ")))
        lead = QStringLiteral("weather in ");
    else if (lastTopic.startsWith(QLatin1String("current time in ")) || lastTopic == QLatin1String("current local time"))
        lead = QStringLiteral("what time is it in ");
    else if (lastTopic.startsWith(QLatin1String("today's date")))
        lead = QStringLiteral("what is the date in ");
    else
        return std::nullopt;

    // These patterns are anchored and have to run in this order: "the weather in Oslo then" loses
    // "the weather ", which brings "in " to the front for the next pattern, and finally the
    // trailing "then".
    static const Regex askedAgain(QStringLiteral(R"((?i)^(?:the\s+)?(?:weather|forecast|time|date)\s+)"));
    static const Regex preposition(QStringLiteral(R"((?i)^(?:over\s+)?(?:in|for|at)\s+)"));
    static const Regex trailingWords(QStringLiteral(R"((?i)\s+(?:then|too|as\s+well|instead|there|now|right\s+now|today)$)"));
    // One to four words that start with a letter, optionally separated by commas, as in "Paris,
    // Texas". Digits and other symbols disqualify the text as a place.
    static const Regex placeText(QStringLiteral(R"(^[\p{L}][\p{L}'’.\-]*(?:,?\s+[\p{L}][\p{L}'’.\-]*){0,3}$)"));
    QString place = askedAgain.replace(match->captured(1).trimmed(), QString());
    place = preposition.replace(place, QString());
    place = trailingWords.replace(place, QString());
    place = collapsedWhitespace(WeatherAnswerService::withoutForecastTimes(place)).trimmed();
    if (place.isEmpty() || !placeText.matches(place))
        return std::nullopt;
    // Only a name: "what about the news", "and remind me" name no place.
    static const QStringList notPlaces = {
        QStringLiteral("it"),    QStringLiteral("that"),  QStringLiteral("this"),   QStringLiteral("those"), QStringLiteral("these"),
        QStringLiteral("there"), QStringLiteral("here"),  QStringLiteral("them"),   QStringLiteral("him"),   QStringLiteral("her"),
        QStringLiteral("me"),    QStringLiteral("you"),   QStringLiteral("us"),     QStringLiteral("now"),   QStringLiteral("then"),
        QStringLiteral("the"),   QStringLiteral("a"),     QStringLiteral("an"),     QStringLiteral("my"),    QStringLiteral("your"),
        QStringLiteral("our"),   QStringLiteral("their"), QStringLiteral("what"),   QStringLiteral("which"), QStringLiteral("who"),
        QStringLiteral("why"),   QStringLiteral("how"),   QStringLiteral("when"),   QStringLiteral("news"),  QStringLiteral("please"),
        QStringLiteral("thanks"), QStringLiteral("else"), QStringLiteral("more"),   QStringLiteral("all"),   QStringLiteral("everything"),
        QStringLiteral("something"), QStringLiteral("anything"), QStringLiteral("remind"), QStringLiteral("set"), QStringLiteral("make"),
        QStringLiteral("take"),  QStringLiteral("add"),   QStringLiteral("send"),   QStringLiteral("open"),  QStringLiteral("save"),
    };
    // Compares whole words, so a name that merely contains a listed word passes. Commas count as
    // separators: "Paris, please" is split in two and rejected because of "please". A single
    // listed word is enough to reject the text.
    for (const QString& word : place.toLower().replace(QLatin1Char(','), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (notPlaces.contains(word))
            return std::nullopt;
    }
    // The rebuilt question takes the same route as one asked in full, so the utility parser has
    // the last word on whether it is valid.
    std::optional<ResearchIntent> intent = operations_.parseUtilityRequest(lead + place).intent;
    if (!intent)
        return std::nullopt;
    LogLine(kTag, QStringLiteral("💬")).text(QStringLiteral("Detected follow-up question")).kv(QStringLiteral("chars"), topicChars(text.trimmed()));
    return intent;
}

std::optional<ResearchIntent> ResearchIntentDetector::parseFollowUpQuestion(const QString& text) const
{
    // Has to come before the context check: the live operations report no context, which closes
    // the general branch below but must not block a place follow-up.
    if (std::optional<ResearchIntent> place = parsePlaceFollowUp(text))
        return place;
    if (!operations_.hasConversationContext || !operations_.hasConversationContext())
        return std::nullopt;
    if (!anyMatches(patterns().followUpQuestionPatterns, text))
        return std::nullopt;
    // The whole utterance becomes the topic, uncleaned, since the question itself is what gets
    // answered.
    const QString topic = text.trimmed();
    if (topic.isEmpty())
        return std::nullopt;
    LogLine(kTag, QStringLiteral("💬")).text(QStringLiteral("Detected follow-up question")).kv(QStringLiteral("chars"), topicChars(topic));
    return makeIntent(topic, kDefaultLimit, ResearchSource::web, ResearchIntentKind::answer);
}

std::optional<ResearchIntent> ResearchIntentDetector::parseArticle(const QString& text) const
{
    const auto article = [](QString topic) {
        return makeIntent(std::move(topic), kDefaultLimit, ResearchSource::web, ResearchIntentKind::lookup,
                          ResearchIntentOutputMode::assistantChatArticle);
    };
    // The structured forms sit at the end of the list, so the plain scan below would let an
    // earlier article pattern win over them. They are therefore tried first.
    if (auto topic = extractStructuredArticleTopic(text))
        return article(*topic);
    const auto match = firstMatchIn(patterns().articlePatterns, text);
    if (!match)
        return std::nullopt;
    const QString topic = cleaned(group(*match, 1));
    if (topic.isEmpty())
        return std::nullopt;
    return article(topic);
}

std::optional<ResearchIntent> ResearchIntentDetector::parseHowTo(const QString& text) const
{
    // "wie backe ich Brot": the verb stays part of the topic, so it is tried before the table.
    static const Regex germanHowTo(QStringLiteral(R"((?i)^\s*wie\s+(\p{L}+)\s+ich\s+(.+?)\s*$)"));
    const auto howTo = [](QString topic) {
        return makeIntent(std::move(topic), kDefaultLimit, ResearchSource::web, ResearchIntentKind::howTo);
    };
    if (const auto match = germanHowTo.firstMatch(text)) {
        // "wie backe ich Brot" captures "backe" and "Brot" and yields the topic "backe Brot".
        const QString topic = cleaned(group(*match, 1).trimmed() + QLatin1Char(' ') + group(*match, 2).trimmed());
        if (topic.isEmpty())
            return std::nullopt;
        return howTo(topic);
    }
    const auto match = firstMatchIn(patterns().howToPatterns, text);
    if (!match)
        return std::nullopt;
    const QString topic = cleaned(group(*match, 1));
    if (topic.isEmpty())
        return std::nullopt;
    return howTo(topic);
}

std::optional<ResearchIntent> ResearchIntentDetector::parseExplicitWebSearch(const QString& text) const
{
    // Unlike the rungs that use firstMatchIn, this one goes on to the next pattern when a match
    // leaves no usable topic.
    for (const Regex& pattern : patterns().explicitWebSearchPatterns) {
        const auto match = pattern.firstMatch(text);
        if (!match || !match->hasGroup(1))
            continue;
        const QString topic = cleaned(match->captured(1));
        if (!topic.isEmpty())
            return makeIntent(topic, kDefaultLimit, ResearchSource::web);
    }
    return std::nullopt;
}

std::optional<ResearchIntent> ResearchIntentDetector::parseTopicBeforePapers(const QString& text) const
{
    for (const Regex& pattern : patterns().topicBeforePapersPatterns) {
        const auto match = pattern.firstMatch(text);
        if (!match)
            continue;
        const QString countToken = group(*match, 1).trimmed();
        std::optional<qint64> count;
        if (const auto index = NumberWordParser::parseOneBasedIndex(countToken))
            count = *index;
        else
            count = wholeInteger(countToken);
        // A first group that is no number means the pattern matched by accident, so the next one
        // is tried. An empty topic after a valid count ends the rung instead.
        if (!count)
            continue;
        const QString topic = cleaned(group(*match, 2));
        if (topic.isEmpty())
            return std::nullopt;
        // Zero and negative counts get this far through wholeInteger and are raised to 1 here.
        return makeIntent(topic, clampedLimit(*count), ResearchSource::papers);
    }
    return std::nullopt;
}

std::optional<ResearchIntent> ResearchIntentDetector::parseNews(const QString& text) const
{
    const auto news = [](QString topic) {
        return makeIntent(std::move(topic), kDefaultLimit, ResearchSource::news, ResearchIntentKind::answer);
    };
    // Requests for the day's news name no subject, so they are checked first and receive a fixed
    // topic.
    if (anyMatches(patterns().topNewsOfDayPatterns, text))
        return news(QStringLiteral("top stories"));
    if (const auto match = firstMatchIn(patterns().newsPatterns, text)) {
        const QString topic = cleaned(group(*match, 1));
        if (topic.isEmpty())
            return std::nullopt;
        return news(topic);
    }
    if (!operations_.parseUtilityRequest)
        return std::nullopt;
    // Takes the utility parser's result only if it is news. Anything else is dropped here and
    // found again by the utility rung, which calls the same parser.
    const auto utility = operations_.parseUtilityRequest(text).intent;
    if (utility && utility->source == ResearchSource::news)
        return utility;
    return std::nullopt;
}

std::optional<ResearchIntent> ResearchIntentDetector::parseFactualQuestion(const QString& text) const
{
    if (!anyMatches(patterns().factualQuestionPatterns, text))
        return std::nullopt;
    // Keeps the full wording, including a question mark, rather than passing it through
    // cleanTopic.
    const QString topic = text.trimmed();
    if (topic.isEmpty())
        return std::nullopt;
    return makeIntent(topic, kDefaultLimit, ResearchSource::web, ResearchIntentKind::answer);
}

std::optional<ResearchIntent> ResearchIntentDetector::parseConversationalQuestion(const QString& text) const
{
    // The trailing space makes each entry a whole first word, so "findings" is not taken for
    // "find". Without this list, a command that contains a question mark would be answered as a
    // question and never reach the generic rung.
    static const QString commandPrefixes[] = {
        QStringLiteral("research "), QStringLiteral("search "),    QStringLiteral("find "),
        QStringLiteral("open "),     QStringLiteral("save "),      QStringLiteral("summarize "),
        QStringLiteral("summarise "),
    };
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = trimmed.toLower();
    for (const QString& prefix : commandPrefixes) {
        if (lower.startsWith(prefix))
            return std::nullopt;
    }
    // A question mark anywhere in the text is enough; the patterns are needed only for questions
    // dictated without one.
    if (!trimmed.contains(QLatin1Char('?')) && !anyMatches(patterns().conversationalQuestionPatterns, trimmed))
        return std::nullopt;
    return makeIntent(trimmed, kDefaultLimit, ResearchSource::web, ResearchIntentKind::answer);
}

std::optional<ResearchIntent> ResearchIntentDetector::parseGenericResearch(const QString& text) const
{
    const auto match = firstMatchIn(patterns().genericResearchPatterns, text);
    if (!match)
        return std::nullopt;
    const QString topic = cleaned(group(*match, 1));
    if (topic.isEmpty())
        return std::nullopt;
    // Decided on the text rather than the topic, because the pattern may have captured only what
    // follows the command words. A matching "research how to tie a tie" becomes a how-to, while
    // "research knots" stays a lookup.
    const bool howTo = text.trimmed().toLower().startsWith(QStringLiteral("research how to "));
    return makeIntent(topic, kDefaultLimit, ResearchSource::web,
                      howTo ? ResearchIntentKind::howTo : ResearchIntentKind::lookup);
}

// MARK: - Ladder

std::optional<ResearchIntent> ResearchIntentDetector::parse(const QString& text) const
{
    // The rungs expect this form, so a blank input ends here and each rung works on the normalised
    // text, never on the raw one.
    const QString normalized = normalizeForParsing(text);
    if (normalized.isEmpty())
        return std::nullopt;

    // The callables capture the normalised text by reference and therefore must not outlive this
    // call. Each runs only when the loop reaches it, so later rungs cost nothing once one has
    // matched.
    struct Rung {
        const char* line;
        bool logsSource;
        std::function<std::optional<ResearchIntent>()> run;
    };
    // The order is part of the behaviour. The utility rung precedes the question rungs, so a
    // request it recognises is not turned into a general answer first. The conversational rung
    // accepts nearly any text with a question mark, so a narrower rung placed after it would
    // rarely see a question. Generic research comes last as the fallback.
    const Rung rungs[] = {
        {"Parsed follow-up question", false, [&] { return parseFollowUpQuestion(normalized); }},
        {"Parsed article intent", false, [&] { return parseArticle(normalized); }},
        {"Parsed how-to intent", true, [&] { return parseHowTo(normalized); }},
        {"Parsed explicit web-search intent", false, [&] { return parseExplicitWebSearch(normalized); }},
        {"Parsed topic-before-papers intent", false, [&] { return parseTopicBeforePapers(normalized); }},
        {"Parsed papers intent", false,
         [&] { return parse(normalized, ResearchSource::papers, patterns().papersPatterns); }},
        {"Parsed docs intent", false, [&] { return parse(normalized, ResearchSource::docs, patterns().docsPatterns); }},
        {"Parsed github intent", false,
         [&] { return parse(normalized, ResearchSource::github, patterns().githubPatterns); }},
        {"Parsed news intent", false, [&] { return parseNews(normalized); }},
        {"Parsed utility intent", true,
         [&] {
             // Without a utility parser this rung yields nothing and the ladder carries on.
             return operations_.parseUtilityRequest ? operations_.parseUtilityRequest(normalized).intent
                                                    : std::nullopt;
         }},
        {"Parsed factual question", false, [&] { return parseFactualQuestion(normalized); }},
        {"Parsed conversational question", false, [&] { return parseConversationalQuestion(normalized); }},
        {"Parsed generic intent", true, [&] { return parseGenericResearch(normalized); }},
    };
    for (const Rung& rung : rungs) {
        auto intent = rung.run();
        if (!intent)
            continue;
        LogLine line(kTag, kLadderEmoji);
        line.text(QString::fromUtf8(rung.line));
        if (rung.logsSource)
            line.kv(QStringLiteral("source"), toString(intent->source));
        line.kv(QStringLiteral("topicChars"), topicChars(intent->topic));
        return intent;
    }
    // Only the length: the text is the user's dictation and stays out of the log.
    LogLine(kTag, kLadderEmoji)
        .text(QStringLiteral("No intent parsed for normalized input"))
        .kv(QStringLiteral("chars"), topicChars(normalized));
    return std::nullopt;
}

}  // namespace ploxen
