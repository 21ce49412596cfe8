/*
 * Checks the patches that turn one streamed preview text into the next, and the text rules of the
 * presentation coordinator that surround them. A patch keeps a shared start, deletes the rest of
 * the old text and types the rest of the new one; the coordinator then decides whether such a
 * patch is small and anchored enough to be typed. The other tests cover the overlap between two
 * texts, the language hint, and the removal of provider status lines from a preview. Lengths are
 * counted in user-perceived characters, so most tables have rows with combining accents or
 * symbols.
 */
#include "dictation/completion/StreamingPreviewPatchCalculator.h"

#include "dictation/completion/DictationPresentationCoordinator.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

using Patch = StreamingPreviewPatchCalculator::Patch;

// Patch fields are, in order, deletions, typed text, kept characters, old length and new length.
// "Meeting at noon" to "Meeting at nine" shares the 12 characters "Meeting at n", deletes the 3 of
// "oon" and types "ine", so both lengths are 12 + 3 = 15.
TEST(StreamingPreviewPatchCalculator, PatchKeepsTheSharedStartDeletesAndTypesTheRest)
{
    struct Case {
        const char* from;
        const char* to;
        std::optional<Patch> expected;
    };
    // Both texts are trimmed before they are compared: " same " and "same\n" differ only in outer
    // whitespace and give no patch, and a new text of two spaces counts as empty, so all 11
    // characters go.
    const Case cases[] = {
        {"", "", std::nullopt},
        {" same ", "same\n", std::nullopt},
        {"", " Hello world ", Patch{0, QStringLiteral("Hello world"), 0, 0, 11}},
        {"Hello world", "  ", Patch{11, QString(), 0, 11, 0}},
        {"Meeting at noon", "Meeting at nine", Patch{3, QStringLiteral("ine"), 12, 15, 15}},
        {"abc", "abcdef", Patch{0, QStringLiteral("def"), 3, 3, 6}},
        // Counts are of user-perceived characters: "é" written as e + combining accent is one,
        // and so is a flag emoji; the shared start never splits one.
        {"cafe\u0301 ok", "cafe\u0301 \U0001F1E9\U0001F1EA", Patch{2, QStringLiteral("\U0001F1E9\U0001F1EA"), 5, 7, 6}},
        {"cafe", "cafe\u0301", Patch{1, QStringLiteral("e\u0301"), 3, 4, 4}},
    };
    for (const Case& c : cases) {
        const auto patch = StreamingPreviewPatchCalculator::patch(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        EXPECT_EQ(patch, c.expected) << c.from << " -> " << c.to;
        // The round trip ties the two functions together: applying the patch to the old text must
        // give the trimmed new text. It catches counts that look right but are in another unit
        // than the one applied() uses.
        if (patch) {
            EXPECT_EQ(StreamingPreviewPatchCalculator::applied(QString::fromUtf8(c.from), *patch),
                      QString::fromUtf8(c.to).trimmed());
        }
    }
}

TEST(StreamingPreviewPatchCalculator, OnlyAPatchThatDeletesEverythingWithNothingKeptChangesTheWholeText)
{
    EXPECT_TRUE((Patch{11, QString(), 0, 11, 0}).changesEntirePreviousText());
    EXPECT_TRUE((Patch{5, QStringLiteral("x"), 0, 5, 1}).changesEntirePreviousText());
    EXPECT_FALSE((Patch{4, QStringLiteral("x"), 1, 5, 2}).changesEntirePreviousText());
    EXPECT_FALSE((Patch{0, QStringLiteral("x"), 0, 0, 1}).changesEntirePreviousText());
}

TEST(StreamingPreviewPatchCalculator, AcceptablePatchesAreBoundedAndKeepAnAnchor)
{
    // Derives both lengths from the parts so that a row can't contradict itself: patch(40, 8, 1)
    // has an old length of 48 and a new length of 9.
    auto patch = [](int deletions, int kept, int inserted) {
        return Patch{deletions, QString(inserted, QLatin1Char('x')), kept, kept + deletions, kept + inserted};
    };
    struct Case {
        Patch patch;
        bool acceptable;
    };
    // The rows sit on both sides of the limits. 220 deleted or typed characters pass and 221 fail;
    // 40 deletions pass with 8 kept characters and fail with 5; with 20 deletions and 5 kept,
    // typing 80 passes and 90 fails, while 9 kept characters allow 150.
    const Case cases[] = {
        {patch(0, 10, 0), false},   // changes nothing
        {patch(221, 50, 1), false}, // deletes too much
        {patch(10, 0, 5), false},   // replaces the whole text
        {patch(5, 10, 221), false}, // types too much
        {patch(40, 5, 1), false},   // a long deletion with a short anchor
        {patch(40, 8, 1), true},
        {patch(20, 5, 90), false},  // a small tail, short anchor, long insertion
        {patch(20, 5, 80), true},
        {patch(20, 9, 150), true},
        {patch(20, 2, 1), false},   // anchor under 3
        {patch(0, 3, 10), true},
        {patch(220, 8, 220), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DictationPresentationCoordinator::isAcceptablePatch(c.patch), c.acceptable)
            << "delete=" << c.patch.deleteCharacterCount << " kept=" << c.patch.preservedPrefixCharacterCount
            << " insert=" << c.patch.insertionText.size();
    }
    // Patching to an empty text would clear the target: never typed.
    const auto toEmpty = StreamingPreviewPatchCalculator::patch(QStringLiteral("Hello"), QString());
    ASSERT_TRUE(toEmpty);
    EXPECT_FALSE(DictationPresentationCoordinator::isAcceptablePatch(*toEmpty));
}

// The result is a count of characters, not of code units. "three four" gives 10, and an "e" with
// its combining accent gives 1. Since a plain "e" is another character than the accented one, the
// last row gives 0.
TEST(DictationPresentationText, OverlapIsTheLongestSuffixThatStartsTheNextText)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"one two three four", "three four five", 10},
        {"abc", "xyz", 0},
        {"", "abc", 0},
        {"abcab", "abcabd", 5},
        {"aaaa", "aa", 2},
        {"xaab", "aab", 3},
        {"abe\u0301", "e\u0301z", 1},
        {"abe\u0301", "ez", 0},  // never half a character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DictationPresentationCoordinator::longestSuffixPrefixOverlap(QString::fromUtf8(c.a),
                                                                               QString::fromUtf8(c.b)),
                  c.expected)
            << c.a << " / " << c.b;
    }
    // Repetitive speech of a long dictation stays linear.
    const QString longA = QString(20000, QLatin1Char('a'));
    // The second text has the same length but ends in "b", so the full 20000 characters can't
    // match and the answer is the 19999 letters before it.
    const QString longB = QString(19999, QLatin1Char('a')) + QLatin1Char('b');
    EXPECT_EQ(DictationPresentationCoordinator::longestSuffixPrefixOverlap(longA, longB), 19999);
}

