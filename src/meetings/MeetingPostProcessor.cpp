/*
 * Turns a meeting transcript into a summary or key points document by going down a ladder of
 * sources until one gives an acceptable result. With the on-device model chosen, a draft is
 * generated, checked and refined locally; otherwise two cloud models are tried in order, each
 * after a readiness check. Model replies pass through documentFromReply for parsing and
 * isHighQuality for acceptance, and when no reply holds up, the best-scored transcript sentences
 * form the summary. Model and cloud errors therefore end up in the log, while callers get a
 * failure only for an empty transcript or a cancellation. Key points are not a separate model
 * request: they are rearranged from a finished summary.
 */
#include "meetings/MeetingPostProcessor.h"

#include "meetings/MeetingPostProcessorPrompts.h"
#include "platform/Async.h"
#include "platform/BoundedText.h"
#include "platform/Log.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace ploxen {

// Tried first on the cloud route; fallbackModel follows when this one is not ready, fails, returns
// unreadable JSON or gives too shallow a summary.
const QString MeetingPostProcessor::primaryModel = QStringLiteral("llama-3.3-70b-versatile");
const QString MeetingPostProcessor::fallbackModel = QStringLiteral("llama-3.1-8b-instant");

namespace {

using SummaryResult = Result<MeetingSummaryDocument, MeetingPostProcessingError>;

// Matched as lower-case substrings anywhere in the overview. One hit rejects the whole summary, so
// a phrase added here must be one that no specific overview would contain.
const QStringList kGenericOverviewPhrases{
    QStringLiteral("various topics"),      QStringLiteral("personal lives"),     QStringLiteral("informal conversation"),
    QStringLiteral("personal anecdotes"),  QStringLiteral("they made plans"),    QStringLiteral("the conversation was informal"),
    QStringLiteral("the group discussed"), QStringLiteral("the meeting discussed"), QStringLiteral("the participants discussed")};
// These openings have two effects: in isHighQuality they raise the word minimum from 18 to 35, and
// in sentenceScore they cost 10 points. Entries must be lower case because they are compared with
// lower-cased text.
const QStringList kWeakLeadInPrefixes{QStringLiteral("all right"), QStringLiteral("alright"), QStringLiteral("and that happens"),
                                      QStringLiteral("so"),        QStringLiteral("okay"),    QStringLiteral("right"),
                                      QStringLiteral("well"),      QStringLiteral("you know")};
// Each cue found anywhere in a sentence adds 4 points, once per cue however often it occurs.
const QStringList kCueWords{QStringLiteral("because"), QStringLiteral("therefore"), QStringLiteral("so that"), QStringLiteral("means"),
                            QStringLiteral("result"),  QStringLiteral("deposition"), QStringLiteral("erosion"), QStringLiteral("decision"),
                            QStringLiteral("agreed"),  QStringLiteral("next"),      QStringLiteral("action"),  QStringLiteral("risk"),
                            QStringLiteral("blocker"), QStringLiteral("field"),     QStringLiteral("landscape")};
// An opening listed here costs 7 points. Those that are also weak lead-ins, such as "okay", lose
// 17 in total.
const QStringList kFillerOpenings{QStringLiteral("all right"), QStringLiteral("alright"),    QStringLiteral("okay"),
                                  QStringLiteral("you know"),  QStringLiteral("let's go on"), QStringLiteral("how about"),
                                  QStringLiteral("happens")};

void ladderLog(const QString& text)
{
    LogLine(QStringLiteral("[Meetings]"), QStringLiteral("📝")).text(text);
}

void ladderWarn(const QString& text)
{
    LogLine(QStringLiteral("[Meetings]"), QStringLiteral("⚠️"), LogLevel::Warning).text(text);
}

int ladderWordCount(const QString& text)
{
    return BoundedText::wordCount(text);
}

bool ladderStartsWithAny(const QString& lower, const QStringList& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return lower.startsWith(p); });
}

MeetingPostProcessingError ladderCancelled()
{
    return {MeetingPostProcessingError::Kind::cancelled, {}};
}

}  // namespace

