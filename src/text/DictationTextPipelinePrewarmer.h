#pragma once

// Runs the deterministic text pipeline once on two sample sentences when the first dictation of
// the process starts recording, so that the first real transcript does not pay for building the
// expressions, tables and language data. Thread-safe: concurrent callers of prewarmIfNeeded are
// served one after the other and only the first does the work; asking whether it completed, or
// asking again for a background warm-up while one runs, never waits for it.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ploxen {

class DictationTextPipelinePrewarmer {
public:
    static DictationTextPipelinePrewarmer& shared();

    // The default action: stage 0, the final normalisation and topic-shift paragraphs of the two
    // warm-up sentences, results discarded.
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

    bool didComplete() const;

    static void defaultPrewarmAction();

private:
    std::function<void()> prewarmAction_;
    std::mutex mutex_;
    std::atomic<bool> didComplete_{false};
    std::atomic<bool> backgroundStarted_{false};
    std::mutex backgroundMutex_;
    std::condition_variable backgroundDone_;
    bool backgroundRunning_ = false;
};

}  // namespace ploxen
