/*
 * Asks an ordered list of web-search providers for records, one at a time, and stops at the first
 * that returns a non-empty list. The public search hands a copy of the chain to a coroutine that
 * logs each attempt with its round trip. An error and an empty list both move control to the next
 * provider, while one remembered error is kept for the case that none answers. The name table
 * serves the log lines as well as the conversions to and from text.
 */
#include "research/ResearchWebLookupPipeline.h"

#include "platform/Log.h"
#include "platform/RawValues.h"
#include "research/ResearchFailurePolicy.h"

#include <array>

#include <chrono>

namespace ploxen {

namespace {

using Provider = ResearchWebLookupPipeline::Provider;

// Both conversions at the end read this table, so a new provider needs a row here; raising the
// array size without adding one would leave an entry with a null name.
constexpr std::array<std::pair<Provider, const char*>, 4> kProviderNames{{
    {Provider::managedBrave, "managed_brave"},
    {Provider::byokBrave, "byok_brave"},
    {Provider::groqCompound, "groq_compound"},
    {Provider::duckDuckGo, "duckduckgo"},
}};

LogLine lookupLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[ResearchService]"), QString::fromUtf8(emoji), level);
}

// The parameters are taken by value so that they live in the coroutine frame and the loop's
// references stay valid across each wait. For the clock only the pointer is copied, so the clock
// itself must outlive the task.
ResearchTask<ResearchWebLookupPipeline::Result> runChain(QList<std::pair<Provider, ResearchWebLookupPipeline::SearchOperation>> providers,
                                                         const Clock* clock, QString topic, int limit, int timeoutMs)
{
    using R = ploxen::Result<ResearchWebLookupPipeline::Result, ResearchError>;
    ResearchError lastError = ResearchError::service(ResearchServiceError::noResults());
    // A provider whose own key the keyring kept has the last word: a later one that found
    // nothing would hide what the user can do about it.
    const auto remember = [&lastError](ResearchError error) {
        // The test looks at the stored error, not the new one: after keyringLeftLocked from one
        // provider, a later noResults is dropped, while an earlier ordinary error is replaced.
        if (ResearchFailurePolicy::reason(lastError) != ResearchFailurePolicy::Reason::keyringLeftLocked)
            lastError = std::move(error);
    };
    for (const auto& [provider, operation] : providers) {
        const auto start = clock->now();
        lookupLog("🌐")
            .text(QStringLiteral("web lookup provider start:"))
            .kv(QStringLiteral("provider"), toString(provider))
            .kv(QStringLiteral("topicChars"), int(topic.size()))
            .kv(QStringLiteral("limit"), limit)
            .kv(QStringLiteral("timeoutMs"), timeoutMs);
        // Each provider gets the full budget, not what is left of it: with 5000 ms and four
        // providers that each use it up, the chain takes about 20000 ms.
        auto outcome = co_await operation(topic, limit, timeoutMs);
        const qint64 rttMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock->now() - start).count();
        if (!outcome) {
            lookupLog("⚠️", LogLevel::Warning)
                .text(QStringLiteral("web lookup provider failed:"))
                .kv(QStringLiteral("provider"), toString(provider))
                .kv(QStringLiteral("rttMs"), rttMs)
                .kv(QStringLiteral("error"), outcome.error().description());
            remember(outcome.error());
            continue;
        }
        QList<PaperResult> results = std::move(outcome).value();
        if (results.isEmpty()) {
            lookupLog("🌐")
                .text(QStringLiteral("web lookup provider empty:"))
                .kv(QStringLiteral("provider"), toString(provider))
                .kv(QStringLiteral("rttMs"), rttMs);
            // An empty list counts as a failure, so it also replaces an ordinary error remembered
            // from an earlier provider.
            remember(ResearchError::service(ResearchServiceError::noResults()));
            continue;
        }
        lookupLog("🌐")
            .text(QStringLiteral("web lookup provider success:"))
            .kv(QStringLiteral("provider"), toString(provider))
            .kv(QStringLiteral("results"), int(results.size()))
            .kv(QStringLiteral("rttMs"), rttMs);
        // A negative length would make mid return the whole list, so the limit is clamped to 0.
        // With five records, a limit of 3 keeps the first three and a limit of -1 keeps none, yet
        // both count as success.
        co_return R(ResearchWebLookupPipeline::Result{provider, results.mid(0, std::max(limit, 0))});
    }
    co_return R(failure(lastError));
}

}  // namespace

ResearchTask<ResearchWebLookupPipeline::Result> ResearchWebLookupPipeline::search(QString topic, int limit, int timeoutMs) const
{
    // The chain is copied into the task, so a pipeline value may go away while it runs.
    return runChain(providers, clock, std::move(topic), limit, timeoutMs);
}

QString toString(ResearchWebLookupPipeline::Provider provider)
{
    return rawValue(kProviderNames, provider);
}

std::optional<ResearchWebLookupPipeline::Provider> researchWebLookupProviderFromString(const QString& raw)
{
    return caseForRawValue(kProviderNames, raw);
}

}  // namespace ploxen
