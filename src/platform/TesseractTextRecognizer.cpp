/*
 * Runs the recogniser once per image and turns its text output into lines. recognizeLines encodes
 * the image first and starts nothing when that yields no bytes; otherwise it starts the process,
 * feeds it the image and waits on one promise. Two process signals can resolve that promise: a
 * failed start and the finish. The deadline only sets a flag and kills the process, and the finish
 * handler reads that flag to tell a timeout from a crash.
 */
#include "platform/TesseractTextRecognizer.h"

#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/SharedPromise.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>

#include <memory>

namespace ploxen {

namespace {

const QString kTextRecognitionTag = QStringLiteral("[TextRecognition]");

// How the program's run ended.
struct RecognitionRun {
    std::optional<TextRecognitionError::Code> error;
    QByteArray output;
};

}  // namespace

TesseractTextRecognizer::TesseractTextRecognizer(Scheduler& scheduler, Options options)
    : scheduler_(scheduler)
    , options_(std::move(options))
{
}

QStringList TesseractTextRecognizer::arguments() const
{
    return {QStringLiteral("stdin"), QStringLiteral("stdout"), QStringLiteral("-l"), options_.language};
}

QByteArray TesseractTextRecognizer::encodedForRecognition(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_Grayscale8).save(&buffer, "PGM"))
        return {};
    return data;
}

QStringList TesseractTextRecognizer::linesOfOutput(const QByteArray& output)
{
    QStringList lines;
    for (QString line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        // A form feed can stand in front of the next page's first line, so it is removed wherever
        // it is: "\fTotal 5  " becomes "Total 5". Leading spaces are kept, as they show
        // indentation.
        line.remove(QLatin1Char('\f'));
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

QCoro::Task<Result<QStringList, TextRecognitionError>> TesseractTextRecognizer::recognizeLines(QImage image)
{
    using Outcome = Result<QStringList, TextRecognitionError>;
    const QByteArray encoded = encodedForRecognition(image);
    if (encoded.isEmpty())
        co_return Outcome(failure(TextRecognitionError::of(TextRecognitionError::unreadableImage)));

    QElapsedTimer elapsed;
    elapsed.start();
    // Handed to Qt to delete once its signals are done with it.
    std::shared_ptr<QProcess> process(new QProcess, [](QProcess* p) {
        p->disconnect();
        p->deleteLater();
    });
    process->setStandardErrorFile(QProcess::nullDevice());
    // One thread: its OpenMP threads spin while they wait for each other, so on a busy machine a
    // screen took 21 s instead of half a second (measured at load 11).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    SharedPromise<RecognitionRun> ended;
    // Shared by the deadline and the finish handler, which can each outlive the other.
    auto timedOut = std::make_shared<bool>(false);
    QProcess* raw = process.get();
    QObject::connect(raw, &QProcess::errorOccurred, raw, [ended](QProcess::ProcessError error) mutable {
        // Every other error is followed by `finished`.
        if (error == QProcess::FailedToStart)
            ended.resolve({TextRecognitionError::unavailable, {}});
    });
    // The handler holds the raw pointer: a shared one, stored in the process's own connection,
    // would keep the process alive for good. The flag is tested first because a killed process
    // also reports CrashExit and would otherwise count as crashed.
    QObject::connect(raw, &QProcess::finished, raw, [ended, raw, timedOut](int exitCode, QProcess::ExitStatus status) mutable {
        if (*timedOut)
            ended.resolve({TextRecognitionError::timedOut, {}});
        else if (status == QProcess::CrashExit)
            ended.resolve({TextRecognitionError::crashed, {}});
        else if (exitCode != 0)
            ended.resolve({TextRecognitionError::failed, {}});
        else
            ended.resolve({std::nullopt, raw->readAllStandardOutput()});
    });
    // The weak pointer lets the process go while the timer is still pending; a process that has
    // already ended is not marked as timed out.
    const TimerHandle deadline = scheduler_.schedule(options_.timeLimit, [weak = std::weak_ptr<QProcess>(process), timedOut] {
        if (const std::shared_ptr<QProcess> running = weak.lock(); running && running->state() != QProcess::NotRunning) {
            *timedOut = true;
            running->kill();
        }
    });
    // Started only after both handlers are connected, since a failed start may be reported at
    // once.
    process->start(options_.program, arguments(), QIODevice::ReadWrite);
    if (process->state() != QProcess::NotRunning) {
        process->write(encoded);
        // The channel closes once the written bytes have gone out; the end of input tells the
        // program that the image is complete.
        process->closeWriteChannel();
    }

    QCoro::Task<RecognitionRun> waiting = ended.wait();
    const RecognitionRun run = co_await std::move(waiting);
    deadline.cancel();
    LogLine line(kTextRecognitionTag, run.error ? QStringLiteral("⚠️") : QStringLiteral("🔎"));
    line.text(QStringLiteral("Recognition finished")).kv(QStringLiteral("ms"), qint64(elapsed.elapsed()));
    if (run.error) {
        line.kv(QStringLiteral("error"), int(*run.error));
        co_return Outcome(failure(TextRecognitionError::of(*run.error)));
    }
    QStringList lines = linesOfOutput(run.output);
    line.kv(QStringLiteral("lines"), int(lines.size()));
    co_return lines;
}

}  // namespace ploxen
