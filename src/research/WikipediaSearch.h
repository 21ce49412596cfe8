#pragma once

// The encyclopedia behind the documentation search: the English Wikipedia's search API and the
// records of its hits.

#include "platform/Date.h"
#include "platform/Result.h"
#include "research/ResearchRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen::WikipediaSearch {

// action=query, list=search, srsearch, srlimit=min(max(2×limit, 3), 20), format=json, utf8=1.
std::optional<QUrl> requestURL(const QUrl& base, const QString& topic, int limit);
// "/wiki/" and the title with "_" for spaces, percent-encoded as a path.
QUrl articleURL(const QUrl& base, const QString& title);
// One docs record per hit, stamped `now`, its snippet without markup.
Result<QList<PaperResult>, QString> decode(const QByteArray& body, const QUrl& base, Date now);

}  // namespace ploxen::WikipediaSearch
