/*
 * Turns a command into a message intent by trying phrase lists and regexes in a fixed order, then
 * reading out recipient and body. parse strips the padding, tests a lower-cased copy and extracts
 * from the one with its case intact; a name reading from MultilingualCommandLexicon steps in when
 * the patterns yield no recipient. mightBeMessageCommand and hasExplicitComposePrefix give
 * yes-or-no answers from the same patterns and extract nothing. The patterns are compiled on first
 * use and only read afterwards.
 */
#include "commands/MessageIntentDetector.h"

#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/MultilingualCommandLexicon.h"
#include "text/TextTools.h"

#include <vector>

namespace ploxen {

namespace {

std::vector<Regex> messageCompiled(std::initializer_list<const char16_t*> messagePatterns, Regex::Options options = {})
{
    std::vector<Regex> out;
    for (const char16_t* pattern : messagePatterns)
        out.emplace_back(QString::fromUtf16(pattern), options);
    return out;
}

struct MessagePatterns {
    // Up to five words may stand between the article and the mail word: "write me a short friendly
    // email" uses two. There is no start anchor, so the request may come later in the text.
    std::vector<Regex> email = messageCompiled({
        uR"((?i)\b(?:schreib|schreibe|verfasse|erstelle)\s+(?:mir\s+)?(?:eine?n?\s+)?(?:[\p{L}\p{M}\-]+\s+){0,5}(?:e-?mail|email|mail)\b)",
        uR"((?i)\b(?:write|draft|compose)\s+(?:me\s+)?(?:an?\s+)?(?:[\p{L}\p{M}\-]+\s+){0,5}(?:email|e-?mail|mail)\b)",
        uR"((?i)\b(?:écris|ecris|rédige|redige)\s+(?:moi\s+)?(?:un\s+)?(?:[\p{L}\p{M}\-]+\s+){0,5}(?:email|e-?mail|courriel)\b)",
        uR"((?i)\b(?:escribe|redacta|crea)\s+(?:me\s+)?(?:un\s+)?(?:[\p{L}\p{M}\-]+\s+){0,5}(?:correo|email|e-?mail)\b)",
    });
    // Both ends are required: an opening word at the very start and a mail or message word after a
    // gap of at most 90 characters. "send Anna a message" passes; "text Jonas thanks" has no
    // second word and does not.
    std::vector<Regex> composePrefix = messageCompiled({
        uR"((?i)^\s*(?:write|draft|compose|send|text|message|reply)\b.{0,90}\b(?:email|e[\-]?mail|mail|message|text)\b)",
        uR"((?i)^\s*(?:schreib(?:e)?|verfass(?:e)?|erstell(?:e)?|nachricht|antwort(?:e)?)\b.{0,90}\b(?:e[\-]?mail|email|mail|nachricht)\b)",
        uR"((?i)^\s*(?:écris|ecris|rédige|redige|message|courriel)\b.{0,90}\b(?:email|e[\-]?mail|courriel|message)\b)",
        uR"((?i)^\s*(?:escribe|redacta|crea|mensaje|correo)\b.{0,90}\b(?:correo|email|e[\-]?mail|mensaje)\b)",
    });
    std::vector<Regex> strong;
    // Tried in order, the most explicit form first. A name is one to three words followed by a
    // connector, a comma or the end: in "email to Anna Berg saying thanks" the try "Anna Berg
    // saying" fails because "thanks" follows, which leaves "Anna Berg".
    std::vector<Regex> recipient = messageCompiled({
        uR"((?i)\b(?:email|e-mail|message|text)\s+to\s+([\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2})(?=\s+(?:saying|that|about|regarding)\b|,|$))",
        uR"((?i)\bto\s+([\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2})(?=\s+(?:saying|that|about|regarding)\b|,|$))",
        uR"((?i)\ban\s+([\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2})(?=\s*(?:,|\bdass\b|\bthat\b|\bwegen\b|\büber\b|$)))",
        uR"((?i)\bà\s+([\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2})(?=\s*(?:,|\bque\b|\bsur\b|$)))",
        uR"((?i)\ba\s+([\p{L}\p{M}\d'’._-]+(?:\s+[\p{L}\p{M}\d'’._-]+){0,2})(?=\s*(?:,|\bque\b|\bsobre\b|$)))",
    });
    // Anchored, so a "please" inside the message text stays. The listed words need whitespace
    // after them, so "hi" does not bite into "history".
    Regex courtesy{QStringLiteral("^(?:") + CommandPaddingNormalizer::addressPattern() + QStringLiteral(R"(|(?:hey|hi|hello|yo|ok|okay|please|bitte)\s+))"),
                   Regex::CaseInsensitive};

