/*
 * Benchmarks speech providers one at a time over the same audio and keeps the newest summaries
 * both in memory and in a JSON file. The constructor loads the kept runs, and a run then filters
 * the providers, awaits each in turn, and adds one summary to the list and the file. Progress,
 * status and current provider are shared members that the run updates between awaits, followed by
 * the changed signal so that bound views read them again. Exports and the fastest provider come
 * from the list in memory, not from the file.
 */
#include "diagnostics/BenchmarkRunner.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/SerialQueue.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ploxen {

namespace {

const QString kBenchmarkTag = QStringLiteral("[BenchmarkRunner]");

Date benchmarkNow(const Clock& clock)
{
    return Date::fromDateTime(clock.wallNow());
}

// Entries that do not decode are skipped, so one bad record does not cost the others; the order of
// the array is kept.
QList<BenchmarkSummary> decodeSummaries(const QJsonArray& array)
{
    QList<BenchmarkSummary> out;
    for (const QJsonValue& value : array) {
        if (auto summary = BenchmarkSummary::fromJson(value.toObject()))
            out << *summary;
    }
    return out;
}

}  // namespace

QString describe(BenchmarkError error)
{
    switch (error) {
    case BenchmarkError::noProvidersAvailable:
        return QStringLiteral("No STT providers available for benchmarking");
    case BenchmarkError::audioLoadFailed:
        return QStringLiteral("Failed to load audio file");
    }
    return {};
}

