/*
 * Loads, holds and releases the editor's models and answers edit requests with whatever is ready
 * at that moment. A request to prepare starts a load, whose result returns through the scheduler
 * and becomes either ready or failed; an idle timer or an explicit release clears it again. State,
 * generation number and time of last use are guarded by one lock, which is not held while loading
 * or running a model. The generation grows with every load and release, so late callbacks can tell
 * that they are out of date. Error texts beginning with "plus_" concern the verifier and are
 * reported as rejected instead of unavailable.
 */
#include "text/TinyDictationEditorRuntime.h"

#include "platform/Log.h"
#include "text/TinyDictationEditorInference.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace ploxen {

namespace {

const QString kTinyEditorTag = QStringLiteral("[TinyEditor]");

// Errors name the file without its folder, for example "unreadable:tokenizer.json". Valid JSON
// whose top level is not an object counts as undecodable.
Result<QJsonObject, QString> readTinyEditorJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("unreadable:%1").arg(QFileInfo(path).fileName()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(QStringLiteral("undecodable:%1").arg(QFileInfo(path).fileName()));
    return document.object();
}

qint64 tinyEditorElapsedMilliseconds(const Clock& clock, SteadyTime since)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - since).count();
    return std::max<qint64>(0, elapsed);
}

}  // namespace

QString toString(TinyDictationEditOutcome::Status status)
{
    switch (status) {
    case TinyDictationEditOutcome::Status::unavailable: return QStringLiteral("unavailable");
    case TinyDictationEditOutcome::Status::identity: return QStringLiteral("identity");
    case TinyDictationEditOutcome::Status::edited: return QStringLiteral("edited");
    case TinyDictationEditOutcome::Status::rejected: return QStringLiteral("rejected");
    }
    return {};
}

// Searches by the output of toString, so both directions share one spelling. A new status has to
// be added to this list as well, or its text will not be read back. The match is exact, including
// case.
std::optional<TinyDictationEditOutcome::Status> tinyDictationEditStatusFromString(const QString& raw)
{
    using S = TinyDictationEditOutcome::Status;
    for (S status : {S::unavailable, S::identity, S::edited, S::rejected}) {
        if (toString(status) == raw)
            return status;
    }
    return std::nullopt;
}

TinyDictationEditOutcome TinyDictationEditOutcome::unchanged(Status status, const QString& input, const QString& reason, qint64 latency)
{
    // The input fills both the result and the proposal field, with 0 deleted words and no
    // confidence. The initialisers are positional and depend on the field order of the struct.
    return TinyDictationEditOutcome{status, input, input, latency, 0, std::nullopt, reason};
}

Result<TinyEditorModelLayer::LoadedModels, QString> UnavailableTinyEditorModelLayer::load(const QString&)
{
    return failure(QStringLiteral("model_runtime_unavailable"));
}

TinyDictationEditorRuntime::TinyDictationEditorRuntime(Environment environment)
    : environment_(std::move(environment))
{
}

TinyDictationEditorRuntime::~TinyDictationEditorRuntime() = default;

std::optional<TinyEditorManifest> TinyDictationEditorRuntime::validEditorManifest(const QJsonObject& json)
{
    const QJsonValue schema = json.value(QStringLiteral("schema"));
    const QJsonValue threshold = json.value(QStringLiteral("confidence_threshold"));
    const QJsonValue maximum = json.value(QStringLiteral("maximum_tokens"));
    const QJsonValue checkpoint = json.value(QStringLiteral("training_checkpoint_sha256"));
    // Types are checked first because Qt's converters turn a missing or wrongly typed value into a
    // default, such as 0 for a number, which would pass as a real threshold.
    if (!schema.isString() || !threshold.isDouble() || !maximum.isDouble() || !checkpoint.isString())
        return std::nullopt;
    const double maximumTokens = maximum.toDouble();
    TinyEditorManifest manifest{schema.toString(), threshold.toDouble(), int(maximumTokens), checkpoint.toString()};
    // Comparing with the truncated value refuses fractions: 200.5 becomes 200 and no longer
    // matches. The limit must lie in 1 to 256 and the threshold in 0 to 1, ends included.
    if (manifest.schema != QStringLiteral("tuskel_tiny_editor_runtime_v1") || maximumTokens != double(manifest.maximumTokens)
        || manifest.maximumTokens < 1 || manifest.maximumTokens > 256 || manifest.confidenceThreshold < 0
        || manifest.confidenceThreshold > 1)
        return std::nullopt;
    return manifest;
}

