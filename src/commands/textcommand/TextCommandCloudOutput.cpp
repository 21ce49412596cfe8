/*
 * Decodes one chat answer and, while the finish reason stays `length`, loops through `retry` for
 * the rest. Each round builds its messages from all the text gathered so far and folds the new
 * piece in with `stitch`. A failed or undecodable round fails the whole attempt, whereas a round
 * without choices ends the loop with the text in hand.
 */
#include "commands/textcommand/TextCommandCloudOutput.h"

#include "text/TextTools.h"

namespace ploxen::TextCommandCloudOutput {

namespace {

const QString kContinuePrompt =
    QStringLiteral("Continue exactly where you left off. Do not repeat earlier text. Output only the continuation.");
const QString kLength = QStringLiteral("length");

// Whether the text so far ends a sentence or a block (so the next piece starts a new line).
bool endsAtBoundary(const QString& text)
{
    // Closing quotes, brackets and the Markdown marks count too, so a text ending in "done.**" is
    // taken as finished.
    static const QString closers = QStringLiteral(".!?:;…\"'\u201D\u2019)]}*`");
    if (text.isEmpty())
        return true;
    const QChar last = text.back();
    return closers.contains(last);
}

}  // namespace

TextCommandError undecodableAnswer()
{
    return {QStringLiteral("DecodingError"), 0, QStringLiteral("The data couldn't be read because it isn't in the correct format.")};
}

QList<GroqChat::Message> continuationMessages(const TextCommandRequest& request, const QString& gathered)
{
    return {GroqChat::Message(GroqChat::Role::system, request.systemPrompt),
            GroqChat::Message(GroqChat::Role::user, request.userPrompt),
            GroqChat::Message(GroqChat::Role::assistant, gathered), GroqChat::Message(GroqChat::Role::user, kContinuePrompt)};
}

QString stitch(const QString& gathered, const QString& continuation)
{
    // Both sides are trimmed first, which leaves the separator as the only whitespace at the
    // joint: "The build" and " failed" give "The build failed", "Done." and "Next" give two lines.
    const QString head = TextTools::trimmed(gathered);
    const QString piece = TextTools::trimmed(continuation);
    if (head.isEmpty())
        return piece;
    if (piece.isEmpty() || head.endsWith(piece))
        return head;
    // The model stopped at a token limit, often mid-sentence: a line break there would split the
    // sentence in two.
    if (!endsAtBoundary(head))
        return head + QLatin1Char(' ') + piece;
    return head + QLatin1Char('\n') + piece;
}

QCoro::Task<TextCommandRunner::AttemptResult> parseGroqAttemptOutput(QByteArray body, QString /*modelName*/,
                                                                     TextCommandRequest request, int /*timeoutMs*/, Retry retry)
{
    using AttemptResult = TextCommandRunner::AttemptResult;
    const std::optional<GroqChat::Response> decoded = GroqChat::Response::decode(body);
    if (!decoded)
        co_return AttemptResult(failure(undecodableAnswer()));
    if (decoded->choices.isEmpty())
        co_return AttemptResult(failure(TextCommandRunner::error(-25, QStringLiteral("No Groq choices returned"))));
    const GroqChat::Choice& first = decoded->choices.first();
    QString text = first.message.content;
    std::optional<QString> reason = first.finish_reason;
    // An absent finish reason compares unequal to `length`, so such an answer counts as complete.
    bool isPartial = reason == kLength;
    // JSON is not continued, because the space or line break that `stitch` inserts could land
    // inside a value. A cut answer returned here still has `isPartial` set.
    if (request.jsonMode || request.continuationLimit < 1 || reason != kLength) {
        // Named first: GCC 12 destroys an aggregate temporary of a coroutine's statement twice.
        TextCommandRunner::AttemptOutput output{text, 200, reason, isPartial};
        co_return AttemptResult(std::move(output));
    }

    int made = 0;
    // The limit is at least 1 here, so one request is certain. With a limit of 2 and every answer
    // cut, `made` reaches 2, the loop ends and the text is returned as partial.
    while (true) {
        QList<GroqChat::Message> messages = continuationMessages(request, text);
        Result<QByteArray, TextCommandError> next = co_await retry(std::move(messages));
        ++made;
        if (!next.ok())
            co_return AttemptResult(failure(next.error()));
        const std::optional<GroqChat::Response> more = GroqChat::Response::decode(next.value());
        if (!more)
            co_return AttemptResult(failure(undecodableAnswer()));
        // Leaving here keeps the reason and `isPartial` of the round before, so the text is still
        // reported as cut.
        if (more->choices.isEmpty())
            break;
        const QString piece = TextTools::trimmed(more->choices.first().message.content);
        // An empty piece changes nothing in the text but has used up a round.
        if (!piece.isEmpty())
            text = stitch(text, piece);
        reason = more->choices.first().finish_reason;
        isPartial = reason == kLength;
        if (reason != kLength || made >= request.continuationLimit)
            break;
    }
    TextCommandRunner::AttemptOutput output{text, 200, reason, isPartial};
    co_return AttemptResult(std::move(output));
}

}  // namespace ploxen::TextCommandCloudOutput