// Only the unavailable kind carries its own text; the other kinds have a fixed sentence and ignore
// message. The last return covers a value outside the enumeration.
QString MeetingPostProcessingError::description() const
{
    switch (kind) {
    case Kind::unavailable: return message;
    case Kind::invalidResponse: return QStringLiteral("Received invalid response from post-processing backend.");
    case Kind::emptyTranscript: return QStringLiteral("No transcript available for post-processing.");
    case Kind::cancelled: return QStringLiteral("Summary cancelled");
    }
    return message;
}

MeetingPostProcessor::MeetingPostProcessor(Operations operations, Scheduler& scheduler, Limits limits)
    : operations_(std::move(operations))
    , scheduler_(scheduler)
    , limits_(limits)
{
}

// Runs before prompts are built and sentences are split, so the model input and the extractive
// fallback work on the same text.
QString MeetingPostProcessor::normalizedMeetingTranscript(const QString& transcript)
{
    return MeetingText::collapsedWhitespace(transcript);
}

QString MeetingPostProcessor::summarySystemPrompt(const QString& languageHint)
{
    return MeetingPostProcessorPrompts::summaryBeforeHint + languageHint + MeetingPostProcessorPrompts::summaryAfterHint;
}

QString MeetingPostProcessor::refineSystemPrompt(const QString& languageHint)
{
    return MeetingPostProcessorPrompts::refineBeforeHint + languageHint + MeetingPostProcessorPrompts::refineAfterHint;
}

// The transcript goes last, after the instructions, and is inserted as given. Shortening it, if
// ever wanted, has to happen before this call.
QString MeetingPostProcessor::summaryUserPrompt(const QString& suggestedTitle, const QString& transcript)
{
    return QStringLiteral("Suggested title: ") + suggestedTitle
           + QStringLiteral("\n\nBuild a high-quality meeting summary from this transcript. Favor specificity, restraint, and actionable "
                            "output.\nDo not duplicate the title or date in the body. Ignore casual banter, filler, and trivial side "
                            "remarks.\n\nTranscript:\n")
           + transcript;
}

// Cuts from the first opening brace to the last closing one, so chatter around the object is
// dropped and nested objects stay whole: Here it is: {"a":{"b":1}} Done. gives {"a":{"b":1}}. The
// result is only a candidate and may still fail to parse.
std::optional<QString> MeetingPostProcessor::extractJSONObject(const QString& reply)
{
    QString text = reply;
    text.remove(QStringLiteral("```json"));
    text.remove(QStringLiteral("```"));
    text = text.trimmed();
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    // A missing closing brace gives -1, which is below any valid opening position, so the second
    // test covers that case as well as braces in the wrong order.
    if (open < 0 || close < open)
        return std::nullopt;
    return text.mid(open, close - open + 1);
}

// The gate between a usable reply and the next source: a title, a long enough overview, at least
// three items and no generic phrase. All four must hold.
bool MeetingPostProcessor::isHighQuality(const MeetingSummaryDocument& document)
{
    if (document.title.trimmed().isEmpty())
        return false;
    const QString lower = document.overview.toLower().trimmed();
    const int words = ladderWordCount(document.overview);
    // An overview of 20 words passes if it starts with the subject, but fails if it starts with
    // "okay", where 35 are needed.
    if (words < (ladderStartsWithAny(lower, kWeakLeadInPrefixes) ? 35 : 18))
        return false;
    // Actions, decisions and bullets count alike, so one decision and two bullets are enough, even
    // without any action item.
    qsizetype items = document.actionItems.size() + document.decisions.size();
    for (const MeetingBulletSection& section : document.keyPointSections)
        items += section.items.size();
    if (items < 3)
        return false;
    return std::none_of(kGenericOverviewPhrases.begin(), kGenericOverviewPhrases.end(),
                        [&](const QString& phrase) { return lower.contains(phrase); });
}