// Accepts just the one verifier layout that the inference code builds features for. A missing key
// yields an undefined value, which equals none of the expected ones, so it fails too.
bool TinyDictationEditorRuntime::isValidVerifierManifest(const QJsonObject& json, const TinyEditorManifest& editor)
{
    // 1536 is four groups of 384 hidden values. Array comparison respects order, so the groups
    // must be listed in the order in which proposalFeatures writes them.
    const QJsonArray dimensions{1536, 64, 2};
    const QJsonArray groups{QStringLiteral("deleted_words"), QStringLiteral("left_retained_run_neighbors"),
                            QStringLiteral("right_retained_run_neighbors"), QStringLiteral("all_words")};
    // The checkpoint must equal the editor's training checkpoint, which ties the verifier to the
    // editor whose hidden states it reads.
    return json.value(QStringLiteral("schema")) == QJsonValue(QStringLiteral("tiny_b_plus_replay6_research_v1"))
           && json.value(QStringLiteral("threshold")).isDouble() && json.value(QStringLiteral("threshold")).toDouble() == 0.95
           && json.value(QStringLiteral("dimensions")) == QJsonValue(dimensions)
           && json.value(QStringLiteral("pooling"))
                  == QJsonValue(QStringLiteral("mean_first_subtoken_per_word; empty group zeros; unique indices in each group"))
           && json.value(QStringLiteral("harm_class")) == QJsonValue(1)
           && json.value(QStringLiteral("feature_groups")) == QJsonValue(groups)
           && json.value(QStringLiteral("checkpoint_sha256")) == QJsonValue(editor.trainingCheckpointSHA256)
           && json.value(QStringLiteral("encoder_count")) == QJsonValue(1);
}

// Demands a tokenizer that always puts a blank marker in front; the alignment in the inference
// code drops that blank again. A missing pre_tokenizer reads as an empty object and fails.
bool TinyDictationEditorRuntime::isMatchingTokenizer(const QJsonObject& json)
{
    const QJsonObject pre = json.value(QStringLiteral("pre_tokenizer")).toObject();
    return pre.value(QStringLiteral("type")) == QJsonValue(QStringLiteral("Metaspace"))
           && pre.value(QStringLiteral("prepend_scheme")) == QJsonValue(QStringLiteral("always"))
           && pre.value(QStringLiteral("add_prefix_space")) == QJsonValue(true);
}

// Checks all the JSON files before the layer loads any model, so a bad bundle fails early. The
// editor manifest has to come first because the verifier manifest is compared with it.
Result<TinyDictationEditorRuntime::Resources, QString> TinyDictationEditorRuntime::loadResources(const std::optional<QString>& folder,
                                                                                                TinyEditorModelLayer& layer)
{
    if (!folder || !QDir(*folder).exists())
        return failure(QStringLiteral("missing_bundle"));
    const QDir dir(*folder);
    const auto editorJson = readTinyEditorJson(dir.filePath(QStringLiteral("runtime_manifest.json")));
    if (!editorJson)
        return failure(editorJson.error());
    const auto manifest = validEditorManifest(editorJson.value());
    if (!manifest)
        return failure(QStringLiteral("invalid_manifest"));
    const auto verifierJson = readTinyEditorJson(dir.filePath(QStringLiteral("plus_manifest.json")));
    // An unreadable and an invalid verifier manifest share one reason. Its "plus_" prefix makes
    // editIfReady report it as rejected.
    if (!verifierJson || !isValidVerifierManifest(verifierJson.value(), *manifest))
        return failure(QStringLiteral("plus_invalid_manifest"));
    const auto tokenizerJson = readTinyEditorJson(dir.filePath(QStringLiteral("tokenizer.json")));
    if (!tokenizerJson)
        return failure(tokenizerJson.error());
    if (!isMatchingTokenizer(tokenizerJson.value()))
        return failure(QStringLiteral("plus_tokenizer_mismatch"));
    auto models = layer.load(*folder);
    if (!models)
        return failure(models.error());
    // The verifier threshold equals the value isValidVerifierManifest insists on; changing one
    // requires changing the other.
    return Resources{models.value(), *manifest, 0.95};
}

// Starts a load unless one is running or has succeeded. After a failure or a release, the next
// call tries again.
void TinyDictationEditorRuntime::prepareAfterUserInitiatedDictation()
{
    quint64 generation = 0;
    {
        std::lock_guard guard(lock_);
        if (std::holds_alternative<Loading>(state_) || std::holds_alternative<Ready>(state_))
            return;
        generation = ++generation_;
        // Set under the same lock as the test above, so two simultaneous calls cannot both start a
        // load.
        state_ = Loading{generation};
    }
    const std::weak_ptr<bool> alive = alive_;
    // Folder, layer and scheduler are copied into the closure, so the background work does not
    // read environment_.
    auto load = [this, alive, generation, folder = environment_.resourceFolder, layer = environment_.modelLayer,
                 scheduler = environment_.scheduler] {
        auto result = layer ? loadResources(folder, *layer) : Result<Resources, QString>(failure(QStringLiteral("missing_bundle")));
        // The result is handed over on the scheduler, and the alive token is tested there, so
        // finishLoad is not entered once the token has gone.
        scheduler->schedule(Duration::zero(), [this, alive, generation, result = std::move(result)]() mutable {
            if (alive.lock())
                finishLoad(generation, std::move(result));
        });
    };
    if (environment_.runInBackground)
        environment_.runInBackground(std::move(load));
    else
        load();
}

