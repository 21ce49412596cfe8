#pragma once

// The live sentence pipeline: while the user speaks, completed sentences of the live preview that
// stopped changing are cleaned and kept; after the recording, a final transcript that begins with
// the kept sentences is assembled from them plus the rest, with paragraph breaks only, instead of
// a full model rewrite. Also the two light model uses beside it: token-safe formatting (accepted
// only when the words stay exactly the same) and paragraph starts (explicit topic shifts without a
// model). Main thread only; one session at a time.

#include "platform/CancellationToken.h"
#include "platform/Scheduler.h"
#include "records/PolishRequest.h"
#include "text/LocalFormattingModel.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class SentenceStreamPolisher {
public:
    enum class Lifecycle { idle, recording, authorized, assembling };

    struct Assembly {
        QString polishedPrefix;
        QString tail;
        bool breakBeforeTail = false;
        int matchedSentenceCount = 0;
        int totalSentenceCount = 0;

        friend bool operator==(const Assembly&, const Assembly&) = default;
    };

    // 1-based numbers of the sentences that begin a paragraph.
    using ParagraphDecision = std::function<QCoro::Task<QSet<int>>(QStringList sentences, std::optional<LocalLLMModel> model)>;

    struct Dependencies {
        Scheduler* scheduler = nullptr;
        LocalFormattingModel* model = nullptr;
        // The stage-0 clean-up of one sentence (text, developer dictation mode).
        std::function<QString(const QString&, bool)> prepareSentence;
        // Replaces the model's paragraph request when set.
        ParagraphDecision paragraphDecision;
        // Reads an environment variable; the process environment when unset.
        std::function<QString(const char*)> environmentVariable;
    };

    static constexpr int kRequiredStableTicks = 2;
    static constexpr int kMaxUnitsPerSession = 24;
    static constexpr int kModelDeadlineMilliseconds = 4000;

    // The process-wide pipeline over the main scheduler and the text polisher's sentence clean-up.
    static SentenceStreamPolisher& shared();
    explicit SentenceStreamPolisher(Dependencies dependencies);
    ~SentenceStreamPolisher();
    SentenceStreamPolisher(const SentenceStreamPolisher&) = delete;
    SentenceStreamPolisher& operator=(const SentenceStreamPolisher&) = delete;

    // "0" in PLOXEN_SENTENCE_PIPELINE / PLOXEN_SEMANTIC_PARAGRAPHS turns the pipeline / its model
    // paragraph pass and warm-up off; read at every use.
    bool isEnabled() const;
    bool semanticParagraphsEnabled() const;

    void beginSession(const TextPolishingExecutionSnapshot& executionSnapshot);
    void ingest(const QString& previewText);
    // `owner`: the session the calling post-processing belongs to; a call for another session is
    // ignored. No owner never blocks.
    void authorizeModelProcessing(std::optional<QUuid> owner = std::nullopt);
    QCoro::Task<std::optional<Assembly>> assemble(QString finalPreparedText, std::optional<QUuid> owner = std::nullopt,
                                                  CancellationToken token = {});
    void endSession(const QString& reason, std::optional<QUuid> owner = std::nullopt);

    QUuid sessionID() const { return sessionID_; }
    Lifecycle lifecycle() const { return lifecycle_; }
    QStringList units() const { return units_; }

    static QStringList splitSentences(const QString& text);
    static bool beginsWithRepairMarker(const QString& sentence);
    static QString normalizedForMatch(const QString& text);
    static QString joinSentences(const QStringList& sentences, const QSet<int>& paragraphStarts);

    QCoro::Task<std::optional<QString>> tokenSafelyFormattedText(QString text, std::optional<LocalLLMModel> model);
    static std::optional<QString> tokenSafeFormattingCandidate(const QString& input, const QString& candidate);
    QCoro::Task<QString> paragraphedDeterministicText(QString text, std::optional<LocalLLMModel> model);
    QCoro::Task<QSet<int>> requestParagraphStarts(QStringList sentences, std::optional<LocalLLMModel> model);
    static QSet<int> parseParagraphStarts(const QString& reply, int sentenceCount);
    static QSet<int> explicitTopicShiftParagraphStarts(const QStringList& sentences);
    // Sentences with an explicit topic shift start a paragraph; the line breaks the speaker
    // dictated stay.
    static QString explicitTopicShiftParagraphedText(const QString& text);

    static const QString& tokenSafeSystemPrompt();
    static const QString& paragraphSystemPrompt();
    static const QString& warmupText();

private:
    void resetState();
    void promoteStableSentence(const QString& rawSentence);
    bool ownedByOtherSession(const std::optional<QUuid>& owner) const;
    QCoro::Task<void> runParagraphWarmup(CancellationToken token);

    Dependencies dependencies_;
    QUuid sessionID_;
    Lifecycle lifecycle_ = Lifecycle::idle;
    QStringList units_;
    QStringList stableRawSentences_;
    std::optional<QString> pendingCandidate_;
    int pendingCandidateTicks_ = 0;
    CancellationToken warmupToken_;
    TextPolishingExecutionSnapshot executionSnapshot_;
};

}  // namespace ploxen
