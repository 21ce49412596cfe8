#pragma once

// The ordered chain of web-search providers: each is asked in turn with the same topic, limit
// and budget, and the first that returns a record answers. Earlier failures reach only the log.

#include "platform/Clock.h"
#include "research/ResearchError.h"
#include "research/ResearchRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ploxen {

class ResearchWebLookupPipeline {
public:
    enum class Provider { managedBrave, byokBrave, groqCompound, duckDuckGo };
    using SearchOperation = std::function<ResearchTask<QList<PaperResult>>(QString topic, int limit, int timeoutMs)>;

    struct Result {
        Provider provider;
        QList<PaperResult> results;  // at most the limit, in the provider's order

        friend bool operator==(const Result&, const Result&) = default;
    };

    QList<std::pair<Provider, SearchOperation>> providers;
    // Measures each provider's round trip for the log.
    const Clock* clock = &Clock::system();

    // Runs the providers strictly one after another; fails with the last provider's error, or
    // with noResults when it returned nothing or there is no provider.
    ResearchTask<Result> search(QString topic, int limit, int timeoutMs) const;
};

QString toString(ResearchWebLookupPipeline::Provider provider);
std::optional<ResearchWebLookupPipeline::Provider> researchWebLookupProviderFromString(const QString& raw);

}  // namespace ploxen