void TinyDictationEditorRuntime::finishLoad(quint64 generation, Result<Resources, QString> result)
{
    {
        std::lock_guard guard(lock_);
        if (generation != generation_)
            return;  // released meanwhile: the result is stale
        if (!result) {
            state_ = Failed{generation, result.error()};
            LogLine(kTinyEditorTag).text(QStringLiteral("load_failed reason=%1").arg(result.error()));
            return;
        }
        // The resources are shared and const, so an edit can hold them beyond a release.
        state_ = Ready{generation, std::make_shared<const Resources>(std::move(result).value())};
        lastUsedAt_ = environment_.scheduler->clock().now();
    }
    LogLine(kTinyEditorTag).text(QStringLiteral("ready generation=%1").arg(generation));
    // Called after the block above has ended, because scheduleIdleRelease takes lock_ itself.
    scheduleIdleRelease();
}

// Arms one timer for the present generation and last use. Timers are not cancelled; an outdated
// one finds that either value has changed and does nothing. With edits at 0 and at half the
// interval, the first timer passes without effect and the second releases the models at one and a
// half intervals.
void TinyDictationEditorRuntime::scheduleIdleRelease()
{
    quint64 generation = 0;
    SteadyTime lastUsed;
    {
        std::lock_guard guard(lock_);
        generation = generation_;
        lastUsed = lastUsedAt_;
    }
    const std::weak_ptr<bool> alive = alive_;
    environment_.scheduler->schedule(kIdleReleaseInterval, [this, alive, generation, lastUsed] {
        if (!alive.lock())
            return;
        std::lock_guard guard(lock_);
        if (generation != generation_ || lastUsed != lastUsedAt_
            || environment_.scheduler->clock().now() - lastUsedAt_ < kIdleReleaseInterval)
            return;
        // Raising the generation also voids other timers armed for the models just dropped.
        ++generation_;
        state_ = std::monostate{};
        LogLine(kTinyEditorTag).text(QStringLiteral("unloaded reason=idle_timeout"));
    });
}

// Works in every state. During a load, the raised generation makes finishLoad discard the result
// when it arrives; a running edit keeps its own reference and finishes normally.
void TinyDictationEditorRuntime::releaseForComplexModelRoute(const QString& reason)
{
    {
        std::lock_guard guard(lock_);
        ++generation_;
        state_ = std::monostate{};
    }
    LogLine(kTinyEditorTag).text(QStringLiteral("unloaded reason=%1").arg(reason));
}

// Answers at once when no models are ready, without waiting for a load or starting one; the reason
// tells the cases apart.
TinyDictationEditOutcome TinyDictationEditorRuntime::editIfReady(const QString& transcript)
{
    using S = TinyDictationEditOutcome::Status;
    std::shared_ptr<const Resources> resources;
    {
        std::lock_guard guard(lock_);
        if (std::holds_alternative<Loading>(state_))
            return TinyDictationEditOutcome::unchanged(S::unavailable, transcript, QStringLiteral("still_loading"));
        if (std::holds_alternative<std::monostate>(state_))
            return TinyDictationEditOutcome::unchanged(S::unavailable, transcript, QStringLiteral("not_prepared"));
        if (const auto* failed = std::get_if<Failed>(&state_)) {
            // Verifier reasons pass through as they are, while others gain a prefix, such as
            // "load_failed:missing_bundle".
            if (failed->message.startsWith(QStringLiteral("plus_")))
                return TinyDictationEditOutcome::unchanged(S::rejected, transcript, failed->message);
            return TinyDictationEditOutcome::unchanged(S::unavailable, transcript, QStringLiteral("load_failed:") + failed->message);
        }
        // Loading, empty and failed have returned above, so Ready is what remains. The copied
        // pointer keeps the models alive if a release comes while the edit runs without the lock.
        resources = std::get<Ready>(state_).resources;
        lastUsedAt_ = environment_.scheduler->clock().now();
    }
    const SteadyTime startedAt = environment_.scheduler->clock().now();
    // An inference function supplied by the environment takes the place of the built-in one.
    auto outcome = environment_.inference
        ? environment_.inference(transcript, *resources, startedAt)
        : TinyDictationEditorInference::edit(transcript, *resources, startedAt, environment_.scheduler->clock());
    // Every edit refreshed the last use, voiding the pending release: each one schedules the
    // next, so a failed edit does not keep the models loaded for good.
    scheduleIdleRelease();
    if (!outcome) {
        const QString& error = outcome.error();
        // The prefix rule for errors during an edit: "no_words" becomes
        // "runtime_rejected:no_words", while "plus_output_shape" stays as it is. The transcript is
        // returned unchanged, with the time spent.
        return TinyDictationEditOutcome::unchanged(
            S::rejected, transcript, error.startsWith(QStringLiteral("plus_")) ? error : QStringLiteral("runtime_rejected:") + error,
            tinyEditorElapsedMilliseconds(environment_.scheduler->clock(), startedAt));
    }
    return outcome.value();
}

}  // namespace ploxen
