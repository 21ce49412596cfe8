#pragma once

// The runtime health snapshot: one flat JSON document of what the running application is doing
// (key capture, accessibility, managed-cloud credentials, account session, transcription route and
// readiness, the recording pill, the on-device model, the agent runtime's memory, Keychain
// counters, the last error), with the summary states and the change signature that decides
// whether an unchanged periodic snapshot needs writing. No dictated text ever goes in.

#include "input/HotkeyInputState.h"
#include "records/LocalLLMStatus.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ploxen {

enum class RuntimeHealthHotkeyState { readyEventTap, recovering, degraded, fnConflict, circuitOpen };
enum class RuntimeHealthCloudState { ready, authRefreshing, unauthenticated, error };
enum class RuntimeOverlayProgressOwner {
    pendingRecordingStart,
    dictationProviderWait,
    dictationPipeline,
    research,
    aiCommand,
    startupWarmup,
    otherProcessing,
    unowned,
    none,
};

QString toString(RuntimeHealthHotkeyState state);
QString toString(RuntimeHealthCloudState state);
QString toString(RuntimeOverlayProgressOwner owner);
std::optional<RuntimeHealthHotkeyState> runtimeHealthHotkeyStateFromString(const QString& raw);
std::optional<RuntimeHealthCloudState> runtimeHealthCloudStateFromString(const QString& raw);
std::optional<RuntimeOverlayProgressOwner> runtimeOverlayProgressOwnerFromString(const QString& raw);

namespace RuntimeHealthStates {

RuntimeHealthHotkeyState resolveHotkey(bool circuitOpen, bool recoveryInProgress, HotkeyInputState inputState);
RuntimeHealthCloudState resolveCloud(bool hasManagedProxyCredentials, bool lastAuthCodePresent, bool isRegistered, bool hasDeviceToken);
// The pill state and the lifecycle stage come as their raw codes ("processing", "transcribing").
RuntimeOverlayProgressOwner resolveOverlayProgressOwner(const std::optional<QString>& overlayState, bool overlayVisible,
                                                        bool hasPendingRecordingStart, bool hasPendingTranscriptionJob,
                                                        const QString& dictationLifecycleStage, bool hasResearchSession,
                                                        bool hasAICommandPresentation, bool startupWarmupStatusActive, bool hasOtherProcessing);
// "idle", "ready", "error", "loading_<n>" or "warming_<n>" with n the whole percentage.
QString localAssistantState(const LocalLLMStatus& status);
// The most relevant error text: the managed backend's last authentication message, else the last
// transcription failure, else the key capture's last start error.
std::optional<QString> lastError(const std::optional<QString>& authMessage, const std::optional<QString>& transcriptionFailure,
                                 const std::optional<QString>& hotkeyStartError);
// Whole seconds from `startedAt` to `now`, truncated, never negative.
qint64 recordingAgeSeconds(const QDateTime& startedAt, const QDateTime& now);

}  // namespace RuntimeHealthStates

// The managed-cloud credential state the cloud keys are filled from.
struct RuntimeHealthProxySnapshot {
    bool isRegistered = false;
    bool hasDeviceToken = false;
    bool hasCloudSession = false;
    std::optional<QString> lastAuthCode;
    std::optional<QString> lastAuthMessage;

    bool operator==(const RuntimeHealthProxySnapshot&) const = default;
};

struct RuntimeHealthPayload {
    QString timestamp;  // UTC to the second, "2025-06-01T09:30:05Z"
    QString app_version;
    QString build_id;
    QString hotkey_state;
    bool event_tap_created = false;
    bool fallback_monitor_active = false;
    bool ax_trusted = false;
    QString cloud_state;
    bool proxy_registered = false;
    bool has_device_token = false;
    bool has_cloud_session = false;
    std::optional<QString> last_cloud_auth_code;
    std::optional<QString> hotkey_last_event_at;
    std::optional<QString> hotkey_last_event_source;
    std::optional<QString> hotkey_last_failure_reason;
    bool event_tap_enabled = false;
    bool event_tap_unrecoverable = false;
    QString hotkey_engine_state;
    bool hotkey_is_key_down = false;
    bool hotkey_suppress_until_release = false;
    bool recording_locked = false;
    bool recording_requires_hotkey_release = false;
    std::optional<QString> recording_started_at;
    std::optional<qint64> recording_age_seconds;
    QString auth_storage_mode;
    QString auth_migration_state;
    QString auth_session_state;
    QString transcription_state;  // the dictation cycle's summary: ready, loading, recording, processing, error
    QString dictation_lifecycle_stage;
    QString overlay_state;
    bool overlay_visible = false;
    QString overlay_progress_owner;
    QString selected_transcription_provider;
    QString effective_transcription_provider;
    QString effective_transcription_status;
    QString active_transcription_mode;
    QString local_transcription_setup_phase;
    bool temporary_cloud_transcription_fallback = false;
    bool parakeet_cache_present = false;
    QString parakeet_init_state;
    QString local_assistant_state;
    qint64 openwork_process_count = 0;
    qint64 openwork_rss_mb = 0;
    qint64 tuskel_family_memory_mb = 0;
    std::optional<QString> pending_recording_start_reason;
    qint64 keychain_reads = 0;
    qint64 keychain_writes = 0;
    qint64 keychain_deletes = 0;
    qint64 keychain_queries = 0;
    std::optional<QString> last_error;

    // The instant as the document writes it.
    static QString formatInstant(const QDateTime& time);

    QJsonObject toJson() const;
    // Pretty-printed, keys in ascending byte order.
    QByteArray encoded() const;
    // Optional keys may be missing or null; every other key must be there with its type.
    static std::optional<RuntimeHealthPayload> fromJson(const QJsonObject& object);
    // The 25 values that make a periodic snapshot due, joined by "|".
    QString changeSignature() const;

    bool operator==(const RuntimeHealthPayload&) const = default;
};

}  // namespace ploxen
