/*
 * Turns research results, selected text and how-to topics into markdown documents or step guides
 * by asking a language model, and builds them locally from the input when the model gives nothing
 * usable. The outside calls a run waits for go through the Operations functions, which shared()
 * wires to the real clients. Both summary coroutines follow one path: take an account lease, check
 * the input, ask, check the lease again, then tidy the answer or use a deterministic document.
 * Guides instead score and filter their sources, try the model candidates in turn, decode strict
 * JSON and swap out steps that read like a generic checklist. A local fallback is returned as an
 * ordinary success, so writtenBy, set only after a usable summary answer, tells the two kinds of
 * summary apart.
 */
#include "research/ResearchSummaryService.h"

#include "research/ResearchNoteFormatter.h"
#include "research/ResearchSummaryText.h"

#include "llm/GroqChatClient.h"
#include "llm/ProxyClient.h"
#include "platform/Log.h"
#include "platform/Regex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ploxen {

namespace {

LogLine serviceLog(const QString& emoji = QStringLiteral("📝"))
{
    return LogLine(QStringLiteral("[ResearchSummaryService]"), emoji);
}


QString summaryClipped(const QString& text, int count) { return ResearchSummaryText::firstCharacters(text, count); }

// Lowercased because the callers compare it with lowercase literals. A URL without a host gives an
// empty string, which scoreHowToSource marks down.
QString summaryHost(const QUrl& url) { return url.host().toLower(); }

// Fully encoded, so spaces and non-ASCII characters are percent-encoded and the address stays one
// unbroken token in prompts and source lists.
QString summaryURLText(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

// The platform's default description of a date: UTC, then the offset.
QString summaryDateDescription(const Date& date)
{
    // The fixed offset is correct only because of the conversion to UTC before it: 14:30 at +02:00
    // comes out as 12:30:00 +0000.
    return date.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

// The model's answer trimmed; none, with the fallback logged, when it failed or said nothing (an
// empty answer is no summary: the user would get a blank document).
std::optional<QString> usableAnswer(const ResearchSummaryService::Reply& reply, const QString& fallbackLine)
{
    // A failed reply is folded into the empty string, so failure and a blank answer take the same
    // way out below.
    const QString answer = reply.ok() ? reply.value().trimmed() : QString();
    if (!answer.isEmpty())
        return answer;
    // A blank but successful reply carries no error text, so the invalidResponse wording stands in
    // for it in the log.
    LogLine(QStringLiteral("[ResearchSummaryService]"), QStringLiteral("⚠️"))
        .text(fallbackLine + (reply.ok() ? description(ResearchSummaryError::invalidResponse) : reply.error()));
    return std::nullopt;
}

ResearchError summaryEmptyInputError() { return ResearchError::other(description(ResearchSummaryError::emptyInput)); }

// One process-wide slot, written by installHowToRunner and read by the shared service's
// runHowToPrompt. Being a function-local static, it is constructed on first use and doesn't depend
// on the initialization order of other globals.
std::function<QCoro::Task<ResearchSummaryService::Reply>(ResearchSummaryService::HowToPrompt)>& installedHowToRunner()
{
    static std::function<QCoro::Task<ResearchSummaryService::Reply>(ResearchSummaryService::HowToPrompt)> runner;
    return runner;
}

// What the user reads of a failed screen analysis: one short line, never the backend's body nor
// a transport message (which carries the address).
QString screenAnalysisFailureLine(const ManagedCallError& error)
{
    // Tested first, so that a sign-in problem is reported as one and not as a bare status number
    // or an unreachable service.
    if (error.isNotAuthenticated())
        return QStringLiteral("the managed session needs a new sign-in");
    // The kind is checked before the proxy member is read, and only the status number is taken
    // from it.
    if (error.kind == ManagedCallError::Kind::proxy && error.proxy.kind == ProxyError::Case::httpFailure)
        return QStringLiteral("the screen-analysis service answered with status ") + QString::number(error.proxy.statusCode);
    if (error.kind == ManagedCallError::Kind::transport && error.transport.kind == HttpError::Kind::timedOut)
        return QStringLiteral("the screen-analysis service did not answer in time");
    if (error.kind == ManagedCallError::Kind::decoding)
        return QStringLiteral("the screen-analysis answer could not be read");
    // Catches whatever the tests above let through, such as a proxy error that isn't an HTTP
    // failure or a transport error other than a timeout.
    return QStringLiteral("the screen-analysis service could not be reached");
}

// Shared by the locally built guide and by mapHowToGuidePayload, so a guide reads the same whether
// the model left a part blank or never answered.
const QString defaultPrep = QStringLiteral("Prepare ingredients/tools before starting.");
const QString defaultCaveat = QStringLiteral("Validate safety, local availability, and recency before executing.");

// deterministicSummary writes the same headings by hand, and normalizedMarkdownForSummary
// recognises the section names when the model writes them as plain labels. Renaming a section
// means changing all three places.
const QString summarySystemPrompt = QStringLiteral(
    "You are a research analyst. Produce concise, structured markdown.\n"
    "Output markdown only. Do not use code fences.\n"
    "Use literal markdown headings exactly like this, with no surrounding asterisks:\n"
    "# Research Summary: <topic>\n"
    "## Key Findings\n"
    "## What Matters\n"
    "## Risks / Caveats\n"
    "## Next Steps\n"
    "## Sources\n"
    "Keep facts grounded in provided sources only.\n"
    "If a source is only a search-engine results page, say it is unusable instead of summarizing it.");

// The local counterpart, deterministicSelectionSummary, shares most of these sections but has
// "Summary" where this asks for "Executive Overview".
const QString selectionSystemPrompt = QStringLiteral(
    "You summarize and restructure selected text for direct insertion in an editor.\n"
    "Output strict markdown with this exact order:\n"
    "1) # Title\n"
    "2) ## Executive Overview\n"
    "3) ## Key Points\n"
    "4) ## Important Details\n"
    "5) ## Action Items\n"
    "6) ## Open Questions\n"
    "7) ## Next Steps\n"
    "If the input looks list-like or step-like, preserve list structure as bullet or numbered items.\n"
    "Make the summary useful, not shallow: preserve meaning, sequence, and practical implications.\n"
    "Keep it readable and grounded in the source text only.\n"
    "Respond in English.");

// The five keys must match the ones decodeGuidePayload reads, since it rejects an object that
// lacks one of them. This constant also has to stay above the two prompts that append it: globals
// in one source file are initialized in the order of their definitions.
const QString guideShape = QStringLiteral(
    "{\n"
    "  \"title\": \"string\",\n"
    "  \"prep\": \"string\",\n"
    "  \"steps\": [\"step 1\", \"step 2\", \"...\"],\n"
    "  \"pitfalls\": [\"pitfall 1\", \"...\"],\n"
    "  \"sourceNotes\": [\"source note 1\", \"...\"]\n"
    "}\n");

// Used when there are selected sources to quote. The step count here is only a request to the
// model; mapHowToGuidePayload sets the real ceiling by cutting at ten.
const QString groundedGuideSystemPrompt = QStringLiteral("You produce practical step-by-step guides.\n"
                                                         "Return JSON only (no markdown, no prose outside JSON) in this shape:\n")
    + guideShape
    + QStringLiteral("Rules:\n"
                     "- Steps must be actionable, specific, and ordered.\n"
                     "- Avoid encyclopedic definitions, generic filler, and unrelated entities.\n"
                     "- Never output generic placeholders like \"clarify target outcome\" or \"gather tools\" unless directly tied to the topic.\n"
                     "- Every step must explicitly mention the topic context (ingredients, environment, tools, or constraints).\n"
                     "- Keep prep under 2 short sentences.\n"
                     "- Keep 5-8 steps.\n"
                     "- Never return a generic universal checklist.\n"
                     "Respond in English.");

// Used when there is no source text to offer, either because nothing was found or because
// selectHowToSources turned everything down.
const QString topicOnlyGuideSystemPrompt = QStringLiteral("You produce practical, beginner-friendly step-by-step guides.\n"
                                                          "Return JSON only in this shape:\n")
    + guideShape
    + QStringLiteral("Rules:\n"
                     "- Steps must be concrete and topic-specific.\n"
                     "- No generic placeholder checklist language.\n"
                     "- Keep 5-8 steps and make them executable in real life.\n"
                     "- If assumptions are needed, state them in prep briefly.\n"
                     "- Each step must clearly reference the requested topic context.\n"
                     "Respond in English.");

// Each full stop, exclamation mark or question mark is turned into a line break, then the text is
// cut at line breaks, so breaks already present also end a sentence. The marks are lost and blank
// pieces dropped: "Boil water. Add salt!" gives "Boil water" and "Add salt".
QStringList summarySentences(const QString& text)
{
    static const Regex marks(QStringLiteral("[.!?]"));
    QStringList sentences;
    for (const QString& piece : marks.replace(text, QStringLiteral("\n")).split(QLatin1Char('\n'))) {
        const QString sentence = piece.trimmed();
        if (!sentence.isEmpty())
            sentences << sentence;
    }
    return sentences;
}

// None for text that is blank or holds only sentence marks; the caller then falls back to the
// source's title.
std::optional<QString> summaryFirstSentence(const QString& text)
{
    const QStringList sentences = summarySentences(text);
    return sentences.isEmpty() ? std::nullopt : std::optional<QString>(sentences.first());
}

// All or nothing: one item that isn't a string rejects the whole array. A missing key yields an
// undefined value and fails the array test, while an empty array is accepted and comes back as an
// empty list.
std::optional<QStringList> guideStringArray(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray())
        return std::nullopt;
    QStringList strings;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        strings << item.toString();
    }
    return strings;
}

std::optional<HowToGuidePayload> decodeGuidePayload(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Unparsable text gives a null document, so this one test covers broken JSON as well as a
    // top-level array.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue prep = object.value(QLatin1String("prep"));
    const auto steps = guideStringArray(object, "steps");
    const auto pitfalls = guideStringArray(object, "pitfalls");
    const auto notes = guideStringArray(object, "sourceNotes");
    // All five keys are required with the right type, but blank strings and empty arrays pass;
    // mapHowToGuidePayload fills those in later.
    if (!title.isString() || !prep.isString() || !steps || !pitfalls || !notes)
        return std::nullopt;
    return HowToGuidePayload{title.toString(), prep.toString(), *steps, *pitfalls, *notes};
}

QStringList guideTrimmedNonEmpty(const QStringList& items)
{
    QStringList kept;
    for (const QString& item : items) {
        if (!item.trimmed().isEmpty())
            kept << item.trimmed();
    }
    return kept;
}

}  // namespace

