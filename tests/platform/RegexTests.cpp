#include "platform/Regex.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace ploxen;

namespace {

struct ReplaceCase {
    const char* name;
    const char* pattern;
    const char* text;
    const char* replacement;
    const char* expected;
};

// What ctest lists after the test name is the printed case: its name.
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class RegexReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(RegexReplace, FollowsIcuTemplateSyntax)
{
    const ReplaceCase& c = GetParam();
    const Regex regex(QString::fromUtf8(c.pattern));
    ASSERT_TRUE(regex.isValid()) << regex.errorString().toStdString();
    EXPECT_EQ(regex.replace(QString::fromUtf8(c.text), QString::fromUtf8(c.replacement)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Templates, RegexReplace,
    ::testing::Values(
        ReplaceCase{"NumberedGroups", R"((\w+)@(\w+))", "ann@host, bob@web", "$2 at $1", "host at ann, web at bob"},
        ReplaceCase{"EscapedDollar", R"(\d+)", "cost 5", R"(\$$0)", "cost $5"},
        ReplaceCase{"EscapedBackslash", "a", "banana", R"(\\)", R"(b\n\n\)"},
        // A group that took no part gives the empty string.
        ReplaceCase{"GroupThatTookNoPart", "(x)?y", "y", "[$1]", "[]"},
        // Group numbers take as many digits as name an existing group: "$10" is group 1 then "0".
        ReplaceCase{"GroupNumberDigits", "(a)", "a", "$10", "a0"},
        ReplaceCase{"NamedGroups", R"((?<first>\w+) (?<last>\w+))", "Ada Lovelace", "${last}, ${first}", "Lovelace, Ada"},
        // Matches are code points: an emoji is replaced whole, not half a surrogate pair.
        ReplaceCase{"WholeCodePoints", ".", "a😀", "-", "--"},
        ReplaceCase{"EmptyMatches", "x*", "ab", "-", "-a-b-"}));

TEST(Regex, ReplaceFirstReplacesOnlyTheFirstMatch)
{
    EXPECT_EQ(Regex(QStringLiteral("o")).replaceFirst(QStringLiteral("foo boo"), QStringLiteral("0")), QStringLiteral("f0o boo"));
    EXPECT_EQ(Regex(QStringLiteral("z")).replaceFirst(QStringLiteral("foo"), QStringLiteral("0")), QStringLiteral("foo"));
}

TEST(Regex, BadTemplateLeavesTheTextUnchangedAndSaysWhy)
{
    test::LogCapture log;
    const Regex regex(QStringLiteral("(a)"));
    // "$2" names a group the pattern lacks; a bare "$" is no group at all in ICU.
    EXPECT_EQ(regex.replace(QStringLiteral("banana"), QStringLiteral("$2")), QStringLiteral("banana"));
    EXPECT_EQ(regex.replace(QStringLiteral("banana"), QStringLiteral("US$")), QStringLiteral("banana"));
    EXPECT_FALSE(regex.tryReplace(QStringLiteral("banana"), QStringLiteral("$2")).has_value());
    EXPECT_EQ(log.count({QStringLiteral("[Regex]"), QStringLiteral("Replacement failed")}), 3) << log.texts().join('\n').toStdString();
}

struct MatchCase {
    const char* name;
    const char* pattern;
    Regex::Options options;
    const char* text;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class RegexSemantics : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RegexSemantics, MatchesAsIcuDoes)
{
    const MatchCase& c = GetParam();
    const Regex regex(QString::fromUtf8(c.pattern), c.options);
    ASSERT_TRUE(regex.isValid()) << regex.errorString().toStdString();
    EXPECT_EQ(regex.matches(QString::fromUtf8(c.text)), c.matches);
}

// The cases where ICU differs from PCRE and the system's patterns rely on ICU.
INSTANTIATE_TEST_SUITE_P(Unicode, RegexSemantics,
    ::testing::Values(
        MatchCase{"WordBoundaryAroundAccentedWord", R"(\bcafé\b)", {}, "un café noir", true},
        MatchCase{"AccentedLetterIsAWordCharacter", R"(\bé)", {}, "café", false},
        MatchCase{"CombiningMarkJoinsTheWord", R"(\bcafe\b)", {}, "cafe\u0301 noir", false},
        MatchCase{"ApostropheSplitsWordsByDefault", R"(\bcan\b)", {}, "can't", true},
        MatchCase{"ApostropheInsideUnicodeWord", R"(\bcan\b)", Regex::UseUnicodeWordBoundaries, "can't", false},
        MatchCase{"UppercasePropertyIsCaseFoldedWhenInsensitive", R"(^\p{Lu}+$)", Regex::CaseInsensitive, "abc", true},
        MatchCase{"UppercasePropertyIsStrictOtherwise", R"(^\p{Lu}+$)", {}, "abc", false},
        MatchCase{"DotStopsAtCarriageReturn", "a.b", {}, "a\rb", false},
        MatchCase{"DotStopsAtLineSeparator", "a.b", {}, "a\u2028b", false},
        MatchCase{"DotAllCrossesCarriageReturn", "a.b", Regex::DotMatchesLineSeparators, "a\rb", true},
        MatchCase{"DigitIsAnyDecimalDigit", R"(^\d$)", {}, "٣", true},
        MatchCase{"AnchorsMatchLines", "^b$", Regex::AnchorsMatchLines, "a\nb\nc", true},
        MatchCase{"AnchorsMatchTextOnlyByDefault", "^b$", {}, "a\nb\nc", false},
        MatchCase{"CommentsAndWhitespace", "a b # the rest is a comment", Regex::AllowCommentsAndWhitespace, "ab", true},
        MatchCase{"IgnoreMetacharacters", "a.b", Regex::IgnoreMetacharacters, "axb", false}));

TEST(Regex, PositionsAreUtf16OffsetsAcrossEmoji)
{
    const QString text = QStringLiteral("😀 hi 😀 there");
    const Regex regex(QStringLiteral("(h)i|th(e)re"));
    const QList<RegexMatch> matches = regex.allMatches(text);
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].start(), 3);
    EXPECT_EQ(matches[0].end(), 5);
    EXPECT_EQ(matches[0].captured(), QStringLiteral("hi"));
    EXPECT_EQ(matches[1].start(), 9);
    EXPECT_EQ(matches[1].end(), 14);
    EXPECT_EQ(matches[1].start(2), 11);
    EXPECT_EQ(matches[1].captured(2), QStringLiteral("e"));

    const auto fromSecondEmoji = regex.firstMatch(text, 6);
    ASSERT_TRUE(fromSecondEmoji.has_value());
    EXPECT_EQ(fromSecondEmoji->start(), 9);

    const auto emoji = Regex(QStringLiteral("^.$")).firstMatch(QStringLiteral("😀"));
    ASSERT_TRUE(emoji.has_value());
    EXPECT_EQ(emoji->length(), 2);
    EXPECT_EQ(regex.countMatches(text), 2);
}

TEST(Regex, GroupThatDidNotTakePartHasNoPosition)
{
    const auto match = Regex(QStringLiteral("(a)|(b)")).firstMatch(QStringLiteral("xb"));
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->groupCount(), 2);
    EXPECT_FALSE(match->hasGroup(1));
    EXPECT_EQ(match->start(1), -1);
    EXPECT_EQ(match->end(1), -1);
    EXPECT_EQ(match->length(1), 0);
    EXPECT_TRUE(match->captured(1).isNull());
    EXPECT_TRUE(match->hasGroup(2));
    EXPECT_EQ(match->start(2), 1);
    EXPECT_EQ(match->captured(2), QStringLiteral("b"));
    EXPECT_FALSE(match->hasGroup(3));
}

