/*
 * Builds workspace documents from research results, articles, guides, answers and meetings, and
 * passes them to the window. The show methods fill a SummaryWorkspaceDocument with the help of
 * static builders that use no controller state, then meet in showWorkspaceDocument, where account,
 * body and window are checked and the text is trimmed. The callback installed there leads a button
 * press back to handle, bound to the account the document was shown for. Running exports and an
 * open alert are held as cancellation tokens, which both an account change and destruction cancel.
 */
#include "research/SummaryWorkspaceController.h"

#include "platform/Async.h"
#include "platform/LocaleDateText.h"
#include "platform/Log.h"
#include "research/ResearchFeedDates.h"

#include <cmath>
#include <QRegularExpression>

#include <algorithm>

#include <utility>

namespace ploxen {

namespace {

LogLine workspaceControllerLog(const QString& emoji = QStringLiteral("🪟"))
{
    return LogLine(QStringLiteral("[SummaryWorkspace]"), emoji);
}

QString workspaceTrimmed(const QString& text) { return text.trimmed(); }

// An unknown date gives an empty string, which workspaceResultDetail then leaves out. A known date
// the locale formatter can't render falls back to ISO form, such as 2024-03-09.
QString workspaceMediumDate(const Date& date)
{
    if (!ResearchFeedDates::isKnown(date))
        return {};
    return localeDateText(date, LocaleDateStyle::mediumDate).value_or(date.toDateTime().date().toString(Qt::ISODate));
}

// The non-empty ones of source kind, venue and date, joined as one detail line.
QString workspaceResultDetail(const PaperResult& result)
{
    QStringList parts;
    // The order here is the order on the page. Skipping empty parts keeps stray bullets out: with
    // no venue, the source name and the date are joined by a single bullet.
    for (const QString& part : {displayName(result.source), result.venue, workspaceMediumDate(result.publishedAt)}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" • "));
}

// Full encoding matters because the result is also placed inside Markdown links: a space in the
// address becomes %20 and so can't end the link target early.
QString workspaceURLText(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

// "3 sources • Answer", "1 source • Answer", and the kind alone when nothing was found.
QString sourcesMetaLine(qsizetype count, const QString& kind)
{
    if (count <= 0)
        return kind;
    return QString::number(count) + (count == 1 ? QStringLiteral(" source • ") : QStringLiteral(" sources • ")) + kind;
}

const QString previewMarkdown = QStringLiteral(
    "## Overview\n\n"
    "The summary workspace is the shared reader and export surface for long-form summaries, reports, meetings and research "
    "write-ups.\n\n"
    "## What It Keeps\n\n"
    "- Headings, lists, code blocks and quotes\n"
    "- Export actions for Copy, Email, Google Docs and Notion\n"
    "- A stable centred window of 800 by 900\n\n"
    "```\nOne document at a time, the last sixteen kept to reopen.\n```\n\n"
    "## What Stays Outside\n\n"
    "> Quick answers, short how-to cards and compact result lists can still begin in the notch.\n\n"
    "## Next\n\n"
    "Ask for a summary, a report or a guide, and it opens here.");

}  // namespace

SummaryWorkspaceController::SummaryWorkspaceController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    // The parameter has already been moved from, so the body must read services_. The account
    // scope is dereferenced without a check and therefore has to be set before construction.
    accountObserver_ = services_.accountScope->notificationCenter().addObserver(
        AccountDataScope::kAccountDataDidChange, services_.accountScope, [this](const Notification&) { onAccountChanged(); }, this);
}

// The shared flag is cleared before any token is cancelled, so code that reacts to a cancellation
// and looks at its own copy of the flag already finds the controller gone.
SummaryWorkspaceController::~SummaryWorkspaceController()
{
    *alive_ = false;
    for (const CancellationToken& token : std::as_const(actionTasks_))
        token.cancel();
    if (activeAccountAlert_)
        activeAccountAlert_->cancel();
}

// The list is built on the first call and lives until the program ends, so handing out a reference
// is sound. The same holds for meetingActions.
const QList<EditorDocumentAction>& SummaryWorkspaceController::standardActions()
{
    static const QList<EditorDocumentAction> actions{EditorDocumentAction::copy, EditorDocumentAction::email, EditorDocumentAction::googleDocs,
                                                     EditorDocumentAction::notion};
    return actions;
}

