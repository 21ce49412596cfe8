/*
 * Carries out one follow-up command on earlier research results or on selected text and returns
 * one outcome describing what to show, copy, insert or save. execute hands a shared copy of the
 * operations to a coroutine that switches on the action's kind. Result actions read the session or
 * a single result, while selection actions first settle which text is meant. Searching and writing
 * go through the operations, and each awaited step that can report cancellation is checked for it
 * before its result is used. Other failures of a search or summary fall back to text built
 * locally.
 */
#include "research/ResearchFollowUpCoordinator.h"

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Regex.h"
#include "research/WebSearchLink.h"
#include "text/TextTools.h"

#include <algorithm>
#include <memory>

namespace ploxen {

namespace {

using FollowUpOps = ResearchFollowUpCoordinator::Operations;
using FollowUpOutcome = ResearchFollowUpOutcome;

// Shared by the two list summaries and by the return after the action switch.
const QString kFollowUpNoResultsToSummarize = QStringLiteral("No research results to summarize");

FollowUpOutcome followUpUnavailable(QString message, std::optional<QString> hint = std::nullopt)
{
    FollowUpOutcome outcome;
    outcome.kind = FollowUpOutcome::Kind::unavailable;
    outcome.message = std::move(message);
    outcome.hint = std::move(hint);
    return outcome;
}

// The place goes into the log alone, as "search", "summary" or "selection_summary"; the outcome
// says no more than that it was cancelled.
FollowUpOutcome followUpCancelled(const QString& where)
{
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧭")).text(QStringLiteral("Research follow-up cancelled")).kv(QStringLiteral("at"), where);
    FollowUpOutcome outcome;
    outcome.kind = FollowUpOutcome::Kind::cancelled;
    return outcome;
}

FollowUpOutcome followUpDocument(ResearchFollowUpDocumentOutput output)
{
    FollowUpOutcome outcome;
    outcome.kind = FollowUpOutcome::Kind::document;
    // Copied before the next line moves the output away; in the other order the final text would
    // be read from a moved-from object.
    outcome.finalText = output.finalText;
    outcome.output = std::move(output);
    return outcome;
}

ResearchSummaryDocument plainSummaryDocument(QString title, QString body, int sourceCount)
{
    return ResearchSummaryDocument{std::move(title), std::move(body), sourceCount, std::nullopt, std::nullopt};
}

// Decides whether a summary that succeeded is usable: a body of spaces and line breaks counts as
// nothing written.
bool hasVisibleText(const QString& text)
{
    return !TextTools::trimmed(text).isEmpty();
}

// The fallback is for a session without an intent. An intent whose topic is empty still wins, and
// gives an empty topic.
QString lastTopicOr(const ResearchSessionSnapshot& snapshot, const QString& fallback)
{
    return snapshot.intent ? snapshot.intent->topic : fallback;
}

QString numberedResultSummaries(const FollowUpOps& ops, const QList<PaperResult>& results)
{
    QStringList blocks;
    for (qsizetype i = 0; i < results.size(); ++i)
        blocks << QStringLiteral("%1. %2\n").arg(i + 1).arg(results[i].title) + ops.resultSummary(results[i]);
    return blocks.join(QStringLiteral("\n\n"));
}

// Text sent with the request comes first, and a capture is made only when that text is absent or
// blank. The returned text is trimmed and not empty, so callers need to test only for nullopt. The
// parameters are taken by value so that they live in the coroutine across the wait.
QCoro::Task<std::optional<QString>> resolvedFollowUpSelection(std::shared_ptr<const FollowUpOps> ops, ResearchFollowUpCoordinatorRequest request)
{
    if (request.selectedText) {
        const QString given = TextTools::trimmed(*request.selectedText);
        if (!given.isEmpty())
            co_return given;
    }
    QCoro::Task<std::optional<QString>> capturing = ops->captureSelection();
    if (const std::optional<QString> captured = co_await std::move(capturing)) {
        const QString text = TextTools::trimmed(*captured);
        if (!text.isEmpty())
            co_return text;
    }
    co_return std::nullopt;
}

// Stands in for a search hit when there are none, so the writer still gets one source: the
// selection itself as the snippet, under the topic as title. The time comes from the clock passed
// in, and the address falls back to the default results page when no link can be made from the
// topic.
PaperResult localFallbackResult(const QString& topic, const QString& selectedText, const Clock& clock)
{
    PaperResult result;
    result.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    result.title = topic;
    result.venue = QStringLiteral("Local");
    result.publishedAt = Date::fromDateTime(clock.wallNow());
    result.snippet = selectedText;
    result.source = ResearchSource::web;
    result.url = WebSearchLink::url(topic).value_or(WebSearchLink::defaultResultsAddress());
    return result;
}

// A summary of results as a document the user can copy; the local notes stand in when the writer
// fails or writes nothing, since an empty summary would wipe the clipboard for nothing.
QCoro::Task<FollowUpOutcome> resultListSummary(std::shared_ptr<const FollowUpOps> ops, QString topic, QList<PaperResult> results,
                                    ResearchSummaryDocument fallback, QString finalText)
{
    QCoro::Task<Result<ResearchSummaryDocument, ResearchError>> summarizing = ops->summarize(topic, results);
    const Result<ResearchSummaryDocument, ResearchError> summary = co_await std::move(summarizing);
    // Cancellation is the one error that ends the action; other errors go on to the local
    // fallback.
    if (!summary && summary.error().isCancellation())
        co_return followUpCancelled(QStringLiteral("summary"));
    const ResearchSummaryDocument document = summary && hasVisibleText(summary.value().body) ? summary.value() : std::move(fallback);
    // The false means the selection is not to be replaced: this document comes from research
    // results, not from text the user selected. The clipboard gets the body of whichever document
    // was chosen above.
    co_return followUpDocument(ResearchFollowUpDocumentOutput{document, document.body, std::move(finalText), false,
                                                             QStringLiteral("research-follow-up"), QStringLiteral("Inserted"),
                                                             QStringLiteral("Summary copied")});
}

// A result made from the selection takes its place only where the user asked for instant
// rewrites; otherwise it opens for reading and the selection stays as the user left it.
bool replacesTheSelection(const ResearchFollowUpCoordinatorRequest& request)
{
    return request.autoInject && request.instantSelectedTextRewriteEnabled;
}

// Empty prep and caveats are skipped so they leave no blank line. A guide with two steps and only
// caveats gives the title, "1. ...", "2. ..." and the caveats, each on its own line.
QString howToGuideClipboardText(const HowToGuide& guide)
{
    QStringList lines{guide.title};
    if (!guide.prep.isEmpty())
        lines << guide.prep;
    for (qsizetype i = 0; i < guide.steps.size(); ++i)
        lines << QStringLiteral("%1. %2").arg(i + 1).arg(guide.steps[i].text);
    if (!guide.caveats.isEmpty())
        lines << guide.caveats;
    return lines.join(QLatin1Char('\n'));
}

// A failed summary still gives a document outcome, built around the selection; only a cancelled
// one gives none.
QCoro::Task<FollowUpOutcome> summarizeSelectedText(std::shared_ptr<const FollowUpOps> ops, ResearchFollowUpCoordinatorRequest request, QString selection)
{
    QCoro::Task<Result<ResearchSummaryDocument, ResearchError>> summarizing = ops->summarizeSelection(selection, request.languageHint);
    const Result<ResearchSummaryDocument, ResearchError> summary = co_await std::move(summarizing);
    if (!summary && summary.error().isCancellation())
        co_return followUpCancelled(QStringLiteral("selection_summary"));
    ResearchFollowUpDocumentOutput output;
    if (summary) {
        output.document = summary.value();
        // When the writer succeeds with a blank body, its document is kept as it is, but the
        // clipboard text becomes the selection, so the user is not handed an empty copy.
        output.clipboardText = hasVisibleText(summary.value().body) ? summary.value().body : selection;
    } else {
        output.document = plainSummaryDocument(QStringLiteral("Selection Summary"), selection, 1);
        output.clipboardText = selection;
    }
    output.finalText = QStringLiteral("Selection summary generated");
    output.shouldReplaceSelection = replacesTheSelection(request);
    output.injectionSource = QStringLiteral("summarize-selection");
    output.insertedToast = QStringLiteral("Summary inserted");
    output.copiedToast = QStringLiteral("Summary copied");
    co_return followUpDocument(std::move(output));
}

// Searches the web for the selection's topic, has the findings summarised, and appends them to the
// selection. cloudWarning is called without a check, so it must hold a function whenever the
// request lacks cloud access; onProgress may be empty.
QCoro::Task<FollowUpOutcome> augmentSelectedText(std::shared_ptr<const FollowUpOps> ops, const Clock* clock, ResearchFollowUpCoordinatorRequest request,
                                      QString selection, std::function<void(ResearchFollowUpProgress)> onProgress,
                                      std::function<QString()> cloudWarning)
{
    // Runs of whitespace become one space, so a selection spread over several lines gives a topic
    // on one line. The selection itself keeps its line breaks for the combined text below.
    const QString collapsed = TextTools::trimmed(Regex(QStringLiteral(R"(\s+)")).replace(selection, QStringLiteral(" ")));
    const QString topic = TextTools::leadingGraphemes(collapsed, ResearchFollowUpCoordinator::kAugmentTopicCharacters);
    // Settled before any progress is reported or search started: without cloud access the outcome
    // is a warning answer, with the topic in place of the question.
    if (!request.hasResearchCloudAccess) {
        const QString warning = cloudWarning();
        FollowUpOutcome outcome;
        outcome.kind = FollowUpOutcome::Kind::warningAnswer;
        outcome.topic = topic;
        outcome.answer = FactualAnswer{topic, warning, {}, FactualAnswer::Style::warning};
        outcome.finalText = warning;
        co_return outcome;
    }

    if (onProgress)
        onProgress(ResearchFollowUpProgress::researchingContext);
    const ResearchIntent intent{topic, ResearchFollowUpCoordinator::kAugmentSearchLimit, ResearchSource::web, ResearchIntentKind::lookup,
                                ResearchIntentOutputMode::panel};
    QCoro::Task<Result<QList<PaperResult>, ResearchError>> searching = ops->search(intent, ResearchFollowUpCoordinator::kAugmentSearchTimeoutMs);
    const Result<QList<PaperResult>, ResearchError> searched = co_await std::move(searching);
    if (!searched && searched.error().isCancellation())
        co_return followUpCancelled(QStringLiteral("search"));
    // A search that failed for a reason other than cancellation is treated like one that found
    // nothing, and the work goes on.
    const QList<PaperResult> results = searched ? searched.value() : QList<PaperResult>{};

    QList<PaperResult> input = results;
    if (input.isEmpty())
        input << localFallbackResult(topic, selection, *clock);
    QCoro::Task<Result<ResearchSummaryDocument, ResearchError>> summarizing = ops->summarize(topic, input);
    const Result<ResearchSummaryDocument, ResearchError> summary = co_await std::move(summarizing);
    if (!summary && summary.error().isCancellation())
        co_return followUpCancelled(QStringLiteral("summary"));

    QString extra;
    // The bullets are cut from the summary, with the found results as a reserve. Without a usable
    // summary, up to three result titles take their place, or a fixed line when nothing was found.
    if (summary && hasVisibleText(summary.value().body)) {
        extra = ResearchFollowUpCoordinator::compactBulletSummary(summary.value().body, results);
    } else {
        QStringList titles;
        for (const PaperResult& result : results.mid(0, 3))
            titles << QStringLiteral("- ") + result.title;
        extra = titles.isEmpty() ? QStringLiteral("- No additional context found.") : titles.join(QLatin1Char('\n'));
    }
    // The user's text comes first and unshortened, so replacing the selection with this adds to it
    // and does not lose the original wording.
    const QString combined = selection + QStringLiteral("\n\n### Extra Context\n") + extra;
    co_return followUpDocument(ResearchFollowUpDocumentOutput{plainSummaryDocument(QStringLiteral("Selection + Context"), combined, int(results.size())),
                                                             combined, QStringLiteral("Selection research appended"), replacesTheSelection(request),
                                                             QStringLiteral("research-append-selection"),
                                                             QStringLiteral("Added context to selection"), QStringLiteral("Context copied")});
}

// Picks the steps for the action's kind. The arguments are held by value because the coroutine may
// resume after its caller has returned; the clock is a plain pointer and must outlive the task.
QCoro::Task<FollowUpOutcome> runFollowUpAction(std::shared_ptr<const FollowUpOps> ops, const Clock* clock, ResearchFollowUpCoordinatorRequest request,
                         std::function<void(ResearchFollowUpProgress)> onProgress, std::function<QString()> cloudWarning)
{
    using Kind = ResearchFollowUpAction::Kind;
    const ResearchFollowUpAction action = request.intent.action;
    switch (action.kind()) {
    case Kind::summarizeResult: {
        // An action without an index asks for result 0, and if there is none the message names
        // that number.
        const int n = action.index().value_or(0);
        const std::optional<PaperResult> result = ops->resultAtIndex(n);
        if (!result)
            co_return followUpUnavailable(QStringLiteral("No research result %1 found").arg(n));
        const QList<PaperResult> one{*result};
        QCoro::Task<FollowUpOutcome> summarizing =
            resultListSummary(ops, result->title, one, plainSummaryDocument(QStringLiteral("Summary of result %1").arg(n), ops->resultSummary(*result), 1),
                           QStringLiteral("Research summary generated for result %1").arg(n));
        co_return co_await std::move(summarizing);
    }
    case Kind::summarizeFirst: {
        // A copy taken before the wait, so the topic, the count and the results stay consistent
        // even if the session changes while the summary is being written.
        const ResearchSessionSnapshot snapshot = ops->sessionSnapshot();
        if (snapshot.results.isEmpty())
            co_return followUpUnavailable(kFollowUpNoResultsToSummarize);
        // Bounded to between 1 and the number of results. With five results, a request for 3 gives
        // 3, for 10 gives 5, and a missing, zero or negative count gives 1. The lower bound relies
        // on the empty check above.
        const int m = std::max(1, int(std::min<qsizetype>(snapshot.results.size(), action.count().value_or(0))));
        const QList<PaperResult> first = snapshot.results.mid(0, m);
        QCoro::Task<FollowUpOutcome> summarizing =
            resultListSummary(ops, lastTopicOr(snapshot, QStringLiteral("Research")), first,
                           plainSummaryDocument(QStringLiteral("Summary of first %1 results").arg(m), numberedResultSummaries(*ops, first), m),
                           QStringLiteral("Research summary generated for first %1 results").arg(m));
        co_return co_await std::move(summarizing);
    }
    case Kind::summarizeAll: {
        const ResearchSessionSnapshot snapshot = ops->sessionSnapshot();
        if (snapshot.results.isEmpty())
            co_return followUpUnavailable(kFollowUpNoResultsToSummarize);
        // Capped before counting, so the number in the title and the final text is that of the
        // results summarised, which can be smaller than the session's total.
        const QList<PaperResult> all = snapshot.results.mid(0, ResearchFollowUpCoordinator::kSummarizeAllLimit);
        const int k = int(all.size());
        QCoro::Task<FollowUpOutcome> summarizing =
            resultListSummary(ops, lastTopicOr(snapshot, QStringLiteral("Research")), all,
                           plainSummaryDocument(QStringLiteral("Summary of all results (%1)").arg(k), numberedResultSummaries(*ops, all), k),
                           QStringLiteral("Research summary generated for all results (%1)").arg(k));
        co_return co_await std::move(summarizing);
    }
    case Kind::howToFromResult: {
        const int n = action.index().value_or(0);
        const std::optional<PaperResult> result = ops->resultAtIndex(n);
        if (!result)
            co_return followUpUnavailable(QStringLiteral("No research result %1 found").arg(n));
        const QList<PaperResult> one{*result};
        QCoro::Task<HowToGuide> building = ops->buildHowToGuide(result->title, one);
        // The builder returns a guide rather than a Result, so there is no error or cancellation
        // to tell apart here.
        const HowToGuide guide = co_await std::move(building);
        FollowUpOutcome outcome;
        outcome.kind = FollowUpOutcome::Kind::howTo;
        outcome.topic = result->title;
        outcome.guide = guide;
        outcome.results = one;
        outcome.clipboardText = howToGuideClipboardText(guide);
        outcome.finalText = QStringLiteral("How-to guide generated for result %1").arg(n);
        co_return outcome;
    }
    case Kind::summarizeSelection: {
        QCoro::Task<std::optional<QString>> resolving = resolvedFollowUpSelection(ops, request);
        const std::optional<QString> selection = co_await std::move(resolving);
        // Both sources of text came up empty, so the hint tells the user what to select and say.
        if (!selection)
            co_return followUpUnavailable(QStringLiteral("Select text first to summarize"), QStringLiteral("Select text, then say: summarize this text"));
        QCoro::Task<FollowUpOutcome> summarizing = summarizeSelectedText(ops, request, *selection);
        co_return co_await std::move(summarizing);
    }
    case Kind::augmentSelectionWithResearch: {
        QCoro::Task<std::optional<QString>> resolving = resolvedFollowUpSelection(ops, request);
        const std::optional<QString> selection = co_await std::move(resolving);
        if (!selection)
            co_return followUpUnavailable(QStringLiteral("Select text first"),
                                  QStringLiteral("Select text, then say: find more information about this and add short list summary"));
        // The one action that uses the progress and warning callbacks, which is why they can be
        // moved out here.
        QCoro::Task<FollowUpOutcome> augmenting = augmentSelectedText(ops, clock, request, *selection, std::move(onProgress), std::move(cloudWarning));
        co_return co_await std::move(augmenting);
    }
    case Kind::saveAllToNotes: {
        const ResearchSessionSnapshot snapshot = ops->sessionSnapshot();
        if (snapshot.results.isEmpty())
            co_return followUpUnavailable(QStringLiteral("No research results to save"));
        FollowUpOutcome outcome;
        outcome.kind = FollowUpOutcome::Kind::saveNote;
        // Takes every result of the session, without the limit that the summary of all results
        // applies. The note is only composed here and travels in the outcome.
        outcome.noteText = ops->researchNotes(lastTopicOr(snapshot, QStringLiteral("Last Research")), snapshot.results);
        outcome.finalText = QStringLiteral("Research notes saved (%1 results)").arg(snapshot.results.size());
        co_return outcome;
    }
    }
    // Reached only by a kind with no case above. The coroutine has to return a value on every
    // path, as running off its end would be undefined behaviour.
    co_return followUpUnavailable(kFollowUpNoResultsToSummarize);
}

}  // namespace

QCoro::Task<ResearchFollowUpOutcome> ResearchFollowUpCoordinator::execute(ResearchFollowUpCoordinatorRequest request,
                                                                          std::function<void(ResearchFollowUpProgress)> onProgress,
                                                                          std::function<QString()> cloudWarning) const
{
    assertMainThread("ResearchFollowUpCoordinator::execute");
    // The operations are copied into shared ownership at the call, and the task is returned
    // without being awaited here. The running action therefore does not depend on this
    // coordinator's members, apart from the clock it points to.
    return runFollowUpAction(std::make_shared<const FollowUpOps>(operations), clock_, std::move(request), std::move(onProgress), std::move(cloudWarning));
}

// Reduces a written summary to at most five list lines, trying ever poorer material until
// something is found: marked lines, then prose, then result titles, then a fixed line. The result
// is therefore not empty.
QString ResearchFollowUpCoordinator::compactBulletSummary(const QString& text, const QList<PaperResult>& fallbackResults)
{
    // Trimmed before the markers are looked for, so an indented bullet is recognised and loses its
    // indentation.
    QStringList lines;
    for (const QString& raw : TextTools::lines(text)) {
        const QString line = TextTools::trimmed(raw);
        if (!line.isEmpty())
            lines << line;
    }
    const Regex numbered(QStringLiteral(R"(^\d+\.)"));
    QStringList kept;
    // One marked line is enough to drop all the prose: "Intro", "- a", "2. b" becomes "- a", "2.
    // b", with the markers left as written.
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* ")) || numbered.matches(line))
            kept << line;
    }
    // No list in the text, so its first three lines that are not headings become bullets. "# T",
    // "A", "B", "C", "D" gives "- A", "- B", "- C"; the heading does not use up a place.
    if (kept.isEmpty()) {
        for (const QString& line : lines) {
            if (kept.size() < 3 && !line.startsWith(QLatin1Char('#')))
                kept << QStringLiteral("- ") + line;
        }
    }
    // Reached when the text is blank or consists of headings alone.
    if (kept.isEmpty()) {
        for (const PaperResult& result : fallbackResults.mid(0, 3))
            kept << QStringLiteral("- ") + result.title;
    }
    if (kept.isEmpty())
        kept << QStringLiteral("- No additional context found.");
    // The limit of five matters only for marked lines, since the other paths add three at most.
    return kept.mid(0, 5).join(QLatin1Char('\n'));
}

}  // namespace ploxen
