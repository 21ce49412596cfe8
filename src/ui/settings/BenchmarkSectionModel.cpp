/*
 * Puts the benchmark runner's state into display texts and turns button presses into runs, exports
 * and clears. Progress and results stay in the runner and are read afresh by each getter; the
 * model itself keeps just the message about the last action. Both the runner's change signal and a
 * new message lead to the one `changed` signal, on which the properties are read again. A run is a
 * detached coroutine, so it can outlast the model.
 */
#include "ui/settings/BenchmarkSectionModel.h"

#include "diagnostics/BenchmarkRunner.h"
#include "platform/AppPaths.h"
#include "platform/Async.h"
#include "settings/SettingsStore.h"
#include "ui/home/HomeHistoryPolicy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace ploxen {

namespace {

const QString kRecordFirst = QStringLiteral("Record audio first to benchmark");

}  // namespace

BenchmarkSectionModel::BenchmarkSectionModel(SettingsStore& store, BenchmarkRunner& runner, Services services, QObject* parent)
    : QObject(parent)
    , store_(store)
    , runner_(&runner)
    , s_(std::move(services))
{
    // ageText() and exportData() call the clock without checking it, so an unset one has to be
    // filled in here.
    if (!s_.now)
        s_.now = [] { return QDateTime::currentDateTimeUtc(); };
    connect(&runner, &BenchmarkRunner::changed, this, &BenchmarkSectionModel::changed);
}

bool BenchmarkSectionModel::isRunning() const
{
    return runner_ && runner_->isRunning();
}

QString BenchmarkSectionModel::subtitle() const
{
    if (isRunning())
        return runner_->statusMessage();
    // What the last press could not do stays where the user looks.
    return message_.isEmpty() ? QStringLiteral("Compare STT model performance") : message_;
}

QString BenchmarkSectionModel::currentProvider() const
{
    return runner_ ? runner_->currentProviderText() : QString();
}

double BenchmarkSectionModel::progress() const
{
    return runner_ ? runner_->progress() : 0;
}

QString BenchmarkSectionModel::percentText() const
{
    return QString::number(static_cast<qint64>(progress() * 100)) + QLatin1Char('%');
}

bool BenchmarkSectionModel::hasResults() const
{
    // False during a run even if older results exist, so the rows, age and fastest provider are
    // empty until it ends. The getters that take first() rely on this check, since first() needs a
    // non-empty list.
    return runner_ && !runner_->recentResults().isEmpty() && !runner_->isRunning();
}

QString BenchmarkSectionModel::ageText() const
{
    if (!hasResults())
        return {};
    return HomeHistoryPolicy::relativeTime(runner_->recentResults().first().timestamp.toDateTime(), s_.now());
}

QString BenchmarkSectionModel::latencyTone(qint64 latencyMs, bool success)
{
    // Success is tested first because a failed result's latency says nothing. For successes, 199
    // is "low", 200 and 499 are "mid", and 500 is "high".
    if (!success)
        return QStringLiteral("failed");
    if (latencyMs < 200)
        return QStringLiteral("low");
    return latencyMs < 500 ? QStringLiteral("mid") : QStringLiteral("high");
}

QVariantList BenchmarkSectionModel::rows() const
{
    QVariantList list;
    if (!hasResults())
        return list;
    for (const BenchmarkResult& result : runner_->recentResults().first().results)
        list << QVariantMap{{QStringLiteral("provider"), result.provider},
                            {QStringLiteral("outcome"), result.success ? QStringLiteral("%1ms").arg(result.latencyMs) : QStringLiteral("Failed")},
                            {QStringLiteral("success"), result.success},
                            {QStringLiteral("tone"), latencyTone(result.latencyMs, result.success)}};
    return list;
}

QString BenchmarkSectionModel::fastest() const
{
    if (!hasResults())
        return {};
    return runner_->recentResults().first().fastestProvider().value_or(QString());
}

void BenchmarkSectionModel::runTest()
{
    if (!runner_ || runner_->isRunning())
        return;
    const std::optional<QUrl> url = store_.lastRecordingURL();
    QFile file(url ? url->toLocalFile() : QString());
    // The `!url` test comes first, so a missing recording never reaches open(); a recording
    // deleted or unreadable since ends in the same message.
    if (!url || !file.open(QIODevice::ReadOnly)) {
        runner_->setStatusMessage(kRecordFirst);
        setMessage(kRecordFirst);
        return;
    }
    const QByteArray audio = file.readAll();
    // Drops the previous failure before the run starts. subtitle() hides the message while
    // running, so an old one would otherwise come back when the run ends.
    setMessage(QString());
    // The lambda captures nothing and takes its values as parameters: a coroutine copies
    // parameters into its own frame, while captures would vanish with the lambda object when
    // runTest() returns.
    auto run = [](QPointer<BenchmarkRunner> runner, QPointer<BenchmarkSectionModel> self, QByteArray audio,
                  QString name) -> QCoro::Task<void> {
        const auto outcome = co_await runner->runBenchmark(std::move(audio), std::nullopt, name);
        // The card may be gone by now; the runner keeps the run either way.
        if (self && !outcome)
            self->setMessage(describe(outcome.error()));
    };
    // The run is given the bare file name, without its folder.
    startDetached(run(runner_, this, audio, QFileInfo(file.fileName()).fileName()), QStringLiteral("settings benchmark run"));
}

void BenchmarkSectionModel::exportJSON()
{
    if (runner_)
        exportData(runner_->exportToJSON(), QStringLiteral("json"));
}

void BenchmarkSectionModel::exportCSV()
{
    if (runner_)
        exportData(runner_->exportToCSV(), QStringLiteral("csv"));
}

void BenchmarkSectionModel::exportData(const QByteArray& data, const QString& extension)
{
    const QString folder = s_.downloadsFolder ? s_.downloadsFolder() : QString();
    // No data, no folder service and an empty folder path all end here, before a file name is
    // built.
    if (data.isEmpty() || folder.isEmpty()) {
        setMessage(QStringLiteral("The benchmark export could not be written."));
        return;
    }
    // The clock's time is converted to local time for the name, and written without colons, which
    // Windows forbids in file names: 14:05:09 becomes 140509.
    const QString name = QStringLiteral("benchmark-%1.%2")
                             .arg(s_.now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")), extension);
    const QString path = QDir(folder).filePath(name);
    if (const auto written = AppPaths::writeFileAtomically(path, data); !written) {
        // Nothing was written, so there is nothing to show in the file manager.
        setMessage(QStringLiteral("The benchmark export could not be written."));
        return;
    }
    setMessage(QString());
    s_.reveal(path);
}

void BenchmarkSectionModel::clear()
{
    if (runner_)
        runner_->clearResults();
    setMessage(QString());
}

void BenchmarkSectionModel::setMessage(const QString& message)
{
    // An unchanged message emits nothing, so repeated failures of the same kind don't make the
    // card read all its properties again.
    if (message_ == message)
        return;
    message_ = message;
    Q_EMIT changed();
}

}  // namespace ploxen
