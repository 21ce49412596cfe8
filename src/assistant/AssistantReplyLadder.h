#pragma once

// The reply to a conversational chat turn: narrow answers tried in a fixed order, the first that
// answers ending the turn, and only then the on-device model grounded in the account's records.
// In order: the to-do list asked for (the To Do drawer's to-dos, however the question is greeted or
// padded), small talk and conversational continuations (a short warm reply), a pasted text to
// summarise, a summary of the account's stored items, a calculation, the lifetime counters
// (dictated words, time saved), the overviews of the user's local activity ("what topics are in my
// notes"), a follow-up asking to explain an earlier pasted text, the
// questions about notes and reminders, live answers (time, weather, news, prices, the web), plain
// conversation (a fast short reply), and last the model:
// given the thread (id, rolling summary, the recent turns, topic anchor, routing mode), an
// overview of the account's local data, the account's records that bear on the question (cited
// under the answer, at most six) and the question, with the assistant's identity and style rules.
// An answer that looks off topic gets one rewrite and keeps the rewrite only when it no longer
// does. A rung whose operation is not given passes the turn on. When the account changes while a
// rung or the model works, nothing is returned for the old account's question. Main thread.

#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantConversationalReplies.h"
#include "assistant/AssistantGroundedNotesAnswer.h"
#include "assistant/AssistantLifeMemoryOverviewBuilder.h"
#include "assistant/AssistantLocalOverview.h"
#include "assistant/AssistantMemoryStore.h"
#include "assistant/AssistantModelChoice.h"
#include "records/AssistantKnowledgeRecord.h"
#include "platform/Result.h"
#include "records/HistoryEntry.h"
#include "settings/AccountDataScope.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

struct AssistantInferenceTuning {
    bool prefersThinking = false;
    int maxResponseTokens = 700;
    int timeBudgetMs = 16000;
    friend bool operator==(const AssistantInferenceTuning&, const AssistantInferenceTuning&) = default;
};

class AssistantReplyLadder {
public:
    struct Operations {
        // The style line of the prompt (the user's response style).
        std::function<QString()> styleHint;
        // Learned from the user's feedback; empty: the neutral default.
        std::function<QCoro::Task<QString>(AccountDataLease lease)> adaptationHint;
        // The lifetime counters: the settings' word total and history, the account's synced
        // totals; none: the counter questions go to the model.
        struct LifetimeCounts {
            qint64 localTotalWords = 0;
            qint64 syncedTotalWords = 0;
            qint64 syncedCloudWords = 0;
            QList<HistoryEntry> history;
        };
        std::function<LifetimeCounts()> lifetimeCounts;
        // The account's records bearing on the question, best first, at most `limit`; none:
        // nothing is retrieved and the model answers without local context.
        std::function<QList<AssistantKnowledgeRecord>(QString question, int limit, AccountDataLease lease)> retrieve;
        // The connectors' indexed sources, named in the coverage lines.
        std::function<QList<AssistantIndexedSourceSnapshot>()> indexedSources;
        // The last lines of the work log; none or empty: there is none.
        std::function<QString(int maxLines)> worklogTail;
        // The account's notes and reminders, for the questions about them and the to-do list
        // asked for; none: those go to the model.
        std::function<AssistantGroundedNotesAnswer::Inputs()> notesAndReminders;
        // The account's local data as it is now, summarised for the model; none: "none". Read
        // only without `voice`, whose snapshot carries the overview otherwise.
        std::function<AssistantLocalOverview::Inputs()> localOverview;
        // The account's local data for the overview questions ("what topics are in my notes"),
        // with the time and its relative text; none: those questions go on down the ladder.
        struct LifeMemory {
            AssistantLifeMemoryOverviewSnapshot snapshot;
            Date now;
            AssistantLifeMemoryOverviewBuilder::RelativeTime relative;
        };
        std::function<LifeMemory()> lifeMemory;
        // The chat's conversational voice: the context snapshot every reply starts from, the
        // user's preferred name, and the short replies to small talk, continuations ("ok",
        // "long day") and plain conversation. None: those turns reach the model pass, which then
        // reads the thread and the stored name itself. Must outlive the ladder.
        AssistantConversationalReplies* voice = nullptr;
        // A summary of the account's stored items the question asks for ("summarize my notes
        // about the launch"); none when it asks for none.
        std::function<std::optional<AssistantChatTurns::Operations::StoredSummary>(const QString& question)> storedContentSummary;
        // A live answer (time, weather, news, prices, the web); none when the question asks for
        // none or no service could answer it.
        std::function<QCoro::Task<std::optional<AssistantReplyPackage>>(QString question)> utilityReply;
        // The chips a reply with these citations is offered; none: no chips.
        std::function<QList<AssistantActionSuggestion>(const QString& question, const QList<AssistantSourceReference>& sourceRefs)> suggest;
        // The model the user chose, and whether the on-device one is there; none: the on-device
        // model, there. In Cloud mode the model pass is the cloud model's, given the same prompts
        // and the tuning's length and time, and the on-device runtime is not asked only to say
        // that it has no model. While the on-device model the user chose is not there, the pass
        // says so, retrieves nothing and asks no model.
        std::function<AssistantModelChoice()> modelChoice;
        std::function<QCoro::Task<Result<QString, QString>>(QString systemPrompt, QString userPrompt, AssistantInferenceTuning tuning)>
            cloudAnswer;
    };

