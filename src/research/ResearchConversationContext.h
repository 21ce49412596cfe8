#pragma once

// The last few questions and answers of the signed-in account, for five minutes, so that a short
// follow-up is understood and answer prompts can carry the recent exchanges. Guarded by its own
// lock; usable from any thread.

#include "platform/Clock.h"
#include "settings/AccountDataScope.h"

#include <QList>
#include <QString>

#include <mutex>
#include <optional>
#include <utility>

namespace ploxen {

struct ConversationEntry {
    QString question;
    QString answer;
    QDateTime timestamp;  // when it was stored or last refreshed

    friend bool operator==(const ConversationEntry&, const ConversationEntry&) = default;
};

class ResearchConversationContext {
public:
    static constexpr double kExpirationSeconds = 300;
    static constexpr int kMaxHistorySize = 5;
    static constexpr int kDefaultRecentLimit = 3;

    // `scope` and `clock` must outlive the context.
    ResearchConversationContext(const AccountDataScope& scope, const Clock& clock);
    static ResearchConversationContext& shared();

    // Stores the exchange when `lease` (the current one when none is given) has an account and is
    // still current, and neither text is blank. The newest question asked again (whatever its
    // capitals, spacing or closing punctuation) is replaced by the new exchange, not added twice.
    void addEntry(const QString& question, const QString& answer, std::optional<AccountDataLease> lease = std::nullopt);
    void set(const QString& question, const QString& answer, std::optional<AccountDataLease> lease = std::nullopt)
    {
        addEntry(question, answer, std::move(lease));
    }
    // The newest valid exchange.
    std::optional<std::pair<QString, QString>> get();
    // The newest valid entries, at most max(limit, 1), oldest first.
    QList<ConversationEntry> recentEntries(int limit = kDefaultRecentLimit);
    // "Q1: …\nA1: …\n\nQ2: …"; empty when there is none.
    QString recentContextString(int limit = kDefaultRecentLimit);
    void clear();
    // More than 300 seconds before now.
    bool isExpired(const QDateTime& date) const;
    bool hasContext();

private:
    // Empties the history when the account changed since it was filled. Lock held.
    void checkAccount();
    void prune();

    const AccountDataScope& scope_;
    const Clock& clock_;
    std::recursive_mutex lock_;
    QList<ConversationEntry> history_;
    AccountDataLease accountLease_;
};

}  // namespace ploxen