TEST(Regex, MatchFromOutsideTheTextFindsNothing)
{
    const Regex regex(QStringLiteral("a"));
    EXPECT_FALSE(regex.firstMatch(QStringLiteral("aa"), -1).has_value());
    EXPECT_FALSE(regex.firstMatch(QStringLiteral("aa"), 3).has_value());
    EXPECT_TRUE(Regex(QStringLiteral("$")).firstMatch(QStringLiteral("aa"), 2).has_value());
}

TEST(Regex, InvalidPatternReportsAndMatchesNothing)
{
    test::LogCapture log;
    for (const char* pattern : {"(unclosed", "a{2,1}", "[z-a]", R"(\k)", "*a"}) {
        SCOPED_TRACE(pattern);
        const Regex regex(QString::fromUtf8(pattern));
        EXPECT_FALSE(regex.isValid());
        EXPECT_TRUE(regex.errorString().startsWith(QStringLiteral("U_REGEX_"))) << regex.errorString().toStdString();
        EXPECT_FALSE(regex.matches(QString::fromUtf8(pattern)));
        EXPECT_FALSE(regex.firstMatch(QStringLiteral("abc")).has_value());
        EXPECT_TRUE(regex.allMatches(QStringLiteral("abc")).isEmpty());
        EXPECT_EQ(regex.replace(QStringLiteral("abc"), QStringLiteral("x")), QStringLiteral("abc"));
        EXPECT_FALSE(regex.tryReplace(QStringLiteral("abc"), QStringLiteral("x")).has_value());
    }
    EXPECT_EQ(log.count({QStringLiteral("[Regex]"), QStringLiteral("Pattern does not compile")}), 5);
}

