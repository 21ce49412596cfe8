/*
 * Every reader first compares the lease taken at the last store with the scope's current account
 * and wipes the stored search on a mismatch, so an account change takes effect at the next read.
 */
#include "research/ResearchSessionStore.h"

namespace ploxen {

ResearchSessionStore::ResearchSessionStore(const AccountDataScope& scope, const Clock& clock)
    : scope_(scope), clock_(clock), owner_(scope.current())
{
}

ResearchSessionStore& ResearchSessionStore::shared()
{
    static ResearchSessionStore store(AccountDataScope::shared(), Clock::system());
    return store;
}

void ResearchSessionStore::dropIfAccountChanged()
{
    if (scope_.isCurrent(owner_))
        return;
    // The new lease lets later reads under the same account return early instead of clearing
    // again.
    owner_ = scope_.current();
    lastIntent_.reset();
    lastResults_.clear();
    lastUpdatedAt_.reset();
}

void ResearchSessionStore::setLatest(ResearchIntent intent, QList<PaperResult> results)
{
    // Renewed together with the data: under an outdated lease the next read would wipe the list
    // just stored.
    owner_ = scope_.current();
    lastIntent_ = std::move(intent);
    lastResults_ = std::move(results);
    lastUpdatedAt_ = clock_.wallNow();
}

ResearchSessionSnapshot ResearchSessionStore::snapshot()
{
    dropIfAccountChanged();
    return {lastIntent_, lastResults_};
}

std::optional<PaperResult> ResearchSessionStore::result(int oneBasedIndex)
{
    dropIfAccountChanged();
    // With three results, 3 reads index 2, while 0 and 4 give nothing; an empty list refuses every
    // number.
    if (oneBasedIndex < 1 || oneBasedIndex > lastResults_.size())
        return std::nullopt;
    return lastResults_[oneBasedIndex - 1];
}

std::optional<ResearchIntent> ResearchSessionStore::lastIntent()
{
    dropIfAccountChanged();
    return lastIntent_;
}

QList<PaperResult> ResearchSessionStore::lastResults()
{
    dropIfAccountChanged();
    return lastResults_;
}

std::optional<QDateTime> ResearchSessionStore::lastUpdatedAt()
{
    dropIfAccountChanged();
    return lastUpdatedAt_;
}

}  // namespace ploxen
