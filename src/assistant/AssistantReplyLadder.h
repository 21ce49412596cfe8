#pragma once

// The reply to a conversational chat turn. The narrow rungs of the ladder (small talk, summaries,
// arithmetic, counters, overviews, follow-ups, notes and reminders, utility answers) are not in
// this build yet, so every question reaches the last rung: the on-device model, given the thread
// (id, rolling summary, the recent turns, topic anchor, routing mode) and the question, with the
// assistant's identity and style rules. An answer that looks off topic gets one rewrite and keeps
// the rewrite only when it no longer does. Main thread.

#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantMemoryStore.h"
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
