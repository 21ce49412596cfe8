#pragma once

// The document every summary job of the summary writer returns: a title, a Markdown body and how
// many sources it rests on, with the structured form and the capture details that only the screen
// summaries fill in. A plain value, built memberwise without validation. A summary of looked-up
// results also carries those results, so that whoever shows it lists the sources it counts.

#include "records/MeetingSummaryDocument.h"
#include "records/TextModelRun.h"
#include "input/capture/CapturedTextSnapshot.h"
#include "research/ResearchRecords.h"

#include <QString>

#include <optional>

namespace ploxen {

struct ResearchSummaryDocument {
    QString title;
    QString body;  // Markdown
    int sourceCount = 0;
    std::optional<MeetingSummaryDocument> structuredDocument;
    std::optional<CapturedTextSnapshot> captureMetadata;
    QList<PaperResult> sources;  // the looked-up results a research summary rests on; else empty
    // The model whose answer the body is; none for a summary written by fixed rules.
    std::optional<TextModelRun> writtenBy = std::nullopt;
    // Without a model, where the body came from, where the writer says: one of the history trace's
    // text sources ("rules", "web_service").
    QString textSource = {};

    // How many sources the document rests on, as its window and History count them: the looked-up
    // results it was written from, else the count its writer gave.
    qsizetype countedSources() const { return sources.isEmpty() ? sourceCount : sources.size(); }

    // The model, else the source; none where neither is said.
    std::optional<TextAuthor> author() const
    {
        if (writtenBy && !writtenBy->modelID.trimmed().isEmpty())
            return TextAuthor::byModel(*writtenBy);
        if (!textSource.isEmpty())
            return TextAuthor::bySource(textSource);
        return std::nullopt;
    }

    friend bool operator==(const ResearchSummaryDocument&, const ResearchSummaryDocument&) = default;
};

}  // namespace ploxen