// The first cue in table order wins, not the first one in the transcript: a text that mentions a
// launch and later a budget gets the budget line. More specific cues therefore belong higher up.
// The cues are matched as substrings of lower-cased text and must be lower case.
QString MeetingPostProcessor::fallbackContextLine(const QString& transcript)
{
    const QString lower = transcript.toLower();
    const std::pair<const char*, const char*> cues[] = {
        {"hochzeit", "Planning Call \u00B7 Wedding"},          {"wedding", "Planning Session \u00B7 Wedding"},
        {"villa", "Planning Session \u00B7 Venue & Logistics"}, {"budget", "Review Session \u00B7 Budget & Planning"},
        {"product", "Working Session \u00B7 Product & Delivery"}, {"launch", "Working Session \u00B7 Launch Planning"}};
    for (const auto& [cue, line] : cues) {
        if (lower.contains(QLatin1String(cue)))
            return QString::fromUtf8(line);
    }
    return QStringLiteral("Meeting Notes");
}

// The single way from a model's text to a document, used for the local draft, its refinement and
// both cloud replies, so all of them get the same defaults and citations. A reply without braces
// is invalidResponse; one with braces that cannot be decoded is unavailable with a reason.
Result<MeetingSummaryDocument, MeetingPostProcessingError> MeetingPostProcessor::documentFromReply(const QString& reply,
                                                                                                 const QString& transcript,
                                                                                                 const QString& suggestedTitle)
{
    const QString fallbackLine = fallbackContextLine(transcript);
    const std::optional<QString> object = extractJSONObject(reply);
    if (!object)
        return failure(MeetingPostProcessingError{MeetingPostProcessingError::Kind::invalidResponse, {}});
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(object->toUtf8(), &parseError);
    // After a parse error the JSON document is null and isObject is false, so broken JSON and JSON
    // of the wrong shape both arrive here as an empty value. parseError then tells the two apart
    // for the message.
    const auto decoded = json.isObject() ? MeetingSummaryDocument::fromJson(json.object()) : std::nullopt;
    if (!decoded)
        return failure(MeetingPostProcessingError::unavailable(
            parseError.error != QJsonParseError::NoError ? QStringLiteral("The summary JSON could not be read: ") + parseError.errorString()
                                                         : QStringLiteral("The summary JSON is not a summary document.")));
    MeetingSummaryDocument document = *decoded;
    // The stock title says nothing about the meeting, so it counts as missing, in any letter case.
    // This also lets such a reply pass the title test in isHighQuality if the suggested title is
    // not blank.
    if (document.title.isEmpty() || document.title.toLower() == QLatin1String("meeting summary"))
        document.title = suggestedTitle;
    // Only an absent context line is replaced; one that is present but empty stays as the model
    // sent it.
    if (!document.contextLine)
        document.contextLine = fallbackLine;
    return MeetingSummaryDocument::make(document).withFallbackCitations(transcript);
}

// Puts the on-device time limit around the model call and turns each outcome into a plain Result.
// A cancellation comes back as an ordinary error text, so callers that must tell it from a failure
// have to ask the token. Parameters are taken by value because the coroutine can outlive the
// caller's temporaries.
QCoro::Task<Result<QString, QString>> MeetingPostProcessor::local(QString text, QString systemPrompt, bool summarizeTask,
                                                                 CancellationToken token)
{
    QCoro::Task<Result<QString, QString>> call = operations_.localModel(text, systemPrompt, summarizeTask, token);
    const Awaited<Result<QString, QString>> answered = co_await withDeadline(std::move(call), scheduler_, limits_.localModel, token);
    // The value may be read only after completion; on a timeout or cancellation there is no reply
    // to return.
    if (answered.completed())
        co_return *answered.value;
    co_return Result<QString, QString>(failure(answered.status == AwaitStatus::TimedOut ? QStringLiteral("the on-device model did not answer in time")
                                                                                        : QStringLiteral("cancelled")));
}

