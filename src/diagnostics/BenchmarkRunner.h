#pragma once

// The speech-provider benchmark: runs ready providers one after the other on one recording and
// keeps, for each, the time of the transcription call, the change of resident memory, the word
// count and, against a reference, the word error rate. The ten newest runs stay in
// "benchmarks.json" in the support folder (newest first) and can be exported as JSON or CSV.
//
// Only on-device providers run unless the caller includes cloud providers explicitly: a benchmark
// never sends a recording to a cloud service the user did not choose for it. Transcripts are
// counted and compared, never stored. The settings card drives it and binds to its properties.

#include "diagnostics/BenchmarkSummary.h"
#include "diagnostics/SharedJsonRecordFile.h"
#include "platform/Clock.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class SerialQueue;

enum class BenchmarkError { noProvidersAvailable, audioLoadFailed };

// "No STT providers available for benchmarking", "Failed to load audio file".
QString describe(BenchmarkError error);

// What one provider gave back.
struct BenchmarkTranscription {
    QString text;
    QString model;
    QString runtime;
    bool isLocal = false;
};

// One provider type as the registry reports it, in the registry's fixed order.
struct BenchmarkProvider {
    QString displayName;
    bool isOnDevice = false;
    bool isReady = false;
    // Absent when no provider is registered for the type.
    std::function<QCoro::Task<Result<BenchmarkTranscription, QString>>(QByteArray audio)> transcribe;
};

class BenchmarkRunner final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString currentProvider READ currentProviderText NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage WRITE setStatusMessage NOTIFY changed)
    Q_PROPERTY(int keptRunCount READ keptRunCount NOTIFY changed)
    Q_PROPERTY(QString fastestProvider READ fastestProviderText NOTIFY changed)

public:
    static constexpr int maximumKeptRuns = 10;

    struct Dependencies {
        QString path;
        SerialQueue& queue;
        const Clock& clock;
        std::function<QList<BenchmarkProvider>()> providers;
        std::function<quint64()> residentBytes;
        std::function<DeviceInfo()> deviceInfo = [] { return DeviceInfo::current(); };
    };

    explicit BenchmarkRunner(Dependencies dependencies, QObject* parent = nullptr);
    ~BenchmarkRunner() override;

    static QString defaultPath();
    static SharedJsonRecordFile::Format fileFormat(const QString& path);

    // Runs every ready provider (on-device ones only unless `includeCloudProviders`) on `audio`
    // (16 kHz, 16-bit mono WAV). Fails with noProvidersAvailable when none is ready; the kept runs
    // are then unchanged. A provider that fails gives a failed result and the run goes on.
    QCoro::Task<Result<BenchmarkSummary, BenchmarkError>> runBenchmark(QByteArray audio, std::optional<QString> groundTruth,
                                                                       QString audioFileName = QStringLiteral("benchmark.wav"),
                                                                       bool includeCloudProviders = false);

    // Every kept run, pretty-printed with sorted keys and ISO 8601 dates.
    QByteArray exportToJSON() const;
    QByteArray exportToCSV() const;
    // Forgets every kept run and deletes the file.
    void clearResults();

    bool isRunning() const { return isRunning_; }
    const std::optional<QString>& currentProvider() const { return currentProvider_; }
    QString currentProviderText() const { return currentProvider_.value_or(QString()); }
    double progress() const { return progress_; }
    const QString& statusMessage() const { return statusMessage_; }
    void setStatusMessage(const QString& message);
    const QList<BenchmarkSummary>& recentResults() const { return recentResults_; }
    int keptRunCount() const { return int(recentResults_.size()); }
    QString fastestProviderText() const;
    void flush() { file_.flush(); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<BenchmarkResult> runProvider(BenchmarkProvider provider, QByteArray audio, std::optional<QString> groundTruth,
                                             qint64 audioLengthMs);
    void finishRun();

    Dependencies d_;
    SharedJsonRecordFile file_;
    bool isRunning_ = false;
    std::optional<QString> currentProvider_;
    double progress_ = 0;
    QString statusMessage_;
    QList<BenchmarkSummary> recentResults_;
};

}  // namespace ploxen
