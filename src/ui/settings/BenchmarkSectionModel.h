#pragma once

// The "Benchmark" card of the Transcription tab: runs the shared speech-provider benchmark on the
// last recording, shows its progress, then the newest run's latency per provider and the fastest
// one, and exports every kept run as JSON or CSV into Downloads (shown in the file manager) or
// clears them. What could not be done (no recording, no usable provider, an export not written)
// is said on the card.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>

namespace ploxen {

class BenchmarkRunner;
class SettingsStore;

class BenchmarkSectionModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString currentProvider READ currentProvider NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY changed)
    Q_PROPERTY(QString ageText READ ageText NOTIFY changed)
    // {provider, outcome, success, tone} of the newest run (tone as latencyTone gives it).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString fastest READ fastest NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    struct Services {
        std::function<QString()> downloadsFolder;
        std::function<void(const QString& path)> reveal = [](const QString&) {};
        std::function<QDateTime()> now;
    };

    BenchmarkSectionModel(SettingsStore& store, BenchmarkRunner& runner, Services services, QObject* parent = nullptr);

    bool isRunning() const;
    // The runner's status during a run; otherwise what the last action could not do, or the
    // card's caption.
    QString subtitle() const;
    QString currentProvider() const;
    double progress() const;
    // Truncated: 0.999 reads "99%".
    QString percentText() const;
    bool hasResults() const;
    QString ageText() const;
    QVariantList rows() const;
    QString fastest() const;
    QString message() const { return message_; }

    // "Record audio first to benchmark" without a readable recording; a run that finds no usable
    // provider says so.
    Q_INVOKABLE void runTest();
    Q_INVOKABLE void exportJSON();
    Q_INVOKABLE void exportCSV();
    Q_INVOKABLE void clear();

    // "low" below 200 ms, "mid" below 500, "high" from 500; "failed" for a failed result.
    static QString latencyTone(qint64 latencyMs, bool success);

Q_SIGNALS:
    void changed();

private:
    void exportData(const QByteArray& data, const QString& extension);
    void setMessage(const QString& message);

    SettingsStore& store_;
    QPointer<BenchmarkRunner> runner_;
    Services s_;
    QString message_;
};

}  // namespace ploxen
