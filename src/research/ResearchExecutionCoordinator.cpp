/*
 * Runs a lookup or an article job as one coroutine: search first, then the writing steps on what
 * was found. The public methods check the thread, copy the operations and hand over to the
 * file-local coroutines. A failed search ends a lookup, while an article goes on without sources;
 * a cancelled search stops both. In a lookup, a failed or empty summary only leaves the document
 * out. Progress reaches the caller through a relay that is shut as soon as the search returns.
 */
#include "research/ResearchExecutionCoordinator.h"

#include "research/ResearchSummaryService.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "research/ResearchFailurePolicy.h"
#include "research/ResearchService.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <memory>

namespace ploxen {

namespace {

using ResearchExecutionCoordinatorOperations = ResearchExecutionCoordinator::Operations;
// Each call works on its own copy of the operations, so a coordinator that goes away while a job
// is on its way leaves the running job intact.
using ResearchExecutionCoordinatorSharedOperations = std::shared_ptr<const ResearchExecutionCoordinatorOperations>;
using LookupResult = Result<ResearchLookupExecutionResult, ResearchError>;
using ArticleResult = ResearchArticleExecutionResult;

LogLine executionLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[ResearchExecutionCoordinator]"), QString::fromUtf8(emoji), level);
}

// Gives the log the failure policy's name for the error rather than its user-facing description.
QString researchExecutionCoordinatorReasonText(const ResearchError& error)
{
    return ResearchFailurePolicy::toString(ResearchFailurePolicy::reason(error));
}

// Narrows a sum made in 64 bits. A limit of 2147483647 plus 2 gives 2147483649, which comes back
// as 2147483647 instead of wrapping to a negative number.
int clampedToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Hands the search's phases on, wrapped for the job, only while the search runs: a phase that a
// search reports after it returned would put a status back on screen that the job has left.
class PhaseRelay {
public:
    PhaseRelay(ResearchExecutionProgressCallback onProgress, ResearchExecutionProgress (*wrap)(ResearchProgressPhase))
        : onProgress_(std::move(onProgress)), wrap_(wrap)
    {
    }
    // Covers the path where the job's coroutine is destroyed while still waiting for the search,
    // so the explicit `close()` is never reached.
    ~PhaseRelay() { close(); }
    PhaseRelay(const PhaseRelay&) = delete;
    PhaseRelay& operator=(const PhaseRelay&) = delete;

