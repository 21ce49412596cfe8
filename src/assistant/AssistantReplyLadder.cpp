#include "assistant/AssistantReplyLadder.h"

#include "assistant/AssistantActionSuggestions.h"
#include "assistant/AssistantInlineSummaries.h"
#include "assistant/AssistantKnowledgeRetrieval.h"
#include "assistant/AssistantUtilityAnswers.h"

#include "assistant/AssistantForgetRequests.h"
#include "assistant/AssistantQuestionClassifiers.h"
#include "assistant/AssistantResponseSanitizer.h"
#include "platform/Log.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/MultilingualCommandLexicon.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace ploxen {

namespace {

const QString kDefaultAdaptation = QStringLiteral("Maintain concise, practical, citation-aware answers.");

bool containsPhrase(const QString& text, const QString& phrase)
{
    return text.contains(phrase);
}

int countMarkers(const QString& padded, std::initializer_list<const char*> markers)
{
    int count = 0;
    for (const char* marker : markers) {
        if (padded.contains(QString::fromUtf8(marker)))
            ++count;
    }
    return count;
}

}  // namespace

AssistantReplyLadder::AssistantReplyLadder(AssistantMemoryStore& store, AccountDataScope& scope, Operations operations)
    : store_(store), scope_(scope), ops_(std::move(operations)), ownVoice_(store, {.accountEmail = {}, .localOverview = ops_.localOverview, .cloudComplete = {}, .modelChoice = {}})
{
}

AssistantReplyLadder::AssistantReplyLadder(AssistantMemoryStore& store, AccountDataScope& scope)
    : AssistantReplyLadder(store, scope, Operations{})
{
}

AssistantConversationalReplies& AssistantReplyLadder::voice()
{
    return ops_.voice ? *ops_.voice : ownVoice_;
}

QList<AssistantActionSuggestion> AssistantReplyLadder::suggestionsFor(const QString& question, const QString& message,
                                                                      const QList<AssistantSourceReference>& sourceRefs) const
{
    if (!ops_.suggest)
        return {};
    return AssistantActionSuggestions::suggestionsForReply(question, message, sourceRefs, ops_.suggest);
}