// httpStatus matters only for httpError; the other cases ignore it.
QString description(ResearchSummaryError error, int httpStatus)
{
    switch (error) {
    case ResearchSummaryError::httpError:
        return QStringLiteral("Summary request failed (") + QString::number(httpStatus) + QLatin1Char(')');
    case ResearchSummaryError::missingAPIKey:
        return QStringLiteral("Groq API key missing");
    case ResearchSummaryError::invalidResponse:
        return QStringLiteral("Invalid summary response");
    case ResearchSummaryError::emptyInput:
        return QStringLiteral("No research results to summarize");
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new enumerator has no text here.
    return {};
}

// The functions in Operations are called as they are, so whoever builds a service must set those
// its calls will use. accountScope is dereferenced at the start of both summary methods.
ResearchSummaryService::ResearchSummaryService(Operations operations) : operations_(std::move(operations)) {}

// Replaces the earlier runner. Installing an empty function removes it, and later prompts through
// the shared service then fail with a message.
void ResearchSummaryService::installHowToRunner(std::function<QCoro::Task<Reply>(HowToPrompt)> runner)
{
    installedHowToRunner() = std::move(runner);
}

ResearchSummaryService& ResearchSummaryService::shared()
{
    // The lambda runs once, on the first call, and fills the operations before the service exists.
    // Later calls return the same instance.
    static ResearchSummaryService service([] {
        Operations ops;
        ops.accountScope = &AccountDataScope::shared();
        // These coroutine lambdas capture nothing and take their arguments by value. Parameters
        // are moved into the coroutine's frame and survive each suspension, whereas captures would
        // stay in the lambda object and be lost if it went away first.
        ops.chat = [](ChatRequest request) -> QCoro::Task<Reply> {
            QList<GroqChatClient::Message> messages{{GroqChatClient::Role::system, request.system},
                                                    {GroqChatClient::Role::user, request.user}};
            const auto reply = co_await GroqChatClient::shared().completeDetailed(
                request.model, std::move(messages), request.temperature, request.maxTokens, false, std::nullopt, request.timeoutMs,
                GroqChatClient::CompletionRoute::automatic(), request.continuations);
            // Only the description goes on as the error; usableAnswer writes it to the log when
            // the fallback takes over.
            if (!reply.ok())
                co_return Reply(failure(reply.error().description));
            co_return Reply(reply.value().text);
        };
        ops.runHowToPrompt = [](HowToPrompt prompt) -> QCoro::Task<Reply> {
            // Tested when a prompt runs and not when the service is built, so a runner may be
            // installed after the first call to shared().
            if (!installedHowToRunner())
                co_return Reply(failure(QStringLiteral("No text command runner in this process")));
            co_return co_await installedHowToRunner()(std::move(prompt));
        };
        // Goes from cheap to costly: credentials already held or restored from the keychain, then
        // an ordinary readiness check, then a forced refresh. Each step that succeeds ends the
        // search.
        ops.managedReady = []() -> QCoro::Task<bool> {
            ProxyClient::shared().restoreCredentialsFromKeychainIfNeeded();
            if (ProxyClient::shared().hasManagedProxyCredentials())
                co_return true;
            const GroqChatClient::ManagedCloudReadiness readiness = co_await GroqChatClient::shared().ensureManagedCloudReadyIfNeeded(false);
            if (readiness.canUseProxy)
                co_return true;
            // The forced refresh is tried once, and only when the reason for the refusal is one a
            // refresh may cure; otherwise the refusal stands.
            if (!GroqChatClient::shouldForceRefreshAndRetry(readiness.reason))
                co_return false;
            co_return (co_await GroqChatClient::shared().ensureManagedCloudReadyIfNeeded(true)).canUseProxy;
        };
        ops.visionChat = [](VisionRequest request) -> QCoro::Task<VisionReply> {
            const auto reply = co_await ProxyClient::shared().openAIChatCompletion(request.model, request.messages, request.temperature,
                                                                                  request.maxTokens, false, request.timeoutMs);
            // The user reads one short line of ours, never a backend body or a transport message.
            if (!reply.ok())
                co_return VisionReply(failure(reply.error().isNotAuthenticated()
                                                  ? QStringLiteral("Sign in again to summarize this window.")
                                                  : QStringLiteral("The window summary did not come back. Try again in a moment.")));
            co_return VisionReply(reply.value());
        };
        // Answers at once from what the client holds now. Unlike managedReady, it neither restores
        // credentials nor waits for a refresh.
        ops.hasManagedCredentials = [] { return ProxyClient::shared().hasManagedProxyCredentials(); };
        ops.deepScreenAnalysis = [](DeepScreenAnalysisRequestPayload request)
            -> QCoro::Task<Result<DeepScreenAnalysisResponsePayload, QString>> {
            const auto reply = co_await ProxyClient::shared().deepScreenAnalysis(std::move(request));
            if (reply.ok())
                co_return Result<DeepScreenAnalysisResponsePayload, QString>(reply.value());
            // The structured error is reduced to one of our own short lines here, so callers of
            // the operation never see its details.
            co_return Result<DeepScreenAnalysisResponsePayload, QString>(failure(screenAnalysisFailureLine(reply.error())));
        };
        return ops;
    }());
    return service;
}

// --- Research summaries ----------------------------------------------------------------------------

bool ResearchSummaryService::isUsableSummarySource(const PaperResult& result)
{
    // Both texts are lowercased because the phrases below are written in lowercase and compared
    // case-sensitively.
    const QString title = result.title.trimmed().toLower();
    const QString snippet = result.snippet.trimmed().toLower();
    const QString hostName = summaryHost(result.url);
    if (title.isEmpty())
        return false;
    // A search's results page is the source of nothing it lists, whichever engine or site made it.
    if (isSearchResultsPage(result))
        return false;
    // An entry on this host needs a snippet of some substance: 119 characters are refused, 120
    // pass on to the phrase check.
    if (hostName.contains(QLatin1String("duckduckgo.com")) && ResearchSummaryText::characterCount(snippet) < 120)
        return false;
    // Texts of placeholder entries that invite a search instead of reporting a finding. One phrase
    // in either the title or the snippet is enough to refuse the result.
    for (const char* phrase : {"search google for:", "duckduckgo returned no instant answers", "click to search google", "open search in browser",
                               "google search query"}) {
        if (title.contains(QLatin1String(phrase)) || snippet.contains(QLatin1String(phrase)))
            return false;
    }
    return true;
}

QString ResearchSummaryService::normalizedMarkdownForSummary(const QString& markdown)
{
    // Trailing white space goes, blank lines between paragraphs stay; inline labels become headings
    // only where they open a line, and only a list marker after a colon starts a new line, so
    // "In summary: costs rose", "**Risk:** high" and "2019 - 2021" keep their meaning.
    static const Regex trailingSpace(QStringLiteral("\\h+\\n"));
    // Frees a heading the model wrapped in asterisks: "*## Key Findings*" becomes "## Key
    // Findings". The closing asterisk is optional.
    static const Regex wrappedHeading(QStringLiteral("(?m)^\\h*\\*(#{1,6}\\h+.*?)\\h*\\*?\\h*$"));
    // Empties a line that holds a single asterisk and nothing else; the last step then takes out
    // any surplus blank lines.
    static const Regex loneAsterisk(QStringLiteral("(?m)^\\h*\\*\\h*$"));
    // Removes an opening asterisk that is never closed, as in "*Costs rose sharply this year". A
    // list item keeps its marker because a space follows it, and "*Emphasis here*" is left alone
    // because no second asterisk may occur. The rest of the line must have at least 13 characters,
    // starting with a capital or a digit.
    static const Regex leadingAsterisk(QStringLiteral("(?m)^\\h*\\*([A-Z0-9][^*\\n]{12,})\\h*$"));
    // Matches the gap before a list marker that follows a colon or semicolon, so "Needs: - salt; -
    // oil" ends up on three lines.
    static const Regex inlineList(QStringLiteral("(?<=[:;])\\h+([-*]\\h+)"));
    static const Regex manyBreaks(QStringLiteral("\\n{3,}"));
    // Compiled once, one pattern per section name. Matching ignores case and is tied to the line
    // start, so "Sources: one" becomes "## Sources" with "one" on the next line, while "##
    // Sources:" is left alone because the line opens with the hashes.
    static const QList<Regex> labels = [] {
        QList<Regex> patterns;
        for (const char* title : {"Title", "Overview", "Visible Sections", "Key Findings", "What Matters", "Key Details", "Risks / Caveats",
                                  "Next Steps", "Suggested Next Steps", "Sources", "Summary", "Key Points", "Action Items"}) {
            patterns.append(Regex(QStringLiteral("(?im)^\\h*(") + Regex::escapedPattern(QString::fromLatin1(title))
                                  + QStringLiteral(")\\h*[:\\-]\\h*")));
        }
        return patterns;
    }();

    QString text = markdown;
    // Comes first because the patterns look for a bare line feed; with a carriage return in
    // between, neither trailing space nor runs of blank lines would be found.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The pattern needs a line break after the spaces, so the trim is what clears the end of the
    // last line.
    text = trailingSpace.replace(text, QStringLiteral("\n")).trimmed();
    text = wrappedHeading.replace(text, QStringLiteral("$1"));
    text = loneAsterisk.replace(text, QString());
    text = leadingAsterisk.replace(text, QStringLiteral("$1"));
    for (const Regex& label : labels)
        text = label.replace(text, QStringLiteral("## $1\n"));
    text = inlineList.replace(text, QStringLiteral("\n$1"));
    // Comes last because the steps before it can leave or create empty lines. Three or more breaks
    // shrink to two, which is one blank line.
    return manyBreaks.replace(text, QStringLiteral("\n\n"));
}

QString ResearchSummaryService::summaryUserMessage(const QString& topic, const QList<PaperResult>& results)
{
    QStringList entries;
    // Sources are numbered from 1 in the order given, the same "[1]" style that
    // deterministicSummary uses.
    for (qsizetype i = 0; i < results.size(); ++i) {
        const PaperResult& result = results[i];
        // arg() is applied to the literal alone, before the title is appended, so a "%1" inside a
        // title is left as it is.
        entries << QStringLiteral("[%1] ").arg(i + 1) + result.title + QStringLiteral(" | ") + result.venue + QStringLiteral(" | ")
                       + summaryDateDescription(result.publishedAt) + QStringLiteral(" | ") + summaryURLText(result.url) + QLatin1Char('\n')
                       + ResearchSummaryText::collapsed(result.snippet);
    }
    return QStringLiteral("Topic: ") + topic + QStringLiteral("\n\nSummarize these sources:\n\n") + entries.join(QStringLiteral("\n\n"));
}

// Needs no model and no wait. It trusts the order of the results, and the caller is expected to
// have filtered them: summarize passes only usable sources.
ResearchSummaryDocument ResearchSummaryService::deterministicSummary(const QString& topic, const QList<PaperResult>& results)
{
    // The body cites at most five sources, but the count and the source list below cover them all:
    // with eight results it names five and records eight.
    const QList<PaperResult> top = results.mid(0, 5);
    QStringList findings, matters, sources;
    for (qsizetype i = 0; i < top.size(); ++i) {
        findings << QStringLiteral("- [%1] ").arg(i + 1) + top[i].title;
        sources << QStringLiteral("- [%1] ").arg(i + 1) + top[i].title + QStringLiteral(" — ") + top[i].venue + QStringLiteral(" (")
                       + summaryURLText(top[i].url) + QLatin1Char(')');
    }
    for (const PaperResult& result : top.mid(0, 3)) {
        const QString snippet = ResearchSummaryText::collapsed(result.snippet);
        // A source without a snippet still gets its bullet, from its title; otherwise the snippet
        // is cut to 180 characters.
        matters << QStringLiteral("- ") + (snippet.isEmpty() ? result.title : summaryClipped(snippet, 180));
    }
    const QString body = QStringLiteral("# Research Summary: ") + topic + QStringLiteral("\n\n## Key Findings\n") + findings.join(QLatin1Char('\n'))
                         + QStringLiteral("\n\n## What Matters\n") + matters.join(QLatin1Char('\n'))
                         + QStringLiteral("\n\n## Risks / Caveats\n- Source recency and quality vary.\n- Validate claims directly in the linked "
                                          "sources.\n\n## Next Steps\n- Open the top 2 sources and validate key claims.\n- Save critical "
                                          "findings into notes or docs.\n\n## Sources\n")
                         + sources.join(QLatin1Char('\n'));
    ResearchSummaryDocument document{QStringLiteral("Research Summary: ") + topic, body, int(results.size()), std::nullopt, std::nullopt};
    document.sources = results;
    return document;
}

// The topic and results are taken by value because they are needed again after the wait. The
// service itself must also outlive the task, since operations_ is read once more when the answer
// arrives.
ResearchTask<ResearchSummaryDocument> ResearchSummaryService::summarize(QString topic, QList<PaperResult> results) const
{
    // Taken before the wait, so that it stands for the account that asked.
    const AccountDataLease lease = operations_.accountScope->current();
    const QString trimmedTopic = topic.trimmed();
    QList<PaperResult> usable;
    for (const PaperResult& result : results) {
        if (!result.title.trimmed().isEmpty() && isUsableSummarySource(result))
            usable << result;
    }
    // Settled before the model is asked: a blank topic, or results that were all filtered out, is
    // an error and not a case for the fallback.
    if (trimmedTopic.isEmpty() || usable.isEmpty())
        co_return Result<ResearchSummaryDocument, ResearchError>(failure(summaryEmptyInputError()));
    ChatRequest request{model, summarySystemPrompt, summaryUserMessage(trimmedTopic, usable), 0.2, 2600, 8000, 2};
    // Copied now because the request is moved into the call below, and the name is still needed
    // for writtenBy.
    const QString askedModel = request.model;
    const Reply reply = co_await operations_.chat(std::move(request));
    // If the account changed during the wait, even a good answer is dropped. This has to come
    // before the answer is examined, or the fallback could hand one account's results to another.
    if (!operations_.accountScope->isCurrent(lease))
        co_return Result<ResearchSummaryDocument, ResearchError>(failure(ResearchError::cancellation()));
    const std::optional<QString> answer = usableAnswer(reply, QStringLiteral("Falling back to deterministic summary: "));
    // A failed model call still ends in a document; the caller sees an error only for empty input
    // or a changed account.
    if (!answer)
        co_return deterministicSummary(trimmedTopic, usable);
    ResearchSummaryDocument document{QStringLiteral("Research Summary: ") + trimmedTopic, normalizedMarkdownForSummary(*answer),
                                     int(usable.size()), std::nullopt, std::nullopt};
    document.sources = usable;
    document.writtenBy = TextModelRun{askedModel, false};  // the chat goes to the cloud
    co_return document;
}

// --- Selection summaries ---------------------------------------------------------------------------

ResearchSummaryDocument ResearchSummaryService::deterministicSelectionSummary(const QString& text)
{
    static const Regex sequenceWords(QStringLiteral("\\b(first|second|third|erstens|zweitens|drittens|step)\\b"));
    const QString flat = ResearchSummaryText::collapsed(text).trimmed();
    const QStringList sentences = summarySentences(flat);
    // Text made only of sentence marks yields no sentences, so its first 140 characters serve as
    // the summary.
    const QString summary = sentences.isEmpty() ? summaryClipped(flat, 140) : sentences.first();
    QStringList keyPoints, details, actions;
    for (const QString& sentence : sentences.mid(0, 4))
        keyPoints << QStringLiteral("- ") + sentence;
    if (keyPoints.isEmpty())
        keyPoints << QStringLiteral("- ") + summaryClipped(flat, 220);
    // Takes sentences two to four, which also appear among the key points. A one-sentence
    // selection has none, and the clipped text below takes their place.
    for (const QString& sentence : sentences.mid(1, 3))
        details << QStringLiteral("- ") + sentence;
    if (details.isEmpty())
        details << QStringLiteral("- ") + summaryClipped(flat, 220);
    // Commas or ordering words, English or German, are read as a sign of a list. The text is then
    // cut at commas into at most six tasks: "buy milk, , pay rent" gives two, as blank pieces are
    // dropped before the limit. With an ordering word but no comma, the whole text becomes one
    // task.
    if (flat.contains(QLatin1Char(',')) || sequenceWords.matches(flat)) {
        for (const QString& piece : guideTrimmedNonEmpty(flat.split(QLatin1Char(','))).mid(0, 6))
            actions << QStringLiteral("- [ ] ") + piece;
    } else {
        actions << QStringLiteral("- [ ] Review the main takeaways") << QStringLiteral("- [ ] Confirm the next steps");
    }
    const QString body = QStringLiteral("# Selection Summary\n\n## Summary\n") + summary + QStringLiteral("\n\n## Key Points\n")
                         + keyPoints.join(QLatin1Char('\n')) + QStringLiteral("\n\n## Important Details\n") + details.join(QLatin1Char('\n'))
                         + QStringLiteral("\n\n## Action Items\n") + actions.join(QLatin1Char('\n'))
                         + QStringLiteral("\n\n## Open Questions\n- What important detail is still missing for a confident decision?\n\n"
                                          "## Next Steps\n- Pick the most important follow-up action from the selected text\n- Recheck the "
                                          "source wording if any detail still feels ambiguous");
    // The count is 1 because the selection itself is the only source.
    return ResearchSummaryDocument{QStringLiteral("Selection Summary"), body, 1, std::nullopt, std::nullopt};
}

// With preferNetwork false the document is built at once, without a model call. Otherwise the
// order is that of summarize, with the selection in place of the sources.
ResearchTask<ResearchSummaryDocument> ResearchSummaryService::summarizeSelection(QString text, std::optional<QString> languageHint,
                                                                                  bool preferNetwork) const
{
    Q_UNUSED(languageHint);  // every hint gets an English summary
    const AccountDataLease lease = operations_.accountScope->current();
    const QString trimmed = text.trimmed();
    // Checked ahead of both routes, so neither the local builder nor the model gets blank text.
    if (trimmed.isEmpty())
        co_return Result<ResearchSummaryDocument, ResearchError>(failure(summaryEmptyInputError()));
    if (!preferNetwork) {
        serviceLog().text(QStringLiteral("Selection summary deterministic path requested"));
        co_return deterministicSelectionSummary(trimmed);
    }
    // Names its model outright instead of using the service's model setting, so changing that
    // setting doesn't affect selections.
    ChatRequest request{QStringLiteral("llama-3.3-70b-versatile"), selectionSystemPrompt, QStringLiteral("Selected text:\n\n") + trimmed, 0.2,
                        1800, 3200, 1};
    const QString askedModel = request.model;
    const Reply reply = co_await operations_.chat(std::move(request));
    // Same rule as in summarize: a selection belongs to the account that was current when it was
    // sent.
    if (!operations_.accountScope->isCurrent(lease))
        co_return Result<ResearchSummaryDocument, ResearchError>(failure(ResearchError::cancellation()));
    const std::optional<QString> answer = usableAnswer(reply, QStringLiteral("Selection summary fallback: "));
    if (!answer)
        co_return deterministicSelectionSummary(trimmed);
    ResearchSummaryDocument document{QStringLiteral("Selection Summary"), normalizedMarkdownForSummary(*answer), 1, std::nullopt, std::nullopt};
    document.writtenBy = TextModelRun{askedModel, false};  // the chat goes to the cloud
    co_return document;
}

// --- How-to sources --------------------------------------------------------------------------------

QString ResearchSummaryService::cleanEntityNoise(const QString& text)
{
    QString cleaned = text;
    // The replacements are case-sensitive and run in the order listed, each on the output of the
    // one before. An entry placed after the ampersand therefore also sees ampersands that were
    // just decoded, so reordering the table changes results.
    static const struct {
        const char* entity;
        const char* character;
    } entities[] = {{"&quot;", "\""}, {"&#039;", "'"}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&#x27;", "'"}};
    for (const auto& entry : entities)
        cleaned.replace(QLatin1String(entry.entity), QLatin1String(entry.character));
    // Tidied after decoding, because a decoded non-breaking space adds an ordinary space that may
    // sit at an end or beside another.
    return ResearchSummaryText::collapsed(cleaned).trimmed();
}

namespace {

// Has to be given the raw text: after cleanEntityNoise the markers it looks for would mostly be
// gone. The "&#" marker stands for every numeric entity.
bool guideContainsEntityNoise(const QString& text)
{
    const QString lower = text.toLower();
    for (const char* marker : {"&quot;", "&#", "&nbsp;", "&amp;"}) {
        if (lower.contains(QLatin1String(marker)))
            return true;
    }
    return false;
}

}  // namespace

// Adds up independent bonuses and penalties, so a result can end below zero. A docs result titled
// "Guide to bread" on a .gov host, with a 300-character snippet and the topic "bake bread", gets 5
// + 3 + 2 + 2 + 2 = 14. selectHowToSources compares the sum with its thresholds of 2 and 0, so
// changing a weight here shifts what passes there.
int ResearchSummaryService::scoreHowToSource(const PaperResult& result, const QString& topic)
{
    const QString hostName = summaryHost(result.url);
    const QString title = cleanEntityNoise(result.title).toLower();
    const QString snippet = cleanEntityNoise(result.snippet).toLower();
    const QString venue = cleanEntityNoise(result.venue).toLower();
    const QString text = title + QLatin1Char(' ') + snippet + QLatin1Char(' ') + venue;
    const int snippetCount = ResearchSummaryText::characterCount(snippet);
    int score = 0;
    if (hostName.endsWith(QLatin1String(".gov")) || hostName.endsWith(QLatin1String(".edu")))
        score += 5;
    if (hostName.contains(QLatin1String("docs.")) || venue.contains(QLatin1String("documentation")) || title.contains(QLatin1String("guide")))
        score += 3;
    if (result.source == ResearchSource::docs || result.source == ResearchSource::github || result.source == ResearchSource::papers)
        score += 2;
    // Snippet lengths fall into bands: 80 to 700 characters earn 2, under 30 or over 1200 cost 2,
    // and the lengths in between change nothing.
    if (snippetCount >= 80 && snippetCount <= 700)
        score += 2;
    // The bonus is given once, for the first topic word of three or more characters found in the
    // text; without the break, long topics would score higher merely for their length.
    for (const QString& word : topic.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (ResearchSummaryText::characterCount(word) >= 3 && text.contains(word)) {
            score += 2;
            break;
        }
    }
    // A missing host and a very short snippet share one penalty, so having both still costs 2.
    if (hostName.isEmpty() || snippetCount < 30)
        score -= 2;
    if (snippetCount > 1200)
        score -= 2;
    if (result.source == ResearchSource::news)
        score -= 1;
    // Looks at the uncleaned fields on purpose: leftover entities count against a source even
    // though its text is cleaned before use.
    if (guideContainsEntityNoise(result.title) || guideContainsEntityNoise(result.snippet))
        score -= 5;
    // One match per list is enough. The host and phrase penalties do add up, so a page on such a
    // host whose text also has "song by" loses 10.
    for (const char* entertainment : {"imdb.com", "fandom.com", "genius.com", "azlyrics.com", "songfacts.com"}) {
        if (hostName.contains(QLatin1String(entertainment))) {
            score -= 6;
            break;
        }
    }
    for (const char* phrase : {"company credits", "role-playing video game", "song by", "film", "album", "disambiguation"}) {
        if (text.contains(QLatin1String(phrase))) {
            score -= 4;
            break;
        }
    }
    return score;
}

// A yes-or-no gate beside the score: a result with a high score is still left out when it fails
// here.
bool ResearchSummaryService::isUsefulHowToSource(const PaperResult& result)
{
    if (isSearchResultsPage(result))
        return false;
    const QString title = cleanEntityNoise(result.title).toLower();
    const QString snippet = cleanEntityNoise(result.snippet).toLower();
    const QString hostName = summaryHost(result.url);
    for (const char* phrase : {"duckduckgo returned no instant answers", "click to search google", "search google for:", "search in browser",
                               "open search in browser", "no instant answers"}) {
        if (title.contains(QLatin1String(phrase)) || snippet.contains(QLatin1String(phrase)))
            return false;
    }
    const int snippetCount = ResearchSummaryText::characterCount(snippet);
    // Results on these search hosts, subdomains included, need a snippet of at least 120
    // characters to stay in.
    if ((hostName.contains(QLatin1String("google.")) || hostName == QLatin1String("duckduckgo.com") || hostName.endsWith(QLatin1String(".duckduckgo.com")))
        && snippetCount <= 119)
        return false;
    // Titles under eight characters are refused: "Recipes" with seven fails, "Sourdough" with nine
    // passes.
    if (ResearchSummaryText::characterCount(title.trimmed()) < 8)
        return false;
    if (ResearchSummaryText::characterCount(snippet.trimmed()) > 23)
        return true;
    // Reached only with a snippet of 23 characters or fewer. A plain web result is then too thin,
    // while one from a more specific source may stay.
    return result.source != ResearchSource::web;
}

QList<PaperResult> ResearchSummaryService::selectHowToSources(const QList<PaperResult>& results, const QString& topic)
{
    QList<std::pair<PaperResult, int>> scored;
    for (const PaperResult& result : results)
        scored.append({result, scoreHowToSource(result, topic)});
    // Highest score first, the newer one on equal scores, and the incoming order when the dates
    // are equal too. The stable sort is what keeps that last rule, so the same input gives the
    // same numbering in prompts and guides.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first.publishedAt > b.first.publishedAt;
    });
    const auto pick = [&scored](int minimum) {
        QList<PaperResult> picked;
        for (const auto& [result, score] : scored) {
            if (score >= minimum && isUsefulHowToSource(result))
                picked << result;
        }
        return picked;
    };
    // Asks for a score of 2 first and lowers the bar to 0 only if fewer than two sources remain.
    // With useful results scored 7, 1, 0 and -3, the first pass finds one and the second returns
    // three. Negative scores are never picked, so the selection can be empty.
    QList<PaperResult> selection = pick(2);
    if (selection.size() < 2)
        selection = pick(0);
    return selection.mid(0, 8);
}

