#include "text/SentenceStreamPolisher.h"

#include "platform/Async.h"
#include "platform/Log.h"
#include "text/DictationRepairMarkerPolicy.h"
#include "text/RegexReplacementRule.h"
#include "text/TextPolisher.h"
#include "text/TextTools.h"

#include <algorithm>

namespace ploxen {

namespace {

const char kSentencePipelineTag[] = "[SentencePipeline]";

// Stand-ins for a dictated line break and blank line while sentences are cut, so that joining
// puts them back.
enum class SentenceSeparator { space, lineBreak, blankLine };

struct SplitSentence {
    QString text;
    SentenceSeparator separatorBefore = SentenceSeparator::space;
};

const Regex& sentenceBoundary()
{
    static const Regex regex = makeConstantRegex(QStringLiteral("(?<=[.!?])\\s+(?=[\\p{Lu}0-9])"));
    return regex;
}

// The sentences of one line: cut after . ! ? before an upper-case letter or a digit.
QStringList sentencesOfLine(const QString& line)
{
    const QString normalized = TextTools::trimmed(line.simplified());
    if (normalized.isEmpty())
        return {};
    QStringList sentences;
    qsizetype start = 0;
    for (const RegexMatch& cut : sentenceBoundary().allMatches(normalized)) {
        const QString fragment = TextTools::trimmedOfBlanks(normalized.mid(start, cut.start() - start));
        if (!fragment.isEmpty())
            sentences << fragment;
        start = cut.end();
    }
    const QString last = TextTools::trimmedOfBlanks(normalized.mid(start));
    if (!last.isEmpty())
        sentences << last;
    return sentences;
}

// Sentences with the dictated layout before each: a line break always ends a sentence.
QList<SplitSentence> splitKeepingLayout(const QString& text)
{
    QList<SplitSentence> out;
    const QStringList lines = TextTools::trimmed(text).split(QLatin1Char('\n'));
    int emptyLines = 0;
    bool firstLine = true;
    for (const QString& line : lines) {
        const QStringList sentences = sentencesOfLine(line);
        if (sentences.isEmpty()) {
            ++emptyLines;
            continue;
        }
        for (qsizetype i = 0; i < sentences.size(); ++i) {
            SentenceSeparator separator = SentenceSeparator::space;
            if (i == 0 && !firstLine)
                separator = emptyLines > 0 ? SentenceSeparator::blankLine : SentenceSeparator::lineBreak;
            out.append({sentences[i], separator});
        }
        emptyLines = 0;
        firstLine = false;
    }
    return out;
}

QString foldedForTopicShift(const QString& sentence)
{
    return TextTools::trimmed(TextTools::folded(sentence));
}

bool isTimeout(AwaitStatus status)
{
    return status == AwaitStatus::TimedOut;
}

const QString kTokenEdgeCharacters = QString::fromUtf16(u".,!?;:…„“”\"'’()");

QStringList comparableDictationTokens(const QString& text)
{
    QStringList tokens;
    for (const QString& word : TextTools::words(text)) {
        const QString token = TextTools::trimmedOf(word, kTokenEdgeCharacters).toLower();
        if (!token.isEmpty())
            tokens << token;
    }
    return tokens;
}

}  // namespace

SentenceStreamPolisher& SentenceStreamPolisher::shared()
{
    static NoLocalFormattingModel noModel;
    static SentenceStreamPolisher polisher(Dependencies{
        &Scheduler::main(),
        &noModel,
        [](const QString& sentence, bool developerMode) {
            return TextPolisher::shared().prepareSentenceForStreamingPipeline(sentence, developerMode);
        },
        {},
        {},
    });
    return polisher;
}

SentenceStreamPolisher::SentenceStreamPolisher(Dependencies dependencies)
    : dependencies_(std::move(dependencies)), sessionID_(QUuid::createUuid())
{
}

SentenceStreamPolisher::~SentenceStreamPolisher()
{
    warmupToken_.cancel();
}

bool SentenceStreamPolisher::isEnabled() const
{
    const QString value = dependencies_.environmentVariable ? dependencies_.environmentVariable("PLOXEN_SENTENCE_PIPELINE")
                                                            : qEnvironmentVariable("PLOXEN_SENTENCE_PIPELINE");
    return value != QLatin1String("0");
}

bool SentenceStreamPolisher::semanticParagraphsEnabled() const
{
    const QString value = dependencies_.environmentVariable ? dependencies_.environmentVariable("PLOXEN_SEMANTIC_PARAGRAPHS")
                                                            : qEnvironmentVariable("PLOXEN_SEMANTIC_PARAGRAPHS");
    return value != QLatin1String("0");
}

bool SentenceStreamPolisher::ownedByOtherSession(const std::optional<QUuid>& owner) const
{
    return owner && *owner != sessionID_;
}

void SentenceStreamPolisher::resetState()
{
    warmupToken_.cancel();
    warmupToken_ = CancellationToken();
    units_.clear();
    stableRawSentences_.clear();
    pendingCandidate_.reset();
    pendingCandidateTicks_ = 0;
    lifecycle_ = Lifecycle::idle;
    executionSnapshot_ = TextPolishingExecutionSnapshot{};
    sessionID_ = QUuid::createUuid();
}

void SentenceStreamPolisher::beginSession(const TextPolishingExecutionSnapshot& executionSnapshot)
{
    resetState();
    if (!isEnabled())
        return;
    executionSnapshot_ = executionSnapshot;
    lifecycle_ = Lifecycle::recording;
    if (semanticParagraphsEnabled())
        startDetached(runParagraphWarmup(warmupToken_), QStringLiteral("sentence pipeline warm-up"));
    LogLine(QString::fromLatin1(kSentencePipelineTag), QStringLiteral("🟢")).text(QStringLiteral("session started"));
}

void SentenceStreamPolisher::ingest(const QString& previewText)
{
    if (!isEnabled() || lifecycle_ != Lifecycle::recording || units_.size() >= kMaxUnitsPerSession)
        return;
    const QStringList sentences = splitSentences(previewText);
    const qsizetype next = stableRawSentences_.size();
    if (sentences.size() < next + 2)
        return;
    if (beginsWithRepairMarker(sentences[next + 1])) {
        pendingCandidate_.reset();
        pendingCandidateTicks_ = 0;
        return;
    }
    const QString& candidate = sentences[next];
    if (pendingCandidate_ && *pendingCandidate_ == candidate) {
        if (++pendingCandidateTicks_ >= kRequiredStableTicks) {
            promoteStableSentence(candidate);
            pendingCandidate_.reset();
            pendingCandidateTicks_ = 0;
        }
        return;
    }
    pendingCandidate_ = candidate;
    pendingCandidateTicks_ = 1;
}

void SentenceStreamPolisher::promoteStableSentence(const QString& rawSentence)
{
    stableRawSentences_ << rawSentence;
    const QString cleaned = dependencies_.prepareSentence
        ? dependencies_.prepareSentence(rawSentence, executionSnapshot_.developerDictationModeEnabled)
        : rawSentence;
    units_ << cleaned;
    LogLine(QString::fromLatin1(kSentencePipelineTag), QStringLiteral("🧩"))
        .text(QStringLiteral("sentence %1 stable (deterministic, decisions-only)").arg(units_.size()));
}

void SentenceStreamPolisher::authorizeModelProcessing(std::optional<QUuid> owner)
{
    if (ownedByOtherSession(owner) || !isEnabled())
        return;
    if (lifecycle_ == Lifecycle::recording)
        lifecycle_ = Lifecycle::authorized;
}

void SentenceStreamPolisher::endSession(const QString& reason, std::optional<QUuid> owner)
{
    if (ownedByOtherSession(owner))
        return;
    if (lifecycle_ == Lifecycle::idle && units_.isEmpty())
        return;
    LogLine(QString::fromLatin1(kSentencePipelineTag), QStringLiteral("🔴"))
        .text(QStringLiteral("session ended"))
        .kv(QStringLiteral("reason"), reason)
        .kv(QStringLiteral("units"), static_cast<qint64>(units_.size()));
    resetState();
}

QCoro::Task<std::optional<SentenceStreamPolisher::Assembly>> SentenceStreamPolisher::assemble(QString finalPreparedText,
                                                                                              std::optional<QUuid> owner,
                                                                                              CancellationToken token)
{
    if (ownedByOtherSession(owner))
        co_return std::optional<Assembly>();
    const QUuid startingIdentity = sessionID_;
    const auto giveUp = [this, startingIdentity] {
        if (sessionID_ == startingIdentity)
            endSession(QStringLiteral("assemble"));
    };
    if (!isEnabled() || lifecycle_ != Lifecycle::authorized || units_.isEmpty()) {
        giveUp();
        co_return std::optional<Assembly>();
    }
    lifecycle_ = Lifecycle::assembling;
    const QStringList finalSentences = splitSentences(finalPreparedText);
    const int total = static_cast<int>(finalSentences.size());
    if (total < 2) {
        giveUp();
        co_return std::optional<Assembly>();
    }
    int matched = 0;
    while (matched < units_.size() && matched < total
           && normalizedForMatch(units_[matched]) == normalizedForMatch(finalSentences[matched]))
        ++matched;
    if (matched == 0) {
        LogLine(QString::fromLatin1(kSentencePipelineTag), QStringLiteral("↩️"))
            .text(QStringLiteral("no usable prefix match, falling back to full polish"));
        giveUp();
        co_return std::optional<Assembly>();
    }
    // The paragraph request starts only once a prefix matched: without one it would be wasted.
    QSet<int> starts;
    if (total > 3 && semanticParagraphsEnabled()) {
        const std::optional<LocalLLMModel> model = executionSnapshot_.selectedLocalModel;
        // Not a conditional expression: GCC 12 destroys a co_await's result inside one twice.
        if (dependencies_.paragraphDecision)
            starts = co_await dependencies_.paragraphDecision(finalSentences, model);
        else
            starts = co_await requestParagraphStarts(finalSentences, model);
    }
    if (sessionID_ != startingIdentity || token.isCancelled()) {
        giveUp();
        co_return std::optional<Assembly>();
    }
    Assembly assembly;
    assembly.polishedPrefix = joinSentences(units_.mid(0, matched), starts);
    assembly.tail = TextTools::trimmed(finalSentences.mid(matched).join(QLatin1Char(' ')));
    assembly.breakBeforeTail = !assembly.tail.isEmpty() && starts.contains(matched + 1);
    assembly.matchedSentenceCount = matched;
    assembly.totalSentenceCount = total;
    giveUp();
    co_return std::optional<Assembly>(assembly);
}

QStringList SentenceStreamPolisher::splitSentences(const QString& text)
{
    QStringList sentences;
    for (const SplitSentence& sentence : splitKeepingLayout(text))
        sentences << sentence.text;
    return sentences;
}

bool SentenceStreamPolisher::beginsWithRepairMarker(const QString& sentence)
{
    QStringList words;
    for (const QString& token : sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << token.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    const QString head = words.mid(0, 4).join(QLatin1Char(' '));
    if (head.isEmpty())
        return false;
    return DictationRepairMarkerPolicy::containsSelfCorrectionMarker(head)
        || DictationRepairMarkerPolicy::containsTimeRepairMarker(head);
}

QString SentenceStreamPolisher::normalizedForMatch(const QString& text)
{
    return TextTools::trimmedOf(text.simplified(), u" .,!?;:");
}

QString SentenceStreamPolisher::joinSentences(const QStringList& sentences, const QSet<int>& paragraphStarts)
{
    QString out;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        if (i > 0)
            out += paragraphStarts.contains(static_cast<int>(i) + 1) ? QStringLiteral("\n\n") : QStringLiteral(" ");
        out += sentences[i];
    }
    return out;
}

std::optional<QString> SentenceStreamPolisher::tokenSafeFormattingCandidate(const QString& input, const QString& candidate)
{
    const QString trimmed = TextTools::trimmed(candidate);
    if (trimmed.isEmpty() || trimmed.contains(QLatin1String("```")) || trimmed.contains(QLatin1String("# ")))
        return std::nullopt;
    static const Regex numberedLine = makeConstantRegex(QStringLiteral("^\\d+\\.\\s+"));
    for (const QString& line : trimmed.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* ")) || numberedLine.matches(line))
            return std::nullopt;
    }
    if (comparableDictationTokens(input) != comparableDictationTokens(trimmed))
        return std::nullopt;
    return trimmed;
}

QCoro::Task<std::optional<QString>> SentenceStreamPolisher::tokenSafelyFormattedText(QString text, std::optional<LocalLLMModel> model)
{
    const QString tag = QString::fromLatin1(kSentencePipelineTag);
    if (!model || !dependencies_.model || !dependencies_.model->isModelReady(*model)) {
        LogLine(tag, QStringLiteral("✍️")).text(QStringLiteral("token-safe format skipped (model not warm)"));
        co_return std::optional<QString>();
    }
    const int words = static_cast<int>(TextTools::words(text).size());
    if (words <= 7)
        co_return std::optional<QString>();
    LocalFormattingModel::Request request{text, *model, tokenSafeSystemPrompt(), std::clamp(3 * words, 96, 512)};
    CancellationToken token;
    const Awaited<std::optional<QString>> answer =
        co_await withDeadline(dependencies_.model->complete(request, token), *dependencies_.scheduler,
                              std::chrono::milliseconds(kModelDeadlineMilliseconds), token);
    if (!answer.completed() || !answer.value || !*answer.value) {
        token.cancel();
        if (isTimeout(answer.status))
            LogLine(tag, QStringLiteral("✍️")).text(QStringLiteral("token-safe format timed out after %1s").arg(4.0, 0, 'f', 1));
        co_return std::optional<QString>();
    }
    const std::optional<QString> accepted = tokenSafeFormattingCandidate(text, **answer.value);
    if (accepted)
        LogLine(tag, QStringLiteral("✍️")).text(QStringLiteral("token-safe format accepted")).kv(QStringLiteral("words"), words);
    else
        LogLine(tag, QStringLiteral("🛑")).text(QStringLiteral("token-safe format rejected (token mismatch or unsafe layout)"));
    co_return accepted;
}

QCoro::Task<QSet<int>> SentenceStreamPolisher::requestParagraphStarts(QStringList sentences, std::optional<LocalLLMModel> model)
{
    const QString tag = QString::fromLatin1(kSentencePipelineTag);
    const QSet<int> fallback = explicitTopicShiftParagraphStarts(sentences);
    const auto logStarts = [&tag](const QSet<int>& starts) {
        QList<int> sorted(starts.begin(), starts.end());
        std::sort(sorted.begin(), sorted.end());
        QStringList numbers;
        for (int n : sorted)
            numbers << QString::number(n);
        LogLine(tag, QStringLiteral("📑")).text(QStringLiteral("paragraph starts: [%1]").arg(numbers.join(QLatin1Char(','))));
    };
    if (!model || !dependencies_.model || !dependencies_.model->isModelReady(*model)) {
        LogLine(tag, QStringLiteral("📑")).text(QStringLiteral("paragraph pass skipped (model not warm)"));
        co_return QSet<int>(fallback);
    }
    const QStringList sent = sentences.size() >= 25 ? sentences.mid(0, 24) : sentences;
    QStringList lines;
    for (qsizetype i = 0; i < sent.size(); ++i)
        lines << QString::number(i + 1) + QStringLiteral(". ") + sent[i];
    LocalFormattingModel::Request request{lines.join(QLatin1Char('\n')), *model, paragraphSystemPrompt(), 24};
    CancellationToken token;
    const Awaited<std::optional<QString>> answer =
        co_await withDeadline(dependencies_.model->complete(request, token), *dependencies_.scheduler,
                              std::chrono::milliseconds(kModelDeadlineMilliseconds), token);
    if (!answer.completed() || !answer.value || !*answer.value) {
        token.cancel();
        if (isTimeout(answer.status))
            LogLine(tag, QStringLiteral("⏳"))
                .text(QStringLiteral("paragraph pass timed out after %1s, delivering without breaks").arg(4.0, 0, 'f', 1));
        logStarts(fallback);
        co_return QSet<int>(fallback);
    }
    QSet<int> starts = parseParagraphStarts(**answer.value, static_cast<int>(sent.size()));
    if (starts.isEmpty())
        starts = explicitTopicShiftParagraphStarts(sent);
    logStarts(starts);
    co_return starts;
}

QCoro::Task<QString> SentenceStreamPolisher::paragraphedDeterministicText(QString text, std::optional<LocalLLMModel> model)
{
    const QStringList sentences = splitSentences(text);
    if (!semanticParagraphsEnabled() || sentences.size() <= 3)
        co_return QString(text);
    const QSet<int> starts = co_await requestParagraphStarts(sentences, model);
    if (starts.isEmpty())
        co_return QString(text);
    co_return joinSentences(sentences, starts);
}

QSet<int> SentenceStreamPolisher::parseParagraphStarts(const QString& reply, int sentenceCount)
{
    const QString trimmed = TextTools::trimmed(reply);
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return {};
    static const Regex onlyNumbers = makeConstantRegex(QStringLiteral("^[\\d,\\.\\s]+$"));
    static const Regex digitRuns = makeConstantRegex(QStringLiteral("\\d+"));
    if (!onlyNumbers.matches(trimmed))
        return {};
    QSet<int> starts;
    for (const RegexMatch& run : digitRuns.allMatches(trimmed)) {
        bool ok = false;
        const int n = run.captured(0).toInt(&ok);
        if (ok && n >= 2 && n <= sentenceCount)
            starts.insert(n);
    }
    if (starts.isEmpty() || starts.size() > sentenceCount / 2)
        return {};
    return starts;
}

QSet<int> SentenceStreamPolisher::explicitTopicShiftParagraphStarts(const QStringList& sentences)
{
    static const QStringList cues{QStringLiteral("jetzt kommt ein anderer gedanke"), QStringLiteral("anderes thema"),
                                  QStringLiteral("nun zu einem anderen thema"),    QStringLiteral("jetzt zu einem anderen thema"),
                                  QStringLiteral("kommen wir zu einem anderen thema"), QStringLiteral("als nachstes geht es um")};
    QSet<int> starts;
    for (qsizetype i = 1; i < sentences.size(); ++i) {
        const QString folded = foldedForTopicShift(sentences[i]);
        if (std::any_of(cues.begin(), cues.end(), [&](const QString& cue) { return folded.startsWith(cue); }))
            starts.insert(static_cast<int>(i) + 1);
    }
    return starts;
}

QString SentenceStreamPolisher::explicitTopicShiftParagraphedText(const QString& text)
{
    const QList<SplitSentence> sentences = splitKeepingLayout(text);
    QStringList plain;
    for (const SplitSentence& sentence : sentences)
        plain << sentence.text;
    const QSet<int> starts = explicitTopicShiftParagraphStarts(plain);
    if (starts.isEmpty())
        return text;
    QString out;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        if (i > 0) {
            if (starts.contains(static_cast<int>(i) + 1) || sentences[i].separatorBefore == SentenceSeparator::blankLine)
                out += QStringLiteral("\n\n");
            else if (sentences[i].separatorBefore == SentenceSeparator::lineBreak)
                out += QLatin1Char('\n');
            else
                out += QLatin1Char(' ');
        }
        out += sentences[i].text;
    }
    return out;
}

