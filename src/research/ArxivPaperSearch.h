#pragma once

// The papers source's request and feed: the arXiv query address and the records of its Atom feed.

#include "research/ResearchRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen::ArxivPaperSearch {

// search_query=all:<topic>, start=0, max_results=3×min(max(limit,5),10), sortBy=submittedDate,
// sortOrder=descending, in this order; none when no address can be formed.
std::optional<QUrl> requestURL(const QUrl& base, const QString& topic, int requestedLimit);
// One record per entry with a title and a web address, in document order; a body cut short keeps
// the entries completed before the fault.
QList<PaperResult> parseFeed(const QByteArray& body);

}  // namespace ploxen::ArxivPaperSearch
