/*
 * Declares the QObject that callers ask for transcripts, readiness and status, with the
 * bookkeeping it keeps between calls. The constructor takes ownership of both recognizers, and a
 * map from provider type to plain pointer reaches them through their common interface. The two
 * public transcription coroutines stand in front of private route coroutines, which hand the audio
 * to an on-device or a selected provider. Preparation runs as a shared InitTask paired with a
 * QUuid generation. The decisions on routing, generations and eviction are nested types and static
 * functions that take their inputs as arguments and hold no link to the manager.
 */
#pragma once

// The one place the application reaches speech recognition through: the registered recognizers
// (the on-device Parakeet provider and the cloud provider), the selected provider type, the
// on-device recognizer's published status and its preparation (one initialisation at a time,
// joined by every asker, at most 45 s of waiting, generations so that a stale initialisation never
// reports success, eviction deferred while busy), the one-at-a-time final transcription with its
// routes and fallbacks, live-preview transcription and the failure circuit. Main thread only.

#include "platform/CancellationToken.h"
#include "platform/Clock.h"
#include "platform/SharedCompletion.h"
#include "speech/CloudTranscriptionProvider.h"
#include "speech/SonvaleParakeetProvider.h"
#include "speech/SpeechSettings.h"
#include "speech/TranscriptionSnapshots.h"

#include <QObject>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>

namespace ploxen {

// Only pointers and references to these four types appear below, so a declaration is enough here;
// code that calls through them needs their full headers.
class Scheduler;
class SonvaleModelCache;
class ModelRegistry;
class UserDefaults;

// The coroutine members take their arguments by value. A coroutine frame keeps such copies across
// a suspension, whereas a reference parameter would stay bound to a caller's object that may be
// gone when the work resumes. `this` is a mere pointer in that frame, so a suspended call does not
// keep the manager alive.
class ProviderManager : public QObject {
    Q_OBJECT
public:
    // Both values mark the start of a route. Neither marks an end or a failure, so a receiver
    // learns those from the outcome of the call.
    enum class TranscriptionRouteEvent { managedCloudStarted, cachedLocalFallbackStarted };
    using RouteEventCallback = std::function<void(TranscriptionRouteEvent)>;
    using PreparationProgress = std::function<void(double fraction, const QString& message)>;
    using InstallProgress = std::function<void(LocalTranscriptionInstallStage::Stage, double fraction, const QString& message)>;

    // What the manager is given at construction and keeps in `deps_`. Of the pointers only
    // `defaults` shares ownership; the raw ones are borrowed, so their objects must stay valid for
    // as long as the manager uses them.
    struct Dependencies {
        SpeechSettings* settings = nullptr;
        std::shared_ptr<UserDefaults> defaults;  // the standard domain ("selectedSTTProvider")
        SonvaleModelCache* modelCache = nullptr;
        Scheduler* scheduler = nullptr;
        SpeechTelemetry* telemetry = nullptr;          // optional
        ModelRegistry* modelRegistry = nullptr;        // optional
        std::function<void()> markActivity;            // the memory manager's activity mark
        std::function<QStringList()> preferredSystemLanguages;
        std::function<bool()> isSignedIn;
        // A default, not a constant: whoever fills in the struct can set another wait before
        // construction.
        Duration readinessWait = std::chrono::seconds(45);
    };

    // Both recognizers change owner here. `adminSonvaleProvider()` later dereferences the local
    // one without a test, so it must not be null.
    ProviderManager(Dependencies dependencies, std::unique_ptr<SonvaleParakeetProvider> localProvider,
                    std::unique_ptr<CloudTranscriptionProvider> cloudProvider);
    ~ProviderManager() override;

    // --- Registry and selection ---
    SpeechToTextProvider* getProvider(STTProviderType type) const;
    // Looks the provider up afresh on each call, so a changed selection shows at the next call. A
    // caller that keeps the pointer keeps the earlier provider.
    SpeechToTextProvider* currentProvider() const { return getProvider(selectedProviderType_); }
    STTProviderType selectedProviderType() const { return selectedProviderType_; }
    // Persists under "selectedSTTProvider" and logs, also when the value does not change.
    void setSelectedProviderType(STTProviderType type);
    STTProviderStatus adminSonvaleStatus() const { return adminSonvaleStatus_; }
    // What the running preparation of the on-device model says of its step ("Downloading model
    // files: 120.0 MB of 640.0 MB (18%)."); empty when none runs.
    QString adminSonvaleProgressText() const { return adminSonvaleProgressText_; }
    SonvaleParakeetProvider& adminSonvaleProvider() const { return *local_; }
    // Dereferences the dependency unchecked, so `modelCache` has to be set even though its default
    // is null.
    SonvaleModelCache& modelCache() const { return *deps_.modelCache; }
    // Derived from the optional ID, so there is no second flag to keep in step: setting the ID
    // starts the busy state and resetting it ends it.
    bool isTranscriptionInProgress() const { return activeTranscriptionID_.has_value(); }
    bool adminSonvaleCircuitOpen() const { return adminSonvaleCircuitOpen_; }
    int activeSonvaleRequestCount() const { return activeSonvaleRequestCount_; }
    // True for as long as the manager holds the task pointer, so `initTask_` has to be cleared
    // once an initialization is over, or it would count as running still.
    bool adminSonvaleInitTaskInFlight() const { return initTask_ != nullptr; }

