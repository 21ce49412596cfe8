/*
 * Checks how the health data of the running application is summarised, stored and judged. Resolver
 * functions turn raw flags into state names, a payload carries those names to and from a flat JSON
 * document, and a restart check reads such a document and says whether a restart is safe. The
 * payload tests share one sample, whose strings are repeated literally in the expected signature,
 * so a change to the sample must be made there too. The last test feeds an encoded payload to the
 * restart check, which ties writer and reader together.
 */
#include "diagnostics/RuntimeHealthPayload.h"

#include "diagnostics/RuntimeHealthRestartSafety.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace ploxen;
namespace States = RuntimeHealthStates;

namespace {

// The three optional recording and error fields stay unset here, so that the document test can
// prove they are left out.
RuntimeHealthPayload samplePayload()
{
    RuntimeHealthPayload p;
    // The 700 ms are deliberate: formatInstant must drop them, and the document test expects
    // 09:30:05Z.
    p.timestamp = RuntimeHealthPayload::formatInstant(QDateTime(QDate(2025, 6, 1), QTime(9, 30, 5, 700), Qt::UTC));
    p.app_version = QStringLiteral("0.9");
    p.build_id = QStringLiteral("1");
    p.hotkey_state = QStringLiteral("ready_event_tap");
    p.cloud_state = QStringLiteral("unauthenticated");
    p.hotkey_last_failure_reason = QStringLiteral("none");
    p.hotkey_engine_state = QStringLiteral("idle");
    p.auth_storage_mode = QStringLiteral("versioned_keychain");
    p.auth_migration_state = QStringLiteral("done");
    p.auth_session_state = QStringLiteral("signed_out");
    p.transcription_state = QStringLiteral("ready");
    p.dictation_lifecycle_stage = QStringLiteral("idle");
    p.overlay_state = QStringLiteral("mini");
    p.overlay_progress_owner = QStringLiteral("none");
    p.selected_transcription_provider = QStringLiteral("sonvale-parakeet");
    p.effective_transcription_provider = QStringLiteral("sonvale-parakeet");
    p.effective_transcription_status = QStringLiteral("Ready");
    p.active_transcription_mode = QStringLiteral("Local");
    p.local_transcription_setup_phase = QStringLiteral("Ready");
    p.parakeet_init_state = QStringLiteral("Ready");
    p.local_assistant_state = QStringLiteral("disabled");
    return p;
}

}  // namespace

TEST(RuntimeHealthStates, HotkeyAndCloudSummaries)
{
    using H = RuntimeHealthHotkeyState;
    // With both leading flags false the input state alone decides, and two different input states
    // fold into the one summary, degraded.
    EXPECT_EQ(States::resolveHotkey(false, false, HotkeyInputState::missingAccessibility), H::degraded);
    EXPECT_EQ(States::resolveHotkey(false, false, HotkeyInputState::fallbackLocalOnly), H::degraded);
    EXPECT_EQ(States::resolveHotkey(false, false, HotkeyInputState::fnConflictDegraded), H::fnConflict);
    EXPECT_EQ(States::resolveHotkey(false, false, HotkeyInputState::readyEventTap), H::readyEventTap);
    // The second flag outranks a healthy input state. The first flag outranks both, as the next
    // check shows with every argument pointing elsewhere.
    EXPECT_EQ(States::resolveHotkey(false, true, HotkeyInputState::readyEventTap), H::recovering);
    EXPECT_EQ(States::resolveHotkey(true, true, HotkeyInputState::missingAccessibility), H::circuitOpen);

    using C = RuntimeHealthCloudState;
    // The first flag settles the matter on its own. Without it, a single remaining sign such as
    // the second or the fourth flag is enough for authRefreshing, and unauthenticated needs all
    // four to be false.
    EXPECT_EQ(States::resolveCloud(true, false, true, true), C::ready);
    EXPECT_EQ(States::resolveCloud(false, false, true, true), C::authRefreshing) << "registered without a cloud session";
    EXPECT_EQ(States::resolveCloud(false, true, false, false), C::authRefreshing);
    EXPECT_EQ(States::resolveCloud(false, false, false, true), C::authRefreshing) << "a lone device token";
    EXPECT_EQ(States::resolveCloud(false, false, false, false), C::unauthenticated);
    EXPECT_EQ(toString(C::authRefreshing), QStringLiteral("auth_refreshing"));
    EXPECT_EQ(runtimeOverlayProgressOwnerFromString(QStringLiteral("dictation_pipeline")), RuntimeOverlayProgressOwner::dictationPipeline);
    // Parsing compares the exact spelling, so a name in other capitals gives an empty result
    // instead of a near match.
    EXPECT_FALSE(runtimeHealthHotkeyStateFromString(QStringLiteral("Ready_Event_Tap")));
}