// Compared with the standard set, Google Docs is missing, and Slack and the calendar are added.
const QList<EditorDocumentAction>& SummaryWorkspaceController::meetingActions()
{
    static const QList<EditorDocumentAction> actions{EditorDocumentAction::copy, EditorDocumentAction::email, EditorDocumentAction::notion,
                                                     EditorDocumentAction::slack, EditorDocumentAction::calendar};
    return actions;
}

// --- Showing -------------------------------------------------------------------------------------

std::optional<QUuid> SummaryWorkspaceController::showWorkspaceDocument(SummaryWorkspaceDocument document, const QString& defaultEmailSubject,
                                                                       std::optional<AccountDataLease> owner)
{
    // Without an owner, the document belongs to whoever is signed in now. A caller that passes the
    // lease it took when its work began gets nothing shown if the account has changed since, so
    // one account's late result doesn't appear under another.
    const AccountDataLease lease = owner.value_or(services_.accountScope->current());
    if (!lease.accountID || !services_.accountScope->isCurrent(lease))
        return std::nullopt;
    // The body is trimmed before the test, so one made of blanks and line breaks counts as empty.
    // Title and meta line have no such test and may be empty.
    const QString markdown = workspaceTrimmed(document.markdown);
    if (markdown.isEmpty())
        return std::nullopt;
    if (!services_.window) {
        workspaceControllerLog(QStringLiteral("ℹ️")).text(QStringLiteral("Summary workspace unavailable: no window in this process"));
        return std::nullopt;
    }
    document.title = workspaceTrimmed(document.title);
    document.metaLine = workspaceTrimmed(document.metaLine);
    document.markdown = markdown;
    // An empty list means the caller made no choice, so a document can't be shown without buttons
    // by leaving it empty.
    if (document.actions.isEmpty())
        document.actions = standardActions();
    // Built after the trimming above, so the fallback export carries the same title and Markdown
    // as the page.
    const EditorDocumentExportPayload fallback(document.title, markdown, std::nullopt, markdown);
    // The window holds the callback and may call it after this controller is destroyed; the
    // QPointer is null by then and the press does nothing. The lease is captured by value, so an
    // export is tied to the account the document was shown for, not to the one signed in when the
    // button is pressed.
    QPointer<SummaryWorkspaceController> self(this);
    auto onAction = [self, fallback, defaultEmailSubject, lease](EditorDocumentAction action, const EditorDocumentExportPayload& exported) {
        if (self)
            self->handle(action, exported, fallback, defaultEmailSubject, lease);
    };
    return services_.window->showSummary(document, fallback, lease, std::move(onAction));
}

std::optional<QUuid> SummaryWorkspaceController::show(const ResearchSummaryDocument& document, ResearchSummaryPanelPresentation presentation,
                                                      std::optional<AccountDataLease> owner)
{
    // Every writer that fills the structured form also puts its Markdown in the body.
    const QString& body = document.body;
    // showWorkspaceDocument repeats this test; making it here spares building the meta line and
    // sources for a document that won't be shown.
    if (workspaceTrimmed(body).isEmpty())
        return std::nullopt;
    SummaryWorkspaceDocument shown;
    // researchMetaLine infers the kind again from the same title and presentation, so the kind and
    // the wording of the meta line agree. Change the inputs in one place and the other must
    // follow.
    shown.kind = inferResearchKind(document.title, presentation);
    shown.title = document.title;
    shown.metaLine = researchMetaLine(document, presentation);
    shown.markdown = body;
    shown.primaryAction = rawValue(EditorDocumentAction::copy);
    shown.actions = standardActions();
    shown.sources = paperSources(document.sources);
    return showWorkspaceDocument(std::move(shown),
                                 presentation == ResearchSummaryPanelPresentation::assistantReport ? QStringLiteral("Report Draft")
                                                                                                   : QStringLiteral("Summary"),
                                 owner);
}

