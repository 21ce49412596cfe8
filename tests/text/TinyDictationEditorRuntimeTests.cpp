/*
 * Drives the runtime through its whole life: not prepared, loading, ready, released and unloaded
 * after idling. Preparing reads the manifests and the tokenizer file from a folder and then asks
 * the model layer for models; edits are answered at once from whatever state has been reached.
 * Time and scheduled work are virtual, so a test must run or advance the scheduler before a load
 * or a timeout shows. Whatever goes wrong, the caller gets an outcome holding the original text
 * and a reason, which lets the rules take over.
 */
#include "text/TinyDictationEditorRuntime.h"

#include "TinyEditorModelFakes.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using Status = TinyDictationEditOutcome::Status;

// A model layer that loads whatever the test says.
class ScriptedTinyEditorModelLayer final : public TinyEditorModelLayer {
public:
    // When set, it wins over the models. The load is counted either way.
    std::optional<QString> error;
    LoadedModels models;
    int loads = 0;
    Result<LoadedModels, QString> load(const QString&) override
    {
        ++loads;
        if (error)
            return failure(*error);
        return models;
    }
};

// A manifest that loads as it stands. The failure tests change one key at a time, so a refusal can
// be put down to that key.
QJsonObject editorManifestJson()
{
    return QJsonObject{{QStringLiteral("schema"), QStringLiteral("tuskel_tiny_editor_runtime_v1")},
                       {QStringLiteral("confidence_threshold"), 0.8},
                       {QStringLiteral("maximum_tokens"), 256},
                       {QStringLiteral("training_checkpoint_sha256"), QStringLiteral("abc")}};
}

// The verifier's counterpart, tied to the editor by its checkpoint, which must equal the editor
// manifest's training checkpoint ("abc" in both). The first dimension, 1536, is the size of the
// feature vector the inference tests check.
QJsonObject verifierManifestJson()
{
    return QJsonObject{{QStringLiteral("schema"), QStringLiteral("tiny_b_plus_replay6_research_v1")},
                       {QStringLiteral("threshold"), 0.95},
                       {QStringLiteral("dimensions"), QJsonArray{1536, 64, 2}},
                       {QStringLiteral("pooling"),
                        QStringLiteral("mean_first_subtoken_per_word; empty group zeros; unique indices in each group")},
                       {QStringLiteral("harm_class"), 1},
                       {QStringLiteral("feature_groups"),
                        QJsonArray{QStringLiteral("deleted_words"), QStringLiteral("left_retained_run_neighbors"),
                                   QStringLiteral("right_retained_run_neighbors"), QStringLiteral("all_words")}},
                       {QStringLiteral("checkpoint_sha256"), QStringLiteral("abc")},
                       {QStringLiteral("encoder_count"), 1}};
}

QJsonObject tokenizerJson()
{
    return QJsonObject{{QStringLiteral("pre_tokenizer"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Metaspace")},
                                                                     {QStringLiteral("prepend_scheme"), QStringLiteral("always")},
                                                                     {QStringLiteral("add_prefix_space"), true}}}};
}

// Builds a runtime over a temporary folder and virtual time. The member order matters: the
// scheduler is built on the clock, and the runtime, declared last, is destroyed first, while the
// scheduler, layer and inference it uses still exist.
struct TinyEditorHarness {
    QTemporaryDir folder;
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    std::shared_ptr<ScriptedTinyEditorModelLayer> layer = std::make_shared<ScriptedTinyEditorModelLayer>();
    std::function<void(std::function<void()>)> deferredLoad;
    // Holds the load when holdLoads is set, until the test calls it. That leaves room to act while
    // loading is under way.
    std::function<void()> pendingLoad;
    // Must be set before an edit reaches loaded models, unless ownInference is used: calling an
    // empty std::function throws.
    TinyDictationEditorRuntime::EditInference inference;
    std::unique_ptr<TinyDictationEditorRuntime> runtime;

