#pragma once

// A short-lived, in-memory store of finished quick answers, so that a question repeated within
// seconds is answered without another request and a lookup that just failed is not retried at
// once. Each quick-answer service owns one; nothing reaches disk.

#include "platform/Date.h"
#include "research/ResearchRecords.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace ploxen {

class UtilityAnswerCache {
public:
    // Key prefixes of the owning services, so that their entries never meet.
    static constexpr const char* financePrefix = "finance:";
    static constexpr const char* weatherPrefix = "weather:";

    // `prefix` followed by the question trimmed of surrounding white space and line breaks and
    // lower-cased independently of the user's locale.
    static QString key(const QString& prefix, const QString& question);
    // Full Unicode lower-casing, the same under every user locale (the key's folding).
    static QString lowercased(const QString& text);

    // The stored answer, unchanged, when its entry expires strictly after `now`. An entry expiring
    // at or before `now` is removed and nothing is returned.
    std::optional<FactualAnswer> get(const QString& key, Date now);
    // Stores `answer` under `key`, replacing any entry already there.
    void set(const QString& key, const FactualAnswer& answer, Date expiresAt);

    // Beyond this many entries a lookup sweeps out every expired one; below it an expired entry
    // leaves only when it is itself looked up.
    static constexpr qsizetype sweepThreshold = 128;

    // Entries held, expired ones included until their next lookup.
    qsizetype count() const;

private:
    struct Entry {
        Date expiresAt;
        FactualAnswer answer;
    };

    // Callers run on any thread; each get and set is one step under the lock, never held across
    // the network work between them.
    mutable std::mutex mutex_;
    QHash<QString, Entry> storage_;
};

}  // namespace ploxen
