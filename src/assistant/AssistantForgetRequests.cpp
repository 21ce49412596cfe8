#include "assistant/AssistantForgetRequests.h"

#include "platform/Regex.h"
#include "text/CommandPaddingNormalizer.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace ploxen::AssistantForgetRequests {

namespace {

// The words before the request ("hey, ok, can you please …") and after it ("… anymore, thanks").
const QString kLead = QStringLiteral(R"(^\s*(?:)") + CommandPaddingNormalizer::addressPattern()
                      + QStringLiteral(R"(|(?:hey|hi|ok|okay|so|and|actually|oh|also|please)[\s,]+)*)"
                                       R"((?:(?:can|could|would|will) you (?:please )?|i (?:want|need) you to |i'?d like you to |you (?:can|may|should) |please )?(?:please )?)");
const QString kTail = QStringLiteral(R"((?:\s+any\s?more)?[\s,.!]*(?:(?:please|thanks|thank you)[\s.!]*)?$)");

// The words of a fact and of a subject, each without its possessive and plural "s", and without
// the words that do not say what it is about.
QSet<QString> topicWords(const QString& text)
{
    static const QSet<QString> plain{
        QStringLiteral("the"),      QStringLiteral("and"),   QStringLiteral("that"),   QStringLiteral("this"),     QStringLiteral("what"),
        QStringLiteral("about"),    QStringLiteral("with"),  QStringLiteral("for"),    QStringLiteral("from"),     QStringLiteral("are"),
        QStringLiteral("was"),      QStringLiteral("were"),  QStringLiteral("has"),    QStringLiteral("have"),     QStringLiteral("had"),
        QStringLiteral("you"),      QStringLiteral("your"),  QStringLiteral("yours"),  QStringLiteral("mine"),     QStringLiteral("our"),
        QStringLiteral("told"),     QStringLiteral("said"),  QStringLiteral("mentioned"), QStringLiteral("remember"), QStringLiteral("called"),
        QStringLiteral("named"),    QStringLiteral("name"),  QStringLiteral("thing"),  QStringLiteral("stuff"),    QStringLiteral("fact"),
        QStringLiteral("info"),     QStringLiteral("information"), QStringLiteral("detail"), QStringLiteral("any"), QStringLiteral("more"),
        QStringLiteral("just"),     QStringLiteral("also"),  QStringLiteral("please"), QStringLiteral("who"),      QStringLiteral("which")};
    QString folded = text.toLower();
    folded.replace(QChar(0x2019), QLatin1Char('\''));
    static const Regex possessive(QStringLiteral(R"('s\b|'\b)"));
    folded = possessive.replace(folded, QString());
    QSet<QString> words;
    QString word;
    const auto flush = [&] {
        if (word.size() > 3 && word.endsWith(QLatin1Char('s')) && !word.endsWith(QLatin1String("ss")))
            word.chop(1);
        if (word.size() >= 3 && !plain.contains(word))
            words.insert(word);
        word.clear();
    };
    for (const QChar c : folded) {
        if (c.isLetterOrNumber())
            word.append(c);
        else
            flush();
    }
    flush();
    return words;
}

// A word as the comparisons read it: lower case, without its plural "s".
QString foldedWord(QString word)
{
    word = word.toLower();
    if (word.size() > 3 && word.endsWith(QLatin1Char('s')) && !word.endsWith(QLatin1String("ss")))
        word.chop(1);
    return word;
}

// The words of a text as written: runs of letters and digits (an apostrophe ends one, so "I'm"
// is "I" and "m", "Marta's" is "Marta" and "s").
QStringList writtenWords(const QString& text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// What a fact says of its subject, as the words that must be in a text that quotes it.
QSet<QString> tellingWords(const QString& fact)
{
    const QStringList words = writtenWords(fact);
    // Its numbers and names: "4711", "3rd", "Marta" (a capital past the first word, "I" aside).
    QSet<QString> telling;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        const bool number = std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
        const bool name = i > 0 && word.size() > 1 && word.front().isUpper();
        if (number || name)
            telling.insert(foldedWord(word));
    }
    if (!telling.isEmpty())
        return telling;
    // Else what follows the word that links it to its subject: "teal" of "my favourite colour is
    // teal", "vegetarian" of "I'm vegetarian".
    static const QSet<QString> links{QStringLiteral("is"),  QStringLiteral("are"),    QStringLiteral("was"),   QStringLiteral("were"),
                                     QStringLiteral("am"),  QStringLiteral("m"),      QStringLiteral("re"),    QStringLiteral("be"),
                                     QStringLiteral("called"), QStringLiteral("named"), QStringLiteral("means")};
    qsizetype after = -1;
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (links.contains(words[i].toLower()))
            after = i + 1;
    }
    if (after > 0) {
        telling = topicWords(words.mid(after).join(QLatin1Char(' ')));
        if (!telling.isEmpty())
            return telling;
    }
    return topicWords(fact);
}

