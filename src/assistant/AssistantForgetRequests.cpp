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
