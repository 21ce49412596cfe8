#include "ui/assistant/AssistantChatPresentation.h"

#include "assistant/AssistantResponseSanitizer.h"

#include <QRegularExpression>

namespace ploxen::AssistantChatPresentation {

namespace {

bool isAssistant(const AssistantChatMessage& m)
{
    return m.role == AssistantMessageRole::assistant;
}

QString fileLine(const QString& name, const QString& path)
{
    return QStringLiteral("- ") + name + QStringLiteral(" \u2014 ") + path;
}

// Something a reply shows besides its text.
bool carriesContentBesidesText(const AssistantChatMessage& m)
{
    if (m.structuredResult && !m.structuredResult->rows.isEmpty())
        return true;
    if (m.sourceRefs && !m.sourceRefs->isEmpty())
        return true;
    return m.agentPayload && m.agentPayload->hasRenderableContent();
}

}  // namespace

bool isInternalCheckInMessage(const AssistantChatMessage& message)
{
    if (!isAssistant(message))
        return false;
    const QString text = message.content.trimmed().toLower();
    if (text.contains(QLatin1String("tuskel check-in summary")) || text.startsWith(QLatin1String("tuskel check-in:")) ||
        text.startsWith(QLatin1String("check-in")) || text.contains(QLatin1String("showing only the latest reminders")))
        return true;
    if (!message.sourceRefs || message.sourceRefs->isEmpty())
        return false;
    for (const AssistantSourceReference& ref : *message.sourceRefs) {
        if (ref.sourceType != AssistantKnowledgeSourceType::assistantEvent)
            return false;
    }
    return true;
}

QList<AssistantChatMessage> displayedMessages(const QList<AssistantChatMessage>& messages)
{
    qsizetype anchor = -1;
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (isAssistant(messages[i]) && !messages[i].pending()) {
            anchor = i;
            break;
        }
    }
    QList<AssistantChatMessage> shown;
    for (const AssistantChatMessage& m : messages) {
        if (isInternalCheckInMessage(m))
            continue;
        if (isAssistant(m) && m.pending() && anchor >= 0) {
            const auto first = std::find_if(messages.begin(), messages.end(), [&](const auto& o) { return o.id == m.id; });
            if (first - messages.begin() <= anchor)
                continue;
        }
        shown.append(m);
    }
    return shown;
}

std::optional<QUuid> latestAssistantMessageID(const QList<AssistantChatMessage>& displayed)
{
    for (qsizetype i = displayed.size() - 1; i >= 0; --i) {
        if (isAssistant(displayed[i]))
            return displayed[i].id;
    }
    return std::nullopt;
}

QList<AssistantActionProposal> pendingActionProposals(const AssistantChatMessage& message,
                                                      const QList<AssistantActionProposal>& proposals,
                                                      const std::optional<QUuid>& latestAssistantMessageID)
{
    if (!isAssistant(message))
        return {};
    QList<AssistantActionProposal> own;
    for (const AssistantActionProposal& p : proposals) {
        if (p.sourceMessageID == message.id)
            own.append(p);
    }
    if (!own.isEmpty())
        return own;
    if (latestAssistantMessageID != message.id)
        return {};
    QList<AssistantActionProposal> unowned;
    for (const AssistantActionProposal& p : proposals) {
        if (!p.sourceMessageID)
            unowned.append(p);
    }
    return unowned;
}

QList<AssistantActionProposal> rootLevelPendingActionProposals(const QList<AssistantActionProposal>& proposals,
                                                               const std::optional<QUuid>& latestAssistantMessageID)
{
    if (latestAssistantMessageID)
        return {};
    QList<AssistantActionProposal> unowned;
    for (const AssistantActionProposal& p : proposals) {
        if (!p.sourceMessageID)
            unowned.append(p);
    }
    return unowned;
}

QString copyablePlainText(const AssistantChatMessage& message)
{
    QStringList sections;
    const QString content = message.content.trimmed();
    if (!content.isEmpty())
        sections << content;
    if (const auto& payload = message.agentPayload) {
        const QString markdown = payload->markdown.trimmed();
        if (!markdown.isEmpty() && markdown != content)
            sections << markdown;
        QStringList lines;
        for (const AssistantAgentFileGroupPayload& group : payload->fileGroups) {
            for (const AssistantAgentFileEntryPayload& item : group.items)
                lines << fileLine(item.name, item.path);
        }
        if (lines.isEmpty()) {
            for (const AssistantAgentFileResultPayload& result : payload->fileResults)
                lines << fileLine(result.name, result.path);
        }
        if (!lines.isEmpty())
            sections << lines.join(u'\n');
    }
    if (message.structuredResult && !message.structuredResult->rows.isEmpty()) {
        QStringList rows;
        for (const AssistantStructuredResultRow& row : message.structuredResult->rows)
            rows << row.title + u'\n' + row.body;
        sections << rows.join(QStringLiteral("\n\n"));
    }
    QStringList kept;
    for (const QString& section : sections) {
        const QString t = section.trimmed();
        if (!t.isEmpty() && !kept.contains(t))
            kept << t;
    }
    return kept.join(QStringLiteral("\n\n"));
}

QString sanitizeAssistantContent(const QString& text)
{
    QString out = AssistantResponseSanitizer::sanitizeForUserFacingOutput(text);
    out.replace(QStringLiteral("enterprise-level application"), QStringLiteral("app"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("The system is configured"), QStringLiteral("It is configured"), Qt::CaseSensitive);
    out.replace(QStringLiteral("the system is configured"), QStringLiteral("it is configured"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("fallback link"), QStringLiteral("extra link"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("fallback"), QStringLiteral("extra source"), Qt::CaseInsensitive);
    static const QList<QRegularExpression> removed = [] {
        using O = QRegularExpression;
        const auto re = [](const char* p, O::PatternOptions o) { return O(QString::fromUtf8(p), o | O::UseUnicodePropertiesOption); };
        return QList<O>{
            re("^Quick Context\\s*$", O::MultilineOption),
            re("^Auto-enhanced from note context\\s*$", O::MultilineOption),
            re("^\\s*memory compacted \\(auto\\)\\.?\\s*$", O::MultilineOption | O::CaseInsensitiveOption),
            re("^\\s*action dismissed\\.?\\s*$", O::MultilineOption | O::CaseInsensitiveOption),
            re("^\\s*check-?in\\s*\\n+\\s*tuskel check-?in summary.*$", O::CaseInsensitiveOption | O::DotMatchesEverythingOption),
        };
    }();
    for (const QRegularExpression& re : removed)
        out.remove(re);
    static const QRegularExpression blankRuns(QStringLiteral("\\n{3,}"));
    out.replace(blankRuns, QStringLiteral("\n\n"));
    return out.trimmed();
}

QList<AssistantChatMessage> postprocessMessages(const QList<AssistantChatMessage>& messages)
{
    QList<AssistantChatMessage> out;
    for (const AssistantChatMessage& m : messages) {
        if (!isAssistant(m)) {
            out.append(m);
            continue;
        }
        const QString cleaned = sanitizeAssistantContent(m.content);
        if (cleaned.isEmpty() && !carriesContentBesidesText(m))
            continue;
        if (cleaned == m.content) {
            out.append(m);
            continue;
        }
        AssistantChatMessage copy = m;
        copy.content = cleaned;
        out.append(copy);
    }
    return out;
}

}  // namespace ploxen::AssistantChatPresentation
