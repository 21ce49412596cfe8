#pragma once

// What enriching a note's text gives its callers: summary bullets, extra information and tags.
// Handed over in memory only; it is never stored.

#include "records/NoteEnrichmentTag.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct EnrichedNoteContent {
    QStringList summaryBullets {};
    std::optional<QString> extraInfo {};
    QList<NoteEnrichmentTag> tags {};
    double confidence = 0;

    friend bool operator==(const EnrichedNoteContent&, const EnrichedNoteContent&) = default;
};

}  // namespace ploxen
