/*
 * Checks how a chunk's transcription becomes timed blocks of text: language hints and detection,
 * cutting into sentence fragments, word timings given or estimated, and the joining of provider
 * segments. The helpers at the top fix one chunk start, kBlockStart, and blockSpans turns the
 * blocks' absolute times back into seconds from it. The later tests build on the rules of the
 * earlier ones, since semantic blocks come from fragments and carry word timings.
 */
#include "meetings/MeetingTranscriptPostProcessing.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
namespace PP = ploxen::MeetingTranscriptPostProcessing;

namespace {

const Date kBlockStart(790000000);

// The index is 4 and not 0, so a block that failed to take over its chunk's index would be
// noticed. No file is created at the path.
AudioChunk postProcessingChunk(double duration = 30, qint64 index = 4)
{
    return AudioChunk{QStringLiteral("/tmp/chunk.wav"), index, kBlockStart.toDateTime(), duration};
}

// Gives start and end in seconds after kBlockStart, so expected spans can be written as small
// numbers. The blocks must have been built from that same start.
QList<std::pair<double, double>> blockSpans(const QList<MeetingTranscriptSemanticBlock>& blocks)
{
    QList<std::pair<double, double>> out;
    for (const auto& block : blocks)
        out.append({block.startTime.secondsSince(kBlockStart), block.endTime.secondsSince(kBlockStart)});
    return out;
}

}  // namespace