QCoro::Task<void> SentenceStreamPolisher::runParagraphWarmup(CancellationToken token)
{
    Scheduler& scheduler = *dependencies_.scheduler;
    co_await sleepFor(scheduler, std::chrono::seconds(2), token);
    if (token.isCancelled())
        co_return;
    const SteadyTime deadline = scheduler.clock().now() + std::chrono::seconds(30);
    bool ready = false;
    while (!token.isCancelled() && scheduler.clock().now() < deadline) {
        if (!executionSnapshot_.useLocalLLM || !executionSnapshot_.selectedLocalModel)
            co_return;
        if (dependencies_.model && dependencies_.model->isModelReady(*executionSnapshot_.selectedLocalModel)) {
            ready = true;
            break;
        }
        co_await sleepFor(scheduler, std::chrono::seconds(1), token);
    }
    if (!ready || token.isCancelled() || !executionSnapshot_.useLocalLLM || !executionSnapshot_.selectedLocalModel)
        co_return;
    LocalFormattingModel::Request request{warmupText(), *executionSnapshot_.selectedLocalModel, tokenSafeSystemPrompt(), 96};
    co_await withDeadline(dependencies_.model->complete(request, token), scheduler, std::chrono::milliseconds(8000), token);
    if (token.isCancelled())
        co_return;
    LogLine(QString::fromLatin1(kSentencePipelineTag), QStringLiteral("🔥"))
        .text(QStringLiteral("token-safe formatting path warmed during recording"));
}

