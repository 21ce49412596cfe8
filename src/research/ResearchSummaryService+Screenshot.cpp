// A summary of one window's picture, written by a vision model through the managed backend and
// rebuilt into a fixed four-part layout: headline, what it is about, three key points, summary.

#include "research/ResearchSummaryService.h"

#include "research/ResearchSummaryText.h"

#include "llm/LLMUserFacingOutputSanitizer.h"
#include "platform/Log.h"
#include "platform/Regex.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

namespace ploxen {

namespace {

// The part of the reply that a line is filed under; normalizedVisionScreenSummaryBody keeps one as
// its parser state.
enum class VisionSection { headline, about, keyPoints, summary };

QString visionCollapsed(const QString& text) { return ResearchSummaryText::collapsed(text).trimmed(); }


// Cuts at the first full stop, exclamation mark or question mark and drops the mark, so "Build
// failed. Two tests broke." gives "Build failed". Text without such a mark comes back whole, and
// text that starts with one gives an empty string, which the caller has to handle.
QString visionFirstPiece(const QString& text)
{
    static const Regex marks(QStringLiteral("[.!?]"));
    const std::optional<RegexMatch> match = marks.firstMatch(text);
    return (match ? text.left(match->start()) : text).trimmed();
}

// Strips leading heading hashes, then spaces, dots and colons from both ends, because the caller
// puts its own "## " in front. If nothing is left, as with a headline of only "...", the title is
// taken from the summary instead.
QString visionSanitizedHeadline(const std::optional<QString>& headline, const QString& summary)
{
    static const Regex hashes(QStringLiteral("^#+\\s*"));
    QString cleaned = hashes.replace(ResearchSummaryText::sanitizeAnalysisField(headline.value_or(QString())), QString());
    while (!cleaned.isEmpty() && (cleaned.front().isSpace() || cleaned.front() == QLatin1Char('.') || cleaned.front() == QLatin1Char(':')))
        cleaned.remove(0, 1);
    while (!cleaned.isEmpty() && (cleaned.back().isSpace() || cleaned.back() == QLatin1Char('.') || cleaned.back() == QLatin1Char(':')))
        cleaned.chop(1);
    if (!cleaned.isEmpty())
        return cleaned;
    // The first sentence of the summary stands in only if it has 1 to 72 UTF-16 units. A longer
    // one is not shortened but gives way to the fixed title, so a title never ends in the middle
    // of a sentence.
    const QString first = visionFirstPiece(summary);
    return !first.isEmpty() && first.size() < 73 ? first : QStringLiteral("Current Screen");
}

// Tells whether a line opens a section, and returns that section with whatever text follows the
// label on the same line. "## Summary: All green" gives summary and "All green"; a bare "Key
// points:" gives keyPoints and an empty string; a line that opens with no known label gives
// nullopt and counts as content.
std::optional<std::pair<VisionSection, QString>> visionLabel(const QString& line)
{
    static const Regex headingMarker(QStringLiteral("^\\s*#{1,6}\\s+"));
    // Each string is pasted into a regex group, so the bar separates spellings and any other regex
    // character added here would need escaping. The English words must keep covering the labels
    // that windowScreenshotSummaryMessages asks the model for.
    static const struct {
        VisionSection section;
        const char* alternatives;
    } sections[] = {
        {VisionSection::headline, "headline|title|titel|überschrift|ueberschrift"},
        {VisionSection::about, "about|what this is about|worum es geht|thema|statement"},
        {VisionSection::keyPoints, "key points|main key points|top points|action points|action items|next steps|aktionen|handlungspunkte|kernpunkte"},
        {VisionSection::summary, "summary|zusammenfassung"},
    };
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString text = headingMarker.replace(trimmed, QString()).trimmed();
    for (const auto& entry : sections) {
        // The word boundary keeps a longer word such as "Titles" from passing as the label
        // "title". The colon or dash is optional, so a Markdown heading without punctuation is
        // recognised too. The table holds UTF-8 bytes, hence fromUtf8 for the umlaut spellings.
        const Regex label(QStringLiteral("(?i)^(?:") + QString::fromUtf8(entry.alternatives) + QStringLiteral(")\\b\\s*(?::|-)?\\s*"));
        if (const std::optional<RegexMatch> match = label.firstMatch(text))
            return std::pair{entry.section, text.mid(match->end()).trimmed()};
    }
    return std::nullopt;
}

QString visionJoinedCollapsed(const QStringList& lines) { return visionCollapsed(lines.join(QLatin1Char(' '))); }

}  // namespace

// Decides which of two opposite instructions goes into the system prompt: describe the interface,
// or leave it out. Without a request the answer is false.
bool ResearchSummaryService::requestExplicitlyAsksForUIDescription(const std::optional<QString>& request)
{
    if (!request)
        return false;
    // Whole words only: "build" or "guidance" hold "ui" and ask nothing about the interface.
    static const Regex terms(QStringLiteral("\\b(ui|interface|layout|design|visual design|looks like|appearance|colors|theme|screen design|"
                                            "beschreibe die ui|oberflache|oberfläche|wie sieht)\\b"));
    static const Regex marks(QStringLiteral("\\p{Mn}+"));
    // Decomposing first splits an accented letter into its base letter and a combining mark, which
    // the regex then removes. "Oberfläche" becomes "oberflache" and matches that spelling in the
    // list. Lower-casing is needed because the terms are matched case-sensitively.
    const QString folded = marks.replace(request->toLower().normalized(QString::NormalizationForm_D), QString());
    return terms.matches(folded);
}

// Builds the system and user messages without sending anything. The reply shape spelled out here
// is a contract with normalizedVisionScreenSummaryBody: if a label changes, visionLabel must know
// the new one, or its text is filed under the section before it.
QList<QJsonObject> ResearchSummaryService::windowScreenshotSummaryMessages(const CapturedWindowScreenshot& screenshot,
                                                                           const std::optional<QString>& languageHint, ScreenSummaryMode mode,
                                                                           const QString& structure, const QString& detailLevel,
                                                                           const std::optional<QString>& userRequest)
{
    const std::optional<QString> hint = languageHint ? std::optional<QString>(languageHint->trimmed()) : std::nullopt;
    const std::optional<QString> request = userRequest ? std::optional<QString>(userRequest->trimmed()) : std::nullopt;
    // An unknown structure value is not an error; it keeps this neutral sentence. In the same way,
    // any detail level other than "detailed" means concise.
    QString structureLine = QStringLiteral("Choose the clearest structure.");
    if (structure == QLatin1String("bullets"))
        structureLine = QStringLiteral("Prefer compact bullets where helpful.");
    else if (structure == QLatin1String("topThree"))
        structureLine = QStringLiteral("Focus on the top three visible points.");
    else if (structure == QLatin1String("actionPoints"))
        structureLine = QStringLiteral("Prioritize practical action points.");
    QString system = QStringLiteral("You are Ploxen's visual screen summarizer.\nUse the screenshot only. Do not invent hidden context.\n")
                     + (mode == ScreenSummaryMode::analyze ? QStringLiteral("Analyze what matters on this screen.")
                                                           : QStringLiteral("Summarize what is visible on this screen."))
                     + QLatin1Char('\n') + structureLine + QLatin1Char('\n')
                     + (detailLevel == QLatin1String("detailed") ? QStringLiteral("Include concrete visible details, but stay concise.")
                                                                 : QStringLiteral("Stay concise and high-level."))
                     + QLatin1Char('\n')
                     + (requestExplicitlyAsksForUIDescription(request)
                            ? QStringLiteral("The user explicitly asked about visual/UI details, so include relevant UI/layout observations.")
                            : QStringLiteral("Do not describe UI chrome, theme, colors, sidebars, buttons, window layout, or visual design. Focus on "
                                             "the visible content, work, decisions, risks, and next steps."))
                     + QStringLiteral("\nReturn exactly this shape:\nHeadline:\nA short specific headline.\n\nAbout:\nOne sentence saying what "
                                      "this is about.\n\nKey points:\n- One high-level key point.\n- One high-level key point.\n- One "
                                      "high-level key point.\n\nSummary:\nA casual, useful paragraph. No filler.\nKeep filenames, UI labels, "
                                      "errors, dates, and visible numbers exact.\nMatch the user's language when obvious");
    // The prompt so far ends without a full stop so that this clause can be attached. With the
    // hint "German" it ends "when obvious, otherwise prefer German."; without a hint the full stop
    // follows "obvious" directly.
    if (hint)
        system += QStringLiteral(", otherwise prefer ") + *hint;
    system += QLatin1Char('.');
    const QString user = QStringLiteral("User request: ") + (request ? *request : QStringLiteral("Summarize the current screen."))
                         + QStringLiteral("\nCurrent window context: ") + screenshot.contextLine() + QStringLiteral("\nImage size: ")
                         + QString::number(screenshot.pixelWidth) + QLatin1Char('x') + QString::number(screenshot.pixelHeight)
                         + QStringLiteral("\n\nPlease summarize the actual content and give exactly 3 high-level key points.");
    // This becomes the image part of the user message, placed after the text part in one content
    // array. Low detail asks the model to work from a reduced image, which costs fewer tokens.
    const QJsonObject image{{QStringLiteral("url"), screenshot.dataURL()}, {QStringLiteral("detail"), QStringLiteral("low")}};
    return {
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), system}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                    {QStringLiteral("content"),
                     QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), user}},
                                QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")}, {QStringLiteral("image_url"), image}}}}},
    };
}

