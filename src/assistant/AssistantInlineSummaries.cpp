/*
 * Recognises a request to summarize pasted text and produces the summary. parsedRequest()
 * separates the text from the instruction and picks a sentence count, and summarize() takes both,
 * asking the model first. If there is no model, or its answer fails, is empty or runs too long,
 * extractiveSentences() picks sentences from the text itself. wordCount() is the shared measure
 * behind the minimum length, the sentence scores and the limit on the model's answer.
 */
#include "assistant/AssistantInlineSummaries.h"

#include "platform/Log.h"

#include <QRegularExpression>

#include <algorithm>

namespace ploxen::AssistantInlineSummaries {

namespace {

// Empty parts are skipped, so blank text counts as 0 and surrounding white space adds nothing.
qsizetype wordCount(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return text.split(whitespace, Qt::SkipEmptyParts).size();
}

// Applied in both public functions that take a count, since either can be called with any number:
// 0 becomes 1 and 9 becomes 4.
int clampedTarget(int target)
{
    return std::clamp(target, 1, 4);
}

}  // namespace

std::optional<Request> parsedRequest(const QString& userText)
{
    const QString lower = userText.toLower();
    bool asks = false;
    for (const char* phrase : {"summarize in", "summarize this", "summarise in", "zusammenfassen", "fasse zusammen"})
        asks = asks || lower.contains(QLatin1String(phrase));
    if (!asks)
        return std::nullopt;
    // Delimiters are tried in this order, not by where they stand: a colon anywhere wins over an
    // earlier line break. If nothing follows one, the next is tried. The hyphen needs a space
    // after it, so "check-in" does not split.
    for (const QString delimiter : {QStringLiteral(":"), QStringLiteral("\n"), QStringLiteral("—"), QStringLiteral("- ")}) {
        const qsizetype at = userText.indexOf(delimiter);
        if (at < 0)
            continue;
        const QString candidate = userText.mid(at + delimiter.size()).trimmed();
        if (candidate.isEmpty())
            continue;
        // At least 18 words are needed; a shorter text ends the search without trying the other
        // delimiters.
        if (wordCount(candidate) <= 17)
            return std::nullopt;
        const bool two = lower.contains(QLatin1String("2 sentence")) || lower.contains(QLatin1String("2 sentance")) || lower.contains(QLatin1String("2 satz"));
        return Request{candidate, two ? 2 : 3};
    }
    return std::nullopt;
}

// Scores each sentence, keeps the best `count` and returns them in text order, without their end
// marks. Twelve words with "because" score 12 + 4 = 16; thirty words opening with "okay" score 28
// − 16 = 12; six plain words score 6 − 8 = −2.
QStringList extractiveSentences(const QString& text, int count)
{
    struct Scored {
        qsizetype position;
        QString sentence;
        int score;
    };
    static const QRegularExpression marks(QStringLiteral("[.!?]"));
    QList<Scored> scored;
    for (const QString& piece : text.split(marks, Qt::SkipEmptyParts)) {
        const QString sentence = piece.trimmed();
        if (sentence.isEmpty())
            continue;
        const QString lower = sentence.toLower();
        const int words = int(wordCount(sentence));
        int score = std::min(words, 28);
        for (const char* word : {"because", "therefore", "result", "deposition", "erosion", "slope", "field", "landscape", "insight", "means"})
            score += lower.contains(QLatin1String(word)) ? 4 : 0;
        for (const char* opener : {"all right", "alright", "and that happens", "okay", "so", "you know", "let's go on"}) {
            if (lower.startsWith(QLatin1String(opener))) {
                score -= 16;
                break;
            }
        }
        if (words <= 7)
            score -= 8;
        scored.append(Scored{scored.size(), sentence, score});
    }
    // Stable, so of two equal scores the earlier sentence is kept; the second sort restores
    // reading order.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    scored = scored.mid(0, std::min<qsizetype>(clampedTarget(count), scored.size()));
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.position < b.position; });
    QStringList out;
    for (const Scored& s : scored)
        out.append(s.sentence);
    return out;
}

// The parameters are taken by value because the coroutine still reads `text` after the co_await,
// when a caller's temporary could be gone.
QCoro::Task<QString> summarize(AssistantMemoryStore::LocalModel model, QString text, int sentenceTarget)
{
    const int target = clampedTarget(sentenceTarget);
    if (model) {
        LocalLLMPolishRequest request;
        request.text = text;
        request.task = LLMTaskType::summarize;
        request.systemPrompt = QStringList{QStringLiteral("You are Ploxen."), QStringLiteral("Summarize the provided text only."),
                                           QStringLiteral("Ignore reminders/check-ins/history unless explicitly in the provided text."),
                                           QStringLiteral("Return exactly %1 concise sentence(s), no bullets, no preface.").arg(target)}
                                   .join(QLatin1Char('\n'));
        request.reasoningMode = LocalLLMReasoningMode::thinking;
        const Result<QString, QString> answer = co_await model(request);
        if (!answer) {
            Log::write(LogLevel::Warning, QStringLiteral("⚠️ [Assistant] Inline summarize failed: ") + answer.error());
        } else if (const QString summary = answer.value().trimmed(); !summary.isEmpty()) {
            // The model may use 55% of the source's words but is always allowed 46: 200 words
            // allow 110, while 60 would allow 33 and so get 46.
            const qsizetype limit = std::max<qsizetype>(46, wordCount(text) * 55 / 100);
            if (wordCount(summary) <= limit)
                co_return summary;
            Log::write(LogLevel::Warning, QStringLiteral("⚠️ [Assistant] Inline summary overlong (%1/%2 words), switching to extractive fallback")
                                              .arg(wordCount(summary))
                                              .arg(wordCount(text)));
        }
    }
    const QStringList sentences = extractiveSentences(text, target);
    // Happens when the text holds nothing but end marks and white space.
    if (sentences.isEmpty())
        co_return QStringLiteral("I need a bit more clear source text to summarize.");
    // The split took the end marks off, so full stops are put back between the sentences and after
    // the last.
    QString joined = sentences.join(QStringLiteral(". "));
    if (!joined.endsWith(QLatin1Char('.')) && !joined.endsWith(QLatin1Char('!')) && !joined.endsWith(QLatin1Char('?')))
        joined += QLatin1Char('.');
    co_return joined;
}

}  // namespace ploxen::AssistantInlineSummaries