// Recognises availability problems by phrases in the cloud error text and gives the matching user
// wording. An empty result means the phrase is unknown, and the caller then logs the raw message.
// A change to the wording of those errors silently ends the match.
std::optional<MeetingPostProcessingError> MeetingPostProcessor::mapMeetingAvailabilityError(const QString& message) const
{
    const QString lower = message.toLower();
    if (lower.contains(QLatin1String("no groq api key configured"))) {
        // The same missing key means different things: with the own-key switch on the user can add
        // one, otherwise the managed service is what cannot be reached.
        if (operations_.useOwnApiKey()) {
            ladderLog(QStringLiteral("missing_byok_and_proxy"));
            return MeetingPostProcessingError::unavailable(QStringLiteral("Add your API key in Settings to use BYOK meeting insights."));
        }
        ladderLog(QStringLiteral("managed_cloud_unavailable"));
        return MeetingPostProcessingError::unavailable(QStringLiteral("Managed cloud meeting insights are unavailable right now."));
    }
    if (lower.contains(QLatin1String("managed cloud is unavailable")) || lower.contains(QLatin1String("managed_cloud_unavailable"))) {
        ladderLog(QStringLiteral("managed_cloud_unavailable"));
        return MeetingPostProcessingError::unavailable(QStringLiteral("Managed cloud meeting insights are unavailable right now."));
    }
    if (lower.contains(QLatin1String("proxy_auth_expired")) || lower.contains(QLatin1String("sign in"))) {
        ladderLog(QStringLiteral("proxy_auth_expired"));
        return MeetingPostProcessingError::unavailable(QStringLiteral("Sign in again to use managed cloud meeting insights."));
    }
    return std::nullopt;
}

// Returns nothing when a cloud call may go ahead, and otherwise the reason it may not. A usable
// own key skips the managed check altogether; own-key mode without such a key still asks, and may
// proceed if the managed cloud reports ok.
QCoro::Task<std::optional<MeetingPostProcessingError>> MeetingPostProcessor::ensureMeetingCloudReadyIfNeeded()
{
    const bool ownKeyMode = operations_.useOwnApiKey();
    if (ownKeyMode && operations_.hasUsableOwnKey())
        co_return std::nullopt;
    const ManagedReadiness readiness = co_await operations_.managedReadiness();
    switch (readiness) {
    case ManagedReadiness::ok: co_return std::nullopt;
    case ManagedReadiness::missingByokAndProxy:
        if (ownKeyMode) {
            ladderLog(QStringLiteral("missing_byok_and_proxy"));
            co_return MeetingPostProcessingError::unavailable(QStringLiteral("Add your API key in Settings to use BYOK meeting insights."));
        }
        // Without own-key mode, advice to add a key would not fit, so this case shares the message
        // for an unavailable managed cloud.
        [[fallthrough]];
    case ManagedReadiness::managedCloudUnavailable:
        ladderLog(QStringLiteral("managed_cloud_unavailable"));
        co_return MeetingPostProcessingError::unavailable(QStringLiteral("Managed cloud meeting insights are unavailable right now."));
    case ManagedReadiness::proxyAuthExpired:
    case ManagedReadiness::signInRequired:
        ladderLog(QStringLiteral("proxy_auth_expired"));
        co_return MeetingPostProcessingError::unavailable(QStringLiteral("Sign in again to use managed cloud meeting insights."));
    }
    co_return std::nullopt;
}