    // `ownInference`: the editor's own inference over the loaded models instead of the scripted one.
    explicit TinyEditorHarness(bool withFolder = true, bool holdLoads = false, bool ownInference = false)
    {
        if (withFolder) {
            write(QStringLiteral("runtime_manifest.json"), editorManifestJson());
            write(QStringLiteral("plus_manifest.json"), verifierManifestJson());
            write(QStringLiteral("tokenizer.json"), tokenizerJson());
        }
        TinyDictationEditorRuntime::Environment environment;
        environment.scheduler = &scheduler;
        environment.resourceFolder = withFolder ? std::optional(folder.path()) : std::nullopt;
        environment.modelLayer = layer;
        if (!ownInference) {
            // The wrapper looks up the member at each call, so a test can set the inference after
            // the runtime has been built. It captures this, so the harness must stay where it was
            // built.
            environment.inference = [this](const QString& text, const TinyDictationEditorRuntime::Resources& resources,
                                           SteadyTime started) { return inference(text, resources, started); };
        }
        if (holdLoads)
            environment.runInBackground = [this](std::function<void()> load) { pendingLoad = std::move(load); };
        runtime = std::make_unique<TinyDictationEditorRuntime>(std::move(environment));
    }
    // Opening with WriteOnly empties an existing file, so a test can replace a valid manifest by
    // writing it again before the load. The file is flushed and closed when it goes out of scope.
    void write(const QString& name, const QJsonObject& json)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(json).toJson());
    }
    TinyDictationEditOutcome prepareAndEdit(const QString& text)
    {
        runtime->prepareAfterUserInitiatedDictation();
        // Lets a finished load take effect before the edit asks for the models.
        scheduler.runDue();
        return runtime->editIfReady(text);
    }
};

TEST(TinyDictationEditorRuntime, WithoutAModelRuntimeEveryRequestFallsBackToTheRules)
{
    // The shipped form: no resource folder, and a model layer that has no runtime.
    TinyEditorHarness missing(false);
    // No file or model is needed to get this answer: the missing folder alone ends the load.
    const TinyDictationEditOutcome outcome = missing.prepareAndEdit(QStringLiteral("so um we go"));
    EXPECT_EQ(outcome, TinyDictationEditOutcome::unchanged(Status::unavailable, QStringLiteral("so um we go"),
                                                           QStringLiteral("load_failed:missing_bundle")));
    EXPECT_FALSE(outcome.didRun());

    // The folder is complete here, so the error can come only from the model layer.
    TinyEditorHarness unavailable;
    UnavailableTinyEditorModelLayer none;
    EXPECT_EQ(TinyDictationEditorRuntime::loadResources(unavailable.folder.path(), none).error(),
              QStringLiteral("model_runtime_unavailable"));
}

TEST(TinyDictationEditorRuntime, StatesBeforeAndDuringLoading)
{
    TinyEditorHarness h(true, /*holdLoads*/ true);
    // Asking for an edit doesn't start a load; that takes a prepare call.
    EXPECT_EQ(h.runtime->editIfReady(QStringLiteral("a b")).reason, QStringLiteral("not_prepared"));
    h.runtime->prepareAfterUserInitiatedDictation();
    const TinyDictationEditOutcome loading = h.runtime->editIfReady(QStringLiteral("a b"));
    EXPECT_EQ(loading.status, Status::unavailable);
    EXPECT_EQ(loading.reason, QStringLiteral("still_loading"));
    EXPECT_EQ(loading.latencyMilliseconds, 0);

    // A release while the load runs: the finished load is dropped, the next prepare loads again.
    h.runtime->releaseForComplexModelRoute(QStringLiteral("model_route_cloud"));
    // Runs the load that was started before the release. Its result must not make the runtime
    // ready.
    h.pendingLoad();
    h.scheduler.runDue();
    EXPECT_EQ(h.runtime->editIfReady(QStringLiteral("a b")).reason, QStringLiteral("not_prepared"));
    // This stores a new load in pendingLoad, in place of the one already run.
    h.runtime->prepareAfterUserInitiatedDictation();
    h.pendingLoad();
    h.scheduler.runDue();
    // One load was dropped and one kept; both reached the model layer.
    EXPECT_EQ(h.layer->loads, 2);
}