TEST(Regex, EscapedPatternMatchesItselfAndOnlyItself)
{
    const QString literal = QStringLiteral("a\\^$.|?*+()[]{}-/#&~ b\tc\nd\u200E😀 \\d\\1 $1 (?i)");
    const QString escaped = Regex::escapedPattern(literal);
    const Regex::Options modes[] = {{}, Regex::AllowCommentsAndWhitespace, Regex::DotMatchesLineSeparators,
                                    Regex::AnchorsMatchLines | Regex::UseUnicodeWordBoundaries};
    for (Regex::Options mode : modes) {
        SCOPED_TRACE(mode.toInt());
        const Regex whole(QStringLiteral("^") + escaped + QStringLiteral("$"), mode);
        ASSERT_TRUE(whole.isValid()) << whole.errorString().toStdString();
        EXPECT_TRUE(whole.matches(literal));
        EXPECT_FALSE(whole.matches(literal.chopped(1)));
        EXPECT_FALSE(whole.matches(literal + QLatin1Char('x')));
        EXPECT_FALSE(whole.matches(QString(literal).replace(QLatin1Char('.'), QLatin1Char('x'))));
        EXPECT_FALSE(whole.matches(QString(literal).remove(QLatin1Char(' '))));
        EXPECT_EQ(Regex(escaped, mode).countMatches(literal + QLatin1Char('=') + literal), 2);
    }
}

TEST(Regex, EscapedTemplateInsertsItselfLiterally)
{
    const QString literal = QStringLiteral("$1 \\$ ${name} \\ $");
    EXPECT_EQ(Regex(QStringLiteral("(x)")).replace(QStringLiteral("axb"), Regex::escapedTemplate(literal)),
              QStringLiteral("a") + literal + QStringLiteral("b"));
}

