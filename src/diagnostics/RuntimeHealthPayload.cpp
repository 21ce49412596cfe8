/*
 * Turns runtime flags and statuses into the health document's state strings, and converts the
 * document to and from JSON. The toString functions fix the text of each state, and the reverse
 * lookups search tables through those same functions, so each spelling lives in one place. The
 * RuntimeHealthStates functions keep no state: they pick one summary from several inputs by a
 * fixed order of checks. toJson and fromJson must agree key by key, while changeSignature
 * condenses part of the fields into one string that the reporter compares to decide whether a
 * periodic write is due.
 */
#include "diagnostics/RuntimeHealthPayload.h"

#include "records/JsonCoding.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace ploxen {

namespace {

// The lookup tables must list each enumerator that can be read back. One added to the enum and to
// toString but left out here would be written to the document and then not recognised by
// runtimeHealthHotkeyStateFromString.
constexpr RuntimeHealthHotkeyState kHealthHotkeyStates[] = {RuntimeHealthHotkeyState::readyEventTap, RuntimeHealthHotkeyState::recovering,
                                                            RuntimeHealthHotkeyState::degraded, RuntimeHealthHotkeyState::fnConflict,
                                                            RuntimeHealthHotkeyState::circuitOpen};
constexpr RuntimeHealthCloudState kHealthCloudStates[] = {RuntimeHealthCloudState::ready, RuntimeHealthCloudState::authRefreshing,
                                                          RuntimeHealthCloudState::unauthenticated, RuntimeHealthCloudState::error};
// "unowned" and "none" are listed like the other owners, so the text "none" reads back as the
// enumerator none and not as an empty optional.
constexpr RuntimeOverlayProgressOwner kHealthOverlayOwners[] = {
    RuntimeOverlayProgressOwner::pendingRecordingStart, RuntimeOverlayProgressOwner::dictationProviderWait,
    RuntimeOverlayProgressOwner::dictationPipeline,     RuntimeOverlayProgressOwner::research,
    RuntimeOverlayProgressOwner::aiCommand,             RuntimeOverlayProgressOwner::startupWarmup,
    RuntimeOverlayProgressOwner::otherProcessing,       RuntimeOverlayProgressOwner::unowned,
    RuntimeOverlayProgressOwner::none};

// Finds the enumerator whose toString text equals raw, so writing and reading cannot drift apart.
// The match is exact and case-sensitive: "ready" finds the cloud state ready, "Ready" finds
// nothing. The array is passed by reference so that its length N is deduced from the table.
template <typename Enum, size_t N>
std::optional<Enum> healthEnumFromString(const Enum (&all)[N], const QString& raw)
{
    for (Enum value : all) {
        if (toString(value) == raw)
            return value;
    }
    // Unknown text is reported as an empty optional, which leaves the choice of a fallback to the
    // caller.
    return std::nullopt;
}

// The integer part of a percentage; values that are not finite or do not fit count as 0.
qint64 wholePercent(double progress)
{
    // A progress of 0.425 becomes 42.5 and is returned as 42. The result is not clamped to 0 to
    // 100: a progress of 1.2 gives 120.
    const double percent = progress * 100.0;
    // The range is checked before the cast because converting a NaN or an oversized double to an
    // integer is undefined. NaN needs the isfinite test, since a greater-than comparison with NaN
    // is false and would let it through.
    if (!std::isfinite(percent) || std::fabs(percent) > double(std::numeric_limits<qint32>::max()))
        return 0;
    return qint64(std::trunc(percent));
}

// Gives an absent value a visible text, so that every field keeps its place in the signature and a
// value appearing or disappearing changes it.
QString signatureText(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("none"));
}

QString signatureText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// These texts are the stored form of the state and also what the reverse lookup compares with, so
// changing one means older documents no longer map back to their enumerator.
QString toString(RuntimeHealthHotkeyState state)
{
    switch (state) {
    case RuntimeHealthHotkeyState::readyEventTap:
        return QStringLiteral("ready_event_tap");
    case RuntimeHealthHotkeyState::recovering:
        return QStringLiteral("recovering");
    case RuntimeHealthHotkeyState::degraded:
        return QStringLiteral("degraded");
    case RuntimeHealthHotkeyState::fnConflict:
        return QStringLiteral("fn_conflict");
    case RuntimeHealthHotkeyState::circuitOpen:
        return QStringLiteral("circuit_open");
    }
    // Reached only by a value outside the named enumerators, for example one made by a cast,
    // because each named case returns above.
    return {};
}