    AssistantReplyLadder(AssistantMemoryStore& store, AccountDataScope& scope, Operations operations);
    // With no operations: every rung that needs one passes the turn on.
    AssistantReplyLadder(AssistantMemoryStore& store, AccountDataScope& scope);

    // None when the account changed before the model ran.
    QCoro::Task<std::optional<AssistantReplyPackage>> generateReplyPackage(QString input);

    // A short question after the assistant's first answer that points back with a follow-up word
    // ("explain this", "it", "warum"); substring tests, so "it" also matches inside "with".
    static bool isReferentialFollowUpQuery(const QString& lowerCased, const QList<AssistantChatMessage>& messages);
    // The newest earlier user message of more than 17 words, the current question left out when it
    // is the last stored message, a forget request never; trimmed.
    static std::optional<QString> latestUserMessageForReferentialFollowUp(const QList<AssistantChatMessage>& messages, const QString& currentInput);
    static AssistantInferenceTuning inferenceTuning(const QString& question, bool hasRetrievedContext, bool isReferentialFollowUp);
    // True when the reply does not answer the question.
    static bool looksOffTopic(const QString& reply, const QString& userInput, bool statusIntent);
    static QString systemPrompt(const QString& styleHint, const QString& adaptationHint, const std::optional<QString>& userName);
    // `context`: the digest of the retrieved records, else the note that there are none.
    static QString userPrompt(const QString& question, const AssistantUnifiedContextSnapshot& snapshot, const QString& context = kNoRetrievedContext);

    static inline const QString kModelUnavailable =
        QStringLiteral("Ploxen local assistant is unavailable right now. Please check the local model and try again.");
    // The cloud model's failure in Cloud mode, as the fast chat reply says it: no local model to
    // check is named to a user who does not use one.
    static inline const QString kCloudModelUnavailable = QStringLiteral("Sorry, I couldn't process that right now. Try again?");
    static inline const QString kNoRetrievedContext = QStringLiteral("No relevant retrieved context for this question.");
    static inline const QString kEmptyAnswer = QStringLiteral("I could not generate a useful answer yet. Please try again.");

    static inline const QString kNothingToReferTo = QStringLiteral("Sure. What specific text should I refer to?");

private:
    // The summary of the earlier text a follow-up asks to explain; none when it asks for no summary.
    QCoro::Task<std::optional<QString>> referentialFollowUpReplyIfPossible(QString question);
    // `onDevice`: the rewrite may ask the on-device model.
    QCoro::Task<QString> sanitizeReplyIfNeeded(QString reply, QString question, bool statusIntent, bool onDevice);
    AssistantConversationalReplies& voice();
    QList<AssistantActionSuggestion> suggestionsFor(const QString& question, const QString& message,
                                                    const QList<AssistantSourceReference>& sourceRefs) const;

    AssistantMemoryStore& store_;
    AccountDataScope& scope_;
    Operations ops_;
    // The thread and the stored name, read for the model pass when no voice is given.
    AssistantConversationalReplies ownVoice_;
};

}  // namespace ploxen