const QString& SentenceStreamPolisher::tokenSafeSystemPrompt()
{
    static const QString prompt = QStringLiteral(
        "You format dictated prose for direct pasting.\n"
        "Return only the formatted prose.\n"
        "Keep every input token in exactly the same order. Do not add, remove, replace, translate, summarize, or reorder words, "
        "numbers, URLs, filenames, names, or quoted text.\n"
        "You may only add or change punctuation, capitalization, quotation marks, whitespace, and paragraph breaks.\n"
        "Repair sentence boundaries and natural clause commas. Start a new paragraph at a clear shift of topic, request, or "
        "outcome.\n"
        "Do not add markdown, headings, bullets, labels, or commentary.");
    return prompt;
}

const QString& SentenceStreamPolisher::paragraphSystemPrompt()
{
    static const QString prompt = QStringLiteral(
        "You segment dictated speech into paragraphs.\n"
        "The user message is a numbered list of sentences, one per line.\n"
        "Reply with ONLY the numbers of the sentences that BEGIN a new paragraph, comma-separated (for example: 3,6).\n"
        "Reply NONE when everything is one paragraph.\n"
        "Start a new paragraph only where the topic, purpose, or direction clearly shifts.\n"
        "Prefer few paragraphs. Never repeat or rewrite the sentences. Never output words other than NONE.");
    return prompt;
}

const QString& SentenceStreamPolisher::warmupText()
{
    static const QString text = QString::fromUtf16(
        u"Erster Satz zum Aufwärmen des Formatierungspfads Zweiter Satz mit etwas anderem Inhalt Dritter Satz über ein neues "
        u"Thema Vierter Satz zum Abschluss");
    return text;
}

}  // namespace ploxen