QString toString(RuntimeHealthCloudState state)
{
    switch (state) {
    case RuntimeHealthCloudState::ready:
        return QStringLiteral("ready");
    case RuntimeHealthCloudState::authRefreshing:
        return QStringLiteral("auth_refreshing");
    case RuntimeHealthCloudState::unauthenticated:
        return QStringLiteral("unauthenticated");
    case RuntimeHealthCloudState::error:
        return QStringLiteral("error");
    }
    return {};
}

QString toString(RuntimeOverlayProgressOwner owner)
{
    switch (owner) {
    case RuntimeOverlayProgressOwner::pendingRecordingStart:
        return QStringLiteral("pending_recording_start");
    case RuntimeOverlayProgressOwner::dictationProviderWait:
        return QStringLiteral("dictation_provider_wait");
    case RuntimeOverlayProgressOwner::dictationPipeline:
        return QStringLiteral("dictation_pipeline");
    case RuntimeOverlayProgressOwner::research:
        return QStringLiteral("research");
    case RuntimeOverlayProgressOwner::aiCommand:
        return QStringLiteral("ai_command");
    case RuntimeOverlayProgressOwner::startupWarmup:
        return QStringLiteral("startup_warmup");
    case RuntimeOverlayProgressOwner::otherProcessing:
        return QStringLiteral("other_processing");
    case RuntimeOverlayProgressOwner::unowned:
        return QStringLiteral("unowned");
    case RuntimeOverlayProgressOwner::none:
        return QStringLiteral("none");
    }
    return {};
}

// Reads "circuit_open" back as circuitOpen. fromJson keeps the states as plain strings and does
// not call this, so a document with an unknown state still loads and the mismatch shows only here.
std::optional<RuntimeHealthHotkeyState> runtimeHealthHotkeyStateFromString(const QString& raw)
{
    return healthEnumFromString(kHealthHotkeyStates, raw);
}

std::optional<RuntimeHealthCloudState> runtimeHealthCloudStateFromString(const QString& raw)
{
    return healthEnumFromString(kHealthCloudStates, raw);
}

std::optional<RuntimeOverlayProgressOwner> runtimeOverlayProgressOwnerFromString(const QString& raw)
{
    return healthEnumFromString(kHealthOverlayOwners, raw);
}

