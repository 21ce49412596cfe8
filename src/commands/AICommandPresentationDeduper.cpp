/*
 * Reduces a topic to a key of its significant words and a set of its longer ones, then compares
 * both with records of earlier presentations. Asking whether to suppress first drops expired
 * records, then either finds a repeat or stores the new presentation, so that call changes state.
 * The plain lookup leaves the records alone, checks their age itself and matches across recordings
 * and surfaces.
 */
#include "commands/AICommandPresentationDeduper.h"

#include "text/TextTools.h"

#include <algorithm>

namespace ploxen {

namespace {

// Words are looked up here after folding, so an entry must be in folded form to match.
const QSet<QString>& dedupeFillerWords()
{
    static const QSet<QString> words = {
        QStringLiteral("a"),      QStringLiteral("an"),     QStringLiteral("and"),    QStringLiteral("answer"), QStringLiteral("article"),
        QStringLiteral("artikel"), QStringLiteral("about"), QStringLiteral("auf"),    QStringLiteral("bitte"),  QStringLiteral("brief"),
        QStringLiteral("compose"), QStringLiteral("create"), QStringLiteral("draft"), QStringLiteral("find"),   QStringLiteral("for"),
        QStringLiteral("give"),   QStringLiteral("how"),    QStringLiteral("ich"),    QStringLiteral("latest"), QStringLiteral("make"),
        QStringLiteral("me"),     QStringLiteral("mir"),    QStringLiteral("on"),     QStringLiteral("please"), QStringLiteral("research"),
        QStringLiteral("search"), QStringLiteral("show"),   QStringLiteral("the"),    QStringLiteral("to"),     QStringLiteral("ueber"),
        QStringLiteral("uber"),   QStringLiteral("und"),    QStringLiteral("what"),   QStringLiteral("write"),  QStringLiteral("zu"),
    };
    return words;
}

}  // namespace

QString AICommandPresentationDeduper::normalizedTopicKey(const QString& topic)
{
    const QString folded = TextTools::folded(topic);
    QString spaced;
    spaced.reserve(folded.size());
    // Walks code points rather than UTF-16 units so that surrogate pairs stay whole; marks are
    // kept because a space in their place would split the word.
    for (const char32_t c : folded.toUcs4()) {
        const bool keep = QChar::isLetterOrNumber(c) || QChar::isMark(c);
        spaced += keep ? QString::fromUcs4(&c, 1) : QStringLiteral(" ");
    }
    QStringList kept;
    for (const QString& word : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "find the latest news on solar power" becomes "news solar power". A topic made only of
        // fillers and single characters yields an empty key.
        if (TextTools::graphemeCount(word) >= 2 && !dedupeFillerWords().contains(word))
            kept << word;
    }
    return kept.join(QLatin1Char(' '));
}

QSet<QString> AICommandPresentationDeduper::topicTokenSet(const QString& topic)
{
    QSet<QString> tokens;
    for (const QString& word : normalizedTopicKey(topic).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (TextTools::graphemeCount(word) >= 3)
            tokens.insert(word);
    }
    return tokens;
}

bool AICommandPresentationDeduper::isWithin(const PresentationRecord& record, const QDateTime& now, double window)
{
    // A record stamped later than now gives a negative age and counts as within the window.
    return double(record.timestamp.msecsTo(now)) / 1000.0 <= window;
}

bool AICommandPresentationDeduper::isSimilar(const QString& key, const QSet<QString>& tokens, const PresentationRecord& record)
{
    if (key == record.topicKey)
        return true;
    // Containment is a plain substring test, so both keys must be long; a short key would match
    // too many others.
    if (TextTools::graphemeCount(key) >= 24 && TextTools::graphemeCount(record.topicKey) >= 24
        && (record.topicKey.contains(key) || key.contains(record.topicKey)))
        return true;
    const qsizetype smaller = std::min(tokens.size(), record.topicTokens.size());
    if (smaller < 4)
        return false;
    const qsizetype shared = QSet<QString>(tokens).intersect(record.topicTokens).size();
    // With 4 shared words, a smaller set of 6 passes (0.67) but one of 7 does not (0.57). The copy
    // is needed because intersect changes the set it is called on.
    return shared >= 4 && double(shared) / double(smaller) >= 0.58;
}

void AICommandPresentationDeduper::prune(const QDateTime& now, double window)
{
    // Removal is permanent: a later call with a longer window can't bring back what a shorter one
    // dropped.
    std::erase_if(records_, [&](const PresentationRecord& record) { return !isWithin(record, now, window); });
}

bool AICommandPresentationDeduper::hasRecentSimilarTopic(const QString& topic, const QDateTime& now, double window) const
{
    const QString key = normalizedTopicKey(topic);
    if (key.isEmpty())
        return false;
    const QSet<QString> tokens = topicTokenSet(topic);
    return std::any_of(records_.begin(), records_.end(), [&](const PresentationRecord& record) {
        return isWithin(record, now, window) && isSimilar(key, tokens, record);
    });
}

bool AICommandPresentationDeduper::shouldSuppress(const QString& topic, const QUuid& recording, const QString& surface,
                                                  const QDateTime& now, double window)
{
    prune(now, window);
    const QString key = normalizedTopicKey(topic);
    // A topic without significant words is neither suppressed nor recorded.
    if (key.isEmpty())
        return false;
    const QSet<QString> tokens = topicTokenSet(topic);
    for (const PresentationRecord& record : records_) {
        // Only the same recording showing it again where it showed it repeats it: the same
        // question asked again is a new recording, and one recording may show its answer in the
        // panel and then in the workspace.
        if (record.recording == recording && record.surface == surface && isSimilar(key, tokens, record))
            return true;
    }
    // Reached only when nothing matched, so a suppressed repeat doesn't renew the timestamp and
    // the window runs from the recorded showing.
    records_.push_back(PresentationRecord{key, tokens, recording, surface, now});
    return false;
}

}  // namespace ploxen
