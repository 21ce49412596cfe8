/*
 * Turns a transcript into an edit outcome by running the editor model and, if it proposes
 * deletions that are confident enough, the verifier model. The words are tied to token indexes
 * first, because both the keep decision and the verifier's features are read at the first token of
 * a word. Words, positions and keep flags therefore share one order and one length throughout.
 * Doubtful alignment or an unexpected output shape ends the run with an error text, while a low
 * confidence or a veto gives a rejected outcome that carries the unchanged transcript.
 */
#include "text/TinyDictationEditorInference.h"

#include "text/TextTools.h"
#include "text/TinyDictationEditPolicy.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace ploxen::TinyDictationEditorInference {

namespace {

using Status = TinyDictationEditOutcome::Status;

qint64 tinyInferenceElapsedMilliseconds(const Clock& clock, SteadyTime since)
{
    return std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - since).count());
}

bool startsWithBlank(const QString& text) { return !text.isEmpty() && TextTools::isWhitespace(TextTools::codePointAt(text, 0)); }

// Decoded text as the transcript would hold it: a blank the tokenizer put in front goes.
QString alignedDecoding(const QString& transcript, const QString& decoded)
{
    // Takes off one scalar only, two UTF-16 units if it needs surrogates; further blanks stay and
    // must match the transcript.
    if (!startsWithBlank(transcript) && startsWithBlank(decoded))
        return decoded.mid(QChar::requiresSurrogates(TextTools::codePointAt(decoded, 0)) ? 2 : 1);
    return decoded;
}

// The stride count is checked along with the shape, so callers can index strides() for every
// dimension they asked for.
bool hasShape(const TinyEditorArray& array, std::initializer_list<qint64> shape)
{
    return array.shape() == QList<qint64>(shape) && array.strides().size() == qsizetype(shape.size());
}

TinyEditorArray tokenArray(const QList<int>& values)
{
    // One batch row. Values are placed through the stride the array reports rather than assuming
    // neighbouring elements are adjacent.
    TinyEditorArray array(TinyEditorArray::ElementType::int32, {1, qint64(values.size())});
    for (qsizetype i = 0; i < values.size(); ++i)
        array.set(i * array.strides()[1], values[i]);
    return array;
}

}  // namespace

// Decodes ever longer token prefixes and follows how far each reaches into the transcript. The
// token whose step passes a word's start is that word's first token. Every prefix is decoded anew
// instead of piece by piece, so the result follows the tokenizer's own joining of pieces.
std::optional<QList<int>> wordFirstTokenPositions(const QString& transcript, const QList<int>& ids, const TinyEditorTokenizer& tokenizer)
{
    const QList<TinyDictationWordSpan> words = TinyDictationEditPolicy::wordSpans(transcript);
    // Grapheme boundaries of the transcript, so a decoded prefix maps to a position.
    QList<qsizetype> boundaries{0};
    {
        qsizetype offset = 0;
        for (const QString& grapheme : TextTools::graphemes(transcript)) {
            offset += grapheme.size();
            boundaries << offset;
        }
    }
    qsizetype cursor = 0;
    qsizetype next = 0;
    QList<int> positions;
    for (int i = 0; i < ids.size(); ++i) {
        const std::optional<QString> piece = tokenizer.tokenString(ids[i]);
        // A lone blank marker at a word's start adds no text once the leading blank is dropped, so
        // the progress test below would miss it. For "hello" split into the marker and "hello",
        // the word gets position 0, not 1.
        if (piece && *piece == QString(QChar(0x2581)) && next < words.size() && words[next].start == cursor) {
            positions << i;
            ++next;
        }
        const QString prefix = alignedDecoding(transcript, tokenizer.decode(ids.mid(0, i + 1), true));
        if (!transcript.startsWith(prefix))
            return std::nullopt;
        // Counting graphemes rounds a prefix that stops inside a cluster up to the cluster's end:
        // after the "e" of "e" plus a combining accent the count is 1, and the boundary is offset
        // 2.
        const qsizetype graphemes = TextTools::graphemeCount(prefix);
        if (graphemes >= boundaries.size())
            return std::nullopt;
        const qsizetype reached = boundaries[graphemes];
        if (reached < cursor)
            return std::nullopt;
        // The token added no visible progress, so it cannot start a word here.
        if (reached == cursor)
            continue;
        if (next < words.size() && words[next].start < reached) {
            if (words[next].start < cursor)
                return std::nullopt;
            positions << i;
            ++next;
            // A second word starting within the same token would have no token of its own to read
            // a decision from, so the whole alignment is given up.
            if (next < words.size() && words[next].start < reached)
                return std::nullopt;
        }
        cursor = reached;
    }
    // Each word needs exactly one token and no two words may share one; otherwise keep flags would
    // land on the wrong words.
    const std::set<int> distinct(positions.begin(), positions.end());
    if (next != words.size() || positions.size() != words.size() || qsizetype(distinct.size()) != positions.size())
        return std::nullopt;
    return positions;
}