// Returns the first choice whose message content is not blank. A body that is not a JSON object,
// or has no choices array, is invalidResponse; a well-formed body with no usable text is
// emptyInput.
Result<QString, ResearchSummaryError> ResearchSummaryService::decodeOpenAIChatText(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject() || !document.object().value(QLatin1String("choices")).isArray())
        return failure(ResearchSummaryError::invalidResponse);
    for (const QJsonValue& choice : document.object().value(QLatin1String("choices")).toArray()) {
        // Qt's JSON getters return empty objects and strings for missing keys or wrong types, so a
        // malformed choice ends up as empty content and is skipped without further checks.
        const QString content = choice.toObject().value(QLatin1String("message")).toObject().value(QLatin1String("content")).toString().trimmed();
        if (!content.isEmpty())
            return content;
    }
    return failure(ResearchSummaryError::emptyInput);
}

// Walks the reply line by line, files each line under the section last opened by a label, then
// writes the sections out in fixed order. Labels may come in any order or be missing altogether.
QString ResearchSummaryService::normalizedVisionScreenSummaryBody(const QString& reply, const QString& fallbackContext)
{
    // The marker must be followed by white space, so "1) Fix login" loses its number while "-5
    // degrees" and "2.5 GB" stay whole.
    static const Regex listMarker(QStringLiteral("^\\s*(?:[-*•]\\s+|\\d+[\\.)]\\s+)"));
    std::optional<QString> headline;
    QStringList about, keyPoints, summaryLines;
    // Starting in the summary section makes a reply without labels count as summary text rather
    // than being lost.
    VisionSection current = VisionSection::summary;
    const QString cleaned = normalizedMarkdownForSummary(LLMUserFacingOutputSanitizer::sanitize(reply));
    for (const QString& raw : cleaned.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (const auto label = visionLabel(line)) {
            // The section switches even when nothing follows the label, since the content then
            // comes on the next lines.
            current = label->first;
            if (!label->second.isEmpty()) {
                switch (current) {
                case VisionSection::headline: headline = label->second; break;
                case VisionSection::about: about << label->second; break;
                case VisionSection::keyPoints: keyPoints << label->second; break;
                case VisionSection::summary: summaryLines << label->second; break;
                }
            }
            continue;
        }
        const QString stripped = listMarker.replace(line, QString()).trimmed();
        // The line is already trimmed, so a difference can only come from a removed list marker.
        // Once summary text exists, a list item counts as a key point even without a label: "Build
        // is green." followed by "- 3 tests fixed" yields a summary and one point.
        if (stripped != line && (current == VisionSection::keyPoints || !summaryLines.isEmpty())) {
            keyPoints << stripped;
            continue;
        }
        switch (current) {
        case VisionSection::keyPoints: keyPoints << line; break;
        case VisionSection::summary: summaryLines << line; break;
        case VisionSection::about: about << line; break;
        // A headline that runs over several lines is joined with spaces, unlike text on the label
        // line itself, which replaces an earlier headline.
        case VisionSection::headline: headline = headline ? *headline + QLatin1Char(' ') + line : line; break;
        }
    }
    QString summary = visionJoinedCollapsed(summaryLines);
    if (summary.isEmpty())
        summary = QStringLiteral("The screenshot shows ") + fallbackContext + QStringLiteral(", but the visual summary returned limited detail.");
    // Only what the model wrote: a plain reply is its summary, shown once, not echoed into a
    // headline and an about line, and no list of generic advice stands in for key points it did
    // not give.
    const QString aboutSentence = visionJoinedCollapsed(about);
    QStringList points;
    for (const QString& point : keyPoints) {
        // The marker is stripped again because text taken from a label line skipped that step:
        // "Key points: - Fast" was stored as "- Fast". Points that differ only in case are kept
        // once, in the first spelling.
        const QString clean = ResearchSummaryText::sanitizeAnalysisField(listMarker.replace(point, QString()).trimmed());
        if (clean.isEmpty() || std::any_of(points.begin(), points.end(), [&clean](const QString& kept) { return kept.compare(clean, Qt::CaseInsensitive) == 0; }))
            continue;
        points << clean;
    }
    // Cutting after duplicates are gone keeps them from using up a place: "Ship it", "ship it",
    // "Test", "Docs", "Plan" gives "Ship it", "Test", "Docs". Fewer than three points are left as
    // they are.
    points = points.mid(0, 3);
    QStringList blocks;
    if (headline && !headline->trimmed().isEmpty()) {
        QString opening = QStringLiteral("## ") + visionSanitizedHeadline(headline, summary);
        // A single line break keeps the about sentence in the headline's block; without a headline
        // it forms a block of its own.
        if (!aboutSentence.isEmpty())
            opening += QLatin1Char('\n') + aboutSentence;
        blocks << opening;
    } else if (!aboutSentence.isEmpty()) {
        blocks << aboutSentence;
    }
    if (!points.isEmpty())
        blocks << QStringLiteral("- ") + points.join(QStringLiteral("\n- "));
    // This block is added unconditionally and its text has a fallback above, so the result is
    // never empty.
    blocks << QStringLiteral("## Summary\n") + summary;
    return blocks.join(QStringLiteral("\n\n"));
}

