#pragma once

// Carries out the two cloud research jobs of the primary research flow: a lookup (search the
// intent's source, optionally a how-to guide and a summary document, and a web search link) and a
// long-form article (a wider search with a longer budget, then the article writer). A value type
// over injected operations; every call runs on the main thread inside the caller's task, its
// steps awaited one after another, and keeps no state.

#include "research/LongFormResearchOutput.h"
#include "research/ResearchAnswerCoordinator.h"
#include "research/ResearchError.h"
#include "research/ResearchExecutionProgress.h"
#include "research/ResearchRecords.h"
#include "research/ResearchSummaryDocument.h"
#include "research/WebSearchLink.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace ploxen {

// ResearchProgressCallback (one search phase) comes with the answer coordinator.
using ResearchExecutionProgressCallback = std::function<void(const ResearchExecutionProgress&)>;

struct ResearchLookupExecutionResult {
    ResearchIntent intent;  // the intent that was searched
    QString displayTopic;
    QList<PaperResult> papers;  // in the order the search returned them
    std::optional<HowToGuide> howToGuide;
    std::optional<ResearchSummaryDocument> summaryDocument;
    std::optional<QUrl> searchURL;

    friend bool operator==(const ResearchLookupExecutionResult&, const ResearchLookupExecutionResult&) = default;
};

// The outcome of an article job. `sources` are the results of the widened search in every case
// (possibly empty).
class ResearchArticleExecutionResult {
public:
    enum class Kind { article, structuredBrief, unavailable };

    static ResearchArticleExecutionResult article(QString text, QList<PaperResult> sources)
    {
        return {Kind::article, std::move(text), std::nullopt, std::move(sources)};
    }
    static ResearchArticleExecutionResult structuredBrief(ResearchSummaryDocument brief, QList<PaperResult> sources)
    {
        return {Kind::structuredBrief, {}, std::move(brief), std::move(sources)};
    }
    static ResearchArticleExecutionResult unavailable(QList<PaperResult> sources)
    {
        return {Kind::unavailable, {}, std::nullopt, std::move(sources)};
    }

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }                                  // article
    const std::optional<ResearchSummaryDocument>& brief() const { return brief_; } // structuredBrief
    const QList<PaperResult>& sources() const { return sources_; }

    friend bool operator==(const ResearchArticleExecutionResult&, const ResearchArticleExecutionResult&) = default;

private:
    ResearchArticleExecutionResult(Kind kind, QString text, std::optional<ResearchSummaryDocument> brief,
                                   QList<PaperResult> sources)
        : kind_(kind), text_(std::move(text)), brief_(std::move(brief)), sources_(std::move(sources))
    {
    }

    Kind kind_;
    QString text_;
    std::optional<ResearchSummaryDocument> brief_;
    QList<PaperResult> sources_;
};

class ResearchExecutionCoordinator {
public:
    // The services the jobs reach, each called on the main thread. Every member must be set.
    struct Operations {
        // `progress` may be empty
        std::function<ResearchTask<QList<PaperResult>>(ResearchIntent intent, int timeoutMs,
                                                       ResearchProgressCallback progress)>
            search;
        // never fails; every guide has at least one step
        std::function<QCoro::Task<HowToGuide>(QString topic, QList<PaperResult> results)> buildHowToGuide;
        std::function<ResearchTask<ResearchSummaryDocument>(QString topic, QList<PaperResult> results)> summarize;
        // never fails; nothing when neither an article nor a brief could be written
        std::function<QCoro::Task<std::optional<LongFormResearchOutput>>(QString topic, QList<PaperResult> sources)>
            composeArticle;

        // Bound to the research sources, the summary writer and the article writer.
        static Operations live();
    };

    // An article searches at least this many results, for at least this long.
    static constexpr int kArticleMinimumLimit = 8;
    static constexpr int kArticleLimitIncrease = 2;
    static constexpr int kArticleMinimumTimeoutMs = 18000;
    static constexpr int kArticleTimeoutIncreaseMs = 8000;

    explicit ResearchExecutionCoordinator(Operations operations = Operations::live(),
                                          QUrl searchEngineAddress = WebSearchLink::defaultResultsAddress())
        : operations(std::move(operations)), searchEngineAddress(std::move(searchEngineAddress))
    {
    }

    Operations operations;
    // The web search engine's results address the search link points to.
    QUrl searchEngineAddress;

    // Searches `intent` and adds the guide (for a how-to intent), the summary document (when
    // `buildSummary` and the writer succeeds) and the search link for the display topic (the
    // intent's topic when none is given). Fails with the search's error, or with a cancellation
    // that reached the summary writer.
    ResearchTask<ResearchLookupExecutionResult> executeLookup(ResearchIntent intent, std::optional<QString> displayTopic,
                                                              int timeoutMs, bool buildSummary,
                                                              ResearchExecutionProgressCallback onProgress = {}) const;

    // Searches the web (or the news for a news intent) more widely than `intent` asks, then has the
    // article writer compose from what was found. Never fails: a failed search composes from no
    // sources, and a cancelled one ends `unavailable` without composing.
    QCoro::Task<ResearchArticleExecutionResult> executeArticle(ResearchIntent intent, int baseTimeoutMs,
                                                               ResearchExecutionProgressCallback onProgress = {}) const;

    // The intent and timeout an article searches with.
    static ResearchIntent articleSearchIntent(const ResearchIntent& intent);
    static int articleSearchTimeoutMs(int baseTimeoutMs);
};

}  // namespace ploxen
