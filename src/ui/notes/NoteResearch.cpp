/*
 * Turns a note into a search intent, gathers sources, has a text written from them and hands one
 * result to the workspace callbacks. A stage that comes back empty does not stop the run, which
 * then ends in a brief or the fallback brief instead of an article. The account lease is checked
 * once, after the last wait and before anything is shown.
 */
#include "ui/notes/NoteResearch.h"

#include "ui/notes/NoteTaskText.h"

#include <QStringList>

#include <algorithm>

namespace ploxen::NoteResearch {

ResearchIntent searchIntent(const QString& noteText, const Services& services)
{
    // The note is first read behind a command phrase, so that plain words such as "tomato plants"
    // can parse as a topic; only when that gives nothing is it parsed as it stands.
    std::optional<ResearchIntent> parsed = services.parse(QStringLiteral("write a short research article about ") + noteText);
    if (!parsed)
        parsed = services.parse(noteText);
    const QString inferred = NoteTaskText::inferTopic(noteText);
    const QString candidate = parsed ? parsed->topic.trimmed() : QString();
    ResearchIntent intent;
    intent.topic = candidate.isEmpty() ? inferred : candidate;
    intent.source = parsed && parsed->source == ResearchSource::news ? ResearchSource::news : ResearchSource::web;
    // Two more than the parsed limit, but at least eight: a limit of 5 gives 8, a limit of 10
    // gives 12.
    intent.limit = parsed ? std::max(parsed->limit + 2, kMinimumLimit) : kMinimumLimit;
    intent.intentKind = ResearchIntentKind::lookup;
    intent.outputMode = ResearchIntentOutputMode::assistantChatArticle;
    return intent;
}

ResearchSummaryDocument fallbackDocument(const QString& topic, const QList<PaperResult>& sources)
{
    QString block;
    if (!sources.isEmpty()) {
        QStringList lines;
        // Full encoding keeps a space in the address from breaking the Markdown link. Of seven
        // sources five are linked, while sourceCount still says 7.
        for (const PaperResult& source : sources.mid(0, kListedSources))
            lines.append(QStringLiteral("- [") + source.title + QStringLiteral("](") + source.url.toString(QUrl::FullyEncoded) + QStringLiteral(")"));
        block = QStringLiteral("\n\n## Sources\n\n") + lines.join(QLatin1Char('\n'));
    }
    ResearchSummaryDocument document;
    document.title = QStringLiteral("Research Brief \u2014 ") + topic;
    document.body = QStringLiteral("## Overview\n\nI couldn't complete a full long-form research article yet for **") + topic
                    + QStringLiteral("**.\n\nYou can retry from this workspace entry after refining the note topic.\n") + block;
    document.sourceCount = int(sources.size());
    document.sources = sources;
    return document;
}

QCoro::Task<void> run(QString noteText, Services services, AccountDataScope& scope, AccountDataLease owner)
{
    const ResearchIntent intent = searchIntent(noteText, services);
    QList<PaperResult> sources;
    if (services.search) {
        auto found = co_await services.search(intent, kSearchTimeoutMs);
        if (found.ok())
            sources = std::move(found).value();
    }
    std::optional<LongFormResearchOutput> output;
    if (services.compose)
        output = co_await services.compose(intent.topic, sources);
    // Another account signed in meanwhile: this note's research is not shown to it.
    if (!scope.isCurrent(owner))
        co_return;
    // No co_await lies between the account check and these calls; one added here would need the
    // check repeated after it.
    if (output && output->kind() == LongFormResearchOutput::Kind::article)
        services.showArticle(intent.topic, output->text(), sources, owner);
    else if (output && output->brief())
        services.showDocument(*output->brief(), owner);
    else
        services.showDocument(fallbackDocument(intent.topic, sources), owner);
}

}  // namespace NoteResearch
