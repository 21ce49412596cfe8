/*
 * Checks how many characters to delete in order to take back the last inserted text, or its last
 * words or sentence. A test records an insertion and asks for counts; noteErased then reports what
 * was deleted and shortens the remembered text. Asking changes nothing, so several counts can be
 * taken from one recording. The counts are in visible characters and stay within the insertion, so
 * that text the user had before it is not touched.
 */
#include "delivery/LastInsertionTracker.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

struct LastInsertionCountCase {
    const char* name;
    QString text;
    int insertion;
    int word;
    int sentence;
};

TEST(LastInsertionTracker, CountsPerCommand)
{
    // The last word takes a blank after it and one before it: 1 + 5 + 1 = 7 in the first row, but
    // 6 in the second, where one of the two spaces stays. The last sentence takes no blanks around
    // it, and an unfinished tail counts with the sentence before it: "Two. Three" is 10. A
    // question mark ends a sentence at once, which leaves the exclamation mark as a sentence of 1.
    // The thumb with its skin tone is one character.
    const LastInsertionCountCase cases[] = {
        {"two words, one space between and after", QStringLiteral("hello world "), 12, 7, 12},
        {"two spaces between, none after", QStringLiteral("hello  world"), 12, 6, 12},
        {"one word", QStringLiteral("hello"), 5, 5, 5},
        {"spaces only", QStringLiteral("   "), 3, 3, 0},
        {"two sentences", QStringLiteral("One. Two."), 9, 5, 4},
        {"two sentences and a trailing space", QStringLiteral("One. Two. "), 10, 6, 4},
        {"one sentence of 18", QStringLiteral("This is one thing."), 18, 7, 18},
        {"unterminated tail", QStringLiteral("One. Two. Three"), 15, 6, 10},
        {"question then exclamation", QStringLiteral("Really?!"), 8, 8, 1},
        {"grapheme clusters", QStringLiteral("ok 👍🏽"), 4, 2, 4},
        {"a newline counts as white space", QStringLiteral("line\nnext"), 9, 5, 9},
    };
    for (const auto& c : cases) {
        LastInsertionTracker tracker;
        tracker.recordInsertion(c.text);
        EXPECT_EQ(tracker.deletionCountForLastInsertion(), c.insertion) << c.name;
        EXPECT_EQ(tracker.deletionCountForLastWord(), c.word) << c.name;
        EXPECT_EQ(tracker.deletionCountForLastSentence(), c.sentence) << c.name;
    }
}

// Deleting the last sentence leaves the text before it as it ended, with no blank after it; the
// blanks are counted inside the insertion only.
TEST(LastInsertionTracker, ErasingTheLastSentenceTakesTheBlanksAroundIt)
{
    // The first row is 4 for the sentence and 1 for the blank before it; a blank after it or a
    // second one before it makes 6. With an unfinished tail it is 10 + 1 = 11. Text without any
    // sentence end goes as a whole.
    const struct {
        const char* text;
        int count;
    } cases[] = {
        {"One. Two.", 5},
        {"One. Two. ", 6},
        {"One.  Two!", 6},
        {"We met at the station. Then we walked home together.", 30},
        {"One. Two. Three", 11},
        {"One.\nTwo.", 5},
        {"This is one thing.", 18},
        {" Two.", 5},
        {"hello world ", 12},
        {"", 0},
    };
    for (const auto& c : cases) {
        LastInsertionTracker tracker;
        tracker.recordInsertion(QString::fromUtf8(c.text));
        EXPECT_EQ(tracker.deletionCountForErasingLastSentence(), c.count) << c.text;
    }
}

// Several words at once erase what as many single-word commands would, and never more than the
// insertion: the user's text before it stays.
TEST(LastInsertionTracker, SeveralWordsCountAsTheSameNumberOfLastWords)
{
    // One blank goes with each word: in the third row 1 + 5 and then 1 + 3 make 10, and a blank
    // stays behind the first word. Asking for five words where there are two stops at the 7
    // characters of the insertion.
    const struct {
        const char* text;
        int words;
        int count;
    } cases[] = {
        {"We met at the station. Then we walked home", 3, 15},
        {"We met at the station. Then we walked home ", 2, 13},
        {"one  two three", 2, 10},
        {"one two", 5, 7},
        {"ok 👍🏽 fine", 2, 7},
        {"   ", 2, 3},
    };
    for (const auto& c : cases) {
        LastInsertionTracker tracker;
        tracker.recordInsertion(QString::fromUtf8(c.text));
        // Asked before the loop, because noteErased shortens the text the count is taken from.
        EXPECT_EQ(tracker.deletionCountForLastWords(c.words), c.count) << c.text << " / " << c.words;
        int repeated = 0;
        for (int i = 0; i < c.words; ++i) {
            const int one = tracker.deletionCountForLastWord();
            repeated += one;
            tracker.noteErased(one);
        }
        EXPECT_EQ(repeated, c.count) << c.text;
    }
}

TEST(LastInsertionTracker, NothingRecordedGivesNothingAndEmptyTextChangesNothing)
{
    LastInsertionTracker tracker;
    EXPECT_EQ(tracker.deletionCountForLastInsertion(), 0);
    EXPECT_EQ(tracker.deletionCountForLastWord(), 0);
    EXPECT_EQ(tracker.deletionCountForLastWords(3), 0);
    EXPECT_EQ(tracker.deletionCountForLastSentence(), 0);
    // An empty insertion is not recorded, so it neither creates a last text nor replaces the one
    // there is.
    tracker.recordInsertion(QString());
    EXPECT_EQ(tracker.lastText(), std::nullopt);
    tracker.recordInsertion(QStringLiteral("kept"));
    tracker.recordInsertion(QString());
    EXPECT_EQ(tracker.lastText(), QStringLiteral("kept"));
}

TEST(LastInsertionTracker, CountsAreCapped)
{
    LastInsertionTracker tracker;
    // Longer than the limit, so the count has to be the limit and not the length.
    tracker.recordInsertion(QString(5000, QLatin1Char('a')));
    EXPECT_EQ(tracker.deletionCountForLastInsertion(), LastInsertionTracker::maxDeletableCharacters);
}

TEST(LastInsertionTracker, WhatWasErasedIsNeverErasedAgain)
{
    VirtualClock clock;
    LastInsertionTracker tracker(clock);
    const RunningApplicationInfo editor{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 77};
    tracker.recordInsertion(QStringLiteral("Hello there. See you soon."), editor);
    EXPECT_EQ(tracker.lastApplication(), editor);
    // Exact equality holds because nothing moves the virtual clock between the two readings.
    EXPECT_EQ(tracker.lastUpdatedAt(), clock.wallNow());

    // "Delete the last word" twice removes two words, each once.
    tracker.noteErased(tracker.deletionCountForLastWord());
    // The last word is 5 characters with its full stop, and its blank is 1, so 26 - 6 = 20 remain;
    // the next step takes 3 + 1 and leaves 16.
    EXPECT_EQ(tracker.lastText(), QStringLiteral("Hello there. See you"));
    tracker.noteErased(tracker.deletionCountForLastWord());
    EXPECT_EQ(tracker.lastText(), QStringLiteral("Hello there. See"));

    // "Delete that" takes the rest of the insertion, and a repeat has nothing left to take: the
    // user's own text before it is safe.
    tracker.noteErased(tracker.deletionCountForLastInsertion());
    EXPECT_EQ(tracker.deletionCountForLastInsertion(), 0);
    // With nothing left of the insertion, its application is forgotten as well.
    EXPECT_EQ(tracker.lastApplication(), std::nullopt);
}

}  // namespace
}  // namespace ploxen