TEST(RuntimeHealthStates, OverlayProgressOwnerFirstRuleWins)
{
    using O = RuntimeOverlayProgressOwner;
    // The later flags default to false, so each row spells out just the conditions that compete in
    // it. A row with several true flags tests precedence, not merely the mapping.
    const auto resolve = [](std::optional<QString> state, bool visible, bool pendingStart, bool pendingJob, const char* stage,
                            bool research = false, bool ai = false, bool warmup = false, bool other = false) {
        return States::resolveOverlayProgressOwner(state, visible, pendingStart, pendingJob, QString::fromLatin1(stage), research, ai, warmup,
                                                   other);
    };
    const QString processing = QStringLiteral("processing"), loading = QStringLiteral("loading");
    // The first three rows are the gate: a hidden overlay, a state other than processing or
    // loading, or no state at all gives none, even though a start and a job are both pending.
    EXPECT_EQ(resolve(processing, false, true, true, "transcribing"), O::none);
    EXPECT_EQ(resolve(QStringLiteral("listening"), true, true, true, "transcribing"), O::none);
    EXPECT_EQ(resolve(std::nullopt, true, true, true, "transcribing"), O::none);
    // From here the gate is open. A pending start beats a pending job, and for a pending job the
    // stage then chooses between waiting for the provider and the pipeline.
    EXPECT_EQ(resolve(processing, true, true, true, "transcribing"), O::pendingRecordingStart);
    EXPECT_EQ(resolve(processing, true, false, true, "waitingForProvider"), O::dictationProviderWait);
    EXPECT_EQ(resolve(processing, true, false, true, "retrying"), O::dictationPipeline);
    EXPECT_EQ(resolve(loading, true, false, true, "idle"), O::unowned) << "a pending job in another stage falls through";
    EXPECT_EQ(resolve(loading, true, false, false, "idle", true, true), O::research);
    EXPECT_EQ(resolve(loading, true, false, false, "idle", false, true, true, true), O::aiCommand);
    // The order of the rules is not the order of the arguments: the last flag wins over the warmup
    // flag before it, so warmup owns the progress only when nothing else claims it.
    EXPECT_EQ(resolve(loading, true, false, false, "idle", false, false, true, true), O::otherProcessing);
    EXPECT_EQ(resolve(loading, true, false, false, "idle", false, false, true, false), O::startupWarmup);
}

