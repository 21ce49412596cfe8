#include "assistant/AssistantActionSuggestions.h"

#include "agent/AssistantActionRouter.h"
#include "assistant/AssistantForgetRequests.h"
#include "assistant/AssistantUtilityAnswers.h"
#include "platform/Regex.h"

#include <QSet>

#include <cmath>

namespace ploxen::AssistantActionSuggestions {

namespace {

bool suggestionTemplateStartsWith(const QString& lowered, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (lowered.startsWith(QString::fromUtf8(prefix)))
            return true;
    }
    return false;
}

bool suggestionTemplateContains(const QString& lowered, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (lowered.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

const QString kAssistantMessagePrefix = QStringLiteral("assistant_message:");

QList<AssistantSourceReference> researchReferences(const AssistantChatMessage& message)
{
    QList<AssistantSourceReference> research;
    for (const AssistantSourceReference& reference : message.sourceRefs.value_or(QList<AssistantSourceReference>())) {
        if (reference.sourceType == AssistantKnowledgeSourceType::research)
            research.append(reference);
    }
    return research;
}

}  // namespace

bool shouldSuppressInlineActionSuggestions(const QString& input, const QString& replyMessage)
{
    if (AssistantUtilityResponseBuilder::deterministicArithmeticReplyIfPossible(input))
        return true;
    const QString lowered = replyMessage.toLower();
    if (suggestionTemplateContains(lowered, {"next steps", "next step", "action points", "recommended actions", "what i suggest",
                                             "here's what i recommend", "here’s what i recommend", "you can do next"}))
        return true;
    static const Regex numberedList(QStringLiteral("(?m)^\\s*1\\.\\s+\\S+"));
    return numberedList.isValid() && numberedList.matches(replyMessage);
}

QList<AssistantActionSuggestion> deduplicatedActionSuggestions(const QList<AssistantActionSuggestion>& suggestions)
{
    QSet<QString> seen;
    QList<AssistantActionSuggestion> kept;
    for (const AssistantActionSuggestion& suggestion : suggestions) {
        const QString key = rawValueOf(suggestion.type) + QLatin1Char('|') + suggestion.title.toLower() + QLatin1Char('|')
                            + suggestion.promptTemplate.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(suggestion);
    }
    return kept;
}

QList<AssistantActionSuggestion> suggestionsForReply(
    const QString& question, const QString& replyMessage, const QList<AssistantSourceReference>& sourceRefs,
    const std::function<QList<AssistantActionSuggestion>(const QString& question, const QList<AssistantSourceReference>& sourceRefs)>& suggest)
{
    if (!suggest || shouldSuppressInlineActionSuggestions(question, replyMessage))
        return {};
    return deduplicatedActionSuggestions(suggest(question, sourceRefs));
}

QString canonicalPrompt(const AssistantActionSuggestion& suggestion)
{
    using T = AssistantActionSuggestionType;
    const QString prompt = suggestion.promptTemplate.trimmed();
    if (prompt.isEmpty())
        return QString();
    const QString lowered = prompt.toLower();
    switch (suggestion.type) {
    case T::createEvent:
        if (suggestionTemplateStartsWith(lowered, {"create calendar task", "calendar task:"}))
            return prompt;
        return QStringLiteral("create calendar task ") + prompt + QStringLiteral(" in 60 minutes");
    case T::createReminder:
        if (suggestionTemplateStartsWith(lowered, {"remind me", "rappelle", "recordame", "recuérdame", "recuerdame"}))
            return prompt;
        return QStringLiteral("remind me to ") + prompt + QStringLiteral(" in 30 minutes");
    case T::createTask:
        if (suggestionTemplateStartsWith(lowered, {"create task", "task:", "add task"}))
            return prompt;
        return QStringLiteral("create task ") + prompt;
    case T::addToNotes:
        if (suggestionTemplateStartsWith(lowered, {"note:", "create a note", "take a note"}))
            return prompt;
        return QStringLiteral("note: ") + prompt;
    case T::runResearch:
        if (suggestionTemplateContains(lowered, {"research", "latest news", "paper", "article", "currency", "stock"})
            || suggestionTemplateStartsWith(lowered, {"weather", "what is"}))
            return prompt;
        return QStringLiteral("research ") + prompt;
    case T::createReport:
    case T::openSource:
    case T::openWorkspaceDocument:
        break;
    }
    return prompt;
}

std::optional<AssistantActionRequest> fallbackRequest(const AssistantActionSuggestion& suggestion, const QString& prompt,
                                                      const std::function<std::optional<Date>(const QString& prompt)>& reminderDue,
                                                      Date now)
{
    using T = AssistantActionSuggestionType;
    using I = AssistantActionIntent;
    const QString text = QStringLiteral("text");
    switch (suggestion.type) {
    case T::createEvent:
        return AssistantActionRouter::makeRequest(I::createCalendarEvent, AssistantActionRouter::calendarEventTitle(), prompt,
                                                  {{text, prompt},
                                                   {QStringLiteral("offsetMinutes"), QStringLiteral("60")},
                                                   {QStringLiteral("durationMinutes"), QStringLiteral("60")},
                                                   {QStringLiteral("notes"), QStringLiteral("Created by Ploxen assistant")}});
    case T::createReminder: {
        const std::optional<Date> due = reminderDue ? reminderDue(prompt) : std::nullopt;
        if (!due)
            return std::nullopt;
        qint64 minutes = static_cast<qint64>(std::ceil(due->secondsSince(now) / 60.0));
        if (minutes < 2)
            minutes = 1;
        const QString count = QString::number(minutes);
        return AssistantActionRouter::makeRequest(I::createReminder, QStringLiteral("Create reminder"),
                                                  prompt + QStringLiteral(" (") + count + QStringLiteral("m)"),
                                                  {{text, prompt}, {QStringLiteral("offsetMinutes"), count},
                                                   {AssistantActionRouter::kDueAtKey, AssistantActionRouter::dueAtValue(*due)}});
    }
    case T::createTask:
        return AssistantActionRouter::makeRequest(I::createTask, QStringLiteral("Create task"), prompt, {{text, prompt}});
    case T::addToNotes:
        return AssistantActionRouter::makeRequest(I::createNote, QStringLiteral("Create note"), prompt, {{text, prompt}});
    case T::runResearch:
        return AssistantActionRouter::makeRequest(I::runAIResearch, QStringLiteral("Run AI research"), prompt,
                                                  {{QStringLiteral("query"), prompt}});
    case T::createReport:
    case T::openSource:
    case T::openWorkspaceDocument:
        break;
    }
    return std::nullopt;
}

AssistantActionRequest requestWithExecutionMode(const AssistantActionRequest& request, AssistantActionExecutionMode mode)
{
    AssistantActionRequest copy;
    copy.id = request.id;
    copy.intent = request.intent;
    copy.title = request.title;
    copy.details = request.details;
    copy.payload = request.payload;
    copy.resolvedFeature = request.resolvedFeature;
    copy.resultKind = request.resultKind;
    copy.fileOperation = request.fileOperation;
    copy.executionMode = mode;
    copy.requiresConfirmation = mode == AssistantActionExecutionMode::confirmRequired;
    copy.clarificationPrompt = std::nullopt;
    copy.isPartial = false;
    return copy;
}

std::optional<AssistantChatMessage> reportOriginMessage(const AssistantActionSuggestion& suggestion, const QList<AssistantChatMessage>& messages)
{
    const QString reference = suggestion.sourceRef.value_or(QString());
    if (!reference.startsWith(kAssistantMessagePrefix))
        return std::nullopt;
    const QUuid id = QUuid::fromString(reference.mid(kAssistantMessagePrefix.size()));
    if (id.isNull())
        return std::nullopt;
    for (const AssistantChatMessage& message : messages) {
        if (message.id == id)
            return message;
    }
    return std::nullopt;
}

QString reportTopic(const AssistantActionSuggestion& suggestion, const AssistantChatMessage& origin, const QList<AssistantChatMessage>& messages,
                    const QString& fallbackTopic)
{
    const QString own = suggestion.promptTemplate.trimmed();
    if (!own.isEmpty())
        return own;
    qsizetype position = -1;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].id == origin.id) {
            position = i;
            break;
        }
    }
    const QList<AssistantSourceReference> research = researchReferences(origin);
    for (qsizetype i = position - 1; i >= 0; --i) {
        if (messages[i].role != AssistantMessageRole::user)
            continue;
        const QString topic = AssistantActionRouter::reportSuggestionTopic(messages[i].content, research).trimmed();
        if (!topic.isEmpty())
            return topic;
    }
    return fallbackTopic;
}

std::optional<ReportContext> assistantReportContext(const AssistantActionSuggestion& suggestion, const QList<AssistantChatMessage>& chat,
                                                    const QString& fallbackTopic)
{
    // The topic is read back from the user's turns; a forget request is none of them.
    const QList<AssistantChatMessage> messages = AssistantForgetRequests::withoutForgetTurns(chat);
    const std::optional<AssistantChatMessage> origin = reportOriginMessage(suggestion, messages);
    if (!origin)
        return std::nullopt;
    const QList<AssistantSourceReference> research = researchReferences(*origin);
    if (research.isEmpty())
        return std::nullopt;
    return ReportContext{reportTopic(suggestion, *origin, messages, fallbackTopic), origin->content, research};
}

}  // namespace ploxen::AssistantActionSuggestions
