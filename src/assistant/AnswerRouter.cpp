#include "assistant/AnswerRouter.h"

#include "agent/AgentRequestRouting.h"
#include "agent/AgentVoiceControlPlanner.h"
#include "dictation/completion/UserPerceivedCharacters.h"
#include "llm/GroqChatClient.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Regex.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/Diacritics.h"

#include <QChar>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <initializer_list>

namespace ploxen {

const QString AnswerRouter::kModel = QStringLiteral("groq/compound-mini");

const QString AnswerRouter::kSystemPrompt = QString::fromUtf8(R"PROMPT(You are a query router. Classify the user's query into one of these strategies:

1. **directOnly**: LLM can answer without web (explanations, concepts, how-to, math, code, definitions)
2. **hybridVerified**: Needs both LLM + Web (factual questions, dates, people, events, statistics)
3. **webOnly**: Needs current/live data (news, prices, weather, "today", "latest", "current")
4. **browserFallback**: Complex research needing multiple sources (papers, GitHub repos, specific docs)
5. **agentWorkflow**: Needs local file access, multi-step tool use, or desktop automation (find files, search desktop, check calendar, create notes, look in my documents)

HEURISTICS:
- Time words ("today", "latest", "current", "2025", "now") → webOnly
- Factual questions ("when did", "who is", "where is") → hybridVerified
- Explanations ("how does", "what is", "explain") → directOnly (unless very specific)
- "Find", "search", "papers", "GitHub" → browserFallback (unless about local files)
- Local files, desktop, documents, downloads, "on my computer" → agentWorkflow
- "Check my calendar", "create a note", "find files", "look in my desktop" → agentWorkflow
- Prices, weather, sports scores → webOnly
- General knowledge, concepts, math → directOnly

Output JSON:
{
  "strategy": "directOnly|hybridVerified|webOnly|browserFallback|agentWorkflow",
  "confidence": 0.0-1.0,
  "searchQuery": "optimized query for web search (null if directOnly or agentWorkflow)",
  "reasoning": "brief explanation"
})PROMPT");

namespace {

const QString kAnswerRouterTag = QStringLiteral("[AnswerRouter]");
const QString kRouteEmoji = QStringLiteral("🧭");
const QString kWarningEmoji = QStringLiteral("⚠️");

using Words = std::initializer_list<QStringView>;

// Lower-cased with diacritics removed ("ö" -> "o", "é" -> "e"), other characters kept.
QString answerRouterFolded(const QString& text)
{
    return withoutDiacritics(text.toLower());
}

bool answerRouterContainsAny(const QString& text, Words words)
{
    return std::any_of(words.begin(), words.end(), [&](QStringView word) { return text.contains(word); });
}

// "now" only as a word of its own: inside "know", "snow" or "nowhere" it says nothing about time.
bool containsWordNow(const QString& text)
{
    const QString word = QStringLiteral("now");
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype after = at + word.size();
        const bool startsWord = at == 0 || !text.at(at - 1).isLetterOrNumber();
        const bool endsWord = after == text.size() || !text.at(after).isLetterOrNumber();
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool answerRouterStartsWithAny(const QString& text, Words prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](QStringView prefix) { return text.startsWith(prefix); });
}

// The multilingual lexicon's phrases that mark a research request, in the lexicon's order.
const QStringList& researchPhrases()
{
    static const QStringList phrases{
        QStringLiteral("research"), QStringLiteral("look up"), QStringLiteral("latest news"),
        QStringLiteral("find papers"), QStringLiteral("research this"), QStringLiteral("write research article"),
        QStringLiteral("write a research article"), QStringLiteral("run research"), QStringLiteral("do research"),
        QStringLiteral("recherche"), QStringLiteral("rechercher"), QStringLiteral("cherche sur le web"),
        QStringLiteral("dernieres nouvelles"), QStringLiteral("dernieres infos"), QStringLiteral("fais des recherches"),
        QStringLiteral("fais une recherche"), QStringLiteral("cherche et resume"), QStringLiteral("cherche et résume"),
        QStringLiteral("investiga"), QStringLiteral("investigar"), QStringLiteral("busca en la web"),
        QStringLiteral("busca en internet"), QStringLiteral("ultimas noticias"), QStringLiteral("haz una investigacion"),
        QStringLiteral("haz investigación"), QStringLiteral("investiga esto"), QStringLiteral("busca y resume"),
    };
    return phrases;
}

const Regex& whitespaceRuns()
{
    static const Regex regex(QStringLiteral("\\s+"));
    return regex;
}

const Regex& edgePunctuation()
{
    static const Regex regex(QStringLiteral("^[\\s:;,.\\-]+|[\\s:;,.\\-]+$"));
    return regex;
}

AnswerRouterResult makeResult(AnswerStrategy strategy, double confidence, std::optional<QString> searchQuery,
                              QString reasoning)
{
    AnswerRouterResult result;
    result.strategy = strategy;
    result.confidence = confidence;
    result.searchQuery = std::move(searchQuery);
    result.reasoning = std::move(reasoning);
    return result;
}

// The confidence as a whole percentage for the log; a value far out of range saturates, and one
// that is no number at all is written as such.
QString confidencePercent(double confidence)
{
    const double percent = std::trunc(confidence * 100);
    if (std::isnan(percent))
        return QStringLiteral("nan");
    return QString::number(static_cast<int>(std::clamp(percent, double(INT_MIN), double(INT_MAX))));
}

std::optional<AnswerRouterResult> parsedReply(const QString& reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue strategyValue = object.value(QStringLiteral("strategy"));
    const QJsonValue confidence = object.value(QStringLiteral("confidence"));
    const QJsonValue reasoning = object.value(QStringLiteral("reasoning"));
    if (!strategyValue.isString() || !confidence.isDouble() || !reasoning.isString())
        return std::nullopt;
    const std::optional<AnswerStrategy> strategy = answerStrategyFromString(strategyValue.toString());
    if (!strategy)
        return std::nullopt;
    const QJsonValue searchQuery = object.value(QStringLiteral("searchQuery"));
    return makeResult(*strategy, confidence.toDouble(),
                      searchQuery.isString() ? std::optional<QString>(searchQuery.toString()) : std::nullopt,
                      reasoning.toString());
}

// A decimal integer of ASCII digits; one too long for an int reads as the largest int (it is
// clamped to a small limit afterwards anyway).
std::optional<int> decimalInteger(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = std::min<qint64>(value * 10 + (c.unicode() - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}

std::optional<int> numberWordValue(const QString& word)
{
    static const QList<std::pair<QString, int>> table{
        {QStringLiteral("one"), 1},   {QStringLiteral("two"), 2},    {QStringLiteral("three"), 3},
        {QStringLiteral("four"), 4},  {QStringLiteral("five"), 5},   {QStringLiteral("six"), 6},
        {QStringLiteral("seven"), 7}, {QStringLiteral("eight"), 8},  {QStringLiteral("nine"), 9},
        {QStringLiteral("ten"), 10},  {QStringLiteral("eins"), 1},   {QStringLiteral("zwei"), 2},
        {QStringLiteral("drei"), 3},  {QStringLiteral("vier"), 4},   {QStringLiteral("fünf"), 5},
        {QStringLiteral("funf"), 5},  {QStringLiteral("sechs"), 6},  {QStringLiteral("sieben"), 7},
        {QStringLiteral("acht"), 8},  {QStringLiteral("neun"), 9},   {QStringLiteral("zehn"), 10},
    };
    for (const auto& [name, value] : table) {
        if (name == word)
            return value;
    }
    return std::nullopt;
}

// Whether a word starts with a letter that is already upper case (a letter without case counts,
// as it equals its upper-case form).
bool startsWithUpperCaseLetter(const QString& word)
{
    if (word.isEmpty())
        return false;
    char32_t first = word.at(0).unicode();
    if (word.at(0).isHighSurrogate() && word.size() > 1 && word.at(1).isLowSurrogate())
        first = QChar::surrogateToUcs4(word.at(0), word.at(1));
    return QChar::isLetter(first) && QChar::toUpper(first) == first;
}

}  // namespace

AnswerRouter::Operations AnswerRouter::Operations::live(GroqChatClient* chat)
{
    Operations operations;
    // Until the application binds the action router's preference (it reads other subsystems'
    // parsers), nothing takes the agent fast path and every query goes to the model.
    operations.shouldPreferAgentWorkflow = [](const QString&) { return false; };
    operations.voiceControlPlan = &AgentVoiceControlPlanner::plan;
    operations.matchesWorkflowHintHeuristic = &AgentRequestRouting::matchesWorkflowHintHeuristic;
    operations.complete = [chat](CompletionRequest request) -> QCoro::Task<CompletionResult> {
        QList<GroqChatClient::Message> messages;
        for (const ChatMessage& message : request.messages)
            messages.append(GroqChatClient::Message{
                message.role == QLatin1String("system") ? GroqChatClient::Role::system : GroqChatClient::Role::user, message.content});
        GroqChatClient& client = chat ? *chat : GroqChatClient::shared();
        QCoro::Task<GroqChatClient::ChatResult<QString>> completing = client.completeRawModel(
            request.model, std::move(messages), request.temperature, request.maxTokens, request.jsonMode, request.apiKey,
            request.timeoutMs);
        const GroqChatClient::ChatResult<QString> reply = co_await std::move(completing);
        if (!reply.ok())
            co_return CompletionResult(failure(reply.error().description));
        co_return CompletionResult(reply.value());
    };
    return operations;
}

AnswerRouter& AnswerRouter::shared()
{
    static AnswerRouter router;
    return router;
}

void AnswerRouter::useAgentPreference(std::function<bool(const QString& input)> shouldPreferAgentWorkflow)
{
    shared().operations_.shouldPreferAgentWorkflow = std::move(shouldPreferAgentWorkflow);
}

AnswerRouter::AnswerRouter() : AnswerRouter(Operations::live()) {}

AnswerRouter::AnswerRouter(Operations operations) : operations_(std::move(operations)) {}

QCoro::Task<AnswerRouterResult> AnswerRouter::route(QString query, int timeoutMs) const
{
    // A copy, so that the router need not outlive the call.
    const Operations operations = operations_;
    const int queryChars = UserPerceivedCharacters::count(query);

    // The action router is main-thread code.
    bool prefersAgent = false;
    if (isMainThread())
        prefersAgent = operations.shouldPreferAgentWorkflow(query);
    else
        runOnMainThreadAndWait([&] { prefersAgent = operations.shouldPreferAgentWorkflow(query); });
    if (prefersAgent) {
        LogLine(kAnswerRouterTag, kRouteEmoji).text(QStringLiteral("Fast-path → agentWorkflow")).kv(QStringLiteral("queryChars"), queryChars);
        co_return makeResult(AnswerStrategy::agentWorkflow, 0.9, std::nullopt,
                             QStringLiteral("AssistantActionRouter intent match (fast-path)"));
    }

    CompletionRequest request;
    request.model = kModel;
    request.messages = {ChatMessage{QStringLiteral("system"), kSystemPrompt},
                        ChatMessage{QStringLiteral("user"), QStringLiteral("Query: ") + query}};
    request.temperature = 0.0;
    request.maxTokens = kMaxTokens;
    request.jsonMode = true;
    request.timeoutMs = timeoutMs;

    std::optional<CompletionResult> reply;
    try {
        reply.emplace(co_await operations.complete(std::move(request)));
    } catch (const std::exception& e) {
        reply.emplace(failure(QString::fromUtf8(e.what())));
    } catch (...) {
        reply.emplace(failure(QStringLiteral("Unknown error")));
    }

    if (!reply->ok()) {
        const QString description = reply->error();
        LogLine(kAnswerRouterTag, kWarningEmoji, LogLevel::Warning).text(QStringLiteral("Router failed: ") + description);
        co_return makeResult(AnswerStrategy::hybridVerified, 0.5, query,
                             QStringLiteral("Router error, using safe default: ") + description);
    }

    const QString text = reply->value();
    std::optional<AnswerRouterResult> parsed = parsedReply(text);
    if (!parsed) {
        LogLine(kAnswerRouterTag, kWarningEmoji, LogLevel::Warning).text(QStringLiteral("Failed to parse router response: ") + text);
        co_return makeResult(AnswerStrategy::hybridVerified, 0.5, query,
                             QStringLiteral("Router parse failed, using safe default"));
    }
    LogLine(kAnswerRouterTag, kRouteEmoji)
        .kv(QStringLiteral("route"), toString(parsed->strategy))
        .kv(QStringLiteral("confidence"), confidencePercent(parsed->confidence))
        .kv(QStringLiteral("queryChars"), queryChars);
    LogLine(kAnswerRouterTag, kRouteEmoji).text(QStringLiteral("Reasoning: ") + parsed->reasoning);
    co_return AnswerRouterResult(*parsed);
}

AnswerRouterResult AnswerRouter::routeHeuristic(const QString& query) const
{
    const QString q = cleanedUniversalCommandQuery(query).toLower();
    if (looksLikeAgentQuery(q))
        return makeResult(AnswerStrategy::agentWorkflow, 0.85, std::nullopt, QStringLiteral("Agent keyword match (heuristic)"));
    if (containsWordNow(q)
        || answerRouterContainsAny(q, {u"today", u"latest", u"current", u"2025", u"2026", u"price", u"weather", u"news", u"heute",
                           u"neueste", u"neuste", u"aktuell", u"neuigkeiten", u"nachrichten"}))
        return makeResult(AnswerStrategy::webOnly, 0.8, q, QStringLiteral("Time-sensitive or current data query (heuristic)"));
    const QStringList& phrases = researchPhrases();
    if (answerRouterStartsWithAny(q, {u"find ", u"search "}) || answerRouterContainsAny(q, {u"paper", u"github", u"repo"})
        || std::any_of(phrases.begin(), phrases.end(), [&](const QString& phrase) { return q.contains(phrase); }))
        return makeResult(AnswerStrategy::browserFallback, 0.8, q, QStringLiteral("Complex research query (heuristic)"));
    if (answerRouterStartsWithAny(q, {u"when ", u"who ", u"where ", u"wann ", u"wer ", u"wo "})
        || answerRouterContainsAny(q, {u"when did", u"who is", u"where is", u"wann ist", u"wann war", u"wer ist"}))
        return makeResult(AnswerStrategy::hybridVerified, 0.7, q, QStringLiteral("Factual question (heuristic)"));
    return makeResult(AnswerStrategy::directOnly, 0.6, std::nullopt, QStringLiteral("General knowledge query (heuristic)"));
}

bool AnswerRouter::looksLikeAgentQuery(const QString& text) const
{
    const QString f = answerRouterFolded(text).trimmed();
    static const QStringList agentIntents{QStringLiteral("editFile"), QStringLiteral("runCommand"),
                                          QStringLiteral("organizeDesktop"), QStringLiteral("manageFiles")};
    if (const std::optional<AgentVoiceControlPlan> plan = operations_.voiceControlPlan(f); plan && agentIntents.contains(plan->intent))
        return true;
    return operations_.matchesWorkflowHintHeuristic(f);
}

QString AnswerRouter::cleanedUniversalCommandQuery(const QString& from)
{
    static const Regex leadingPoliteness(QStringLiteral("(?i)^\\s*(?:") + CommandPaddingNormalizer::addressPattern()
                                         + QStringLiteral("|(?:please|bitte)\\s+)"));
    static const Regex leadingResearchVerb(QStringLiteral(
        "(?i)^\\s*(?:research|find|search|look up|lookup|resolve|show me|tell me|zeige|zeig|suche|such|finde|recherchiere)"
        "\\s+(?:for\\s+|about\\s+|on\\s+|nach\\s+|zu\\s+|über\\s+)?"));
    static const Regex leadingWhatIs(QStringLiteral("(?i)^\\s*(?:what are|what is|was sind|was ist)\\s+(?:the\\s+|die\\s+|das\\s+)?"));

    QString text = from.trimmed();
    text = whitespaceRuns().replace(text, QStringLiteral(" "));
    text = leadingPoliteness.replace(text, QString());
    text = leadingResearchVerb.replace(text, QString());
    text = leadingWhatIs.replace(text, QString());
    text = edgePunctuation().replace(text, QString());
    return whitespaceRuns().replace(text, QStringLiteral(" ")).trimmed();
}

int AnswerRouter::resultLimit(const QString& from, int defaultLimit)
{
    static const Regex rankedCount(QStringLiteral(
        "(?i)\\b(?:top|best|latest|newest|recent)\\s+(\\d+|one|two|three|four|five|six|seven|eight|nine|ten|eins|zwei|drei"
        "|vier|fünf|funf|sechs|sieben|acht|neun|zehn)\\b"));
    static const Regex countedResults(QStringLiteral(
        "(?i)\\b(\\d+|one|two|three|four|five|six|seven|eight|nine|ten|eins|zwei|drei|vier|fünf|funf|sechs|sieben|acht"
        "|neun|zehn)\\s+(?:results|sources|items|news|nachrichten|neuigkeiten)\\b"));

    const QString text = whitespaceRuns().replace(from.toLower(), QStringLiteral(" "));
    for (const Regex* pattern : {&rankedCount, &countedResults}) {
        const std::optional<RegexMatch> match = pattern->firstMatch(text);
        if (!match)
            continue;
        const QString group = match->captured(1);
        std::optional<int> number = decimalInteger(group);
        if (!number)
            number = numberWordValue(group.toLower());
        if (number)
            return std::clamp(*number, 1, 10);
    }
    return defaultLimit;
}

std::optional<AnswerStrategy> AnswerRouter::fnControlFallbackStrategy(const AnswerRouterResult& result)
{
    if (result.strategy == AnswerStrategy::agentWorkflow)
        return std::nullopt;
    return result.strategy;
}

std::optional<AnswerStrategy> AnswerRouter::fnControlFallbackStrategy(const AnswerRouterResult& result,
                                                                      const QString& rawQuery)
{
    if (result.strategy != AnswerStrategy::agentWorkflow)
        return result.strategy;
    const QString cleaned = cleanedUniversalCommandQuery(rawQuery);
    if (!looksLikeQuestion(cleaned))
        return std::nullopt;
    if (looksLikeCurrentDataQuery(cleaned))
        return AnswerStrategy::webOnly;
    if (looksLikeFactualQuestion(cleaned))
        return AnswerStrategy::hybridVerified;
    return AnswerStrategy::directOnly;
}

bool AnswerRouter::looksLikeQuestion(const QString& text)
{
    const QString f = answerRouterFolded(text).trimmed();
    if (f.isEmpty())
        return false;
    if (f.contains(QLatin1Char('?')))
        return true;
    return answerRouterStartsWithAny(f, {u"what ", u"who ", u"when ", u"where ", u"why ", u"how ", u"is ", u"are ", u"am ", u"was ",
                             u"were ", u"will ", u"would ", u"can ", u"could ", u"should ", u"do ", u"does ", u"did ",
                             u"which ", u"whose ", u"whom ", u"wer ", u"wann ", u"wo ", u"warum ", u"wie ", u"ist ",
                             u"sind ", u"kann ", u"koennte ", u"sollte ", u"welche ", u"welcher ", u"welches "});
}

bool AnswerRouter::looksLikeCurrentDataQuery(const QString& text)
{
    const QString f = answerRouterFolded(text);
    return containsWordNow(f)
        || answerRouterContainsAny(f, {u"today", u"latest", u"current", u"news", u"price", u"weather", u"2025", u"2026", u"recent",
                           u"newest", u"heute", u"aktuell", u"neueste", u"neuste", u"neuigkeiten", u"nachrichten",
                           u"preis", u"wetter"});
}

bool AnswerRouter::looksLikeFactualQuestion(const QString& text)
{
    const QString f = answerRouterFolded(text);
    return answerRouterStartsWithAny(f, {u"when ", u"who ", u"where ", u"which ", u"whose ", u"whom ", u"wann ", u"wer ", u"wo ",
                             u"welche ", u"welcher ", u"welches "})
        || answerRouterContainsAny(f, {u"when did", u"who is", u"where is", u"date of", u"born", u"died", u"wann ist", u"wann war",
                           u"wer ist", u"wo ist", u"gestorben", u"geboren"});
}

std::optional<QString> AnswerRouter::likelyFactualSubject(const QString& from)
{
    static const Regex age(QStringLiteral("(?i)^\\s*(?:how old is|age of)\\s+(.+?)(?:\\?|$)"));
    static const Regex english(QStringLiteral("(?i)^\\s*(?:when was|when did|who is|who was|where was)\\s+(.+?)(?:\\?|$)"));
    static const Regex german(QStringLiteral(
        "(?i)^\\s*(?:wie alt ist|alter von|wann ist|wann war|wann wurde|wer ist|wer war|wo wurde)\\s+(.+?)(?:\\?|$)"));
    for (const Regex* pattern : {&age, &english, &german}) {
        const std::optional<RegexMatch> match = pattern->firstMatch(from);
        if (!match)
            continue;
        const QString subject = edgePunctuation().replace(match->captured(1), QString()).trimmed();
        if (!subject.isEmpty())
            return subject;
    }
    return std::nullopt;
}

bool AnswerRouter::prefersWebGroundedFactualAnswer(const QString& question)
{
    const QString cleaned = cleanedUniversalCommandQuery(question);
    const QString f = answerRouterFolded(cleaned).trimmed();
    if (f.isEmpty() || !looksLikeQuestion(cleaned))
        return false;
    if (!answerRouterContainsAny(f, {u"how old is", u"age of", u"when was", u"when did", u"who is", u"who was", u"where was",
                         u"wie alt ist", u"alter von", u"wann ist", u"wann war", u"wann wurde", u"wer ist", u"wer war",
                         u"wo wurde"}))
        return false;
    const std::optional<QString> subject = likelyFactualSubject(cleaned);
    if (!subject)
        return false;
    const QStringList words = subject->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    static const QStringList stopWords{
        QStringLiteral("the"),   QStringLiteral("a"),     QStringLiteral("an"),    QStringLiteral("my"),
        QStringLiteral("your"),  QStringLiteral("our"),   QStringLiteral("their"), QStringLiteral("der"),
        QStringLiteral("die"),   QStringLiteral("das"),   QStringLiteral("den"),   QStringLiteral("dem"),
        QStringLiteral("des"),   QStringLiteral("ein"),   QStringLiteral("eine"),  QStringLiteral("einen"),
        QStringLiteral("einem"), QStringLiteral("einer"), QStringLiteral("mein"),  QStringLiteral("meine"),
    };
    if (stopWords.contains(answerRouterFolded(words.first())))
        return false;
    const auto capitalised = std::count_if(words.begin(), words.end(), startsWithUpperCaseLetter);
    if (capitalised > 1)
        return true;
    return words.size() > 1 && words.join(QLatin1Char(' ')).contains(QLatin1Char('-'));
}

}  // namespace ploxen