// Averages the hidden vectors of four word groups and lays them end to end. Each position must be
// below the token count of hidden; edit ensures this by checking that shape against the number of
// ids before calling.
Result<TinyEditorArray, QString> proposalFeatures(const TinyEditorArray& hidden, const QList<int>& positions, const QList<bool>& keep)
{
    const qsizetype n = keep.size();
    // The middle dimension is compared with itself, so any token count passes; only the batch size
    // of 1 and the width are fixed.
    if (positions.size() != n || !hasShape(hidden, {1, hidden.shape().value(1), hiddenSize}))
        return failure(QStringLiteral("plus_feature_failed"));
    // Sets count a word once per group. With keep flags T F T F T, deleted is {1, 3}, left {0, 2}
    // and right {2, 4}; word 2 is a neighbour on both sides and enters both groups.
    std::set<qsizetype> deleted, left, right, all;
    for (qsizetype w = 0; w < n; ++w) {
        all.insert(w);
        if (keep[w])
            continue;
        deleted.insert(w);
        if (w > 0 && keep[w - 1])
            left.insert(w - 1);
        if (w + 1 < n && keep[w + 1])
            right.insert(w + 1);
    }
    TinyEditorArray features(TinyEditorArray::ElementType::float32, {1, verifierFeatureCount});
    // The order of the groups fixes the layout and must agree with feature_groups in the verifier
    // manifest. Group j starts at j * 384, so the left neighbours begin at 384 and all words at
    // 1152.
    const std::set<qsizetype>* groups[] = {&deleted, &left, &right, &all};
    const qint64 tokenStride = hidden.strides()[1];
    const qint64 dimensionStride = hidden.strides()[2];
    for (int j = 0; j < 4; ++j) {
        const std::set<qsizetype>& group = *groups[j];
        for (qint64 k = 0; k < hiddenSize; ++k) {
            float sum = 0.0f;
            for (qsizetype w : group)
                sum += float(hidden.at(positions[w] * tokenStride + k * dimensionStride));
            features.set(j * hiddenSize + k, group.empty() ? 0.0f : sum / float(group.size()));
        }
    }
    return features;
}

