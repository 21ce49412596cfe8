/*
 * Runs a warm-up action at most once per armed generation, either on the calling thread or as a
 * pool job. Two counters carry the state: rearm raises the armed one, and a finished run copies
 * the value it started with into the completed one. A third counter keeps background requests from
 * queueing the same generation twice. The running-job count has its own mutex, so the destructor
 * can wait for jobs without touching the one held during the action.
 */
#include "text/DictationTextPipelinePrewarmer.h"

#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/SentenceStreamPolisher.h"
#include "text/TextPolisher.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <chrono>

namespace ploxen {

DictationTextPipelinePrewarmer& DictationTextPipelinePrewarmer::shared()
{
    static DictationTextPipelinePrewarmer prewarmer;
    return prewarmer;
}

DictationTextPipelinePrewarmer::DictationTextPipelinePrewarmer() : prewarmAction_(&DictationTextPipelinePrewarmer::defaultPrewarmAction) {}

DictationTextPipelinePrewarmer::DictationTextPipelinePrewarmer(std::function<void()> prewarmAction)
    : prewarmAction_(std::move(prewarmAction))
{
}

DictationTextPipelinePrewarmer::~DictationTextPipelinePrewarmer()
{
    std::unique_lock lock(backgroundMutex_);
    backgroundDone_.wait(lock, [this] { return backgroundRunning_ == 0; });
}

void DictationTextPipelinePrewarmer::rearm()
{
    armedGeneration_.fetch_add(1);
}

bool DictationTextPipelinePrewarmer::didComplete() const
{
    return completedGeneration_.load() == armedGeneration_.load();
}

void DictationTextPipelinePrewarmer::prewarmIfNeeded(const QString& reason)
{
    std::lock_guard lock(mutex_);
    // Read before the action runs: if rearm raises 1 to 2 meanwhile, 1 is stored as completed,
    // didComplete stays false and the next call warms up again.
    const quint64 generation = armedGeneration_.load();
    if (completedGeneration_.load() == generation)
        return;
    const auto started = std::chrono::steady_clock::now();
    if (prewarmAction_)
        prewarmAction_();
    completedGeneration_.store(generation);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    LogLine(QStringLiteral("[DictationTextPipelinePrewarmer]"))
        .text(QStringLiteral("Ready"))
        .kv(QStringLiteral("reason"), reason)
        .kv(QStringLiteral("durationMs"), static_cast<qint64>(elapsed.count()));
}

void DictationTextPipelinePrewarmer::prewarmInBackground(const QString& reason)
{
    // Called on the main thread as each recording starts: a warm-up still running (it takes a
    // second on a busy machine) must not hold the recording up.
    const quint64 generation = armedGeneration_.load();
    // The exchange claims the generation in one step, so of two simultaneous callers only one sees
    // the older value and queues a job.
    if (completedGeneration_.load() == generation || backgroundStartedGeneration_.exchange(generation) == generation)
        return;
    {
        // Counted before the job is queued; otherwise the destructor could see zero while the job
        // still waits in the pool.
        std::lock_guard lock(backgroundMutex_);
        ++backgroundRunning_;
    }
    QRunnable* job = QRunnable::create([this, reason] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        prewarmIfNeeded(reason);
        // Notified under the lock so that the destructor cannot free the condition first.
        std::lock_guard lock(backgroundMutex_);
        --backgroundRunning_;
        backgroundDone_.notify_all();
    });
    QThreadPool::globalInstance()->start(job);
}

void DictationTextPipelinePrewarmer::defaultPrewarmAction()
{
    const TextPolisher& polisher = TextPolisher::shared();
    for (const QString& sentence : {QStringLiteral("Bitte fasse den Status kurz zusammen und nenne die offenen Risiken."),
                                    QStringLiteral("Mark the decision as blocked until the privacy telemetry contract is approved.")}) {
        // Each stage gets the output of the one before, so the samples take the path of a
        // transcript in one German and one English sentence.
        const QString cleaned = polisher.applyDeterministicCleanup(sentence, false, false);
        const QString normalized = polisher.normalizeDictationOutput(cleaned, false, false);
        SentenceStreamPolisher::explicitTopicShiftParagraphedText(normalized);
    }
    // After a rest the rules' patterns were let go; the sentences above reach only some of them.
    Regex::compileReleasedPatterns();
}

}  // namespace ploxen
