/*
 * Answers questions with a direct language model, a web-searching model or both at once, and
 * remembers each exchange for follow-up questions. Every path runs prepare, builds its prompt from
 * the date line, any name hint and the recent conversation, awaits the model and passes the text
 * through recordAnswer before reporting success. The account lease taken in prepare is checked
 * again after the awaits, so an answer that arrives after an account change is refused. The public
 * methods hand the shared state to free coroutines, which keeps it alive while they run.
 */
#include "research/ResearchService.h"

#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "research/ResearchConversationContext.h"
#include "research/ResearchService+State.h"
#include "settings/AccountDataScope.h"

#include <algorithm>
#include <array>

namespace ploxen {

// The direct prompt tells the model to reply with exactly this sentence when it needs live data.
// Its lower-case form contains the first entry of kUncertaintyPhrases, and that is how the reply
// gets recognised; reword the two together.
const QString ResearchService::kWebSearchSentinel = QStringLiteral("I need to search the web for this.");

namespace {

using State = ResearchService::State;
using WebAnswer = std::pair<QString, QList<GroqChat::WebSearchResult>>;
using WebAnswerResult = Result<WebAnswer, ResearchError>;
using AnswerResult = Result<FactualAnswer, ResearchError>;

LogLine answerLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[ResearchService]"), QString::fromUtf8(emoji), level);
}

// Searched for as substrings of an answer that has been lower-cased and had its whitespace
// collapsed, so entries must be lower case with single spaces or they can never match. A phrase
// counts anywhere in the answer, so a short, common one would send good direct answers to the web.
constexpr std::array<const char*, 22> kUncertaintyPhrases{
    "i need to search the web",
    "i need to search the internet",
    "i don't know",
    "i cannot",
    "i'm not sure",
    "i am not sure",
    "ich muss im web suchen",
    "ich muss im internet suchen",
    "ich muss das web durchsuchen",
    "ich weiß es nicht",
    "ich weiss es nicht",
    "ich bin mir nicht sicher",
    "ich kann das aktuelle jahr nicht",
    "ich kenne das aktuelle jahr nicht",
    "ich kann ihr alter nicht in echtzeit berechnen",
    "für das genaue alter müsste ich das aktuelle jahr kennen",
    "ich kann das nicht bestätigen",
    "ich kann das nicht verifizieren",
    "necesito buscar en la web",
    "no estoy seguro",
    "je dois chercher sur le web",
    "je ne suis pas sûr",
};


ResearchError invalidQuery()
{
    return ResearchError::service(ResearchServiceError::invalidQuery());
}

// The result is also a routing switch: in smartAnswer a non-empty hint skips the direct model
// entirely. Returning text for more questions therefore changes which model answers, not just the
// prompt.
QString nameResolutionHint(const State& state, const QString& question)
{
    if (!state.operations.prefersWebGroundedFactualAnswer(question))
        return {};
    return QStringLiteral(
        "If the question contains a likely misspelled public person, place, or entity name, resolve the most likely "
        "canonical spelling from multiple web sources before answering. When clear, use the corrected spelling once in "
        "the answer.");
}

// Brings its own leading blank line, so callers append it straight after any prompt; with no
// conversation it adds nothing, not even the heading.
QString conversationBlock(const QString& conversation)
{
    if (conversation.isEmpty())
        return {};
    return QStringLiteral("\n\nRecent conversation context:\n") + conversation
           + QStringLiteral("\n\nUse this context to understand follow-up questions.");
}

// The question, trimmed, with the lease taken before anything else, and the prompt pieces every
// answer starts from; its entry line logged.
struct PreparedQuestion {
    // Marks the account that was current when the question was asked; recordAnswer compares it
    // with the current one and files the exchange under it.
    AccountDataLease lease;
    QString text;
    QString dateLine;
    QString hint;  // empty when the question names no entity (or the answer takes no hint)
};

// Gives nothing for a question of blanks only, which the callers report as invalidQuery before any
// request is sent. The text kept is the trimmed one, used for the request, the history and the
// returned answer.
std::optional<PreparedQuestion> prepare(const State& state, const QString& question, const char* emoji, const QString& entry,
                                        bool withHint = true)
{
    // The lease must be taken before the first await. Taken after the model replied, it would name
    // whichever account is current by then, and the check in recordAnswer could no longer notice a
    // switch.
    PreparedQuestion prepared{state.scope->current(), question.trimmed(), {}, {}};
    if (prepared.text.isEmpty())
        return std::nullopt;
    prepared.dateLine = researchDateContextPromptLine(state);
    if (withHint)
        prepared.hint = nameResolutionHint(state, prepared.text);
    // Logs the length of the question, not its text.
    answerLog(emoji).text(entry).kv(QStringLiteral("questionChars"), int(prepared.text.size()));
    return prepared;
}

// Remembers the exchange while the account that asked is current; a cancellation otherwise.
std::optional<ResearchError> recordAnswer(const State& state, const PreparedQuestion& question, const QString& answer)
{
    // Without this check a question asked under one account would enter the conversation of the
    // next and colour its later prompts. The optional holds the refusal, so nullopt means the
    // exchange was recorded.
    if (!state.scope->isCurrent(question.lease))
        return ResearchError::cancellation(QStringLiteral("The account changed while answering"));
    state.context->addEntry(question.text, answer, question.lease);
    answerLog("💭").text(QStringLiteral("Conversation history updated"));
    return std::nullopt;
}

// Runs detached beside an answer that is already decided, so it takes the state and the question
// by value and ends its own errors as a warning in the log. Neither its links nor its failure
// reach the caller of smartAnswer.
QCoro::Task<void> fetchContextLinks(std::shared_ptr<State> state, QString question)
{
    auto looked = co_await researchWebLookupPipelineFor(state).search(question, ResearchService::kContextLinkLimit,
                                                                      ResearchService::kContextLinkTimeoutMs);
    if (!looked) {
        answerLog("⚠️", LogLevel::Warning).text(QStringLiteral("Failed to fetch context links: ") + looked.error().description());
        co_return;
    }
    logResearchWebSourcesUsed(looked.value().provider, looked.value().results.size());
    answerLog("📚").text(QStringLiteral("Fetched %1 context links").arg(looked.value().results.size()));
}

// The answer of the web path, remembered.
AnswerResult webAnswerResult(const State& state, const PreparedQuestion& question,
                             const WebAnswer& web)
{
    // The answer's evidence: the pages the model cited, a search's results page being none.
    const QList<PaperResult> sources = withoutSearchResultsPages(researchPaperResults(state, web.second));
    // Recording comes before the answer is built, and a refusal replaces the answer: the caller
    // gets the cancellation and no text.
    if (auto refused = recordAnswer(state, question, web.first))
        return AnswerResult(failure(*refused));
    FactualAnswer answer{question.text, web.first, sources, FactualAnswer::Style::standard};
    // Every caller obtained its text from compoundWebSearch, so the compound model can be named
    // here as the author.
    answer.writtenBy = TextModelRun{GroqChat::rawValue(ResearchService::kCompoundModel), false};
    return AnswerResult(std::move(answer));
}

// Runs the web request and the direct model side by side and picks one. A name hint makes the web
// answer final; otherwise a confident direct answer wins, while a failed or uncertain one gives
// way to the web answer. The handle in web is moved exactly once on each route, either awaited or
// detached, and a new branch must keep to that.
ResearchTask<FactualAnswer> smartAnswer(std::shared_ptr<State> state, QString rawQuestion,
                                        int timeoutMs)
{
    const auto question = prepare(*state, rawQuestion, "🧠", QStringLiteral("Smart answer entry"));
    if (!question)
        co_return AnswerResult(failure(invalidQuery()));
    // These references point into question, which lives in the coroutine frame, so they stay valid
    // across the awaits below.
    const QString& dateLine = question->dateLine;
    const QString& hint = question->hint;
    const QString block = conversationBlock(state->context->recentContextString(3));
    const QString directPrompt =
        QStringLiteral("You are a helpful AI assistant. Answer the question concisely and accurately based on your knowledge.\n")
        + dateLine + QStringLiteral("\nIf you're not certain or the question requires current/live data, respond with exactly: \"")
        + ResearchService::kWebSearchSentinel + QStringLiteral("\"\nOtherwise, provide a direct answer.\n") + hint + block;
    const QString webPrompt = QStringLiteral("You are a helpful AI assistant with access to live internet data. Answer the "
                                             "question concisely and accurately with citations.\n")
                              + dateLine + QLatin1Char('\n') + hint + block;

    // The web answer starts first so that both requests overlap; its handle stays with us until
    // it is awaited or, once it lost, handed to a detached task that lets it end.
    const CancellationToken webCancel;
    // The caller's timeoutMs limits only this request and can shorten the maximum but not extend
    // it. The direct model runs on its own kDirectTimeoutMs.
    ResearchTask<WebAnswer> web = state->operations.compoundWebSearch(
        question->text, webPrompt, ResearchService::kWebAnswerMaximumTokens,
        std::min(timeoutMs, ResearchService::kWebAnswerMaximumTimeoutMs), webCancel);

    // Questions about named entities rely on the spelling being resolved from web sources, which
    // the direct model can't do. There is no fallback on this route: a web error is the result.
    if (!hint.isEmpty()) {
        answerLog("🌐").text(QStringLiteral("Web-first factual-name path")).kv(QStringLiteral("questionChars"), int(question->text.size()));
        const WebAnswerResult answered = co_await std::move(web);
        if (!answered)
            co_return AnswerResult(failure(answered.error()));
        co_return webAnswerResult(*state, *question, answered.value());
    }

    const Result<QString, ResearchError> direct = co_await state->operations.completeDirect(
        directPrompt, question->text, ResearchService::kDirectMaximumTokens, ResearchService::kDirectTimeoutMs);
    if (!direct) {
        // The web answer may still succeed: a slow or failed direct model is no reason to drop it.
        answerLog("⚠️", LogLevel::Warning)
            .text(QStringLiteral("LLM answer failed → waiting for parallel web lookup"))
            .kv(QStringLiteral("error"), direct.error().description());
        const WebAnswerResult answered = co_await std::move(web);
        // With both requests failed, the error of the direct model is reported and that of the web
        // request is dropped. The uncertain route further down reports the web error instead,
        // since its direct request succeeded.
        if (!answered)
            co_return AnswerResult(failure(direct.error()));
        co_return webAnswerResult(*state, *question, answered.value());
    }
    const QString directText = direct.value().trimmed();
    answerLog("🧠").text(QStringLiteral("LLM answer")).kv(QStringLiteral("chars"), int(directText.size()));

    if (ResearchService::shouldEscalateAnswerToWebSearch(directText)) {
        answerLog("🌐").text(QStringLiteral("LLM uncertain → waiting for parallel web lookup"));
        const WebAnswerResult answered = co_await std::move(web);
        if (!answered)
            co_return AnswerResult(failure(answered.error()));
        answerLog("🌐")
            .text(QStringLiteral("Web answer"))
            .kv(QStringLiteral("chars"), int(answered.value().first.size()))
            .kv(QStringLiteral("sources"), int(answered.value().second.size()));
        co_return webAnswerResult(*state, *question, answered.value());
    }

    answerLog("✅").text(QStringLiteral("LLM confident → using direct answer"));
    // Cancelling before detaching lets the losing request wind down early instead of running on
    // for an answer nobody will read. The detached task takes over the handle, so this coroutine
    // can return without waiting for it.
    webCancel.cancel();
    startDetached(std::move(web), QStringLiteral("cancelled web answer"));
    startDetached(fetchContextLinks(state, question->text), QStringLiteral("context links"));
    if (auto refused = recordAnswer(*state, *question, directText))
        co_return AnswerResult(failure(*refused));
    // The source list stays empty because this text comes from the model's own knowledge; the
    // links fetched in the background are not evidence for it.
    FactualAnswer answer{question->text, directText, {}, FactualAnswer::Style::standard};
    answer.writtenBy = TextModelRun{GroqChat::rawValue(ResearchService::kDirectModel), false};
    co_return AnswerResult(std::move(answer));
}

// One web-grounded request with no direct model beside it and no second attempt, so its error goes
// back unchanged. Unlike in smartAnswer, timeoutMs is passed on without an upper limit.
ResearchTask<FactualAnswer> compoundAnswer(std::shared_ptr<State> state, QString rawQuestion,
                                           int timeoutMs)
{
    const auto question = prepare(*state, rawQuestion, "💡", QStringLiteral("Answering with Groq Compound"));
    if (!question)
        co_return AnswerResult(failure(invalidQuery()));
    const QString& dateLine = question->dateLine;
    const QString& hint = question->hint;
    const QString conversation = state->context->recentContextString(3);
    const QString opening = QStringLiteral("You are a helpful AI assistant with access to live internet data. Answer the "
                                           "question concisely and accurately. If you're not certain, say so.");
    // Without a conversation the pieces form one paragraph joined by spaces; with one, each starts
    // on its own line so that the context block stands apart from the instructions.
    const QString prompt = conversation.isEmpty()
                               ? opening + QLatin1Char(' ') + dateLine + QLatin1Char(' ') + hint
                               : opening + QLatin1Char('\n') + dateLine + QLatin1Char('\n') + hint + conversationBlock(conversation);
    const WebAnswerResult answered = co_await state->operations.compoundWebSearch(
        question->text, prompt, ResearchService::kWebAnswerMaximumTokens, timeoutMs, {});
    if (!answered)
        co_return AnswerResult(failure(answered.error()));
    answerLog("💡").text(QStringLiteral("Converted %1 web sources to PaperResult").arg(answered.value().second.size()));
    co_return webAnswerResult(*state, *question, answered.value());
}

// The web path for callers that want progress and control over the answer's length. It reports
// researching once the question is accepted and ranking only after the answer has been recorded,
// so a failed run never reaches the second phase.
ResearchTask<FactualAnswer> webOnlyAnswer(std::shared_ptr<State> state, QString rawQuestion,
                                          int timeoutMs, std::optional<int> responseMaxTokens, ResearchProgressCallback progress)
{
    const auto question = prepare(*state, rawQuestion, "🌐", QStringLiteral("Web-only answer (Groq Compound)"));
    if (!question)
        co_return AnswerResult(failure(invalidQuery()));
    const QString& dateLine = question->dateLine;
    const QString& hint = question->hint;
    if (progress)
        progress(ResearchProgressPhase::researching);
    const QString conversation = state->context->recentContextString(3);
    // Starts with a line break because the hint before it ends without one. When the hint is empty
    // this merely leaves a blank line after the date.
    const QString plain = QStringLiteral("\nKeep output plain and direct: no greetings, no user-name addressing, no emoji, "
                                         "no markdown tables, no decorative formatting.");
    const QString prompt =
        (conversation.isEmpty() ? QStringLiteral("You are a helpful AI assistant with access to live internet data.\nProvide "
                                                 "accurate, up-to-date answers with citations.\n")
                                : QStringLiteral("You are a helpful AI assistant with access to live internet data. Provide "
                                                 "accurate, up-to-date answers with citations.\n"))
        + dateLine + QLatin1Char('\n') + hint + plain + conversationBlock(conversation);
    // A requested length is pulled into the web-only range: below kWebOnlyMinimumTokens it is
    // raised to that, above kWebOnlyMaximumTokens it is cut. With no request the general web limit
    // applies, unclamped. The minimum must not exceed the maximum, or std::clamp has undefined
    // behaviour.
    const int maxTokens = responseMaxTokens ? std::clamp(*responseMaxTokens, ResearchService::kWebOnlyMinimumTokens,
                                                         ResearchService::kWebOnlyMaximumTokens)
                                            : ResearchService::kWebAnswerMaximumTokens;
    const WebAnswerResult answered =
        co_await state->operations.compoundWebSearch(question->text, prompt, maxTokens, timeoutMs, {});
    if (!answered)
        co_return AnswerResult(failure(answered.error()));
    AnswerResult recorded = webAnswerResult(*state, *question, answered.value());
    // An account change makes recorded a failure here even though the model replied, so the phase
    // is tied to the recorded result and not to the reply.
    if (recorded && progress)
        progress(ResearchProgressPhase::ranking);
    co_return recorded;
}

// Asks the direct model alone, under the caller's timeoutMs and not kDirectTimeoutMs. The text
// isn't tested for uncertainty phrases, because the prompt allows a marked guess and this path has
// no web request to turn to. It returns bare text without sources or author.
ResearchTask<QString> bestEffortAnswer(std::shared_ptr<State> state, QString rawQuestion,
                                       int timeoutMs)
{
    using R = Result<QString, ResearchError>;
    // The hint is switched off because it asks for several web sources, which would contradict the
    // general-knowledge prompt below.
    const auto question = prepare(*state, rawQuestion, "💡", QStringLiteral("Best-effort direct fallback"), false);
    if (!question)
        co_return R(failure(invalidQuery()));
    const QString& dateLine = question->dateLine;
    const QString block = conversationBlock(state->context->recentContextString(3));
    const QString prompt = QStringLiteral("You are a helpful AI assistant. Answer using general knowledge only.\n") + dateLine
                           + QStringLiteral("\nDo not mention browsing, internet access, web search, tools, or system "
                                            "limitations.\nIf some details are uncertain, provide the most likely concise "
                                            "answer and briefly mark the uncertainty.")
                           + block;
    const R answered = co_await state->operations.completeDirect(prompt, question->text,
                                                                 ResearchService::kDirectMaximumTokens, timeoutMs);
    if (!answered)
        co_return R(failure(answered.error()));
    const QString text = answered.value().trimmed();
    // Tested before recording, so a blank reply becomes noResults and leaves no empty exchange in
    // the context of later questions.
    if (text.isEmpty())
        co_return R(failure(ResearchError::service(ResearchServiceError::noResults())));
    if (auto refused = recordAnswer(*state, *question, text))
        co_return R(failure(*refused));
    co_return R(text);
}

}  // namespace

