#pragma once

// Runs the deterministic text pipeline once on two sample sentences when the first dictation of
// the process starts recording, so that the first real transcript does not pay for building the
// expressions, tables and language data; armed again once those were let go at rest, it runs again
// at the next start. Thread-safe: concurrent callers of prewarmIfNeeded are served one after the
// other and only the first does the work; asking whether it completed, or asking again for a
// background warm-up while one runs, never waits for it.

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ploxen {

class DictationTextPipelinePrewarmer {
public:
    static DictationTextPipelinePrewarmer& shared();

    // The default action: stage 0, the final normalisation and topic-shift paragraphs of the two
    // warm-up sentences, results discarded; then every pattern let go at rest compiled again.
    DictationTextPipelinePrewarmer();
    explicit DictationTextPipelinePrewarmer(std::function<void()> prewarmAction);
    // Waits for a background warm-up still under way: its job runs on this object.
    ~DictationTextPipelinePrewarmer();
    DictationTextPipelinePrewarmer(const DictationTextPipelinePrewarmer&) = delete;
    DictationTextPipelinePrewarmer& operator=(const DictationTextPipelinePrewarmer&) = delete;

    // Runs the action unless it already ran, and logs how long it took.
    void prewarmIfNeeded(const QString& reason);
    // The same on a background thread of low priority that nobody waits for; nothing when a
    // warm-up already ran or is under way.
    void prewarmInBackground(const QString& reason);

    // The next warm-up runs the action again (what it built was let go); never waits.
    void rearm();
    // The action ran since the last rearm.
    bool didComplete() const;

    static void defaultPrewarmAction();

private:
    std::function<void()> prewarmAction_;
    std::mutex mutex_;
    // Each rearm asks for a warm-up of a new generation; a warm-up completes the generation armed
    // when it began.
    std::atomic<quint64> armedGeneration_{1};
    std::atomic<quint64> completedGeneration_{0};
    std::atomic<quint64> backgroundStartedGeneration_{0};
    std::mutex backgroundMutex_;
    std::condition_variable backgroundDone_;
    int backgroundRunning_ = 0;
};

}  // namespace ploxen
