/*
 * Answers chat turns that need only a model and the thread, in two styles: small talk and fast
 * chat. unifiedContextSnapshot() gathers the thread's state from the store, a prompt builder turns
 * it and the question into text, and a coroutine sends that to the on-device or the cloud model as
 * modelChoice() says. Model output is sanitized before it is returned. When the model fails or
 * leaves nothing after cleaning, small talk picks a fixed line by keywords, while fast chat
 * returns one fixed apology.
 */
#include "assistant/AssistantConversationalReplies.h"

#include "assistant/AssistantDisplayName.h"
#include "assistant/AssistantForgetRequests.h"
#include "assistant/AssistantResponseSanitizer.h"
#include "platform/Log.h"

#include <QRegularExpression>

namespace ploxen {

namespace {

// Both reply styles build their on-device request here, so they share the task type and the fast
// reasoning mode; only the two texts differ.
LocalLLMPolishRequest conversationalRequest(QString text, QString systemPrompt)
{
    LocalLLMPolishRequest request;
    request.text = std::move(text);
    request.task = LLMTaskType::cleanup;
    request.systemPrompt = std::move(systemPrompt);
    request.reasoningMode = LocalLLMReasoningMode::fast;
    return request;
}

void conversationalWarning(const QString& text)
{
    LogLine(QStringLiteral("[Assistant]"), QStringLiteral("⚠️"), LogLevel::Warning).text(text);
}

}  // namespace

AssistantConversationalReplies::AssistantConversationalReplies(AssistantMemoryStore& store, Operations operations)
    : store_(store), ops_(std::move(operations))
{
}

// The input being answered is left out of the recent conversation, because the prompt builders add
// the question themselves and it would otherwise appear twice. Of the fields filled here, the
// small-talk prompt reads the summary, the recent conversation and the topic anchor, and the
// fast-chat prompt reads the recent conversation and the remembered facts.
AssistantUnifiedContextSnapshot AssistantConversationalReplies::unifiedContextSnapshot(const std::optional<QString>& excludingCurrentUserInput,
                                                                                      int maxTurns) const
{
    const AssistantThreadMetadata& thread = store_.threadMetadata();
    const QString input = excludingCurrentUserInput.value_or(QString());
    AssistantUnifiedContextSnapshot snapshot;
    snapshot.threadID = thread.threadID;
    snapshot.rollingSummary = thread.rollingSummary.trimmed();
    snapshot.recentConversation = recentConversationContext(store_.messages(), input, maxTurns);
    snapshot.localTuskelOverview = ops_.localOverview ? AssistantLocalOverview::build(ops_.localOverview(), input, 4) : QStringLiteral("none");
    snapshot.lastTopicAnchor = thread.lastTopicAnchor;
    snapshot.activeAgentConversationID = thread.activeAgentConversationID;
    snapshot.lastRoutingMode = thread.lastRoutingMode;
    snapshot.lastToolBackedTurn = thread.lastToolBackedTurn;
    snapshot.rememberedFacts = store_.rememberedFacts();
    return snapshot;
}

QString AssistantConversationalReplies::recentConversationContext(const QList<AssistantChatMessage>& messages,
                                                                  const QString& excludingCurrentUserInput, int maxTurns)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // A progress bubble ("Summarizing…") is no turn of the conversation; left in, it would also
    // keep the question being answered from being recognised as the last message.
    QList<AssistantChatMessage> turns = AssistantForgetRequests::withoutForgetTurns(messages);
    turns.removeIf([](const AssistantChatMessage& message) { return message.pending(); });
    // From here on `end` is one past the last turn to show. Only the very last turn can be dropped
    // as the current question, and only if it is the user's and matches after trimming; an earlier
    // message with the same words stays.
    qsizetype end = turns.size();
    if (end > 0 && turns.last().role == AssistantMessageRole::user && turns.last().content.trimmed() == excludingCurrentUserInput.trimmed())
        --end;
    QStringList lines;
    // Takes the newest turns, oldest first. With 10 turns, the last of them the current question,
    // and maxTurns 6, `end` is 9 and the loop covers indexes 3 to 8. A maxTurns of zero or less
    // still gives one turn, if there is any.
    for (qsizetype i = std::max<qsizetype>(0, end - std::max(1, maxTurns)); i < end; ++i) {
        // Line breaks become spaces so that each turn stays on one line of the joined text, and
        // the cut to 260 UTF-16 units comes last, so runs of white space don't use up the
        // allowance.
        const QString content = QString(turns[i].content).replace(whiteSpace, QStringLiteral(" ")).trimmed().left(260);
        lines.append((turns[i].role == AssistantMessageRole::user ? QStringLiteral("User: ") : QStringLiteral("Ploxen: ")) + content);
    }
    // fastChatUserPrompt() compares with this exact word to detect an empty conversation, so the
    // two must change together.
    return lines.isEmpty() ? QStringLiteral("none") : lines.join(QLatin1Char('\n'));
}

