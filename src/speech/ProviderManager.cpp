#include "speech/ProviderManager.h"

#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "settings/LocalPrivacyPolicy.h"
#include "speech/ModelRegistry.h"
#include "speech/SonvaleModelCache.h"
#include "speech/TranscriptText.h"

#include <QElapsedTimer>

namespace ploxen {

namespace {

const QString kProviderManagerTag = QStringLiteral("[ProviderManager]");
const QString kSelectedProviderKey = QStringLiteral("selectedSTTProvider");
const QString kInitializationDescription = QStringLiteral("local transcription runtime initialization");
const QString kStillSettingUp = QStringLiteral("Local transcription is still setting up");

void providerLog(const QString& emoji, const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kProviderManagerTag, emoji, level).text(text);
}

}  // namespace

struct ProviderManager::InitTask {
    SharedCompletion<SpeechOutcome> done;
    CancellationToken cancel;
};

// --- Pure decisions -----------------------------------------------------------------------------

bool ProviderManager::RoutingPolicy::shouldUseAdminSonvaleParakeet(STTProviderType baseProviderType, bool sonvaleSupported,
                                                                   bool circuitOpen)
{
    return sonvaleSupported && !circuitOpen && baseProviderType == STTProviderType::sonvaleParakeet;
}

bool ProviderManager::RoutingPolicy::shouldFallbackToLocalTranscription(STTProviderType selectedProviderType, bool sonvaleSupported,
                                                                        bool localAssetsReady, bool circuitOpen)
{
    return selectedProviderType == STTProviderType::groqCloud && sonvaleSupported && localAssetsReady && !circuitOpen;
}

void ProviderManager::LocalTranscriptionInitializationState::begin(const QUuid& generation)
{
    activeGeneration = generation;
    successfulGeneration.reset();
    activeGenerationIsValid = true;
}

bool ProviderManager::LocalTranscriptionInitializationState::isActiveAndValid(const QUuid& generation) const
{
    return activeGeneration == generation && activeGenerationIsValid;
}

bool ProviderManager::LocalTranscriptionInitializationState::finishSuccessfully(const QUuid& generation)
{
    if (!isActiveAndValid(generation))
        return false;
    activeGeneration.reset();
    activeGenerationIsValid = false;
    successfulGeneration = generation;
    return true;
}

bool ProviderManager::LocalTranscriptionInitializationState::finishWithFailure(const QUuid& generation)
{
    if (activeGeneration != generation)
        return false;
    activeGeneration.reset();
    activeGenerationIsValid = false;
    successfulGeneration.reset();
    return true;
}

void ProviderManager::LocalTranscriptionInitializationState::invalidateActiveGeneration()
{
    if (activeGeneration)
        activeGenerationIsValid = false;
    successfulGeneration.reset();
}

ProviderManager::LocalTranscriptionEvictionState::Action ProviderManager::LocalTranscriptionEvictionState::request(
    STTProviderType selectedProviderType, bool forceRegardlessOfSelection, bool runtimeOperationInProgress)
{
    if (runtimeOperationInProgress) {
        if (!forceRegardlessOfSelection)
            return Action::skipped;
        hasPendingForcedEviction = true;
        return Action::deferredForced;
    }
    if (forceRegardlessOfSelection || selectedProviderType == STTProviderType::sonvaleParakeet) {
        hasPendingForcedEviction = false;
        return Action::unloadNow;
    }
    return Action::skipped;
}

bool ProviderManager::LocalTranscriptionEvictionState::takePendingForcedEvictionIfIdle(bool runtimeOperationInProgress)
{
    if (!hasPendingForcedEviction || runtimeOperationInProgress)
        return false;
    hasPendingForcedEviction = false;
    return true;
}

bool ProviderManager::shouldCancelInitializationForForcedEviction(bool forceRegardlessOfSelection, int activeRequestCount,
                                                                  bool initializationInProgress)
{
    return forceRegardlessOfSelection && activeRequestCount == 0 && initializationInProgress;
}

QString ProviderManager::normalizedProviderLanguage(const QString& language)
{
    const QString trimmed = language.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("auto") : trimmed;
}

void ProviderManager::applyLanguageConfiguration(const QString& language, SpeechToTextProvider& provider)
{
    const QString normalized = normalizedProviderLanguage(language);
    STTProviderConfig config = provider.config();
    if (config.language == normalized)
        return;
    config.language = normalized;
    provider.setConfig(config);
}

ProviderManager::ScriptStats ProviderManager::transcriptScriptStats(const QString& text)
{
    ScriptStats stats;
    for (const uint scalar : text.toUcs4()) {
        if (!QChar::isLetter(scalar))
            continue;
        ++stats.letters;
        if ((scalar >= 0x0400 && scalar <= 0x052F) || (scalar >= 0x2DE0 && scalar <= 0x2DFF) || (scalar >= 0xA640 && scalar <= 0xA69F))
            ++stats.cyrillic;
        else if ((scalar >= 0x0041 && scalar <= 0x024F) || (scalar >= 0x1E00 && scalar <= 0x1EFF))
            ++stats.latin;
    }
    return stats;
}

bool ProviderManager::likelyExpectsCyrillicScript(const QString& settingsLanguage, const QStringList& preferredSystemLanguages)
{
    static const QStringList prefixes{QStringLiteral("ru"), QStringLiteral("uk"), QStringLiteral("bg"), QStringLiteral("sr")};
    auto cyrillic = [](const QString& text) {
        return std::any_of(prefixes.begin(), prefixes.end(), [&text](const QString& prefix) { return text.startsWith(prefix); });
    };
    const QString setting = settingsLanguage.trimmed().toLower();
    if (cyrillic(setting))
        return true;
    if (!setting.isEmpty() && setting != QStringLiteral("auto"))
        return false;
    return cyrillic(preferredSystemLanguages.isEmpty() ? QString() : preferredSystemLanguages.first().toLower());
}

// --- Construction, registry, selection ----------------------------------------------------------

