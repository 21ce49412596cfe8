/*
 * Turns the recogniser's result for one audio chunk into timed transcript blocks, and builds the
 * editor prompt and the language check for cleaned text. Recogniser segments are merged into
 * blocks; a result without segments has its text cut into sentences that share the chunk's time by
 * length. Word times change scale on the way: from the chunk's start to Unix seconds, then to the
 * start of their block, with evenly spaced estimates where no recognised word overlaps it. The
 * functions share no changing state, so they may be called in any order.
 */
#include "meetings/MeetingTranscriptPostProcessing.h"

#include "records/MeetingTranscriptCitation.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ploxen::MeetingTranscriptPostProcessing {

namespace {

// Seconds a fragment gets at least, however small its share of the text.
constexpr double kMinimumBlockInterval = 0.25;
// Seconds the estimated words are spread over at least, so that a block of no length still gives
// each word a duration above zero.
constexpr double kMinimumEstimationSpan = 0.25;
// Slack in seconds when a word is matched to a block, so that rounding does not lose a word that
// just touches the block's edge.
constexpr double kOverlapTolerance = 0.001;

bool isSentenceTerminator(const QString& grapheme)
{
    static const QSet<QString> terminators{QStringLiteral("."), QStringLiteral("!"), QStringLiteral("?"), QStringLiteral("\u3002"),
                                           QStringLiteral("\uFF01"), QStringLiteral("\uFF1F"), QStringLiteral("\n")};
    return terminators.contains(grapheme);
}

// One UTF-16 unit is enough here because each terminator is a single unit.
bool endsWithTerminator(const QString& text)
{
    if (text.isEmpty())
        return false;
    return isSentenceTerminator(text.right(1));
}

// Cutting at grapheme boundaries keeps an emoji sequence or a letter with its combining marks
// whole. The end of the text is a boundary too, so nothing is left over after the loop.
QStringList blockGraphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype last = 0;
    while (finder.toNextBoundary() != -1) {
        out.append(text.mid(last, finder.position() - last));
        last = finder.position();
    }
    return out;
}

