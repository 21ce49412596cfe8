#pragma once

// Enriches a note after its text changed: a shopping list, links, the first task's due time and a
// researchable topic (one quick web search) each add to a score, and only a score of 0.72 or more
// gives summary bullets (at most five) and tags (at most three); the web search runs only while
// the user's model choice lets their words leave the computer. Written into the note, the
// enrichment replaces only the tags an enrichment makes; the tags of reminders, which carry their
// reminder's id, stay. Nothing is logged.

#include "records/EnrichedNoteContent.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <optional>

namespace ploxen {

class SettingsStore;

class NoteEnrichmentService {
public:
    // One web result, as the enrichment uses it.
    struct SearchResult {
        QString title;
        QString venue;
        QUrl url;
    };
    struct Operations {
        // A quick web lookup of `topic` (at most `limit` results, shown in the panel) with its own
        // time limit; an error or a time-out counts as no results. Empty: no search in this build.
        std::function<QCoro::Task<Result<QList<SearchResult>, QString>>(QString topic, int limit, int timeoutMs)> search;
        // Whether the note's words may go to that search now: only while the user chose the
        // cloud model. With the on-device model chosen nothing of the note leaves the computer,
        // and the topic counts as a search that found nothing. None: they may.
        std::function<bool()> mayLookUpOnTheWeb;
    };

    static constexpr double kConfidenceThreshold = 0.72;
    static constexpr int kSearchTimeoutMs = 4200;

    explicit NoteEnrichmentService(Operations operations = {});

    // Nothing for a blank note or a score below the threshold. `now` is local time, for task dates.
    QCoro::Task<std::optional<EnrichedNoteContent>> enrich(QString noteText, QString localeIdentifier, QDateTime now) const;
    // Enriches the note with that id and writes the result into `store` while its account is
    // still current (a store that starts no background work is left alone).
    QCoro::Task<void> enrichNoteIfNeeded(SettingsStore& store, QUuid noteId) const;

    // The links of a text, in text order.
    static QList<QUrl> extractURLs(const QString& text);
    static std::optional<QString> extractResearchTopic(const QString& text);
    // Whether an enrichment made the tag (and a new enrichment replaces it).
    static bool isEnrichmentTag(const NoteEnrichmentTag& tag);

private:
    Operations operations_;
};

}  // namespace ploxen