// Walks the ladder described above. Members are used again after each suspension, so the processor
// must outlive the returned task. The token is checked after each awaited model reply, because a
// cancelled run must not go on to the next source or return a document.
QCoro::Task<Result<MeetingSummaryDocument, MeetingPostProcessingError>> MeetingPostProcessor::generateSummaryDocument(
    QString rawTranscript, QString languageHint, QString suggestedTitle, CancellationToken token)
{
    const QString transcript = normalizedMeetingTranscript(rawTranscript);
    if (transcript.isEmpty())
        co_return SummaryResult(failure(MeetingPostProcessingError{MeetingPostProcessingError::Kind::emptyTranscript, {}}));
    const QString systemPrompt = summarySystemPrompt(languageHint);
    const QString userPrompt = summaryUserPrompt(suggestedTitle, transcript);

    // With the on-device model chosen the transcript never leaves the computer: its failure goes
    // to the extractive summary, not to the cloud.
    const bool onDevice = operations_.useLocalLLM();
    if (onDevice) {
        ladderLog(QStringLiteral("Summary source=local_thinking"));
        const Result<QString, QString> reply = co_await local(userPrompt, systemPrompt, false, token);
        // This test has to come before the reply is examined: local reports a cancellation as an
        // error text, which would otherwise be logged as a failed summary and lead to the
        // extractive route.
        if (token.isCancelled())
            co_return SummaryResult(failure(ladderCancelled()));
        // Holds the reason when either the call or the parsing failed. If it stays empty, draft is
        // set, which is what makes the dereferences below valid.
        std::optional<QString> failed = reply.ok() ? std::nullopt : std::optional<QString>(reply.error());
        std::optional<MeetingSummaryDocument> draft;
        if (reply.ok()) {
            const auto read = documentFromReply(reply.value(), transcript, suggestedTitle);
            if (read.ok())
                draft = read.value();
            else
                failed = read.error().description();
        }
        if (failed) {
            ladderWarn(QStringLiteral("Local summary failed: ") + *failed);
        } else if (!isHighQuality(*draft)) {
            ladderWarn(QStringLiteral("Local summary too shallow"));
        } else {
            // The refinement request carries the draft as JSON along with the full transcript, so
            // the model can add details that the draft left out and not just reword it.
            const QString draftJson = QString::fromUtf8(QJsonDocument(draft->toJson()).toJson(QJsonDocument::Indented));
            const QString refineUser =
                QStringLiteral("Improve this structured meeting summary draft. Keep the same JSON shape, but make it more specific, more "
                               "decision-oriented, and more actionable.\n\nSuggested title: ")
                + suggestedTitle + QStringLiteral("\n\nTranscript:\n") + transcript + QStringLiteral("\n\nCurrent draft JSON:\n") + draftJson;
            const QString refinePrompt = refineSystemPrompt(languageHint);
            QCoro::Task<Result<QString, QString>> refining = local(refineUser, refinePrompt, false, token);
            const Result<QString, QString> refined = co_await std::move(refining);
            if (token.isCancelled())
                co_return SummaryResult(failure(ladderCancelled()));
            const auto refinedDocument = refined.ok() ? std::optional(documentFromReply(refined.value(), transcript, suggestedTitle))
                                                      : std::nullopt;
            if (!refined.ok() || !refinedDocument->ok()) {
                ladderWarn(QStringLiteral("Local summary failed: ") + (refined.ok() ? refinedDocument->error().description() : refined.error()));
            } else {
                // The draft has already passed the quality test, so it is the answer when the
                // refined version parses but falls below the bar. Refining can therefore not lower
                // the result under that level.
                co_return isHighQuality(refinedDocument->value()) ? refinedDocument->value() : *draft;
            }
        }
    }

    // Only the cloud route gets this extra language instruction; the local calls rely on the hint
    // already built into the system prompt.
    const QString cloudSystem = systemPrompt + QStringLiteral("\n\nInput language hint: ") + languageHint
                                + QStringLiteral(". Preserve this language unless user explicitly asks for translation.");
    // Order matters, as the first acceptable answer ends the loop. The flag selects only log
    // texts; both rungs apply the same checks.
    const std::pair<const QString*, bool> rungs[] = {{&primaryModel, true}, {&fallbackModel, false}};
    for (const auto& [model, primary] : rungs) {
        // Keeps the transcript off the cloud after a failed or shallow local draft; control goes
        // straight to the extractive summary.
        if (onDevice)
            break;
        if (token.isCancelled())
            co_return SummaryResult(failure(ladderCancelled()));
        ladderLog(primary ? QStringLiteral("Summary source=managed_cloud_primary") : QStringLiteral("Summary source=managed_cloud_fallback"));
        const QString failureLine = primary ? QStringLiteral("Primary cloud summary failed: ") : QStringLiteral("Fallback cloud summary failed: ");
        // Readiness is asked again for each rung, so the second model can still run if the first
        // check failed for a passing reason.
        QCoro::Task<std::optional<MeetingPostProcessingError>> checking = ensureMeetingCloudReadyIfNeeded();
        if (const std::optional<MeetingPostProcessingError> notReady = co_await std::move(checking)) {
            ladderWarn(failureLine + notReady->description());
            continue;
        }
        QCoro::Task<Result<QString, QString>> call = operations_.cloud(*model, cloudSystem, userPrompt, token);
        const Awaited<Result<QString, QString>> answered = co_await withDeadline(std::move(call), scheduler_, limits_.cloud, token);
        // A cancelled wait is also not completed, so without this earlier test it would be
        // reported below as a timeout and the next model would be tried.
        if (token.isCancelled())
            co_return SummaryResult(failure(ladderCancelled()));
        if (!answered.completed() || !answered.value->ok()) {
            const QString message = answered.completed() ? answered.value->error() : QStringLiteral("The request timed out.");
            // The mapped text serves the log line only. The loop goes on either way, and the user
            // gets the extractive summary instead of this error.
            const auto mapped = mapMeetingAvailabilityError(message);
            ladderWarn(failureLine + (mapped ? mapped->description() : message));
            continue;
        }
        const auto read = documentFromReply(answered.value->value(), transcript, suggestedTitle);
        if (!read.ok()) {
            ladderWarn(failureLine + read.error().description());
            continue;
        }
        if (isHighQuality(read.value()))
            co_return read.value();
        if (primary)
            ladderWarn(QStringLiteral("Primary cloud summary too shallow, trying fallback model"));
    }

    // Last rung, reached from either route. It does not pass through isHighQuality, since there is
    // no further source to turn to.
    ladderLog(QStringLiteral("Summary source=structured_fallback_ranked"));
    const std::optional<QString> contextLine = fallbackContextLine(transcript);
    QCoro::Task<MeetingSummaryDocument> ranking = rankedExtractiveFallbackSummary(transcript, suggestedTitle, contextLine, token);
    MeetingSummaryDocument extractive = co_await std::move(ranking);
    // The overview step inside the ranking replaces a cancelled model reply with transcript
    // sentences, so a document comes back even then; this test discards it.
    if (token.isCancelled())
        co_return SummaryResult(failure(ladderCancelled()));
    co_return extractive;
}