// A coroutine that takes its arguments by value, so they live in its frame across both waits. It
// also reads operations_ after resuming, so the service must outlive the task.
ResearchTask<ResearchSummaryDocument> ResearchSummaryService::summarizeWindowScreenshot(CapturedWindowScreenshot screenshot,
                                                                                       std::optional<QString> languageHint, ScreenSummaryMode mode,
                                                                                       QString structure, QString detailLevel,
                                                                                       std::optional<QString> userRequest) const
{
    using Outcome = Result<ResearchSummaryDocument, ResearchError>;
    // Taken before the first wait so that it names the account that started the work. It is
    // compared again after each wait, and a summary begun under one account is not delivered under
    // another.
    const AccountDataLease lease = operations_.accountScope->current();
    // The app's own windows are refused before any backend call is made.
    if (screenshot.isPloxenOwned)
        co_return Outcome(failure(ResearchError::other(description(ResearchSummaryError::emptyInput))));
    // An unset managedReady counts as not ready, because the short circuit skips the call.
    const bool ready = operations_.managedReady && co_await operations_.managedReady();
    // Checked before the readiness result, so an account change is reported as a cancellation and
    // not as a request to sign in.
    if (!operations_.accountScope->isCurrent(lease))
        co_return Outcome(failure(ResearchError::cancellation()));
    if (!ready || !operations_.visionChat)
        co_return Outcome(failure(ResearchError::proxy({ResearchProxyError::Kind::notConfigured, QStringLiteral("Sign in to summarize a window.")})));
    QElapsedTimer started;
    started.start();
    VisionRequest request{operations_.visionModel, windowScreenshotSummaryMessages(screenshot, languageHint, mode, structure, detailLevel, userRequest),
                          0.1, 520, 12000};
    // Copied before the request is moved into the chat call; the finished document records this
    // name as its writer.
    const QString askedModel = request.model;
    const VisionReply reply = co_await operations_.visionChat(std::move(request));
    // Comes before the error check, so a failure that belongs to a former account also ends as a
    // cancellation.
    if (!operations_.accountScope->isCurrent(lease))
        co_return Outcome(failure(ResearchError::cancellation()));
    if (!reply.ok())
        co_return Outcome(failure(ResearchError::other(reply.error())));
    // Written once the chat call has succeeded but before its body is decoded, so a reply that
    // turns out unusable still leaves its timing in the log.
    LogLine(QStringLiteral("[ResearchSummaryService]"), QStringLiteral("🖼️"))
        .text(QStringLiteral("visualScreenSummary=openai_managed"))
        .kv(QStringLiteral("model"), operations_.visionModel)
        .kv(QStringLiteral("elapsedMs"), static_cast<qint64>(started.elapsed()))
        .kv(QStringLiteral("imageBytes"), static_cast<qint64>(screenshot.jpegData.size()))
        .kv(QStringLiteral("context"), screenshot.contextLine());
    const Result<QString, ResearchSummaryError> text = decodeOpenAIChatText(reply.value());
    if (!text.ok())
        co_return Outcome(failure(ResearchError::other(description(text.error()))));
    ResearchSummaryDocument document{ScreenSummaryModes::documentTitle(mode), normalizedVisionScreenSummaryBody(text.value(), screenshot.contextLine()),
                                     1, std::nullopt, std::nullopt};
    document.writtenBy = TextModelRun{askedModel, false};  // the vision chat goes to the cloud
    co_return document;
}

}  // namespace ploxen