bool AssistantReplyLadder::isReferentialFollowUpQuery(const QString& lowerCased, const QList<AssistantChatMessage>& chat)
{
    const QString text = lowerCased.trimmed();
    if (text.size() >= 181)
        return false;
    const QList<AssistantChatMessage> messages = AssistantForgetRequests::withoutForgetTurns(chat);
    if (std::none_of(messages.cbegin(), messages.cend(), [](const AssistantChatMessage& m) { return m.role == AssistantMessageRole::assistant; }))
        return false;
    for (const char* word : {"explain this", "explain that", "general principle", "what do you mean", "elaborate", "expand on this", "this", "that",
                             "it", "dieses", "das", "darauf", "darüber", "darueber", "genau das", "wieso", "warum", "erklär", "erklaer", "genauer"}) {
        if (text.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

std::optional<QString> AssistantReplyLadder::latestUserMessageForReferentialFollowUp(const QList<AssistantChatMessage>& messages,
                                                                                    const QString& currentInput)
{
    QList<AssistantChatMessage> earlier = AssistantForgetRequests::withoutForgetTurns(messages);
    if (!earlier.isEmpty() && earlier.last().role == AssistantMessageRole::user && earlier.last().content.trimmed() == currentInput.trimmed())
        earlier.removeLast();
    for (qsizetype i = earlier.size() - 1; i >= 0; --i) {
        if (earlier[i].role != AssistantMessageRole::user)
            continue;
        if (earlier[i].content.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size() > 17) {
            const QString text = earlier[i].content.trimmed();
            if (text.isEmpty())
                return std::nullopt;
            return text;
        }
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AssistantReplyLadder::referentialFollowUpReplyIfPossible(QString question)
{
    const QString lower = question.toLower();
    bool asksSummary = false;
    for (const char* trigger : {"general principle", "just a general", "explain this", "explain that", "erklär", "erklaer", "worum geht"})
        asksSummary = asksSummary || lower.contains(QString::fromUtf8(trigger));
    if (!asksSummary)
        co_return std::nullopt;
    const std::optional<QString> text = latestUserMessageForReferentialFollowUp(store_.messages(), question);
    if (!text)
        co_return kNothingToReferTo;
    QString summary = co_await AssistantInlineSummaries::summarize(store_.localModel(), *text, 2);
    co_return summary;
}

AssistantInferenceTuning AssistantReplyLadder::inferenceTuning(const QString& question, bool hasRetrievedContext, bool isReferentialFollowUp)
{
    const QString lower = question.toLower();
    const qsizetype words = lower.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
    for (const char* phrase : {"compare", "pros and cons", "tradeoff", "trade-off", "strategy", "roadmap", "why", "how", "analyze", "analyse",
                               "analysiere", "step by step", "schritt", "detailed", "in depth", "warum", "wieso", "erkläre", "erklaere"}) {
        if (lower.contains(QString::fromUtf8(phrase)))
            return {true, 1600, 26000};
    }
    if (words >= 26 || (hasRetrievedContext && words >= 18))
        return {true, 1600, 26000};
    if (words <= 11 && !isReferentialFollowUp)
        return {false, 700, 16000};
    return {false, 1100, 22000};
}

bool AssistantReplyLadder::looksOffTopic(const QString& reply, const QString& userInput, bool statusIntent)
{
    if (statusIntent)
        return false;
    const QString answer = reply.toLower();
    const QString question = userInput.toLower();
    for (const char* phrase : {"i've got a few things in my head for you today", "i've got a few things for you today", "bitcoin price",
                               "as of march", "anything else on your mind", "first, there", "second, i", "hovering around",
                               "ready to help with anything else you need", "ploxen isn't just a tool", "tuskel isn't just a tool", "operating system for staying organized",
                               "three core principles we use every day", "i have no internet access", "i don't have internet access",
                               "ich habe keinen internetzugriff", "ich kann keine aktuelle uhrzeit", "i cannot provide current time"}) {
        const QString stock = QString::fromUtf8(phrase);
        if (containsPhrase(answer, stock) && !containsPhrase(question, stock))
            return true;
    }
    if (answer.contains(QLatin1String("reminder"))
        && !(question.contains(QLatin1String("reminder")) || question.contains(QLatin1String("status")) || question.contains(QLatin1String("todo"))
             || question.contains(QLatin1String("task")) || question.contains(QLatin1String("check-in")))
        && answer.count(QLatin1String("reminder")) >= 3)
        return true;
    const QString paddedAnswer = QLatin1Char(' ') + answer + QLatin1Char(' ');
    const QString paddedQuestion = QLatin1Char(' ') + question + QLatin1Char(' ');
    const auto german = [](const QString& t) {
        return countMarkers(t, {"ist", " und ", " der ", " die ", " das ", " ein ", " eine ", " nicht ", " ich ", " mir "});
    };
    const auto english = [](const QString& t) { return countMarkers(t, {" the ", " and ", " are ", " was ", " this ", " that ", " with ", " have "}); };
    if ((english(paddedAnswer) >= 2 && german(paddedQuestion) >= 2) || (english(paddedQuestion) >= 2 && german(paddedAnswer) >= 2))
        return false;
    QStringList terms;
    for (const QString& term : AssistantQuestionClassifiers::normalizedTerms(userInput)) {
        if (term.size() > 3 && !terms.contains(term))
            terms.append(term);
    }
    if (terms.isEmpty())
        return false;
    qsizetype matched = 0;
    for (const QString& term : terms) {
        if (answer.contains(term))
            ++matched;
    }
    if (terms.size() <= 2)
        return matched == 0;
    return double(matched) / double(terms.size()) < 0.15;
}

QString AssistantReplyLadder::systemPrompt(const QString& styleHint, const QString& adaptationHint, const std::optional<QString>& userName)
{
    const QString name = userName.value_or(QString()).trimmed();
    QStringList lines{
        QStringLiteral("You are Ploxen, the assistant inside the Ploxen desktop app on this Linux computer."),
        QStringLiteral("Identity rules:"),
        QStringLiteral("- Always answer as Ploxen."),
        QStringLiteral("- If asked for your name or identity, answer only: \"Ploxen\"."),
        QStringLiteral("- Never use the user's name as your own name."),
        name.isEmpty() ? QStringLiteral("- If user name is unknown, do not force a naming question. Just answer naturally.")
                       : QStringLiteral("- Preferred user name is \"%1\", but do not keep repeating it. Use it only when it adds warmth or clarity.").arg(name),
        QStringLiteral("- User name: %1.").arg(name.isEmpty() ? QStringLiteral("unknown") : name),
        QStringLiteral("- You have local context from dictation, notes, meetings, AI research, timers, reminders, and worklogs."),
        QStringLiteral("- Stay grounded in Ploxen's world. Do not sound like a generic chatbot and do not drift into irrelevant system/meta talk."),
        QStringLiteral("- Default voice: friendly, casual, lightly conversational, and practical."),
        QStringLiteral("- Do not open with the user's name unless the user did so first."),
        QStringLiteral("- Avoid canned support-chat phrasing like \"thanks for checking in\" unless it truly fits."),
        QStringLiteral("- ") + styleHint,
        QStringLiteral("- Adaptive guidance from explicit user feedback: ") + adaptationHint,
        QStringLiteral("- Be warm, fluent, practical, and lightly proactive. The user should feel like they are in one continuous conversation with Ploxen."),
        QStringLiteral("- Be concise and practical, and avoid technical/system wording unless user asks."),
        QStringLiteral("- Casual phrasing still counts as intent. If the user casually asks for a reminder, note, task, timer, or research action, treat it as an actionable request."),
        QStringLiteral("- When the user asks for actions (notes/reminders/timers/research), propose clear next actions and ask for confirmation before execution."),
        QStringLiteral("- Never claim external actions were executed unless explicitly confirmed by the app."),
        QStringLiteral("- Do not claim generic tool or internet limitations. If live details are uncertain, answer with the best grounded info you have."),
        QStringLiteral("- For note/reminder questions, prioritize matching notes and reminders first."),
        QStringLiteral("- If relevant matches exist in context, summarize them instead of saying there are none."),
        QStringLiteral("- Treat SOURCE COVERAGE and RELEVANT MEMORY as grounding evidence, not decoration."),
        QStringLiteral("- If indexed connector sources exist but connector_matches are absent for this question, do not pretend you found a matching connector item."),
        QStringLiteral("- If connector context is marked stale or unavailable and that matters to the answer, say that briefly in plain language."),
        QStringLiteral("- If the answer is grounded only in local Ploxen data, make that clear naturally instead of implying broader connector coverage."),
        QStringLiteral("- For social smalltalk (e.g. \"how are you\"), do not include internal status digests, check-ins, inbox summaries, or reminder/task dumps unless the user explicitly asks for status."),
        QStringLiteral("- For short referential follow-ups (e.g. \"this\", \"that\", \"it\", \"dieses\", \"darauf\"), resolve the reference from RECENT CHAT CONTEXT and continue the same topic."),
        QStringLiteral("- If user asks to summarize or explain provided text, answer that text directly and do not pivot to product explanations."),
        QStringLiteral("- If context is missing for a referential follow-up, ask one short clarification instead of guessing."),
        QStringLiteral("- Never switch into generic Ploxen product-marketing explanations unless user explicitly asks about the product."),
        QStringLiteral("- If the question is conversational, answer like a natural assistant first, not like a router or tool operator."),
        QStringLiteral("- Treat LOCAL PLOXEN OVERVIEW as the primary source of truth for local user metrics and activity totals."),
    };
    return lines.join(QLatin1Char('\n'));
}

QString AssistantReplyLadder::userPrompt(const QString& question, const AssistantUnifiedContextSnapshot& snapshot, const QString& context)
{
    const QString summary = snapshot.rollingSummary.trimmed();
    const QList<std::pair<QString, QString>> blocks{
        {QStringLiteral("THREAD ID"), snapshot.threadID.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("ROLLING THREAD SUMMARY"), summary.isEmpty() ? QStringLiteral("none") : summary},
        {QStringLiteral("RECENT CHAT CONTEXT"), snapshot.recentConversation},
        {QStringLiteral("LOCAL PLOXEN OVERVIEW"), snapshot.localTuskelOverview},
        {QStringLiteral("LAST TOPIC ANCHOR"), snapshot.lastTopicAnchor.value_or(QStringLiteral("none"))},
        {QStringLiteral("LAST ROUTING MODE"), snapshot.lastRoutingMode ? rawValueOf(*snapshot.lastRoutingMode) : QStringLiteral("none")},
        {QStringLiteral("CONTEXT"), context},
        {QStringLiteral("USER QUESTION"), question},
    };
    QStringList parts;
    // What the user asked to remember outlives the thread: it goes before the thread's own words.
    if (!snapshot.rememberedFacts.isEmpty())
        parts.append(QStringLiteral("WHAT THE USER ASKED YOU TO REMEMBER\n- ") + snapshot.rememberedFacts.join(QStringLiteral("\n- ")));
    for (const auto& [heading, content] : blocks)
        parts.append(heading + QLatin1Char('\n') + content);
    return parts.join(QStringLiteral("\n\n"));
}

QCoro::Task<QString> AssistantReplyLadder::sanitizeReplyIfNeeded(QString reply, QString question, bool statusIntent, bool onDevice)
{
    const QString trimmed = reply.trimmed();
    if (trimmed.isEmpty() || !looksOffTopic(trimmed, question, statusIntent) || !onDevice || !store_.localModel())
        co_return reply;
    LocalLLMPolishRequest request;
    request.text = QStringLiteral("USER REQUEST:\n") + question + QStringLiteral("\n\nDRAFT REPLY:\n") + trimmed;
    request.task = LLMTaskType::rewrite;
    request.systemPrompt = QStringList{QStringLiteral("Rewrite the draft reply so it answers the user request directly."),
                                       QStringLiteral("Remove unrelated status chatter, random market prices, and speculative claims."),
                                       QStringLiteral("Keep only content relevant to the user request."),
                                       QStringLiteral("Keep it concise (max 3 sentences), natural, and practical.")}
                               .join(QLatin1Char('\n'));
    request.reasoningMode = LocalLLMReasoningMode::thinking;
    const Result<QString, QString> rewrite = co_await store_.localModel()(request);
    if (!rewrite) {
        LogLine(QStringLiteral("[Assistant]"), QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Reply sanitize rewrite failed: ") + rewrite.error());
        co_return trimmed;
    }
    const QString rewritten = rewrite.value().trimmed();
    if (!rewritten.isEmpty() && !looksOffTopic(rewritten, question, statusIntent))
        co_return rewritten;
    co_return trimmed;
}

QCoro::Task<std::optional<AssistantReplyPackage>> AssistantReplyLadder::generateReplyPackage(QString input)
{
    using namespace AssistantQuestionClassifiers;
    const AccountDataLease lease = store_.accountLease();
    const QString question = input.trimmed();
    if (question.isEmpty())
        co_return AssistantReplyPackage{QStringLiteral("I need a question to help."), {}, {}, {}, false};
    const QString lower = question.toLower();
    const bool smallTalk = isSmallTalkQuery(lower);
    const bool status = queryRequestsStatusContext(lower);
    const bool followUp = isReferentialFollowUpQuery(lower, store_.messages());
    const bool continuation = isConversationalContinuationQuery(lower);
    const AssistantUnifiedContextSnapshot snapshot = voice().unifiedContextSnapshot(question, 6);
    QPointer<AssistantMemoryStore> store(&store_);
    // Whether the turn's account is still the one whose question this is.
    const auto accountHolds = [&store, this, &lease] { return store && scope_.isCurrent(lease) && store_.accountLease() == lease; };
    const auto plain = [](QString message, bool usedLocalContext = false) {
        return AssistantReplyPackage{std::move(message), {}, {}, {}, usedLocalContext};
    };

    // The to-do list asked for is the To Do drawer's, whatever greeting or status word it is asked
    // with: no rung below reads the drawer (small talk would chat, the notes search would list
    // reminders, the model would guess).
    if (ops_.notesAndReminders && MultilingualCommandLexicon::asksForTheToDoList(question)) {
        AssistantGroundedNotesAnswer::Answer list = AssistantGroundedNotesAnswer::toDoList(ops_.notesAndReminders());
        QList<AssistantActionSuggestion> chips = suggestionsFor(question, list.message, list.sourceRefs);
        co_return AssistantReplyPackage{std::move(list.message), std::move(list.structuredResult), std::move(list.sourceRefs), std::move(chips), true};
    }

    if (ops_.voice && ((smallTalk && !status) || continuation)) {
        QCoro::Task<QString> replying = ops_.voice->generateSmallTalkReply(question, snapshot);
        QString reply = co_await std::move(replying);
        if (!accountHolds())
            co_return std::nullopt;
        co_return plain(std::move(reply));
    }

    if (const auto inline_ = AssistantInlineSummaries::parsedRequest(question)) {
        QString summary = co_await AssistantInlineSummaries::summarize(store_.localModel(), inline_->text, inline_->sentenceTarget);
        if (!accountHolds())
            co_return std::nullopt;
        co_return plain(std::move(summary));
    }
    if (const auto stored = ops_.storedContentSummary ? ops_.storedContentSummary(question) : std::nullopt) {
        QCoro::Task<AssistantReplyPackage> summarizing = (*stored)(lease);
        AssistantReplyPackage summary = co_await std::move(summarizing);
        if (!accountHolds())
            co_return std::nullopt;
        co_return summary;
    }
    if (const auto result = AssistantUtilityResponseBuilder::deterministicArithmeticReplyIfPossible(question))
        co_return plain(*result);
    if (ops_.lifetimeCounts) {
        const Operations::LifetimeCounts counts = ops_.lifetimeCounts();
        if (const auto words = AssistantUtilityResponseBuilder::deterministicDictatedWordCountReplyIfPossible(
                question, counts.localTotalWords, counts.syncedTotalWords, counts.syncedCloudWords, counts.history.size()))
            co_return plain(*words, true);
        if (const auto saved = AssistantUtilityResponseBuilder::deterministicTimeSavedReplyIfPossible(
                question, counts.localTotalWords, counts.syncedTotalWords, counts.syncedCloudWords, counts.history))
            co_return plain(*saved, true);
    }
    if (ops_.lifeMemory) {
        const Operations::LifeMemory memory = ops_.lifeMemory();
        if (auto overview = AssistantLifeMemoryOverviewBuilder::build(question, memory.snapshot, memory.now, memory.relative))
            co_return AssistantReplyPackage{std::move(overview->message), {}, std::move(overview->sourceRefs), {}, true};
    }

    if (followUp) {
        std::optional<QString> explained = co_await referentialFollowUpReplyIfPossible(question);
        if (!accountHolds())
            co_return std::nullopt;
        if (explained)
            co_return plain(std::move(*explained));
    }
    // A request to add something ("add stamps to my shopping list") is not answered with what a
    // search of the notes finds for its words.
    if (ops_.notesAndReminders && queryLikelyNotesOrReminders(lower)
        && !MultilingualCommandLexicon::asksToAdd(CommandPaddingNormalizer::commandText(question))) {
        if (auto grounded = AssistantGroundedNotesAnswer::answer(question, ops_.notesAndReminders())) {
            QList<AssistantActionSuggestion> chips = suggestionsFor(question, grounded->message, grounded->sourceRefs);
            co_return AssistantReplyPackage{std::move(grounded->message), std::move(grounded->structuredResult), std::move(grounded->sourceRefs),
                                            std::move(chips), true};
        }
    }
    if (ops_.utilityReply) {
        QCoro::Task<std::optional<AssistantReplyPackage>> answering = ops_.utilityReply(question);
        std::optional<AssistantReplyPackage> live = co_await std::move(answering);
        if (!accountHolds())
            co_return std::nullopt;
        if (live)
            co_return live;
    }
    if (ops_.voice && isPureConversationalQuery(lower)) {
        QCoro::Task<QString> replying = ops_.voice->generateFastChatReply(question, snapshot);
        QString reply = co_await std::move(replying);
        if (!accountHolds())
            co_return std::nullopt;
        co_return plain(std::move(reply));
    }

    // The on-device model the user chose is not there: said so, and nothing of the user's data is
    // gathered for a model or sent to another one.
    const AssistantModelChoice choice = ops_.modelChoice ? ops_.modelChoice() : AssistantModelChoice::onDeviceModel();
    if (const std::optional<QString> notThere = choice.notThereReply()) {
        LogLine(QStringLiteral("[Assistant]"), QStringLiteral("ℹ️"))
            .text(QStringLiteral("The chosen on-device model is not on this computer; the question went to no model"));
        co_return plain(*notThere);
    }
    // The user's own data bearing on the question grounds the model's answer.
    QList<AssistantKnowledgeRecord> records;
    // A follow-up points back into the chat; the user's data would only pull it elsewhere.
    if (ops_.retrieve && !followUp)
        records = ops_.retrieve(question, 16, lease);
    if (!accountHolds())
        co_return std::nullopt;
    QStringList coverage;
    if (!records.isEmpty())
        coverage = AssistantKnowledgeRetrieval::buildCoverageLines(records, ops_.indexedSources ? ops_.indexedSources()
                                                                                                : QList<AssistantIndexedSourceSnapshot>{});
    const bool usedLocalContext = std::any_of(records.cbegin(), records.cend(), [](const AssistantKnowledgeRecord& record) {
        return record.sourceType != AssistantKnowledgeSourceType::connector;
    });
    QList<AssistantSourceReference> sourceRefs;
    for (const AssistantKnowledgeRecord& record : records) {
        if (sourceRefs.size() == 6)
            break;
        if (record.sourceType != AssistantKnowledgeSourceType::assistantEvent || status)
            sourceRefs.append(record.sourceReference());
    }
    LogLine(QStringLiteral("[ASSISTANT_RETRIEVE]"))
        .kv(QStringLiteral("queryChars"), QString::number(question.size()))
        .kv(QStringLiteral("hits"), QString::number(records.size()))
        .kv(QStringLiteral("coverage"), coverage.join(QStringLiteral(" | ")));
    const QString context = records.isEmpty()
                                ? kNoRetrievedContext
                                : AssistantKnowledgeRetrieval::buildContextDigest(question, records, coverage, store_.compactedSummary(), ops_.worklogTail);
    const auto package = [this, &question, &sourceRefs, usedLocalContext](QString message) {
        QList<AssistantActionSuggestion> chips = suggestionsFor(question, message, sourceRefs);
        return AssistantReplyPackage{std::move(message), {}, sourceRefs, std::move(chips), usedLocalContext};
    };

    QString adaptation = kDefaultAdaptation;
    if (ops_.adaptationHint) {
        const QString learned = co_await ops_.adaptationHint(lease);
        if (!learned.trimmed().isEmpty())
            adaptation = learned;
    }
    if (!accountHolds())
        co_return plain(AssistantChatTurns::kAccountChanged);
    const QString style = ops_.styleHint ? ops_.styleHint()
                                         : QStringLiteral("Use warm, casual, natural language. Sound like a helpful teammate, not a stiff assistant.");
    const AssistantInferenceTuning tuning = inferenceTuning(question, !records.isEmpty(), followUp);
    LocalLLMPolishRequest request;
    request.text = userPrompt(question, snapshot, context);
    request.task = LLMTaskType::complex;
    request.systemPrompt = systemPrompt(style, adaptation, voice().resolvedPreferredUserName());
    request.reasoningMode = tuning.prefersThinking ? LocalLLMReasoningMode::thinking : LocalLLMReasoningMode::fast;
    const bool onDevice = choice.chosenOnDevice() || !ops_.cloudAnswer;
    Result<QString, QString> answer = QString();
    if (onDevice) {
        if (!store_.localModel()) {
            LogLine(QStringLiteral("[Assistant]"), QStringLiteral("ℹ️")).text(QStringLiteral("On-device model unavailable for the assistant chat"));
            co_return package(kModelUnavailable);
        }
        answer = co_await store_.localModel()(request);
    } else {
        QCoro::Task<Result<QString, QString>> answering = ops_.cloudAnswer(*request.systemPrompt, request.text, tuning);
        answer = co_await std::move(answering);
    }
    if (!accountHolds())
        co_return std::nullopt;
    if (!answer) {
        LogLine(QStringLiteral("[Assistant]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text((onDevice ? QStringLiteral("Terminal failure on localQwen route: ") : QStringLiteral("Terminal failure on cloud route: "))
                  + answer.error());
        co_return package(onDevice ? kModelUnavailable : kCloudModelUnavailable);
    }
    const QString output = answer.value().trimmed();
    if (output.isEmpty())
        co_return package(kEmptyAnswer);
    const QString message = co_await sanitizeReplyIfNeeded(output, question, status, onDevice);
    if (!accountHolds())
        co_return std::nullopt;
    co_return package(message);
}

}  // namespace ploxen