// Length gives up to 24 points, cues add and weak openings subtract. "So we agreed the budget
// because the venue is too small" has 11 words, gains 8 for "agreed" and "because" and loses 10
// for "so", which leaves 9. Scores may be negative; they serve only to rank sentences against each
// other.
int MeetingPostProcessor::sentenceScore(const QString& sentence)
{
    const QString lower = sentence.toLower();
    const int words = ladderWordCount(sentence);
    int score = std::min(words, 24);
    for (const QString& cue : kCueWords)
        score += lower.contains(cue) ? 4 : 0;
    for (const QString& filler : kFillerOpenings)
        score -= lower.startsWith(filler) ? 7 : 0;
    if (ladderStartsWithAny(lower, kWeakLeadInPrefixes))
        score -= 10;
    // A short sentence loses more than its own length can earn, so it needs a cue to rise above
    // zero: four plain words score -2, with one cue 2.
    if (words <= 5)
        score -= 6;
    return score;
}

// Builds a summary from the transcript's own sentences: up to eight of the best are kept, a short
// overview is made from them and up to six become bullets. A transcript that yields no sentences
// goes to the document's own fallback.
QCoro::Task<MeetingSummaryDocument> MeetingPostProcessor::rankedExtractiveFallbackSummary(QString transcript, QString suggestedTitle,
                                                                                          std::optional<QString> contextLine,
                                                                                          CancellationToken token)
{
    const QStringList sentences = MeetingTranscriptCitationResolver::sentences(transcript);
    if (sentences.isEmpty())
        co_return MeetingSummaryDocument::fallback(transcript, suggestedTitle, contextLine);
    struct Scored {
        qsizetype index;
        int score;
    };
    QList<Scored> scored;
    for (qsizetype i = 0; i < sentences.size(); ++i)
        scored.append({i, sentenceScore(sentences[i])});
    // Sorting is stable so that equal scores keep transcript order and the earlier sentence wins
    // the last of the eight places.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    scored = scored.mid(0, 8);
    // Back to transcript order, so the bullets follow the course of the meeting. The cut to six
    // below therefore drops the latest of the eight, not the lowest scored.
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.index < b.index; });
    QStringList chosen;
    for (const Scored& s : scored)
        chosen.append(sentences[s.index]);

    QCoro::Task<QString> synthesis = conciseOverviewFromFallbackSentences(chosen, token);
    const QString synthesized = co_await std::move(synthesis);
    const QString overview = synthesized.trimmed();
    QList<MeetingBulletItem> items;
    // Cutting at 170 graphemes rather than code units keeps emoji and combined characters whole at
    // the end of a headline.
    for (const QString& sentence : chosen.mid(0, 6))
        items.append(MeetingBulletItem::make({.headline = MeetingText::leadingGraphemes(sentence, 170)}));
    co_return MeetingSummaryDocument::make(
        {.title = suggestedTitle,
         .contextLine = contextLine.value_or(QStringLiteral("Meeting Notes")),
         .overview = overview,
         .keyPointSections = {MeetingBulletSection::make({.title = QStringLiteral("Key Discussion Points"), .items = items})}});
}

