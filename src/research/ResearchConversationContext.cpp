#include "research/ResearchConversationContext.h"

#include "platform/Log.h"
#include "text/TextTools.h"

#include <algorithm>

namespace ploxen {

namespace {

LogLine contextLog()
{
    return LogLine(QStringLiteral("[ResearchContext]"), QStringLiteral("💬"));
}

// The same question asked again in other capitals, spacing or closing punctuation (one road
// records the words as said, another the cleaned query) is one question.
QString questionKey(const QString& question)
{
    return TextTools::words(TextTools::trimmedOfPunctuation(question).toCaseFolded()).join(QLatin1Char(' '));
}

}  // namespace

ResearchConversationContext::ResearchConversationContext(const AccountDataScope& scope, const Clock& clock)
    : scope_(scope), clock_(clock), accountLease_(scope.current())
{
}

ResearchConversationContext& ResearchConversationContext::shared()
{
    static ResearchConversationContext context(AccountDataScope::shared(), Clock::system());
    return context;
}

void ResearchConversationContext::checkAccount()
{
    const AccountDataLease current = scope_.current();
    if (current == accountLease_)
        return;
    history_.clear();
    accountLease_ = current;
}

void ResearchConversationContext::prune()
{
    history_.removeIf([this](const ConversationEntry& entry) { return isExpired(entry.timestamp); });
}

bool ResearchConversationContext::isExpired(const QDateTime& date) const
{
    return date.msecsTo(clock_.wallNow()) > qint64(kExpirationSeconds * 1000);
}

void ResearchConversationContext::addEntry(const QString& question, const QString& answer,
                                           std::optional<AccountDataLease> lease)
{
    std::lock_guard guard(lock_);
    checkAccount();
    const AccountDataLease owner = lease.value_or(scope_.current());
    if (!owner.accountID || !scope_.isCurrent(owner))
        return;
    const QString q = question.trimmed();
    const QString a = answer.trimmed();
    if (q.isEmpty() || a.isEmpty())
        return;
    prune();
    const QDateTime now = clock_.wallNow();
    // A repeat of the newest question takes its place, with the answer given last.
    if (!history_.isEmpty() && questionKey(history_.last().question) == questionKey(q))
        history_.last() = {q, a, now};
    else
        history_.append({q, a, now});
    while (history_.size() > kMaxHistorySize)
        history_.removeFirst();
    contextLog()
        .text(QStringLiteral("Stored context"))
        .kv(QStringLiteral("entries"), int(history_.size()))
        .kv(QStringLiteral("latestQuestionChars"), int(q.size()));
}

std::optional<std::pair<QString, QString>> ResearchConversationContext::get()
{
    std::lock_guard guard(lock_);
    checkAccount();
    prune();
    if (history_.isEmpty())
        return std::nullopt;
    return std::pair{history_.last().question, history_.last().answer};
}

QList<ConversationEntry> ResearchConversationContext::recentEntries(int limit)
{
    std::lock_guard guard(lock_);
    checkAccount();
    prune();
    const qsizetype count = std::min<qsizetype>(std::max(limit, 1), history_.size());
    return history_.mid(history_.size() - count);
}

QString ResearchConversationContext::recentContextString(int limit)
{
    std::lock_guard guard(lock_);
    const QList<ConversationEntry> entries = recentEntries(limit);
    QStringList blocks;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        blocks.append(QStringLiteral("Q%1: %2\nA%1: %3").arg(i + 1).arg(entries[i].question, entries[i].answer));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

void ResearchConversationContext::clear()
{
    std::lock_guard guard(lock_);
    history_.clear();
    contextLog().text(QStringLiteral("Cleared context"));
}

bool ResearchConversationContext::hasContext()
{
    std::lock_guard guard(lock_);
    checkAccount();
    prune();
    return !history_.isEmpty();
}

}  // namespace ploxen