    ResearchProgressCallback callback() const
    {
        // An empty callback is passed on as empty, so the search can see that nobody listens; a
        // wrapper around it would throw when called.
        if (!onProgress_)
            return {};
        // Captures copies and the shared flag, not `this`: a search may keep the callback longer
        // than the relay lives, and must still be able to read the flag then.
        return [open = open_, onProgress = onProgress_, wrap = wrap_](ResearchProgressPhase phase) {
            if (*open)
                onProgress(wrap(phase));
        };
    }
    void close() { *open_ = false; }

private:
    ResearchExecutionProgressCallback onProgress_;
    ResearchExecutionProgress (*wrap_)(ResearchProgressPhase);
    // Shared by the relay and every callback it gave out, so one `close()` silences them all.
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
};

// Parameters are taken by value because the coroutine reads them after suspending, when the
// caller's own objects may be gone.
ResearchTask<ResearchLookupExecutionResult> lookup(ResearchExecutionCoordinatorSharedOperations ops, QUrl searchEngineAddress, ResearchIntent intent,
                                                   std::optional<QString> displayTopic, int timeoutMs, bool buildSummary,
                                                   ResearchExecutionProgressCallback onProgress)
{
    // Only an absent display topic falls back to the intent's; one that is given but empty stays
    // empty.
    const QString topic = displayTopic.value_or(intent.topic);
    PhaseRelay relay(std::move(onProgress), &ResearchExecutionProgress::lookup);
    auto searched = co_await ops->search(intent, timeoutMs, relay.callback());
    // Closed before the outcome is looked at, so the guide and summary steps below run with no
    // late search phase coming through.
    relay.close();
    if (!searched.ok())
        co_return LookupResult(failure(searched.error()));

    ResearchLookupExecutionResult result;
    result.intent = intent;
    result.displayTopic = topic;
    // Moves the papers out of `searched`; from here on the steps read `result.papers`.
    result.papers = std::move(searched).value();
    result.searchURL = WebSearchLink::url(topic, searchEngineAddress);
    // Guide and summary rest on the intent's topic; the display topic only names the result.
    if (intent.intentKind == ResearchIntentKind::howTo)
        result.howToGuide = co_await ops->buildHowToGuide(intent.topic, result.papers);
    // Three outcomes part here: a cancellation discards the whole lookup, papers included; any
    // other failure or a blank body is logged and leaves `summaryDocument` unset; a body with text
    // is kept.
    if (buildSummary) {
        auto summary = co_await ops->summarize(intent.topic, result.papers);
        if (!summary.ok() && summary.error().isCancellation()) {
            // A cancelled command (or a switched account) is no result to present.
            executionLog("⏹️").text(QStringLiteral("Lookup cancelled while summarizing"));
            co_return LookupResult(failure(summary.error()));
        }
        if (!summary.ok()) {
            executionLog("⚠️", LogLevel::Warning)
                .text(QStringLiteral("Summary document failed, lookup continues without it"))
                .kv(QStringLiteral("reason"), researchExecutionCoordinatorReasonText(summary.error()));
        } else if (summary.value().body.trimmed().isEmpty()) {
            // An empty document would show a blank workspace; without one the presenter writes
            // the research notes instead.
            executionLog("⚠️", LogLevel::Warning).text(QStringLiteral("Summary document empty, lookup continues without it"));
        } else {
            result.summaryDocument = std::move(summary).value();
        }
    }
    co_return LookupResult(std::move(result));
}

// Has no error channel: each way of failing ends as `unavailable`, so the caller tells outcomes
// apart by the result's kind.
QCoro::Task<ResearchArticleExecutionResult> article(ResearchExecutionCoordinatorSharedOperations ops, ResearchIntent intent, int baseTimeoutMs,
                                                    ResearchExecutionProgressCallback onProgress)
{
    // The widened intent serves the search alone; the writer below gets the topic of the original
    // intent.
    const ResearchIntent searchIntent = ResearchExecutionCoordinator::articleSearchIntent(intent);
    const int timeoutMs = ResearchExecutionCoordinator::articleSearchTimeoutMs(baseTimeoutMs);
    PhaseRelay relay(std::move(onProgress), &ResearchExecutionProgress::article);
    auto searched = co_await ops->search(searchIntent, timeoutMs, relay.callback());
    relay.close();

    QList<PaperResult> sources;
    // The filter may leave nothing over. The writer is still called then, with an empty list, just
    // as after a failed search.
    if (searched.ok()) {
        // The article is written from its sources and lists them: a search's results page is none.
        sources = withoutSearchResultsPages(searched.value());
    } else if (searched.error().isCancellation()) {
        // Nobody waits for the article any more: spare the writer's model requests.
        executionLog("⏹️").text(QStringLiteral("Article cancelled while searching"));
        co_return ArticleResult::unavailable({});
    } else {
        executionLog("⚠️", LogLevel::Warning)
            .text(QStringLiteral("Article search failed, composing without sources"))
            .kv(QStringLiteral("reason"), researchExecutionCoordinatorReasonText(searched.error()));
    }

    // No output at all returns quietly with the sources, whereas output that turns out blank falls
    // through the switch to the warning at the end.
    const std::optional<LongFormResearchOutput> output = co_await ops->composeArticle(intent.topic, sources);
    if (!output)
        co_return ArticleResult::unavailable(std::move(sources));
    switch (output->kind()) {
    case LongFormResearchOutput::Kind::article:
        if (!output->text().trimmed().isEmpty())
            co_return ArticleResult::article(output->text(), std::move(sources));
        break;
    case LongFormResearchOutput::Kind::structuredBrief:
        // The brief is optional, so its presence is tested before its body is read; a missing one
        // counts as blank.
        if (output->brief() && !output->brief()->body.trimmed().isEmpty())
            co_return ArticleResult::structuredBrief(*output->brief(), std::move(sources));
        break;
    }
    // Text with nothing in it is no article: shown, it would read as a blank one.
    executionLog("⚠️", LogLevel::Warning).text(QStringLiteral("Article writer gave empty text"));
    co_return ArticleResult::unavailable(std::move(sources));
}

// ---- live operations ----

QCoro::Task<std::optional<LongFormResearchOutput>> noArticle()
{
    co_return std::nullopt;
}

}  // namespace

