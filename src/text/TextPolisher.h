#pragma once

// The dictation clean-up engine. Its deterministic core: the transcript draft (stage 0 rule
// clean-up, stage 0.45 personal corrections, stage 0.5 personal dictionary), the final
// normalisation every finished text passes (with the polisher's seventeen passes bound into the
// pipeline) and the formatting decision. Around it the model roads: the local or cloud model pass
// with its prompt, deadline and backend, and the guards that judge every model answer against the
// deterministic text and fall back to it with a reason code. One process-wide instance; the
// deterministic passes are pure and may run on any thread, the model roads run on the main thread.
//
// Nothing here logs dictated text, corrections or model answers: log lines carry counts, modes,
// codes and timings only.

#include "text/PolishChatCompletionClient.h"
#include "text/LocalModelPolishRuntime.h"
#include "text/ManagedChatCompletionService.h"
#include "platform/CancellationToken.h"
#include "platform/NameTagger.h"
#include "platform/Scheduler.h"
#include "records/PolishRequest.h"
#include "records/RephraseTonality.h"
#include "records/TextCommandError.h"
#include "records/ThoughtAwareDictationResolutionError.h"
#include "records/TranscriptDraft.h"
#include "text/ComposedTextCommandIntent.h"
#include "text/DeterministicTextPipeline.h"
#include "text/PolishPolicyServices.h"
#include "text/RegexReplacementRule.h"
#include "text/SpokenListFormatting.h"
#include "text/TextPolishRouter.h"
#include "text/TextPolishingBackends.h"
#include "text/TextPolishingResults.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QDateTime>
#include <QSslConfiguration>
#include <QString>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace ploxen {

class SentenceStreamPolisher;

class TextPolisher {
public:
    using RegexReplacementRule = ploxen::RegexReplacementRule;

    // One timed stage reported to the latency telemetry. Besides the name and the two times a step
    // may say which route, provider, model and prompt it used, its time limit and its fallback
    // reason; never any dictated text.
    struct DevelopmentStep {
        QString name;
        QDateTime startedAt;
        QDateTime endedAt;
        std::optional<QString> route = std::nullopt;
        std::optional<QString> provider = std::nullopt;
        std::optional<QString> model = std::nullopt;
        std::optional<QString> promptID = std::nullopt;
        std::optional<qint64> promptTokensEstimate = std::nullopt;
        std::optional<qint64> timeoutMs = std::nullopt;
        std::optional<QString> fallbackReason = std::nullopt;
    };
    using DevelopmentStepSink = std::function<void(const std::vector<DevelopmentStep>&)>;
    using ComposedTextCommandDetector = std::function<ComposedTextCommandIntent(const QString&)>;

    // The managed prompt-enhancement cloud route that the short cloud clean-up uses when the user
    // selected no cloud configuration.
    struct CloudTextCompletionResult {
        QString text;
        QString backend;
        QString provider;
        QString model;
        QString route;
    };
    struct PromptEnhanceCompletion {
        QString systemPrompt;
        QString userPrompt;
        double temperature = 0;
        qint64 maxTokens = 0;
        qint64 timeoutMs = 1;
    };
    using PromptEnhanceCloudRoute = std::function<QCoro::Task<Result<CloudTextCompletionResult, PolishFailure>>(
        PromptEnhanceCompletion, CancellationToken)>;

    // What the polisher reaches beyond its own rules. Each unset member stands for an absent
    // neighbour: no model is ready, no cloud client answers, the policies judge on the safe side
    // (`PolishPolicyServices`' own bodies), and deadlines run on the main scheduler.
    struct Services {
        Scheduler* scheduler = nullptr;
        std::shared_ptr<const PolishPolicyServices> policies;
        LocalModelPolishRuntime* localRuntime = nullptr;
        PolishChatCompletionClient* chatClient = nullptr;
        ManagedChatCompletionService* managedChat = nullptr;
        // The HTTP client of the direct own-key backend; the polisher makes one (on the main thread,
        // kept for the process) when none is given.
        QNetworkAccessManager* network = nullptr;
        std::optional<QSslConfiguration> directClientSsl;
        // The live sentence pipeline of the local pass; the process-wide one when unset.
        SentenceStreamPolisher* sentencePipeline = nullptr;
        PromptEnhanceCloudRoute promptEnhanceCloudRoute;
        // The model id a cloud text preset resolves to, for records of a clean-up that got no answer.
        std::function<QString(CloudTextPreset)> resolvedCloudTextModel;
        // The text command runner's rephrase, delivered to replace a selection (whether the warm
        // local model may go first): the runner's clean output, or its error as it raised it.
        // Unset, there is no runner: the runner's own "no lane" failure.
        std::function<QCoro::Task<Result<QString, TextCommandError>>(QString text, RephraseTonality tonality,
                                                                     bool allowWarmLocalFirst, CancellationToken)>
            rephraseRunner;
        // The name tagger of stage 0's name capitalisation; the platform's, which finds no names,
        // when unset.
        std::shared_ptr<const NameTagger> nameTagger;
    };