// A name in the store wins. Otherwise one is derived from the account's email and written to the
// store, so a later call finds it there and a mere lookup can change the store.
std::optional<QString> AssistantConversationalReplies::resolvedPreferredUserName()
{
    if (!store_.preferredUserName().isEmpty())
        return store_.preferredUserName();
    const std::optional<QString> email = ops_.accountEmail ? ops_.accountEmail() : std::nullopt;
    if (!email)
        return std::nullopt;
    // An empty string, or one made of nothing but separators, gives no segments, and first() must
    // not be called on an empty list.
    const QStringList segments = email->split(QLatin1Char('@'), Qt::SkipEmptyParts);
    const QString name = segments.isEmpty() ? QString() : normalizeDisplayName(segments.first());
    if (name.isEmpty())
        return std::nullopt;
    store_.setPreferredUserName(name);
    return name;
}

// Every heading is present in a fixed order, with "none" standing in for an empty summary, an
// empty conversation or an unset anchor. The question comes last, directly after the context it
// refers to.
QString AssistantConversationalReplies::smallTalkUserPrompt(const QString& name, const QString& question, const AssistantUnifiedContextSnapshot& snapshot)
{
    const QString summary = snapshot.rollingSummary.trimmed();
    const QList<std::pair<QString, QString>> blocks{
        {QStringLiteral("USER NAME"), name},
        {QStringLiteral("ROLLING THREAD SUMMARY"), summary.isEmpty() ? QStringLiteral("none") : summary},
        {QStringLiteral("RECENT THREAD"), snapshot.recentConversation.isEmpty() ? QStringLiteral("none") : snapshot.recentConversation},
        {QStringLiteral("LAST TOPIC ANCHOR"), snapshot.lastTopicAnchor.value_or(QStringLiteral("none"))},
        {QStringLiteral("USER MESSAGE"), question},
    };
    QStringList parts;
    for (const auto& [heading, content] : blocks)
        parts.append(heading + QLatin1Char('\n') + content);
    return parts.join(QStringLiteral("\n\n"));
}

QString AssistantConversationalReplies::smallTalkFallbackReply(const QString& question, const AssistantUnifiedContextSnapshot& snapshot)
{
    const QString lower = question.toLower();
    // Phrases are read as UTF-8 because one holds an umlaut. They are matched as substrings of the
    // lower-cased question, so they must be written in lower case themselves.
    const auto mentions = [&lower](std::initializer_list<const char*> phrases) {
        return std::any_of(phrases.begin(), phrases.end(), [&lower](const char* phrase) { return lower.contains(QString::fromUtf8(phrase)); });
    };
    // The order decides when several phrases occur: "How are you? Long day here" gets this
    // greeting, not the reply about being tired.
    if (mentions({"wie geht", "how are you"}))
        return QStringLiteral("I’m here and with you. What’s the vibe right now?");
    if (mentions({"tired", "busy", "rough", "long day", "müde", "mued"}))
        return QStringLiteral("Yeah, that sounds like a lot. Want to keep going or take this one step at a time?");
    // The topic is named, not quoted: the anchor is whatever was said last, an answer or one of
    // these very lines, and quoted it reads as nonsense and nests.
    if (snapshot.lastTopicAnchor && !snapshot.lastTopicAnchor->trimmed().isEmpty())
        return QStringLiteral("I’m with you. Want to stay with this or shift gears?");
    return QStringLiteral("Yeah, I’m here with you. What do you want to tackle next?");
}