std::optional<QUuid> SummaryWorkspaceController::showArticle(const QString& topic, const QString& article, const QList<PaperResult>& sources,
                                                             std::optional<AccountDataLease> owner)
{
    const auto [title, body] = splitArticleTitleAndBody(article, topic);
    SummaryWorkspaceDocument shown;
    shown.kind = SummaryWorkspaceDocumentKind::article;
    shown.title = title;
    // The count covers the whole list while paperSources passes on at most six: nine sources read
    // "9 sources • Research article" above six entries.
    shown.metaLine = sourcesMetaLine(sources.size(), QStringLiteral("Research article"));
    shown.markdown = body;
    shown.primaryAction = rawValue(EditorDocumentAction::copy);
    shown.actions = standardActions();
    shown.sources = paperSources(sources);
    // The title is empty here just when the first line holds nothing but heading marks and the
    // topic is blank too; the e-mail subject then needs its own wording.
    return showWorkspaceDocument(std::move(shown), title.isEmpty() ? QStringLiteral("Research Article") : title, owner);
}

std::optional<QUuid> SummaryWorkspaceController::showResearchResults(const QString& topic, const QList<PaperResult>& results,
                                                                     std::optional<AccountDataLease> owner)
{
    SummaryWorkspaceDocument shown;
    shown.kind = SummaryWorkspaceDocumentKind::researchResults;
    shown.title = QStringLiteral("Research Results - ") + topic;
    shown.metaLine = sourcesMetaLine(results.size(), QStringLiteral("Research results"));
    // This Markdown starts with an overview sentence whatever the results are, so an empty list
    // still opens a page, with "Research results" alone as its meta line.
    shown.markdown = researchResultsMarkdown(topic, results);
    shown.primaryAction = rawValue(EditorDocumentAction::copy);
    shown.actions = standardActions();
    shown.sources = paperSources(results);
    return showWorkspaceDocument(std::move(shown), QStringLiteral("Research Results"), owner);
}

std::optional<QUuid> SummaryWorkspaceController::showHowToGuide(const QString& topic, const HowToGuide& guide, const QList<PaperResult>& results,
                                                                std::optional<AccountDataLease> owner)
{
    SummaryWorkspaceDocument shown;
    shown.kind = SummaryWorkspaceDocumentKind::howToGuide;
    shown.title = guide.title.isEmpty() ? QStringLiteral("How-To Guide — ") + topic : guide.title;
    // The larger of the two counts is used, so a guide without steps still counts the results it
    // rests on: 4 steps and 7 results give "7 items • How-to guide".
    shown.metaLine = QString::number(std::max(guide.steps.size(), results.size())) + QStringLiteral(" items • How-to guide");
    shown.markdown = howToMarkdown(topic, guide, results);
    shown.primaryAction = rawValue(EditorDocumentAction::copy);
    shown.actions = standardActions();
    shown.sources = howToSources(guide, results);
    return showWorkspaceDocument(std::move(shown), guide.title.isEmpty() ? QStringLiteral("How-To Guide") : guide.title, owner);
}

std::optional<QUuid> SummaryWorkspaceController::showFactualAnswer(const QString& topic, const FactualAnswer& answer,
                                                                   std::optional<AccountDataLease> owner)
{
    SummaryWorkspaceDocument shown;
    shown.kind = SummaryWorkspaceDocumentKind::factualAnswer;
    // The test is made on the trimmed question, but the question is passed on as written, since
    // showWorkspaceDocument trims the title anyway.
    shown.title = answer.question.trimmed().isEmpty() ? topic : answer.question;
    shown.metaLine = sourcesMetaLine(answer.sources.size(), QStringLiteral("Answer"));
    shown.markdown = factualAnswerMarkdown(answer);
    shown.primaryAction = rawValue(EditorDocumentAction::copy);
    shown.actions = standardActions();
    shown.sources = paperSources(answer.sources);
    return showWorkspaceDocument(std::move(shown), QStringLiteral("Answer"), owner);
}

std::optional<QUuid> SummaryWorkspaceController::showTransformedSelection(const QString& topic, const QString& text, const QString& kind,
                                                                          std::optional<AccountDataLease> owner)
{
    SummaryWorkspaceDocument shown;
    shown.kind = SummaryWorkspaceDocumentKind::factualAnswer;
    shown.title = topic;
    shown.metaLine = kind + QStringLiteral(" of the selected text");
    // The text goes in without a heading or placeholder, so blank text leaves the body empty and
    // nothing is shown, unlike showFactualAnswer, which supplies both.
    shown.markdown = text;
    shown.primaryAction = rawValue(EditorDocumentAction::copy);
    shown.actions = standardActions();
    return showWorkspaceDocument(std::move(shown), kind, owner);
}

