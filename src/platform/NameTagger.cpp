/*
 * Searches text for listed names, or finds none where no list exists, and reports hits as
 * half-open ranges. The language argument plays no part in either tagger.
 */
#include "platform/NameTagger.h"

#include <algorithm>

namespace ploxen {

const NameTagger& NameTagger::system()
{
    static const UntrainedNameTagger tagger;
    return tagger;
}

QList<NameTagger::TaggedName> UntrainedNameTagger::taggedNames(const QString&, const std::optional<QString>&) const
{
    return {};
}

QList<NameTagger::TaggedName> InMemoryNameTagger::taggedNames(const QString& text, const std::optional<QString>&) const
{
    QList<TaggedName> found;
    for (const Entry& entry : names_) {
        qsizetype from = 0;
        while ((from = text.indexOf(entry.name, from, Qt::CaseInsensitive)) >= 0) {
            const qsizetype end = from + entry.name.size();
            const bool wholeBefore = from == 0 || !text.at(from - 1).isLetterOrNumber();
            const bool wholeAfter = end == text.size() || !text.at(end).isLetterOrNumber();
            // For the name "Ann" in "Joanna, Ann", the hit at 2 fails because "o" precedes it; the
            // one at 8 to 11 is kept.
            if (wholeBefore && wholeAfter)
                found.append({from, end, entry.kind});
            from = end;
        }
    }
    // Hits were gathered name by name, so they are not yet in text order.
    std::sort(found.begin(), found.end(), [](const TaggedName& a, const TaggedName& b) { return a.start < b.start; });
    return found;
}

}  // namespace ploxen