Result<TinyDictationEditOutcome, QString> edit(const QString& transcript, const TinyDictationEditorRuntime::Resources& resources,
                                               SteadyTime startedAt, const Clock& clock)
{
    using Outcome = Result<TinyDictationEditOutcome, QString>;
    const auto& models = resources.models;
    if (!models.editor || !models.tokenizer)
        return failure(QStringLiteral("missing_bundle"));
    const QList<TinyDictationWordSpan> words = TinyDictationEditPolicy::wordSpans(transcript);
    if (words.isEmpty())
        return failure(QStringLiteral("no_words"));
    const QList<int> ids = models.tokenizer->encode(transcript);
    const qsizetype n = ids.size();
    // The stricter of the built-in and the manifest limit applies, which also bounds n before it
    // is used as a tensor dimension.
    if (n < 2 || n > std::min(TinyDictationEditPolicy::maximumTokenCount, resources.manifest.maximumTokens))
        return failure(QStringLiteral("token_limit"));
    // The tokens must reproduce the whole transcript, since the decisions made on them are applied
    // to the original text.
    if (alignedDecoding(transcript, models.tokenizer->decode(ids, true)) != transcript)
        return failure(QStringLiteral("token_alignment"));
    const std::optional<QList<int>> positions = wordFirstTokenPositions(transcript, ids, *models.tokenizer);
    if (!positions)
        return failure(QStringLiteral("token_alignment"));

    // Every token takes part; there is no padding, so the mask is all ones.
    QList<int> mask(n, 1);
    auto predicted = models.editor->predict({{QStringLiteral("input_ids"), tokenArray(ids)}, {QStringLiteral("attention_mask"), tokenArray(mask)}});
    if (!predicted)
        return failure(predicted.error());
    const TinyEditorFeatures& outputs = predicted.value();
    const auto keepLogits = outputs.constFind(QStringLiteral("keep_logits"));
    if (keepLogits == outputs.constEnd() || !hasShape(*keepLogits, {1, n, 2}))
        return failure(QStringLiteral("output_shape"));

    QList<bool> keep;
    QList<double> confidences;
    for (int p : *positions) {
        // The last dimension holds the delete score at index 0 and the keep score at index 1.
        const double deleteLogit = keepLogits->at(p * keepLogits->strides()[1]);
        const double keepLogit = keepLogits->at(p * keepLogits->strides()[1] + keepLogits->strides()[2]);
        // A tie keeps the word.
        const bool kept = deleteLogit <= keepLogit;
        keep << kept;
        // Sigmoid of the gap between the two scores, noted for deleted words only: delete 3
        // against keep 1 gives 1 / (1 + e^-2), about 0.88.
        if (!kept)
            confidences << 1.0 / (1.0 + std::exp(-std::abs(deleteLogit - keepLogit)));
    }
    // Nothing to delete, so the confidence test and the verifier are not needed.
    if (confidences.isEmpty())
        return Outcome(TinyDictationEditOutcome::unchanged(Status::identity, transcript, QStringLiteral("identity"),
                                                           tinyInferenceElapsedMilliseconds(clock, startedAt)));
    const std::optional<QString> edited = TinyDictationEditPolicy::applyingKeepDecisions(transcript, words, keep);
    if (!edited)
        return failure(QStringLiteral("invalid_deletion"));
    // The least certain deletion speaks for the whole proposal: confidences of 0.99 and 0.70 give
    // 0.70, and a threshold of 0.8 then rejects both deletions.
    const double confidence = *std::min_element(confidences.begin(), confidences.end());
    const int deletedWords = int(confidences.size());
    // The rebuilt text is passed in its own field, so a rejected outcome still carries the
    // proposal beside the unchanged transcript.
    const auto outcome = [&](Status status, const QString& text, const char* reason) {
        return Outcome(TinyDictationEditOutcome{status, text, *edited, tinyInferenceElapsedMilliseconds(clock, startedAt), deletedWords,
                                                confidence, QString::fromLatin1(reason)});
    };
    if (resources.manifest.confidenceThreshold > confidence)
        return outcome(Status::rejected, transcript, "below_confidence_threshold");

    // The verifier's inputs are looked at only from here on, so an identity or low-confidence
    // result does not depend on them.
    const auto hidden = outputs.constFind(QStringLiteral("hidden_states"));
    if (hidden == outputs.constEnd() || !hasShape(*hidden, {1, n, hiddenSize}))
        return failure(QStringLiteral("plus_output_shape"));
    if (!models.verifier)
        return failure(QStringLiteral("plus_model_unavailable"));
    const auto features = proposalFeatures(*hidden, *positions, keep);
    if (!features)
        return failure(QStringLiteral("plus_feature_failed"));
    const auto verdict = models.verifier->predict({{QStringLiteral("features"), features.value()}});
    if (!verdict)
        return failure(QStringLiteral("plus_prediction_failed"));
    const auto logits = verdict.value().constFind(QStringLiteral("verifier_logits"));
    if (logits == verdict.value().constEnd() || !hasShape(*logits, {1, 2}))
        return failure(QStringLiteral("plus_output_shape"));
    const double safe = logits->at(0);
    const double harm = logits->at(logits->strides()[1]);
    // An infinite score could otherwise pass: with safe at infinity and harm finite, the
    // probability below becomes 0 and the edit would be accepted.
    if (!std::isfinite(safe) || !std::isfinite(harm))
        return failure(QStringLiteral("plus_output_shape"));
    // Two-class softmax written for the harm class. With safe 0 and harm 3 it is about 0.953,
    // which a threshold of 0.95 vetoes; equal scores give 0.5 and pass it. Reaching the threshold
    // exactly is a veto.
    const double harmProbability = 1.0 / (1.0 + std::exp(safe - harm));
    if (harmProbability < resources.verifierThreshold)
        return outcome(Status::edited, *edited, "plus_accepted");
    return outcome(Status::rejected, transcript, "plus_veto");
}

}  // namespace ploxen::TinyDictationEditorInference