// Shared by the summary and the key points. The label serves both as the first part of the meta
// line and as the default e-mail subject. A document made up of just its heading and context line
// has an empty body once these are removed, and isn't shown.
std::optional<QUuid> SummaryWorkspaceController::showMeetingDocument(SummaryWorkspaceDocumentKind kind, const QString& label, const QString& title,
                                                                     const std::optional<QString>& contextLine, const QString& markdownText,
                                                                     const std::optional<MeetingSession>& session,
                                                                     std::optional<AccountDataLease> owner)
{
    SummaryWorkspaceDocument shown;
    shown.kind = kind;
    shown.title = title;
    shown.metaLine = meetingMetaLine(label, contextLine, session);
    shown.markdown = withoutMeetingHead(markdownText, title, contextLine);
    shown.primaryAction = rawValue(EditorDocumentAction::copy);
    shown.actions = meetingActions();
    return showWorkspaceDocument(std::move(shown), label, owner);
}

std::optional<QUuid> SummaryWorkspaceController::showMeetingSummary(const QString& title, const std::optional<QString>& contextLine,
                                                                    const QString& markdownText, const std::optional<MeetingSession>& session,
                                                                    std::optional<AccountDataLease> owner)
{
    return showMeetingDocument(SummaryWorkspaceDocumentKind::meetingSummary, QStringLiteral("Meeting Summary"), title, contextLine, markdownText,
                               session, owner);
}

std::optional<QUuid> SummaryWorkspaceController::showMeetingKeyPoints(const QString& title, const std::optional<QString>& contextLine,
                                                                      const QString& markdownText, const std::optional<MeetingSession>& session,
                                                                      std::optional<AccountDataLease> owner)
{
    return showMeetingDocument(SummaryWorkspaceDocumentKind::meetingKeyPoints, QStringLiteral("Meeting Key Points"), title, contextLine,
                               markdownText, session, owner);
}

// The sample takes the same path as real content, so it too needs a signed-in account and a
// window.
void SummaryWorkspaceController::showPreview()
{
    SummaryWorkspaceDocument shown;
    shown.kind = SummaryWorkspaceDocumentKind::sample;
    shown.title = QStringLiteral("Summary Workspace");
    shown.metaLine = QStringLiteral("Preview • Long-form summary surface");
    shown.markdown = previewMarkdown;
    shown.primaryAction = rawValue(EditorDocumentAction::copy);
    shown.actions = standardActions();
    showWorkspaceDocument(std::move(shown), QStringLiteral("Summary Workspace"), std::nullopt);
}

void SummaryWorkspaceController::prewarm()
{
    if (services_.window)
        services_.window->prewarm();
}

void SummaryWorkspaceController::close()
{
    if (services_.window)
        services_.window->closeSummary();
}

bool SummaryWorkspaceController::reopenDocument(const QUuid& id)
{
    return services_.window && services_.window->reopenDocument(id);
}

void SummaryWorkspaceController::onAccountChanged()
{
    // The member is emptied before the first cancel, so whatever a cancellation sets off can
    // change actionTasks_ without disturbing this loop, which runs over the old set. The alert
    // below is taken out of its member in the same way.
    for (const CancellationToken& token : std::exchange(actionTasks_, {}))
        token.cancel();
    if (activeAccountAlert_)
        std::exchange(activeAccountAlert_, std::nullopt)->cancel();
    close();
}

// --- Builders ------------------------------------------------------------------------------------

SummaryWorkspaceDocumentKind SummaryWorkspaceController::inferResearchKind(const QString& title, ResearchSummaryPanelPresentation presentation)
{
    // The presentation outranks the title: a report called "Screen notes" is still an assistant
    // report.
    if (presentation == ResearchSummaryPanelPresentation::assistantReport)
        return SummaryWorkspaceDocumentKind::assistantReport;
    const QString lower = title.toLower();
    // Titles are matched by substring in lower case, with English and German words. Screen words
    // are tested first, so "Screen of a document" is a screen summary, and "Webseite" counts as a
    // document because it contains "seite".
    if (lower.contains(QLatin1String("screen")) || lower.contains(QLatin1String("bildschirm")))
        return SummaryWorkspaceDocumentKind::screenSummary;
    for (const char* word : {"document", "dokument", "page", "seite"}) {
        if (lower.contains(QLatin1String(word)))
            return SummaryWorkspaceDocumentKind::documentSummary;
    }
    return SummaryWorkspaceDocumentKind::researchSummary;
}

