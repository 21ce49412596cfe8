#pragma once

// The code-repository source: GitHub's anonymous repository search and the records of its answer.

#include "platform/Result.h"
#include "research/ResearchRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen::GitHubRepositorySearch {

// q, sort=updated, order=desc, per_page=min(max(3×limit, 5), 30), in this order.
std::optional<QUrl> requestURL(const QUrl& base, const QString& topic, int limit);
// One record per item in the response's order; fails (with what was wrong) when "items" or a
// required member of an item is missing or of the wrong type. `siteRoot` stands in for a page
// address that is not a web address.
Result<QList<PaperResult>, QString> decode(const QByteArray& body, const QUrl& siteRoot);

}  // namespace ploxen::GitHubRepositorySearch
