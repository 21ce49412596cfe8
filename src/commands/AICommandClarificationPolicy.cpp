#include "commands/AICommandClarificationPolicy.h"

#include "platform/Regex.h"
#include "records/SpokenApplicationNames.h"
#include "research/ResearchIntentDetector.h"
#include "research/UtilityIntentRouter.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/TextTools.h"

#include <QSet>

#include <vector>

namespace ploxen::AICommandClarificationPolicy {

namespace {

const QString kPlaceholderTopic = QStringLiteral("this topic");

struct ClarificationPatterns {
    Regex fillerOnly{QStringLiteral(R"(^(?:(?:oh|uh|um|hmm|hm|mhm|yeah|yea|yep|yes|ja|jup|jo|ok|okay|also|ah|hey|hi|hello)\s*){1,8}$)"),
                     Regex::CaseInsensitive};
    Regex greeting{QStringLiteral("^(?:") + CommandPaddingNormalizer::addressPattern() + QStringLiteral(R"(|(?:hey|hi|hello|yo|ok|okay|please|bitte)\s+))"),
                   Regex::CaseInsensitive};
    Regex stopWords{QStringLiteral(
                        R"(\b(latest|news|research|papers|paper|studies|study|find|search|for|about|on|please|show|me|the|a|an|what|is|wie|ist|was|sind|analysiere|analyze|analyse|trends|current|aktuell|aktueller|aktuelle|write|article|short|schreibe|schreib|artikel|kurz|fasse|zusammen|preis|kurs|price|stock|aktie|von|der|die|des|dem|den|einen|einem|einer|weather|wetter|time|uhrzeit|zeit|in|today|heute|now|jetzt|hey|hello|hi|yo|ok|okay|bitte)\b)")
                        + QStringLiteral("|\\b(?:") + SpokenApplicationNames::pattern() + QStringLiteral(")\\b"),
                    Regex::CaseInsensitive};
    Regex topicOthers{QStringLiteral(R"([^a-z0-9äöüß\s])")};
    Regex compactOthers{QStringLiteral(R"([^a-z0-9äöüßà-ÿ\s]+)")};
    Regex tokenOthers{QStringLiteral(R"([^a-z0-9äöüßà-ÿ]+)")};
    Regex spaces{QStringLiteral(R"(\s+)")};
    Regex digit{QStringLiteral(R"(\d)")};
    Regex leadingPunctuation{QStringLiteral(R"(^[\s\.,:;!?-]+)")};
    std::vector<Regex> bodyPrefixes;

    ClarificationPatterns()
    {
        for (const char16_t* pattern : {
                 uR"((?i)^\s*erinnere\s+dich\s+(?:an|daran)\s+)",
                 uR"((?i)^\s*erinnere\s+mich\s+(?:an|daran)\s+)",
                 uR"((?i)^\s*remember\s+to\s+)",
                 uR"((?i)^\s*remind\s+me(?:\s+to)?\s+)",
                 uR"((?i)^\s*reminder\s+(?:for|to)\s+)",
                 uR"((?i)^\s*set\s+(?:a\s+)?reminder\s+(?:for|to)?\s*)",
                 uR"((?i)^\s*setze\s+(?:eine\s+)?erinnerung\s+(?:an|daran|für)?\s*)",
                 uR"((?i)^\s*erinnerung\s+an\s+)",
                 uR"((?i)^\s*note\s+to\s+self[:\s-]*)",
                 uR"((?i)^\s*save\s+(?:this\s+as\s+)?(?:a\s+)?note[:\s-]*)",
                 uR"((?i)^\s*notiz[:\s-]*)",
                 uR"((?i)^\s*notiere\s+(?:dir\s+)?(?:das\s+)?(?:als?\s+notiz)?[:\s-]*)",
                 uR"((?i)^\s*schreib(?:e)?\s+(?:dir\s+)?(?:das\s+)?(?:als?\s+notiz)?[:\s-]*)",
             })
            bodyPrefixes.emplace_back(QString::fromUtf16(pattern));
    }
};

const ClarificationPatterns& clarificationPatterns()
{
    static const ClarificationPatterns instance;
    return instance;
}

bool clarificationContainsAny(const QString& text, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases) {
        if (text.contains(QString::fromUtf8(phrase)))
            return true;
    }
    return false;
}

QString collapsed(const QString& text)
{
    return TextTools::trimmed(clarificationPatterns().spaces.replace(text, QStringLiteral(" ")));
}

QString leading(const QString& text, qsizetype count)
{
    return TextTools::leadingGraphemes(text, count);
}

}  // namespace