TEST(MeetingTranscriptPostProcessing, LanguageHintsAndDetection)
{
    // Case, outer blanks and a region after a hyphen or underscore do not matter. A missing or
    // blank hint becomes "auto", but an unknown name such as "dutch" passes through instead of
    // being dropped.
    const std::pair<std::optional<QString>, const char*> hints[] = {
        {std::nullopt, "auto"}, {QStringLiteral("  "), "auto"}, {QStringLiteral("Deutsch"), "de"}, {QStringLiteral("GERMAN"), "de"},
        {QStringLiteral("de-AT"), "de"}, {QStringLiteral("English"), "en"}, {QStringLiteral("en_US"), "en"},
        {QStringLiteral(" Fr "), "fr"}, {QStringLiteral("dutch"), "dutch"}};
    for (const auto& [hint, expected] : hints)
        EXPECT_EQ(PP::normalizedLanguageHint(hint), QLatin1String(expected)) << hint.value_or(QStringLiteral("<none>")).toStdString();

    // Detection gives no answer when the evidence is thin or tied. The English sample has five
    // words and 19 characters, which is enough, while five words in 17 characters are not.
    const std::pair<const char*, std::optional<QString>> texts[] = {
        {"wir treffen uns morgen früh", QStringLiteral("de")},
        {"wir treffen uns morgen fru\u0308h", QStringLiteral("de")},  // decomposed umlaut
        {"the cat and the dog", QStringLiteral("en")},
        {"der die the and hallo", std::nullopt},  // two votes each, no German letters
        {"the cat sleeps", std::nullopt},        // three words
        {"und und und und x", std::nullopt},     // 17 characters
    };
    for (const auto& [text, expected] : texts)
        EXPECT_EQ(PP::detectedLanguageHint(QString::fromUtf8(text)), expected) << text;

    const QString german = QStringLiteral("wir haben das gestern nicht besprochen");
    const QString english = QStringLiteral("we did not discuss that with the team");
    // With "auto" the two texts are compared by their detected languages, and German against
    // English is refused.
    EXPECT_FALSE(PP::cleanedTextPreservesLanguage(german, english, QStringLiteral("auto")));
    // "ok" is too short for detection, so nothing speaks against it and the clean-up is accepted.
    EXPECT_TRUE(PP::cleanedTextPreservesLanguage(german, QStringLiteral("ok"), QStringLiteral("auto")));
    // Now the original is the undetectable one, and the hint takes its place: "en" refuses a
    // German result, while "fr" lets it pass.
    EXPECT_FALSE(PP::cleanedTextPreservesLanguage(QStringLiteral("ok"), german, QStringLiteral("en")));
    EXPECT_TRUE(PP::cleanedTextPreservesLanguage(QStringLiteral("ok"), german, QStringLiteral("fr")));

    // The region is dropped here too, so "de-CH" selects the German prompt. French gets the same
    // prompt as no hint at all.
    EXPECT_TRUE(PP::editorSystemPrompt(QStringLiteral("de-CH")).endsWith(QStringLiteral("außer sie wurden genau so gesagt.")));
    EXPECT_EQ(PP::editorSystemPrompt(), PP::editorSystemPrompt(QStringLiteral("fr")));
    EXPECT_EQ(PP::editorSystemPrompt().count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(PP::editorSystemPrompt().endsWith(QStringLiteral("bleibt die Ausgabe Deutsch.")));
}

TEST(MeetingTranscriptPostProcessing, FragmentsAndWordTimings)
{
    // Each terminator ends a fragment, whatever stands around it: an ellipsis leaves two lone
    // dots, and 3.5 is split after its point. Code that uses the fragments has to cope with such
    // tiny pieces.
    EXPECT_EQ(PP::sentenceFragments(QStringLiteral("Hallo. Wie geht's?"), 460), (QStringList{"Hallo.", "Wie geht's?"}));
    EXPECT_EQ(PP::sentenceFragments(QStringLiteral("Wait..."), 460), (QStringList{"Wait.", ".", "."}));
    EXPECT_EQ(PP::sentenceFragments(QStringLiteral("It costs 3.5 euros."), 460), (QStringList{"It costs 3.", "5 euros."}));
    // Text without a terminator is cut at the limit: 1000 characters give 460, 460 and the
    // remaining 80.
    QList<qsizetype> sizes;
    for (const QString& piece : PP::sentenceFragments(QString(1000, QLatin1Char('x')), 460))
        sizes << piece.size();
    EXPECT_EQ(sizes, (QList<qsizetype>{460, 460, 80}));

    // Any run of white space separates words, so there are four. They share the 2 s equally, 0.5 s
    // each, and the last runs from 1.5 to 2.0.
    const auto estimated = PP::estimatedWordTimings(QStringLiteral(" a  b c\nd "), kBlockStart, kBlockStart.addingSeconds(2));
    ASSERT_EQ(estimated.size(), 4);
    EXPECT_EQ(estimated[3], (TranscriptionWordTiming{QStringLiteral("d"), 1.5, 2.0, std::nullopt, true}));
    // An empty span is treated as 0.25 s, so each of four words still gets 0.0625 s.
    EXPECT_DOUBLE_EQ(PP::estimatedWordTimings(QStringLiteral("a b c d"), kBlockStart, kBlockStart).at(0).endTime, 0.0625);
    EXPECT_TRUE(PP::estimatedWordTimings(QStringLiteral("  "), kBlockStart, kBlockStart).isEmpty());

    // These word times are absolute, and the results count from the block's start. "early" ends
    // half a millisecond before the block at 10 s; it is still kept, with both ends held at 0.
    // "straddle" crosses the border at 12 s and appears in the blocks on both sides.
    const double base = kBlockStart.unixSeconds();
    const QList<TranscriptionWordTiming> absolute{{QStringLiteral("early"), base + 9, base + 9.9995, 0.5, false},
                                                  {QStringLiteral("straddle"), base + 11.5, base + 12.5, std::nullopt, false}};
    const auto first = PP::wordTimings(absolute, kBlockStart.addingSeconds(10), kBlockStart.addingSeconds(12), QStringLiteral("fallback"));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].startTime, 0);
    EXPECT_EQ(first[0].endTime, 0);
    EXPECT_EQ(PP::wordTimings(absolute, kBlockStart.addingSeconds(12), kBlockStart.addingSeconds(14), QStringLiteral("x")).at(0).word,
              QStringLiteral("straddle"));
    // No word falls into this block, so the timing is estimated from the fallback text and marked
    // as such.
    EXPECT_TRUE(PP::wordTimings(absolute, kBlockStart.addingSeconds(20), kBlockStart.addingSeconds(21), QStringLiteral("x")).at(0).isEstimated);
}

