#pragma once

// The note editor's research of its note: the note read as a research command when it is one
// (else its inferred topic, on the web, eight results), the sources searched within 18 s (a
// failed search leaves none), an article or a brief written from them, else a fallback brief
// linking the first five sources; the result shown in the workspace for the account the note
// belongs to, never for another one signed in meanwhile. The note is not changed.

#include "research/LongFormResearchOutput.h"
#include "research/ResearchError.h"
#include "research/ResearchRecords.h"
#include "research/ResearchSummaryDocument.h"
#include "settings/AccountDataScope.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {


namespace NoteResearch {

constexpr int kSearchTimeoutMs = 18000;
constexpr int kMinimumLimit = 8;
constexpr int kListedSources = 5;

struct Services {
    std::function<std::optional<ResearchIntent>(const QString& text)> parse = [](const QString&) { return std::nullopt; };
    // Empty: no research sources in this build (the search fails).
    std::function<ResearchTask<QList<PaperResult>>(ResearchIntent intent, int timeoutMs)> search;
    // Never fails; nothing when neither an article nor a brief could be written. Empty: nothing.
    std::function<QCoro::Task<std::optional<LongFormResearchOutput>>(QString topic, QList<PaperResult> sources)> compose;
    // The workspace, for the account of `owner`.
    std::function<void(const QString& topic, const QString& article, const QList<PaperResult>& sources, const AccountDataLease& owner)>
        showArticle = [](const QString&, const QString&, const QList<PaperResult>&, const AccountDataLease&) {};
    std::function<void(const ResearchSummaryDocument& document, const AccountDataLease& owner)> showDocument =
        [](const ResearchSummaryDocument&, const AccountDataLease&) {};
};

// What is searched for the trimmed note text.
ResearchIntent searchIntent(const QString& noteText, const Services& services);
// The brief shown when nothing could be written.
ResearchSummaryDocument fallbackDocument(const QString& topic, const QList<PaperResult>& sources);
// The whole run for a trimmed, non-empty note text; shows nothing when `owner` is no longer
// current by the time there is something to show.
QCoro::Task<void> run(QString noteText, Services services, AccountDataScope& scope, AccountDataLease owner);

}  // namespace NoteResearch

}  // namespace ploxen