QString topic(const QString& normalizedCommandText, const QString& rawTranscription)
{
    const ClarificationPatterns& p = clarificationPatterns();
    QString text = normalizedCommandText.isEmpty() ? rawTranscription.toLower() : normalizedCommandText;
    text = p.greeting.replaceFirst(text, QString());
    text = p.stopWords.replace(text, QStringLiteral(" "));
    text = p.topicOthers.replace(text, QStringLiteral(" "));
    text = collapsed(text);
    if (TextTools::graphemeCount(text) > 2)
        return leading(text, 52);
    return kPlaceholderTopic;
}

QString reminderOrNoteBody(const QString& normalizedCommandText, const QString& rawTranscription)
{
    const ClarificationPatterns& p = clarificationPatterns();
    QString body = TextTools::trimmed(rawTranscription.isEmpty() ? normalizedCommandText : rawTranscription);
    for (const Regex& prefix : p.bodyPrefixes)
        body = prefix.replaceFirst(body, QString());
    body = p.leadingPunctuation.replaceFirst(body, QString());
    return collapsed(body);
}

std::optional<QStringList> noteOrReminderOptions(const QString& normalizedCommandText, const QString& rawTranscription)
{
    const QString normalized = TextTools::trimmed(normalizedCommandText);
    const QString raw = TextTools::trimmed(rawTranscription);
    const QString combined = normalized.toLower() + QLatin1Char(' ') + raw.toLower();
    if (!clarificationContainsAny(combined, {"remind me", "remember to", "reminder", "set reminder", "erinnere mich", "erinnere dich",
                                             "erinnerung", "notiz", "note to self", "save note", "notiere", "schreib dir auf"}))
        return std::nullopt;
    QString body = reminderOrNoteBody(normalized, raw);
    const bool german = clarificationContainsAny(combined, {"erinnere", "notiz", "erinnerung", "schreib", "morgen", "bitte"});
    if (body.isEmpty()) {
        const QString t = topic(normalized, raw);
        if (t != kPlaceholderTopic)
            body = t;
    }
    body = TextTools::trimmed(body);
    if (TextTools::graphemeCount(body) > 120)
        body = TextTools::trimmed(leading(body, 120));
    QStringList options;
    if (german) {
        options = body.isEmpty() ? QStringList{QStringLiteral("notiz: kurz festhalten"), QStringLiteral("erinnere mich daran"),
                                               QStringLiteral("setze eine erinnerung")}
                                 : QStringList{QStringLiteral("notiz: ") + body, QStringLiteral("erinnere mich daran ") + body,
                                               QStringLiteral("setze eine erinnerung für ") + body};
    } else {
        options = body.isEmpty() ? QStringList{QStringLiteral("note: quick reminder"), QStringLiteral("remind me"), QStringLiteral("set reminder")}
                                 : QStringList{QStringLiteral("note: ") + body, QStringLiteral("remind me to ") + body,
                                               QStringLiteral("set reminder to ") + body};
    }
    QStringList out;
    for (const QString& option : options) {
        const QString cleaned = collapsed(option);
        if (!cleaned.isEmpty() && out.size() < 3)
            out << cleaned;
    }
    return out;
}