TEST(MeetingTranscriptPostProcessing, TextBlocksShareTheChunkAndNeverEndBeforeTheyStart)
{
    // Each sentence gets 4 s, and the last 2 s of the chunk stay uncovered; the blocks are not
    // stretched to fill it.
    const auto two = PP::splitTextIntoSemanticBlocks(QStringLiteral("A. B."), kBlockStart, kBlockStart.addingSeconds(10), 1, 0.5f);
    EXPECT_EQ(blockSpans(two), (QList<std::pair<double, double>>{{0, 4}, {4, 8}}));
    EXPECT_EQ(two[1].text, QStringLiteral("B."));

    // Six one-character fragments of 0.25 s in a one-second chunk: the late ones are held at the
    // chunk's end instead of starting after it.
    const auto marks = PP::splitTextIntoSemanticBlocks(QStringLiteral("?!?!?!"), kBlockStart, kBlockStart.addingSeconds(1), 1, std::nullopt);
    // Four fragments of 0.25 s use up the second, so the fifth and sixth have no length and sit at
    // its end.
    EXPECT_EQ(blockSpans(marks), (QList<std::pair<double, double>>{{0, 0.25}, {0.25, 0.5}, {0.5, 0.75}, {0.75, 1}, {1, 1}, {1, 1}}));
    for (const auto& block : marks)
        EXPECT_LE(block.startTime, block.endTime);

    // A single fragment takes the whole chunk, however few words it has.
    const auto whole = PP::splitTextIntoSemanticBlocks(QStringLiteral("no terminator here"), kBlockStart, kBlockStart.addingSeconds(30), 1, std::nullopt);
    EXPECT_EQ(blockSpans(whole), (QList<std::pair<double, double>>{{0, 30}}));
}

TEST(MeetingTranscriptPostProcessing, ProviderSegmentsAreJoinedIntoSentences)
{
    // Segments are joined until one ends a sentence: "How are" and "you?" become one block from
    // 1.5 to 3 s. The blank segment adds neither text nor confidence, and the one ending before
    // its start is held at 9 s.
    STTTranscriptionResult result;
    result.text = QStringLiteral("ignored when segments exist");
    result.segments = QList<TranscriptionSegment>{{QStringLiteral("Hello there."), 0, 1.5, 0.5},
                                                  {QStringLiteral("  "), 1.5, 1.6, 0.1},
                                                  {QStringLiteral("How are"), 1.5, 2.5, std::nullopt},
                                                  {QStringLiteral("you?"), 2.5, 3, 1.0},
                                                  {QStringLiteral("Backwards."), 9, 8, std::nullopt}};
    const auto blocks = PP::semanticBlocks(result, postProcessingChunk());
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].text, QStringLiteral("Hello there."));
    EXPECT_EQ(blocks[1].text, QStringLiteral("How are you?"));
    EXPECT_EQ(blockSpans(blocks), (QList<std::pair<double, double>>{{0, 1.5}, {1.5, 3}, {9, 9}}));
    EXPECT_EQ(blocks[0].confidence, 0.5f);
    EXPECT_EQ(blocks[1].confidence, 1.0f);
    EXPECT_EQ(blocks[2].confidence, std::nullopt);
    EXPECT_EQ(blocks[1].chunkIndex, 4);

    // The mean counts only segments that have a confidence: (0.5 + 1.0) / 2 = 0.75. Counting the
    // missing one as zero would give 0.5.
    result.segments = QList<TranscriptionSegment>{{QStringLiteral("A b"), 0, 1, 0.5}, {QStringLiteral("c"), 1, 2, std::nullopt}, {QStringLiteral("d."), 2, 3, 1.0}};
    const auto averaged = PP::semanticBlocks(result, postProcessingChunk());
    ASSERT_EQ(averaged.size(), 1);
    EXPECT_EQ(averaged[0].confidence, 0.75f);

    // No segments: the text path, with the provider's words made block-relative.
    STTTranscriptionResult plain;
    plain.text = QStringLiteral("One. Two.");
    // A list that is present but empty counts as no segments.
    plain.segments = QList<TranscriptionSegment>{};
    plain.wordTimings = QList<TranscriptionWordTiming>{{QStringLiteral("One."), 1, 2, std::nullopt, false}};
    const auto textBlocks = PP::semanticBlocks(plain, postProcessingChunk(10));
    ASSERT_EQ(textBlocks.size(), 2);
    // The first block starts with the chunk, so its word keeps the times 1 and 2. The second has
    // no provider word and falls back to an estimate.
    EXPECT_EQ(textBlocks[0].wordTimings.at(0), (TranscriptionWordTiming{QStringLiteral("One."), 1, 2, std::nullopt, false}));
    EXPECT_TRUE(textBlocks[1].wordTimings.at(0).isEstimated);
}