QString SummaryWorkspaceController::researchMetaLine(const ResearchSummaryDocument& document, ResearchSummaryPanelPresentation presentation)
{
    // Every source it rests on, as its History entry counts them (the page lists the first six).
    const qsizetype count = document.countedSources();
    // Unlike sourcesMetaLine, a count of zero is kept here, giving "0 sources • Structured".
    QString line = QString::number(count) + QStringLiteral(" source") + (count == 1 ? QString() : QStringLiteral("s"));
    switch (inferResearchKind(document.title, presentation)) {
    case SummaryWorkspaceDocumentKind::assistantReport:
        line += QStringLiteral(" • Report draft");
        break;
    case SummaryWorkspaceDocumentKind::screenSummary:
        line += QStringLiteral(" • Screen summary");
        break;
    case SummaryWorkspaceDocumentKind::documentSummary:
        line += QStringLiteral(" • Document summary");
        break;
    // The one other kind inferResearchKind returns is researchSummary. A new kind added there
    // would also read "Structured" until it gets its own case.
    default:
        line += QStringLiteral(" • Structured");
        break;
    }
    if (document.captureMetadata) {
        const std::optional<QString> context = document.captureMetadata->contextLine();
        if (context && !context->isEmpty())
            line += QStringLiteral(" • ") + *context;
    }
    return line;
}