    // Takes a plain pointer and so no ownership; the registered provider has to outlive its entry
    // in the map.
    void registerProvider(SpeechToTextProvider* provider, STTProviderType type);
    QCoro::Task<void> initializeProviders();
    QCoro::Task<void> refreshProviderStatus(STTProviderType type);
    void syncLanguageConfiguration(const QString& language);
    void updateLanguageForAllProviders(const QString& language) { syncLanguageConfiguration(language); }
    void syncAdminSonvaleStatus();
    QList<std::pair<STTProviderType, STTProviderStatus>> getAllProviderStatuses() const;
    QList<STTProviderType> getAvailableProviders() const;

    static QString normalizedProviderLanguage(const QString& language);
    static void applyLanguageConfiguration(const QString& language, SpeechToTextProvider& provider);

    // --- Readiness ---
    QCoro::Task<SpeechOutcome> ensureAdminSonvaleReady(PreparationProgress progress, InstallProgress installProgress, bool strictReady);
    QCoro::Task<Result<EffectiveSTTProviderSnapshot, SpeechError>> ensureEffectiveProviderReady(PreparationProgress progress);
    void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason);
    EffectiveSTTProviderSnapshot effectiveProviderSnapshot() const;
    LocalTranscriptionSetupSnapshot localTranscriptionSetupSnapshot() const;
    EffectiveTranscriptionModeSnapshot effectiveTranscriptionModeSnapshot() const;
    // True when the runtime was unloaded now; a forced eviction while busy waits for idle.
    bool unloadLocalProviderIfIdle(bool forceRegardlessOfSelection);

    // --- Transcription ---
    // Every text these give, partial or final, from whichever provider, has lost its control
    // characters first (TranscriptText).
    QCoro::Task<TranscriptionOutcome> transcribe(QByteArray audioData, std::optional<QUuid> cycleID,
                                                 std::optional<double> recordingDurationSeconds,
                                                 std::optional<DictationVocabularyResolutionContext> vocabularyContext,
                                                 RouteEventCallback routeEvent, TranscriptionProgress progress,
                                                 CancellationToken token = {});
    QCoro::Task<TranscriptionOutcome> transcribeForLivePreview(QByteArray audioData, std::optional<QUuid> cycleID,
                                                               std::optional<QString> languageHint, bool enableTimestamps,
                                                               bool allowCompletedChunkCloudFallback, CancellationToken token = {});
    bool shouldFallbackFromAdminSonvaleResult(const STTTranscriptionResult& result, const QString& settingsLanguage) const;
    void resetAdminSonvaleCircuit();

    struct ScriptStats {
        int latin = 0;
        int cyrillic = 0;
        int letters = 0;
    };
    static ScriptStats transcriptScriptStats(const QString& text);
    static bool likelyExpectsCyrillicScript(const QString& settingsLanguage, const QStringList& preferredSystemLanguages);

    // --- Decisions (pure) ---
    struct RoutingPolicy {
        static bool shouldUseAdminSonvaleParakeet(STTProviderType baseProviderType, bool sonvaleSupported, bool circuitOpen);
        static bool shouldFallbackToLocalTranscription(STTProviderType selectedProviderType, bool sonvaleSupported,
                                                       bool localAssetsReady, bool circuitOpen);
    };
    // Tells initialization runs apart by their generation. The finishing calls are told which run
    // is ending, so the end of an older run can be distinguished from that of the current one.
    struct LocalTranscriptionInitializationState {
        std::optional<QUuid> activeGeneration;
        std::optional<QUuid> successfulGeneration;
        // Separate from `activeGeneration`, so the state can express a run that is still recorded
        // as active but whose result no longer counts.
        bool activeGenerationIsValid = false;

