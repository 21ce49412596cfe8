/*
 * Turns a meeting's state and stored records into values a view can show: small structs, strings
 * and nested QVariantMap pages. The functions keep nothing between calls but one compiled regular
 * expression, so they can be called in any order. Where several sources or states compete, the
 * order of the checks is the rule: the first match wins and later ones are not read. Page and key
 * point texts pass through MarkdownPlainText on their way out, while the connector functions hand
 * on titles and summaries without that step.
 */
#include "ui/meetings/MeetingViewsPolicy.h"

#include "meetings/MeetingPreviewText.h"
#include "text/MarkdownPlainText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ploxen::MeetingViewsPolicy {

namespace {

// A model's field as a view shows it: its Markdown read as plain text, so that "**beta**" reads
// "beta". A field of only white space stays as it is and still takes its place.
QString shownText(const QString& field)
{
    return field.trimmed().isEmpty() ? field : MarkdownPlainText::plainText(field);
}

// An absent field stays absent instead of becoming an empty string, so a key point without a
// detail can still be told from one whose detail is blank.
std::optional<QString> shownText(const std::optional<QString>& field)
{
    // The inner call gets a plain QString and so picks the overload above; it does not recurse.
    // The explicit optional type is needed because a QString and std::nullopt have no common type
    // for the conditional.
    return field ? std::optional<QString>(shownText(*field)) : std::nullopt;
}

// Takes its item by value, so the document it came from keeps its Markdown. Fields other than the
// headline and the detail pass through unchanged.
MeetingBulletItem shownItem(MeetingBulletItem item)
{
    item.headline = shownText(item.headline);
    item.detail = shownText(item.detail);
    return item;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new action lacks a name. The last
// return only serves a value outside the enum.
QString dockActionName(DockAction action)
{
    switch (action) {
    case DockAction::none: return {};
    case DockAction::start: return QStringLiteral("start");
    case DockAction::blockedStart: return QStringLiteral("blockedStart");
    case DockAction::stop: return QStringLiteral("stop");
    case DockAction::pause: return QStringLiteral("pause");
    case DockAction::resume: return QStringLiteral("resume");
    case DockAction::summary: return QStringLiteral("summary");
    case DockAction::keyPoints: return QStringLiteral("keyPoints");
    case DockAction::clear: return QStringLiteral("clear");
    case DockAction::recent: return QStringLiteral("recent");
    }
    return {};
}

// The states are tested by priority: finalizing, then preparing, then recording. With
// isFinalizingTranscription and isRecording both set, the result is "Saving" with no action, not
// "Stop". The braces fill DockPrimary by position (title, icon, danger, action, disabled), so a
// field inserted among these in the struct would shift the values here.
DockPrimary dockPrimary(const DockInputs& in)
{
    if (in.isFinalizingTranscription)
        return {QStringLiteral("Saving"), QStringLiteral("waveform")};
    if (in.isPreparingToRecord)
        return {QStringLiteral("Checking"), QStringLiteral("waveform"), false, DockAction::none, true};
    if (!in.isRecording) {
        if (in.readiness.canStartRecording())
            return {QStringLiteral("Record"), QStringLiteral("mic.fill"), false, DockAction::start};
        // The readiness supplies the wording and the icon. The button stays enabled, so a tap
        // still reports blockedStart and the caller can respond to it.
        return {in.readiness.primaryActionTitle(), in.readiness.iconSystemName(), false, DockAction::blockedStart};
    }
    // Only this branch fills the round button. Every earlier return leaves roundIcon absent and
    // roundAction at none.
    DockPrimary stop{QStringLiteral("Stop"), QStringLiteral("stop.fill"), true, DockAction::stop};
    stop.roundIcon = in.isPaused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
    stop.roundAction = in.isPaused ? DockAction::resume : DockAction::pause;
    return stop;
}

QList<DockSecondary> dockSecondaries(const DockInputs& in)
{
    // Both insight controls share one state: while either job runs, neither takes a tap.
    const bool insightsBlocked = in.isSummarizing || in.isExtractingKeyPoints || !in.canExport;
    // The list keeps its length and order in every state; a running job changes only wording and
    // the disabled flags. Clear and Recent differ in one condition: while the meeting is only
    // being saved, Clear stays available and Recent does not.
    return {
        {in.isSummarizing ? QStringLiteral("Summarizing") : QStringLiteral("Summary"), QStringLiteral("doc.text"), DockAction::summary, insightsBlocked,
         in.isSummarizing ? QStringLiteral("Summarizing meeting") : QStringLiteral("Summarize meeting")},
        {in.isExtractingKeyPoints ? QStringLiteral("Extracting") : QStringLiteral("Key Points"), QStringLiteral("list.bullet"), DockAction::keyPoints,
         insightsBlocked, in.isExtractingKeyPoints ? QStringLiteral("Extracting key points") : QStringLiteral("Extract key points")},
        {QStringLiteral("Clear"), QStringLiteral("trash"), DockAction::clear, in.isRecording || in.isFinalizingTranscription,
         QStringLiteral("Clear transcript")},
        {QStringLiteral("Recent"), QStringLiteral("clock.arrow.circlepath"), DockAction::recent,
         in.isRecording || in.isSaving || in.isFinalizingTranscription, QStringLiteral("Show recent meetings")},
    };
}

TranscriptContent transcriptContent(bool hasSegments, bool hasError, bool canStartRecording, bool isRecording)
{
    // Tested before the error, so a failure after the first segment leaves the text already
    // transcribed on screen.
    if (hasSegments)
        return TranscriptContent::rows;
    if (hasError)
        return TranscriptContent::error;
    if (canStartRecording || isRecording)
        return TranscriptContent::orbHint;
    return TranscriptContent::orbReadiness;
}

QString transcriptContentName(TranscriptContent content)
{
    switch (content) {
    case TranscriptContent::rows: return QStringLiteral("rows");
    case TranscriptContent::error: return QStringLiteral("error");
    case TranscriptContent::orbHint: return QStringLiteral("orbHint");
    case TranscriptContent::orbReadiness: return QStringLiteral("orbReadiness");
    }
    return {};
}

double clampedAudioLevel(double level)
{
    // Written as a negated comparison because any comparison with NaN is false: this form sends
    // NaN to 0, while "level <= 0" would let it through to std::min and out again. So -0.2 gives
    // 0, and 1.7 gives 1 below.
    if (!(level > 0))
        return 0;
    return std::min(level, 1.0);
}

std::optional<SummaryPreview> summaryPreview(const std::optional<MeetingSummaryDocument>& document, const std::optional<QString>& fallbackText)
{
    // A document settles the result even when its overview is empty: the fallback text is not
    // read, and the caller gets a preview rather than none.
    if (document)
        return SummaryPreview{MeetingPreviewText::conciseParagraph(document->overview).value_or(document->overview), 4};
    if (const auto paragraph = MeetingPreviewText::conciseParagraph(fallbackText))
        return SummaryPreview{*paragraph, 5};
    return std::nullopt;
}

QList<MeetingBulletItem> topKeyPoints(const std::optional<MeetingKeyPointsDocument>& document, const std::optional<QString>& fallbackText)
{
    QList<MeetingBulletItem> out;
    if (document) {
        for (const MeetingBulletSection& section : document->sections) {
            for (const MeetingBulletItem& item : section.items) {
                // The count runs across sections and is tested before each append. Sections of two
                // and four items give both items of the first and one of the second.
                if (out.size() == 3)
                    return out;
                out.append(shownItem(item));
            }
        }
        // A document without items gives an empty list; the fallback text serves only when there
        // is no document.
        return out;
    }
    QString text = fallbackText.value_or(QString()).trimmed();
    if (text.isEmpty())
        return out;
    // Bullets become line breaks, so one split below handles both. "• Budget - Hiring" turns into
    // two pieces, "Budget" and "Hiring". The dash counts only with a space after it, which keeps
    // "follow-up" whole.
    text.replace(QStringLiteral("\u2022"), QStringLiteral("\n"));
    text.replace(QStringLiteral("- "), QStringLiteral("\n"));
    // Static, so the pattern is compiled once. A "\r\n" pair yields an empty piece between its two
    // characters, which SkipEmptyParts drops.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]"));
    for (const QString& piece : text.split(breaks, Qt::SkipEmptyParts)) {
        // A line such as "**Budget** approved" or "## Topic" shows its words, not its marks.
        const QString line = MarkdownPlainText::plainText(piece.trimmed());
        // Tested after trimming and reading the Markdown, so a piece with no words left does not
        // use up one of the three places.
        if (line.isEmpty())
            continue;
        out.append(MeetingBulletItem{.headline = line});
        if (out.size() == 3)
            break;
    }
    return out;
}

std::optional<QString> processingMessage(const std::optional<MeetingProcessingStatus>& status)
{
    // A finished status counts the same as no status, so its last message does not linger.
    if (!status || !status->isRunning())
        return std::nullopt;
    return status->detailMessage.value_or(status->message);
}

QString recentCardTitle(const MeetingSession& session, const QString& dateText)
{
    if (session.summaryDocument) {
        // The title is tested after its Markdown is read, so one that leaves no text gives way to
        // the date.
        if (const QString title = MarkdownPlainText::plainText(session.summaryDocument->title); !title.isEmpty())
            return title;
    }
    return dateText;
}

// The range is checked before the cast because converting NaN or a value too large for qint64 is
// undefined behaviour in C++.
QString recentDurationText(double seconds)
{
    // A stored duration that is not a finite, representable number reads as no time at all.
    const qint64 whole = std::isfinite(seconds) && seconds > 0 && seconds < 9.0e15 ? qint64(seconds) : 0;
    // Fractions are dropped, seconds are padded to two digits and minutes are not folded into
    // hours: 125.9 reads "2:05" and 3725 reads "62:05".
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString recentPreview(const MeetingSession& session)
{
    // The document's overview replaces the plain summary outright. If it yields no paragraph, the
    // preview goes on to the transcript, not back to session.summary.
    const std::optional<QString> source = session.summaryDocument ? std::optional<QString>(session.summaryDocument->overview) : session.summary;
    if (const auto paragraph = MeetingPreviewText::conciseParagraph(source))
        return *paragraph;
    return session.transcript.trimmed();
}

namespace {

// An absent detail becomes an empty string, so each row carries both keys and a view need not
// handle a missing one.
QVariantList bulletRows(const QList<MeetingBulletItem>& items)
{
    QVariantList rows;
    for (const MeetingBulletItem& item : items)
        rows.append(QVariantMap{{QStringLiteral("headline"), shownText(item.headline)},
                                {QStringLiteral("detail"), shownText(item.detail.value_or(QString()))}});
    return rows;
}

QVariantMap documentHead(const QString& title, const std::optional<QString>& contextLine)
{
    return {{QStringLiteral("title"), shownText(title)}, {QStringLiteral("contextLine"), shownText(contextLine.value_or(QString()))}};
}

// The overview as paragraphs: a heading the model wrote ("## Summary") is a heading of its own,
// the rest plain paragraphs. Always one at least, so the section keeps its (empty) paragraph.
QVariantList overviewParagraphs(const QString& overview)
{
    QVariantList paragraphs;
    for (const MarkdownPlainText::Block& block : MarkdownPlainText::blocks(overview))
        paragraphs.append(QVariantMap{{QStringLiteral("text"), block.text}, {QStringLiteral("heading"), block.isHeading}});
    if (paragraphs.isEmpty())
        paragraphs.append(QVariantMap{{QStringLiteral("text"), QString()}, {QStringLiteral("heading"), false}});
    return paragraphs;
}

}  // namespace

// The overview section is present in every page; the others are added only when their list holds
// something. A summary with an overview and two decisions but nothing else gives two sections.
QVariantMap summaryDocumentPage(const MeetingSummaryDocument& document)
{
    QVariantMap page = documentHead(document.title, document.contextLine);
    QVariantList sections{QVariantMap{{QStringLiteral("title"), QStringLiteral("Overview")}, {QStringLiteral("paragraphs"), overviewParagraphs(document.overview)}}};
    if (!document.keyPointSections.isEmpty()) {
        QVariantList blocks;
        for (const MeetingBulletSection& section : document.keyPointSections)
            blocks.append(QVariantMap{{QStringLiteral("title"), shownText(section.title)}, {QStringLiteral("items"), bulletRows(section.items)}});
        sections.append(QVariantMap{{QStringLiteral("title"), QStringLiteral("Key Discussion Points")}, {QStringLiteral("blocks"), blocks}});
    }
    if (!document.decisions.isEmpty())
        sections.append(QVariantMap{{QStringLiteral("title"), QStringLiteral("Decisions")}, {QStringLiteral("items"), bulletRows(document.decisions)}});
    // Kept in a local because the loop below refers to its elements, and because the emptiness
    // test and the loop then read the same grouping.
    const auto grouped = document.groupedActionItems();
    if (!grouped.isEmpty()) {
        QVariantList groups;
        for (const auto& [priority, items] : grouped) {
            QVariantList rows;
            for (const MeetingActionItem& item : items)
                rows.append(QVariantMap{{QStringLiteral("headline"), shownText(item.headline)},
                                        {QStringLiteral("detail"), shownText(item.detail.value_or(QString()))},
                                        {QStringLiteral("owner"), shownText(item.owner.value_or(QString()))}});
            groups.append(QVariantMap{{QStringLiteral("priority"), MeetingActionPriorities::rawValue(priority)},
                                      {QStringLiteral("title"), MeetingActionPriorities::title(priority)},
                                      {QStringLiteral("items"), rows}});
        }
        sections.append(QVariantMap{{QStringLiteral("title"), QStringLiteral("Action Items")}, {QStringLiteral("groups"), groups}});
    }
    // The reply's open questions and next steps, each a section of its own after the actions.
    for (const auto& [title, texts] : {std::pair{QStringLiteral("Open Questions"), &document.openQuestions},
                                       std::pair{QStringLiteral("Next Steps"), &document.nextSteps}}) {
        // The pairs hold pointers to the document's own lists, so neither list is copied.
        if (texts->isEmpty())
            continue;
        // Plain strings take the same row shape as bullets, with an empty detail, so these
        // sections can be read like the decisions.
        QVariantList rows;
        for (const QString& text : *texts)
            rows.append(QVariantMap{{QStringLiteral("headline"), shownText(text)}, {QStringLiteral("detail"), QString()}});
        sections.append(QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("items"), rows}});
    }
    // Inserted last because the map stores its own copy: anything appended to sections after this
    // would not reach the page.
    page.insert(QStringLiteral("sections"), sections);
    return page;
}

// Each bullet section becomes a section of the page itself, not a block inside one as in the
// summary page. A section without items is kept, with an empty list.
QVariantMap keyPointsDocumentPage(const MeetingKeyPointsDocument& document)
{
    QVariantMap page = documentHead(document.title, document.contextLine);
    QVariantList sections;
    for (const MeetingBulletSection& section : document.sections)
        sections.append(QVariantMap{{QStringLiteral("title"), shownText(section.title)}, {QStringLiteral("items"), bulletRows(section.items)}});
    page.insert(QStringLiteral("sections"), sections);
    return page;
}

std::optional<QString> plainTextFallback(const std::optional<QString>& text)
{
    // The kept text is a document's Markdown: it shows as plain lines.
    const QString trimmed = MarkdownPlainText::plainText(text.value_or(QString())).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The title goes out as stored, its Markdown marks included, unlike the one shown on the page.
QString connectorTitle(const std::optional<MeetingSummaryDocument>& document)
{
    if (document && !document->title.trimmed().isEmpty())
        return document->title;
    return QStringLiteral("Meeting summary");
}

// A document is used whatever it holds, a plain summary only when it is not blank, and the
// transcript otherwise. The result can be empty, which hasConnectorPayload detects.
QString connectorBody(const std::optional<MeetingSummaryDocument>& document, const std::optional<QString>& summaryText, const QString& transcript)
{
    if (document)
        return document->markdownText();
    if (summaryText && !summaryText->trimmed().isEmpty())
        return summaryText->trimmed();
    return transcript.trimmed();
}

bool hasConnectorPayload(const QString& body)
{
    return !body.trimmed().isEmpty();
}

}  // namespace ploxen::MeetingViewsPolicy