namespace RuntimeHealthStates {

// The first matching condition wins. An open circuit hides a running recovery, and either of them
// hides the input state: with circuitOpen false, recoveryInProgress true and readyEventTap as
// input, the result is recovering, not ready.
RuntimeHealthHotkeyState resolveHotkey(bool circuitOpen, bool recoveryInProgress, HotkeyInputState inputState)
{
    if (circuitOpen)
        return RuntimeHealthHotkeyState::circuitOpen;
    if (recoveryInProgress)
        return RuntimeHealthHotkeyState::recovering;
    switch (inputState) {
    case HotkeyInputState::readyEventTap:
        return RuntimeHealthHotkeyState::readyEventTap;
    case HotkeyInputState::fnConflictDegraded:
        return RuntimeHealthHotkeyState::fnConflict;
    // Both inputs are folded into one summary state, so hotkey_state alone does not tell them
    // apart.
    case HotkeyInputState::fallbackLocalOnly:
    case HotkeyInputState::missingAccessibility:
        return RuntimeHealthHotkeyState::degraded;
    }
    // Covers a value that matches no case. It reports degraded, so an unrecognised input is never
    // shown as ready.
    return RuntimeHealthHotkeyState::degraded;
}

// Only managed credentials give ready. Without them, any one of the other three flags gives
// authRefreshing, and unauthenticated needs all four to be false. This function never returns
// error.
RuntimeHealthCloudState resolveCloud(bool hasManagedProxyCredentials, bool lastAuthCodePresent, bool isRegistered, bool hasDeviceToken)
{
    // The credentials are tested again inside the branch because a last auth code or a
    // registration also leads here. With credentials false and isRegistered true the result is
    // authRefreshing; with credentials true it is ready whatever the other flags say.
    if (hasManagedProxyCredentials || lastAuthCodePresent || isRegistered)
        return hasManagedProxyCredentials ? RuntimeHealthCloudState::ready : RuntimeHealthCloudState::authRefreshing;
    return hasDeviceToken ? RuntimeHealthCloudState::authRefreshing : RuntimeHealthCloudState::unauthenticated;
}

// Names the one activity held responsible for a busy overlay. Several flags may be set at once, so
// the order of the checks is the priority: a visible "processing" overlay with a pending job in
// stage "transcribing" and an open research session belongs to dictationPipeline, not research.
RuntimeOverlayProgressOwner resolveOverlayProgressOwner(const std::optional<QString>& overlayState, bool overlayVisible,
                                                        bool hasPendingRecordingStart, bool hasPendingTranscriptionJob,
                                                        const QString& stage, bool hasResearchSession, bool hasAICommandPresentation,
                                                        bool startupWarmupStatusActive, bool hasOtherProcessing)
{
    if (!overlayVisible)
        return RuntimeOverlayProgressOwner::none;
    // Only "loading" and "processing" count as progress. An absent state or any other text gives
    // none, even when activity flags are set.
    if (!overlayState || (*overlayState != QLatin1String("loading") && *overlayState != QLatin1String("processing")))
        return RuntimeOverlayProgressOwner::none;
    if (hasPendingRecordingStart)
        return RuntimeOverlayProgressOwner::pendingRecordingStart;
    // A pending job counts only together with one of the four stage codes tested here and below.
    // In any other stage it claims nothing, and the later flags decide.
    if (hasPendingTranscriptionJob && stage == QLatin1String("waitingForProvider"))
        return RuntimeOverlayProgressOwner::dictationProviderWait;
    if (hasPendingTranscriptionJob
        && (stage == QLatin1String("transcribing") || stage == QLatin1String("postProcessing") || stage == QLatin1String("retrying")))
        return RuntimeOverlayProgressOwner::dictationPipeline;
    if (hasResearchSession)
        return RuntimeOverlayProgressOwner::research;
    if (hasAICommandPresentation)
        return RuntimeOverlayProgressOwner::aiCommand;
    // Tested before the startup warmup, although the enum declares the two the other way round.
    // When both flags are set, the warmup is not the reported owner.
    if (hasOtherProcessing)
        return RuntimeOverlayProgressOwner::otherProcessing;
    if (startupWarmupStatusActive)
        return RuntimeOverlayProgressOwner::startupWarmup;
    // The overlay is visibly busy but no flag explains it. This differs from none, which means
    // that there is no progress to explain.
    return RuntimeOverlayProgressOwner::unowned;
}

// Loading and warming carry their percentage in the text, so the state string changes with each
// whole percent. As changeSignature includes this string, going from "loading_42" to "loading_43"
// is enough to make a periodic snapshot due.
QString localAssistantState(const LocalLLMStatus& status)
{
    switch (status.kind) {
    case LocalLLMStatus::Kind::notLoaded:
        return QStringLiteral("idle");
    case LocalLLMStatus::Kind::ready:
        return QStringLiteral("ready");
    case LocalLLMStatus::Kind::error:
        return QStringLiteral("error");
    case LocalLLMStatus::Kind::loading:
        return QStringLiteral("loading_") + QString::number(wholePercent(status.progress));
    case LocalLLMStatus::Kind::warming:
        return QStringLiteral("warming_") + QString::number(wholePercent(status.progress));
    }
    return QStringLiteral("idle");
}

// Tests presence, not content: a message that is present but empty still hides the later ones. An
// auth message therefore masks a transcription failure until the caller passes it as absent.
std::optional<QString> lastError(const std::optional<QString>& authMessage, const std::optional<QString>& transcriptionFailure,
                                 const std::optional<QString>& hotkeyStartError)
{
    if (authMessage)
        return authMessage;
    if (transcriptionFailure)
        return transcriptionFailure;
    return hotkeyStartError;
}

qint64 recordingAgeSeconds(const QDateTime& startedAt, const QDateTime& now)
{
    // A start of 12,999 ms ago gives 12. A start later than now, as after a clock being set back,
    // gives a negative difference and is reported as 0.
    const qint64 ms = startedAt.msecsTo(now);
    return ms <= 0 ? 0 : ms / 1000;
}

}  // namespace RuntimeHealthStates