        void begin(const QUuid& generation);
        bool isActiveAndValid(const QUuid& generation) const;
        bool finishSuccessfully(const QUuid& generation);
        bool finishWithFailure(const QUuid& generation);
        void invalidateActiveGeneration();
        // Forgets only the past success; a run that is active at that moment keeps its generation
        // and its validity.
        void invalidateSuccessfulGeneration() { successfulGeneration.reset(); }
        // An empty optional equals no generation, so nobody is accepted before a success or after
        // its invalidation. If run A succeeded, a waiter holding A gets true and one holding B
        // false; once the success is invalidated, A gets false as well.
        bool acceptsSuccessfulWaiter(const QUuid& generation) const { return successfulGeneration == generation; }
    };
    // Carries a forced eviction over from the moment it is asked for to a later idle moment.
    // Whether the runtime is busy is passed in on each call, not stored, so the caller must supply
    // the current state.
    struct LocalTranscriptionEvictionState {
        enum class Action { skipped, unloadNow, deferredForced };
        // One flag, not a count: several forced requests made while busy merge into a single
        // pending eviction.
        bool hasPendingForcedEviction = false;
        Action request(STTProviderType selectedProviderType, bool forceRegardlessOfSelection, bool runtimeOperationInProgress);
        bool takePendingForcedEvictionIfIdle(bool runtimeOperationInProgress);
    };
    static bool shouldCancelInitializationForForcedEviction(bool forceRegardlessOfSelection, int activeRequestCount,
                                                            bool initializationInProgress);

Q_SIGNALS:
    // Neither signal carries a value, so a receiver reads the matching getter and sees the state
    // at the time it reads.
    void adminSonvaleStatusChanged();
    void selectedProviderTypeChanged();

private:
    // Defined outside this header. A `shared_ptr` may point to an incomplete type, so the
    // definition can change without touching users of this class.
    struct InitTask;
    // The routes behind `transcribe` and `transcribeForLivePreview`, whose texts (final and
    // partial) are not yet cleaned of control characters.
    QCoro::Task<TranscriptionOutcome> routeTranscription(QByteArray audioData, std::optional<QUuid> cycleID,
                                                         std::optional<double> recordingDurationSeconds,
                                                         std::optional<DictationVocabularyResolutionContext> vocabularyContext,
                                                         RouteEventCallback routeEvent, TranscriptionProgress progress,
                                                         CancellationToken token);
    QCoro::Task<TranscriptionOutcome> routeLivePreview(QByteArray audioData, std::optional<QUuid> cycleID,
                                                       std::optional<QString> languageHint, bool enableTimestamps,
                                                       bool allowCompletedChunkCloudFallback, CancellationToken token);
    QCoro::Task<TranscriptionOutcome> transcribeWithAdminSonvale(QByteArray audioData, TranscriptionProgress progress,
                                                                 std::optional<QString> languageHint, SonvaleRequestPurpose purpose,
                                                                 std::optional<QUuid> cycleID,
                                                                 std::optional<double> recordingDurationSeconds,
                                                                 std::optional<bool> enableTimestamps, CancellationToken token);
    QCoro::Task<TranscriptionOutcome> transcribeWithSelectedBaseProvider(QByteArray audioData, TranscriptionProgress progress,
                                                                         CancellationToken token);
    QCoro::Task<TranscriptionOutcome> runProviderRoute(SpeechToTextProvider* provider, STTProviderType effectiveType,
                                                       QByteArray audioData, std::optional<QUuid> cycleID,
                                                       std::optional<double> recordingDurationSeconds,
                                                       std::optional<DictationVocabularyResolutionContext> vocabularyContext,
                                                       RouteEventCallback routeEvent, TranscriptionProgress progress,
                                                       CancellationToken token);
    // Holds its own share of the task, so the task outlives a reset of `initTask_` while this
    // coroutine still runs. The generation comes as a separate value and names the run even after
    // the active one has changed.
    QCoro::Task<void> runInitialization(std::shared_ptr<InitTask> task, QUuid generation, PreparationProgress progress,
                                        InstallProgress installProgress);
    QCoro::Task<SpeechOutcome> waitForInitialization(std::shared_ptr<InitTask> task);
    SpeechOutcome timeoutRule(const QUuid& generation, bool strictReady);
    void publishAdminSonvaleStatus(const STTProviderStatus& status);
    void markAdminSonvaleStillPreparing();
    void maybeAutoSwitchFromTemporaryCloudFallback();
    void performPendingForcedLocalRuntimeEvictionIfIdle();
    // The installed-model registry: the on-device model once it was readied (recorded again when
    // its files changed), and the last use of the model behind every transcript.
    void registerReadiedOnDeviceModel();
    void noteModelUse(const STTTranscriptionResult& result);
    void unloadRuntimeNow();
    STTProviderType effectiveBaseType() const;
    void endSonvaleRequest();

    Dependencies deps_;
    // The order of the members matters at destruction, which runs from the last to the first: the
    // task and the pointer map go before the recognizers, and the recognizers before `deps_`.
    std::unique_ptr<SonvaleParakeetProvider> local_;
    std::unique_ptr<CloudTranscriptionProvider> cloud_;
    // Borrowed pointers. An entry for either owned recognizer is valid only while `local_` or
    // `cloud_` holds it.
    std::map<STTProviderType, SpeechToTextProvider*> providers_;
    STTProviderType selectedProviderType_ = STTProviderType::sonvaleParakeet;
    // Until another status is stored, the on-device recognizer counts as neither usable nor
    // preparing.
    STTProviderStatus adminSonvaleStatus_ = STTProviderStatus::notInstalled();
    QString adminSonvaleProgressText_;
    int adminSonvaleConsecutiveFailures_ = 0;
    static constexpr int kAdminSonvaleFailureThreshold = 3;
    bool adminSonvaleCircuitOpen_ = false;
    std::shared_ptr<InitTask> initTask_;
    LocalTranscriptionInitializationState initState_;
    int activeSonvaleRequestCount_ = 0;
    LocalTranscriptionEvictionState evictionState_;
    std::optional<QUuid> activeTranscriptionID_;
    // Shared so that a holder of a copy can still read the flag after the manager is gone. As the
    // last member it is also the first to be destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};


}  // namespace ploxen
