/*
 * Turns the stored conversation into the list the chat draws, and decides which reply carries a
 * pending action card and what a copied reply contains. Filtering runs in two steps: one cleans
 * assistant texts and drops replies left with nothing to show, the other hides check-ins and
 * overtaken placeholders. Both steps pass along pointers to the caller's messages paired with the
 * text to show, so messages are copied only at the end, if something changed. The card functions
 * depend on the newest reply's id, which the caller takes from the displayed list, not from the
 * stored one.
 */
#include "ui/assistant/AssistantChatPresentation.h"

#include "assistant/AssistantResponseSanitizer.h"

#include <QRegularExpression>

#include <algorithm>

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

// A message of the list and the text the chat shows for it.
struct ShownCandidate {
    // Points into the list the caller passed in, so a candidate is good only while that list lives
    // unchanged.
    const AssistantChatMessage* message;
    QString content;
};

// Text and message are separate because the cleaned text may be judged while role and sources are
// still read from the stored message.
bool isInternalCheckIn(const AssistantChatMessage& message, const QString& content)
{
    if (!isAssistant(message))
        return false;
    const QString text = content.trimmed().toLower();
    // Under either name: chats stored before the rename hold check-ins under the old one.
    for (const QString& name : {QStringLiteral("ploxen"), QStringLiteral("tuskel")}) {
        if (text.contains(name + QStringLiteral(" check-in summary")) || text.startsWith(name + QStringLiteral(" check-in:")))
            return true;
    }
    if (text.startsWith(QLatin1String("check-in")) || text.contains(QLatin1String("showing only the latest reminders")))
        return true;
    // Has to come before the loop: with no sources the loop would find no objection and call the
    // reply a check-in.
    if (!message.sourceRefs || message.sourceRefs->isEmpty())
        return false;
    // A reply backed by nothing but assistant events is a check-in whatever it says; one source of
    // another type keeps it visible.
    for (const AssistantSourceReference& ref : *message.sourceRefs) {
        if (ref.sourceType != AssistantKnowledgeSourceType::assistantEvent)
            return false;
    }
    return true;
}

// Of the candidates, the ones shown: not a check-in, and no placeholder at or before the last
// settled reply.
QList<ShownCandidate> displayedCandidates(const QList<ShownCandidate>& candidates)
{
    // Position of the last settled reply, or -1 when there is none, and then no placeholder is
    // hidden. A check-in counts as settled here even though the loop below hides it.
    qsizetype anchor = -1;
    for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
        if (isAssistant(*candidates[i].message) && !candidates[i].message->pending()) {
            anchor = i;
            break;
        }
    }
    QList<ShownCandidate> shown;
    shown.reserve(candidates.size());
    for (const ShownCandidate& c : candidates) {
        const AssistantChatMessage& m = *c.message;
        if (isInternalCheckIn(m, c.content))
            continue;
        if (isAssistant(m) && m.pending() && anchor >= 0) {
            // The first candidate with this id gives the position, so if an id occurs twice the
            // earlier place decides. With the anchor at 3, a placeholder at 1 is skipped and one
            // at 5 stays.
            const auto first =
                std::find_if(candidates.begin(), candidates.end(), [&](const ShownCandidate& o) { return o.message->id == m.id; });
            if (first - candidates.begin() <= anchor)
                continue;
        }
        shown.append(c);
    }
    return shown;
}

// The messages with their cleaned texts, without the replies that clean to nothing and show
// nothing else.
QList<ShownCandidate> cleanedCandidates(const QList<AssistantChatMessage>& messages)
{
    QList<ShownCandidate> candidates;
    candidates.reserve(messages.size());
    for (const AssistantChatMessage& m : messages) {
        if (!isAssistant(m)) {
            candidates.append({&m, m.content});
            continue;
        }
        QString cleaned = sanitizeAssistantContent(m.content);
        if (cleaned.isEmpty() && !carriesContentBesidesText(m))
            continue;
        candidates.append({&m, cleaned == m.content ? m.content : std::move(cleaned)});
    }
    return candidates;
}

