#include "assistant/AssistantFeedbackTelemetry.h"

#include "platform/Date.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace ploxen {

namespace AssistantFeedbackReasons {

const QList<AssistantFeedbackReason>& allCases()
{
    static const QList<AssistantFeedbackReason> cases = allCasesOf<AssistantFeedbackReason>();
    return cases;
}

QString title(AssistantFeedbackReason reason)
{
    switch (reason) {
    case AssistantFeedbackReason::clear: return QStringLiteral("Clear");
    case AssistantFeedbackReason::useful: return QStringLiteral("Useful");
    case AssistantFeedbackReason::accurate: return QStringLiteral("Accurate");
    case AssistantFeedbackReason::tooVerbose: return QStringLiteral("Too long");
    case AssistantFeedbackReason::inaccurate: return QStringLiteral("Inaccurate");
    case AssistantFeedbackReason::wrongTone: return QStringLiteral("Tone off");
    case AssistantFeedbackReason::notActionable: return QStringLiteral("Not actionable");
    case AssistantFeedbackReason::missingSources: return QStringLiteral("Missing sources");
    }
    return {};
}

}  // namespace AssistantFeedbackReasons

QJsonObject AssistantFeedbackContext::toJson() const
{
    QJsonObject o{{QStringLiteral("messageID"), messageID},
                  {QStringLiteral("messageAgeSeconds"), messageAgeSeconds},
                  {QStringLiteral("wordCount"), wordCount},
                  {QStringLiteral("lineCount"), lineCount},
                  {QStringLiteral("hasStructuredSummary"), hasStructuredSummary},
                  {QStringLiteral("hasChecklist"), hasChecklist},
                  {QStringLiteral("hasBullets"), hasBullets},
                  {QStringLiteral("sourceTypes"), QJsonArray::fromStringList(sourceTypes)},
                  {QStringLiteral("sourceCount"), sourceCount},
                  {QStringLiteral("actionSuggestionTypes"), QJsonArray::fromStringList(actionSuggestionTypes)},
                  {QStringLiteral("responseStyle"), responseStyle},
                  {QStringLiteral("connectorCapabilities"), QJsonArray::fromStringList(connectorCapabilities)}};
    if (averageConfidence)
        o.insert(QStringLiteral("averageConfidence"), *averageConfidence);
    return o;
}

namespace {

QStringList sortedDistinct(const QStringList& values)
{
    QStringList out(QSet<QString>(values.begin(), values.end()).values());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

AssistantFeedbackContext AssistantFeedbackTelemetry::buildContext(const AssistantChatMessage& message, bool hasStructuredSummary, bool hasChecklist,
                                                                  bool hasBullets) const
{
    AssistantFeedbackContext c;
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    static const QRegularExpression newline(QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    c.wordCount = message.content.split(whitespace, Qt::SkipEmptyParts).size();
    c.lineCount = message.content.split(newline).size();
    const QList<AssistantSourceReference> refs = message.sourceRefs.value_or(QList<AssistantSourceReference>{});
    const QList<AssistantActionSuggestion> actions = message.actionSuggestions.value_or(QList<AssistantActionSuggestion>{});
    double sum = 0;
    int counted = 0;
    QStringList types;
    for (const AssistantSourceReference& ref : refs) {
        types.append(rawValueOf(ref.sourceType));
        if (ref.confidence) {
            sum += *ref.confidence;
            ++counted;
        }
    }
    if (counted > 0)
        c.averageConfidence = sum / counted;
    c.messageID = message.id.toString(QUuid::WithoutBraces).toUpper();
    const QDateTime now = ops_.now ? ops_.now() : QDateTime::currentDateTimeUtc();
    c.messageAgeSeconds = std::max<qint64>(0, qint64(Date::fromDateTime(now).secondsSince(message.createdAt)));
    c.sourceTypes = sortedDistinct(types);
    c.sourceCount = refs.size();
    QStringList actionTypes;
    for (const AssistantActionSuggestion& action : actions)
        actionTypes.append(rawValueOf(action.type));
    c.actionSuggestionTypes = sortedDistinct(actionTypes);
    c.responseStyle = ops_.responseStyle ? ops_.responseStyle() : QString();
    QStringList caps = ops_.connectorCapabilities ? ops_.connectorCapabilities() : QStringList{};
    std::sort(caps.begin(), caps.end());
    c.connectorCapabilities = caps;
    c.hasStructuredSummary = hasStructuredSummary;
    c.hasChecklist = hasChecklist;
    c.hasBullets = hasBullets;
    return c;
}

QString AssistantFeedbackTelemetry::makePayload(AssistantFeedbackVote vote, std::optional<AssistantFeedbackReason> reason,
                                                const AssistantFeedbackContext& context) const
{
    const QDateTime now = ops_.now ? ops_.now() : QDateTime::currentDateTimeUtc();
    QJsonObject payload{{QStringLiteral("vote"), rawValueOf(vote)},
                        {QStringLiteral("context"), context.toJson()},
                        {QStringLiteral("recordedAt"), Date::fromDateTime(now).secondsSinceReferenceDate()}};
    if (reason)
        payload.insert(QStringLiteral("reason"), rawValueOf(*reason));
    const QByteArray bytes = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    if (bytes.isEmpty())
        return QStringLiteral("{\"vote\":\"") + rawValueOf(vote) + QStringLiteral("\"}");
    return QString::fromUtf8(bytes);
}

void AssistantFeedbackTelemetry::submit(const AssistantChatMessage& message, AssistantFeedbackVote vote, std::optional<AssistantFeedbackReason> reason,
                                        bool hasStructuredSummary, bool hasChecklist, bool hasBullets)
{
    const AccountDataLease lease = ops_.currentLease ? ops_.currentLease() : AccountDataLease{};
    if (!lease.accountID)
        return;
    if (!ops_.storedMessage || !ops_.storedMessage(message.id))
        return;
    const AssistantFeedbackContext context = buildContext(message, hasStructuredSummary, hasChecklist, hasBullets);
    const QString voteText = rawValueOf(vote);
    if (ops_.submitFeedback)
        ops_.submitFeedback(FeedbackEntry::make(vote == AssistantFeedbackVote::up ? 5 : 2, QStringLiteral("assistant_reaction:") + voteText, std::nullopt,
                                                QStringLiteral("assistant_reaction"), makePayload(vote, reason, context), QStringLiteral("1"),
                                                QStringLiteral("assistant_reaction_telemetry"),
                                                ops_.now ? ops_.now() : QDateTime::currentDateTimeUtc()));
    if (ops_.registerVote)
        ops_.registerVote(vote, reason, context, lease);
    if (ops_.recordEvent)
        ops_.recordEvent(QStringLiteral("assistant_feedback"), QStringLiteral("Assistant message feedback"),
                         QStringLiteral("vote=") + voteText + QStringLiteral(" reason=") + (reason ? rawValueOf(*reason) : QStringLiteral("none")),
                         {{QStringLiteral("message_id"), context.messageID},
                          {QStringLiteral("source_count"), QString::number(context.sourceCount)},
                          {QStringLiteral("has_structured"), hasStructuredSummary ? QStringLiteral("1") : QStringLiteral("0")}});
}

}  // namespace ploxen