TEST(Regex, CacheKeepsOptionsApartAndOldPatternsWorking)
{
    const Regex sensitive(QStringLiteral("abc"));
    const Regex insensitive(QStringLiteral("abc"), Regex::CaseInsensitive);
    const Regex again(QStringLiteral("abc"));
    EXPECT_FALSE(sensitive.matches(QStringLiteral("ABC")));
    EXPECT_TRUE(insensitive.matches(QStringLiteral("ABC")));
    EXPECT_FALSE(again.matches(QStringLiteral("ABC")));
    EXPECT_TRUE(again.matches(QStringLiteral("abc")));

    // More distinct patterns than the cache holds: it starts again, and patterns made before stay
    // usable.
    const Regex early(QStringLiteral("^early(\\d)$"));
    for (int i = 0; i < 1100; ++i)
        ASSERT_TRUE(Regex(QStringLiteral("^p%1$").arg(i)).matches(QStringLiteral("p%1").arg(i)));
    const auto match = early.firstMatch(QStringLiteral("early7"));
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->captured(1), QStringLiteral("7"));
    EXPECT_TRUE(Regex(QStringLiteral("^early(\\d)$")).matches(QStringLiteral("early7")));
}

TEST(Regex, ManyThreadsShareOnePattern)
{
    const Regex regex(QStringLiteral("(\\w+)=(\\d+)"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const QString key = QStringLiteral("k%1_%2").arg(t).arg(i);
                const QString text = QStringLiteral("x ") + key + QStringLiteral("=%1 y").arg(i);
                const auto match = regex.firstMatch(text);
                if (!match || match->captured(1) != key || match->captured(2).toInt() != i)
                    ++wrong;
                // A fresh Regex per call goes through the shared cache.
                if (Regex(QStringLiteral("(\\w+)=(\\d+)")).replace(text, QStringLiteral("$2")) != QStringLiteral("x %1 y").arg(i))
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

struct ReleaseCase {
    const char* name;
    const char* pattern;
    Regex::Options options;
    const char* text;
    const char* replacement;
};

// What a pattern gives on its text: validity, error, every match with its groups, the replacement.
QStringList outcome(const Regex& regex, const ReleaseCase& c)
{
    const QString text = QString::fromUtf8(c.text);
    QStringList out{regex.isValid() ? QStringLiteral("valid") : QStringLiteral("invalid"), regex.errorString()};
    for (const RegexMatch& match : regex.allMatches(text)) {
        for (int group = 0; group <= match.groupCount(); ++group)
            out << QStringLiteral("%1-%2:%3").arg(match.start(group)).arg(match.end(group)).arg(match.captured(group));
    }
    out << regex.replace(text, QString::fromUtf8(c.replacement));
    const auto first = regex.firstMatch(text, 1);
    out << (first ? first->captured() : QStringLiteral("none"));
    return out;
}

// Patterns let go at rest compile again at their next use and match as before, through the Regex
// that held them and through one made afterwards; a pattern that never compiled keeps its error
// and is not compiled again.
TEST(Regex, MatchesAsBeforeAfterItsCompiledPatternWasLetGo)
{
    const ReleaseCase cases[] = {
        {"Groups", R"((\w+)@(\w+))", {}, "ann@host, bob@web", "$2 at $1"},
        {"CaseClosedSet", "[a-zäöü]+ung\\b", Regex::CaseInsensitive, "Die ÄNDERUNG und die Prüfung", "<$0>"},
        {"FullCaseFolding", "straße", Regex::CaseInsensitive, "STRASSE, Strasse", "road"},
        {"Lines", R"(^\s*-\s+(.+)$)", Regex::AnchorsMatchLines, "- one\n- two", "* $1"},
        {"DotAll", "a.b", Regex::DotMatchesLineSeparators, "a\nb a\rb", "ab"},
        {"Invalid", "(unclosed after a rest", {}, "(unclosed after a rest", "x"},
    };
    test::LogCapture log;
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Regex regex(QString::fromUtf8(c.pattern), c.options);
        const QStringList before = outcome(regex, c);
        const bool valid = QLatin1String(c.name) != QLatin1String("Invalid");
        EXPECT_EQ(before.front(), valid ? QStringLiteral("valid") : QStringLiteral("invalid"));
        if (valid)
            EXPECT_GE(before.size(), 5) << "every valid case matches something";
        Regex::releaseCompiledPatterns();
        EXPECT_EQ(outcome(regex, c), before);
        Regex::releaseCompiledPatterns();
        EXPECT_EQ(outcome(Regex(QString::fromUtf8(c.pattern), c.options), c), before);
    }
    // What was let go is gone: nothing compiled is left to let go until a pattern is used again.
    const Regex used(QString::fromUtf8(cases[0].pattern));
    EXPECT_TRUE(used.matches(QStringLiteral("a@b")));
    EXPECT_GE(Regex::releaseCompiledPatterns(), 1u);
    EXPECT_TRUE(used.matches(QStringLiteral("a@b")));
    // The warm-up after a rest compiles again what is in use, each once, and never the invalid one.
    Regex::releaseCompiledPatterns();
    EXPECT_GE(Regex::compileReleasedPatterns(), 1u);
    EXPECT_EQ(Regex::compileReleasedPatterns(), 0u);
    // Once for each of the two made of it, never again for its uses or the releases.
    EXPECT_EQ(log.count({QStringLiteral("[Regex]"), QStringLiteral("Pattern does not compile")}), 2) << log.texts().join('\n').toStdString();
}

std::size_t heapInUse()
{
    return ::mallinfo2().uordblks;
}

// The compiled patterns and the matchers each thread keeps for them go back to the allocator, also
// those of a thread that is idle and of patterns the cache has dropped.
TEST(Regex, LettingGoGivesTheCompiledPatternsAndMatchersMemoryBack)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator does not report the heap in use";
#else
    Regex::releaseCompiledPatterns();
    const std::size_t base = heapInUse();
    std::vector<Regex> patterns;
    for (int i = 0; i < 300; ++i)
        patterns.emplace_back(QStringLiteral("\\b[\\p{Lu}\\p{Ll}ß]{%1}\\b|(\\d+)\\s*x%1").arg(i + 1), Regex::CaseInsensitive);
    // More patterns than the cache holds: it starts again and drops those above from it.
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE(Regex(QStringLiteral("^t%1$").arg(i)).isValid());
    const QString text = QStringLiteral("Straße 12 x3");
    // A thread that matched and now waits keeps its matchers.
    std::mutex mutex;
    std::condition_variable changed;
    bool matched = false;
    bool done = false;
    std::thread idle([&] {
        for (const Regex& regex : patterns)
            regex.matches(text);
        std::unique_lock lock(mutex);
        matched = true;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return matched; });
    }
    for (const Regex& regex : patterns)
        regex.matches(text);
    const std::size_t held = heapInUse();
    ASSERT_GT(held, base + 300 * 1024) << "each pattern and matcher takes a few kB";

    EXPECT_GE(Regex::releaseCompiledPatterns(), patterns.size());
    const std::size_t rest = heapInUse();
    {
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    }
    idle.join();
    // Signed: what went may be more than came, when the cache let go of patterns made earlier.
    const qint64 kept = qint64(rest) - qint64(base);
    EXPECT_LT(kept, qint64(held - base) / 10) << "held " << (held - base) << " bytes, kept " << kept;
#endif
}