TEST(RuntimeHealthStates, AssistantStateAgeAndLastError)
{
    // The percentage is cut, not rounded: 0.427 gives 42.7 and is reported as 42, where rounding
    // would give 43.
    EXPECT_EQ(States::localAssistantState(LocalLLMStatus::loading(0.427)), QStringLiteral("loading_42"));
    EXPECT_EQ(States::localAssistantState(LocalLLMStatus::loading(1.0)), QStringLiteral("loading_100"));
    EXPECT_EQ(States::localAssistantState(LocalLLMStatus::loading(0)), QStringLiteral("loading_0"));
    EXPECT_EQ(States::localAssistantState(LocalLLMStatus::warming(0.5)), QStringLiteral("warming_50"));
    // NaN has to be caught before the conversion to an integer, which C++ leaves undefined for it.
    // It is reported as 0.
    EXPECT_EQ(States::localAssistantState(LocalLLMStatus::warming(std::nan(""))), QStringLiteral("warming_0"));
    EXPECT_EQ(States::localAssistantState(LocalLLMStatus::notLoaded()), QStringLiteral("idle"));
    EXPECT_EQ(States::localAssistantState(LocalLLMStatus::error(QStringLiteral("x"))), QStringLiteral("error"));

    const QDateTime now(QDate(2025, 6, 1), QTime(9, 30, 5), Qt::UTC);
    // Whole elapsed seconds are reported: 12.9 s gives 12. A start 300 ms in the future gives 0,
    // where rounding down would give -1.
    EXPECT_EQ(States::recordingAgeSeconds(now.addMSecs(-12900), now), 12);
    EXPECT_EQ(States::recordingAgeSeconds(now.addMSecs(300), now), 0);

    // The arguments stand in order of priority, and the first one present is returned unchanged.
    // With none present the result is empty, which lets the payload omit the key.
    EXPECT_EQ(States::lastError(QStringLiteral("auth"), QStringLiteral("stt"), QStringLiteral("key")), QStringLiteral("auth"));
    EXPECT_EQ(States::lastError(std::nullopt, QStringLiteral("stt"), QStringLiteral("key")), QStringLiteral("stt"));
    EXPECT_FALSE(States::lastError(std::nullopt, std::nullopt, std::nullopt));
}