    static TextPolisher& shared();
    TextPolisher();
    explicit TextPolisher(Services services);
    ~TextPolisher();
    TextPolisher(const TextPolisher&) = delete;
    TextPolisher& operator=(const TextPolisher&) = delete;

    // Set by the application at start-up, before any model road runs.
    void setServices(Services services);

    // The final normalisation with the polisher's passes bound: the one entry through which every
    // finished text, deterministic or from a model, is normalised.
    QString normalizeDictationOutput(const QString& text, bool developerDictationModeEnabled,
                                     bool recordsDevelopmentTelemetry) const;

    // Stage 0 of a transcript: self-corrections, artefacts, spoken symbols, fillers, stutters,
    // vocabulary repairs, numbers, names, the sentence end and the leading capital.
    QString applyDeterministicCleanup(const QString& text, bool allowSelfCorrectionCut,
                                      bool developerDictationModeEnabled) const;
    // Stage 0 of one sentence of the live preview (no self-correction cut).
    QString prepareSentenceForStreamingPipeline(const QString& text, bool developerDictationModeEnabled) const;

    // --- transcript drafts ---
    // Stage 0, stage 0.45 (corrections) and stage 0.5 (dictionary); final text = stage 0.5 result.
    TranscriptDraft prepareTranscriptDraft(const QString& text, const PersonalVocabulary& corrections,
                                           const PersonalVocabulary& dictionary, DictionaryMode dictionaryMode,
                                           bool allowSelfCorrectionCut, bool developerDictationModeEnabled,
                                           bool recordsDevelopmentTelemetry) const;
    // The deterministic plain-dictation road: the draft, normalised, with topic-shift paragraphs.
    TranscriptDraft finalizePlainDictationDraft(const QString& text, const PersonalVocabulary& corrections,
                                                const PersonalVocabulary& dictionary, DictionaryMode dictionaryMode,
                                                bool allowSelfCorrectionCut, bool developerDictationModeEnabled,
                                                bool recordsDevelopmentTelemetry) const;
    QString finalizePlainDictation(const QString& text, const PersonalVocabulary& corrections, const PersonalVocabulary& dictionary,
                                   DictionaryMode dictionaryMode, bool allowSelfCorrectionCut,
                                   bool developerDictationModeEnabled) const;
    // Whole-word, case-insensitive replacements, longest wrong form first; symbol-only wrong forms
    // of at most four characters are skipped.
    static QString applyPersonalCorrections(const QString& text, const PersonalVocabulary& corrections);
    QString applyPersonalDictionary(const QString& text, const PersonalVocabulary& dictionary, DictionaryMode mode) const;

    // --- routing ---
    DictationFormattingDecision decideDictationFormatting(
        const QString& text, bool developerDictationModeEnabled,
        const std::optional<ThoughtAwareDictationAnalysis>& precomputedThoughtAwareAnalysis = std::nullopt) const;
    TextPolishRouter::Environment textPolishRouterEnvironment(bool developerDictationModeEnabled) const;
    // The text a model pass is given: the thought-aware model input when the request carries a
    // thought-aware context, else the text unchanged.
    QString inferenceTextForRequest(const QString& text, const PolishRequest& request) const;

    SpokenListFormatting::Environment makeSpokenListFormattingEnvironment(bool developerDictationModeEnabled) const;
    DeterministicTextPipeline::Environment makeFinalNormalizationEnvironment(bool developerDictationModeEnabled) const;