// The lambdas capture nothing and look the shared services up at each call, so building the
// operations does not touch those services.
ResearchExecutionCoordinatorOperations ResearchExecutionCoordinatorOperations::live()
{
    ResearchExecutionCoordinatorOperations ops;
    ops.search = [](ResearchIntent intent, int timeoutMs, ResearchProgressCallback progress) {
        return ResearchService::shared().search(std::move(intent), timeoutMs, std::move(progress));
    };
    ops.buildHowToGuide = [](QString topic, QList<PaperResult> results) {
        return ResearchSummaryService::shared().buildHowToGuide(std::move(topic), std::move(results));
    };
    ops.summarize = [](QString topic, QList<PaperResult> results) {
        return ResearchSummaryService::shared().summarize(std::move(topic), std::move(results));
    };
    // The article writer is not built yet: it writes nothing.
    ops.composeArticle = [](QString, QList<PaperResult>) { return noArticle(); };
    return ops;
}

ResearchTask<ResearchLookupExecutionResult> ResearchExecutionCoordinator::executeLookup(
    ResearchIntent intent, std::optional<QString> displayTopic, int timeoutMs, bool buildSummary,
    ResearchExecutionProgressCallback onProgress) const
{
    assertMainThread("ResearchExecutionCoordinator::executeLookup");
    // Not a coroutine itself: everything the job needs from this object, the search address
    // included, is copied into the arguments here, so the task never refers back to `this`.
    return lookup(std::make_shared<const ResearchExecutionCoordinatorOperations>(operations), searchEngineAddress, std::move(intent),
                  std::move(displayTopic), timeoutMs, buildSummary, std::move(onProgress));
}

QCoro::Task<ResearchArticleExecutionResult> ResearchExecutionCoordinator::executeArticle(
    ResearchIntent intent, int baseTimeoutMs, ResearchExecutionProgressCallback onProgress) const
{
    assertMainThread("ResearchExecutionCoordinator::executeArticle");
    return article(std::make_shared<const ResearchExecutionCoordinatorOperations>(operations), std::move(intent), baseTimeoutMs,
                   std::move(onProgress));
}

// Starts from a fresh intent and carries over only topic, limit and source; any other field of the
// caller's intent keeps its default.
ResearchIntent ResearchExecutionCoordinator::articleSearchIntent(const ResearchIntent& intent)
{
    ResearchIntent search;
    search.topic = intent.topic;
    // Adds the increase first, then applies the minimum: a limit of 5 becomes 7 and is raised to
    // 8, while 10 becomes 12.
    search.limit = clampedToInt(std::max<qint64>(qint64(intent.limit) + kArticleLimitIncrease, kArticleMinimumLimit));
    // Every source other than news is searched as web.
    search.source = intent.source == ResearchSource::news ? ResearchSource::news : ResearchSource::web;
    // Fixed to a plain lookup shown in a panel, whatever kind and output mode the caller's intent
    // had.
    search.intentKind = ResearchIntentKind::lookup;
    search.outputMode = ResearchIntentOutputMode::panel;
    return search;
}

int ResearchExecutionCoordinator::articleSearchTimeoutMs(int baseTimeoutMs)
{
    // Same order as for the limit: 5000 ms becomes 13000 and is raised to 18000, 12000 ms becomes
    // 20000. The minimum therefore decides for any base below 10000 ms, negative ones included.
    return clampedToInt(std::max<qint64>(qint64(baseTimeoutMs) + kArticleTimeoutIncreaseMs, kArticleMinimumTimeoutMs));
}

}  // namespace ploxen