QString RuntimeHealthPayload::formatInstant(const QDateTime& time)
{
    // Going through epoch seconds drops the fraction and the local offset: 11:30:05.900 at +02:00
    // on 1 June 2025 becomes "2025-06-01T09:30:05Z". Rebuilding the time in UTC is what yields the
    // trailing Z.
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch(), Qt::UTC).toString(Qt::ISODate);
}

// The keys are the exact spellings fromJson asks for. A new field has to be added in both places,
// and in changeSignature too if a change of it should trigger a periodic write. QJsonObject sorts
// its keys, so the order of the inserts does not affect the output.
QJsonObject RuntimeHealthPayload::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("timestamp"), timestamp);
    object.insert(QStringLiteral("app_version"), app_version);
    object.insert(QStringLiteral("build_id"), build_id);
    object.insert(QStringLiteral("hotkey_state"), hotkey_state);
    object.insert(QStringLiteral("event_tap_created"), event_tap_created);
    object.insert(QStringLiteral("fallback_monitor_active"), fallback_monitor_active);
    object.insert(QStringLiteral("ax_trusted"), ax_trusted);
    object.insert(QStringLiteral("cloud_state"), cloud_state);
    object.insert(QStringLiteral("proxy_registered"), proxy_registered);
    object.insert(QStringLiteral("has_device_token"), has_device_token);
    object.insert(QStringLiteral("has_cloud_session"), has_cloud_session);
    // Optional fields go through putOptional, while the plain inserts around it write their key
    // whatever the value. On the reading side these keys need optionalString or optionalInt, or a
    // snapshot without the value could not be loaded.
    json::putOptional(object, QStringLiteral("last_cloud_auth_code"), last_cloud_auth_code);
    json::putOptional(object, QStringLiteral("hotkey_last_event_at"), hotkey_last_event_at);
    json::putOptional(object, QStringLiteral("hotkey_last_event_source"), hotkey_last_event_source);
    json::putOptional(object, QStringLiteral("hotkey_last_failure_reason"), hotkey_last_failure_reason);
    object.insert(QStringLiteral("event_tap_enabled"), event_tap_enabled);
    object.insert(QStringLiteral("event_tap_unrecoverable"), event_tap_unrecoverable);
    object.insert(QStringLiteral("hotkey_engine_state"), hotkey_engine_state);
    object.insert(QStringLiteral("hotkey_is_key_down"), hotkey_is_key_down);
    object.insert(QStringLiteral("hotkey_suppress_until_release"), hotkey_suppress_until_release);
    object.insert(QStringLiteral("recording_locked"), recording_locked);
    object.insert(QStringLiteral("recording_requires_hotkey_release"), recording_requires_hotkey_release);
    json::putOptional(object, QStringLiteral("recording_started_at"), recording_started_at);
    json::putOptional(object, QStringLiteral("recording_age_seconds"), recording_age_seconds);
    object.insert(QStringLiteral("auth_storage_mode"), auth_storage_mode);
    object.insert(QStringLiteral("auth_migration_state"), auth_migration_state);
    object.insert(QStringLiteral("auth_session_state"), auth_session_state);
    object.insert(QStringLiteral("transcription_state"), transcription_state);
    object.insert(QStringLiteral("dictation_lifecycle_stage"), dictation_lifecycle_stage);
    object.insert(QStringLiteral("overlay_state"), overlay_state);
    object.insert(QStringLiteral("overlay_visible"), overlay_visible);
    object.insert(QStringLiteral("overlay_progress_owner"), overlay_progress_owner);
    object.insert(QStringLiteral("selected_transcription_provider"), selected_transcription_provider);
    object.insert(QStringLiteral("effective_transcription_provider"), effective_transcription_provider);
    object.insert(QStringLiteral("effective_transcription_status"), effective_transcription_status);
    object.insert(QStringLiteral("active_transcription_mode"), active_transcription_mode);
    object.insert(QStringLiteral("local_transcription_setup_phase"), local_transcription_setup_phase);
    object.insert(QStringLiteral("temporary_cloud_transcription_fallback"), temporary_cloud_transcription_fallback);
    object.insert(QStringLiteral("parakeet_cache_present"), parakeet_cache_present);
    object.insert(QStringLiteral("parakeet_init_state"), parakeet_init_state);
    object.insert(QStringLiteral("local_assistant_state"), local_assistant_state);
    object.insert(QStringLiteral("openwork_process_count"), openwork_process_count);
    object.insert(QStringLiteral("openwork_rss_mb"), openwork_rss_mb);
    object.insert(QStringLiteral("tuskel_family_memory_mb"), tuskel_family_memory_mb);
    json::putOptional(object, QStringLiteral("pending_recording_start_reason"), pending_recording_start_reason);
    object.insert(QStringLiteral("keychain_reads"), keychain_reads);
    object.insert(QStringLiteral("keychain_writes"), keychain_writes);
    object.insert(QStringLiteral("keychain_deletes"), keychain_deletes);
    object.insert(QStringLiteral("keychain_queries"), keychain_queries);
    json::putOptional(object, QStringLiteral("last_error"), last_error);
    return object;
}