    // Where development steps go and who detects the transforms a dictation asks for; set by the
    // application at start-up. Unset, steps are dropped and only list commands are recognised.
    void setDevelopmentStepSink(DevelopmentStepSink sink);
    void setComposedTextCommandDetector(ComposedTextCommandDetector detector);
    // Steps reach the sink on the main thread: at once from there, posted from other threads.
    void recordDevelopmentDictationSteps(const std::vector<DevelopmentStep>& steps) const;
    void recordDevelopmentDictationStep(const DevelopmentStep& step) const;

    // --- model roads (main thread) ---
    // Level off, an empty text or preset "raw": the input at every stage. Light: the draft. Medium
    // and heavy: the draft with the model pass's text as final text, or the pass's failure.
    // `textModel`, when given, is set to the model whose answer became the final text (left
    // alone when none did).
    QCoro::Task<Result<TranscriptDraft, PolishFailure>> polishAutoDraft(QString text, PolishRequest request,
                                                                        CancellationToken token = {},
                                                                        std::optional<TextModelRun>* textModel = nullptr);
    QCoro::Task<PolishOutcome> polishAuto(QString text, PolishRequest request, CancellationToken token = {});
    // The one entry of every model clean-up: the bypass decision, then the local pass, one cloud
    // pass or two. No guard of its own; the callers judge the answer.
    // `textModel` as for polishAutoDraft: the model whose answer the outcome is.
    QCoro::Task<PolishOutcome> polishPreparedText(QString text, PolishRequest request, bool allowStructuredLongTextLLM,
                                                  bool allowShortPlainTextLLM, CancellationToken token = {},
                                                  std::optional<TextModelRun>* textModel = nullptr);

    struct LocalPolishArguments {
        QString text;
        ContextPreset preset = ContextPreset::autoPreset;
        PolishLevel level = PolishLevel::medium;
        AppProfile appProfile = AppProfile::none;
        QString customInstructions;
        OutputMode outputMode = OutputMode::rewrite;
        FormatTarget formatTarget = FormatTarget::autoTarget;
        LanguagePolicy languagePolicy = LanguagePolicy::preserveSpokenLanguage;
        QString locale;
        bool dictationPlainTextMode = false;
        bool useLocalFirst = false;
        std::optional<DictationFormattingIntent> dictationFormattingIntent;
        TextPolishingExecutionSnapshot executionSnapshot;
    };
    QCoro::Task<PolishOutcome> polishWithLocalLLM(LocalPolishArguments arguments, CancellationToken token = {},
                                                  std::optional<TextModelRun>* textModel = nullptr);

    struct CloudPolishArguments {
        QString text;
        ContextPreset preset = ContextPreset::autoPreset;
        AppProfile appProfile = AppProfile::none;
        std::optional<QString> customInstructions;
        OutputMode outputMode = OutputMode::rewrite;
        FormatTarget formatTarget = FormatTarget::autoTarget;
        LanguagePolicy languagePolicy = LanguagePolicy::preserveSpokenLanguage;
        QString locale;
        std::optional<DictationFormattingIntent> dictationFormattingIntent;
        QList<CloudTextChatConfiguration> cloudConfigurations;
    };
    // One cloud pass tried per configuration in order; every attempt gets `deadline` afresh. A
    // cancelled token ends the pass: the text is never sent to the next configuration after it.
    QCoro::Task<PolishOutcome> polishCloudSinglePass(CloudPolishArguments arguments,
                                                     TextPolishingDeadline deadline = TextPolishingDeadline::interactive(),
                                                     CancellationToken token = {}, std::optional<TextModelRun>* textModel = nullptr);
    // The general cloud polish with the caller's deadline (the level takes no part).
    QCoro::Task<PolishOutcome> polish(CloudPolishArguments arguments, PolishLevel level,
                                      TextPolishingDeadline deadline = TextPolishingDeadline::interactive(),
                                      CancellationToken token = {});