// Releases while other threads match and the warm-up compiles: every result stays right, and a
// matcher leased during a release is dropped rather than kept for a pattern let go.
TEST(Regex, LettingGoWhileOtherThreadsMatchKeepsEveryResultRight)
{
    const Regex pair(QStringLiteral("(\\w+)=(\\d+)"));
    const Regex umlaut(QStringLiteral("[äöü]+"), Regex::CaseInsensitive);
    std::atomic<int> wrong{0};
    std::atomic<int> finished{0};
    std::atomic<int> releases{0};
    constexpr int kThreads = 6;
    // Every thread matches until this many releases happened beside it, however the threads are
    // scheduled (on one core the matchers could otherwise all end before a second release).
    constexpr int kReleasesWhileMatching = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Some threads end (and take their matchers with them) while releases go on.
            const int iterations = t % 2 ? 400 : 100;
            for (int i = 0; i < iterations || releases.load() < kReleasesWhileMatching; ++i) {
                const QString key = QStringLiteral("k%1_%2").arg(t).arg(i);
                const QString text = QStringLiteral("x ") + key + QStringLiteral("=%1 ÄÖ y").arg(i);
                const auto match = pair.firstMatch(text);
                if (!match || match->captured(1) != key || match->captured(2).toInt() != i)
                    ++wrong;
                if (umlaut.replace(text, QStringLiteral("-")) != QStringLiteral("x %1=%2 - y").arg(key).arg(i))
                    ++wrong;
                if (Regex(QStringLiteral("k%1_(\\d+)").arg(t)).allMatches(text).size() != 1)
                    ++wrong;
            }
            ++finished;
        });
    }
    // The warm-up after a rest compiles again meanwhile.
    std::thread warmUp([&] {
        while (finished.load() < kThreads)
            Regex::compileReleasedPatterns();
    });
    while (finished.load() < kThreads) {
        Regex::releaseCompiledPatterns();
        ++releases;
        std::this_thread::yield();
    }
    for (auto& thread : threads)
        thread.join();
    warmUp.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(releases.load(), kReleasesWhileMatching);
    EXPECT_TRUE(pair.matches(QStringLiteral("a=1")));
}

