#pragma once

// The two assistant entries the completion driver hands an AI command to when routing ends with a
// general assistant request (rewrite, answer, generate) or with the universal fallback. Each entry
// returns at once: it freezes what the answer must later be checked against (the account; for the
// universal fallback also the AI interaction's token and cancel epoch) and starts a task that runs
// the request and delivers or presents the answer. A later AI command or an account switch makes
// that answer stale, and the task drops it.
//
// The assistant's request runners come through Operations. Where the assistant is not built they
// fail, and the task ends the cycle completed without injection, not successful, with
// "I couldn't finish that yet. Try again.". Main thread only; each task keeps its own copy of the
// operations.
//
// The words said are in history already; an answer, once there is one, makes that entry read
// "Answer: " and the words, as every other answer's entry does, and its trace name what wrote the
// answer (the model its request named, or the fixed text's source). A failure leaves the words.

#include "dictation/DictationCycle.h"
#include "dictation/completion/GeneralAssistantRequestIntent.h"
#include "settings/AccountDataScope.h"
#include "platform/Result.h"
#include "records/TextModelRun.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>

namespace ploxen {

class GeneralAssistantFallback {
public:
    // An answer's text and what wrote it; none where the road does not know.
    struct Answered {
        QString text;
        std::optional<TextAuthor> author = std::nullopt;
        friend bool operator==(const Answered&, const Answered&) = default;
    };
    // The answer, or a short code saying why there is none.
    using Answer = Result<Answered, QString>;

    // Every member must be set; all are called on the main thread.
    struct Operations {
        std::function<AccountDataLease()> currentAccount;
        std::function<bool(const AccountDataLease& lease)> isAccountCurrent;
        std::function<std::optional<QUuid>()> aiInteractionToken;
        std::function<std::uint64_t()> aiResearchCancelEpoch;
        // The AI interaction of `token` and `epoch` is still the running one.
        std::function<bool(const std::optional<QUuid>& token, std::uint64_t epoch)> isCurrentAICommandCycle;
        std::function<void(const QString& text, const QString& phase)> presentStatus;
        std::function<QCoro::Task<Answer>(GeneralAssistantRequestIntent intent, QString rawPrompt,
                                          std::optional<QString> languageHint)>
            runGeneralAssistantRequest;
        std::function<QCoro::Task<Answer>(QString rawPrompt, QString query)> runUniversalRequest;
        // Delivers an answer as text where the user works; the delivery ends the cycle.
        std::function<void(const QString& answer, const DictationCycleID& cycle)> deliverAnswer;
        // Shows an answer as a document under `topic`; ends the cycle.
        std::function<void(const QString& topic, const QString& answer, const DictationCycleID& cycle)> presentAnswer;
        // The same topic was presented a moment ago: the answer is not shown again.
        std::function<bool(const QString& topic)> isDuplicatePresentation;
        // Ends the cycle completed without injection and shows the message; whether it ended it.
        std::function<bool(bool success, const std::optional<QString>& message, const DictationCycleID& cycle)>
            completeWithoutInjection;
        // The text of the history entry `id` becomes `text`.
        std::function<void(const QUuid& id, const QString& text)> updateHistoryText;
        // The trace of the history entry `id` names `author` as what wrote its answer.
        std::function<void(const QUuid& id, const TextAuthor& author)> recordAnswerAuthor;
    };

    explicit GeneralAssistantFallback(Operations operations);

    // Freezes the current account and starts the general assistant task for `cycle`.
    // `historyEntry`: where the words were recorded, if they were.
    void handleGeneralAssistantRequest(const GeneralAssistantRequestIntent& intent, const QString& rawPrompt,
                                       const std::optional<QString>& languageHint, bool autoInject,
                                       const DictationCycleID& cycle, const std::optional<QUuid>& historyEntry = std::nullopt);
    // Freezes the AI interaction's token, then its cancel epoch, then the current account, and
    // starts the universal fallback task for `cycle`.
    void handleUniversalAICommandFallback(const QString& rawPrompt, const QString& query, const DictationCycleID& cycle,
                                          const std::optional<QUuid>& historyEntry = std::nullopt);

    // The task bodies, for tests: they run to their end on the caller's event loop.
    struct GeneralContext {
        AccountDataLease account;
        GeneralAssistantRequestIntent intent;
        QString rawPrompt;
        std::optional<QString> languageHint;
        bool autoInject = false;
        DictationCycleID cycle;
        std::optional<QUuid> historyEntry;
    };
    struct UniversalContext {
        std::optional<QUuid> token;
        std::uint64_t epoch = 0;
        QString rawPrompt;
        QString query;
        AccountDataLease account;
        DictationCycleID cycle;
        std::optional<QUuid> historyEntry;
    };
    static QCoro::Task<void> runGeneral(Operations operations, GeneralContext context);
    static QCoro::Task<void> runUniversal(Operations operations, UniversalContext context);

    // "I couldn't finish that yet. Try again."
    static QString failureMessage();
    // "Answer: " and the words said, trimmed: what history says of an answer.
    static QString historyText(const QString& rawPrompt);
    // The status each kind shows while its request runs.
    static QString processingText(GeneralAssistantRequestKind kind);

private:
    Operations operations_;
};

}  // namespace ploxen