    // A text in the given tonality through the text command runner; an empty text comes back at
    // once. The answer is cleaned; the runner's failure is logged (without the text) and returned
    // unchanged. An answer that cleans to nothing is a failure, never an empty replacement for
    // the user's text; a cancelled rephrase hands back no answer.
    QCoro::Task<Result<QString, TextCommandError>> rephrase(QString text, RephraseTonality tonality, bool useLocalLLM = true,
                                                            CancellationToken token = {});
    // Whether a long dictation takes the structured smart road: a structured decision of medium or
    // high confidence.
    bool shouldRouteLongDictationThroughSmartLLM(const QString& text, bool developerDictationModeEnabled) const;
    QString repairEnumeratedDictationFraming(const QString& input, const QString& output, bool developerDictationModeEnabled) const;
    static PolishBackendPreference resolveSmartDictationBackendPreference(PolishBackendPreference basePreference,
                                                                          bool isLongStructuredText);
    // The own-key chat-completions address of a base address; an unusable base is the polisher's
    // invalid configuration, whatever the endpoint rule said.
    static Result<QUrl, PolishError> cloudTextChatCompletionsURL(const QString& baseURL, bool allowInsecureLoopbackHTTP);

    // --- prompts and answers ---
    struct CloudPolishPrompt {
        ContextPreset effective;
        QString prompt;
    };
    CloudPolishPrompt prepareCloudPolishPrompt(const QString& text, ContextPreset preset, AppProfile appProfile, OutputMode outputMode,
                                               FormatTarget formatTarget, LanguagePolicy languagePolicy, const QString& locale,
                                               const std::optional<DictationFormattingIntent>& intent) const;
    QString buildSystemPrompt(ContextPreset preset, AppProfile appProfile, OutputMode outputMode, FormatTarget formatTarget,
                              LanguagePolicy languagePolicy, const QString& locale,
                              const std::optional<DictationFormattingIntent>& intent,
                              const std::optional<DictationContextProfile>& contextProfile) const;
    // The contextual compact form for a given profile; without an intent it ends before the
    // format-mode lines. Logs nothing.
    static QString contextualDictationSystemPrompt(const DictationContextProfile& profile,
                                                   const std::optional<DictationFormattingIntent>& intent, OutputMode outputMode,
                                                   FormatTarget formatTarget, LanguagePolicy languagePolicy, const QString& locale);
    // Removes end tokens, one answer preamble, commentary spans at line starts, a German suggestion
    // intro and quotes around the whole answer. The answer's first sentence stays when it is a
    // sentence the speaker dictated (`dictatedText`): a greeting or preamble the speaker said is
    // not the model's.
    static QString cleanLLMResponse(const QString& response, const QString& dictatedText = {});
    static bool isLikelyTruncatedDictationOutput(const QString& input, const QString& output);

    // --- guards of model answers (each returns nothing to accept, else a snake_case reason) ---
    std::optional<QString> thoughtAwareSafetyFallbackReason(const QString& input, const std::optional<QString>& validationInput,
                                                            const QString& output, const PersonalVocabulary& dictionary,
                                                            const QStringList& groundedNameCandidates,
                                                            const std::optional<ThoughtAwareModelContext>& modelContext) const;
    std::optional<QString> cloudCleanupSafetyFallbackReason(const QString& primaryOriginal, const QString& deterministicText,
                                                            const QString& candidate,
                                                            const std::optional<QString>& rawTextForComparison) const;
    static bool looksLikeLanguageFlip(const QString& input, const QString& output);
    static QStringList extractCriticalFacts(const QString& text);
    static QStringList missingCriticalFacts(const QString& input, const QString& output);
    static QStringList normalizedLexicalTokens(const QString& text);
    static QStringList introducedCapitalizedTokens(const QString& input, const QString& output,
                                                   const QStringList& allowedCandidates);
    static QStringList introducedNameRecallLexicalTokens(const QString& input, const QString& output);
    static QStringList significantDictationKeywords(const QString& text);
    static bool outputPreservesIntroIntent(const QString& output, const QString& intro);
    static bool shouldUseDeterministicRepairFallback(const QString& original, const QString& deterministic,
                                                     const QString& candidate);
    static bool looksLikeMissingInputResponse(const QString& text);
    static QSet<QString> normalizedClockFacts(const QString& text);
    static QSet<QString> protectedProperNounFacts(const QString& text);

    // The egress guard of plain dictation: the candidate in final form, or the deterministic text
    // with the reason. Without a precomputed draft it builds the deterministic draft itself.
    struct PlainOutputGuardInput {
        QString rawText;
        QString candidate;
        PersonalVocabulary corrections;
        PersonalVocabulary dictionary;
        DictionaryMode dictionaryMode = DictionaryMode::preserveAndNearMiss;
        bool allowSelfCorrectionCut = false;
        std::optional<DictationFormattingIntent> transformationIntent;
        QStringList groundedNameCandidates;
        bool developerDictationModeEnabled = false;
        std::optional<TranscriptDraft> precomputedDeterministicDraft;
    };
    PlainDictationOutputGuardResult guardPlainDictationFinalOutput(const PlainOutputGuardInput& input) const;