// Question and snapshot are taken by value because the coroutine needs them again after a wait,
// when a caller's own objects may be gone.
QCoro::Task<QString> AssistantConversationalReplies::generateSmallTalkReply(QString question, AssistantUnifiedContextSnapshot snapshot)
{
    const QString name = resolvedPreferredUserName().value_or(QStringLiteral("unknown"));
    const QString system = QStringList{
        QStringLiteral("You are Ploxen, a warm and fluent assistant inside the Ploxen desktop app on this Linux computer."),
        QStringLiteral("Answer like one continuous chat partner, not like a support bot or a workflow engine."),
        QStringLiteral("Keep it natural, lightly proactive, and emotionally intelligent."),
        QStringLiteral("Be brief for casual chat, but still feel alive and specific to the ongoing thread."),
        QStringLiteral("Do not mention tools, routing, internal status, or system limitations."),
        QStringLiteral("If the user shares a feeling, respond to the feeling first before offering a next step."),
    }.join(QLatin1Char('\n'));
    const QString user = smallTalkUserPrompt(name, question, snapshot);
    const auto tidy = [](const QString& output) { return AssistantResponseSanitizer::sanitizeForUserFacingOutput(output).trimmed(); };
    const AssistantModelChoice choice = modelChoice();
    // When the choice supplies a reply of its own, that text is returned as it is and neither
    // model is called.
    if (const std::optional<QString> notThere = choice.notThereReply())
        co_return *notThere;
    if (choice.chosenOnDevice()) {
        // The on-device choice holds: a model that cannot answer gives the fixed lines, and the
        // thread never goes to the cloud in its place.
        if (store_.localModel()) {
            const Result<QString, QString> answer = co_await store_.localModel()(conversationalRequest(user, system));
            if (answer) {
                const QString reply = tidy(answer.value());
                // Output that sanitizing and trimming reduce to nothing counts as no answer, so
                // the user never gets an empty bubble.
                co_return reply.isEmpty() ? smallTalkFallbackReply(question, snapshot) : reply;
            }
            conversationalWarning(QStringLiteral("Small-talk inference failed: ") + answer.error());
        } else {
            conversationalWarning(QStringLiteral("Small-talk inference failed: the on-device model is unavailable"));
        }
        co_return smallTalkFallbackReply(question, snapshot);
    }
    if (ops_.cloudComplete) {
        // Held in a named local, the task stays alive in the coroutine frame for the whole wait.
        QCoro::Task<Result<QString, QString>> completing = ops_.cloudComplete(system, user);
        const Result<QString, QString> cloud = co_await std::move(completing);
        if (cloud) {
            const QString reply = tidy(cloud.value());
            co_return reply.isEmpty() ? smallTalkFallbackReply(question, snapshot) : reply;
        }
        conversationalWarning(QStringLiteral("Small-talk cloud reply failed: ") + cloud.error());
    }
    // Reached when the cloud call failed, which was logged above, or when no cloud operation is
    // set, which small talk does not log.
    co_return smallTalkFallbackReply(question, snapshot);
}

AssistantModelChoice AssistantConversationalReplies::modelChoice() const
{
    // Without an operation to ask, the on-device model is assumed, so a missing setup does not
    // send the chat to the cloud.
    return ops_.modelChoice ? ops_.modelChoice() : AssistantModelChoice::onDeviceModel();
}