// Asks the on-device model for the overview on the cloud route as well. A failure or a reply under
// ten words is no error: the first two sentences stand in, so the caller gets text in any case.
QCoro::Task<QString> MeetingPostProcessor::conciseOverviewFromFallbackSentences(QStringList sentences, CancellationToken token)
{
    if (sentences.isEmpty())
        co_return QStringLiteral("Summary unavailable.");
    // Sentences "A" and "B" become "A. B."; the final full stop is added because join puts
    // separators only between entries.
    const QString excerpt = sentences.mid(0, 6).join(QStringLiteral(". ")) + QLatin1Char('.');
    const Result<QString, QString> reply = co_await local(excerpt, MeetingPostProcessorPrompts::overview, true, token);
    if (reply.ok()) {
        const QString text = reply.value().trimmed();
        if (ladderWordCount(text) >= 10)
            co_return text;
    } else {
        ladderWarn(QStringLiteral("Local fallback overview synth failed: ") + reply.error());
    }
    co_return sentences.mid(0, 2).join(QStringLiteral(". ")) + QLatin1Char('.');
}

// Runs the full summary ladder and regroups its result: the discussion sections first, then
// decisions, then actions by priority. Failures of the summary are passed on unchanged, and the
// summary's overview is not carried over.
QCoro::Task<Result<MeetingKeyPointsDocument, MeetingPostProcessingError>> MeetingPostProcessor::extractKeyPointsDocument(
    QString transcript, QString languageHint, QString suggestedTitle, CancellationToken token)
{
    using KeyPointsResult = Result<MeetingKeyPointsDocument, MeetingPostProcessingError>;
    QString summaryTitle = suggestedTitle;
    // The inner run gets a summary title, so "Meeting Key Points" becomes "Meeting Summary" in its
    // prompts. The finished document below uses the unchanged suggestedTitle.
    summaryTitle.replace(QStringLiteral("Key Points"), QStringLiteral("Summary"));
    const SummaryResult summary = co_await generateSummaryDocument(transcript, languageHint, summaryTitle, token);
    if (!summary.ok())
        co_return KeyPointsResult(failure(summary.error()));
    const MeetingSummaryDocument& document = summary.value();
    QList<MeetingBulletSection> sections = document.keyPointSections;
    if (!document.decisions.isEmpty())
        sections.append(MeetingBulletSection::make({.title = QStringLiteral("Decisions"), .items = document.decisions}));
    for (const auto& [priority, actions] : document.groupedActionItems()) {
        QList<MeetingBulletItem> items;
        for (const MeetingActionItem& action : actions) {
            // Bullets have no owner field filled here, so the owner moves into the headline: "Book
            // the venue" owned by "Ops" becomes "Book the venue (Ops)". Priority survives as the
            // section title.
            const QString headline = action.owner ? action.headline + QStringLiteral(" (") + *action.owner + QStringLiteral(")") : action.headline;
            items.append(MeetingBulletItem::make({.headline = headline, .detail = action.detail}));
        }
        sections.append(MeetingBulletSection::make({.title = MeetingActionPriorities::title(priority), .items = items}));
    }
    co_return MeetingKeyPointsDocument::make({.title = suggestedTitle, .contextLine = document.contextLine, .sections = sections});
}

}  // namespace ploxen