QString SummaryWorkspaceController::withoutMeetingHead(const QString& markdownText, const QString& title, const std::optional<QString>& contextLine)
{
    // The page shows the title and, in its meta line, the context line: the document's own
    // heading and context line above its body would say both twice.
    QStringList lines = markdownText.split(QLatin1Char('\n'));
    // The emptiness test has to come first in the loop, because first() must not be called on an
    // empty list.
    const auto dropBlank = [&lines] {
        while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
            lines.removeFirst();
    };
    dropBlank();
    // Just a level-one heading equal to the title is removed: for the title "Weekly sync", "#
    // Weekly sync" goes while "## Weekly sync" stays. The context line is looked for only after a
    // heading was removed, so without one it remains in the body.
    if (!lines.isEmpty() && lines.first().trimmed() == QStringLiteral("# ") + title.trimmed()) {
        lines.removeFirst();
        dropBlank();
        if (contextLine && !lines.isEmpty() && lines.first().trimmed() == QStringLiteral("_") + contextLine->trimmed() + QStringLiteral("_")) {
            lines.removeFirst();
            dropBlank();
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString SummaryWorkspaceController::meetingMetaLine(const QString& kindLabel, const std::optional<QString>& contextLine,
                                                   const std::optional<MeetingSession>& session)
{
    QStringList parts{kindLabel};
    if (session) {
        // When the date with its time can't be formatted, the date alone takes its place.
        parts << localeDateText(session->timestamp, LocaleDateStyle::mediumDateShortTime).value_or(workspaceMediumDate(session->timestamp));
        // Minutes and seconds under ten minutes (a 1:32 meeting is not "1 min"); from there the
        // minutes rounded, with hours from an hour on; units of zero are left out.
        const qint64 seconds = std::isfinite(session->duration) && session->duration > 0 && session->duration < 9.0e15
                                   ? qint64(std::llround(session->duration))
                                   : 0;
        // A duration that is NaN, infinite, zero, negative or too large has become 0 seconds by
        // now, because llround gives no usable value outside its range. Both branches then add
        // nothing, and the length is left out of the meta line.
        QStringList length;
        // 92 seconds give "1 min 32 sec", and 120 give "2 min".
        if (seconds < 600) {
            if (seconds / 60 > 0)
                length << QString::number(seconds / 60) + QStringLiteral(" min");
            if (seconds % 60 > 0)
                length << QString::number(seconds % 60) + QStringLiteral(" sec");
        } else {
            // Adding 30 rounds to the nearest minute before hours are split off, so the carry
            // reaches the hours: 3570 seconds become 60 minutes and read "1 hr", not "60 min".
            // 3569 seconds still read "59 min", and 5400 read "1 hr, 30 min".
            const qint64 minutes = (seconds + 30) / 60;
            if (minutes / 60 > 0)
                length << QString::number(minutes / 60) + QStringLiteral(" hr");
            if ((minutes >= 60 ? minutes % 60 : minutes) > 0)
                length << QString::number(minutes >= 60 ? minutes % 60 : minutes) + QStringLiteral(" min");
        }
        if (!length.isEmpty())
            parts << length.join(seconds < 600 ? QStringLiteral(" ") : QStringLiteral(", "));
    }
    if (contextLine && !contextLine->trimmed().isEmpty())
        parts << *contextLine;
    return parts.join(QStringLiteral(" • "));
}

std::pair<QString, QString> SummaryWorkspaceController::splitArticleTitleAndBody(const QString& article, const QString& fallbackTopic)
{
    // The first line that isn't blank becomes the title whether or not it is marked as a heading,
    // and the rest becomes the body.
    QString text = article;
    // This must come before the split, which breaks at \r and \n separately. Otherwise "a\r\nb"
    // would yield an empty line between a and b, which the loop below would keep as a paragraph
    // break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]")));
    const auto first = std::find_if(lines.begin(), lines.end(), [](const QString& line) { return !line.trimmed().isEmpty(); });
    // Here the article is blank throughout, so the body returned is empty and showArticle shows
    // nothing.
    if (first == lines.end())
        return {fallbackTopic, article.trimmed()};
    QString title = *first;
    // "## Tidal power" becomes "Tidal power". A line of heading marks alone leaves nothing, and
    // the topic steps in.
    title.remove(QRegularExpression(QStringLiteral("^#+\\s*")));
    title = title.trimmed();
    if (title.isEmpty())
        title = fallbackTopic;
    // A blank line between paragraphs stays (without it Markdown runs the paragraphs into one);
    // a run of them becomes one.
    QStringList kept;
    // Remembers a gap that is written out only once another text line follows. The lines "a", "",
    // "", "b" therefore keep one blank between them, and blanks at the end are dropped.
    bool blank = false;
    for (auto line = first + 1; line != lines.end(); ++line) {
        if (line->trimmed().isEmpty()) {
            // Blanks directly after the title don't count, since nothing has been kept yet.
            blank = !kept.isEmpty();
            continue;
        }
        if (blank)
            kept << QString();
        blank = false;
        kept << *line;
    }
    QString body = kept.join(QLatin1Char('\n')).trimmed();
    // An article of a single line would lose its page for want of a body, so the whole text is
    // used again: "# Tides" gives the title "Tides" and the body "# Tides".
    if (body.isEmpty())
        body = article.trimmed();
    return {title, body};
}

QList<SummaryWorkspaceSource> SummaryWorkspaceController::paperSources(const QList<PaperResult>& results)
{
    QList<SummaryWorkspaceSource> sources;
    // researchResultsMarkdown has the same limit of six, so its sections and the source list cover
    // the same results. mid copes with shorter lists.
    for (const PaperResult& result : results.mid(0, 6))
        sources.append({result.title, workspaceResultDetail(result), workspaceURLText(result.url)});
    return sources;
}

QString SummaryWorkspaceController::researchResultsMarkdown(const QString& topic, const QList<PaperResult>& results)
{
    QStringList blocks{QStringLiteral("## Overview\n\nHere are the strongest research results gathered for **") + topic + QStringLiteral("**.")};
    for (const PaperResult& result : results.mid(0, 6)) {
        const QString detail = workspaceResultDetail(result);
        // Without this case, an empty detail would leave two bare underscores on the page. An
        // empty meta merely adds blank lines, which Markdown ignores.
        const QString meta = detail.isEmpty() ? QString() : QStringLiteral("_") + detail + QStringLiteral("_");
        const QString snippet = result.snippet.trimmed().isEmpty() ? QStringLiteral("No snippet available.") : result.snippet.trimmed();
        blocks << QStringLiteral("## ") + result.title + QStringLiteral("\n\n") + meta + QStringLiteral("\n\n") + snippet
                      + QStringLiteral("\n\n[Open source](") + workspaceURLText(result.url) + QStringLiteral(")");
    }
    return blocks.join(QStringLiteral("\n\n")).trimmed();
}

QString SummaryWorkspaceController::howToMarkdown(const QString& topic, const HowToGuide& guide, const QList<PaperResult>& results)
{
    QStringList sections{QStringLiteral("## Overview\n\nThis guide was generated for **") + topic + QStringLiteral("**.")};
    if (!guide.prep.trimmed().isEmpty())
        sections << QStringLiteral("## Prep\n\n") + guide.prep.trimmed();
    // Prep, caveats and references are left out when empty, but the steps section stays with a
    // placeholder.
    if (guide.steps.isEmpty()) {
        sections << QStringLiteral("## Steps\n\n- No steps were generated yet.");
    } else {
        QStringList lines;
        for (qsizetype i = 0; i < guide.steps.size(); ++i)
            lines << QString::number(i + 1) + QStringLiteral(". ") + guide.steps[i].text.trimmed();
        sections << QStringLiteral("## Steps\n\n") + lines.join(QLatin1Char('\n'));
    }
    if (!guide.caveats.trimmed().isEmpty())
        sections << QStringLiteral("## Caveats\n\n") + guide.caveats.trimmed();
    QStringList references;
    for (const QString& source : guide.sources)
        references << QStringLiteral("- ") + source;
    // At most five results are linked, after the guide's own sources, which are plain text and not
    // limited here.
    for (const PaperResult& result : results.mid(0, 5))
        references << QStringLiteral("- [") + result.title + QStringLiteral("](") + workspaceURLText(result.url) + QStringLiteral(")");
    if (!references.isEmpty())
        sections << QStringLiteral("## References\n\n") + references.join(QLatin1Char('\n'));
    return sections.join(QStringLiteral("\n\n")).trimmed();
}

QList<SummaryWorkspaceSource> SummaryWorkspaceController::howToSources(const HowToGuide& guide, const QList<PaperResult>& results)
{
    QList<SummaryWorkspaceSource> sources;
    // Guide sources come first but take at most five of the six places, so one is left for a paper
    // if there is any. Five guide sources and four results give 5 + 1 entries; two guide sources
    // and four results give 2 + 4. Guide sources are bare strings, hence no address.
    for (const QString& source : guide.sources.mid(0, 5))
        sources.append({source, QStringLiteral("Guide source"), std::nullopt});
    sources.append(paperSources(results));
    return sources.mid(0, 6);
}

namespace {

// The answer's own line breaks kept in Markdown, where a single one would join the lines ("Result:
// 42" over "Expression: 12 + 30"): each line followed by another ends in a hard break. Code
// fences keep their lines as written.
QString withKeptLineBreaks(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    bool inFence = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"))) {
            inFence = !inFence;
            // The fence line itself is also left untouched, whether it opens or closes the block.
            continue;
        }
        // No hard break is needed before a blank line, which ends the paragraph by itself, or on
        // the last line. The bounds test must stay in front of the access to the next line.
        const bool nextIsText = i + 1 < lines.size() && !lines[i + 1].trimmed().isEmpty();
        // Two spaces at the end of a line are Markdown's hard break. A line that already has them
        // isn't extended, so running the text through twice changes nothing more.
        if (!inFence && !trimmed.isEmpty() && nextIsText && !lines[i].endsWith(QLatin1String("  ")))
            lines[i] += QStringLiteral("  ");
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString SummaryWorkspaceController::factualAnswerMarkdown(const FactualAnswer& answer)
{
    // Trimming first means an answer of blanks comes out empty and gets the placeholder sentence.
    const QString text = withKeptLineBreaks(answer.answer.trimmed());
    QString markdown = QStringLiteral("## Answer\n\n") + (text.isEmpty() ? QStringLiteral("No answer text was available.") : text);
    if (!answer.sources.isEmpty()) {
        QStringList lines;
        // The body links at most five sources, while showFactualAnswer's source list takes up to
        // six.
        for (const PaperResult& source : answer.sources.mid(0, 5))
            lines << QStringLiteral("- [") + source.title + QStringLiteral("](") + workspaceURLText(source.url) + QStringLiteral(")");
        markdown += QStringLiteral("\n\n## Sources\n\n") + lines.join(QLatin1Char('\n'));
    }
    return markdown;
}

}  // namespace ploxen