// --- How-to guides ---------------------------------------------------------------------------------

Result<HowToGuidePayload, ResearchSummaryError> ResearchSummaryService::decodeHowToGuidePayload(const QString& output)
{
    QString text = output.trimmed();
    if (text.isEmpty())
        return failure(ResearchSummaryError::invalidResponse);
    // Drops the opening fence line whole, language tag included, and keeps lines up to the next
    // fence. An answer cut off before its closing fence is kept to the end.
    if (text.startsWith(QLatin1String("```"))) {
        QStringList lines = text.split(QLatin1Char('\n'));
        lines.removeFirst();
        QStringList kept;
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("```")))
                break;
            kept << line;
        }
        text = kept.join(QLatin1Char('\n')).trimmed();
    }
    // The plain reading comes first, so that a well-formed answer isn't altered by the looser
    // extraction below.
    if (const auto payload = decodeGuidePayload(text))
        return *payload;
    // Second try for JSON surrounded by prose: the fences go, then everything from the first
    // opening brace to the last closing one is decoded.
    QString extracted = text;
    // The tagged fence must go before the bare one, or the word "json" would be left behind.
    extracted.replace(QStringLiteral("```json"), QString(), Qt::CaseInsensitive);
    extracted.replace(QStringLiteral("```"), QString());
    extracted = extracted.trimmed();
    const qsizetype open = extracted.indexOf(QLatin1Char('{'));
    const qsizetype close = extracted.lastIndexOf(QLatin1Char('}'));
    // Covers a missing brace on either side: without a closing one, close is -1 and so less than
    // open. The length below adds 1 to include the closing brace, so positions 12 and 40 give 29
    // characters.
    if (open < 0 || close < open)
        return failure(ResearchSummaryError::invalidResponse);
    if (const auto payload = decodeGuidePayload(extracted.mid(open, close - open + 1)))
        return *payload;
    return failure(ResearchSummaryError::invalidResponse);
}

