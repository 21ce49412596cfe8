#pragma once

// The chat's conversational voice over the assistant memory: the context snapshot a reply starts
// from, the user's preferred name (taken once from the account's e-mail when none is known), and
// the two short model replies, small talk and the fast chat reply. Both ask the model the user
// chose (AssistantModelChoice): the on-device model in Local mode, the cloud model in Cloud mode;
// while the chosen on-device model is not on this computer they say so, and neither ever asks the
// cloud in the on-device model's place. Then small talk falls back to fixed texts, which quote
// nothing said before, and the fast reply to a fixed text. Neither reply fails. Main thread.

#include "assistant/AssistantLocalOverview.h"
#include "assistant/AssistantMemoryStore.h"
#include "assistant/AssistantModelChoice.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class AssistantConversationalReplies {
public:
    struct Operations {
        // The signed-in account's e-mail; none when signed out.
        std::function<std::optional<QString>()> accountEmail;
        // The account's local data for the snapshot's overview; none: "none".
        std::function<AssistantLocalOverview::Inputs()> localOverview;
        // The cloud model's completion of a system and a user prompt; none: the cloud fails.
        std::function<QCoro::Task<Result<QString, QString>>(QString systemPrompt, QString userPrompt)> cloudComplete;
        // The model the user chose for the chat, and whether the on-device one is there; none:
        // the on-device model, there.
        std::function<AssistantModelChoice()> modelChoice;
    };

    AssistantConversationalReplies(AssistantMemoryStore& store, Operations operations);

    AssistantUnifiedContextSnapshot unifiedContextSnapshot(const std::optional<QString>& excludingCurrentUserInput, int maxTurns) const;
    // The last max(1, `maxTurns`) messages as "User: …" / "Ploxen: …" lines, each one-spaced and
    // cut to 260 characters, the current input left out when it is the last stored user message
    // (progress bubbles, forget requests and their replies are no messages here); "none" when
    // nothing remains.
    static QString recentConversationContext(const QList<AssistantChatMessage>& messages, const QString& excludingCurrentUserInput, int maxTurns);
    // The stored name, else what comes before the @ of the account's e-mail, tidied, stored and saved.
    std::optional<QString> resolvedPreferredUserName();
    QCoro::Task<QString> generateSmallTalkReply(QString question, AssistantUnifiedContextSnapshot snapshot);
    static QString smallTalkFallbackReply(const QString& question, const AssistantUnifiedContextSnapshot& snapshot);
    QCoro::Task<QString> generateFastChatReply(QString question, AssistantUnifiedContextSnapshot snapshot);

    static QString smallTalkUserPrompt(const QString& name, const QString& question, const AssistantUnifiedContextSnapshot& snapshot);
    static QString fastChatUserPrompt(const QString& question, const AssistantUnifiedContextSnapshot& snapshot);

    static inline const QString kFastChatSorry = QStringLiteral("Sorry, I couldn't process that right now. Try again?");

private:
    AssistantModelChoice modelChoice() const;

    AssistantMemoryStore& store_;
    Operations ops_;
};

}  // namespace ploxen