QByteArray RuntimeHealthPayload::encoded() const
{
    // Sorted keys and a fixed layout mean that equal payloads give identical bytes. The text is
    // UTF-8.
    return QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
}

// Rebuilds a payload from a parsed document. State strings are taken as they are and not checked
// against the enums.
std::optional<RuntimeHealthPayload> RuntimeHealthPayload::fromJson(const QJsonObject& object)
{
    // The reader gathers the outcome of all reads, so the assignments below need no checks of
    // their own. Until ok() has been tested, p may be only partly filled.
    json::ObjectReader r(object);
    RuntimeHealthPayload p;
    p.timestamp = r.requiredString(QStringLiteral("timestamp"));
    p.app_version = r.requiredString(QStringLiteral("app_version"));
    p.build_id = r.requiredString(QStringLiteral("build_id"));
    p.hotkey_state = r.requiredString(QStringLiteral("hotkey_state"));
    p.event_tap_created = r.requiredBool(QStringLiteral("event_tap_created"));
    p.fallback_monitor_active = r.requiredBool(QStringLiteral("fallback_monitor_active"));
    p.ax_trusted = r.requiredBool(QStringLiteral("ax_trusted"));
    p.cloud_state = r.requiredString(QStringLiteral("cloud_state"));
    p.proxy_registered = r.requiredBool(QStringLiteral("proxy_registered"));
    p.has_device_token = r.requiredBool(QStringLiteral("has_device_token"));
    p.has_cloud_session = r.requiredBool(QStringLiteral("has_cloud_session"));
    p.last_cloud_auth_code = r.optionalString(QStringLiteral("last_cloud_auth_code"));
    p.hotkey_last_event_at = r.optionalString(QStringLiteral("hotkey_last_event_at"));
    p.hotkey_last_event_source = r.optionalString(QStringLiteral("hotkey_last_event_source"));
    p.hotkey_last_failure_reason = r.optionalString(QStringLiteral("hotkey_last_failure_reason"));
    p.event_tap_enabled = r.requiredBool(QStringLiteral("event_tap_enabled"));
    p.event_tap_unrecoverable = r.requiredBool(QStringLiteral("event_tap_unrecoverable"));
    p.hotkey_engine_state = r.requiredString(QStringLiteral("hotkey_engine_state"));
    p.hotkey_is_key_down = r.requiredBool(QStringLiteral("hotkey_is_key_down"));
    p.hotkey_suppress_until_release = r.requiredBool(QStringLiteral("hotkey_suppress_until_release"));
    p.recording_locked = r.requiredBool(QStringLiteral("recording_locked"));
    p.recording_requires_hotkey_release = r.requiredBool(QStringLiteral("recording_requires_hotkey_release"));
    p.recording_started_at = r.optionalString(QStringLiteral("recording_started_at"));
    p.recording_age_seconds = r.optionalInt(QStringLiteral("recording_age_seconds"));
    p.auth_storage_mode = r.requiredString(QStringLiteral("auth_storage_mode"));
    p.auth_migration_state = r.requiredString(QStringLiteral("auth_migration_state"));
    p.auth_session_state = r.requiredString(QStringLiteral("auth_session_state"));
    p.transcription_state = r.requiredString(QStringLiteral("transcription_state"));
    p.dictation_lifecycle_stage = r.requiredString(QStringLiteral("dictation_lifecycle_stage"));
    p.overlay_state = r.requiredString(QStringLiteral("overlay_state"));
    p.overlay_visible = r.requiredBool(QStringLiteral("overlay_visible"));
    p.overlay_progress_owner = r.requiredString(QStringLiteral("overlay_progress_owner"));
    p.selected_transcription_provider = r.requiredString(QStringLiteral("selected_transcription_provider"));
    p.effective_transcription_provider = r.requiredString(QStringLiteral("effective_transcription_provider"));
    p.effective_transcription_status = r.requiredString(QStringLiteral("effective_transcription_status"));
    p.active_transcription_mode = r.requiredString(QStringLiteral("active_transcription_mode"));
    p.local_transcription_setup_phase = r.requiredString(QStringLiteral("local_transcription_setup_phase"));
    p.temporary_cloud_transcription_fallback = r.requiredBool(QStringLiteral("temporary_cloud_transcription_fallback"));
    p.parakeet_cache_present = r.requiredBool(QStringLiteral("parakeet_cache_present"));
    p.parakeet_init_state = r.requiredString(QStringLiteral("parakeet_init_state"));
    p.local_assistant_state = r.requiredString(QStringLiteral("local_assistant_state"));
    p.openwork_process_count = r.requiredInt(QStringLiteral("openwork_process_count"));
    p.openwork_rss_mb = r.requiredInt(QStringLiteral("openwork_rss_mb"));
    p.tuskel_family_memory_mb = r.requiredInt(QStringLiteral("tuskel_family_memory_mb"));
    p.pending_recording_start_reason = r.optionalString(QStringLiteral("pending_recording_start_reason"));
    p.keychain_reads = r.requiredInt(QStringLiteral("keychain_reads"));
    p.keychain_writes = r.requiredInt(QStringLiteral("keychain_writes"));
    p.keychain_deletes = r.requiredInt(QStringLiteral("keychain_deletes"));
    p.keychain_queries = r.requiredInt(QStringLiteral("keychain_queries"));
    p.last_error = r.optionalString(QStringLiteral("last_error"));
    // One failed read discards the whole payload, so a caller never gets a mix of read values and
    // defaults.
    if (!r.ok())
        return std::nullopt;
    return p;
}

