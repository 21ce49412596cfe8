/*
 * Turns a topic and a list of sources into article text by running up to two prompts through the
 * bound operations and checking each reply. The public entry points hand a copy of the operations
 * to a coroutine, which asks with the source notes, then from the topic alone, and stops at the
 * first reply that passes `sanitizeArticle` and then `hasMinimumArticleQuality`. Cleaning comes
 * first because the gate counts words and looks for phrases in what is left. Having no result is
 * an empty optional; the log says why a reply failed or was rejected.
 */
#include "research/ResearchArticleComposer.h"

#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/TextTools.h"

#include <memory>

namespace ploxen {

namespace {

using ArticleOps = ResearchArticleComposer::Operations;

const QString kArticleSystemPrompt = QStringLiteral(
    "You are a professional researcher and investigative journalist.\n"
    "Return only the final user-facing article.\n"
    "Never output chain-of-thought, reasoning tags, hidden notes, or planning text.");

const QString kArticleNarrativeLine =
    QStringLiteral("- Write natural narrative prose; do not use template blocks such as Key Findings/What Matters/Risks/Next Steps.");

// Matched against lower-cased text, so every entry must be lower case. The match is anywhere in
// the text: "### Key Findings" contains "## key findings" and is rejected too, and a single phrase
// is enough to lose the article.
const QStringList kArticleTemplatePhrases{QStringLiteral("## key findings"),
                                   QStringLiteral("## what matters"),
                                   QStringLiteral("## risks / caveats"),
                                   QStringLiteral("## next steps"),
                                   QStringLiteral("duckduckgo returned no instant answers"),
                                   QStringLiteral("open the top 2 sources"),
                                   QStringLiteral("validate claims directly in the linked sources"),
                                   QStringLiteral("save critical findings into notes or docs"),
                                   QStringLiteral("short research article:"),
                                   QStringLiteral("research summary:")};

// The leading line break ties the match to the start of a line and to two marks: "\n###
// references" does not match, "\n## references and notes" does. A heading on the very first line
// has no break before it and is not found.
const QStringList kArticleReferencesHeadings{QStringLiteral("\n## references"), QStringLiteral("\n## quellen"), QStringLiteral("\n## further reading")};

void logArticleComposer(const QString& text)
{
    LogLine(QStringLiteral("[ResearchArticleComposer]"), QStringLiteral("⚠️"), LogLevel::Warning).text(text);
}

QString articleSourceNote(int position, const PaperResult& source)
{
    const QString raw = toString(source.source);
    const QString kind = raw.left(1).toUpper() + raw.mid(1).toLower();
    const QString snippet = TextTools::trimmed(source.snippet);
    // The title is appended after `arg` has run, so a "%1" inside a title is kept. A blank snippet
    // gets a fixed sentence, so that no note ends in an empty field.
    return QStringList{QStringLiteral("[%1] ").arg(position) + source.title, QStringLiteral("Source: ") + kind,
                       QStringLiteral("URL: ") + source.url.toString(QUrl::FullyEncoded),
                       QStringLiteral("Snippet: ") + (snippet.isEmpty() ? QStringLiteral("No snippet available.") : snippet)}
        .join(QLatin1Char('\n'));
}

// The request's article when it passes the gate; the log names what went wrong otherwise.
QCoro::Task<std::optional<QString>> attemptArticle(std::shared_ptr<const ArticleOps> ops, ResearchArticlePrompt prompt, QString label)
{
    QCoro::Task<Result<ResearchArticleReply, QString>> running = ops->runPrompt(std::move(prompt));
    const Result<ResearchArticleReply, QString> reply = co_await std::move(running);
    if (!reply) {
        logArticleComposer(label + QStringLiteral(" article generation failed: ") + reply.error());
        co_return std::nullopt;
    }
    // Text that cleaning empties is still passed to the gate, which turns it down, so it is logged
    // as a rejection with its lane and model and not as a failed request.
    const QString article = ResearchArticleComposer::sanitizeArticle(reply.value().cleanOutput);
    if (ResearchArticleComposer::hasMinimumArticleQuality(article))
        co_return article;
    logArticleComposer(label + QStringLiteral(" article rejected by quality gate (lane=%1 model=%2)").arg(reply.value().laneUsed, reply.value().modelUsed));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> composeArticleText(std::shared_ptr<const ArticleOps> ops, QString topic, QList<PaperResult> sources)
{
    const QString trimmed = TextTools::trimmed(topic);
    if (trimmed.isEmpty())
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> grounded =
        attemptArticle(ops, ResearchArticleComposer::groundedPrompt(trimmed, sources), QStringLiteral("Grounded"));
    if (std::optional<QString> article = co_await std::move(grounded))
        co_return article;
    QCoro::Task<std::optional<QString>> topicOnly =
        attemptArticle(ops, ResearchArticleComposer::topicOnlyPrompt(trimmed), QStringLiteral("Topic-only"));
    co_return co_await std::move(topicOnly);
}

QCoro::Task<std::optional<LongFormResearchOutput>> composeArticleOrBriefText(std::shared_ptr<const ArticleOps> ops, QString topic, QList<PaperResult> sources)
{
    QCoro::Task<std::optional<QString>> composing = composeArticleText(ops, topic, sources);
    if (const std::optional<QString> article = co_await std::move(composing))
        co_return LongFormResearchOutput::article(*article);
    // A brief needs sources, so without them the result stays empty. A blank topic with sources
    // does get past here, since `composeArticleText` gives nothing for it, and the topic goes on
    // untrimmed.
    if (sources.isEmpty())
        co_return std::nullopt;
    QCoro::Task<Result<ResearchSummaryDocument, ResearchError>> summarizing = ops->summarize(topic, sources);
    const Result<ResearchSummaryDocument, ResearchError> brief = co_await std::move(summarizing);
    if (!brief) {
        logArticleComposer(QStringLiteral("Structured brief fallback failed: ") + brief.error().description());
        co_return std::nullopt;
    }
    co_return LongFormResearchOutput::structuredBrief(brief.value());
}

}  // namespace

ResearchArticlePrompt ResearchArticleComposer::groundedPrompt(const QString& topic, const QList<PaperResult>& sources)
{
    QStringList notes;
    // The list's order decides which sources the model sees, as the surplus is cut from the end.
    // Index 0 becomes "[1]" and index 5 "[6]".
    for (qsizetype i = 0; i < sources.size() && i < kMaximumSources; ++i)
        notes << articleSourceNote(int(i + 1), sources[i]);
    // The topic is concatenated, not put in through `arg`, so a "%1" in it is kept. The empty
    // first list entry makes the blank line after the topic.
    const QString user = QStringLiteral("Write a short but substantive research article about:\n") + topic + QStringLiteral("\n")
                         + QStringList{QString(),
                                       QStringLiteral("Use the provided source notes. If evidence is weak, state uncertainty clearly."),
                                       QString(),
                                       QStringLiteral("Required output format:"),
                                       QStringLiteral("- One clear title line."),
                                       QStringLiteral("- 3-5 short sections with markdown headings."),
                                       kArticleNarrativeLine,
                                       QStringLiteral("- End with a short \"References\" section listing 3-6 source links."),
                                       QString(),
                                       QStringLiteral("Source notes:"),
                                       notes.join(QStringLiteral("\n\n"))}
                               .join(QLatin1Char('\n'));
    return ResearchArticlePrompt{kArticleSystemPrompt, user, 0.3, 5200, 2};
}

ResearchArticlePrompt ResearchArticleComposer::topicOnlyPrompt(const QString& topic)
{
    const QString user =
        QStringLiteral("Write a short but substantive research article about:\n") + topic + QStringLiteral("\n")
        + QStringList{QString(), QStringLiteral("Required output format:"), QStringLiteral("- One clear title line."),
                      QStringLiteral("- 3-5 short sections with markdown headings."), kArticleNarrativeLine,
                      QStringLiteral("- End with a short \"References\" section; when live sources are unavailable, use a \"Further reading\" "
                                     "list with search terms.")}
              .join(QLatin1Char('\n'));
    // The temperature is the one number that differs from the grounded request. "Further reading"
    // is among the headings the gate accepts, so an article without live links can still pass.
    return ResearchArticlePrompt{kArticleSystemPrompt, user, 0.35, 5200, 2};
}

QString ResearchArticleComposer::sanitizeArticle(const QString& input)
{
    // Applied in this order. The two block patterns need the closing tag, so an unclosed block
    // stays in the text. The line patterns take the blank space before the phrase and the rest of
    // its line, but leave the line break after it.
    static const QStringList patterns{
        QStringLiteral(R"((?is)<think\b[^>]*>[\s\S]*?</think>)"),
        QStringLiteral(R"((?is)<reasoning\b[^>]*>[\s\S]*?</reasoning>)"),
        QStringLiteral(R"((?im)^\s*reasoning\s*:.*$)"),
        QStringLiteral(R"((?im)^\s*analysis\s*:.*$)"),
        QStringLiteral(R"((?im)^\s*internal\s+reasoning\s*:.*$)"),
        QStringLiteral(R"((?im)^\s*let me think\b.*$)"),
        QStringLiteral(R"((?im)^\s*first,\s*i need to\b.*$)"),
        QStringLiteral(R"((?im)^\s*step\s*1\s*:.*$)"),
        QStringLiteral(R"((?im)^\s*research summary\s*:.*$)"),
        QStringLiteral(R"((?im)^\s*short research article\s*:.*$)"),
    };
    QString text = input;
    for (const QString& pattern : patterns)
        text = Regex(pattern).replace(text, QString());
    // Removed lines leave their breaks behind: "a\n\nLet me think\n\nb" has become "a\n\n\nb" by
    // now, and this brings it back to "a\n\nb".
    text = TextTools::trimmed(Regex(QStringLiteral(R"(\n{3,})")).replace(text, QStringLiteral("\n\n")));
    return text.toLower().startsWith(QStringLiteral("sources:")) ? QString() : text;
}

bool ResearchArticleComposer::hasMinimumArticleQuality(const QString& input)
{
    const QString text = TextTools::trimmed(input);
    if (text.isEmpty())
        return false;
    const QString lower = text.toLower();
    if (lower.startsWith(QStringLiteral("sources:")) || lower == QLatin1String("sources"))
        return false;
    for (const QString& phrase : kArticleTemplatePhrases) {
        if (lower.contains(phrase))
            return false;
    }
    // Counted over the whole text, headings and references included: 119 words fail, 120 pass.
    if (TextTools::words(text).size() < kMinimumWords)
        return false;
    if (!lower.contains(QStringLiteral("\n## ")) && !lower.contains(QStringLiteral("# ")))
        return false;
    bool hasReferences = false;
    for (const QString& heading : kArticleReferencesHeadings)
        hasReferences = hasReferences || lower.contains(heading);
    if (!hasReferences)
        return false;
    int paragraphs = 0;
    // A paragraph is whatever stands between blank lines, headings too: a title, a section
    // heading, a block of prose and the references, each set apart by a blank line, make 4 and
    // pass.
    for (const QString& piece : text.split(QStringLiteral("\n\n"))) {
        if (!TextTools::trimmed(piece).isEmpty())
            ++paragraphs;
    }
    return paragraphs >= kMinimumParagraphs;
}

QCoro::Task<std::optional<QString>> ResearchArticleComposer::composeArticle(QString topic, QList<PaperResult> sources) const
{
    // The task gets its own copy of the operations, so it depends neither on this composer's
    // lifetime nor on later changes to the public member.
    return composeArticleText(std::make_shared<const ArticleOps>(operations), std::move(topic), std::move(sources));
}

QCoro::Task<std::optional<LongFormResearchOutput>> ResearchArticleComposer::composeArticleOrBrief(QString topic, QList<PaperResult> sources) const
{
    return composeArticleOrBriefText(std::make_shared<const ArticleOps>(operations), std::move(topic), std::move(sources));
}

}  // namespace ploxen