// The candidates as messages; the list itself when they are all of it, unchanged.
QList<AssistantChatMessage> shownList(const QList<AssistantChatMessage>& messages, const QList<ShownCandidate>& shown)
{
    // Candidates are taken from the list in order and at most once each, so equal length means
    // nothing was hidden and only the texts need comparing. Five messages with five candidates,
    // one of them cleaned, still make a new list.
    const bool whole = shown.size() == messages.size() &&
                       std::all_of(shown.begin(), shown.end(), [](const ShownCandidate& c) { return c.content == c.message->content; });
    if (whole)
        return messages;
    QList<AssistantChatMessage> out;
    out.reserve(shown.size());
    for (const ShownCandidate& c : shown) {
        out.append(*c.message);
        out.last().content = c.content;
    }
    return out;
}

}  // namespace

bool isInternalCheckInMessage(const AssistantChatMessage& message)
{
    return isInternalCheckIn(message, message.content);
}

// Hides without cleaning: check-ins are looked for in the texts exactly as passed in.
QList<AssistantChatMessage> displayedMessages(const QList<AssistantChatMessage>& messages)
{
    QList<ShownCandidate> candidates;
    candidates.reserve(messages.size());
    for (const AssistantChatMessage& m : messages)
        candidates.append({&m, m.content});
    return shownList(messages, displayedCandidates(candidates));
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
    // Proposals that name this message win. Those that name no message are considered only when it
    // has none of its own and is the newest reply.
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
    // Once a reply is displayed, pendingActionProposals() deals with the unowned cards; handing
    // them out here as well could draw a card twice.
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
        // The flat results are used only when the groups gave no line, so a file present in both
        // is not copied twice.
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
    // A section equal to an earlier one is left out and the first place kept: A, B, A is copied as
    // A, a blank line, B.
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
    // The capitalised spelling goes first to keep its capital; the case-blind replacement after it
    // would write a small "it" at the start of a sentence.
    out.replace(QStringLiteral("The system is configured"), QStringLiteral("It is configured"), Qt::CaseSensitive);
    out.replace(QStringLiteral("the system is configured"), QStringLiteral("it is configured"), Qt::CaseInsensitive);
    // The longer phrase goes before the shorter: the other way round, "fallback link" would come
    // out as "extra source link".
    out.replace(QStringLiteral("fallback link"), QStringLiteral("extra link"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("fallback"), QStringLiteral("extra source"), Qt::CaseInsensitive);
    static const QList<QRegularExpression> removed = [] {
        using O = QRegularExpression;
        const auto re = [](const char* p, O::PatternOptions o) { return O(QString::fromUtf8(p), o | O::UseUnicodePropertiesOption); };
        // With MultilineOption a pattern removes single lines anywhere in the reply. The last one
        // lacks it, so it matches only at the very start of the text, and its dot also takes
        // newlines: such a reply is removed to its end.
        return QList<O>{
            re("^Quick Context\\s*$", O::MultilineOption),
            re("^Auto-enhanced from note context\\s*$", O::MultilineOption),
            re("^\\s*memory compacted \\(auto\\)\\.?\\s*$", O::MultilineOption | O::CaseInsensitiveOption),
            re("^\\s*action dismissed\\.?\\s*$", O::MultilineOption | O::CaseInsensitiveOption),
            re("^\\s*check-?in\\s*\\n+\\s*(?:ploxen|tuskel) check-?in summary.*$", O::CaseInsensitiveOption | O::DotMatchesEverythingOption),
        };
    }();
    for (const QRegularExpression& re : removed)
        out.remove(re);
    // Removed lines leave their newlines behind; a run of four, say, shrinks to two, which is one
    // blank line.
    static const QRegularExpression blankRuns(QStringLiteral("\\n{3,}"));
    out.replace(blankRuns, QStringLiteral("\n\n"));
    return out.trimmed();
}

QList<AssistantChatMessage> postprocessMessages(const QList<AssistantChatMessage>& messages)
{
    return shownList(messages, cleanedCandidates(messages));
}

QList<AssistantChatMessage> shownMessages(const QList<AssistantChatMessage>& messages)
{
    // Cleaning comes first, so a settled reply that cleans to nothing is already gone and cannot
    // hide an earlier placeholder, and check-ins are recognised in the cleaned text.
    return shownList(messages, displayedCandidates(cleanedCandidates(messages)));
}

}  // namespace ploxen::AssistantChatPresentation