TEST(Regex, CatastrophicBacktrackingStopsAtTheTimeLimit)
{
    test::LogCapture log;
    const QString text = QString(3000, QLatin1Char('a')) + QLatin1Char('b');
    const Regex regex(QStringLiteral("(a+)+$"));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(regex.matches(text));
    EXPECT_TRUE(regex.allMatches(text).isEmpty());
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_EQ(log.count({QStringLiteral("[Regex]"), QStringLiteral("Match time limit reached"),
                         QStringLiteral("textLength=3001")}),
              2)
        << log.texts().join('\n').toStdString();
    EXPECT_EQ(log.lines().front().level, LogLevel::Warning);
}

TEST(Regex, AnOrdinaryPatternFindsEveryMatchOfALongText)
{
    test::LogCapture log;
    // Some 7,000 words with an address in every sentence: cheap to search at every place, but
    // more work in all than one fixed budget allowed.
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("anna@example.com is here and there. ");
    const Regex address(QStringLiteral("(?i)([A-Z0-9._%+-]+)\\s*@\\s*([A-Z0-9.-]+\\.[A-Z]{2,})"));
    EXPECT_EQ(address.allMatches(text).size(), 1000);
    EXPECT_EQ(address.replace(text, QStringLiteral("<$1 at $2>")).count(QStringLiteral("<anna at example.com>")), 1000);
    EXPECT_EQ(log.count({QStringLiteral("Match time limit reached")}), 0);
    // The limit grows with the text, from the fixed budget of a short one.
    EXPECT_EQ(Regex::timeLimitSteps(0), Regex::kTimeLimitSteps);
    EXPECT_GT(Regex::timeLimitSteps(text.size()), Regex::timeLimitSteps(text.size() / 2));
}

TEST(Regex, ReplaceCutShortByTheTimeLimitChangesNothing)
{
    test::LogCapture log;
    // The "x" at the start is found at once; the search after it runs out of time. Half a
    // replacement must not come back.
    const QString text = QStringLiteral("x") + QString(3000, QLatin1Char('a')) + QLatin1Char('b');
    const Regex regex(QStringLiteral("x|(a+)+$"));
    EXPECT_TRUE(regex.replace(text, QStringLiteral("Y")) == text) << "half-replaced text came back";
    EXPECT_FALSE(regex.tryReplace(text, QStringLiteral("Y")).has_value());
    EXPECT_TRUE(regex.replaceFirst(text, QStringLiteral("Y")) == QStringLiteral("Y") + text.mid(1));
    EXPECT_EQ(log.count({QStringLiteral("Match time limit reached")}), 2);
}