    // --- deterministic fallbacks ---
    static bool shouldUseInstantDeterministicRepairLane(const QString& original, const QString& deterministic,
                                                        DictationCleanupTrigger trigger, int wordCount);
    static bool isUsableDeterministicRepairText(const QString& text, const QString& original);
    QString fallbackStructuredDictationOutput(const QString& text, const DictationFormattingDecision& decision,
                                              bool developerDictationModeEnabled) const;
    QString deterministicRepairDictationText(const QString& text, bool developerDictationModeEnabled) const;
    // Spoken symbols and formatting commands only: no clean-up, no capitals, no final mark.
    static QString applySpokenFormattingCommandsOnly(const QString& text);

    // --- the three finalisers of dictation ---
    // Structured or thought-aware dictation; fails only with an unsafe thought-aware result.
    QCoro::Task<Result<TranscriptDraft, ThoughtAwareDictationResolutionError>> finalizeSmartDictationDraft(
        QString text, PolishRequest request, bool allowSelfCorrectionCut, std::optional<DictationFormattingDecision> decision,
        CancellationToken token = {}, std::optional<TextModelRun>* textModel = nullptr);
    QCoro::Task<Result<QString, ThoughtAwareDictationResolutionError>> finalizeSmartDictation(
        QString text, PolishRequest request, bool allowSelfCorrectionCut, std::optional<DictationFormattingDecision> decision,
        CancellationToken token = {});
    std::optional<QString> deterministicThoughtAwareProjectionIfFullyResolved(
        const QString& text, const PolishRequest& request, bool allowSelfCorrectionCut,
        const std::optional<DictationFormattingDecision>& decision) const;
    // Long, long-running or self-corrected plain dictation; never fails.
    QCoro::Task<LongDictationCleanupResult> finalizeLongPlainDictation(QString text, PolishRequest request,
                                                                       double recordingDurationSeconds,
                                                                       DictationCleanupTrigger trigger,
                                                                       std::optional<double> timeoutSeconds,
                                                                       bool cloudConfigurationAvailable,
                                                                       bool allowSelfCorrectionCut, CancellationToken token = {});
    struct CloudCleanupExecutionContext {
        CloudTextPreset cloudTextPreset = CloudTextPreset::groqGPTOSS120B;
        CloudDictationCleanupInputLane inputLane = CloudDictationCleanupInputLane::current;
        bool shouldAttachCursorContext = false;
        QList<CloudTextChatConfiguration> selectedCloudConfigurations;
        std::optional<CursorContextSnapshot> cursorContext;
    };
    // The fast cloud clean-up of a plain dictation; never fails.
    QCoro::Task<LongDictationCleanupResult> finalizeShortCloudPlainDictation(QString text, PolishRequest request,
                                                                             std::optional<double> recordingDurationSeconds,
                                                                             std::optional<double> timeoutSeconds,
                                                                             bool allowSelfCorrectionCut,
                                                                             CloudCleanupExecutionContext executionContext,
                                                                             CancellationToken token = {});
    // The request of a long clean-up derived from the caller's.
    static PolishRequest buildLongPlainDictationCleanupRequest(const PolishRequest& request);
    // Races `operation` with a limit in seconds (at least 1 ms); a timeout becomes
    // `LongDictationCleanupTimeoutError`.
    template <typename T>
    QCoro::Task<Result<T, PolishFailure>> withTimeout(double seconds,
                                                      std::function<QCoro::Task<Result<T, PolishFailure>>(CancellationToken)> operation,
                                                      CancellationToken token = {});