    // Keeps the order of strongPatterns(), because parse uses one index for both lists. The
    // entries carry no (?i) of their own, hence the option. strongPatterns() must not call
    // messagePatterns(), whose instance is still being built here.
    MessagePatterns()
    {
        for (const QString& pattern : MessageIntentDetector::strongPatterns())
            strong.emplace_back(pattern, Regex::CaseInsensitive);
    }
};

const MessagePatterns& messagePatterns()
{
    static const MessagePatterns instance;
    return instance;
}

bool messageAnyMatches(const std::vector<Regex>& list, const QString& text)
{
    for (const Regex& regex : list) {
        if (regex.matches(text))
            return true;
    }
    return false;
}

// A case-sensitive substring search, so callers pass lower-cased text and lower-case phrases.
bool messageContainsAnyOf(const QString& text, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases) {
        if (text.contains(QString::fromUtf8(phrase)))
            return true;
    }
    return false;
}

// A name ends before the word that begins the message: in "to Anna saying thanks" the longest
// name the patterns allow would swallow the message's one word.
QString messageNameBeforeConnector(const QString& name)
{
    static const Regex connector(QStringLiteral(R"((?i)\s+(?:saying|that|about|regarding|dass|wegen|über|que|sur|sobre)\b)"));
    const std::optional<RegexMatch> match = connector.firstMatch(name);
    // The match includes the whitespace before the connector, so the cut leaves "Anna" with no
    // trailing space.
    return match ? name.left(match->start()) : name;
}

void messageLogDetector(const QString& text)
{
    LogLine(QStringLiteral("[MessageIntentDetector]"), QStringLiteral("✅")).text(text);
}

}  // namespace

const MessageIntentDetector& MessageIntentDetector::shared()
{
    static const MessageIntentDetector instance;
    return instance;
}

const QStringList& MessageIntentDetector::strongPatterns()
{
    static const QStringList list = {
        QStringLiteral("ich schreibe eine nachricht an"), QStringLiteral("ich schreibe an.*dass"), QStringLiteral("write a message to"),
        QStringLiteral("send a message to"), QStringLiteral("nachricht an.*dass"), QStringLiteral("é?cris un (?:message|email) à"),
        QStringLiteral("escribe un (?:mensaje|correo) a"),
    };
    return list;
}

MessageIntent MessageIntentDetector::parse(const QString& said) const
{
    // The command as every detector reads it, without the padding it was said or typed with ("I'd
    // like you to tell Anna ...", "... saying thanks, please"); the intent keeps it as said.
    const QString command = CommandPaddingNormalizer::commandText(said);
    const QString lowered = command.toLower();
    const MessagePatterns& p = messagePatterns();
    bool found = false;
    // "schreib" with " an " needs one more word to count: "Schreib an Anna, dass ich komme" passes
    // through "dass", while "Schreib an der Liste weiter" has none and goes on to the later
    // checks.
    if (lowered.contains(QLatin1String("nachricht an"))
        || (lowered.contains(QLatin1String("schreib")) && lowered.contains(QLatin1String(" an "))
            && messageContainsAnyOf(lowered, {"dass", "that", "email", "e-mail", "mail", "nachricht"}))) {
        messageLogDetector(QStringLiteral("Message pattern detected: 'nachricht an' or 'schreib...an'"));
        found = true;
    } else if (messageContainsAnyOf(lowered, {"e-mail an", "email an", "mail an", "write me an email", "write an email", "schreib mir eine email",
                                       "schreib eine email", "écris un email à", "ecris un email a", "escribe un correo a", "correo a"})
               || messageAnyMatches(p.email, lowered)) {
        messageLogDetector(QStringLiteral("Email pattern detected"));
        found = true;
    } else {
        for (qsizetype i = 0; i < qsizetype(p.strong.size()); ++i) {
            if (p.strong[size_t(i)].matches(lowered)) {
                messageLogDetector(QStringLiteral("Strong pattern matched: ") + strongPatterns().at(i));
                found = true;
                break;
            }
        }
        if (!found && (lowered.contains(QLatin1String("message to")) || lowered.contains(QLatin1String("text to")))) {
            messageLogDetector(QStringLiteral("Message pattern detected (English)"));
            found = true;
        }
        // A tell verb counts only together with its conjunction. The trailing space matters: "sag
        // " leaves out "sagen".
        if (!found
            && ((lowered.contains(QLatin1String("sag ")) && lowered.contains(QLatin1String("dass")))
                || (MultilingualCommandLexicon::tellsSomeone(lowered) && lowered.contains(QLatin1String("that")))
                || (lowered.contains(QLatin1String("dis ")) && lowered.contains(QLatin1String("que")))
                || (lowered.contains(QLatin1String("dile ")) && lowered.contains(QLatin1String("que"))))) {
            messageLogDetector(QStringLiteral("Tell pattern detected"));
            found = true;
        }
    }
    // A message to a name however it is opened ("text Jonas thanks ...", "send Jonas a text ..."),
    // read from the command as every detector reads it; it names the recipient where the
    // patterns above find none ("tell Anna that ...").
    const std::optional<MultilingualCommandLexicon::MessageToName> named = MultilingualCommandLexicon::messageToName(command);
    if (!found && named)
        messageLogDetector(QStringLiteral("Message to a name detected"));
    if (!found && !named)
        return MessageIntent::none();
    // Recipient and body come from one source. When the patterns give a recipient but no body, the
    // body stays unset and is not filled from named, which may have read a different recipient. A
    // command found without a recipient from either source is still a message, with both fields
    // unset.
    std::optional<QString> recipient = found ? extractRecipient(command) : std::nullopt;
    std::optional<QString> body = recipient ? extractBody(command, recipient) : std::nullopt;
    if (!recipient && named) {
        recipient = named->recipient;
        body = named->body;
    }
    return MessageIntent{true, recipient, body, said};
}