TEST(RuntimeHealthPayload, FlatSortedDocumentWithoutNulls)
{
    RuntimeHealthPayload p = samplePayload();
    const QByteArray bytes = p.encoded();
    // Keys come out in alphabetical order with four spaces of indentation, so the first and last
    // keys can be checked as plain text. A new key that sorts before or after these two breaks the
    // checks.
    EXPECT_TRUE(bytes.startsWith("{\n    \"active_transcription_mode\"")) << bytes.left(60).constData();
    EXPECT_TRUE(bytes.trimmed().endsWith("\"tuskel_family_memory_mb\": 0\n}")) << bytes.right(60).constData();
    EXPECT_FALSE(bytes.contains("null"));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(object.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2025-06-01T09:30:05Z"));
    EXPECT_FALSE(object.contains(QStringLiteral("recording_started_at")));
    EXPECT_FALSE(object.contains(QStringLiteral("recording_age_seconds")));
    EXPECT_FALSE(object.contains(QStringLiteral("last_error")));
    // The count holds while the three optional keys above are absent. A new field that is written
    // unconditionally must raise it.
    EXPECT_EQ(object.size(), 43);
    for (const QJsonValue& value : object)
        EXPECT_FALSE(value.isObject() || value.isArray());

    // Decoding must restore the same payload, including the fields that the sample left at their
    // defaults.
    EXPECT_EQ(RuntimeHealthPayload::fromJson(object), p);
    QJsonObject nulled = object;
    // An explicit null for an optional key reads like a missing key, so it does not invalidate the
    // document.
    nulled.insert(QStringLiteral("last_error"), QJsonValue::Null);
    EXPECT_EQ(RuntimeHealthPayload::fromJson(nulled), p);
    QJsonObject missing = object;
    // A required key is different: without it the whole document is rejected and no partly filled
    // payload is returned.
    missing.remove(QStringLiteral("hotkey_state"));
    EXPECT_FALSE(RuntimeHealthPayload::fromJson(missing));

    // Now the optional fields are set, so the round trip covers them as well. The age matches the
    // sample's time: from 09:29:52 to 09:30:05 is 13 s.
    p.recording_started_at = QStringLiteral("2025-06-01T09:29:52Z");
    p.recording_age_seconds = 13;
    p.last_error = QStringLiteral("The server did not answer.");
    EXPECT_EQ(RuntimeHealthPayload::fromJson(p.toJson()), p);
}

TEST(RuntimeHealthPayload, SignatureCoversTheStatesWorthAWriteAndNothingElse)
{
    RuntimeHealthPayload p = samplePayload();
    // The signature joins its values with a bar in a fixed order, so this literal pins both the
    // choice of fields and their positions.
    EXPECT_EQ(p.changeSignature(),
              QStringLiteral("ready_event_tap|unauthenticated|ready|idle|mini|false|none|sonvale-parakeet|sonvale-parakeet|Ready|Local|"
                             "Ready|false|disabled|none|false|false|false|none|none|done|signed_out|0|false|false"));
    const QString before = p.changeSignature();
    // These values may change without making the state count as changed. If the timestamp were
    // part of the signature, every new snapshot would look like a change.
    p.timestamp = QStringLiteral("2030-01-01T00:00:00Z");
    p.keychain_reads = 40;
    p.tuskel_family_memory_mb = 900;
    p.last_error = QStringLiteral("x");
    p.ax_trusted = true;
    EXPECT_EQ(p.changeSignature(), before);
    // A process count does belong to the signature, in contrast to the memory figure above.
    p.openwork_process_count = 2;
    EXPECT_NE(p.changeSignature(), before);
}

TEST(RuntimeHealthRestartSafety, Decisions)
{
    // Each row gives a document, the expected verdict with its reason, and whether key capture
    // looks ready. The last answer is independent of the verdict: a loading state forbids a
    // restart while key capture is ready. The transcription state is compared after trimming and
    // without regard to case, but the hotkey state must match exactly. A missing, null or
    // unrecognised transcription state counts as not ready, and a value of the wrong JSON type
    // makes the whole document invalid.
    const struct {
        const char* name;
        QByteArray json;
        bool safe;
        const char* reason;
        bool hotkeyReady;
    } cases[] = {
        {"ready with spaces", R"({"transcription_state":" Ready\n"})", true, "ready_no_pending_recording", false},
        {"blank pending reason", R"({"transcription_state":"ready","pending_recording_start_reason":"   "})", true, "ready_no_pending_recording",
         false},
        {"pending start", R"({"transcription_state":"ready","pending_recording_start_reason":"provider_loading"})", false,
         "pending_recording_start", false},
        {"recording in capitals", R"({"transcription_state":"RECORDING"})", false, "transcription_state_recording", false},
        {"processing", R"({"transcription_state":"processing"})", false, "transcription_state_processing", false},
        {"error", R"({"transcription_state":"error"})", false, "transcription_state_not_ready", false},
        {"empty object", "{}", false, "transcription_state_not_ready", false},
        {"null state", R"({"transcription_state":null})", false, "transcription_state_not_ready", false},
        {"not json", "garbage", false, "invalid_health_json", false},
        {"array", "[]", false, "invalid_health_json", false},
        {"text for a truth value", R"({"transcription_state":"ready","ax_trusted":"true"})", false, "invalid_health_json", false},
        {"key capture ready", R"({"transcription_state":"loading","event_tap_created":true,"ax_trusted":true,"hotkey_state":"ready_event_tap"})",
         false, "transcription_state_loading", true},
        {"state in capitals", R"({"event_tap_created":true,"ax_trusted":true,"hotkey_state":"Ready_Event_Tap"})", false,
         "transcription_state_not_ready", false},
        {"tap disabled", R"({"event_tap_created":true,"ax_trusted":true,"hotkey_state":"ready_event_tap","hotkey_last_failure_reason":"tap_disabled"})",
         false, "transcription_state_not_ready", false},
        {"failure none", R"({"event_tap_created":true,"ax_trusted":true,"hotkey_state":"ready_event_tap","hotkey_last_failure_reason":"none"})",
         false, "transcription_state_not_ready", true},
    };
    for (const auto& c : cases) {
        const RuntimeHealthRestartSafetyResult result = RuntimeHealthRestartSafety::evaluate(c.json);
        // The row name is added to each expectation because all rows share these lines, and a
        // failure would not otherwise tell which one it was.
        EXPECT_EQ(result.safeToRestart, c.safe) << c.name;
        EXPECT_EQ(result.reason, QString::fromLatin1(c.reason)) << c.name;
        EXPECT_EQ(result.hotkeyLooksReady, c.hotkeyReady) << c.name;
    }
    // A complete document of the reporter is always readable.
    RuntimeHealthPayload p = samplePayload();
    p.pending_recording_start_reason = QStringLiteral("provider_loading");
    // Getting this reason, and not invalid_health_json, proves that the encoded document was
    // parsed and its pending reason found.
    EXPECT_EQ(RuntimeHealthRestartSafety::evaluate(p.encoded()).reason, QStringLiteral("pending_recording_start"));
}
