#pragma once

// Turns a finished meeting's transcript into a structured summary, and the key points derived
// from it, down a ladder: the on-device model with a refine pass while the user chose it, else
// the primary cloud model and the smaller fallback model; then a ranked extractive summary that
// needs no cloud (with the on-device model chosen, the transcript never goes to the cloud). A
// model answer is taken only when it passes the quality gate; every failure is logged and moves
// to the next rung, so a non-empty transcript always yields a document. Every model call has a
// deadline and a cancelled token stops the climb between rungs. Logs name rungs and failures,
// never text.

#include "records/MeetingKeyPointsDocument.h"
#include "records/MeetingSummaryDocument.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"

#include <QString>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class GroqChatClient;
class LocalLLMProcessor;
class SettingsStore;

struct MeetingPostProcessingError {
    enum class Kind { unavailable, invalidResponse, emptyTranscript, cancelled };
    Kind kind = Kind::invalidResponse;
    QString message;  // the text of `unavailable`
    QString description() const;
    static MeetingPostProcessingError unavailable(QString message) { return {Kind::unavailable, std::move(message)}; }
    friend bool operator==(const MeetingPostProcessingError&, const MeetingPostProcessingError&) = default;
};

// How long one model call of the ladder may take before its rung counts as failed.
struct MeetingPostProcessorLimits {
    Duration localModel = std::chrono::seconds(180);
    Duration cloud = std::chrono::seconds(30);
};

class MeetingPostProcessor {
public:
    // Why the managed cloud cannot answer now, as the chat client names it.
    enum class ManagedReadiness { ok, missingByokAndProxy, proxyAuthExpired, managedCloudUnavailable, signInRequired };

    struct Operations {
        // The user chose the on-device model: the ladder asks it and never the cloud.
        std::function<bool()> useLocalLLM;
        std::function<bool()> useOwnApiKey;
        // An own key the chat client would really send for these models.
        std::function<bool()> hasUsableOwnKey;
        // The on-device model: text, system prompt and whether this is the overview synthesis
        // (the "summarize" task) rather than a summary run (the "complex" task), thinking mode.
        std::function<QCoro::Task<Result<QString, QString>>(QString text, QString systemPrompt, bool summarizeTask,
                                                            CancellationToken token)>
            localModel;
        // One JSON-mode chat completion (temperature 0.18, 2200 tokens, 22000 ms): the reply text
        // or the error's message.
        std::function<QCoro::Task<Result<QString, QString>>(QString model, QString systemMessage, QString userMessage,
                                                            CancellationToken token)>
            cloud;
        std::function<QCoro::Task<ManagedReadiness>()> managedReadiness;
        static Operations over(SettingsStore& settings, LocalLLMProcessor& models, GroqChatClient& chat);
    };

    static const QString primaryModel;   // "llama-3.3-70b-versatile"
    static const QString fallbackModel;  // "llama-3.1-8b-instant"

    using Limits = MeetingPostProcessorLimits;
    MeetingPostProcessor(Operations operations, Scheduler& scheduler, Limits limits = Limits());

    QCoro::Task<Result<MeetingSummaryDocument, MeetingPostProcessingError>> generateSummaryDocument(QString transcript, QString languageHint,
                                                                                                     QString suggestedTitle,
                                                                                                     CancellationToken token = {});
    QCoro::Task<Result<MeetingKeyPointsDocument, MeetingPostProcessingError>> extractKeyPointsDocument(QString transcript,
                                                                                                        QString languageHint,
                                                                                                        QString suggestedTitle,
                                                                                                        CancellationToken token = {});
    // The last rung alone: ranked transcript sentences and a two-sentence overview.
    QCoro::Task<MeetingSummaryDocument> rankedExtractiveFallbackSummary(QString transcript, QString suggestedTitle,
                                                                        std::optional<QString> contextLine, CancellationToken token = {});

    // Pure steps, named for their tests.
    static QString normalizedMeetingTranscript(const QString& transcript);
    static QString summarySystemPrompt(const QString& languageHint);
    static QString summaryUserPrompt(const QString& suggestedTitle, const QString& transcript);
    static QString refineSystemPrompt(const QString& languageHint);
    static std::optional<QString> extractJSONObject(const QString& reply);
    static bool isHighQuality(const MeetingSummaryDocument& document);
    static QString fallbackContextLine(const QString& transcript);
    // A reply read into a document: title and context line filled in, fallback citations added.
    static Result<MeetingSummaryDocument, MeetingPostProcessingError> documentFromReply(const QString& reply, const QString& transcript,
                                                                                        const QString& suggestedTitle);
    static int sentenceScore(const QString& sentence);

private:
    QCoro::Task<Result<QString, QString>> local(QString text, QString systemPrompt, bool summarizeTask, CancellationToken token);
    QCoro::Task<std::optional<MeetingPostProcessingError>> ensureMeetingCloudReadyIfNeeded();
    std::optional<MeetingPostProcessingError> mapMeetingAvailabilityError(const QString& message) const;
    QCoro::Task<QString> conciseOverviewFromFallbackSentences(QStringList sentences, CancellationToken token);

    Operations operations_;
    Scheduler& scheduler_;
    Limits limits_;
};

}  // namespace ploxen