    // --- passes of the final normalisation and of stage 0 ---
    static QString applyLastChanceRepairFragments(const QString& text);
    static QString applyQuibboStyleDictationRepairs(const QString& text);
    static QString repairGluedSentencePunctuation(const QString& text);
    static QString repairEmailLocalPartSymbols(const QString& text);
    static QString normalizeNaturalDictationPhrasing(const QString& text, bool textHeldCorrectionMarker);
    static QString applyLiteralPunctuationCues(const QString& text);
    static QString applyProtectedDictationTerms(const QString& text);
    static QString collapseDoubledQuotes(const QString& text);
    static QString applyGermanConversationalCommas(const QString& text);
    static QString repairGermanNeedEnumeration(const QString& text);
    static QString repairSectionStructuredDictationArtifacts(const QString& text);
    static QString applyDirectGermanDenRepair(const QString& text);
    static QString convertSpokenSymbols(const QString& text);

    static QString ensureTerminalSentencePunctuation(const QString& text);
    static QString ensureTerminalSentencePunctuationInLine(const QString& line);
    static bool looksLikeQuestionLine(const QString& line);
    static bool looksLikeExclamationLine(const QString& line, const QStringList& words);
    static QString capitalizeLeadingNaturalSentenceIfNeeded(const QString& text);
    static QString normalizeWhitespacePreservingLayout(const QString& text);
    static QString maybeApplyDeveloperModeTerminalSentencePunctuation(const QString& text);
    static bool looksLikeNaturalLanguageDeveloperDictation(const QString& line);
    static std::optional<QString> lastNonEmptyLine(const QString& text);
    static bool looksLikeGermanWorkDictation(const QString& text);

    // The marker pattern text of the last-chance repairs (every marker of every language).
    static const QString& lastChanceMarkerPattern();

    // The clean-up policies the polisher judges with (their safe defaults when none were given);
    // completion asks them the same questions before it plans a route.
    std::shared_ptr<const PolishPolicyServices> policies() const;

private:
    struct Backends;

    Services servicesSnapshot() const;
    Scheduler& scheduler() const;
    std::shared_ptr<const NameTagger> nameTagger() const;
    // The two cloud backends held for the process, made on first use on the main thread.
    Backends& backends();
    CloudTextPolishingBackend& cloudBackendFor(const CloudTextChatConfiguration& configuration,
                                               std::unique_ptr<CloudTextPolishingBackend>& managedHolder);
    QCoro::Task<PolishOutcome> localCloudFallback(LocalPolishArguments arguments, PolishFailure localFailure,
                                                  CancellationToken token, std::optional<TextModelRun>* textModel);
    // `model` wrote `modelAnswer`; it is reported through `textModel` unless the pass falls back
    // to the given text.
    QCoro::Task<PolishOutcome> finishLocalPass(QString modelAnswer, LocalPolishArguments arguments,
                                               std::optional<TextModelRun> model = std::nullopt,
                                               std::optional<TextModelRun>* textModel = nullptr);
    QCoro::Task<Result<CloudTextCompletionResult, PolishFailure>> shortCloudCompletion(
        QList<CloudTextChatConfiguration> configurations, QList<QMap<QString, QString>> messages, QString systemPrompt,
        QString userPayload, bool attachesCursorContext, qint64 maxTokens, qint64 timeoutMs, CancellationToken token);
    QString renderedFinalText(const QString& text, bool developerDictationModeEnabled, bool recorded) const;

    mutable std::mutex mutex_;
    DevelopmentStepSink developmentStepSink_;
    ComposedTextCommandDetector composedTextCommandDetector_;
    Services services_;
    std::shared_ptr<const PolishPolicyServices> defaultPolicies_;
    std::unique_ptr<Backends> backends_;
};

template <typename T>
QCoro::Task<Result<T, PolishFailure>> TextPolisher::withTimeout(
    double seconds, std::function<QCoro::Task<Result<T, PolishFailure>>(CancellationToken)> operation, CancellationToken token)
{
    const double bounded = std::max(seconds, 0.001);
    const TextPolishingDeadline deadline(static_cast<qint64>(bounded * 1000.0));
    auto result = co_await TextPolishingDeadlineExecutor::run<T, PolishFailure>(scheduler(), deadline, {}, std::move(operation),
                                                                                std::move(token));
    if (!result.ok()) {
        if (const auto* backend = std::get_if<TextPolishingBackendError>(&result.error());
            backend && backend->kind == TextPolishingBackendError::Kind::timeout)
            co_return Result<T, PolishFailure>(failure(PolishFailure(LongDictationCleanupTimeoutError{})));
    }
    co_return result;
}

}  // namespace ploxen