// file_ is built from d_, so d_ has to stay declared before file_ in the class: members are
// initialised in declaration order.
BenchmarkRunner::BenchmarkRunner(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
    , file_(fileFormat(d_.path), d_.queue)
{
    recentResults_ = decodeSummaries(file_.readNow());
}

BenchmarkRunner::~BenchmarkRunner()
{
    file_.flush();
}

QString BenchmarkRunner::defaultPath()
{
    return AppPaths::applicationSupport() + QStringLiteral("/benchmarks.json");
}

SharedJsonRecordFile::Format BenchmarkRunner::fileFormat(const QString& path)
{
    SharedJsonRecordFile::Format format;
    format.path = path;
    format.order = SharedJsonRecordFile::Order::newestFirst;
    format.isValidRecord = [](const QJsonObject& object) { return BenchmarkSummary::fromJson(object).has_value(); };
    // Records stand newest first, so cutting from the end drops the oldest: of 12 records the last
    // two go.
    format.bound = [](QJsonArray& runs) {
        while (runs.size() > maximumKeptRuns)
            runs.removeLast();
    };
    return format;
}

void BenchmarkRunner::setStatusMessage(const QString& message)
{
    statusMessage_ = message;
    Q_EMIT changed();
}

QString BenchmarkRunner::fastestProviderText() const
{
    return recentResults_.isEmpty() ? QString() : recentResults_.front().fastestProvider().value_or(QString());
}

// The parameters are taken by value because the coroutine is suspended while a provider works,
// when a caller's references could already be gone. The runner itself must outlive the run, as its
// members are used after each await.
QCoro::Task<Result<BenchmarkSummary, BenchmarkError>> BenchmarkRunner::runBenchmark(QByteArray audio, std::optional<QString> groundTruth,
                                                                                      QString audioFileName, bool includeCloudProviders)
{
    isRunning_ = true;
    progress_ = 0;
    statusMessage_ = QStringLiteral("Preparing benchmark...");
    Q_EMIT changed();
    const qint64 audioLengthMs = BenchmarkMetrics::audioLengthMs(audio.size());

    QList<BenchmarkProvider> ready;
    for (const BenchmarkProvider& provider : d_.providers()) {
        if (provider.isReady && (provider.isOnDevice || includeCloudProviders))
            ready << provider;
    }
    if (ready.isEmpty()) {
        finishRun();
        co_return Result<BenchmarkSummary, BenchmarkError>(failure(BenchmarkError::noProvidersAvailable));
    }

    BenchmarkSummary summary;
    for (qsizetype i = 0; i < ready.size(); ++i) {
        currentProvider_ = ready[i].displayName;
        // The share finished before this provider starts: with four providers 0, 0.25, 0.5 and
        // 0.75. Only finishRun sets 1.0.
        progress_ = double(i) / double(ready.size());
        statusMessage_ = QStringLiteral("Testing ") + ready[i].displayName + QStringLiteral("...");
        Q_EMIT changed();
        summary.results << co_await runProvider(ready[i], audio, groundTruth, audioLengthMs);
    }
    summary.id = QUuid::createUuid();
    summary.timestamp = benchmarkNow(d_.clock);
    summary.deviceInfo = d_.deviceInfo();
    summary.audioFile = audioFileName;
    summary.audioLengthMs = audioLengthMs;
    summary.groundTruth = groundTruth;

    recentResults_.prepend(summary);
    while (recentResults_.size() > maximumKeptRuns)
        recentResults_.removeLast();
    // The file keeps runs of other running copies too; what it holds after the write is what the
    // next start shows.
    file_.append(summary.toJson());
    LogLine(kBenchmarkTag)
        .text(QStringLiteral("Benchmark finished"))
        .kv(QStringLiteral("providers"), int(summary.results.size()))
        .kv(QStringLiteral("audioMs"), audioLengthMs);
    finishRun();
    co_return Result<BenchmarkSummary, BenchmarkError>(summary);
}

// A failure comes back as a result with errorMessage set, never as an error of the run, so the
// caller's loop needs no failure branch.
QCoro::Task<BenchmarkResult> BenchmarkRunner::runProvider(BenchmarkProvider provider, QByteArray audio, std::optional<QString> groundTruth,
                                                          qint64 audioLengthMs)
{
    BenchmarkResult result;
    result.id = QUuid::createUuid();
    result.provider = provider.displayName;
    result.model = QStringLiteral("unknown");
    result.runtime = QStringLiteral("unknown");
    result.isLocal = provider.isOnDevice;
    result.audioLengthMs = audioLengthMs;
    // Calling an empty std::function would throw, so a provider without one gets its failed result
    // here.
    if (!provider.transcribe) {
        result.timestamp = benchmarkNow(d_.clock);
        result.errorMessage = QStringLiteral("Provider not registered");
        co_return result;
    }
    // Latency is taken from the steady clock, which changes to the system time do not affect; the
    // timestamp uses the wall clock.
    const SteadyTime started = d_.clock.now();
    const quint64 before = d_.residentBytes ? d_.residentBytes() : 0;
    const Result<BenchmarkTranscription, QString> outcome = co_await provider.transcribe(audio);
    result.timestamp = benchmarkNow(d_.clock);
    if (!outcome) {
        result.errorMessage = outcome.error();
        co_return result;
    }
    const quint64 after = d_.residentBytes ? d_.residentBytes() : 0;
    result.latencyMs = qint64(std::chrono::duration<double, std::milli>(d_.clock.now() - started).count());
    // Each reading becomes a double before the subtraction, because unsigned values would wrap
    // when memory shrank: 300 MiB before and 290 after gives -10. Without a residentBytes function
    // both readings are 0, and so is the change.
    result.memoryMB = double(after) / 1048576.0 - double(before) / 1048576.0;
    result.wordCount = BenchmarkMetrics::wordCount(outcome.value().text);
    if (groundTruth)
        result.wordErrorRate = BenchmarkMetrics::wordErrorRate(*groundTruth, outcome.value().text);
    result.model = outcome.value().model;
    result.runtime = outcome.value().runtime;
    result.isLocal = outcome.value().isLocal;
    result.success = true;
    co_return result;
}

// Both ways out of runBenchmark pass here, so isRunning_ does not stay true after a refusal. The
// signal comes last, once all fields agree.
void BenchmarkRunner::finishRun()
{
    isRunning_ = false;
    currentProvider_.reset();
    progress_ = 1.0;
    statusMessage_ = QStringLiteral("Complete");
    Q_EMIT changed();
}

QByteArray BenchmarkRunner::exportToJSON() const
{
    QJsonArray array;
    for (const BenchmarkSummary& summary : recentResults_)
        array.append(summary.toJson(true));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray BenchmarkRunner::exportToCSV() const
{
    return BenchmarkMetrics::csv(recentResults_);
}

// List and file are cleared together; otherwise the next start would load the old runs again.
void BenchmarkRunner::clearResults()
{
    recentResults_.clear();
    file_.clear();
    Q_EMIT changed();
}

}  // namespace ploxen
