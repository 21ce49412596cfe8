#pragma once

// The post-transcription task of the running application: the clean-up through the processing
// service and the text polisher's guards, delivery through the delivery entry, the history entry
// in the settings store, the latency telemetry, and the delegate's cycle guards once the delegate
// is attached.

#include "dictation/completion/PostTranscriptionTask.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace ploxen {

class AppDelegate;
class DictationLatencyTelemetry;
class LiveTextDelivery;
class SettingsStore;

class LivePostTranscription {
public:
    struct Dependencies {
        SettingsStore& settings;
        LiveTextDelivery& delivery;
        DictationLatencyTelemetry& latency;
        // The clean-up engine; null: the processing service's default.
        std::shared_ptr<DictationProcessingService> processing;
        // The automation status words (a no-op unless automation asked for them).
        std::function<void(const QString& word)> writeStatus = {};
        // The automation capture file (a no-op unless automation asked for it).
        std::function<void(const QString& text)> writeCapturedOutput = {};
    };

    explicit LivePostTranscription(Dependencies dependencies);

    // Until a delegate is attached, no cycle can take effects: a started task drops its result.
    void attach(AppDelegate& delegate);
    PostTranscriptionTaskStarter& starter() { return task_; }

private:
    PostTranscriptionTask::Operations operations();

    Dependencies d_;
    QPointer<AppDelegate> delegate_;
    PostTranscriptionTask task_;
};

}  // namespace ploxen