// Only the language part of a hint counts, in any case and with quotes, an underscore region or a
// full stop around it. A language other than German or English, or a blank hint, falls back to
// "auto".
TEST(DictationPresentationText, StreamingLanguageHintsSanitiseToDeEnOrAuto)
{
    const std::pair<const char*, const char*> cases[] = {
        {"de-DE", "de"}, {"EN", "en"}, {"fr", "auto"}, {"", "auto"}, {"   ", "auto"},
        {"  auto  ", "auto"}, {"\"en_US\".", "en"}, {"Deutsch", "de"},
    };
    for (const auto& [hint, expected] : cases)
        EXPECT_EQ(DictationPresentationCoordinator::sanitizeStreamingLanguage(QString::fromUtf8(hint)),
                  QString::fromUtf8(expected))
            << hint;
}

TEST(DictationPresentationText, SanitisingRemovesStatusPrefixesAndReplacesSpokenPunctuation)
{
    QStringList languages;
    // Stands in for the real punctuation step and records the language it was given. It replaces
    // the space together with the word, so "ship it period" becomes "ship it." with no gap.
    const PunctuationReplacer replacer = [&](const QString& text, const QString& language) {
        languages << language;
        return QString(text).replace(QStringLiteral(" period"), QStringLiteral("."));
    };
    struct Case {
        const char* text;
        const char* expected;
    };
    // A status phrase at the start is removed only when an ellipsis follows, written as three dots
    // or as one character. Without one, "finalizing the report" is kept as speech, but a text that
    // is nothing except a status phrase becomes empty.
    const Case cases[] = {
        {"  Finalizing... ship it period ", "ship it."},
        {"PREPARING LOCAL PARAKEET\u2026 hello", "hello"},
        {"streaming local parakeet...", ""},
        {"Preparing local Parakeet", ""},
        {"finalizing the report period", "finalizing the report."},  // no ellipsis: speech
        {"\n\t ", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DictationPresentationCoordinator::sanitizedStreamingPreviewText(QString::fromUtf8(c.text),
                                                                                   QStringLiteral("de-AT"), replacer),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
    // Guards first() below. The replacer must receive the sanitised "de", not the "de-AT" that was
    // passed in.
    ASSERT_FALSE(languages.isEmpty());
    EXPECT_EQ(languages.first(), QStringLiteral("de"));
    // A replacement that leaves only a status line is not shown either.
    const PunctuationReplacer toStatus = [](const QString&, const QString&) { return QStringLiteral("Finalizing…"); };
    EXPECT_EQ(DictationPresentationCoordinator::sanitizedStreamingPreviewText(QStringLiteral("x"), QStringLiteral("en"),
                                                                              toStatus),
              QString());
}

// The phrase has to make up the whole text. One more letter, as in "parakeets", or more words
// after "finalizing" make it speech, which must not be hidden.
TEST(DictationPresentationText, StatusTextInAnyCaseWithOrWithoutEllipsis)
{
    for (const char* status : {"preparing local parakeet", "Preparing Local Parakeet…", "STREAMING LOCAL PARAKEET...",
                               " finalizing... ", "Finalizing"})
        EXPECT_TRUE(DictationPresentationCoordinator::isProviderStatusText(QString::fromUtf8(status))) << status;
    for (const char* speech : {"finalizing the plan", "preparing local parakeets", "parakeet"})
        EXPECT_FALSE(DictationPresentationCoordinator::isProviderStatusText(QString::fromUtf8(speech))) << speech;
}

}  // namespace
