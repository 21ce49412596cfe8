#include "research/UtilityAnswerCache.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace ploxen {

// In the root locale, so the key does not depend on the user's locale (QString::toLower maps
// characters one by one and misses special cases such as a final sigma).
QString UtilityAnswerCache::lowercased(const QString& text)
{
    icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
    unicode.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar*>(unicode.getBuffer()), unicode.length());
}

QString UtilityAnswerCache::key(const QString& prefix, const QString& question)
{
    return prefix + lowercased(question.trimmed());
}

std::optional<FactualAnswer> UtilityAnswerCache::get(const QString& key, Date now)
{
    std::lock_guard lock(mutex_);
    // Many distinct questions would otherwise grow the map for the life of the process: past a
    // modest size, a lookup also drops every entry that has expired.
    if (storage_.size() > sweepThreshold)
        storage_.removeIf([now](const auto& item) { return item.value().expiresAt <= now; });
    const auto found = storage_.constFind(key);
    if (found == storage_.constEnd())
        return std::nullopt;
    if (found->expiresAt > now)
        return found->answer;
    storage_.erase(found);
    return std::nullopt;
}

void UtilityAnswerCache::set(const QString& key, const FactualAnswer& answer, Date expiresAt)
{
    std::lock_guard lock(mutex_);
    storage_.insert(key, Entry{expiresAt, answer});
}

qsizetype UtilityAnswerCache::count() const
{
    std::lock_guard lock(mutex_);
    return storage_.size();
}

}  // namespace ploxen
