#pragma once

// The one writer of summary documents: research summaries, selection summaries and how-to guides.
// Each job asks a cloud model first and builds its document by fixed rules when the model cannot
// be used, fails or answers nothing, so a caller almost always gets a document. Model Markdown
// passes one normaliser. A job captures the account lease when it starts and drops its result,
// with a cancellation, when the account has changed by the time the model answered.

#include "research/ResearchError.h"
#include "research/ResearchRecords.h"
#include "research/ResearchSummaryDocument.h"
#include "research/ScreenSummaryMode.h"
#include "records/AssistantKnowledgeRecord.h"
#include "input/capture/CapturedWindowScreenshot.h"
#include "llm/ProxyClientRecords.h"
#include "settings/AccountDataScope.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ploxen {

enum class ResearchSummaryError { httpError, missingAPIKey, invalidResponse, emptyInput };
QString description(ResearchSummaryError error, int httpStatus = 0);

// The five keys a model's how-to guide must carry.
struct HowToGuidePayload {
    QString title;
    QString prep;
    QStringList steps;
    QStringList pitfalls;
    QStringList sourceNotes;

    friend bool operator==(const HowToGuidePayload&, const HowToGuidePayload&) = default;
};

class ResearchSummaryService {
public:
    // One chat completion as the summary jobs ask for it.
    struct ChatRequest {
        QString model;
        QString system;
        QString user;
        double temperature = 0.2;
        int maxTokens = 0;
        int timeoutMs = 0;
        int continuations = 0;
    };
    // One guide prompt for the text command runner (JSON mode, passthrough, no continuation; its
    // output must hold "{" and "}").
    struct HowToPrompt {
        QString system;
        QString user;
        int maxTokens = 0;
    };
    // A model's text, or the description of why there is none.
    using Reply = Result<QString, QString>;
    // One vision request through the managed backend's chat route: the response body, or a short
    // description of the failure fit for the user.
    struct VisionRequest {
        QString model;
        QList<QJsonObject> messages;
        double temperature = 0.1;
        int maxTokens = 0;
        int timeoutMs = 0;
    };
    using VisionReply = Result<QByteArray, QString>;

    struct Operations {
        AccountDataScope* accountScope = nullptr;
        std::function<QCoro::Task<Reply>(ChatRequest)> chat;
        std::function<QCoro::Task<Reply>(HowToPrompt)> runHowToPrompt;
        // Whether the managed backend can be used now (credentials restored or refreshed).
        std::function<QCoro::Task<bool>()> managedReady;
        std::function<QCoro::Task<VisionReply>(VisionRequest)> visionChat;
        QString visionModel = QStringLiteral("gpt-5.4-mini");
        // The managed backend's screen analysis, and whether it holds managed credentials now.
        std::function<QCoro::Task<Result<DeepScreenAnalysisResponsePayload, QString>>(DeepScreenAnalysisRequestPayload)> deepScreenAnalysis;
        std::function<bool()> hasManagedCredentials;
        // Whether an assistant report asks the model when its caller leaves it open.
        bool assistantReportPrefersNetwork = true;
    };

    static inline const QString model = QStringLiteral("openai/gpt-oss-120b");
    static inline const QStringList howToModelCandidates{QStringLiteral("openai/gpt-oss-120b"), QStringLiteral("llama-3.3-70b-versatile")};

    explicit ResearchSummaryService(Operations operations);
    // The process's service over the chat client; its guide runner is the one installed by the
    // application (none: guides come from the fixed rules).
    static ResearchSummaryService& shared();
    static void installHowToRunner(std::function<QCoro::Task<Reply>(HowToPrompt)> runner);

    ResearchTask<ResearchSummaryDocument> summarize(QString topic, QList<PaperResult> results) const;
    ResearchTask<ResearchSummaryDocument> summarizeSelection(QString text, std::optional<QString> languageHint, bool preferNetwork) const;
    // A model's guide, grounded on the sources worth following or written from the topic alone;
    // when every attempt fails, a guide from those sources, or the formatter's guide when there is
    // no topic or no usable source. Never fails.
    QCoro::Task<HowToGuide> buildHowToGuide(QString topic, QList<PaperResult> results) const;

    // The assistant's answer and the research sources it cited as a report draft ("Report Draft: "
    // and the topic); fails for a blank topic or no research source, and with a cancellation.
    ResearchTask<ResearchSummaryDocument> createAssistantReport(QString topic, QString answer, QList<AssistantSourceReference> sourceRefs,
                                                                std::optional<bool> preferNetwork = std::nullopt) const;
    static ResearchSummaryDocument deterministicAssistantReport(const QString& topic, const QString& answer,
                                                                const QList<AssistantSourceReference>& researchReferences);
    static QString assistantReportUserMessage(const QString& topic, const QString& answer,
                                              const QList<AssistantSourceReference>& researchReferences);
    // The address a cited source links to: its reference, else the first link in its snippet.
    static std::optional<QString> researchURLString(const AssistantSourceReference& reference);

