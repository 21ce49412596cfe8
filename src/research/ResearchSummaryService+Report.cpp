// The assistant's research answer turned into a report draft: the answer and the research sources
// it cited, written up by a model in fixed sections, or laid out by fixed rules when the model is
// not asked or fails.

#include "research/ResearchSummaryService.h"

#include "platform/Log.h"
#include "platform/Regex.h"
#include "research/ResearchSummaryText.h"

#include <QUrl>

#include <algorithm>

namespace ploxen {

namespace {

// The sections match, in name and order, those that deterministicAssistantReport lays out, so a
// report has the same shape whichever way it was written. A change to one belongs in the other
// too.
const QString reportSystemPrompt = QStringLiteral(
    "You turn grounded research into a polished internal report draft.\n"
    "Output markdown only.\n"
    "Do not use code fences.\n"
    "Keep the writing clear, concrete, and team-ready.\n"
    "Use exactly these sections in this order:\n"
    "# Title\n"
    "## Executive Overview\n"
    "## Key Findings\n"
    "## What Matters\n"
    "## Risks / Caveats\n"
    "## Recommended Next Steps\n"
    "## Sources\n"
    "Rules:\n"
    "- Base the report only on the provided answer and sources.\n"
    "- Do not invent facts, numbers, quotes, or claims.\n"
    "- Keep source bullets linkable where URLs are available.\n"
    "- Keep the tone polished but not corporate-fluffy.");

// Sits between the What Matters bullets and the source bullets. It ends with the Sources heading
// and a line break, so the source lines have to be appended directly after it.
const QString reportRisksAndNextSteps = QStringLiteral(
    "\n\n## Risks / Caveats\n- This draft is based only on the sources gathered in Assistant during the original research reply.\n"
    "- Important claims should still be checked against the linked sources before sharing widely.\n\n## Recommended Next Steps\n"
    "- Review the linked sources for any claim you want to quote directly.\n- Open this draft in Google Docs to shape it for your final "
    "audience.\n\n## Sources\n");

QString reportFlat(const QString& text) { return ResearchSummaryText::collapsed(text).trimmed(); }

// References of another type or with a blank title are dropped before anything is numbered or
// counted, so both [1] in a report and the source count refer to this filtered list. The caller's
// order is kept.
QList<AssistantSourceReference> researchReferences(const QList<AssistantSourceReference>& references)
{
    QList<AssistantSourceReference> kept;
    for (const AssistantSourceReference& reference : references) {
        if (reference.sourceType == AssistantKnowledgeSourceType::research && !reference.title.trimmed().isEmpty())
            kept << reference;
    }
    return kept;
}

}  // namespace

// Tries the reference's own ref first, then the first link in its snippet. With neither, the
// callers write "Unavailable" or leave the address out.
std::optional<QString> ResearchSummaryService::researchURLString(const AssistantSourceReference& reference)
{
    QString ref = reference.sourceRef;
    // The prefix must go before parsing, or "research" would itself be read as the scheme of the
    // URL.
    ref.remove(QStringLiteral("research:web:"));
    const QUrl url(ref, QUrl::StrictMode);
    // A bare identifier can parse as a valid relative URL, so having a scheme is tested as well.
    if (url.isValid() && !url.scheme().isEmpty())
        return url.toString(QUrl::FullyEncoded);
    // The last character class leaves out closing punctuation, so a link at the end of a sentence
    // or inside brackets is captured without the full stop or bracket that follows it.
    static const Regex link(QStringLiteral("(?i)\\b(?:https?://|www\\.)[^\\s<>\"]+[^\\s<>\".,;:!?)\\]]"));
    if (const std::optional<RegexMatch> found = link.firstMatch(reference.snippet.trimmed()))
        return found->captured();
    return std::nullopt;
}

// Gives the model the topic, the earlier answer and a numbered digest. Missing parts are spelled
// out in words, so the model sees that a snippet or address is absent instead of finding an empty
// field.
QString ResearchSummaryService::assistantReportUserMessage(const QString& topic, const QString& answer,
                                                           const QList<AssistantSourceReference>& references)
{
    QStringList digest;
    // At most six references go into the digest: with eight, the model sees [1] to [6], while the
    // finished document still counts eight.
    for (qsizetype i = 0; i < std::min<qsizetype>(references.size(), 6); ++i) {
        const AssistantSourceReference& reference = references[i];
        const QString snippet = reportFlat(reference.snippet);
        digest << QStringLiteral("[%1] ").arg(i + 1) + reference.title + QStringLiteral("\nSnippet: ")
                      + (snippet.isEmpty() ? QStringLiteral("No snippet available.") : snippet) + QStringLiteral("\nURL: ")
                      + researchURLString(reference).value_or(QStringLiteral("Unavailable"));
    }
    return QStringLiteral("Topic: ") + topic + QStringLiteral("\n\nCurrent assistant answer:\n")
           + (answer.isEmpty() ? QStringLiteral("No prior assistant summary available.") : answer) + QStringLiteral("\n\nSource digest:\n")
           + digest.join(QStringLiteral("\n\n"));
}

// Needs at least one reference for its lists to have entries; createAssistantReport checks that
// before calling. With eight references it writes five findings, three What Matters bullets and
// five sources, and reports a source count of eight.
ResearchSummaryDocument ResearchSummaryService::deterministicAssistantReport(const QString& topic, const QString& answer,
                                                                             const QList<AssistantSourceReference>& references)
{
    const QList<AssistantSourceReference> top = references.mid(0, 5);
    const QString overview = ResearchSummaryText::firstCharacters(reportFlat(answer), 420);
    QStringList findings, matters, sources;
    // Findings and sources take their number from the same index, so [2] among the findings is [2]
    // in the source list.
    for (qsizetype i = 0; i < top.size(); ++i) {
        const QString number = QString::number(i + 1);
        const QString snippet = reportFlat(top[i].snippet);
        findings << (snippet.isEmpty() ? QStringLiteral("- [") + number + QStringLiteral("] ") + top[i].title
                                       : QStringLiteral("- [") + number + QStringLiteral("] ") + top[i].title + QStringLiteral(": ")
                                             + ResearchSummaryText::firstCharacters(snippet, 220));
        // Only the first three references reach What Matters, with a shorter cut of the snippet
        // than in the findings, or the title when there is no snippet.
        if (i < 3)
            matters << QStringLiteral("- ") + (snippet.isEmpty() ? top[i].title : ResearchSummaryText::firstCharacters(snippet, 180));
        const std::optional<QString> url = researchURLString(top[i]);
        sources << QStringLiteral("- [") + number + QStringLiteral("] ") + top[i].title + (url ? QStringLiteral(" \u2014 ") + *url : QString());
    }
    const QString body = QStringLiteral("# ") + topic + QStringLiteral("\n\n## Executive Overview\n")
                         + (overview.isEmpty() ? QStringLiteral("This report draft is based on the cited research sources gathered in Assistant.") : overview)
                         + QStringLiteral("\n\n## Key Findings\n") + findings.join(QLatin1Char('\n')) + QStringLiteral("\n\n## What Matters\n")
                         + matters.join(QLatin1Char('\n')) + reportRisksAndNextSteps + sources.join(QLatin1Char('\n'));
    return ResearchSummaryDocument{QStringLiteral("Report Draft: ") + topic, body, int(references.size()), std::nullopt, std::nullopt};
}

// The arguments are taken by value because the coroutine may be suspended after the caller's own
// variables are gone. The service itself must outlive the task, since operations_ is read again
// after the await.
ResearchTask<ResearchSummaryDocument> ResearchSummaryService::createAssistantReport(QString topic, QString answer,
                                                                                    QList<AssistantSourceReference> sourceRefs,
                                                                                    std::optional<bool> preferNetwork) const
{
    using Outcome = Result<ResearchSummaryDocument, ResearchError>;
    // Taken before the await, so that a change of account while the model works can be noticed
    // afterwards.
    const AccountDataLease lease = operations_.accountScope->current();
    const QString trimmedTopic = topic.trimmed();
    const QString trimmedAnswer = answer.trimmed();
    const QList<AssistantSourceReference> references = researchReferences(sourceRefs);
    // A blank topic, or no reference left after filtering, ends as an empty-input error and not as
    // a report without sources.
    if (trimmedTopic.isEmpty() || references.isEmpty())
        co_return Outcome(failure(ResearchError::other(description(ResearchSummaryError::emptyInput))));
    // The caller's preference wins over the configured default. Without a chat operation the rules
    // write the report whatever the preference is.
    if (!preferNetwork.value_or(operations_.assistantReportPrefersNetwork) || !operations_.chat)
        co_return deterministicAssistantReport(trimmedTopic, trimmedAnswer, references);
    ChatRequest request{model, reportSystemPrompt, assistantReportUserMessage(trimmedTopic, trimmedAnswer, references), 0.2, 1500, 20000, 0};
    const Reply reply = co_await operations_.chat(std::move(request));
    // Checked before the reply is looked at, so neither the model's text nor the fallback report
    // reaches an account that did not ask for it.
    if (!operations_.accountScope->isCurrent(lease))
        co_return Outcome(failure(ResearchError::cancellation()));
    // An empty answer is a failure too: the fixed-rule report stands in for it.
    const QString text = reply.ok() ? reply.value().trimmed() : QString();
    if (text.isEmpty()) {
        LogLine(QStringLiteral("[ResearchSummaryService]"), QStringLiteral("⚠️"))
            .text(QStringLiteral("Falling back to deterministic assistant report: ")
                  + (reply.ok() ? description(ResearchSummaryError::invalidResponse) : reply.error()));
        co_return deterministicAssistantReport(trimmedTopic, trimmedAnswer, references);
    }
    co_return ResearchSummaryDocument{QStringLiteral("Report Draft: ") + trimmedTopic, normalizedMarkdownForSummary(text), int(references.size()),
                                      std::nullopt, std::nullopt};
}

}  // namespace ploxen
