#pragma once

// The engine step of the first-run setup: prepares the on-device recognizer and then the chosen
// local model when the user presses a model's download button, repairs a recognizer that is not
// ready once by itself, keeps in step with the services while shown, and picks up work that
// outlived an earlier instance. Everything the screen shows is derived (OnboardingEngineSetupPolicy);
// the three values that outlive the step live in `EngineSetupShared`, owned by the setup flow.
// Main thread.

#include "ui/onboarding/setup/EngineSetupServices.h"
#include "ui/onboarding/setup/OnboardingEngineSetupPolicy.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <memory>

namespace ploxen {

struct EngineSetupShared {
    bool isDownloadingTranscriptionModel = false;
    std::optional<EngineSetupError> transcriptionModelError;
    EngineSetupPresentationState presentationState = EngineSetupPresentationState::idleSelection();
};

enum class OnboardingEngineSetupRunOutcome { ready, transcriptionNotReady, incomplete };

class OnboardingV2Engine final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool subtitleIsWarning READ subtitleIsWarning NOTIFY changed)
    Q_PROPERTY(bool largeTitle READ largeTitle NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QString stateName READ stateName NOTIFY changed)
    Q_PROPERTY(QString transcriptionDetail READ transcriptionDetail NOTIFY changed)
    Q_PROPERTY(QString transcriptionChip READ transcriptionChip NOTIFY changed)
    Q_PROPERTY(QString transcriptionChipRole READ transcriptionChipRole NOTIFY changed)
    Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY changed)
    Q_PROPERTY(QString localChip READ localChip NOTIFY changed)
    Q_PROPERTY(QString localChipRole READ localChipRole NOTIFY changed)
    Q_PROPERTY(QString localSubtitle READ localSubtitle NOTIFY changed)
    Q_PROPERTY(QVariantList models READ models NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool hintIsReady READ hintIsReady NOTIFY changed)

public:
    // `shared` belongs to the setup flow and outlives this step; `sharedChanged` runs after every
    // change of it. `signedIn` says whether an account is signed in: dictation records only for
    // one, so without it a ready recognizer is no ready dictation.
    OnboardingV2Engine(EngineSetupServices& services, EngineSetupShared& shared, std::function<void()> sharedChanged,
                       std::function<bool()> signedIn, QObject* parent = nullptr);
    ~OnboardingV2Engine() override;

    // The step came on screen.
    void appear();
    // Somebody signed in or out: the texts that name what is ready follow.
    void accountChanged() { Q_EMIT changed(); }

    // The model rows' download buttons and the retry button.
    void startEngineSetup(LocalLLMModel model, bool force, bool prepareLocalModel, bool isAutomaticTranscriptionRepair);
    Q_INVOKABLE void selectModel(const QString& modelId);
    Q_INVOKABLE void downloadModel(const QString& modelId);
    Q_INVOKABLE void retryLocalSetup();

    EngineSetupInputs inputs() const;
    EngineSetupDerived derived() const { return EngineSetupDerived::from(inputs()); }
    LocalLLMModel targetModel() const;
    bool engineSetupRequested() const { return engineSetupRequested_; }
    bool hasActiveTask() const { return activeTask_ != nullptr; }
    std::optional<LocalLLMModel> activeSetupModel() const { return activeSetupModel_; }
    int automaticTranscriptionRepairCount() const { return repairCount_; }

    QString title() const { return QStringLiteral("Set Up Your Engine"); }
    QString subtitle() const;
    bool subtitleIsWarning() const;
    bool largeTitle() const;
    bool showsProgress() const { return derived().presentationState.showsProgress(); }
    double progress() const { return derived().overallSetupProgress; }
    QString percentText() const;
    QString stateName() const { return derived().presentationState.name(); }
    QString transcriptionDetail() const;
    // Transcription is ready, or its model is downloaded with the runtime at rest.
    bool transcriptionEngineReady() const;
    QString transcriptionChip() const;
    QString transcriptionChipRole() const;
    bool showsRetry() const;
    QString localChip() const;
    QString localChipRole() const;
    QString localSubtitle() const;
    QVariantList models() const;
    QString hint() const;
    bool hintIsReady() const { return derived().presentationState.kind() == EngineSetupPresentationState::Kind::ready; }

Q_SIGNALS:
    void changed();

private:
    struct ActiveTask {
        QUuid id;
        bool cancelled = false;
    };

    static QCoro::Task<void> run(QPointer<OnboardingV2Engine> self, std::shared_ptr<ActiveTask> task, LocalLLMModel model,
                                 bool prepareLocalModel);
    static QCoro::Task<OnboardingEngineSetupRunOutcome> bootstrap(QPointer<OnboardingV2Engine> self,
                                                                  std::shared_ptr<ActiveTask> task, LocalLLMModel model,
                                                                  bool prepareLocalModel);
    static QCoro::Task<bool> ensureTranscriptionReady(QPointer<OnboardingV2Engine> self, std::shared_ptr<ActiveTask> task);
    bool owns(const std::shared_ptr<ActiveTask>& task) const;
    void finishRun(const std::shared_ptr<ActiveTask>& task, LocalLLMModel model, OnboardingEngineSetupRunOutcome outcome);
    void continueEngineSetupIfNeeded();
    void restoreSetupStateFromSharedWorkIfNeeded();
    void handleTranscriptionChanged();
    void handleModelStatusChanged();
    void setDownloading(bool value);
    void setTranscriptionError(std::optional<EngineSetupError> error);
    void clearActiveSetupModelIf(LocalLLMModel model);
    void report();
    bool signedIn() const { return signedIn_ && signedIn_(); }

    EngineSetupServices& services_;
    EngineSetupShared& shared_;
    std::function<void()> sharedChanged_;
    std::function<bool()> signedIn_;
    bool engineSetupRequested_ = false;
    std::shared_ptr<ActiveTask> activeTask_;
    std::optional<LocalLLMModel> activeSetupModel_;
    int repairCount_ = 0;
    LocalTranscriptionSetupState::Kind lastTranscriptionState_;
    LocalLLMStatus lastTargetStatus_;
};

}  // namespace ploxen
