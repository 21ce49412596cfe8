#pragma once

// The reply to a conversational chat turn. Of the narrow rungs of the ladder, a pasted text to
// summarise gets its summary, and the calculation and the lifetime counters (dictated words, time
// saved) answer without a model; small talk, stored-content summaries, overviews, follow-ups, notes and reminders and the utility answers are not in this
// build yet, so every other question reaches the last rung: the on-device model, given the thread
// (id, rolling summary, the recent turns, topic anchor, routing mode) and the question, with the
// assistant's identity and style rules. An answer that looks off topic gets one rewrite and keeps
// the rewrite only when it no longer does. Main thread.

#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantMemoryStore.h"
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
    };

    AssistantReplyLadder(AssistantMemoryStore& store, AccountDataScope& scope, Operations operations = {});

    // None when the account changed before the model ran.
    QCoro::Task<std::optional<AssistantReplyPackage>> generateReplyPackage(QString input);

    static AssistantInferenceTuning inferenceTuning(const QString& question, bool hasRetrievedContext, bool isReferentialFollowUp);
    // True when the reply does not answer the question.
    static bool looksOffTopic(const QString& reply, const QString& userInput, bool statusIntent);
    // The latest `maxTurns` messages as "User: …" / "Tuskel: …" lines, the current question left
    // out when it is the last; "none" when nothing remains.
    static QString recentConversation(const QList<AssistantChatMessage>& messages, const QString& currentInput, int maxTurns);
    QString systemPrompt(const QString& styleHint, const QString& adaptationHint) const;
    QString userPrompt(const QString& question) const;

    static inline const QString kModelUnavailable =
        QStringLiteral("Tuskel local assistant is unavailable right now. Please check the local model and try again.");
    static inline const QString kEmptyAnswer = QStringLiteral("I could not generate a useful answer yet. Please try again.");

private:
    QCoro::Task<QString> sanitizeReplyIfNeeded(QString reply, QString question, bool statusIntent);

    AssistantMemoryStore& store_;
    AccountDataScope& scope_;
    Operations ops_;
};

}  // namespace ploxen