ProviderManager::ProviderManager(Dependencies dependencies, std::unique_ptr<SonvaleParakeetProvider> localProvider,
                                 std::unique_ptr<CloudTranscriptionProvider> cloudProvider)
    : deps_(std::move(dependencies))
    , local_(std::move(localProvider))
    , cloud_(std::move(cloudProvider))
{
    if (!deps_.markActivity)
        deps_.markActivity = [] {};
    if (!deps_.preferredSystemLanguages)
        deps_.preferredSystemLanguages = [] { return QStringList(); };
    if (!deps_.isSignedIn)
        deps_.isSignedIn = [] { return false; };
    const QVariant stored = deps_.defaults ? deps_.defaults->value(kSelectedProviderKey) : QVariant();
    const auto type = STTProvider::persistedProviderType(stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt);
    if (!type) {
        selectedProviderType_ = STTProvider::canonicalLocalProvider;
        providerLog(QStringLiteral("🔧"), QStringLiteral("No saved provider, defaulting to: Parakeet (Sonvale) local route"));
    } else {
        selectedProviderType_ = *type;
        providerLog(QStringLiteral("🔧"), QStringLiteral("Loaded provider from UserDefaults: ") + STTProvider::displayName(*type));
    }
    registerProvider(local_.get(), STTProvider::canonicalLocalProvider);
    if (cloud_)
        registerProvider(cloud_.get(), STTProviderType::groqCloud);
    syncLanguageConfiguration(deps_.settings->language());
    syncAdminSonvaleStatus();
}

ProviderManager::~ProviderManager()
{
    *alive_ = false;
}

SpeechToTextProvider* ProviderManager::getProvider(STTProviderType type) const
{
    const auto found = providers_.find(type);
    return found == providers_.end() ? nullptr : found->second;
}

void ProviderManager::setSelectedProviderType(STTProviderType type)
{
    selectedProviderType_ = type;
    if (deps_.defaults)
        deps_.defaults->setValue(kSelectedProviderKey, STTProvider::persistedRawValue(type));
    providerLog(QStringLiteral("🔄"), QStringLiteral("Switched to provider: ") + STTProvider::displayName(type));
    Q_EMIT selectedProviderTypeChanged();
}

void ProviderManager::registerProvider(SpeechToTextProvider* provider, STTProviderType type)
{
    applyLanguageConfiguration(deps_.settings->language(), *provider);
    providers_[type] = provider;
    providerLog(QStringLiteral("📝"), QStringLiteral("Registered provider: ") + STTProvider::displayName(type));
}

void ProviderManager::syncLanguageConfiguration(const QString& language)
{
    for (auto& [type, provider] : providers_)
        applyLanguageConfiguration(language, *provider);
    applyLanguageConfiguration(language, *local_);
}

void ProviderManager::publishAdminSonvaleStatus(const STTProviderStatus& status)
{
    using K = STTProviderStatus::Kind;
    if (status.kind() != K::downloading && status.kind() != K::loading && status.kind() != K::initializing)
        adminSonvaleProgressText_.clear();
    if (adminSonvaleStatus_ == status)
        return;
    adminSonvaleStatus_ = status;
    Q_EMIT adminSonvaleStatusChanged();
}

void ProviderManager::syncAdminSonvaleStatus()
{
    const STTProviderStatus status = local_->status();
    if (status.kind() == STTProviderStatus::Kind::notInstalled && deps_.modelCache->isParakeetReady())
        publishAdminSonvaleStatus(STTProviderStatus::cached());
    else
        publishAdminSonvaleStatus(status);
    maybeAutoSwitchFromTemporaryCloudFallback();
}

QCoro::Task<void> ProviderManager::initializeProviders()
{
    for (auto [type, provider] : providers_) {
        if (type != STTProviderType::groqCloud) {
            providerLog(QStringLiteral("⏭️"), QStringLiteral("Skipping eager init for ") + STTProvider::displayName(type));
            continue;
        }
        const SpeechOutcome outcome = co_await provider->initialize();
        if (outcome.ok())
            providerLog(QStringLiteral("✅"), QStringLiteral("Initialized: ") + STTProvider::displayName(type));
        else
            providerLog(QStringLiteral("❌"), QStringLiteral("Failed to initialize %1: %2")
                                                  .arg(STTProvider::displayName(type), outcome.error().localizedDescription()));
    }
}

QCoro::Task<void> ProviderManager::refreshProviderStatus(STTProviderType type)
{
    if (type == STTProviderType::sonvaleParakeet && !adminSonvaleCircuitOpen_) {
        syncAdminSonvaleStatus();
        co_return;
    }
    SpeechToTextProvider* provider = getProvider(type);
    if (!provider)
        co_return;
    const SpeechOutcome outcome = co_await provider->initialize();
    if (outcome.ok())
        providerLog(QStringLiteral("🔄"), QStringLiteral("Refreshed provider status: %1 -> %2")
                                              .arg(STTProvider::displayName(type), provider->status().displayText()));
    else
        providerLog(QStringLiteral("⚠️"), QStringLiteral("Failed refreshing provider status for %1: %2")
                                              .arg(STTProvider::displayName(type), outcome.error().localizedDescription()),
                    LogLevel::Warning);
}

QList<std::pair<STTProviderType, STTProviderStatus>> ProviderManager::getAllProviderStatuses() const
{
    QList<std::pair<STTProviderType, STTProviderStatus>> out;
    for (STTProviderType type : {STTProviderType::sonvaleParakeet, STTProviderType::groqCloud}) {
        if (type == STTProvider::canonicalLocalProvider)
            out.append({type, adminSonvaleStatus_});
        else if (SpeechToTextProvider* provider = getProvider(type))
            out.append({type, provider->status()});
        else
            out.append({type, STTProviderStatus::unavailable(QStringLiteral("Not registered"))});
    }
    return out;
}

QList<STTProviderType> ProviderManager::getAvailableProviders() const
{
    QList<STTProviderType> out;
    for (const auto& [type, provider] : providers_) {
        const auto kind = provider->status().kind();
        if (kind == STTProviderStatus::Kind::ready || kind == STTProviderStatus::Kind::notInstalled)
            out.append(type);
    }
    return out;
}

STTProviderType ProviderManager::effectiveBaseType() const
{
    return LocalPrivacyPolicy::effectiveProvider(selectedProviderType_, deps_.settings->localPrivacyModeEnabled());
}

// --- Readiness ----------------------------------------------------------------------------------