// Builds the text the reporter compares between snapshots. It leaves out values that move without
// a change of state, such as the timestamp, the recording age, memory sizes and Keychain counters.
// If openwork_rss_mb goes from 300 to 310 the signature stays the same; if openwork_process_count
// goes from 2 to 3 it changes.
QString RuntimeHealthPayload::changeSignature() const
{
    // The values carry no names, so each is known only by its position. Adding a field that
    // changes often would make nearly every heartbeat write the file.
    const QStringList values = {
        hotkey_state,
        cloud_state,
        transcription_state,
        dictation_lifecycle_stage,
        overlay_state,
        signatureText(overlay_visible),
        overlay_progress_owner,
        selected_transcription_provider,
        effective_transcription_provider,
        effective_transcription_status,
        active_transcription_mode,
        local_transcription_setup_phase,
        signatureText(temporary_cloud_transcription_fallback),
        local_assistant_state,
        signatureText(pending_recording_start_reason),
        signatureText(proxy_registered),
        signatureText(has_device_token),
        signatureText(has_cloud_session),
        signatureText(last_cloud_auth_code),
        signatureText(hotkey_last_failure_reason),
        auth_migration_state,
        auth_session_state,
        QString::number(openwork_process_count),
        signatureText(event_tap_enabled),
        signatureText(event_tap_unrecoverable),
    };
    return values.join(QLatin1Char('|'));
}

}  // namespace ploxen