// The status tells which side failed. Trouble with the editor's manifest or model gives
// unavailable with a "load_failed:" prefix; trouble with the verifier or the tokenizer gives
// rejected with its bare "plus_" reason.
TEST(TinyDictationEditorRuntime, LoadFailuresDecideUnavailableOrRejected)
{
    struct Row {
        const char* label;
        std::function<void(TinyEditorHarness&)> breakIt;
        Status status;
        const char* reason;
    };
    const Row rows[] = {
        {"editor schema", [](TinyEditorHarness& h) {
             QJsonObject json = editorManifestJson();
             json.insert(QStringLiteral("schema"), QStringLiteral("other"));
             h.write(QStringLiteral("runtime_manifest.json"), json);
         }, Status::unavailable, "load_failed:invalid_manifest"},
        {"token limit", [](TinyEditorHarness& h) {
             QJsonObject json = editorManifestJson();
             // One above the 256 of the valid manifest, which is accepted.
             json.insert(QStringLiteral("maximum_tokens"), 257);
             h.write(QStringLiteral("runtime_manifest.json"), json);
         }, Status::unavailable, "load_failed:invalid_manifest"},
        {"verifier threshold", [](TinyEditorHarness& h) {
             QJsonObject json = verifierManifestJson();
             // A threshold that differs from 0.95 is refused even though it is a plausible number.
             json.insert(QStringLiteral("threshold"), 0.9);
             h.write(QStringLiteral("plus_manifest.json"), json);
         }, Status::rejected, "plus_invalid_manifest"},
        {"feature order", [](TinyEditorHarness& h) {
             QJsonObject json = verifierManifestJson();
             // The same four names in another order. The pooled vector carries no labels, so the
             // order is part of its meaning and a changed one is refused.
             json.insert(QStringLiteral("feature_groups"), QJsonArray{QStringLiteral("all_words"), QStringLiteral("deleted_words"),
                                                                       QStringLiteral("left_retained_run_neighbors"),
                                                                       QStringLiteral("right_retained_run_neighbors")});
             h.write(QStringLiteral("plus_manifest.json"), json);
         }, Status::rejected, "plus_invalid_manifest"},
        {"checkpoint", [](TinyEditorHarness& h) {
             QJsonObject json = verifierManifestJson();
             // No longer equal to the editor's "abc", so the two models don't belong together.
             json.insert(QStringLiteral("checkpoint_sha256"), QStringLiteral("def"));
             h.write(QStringLiteral("plus_manifest.json"), json);
         }, Status::rejected, "plus_invalid_manifest"},
        {"tokenizer", [](TinyEditorHarness& h) {
             h.write(QStringLiteral("tokenizer.json"), QJsonObject{{QStringLiteral("pre_tokenizer"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Whitespace")}}}});
         }, Status::rejected, "plus_tokenizer_mismatch"},
        {"verifier model", [](TinyEditorHarness& h) { h.layer->error = QStringLiteral("plus_model_unavailable"); },
         Status::rejected, "plus_model_unavailable"},
        {"editor model", [](TinyEditorHarness& h) { h.layer->error = QStringLiteral("model_runtime_unavailable"); },
         Status::unavailable, "load_failed:model_runtime_unavailable"},
    };
    for (const Row& row : rows) {
        TinyEditorHarness h;
        // Runs after the constructor has written valid files and before prepareAndEdit loads them,
        // so the load sees the broken version.
        row.breakIt(h);
        // Must exist before the load starts, since the line it looks for is logged then.
        test::LogCapture log;
        const TinyDictationEditOutcome outcome = h.prepareAndEdit(QStringLiteral("so um we go"));
        EXPECT_EQ(outcome.status, row.status) << row.label;
        EXPECT_EQ(outcome.reason, QString::fromUtf8(row.reason)) << row.label;
        EXPECT_EQ(outcome.text, QStringLiteral("so um we go")) << row.label;
        EXPECT_TRUE(log.contains(QStringLiteral("[TinyEditor] load_failed reason="))) << row.label;
    }
}

TEST(TinyDictationEditorRuntime, ReadyEditsAndIdleRelease)
{
    TinyEditorHarness h;
    // Counts the calls that really reach the inference, which separates a refusal by the inference
    // from one by the runtime's state.
    int runs = 0;
    h.inference = [&](const QString& text, const TinyDictationEditorRuntime::Resources& resources, SteadyTime)
        -> Result<TinyDictationEditOutcome, QString> {
        ++runs;
        // The value comes from the verifier manifest in the folder and shows that it is carried
        // into the resources.
        EXPECT_DOUBLE_EQ(resources.verifierThreshold, 0.95);
        if (text == QStringLiteral("long"))
            return failure(QStringLiteral("token_limit"));
        if (text == QStringLiteral("veto"))
            return failure(QStringLiteral("plus_prediction_failed"));
        return TinyDictationEditOutcome{Status::edited, QStringLiteral("so we go"), QStringLiteral("so we go"), 3, 1, 0.97,
                                        QStringLiteral("plus_accepted")};
    };
    EXPECT_EQ(h.prepareAndEdit(QStringLiteral("so um we go")).status, Status::edited);
    // A general inference error gets the "runtime_rejected:" prefix, while a "plus_" error, as in
    // the next check, is passed on as it is.
    EXPECT_EQ(h.runtime->editIfReady(QStringLiteral("long")).reason, QStringLiteral("runtime_rejected:token_limit"));
    EXPECT_EQ(h.runtime->editIfReady(QStringLiteral("veto")).reason, QStringLiteral("plus_prediction_failed"));

    // Edited at t; a second edit at t + 200 s moves the unload to t + 500 s.
    h.scheduler.advance(200s);
    EXPECT_EQ(h.runtime->editIfReady(QStringLiteral("so um we go")).status, Status::edited);
    h.scheduler.advance(200s);
    EXPECT_EQ(h.runtime->editIfReady(QStringLiteral("long")).status, Status::rejected);  // t + 400: still loaded
    test::LogCapture log;
    // This reaches t + 701 s, more than 300 s after the last request, so the unload is due whether
    // or not a rejected edit also moves the deadline.
    h.scheduler.advance(301s);
    EXPECT_EQ(h.runtime->editIfReady(QStringLiteral("so")).reason, QStringLiteral("not_prepared"));
    EXPECT_TRUE(log.contains(QStringLiteral("[TinyEditor] unloaded reason=idle_timeout")));
    // Three runs at t, one at t + 200 s and one at t + 400 s. The request after the unload never
    // got to the inference.
    EXPECT_EQ(runs, 5);
}

// Loaded models go through the editor's own inference: an edit, and a model failure that becomes
// a rejection the rules then handle.
TEST(TinyDictationEditorRuntime, LoadedModelsRunTheEditorsOwnInference)
{
    // With ownInference set, the environment's inference is left empty and the runtime falls back
    // to the real one.
    TinyEditorHarness h(true, false, true);
    auto tokenizer = std::make_shared<test::HandMadeTinyTokenizer>();
    auto editor = std::make_shared<test::ScriptedTinyEditorModel>();
    auto verifier = std::make_shared<test::ScriptedTinyEditorModel>();
    editor->tokenizer = tokenizer.get();
    // A margin of 3 gives a confidence of 1 / (1 + e^-3), about 0.953, which clears the manifest's
    // threshold of 0.8.
    editor->deleteLogits.insert(QStringLiteral("▁um"), {3.0, 0.0});
    verifier->verifierLogits = std::pair{3.0, 0.0};
    // Must be in place before the prepare call, because the layer hands out its models during the
    // load.
    h.layer->models = {editor, verifier, tokenizer};

    const TinyDictationEditOutcome edited = h.prepareAndEdit(QStringLiteral("so um we go"));
    EXPECT_EQ(edited.status, Status::edited);
    EXPECT_EQ(edited.text, QStringLiteral("so we go"));
    EXPECT_EQ(edited.reason, QStringLiteral("plus_accepted"));

    // The runtime shares this model object with the test, so the error takes effect on the loaded
    // editor without another load.
    editor->error = QStringLiteral("model_runtime_error");
    const TinyDictationEditOutcome failed = h.runtime->editIfReady(QStringLiteral("so um we go"));
    EXPECT_EQ(failed.status, Status::rejected);
    // A failed run leaves the runtime answering with a rejection and the untouched text, not with
    // an unavailable status.
    EXPECT_EQ(failed.reason, QStringLiteral("runtime_rejected:model_runtime_error"));
    EXPECT_EQ(failed.text, QStringLiteral("so um we go"));
}

}  // namespace
}  // namespace ploxen
