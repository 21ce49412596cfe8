#pragma once

// The most recent research request and its result list, so that a follow-up can address a result
// by its number. The list belongs to the account that was current when it was stored: after an
// account change it reads as empty, so one account's results never reach another's notes. Main
// thread only.

#include "platform/Clock.h"
#include "research/ResearchRecords.h"
#include "settings/AccountDataScope.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace ploxen {

class ResearchSessionStore {
public:
    // `scope` and `clock` must outlive the store.
    ResearchSessionStore(const AccountDataScope& scope, const Clock& clock);
    static ResearchSessionStore& shared();

    // Replaces intent, list and time together.
    void setLatest(ResearchIntent intent, QList<PaperResult> results);
    ResearchSessionSnapshot snapshot();
    // The result at that one-based position; nothing outside 1…count.
    std::optional<PaperResult> result(int oneBasedIndex);

    std::optional<ResearchIntent> lastIntent();
    QList<PaperResult> lastResults();
    std::optional<QDateTime> lastUpdatedAt();

private:
    // Forgets what another account stored.
    void dropIfAccountChanged();

    const AccountDataScope& scope_;
    const Clock& clock_;
    AccountDataLease owner_;
    std::optional<ResearchIntent> lastIntent_;
    QList<PaperResult> lastResults_;
    std::optional<QDateTime> lastUpdatedAt_;
};

}  // namespace ploxen