// Can be const because it changes the context behind the shared state, not the service object
// itself. Prompts read the conversation from that same context, so the clearing affects every
// answer path.
void ResearchService::clearHistory() const
{
    state_->context->clear();
    answerLog("🧹").text(QStringLiteral("Conversation history cleared"));
}

bool ResearchService::shouldEscalateAnswerToWebSearch(const QString& answer)
{
    static const Regex whitespace(QStringLiteral("\\s+"));
    // Lower-casing and collapsing whitespace let one phrase cover many spellings: "I  don't", a
    // line break and "Know" become "i don't know", which is in the list.
    const QString normalized = whitespace.replace(answer.toLower(), QStringLiteral(" ")).trimmed();
    if (normalized.isEmpty())
        return false;
    // The phrases are UTF-8 literals and must be decoded as such, or entries with umlauts and
    // accents would not match.
    return std::any_of(kUncertaintyPhrases.begin(), kUncertaintyPhrases.end(),
                       [&normalized](const char* phrase) { return normalized.contains(QString::fromUtf8(phrase)); });
}

// The coroutine receives a copy of the shared state pointer and never uses this, so a running
// answer doesn't depend on the service object staying alive.
ResearchTask<FactualAnswer> ResearchService::answerSmart(QString question, int timeoutMs) const
{
    return smartAnswer(state_, std::move(question), timeoutMs);
}