    // A window's picture summarised by a vision model: always the same four-part layout; a failed
    // request is an error (there is no fixed-rule picture summary). `structure` and `detailLevel`
    // are the raw values ("automatic", "bullets", ... / "automatic", "concise", "detailed").
    ResearchTask<ResearchSummaryDocument> summarizeWindowScreenshot(CapturedWindowScreenshot screenshot, std::optional<QString> languageHint,
                                                                    ScreenSummaryMode mode, QString structure, QString detailLevel,
                                                                    std::optional<QString> userRequest) const;
    static QList<QJsonObject> windowScreenshotSummaryMessages(const CapturedWindowScreenshot& screenshot, const std::optional<QString>& languageHint,
                                                              ScreenSummaryMode mode, const QString& structure, const QString& detailLevel,
                                                              const std::optional<QString>& userRequest);
    static bool requestExplicitlyAsksForUIDescription(const std::optional<QString>& request);
    static Result<QString, ResearchSummaryError> decodeOpenAIChatText(const QByteArray& body);
    static QString normalizedVisionScreenSummaryBody(const QString& reply, const QString& fallbackContext);

    // Captured screen text as a summary document: the managed deep analysis when it applies (its
    // failure shown as such), else the fixed rules over the captured lines. Fails only with a
    // cancellation.
    ResearchTask<ResearchSummaryDocument> summarizeScreenText(QString text, std::optional<QString> languageHint, ScreenSummaryMode mode,
                                                              QString structure, QString detailLevel,
                                                              std::optional<CapturedTextSnapshot> captureMetadata) const;
    // The short paragraph a saved screen capture keeps: a model's one or two sentences, else the
    // fixed rules' (never an error for the model). Fails for a blank text, and with a cancellation.
    ResearchTask<QString> summarizeScreenSnippet(QString text, std::optional<QString> languageHint, ScreenSummaryMode mode,
                                                 std::optional<CapturedTextSnapshot> captureMetadata) const;
    // A model's paragraph cleaned to plain sentences (two when `brief`, else four); none when
    // nothing is left or it only names categories of content.
    static std::optional<QString> normalizedScreenSummaryParagraph(const QString& reply, const QString& languageHint, bool brief);
    static bool looksLikeAbstractScreenTaxonomy(const QString& text);
    static bool shouldUseManagedDeepScreenAnalysis(const QString& text, const std::optional<CapturedTextSnapshot>& captureMetadata,
                                                   bool hasManagedCredentials);
    static DeepScreenAnalysisRequestPayload deepScreenAnalysisRequest(const QString& text, const std::optional<QString>& languageHint,
                                                                      ScreenSummaryMode mode, const QString& structure, const QString& detailLevel,
                                                                      const std::optional<CapturedTextSnapshot>& captureMetadata);
    static ResearchSummaryDocument makeDeepScreenAnalysisDocument(const DeepScreenAnalysisResponsePayload& response, ScreenSummaryMode mode,
                                                                  const QString& structure, const QString& detailLevel,
                                                                  const std::optional<CapturedTextSnapshot>& captureMetadata);
    static ResearchSummaryDocument managedDeepScreenAnalysisFailureDocument(ScreenSummaryMode mode, const QString& structure,
                                                                            const QString& detailLevel,
                                                                            const std::optional<CapturedTextSnapshot>& captureMetadata,
                                                                            const QString& errorDescription);
    static ResearchSummaryDocument incompleteScreenCaptureDocument(ScreenSummaryMode mode, const QString& structure, const QString& detailLevel,
                                                                   const std::optional<CapturedTextSnapshot>& captureMetadata,
                                                                   const std::optional<QString>& failureMessage);
    static ResearchSummaryDocument deterministicScreenSummaryDocument(const QString& text, const QString& languageHint, ScreenSummaryMode mode,
                                                                      const std::optional<CapturedTextSnapshot>& captureMetadata,
                                                                      const QString& structure, const QString& detailLevel);
    static QString preferredScreenSummaryTitle(ScreenSummaryMode mode, const std::optional<CapturedTextSnapshot>& captureMetadata);
    static QStringList extractConcreteScreenDetails(const QStringList& lines);
    static QString clippedScreenDetail(const QString& text, int limit);

    static bool isUsableSummarySource(const PaperResult& result);
    static QString normalizedMarkdownForSummary(const QString& markdown);
    static ResearchSummaryDocument deterministicSummary(const QString& topic, const QList<PaperResult>& results);
    static ResearchSummaryDocument deterministicSelectionSummary(const QString& text);
    static QString summaryUserMessage(const QString& topic, const QList<PaperResult>& results);

    // How-to guides.
    static Result<HowToGuidePayload, ResearchSummaryError> decodeHowToGuidePayload(const QString& output);
    static HowToGuide mapHowToGuidePayload(const HowToGuidePayload& payload, const QString& topic, const QList<PaperResult>& fallbackResults);
    static bool looksLikeGenericChecklist(const QStringList& steps, const QString& topic);
    static HowToGuide groundedFallbackHowToGuide(const QString& topic, const QList<PaperResult>& results);
    static QList<HowToStep> localizedFallbackHowToSteps(const QString& topic);
    static QString cleanEntityNoise(const QString& text);
    static int scoreHowToSource(const PaperResult& result, const QString& topic);
    static bool isUsefulHowToSource(const PaperResult& result);
    static QList<PaperResult> selectHowToSources(const QList<PaperResult>& results, const QString& topic);
    static QString groundedHowToUserPrompt(const QString& topic, const QList<PaperResult>& selected);

private:
    QCoro::Task<std::optional<HowToGuidePayload>> askForGuide(QString system, QString user, int maxTokens, QString logPrefix) const;

    Operations operations_;
};

}  // namespace ploxen