void ProviderManager::markAdminSonvaleStillPreparing()
{
    switch (adminSonvaleStatus_.kind()) {
    case STTProviderStatus::Kind::loading:
    case STTProviderStatus::Kind::initializing:
    case STTProviderStatus::Kind::downloading:
    case STTProviderStatus::Kind::ready:
    case STTProviderStatus::Kind::cached: return;
    default: break;
    }
    publishAdminSonvaleStatus(deps_.modelCache->isParakeetReady() ? STTProviderStatus::loading(0.01)
                                                                 : STTProviderStatus::downloading(0.01));
}

void ProviderManager::maybeAutoSwitchFromTemporaryCloudFallback()
{
    if (!adminSonvaleStatus_.isUsable() || !deps_.settings->temporaryCloudTranscriptionFallback())
        return;
    providerLog(QStringLiteral("↩️"), QStringLiteral("Local transcription ready - auto-switching back from temporary cloud fallback"));
    deps_.settings->resolveTemporaryCloudTranscriptionFallbackToLocal();
    setSelectedProviderType(deps_.settings->selectedProvider());
}

SpeechOutcome ProviderManager::timeoutRule(const QUuid& generation, bool strictReady)
{
    if (!initState_.isActiveAndValid(generation))
        return failure(SpeechError::cancelled());
    markAdminSonvaleStillPreparing();
    LogLine(kProviderManagerTag, QStringLiteral("⏱️"))
        .text(QStringLiteral("local transcription setup still running after timeout window"))
        .kv(QStringLiteral("strictReady"), strictReady);
    // Every caller learns that the wait ran out; none goes on as if the recognizer were ready.
    return failure(SpeechError(ProviderError::providerStillPreparing(kStillSettingUp)));
}

QCoro::Task<SpeechOutcome> ProviderManager::waitForInitialization(std::shared_ptr<InitTask> task)
{
    Awaited<SpeechOutcome> waited = co_await withDeadline(task->done.wait(), *deps_.scheduler, deps_.readinessWait);
    if (waited.status == AwaitStatus::TimedOut)
        co_return SpeechOutcome(failure(SpeechError::preparationTimeout(kInitializationDescription)));
    if (!waited.completed() || !waited.value)
        co_return SpeechOutcome(failure(SpeechError::cancelled()));
    co_return *waited.value;
}

QCoro::Task<SpeechOutcome> ProviderManager::ensureAdminSonvaleReady(PreparationProgress progress, InstallProgress installProgress,
                                                                    bool strictReady)
{
    applyLanguageConfiguration(deps_.settings->language(), *local_);
    auto reportReady = [&] {
        if (installProgress)
            installProgress(LocalTranscriptionInstallStage::Stage::ready, 1.0, QStringLiteral("Local transcription ready"));
        if (progress)
            progress(1.0, QStringLiteral("Local transcription ready"));
    };
    std::shared_ptr<InitTask> task = initTask_;
    QUuid generation;
    bool joined = false;
    if (task) {
        if (!initState_.activeGeneration)
            co_return SpeechOutcome(failure(SpeechError::cancelled()));
        generation = *initState_.activeGeneration;
        joined = true;
    } else if (local_->status().isUsable()) {
        syncAdminSonvaleStatus();
        reportReady();
        co_return SpeechOutcome();
    } else {
        publishAdminSonvaleStatus(deps_.modelCache->isParakeetReady() ? STTProviderStatus::cached() : STTProviderStatus::downloading(0));
        if (deps_.telemetry)
            deps_.telemetry->bump(QStringLiteral("ensureAdminSonvaleReady"), QStringLiteral("initTaskSpawn"));
        generation = QUuid::createUuid();
        initState_.begin(generation);
        task = std::make_shared<InitTask>();
        initTask_ = task;
        startDetached(runInitialization(task, generation, progress, installProgress), QStringLiteral("ProviderManager.initialization"));
    }
    const std::weak_ptr<bool> alive = alive_;
    SpeechOutcome outcome = co_await waitForInitialization(task);
    if (alive.expired())
        co_return SpeechOutcome(failure(SpeechError::cancelled()));
    if (!outcome.ok()) {
        if (outcome.error().kind() == SpeechError::Kind::preparationTimeout)
            co_return timeoutRule(generation, strictReady);
        co_return outcome;
    }
    if (!initState_.acceptsSuccessfulWaiter(generation))
        co_return SpeechOutcome(failure(SpeechError::cancelled()));
    syncAdminSonvaleStatus();
    if (joined)
        reportReady();
    co_return SpeechOutcome();
}

QCoro::Task<void> ProviderManager::runInitialization(std::shared_ptr<InitTask> task, QUuid generation, PreparationProgress progress,
                                                     InstallProgress installProgress)
{
    if (deps_.telemetry)
        deps_.telemetry->bump(QStringLiteral("ensureAdminSonvaleReady"), QStringLiteral("providerInitializeBegin"));
    const std::weak_ptr<bool> alive = alive_;
    auto forwarder = [this, alive, generation, progress, installProgress](double fraction, const QString& message) {
        if (alive.expired() || !initState_.isActiveAndValid(generation))
            return;  // late progress of a stale generation
        const auto [stage, text] = LocalTranscriptionInstallStage::parse(message, fraction);
        const double clamped = std::clamp(fraction, 0.0, 1.0);
        // Set before the status is published, so a listener reads the text of this step.
        adminSonvaleProgressText_ = text;
        switch (stage) {
        case LocalTranscriptionInstallStage::Stage::downloadingAssets: publishAdminSonvaleStatus(STTProviderStatus::downloading(clamped)); break;
        case LocalTranscriptionInstallStage::Stage::verifyingAssets: publishAdminSonvaleStatus(STTProviderStatus::loading(clamped)); break;
        case LocalTranscriptionInstallStage::Stage::initializingRuntime: publishAdminSonvaleStatus(STTProviderStatus::initializing(clamped)); break;
        case LocalTranscriptionInstallStage::Stage::ready: publishAdminSonvaleStatus(STTProviderStatus::ready()); break;
        }
        if (installProgress)
            installProgress(stage, fraction, text);
        if (progress)
            progress(fraction, text);
    };
    SpeechOutcome outcome = co_await local_->initialize(forwarder);
    if (alive.expired()) {
        task->done.complete(SpeechOutcome(failure(SpeechError::cancelled())));
        co_return;
    }
    if (outcome.ok()) {
        if (initState_.isActiveAndValid(generation) && !task->cancel.isCancelled()) {
            if (deps_.telemetry)
                deps_.telemetry->bump(QStringLiteral("ensureAdminSonvaleReady"), QStringLiteral("providerInitializeEnd"));
            syncAdminSonvaleStatus();
            if (initState_.finishSuccessfully(generation)) {
                initTask_.reset();
                registerReadiedOnDeviceModel();
                performPendingForcedLocalRuntimeEvictionIfIdle();
                task->done.complete(SpeechOutcome());
                co_return;
            }
        }
        outcome = SpeechOutcome(failure(SpeechError::cancelled()));
    }
    if (initState_.finishWithFailure(generation)) {
        initTask_.reset();
        const QString description = outcome.error().localizedDescription();
        // A library that is not installed is "unavailable", not a transient error.
        if (local_->status().kind() == STTProviderStatus::Kind::unavailable)
            publishAdminSonvaleStatus(local_->status());
        else
            publishAdminSonvaleStatus(STTProviderStatus::error(description, outcome.error().setupFailure()));
        providerLog(QStringLiteral("⚠️"), QStringLiteral("Admin Sonvale readiness failed: ") + description, LogLevel::Warning);
    }
    performPendingForcedLocalRuntimeEvictionIfIdle();
    task->done.complete(outcome);
}

