#pragma once

// What the note store asks of its neighbours when it files or changes a note: the frontmost
// application, the dictation pipeline's final clean-up, rule-based task extraction, task
// suggestions and enrichment. The task extraction defaults to the rule-based extractor; every
// other method defaults to doing nothing, so a store without those subsystems still files notes
// (with no source application and no background work). The real subsystems override what they
// provide. All calls come on the main thread.

#include "records/NoteTaskItem.h"
#include "settings/NoteTaskExtractor.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

class NoteCaptureServices {
public:
    virtual ~NoteCaptureServices() = default;

    // The id of the application in front right now; none when there is none or it has no id.
    virtual std::optional<QString> frontmostApplicationId() const { return std::nullopt; }
    // The final dictation normalisation, run with developer dictation and development telemetry
    // off. The default hands the text back.
    virtual QString normalizeDictationOutput(const QString& text) const { return text; }
    // The tasks read from a note text, for a locale id such as "de_DE", at local time `now`.
    virtual QList<NoteTaskItem> extractTasks(const QString& text, const QString& localeIdentifier, const QDateTime& now) const
    {
        return NoteTaskExtractor::extract(text, localeIdentifier, now);
    }
    // Proposes tasks for the note later; the proposals land in its `suggestedTasks`.
    virtual void scheduleTaskSuggestions(const QUuid& /*noteId*/, const QString& /*text*/) {}
    // Enriches the note (tags, links, research) in the background.
    virtual void enrichNote(const QUuid& /*noteId*/) {}

    // The form without the neighbouring subsystems.
    static NoteCaptureServices& none()
    {
        static NoteCaptureServices services;
        return services;
    }
};

}  // namespace ploxen