// Last resort when no source gives a step. The numbers are part of the text, as they are in the
// steps built from sources or from a payload.
QList<HowToStep> ResearchSummaryService::localizedFallbackHowToSteps(const QString& topic)
{
    return {
        HowToStep(QStringLiteral("1. Define the concrete end goal for ") + topic + QStringLiteral(" and prepare only what you need.")),
        HowToStep(QStringLiteral("2. Set the step order for ") + topic + QStringLiteral(" and begin with the first practical action.")),
        HowToStep(QStringLiteral("3. Execute ") + topic + QStringLiteral(" in clear, testable steps and check each intermediate result.")),
        HowToStep(QStringLiteral("4. Adjust quickly when needed and keep the working sequence for ") + topic + QStringLiteral(".")),
        HowToStep(QStringLiteral("5. Finish ") + topic + QStringLiteral(" with a short quality check and a reusable runbook note.")),
    };
}

bool ResearchSummaryService::looksLikeGenericChecklist(const QStringList& steps, const QString& topic)
{
    // No steps count as generic, so the caller has one reason to replace them in both cases.
    if (steps.isEmpty())
        return true;
    // Written in lowercase because each step is lowercased before the search. Some entries hold
    // umlauts, which is why the comparison decodes them as UTF-8.
    static const char* const phrases[] = {
        "clarify the target outcome", "gather required tools", "execute in small", "validate result", "repeatable checklist",
        "define the desired outcome", "define desired outcome", "gather required tools materials", "verify quality and iterate",
        "save a reusable checklist", "definiere das gewünschte ziel", "definiere das gewünschte ergebnis", "sammle benötigte werkzeuge",
        "qualität prüfen und iterieren", "wiederverwendbare checkliste"};
    static const QStringList stopwords{"with", "from", "that", "this", "your", "und", "oder", "beim", "eine", "einen", "einem", "über"};
    static const Regex separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QStringList topicWords;
    for (const QString& word : separators.replace(topic.toLower(), QStringLiteral(" ")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only words of four or more characters that aren't stopwords count as topic words. A
        // topic such as "DIY" leaves none, so no step can then count as naming the topic.
        if (ResearchSummaryText::characterCount(word) >= 4 && !stopwords.contains(word))
            topicWords << word;
    }
    int genericHits = 0;
    int topicHits = 0;
    // A step adds at most one to each counter, however many phrases or topic words it holds, so
    // the totals below are numbers of steps.
    for (const QString& step : steps) {
        const QString lower = step.toLower();
        if (std::any_of(std::begin(phrases), std::end(phrases), [&lower](const char* phrase) { return lower.contains(QString::fromUtf8(phrase)); }))
            ++genericHits;
        if (std::any_of(topicWords.begin(), topicWords.end(), [&lower](const QString& word) { return lower.contains(word); }))
            ++topicHits;
    }
    // Two generic steps condemn the list. A single one does so only when fewer than two steps name
    // the topic: one generic step among three that name it is kept, but with only one naming it
    // the list is replaced.
    return genericHits >= 2 || (genericHits >= 1 && topicHits < 2);
}

// Builds a whole guide without a model: prep from the best source, up to six steps from the best
// six, then the source lines.
HowToGuide ResearchSummaryService::groundedFallbackHowToGuide(const QString& topic, const QList<PaperResult>& results)
{
    // Callers may pass raw results or an earlier selection. Selecting again from a selection for
    // the same topic returns the same list, so the numbering doesn't shift.
    const QList<PaperResult> selected = selectHowToSources(results, topic);
    HowToGuide guide;
    guide.title = QStringLiteral("How to ") + topic;
    guide.caveats = defaultCaveat;
    const QString prep = selected.isEmpty() ? QString() : summaryClipped(ResearchSummaryText::collapsed(selected.first().snippet).trimmed(), 160);
    guide.prep = prep.isEmpty() ? defaultPrep : prep;
    for (qsizetype i = 0; i < selected.size() && i < 6; ++i) {
        // A source gives its first sentence as a step, or its title when the snippet has none.
        const QString sentence = summaryFirstSentence(cleanEntityNoise(selected[i].snippet)).value_or(cleanEntityNoise(selected[i].title)).trimmed();
        if (!sentence.isEmpty())
            guide.steps << HowToStep(QString::number(i + 1) + QStringLiteral(". ") + sentence);
    }
    // Applies when no source passed the selection; the guide then has general steps and no
    // sources.
    if (guide.steps.isEmpty())
        guide.steps = localizedFallbackHowToSteps(topic);
    for (const PaperResult& result : selected.mid(0, 5))
        guide.sources << result.title + QStringLiteral(" — ") + summaryURLText(result.url);
    return guide;
}

HowToGuide ResearchSummaryService::mapHowToGuidePayload(const HowToGuidePayload& payload, const QString& topic,
                                                        const QList<PaperResult>& fallbackResults)
{
    HowToGuide guide;
    guide.title = payload.title.trimmed().isEmpty() ? QStringLiteral("How to ") + topic : payload.title.trimmed();
    guide.prep = payload.prep.trimmed().isEmpty() ? defaultPrep : payload.prep.trimmed();
    // Blank steps go before the cut to ten and before numbering, so "mix", " ", "bake" become "1.
    // mix" and "2. bake" without a gap.
    const QStringList steps = guideTrimmedNonEmpty(payload.steps).mid(0, 10);
    for (qsizetype i = 0; i < steps.size(); ++i)
        guide.steps << HowToStep(QString::number(i + 1) + QStringLiteral(". ") + steps[i]);
    QStringList stepTexts;
    for (const HowToStep& step : guide.steps)
        stepTexts << step.text;
    // Worked out on each call, even when the model's steps turn out fine; it runs locally and asks
    // no model.
    const HowToGuide fallback = groundedFallbackHowToGuide(topic, fallbackResults);
    // Only the steps are replaced. Title, prep, caveats and source notes still come from the
    // payload, so a guide can mix the model's text with local steps.
    if (guide.steps.isEmpty() || looksLikeGenericChecklist(stepTexts, topic))
        guide.steps = fallback.steps.isEmpty() ? localizedFallbackHowToSteps(topic) : fallback.steps;
    QStringList caveats;
    for (const QString& pitfall : guideTrimmedNonEmpty(payload.pitfalls).mid(0, 3))
        caveats << QStringLiteral("• ") + pitfall;
    guide.caveats = caveats.isEmpty() ? defaultCaveat : caveats.join(QLatin1Char('\n'));
    // Unlike the other parts, empty source notes have no substitute here, and the guide then lists
    // no sources.
    guide.sources = guideTrimmedNonEmpty(payload.sourceNotes).mid(0, 6);
    return guide;
}

QString ResearchSummaryService::groundedHowToUserPrompt(const QString& topic, const QList<PaperResult>& selected)
{
    QStringList findings;
    for (qsizetype i = 0; i < selected.size(); ++i) {
        // The text fields are cleaned of entities first, so the model doesn't copy them into its
        // steps. The URL is left as encoded.
        findings << QStringLiteral("[%1] ").arg(i + 1) + cleanEntityNoise(selected[i].title) + QStringLiteral("\nSource: ")
                        + cleanEntityNoise(selected[i].venue) + QStringLiteral(" | ") + summaryURLText(selected[i].url) + QStringLiteral("\nSnippet: ")
                        + cleanEntityNoise(selected[i].snippet);
    }
    return QStringLiteral("Task topic: ") + topic + QStringLiteral("\n\nBuild the best practical guide from these web findings:\n")
           + findings.join(QStringLiteral("\n\n"));
}

// Returns the first answer that decodes, or nothing once all candidates have failed; the caller
// then picks the fallback. logPrefix must end with an open bracket, because the log line adds the
// candidate and closes it.
QCoro::Task<std::optional<HowToGuidePayload>> ResearchSummaryService::askForGuide(QString system, QString user, int maxTokens,
                                                                                  QString logPrefix) const
{
    // One attempt per candidate, one after the other; the runner picks the lane and model that serve it.
    for (const QString& candidate : howToModelCandidates) {
        // Made before the wait: GCC destroys a braced temporary inside an awaited call twice.
        HowToPrompt prompt{system, user, maxTokens};
        // The prompt is moved away here, but it was made from copies of system and user, so the
        // next candidate still has both.
        const Reply reply = co_await operations_.runHowToPrompt(std::move(prompt));
        QString error;
        if (!reply.ok()) {
            error = reply.error();
        } else {
            // An answer that arrives but can't be decoded counts as a failed attempt and moves on
            // to the next candidate, just like an error.
            const auto decoded = decodeHowToGuidePayload(reply.value());
            if (decoded.ok())
                co_return decoded.value();
            error = description(decoded.error());
        }
        serviceLog(QStringLiteral("⚠️")).text(logPrefix + candidate + QStringLiteral("): ") + error);
    }
    co_return std::nullopt;
}

// Has no error result: each route ends in a guide, from the model when one answer decodes and
// built locally otherwise. Three routes ask a model, each with its own log prefix: no titled
// results, a usable selection, and results that were all turned down.
QCoro::Task<HowToGuide> ResearchSummaryService::buildHowToGuide(QString topic, QList<PaperResult> results) const
{
    const QString trimmed = topic.trimmed();
    // No topic to ask a model about: the formatter's guide from whatever was found.
    if (trimmed.isEmpty())
        co_return ResearchNoteFormatter::buildHowToGuide(topic, results);
    QList<PaperResult> usable;
    for (const PaperResult& result : results) {
        if (!result.title.trimmed().isEmpty())
            usable << result;
    }
    const QString topicOnlyUser = QStringLiteral("Create a practical how-to guide for this topic: ") + trimmed;
    if (usable.isEmpty()) {
        const QString prefix = QStringLiteral("Topic-only how-to guide model failed (");
        const auto payload = co_await askForGuide(topicOnlyGuideSystemPrompt, topicOnlyUser, 2200, prefix);
        // With no results to draw on, a generic answer from the model has its steps replaced by
        // the five general ones.
        co_return payload ? mapHowToGuidePayload(*payload, trimmed, {}) : ResearchNoteFormatter::buildHowToGuide(trimmed, {});
    }
    const QList<PaperResult> selected = selectHowToSources(usable, trimmed);
    if (!selected.isEmpty()) {
        const QString prefix = QStringLiteral("How-to guide model failed (");
        const auto payload = co_await askForGuide(groundedGuideSystemPrompt, groundedHowToUserPrompt(trimmed, selected), 2600, prefix);
        // Both outcomes get the same selection that went into the prompt, so fallback steps come
        // from the sources the model was shown.
        co_return payload ? mapHowToGuidePayload(*payload, trimmed, selected) : groundedFallbackHowToGuide(trimmed, selected);
    }
    const QString prefix = QStringLiteral("Topic-only filtered how-to model failed (");
    const auto payload = co_await askForGuide(topicOnlyGuideSystemPrompt, topicOnlyUser, 2200, prefix);
    // There were results, but none passed the selection, so the model was asked with the topic
    // alone. The same filter runs again inside the fallback and turns them down once more, which
    // leaves the general steps.
    co_return payload ? mapHowToGuidePayload(*payload, trimmed, usable) : groundedFallbackHowToGuide(trimmed, usable);
}

}  // namespace ploxen