QString collapsed(const QString& text)
{
    QString folded = text.toLower();
    folded.replace(QChar(0x2019), QLatin1Char('\''));
    folded = folded.simplified();
    while (folded.endsWith(QLatin1Char('.')) || folded.endsWith(QLatin1Char('!')) || folded.endsWith(QLatin1Char('?')))
        folded.chop(1);
    return folded;
}

}  // namespace

const QString nothingToForgetReply = QStringLiteral(
    "I don\u2019t have anything like that among what you asked me to remember, so there was nothing to forget. "
    "To clear this conversation and everything it remembers, type /clear.");

std::optional<Request> request(const QString& text)
{
    const QString limited = text.left(600);
    // "forget that", "forget it", "forget what I just told you": what was remembered last.
    static const Regex last(QStringLiteral("(?i)") + kLead + QStringLiteral(R"((?:forget|unremember) (?:that|it|this|what i (?:just )?(?:said|told you|mentioned)))") + kTail);
    if (last.matches(limited))
        return Request{QString(), true};
    static const QList<std::pair<Regex, bool>> forms{
        {Regex(QStringLiteral("(?i)") + kLead + QStringLiteral(R"((?:forget|unremember) (?:that|the fact that|what i (?:told you|said|mentioned|asked you to remember) about)\s+(.+?))") + kTail), true},
        {Regex(QStringLiteral("(?i)") + kLead + QStringLiteral(R"((?:stop remembering|no longer remember|don'?t remember|do not remember)(?: that)?\s+(.+?))") + kTail), true},
        {Regex(QStringLiteral("(?i)") + kLead + QStringLiteral(R"(forget(?: about)?\s+(.+?))") + kTail), false},
    };
    for (const auto& [form, namesMemory] : forms) {
        const std::optional<RegexMatch> match = form.firstMatch(limited);
        if (!match || !match->hasGroup(1))
            continue;
        const QString subject = match->captured(1).trimmed();
        if (subject.isEmpty() || subject.endsWith(QLatin1Char('?')))
            return std::nullopt;
        return Request{subject, namesMemory};
    }
    return std::nullopt;
}

bool names(const QString& fact, const QString& subject)
{
    const QString whole = collapsed(fact);
    if (!whole.isEmpty() && collapsed(subject).contains(whole))
        return true;
    const QSet<QString> wanted = topicWords(subject);
    if (wanted.isEmpty())
        return false;
    const QSet<QString> held = topicWords(fact);
    return std::all_of(wanted.cbegin(), wanted.cend(), [&held](const QString& word) { return held.contains(word); });
}

bool quotes(const QString& fact, const QString& text)
{
    const QSet<QString> telling = tellingWords(fact);
    if (telling.isEmpty())
        return false;
    QSet<QString> held;
    for (const QString& word : writtenWords(QString(text).replace(QChar(0x2019), QLatin1Char('\''))))
        held.insert(foldedWord(word));
    return std::all_of(telling.cbegin(), telling.cend(), [&held](const QString& word) { return held.contains(word); });
}

namespace {

// Functions, not constants: a reply may be asked for while other files' constants are made.
QString forgotOne()
{
    return QStringLiteral("Done. I\u2019ve forgotten it, and I won\u2019t use it in my answers.");
}

QString forgotSeveral()
{
    return QStringLiteral("Done. I\u2019ve forgotten the %1 things you asked me to remember about that, and I won\u2019t use them in my answers.");
}

}  // namespace

QString forgotReply(qsizetype forgotten)
{
    return forgotten == 1 ? forgotOne() : forgotSeveral().arg(forgotten);
}

bool isReply(const QString& text)
{
    if (text == forgotOne() || text == nothingToForgetReply)
        return true;
    const QString several = forgotSeveral();
    const qsizetype at = several.indexOf(QLatin1String("%1"));
    const QString before = several.left(at);
    const QString after = several.mid(at + 2);
    if (text.size() <= before.size() + after.size() || !text.startsWith(before) || !text.endsWith(after))
        return false;
    const QString count = text.mid(before.size(), text.size() - before.size() - after.size());
    return std::all_of(count.cbegin(), count.cend(), [](QChar c) { return c.isDigit(); });
}

QList<AssistantChatMessage> withoutForgetTurns(const QList<AssistantChatMessage>& messages)
{
    const auto isForgetReply = [](const AssistantChatMessage& message) {
        return message.role == AssistantMessageRole::assistant && !message.pending() && isReply(message.content);
    };
    QList<AssistantChatMessage> kept;
    kept.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const AssistantChatMessage& message = messages[i];
        if (isForgetReply(message))
            continue;
        // A request is told by the reply it got: "forget about the weather" that forgot nothing
        // was answered as any other turn, and stays.
        if (message.role == AssistantMessageRole::user && i + 1 < messages.size() && isForgetReply(messages[i + 1])
            && request(message.content))
            continue;
        kept.append(message);
    }
    return kept;
}

}  // namespace ploxen::AssistantForgetRequests