// Maximal runs of letters, over the NFC text so that a decomposed umlaut stays inside its word.
QStringList letterRuns(const QString& text)
{
    QStringList out;
    QString run;
    for (const uint codePoint : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        // Anything but a letter ends the run, so "i'm" gives "i" and "m", and the "i" still counts
        // as an English marker.
        if (QChar::isLetter(char32_t(codePoint))) {
            const char32_t c = char32_t(codePoint);
            run.append(QString::fromUcs4(&c, 1));
        } else if (!run.isEmpty()) {
            out.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        out.append(run);
    return out;
}

// Entries must be lower case and in NFC, because they are compared with runs in that form. The two
// lists have no word in common, so a word scores for one language at most.
const QSet<QString>& germanMarkers()
{
    static const QSet<QString> words{"der", "die", "das", "und", "ist", "ich", "nicht", "wir", "ein", "eine",
                                     "mit", "für", "dass", "auf", "im", "zu", "den", "dem", "haben", "werden"};
    return words;
}

const QSet<QString>& englishMarkers()
{
    static const QSet<QString> words{"the", "and", "is", "i", "not", "we", "a", "an", "with", "for",
                                     "that", "on", "in", "to", "have", "will", "this", "you", "are", "be"};
    return words;
}

}  // namespace

QString normalizedWhitespace(const QString& text)
{
    return MeetingText::collapsedWhitespace(text);
}

Date chunkStart(const AudioChunk& chunk)
{
    return Date::fromDateTime(chunk.startTime);
}

// None or a blank hint becomes "auto", and regional forms fold into their language: "de-AT" gives
// "de". Other hints pass through in lower case, so "fr-FR" gives "fr-fr".
QString normalizedLanguageHint(const std::optional<QString>& hint)
{
    const QString lower = hint.value_or(QString()).trimmed().toLower();
    if (lower.isEmpty())
        return QStringLiteral("auto");
    if (lower.startsWith(QLatin1String("de")) || lower == QLatin1String("german") || lower == QLatin1String("deutsch"))
        return QStringLiteral("de");
    if (lower.startsWith(QLatin1String("en")) || lower == QLatin1String("english"))
        return QStringLiteral("en");
    return lower;
}

// Counts marker words and returns none rather than guess: for fewer than 18 graphemes, fewer than
// 4 words, or an unclear score. "We have to ship the app" scores 4 English and 0 German markers
// and gives "en".
std::optional<QString> detectedLanguageHint(const QString& text)
{
    const QString lower = normalizedWhitespace(text).toLower();
    if (MeetingText::graphemeCount(lower) < 18)
        return std::nullopt;
    const QStringList words = letterRuns(lower);
    if (words.size() < 4)
        return std::nullopt;
    int german = 0;
    int english = 0;
    for (const QString& word : words) {
        german += germanMarkers().contains(word) ? 1 : 0;
        english += englishMarkers().contains(word) ? 1 : 0;
    }
    // NFC lets the four single-character tests also find an umlaut written as a letter plus a
    // combining mark.
    const QString nfc = lower.normalized(QString::NormalizationForm_C);
    const bool germanLetters = nfc.contains(QChar(0x00E4)) || nfc.contains(QChar(0x00F6)) || nfc.contains(QChar(0x00FC))
                               || nfc.contains(QChar(0x00DF));
    // German letters decide a tie or an English lead once two German markers are present; without
    // them two against two gives no language.
    if (german >= 2 && (german > english || germanLetters))
        return QStringLiteral("de");
    if (german == 1 && germanLetters)
        return QStringLiteral("de");
    if (english >= 2 && english > german)
        return QStringLiteral("en");
    return std::nullopt;
}

// Normalises the hint itself, so callers may pass a raw one. Every language other than German and
// English gets the general line, the same as "auto".
QString editorSystemPrompt(const QString& languageHint)
{
    const QString instruction = QStringLiteral(
        "Du bist ein Editor. Entferne alle Füllwörter, Stotterer und Selbstkorrekturen des Sprechers. Verbessere die Grammatik und "
        "teile unübersichtliche Schachtelsätze in klare und kurze Sätze auf. Behalte die ursprüngliche Bedeutung exakt bei.");
    const QString hint = normalizedLanguageHint(languageHint);
    QString line;
    if (hint == QLatin1String("de"))
        line = QStringLiteral("Die Eingabe ist Deutsch. Antworte ausschließlich auf Deutsch. Nicht übersetzen. Keine englischen Begriffe "
                              "einfügen, außer sie wurden genau so gesagt.");
    else if (hint == QLatin1String("en"))
        line = QStringLiteral("The input is English. Reply only in English. Do not translate.");
    else
        line = QStringLiteral("Behalte immer die gesprochene Eingabesprache bei. Nicht übersetzen. Wenn die Eingabe Deutsch ist, bleibt "
                              "die Ausgabe Deutsch.");
    return instruction + QLatin1Char('\n') + line;
}

QString editorSystemPrompt()
{
    static const QString prompt = editorSystemPrompt(QStringLiteral("auto"));
    return prompt;
}

// Only a cleaned text positively detected as the other language fails; one too short or unclear to
// detect passes. German is tested first, so a source detected as German outweighs an "en" hint.
bool cleanedTextPreservesLanguage(const QString& source, const QString& cleaned, const QString& languageHint)
{
    const QString hint = normalizedLanguageHint(languageHint);
    const auto sourceLanguage = detectedLanguageHint(source);
    const auto cleanedLanguage = detectedLanguageHint(cleaned);
    if (hint == QLatin1String("de") || sourceLanguage == QStringLiteral("de"))
        return cleanedLanguage != QStringLiteral("en");
    if (hint == QLatin1String("en") || sourceLanguage == QStringLiteral("en"))
        return cleanedLanguage != QStringLiteral("de");
    return true;
}

// The times count from startTime, not from the chunk or the epoch: four words over 2 s get 0.5 s
// each, the last from 1.5 to 2.0.
QList<TranscriptionWordTiming> estimatedWordTimings(const QString& text, Date startTime, Date endTime)
{
    const QStringList words = normalizedWhitespace(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<TranscriptionWordTiming> out;
    if (words.isEmpty())
        return out;
    const double span = endTime.secondsSince(startTime);
    const double step = std::max(span, kMinimumEstimationSpan) / static_cast<double>(words.size());
    for (qsizetype i = 0; i < words.size(); ++i)
        out.append({words[i], step * double(i), step * double(i) + step, std::nullopt, true});
    return out;
}

// Moves times counted from the chunk's start to Unix seconds, the scale wordTimings expects, so
// that they can be compared with any block's start and end.
QList<TranscriptionWordTiming> absoluteWordTimings(const std::optional<QList<TranscriptionWordTiming>>& timings, const AudioChunk& chunk)
{
    QList<TranscriptionWordTiming> out;
    if (!timings)
        return out;
    const double base = chunkStart(chunk).unixSeconds();
    for (TranscriptionWordTiming timing : *timings) {
        timing.startTime += base;
        timing.endTime += base;
        out.append(timing);
    }
    return out;
}

QList<TranscriptionWordTiming> wordTimings(const QList<TranscriptionWordTiming>& absolute, Date startTime, Date endTime,
                                           const QString& fallbackText)
{
    const double s = startTime.unixSeconds();
    const double e = endTime.unixSeconds();
    QList<TranscriptionWordTiming> out;
    for (TranscriptionWordTiming timing : absolute) {
        // A word that crosses the edge between two blocks is kept in both.
        if (timing.endTime < s - kOverlapTolerance || timing.startTime > e + kOverlapTolerance)
            continue;
        // Times become relative to the block, and what lies before it is cut off: in a block
        // starting at 100, a word from 99.8 to 100.3 becomes 0 to 0.3. The end is not limited, so
        // a last word may reach past the block.
        timing.startTime = std::max(timing.startTime - s, 0.0);
        timing.endTime = std::max(timing.endTime - s, 0.0);
        out.append(timing);
    }
    if (!out.isEmpty())
        return out;
    return estimatedWordTimings(fallbackText, startTime, endTime);
}

// A fragment ends at a terminator or on reaching maxCharacters, even inside a word. The length is
// measured on the collapsed text, so leading and trailing spaces do not count.
QStringList sentenceFragments(const QString& text, int maxCharacters)
{
    QStringList out;
    QString buffer;
    for (const QString& grapheme : blockGraphemes(text)) {
        buffer.append(grapheme);
        const QString normalized = normalizedWhitespace(buffer);
        if (isSentenceTerminator(grapheme) || MeetingText::graphemeCount(normalized) >= maxCharacters) {
            if (!normalized.isEmpty())
                out.append(normalized);
            buffer.clear();
        }
    }
    const QString rest = normalizedWhitespace(buffer);
    if (!rest.isEmpty())
        out.append(rest);
    return out;
}

QList<MeetingTranscriptSemanticBlock> splitTextIntoSemanticBlocks(const QString& text, Date startTime, Date endTime, qint64 chunkIndex,
                                                                  std::optional<float> confidence, int maxCharacters)
{
    const QString normalized = normalizedWhitespace(text);
    if (normalized.isEmpty())
        return {};
    const QStringList fragments = sentenceFragments(normalized, maxCharacters);
    // A single fragment keeps the whole time range instead of a computed share.
    if (fragments.size() < 2)
        return {{normalized, startTime, endTime, chunkIndex, confidence, estimatedWordTimings(normalized, startTime, endTime)}};
    const double total = std::max<double>(double(MeetingText::graphemeCount(normalized)), 1.0);
    const double span = endTime.secondsSince(startTime);
    Date cursor = startTime;
    QList<MeetingTranscriptSemanticBlock> blocks;
    for (const QString& fragment : fragments) {
        // Time is shared out by length: 9 of 40 graphemes over 10 s give 2.25 s. Spaces between
        // fragments count in the total but in no fragment, so the last block can end slightly
        // before endTime.
        const double interval = std::max(double(MeetingText::graphemeCount(fragment)) / total * span, kMinimumBlockInterval);
        const Date tentativeEnd = cursor.addingSeconds(interval);
        const Date blockEnd = std::min(endTime, tentativeEnd);
        // Short fragments late in a chunk would start after its end; they start no later than
        // they end, so a block's duration is never negative.
        const Date blockStart = std::min(cursor, blockEnd);
        blocks.append({fragment, blockStart, blockEnd, chunkIndex, confidence, estimatedWordTimings(fragment, blockStart, blockEnd)});
        // The cursor follows the unlimited end. In a 0.5 s chunk, three equally short fragments
        // give 0 to 0.25, 0.25 to 0.5 and an empty block at 0.5.
        cursor = tentativeEnd;
    }
    return blocks;
}

// Joins consecutive segments until one ends a sentence or the text reaches maxCharacters. Segments
// are never cut, so a block can be longer than that. Word times must already be in Unix seconds.
QList<MeetingTranscriptSemanticBlock> semanticBlocks(const QList<TranscriptionSegment>& segments, const AudioChunk& chunk,
                                                     const QList<TranscriptionWordTiming>& absolute, int maxCharacters)
{
    const Date base = chunkStart(chunk);
    QList<MeetingTranscriptSemanticBlock> blocks;
    QString pending;
    std::optional<Date> blockStart;
    std::optional<Date> blockEnd;
    QList<float> confidences;
    // Closes the pending block and resets all four variables, so the next segment opens a new one.
    // With nothing pending it adds no block. The confidence is the mean of the segments that have
    // one: 0.9, none and 0.7 give 0.8.
    const auto flush = [&] {
        const QString text = normalizedWhitespace(pending);
        if (!text.isEmpty() && blockStart && blockEnd) {
            std::optional<float> confidence;
            if (!confidences.isEmpty()) {
                float sum = 0;
                for (const float value : confidences)
                    sum += value;
                confidence = sum / float(confidences.size());
            }
            // Provider times are not validated: a segment ending before the block began would
            // give a block that ends before it starts.
            const Date end = std::max(*blockEnd, *blockStart);
            blocks.append({text, *blockStart, end, chunk.index, confidence, wordTimings(absolute, *blockStart, end, text)});
        }
        pending.clear();
        confidences.clear();
        blockStart.reset();
        blockEnd.reset();
    };
    for (const TranscriptionSegment& segment : segments) {
        const QString text = normalizedWhitespace(segment.text);
        if (text.isEmpty())
            continue;
        if (!blockStart)
            blockStart = base.addingSeconds(segment.startTime);
        blockEnd = base.addingSeconds(segment.endTime);
        pending = pending.isEmpty() ? text : pending + QLatin1Char(' ') + text;
        if (segment.confidence)
            confidences.append(float(*segment.confidence));
        if (MeetingText::graphemeCount(pending) < maxCharacters && !endsWithTerminator(text))
            continue;
        flush();
    }
    // Keeps trailing text that neither ended a sentence nor reached the limit.
    flush();
    return blocks;
}

QList<MeetingTranscriptSemanticBlock> semanticBlocks(const STTTranscriptionResult& result, const AudioChunk& chunk, int maxCharacters)
{
    const QList<TranscriptionWordTiming> absolute = absoluteWordTimings(result.wordTimings, chunk);
    if (result.segments && !result.segments->isEmpty())
        return semanticBlocks(*result.segments, chunk, absolute, maxCharacters);
    const Date start = chunkStart(chunk);
    const std::optional<float> confidence = result.confidence ? std::optional<float>(float(*result.confidence)) : std::nullopt;
    QList<MeetingTranscriptSemanticBlock> blocks =
        splitTextIntoSemanticBlocks(result.text, start, start.addingSeconds(chunk.duration), chunk.index, confidence, maxCharacters);
    // The blocks already carry estimates, which recognised words replace here; a block that none
    // of them overlaps gets the same estimate again.
    if (!absolute.isEmpty()) {
        for (MeetingTranscriptSemanticBlock& block : blocks)
            block.wordTimings = wordTimings(absolute, block.startTime, block.endTime, block.text);
    }
    return blocks;
}

}  // namespace ploxen::MeetingTranscriptPostProcessing
