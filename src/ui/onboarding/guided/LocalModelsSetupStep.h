#pragma once

// The guided modal's model step: the choice between the two local models with the chosen one's
// status, progress or error, a one-line readiness hint, the recognizer's status card, and a pass
// that prepares by itself what the user's route runs on this computer (the recognizer first, then
// the chosen model) each time the step shows and whenever the choice changes. Nothing is
// downloaded for a route that does not use it. Main thread.

#include "records/LocalLLMModel.h"
#include "records/LocalLLMStatus.h"
#include "speech/TranscriptionSnapshots.h"
#include "ui/onboarding/setup/EngineSetupServices.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

// What the modal keeps of the step while the step comes and goes: whether a recognizer
// preparation started here still runs, and why the last one failed (cleared each time the modal
// shows, so a failure is not repeated on every visit).
struct LocalSetupShared {
    bool isDownloadingTranscriptionModel = false;
    std::optional<QString> transcriptionModelError;
};

namespace LocalModelsSetupWords {

struct Chip {
    QString text;
    // "green", "red", "blue" or "muted".
    QString role;
    bool operator==(const Chip&) const = default;
};

// The chosen model's chip.
Chip modelChip(const LocalLLMStatus& status);
// "42% • Downloading selected model..." while loading or warming; empty otherwise.
QString progressCaption(const LocalLLMStatus& status);

struct Hint {
    QString text;
    bool ready = false;
    bool operator==(const Hint&) const = default;
};
// transcriptionReady, modelReady, transcriptionPreparing (under way), modelPreparing (loading or
// warming).
Hint readinessHint(bool transcriptionReady, bool modelReady, bool transcriptionPreparing, bool modelPreparing);

struct StatusCard {
    QString title;
    QString detail;
    Chip chip;
    bool operator==(const StatusCard&) const = default;
};
// The recognizer's card; `errorText` is the kept failure of a preparation started here.
StatusCard statusCard(const LocalTranscriptionSetupSnapshot& snapshot, const std::optional<QString>& errorText);

}  // namespace LocalModelsSetupWords

class LocalModelsSetupStep final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList models READ models NOTIFY changed)
    Q_PROPERTY(QString chipText READ chipText NOTIFY changed)
    Q_PROPERTY(QString chipRole READ chipRole NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressCaption READ progressCaption NOTIFY changed)
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool hintReady READ hintReady NOTIFY changed)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
    Q_PROPERTY(QString cardDetail READ cardDetail NOTIFY changed)
    Q_PROPERTY(QString cardChip READ cardChip NOTIFY changed)
    Q_PROPERTY(QString cardChipRole READ cardChipRole NOTIFY changed)

public:
    // Which engines the user's route runs here; read afresh at each use.
    struct Route {
        std::function<bool()> transcriptionRunsLocally = [] { return true; };
        std::function<bool()> localModelNeeded = [] { return true; };
    };

    // `shared` is the modal's and outlives the step (a preparation that ends after the step has
    // gone still records its outcome there); `sharedChanged` runs after each change of it.
    LocalModelsSetupStep(EngineSetupServices& services, std::shared_ptr<LocalSetupShared> shared, Route route,
                         std::function<void()> sharedChanged, QObject* parent = nullptr);
    ~LocalModelsSetupStep() override;

    // The step came on screen: a preparation pass starts.
    void appear();
    // A model row: the choice is stored and that model loaded, even when it was chosen already.
    Q_INVOKABLE void selectModel(const QString& modelId);

    QVariantList models() const;
    QString chipText() const { return LocalModelsSetupWords::modelChip(selectedStatus()).text; }
    QString chipRole() const { return LocalModelsSetupWords::modelChip(selectedStatus()).role; }
    bool showsProgress() const { return selectedStatus().progressValue().has_value(); }
    double progress() const { return selectedStatus().progressValue().value_or(0.0); }
    QString progressCaption() const { return LocalModelsSetupWords::progressCaption(selectedStatus()); }
    QString errorLine() const;
    QString hint() const { return readiness().text; }
    bool hintReady() const { return readiness().ready; }
    QString cardTitle() const { return card().title; }
    QString cardDetail() const { return card().detail; }
    QString cardChip() const { return card().chip.text; }
    QString cardChipRole() const { return card().chip.role; }

    // A recognizer preparation is under way: started here, or downloading, checking or starting.
    bool transcriptionIsActivePreparation() const;
    // Passes started so far (each appearance and each change of the choice starts one).
    int passCount() const { return passes_; }

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> bootstrap(QPointer<LocalModelsSetupStep> self, int pass);
    LocalLLMStatus selectedStatus() const { return services_.modelStatus(services_.selectedModel()); }
    bool transcriptionUsable() const;
    bool modelUsable() const;
    LocalModelsSetupWords::Hint readiness() const;
    LocalModelsSetupWords::StatusCard card() const;
    void startPass();

    EngineSetupServices& services_;
    std::shared_ptr<LocalSetupShared> shared_;
    Route route_;
    std::function<void()> sharedChanged_;
    int passes_ = 0;
};

}  // namespace ploxen
