#pragma once

// The running application's local language-model runtime: its own supervised inference worker
// (the same ploxen-inference program as speech, a separate process so that a long answer never
// holds up a transcription and a crash of one costs the other nothing), the llama.cpp runtime over
// it and the processor, which reads the model selection from the settings store.

#include "llm/LocalLLMWarmupPolicy.h"

#include <QProcessEnvironment>
#include <QtGlobal>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class LocalLLMProcessor;
class Scheduler;
class SettingsStore;

class LocalLLMRuntimeStack {
public:
    // `memory` gives the memory manager's snapshot for a warm-up decision: its reason to refuse
    // background warm-ups, if any, and the resident memory it saw.
    LocalLLMRuntimeStack(SettingsStore& settings, Scheduler& scheduler, const QProcessEnvironment& environment,
                         std::function<LocalLLMMemorySnapshot()> memory = {});
    ~LocalLLMRuntimeStack();

    LocalLLMProcessor& processor();
    // Whether a dictation records now (the model then leaves it more of a small machine).
    void setRecordingProbe(std::function<bool()> isRecording);
    // The process id of the worker that holds the loaded models, 0 while none runs: the models'
    // memory is counted there. Main thread.
    qint64 workerProcessId() const;

private:
    struct Members;
    std::unique_ptr<Members> members_;
};

}  // namespace ploxen
