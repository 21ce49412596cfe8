#pragma once

// What the engine step of the first-run setup uses of the speech and local-model services: the
// recognizer's setup and its preparation, the local models' status and loading, and the stored
// model choice. The step never owns an engine; work it starts goes on in these services. The
// change signals fire whenever anything read here may have changed. Main thread.

#include "records/LocalLLMModel.h"
#include "records/LocalLLMStatus.h"
#include "speech/SpeechToTextProvider.h"
#include "speech/TranscriptionSnapshots.h"

#include <QObject>

#include <qcoro6/qcoro/qcorotask.h>

namespace ploxen {

class EngineSetupServices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual LocalTranscriptionSetupSnapshot transcriptionSnapshot() const = 0;
    // The recognizer's initialisation is still running.
    virtual bool transcriptionInitInFlight() const = 0;
    // Downloads, checks and starts the recognizer; returns without error while its start is still
    // running after the service's wait.
    virtual QCoro::Task<SpeechOutcome> prepareTranscription() = 0;
    virtual LocalLLMStatus modelStatus(LocalLLMModel model) const = 0;
    virtual bool isModelDownloaded(LocalLLMModel model) const = 0;
    // Downloads when needed, loads and warms; failures show in the model's status.
    virtual QCoro::Task<void> loadModel(LocalLLMModel model) = 0;
    virtual LocalLLMModel selectedModel() const = 0;
    virtual void setSelectedModel(LocalLLMModel model) = 0;
    // The memory manager's mark of user activity.
    virtual void markActivity() {}

Q_SIGNALS:
    void transcriptionChanged();
    void modelStatusChanged();
    void selectedModelChanged();
};

}  // namespace ploxen
