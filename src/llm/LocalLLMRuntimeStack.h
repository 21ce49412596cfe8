#pragma once

// The running application's local language-model runtime: its own supervised inference worker
// (the same ploxen-inference program as speech, a separate process so that a long answer never
// holds up a transcription and a crash of one costs the other nothing), the llama.cpp runtime over
// it and the processor, which reads the model selection from the settings store.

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
    // `memoryRefusal` gives the memory manager's reason to refuse background warm-ups, if any.
    LocalLLMRuntimeStack(SettingsStore& settings, Scheduler& scheduler, const QProcessEnvironment& environment,
                         std::function<std::optional<QString>()> memoryRefusal = {});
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