// Sections appear only when they have content. Without facts and recent chat the prompt is the
// bare question; with facts "A" and "B" it opens with the heading and the lines "- A" and "- B",
// and the question then gets its own USER heading to set it apart.
QString AssistantConversationalReplies::fastChatUserPrompt(const QString& question, const AssistantUnifiedContextSnapshot& snapshot)
{
    // The placeholder is turned back into an empty string, so the model is not shown a RECENT CHAT
    // section that says only "none".
    const QString recent = snapshot.recentConversation == QLatin1String("none") ? QString() : snapshot.recentConversation;
    QString prompt;
    if (!snapshot.rememberedFacts.isEmpty())
        prompt = QStringLiteral("WHAT THE USER ASKED YOU TO REMEMBER\n- ") + snapshot.rememberedFacts.join(QStringLiteral("\n- "))
                 + QStringLiteral("\n\n");
    if (recent.isEmpty())
        return prompt.isEmpty() ? question : prompt + QStringLiteral("USER\n") + question;
    return prompt + QStringLiteral("RECENT CHAT\n") + recent + QStringLiteral("\n\nUSER\n") + question;
}

// Takes the same route as small talk, with two differences: the name goes into the system prompt
// instead of the user prompt, and a failure gives kFastChatSorry, not a line chosen from the
// question.
QCoro::Task<QString> AssistantConversationalReplies::generateFastChatReply(QString question, AssistantUnifiedContextSnapshot snapshot)
{
    const QString name = resolvedPreferredUserName().value_or(QStringLiteral("unknown"));
    const QString system = QStringList{
        QStringLiteral("You are Ploxen, a sharp and fluent assistant inside the Ploxen desktop app on this Linux computer."),
        QStringLiteral("Answer directly and concisely. No preamble, no filler."),
        QStringLiteral("Be warm but efficient — the user wants a fast answer, not a lecture."),
        QStringLiteral("Keep responses short unless the question demands depth."),
        QStringLiteral("If the user's name is known (") + name + QStringLiteral("), use it sparingly."),
    }.join(QLatin1Char('\n'));
    const QString user = fastChatUserPrompt(question, snapshot);
    // The apology for empty output is built in here, so both model branches can return the result
    // without a further check.
    const auto tidy = [](const QString& output) {
        const QString reply = AssistantResponseSanitizer::sanitizeForUserFacingOutput(output).trimmed();
        return reply.isEmpty() ? kFastChatSorry : reply;
    };
    const AssistantModelChoice choice = modelChoice();
    if (const std::optional<QString> notThere = choice.notThereReply())
        co_return *notThere;
    if (choice.chosenOnDevice()) {
        // The on-device choice holds: its failure is said as such, and the chat and what the
        // user asked to remember never go to the cloud in its place.
        QString localError = QStringLiteral("the on-device model is unavailable");
        if (store_.localModel()) {
            const LocalLLMPolishRequest request = conversationalRequest(user, system);
            const Result<QString, QString> answer = co_await store_.localModel()(request);
            if (answer)
                co_return tidy(answer.value());
            // Replaces the default text, so the warning below tells a model that failed from one
            // that was not there.
            localError = answer.error();
        }
        conversationalWarning(QStringLiteral("Fast chat inference failed: ") + localError);
        co_return kFastChatSorry;
    }
    // Stays as the logged reason when no cloud operation is set; a failed call overwrites it with
    // its own error.
    QString cloudError = QStringLiteral("no cloud model");
    if (ops_.cloudComplete) {
        QCoro::Task<Result<QString, QString>> completing = ops_.cloudComplete(system, user);
        const Result<QString, QString> cloud = co_await std::move(completing);
        if (cloud)
            co_return tidy(cloud.value());
        cloudError = cloud.error();
    }
    conversationalWarning(QStringLiteral("Fast chat cloud reply failed: ") + cloudError);
    co_return kFastChatSorry;
}

}  // namespace ploxen
