/*
 * Scores a note's text by independent checks and turns what they find into tags and bullets.
 * enrich does this on text alone and touches no store. enrichNoteIfNeeded wraps it: it finds the
 * note by id, passes on a copy of its text, and after the wait confirms the store, the account and
 * the note once more before it writes the tags. The labels enrich gives its tags are what
 * isEnrichmentTag later recognises them by, so the two must change together.
 */
#include "notes/intelligence/NoteEnrichmentService.h"

#include "platform/Regex.h"
#include "platform/Scheduler.h"
#include "settings/AccountDataScope.h"
#include "settings/NoteTaskExtractor.h"
#include "settings/SettingsStore.h"

#include <QLocale>
#include <QTimeZone>
#include <QPointer>

#include <algorithm>

namespace ploxen {

namespace {

// Shared by enrich, which writes the label, and isEnrichmentTag, which recognises it.
const QString kDueLabelPrefix = QStringLiteral("Due ");

QString collapsedSpaces(const QString& text)
{
    return text.simplified();
}

}  // namespace

NoteEnrichmentService::NoteEnrichmentService(Operations operations)
    : operations_(std::move(operations))
{
}

QList<QUrl> NoteEnrichmentService::extractURLs(const QString& text)
{
    // Addresses with a scheme, or starting with "www.", up to white space or a quote; closing
    // punctuation of the sentence around them is not part of them.
    static const Regex link(QStringLiteral("\\b(?:(?:https?|ftp)://|www\\.)[^\\s<>\"'`]+"), Regex::CaseInsensitive);
    QList<QUrl> urls;
    for (const RegexMatch& m : link.allMatches(text)) {
        // Closing marks come off one at a time, so an address followed by a bracket and a full
        // stop loses both.
        QString raw = m.captured();
        while (!raw.isEmpty() && QStringLiteral(".,;:!?)]}").contains(raw.back()))
            raw.chop(1);
        // Without a scheme QUrl would read the text as a relative path, and the empty host would
        // leave enrich with the plain label "Link".
        if (raw.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
            raw.prepend(QStringLiteral("http://"));
        const QUrl url(raw, QUrl::TolerantMode);
        if (url.isValid())
            urls << url;
    }
    return urls;
}

// Looks for words after a cue such as "about" or "plugin" and takes them up to the first character
// outside the class: "Read about solar panels, then call" gives "solar panels". The result is in
// lower case.
std::optional<QString> NoteEnrichmentService::extractResearchTopic(const QString& text)
{
    const QString lower = text.toLower();
    static const QList<Regex> patterns{
        Regex(QStringLiteral("(?:about|on|zu|über)\\s+([a-z0-9äöüß\\-\\s]{3,80})"), Regex::CaseInsensitive),
        Regex(QStringLiteral("(?:addon|add-on|plugin|tool|framework|library)\\s+([a-z0-9äöüß\\-\\s]{2,80})"), Regex::CaseInsensitive),
    };
    for (const Regex& pattern : patterns) {
        if (const auto m = pattern.firstMatch(lower)) {
            const QString topic = collapsedSpaces(m->captured(1));
            // The pattern's minimum counts white space too, so the length is measured again after
            // collapsing; a capture that is too short passes the turn to the next pattern.
            if (topic.size() >= 3)
                return topic;
        }
    }
    // A text of ten words or fewer is its own topic. This path has no minimum length, which is why
    // enrich tests the size again.
    const QStringList words = lower.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() <= 10)
        return words.join(QLatin1Char(' '));
    return std::nullopt;
}

// Decides which tags the next enrichment throws away. The reminder id is tested first, so a tag
// that carries one is kept whatever its type or label. Link tags without an id count as the
// enrichment's own whatever their label.
bool NoteEnrichmentService::isEnrichmentTag(const NoteEnrichmentTag& tag)
{
    if (tag.reminderId)
        return false;  // a reminder's own tag
    switch (tag.type) {
    case NoteEnrichmentTagType::shopping:
        return tag.label == QStringLiteral("Shopping");
    case NoteEnrichmentTagType::link:
        return true;
    case NoteEnrichmentTagType::reminder:
        return tag.label.startsWith(kDueLabelPrefix);
    case NoteEnrichmentTagType::research:
        return tag.label == QStringLiteral("Research");
    }
    return false;
}

QCoro::Task<std::optional<EnrichedNoteContent>> NoteEnrichmentService::enrich(QString noteText, QString localeIdentifier,
                                                                              QDateTime now) const
{
    const QString text = noteText.trimmed();
    if (text.isEmpty())
        co_return std::nullopt;
    const Operations ops = operations_;
    const QString lower = text.toLower();
    // No single check reaches the threshold of 0.72. A link and a topic do (0.45 + 0.28 = 0.73),
    // while shopping words and a task do not (0.35 + 0.35 = 0.70). The sum can go up to 1.55 and
    // is passed on as it is.
    double score = 0;
    QStringList bullets;
    QList<NoteEnrichmentTag> tags;

    if (lower.contains(QStringLiteral("shopping")) || lower.contains(QStringLiteral("grocery")) || lower.contains(QStringLiteral("einkauf"))
        || lower.contains(QStringLiteral("kaufen")) || text.contains(QStringLiteral("[ ]"))) {
        tags << NoteEnrichmentTag{.type = NoteEnrichmentTagType::shopping, .label = QStringLiteral("Shopping")};
        bullets << QStringLiteral("Detected shopping/task list content.");
        score += 0.35;
    }

    const QList<QUrl> urls = extractURLs(text);
    if (!urls.isEmpty()) {
        // At most two links become tags, though all of them were counted for the wording of the
        // bullet.
        for (const QUrl& url : urls.mid(0, 2)) {
            QString host = url.host();
            host.remove(QStringLiteral("www."));
            tags << NoteEnrichmentTag{.type = NoteEnrichmentTagType::link,
                                      .label = host.isEmpty() ? QStringLiteral("Link") : host,
                                      .url = url.toString(QUrl::FullyEncoded)};
        }
        bullets << QStringLiteral("Referenced link") + (urls.size() >= 2 ? QStringLiteral("s") : QString())
                       + QStringLiteral(" captured for quick reopen.");
        score += 0.45;
    }

    const QList<NoteTaskItem> tasks = NoteTaskExtractor::extract(text, localeIdentifier, now);
    if (!tasks.isEmpty()) {
        bullets << QStringLiteral("Detected %1 actionable task%2 with timing context.")
                       .arg(tasks.size())
                       .arg(tasks.size() >= 2 ? QStringLiteral("s") : QString());
        score += 0.35;
        // Tasks score with or without a due time; the tag needs one and is taken from the first
        // task alone. The time is converted to the zone of `now`, and the label shows no date.
        if (const auto due = tasks.first().dueAt) {
            const QTime time = due->toDateTime().toTimeZone(now.timeZone()).time();
            tags << NoteEnrichmentTag{.type = NoteEnrichmentTagType::reminder,
                                      .label = kDueLabelPrefix + QLocale().toString(time, QLocale::ShortFormat)};
        }
    }

    if (const auto topic = extractResearchTopic(text); topic && topic->size() >= 3) {
        // The topic scores before any search, so a note can pass the threshold without the web; a
        // search with a hit adds 0.12 more.
        score += 0.28;
        std::optional<QList<SearchResult>> results;
        if (ops.search && (!ops.mayLookUpOnTheWeb || ops.mayLookUpOnTheWeb())) {
            const Result<QList<SearchResult>, QString> found = co_await ops.search(*topic, 3, kSearchTimeoutMs);
            if (found.ok())
                results = found.value();
        }
        if (results && !results->isEmpty()) {
            const SearchResult& first = results->first();
            bullets << QStringLiteral("Quick context: ") + first.title;
            tags << NoteEnrichmentTag{.type = NoteEnrichmentTagType::research,
                                      .label = QStringLiteral("Research"),
                                      .url = first.url.toString(QUrl::FullyEncoded),
                                      .source = first.venue};
            score += 0.12;
        }
    }

    if (score < kConfidenceThreshold)
        co_return std::nullopt;
    bullets.removeAll(QString());
    if (bullets.isEmpty())
        co_return std::nullopt;
    // The order in which tags were added decides which survive: with a shopping tag and two link
    // tags the three places are taken, and the due and research tags fall away.
    co_return EnrichedNoteContent{bullets.mid(0, 5), std::nullopt, tags.mid(0, 3), score};
}

QCoro::Task<void> NoteEnrichmentService::enrichNoteIfNeeded(SettingsStore& settings, QUuid noteId) const
{
    if (!settings.synchronizesManagers())
        co_return;
    QPointer<SettingsStore> store(&settings);
    const AccountDataLease lease = settings.accountScope().current();
    // Gives a position that holds only until the list changes, so it is looked up again after the
    // wait.
    const auto find = [&]() -> std::optional<qsizetype> {
        const QList<NoteEntry>& notes = store->notes();
        const auto it = std::find_if(notes.cbegin(), notes.cend(), [&](const NoteEntry& n) { return n.id == noteId; });
        return it == notes.cend() ? std::nullopt : std::optional<qsizetype>(it - notes.cbegin());
    };
    const auto index = find();
    if (!index)
        co_return;
    const QString text = store->notes()[*index].text.trimmed();
    if (text.isEmpty())
        co_return;
    const std::optional<EnrichedNoteContent> result =
        co_await enrich(text, QLocale().name(), settings.scheduler().clock().wallNow().toLocalTime());
    // The store may be gone after the wait, so `store` is tested before it is used, and `settings`
    // is not touched from here on. The lease was taken before the wait; if the account has changed
    // since, nothing is written.
    if (!store || !store->accountScope().isCurrent(lease))
        co_return;
    // Without a result the note keeps its present tags and its id joins enrichmentSuggestions; a
    // later success takes the id out again.
    if (!result) {
        store->enrichmentSuggestions.mutate([&](QSet<QUuid>& ids) { ids.insert(noteId); });
        co_return;
    }
    const auto again = find();
    if (!again)
        co_return;
    store->notes.mutate([&](QList<NoteEntry>& notes) {
        NoteEntry note = notes[*again];
        // Only the enrichment's own tags are replaced; a reminder's tag stays with its note.
        QList<NoteEnrichmentTag> tags;
        for (const NoteEnrichmentTag& tag : note.tags) {
            if (!isEnrichmentTag(tag))
                tags << tag;
        }
        // Kept tags come first. The limit of three covers the new tags alone, so a note with two
        // reminder tags can end up with five.
        note.tags = tags + result->tags;
        notes[*again] = NoteEntry::make(note);
    });
    store->enrichmentSuggestions.mutate([&](QSet<QUuid>& ids) { ids.remove(noteId); });
}

}  // namespace ploxen