void ProviderManager::startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason)
{
    if (deps_.telemetry)
        deps_.telemetry->bump(QStringLiteral("startBackgroundLocalTranscriptionPreparationIfNeeded"), reason);
    if (!initTask_ && adminSonvaleStatus_.isUsable()) {
        maybeAutoSwitchFromTemporaryCloudFallback();
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    startDetached([](ProviderManager* self, std::weak_ptr<bool> living, QString why) -> QCoro::Task<void> {
        const SpeechOutcome outcome = co_await self->ensureAdminSonvaleReady({}, {}, false);
        if (living.expired())
            co_return;
        if (outcome.ok())
            providerLog(QStringLiteral("✅"), QStringLiteral("Background local transcription preparation completed (%1)").arg(why));
        else
            providerLog(QStringLiteral("⚠️"), QStringLiteral("Background local transcription preparation failed (%1): %2")
                                                  .arg(why, outcome.error().localizedDescription()), LogLevel::Warning);
    }(this, alive, reason), QStringLiteral("ProviderManager.backgroundPreparation"));
}

EffectiveSTTProviderSnapshot ProviderManager::effectiveProviderSnapshot() const
{
    const STTProviderType base = effectiveBaseType();
    EffectiveSTTProviderSnapshot snapshot;
    snapshot.selectedProviderType = base;
    snapshot.usesAdminSonvale = RoutingPolicy::shouldUseAdminSonvaleParakeet(base, true, adminSonvaleCircuitOpen_);
    if (snapshot.usesAdminSonvale) {
        snapshot.effectiveProviderID = local_->id();
        snapshot.displayName = local_->displayName();
        snapshot.status = adminSonvaleStatus_;
    } else if (SpeechToTextProvider* provider = getProvider(base)) {
        snapshot.effectiveProviderID = provider->id();
        snapshot.displayName = provider->displayName();
        snapshot.status = provider->status();
    } else {
        snapshot.effectiveProviderID = STTProvider::persistedRawValue(base);
        snapshot.displayName = STTProvider::displayName(base);
        snapshot.status = STTProviderStatus::unavailable(QStringLiteral("Provider not registered"));
    }
    snapshot.parakeetCachePresent = deps_.modelCache->isParakeetReady();
    return snapshot;
}

LocalTranscriptionSetupSnapshot ProviderManager::localTranscriptionSetupSnapshot() const
{
    auto positive = [](std::optional<double> p) { return p && *p > 0 ? p : std::nullopt; };
    const bool cachePresent = deps_.modelCache->isParakeetReady();
    LocalTranscriptionSetupSnapshot snapshot;
    switch (adminSonvaleStatus_.kind()) {
    case STTProviderStatus::Kind::loading:
        snapshot.state = LocalTranscriptionSetupState::verifyingAssets(positive(adminSonvaleStatus_.progressValue()));
        break;
    case STTProviderStatus::Kind::initializing:
        snapshot.state = LocalTranscriptionSetupState::initializingRuntime(positive(adminSonvaleStatus_.progressValue()));
        break;
    case STTProviderStatus::Kind::downloading:
        snapshot.state = LocalTranscriptionSetupState::downloadingAssets(positive(adminSonvaleStatus_.progressValue()));
        break;
    case STTProviderStatus::Kind::unavailable:
    case STTProviderStatus::Kind::error: snapshot.state = LocalTranscriptionSetupState::failed(adminSonvaleStatus_.text(), adminSonvaleStatus_.failure()); break;
    case STTProviderStatus::Kind::ready: snapshot.state = LocalTranscriptionSetupState::ready(); break;
    case STTProviderStatus::Kind::cached: snapshot.state = LocalTranscriptionSetupState::verifyingAssets(std::nullopt); break;
    case STTProviderStatus::Kind::notInstalled:
        snapshot.state = cachePresent ? LocalTranscriptionSetupState::verifyingAssets(std::nullopt)
                                      : LocalTranscriptionSetupState::missingAssets();
        break;
    }
    snapshot.cachePresent = cachePresent;
    snapshot.isTemporaryCloudFallback = deps_.settings->temporaryCloudTranscriptionFallback();
    return snapshot;
}

EffectiveTranscriptionModeSnapshot ProviderManager::effectiveTranscriptionModeSnapshot() const
{
    EffectiveTranscriptionModeSnapshot snapshot;
    const STTProviderType base = effectiveBaseType();
    snapshot.usesCloud = base == STTProviderType::groqCloud;
    snapshot.usesBrenvik = snapshot.usesCloud && !deps_.settings->useOwnApiKey() && deps_.isSignedIn();
    snapshot.usesTemporaryCloudFallback = deps_.settings->temporaryCloudTranscriptionFallback();
    snapshot.effectiveProvider = effectiveProviderSnapshot();
    snapshot.localSetup = localTranscriptionSetupSnapshot();
    return snapshot;
}

QCoro::Task<Result<EffectiveSTTProviderSnapshot, SpeechError>> ProviderManager::ensureEffectiveProviderReady(PreparationProgress progress)
{
    using R = Result<EffectiveSTTProviderSnapshot, SpeechError>;
    const EffectiveSTTProviderSnapshot first = effectiveProviderSnapshot();
    if (first.usesAdminSonvale) {
        const SpeechOutcome ready = co_await ensureAdminSonvaleReady(progress, {}, true);
        if (!ready.ok())
            co_return R(failure(ready.error()));
        co_return R(effectiveProviderSnapshot());
    }
    SpeechToTextProvider* provider = getProvider(first.selectedProviderType);
    if (!provider)
        co_return R(failure(SpeechError(ProviderError::noProviderSelected())));
    if (provider->status().isUsable())
        co_return R(effectiveProviderSnapshot());
    if (first.selectedProviderType == STTProviderType::sonvaleParakeet && progress)
        progress(0, first.loadingPillText());
    const SpeechOutcome initialized = co_await provider->initialize();
    if (!initialized.ok())
        co_return R(failure(initialized.error()));
    co_return R(effectiveProviderSnapshot());
}

// --- Eviction -----------------------------------------------------------------------------------

void ProviderManager::unloadRuntimeNow()
{
    evictionState_.hasPendingForcedEviction = false;
    initState_.invalidateSuccessfulGeneration();
    local_->unload();
    syncAdminSonvaleStatus();
    providerLog(QStringLiteral("🗑️"), QStringLiteral("Unloaded local transcription runtime"));
}

void ProviderManager::performPendingForcedLocalRuntimeEvictionIfIdle()
{
    const bool busy = activeSonvaleRequestCount_ > 0 || initTask_ != nullptr;
    if (evictionState_.takePendingForcedEvictionIfIdle(busy))
        unloadRuntimeNow();
}

bool ProviderManager::unloadLocalProviderIfIdle(bool forceRegardlessOfSelection)
{
    if (shouldCancelInitializationForForcedEviction(forceRegardlessOfSelection, activeSonvaleRequestCount_, initTask_ != nullptr)) {
        initState_.invalidateActiveGeneration();
        initTask_->cancel.cancel();
        providerLog(QStringLiteral("🚨"), QStringLiteral("Cancelled local transcription initialization for forced memory eviction"));
    }
    const bool busy = activeSonvaleRequestCount_ > 0 || initTask_ != nullptr;
    switch (evictionState_.request(selectedProviderType_, forceRegardlessOfSelection, busy)) {
    case LocalTranscriptionEvictionState::Action::deferredForced:
        providerLog(QStringLiteral("⏳"), QStringLiteral("Deferred forced local transcription eviction while ASR runtime is active"));
        return false;
    case LocalTranscriptionEvictionState::Action::skipped: return false;
    case LocalTranscriptionEvictionState::Action::unloadNow: unloadRuntimeNow(); return true;
    }
    return false;
}

void ProviderManager::endSonvaleRequest()
{
    --activeSonvaleRequestCount_;
    performPendingForcedLocalRuntimeEvictionIfIdle();
}

// --- Local route with failure circuit -----------------------------------------------------------

QCoro::Task<TranscriptionOutcome> ProviderManager::transcribeWithAdminSonvale(QByteArray audioData, TranscriptionProgress progress,
                                                                              std::optional<QString> languageHint,
                                                                              SonvaleRequestPurpose purpose, std::optional<QUuid> cycleID,
                                                                              std::optional<double> recordingDurationSeconds,
                                                                              std::optional<bool> enableTimestamps,
                                                                              CancellationToken token)
{
    ++activeSonvaleRequestCount_;
    struct RequestCounter {
        explicit RequestCounter(ProviderManager* m, std::weak_ptr<bool> a) : manager(m), alive(std::move(a)) {}
        ~RequestCounter()
        {
            if (!alive.expired())
                manager->endSonvaleRequest();
        }
        ProviderManager* manager;
        std::weak_ptr<bool> alive;
    } counter(this, alive_);

    const QString language = normalizedProviderLanguage(languageHint.value_or(deps_.settings->language()));
    applyLanguageConfiguration(language, *local_);
    std::optional<SonvaleTranscriptionRequestSnapshot> snapshot;
    std::optional<SonvaleASRMetrics> failureMetrics;
    std::optional<QString> failureType;

    auto onFailure = [&](const SpeechError& error) -> TranscriptionOutcome {
        if (snapshot && deps_.telemetry)
            deps_.telemetry->noteLocalASRRequestFailed(*snapshot, failureType.value_or(error.typeName()), failureMetrics);
        if (!error.isTaskCancellation()) {
            ++adminSonvaleConsecutiveFailures_;
            if (adminSonvaleConsecutiveFailures_ >= kAdminSonvaleFailureThreshold) {
                adminSonvaleCircuitOpen_ = true;
                providerLog(QStringLiteral("🛑"),
                            QStringLiteral("Admin Sonvale circuit opened after %1 failures").arg(adminSonvaleConsecutiveFailures_));
            }
            publishAdminSonvaleStatus(STTProviderStatus::error(error.localizedDescription()));
        }
        return failure(error);
    };

    if (initTask_ || !local_->status().isUsable()) {
        const SpeechOutcome ready = co_await ensureAdminSonvaleReady({}, {}, true);
        if (!ready.ok())
            co_return onFailure(ready.error());
    }
    if (initTask_ || !local_->status().isUsable())
        co_return onFailure(SpeechError(ProviderError::providerNotReady(adminSonvaleStatus_.displayText())));
    applyLanguageConfiguration(language, *local_);
    const std::optional<double> wavDuration = SonvaleParakeetProvider::audioDurationSeconds(audioData);
    std::optional<QUuid> requestCycle = cycleID;
    if (!requestCycle && purpose == SonvaleRequestPurpose::final)
        requestCycle = activeTranscriptionID_;
    const std::optional<double> duration =
        LocalDictationFastLanePolicy::resolvedAudioDurationSeconds(recordingDurationSeconds, wavDuration);
    snapshot = local_->makeRequestSnapshot(purpose, QUuid::createUuid(), requestCycle, std::nullopt, duration);
    if (enableTimestamps)
        snapshot->enableTimestamps = *enableTimestamps;
    if (deps_.telemetry)
        deps_.telemetry->noteLocalASRRequestStarted(*snapshot);
    // The failure report lands in this frame; the callback is named first because a lambda
    // temporary beside co_await is destroyed twice by GCC 12.
    auto failureReport = std::make_shared<std::pair<std::optional<SonvaleASRMetrics>, std::optional<QString>>>();
    SonvaleParakeetProvider::FailureMetricsCallback onFailureMetrics = [failureReport](const SonvaleASRMetrics& metrics,
                                                                                      const QString& reason) {
        failureReport->first = metrics;
        failureReport->second = reason;
    };
    Result<SonvaleObservedTranscription, SpeechError> observed =
        co_await local_->transcribeObserved(std::move(audioData), *snapshot, progress, onFailureMetrics, token);
    failureMetrics = failureReport->first;
    failureType = failureReport->second;
    if (!observed.ok())
        co_return onFailure(observed.error());
    if (deps_.telemetry)
        deps_.telemetry->noteLocalASRRequestCompleted(observed.value().metrics);
    adminSonvaleConsecutiveFailures_ = 0;
    syncAdminSonvaleStatus();
    co_return observed.value().result;
}

void ProviderManager::resetAdminSonvaleCircuit()
{
    adminSonvaleConsecutiveFailures_ = 0;
    adminSonvaleCircuitOpen_ = false;
    syncAdminSonvaleStatus();
    providerLog(QStringLiteral("🔄"), QStringLiteral("Admin Sonvale circuit reset"));
}

bool ProviderManager::shouldFallbackFromAdminSonvaleResult(const STTTranscriptionResult& result, const QString& settingsLanguage) const
{
    if (result.providerInfo.provider != local_->id())
        return false;
    const QString trimmed = result.text.trimmed();
    if (trimmed.size() < 12)
        return false;
    const ScriptStats stats = transcriptScriptStats(trimmed);
    if (stats.letters < 10 || double(stats.cyrillic) / double(stats.letters) < 0.55)
        return false;
    return !likelyExpectsCyrillicScript(settingsLanguage, deps_.preferredSystemLanguages());
}

QCoro::Task<TranscriptionOutcome> ProviderManager::transcribeWithSelectedBaseProvider(QByteArray audioData,
                                                                                      TranscriptionProgress progress,
                                                                                      CancellationToken token)
{
    const STTProviderType type = effectiveBaseType();
    SpeechToTextProvider* provider = getProvider(type);
    if (!provider)
        co_return TranscriptionOutcome(failure(SpeechError(ProviderError::noProviderSelected())));
    if (!provider->status().isUsable())
        co_await refreshProviderStatus(type);
    if (!provider->status().isUsable())
        co_return TranscriptionOutcome(failure(SpeechError(ProviderError::providerNotReady(provider->status().displayText()))));
    co_return co_await provider->transcribe(std::move(audioData), std::move(progress), std::move(token));
}

// --- Final transcription ------------------------------------------------------------------------

namespace {

TranscriptionProgress progressWithoutControls(TranscriptionProgress progress)
{
    if (!progress)
        return progress;
    return [progress = std::move(progress)](const QString& partialText, float fraction) {
        progress(TranscriptText::withoutControls(TranscriptText::bounded(partialText)), fraction);
    };
}

TranscriptionOutcome outcomeWithoutControls(TranscriptionOutcome outcome)
{
    if (outcome.ok()) {
        STTTranscriptionResult& result = outcome.value();
        result.shortened = result.shortened || TranscriptText::exceedsMaximumLength(result.text);
        result.text = TranscriptText::withoutControls(TranscriptText::bounded(result.text));
    }
    return outcome;
}

}  // namespace

QCoro::Task<TranscriptionOutcome> ProviderManager::transcribe(QByteArray audioData, std::optional<QUuid> cycleID,
                                                              std::optional<double> recordingDurationSeconds,
                                                              std::optional<DictationVocabularyResolutionContext> vocabularyContext,
                                                              RouteEventCallback routeEvent, TranscriptionProgress progress,
                                                              CancellationToken token)
{
    // Named first: a temporary beside co_await is destroyed twice by GCC 12.
    TranscriptionProgress cleanedProgress = progressWithoutControls(std::move(progress));
    TranscriptionOutcome outcome = co_await routeTranscription(std::move(audioData), cycleID, recordingDurationSeconds,
                                                               std::move(vocabularyContext), std::move(routeEvent),
                                                               std::move(cleanedProgress), std::move(token));
    co_return outcomeWithoutControls(std::move(outcome));
}

QCoro::Task<TranscriptionOutcome> ProviderManager::transcribeForLivePreview(QByteArray audioData, std::optional<QUuid> cycleID,
                                                                            std::optional<QString> languageHint, bool enableTimestamps,
                                                                            bool allowCompletedChunkCloudFallback,
                                                                            CancellationToken token)
{
    TranscriptionOutcome outcome = co_await routeLivePreview(std::move(audioData), cycleID, std::move(languageHint), enableTimestamps,
                                                             allowCompletedChunkCloudFallback, std::move(token));
    co_return outcomeWithoutControls(std::move(outcome));
}

QCoro::Task<TranscriptionOutcome> ProviderManager::routeTranscription(QByteArray audioData, std::optional<QUuid> cycleID,
                                                                      std::optional<double> recordingDurationSeconds,
                                                                      std::optional<DictationVocabularyResolutionContext> vocabularyContext,
                                                                      RouteEventCallback routeEvent, TranscriptionProgress progress,
                                                                      CancellationToken token)
{
    using R = TranscriptionOutcome;
    if (token.isCancelled())
        co_return R(failure(SpeechError::cancelled()));
    LogLine(kProviderManagerTag, QStringLiteral("🔍")).text(QStringLiteral("transcribe() START - audioData: %1 bytes").arg(audioData.size()));
    if (activeTranscriptionID_) {
        providerLog(QStringLiteral("⚠️"), QStringLiteral("Rejecting concurrent transcribe() call - another transcription is active"),
                    LogLevel::Warning);
        co_return R(failure(SpeechError(ProviderError::transcriptionAlreadyInProgress())));
    }
    const QUuid claim = QUuid::createUuid();
    activeTranscriptionID_ = claim;
    struct GateRelease {
        GateRelease(ProviderManager* m, QUuid c, std::weak_ptr<bool> a) : manager(m), claim(c), alive(std::move(a)) {}
        ~GateRelease()
        {
            if (!alive.expired() && manager->activeTranscriptionID_ == claim)
                manager->activeTranscriptionID_.reset();
        }
        ProviderManager* manager;
        QUuid claim;
        std::weak_ptr<bool> alive;
    } gate(this, claim, alive_);

    deps_.markActivity();
    const STTProviderType effective = effectiveBaseType();
    const EffectiveSTTProviderSnapshot snapshot = effectiveProviderSnapshot();
    SpeechToTextProvider* provider = getProvider(effective);
    if (!provider) {
        providerLog(QStringLiteral("❌"), QStringLiteral("ERROR: No provider selected!"), LogLevel::Error);
        co_return R(failure(SpeechError(ProviderError::noProviderSelected())));
    }
    providerLog(QStringLiteral("🔍"), QStringLiteral("Current provider: %1 (id: %2)").arg(snapshot.displayName, snapshot.effectiveProviderID));
    providerLog(QStringLiteral("🔍"), QStringLiteral("Provider status: ") + snapshot.status.displayText());
    const QStringList hints = deps_.settings->effectivePersonalDictionary(vocabularyContext);
    STTProviderConfig config = provider->config();
    config.vocabularyHints = hints;
    provider->setConfig(config);

    if (!RoutingPolicy::shouldUseAdminSonvaleParakeet(effective, true, adminSonvaleCircuitOpen_)) {
        co_return co_await runProviderRoute(provider, effective, std::move(audioData), cycleID, recordingDurationSeconds,
                                            vocabularyContext, routeEvent, progress, token);
    }

    STTProviderConfig localConfig = local_->config();
    localConfig.vocabularyHints = hints;
    local_->setConfig(localConfig);
    const QByteArray audio = audioData;
    R local = co_await transcribeWithAdminSonvale(audio, progress, std::nullopt, SonvaleRequestPurpose::final, cycleID,
                                                  recordingDurationSeconds, std::nullopt, token);
    if (local.ok() && token.isCancelled())
        local = R(failure(SpeechError::cancelled()));
    if (!local.ok()) {
        const SpeechError& error = local.error();
        if (error.isCancellation() || token.isCancelled())
            co_return R(failure(SpeechError::cancelled()));
        const QString description = error.localizedDescription();
        // A recognizer that stopped responding was ended and replaced: the cycle is told so (not
        // that the speech could not be recognised), and its retry runs on the fresh one.
        if (error.kind() == SpeechError::Kind::stalled) {
            providerLog(QStringLiteral("⚠️"), QStringLiteral("Sonvale Parakeet stopped responding: ") + description, LogLevel::Warning);
            co_return R(failure(error));
        }
        const QString lower = description.toLower();
        for (const char* marker : {"ml program", "unsupported model", "invalid input data", "asynchronous prediction"}) {
            if (lower.contains(QLatin1String(marker))) {
                providerLog(QStringLiteral("❌"), QStringLiteral("Sonvale Parakeet hit local compute compatibility issue: ") + description,
                            LogLevel::Error);
                co_return R(failure(SpeechError(ProviderError::transcriptionFailed(
                    QStringLiteral("Local transcription could not finish on this computer. Try Cloud for now.")))));
            }
        }
        providerLog(QStringLiteral("❌"), QStringLiteral("Sonvale Parakeet failed; cloud fallback disabled: ") + description, LogLevel::Error);
        co_return R(failure(SpeechError(ProviderError::transcriptionFailed(
            QStringLiteral("Ploxen could not finish local transcription yet. Try again in a moment.")))));
    }
    if (shouldFallbackFromAdminSonvaleResult(local.value(), deps_.settings->language())) {
        providerLog(QStringLiteral("🌐"), QStringLiteral("Admin Sonvale transcript looks language-mismatched; attempting one-shot base-provider fallback"));
        if (token.isCancelled())
            co_return R(failure(SpeechError::cancelled()));
        R retried = co_await transcribeWithSelectedBaseProvider(audio, progress, token);
        if (token.isCancelled() || (!retried.ok() && retried.error().isCancellation()))
            co_return R(failure(SpeechError::cancelled()));
        if (retried.ok()) {
            providerLog(QStringLiteral("✅"), QStringLiteral("Base-provider fallback succeeded after admin language mismatch"));
            noteModelUse(retried.value());
            co_return retried;
        }
        providerLog(QStringLiteral("⚠️"), QStringLiteral("Base-provider fallback failed after admin language mismatch: ")
                                              + retried.error().localizedDescription(), LogLevel::Warning);
        providerLog(QStringLiteral("↩️"), QStringLiteral("Returning original admin Sonvale result"));
    }
    providerLog(QStringLiteral("✅"), QStringLiteral("Admin Sonvale path succeeded"));
    noteModelUse(local.value());
    co_return local;
}

void ProviderManager::registerReadiedOnDeviceModel()
{
    if (!deps_.modelRegistry)
        return;
    const std::optional<InstalledParakeet> installed = deps_.modelCache->installedParakeet();
    if (!installed)
        return;
    const STTProviderType type = STTProviderType::sonvaleParakeet;
    const std::optional<InstalledModel> known = deps_.modelRegistry->getInstalledModel(type, SonvaleParakeetProvider::kModelId);
    if (known && known->hash == installed->hash && known->path == installed->directory && known->sizeBytes == installed->sizeBytes)
        return;
    deps_.modelRegistry->registerModel(InstalledModel{type, SonvaleParakeetProvider::kModelId, SonvaleParakeetProvider::kModelVersion,
                                                      installed->hash, installed->sizeBytes, installed->verifiedAt, std::nullopt,
                                                      installed->directory});
}

void ProviderManager::noteModelUse(const STTTranscriptionResult& result)
{
    // Every route stamps the model whose transcript it hands back, the on-device one included.
    if (!deps_.modelRegistry)
        return;
    if (const auto type = STTProvider::persistedProviderType(result.providerInfo.provider))
        deps_.modelRegistry->updateLastUsed(*type, result.providerInfo.model);
}

QCoro::Task<TranscriptionOutcome> ProviderManager::runProviderRoute(SpeechToTextProvider* provider, STTProviderType effectiveType,
                                                                    QByteArray audioData, std::optional<QUuid> cycleID,
                                                                    std::optional<double> recordingDurationSeconds,
                                                                    std::optional<DictationVocabularyResolutionContext> vocabularyContext,
                                                                    RouteEventCallback routeEvent, TranscriptionProgress progress,
                                                                    CancellationToken token)
{
    using R = TranscriptionOutcome;
    R outcome = R(failure(SpeechError()));
    if (!provider->status().isUsable()) {
        if (const auto type = STTProvider::persistedProviderType(provider->id())) {
            providerLog(QStringLiteral("🔄"), QStringLiteral("Provider not ready, attempting refresh..."));
            co_await refreshProviderStatus(*type);
        }
    }
    if (!provider->status().isUsable()) {
        providerLog(QStringLiteral("❌"), QStringLiteral("ERROR: Provider not usable! Status: ") + provider->status().displayText(),
                    LogLevel::Error);
        outcome = R(failure(SpeechError(ProviderError::providerNotReady(provider->status().displayText()))));
    } else if (token.isCancelled()) {
        co_return R(failure(SpeechError::cancelled()));
    } else {
        providerLog(QStringLiteral("🔍"), QStringLiteral("About to call provider.transcribe()"));
        QElapsedTimer timer;
        timer.start();
        if (auto* cloud = dynamic_cast<CloudTranscriptionProvider*>(provider)) {
            auto started = [routeEvent] {
                if (routeEvent)
                    routeEvent(TranscriptionRouteEvent::managedCloudStarted);
            };
            outcome = co_await cloud->transcribe(audioData, cloud->config(), progress, started, token);
        } else {
            outcome = co_await provider->transcribe(audioData, progress, token);
        }
        if (outcome.ok()) {
            if (token.isCancelled())
                co_return R(failure(SpeechError::cancelled()));
            LogLine(kProviderManagerTag, QStringLiteral("🔍")).text(QStringLiteral("Provider transcription complete"))
                .kv(QStringLiteral("chars"), int(outcome.value().text.size()));
            if (deps_.telemetry)
                deps_.telemetry->logTranscription(outcome.value(), std::nullopt);
            providerLog(QStringLiteral("✅"), QStringLiteral("Transcription completed in %1ms using %2").arg(timer.elapsed()).arg(provider->displayName()));
            noteModelUse(outcome.value());
            co_return outcome;
        }
    }
    const SpeechError cloudError = outcome.error();
    if (cloudError.isCancellation() || token.isCancelled())
        co_return R(failure(SpeechError::cancelled()));
    if (!RoutingPolicy::shouldFallbackToLocalTranscription(effectiveType, true, deps_.modelCache->isParakeetReady(), adminSonvaleCircuitOpen_))
        co_return outcome;
    providerLog(QStringLiteral("↩️"), QStringLiteral("Cloud transcription failed; trying cached local fallback | error=")
                                          + cloudError.localizedDescription());
    STTProviderConfig localConfig = local_->config();
    localConfig.vocabularyHints = deps_.settings->effectivePersonalDictionary(vocabularyContext);
    local_->setConfig(localConfig);
    if (routeEvent)
        routeEvent(TranscriptionRouteEvent::cachedLocalFallbackStarted);
    if (token.isCancelled())
        co_return R(failure(SpeechError::cancelled()));
    R local = co_await transcribeWithAdminSonvale(audioData, progress, std::nullopt, SonvaleRequestPurpose::final, cycleID,
                                                  recordingDurationSeconds, std::nullopt, token);
    if (token.isCancelled() || (!local.ok() && local.error().isCancellation()))
        co_return R(failure(SpeechError::cancelled()));
    if (local.ok()) {
        providerLog(QStringLiteral("✅"), QStringLiteral("Cached local transcription fallback succeeded"));
        noteModelUse(local.value());
        co_return local;
    }
    providerLog(QStringLiteral("⚠️"), QStringLiteral("Cached local transcription fallback failed | cloudError=%1 localError=%2")
                                          .arg(cloudError.localizedDescription(), local.error().localizedDescription()), LogLevel::Warning);
    co_return R(failure(cloudError));
}

// --- Live preview -------------------------------------------------------------------------------

QCoro::Task<TranscriptionOutcome> ProviderManager::routeLivePreview(QByteArray audioData, std::optional<QUuid> cycleID,
                                                                    std::optional<QString> languageHint, bool enableTimestamps,
                                                                    bool allowCompletedChunkCloudFallback, CancellationToken token)
{
    using R = TranscriptionOutcome;
    const QString language = normalizedProviderLanguage(languageHint.value_or(deps_.settings->language()));
    if (!adminSonvaleCircuitOpen_) {
        applyLanguageConfiguration(language, *local_);
        if (initTask_ || !local_->status().isUsable())
            co_await ensureAdminSonvaleReady({}, {}, true);
        if (!initTask_ && local_->status().isUsable()) {
            // The preview's timestamp choice is its own: it goes into this request's snapshot and
            // leaves the recognizer's configuration for later requests as it was.
            co_return co_await transcribeWithAdminSonvale(std::move(audioData), {}, language, SonvaleRequestPurpose::livePreview,
                                                          cycleID, std::nullopt, enableTimestamps, token);
        }
        LogLine(kProviderManagerTag, QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Live preview: Sonvale not usable (status=%1, circuit=%2)")
                      .arg(local_->status().displayText()).arg(adminSonvaleCircuitOpen_ ? 1 : 0));
    }
    if (token.isCancelled())
        co_return R(failure(SpeechError::cancelled()));
    if (!allowCompletedChunkCloudFallback)
        co_return R(failure(SpeechError(ProviderError::providerNotReady(QStringLiteral("Local preview unavailable")))));
    providerLog(QStringLiteral("🎙️"), QStringLiteral("Live preview falling back to selected provider"));
    SpeechToTextProvider* provider = getProvider(effectiveBaseType());
    if (!provider)
        co_return R(failure(SpeechError(ProviderError::providerNotReady(QStringLiteral("No provider available for live preview")))));
    STTProviderConfig config = provider->config();
    config.language = language;
    config.enableTimestamps = enableTimestamps;
    config.vocabularyHints = deps_.settings->effectivePersonalDictionary(std::nullopt);
    if (auto* cloud = dynamic_cast<CloudTranscriptionProvider*>(provider))
        co_return co_await cloud->transcribe(std::move(audioData), config, {}, {}, token);
    // The request carries its own configuration; the provider's stays as it was for later requests.
    const STTProviderConfig previous = provider->config();
    provider->setConfig(config);
    R outcome = co_await provider->transcribe(std::move(audioData), {}, token);
    STTProviderConfig restored = provider->config();
    restored.enableTimestamps = previous.enableTimestamps;
    provider->setConfig(restored);
    co_return outcome;
}

}  // namespace ploxen