TEST(Regex, KeptMatcherStartsEveryCallAfresh)
{
    test::LogCapture log;
    // The same pattern after a time-out: a new text and a whole new time budget.
    const Regex backtracking(QStringLiteral("(a+)+$"));
    EXPECT_FALSE(backtracking.matches(QString(3000, QLatin1Char('a')) + QLatin1Char('b')));
    EXPECT_TRUE(backtracking.matches(QStringLiteral("aaa")));
    // Positions belong to the text of this call, not to the one before.
    const Regex word(QStringLiteral("(\\w+)"));
    EXPECT_EQ(word.allMatches(QStringLiteral("alpha beta")).size(), 2);
    const auto match = word.firstMatch(QStringLiteral("  gamma"));
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->start(1), 2);
    EXPECT_EQ(match->captured(1), QStringLiteral("gamma"));
    // Nothing found: the text itself comes back, not a copy of it.
    const QString text = QString::fromLatin1("no digits here");
    const QString unchanged = Regex(QStringLiteral("\\d")).replace(text, QStringLiteral("#"));
    EXPECT_EQ(unchanged.constData(), text.constData());
    EXPECT_EQ(Regex(QStringLiteral("\\d")).replace(QStringLiteral("a1b2"), QStringLiteral("#")), QStringLiteral("a#b#"));
}

struct StartCase {
    const char* pattern;
    Regex::Options options;
    const char* start;
    bool may;
    // Texts that begin with `start`: none of them matches at its start where `may` is false.
    std::vector<const char*> texts;
};

// A caller passes over a pattern for every text beginning with a start that cannot match: the
// answer may say "may" too often, never "cannot" for a text that matches. Only what lies past the
// start would decide a boundary, a lookahead, an end or a longer word, so those say "may".
TEST(Regex, WhatATextBeginsWithTellsWhetherItMayMatchAtItsStart)
{
    test::LogCapture log;
    const StartCase cases[] = {
        {"^(?:hey|hi)\\b", {}, "h", true, {"hey there", "hi", "hot"}},
        {"^(?:hey|hi)\\b", {}, "x", false, {"xhi", "x hey"}},
        {"^(?:hey|hi)\\b", Regex::CaseInsensitive, "H", true, {"Hey", "HI!"}},
        {"^(?:hey|hi)\\b", {}, "H", false, {"Hey", "HI!"}},
        {"^um\\b", {}, "um", true, {"um, so", "umbrella"}},
        {"^um\\b", {}, "uma", false, {"umami", "umax"}},
        {"^wait(?=\\s*[,.])", {}, "w", true, {"wait, no", "waiting"}},
        {"^wait(?=\\s*[,.])", {}, "a", false, {"await, no"}},
        {"^[\\s,]*(?:so|ok)(?=\\s|$)", {}, ",", true, {", so then", ",ok"}},
        {"^[\\s,]*(?:so|ok)(?=\\s|$)", {}, "o", true, {"ok", "okay"}},
        {"^[\\s,]*(?:so|ok)(?=\\s|$)", {}, "t", false, {"tso", "t ok"}},
        {"^$", {}, "a", false, {"a", "ab"}},
        {"^(", {}, "a", false, {"a(", "a"}},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.start);
        const Regex regex(QString::fromUtf8(c.pattern), c.options);
        EXPECT_EQ(regex.mayMatchAtStartOfTextBeginningWith(QString::fromUtf8(c.start)), c.may);
        for (const char* text : c.texts) {
            ASSERT_TRUE(QString::fromUtf8(text).startsWith(QString::fromUtf8(c.start))) << text;
            if (!c.may)
                EXPECT_FALSE(regex.matches(QString::fromUtf8(text))) << text;
        }
    }
}

}  // namespace
