#pragma once

// The owner of the on-device word-deletion editor (a token classifier that marks each token keep
// or delete) and its verifier. It loads them in the background when a plain dictation starts,
// edits eligible fast-path transcripts synchronously, and unloads them when a model route takes
// over or after 300 s unused. Every call ends in an outcome whose status and reason the completion
// records; the edited text is used only when the status is `edited`.
//
// The models are compiled for a runtime this platform does not have: the model layer reports it
// unavailable, the load fails with that reason, and every edit request answers `unavailable`
// ("load_failed:..."), so the rule-based fast path runs. No partial resource folder is shipped:
// a verifier-side failure ("plus_...") would answer `rejected` and skip the rules.

#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "text/TinyEditorModel.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace ploxen {

struct TinyDictationEditOutcome {
    enum class Status { unavailable, identity, edited, rejected };

    Status status = Status::unavailable;
    QString text;
    QString proposedText;
    qint64 latencyMilliseconds = 0;
    int deletedWordCount = 0;
    std::optional<double> confidence;
    QString reason;

    bool didRun() const { return status != Status::unavailable; }
    // The input unchanged, for every outcome in which no edit was made.
    static TinyDictationEditOutcome unchanged(Status status, const QString& input, const QString& reason, qint64 latency = 0);

    friend bool operator==(const TinyDictationEditOutcome&, const TinyDictationEditOutcome&) = default;
};
QString toString(TinyDictationEditOutcome::Status status);
std::optional<TinyDictationEditOutcome::Status> tinyDictationEditStatusFromString(const QString& raw);

// The editor manifest ("runtime_manifest.json").
struct TinyEditorManifest {
    QString schema;
    double confidenceThreshold = 0;
    int maximumTokens = 0;
    QString trainingCheckpointSHA256;
};

// What the runtime needs of the model layer: the two models and the tokenizer, loaded from the
// resource folder with CPU-only execution. An error is its description ("plus_..." for the
// verifier's).
class TinyEditorModelLayer {
public:
    virtual ~TinyEditorModelLayer() = default;
    struct LoadedModels {
        std::shared_ptr<const TinyEditorModel> editor;
        std::shared_ptr<const TinyEditorModel> verifier;
        std::shared_ptr<const TinyEditorTokenizer> tokenizer;
    };
    virtual Result<LoadedModels, QString> load(const QString& folder) = 0;
};

// This platform has no runtime for the compiled models.
class UnavailableTinyEditorModelLayer final : public TinyEditorModelLayer {
public:
    Result<LoadedModels, QString> load(const QString& folder) override;
};

class TinyDictationEditorRuntime {
public:
    struct Resources {
        TinyEditorModelLayer::LoadedModels models;
        TinyEditorManifest manifest;
        double verifierThreshold = 0.95;
    };
    // The inference over loaded resources (the editor's pass and the verifier's judgement); an
    // error is its description. None: the editor's own inference.
    using EditInference = std::function<Result<TinyDictationEditOutcome, QString>(
        const QString& transcript, const Resources& resources, SteadyTime startedAt)>;

    struct Environment {
        Scheduler* scheduler = nullptr;
        // The resource folder ("TinyEditor"); none when the application ships none.
        std::optional<QString> resourceFolder;
        std::shared_ptr<TinyEditorModelLayer> modelLayer;
        EditInference inference;
        // Runs a load off the caller's thread; it hands its result back through the scheduler.
        std::function<void(std::function<void()>)> runInBackground;
    };

    static constexpr Duration kIdleReleaseInterval = std::chrono::seconds(300);

    explicit TinyDictationEditorRuntime(Environment environment);
    ~TinyDictationEditorRuntime();

    void prepareAfterUserInitiatedDictation();
    TinyDictationEditOutcome editIfReady(const QString& transcript);
    void releaseForComplexModelRoute(const QString& reason);

    // The checks of the resource folder, in order; the first failure is the load's error.
    static Result<Resources, QString> loadResources(const std::optional<QString>& folder, TinyEditorModelLayer& layer);
    static std::optional<TinyEditorManifest> validEditorManifest(const QJsonObject& json);
    static bool isValidVerifierManifest(const QJsonObject& json, const TinyEditorManifest& editor);
    static bool isMatchingTokenizer(const QJsonObject& json);

private:
    struct Loading {
        quint64 generation;
    };
    struct Ready {
        quint64 generation;
        std::shared_ptr<const Resources> resources;
    };
    struct Failed {
        quint64 generation;
        QString message;
    };
    using State = std::variant<std::monostate, Loading, Ready, Failed>;

    void finishLoad(quint64 generation, Result<Resources, QString> result);
    void scheduleIdleRelease();

    Environment environment_;
    mutable std::mutex lock_;
    quint64 generation_ = 0;
    State state_;
    SteadyTime lastUsedAt_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