// Same route and result as answerSmart. The unnamed integer and the callback have no influence, so
// a caller sees no progress phases from here.
ResearchTask<FactualAnswer> ResearchService::answerHybrid(QString question, int, int timeoutMs, ResearchProgressCallback) const
{
    return answerSmart(std::move(question), timeoutMs);
}

// Also answerSmart under another signature; callers that need progress phases have to use
// answerWebOnly.
ResearchTask<FactualAnswer> ResearchService::answerQuestion(QString question, int, int timeoutMs, ResearchProgressCallback) const
{
    return answerSmart(std::move(question), timeoutMs);
}

// Directly here means a single request to the web-searching model, not the direct model;
// answerBestEffortDirect is the one that stays off the web.
ResearchTask<FactualAnswer> ResearchService::answerDirectly(QString question, int timeoutMs) const
{
    return compoundAnswer(state_, std::move(question), timeoutMs);
}

// The one answer method that passes its callback and token limit on; the unnamed integer plays no
// part.
ResearchTask<FactualAnswer> ResearchService::answerWebOnly(QString question, int, int timeoutMs,
                                                           std::optional<int> responseMaxTokens,
                                                           ResearchProgressCallback progress) const
{
    return webOnlyAnswer(state_, std::move(question), timeoutMs, responseMaxTokens, std::move(progress));
}

ResearchTask<QString> ResearchService::answerBestEffortDirect(QString question, int timeoutMs) const
{
    return bestEffortAnswer(state_, std::move(question), timeoutMs);
}

}  // namespace ploxen