bool shouldSuppress(const QString& rawTranscription, const QString& normalizedCommandText)
{
    const ClarificationPatterns& p = clarificationPatterns();
    const QString lowered = TextTools::trimmed(normalizedCommandText + QLatin1Char(' ') + rawTranscription).toLower();
    if (lowered.isEmpty())
        return true;
    if (noteOrReminderOptions(normalizedCommandText, rawTranscription))
        return false;
    if (UtilityIntentRouter::shared().parse(lowered).intent || ResearchIntentDetector::shared().parse(lowered))
        return false;
    const QString compact = collapsed(p.compactOthers.replace(lowered, QStringLiteral(" ")));
    if (compact.isEmpty())
        return true;
    if (p.fillerOnly.matches(compact))
        return true;
    if (clarificationContainsAny(lowered, {"remind", "reminder", "remember to", "note", "notiz", "erinnere", "erinnerung", "weather",
                                           "wetter", "time", "uhrzeit", "zeit", "news", "research", "paper", "stock", "price", "kurs",
                                           "aktie", "email", "mail", "nachricht", "schreib", "translate", "übersetze", "rephrase",
                                           "summarize", "summarise", "how to"}))
        return false;
    const QStringList tokens = p.tokenOthers.replace(lowered, QStringLiteral(" ")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return true;
    static const QSet<QString> fillers = {
        QStringLiteral("oh"),    QStringLiteral("yeah"),  QStringLiteral("yea"),    QStringLiteral("yo"),    QStringLiteral("uh"),
        QStringLiteral("um"),    QStringLiteral("hmm"),   QStringLiteral("hm"),     QStringLiteral("mhm"),   QStringLiteral("eh"),
        QStringLiteral("ja"),    QStringLiteral("jup"),   QStringLiteral("jo"),     QStringLiteral("okay"),  QStringLiteral("ok"),
        QStringLiteral("also"),  QStringLiteral("halt"),  QStringLiteral("bitte"),  QStringLiteral("hey"),   QStringLiteral("hi"),
        QStringLiteral("hello"), QStringLiteral("the"),   QStringLiteral("a"),      QStringLiteral("an"),    QStringLiteral("in"),
        QStringLiteral("on"),    QStringLiteral("for"),   QStringLiteral("to"),     QStringLiteral("about"), QStringLiteral("with"),
        QStringLiteral("and"),   QStringLiteral("und"),   QStringLiteral("mit"),    QStringLiteral("wie"),   QStringLiteral("ist"),
        QStringLiteral("es"),    QStringLiteral("was"),   QStringLiteral("der"),    QStringLiteral("die"),   QStringLiteral("das"),
        QStringLiteral("ein"),   QStringLiteral("eine"),  QStringLiteral("einer"),  QStringLiteral("einem"), QStringLiteral("please"),
        QStringLiteral("current"), QStringLiteral("now"), QStringLiteral("gerade"), QStringLiteral("aktuell"),
    };
    QStringList meaningful;
    for (const QString& token : tokens) {
        if (TextTools::graphemeCount(token) >= 3 && !fillers.contains(token))
            meaningful << token;
    }
    const bool digit = p.digit.matches(lowered);
    if (meaningful.isEmpty())
        return true;
    if (!digit && meaningful.size() <= 1)
        return true;
    if (tokens.size() <= 4 && meaningful.size() <= 1)
        return true;
    if (tokens.size() >= 2 && std::all_of(tokens.begin(), tokens.end(), [&](const QString& t) { return t == tokens.front(); }))
        return true;
    if (tokens.size() >= 2 && tokens[0] == tokens[1] && meaningful.size() <= 1)
        return true;
    return false;
}

QStringList suggestions(const QString& normalizedCommandText, const QString& rawTranscription)
{
    if (const std::optional<QStringList> options = noteOrReminderOptions(normalizedCommandText, rawTranscription))
        return *options;
    const QString t = topic(normalizedCommandText, rawTranscription);
    const auto subject = [&](const QString& fallback) { return t == kPlaceholderTopic ? fallback : t; };
    const QString lowered = normalizedCommandText.toLower() + QLatin1Char(' ') + rawTranscription.toLower();
    const bool digit = clarificationPatterns().digit.matches(lowered);
    const std::optional<ResearchIntent> utility = UtilityIntentRouter::shared().parse(lowered).intent;
    const std::optional<ResearchIntent> research = ResearchIntentDetector::shared().parse(lowered);
    QStringList candidates;

    if (research && research->outputMode == ResearchIntentOutputMode::assistantChatArticle) {
        const QString topicText = TextTools::trimmed(research->topic);
        if (!topicText.isEmpty())
            candidates << QStringLiteral("write a short research article about ") + topicText
                       << QStringLiteral("research ") + topicText + QStringLiteral(" and summarize as a short article")
                       << QStringLiteral("top 3 sources about ") + topicText;
    }
    if (research && research->intentKind == ResearchIntentKind::howTo) {
        const QString topicText = TextTools::trimmed(research->topic);
        if (!topicText.isEmpty())
            candidates << QStringLiteral("how to ") + topicText << topicText + QStringLiteral(" step by step")
                       << topicText + QStringLiteral(" for beginners");
    }
    if (utility) {
        switch (utility->source) {
        case ResearchSource::papers: {
            const QString s = subject(QStringLiteral("on-device speech models"));
            candidates << QStringLiteral("top 3 research papers for ") + s << QStringLiteral("latest paper about ") + s
                       << QStringLiteral("summarize latest papers on ") + s;
            break;
        }
        case ResearchSource::docs: {
            const QString s = subject(QStringLiteral("Qt Quick"));
            candidates << QStringLiteral("official docs for ") + s << QStringLiteral("best docs for ") + s
                       << QStringLiteral("quick docs summary for ") + s;
            break;
        }
        case ResearchSource::github: {
            const QString s = subject(QStringLiteral("speech to text"));
            candidates << QStringLiteral("top GitHub repos for ") + s << QStringLiteral("best open source project for ") + s
                       << QStringLiteral("show trending repos for ") + s;
            break;
        }
        case ResearchSource::news: {
            const QString s = subject(QStringLiteral("AI"));
            candidates << QStringLiteral("latest news about ") + s << QStringLiteral("top 3 headlines about ") + s
                       << QStringLiteral("news summary for ") + s;
            break;
        }
        case ResearchSource::places:
            candidates << subject(QStringLiteral("cinema near me")) << QStringLiteral("nearest coffee near me")
                       << QStringLiteral("nearest pharmacy near me");
            break;
        case ResearchSource::web: {
            const QString u = TextTools::trimmed(utility->topic);
            if (u.contains(QLatin1String("current time"))) {
                candidates << u;
                if (t != kPlaceholderTopic)
                    candidates << QStringLiteral("current time in ") + t;
                candidates << QStringLiteral("current time where I am");
            } else if (u.contains(QLatin1String("weather"))) {
                candidates << u;
                if (t != kPlaceholderTopic)
                    candidates << QStringLiteral("weather in ") + t;
                candidates << QStringLiteral("weather where I am");
            } else if (u.contains(QLatin1Char('+')) || u.contains(QLatin1Char('-')) || u.contains(QLatin1Char('*'))
                       || u.contains(QLatin1Char('/'))) {
                candidates << u << QStringLiteral("what does this equal") << QStringLiteral("calculate this for me");
            }
            break;
        }
        }
    }
    if (clarificationContainsAny(lowered, {"article", "write", "schreib", "recherch", "aufsatz"}))
        candidates << QStringLiteral("write a short research article about ") + t
                   << QStringLiteral("research ") + t + QStringLiteral(" and summarize as a short article")
                   << QStringLiteral("top 3 sources about ") + t;
    if (clarificationContainsAny(lowered, {"news", "latest"}))
        candidates << QStringLiteral("latest news about ") + t;
    if (clarificationContainsAny(lowered, {"paper", "research", "study"}))
        candidates << QStringLiteral("top 3 research papers for ") + t;
    if (clarificationContainsAny(lowered, {"weather", "wetter"}))
        candidates << QStringLiteral("weather in ") + subject(QStringLiteral("Vancouver"));
    if (clarificationContainsAny(lowered, {"time", "uhrzeit", "zeit"}))
        candidates << QStringLiteral("current time in ") + subject(QStringLiteral("my city"));
    if (digit || clarificationContainsAny(lowered, {"plus", "minus", "*", "/"}))
        candidates << QStringLiteral("calculate this");
    if (clarificationContainsAny(lowered, {"stock", "aktie", "preis", "kurs", "finance"})) {
        const QString s = subject(QStringLiteral("NVDA"));
        candidates << QStringLiteral("stock price ") + s << s + QStringLiteral(" current price");
    }
    if (clarificationContainsAny(lowered, {"bitcoin", "btc", "ethereum", "eth"}))
        candidates << QStringLiteral("current bitcoin price") << QStringLiteral("current ethereum price");
    if (candidates.size() <= 2 && clarificationContainsAny(lowered, {"article", "write", "schreib"}))
        candidates << QStringLiteral("write a short research article about ") + t
                   << QStringLiteral("research ") + t + QStringLiteral(" and summarize as article")
                   << QStringLiteral("top 3 sources about ") + t;
    if (candidates.size() <= 2) {
        const QString s = subject(QStringLiteral("AI"));
        candidates << QStringLiteral("latest news about ") + s << QStringLiteral("top 3 research papers for ") + s
                   << QStringLiteral("explain ") + s + QStringLiteral(" simply");
    }
    QStringList out;
    for (const QString& candidate : candidates) {
        if (!out.contains(candidate))
            out << candidate;
        if (out.size() == 3)
            break;
    }
    return out;
}

AICommandClarificationDecision decision(const QString& rawTranscription, const QString& normalizedCommandText)
{
    const QString raw = TextTools::trimmed(rawTranscription);
    const QString normalized = TextTools::trimmed(normalizedCommandText);
    QString source;
    if (!raw.isEmpty()) {
        if (shouldSuppress(raw, normalized))
            return {AICommandClarificationDecision::Kind::suppressed, {}, {}};
        source = raw;
    } else if (!normalized.isEmpty()) {
        if (shouldSuppress(QString(), normalized))
            return {AICommandClarificationDecision::Kind::suppressed, {}, {}};
        source = normalized;
    } else {
        return {AICommandClarificationDecision::Kind::emptyInput, {}, {}};
    }
    return {AICommandClarificationDecision::Kind::clarify, leading(source, 180), suggestions(normalizedCommandText, raw)};
}

}  // namespace ploxen::AICommandClarificationPolicy