// A yes-or-no look without the padding removal and the tell patterns of parse: "sag Anna, dass ich
// komme" is false here yet a message to parse. A false answer therefore does not rule out a
// message.
bool MessageIntentDetector::mightBeMessageCommand(const QString& command) const
{
    if (hasExplicitComposePrefix(command))
        return true;
    const QString lowered = command.toLower();
    if (messageContainsAnyOf(lowered, {"nachricht an", "schreibe an", "e-mail an", "email an", "mail an", "schreib mir eine email",
                                "schreib eine email", "write me an email", "write an email", "écris un email à", "ecris un email a",
                                "escribe un correo a"}))
        return true;
    if (messageAnyMatches(messagePatterns().email, lowered))
        return true;
    return lowered.contains(QLatin1String("message to"))
        || (lowered.contains(QLatin1String("schreib")) && lowered.contains(QLatin1String("dass")));
}

bool MessageIntentDetector::hasExplicitComposePrefix(const QString& command) const
{
    const MessagePatterns& p = messagePatterns();
    // The composePrefix patterns must match at the very start, so a "please" left in place would
    // make "please send Anna a message" fail.
    const QString rest = TextTools::trimmed(p.courtesy.replaceFirst(TextTools::trimmed(command), QString()));
    if (rest.isEmpty())
        return false;
    return messageAnyMatches(p.email, rest.toLower()) || messageAnyMatches(p.composePrefix, rest);
}

std::optional<QString> MessageIntentDetector::extractRecipient(const QString& original) const
{
    static const QStringList messageWords = {QStringLiteral("email"), QStringLiteral("e-mail"), QStringLiteral("nachricht"),
                                             QStringLiteral("message"), QStringLiteral("mail")};
    for (const Regex& regex : messagePatterns().recipient) {
        const std::optional<RegexMatch> match = regex.firstMatch(original);
        if (!match || !match->hasGroup(1))
            continue;
        const QString name = messageNameBeforeConnector(TextTools::trimmed(match->captured(1)));
        // A rejected candidate does not end the search; the next pattern gets its turn. Length is
        // counted in graphemes, so 39 pass and 40 do not, and a capture that is just a message
        // word such as "mail" is not taken for a name.
        if (name.isEmpty() || TextTools::graphemeCount(name) > 39 || messageWords.contains(name.toLower()))
            continue;
        return name;
    }
    return std::nullopt;
}

// Works on what follows the first occurrence of the recipient. "Schreib an Anna, dass ich später
// komme" with "Anna" leaves ", dass ich später komme"; the comma goes, "dass " is cut, and "ich
// später komme" is the body. Without a recipient, or when it does not occur in the text, there is
// no body.
std::optional<QString> MessageIntentDetector::extractBody(const QString& original, const std::optional<QString>& recipient) const
{
    if (!recipient)
        return std::nullopt;
    const QString foldedText = TextTools::folded(original);
    const QString foldedRecipient = TextTools::folded(*recipient);
    // The fold keeps positions while it keeps the length; otherwise case alone is ignored.
    const qsizetype at = foldedText.size() == original.size() ? foldedText.indexOf(foldedRecipient)
                                                              : original.indexOf(*recipient, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    QString rest = TextTools::trimmed(original.mid(at + recipient->size()));
    // Remembered before the commas are stripped, because it lets a rest without connector or
    // further comma count as the body: "Anna, thanks a lot" gives "thanks a lot", "Anna thanks a
    // lot" gives nothing.
    const bool beganWithComma = rest.startsWith(QLatin1Char(','));
    while (rest.startsWith(QLatin1Char(',')))
        rest = TextTools::trimmed(rest.mid(1));
    const QString lowered = rest.toLower();
    for (const char* connector : {"dass ", "that ", "saying ", "saying that ", "let know that ", "say that ", "about ", "regarding ",
                                  "re ", "wegen ", "über ", "que ", "sobre "}) {
        const QString key = QString::fromUtf8(connector);
        // The space that ends each connector keeps it a whole word: "queso" is not cut as "que".
        if (lowered.startsWith(key)) {
            const QString body = TextTools::trimmed(rest.mid(key.size()));
            return body.isEmpty() ? std::nullopt : std::optional(body);
        }
    }
    if (const qsizetype comma = rest.indexOf(QLatin1Char(',')); comma >= 0) {
        const QString body = TextTools::trimmed(rest.mid(comma + 1));
        return body.isEmpty() ? std::nullopt : std::optional(body);
    }
    if (beganWithComma && !rest.isEmpty())
        return rest;
    return std::nullopt;
}

}  // namespace ploxen
